// The check that runs over every history read or saved, the comparison with
// the element record before a save and the repair's step for one element.
#include "memory/HistoryDialogs.h"
#include "memory/HistoryFixture.h"

#include "memory/MemoryServices.h"
#include "memory/history/HistoryCheck.h"

namespace {

// Feeds damaged or disagreeing repetition histories to the checks and verifies what is repaired,
// what is reported and which side wins. CheckRepetitionHistory edits the history in place and
// returns true when it found something to correct. CompareHistoryWithElementInfo settles a history
// against the element record and returns a state number, and RepairElementRepetitionHistory works
// on the chain stored in the file. Elements are created with a repetition count, lapses, an
// interval and a last repetition day, and the histories are built to agree or clash with these.
// Messages and dialog answers are recorded, so the tests can also require silence.
class HistoryCheck : public HistoryFixture {
protected:
    QList<int> Days(const TRepHistory &history)
    {
        QList<int> days;
        for (const TRepHistRecord &r : history)
            days << Db->RepDateToDayNo(r.TheHour, r.RepDate);
        return days;
    }
    // Checks the element's history against its element record.
    bool Check(int element, TRepHistory &history)
    {
        // The element record is read afresh for each check, so changes left by an earlier check
        // are seen.
        TItemInfo info = Record(element);
        return CheckRepetitionHistory(history, element, info);
    }
};

} // namespace

TEST_F(HistoryCheck, ACleanHistoryIsLeftAloneWithoutAWord)
{
    const int e = NewElement(etItem, esMemorized, 3, 0, 12, 25);
    // The intervals match the gaps between the days (15 - 10 = 5, 25 - 15 = 10), and the last
    // record agrees with the element's three repetitions and day 25. That leaves the check nothing
    // to correct.
    const TRepHistory clean{At(e, 10, 1, 0, 8, 0), At(e, 15, 2, 0, 4, 5), At(e, 25, 3, 0, 3, 10)};
    TRepHistory history = clean;
    EXPECT_FALSE(Check(e, history));
    EXPECT_EQ(HistoryBytes(history), HistoryBytes(clean));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(HistoryCheck, ImpossibleFieldsAreFixedAndReported)
{
    const int item = NewElement(etItem, esMemorized, 1, 0, 5, 10);
    const int topic = NewElement(etTopic, esMemorized, 1, 0, 5, 10);
    const auto kind = [](TRepHistRecord &r) { r.RecType = TRepHistRecType(7); };
    const auto priority = [](TRepHistRecord &r) { r.PriorityPos = -3; };
    // Moves the time back by ten hours, from 10:00 to midnight, so that the date and the hour of 0
    // fit each other and just the old hour marking is wrong.
    const auto hour = [](TRepHistRecord &r) { r.RepDate -= 10.0 / 24; r.TheHour = 0; };
    const auto grade = [](int g) { return [g](TRepHistRecord &r) { r.Grade = int8_t(g); }; };
    const auto lapses = [](TRepHistRecord &r) { r.Lapses = 2; };
    struct Case {
        int element;
        std::function<void(TRepHistRecord &)> damage;
        QString message;
        std::function<bool(const TRepHistRecord &)> fixed;
    } cases[] = {
        {item, kind, "Wrong repetition history record type: 7", [](auto &r) { return r.RecType == repUnknown; }},
        {item, priority, "Negative priority in repetition history", [](auto &r) { return r.PriorityPos == 1; }},
        {item, hour, "Old style N/A hour setting (0 or -1)", [](auto &r) { return r.TheHour == 255; }},
        {topic, grade(4), "Non-item review with a grade: 4", [](auto &r) { return r.Grade == 10; }},
        {topic, grade(6), "Old style topic grade in ", [](auto &r) { return r.Grade == 10; }},
        {item, grade(-1), "Old style grading of automatic repetition in ", [](auto &r) { return r.Grade == 9; }},
        {item, grade(6), "Grade cannot be 6", [](auto &r) { return r.Grade == 11; }},
        {item, grade(20), "Grade out of range: 20", [](auto &r) { return r.Grade == 11; }},
        {topic, lapses, "Non-item review with 2 lapse(s)", [](auto &r) { return r.Lapses == 0; }},
    };
    for (const Case &c : cases) {
        // The single record matches the element's one repetition on day 10, so the damage is the
        // sole thing to report and exactly one message is expected.
        TRepHistory history{At(c.element, 10, 1, 0, 8, 0)};
        c.damage(history[0]);
        const int shown = Messages.Shown();
        EXPECT_TRUE(Check(c.element, history)) << c.message.toStdString();
        ASSERT_EQ(history.size(), 1);
        EXPECT_TRUE(c.fixed(history[0])) << c.message.toStdString();
        ASSERT_EQ(Messages.Shown(), shown + 1) << c.message.toStdString();
        EXPECT_TRUE(Messages.Last().startsWith(c.message)) << Messages.Last().toStdString();
    }
}

TEST_F(HistoryCheck, NeighbourRecordsAreOrderedDeduplicatedAndFilled)
{
    // Takes the record by value, so the one built by At stays as it is. The ten hours come off the
    // date because a record of unknown hour carries no time of day.
    const auto unknownHour = [](TRepHistRecord r) {
        r.RepDate -= 10.0 / 24;
        r.TheHour = 255;
        return r;
    };
    const int e = NewElement(etItem, esMemorized, 3, 0, 5, 20);
    const int other = NewElement(etItem, esMemorized, 2, 0, 5, 15);
    struct Case {
        const char *name;
        int element;
        TRepHistory history;
        QList<int> days;
        QList<int> intervals;
        QString message;
    } cases[] = {
        {"consecutive days: the earlier goes",
         e,
         {At(e, 10, 1, 0, 8, 0), At(e, 14, 2, 0, 4, 4), At(e, 15, 2, 0, 4, 5), At(e, 20, 3, 0, 4, 5)},
         {10, 15, 20},
         {0, 5, 5},
         "Ignoring record of backwardly rescheduled repetition"},
        {"consecutive days: the later without hour goes",
         e,
         {At(e, 10, 1, 0, 8, 0), At(e, 14, 2, 0, 4, 4), unknownHour(At(e, 15, 2, 0, 4, 5)), At(e, 20, 3, 0, 4, 6)},
         {10, 14, 20},
         {0, 4, 6},
         "Ignoring record of backwardly rescheduled repetition"},
        {"two days out of order: swapped",
         e,
         {At(e, 10, 1, 0, 8, 0), At(e, 17, 3, 0, 4, 2), At(e, 15, 2, 0, 4, 5), At(e, 20, 3, 0, 4, 3)},
         {10, 15, 17, 20},
         {0, 5, 2, 3},
         QString()},
        {"zero interval: filled from the dates",
         other,
         {At(other, 5, 1, 0, 8, 0), At(other, 15, 2, 0, 4, 0)},
         {5, 15},
         {0, 10},
         "Interval changed from zero to 10"},
    };
    for (const Case &c : cases) {
        // The check edits the history in place, so it gets a copy and the table stays unchanged.
        TRepHistory history = c.history;
        Messages.Texts.clear();
        EXPECT_TRUE(Check(c.element, history)) << c.name;
        EXPECT_EQ(Days(history), c.days) << c.name;
        QList<int> intervals;
        for (const TRepHistRecord &r : history)
            intervals << r.LastInterval;
        EXPECT_EQ(intervals, c.intervals) << c.name;
        // The swap case has no message of its own to look for, so its empty text skips this test.
        if (!c.message.isEmpty())
            EXPECT_TRUE(Messages.Showed(c.message)) << c.name;
    }
}

TEST_F(HistoryCheck, RecordsOfOtherElementsAreDropped)
{
    const int e = NewElement(etItem, esMemorized, 2, 0, 5, 15);
    const int stranger = NewElement(etItem, esMemorized, 1, 0, 5, 12);
    // The stranger's record lies between two good ones, which shows that it is removed without
    // disturbing its neighbours.
    TRepHistory history{At(e, 10, 1, 0, 8, 0), At(stranger, 12, 1, 0, 8, 0), At(e, 15, 2, 0, 4, 5)};
    EXPECT_TRUE(Check(e, history));
    EXPECT_EQ(Days(history), (QList<int>{10, 15}));
    EXPECT_TRUE(Messages.Last().startsWith("Wrong element in repetition history"));
}

TEST_F(HistoryCheck, AHistoryThatDoesNotSettleStopsAfterTwentyOnePassesAndIsStillReconciled)
{
    // Reversed records: each pass moves the oldest one place back, so n
    // records need n - 1 passes.
    for (const int count : {22, 23}) {
        // The element's last repetition lies 40 days after the newest record (day 106 against day
        // 66 for 22 records), so reconciling has to add a record even when the sorting was cut
        // short.
        const int e = NewElement(etItem, esMemorized, count, 0, 3, 3 * count + 40);
        TRepHistory history;
        for (int i = count; i >= 1; --i)
            history << At(e, 3 * i, i, 0, i == 1 ? 8 : 4, i == 1 ? 0 : 3);
        EXPECT_TRUE(Check(e, history));
        QList<int> days = Days(history);
        ASSERT_EQ(days.size(), count + 1) << count; // the missing last repetition was added
        EXPECT_EQ(days.last(), 3 * count + 40);
        // The added record is taken off first, because the question of order concerns the original
        // records.
        days.removeLast();
        QList<int> sorted = days;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(days == sorted, count == 22) << count;
    }
    EXPECT_EQ(MaxHistoryCheckPasses, 21);
}

TEST_F(HistoryCheck, TheLastRepetitionIsReconciledWithTheElementRecord)
{
    // The element record 30 days after the history: a record is added.
    const int later = NewElement(etItem, esMemorized, 2, 0, 30, 50);
    TRepHistory history{At(later, 10, 1, 0, 8, 0), At(later, 20, 2, 0, 4, 10)};
    EXPECT_TRUE(Check(later, history));
    ASSERT_EQ(history.size(), 3);
    const TRepHistRecord &added = history.last();
    EXPECT_EQ(added.Grade, 11);
    EXPECT_EQ(added.TheHour, 255);
    // The interval runs from the last known repetition to the element's date, 50 - 20 = 30, and
    // the count goes on from 2 to 3. Hour and grade cannot be recovered, so they get 255 and 11.
    EXPECT_EQ(added.LastInterval, 30);
    EXPECT_EQ(added.Repetitions, 3);
    EXPECT_EQ(added.RepDate, Db->DayNoToDate(50));
    EXPECT_TRUE(Messages.Last().startsWith("Fixing missing last repetition date"));

    // 30 days before: the element record follows its history.
    const int earlier = NewElement(etItem, esMemorized, 2, 0, 10, 20);
    history = {At(earlier, 10, 1, 0, 8, 0), At(earlier, 50, 2, 0, 4, 40)};
    EXPECT_TRUE(Check(earlier, history));
    // No record is added this way round. The element's last repetition moves from day 20 to day 50
    // instead.
    EXPECT_EQ(history.size(), 2);
    EXPECT_EQ(Record(earlier).LastRepetition, 50);
    EXPECT_TRUE(Messages.Last().startsWith(
        "Last repetition date in ElementInfo.dat is older than the last repetition history record:"));
}

TEST_F(HistoryCheck, InsertingByDateKeepsOrderAndRefusesTheSameMoment)
{
    const int e = NewElement(etItem, esMemorized, 2, 0, 5, 15);
    TRepHistory history{At(e, 10, 1, 0, 8, 0), At(e, 15, 2, 0, 4, 5)};
    const double second = 1.0 / 86400;
    struct Case {
        TDateTime date;
        // Positions count from 1, and 0 means refused because a record of the same moment exists.
        // Four seconds away from a record is still the same moment, while five or six seconds away
        // is not.
        int position;
    } cases[] = {
        {history[0].RepDate - 10 * second, 1}, {history[0].RepDate - 5 * second, 1},
        {history[0].RepDate + 4 * second, 0},  {history[1].RepDate - 4 * second, 0},
        {history[1].RepDate - 6 * second, 2},  {history[1].RepDate + 6 * second, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindRepetitionInsertPosition(history, c.date), c.position) << c.position;
    EXPECT_EQ(FindRepetitionInsertPosition({}, 1000), 1);
    TRepHistRecord middle = At(e, 12, 2, 0, 4, 2);
    EXPECT_TRUE(InsertRepetitionRecordByDate(history, middle, false));
    EXPECT_EQ(Days(history), (QList<int>{10, 12, 15}));
    // The second insertion finds its own earlier copy at the same moment, so it returns false and
    // the history keeps three records.
    EXPECT_FALSE(InsertRepetitionRecordByDate(history, middle, false));
    EXPECT_EQ(history.size(), 3);
}

TEST_F(HistoryCheck, TheComparisonWithTheElementRecordAsksWhichDataWin)
{
    const auto history = [this](int e) {
        return TRepHistory{At(e, 10, 1, 0, 8, 0), At(e, 15, 2, 0, 4, 5), At(e, 25, 3, 0, 4, 10)};
    };
    // Agreement: nothing asked.
    {
        const int e = NewElement(etItem, esMemorized, 3, 0, 12, 25);
        TItemInfo info = Record(e);
        // The time of day is added because the records lie at 10:00, and the element's last
        // repetition should name the same moment as the last record.
        info.LastRepDate = Db->DayNoToDate(25) + 10.0 / 24;
        Db->SetItemInfo(e, info);
        TRepHistory h = history(e);
        // State 0 means agreement. The element's interval of 12 against the record's 10 does not
        // by itself raise the question.
        EXPECT_EQ(CompareHistoryWithElementInfo(e, info, h), 0);
    }
    // The element record counts 2 repetitions: the user decides.
    struct Case {
        QString answer;
        int state;
    } cases[] = {{"R", 4}, {"I", 3}, {"C", 4}, {"", 3}};
    for (const Case &c : cases) {
        const int e = NewElement(etItem, esMemorized, 2, 0, 12, 25);
        TItemInfo info = Record(e);
        info.LastRepDate = Db->DayNoToDate(25) + 10.0 / 24;
        Db->SetItemInfo(e, info);
        TRepHistory h = history(e);
        // Created anew in each round, so Asked holds just the one question of this case.
        TDialogAnswers answers;
        answers.Choose(c.answer);
        EXPECT_EQ(CompareHistoryWithElementInfo(e, info, h), c.state) << c.answer.toStdString();
        EXPECT_EQ(answers.Asked, QStringList{"Which repetition history data is more accurate?"});
        if (c.state == 4) {
            // The element record takes over the count of 3 and the interval of 10 from the last
            // history record, which itself stays unchanged.
            EXPECT_EQ(Record(e).Repetitions, 3);
            EXPECT_EQ(Record(e).Interval, 10);
            EXPECT_EQ(h.last().Repetitions, 3);
        } else {
            EXPECT_EQ(Record(e).Repetitions, 2);
            // Here the last history record is rewritten with the element's count of 2 and interval
            // of 12, and the user is told.
            EXPECT_EQ(h.last().Repetitions, 2);
            EXPECT_EQ(h.last().LastInterval, 12);
            EXPECT_EQ(Messages.Last(), "Repetition history updated");
        }
    }
    // While the history's data are to win, nothing is asked.
    {
        const int e = NewElement(etItem, esMemorized, 2, 0, 12, 25);
        TItemInfo info = Record(e);
        TRepHistory h = history(e);
        TDialogAnswers answers;
        // Raises the flag for the length of this block. The data disagree just as in the cases
        // above, but the history wins without a question, and the flag is down again after the
        // block.
        TTakeHistoryDataScope take;
        EXPECT_EQ(CompareHistoryWithElementInfo(e, info, h), 4);
        EXPECT_TRUE(answers.Asked.isEmpty());
    }
    EXPECT_FALSE(TakeHistoryDataWithoutAsking);
    // Errors: another element's record last, lapses of a topic.
    {
        const int e = NewElement(etItem, esMemorized, 3, 0, 12, 25);
        const int topic = NewElement(etTopic, esMemorized, 1, 0, 12, 25);
        TItemInfo info = Record(e);
        // The history belongs to the topic but is compared with the item's record, which is an
        // error and gives state 1.
        TRepHistory h = history(topic);
        EXPECT_EQ(CompareHistoryWithElementInfo(e, info, h), 1);
        EXPECT_TRUE(Messages.Last().startsWith("Wrong element number in repetition history: "));
        info = Record(topic);
        // One lapse on a topic is impossible, so this too gives state 1 and no question.
        h = {At(topic, 10, 1, 1, 10, 0)};
        EXPECT_EQ(CompareHistoryWithElementInfo(topic, info, h), 1);
        EXPECT_TRUE(Messages.Last().startsWith("Lapses reported for non-item element: "));
    }
}

TEST_F(HistoryCheck, AnElementMemorizedFromItsHistoryWaitsAtLeastADay)
{
    // A pending item whose history holds a first repetition with no
    // interval: memorized, it gets the least interval and its burden.
    const int e = NewElement(etItem, esPending);
    TItemInfo info = Record(e);
    TRepHistory h = {At(e, 20, 1, 0, 8, 0)};
    TTakeHistoryDataScope take;
    EXPECT_EQ(CompareHistoryWithElementInfo(e, info, h), 4);
    EXPECT_EQ(Record(e).EStatus, esMemorized);
    // The zero interval is raised to 1, so the next repetition falls on day 20 + 1 = 21 and not on
    // the day of the repetition itself.
    EXPECT_EQ(Record(e).Interval, 1);
    EXPECT_EQ(Db->GetNextRepetitionDayNo(e), 21);
    EXPECT_DOUBLE_EQ(Db->DataRecord.ItemBurden.ToDouble(), 1.0);
}

TEST_F(HistoryCheck, TheRepairStepReturnsOrSavesACorrectedHistory)
{
    // Record 1: the element's first repetition; record 2: a repetition with a
    // negative priority position (fixed to 1).
    const int e = NewElement(etItem, esMemorized, 2, 0, 5, 15);
    TRepHistRecord second = At(e, 15, 2, 0, 4, 5);
    second.PriorityPos = -3;
    // Records are linked from newest to oldest: the element points to record 2, whose Next leads
    // to record 1.
    second.Next = 1;
    WriteHistory({At(e, 10, 1, 0, 8, 0), second});
    TItemInfo info = Record(e);
    info.RepHistPtr = 2;
    info.LastRepDate = second.RepDate;
    Db->SetItemInfo(e, info);
    TMemoryServices &memory = MemoryServices();

    // During a repair: reported and returned, nothing written.
    Recovering = true;
    TRepHistory history;
    int head = 2;
    memory.RepairElementRepetitionHistory(e, history, head);
    Recovering = false;
    EXPECT_EQ(history.size(), 2);
    // The caller gets the corrected value, while the file still holds its two records and the head
    // stays at 2.
    EXPECT_EQ(history.last().PriorityPos, 1);
    EXPECT_EQ(head, 2);
    EXPECT_EQ(HistoryRecords().size(), 2);
    EXPECT_TRUE(Messages.Showed("Errors found in repetition history"));

    // Without the repair: saved as a fresh chain, the new head returned.
    Messages.Texts.clear();
    memory.RepairElementRepetitionHistory(e, history, head);
    EXPECT_TRUE(Messages.Showed("Updating erroneous repetition history"));
    // The two corrected records are appended behind the old ones, giving four, and the old pair
    // stays in the file. Both the returned head and the element's pointer must move to 4, or the
    // element would still lead to the damaged chain.
    EXPECT_EQ(HistoryRecords().size(), 4);
    EXPECT_EQ(head, 4);
    EXPECT_EQ(Record(e).RepHistPtr, 4);
    EXPECT_EQ(HistoryRecords().last().PriorityPos, 1);

    // A clean history: nothing.
    Messages.Texts.clear();
    // The element now leads to the corrected chain, so a further call must neither append records
    // nor show a message.
    memory.RepairElementRepetitionHistory(e, history, head);
    EXPECT_EQ(head, 4);
    EXPECT_EQ(HistoryRecords().size(), 4);
    EXPECT_EQ(Messages.Shown(), 0);
}
