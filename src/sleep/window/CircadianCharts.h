#pragma once
// The Circadian, Phase shift and Distribution pages of the sleep window and
// the "Recursive PRC" export: where sleep falls in the day, how it moves from
// day to day, and how long its blocks are.
#include "sleep/window/ResearchPages.h"

#include <QString>
#include <array>
#include <vector>

class QImage;
class TGraph;
class TSleepClass;
class TSleepForm;

// ---- Coordinates of the two drawn pages (W, H: the paint box's size) ----
int CircadianHourX(double hour, int W);
// A length in hours, capped at 10.
int CircadianLengthY(double length, int H);
int PhaseShiftHourY(double hour, int H);

// ---- Circadian page ----
struct T24StatRecord {
    double Sum = 0; // hours
    int count = 0;
};
// Entry k - 1 is hour class k.
using TCircadianGraph = std::array<T24StatRecord, 25>;
struct TCircadianDot {
    double Hour;   // on the clock or from arising
    double Length; // hours
};
// The blocks of days From..To of source (swapped when reversed; below 1: the
// source's own first or last day; never past the last statistics day) as dots
// at their starting hour, on the clock or counted from the last waking, and
// the average length and count per hour class. Returns the dots.
std::vector<TCircadianDot> CircadianDots(const TSleepClass &source, int From, int To, bool ClockHours,
                                         bool Consolidate, TCircadianGraph &graph);
void PaintCircadianChart(QImage &canvas, const TSleepClass &source, int From, int To, bool ClockHours,
                         bool SleepData, bool Consolidate, int &BlocksShown);

// ---- Phase shift page ----
struct TPhaseShiftDot {
    double WakeHour;
    double Start, End;       // hours of the day
    double RelStart, RelEnd; // hours from the waking, 0..24
    bool Nap;
};
// The blocks of the 24 hours after each day's waking, added to graph.
std::vector<TPhaseShiftDot> PhaseShiftDots(bool Consolidate, TPhaseShiftGraph &graph);
// The class average of one curve as drawn (the class hour added and wrapped
// into 0..24 unless Relative); false for a class without cases.
bool PhaseShiftCurvePoint(double sum, int count, int cls, bool Relative, double &hour);
void PaintPhaseShiftChart(QImage &canvas, bool Consolidate, bool ClearStart, bool ClearFinish, bool Relative);

// ---- Distribution page ----
// Blocks of the sleep log by length in whole minutes (index 720: 720 or
// more; at least 1).
using TBlockLengthCounts = std::array<int, 721>;
TBlockLengthCounts CountBlockLengths();
void FillDistributionGraph(TGraph &graph, const TBlockLengthCounts &counts, bool LogScale);

// ---- Recursive PRC ----
struct TPrcRow {
    double Delay; // hours
    double Shift; // hours, average
    int Count;
};
// The average phase shift of the next waking by the delay of retiring against
// its smoothed hour, in 41 classes of the square root of the delay.
std::vector<TPrcRow> RecursivePRC();
// Writes the table to file (header line and one line per class).
void WriteRecursivePRC(const QString &file, const std::vector<TPrcRow> &rows);
// The File > Export > Recursive PRC command.
void ExportRecursivePRC(TSleepForm &form);

// Builds the three pages' tool bars and paint handlers on the window.
void InstallCircadianPages(TSleepForm &form);
void ShowDistribution(TSleepForm &form);
