/*
 * Decides which pages and pictures the web import takes and builds the HTML pieces it writes, as
 * free functions that keep no state between calls. Link pages and list entries share one anchor
 * builder, and page text goes through one escaping helper before it enters their markup. The
 * picture choice first turns each size text into a usable number and then filters by it. What must
 * last over several pictures, such as the addresses already seen, belongs to the caller and is
 * passed in.
 */
#include "exchange/web/WebPageRules.h"

#include "core/files/FileCopy.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/WebAddress.h"

#include <QFileInfo>
#include <QImage>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

// Surrounding spaces and letter case do not matter. Any other scheme, or an address without one,
// gives false, and MakeLinkPageHTML then writes a plain link instead of a script.
bool IsLiveAddress(const QString &address)
{
    const QString lower = address.trimmed().toLower();
    for (const char *scheme : {"http:", "https:", "ftp:", "file:"})
        if (lower.startsWith(QLatin1String(scheme)))
            return true;
    return false;
}

QString ScriptString(const QString &address)
{
    QString s;
    s.reserve(address.size() + 8);
    for (const QChar c : address) {
        switch (c.unicode()) {
        case '\\': s += QStringLiteral("\\\\"); break;
        case '"': s += QStringLiteral("\\\""); break;
        // An HTML parser ends a script at the first "</script>" even inside a string, so "<" must
        // not appear literally.
        case '<': s += QStringLiteral("\\x3C"); break;
        case '\r': s += QStringLiteral("\\r"); break;
        case '\n': s += QStringLiteral("\\n"); break;
        // U+2028 and U+2029 end a line in older JavaScript, which would break the string just as a
        // raw line feed would.
        case 0x2028: s += QStringLiteral("\\u2028"); break;
        case 0x2029: s += QStringLiteral("\\u2029"); break;
        default: s += c;
        }
    }
    return u'"' + s + u'"';
}

QString AddressAnchor(const QString &address)
{
    return QStringLiteral("<a href=\"") + escaped(address) + QStringLiteral("\">") + escaped(address)
           + QStringLiteral("</a>");
}

QString MakeLinkPageHTML(const QString &address, const QString &name, bool live)
{
    if (!live || !IsLiveAddress(address))
        return escaped(name) + QStringLiteral("<p>") + CrLf + AddressAnchor(address);
    const QString shown = name.isEmpty() ? address : name;
    return QStringList({QStringLiteral("<center><p><p>"), QStringLiteral("Loading a live web page: <br>"),
                        QStringLiteral("Name: ") + escaped(shown) + QStringLiteral("<br>"),
                        QStringLiteral("Address: ") + AddressAnchor(address), QStringLiteral("</center>"),
                        QStringLiteral("<script language=\"JavaScript\">"), QStringLiteral("window.onload=NewURL;"),
                        QStringLiteral("function NewURL() {window.location.href=") + ScriptString(address)
                            + QStringLiteral("; }"),
                        QStringLiteral("</script>")})
        .join(CrLf);
}

QString LinkListHead(const QString &dialogTitle, const QString &now)
{
    // The time goes in as given, without escaping. The list opened here stays open until
    // LinkListEnd closes it, so the entries must come between the two.
    return QStringLiteral("Quorvalen Link List: <b>") + escaped(dialogTitle) + QStringLiteral("</b><br>")
           + QStringLiteral("<small>(imported: ") + now + QStringLiteral(")</small><ol>");
}

QString LinkListEntry(const QString &title, const QString &address)
{
    const QString shown = title.isEmpty() ? QStringLiteral("Page without a title") : title;
    return QStringLiteral("<li>") + escaped(shown) + QStringLiteral(":<br>") + AddressAnchor(address)
           + QStringLiteral("</li>") + CrLf;
}

QString LinkListEnd()
{
    return CrLf + QStringLiteral("</ol>");
}

bool IsMissingTitle(const QString &title)
{
    return title.isEmpty() || title.toLower() == QLatin1String("redirect notice");
}

QString TitleFromAddress(const QString &address)
{
    QString normal = address;
    NormalizeURL(normal);
    normal.replace(u'/', u'\\');
    // Without a separator lastIndexOf gives -1, so mid(0) returns the whole address.
    return normal.mid(normal.lastIndexOf(u'\\') + 1);
}

bool IsFramesetPage(const QString &html)
{
    // "<FRAMESET" matches as well, while "<IFRAME" does not, because the "I" follows the bracket.
    return html.toUpper().contains(QLatin1String("<FRAME"));
}

QString LocalPageText(const QString &text, const QString &address, bool frameset)
{
    QString result = text;
    if (frameset) {
        result = HTMLToPlainText(text).trimmed();
        TextToHTML(result);
    }
    // The test runs on the plain text, so a page of nothing but tags or spaces counts as empty
    // too.
    if (HTMLToPlainText(result).trimmed().isEmpty())
        result = QStringLiteral("No content collected from: ") + escaped(address);
    return result;
}

QString FramesetHint(const QString &title)
{
    return QStringLiteral("Frameset articles are best imported manually") + CrLf
           + QStringLiteral("You can also import a single frame by first clicking on it") + CrLf
           + QStringLiteral("Article: \"") + title + u'"';
}

bool PictureSize(const TBrowserDocument::TPicture &picture, int64_t &size)
{
    bool number = false;
    size = picture.FileSize.trimmed().toLongLong(&number);
    if (!number)
        return false;
    // A quarter byte per pixel caps the size: a 100 x 80 picture counts as at most 2000, so a file
    // size of 5000 becomes 2000, 1500 stays, and 0 becomes 2000. With a width or height of 0 the
    // result is 0.
    const double quarter = double(picture.Width) * double(picture.Height) / 4;
    if (size < 1 || double(size) > quarter)
        size = int64_t(std::nearbyint(quarter));
    return true;
}

QList<int> ChoosePictures(const QList<TBrowserDocument::TPicture> &pictures, const TPictureLimits &limits)
{
    QList<int> chosen;
    int largest = 0;
    int64_t largestSize = -1;
    for (int i = 0; i < pictures.size(); ++i) {
        // The limit is tested before the size is read, so pictures without a readable size use up
        // none of it.
        if (limits.MaxPictures > 0 && chosen.size() >= limits.MaxPictures)
            break;
        int64_t size = 0;
        if (!PictureSize(pictures[i], size))
            continue;
        // The largest is noted before the minimum is applied, because the fallback below needs it
        // when every picture is too small. Only a strictly larger size replaces it, so the first
        // of equals wins.
        if (size > largestSize) {
            largestSize = size;
            largest = i;
        }
        if (limits.MinPicSize < 1 || size >= limits.MinPicSize)
            chosen << i;
    }
    // With sizes 1000 and 2500 and a minimum of 3000 nothing qualifies, and position 1 is taken.
    // If no size could be read, position 0 is taken.
    if (chosen.isEmpty() && !pictures.isEmpty() && limits.LargestWhenNone)
        chosen << largest;
    return chosen;
}

// Asking also records the address, so a second call with the same one returns false. The
// comparison is exact, including letter case.
bool FirstTimeAddress(QStringList &seen, const QString &address)
{
    if (seen.contains(address))
        return false;
    seen << address;
    return true;
}

QRect FreedPictureArea(QSize box, double fraction)
{
    // A 400 x 300 box with fraction 0.25 gives left 310, top 5, width 80 and height 285, which
    // leaves 10 pixels free at the right and at the bottom.
    return QRect(int(std::nearbyint((1 - fraction) * box.width())) + 10, 5,
                 int(std::nearbyint(fraction * box.width())) - 20, box.height() - 15);
}

QString LocalPicturePath(const QString &address)
{
    QString path = address.mid(7);
    while (path.startsWith(QLatin1String("//")))
        path.remove(0, 1);
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    return QUrl::fromPercentEncoding(path.toUtf8());
}

bool CopyLocalPicture(const QString &path, const QString &target)
{
    // The source is tested, by loading it as an image, before the old target is removed, so an
    // unusable source leaves the target alone.
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || QImage(path).isNull())
        return false;
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return CopyFileChecked(path, target) && QFileInfo(target).isFile();
}

QString ImportPictureFileName(const QString &tempFolder, int element, int index, const QString &extension)
{
    QString folder = tempFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("ImageDownload-") + QString::number(element) + u'-' + QString::number(index) + u'.'
           + extension;
}

bool IsSearchEngineAddress(const QString &address)
{
    // The pattern ends in a dot so that it fits the host under any country's domain.
    return address.toLower().contains(QLatin1String("www.google."));
}

QString UnwrapSearchResultURL(const QString &address)
{
    const qsizetype q = address.indexOf(u'?');
    if (q < 0)
        return QString();
    // Only the part after "?" is parsed as a query. The value is fully decoded, so "a%2Fb" comes
    // back as "a/b" and can be used as an address directly.
    const QUrlQuery query(address.mid(q + 1));
    return query.queryItemValue(QStringLiteral("imgurl"), QUrl::FullyDecoded);
}

QString ZeroSizeNotice(const QString &address)
{
    return QStringLiteral("<b><font color=\"red\">File size is zero!</font></b><br>File: ") + escaped(address)
           + QStringLiteral("<p>");
}

QString PictureReportLine(const QString &name, int64_t size, bool listItem)
{
    // The list item is left open, which HTML allows: the next item or the end of the list closes
    // it.
    return (listItem ? QStringLiteral("<li>") : QString()) + QStringLiteral("<b>Name</b>: ") + escaped(name)
           + QStringLiteral("<p><b>Size</b>: ") + FormatByteSize(double(size));
}

QString InvalidPictureNotice()
{
    return QStringLiteral("<p><b>The URL does not hold a valid image file</b>");
}

QString NotRetrievedLine(const QString &address)
{
    return QStringLiteral("<li>File could not be retrieved: ") + escaped(address);
}
