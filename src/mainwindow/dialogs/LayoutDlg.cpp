/*
 * Manages the named window layouts through a sorted list and a column of buttons. The list is
 * filled from the layout slots, and each handler asks Selected() for the name to work on, where an
 * empty string stands for "nothing selected". Apply, Save and Default have a fallback for that
 * case, while Delete refuses. Saving and making a default reload the whole list, applying only
 * refreshes the two labels, and deleting takes the one row out by hand.
 */
#include "mainwindow/dialogs/LayoutDlg.h"

#include "core/Messages.h"
#include "core/WindowPlacement.h"
#include "mainwindow/Layouts.h"
#include "platform/widgets/NamedWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TLayoutDlg::TLayoutDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      ListBox1(named(new QListWidget(this), "ListBox1")),
      DefaultLabel(named(new QLabel(this), "DefaultLabel")),
      CurrentLabel(named(new QLabel(this), "CurrentLabel")),
      Apply(NamedButton(this, "Apply", QStringLiteral("&Apply"))),
      Delete(NamedButton(this, "Delete", QStringLiteral("&Delete"))),
      Save(NamedButton(this, "Save", QStringLiteral("&Save"))),
      Default(NamedButton(this, "Default", QStringLiteral("Default"))),
      CloseBtn(NamedButton(this, "CloseBtn", QStringLiteral("&Close"))),
      EscBox(named(new QCheckBox(QStringLiteral("Use Esc to restore default layout"), this), "EscBox"))
{
    setObjectName(QStringLiteral("LayoutDlg"));
    setWindowTitle(QStringLiteral("Layouts"));
    UseMainWindowFont(this);
    // Sorted rows do not follow the slot order, so a row number says nothing about a slot; layouts
    // are found by name.
    ListBox1->setSortingEnabled(true);
    EscBox->setChecked(true);
    EscBox->setEnabled(false);
    Apply->setDefault(true);

    auto *main = new QVBoxLayout(this);
    main->addWidget(new QLabel(QStringLiteral("Currently defined layouts"), this));
    auto *row = new QHBoxLayout;
    row->addWidget(ListBox1, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {Apply, Delete, Save, Default, CloseBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    row->addLayout(buttons);
    main->addLayout(row);
    main->addWidget(DefaultLabel);
    main->addWidget(CurrentLabel);
    main->addWidget(EscBox);

    connect(Apply, &QPushButton::clicked, this, &TLayoutDlg::ApplyClick);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TLayoutDlg::ApplyClick);
    connect(Delete, &QPushButton::clicked, this, &TLayoutDlg::DeleteClick);
    connect(Save, &QPushButton::clicked, this, &TLayoutDlg::SaveClick);
    connect(Default, &QPushButton::clicked, this, &TLayoutDlg::DefaultClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    FillList();
    resize(360, 300);
    CentreOnScreen(this);
}

// Clearing the list also drops the selection, so the name is read first and looked up again in the
// new rows. A name that has gone leaves no row selected.
void TLayoutDlg::FillList()
{
    const QString selected = Selected();
    ListBox1->clear();
    ListBox1->addItems(ReadLayoutSlots());
    const QList<QListWidgetItem *> found = ListBox1->findItems(selected, Qt::MatchExactly);
    if (!found.isEmpty())
        ListBox1->setCurrentItem(found.first());
    UpdateLabels();
}

void TLayoutDlg::UpdateLabels()
{
    DefaultLabel->setText(QStringLiteral("Default: ") + GetDefaultLayoutName());
    CurrentLabel->setText(QStringLiteral("Current: ") + GetLastLayoutName());
}

// The current item can be unselected, for example after a Ctrl+click on it, so both states are
// checked.
QString TLayoutDlg::Selected() const
{
    const QListWidgetItem *item = ListBox1->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TLayoutDlg::ApplyClick()
{
    const QString name = Selected();
    if (name.isEmpty())
        ApplyDefaultLayout();
    else
        ApplyLayout(name);
    UpdateLabels();
}

void TLayoutDlg::DeleteClick()
{
    const QString name = Selected();
    if (name.isEmpty()) {
        ErrorMsg(QStringLiteral("No layout selected"));
        return;
    }
    if (AskYesNo(QStringLiteral("Delete layout: ") + name) != mrYes)
        return;
    const int row = ListBox1->currentRow();
    // takeItem hands the item over to the caller, so it must be deleted here. The name was copied
    // beforehand and stays usable.
    delete ListBox1->takeItem(row);
    // Selects the row that moved up, or the new last one: deleting row 2 of 3 leaves 2 rows, and
    // min(2, 1) gives row 1.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(std::min(row, ListBox1->count() - 1));
    DeleteLayout(name);
    UpdateLabels();
}

void TLayoutDlg::SaveClick()
{
    const QString name = Selected();
    // The name question is a modal box of its own, which comes above the
    // manager.
    AskLayoutName(name.isEmpty() ? QStringLiteral("Noname") : name, false);
    FillList();
}

void TLayoutDlg::DefaultClick()
{
    const QString name = Selected();
    if (name.isEmpty())
        SaveLayout(GetLastLayoutName(), true);
    else
        SetDefaultLayout(name);
    FillList();
}

void TLayoutDlg::keyPressEvent(QKeyEvent *event)
{
    // Only the bare key deletes. Combinations with modifiers, and keys such as Esc, go on to
    // QDialog.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        DeleteClick();
        return;
    }
    QDialog::keyPressEvent(event);
}
