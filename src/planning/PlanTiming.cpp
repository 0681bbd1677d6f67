// The plan's operations on time: a typed length or start, beginning the
// selected activity now (with the alarm), moving the schedule's start with
// its fixed times, checking a start against the fixed times around it,
// adjusting requested lengths to the actual ones, terminating the schedule
// early, reminders and resetting the start times.
#include "planning/ScheduleTable.h"

#include "core/Messages.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "planning/PlanningServices.h"
#include "platform/Rounding.h"
#include "platform/widgets/StringGrid.h"

#include <exception>

namespace {

const QString CrLf = QStringLiteral("\r\n");
// Half a minute in hours, the tolerance when comparing start times, so that small differences
// within a minute do not count as earlier or later.
constexpr double HalfMinute = 1.0 / 120;

QString clock(double hours)
{
    return FormatHourMinute(true, hours);
}

// A start against a fixed time: Yes to go on.
bool askAboutFixedTime(const QString &problem, double start, const QString &which, double fixed)
{
    return AskYesNoDefaultNo(problem + CrLf + QStringLiteral("Current time: ") + FormatHoursClock(start) + CrLf + which
                             + FormatHoursClock(fixed) + CrLf + QStringLiteral("Are you sure?"))
           == mrYes;
}

} // namespace

// The header text of the column decides what the edit means: a length, a start, or nothing to do
// here.
void TScheduleTable::AcceptCellEdit(int col, int row)
{
    const QString header = Text(col, 0);
    if (header == PlanCol::Length) {
        const double v = ReadNumber(col, row, 60);
        SetNumber(col, row, 0, v);
        UpdatePlan(true);
        return;
    }
    if (header != PlanCol::Start)
        return;
    double t = ReadClockTime(col, row);
    if (row == 1) {
        // StartTime must still be the old start during this call, since the proportional shift is
        // computed from it. If the user cancels, the old start is written back into the cell.
        if (!ChangeFixedTimes(t, StartTime)) {
            SetClockTime(col, row, false, StartTime);
            return;
        }
        StartTime = t;
    } else {
        // CheckBeginTime examines the selected row, so the edited row stands in for it during the
        // call. The selection is restored whatever the answer.
        const int selected = SelRow;
        SelRow = row;
        const bool agreed = CheckBeginTime(t);
        SelRow = selected;
        if (!agreed) {
            UpdatePlan(false);
            return;
        }
        if (IsFixed(row - 1)) {
            const double above = StartOf(col, row - 1);
            // The limit lies half a minute below the start above, so that a time equal to it is
            // not taken as too early.
            t = LaterByDays(t, above - HalfMinute);
        }
    }
    SetClockTime(col, row, true, t);
    SetFixed(row, true, false);
    UpdatePlan(true);
}

// Checks t for the selected row and may change it, so callers must go on with the changed value.
// Hours count on past midnight: in a schedule starting at 22, 1:00 becomes 25. False means that
// the user declined.
bool TScheduleTable::CheckBeginTime(double &t)
{
    const int y = SelRow;
    const int start = GetCol(PlanCol::Start);
    if (y > 1 && t + HalfMinute < StartTime)
        t += 24;
    if (y > 1) {
        const double d = StartOf(start, PreviousFixed(y));
        // Covers a time later than the schedule's start but meant for the next day. With a start
        // at 8 and the preceding fixed time at 25, 9 becomes 33.
        if (t + HalfMinute < d && d > 24 && t < 24)
            t += 24;
        if (d > t + HalfMinute) {
            if (!askAboutFixedTime(QStringLiteral("Start time before the latest preceding fixed time"), t,
                                   QStringLiteral("Last fixed time: "), d))
                return false;
            // After a Yes the time is moved on by days with the preceding fixed time as the limit.
            t = LaterByDays(t, d);
        }
    }
    if (y != RowCount() - 1) {
        const int n = NextFixedAfter(y);
        if (n < RowCount()) {
            const double d = StartOf(start, n);
            if (!(d + HalfMinute > t)) {
                if (!askAboutFixedTime(QStringLiteral("Start time after the start of the next fixed activity"), t,
                                       QStringLiteral("Next fixed time: "), d))
                    return false;
                // The next fixed time is taken to be on the following day, and the schedule is
                // extended to reach it. With a start at 8 and a fixed time at 10, the length
                // becomes 26 hours.
                TotalTime = d + 24 - StartTime;
                InfoMsg(QStringLiteral("Schedule length will be increased to accommodate this request") + CrLf
                        + QStringLiteral("New length: ") + FormatFloat(QStringLiteral("0.##"), TotalTime));
            }
        }
    }
    return true;
}

// Row 1 does not count, since its fixed time is the schedule's own start.
bool TScheduleTable::HasFixedAfterFirst() const
{
    for (int r = 2; r < RowCount(); ++r)
        if (IsFixed(r))
            return true;
    return false;
}

// Returns false only when the user cancels or makes no choice, and then no cell has been changed.
// StartTime and the recalculation are left to the caller.
bool TScheduleTable::ChangeFixedTimes(double newStart, double oldStart)
{
    if (!HasFixedAfterFirst())
        return true;
    const double shift = newStart - oldStart;
    QString key;
    ShowChoices(QStringLiteral("How do you want to change fixed times?") + CrLf + QStringLiteral("Old start: ")
                    + clock(oldStart) + CrLf + QStringLiteral("New start: ") + clock(newStart) + CrLf
                    + QStringLiteral("Shift: ") + clock(shift),
                {QStringLiteral("U"), QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("P"), QStringLiteral("C")},
                key,
                {QStringLiteral("&Unfix all fixed times"), QStringLiteral("&Shift all equally"),
                 QStringLiteral("&Leave fixed activities unchanged"), QStringLiteral("Shift in &proportion to time left"),
                 QStringLiteral("&Cancel")});
    if (key.isEmpty() || key == QLatin1String("C"))
        return false;
    const int start = GetCol(PlanCol::Start);
    // The proportional choice moves a time less the further it is from the old start. With start
    // 8, length 16 and shift 1, a fixed 12 moves by 1 - 4/16 = 0.75 to 12.75, while one at the
    // very end, 24, stays.
    for (int r = 2; r < RowCount(); ++r) {
        if (!IsFixed(r))
            continue;
        const double s = StartOf(start, r);
        if (key == QLatin1String("U"))
            SetFixed(r, false, false);
        else if (key == QLatin1String("S"))
            SetClockTime(start, r, false, s + shift);
        else if (key == QLatin1String("L")) {
            // Even unchanged times may not lie before the new start: with a new start of 9, a
            // fixed 8.5 becomes 9 and 12 stays.
            if (s <= newStart)
                SetClockTime(start, r, true, newStart);
        } else if (key == QLatin1String("P"))
            SetClockTime(start, r, false, s + (1 - (s - StartTime) / TotalTime) * shift);
    }
    return true;
}

void TScheduleTable::BeginActivity()
{
    const int y = SelRow;
    double t = NowHours();
    if (!CheckBeginTime(t))
        return;
    // Beginning the first activity moves the start of the whole schedule, which has to be set
    // before UpdatePlan.
    if (y == 1)
        StartTime = t;
    const int start = GetCol(PlanCol::Start), percent = GetCol(PlanCol::Percent);
    // Read before UpdatePlan, so that it can be compared with the recalculated value below.
    const double prior = GetNumber(percent, y + 1);
    SetClockTime(start, y, true, t);
    SetFixed(y, true, false);
    UpdatePlan(true);
    // Minutes until the next activity starts, less the row's Marg value: begun at 10.0 with the
    // next at 10.5 and a Marg of 5, the alarm comes in 25 minutes. Anything below 1 is raised to
    // 1, except in the last row, where the alarm is stopped instead.
    double m = double(Round((StartOf(start, y + 1) - t) * 60)) - GetNumber(GetCol(PlanCol::Marg), y);
    if (m < 1 && y != RowCount() - 1)
        m = 1;
    if (m < 1)
        PlanningServices().StopAlarm(true);
    else
        PlanningServices().SetAlarmIn(m);
    const double after = GetNumber(percent, y + 1);
    // Only a drop of more than one percentage point is asked about. The note goes to the row above
    // the one begun, such as " (drop: 85%->80%)", which is why row 1 is excluded.
    if (y > 1 && prior - after > 1) {
        const QString p = FormatFloat(QStringLiteral("0.#"), prior), a = FormatFloat(QStringLiteral("0.#"), after);
        if (AskYesNoDefaultNo(QStringLiteral("Mark the slot with the drop to efficiency?") + CrLf
                              + QStringLiteral("Prior efficiency: ") + p + u'%' + CrLf
                              + QStringLiteral("Current efficiency: ") + a + u'%')
            == mrYes) {
            const int activity = GetCol(PlanCol::Activity);
            SetText(activity, y - 1,
                    Text(activity, y - 1) + QStringLiteral(" (drop: ") + p + QStringLiteral("%->") + a
                        + QStringLiteral("%)"));
            SetModified(true);
        }
    }
}

// ---- Adjusting ----

void TScheduleTable::AdjustFrom(int row)
{
    // Makes the actual length the requested one, text and object alike, from row to the end. The
    // header row is never touched, and callers run UpdatePlan afterwards.
    const int length = GetCol(PlanCol::Length), actLen = GetCol(PlanCol::ActLen);
    for (int r = qMax(1, row); r < RowCount(); ++r) {
        SetText(length, r, Text(actLen, r));
        FGrid->SetObject(length, r, FGrid->Object(actLen, r));
    }
}

// Falls back to the selected row when TimeInRow does not point into the plan.
int TScheduleTable::CurrentActivity() const
{
    return TimeInRow >= 1 && TimeInRow <= RowCount() ? TimeInRow : SelRow;
}

void TScheduleTable::AdjustAsked(int row)
{
    if (AskYesNoCancel(QStringLiteral("Adjust schedule from current activity?") + CrLf + QStringLiteral("Activity=")
                       + CutName(Text(GetCol(PlanCol::Activity), row), 60))
        != mrYes)
        return;
    AdjustFrom(row);
    UpdatePlan(true);
}

void TScheduleTable::AdjustFromSelected()
{
    AdjustAsked(SelRow);
}

void TScheduleTable::AdjustFromNow()
{
    AdjustAsked(CurrentActivity());
}

void TScheduleTable::AskAdjust()
{
    try {
        const int activity = GetCol(PlanCol::Activity);
        // Determined once, so that the activity named in the dialog is the one adjusted, even if
        // another becomes current while the dialog is open.
        const int current = CurrentActivity();
        QString key;
        ShowChoices(QStringLiteral("Which activity marks the start of the adjusted schedule?"),
                    {QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("C")}, key,
                    {QStringLiteral("&All: ") + CutName(Text(activity, 1), 60),
                     QStringLiteral("&Selected: ") + SelectedActivityName(),
                     QStringLiteral("&Now: ") + CutName(Text(activity, current), 60),
                     QStringLiteral("Cancel adjustment")});
        // Row 0 is the header and so can stand for no choice, which covers both Cancel and an
        // empty key.
        int row = 0;
        if (key == QLatin1String("A"))
            row = 1;
        else if (key == QLatin1String("S"))
            row = SelRow;
        else if (key == QLatin1String("N"))
            row = current;
        if (row == 0)
            return;
        AdjustFrom(row);
        UpdatePlan(true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error at schedule adjustment"), &e);
    }
}

// ---- Ending and reminding ----

double TScheduleTable::AskTerminateTime()
{
    const int y = SelRow;
    if (y >= RowCount())
        return -1;
    double now = NowHours();
    // After midnight the clock restarts while the schedule's hours go on: with a start at 22, 1:00
    // counts as 25.
    if (y > 1 && now + HalfMinute < StartTime)
        now += 24;
    const double rs = StartOf(GetCol(PlanCol::Start), y);
    QString name = Text(GetCol(PlanCol::Activity), y);
    name = CutName(name, 40);
    QString key;
    ShowChoices(QStringLiteral("Which time should be used to terminate the schedule?"),
                {QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("C")}, key,
                {QStringLiteral("&Time of \"") + name + QStringLiteral("\": ") + clock(rs),
                 QStringLiteral("&Current time: ") + clock(now), QStringLiteral("Cancel terminate")});
    if (key == QLatin1String("S"))
        return rs;
    if (key == QLatin1String("N"))
        return now;
    return -1;
}

void TScheduleTable::Terminate()
{
    const int y = SelRow;
    const double t = AskTerminateTime();
    if (t < 0)
        return;
    const int start = GetCol(PlanCol::Start);
    SetClockTime(start, y, true, t);
    SetFixed(y, true, false);
    // ElapsedToRow is called after the row has received its new start, so that the length ends at
    // the chosen time.
    TotalTime = ElapsedToRow(y);
    ShowLength();
    // The remaining rows are kept but all fixed at the end time, so no time lies between their
    // starts.
    for (int r = y + 1; r < RowCount(); ++r) {
        SetClockTime(start, r, false, t);
        SetFixed(r, true, false);
    }
    UpdatePlan(true);
}

void TScheduleTable::MIREmindClick()
{
    const int y = SelRow;
    double now = NowHours();
    now = LaterByDays(now, StartTime);
    const int start = GetCol(PlanCol::Start);
    // The last row has no following start, so its end is its own start plus its actual length,
    // converted from minutes to hours.
    const double end = y < RowCount() - 1 ? StartOf(start, y + 1)
                                          : StartOf(start, y) + GetNumber(GetCol(PlanCol::ActLen), y) / 60;
    // Minutes left before the alarm: with the end at 15.5, now 15.0 and a Marg of 5, it is 25.
    // Below 1 no alarm is set, and a negative value is shown as minutes ago.
    const double h = (end - now) * 60 - GetNumber(GetCol(PlanCol::Marg), y);
    if (h < 1)
        InfoMsg(QStringLiteral("Selected activity should have terminated ") + FormatFloat(QStringLiteral("0.#"), -h)
                + QStringLiteral(" minutes ago") + CrLf + QStringLiteral("Activity=")
                + Text(GetCol(PlanCol::Activity), y));
    else
        PlanningServices().SetAlarmIn(h);
}

void TScheduleTable::ResetStartTimes()
{
    if (AskYesNo(QStringLiteral("Reset starting times?")) != mrYes)
        return;
    // Begins at row 2, so that the first row keeps its fixed flag.
    for (int r = 2; r < RowCount(); ++r)
        SetFixed(r, false, false);
    AdjustAll();
    UpdatePlan(true);
}
