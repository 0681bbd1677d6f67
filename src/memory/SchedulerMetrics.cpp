/*
 * Scores 36 reference schedulers against the actual outcome of repetitions. InitMetrics clears the
 * shared table; then UpdateReferenceIntervals sets intervals and retrievabilities for a
 * repetition, and AccumulateSchedulerMetrics adds the prediction errors by category. ComputeMetric
 * turns the sums into category means and a final figure, and MetricsReport prints those stored
 * results without recomputing them. The calls need that order: a report made before ComputeMetric
 * shows the results of an earlier computation, or zeros.
 */
#include "memory/SchedulerMetrics.h"

#include "core/Messages.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "memory/history/HistoryCollection.h"
#include "memory/model/MemoryCategories.h"
#include "memory/analysis/AnalysisFiles.h"
#include "platform/Exceptions.h"

#include <QStringList>
#include <cmath>

// The sign lets errors cancel when the prediction is right on average. At R = 0.9 a recall gives
// -0.1 and a failure 0.9; nine recalls and one failure add up to 0.
double RepMetricOf(int grade, double R)
{
    return grade >= 3 ? R - 1 : R;
}

namespace {
void defineSchedulers(TReferenceSchedulers &table);
}

TReferenceSchedulers &ReferenceSchedulers()
{
    // Defined as at the start of a recomputation from the first use on.
    static TReferenceSchedulers table = [] {
        TReferenceSchedulers t;
        defineSchedulers(t);
        return t;
    }();
    return table;
}

TOptimisationSettings &Optimisation()
{
    static TOptimisationSettings settings;
    return settings;
}

double &HeadlineMetric()
{
    static double metric = 0;
    return metric;
}

namespace {

QString fixedFactorName(double factor, double first)
{
    return QStringLiteral("Leitner with EF=") + FormatFloat(QStringLiteral("0.##"), factor) + QStringLiteral(" and Int1=")
           + FormatFloat(QStringLiteral("0.#"), first);
}

void define(TAlgoMetric &m, const QString &name, double first, double factor, double R)
{
    m.AlgoName = name;
    m.FirstAlgoInterval = first;
    m.EFactor = factor;
    m.AlgoInterval = first;
    m.R_Algo = R;
}

// The category of a scheduler's retrievability; one outside 1..20 is a range
// error.
int metricCategory(double R)
{
    const int c = RetrievabilityCategory(R);
    if (c < 1 || c > 20)
        throw ERangeError(QStringLiteral("Retrievability category out of range: ") + QString::number(c));
    return c;
}

// Takes the mean signed error of each category first and squares it afterwards, weighted by the
// category's count. With 10 repetitions at a mean of 0.1 and 30 at -0.2 the result is the root of
// (10 x 0.01 + 30 x 0.04) / 40, about 0.18. A category without counts is skipped, which avoids
// dividing by zero and leaves its entry in results untouched.
double rootMeanSquare(const std::array<int32_t, 20> &counts, const std::array<double, 20> &sums,
                      std::array<double, 20> &results)
{
    double weighted = 0, total = 0;
    for (int c = 0; c < 20; ++c) {
        if (counts[c] > 0) {
            results[c] = sums[c] / counts[c];
            weighted += counts[c] * results[c] * results[c];
            total += counts[c];
        }
    }
    return total > 0 ? std::sqrt(weighted / total) : 0;
}

} // namespace

void InitMetrics()
{
    defineSchedulers(ReferenceSchedulers());
}

namespace {

void defineSchedulers(TReferenceSchedulers &table)
{
    // Clears the sums and counts of the slots above 35 as well, so nothing of an earlier pass
    // remains.
    table.fill(TAlgoMetric());
    define(table[0], QStringLiteral("Quorvalen 2"), 1, 2.5, 0);
    // Factors grow by 1.3 from slot to slot: 1.2, 1.56, 2.028 and so on up to about 12.7 in slot
    // 10.
    double factor = 1.2;
    for (int i = 1; i <= 10; ++i, factor *= 1.3)
        define(table[i], fixedFactorName(factor, 1), 1, factor, 0);
    // The factor stays 2 while the first interval doubles, from 1 day in slot 11 to 512 days in
    // slot 20.
    double first = 1;
    for (int i = 11; i <= 20; ++i, first *= 2)
        define(table[i], fixedFactorName(2, first), first, 2, 0);
    // The distance from 1 roughly doubles with each slot: 1, 0.999, 0.997, 0.993 and so on down to
    // 0.489 in slot 30.
    double R = 1, step = 0.001;
    for (int i = 21; i <= 30; ++i, R -= step, step *= 2)
        define(table[i], QStringLiteral("Fixed R=") + FormatFloat(QStringLiteral("0.##"), R), 1, 2, R);
    define(table[31], QStringLiteral("R=0.86"), 1, 2, 0.86);
    define(table[32], QStringLiteral("R=0.2"), 1, 2, 0.2);
    define(table[33], QStringLiteral("R=random"), 1, 2, 0.2);
    define(table[34], QStringLiteral("QV18 Self"), 1, 2, 0.2);
    define(table[35], QStringLiteral("Pimsleur"), 5.0 / 86400, 5, 0.6);
}

} // namespace

// Works in two passes: the intervals first, then the retrievabilities, which divide t by the new
// intervals. Slots 21 to 32 are not touched, so they keep the fixed R_Algo that defineSchedulers
// gave them.
void UpdateReferenceIntervals(int repetitions, double &eFactor, double previousInterval, double t)
{
    try {
        TReferenceSchedulers &table = ReferenceSchedulers();
        const auto grow = [&](TAlgoMetric &m) {
            if (repetitions <= 2)
                m.AlgoInterval = m.FirstAlgoInterval;
            else
                m.AlgoInterval = std::max(1.0, m.AlgoInterval * m.EFactor);
        };
        TAlgoMetric &classic = table[0];
        if (repetitions <= 2)
            classic.AlgoInterval = 1;
        else if (repetitions == 3)
            classic.AlgoInterval = 6;
        else
            classic.AlgoInterval = std::max(1.0, previousInterval * eFactor);
        for (int i = 1; i <= 20; ++i)
            grow(table[i]);
        grow(table[35]);
        for (int i : {0, 35})
            table[i].R_Algo = std::exp(-DecayConstant * t / table[i].AlgoInterval);
        // Exponential forgetting: at t equal to the interval the result is exp(-DecayConstant),
        // and at twice the interval it is the square of that.
        for (int i = 1; i <= 20; ++i)
            table[i].R_Algo = std::exp(-DecayConstant * t / table[i].AlgoInterval);
        table[33].R_Algo = Random();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing retrievability for a metric"), &e);
    }
}

void AccumulateSchedulerMetrics(int grade, double expectedRecall)
{
    TReferenceSchedulers &table = ReferenceSchedulers();
    table[SelfScheduler].R_Algo = expectedRecall;
    // Found before the loop, so an expected recall outside the categories throws before a sum has
    // changed.
    const int e = metricCategory(expectedRecall) - 1;
    for (int i = 0; i < EvaluatedSchedulers; ++i) {
        TAlgoMetric &m = table[i];
        const int c = metricCategory(m.R_Algo) - 1;
        const double metric = RepMetricOf(grade, m.R_Algo);
        m.AlgoMetricSum[c] += metric;
        ++m.AlgoMetricCount[c];
        // The same error is filed a second time under the current algorithm's category e. For
        // SelfScheduler both categories agree, so its two tallies are equal.
        m.QV18MetricSum[e] += metric;
        ++m.QV18MetricCount[e];
    }
}

double ComputeMetric(int slot)
{
    try {
        if (slot < 0 || slot >= ReferenceSchedulerSlots)
            throw ERangeError(QStringLiteral("Scheduler out of range: ") + QString::number(slot));
        TAlgoMetric &m = ReferenceSchedulers()[slot];
        const double m1 = rootMeanSquare(m.AlgoMetricCount, m.AlgoMetricSum, m.AlgoMetricResult);
        const double m2 = rootMeanSquare(m.QV18MetricCount, m.QV18MetricSum, m.QV18MetricResult);
        // Root mean square of the two figures: 0.06 and 0.08 give the root of (0.0036 + 0.0064) /
        // 2, about 0.071.
        m.FinalAlgoMetricResult = std::sqrt((m1 * m1 + m2 * m2) / 2);
        return m.FinalAlgoMetricResult;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute metric #") + QString::number(slot), &e);
        return 0;
    }
}

void MetricsReport(double h)
{
    try {
        const QString name = HistoryCollection().DatabaseName;
        TAnalysisReport report(AnalysisStatsFolder() + QStringLiteral("/Metrics for ") + name + QStringLiteral(".csv"));
        report.Line(QStringLiteral("The Metric: ") + FormatFloat(QStringLiteral("0.0000"), h * 100) + u'%');
        report.Line(QString());
        QString axis = QStringLiteral("Metric / Retrievability,");
        for (int c = 1; c <= 20; ++c)
            axis += FormatFloat(QStringLiteral("0.000"), RetrievabilityOfCategory(uint8_t(c))) + u',';
        report.Line(axis);
        // Ends each number with a comma, so text added after the call starts a new column.
        const auto values = [](const std::array<double, 20> &a) {
            QString s;
            for (double x : a)
                s += FormatFloat(QStringLiteral("0.000"), x) + u',';
            return s;
        };
        for (int i = 0; i < EvaluatedSchedulers; ++i) {
            const TAlgoMetric &m = ReferenceSchedulers()[i];
            report.Line(m.AlgoName + QStringLiteral(" (own predictions),") + values(m.AlgoMetricResult)
                        + QStringLiteral("Metric"));
            report.Line(m.AlgoName + QStringLiteral(" (qv18 predictions),") + values(m.QV18MetricResult)
                        + QStringLiteral("_,") + FormatFloat(QStringLiteral("0.00"), m.FinalAlgoMetricResult * 100));
        }
        report.CloseAndOpen();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write the metrics report"), &e);
    }
}
