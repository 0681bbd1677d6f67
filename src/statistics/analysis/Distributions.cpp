/*
 * Turns the collection's stored counters into a connected line of bins on the window's 2-D graph.
 * The settings common to all kinds are made first, then the switch sets labels, axis and points
 * for one kind, and a last pass over the points finds the top of the Y axis. The view mode arrives
 * as a parameter, so ShowDistribution does not read AnalysisViewMode itself. Painting is left to
 * the caller.
 */
#include "statistics/analysis/Distributions.h"

#include "database/elements/DataRecord.h"
#include "memory/model/MemoryCategories.h"
#include "memory/older/OptimizationRecord.h"
#include "statistics/graphs/Graph.h"

#include <algorithm>
#include <cmath>

// Returns a reference to one static value, so an assignment through it is seen by each later
// reader until the program ends.
int &AnalysisViewMode()
{
    static int mode = 0;
    return mode;
}

void ShowDistribution(TGraph &g, TPaintBox *paintBox, TDistribution kind, const TDataRecord &r,
                      const std::array<int32_t, 20> &difficulties, int mode)
{
    g.PaintBox = paintBox;
    g.Descriptions.clear();
    g.XFormat = xfNumber;
    g.Connect = true;
    g.approx1 = g.approx2 = g.approx3 = g.approx4 = false;
    g.YMin = 0;
    g.YDec = 0;
    g.XDec = 0;
    // A mode other than 1 or 2 counts items and topics together.
    const bool items = mode == 1, topics = mode == 2;
    double weight = 4;
    switch (kind) {
    case TDistribution::Intervals:
        g.XLabel = QStringLiteral("Interval");
        g.YLabel = QStringLiteral("No of elements");
        g.Count = 13;
        for (int i = 1; i <= 13; ++i) {
            const int it = r.IntervalDistribution[i - 1], tp = r.TopicIntervalDistribution[i - 1];
            // The bins double in width: bin 1 is at 1 day, bin 5 at 16 and bin 13 at 4096.
            g.X[i] = std::ldexp(1.0, i - 1);
            // Only the sum is limited: 40000 items and 30000 topics show as 65535.
            g.Y[i] = items ? it : topics ? tp : std::min(it + tp, 65535);
        }
        g.XMin = 1;
        g.XMax = 4096;
        g.XCalibrations = 13;
        break;
    case TDistribution::AFactors:
        g.XLabel = QStringLiteral("A-Factor");
        g.YLabel = QStringLiteral("No of elements");
        g.Count = 20;
        for (int i = 1; i <= 20; ++i) {
            const int it = r.AFactorDistribution[i - 1], tp = r.TopicAFactorDistribution[i - 1];
            // Items and topics have different A-Factor scales, so a view of both can only use the
            // category number as X.
            g.X[i] = items ? AFactorFromCategory(i, 1) : topics ? AFactorFromCategory(i, 0) : i;
            g.Y[i] = items ? it : topics ? tp : it + tp;
        }
        g.XMin = 1;
        g.XMax = 20;
        g.XCalibrations = 20;
        g.XDec = items ? 1 : topics ? 3 : 0;
        break;
    case TDistribution::Difficulties:
        g.XLabel = QStringLiteral("Difficulty");
        g.YLabel = QStringLiteral("No of items");
        g.Count = 20;
        for (int i = 1; i <= 20; ++i) {
            g.X[i] = DifficultyOfCategory(uint8_t(i));
            g.Y[i] = difficulties[size_t(i - 1)];
        }
        g.XMin = 0;
        g.XMax = 1;
        g.XCalibrations = 20;
        g.XDec = 2;
        weight = 100;
        break;
    case TDistribution::Repetitions:
        g.XLabel = QStringLiteral("Repetitions");
        g.YLabel = QStringLiteral("No of elements");
        g.Count = 20;
        for (int i = 1; i <= 20; ++i) {
            const int it = r.RepetitionsDistribution[i - 1], tp = r.TopicRepetitionsDistribution[i - 1];
            g.X[i] = i;
            g.Y[i] = items ? it : topics ? tp : it + tp;
        }
        g.XMin = 1;
        g.XMax = 20;
        g.XCalibrations = 20;
        break;
    case TDistribution::Lapses: {
        g.XLabel = QStringLiteral("Memory lapses");
        g.YLabel = QStringLiteral("No of elements");
        g.Count = 15;
        int topicSum = 0;
        for (int i = 0; i < 15; ++i)
            topicSum += r.TopicRepetitionsDistribution[i];
        for (int i = 1; i <= 15; ++i) {
            g.X[i] = i - 1;
            // Topics are added to the first bin only. With 7 items and a topicSum of 30 that bin
            // shows 37 for all, 7 for items and 30 for topics.
            const int it = topics ? 0 : r.LapsesDistribution[i - 1];
            g.Y[i] = it + (i == 1 && !items ? topicSum : 0);
        }
        g.XMin = 1;
        g.XMax = 15;
        g.XCalibrations = 15;
        break;
    }
    }
    // Starting at 1 keeps the Y axis from having no height when the bins are all empty.
    double most = 1;
    for (int i = 1; i <= g.Count; ++i) {
        most = std::max(most, g.Y[i]);
        g.C[i] = weight;
    }
    g.YMax = most;
    Max2Calibrations(g.YMax, g.YCalibrations);
}
