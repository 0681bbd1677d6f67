/*
 * Composes two plain texts from the statistics rows and the open collection. StatisticsText builds
 * the collection part; the export command has WriteStatisticsText put it in a file chosen by the
 * user, while CollectDiagnosticReport embeds the same text among sections on workload, element and
 * system. The rows are taken from the window's model as last refreshed, since no update is started
 * here. Both builders append piece by piece, so a failure half-way leaves the part already
 * finished.
 */
#include "statistics/StatisticsReports.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/SystemInfo.h"
#include "core/files/FileCopy.h"
#include "core/files/Folders.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "database/elements/ElementEnums.h"
#include "database/elements/ItemInfo.h"
#include "platform/SafeWrite.h"
#include "registries/Registry.h"
#include "statistics/Stats.h"

#include <QFileInfo>
#include <exception>
#include <stdexcept>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString Separator(20, u'-');

// "Collection", with 10 characters, gets 7 spaces. A label of 17 characters or more is kept whole,
// because leftJustified does not truncate by default.
QString padded(const QString &label) { return label.leftJustified(17, u' '); }

// Without the window the list is empty, and the report then goes straight from the collection path
// to the registry lines.
QList<TStatRow> windowRows() { return StatsWindow() ? StatsWindow()->Model.Rows : QList<TStatRow>(); }

// The element record's lines of the ELEMENT DATA section.
QString elementRecordLines(TDatabase &db, int element)
{
    // The exception is caught in CollectDiagnosticReport, which puts one line of apology in place
    // of the whole record. Element 0 does not get here, because the caller skips it.
    if (element > db.ItemInfoSize())
        throw std::out_of_range("element beyond the collection");
    TItemInfo r;
    db.GetItemInfo(element, r);
    QStringList text;
    auto line = [](const char *label, const QString &value) { return QLatin1String(label) + value; };
    auto number = [](qint64 value) { return QString::number(value); };
    text << line("Type: ", ElementTypeName(r.EType));
    text << line("ComponentPtr: ", number(r.ComponentPtr));
    text << line("MaxCompSize: ", number(r.MaxComponentSize));
    text << line("Reps: ", number(r.Repetitions));
    text << line("Laps: ", number(r.Lapses));
    text << line("Interval: ", number(r.Interval));
    text << line("AFactor: ", FormatFloat(QStringLiteral("0.###"), r.AF.ToDouble()));
    text << line("UFactor: ", FormatFloat(QStringLiteral("0.###"), r.UF.ToDouble()));
    text << line("Postpones: ", number(r.RecentPostpones));
    text << line("Total Postpones: ", number(r.TotalPostpones));
    text << line("FI: ", number(r.FI));
    text << line("ComPtr: ", number(r.Comment));
    text << line("TempPtr: ", number(r.Template));
    text << line("RepHist: ", number(r.RepHistPtr));
    text << line("LastRep: ", number(r.LastRepetition));
    text << line("Today: ", DayNoToDateStr(db.Today()));
    // The same field as the LastRep line, which prints it as a plain day number; here it is turned
    // into a date.
    text << line("LastDate: ", DayNoToDateStr(r.LastRepetition));
    return text.join(CRLF);
}

} // namespace

void StatisticsText(QString &text, const QList<TStatRow> &rows)
{
    // Cleared before the try, so that after a failure the caller finds only what this call built
    // and no remains of an earlier text.
    text.clear();
    try {
        TDatabase *db = Database();
        // Thrown inside the try on purpose of sharing one path: a closed collection ends in the
        // same message as any other failure, with text still empty.
        if (!db || !db->Opened())
            throw std::runtime_error("No collection is open");
        text = QStringLiteral("COLLECTION STATISTICS") + CRLF + padded(QStringLiteral("Collection")) + db->DatabasePath();
        for (const TStatRow &row : rows)
            text += CRLF + padded(row.Name) + row.Value;
        // A registry that is not there counts as 0 entries; the lexicon below is treated alike.
        text += CRLF + padded(QStringLiteral("Text Registry"))
                + QString::number(db->TextRegistry ? db->TextRegistry->RegistrySize[0] : 0) + QStringLiteral(" entries");
        text += CRLF + padded(QStringLiteral("Lexicon"))
                + QString::number(db->LexiconRegistry ? db->LexiconRegistry->RegistrySize[0] : 0)
                + QStringLiteral(" words");
        text += CRLF + padded(QStringLiteral("FI Cases")) + QString::number(db->DataRecord.MeasuredFICases);
    } catch (const std::exception &e) {
        ErrorMsg(QStringLiteral("Cannot collect statistics data"));
    }
}

void StatisticsText(QString &text) { StatisticsText(text, windowRows()); }

void WriteStatisticsText(QIODevice &file)
{
    try {
        QString text;
        StatisticsText(text);
        WriteAll(file, LearnerLineBytes(text));
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot write statistics to a file"));
    }
}

QString StatisticsReportName(const QString &collectionName)
{
    return collectionName + u'_' + FormatDateTime(QStringLiteral("mmm_dd_yyyy"), Now());
}

void SaveStatisticsReport()
{
    TDatabase *db = TStatsModel::OpenCollection();
    if (!db)
        return;
    // The suggested name is passed along with the reports folder. An empty result ends the command
    // with no message and nothing written.
    const QString fileName =
        Services().MainWindow().SetTextSaveDialog(db->GetReportPath(), StatisticsReportName(db->DatabaseName));
    if (fileName.isEmpty())
        return;
    // The folder has to be there before the file is created; if it cannot be provided, the command
    // stops before the question about replacing a file.
    if (!ForceFolderPath(QFileInfo(fileName).path()))
        return;
    if (QFileInfo::exists(fileName) && !AskOverwriteFile(fileName, fileName, QStringLiteral("report")))
        return;
    try {
        // The text is built inside this callback, after the dialogs have closed, so it holds the
        // rows as they are at the time of writing.
        RewriteFile(fileName, [](QIODevice &file) { WriteStatisticsText(file); });
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot create file ") + fileName, &e);
        return;
    }
    // Reached only when RewriteFile has not thrown; the catch above returns first.
    ShellOpenWrittenFile(fileName);
}

void CollectDiagnosticReport(QString &report)
{
    // One try spans all the sections. When one of them throws, those before it stay in report and
    // an ERROR section with the exception's text closes it.
    try {
        report += CRLF + CRLF + Separator + QStringLiteral("DETAILS") + Separator;
        report += CRLF + Services().MainWindow().GetBuildString();
        report += CRLF + QStringLiteral("Time: ") + NowString();
        TElementWindowServices &window = Services().ElementWindow();
        // Without a collection the statistics, workload and element sections are left out, but the
        // content and system sections still follow.
        if (TDatabase *db = TStatsModel::OpenCollection()) {
            QString statistics;
            // StatisticsText clears its argument, so it gets a string of its own; given report, it
            // would wipe the sections gathered so far.
            StatisticsText(statistics);
            report += CRLF + Separator + statistics;
            report += CRLF + Separator + QStringLiteral("WORKLOAD DATA") + CRLF + db->BurdenStr(-3, 8);
            if (window.Exists()) {
                const int element = window.TheElement();
                report += CRLF + Separator + QStringLiteral("ELEMENT DATA") + CRLF + QStringLiteral("Element: ")
                          + QString::number(element) + QStringLiteral(": ") + window.WindowCaption();
                if (element != 0) {
                    QString lines;
                    // This inner try keeps a bad element record from ending the report: the outer
                    // handler would drop the element content and system data as well.
                    try {
                        lines = elementRecordLines(*db, element);
                    } catch (const std::exception &) {
                        lines = QStringLiteral("element data could not be processed!");
                    }
                    report += CRLF + lines;
                }
            }
        }
        QString texts = window.ElementTexts();
        // Shortened first, so that blanks or line breaks left at the new end are stripped too. The
        // loops take off spaces, CR and LF at both ends: "\r\n Tree \r\n" becomes "Tree". Those
        // inside the text stay.
        ShortenAndTrim(texts, 2000);
        while (!texts.isEmpty() && (texts.front() == u' ' || texts.front() == u'\r' || texts.front() == u'\n'))
            texts.remove(0, 1);
        while (!texts.isEmpty() && (texts.back() == u' ' || texts.back() == u'\r' || texts.back() == u'\n'))
            texts.chop(1);
        report += CRLF + Separator + QStringLiteral("ELEMENT CONTENT") + CRLF + texts;
        report += CRLF + Separator + QStringLiteral("SYSTEM DATA") + CRLF + SystemInfoReport();
    } catch (const std::exception &e) {
        report += CRLF + Separator + QStringLiteral("ERROR") + CRLF
                  + QStringLiteral("The rest of data could not be retrieved due to system errors!") + CRLF
                  + QStringLiteral("Error: ") + QString::fromUtf8(e.what());
    }
}
