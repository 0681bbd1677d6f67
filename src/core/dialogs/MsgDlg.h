#pragma once
// The program's own message box: a centred, word-wrapped message above a row of
// text buttons, one of them the default that Enter and Space press. The user can
// also copy the message, mail it, report it and, for errors with a help topic,
// search the web for it. The builder functions below make one box per message,
// show it through ShowModal, read the result and free it.
#include "core/Messages.h"
#include "platform/widgets/ModalPresenter.h"

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

// The buttons, in this order.
enum TMsgButton : unsigned { bOK, bCopy, bEMail, bReport, bHelp, bInfo, bYes, bNo, bCancel, bAll, bGoogle };
using TButtons = unsigned; // a set of TMsgButton
constexpr TButtons MsgButtons(std::initializer_list<TMsgButton> buttons)
{
    TButtons set = 0;
    for (TMsgButton b : buttons)
        set |= 1u << b;
    return set;
}
constexpr bool HasButton(TButtons set, TMsgButton b) { return (set >> b) & 1u; }

class TMsgDialog : public QDialog, public TDefaultAnswer {
    Q_OBJECT
public:
    explicit TMsgDialog(QWidget *parent = nullptr);
    ~TMsgDialog() override;

    // Controls.
    QFrame *Bevel1;
    QLabel *MsgLabel;
    QWidget *ToolBar1;
    QToolButton *Ok, *Yes, *No, *All, *Copy, *Search, *Help, *Info, *Report, *EMailBtn, *Cancel;

    // Fields.
    int ButtonWidth = 0;        // the summed widths of the buttons made visible
    int X = -1, Y = -1;         // top left corner on the screen; -1 centres on the work area
    bool AllowEsc = false;      // whether Esc closes the box
    int TheResult = mrCancel;   // changed only by Yes, No, All and Cancel
    TButtons TheButtons = 0;    // the buttons to show
    QToolButton *DefaultButton = nullptr; // the button that Enter and Space press
    QString URL;                // opened by Search, Help, Info and a click on the message

    // The message as given (its line breaks CR LF, LF CR or single).
    void SetMessage(const QString &text);
    const QString &Message() const { return FMessage; }

    QToolButton *Button(TMsgButton b) const;
    TMsgButton ButtonKind(const QToolButton *button) const;
    // Makes btn the default: the previous default is released; btn is shown
    // pressed unless it is OK.
    void MakeDefault(QToolButton *btn);
    // Makes the buttons of TheButtons visible and sums their widths.
    void ShowButtons();
    void OpenLink();
    // Mails the message with the exchange code's error report to address.
    void MailMessage(const QString &address);

    // The default after Tab or Right arrow (forward) or Left arrow, given the
    // visible buttons.
    static TMsgButton NextDefault(TMsgButton current, TButtons visible, bool forward);

    void setVisible(bool visible) override;
    // The default button's answer, as Enter gives it; a default that only
    // closes the box (OK) or does not close it answers as the box would when
    // closed.
    int TakeDefaultAnswer() override;
    void done(int result) override;
    void reject() override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Sizes and places the label and the box by the layout rules.
    void LayoutBox();
    TButtons VisibleButtons() const;

    QString FMessage;
    bool FShown = false;
};

// The message dialog that is showing now, if any.
TMsgDialog *CurrentMsgDialog();

// The message as a label shows it: CR LF, LF CR and single CR become line feeds.
QString DisplayText(const QString &text);

// The query address of the web search engine, ending in the parameter q; a
// program setting. Addresses that are not http or https are refused.
QString SearchEngineAddress();
void SetSearchEngineAddress(const QString &address);
// The search for the exact topic together with the program's name: the engine's
// address, a quote, the topic percent-encoded, a quote and "+Quorvalen".
QString ErrorHelpURL(const QString &topic);

// The support address that the Report button mails error reports to.
QString ErrorReportAddress();

// Builders. The error and fatal builders append the message to the error log
// first. AskQuestion (Yes, No, Cancel, All) is declared with the message layer.
void ShowErrorBox(const QString &text);
void ShowErrorHelpBox(const QString &text, const QString &topic);
int ShowFatalBox(const QString &text);
void ShowInfoBox(const QString &text);
void ShowInfoBoxAt(int x, int y, const QString &text);
int AskYesNoBox(const QString &text);
int AskYesNoCancelBox(const QString &text);
int AskYesNoDefaultNoBox(const QString &text);

// Light cyan, the background of the question boxes.
inline constexpr unsigned MsgLightCyan = 0xD7FFFF; // RGB(215, 255, 255)
