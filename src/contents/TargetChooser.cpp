/*
 * Keeps short lists of paths in settings files and lets the user pick one in a modal dialog.
 * ChooseTarget drives the flow: it reads the stored list, shows the dialog when the list has
 * entries, and browses for a new one when the dialog is accepted with no choice. The dialog works
 * on its own copy, TheList, whose rows run parallel to Keys, OpenElsewhere and both list boxes, so
 * FillLists rebuilds these together after a change. Selecting a collection previews it and notes
 * whether it is in use, and OKClick relies on that note.
 */
#include "contents/TargetChooser.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/WindowPlacement.h"
#include "core/files/FileKinds.h"
#include "core/text/Letters.h"
#include "database/CollectionPreview.h"
#include "database/Database.h"
#include "mainwindow/startup/RestoreChannel.h"
#include "platform/IniFile.h"
#include "platform/Rounding.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Where a list is stored. A null ini means its settings are not available: reading then gives an
// empty list and saving does nothing.
struct TListPlace {
    TCustomIniFile *ini;
    QString section, key;
};

TCustomIniFile *collectionSettings()
{
    TDatabase *db = Database();
    return db && db->Opened() ? db->INIFile.get() : nullptr;
}

// Collections and transfer targets share section and key names but not the file: the first come
// from the main window's settings, the second from those of the open collection. Transfer targets,
// tasklists and subsets therefore belong to one collection and need an open database.
TListPlace placeOf(TChooserType type)
{
    switch (type) {
    case ctCollection:
        return {Services().MainWindow().INIFile(), QStringLiteral("Collections"), QStringLiteral("Collection #")};
    case ctTransfer: return {collectionSettings(), QStringLiteral("Collections"), QStringLiteral("Collection #")};
    case ctTasklist: return {collectionSettings(), QStringLiteral("Tasklists"), QStringLiteral("Tasklist #")};
    default: return {collectionSettings(), QStringLiteral("Subsets"), QStringLiteral("Subset #")};
    }
}

const QString KeyPool = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");

} // namespace

// Names are ordered without regard to case, with a case-sensitive comparison for ties. The tie
// rule puts identical strings side by side, which std::unique needs: b, a, A, a sorts to A, a, a,
// b and ends as A, a, b.
QStringList SortedChooserList(QStringList list)
{
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

QStringList ReadChooserList(TChooserType type)
{
    const TListPlace place = placeOf(type);
    QStringList list;
    if (!place.ini)
        return list;
    for (int n = 1; n <= ChooserListLimit; ++n) {
        const QString value = place.ini->ReadString(place.section, place.key + QString::number(n), QString());
        if (!value.isEmpty())
            list << value;
    }
    return SortedChooserList(list);
}

void SaveChooserList(TChooserType type, const QStringList &list)
{
    const TListPlace place = placeOf(type);
    if (!place.ini)
        return;
    // Without erasing first, a shorter list would leave old keys behind: saving 3 entries over 5
    // would keep #4 and #5, and the next read would bring them back.
    place.ini->EraseSection(place.section);
    for (int n = 1; n <= std::min<int>(ChooserListLimit, list.size()); ++n)
        place.ini->WriteString(place.section, place.key + QString::number(n), list[n - 1]);
    place.ini->UpdateFile();
}

QStringList ReadTasklistNames()
{
    return ReadChooserList(ctTasklist);
}

void SaveTasklistList(const QStringList &list)
{
    SaveChooserList(ctTasklist, list);
}

QString ChooserDisplayName(const QString &entry)
{
    QString name = entry;
    name = name.mid(name.lastIndexOf(u'/') + 1);
    // The cut is at the last dot, so "notes.v2.kno" keeps "notes.v2". A dot in first place does
    // not count, or ".kno" would end up with no name.
    if (const int dot = name.lastIndexOf(u'.'); dot > 0)
        name.truncate(dot);
    QStringList words = name.split(u' ');
    for (QString &w : words)
        w = CapitalizeWords(w);
    return words.join(u' ');
}

// Earlier names take their keys first, so the order of the list decides. "Biology", "Botany",
// "Bob" get b, o and a: both letters of "bob" are taken by then, and a is the first one left in
// the pool. With 36 keys given out the pool is empty and further names get ".".
QStringList ChooserKeys(const QStringList &names)
{
    QString pool = KeyPool;
    QStringList keys;
    for (const QString &name : names) {
        QChar key;
        for (const QChar c : name.toLower())
            if (pool.contains(c)) {
                key = c;
                break;
            }
        if (key.isNull() && !pool.isEmpty())
            key = pool.front();
        if (key.isNull()) {
            keys << QStringLiteral(".");
            continue;
        }
        pool.remove(key);
        keys << QString(key);
    }
    return keys;
}

// 60 and 40 add up to 100 and become 45 and 30, which leaves a quarter of the width for the
// preview; 33 and 33 add up to 66 and stay as they are.
void ChooserSplits(int &split1, int &split2)
{
    split1 = std::clamp(split1, 10, 80);
    split2 = std::clamp(split2, 10, 80);
    const int sum = split1 + split2;
    if (sum > 75) {
        split1 = int(Round(split1 * 75.0 / sum));
        split2 = int(Round(split2 * 75.0 / sum));
    }
}

// ---- The dialog ----

std::function<bool(const QString &)> TTargetDlg::SwitchToCopy = [](const QString &collection) {
    return RequestRestore(collection);
};

TTargetDlg::TTargetDlg(TChooserType type, const QStringList &list, QWidget *parent)
    : QDialog(parent), TheList(list), TheType(type)
{
    setObjectName(QStringLiteral("TargetDlg"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    UseMainWindowFont(this);
    auto *layout = new QVBoxLayout(this);
    Splitter = named(new QSplitter(this), "Splitter");
    ListBox1 = named(new QListWidget(Splitter), "ListBox1");
    ListBox2 = named(new QListWidget(Splitter), "ListBox2");
    RichEdit1 = named(new QTextEdit(Splitter), "RichEdit1");
    RichEdit1->setReadOnly(true);
    layout->addWidget(Splitter, 1);
    auto *buttons = new QHBoxLayout;
    Add = NamedButton(this, "Add", QStringLiteral("Add"));
    DelBtn = NamedButton(this, "DelBtn", QStringLiteral("Delete"));
    OK = NamedButton(this, "OK", QStringLiteral("OK"));
    Cancel = NamedButton(this, "Cancel", QStringLiteral("Cancel"));
    OK->setDefault(true);
    buttons->addWidget(Add);
    buttons->addWidget(DelBtn);
    buttons->addStretch();
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    layout->addLayout(buttons);
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    QAction *close = PopupMenu1->addAction(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("Close"));
    connect(close, &QAction::triggered, this, &QDialog::reject);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });

    switch (type) {
    case ctCollection: setWindowTitle(QStringLiteral("Choose collection")); break;
    case ctTasklist: setWindowTitle(QStringLiteral("Choose tasklist")); break;
    case ctSubset: setWindowTitle(QStringLiteral("Choose subset")); break;
    default: setWindowTitle(QStringLiteral("Choose")); break;
    }
    if (type != ctCollection) {
        ListBox2->hide();
        RichEdit1->hide();
        Splitter->setHandleWidth(0);
    }

    connect(OK, &QPushButton::clicked, this, &TTargetDlg::OKClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Add, &QPushButton::clicked, this, &TTargetDlg::AddClick);
    connect(DelBtn, &QPushButton::clicked, this, &TTargetDlg::DelBtnClick);
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TTargetDlg::SelectionChanged);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TTargetDlg::OKClick);
    // A click in the folder list only moves the name list's row; SelectionChanged then does the
    // work for both.
    connect(ListBox2, &QListWidget::currentRowChanged, this, [this](int row) { ListBox1->setCurrentRow(row); });
    FillLists();
}

// The name list's signals are blocked so that SelectionChanged does not run while names, keys and
// flags are out of step. Clearing drops the current row, so the caller has to set one afterwards.
void TTargetDlg::FillLists()
{
    ListBox1->blockSignals(true);
    ListBox1->clear();
    ListBox2->clear();
    QStringList names;
    for (const QString &entry : TheList)
        names << ChooserDisplayName(entry);
    Keys = ChooserKeys(names);
    OpenElsewhere = QList<bool>(TheList.size(), false);
    for (int i = 0; i < TheList.size(); ++i) {
        ListBox1->addItem(Keys[i] + QStringLiteral(". ") + names[i]);
        ListBox2->addItem(QFileInfo(TheList[i]).path().toLower());
    }
    ListBox1->blockSignals(false);
}

void TTargetDlg::FormActivate()
{
    RestoreWindowPlacement(this, QStringLiteral("Collection Chooser"));
    if (TheType != ctCollection)
        return;
    TCustomIniFile *ini = collectionSettings();
    int s1 = ini ? ini->ReadInteger(QStringLiteral("Window"), QStringLiteral("Split1"), 33) : 33;
    int s2 = ini ? ini->ReadInteger(QStringLiteral("Window"), QStringLiteral("Split2"), 33) : 33;
    ChooserSplits(s1, s2);
    const int w = std::max(1, Splitter->width());
    const int first = w * s1 / 100, second = w * s2 / 100;
    // The preview takes what the two lists leave, rounding remainders included: a width of 900
    // with splits of 33 and 33 gives 297, 297 and 306.
    Splitter->setSizes({first, second, std::max(0, w - first - second)});
}

void TTargetDlg::FormDeactivate()
{
    if (TheType != ctCollection)
        return;
    SaveWindowPlacement(this, QStringLiteral("Collection Chooser"));
    TCustomIniFile *ini = collectionSettings();
    const QList<int> sizes = Splitter->sizes();
    const int w = Splitter->width();
    // Without an open collection there is nowhere to store the splits, and a width of 0 would make
    // the percentages below a division by zero.
    if (!ini || w <= 0 || sizes.size() < 2)
        return;
    ini->WriteInteger(QStringLiteral("Window"), QStringLiteral("Split1"), int(Round(sizes[0] * 100.0 / w)));
    ini->WriteInteger(QStringLiteral("Window"), QStringLiteral("Split2"), int(Round(sizes[1] * 100.0 / w)));
}

bool TTargetDlg::event(QEvent *e)
{
    // Placement is restored at the first activation only; doing it again when the user returns to
    // the dialog would undo a move or resize made since.
    if (e->type() == QEvent::WindowActivate && !FActivated) {
        FActivated = true;
        FormActivate();
    } else if (e->type() == QEvent::WindowDeactivate) {
        FormDeactivate();
    }
    return QDialog::event(e);
}

void TTargetDlg::keyPressEvent(QKeyEvent *e)
{
    const QString text = e->text();
    if (text.size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QChar c = text.front();
        if (c >= u'A' && c <= u'Z')
            c = QChar(char16_t(c.unicode() + 32));
        const int row = Keys.indexOf(QString(c));
        // "." stands for "no key" and may belong to several rows, so typing it selects nothing.
        // Text that matches no key, such as that of Enter, goes on to QDialog.
        if (row >= 0 && c != u'.') {
            ListBox1->setCurrentRow(row);
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

void TTargetDlg::SelectionChanged()
{
    const int row = ListBox1->currentRow();
    // Signals are blocked because the folder list's own handler would set the name list's row
    // again.
    if (ListBox2->currentRow() != row) {
        ListBox2->blockSignals(true);
        ListBox2->setCurrentRow(row);
        ListBox2->blockSignals(false);
    }
    if (TheType != ctCollection)
        return;
    if (row < 0 || row >= TheList.size()) {
        RichEdit1->clear();
        QPalette palette = RichEdit1->palette();
        palette.setColor(QPalette::Base, Qt::white);
        RichEdit1->setPalette(palette);
        return;
    }
    TCollectionPreview preview;
    if (BuildCollectionPreview(TheList[row], preview)) {
        ShowCollectionPreview(preview, RichEdit1);
        // OKClick reads this flag to decide between returning the path and switching to the other
        // copy. When no preview can be built, the flag keeps its earlier value, false after
        // FillLists.
        OpenElsewhere[row] = preview.InUse;
    }
}

void TTargetDlg::OKClick()
{
    const int row = ListBox1->currentRow();
    // With no row selected, OK ends like Add: accepted with an empty TheChoice, which sends
    // ChooseTarget on to browsing.
    if (row < 0 || row >= TheList.size()) {
        accept();
        return;
    }
    TheChoice = TheList[row];
    if (TheType == ctCollection && OpenElsewhere.value(row)) {
        // The choice is emptied before the switch is tried. If the switch fails, the dialog stays
        // open and holds no path; if it succeeds, ChooseTarget returns an empty string, so this
        // copy opens nothing.
        TheChoice.clear();
        bool switched = false;
        try {
            switched = SwitchToCopy(TheList[row]);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot switch to another collection"), &e);
            return;
        }
        if (!switched) {
            ErrorMsg(QStringLiteral("Cannot switch to another collection"));
            return;
        }
        SwitchedToOtherCopy = true;
    }
    accept();
}

void TTargetDlg::AddClick()
{
    TheChoice.clear();
    accept();
}

void TTargetDlg::DelBtnClick()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= TheList.size())
        return;
    TheList.removeAt(row);
    // The deletion is stored at once, so Cancel does not bring the entry back.
    SaveChooserList(TheType, TheList);
    FillLists();
    ListBox1->setCurrentRow(TheList.isEmpty() ? -1 : std::min<int>(row, TheList.size() - 1));
    // Called directly because setting row -1 in an emptied list changes nothing and sends no
    // signal; the preview of the deleted entry would stay.
    SelectionChanged();
}

// ---- Entries ----

std::function<QString(TChooserType)> BrowseForTarget = [](TChooserType type) {
    QString file;
    switch (type) {
    case ctCollection:
    case ctTransfer: GetDefaultFolder(QStringLiteral("*.kno"), true, file); break;
    case ctSubset: GetSubsetFile(true, file); break;
    default: break;
    }
    return file;
};

QString ChooseTarget(TChooserType type)
{
    QStringList list = ReadChooserList(type);
    if (!list.isEmpty()) {
        TTargetDlg dialog(type, list, Services().ElementWindow().DialogOwner());
        dialog.ListBox1->setCurrentRow(0);
        const bool ok = ShowModal(&dialog) == QDialog::Accepted;
        if (!ok || dialog.SwitchedToOtherCopy)
            return QString();
        if (!dialog.TheChoice.isEmpty())
            return dialog.TheChoice;
        // Entries deleted in the dialog are gone from its copy only, so the list read at the start
        // would write them back with the new entry.
        list = dialog.TheList;
    }
    if (type == ctTasklist)
        return QString();
    const QString picked = BrowseForTarget(type);
    if (picked.isEmpty())
        return QString();
    list << picked;
    SaveChooserList(type, SortedChooserList(list));
    return picked;
}

QString ChooseCollectionTarget()
{
    return ChooseTarget(ctCollection);
}

QString ChooseTransferTarget()
{
    return ChooseTarget(ctTransfer);
}

QString ChooseTasklistTarget()
{
    return ChooseTarget(ctTasklist);
}

QString ChooseSubsetTarget()
{
    return ChooseTarget(ctSubset);
}
