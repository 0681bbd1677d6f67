/*
 * Writes a branch of a collection as linked HTML pages into a folder "html" beside the
 * collection's data, and opens the first one. Run prepares the folder, the progress box and three
 * component buffers, then calls writePage for the root. A page shows its element, followed by
 * blocks for the children; a child that has children of its own also gets its own page, so
 * writePage and writePages call each other down the tree. Pages are built in or filled from a
 * template file, and both kinds use the same block, navigation and contact writers. The buffers
 * are shared, filled and emptied block by block. WriteStandAlonePage uses the same writers for a
 * single file.
 */
#include "exchange/html/HtmlExport.h"

#include "components/ComponentData.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/Folders.h"
#include "core/text/HtmlText.h"
#include "core/text/StoredPages.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "database/elements/ElementEnums.h"
#include "registries/Registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>

namespace {

// The section of the collection's ini file that holds the export settings, apart from the author.
const QString Section = QStringLiteral("HTML");
// The program's pages that the exported pages point to.
const QString IntroductionPage = QStringLiteral("https://quorvalen.org/introduction.htm");
const QString ProgramWebsite = QStringLiteral("https://quorvalen.org");

QString num(int n)
{
    return QString::number(n);
}

// A plain text (a title, a name, a setting) written into a page: its markup
// characters as entities, so that it shows as written and runs nothing.
QString html(const QString &text)
{
    // The order matters: the markup characters are escaped first. The other way round, the "&" of
    // a numeric reference would be escaped as well and the reference would show as text.
    return ToNumericEntities(text.toHtmlEscaped());
}

// Accepts a comma as the decimal sign: "9,50" is read as "9.50". "1,234.50" becomes "1.234.50" and
// fails, and so does an empty text.
bool isNumber(const QString &text)
{
    bool ok = false;
    QString t = text.trimmed();
    t.replace(u',', u'.');
    t.toDouble(&ok);
    return ok;
}

} // namespace

// ---- Settings ----

THTMLExportSettings &HTMLExportSettings()
{
    // Made at the first call and kept while the program runs. Callers get a reference, so what
    // they change is there for the next export.
    static THTMLExportSettings settings = [] {
        THTMLExportSettings s;
        s.Website = QStringLiteral("quorvalen.org");
        return s;
    }();
    return settings;
}

// Fills s from the collection's ini file. For a missing key, the addresses, links and the template
// name keep the value s came with, while title, status, price and the template switch get fixed
// defaults. Without an ini file s is not changed.
void ReadHTMLExportSettings(TDatabase &db, THTMLExportSettings &s)
{
    TCustomIniFile *ini = db.INIFile.get();
    if (!ini)
        return;
    s.Title = ini->ReadString(Section, QStringLiteral("Title"), db.DatabaseName);
    // The author belongs to the program as a whole, not to the collection, so it does not come
    // from this section.
    s.Author = AuthorName;
    s.EMail = ini->ReadString(Section, QStringLiteral("EMail"), s.EMail);
    s.Website = ini->ReadString(Section, QStringLiteral("Website"), s.Website);
    s.Address = ini->ReadString(Section, QStringLiteral("Address"), s.Address);
    // HTMLDownloadInfo chooses its sentence by this number. A value outside the range is pulled to
    // the nearest end: 7 becomes 2, and -1 becomes 0.
    s.Status = std::clamp(ini->ReadInteger(Section, QStringLiteral("Status"), 0), 0, 2);
    s.DownloadURL = ini->ReadString(Section, QStringLiteral("Download"), s.DownloadURL);
    s.InfoURL = ini->ReadString(Section, QStringLiteral("Info URL"), s.InfoURL);
    s.Price = ini->ReadString(Section, QStringLiteral("Price"), QString());
    s.UseTemplate = ini->ReadBool(Section, QStringLiteral("Use Template"), false);
    s.TemplateFile = ini->ReadString(Section, QStringLiteral("Template"), s.TemplateFile);
}

// The counterpart of ReadHTMLExportSettings; a new setting needs the same key in both. Without an
// ini file nothing is stored, not even the author.
void WriteHTMLExportSettings(TDatabase &db, const THTMLExportSettings &s)
{
    TCustomIniFile *ini = db.INIFile.get();
    if (!ini)
        return;
    ini->WriteString(Section, QStringLiteral("Title"), s.Title);
    // Sets the program's author name as well as the ini entry, because ReadHTMLExportSettings
    // takes the name from this variable.
    AuthorName = s.Author;
    ini->WriteString(QStringLiteral("Defaults"), QStringLiteral("Author"), s.Author);
    ini->WriteString(Section, QStringLiteral("EMail"), s.EMail);
    ini->WriteString(Section, QStringLiteral("Website"), s.Website);
    ini->WriteString(Section, QStringLiteral("Address"), s.Address);
    ini->WriteInteger(Section, QStringLiteral("Status"), s.Status);
    ini->WriteString(Section, QStringLiteral("Download"), s.DownloadURL);
    ini->WriteString(Section, QStringLiteral("Info URL"), s.InfoURL);
    ini->WriteString(Section, QStringLiteral("Price"), s.Price);
    ini->WriteBool(Section, QStringLiteral("Use Template"), s.UseTemplate);
    ini->WriteString(Section, QStringLiteral("Template"), s.TemplateFile);
    // Must follow the last write, so that the update covers all of the values above.
    if (auto *mem = dynamic_cast<TMemIniFile *>(ini))
        mem->UpdateFile();
}

// Builds the sentence on where to get the collection, worded by status, and a link to more
// information. It returns markup, so the settings in it go through html() here and callers write
// the result as it is.
QString HTMLDownloadInfo(const THTMLExportSettings &s)
{
    if (s.DownloadURL.isEmpty() && s.InfoURL.isEmpty())
        return QStringLiteral("No download URL currently available");
    // A price is shown only when it reads as a number: " 9.5 " gives " (Price=$9.5)", while "on
    // request" gives nothing. The wording for a free collection leaves it out.
    const QString price = isNumber(s.Price) ? QStringLiteral(" (Price=$") + s.Price.trimmed() + u')' : QString();
    const QString link = QStringLiteral("<a href=\"") + html(s.DownloadURL) + QStringLiteral("\"> ")
                         + html(s.DownloadURL) + QStringLiteral("</a><br>");
    QString line;
    switch (s.Status) {
    case hsShareware:
        line = QStringLiteral("You can <b>download</b> this shareware collection from ") + link + price;
        break;
    case hsCommercial:
        line = QStringLiteral("You can <b>order</b> this collection in Quorvalen format from ") + link + price;
        break;
    default: line = QStringLiteral("You can <b>download</b> this collection free from ") + link; break;
    }
    return line + QStringLiteral("<br>") + QStringLiteral("For more <b>information</b> about this collection see:<br> <a href=\"")
           + html(s.InfoURL) + QStringLiteral("\">About \"") + html(s.Title) + QStringLiteral("\"</a>");
}

// ---- One page file ----

// The lines of one page, written as one file when the page is complete.
// Characters beyond ASCII are written as numeric references, so that the page
// reads the same in any browser whatever code page it assumes.
struct THTMLExport::TPage {
    QStringList Lines;
    void line(const QString &text) { Lines << text; }
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves an earlier file as it was. The conversion to references comes before toLatin1, which
    // could not hold characters beyond Latin-1.
    bool save(const QString &file)
    {
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write(ToNumericEntities(Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        return out.commit();
    }
};

// The settings are copied, so Run can switch the template off for this export without changing the
// caller's object.
THTMLExport::THTMLExport(TDatabase &db, const THTMLExportSettings &settings, int root)
    : FDb(db), FSettings(settings), FRoot(root)
{
    Folder = db.DatabasePath() + QStringLiteral("/html");
}

THTMLExport::~THTMLExport() = default;

// The root's page is "index" whatever its number, and other pages carry their element number:
// element 12 gives "12.htm". Links and file names both come from here, so they always agree.
QString THTMLExport::pageName(int element) const
{
    return element == FRoot ? QStringLiteral("index") : num(element);
}

QString THTMLExport::pageFile(int element) const
{
    return Folder + u'/' + pageName(element) + QStringLiteral(".htm");
}

// Counts one element and tells whether to go on. Once the user has stopped the export, FBroken
// stays set, later calls return false and the loop in writePages ends.
bool THTMLExport::countPage()
{
    ++FDone;
    if (FProgress) {
        FProgress->ShowDone(FDone);
        if (FProgress->Break())
            FBroken = true;
    }
    return !FBroken;
}

// Exports the whole branch. False means that it did not start: the user declined to continue
// without the template, or the folder could not be prepared. A page that fails later is reported,
// and the others still follow.
bool THTMLExport::Run()
{
    if (FSettings.UseTemplate && !QFileInfo(FSettings.TemplateFile).isFile()) {
        const QString shown = FSettings.TemplateFile.isEmpty() ? QStringLiteral("none specified") : FSettings.TemplateFile;
        if (AskYesNo(QStringLiteral("Template file does not exist\r\nFile: ") + shown + QStringLiteral("\r\n")
                     + QStringLiteral("Continue?"))
            != mrYes)
            return false;
        // Going on without the template means the built-in layout. The shared settings are changed
        // too, so the next export does not ask again.
        FSettings.UseTemplate = false;
        HTMLExportSettings().UseTemplate = false;
    }
    // Has to come before anything is copied or saved, since all output below goes into this
    // folder.
    if (!RecreateFolder(Folder))
        return false;
    FProgress = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
    // The total is the descendants plus the root itself. writePage and writePages count each
    // element once, with a page of its own or without.
    FProgress->Show(QStringLiteral("Exporting to HTML"), FDb.GetDescendantCount(FRoot) + 1);
    // Made once for the whole run; writeElementBlock fills and empties them for each element, and
    // they must exist before the first page is written.
    FOwn = std::make_unique<TComponentData>(&FDb);
    FTemplate = std::make_unique<TComponentData>(&FDb);
    FMerged = std::make_unique<TComponentData>(&FDb);
    ContentUsed = PagesUsed = false;
    if (FSettings.UseTemplate) {
        const QFileInfo t(FSettings.TemplateFile);
        // Browsers save a page's pictures and styles in a folder named after it. For "look.v2.htm"
        // that is "look.v2_files"; it is copied under the same name, so relative links in the
        // template still lead to it.
        const QString companion = t.absolutePath() + u'/' + t.completeBaseName() + QStringLiteral("_files");
        if (QFileInfo(companion).isDir())
            CopyFolderTree(companion, Folder + u'/' + QFileInfo(companion).fileName(), false);
    }
    writePage(FRoot);
    FOwn.reset();
    FTemplate.reset();
    FMerged.reset();
    FProgress.reset();
    // ContentUsed and PagesUsed are set by writeTemplatePage when it meets the tags. Without
    // #Pages# only the root's page is written, because the pages below it are reached through that
    // tag alone.
    if (FSettings.UseTemplate && (!ContentUsed || !PagesUsed))
        InfoMsg(QStringLiteral("Warning! You need to insert the text #Content# and #Pages# in your template file\r\n"
                               "These tags are needed to fill your template with collection data\r\n"
                               "Other tags: #element#, #quorvalen#, #author#"));
    // Also true when the user stopped the export midway; the pages saved until then stay.
    return true;
}

// Writes one element in the built-in layout, without navigation and children, as other pages are
// not there to link to. It shows no progress box and leaves reporting a failed save to the caller.
bool THTMLExport::WriteStandAlonePage(int element, const QString &fileName)
{
    FOwn = std::make_unique<TComponentData>(&FDb);
    FTemplate = std::make_unique<TComponentData>(&FDb);
    FMerged = std::make_unique<TComponentData>(&FDb);
    // Pictures are copied into Folder, so it must be the page's own directory for the links to
    // work. The value stays: a later Run on the same object would work in that directory.
    Folder = QFileInfo(fileName).absolutePath();
    TPage page;
    writeBuiltInPage(page, element, true);
    FOwn.reset();
    FTemplate.reset();
    FMerged.reset();
    return page.save(fileName);
}

// Writes the page of one element and, through writePages, those of the elements below it. The page
// is held in memory until its descendants are done, so its file is saved after theirs.
void THTMLExport::writePage(int element)
{
    if (FSettings.UseTemplate) {
        writeTemplatePage(element);
        return;
    }
    // A stop by the user ends here, before anything is built, so no half-finished file is left for
    // this element.
    if (!countPage())
        return;
    TPage page;
    writeBuiltInPage(page, element, false);
    if (!page.save(pageFile(element)))
        ErrorMsg(QStringLiteral("Error opening an HTML file\r\n") + pageFile(element));
}

// Puts a whole page together, from the head to the closing tags. With standAlone the navigation
// table and the children's blocks are left out, and the heading is that of a root page.
void THTMLExport::writeBuiltInPage(TPage &page, int element, bool standAlone)
{
    const QString title = html(FSettings.Title);
    QString shortTitle = FDb.GetTitle(element);
    // Puts the title on one line: a line end of "\r\n" becomes a single blank. The cut to 60
    // characters comes before html(), since a cut afterwards could split an entity such as
    // "&amp;".
    shortTitle.replace(u'\r', u' ').remove(u'\n');
    shortTitle = html(shortTitle.left(60));
    const QString elementTitle = html(FDb.GetTitle(element));
    page.line(QStringLiteral("<html>"));
    page.line(QString());
    page.line(QStringLiteral("<head>"));
    page.line(QStringLiteral("<meta http-equiv=\"description\" content=\"Quorvalen Collection: ") + title
              + QStringLiteral(", Page: ") + elementTitle + QStringLiteral("\">"));
    page.line(QStringLiteral("<meta http-equiv=\"keywords\" content=\"Quorvalen, ") + title + QStringLiteral(", ")
              + elementTitle + QStringLiteral("\">"));
    page.line(QStringLiteral("<meta name=\"GENERATOR\" content=\"Quorvalen for Linux (Build ")
              + Services().MainWindow().BuildNumber() + QStringLiteral(")\">"));
    page.line(QStringLiteral("<title>") + title + QStringLiteral(": ") + shortTitle
              + QStringLiteral(" (Quorvalen collection)</title>"));
    page.line(QStringLiteral("</head>"));
    page.line(QString());
    page.line(QStringLiteral("<body>"));
    page.line(QString());
    const QString heading = element == FRoot || standAlone
                                ? title + QStringLiteral(" (<a href=\"") + IntroductionPage
                                      + QStringLiteral("\">Quorvalen collection</a>)")
                                : title + QStringLiteral(": ") + shortTitle;
    page.line(QStringLiteral("<p align=\"center\"><b><font size=\"5\">") + heading + QStringLiteral(" </font></b><br>(")
              + num(FDb.GetDescendantCount(element)) + QStringLiteral(" elements)</p>"));
    // The target of the "top" links that writeElementBlock adds to the children's blocks.
    page.line(QStringLiteral("<a name=\"TopOfPages\"> </a>"));
    page.line(QStringLiteral("<b>Contents:</b>"));
    if (!standAlone) {
        writeNavigationTable(page, element);
        page.line(QString());
    }
    bool first = false;
    // Writes the page's own element; first matters only for children and has no effect here.
    writeElementBlock(page, element, false, first);
    if (!standAlone)
        writePages(page, element);
    writeFooter(page);
    page.line(QStringLiteral("</body>"));
    page.line(QString());
    page.line(QStringLiteral("</html>"));
}

// Finds the nearest element, forward or backward, that has a page to link to. If 6 and 7 have no
// children and 8 has, the next one from 5 is 8. Returns 0 for none, which callers take as "no
// link".
int THTMLExport::nextWithChildren(int element, bool forward)
{
    const int size = FDb.GetHierarchySize();
    int e = element;
    // The number of steps is limited by the size of the hierarchy, so a walk that goes round
    // cannot run forever.
    for (int steps = 0; steps < size; ++steps) {
        e = forward ? FDb.GetNextElement(e) : FDb.GetPreviousElement(e);
        // Coming back to the start or, going forward, to element 1 means that the walk has wrapped
        // round.
        if (e <= 0 || e == element || (forward && e == 1))
            return 0;
        // Every element descends from the root of the collection; a branch
        // root does not descend from itself.
        if (FDb.HasChildren(e))
            return FDb.IsDescendant(e, FRoot) ? e : 0;
    }
    return 0;
}

// Passes over siblings without children, since they have no page of their own, and returns 0 when
// none is left.
int THTMLExport::siblingWithChildren(int element, bool forward)
{
    for (int e = forward ? FDb.GetNextSibling(element) : FDb.GetPreviousSibling(element); e > 0;
         e = forward ? FDb.GetNextSibling(e) : FDb.GetPreviousSibling(e))
        if (FDb.HasChildren(e))
            return e;
    return 0;
}

// Writes the box at the top of a page: a line of links to neighbouring pages, then the path from
// the root with the children below it.
void THTMLExport::writeNavigationTable(TPage &page, int element)
{
    page.line(QStringLiteral("<div align=\"center\">"));
    page.line(QStringLiteral("<center>"));
    page.line(FSettings.UseTemplate
                  ? QStringLiteral("<table border=\"1\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\">")
                  : QStringLiteral(
                        "<table border=\"1\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\" bgcolor=\"#FFCCFF\">"));
    page.line(QStringLiteral("<tr>"));
    page.line(QStringLiteral("<td width=\"100%\">"));
    // Opens the link only; each use adds the link text and the closing tag.
    const auto link = [this](int e) { return QStringLiteral("<a href=\"") + pageName(e) + QStringLiteral(".htm\">"); };
    QString links = element == FRoot ? QStringLiteral(" Root") : QStringLiteral(" <a href=\"index.htm\">Root</a>");
    if (const int next = nextWithChildren(element, true))
        links += u' ' + link(next) + QStringLiteral(" - Next</a>");
    else
        links += QStringLiteral(" - Next");
    // The root gets no links to a parent, sibling or previous page, as these would lead out of the
    // exported branch.
    if (element != FRoot) {
        if (const int previous = nextWithChildren(element, false))
            links += QStringLiteral(" - ") + link(previous) + QStringLiteral("Previous</a>");
        // The parent surely has a page: it has at least this child and lies within the branch.
        links += QStringLiteral(" - ") + link(FDb.GetParent(element)) + QStringLiteral("Parent</a>");
        if (const int s = siblingWithChildren(element, true))
            links += QStringLiteral(" - ") + link(s) + QStringLiteral("Next sibling</a>");
        if (const int s = siblingWithChildren(element, false))
            links += QStringLiteral(" - ") + link(s) + QStringLiteral("Previous sibling</a>");
    }
    page.line(links);
    page.line(QStringLiteral("<font size=\"2\">"));
    writePathList(page, element);
    page.line(QStringLiteral("</font>"));
    page.line(QStringLiteral("</td>"));
    page.line(QStringLiteral("</tr>"));
    page.line(QStringLiteral("</table>"));
    page.line(QStringLiteral("</center>"));
    page.line(QStringLiteral("</div>"));
}

// Shows the path from the root as nested lists, with this page's title as plain text and those
// above it as links. The children follow at the deepest level.
void THTMLExport::writePathList(TPage &page, int element)
{
    QList<int> path;
    // Climbs to the exported root and puts each element in front, so the root comes first. The
    // test for 1 ends the climb at the top of the collection as well.
    for (int e = element;; e = FDb.GetParent(e)) {
        path.prepend(e);
        if (e == FRoot || e <= 1)
            break;
    }
    for (const int e : path) {
        // A list is opened at each level and left open, which makes the next one nested. With a
        // path of 1, 4 and 9 three lists are open when the children are written, and the last loop
        // closes three.
        page.line(QStringLiteral("<ul>"));
        page.line(QStringLiteral("<li>")
                  + (e == element ? QStringLiteral("This page: ") + html(FDb.GetTitle(e))
                                  : QStringLiteral("<a href=\"") + pageName(e) + QStringLiteral(".htm\">")
                                        + html(FDb.GetTitle(e)) + QStringLiteral("</a>"))
                  + QStringLiteral("</li>"));
    }
    writeChildList(page, element);
    for (int i = 0; i < path.size(); ++i)
        page.line(QStringLiteral("</ul>"));
}

void THTMLExport::writeChildList(TPage &page, int element)
{
    page.line(QStringLiteral("<ol>"));
    for (int c = FDb.GetFirstChild(element); c > 0; c = FDb.GetNextSibling(c)) {
        const int k = FDb.GetDescendantCount(c);
        // A child without descendants is shown on this page alone, so its link goes to the anchor
        // that writeElementBlock names with the same number. Other children link to their own page
        // and show how many elements it leads to.
        if (k == 0)
            page.line(QStringLiteral("<li>") + html(FDb.GetTitle(c)) + QStringLiteral(" (see <a href=\"#") + num(c)
                      + QStringLiteral("\">below)</a>"));
        else
            page.line(QStringLiteral("<li><a href=\"") + pageName(c) + QStringLiteral(".htm\">") + html(FDb.GetTitle(c))
                      + QStringLiteral("</a> (") + num(k) + QStringLiteral(" elements)"));
    }
    page.line(QStringLiteral("</ol>"));
}

// Writes a block for each child and then, for a child with children, its own page with all below
// it. The block is complete and the shared buffers are empty before writePage fills them again.
void THTMLExport::writePages(TPage &page, int element)
{
    // Carried from block to block, so that the first one written gets no "top" link.
    bool first = true;
    for (int c = FDb.GetFirstChild(element); c > 0 && !FBroken; c = FDb.GetNextSibling(c)) {
        writeElementBlock(page, c, true, first);
        if (FDb.HasChildren(c))
            writePage(c);
        else
            countPage();
    }
}

// Writes one element's components as a table, a row for each. With child set it is a block in the
// parent's page, with a linked heading; otherwise it is the page's main element, with a subject
// row. An element without components writes nothing and leaves first as it was.
void THTMLExport::writeElementBlock(TPage &page, int element, bool child, bool &first)
{
    TComponentData &merged = *FMerged;
    try {
        // Brings the element's own components and those of its template together in merged, from
        // which everything below is read.
        FDb.MergeComponentData(element, *FOwn, *FTemplate, merged);
        if (merged.DComponentNo() > 0) {
            const bool t = FSettings.UseTemplate;
            const QString heading = html(t ? FDb.GetTitle(element) : FDb.ElementDescription(element));
            // Includes the element itself, so count - 1 is the number of its descendants.
            const int count = FDb.GetDescendantCount(element) + 1;
            if (child) {
                QString h = QStringLiteral("<P align=\"center\">");
                // Without descendants the heading becomes the anchor that writeChildList links to;
                // otherwise it links to the child's own page.
                if (count - 1 == 0)
                    h += QStringLiteral("<b><a name=\"") + num(element) + QStringLiteral("\">") + heading
                         + QStringLiteral("</a>");
                else
                    h += QStringLiteral("<b><a href=\"") + pageName(element) + QStringLiteral(".htm\">") + heading
                         + QStringLiteral("</a></b> <font size=\"2\">(") + num(count - 1)
                         + QStringLiteral(" elements)</font>");
                if (!first)
                    h += QStringLiteral(" (<a href=\"#TopOfPages\"><font size=\"1\">top</font></a></b>)");
                first = false;
                page.line(h + QStringLiteral("</P>"));
            }
            page.line(QStringLiteral("<div align=\"center\">"));
            page.line(QStringLiteral("<center>"));
            if (child) {
                page.line(t ? QStringLiteral("<table border=\"1\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\">")
                            : QStringLiteral("<table border=\"1\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\" "
                                             "bgcolor=\"#99CCFF\">"));
            } else {
                page.line(t ? QStringLiteral("<table border=\"4\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\">")
                            : QStringLiteral("<table border=\"4\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\" "
                                             "bgcolor=\"#FFFF00\" bordercolor=\"#FF0000\">"));
                page.line(QStringLiteral("<tr>"));
                page.line(QStringLiteral("<td>"));
                page.line(QStringLiteral("<b>Subject: ") + heading + QStringLiteral("</b><p>"));
                page.line(QStringLiteral("</td>"));
                page.line(QStringLiteral("</tr>"));
            }
            for (int n = 1; n <= merged.DComponentNo(); ++n) {
                page.line(QStringLiteral("<tr>"));
                // In a child's block answers get a darker background than the other components, so
                // the two can be told apart.
                if (child && merged.IsAnswer(n))
                    page.line(QStringLiteral("<td bordercolor=\"#0066FF\" bgcolor=\"#D0E8FF\"> "));
                else if (child)
                    page.line(QStringLiteral("<td bordercolor=\"#0066FF\">"));
                else
                    page.line(QStringLiteral("<td bordercolor=\"#FFCC00\">"));
                writeComponentHTML(page, merged, n);
                page.line(QStringLiteral("</td>"));
                page.line(QStringLiteral("</tr>"));
            }
            page.line(QStringLiteral("</table>"));
            page.line(QStringLiteral("</center>"));
            page.line(QStringLiteral("</div>"));
            page.line(QStringLiteral("<hr>"));
        }
    } catch (const std::exception &) {
        page.line(QStringLiteral("Error exporting element #") + num(element));
    }
    // Stands behind the try block, so the buffers are emptied after an error too and the next
    // element does not start with leftover components.
    FOwn->DisposeData();
    FTemplate->DisposeData();
    merged.DisposeData();
}

// Writes what component n shows, by its type. Texts are written as stored, without html(), so
// their markup works in the page; pictures are copied beside the page; kinds that a page cannot
// show get a short note.
void THTMLExport::writeComponentHTML(TPage &page, TComponentData &data, int n)
{
    const auto textHTML = [&] {
        // A multiple-choice answer says whether it is the wrong or the correct one.
        QString prefix;
        if (const TMCT mct = data.GetMCT(n); mct == mctWrong || mct == mctCorrect)
            prefix = TriStateName(mct) + QStringLiteral(": ");
        // The template layout marks an answer with a word, placed before the wrong or correct
        // label.
        if (FSettings.UseTemplate && data.IsAnswer(n))
            prefix = QStringLiteral("<b>Answer:</b><br>") + prefix;
        page.line(prefix + data.GetText(n));
    };
    switch (data.GetType(n)) {
    case ctText:
    case ctSpell:
    case ctRTF: textHTML(); break;
    case ctImage: {
        TRegistry *images = FDb.ImageRegistry;
        int position = data.GetImageItem(n);
        // Position 0 means that no picture is set; the cell then stays empty.
        if (!images || position == 0)
            break;
        // The registry calls get copies, so position still holds the original number when the file
        // name is built from it.
        int named = position;
        const QString shortName = html(images->GetShortName(named));
        TFileStatus status = fsNone;
        int at = position;
        const QString file = images->FileFromPosition(at, faFirst, status);
        // Without a file on disk the picture's name is written instead, so the reader can see what
        // belongs there.
        if (status != fsExists) {
            page.line(QStringLiteral("Image: ") + shortName);
            break;
        }
        // Named by its place in the registry: position 37 with a PNG file gives "37.png". A
        // picture used by several elements has one name, so it is copied once and shared by their
        // pages.
        const QString name = num(position) + u'.' + QFileInfo(file).suffix();
        if (!QFileInfo::exists(Folder + u'/' + name))
            QFile::copy(file, Folder + u'/' + name);
        page.line(QStringLiteral("<img src=\"") + name + QStringLiteral("\"alt=\"") + shortName + QStringLiteral("\">"));
        break;
    }
    case ctSound: page.line(QStringLiteral("<font size=\"1\">(sound not included)</font>")); break;
    case ctVideo: page.line(QStringLiteral("<font size=\"1\">(video not included)</font>")); break;
    case ctScript:
        page.line(QStringLiteral("<font size=\"1\">(interactive Quorvalen scripts cannot be executed in HTML</font>"));
        break;
    case ctBinary:
        page.line(QStringLiteral("<font size=\"1\">(binary Quorvalen executables cannot be exported to HTML</font>"));
        break;
    case ctHTM: {
        TRegistry *texts = FDb.TextRegistry;
        int position = data.GetTextItem(n);
        TFileStatus status = fsNone;
        const QString file = texts && position ? texts->FileFromPosition(position, faFirst, status) : QString();
        QFile f(file);
        // status keeps its first value when there is no registry or no entry, so that case, like a
        // file that cannot be opened, falls back to the component's own text.
        if (status == fsExists && f.open(QIODevice::ReadOnly)) {
            // This local hides the function html() within the case, so the function cannot be
            // called here by its plain name.
            QString html = StoredPageText(f.readAll());
            // TPage::save adds "\r\n" to each line. Line ends are reduced to "\n" first, or each
            // line would carry a second "\r".
            html.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // A final line end would give one more, empty line after the split.
            if (html.endsWith(u'\n'))
                html.chop(1);
            for (const QString &line : html.split(u'\n'))
                page.line(line);
        } else {
            textHTML();
        }
        break;
    }
    case ctOLE: page.line(QStringLiteral("<font size=\"1\">(OLE components cannot be exported to HTML</font>")); break;
    default: break;
    }
}

// Closes a built-in page with a table of three rows: about the material and where to get it, the
// contact data, and where to report errors.
void THTMLExport::writeFooter(TPage &page)
{
    page.line(QStringLiteral("<div align=\"center\">"));
    page.line(QStringLiteral("<center>"));
    page.line(FSettings.UseTemplate
                  ? QStringLiteral("<table border=\"2\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\">")
                  : QStringLiteral(
                        "<table border=\"2\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\" bgcolor=\"#FFCC66\">"));
    // Wraps what content writes in a table row. The row is there even when content writes nothing,
    // as the error report does without an e-mail address.
    const auto row = [&](const std::function<void()> &content) {
        page.line(QStringLiteral("<tr>"));
        page.line(QStringLiteral("<td width=\"100%\">"));
        content();
        page.line(QStringLiteral("</td>"));
        page.line(QStringLiteral("</tr>"));
    };
    row([&] {
        writeAboutParagraph(page);
        page.line(HTMLDownloadInfo(FSettings));
    });
    row([&] { writeContactData(page); });
    row([&] { writeErrorReportLine(page); });
    page.line(QStringLiteral("</table>"));
    page.line(QStringLiteral("</center>"));
    page.line(QStringLiteral("</div>"));
}

// Used by the built-in footer and by the #QUORVALEN# tag of a template, so a change shows in both.
void THTMLExport::writeAboutParagraph(TPage &page)
{
    page.line(QStringLiteral("<p><b>About using this material:</b></p>"));
    page.line(QStringLiteral("This material is best learned with <a href=\"") + IntroductionPage
              + QStringLiteral("\">Quorvalen</a>, which schedules every review for you.<br>"));
    page.line(QStringLiteral("Quorvalen is a program for long-term learning by spaced repetition and incremental "
                             "reading.<br>"));
    page.line(QStringLiteral("Learn more at <a href=\"") + ProgramWebsite + QStringLiteral("\">") + ProgramWebsite
              + QStringLiteral("</a><br>"));
    page.line(QStringLiteral("<p>"));
}

// Settings that are empty leave out their line, so a page shows just what the author filled in.
// The date and the build lines are always written.
void THTMLExport::writeContactData(TPage &page)
{
    const THTMLExportSettings &s = FSettings;
    page.line(QStringLiteral("<b>Contact data:</b></p>"));
    if (!s.Author.isEmpty())
        page.line(QStringLiteral("<p><b>Author: ") + html(s.Author) + QStringLiteral("</b><br>"));
    if (!s.EMail.isEmpty())
        page.line(QStringLiteral("<a href=\"mailto: ") + html(s.EMail) + QStringLiteral("\">") + html(s.EMail)
                  + QStringLiteral("</a><br>"));
    if (!s.Website.isEmpty())
        page.line(QStringLiteral("<a href=\"http://") + html(s.Website) + QStringLiteral("\">") + html(s.Website)
                  + QStringLiteral("</a><br>"));
    if (!s.Address.isEmpty())
        page.line(QStringLiteral("Address: ") + html(s.Address) + QStringLiteral("<br>"));
    // The English locale is fixed, so the month names do not follow the system's language. The
    // hours run to 23, as the format has no AM or PM sign.
    page.line(QStringLiteral("date: ")
              + QLocale(QLocale::English, QLocale::UnitedStates)
                    .toString(QDateTime::currentDateTime(), QStringLiteral("MMM d, yyyy, hh:mm"))
              + QStringLiteral("<br>"));
    const TMainWindowServices &main = Services().MainWindow();
    const QString build = main.BuildNumber();
    // The part of the build number before the first dot serves as the short version.
    page.line(QStringLiteral("Page generated with:<br> Quorvalen ") + build.section(u'.', 0, 0)
              + QStringLiteral("<br>Build: ") + build + QStringLiteral(" of ") + main.BuildDate());
}

void THTMLExport::writeErrorReportLine(TPage &page)
{
    if (FSettings.EMail.isEmpty())
        return;
    page.line(QStringLiteral("<p><b>Error report:</b></p>"));
    page.line(QStringLiteral("<p>Please report errors on this page to <a href=\"mailto: ") + FSettings.EMail
              + QStringLiteral("\">this e-mail address</a> </p>"));
    page.line(QString());
}

// ---- Template pages ----

void THTMLExport::writeTemplatePage(int element)
{
    if (!countPage())
        return;
    QFile source(FSettings.TemplateFile);
    if (!source.open(QIODevice::ReadOnly)) {
        ErrorMsg(QStringLiteral("Error opening an HTML file\r\n") + FSettings.TemplateFile);
        return;
    }
    QString text = StoredPageText(source.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    TPage page;
    for (const QString &read : text.split(u'\n')) {
        QString rest = read;
        // Each tag splits the line as read; what comes before it is written,
        // then the tag's output; what follows the tag remains.
        const auto split = [&](const QString &tag, const std::function<void()> &output) {
            // The case of a tag does not matter. "<td>#Content#</td>" writes "<td>", then the
            // navigation table, and leaves "</td>" in rest for the last step of the loop.
            const int at = read.indexOf(tag, 0, Qt::CaseInsensitive);
            if (at < 0)
                return;
            page.line(read.left(at));
            output();
            rest = read.mid(at + tag.size());
        };
        split(QStringLiteral("#CONTENT#"), [&] {
            page.line(QStringLiteral("<a name=\"TopOfPages\"> </a>"));
            writeNavigationTable(page, element);
            ContentUsed = true;
        });
        split(QStringLiteral("#ELEMENT#"), [&] {
            bool first = false;
            writeElementBlock(page, element, false, first);
        });
        split(QStringLiteral("#PAGES#"), [&] {
            page.line(QStringLiteral("<a name=\"TopOfPages\"> </a>"));
            // Leads on to the pages of the children, so their files are saved before this one.
            writePages(page, element);
            PagesUsed = true;
        });
        split(QStringLiteral("#QUORVALEN#"), [&] { writeAboutParagraph(page); });
        split(QStringLiteral("#AUTHOR#"), [&] {
            writeContactData(page);
            page.line(QStringLiteral("<hr>"));
            writeErrorReportLine(page);
        });
        split(QStringLiteral("#DOWNLOAD#"), [&] { page.line(HTMLDownloadInfo(FSettings)); });
        // A line without a tag arrives here whole, because rest starts as the line that was read.
        page.line(rest);
    }
    if (!page.save(pageFile(element)))
        ErrorMsg(QStringLiteral("Error opening an HTML file\r\n") + pageFile(element));
}

// Runs the export and shows its first page. Returns false, and opens nothing, when Run did not
// start.
bool ExportHTML(TDatabase &db, const THTMLExportSettings &settings, int root)
{
    THTMLExport exporter(db, settings, root);
    if (!exporter.Run())
        return false;
    OpenURL(QStringLiteral("file://") + exporter.Folder + QStringLiteral("/index.htm"));
    return true;
}
