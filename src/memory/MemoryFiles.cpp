/*
 * Moves the memory model's arrays between memory and the collection's alg17 folder. groupFiles is
 * the single table that ties file names to arrays; reading, writing and the list of names all go
 * through it. Reading clears each group's arrays before loading them, and marks a group in the
 * model's FailedFileGroups when its files are incomplete or unreadable. The next write looks at
 * that mark and sets the old files aside before replacing them, so the same model object must be
 * passed to both.
 */
#include "memory/MemoryFiles.h"

#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/MemoryServices.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/SafeWrite.h"

#include <QFile>
#include <QFileInfo>

namespace {

// One record of a file: a whole array of doubles or of 32-bit counts.
struct TRecord {
    // Exactly one of the two pointers is set, and it tells the element type. They point into the
    // model's own arrays, so a record owns nothing and must not outlive the model.
    double *Reals = nullptr;
    int32_t *Counts = nullptr;
    int Size = 0;

    // The length comes from the array's type, so resizing an array in the model also changes the
    // file format: files written with a smaller size then fail to read as too short.
    template <size_t N>
    TRecord(std::array<double, N> &a) : Reals(a.data()), Size(int(N))
    {
    }
    template <size_t N>
    TRecord(std::array<int32_t, N> &a) : Counts(a.data()), Size(int(N))
    {
    }
    // For example, 9261 doubles take 74088 bytes and 9261 counts take 37044.
    int64_t Bytes() const { return int64_t(Size) * (Reals ? 8 : 4); }
};

// The records lie in the file back to back in list order, so reordering them would make existing
// files read wrongly.
struct TMemoryFile {
    QString Name;
    QList<TRecord> Records;
};

// The file groups in the order they are read and written; bit i of
// TMemoryModel::FailedFileGroups stands for group i.
enum TFileGroup { fgMatrices, fgFirstCurve, fgPostLapse, fgDifficulty, fgSleep, fgCount };

// The model is taken by non-const reference because the records give write access to its arrays,
// even when a caller wants only the names.
QList<TMemoryFile> groupFiles(TMemoryModel &m, TFileGroup group)
{
    switch (group) {
    case fgMatrices:
        return {{QStringLiteral("StabilityIncrease.dat"), {m.SIncMatrix}},
                {QStringLiteral("StabilityIncreaseCases.dat"), {m.SIncCases}},
                {QStringLiteral("Recall.dat"), {m.RecallMatrix}},
                {QStringLiteral("RecallCases.dat"), {m.RecallCases}}};
    case fgFirstCurve:
        return {{QStringLiteral("ForgettingCurve.dat"), {m.FirstCurveRecall, m.FirstCurveCases}}};
    case fgPostLapse:
        return {{QStringLiteral("FirstInterval.dat"), {m.PostLapseRecall, m.PostLapseCases}}};
    case fgDifficulty:
        return {{QStringLiteral("DifficultyDistribution.dat"), {m.DifficultyDistribution}}};
    // The sleep group is returned after the switch, so that every path through the function
    // returns a value.
    case fgSleep:
    case fgCount:
        break;
    }
    return {{QStringLiteral("SleepRecall.dat"), {m.SleepRecall}},
            {QStringLiteral("SleepRecallCases.dat"), {m.SleepRecallCases}}};
}

// A file of the folder as it is spelled on disk, else as the program spells it.
QString filePath(const QString &folder, const QString &name)
{
    return ResolvePathCase(folder + QLatin1Char('/') + name);
}

// Each value is placed at its index times its width, in little-endian order whatever the machine's
// own order is.
QByteArray encode(const TRecord &record)
{
    QByteArray bytes(record.Bytes(), '\0');
    for (int i = 0; i < record.Size; ++i) {
        if (record.Reals)
            PutLEDouble(bytes.data() + 8 * i, record.Reals[i]);
        else
            PutLE<int32_t>(bytes.data() + 4 * i, record.Counts[i]);
    }
    return bytes;
}

// The caller must supply at least record.Bytes() bytes, as no length is checked here. The record
// is const, but the array it points to is overwritten.
void decode(const QByteArray &bytes, const TRecord &record)
{
    for (int i = 0; i < record.Size; ++i) {
        if (record.Reals)
            record.Reals[i] = GetLEDouble(bytes.constData() + 8 * i);
        else
            record.Counts[i] = GetLE<int32_t>(bytes.constData() + 4 * i);
    }
}

// Reads the file's records in order; a record cut short throws and leaves
// that record and the ones after it as they were.
void readFile(const QString &path, const TMemoryFile &file)
{
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    for (const TRecord &record : file.Records) {
        // The bytes go to a buffer first and are decoded only after the whole record has arrived,
        // which is what keeps a short read from leaving a half-filled array.
        QByteArray bytes(record.Bytes(), '\0');
        stream.ReadBuffer(bytes.data(), bytes.size());
        decode(bytes, record);
    }
}

// Reads a group only when all its files exist; a group that is there only in
// part, or fails to read, is marked for keeping as backups.
void readGroup(TMemoryModel &model, const QString &folder, TFileGroup group, const QString &failure)
{
    const QList<TMemoryFile> files = groupFiles(model, group);
    int present = 0;
    for (const TMemoryFile &file : files)
        present += FileExistsFast(filePath(folder, file.Name)) ? 1 : 0;
    // No file at all is the normal state of a new collection: the arrays stay cleared and nothing
    // is marked or reported.
    if (present == 0)
        return;
    if (present < files.size()) {
        // Marks the group without a message. For fgPostLapse, which is 2, the bit is 1 << 2 = 4.
        model.FailedFileGroups |= 1u << group;
        return;
    }
    try {
        for (const TMemoryFile &file : files)
            readFile(filePath(folder, file.Name), file);
    } catch (const std::exception &e) {
        // Records read before the failure stay loaded. A ForgettingCurve.dat of 300 bytes, for
        // example, fills the 36 recall values (288 bytes) but leaves the counts at zero.
        model.FailedFileGroups |= 1u << group;
        ErrorMsgExc(failure, &e);
    }
}

// Renames the group's existing files to "<name>.bak", replacing older backups.
void keepAsBackups(const QString &folder, const QList<TMemoryFile> &files)
{
    for (const TMemoryFile &file : files) {
        const QString path = filePath(folder, file.Name);
        if (!QFileInfo(path).isFile())
            continue;
        const QString backup = path + QStringLiteral(".bak");
        // QFile::rename does not overwrite an existing file, so the older backup has to go first.
        if (QFileInfo::exists(backup))
            QFile::remove(backup);
        // Throwing here stops writeGroup before it rewrites anything in the group, so a file that
        // could not be kept is not replaced.
        if (!QFile::rename(path, backup))
            throw EFCreateError(QStringLiteral("Cannot keep ") + path + QStringLiteral(" as ") + backup);
    }
}

void writeGroup(TMemoryModel &model, const QString &folder, TFileGroup group)
{
    const QList<TMemoryFile> files = groupFiles(model, group);
    if (model.FailedFileGroups & (1u << group)) {
        // The mark is cleared only after every rename has succeeded. If one throws, the bit stays
        // set and the next write tries again, passing over the files already renamed because they
        // are no longer there.
        keepAsBackups(folder, files);
        model.FailedFileGroups &= ~(1u << group);
    }
    for (const TMemoryFile &file : files) {
        // The whole content is assembled in memory before the file is touched.
        QByteArray content;
        for (const TRecord &record : file.Records)
            content += encode(record);
        RewriteFile(filePath(folder, file.Name), content);
    }
}

QString modelFolder(const QString &collectionFolder)
{
    return ResolvePathCase(collectionFolder + QStringLiteral("/alg17"));
}

} // namespace

QStringList MemoryFileNames()
{
    TMemoryModel &model = MemoryModel();
    QStringList names;
    for (int group = 0; group < fgCount; ++group)
        for (const TMemoryFile &file : groupFiles(model, TFileGroup(group)))
            names << file.Name;
    return names;
}

void ReadMemoryData(TMemoryModel &model, const QString &collectionFolder)
{
    // Marks left by a collection read earlier must not cause this one's files to be renamed.
    model.FailedFileGroups = 0;
    try {
        const QString obsolete = ResolvePathCase(collectionFolder + QStringLiteral("/algorithm"));
        if (QFileInfo(obsolete).isDir())
            DeleteDirectoryTree(obsolete, true);
        const QString folder = modelFolder(collectionFolder);
        ForceFolder(folder, false);

        // Each group is cleared before its read, because readGroup may return without touching the
        // arrays and would otherwise leave another collection's data in them.
        model.ClearMemoryMatrices();
        readGroup(model, folder, fgMatrices, QStringLiteral("Cannot read memory matrices"));
        model.FirstCurveRecall.fill(0);
        model.FirstCurveCases.fill(0);
        readGroup(model, folder, fgFirstCurve, QStringLiteral("Cannot read the first forgetting curve data"));
        model.PostLapseRecall.fill(0);
        model.PostLapseCases.fill(0);
        readGroup(model, folder, fgPostLapse, QStringLiteral("Cannot read the lapse interval matrix"));
        model.DifficultyDistribution.fill(0);
        readGroup(model, folder, fgDifficulty, QStringLiteral("Cannot read the difficulty distribution"));
        model.ClearSleepRecall();
        readGroup(model, folder, fgSleep, QStringLiteral("Cannot read sleep recall data"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot read memory data from disk"), &e);
    }
}

void WriteMemoryData(TMemoryModel &model, const QString &collectionFolder)
{
    try {
        const QString folder = modelFolder(collectionFolder);
        if (!ForceFolder(folder, false))
            throw EFCreateError(QStringLiteral("Cannot create folder ") + folder);
        // Caught separately, so that a failure with the matrices does not keep the groups after
        // them from being tried.
        try {
            writeGroup(model, folder, fgMatrices);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot store memory matrices"), &e);
        }
        writeGroup(model, folder, fgFirstCurve);
        writeGroup(model, folder, fgPostLapse);
        writeGroup(model, folder, fgDifficulty);
        try {
            writeGroup(model, folder, fgSleep);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot write sleep recall data"), &e);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error writing memory data to disk"), &e);
    }
}

// ---- The entries the collection calls at open and close ----

void TMemoryModelServices::ReadMemoryData()
{
    // An empty path means there is no folder to work with, and the model is left as it is. The
    // leading :: below is needed because the member function of the same name hides the free one.
    const QString folder = Services().Collection().DatabasePath();
    if (!folder.isEmpty())
        ::ReadMemoryData(MemoryModel(), folder);
}

void TMemoryModelServices::WriteMemoryData()
{
    const QString folder = Services().Collection().DatabasePath();
    if (!folder.isEmpty())
        ::WriteMemoryData(MemoryModel(), folder);
}
