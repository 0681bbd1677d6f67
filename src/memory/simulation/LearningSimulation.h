#pragma once
// The learning process of a collection played 15 years (5475 days) forward:
// the run starts from the collection's real schedule, repeats every element
// on its day with a random recall at a chosen forgetting index, schedules it
// again with the older algorithm's O-Factor matrix, and adds new items when
// the strategy asks for it. Nothing is written to the collection: the
// simulated schedule lives in a calendar in memory whose days are freed as
// soon as they have been simulated, so that the memory held is that of the
// scheduled future. The dialog (SimulationDialog.h) runs one day per posted
// message and draws the chart; the rules live here.
#include "platform/DateTime.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

inline constexpr int SimulationDays = 5475;
inline constexpr int SimulationPoints = 800;

// One simulated element.
struct TRepetition {
    int32_t ItemNo = 0;     // new items get numbers above the collection's element count
    uint8_t FI = 0;         // forgetting index in percent
    uint8_t RepNo = 0;      // repetition number, 0 for a new item
    double AF = 0;          // A-Factor; never changes during the simulation
    uint16_t Interval = 0;  // current interval in days
};

// The repetitions of one day at indexes 1..LastItem (index 0 holds nothing).
struct TDay {
    int32_t LastItem = 0;
    std::vector<TRepetition> Repetitions;
};

// The simulated schedule: one entry per simulated day (day 1 is today), null
// for a day without repetitions. Day numbers at or beyond the calendar's
// length are beyond its end.
class TSimulationCalendar {
public:
    int Length() const { return int(FDays.size()); }
    // The calendar is empty before a run loads its first day and after it
    // is finalized.
    bool Empty() const { return FDays.empty(); }
    // When d is not below the length, the calendar grows to d + 100 days.
    void ExtendCalendar(int d);
    // When d is not below the length, the calendar grows to d + extra days.
    void ExtendTo(int d, int extra);
    // Day d, allocated with LastItem 0 when missing (d within the calendar).
    TDay &Allocate(int d);
    // When k is not below the length of day d's array, it grows to k + 10.
    void ExtendDay(int d, int k);
    // Day d's LastItem; 0 beyond the calendar or for a day without
    // repetitions.
    int DayRepetitionCount(int d) const;
    // Day d, or null.
    TDay *Day(int d) const;
    // Puts a repetition at the end of day d: the calendar and the day grow
    // as needed.
    TRepetition &Append(int d);
    void FreeDay(int d);
    // Frees every day and empties the calendar.
    void Clear();
    // The days allocated and the repetition entries they hold.
    int AllocatedDays() const;
    int64_t HeldEntries() const;

private:
    std::vector<std::unique_ptr<TDay>> FDays;
};

// One element of the collection's schedule as the run takes it.
struct TScheduledElement {
    int ElementNo = 0;
    double AF = 0;
    int FI = 0; // the element's own forgetting index, 0 for the default
    int Repetitions = 0;
    int Interval = 0;
};

// What the run reads of the collection.
class TScheduleSource {
public:
    virtual ~TScheduleSource() = default;
    virtual int Today() = 0;
    virtual TDateTime DayNoToDate(int day) = 0;
    // Memorized items and the number of element records.
    virtual int ItemMemorized() = 0;
    virtual int ElementCount() = 0;
    // The oldest day the schedule still holds repetitions on.
    virtual int OldestLastDay() = 0;
    // Mean seconds per repetition.
    virtual double AverageRepetitionTime() = 0;
    // The repetitions scheduled on a day; 0 or less for none or a day the
    // schedule does not hold.
    virtual int DayBurden(int day) = 0;
    // The elements scheduled from firstDay to lastDay, items followed by
    // topics.
    virtual void ScheduledElements(int firstDay, int lastDay, std::vector<TScheduledElement> &elements) = 0;
    // The collection's committed optimisation record.
    virtual QByteArray OptimizationRecord() = 0;
};

// A schedule given as the elements due on each day number, for runs over a
// schedule that is not a collection's; the rest is the deriving class's.
class TDaySchedule : public TScheduleSource {
public:
    std::map<int, std::vector<TScheduledElement>> Days;
    int DayBurden(int day) override;
    void ScheduledElements(int firstDay, int lastDay, std::vector<TScheduledElement> &elements) override;
};

// The collection open in the program (throws EFOpenError when none is).
std::unique_ptr<TScheduleSource> CollectionSchedule();

// ln(1 - FI / 100) / ln(0.9): 1 at a forgetting index of 10, below for a
// smaller index, above for a larger one.
double ForgettingIndexFactor(int forgettingIndex);

// One simulated repetition, recall drawn as u <= 1 - FI / 100: the repetition
// number grows, or becomes 1 on a lapse; the interval grows by the O-Factor
// of the record's matrix (a first interval after a lapse or for a new item),
// scaled by the forgetting index; never less than the old interval + 1, and
// 5476 beyond the horizon. Throws ERangeError when the repetition number
// would pass 255.
void SimulateRepetition(TRepetition &entry, const QByteArray &record, double u);

// What the run asks of its dialog: drawing on the chart and stopping.
class TSimulationChart {
public:
    virtual ~TSimulationChart() = default;
    virtual void DrawBar(int x) = 0;
    virtual void DrawYearMark(int x, int year) = 0;
    // The scale grew: the scale label and the whole chart are redrawn.
    virtual void ScaleChanged() = 0;
    // A failure stopped the run.
    virtual void StopRun() = 0;
};

// The state of a run and its rules.
class TLearningSimulation {
public:
    TLearningSimulation(TScheduleSource &source, TSimulationChart &chart) : FSource(source), FChart(chart) {}

    // Settings, read at every step.
    int DefaultForgettingIndex = 10;
    bool LearnNew = true;    // otherwise only memorized elements are repeated
    bool OriginalFI = false; // the elements' own forgetting indexes
    int RepsPerDay = 0;

    // Run fields.
    uint16_t DayNo = 0;       // the last simulated day
    double MaxHPoints = 3;    // the chart value drawn at full height
    int32_t DaysPassed = 0;
    int32_t Memorized = 0;
    int32_t LastItemNo = 0;   // the last element number given out
    double AverageRepetitions = 0, AverageNewRepetitions = 0;
    int32_t RepSum = 0, NewRepSum = 0; // since the last chart point
    int32_t Step = 0;         // days per chart point
    int32_t PointNo = 0;      // the last chart point drawn
    std::array<double, SimulationPoints + 1> Points{};     // 1..800
    std::array<int32_t, SimulationPoints + 1> YearPoints{}; // 1..800, 0 for no year
    TSimulationCalendar Calendar;
    // The committed record whose O-Factor matrix the run uses.
    QByteArray Record;

    // A new run from the collection's present schedule (the calendar must
    // have been cleared): the counters start from the collection, Step from
    // the chart's width, the scale from 3.
    void Reset(int chartWidth);
    // One day: its collection repetitions, the new items of the strategy,
    // the averages, the simulation of its repetitions and its chart point.
    void RunDay();
    void LoadCollectionDay(int d);
    void AddNewItems(int d);
    void SimulateDay(int d);
    void PlotDay(int p, int n);
    int DayRepetitionCount(int d) const;
    // The value of a chart point: new items or repetitions per day.
    double PointValue() const;

    TScheduleSource &Source() { return FSource; }

private:
    TScheduleSource &FSource;
    TSimulationChart &FChart;
};
