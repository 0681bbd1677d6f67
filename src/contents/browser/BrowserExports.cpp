// The Export menu of the element browser: the delegated exports and the
// repetition-history export.
#include "contents/browser/BrowserExports.h"

#include "contents/browser/Browser.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/Folders.h"
#include "core/numeric/Queue.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "database/elements/ItemInfo.h"
#include "mainwindow/QVMain.h"
#include "memory/history/HistoryBackup.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "platform/DateTime.h"
#include "platform/SafeWrite.h"
#include "platform/widgets/ModalPresenter.h"
#include "statistics/RepetitionsGraph.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace {

// Turns the elements listed in a browser into exported files or hands them to other exporters. The
// history export collects its lines in memory while following each element's chain of records from
// newest to oldest, then writes the file in one go. The other exports copy the list into a
// temporary queue and pass it to a callback. Most commands need an open database and return
// quietly without one, and an empty file name from the save dialog ends a command before anything
// is written.
QString num(int64_t n)
{
    return QString::number(n);
}

// The whole-day part of a date.
int64_t dayOf(double date)
{
    return int64_t(std::floor(date));
}

} // namespace

QString RepetitionHistoryCSVLine(int n, const TRepHistRecord &r)
{
    return num(n) + u',' + RepetitionRecordToCSV(r);
}

// Optional fields are left out when the record has no value for them, so lines differ in length;
// the tests below decide which value means "none" for each field.
QString RepetitionHistoryTextLine(const TRepHistRecord &r, int queueSize)
{
    QString line = QStringLiteral("ElNo=") + num(r.ElNo) + QStringLiteral(" Rep=") + num(r.Repetitions)
                   + QStringLiteral(" Laps=") + num(r.Lapses) + QStringLiteral(" Date=");
    // An hour of 200 or more marks a record without an hour, so the date is printed alone.
    // Otherwise the hours are taken off before the day is printed: an hour of 24 gives the day
    // before RepDate.
    if (r.TheHour >= 200)
        line += FormatDateTime(QStringLiteral("dd.mm.yyyy"), r.RepDate);
    else
        line += FormatDateTime(QStringLiteral("dd.mm.yyyy"), r.RepDate - r.TheHour / 24)
                + QStringLiteral(" Hour=") + FormatFloat(QStringLiteral("0.###"), r.TheHour);
    line += QStringLiteral(" Int=") + num(r.LastInterval) + QStringLiteral(" Grade=") + num(r.Grade);
    // Positions count from 1, so position 3 in a queue of 5 gives (3 - 1) / (5 - 1) * 100 = 50. A
    // negative position drops the field.
    if (r.PriorityPos >= 0) {
        // A queue of one element (or none) gives every position priority 0.
        const double p = r.PriorityPos < 2 || queueSize <= 1 ? 0.0 : (r.PriorityPos - 1.0) / (queueSize - 1.0) * 100;
        line += QStringLiteral(" Priority=") + FormatFloat(QStringLiteral("0.####"), p);
    }
    if (r.Postpones != 0)
        line += QStringLiteral(" Postpones=") + num(r.Postpones);
    // Stored in ten-thousandths: 3250 prints as 0.325. Zero is a real value and is printed; just
    // negative numbers are left out.
    if (r.Difficulty >= 0)
        line += QStringLiteral(" Difficulty=") + FormatFloat(QStringLiteral("0.###"), r.Difficulty / 10000.0);
    if (r.ExpFI > 0)
        line += QStringLiteral(" expFI=") + num(r.ExpFI);
    return line;
}

bool ExportRepetitionHistory(TDatabase &db, const QList<int> &elements, bool csv, const QString &file,
                             TProgressBox *box)
{
    QStringList lines{QStringLiteral("Repetition history"), QStringLiteral("Collection=") + db.DatabasePath(),
                      QStringLiteral("Date=") + FormatDateTime(QStringLiteral("mmm d, yyyy, ddd, hh:nn"), Now())};
    if (csv)
        lines << QStringLiteral("#, ElementNo, Rep, Date, Hour, Grade, Interval, Lapses");
    bool ok = true;
    try {
        TRepHistoryFileScope history;
        // Read once for the whole export. A missing queue counts as empty, which makes the printed
        // priorities 0.
        const int queueSize = db.PQueue ? db.PQueue->Size : 0;
        // Shared by all elements, not reset per element: it stops a chain that loops back on
        // itself, and also one that runs into a record already exported for another element.
        QSet<int64_t> visited;
        int written = 0;
        for (int row = 1; row <= elements.size(); ++row) {
            // Cancel leaves the loop without clearing ok, so the lines gathered so far are still
            // written and the result is that of a finished export.
            if (box && row % 100 == 0) {
                box->ShowDone(row);
                if (box->Break())
                    break;
            }
            const int element = elements[row - 1];
            if (element <= 0 || db.IsDeleted(element))
                continue;
            TItemInfo info;
            db.GetItemInfo(element, info);
            if (csv && info.EType != etItem)
                continue;
            // Text output sets each element with a history apart by a blank line and its
            // description; CSV lines carry the element number instead.
            if (!csv && info.RepHistPtr != 0) {
                lines << QString();
                lines << db.ElementDescription(element);
            }
            double expected = 0;
            for (int64_t at = info.RepHistPtr; at != 0 && !visited.contains(at);) {
                visited.insert(at);
                TRepHistRecord r;
                // An unreadable record gives no Next to follow. The throw ends the walk for the
                // remaining elements too, but the lines collected before it still reach the file.
                if (!ReadRepetitionRecord(at, r))
                    throw std::runtime_error("Cannot read repetition record #" + std::to_string(at));
                // A record without an element number is credited to this element if its day fits
                // the newer record: one on day 45010 with interval 10 expects day 45000. The
                // newest record has no such forerunner to be checked against, as expected starts
                // at 0.
                if (r.ElNo == 0 && dayOf(r.RepDate) == dayOf(expected))
                    r.ElNo = element;
                // A record that cannot be formatted costs its own line and no more. In CSV its
                // number is already used up, so the numbering shows a gap.
                try {
                    lines << (csv ? RepetitionHistoryCSVLine(++written, r) : RepetitionHistoryTextLine(r, queueSize));
                } catch (const std::exception &e) {
                    ErrorMsgExc(QStringLiteral("Cannot export repetition history record"), &e);
                }
                expected = r.RepDate - r.LastInterval;
                at = r.Next;
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error exporting repetitions"), &e);
        ok = false;
    }
    // Runs after a failed walk as well, which is how a partial export gets saved.
    try {
        RewriteFile(file, LearnerTextBytes(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error exporting repetitions"), &e);
        return false;
    }
    return ok;
}

QString BrowserXMLExportName(const QString &caption)
{
    // A caption of 41 characters becomes 39 plus the ellipsis, 40 in all. The ellipsis is a single
    // character, so removing the dots below leaves it in place.
    QString name = caption.size() > 40 ? caption.left(39) + QChar(0x2026) : caption;
    name = name.trimmed();
    name.remove(u'.');
    return name;
}

// ---- The browser's commands ----

QList<int> TBrowser::ListedElements() const
{
    // Rows count from 1 and list indexes from 0, so row r ends up at index r - 1.
    QList<int> elements;
    for (int row = 1; row <= BrowserSize(); ++row)
        elements << GetElement(row);
    return elements;
}

void TBrowser::ExportRepetitionHistoryClick(bool csv)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    QString file = Services().MainWindow().SetTextSaveDialog(
        db->GetReportPath(), QStringLiteral("Repetition History (")
                                 + FormatDateTime(QStringLiteral("yyyy-mm-dd hh-nn-ss"), Now()) + u')');
    if (file.isEmpty())
        return;
    // The dialog is the one for text files, hence the change of extension. A name without ".txt"
    // is kept as typed.
    if (csv)
        file.replace(QRegularExpression(QStringLiteral("\\.txt"), QRegularExpression::CaseInsensitiveOption),
                     QStringLiteral(".csv"));
    {
        // The block closes the progress box before the finished file is opened.
        TProgressBox box(Services().ElementWindow().DialogOwner());
        box.Show(QStringLiteral("Exporting repetition history"), BrowserSize());
        ExportRepetitionHistory(*db, ListedElements(), csv, file, &box);
    }
    if (QFileInfo::exists(file))
        ShellOpenWrittenFile(file);
}

void TBrowser::ExportQueue(const std::function<void(TQueue &)> &exporter)
{
    // The queue lives just for this call, so the exporter must finish with it before returning and
    // keep no reference to it.
    TQueue queue(QString(), InMemory);
    for (const int e : ListedElements())
        queue.Add(e, NotUnique);
    exporter(queue);
}

void TBrowser::TransferClick()
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    // The folder must exist before the list is saved, and the list must be saved before the
    // transfer starts.
    ForceFolderPath(db->GetSubsetPath());
    SaveListTo(db->GetSubsetPath() + QStringLiteral("/BrowserTransfer.sub"), true);
    if (auto *main = qobject_cast<TQVMain *>(MainForm()))
        main->TransferElements(TQVMain::tmBrowser, 0);
}

void TBrowser::ExportOperationClick(TSubsetOp operation)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    ExportQueue([db, operation](TQueue &queue) { db->ElementOperations(queue, operation); });
}

void TBrowser::ExportXMLClick()
{
    const QString name = BrowserXMLExportName(windowTitle());
    // Capturing the name by reference is fine because ExportQueue runs the callback before it
    // returns.
    ExportQueue([&name](TQueue &queue) { Services().Exchange().ExportToXML(queue, name); });
}

void TBrowser::ExportAsTextClick()
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    const QString file = Services().MainWindow().SetTextSaveDialog(db->GetReportPath(), QStringLiteral("ExportBrowser"));
    if (file.isEmpty())
        return;
    bool exported = false;
    ExportQueue([&](TQueue &queue) { exported = Services().Exchange().ExportQueueAsText(queue, file); });
    if (exported && QFileInfo::exists(file))
        ShellOpenWrittenFile(file);
}

void TBrowser::RepetitionsGraphClick()
{
    TRepGraphDlg dialog(this);
    // The dialog borrows the browser's list and does not own it; being modal, it is finished
    // before this method returns.
    dialog.Items = Items.get();
    ShowModal(&dialog);
}
