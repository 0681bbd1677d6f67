// The repetition-history export of a browser's elements (CSV and text lines,
// the chain walk) and the name of a browser's XML export.
#include "contents/browser/BrowserExports.h"
#include "database/CollectionFixture.h"
#include "database/elements/ItemInfo.h"
#include "memory/history/RepetitionHistory.h"
#include "memory/history/RepetitionHistoryFile.h"

#include <QFile>

namespace {

// Builds repetition histories by writing records straight into the history file, so a test can
// choose every field and link, including chains that ordinary use would not make.
class BrowserExports : public CollectionFixture {
protected:
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }

    int Add(TElementType type, const QString &title)
    {
        const int e = Db->AddNewElement(-1, 1, dmOnNode, type);
        Db->SetTitle(e, title);
        return e;
    }
    // The -1 in PriorityPos and Difficulty means not known, and the text line leaves such parts
    // out. Tests that need them set them afterwards.
    static TRepHistRecord Record(int elNo, int rep, double date, double hour, int grade, int interval)
    {
        TRepHistRecord r;
        r.ElNo = elNo;
        r.Repetitions = uint16_t(rep);
        r.RepDate = date;
        r.TheHour = hour;
        r.Grade = int8_t(grade);
        r.LastInterval = uint16_t(interval);
        r.Lapses = 1;
        r.PriorityPos = -1;
        r.Difficulty = -1;
        return r;
    }
    // Appends the records as they stand (Next included) to the history file;
    // their numbers.
    QList<int> Append(const QList<TRepHistRecord> &records)
    {
        QFile f(Db->DatabasePath() + "/info/RepetitionHistory.dat");
        EXPECT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Append));
        QList<int> numbers;
        for (const TRepHistRecord &r : records) {
            // Records are numbered from 1, so the next number is the count of those in the file
            // plus one. The flush after each write lets size() count that record in the next
            // round.
            numbers << int(f.size() / TRepHistRecord::Size) + 1;
            f.write(r.Write());
            f.flush();
        }
        return numbers;
    }
    // The element's history: records chained newest first from its record.
    void Chain(int element, QList<TRepHistRecord> oldestFirst)
    {
        // With 10 records in the file and three to add, the new ones get 11, 12 and 13. Record 12
        // points to 11 and 13 to 12, and the element points to 13, the newest. The list must not
        // be empty, or the element would point to a record that is not its own.
        const int first = int(QFile(Db->DatabasePath() + "/info/RepetitionHistory.dat").size() / TRepHistRecord::Size) + 1;
        for (int i = 1; i < oldestFirst.size(); ++i)
            oldestFirst[i].Next = first + i - 1;
        Append(oldestFirst);
        TItemInfo info;
        Db->GetItemInfo(element, info);
        info.RepHistPtr = first + int(oldestFirst.size()) - 1;
        Db->SetItemInfo(element, info);
    }
    QStringList Export(const QList<int> &elements, bool csv)
    {
        const QString file = CollectionsFolder() + (csv ? "/h.csv" : "/h.txt");
        EXPECT_TRUE(ExportRepetitionHistory(*Db, elements, csv, file));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
        // The file ends with CR LF, so the split gives an empty last piece, which is checked and
        // removed.
        EXPECT_EQ(lines.takeLast(), "");
        return lines;
    }
};

TEST_F(BrowserExports, CSVListsItemsOnlyNewestFirstAfterFourHeadingLines)
{
    const int item = Add(etItem, "Capital of France");
    const int topic = Add(etTopic, "Γεωγραφία 地理"); // every letter is kept
    const int fresh = Add(etItem, "Never repeated");
    // The item gets two repetitions, given oldest first. The export follows the chain from the
    // newest, so repetition 2 comes out before repetition 1.
    Chain(item, {Record(item, 1, 44246.75, 255, 9, 0), Record(item, 2, 44251.5, 12.25, 4, 5)});
    Chain(topic, {Record(topic, 1, 44250, 255, 10, 0)});

    const QStringList csv = Export({topic, item, fresh}, true);
    // Four heading lines and the item's two records. The topic is left out for its type, and the
    // third element has no history.
    ASSERT_EQ(csv.size(), 6);
    EXPECT_EQ(csv[0], "Repetition history");
    EXPECT_EQ(csv[1], "Collection=" + Db->DatabasePath());
    EXPECT_TRUE(csv[2].startsWith("Date="));
    EXPECT_EQ(csv[3], "#, ElementNo, Rep, Date, Hour, Grade, Interval, Lapses");
    const QString n = QString::number(item);
    EXPECT_EQ(csv[4], "1," + n + ",2,\"2021-02-24\",12.25,4,5,1,");
    // Hour unknown and grade code 9 (not 0 to 5): both fields empty.
    EXPECT_EQ(csv[5], "2," + n + ",1,\"2021-02-19\",,,0,1,");

    // Without items: the heading lines alone.
    EXPECT_EQ(Export({topic, fresh}, true).size(), 4);

    // Text: every type, a description before each history, nothing for an
    // element without one.
    const QStringList text = Export({topic, item, fresh}, false);
    // Three heading lines, then an empty line, a description and the records for each element with
    // a history: three lines for the topic and four for the item.
    ASSERT_EQ(text.size(), 3 + 3 + 4);
    EXPECT_EQ(text.mid(3, 3), QStringList({"", Db->ElementDescription(topic),
                                           "ElNo=" + QString::number(topic)
                                               + " Rep=1 Laps=1 Date=23.02.2021 Int=0 Grade=10"}));
    EXPECT_EQ(text[7], Db->ElementDescription(item));
    EXPECT_EQ(text[8], "ElNo=" + n + " Rep=2 Laps=1 Date=23.02.2021 Hour=12.25 Int=5 Grade=4");
}

TEST_F(BrowserExports, GradeCodesStayOutOfTheCSVButShowInTheText)
{
    for (int grade : {-1, 0, 5, 8, 9, 10, 11, 12, 13}) {
        const TRepHistRecord r = Record(7, 1, 44256, 255, grade, 3);
        // Counted from 0, field 5 is the grade, after number, element, repetition, date and hour.
        // Only grades 0 to 5 are written there, while the text line keeps every code, even -1.
        const QString field = RepetitionHistoryCSVLine(1, r).section(',', 5, 5);
        EXPECT_EQ(field, grade >= 0 && grade <= 5 ? QString::number(grade) : QString()) << grade;
        EXPECT_TRUE(RepetitionHistoryTextLine(r, 10).endsWith(" Grade=" + QString::number(grade))) << grade;
    }
}

TEST_F(BrowserExports, TheTextLineAddsWhatIsKnown)
{
    TRepHistRecord r = Record(7, 1, 44256, 255, 3, 3);
    // The priority is the position within the queue as a percentage: position 5 of 11 gives (5 -
    // 1) / (11 - 1) = 40. A difficulty of 2500 shows as 0.25. Zero postpones and an expFI of 0 or
    // below are left out, but a difficulty of 0 is shown, since only -1 means unknown.
    const struct {
        int priorityPos, queueSize, postpones, difficulty, expFI;
        const char *tail;
    } cases[] = {
        {-1, 10, 0, -1, 0, " Grade=3"},
        {5, 11, 0, -1, 0, " Grade=3 Priority=40"},
        {1, 11, 0, -1, 0, " Grade=3 Priority=0"},
        {5, 1, 0, -1, 0, " Grade=3 Priority=0"}, // one element: no division by zero
        {-1, 10, 2, 2500, 9, " Grade=3 Postpones=2 Difficulty=0.25 expFI=9"},
        {-1, 10, 0, 0, -4, " Grade=3 Difficulty=0"},
    };
    for (const auto &c : cases) {
        r.PriorityPos = c.priorityPos;
        r.Postpones = uint16_t(c.postpones);
        r.Difficulty = int16_t(c.difficulty);
        r.ExpFI = int8_t(c.expFI);
        EXPECT_TRUE(RepetitionHistoryTextLine(r, c.queueSize).endsWith(c.tail)) << c.tail;
    }
}

TEST_F(BrowserExports, ALoopEndsAtTheFirstRecordSeenTwiceAndNumberlessRecordsMatchByDay)
{
    const int item = Add(etItem, "Loop");
    const QString n = QString::number(item);
    // The collection may already have records, so all links are counted from the present end of
    // the file.
    const int base = int(QFile(Db->DatabasePath() + "/info/RepetitionHistory.dat").size() / TRepHistRecord::Size);
    // Record base+3 (head) -> base+2 (no number, on the expected day) ->
    // base+1 (no number, another day) -> back to base+3.
    TRepHistRecord oldest = Record(0, 1, 44199, 255, 4, 0), middle = Record(0, 2, 44240.3, 255, 4, 40),
                   head = Record(item, 3, 44250, 255, 4, 10);
    // The head is at day 44250 with an interval of 10, so the repetition before it is expected on
    // day 44240. The middle record, at 44240.3, falls on that day. Its interval of 40 leads to day
    // 44200, which the oldest record, at 44199, misses.
    oldest.Next = base + 3;
    middle.Next = base + 1;
    head.Next = base + 2;
    Append({oldest, middle, head});
    TItemInfo info;
    Db->GetItemInfo(item, info);
    info.RepHistPtr = base + 3;
    Db->SetItemInfo(item, info);
    // The item is given twice, yet each of its three records is written once: four heading lines
    // and three records make seven. The middle record takes the item's number because its day
    // fits, while the oldest keeps 0.
    const QStringList csv = Export({item, item}, true);
    ASSERT_EQ(csv.size(), 7);
    EXPECT_TRUE(csv[4].startsWith("1," + n + ",3,"));
    EXPECT_TRUE(csv[5].startsWith("2," + n + ",2,"));
    EXPECT_TRUE(csv[6].startsWith("3,0,1,"));
}

TEST_F(BrowserExports, XMLNamesAreCutToFortyCharactersWithoutDots)
{
    // The outer spaces and the dot go, so 3.5 becomes 35, while the colon and the inner spaces
    // stay.
    EXPECT_EQ(BrowserXMLExportName(" Items: 3.5 elements "), "Items: 35 elements");
    const QString cut = BrowserXMLExportName(QString(50, 'x'));
    // The ellipsis counts towards the forty characters, so 39 letters of the name remain before
    // it.
    EXPECT_EQ(cut.size(), 40);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
}

} // namespace
