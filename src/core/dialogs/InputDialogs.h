#pragma once
// The one modal window for a typed value (TInputDlg) and the functions that ask
// for a one-line text, a free multi-line text, a number within limits and a
// range of two numbers within limits. Each validates what the user typed, asks
// again until the value is acceptable or the user cancels, and writes the
// caller's variable only when the user accepts.
//
// Limits are passed as TMaxLimit and TMinLimit, in the order each function
// states, so that a swapped pair does not compile.
#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

struct TMaxLimit {
    explicit TMaxLimit(double value) : Value(value) {}
    double Value;
};
struct TMinLimit {
    explicit TMinLimit(double value) : Value(value) {}
    double Value;
};

// In one-line mode every CR LF of the text is shown as this character.
inline constexpr QChar LineBreakPlaceholder{char16_t(0x00A9)};
// CR LF to the placeholder, and back.
QString ToOneLineText(const QString &text);
QString FromOneLineText(const QString &text);

class TInputDlg : public QDialog {
    Q_OBJECT
public:
    explicit TInputDlg(QWidget *parent = nullptr);

    // Controls.
    QLabel *Label1;          // the prompt, centred
    QPlainTextEdit *Memo1;   // the edited text
    QWidget *ToolBar1;       // at the bottom
    QToolButton *OK, *Cancel;
    QMenu *PopupMenu1;
    QAction *SelectAll1;     // "Select All", Ctrl+A

    // Fields.
    bool ShortText = false; // one-line mode
    int LineHeight = 0;     // one line of the prompt, taken when created

    // The prompt as shown: CR LF + prompt + CR LF.
    void SetPrompt(const QString &prompt);
    // The memo's text with CR LF line breaks (the placeholder left as it is).
    QString MemoText() const;

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LayoutControls();
    void SetOneLineSize();
    bool FShownOnce = false;
    bool FClosing = false;
};

// The input dialog while it is open, else null.
extern TInputDlg *InputDlg;

// One-line mode: true, with Text replaced, when the user accepts.
bool InputTextDefault(const QString &Caption, const QString &Prompt, QString &Text);
// Multi-line mode, same contract. InputMemoText is the same operation.
bool InputTextDefault2(const QString &Caption, const QString &Prompt, QString &Text);
bool InputMemoText(const QString &Caption, const QString &Prompt, QString &Text);

// A typed number: empty reads 0, a leading "#" is dropped and "#" alone reads 1;
// "," and "." both serve as the decimal separator. False for unreadable text.
bool ReadNumberAnswer(const QString &Answer, double &Value);
// A number within [Min, Max] (both ends allowed), shown with Decimals decimals.
bool GetValue(const QString &Prompt, double &Value, int Decimals, TMaxLimit Max, TMinLimit Min);
// GetValue with 0 decimals; Value receives the number rounded (ties to even).
bool InputInteger(const QString &Prompt, int &Value, TMaxLimit Max, TMinLimit Min);
// A range "low-high" within [Min, Max].
bool InputRealRange(double &Low, double &High, int Decimals, TMaxLimit Max, TMinLimit Min);
// InputRealRange with 0 decimals; Low and High receive the rounded bounds.
bool InputRange(int &Low, int &High, TMinLimit Min, TMaxLimit Max);
// Reads "low-high": bounds that cannot be read or lie outside [Min, Max] are
// reported ("Wrong value: ...") and corrected; the bounds are put in order.
// Low and High receive the bounds in every case; true only when no correction
// was needed.
bool ParseRangeText(const QString &Text, double &Low, double &High, TMaxLimit Max, TMinLimit Min);
