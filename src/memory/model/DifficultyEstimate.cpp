/*
 * Finds the difficulty under which the memory model would have predicted an item's past grades
 * best. EstimateItemDifficulty settles the start stability, clears one shared table and runs
 * DifficultyCategoryDeviation for categories 1 to 20, which leaves its per-record details in that
 * table as it goes. The lowest deviation then picks the result. Since the table is shared, the
 * next estimate overwrites the details of the last.
 */
#include "memory/model/DifficultyEstimate.h"

#include "core/Messages.h"
#include "memory/model/MemoryFormulas.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/MemoryReplay.h"
#include "memory/SchedulerMetrics.h"

#include <cmath>

TDifficultyAnalysisTable &DifficultyAnalysisTable()
{
    static TDifficultyAnalysisTable table{};
    return table;
}

double DifficultyCategoryDeviation(const TRepHistory &history, int c, int count, bool useTheory, double &S, double s0)
{
    const TMemoryModel &model = MemoryModel();
    TDifficultyCategoryAnalysis &analysis = DifficultyAnalysisTable().at(size_t(c));
    const double D = DifficultyOfCategory(uint8_t(c));
    S = s0;
    // Each counted record weighs twice the one before it. Both sums are kept
    // scaled down by the weight of the last counted record (halved at every
    // step, which is exact), so that long histories do not overflow.
    double weightedSum = 0, weights = 0;
    int counted = 0;
    for (int j = 1; j <= history.size() && j <= count; ++j) {
        const TRepHistRecord &record = history[j - 1];
        const int interval = record.LastInterval;
        // A zero interval gives no prediction to compare, so the record neither counts nor changes
        // S.
        if (interval == 0)
            continue;
        ClampStability(S);
        const double R = RetrievabilityAfter(interval, S);
        const int r = RetrievabilityCategory(R);
        const int s = StabilityCategory(S);
        const int grade = record.Grade;
        if (GradeProperties(grade) & gpGraded) {
            const double metric = RepMetricOf(grade, R);
            ++counted;
            // Metrics 0.3 and then 0.6 give sums 0.6 and 1.5 over weights 2 and 3, so the result
            // is 0.5, twice as close to the later metric.
            weightedSum = weightedSum / 2 + 2 * metric;
            weights = weights / 2 + 2;
            if (j <= DifficultyDetailRecords)
                analysis.Details[size_t(j)] = {metric, std::ldexp(1.0, counted), grade, double(interval), S, R};
        }
        // Stopping before the update leaves S as it stood when the repetition at record count took
        // place.
        if (j == count)
            break;
        // A failure restarts the replay from s0; a grade that neither passes nor fails leaves S
        // alone.
        if (IsFailingGrade(grade))
            S = s0;
        else if (IsPassingGrade(grade))
            S *= useTheory ? TheoreticalSInc(D, S, R) : model.SIncMatrix[MatrixIndex(c, s, r)];
    }
    return counted > 0 ? weightedSum / weights : 0;
}

double EstimateItemDifficulty(const TRepHistory &history, double &s0, int count, bool useDefaultS0)
{
    try {
        if (history.isEmpty())
            return 0.5;
        s0 = useDefaultS0 ? DefaultStartStability : ComputeBestS0(history);
        if (history.size() < 2)
            return 0.5;
        TDifficultyAnalysisTable &table = DifficultyAnalysisTable();
        // Shorter histories return before this line, so the table then still holds an earlier
        // analysis.
        table.fill({});
        if (count == 0)
            count = int(std::min<qsizetype>(history.size(), INT32_MAX));
        double deviations[CategoryCount + 1] = {};
        for (int c = 1; c <= CategoryCount; ++c) {
            // The replay changes its S, so each category starts from its own copy of s0.
            double S = s0;
            deviations[c] = DifficultyCategoryDeviation(history, c, count, false, S, s0);
            table[size_t(c)].Difficulty = DifficultyOfCategory(uint8_t(c));
            table[size_t(c)].Deviation = deviations[c];
        }
        // The upward scan keeps the first of equal minima and the downward scan the last.
        // Categories 8 to 12 tied give (7/19 + 11/19) / 2, about 0.47; a tie of all 20, as when no
        // record counted, gives 0.5.
        int lowest = 1, highest = CategoryCount;
        double best = 1000000;
        for (int c = 1; c <= CategoryCount; ++c)
            if (deviations[c] < best) {
                best = deviations[c];
                lowest = c;
            }
        best = 1000000;
        for (int c = CategoryCount; c >= 1; --c)
            if (deviations[c] < best) {
                best = deviations[c];
                highest = c;
            }
        return (DifficultyOfCategory(uint8_t(lowest)) + DifficultyOfCategory(uint8_t(highest))) / 2;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error looking for optimum difficult and startup stability"), &e);
        return 0.5;
    }
}

double ItemDifficultyForS0(const TRepHistory &history)
{
    double s0 = DefaultStartStability;
    return EstimateItemDifficulty(history, s0, 0, true);
}

double ItemDifficultyWithBestS0(const TRepHistory &history, double &s0)
{
    return EstimateItemDifficulty(history, s0, 0, false);
}
