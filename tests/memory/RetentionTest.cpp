// Registering repetitions: the history record it builds, the checks of the
// grade against the kind of learning, the retention day records it counts
// in, their rebuild from the history and the figures read from them.
#include "memory/HistoryFixture.h"

#include "core/numeric/Queue.h"
#include "memory/MemoryServices.h"

#include <QFile>

namespace {

// Holds the arguments of one RegisterRepetition call. The defaults make a plain second repetition
// with grade 4 on day 5, and the interval of 0 means there is no previous day to count, so a test
// sets only the fields it is about.
struct TRegistration {
    int repetitions = 2, lapses = 0, interval = 0;
    double hour = 9.5; // on its day
    int day = 5, grade = 4;
    double difficulty = -1;
    int postpones = 0;
    TRepHistRecType kind = repNormal;
    double recall = -1;
};

} // namespace

// Wraps RegisterRepetition so that a test can look at the record it wrote. The wrapper only
// registers: storing the new head in the element and updating the element's own figures is left to
// the test, through SetHead and SetItemInfo.
class RepetitionRegistration : public HistoryFixture {
protected:
    // Registers a repetition of the element; returns its history record.
    TRepHistRecord Register(int element, const TRegistration &r, int &head)
    {
        // The hour goes in as a fraction of a day, so 9.5 adds 9.5 / 24. The day number is passed
        // separately, which lets hour 25 give a time on the next calendar day while the repetition
        // still belongs to r.day.
        RegisterRepetition(element, r.repetitions, r.lapses, r.interval, Db->DayNoToDate(r.day) + r.hour / 24, r.day,
                           r.grade, r.difficulty, r.postpones, r.kind, r.recall, head);
        // The head is a record number counted from 1 and the list is indexed from 0. A head
        // outside the list gives an empty record, so a failed registration shows up in the
        // expectations instead of as an index out of range.
        const QList<TRepHistRecord> records = HistoryRecords();
        return head >= 1 && head <= records.size() ? records[head - 1] : TRepHistRecord();
    }
    // Starts from head 0, as for an element without history, and drops the new head. Use the
    // version with a head where the chain of records matters.
    TRepHistRecord Register(int element, const TRegistration &r)
    {
        int head = 0;
        return Register(element, r, head);
    }
};

TEST_F(RepetitionRegistration, GradesAreCheckedAgainstTheKindOfLearning)
{
    struct Case {
        TRepHistRecType kind;
        int grade, repetitions, stored;
        QStringList messages;
        // The order is New, Grade5, Grade4, Grade3, Failed, Reviews, so {0, 0, 1, 0, 0, 0} is one
        // repetition graded 4. An empty value means that nothing may be counted, as for the grades
        // stored as 11 and for the automatic, dismiss and forget records.
        TRetentionDayRecord counted; // on day 5 of Ret.dat
    } cases[] = {
        {repNormal, 4, 2, 4, {}, {0, 0, 1, 0, 0, 0}},
        {repNormal, 0, 2, 0, {}, {0, 0, 0, 0, 1, 0}},
        {repNormal, 8, 1, 8, {}, {1, 0, 0, 0, 0, 0}},
        {repNormal, 5, 1, 5, {}, {1, 0, 0, 0, 0, 0}}, // a first repetition counts as new
        {repNormal, 10, 3, 10, {}, {0, 0, 0, 0, 0, 1}},
        {repNormal,
         9,
         2,
         11,
         {"Wrong grade in standard learning mode: Auto", "Wrong grade in Retention processing: N/A"},
         {}},
        {repNormal,
         13,
         2,
         11,
         {"Wrong grade in standard learning mode: Forget", "Wrong grade in Retention processing: N/A"},
         {}},
        {repAuto, 4, 2, 9, {"Grade is not set to Grade Auto in automatic mode"}, {}},
        {repAuto, 8, 1, 8, {}, {}},
        {repDismiss, 12, 2, 12, {}, {}},
        {repForget, 13, 2, 13, {}, {}},
    };
    for (const Case &c : cases) {
        // A new element for each case keeps the history of one case out of the next.
        const int element = NewElement(etItem, esPending);
        // The cases share day 5 of the same file and its counters add up, so each case compares
        // the counters before and after its own registration.
        const TRetentionDayRecord before = Day("Ret.dat", 5);
        // Messages also pile up over the cases; the count taken here lets mid() pick out those of
        // this case alone.
        const int shown = Messages.Shown();
        TRegistration r;
        r.kind = c.kind;
        r.grade = c.grade;
        r.repetitions = c.repetitions;
        const TRepHistRecord stored = Register(element, r);
        EXPECT_EQ(stored.ElNo, element);
        EXPECT_EQ(stored.Grade, c.stored) << c.kind << " " << c.grade;
        EXPECT_EQ(stored.RecType, c.kind);
        EXPECT_EQ(Messages.Texts.mid(shown), c.messages) << c.kind << " " << c.grade;
        const TRetentionDayRecord after = Day("Ret.dat", 5);
        // Subtracting 16-bit counters gives an int, which braces do not narrow without the casts.
        const TRetentionDayRecord delta{
            uint16_t(after.New - before.New),       uint16_t(after.Grade5 - before.Grade5),
            uint16_t(after.Grade4 - before.Grade4), uint16_t(after.Grade3 - before.Grade3),
            uint16_t(after.Failed - before.Failed), uint16_t(after.Reviews - before.Reviews)};
        EXPECT_EQ(delta, c.counted) << c.kind << " " << c.grade;
        EXPECT_EQ(Days("BackRet.dat"), 0); // interval 0: no previous day
    }
}

TEST_F(RepetitionRegistration, TheRecordTakesTheRepetitionsFigures)
{
    const int element = NewElement(etItem, esPending);
    TRegistration r;
    r.repetitions = 7;
    r.lapses = 2;
    // The record is expected to hold 44530 for this interval, so a long interval is not stored as
    // it was passed in.
    r.interval = 50000;
    // The difficulty is stored as a whole number of ten-thousandths: 0.61234 gives 6123.4 and is
    // kept as 6123.
    r.difficulty = 0.61234;
    r.postpones = 3;
    r.recall = 0.999;
    int head = 0;
    TRepHistRecord stored = Register(element, r, head);
    EXPECT_EQ(head, 1);
    EXPECT_EQ(stored.Repetitions, 7);
    EXPECT_EQ(stored.Lapses, 2);
    EXPECT_EQ(stored.LastInterval, 44530);
    EXPECT_EQ(stored.Difficulty, 6123);
    EXPECT_EQ(stored.Postpones, 3);
    EXPECT_EQ(stored.ExpFI, 0); // clamped to 0.995: 0.5 rounds to 0
    EXPECT_NEAR(stored.TheHour, 9.5, 1e-6);
    // The record keeps the element's position in the priority queue, not its percentage.
    EXPECT_EQ(stored.PriorityPos, Db->PQueue->Locate(element));
    EXPECT_EQ(stored.Next, 0);
    EXPECT_EQ(HistorySubset(5), QList<int>{element});

    struct Case {
        // The expected forgetting index is 100 * (1 - recall): 0.87 gives 13. Both clamped recalls
        // end on a half and go to the even neighbour, 0.5 to 0 and 99.5 to 100. A recall of -1
        // stands for none and is stored as -1, and 255 is the stored hour when the hour is
        // unknown.
        double hour, recall;
        double storedHour;
        int expFI;
    } cases[] = {
        {0, -1, 255, -1},           // midnight of its day: the hour is unknown
        {25, 0.87, 25, 13},         // after midnight, still the day before
        {14.25, 0.001, 14.25, 100}, // clamped to 0.005: 99.5 rounds to 100
    };
    for (const Case &c : cases) {
        r.hour = c.hour;
        r.recall = c.recall;
        // Each registration is given the head the last one returned. The new record must come
        // directly after it in the file and point back to it through Next, which makes the chain
        // run from the newest record to the oldest.
        const int previous = head;
        stored = Register(element, r, head);
        EXPECT_EQ(head, previous + 1);
        EXPECT_EQ(stored.Next, previous);
        EXPECT_NEAR(stored.TheHour, c.storedHour, 1e-6) << c.hour;
        EXPECT_EQ(stored.ExpFI, c.expFI) << c.hour;
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
}

TEST_F(RepetitionRegistration, AnElementWithoutHistoryGetsItsLastRepetitionFirst)
{
    // The element is memorized with 3 repetitions, the last on day 2, but its head is 0.
    // Registering the fourth therefore has to write two records: one for the third repetition,
    // made from the element's own figures, and then the new one, whose Next is 1.
    const int item = NewElement(etItem, esMemorized, 3, 0, 6, 2, 2);
    TRegistration r;
    r.repetitions = 4;
    r.interval = 3;
    int head = 0;
    const TRepHistRecord stored = Register(item, r, head);
    const QList<TRepHistRecord> records = HistoryRecords();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].Repetitions, 3);
    EXPECT_EQ(records[0].Next, 0);
    EXPECT_EQ(records[0].RepDate, Db->DayNoToDate(2));
    EXPECT_EQ(stored.Next, 1);
    EXPECT_EQ(head, 2);
    TRepHistory history;
    // Registration left the element itself as it was. Its head, repetitions and last day are set
    // by hand so that they agree with the chain before the history is read back.
    SetHead(item, head);
    TItemInfo record = Record(item);
    record.Repetitions = 4;
    record.LastRepetition = 5;
    Db->SetItemInfo(item, record);
    GetRepetitionHistory(item, history);
    EXPECT_EQ(history.size(), 2);

    // A first repetition needs nothing before it.
    const int fresh = NewElement(etItem, esPending);
    r.repetitions = 1;
    // Head 0 again, but with a first repetition: only one record is added, 2 + 1 = 3.
    head = 0;
    Register(fresh, r, head);
    EXPECT_EQ(HistoryRecords().size(), 3);
}

TEST_F(RepetitionRegistration, RetentionIsCountedByTheDayAndThePreviousDay)
{
    const int item = NewElement(etItem, esPending);
    const int topic = NewElement(etTopic, esPending);
    TRegistration first;
    first.repetitions = 1;
    // The file reaches as far as its latest day, so a single repetition on day 10 makes it 10 days
    // long. The interval is 0, so the file by the previous day stays empty.
    first.day = 10;
    Register(item, first);
    EXPECT_EQ(Day("Ret.dat", 10), (TRetentionDayRecord{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Days("Ret.dat"), 10);
    EXPECT_EQ(Days("BackRet.dat"), 0);

    // A repetition is counted twice: in Ret.dat on its own day and in BackRet.dat on the day of
    // the repetition before it, here 30 - 12 = 18. Grade 2 goes to Failed.
    TRegistration failed;
    failed.day = 30;
    failed.interval = 12;
    failed.grade = 2;
    failed.lapses = 1;
    Register(item, failed);
    EXPECT_EQ(Day("Ret.dat", 30), (TRetentionDayRecord{0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(Day("BackRet.dat", 18), (TRetentionDayRecord{0, 0, 0, 0, 1, 0}));

    // Grade 10 of a topic goes to Reviews. The previous day is 30 - 7 = 23, so BackRet.dat grows
    // from 18 days to 23 while the counters of day 30 are added to in place.
    TRegistration review;
    review.day = 30;
    review.interval = 7;
    review.grade = 10;
    Register(topic, review);
    EXPECT_EQ(Day("Ret.dat", 30), (TRetentionDayRecord{0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(Day("BackRet.dat", 23), (TRetentionDayRecord{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Days("BackRet.dat"), 23);

    // Day 400 in a file of 100 days: 299 zero days, then day 400.
    {
        QFile ret(InfoFile("Ret.dat"));
        ASSERT_TRUE(ret.resize(100 * TRetentionDayRecord::Size));
    }
    TRegistration late;
    late.day = 400;
    late.grade = 5;
    Register(item, late);
    EXPECT_EQ(Days("Ret.dat"), 400);
    EXPECT_EQ(Day("Ret.dat", 30), (TRetentionDayRecord{0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(Day("Ret.dat", 101), TRetentionDayRecord());
    EXPECT_EQ(Day("Ret.dat", 399), TRetentionDayRecord());
    EXPECT_EQ(Day("Ret.dat", 400), (TRetentionDayRecord{0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();

    // A counter at 65,535 stays there; the repetition is in the history.
    {
        QFile ret(InfoFile("Ret.dat"));
        ASSERT_TRUE(ret.open(QIODevice::ReadWrite));
        // Day 1 is at offset 0, so day 400 starts after 399 records. The block closes the file,
        // which brings the buffered write to disk before the next registration reads it.
        ASSERT_TRUE(ret.seek(399 * TRetentionDayRecord::Size));
        ret.write(TRetentionDayRecord{0, 65535, 0, 0, 0, 0}.Write());
    }
    int head = 0;
    Register(item, late, head);
    // One more would wrap the 16-bit counter round to 0, so it is left at its highest value and a
    // message is shown. The history does not depend on this: the new head is still the last record
    // of the file.
    EXPECT_EQ(Day("Ret.dat", 400).Grade5, 65535);
    EXPECT_TRUE(Messages.Last().startsWith("Error updating retention record\r\n")) << Messages.Last().toStdString();
    EXPECT_EQ(head, HistoryRecords().size());

    // Without the retention files the history record is still written.
    ASSERT_TRUE(QFile::remove(InfoFile("BackRet.dat")));
    // The interval is 0, so nothing would be counted in BackRet.dat, yet its absence is still
    // reported.
    Register(item, late, head);
    EXPECT_TRUE(Messages.Last().startsWith("Error updating repetition history\r\n")) << Messages.Last().toStdString();
    EXPECT_EQ(head, HistoryRecords().size());
}

TEST_F(RepetitionRegistration, TheRebuildCountsEveryKindOfRecord)
{
    const int item = NewElement(etItem, esPending);
    const int topic = NewElement(etTopic, esPending);
    const int deleted = NewElement(etTopic, esDeleted);
    // Puts the kind of learning and the interval on a record of the fixture. The interval decides
    // which previous day the rebuild counts the record in.
    auto kind = [](TRepHistRecord r, TRepHistRecType type, int interval) {
        r.RecType = type;
        r.LastInterval = uint16_t(interval);
        return r;
    };
    WriteHistory({
        kind(Repetition(item, 2, 1, 0, 8, 0), repNormal, 0),     // 1: new on day 2
        kind(Repetition(topic, 3, 1, 0, 10, 0), repNormal, 0),   // 2: a review on day 3
        kind(Repetition(item, 5, 2, 0, 5, 1), repAuto, 3),       // 3: graded 5 on 5, back on 2
        kind(Repetition(topic, 7, 2, 0, 9, 2), repAuto, 4),      // 4: a review on 7, back on 3
        kind(Repetition(item, 9, 3, 0, 12, 3), repDismiss, 4),   // 5: counted as a 3 on 9, back on 5
        kind(Repetition(deleted, 9, 1, 0, 10, 0), repNormal, 0), // 6: of a deleted element
    });
    // The last argument of each record above is the number of the one before it, so the heads give
    // the chains 5, 3, 1 for the item and 4, 2 for the topic.
    SetHead(item, 5);
    SetHead(topic, 4);
    SetHead(deleted, 6);
    // One missing file is enough to start the rebuild, and both files are then written anew.
    ASSERT_TRUE(QFile::remove(InfoFile("Ret.dat")));

    VerifyRetentionFiles();
    // Record 6 also falls on day 9, but its element is deleted: that day shows only the dismissal,
    // with no review. The previous days are 5 - 3 = 2, 7 - 4 = 3 and 9 - 4 = 5, so BackRet.dat
    // ends at day 5.
    EXPECT_EQ(Days("Ret.dat"), 9);
    EXPECT_EQ(Day("Ret.dat", 2), (TRetentionDayRecord{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Day("Ret.dat", 3), (TRetentionDayRecord{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Day("Ret.dat", 5), (TRetentionDayRecord{0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(Day("Ret.dat", 7), (TRetentionDayRecord{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Day("Ret.dat", 9), (TRetentionDayRecord{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(Days("BackRet.dat"), 5);
    EXPECT_EQ(Day("BackRet.dat", 2), (TRetentionDayRecord{0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(Day("BackRet.dat", 3), (TRetentionDayRecord{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Day("BackRet.dat", 5), (TRetentionDayRecord{0, 0, 0, 1, 0, 0}));
    // The rebuild reads the history file and must not leave it open.
    EXPECT_FALSE(RepetitionHistoryFileOpen());

    // Both files there: nothing is rebuilt.
    const QByteArray kept = FileBytes(InfoFile("Ret.dat"));
    // With the history emptied, a rebuild would change the counters, so equal bytes prove that
    // none took place.
    WriteHistory({});
    VerifyRetentionFiles();
    EXPECT_EQ(FileBytes(InfoFile("Ret.dat")), kept);
}

TEST_F(RepetitionRegistration, TheFiguresOfADay)
{
    const int item = NewElement(etItem, esPending);
    const int topic = NewElement(etTopic, esPending);
    TRegistration r;
    r.day = 3;
    // Two of these three grades are passes, which gives day 3 a retention of 2 / 3. The new item
    // and the topic's review added below raise the total to 5 but stay out of the retention.
    for (int grade : {5, 4, 1}) {
        r.grade = grade;
        Register(item, r);
    }
    r.repetitions = 1;
    r.grade = 8;
    Register(item, r);
    // The repetition count is still 1, yet grade 10 makes this a review and not a new item.
    r.grade = 10;
    Register(topic, r);
    r.day = 4;
    r.grade = 8;
    Register(item, r); // only a new item on day 4

    struct Case {
        int day;
        // A day without graded repetitions has -0.01 here and -10000 in the queue, and day 0 has
        // -1. Otherwise the queue holds the retention in ten-thousandths: 2 / 3 becomes 6667.
        double retention;
        int newItems, graded, reviews, total, queue;
    } cases[] = {
        {0, -1, 0, 0, 0, 0, 0},
        {3, 2.0 / 3, 1, 3, 1, 5, 6667},
        {4, -0.01, 1, 0, 0, 1, -10000},
        {6, -0.01, 0, 0, 0, 0, -10000}, // beyond the file
    };
    // The queue gets one entry for each day up to today. Today is 6 while the file ends at day 4,
    // so the last entries have no day record behind them.
    Db->SessionToday = 6;
    TQueue queue(QString(), InMemory);
    FillRetentionQueue(queue, 3, false);
    EXPECT_EQ(queue.Size, 6);
    TMemoryServices &memory = MemoryServices();
    for (const Case &c : cases) {
        double retention = 0;
        int newItems = 0, graded = 0, reviews = 0, total = 0;
        ComputeRetentionForDay(false, c.day, retention, newItems, graded, reviews, total);
        EXPECT_DOUBLE_EQ(retention, c.retention) << c.day;
        EXPECT_EQ(newItems, c.newItems) << c.day;
        EXPECT_EQ(graded, c.graded) << c.day;
        EXPECT_EQ(reviews, c.reviews) << c.day;
        EXPECT_EQ(total, c.total) << c.day;
        EXPECT_EQ(memory.GetNewItemsForDay(c.day), c.newItems) << c.day;
        EXPECT_EQ(memory.GetRepetitionsForDay(c.day), c.total) << c.day;
        // Queue positions start at 1, so day 0 has no entry to compare.
        if (c.day >= 1)
            EXPECT_EQ(queue.GetItem(c.day), c.queue) << c.day;
    }
    // With 4 the queue holds counts instead of retention: day 3 shows its 3 graded repetitions,
    // not its total of 5.
    FillRetentionQueue(queue, 4, false);
    EXPECT_EQ(queue.GetItem(3), 3);
    FillRetentionQueue(queue, 5, false);
    EXPECT_EQ(queue.GetItem(4), 1);
    // By the previous day: nothing was counted there (interval 0).
    double retention = 0;
    int graded = 0, total = 0;
    // The first argument chooses the file by the previous day, which these registrations left
    // without counters.
    memory.GetRetentionForDay(true, 3, retention, graded, total);
    EXPECT_DOUBLE_EQ(retention, -0.01);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
}
