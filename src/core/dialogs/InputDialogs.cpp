/*
 * Asks for a typed value in one modal window and turns the answer into text, a number or a range.
 * The number and range functions format the current value, send it through the one-line mode of
 * inputText, parse the answer and ask again while it is not acceptable. inputText prepares the
 * window before ShowModal and reads the memo after an accepted close. Buttons, Esc, an accepting
 * Enter and closing the window all end in done, which may first ask about unsaved changes.
 * Callers' texts use CR LF line breaks, which are converted on the way in and out.
 */
#include "core/dialogs/InputDialogs.h"

#include "core/text/DateText.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/dialogs/MsgDlg.h"
#include "core/text/NumberDateFormat.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "core/WindowPlacement.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/Numbers.h"
#include "platform/Rounding.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <utility>

// Points at a dialog on the stack of inputText, so it must not be kept beyond the modal run.
TInputDlg *InputDlg = nullptr;

namespace {

const QString CRLF = QStringLiteral("\r\n");
// The key for the saved placement of the multi-line window; the one-line window computes its size
// at its first show and saves nothing.
const QString TextInputPlacement = QStringLiteral("Text Input");

// The OK button's result.
constexpr int InputAccepted = mrYes;

// Space around the controls, in pixels.
constexpr int PromptTop = 10;
constexpr int MemoLeft = 11;
// Twice MemoLeft, so the memo has equal margins at left and right.
constexpr int SideSpace = 22;
// The vertical gaps added up: 10 above the prompt, 10 between prompt and memo, 20 between memo and
// buttons.
constexpr int VerticalSpace = 40;
// StandardWidth less SideSpace. A prompt of exactly 478 pixels gives 478 + 22 = 500, so the width
// does not jump where SetOneLineSize changes from one rule to the other.
constexpr int WidePrompt = 478;
constexpr int StandardWidth = 500;

bool inputText(const QString &caption, const QString &prompt, QString &text, bool shortText)
{
    TInputDlg dialog(Services().ElementWindow().DialogOwner());
    InputDlg = &dialog;
    // Resets the global on every way out, an exception included. Being declared after the dialog,
    // it is destroyed first, so InputDlg is null before the dialog goes away.
    struct Clear {
        ~Clear() { InputDlg = nullptr; }
    } clear;
    dialog.setWindowTitle(caption);
    dialog.SetPrompt(prompt);
    // Must be set before ShowModal, because showEvent chooses size, wrapping and placement by it.
    dialog.ShortText = shortText;
    dialog.Memo1->setPlainText(shortText ? ToOneLineText(text) : text);
    // The text put in by the program does not count as a change; done asks its question by this
    // flag.
    dialog.Memo1->document()->setModified(false);
    bool changed = false;
    SuppressHints(true, changed);
    const int result = ShowModal(&dialog);
    RestoreHints(changed);
    if (result != InputAccepted)
        return false;
    // The caller's text is replaced here, after acceptance. In one-line mode "a", CR LF, "b" was
    // shown with the placeholder between the letters, and the placeholder now becomes CR LF again.
    text = shortText ? FromOneLineText(dialog.MemoText()) : dialog.MemoText();
    return true;
}

// "0" or "0.00..." with Decimals zeros: the value as fixed-point text.
QString fixedFormat(int decimals)
{
    return decimals <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
}

// Limits and reported bounds are written with up to four decimals, whatever number of decimals the
// caller asked for.
QString rangeNumber(double value)
{
    return FormatFloat(QStringLiteral("0.####"), value);
}

} // namespace

QString ToOneLineText(const QString &text)
{
    QString s = text;
    // Replaces the CR LF pair as a unit; a lone CR or LF is left as it is.
    s.replace(CRLF, QString(LineBreakPlaceholder));
    return s;
}

QString FromOneLineText(const QString &text)
{
    QString s = text;
    s.replace(LineBreakPlaceholder, CRLF);
    return s;
}

// ---------------------------------------------------------------------------

TInputDlg::TInputDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InputDlg"));
    setWindowTitle(QStringLiteral("Input text"));
    UseMainWindowFont(this);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // The dialog must see Enter and Esc before the memo does, see eventFilter.
    Memo1->installEventFilter(this);

    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto *row = new QHBoxLayout(ToolBar1);
    row->setContentsMargins(0, 0, 0, 0);
    auto makeButton = [this, row](const char *name, const char *caption, const char *hint) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(caption));
        b->setToolTip(QString::fromLatin1(hint));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Clicking a button leaves the focus in the memo, so if the window stays open after the
        // question in done, typing can go on.
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
        return b;
    };
    // This stretch and the one after the buttons keep them centred at any window width.
    row->addStretch(1);
    OK = makeButton("OK", "&OK", "Accept (Alt+Enter)");
    Cancel = makeButton("Cancel", "&Cancel", "Cancel changes (Esc)");
    row->addStretch(1);
    // Both buttons go through done rather than closing directly, so Cancel also meets the question
    // about unsaved changes.
    connect(OK, &QToolButton::clicked, this, [this] { done(InputAccepted); });
    connect(Cancel, &QToolButton::clicked, this, [this] { done(mrCancel); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    SelectAll1 = PopupMenu1->addAction(QStringLiteral("Select All"));
    SelectAll1->setObjectName(QStringLiteral("SelectAll1"));
    SelectAll1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(SelectAll1, &QAction::triggered, Memo1, &QPlainTextEdit::selectAll);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });

    // Taken after UseMainWindowFont, so that it measures the font the window really uses.
    LineHeight = Label1->fontMetrics().lineSpacing();
    resize(StandardWidth, 300);
}

void TInputDlg::SetPrompt(const QString &prompt)
{
    // The added line breaks give the prompt an empty line above and below, which count in the
    // label's size hint and so in the layout.
    Label1->setText(DisplayText(CRLF + prompt + CRLF));
    Label1->adjustSize();
}

QString TInputDlg::MemoText() const
{
    QString s = Memo1->toPlainText();
    // QPlainTextEdit gives back plain line feeds even for text set with CR LF, so this replacement
    // does not double a carriage return.
    s.replace(u'\n', CRLF);
    return s;
}

void TInputDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Size, selection and placement are set up at the first show; a later show keeps what the user
    // has.
    if (FShownOnce)
        return;
    FShownOnce = true;
    if (ShortText) {
        Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
        Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        SetOneLineSize();
        Memo1->selectAll();
    } else {
        RestoreWindowPlacement(this, TextInputPlacement);
    }
    // The controls have no layout manager, and a resize event need not come when the size is
    // unchanged, so they are placed explicitly.
    LayoutControls();
    Memo1->setFocus();
}

// Computes the height LayoutControls needs to leave the memo one line plus 10 pixels. With a
// LineHeight of 16 the memo gets 26: LayoutControls takes prompt, buttons and VerticalSpace off
// the height again and 26 remain. The two methods must therefore change together.
void TInputDlg::SetOneLineSize()
{
    const QSize prompt = Label1->sizeHint();
    const int memoHeight = LineHeight + 10;
    const int toolBarHeight = ToolBar1->sizeHint().height();
    // A prompt 600 pixels wide gives a window of 622; one of 300 pixels leaves the standard 500.
    const int width = prompt.width() >= WidePrompt ? prompt.width() + SideSpace : StandardWidth;
    resize(width, prompt.height() + memoHeight + VerticalSpace + toolBarHeight);
}

void TInputDlg::LayoutControls()
{
    const QSize prompt = Label1->sizeHint();
    const int toolBarHeight = ToolBar1->sizeHint().height();
    Label1->setGeometry((width() - prompt.width()) / 2, PromptTop, prompt.width(), prompt.height());
    ToolBar1->setGeometry(0, height() - toolBarHeight, width(), toolBarHeight);
    // The limits at 0 keep the memo's size from going negative when the window is smaller than its
    // prompt and buttons.
    Memo1->setGeometry(MemoLeft, prompt.height() + 20, std::max(0, width() - SideSpace),
                       std::max(0, height() - prompt.height() - toolBarHeight - VerticalSpace));
}

void TInputDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

// Saves the multi-line placement when the window loses activation. FClosing holds this back while
// done shows its question or closes the window, since both can deactivate it; done saves the
// placement itself.
bool TInputDlg::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate && !ShortText && FShownOnce && !FClosing)
        SaveWindowPlacement(this, TextInputPlacement);
    return QDialog::event(event);
}

bool TInputDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true below keeps the key from the memo. A plain Enter in multi-line mode falls
    // through to the base class, and the memo then inserts the line break.
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            done(mrCancel);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // One line: Enter accepts. Many lines: Enter starts a new line and
            // Alt+Enter or Ctrl+Enter accept.
            if (ShortText || (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
                done(InputAccepted);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog calls this when the window is closed from its title bar, so that way out gets the same
// result and the same question as Cancel.
void TInputDlg::reject()
{
    done(mrCancel);
}

// The single exit of the window. Cancelling a changed multi-line text asks first: Yes turns the
// cancel into an acceptance, No keeps it, and a third answer leaves the window open with its text.
// One-line mode closes without asking.
void TInputDlg::done(int result)
{
    // Stops a second call while the question is open or the window is closing.
    if (FClosing)
        return;
    if (!ShortText && result != InputAccepted && Memo1->document()->isModified()) {
        FClosing = true;
        const int answer = AskYesNoCancel(QStringLiteral("Save changes?"));
        FClosing = false;
        if (answer == mrYes)
            result = InputAccepted;
        else if (answer != mrNo)
            return; // the window stays open
    }
    // Set again because QDialog::done hides the window, and the deactivation that follows would
    // otherwise save the placement a second time.
    FClosing = true;
    if (!ShortText && FShownOnce)
        SaveWindowPlacement(this, TextInputPlacement);
    QDialog::done(result);
    FClosing = false;
}

// ---------------------------------------------------------------------------

bool InputTextDefault(const QString &Caption, const QString &Prompt, QString &Text)
{
    return inputText(Caption, Prompt, Text, true);
}

bool InputTextDefault2(const QString &Caption, const QString &Prompt, QString &Text)
{
    return inputText(Caption, Prompt, Text, false);
}

bool InputMemoText(const QString &Caption, const QString &Prompt, QString &Text)
{
    return InputTextDefault2(Caption, Prompt, Text);
}

// Surrounding spaces are dropped first, so a text of blanks also reads 0. "#12" reads 12. On
// failure Value keeps what it had.
bool ReadNumberAnswer(const QString &Answer, double &Value)
{
    QString s = Answer.trimmed();
    if (s.isEmpty())
        s = QStringLiteral("0");
    if (s.startsWith(u'#')) {
        s.remove(0, 1);
        if (s.isEmpty())
            s = QStringLiteral("1");
    }
    int code = 0;
    double number = 0;
    StrToFloatAnySep(s, number, code);
    if (code != 0)
        return false;
    Value = number;
    return true;
}

// Asks until the number lies within the limits or the user cancels. Decimals shapes the shown text
// and does not round the answer: with 2 decimals a typed 2.345 is stored in full.
bool GetValue(const QString &Prompt, double &Value, int Decimals, TMaxLimit Max, TMinLimit Min)
{
    try {
        // With crossed limits no number could pass the test below, and cancelling would be the one
        // way out of the loop.
        if (Min.Value > Max.Value) {
            ErrorMsg(QStringLiteral("min>max in GetValue"));
            return false;
        }
        const QString format = fixedFormat(Decimals);
        const QString prompt = Prompt + CRLF + QStringLiteral("[range: ") + FormatFloat(format, Min.Value)
                               + QStringLiteral("..") + FormatFloat(format, Max.Value) + QStringLiteral("]");
        // Declared outside the loop, so after a refused answer the window shows what the user
        // typed, ready to be corrected.
        QString text = FormatFloat(format, Value);
        for (;;) {
            if (!InputTextDefault(QStringLiteral("Input number"), prompt, text))
                return false;
            double number = 0;
            if (ReadNumberAnswer(text, number) && number >= Min.Value && number <= Max.Value) {
                Value = number;
                return true;
            }
        }
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot receive numeric input"));
        return false;
    }
}

bool InputInteger(const QString &Prompt, int &Value, TMaxLimit Max, TMinLimit Min)
{
    double number = Value;
    if (!GetValue(Prompt, number, 0, Max, Min))
        return false;
    // The limits were tested before this rounding, so they should be whole numbers: with a maximum
    // of 9.6, a typed 9.6 passes and becomes 10.
    Value = int(Round(number));
    return true;
}

bool InputRealRange(double &Low, double &High, int Decimals, TMaxLimit Max, TMinLimit Min)
{
    try {
        // Unlike fixedFormat this uses optional digits, so the range text is not padded with
        // zeros.
        const QString format = Decimals <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(Decimals, u'#');
        const QString caption = QStringLiteral("Range [") + rangeNumber(Min.Value) + QStringLiteral("..")
                                + rangeNumber(Max.Value) + QStringLiteral("]");
        double low = Low;
        double high = High;
        for (;;) {
            QString text = FormatFloat(format, low) + u'-' + FormatFloat(format, high);
            if (!InputTextDefault(caption, QStringLiteral("Input range"), text))
                return false;
            // A failed parse still writes the corrected bounds to low and high, and the next round
            // offers them. With limits 1 and 10, "3-50" is reported and the window returns with
            // "3-10". The caller's variables wait for a clean answer.
            if (ParseRangeText(text, low, high, Max, Min)) {
                Low = low;
                High = high;
                return true;
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error choosing range"), &e);
        return false;
    }
}

bool InputRange(int &Low, int &High, TMinLimit Min, TMaxLimit Max)
{
    double low = Low;
    double high = High;
    if (!InputRealRange(low, high, 0, Max, Min))
        return false;
    // As in InputInteger, rounding comes after the limit test.
    Low = int(Round(low));
    High = int(Round(high));
    return true;
}

bool ParseRangeText(const QString &Text, double &Low, double &High, TMaxLimit Max, TMinLimit Min)
{
    bool clean = true;
    auto wrong = [&clean](const QString &what) {
        InfoMsg(QStringLiteral("Wrong value: ") + what);
        clean = false;
    };
    QString s = Text;
    TrimCharSet(s, TCharSet{u' ', u'+', u','}, true, true);
    // The minus sign is also the separator, so a leading one is taken off before the split and put
    // back on the low bound. "-5-3" becomes "5-3", splits into "5" and "3", and gives -5 and 3.
    const bool negative = s.startsWith(u'-');
    if (negative)
        s.remove(0, 1);
    QString lowText = NextToken(s, u'-');
    if (negative)
        lowText.prepend(u'-');
    lowText = lowText.trimmed();
    const QString highText = s.trimmed();

    double low = 0;
    double high = 0;
    if (!TryStrToFloat(lowText, low)) {
        wrong(lowText);
        // The replacement lies on a limit, so the limit check below does not report the same bound
        // twice.
        low = Min.Value;
    }
    if (!TryStrToFloat(highText, high)) {
        wrong(highText);
        high = Max.Value;
    }
    auto limit = [&wrong, Max, Min](double &bound) {
        if (bound > Max.Value) {
            wrong(rangeNumber(bound));
            bound = Max.Value;
        } else if (bound < Min.Value) {
            wrong(rangeNumber(bound));
            bound = Min.Value;
        }
    };
    limit(low);
    limit(high);
    // Bounds in the wrong order are swapped without a message and do not count as a correction:
    // "9-3" gives 3 and 9 and still returns true.
    if (high < low)
        std::swap(low, high);
    low = std::max(low, Min.Value);
    high = std::min(high, Max.Value);
    Low = low;
    High = high;
    return clean;
}
