#pragma once
// A stopwatch of wall-clock time that can be paused and resumed, counting in
// days (1.0 is one day), and the texts of time spans.
#include "platform/DateTime.h"

#include <QString>

class TStopWatch {
public:
    // The span of the finished runs.
    TDateTime _TheTime = 0;
    // When the current run began.
    TDateTime _StartTime = 0;
    bool going = false;

    // Sets the accumulated span; a run in progress goes on.
    void SetTime(TDateTime T) { _TheTime = T; }
    // Zero and stopped.
    void Reset();
    // Zero, then a new run from now.
    void Start();
    // A new run from now that adds to the span of the earlier ones.
    void Restart();
    // Adds the running span to the total and stops.
    void Stop();
    // The total, plus the running span while running.
    TDateTime GetTime() const;
    QString GetTimeStr() const;
    QString GetExactTimeStr() const;

private:
    TDateTime runningSpan() const;
};

// "hh:nn:ss", with the whole days and "d " in front from one day up
// (2.5 days give "2d 12:00:00").
QString FormatTimeSpan(double days);
// Hours (not wrapped at 24, at least two digits), minutes, seconds and the
// milliseconds as three digits: "30:00:00.000"; 1.5 s give "00:00:01.500".
QString FormatTimeSpanExact(double days);
