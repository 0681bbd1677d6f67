/*
 * Replays repetition histories through the memory model to rebuild its matrices, and can repeat
 * that over a range of one parameter. A run picks its items, switches the model to recount,
 * replays each history, and computes the headline metric once the switches are off again. The
 * sweep drives the same routine: the shared optimisation settings tell it to limit the items and
 * to leave out the model files and the metrics report. Scope objects undo the switches and restore
 * the model, so their order of declaration matters.
 */
#include "memory/analysis/MatrixRecomputation.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "memory/model/EstimateLog.h"
#include "memory/history/HistoryCollection.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/MemoryReplay.h"
#include "memory/MemoryServices.h"
#include "memory/SchedulerMetrics.h"
#include "memory/analysis/AnalysisFiles.h"
#include "database/seams/StatisticsServices.h"

#include <QApplication>
#include <QFile>

QList<int> MatrixItems()
{
    QList<int> items;
    const QString subset = MatrixSubsetFile();
    // A subset file is taken as it stands: neither the deleted and item tests nor the sweep's
    // sample size apply to its elements.
    if (!subset.isEmpty() && QFile::exists(subset)) {
        TQueue queue(subset, InMemory);
        for (int i = 1; i <= queue.Size; ++i)
            items << queue.GetItem(i);
        return items;
    }
    TDatabase &db = HistoryCollection();
    TRecordsScope records(db);
    const int size = db.ItemInfoSize();
    const TOptimisationSettings &sweep = Optimisation();
    for (int n = 1; n <= size; ++n) {
        if (sweep.Mode && items.size() >= sweep.Sample)
            break;
        if (!db.IsDeleted(n) && db.IsItem(n))
            items << n;
    }
    return items;
}

namespace {

// Clears the switches of a recomputation however it ends.
class TRecomputationSwitches {
public:
    TRecomputationSwitches() { MemoryModel().RecomputeAllRepetitions = true; }
    ~TRecomputationSwitches()
    {
        MemoryModel().RecomputeAllRepetitions = false;
        // Completed tells the log whether the replay reached its end; it stays false when an
        // exception leaves the block.
        CloseEstimateLog(Completed);
    }
    bool Completed = false;
};

QString metricLine()
{
    QString text;
    const TOptimisationSettings &sweep = Optimisation();
    if (sweep.Mode)
        text = QStringLiteral("P=") + FormatFloat(QStringLiteral("0.000"), sweep.Parameter) + QStringLiteral("\r\n");
    return text + QStringLiteral("Alg QV-18 Metric: ")
           + FormatFloat(QStringLiteral("0.0000"), ComputeMetric(SelfScheduler) * 100) + QStringLiteral("%\r\n")
           + QStringLiteral("Alg QV-2 Metric: ") + FormatFloat(QStringLiteral("0.0000"), ComputeMetric(0) * 100)
           + u'%';
}

} // namespace

void ComputeMemoryMatrices()
{
    const QList<int> items = MatrixItems();
    if (items.isEmpty())
        return;
    TDatabase &db = HistoryCollection();
    TMemoryModel &model = MemoryModel();
    {
        // Declared first and therefore destroyed last, after the progress box and the file scopes.
        // The inner block ends before the headline metric is computed, so the flag is cleared and
        // the log closed by then.
        TRecomputationSwitches switches;
        InitMetrics();
        model.DifficultyDistribution.fill(0);
        OpenEstimateLog(AnalysisStatsFolder() + QStringLiteral("/Estimates.csv"));
        TRecordsScope records(db);
        THistoryFileScope history;
        TProgressBox box(Services().ElementWindow().DialogOwner());
        box.ShowWithReportExt(QStringLiteral("Computing memory matrices"), QStringLiteral("ComputingSInc"),
                              items.size(), false, true);
        TMemoryServices &memory = MemoryServices();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const int position = int(i + 1);
            box.ShowDone(position);
            if (box.Break())
                break;
            // Hides the records scope of the outer block, which stays open during the whole loop.
            TRepHistory records;
            memory.GetRepetitionHistory(items[i], records);
            TDSRArray states;
            // The states are not used afterwards. The call is made for what the replay adds to the
            // model while RecomputeAllRepetitions is set.
            ComputeDSRHistory(records, states);
            if (position % 100 == 0)
                box.Msg(metricLine());
            if (position % 10 == 0)
                StatisticsServices().RefreshMatrixView(position);
        }
        // Also reached after the user breaks off: the matrices counted up to then are still
        // measured and, outside a sweep, written.
        switches.Completed = true;
    }
    HeadlineMetric() = ComputeMetric(SelfScheduler);
    // A sweep stops here, because its trial matrices must not overwrite the model files on disk.
    if (Optimisation().Mode)
        return;
    QApplication::beep();
    MemoryServices().WriteMemoryData();
    MetricsReport(HeadlineMetric());
}

namespace {

// The sweep's mode, and the model as it was before it, put back however the
// sweep ends.
class TSweepScope {
public:
    // Copies the whole model, so the sweep can clear and refill the live one.
    TSweepScope() : FModel(MemoryModel())
    {
        TOptimisationSettings &sweep = Optimisation();
        sweep.Mode = true;
        sweep.Sample = 3000;
    }
    ~TSweepScope()
    {
        TOptimisationSettings &sweep = Optimisation();
        sweep.Mode = false;
        sweep.Sample = 1000000000;
        // Carried over the restore, so a file group that failed during the sweep stays marked as
        // failed.
        const unsigned failed = MemoryModel().FailedFileGroups;
        MemoryModel() = FModel;
        MemoryModel().FailedFileGroups = failed;
    }

private:
    TMemoryModel FModel;
};

} // namespace

void OptimizeParameter()
{
    const QString parameter = QStringLiteral("BW to Diff mapping");
    if (AskYesNoCancel(QStringLiteral("Optimize a parameter?\r\nParameter: ") + parameter) != mrYes)
        return;
    try {
        // Has to exist before the first run, which reads sweep.Mode. On an exception it is
        // destroyed before the handler below runs, so the message appears with the model already
        // restored.
        TSweepScope scope;
        TOptimisationSettings &sweep = Optimisation();
        TDatabase &db = HistoryCollection();
        TAnalysisReport report(db.DatabasePath() + QStringLiteral("/ParameterOptimization.csv"));
        report.Line(QStringLiteral("Parameter Optimization for: ") + parameter);
        report.Line(QStringLiteral("Collection: ") + db.DatabasePath());
        report.Line(QStringLiteral("Sample: ") + QString::number(sweep.Sample));
        // Commas in the date would split it into several CSV columns.
        report.Line(QStringLiteral("Date: ") + FormatDateTime(QStringLiteral("dddddd"), db.ClockNow()).replace(u',', u' '));
        report.Line(QString());
        // The step is 19 / 20 = 0.95, which makes 21 runs with both ends included.
        const double from = 1, to = 20, step = (to - from) / 20;
        sweep.Parameter = from;
        for (;;) {
            // A replay adds to the matrices, so without clearing them each run would also contain
            // the cases of the runs before it.
            MemoryModel().ClearMemoryMatrices();
            ComputeMemoryMatrices();
            report.Line(FormatFloat(QStringLiteral("0.00000"), sweep.Parameter) + u','
                        + FormatFloat(QStringLiteral("0.000000"), HeadlineMetric()));
            // The 1e-9 absorbs the rounding of repeated additions: at 19.05 the remaining distance
            // is one step, and the run at 20 must still take place.
            if (step > to - sweep.Parameter + 1e-9)
                break;
            sweep.Parameter += step;
        }
        report.CloseAndOpen();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot optimize the parameter"), &e);
    }
}
