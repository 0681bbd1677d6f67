// The schedule table: columns found by header, numeric and time cells, row
// flags and the fields that belong to the schedule.
#include "planning/ScheduleTable.h"

#include "core/Messages.h"
#include "core/WindowMessages.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "platform/EventHold.h"
#include "platform/Rounding.h"
#include "platform/widgets/StringGrid.h"

#include <QItemSelectionModel>
#include <cmath>
#include <limits>

namespace {

const QString Unnamed = QStringLiteral("Unnamed activity");

// Thirty seconds in hours: the tolerance of every comparison of times.
constexpr double HalfMinute = 1.0 / 120;

QString fixedPattern(int decimals)
{
    // 2 decimals give "0.00"; 0 or fewer give "0".
    return decimals <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

TScheduleTable::TScheduleTable(TStringGrid *grid, QObject *parent) : QObject(parent), FGrid(grid)
{
    // Without a grid from the caller the table makes and owns one, so the code below can rely on
    // FGrid being set.
    if (!FGrid) {
        FOwnGrid = std::make_unique<TStringGrid>();
        FGrid = FOwnGrid.get();
    }
    // The time is read through this member, so another source can be put in its place.
    Clock = [] { return Now(); };
    SetColumnHeaders();
    FGrid->SetRowCount(MaxScheduleRows);
    FGrid->OnRowMoved = [this](int from, int to) { StringGrid1RowMoved(from, to); };
    // The cell the user selects in the grid is the selected cell; a grid
    // that is resized loses its current cell, not the selection.
    if (QItemSelectionModel *selection = FGrid->selectionModel())
        connect(selection, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
            if (current.isValid()) {
                SelRow = current.row();
                SelCol = current.column();
            }
        });
}

TScheduleTable::~TScheduleTable()
{
    ReleaseLock();
}

int TScheduleTable::RowCount() const
{
    return FGrid->RowCount();
}

void TScheduleTable::Select(int col, int row)
{
    // The selection is stored even when the cell lies outside the grid; only the grid's current
    // cell is left alone then.
    SelCol = col;
    SelRow = row;
    if (row >= 0 && row < FGrid->RowCount() && col >= 0 && col < FGrid->ColCount() && FGrid->model())
        FGrid->setCurrentIndex(FGrid->model()->index(row, col));
}

double TScheduleTable::NowHours() const
{
    const TDateTime now = Clock();
    // The fraction of a TDateTime is the time of day: .75 gives 18 hours.
    return (now - std::floor(now)) * 24;
}

void TScheduleTable::BoxesChanged()
{
    if (Hooks.BoxesChanged)
        Hooks.BoxesChanged();
}

void TScheduleTable::ShowLength()
{
    LengthText = FormatFloat(QStringLiteral("0.##"), TotalTime);
    BoxesChanged();
}

void TScheduleTable::SetModified(bool flag)
{
    Modified = flag;
    BoxesChanged();
}

bool TScheduleTable::event(QEvent *e)
{
    if (e->type() == QEvent::Type(QEvent::User + WM_QV_UPDATEPLAN)) {
        CMUpdatePlan();
        return true;
    }
    return QObject::event(e);
}

void TScheduleTable::PostUpdatePlan()
{
    // Posted rather than called, so the recompute runs from the event loop after the current
    // handler has returned.
    PostWindowMessage(this, WM_QV_UPDATEPLAN);
}

// ---- Columns and cells ----

void TScheduleTable::SetColumnHeaders()
{
    // The order here sets the order of the columns. F and R must stay first, since the two fixed
    // columns below are meant for them; other code finds its columns by header through GetCol.
    const QStringList headers = {PlanCol::F,      PlanCol::R,      PlanCol::Start,    PlanCol::Activity,
                                 PlanCol::Length, PlanCol::ActLen, PlanCol::ActShift, PlanCol::Total,
                                 PlanCol::OptLen, PlanCol::OptStart, PlanCol::OptShift, PlanCol::Marg,
                                 PlanCol::Delay,  PlanCol::Percent};
    FGrid->SetColCount(int(headers.size()));
    if (FGrid->RowCount() < 2)
        FGrid->SetRowCount(2);
    for (int c = 0; c < headers.size(); ++c)
        FGrid->SetCell(c, 0, headers[c]);
    FGrid->SetFixedRows(1);
    FGrid->SetFixedCols(2);
}

int TScheduleTable::GetCol(const QString &name) const
{
    for (int c = 0; c < FGrid->ColCount(); ++c)
        if (FGrid->Cell(c, 0) == name)
            return c;
    // An unknown header also gives 0, the index of the F column.
    return 0;
}

QString TScheduleTable::Text(int col, int row) const
{
    return FGrid->Cell(col, row);
}

void TScheduleTable::SetText(int col, int row, const QString &text)
{
    FGrid->SetCell(col, row, text);
}

double LaterByDays(double hours, double bound)
{
    // An hour already at or after the bound, or a value that is not finite, comes back unchanged.
    if (!std::isfinite(hours) || !std::isfinite(bound) || hours >= bound)
        return hours;
    // Adds the fewest whole days that reach the bound: 1 with a bound of 50 needs 3 days and gives
    // 73.
    double later = hours + 24 * std::ceil((bound - hours) / 24);
    // Rounding may leave a sum just short of the bound: one day more, as the
    // step by step count would give; where a day is below the precision of
    // such huge hours, the bound itself.
    if (later < bound)
        later += 24;
    return later < bound ? bound : later;
}

double TScheduleTable::GetNumber(int col, int row) const
{
    // The cell's object holds the value in thousandths, apart from its text: 1500 reads as 1.5.
    return FGrid->Object(col, row) / 1000.0;
}

void TScheduleTable::SetNumber(int col, int row, int decimals, double x)
{
    // The text is rounded for display while the object keeps three decimals: 7.256 with one
    // decimal shows as 7.3 and is stored as 7256. The bounds keep the stored value within 32 bits.
    FGrid->SetCell(col, row, FormatFloat(fixedPattern(decimals), x));
    const double kept = qBound(double(std::numeric_limits<int32_t>::min()), x * 1000,
                               double(std::numeric_limits<int32_t>::max()));
    FGrid->SetObject(col, row, int32_t(Round(kept)));
}

double TScheduleTable::ReadNumber(int col, int row, double def)
{
    const QString text = FGrid->Cell(col, row);
    // Everything before the first digit and after the last is ignored, so "about 45 min" reads as
    // 45, and a leading minus sign is lost. A cell without digits gives 0; other results, the
    // default included, are at least 0.1.
    qsizetype first = 0, last = text.size();
    while (first < last && !isDigit(text[first]))
        ++first;
    while (last > first && !isDigit(text[last - 1]))
        --last;
    const QString digits = text.mid(first, last - first);
    if (digits.isEmpty())
        return 0;
    double value = 0;
    int code = 0;
    StrToFloatAnySep(digits, value, code);
    if (code != 0) {
        ErrorMsg(QStringLiteral("Wrong value: ") + text);
        value = def;
    }
    return value < 0.1 ? 0.1 : value;
}

void TScheduleTable::ClearCell(int col, int row)
{
    FGrid->SetCell(col, row, QString());
    FGrid->SetObject(col, row, 0);
}

// ---- Time cells ----

void TScheduleTable::SetTimeCell(int col, int row, bool wrap, bool check, double hours)
{
    const double end = StartTime + TotalTime;
    // With a start of 8 and a total of 16 the end is 24. A time of 25.5 asks to raise the total to
    // 17.5; Yes keeps 25.5, any other answer puts the cell at 24. A time more than a day past the
    // end is first cut to one day past it. Row 1 is not checked, since it sets the start.
    if (check && row > 1 && hours > end + 0.001) {
        SetModified(true);
        double extra = hours - end;
        if (extra > 24) {
            extra = 24;
            hours = end + 24;
        }
        if (AskYesNo(QStringLiteral("Increase total time to ") + FormatFloat(QStringLiteral("0.###"), TotalTime + extra)
                     + u'?')
            == mrYes) {
            TotalTime += extra;
            ShowLength();
        } else {
            hours = end;
        }
    }
    FGrid->SetObject(col, row, int32_t(Round(qBound(-2.0e6, hours * 1000, 2.0e9))));
    FGrid->SetCell(col, row, FormatHourMinute(wrap, hours));
}

double TScheduleTable::StartOf(int col, int row)
{
    // The row after the last one counts as starting at the end of the schedule, so the last row
    // has an end like the others.
    if (row >= FGrid->RowCount())
        return StartTime + TotalTime;
    double t = GetNumber(col, row);
    // A time before the start belongs to the next day: with a start of 22, 1 becomes 25 and is
    // written back to the cell. Half a minute of slack keeps rounding from moving a time that
    // equals the start.
    if (row > 1 && t + HalfMinute < StartTime) {
        t += 24;
        SetClockTime(col, row, false, t);
    }
    return t;
}

double TScheduleTable::ReadClockTime(int col, int row)
{
    if (row == 0)
        return StartTime;
    const QString text = FGrid->Cell(col, row);
    const qsizetype colon = text.indexOf(u':');
    const QString hourText = (colon < 0 ? text : text.left(colon)).trimmed();
    const QString minuteText = colon < 0 ? QString() : text.mid(colon + 1).trimmed();
    double hour = 0;
    int code = 0;
    StrToFloatAnySep(hourText, hour, code);
    // An hour that cannot be read gives the schedule's start, while a bad or missing minute below
    // counts as 0, so "9" reads as 9:00.
    if (code != 0 || hourText.isEmpty())
        return StartTime;
    if (hour < 0)
        hour = 0;
    if (hour >= 24)
        NormalizeHour(hour);
    double minute = 0;
    StrToFloatAnySep(minuteText, minute, code);
    if (code != 0 || minuteText.isEmpty())
        minute = 0;
    // Minutes stop at 59: "9:75" reads as 9:59.
    minute = qBound(0.0, minute, 59.0);
    double result = hour + minute / 60;
    if (result < 0) {
        SetClockTime(col, row, false, 0);
        return 0;
    }
    // With a start of 22, "1:30" in a later row reads as 25.5. Row 1 is left out because it
    // defines the start itself.
    if (row != 1 && result + HalfMinute < StartTime)
        result += 24;
    return result;
}

// ---- Row flags ----

bool TScheduleTable::IsFixed(int row) const
{
    // Row 1 counts as fixed whatever its cell says, and SetFixed writes "F" there even when asked
    // to clear it. The searches for fixed rows rely on this.
    return row == 1 || FGrid->Cell(GetCol(PlanCol::F), row) == QLatin1String("F");
}

void TScheduleTable::SetFixed(int row, bool fixed, bool post)
{
    SetModified(true);
    // post is false where the caller recomputes by itself, as in loading a file.
    if (post)
        PostUpdatePlan();
    FGrid->SetCell(GetCol(PlanCol::F), row, row == 1 || fixed ? QStringLiteral("F") : QStringLiteral("-"));
}

bool TScheduleTable::HasRFlag(int row) const
{
    return FGrid->Cell(GetCol(PlanCol::R), row) == QLatin1String("R");
}

void TScheduleTable::SetRFlag(int row, bool flag, bool post)
{
    SetModified(true);
    if (post)
        PostUpdatePlan();
    FGrid->SetCell(GetCol(PlanCol::R), row, flag ? QStringLiteral("R") : QStringLiteral("-"));
}

bool TScheduleTable::IsEmptyRow(int row)
{
    const int col = GetCol(PlanCol::Activity);
    const QString text = FGrid->Cell(col, row).trimmed();
    // The trimmed text is written back, so this test also tidies the cell. Row 1 is never empty,
    // as it is always fixed.
    FGrid->SetCell(col, row, text);
    if (!text.isEmpty() && text != QLatin1String("-"))
        return false;
    return !IsFixed(row);
}

int TScheduleTable::PreviousFixed(int row) const
{
    // 0 means there is no fixed row before this one. The loop stops above row 1, which needs no
    // test.
    if (row <= 1)
        return 0;
    for (int r = row - 1; r > 1; --r)
        if (IsFixed(r))
            return r;
    return 1;
}

int TScheduleTable::NextFixedFrom(int row) const
{
    for (int r = row; r < FGrid->RowCount(); ++r)
        if (IsFixed(r))
            return r;
    // Without a fixed row from here on, the row itself is the answer.
    return row;
}

int TScheduleTable::NextFixedAfter(int row) const
{
    for (int r = row + 1; r < FGrid->RowCount(); ++r)
        if (IsFixed(r))
            return r;
    // Without a later fixed row the answer is the row after LastRow, but not one before the given
    // row.
    return qMax(row, LastRow + 1);
}

QString TScheduleTable::ActivityName(int row) const
{
    const QString text = FGrid->Cell(GetCol(PlanCol::Activity), row - 1);
    return text.isEmpty() ? Unnamed : text;
}

QString TScheduleTable::CutName(const QString &text, int n) const
{
    QString s = text;
    ShortenAndTrim(s, n);
    // A name with nothing left after the cut gets the placeholder, so messages have some name to
    // show.
    return s.isEmpty() ? Unnamed : s;
}

QString TScheduleTable::SelectedActivityName() const
{
    return CutName(FGrid->Cell(GetCol(PlanCol::Activity), SelRow), 60);
}
