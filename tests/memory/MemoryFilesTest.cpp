// The memory model's nine files in the collection's alg17 folder.
#include "memory/MemoryFiles.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/MemoryServices.h"

#include "platform/ByteOrder.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test an open collection with a folder on disk, a message recorder and the model
// shared by the whole program. That model outlives the test, so it is reset both before and after.
// The alg17 folder is deliberately not created here, because one test checks that reading creates
// it.
class MemoryFiles : public ::testing::Test {
protected:
    MemoryFiles()
    {
        Model.Reset();
        Doubles.OpenCollection();
        QDir().mkpath(Collection());
    }
    ~MemoryFiles() override { Model.Reset(); }

    QString Collection() const { return Doubles.Collection.Path; }
    QString File(const QString &name) const { return Collection() + "/alg17/" + name; }
    // A file that cannot be opened reads as empty, so a missing file and an empty one look alike;
    // tests that care ask QFileInfo::exists as well.
    QByteArray Bytes(const QString &name) const
    {
        QFile f(File(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces the whole file, since WriteOnly truncates it. The fatal assertion leaves only this
    // method, not the test that called it.
    void Put(const QString &name, const QByteArray &bytes) const
    {
        QDir().mkpath(Collection() + "/alg17");
        QFile f(File(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Lists plain files only, so a folder that stands in the place of a data file does not appear.
    QStringList FilesInFolder() const
    {
        return QDir(Collection() + "/alg17").entryList(QDir::Files, QDir::Name);
    }
    // Every slot of every array a value of its own, slot 21 and slot 0
    // included.
    void FillModel()
    {
        for (int i = 0; i < MatrixCells; ++i) {
            // Most of these fractions have no finite binary form, so a loss of precision on the
            // way through the file would break the exact comparison.
            Model.SIncMatrix[i] = 1.0 / (i + 3);
            Model.SIncCases[i] = i + 1;
            // A negative recall is no real count; it shows that the files carry the raw integers
            // without judging them.
            Model.RecallMatrix[i] = -i;
            Model.RecallCases[i] = 2 * i + 7;
        }
        for (int i = 0; i < CurveSlots; ++i) {
            Model.FirstCurveRecall[i] = 100 + i;
            Model.FirstCurveCases[i] = 200 + i;
        }
        for (int i = 0; i < PostLapseCells; ++i) {
            Model.PostLapseRecall[i] = 3 * i;
            // The first cell has four different bytes, which lets the round-trip test see the byte
            // order in the file.
            Model.PostLapseCases[i] = 0x01020304 + i;
        }
        for (int i = 0; i < CategoryCount; ++i)
            Model.DifficultyDistribution[i] = 1000 * i;
        for (int i = 0; i < SleepCells; ++i) {
            Model.SleepRecall[i] = i / 625.0;
            Model.SleepRecallCases[i] = i;
        }
    }

    TServiceDoubles Doubles;
    TMessageRecorder Messages;
    TMemoryModel &Model = MemoryModel();
};

// Where each array of the model stands, in the order of the files: "F" when
// it holds the values of filled, "S" when it holds those of a model just
// seeded, "?" otherwise; a blank between the file groups.
QString Origins(const TMemoryModel &m, const TMemoryModel &filled)
{
    static const TMemoryModel seeded;
    QString s;
    const auto mark = [&](const auto &array, const auto &filledArray, const auto &seededArray) {
        // Arrays are compared whole, so one wrong cell is enough for "?". The filled values are
        // tried first, and a mix of read and seeded cells matches neither.
        s += array == filledArray ? 'F' : array == seededArray ? 'S' : '?';
    };
    mark(m.SIncMatrix, filled.SIncMatrix, seeded.SIncMatrix);
    mark(m.SIncCases, filled.SIncCases, seeded.SIncCases);
    mark(m.RecallMatrix, filled.RecallMatrix, seeded.RecallMatrix);
    mark(m.RecallCases, filled.RecallCases, seeded.RecallCases);
    s += ' ';
    mark(m.FirstCurveRecall, filled.FirstCurveRecall, seeded.FirstCurveRecall);
    mark(m.FirstCurveCases, filled.FirstCurveCases, seeded.FirstCurveCases);
    s += ' ';
    mark(m.PostLapseRecall, filled.PostLapseRecall, seeded.PostLapseRecall);
    mark(m.PostLapseCases, filled.PostLapseCases, seeded.PostLapseCases);
    s += ' ';
    mark(m.DifficultyDistribution, filled.DifficultyDistribution, seeded.DifficultyDistribution);
    s += ' ';
    mark(m.SleepRecall, filled.SleepRecall, seeded.SleepRecall);
    mark(m.SleepRecallCases, filled.SleepRecallCases, seeded.SleepRecallCases);
    return s;
}

TEST_F(MemoryFiles, EveryArrayRoundTripsByteExact)
{
    FillModel();
    // A copy is needed here: Model refers to the shared model, which is reset and read again
    // further down.
    const TMemoryModel filled = Model;
    MemoryServices().WriteMemoryData();
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();

    // The sizes follow from the arrays: 21 * 21 * 21 = 9261 cells take 74088 bytes as doubles and
    // 37044 as 32-bit counts. FirstInterval.dat holds two blocks of 21 * 21 * 36 counts, 63504
    // bytes each, and ForgettingCurve.dat two of 36 counts, 144 bytes each.
    const struct {
        const char *name;
        int size;
    } sizes[] = {
        {"StabilityIncrease.dat", 74088}, {"StabilityIncreaseCases.dat", 37044}, {"Recall.dat", 37044},
        {"RecallCases.dat", 37044},       {"ForgettingCurve.dat", 288},          {"FirstInterval.dat", 127008},
        {"DifficultyDistribution.dat", 80}, {"SleepRecall.dat", 5000},           {"SleepRecallCases.dat", 2500},
    };
    QStringList names;
    for (const auto &s : sizes) {
        names << s.name;
        EXPECT_EQ(Bytes(s.name).size(), s.size) << s.name;
    }
    EXPECT_EQ(MemoryFileNames(), names);
    // MemoryFileNames() keeps the order of the file groups, while the folder is listed by name, so
    // the names are sorted for the comparison.
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(FilesInFolder(), sorted);

    // Raw little-endian images, last index fastest: cell [1][1][21] is the
    // 21st value, [2][1][1] the 442nd; the cases follow the recalls.
    const QByteArray sinc = Bytes("StabilityIncrease.dat");
    EXPECT_EQ(GetLEDouble(sinc.constData() + 8 * 20), filled.SIncMatrix[MatrixIndex(1, 1, 21)]);
    EXPECT_EQ(GetLEDouble(sinc.constData() + 8 * 441), filled.SIncMatrix[MatrixIndex(2, 1, 1)]);
    EXPECT_EQ(Bytes("FirstInterval.dat").mid(63504, 4), QByteArray::fromHex("04030201"));
    const QByteArray curve = Bytes("ForgettingCurve.dat");
    EXPECT_EQ(GetLE<int32_t>(curve.constData()), 100);       // recall slot 0
    EXPECT_EQ(GetLE<int32_t>(curve.constData() + 144), 200); // cases slot 0

    QMap<QString, QByteArray> written;
    for (const QString &name : names)
        written[name] = Bytes(name);
    // After the reset, the filled values can come only from the files.
    Model.Reset();
    MemoryServices().ReadMemoryData();
    EXPECT_EQ(Origins(Model, filled), "FFFF FF FF F FF");
    MemoryServices().WriteMemoryData();
    for (const QString &name : names)
        EXPECT_EQ(Bytes(name), written[name]) << name.toStdString();
    // A complete read followed by a write must not leave backups or other extra files.
    EXPECT_EQ(FilesInFolder(), sorted);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(MemoryFiles, ACollectionWithoutModelFilesStartsFromTheSeed)
{
    // The model is filled first so that the seed found afterwards is the work of the read and not
    // what was there already.
    FillModel();
    const TMemoryModel filled = Model;
    ASSERT_FALSE(QFileInfo::exists(Collection() + "/alg17"));
    MemoryServices().ReadMemoryData();
    EXPECT_TRUE(QFileInfo(Collection() + "/alg17").isDir());
    EXPECT_EQ(Origins(Model, filled), "SSSS SS SS S SS");
    EXPECT_EQ(Messages.Shown(), 0);
    MemoryServices().WriteMemoryData();
    EXPECT_EQ(FilesInFolder().size(), 9);
}

TEST_F(MemoryFiles, GroupsAreReadAllOrNone)
{
    FillModel();
    const TMemoryModel filled = Model;
    MemoryServices().WriteMemoryData();
    // One missing file sends its whole group back to the seed, although the other files of the
    // group are intact. A missing file is no error, so nothing is reported.
    QFile::remove(File("RecallCases.dat"));
    QFile::remove(File("SleepRecallCases.dat"));
    MemoryServices().ReadMemoryData();
    EXPECT_EQ(Origins(Model, filled), "SSSS FF FF F SS");
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(MemoryFiles, ShortFilesFailAndLongFilesAreCut)
{
    FillModel();
    const TMemoryModel filled = Model;
    MemoryServices().WriteMemoryData();
    const QByteArray recallCases = Bytes("RecallCases.dat");
    // One byte less than the 37044 needed is already a failure.
    Put("StabilityIncreaseCases.dat", Bytes("StabilityIncreaseCases.dat").left(37043));
    // 200 bytes hold the 144 of the recalls but only 56 of the 144 of the cases.
    Put("ForgettingCurve.dat", Bytes("ForgettingCurve.dat").left(200));
    Put("RecallCases.dat", recallCases + "trailing bytes");
    // An empty file exists, so it counts as a failed read and is reported, unlike a missing one.
    Put("DifficultyDistribution.dat", QByteArray());

    MemoryServices().ReadMemoryData();
    // The matrix read stops at the short file: the one before it is read, the
    // ones after it are not. The first curve's recall record is whole, its
    // cases record is not.
    EXPECT_EQ(Origins(Model, filled), "FSSS FS FF S FF");
    // Fatal, because the texts are indexed next. Each failing group reports once, in the order of
    // the groups.
    ASSERT_EQ(Messages.Shown(), 3);
    EXPECT_TRUE(Messages.Texts[0].startsWith("Cannot read memory matrices\r\n"));
    EXPECT_TRUE(Messages.Texts[1].startsWith("Cannot read the first forgetting curve data\r\n"));
    EXPECT_TRUE(Messages.Texts[2].startsWith("Cannot read the difficulty distribution\r\n"));

    // A longer file has its record read and the rest ignored.
    Model.Reset();
    // FillModel gives the same values each time, so the copy in filled still serves for the
    // comparison.
    FillModel();
    MemoryServices().WriteMemoryData();
    Put("RecallCases.dat", Bytes("RecallCases.dat") + "trailing bytes");
    Put("FirstInterval.dat", Bytes("FirstInterval.dat") + QByteArray(100, 'x'));
    Model.Reset();
    MemoryServices().ReadMemoryData();
    EXPECT_EQ(Origins(Model, filled), "FFFF FF FF F FF");
    // The count runs through the whole test: still 3 means that the second read was silent.
    EXPECT_EQ(Messages.Shown(), 3);
}

// A group that could not be read in full keeps its files as backups when the
// next close writes the cleared arrays over them.
TEST_F(MemoryFiles, AFailedReadKeepsTheFilesAsBackups)
{
    FillModel();
    MemoryServices().WriteMemoryData();
    QMap<QString, QByteArray> before;
    for (const QString &name : MemoryFileNames())
        before[name] = Bytes(name);
    // Two kinds of incomplete group: a file cut short, which is reported, and a missing one, which
    // is not. Both must lead to backups.
    Put("Recall.dat", before["Recall.dat"].left(10));
    QFile::remove(File("SleepRecall.dat"));
    MemoryServices().ReadMemoryData();
    ASSERT_EQ(Messages.Shown(), 1);

    MemoryServices().WriteMemoryData();
    EXPECT_EQ(Bytes("StabilityIncrease.dat.bak"), before["StabilityIncrease.dat"]);
    EXPECT_EQ(Bytes("StabilityIncreaseCases.dat.bak"), before["StabilityIncreaseCases.dat"]);
    EXPECT_EQ(Bytes("Recall.dat.bak"), before["Recall.dat"].left(10));
    EXPECT_EQ(Bytes("RecallCases.dat.bak"), before["RecallCases.dat"]);
    EXPECT_EQ(Bytes("SleepRecallCases.dat.bak"), before["SleepRecallCases.dat"]);
    // There was no such file to keep, so only the other file of its group has a backup.
    EXPECT_FALSE(QFileInfo::exists(File("SleepRecall.dat.bak")));
    // The groups that were read have no backup; every file holds the model.
    EXPECT_FALSE(QFileInfo::exists(File("ForgettingCurve.dat.bak")));
    EXPECT_EQ(Bytes("ForgettingCurve.dat"), before["ForgettingCurve.dat"]);
    // The matrix files read before the short one hold what was read, the
    // others the cleared arrays.
    EXPECT_EQ(Bytes("StabilityIncreaseCases.dat"), before["StabilityIncreaseCases.dat"]);
    EXPECT_EQ(Bytes("Recall.dat"), QByteArray(37044, '\0'));
    EXPECT_EQ(Bytes("RecallCases.dat"), QByteArray(37044, '\0'));
    EXPECT_EQ(Bytes("SleepRecall.dat"), QByteArray(5000, '\0'));
    // Nine model files and five backups: four for the matrices and one for the sleep recall.
    EXPECT_EQ(FilesInFolder().size(), 9 + 5);

    // The backups are made once: the next write leaves them alone.
    Model.SIncCount(1, 1, 1) = 9;
    MemoryServices().WriteMemoryData();
    EXPECT_EQ(Bytes("StabilityIncreaseCases.dat.bak"), before["StabilityIncreaseCases.dat"]);
    EXPECT_EQ(GetLE<int32_t>(Bytes("StabilityIncreaseCases.dat").constData()), 9);
    EXPECT_EQ(Messages.Shown(), 1);
}

TEST_F(MemoryFiles, WriteFailuresSkipTheirFiles)
{
    // A failed matrix file stops the rest of its group, and the later groups are still written. A
    // failure in FirstInterval.dat also stops the difficulty distribution and the sleep recall
    // that come after it. A failure in SleepRecall.dat costs only the two sleep files.
    const struct {
        const char *blocked;
        const char *message;
        QStringList written;
    } cases[] = {
        {"StabilityIncreaseCases.dat", "Cannot store memory matrices",
         {"DifficultyDistribution.dat", "FirstInterval.dat", "ForgettingCurve.dat", "SleepRecall.dat",
          "SleepRecallCases.dat", "StabilityIncrease.dat"}},
        {"FirstInterval.dat", "Error writing memory data to disk",
         {"ForgettingCurve.dat", "Recall.dat", "RecallCases.dat", "StabilityIncrease.dat",
          "StabilityIncreaseCases.dat"}},
        {"SleepRecall.dat", "Cannot write sleep recall data",
         {"DifficultyDistribution.dat", "FirstInterval.dat", "ForgettingCurve.dat", "Recall.dat",
          "RecallCases.dat", "StabilityIncrease.dat", "StabilityIncreaseCases.dat"}},
    };
    for (const auto &c : cases) {
        QDir(Collection() + "/alg17").removeRecursively();
        // A folder in the place of a file makes its rewrite fail.
        ASSERT_TRUE(QDir().mkpath(File(c.blocked)));
        // The recorder keeps the messages of earlier cases, so each case counts from here and
        // allows exactly one more.
        const int shown = Messages.Shown();
        MemoryServices().WriteMemoryData();
        ASSERT_EQ(Messages.Shown(), shown + 1) << c.blocked;
        EXPECT_TRUE(Messages.Last().startsWith(QString(c.message) + "\r\n")) << Messages.Last().toStdString();
        EXPECT_EQ(FilesInFolder(), c.written) << c.blocked;
    }
}

TEST_F(MemoryFiles, TheObsoleteAlgorithmFolderGoesAfterTheQuestion)
{
    const QString obsolete = Collection() + "/algorithm";
    ASSERT_TRUE(QDir().mkpath(obsolete + "/inner"));
    // The temporary QFile creates an empty file and closes it at the end of the statement; the
    // nested file makes the deletion recursive.
    QFile(obsolete + "/inner/old.dat").open(QIODevice::WriteOnly);
    // A refusal ends the matter after one question and leaves the folder whole.
    Messages.Answer("No");
    MemoryServices().ReadMemoryData();
    EXPECT_TRUE(QFileInfo::exists(obsolete + "/inner/old.dat"));
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Delete directory that overlaps with the current collection?"));

    // Deleting takes two confirmations, so two answers are queued. With the earlier refusal that
    // makes three messages.
    Messages.Answer("Yes").Answer("Yes");
    MemoryServices().ReadMemoryData();
    EXPECT_FALSE(QFileInfo::exists(obsolete));
    ASSERT_EQ(Messages.Shown(), 3);
    EXPECT_TRUE(Messages.Last().startsWith("Erase directory?"));
    EXPECT_TRUE(QFileInfo(Collection() + "/alg17").isDir());
}

TEST_F(MemoryFiles, NothingWithoutAnOpenCollection)
{
    // With the path cleared, reading must not even reset the model: the filled values stay, where
    // an open collection without files would bring back the seed.
    Doubles.Collection.Path.clear();
    FillModel();
    const TMemoryModel filled = Model;
    MemoryServices().ReadMemoryData();
    MemoryServices().WriteMemoryData();
    EXPECT_EQ(Origins(Model, filled), "FFFF FF FF F FF");
    EXPECT_EQ(Messages.Shown(), 0);
}

} // namespace
