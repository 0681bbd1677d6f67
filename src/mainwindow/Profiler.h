#pragma once
// A small timing profiler for the program's developers: StartProfiler opens a
// log (or nests in a running one), ProfilerMark writes one timing line, the
// outermost StopProfiler saves the log to reports/Profiler.txt of the open
// collection (the system's temporary folder without one) and opens it on the
// desktop. One process-wide profiler.
#include <QString>
#include <QStringList>
#include <functional>

void StartProfiler();
void StopProfiler();
void ProfilerMark(const QString &text);

// The running log (empty when none) and the nesting depth.
QStringList ProfilerLog();
bool ProfilerRunning();
int ProfilerDepth();
// Where the outermost stop saves the log.
QString ProfilerLogFile();
// The clock the marks read (days); tests give it their own, nullptr brings
// the real one back. The file opener of the saved log likewise.
void SetProfilerClock(std::function<double()> clock);
void SetProfilerOpener(std::function<void(const QString &file)> opener);

// The developer's string benchmark: reads bin/profiler.htm of the program
// folder and times concatenating and rewriting it; "Cannot open file: <path>"
// when the file is missing.
void RunStringBenchmark();
// The developer's test command: rebuilds the priority queue from the
// repetition history (which asks first).
void RunDeveloperTest();
