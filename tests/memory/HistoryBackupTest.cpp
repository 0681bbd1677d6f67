// The one-line and comma-separated forms of a record, and the text backup of
// a collection's histories with its import modes.
#include "memory/HistoryFixture.h"

#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "memory/history/HistoryBackup.h"
#include "memory/history/HistoryCheck.h"
#include "platform/DateTime.h"

#include <QTextStream>

namespace {

// Checks how repetition records turn into text and back, and how a whole collection's histories
// are written to a backup file and imported again. Tests build an item with known repetition days,
// write or edit backup.txt in the collection folder, import it in mode V, A or R, then read the
// days back from the collection. The import mode, its counts and the two flags checked after an
// import are globals, so a test sees what the latest import left in them. The clock is set to June
// 2021, after the base setup.
class HistoryBackup : public HistoryFixture {
protected:
    // The repetitions on the first days of the collection lie in the past.
    void SetUp() override
    {
        HistoryFixture::SetUp();
        SetClock(2021, 6, 1, 10);
    }
    // An item memorized with daily records on these days (grade 4 but the
    // first).
    int Item(const QList<int> &days)
    {
        // Each record is day, repetition number, lapses and grade, so Item({10, 15, 25}) yields
        // {10, 1, 0, 8}, {15, 2, 0, 4} and {25, 3, 0, 4}.
        QList<std::array<int, 4>> records;
        for (int i = 0; i < days.size(); ++i)
            records.append({days[i], i + 1, 0, i == 0 ? 8 : 4});
        return WithHistory(etItem, esMemorized, records);
    }
    QString BackupPath() const { return CollectionFolder() + QStringLiteral("/backup.txt"); }
    QStringList BackupLines() const
    {
        // Splits on CR LF and keeps empty strings, because the blank lines between blocks are part
        // of what the tests check.
        return QString::fromUtf8(FileBytes(BackupPath())).split(QStringLiteral("\r\n"));
    }
    QList<int> HistoryDays(int element)
    {
        TRepHistory history;
        GetRepetitionHistory(element, history);
        QList<int> days;
        // The day is worked out from the hour together with the date, so both fields of the record
        // have to be passed.
        for (const TRepHistRecord &r : history)
            days << Db->RepDateToDayNo(r.TheHour, r.RepDate);
        return days;
    }
    bool Import(QChar mode)
    {
        // The mode is a global that the import reads, so it must be set before the call, and it
        // stays set afterwards.
        RepetitionHistoryImportMode = mode;
        return ImportRepetitionHistoryFrom(BackupPath());
    }
    // A backup as the program writes it (UTF-8), or as it was written
    // earlier in the code page (CodePage: Latin-1, which Windows-1252 agrees
    // with).
    void WriteBackup(const QStringList &lines, bool CodePage = false)
    {
        QFile f(BackupPath());
        // ASSERT_TRUE returns from the enclosing function, which is why this helper is void. A
        // failure here ends the helper but not the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString text = lines.join(QStringLiteral("\r\n"));
        f.write(CodePage ? text.toLatin1() : text.toUtf8());
    }
};

} // namespace

TEST_F(HistoryBackup, RecordLinesAndBack)
{
    TRepHistRecord r;
    // Clearing first gives the fields not set below their defaults, and those optional fields are
    // then left out of the text line.
    ClearRepetitionRecord(r);
    r.ElNo = 12;
    r.Repetitions = 4;
    r.Lapses = 1;
    r.LastInterval = 17;
    r.Grade = 4;
    r.RepDate = EncodeDate(2020, 3, 3) + EncodeTime(9, 30, 0);
    r.TheHour = 9.5;
    EXPECT_EQ(RepetitionRecordToText(r), "ElNo=12 Rep=4 Laps=1 Date=03.03.2020 Hour=9.5 Int=17 Grade=4");
    EXPECT_EQ(RepetitionRecordToCSV(r), "12,4,\"2020-03-03\",9.5,4,17,1,");
    TRepHistRecord back = TextToRepetitionRecord(RepetitionRecordToText(r));
    // The comparison is made on bytes, so a field lost on the way through the text would show even
    // if no line here names it.
    EXPECT_EQ(HistoryBytes({back}), HistoryBytes({r}));

    // Unknown hour; the optional fields.
    r.TheHour = 255;
    r.Grade = 9;
    r.Postpones = 2;
    r.Difficulty = 4321;
    r.ExpFI = 10;
    r.PriorityPos = 1;
    EXPECT_EQ(RepetitionRecordToText(r),
              "ElNo=12 Rep=4 Laps=1 Date=03.03.2020 Int=17 Grade=9 Priority=0 Postpones=2 Difficulty=0.432 expFI=10");
    EXPECT_EQ(RepetitionRecordToCSV(r), "12,4,\"2020-03-03\",,,17,1,");
    back = TextToRepetitionRecord(RepetitionRecordToText(r));
    EXPECT_EQ(back.TheHour, 255);
    // Without an hour in the line the time of day is gone, so 9:30 on 3 March comes back as the
    // bare date.
    EXPECT_EQ(back.RepDate, EncodeDate(2020, 3, 3));
    // The fourth digit was cut when the value was written as 0.432, so 4321 returns as 4320.
    EXPECT_EQ(back.Difficulty, 4320);
    EXPECT_EQ(back.Postpones, 2);
    EXPECT_EQ(back.ExpFI, 10);
}

TEST_F(HistoryBackup, WrongValuesInALineAreReadAsTheNearestTruth)
{
    NewElement(etTopic, esPending);
    NewElement(etTopic, esPending);
    const int size = Db->PQueue->Size;
    // The queue needs some length, so that a priority clamped to its end can be told from position
    // 1.
    ASSERT_GE(size, 3);
    const TRepHistRecord r =
        TextToRepetitionRecord("ElNo=3 Rep=2 Laps=0 Date=4.5.2019 Int=9 Grade=x Difficulty=1.7 Priority=150 Color=red");
    // An unreadable grade becomes 11, difficulty 1.7 is capped at 10000 (that is, 1.0), priority
    // 150 becomes the last queue position, and the unknown Color field does no harm. The date is
    // read day first, so 4.5.2019 is 4 May.
    EXPECT_EQ(r.Grade, 11);
    EXPECT_EQ(r.Difficulty, 10000);
    EXPECT_EQ(r.PriorityPos, size);
    EXPECT_EQ(r.RepDate, EncodeDate(2019, 5, 4));
    EXPECT_EQ(r.LastInterval, 9);

    // Newest first in a block; a zero count after a passing grade counts on.
    TRepHistory history;
    DecodeRepetitionHistoryText("Item #3: x\nElNo=3 Rep=0 Laps=0 Date=20.5.2019 Int=0 Grade=4\n"
                                "ElNo=3 Rep=5 Laps=0 Date=10.5.2019 Int=6 Grade=4\n",
                                history);
    ASSERT_EQ(history.size(), 2);
    // Decoding turns the block round to oldest first, so index 1 is the record of 20 May. Its
    // count follows the 5 before it, and its zero interval is filled with the 10 days since 10
    // May.
    EXPECT_EQ(history[1].Repetitions, 6);
    EXPECT_EQ(history[1].LastInterval, 10);
}

TEST_F(HistoryBackup, TheBackupHoldsEveryElementNewestFirst)
{
    const int e = Item({10, 15, 25});
    Db->SetTitle(e, QStringLiteral("Καλημέρα 日本")); // every letter is kept
    const int pending = NewElement(etTopic, esPending);
    // The return value is the number of elements written, and it covers those without a history as
    // well.
    ASSERT_EQ(WriteRepetitionHistoryBackup(BackupPath()), Db->ItemInfoSize());
    const QStringList lines = BackupLines();
    EXPECT_EQ(lines[0], "Repetition history backup (Quorvalen 18)");
    EXPECT_EQ(lines[1], "Collection=" + Db->DatabasePath());
    EXPECT_TRUE(lines[2].startsWith("Date=Jun 1, 2021, Tue, 10:00")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "");
    const qsizetype at = lines.indexOf(Db->ElementDescription(e));
    ASSERT_GT(at, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines[at + 1 + i].startsWith(QStringLiteral("ElNo=%1 Rep=%2 ").arg(e).arg(3 - i)))
            << lines[at + 1 + i].toStdString();
    EXPECT_EQ(lines[at + 4], "");
    const qsizetype empty = lines.indexOf(Db->ElementDescription(pending));
    ASSERT_GT(empty, 0);
    // An element without a history still gets its title line, followed directly by the blank line
    // that closes the block.
    EXPECT_EQ(lines[empty + 1], "");
}

TEST_F(HistoryBackup, ImportModesCompareAddAndReplace)
{
    const int e = Item({10, 15, 25});
    Db->SetTitle(e, QStringLiteral("Café"));
    ASSERT_GT(WriteRepetitionHistoryBackup(BackupPath()), 0);
    // The raw bytes of the history file are kept, to prove that comparing in mode V writes
    // nothing.
    const QByteArray historyBefore = FileBytes(HistoryPath());

    // V against an identical backup: nothing new, nothing saved.
    Messages.Texts.clear();
    EXPECT_TRUE(Import(u'V'));
    EXPECT_EQ(RepetitionHistoryImportCounts.NewInBackup, 0);
    EXPECT_EQ(RepetitionHistoryImportCounts.NewInCollection, 0);
    EXPECT_EQ(RepetitionHistoryImportCounts.FoundInBackup, 3);
    EXPECT_EQ(FileBytes(HistoryPath()), historyBefore);
    EXPECT_TRUE(Messages.Last().startsWith("Element histories found in the collection: 3\r\n"
                                           "Repetition records found in the imported text file: 3\r\n"
                                           "Element histories saved in the collection: 0"))
        << Messages.Last().toStdString();
    // Both flags must be down once an import ends, or later history work would still behave as if
    // it were running.
    EXPECT_FALSE(ImportingRepetitionHistory);
    EXPECT_FALSE(TakeHistoryDataWithoutAsking);

    // A backup with a repetition more (day 20): V lists it, A adds it.
    QStringList lines = BackupLines();
    const qsizetype at = lines.indexOf(Db->ElementDescription(e));
    // The new line goes right under the title because a block lists its newest record first. It
    // lies on day 30, with interval 5 counted from day 25.
    lines.insert(at + 1, QStringLiteral("ElNo=%1 Rep=4 Laps=0 Date=%2 Hour=10 Int=5 Grade=3")
                             .arg(e)
                             .arg(FormatDateTime(QStringLiteral("dd.mm.yyyy"), Db->DayNoToDate(30))));
    WriteBackup(lines);
    EXPECT_TRUE(Import(u'V'));
    EXPECT_EQ(RepetitionHistoryImportCounts.NewInBackup, 1);
    EXPECT_TRUE(Messages.Showed("New record in imported history"));
    // Mode V has announced the extra record, but the collection still holds its three days.
    EXPECT_EQ(HistoryDays(e), (QList<int>{10, 15, 25}));
    EXPECT_TRUE(Import(u'A'));
    EXPECT_EQ(RepetitionHistoryImportCounts.HistoriesSaved, 1);
    EXPECT_EQ(HistoryDays(e), (QList<int>{10, 15, 25, 30}));
    // Adding the record also brings the element record up to date, not just the history.
    EXPECT_EQ(Record(e).Repetitions, 4);
    EXPECT_EQ(Record(e).LastRepetition, 30);

    // R: the backup's history replaces the collection's; a backup written
    // earlier in the code page is read as written.
    WriteBackup({"Repetition history backup (Quorvalen 18)", "Collection=" + Db->DatabasePath(), "Date=", "",
                 Db->ElementDescription(e),
                 QStringLiteral("ElNo=%1 Rep=2 Laps=0 Date=%2 Hour=10 Int=6 Grade=4")
                     .arg(e)
                     .arg(FormatDateTime(QStringLiteral("dd.mm.yyyy"), Db->DayNoToDate(16))),
                 QStringLiteral("ElNo=%1 Rep=1 Laps=0 Date=%2 Hour=10 Int=0 Grade=8")
                     .arg(e)
                     .arg(FormatDateTime(QStringLiteral("dd.mm.yyyy"), Db->DayNoToDate(10))),
                 ""},
                true);
    EXPECT_TRUE(Import(u'R'));
    // Replacing drops days 15, 25 and 30, which the backup lacks. The title holds an é stored as a
    // single Latin-1 byte, so the file has to be decoded as the code page for this title to read
    // as written.
    EXPECT_EQ(HistoryDays(e), (QList<int>{10, 16}));
    EXPECT_EQ(Record(e).Repetitions, 2);
    EXPECT_FALSE(TakeHistoryDataWithoutAsking);
}

TEST_F(HistoryBackup, AWrongHeaderOrAnotherCollectionOnlyAsks)
{
    Item({10, 15});
    WriteBackup({"Something else", "Collection=/elsewhere/other", "Date=", ""});
    // The header is questioned first, and a No ends the import there.
    Messages.Answer("No");
    EXPECT_FALSE(Import(u'A'));
    EXPECT_TRUE(Messages.Last().startsWith("Wrong repetition history backup header"));
    // Yes gets past the header, so the second answer goes to the question about the source
    // collection.
    Messages.Answer("Yes").Answer("No");
    EXPECT_FALSE(Import(u'A'));
    EXPECT_TRUE(Messages.Last().startsWith("Source collection mismatch!\r\nCurrent=" + Db->DatabasePath()));
    // A refused import must leave the flags down, just like a finished one.
    EXPECT_FALSE(ImportingRepetitionHistory);
    EXPECT_FALSE(TakeHistoryDataWithoutAsking);
}
