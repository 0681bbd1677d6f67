#pragma once
// The message layer: every error, information and fatal report and every
// yes/no question of the program goes through these functions. A report opens
// a modal box, or, while a progress box is the message sink, becomes a line of
// that box's report. None of them throws.
#include <QString>
#include <exception>

// Result codes of the question boxes. A box closed any other way answers 2.
enum : int {
    mrYes = 6,
    mrNo = 7,
    mrCancel = 2,
    mrAll = 222,
};

void ErrorMsg(const QString &text);
// Text + CR LF + the exception's message; the text alone when e is null.
void ErrorMsgExc(const QString &text, const std::exception *e = nullptr);
inline void ErrorMsgExc(const QString &text, const std::exception &e) { ErrorMsgExc(text, &e); }
void InfoMsg(const QString &text);
void ShowInfoAt(int x, int y, const QString &text);
void ErrorMsgHelp(const QString &text, const QString &topic);
void ErrorMsgExcHelp(const QString &text, const std::exception *e = nullptr);
void ErrorMsgHelpSame(const QString &text);
void ErrorMsgDataLoss(const QString &text);
void FatalError(const QString &text, const std::exception *e = nullptr);
void SystemErrorMsg(int code, const QString &fileName);
void ShowUpgradeInfo(const QString &text);

int AskYesNo(const QString &text);
int AskYesNoCancel(const QString &text);
int AskYesNoDefaultNo(const QString &text);
int AskQuestion(const QString &text);

void WriteErrorLog(const QString &text);
void WriteTerminationMark(const QString &text);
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

void SafeProcessMessages(TKeptMessages keep);
