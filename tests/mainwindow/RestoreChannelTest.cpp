// Another running copy brings this one back from the notification area
// through the open collection's channel.
#include "support/TestPrinters.h"
#include "StartupFixture.h"

#include "core/WindowMessages.h"
#include "mainwindow/startup/RestoreChannel.h"
#include "support/Unprivileged.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <sys/stat.h>

namespace {

using RestoreChannel = StartupFixture;

// Counts the restore messages that reach the main window, and catches a
// marker posted after them: once the marker arrives, every message posted
// before it has arrived too.
class TRestoreWatch : public QObject {
public:
    // The filter goes with the watch; the window may go first, as the
    // program closes.
    explicit TRestoreWatch(QObject *window) : FWindow(window) { window->installEventFilter(this); }
    int Restores = 0;
    // Posts a marker and waits until it arrives.
    bool Drain()
    {
        FMarked = false;
        if (!FWindow)
            return false;
        QCoreApplication::postEvent(FWindow, new QEvent(MarkerType));
        return QTest::qWaitFor([this] { return FMarked; }, 10000);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != FWindow)
            return false;
        if (event->type() == QEvent::Type(QEvent::User + WM_QV_RESTOREFROMTRAY))
            ++Restores;
        if (event->type() != MarkerType)
            return false;
        FMarked = true;
        return true;
    }

private:
    static inline const QEvent::Type MarkerType = QEvent::Type(QEvent::registerEventType());
    QPointer<QObject> FWindow;
    bool FMarked = false;
};

TEST_F(RestoreChannel, TheOpenCollectionsChannelTakesOnlyItsCommand)
{
    Start(CollectionPath("Tray.kno"));
    QWidget *elementWindow = StartupWindows().ElWind;
    const QString path = Db()->DatabasePath();
    EXPECT_EQ(RestoreChannelName(path), RestoreChannelName(path + ".kno"));
    EXPECT_NE(RestoreChannelName(path), RestoreChannelName(CollectionPath("Other")));
    auto *channel = Main()->findChild<TRestoreChannel *>();
    ASSERT_NE(channel, nullptr);

    // Anything but the command is dropped. Each connection is over once the
    // channel has let go of its end: what it made of the bytes is posted by
    // then, and arrives before a marker posted after it.
    Main()->HideToTray();
    TRestoreWatch watch(Main());
    auto send = [&](const QByteArray &bytes) {
        QLocalSocket socket;
        socket.connectToServer(RestoreChannelName(path));
        ASSERT_TRUE(socket.waitForConnected(2000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !channel->findChildren<QLocalSocket *>().isEmpty(); }, 10000));
        socket.write(bytes);
        ASSERT_TRUE(socket.waitForBytesWritten(2000));
        socket.disconnectFromServer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return channel->findChildren<QLocalSocket *>().isEmpty(); }, 10000));
    };
    send("RESTORE\nRESTORE\n");
    send("restore\n");
    send("RESTORE");
    ASSERT_TRUE(watch.Drain());
    EXPECT_EQ(watch.Restores, 0);
    EXPECT_TRUE(elementWindow->isMinimized() || !elementWindow->isVisible());

    EXPECT_FALSE(RequestRestore(CollectionPath("Other"), 200));
    ASSERT_TRUE(RequestRestore(path));
    EXPECT_TRUE(QTest::qWaitFor([&] { return elementWindow->isVisible() && !elementWindow->isMinimized(); }, 3000));
    ASSERT_TRUE(watch.Drain());
    EXPECT_EQ(watch.Restores, 1);

    // A closed collection has no channel.
    Main()->CloseOldDatabase();
    EXPECT_FALSE(RequestRestore(path, 200));
    Exit();
}

// The channel lies in the user's runtime folder, which nobody else can
// enter: another user can neither listen there first nor knock.
TEST_F(RestoreChannel, OnlyItsUserCanReachTheChannel)
{
    constexpr char Knock[] = "QV_TEST_KNOCK_AT";
    if (qEnvironmentVariableIsSet(Knock)) {
        // Another user's process knocks at the channel.
        QLocalSocket socket;
        socket.connectToServer(qEnvironmentVariable(Knock));
        std::fputs(socket.waitForConnected(2000) ? "knock: connected\n" : "knock: refused\n", stdout);
        std::fflush(stdout);
        return;
    }
    Start(CollectionPath("Tray.kno"));
    ASSERT_TRUE(Db() && Db()->Opened());
    const QString name = RestoreChannelName(Db()->DatabasePath());
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(name));
    const QString folder = QFileInfo(name).absolutePath();
    EXPECT_EQ(folder, RestoreChannelFolder());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    EXPECT_EQ(status.st_uid, ::getuid());
    EXPECT_EQ(status.st_mode & 077, 0u) << "the folder is open to others";

    if (::geteuid() == 0) {
        QProcess other;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(UnprivilegedUserVariable), QStringLiteral("nobody"));
        environment.insert(QString::fromLatin1(Knock), name);
        other.setProcessEnvironment(environment);
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=RestoreChannel.OnlyItsUserCanReachTheChannel")});
        TRestoreWatch watch(Main());
        ASSERT_TRUE(other.waitForFinished(60000));
        const QByteArray said = other.readAll();
        EXPECT_TRUE(said.contains("knock: refused\n")) << said.toStdString();
        ASSERT_TRUE(watch.Drain());
        EXPECT_EQ(watch.Restores, 0);
    }
    Exit();
}

} // namespace
