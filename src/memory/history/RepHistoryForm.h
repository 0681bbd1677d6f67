#pragma once
// The repetition history window: the history of the element shown in the
// element window as a grid, newest repetition first, with the memory model's
// estimates for items; its menu copies, deletes, saves, edits and repairs the
// history. One window at a time, made when shown and freed when closed.
#include "core/Fonts.h"
#include "memory/MemoryReplay.h"
#include "memory/history/RepetitionHistory.h"

#include <QWidget>

class QAction;
class QMenu;
class TStringGrid;

class TRepHistoryForm : public QWidget {
    Q_OBJECT
public:
    explicit TRepHistoryForm(QWidget *owner = nullptr);
    ~TRepHistoryForm() override;

    TStringGrid *StringGrid1;
    QMenu *PopupMenu1;
    QAction *MIEditHistory, *MICopy, *MIDelete, *MIResave, *Close1, *Memorystatus1, *MIFixAndEdit;

    // Counts of the oldest row shown (-1 before the first) and its interval.
    int LastReps = -1, LastLaps = -1;
    int16_t LastInt = 0;
    bool NonItem = true;

    void FormCreate();
    void FormShow();
    void FormClose();

    // Fills the grid with the element's history.
    void DisplayRepetitionHistory(int ElNo);
    // Fills row Row (moving it on) with the record and its memory state
    // (hasState false: none); a "Reset" row goes first when the counts start
    // again.
    void UpdateRepetitionRow(int &Row, const TRepHistRecord &Record, const TDSRRecord &State, bool hasState,
                             bool future = false);

    void MIEditHistoryClick();
    void MICopyClick();
    void MIDeleteClick();
    void MIResaveClick();
    void Close1Click();
    void Memorystatus1Click();
    void MIFixAndEditClick();

    // The element whose history is shown.
    int Element() const { return FElement; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ensureRow(int row);
    void paintRow(int row);
    int FElement = 0;
};

// The window while it is open, else null.
extern TRepHistoryForm *RepHistoryForm;

// Brings the window to the front, or makes and shows it for the element shown
// in the element window.
void ShowRepetitionHistory();
// Closes the window; false when it was not open.
bool CloseRepetitionHistory();

// Lets the user edit the element's history as record lines (checked and
// completed first with fix); the edited history is amended and saved unless a
// step of it does not fit its grade and counts.
void EditRepetitionHistory(int elNo, bool fix);
// Fills in what an edited history leaves out for the element: grades, counts,
// element numbers (a record of another element and all after it are
// renumbered, reported) and dates.
void AmendEditedHistory(TRepHistory &history, int elNo);
// True when a step of the history fits no succession of grade and counts (or
// the test fails).
bool HistoryHasGradeLapseMismatch(const TRepHistory &history);
// The background of a grade cell.
TColor GradeColor(int code);
