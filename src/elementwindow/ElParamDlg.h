#pragma once
// The element parameters dialog: the title, type, interval and next
// repetition, A-Factor, forgetting index, ordinal, priority, concept group,
// template and comment of one element, and for a task its description, value,
// time, deadline, half-time and tasklist. Each field is written back only when
// it was changed; a template tried in the dialog is applied at once and taken
// back by Cancel.
#include "database/elements/ElementEnums.h"
#include "planning/Deadlines.h"
#include "platform/DateTime.h"

#include <QDialog>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TComboHooks;

class TElParamDlg : public QDialog {
public:
    explicit TElParamDlg(QWidget *owner);
    ~TElParamDlg() override;

    // ---- Set before the dialog is shown ----
    int ElementNo = 0;
    int InConcept = 0;
    int OldTemplate = 0;
    int NewTemplate = 0;
    int TaskNo = 0, TasklistNo = 0;
    TDateTime TheDeadline = 0, TheHalfTime = 0;
    bool ETypeModified = false;
    bool IgnoreTypeClick = true;
    TElementType CurrentElementType = etItem;
    bool NewConceptGroupRequested = false;

    // ---- Controls ----
    QTabWidget *PageControl = nullptr;
    QWidget *ElementPage = nullptr, *TaskPage = nullptr;
    QLineEdit *TitleEdit = nullptr, *IntervalEdit = nullptr, *AFactor = nullptr, *FI = nullptr, *Ordinal = nullptr,
              *PriorityEdit = nullptr;
    QLabel *NextRepetition = nullptr;
    QPushButton *IntervalBtn = nullptr, *ChooseDate = nullptr;
    QComboBox *TargetConceptCombo = nullptr, *TemplateCombo = nullptr, *TaskCombo = nullptr;
    QPlainTextEdit *Comment = nullptr, *Description = nullptr;
    QGroupBox *ETypeGroup = nullptr, *RadioGroup1 = nullptr;
    QLineEdit *Introduced = nullptr, *TaskPriority = nullptr, *Value = nullptr, *Time = nullptr,
              *MaxPriority = nullptr, *Position = nullptr, *DeadlineEdit = nullptr, *Halftime = nullptr;
    QPushButton *DeadlineBtn = nullptr, *HalfTimeBtn = nullptr;
    QPushButton *HistoryButton = nullptr, *FutureButton = nullptr, *Difficulty = nullptr, *OK = nullptr,
                *CancelBtn = nullptr, *HelpButton = nullptr;

    // The selected position of a radio group (-1: none), and selecting one.
    static int ItemIndex(QGroupBox *group);
    static void SetItemIndex(QGroupBox *group, int index);

    // ---- Events ----
    void FormShow();
    void OKBtnClick() { AcceptParameters(); }
    void CancelClick();
    void TitleClick() { resize(width(), 500); }
    void HistoryClick();
    void DifficultyClick();
    void HelpButtonClick();
    void IntervalBtnClick() { ChooseNextRepetition(); }
    void ETypeGroupClick();
    void RadioGroup1Click();
    void DeadlineBtnClick();
    void HalfTimeBtnClick();
    // Enter in an edit: recompute the task fields, else accept.
    void ParamsKeyPress();
    // After a concept is chosen: the template the concept prescribes for the
    // selected type (0 for none and for "never"), shown by name.
    void UpdateTemplateForCategory(int Posit);
    // A template chosen in the template box: applied to the element at once
    // when it differs from the element's own.
    void TemplateChosen(int Posit);

    // ---- Algorithms ----
    void FillTaskPage();
    void ShowTaskFields(TDeadlineFunction Function, TDateTime HalfTime, TDateTime Deadline, double Time, double Value);
    // Value and Time as typed (either decimal separator; a text that is no
    // number gives 1), the deadline function and the priority they give.
    double ReadTaskFields(double &Value, double &Time, TDeadlineFunction &Function);
    bool RecomputeTaskFields();
    void ChooseNextRepetition();
    void AcceptParameters();
    void ApplyElementFields();
    void ApplyTaskFields();
    void MoveToConcept();
    void SaveTaskDescription();
    void ChangeTasklist();
    // Asks whether a tasklist missing from the transfer list should join it.
    void OfferTransferListEntry(const QString &name);

    // Which fields the user changed.
    bool TitleModified = false, IntervalModified = false, AFModified = false, FIModified = false,
         OrdinalModified = false, PriorityModified = false, CommentModified = false, DescriptionModified = false,
         ValueModified = false, TimeModified = false, TaskPriorityModified = false, DeadlineModified = false,
         HalfTimeModified = false;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // "Task description not saved. Save?" and the same for the comment;
    // false when the dialog must stay.
    bool CanClose();
    void ShowElementDate(int LastRepetition, int Interval);
    int FLastRepetition = 0;
    bool FAccepting = false, FShown = false;
    std::unique_ptr<TComboHooks> FHooks;
    TComboHooks *FPreviousHooks = nullptr;
};

// The dialog while it is open, else null.
TElParamDlg *ElParamDlg();
