/*
 * Shows the documents open in the browser as a checkable list and imports the checked ones with
 * the mode, location, concept and priority the user sets. The rows are a filtered view of the
 * shared list TIEs: a row stores the number of its record, and closing a document empties that
 * record's WB until the list is filled again. ShowWebImportDialog builds the dialog, has FormShow
 * fill it and load the stored settings, and then runs it modally. A click on Import passes through
 * AcceptImportSettings, ConfirmDocumentChoice and PrepareImportTarget before the runner gets the
 * dialog and the mode.
 */
#include "exchange/web/WebImportDialog.h"
#include "platform/widgets/NamedWidget.h"

#include "contents/concepts/ConceptSelectBox.h"
#include "contents/Contents.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Scopes.h"
#include "core/Services.h"
#include "core/WindowPlacement.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/numeric/Queue.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "core/text/WebAddress.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/ImportSettings.h"
#include "exchange/html/HTMLFilter.h"
#include "exchange/web/WebImportModes.h"
#include "memory/priority/Priority.h"
#include "memory/priority/PriorityDialog.h"
#include "platform/IniFile.h"
#include "platform/web/WebBridge.h"
#include "platform/widgets/ModalPresenter.h"
#include "registries/ConceptRegistry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The dialog that exists now, for WebDlg(); set by the constructor and null again once that dialog
// is destroyed.
TWebDlg *TheDialog = nullptr;

const QString Defaults = QStringLiteral("Defaults");
const QString FormCaption = QStringLiteral("Web articles available");

// May return null; the callers here test the result and then work with built-in defaults or skip
// the write.
TCustomIniFile *collectionIni()
{
    return Services().Collection().INIFile();
}

// Shows at most four decimals and no trailing zeros, so 12.5 gives "12.5" and 3 gives "3".
QString priorityText(double value)
{
    return FormatFloat(QStringLiteral("0.####"), value);
}

// A number typed into an edit ("," also a decimal separator).
bool readNumber(const QString &text, double &value)
{
    bool ok = false;
    value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

// Ini keys indexed by the choice in TheFilter (0 to 3), in the order of its buttons. Code that
// uses them clamps the index first, because ItemIndex can be -1.
const char *const LocationKeys[] = {"Web import location", "Picture import location", "Wiki import location",
                                    "YouTube import location"};

} // namespace

// Maps r linearly onto the priority range: 0 gives MinPriority and 1 gives MaxPriority. With a
// range of 10 to 30, r = 0.25 gives 10 + 0.25 * 20 = 15. r is not clamped, so a value outside 0 to
// 1 leaves the range.
double ImportedPagePriority(double r)
{
    return WebImportSettings.MinPriority + r * (WebImportSettings.MaxPriority - WebImportSettings.MinPriority);
}

// ---- TRadioGroup ----

TRadioGroup::TRadioGroup(const QString &name, const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent)
{
    setObjectName(name);
    FGroup = new QButtonGroup(this);
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        b->setObjectName(name + QString::number(i));
        // The button's id is its position in items, which is what lets ItemIndex and SetItemIndex
        // work with plain list positions.
        FGroup->addButton(b, i);
        layout->addWidget(b);
    }
    // idClicked comes from clicks and not from setChecked, so SetItemIndex raises no Clicked. The
    // dialog relies on this: it can load stored choices without running the handlers that set
    // Modified or refill the list.
    connect(FGroup, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

// Gives -1 while no button is checked.
int TRadioGroup::ItemIndex() const
{
    return FGroup->checkedId();
}

// An index without a button leaves the present choice as it is, so an odd number read from the ini
// does no harm here.
void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton *b = FGroup->button(index))
        b->setChecked(true);
}

int TRadioGroup::Count() const
{
    return FGroup->buttons().size();
}

// ---- TWebDlg ----

TWebDlg::TWebDlg(QWidget *parent) : QDialog(parent)
{
    // Registered before build, so WebDlg() already finds the dialog while its widgets are being
    // made.
    TheDialog = this;
    build();
}

TWebDlg::~TWebDlg()
{
    // A dialog created later may have taken the place, and then its pointer must stay.
    if (TheDialog == this)
        TheDialog = nullptr;
    TIEs.clear();
}

TWebDlg *WebDlg()
{
    return TheDialog;
}

// Creates the widgets, sets the starting choices and connects the handlers. Nothing is read from
// the browser or the ini here; that waits for FormShow.
void TWebDlg::build()
{
    setObjectName(QStringLiteral("TWebDlg"));
    setWindowTitle(FormCaption);
    setFont(MainFormFont());
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Title:"), this));
    // PrepareImportTarget compares the title with this same text to see whether the user changed
    // it, so the two literals must stay equal.
    TitleEdit = new QLineEdit(QStringLiteral("Web import"), this);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    top->addWidget(TitleEdit, 1);
    CaptionLabel = new QLabel(this);
    CaptionLabel->setObjectName(QStringLiteral("CaptionLabel"));
    top->addWidget(CaptionLabel);
    layout->addLayout(top);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);

    // The article list.
    auto *articles = new QWidget;
    auto *al = new QVBoxLayout(articles);
    auto *open = new QHBoxLayout;
    AddressEdit = new QLineEdit(articles);
    AddressEdit->setObjectName(QStringLiteral("AddressEdit"));
    AddressEdit->setPlaceholderText(QStringLiteral("Address of a page to open"));
    OpenAddressBtn = new QPushButton(QStringLiteral("&Open"), articles);
    OpenAddressBtn->setObjectName(QStringLiteral("OpenAddressBtn"));
    open->addWidget(AddressEdit, 1);
    open->addWidget(OpenAddressBtn);
    al->addLayout(open);
    ListBox1 = new QListWidget(articles);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Without tracking, move events would arrive only while a mouse button is held, and
    // eventFilter could not keep LastItemIndex up to date.
    ListBox1->setMouseTracking(true);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    al->addWidget(ListBox1, 1);
    PageControl->addTab(articles, QStringLiteral("Article list"));

    // The picture parameters.
    auto *pictures = new QWidget;
    auto *pl = new QGridLayout(pictures);
    MinSizeEdit = new QLineEdit(pictures);
    MinSizeEdit->setObjectName(QStringLiteral("MinSizeEdit"));
    MaxPicsEdit = new QLineEdit(pictures);
    MaxPicsEdit->setObjectName(QStringLiteral("MaxPicsEdit"));
    pl->addWidget(new QLabel(QStringLiteral("Min. picture size"), pictures), 0, 0);
    pl->addWidget(MinSizeEdit, 0, 1);
    pl->addWidget(new QLabel(QStringLiteral("Max. pictures per page"), pictures), 1, 0);
    pl->addWidget(MaxPicsEdit, 1, 1);
    pl->setRowStretch(2, 1);
    PageControl->addTab(pictures, QStringLiteral("Picture parameters"));

    auto *options = new QHBoxLayout;
    ImportMode = new TRadioGroup(QStringLiteral("ImportMode"), QStringLiteral("Import mode"),
                                 {QStringLiteral("&Links only"), QStringLiteral("Page of lin&ks (one element)"),
                                  QStringLiteral("L&ocal pages (whole web pages)"),
                                  QStringLiteral("Local pages with images"), QStringLiteral("Local images only"),
                                  QStringLiteral("Page of images"), QStringLiteral("Live pages")},
                                 this);
    TheFilter = new TRadioGroup(
        QStringLiteral("TheFilter"), QStringLiteral("Filter"),
        {QStringLiteral("All"), QStringLiteral("Pictures"), QStringLiteral("&Wikipedia"), QStringLiteral("&YouTube")},
        this);
    Location = new TRadioGroup(QStringLiteral("Location"), QStringLiteral("Location"),
                               {QStringLiteral("New &node"), QStringLiteral("Group hook"), QStringLiteral("Chil&d")},
                               this);
    ImageLocation = new TRadioGroup(
        QStringLiteral("ImageLocation"), QStringLiteral("Location"),
        {QStringLiteral("Current &element"), QStringLiteral("&Group hook"), QStringLiteral("Chil&d")}, this);
    // Location and ImageLocation share one place in the layout; ShowImportModeHint shows one of
    // them, depending on the import mode.
    ImageLocation->hide();
    TheFilter->SetItemIndex(0);
    Location->SetItemIndex(0);
    ImageLocation->SetItemIndex(0);
    ImportMode->SetItemIndex(2);
    auto *right = new QVBoxLayout;
    right->addWidget(TheFilter);
    right->addWidget(Location);
    right->addWidget(ImageLocation);
    right->addStretch(1);
    options->addWidget(ImportMode);
    options->addLayout(right);
    layout->addLayout(options);

    auto *theConcept = new QHBoxLayout;
    theConcept->addWidget(new QLabel(QStringLiteral("Concept:"), this));
    ConceptEdit = new QLineEdit(this);
    ConceptEdit->setObjectName(QStringLiteral("ConceptEdit"));
    ConceptEdit->setReadOnly(true);
    theConcept->addWidget(ConceptEdit, 1);
    CreateConceptBox = new QCheckBox(QStringLiteral("Create concept"), this);
    CreateConceptBox->setObjectName(QStringLiteral("CreateConceptBox"));
    CloseBox = new QCheckBox(QStringLiteral("&Close browser"), this);
    CloseBox->setObjectName(QStringLiteral("CloseBox"));
    theConcept->addWidget(CreateConceptBox);
    theConcept->addWidget(CloseBox);
    layout->addLayout(theConcept);

    auto *priority = new QHBoxLayout;
    // edit and button are references to the dialog's member pointers, so the call fills the
    // members themselves.
    auto priorityEdit = [&](const char *name, QLineEdit *&edit, QToolButton *&button, const char *buttonName) {
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        button = new QToolButton(this);
        button->setObjectName(QLatin1String(buttonName));
        button->setText(QStringLiteral("..."));
        priority->addWidget(edit);
        priority->addWidget(button);
    };
    priority->addWidget(new QLabel(QStringLiteral("Priority from"), this));
    priorityEdit("MinPriorEdit", MinPriorEdit, MinPriorityButton, "MinPriorityButton");
    priority->addWidget(new QLabel(QStringLiteral("to"), this));
    priorityEdit("MaxPriorEdit", MaxPriorEdit, MaxPriorityButton, "MaxPriorityButton");
    priority->addStretch(1);
    layout->addLayout(priority);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const QString &caption) {
        auto *b = NamedButton(this, name, caption);
        buttons->addWidget(b);
        return b;
    };
    ImportPages = button("ImportPages", QStringLiteral("&Import"));
    CheckAll = button("CheckAll", QStringLiteral("Check &all"));
    SiftBtn = button("SiftBtn", QStringLiteral("Sift"));
    BrowseDuplicates = button("BrowseDuplicates", QStringLiteral("&Duplicates"));
    View = button("View", QStringLiteral("View"));
    HelpBtn = button("HelpBtn", QStringLiteral("Help"));
    MIClose = button("MIClose", QStringLiteral("&Close"));
    layout->addLayout(buttons);
    // Return in the dialog presses Import unless a widget consumes the key first, as eventFilter
    // does for ConceptEdit.
    ImportPages->setDefault(true);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    auto item = [&](const char *name, const QString &caption, auto handler) {
        QAction *a = PopupMenu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    item("Checkall1", QStringLiteral("Check all"), [this] { CheckAllItems(); });
    item("MISwap", QStringLiteral("Swap checked"), [this] { SwapChecks(); });
    item("MICheckSelected", QStringLiteral("Check selected"), [this] { CheckSelections(true); });
    item("MIUncheckSelected", QStringLiteral("Uncheck selected"), [this] { CheckSelections(false); });
    PopupMenu->addSeparator();
    // The first argument of ScanDuplicates is what happens to the check of a sure double: 0 sets
    // it, 1 clears it. The second one closes the double's document as well.
    item("MIScan", QStringLiteral("&Uncheck duplicates"), [this] { ScanDuplicates(1, false); });
    item("MICheckDuplicates", QStringLiteral("Check duplicates"), [this] { ScanDuplicates(0, false); });
    item("MICloseDuplicates", QStringLiteral("Close duplicates"), [this] { ScanDuplicates(1, true); });
    item("MIBrowseDuplicates", QStringLiteral("Browse duplicates"), [this] { BrowseDuplicateElements(); });
    PopupMenu->addSeparator();
    item("MICloseChecked", QStringLiteral("Close checked"), [this] { CloseDocuments(true); });
    item("MICloseUnselected", QStringLiteral("Close unchecked"), [this] { CloseDocuments(false); });
    item("MICloseCurrent", QStringLiteral("Close current"), [this] { CloseCurrent(); });
    item("CloseAll1", QStringLiteral("Close all"), [this] { CloseAll(); });
    PopupMenu->addSeparator();
    // Flips between tab 0 and tab 1; this works because PageControl has exactly two tabs, and a
    // third would need another rule.
    item("InvChangeTab1", QStringLiteral("Change Tab"),
         [this] { PageControl->setCurrentIndex(1 - PageControl->currentIndex()); });
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu->popup(ListBox1->viewport()->mapToGlobal(p)); });

    connect(ImportPages, &QPushButton::clicked, this, &TWebDlg::ImportPagesClick);
    connect(CheckAll, &QPushButton::clicked, this, &TWebDlg::CheckAllItems);
    connect(SiftBtn, &QPushButton::clicked, this, [this] { ScanDuplicates(1, true); });
    connect(BrowseDuplicates, &QPushButton::clicked, this, &TWebDlg::BrowseDuplicateElements);
    connect(View, &QPushButton::clicked, this, &TWebDlg::ViewCurrent);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ViewCurrent(); });
    connect(HelpBtn, &QPushButton::clicked, this, [] { Services().MainWindow().OpenHelpTopic(QStringLiteral("webimport")); });
    connect(MIClose, &QPushButton::clicked, this, [this] {
        for (QLineEdit *e : {MinPriorEdit, MaxPriorEdit, MinSizeEdit, MaxPicsEdit})
            e->setText(QStringLiteral("-"));
        close();
    });
    connect(OpenAddressBtn, &QPushButton::clicked, this, &TWebDlg::OpenAddress);
    connect(AddressEdit, &QLineEdit::returnPressed, this, &TWebDlg::OpenAddress);
    connect(MinPriorityButton, &QToolButton::clicked, this, [this] { PriorityButtonClick(true); });
    connect(MaxPriorityButton, &QToolButton::clicked, this, [this] { PriorityButtonClick(false); });
    // textEdited comes from typing and not from setText. FormShow can therefore fill the four
    // edits without marking them as changed, while PriorityButtonClick has to set the flag by
    // hand.
    connect(MinPriorEdit, &QLineEdit::textEdited, this, [this] { MinPriorModified = true; });
    connect(MaxPriorEdit, &QLineEdit::textEdited, this, [this] { MaxPriorModified = true; });
    connect(MinSizeEdit, &QLineEdit::textEdited, this, [this] { MinSizeModified = true; });
    connect(MaxPicsEdit, &QLineEdit::textEdited, this, [this] { MaxPicsModified = true; });
    connect(ImportMode, &TRadioGroup::Clicked, this, [this] {
        Modified = true;
        ShowImportModeHint();
    });
    connect(ImageLocation, &TRadioGroup::Clicked, this, [this] { Modified = true; });
    connect(TheFilter, &TRadioGroup::Clicked, this, [this] {
        // Before FormShow has run there is no list to refill, so a change of filter is ignored
        // until then.
        if (!isVisible() && !FShown)
            return;
        // Exceptions are reported here because they must not pass out of a slot into Qt's event
        // loop.
        try {
            FillDocumentList(TheFilter->ItemIndex());
            LoadImportLocation();
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error changing filtering conditions"), e);
        }
    });
    connect(Location, &TRadioGroup::Clicked, this, [this](int index) {
        Modified = true;
        // A new concept can only be made together with a new node (location 0), so another
        // location takes the check away. setChecked raises no clicked, so the handler of
        // CreateConceptBox does not answer with its own message.
        if (index != 0 && CreateConceptBox->isChecked()) {
            InfoMsg(QStringLiteral("New concept will not be created"));
            CreateConceptBox->setChecked(false);
        }
    });
    connect(CreateConceptBox, &QCheckBox::clicked, this, [this](bool on) {
        if (on && Location->ItemIndex() != 0) {
            InfoMsg(QStringLiteral("Concepts can only be created when adding a new import node\r\n"
                                   "Choose Location : New node if needed"));
            CreateConceptBox->setChecked(false);
        }
    });
    connect(ListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // itemChanged also comes when the program sets a check; FSettingChecks is on during those
        // changes, and just the user's own clicks on a check box are copied to the record.
        if (FSettingChecks)
            return;
        if (TIERecord *r = RecordOf(ListBox1->row(item)))
            r->Selected = item->checkState() == Qt::Checked;
    });
    // Keys reach the list itself but mouse events go to its viewport, so both need the filter.
    ConceptEdit->installEventFilter(this);
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);
    resize(720, 640);
}

QListWidgetItem *TWebDlg::Item(int i) const
{
    return ListBox1->item(i);
}

// Finds the record behind a row. Rows and records are numbered differently as soon as a filter
// hides documents, so the row's stored number is used, not the row. Null for a row that does not
// exist, including -1 when nothing is current. The pointer leads into TIEs and must not be kept
// while that list is collected again or cleared.
TIERecord *TWebDlg::RecordOf(int item)
{
    QListWidgetItem *it = ListBox1->item(item);
    if (!it)
        return nullptr;
    // The stored number counts from 1, because data that was not set reads as 0 and must not pass
    // for the first record.
    const int index = it->data(Qt::UserRole).toInt();
    return index >= 1 && index <= TIEs.size() ? &TIEs[index - 1] : nullptr;
}

int TWebDlg::CheckedCount() const
{
    int n = 0;
    for (int i = 0; i < ListBox1->count(); ++i)
        n += ListBox1->item(i)->checkState() == Qt::Checked;
    return n;
}

// Changes the check box without running the itemChanged handler, so the record's Selected stays as
// it was; mark and setChecks write it themselves. A row that does not exist is ignored.
void TWebDlg::setCheck(int item, bool on)
{
    TFlagScope guard(FSettingChecks, true);
    if (QListWidgetItem *it = ListBox1->item(item))
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Rebuilds the rows from TIEs for the given filter. The browser is asked for its documents only
// when TIEs is empty, so changing the filter keeps the records and their checks. If the collecting
// fails, the list stays empty and the window title is left alone.
void TWebDlg::FillDocumentList(int filter)
{
    {
        TFlagScope guard(FSettingChecks, true);
        ListBox1->clear();
    }
    if (TIEs.isEmpty() && !CollectBrowserDocuments())
        return;
    {
        TFlagScope guard(FSettingChecks, true);
        for (int i = 0; i < TIEs.size(); ++i) {
            const TIERecord &r = TIEs[i];
            // Closed records are skipped but stay in TIEs, so the numbers stored in the other rows
            // remain right.
            if (!r.WB || !MatchesSourceFilter(r.TheType, filter))
                continue;
            auto *item = new QListWidgetItem(r.Name, ListBox1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(r.Selected ? Qt::Checked : Qt::Unchecked);
            item->setData(Qt::UserRole, i + 1);
        }
    }
    const int n = ListBox1->count();
    setWindowTitle(n == 0   ? QStringLiteral("No web browser documents found")
                   : n == 1 ? QStringLiteral("One web article found")
                            : QString::number(n) + QStringLiteral(" web articles available"));
    TWaitCursor wait;
    // Mode 2 puts tags on the doubles without touching their checks. close must be false here:
    // with true, ScanDuplicates would call this method again.
    ScanDuplicates(2, false);
}

// Puts the tag before the title unless the text already has it, so repeated scans do not pile up
// the same word. One title can carry different tags, as in "DUPLICATE!!! Doubled? Title". The
// record's Name is not changed, so the next refill starts from the bare title.
void TWebDlg::tag(int item, const QString &tag)
{
    QListWidgetItem *it = ListBox1->item(item);
    if (it && !it->text().contains(tag + QLatin1Char(' ')))
        it->setText(tag + QLatin1Char(' ') + it->text());
}

// Closes the browser document but leaves the row in the list, so loops over the rows can go on
// with the same numbers. A null WB is the sign of a closed record. The caller refills the list
// afterwards, or closes the dialog.
void TWebDlg::closeRecord(int item)
{
    if (TIERecord *r = RecordOf(item); r && r->WB) {
        r->WB->Quit();
        r->WB = nullptr;
    }
}

// Applies the outcome for a sure double: mode 0 checks it, 1 unchecks it, and another mode leaves
// the check alone. Selected is written too, so the choice is still there after a refill.
void TWebDlg::mark(int item, int mode, bool close)
{
    TIERecord *r = RecordOf(item);
    if (mode == 0 || mode == 1) {
        setCheck(item, mode == 0);
        if (r)
            r->Selected = mode == 0;
    }
    if (close)
        closeRecord(item);
}

// Compares the listed documents with each other and then with the addresses held in the
// collection. Of two equal documents the earlier one is marked or closed, so the last copy
// remains: with A, B and C equal and close set, A goes because of B, B because of C, and C goes
// only if the collection holds it already.
void TWebDlg::ScanDuplicates(int mode, bool close)
{
    const int n = ListBox1->count();
    QStringList addresses;
    auto open = [&](int i) {
        TIERecord *r = RecordOf(i);
        return r && r->WB;
    };
    for (int i = 0; i < n; ++i) {
        QString address;
        if (open(i)) {
            TBrowserDocument *d = RecordOf(i)->WB;
            address = d->Address();
            try {
                // The comparison works on canonical, normalized addresses, so that different
                // spellings of one page's address can match.
                if (IsWikipediaURL(address))
                    address = WikipediaCanonicalURL(d, address);
                NormalizeURL(address);
            } catch (const EWebPageGone &) {
                address.clear(); // its tab was closed meanwhile: the record reads as closed
            }
        }
        // Closed rows add an empty text, which keeps addresses[i] in step with row i.
        addresses << address;
    }
    // 1 tags p as a possible double, 2 as a sure one and marks it.
    auto judge = [&](int p, int result, const QString &likely, const QString &sure) {
        if (result == 1)
            tag(p, likely);
        else if (result == 2) {
            tag(p, sure);
            mark(p, mode, close);
        }
    };
    for (int p = 0; p < n; ++p) {
        // judge may close p, so open(p) is tested again on each turn; a closed document needs no
        // more comparing.
        for (int q = p + 1; q < n && open(p); ++q)
            if (open(q))
                judge(p, CompareURLs(addresses[p], addresses[q]), QStringLiteral("Doubled?"),
                      QStringLiteral("DOUBLED!!!"));
        if (!open(p))
            continue;
        int member = 0;
        // The result uses the same scale as CompareURLs, 1 for possible and 2 for sure. The member
        // number that comes back is not needed here.
        judge(p, FindDuplicateURL(addresses[p], member), QStringLiteral("Duplicate?"), QStringLiteral("DUPLICATE!!!"));
    }
    // The refill drops the rows of the documents just closed. It scans again with close off, so
    // the calls end there.
    if (close)
        FillDocumentList(TheFilter->ItemIndex());
}

// Sets the check of those documents in which the user has selected a part of the page, and tags
// them; the other rows stay as they are. The test runs through GetTheBrowserText, so it replaces
// the contents of the clipboard.
void TWebDlg::CheckSelections(bool state)
{
    for (int i = 0; i < ListBox1->count(); ++i) {
        TIERecord *r = RecordOf(i);
        if (!r || !r->WB)
            continue;
        QString text;
        bool inClipboard = false, portion = false;
        // The result is tested before portion, because portion is already true when reading the
        // selection fails.
        if (GetTheBrowserText(r->WB, text, inClipboard, portion) && portion) {
            tag(i, QStringLiteral("SELECTION:"));
            setCheck(i, state);
        }
    }
}

// next gets the row's present check and returns the new one. The record is written along with the
// row, since setCheck does not do it.
void TWebDlg::setChecks(const std::function<bool(bool)> &next)
{
    for (int i = 0; i < ListBox1->count(); ++i) {
        const bool on = next(ListBox1->item(i)->checkState() == Qt::Checked);
        setCheck(i, on);
        if (TIERecord *r = RecordOf(i))
            r->Selected = on;
    }
}

void TWebDlg::SwapChecks()
{
    setChecks([](bool checked) { return !checked; });
}

void TWebDlg::CheckAllItems()
{
    setChecks([](bool) { return true; });
}

// Closes the listed documents whose check equals checked. The refill waits until the loop has
// ended, because it renumbers the rows.
void TWebDlg::CloseDocuments(bool checked)
{
    for (int i = 0; i < ListBox1->count(); ++i)
        if ((ListBox1->item(i)->checkState() == Qt::Checked) == checked)
            closeRecord(i);
    FillDocumentList(TheFilter->ItemIndex());
}

void TWebDlg::CloseCurrent()
{
    const int row = ListBox1->currentRow();
    if (row < 0)
        return;
    closeRecord(row);
    FillDocumentList(TheFilter->ItemIndex());
    // The document that moved up into the closed one's place becomes current. When the last of
    // five rows (row 4) is closed, four remain and min(4, 3) selects row 3.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(std::min(row, ListBox1->count() - 1));
}

// Works on the rows shown, so documents hidden by the filter stay open.
void TWebDlg::CloseAll()
{
    for (int i = 0; i < ListBox1->count(); ++i)
        closeRecord(i);
    close();
}

// Goes to the page's element when the collection holds the page already, otherwise shows the
// document in the browser. With no current row RecordOf gives null and nothing happens.
void TWebDlg::ViewCurrent()
{
    TIERecord *r = RecordOf(ListBox1->currentRow());
    if (!r || !r->WB)
        return;
    int member = 0;
    TDatabase *db = Database();
    try {
        if (db && db->TextRegistry && FindPageInCollection(r->WB, r->WB->Address(), member) > 0 && member > 0) {
            db->TextRegistry->GoToElementByPosit(member);
            return;
        }
    } catch (const EWebPageGone &) {
        return; // its tab was closed meanwhile
    }
    r->WB->BringToFront();
}

// Gathers the elements that hold the listed pages, whether the rows are checked or not, and opens
// them in a queue browser. The dialog closes only if at least one element was found.
void TWebDlg::BrowseDuplicateElements()
{
    try {
        TDatabase *db = Database();
        TQueue queue(QString(), InMemory);
        for (int i = 0; i < ListBox1->count(); ++i) {
            TIERecord *r = RecordOf(i);
            if (!r || !r->WB || !db || !db->TextRegistry)
                continue;
            int member = 0;
            try {
                if (FindPageInCollection(r->WB, r->WB->Address(), member) == 0 || member <= 0)
                    continue;
            } catch (const EWebPageGone &) {
                // One document that has gone must not end the search, so this error is caught
                // inside the loop.
                continue; // its tab was closed meanwhile
            }
            const int element = db->TextRegistry->GetFirstUser(member);
            // Unique keeps an element from entering twice when two documents lead to it.
            if (db->CorrectElement(element))
                queue.Add(element, Unique);
        }
        if (queue.Size == 0) {
            InfoMsg(QStringLiteral("No duplicate elements found"));
            return;
        }
        Services().MainWindow().OpenQueueBrowser(&queue);
        close();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot open duplicates browser"), e);
    }
}

void TWebDlg::OpenAddress()
{
    const QString address = AddressEdit->text().trimmed();
    if (address.isEmpty())
        return;
    OpenInWebBrowser(address, true);
    // The new tab joins the list; the other documents keep their checks.
    const QList<TIERecord> old = TIEs;
    // Collecting again makes new records, so Selected is carried over from the copy, matched by
    // the document pointer. Closed records have a null WB and are left out of the match, as they
    // would otherwise equal one another.
    CollectBrowserDocuments();
    for (TIERecord &r : TIEs)
        for (const TIERecord &o : old)
            if (o.WB && o.WB == r.WB)
                r.Selected = o.Selected;
    FillDocumentList(TheFilter->ItemIndex());
    AddressEdit->clear();
    raise();
}

// Fills the dialog before it is shown. The order matters: LoadImportLocation comes after the
// general settings, because it has the last word on the mode, and the change flags are cleared
// after the edits and choices have been set.
void TWebDlg::FormShow()
{
    try {
        // Set first, so that the filter's handler works even while the window is not yet visible.
        FShown = true;
        FillDocumentList(TheFilter->ItemIndex());
        SetFormTopmost(this, true);
        TCustomIniFile *ini = collectionIni();
        TWebImportSettings &s = WebImportSettings;
        int mode = 2;
        if (ini) {
            // The stored mode belongs to the filter "All"; for the other filters
            // LoadImportLocation chooses a fixed one below.
            if (TheFilter->ItemIndex() == 0)
                mode = ini->ReadInteger(Defaults, QStringLiteral("URL List Selection"), 2);
            // The present value is passed as the default, so a missing key leaves the setting
            // unchanged.
            s.MinPicSize = ini->ReadInteger(Defaults, QStringLiteral("URL MinPicSize"), s.MinPicSize);
            s.MaxPictures = ini->ReadInteger(Defaults, QStringLiteral("URL MaxPictures"), s.MaxPictures);
            s.MinPriority = ini->ReadFloat(Defaults, QStringLiteral("URL MinPriority"), s.MinPriority);
            s.MaxPriority = ini->ReadFloat(Defaults, QStringLiteral("URL MaxPriority"), s.MaxPriority);
        }
        ImportMode->SetItemIndex(mode);
        MinSizeEdit->setText(QString::number(s.MinPicSize));
        MaxPicsEdit->setText(QString::number(s.MaxPictures));
        MinPriorEdit->setText(priorityText(s.MinPriority));
        MaxPriorEdit->setText(priorityText(s.MaxPriority));
        MinPriorModified = MaxPriorModified = MinSizeModified = MaxPicsModified = false;
        TitleEdit->selectAll();
        TitleEdit->setFocus();
        LoadImportLocation();
        ShowImportModeHint();
        Modified = false;
        Services().ElementWindow().EnterDisplayState();
        const int theConcept = CurrentConcept.Posit;
        // The property "Tag" holds the number of the concept whose name the edit shows.
        // PrepareImportTarget works with this number and not with the text, so the two must be
        // changed together.
        ConceptEdit->setProperty("Tag", theConcept);
        TDatabase *db = Database();
        ConceptEdit->setText(db && theConcept > 0 ? db->ConceptName(theConcept) : QString());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying URL List"), e);
    }
}

// Sets the mode and location that go with the filter: "All" takes the stored mode or 2, "Pictures"
// takes 4 (local images only), and the other two take 2 (local pages). The location is stored
// separately for each filter; without a stored one the present choice stays.
void TWebDlg::LoadImportLocation()
{
    try {
        TCustomIniFile *ini = collectionIni();
        const int filter = std::clamp(TheFilter->ItemIndex(), 0, 3);
        switch (filter) {
        case 0:
            ImportMode->SetItemIndex(ini ? ini->ReadInteger(Defaults, QStringLiteral("URL List Selection"), 2) : 2);
            break;
        case 1:
            ImportMode->SetItemIndex(4);
            break;
        default:
            ImportMode->SetItemIndex(2);
            break;
        }
        if (ini)
            Location->SetItemIndex(
                ini->ReadInteger(Defaults, QLatin1String(LocationKeys[filter]), Location->ItemIndex()));
        ShowImportModeHint();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set default import location"), e);
    }
}

// Fits the dialog to the import mode: the picture limits can be edited in modes 3 to 5, and mode 5
// offers ImageLocation in place of Location. It has to be called after SetItemIndex on ImportMode,
// because that raises no Clicked.
void TWebDlg::ShowImportModeHint()
{
    // In the order of the ImportMode buttons; a new mode needs its hint at the same place and a
    // wider range test at the end.
    static const char *const hints[] = {
        "Import only addresses of individual web pages to separate elements in Quorvalen",
        "Import all links to imported pages into a single Quorvalen element",
        "Import all full web pages into separate Quorvalen elements",
        "Import all pages into separate elements and import all pictures to display on the left of imported pages",
        "Import only pictures from individual web pages with pictures from a single page going into a single element",
        "Import all pictures into a single page (new element or the currently displayed element)",
        ("Import addresses of web pages so that they automatically open the live page from the web when you enter the "
         "element")};
    const int mode = ImportMode->ItemIndex();
    const bool pictures = mode >= 3 && mode <= 5;
    MinSizeEdit->setEnabled(pictures);
    MaxPicsEdit->setEnabled(pictures);
    if (mode == 5) {
        // The location goes back to the current element only on entering mode 5, so a later call
        // does not undo the user's choice. isVisibleTo is used because isVisible would be false as
        // long as the dialog itself is not shown.
        if (!ImageLocation->isVisibleTo(this))
            ImageLocation->SetItemIndex(0);
        ImageLocation->setVisible(true);
        Location->setVisible(false);
    } else {
        ImageLocation->setVisible(false);
        Location->setVisible(true);
    }
    if (mode >= 0 && mode <= 6)
        ImportMode->setToolTip(QLatin1String(hints[mode]));
}

// Lets the user edit the lower or upper priority in the priority dialog. Text that cannot be
// decoded starts the dialog at 1 or 50, and cancelling leaves the edit unchanged.
void TWebDlg::PriorityButtonClick(bool minimum)
{
    QLineEdit *edit = minimum ? MinPriorEdit : MaxPriorEdit;
    int position = 0;
    double value = 0;
    if (!DecodePriorityText(edit->text(), false, position, value))
        value = minimum ? 1 : 50;
    if (!EditPriorityValue(value))
        return;
    const int at = PriorityToPosition(value);
    // Values below 3 whose position is under 1000 are written as a position with "p", others as
    // the plain value. So 2.5 at position 120 gives "120p", while 5 gives "5" whatever its
    // position.
    edit->setText(at >= 1000 || value >= 3 ? priorityText(value) : QString::number(at) + QStringLiteral("p"));
    (minimum ? MinPriorModified : MaxPriorModified) = true;
}

// Takes the edited numbers into WebImportSettings and, if something changed, asks whether to store
// them for later imports. False means the user cancelled and the import must not start; the values
// already taken over stay in memory. Text that is unreadable or out of range leaves its setting as
// it was.
bool TWebDlg::AcceptImportSettings()
{
    TWebImportSettings &s = WebImportSettings;
    auto priority = [&](QLineEdit *edit, bool modified, double &target) {
        int position = 0;
        double value = 0;
        // Only an edited field is decoded, because the text shows a rounded value and reading it
        // back could change the setting slightly.
        if (modified && DecodePriorityText(edit->text(), false, position, value)) {
            target = value;
            Modified = true;
        }
    };
    priority(MinPriorEdit, MinPriorModified, s.MinPriority);
    priority(MaxPriorEdit, MaxPriorModified, s.MaxPriority);
    double number = 0;
    // The size must be above 10, so 10 is refused and 10.6 becomes 11. Numbers below 1e10 are then
    // capped at the largest int before the cast, as casting a larger double would be undefined:
    // 3000000000 becomes 2147483647.
    if (MinSizeModified && readNumber(MinSizeEdit->text(), number) && number > 10 && number < 1e10) {
        s.MinPicSize = static_cast<int>(std::min(std::nearbyint(number), 2147483647.0));
        Modified = true;
    }
    if (MaxPicsModified && readNumber(MaxPicsEdit->text(), number) && number > 0) {
        // More than 100 pictures are cut to 100, so 250 is taken as 100.
        s.MaxPictures = static_cast<int>(std::min(std::nearbyint(number), 100.0));
        Modified = true;
    }
    if (!Modified)
        return true;
    const int answer = AskYesNoDefaultNo(QStringLiteral("Use new import settings in future imports?"));
    if (answer == mrCancel)
        return false;
    // After No the ini stays as it was, and the new values remain in WebImportSettings.
    if (answer == mrYes)
        writeSettings();
    return true;
}

// Stores the choices in the collection's ini under the keys that FormShow and LoadImportLocation
// read; without an ini nothing is stored.
void TWebDlg::writeSettings()
{
    TCustomIniFile *ini = collectionIni();
    if (!ini)
        return;
    const int filter = std::clamp(TheFilter->ItemIndex(), 0, 3);
    // The other filters have fixed modes, so writing theirs would spoil the mode remembered for
    // "All".
    if (filter == 0)
        ini->WriteInteger(Defaults, QStringLiteral("URL List Selection"), ImportMode->ItemIndex());
    const int location = Location->ItemIndex();
    // "Child" (2) is not remembered: the key keeps the location stored before, and the next dialog
    // starts with that one.
    if (location == 0 || location == 1)
        ini->WriteInteger(Defaults, QLatin1String(LocationKeys[filter]), location);
    const TWebImportSettings &s = WebImportSettings;
    ini->WriteInteger(Defaults, QStringLiteral("URL MinPicSize"), s.MinPicSize);
    ini->WriteInteger(Defaults, QStringLiteral("URL MaxPictures"), s.MaxPictures);
    ini->WriteFloat(Defaults, QStringLiteral("URL MinPriority"), s.MinPriority);
    ini->WriteFloat(Defaults, QStringLiteral("URL MaxPriority"), s.MaxPriority);
}

// Makes sure that something is checked before the import. With no check set, the user is asked
// about the single document, about all of them, or, when a row is current among several, which
// ones. False returns to the dialog. The caller has ruled out an empty list.
bool TWebDlg::ConfirmDocumentChoice()
{
    const int n = ListBox1->count();
    if (CheckedCount() > 0)
        return true;
    const int current = ListBox1->currentRow();
    if (current < 0) {
        if (AskYesNo(n == 1 ? QStringLiteral("Do you want to import the document?")
                            : QStringLiteral("Do you want to import all documents?"))
            != mrYes)
            return false;
        CheckAllItems();
        return true;
    }
    if (n == 1) {
        if (AskYesNo(QStringLiteral("Do you want to import the document?")) != mrYes)
            return false;
        CheckAllItems();
        return true;
    }
    // Starts empty, so closing the question without an answer ends at the final return false, as
    // do "M" and "Q".
    QString choice;
    ShowChoices(QStringLiteral("Which documents do you want to import?"),
                {QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("Q")}, choice,
                {QStringLiteral("Currently highlighted document (") + ShortenString(ListBox1->item(current)->text(), 60)
                     + QStringLiteral(")"),
                 QStringLiteral("All documents"), QStringLiteral("I want to manually select documents"),
                 QStringLiteral("Cancel")});
    if (choice == QStringLiteral("C")) {
        setCheck(current, true);
        if (TIERecord *r = RecordOf(current))
            r->Selected = true;
        return true;
    }
    if (choice == QStringLiteral("A")) {
        CheckAllItems();
        return true;
    }
    return false;
}

// Decides where the imported pages go and under which concept, and passes this on through the
// import options. A new node or concept is created here, before a page is imported. It needs the
// choices in the dialog, so the dialog must still exist.
void TWebDlg::PrepareImportTarget()
{
    TDatabase *db = Database();
    if (!db)
        return;
    // The number kept by FormShow or by the concept box; 0 means that no concept is set, and
    // theConcept then keeps its default values.
    int posit = ConceptEdit->property("Tag").toInt();
    TConcept theConcept;
    if (posit > 0 && posit == CurrentConcept.Posit)
        theConcept = CurrentConcept;
    else if (posit > 0 && db->ConceptRegistryExt())
        theConcept = db->ConceptRegistryExt()->GetConcept(posit);
    // Element 1 serves as the hook when the concept has none.
    const int hook = theConcept.Hook > 0 ? theConcept.Hook : 1;
    const bool create = CreateConceptBox->isChecked();
    int created = 0;
    // These first options stay in force where no branch below sets others: when pictures go into
    // the current element, and when the new node could not be added.
    SetImportOptions(imCurrentLeaf, hook, posit, theConcept);
    const int current = Services().ElementWindow().TheElement();
    auto groupHook = [&] {
        if (posit > 0)
            db->CheckConcept(posit, theConcept);
        // The hook is read after CheckConcept instead of reusing the value taken above.
        const int target = theConcept.Hook > 0 ? theConcept.Hook : 1;
        SetImportOptions(imConceptLeaf, target, posit, theConcept);
        if (create)
            created = db->MakeConcept(target, false);
    };
    auto child = [&] {
        SetImportOptions(imChild, current, posit, theConcept);
        // With no current element there is nothing to turn into a concept, so created stays 0.
        if (create && current > 0)
            created = db->MakeConcept(current, false);
    };
    const bool pictures = ImportMode->ItemIndex() == 5;
    // Each mode reads the group that ShowImportModeHint shows for it: ImageLocation in mode 5,
    // Location in the others.
    const int where = (pictures ? ImageLocation : Location)->ItemIndex();
    if (where == 1) {
        groupHook();
    } else if (where >= 2) {
        child();
    } else if (pictures) {
        // The page of pictures goes into the current element.
        if (create && current > 0)
            created = db->MakeConcept(current, false);
    } else {
        if (posit > 0)
            db->CheckConcept(posit, theConcept);
        const int at = theConcept.Hook > 0 ? theConcept.Hook : 1;
        TContents *contents = MainContentsWindow();
        // The node is added through the contents window when there is one, otherwise directly in
        // the database.
        const int node = contents ? contents->AddChild(-1, at, etTopic) : db->AddNewElement(-1, at, dmOnNode, etTopic);
        if (node > 0) {
            SetImportOptions(imNode, node, posit, theConcept);
            if (create)
                created = db->MakeConcept(node, false);
            db->DismissElement(node);
            // The date and time tell apart several imports that keep the same title, such as "Web
            // import".
            Services().MainWindow().NewTitle(node, TitleEdit->text() + QStringLiteral(" (")
                                                       + FormatDateTimeLong(db->ClockNow()) + QStringLiteral(")"));
        }
    }
    if (created > 0) {
        // A concept made just now takes the place of the chosen one, so its number and record are
        // used for the pages that follow.
        posit = created;
        if (db->ConceptRegistryExt())
            theConcept = db->ConceptRegistryExt()->GetConcept(posit);
    }
    ImportConceptPosit = posit;
    SetImportOptionsKeepTarget(theConcept);
    // The new concept gets the title as its name only if the user has changed the title from its
    // starting text.
    if (created > 0 && TitleEdit->text() != QStringLiteral("Web import") && db->ConceptRegistry)
        db->ConceptRegistry->RenameMember(created, TitleEdit->text(), true);
}

// Runs the import. The questions come first, so that a cancelled one leaves the collection
// unchanged; then the target is prepared, the dialog hides and the runner works through the pages.
// Once that has begun the dialog closes at the end, even after a reported error.
void TWebDlg::ImportPagesClick()
{
    if (ListBox1->count() == 0)
        return;
    if (!AcceptImportSettings() || !ConfirmDocumentChoice())
        return;
    const int count = CheckedCount();
    const bool oldWarning = ChildrenWarningOff;
    // Location 1 (group hook) skips this check. In the other cases the user is asked once for the
    // whole number, and the warning is then off so that it does not come again during the import.
    if (Location->ItemIndex() != 1 && count > Services().Collection().ChildrenLimit()) {
        if (ChildrenLimitExceeded(count))
            return;
        ChildrenWarningOff = true;
    }
    TDatabase *db = Database();
    {
        // The registry scopes last for the whole import and end with this block, before the
        // element window is refreshed.
        TRegistryFilesScope texts(db ? db->TextRegistry : nullptr);
        TRegistryFilesScope concepts(db ? db->ConceptRegistry : nullptr);
        TRegistryFilesScope templates(db ? db->TemplateRegistry : nullptr);
        try {
            SetImportTarget(1);
            PrepareImportTarget();
            // The dialog is hidden but not destroyed, because the runner still reads it.
            hide();
            setEnabled(false);
            ElementBatch = true;
            // A runner set from outside takes the place of RunWebImportMode; an empty one means
            // the normal import.
            if (WebImportRunner)
                WebImportRunner(*this, ImportMode->ItemIndex());
            else
                RunWebImportMode(*this, ImportMode->ItemIndex());
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error importing web documents"), e);
        }
        // Errors are caught above, so these three states are put back after a failed import too.
        ElementBatch = false;
        ChildrenWarningOff = oldWarning;
        setEnabled(true);
    }
    Services().ElementWindow().RefreshElement();
    Services().ElementWindow().EscapeMode();
    accept();
}

// Copies the document's selection, or the whole page if nothing is selected, to the clipboard as
// HTML and plain text. portion tells which of the two it was, and inClipboard whether the copy has
// plain text. text is filled from the page body only when the clipboard stayed empty. False means
// there was no document or an error was reported.
bool TWebDlg::GetTheBrowserText(TBrowserDocument *document, QString &text, bool &inClipboard, bool &portion)
{
    QString address;
    try {
        if (!document)
            return false;
        address = document->Address();
        portion = true;
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Emptied first, so that the test below finds this copy and not something the user copied
        // earlier.
        clipboard->clear();
        QString copied = document->SelectionHTML();
        if (copied.isEmpty()) {
            portion = false;
            copied = document->SelectAllHTML();
        }
        if (!copied.isEmpty()) {
            auto *data = new QMimeData;
            data->setHtml(copied);
            data->setText(HTMLToPlainText(copied));
            // The clipboard takes ownership of data, so it is not deleted here.
            clipboard->setMimeData(data);
        }
        text.clear();
        // The plain text decides: a copy with pictures alone has none and counts as empty, and the
        // body is then used.
        inClipboard = !clipboard->text().isEmpty();
        if (!inClipboard) {
            if (document->HasBody()) {
                text = document->BodyHTML();
            } else {
                ErrorMsg(QStringLiteral("No content found at this location:\r\n") + URLForDisplay(address));
                text = QStringLiteral("No content found:<p>Title: ") + document->Title() + QStringLiteral("<p>URL: ")
                       + URLForDisplay(address);
            }
        }
        text = FilterHTMLWith(text, QStringLiteral("GTofPCYBSIu"));
        // Without readable text the address stands in, so the caller does not get an empty page.
        if (HTMLToPlainText(text).trimmed().isEmpty())
            text = address;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot retrieve browser text\r\nAddress=") + URLForDisplay(address), e);
        return false;
    }
}

// The placement follows the dialog's activation: restored when it becomes
// the active window, stored whenever it stops being active.
void TWebDlg::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            RestoreWindowPlacement(this, QStringLiteral("URL-List"));
        else
            SaveWindowPlacement(this, QStringLiteral("URL-List"));
    }
}

// Gives the widgets their special keys and clicks; returning true keeps an event from the widget's
// own handling.
bool TWebDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The edit is read-only, so a click or Return opens the concept box instead. The event is
    // consumed; otherwise Return would go on to the dialog and press the default button, Import.
    if (watched == ConceptEdit && (event->type() == QEvent::MouseButtonRelease
                                   || (event->type() == QEvent::KeyPress
                                       && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return))) {
        const TConceptChoice choice = ShowConceptBox(pWebImport, ConceptEdit);
        // Without a choice the concept shown so far and its number stay.
        if (choice.ConceptNo > 0) {
            ConceptEdit->setText(choice.ConceptStr);
            ConceptEdit->setProperty("Tag", choice.ConceptNo);
        }
        return true;
    }
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keeps the list from toggling the current row's check by itself.
        if (key->key() == Qt::Key_Space)
            return true;
        // A plain Delete closes the browser document of the current row, not just its entry in the
        // list.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            CloseCurrent();
            return true;
        }
    }
    if (watched == ListBox1->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
            if (QListWidgetItem *it = ListBox1->itemAt(p))
                LastItemIndex = ListBox1->row(it);
        } else if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            QListWidgetItem *it = ListBox1->itemAt(mouse->position().toPoint());
            const int row = it ? ListBox1->row(it) : -1;
            if (row >= 0 && (mouse->modifiers() & Qt::ShiftModifier)) {
                try {
                    // Shift and a click check the rows from LastItemIndex to the clicked one, in
                    // either direction: from 2 to 5 checks 2, 3, 4 and 5. A negative LastItemIndex
                    // means there is no such row, and the clicked one alone is checked.
                    const int from = LastItemIndex < 0 ? row : LastItemIndex;
                    for (int i = std::min(from, row); i <= std::max(from, row); ++i)
                        setCheck(i, true);
                } catch (const std::exception &e) {
                    ErrorMsgExc(QStringLiteral("Error selecting a range"), e);
                }
                return true;
            }
            if (row >= 0 && (mouse->modifiers() & Qt::ControlModifier)) {
                // Ctrl and a click toggle this one row, and the list's own selection does not
                // change.
                setCheck(row, ListBox1->item(row)->checkState() != Qt::Checked);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Opens the dialog with the given filter; a number outside 0 to 3 means "All". The filter is set
// before FormShow, which fills the list with it.
void ShowWebImportDialog(int filter)
{
    TWebDlg dialog(Services().ElementWindow().DialogOwner());
    dialog.TheFilter->SetItemIndex(0);
    if (filter >= 0 && filter <= 3)
        dialog.TheFilter->SetItemIndex(filter);
    dialog.FormShow();
    ShowModal(&dialog);
    // The next dialog asks the browser for its documents only if the list is empty, so old records
    // must not remain.
    TIEs.clear();
}

// Puts the answer into mode: "L" for the links only, "R" for the whole collection, "C" for cancel.
void AskReferenceDeprecationMode(const QString &URL, QString &mode)
{
    ShowChoices(QStringLiteral("How do you want to deprecate the reference?\r\nURL: ") + URLForDisplay(URL),
                {QStringLiteral("L"), QStringLiteral("R"), QStringLiteral("C")}, mode,
                {QStringLiteral("Deprecate only the URL in reference links"),
                 QStringLiteral("Search and replace in the whole collection"), QStringLiteral("Cancel deprecation")});
    // A question closed without an answer counts as cancel, so the caller has no empty mode to
    // deal with.
    if (mode.isEmpty())
        mode = QStringLiteral("C");
}
