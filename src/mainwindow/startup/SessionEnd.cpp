#include "mainwindow/startup/SessionEnd.h"

#include "core/dialogs/ProgressBox.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/startup/StartupWindows.h"
#include "platform/widgets/ModalPresenter.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The two ends of the socket that carries a caught signal into the event loop.
int gSignalSocket[2] = {-1, -1};

void onSignal(int number)
{
    // Only what a signal handler may do: one write, errno left as it was.
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(gSignalSocket[0], &byte, 1);
    errno = saved;
}

class TSessionEnd : public QObject {
public:
    static TSessionEnd &Instance()
    {
        static auto *instance = new TSessionEnd;
        return *instance;
    }

    void Request()
    {
        if (FRequested)
            return;
        FRequested = true;
        // Nobody is there to answer: what waits for an answer is cancelled,
        // and no box opens from now on. Long passes stop as by their Cancel.
        AnswerUnattended();
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<TProgressBox *>(window))
                box->Quit = true;
        if (auto *dispatcher = QAbstractEventDispatcher::instance(thread()))
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TSessionEnd::idle,
                    Qt::UniqueConnection);
        // Wakes the loop, which then comes to wait again when it is idle.
        QTimer::singleShot(0, this, [] {});
    }

    void LoopStarts()
    {
        // Called just before the main loop starts: the loop's level is one
        // more than this one (a modal window that its first events open runs
        // a level above it).
        FMainLoopLevel = QThread::currentThread()->loopLevel() + 1;
        if (FRequested)
            QTimer::singleShot(0, this, [] {});
    }

private:
    // The loop is about to wait for events: nothing runs. Once it is the main
    // loop with no modal window over it, the close is posted (it cannot run
    // from inside the wait itself), and it checks once more when it runs.
    void idle()
    {
        if (FClosing)
            return;
        // A modal window opened since (one that does not go through the
        // presenter) is cancelled too, once.
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != FCancelled) {
            FCancelled = modal;
            QMetaObject::invokeMethod(this, [] { AnswerUnattended(); }, Qt::QueuedConnection);
            return;
        }
        if (!mainLoopIdle())
            return;
        FClosing = true;
        QMetaObject::invokeMethod(this, &TSessionEnd::close, Qt::QueuedConnection);
    }
    bool mainLoopIdle() const
    {
        return FMainLoopLevel > 0 && QThread::currentThread()->loopLevel() == FMainLoopLevel
               && !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
    }
    void close()
    {
        if (!mainLoopIdle()) {
            FClosing = false;
            AnswerUnattended();
            return;
        }
        TQVMain *main = StartupWindows().QVMain;
        if (main)
            main->CloseAtSessionEnd();
        else
            QCoreApplication::exit(0);
    }

    bool FRequested = false;
    bool FClosing = false;
    QPointer<QWidget> FCancelled;
    int FMainLoopLevel = 0;
};

} // namespace

void InstallSessionEndSignals()
{
    if (gSignalSocket[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalSocket) != 0)
        return;
    ::fcntl(gSignalSocket[0], F_SETFL, ::fcntl(gSignalSocket[0], F_GETFL) | O_NONBLOCK);
    auto *notifier = new QSocketNotifier(gSignalSocket[1], QSocketNotifier::Read, &TSessionEnd::Instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        while (::read(gSignalSocket[1], &byte, 1) == 1)
            RequestSessionEnd();
    });
    ::fcntl(gSignalSocket[1], F_SETFL, ::fcntl(gSignalSocket[1], F_GETFL) | O_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(number, &action, nullptr);
}

void RequestSessionEnd()
{
    TSessionEnd::Instance().Request();
}

void MainLoopStarts()
{
    TSessionEnd::Instance().LoopStarts();
}
