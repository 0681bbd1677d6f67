// Mercy rescheduling: the computation of the plan and the run.
#include "memory/scheduling/Mercy.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "core/text/NumberDateFormat.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/BulkCommand.h"
#include "database/FileScopes.h"
#include "memory/MemoryServices.h"
#include "memory/priority/Priority.h"
#include "memory/older/OlderServices.h"
#include "memory/scheduling/RepetitionSort.h"
#include "core/Scopes.h"
#include "database/seams/StatisticsServices.h"

#include <algorithm>

namespace {

// Works out how many elements to spread over how many days, then gives them their new days.
// BindMercyPlan connects a plan to the open collection and must come before Compute, which derives
// the remaining values from the one that drives: straight division when a period is given, a
// day-by-day walk when the elements per day are given. RunMercyRescheduling takes the finished
// plan, collects the elements, orders them by the criteria mode and deals them out in equal daily
// portions.
const QString ShortDate = QStringLiteral("c");
const QString LongDate = QStringLiteral("mmm d, yyyy");

// An edit's number as a 16-bit unsigned value; nothing when unreadable.
std::optional<int> readWord(const QString &text)
{
    int64_t value = 0;
    if (!TryStrToInt64(text.trimmed(), value))
        return std::nullopt;
    // Keeps the low 16 bits only, so 70000 is read as 70000 - 65536 = 4464; the caller applies its
    // own limits afterwards.
    return int(uint16_t(value));
}

int ceilDiv(int a, int b)
{
    // Rounds up for a of 1 or more: 10 over 3 gives 9 / 3 + 1 = 4, and 9 over 3 gives 8 / 3 + 1 =
    // 3. Callers handle a of 0 themselves, as the formula would mostly give 1 for it; b must not
    // be 0.
    return (a - 1) / b + 1;
}

} // namespace

TMercyPlan &MercyPlan()
{
    static TMercyPlan plan;
    return plan;
}

int TMercyPlan::day(int d) const
{
    const int w = Workload ? Workload(d) : 0;
    return std::max(w, 0);
}

void TMercyPlan::ReadEdits(const QString &perDay, bool perDayChanged, const QString &period, bool periodChanged,
                           const QString &collecting, bool collectingChanged)
{
    // The tests run in a fixed order and the last match wins: with several edits flagged, the
    // collecting period beats the rescheduling period, which beats the elements per day. With none
    // flagged the earlier driver stays.
    if (perDayChanged)
        Driver = mdElementsPerDay;
    if (periodChanged)
        Driver = mdReschedulingPeriod;
    if (collectingChanged)
        Driver = mdCollectingPeriod;
    // All three texts are read whether flagged or not, and an unreadable one leaves its value as
    // it was. The period is held at 1 or more because it is used as a divisor.
    if (const auto n = readWord(perDay))
        N = std::min(*n, 5000);
    if (const auto r = readWord(period))
        R = uint16_t(std::clamp(*r, 1, 3650));
    if (const auto g = readWord(collecting))
        G = uint16_t(std::min(*g, 3650));
}

void TMercyPlan::Compute()
{
    if (Driver != mdElementsPerDay) {
        ComputeFromPeriod();
        return;
    }
    if (Variant == mmSubset) {
        // No elements per day would never end: it counts as one.
        A = SubsetSize;
        const int perDay = std::max(N, 1);
        // A subset has no daily workload to walk, so the period is a plain division: 95 elements
        // at 10 per day take 10 days. The clamp keeps the result within the 16 bits of R.
        R = uint16_t(std::clamp(A <= 0 ? 1 : ceilDiv(A, perDay), 1, 65535));
        G = R;
        return;
    }
    if (F)
        FutureWalk();
    else
        PlainWalk();
}

void TMercyPlan::ComputeFromPeriod()
{
    // The collecting period equals the rescheduling period unless future repetitions are
    // considered, and even then it may not be shorter.
    if (!F || G < R)
        G = R;
    if (Variant == mmSubset) {
        A = SubsetSize;
    } else {
        A = 0;
        // Today counts as the first day of the period, hence the - 1: with G of 1 the sum ends
        // with today.
        for (int d = D0; d <= Today + G - 1; ++d)
            A += day(d);
    }
    // Rounded up so that R days are enough: 95 elements over 10 days need 10 per day, the last day
    // taking the 5 left over.
    N = A <= 0 ? 0 : ceilDiv(A, R);
}

void TMercyPlan::TooLong(const QString &format)
{
    InfoMsg(QStringLiteral("Too long schedule\r\nPeriod over ") + QString::number(MercyLongestPeriod)
            + QStringLiteral(" days") + QStringLiteral("\r\n") + QStringLiteral("Beyond ")
            + (DateText ? DateText(Today + MercyLongestPeriod - 1, format) : QString()));
    // The driver changes too, so a later Compute without new edits starts from the longest period
    // and does not repeat the walk that failed.
    Driver = mdReschedulingPeriod;
    R = MercyLongestPeriod;
    ComputeFromPeriod();
}

// Finds the first day on which N per day has absorbed the overdue elements and the days' own
// workload. With 25 overdue, 5 due on each day and N of 20, today leaves 25 + 5 - 20 = 10 and
// tomorrow 10 + 5 - 20 = -5, so R is 2.
bool TMercyPlan::PlainWalk()
{
    int backlog = 0, capacity = 0;
    for (int d = std::min(D0, Today);; ++d) {
        // With N no larger than the daily workload the backlog might never clear; this limit is
        // what ends the loop.
        if (d - Today + 1 > MercyLongestPeriod) {
            TooLong(ShortDate);
            return false;
        }
        const int w = day(d);
        if (d < Today) {
            backlog += w;
            continue;
        }
        capacity += N;
        backlog += w - N;
        if (backlog <= 0) {
            // The backlog is zero or negative here, so adding it takes the unused room off the
            // last day: 40 - 5 = 35 elements in the example above.
            A = capacity + backlog;
            R = uint16_t(d - Today + 1);
            G = F ? std::max(G, R) : R;
            return true;
        }
    }
}

// Differs from PlainWalk in taking the whole collecting period into the backlog at once, so that
// later repetitions can fill earlier days. With 50 elements in 10 days and N of 20, the backlog
// goes 30, 10, -10: A is 60 - 10 = 50, R is 3 and G stays 10.
bool TMercyPlan::FutureWalk()
{
    int backlog = 0, capacity = 0;
    for (int d = D0; d <= Today + G - 1; ++d)
        backlog += day(d);
    for (int d = std::min(D0, Today);; ++d) {
        if (d - Today + 1 > MercyLongestPeriod) {
            TooLong(LongDate);
            return false;
        }
        // Days within the collecting period are already in the backlog; only days past its end are
        // added here, or they would count twice.
        if (d > Today + G - 1)
            backlog += day(d);
        if (d < Today)
            continue;
        capacity += N;
        backlog -= N;
        if (backlog <= 0) {
            A = capacity + backlog;
            R = uint16_t(d - Today + 1);
            G = std::max(G, R);
            return true;
        }
    }
}

QString TMercyPlan::Summary() const
{
    const QString end = DateText ? DateText(Today + R - 1, ShortDate) : QString();
    return QStringLiteral("\r\nChoosing OK will result in rescheduling ") + QString::number(A)
           + QStringLiteral(" elements collected from a collecting period of ") + QString::number(G)
           + QStringLiteral(" day(s)") + QStringLiteral(" in a period from today till ") + end
           + QStringLiteral(" with ") + QString::number(N) + QStringLiteral(" repetitions per day.");
}

void BindMercyPlan(TMercyPlan &plan, TMercyVariant variant, TQueue *subset)
{
    // The variant and the subset size are set even without an open collection; the dates and the
    // two functions then keep what they had.
    plan.Variant = variant;
    plan.SubsetSize = subset ? subset->Size : 0;
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    plan.Today = db->Today();
    plan.D0 = db->DataRecord.OldestLastDay;
    // Both functions hold the plain database pointer, and the plan outlives the window, so it has
    // to be bound anew before use with another database object.
    plan.Workload = [db](int d) {
        int items = 0, topics = 0;
        return db->DayBurden(d, items, topics);
    };
    plan.DateText = [db](int d, const QString &format) {
        return format == ShortDate ? db->DayNoToShortDate(d) : FormatDateTime(format, db->DayNoToDate(d));
    };
}

int RunMercyRescheduling(TMercyPlan &plan, TQueue *subset)
{
    TDatabase *db = Database();
    if (!db || !db->Opened() || plan.A <= 0)
        return 0;
    int rescheduled = 0;
    TSinkRestore sink;
    try {
        TProgressBox box(Services().ElementWindow().DialogOwner());
        // The total is twice A because the same counter runs through two passes, reading the
        // criteria and scheduling.
        box.ShowWithReportExt(QStringLiteral("Mercy rescheduling"), QStringLiteral("Mercy rescheduling"),
                              2 * int64_t(plan.A), false, true);
        box.Report(QStringLiteral("Rescheduling elements"), false);
        TRecordsScope records(*db);
        int64_t done = 0;
        // Collect.
        TQueue collected(QString(), InMemory);
        if (plan.Variant == mmSubset && subset) {
            collected.AddQueue(*subset, NotUnique);
        } else {
            TQueue items(QString(), InMemory), topics(QString(), InMemory);
            db->GetOutstanding(&collected, items, topics, plan.D0, plan.Today + plan.G - 1, false);
        }
        const TMercyCriteriaSettings criteria = CurrentMercyCriteria();
        const TMercyWeights weights{criteria.Importance, criteria.Lateness, criteria.Investment, criteria.Easiness,
                                    criteria.Recency, uint8_t(criteria.Mode)};
        std::vector<int32_t> elements(size_t(collected.Size), 0), keys(size_t(collected.Size), 0);
        for (int p = 1; p <= collected.Size; ++p) {
            if (++done % 3000 == 0)
                box.ShowDone(double(done));
            const int32_t element = collected.GetItem(p);
            // A deleted element leaves a zero in its slot, which keeps the positions aligned with
            // the keys and is passed over when scheduling.
            if (db->IsDeleted(element))
                continue;
            elements[size_t(p - 1)] = element;
            if (criteria.Mode == 0 || criteria.Mode == 1) {
                TItemOptimizationData data = db->GetOptimizationData(element);
                TMercyCriteria parts{};
                const int32_t ordinal =
                    ComputeMercyOrdinals(data, plan.R, weights, GetElementPriority(element), parts);
                // Mode 1 reverses the order by mirroring the key: 250000 becomes 750000, and the
                // same sort serves both modes.
                keys[size_t(p - 1)] = criteria.Mode == 0 ? ordinal : 1000000 - ordinal;
            }
        }
        // Order.
        if (criteria.Mode == 0 || criteria.Mode == 1) {
            // Only the first A elements are sorted and the rest keep their places. The smaller of
            // the two sizes keeps the iterators inside the vector when fewer were collected.
            const size_t first = std::min(elements.size(), size_t(plan.A));
            std::vector<int32_t> head(elements.begin(), elements.begin() + qsizetype(first));
            std::vector<int32_t> headKeys(keys.begin(), keys.begin() + qsizetype(first));
            SortByKeys(head, headKeys);
            std::copy(head.begin(), head.end(), elements.begin());
        } else if (criteria.Mode == 3) {
            TQueue shuffled(QString(), InMemory);
            for (size_t i = 0; i < elements.size(); ++i)
                shuffled.SetItem(int(i) + 1, elements[i]);
            shuffled.Randomize();
            for (size_t i = 0; i < elements.size(); ++i)
                elements[i] = shuffled.GetItem(int(i) + 1);
        }
        // Schedule.
        {
            TBulkCommandScope bulk(BulkOperationRunning);
            TBurdenScope workload(*db);
            // Worked out again from A and R instead of taking N, which evens out the days: 35
            // elements over 2 days go 18 and 17, even if the user asked for 20 per day. Rounding
            // up can leave the last days empty: 5 over 4 days go 2, 2, 1, 0.
            const int perDay = ceilDiv(plan.A, plan.R);
            for (int j = 1; j <= plan.R; ++j) {
                const int dayNo = plan.Today + j - 1;
                box.Report(QStringLiteral("Scheduling repetitions on ") + db->DayNoToShortDate(dayNo), false);
                for (int p = (j - 1) * perDay + 1; p <= j * perDay && p <= int(elements.size()); ++p) {
                    if (++done % 4000 == 0)
                        box.ShowDone(double(done));
                    if (const int32_t element = elements[size_t(p - 1)]; element != 0) {
                        db->RescheduleElement(element, dayNo);
                        ++rescheduled;
                    }
                }
            }
            DayFigures.MaxOutstanding = db->OutstandingCount(false) + (db->Drill ? db->Drill->Size : 0);
        }
        db->SaveOutstanding();
        db->WriteDatabaseInfoFile(false);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error in mercy rescheduling"), &e);
    }
    // The refresh follows after an error as well, since some elements may already have new days;
    // the returned count includes those.
    Services().MainWindow().OpenWorkload();
    StatisticsServices().Update();
    const int shown = Services().ElementWindow().TheElement();
    if (shown > 0)
        Services().ElementWindow().UpdateElementData(shown);
    return rescheduled;
}
