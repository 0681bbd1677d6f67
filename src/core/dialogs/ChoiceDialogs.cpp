/*
 * Asks the user to pick one of several alternatives or to tick a set of options, and hands back
 * the caller's keys or letters. A call such as ShowChoices builds its dialog on the stack, fills
 * it, runs it modally and copies TheResult only when it was accepted. Layout waits until the
 * window is shown, because its height follows from the message and the number of captions. Each
 * dialog filters its controls' key presses for one-key selection. Both record in ChoiceX and
 * ChoiceY where they closed, and placeWindow reads these for the next one.
 */
#include "core/dialogs/ChoiceDialogs.h"

#include "core/dialogs/InputDialogs.h"
#include "core/Messages.h"
#include "core/dialogs/MsgDlg.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "core/WindowPlacement.h"
#include "platform/widgets/ScreenPlacement.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/widgets/ModalPresenter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

int ChoiceX = 0;
int ChoiceY = 0;
TChoicesDlg *ChoicesDlg = nullptr;
TChecksDlg *ChecksDlg = nullptr;

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr int MaxChoices = 255;

// Sizes in pixels.
constexpr int ClientWidth = 440;
constexpr int Margin = 12;
constexpr int MessageTop = 12;
constexpr int ButtonWidth = 90;

// Only a to z change, by the fixed distance of 32 between the cases: 'a' (97) becomes 'A' (65).
// Other characters, accented letters included, come back as they are, so key matching does not
// depend on the locale.
QChar upperAZ(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
}

QChar lowerAZ(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

// The question above the controls, word-wrapped.
QLabel *makeMessageLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("MessageLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The remembered position, or the centre of the screen when there is none.
void placeWindow(QWidget *w)
{
    // Only the pair 0, 0 counts as no position, so a window at the left edge with ChoiceX 0 and
    // ChoiceY 200 is still put back there.
    if (ChoiceX != 0 || ChoiceY != 0) {
        MoveWindowTo(w, QPoint(ChoiceX, ChoiceY));
        return;
    }
    CentreOnScreen(w);
}

// The buttons in a row at top, right-aligned, with the last one first.
void placeButtons(const QList<QPushButton *> &buttons, int top)
{
    // The row is filled from the right edge inwards: with a width of 440 and a margin of 12, three
    // buttons start at 338, 240 and 142. For {CopyBtn, Cancel, OK} this puts OK leftmost.
    int left = ClientWidth - Margin;
    for (QPushButton *b : buttons) {
        left -= ButtonWidth;
        b->setGeometry(left, top, ButtonWidth, b->sizeHint().height());
        left -= 8;
    }
}

bool isPlainKey(const QKeyEvent *key)
{
    return !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The remembered position set to none for one call, and restored after it.
class TCentred {
public:
    // Both must be 0 for placeWindow to centre the window. The closing dialog writes its own
    // position into them, which the destructor then overwrites, so the object has to outlive the
    // modal call.
    TCentred() : FX(ChoiceX), FY(ChoiceY) { ChoiceX = ChoiceY = 0; }
    ~TCentred()
    {
        ChoiceX = FX;
        ChoiceY = FY;
    }
    TCentred(const TCentred &) = delete;
    TCentred &operator=(const TCentred &) = delete;

private:
    int FX, FY;
};

} // namespace

bool IsCheckedLetter(QChar letter)
{
    return letter >= u'A' && letter <= u'Z';
}

// The result has the length of Variables, and positions beyond the end of Checked keep their case.
// For example "aBc" with true, false, true gives "AbC". A character outside the letters A to Z has
// no case to set here and stays the same whether checked or not.
QString CheckedLetters(const QString &Variables, const QList<bool> &Checked)
{
    QString result = Variables;
    for (qsizetype i = 0; i < result.size() && i < Checked.size(); ++i)
        result[i] = Checked[i] ? upperAZ(result[i]) : lowerAZ(result[i]);
    return result;
}

// Compares the first character of each caption as it stands and passes over empty captions. With
// "Alpha" and "Apple" the key a gives 0, so a second caption with the same initial is not reached
// by its letter.
int OptionOfKey(QChar key, const QStringList &Captions)
{
    const QChar k = upperAZ(key);
    for (qsizetype i = 0; i < Captions.size(); ++i)
        if (!Captions[i].isEmpty() && upperAZ(Captions[i][0]) == k)
            return int(i);
    return -1;
}

int ChoiceOfAccelerator(QChar key, const QStringList &Captions)
{
    const QChar k = upperAZ(key);
    for (qsizetype i = 0; i < Captions.size(); ++i) {
        const QString &c = Captions[i];
        // The loop goes on only past a doubled ampersand, skipping both characters: in "A && &B"
        // it moves from position 2 to 5 and compares B. The bound p + 1 < c.size() keeps a lone
        // '&' at the end of a caption from being read past.
        for (qsizetype p = c.indexOf(u'&'); p >= 0 && p + 1 < c.size(); p = c.indexOf(u'&', p + 2)) {
            if (c[p + 1] == u'&')
                continue; // "&&" is a plain ampersand
            if (upperAZ(c[p + 1]) == k)
                return int(i);
            // The first single '&' decides for this caption; later ones do not count.
            break;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// The choice window.

TChoicesDlg::TChoicesDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChoicesDlg"));
    setWindowTitle(QStringLiteral("Choices"));
    UseMainWindowFont(this);

    MessageLabel = makeMessageLabel(this);

    RadioGroup1 = new QGroupBox(QStringLiteral("Select one of the following:"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));

    OK = NamedButton(this, "OK", QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = NamedButton(this, "Cancel", QStringLiteral("Cancel"));
    CopyBtn = NamedButton(this, "CopyBtn", QStringLiteral("Copy"));
    CopyBtn->setToolTip(QStringLiteral("Copy the above texts into the clipboard"));
    connect(OK, &QPushButton::clicked, this, &TChoicesDlg::OKClick);
    connect(Cancel, &QPushButton::clicked, this, [this] {
        TheResult.clear();
        done(QDialog::Rejected);
    });
    connect(CopyBtn, &QPushButton::clicked, this, &TChoicesDlg::CopyClick);
    for (QWidget *w : {static_cast<QWidget *>(OK), static_cast<QWidget *>(Cancel), static_cast<QWidget *>(CopyBtn)})
        w->installEventFilter(this);
}

// May be called again, as the old radio buttons are deleted first. Choices and TheChoices are
// filled from the same captions and must stay index for index alike, because eventFilter uses an
// index found in TheChoices to pick from Choices.
void TChoicesDlg::SetChoices(const QString &Message, const QStringList &Names, const QStringList &Captions)
{
    MessageLabel->setText(DisplayText(Message));
    TheNames = Names;
    TheChoices = Captions;
    qDeleteAll(Choices);
    Choices.clear();
    for (qsizetype i = 0; i < Captions.size(); ++i) {
        auto *b = new QRadioButton(Captions[i], RadioGroup1);
        b->setObjectName(QStringLiteral("Choice%1").arg(i + 1));
        b->installEventFilter(this);
        Choices << b;
    }
    if (!Choices.isEmpty())
        Choices.first()->setChecked(true);
}

int TChoicesDlg::ItemIndex() const
{
    for (qsizetype i = 0; i < Choices.size(); ++i)
        if (Choices[i]->isChecked())
            return int(i);
    return -1;
}

// Places everything from top to bottom, each part starting below the one before. heightForWidth
// gives the wrapped message's height at the text width of 416 pixels (440 less two margins), so a
// long question pushes the rest down.
void TChoicesDlg::LayoutWindow()
{
    const int lineHeight = fontMetrics().height() + 5;
    const int textWidth = ClientWidth - 2 * Margin;
    const int messageHeight = MessageLabel->heightForWidth(textWidth);
    MessageLabel->setGeometry(Margin, MessageTop, textWidth, messageHeight);
    const int groupTop = MessageTop + messageHeight + 15;
    const int groupHeight = lineHeight * int(Choices.size()) + 50;
    RadioGroup1->setGeometry(Margin, groupTop, textWidth, groupHeight);
    // Comes to half of the 50 spare pixels, 25: with three choices and a line height of 20 the
    // group is 110 high and the buttons sit at 25, 45 and 65.
    const int firstTop = (groupHeight - lineHeight * int(Choices.size())) / 2;
    for (qsizetype i = 0; i < Choices.size(); ++i)
        Choices[i]->setGeometry(10, firstTop + int(i) * lineHeight, textWidth - 20, lineHeight);
    const int buttonTop = groupTop + groupHeight + 11;
    placeButtons({CopyBtn, Cancel, OK}, buttonTop);
    setFixedSize(ClientWidth, buttonTop + OK->sizeHint().height() + 18);
}

void TChoicesDlg::showEvent(QShowEvent *event)
{
    // The size must be final before the window is placed, because centring depends on it.
    LayoutWindow();
    placeWindow(this);
    QDialog::showEvent(event);
    if (!Choices.isEmpty())
        Choices.first()->setFocus();
}

// Returning true ends the event here, so the focused control does not act on the same key. An
// accelerator letter works without Alt and only moves the selection; the window stays open until
// it is accepted.
bool TChoicesDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees key presses before its controls.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Space accepts the alternative now selected instead of clicking the focused control.
        if (key->key() == Qt::Key_Space && isPlainKey(key)) {
            OKClick();
            return true;
        }
        // A letter picks the alternative that marks it as its accelerator.
        if (isPlainKey(key) && key->text().size() == 1) {
            const int i = ChoiceOfAccelerator(key->text()[0], TheChoices);
            if (i >= 0) {
                Choices[i]->setChecked(true);
                Choices[i]->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// TheResult is set before done, which keeps it only for an accepted window. With nothing selected,
// or no name at the selected index, it is empty.
void TChoicesDlg::OKClick()
{
    const int i = ItemIndex();
    TheResult = i >= 0 && i < TheNames.size() ? TheNames[i] : QString();
    done(QDialog::Accepted);
}

void TChoicesDlg::CopyClick()
{
    QString text = MessageLabel->text() + CRLF + CRLF;
    for (const QString &c : TheChoices)
        text += c + CRLF;
    QGuiApplication::clipboard()->setText(text);
}

// QDialog brings Escape and the title bar's close button here through reject, so these ways out
// also clear the result and record the position. The place is read before QDialog::done hides the
// window.
void TChoicesDlg::done(int result)
{
    if (result != QDialog::Accepted)
        TheResult.clear();
    ChoiceX = WindowPlace(this).x();
    ChoiceY = WindowPlace(this).y();
    QDialog::done(result);
}

// ---------------------------------------------------------------------------
// The check window.

TChecksDlg::TChecksDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChecksDlg"));
    setWindowTitle(QStringLiteral("Select"));
    UseMainWindowFont(this);

    MessageLabel = makeMessageLabel(this);

    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->installEventFilter(this);

    OK = NamedButton(this, "OK", QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = NamedButton(this, "Cancel", QStringLiteral("Cancel"));
    connect(OK, &QPushButton::clicked, this, &TChecksDlg::OKClick);
    connect(Cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    OK->installEventFilter(this);
    Cancel->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MISelectAll = PopupMenu1->addAction(QStringLiteral("Select All"));
    MISelectAll->setObjectName(QStringLiteral("MISelectAll"));
    MISelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    InvSelectAll1 = new QAction(QStringLiteral("Inv: Select All"), this);
    InvSelectAll1->setObjectName(QStringLiteral("InvSelectAll1"));
    InvSelectAll1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
    // As an action of the window itself, the menu entry can answer Ctrl+A while the menu is
    // closed. InvSelectAll1 is not put into the menu and is reached by key only.
    addAction(MISelectAll);
    addAction(InvSelectAll1);
    connect(MISelectAll, &QAction::triggered, this, &TChecksDlg::SelectAllClick);
    connect(InvSelectAll1, &QAction::triggered, this, &TChecksDlg::SelectAllClick);
    CheckListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(CheckListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(CheckListBox1->viewport()->mapToGlobal(at)); });
}

// Row i of the list, letter i of Variables and caption i belong together, and OKClick reads the
// rows in the same order. "aB" with two captions opens with only the second ticked; a caption
// without a letter opens unticked.
void TChecksDlg::SetChecks(const QString &Message, const QString &Variables, const QStringList &Captions)
{
    MessageLabel->setText(DisplayText(Message));
    TheVariables = Variables;
    TheChoices = Captions;
    CheckListBox1->clear();
    for (qsizetype i = 0; i < Captions.size(); ++i) {
        auto *item = new QListWidgetItem(Captions[i], CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(i < Variables.size() && IsCheckedLetter(Variables[i]) ? Qt::Checked : Qt::Unchecked);
    }
    if (CheckListBox1->count() > 0)
        CheckListBox1->setCurrentRow(0);
}

bool TChecksDlg::Checked(int index) const
{
    const QListWidgetItem *item = CheckListBox1->item(index);
    return item && item->checkState() == Qt::Checked;
}

void TChecksDlg::SetChecked(int index, bool on)
{
    if (QListWidgetItem *item = CheckListBox1->item(index))
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TChecksDlg::SelectAllClick()
{
    for (int i = 0; i < CheckListBox1->count(); ++i)
        SetChecked(i, true);
}

void TChecksDlg::LayoutWindow()
{
    const int lineHeight = fontMetrics().height() + 10;
    const int textWidth = ClientWidth - 2 * Margin;
    const int messageHeight = MessageLabel->heightForWidth(textWidth);
    MessageLabel->setGeometry(Margin, MessageTop, textWidth, messageHeight);
    // Every option is one whole row inside the frame: a row as wide as the
    // frame would call up a horizontal scroll bar that covers the last one.
    CheckListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int rowWidth = textWidth - 2 * CheckListBox1->frameWidth();
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setSizeHint(QSize(rowWidth, lineHeight));
    const int listTop = MessageTop + messageHeight + 20;
    // Rows times line height plus the frame at top and bottom is what the list needs to show all
    // its rows without scrolling.
    const int listHeight = lineHeight * CheckListBox1->count() + 2 * CheckListBox1->frameWidth();
    CheckListBox1->setGeometry(Margin, listTop, textWidth, listHeight);
    const int buttonTop = listTop + listHeight + 11;
    placeButtons({Cancel, OK}, buttonTop);
    setFixedSize(ClientWidth, buttonTop + OK->sizeHint().height() + 18);
}

void TChecksDlg::showEvent(QShowEvent *event)
{
    LayoutWindow();
    placeWindow(this);
    QDialog::showEvent(event);
    CheckListBox1->setFocus();
}

bool TChecksDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees key presses before its controls: a letter toggles the
    // first option whose caption starts with it.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        if (key->key() == Qt::Key_A && (mods == Qt::ControlModifier || mods == Qt::AltModifier)) {
            SelectAllClick(); // as the menu's shortcuts do
            return true;
        }
        // Space is left to the list, which toggles its current row with it.
        if (isPlainKey(key) && key->text().size() == 1 && key->key() != Qt::Key_Space) {
            const int i = OptionOfKey(key->text()[0], TheChoices);
            if (i >= 0) {
                SetChecked(i, !Checked(i));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TChecksDlg::OKClick()
{
    QList<bool> checks;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        checks << Checked(i);
    TheResult = CheckedLetters(TheVariables, checks);
    done(QDialog::Accepted);
}

void TChecksDlg::done(int result)
{
    if (result != QDialog::Accepted)
        TheResult.clear();
    ChoiceX = WindowPlace(this).x();
    ChoiceY = WindowPlace(this).y();
    QDialog::done(result);
}

// ---------------------------------------------------------------------------

void ShowChoices(const QString &Message, const QStringList &Keys, QString &Result, const QStringList &Captions)
{
    Result.clear();
    if (Keys.size() != Captions.size() || Keys.size() > MaxChoices) {
        ErrorMsg(QStringLiteral("Wrong choices parameters"));
        return;
    }
    TChoicesDlg dialog(Services().ElementWindow().DialogOwner());
    // Points to an object on the stack, so it must be set back to null before this function
    // returns.
    ChoicesDlg = &dialog;
    dialog.SetChoices(Message, Keys, Captions);
    if (ShowModal(&dialog) == QDialog::Accepted)
        Result = dialog.TheResult;
    ChoicesDlg = nullptr;
}

void ShowChoicesCentered(const QString &Message, const QStringList &Keys, QString &Result,
                         const QStringList &Captions)
{
    TCentred centred;
    ShowChoices(Message, Keys, Result, Captions);
}

// The keys are the line numbers as text, so choosing the third line gives "3" and returns 3.
// Besides cancelling, -1 covers an empty list and one of more than 255 lines, for which
// ShowChoices leaves the result empty.
int ChooseFromList(const QString &Message, const QStringList &List)
{
    QStringList keys;
    for (qsizetype i = 1; i <= List.size(); ++i)
        keys << QString::number(i);
    QString result;
    ShowChoices(Message, keys, result, List);
    return result.isEmpty() ? -1 : result.toInt();
}

// With no options at all an accepted window also gives an empty Result, so emptiness tells Cancel
// from OK only when there is at least one option.
void ChooseChecks(const QString &Message, const QString &Variables, const QStringList &Captions, QString &Result)
{
    Result.clear();
    if (Variables.size() != Captions.size()) {
        ErrorMsg(QStringLiteral("Wrong selection parameters:") + CRLF + Variables);
        return;
    }
    TChecksDlg dialog(Services().ElementWindow().DialogOwner());
    ChecksDlg = &dialog;
    dialog.SetChecks(Message, Variables, Captions);
    if (ShowModal(&dialog) == QDialog::Accepted)
        Result = dialog.TheResult;
    ChecksDlg = nullptr;
}

void ChooseChecksCentered(const QString &Message, const QString &Variables, const QStringList &Captions,
                          QString &Result)
{
    TCentred centred;
    ChooseChecks(Message, Variables, Captions, Result);
}

bool ChooseCodePage(int &CodePage)
{
    const QChar dash(0x2014);
    const struct {
        const char *key;
        const char *caption; // "%1" stands for the dash
        int codePage;
    } table[] = {
        {"O", "English (old Quorvalens)", 1252},
        {"A", "1250 %1 Central and East European Latin", 1250},
        {"B", "1251 %1 Cyrillic", 1251},
        {"C", "1252 %1 West European Latin", 1252},
        {"D", "1253 %1 Greek", 1253},
        {"E", "1254 %1 Turkish", 1254},
        {"F", "1255 %1 Hebrew", 1255},
        {"G", "1256 %1 Arabic", 1256},
        {"H", "1257 %1 Baltic", 1257},
        {"I", "1258 %1 Vietnamese", 1258},
        {"J", "874 %1 Thai", 874},
        {"K", "932 %1 Japanese", 932},
        {"L", "936 %1 Simplified Chinese", 936},
        {"M", "949 %1 Korean", 949},
        {"N", "950 %1 Traditional Chinese", 950},
    };
    QStringList keys, captions;
    for (const auto &row : table) {
        keys << QString::fromLatin1(row.key);
        const QString caption = QString::fromLatin1(row.caption);
        // arg is used only where there is a marker, since QString::arg warns about a string
        // without one.
        captions << (caption.contains(QLatin1String("%1")) ? caption.arg(dash) : caption);
    }
    keys << QStringLiteral("8") << QStringLiteral("9");
    captions << QStringLiteral("Other") << QStringLiteral("Cancel");

    QString key;
    ShowChoices(QStringLiteral("Choose a code page for conversion to Unicode"), keys, key, captions);
    if (key.isEmpty() || key == QLatin1String("9"))
        return false;
    if (key == QLatin1String("8")) {
        // The number is typed into a copy that starts at the current CodePage; the caller's value
        // changes only after the input was confirmed.
        int typed = CodePage;
        if (!InputInteger(QStringLiteral("Provide Code Page"), typed, TMaxLimit(65001), TMinLimit(37)))
            return false;
        CodePage = typed;
        return true;
    }
    for (const auto &row : table)
        if (key == QLatin1String(row.key)) {
            CodePage = row.codePage;
            return true;
        }
    return false;
}

// The letter marked in each caption equals its key, so pressing D selects the alternative that
// returns "D" after OK. The third alternative gives "C", while the Cancel button or Escape leaves
// Mode empty, so a caller meets both forms of cancelling.
void ChooseTemplateDeleteMode(QString &Mode)
{
    ShowChoices(QStringLiteral("How should the delete affect the elements?"),
                {QStringLiteral("I"), QStringLiteral("D"), QStringLiteral("C")}, Mode,
                {QStringLiteral("Retain the looks: &Impose the template on elements that use it"),
                 QStringLiteral("Restore old looks: &Detach the template from elements that use it"),
                 QStringLiteral("&Cancel")});
}
