#pragma once
// The message layer: every error, information and fatal report and every
// yes/no question of the program goes through these functions. A report opens
// a modal box, or, while a progress box is the message sink, becomes a line of
// that box's report. None of them throws.
//
// Error boxes also append a line to the open collection's error log
// (reports/ErrorLog.txt, UTF-8 as the reports: see TextFiles.h). A fatal
// error lets the user halt the program; the halt is recorded in
// bin/quorvalen.ini and read back at the next start.
#include <QString>
#include <exception>

// Result codes of the question boxes. A box closed any other way answers 2.
enum : int {
    mrYes = 6,
    mrNo = 7,
    mrCancel = 2,
    mrAll = 222,
};

// Where reports go while a progress box collects them: every error and
// information report of any code becomes one line of its report.
class TMessageSink {
public:
    virtual ~TMessageSink() = default;
    // An error line (counted as an error) or a plain line.
    virtual void Report(const QString &text, bool error) = 0;
};

// The process-wide message sink: empty at start. Only a progress box sets it
// (when its caller asks for it) and clears it when it is freed.
TMessageSink *MessageSink();
void SetMessageSink(TMessageSink *sink);

// "IMPORTANT! To prevent data loss do the following:", the backup line and the
// repair line, separated by LF CR.
QString DataLossAdvice();

void ErrorMsg(const QString &text);
// Text + CR LF + the exception's message; the text alone when e is null.
void ErrorMsgExc(const QString &text, const std::exception *e = nullptr);
inline void ErrorMsgExc(const QString &text, const std::exception &e) { ErrorMsgExc(text, &e); }
void InfoMsg(const QString &text);
// Always a box, with its top left corner at x, y on the screen.
void ShowInfoAt(int x, int y, const QString &text);
// Always a box, also while a progress box collects the reports: for what the
// learner is to read at once (where a written file went, say).
void ShowInfo(const QString &text);
// An error box whose Search button looks up topic on the web.
void ErrorMsgHelp(const QString &text, const QString &topic);
// ErrorMsgHelp of text + CR LF + the exception's message, with text as the topic.
void ErrorMsgExcHelp(const QString &text, const std::exception *e = nullptr);
void ErrorMsgHelpSame(const QString &text);
// ErrorMsgHelp of text + CR LF CR LF + the data-loss advice, text as the topic.
void ErrorMsgDataLoss(const QString &text);
// A damaged core file: with no sink, the fatal box offers Continue and Abort;
// Abort writes the termination mark and halts the program. With a sink, an
// error line of the report and nothing else.
void FatalError(const QString &text, const std::exception *e = nullptr);
inline void FatalError(const QString &text, const std::exception &e) { FatalError(text, &e); }
// "System error", the system's text for the error number and the file.
void SystemErrorMsg(int code, const QString &fileName);
// The same box for a failure of the system's services that has no error
// number of its own (the desktop could not open a file, say): what failed, in
// words, in place of the system's text.
void SystemFailureMsg(const QString &failure, const QString &fileName);
// "Upgrading to " + the build string + CR LF + text, as information.
void ShowUpgradeInfo(const QString &text);

// Question boxes (always a box): the code of the pressed button. AskYesNo has
// Yes and No (Esc does nothing); AskYesNoCancel adds Cancel; AskYesNoDefaultNo
// makes No the default; AskQuestion adds All.
int AskYesNo(const QString &text);
int AskYesNoCancel(const QString &text);
int AskYesNoDefaultNo(const QString &text);
int AskQuestion(const QString &text);

// Appends one line to the open collection's error log; nothing while no
// collection is open. Failures are silent.
void WriteErrorLog(const QString &text);
// Records a fatal halt in the Termination section of bin/quorvalen.ini.
// Failures are silent.
void WriteTerminationMark(const QString &text);
// True when the last run ended by a fatal halt; resets the mark unless the main
// settings file is read-only. collection is "Not identified" when there was no
// halt, "Not known" when the halt recorded none.
bool ReadLastTermination(QString &collection, QString &message);

// The message of any exception as the boxes show it.
QString ExceptionMessage(const std::exception *e);

// Classes of pending input and program messages that SafeProcessMessages can
// hold back and re-post (the others are discarded).
enum TKeptMessage : unsigned {
    kmKeyboard = 1u << 0,
    kmMouse = 1u << 1,
    kmClose = 1u << 2,
    kmActivateApp = 1u << 3,
    kmUser = 1u << 4,
    kmDestroy = 1u << 5,
};
using TKeptMessages = unsigned;

// Lets pending painting and timers run while input and the program's own
// messages wait: those of the classes in keep are posted again afterwards, in
// order; the others are discarded. While the application is titled as the
// program, does nothing when there is no element window, and reports when the
// displayed element changed meanwhile.
void SafeProcessMessages(TKeptMessages keep);

// Takes the pending keyboard input: true at the first press of Esc (the keys
// before it and the Esc itself are dropped), false when there is none.
bool EscPressed();
