// Another running copy brings this one back from the notification area
// through the open collection's channel.
#include "support/TestPrinters.h"
#include "StartupFixture.h"

#include "mainwindow/startup/RestoreChannel.h"

#include <QLocalSocket>
#include <QTest>

namespace {

using RestoreChannel = StartupFixture;

TEST_F(RestoreChannel, TheOpenCollectionsChannelTakesOnlyItsCommand)
{
    Start(CollectionPath("Tray.kno"));
    QWidget *elementWindow = StartupWindows().ElWind;
    const QString path = Db()->DatabasePath();
    EXPECT_EQ(RestoreChannelName(path), RestoreChannelName(path + ".kno"));
    EXPECT_NE(RestoreChannelName(path), RestoreChannelName(CollectionPath("Other")));

    // Anything but the command is dropped.
    Main()->HideToTray();
    auto send = [&](const QByteArray &bytes) {
        QLocalSocket socket;
        socket.connectToServer(RestoreChannelName(path));
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        QTest::qWait(100);
    };
    send("RESTORE\nRESTORE\n");
    send("restore");
    QTest::qWait(100);
    EXPECT_TRUE(elementWindow->isMinimized() || !elementWindow->isVisible());

    EXPECT_FALSE(RequestRestore(CollectionPath("Other"), 200));
    ASSERT_TRUE(RequestRestore(path));
    EXPECT_TRUE(QTest::qWaitFor([&] { return elementWindow->isVisible() && !elementWindow->isMinimized(); }, 3000));

    // A closed collection has no channel.
    Main()->CloseOldDatabase();
    EXPECT_FALSE(RequestRestore(path, 200));
    Exit();
}

} // namespace
