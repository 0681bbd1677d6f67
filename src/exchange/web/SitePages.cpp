/*
 * Turns a page that is open in the browser into the content of an existing element. ImportSitePage
 * reads the body and address, cleans wiki markup or reduces a YouTube page to its video, looks for
 * a canonical address, then writes the reference, the components and the title and schedules the
 * element for tomorrow. StorePage writes through ChangeElementComponents, which works on the
 * components on screen or on a loaded copy. OpenWikipediaArticle leads to the import dialog, first
 * opening an article and waiting for it if no wiki page is open.
 */
#include "exchange/web/SitePages.h"

#include "components/ComponentData.h"
#include "components/VideoLinks.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/InputDialogs.h"
#include "core/dialogs/MsgDlg.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"
#include "core/text/WebAddress.h"
#include "database/Database.h"
#include "elementwindow/ElWind.h"
#include "exchange/html/HTMLFilter.h"
#include "exchange/web/WebImportDialog.h"
#include "memory/older/OlderServices.h"
#include "platform/web/WebBridge.h"
#include "platform/DateTime.h"
#include "registries/Registry.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/references/ReferenceRegistry.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QUrl>

namespace {

// The addresses the site import uses beyond the hosts of WebSites(): the
// encyclopedia's English article base, its upload, bits and static hosts,
// the search engine's query page and the name of the second wiki inside its
// page titles.
const struct {
    QString EnglishSite = QStringLiteral("https://en.wikipedia.org");
    QString UploadHost = QStringLiteral("upload.wikimedia.org");
    QString BitsHost = QStringLiteral("bits.wikimedia.org");
    QString StaticPath = QStringLiteral("en.wikipedia.org/static/");
    QString SearchPage = QStringLiteral("https://www.google.com/search?q=");
    QString CompendiumTitleName = QStringLiteral("Quorvalen Compendium");
} Addresses;

const QString NotReady = QStringLiteral("The web browser is not ready to release the data");

bool isWikiType(TImportableType type)
{
    // These types share CleanWikiHTML and the search for a canonical address in ImportSitePage.
    // That search can succeed only for pages of the English encyclopedia, because it tests the
    // host.
    return type == itWiki || type == itQVHelp || type == itQVCompendium || type == itQVArticles;
}

// Cuts the title from the blank before suffix to its end.
void cutFrom(QString &title, const QString &suffix)
{
    // "Owl - Wikipedia" with the suffix "- Wikipedia" matches at 3 and leaves "Owl". The first
    // match counts, so whatever follows it goes too; a title without the suffix stays whole.
    const qsizetype at = title.indexOf(QLatin1Char(' ') + suffix);
    if (at >= 0)
        title.truncate(at);
}

// "<tag attr=" followed by the value: quoted ("q") or not.
QString marker(const QString &tag, const QString &attr, const QString &value, bool quoted)
{
    // No closing bracket is added, so further attributes may follow the value. Callers of the
    // unquoted form sometimes put just an opening quote into the value: such a marker also fits
    // longer values, as "NavToggle fits "NavToggle12".
    return QLatin1Char('<') + tag + QLatin1Char(' ') + attr + QLatin1Char('=')
           + (quoted ? QStringLiteral("\"") + value + QLatin1Char('"') : value);
}

// Tries the start markers in order until one removed something.
bool removeFirstOf(QString &html, const QList<std::pair<QString, QString>> &markers)
{
    // A hit ends the search, so a list must hold alternative spellings of one piece. Pieces that
    // should all go need calls of their own.
    for (const auto &[open, close] : markers)
        if (RemoveTaggedText(html, open, close))
            return true;
    return false;
}

// Every table cell of class mbox-text becomes a short note with its plain text.
void shortenMessageBoxes(QString &html)
{
    const QString open = QStringLiteral("<td class=\"mbox-text\"");
    const QString close = QStringLiteral("</td>");
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = IndexOfText(open, html, from);
        if (start < 0)
            return;
        const qsizetype end = IndexOfText(close, html, start + open.size());
        // A cell without its closing tag reaches to the end of the text.
        const qsizetype stop = end < 0 ? html.size() : end + close.size();
        const QString text = HTMLToPlainText(html.mid(start, stop - start));
        const QString note = QStringLiteral("<td><SPAN class=Ignore><strong>MBox</strong>(") + text
                             + QStringLiteral("</SPAN>)</td>");
        html.replace(start, stop - start, note);
        // The search resumes behind the inserted note, so the note's own text is not scanned again
        // and the loop moves forward on each round.
        from = start + note.size();
    }
}

// The value of the href attribute in piece (empty without one).
QString hrefValue(const QString &piece)
{
    const QString key = QStringLiteral("href=\"");
    const qsizetype at = IndexOfText(key, piece);
    if (at < 0)
        return QString();
    const qsizetype start = at + key.size();
    const qsizetype end = piece.indexOf(QLatin1Char('"'), start);
    // A value whose closing quote is missing counts as no value.
    return end < 0 ? QString() : piece.mid(start, end - start);
}

QString englishHost()
{
    return URLHost(Addresses.EnglishSite + QLatin1Char('/'));
}

// The inner HTML of a body's outer HTML.
QString innerBody(const QString &body)
{
    QString inner = body;
    // Text that does not begin with the body tag is taken as inner HTML already and returned
    // unchanged. An opening tag that is never closed leaves nothing.
    if (inner.startsWith(QStringLiteral("<body"), Qt::CaseInsensitive)) {
        const qsizetype end = inner.indexOf(QLatin1Char('>'));
        inner.remove(0, end < 0 ? inner.size() : end + 1);
        // The last closing tag is the one that belongs to the outer element, so the search runs
        // from the end.
        const qsizetype close = inner.lastIndexOf(QStringLiteral("</body>"), -1, Qt::CaseInsensitive);
        if (close >= 0)
            inner.truncate(close);
    }
    return inner;
}

void scheduleTomorrow(TDatabase &db, int element)
{
    db.RescheduleElement(element, db.Today() + 1);
    db.SaveOutstanding();
    Services().MainWindow().NewParameters(element);
}

} // namespace

QString WikipediaArticleBase()
{
    return Addresses.EnglishSite + QStringLiteral("/wiki/");
}

QString WikipediaArticleURL(const QString &text)
{
    QString name = text;
    // Wiki page names have underscores in place of blanks, so the replacement must come before the
    // encoding, which would turn a blank into %20. "Snowy owl" becomes Snowy_owl, and "either/or"
    // becomes either%2For.
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return WikipediaArticleBase() + QString::fromLatin1(QUrl::toPercentEncoding(name, "_"));
}

QString WikipediaSearchURL(const QString &text)
{
    // The added word is encoded together with the text: "owl" ends the address with
    // owl%20Wikipedia.
    return Addresses.SearchPage
           + QString::fromLatin1(QUrl::toPercentEncoding(text + QStringLiteral(" Wikipedia")));
}

// The label goes into the source field of references. Its lower-case form is also the title suffix
// that StripTitleSuffix cuts for the articles wiki, so changing that label changes which titles
// are shortened.
QString SiteLabel(TImportableType type)
{
    switch (type) {
    case itPictures:
        return QStringLiteral("Pictures");
    case itWiki:
        return QStringLiteral("Wikipedia");
    case itYT:
        return QStringLiteral("YouTube");
    case itQVHelp:
        return QStringLiteral("Quorvalen Help");
    case itQVCompendium:
        return QStringLiteral("Quorvalen Compendium");
    case itQVArticles:
        return QStringLiteral("Quorvalen Articles");
    default:
        return QString();
    }
}

// The address ends with a slash, and CleanWikiHTML relies on that when it appends paths without a
// leading one. An empty result tells it to leave site-relative addresses alone.
QString SiteRoot(TImportableType type)
{
    const TWebSites &sites = WebSites();
    switch (type) {
    case itWiki:
        return Addresses.EnglishSite + QLatin1Char('/');
    case itQVHelp:
        return QStringLiteral("https://") + sites.HelpWiki + QLatin1Char('/');
    case itQVCompendium:
        return QStringLiteral("https://") + sites.Compendium + QLatin1Char('/');
    case itQVArticles:
        return QStringLiteral("https://") + sites.Articles + QLatin1Char('/');
    default:
        return QString();
    }
}

void StripTitleSuffix(QString &title, TImportableType type)
{
    switch (type) {
    case itWiki:
        cutFrom(title, QStringLiteral("- Wikipedia"));
        break;
    case itYT:
        // The play sign is removed wherever it stands in the title, whereas the site name is cut
        // together with everything behind it.
        title.remove(QStringLiteral("\u25B6 "));
        cutFrom(title, QStringLiteral("- YouTube"));
        break;
    case itQVHelp:
        cutFrom(title, QStringLiteral("- Quorvalen Help"));
        break;
    case itQVCompendium:
        cutFrom(title, QStringLiteral("- ") + Addresses.CompendiumTitleName);
        break;
    case itQVArticles:
        cutFrom(title, QStringLiteral("- ") + SiteLabel(itQVArticles).toLower());
        break;
    default:
        break;
    }
}

// Changes the text in place, in an order that matters: cut to the heading, remove the chrome,
// complete the addresses, remove the editing tools, cut the footer and filter last. The pieces are
// found by literal markers, which is why many of them are listed in several spellings, with and
// without quotes.
void CleanWikiHTML(QString &html, TImportableType type)
{
    const QString root = SiteRoot(type);
    const QString div = QStringLiteral("div"), DIV = QStringLiteral("DIV");
    const QString endDiv = QStringLiteral("</div>"), endDIV = QStringLiteral("</DIV>");
    auto q = [](const QString &tag, const QString &attr, const QString &value) { return marker(tag, attr, value, true); };
    auto u = [](const QString &tag, const QString &attr, const QString &value) { return marker(tag, attr, value, false); };

    // The upper-case tag is looked for first and wins even if a lower-case one stands earlier.
    // Without a heading the position is -1, and nothing is cut; at 0 there is nothing in front to
    // remove.
    qsizetype heading = html.indexOf(QStringLiteral("<H1"));
    if (heading < 0)
        heading = html.indexOf(QStringLiteral("<h1"));
    if (heading > 0)
        html.remove(0, heading);

    shortenMessageBoxes(html);

    // The page chrome around the article.
    removeFirstOf(html, {{q(div, "class", "noprint"), endDiv},
                         {u(div, "id", "siteSub"), endDiv},
                         {q(div, "id", "siteSub"), endDiv},
                         {u("H3", "id", "siteSub>"), "</H3>"},
                         {q("H3", "id", "siteSub") + '>', "</H3>"}});
    RemoveTaggedText(html, q(div, "class", "toctitle"), endDiv);
    // The other spellings of the contents box, as a division or a table, are tried only if this
    // one removed nothing. The blank that ends unquoted values such as "toc " keeps them from
    // fitting longer ones like toctitle.
    if (!RemoveTaggedText(html, q(div, "class", "toc"), endDiv)) {
        removeFirstOf(html, {{u(DIV, "id", "toctitle>"), endDIV}, {q(DIV, "id", "toctitle") + '>', endDIV}});
        const QString endTABLE = QStringLiteral("</TABLE>");
        removeFirstOf(html, {{u(DIV, "id", "toc "), endDIV},
                             {q(DIV, "id", "toc"), endDIV},
                             {u(DIV, "class", "toc "), endDIV},
                             {q(DIV, "class", "toc"), endDIV},
                             {u("TABLE", "id", "toc "), endTABLE},
                             {q("TABLE", "id", "toc") + ' ', endTABLE},
                             {u("TABLE", "class", "toc "), endTABLE},
                             {q("TABLE", "class", "toc") + ' ', endTABLE}});
    }
    RemoveTaggedText(html, q(div, "class", "patrollink"), endDiv);
    removeFirstOf(html, {{q(DIV, "id", "contentSub") + '>', endDIV}, {u(DIV, "id", "contentSub>"), endDIV}});
    const QString endA = QStringLiteral("</a>");
    removeFirstOf(html, {{u("a", "id", "\"NavToggle"), endA}, {u("a", "id", "NavToggle"), endA}});
    removeFirstOf(html, {{u("a", "class", "\"NavToggle"), endA}, {u("a", "class", "NavToggle"), endA}});
    removeFirstOf(html, {{q("a", "class", "mw-jump-link"), endA},
                         {q(div, "class", "mw-jump"), endDIV},
                         {q(DIV, "id", "jump-to-nav"), endDIV},
                         {u(DIV, "id", "jump-to-nav"), endDIV}});
    removeFirstOf(html, {{q(DIV, "class", "metadata"), endDIV}, {u(DIV, "class", "metadata"), endDIV}});
    RemoveTaggedText(html, QStringLiteral("<SPAN FONT-SIZE:"), QStringLiteral(">\u2022</SPAN>"));
    for (const char *title : {"View this template", "Discuss this template", "Edit this template"})
        RemoveTaggedText(html, u("SPAN", "title", QStringLiteral("\"") + QLatin1String(title)), QStringLiteral("</SPAN>"));

    // Relative addresses become absolute.
    if (!root.isEmpty()) {
        ReplaceAllText(html, QStringLiteral("href=\"/wiki/"), QStringLiteral("href=\"") + root + QStringLiteral("wiki/"));
        ReplaceAllText(html, QStringLiteral("href=\"/w/index.php?title"),
                       QStringLiteral("href=\"") + root + QStringLiteral("w/index.php?title"));
        // mid(1) drops the path's leading slash because root already ends with one: "/images/"
        // becomes root followed by "images/".
        for (const char *path : {"/math/", "/skins-", "/static/", "/images/", "/w/extensions/"})
            ReplaceAllText(html, QStringLiteral("src=\"") + QLatin1String(path),
                           QStringLiteral("src=\"") + root + QLatin1String(path).mid(1));
        ReplaceAllText(html, QStringLiteral("href=\"/index.php?title"),
                       QStringLiteral("href=\"") + root + QStringLiteral("index.php?title"));
    }
    // An address that begins with two slashes takes its scheme from the page it stands on. Text
    // stored in an element has no such page, so https is written out. This does not depend on root
    // and runs for each type.
    for (const char *attr : {"src", "href"})
        ReplaceAllText(html, QLatin1String(attr) + QStringLiteral("=\"//") + Addresses.UploadHost,
                       QLatin1String(attr) + QStringLiteral("=\"https://") + Addresses.UploadHost);
    for (const QString &host : {Addresses.StaticPath, Addresses.BitsHost})
        ReplaceAllText(html, QStringLiteral("src=\"//") + host, QStringLiteral("src=\"https://") + host);

    // Edit links and section tools.
    removeFirstOf(html, {{QStringLiteral("[<A id=\"collapseButton"), QStringLiteral("</A>]")},
                         {u("A", "id", "collapseButton"), QStringLiteral("</A>")}});
    removeFirstOf(html, {{q(DIV, "id", "siteSub") + '>', endDIV}, {u(DIV, "id", "siteSub>"), endDIV}});
    RemoveTaggedText(html, q("a", "title", "Link to this section"), QStringLiteral("</A>"));
    RemoveTaggedText(html, u("SPAN", "class", "\"ve-tabmessage"), QStringLiteral("</span>"));
    // The bracket and divider spans lie inside the edit section, so they go first. The
    // "mw-editsection marker further down leaves its value open and is also the beginning of these
    // longer class names.
    RemoveTaggedText(html, u("span", "class", "\"mw-editsection-bracket"), QStringLiteral("</span>"));
    RemoveTaggedText(html, u("span", "class", "\"mw-editsection-divider"), QStringLiteral("</span>"));
    const QString endSPAN = QStringLiteral("</SPAN>");
    removeFirstOf(html, {{u("SPAN", "class", "\"mw-editsection"), endSPAN},
                         {u("SPAN", "class", "\"editsection"), endSPAN},
                         {u("SPAN", "class", "mw-editsection"), endSPAN},
                         {u("SPAN", "class", "editsection"), endSPAN}});
    for (const char *item : {"nv-view", "nv-talk", "nv-edit"})
        removeFirstOf(html, {{q("LI", "class", QLatin1String(item)) + '>', QStringLiteral("</li>")},
                             {u("LI", "class", QString(QLatin1String(item)) + '>'), QStringLiteral("</li>")}});
    ReplaceAllText(html, QStringLiteral("<SPAN><B>&#183;</B></SPAN>"), QString());

    // The print footer and everything after it.
    qsizetype footer = -1;
    // Both spellings are looked up and the earlier position is kept: hits at 900 and 700 cut the
    // text at 700.
    for (const char *form : {"<div class=\"printfooter\">", "<div class=printfooter>"}) {
        const qsizetype at = IndexOfText(QString::fromLatin1(form), html);
        if (at >= 0 && (footer < 0 || at < footer))
            footer = at;
    }
    if (footer >= 0)
        html.truncate(footer);

    RemoveTaggedText(html, QStringLiteral("<noscript>"), QStringLiteral("</noscript>"));
    // Browsers ignore a property they do not know, so the renamed declaration no longer hides its
    // element and the content becomes visible.
    ReplaceAllText(html, QStringLiteral("display: none;"), QStringLiteral("displayz: none;"));
    html = FilterHTMLWith(html, QStringLiteral("BISC"));
    // Added after the filter has run, so the filter does not process this empty font pair.
    html.prepend(QStringLiteral("<B><FONT size=5></FONT></B><p><p>"));
}

// Finds the real address of an article that was reached through a redirect; other pages give false
// at once. A link tag with rel ahead of href supplies its address directly. Otherwise the tag with
// href first is tried, and its result counts only if it contains the English host. Whenever the
// result is false, canonical is empty.
bool WikipediaCanonicalFromSource(const QString &address, const QString &source, QString &canonical)
{
    canonical.clear();
    const QString host = englishHost();
    if (host.isEmpty() || !address.toLower().contains(host + QStringLiteral("/wiki/")))
        return false;
    if (!source.contains(QStringLiteral("(Redirected from <a")))
        return false;
    bool direct = false;
    const QString link = QStringLiteral("<link rel=\"canonical\" href=\"");
    const qsizetype at = IndexOfText(link, source);
    if (at >= 0) {
        const qsizetype start = at + link.size();
        const qsizetype end = source.indexOf(QLatin1Char('"'), start);
        if (end >= 0) {
            canonical = source.mid(start, end - start);
            direct = true;
        }
    } else {
        const qsizetype rel = IndexOfText(QStringLiteral("rel=\"canonical\""), source);
        // Looks backwards from the rel attribute for the nearest link tag whose address begins
        // with /wiki. The piece between the two then holds the href value, and the relative
        // address is completed below.
        const qsizetype tag = rel < 0 ? -1 : source.lastIndexOf(QStringLiteral("<link href=\"/wiki"), rel, Qt::CaseInsensitive);
        if (tag >= 0)
            canonical = hrefValue(source.mid(tag, rel - tag));
    }
    if (canonical.startsWith(QStringLiteral("/wiki/")))
        canonical.prepend(Addresses.EnglishSite);
    if (direct)
        return true;
    if (canonical.toLower().contains(host))
        return true;
    canonical.clear();
    return false;
}

bool WikipediaCanonicalURL(TBrowserDocument *document, const QString &address, QString &canonical)
{
    // Cleared here as well, so that a null document does not leave the caller with an earlier
    // value.
    canonical.clear();
    return document && WikipediaCanonicalFromSource(address, GetDocumentSource(document), canonical);
}

QString DuplicatePrefix(int element)
{
    const QString n = QString::number(element);
    // Element 57 gives the address QuorvalenElementNo=(57). HtmlLinks leaves addresses of this
    // form out of its list of web links.
    return QStringLiteral("Duplicate of Element #<A href=\"QuorvalenElementNo=(") + n + QStringLiteral(")\">") + n
           + QStringLiteral("</A><p><p>");
}

TReference SitePageReference(const QString &title, TImportableType type, const QString &browserAddress,
                             const QString &canonical, const QString &dialogTitle, double now)
{
    TReference ref;
    ClearReference(ref);
    ref.Subject = title;
    ref.Date = QStringLiteral("Imported on ") + FormatDateTimeLong(now);
    ref.Source = SiteLabel(type);
    // The dialog's title adds to the source only when it says something of its own: empty text and
    // the plain "Web import" leave just the site label.
    if (!dialogTitle.isEmpty() && dialogTitle != QStringLiteral("Web import"))
        ref.Source += QStringLiteral(": ") + dialogTitle;
    QString link = canonical;
    // Without a canonical address the browser's own one is normalized and becomes the link.
    if (link.isEmpty()) {
        link = browserAddress;
        NormalizeURL(link);
    }
    StripURLFragment(link);
    if (type == itYT)
        NormalizeYouTubeURL(link);
    ref.Link = link;
    // When the canonical address has become the link, the comment keeps the address the page was
    // read from: address A and title Owl give "A#Owl". Otherwise it holds the title alone.
    ref.Comment = canonical.isEmpty() ? title : browserAddress + QLatin1Char('#') + title;
    return ref;
}

// Runs change on the element's components and saves them. The flag tells change whether it works
// on the data of the element window, where component states need setting too. False means that
// there was no database, no valid number or no loadable element; change has then not been called.
bool ChangeElementComponents(int elementNo, const std::function<void(TComponentData &, bool shown)> &change)
{
    TDatabase *db = Database();
    if (!db || elementNo <= 0)
        return false;
    TElementWindowServices &window = Services().ElementWindow();
    const bool shown = window.TheElement() == elementNo && window.ComponentSet();
    // An element on screen is changed through the window's own data and saved by the window, so
    // that what is shown and what is stored stay the same.
    if (shown) {
        TComponentData &data = *window.ComponentSet();
        change(data, true);
        data.SetModified(true);
        window.SetModified(ModifyFlags(modSource));
        window.SaveComponents();
        window.RefreshElement();
        return true;
    }
    std::unique_ptr<TComponentData> own = NewComponentData(db);
    // The loaded copy belongs to this function, and both ways of returning from here on call
    // DisposeData() first.
    if (!own->Load(elementNo)) {
        own->DisposeData();
        return false;
    }
    change(*own, false);
    own->SetModified(true);
    own->Save(elementNo);
    own->DisposeData();
    return true;
}

void StorePage(int elementNo, QString html, const QString &title, TImportableType type)
{
    TDatabase *db = Database();
    if (!db || elementNo <= 0)
        return;
    // For a video, html arrives holding what ExtractYouTubeID found in the address, not a page. It
    // is combined with the title into the text that is stored.
    if (type == itYT) {
        QString code;
        MakeYouTubeCodeText(html, title, code);
        html = code;
    }
    // Filled in by the callback below, from the text read back after it was set. It stays 0 if the
    // element cannot be loaded or has no component.
    int length = 0;
    ChangeElementComponents(elementNo, [&](TComponentData &data, bool shown) {
        const int count = data.DComponentNo();
        if (count >= 1) {
            if (shown)
                Services().ElementWindow().SetComponentState(1, stDisplay);
            data.SetText(1, html);
            length = int(data.GetText(1).size());
        }
        if (type == itYT && count >= 2) {
            if (shown)
                Services().ElementWindow().SetComponentState(2, stDisplay);
            data.SetText(2, title);
        }
        if (type == itYT && count >= 1)
            data.SetReadOnly(1, true);
    });
    // Videos get a fixed A-factor of 1.3, while for other pages it depends on the length of the
    // stored text.
    db->SetAFactor(elementNo, type == itYT ? 1.3 : StartingAFactor(length));
}

void ImportSitePage(int elementNo, TBrowserDocument *document, QString title, TImportableType type)
{
    TDatabase *db = Database();
    if (elementNo <= 0 || !db || !document)
        return;
    try {
        // The suffix goes first because the shortened title is used in the reference, the video's
        // title component and the element's own title.
        StripTitleSuffix(title, type);
        QString html = document->HasBody() ? innerBody(document->BodyHTML()) : NotReady;
        html = ToNumericEntities(html);
        const QString browserAddress = document->Address();
        if (type == itYT) {
            QString address = browserAddress;
            NormalizeYouTubeURL(address);
            // From here on html holds the video's identifier instead of the page. If it is empty
            // the import ends before anything has been written to the element.
            ExtractYouTubeID(address, html);
            if (html.isEmpty()) {
                ErrorMsg(QStringLiteral("Cannot retrieve YouTube HTML"));
                return;
            }
        }
        if (isWikiType(type))
            CleanWikiHTML(html, type);
        QString address = browserAddress;
        NormalizeURL(address);
        QString canonical;
        // The lookup can return true with an empty address when the link tag's href is empty,
        // hence the second test.
        if (isWikiType(type) && WikipediaCanonicalURL(document, address, canonical) && !canonical.isEmpty()) {
            int member = 0;
            // The note is put in front after the cleaning, so CleanWikiHTML does not alter it. It
            // names the first element that uses the registry entry found for the canonical
            // address.
            if (FindDuplicateURL(canonical, member) == 2 && db->TextRegistry)
                html.prepend(DuplicatePrefix(db->TextRegistry->GetFirstUser(member)));
        } else {
            // From here an empty canonical stands for "no redirect", both in the choice of address
            // below and in SitePageReference.
            canonical.clear();
        }
        TWebDlg *dialog = WebDlg();
        // With a canonical address the browser's address goes in unchanged, as it only ends up in
        // the comment; without one the normalized address is passed, which becomes the link.
        const TReference ref = SitePageReference(title, type, canonical.isEmpty() ? address : browserAddress,
                                                 canonical, dialog ? dialog->TitleEdit->text() : QString(), Now());
        if (TReferenceRegistry *references = db->ReferenceRegistryExt())
            references->UpdateTheReference(elementNo, ref);
        StorePage(elementNo, html, title, type);
        Services().MainWindow().NewTitle(elementNo, title);
        scheduleTomorrow(*db, elementNo);
    } catch (const EWebPageGone &) {
        // Handlers are tried in the order they are written, so this one has to stay ahead of the
        // std::exception handler, which reports the error and lets the caller go on.
        throw; // the document went with its tab: its reader stops
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error importing page: ") + title, &e);
    }
}

void SuggestOpeningArticles(const QString &title)
{
    Services().ElementWindow().BringToFront();
    // The underscores are replaced only in the displayed copy; the search address is built from
    // title itself.
    QString shown = title;
    shown.replace(QLatin1Char('_'), QLatin1Char(' '));
    const QString text = QStringLiteral("To import articles to Quorvalen, open them in the web browser first\r\n"
                                        "You can find Wikipedia articles here: ")
                         + WikipediaArticleBase() + QStringLiteral("\r\nDo you want to search with Google?\r\nText=")
                         + shown;
    if (AskYesNoCancelBox(text) == mrYes)
        OpenURL(WikipediaSearchURL(title));
}

// The selection matters only while no wiki page is open. If a page of one of the four wiki types
// is there already, the text is not used and the import dialog is shown straight away.
void OpenWikipediaArticle(const QString &selection)
{
    // Line breaks and blanks around the title would become part of the address.
    const auto trimmed = [](QString text) {
        TrimCharSet(text, TCharSet{u'\r', u'\n', u' '}, true, true);
        return text;
    };
    QString text = trimmed(selection);
    Services().ElementWindow().EnterDisplayState();
    // The list of open pages is collected before siteOpen counts them, and again on each round of
    // the waiting loop below.
    CollectBrowserDocuments();
    auto siteOpen = [] {
        for (TImportableType type : {itWiki, itQVCompendium, itQVHelp, itQVArticles})
            if (CountBrowserDocuments(type) > 0)
                return true;
        return false;
    };
    if (!siteOpen()) {
        if (text.isEmpty()) {
            if (!InputTextDefault(QStringLiteral("Wikipedia article"), QStringLiteral("Text to search for:"), text))
                return;
            // Typed text is trimmed like the selection, so an entry of nothing but blanks ends the
            // call and does not open an address without a page name.
            text = trimmed(text);
            if (text.isEmpty())
                return;
        }
        const QString address = WikipediaArticleURL(text);
        // A function set in ArticleOpener takes the place of the browser call.
        if (ArticleOpener)
            ArticleOpener(address);
        else
            OpenInWebBrowser(address);
        {
            // The inner block destroys the progress box before a question or the import dialog can
            // appear.
            TProgressBox box;
            box.Show(QStringLiteral("Opening Wikipedia article: \"") + text + QLatin1Char('"'), 0);
            // Waits until an article page is found or the learner breaks off. Handling events for
            // up to 50 ms a round keeps the program responsive, so the break can get through.
            while (!(CollectBrowserDocuments() && CountBrowserDocuments(itWiki) > 0) && !box.Break())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        // Reached without a page only after a break, in which case a search is offered in place of
        // the import dialog.
        if (CountBrowserDocuments(itWiki) == 0) {
            SuggestOpeningArticles(text);
            return;
        }
    }
    Services().ElementWindow().BringToFront();
    if (WebImportShower)
        WebImportShower(2);
    else
        ShowWebImportDialog(2);
}

void OpenWikipediaArticleFromElementWindow()
{
    // Stays empty when there is no element window; OpenWikipediaArticle then asks for the text,
    // unless a wiki page is already open.
    QString text;
    if (TElWind *w = ElWind()) {
        int c = w->TheCurrentComponent;
        text = w->GetSelectedTextExt(c, false);
    }
    OpenWikipediaArticle(text);
}
