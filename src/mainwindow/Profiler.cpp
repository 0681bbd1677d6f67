// The developers' timing profiler and the two commands behind the element
// window's hidden developer buttons.
#include "mainwindow/Profiler.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/numeric/Stopwatch.h"
#include "core/text/StrUtils.h"
#include "memory/priority/PriorityQueueBuild.h"
#include "platform/DateTime.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <memory>

namespace {

// Log is set only while a profile runs, and that is what ProfilerRunning tests; Depth counts
// nested starts. Start and Previous are clock readings in days and mean nothing until the first
// mark has been made.
struct TProfiler {
    int Depth = 0;
    std::unique_ptr<QStringList> Log;
    bool FirstMark = false;
    double Start = 0;
    double Previous = 0;
};

TProfiler &profiler()
{
    static TProfiler p;
    return p;
}

std::function<double()> &profilerClock()
{
    static std::function<double()> c;
    return c;
}

std::function<void(const QString &)> &opener()
{
    static std::function<void(const QString &)> o;
    return o;
}

double now()
{
    // An empty function means that no replacement clock is installed, so the real time is used.
    return profilerClock() ? profilerClock()() : double(Now());
}

} // namespace

void SetProfilerClock(std::function<double()> c)
{
    profilerClock() = std::move(c);
}

void SetProfilerOpener(std::function<void(const QString &)> o)
{
    opener() = std::move(o);
}

QStringList ProfilerLog()
{
    return profiler().Log ? *profiler().Log : QStringList();
}

bool ProfilerRunning()
{
    return profiler().Log != nullptr;
}

int ProfilerDepth()
{
    return profiler().Depth;
}

QString ProfilerLogFile()
{
    // Worked out at each call, so the folder depends on the collection open when the profiler
    // stops, not when it started.
    const QString collection = Services().Collection().DatabasePath();
    const QString folder = collection.isEmpty() ? QDir::tempPath() : collection + QStringLiteral("/reports");
    return folder + QStringLiteral("/Profiler.txt");
}

void StartProfiler()
{
    TProfiler &p = profiler();
    ++p.Depth;
    if (p.Depth > 1) {
        // A nested start only adds a line: the log and its time origin stay those of the outermost
        // start.
        if (p.Log) {
            *p.Log << QStringLiteral("===Starting Profiler %1=======").arg(p.Depth);
            return;
        }
        ErrorMsg(QStringLiteral("No profiler initiated"));
    }
    p.Log = std::make_unique<QStringList>();
    p.FirstMark = true;
}

// Each line times the work done since the mark before it, not the work that follows. The first
// mark only sets the origin and writes its bare text. Marks at 0, 2 and 5 seconds give a duration
// of 2 and a total of 2, then a duration of 3 and a total of 5. Without a running log the call
// does nothing, so marks may stay in ordinary code.
void ProfilerMark(const QString &text)
{
    TProfiler &p = profiler();
    if (!p.Log)
        return;
    const double t = now();
    if (p.FirstMark) {
        p.Start = t;
        p.FirstMark = false;
        *p.Log << text;
    } else {
        *p.Log << QStringLiteral("At: ") + text.left(30).leftJustified(30, QLatin1Char(' ')) + QStringLiteral("Duration=")
                      + FormatTimeSpanExact(t - p.Previous) + QStringLiteral("      Total=")
                      + FormatTimeSpanExact(t - p.Start);
    }
    p.Previous = t;
}

void StopProfiler()
{
    TProfiler &p = profiler();
    // The depth before the decrement is the number its matching start wrote, so a nested pair
    // shows the same number in the log.
    const int before = p.Depth;
    --p.Depth;
    if (p.Depth >= 1) {
        if (p.Log)
            *p.Log << QStringLiteral("===Killing Profiler %1=======").arg(before);
        return;
    }
    if (!p.Log) {
        ErrorMsg(QStringLiteral("Profiler already dead"));
        return;
    }
    const QString file = ProfilerLogFile();
    const QByteArray text = p.Log->join(QStringLiteral("\r\n")).append(QStringLiteral("\r\n")).toUtf8();
    // The text is already taken, so the log is dropped before saving: the profiler has ended even
    // when the file cannot be written.
    p.Log.reset();
    try {
        QDir().mkpath(QFileInfo(file).absolutePath());
        RewriteFile(file, text);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save the profiler log"), &e);
        // Returns so that a file that was not saved is not opened.
        return;
    }
    if (opener())
        opener()(file);
    else
        ShellOpenWrittenFile(file);
}

void RunStringBenchmark()
{
    const QString path = ProgramPath(QStringLiteral("bin/profiler.htm"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ErrorMsg(QStringLiteral("Cannot open file: ") + path);
        return;
    }
    // Latin-1 turns each byte into one character, so whatever the file holds can be decoded.
    const QString text = QString::fromLatin1(file.readAll());
    // When a profiler is already running this nests, and the marks go into its log; the file is
    // then saved by the outer stop.
    StartProfiler();
    ProfilerMark(QStringLiteral("Concatenating strings"));
    QString longText;
    for (int i = 0; i < 100; ++i)
        longText += text;
    // This line reports the time of the hundred appends above, and the "ok" line that of the
    // twenty rewrites.
    ProfilerMark(QStringLiteral("UpperCase"));
    for (int i = 0; i < 20; ++i) {
        // The replacement changes its argument, so each pass needs its own copy to do the same
        // work as the others.
        QString copy = longText;
        ReplaceWithinBlocks(copy, QStringLiteral("<IMG"), QStringLiteral(">"), QStringLiteral("src=\"about:"),
                            QStringLiteral("src=\""));
    }
    ProfilerMark(QStringLiteral("ok"));
    StopProfiler();
}

void RunDeveloperTest()
{
    RestorePriorityQueueFromHistory();
}
