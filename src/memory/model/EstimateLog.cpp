/*
 * Keeps at most one estimate log open and appends comma-separated lines to it. The element and
 * date set by SetEstimateRecord are module state that later lines reuse, so it has to be called
 * before the lines of a new record are written.
 */
#include "memory/model/EstimateLog.h"

#include "core/text/NumberDateFormat.h"
#include "memory/analysis/AnalysisFiles.h"

#include <QStringList>
#include <memory>

const QString EstimateLogHeader =
    QStringLiteral("ElNo,Date,Grade,Success,ExpR,UsualR,PredictedR,BestR,LastS,EstS,MeasuredS,BestS,NewSInc,NewS");

namespace {

std::unique_ptr<TAnalysisReport> Log;
int Element = 0;
TDateTime RecordDate = 0;

} // namespace

bool EstimateLogOpen()
{
    return Log != nullptr;
}

void OpenEstimateLog(const QString &path)
{
    Log.reset();
    // The report is built in a local and published only once its header is written, so an
    // exception here leaves the log closed.
    auto log = std::make_unique<TAnalysisReport>(path);
    log->Line(EstimateLogHeader);
    Log = std::move(log);
}

void CloseEstimateLog(bool commit)
{
    if (!Log)
        return;
    // Moving the report out first marks the log as closed even if Close throws.
    std::unique_ptr<TAnalysisReport> log = std::move(Log);
    try {
        if (commit)
            log->Close();
    } catch (const std::exception &) {
        // The old log stays; the pass reports its own outcome.
    }
}

void SetEstimateRecord(int element, TDateTime date)
{
    Element = element;
    RecordDate = date;
}

void WriteEstimateLine(int grade, double R, double matrixRecall, double expectedRecall, double sestPrev, double S,
                       double Sr, double Sest, double sIncMeasured, double SNew)
{
    if (!Log)
        return;
    QStringList fields{QString::number(Element), FormatDateTime(QStringLiteral("mmm dd yyyy hh:nn:ss"), RecordDate),
                       QString::number(grade), grade >= 3 ? QStringLiteral("1") : QStringLiteral("0")};
    for (double x : {R, matrixRecall, expectedRecall, sestPrev, S, Sr, Sest, sIncMeasured, SNew})
        fields << FormatFloat(QStringLiteral("0.####"), x);
    for (int i = 0; i < 4; ++i)
        fields << QString();
    // Fields are joined without quoting, so none may contain a comma.
    Log->Line(fields.join(u','));
}
