// The plan's operations on rows: inserting, deleting, merging and splitting
// activities, the F and R flags, a row dragged to another place and editing
// an activity's text. Each works on the selected row; a question answered
// with anything but Yes leaves the schedule as it was.
#include "planning/ScheduleTable.h"

#include "core/Messages.h"
#include "core/dialogs/InputDialogs.h"
#include "platform/Rounding.h"
#include "platform/widgets/StringGrid.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");
// U+FFFD, which EditActivity shows as a line break, just as it does LineBreakPlaceholder.
constexpr QChar Replacement{char16_t(0xFFFD)};

} // namespace

// ---- Moving rows ----

void TScheduleTable::CopyRow(int from, int to)
{
    // The object kept with a cell goes along with its text. Copying the text alone would leave the
    // target row with the objects of the activity that stood there before.
    for (int c = 0; c < FGrid->ColCount(); ++c) {
        FGrid->SetCell(c, to, FGrid->Cell(c, from));
        FGrid->SetObject(c, to, FGrid->Object(c, from));
    }
}

void TScheduleTable::EmptyRow(int row)
{
    for (int c = 0; c < FGrid->ColCount(); ++c)
        ClearCell(c, row);
}

// Rows are copied from the bottom up, so that none is overwritten before it has been moved. With 5
// rows and row 2, the count becomes 6, rows 4, 3 and 2 go to 5, 4 and 3, and row 2 is emptied. A
// row just past the last one is accepted too: nothing is moved then, which is what SplitActivity
// needs on the last row.
void TScheduleTable::InsertEmptyRow(int row)
{
    FGrid->SetRowCount(RowCount() + 1);
    for (int r = RowCount() - 1; r > row; --r)
        CopyRow(r - 1, r);
    EmptyRow(row);
}

// Moves the rows below up by one from the top down and blanks the last row. The row count stays
// the same, so a caller that wants a shorter grid lowers it itself, as MIMergeClick does.
void TScheduleTable::RemoveRow(int row)
{
    for (int r = row; r < RowCount() - 1; ++r)
        CopyRow(r + 1, r);
    EmptyRow(RowCount() - 1);
}

// A row that became the first without a start of its own starts the
// schedule (an empty start would read as midnight).
void TScheduleTable::KeepFirstStart()
{
    // Must run before UpdatePlan, since an insert or delete at row 1 can leave that row with no
    // start. A first row that has a start text is left alone.
    const int start = GetCol(PlanCol::Start);
    if (!Text(start, 1).isEmpty())
        return;
    SetClockTime(start, 1, false, StartTime);
    SetFixed(1, true, false);
}

// ---- The operations ----

void TScheduleTable::MIInsertClick()
{
    // The new row takes the place of the selected one, which moves down by one with all rows below
    // it. It starts with a requested length of 0.
    const int row = SelRow;
    InsertEmptyRow(row);
    SetText(GetCol(PlanCol::Length), row, QStringLiteral("0"));
    KeepFirstStart();
    Select(GetCol(PlanCol::Activity), row);
    UpdatePlan(true);
}

void TScheduleTable::DeleteActivity()
{
    if (AskYesNoCancel(QStringLiteral("Delete current activity") + CrLf + u'"' + SelectedActivityName() + u'"') != mrYes)
        return;
    RemoveRow(SelRow);
    KeepFirstStart();
    UpdatePlan(true);
}

void TScheduleTable::MIMergeClick()
{
    const int row = SelRow;
    if (row >= RowCount() - 1) {
        InfoMsg(QStringLiteral("No activity follows to merge with"));
        return;
    }
    // Both texts and lengths are read before RemoveRow, which overwrites the second row. Each
    // length is rounded on its own, so 10.4 and 20.4 merge to 30 and the result matches the
    // figures in the question.
    const int activity = GetCol(PlanCol::Activity), length = GetCol(PlanCol::Length);
    const QString a = Text(activity, row), b = Text(activity, row + 1);
    const int64_t la = Round(GetNumber(length, row)), lb = Round(GetNumber(length, row + 1));
    if (AskYesNoCancel(QStringLiteral("Do you want to merge activities:") + CrLf + a + QStringLiteral(" (")
                       + QString::number(la) + QStringLiteral(" min.)") + CrLf + b + QStringLiteral(" (")
                       + QString::number(lb) + QStringLiteral(" min.)"))
        != mrYes)
        return;
    RemoveRow(row + 1);
    // Cuts off the blank last row that RemoveRow leaves.
    FGrid->SetRowCount(RowCount() - 1);
    SetNumber(length, row, 0, double(la + lb));
    SetText(activity, row, a + QStringLiteral(" | ") + b);
    Select(activity, row);
    UpdatePlan(true);
}

// Takes "Essay (#2) draft" apart into name "Essay", number 2 and rest " draft". A name without a
// part number gives number 0, which SplitActivity turns into 1.
void TScheduleTable::SplitPartName(const QString &activity, QString &name, int &number, QString &rest)
{
    name = activity;
    number = 0;
    rest.clear();
    const qsizetype at = activity.indexOf(QLatin1String(" (#"));
    if (at < 0)
        return;
    const QString after = activity.mid(at + 3);
    const qsizetype close = after.indexOf(u')');
    if (close >= 0)
        rest = after.mid(close + 1);
    bool ok = false;
    const int n = after.left(close >= 0 ? close : after.size()).toInt(&ok);
    if (ok) {
        name = activity.left(at);
        number = n;
    }
}

void TScheduleTable::SplitActivity()
{
    const int row = SelRow;
    const int start = GetCol(PlanCol::Start), length = GetCol(PlanCol::Length), actLen = GetCol(PlanCol::ActLen),
              activity = GetCol(PlanCol::Activity);
    // A start after midnight can be above 24, while the comparison below is with the time of day:
    // 25.5 becomes 1.5.
    double s = StartOf(start, row);
    if (s > 24)
        s -= 24;
    const double now = NowHours();
    // The longer of actual and requested length is divided, and at least 2 minutes, so that each
    // part can have one.
    const int total = int(qMax<int64_t>(2, qMax(Round(GetNumber(actLen, row)), Round(GetNumber(length, row)))));
    int first = total / 2;
    // When the activity is running, the proposed cut is now instead of the middle. A 60 minute
    // slot begun at 10.0 and split at 10.25 proposes 15, leaving 45 for the second part.
    if (s <= now && now <= s + total / 60.0)
        first = int(qBound(int64_t(1), Round((now - s) * 60), int64_t(total - 1)));
    if (!InputInteger(QStringLiteral("Length of the first sub-slot [min]:"), first, TMaxLimit(total - 1),
                      TMinLimit(1)))
        return;
    // Comes only after the dialog was accepted, so cancelling leaves the plan unchanged.
    InsertEmptyRow(row + 1);
    SetNumber(length, row, 0, first);
    SetNumber(length, row + 1, 0, total - first);
    QString name, rest;
    int number = 0;
    SplitPartName(Text(activity, row), name, number, rest);
    if (number == 0)
        number = 1;
    // The text after the number stays with the first part. "Essay (#2) draft" becomes "Essay (#2)
    // draft" and "Essay (#3)", while plain "Essay" becomes "Essay (#1)" and "Essay (#2)".
    SetText(activity, row, name + QStringLiteral(" (#") + QString::number(number) + u')' + rest);
    SetText(activity, row + 1, name + QStringLiteral(" (#") + QString::number(number + 1) + u')');
    Select(activity, row);
    UpdatePlan(true);
}

void TScheduleTable::ToggleFixed(int row)
{
    SetFixed(row, !IsFixed(row), true);
}

void TScheduleTable::ToggleRFlag(int row)
{
    SetRFlag(row, !HasRFlag(row), true);
}

void TScheduleTable::StringGrid1RowMoved(int from, int to)
{
    Q_UNUSED(from);
    // A row dropped in first place takes over the schedule's start as a fixed time. The former
    // first row is now row 2 and loses its fixed flag instead of the moved row.
    if (to == 1) {
        SetClockTime(GetCol(PlanCol::Start), 1, false, StartTime);
        SetFixed(1, true, false);
        to = 2;
    }
    SetFixed(to, false, true);
    IgnoreMouseUp = true;
}

void TScheduleTable::EditActivity()
{
    const int activity = GetCol(PlanCol::Activity);
    QString text = Text(activity, SelRow);
    text.replace(Replacement, CrLf).replace(LineBreakPlaceholder, CrLf);
    // Text beginning with this mark is not edited as plain text but handed to the hook; with no
    // hook set, nothing happens.
    if (text.startsWith(QLatin1String("{#R:"))) {
        if (Hooks.EditActivityOptions)
            Hooks.EditActivityOptions();
        return;
    }
    if (!InputTextDefault2(QStringLiteral("Editing Plan Activity"), QStringLiteral("Activity description"), text))
        return;
    // Every line break is kept as one placeholder, so that the row stays one
    // line of the schedule file.
    text.replace(CrLf, LineBreakPlaceholder).replace(u'\n', LineBreakPlaceholder).replace(u'\r', LineBreakPlaceholder);
    // The CR LF pairs had to be replaced before the single characters, or one line break would
    // have given two placeholders.
    SetText(activity, SelRow, text);
    SetModified(true);
}
