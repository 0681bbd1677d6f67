// Advancing reviews of a list of elements into a range of days.
#include "memory/scheduling/Advance.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/InputDialogs.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "database/BulkCommand.h"
#include "database/FileScopes.h"
#include "database/learning/SubsetFiles.h"
#include "memory/priority/Priority.h"
#include "platform/Rounding.h"
#include "database/seams/StatisticsServices.h"

#include <algorithm>

// Brings forward the reviews of the elements listed in advance.sub and reports how much that
// changed. AdvanceSubset reads the list, resets one shared set of counters and hands the non-zero
// entries to AdvanceElement, which tests an element, draws a nearer day and adds the old and new
// figures to those counters. AdvanceReport then turns the sums into averages. The counters keep
// their values until the next run resets them, so the report belongs after the loop.
TAdvanceCounters &AdvanceCounters()
{
    static TAdvanceCounters counters;
    return counters;
}

bool InputIntervalRange(uint16_t &range, TETypeSet types)
{
    int value = 30;
    // The answer is bounded by 500, so narrowing it to 16 bits below loses nothing. On cancel the
    // caller's range keeps its old value.
    if (!InputInteger(QStringLiteral("Input the interval range"), value, TMaxLimit(500),
                      TMinLimit(types.Contains(etItem) ? 2 : 1)))
        return false;
    range = uint16_t(value);
    return true;
}

// An element that does not qualify and one that raises an error both give false, so a failure on
// one element is reported here and does not end the caller's loop.
bool AdvanceElement(int element, TETypeSet types, uint16_t range)
{
    TDatabase *db = Database();
    if (!db)
        return false;
    try {
        TItemInfo before;
        db->GetItemInfo(element, before);
        const int today = db->Today();
        // Elements already repeated today are left alone, and so are intervals within the range:
        // with a range of 30, an interval of 30 stays and one of 31 goes on to the draw.
        if (!types.Contains(before.EType) || before.EStatus != esMemorized || before.LastRepetition == today
            || before.Interval <= range)
            return false;
        // With a range of 30, a Random() of 0.5 gives 15 + 1 = 16 days. The added 1 keeps today
        // itself out of the draw.
        int q = int(Round(Random() * range)) + 1;
        // An item's interval counts from its last repetition, so the draw is shifted: today 1000,
        // last repetition 990 and a draw of 5 give 15, which falls on day 1005. For a topic the
        // draw stays a number of days from today.
        if (before.EType == etItem)
            q = std::max(today + q - before.LastRepetition, 2);
        // Only a shorter interval is an advance. An overdue item with last repetition 900 and
        // interval 50 would get 105 for day 1005, so it is skipped before any counter is touched.
        if (q >= before.Interval)
            return false;
        TAdvanceCounters &c = AdvanceCounters();
        c.AdvancementSum += before.Interval - q;
        c.PriorityBeforeSum += GetElementPriority(element);
        if (before.EType != etTopic)
            db->RescheduleElement(element, before.LastRepetition + q);
        else
            db->ForceTopicRepetition(element, q, true);
        TItemInfo after;
        db->GetItemInfo(element, after);
        c.PriorityAfterSum += GetElementPriority(element);
        ++c.Advanced;
        c.AFactorBeforeSum += before.AF.ToDouble();
        c.AFactorAfterSum += after.AF.ToDouble();
        c.OldIntervalSum += before.Interval;
        c.NewIntervalSum += after.Interval;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error advancing ") + db->ElementDescription(element), &e);
        return false;
    }
}

QString AdvanceReport()
{
    const TAdvanceCounters &c = AdvanceCounters();
    // Leaving here on zero also keeps the divisions by n below valid.
    if (c.Advanced == 0)
        return QStringLiteral("No elements qualify for advancement");
    TDatabase *db = Database();
    const double n = c.Advanced;
    // The burdens are totals of the whole collection, so they are compared with the values stored
    // at the start of the run and not divided by n.
    const double itemNow = db ? db->DataRecord.ItemBurden.ToDouble() : 0;
    const double topicNow = db ? db->DataRecord.TopicBurden.ToDouble() : 0;
    const QString end = QStringLiteral("\r\n");
    const auto f = [](const char *format, double value) { return FormatFloat(QString::fromLatin1(format), value); };
    return QStringLiteral("Elements advanced: ") + QString::number(c.Advanced) + end + QStringLiteral("Interval change: ")
           + f("0.00", c.OldIntervalSum / n) + QStringLiteral("->") + f("0.00", c.NewIntervalSum / n) + end
           + QStringLiteral("Average advancement: ") + f("0.00", c.AdvancementSum / n) + QStringLiteral(" days") + end
           + QStringLiteral("Item burden change: ") + f("0.####", c.ItemBurdenAtStart) + QStringLiteral("->")
           + f("0.####", itemNow) + end + QStringLiteral("Topic burden change: ") + f("0.####", c.TopicBurdenAtStart)
           + QStringLiteral("->") + f("0.####", topicNow) + end + QStringLiteral("Item burden difference: ")
           + f("0.####", itemNow - c.ItemBurdenAtStart) + end + QStringLiteral("Topic burden difference: ")
           + f("0.####", topicNow - c.TopicBurdenAtStart) + end + QStringLiteral("Priority change: ")
           + f("0.####", c.PriorityBeforeSum / n) + QStringLiteral("% ->") + f("0.00", c.PriorityAfterSum / n)
           + QStringLiteral("% ") + end + QStringLiteral("A-Factor change: ") + f("0.00", c.AFactorBeforeSum / n)
           + QStringLiteral("->") + f("0.00", c.AFactorAfterSum / n);
}

void AdvanceSubset(TETypeSet types, uint16_t range)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    TElementWindowServices &window = Services().ElementWindow();
    try {
        TQueue list(QString(), InMemory);
        ReadSubsetIntoQueue(db->GetSubsetPath() + QStringLiteral("/advance.sub"), list);
        {
            TProgressBox box(window.DialogOwner());
            box.Show(QStringLiteral("Advancing element review date"), list.Size);
            // Runs before the starting burdens are stored, so whatever it changes in them does not
            // show up as an effect of the advancement.
            window.ExecuteUncommittedRepetition();
            TAdvanceCounters &c = AdvanceCounters();
            c = TAdvanceCounters();
            c.ItemBurdenAtStart = db->DataRecord.ItemBurden.ToDouble();
            c.TopicBurdenAtStart = db->DataRecord.TopicBurden.ToDouble();
            {
                TRecordsScope records(*db);
                TBurdenScope workload(*db);
                TBulkCommandScope bulk(BulkOperationRunning);
                for (int p = 1; p <= list.Size; ++p) {
                    // A break is noticed only at each tenth position. Elements advanced by then
                    // stay advanced, and the saving and the report still follow.
                    if (p % 10 == 0) {
                        if (box.Break())
                            break;
                        box.ShowDone(p);
                        box.ShowCount(QStringLiteral("Advanced"), c.Advanced);
                    }
                    if (const int element = list.GetItem(p); element != 0)
                        AdvanceElement(element, types, range);
                }
            }
            const int shown = window.TheElement();
            if (shown > 0 && list.InQueue(shown))
                window.UpdateElementData(shown);
            db->SaveOutstanding();
        }
        InfoMsg(AdvanceReport());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error advancing elements"), &e);
    }
    // Stands after the handler, so the statistics are refreshed even when the run failed halfway.
    StatisticsServices().Update();
}
