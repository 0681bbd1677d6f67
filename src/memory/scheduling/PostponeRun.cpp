// The postpone run: one or two passes over a queue of elements, each taken
// element's delay computed from its interval, priority and the parameters of
// its branch.
#include "memory/scheduling/Postpone.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/Files.h"
#include "core/numeric/Queue.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "database/BulkCommand.h"
#include "database/FileScopes.h"
#include "database/learning/SubsetFiles.h"
#include "memory/MemoryServices.h"
#include "memory/priority/Priority.h"
#include "core/Scopes.h"
#include "platform/Rounding.h"
#include "database/seams/StatisticsServices.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

QString subsetFile(TDatabase &db, const QString &name)
{
    return db.GetSubsetPath() + QStringLiteral("/") + name;
}

// The elements of the queue that the postponed queue does not hold.
int notPostponed(const TQueue &queue, const TQueue &postponed)
{
    // Queue positions run from 1 to Size. Counting against the postponed queue, not subtracting
    // the two sizes, also gives the right number once removePostponed has cut the queue: 100
    // elements with 70 postponed and taken out count as 30 left.
    int count = 0;
    for (int p = 1; p <= queue.Size; ++p)
        count += !postponed.InQueue(queue.GetItem(p));
    return count;
}

// Takes the postponed elements out of the queue, keeping the order of the rest.
void removePostponed(TQueue &queue, const TQueue &postponed)
{
    // The elements to keep are gathered first because the queue is refilled in place from position
    // 1 after it is cleared.
    std::vector<int32_t> kept;
    kept.reserve(size_t(queue.Size));
    for (int p = 1; p <= queue.Size; ++p)
        if (const int32_t e = queue.GetItem(p); !postponed.InQueue(e))
            kept.push_back(e);
    queue.Clear(false);
    for (size_t i = 0; i < kept.size(); ++i)
        queue.SetItem(int(i) + 1, kept[i]);
}

// One pass over the queue. The same object serves both passes of a run, so Done goes on counting
// through the second pass, and elements that the first pass put in Postponed are passed over by
// the second.
struct TPass {
    TDatabase &Db;
    TQueue &Queue;
    TQueue &Postponed;
    TProgressBox &Box;
    const std::vector<TPostponeData> &Branches;
    int64_t Done = 0;

    // False when the user broke off.
    bool Run(const TPostponeData &data)
    {
        TPostponeCounters &c = PostponeCounters();
        const int size = Queue.Size;
        for (int p = 1; p <= size; ++p) {
            // Tested before each element, so the pass stops as soon as the rest fits the limit:
            // with 100 elements and a PriorityLimit of 30 it stops after the 70th postponement.
            // The queue changes only here, right before the return, so the size taken at the start
            // stays valid in the loop.
            if (data.TopPriority && Queue.Size - Postponed.Size <= data.PriorityLimit) {
                removePostponed(Queue, Postponed);
                if (Queue.Size >= 2)
                    Queue.SaveToFile(subsetFile(Db, QStringLiteral("unpostponed.sub")));
                return true;
            }
            ++Done;
            if (p % 15 == 0) {
                Box.ShowDone(double(Done));
                Box.ShowCount(QStringLiteral("Delayed:"), Postponed.Size);
                Box.raise();
                if (Box.Break())
                    return false;
            }
            if (!data.Simulate && p % 200 == 0)
                StatisticsServices().Update();
            const int element = Queue.GetItem(p);
            // Dilute (DelayAll) also admits elements that are not outstanding. The InQueue test
            // keeps an element from being delayed twice, whether it is repeated in the queue or
            // was already taken in the first pass.
            if (Db.IsDeleted(element) || (!data.DelayAll && !Db.IsOutstanding(element))
                || Postponed.InQueue(element))
                continue;
            const std::optional<TPostponeOutcome> outcome =
                ComputePostponement(element, data, Branches, GetElementPriority(element));
            if (!outcome)
                continue;
            ++c.Postponed;
            c.DelaySum += outcome->Delay;
            // The sum holds the increase alone, so a factor of 1.2 adds 0.2 and is reported as 20
            // %.
            c.FactorSum += outcome->Factor - 1;
            c.MaxIntervalPostponed = std::max(c.MaxIntervalPostponed, outcome->Interval);
            // Simulated postponements are entered too, because the stop at the priority limit and
            // the report rest on this queue; only DelayElement is left out.
            Postponed.Add(element, NotUnique);
            if (!data.Simulate)
                Db.DelayElement(element, outcome->Factor);
        }
        return true;
    }
};

} // namespace

TPostponeCounters &PostponeCounters()
{
    // One record for the whole program: RunPostponeOver clears it, the passes fill it, and
    // PostponeReport reads it afterwards. The report must therefore be made before the next run
    // starts.
    static TPostponeCounters counters;
    return counters;
}

int PriorityPostponeIncrease(bool item, double priority, const TPostponeData &d)
{
    // A straight line from the minimum interval at priority 0 to the maximum at 100. With limits 2
    // and 10 and priority 25 the result is 25 * 8 / 100 + 2 = 4 days.
    const int low = item ? d.ItemMinInterval : d.TopicMinInterval;
    const int high = item ? d.ItemMaxInterval : d.TopicMaxInterval;
    return int(Round(priority * (high - low) / 100.0)) + low;
}

std::optional<TPostponeOutcome> ComputePostponement(int element, const TPostponeData &data,
                                                    const std::vector<TPostponeData> &branches, double priority)
{
    TDatabase *db = Database();
    if (!db)
        return std::nullopt;
    TItemInfo r;
    db->GetItemInfo(element, r);
    const bool item = r.EType == etItem;
    // Only items, topics and tasks have delay parameters; templates and
    // concepts stay as they are.
    if (!item && r.EType != etTopic && r.EType != etTask)
        return std::nullopt;
    TPostponeCounters &c = PostponeCounters();
    const int elapsed = db->Today() - r.LastRepetition;
    // An overdue element counts its real waiting time and one not yet due its planned interval:
    // interval 10 gives 14 after 14 days and 10 after 4. The 1 keeps the divisions below from
    // dividing by zero.
    const int base = std::max({elapsed, int(r.Interval), 1});
    // The second pass ignores the skip conditions and the sub-branch sets, and delays by priority
    // alone. With 20 days elapsed and a delay of 5 the factor is 25 / 20 = 1.25.
    if (data.ReRun) {
        // An element repeated today has no elapsed days to scale: it takes
        // the base of the first pass and so waits the delay in days.
        const int u = elapsed > 0 ? elapsed : base;
        const int delay = PriorityPostponeIncrease(item, priority, data);
        return TPostponeOutcome{double(u + delay) / u, delay, u};
    }
    const int u = base;
    const int fi = db->GetFI(r.FI);
    const int recent = r.RecentPostpones;
    TPostponeData a;
    AdjustPostponeData(element, data, branches, a);
    // Taken before the skip tests, so the largest interval found also covers elements that are
    // then skipped.
    c.MaxIntervalFound = std::max(c.MaxIntervalFound, u);
    double factor = 1;
    if (item) {
        // Items excluded as a kind leave without being counted; ItemsSkipped counts just those
        // stopped by the thresholds below.
        if (a.SkipItems)
            return std::nullopt;
        // An interval or postpone count equal to its threshold already skips the item, while an FI
        // or priority equal to its threshold does not.
        if (u >= a.ItemSkipInterval || fi < a.ItemSkipFI || recent >= a.ItemSkipPostpone
            || priority < a.ItemPriorityDelay) {
            ++c.ItemsSkipped;
            return std::nullopt;
        }
        factor = 1 + a.ItemDelay / 100.0;
    } else {
        if (a.SkipTopics)
            return std::nullopt;
        // Here an AF equal to the threshold skips the topic, unlike the FI test for items.
        if (u >= a.TopicSkipInterval || r.AF.ToDouble() <= a.TopicSkipAF || recent >= a.TopicSkipPostpone
            || priority < a.TopicPriorityDelay) {
            ++c.TopicsSkipped;
            return std::nullopt;
        }
        factor = 1 + a.TopicDelay / 100.0;
    }
    // With u = 20 and a delay of 20 % this gives 24 - 20 = 4 days. The priority scaling that
    // follows makes 2 of them at priority 9 (0.3 * 2 * 4 = 2.4), and at priority 0 the lower bound
    // of 1 applies.
    int delay = int(Round(u * factor)) - u;
    // Elements of low priority (a high percentage) wait longer: the delay is
    // kept at 25 % and doubled at 100 %.
    delay = std::max(int(Round(std::sqrt(priority / 100) * 2 * delay)), 1);
    // The minimum is applied last and so wins if it exceeds the maximum. With limits 5 and 20, a
    // delay of 30 becomes 20 and a delay of 2 becomes 5.
    if (item)
        delay = std::max(std::min<int>(delay, a.ItemMaxInterval), int(a.ItemMinInterval));
    else
        delay = std::max(std::min<int>(delay, a.TopicMaxInterval), int(a.TopicMinInterval));
    // Only a notice: the delay is still used. It appears in simulations as well.
    if (delay > 200)
        InfoMsg(QStringLiteral("Interval increase > 200 days\r\n") + db->ElementDescription(element));
    // A simulation reports the delay before dispersal, so its averages can differ from those of
    // the real run.
    if (!data.Simulate)
        delay = std::max(MemoryServices().DisperseInterval(delay, delay / 2.0), 1);
    // The factor is worked out again from the final delay, since rounding, priority and limits
    // have moved it away from the percentage set.
    return TPostponeOutcome{double(u + delay) / u, delay, u};
}

// Works on the caller's queue itself: with TopPriority set, the queue is sorted and may come back
// without its postponed elements.
void RunPostponeOver(TQueue &queue, const TPostponeData &data)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    TPostponeCounters &c = PostponeCounters();
    c = TPostponeCounters();
    c.ItemBurdenAtStart = db->DataRecord.ItemBurden.ToDouble();
    c.TopicBurdenAtStart = db->DataRecord.TopicBurden.ToDouble();
    TSinkRestore sink;
    try {
        TProgressBox box(Services().ElementWindow().DialogOwner());
        // Leaves room for a second pass: 100 elements with a limit of 30 give 170 steps.
        const int64_t total = queue.Size + (data.TopPriority ? std::max(0, queue.Size - data.PriorityLimit) : 0);
        box.ShowWithReportExt(data.Simulate ? QStringLiteral("Simulating postpone")
                                            : QStringLiteral("Postponing repetitions"),
                              QStringLiteral("Postpone"), total, false, true);
        try {
            // Removed first, so that a run failing halfway does not leave the list of an earlier
            // run behind.
            DeleteFileSafe(subsetFile(*db, QStringLiteral("postponed.sub")));
            if (data.TopPriority) {
                box.Msg(QStringLiteral("Sorting elements by priority"));
                queue.PrioritySort();
            }
            TQueue postponed(QString(), InMemory);
            postponed.UsePositionIndex(true);
            {
                TRecordsScope records(*db);
                TBurdenScope workload(*db);
                // Read once for the whole run, since the sets come from postpone.ini and are
                // consulted for each element of the first pass.
                const std::vector<TPostponeData> branches = LoadBranchPostponeSettings(data);
                TBulkCommandScope bulk(BulkOperationRunning);
                TPass pass{*db, queue, postponed, box, branches};
                TPostponeData run = data;
                run.ReRun = false;
                // The second pass needs a completed first pass that still left too many elements.
                // If 40 of 100 were postponed with a limit of 30, 60 remain and are gone through
                // again.
                if (pass.Run(run) && data.TopPriority && notPostponed(queue, postponed) > data.PriorityLimit) {
                    run.ReRun = true;
                    pass.Run(run);
                }
            }
            const int shown = Services().ElementWindow().TheElement();
            if (shown > 0 && postponed.InQueue(shown))
                Services().ElementWindow().UpdateElementData(shown);
            // Reached after a break by the user too, so the list holds what was postponed up to
            // then.
            postponed.SaveToFile(subsetFile(*db, QStringLiteral("postponed.sub")));
            db->SaveOutstanding();
            StatisticsServices().Update();
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error running postpone"), &e);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error running postpone"), &e);
    }
}

void TMemoryModelServices::RunPostpone(TQueue &queue, const TPostponeData &data)
{
    RunPostponeOver(queue, data);
}

QString PostponeReport(bool simulated)
{
    const TPostponeCounters &c = PostponeCounters();
    const QString end = QStringLiteral("\r\n");
    QString s = (simulated ? QStringLiteral("Elements to postpone: ") : QStringLiteral("Elements postponed: "))
                + QString::number(c.Postponed) + end;
    // Guards the averages against division by zero when nothing was postponed.
    if (c.Postponed > 0) {
        s += QStringLiteral("Average delay interval: ") + FormatFloat(QStringLiteral("0.#"), c.DelaySum / c.Postponed)
             + QStringLiteral(" days") + end;
        s += QStringLiteral("Average delay: ")
             + FormatFloat(QStringLiteral("#0.#"), c.FactorSum / c.Postponed * 100) + QStringLiteral("%") + end;
        if (!simulated) {
            if (TDatabase *db = Database()) {
                s += QStringLiteral("Item burden change: ")
                     + FormatFloat(QStringLiteral("0.####"), db->DataRecord.ItemBurden.ToDouble() - c.ItemBurdenAtStart)
                     + QStringLiteral(" it./day") + end;
                s += QStringLiteral("Topic burden change: ")
                     + FormatFloat(QStringLiteral("0.####"),
                                   db->DataRecord.TopicBurden.ToDouble() - c.TopicBurdenAtStart)
                     + QStringLiteral(" el./day") + end;
            }
        }
    }
    const auto line = [&](const char *label, int value) {
        if (value > 0)
            s += QString::fromLatin1(label) + QString::number(value) + end;
    };
    line("Items skipped: ", c.ItemsSkipped);
    line("Topics skipped: ", c.TopicsSkipped);
    line("Max interval qualified: ", c.MaxIntervalPostponed);
    line("Max interval found: ", c.MaxIntervalFound);
    return s;
}

void BuildPostponeQueue(const TPostponeData &data, TQueue &queue)
{
    TDatabase *db = Database();
    // Cleared before the database test, so the caller gets an empty queue, not an old one, when no
    // database is open.
    queue.Clear(false);
    if (!db)
        return;
    switch (data.Scope) {
    case postAll:
        db->GetDescendants(1, queue);
        break;
    case postBranch:
        db->GetDescendants(data.Root, queue);
        break;
    case postBrowser:
        ReadSubsetIntoQueue(data.SubsetFile, queue);
        break;
    }
}
