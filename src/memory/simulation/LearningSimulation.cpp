/*
 * Simulates a collection's repetitions day by day and charts the daily workload. A schedule source
 * supplies the elements already due, from the open collection or from a prepared map of days, and
 * a calendar holds the entries waiting on each simulated day. RunDay loads the day's elements,
 * optionally fills the day up with new items, updates the averages and hands over to SimulateDay.
 * That step plots the day, gives each entry a new interval, copies it to a later day and frees the
 * current one. Reset must come before the first RunDay, as it sets the counters, the chart step
 * and the optimization record.
 */
#include "memory/simulation/LearningSimulation.h"

#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "database/Database.h"
#include "memory/MemoryModel.h"
#include "memory/older/FloatChecks.h"
#include "memory/older/OlderInterval.h"
#include "memory/older/OptimizationRecord.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

ERangeError rangeError()
{
    return ERangeError(QStringLiteral("Range check error"));
}

} // namespace

// ---- The calendar ----

void TSimulationCalendar::ExtendCalendar(int d)
{
    ExtendTo(d, 100);
}

void TSimulationCalendar::ExtendTo(int d, int extra)
{
    // Slots are added when d lies past the end, with spare room to save repeated growth: d = 150
    // with 100 extra makes 250 slots. New slots hold no day yet. Extra must be at least 1, or slot
    // d itself would not exist.
    if (d < 0)
        throw rangeError();
    if (d >= Length())
        FDays.resize(size_t(d) + size_t(extra));
}

TDay &TSimulationCalendar::Allocate(int d)
{
    if (d < 0 || d >= Length())
        throw rangeError();
    // A day is created on first use and kept on later calls. It lives on the heap, so pointers to
    // it stay valid when the calendar grows.
    std::unique_ptr<TDay> &day = FDays[size_t(d)];
    if (!day)
        day = std::make_unique<TDay>();
    return *day;
}

void TSimulationCalendar::ExtendDay(int d, int k)
{
    TDay *day = Day(d);
    if (!day || k < 0)
        throw rangeError();
    // k is an index, and entries are used from 1 to LastItem. Growing the vector may move its
    // entries, so references into this day must be taken afterwards.
    if (k >= int(day->Repetitions.size()))
        day->Repetitions.resize(size_t(k) + 10);
}

int TSimulationCalendar::DayRepetitionCount(int d) const
{
    const TDay *day = Day(d);
    return day ? day->LastItem : 0;
}

TDay *TSimulationCalendar::Day(int d) const
{
    if (d < 0 || d >= Length())
        return nullptr;
    return FDays[size_t(d)].get();
}

TRepetition &TSimulationCalendar::Append(int d)
{
    ExtendCalendar(d);
    TDay &day = Allocate(d);
    // The count rises first and is then the index of the new entry. The returned reference holds
    // until this day grows again or is freed.
    ++day.LastItem;
    ExtendDay(d, day.LastItem);
    return day.Repetitions[size_t(day.LastItem)];
}

void TSimulationCalendar::FreeDay(int d)
{
    if (d >= 0 && d < Length())
        FDays[size_t(d)].reset();
}

void TSimulationCalendar::Clear()
{
    FDays.clear();
    FDays.shrink_to_fit();
}

int TSimulationCalendar::AllocatedDays() const
{
    return int(std::count_if(FDays.begin(), FDays.end(), [](const auto &day) { return day != nullptr; }));
}

int64_t TSimulationCalendar::HeldEntries() const
{
    int64_t n = 0;
    for (const auto &day : FDays)
        if (day)
            n += int64_t(day->Repetitions.capacity());
    return n;
}

// ---- The collection as the source ----

namespace {

class TCollectionSchedule : public TScheduleSource {
public:
    explicit TCollectionSchedule(TDatabase &db) : FDb(db) {}
    int Today() override { return FDb.Today(); }
    TDateTime DayNoToDate(int day) override { return FDb.DayNoToDate(day); }
    int ItemMemorized() override { return FDb.DataRecord.ItemMemorized; }
    int ElementCount() override { return FDb.ItemInfoSize(); }
    int OldestLastDay() override { return FDb.DataRecord.OldestLastDay; }
    double AverageRepetitionTime() override { return FDb.DataRecord.ATim.ToDouble(); }
    int DayBurden(int day) override
    {
        int items = 0, topics = 0;
        return FDb.DayBurden(day, items, topics);
    }
    void ScheduledElements(int firstDay, int lastDay, std::vector<TScheduledElement> &elements) override
    {
        elements.clear();
        TQueue outstanding(QString(), InMemory), items(QString(), InMemory), topics(QString(), InMemory);
        // The range runs from firstDay to lastDay; the split into items and topics is not used
        // further.
        FDb.GetOutstanding(&outstanding, items, topics, firstDay, lastDay, false);
        elements.reserve(size_t(outstanding.Size));
        bool opened = false;
        // The information file is opened once around the loop, and the flag set here is handed to
        // the closing call.
        FDb.OpenItemInfoFile(opened);
        for (int i = 1; i <= outstanding.Size; ++i) {
            TScheduledElement e;
            e.ElementNo = outstanding.GetItem(i);
            TItemInfo record;
            FDb.GetItemInfo(e.ElementNo, record);
            e.AF = record.AF.ToDouble();
            e.FI = record.FI;
            e.Repetitions = record.Repetitions;
            e.Interval = record.Interval;
            elements.push_back(e);
        }
        FDb.CloseItemInfoFile(opened);
    }
    QByteArray OptimizationRecord() override { return FDb.OptimizationRecord; }

private:
    TDatabase &FDb;
};

} // namespace

int TDaySchedule::DayBurden(int day)
{
    // A lookup with find adds no empty day to the map.
    const auto d = Days.find(day);
    return d == Days.end() ? 0 : int(d->second.size());
}

void TDaySchedule::ScheduledElements(int firstDay, int lastDay, std::vector<TScheduledElement> &elements)
{
    elements.clear();
    // Both ends of the range are included, and elements come in order of day.
    for (auto d = Days.lower_bound(firstDay); d != Days.end() && d->first <= lastDay; ++d)
        elements.insert(elements.end(), d->second.begin(), d->second.end());
}

std::unique_ptr<TScheduleSource> CollectionSchedule()
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        throw EFOpenError(QStringLiteral("No collection is open"));
    return std::make_unique<TCollectionSchedule>(*db);
}

// ---- One repetition ----

double ForgettingIndexFactor(int forgettingIndex)
{
    // Scales an interval meant for 10 % forgetting to another index, assuming exponential
    // forgetting: 10 gives 1, 19 gives 2 because 0.81 is 0.9 squared, and 5 gives about 0.49. An
    // index of 100 gives infinity, which CheckedFinite receives in SimulateRepetition.
    return std::log(1 - forgettingIndex / 100.0) / std::log(0.9);
}

void SimulateRepetition(TRepetition &entry, const QByteArray &record, double u)
{
    // u is a draw that decides recall: with an index of 10, values up to 0.9 count as remembered.
    // A new item, with RepNo 0, comes to 1 either way.
    if (u <= 1 - entry.FI / 100.0) {
        // The number is held in eight bits and would wrap to 0 after 255.
        if (entry.RepNo == UINT8_MAX)
            throw rangeError();
        ++entry.RepNo;
    } else {
        entry.RepNo = 1;
    }
    double interval;
    // The first interval comes from the matrix cell, held in thousandths; later ones multiply the
    // old interval by the estimated factor.
    if (entry.RepNo == 1)
        interval = TOptimizationRecord(record).Cell(TOptimizationMatrix::OFM, 1, 1) / 1000.0;
    else
        interval = entry.Interval * EstimatedOFactor(record, AFactorCategory(1, entry.AF), entry.RepNo + 1.0);
    interval = CheckedFinite(interval * ForgettingIndexFactor(entry.FI));
    // Never shorter than the old interval and a day, also after a lapse.
    const int longer = entry.Interval + 1;
    // With an old interval of 10, a computed 7.4 becomes 11 and 24.6 becomes 25. The result is at
    // least 1, so SimulateDay moves an entry to a later day. Anything beyond the simulation is cut
    // to one day past its length, which is enough to drop it.
    int next;
    if (longer >= interval)
        next = longer;
    else if (interval > SimulationDays)
        next = SimulationDays + 1;
    else
        next = int(Round(interval));
    if (next > UINT16_MAX)
        throw rangeError();
    entry.Interval = uint16_t(next);
}

// ---- The run ----

void TLearningSimulation::Reset(int chartWidth)
{
    DayNo = 0;
    DaysPassed = 0;
    Memorized = FSource.ItemMemorized();
    LastItemNo = FSource.ElementCount();
    PointNo = 0;
    RepSum = NewRepSum = 0;
    AverageRepetitions = AverageNewRepetitions = 0;
    // Step is the number of days one bar stands for; a width of 0 counts as 1, and a chart wider
    // than the simulation still gets one day per bar.
    Step = std::max(SimulationDays / std::max(chartWidth, 1), 1);
    MaxHPoints = 3.0;
    Points.fill(0);
    YearPoints.fill(0);
    // Read once, so the whole run uses the same record.
    Record = FSource.OptimizationRecord();
}

void TLearningSimulation::RunDay()
{
    if (DayNo == UINT16_MAX)
        throw rangeError();
    ++DayNo;
    const int d = DayNo;
    LoadCollectionDay(d);
    // Counted before new items are added, so a covers just the repetitions already due and b what
    // is missing up to RepsPerDay: 30 due of 50 planned gives 20 new ones.
    const int a = DayRepetitionCount(d);
    RepSum += a;
    const int b = LearnNew ? std::max(RepsPerDay - a, 0) : 0;
    NewRepSum += b;
    if (LearnNew)
        AddNewItems(d);
    ++DaysPassed;
    // The old mean is weighted by the days before this one: a mean of 10 over two days, then 16,
    // gives (2 x 10 + 16) / 3 = 12.
    AverageRepetitions = ((DaysPassed - 1) * AverageRepetitions + a) / DaysPassed;
    AverageNewRepetitions = ((DaysPassed - 1) * AverageNewRepetitions + b) / DaysPassed;
    // Comes last because it plots the sums updated above and frees the day.
    SimulateDay(d);
}

void TLearningSimulation::LoadCollectionDay(int d)
{
    const int day = FSource.Today() + d - 1;
    // The first day skips this test, as overdue elements may exist when today itself has none.
    if (d >= 2 && FSource.DayBurden(day) <= 0)
        return;
    // On the first day every overdue repetition lands on today.
    const int first = d == 1 ? FSource.OldestLastDay() : day;
    std::vector<TScheduledElement> elements;
    FSource.ScheduledElements(first, day, elements);
    for (auto e = elements.rbegin(); e != elements.rend(); ++e) {
        // Checked before the casts below, which would silently cut larger numbers.
        if (e->Repetitions < 0 || e->Repetitions > UINT8_MAX || e->Interval < 0 || e->Interval > UINT16_MAX
            || e->FI < 0 || e->FI > UINT8_MAX)
            throw rangeError();
        TRepetition &entry = Calendar.Append(d);
        entry.ItemNo = e->ElementNo;
        entry.AF = e->AF;
        // An element's own index is used if that is wanted and it is not 0; otherwise the default
        // applies.
        entry.FI = uint8_t(OriginalFI && e->FI != 0 ? e->FI : DefaultForgettingIndex);
        entry.RepNo = uint8_t(e->Repetitions);
        entry.Interval = uint16_t(e->Interval);
    }
}

void TLearningSimulation::AddNewItems(int d)
{
    try {
        Calendar.ExtendTo(d, 10);
        TDay &day = Calendar.Allocate(d);
        // With 30 entries and 50 planned, slots 31 to 50 are filled, matching the count b in
        // RunDay.
        for (int k = day.LastItem + 1; k <= RepsPerDay; ++k) {
            Calendar.ExtendDay(d, k);
            ++Memorized;
            ++LastItemNo;
            TRepetition &entry = day.Repetitions[size_t(k)];
            entry.ItemNo = LastItemNo;
            entry.FI = uint8_t(DefaultForgettingIndex);
            // Repetition 0 and interval 0 mark an item not yet seen; SimulateRepetition turns them
            // into repetition 1 and an interval of at least a day.
            entry.RepNo = 0;
            entry.AF = 2.5;
            entry.Interval = 0;
        }
        // A day that already held more repetitions is cut: those above the
        // planned number leave the simulation.
        day.LastItem = RepsPerDay;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error simulating the learning procedure"), &e);
    }
}

int TLearningSimulation::DayRepetitionCount(int d) const
{
    try {
        return Calendar.DayRepetitionCount(d);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error checking the number of repetitions on Day #%1").arg(d), &e);
        return 0;
    }
}

void TLearningSimulation::SimulateDay(int d)
{
    try {
        const int n = DayRepetitionCount(d);
        PlotDay(DaysPassed, n);
        if (n > 0) {
            TDay *day = Calendar.Day(d);
            // Appending may grow the calendar while day and entry are in use. Both stay valid,
            // because the day is a separate heap object and t is later than d, so this day's own
            // entries do not move.
            for (int i = 1; i <= n; ++i) {
                TRepetition &entry = day->Repetitions[size_t(i)];
                SimulateRepetition(entry, Record, Random());
                const int t = entry.Interval + d;
                // Entries due after the last simulated day are not copied and leave the run.
                if (t <= SimulationDays)
                    Calendar.Append(t) = entry;
            }
            Calendar.FreeDay(d);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error simulating repetitions on day %1").arg(d), &e);
    }
}

double TLearningSimulation::PointValue() const
{
    // The mean per day over the bar's days: a sum of 120 with Step 10 gives 12. When new items are
    // learned, the chart shows those alone.
    return (LearnNew ? NewRepSum : RepSum) / double(Step);
}

void TLearningSimulation::PlotDay(int p, int n)
{
    try {
        const QDate date = DateTimeToQDateTime(FSource.DayNoToDate(FSource.Today() + p - 1)).date();
        // Stops at the last point, so the index raised below stays within SimulationPoints.
        if (PointNo >= SimulationPoints)
            return;
        // The mark for the coming year goes on the bar last completed, so at least one must exist.
        if (date.month() == 12 && date.day() == 31 && PointNo >= 1) {
            YearPoints[size_t(PointNo)] = date.year() + 1;
            FChart.DrawYearMark(PointNo, date.year() + 1);
        }
        // A bar is finished on each Step-th day; with Step 10, on days 10, 20 and so on.
        if (Step <= 0 || p % Step != 0)
            return;
        ++PointNo;
        // The value is taken before the sums are cleared for the next bar.
        const double value = PointValue();
        RepSum = NewRepSum = 0;
        Points[size_t(PointNo)] = value;
        if (value > MaxHPoints) {
            // The scale is raised before the bar is drawn, so the chart learns of it first.
            MaxHPoints = double(Round(value));
            FChart.ScaleChanged();
        }
        FChart.DrawBar(PointNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error plotting graph\r\nDay=%1\r\nReps=%2\r\nPoint=%3").arg(p).arg(n).arg(PointNo),
                    &e);
        // A failure in plotting also asks the chart to end the run.
        FChart.StopRun();
    }
}
