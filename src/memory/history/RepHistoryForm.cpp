/*
 * Shows one element's repetition history in a grid and carries out the commands of its menu.
 * DisplayRepetitionHistory reads the history, completes it in memory, replays the memory model for
 * items, and passes the records newest first to UpdateRepetitionRow, which also keeps raw grade
 * and priority numbers for paintRow to colour. The global RepHistoryForm is set during
 * construction and cleared on closing, which keeps to one window at a time. Editing works on a
 * text export that is decoded, amended and checked before it is saved.
 */
#include "memory/history/RepHistoryForm.h"

#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/Services.h"
#include "core/dialogs/InputDialogs.h"
#include "database/Database.h"
#include "database/DisplayColours.h"
#include "database/elements/ItemInfo.h"
#include "memory/history/HistoryCollection.h"
#include "memory/model/MemoryFormulas.h"
#include "memory/MemoryModel.h"
#include "memory/priority/Priority.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "memory/history/HistoryBackup.h"
#include "memory/history/HistoryCheck.h"
#include "memory/history/HistoryCompletion.h"
#include "platform/Exceptions.h"
#include "platform/widgets/StringGrid.h"
#include "database/seams/StatisticsServices.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

// FormCreate sets it; FormClose and the destructor clear it, and only if it still points to the
// window in question.
TRepHistoryForm *RepHistoryForm = nullptr;

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// Column titles and widths.
struct TColumn {
    const char *Title;
    int Width;
};
// The position here is the column number used throughout the form: 2 is the date, 4 the grade and
// 6 the priority. Reordering the entries means changing those numbers in UpdateRepetitionRow,
// paintRow and DisplayRepetitionHistory too.
constexpr TColumn Columns[] = {{"No", 55},        {"Rep", 60},         {"Date", 140}, {"Hour", 100},
                               {"Grd", 71},       {"Interval", 90},    {"Prior", 70}, {"Difficulty", 130},
                               {"S", 65},         {"R est. vs. R", 130}, {"Dev", 70}, {"Postp.", 60}};
constexpr int ColumnCount = int(std::size(Columns));

// Takes a fraction: 0.874 becomes 87.4%.
QString percent(double fraction)
{
    return FormatFloat(QStringLiteral("0.#"), fraction * 100) + u'%';
}

// Without a priority queue the size is 0.
int queueSize(TDatabase &db)
{
    return db.PQueue ? db.PQueue->Size : 0;
}

// Marks of the kept values: the grade cell holds its code, the priority cell
// its percentage x 10,000; NoValue where the cell has none.
constexpr int32_t NoValue = INT32_MIN;

} // namespace

TColor GradeColor(int code)
{
    try {
        if (code == gradeTopicReview)
            return TColor(7012277);
        // Grade 7 is the one DisplayRepetitionHistory gives to the row of the coming repetition.
        if (code == 7)
            return TColor(16776960);
        if (code >= 0 && code <= 2)
            return TColor(255);
        if (code >= 3 && code <= 5)
            return TColor(16777215);
        // Reached by the codes that no test above claims, negative ones included.
        return TColor(65535);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get grade color"), &e);
        return TColor(16777215);
    }
}

// ---- The window ----

TRepHistoryForm::TRepHistoryForm(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("RepHistoryForm"));
    setWindowTitle(QStringLiteral("Repetition History"));
    // The grid and the menu are children of the window, so Qt deletes them along with it.
    StringGrid1 = new TStringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    using THandler = void (TRepHistoryForm::*)();
    // Builds one menu entry. The object name lets it be looked up, and the hint serves as both
    // status tip and tooltip.
    const auto item = [this](const char *name, const QString &caption, const QString &hint, THandler handler) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setStatusTip(hint);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    MIEditHistory = item(
        "MIEditHistory", QStringLiteral("&Edit"),
        QStringLiteral("Edit repetition history (this may affect the algorithm and sleep optimization)"),
        &TRepHistoryForm::MIEditHistoryClick);
    MICopy = item("MICopy", QStringLiteral("&Copy"), QString(), &TRepHistoryForm::MICopyClick);
    MIDelete = item("MIDelete", QStringLiteral("&Delete"), QStringLiteral("Delete repetition history"),
                    &TRepHistoryForm::MIDeleteClick);
    MIResave = item("MIResave", QStringLiteral("&Save"),
                    QStringLiteral("Save repetition history if it has been corrected for errors"),
                    &TRepHistoryForm::MIResaveClick);
    Close1 = item("Close1", QStringLiteral("Close"), QString(), &TRepHistoryForm::Close1Click);
    PopupMenu1->addSeparator();
    Memorystatus1 = item("Memorystatus1", QStringLiteral("Memory status"),
                         QStringLiteral("Show changes in memory retrievability and stability over time"),
                         &TRepHistoryForm::Memorystatus1Click);
    PopupMenu1->addSeparator();
    MIFixAndEdit = item("MIFixAndEdit", QStringLiteral("Fix and Edit"),
                        QStringLiteral("Correct errors in repetition history before editing"),
                        &TRepHistoryForm::MIFixAndEditClick);
    // Stays off until DisplayRepetitionHistory learns that reading the history corrected
    // something.
    MIResave->setEnabled(false);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position in its viewport's coordinates, so the viewport has to do
    // the mapping; using the grid itself would shift the menu by the frame and headers.
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at)); });
    // Has to come after the grid is made, since it sets up its columns.
    FormCreate();
}

TRepHistoryForm::~TRepHistoryForm()
{
    // Covers a window deleted without being closed, for instance together with its owner. The
    // comparison protects a newer window that has already taken the pointer.
    if (RepHistoryForm == this)
        RepHistoryForm = nullptr;
}

void TRepHistoryForm::FormCreate()
{
    RepHistoryForm = this;
    if (QWidget *main = Services().ElementWindow().DialogOwner())
        setFont(main->font());
    NonItem = true;
    StringGrid1->SetColCount(ColumnCount);
    StringGrid1->SetRowCount(2);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetFixedCols(1);
    for (int c = 0; c < ColumnCount; ++c) {
        StringGrid1->SetCell(c, 0, QLatin1String(Columns[c].Title));
        StringGrid1->SetColWidth(c, Columns[c].Width);
    }
}

void TRepHistoryForm::FormShow()
{
    // Changing a window flag hides a visible window in Qt, so this runs before
    // ShowRepetitionHistory calls show().
    setWindowFlag(Qt::WindowStaysOnTopHint, !TopmostDisabled);
    const int element = Services().ElementWindow().TheElement();
    setWindowTitle(QStringLiteral("Repetition history for \"") + HistoryElementDescription(element) + u'"');
    // The grid must be filled before the size is worked out below, because the full height depends
    // on the number of rows.
    DisplayRepetitionHistory(element);
    StringGrid1->SetDefaultRowHeight(QFontMetrics(font()).height() + 9);
    const int frame = 2 * StringGrid1->frameWidth();
    QSize size(StringGrid1->FullWidth() + frame, StringGrid1->FullHeight() + frame);
    // A long history would otherwise make the window taller than the screen; the grid then
    // scrolls.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
}

void TRepHistoryForm::closeEvent(QCloseEvent *event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TRepHistoryForm::FormClose()
{
    // The pointer is cleared at once while the deletion waits for the event loop, so a new window
    // can be opened in between. A repeated call does no harm, as Qt deletes the object once.
    if (RepHistoryForm == this)
        RepHistoryForm = nullptr;
    deleteLater();
}

// Adds rows up to the given one but never removes any, and resets the kept numbers of that row.
// Rows such as Reset, which set no numbers of their own, therefore stay uncoloured.
void TRepHistoryForm::ensureRow(int row)
{
    if (StringGrid1->RowCount() <= row)
        StringGrid1->SetRowCount(row + 1);
    for (int c = 0; c < ColumnCount; ++c)
        StringGrid1->SetObject(c, row, NoValue);
}

// Turns the numbers kept by UpdateRepetitionRow back into colours: a stored 125000 is a priority
// of 12.5. NoValue is needed as the mark for none because 0 is a valid grade and a valid priority.
void TRepHistoryForm::paintRow(int row)
{
    const int32_t grade = StringGrid1->Object(4, row);
    if (grade != NoValue)
        StringGrid1->SetCellColor(4, row, ColorToQColor(GradeColor(grade)));
    const int32_t priority = StringGrid1->Object(6, row);
    if (priority != NoValue)
        StringGrid1->SetCellColor(6, row, ColorToQColor(PriorityColor(priority / 10000.0)));
}

void TRepHistoryForm::DisplayRepetitionHistory(int ElNo)
{
    FElement = ElNo;
    try {
        // Dropping to the title row first removes what an earlier display left, since ensureRow
        // does not clear cell texts.
        StringGrid1->SetRowCount(1);
        TRepHistory history;
        // True means that errors were corrected while reading, which is when saving the history
        // makes sense.
        MIResave->setEnabled(GetRepetitionHistory(ElNo, history));
        int row = 1;
        if (!history.isEmpty()) {
            TDatabase &db = HistoryCollection();
            TItemInfo info;
            db.GetItemInfo(ElNo, info);
            // The -1 tells UpdateRepetitionRow that no newer row exists to compare with, so the
            // first record cannot set off a Reset row.
            LastReps = -1;
            LastLaps = -1;
            LastInt = 0;
            NonItem = info.EType != etItem;
            // Works on the local copy only. The guessed records appear in the grid, while
            // MIResaveClick reads the history anew and so does not save them.
            CompleteGapsInRepetitionHistory(history, NonItem);
            TDSRArray states;
            // For non-items states stays empty, and the index tests further down then show their
            // rows without memory estimates.
            if (!NonItem)
                ComputeDSRHistory(history, states);
            // An element that is not memorized has no next repetition, so a Reset row takes the
            // place of the future row.
            if (info.EStatus != esMemorized) {
                ensureRow(row);
                StringGrid1->SetCell(2, row, QStringLiteral("Reset"));
                ++row;
            } else {
                const TRepHistRecord &last = history.last();
                // Starts from the last record to keep its lapses and replaces what differs. After
                // a third repetition with a current interval of 20, the row shows repetition 4,
                // dated 20 days later.
                TRepHistRecord future = last;
                future.Repetitions = RecordFieldValue<uint16_t>(last.Repetitions + 1, "Repetitions");
                future.LastInterval = info.Interval;
                future.RepDate = last.RepDate + info.Interval;
                future.TheHour = 255;
                future.Grade = 7;
                future.RecType = repNormal;
                future.Postpones = RecordFieldValue<uint16_t>(info.RecentPostpones, "Postpones");
                future.PriorityPos = db.PQueue ? db.PQueue->Locate(ElNo) : -1;
                future.ExpFI = int8_t(db.GetFI(info.FI));
                TDSRRecord expected;
                expected.RepMetric = -1;
                expected.S = -1;
                expected.R = -1;
                bool hasState = false;
                if (!NonItem && !states.isEmpty()) {
                    const double s = GetLastStability(states);
                    // Difficulty is stored as a whole number scaled by 10,000, so 0.35 becomes
                    // 3500; the grid divides it again.
                    future.Difficulty = int16_t(std::lround(GetLastDifficulty(states) * 10000));
                    expected.S = s;
                    // The recall expected when the current interval runs out. A stability that is
                    // not positive gives -1, which the grid leaves blank.
                    expected.R = s > 0 ? RetrievabilityAfter(info.Interval, s) : -1;
                    hasState = true;
                }
                UpdateRepetitionRow(row, future, expected, hasState, true);
            }
            // Runs from the newest record to the oldest. The states are matched by index, so
            // history must not change after ComputeDSRHistory.
            for (qsizetype i = history.size() - 1; i >= 0; --i)
                UpdateRepetitionRow(row, history[i], i < states.size() ? states[i] : TDSRRecord(), i < states.size());
            const TRepHistRecord &oldest = history.first();
            // A complete history begins with repetition 1 and no lapses. One whose oldest record
            // has 3 repetitions, or 1 with a lapse, gets the closing note; a count of 0 does not.
            if (!(oldest.Repetitions == 1 && oldest.Lapses == 0) && oldest.Repetitions != 0) {
                ensureRow(row);
                StringGrid1->SetCell(2, row, QStringLiteral("... missing data ..."));
                ++row;
            }
        }
        // Keeps one row below the titles even when there is nothing to show.
        StringGrid1->SetRowCount(qMax(2, row));
        for (int r = 1; r < row; ++r) {
            QString number = QString::number(r);
            // UpdateRepetitionRow left a star in the first cell of a guessed record. It is read
            // before the number overwrites it, giving for example 4*. Numbering waits until now
            // because Reset rows take numbers too.
            if (StringGrid1->Cell(0, r) == QLatin1String("*"))
                number += u'*';
            StringGrid1->SetCell(0, r, number);
            paintRow(r);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot display repetition history"), &e);
    }
}

void TRepHistoryForm::UpdateRepetitionRow(int &Row, const TRepHistRecord &Record, const TDSRRecord &State,
                                          bool hasState, bool future)
{
    try {
        TDatabase &db = HistoryCollection();
        // Records arrive newest first, so LastReps and LastLaps belong to the later repetition.
        // Counts do not fall within one run: if the later row has 0 lapses and this older one 2,
        // learning began again between them and the Reset row goes there.
        if (LastReps >= 0
            && (LastLaps < Record.Lapses
                || IsRepetitionRestart(Record.Repetitions, Record.Lapses, LastReps, 0, LastLaps))) {
            ensureRow(Row);
            StringGrid1->SetCell(2, Row, QStringLiteral("Reset"));
            ++Row;
        }
        ensureRow(Row);
        // Captures Row by value, so it has to be made after the possible Reset row has moved Row
        // on.
        const auto set = [this, Row](int col, const QString &text) { StringGrid1->SetCell(col, Row, text); };
        set(0, Record.RecType == repGuess ? QStringLiteral("*") : QString());
        set(1, QString::number(Record.Repetitions));
        set(2, Record.RepDate >= 1 ? db.RepDateStr(Record.TheHour, Record.RepDate) : QStringLiteral("-"));
        set(3, future                    ? QStringLiteral("Future")
               : Record.TheHour < 200 ? FormatFloat(QStringLiteral("0.##"), Record.TheHour)
                                      : QStringLiteral("-"));
        set(4, GradeToText(Record.Grade));
        // The text alone would not do for paintRow, which needs the code.
        StringGrid1->SetObject(4, Row, Record.Grade);
        set(5, QString::number(Record.LastInterval));
        if (Record.PriorityPos >= 0) {
            const double priority = PositionPriority(Record.PriorityPos, queueSize(db));
            set(6, FormatFloat(QStringLiteral("0.##"), priority) + u'%');
            // Keeps four decimals in a whole number: 12.34 is stored as 123400, the scale that
            // paintRow divides by.
            StringGrid1->SetObject(6, Row, int32_t(std::lround(priority * 10000)));
        } else {
            set(6, QStringLiteral("-"));
        }
        set(7, Record.Difficulty >= 0 ? FormatFloat(QStringLiteral("0.###"), Record.Difficulty / 10000.0)
                                      : QStringLiteral("-"));
        // Without a state the stability, recall and deviation cells are not written.
        if (hasState) {
            set(8, State.S > 0 ? FormatFloat(QStringLiteral("0.#"), State.S) : QString());
            QString r;
            if (State.R >= 0) {
                // Marks recall figures that belong to a guessed record or to the future row. For a
                // normal record with an expected index of 10 and a replayed recall of 0.874 the
                // cell reads 90% vs. 87.4%.
                const QString mark = Record.RecType == repGuess || future ? QStringLiteral("Est. ") : QString();
                // The recall expected when the repetition was made, against
                // the replay's.
                if (!future && Record.ExpFI > 0)
                    r = mark + percent(1 - Record.ExpFI / 100.0) + QStringLiteral(" vs. ") + percent(State.R);
                else
                    r = mark + percent(State.R);
            }
            set(9, r);
            set(10, State.RepMetric >= 0 ? FormatFloat(QStringLiteral("0.##"), State.RepMetric) : QString());
        }
        set(11, QString::number(Record.Postpones));
        // Kept for the next call, which brings the record before this one in time. These are set
        // last because the Reset test above still needs the old values.
        LastReps = Record.Repetitions;
        LastLaps = Record.Lapses;
        LastInt = int16_t(Record.LastInterval);
        // Moves on only after the row is complete; after an exception the next record takes the
        // same row.
        ++Row;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update repetition history row %1").arg(Row), &e);
    }
}

// ---- Commands ----

void TRepHistoryForm::MICopyClick()
{
    QGuiApplication::clipboard()->setText(StringGrid1->AllText(QStringLiteral(" "), LineBreak));
}

void TRepHistoryForm::MIDeleteClick()
{
    // The element window does the reset. This window closes afterwards because its rows were read
    // before the command.
    Services().ElementWindow().MIResetRepHistClick();
    close();
}

void TRepHistoryForm::MIResaveClick()
{
    try {
        TRepHistory history;
        // Reads the stored history again instead of taking it from the grid, which also holds
        // guessed and future rows. The question appears only if reading corrected something, and
        // any answer but Yes leaves the file as it is.
        if (GetRepetitionHistory(FElement, history)) {
            if (AskYesNoCancel(QStringLiteral("Some erorrs have been fixed in the history of repetitions") + LineBreak
                               + QStringLiteral("Are you sure the shown history is correct?"))
                != mrYes)
                return;
        }
        if (!history.isEmpty())
            SaveRepetitionHistory(history);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save repetition history"), &e);
    }
}

void TRepHistoryForm::Close1Click()
{
    close();
}

void TRepHistoryForm::Memorystatus1Click()
{
    // Copied before closing, since close() sets the window's deletion going and the call below
    // should not depend on its members.
    const int element = FElement;
    close();
    StatisticsServices().ShowMemoryStatus(element);
}

void TRepHistoryForm::MIEditHistoryClick()
{
    const int element = FElement;
    close();
    // The false exports the records without checking and completing them first; MIFixAndEditClick
    // passes true.
    EditRepetitionHistory(element, false);
}

void TRepHistoryForm::MIFixAndEditClick()
{
    const int element = FElement;
    close();
    EditRepetitionHistory(element, true);
}

// ---- Showing ----

bool CloseRepetitionHistory()
{
    TRepHistoryForm *form = RepHistoryForm;
    if (!form)
        return false;
    // Normally leads through closeEvent to FormClose, which clears the global pointer; the test
    // below relies on that.
    form->close();
    // A window that refused to close is let go all the same: it goes when
    // the events run.
    if (RepHistoryForm == form)
        form->FormClose();
    return true;
}

void ShowRepetitionHistory()
{
    // An open window is only brought forward. It keeps the element it was filled for, even if the
    // element window has moved on.
    if (RepHistoryForm) {
        RepHistoryForm->raise();
        RepHistoryForm->activateWindow();
        return;
    }
    bool changed = false;
    // The flag records whether the hint setting was changed, and RestoreHints gets it back once
    // the window is up.
    SuppressHints(true, changed);
    // The constructor registers the window in RepHistoryForm and FormClose later deletes it, so
    // nothing needs to be freed here.
    auto *form = new TRepHistoryForm(Services().ElementWindow().DialogOwner());
    form->FormShow();
    form->show();
    RestoreHints(changed);
}

// ---- Editing ----

bool HistoryHasGradeLapseMismatch(const TRepHistory &history)
{
    // Each step is judged with the record before it, so the loop starts at 1 and a history of one
    // record or none passes.
    try {
        for (int i = 1; i < history.size(); ++i)
            if (GradeLapseMismatch(history, i))
                return true;
        return false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying repetition history"), &e);
        // A failed test counts as a mismatch, which keeps EditRepetitionHistory from saving a
        // history it could not check.
        return true;
    }
}

void AmendEditedHistory(TRepHistory &history, int elNo)
{
    try {
        TDatabase &db = HistoryCollection();
        bool renumbering = false;
        // Goes from oldest to newest so that previous is already amended and values filled in can
        // carry over to the records after it.
        for (qsizetype i = 0; i < history.size(); ++i) {
            TRepHistRecord &r = history[i];
            const TRepHistRecord *previous = i > 0 ? &history[i - 1] : nullptr;
            // Comes before the repetition count, which depends on the grade.
            if (r.Grade == gradeNone)
                r.Grade = 3;
            // After a record with 3 repetitions, a passing grade gives 4 and a failing grade gives
            // 1. The first record also gets 1.
            if (r.Repetitions == 0)
                r.Repetitions = previous && r.Grade > 2
                                    ? RecordFieldValue<uint16_t>(previous->Repetitions + 1, "Repetitions")
                                    : uint16_t(1);
            // The flag limits the message to the first foreign record; from there on the numbers
            // are replaced silently.
            if (r.ElNo != 0 && r.ElNo != elNo && !renumbering) {
                ErrorMsg(QStringLiteral("Wrong element number: ") + LineBreak + QStringLiteral("   Expected: ")
                         + HistoryElementDescription(elNo) + LineBreak + QStringLiteral("   Found: ")
                         + HistoryElementDescription(r.ElNo));
                renumbering = true;
            }
            if (r.ElNo == 0 || renumbering)
                r.ElNo = elNo;
            if (r.RepDate < 1) {
                if (!previous) {
                    ErrorMsg(QStringLiteral("Starting date missing in repetition history"));
                    // With no record to count from, the history is made to start on day 1 of the
                    // collection.
                    r.RepDate = db.DayNoToDate(1);
                } else {
                    // The record's own interval leads up to it: a previous date of 10 June and an
                    // interval of 12 give 22 June.
                    r.RepDate = previous->RepDate + r.LastInterval;
                }
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error amending repetition history"), &e);
    }
}

void EditRepetitionHistory(int elNo, bool fix)
{
    try {
        QString text = ExportRepetitionHistoryText(elNo, fix);
        // Cancelling or emptying the text ends the edit with the stored history unchanged, so
        // clearing the text does not delete a history.
        if (!InputMemoText(QStringLiteral("Repetition history"), QStringLiteral("Edit repetition history records"),
                           text)
            || text.trimmed().isEmpty())
            return;
        TRepHistory history;
        DecodeRepetitionHistoryText(text, history);
        // Must precede the mismatch test, which compares the grades and counts that may only be
        // filled in here.
        AmendEditedHistory(history, elNo);
        if (history.isEmpty() || HistoryHasGradeLapseMismatch(history))
            return;
        SaveRepetitionHistory(history);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot edit repetition history"), &e);
    }
}
