// Postponing repetitions: the delay of one element, the run over a queue, the
// named settings in postpone.ini and the dialog's questions and report.
#include "database/LearningFixture.h"

#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "database/Database.h"
#include "database/learning/SubsetFiles.h"
#include "memory/priority/Priority.h"
#include "memory/scheduling/Postpone.h"
#include "memory/scheduling/PostponeDialog.h"
#include "platform/IniFile.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Checks the postponing of repetitions at each of its levels, from the arithmetic for one element
// to the dialog that starts a run. Settings travel in a TPostponeData and a run takes its elements
// from a queue. Results come back in three ways: the shared counters, the changed repetition dates
// and the subset files postponed.sub and unpostponed.sub. Defaults and counters are shared by the
// whole program, so they are put back to a known state before each test. The day numbers in the
// tests take day 21 as today, so an element whose last repetition day plus interval gives 21 is
// just due.
class Postpone : public LearningFixture {
protected:
    // The base has to be set up first because AddPending needs the open collection. The counters
    // add up until someone assigns fresh ones, so a count left by an earlier test would spoil the
    // exact numbers expected later.
    void SetUp() override
    {
        LearningFixture::SetUp();
        ResetPostponeDefaults();
        PostponeCounters() = TPostponeCounters();
        // A fixed seed makes draws from the program's generator repeat from run to run.
        RandSeed(7);
        // Priorities are places in the priority queue: a few elements make
        // the percentages mean something.
        for (int i = 0; i < 10; ++i)
            AddPending(etTopic);
    }
    // The defaults outlive the fixture, and one test changes them on purpose. Without the reset
    // that change would reach whatever runs next in the same process.
    void TearDown() override { ResetPostponeDefaults(); }

    QString SubsetFile(const QString &name) { return Db->GetSubsetPath() + QStringLiteral("/") + name; }
    // Nothing but the simulation flag is set, so the expected numbers in the tests that use this
    // rest on the default delays and limits.
    static TPostponeData Simulation()
    {
        TPostponeData d;
        d.Simulate = true;
        return d;
    }
    // A memorized item last repeated lastDay with the interval and the record
    // fields changed by change.
    int Item(int lastDay, int interval, const std::function<void(TItemInfo &)> &change = {})
    {
        const int e = AddMemorized(etItem, lastDay, interval);
        SetElementPriority(e, 50);
        // A table row may pass {} as its change. Calling an empty std::function throws, hence the
        // test. The record is edited as a copy, so it has to be written back with SetItemInfo.
        if (change) {
            TItemInfo r = Record(e);
            change(r);
            Db->SetItemInfo(e, r);
        }
        return e;
    }
};

TEST_F(Postpone, AnItemOfPriority25KeepsItsDelayAndGetsTheFactorOfTheDelay)
{
    // Interval 10, repeated 10 days ago, priority 25 %, delay 20 %, limits 1
    // and 50: round(10 x 1.2) - 10 = 2 days, times sqrt(0.25) x 2 = 1.
    const int e = Item(11, 10);
    // The priority is handed in as an argument, so the 50 % that Item() stored does not enter this
    // result.
    const auto outcome = ComputePostponement(e, Simulation(), {}, 25);
    ASSERT_TRUE(outcome);
    EXPECT_DOUBLE_EQ(outcome->Factor, 1.2);
    EXPECT_EQ(outcome->Delay, 2);
    EXPECT_EQ(outcome->Interval, 10);
}

TEST_F(Postpone, TheDelayFollowsPriorityAndTheLimitsOfTheKind)
{
    // Each delay is the interval times the delay of the kind (20 % for items, 50 % for topics),
    // then times sqrt(priority / 100) x 2, then cut to the limits. An item of 10 days at 7 % gets
    // 2 x 0.529 = 1.06, so 1 day; a topic of 300 days at 100 % gets 150 x 2 = 300, cut to 100.
    struct Case {
        TElementType type;
        int interval;
        double priority;
        int delay;
    } cases[] = {
        {etItem, 10, 100, 4},  // doubled at 100 %
        {etItem, 10, 7, 1},    // shrinks to one day
        {etItem, 400, 100, 50}, // 160 days cut to the item maximum
        {etTopic, 10, 25, 6},  // 5 days raised to the topic minimum
        {etTopic, 300, 100, 100}, // 300 days cut to the topic maximum
        {etTask, 40, 25, 20},  // tasks take the topic parameters
    };
    for (const Case &c : cases) {
        // The last repetition is placed so that the element is due on day 21, but not before day
        // 1. For the interval of 400 only 20 days have passed, yet the expected delay and factor
        // still rest on the 400.
        const int e = AddMemorized(c.type, std::max(1, 21 - c.interval), c.interval, 2, 3.0);
        const auto outcome = ComputePostponement(e, Simulation(), {}, c.priority);
        ASSERT_TRUE(outcome) << c.type << " " << c.interval;
        EXPECT_EQ(outcome->Delay, c.delay) << c.type << " " << c.interval << " " << c.priority;
        EXPECT_DOUBLE_EQ(outcome->Factor, double(c.interval + c.delay) / c.interval);
    }
}

TEST_F(Postpone, ElementsThatShouldNotWaitAreSkippedAndCounted)
{
    // Each row breaks one condition and leaves the others satisfied, so a row that is not skipped
    // points at its own rule. The values sit near the defaults: a forgetting index of 5 against a
    // limit of 6, an A-Factor of 1.02 against 1.03. Low percentages mean high priority.
    struct Case {
        const char *why;
        std::function<void(TItemInfo &)> change;
        double priority;
        bool item;
    } cases[] = {
        {"long interval", [](TItemInfo &r) { r.Interval = 500; r.LastRepetition = 1; }, 50, true},
        {"low forgetting index", [](TItemInfo &r) { r.FI = 5; }, 50, true},
        {"often postponed", [](TItemInfo &r) { r.RecentPostpones = 50; }, 50, true},
        {"high priority", {}, 5.9, true},
        {"low A-Factor", [](TItemInfo &r) { r.EType = etTopic; r.AF = TReal48::FromDouble(1.02); }, 50, false},
        {"topic of high priority", [](TItemInfo &r) { r.EType = etTopic; }, 2.9, false},
    };
    for (const Case &c : cases) {
        // The counters are cleared for each row because the checks below expect exactly one skip,
        // filed under the right kind.
        PostponeCounters() = TPostponeCounters();
        const int e = Item(11, 10, c.change);
        EXPECT_FALSE(ComputePostponement(e, Simulation(), {}, c.priority)) << c.why;
        EXPECT_EQ(PostponeCounters().ItemsSkipped, c.item ? 1 : 0) << c.why;
        EXPECT_EQ(PostponeCounters().TopicsSkipped, c.item ? 0 : 1) << c.why;
    }
    // Skipping a whole kind and elements without delay parameters counts nothing.
    PostponeCounters() = TPostponeCounters();
    TPostponeData noItems = Simulation();
    noItems.SkipItems = true;
    EXPECT_FALSE(ComputePostponement(Item(11, 10), noItems, {}, 50));
    EXPECT_FALSE(ComputePostponement(AddMemorized(etTemplate, 11, 10), Simulation(), {}, 50));
    EXPECT_EQ(PostponeCounters().ItemsSkipped + PostponeCounters().TopicsSkipped, 0);
}

TEST_F(Postpone, TheSecondPassDelaysByPriorityAndAnElementRepeatedTodayWaitsTheDelay)
{
    TPostponeData rerun;
    rerun.ReRun = true;
    // Priority 50 %: round(50 x 49 / 100) + 1 = 25 days (24.5 rounds to even).
    EXPECT_EQ(PriorityPostponeIncrease(true, 50, rerun), 25);
    // The same formula with the topic maximum of 100 in place of 50: round(100 x 99 / 100) + 1 =
    // 100 days.
    EXPECT_EQ(PriorityPostponeIncrease(false, 100, rerun), 100);
    // The interval is 5 but 10 days have passed since the repetition, and the factor is expected
    // to rest on those 10 days, giving 3.5.
    const int late = Item(11, 5);
    auto outcome = ComputePostponement(late, rerun, {}, 50);
    ASSERT_TRUE(outcome);
    EXPECT_DOUBLE_EQ(outcome->Factor, (10 + 25) / 10.0);

    // No days have passed here, so elapsed time cannot serve as a base and the interval of 5 does.
    // The factor is (5 + 25) / 5 = 6, and 5 x 6 = 30 days counted from day 21 give day 51.
    const int today = Item(21, 5);
    outcome = ComputePostponement(today, rerun, {}, 50);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->Interval, 5);
    Db->DelayElement(today, outcome->Factor);
    EXPECT_EQ(Record(today).Interval, 5 + 25);
    EXPECT_EQ(Db->GetNextRepetitionDayNo(today), 21 + 30);
}

TEST_F(Postpone, TopPriorityLeavesTheHighestPriorityElementsAndListsThem)
{
    QList<int> items;
    // The priorities run from 0 % upwards in steps of 0.83, so no two items ask for the same
    // place. With 50 left alone by default, the other 70 start at about 41.7 %, well clear of the
    // high-priority skip.
    for (int i = 0; i < 120; ++i) {
        items << Item(11, 10);
        SetElementPriority(items.last(), 100.0 * i / 120);
    }
    TQueue queue(QString(), InMemory);
    for (int e : items)
        queue.Add(e, NotUnique);
    TPostponeData data;
    MemoryServices().RunPostpone(queue, data);

    EXPECT_EQ(PostponeCounters().Postponed, 70);
    const std::vector<int32_t> postponed = ReadSubsetFile(SubsetFile(QStringLiteral("postponed.sub")));
    const std::vector<int32_t> left = ReadSubsetFile(SubsetFile(QStringLiteral("unpostponed.sub")));
    // The sizes are asserted before the loops because a loop over an empty list would pass without
    // checking anything.
    ASSERT_EQ(postponed.size(), 70u);
    ASSERT_EQ(left.size(), 50u);
    double highestPostponed = 0;
    for (int e : postponed) {
        EXPECT_GT(Db->GetNextRepetitionDayNo(e), 21) << e;
        // A low percentage is a high priority, so the subtraction gives a number that grows with
        // importance. The second loop compares against the maximum found here and has to come
        // after it.
        highestPostponed = std::max(highestPostponed, 100 - GetElementPriority(e));
    }
    for (int e : left) {
        EXPECT_EQ(Db->GetNextRepetitionDayNo(e), 21) << e;
        EXPECT_GT(100 - GetElementPriority(e), highestPostponed) << e;
    }
}

TEST_F(Postpone, NothingOutstandingPostponesNothingAndDeletesTheOldList)
{
    // A list from an earlier run is planted first. If the run left it in place, its elements would
    // pass for the result of a run that postponed nothing.
    WriteSubsetFile(SubsetFile(QStringLiteral("postponed.sub")), {5, 6});
    TQueue queue(QString(), InMemory);
    const int future = Item(20, 10);
    queue.Add(future, NotUnique);
    queue.Add(AddPending(etItem), NotUnique);
    MemoryServices().RunPostpone(queue, TPostponeData());
    EXPECT_EQ(PostponeCounters().Postponed, 0);
    EXPECT_FALSE(QFile::exists(SubsetFile(QStringLiteral("postponed.sub"))));
    EXPECT_EQ(Db->GetNextRepetitionDayNo(future), 30);
}

TEST_F(Postpone, ASimulationChangesNothingButListsWhatItWouldPostpone)
{
    TQueue queue(QString(), InMemory);
    QList<int> items;
    for (int i = 0; i < 3; ++i) {
        items << Item(11, 10);
        queue.Add(items.last(), NotUnique);
    }
    TPostponeData data = Simulation();
    // With the top-priority method on, up to 50 elements are left alone, which would cover all
    // three items and leave nothing to list.
    data.TopPriority = false;
    // The records are copied before the run, so the comparison is with the stored state as it was
    // and not with values read afterwards.
    QList<TItemInfo> before;
    for (int e : items)
        before << Record(e);
    MemoryServices().RunPostpone(queue, data);
    EXPECT_EQ(PostponeCounters().Postponed, 3);
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(Record(items[i]).Interval, before[i].Interval);
        EXPECT_EQ(Db->GetNextRepetitionDayNo(items[i]), 21);
    }
    EXPECT_EQ(ReadSubsetFile(SubsetFile(QStringLiteral("postponed.sub"))).size(), 3u);
}

TEST_F(Postpone, DilutionTakesElementsThatAreNotOutstanding)
{
    // Due on day 30, so not outstanding on day 21. The same item stays untouched in the test
    // without DelayAll, which makes that flag the cause of the change here.
    const int future = Item(20, 10);
    TQueue queue(QString(), InMemory);
    queue.Add(future, NotUnique);
    TPostponeData data;
    data.TopPriority = false;
    data.DelayAll = true;
    MemoryServices().RunPostpone(queue, data);
    EXPECT_EQ(PostponeCounters().Postponed, 1);
    EXPECT_GT(Db->GetNextRepetitionDayNo(future), 30);
}

// ---- Settings ----

TEST_F(Postpone, SavingTheDefaultOfTheCollectionWritesTheSectionsAndKeys)
{
    TPostponeData data;
    data.ItemDelay = 35;
    data.TopicSkipAF = 1.2;
    data.ItemPriorityDelay = 7.5;
    data.SubBranches = subLiberal;
    SavePostponeSettings(data, QStringLiteral("Default"));
    const QString title = Db->GetTitle(1);
    TMemIniFile ini(PostponeSettingsFile());
    // The settings are spread over three kinds of section: Branches holds one line per branch with
    // its number padded to seven digits, "1 Settings" lists the names saved for branch 1, and "#1:
    // Default" holds the values of one name.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Branches"), QStringLiteral("Def 1"), QString()),
              QStringLiteral("0000001 (") + title + QStringLiteral(")"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("1 Settings"), QStringLiteral("Def 1"), QString()), QStringLiteral("Default"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("1 Settings"), QStringLiteral("Branch"), QString()),
              QStringLiteral("Global scope: ") + title);
    const QString set = QStringLiteral("#1: Default");
    EXPECT_EQ(ini.ReadString(set, QStringLiteral("Branch"), QString()), QStringLiteral("Global scope: ") + title);
    EXPECT_EQ(ini.ReadInteger(set, QStringLiteral("Item delay"), 0), 35);
    // The A-Factor is stored as a whole number of thousandths, 1.2 as 1200, and loading has to
    // divide it again, as the check on the loaded value below confirms.
    EXPECT_EQ(ini.ReadInteger(set, QStringLiteral("Topic skip AF"), 0), 1200);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(set, QStringLiteral("Item priority"), 0), 7.5);
    // The method is stored as a number, 3 for subLiberal, so that numbering has to stay as it is
    // for saved files to keep their meaning.
    EXPECT_EQ(ini.ReadInteger(set, QStringLiteral("Sub-branch use"), 0), 3);

    TPostponeData loaded;
    MemoryServices().LoadPostponeSettings(loaded, 1, QStringLiteral("Default"));
    EXPECT_EQ(loaded.ItemDelay, 35);
    EXPECT_DOUBLE_EQ(loaded.TopicSkipAF, 1.2);
    EXPECT_EQ(loaded.SubBranches, subLiberal);

    // A second name and a second branch; deleting the last name of a branch
    // takes its list and its line along.
    const int branch = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    SavePostponeSettings(data, QStringLiteral("Light"));
    data.Root = branch;
    SavePostponeSettings(data, QStringLiteral("Default"));
    EXPECT_EQ(PostponeSettingNames(1), (QStringList{QStringLiteral("Default"), QStringLiteral("Light")}));
    // Lines count branches and not names: the root has two names but one line, and the new branch
    // adds the second.
    EXPECT_EQ(PostponeBranchLines().size(), 2);
    DeletePostponeSettings(branch, QStringLiteral("Default"));
    EXPECT_EQ(PostponeBranchLines().size(), 1);
    EXPECT_TRUE(PostponeSettingNames(branch).isEmpty());
}

TEST_F(Postpone, AMissingTopicSkipAFReadsAsOnePointZeroOneAndABadValueStopsTheReading)
{
    {
        TIniFile ini(PostponeSettingsFile());
        ini.WriteInteger(QStringLiteral("#1: Default"), QStringLiteral("Item delay"), 40);
        ini.WriteInteger(QStringLiteral("#1: Loose"), QStringLiteral("Item delay"), 70);
        ini.WriteInteger(QStringLiteral("#1: Loose"), QStringLiteral("Item max interval"), 70000);
        ini.WriteInteger(QStringLiteral("#1: Loose"), QStringLiteral("Item skip FI"), 9);
    }
    TPostponeData data;
    // A new TPostponeData starts at 1.03, so the 1.01 found after loading must come from the
    // loader's own value for an absent key and not from a field left alone.
    EXPECT_DOUBLE_EQ(data.TopicSkipAF, 1.03);
    MemoryServices().LoadPostponeSettings(data, 1, QStringLiteral("Default"));
    EXPECT_EQ(data.ItemDelay, 40);
    EXPECT_DOUBLE_EQ(data.TopicSkipAF, 1.01);

    // The 70000 is refused and ends the reading at that key. The delay of 70 was already taken,
    // the maximum interval stays at 50, and the valid 9 for the forgetting index is not reached,
    // so 6 remains. The result therefore depends on the order in which the loader reads its keys.
    MemoryServices().LoadPostponeSettings(data, 1, QStringLiteral("Loose"));
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Error loading postpone settings from postpone.ini")));
    EXPECT_EQ(data.ItemDelay, 70);
    EXPECT_EQ(data.ItemMaxInterval, 50);
    EXPECT_EQ(data.ItemSkipFI, 6);
}

TEST_F(Postpone, RestoringDefaultsKeepsWhatSaysWhichElementsARunTakes)
{
    TPostponeData data;
    data.Root = 7;
    data.Scope = postBrowser;
    data.SubsetFile = QStringLiteral("list.sub");
    data.TopPriority = false;
    data.DelayAll = true;
    data.ItemDelay = 99;
    data.SubBranches = subRespect;
    // Changed after data was built, so the 60 expected below can only come from the shared
    // defaults at the moment of restoring.
    DefaultPostponeData().TopicDelay = 60;
    RestorePostponeDefaults(data);
    EXPECT_EQ(data.Root, 7);
    EXPECT_EQ(data.Scope, postBrowser);
    EXPECT_EQ(data.SubsetFile, QStringLiteral("list.sub"));
    EXPECT_FALSE(data.TopPriority);
    EXPECT_TRUE(data.DelayAll);
    EXPECT_EQ(data.ItemDelay, 20);
    EXPECT_EQ(data.TopicDelay, 60);
    EXPECT_EQ(data.SubBranches, subIgnore);
}

TEST_F(Postpone, SubBranchSettingsApplyByTheRunsMethod)
{
    // Branch B under the root holds element E; B's Default has other delays.
    const int b = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    const int e = Db->AddNewElement(-1, b, dmOnNode, etItem);
    const int outside = Db->AddNewElement(-1, 1, dmOnNode, etItem);
    TPostponeData branch;
    branch.Root = b;
    branch.ItemDelay = 40;
    branch.ItemMaxInterval = 30;
    branch.ItemSkipFI = 8;
    branch.SkipItems = true;
    SavePostponeSettings(branch, QStringLiteral("Default"));

    // The run has 20, 50, 6 and no skipping; the branch has 40, 30, 8 and skips items. Respect
    // takes the branch's values as they are. Conservative takes from each pair the value that
    // postpones less: the smaller delay and maximum, the higher forgetting index limit, and the
    // skipping. Liberal takes the opposite of each pair.
    struct Case {
        TSubBranchMethod method;
        int delay, maxInterval, skipFI;
        bool skipItems;
    } cases[] = {
        {subIgnore, 20, 50, 6, false},
        {subRespect, 40, 30, 8, true},
        {subConservative, 20, 30, 8, true},
        {subLiberal, 40, 50, 6, false},
    };
    for (const Case &c : cases) {
        TPostponeData run;
        run.SubBranches = c.method;
        const std::vector<TPostponeData> settings = LoadBranchPostponeSettings(run);
        // Under subIgnore the branch settings are not even loaded, so the list is empty although
        // the branch has a saved Default.
        EXPECT_EQ(settings.size(), c.method == subIgnore ? 0u : 1u);
        TPostponeData adjusted;
        AdjustPostponeData(e, run, settings, adjusted);
        EXPECT_EQ(adjusted.ItemDelay, c.delay) << c.method;
        EXPECT_EQ(adjusted.ItemMaxInterval, c.maxInterval) << c.method;
        EXPECT_EQ(adjusted.ItemSkipFI, c.skipFI) << c.method;
        EXPECT_EQ(adjusted.SkipItems, c.skipItems) << c.method;
        // The method stays that of the run and is not replaced by the one saved with the branch.
        EXPECT_EQ(adjusted.SubBranches, c.method);
        // This element hangs under the root beside B, so B's settings must not touch it. The same
        // adjusted is passed again, which also shows that values from the call before do not
        // linger.
        AdjustPostponeData(outside, run, settings, adjusted);
        EXPECT_EQ(adjusted.ItemDelay, 20) << c.method;
    }
    // A branch taken off the list no longer bears on the run.
    DeletePostponeSettings(b, QStringLiteral("Default"));
    TPostponeData run;
    run.SubBranches = subRespect;
    EXPECT_TRUE(LoadBranchPostponeSettings(run).empty());
}

// ---- The dialog's run ----

TEST_F(Postpone, DilutingAsksTwiceAndAnyNoStops)
{
    const int future = Item(20, 10);
    TPostponeData data;
    data.Scope = postBrowser;
    data.SubsetFile = SubsetFile(QStringLiteral("list.sub"));
    WriteSubsetFile(data.SubsetFile, {future});
    data.DelayAll = true;
    data.TopPriority = false;

    // Answers are used up in the order the questions come. The No to the second question must
    // leave the item due on day 30.
    Messages.Answer(QStringLiteral("Yes")).Answer(QStringLiteral("No"));
    EXPECT_FALSE(RunPostponeFromDialog(data, false));
    EXPECT_EQ(Messages.Texts, (QStringList{QStringLiteral("Are you sure you want to dilute the learning process?"),
                                           QStringLiteral("Sure?")}));
    EXPECT_EQ(Db->GetNextRepetitionDayNo(future), 30);

    // The recorder keeps adding texts, so it is emptied before each run whose messages are
    // compared as a list. The third answer, Ok, closes the report that follows a completed run.
    Messages.Texts.clear();
    Messages.Answer(QStringLiteral("Yes")).Answer(QStringLiteral("Yes")).Answer(QStringLiteral("Ok"));
    EXPECT_TRUE(RunPostponeFromDialog(data, false));
    EXPECT_GT(Db->GetNextRepetitionDayNo(future), 30);
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Elements postponed: 1\r\n")));
    EXPECT_EQ(PostponeSettingNames(1), QStringList{QStringLiteral("Last postpone")});

    // Without dilution there is a single question, and Cancel ends the run just as No does.
    data.DelayAll = false;
    Messages.Texts.clear();
    Messages.Answer(QStringLiteral("Cancel"));
    EXPECT_FALSE(RunPostponeFromDialog(data, false));
    EXPECT_EQ(Messages.Texts, QStringList{QStringLiteral("Postpone outstanding elements?")});
}

TEST_F(Postpone, TheReportNamesWhatTheRunDid)
{
    // The averages are sums divided by the number postponed: 10 / 4 = 2.5 days and 0.9 / 4 = 22.5
    // %. FactorSum thus holds the part of each factor above 1. The item burden at the start is set
    // 0.25 above the present one, so the change reads -0.25. A skip count of zero gets no line, as
    // with topics here.
    TPostponeCounters &c = PostponeCounters();
    c.Postponed = 4;
    c.DelaySum = 10;
    c.FactorSum = 0.9;
    c.ItemsSkipped = 2;
    c.MaxIntervalPostponed = 40;
    c.MaxIntervalFound = 500;
    c.ItemBurdenAtStart = Db->DataRecord.ItemBurden.ToDouble() + 0.25;
    c.TopicBurdenAtStart = Db->DataRecord.TopicBurden.ToDouble();
    EXPECT_EQ(PostponeReport(false), QStringLiteral("Elements postponed: 4\r\n"
                                                    "Average delay interval: 2.5 days\r\n"
                                                    "Average delay: 22.5%\r\n"
                                                    "Item burden change: -0.25 it./day\r\n"
                                                    "Topic burden change: 0 el./day\r\n"
                                                    "Items skipped: 2\r\n"
                                                    "Max interval qualified: 40\r\n"
                                                    "Max interval found: 500\r\n"));
    // c is a reference, so this clears the shared counters themselves. With nothing postponed
    // there is no number to divide by, and the report leaves the averages out.
    c = TPostponeCounters();
    c.MaxIntervalFound = 12;
    EXPECT_EQ(PostponeReport(true), QStringLiteral("Elements to postpone: 0\r\nMax interval found: 12\r\n"));
}

TEST_F(Postpone, TheDialogReadsItsEditsWithinTheLimitsOfEachField)
{
    TPostponeData data;
    // The dialog shows a delay of 20 % as the factor 1.2, so reading has to turn the factor back
    // into a percentage.
    TPostponeEdits e = ShowPostponeEdits(data);
    EXPECT_EQ(e.ItemDelay, QStringLiteral("1.2"));
    EXPECT_EQ(e.TopicSkipAF, QStringLiteral("1.03"));
    // Each edit tests one limit or one way of writing. A factor of 9 would be 800 % and is cut to
    // 400, "1,5" is read with a decimal comma as 50 %, and "x" is no number and leaves the
    // forgetting index limit at 6.
    e.Range = QStringLiteral("0");
    e.ItemDelay = QStringLiteral("9");
    e.TopicDelay = QStringLiteral("1,5");
    e.ItemMaxInterval = QStringLiteral("1000");
    e.ItemSkipFI = QStringLiteral("x");
    e.TopicSkipAF = QStringLiteral("1");
    e.TopicPriority = QStringLiteral("0.00001");
    ReadPostponeEdits(e, data);
    EXPECT_EQ(data.PriorityLimit, 1);
    EXPECT_EQ(data.ItemDelay, 400);
    EXPECT_EQ(data.TopicDelay, 50);
    EXPECT_EQ(data.ItemMaxInterval, 300);
    EXPECT_EQ(data.ItemSkipFI, 6);
    EXPECT_DOUBLE_EQ(data.TopicSkipAF, 1.01);
    EXPECT_DOUBLE_EQ(data.TopicPriorityDelay, 0.0001);
    // With the other method chosen the range does not apply: the 7 is ignored and the limit goes
    // from the 1 read before back to 50.
    e.FirstMethod = false;
    e.Range = QStringLiteral("7");
    ReadPostponeEdits(e, data);
    EXPECT_FALSE(data.TopPriority);
    EXPECT_EQ(data.PriorityLimit, 50);
}

} // namespace
