// Totals over a set of elements and their report.
#include "database/learning/SubsetStatistics.h"

#include "core/dialogs/ChoiceDialogs.h"
#include "core/text/DateText.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "database/seams/MemoryServices.h"
#include "memory/priority/Priority.h"
#include "database/seams/PlanningServices.h"
#include "planning/Tasklist.h"

#include <QStringList>
#include <algorithm>


// Gathers totals over a set of elements, one element per call, and turns them into a text report.
// The caller passes the same record for the whole set; counts and sums pile up there, and the
// report divides one by the other. A sum and its count must therefore change together, or an
// average goes wrong. Without a database nothing is added. Separately, the document export choice
// writes its answers into the process-wide SubsetOperationRecord.
void AddToSubsetStatistics(int ElementNo, const TItemInfo &ItemInfo, TSubsetOperationRecord &Rec)
{
    TDatabase *db = Database();
    if (!db)
        return;
    // These two flags pick between the paired Item and Topic fields below. Where only item is
    // tested, everything that is not an item, tasks included, goes to the Topic side.
    const bool item = ItemInfo.EType == etItem;
    const bool topic = ItemInfo.EType == etTopic;
    switch (ItemInfo.EType) {
    case etItem:
        ++Rec.Items;
        break;
    case etTopic:
        ++Rec.Topics;
        break;
    case etTask:
        ++Rec.Tasks;
        break;
    default:
        break;
    }
    // The status is counted for each type alike, so Memorized covers items and other elements
    // together; the report gets the non-items by subtracting MemorizedItems.
    switch (ItemInfo.EStatus) {
    case esMemorized:
        ++Rec.Memorized;
        break;
    case esPending:
        ++Rec.Pending;
        break;
    case esDismissed:
        ++Rec.Dismissed;
        break;
    default:
        break;
    }
    // These sums take in elements of any status, also pending and dismissed ones, so their
    // averages divide by Items or Topics and not by the memorized counts.
    if (item || topic) {
        (item ? Rec.ItemRecentPostSum : Rec.TopicRecentPostSum) += ItemInfo.RecentPostpones;
        (item ? Rec.ItemTotalPostSum : Rec.TopicTotalPostSum) += ItemInfo.TotalPostpones;
        (item ? Rec.ItemRepSum : Rec.TopicRepSum) += ItemInfo.Repetitions;
        (item ? Rec.ItemIntSum : Rec.TopicIntSum) += ItemInfo.Interval;
        (item ? Rec.ItemAFSum : Rec.TopicAFSum) += ItemInfo.AF.ToDouble();
    } else if (ItemInfo.EType == etTask) {
        int taskNo = 0, tasklistNo = 0;
        // The element leads to its task in two steps: GetTaskData fills in both numbers, and
        // GetTaskInfo then takes them in the opposite order, tasklist first.
        db->GetTaskData(ElementNo, taskNo, tasklistNo);
        const TTaskInfo task = db->GetTaskInfo(tasklistNo, taskNo);
        Rec.TaskValueSum += task.Value;
        Rec.TaskCostSum += task.Time;
    }
    // This part runs only on request. It gathers retrievability and stability as well as text
    // sizes, so the report's knowledge section depends on the same switch.
    if (Rec.GetTextSizes) {
        const int size = db->GetElementTextSize(ElementNo);
        if (item) {
            Rec.ItemTextSize += size;
            double d = 0, s = 0, r = 0;
            // Only an item with a memory state moves these sums and counts; counting one without
            // it would pull the averages towards 0.
            if (db->GetDSR(ElementNo, d, s, r)) {
                Rec.RetrievabilitySum += r;
                ++Rec.RetrievabilityCount;
                Rec.StabilitySum += s;
                ++Rec.StabilityCount;
            }
        } else
            Rec.TopicTextSize += size;
    }
    // From here on only memorized elements count. Burden is the sum of 1 / interval, the expected
    // repetitions a day: intervals of 4 and 10 give 0.25 + 0.1 = 0.35 elements a day.
    if (ItemInfo.EStatus != esMemorized)
        return;
    (item ? Rec.ItemPrioritySum : Rec.TopicPrioritySum) += GetElementPriority(ElementNo);
    // An interval of 0 (a damaged record) counts as one day.
    (item ? Rec.NOItemBurden : Rec.NOTopicBurden) += 1.0 / std::max<int>(ItemInfo.Interval, 1);
    if (!item)
        return;
    // Divisor for the item priority and the requested forgetting index, which both gain exactly
    // one value per memorized item.
    ++Rec.MemorizedItems;
    Rec.FISum += db->GetFI(ItemInfo.FI);
    // The -1 marks a first or last result that is not there; 0 is a valid result and must be
    // counted, hence the tests for >= 0 below.
    int cases = 0, first = -1, last = -1;
    const double passed = MemoryServices().InspectRepetitionHistory(ElementNo, cases, first, 0, last);
    if (cases > 0) {
        // The passed fraction is weighted by its cases, so RetSum is the number of recalled cases.
        // 4 cases at 0.75 and 6 at 0.5 give 3 + 3 = 6 of 10, a measured forgetting index of 40%.
        Rec.RetSum += cases * passed;
        Rec.RetCount += cases;
    }
    if (first >= 0) {
        Rec.FirstRetSum += first;
        ++Rec.FirstRetCount;
    }
    if (last >= 0) {
        Rec.LastRetSum += last;
        ++Rec.LastRetCount;
    }
}

namespace {

// Value / count in the format, "-" without cases.
QString average(double value, double count, const QString &format)
{
    return count == 0 ? QStringLiteral("-") : FormatFloat(format, value / count);
}

// A forgetting index from the recalled fraction, "-" without cases.
QString forgettingIndex(double recalled, double count)
{
    // With 45 recalled out of 50 the result is 100 - 90 = 10, so the value is already in percent
    // when it is formatted.
    return count == 0 ? QStringLiteral("-") : FormatFloat(QStringLiteral("#0.##%"), 100 - 100 * recalled / count);
}

// " (12.5%)": part of a total above 0.0001, else nothing.
QString share(double part, double total)
{
    return total > 0.0001 ? QStringLiteral(" (") + FormatFloat(QStringLiteral("0.##"), 100 * part / total)
                                + QStringLiteral("%)")
                          : QString();
}

} // namespace

QString SubsetStatisticsText(const TSubsetOperationRecord &Rec)
{
    // The list is declared outside the try, so lines gathered before an exception are still there
    // for the join at the end.
    QStringList lines;
    try {
        TDatabase *db = Database();
        const TDataRecord header = db ? db->DataRecord : TDataRecord();
        const TDateTime today = db && db->Opened() ? db->TodayDate() : Date();
        lines << QStringLiteral("SUBSET STATISTICS (") + FormatDateTime(QStringLiteral("mmm dd, yyyy"), today)
                     + QStringLiteral(")");
        lines << (db && db->FilespaceExists() ? db->DatabasePath() : QString()) << QString();

        lines << QStringLiteral("Elements: %1").arg(Rec.Items + Rec.Topics + Rec.Tasks);
        lines << QStringLiteral("Items: %1").arg(Rec.Items);
        lines << QStringLiteral("Topics: %1").arg(Rec.Topics);
        if (Rec.Tasks > 0)
            lines << QStringLiteral("Tasks: %1").arg(Rec.Tasks);
        lines << QStringLiteral("Memorized: %1").arg(Rec.Memorized);
        if (Rec.Pending > 0)
            lines << QStringLiteral("Pending: %1").arg(Rec.Pending);
        if (Rec.Dismissed > 0)
            lines << QStringLiteral("Dismissed: %1").arg(Rec.Dismissed);

        if (Rec.GetTextSizes && Rec.MemorizedItems > 0) {
            lines << QString();
            if (Rec.RetrievabilityCount > 0 && Rec.StabilityCount > 0) {
                // From here r is in percent and s in days. 100 memorized items at r = 90 and s =
                // 730.5 give 100 x 0.9 x 2 = 180 item-years and a total knowledge of 90 items.
                const double r = 100 * Rec.RetrievabilitySum / Rec.RetrievabilityCount;
                const double s = Rec.StabilitySum / Rec.StabilityCount;
                lines << QStringLiteral("Average retrievability: ") + FormatFloat(QStringLiteral("0.##"), r)
                             + QStringLiteral("%");
                lines << QStringLiteral("Average stability: ") + FormatInterval(s)
                             + (s > 366 ? QStringLiteral(" (") + FormatFloat(QStringLiteral("0"), s)
                                              + QStringLiteral(" days)")
                                        : QString());
                lines << QStringLiteral("Total consolidation: ")
                             + FormatIntThousands(Rec.MemorizedItems * r / 100 * s / 365.25)
                             + QStringLiteral(" item-years");
                lines << QStringLiteral("TOTAL KNOWLEDGE (in items): ")
                             + FormatFloat(QStringLiteral("0.##"), Rec.MemorizedItems * r / 100);
            } else {
                lines << QStringLiteral("Average retrievability: -") << QStringLiteral("Average stability: -")
                      << QStringLiteral("Total consolidation: -") << QStringLiteral("TOTAL KNOWLEDGE (in items): -");
            }
            lines << QString();
        }

        const QString twoDecimals = QStringLiteral("0.00");
        lines << (header.ItemTotal == 0 ? QStringLiteral("Items: none")
                                        : QStringLiteral("Items: ")
                                              + FormatFloat(twoDecimals, 100.0 * Rec.Items / header.ItemTotal)
                                              + QStringLiteral("% of all items"));
        // Everything that the header does not count as an item falls on this side. The test below
        // for less than 1 keeps zero and negative totals out of the division.
        const int topicTotal = header.Total - header.ItemTotal;
        lines << (topicTotal < 1 ? QStringLiteral("Topics: none")
                                 : QStringLiteral("Topics: ")
                                       + FormatFloat(twoDecimals, 100.0 * Rec.Topics / topicTotal)
                                       + QStringLiteral("% of all topics"));
        lines << QStringLiteral("Memorized: ")
                     + FormatFloat(twoDecimals,
                                   header.MemorizedCount == 0 ? 100 : 100.0 * Rec.Memorized / header.MemorizedCount)
                     + QStringLiteral("% of all memorized");

        const double itemBurden = header.ItemBurden.ToDouble(), topicBurden = header.TopicBurden.ToDouble();
        lines << QStringLiteral("Burden: ")
                     + FormatFloat(QStringLiteral("0.###"), Rec.NOItemBurden + Rec.NOTopicBurden)
                     + QStringLiteral(" elements/day")
                     + share(Rec.NOItemBurden + Rec.NOTopicBurden, itemBurden + topicBurden);
        lines << QStringLiteral("Item Burden: ") + FormatFloat(QStringLiteral("0.###"), Rec.NOItemBurden)
                     + QStringLiteral(" items/day")
                     + share(Rec.NOItemBurden, itemBurden);
        lines << QStringLiteral("Topic Burden: ") + FormatFloat(QStringLiteral("0.###"), Rec.NOTopicBurden)
                     + QStringLiteral(" topic/day")
                     + share(Rec.NOTopicBurden, topicBurden);

        if (Rec.MemorizedItems > 0)
            lines << QStringLiteral("Item Priority: ")
                         + FormatFloat(QStringLiteral("0.####"), Rec.ItemPrioritySum / Rec.MemorizedItems);
        // The difference is the number of memorized elements that are not items, the same ones
        // that fed TopicPrioritySum. With 10 memorized and 7 of them items, the sum is divided by
        // 3.
        if (Rec.Memorized - Rec.MemorizedItems > 0)
            lines << QStringLiteral("Topic Priority: ")
                         + FormatFloat(QStringLiteral("0.####"),
                                       Rec.TopicPrioritySum / (Rec.Memorized - Rec.MemorizedItems));

        const QString threeDecimals = QStringLiteral("0.###");
        lines << QStringLiteral("Item Repetitions: ") + average(Rec.ItemRepSum, Rec.Items, threeDecimals);
        lines << QStringLiteral("Topic Reviews: ") + average(Rec.TopicRepSum, Rec.Topics, threeDecimals);
        lines << QStringLiteral("Item Interval: ") + average(Rec.ItemIntSum, Rec.Items, threeDecimals);
        lines << QStringLiteral("Topic Interval: ") + average(Rec.TopicIntSum, Rec.Topics, threeDecimals);
        lines << QStringLiteral("Item A-Factor: ") + average(Rec.ItemAFSum, Rec.Items, threeDecimals);
        lines << QStringLiteral("Topic A-Factor: ") + average(Rec.TopicAFSum, Rec.Topics, threeDecimals);

        const QString postponeFormat = QStringLiteral("##0.###");
        // The averages are left out for a kind that is absent, while the sums below are printed in
        // any case, as items + topics.
        if (Rec.Items > 0) {
            lines << QStringLiteral("Average recent postpones for items: ")
                         + average(Rec.ItemRecentPostSum, Rec.Items, postponeFormat);
            lines << QStringLiteral("Average total postpones for items: ")
                         + average(Rec.ItemTotalPostSum, Rec.Items, postponeFormat);
        }
        if (Rec.Topics > 0) {
            lines << QStringLiteral("Average recent postpones for topics: ")
                         + average(Rec.TopicRecentPostSum, Rec.Topics, postponeFormat);
            lines << QStringLiteral("Average total postpones for topics: ")
                         + average(Rec.TopicTotalPostSum, Rec.Topics, postponeFormat);
        }
        const QString whole = QStringLiteral("0");
        lines << QStringLiteral("Recent postpones sum: ") + FormatFloat(whole, Rec.ItemRecentPostSum)
                     + QStringLiteral(" + ") + FormatFloat(whole, Rec.TopicRecentPostSum);
        lines << QStringLiteral("Total postpones sum: ") + FormatFloat(whole, Rec.ItemTotalPostSum)
                     + QStringLiteral(" + ") + FormatFloat(whole, Rec.TopicTotalPostSum);
        lines << QString();

        // The requested index averages over memorized items, the measured one over repetition
        // cases, so an item with many cases weighs more in the second.
        lines << QStringLiteral("Requested forgetting index: ")
                     + average(Rec.FISum, Rec.MemorizedItems, QStringLiteral("#0.##%"));
        lines << QStringLiteral("Measured forgetting index: ") + forgettingIndex(Rec.RetSum, Rec.RetCount);
        lines << QStringLiteral("First repetition f. index: ") + forgettingIndex(Rec.FirstRetSum, Rec.FirstRetCount);
        lines << QStringLiteral("Last repetition f. index: ") + forgettingIndex(Rec.LastRetSum, Rec.LastRetCount);
        lines << QStringLiteral("Forgetting index cases: %1").arg(Rec.RetCount);
        // The measured forgetting index is worked out as in forgettingIndex and passed on in
        // percent. Without cases the call is skipped, because the division would have no divisor.
        lines << QStringLiteral("Retention: ")
                     + (Rec.RetCount == 0
                            ? QStringLiteral("-")
                            : FormatFloat(QStringLiteral("#0.##%"), MemoryServices().FIToIntervalRatio(
                                                                        100 - 100 * Rec.RetSum / Rec.RetCount)));

        if (Rec.Tasks > 0) {
            // A zero cost is replaced by a tiny one so that the yield can be divided: a value of 5
            // then gives 5 / 0.0000001 = 50,000,000, while the total cost still prints as 0.
            const double cost = Rec.TaskCostSum == 0 ? 0.0000001 : Rec.TaskCostSum;
            lines << QString();
            lines << QStringLiteral("Total task value: ") + FormatFloat(QStringLiteral("0.##"), Rec.TaskValueSum);
            lines << QStringLiteral("Total task cost/time: ") + FormatFloat(QStringLiteral("0.##"), cost);
            lines << QStringLiteral("Average task yield (value/time): ")
                         + FormatFloat(QStringLiteral("0.####"), Rec.TaskValueSum / cost);
            lines << QStringLiteral("Average task value: ")
                         + FormatFloat(QStringLiteral("0.##"), Rec.TaskValueSum / Rec.Tasks);
            lines << QStringLiteral("Average task cost/time: ") + FormatFloat(QStringLiteral("0.##"), cost / Rec.Tasks);
        }
        if (Rec.GetTextSizes) {
            lines << QString();
            lines << QStringLiteral("Item text size: ") + FormatByteSize(Rec.ItemTextSize);
            lines << QStringLiteral("Topic/task text size: ") + FormatByteSize(Rec.TopicTextSize);
            // Both sizes become double before the addition, so the sum cannot overflow an integer
            // type.
            lines << QStringLiteral("Total text size: ")
                         + FormatByteSize(double(Rec.ItemTextSize) + double(Rec.TopicTextSize));
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing statistics"), &e);
    }
    return lines.join(QStringLiteral("\r\n"));
}

// Only reads the totals, so the whole set must have been added before the call.
void ReportSubsetStatistics(const TSubsetOperationRecord &Rec)
{
    InfoMsg(SubsetStatisticsText(Rec));
}

// Sets the defaults first and asks afterwards, so a cancelled dialog still leaves the process-wide
// record changed: texts and tree on, references off. Callers must go by the return value and not
// by the record.
bool ChooseDocumentExportOptions()
{
    TSubsetOperationRecord &rec = SubsetOperationRecord;
    rec.ExportDocument = true;
    rec.ExportContents = true;
    rec.ExportReferences = false;
    QString result;
    // The letters' case shows the defaults as the checks the dialog opens with.
    ChooseChecks(QStringLiteral("Document export options:"), QStringLiteral("ETr"),
                 {QStringLiteral("Element texts in a single file"), QStringLiteral("Knowledge tree in a single file"),
                  QStringLiteral("References")},
                 result);
    if (result.isEmpty())
        return false;
    // The search is case-sensitive, so only a capital letter counts as checked: "Etr" would export
    // the element texts alone.
    rec.ExportDocument = result.contains(QLatin1Char('E'));
    rec.ExportContents = result.contains(QLatin1Char('T'));
    rec.ExportReferences = result.contains(QLatin1Char('R'));
    return true;
}
