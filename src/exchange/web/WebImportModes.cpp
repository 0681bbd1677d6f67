/*
 * Turns the checked documents of the web import dialog into elements: link pages, one list of
 * links, local pages with or without pictures, or one page of images. RunWebImportMode picks the
 * import; its entry function obtains the window and the open collection, bundles them in a
 * TImportRun and walks the checked items. A new element has to be added first, because the later
 * steps (template, pictures, paste, scheduling) act on the element the window shows. Pictures go
 * through choosing, fetching, checking and integrating before they are tiled. KeepBrowserOpen
 * carries a failed paste or an invalid picture to the point where a document's browser would be
 * closed.
 */
#include "exchange/web/WebImportModes.h"
#include "exchange/web/SitePages.h"

#include "components/ComponentData.h"
#include "components/images/ImageFormats.h"
#include "components/web/Web.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/files/FileTypes.h"
#include "core/numeric/Numeric.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/WebAddress.h"
#include "database/Database.h"
#include "database/ImportSettings.h"
#include "elementwindow/ElWind.h"
#include "exchange/html/HTMLFilter.h"
#include "exchange/web/WebImportDialog.h"
#include "exchange/web/WebPageRules.h"
#include "memory/priority/Priority.h"
#include "platform/web/WebBridge.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QCheckBox>
#include <QLineEdit>

namespace {

// The site's own import fills the page (tests replace it).
void importSitePage(int element, TBrowserDocument *document, const QString &title, TImportableType type)
{
    // SitePageImport wins when it is set; otherwise ImportSitePage does the work. Both get the
    // element that AddImportedPage has already created.
    if (SitePageImport)
        SitePageImport(element, document, title, type);
    else
        ImportSitePage(element, document, title, type);
}

const QString CrLf = QStringLiteral("\r\n");

// A picture of a document was invalid or a paste failed: its browser stays
// open whatever Close browser says. Cleared after each document.
bool KeepBrowserOpen = false;

// What one import run works with. It holds references only, so it must not outlive the entry
// function that builds it on its stack.
struct TImportRun {
    TWebDlg &Dialog;
    TElWind &Window;
    TDatabase &Db;

    bool CloseBrowsers() const { return Dialog.CloseBox->isChecked(); }
    QString DialogTitle() const { return Dialog.TitleEdit->text(); }
    TPictureLimits Limits(bool largestWhenNone) const
    {
        // Read from the global settings at each call, so the limits are those in force when a
        // document's pictures are chosen. The flag is handed on to ChoosePictures.
        return {WebImportSettings.MaxPictures, WebImportSettings.MinPicSize, largestWhenNone};
    }
    void Quit(TIERecord &record) const
    {
        // Closing depends on the Close browser box at this moment, and WB may be null when the
        // record has no document.
        if (CloseBrowsers() && record.WB)
            record.WB->Quit();
    }
    void SetTitle(int element, const QString &title) const
    {
        // The main window gets the first chance to set the title. When it returns false, the title
        // is written straight to the database, so the element is titled either way.
        if (!Services().MainWindow().NewTitle(element, title))
            Db.SetTitle(element, title);
    }
    // The checked documents' list positions, in list order.
    QList<int> Checked() const
    {
        QList<int> items;
        for (int i = 0; i < Dialog.ListBox1->count(); ++i)
            if (Dialog.Item(i)->checkState() == Qt::Checked)
                items << i;
        return items;
    }
    QString ItemText(int item) const { return Dialog.Item(item)->text(); }
};

// The component's HTML replaced by the text and stored.
void setComponentHTML(TElWind &w, int compNo, const QString &html)
{
    // The component is put into the edit state before its text is replaced. The modified marks
    // must be set before SaveEditors and SaveComponents, and ModifyStatus is reset only after both
    // have run.
    w.SetState(compNo, stEdit);
    if (TWeb *web = w.Web(compNo)) {
        web->SetHTMLText(html);
        web->Modified = true;
    }
    w.SetModified(w.OwnDataFlags());
    w.SaveEditors();
    w.SaveComponents();
    w.ModifyStatus = 0;
}

// The clipboard pasted into the page's first HTML component, outside the
// update lock; false when it was not pasted.
bool pasteClipboard(TElWind &w)
{
    const int c = w.GetFirstComponent(1, {ctHTM});
    if (c == 0)
        return false;
    // ImportCheckedPages holds the update lock around the whole loop; this scope suspends it until
    // the function returns, so the editor can load and take the paste.
    TUpdateLockScope unlocked(w, false);
    w.SetState(c, stEdit);
    bool pasted = false;
    if (TWeb *web = w.Web(c)) {
        // The paste waits for the page to finish loading. Without an editor, pasted stays false
        // and the caller keeps the document's browser open.
        web->WaitLoad(true);
        pasted = web->PatientPaste();
    }
    w.SetModified(w.OwnDataFlags());
    w.SaveEditors();
    w.SaveComponents();
    w.ModifyStatus = 0;
    return pasted;
}

// The file of a picture address in the target file: a local picture file
// copied, else the cached copy or a download. True when the target exists.
bool retrievePicture(const QString &address, const QString &file)
{
    if (address.startsWith(QLatin1String("FILE://"), Qt::CaseInsensitive))
        return CopyLocalPicture(LocalPicturePath(address), file);
    // The cache is tried first and the network only when it has no copy. The result of the
    // download is not consulted: the existence of the target file decides.
    if (!CopyFromInternetCache(address, file))
        DownloadFile(address, file);
    return QFileInfo::exists(file);
}

// A chosen picture together with its place in the document, which later goes into its file name.
struct TPictureEntry {
    TMyImage Image;
    int Index = 0; // position in the document's picture list
};

// Reads the document's pictures and keeps those that ChoosePictures selects. Index is the place in
// the full list: if pictures 2 and 5 are chosen, the entries carry 2 and 5, not 0 and 1. An
// ordinary error is shown and the entries gathered so far are returned.
QList<TPictureEntry> collectDocumentImages(TBrowserDocument &document, const TPictureLimits &limits)
{
    QList<TPictureEntry> entries;
    try {
        const QList<TBrowserDocument::TPicture> pictures = document.Pictures();
        for (int i : ChoosePictures(pictures, limits)) {
            const TBrowserDocument::TPicture &p = pictures[i];
            entries << TPictureEntry{TMyImage{p.Address, p.Alt, p.Name}, i};
        }
    } catch (const EWebPageGone &) {
        // This handler has to stand before the general one, which would otherwise report the loss
        // of the tab and let the import go on with a document that is gone.
        throw; // the document went with its tab: its reader stops
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error scanning image list"), e);
    }
    return entries;
}

// The area new pictures go to: the common area of the image components, or
// a strip freed by squeezing the components to 0.8 of the width.
QRect pictureAreaForPage(TElWind &w)
{
    if (w.HasPictures(true)) {
        int x = 0, y = 0, width = 0, height = 0;
        w.ComponentData->GetComponentTypeArea({ctImage}, x, y, width, height);
        return QRect(x, y, width, height);
    }
    // The fraction given here and the one given to FreedPictureArea must agree, or the pictures
    // would overlap the squeezed components or leave a gap. The squeeze is saved and the element
    // refreshed before the area is measured.
    w.ComponentData->SqueezeFraction(0.8, true);
    w.SetModified(w.OwnDataFlags());
    w.SaveComponents();
    w.RefreshElement();
    return FreedPictureArea(w.ComponentAreaSize(), 0.8);
}

// Fetches the entries and places the valid ones in a grid on the element shown. It returns an HTML
// report with a line for failures too, and count receives the number of pictures the window
// accepted. After an exception both hold what was reached by then.
QString insertImageList(TImportRun &run, const QList<TPictureEntry> &entries, const QString &documentAddress,
                        int &count)
{
    count = 0;
    QString report;
    try {
        const bool several = entries.size() > 1;
        if (several)
            report = QStringLiteral("Pictures: <ol>");
        int16_t rows = 1, cols = 1;
        // The grid is shaped for all entries, before it is known which of them can be fetched.
        GridShape(int(entries.size()), rows, cols);
        const QRect area = pictureAreaForPage(run.Window);
        QStringList seen;
        int cell = 0;
        for (const TPictureEntry &entry : entries) {
            QString address, name, ext;
            ImageFromHTMLDocument(entry.Image, documentAddress, address, name, entry.Index, ext);
            // An address that repeats within the document is imported once, and an entry without a
            // name is passed over without a report line.
            if (name.isEmpty() || !FirstTimeAddress(seen, address))
                continue;
            QString file =
                ImportPictureFileName(run.Db.GetTempPath(), run.Window.TheElement(), entry.Index, ext.toLower());
            if (!retrievePicture(address, file)) {
                report += NotRetrievedLine(address);
                continue;
            }
            // The size, the validity check and the import below use the file name as it stands
            // after this call, so the format has to be sniffed first.
            SniffFileFormat(file);
            const int64_t size = QFileInfo(file).size();
            if (size == 0) {
                report += ZeroSizeNotice(address);
            } else if (IsValidImageFile(file)) {
                // Cells are numbered from 1 and advance only for valid pictures. With four entries
                // of which the second has zero size, the third entry takes cell 2 and the fourth
                // takes cell 3, so the unused cell is the last one.
                ++cell;
                int w = 0, h = 0, left = 0, top = 0;
                GridCells(cell, rows, cols, w, h, left, top, area.width(), area.height(), area.left(), area.top());
                // IntegrateImage takes height before width and top before left, the reverse of the
                // order in which GridCells fills them.
                if (run.Window.IntegrateImage(file, name, h, w, top, left, QString(), documentAddress, address) > 0)
                    ++count;
                report += PictureReportLine(name, size, several);
            } else {
                ErrorMsg(QStringLiteral("Cannot retrieve image from:") + CrLf + URLForDisplay(address));
                report += InvalidPictureNotice();
                KeepBrowserOpen = true;
            }
        }
        if (several)
            report += QStringLiteral("</ol>");
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error inserting a list of images"), e);
    }
    return report;
}

// The pictures of the document into the element shown.
void importPagePictures(TImportRun &run, TBrowserDocument &document, bool withText, bool largestWhenNone)
{
    TElWind &w = run.Window;
    w.SetElementState(stDisplay);
    w.ImposeTemplate(false, false);
    QList<TPictureEntry> entries = collectDocumentImages(document, run.Limits(largestWhenNone));
    const QString address = document.Address();
    // An image redirect page of a search engine has no pictures of its own to choose, so the
    // picture's address is unwrapped from the page address and entered as the only picture, with
    // index 0.
    if (entries.isEmpty() && IsSearchEngineAddress(address) && address.contains(QLatin1String("/imgres?imgurl"))
        && document.Title().toLower().contains(QLatin1String("redirect notice")))
        entries << TPictureEntry{TMyImage{UnwrapSearchResultURL(address), QStringLiteral("Google image redirect"),
                                          QStringLiteral("Redirected image")},
                                 0};
    int count = 0;
    const QString report = insertImageList(run, entries, address, count);
    // Without page text the first HTML component shows the picture report. With text that
    // component holds the article, so the report is dropped.
    if (!withText)
        if (const int c = w.GetFirstComponent(1, {ctHTM}))
            setComponentHTML(w, c, report);
    if (count > 0) {
        w.SetElementState(stDisplay);
        // Tiling changes the layout only when there are at least two image components, so a single
        // picture needs no further save.
        if (w.ComponentData->TileTypeComponents(ctImage, false) > 1) {
            w.SetModified(w.OwnDataFlags());
            w.SaveComponents();
            w.RefreshElement();
        }
    }
}

// Makes one element that links to the document or, when live, shows the page itself. A document
// without a title uses its address instead.
void importAsLink(TImportRun &run, TIERecord &record, bool live)
{
    TBrowserDocument *document = record.WB;
    if (!document)
        return;
    const QString address = document->Address();
    QString title = document->Title();
    if (title.isEmpty())
        title = address;
    title += u':';
    // Only addresses a script may load make a live page.
    live = live && IsLiveAddress(address);
    const QString text = MakeLinkPageHTML(address, title, live);
    TElWind &w = run.Window;
    // A live video page gets the video template and is filled by its site import, which takes over
    // from here. The same address imported as a plain link goes through the ordinary web template
    // below.
    if (live && ClassifyURL(address) == itYT) {
        const int element = AddImportedPage(w, text, tmpYouTube);
        if (element > 0)
            importSitePage(element, document, title, itYT);
        return;
    }
    const int element = AddImportedPage(w, text, tmpWeb);
    if (element == 0)
        return;
    const int c = w.GetFirstComponent(1, {ctHTM});
    if (c == 0) {
        ErrorMsg(QStringLiteral("Import template must include an HTML component"));
        return;
    }
    QString full;
    if (live) {
        // The component of a live page is made read-only and saved, so that the loaded page cannot
        // be edited in the element.
        w.ComponentData->SetReadOnly(c, true);
        w.SetModified(w.OwnDataFlags());
        w.SaveComponents();
        w.ModifyStatus = 0;
        full = QStringLiteral("Live: ") + title;
    } else {
        full = QStringLiteral("Link to: ") + title;
    }
    run.SetTitle(element, full);
    run.Db.AddReferences(element, title, address, QString());
    w.ScheduleInInterval(1);
    run.Quit(record);
    run.Dialog.repaint();
}

// Imports one checked document as a local page. The checks that can end the import without an
// element come first; then the text is obtained, the element is added, and pictures, references
// and title follow. The browser is closed last, since the pictures are still read from the open
// document.
void importDocument(TImportRun &run, int item, bool text, bool pictures)
{
    if (!text && !pictures) {
        InfoMsg(QStringLiteral("Neither text nor picture import selected"));
        return;
    }
    TIERecord *record = run.Dialog.RecordOf(item);
    TBrowserDocument *document = record ? record->WB.data() : nullptr;
    if (!document)
        return;
    TElWind &w = run.Window;
    const QString title = document->Title();
    if (title.contains(QLatin1String("Web page unavailable while offline"))) {
        ErrorMsg(QStringLiteral("Cannot import articles while offline"));
        // The browser's offline notice is no article, so a plain link to the address is kept
        // instead of its text.
        importAsLink(run, *record, false);
        return;
    }
    const QString address = document->Address();
    // A pictures-only import of a page without pictures would leave an empty element. Search
    // engine pages pass, because importPagePictures may still find a picture in their address.
    if (!text && document->Pictures().isEmpty() && !IsSearchEngineAddress(address))
        return;
    QString normal = address;
    NormalizeURL(normal);
    const TImportableType type = ClassifyURL(normal);
    // Pages of these kinds start with only their escaped title as text, and the site import fills
    // them. The kind is judged from the normalized address, while the original address is left
    // unchanged for other uses.
    if (text && (type == itWiki || type == itYT || type == itQVHelp || type == itQVCompendium || type == itQVArticles)) {
        const int element =
            AddImportedPage(w, title.toHtmlEscaped(), type == itYT ? tmpYouTube : tmpWeb);
        if (element == 0)
            return;
        importSitePage(element, document, title, type);
        if (pictures && type != itYT)
            importPagePictures(run, *document, true, false);
        run.Quit(*record);
        return;
    }
    QString body;
    bool inClipboard = false, portion = false;
    // The text is fetched before any element exists, so a failure here leaves nothing behind in
    // the collection.
    if (text && !run.Dialog.GetTheBrowserText(document, body, inClipboard, portion))
        return;
    QString html;
    if (text && inClipboard) {
        // What the page put on the clipboard loses its scripts before it is
        // pasted.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        // The text is copied out first, because data belongs to the clipboard and must not be used
        // once new contents are set. Plain text is turned into HTML so that both forms pass
        // through the same filter.
        QString copied;
        if (data && data->hasHtml()) {
            copied = data->html();
        } else {
            copied = QGuiApplication::clipboard()->text();
            TextToHTML(copied);
        }
        copied = FilterHTMLWith(copied, QStringLiteral("SI"));
        auto *filtered = new QMimeData;
        filtered->setHtml(copied);
        filtered->setText(HTMLToPlainText(copied));
        // The clipboard takes ownership of filtered, so it must not be deleted here. In this case
        // html stays empty: the page is added blank and pasteClipboard fills it.
        QGuiApplication::clipboard()->setMimeData(filtered);
    } else if (text) {
        // The filter has taken the frames out of the text: the page itself
        // tells whether it is a frameset.
        const bool frameset = IsFramesetPage(document->HasBody() ? document->BodyHTML() : body);
        html = LocalPageText(body, address, frameset);
        if (frameset)
            InfoMsg(FramesetHint(title));
    }
    const int element = AddImportedPage(w, html, pictures ? tmpPictureTopic : tmpWeb);
    if (element == 0)
        return;
    if (text && inClipboard)
        if (!pasteClipboard(w))
            KeepBrowserOpen = true;
    // The fallback from the address is chosen before CorrectImportName runs, so both kinds of
    // title get the same correction. The selection mark is added afterwards and is not touched by
    // it.
    QString pageTitle = IsMissingTitle(title) ? TitleFromAddress(address) : title;
    CorrectImportName(pageTitle, type);
    // A pictures-only import passes false for withText and true for largestWhenNone; an import
    // with text passes the opposite of both.
    if (pictures)
        importPagePictures(run, *document, text, !text);
    if (portion)
        pageTitle += QStringLiteral(" (selection)");
    run.Db.AddReferences(element, pageTitle, address, run.DialogTitle());
    run.SetTitle(element, pageTitle);
    w.SetWindowCaption(pageTitle);
    w.ScheduleInInterval(1);
    if (!KeepBrowserOpen)
        run.Quit(*record);
    KeepBrowserOpen = false;
    w.RefreshElement();
}

} // namespace

// Adds the page and gives it a random priority from the range set in the dialog: with the limits 1
// and 33, a random value of 0.25 gives 1 + 0.25 * 32 = 9. It returns 0 on failure, after showing
// the message, so callers only have to stop.
int AddImportedPage(TElWind &window, const QString &html, int templateKind)
{
    const int element = window.AddPage(html, GetImportMode(), 1, templateKind);
    if (element == 0) {
        ErrorMsg(QStringLiteral("Error importing web page"));
        return 0;
    }
    SetElementPriority(element, ImportedPagePriority(Random()));
    return element;
}

namespace {

// Returns the element window only when it has its component data and a collection is open. That is
// why the callers may dereference OpenCollection() without a test of their own.
TElWind *importWindow()
{
    TElWind *w = ElWind();
    return w && w->ComponentData && OpenCollection() ? w : nullptr;
}

} // namespace

// Each document has its own error handler, so one that fails is reported with its list text and
// the next ones are still imported.
void ImportLinksOfChecked(TWebDlg &dialog, bool live)
{
    TElWind *w = importWindow();
    if (!w)
        return;
    TImportRun run{dialog, *w, *OpenCollection()};
    for (int item : run.Checked()) {
        try {
            if (TIERecord *record = dialog.RecordOf(item))
                importAsLink(run, *record, live);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error importing a link") + CrLf + run.ItemText(item) + CrLf, e);
        }
    }
}

// Collects all checked documents into a single topic. Documents that cannot be read are reported
// by their list position, counted from 1, and left out.
void ImportLinkList(TWebDlg &dialog)
{
    TElWind *w = importWindow();
    if (!w)
        return;
    TImportRun run{dialog, *w, *OpenCollection()};
    QString text;
    for (int item : run.Checked()) {
        try {
            TIERecord *record = dialog.RecordOf(item);
            TBrowserDocument *document = record ? record->WB.data() : nullptr;
            if (!document)
                throw std::runtime_error("no document");
            // The entry is made before the head, so a first document that fails leaves text empty.
            // The head is thus written once, by the first readable document, and an empty text
            // afterwards means there is nothing to add.
            const QString entry = LinkListEntry(document->Title(), document->Address());
            if (text.isEmpty())
                text = LinkListHead(run.DialogTitle(), NowString());
            text += entry;
            run.Quit(*record);
        } catch (const std::exception &) {
            ErrorMsg(QStringLiteral("Cannot import article #") + QString::number(item + 1));
        }
    }
    if (text.isEmpty())
        return;
    text += LinkListEnd();
    // The new topic is the element the window shows next.
    const int before = w->TheElement();
    w->AddNewURL(text, etTopic, imConceptLeaf);
    const int element = w->TheElement();
    // An unchanged element number means that no topic was added; going on would retitle and
    // reschedule the element shown before.
    if (element == 0 || element == before)
        return;
    run.SetTitle(element, QStringLiteral("Link list: ") + run.DialogTitle());
    w->ScheduleInInterval(1);
}

// Imports the checked documents one by one under a wait cursor and an update lock. The inner block
// ends the lock before the cursor is restored.
void ImportCheckedPages(TWebDlg &dialog, bool text, bool pictures)
{
    TElWind *w = importWindow();
    if (!w || dialog.ListBox1->count() == 0)
        return;
    TImportRun run{dialog, *w, *OpenCollection()};
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    {
        TUpdateLockScope lock(*w);
        const QList<int> items = run.Checked();
        int j = 0;
        for (int item : items) {
            ++j;
            Services().MainWindow().DisplayHint(QStringLiteral("Importing document #") + QString::number(j)
                                                + QStringLiteral(" of ") + QString::number(items.size()));
            try {
                importDocument(run, item, text, pictures);
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Error importing web document") + CrLf + run.ItemText(item) + CrLf, e);
            }
            // importDocument clears the flag only when it reaches its end. This covers its early
            // returns and exceptions, so that one document's failure does not keep the next one's
            // browser open.
            KeepBrowserOpen = false;
            Services().MainWindow().DisplayHint(QString());
            // Escape is tested between documents, so the current one is completed and the elements
            // already made remain.
            if (EscPressed())
                break;
        }
    }
    QGuiApplication::restoreOverrideCursor();
}

// Puts the pictures of all checked documents on one element: a new one with a report of its
// sources, or the one shown, whose text is left alone.
void ImportPageOfImages(TWebDlg &dialog, bool newElement)
{
    TElWind *w = importWindow();
    if (!w)
        return;
    TImportRun run{dialog, *w, *OpenCollection()};
    try {
        // The share of the width left to the existing components when room must be made: 0.6 on a
        // new element and 0.5 on the one shown. It is used only when the element has no image
        // component yet.
        const double f = newElement ? 0.6 : 0.5;
        if (newElement && AddImportedPage(*w, QString(), tmpPictureTopic) == 0)
            return;
        w->SetElementState(stDisplay);
        w->ImposeTemplate(false, false);
        QRect area;
        if (const int first = w->GetFirstImageComponent()) {
            int x = 0, y = 0, width = 0, height = 0;
            w->GetCors(first, x, y, width, height);
            area = QRect(x, y, width, height);
        } else {
            w->ComponentData->SqueezeFraction(f, true);
            w->SetModified(w->OwnDataFlags());
            w->SaveComponents();
            w->RefreshElement();
            area = FreedPictureArea(w->ComponentAreaSize(), f);
        }
        QString report;
        if (newElement)
            report = QStringLiteral("<b>Picture import<p>Date</b>: <font size=\"2\">") + NowString()
                     + QStringLiteral("</font><p><ol>");
        int64_t total = 0;
        int integrated = 0;
        for (int item : run.Checked()) {
            TIERecord *record = dialog.RecordOf(item);
            TBrowserDocument *document = record ? record->WB.data() : nullptr;
            if (!document)
                continue;
            const QString address = document->Address();
            QList<TPictureEntry> entries;
            try {
                if (document->Pictures().isEmpty() && !IsSearchEngineAddress(address))
                    continue;
                entries = collectDocumentImages(*document, run.Limits(true));
            } catch (const EWebPageGone &) {
                // Only this document is skipped. Other exceptions reach the handler around the
                // whole run and end it.
                continue; // its tab was closed meanwhile: the document is gone
            }
            QString normal = address;
            NormalizeURL(normal);
            if (newElement)
                report += QStringLiteral("<li><b>Document</b>:") + AddressAnchor(normal) + QStringLiteral("<ul>");
            bool allValid = true;
            // Repeats are tracked for each document separately, so a picture found in two
            // documents is imported from both.
            QStringList seen;
            for (const TPictureEntry &entry : std::as_const(entries)) {
                QString url, name, ext;
                ImageFromHTMLDocument(entry.Image, address, url, name, entry.Index, ext);
                if (!FirstTimeAddress(seen, url))
                    continue;
                const QString file =
                    ImportPictureFileName(run.Db.GetTempPath(), w->TheElement(), entry.Index, ext.toLower());
                if (!retrievePicture(url, file))
                    continue;
                QString sniffed = file;
                SniffFileFormat(sniffed);
                const int64_t size = QFileInfo(sniffed).size();
                total += size;
                if (newElement)
                    report += QStringLiteral("<li><b>Image</b>: ") + name.toHtmlEscaped() + QStringLiteral("<br>")
                              + QStringLiteral("<b>Size</b>: ") + FormatByteSize(double(size))
                              + QStringLiteral("</li>");
                if (size > 0 && IsValidImageFile(sniffed)) {
                    // Every picture is given the same rectangle. They lie on top of each other
                    // until TileTypeComponents spreads them after the last document.
                    if (w->IntegrateImage(sniffed, name, area.height(), area.width(), area.top(), area.left(),
                                          QString(), address, url)
                        > 0)
                        ++integrated;
                } else {
                    // An empty or invalid file keeps this document's browser open, so the picture
                    // can still be seen there.
                    allValid = false;
                }
            }
            if (allValid)
                run.Quit(*record);
            if (newElement)
                report += QStringLiteral("</ul></li>");
        }
        if (integrated > 0) {
            w->ComponentData->TileTypeComponents(ctImage, false);
            w->SetModified(w->OwnDataFlags());
            w->SaveComponents();
            w->RefreshElement();
        }
        report += QStringLiteral("</ol><p><b>Total size:</b> ") + FormatByteSize(double(total));
        if (newElement) {
            // The report is stored only if the first component is HTML; the title below is taken
            // from it in any case, with its white space reduced to single spaces.
            if (w->ComponentNo() >= 1 && w->GetType(1) == ctHTM)
                setComponentHTML(*w, 1, report);
            run.SetTitle(w->TheElement(), HTMLToPlainText(report).simplified());
            w->ScheduleInInterval(1);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error importing a page of images"), e);
    }
}

// Maps the dialog's mode to an import; other numbers do nothing. Modes 0 and 6 share one function
// and differ in the live flag, and modes 2 to 4 differ in their text and picture flags.
void RunWebImportMode(TWebDlg &dialog, int mode)
{
    switch (mode) {
    case 0: ImportLinksOfChecked(dialog, false); break;
    case 1: ImportLinkList(dialog); break;
    case 2: ImportCheckedPages(dialog, true, false); break;
    case 3: ImportCheckedPages(dialog, true, true); break;
    case 4: ImportCheckedPages(dialog, false, true); break;
    // Index 0 of ImageLocation adds the pictures to the element shown. Any other index makes a new
    // element, including -1 when no button is chosen.
    case 5: ImportPageOfImages(dialog, dialog.ImageLocation->ItemIndex() != 0); break;
    case 6: ImportLinksOfChecked(dialog, true); break;
    default: break;
    }
}
