// The developers' profiler: nesting lines, the timing line of a mark, the
// saved log, a stop without a profiler, and the element window's hidden
// developer buttons.
#include "mainwindow/Profiler.h"
#include "elementwindow/ElWindForm.h"
#include "StartupFixture.h"
#include "platform/ProgramFolder.h"
#include "support/MessageRecorder.h"
#include "support/TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The profiler's clock counts in days, so one second is 1/86400 of a day; adding 2 * Second to it
// shows up in the log as 00:00:02.000.
constexpr double Second = 1.0 / 86400;

TEST(Profiler, NestsMarksAndSavesItsLog)
{
    TMessageRecorder messages;
    double now = 100;
    // The clock reads the local variable by reference, so time stands still except where the test
    // adds to it, and the durations in the log come out exact.
    SetProfilerClock([&now] { return now; });
    QString opened;
    // The opener only notes the path it is given. An empty text therefore means that nothing has
    // been opened yet.
    SetProfilerOpener([&opened](const QString &file) { opened = file; });

    StartProfiler();
    ProfilerMark("Concatenating strings");
    now += 2 * Second;
    ProfilerMark("A mark whose text is longer than thirty characters");
    // Starting while a profiler runs goes one level deeper. It adds a heading to the same log and
    // resets neither the log nor the running total.
    StartProfiler();
    now += 1 * Second;
    ProfilerMark("ok");
    StopProfiler();
    EXPECT_TRUE(ProfilerRunning());
    // The first mark has nothing to be timed against, so it leaves its bare text. Each later mark
    // gives the time since the mark before it and the total since the first: 2 s, then 1 s more
    // for a total of 3 s, counted straight through the nested start. The text fills a field of 30
    // characters, cut or padded, which is why "longer than" ends as "longer th" right against
    // "Duration". Only the nested profiler gets starting and killing lines.
    const QStringList expected = {
        "Concatenating strings",
        "At: A mark whose text is longer thDuration=00:00:02.000      Total=00:00:02.000",
        "===Starting Profiler 2=======",
        "At: ok                            Duration=00:00:01.000      Total=00:00:03.000",
        "===Killing Profiler 2=======",
    };
    EXPECT_EQ(ProfilerLog().join("\n").toStdString(), expected.join("\n").toStdString());
    EXPECT_TRUE(opened.isEmpty());

    // This stop ends the outermost profiler, and only now is the log saved and handed to the
    // opener.
    StopProfiler();
    EXPECT_FALSE(ProfilerRunning());
    EXPECT_EQ(opened, ProfilerLogFile());
    QFile file(opened);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // On disk the lines are UTF-8 with CR LF after each one, the last included; the outer stop has
    // added no line of its own.
    EXPECT_EQ(file.readAll(), (expected.join("\r\n") + "\r\n").toUtf8());
    file.close();
    QFile::remove(opened);
    EXPECT_EQ(messages.Shown(), 0);

    // A stop with no profiler running says so.
    StopProfiler();
    EXPECT_EQ(messages.Last(), "Profiler already dead");
    // Only an upper bound is checked, so the test does not settle whether a surplus stop takes the
    // depth below zero.
    EXPECT_LT(ProfilerDepth(), 1);
    EXPECT_FALSE(ProfilerRunning());
    // A mark without a profiler writes nothing.
    ProfilerMark("nothing");
    // Empty here also shows that the lines of the finished run are gone from memory.
    EXPECT_TRUE(ProfilerLog().isEmpty());
    // Both hooks are global and hold references to locals of this test, so they must be taken out
    // before it returns.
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
    // The path has to be free beforehand: a log left there would keep the folder from being made,
    // and the save would not fail as planned.
    ASSERT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the log should go
    StartProfiler();
    ProfilerMark("ok");
    StopProfiler();
    // A failed save still ends the profiler, so the next start begins at the outermost level
    // again.
    EXPECT_FALSE(ProfilerRunning());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(messages.Shown(), 1);
    EXPECT_TRUE(messages.Last().startsWith("Cannot save the profiler log")) << messages.Last().toStdString();
    // The folder must go, or later tests could not save their log under this path.
    QDir().rmdir(file);
    SetProfilerOpener(nullptr);
}

// The element window's two hidden developer buttons: Profiler times the
// string benchmark over bin/profiler.htm (and says so when it is missing);
// test asks before it rebuilds the priority queue.
class DeveloperButtons : public StartupFixture {
protected:
    void SetUp() override { Start(CollectionPath("Developer.kno")); }
    QToolButton *Button(const char *name) const
    {
        // The cast gives null when the window is missing or of another class. The caller then gets
        // a null button, which the test asserts against before using it.
        auto *form = qobject_cast<TElWindForm *>(StartupWindows().ElWind.data());
        return form ? form->NavBar->findChild<QToolButton *>(QLatin1String(name)) : nullptr;
    }
};

TEST_F(DeveloperButtons, ProfilerTimesTheBenchmarkAndTestAsksFirst)
{
    QToolButton *profiler = Button("ToolButton25");
    QToolButton *test = Button("Test");
    ASSERT_NE(profiler, nullptr);
    ASSERT_NE(test, nullptr);
    EXPECT_TRUE(profiler->isHidden());
    EXPECT_TRUE(test->isHidden());

    // A click from code reaches a hidden button too, as Qt ignores it only on a disabled one. The
    // page does not exist yet, so this first click takes the failing path.
    profiler->click();
    EXPECT_EQ(Messages.Last(), "Cannot open file: " + Program.filePath("bin/profiler.htm"));
    EXPECT_FALSE(ProfilerRunning());

    QFile page(Program.filePath("bin/profiler.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<IMG src=\"a.png\">");
    page.close();
    QString opened;
    SetProfilerOpener([&opened](const QString &file) { opened = file; });
    profiler->click();
    SetProfilerOpener(nullptr);
    EXPECT_FALSE(ProfilerRunning());
    ASSERT_EQ(opened, ProfilerLogFile());
    QFile log(opened);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The CR LF after the last line would give an empty fourth part; skipping empty parts leaves
    // the three marks.
    const QStringList lines = QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
    log.close();
    QFile::remove(opened);
    ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], "Concatenating strings");
    EXPECT_TRUE(lines[1].startsWith("At: UpperCase")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("At: ok")) << lines[2].toStdString();

    const int shown = Messages.Shown();
    // The answer has to be set before the click, because the question is asked and answered while
    // the click is still running.
    Messages.Answer("No");
    test->click();
    ASSERT_EQ(Messages.Shown(), shown + 1);
    EXPECT_TRUE(Messages.Last().startsWith("Do you want to compute an older version of the priority queue?"))
        << Messages.Last().toStdString();
    Exit();
}

} // namespace
