/*
 * Keeps the image and folder references of stored HTML pages pointing at the right place. One path
 * rewrites the source of each local image tag, either into the collection's element folders by
 * slot number or behind a storage token. The other cleans a page, turns paths into tokens, moves
 * its "_files" references to another slot and writes it. Both read slot numbers out of path texts,
 * where 0 means that none was found.
 */
#include "database/ImagePaths.h"

#include "core/files/Drives.h"
#include "core/text/HtmlText.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/text/StoredPages.h"
#include "core/text/StrUtils.h"
#include "registries/filespace/SlotPaths.h"

// While this is true, CleanAndWriteHTMFile passes each page through the HTML filter; that function
// reads the flag but does not reset it.
bool HTMLChangedByPasteOrDelete = false;

namespace {

const QString kSrcQuote = QStringLiteral("SRC=\"");
const QString kPrimaryToken = QStringLiteral("[PrimaryStorage]");
const QString kSecondaryToken = QStringLiteral("[SecondaryStorage]");
// At most this many image tags of one page are corrected.
constexpr int kMaxImageTags = 501;

QString forwardSlashes(QString s)
{
    return s.replace(u'\\', u'/');
}

// Every image tag's source that begins "about:" loses that prefix.
void dropAboutPrefixes(QString &html)
{
    qsizetype tag = IndexOfText(QStringLiteral("<IMG"), html);
    while (tag >= 0) {
        qsizetype end = html.indexOf(u'>', tag);
        if (end < 0)
            end = html.size();
        qsizetype src = IndexOfText(kSrcQuote, html, tag);
        while (src >= 0 && src < end) {
            const qsizetype value = src + kSrcQuote.size();
            if (html.mid(value, 6).compare(QStringLiteral("about:"), Qt::CaseInsensitive) == 0) {
                html.remove(value, 6);
                // The six removed characters lay before the tag's end, so the end moves back too;
                // otherwise the search would run on into the text after the tag.
                end -= 6;
            }
            src = IndexOfText(kSrcQuote, html, value);
        }
        tag = IndexOfText(QStringLiteral("<IMG"), html, end);
    }
}

// The corrected tag for the inside of an image tag (the text after "<IMG " up
// to its ">"); empty when the tag stays as it was.
QString correctedTag(const QString &inside)
{
    if (!IsLocalImageSource(inside))
        return QString();
    const qsizetype src = IndexOfText(kSrcQuote, inside);
    if (src < 0)
        return QString();
    const qsizetype value = src + kSrcQuote.size();
    const qsizetype close = inside.indexOf(u'"', value);
    if (close < 0)
        return QString();
    const QString source = inside.mid(value, close - value);
    if (source.contains(kPrimaryToken) || source.contains(kSecondaryToken))
        return QString();
    QString newSource;
    const qsizetype files = AnsiUpperCase(source).indexOf(QStringLiteral("_FILES"));
    if (files >= 0) {
        // For "../3/12_files/a.png" the part before "_files" ends in 12, the slot. The 7
        // characters skipped below are "_files" and its separator, which leaves "a.png".
        const int slot = SlotNumberFromPath(source.left(files));
        if (slot == 0)
            return QString();
        const QString collection = Services().Collection().DatabasePath();
        if (collection.isEmpty())
            return QString(); // no file space to point into
        const QString remainder = source.mid(files + 7);
        newSource = forwardSlashes(collection + QStringLiteral("/elements/") + SlotToPath(slot)
                                   + QStringLiteral("_files/") + remainder);
    } else {
        newSource = forwardSlashes(source);
        if (newSource.startsWith(QStringLiteral("../")))
            newSource.remove(0, 3);
        newSource = QStringLiteral("file:///") + kPrimaryToken + newSource;
    }
    // The old source attribute is cut out and the new one goes first, so the other attributes keep
    // their order.
    const QString rest = inside.left(src) + inside.mid(close + 1);
    return QStringLiteral("<IMG src=\"") + newSource + QStringLiteral("\" ") + rest + u'>';
}

} // namespace

// Takes the piece after the last dot or slash, which must be all digits: "3/12" gives 12, while
// "a12", a trailing slash or a number too large for an int gives 0.
int SlotNumberFromPath(const QString &Path)
{
    qsizetype start = Path.size();
    while (start > 0 && Path[start - 1] != u'.' && Path[start - 1] != u'/' && Path[start - 1] != u'\\')
        --start;
    const QString last = Path.mid(start);
    if (last.isEmpty())
        return 0;
    for (const QChar c : last)
        if (c < u'0' || c > u'9')
            return 0;
    bool ok = false;
    const int number = last.toInt(&ok);
    return ok ? number : 0;
}

int SlotNumberFromFileName(const QString &FileName)
{
    const qsizetype dot = FileName.lastIndexOf(u'.');
    const qsizetype separator = std::max(FileName.lastIndexOf(u'/'), FileName.lastIndexOf(u'\\'));
    // The extension goes only when its dot lies after the last separator: "3/12.htm" is read as
    // "3/12", but a dot in a folder name cuts nothing.
    return SlotNumberFromPath(dot > separator ? FileName.left(dot) : FileName);
}

// True also for a text without a quoted source, so correctedTag still has to look for one itself.
bool IsLocalImageSource(const QString &TagText)
{
    const QString upper = AnsiUpperCase(TagText);
    for (const char *scheme : {"HTTP://", "HTTPS://", "FILE://", "MK:@MSITSTORE"})
        if (upper.contains(kSrcQuote + QLatin1String(scheme)))
            return false;
    return true;
}

void CorrectImagePathsInHTML(const QString &FileName, QString &HTML)
{
    const QString upper = AnsiUpperCase(HTML);
    if (!upper.contains(QStringLiteral("<IMG")) || !upper.contains(kSrcQuote))
        return;
    // Must come before the tags are corrected: with "about:" in front, a source would not be seen
    // to begin with "../".
    dropAboutPrefixes(HTML);
    if (SlotNumberFromFileName(FileName) == 0) {
        ErrorMsg(QStringLiteral("Wrong file used to correct image paths\r\n") + FileName);
        return;
    }
    QString result;
    qsizetype from = 0;
    for (int tags = 0; tags < kMaxImageTags; ++tags) {
        qsizetype tag = HTML.indexOf(QStringLiteral("<IMG "), from);
        if (tag < 0)
            tag = HTML.indexOf(QStringLiteral("<img "), from);
        if (tag < 0)
            break;
        const qsizetype insideStart = tag + 5;
        qsizetype end = HTML.indexOf(u'>', insideStart);
        if (end < 0)
            break; // an unclosed tag stays with the rest of the text
        result += HTML.mid(from, tag - from);
        const QString corrected = correctedTag(HTML.mid(insideStart, end - insideStart));
        result += corrected.isEmpty() ? HTML.mid(tag, end + 1 - tag) : corrected;
        // Everything before this position is already in the result; the rest, including tags past
        // the limit, is appended after the loop.
        from = end + 1;
    }
    HTML = result + HTML.mid(from);
}

int SlotFilesFolderFromPath(const QString &Text, QString &FolderPart)
{
    FolderPart.clear();
    qsizetype files = Text.indexOf(QStringLiteral("_files/"));
    if (files < 0)
        files = Text.indexOf(QStringLiteral("_files\\"));
    if (files < 0)
        return 0;
    // With the match at position 0, a start of -1 would make lastIndexOf search from the end of
    // the text, so that case is set apart.
    const qsizetype quote = files == 0 ? -1 : Text.lastIndexOf(u'"', files - 1);
    FolderPart = Text.mid(quote + 1, files - quote - 1) + QStringLiteral("_files/");
    // Walks back over the digits before "_files": a quoted "../3/12_files/a.png" gives slot 12 and
    // the folder part "../3/12_files/". Without digits the result is 0, though the folder part
    // stays filled.
    qsizetype digits = files;
    while (digits > quote + 1 && Text[digits - 1] >= u'0' && Text[digits - 1] <= u'9')
        --digits;
    bool ok = false;
    const int slot = Text.mid(digits, files - digits).toInt(&ok);
    if (!ok)
        return 0;
    FolderPart = forwardSlashes(FolderPart);
    return slot;
}

bool RebaseSlotFilesPaths(QString &HTML, int NewSlot)
{
    bool result = false;
    try {
        if (HTML.contains(kPrimaryToken) || HTML.contains(kSecondaryToken))
            return false;
        QString folderPart;
        // The first "_files" folder in the page decides for the whole page; references to other
        // folders are left as they are.
        const int slot = SlotFilesFolderFromPath(HTML, folderPart);
        if (slot == 0 || slot == NewSlot || AnsiUpperCase(folderPart).contains(QStringLiteral("HTTP://")))
            return false;
        const QString newPart = forwardSlashes(SlotToRelativePath(NewSlot, slot) + QStringLiteral("_files/"));
        if (folderPart == newPart)
            return false;
        result = true;
        // The folder part comes back with forward slashes, so a page that writes it with
        // backslashes needs the second attempt.
        if (!ReplaceTextCase(HTML, folderPart, newPart, false))
            ReplaceTextCase(HTML, QString(folderPart).replace(u'/', u'\\'), newPart, false);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error correcting references in an HTML text:\r\n") + OneLineText(HTML), &e);
    }
    return result;
}

bool CleanAndWriteHTMFile(QString &HTML, const QString &FileName, int SourceSlot, int TargetSlot)
{
    if (!LooksLikeHTML(HTML))
        return false;
    const QString upper = AnsiUpperCase(HTML);
    if (upper.contains(QStringLiteral("<SPAN CLASS=SEARCHHIGHLIGHT>"))
        || upper.contains(QStringLiteral("<SPAN CLASS=SEARCHHIGHLIGHT1>")))
        RemoveSearchHighlights(HTML);
    if (HTMLChangedByPasteOrDelete) {
        QString filtered;
        Services().Exchange().FilterHTML(HTML, QStringLiteral("GSBI"), filtered);
        HTML = filtered;
    }
    Services().Exchange().PeelHTML(HTML);
    // Checked again because the filter and the peeling may have changed the page; one that no
    // longer looks like HTML is not written.
    if (!LooksLikeHTML(HTML))
        return false;
    // Runs before the move to another slot, which leaves a page alone once it contains a storage
    // token.
    ConvertStorageTokens(HTML, tdPathsToTokens);
    if (TargetSlot != 0 && TargetSlot != SourceSlot)
        RebaseSlotFilesPaths(HTML, TargetSlot);
    // A text that could not be written is not reported as saved.
    return WriteStoredPage(FileName, HTML);
}
