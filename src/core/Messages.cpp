// The message layer: routing of every report to the message sink or to a box,
// the error log, the termination mark, and the guarded message processing.
#include "core/Messages.h"

#include "core/text/DateText.h"
#include "core/dialogs/MsgDlg.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "platform/DateTime.h"
#include "platform/EventHold.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <memory>

// SafeProcessMessages hands its keep bits to the event hold without translating them, so the two
// sets of values must match bit for bit. A value changed on one side alone stops the build here.
static_assert(unsigned(kmKeyboard) == ecKeyboard && unsigned(kmMouse) == ecMouse && unsigned(kmClose) == ecClose
                  && unsigned(kmActivateApp) == ecActivateApp && unsigned(kmUser) == ecUser
                  && unsigned(kmDestroy) == ecDestroy,
              "the kept-message classes are the event classes of the hold");

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString TerminationSection = QStringLiteral("Termination");

TMessageSink *messageSink = nullptr;
bool inSinkReport = false;

// Sends the text to the sink when one is set; false when there is none. A report
// made while the sink itself is reporting goes to a box instead, so that a
// failing sink cannot loop.
bool toSink(const QString &text, bool error)
{
    if (!messageSink || inSinkReport)
        return false;
    inSinkReport = true;
    // A sink that throws still counts as having taken the report: the exception ends here, the
    // flag is cleared below and the caller opens no box.
    try {
        messageSink->Report(text, error);
    } catch (...) {
    }
    inSinkReport = false;
    return true;
}

void toStandardError(const QString &text)
{
    std::fprintf(stderr, "Quorvalen: %s\n", qPrintable(DisplayText(text)));
    std::fflush(stderr);
}

// The last resort when a box cannot be shown: the platform's plain message box,
// or the standard error stream when even that fails.
void lastResort(const QString &text)
{
    try {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        // Qt widgets may be used only on the application's own thread. Without a QApplication, or
        // from a worker thread, the text goes to standard error.
        if (!app || QThread::currentThread() != app->thread()) {
            toStandardError(text);
            return;
        }
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Quorvalen"), text);
        // With its default setting QMessageBox guesses the format, and a message holding tags
        // could be shown as rich text.
        box.setTextFormat(Qt::PlainText);
        box.addButton(QMessageBox::Ok)->setObjectName(QStringLiteral("Ok"));
        ShowModal(&box);
    } catch (...) {
        toStandardError(text);
    }
}

// Turns any exception from a box into false, so that each caller can choose its own fallback and
// nothing escapes to the code that reported.
template <class Show>
bool showGuarded(Show show)
{
    try {
        show();
        return true;
    } catch (...) {
        return false;
    }
}

void errorBox(const QString &text)
{
    if (!showGuarded([&] { ShowErrorBox(text); }))
        lastResort(QStringLiteral("Internal display error #3") + CRLF + text);
}

// When the box fails, the text goes through lastResort first; only then, if stopTimeUpdate is set,
// is the main window's time update switched off. That call has its own guard because the main
// window's services may fail as well.
void infoBox(const QString &text, bool stopTimeUpdate)
{
    if (showGuarded([&] { ShowInfoBox(text); }))
        return;
    lastResort(QStringLiteral("Internal display error #1") + CRLF + text);
    if (stopTimeUpdate) {
        try {
            Services().MainWindow().DisableTimeUpdate();
        } catch (...) {
        }
    }
}

// A question whose box fails answers mrCancel, the code of a box closed without a button. Callers
// must therefore expect 2 even from AskYesNo, which offers only Yes and No.
template <class Ask>
int askGuarded(Ask ask)
{
    try {
        return ask();
    } catch (...) {
        return mrCancel;
    }
}

// The system's own text for an error number; empty when it has none.
QString systemErrorText(int code)
{
    // strerrordesc_np gives null for a number it does not know; the empty string returned then
    // makes SystemErrorMsg supply its own wording.
    const char *desc = ::strerrordesc_np(code);
    return desc ? QString::fromLocal8Bit(desc) : QString();
}

QString terminationFile()
{
    return OwnCopyOf(ProgramPath(QStringLiteral("bin/quorvalen.ini")));
}

// The main settings file: the main window's while it has it open (so that its
// own later writes keep what is written here), else the file read afresh and
// written back by Save.
class TTerminationFile {
public:
    // Exactly one of the two pointers is set after construction: FOwn is created only when the
    // main window has no settings file open, and Ini() relies on that.
    TTerminationFile() : FOpen(Services().MainWindow().INIFile())
    {
        if (!FOpen)
            FOwn = std::make_unique<TMemIniFile>(terminationFile());
    }
    TCustomIniFile &Ini() { return FOpen ? *FOpen : *FOwn; }
    void Save()
    {
        // Only the private copy is written out here. For the main window's open file this does
        // nothing, and the values go out with that window's own writes.
        if (FOwn)
            FOwn->UpdateFile();
    }

private:
    // Borrowed from the main window and not freed here; null means that FOwn holds the file.
    TCustomIniFile *FOpen;
    std::unique_ptr<TMemIniFile> FOwn;
};

} // namespace

TMessageSink *MessageSink()
{
    return messageSink;
}

// Stores the pointer without taking ownership. Null sends reports back to boxes, and a sink must
// be unset before it is destroyed, since toSink would still call it.
void SetMessageSink(TMessageSink *sink)
{
    messageSink = sink;
}

QString DataLossAdvice()
{
    return QStringLiteral("IMPORTANT! To prevent data loss do the following:\n\r"
                          "1. Back up your collection (e.g. with Ctrl+Shift+C)\n\r"
                          "2. Run File : Repair collection (Ctrl+F12)");
}

// The program's own Exception carries a QString, which is taken as it is; the what() of any other
// exception is decoded as UTF-8. Null gives an empty string.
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
    if (toSink(text, true))
        return;
    errorBox(text);
}

void ErrorMsgExc(const QString &text, const std::exception *e)
{
    ErrorMsg(e ? text + CRLF + ExceptionMessage(e) : text);
}

void InfoMsg(const QString &text)
{
    if (toSink(text, false))
        return;
    infoBox(text, true);
}

// Skips toSink, which is the whole difference from InfoMsg.
void ShowInfo(const QString &text)
{
    infoBox(text, true);
}

void ShowInfoAt(int x, int y, const QString &text)
{
    if (!showGuarded([&] { ShowInfoBoxAt(x, y, text); }))
        lastResort(QStringLiteral("Internal display error #1") + CRLF + text);
}

// The topic matters only to the box; when a sink takes the report, the text alone is passed on.
void ErrorMsgHelp(const QString &text, const QString &topic)
{
    if (toSink(text, true))
        return;
    if (!showGuarded([&] { ShowErrorHelpBox(text, topic); }))
        lastResort(QStringLiteral("Internal display error #2") + CRLF + text);
}

void ErrorMsgExcHelp(const QString &text, const std::exception *e)
{
    ErrorMsgHelp(e ? text + CRLF + ExceptionMessage(e) : text, text);
}

void ErrorMsgHelpSame(const QString &text)
{
    ErrorMsgHelp(text, text);
}

void ErrorMsgDataLoss(const QString &text)
{
    ErrorMsgHelp(text + CRLF + CRLF + DataLossAdvice(), text);
}

// The sink gets the bare message. The heading, the hint about Abort and the data-loss advice are
// added for the box only.
void FatalError(const QString &text, const std::exception *e)
{
    const QString message = e ? text + CRLF + ExceptionMessage(e) : text;
    if (toSink(message, true))
        return;
    const QString boxText = QStringLiteral("Fatal error!") + CRLF + CRLF + message + CRLF + CRLF
                            + QStringLiteral("Choose Abort to halt Quorvalen") + CRLF + CRLF + DataLossAdvice()
                            + QStringLiteral("!!!");
    int answer = mrCancel;
    try {
        answer = ShowFatalBox(boxText);
    } catch (...) {
        // No plain-box fallback here: the caller goes on as after Continue.
        toStandardError(boxText);
        return;
    }
    // The Abort button answers mrNo. Any other code, including mrCancel from a box closed another
    // way, lets the caller go on.
    if (answer != mrNo)
        return;
    // The mark is written before the halt, while the program is still running, so that
    // ReadLastTermination finds it at the next start.
    WriteTerminationMark(message);
    try {
        Services().MainWindow().HaltProgram();
    } catch (...) {
    }
}

void SystemErrorMsg(int code, const QString &fileName)
{
    QString description = systemErrorText(code);
    // A number without a system text is still reported: 99999, say, becomes "Unknown system error:
    // 99999".
    if (description.isEmpty())
        description = QStringLiteral("Unknown system error: ") + QString::number(code);
    SystemFailureMsg(description, fileName);
}

void SystemFailureMsg(const QString &failure, const QString &fileName)
{
    ErrorMsg(QStringLiteral("System error") + CRLF + failure + CRLF + QStringLiteral("File: ") + fileName);
}

void ShowUpgradeInfo(const QString &text)
{
    InfoMsg(QStringLiteral("Upgrading to ") + Services().MainWindow().GetBuildString() + CRLF + text);
}

int AskYesNo(const QString &text)
{
    return askGuarded([&] { return AskYesNoBox(text); });
}

int AskYesNoCancel(const QString &text)
{
    return askGuarded([&] { return AskYesNoCancelBox(text); });
}

int AskYesNoDefaultNo(const QString &text)
{
    return askGuarded([&] { return AskYesNoDefaultNoBox(text); });
}

void WriteErrorLog(const QString &text)
{
    static bool writing = false; // a failure reported while logging must not log again
    if (writing)
        return;
    writing = true;
    try {
        const TCollectionContext &collection = Services().Collection();
        QString path = collection.GetReportPath();
        // Without a filespace or a report path there is nowhere to log, and the entry is dropped.
        if (collection.FilespaceExists() && !path.isEmpty()) {
            if (!path.endsWith(u'/'))
                path += u'/';
            path += QStringLiteral("ErrorLog.txt");

            QString message = text;
            // Breaks followed by three spaces must be replaced before plain ones. "A", CR LF,
            // three spaces and "B" become "A .. B"; in the reverse order the three spaces would
            // stay behind the dots.
            message.replace(QStringLiteral("\r\n   "), QStringLiteral(" .. "));
            message.replace(QStringLiteral("\r\n"), QStringLiteral(" .. "));
            // The limit of 500 is applied to the message alone; the time stamp and the build
            // details are added afterwards and are not cut.
            ShortenAndTrim(message, 500);
            const TMainWindowServices &main = Services().MainWindow();
            const QString line = FormatDateTimeLong(Now()) + QStringLiteral(":    ") + message + QStringLiteral(" (")
                                 + main.BuildNumber() + QStringLiteral(", ") + main.BuildDate() + QStringLiteral(")");

            QFile log(path);
            if (OpenLearnerTextForAppending(log)) {
                log.write(LearnerLineBytes(line));
                log.close();
            }
        }
    } catch (...) {
    }
    // Reached after an exception too, so one failed attempt does not switch logging off for the
    // rest of the run.
    writing = false;
}

void WriteTerminationMark(const QString &text)
{
    try {
        TTerminationFile file;
        TCustomIniFile &ini = file.Ini();
        ini.WriteString(TerminationSection, QStringLiteral("Error"), QStringLiteral("1"));
        QString message = text;
        // An INI value has to stay on one line, so the line breaks of the message are replaced
        // before it is stored.
        TrimLineBreaks(message, QStringLiteral(" | "));
        ini.WriteString(TerminationSection, QStringLiteral("Message"), message);
        const TCollectionContext &collection = Services().Collection();
        if (collection.Opened())
            ini.WriteString(TerminationSection, QStringLiteral("Collection"), collection.DatabasePath());
        file.Save();
    } catch (...) {
    }
}

bool ReadLastTermination(QString &collection, QString &message)
{
    // Both results get their no-halt values before anything can fail.
    collection = QStringLiteral("Not identified");
    message.clear();
    try {
        TTerminationFile file;
        TCustomIniFile &ini = file.Ini();
        const bool error = ini.ReadBool(TerminationSection, QStringLiteral("Error"), false);
        message = ini.ReadString(TerminationSection, QStringLiteral("Message"), QString());
        // The collection is looked up only after a recorded halt, which is why "Not known" (a halt
        // without a collection) differs from "Not identified" (no halt).
        if (error)
            collection = ini.ReadString(TerminationSection, QStringLiteral("Collection"), QStringLiteral("Not known"));
        // Reset the mark (nothing to reset when none is set).
        if ((error || !message.isEmpty()) && !Services().MainWindow().INIFileReadOnly()) {
            // This inner guard keeps a failed reset away from the outer catch, which would throw
            // away the halt just read and return false.
            try {
                ini.WriteString(TerminationSection, QStringLiteral("Error"), QStringLiteral("0"));
                ini.WriteString(TerminationSection, QStringLiteral("Message"), QString());
                file.Save();
            } catch (...) {
                // A file that cannot be written keeps its mark, to be reported again.
            }
        }
        return error;
    } catch (...) {
        // A read may have failed after the message was filled in, so both results are put back to
        // go with the false answer.
        collection = QStringLiteral("Not identified");
        message.clear();
        return false;
    }
}

void SafeProcessMessages(TKeptMessages keep)
{
    // Decided once, before any event runs, so that the checks before and after the processing go
    // together even if the title changes meanwhile.
    const bool watchElement = IsProductTitle();
    int oldElement = 0;
    if (watchElement) {
        const TElementWindowServices &window = Services().ElementWindow();
        if (!window.Exists())
            return;
        oldElement = window.TheElement();
    }
    // The mask drops bits outside the known classes. A keep of kmKeyboard | kmMouse (1 + 2 = 3)
    // holds back those two classes and discards the other four; 0 discards all six.
    ProcessEventsHolding(keep & ecAll);
    if (!watchElement)
        return;
    // The window is looked up and tested again because the events just processed may have closed
    // it; there is then no element to compare.
    const TElementWindowServices &window = Services().ElementWindow();
    if (!window.Exists())
        return;
    const int newElement = window.TheElement();
    if (newElement != oldElement) {
        const TCollectionContext &collection = Services().Collection();
        ErrorMsg(QStringLiteral("Element changed while processing messages") + CRLF + QStringLiteral("Old element: ")
                 + collection.ElementDescription(oldElement) + CRLF + QStringLiteral("New element: ")
                 + collection.ElementDescription(newElement));
    }
}

// The call uses up the pending keys, so a loop that polls it must act on the first true: the same
// press is not reported again.
bool EscPressed()
{
    return TakePendingEscape();
}
