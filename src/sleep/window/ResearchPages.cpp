/*
 * Turns sleep-log, activity and repetition data into averages per category and puts them on the
 * sleep window's one shared graph. The Napping, Learning and Consolidation fills follow one order:
 * clear the scratch categories, add cases, average, start the graph, copy the points, then fit a
 * curve over what the earlier steps left. They share ResearchSums and ResearchCounts, so one fill
 * must end before another begins. The REM fill takes its points from the sleep research
 * computation instead. The paint functions run a fill and then hand the graph to the page's paint
 * box. AddOptimumHoursCase stands apart and adds one block to a table its caller owns.
 */
#include "sleep/window/ResearchPages.h"

#include "core/Messages.h"
#include "core/numeric/Numeric.h"
#include "core/numeric/Regression.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "database/seams/MemoryServices.h"
#include "memory/history/HistoryCollection.h"
#include "platform/Rounding.h"
#include "platform/widgets/PaintBox.h"
#include "sleep/window/AlertnessCharts.h"
#include "sleep/SleepData.h"
#include "sleep/window/SleepForm.h"
#include "sleep/SleepMeasures.h"
#include "sleep/window/SleepPages.h"
#include "sleep/research/SleepResearch.h"
#include "sleep/SleepStatistics.h"
#include "sleep/SleepUnit.h"
#include "statistics/graphs/Graph.h"

#include <QLabel>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

constexpr double Hour = 1.0 / 24;

// Clears 0 to last inclusive, hence the + 1 in the end position. Entries above last keep what an
// earlier fill left there, so the later steps of a fill must use the same last.
void clearCategories(int last)
{
    std::fill(ResearchSums.begin(), ResearchSums.begin() + last + 1, 0.0);
    std::fill(ResearchCounts.begin(), ResearchCounts.begin() + last + 1, 0.0);
}

// Categories above last are pooled in last; there is no lower bound, so callers pass 0 or more.
// The weight goes to the count alone, so value must already be multiplied by it: an 80 of weight 5
// is passed as 400 and averages back to 80.
void addCase(int category, int last, double value, double weight = 1)
{
    category = std::min(category, last);
    ResearchSums[category] += value;
    ResearchCounts[category] += weight;
}

// Divides in place, so it may run only once, after the last addCase. An empty category keeps count
// 0, which is how fillPoints recognizes it.
void averageCategories(int last)
{
    for (int c = 0; c <= last; ++c)
        if (ResearchCounts[c] > 0)
            ResearchSums[c] /= ResearchCounts[c];
}

// yMin is passed high (1000 or 100) and YMax starts at 0 so that fillPoints can narrow them to the
// data. If no point is filled, YMin stays above YMax, and callers test for that.
void startGraph(TGraph &g, const QString &xLabel, const QString &yLabel, int count, double yMin)
{
    g.GraphInit();
    g.XLabel = xLabel;
    g.YLabel = yLabel;
    g.Descriptions.clear();
    g.XFormat = xfNumber;
    g.Count = static_cast<uint16_t>(count);
    g.YMin = yMin;
    g.YMax = 0;
    g.Connect = true;
    g.VertLine = 0;
}

// Points 1..count from categories 1..count, point j at x = j x step; a
// category without cases leaves its point without value and weight.
void fillPoints(TGraph &g, int count, double step)
{
    for (int j = 1; j <= count; ++j) {
        g.X[j] = j * step;
        // X is already set here, but Y and C keep whatever the caller stored before; the Napping
        // anchor in point 1 relies on this.
        if (ResearchCounts[j] <= 0)
            continue;
        g.Y[j] = ResearchSums[j];
        g.C[j] = ResearchCounts[j];
        g.YMin = std::min(g.YMin, g.Y[j]);
        g.YMax = std::max(g.YMax, g.Y[j]);
    }
}

// The weighted regression line as approximation 1, kept within the y range.
void regressionLine(TGraph &g, double &a, double &b)
{
    a = 0;
    b = 0;
    WeightedLinearRegression(g.X, g.Y, g.C, g.Count, a, b);
    // std::clamp needs YMin <= YMax, so callers settle the range of an empty chart before they
    // come here.
    for (int j = 1; j <= g.Count; ++j)
        g.Apx1[j] = std::clamp(a + b * g.X[j], g.YMin, g.YMax);
    g.approx1 = true;
}

void xRange(TGraph &g, double xMax)
{
    g.XMin = 0;
    g.XMax = xMax;
    MinMax2Calibrations(g.XMin, g.XMax, g.XCalibrations);
}

// Ends a page build: the graph on the page's paint box, painted.
void showOn(TSleepForm &form, TSleepPage page)
{
    TPaintBox *box = PageGraphBox(form, page);
    form.Graph->PaintBox = box;
    if (box)
        box->Invalidate();
}

} // namespace

void FillREMGraph(TGraph &g)
{
    ComputeSleepResearch(2);
    startGraph(g, QStringLiteral("REM Coefficient [min]"), QStringLiteral("Recall [%]"), ResearchCategories, 0);
    SetRecallAxes(g, 25);
    double deviation = 0;
    FillAlertnessGraph(g, deviation, g.YMin, g.YMax);
    // Class 1 stands at 0 minutes, class 2 at 10 and class 25 at 240, one step lower than the j x
    // step rule of fillPoints.
    for (int i = 1; i <= ResearchCategories; ++i)
        g.X[i] = 10.0 * (i - 1);
}

void FillNappingGraph(TGraph &g)
{
    // 54 thirds of an hour are the 18 hours at which the x axis ends.
    constexpr int Last = 54;
    clearCategories(Last);
    if (SleepLog)
        for (int d = std::max(1, SleepLog->DayOne); d <= static_cast<int>(SleepStatistics.size()); ++d) {
            double night = 0, naps = 0;
            SleepLengthData(d, night, naps);
            // A night of 7.4 hours gives 22.2 and so category 22, drawn at 7.33 hours; the nap
            // hours become minutes.
            addCase(static_cast<int>(Round(night * 3)), Last, naps * 60);
        }
    averageCategories(Last);
    startGraph(g, QStringLiteral("Sleep length [hours]"), QStringLiteral("Nap length [min]"), Last, 1000);
    // The anchor of the fit: no night sleep, four hours of naps.
    g.X[1] = 0;
    g.Y[1] = 240;
    // The large weight lets the anchor hold the fit near 240 minutes against the far smaller day
    // counts.
    g.C[1] = 1000;
    // Replaces the starting range of startGraph, so fillPoints can only widen it around the
    // anchor.
    g.YMin = g.YMax = 240;
    fillPoints(g, Last, 1.0 / 3);
    // fillPoints has moved point 1 to a third of an hour even without cases, so the anchor goes
    // back to zero sleep. When category 1 has cases, they have replaced the anchor.
    if (ResearchCounts[1] <= 0)
        g.X[1] = 0;
    double a = 0, b = 0;
    ExponentialRegression(g.X, g.Y, g.C, Last, a, b);
    // The fit has the form y = exp(a + b * x).
    for (int j = 1; j <= Last; ++j)
        g.Apx1[j] = SafeExp(b * g.X[j] + a);
    g.approx1 = true;
    MinMax2Calibrations(g.YMin, g.YMax, g.YCalibrations);
    g.XMin = 1;
    g.XMax = 18;
    g.XCalibrations = 18;
    g.XDec = g.YDec = 0;
    // The anchor served the fit only and is no measurement, so it is taken out again once the
    // curve has been computed.
    if (ResearchCounts[1] <= 0)
        g.X[1] = g.Y[1] = g.C[1] = 0;
}

void FillLearningGraph(TGraph &g, bool PriorSleep)
{
    // 9 whole hours of prior sleep, or 15 fifths of an hour, which are the 3 hours of the learning
    // axis.
    const int last = PriorSleep ? 9 : 15;
    clearCategories(last);
    if (SleepLog && ActivityTimeline) {
        // Only days covered by both the sleep log and the activity timeline are used, also for the
        // prior-sleep chart.
        const int first = std::max({1, SleepLog->DayOne, ActivityTimeline->DayOne});
        const int end = std::min(SleepLog->Size(), ActivityTimeline->Size());
        for (int d = first; d <= end; ++d) {
            if (!HasStatistics(d))
                continue;
            const TDateTime R = DayStatistics(d)._Retire;
            if (!IsSleepDateTime(R))
                continue;
            const double night = TotalBlockHours(SleepLog->GetBlocksInRange(R, R + 11 * Hour));
            // The night sleep starting at R is not part of the sleep before it.
            const double prior =
                TotalBlockHours(SleepLog->GetBlocksInRange(R - 30 * Hour, R - 1.0 / 86400));
            if (PriorSleep) {
                addCase(static_cast<int>(Round(prior)), last, night);
            } else if (prior >= 7 && prior <= 12) {
                // The bounds of 7 and 12 hours are inclusive. Learning of 1.2 hours gives category
                // 6, which fillPoints puts back at x = 1.2.
                const double learning = TotalBlockHours(ActivityTimeline->GetBlocksInRange(R - 8 * Hour, R));
                addCase(static_cast<int>(Round(learning * 5)), last, night);
            }
        }
    }
    averageCategories(last);
    startGraph(g, PriorSleep ? QStringLiteral("Prior sleep in 30 hours [hours]") : QStringLiteral("Prior learning [hours]"),
               QStringLiteral("Sleep length [hours]"), last, 1000);
    fillPoints(g, last, PriorSleep ? 1.0 : 0.2);
    // Without cases YMin is still 1000 and YMax 0; both become 0 so that the calibration and the
    // clamp of the regression line get an ordered range.
    if (g.YMin > g.YMax)
        g.YMin = g.YMax = 0;
    MinMax2Calibrations(g.YMin, g.YMax, g.YCalibrations);
    xRange(g, PriorSleep ? 9 : 3);
    g.XDec = g.YDec = 1;
    if (!PriorSleep) {
        double a = 0, b = 0;
        regressionLine(g, a, b);
        g.Descriptions = QStringLiteral("Sleep=") + FormatFloat(QStringLiteral("0.##"), b) +
                         QStringLiteral("*Learning+") + FormatFloat(QStringLiteral("0.##"), a);
    }
}

void FillConsolidationGraph(TGraph &g)
{
    constexpr int Last = 100;
    clearCategories(Last);
    int64_t repetitionCases = 0, consolidationCases = 0;
    const int lastDay = HistoryCollection().DataRecord.OldestLastDay;
    for (int n = 1; n <= lastDay; ++n) {
        double R = -1, C = -1;
        int n0 = 0, total0 = 0, n1 = 0, w = 0;
        MemoryServices().GetRetentionForDay(false, n, R, n0, total0);
        MemoryServices().GetRetentionForDay(true, n, C, n1, w);
        repetitionCases += n0;
        consolidationCases += n1;
        // A negative R or C leaves the day out of the averages, but its cases are already in the
        // totals of the description.
        if (R < 0 || C < 0)
            continue;
        // Both ways weigh by w, the count of the consolidation call: C = 0.9 with w = 200 adds
        // 18000 to the sum and 200 to the count, which averages to 90 percent.
        if (ConsolidationOrientation)
            addCase(static_cast<int>(Round(100 * R)), Last, w * C * 100, w);
        else
            addCase(static_cast<int>(Round(100 * C)), Last, w * R * 100, w);
    }
    // Averages here rather than in averageCategories, because categories of 3000 cases or fewer
    // must be emptied. The counts are cut to a tenth, so 4500 becomes 450; scaling them all alike
    // leaves the weighted line the same but for rounding.
    for (int c = 0; c <= Last; ++c) {
        if (ResearchCounts[c] > 3000) {
            ResearchSums[c] /= ResearchCounts[c];
            ResearchCounts[c] = static_cast<double>(Round(ResearchCounts[c] / 10));
        } else {
            ResearchSums[c] = ResearchCounts[c] = 0;
        }
    }
    const QString recall = QStringLiteral("Recall [%]"), consolidation = QStringLiteral("Consolidation [%]");
    startGraph(g, ConsolidationOrientation ? recall : consolidation,
               ConsolidationOrientation ? consolidation : recall, Last, 100);
    g.Descriptions = QStringLiteral("Repetition cases: ") + FormatFloat(QStringLiteral("###,###,##0"), repetitionCases) +
                     QStringLiteral(" (Consolidation: ") +
                     FormatFloat(QStringLiteral("###,###,##0"), consolidationCases) + QStringLiteral(")");
    fillPoints(g, Last, 1);
    if (g.YMin > g.YMax)
        g.YMin = g.YMax = 0;
    MinMax2Calibrations(g.YMin, g.YMax, g.YCalibrations);
    double a = 0, b = 0;
    regressionLine(g, a, b);
    xRange(g, 100);
    g.XDec = g.YDec = 1;
}

void PaintREMPage(TSleepForm &form)
{
    FillREMGraph(*form.Graph);
    if (QLabel *label = PageReadout(form, spREM))
        label->setText(QStringLiteral("   Repetition Cases: %1").arg(ResearchCases));
    showOn(form, spREM);
}

void PaintNappingPage(TSleepForm &form)
{
    FillNappingGraph(*form.Graph);
    showOn(form, spNapping);
}

void PaintLearningPage(TSleepForm &form)
{
    FillLearningGraph(*form.Graph, false);
    showOn(form, spLearning);
}

// Shares the Learning page's paint box, so that page shows whichever of the two charts was painted
// last.
void PaintPriorSleepPage(TSleepForm &form)
{
    FillLearningGraph(*form.Graph, true);
    showOn(form, spLearning);
}

void PaintConsolidationPage(TSleepForm &form)
{
    FillConsolidationGraph(*form.Graph);
    showOn(form, spConsolidation);
}

// The end comes before the start in the parameters; swapping them changes the class of the block.
void AddOptimumHoursCase(TPhaseShiftGraph &graph, double RelEnd, double RelStart, double WakeHour)
{
    // Each class spans 1.6 hours: waking at 7 gives 4.375, cut to 4, so class 5. An hour of
    // exactly 24 gives 16, which is reported and counted in class 15.
    int k = static_cast<int>(Trunc(WakeHour / 24 * PhaseShiftClasses)) + 1;
    if (k < 1 || k > PhaseShiftClasses) {
        ErrorMsg(QStringLiteral("Wrong phase category estimation: %1").arg(k));
        k = std::clamp(k, 1, PhaseShiftClasses);
    }
    // The pair is unwrapped before the length is taken, since the tests below need both the length
    // and the start.
    UnwrapHourPair(RelStart, RelEnd);
    const double d = std::abs(RelEnd - RelStart);
    TOptimumHoursRecord &r = graph[static_cast<size_t>(k - 1)];
    // The limits are exclusive, and a block of 3 to 3.5 hours fits neither branch.
    if (d < 3 && RelStart > 3 && RelStart < 12) {
        r.NapStartS += RelStart;
        r.NapEndS += RelEnd;
        ++r.NapStartC;
        ++r.NapEndC;
    } else if (d > 3.5 && RelStart > 14) {
        r.SleepStartS += RelStart;
        r.SleepEndS += RelEnd;
        ++r.SleepStartC;
        ++r.SleepEndC;
    }
}
