#pragma once
// The daily plan: one day laid out as a table of activities, each with a
// requested length, and for every activity its optimum and actual times.
//
// TScheduleTable holds the schedule as the plan window shows it: the string
// grid (row 0 the headers, one activity a row), the schedule's own fields,
// the recompute of every derived column, the schedule file and the editing
// operations on rows and times. It needs no window: the plan window binds its
// grid and boxes through the hooks below, and tests drive it directly. Every
// question goes through the message layer and every time of day comes from
// Clock, so tests script both.
//
// Columns are found by their header text, never by position: the user may
// move every column but F and R. Numeric cells keep their value in
// thousandths in the cell's 32-bit value beside the text shown; computations
// read the value, never the text. Times are hours since midnight of the
// schedule's day and may exceed 24.
#include "platform/DateTime.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TStringGrid;
class TCharSet;

// text with the characters of set trimmed from both ends.
QString trimmedOf(QString text, const TCharSet &set);
// hours moved on by whole days until they are at least bound, counted at once
// (a hand-edited huge or endless time costs no more than any other); hours
// that are not finite, or a bound that is not, leave them as they are.
double LaterByDays(double hours, double bound);

// Column headers, as row 0 shows them.
namespace PlanCol {
inline const QString F = QStringLiteral("F");
inline const QString R = QStringLiteral("R");
inline const QString Start = QStringLiteral("Start");
inline const QString Activity = QStringLiteral("Activity");
inline const QString Length = QStringLiteral("Length");
inline const QString ActLen = QStringLiteral("ActLen");
inline const QString ActShift = QStringLiteral("ActShift");
inline const QString Total = QStringLiteral("Total");
inline const QString OptLen = QStringLiteral("OptLen");
inline const QString OptStart = QStringLiteral("OptStart");
inline const QString OptShift = QStringLiteral("OptShift");
inline const QString Marg = QStringLiteral("Marg");
inline const QString Delay = QStringLiteral("Delay");
inline const QString Percent = QStringLiteral("%");
} // namespace PlanCol

// The most rows a schedule file holds and the grid starts with.
inline constexpr int MaxScheduleRows = 200;
// The byte that separates a row's flags from its text in the schedule file.
inline constexpr QChar ScheduleFlagMark{char16_t(1)};

// What the plan window does for the schedule. Every hook may be empty.
struct TPlanWindowHooks {
    // Commits a cell being edited (the window focuses its schedule box, then
    // the grid).
    std::function<void()> CommitEdit;
    // The length box, the schedule box's text and list, the Save button.
    std::function<void()> BoxesChanged;
    // The recompute ended: repaint the grid and give it the focus.
    std::function<void()> Recomputed;
    // Painting of the grid stops (true) and resumes (false) around a recompute.
    std::function<void(bool)> SuspendPainting;
    // The schedule cannot be shown here: close the window.
    std::function<void()> CloseWindow;
    // The Activity Options dialog on the selected row.
    std::function<void()> EditActivityOptions;
    // The save dialog ("Save schedule") in folder with a proposed file name,
    // and the open dialog in folder: the chosen path, empty on cancel. Empty
    // hooks use the platform's file dialogs.
    std::function<QString(const QString &folder, const QString &fileName)> ChooseSaveFile;
    std::function<QString(const QString &folder)> ChooseOpenFile;
};

class TScheduleTable : public QObject {
    Q_OBJECT
public:
    // Works on grid when given (the window's), else on a grid of its own.
    explicit TScheduleTable(TStringGrid *grid = nullptr, QObject *parent = nullptr);
    ~TScheduleTable() override;

    TStringGrid *Grid() const { return FGrid; }
    int RowCount() const;

    // ---- Fields of the schedule ----
    double StartTime = 0;        // start of row 1, hours since midnight
    double TotalTime = 16;       // length of the schedule in hours
    int LastRow = 1;             // the last row that is not empty
    int TimeInRow = 0;           // the row current by the clock at the first paint after a load
    QString LoadedSchedule = QStringLiteral("none"); // full path; "noname" for a new schedule
    bool Modified = false;
    QString FirstZeroLenActivity;
    bool IgnoreMouseUp = false;
    bool PlanReady = true;       // false while a schedule is loaded
    int ScheduleLock = -1;       // the lock on the loaded file

    // The boxes of the window: the length box's text, the schedule box's
    // text and list. BoxesChanged tells the window.
    QString LengthText = QStringLiteral("16");
    QString ScheduleBox;
    QStringList ScheduleList;
    // The folder the open dialog starts in.
    QString OpenFolder;

    TPlanWindowHooks Hooks;
    // The local clock; tests fix it.
    std::function<TDateTime()> Clock;

    // The selected cell. Select moves the grid's current cell too.
    int SelRow = 1, SelCol = 0;
    void Select(int col, int row);

    // ---- Columns and cells ----
    // 14 columns with their headers, F and R fixed, one header row.
    void SetColumnHeaders();
    // The first column whose header is name; 0 when none.
    int GetCol(const QString &name) const;
    QString Text(int col, int row) const;
    void SetText(int col, int row, const QString &text);
    double GetNumber(int col, int row) const;
    // Text: x with decimals fixed decimals; value x in thousandths, capped.
    void SetNumber(int col, int row, int decimals, double x);
    // The cell's text with non-digits trimmed from both ends as a number:
    // 0 when empty; "Wrong value: " and def when unreadable; at least 0.1.
    double ReadNumber(int col, int row, double def);
    void ClearCell(int col, int row);

    // ---- Time cells ----
    void SetTimeCell(int col, int row, bool wrap, bool check, double hours);
    void SetClockTime(int col, int row, bool check, double hours) { SetTimeCell(col, row, true, check, hours); }
    void SetDuration(int col, int row, bool check, double hours) { SetTimeCell(col, row, false, check, hours); }
    // The kept time; the end of the schedule beyond the grid; a time before
    // StartTime on a later row is the next day's (24 added and written back).
    double StartOf(int col, int row);
    // The cell's text "h:m" read as hours.
    double ReadClockTime(int col, int row);

    // ---- Row flags ----
    bool IsFixed(int row) const;
    void SetFixed(int row, bool fixed, bool post);
    bool HasRFlag(int row) const;
    void SetRFlag(int row, bool flag, bool post);
    // Trims the Activity text; an unnamed row is empty unless it is fixed.
    bool IsEmptyRow(int row);
    int PreviousFixed(int row) const;
    int NextFixedFrom(int row) const;
    int NextFixedAfter(int row) const;
    // The Activity of the row above; "Unnamed activity" when empty.
    QString ActivityName(int row) const;
    // The selected row's Activity cut to 60 characters; "Unnamed activity"
    // when empty.
    QString SelectedActivityName() const;
    void SetModified(bool flag);

    // ---- The recompute ----
    void UpdatePlan(bool makeModified);
    void VerifyFixedTimes();
    void UpdateSchedule(int first, int last);
    // Mode 0: free rows scaled; 1: every row scaled; 2: span shared equally.
    static int ScaleFactor(double &factor, double free, double kept, double span);
    void ComputeColumns();
    // Hours from the start of row 1 to the start of row.
    double ElapsedToRow(int row);
    // The row going on at the time of day nowHours (30 seconds' tolerance at
    // both ends); 0 when none.
    int CurrentRow(double nowHours) const;
    // The handler of WM_QV_UPDATEPLAN: the recompute without marking the
    // schedule modified.
    void CMUpdatePlan() { UpdatePlan(false); }

    // ---- The schedule file ----
    static QString PlansFolder();
    static QString SchedulePath(const QString &name);
    static QString ScheduleNameOfDay(TDateTime date);
    QString EncodeScheduleRow(int row);
    void ParseScheduleRow(int row, const QString &text, double &previousStart);
    void LoadSchedule(const QString &nameOrPath);
    void LoadScheduleFile(const QString &path);
    bool SaveSchedule(const QString &fileName, bool dismember);
    bool SaveScheduleAs();
    bool CanCloseSchedule();
    bool ClearSchedule();
    void ListSchedules();
    void NewSelection();
    void MINewClick();
    void MIOpenClick();
    void MIArchiveClick();
    // Releases the lock on the loaded file (the window closes).
    void ReleaseLock();
    // The daily copy of a row: its choice group resolved.
    QString ResolveChoice(const QString &rowText) const;
    static QStringList ParseChoices(const QString &group);
    static QString RandomChoice(const QString &group);
    static QString ChoiceOfDay(const QString &group, TDateTime date);

    // ---- Row operations ----
    void MIInsertClick();
    void DeleteActivity();
    void MIMergeClick();
    void SplitActivity();
    static void SplitPartName(const QString &activity, QString &name, int &number, QString &rest);
    void ToggleFixed(int row);
    void ToggleRFlag(int row);
    void StringGrid1RowMoved(int from, int to);
    void EditActivity();

    // ---- Timing operations ----
    void AcceptCellEdit(int col, int row);
    void BeginActivity();
    bool ChangeFixedTimes(double newStart, double oldStart);
    bool CheckBeginTime(double &hours);
    void AdjustFrom(int row);
    void AdjustAll() { AdjustFrom(1); }
    void AdjustFromSelected();
    void AdjustFromNow();
    void AskAdjust();
    void Terminate();
    double AskTerminateTime();
    void MIREmindClick();
    void ResetStartTimes();
    // TimeInRow when it lies in the grid, else the selected row.
    int CurrentActivity() const;

protected:
    bool event(QEvent *e) override;

private:
    double NowHours() const;
    void ShowLength();
    void BoxesChanged();
    void InsertEmptyRow(int row);
    void RemoveRow(int row);
    void CopyRow(int from, int to);
    void EmptyRow(int row);
    void KeepFirstStart();
    void PostUpdatePlan();
    bool HasFixedAfterFirst() const;
    void ShowScheduleName(const QString &path);
    void AdjustAsked(int row);
    QString CutName(const QString &text, int n) const;

    TStringGrid *FGrid;
    std::unique_ptr<TStringGrid> FOwnGrid;
};
