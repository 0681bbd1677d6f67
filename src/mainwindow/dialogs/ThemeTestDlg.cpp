/*
 * Lets the user try themes on the running program. The constructor remembers the theme in force in
 * FPrevious, fills the list and only then connects the signals. From there a change of the box's
 * text runs through ThemeBoxChange to ApplyTheme, so the look has already changed by the time a
 * button is pressed. The ways out differ only in what they do afterwards: store the theme, put
 * FPrevious back, or leave things as they are. Focus is set by a message that showEvent sends and
 * event() handles.
 */
#include "mainwindow/dialogs/ThemeTestDlg.h"

#include "core/WindowMessages.h"
#include "database/Database.h"
#include "mainwindow/Themes.h"
#include "platform/EventHold.h"
#include "platform/IniFile.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/widgets/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

TThemeTestDlg::TThemeTestDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      ThemeBox(named(new QComboBox(this), "ThemeBox")),
      StringGrid1(named(new TStringGrid(this), "StringGrid1")),
      Memo1(named(new QPlainTextEdit(QStringLiteral("Some text to type ..."), this), "Memo1")),
      OKBtn(NamedButton(this, "OKBtn", QStringLiteral("OK"))),
      CancelBtn(NamedButton(this, "CancelBtn", QStringLiteral("Cancel"))),
      MIClose(new QAction(QStringLiteral("Close"), this)),
      FPrevious(ThemeInForce())
{
    setObjectName(QStringLiteral("ThemeTestDlg"));
    setWindowTitle(QStringLiteral("Theme testing"));
    // Must come before the lineEdit() calls here and in event(): a combo box that is not editable
    // has no line edit and returns null.
    ThemeBox->setEditable(true);
    ThemeBox->setInsertPolicy(QComboBox::NoInsert);
    ThemeBox->setToolTip(QStringLiteral("Current theme"));
    QStringList names = ThemeNames();
    names.sort(Qt::CaseInsensitive);
    ThemeBox->addItems(names);
    // Shows the theme in force even if the list lacks it, since an editable box takes any text.
    ThemeBox->setCurrentText(FPrevious);
    ThemeBox->lineEdit()->installEventFilter(this);

    StringGrid1->SetColCount(5);
    StringGrid1->SetRowCount(5);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetFixedRows(1);
    // SetCell takes the column first. For n = 2 the pass writes "Col 2" at (2, 0), "Row 2" at (0,
    // 2) and random numbers from 0 to 99 into columns 1 to 4 of row 2.
    for (int n = 1; n <= 4; ++n) {
        StringGrid1->SetCell(n, 0, QStringLiteral("Col ") + QString::number(n));
        StringGrid1->SetCell(0, n, QStringLiteral("Row ") + QString::number(n));
        for (int col = 1; col <= 4; ++col)
            StringGrid1->SetCell(col, n, QString::number(QRandomGenerator::global()->bounded(100)));
    }
    auto *radios = named(new QGroupBox(QStringLiteral("Radio Group"), this), "RadioGroup1");
    auto *radioColumn = new QVBoxLayout(radios);
    for (const char *choice : {"Choice 1", "Choice 2", "Choice 3"})
        radioColumn->addWidget(new QRadioButton(QLatin1String(choice), radios));

    MIClose->setObjectName(QStringLiteral("MIClose"));
    // As a shortcut, Esc reaches MICloseClick ahead of QDialog's own key handling; the action must
    // be added to the dialog for the shortcut to work.
    MIClose->setShortcut(Qt::Key_Escape);
    addAction(MIClose);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *main = new QVBoxLayout(this);
    main->addWidget(new QLabel(QStringLiteral("Choose the style you like:"), this));
    main->addWidget(ThemeBox);
    auto *samples = new QHBoxLayout;
    samples->addWidget(StringGrid1, 1);
    samples->addWidget(radios);
    main->addLayout(samples);
    main->addWidget(Memo1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    main->addLayout(buttons);

    // Connected after the box is filled: addItems selects the first name, which would otherwise be
    // applied just by opening the dialog.
    connect(ThemeBox, &QComboBox::currentTextChanged, this, &TThemeTestDlg::ThemeBoxChange);
    connect(OKBtn, &QPushButton::clicked, this, &TThemeTestDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TThemeTestDlg::CancelBtnClick);
    connect(MIClose, &QAction::triggered, this, &TThemeTestDlg::MICloseClick);
    resize(460, 380);
}

void TThemeTestDlg::ThemeBoxChange(const QString &text)
{
    // Matches whole names without regard to case, so a name still being typed changes nothing
    // until it is complete.
    if (ThemeBox->findText(text, Qt::MatchFixedString) >= 0)
        ApplyTheme(text);
}

void TThemeTestDlg::OKBtnClick()
{
    // Without an open collection the theme stays in force but is stored nowhere. ThemeInForce() is
    // asked instead of the box, whose text may be an unfinished name.
    if (TDatabase *db = Database(); db && db->Opened()) {
        db->Theme = ThemeInForce();
        if (db->INIFile)
            db->INIFile->WriteString(QStringLiteral("Defaults"), QStringLiteral("Theme"), db->Theme);
    }
    accept();
}

void TThemeTestDlg::CancelBtnClick()
{
    ApplyTheme(FPrevious);
    reject();
}

void TThemeTestDlg::MICloseClick()
{
    reject();
}

bool TThemeTestDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the box closes the dialog; the key goes no further.
    if (event->type() == QEvent::KeyPress) {
        // Watches the box's line edit. Returning true keeps the key from also pressing a default
        // button.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TThemeTestDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    PostWindowMessage(this, WM_QV_RESTOREFOCUS);
}

bool TThemeTestDlg::event(QEvent *event)
{
    if (event->type() == QEvent::Type(QEvent::User + WM_QV_RESTOREFOCUS)) {
        // The dialog may be hidden again before the message arrives; it is then consumed without
        // touching the focus. Selecting the text lets typing replace the name.
        if (isVisible()) {
            ThemeBox->setFocus();
            ThemeBox->lineEdit()->selectAll();
        }
        return true;
    }
    return QDialog::event(event);
}
