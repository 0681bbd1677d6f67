/*
 * Checks how a TItems set collects element numbers for each browser type, and what can then be
 * done with the set: reading positions, sorting, random picks and rescheduling. SetUp lays out
 * eight elements of mixed type and status, and Fill builds a new set by one rule and returns its
 * content in order. Depending on the type, that content comes from a scan of the element records,
 * a queue kept by Db, a subset file or a service. Memory and contents services are replaced by
 * recording doubles, which a test must swap back before it ends.
 */
#include "database/elements/ElementSets.h"

#include "contents/ContentsServices.h"
#include "core/numeric/RandomNumbers.h"
#include "database/ElementLayoutFixture.h"
#include "database/learning/SubsetFiles.h"
#include "memory/MemoryServices.h"
#include "platform/DateTime.h"

#include <QFile>

namespace {

class ElementSets : public ElementLayoutFixture {
protected:
    // Listed elements are numbered from 2, after the root. The two numbers of a memorized element
    // are its last repetition counted from today and its interval: -3 + 3 falls due today, 0 + 5
    // in five days.
    void SetUp() override
    {
        ElementLayoutFixture::SetUp();
        // The root is a dismissed concept; 2 pending item, 3 memorized item due today, 4 memorized topic due in
        // 5 days, 5 deleted item, 6 dismissed item, 7 pending task, 8 pending
        // concept.
        Elements({{etItem, esPending},
                  {etItem, esMemorized, -3, 3},
                  {etTopic, esMemorized, 0, 5},
                  {etItem, esDeleted},
                  {etItem, esDismissed},
                  {etTask, esPending},
                  {etConcept, esPending}});
    }

    // Each call starts from an empty set, so results never add up between calls. Tests that need
    // content left over from before build their own TItems.
    QList<int> Fill(TBrowserType type, const TBrowserParameters &parameters = NoBrowserParameters)
    {
        TItems items(type);
        items.FillOut(parameters);
        return Contents(items.Items);
    }

    QString SubsetPath(const QString &name) const { return CollectionFolder() + "/" + name; }
};

struct ScanCase {
    TBrowserType type;
    QList<int> expected;
};

// Deleted element 5 appears in no list. Items are taken whatever their status otherwise is: 2 is
// pending, 3 memorized and 6 dismissed. The root counts as a concept, so it also turns up among
// the topics and tasks.
TEST_F(ElementSets, ScanOfTheElementRecordsByRule)
{
    const ScanCase cases[] = {
        {btGeneral, {1, 2, 3, 4, 6, 7, 8}}, {btTopic, {4}},        {btItem, {2, 3, 6}},      {btConcept, {1, 8}},
        {btAllTasks, {7}},                  {btMemorized, {3, 4}}, {btDismissed, {1, 6}}, {btTopicTasks, {1, 4, 7, 8}},
    };
    for (const ScanCase &c : cases)
        EXPECT_EQ(Fill(c.type), c.expected) << "browser type " << int(c.type);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
    CheckInvariants();
}

TEST_F(ElementSets, OutstandingScanTakesMemorizedElementsDueInTheRange)
{
    TItems items(btOutstanding);
    items.BParams.FirstDay = uint16_t(Db->Today());
    items.BParams.LastDay = uint16_t(Db->Today() + 5);
    // An argument of 0 sets no upper limit, so all records are scanned. Both ends of the day range
    // count: element 3 is due on the first day and 4 on the last.
    items.FillOutFromItemInfo(0);
    EXPECT_EQ(Contents(items.Items), (QList<int>{3, 4}));
    // UpTo limits the scan; the scan appends to what the set holds.
    items.BParams.LastDay = uint16_t(Db->Today());
    items.FillOutFromItemInfo(3);
    EXPECT_EQ(Contents(items.Items), (QList<int>{3, 4, 3}));
}

TEST_F(ElementSets, RangeTakesLiveElementsNotYetInTheSet)
{
    TItems items(btRange);
    items.Items.Add(4, NotUnique);
    TBrowserParameters parameters;
    // The range runs past the last element, 8, which is no error. Element 4 is already in the set
    // and keeps its place without being added twice, and 5 is left out because it is deleted.
    parameters.MinRange = 3;
    parameters.MaxRange = 20;
    items.FillOut(parameters);
    EXPECT_EQ(Contents(items.Items), (QList<int>{4, 3, 6, 7, 8}));
}

TEST_F(ElementSets, QueuesAndSubsetFilesReplaceTheContent)
{
    TQueue queue(QString(), InMemory);
    for (int element : {8, 2, 8})
        queue.Add(element, NotUnique);
    TBrowserParameters parameters;
    // The parameters hold a pointer to the queue, so the queue must still exist when FillOut runs.
    // Its order and its repeated 8 are kept, while the 5 already in the set is dropped.
    parameters.TheQueue = &queue;
    TItems fromQueue(btQueue);
    fromQueue.Items.Add(5, NotUnique);
    fromQueue.FillOut(parameters);
    EXPECT_EQ(Contents(fromQueue.Items), (QList<int>{8, 2, 8}));

    Db->Pending->Clear(false);
    // The order 7, 2 differs from what a scan by number would give, which shows that the kept
    // queue itself is copied.
    Db->Pending->Add(7, NotUnique);
    Db->Pending->Add(2, NotUnique);
    EXPECT_EQ(Fill(btPending), (QList<int>{7, 2}));

    // A file of 10 bytes holds two numbers; deleted elements stay.
    const QString file = SubsetPath("ten.sub");
    WriteSubsetFile(file, {5, 6, 7});
    {
        QFile f(file);
        // The cut goes through the third number, and the incomplete rest is ignored. The braces
        // end the life of the QFile before the subset is read.
        ASSERT_TRUE(f.resize(10));
    }
    parameters.SubsetFile = file;
    EXPECT_EQ(Fill(btSubset, parameters), (QList<int>{5, 6}));
    // A missing file is an empty subset.
    parameters.SubsetFile = SubsetPath("missing.sub");
    EXPECT_EQ(Fill(btSubset, parameters), QList<int>{});
    EXPECT_EQ(Messages.Shown(), 0);

    // No file name at all is treated differently from a name whose file is missing: the set is
    // empty in both cases, but only this one shows a message.
    parameters.SubsetFile.clear();
    EXPECT_EQ(Fill(btSubset, parameters), QList<int>{});
    EXPECT_EQ(Messages.Texts, QStringList{"No subset file specified"});
}

TEST_F(ElementSets, TopPriorityKeepsTheSubsetsOrder)
{
    // The priority queue holds 1, 2, 3, 4, 6, 7, 8: element 2 has 16.7%,
    // 3 33.3%, 6 66.7%, 7 83.3% and 8 100%.
    TBrowserParameters parameters;
    parameters.SubsetFile = SubsetPath("current.sub");
    WriteSubsetFile(parameters.SubsetFile, {8, 2, 7, 3, 6});
    parameters.PriorityLimit = 50;
    EXPECT_EQ(Fill(btTopPriority, parameters), (QList<int>{2, 3}));
    // Element 7 is sixth of seven, at 5 / 6 = 83.33 percent, so a limit of 83.34 just lets it in.
    // Only 8, at 100 percent, is left out.
    parameters.PriorityLimit = 83.34;
    EXPECT_EQ(Fill(btTopPriority, parameters), (QList<int>{2, 7, 3, 6}));
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(ElementSets, OutstandingOfTodayCopiesTheKeptQueues)
{
    Db->Outstanding->Clear(false);
    Db->OutstandingItems->Clear(false);
    Db->OutstandingTopics->Clear(false);
    // Element 4 is not due until five days from now, and the order is not the numerical one.
    // Getting 4, 3 back therefore proves a copy of the queue and not a scan.
    for (int element : {4, 3})
        Db->Outstanding->Add(element, NotUnique);
    Db->OutstandingItems->Add(3, NotUnique);
    Db->OutstandingTopics->Add(4, NotUnique);
    TBrowserParameters parameters;
    // The kept queues are used for the period from OldestLastDay to today. The display mode then
    // picks the queue, and dmRetention gives an empty set.
    parameters.FirstDay = Db->DataRecord.OldestLastDay;
    parameters.LastDay = uint16_t(Db->Today());
    for (auto [mode, expected] : {std::pair{dmAll, QList<int>{4, 3}}, std::pair{dmItems, QList<int>{3}},
                                  std::pair{dmTopics, QList<int>{4}}, std::pair{dmRetention, QList<int>{}}}) {
        parameters.DisplayMode = mode;
        EXPECT_EQ(Fill(btOutstanding, parameters), expected) << int(mode);
    }
    // A range that does not end today is collected from the schedule: items
    // first, then the other elements.
    parameters.DisplayMode = dmAll;
    // The longer period reaches the day element 4 is due. Ending tomorrow, it leaves only element
    // 3, and the queue filled by hand above no longer matters.
    parameters.LastDay = uint16_t(Db->Today() + 5);
    EXPECT_EQ(Fill(btOutstanding, parameters), (QList<int>{3, 4}));
    parameters.LastDay = uint16_t(Db->Today() + 1);
    EXPECT_EQ(Fill(btOutstanding, parameters), QList<int>{3});
}

TEST_F(ElementSets, ReadAndWritePositions)
{
    TItems items(btGeneral);
    items.FillOut(NoBrowserParameters);
    ASSERT_EQ(items.Size(), 7);
    // Positions run from 1 to Size. Reading outside them gives 0, and so does Locate for an
    // element that is not in the set, here the deleted 5.
    EXPECT_EQ(items.GetItem(1), 1);
    EXPECT_EQ(items.GetItem(0), 0);
    EXPECT_EQ(items.GetItem(8), 0);
    EXPECT_EQ(items.Locate(6), 5);
    EXPECT_EQ(items.Locate(5), 0);
    items.SetItem(2, 42);
    EXPECT_EQ(items.GetItem(2), 42);
    EXPECT_EQ(items.Size(), 7);

    TQueue ordinals(QString(), InMemory);
    for (int key : {1, 7, 2, 6, 3, 5, 4})
        ordinals.Add(key, NotUnique);
    // Each key belongs to the element at the same position, and the largest key comes first: 42
    // has key 7, 4 has 6, 7 has 5, and so on down to 1 with key 1.
    items.SortItems(ordinals);
    EXPECT_EQ(Contents(items.Items), (QList<int>{42, 4, 7, 8, 6, 3, 1}));
}

TEST_F(ElementSets, RandomPicks)
{
    // The set is not empty, but it holds nothing except a deleted element. The pick must give up
    // and return 0 instead of looking for a live one forever.
    TItems deleted(btQueue);
    for (int i = 0; i < 3; ++i)
        deleted.Items.Add(5, NotUnique);
    EXPECT_EQ(deleted.GetRandomPosition(0), 0);
    EXPECT_EQ(deleted.GetRandomElement(0, false), 0);

    TItems one(btQueue);
    one.Items.Add(3, NotUnique);
    // The argument names what must not be picked: a position here, an element number in
    // GetRandomElement. Excluding the only entry leaves nothing, so the result is 0, while an
    // argument of 0 excludes nothing.
    EXPECT_EQ(one.GetRandomPosition(1), 0);
    EXPECT_EQ(one.GetRandomPosition(0), 1);
    EXPECT_EQ(one.GetRandomElement(3, false), 0);

    TItems empty(btQueue);
    EXPECT_EQ(empty.GetRandomPosition(0), 0);

    // Drawing with deletion exhausts the set, each element once.
    RandSeed(7);
    TItems set(btGeneral);
    set.FillOut(NoBrowserParameters);
    QList<int> drawn;
    // The loop ends because 0 is returned once the set is empty. The order drawn depends on the
    // random numbers, so the result is sorted before it is compared.
    while (int element = set.GetRandomElement(0, true))
        drawn << element;
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (QList<int>{1, 2, 3, 4, 6, 7, 8}));
    EXPECT_EQ(set.Size(), 0);
}

// Records the elements rescheduled and their days instead of moving them.
class TRecordingItems : public TItems {
public:
    using TItems::TItems;
    QList<std::pair<int, int>> Moves;

protected:
    // RescheduleRepetitions hands each element it moves to this virtual method, so the plan can be
    // checked without changing the schedule.
    void RescheduleElement(int ElementNo, int Day) override { Moves.append({ElementNo, Day}); }
};

TEST_F(ElementSets, RescheduleSpreadsBlocksOfPositionsOverTheDays)
{
    TRecordingItems items(btQueue);
    // Ten live elements (some twice).
    const QList<int> elements = {2, 3, 4, 6, 7, 8, 1, 2, 3, 4};
    for (int element : elements)
        items.Items.Add(element, NotUnique);
    const int d = Db->Today();
    // The answer has to be waiting before the call, which asks its question before it moves
    // anything.
    Messages.Answer("Yes");
    // With 0, 0 as the browsed period the question has no "From period" line. Ten positions over
    // the three days d + 1 to d + 3 are rounded up to 4 a day, which leaves 2 for the last day.
    items.RescheduleRepetitions(0, 0, d + 1, d + 3);
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_EQ(Messages.Last(), QString("Do you want to reschedule elements?\r\nTo period: %1 to %2 (Days: 3)")
                                   .arg(DayNoToDateStr(d + 1), DayNoToDateStr(d + 3)));
    // Four a day: positions 4, 3, 2, 1, then 8, 7, 6, 5, then 10, 9.
    const QList<int> order = {4, 3, 2, 1, 8, 7, 6, 5, 10, 9};
    QList<std::pair<int, int>> expected;
    // The entries of order are positions counted from 1, hence the - 1. Integer division gives the
    // day: i = 0 to 3 fall on d + 1, 4 to 7 on d + 2, and 8 and 9 on d + 3.
    for (int i = 0; i < order.size(); ++i)
        expected.append({elements[order[i] - 1], d + 1 + i / 4});
    EXPECT_EQ(items.Moves, expected);
}

TEST_F(ElementSets, RescheduleSkipsHolesAndDeletedElementsAndAsksFirst)
{
    TRecordingItems items(btQueue);
    // The hole (0) and the deleted element 5 are not moved, yet they still take up positions. The
    // share stays at 4 / 2 = 2 a day, and each day ends up with one real move.
    for (int element : {2, 0, 5, 3})
        items.Items.Add(element, NotUnique);
    const int d = Db->Today();
    Messages.Answer("No");
    // Both ends of a period count: d - 2 to d is three days and d + 1 to d + 2 is two.
    items.RescheduleRepetitions(d - 2, d, d + 1, d + 2);
    EXPECT_EQ(Messages.Last(), QString("Do you want to reschedule elements?\r\nFrom period: %1 to %2 (Days: 3)\r\n"
                                       "To period: %3 to %4 (Days: 2)")
                                   .arg(DayNoToDateStr(d - 2), DayNoToDateStr(d), DayNoToDateStr(d + 1),
                                        DayNoToDateStr(d + 2)));
    // Answering No must leave every element where it is; the same call is then repeated with Yes.
    EXPECT_TRUE(items.Moves.isEmpty());

    Messages.Answer("Yes");
    items.RescheduleRepetitions(d - 2, d, d + 1, d + 2);
    // Two a day: day 1 positions 2, 1; day 2 positions 4, 3.
    EXPECT_EQ(items.Moves, (QList<std::pair<int, int>>{{2, d + 1}, {3, d + 2}}));
}

TEST_F(ElementSets, ReschedulingRefusesEmptyAndReversedPeriods)
{
    TRecordingItems items(btQueue);
    items.Items.Add(2, NotUnique);
    const int d = Db->Today();
    struct Case {
        int firstBrowsed, lastBrowsed, firstSchedule, lastSchedule;
        const char *message;
    };
    // The first two rows turn round the browsed period and the last two the target period, once by
    // a single day and once by several. A first browsed day of 0 does not raise the error about
    // the browsed period.
    const Case cases[] = {
        {d, d - 1, d, d + 1, "Cannot reschedule from the period of zero days"},
        {d, d - 5, d, d + 1, "Cannot reschedule from the period of zero days"},
        {0, d, d + 2, d + 1, "Cannot reschedule to the period of zero days"},
        {0, d, d + 9, d + 1, "Cannot reschedule to the period of zero days"},
    };
    for (const Case &c : cases) {
        // Clearing the texts lets each row see only its own. Comparing the whole list also shows
        // that the question is not asked after a refusal.
        Messages.Texts.clear();
        items.RescheduleRepetitions(c.firstBrowsed, c.lastBrowsed, c.firstSchedule, c.lastSchedule);
        EXPECT_EQ(Messages.Texts, QStringList{c.message});
    }
    EXPECT_TRUE(items.Moves.isEmpty());
}

} // namespace

namespace {

// The neural review queue as the memory model builds it: every call is
// recorded; the queue grows by the strength's share of 100 elements.
class TNeuralMemory : public TMemoryModelServices {
public:
    QStringList Calls;
    bool Exists = false;
    TQueue Elements{QString(), InMemory};
    // Null until CreateNeuralQueue has run, which is how a caller can tell that the queue still
    // has to be built.
    TNeuralQueue *NeuralQueue() override { return Exists ? reinterpret_cast<TNeuralQueue *>(this) : nullptr; }
    void CreateNeuralQueue() override
    {
        Calls << "create";
        Exists = true;
    }
    void SpreadActivation(int element, double strength) override
    {
        Calls << QString("spread %1 %2").arg(element).arg(strength);
        // Each building step leaves a visible trace: spreading adds the element it was given, and
        // expanding adds element 2.
        Elements.Add(element, NotUnique);
    }
    void ExpandNeuralQueue(int count, double strength) override
    {
        Calls << QString("expand %1 %2").arg(count).arg(strength);
        Elements.Add(2, NotUnique);
    }
    int NeuralQueueSize() override { return Elements.Size; }
    void MarkNeuralQueueBuilt() override { Calls << "built"; }
    void SortNeuralQueue() override
    {
        Calls << "sort";
        // Reversing stands in for sorting, so each sort shows up in the order of the result.
        Elements.Reverse();
    }
    const TQueue *NeuralElements() override { return &Elements; }
};

TEST_F(ElementSets, NeuralSetIsBuiltOnceFromTheShownElement)
{
    TNeuralMemory memory;
    // The double is a local object, so the previous services are kept and put back at the end;
    // otherwise the pointer would outlive it.
    TMemoryServices *old = SetMemoryServices(&memory);
    Doubles.ElementWindow.Element = 4;
    // Building adds 4 and then 2, and the sort turns that into 2, 4. The second Fill adds nothing
    // and sorts again, which gives 4, 2.
    EXPECT_EQ(Fill(btNeural), (QList<int>{2, 4}));
    EXPECT_EQ(memory.Calls, (QStringList{"create", "spread 4 0.05", "expand 60 0.5", "built", "sort"}));
    // Once built, it is only sorted and copied.
    memory.Calls.clear();
    EXPECT_EQ(Fill(btNeural), (QList<int>{4, 2}));
    EXPECT_EQ(memory.Calls, QStringList{"sort"});
    SetMemoryServices(old);
}

TEST_F(ElementSets, HistorySetIsTheBackListOfVisits)
{
    ASSERT_NE(Db->HistoryQueue, nullptr);
    // The back list is read from its file, so writing that file sets up the visits. The repeated
    // visit to 6 is kept, and the 8 already in the set is replaced.
    WriteSubsetFile(Db->HistoryQueue->BackListFile(), {6, 2, 6, 3});
    TItems items(btHistory);
    items.Items.Add(8, NotUnique);
    items.FillOut(NoBrowserParameters);
    EXPECT_EQ(Contents(items.Items), (QList<int>{6, 2, 6, 3}));

    // The link list starts with the shown element.
    Doubles.ElementWindow.Element = 7;
    EXPECT_EQ(Fill(btLinkList), QList<int>{7});
}

} // namespace

namespace {

// Element filters that pass the elements of the numbers given, recording the
// filter and the form they were asked in.
class TNumberFilters : public TContentsWindowServices {
public:
    QList<int> Passing;
    QStringList Asked;
    bool ElementPassesFilter(int element, const TItemInfo &record, const TFilter &filter, bool potential) override
    {
        // Filters are told apart by address, not by content, so the rule must pass the global
        // filter object itself. Anything else, even an equal copy, is recorded as "other".
        const QString which = &filter == &LeechFilter ? "leech" : &filter == &GeneralFilter ? "current" : "other";
        // The same question is noted only once, however many elements it is asked for, which keeps
        // Asked to one entry per filter and form.
        if (!Asked.contains(which + (potential ? " semi" : "")))
            Asked << which + (potential ? " semi" : "");
        return Passing.contains(element);
    }
};

TEST_F(ElementSets, FilterRulesAskTheirFilter)
{
    TNumberFilters filters;
    TContentsServices *old = SetContentsServices(&filters);
    // Element 5 would pass the filter, so its absence from the results comes from its being
    // deleted.
    filters.Passing = {2, 5, 7};
    const std::pair<TBrowserType, const char *> cases[] = {
        {btFilter, "current"}, {btLeeches, "leech"}, {btSemiLeeches, "leech semi"}};
    for (const auto &[type, asked] : cases) {
        filters.Asked.clear();
        // Deleted element 5 is never taken.
        EXPECT_EQ(Fill(type), (QList<int>{2, 7})) << asked;
        // A list with exactly one entry shows that no other filter was consulted, and that the
        // semi form is asked for only by btSemiLeeches.
        EXPECT_EQ(filters.Asked, QStringList{asked});
    }
    SetContentsServices(old);
}

} // namespace
