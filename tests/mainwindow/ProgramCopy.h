#pragma once
// A copy of the program in a process of its own, for what happens between
// running copies and to a copy that is ended from outside (a signal, a kill):
// this test program started again with only the running test selected. There
// the test finds its role (CopyRole) and plays the copy in the folders of the
// test that started it (CopyFolders: program, user data, autostart), telling
// what it does on its output (SayToTest), which the test that started it reads.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

inline constexpr char ProgramCopyRole[] = "QV_TEST_PROGRAM_COPY";
inline constexpr char ProgramCopyFolders[] = "QV_TEST_PROGRAM_COPY_FOLDERS";
inline constexpr char ProgramCopyArguments[] = "QV_TEST_PROGRAM_COPY_ARGUMENTS";

// The role of this process; empty where it is not a copy.
inline QString CopyRole()
{
    return qEnvironmentVariable(ProgramCopyRole);
}
inline QStringList CopyFolders()
{
    return qEnvironmentVariable(ProgramCopyFolders).split(QLatin1Char('\n'));
}
inline QStringList CopyArguments()
{
    return qEnvironmentVariable(ProgramCopyArguments).split(QLatin1Char('\n'));
}

// One line to the test that started the copy.
inline void SayToTest(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// The running test started again in a process of its own, with what the
// environment adds; what it says on its output is gathered in Output.
class TTestInAProcess {
public:
    explicit TTestInAProcess(const QProcessEnvironment &added)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(added);
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        FProcess.setProcessEnvironment(environment);
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=") + QString::fromUtf8(test->test_suite_name()) + u'.'
                            + QString::fromUtf8(test->name()),
                        QStringLiteral("--gtest_color=no")});
    }
    ~TTestInAProcess()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(10000);
        }
    }
    TTestInAProcess(const TTestInAProcess &) = delete;
    TTestInAProcess &operator=(const TTestInAProcess &) = delete;

    // Waits until the process has said the line (at most a minute).
    bool WaitFor(const QByteArray &line)
    {
        QDeadlineTimer deadline(60000);
        while (!Output.contains(line + '\n')) {
            if (FProcess.state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            FProcess.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
            Output += FProcess.readAll();
        }
        return true;
    }
    // Waits for the process to end (at most a minute).
    bool Finish()
    {
        const bool finished = FProcess.waitForFinished(60000);
        Output += FProcess.readAll();
        return finished;
    }
    // Waits for the process to end (at most a minute); true when it ended by
    // itself with exit code 0.
    bool EndedNormally()
    {
        if (!Finish())
            return false;
        return FProcess.exitStatus() == QProcess::NormalExit && FProcess.exitCode() == 0;
    }
    std::string Said() const { return Output.toStdString(); }

    QByteArray Output;

protected:
    QProcess FProcess;
};

class TProgramCopy : public TTestInAProcess {
public:
    TProgramCopy(const QString &role, const QStringList &folders, const QStringList &arguments = {})
        : TTestInAProcess(environment(role, folders, arguments))
    {
    }
    // Sends the signal to the copy's process.
    bool Signal(int number) const
    {
        const qint64 pid = FProcess.processId();
        return pid > 0 && ::kill(pid_t(pid), number) == 0;
    }

private:
    static QProcessEnvironment environment(const QString &role, const QStringList &folders, const QStringList &arguments)
    {
        QProcessEnvironment added;
        added.insert(QString::fromLatin1(ProgramCopyRole), role);
        added.insert(QString::fromLatin1(ProgramCopyFolders), folders.join(QLatin1Char('\n')));
        added.insert(QString::fromLatin1(ProgramCopyArguments), arguments.join(QLatin1Char('\n')));
        return added;
    }
};
