// First cut of the message layer: plain boxes through the modal presenter.
#include "core/Messages.h"

#include "platform/Exceptions.h"
#include "platform/ModalPresenter.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {
int box(QMessageBox::Icon icon, const QString &caption, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def)
{
    QMessageBox b(icon, caption, text, buttons);
    b.setDefaultButton(def);
    switch (ShowModal(&b)) {
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::YesToAll: return mrAll;
    default: return mrCancel;
    }
}
} // namespace

QString ExceptionMessage(const std::exception *e)
{
    if (!e)
        return QString();
    if (const auto *x = dynamic_cast<const Exception *>(e))
        return x->Message();
    return QString::fromUtf8(e->what());
}

void ErrorMsg(const QString &text)
{
    box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void ErrorMsgExc(const QString &text, const std::exception *e)
{
    ErrorMsg(e ? text + QStringLiteral("\r\n") + ExceptionMessage(e) : text);
}

void InfoMsg(const QString &text)
{
    box(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowInfoAt(int, int, const QString &text) { InfoMsg(text); }
void ErrorMsgHelp(const QString &text, const QString &) { ErrorMsg(text); }
void ErrorMsgExcHelp(const QString &text, const std::exception *e) { ErrorMsgExc(text, e); }
void ErrorMsgHelpSame(const QString &text) { ErrorMsg(text); }
void ErrorMsgDataLoss(const QString &text) { ErrorMsg(text); }
void FatalError(const QString &text, const std::exception *e) { ErrorMsgExc(text, e); }
void SystemErrorMsg(int code, const QString &fileName)
{
    ErrorMsg(QStringLiteral("Windows system error\r\nUnknown system error: %1\r\nFile: %2").arg(code).arg(fileName));
}
void ShowUpgradeInfo(const QString &text) { InfoMsg(text); }

int AskYesNo(const QString &text)
{
    return box(QMessageBox::Question, QStringLiteral("Question"), text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::Yes);
}
int AskYesNoCancel(const QString &text)
{
    return box(QMessageBox::Question, QStringLiteral("Question"), text,
               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
}
int AskYesNoDefaultNo(const QString &text)
{
    return box(QMessageBox::Question, QStringLiteral("Question"), text,
               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
}
int AskQuestion(const QString &text)
{
    return box(QMessageBox::Question, QStringLiteral("Question"), text,
               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll, QMessageBox::Yes);
}

void WriteErrorLog(const QString &) {}
void WriteTerminationMark(const QString &) {}
bool ReadLastTermination(QString &collection, QString &message)
{
    collection = QStringLiteral("Not identified");
    message.clear();
    return false;
}

void SafeProcessMessages(TKeptMessages)
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
