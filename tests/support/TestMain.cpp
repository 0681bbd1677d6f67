// Test main: one offscreen application for the whole test program, US English
// number formats, the services every test starts from, and the embedded
// browser without its sandbox when running as root (as CI does). A test that
// runs again as an unprivileged user (Unprivileged.h) drops to it first. The
// user's data and config folders are temporary folders of the run, so that
// nothing a test does reaches the real home (the program folder follows them
// where a test does not set its own).
#include "platform/Locale.h"
#include "platform/web/WebBridge.h"
#include "support/ServiceDoubles.h"
#include "support/Unprivileged.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    DropPrivilegesWhenAsked();
    QTemporaryDir userFolders;
    qputenv("XDG_DATA_HOME", QFile::encodeName(userFolders.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(userFolders.filePath(QStringLiteral("config"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareWebEngine();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    ForceUsEnglishFormatting();
    InstallTestServices();
    return RUN_ALL_TESTS();
}
