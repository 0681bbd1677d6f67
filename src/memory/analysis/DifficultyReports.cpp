/*
 * Turns repetition histories into difficulty figures and writes two CSV reports. For a single
 * element, GetItemDifficulty runs the estimate that fills the shared analysis table, and
 * DifficultyAnalysis later prints that table without computing it, so the estimate has to come
 * first. CollectDifficultyData needs no such call: it walks the whole collection, and for each
 * longer history it searches the growth parameter x by replaying the history through
 * SIncMaxDeviation and SIncMaxModel. On the way it also recounts the memory model's difficulty
 * distribution.
 */
#include "memory/analysis/DifficultyReports.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/elements/ItemInfo.h"
#include "memory/model/DifficultyEstimate.h"
#include "memory/history/HistoryCollection.h"
#include "memory/model/MemoryFormulas.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/MemoryModel.h"
#include "memory/MemoryReplay.h"
#include "memory/MemoryServices.h"
#include "memory/SchedulerMetrics.h"
#include "memory/analysis/AnalysisFiles.h"

#include <array>
#include <cmath>

namespace {

QString fixed(int decimals, double x)
{
    return FormatFloat(QStringLiteral("0.") + QString(decimals, u'0'), x);
}

} // namespace

// s0 is handed on to be filled only when the history starts with repetition 1; on the 0.5 fallback
// it keeps the caller's value, so the caller must initialise it. count is set in both cases.
double GetItemDifficulty(int element, double &s0, int &count)
{
    TRepHistory history;
    MemoryServices().GetRepetitionHistory(element, history);
    count = int(uint16_t(history.size()));
    if (!history.isEmpty() && history.first().Repetitions == 1) {
        const double D = ItemDifficultyForS0(history);
        ItemDifficultyWithBestS0(history, s0);
        return D;
    }
    if (ProgressBox)
        ProgressBox->Report(QStringLiteral("Incomplete repetition history!"), false);
    return 0.5;
}

// The weight grows only when an entry is counted, so gaps do not use up a power of w. With w = 2
// and metrics 0.1, 0, 0.4 the weights are 2 and 4, giving (0.2 + 1.6) / 6 = 0.3. With w = 1 this
// is the plain mean.
double WeightedRepetitionDeviation(int c, double w, int n)
{
    const TDifficultyCategoryAnalysis &analysis = DifficultyAnalysisTable().at(size_t(c));
    double sum = 0, weights = 0, weight = 1;
    for (int j = 1; j <= n && j <= DifficultyDetailRecords; ++j) {
        const double metric = analysis.Details[size_t(j)].Metric;
        if (metric > 0) {
            weight *= w;
            sum += weight * metric;
            weights += weight;
        }
    }
    return weights > 0 ? sum / weights : 0;
}

void DifficultyAnalysis()
{
    const TDifficultyAnalysisTable &table = DifficultyAnalysisTable();
    TAnalysisReport report(AnalysisReportsFolder() + QStringLiteral("/Difficulty.csv"));
    report.Line(QStringLiteral("Difficulty category deviations"));
    report.Line(QStringLiteral("Category, Difficulty, Deviation"));
    for (int c = 1; c <= CategoryCount; ++c)
        report.Line(QString::number(c) + u',' + fixed(4, table[size_t(c)].Difficulty) + u','
                    + fixed(8, table[size_t(c)].Deviation));
    report.Line(QString());
    report.Line(QStringLiteral("Deviations for repetitions"));
    // Each title ends in a comma and so fills the first column, which keeps the averages above the
    // same categories as the repetition rows below.
    const struct {
        const char *title;
        double base;
    } averages[] = {{"Average,", 1}, {"Average (w=2),", 2}, {"Average (w=3),", 3}};
    for (const auto &a : averages) {
        QString line = QString::fromLatin1(a.title);
        for (int c = 1; c <= CategoryCount; ++c)
            line += fixed(5, WeightedRepetitionDeviation(c, a.base, 50)) + u',';
        report.Line(line);
    }
    QString heading = QStringLiteral("Rep No,");
    for (int c = 1; c <= CategoryCount; ++c)
        heading += QStringLiteral("Diff=") + fixed(2, DifficultyOfCategory(uint8_t(c))) + u',';
    report.Line(heading);
    for (int j = 1; j <= 50; ++j) {
        QString line = QString::number(j);
        for (int c = 1; c <= CategoryCount; ++c) {
            const double metric = table[size_t(c)].Details[size_t(j)].Metric;
            // A metric of 0 or less means no data here, as in WeightedRepetitionDeviation, and
            // prints as a dash so that it is not read as a perfect fit.
            line += u',' + (metric > 0 ? fixed(8, metric) : QStringLiteral("-"));
        }
        // The closing comma gives the row as many fields as the heading and the average lines,
        // which end in one too.
        report.Line(line + u',');
    }
    report.CloseAndOpen();
}

// The bell term peaks at R = 0.85, where it doubles the gain, and fades to nothing away from it;
// the power of S shrinks the gain as stability grows. For x = 3 and S = 1 the result is 5 at R =
// 0.85 and about 3 far from it. S must be positive.
double SIncMaxModel(double x, double S, double R)
{
    return 1 + (x - 1) * (1 + std::exp(-(0.85 - R) * (0.85 - R) / 0.005)) * std::pow(S, -0.333);
}

// Replays the history from the default start stability, scoring each graded record against the
// recall predicted just before it. The weight uses the position in the full history, so skipped
// records still advance it: record 2 weighs 8, record 10 weighs 1000. The result is also 0 when no
// record could be scored.
double SIncMaxDeviation(const TRepHistory &history, double x)
{
    double S = DefaultStartStability, sum = 0, weights = 0;
    for (qsizetype i = 1; i <= history.size(); ++i) {
        const TRepHistRecord &record = history[i - 1];
        if (record.LastInterval == 0)
            continue;
        ClampStability(S);
        const double R = RetrievabilityAfter(record.LastInterval, S);
        if (!(GradeProperties(record.Grade) & gpGraded))
            continue;
        const double metric = RepMetricOf(record.Grade, R);
        const double w = double(i) * double(i) * double(i);
        sum += metric * metric * w;
        weights += w;
        // The update has to follow the scoring, since the metric judges the stability held before
        // this grade. A failing grade drops all growth and starts again from the default.
        S = IsPassingGrade(record.Grade) ? S * SIncMaxModel(x, S, R) : DefaultStartStability;
    }
    return weights > 0 ? std::sqrt(sum / weights) : 0;
}

// A flat minimum is resolved to the midpoint between the first and the last x with exactly the
// lowest deviation. When no record can be scored, every x ties at 0 and the result is about 154,
// halfway between 1.01 and the last value tried, about 307.5.
double BestSIncMaxSearch(const TRepHistory &history)
{
    double best = 1e300, first = 0, last = 0;
    for (double x = 1.01; x <= 333; x *= 1.1) {
        const double deviation = SIncMaxDeviation(history, x);
        if (deviation < best) {
            best = deviation;
            first = last = x;
        } else if (deviation == best) {
            last = x;
        }
    }
    return (first + last) / 2;
}

void CollectDifficultyData()
{
    try {
        TDatabase &db = HistoryCollection();
        TMemoryModel &model = MemoryModel();
        const int size = db.ItemInfoSize();
        TProgressBox box(Services().ElementWindow().DialogOwner());
        box.Show(QStringLiteral("Collecting difficulty data"), size);
        // Cleared so that the counts below belong to this run alone; stopping early leaves the
        // distribution covering just the items reached.
        model.DifficultyDistribution.fill(0);
        // Both scopes last to the end of the try block, so they cover every record and history
        // read in the loop.
        TRecordsScope records(db);
        THistoryFileScope historyFile;
        TAnalysisReport report(AnalysisReportsFolder() + QStringLiteral("/Difficulty Statistics.csv"));
        report.Line(QStringLiteral("ElNo,Diff,BestSIncMax,S0,AF,OldDiff,SIncMax[],SIncMax(),Lapses"));
        // By difficulty category: cases and A-Factor sums; by A-Factor
        // category: cases and difficulty sums; by history length 0..20:
        // cases, easiest items and difficulty sums.
        std::array<int, CategoryCount + 1> dCases{}, afCases{};
        std::array<double, CategoryCount + 1> dAFactors{}, afDifficulties{};
        std::array<int, 21> lengthCases{}, easiest{};
        std::array<double, 21> lengthDifficulties{};
        TMemoryServices &memory = MemoryServices();
        for (int n = 1; n <= size; ++n) {
            // Progress and the cancel button are looked at once per 1000 items. Cancelling only
            // leaves the loop: the summary tables are still written, from the items done so far.
            if (n % 1000 == 0) {
                box.ShowDone(n);
                if (box.Break())
                    break;
            }
            TItemInfo record;
            db.GetItemInfo(n, record);
            if (record.EStatus == esDeleted || record.EType != etItem)
                continue;
            TRepHistory history;
            memory.GetRepetitionHistory(n, history);
            if (history.isEmpty())
                continue;
            const qsizetype length = history.size();
            // Shorter histories are not analysed: they count in the length
            // sums at the estimate of their one or two records.
            const double D = ItemDifficultyForS0(history);
            const int d = DifficultyCategory(D);
            if (length > 2) {
                const double sIncMax = BestSIncMaxSearch(history);
                const double s0 = ComputeBestS0(history);
                ++model.Difficulties(d);
                const double aFactor = record.AF.ToDouble();
                // The SIncMax[] column is the matrix cell of the item's category d, while
                // SIncMax() is the formula at the exact D, so the two can be compared per item.
                report.Line(QString::number(n) + u',' + fixed(4, D) + u',' + fixed(3, sIncMax) + u',' + fixed(3, s0)
                            + u',' + fixed(3, aFactor) + u',' + fixed(2, db.GetOldDifficulty(record)) + u','
                            + fixed(3, model.SInc(d, 2, 13)) + u',' + fixed(3, TheoreticalSInc(D, 2, 0.86)) + u','
                            + QString::number(record.Lapses));
                ++dCases[size_t(d)];
                dAFactors[size_t(d)] += aFactor;
                const int af = AFactorCategory(1, aFactor);
                ++afCases[size_t(af)];
                afDifficulties[size_t(af)] += D;
            }
            // Slot 20 gathers all histories of 20 or more records. Slot 0 stays empty because
            // items without history were skipped above.
            const size_t l = size_t(std::min<qsizetype>(length, 20));
            ++lengthCases[l];
            lengthDifficulties[l] += D;
            if (d == 1)
                ++easiest[l];
        }
        const auto mean = [](double sum, int cases) {
            // An empty group gives a text instead of a division by zero.
            return cases > 0 ? fixed(4, sum / cases) : QStringLiteral("N/A,");
        };
        report.Line(QString());
        report.Line(QStringLiteral("Difficulty, Item Count"));
        for (int c = 1; c <= CategoryCount; ++c)
            report.Line(fixed(2, DifficultyOfCategory(uint8_t(c))) + u',' + QString::number(model.Difficulties(c)));
        report.Line(QString());
        report.Line(QStringLiteral("Diff Cat, Difficulty, Cases, A-Factor"));
        for (int c = 1; c <= CategoryCount; ++c)
            report.Line(QString::number(c) + u',' + fixed(4, DifficultyOfCategory(uint8_t(c))) + u','
                        + QString::number(dCases[size_t(c)]) + u',' + mean(dAFactors[size_t(c)], dCases[size_t(c)]));
        report.Line(QString());
        report.Line(QStringLiteral("AF Cat, Cases, Difficulty"));
        for (int c = 1; c <= CategoryCount; ++c)
            report.Line(QString::number(c) + u',' + QString::number(afCases[size_t(c)]) + u','
                        + mean(afDifficulties[size_t(c)], afCases[size_t(c)]));
        report.Line(QString());
        report.Line(QStringLiteral("RepHist Len, Len Cases, MaxDiff Cases, Avg Diff,"));
        for (size_t l = 0; l <= 20; ++l)
            report.Line(QString::number(l) + u',' + QString::number(lengthCases[l]) + u',' + QString::number(easiest[l])
                        + u',' + mean(lengthDifficulties[l], lengthCases[l]));
        report.CloseAndOpen();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot collect difficulty data"), &e);
    }
}
