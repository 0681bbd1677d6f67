// The developers' profiler: nesting lines, the timing line of a mark, the
// saved log, a stop without a profiler, and the string benchmark's file.
#include "mainwindow/Profiler.h"
#include "platform/ProgramFolder.h"
#include "support/MessageRecorder.h"
#include "support/TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr double Second = 1.0 / 86400;

TEST(Profiler, NestsMarksAndSavesItsLog)
{
    TMessageRecorder messages;
    double now = 100;
    SetProfilerClock([&now] { return now; });
    QString opened;
    SetProfilerOpener([&opened](const QString &file) { opened = file; });

    StartProfiler();
    ProfilerMark("Concatenating strings");
    now += 2 * Second;
    ProfilerMark("A mark whose text is longer than thirty characters");
    StartProfiler();
    now += 1 * Second;
    ProfilerMark("ok");
    StopProfiler();
    EXPECT_TRUE(ProfilerRunning());
    const QStringList expected = {
        "Concatenating strings",
        "At: A mark whose text is longer thDuration=00:00:02.000      Total=00:00:02.000",
        "===Starting Profiler 2=======",
        "At: ok                            Duration=00:00:01.000      Total=00:00:03.000",
        "===Killing Profiler 2=======",
    };
    EXPECT_EQ(ProfilerLog().join("\n").toStdString(), expected.join("\n").toStdString());
    EXPECT_TRUE(opened.isEmpty());

    StopProfiler();
    EXPECT_FALSE(ProfilerRunning());
    EXPECT_EQ(opened, ProfilerLogFile());
    QFile file(opened);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), (expected.join("\r\n") + "\r\n").toUtf8());
    file.close();
    QFile::remove(opened);
    EXPECT_EQ(messages.Shown(), 0);

    // A stop with no profiler running says so.
    StopProfiler();
    EXPECT_EQ(messages.Last(), "Profiler already dead");
    EXPECT_LT(ProfilerDepth(), 1);
    EXPECT_FALSE(ProfilerRunning());
    // A mark without a profiler writes nothing.
    ProfilerMark("nothing");
    EXPECT_TRUE(ProfilerLog().isEmpty());
    SetProfilerClock(nullptr);
    SetProfilerOpener(nullptr);
}

// A log that cannot be written says so and opens nothing.
TEST(Profiler, AFailedSaveSaysSo)
{
    TMessageRecorder messages;
    QString opened;
    SetProfilerOpener([&opened](const QString &file) { opened = file; });
    const QString file = ProfilerLogFile();
    ASSERT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the log should go
    StartProfiler();
    ProfilerMark("ok");
    StopProfiler();
    EXPECT_FALSE(ProfilerRunning());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(messages.Shown(), 1);
    EXPECT_TRUE(messages.Last().startsWith("Cannot save the profiler log")) << messages.Last().toStdString();
    QDir().rmdir(file);
    SetProfilerOpener(nullptr);
}

TEST(Profiler, TheBenchmarkNeedsItsFile)
{
    TMessageRecorder messages;
    QTemporaryDir program;
    const QString previous = ProgramFolder();
    SetProgramFolder(program.path());
    RunStringBenchmark();
    EXPECT_EQ(messages.Last(), "Cannot open file: " + program.path() + "/bin/profiler.htm");
    EXPECT_FALSE(ProfilerRunning());
    SetProgramFolder(previous);
}

} // namespace
