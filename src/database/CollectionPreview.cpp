// The preview of a collection header file: the figures of its header, read
// from the open collection's memory or from the first bytes of the file, and
// the warnings that make it unusable.
#include "database/CollectionPreview.h"
#include "database/Database.h"
#include "database/elements/DataRecord.h"
#include "database/elements/ElementEnums.h"

#include "core/text/DateText.h"
#include "core/files/Drives.h"
#include "core/files/Files.h"
#include "core/text/Letters.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/ProcessValues.h"
#include "core/text/StrUtils.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/widgets/PaintFreeze.h"

#include <QTextEdit>
#include <algorithm>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The header of a collection that is not open here; false when the file
// cannot be opened or read (another instance holds it).
bool readHeader(const QString &fileName, TDataRecord &record)
{
    // Only the platform's Exception becomes false, which the caller shows as a collection in use;
    // another std::exception passes through to BuildCollectionPreview, which reports it. A file
    // shorter than DataRecordSize is read whole, so the read does not ask for bytes past its end.
    try {
        TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
        const int64_t n = std::min<int64_t>(file.Size(), DataRecordSize);
        record.Read(file.ReadBytes(n));
        return true;
    } catch (const Exception &) {
        return false;
    }
}

QString dayText(int day)
{
    return FormatDateTime(QStringLiteral("c"), DayToDate(uint16_t(day)));
}

// The first state that holds decides, so the order of the tests is their ranking. A collection
// that is both Old and Incomplete gets green and a normal weight, although Unusable() is still
// true because of Incomplete. Bold starts true, and the open, old and plain cases turn it off.
void chooseColours(TCollectionPreview &p)
{
    p.Bold = true;
    if (p.CurrentlyOpened) {
        p.Background = QColor(255, 255, 0);
        p.TextColor = QColor(0, 0, 0);
        p.Bold = false;
    } else if (p.Old) {
        p.Background = QColor(0, 255, 0);
        p.TextColor = QColor(0, 0, 0);
        p.Bold = false;
    } else if (p.Newer) {
        p.Background = QColor(0, 0, 0);
        p.TextColor = QColor(255, 255, 255);
    } else if (p.NotFound) {
        p.Background = QColor(0, 0, 128);
        p.TextColor = QColor(255, 255, 255);
    } else if (p.InUse || p.NoWrite) {
        p.Background = QColor(255, 0, 255);
        p.TextColor = QColor(255, 255, 255);
    } else if (p.Incomplete) {
        p.Background = QColor(255, 0, 0);
        p.TextColor = QColor(255, 255, 255);
    } else {
        p.Background = QColor();
        p.TextColor = QColor();
        p.Bold = false;
    }
}

} // namespace

// Fills a local preview and assigns it to Preview only at the end, so an exception on the way
// leaves the caller's value whole. The name lives outside the try so that the failure message can
// show the resolved path once there is one.
bool BuildCollectionPreview(const QString &FileName, TCollectionPreview &Preview)
{
    QString name = FileName;
    try {
        TCollectionPreview p;
        name = ResolvePathCase(RemoveExt(MapUNCToDrive(FileName)) + QStringLiteral(".KNO"));
        TDatabase *db = Database();
        // Both sides are upper-cased because the extension is .KNO in one and .kno in the other,
        // and the user may have typed the path in another case.
        p.CurrentlyOpened = db && db->Opened()
                            && UpperCase(name) == UpperCase(db->DatabasePath() + QStringLiteral(".kno"));
        QString &t = p.Text;
        TDataRecord record;
        // The open collection skips these three tests: this process holds its file with an
        // exclusive lock, so readHeader would be refused and the collection shown as in use.
        // Existence is tested first, because a missing file could not be read either and would get
        // the wrong message.
        if (!p.CurrentlyOpened && !FileExistsFast(name)) {
            t = QStringLiteral("FILE NOT FOUND!\r\n\r\n") + CapitalizeWords(name);
            p.NotFound = true;
        } else if (!p.CurrentlyOpened && !CanWriteRegistryFolder(name)) {
            t = CRLF + QStringLiteral("NO WRITE PERMISSIONS!!!") + CRLF;
            if (UpperCase(name).contains(QStringLiteral("PROGRAM FILES")))
                t += CRLF + QStringLiteral("Suggestion: You can move your collection out of the [Program Files] folder")
                     + CRLF + CRLF;
            t += CRLF + QStringLiteral("Suggestion: You can use Run as Administrator to run Quorvalen") + CRLF + CRLF;
            p.NoWrite = true;
        } else if (!p.CurrentlyOpened && !readHeader(name, record)) {
            t = QStringLiteral("Collection in use (or protected): ") + CRLF + name + CRLF;
            p.InUse = true;
        } else {
            // For the open collection the record in memory is the current one; the local record
            // was not filled in that case.
            const TDataRecord &r = p.CurrentlyOpened ? db->DataRecord : record;
            t += QStringLiteral("Name=") + FileNameNoExt(name) + CRLF;
            // Missing folders do not end the preview: the header was read, so its figures still
            // follow the warning.
            if (!TDatabase::AllCollectionFilesInPlace(name)) {
                t += CRLF + QStringLiteral("MISSING FOLDERS!!!") + CRLF + QStringLiteral("This collection is incomplete!")
                     + CRLF + CRLF;
                p.Incomplete = true;
            }
            const QString four = QStringLiteral("0.####");
            t += QStringLiteral("Total=%1").arg(r.Total) + CRLF;
            t += QStringLiteral("Items=%1").arg(r.ItemTotal) + CRLF;
            t += QStringLiteral("Topics/Tasks=%1").arg(qint64(r.Total) - r.ItemTotal) + CRLF;
            t += QStringLiteral("Memorized=%1").arg(r.MemorizedCount) + CRLF;
            t += QStringLiteral("Memorized items=%1").arg(r.ItemMemorized) + CRLF;
            t += QStringLiteral("Item burden=") + FormatFloat(four, r.ItemBurden.ToDouble()) + CRLF;
            t += QStringLiteral("Topic burden=") + FormatFloat(four, r.TopicBurden.ToDouble()) + CRLF;
            t += QStringLiteral("Total time=") + FormatRepetitionTime(r.TotalRepetitionTime) + CRLF;
            t += QStringLiteral("Repetitions=") + FormatFloat(QStringLiteral("###,###,###,##0"), r.TotalRepetitionsCounter)
                 + CRLF;
            t += QStringLiteral("Measured FI=") + FormatFloat(four, r.MeasuredFI.ToDouble()) + CRLF;
            t += QStringLiteral("First day=") + dayText(r.FirstDay) + CRLF;
            // The span counts the first day itself: FirstDay 100 with OldestLastDay 1 gives day
            // 100, and with 30 gives day 129. When both are 0 the result is -1, and the line is
            // left out.
            const int lastDay = int(r.FirstDay) + int(r.OldestLastDay) - 1;
            if (lastDay >= 1)
                t += QStringLiteral("Last day=") + dayText(lastDay) + CRLF;
            t += QStringLiteral("Version=") + CollectionVersionName(r.Version);
            if (p.CurrentlyOpened)
                t += QStringLiteral("\r\n\r\n\r\nCURRENTLY OPENED");
            // These two checks only report contradictory figures in a message box. They set no
            // state, so the preview is still built and Unusable() does not change.
            const double itemBurden = r.ItemBurden.ToDouble(), topicBurden = r.TopicBurden.ToDouble();
            if (itemBurden + topicBurden > r.Total)
                ErrorMsg(QStringLiteral("Burden is greater than Total!\r\nItem burden: ")
                         + FormatFloat(QStringLiteral("0.###"), itemBurden) + CRLF + QStringLiteral("Topic burden: ")
                         + FormatFloat(QStringLiteral("0.###"), topicBurden) + CRLF
                         + QStringLiteral("Total: %1").arg(r.Total));
            if (r.Total < r.MemorizedCount)
                ErrorMsg(QStringLiteral("Memorized element count is greater than total element count!"));
            // The heading goes in front of the finished text. An older collection stays usable,
            // while a newer one counts as unusable.
            if (r.Version < CurrentCollectionVersion) {
                p.Old = true;
                t = QStringLiteral("OLD ") + CollectionVersionName(r.Version) + QStringLiteral(" collection: ") + CRLF
                    + CRLF + t;
            } else if (r.Version > CurrentCollectionVersion) {
                p.Newer = true;
                t = QStringLiteral("NEWER Quorvalen collection: \r\n\r\n") + t;
            }
        }
        chooseColours(p);
        Preview = p;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error previewing collection data: ") + name, &e);
        return false;
    }
}

// Unusable is written only after a successful build, so the caller gives it a start value.
void PreviewCollectionData(const QString &FileName, QTextEdit *Edit, bool &Unusable)
{
    TCollectionPreview p;
    if (!Edit || !BuildCollectionPreview(FileName, p))
        return;
    ShowCollectionPreview(p, Edit);
    Unusable = p.Unusable();
}

void ShowCollectionPreview(const TCollectionPreview &p, QTextEdit *Edit)
{
    if (!Edit)
        return;
    const TPaintFreeze frozen(Edit);
    QFont font = MainFormFont();
    font.setBold(p.Bold);
    QPalette palette = Edit->palette();
    palette.setColor(QPalette::Base, p.Background.isValid() ? p.Background : palette.color(QPalette::Base));
    // The text colour falls back in steps: the preview's own, then the main window's, then the
    // box's when there is no main window.
    const QColor text = p.TextColor.isValid() ? p.TextColor
                        : MainForm()                 ? MainForm()->palette().color(QPalette::WindowText)
                                                     : palette.color(QPalette::Text);
    palette.setColor(QPalette::Text, text);
    Edit->setPalette(palette);
    Edit->setFont(font);
    Edit->setPlainText(p.Text);
    // In a QTextEdit the font and colour setters act on the selection, so the whole text is
    // selected first. textCursor() returns a copy, which is why the cleared cursor has to be set
    // back to remove the selection.
    Edit->selectAll();
    Edit->setCurrentFont(font);
    Edit->setTextColor(text);
    QTextCursor cursor = Edit->textCursor();
    cursor.clearSelection();
    Edit->setTextCursor(cursor);
}
