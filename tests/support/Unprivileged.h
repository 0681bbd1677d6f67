#pragma once
// Permission bits do not bind root, and CI runs the tests as root. A test that
// needs a file or folder that cannot be written runs its body as the
// unprivileged user "nobody" instead: it starts this test program again with
// only itself selected, and the new process drops to that user before it does
// anything else (the test main calls DropPrivilegesWhenAsked first), so that
// the fixture's files are that user's own and the bits bind.
//
//     TEST_F(Suite, AFolderThatCannotBeWritten)
//     {
//         if (RanAsUnprivilegedUser())
//             return;
//         ... the test's body ...
//     }
#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

// The variable that asks a test program to drop to the user it names.
inline constexpr char UnprivilegedUserVariable[] = "QV_TEST_UNPRIVILEGED_USER";

// Called first in main, while the process has one thread: a process started by
// RanAsUnprivilegedUser becomes that user for good (groups, group and user),
// and ends with code 3 when it cannot.
inline void DropPrivilegesWhenAsked()
{
    const QByteArray user = qgetenv(UnprivilegedUserVariable);
    if (user.isEmpty() || ::geteuid() != 0)
        return;
    const passwd *entry = ::getpwnam(user.constData());
    const uid_t uid = entry ? entry->pw_uid : 65534;
    const gid_t gid = entry ? entry->pw_gid : 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0
        || ::setuid(0) == 0)
        ::_exit(3);
    // The home folder of root is closed to the user now.
    qputenv("HOME", "/tmp");
    qunsetenv("XDG_RUNTIME_DIR");
}

// False where the test's body is to run: in the process that dropped to the
// unprivileged user, and whenever the program does not run as root. As root,
// runs the current test in such a process, adds a failure unless it ran and
// passed there (skipping counts as a failure), and gives true: the body has
// run, as that user.
inline bool RanAsUnprivilegedUser()
{
    if (::geteuid() != 0)
        return false;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(UnprivilegedUserVariable), QStringLiteral("nobody"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + name, QStringLiteral("--gtest_color=no")});
    const bool ended = child.waitForStarted(-1) && child.waitForFinished(-1);
    const QByteArray output = child.readAll();
    EXPECT_TRUE(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << "the test as user nobody (exit code " << child.exitCode() << "):\n"
        << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.") && !output.contains("[  SKIPPED ]"))
        << "the test did not run as user nobody:\n"
        << output.toStdString();
    return true;
}
