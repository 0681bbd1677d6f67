// The recompute of the schedule: the optimum layout fits the requested
// lengths into TotalTime from StartTime and ignores fixed times; the actual
// layout fits them between each two fixed starts. A row with the R flag keeps
// its requested length while the kept rows fit; the free rows take up the
// difference.
#include "planning/ScheduleTable.h"

#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "platform/widgets/StringGrid.h"

#include <QScopeGuard>
#include <cmath>
#include <exception>

namespace {

// Half a minute in hours, the unit of the start times; CurrentRow uses it as its tolerance.
constexpr double HalfMinute = 1.0 / 120;

// A requested length as the fitting mode makes it: free rows scaled (mode
// 0), every row scaled (1) or every row given the shared length (2).
double fittedLength(int mode, double factor, bool kept, double length, double shared)
{
    switch (mode) {
    case 0: return kept ? length : length * factor;
    case 1: return length * factor;
    default: return shared;
    }
}

} // namespace

// Returns the mode for fittedLength and sets the factor; the three amounts share one unit, hours
// at both callers. With span 10, kept 4 and free 3 the free rows are scaled by (10 - 4) / 3 = 2.
// Without free rows the kept ones are scaled too, and with no lengths at all mode 2 shares the
// span equally. When the kept rows alone exceed the span, every row shrinks: span 6, kept 8, free
// 4 gives 0.5.
int TScheduleTable::ScaleFactor(double &factor, double free, double kept, double span)
{
    if (span >= kept) {
        if (free > 0) {
            factor = (span - kept) / free;
            return 0;
        }
        if (kept <= 0) {
            factor = 0;
            return 2;
        }
        factor = span / kept;
        return 1;
    }
    factor = span / (kept + free);
    return 1;
}

void TScheduleTable::UpdatePlan(bool makeModified)
{
    if (Hooks.SuspendPainting)
        Hooks.SuspendPainting(true);
    // Painting comes back however the pass ends.
    auto resume = qScopeGuard([this] {
        if (Hooks.SuspendPainting)
            Hooks.SuspendPainting(false);
    });
    if (makeModified)
        SetModified(true);
    // Must run first: it sets LastRow and the closing start time, which the later steps rely on.
    VerifyFixedTimes();
    int r = 1;
    // Fits one section between two fixed starts per turn; the end of one section is the start of
    // the next. The walk stops when no later fixed row is found.
    for (;;) {
        const int a = NextFixedFrom(r);
        const int b = NextFixedAfter(a);
        if (b == a)
            break;
        UpdateSchedule(a, b);
        r = b;
    }
    // Read before the row count changes, then put back. A selection below the last used row keeps
    // one extra row in the grid.
    const int selected = SelRow, selectedCol = SelCol;
    FGrid->SetRowCount(selected > LastRow ? LastRow + 2 : LastRow + 1);
    Select(selectedCol, selected);
    ComputeColumns();
    ShowLength();
    // Painting is resumed by hand here so that it is already on when the Recomputed hook runs;
    // dismissing the guard avoids a second resume.
    resume.dismiss();
    if (Hooks.SuspendPainting)
        Hooks.SuspendPainting(false);
    if (Hooks.Recomputed)
        Hooks.Recomputed();
}

void TScheduleTable::VerifyFixedTimes()
{
    try {
        const int start = GetCol(PlanCol::Start);
        LastRow = 1;
        double first = 0;
        for (int i = 1; i < RowCount(); ++i) {
            if (IsFixed(i)) {
                double t = StartOf(start, i);
                if (i == 1)
                    first = t;
                // A fixed start beyond the end stretches the day: with StartTime 7 and TotalTime
                // 15, a start at 23 makes TotalTime 16.
                if (t - StartTime > TotalTime)
                    TotalTime = t - StartTime;
                // A fixed time earlier than the first row's is taken to belong to a later day.
                // Without a fixed first row, first stays 0.
                if (t < first) {
                    t = LaterByDays(t, first);
                    SetClockTime(start, i, false, t);
                }
            } else {
                ClearCell(start, i);
            }
            // Ends as the last row with content, passing over empty rows in between; an empty plan
            // keeps 1.
            if (!IsEmptyRow(i))
                LastRow = i;
        }
        if (!IsFixed(LastRow + 1))
            SetClockTime(start, LastRow + 1, false, StartTime + TotalTime);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error verifying fixed times"));
    }
}

void TScheduleTable::UpdateSchedule(int first, int last)
{
    if (first == last) {
        ErrorMsg(QStringLiteral("Last=First in UpdateSchedule"));
        return;
    }
    const int start = GetCol(PlanCol::Start), length = GetCol(PlanCol::Length), actLen = GetCol(PlanCol::ActLen);
    const double s = StartOf(start, first);
    const double e = StartOf(start, last);
    double kept = 0, free = 0;
    // Lengths are in minutes, starts in hours. The row last only marks the end of the section, so
    // its own length is left out.
    for (int i = first; i < last; ++i)
        (HasRFlag(i) ? kept : free) += GetNumber(length, i) / 60;
    double span = e - s;
    // The section crosses midnight: from 23 to 1 gives -22 + 24 = 2 hours.
    if (span < 0)
        span += 24;
    double factor = 0;
    const int mode = ScaleFactor(factor, free, kept, span);
    for (int i = first; i < last; ++i)
        SetNumber(actLen, i, 0,
                  fittedLength(mode, factor, HasRFlag(i), GetNumber(length, i), span * 60 / (last - first)));
    // Each start follows from the fixed start plus the actual lengths before it, so the lengths
    // must be written first.
    double t = s;
    for (int i = first; i < last; ++i) {
        SetClockTime(start, i, false, t);
        t += GetNumber(actLen, i) / 60;
    }
    if (last == LastRow) {
        if (t > StartTime + TotalTime)
            TotalTime = t - StartTime;
        SetClockTime(start, LastRow + 1, true, StartTime + TotalTime);
    }
}

void TScheduleTable::ComputeColumns()
{
    const int start = GetCol(PlanCol::Start), length = GetCol(PlanCol::Length), actLen = GetCol(PlanCol::ActLen),
              actShift = GetCol(PlanCol::ActShift), total = GetCol(PlanCol::Total), optLen = GetCol(PlanCol::OptLen),
              optStart = GetCol(PlanCol::OptStart), optShift = GetCol(PlanCol::OptShift),
              marg = GetCol(PlanCol::Marg), delay = GetCol(PlanCol::Delay), percent = GetCol(PlanCol::Percent);
    double kept = 0, free = 0;
    for (int i = 1; i <= LastRow; ++i) {
        (HasRFlag(i) ? kept : free) += GetNumber(length, i) / 60;
        SetDuration(total, i, false, kept + free);
    }
    double factor = 0;
    // Same fitting as in UpdateSchedule, but over the whole day at once.
    const int mode = ScaleFactor(factor, free, kept, TotalTime);
    for (int i = 1; i <= LastRow; ++i) {
        const double l = fittedLength(mode, factor, HasRFlag(i), GetNumber(length, i), TotalTime * 60 / LastRow);
        SetNumber(optLen, i, 0, l);
        // A tenth of the optimum length, held between 2 and 10 minutes: 60 gives 6, 15 gives 2,
        // 200 gives 10.
        SetNumber(marg, i, 0, qBound(2.0, l * 0.1, 10.0));
    }
    // Both sums advance after the row is written, so a row's shift covers the rows before it and
    // not its own length.
    double opt = StartTime, act = StartTime;
    for (int i = 1; i <= LastRow; ++i) {
        SetClockTime(optStart, i, false, opt);
        SetDuration(optShift, i, false, opt - StartTime);
        SetDuration(actShift, i, false, act - StartTime);
        opt += GetNumber(optLen, i) / 60;
        act += GetNumber(actLen, i) / 60;
        // Minutes by which the actual start lies behind the optimum one; negative when it is
        // ahead. Differences under a minute count as none.
        double d = (StartOf(start, i) - StartOf(optStart, i)) * 60;
        if (std::fabs(d) < 1)
            d = 0;
        SetNumber(delay, i, d != 0 && std::fabs(d) < 10 ? 1 : 0, d);
    }
    for (int i = 1; i <= LastRow; ++i) {
        const double l = GetNumber(length, i), a = GetNumber(actLen, i);
        // The 0.1 limit avoids dividing by a zero length: a row with time spent but none requested
        // gets 999, one with neither gets 0. 45 minutes of 30 gives 150.
        const double p = l > 0.1 ? a / l * 100 : (a > 0.1 ? 999 : 0);
        // ScheduleExportLines looks for "999" in this text to mark a row as unplanned, so the two
        // must change together.
        if (p >= 999) {
            SetNumber(percent, i, 0, 999);
            SetText(percent, i, QStringLiteral(">999"));
        } else {
            SetNumber(percent, i, 0, p);
        }
    }
}

double TScheduleTable::ElapsedToRow(int row)
{
    if (row < 2)
        return 0;
    const int start = GetCol(PlanCol::Start);
    double sum = 0;
    for (int i = 2; i <= row; ++i) {
        // A start earlier than the one before means midnight was passed: starts at 22, 23 and 1
        // add up to 1 + 2 = 3 hours.
        double step = StartOf(start, i) - StartOf(start, i - 1);
        if (step < 0)
            step += 24;
        sum += step;
    }
    return sum;
}

int TScheduleTable::CurrentRow(double nowHours) const
{
    // A clock time before the day's start belongs to the night at its end: with StartTime 7, 1.5
    // becomes 25.5.
    if (nowHours < StartTime)
        nowHours += 24;
    const int start = GetCol(PlanCol::Start);
    auto keptStart = [&](int row) {
        return row < RowCount() ? GetNumber(start, row) : StartTime + TotalTime;
    };
    // The tolerance shifts each row half a minute forward in time: a row from 10:00 to 11:00 is
    // current from just after 9:59:30 until 10:59:30. A row without length can't match, and 0
    // means no row does.
    for (int r = 1; r <= LastRow; ++r)
        if (nowHours + HalfMinute > keptStart(r) && keptStart(r + 1) - HalfMinute > nowHours)
            return r;
    return 0;
}
