/*
 * Lists the pictures of a web component's page in a dialog, fetches their files, and inserts them
 * as components, points the page at local copies, or deletes them from the page. The list is
 * filled from the page's HTML, then one pass uses files already on disk and a second, after the
 * dialog is shown, starts network downloads. Rows, names, addresses, thumbnails and states share
 * one index, and the files on disk are numbered index + 1. Downloads end in callbacks that update
 * the rows; closing or Escape aborts those still running and removes their partial files.
 */
#include "exchange/web/ImageDownload.h"

#include "components/ComponentData.h"
#include "components/images/ImageFormats.h"
#include "components/web/Web.h"
#include "platform/web/WebBridge.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/WindowPlacement.h"
#include "core/dialogs/InputDialogs.h"
#include "core/dialogs/MsgDlg.h"
#include "core/files/FileTypes.h"
#include "core/files/Files.h"
#include "core/numeric/Numeric.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/WebAddress.h"
#include "database/Database.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/MailSeams.h"
#include "exchange/web/ImageDownloadFiles.h"
#include "exchange/web/SitePages.h"
#include "exchange/web/WebPageRules.h"
#include "mainwindow/Layouts.h"
#include "platform/Rounding.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"
#include "registries/Registry.h"
#include "registries/media/ImageRegistry.h"
#include "registries/text/TextRegistry.h"
#include "platform/widgets/PaintFreeze.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

// The value of one attribute inside a tag's text (quoted with " or ', or
// bare up to a blank or ">").
QString attribute(const QString &tag, const QString &name)
{
    // An attribute name must follow a blank and is captured with its hyphens, so "data-src" is
    // read as a name of its own and not taken for "src". The value lands in group 3, 4 or 5
    // depending on its quotes.
    static const QRegularExpression pattern(
        QStringLiteral("\\s([a-zA-Z-]+)\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"));
    for (auto it = pattern.globalMatch(tag); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The start position tells an empty value from a group that took no part: alt="" has a
        // start in group 3 and returns an empty text, while an unused group has -1.
        if (m.capturedStart(3) >= 0)
            return m.captured(3);
        if (m.capturedStart(4) >= 0)
            return m.captured(4);
        return m.captured(5);
    }
    return QString();
}

QString decodeAmpersands(QString s)
{
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);
    return s;
}

bool beginsWith(const QString &s, const char *prefix)
{
    return s.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// The page's picture at its box in the view: its rectangle from the page,
// then the view's pixels there. Nothing when the component is freed while
// the page is asked (its element window showed another element, say).
QImage grabPicture(TWeb *web, int index, QSize size)
{
    if (!web || !web->Page())
        return QImage();
    QRect box;
    try {
        // The index counts document.images of the live page, and the rectangle is relative to the
        // visible part of the page. A missing picture returns null, which gives an empty list and
        // leaves box empty.
        const QVariantList r =
            web->Page()
                ->Call(QStringLiteral("var p = document.images[%1]; if (!p) return null;"
                                      "var r = p.getBoundingClientRect(); return [r.left, r.top, r.width, r.height];")
                           .arg(index))
                .toList();
        if (r.size() == 4)
            box = QRect(int(r[0].toDouble()), int(r[1].toDouble()), int(r[2].toDouble()), int(r[3].toDouble()));
    } catch (const EWebPageGone &) {
        // The component may be gone at this point, so web must not be touched again; the other
        // error only means that no rectangle came back.
        return QImage();
    } catch (const EWebBridgeError &) {
        // no answer: the picture is taken from the top of the view
    }
    if (box.isEmpty())
        box = QRect(QPoint(0, 0), size);
    // Only what lies inside the view can be grabbed. A picture scrolled out of sight leaves
    // nothing, and so does one with neither a rectangle nor width and height attributes.
    box = box.intersected(web->rect());
    return box.isEmpty() ? QImage() : web->grab(box).toImage();
}

} // namespace

QString ImageItemText(TImageItemState state, const QString &name, double percent)
{
    switch (state) {
    case isDownloading: {
        QString p = QString::number(percent, 'f', 2);
        // Trailing zeros go only while a decimal point is left: "50.50" becomes "50.5" and
        // "100.00" becomes "100.", then "100", whose own zeros are kept.
        while (p.contains(QLatin1Char('.')) && (p.endsWith(QLatin1Char('0')) || p.endsWith(QLatin1Char('.'))))
            p.chop(1);
        return QStringLiteral("\u2192 ") + p + QStringLiteral("% ") + name;
    }
    case isThumbPresent:
        return QStringLiteral("\u2713 THUMB: ") + name;
    case isFullPresent:
        return QStringLiteral("\u2713 ") + name;
    case isNoPicture:
        return QStringLiteral("\u2639 ") + name;
    case isDeleted:
        // DeleteBtnClick recognises rows already deleted by this prefix, so the two texts must
        // stay the same.
        return QStringLiteral("DEL: ") + name;
    default:
        return name;
    }
}

QString ImageDownloadCaption(bool downloading, int done, int count)
{
    if (downloading)
        return QStringLiteral("Downloaded %1 of %2 images").arg(done).arg(count);
    return QStringLiteral("Images: %1").arg(count);
}

double InsertAreaFraction(int n)
{
    // The share of the width given to new pictures grows with their number but stays below 0.7:
    // one picture gets 0.5 * 1 / 5 + 0.2 = 0.3, four get 0.5 * 4 / 8 + 0.2 = 0.45.
    return 0.5 * n / (n + 4.0) + 0.2;
}

// A strip at the right edge with margins taken off. For four pictures in an area of 1000 by 600
// the fraction is 0.45, so the strip starts at 550 + 18 = 568 and is 450 - 36 = 414 wide and 546
// high.
QRect InsertArea(int n, int width, int height)
{
    const double f = InsertAreaFraction(n);
    return QRect(int(std::nearbyint((1 - f) * width)) + 18, 18, int(std::nearbyint(f * width)) - 36, height - 54);
}

// Returns the img tags in the order of the text. Start and Length are offsets into exactly this
// html and are void once it changes. A width or height that is missing or not a plain number, such
// as "50%", becomes 0.
QList<TPagePicture> PagePictures(const QString &html)
{
    QList<TPagePicture> pictures;
    static const QRegularExpression tag(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        TPagePicture p;
        p.Start = m.capturedStart();
        p.Length = m.capturedLength();
        const QString text = m.captured();
        p.Src = decodeAmpersands(attribute(text, QStringLiteral("src")));
        p.Alt = attribute(text, QStringLiteral("alt"));
        p.Width = attribute(text, QStringLiteral("width")).toInt();
        p.Height = attribute(text, QStringLiteral("height")).toInt();
        pictures << p;
    }
    return pictures;
}

int SetPictureSources(QString &html, const QString &address, const QString &thumb, const QString &source)
{
    const QList<TPagePicture> pictures = PagePictures(html);
    int changed = 0;
    // Runs from the last picture to the first, because a new source changes the length of the
    // text; the offsets of the pictures still to come lie before the change and stay valid.
    for (qsizetype i = pictures.size() - 1; i >= 0; --i) {
        const TPagePicture &p = pictures[i];
        QString src = p.Src;
        NormalizeURL(src);
        // An empty address has to be refused here, since every text contains the empty one and all
        // pictures would be changed.
        auto holds = [&](const QString &a) { return !a.isEmpty() && (p.Src.contains(a) || src.contains(a)); };
        if (!holds(address) && !holds(thumb))
            continue;
        static const QRegularExpression srcAttribute(
            QStringLiteral("(\\ssrc\\s*=\\s*)(\"[^\"]*\"|'[^']*'|[^\\s>]+)"), QRegularExpression::CaseInsensitiveOption);
        QString tag = html.mid(p.Start, p.Length);
        const QRegularExpressionMatch m = srcAttribute.match(tag);
        if (!m.hasMatch())
            continue;
        QString escaped = source;
        // The ampersand is escaped first; the other way round, the "&" of "&quot;" would be
        // escaped a second time. The new value is written in double quotes whatever quotes the old
        // one had.
        escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('"'), QStringLiteral("&quot;"));
        tag.replace(m.capturedStart(2), m.capturedLength(2), QLatin1Char('"') + escaped + QLatin1Char('"'));
        html.replace(p.Start, p.Length, tag);
        ++changed;
    }
    return changed;
}

QList<int> PicturesOfAddress(const QString &html, const QString &address, const QString &thumb)
{
    QList<int> found;
    const QList<TPagePicture> pictures = PagePictures(html);
    for (int i = 0; i < pictures.size(); ++i) {
        QString src = pictures[i].Src;
        NormalizeURL(src);
        // An empty source would be found in every address. The containment runs from the address
        // to the source here, the reverse of SetPictureSources, so a source written relative to
        // the page can match its full address.
        if (src.isEmpty())
            continue;
        if (address.contains(src) || (!thumb.isEmpty() && thumb.contains(src)))
            found << i;
    }
    return found;
}

// The indices refer to PagePictures of the same unchanged html. They are sorted downwards so that
// each removal leaves the earlier offsets valid, and made unique because a second removal at the
// same place would take the text that followed the tag.
void RemovePagePictures(QString &html, QList<int> indices)
{
    const QList<TPagePicture> pictures = PagePictures(html);
    std::sort(indices.begin(), indices.end(), std::greater<int>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (int i : indices)
        if (i >= 0 && i < pictures.size())
            html.remove(pictures[i].Start, pictures[i].Length);
}

QString PresentImageFile(int element, int compNo, bool thumb, int item)
{
    const QFileInfo base(ImageDownloadFileName(element, compNo, thumb, item, QString()));
    const QDir folder = base.dir();
    // The extension is not known beforehand, so any is accepted, and files are tried in name
    // order. Empty files are passed over: a download creates its target before the first bytes
    // arrive.
    const QStringList files = folder.entryList({base.fileName() + QStringLiteral(".*")}, QDir::Files, QDir::Name);
    for (const QString &f : files) {
        const QFileInfo info(folder.filePath(f));
        if (info.size() > 0)
            return info.filePath();
    }
    return QString();
}

// ---- The dialog ----

TImgDown::TImgDown(TWeb *web, int compNo, const QString &sourceFile, QWidget *parent)
    : QDialog(parent), Web(web), WebCompNo(compNo), SourceFile(sourceFile),
      FManager(new QNetworkAccessManager(this))
{
    // The element and its page address are fixed when the dialog is made. All later reads, writes
    // and file names use this number, not whatever element the window shows by then.
    ElementNo = Services().ElementWindow().TheElement();
    if (TElWind *w = ElWind())
        PageURL = w->GetPageURL();
    build();
}

TImgDown::~TImgDown()
{
    // Partial files are removed here too, in case the dialog goes away without a close event.
    abortDownloads();
}

void TImgDown::build()
{
    setObjectName(QStringLiteral("TImgDown"));
    setWindowTitle(QStringLiteral("Download images"));
    auto *layout = new QGridLayout(this);
    ListBox1 = named(new QListWidget(this), "ListBox1");
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    Image1 = named(new QLabel(this), "Image1");
    Image1->setMinimumSize(240, 180);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFrameShape(QFrame::StyledPanel);
    NameLabel = named(new QLabel(this), "NameLabel");
    Size = named(new QLabel(this), "Size");
    URLLabel = named(new QLabel(this), "URLLabel");
    // One line each, as high as the window's font needs: a text that does
    // not fit takes a smaller font (FitDetailFonts) and never widens the
    // dialog.
    for (QLabel *label : {NameLabel, URLLabel}) {
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        label->setFixedHeight(QFontMetrics(MainFormFont()).height() + 4);
    }
    NewName = named(new QLineEdit(this), "NewName");
    NewName->setToolTip(QStringLiteral("New name for this image"));
    HintLabel = named(new QLabel(this), "HintLabel");
    InsertBtn = NamedButton(this, "InsertBtn", QStringLiteral("&Insert"));
    LocalizeBtn = NamedButton(this, "LocalizeBtn", QStringLiteral("Localize"));
    SelectAll = NamedButton(this, "SelectAll", QStringLiteral("Select &All"));
    OKBtn = NamedButton(this, "OKBtn", QStringLiteral("&OK"));
    DeleteBtn = NamedButton(this, "DeleteBtn", QStringLiteral("&Delete"));
    ViewBtn = NamedButton(this, "ViewBtn", QStringLiteral("View"));

    auto *details = new QVBoxLayout;
    details->addWidget(Image1, 1);
    details->addWidget(NameLabel);
    details->addWidget(Size);
    details->addWidget(URLLabel);
    details->addWidget(NewName);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {InsertBtn, LocalizeBtn, SelectAll, DeleteBtn, ViewBtn, OKBtn})
        buttons->addWidget(b);
    layout->addWidget(ListBox1, 0, 0);
    layout->addLayout(details, 0, 1);
    layout->addLayout(buttons, 1, 0, 1, 2);
    layout->addWidget(HintLabel, 2, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    resize(760, 480);

    PopupMenu = named(new QMenu(this), "PopupMenu");
    auto add = [this](const char *name, const QString &caption, auto slot) {
        QAction *a = PopupMenu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
    };
    add("MIEditName", QStringLiteral("Edit name"), [this] { EditName(); });
    add("MIDelete", QStringLiteral("Delete"), [this] {
        // While text is selected in the focused name field, Delete removes that text and leaves
        // the pictures alone.
        if (NewName->hasFocus() && NewName->hasSelectedText())
            NewName->del();
        else
            DeleteBtnClick();
    });
    add("MISelectAll", QStringLiteral("Select All"), [this] { SelectAllClick(); });
    add("MIClose", QStringLiteral("Close"), [this] { close(); });
    add("MIRename", QStringLiteral("Inv: Rename"), [this] { EditName(); });
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu->popup(ListBox1->mapToGlobal(p)); });

    connect(SelectAll, &QPushButton::clicked, this, [this] { SelectAllClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { close(); });
    connect(InsertBtn, &QPushButton::clicked, this, [this] { InsertBtnClick(); });
    connect(LocalizeBtn, &QPushButton::clicked, this, [this] { LocalizeBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(ViewBtn, &QPushButton::clicked, this, [this] { ViewBtnClick(); });
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ShowDetails(); });
    connect(ListBox1, &QListWidget::itemChanged, this, [this] { UpdateButtons(); });
    // Pressing Return raises both signals. The second call does nothing, because the stored name
    // already equals the text of the field.
    connect(NewName, &QLineEdit::returnPressed, this, [this] { StoreNewName(); });
    connect(NewName, &QLineEdit::editingFinished, this, [this] { StoreNewName(); });
}

QString TImgDown::PageHTML() const
{
    TDatabase *db = Database();
    TTextRegistry *texts = db ? db->TextRegistryExt() : nullptr;
    if (!texts || ElementNo <= 0)
        return QString();
    int item = 0;
    TElementWindowServices &window = Services().ElementWindow();
    // The element window's own component set is used while it shows this element; otherwise the
    // element is loaded into a temporary set that is disposed of again. The page is read afresh on
    // each call, so changes written earlier are seen.
    if (window.TheElement() == ElementNo && window.ComponentSet()) {
        item = window.ComponentSet()->GetTextItem(WebCompNo);
    } else {
        std::unique_ptr<TComponentData> data = NewComponentData(db);
        if (data->Load(ElementNo))
            item = data->GetTextItem(WebCompNo);
        data->DisposeData();
    }
    return item > 0 ? texts->HTMLFromPosition(item) : QString();
}

bool TImgDown::writePage(const QString &html)
{
    // The change is applied by a callback to the component set it is handed. The result tells
    // DeleteBtnClick whether the page was really changed.
    return ChangeElementComponents(ElementNo, [&](TComponentData &data, bool) { data.SetText(WebCompNo, html); });
}

QString TImgDown::itemName(int index) const
{
    return Names.value(index);
}

void TImgDown::setState(int index, TImageItemState state, double percent)
{
    if (index < 0 || index >= States.size())
        return;
    States[index] = state;
    if (QListWidgetItem *item = ListBox1->item(index)) {
        // Changing the text or check state of a row raises itemChanged, which would run
        // UpdateButtons and its file look-ups each time. Callers refresh the buttons themselves
        // where it matters.
        const QSignalBlocker block(ListBox1);
        item->setText(ImageItemText(state, itemName(index), percent));
        // A deleted row is cleared and loses its check box, which keeps it out of Select All and
        // of the checked items of later commands.
        if (state == isDeleted) {
            item->setCheckState(Qt::Unchecked);
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable));
        }
    }
}

void TImgDown::stateFromFile(int index, const QString &file, TImageItemState present)
{
    // A file counts as a picture by its extension alone; anything else found on disk under this
    // number shows as no picture.
    setState(index, IsImageExtension(ExtractExtNoDot(file)) ? present : isNoPicture);
}

void TImgDown::FormShow()
{
    RestoreWindowPlacement(this, QStringLiteral("ImgDownload"));
    {
        const TPaintFreeze frozen(ListBox1);
        FillList();
    }
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
}

// Rebuilds the parallel lists and the rows together; an entry must be added to all of them or to
// none, or the indices drift apart. Pictures without a name and repeated addresses are left out,
// so row numbers and page picture numbers can differ.
void TImgDown::FillList()
{
    ListBox1->clear();
    Names.clear();
    URLs.clear();
    Thumbs.clear();
    States.clear();
    TDatabase *db = Database();
    const QString title = db && ElementNo > 0 ? db->GetTitle(ElementNo) : QString();
    const QList<TPagePicture> pictures = PagePictures(PageHTML());
    for (int i = 0; i < pictures.size(); ++i) {
        const TPagePicture &p = pictures[i];
        QString url, name, ext, src = p.Src;
        // The page shows a relative address against its own.
        if (!PageURL.isEmpty() && QUrl(src).isRelative())
            src = QUrl(PageURL).resolved(QUrl(src)).toString();
        ImageFromHTMLDocument(TMyImage{src, p.Alt, URLFileName(src)}, PageURL, url, name, i, ext);
        if (name.isEmpty())
            continue;
        // A name that differs from the element title gets the title added: "cat" in element "Pets"
        // becomes "cat (Pets)".
        if (name != title && !title.isEmpty())
            name += QStringLiteral(" (") + title + QLatin1Char(')');
        bool listed = false;
        for (const QString &u : std::as_const(URLs))
            listed = listed || u.compare(url, Qt::CaseInsensitive) == 0;
        if (listed)
            continue;
        Thumbs << (IsWikiThumbnailURL(url) ? url : QString());
        Names << name;
        URLs << url;
        States << isPlain;
        auto *item = new QListWidgetItem(name, ListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // Files are numbered from 1, so the row just added, with index n - 1, owns file number n.
        const int n = int(URLs.size());
        const QString full = PresentImageFile(ElementNo, WebCompNo, false, n);
        if (!full.isEmpty()) {
            stateFromFile(n - 1, full, isFullPresent);
            continue;
        }
        // The grab needs i, the picture's place on the page, and not n, its place in the list.
        // What is saved is the picture as the view shows it, kept as a thumbnail until a full file
        // is present.
        const QImage shown = PagePictureGrabber ? PagePictureGrabber(Web, i, QSize(p.Width, p.Height))
                                                : grabPicture(Web, i, QSize(p.Width, p.Height));
        if (!shown.isNull()
            && shown.save(ImageDownloadFileName(ElementNo, WebCompNo, true, n, QStringLiteral("jpg")), "JPG", 80))
            setState(n - 1, isThumbPresent);
    }
    ShowDetails();
    DownloadPass(false);
    UpdateCaption();
}

// Settles each row from the cheapest source first: a full file on disk, a thumbnail, a copy of a
// local or cached file, and only then a download. With network false it stops before the last
// step, so it can run before the dialog is shown.
void TImgDown::DownloadPass(bool network)
{
    for (int i = 0; i < URLs.size(); ++i) {
        // Both flags can change while events are processed at the end of a turn. Closing leaves at
        // once; Abort only ends the loop, so that the details and caption are still brought up to
        // date.
        if (Closing) {
            lateEvent();
            return;
        }
        if (Abort)
            break;
        QString &url = URLs[i];
        // The thumbnail address is kept in Thumbs before the entry is turned into the full one,
        // since the page text may still hold the thumbnail. On a second pass the address is
        // already full and Thumbs is left as it is.
        if (IsWikiThumbnailURL(url)) {
            Thumbs[i] = url;
            url = WikimediaFullImageURL(url);
        }
        // The address may still be a thumbnail's after the conversion. Then no full picture is
        // looked for, and whatever is fetched is stored and marked as a thumbnail.
        const bool stillThumb = IsWikiThumbnailURL(url);
        if (!stillThumb) {
            const QString full = PresentImageFile(ElementNo, WebCompNo, false, i + 1);
            if (!full.isEmpty()) {
                stateFromFile(i, full, isFullPresent);
                continue;
            }
        }
        const QString thumb = PresentImageFile(ElementNo, WebCompNo, true, i + 1);
        if (!thumb.isEmpty()) {
            stateFromFile(i, thumb, isThumbPresent);
            // A thumbnail on disk is enough for the local pass. The network pass goes on to fetch
            // the full picture, unless the address only leads to a thumbnail.
            if (!network || stillThumb)
                continue;
        }
        const QString target =
            ImageDownloadFileName(ElementNo, WebCompNo, stillThumb, i + 1, ImageExtensionOfURL(url));
        TargetFileName = target;
        bool copied = false;
        if (beginsWith(url, "FILE://"))
            copied = CopyLocalPicture(LocalPicturePath(url), target);
        else
            copied = CopyFromInternetCache(url, target);
        if (copied) {
            QString file = target;
            // The file name is passed as a variable of its own because the check may change it;
            // the name it holds afterwards is the one tested and used for the state. A copy that
            // is no valid picture falls through to the download.
            SniffFileFormat(file);
            if (IsValidImageFile(file)) {
                stateFromFile(i, file, stillThumb ? isThumbPresent : isFullPresent);
                continue;
            }
        }
        if (!network || !(beginsWith(url, "HTTP://") || beginsWith(url, "HTTPS://")))
            continue;
        // Two rows can come to share an address once thumbnails were turned into full ones. A
        // download of it that is still running is not started twice; finished ones are null in the
        // list and do not count.
        bool running = false;
        for (const auto &d : std::as_const(FDownloaders))
            running = running || (d && URLs.value(d->DIndex) == url);
        if (running)
            continue;
        startDownload(i, target);
        // Keeps the dialog alive between two starts: replies are handled, and the user can close
        // it or press Escape, which the checks at the top of the loop then notice.
        QCoreApplication::processEvents();
    }
    if (ListBox1->currentRow() < 0 && ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
    ShowDetails();
    // Says that the network pass has been made, not that its downloads have ended.
    if (network)
        ImagesDownloaded = true;
    UpdateCaption();
}

int TImgDown::RunningDownloads() const
{
    int n = 0;
    // Finished and aborted downloads leave a null entry behind, so the size of the list is not the
    // number running.
    for (const auto &d : FDownloaders)
        n += d ? 1 : 0;
    return n;
}

void TImgDown::startDownload(int index, const QString &target)
{
    auto d = std::make_shared<TDownloader>();
    d->DIndex = index;
    d->Target = std::make_unique<QFile>(target);
    // The file is opened before the request is made. If that fails, nothing is started or added to
    // the list, and the row keeps its state.
    if (!d->Target->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QNetworkRequest request{QUrl(URLs[index])};
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    d->Reply = FManager->get(request);
    FDownloaders << d;
    // The slot is the place in the list counted from 1. Entries are emptied but not taken out, so
    // the number held by the callbacks stays right for the life of the dialog.
    const int slot = int(FDownloaders.size());
    QNetworkReply *reply = d->Reply;
    // The callback holds a share of the download, which keeps it alive as long as the connection
    // exists. Data goes to the file as it arrives instead of gathering in memory.
    connect(reply, &QNetworkReply::readyRead, this, [d] {
        if (d->Reply && d->Target)
            d->Target->write(d->Reply->readAll());
    });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, slot](qint64 read, qint64 total) { downloadProgress(slot, read, total); });
    connect(reply, &QNetworkReply::finished, this, [this, slot] { downloadDone(slot); });
    HintLabel->setText(QStringLiteral("Downloading %1 image%2 (adding %3)")
                           .arg(RunningDownloads())
                           .arg(RunningDownloads() == 1 ? QString() : QStringLiteral("s"))
                           .arg(URLForDisplay(URLs[index])));
    UpdateCaption();
}

void TImgDown::downloadProgress(int slot, qint64 read, qint64 total)
{
    if (Closing)
        return lateEvent();
    if (slot > FDownloaders.size()) {
        ErrorMsg(QStringLiteral("Downloading Image #%1\r\nTotal downloads: %2").arg(slot).arg(FDownloaders.size()));
        return;
    }
    // Rows are redrawn at most every 200 ms, counted over all downloads together, but the final
    // report of a download gets through. An unknown total comes as zero or less and shows as 0
    // percent.
    const bool complete = total > 0 && read >= total;
    if (!complete && FLastRepaint.isValid() && FLastRepaint.elapsed() < 200)
        return;
    FLastRepaint.restart();
    const auto &d = FDownloaders[slot - 1];
    if (!d)
        return;
    setState(d->DIndex, isDownloading, total > 0 ? 100.0 * double(read) / double(total) : 0);
    HintLabel->setText(QStringLiteral("Downloading: ") + ListBox1->item(d->DIndex)->text());
}

void TImgDown::downloadDone(int slot)
{
    if (Closing)
        return lateEvent();
    if (slot < 1 || slot > FDownloaders.size() || !FDownloaders[slot - 1]) {
        ErrorMsg(QStringLiteral("Downloading Image #%1\r\nTotal downloads: %2").arg(slot).arg(FDownloaders.size()));
        return;
    }
    std::shared_ptr<TDownloader> d = FDownloaders[slot - 1];
    // The slot is emptied first, so that RunningDownloads no longer counts this one when the
    // caption, hint and buttons are refreshed below. The local share keeps the object alive until
    // the end.
    FDownloaders[slot - 1].reset();
    QNetworkReply *reply = d->Reply;
    const bool ok = reply && reply->error() == QNetworkReply::NoError;
    // The rest of the data is written and the file closed before the state changes, since
    // ShowDetails may load the file right afterwards.
    if (reply && d->Target)
        d->Target->write(reply->readAll());
    const QString file = d->Target ? d->Target->fileName() : QString();
    if (d->Target)
        d->Target->close();
    if (reply)
        reply->deleteLater();
    const int index = d->DIndex;
    if (ok) {
        setState(index, IsWikiThumbnailURL(URLs.value(index)) ? isThumbPresent : isFullPresent);
        ++SuccessfulDownloadCount;
    } else {
        // The partial file has to go, or PresentImageFile would take it for the full picture. The
        // row then falls back to its thumbnail if there is one, else to the plain state.
        QFile::remove(file);
        const QString thumb = PresentImageFile(ElementNo, WebCompNo, true, index + 1);
        setState(index, thumb.isEmpty() ? isPlain : isThumbPresent);
    }
    if (ListBox1->currentRow() == index)
        ShowDetails();
    UpdateCaption();
    if (RunningDownloads() == 0)
        HintLabel->clear();
    UpdateButtons();
}

void TImgDown::abortDownloads()
{
    while (RunningDownloads() > 0) {
        for (auto &d : FDownloaders) {
            if (!d)
                continue;
            std::shared_ptr<TDownloader> gone = d;
            d.reset();
            if (gone->Reply) {
                // abort() raises finished at once, so the reply is disconnected first;
                // downloadDone would otherwise run for a slot already emptied and report an error.
                gone->Reply->disconnect(this);
                gone->Reply->abort();
                gone->Reply->deleteLater();
            }
            if (gone->Target) {
                gone->Target->close();
                // Removed after closing, so that no part of a picture passes for a present file.
                QFile::remove(gone->Target->fileName());
            }
        }
    }
}

void TImgDown::lateEvent()
{
    QApplication::beep();
    abortDownloads();
    HintLabel->clear();
}

void TImgDown::UpdateCaption()
{
    const bool downloading = RunningDownloads() > 0;
    setWindowTitle(ImageDownloadCaption(downloading, SuccessfulDownloadCount, int(URLs.size())));
    if (!downloading)
        HintLabel->clear();
}

QString TImgDown::ItemFile(int index) const
{
    // A deleted row has no file even when one is still on disk, which keeps it from being viewed
    // or inserted. For other rows the full picture is preferred to the thumbnail.
    if (index < 0 || index >= States.size() || States[index] == isDeleted)
        return QString();
    const QString full = PresentImageFile(ElementNo, WebCompNo, false, index + 1);
    return full.isEmpty() ? PresentImageFile(ElementNo, WebCompNo, true, index + 1) : full;
}

QList<int> TImgDown::checkedWithFiles() const
{
    QList<int> list;
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->checkState() == Qt::Checked && !ItemFile(i).isEmpty())
            list << i;
    return list;
}

void TImgDown::UpdateButtons()
{
    SelectAll->setEnabled(ListBox1->count() > 0);
    ViewBtn->setEnabled(false);
    InsertBtn->setEnabled(!checkedWithFiles().isEmpty());
    LocalizeBtn->setEnabled(InsertBtn->isEnabled());
    bool anyChecked = false;
    for (int i = 0; i < ListBox1->count(); ++i)
        anyChecked = anyChecked || ListBox1->item(i)->checkState() == Qt::Checked;
    const int current = ListBox1->currentRow();
    DeleteBtn->setEnabled(anyChecked || current >= 0);
    // The current row is enough to enable these buttons when it has a file, even if no row is
    // checked.
    if (current >= 0 && !ItemFile(current).isEmpty()) {
        LocalizeBtn->setEnabled(true);
        InsertBtn->setEnabled(true);
        ViewBtn->setEnabled(true);
    }
    if (RunningDownloads() > 0)
        DeleteBtn->setEnabled(false);
}

void TImgDown::ShowDetails()
{
    try {
        const int i = ListBox1->currentRow();
        if (i < 0 || i >= URLs.size()) {
            UpdateButtons();
            return;
        }
        TargetFileName = ItemFile(i);
        // The picture is loaded and scaled only when the file to show is another one. This method
        // also runs after passes, renames and finished downloads, when it is often still the same.
        if (TargetFileName != ThePictureShowing) {
            ThePictureShowing = TargetFileName;
            const QImage picture = TargetFileName.isEmpty() ? QImage() : QImage(TargetFileName);
            if (picture.isNull())
                Image1->clear();
            else
                Image1->setPixmap(QPixmap::fromImage(
                    picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
        NameLabel->setText(Names[i]);
        NameLabel->setToolTip(Names[i]);
        URLLabel->setText(URLForDisplay(URLs[i]));
        URLLabel->setToolTip(URLLabel->text());
        FitDetailFonts();
        NewName->setText(Names[i]);
        Size->setText(TargetFileName.isEmpty() ? QStringLiteral("?")
                                               : FormatByteSize(double(QFileInfo(TargetFileName).size())));
        UpdateButtons();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update image"), &e);
    }
}

void TImgDown::SelectAllClick()
{
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->flags() & Qt::ItemIsUserCheckable)
            ListBox1->item(i)->setCheckState(Qt::Checked);
    UpdateButtons();
}

void TImgDown::EditName()
{
    const int i = ListBox1->currentRow();
    if (i < 0 || i >= Names.size())
        return;
    QString name = Names[i];
    if (!InputTextDefault2(QStringLiteral("Image registry name"), QStringLiteral("Picture name:"), name))
        return;
    Names[i] = name;
    // Setting the same state again redraws the row, whose text is made from the state and the
    // name.
    setState(i, States[i]);
    ShowDetails();
}

void TImgDown::StoreNewName()
{
    const int i = ListBox1->currentRow();
    // An empty field is ignored, so a row cannot lose its name this way.
    if (i < 0 || i >= Names.size() || NewName->text() == Names[i] || NewName->text().isEmpty())
        return;
    Names[i] = NewName->text();
    setState(i, States[i]);
    NameLabel->setText(Names[i]);
    FitDetailFonts();
}

void TImgDown::InsertBtnClick()
{
    TElWind *w = ElWind();
    QList<int> items = checkedWithFiles();
    if (items.isEmpty()) {
        const int current = ListBox1->currentRow();
        if (current < 0) {
            InfoMsg(QStringLiteral("No image selected"));
            return;
        }
        // With no usable row checked, the current one is checked and the list is made again. It
        // can still come out empty, because a row without a file does not count.
        ListBox1->item(current)->setCheckState(Qt::Checked);
        items = checkedWithFiles();
        if (items.isEmpty()) {
            InfoMsg(QStringLiteral("No image selected"));
            return;
        }
    }
    if (!w || !w->ComponentSet())
        return;
    if (w->ComponentNo() >= 100) {
        ErrorMsg(QStringLiteral("Too many components"));
        return;
    }
    hide();
    w->SetElementState(stDisplay);
    w->ImposeTemplate(false, false);
    TComponentData &data = *w->ComponentSet();
    const int n = int(items.size());
    int16_t rows = 1, cols = 1;
    GridShape(n, rows, cols);
    int X = 0, Y = 0, W = 0, H = 0;
    // Two layouts follow. If the element already has pictures, the new ones go into their area and
    // all are tiled afterwards; if not, the other components are squeezed to free a strip at the
    // right.
    const bool hadImages = data.GetComponentTypeArea({ctImage}, X, Y, W, H) > 0;
    if (!hadImages) {
        // The size is read before the squeeze, and the same fraction is used for both steps, so
        // the strip fits the room that was freed.
        const QSize area = w->ComponentAreaSize();
        data.SqueezeFraction(InsertAreaFraction(n), true);
        w->RefreshElement();
        const QRect r = InsertArea(n, area.width(), area.height());
        X = r.x();
        Y = r.y();
        W = r.width();
        H = r.height();
    }
    for (int k = 0; k < n; ++k) {
        const int i = items[k];
        int cw = 0, ch = 0, cl = 0, ct = 0;
        // Cells are counted from 1. The call that follows takes height before width and top before
        // left, the reverse of the order in which the cell is returned here.
        GridCells(k + 1, rows, cols, cw, ch, cl, ct, W, H, X, Y);
        w->IntegrateImage(ItemFile(i), Names[i], ch, cw, ct, cl, Thumbs[i], PageURL, URLs[i]);
    }
    if (hadImages) {
        data.TileTypeComponents(ctImage, false);
        w->RefreshElement();
    }
    w->SaveComponents();
    // Set before closing, so that a callback or a suspended download pass that still comes along
    // stops instead of working on the list.
    Closing = true;
    close();
    PostElementWindowRefresh();
}

void TImgDown::LocalizeBtnClick()
{
    TDatabase *db = Database();
    auto *images = db ? dynamic_cast<TImageRegistry *>(db->ImageRegistry) : nullptr;
    if (!images)
        return;
    QString html = PageHTML();
    bool changed = false;
    for (int i : checkedWithFiles()) {
        // Member 0 means that the picture was not taken into the registry, and its address in the
        // page stays as it was.
        const int member = images->ImportFromTheWeb(ItemFile(i), URLs[i], Thumbs[i], PageURL);
        if (member == 0)
            continue;
        QString path = images->FilenameFromPosition(member);
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        // The call stands left of the "||" on purpose: on the right it would be skipped once an
        // earlier picture had changed the page. All changes gather in one text that is written
        // once.
        changed = SetPictureSources(html, URLs[i], Thumbs[i], QStringLiteral("file:///") + path) > 0 || changed;
    }
    if (changed)
        writePage(html);
    close();
}

void TImgDown::DeleteBtnClick()
{
    QString html = PageHTML();
    QList<int> pictures, items;
    for (int i = 0; i < ListBox1->count(); ++i) {
        if (ListBox1->item(i)->checkState() != Qt::Checked)
            continue;
        // Finds the places on the page that show this row's picture; there may be several. Rows no
        // longer found on the page are not added to items and do not change state.
        const QList<int> found = PicturesOfAddress(html, URLs[i], Thumbs[i]);
        if (!found.isEmpty())
            items << i;
        pictures << found;
    }
    int answer = 0;
    if (pictures.size() > 1) {
        answer = AskYesNoBox(QStringLiteral("Delete %1 images?").arg(pictures.size()));
    } else if (pictures.size() == 1) {
        answer = AskYesNoBox(QStringLiteral("Delete image?\r\n\r\n") + Names[items.first()]);
    } else {
        // Reached when no checked row has a picture on the page. The current row is then offered,
        // unless it was deleted before.
        const int current = ListBox1->currentRow();
        if (current < 0 || ListBox1->item(current)->text().startsWith(QStringLiteral("DEL: ")))
            return;
        answer = AskYesNoBox(QStringLiteral("Delete current image?\r\n\r\n") + Names[current]);
        if (answer == mrYes) {
            pictures = PicturesOfAddress(html, URLs[current], Thumbs[current]);
            items = {current};
        }
    }
    if (answer != mrYes || pictures.isEmpty())
        return;
    // The picture numbers were taken from this same html, which must not be changed in between.
    RemovePagePictures(html, pictures);
    for (int i : items)
        setState(i, isDeleted);
    if (writePage(html))
        ImagesDeleted = true;
    UpdateButtons();
}

void TImgDown::ViewBtnClick()
{
    int i = ListBox1->currentRow();
    if (i < 0)
        i = 0;
    // The check below works on the name as SniffFileFormat leaves it. A file without a picture
    // extension is not handed to the system but goes to OfferImagePreview.
    QString file = ItemFile(i);
    if (file.isEmpty())
        return;
    SniffFileFormat(file);
    if (IsImageExtension(ExtractExtNoDot(file)))
        ShellOpenFile(file);
    else
        OfferImagePreview(file);
}

void TImgDown::FitDetailFonts()
{
    // Until the dialog is laid out the labels have no width of their own.
    if (!isVisible())
        return;
    for (QLabel *label : {NameLabel, URLLabel})
        if (label->width() > 0)
            FitLabelFont(label);
}

void TImgDown::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FitDetailFonts();
}

void TImgDown::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FitDetailFonts();
    // The dialog can receive this event more than once, but the download pass is to be scheduled
    // only the first time.
    if (FActivated)
        return;
    FActivated = true;
    // The zero timer puts the pass off until the event loop runs, so the dialog can appear before
    // downloads begin. The flags are tested when the timer fires, as the dialog may be closing by
    // then.
    QTimer::singleShot(0, this, [this] {
        if (!ImagesDownloaded && !Closing)
            DownloadPass(true);
    });
}

void TImgDown::closeEvent(QCloseEvent *event)
{
    abortDownloads();
    // Files are numbered by row. With pictures gone from the page, the next listing would number
    // the rest differently and pair them with the wrong files, so the element's files are cleared.
    if (ImagesDeleted)
        ClearImageDownloadFiles(ElementNo);
    Closing = true;
    SaveWindowPlacement(this, QStringLiteral("ImgDownload"));
    event->accept();
    QDialog::closeEvent(event);
}

void TImgDown::keyPressEvent(QKeyEvent *event)
{
    // While downloads run, Escape only stops them and keeps the dialog open. Abort is set first so
    // that a pass waiting in its event processing starts no further download.
    if (event->key() == Qt::Key_Escape && RunningDownloads() > 0) {
        Abort = true;
        abortDownloads();
        UpdateCaption();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ShowImageDownloadDialog(TWeb *web, int compNo, const QString &sourceFile)
{
    TImgDown dialog(web, compNo, sourceFile, Services().ElementWindow().DialogOwner());
    // FormShow fills the list and does the local pass before the dialog appears; the network pass
    // then follows from the first show event.
    dialog.FormShow();
    ShowModal(&dialog);
}

void ShowImageDownload(TWeb *Web, int CompNo, const QString &FileName)
{
    ShowImageDownloadDialog(Web, CompNo, FileName);
}
