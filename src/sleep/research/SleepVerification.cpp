/*
 * Checks the learning and sleep records against each other and mails copies of them.
 * VerifyRepetitionHistory compares repetition dates with the activity and sleep timelines, while
 * WriteOverlapReport compares the two timelines day by day; both build their text in a TReportText
 * and write it at the end. MailSleepData is separate: it copies three data files to the temporary
 * folder under names from SleepMailFileName, sends them with the text from SleepMailText and looks
 * after removing the copies.
 */
#include "sleep/research/SleepVerification.h"

#include "core/Messages.h"
#include "core/Shell.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/TextFiles.h"
#include "database/CollectionCopies.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/elements/ElementEnums.h"
#include "database/elements/ItemInfo.h"
#include "exchange/mail/MailSending.h"
#include "database/seams/MemoryServices.h"
#include "memory/analysis/AnalysisFiles.h"
#include "memory/history/HistoryCollection.h"
#include "platform/SafeWrite.h"
#include "sleep/PassProgress.h"
#include "sleep/SleepData.h"
#include "sleep/window/SleepForm.h"
#include "sleep/research/SleepResearch.h"
#include "sleep/SleepUnit.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Starts a new, indented line inside one report entry. WriteOverlapReport also looks for it to
// tell whether a text has several lines.
const QString Sep = CRLF + QStringLiteral("   ");
// Dates count in days, and a day has 1440 minutes.
constexpr double FiveMinutes = 5.0 / 1440;

// Collects the report in memory, so nothing touches the disk until the caller decides to write it.
class TReportText {
public:
    void Line(const QString &text = QString()) { FText += LearnerLineBytes(text); }
    const QByteArray &Bytes() const { return FText; }

private:
    QByteArray FText;
};

} // namespace

// Puts a usable repetition into at most one class of error: done during sleep, dated a day early,
// or absent from the timeline. The order of the tests decides which, and one that passes leaves no
// trace in the report.
TVerificationTotals VerifyRepetitionHistory()
{
    TVerificationTotals totals;
    TDatabase &db = HistoryCollection();
    const QString path = AnalysisReportsFolder() + QStringLiteral("/Timeline and Repetition history verification.txt");
    TReportText report;
    report.Line(QStringLiteral("Searching for discrepancies between repetition history, repetition timeline and sleep "
                               "timeline"));
    report.Line();
    {
        TRecordsScope records(db);
        const int size = db.ItemInfoSize();
        TPassProgress progress(QStringLiteral("Verifying Repetition History and Timeline"), size);
        for (int n = 1; n <= size; ++n) {
            if (n % 4000 == 0) {
                progress.Box().ShowDone(n);
                // Breaking stops the scan, but the report is still written with the totals reached
                // so far.
                if (progress.Box().Break())
                    break;
            }
            TItemInfo info;
            db.GetItemInfo(n, info);
            if (info.EType != etItem || info.RepHistPtr == 0)
                continue;
            TRepHistory history;
            MemoryServices().GetRepetitionHistory(n, history);
            for (const TRepHistRecord &r : history) {
                if (!IsUsableRepetition(r))
                    continue;
                const TDateTime t = r.RepDate;
                const int day = db.RepDateToDayNo(r.TheHour, t);
                const QString line = QStringLiteral("Element=%1").arg(n) + Sep + QStringLiteral("Day=%1").arg(day) +
                                     Sep + QStringLiteral("Date=") +
                                     FormatDateTime(QStringLiteral("mmm dd, yyyy, hh:nn"), t);
                // Looks for learning within five minutes either side of m. Without an activity
                // timeline it is always false, so each usable repetition would be reported as
                // missing.
                const auto learnedNear = [](TDateTime m) {
                    return ActivityTimeline && ActivityTimeline->BlocksInTime(m - FiveMinutes, m + FiveMinutes);
                };
                if (learnedNear(t)) {
                    // The timeline confirms the repetition, so only a sleep block at the same
                    // moment is an error; without a sleep log nothing can contradict it.
                    if (!SleepLog || !SleepLog->TimeInBlocks(t))
                        continue;
                    ++totals.RepetitionsInSleep;
                    report.Line(QStringLiteral("Sleep Timeline Error #%1").arg(totals.RepetitionsInSleep) + Sep +
                                QStringLiteral("Sleep block overlaps with repetitions:") + Sep + line);
                } else if (learnedNear(t + 1)) {
                    // Learning was recorded at the same hour one day later, so the stored date is
                    // a day behind: a repetition on day 100 is reported with the date of day 101.
                    ++totals.MidnightShift;
                    report.Line(QStringLiteral("Repetition History Error #%1").arg(totals.MidnightShift) + Sep +
                                QStringLiteral("Repetitions executed past the midnight shift:") + Sep + line + Sep +
                                QStringLiteral("Corrected date: ") + DayNoToDateStr(day + 1));
                } else {
                    ++totals.MissingBlocks;
                    report.Line(QStringLiteral("Timeline Error #%1").arg(totals.MissingBlocks) + Sep +
                                QStringLiteral("Repetition not registered in the timeline") + Sep + line);
                }
                // Reached only for errors, since a sound repetition has already gone on to the
                // next record.
                report.Line();
                ++progress.Box().Errors;
            }
        }
    }
    report.Line();
    report.Line(QStringLiteral("Midnight shift errors: %1").arg(totals.MidnightShift));
    report.Line(QStringLiteral("Missing timeline blocks: %1").arg(totals.MissingBlocks));
    report.Line(QStringLiteral("Repetitions in sleep: %1").arg(totals.RepetitionsInSleep));
    report.Line(QStringLiteral("TOTAL ERRORS: %1")
                    .arg(totals.MidnightShift + totals.MissingBlocks + totals.RepetitionsInSleep));
    RewriteFile(path, report.Bytes());
    ShellOpenWrittenFile(path);
    return totals;
}

// Returns the number of days with an overlap, minor ones included, or 0 when there is no data or
// no overlap. Neither log is changed.
int WriteOverlapReport(const TSleepClass *sleepLog, const TSleepClass *activity)
{
    if (!sleepLog || !activity || sleepLog->Size() == 0 || activity->Size() == 0) {
        InfoMsg(QStringLiteral("No data available for testing"));
        return 0;
    }
    const QString path = AnalysisReportsFolder() + QStringLiteral("/sleepoverlaps.txt");
    TReportText report;
    report.Line(QStringLiteral("Timeline block overlap report"));
    report.Line(QStringLiteral("Generated by Quorvalen on ") + NowString());
    int overlaps = 0, errors = 0;
    const int last = std::min(sleepLog->Size(), activity->Size());
    // Only days covered by both logs are compared: from the later first day, at least 1, to the
    // earlier end.
    for (int b = std::max({sleepLog->DayOne, activity->DayOne, 1}); b <= last; ++b) {
        QString text;
        const int c = DayOverlapMinutes(*sleepLog, *activity, b, text);
        if (c <= 0)
            continue;
        ++overlaps;
        // A text with several lines gets a leading break, so its first entry lines up with the
        // others instead of following the heading.
        if (text.contains(Sep))
            text.prepend(Sep);
        const QString line = QStringLiteral("%1 minute(s) on Day=%2: ").arg(c).arg(b) + text;
        // Up to 12 minutes counts as minor. Days with 5, 12 and 13 minutes give three overlaps and
        // one error.
        if (c > 12) {
            ++errors;
            report.Line(QStringLiteral("ERROR!!! Block overlap by ") + line);
        } else {
            report.Line(QStringLiteral("Minor overlap by ") + line);
        }
    }
    report.Line();
    report.Line(QStringLiteral("Total overlaps: %1").arg(overlaps));
    report.Line(QStringLiteral("TOTAL ERRORS: %1").arg(errors));
    if (overlaps == 0) {
        // Removes a report left by an earlier run, which would otherwise still list overlaps; the
        // text built here is dropped.
        QFile::remove(path);
        InfoMsg(QStringLiteral("No overlaps found. All timelines are in order"));
        return 0;
    }
    RewriteFile(path, report.Bytes());
    ShellOpenWrittenFile(path);
    return overlaps;
}

// Joins the user name, made valid for a file, with the date and the ending .tim, then removes the
// spaces. MailSleepData cuts off the last four characters to get the base name, so the ending must
// keep that length.
QString SleepMailFileName(const QString &userName, TDateTime when)
{
    QString name = userName;
    MakeValidFileName(name);
    name += u'-' + FormatDateTime(QStringLiteral("dd-mmm-yyyy"), when) + QStringLiteral(".tim");
    name.remove(u' ');
    return name;
}

QString SleepMailText(TDateTime when, const QString &sleepLog, const QString &history, const QString &collection)
{
    return QStringLiteral("For your research, here is my sleep and learning data from ")
           + FormatDateTime(QStringLiteral("mmm d, yyyy, ddd"), when) + CRLF + CRLF + QStringLiteral("Sleep log data: ")
           + sleepLog + CRLF + QStringLiteral("Repetition history data: ") + history + CRLF
           + QStringLiteral("Collection statistics: ") + collection + CRLF;
}

// Returns true only when all three copies were made and the mail was sent; without an open
// collection it returns false and shows no message.
bool MailSleepData()
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return false;
    // Read once, so that the file names and the letter carry the same date.
    const TDateTime now = Now();
    const QString folder = db->GetTempPath() + u'/';
    const QString log = folder + SleepMailFileName(SleepUserName, now);
    const QString base = log.left(log.size() - 4);
    const QString history = base + QStringLiteral(".dat");
    const QString collection = base + QStringLiteral(".kno");
    // Registered before copying, so that a copy is due for removal however the steps below end.
    // After a successful send the copies stay until the collection closes.
    for (const QString &copy : {log, history, collection})
        DeleteWhenCollectionCloses(copy);
    // The collection stays open while its file is copied. The copy goes to an
    // outside address: it never carries the password, even scrambled.
    const bool copied = CopyFileChecked(SleepFileName, log)
                        && CopyFileChecked(db->GetInfoPath() + QStringLiteral("/RepetitionHistory.dat"), history)
                        && CopyCollectionWithoutPassword(db->KNOFileName(), collection);
    // A failed copy stops the later ones, and with copied false SendMail is not called, so an
    // incomplete set never goes out.
    const bool sent = copied
                      && SendMail(QStringLiteral("Sleep Files"), SupportAddress(QStringLiteral("help")),
                                  QStringLiteral("Sleep and learning data"), {log, history, collection},
                                  SleepMailText(now, log, history, collection));
    if (!sent) {
        // Nothing will read them.
        for (const QString &copy : {log, history, collection})
            QFile::remove(copy);
        ErrorMsg(QStringLiteral("Error sending sleep&learning data files"));
    }
    return sent;
}
