/*
 * Checks how a set of elements is summed up and how the sums become a report.
 * AddToSubsetStatistics adds one element at a time to a TSubsetOperationRecord, using the element
 * record, the priority queue, the tasklist and the memory model; SubsetStatisticsText then turns
 * that record and the collection totals into lines. The two halves are tested apart: the totals
 * come from written elements, the report from a record filled by hand. The export options dialog
 * is tested here as well, since its choices are kept in the global SubsetOperationRecord.
 */
#include "database/CollectionFixture.h"
#include "database/TasklistDouble.h"
#include "registries/TasklistRegistry.h"
#include "database/MemoryScope.h"

#include "core/dialogs/ChoiceDialogs.h"
#include "core/text/DateText.h"
#include "core/InterfaceState.h"
#include "database/learning/SubsetStatistics.h"
#include "memory/MemoryServices.h"
#include "support/ScriptedAnswerer.h"

#include <QLabel>
#include <QListWidget>

namespace {

// The memory model as the statistics ask it: the history of element 2 (four
// graded repetitions, three passed; first recalled, last half), one memory
// state of every memorized item, and a retention of 97.5 for any
// forgetting index.
class TStatisticsMemory : public TMemoryModelServices {
public:
    // The return value is the share of passed repetitions: 0.75 of 4 graded ones is what the
    // totals test expects back as a RetSum of 3 and a RetCount of 4. Other elements go to the base
    // class, so these figures cannot leak into them.
    double InspectRepetitionHistory(int element, int &graded, int &firstLapse, int fromDay, int &lastPassed) override
    {
        if (element != 2)
            return TMemoryModelServices::InspectRepetitionHistory(element, graded, firstLapse, fromDay, lastPassed);
        graded = 4;
        firstLapse = 0;
        lastPassed = 1;
        return 0.75;
    }
    void GetDSRData(int element, TRepHistory &history, TDSRArray &states) override
    {
        states = {TDSRRecord{1, 0, 1, 1, 0.3, 10, 0.9, 4}};
    }
    double PredictedRetrievability(double expR, double stability, double difficulty) override { return 0.9; }
    // Keeps each forgetting index passed in, so that a test can tell which of the report's indices
    // was converted.
    QList<double> RatiosAsked;
    double FIToIntervalRatio(double forgettingIndex) override
    {
        RatiosAsked << forgettingIndex;
        return 97.5;
    }
};

class SubsetStatistics : public CollectionFixture {
protected:
    // Memory is declared before Scope, which holds its address, and so is destroyed after it.
    TStatisticsMemory Memory;
    TMemoryScope Scope{&Memory};
    TMemoryPlanning Planning;
    // The dialog test changes this global record. Resetting it here keeps one test's export
    // choices from reaching the next.
    ~SubsetStatistics() override { SubsetOperationRecord = TSubsetOperationRecord(); }

    // Builds an element record from the fields the statistics add up. Repetitions and interval are
    // cut to 16 bits, and the A-Factor is stored as a 48-bit real, which is why sums of A-Factors
    // are compared with a tolerance.
    static TItemInfo record(TElementType type, TElementStatus status, int reps, int interval, double af,
                            int recentPostpones, int totalPostpones)
    {
        TItemInfo r;
        r.EType = type;
        r.EStatus = status;
        r.TitlePtr = -1;
        r.ComponentPtr = -1;
        r.Repetitions = uint16_t(reps);
        r.Interval = uint16_t(interval);
        r.AF = TReal48::FromDouble(af);
        r.RecentPostpones = recentPostpones;
        r.TotalPostpones = totalPostpones;
        return r;
    }
};

} // namespace

TEST_F(SubsetStatistics, TotalsOfASet)
{
    ASSERT_TRUE(CreateCollection());
    TItemInfo root;
    Db->GetItemInfo(1, root);
    // The numbers at the line ends are element numbers. The root is element 1, so entry i of this
    // list is element i + 2; the writing of the records, the task and the loop below all depend on
    // that.
    const QList<TItemInfo> set = {
        record(etItem, esMemorized, 3, 10, 2.5, 1, 4),  // 2
        record(etItem, esPending, 0, 0, 2.5, 0, 0),     // 3
        record(etTopic, esMemorized, 2, 20, 1.5, 2, 3), // 4
        record(etTopic, esDismissed, 1, 5, 1.2, 0, 1),  // 5
        record(etTask, esPending, 7, 9, 3.0, 8, 8),     // 6
        record(etConcept, esMemorized, 5, 40, 2.0, 0, 0), // 7
    };
    QList<QByteArray> records{root.Write()};
    for (const TItemInfo &r : set)
        records << r.Write();
    WriteElementRecords(records);
    // The task element gets its task in the current tasklist.
    TTasklistRecord list;
    Db->TasklistRegistryExt()->InitializeTasklist(list);
    int current = Db->TasklistRegistryExt()->AddTasklist(list, QStringLiteral("Work"), false);
    // MakeTask is given no tasklist, so the current one has to be set before it is called.
    Db->AssignCurrentTasklist(current);
    Db->MakeTask(6);
    int taskNo = 0, tasklistNo = 0;
    Db->GetTaskData(6, taskNo, tasklistNo);
    // Taken by reference, so that value and time are changed in the planning store itself; a copy
    // would leave the stored task as it was.
    TTaskInfo &task = Planning.Store(Db->TasklistPath(QStringLiteral("Work"))).Tasks[taskNo];
    task.Value = 2.5;
    task.Time = 4;
    // Becomes the requested forgetting index of the one memorized item, seen below as a FISum of
    // 10.
    Db->DataRecord.DefaultFI = 10;
    // The queue is emptied first so that it holds exactly the seven elements added next; any other
    // entry would shift the priorities.
    Db->PQueue->Clear(true);
    for (int e = 1; e <= 7; ++e)
        Db->PQueue->Add(e, NotUnique); // element e at priority (e - 1) / 6

    TSubsetOperationRecord rec;
    rec.GetTextSizes = true;
    for (int i = 0; i < set.size(); ++i)
        AddToSubsetStatistics(i + 2, set[i], rec);

    // The concept belongs to none of the three type counts, yet it is one of the three memorized
    // elements, with 2 and 4. Pending are 3 and 6, dismissed is 5.
    EXPECT_EQ(rec.Items, 2);
    EXPECT_EQ(rec.Topics, 2);
    EXPECT_EQ(rec.Tasks, 1);
    EXPECT_EQ(rec.Memorized, 3);
    EXPECT_EQ(rec.Pending, 2);
    EXPECT_EQ(rec.Dismissed, 1);
    EXPECT_EQ(rec.MemorizedItems, 1);
    // Items and topics only: the task and the concept add nothing here.
    EXPECT_DOUBLE_EQ(rec.ItemRepSum, 3);
    // Status does not matter for these sums: the dismissed topic 5 counts with topic 4, giving 2 +
    // 1 repetitions and 20 + 5 days.
    EXPECT_DOUBLE_EQ(rec.TopicRepSum, 3);
    EXPECT_DOUBLE_EQ(rec.ItemIntSum, 10);
    EXPECT_DOUBLE_EQ(rec.TopicIntSum, 25);
    EXPECT_NEAR(rec.ItemAFSum, 5.0, 1e-9);
    EXPECT_NEAR(rec.TopicAFSum, 2.7, 1e-9);
    EXPECT_DOUBLE_EQ(rec.ItemRecentPostSum, 1);
    EXPECT_DOUBLE_EQ(rec.ItemTotalPostSum, 4);
    EXPECT_DOUBLE_EQ(rec.TopicRecentPostSum, 2);
    EXPECT_DOUBLE_EQ(rec.TopicTotalPostSum, 4);
    // Memorized elements: priority and burden; the concept counts with the topics.
    EXPECT_NEAR(rec.ItemPrioritySum, 100.0 / 6, 1e-9);
    EXPECT_NEAR(rec.TopicPrioritySum, 300.0 / 6 + 600.0 / 6, 1e-9);
    // Burden is repetitions per day, one divided by the interval: 1/10 for the item, 1/20 + 1/40 =
    // 0.075 for topic and concept.
    EXPECT_NEAR(rec.NOItemBurden, 0.1, 1e-12);
    EXPECT_NEAR(rec.NOTopicBurden, 1.0 / 20 + 1.0 / 40, 1e-12);
    // The memorized item's forgetting index and history.
    EXPECT_DOUBLE_EQ(rec.FISum, 10);
    EXPECT_DOUBLE_EQ(rec.RetSum, 3);
    EXPECT_EQ(rec.RetCount, 4);
    EXPECT_DOUBLE_EQ(rec.FirstRetSum, 0);
    EXPECT_EQ(rec.FirstRetCount, 1);
    EXPECT_DOUBLE_EQ(rec.LastRetSum, 1);
    EXPECT_EQ(rec.LastRetCount, 1);
    // The memory state of the memorized item alone.
    EXPECT_DOUBLE_EQ(rec.RetrievabilitySum, 0.9);
    EXPECT_EQ(rec.RetrievabilityCount, 1);
    EXPECT_DOUBLE_EQ(rec.StabilitySum, 10);
    EXPECT_EQ(rec.StabilityCount, 1);
    // The task's value and cost.
    EXPECT_DOUBLE_EQ(rec.TaskValueSum, 2.5);
    EXPECT_DOUBLE_EQ(rec.TaskCostSum, 4);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(SubsetStatistics, TheReportLineByLine)
{
    ASSERT_TRUE(CreateCollection());
    // The collection totals are set directly, because the report needs them just as divisors and
    // no elements have to exist. Total less ItemTotal, 10 - 4 = 6, is what the topics are compared
    // with.
    TDataRecord &h = Db->DataRecord;
    h.Total = 10;
    h.ItemTotal = 4;
    h.MemorizedCount = 5;
    h.ItemBurden = TReal48::FromDouble(0.4);
    // With no topic burden in the collection there is nothing to divide by, so the expected topic
    // burden line carries no percentage, unlike the item line.
    h.TopicBurden = TReal48::FromDouble(0);
    TSubsetOperationRecord rec;
    rec.Items = 2;
    rec.Topics = 1;
    rec.Tasks = 1;
    rec.Memorized = 2;
    rec.Pending = 1;
    rec.Dismissed = 1;
    // Differs from Items on purpose. Item priority and requested forgetting index are averaged
    // over the 1 memorized item and stay 12.5 and 10; repetitions, intervals and A-Factors are
    // averaged over both items, as in 3 / 2 = 1.5.
    rec.MemorizedItems = 1;
    rec.GetTextSizes = true;
    rec.RetrievabilitySum = 0.9;
    rec.RetrievabilityCount = 1;
    rec.StabilitySum = 400;
    rec.StabilityCount = 1;
    rec.NOItemBurden = 0.1;
    rec.NOTopicBurden = 0.05;
    rec.ItemPrioritySum = 12.5;
    rec.TopicPrioritySum = 50;
    rec.ItemRecentPostSum = 1;
    rec.ItemTotalPostSum = 4;
    rec.TopicRecentPostSum = 2;
    rec.TopicTotalPostSum = 3;
    rec.ItemRepSum = 3;
    rec.TopicRepSum = 2;
    rec.ItemIntSum = 10;
    rec.TopicIntSum = 20;
    rec.ItemAFSum = 5;
    rec.TopicAFSum = 1.5;
    rec.FISum = 10;
    rec.RetSum = 3;
    // Indices are the complement of the recalled share: 3 of 4 gives 100 - 75 = 25%, the first
    // repetition 1 of 1 gives 0%, the last 0.5 of 1 gives 50%.
    rec.RetCount = 4;
    rec.FirstRetSum = 1;
    rec.FirstRetCount = 1;
    rec.LastRetSum = 0.5;
    rec.LastRetCount = 1;
    rec.TaskValueSum = 6;
    // A cost of zero must not break the yield. The expected 60000000 is 6 divided by 0.0000001, so
    // a tiny divisor takes the place of zero.
    rec.TaskCostSum = 0;
    rec.ItemTextSize = 2500;
    rec.TopicTextSize = 500;

    // The shares follow from the totals above: items 2/4, topics 1/6, memorized 2/5, burden
    // 0.15/0.4. Total knowledge is one memorized item at 90%, or 0.9. Lines are compared by
    // position, blank ones included, and the text may not end in a line break, as the split would
    // then yield one more entry.
    const QStringList expected = {
        "SUBSET STATISTICS (Mar 01, 2021)",
        Db->DatabasePath(),
        "",
        "Elements: 4",
        "Items: 2",
        "Topics: 1",
        "Tasks: 1",
        "Memorized: 2",
        "Pending: 1",
        "Dismissed: 1",
        "",
        "Average retrievability: 90%",
        "Average stability: " + FormatInterval(400) + " (400 days)",
        "Total consolidation: " + FormatIntThousands(1 * 90.0 / 100 * 400 / 365.25) + " item-years",
        "TOTAL KNOWLEDGE (in items): 0.9",
        "",
        "Items: 50.00% of all items",
        "Topics: 16.67% of all topics",
        "Memorized: 40.00% of all memorized",
        "Burden: 0.15 elements/day (37.5%)",
        "Item Burden: 0.1 items/day (25%)",
        "Topic Burden: 0.05 topic/day",
        "Item Priority: 12.5",
        "Topic Priority: 50",
        "Item Repetitions: 1.5",
        "Topic Reviews: 2",
        "Item Interval: 5",
        "Topic Interval: 20",
        "Item A-Factor: 2.5",
        "Topic A-Factor: 1.5",
        "Average recent postpones for items: 0.5",
        "Average total postpones for items: 2",
        "Average recent postpones for topics: 2",
        "Average total postpones for topics: 3",
        "Recent postpones sum: 1 + 2",
        "Total postpones sum: 4 + 3",
        "",
        "Requested forgetting index: 10%",
        "Measured forgetting index: 25%",
        "First repetition f. index: 0%",
        "Last repetition f. index: 50%",
        "Forgetting index cases: 4",
        "Retention: 97.5%",
        "",
        "Total task value: 6",
        "Total task cost/time: 0",
        "Average task yield (value/time): 60000000",
        "Average task value: 6",
        "Average task cost/time: 0",
        "",
        "Item text size: " + FormatByteSize(2500),
        "Topic/task text size: " + FormatByteSize(500),
        "Total text size: " + FormatByteSize(3000),
    };
    EXPECT_EQ(SubsetStatisticsText(rec).split("\r\n"), expected);
    // One conversion is made, for the measured index of 25 and not for the requested 10. The 97.5
    // it returns is the retention line.
    EXPECT_EQ(Memory.RatiosAsked, QList<double>({25}));

    ReportSubsetStatistics(rec);
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("SUBSET STATISTICS (Mar 01, 2021)"));
}

TEST_F(SubsetStatistics, AReportWithoutCases)
{
    ASSERT_TRUE(CreateCollection());
    // Without items in the collection there is no share to compute, so the line says "none".
    // Topics are compared with 3 - 0 elements: 2/3 is 66.67%.
    Db->DataRecord.ItemTotal = 0;
    Db->DataRecord.Total = 3;
    TSubsetOperationRecord rec;
    rec.Topics = 2;
    rec.Pending = 2;
    const QStringList lines = SubsetStatisticsText(rec).split("\r\n");
    for (const char *line : {"Items: none", "Topics: 66.67% of all topics", "Memorized: 100.00% of all memorized",
                             "Item Repetitions: -", "Requested forgetting index: -", "Measured forgetting index: -",
                             "First repetition f. index: -", "Last repetition f. index: -",
                             "Forgetting index cases: 0", "Retention: -", "Burden: 0 elements/day"})
        EXPECT_TRUE(lines.contains(line)) << line;
    // Two ways of showing that there is nothing to average: the lines checked above stay and show
    // a dash, while those checked here are left out entirely.
    for (const QString &line : lines) {
        EXPECT_FALSE(line.startsWith("Tasks:")) << line.toStdString();
        EXPECT_FALSE(line.startsWith("Item Priority:")) << line.toStdString();
        EXPECT_FALSE(line.startsWith("Average recent postpones for items")) << line.toStdString();
        EXPECT_FALSE(line.startsWith("Total task value")) << line.toStdString();
        EXPECT_FALSE(line.startsWith("Item text size")) << line.toStdString();
    }
    // With items in the collection, a set of topics holds none of them.
    Db->DataRecord.ItemTotal = 2;
    EXPECT_TRUE(SubsetStatisticsText(rec).split("\r\n").contains("Items: 0.00% of all items"));
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(SubsetStatistics, DocumentExportOptions)
{
    ASSERT_TRUE(CreateCollection());
    ScriptedAnswerer script;
    QList<bool> shown;
    QString message;
    // The answers are queued before the dialog opens, because the call that opens it does not
    // return until it is answered. The lambda writes to shown and message by reference, so both
    // have to outlive that call.
    script.Then(
        [&](QDialog *d) {
            auto *list = d->findChild<QListWidget *>("CheckListBox1");
            for (int i = 0; i < list->count(); ++i)
                shown << (list->item(i)->checkState() == Qt::Checked);
            message = d->findChild<QLabel *>("MessageLabel")->text();
            list->item(0)->setCheckState(Qt::Unchecked);
            list->item(2)->setCheckState(Qt::Checked);
        },
        "OK");
    EXPECT_TRUE(ChooseDocumentExportOptions());
    // The state is recorded before the lambda changes anything, so these are the defaults the
    // dialog opens with.
    EXPECT_EQ(shown, QList<bool>({true, true, false}));
    EXPECT_EQ(message, "Document export options:");
    EXPECT_FALSE(SubsetOperationRecord.ExportDocument);
    // The second box was not touched and keeps its default, while the other two follow the
    // changes.
    EXPECT_TRUE(SubsetOperationRecord.ExportContents);
    EXPECT_TRUE(SubsetOperationRecord.ExportReferences);

    script.Click("Cancel");
    EXPECT_FALSE(ChooseDocumentExportOptions());
    // After Cancel the record holds the defaults again and not the choices accepted a moment ago,
    // so a caller has to look at the return value before using the options.
    EXPECT_TRUE(SubsetOperationRecord.ExportDocument);
    EXPECT_TRUE(SubsetOperationRecord.ExportContents);
    EXPECT_FALSE(SubsetOperationRecord.ExportReferences);
}

// A memorized element with an interval of 0 (a damaged record) counts as due
// every day rather than making the burden infinite.
TEST_F(SubsetStatistics, AnIntervalOfZeroCountsAsOneDay)
{
    ASSERT_TRUE(CreateCollection());
    TItemInfo root;
    Db->GetItemInfo(1, root);
    const TItemInfo topic = record(etTopic, esMemorized, 1, 0, 1.5, 0, 0);
    WriteElementRecords({root.Write(), topic.Write()});
    Db->PQueue->Clear(true);
    Db->PQueue->Add(1, NotUnique);
    Db->PQueue->Add(2, NotUnique);
    TSubsetOperationRecord rec;
    AddToSubsetStatistics(2, topic, rec);
    EXPECT_DOUBLE_EQ(rec.NOTopicBurden, 1);
    // With two entries in the queue element 2 is the last, at (2 - 1) / 1, which is 100 percent.
    EXPECT_DOUBLE_EQ(rec.TopicPrioritySum, 100);
    EXPECT_EQ(Messages.Shown(), 0);
}
