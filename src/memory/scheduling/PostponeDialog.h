#pragma once
// "Postpone Repetitions": edits a set of postpone parameters, keeps named sets
// per branch, and runs or simulates the postpone.
#include "memory/scheduling/PostponeData.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The parameters that the dialog's edits hold, as texts, read into a record
// within the limits of each field (unreadable texts leave their fields).
struct TPostponeEdits {
    bool FirstMethod = true;
    QString Range;
    QString ItemDelay, TopicDelay; // factors
    QString ItemMaxInterval, TopicMaxInterval, ItemMinInterval, TopicMinInterval;
    QString ItemSkipInterval, TopicSkipInterval, ItemSkipFI, TopicSkipAF, ItemSkipPostpone, TopicSkipPostpone;
    QString ItemPriority, TopicPriority;
    bool SkipItems = false, SkipTopics = false, Dilute = false, ItemModifyByFI = true, TopicModifyByAF = true;
    int SubBranches = subIgnore;
};
void ReadPostponeEdits(const TPostponeEdits &edits, TPostponeData &data);
// The edits showing the record.
TPostponeEdits ShowPostponeEdits(const TPostponeData &data);

// A run from the dialog: asks (unless simulating), saves "Last postpone",
// builds the queue by the scope, runs and shows the report. False when the
// user stopped it at a question.
bool RunPostponeFromDialog(TPostponeData &data, bool simulate);

class TPostponeDlg : public QDialog {
public:
    explicit TPostponeDlg(QWidget *owner = nullptr);

    // ---- Controls ----
    QTabWidget *PageControl;
    // Scope page.
    QComboBox *SettingsCombo;
    QRadioButton *ScopeAll, *ScopeBranch, *ScopeBrowser;
    QButtonGroup *ScopeGroup, *MethodGroup, *SubBranchGroup;
    QRadioButton *MethodTop, *MethodAll;
    QLineEdit *RangeEdit;
    QLabel *BranchLabel;
    QPushButton *SaveBtn, *DefaultBtn, *DeleteBtn, *RestoreBtn, *ListBtn;
    // Parameters page.
    QLineEdit *ItemDelayEdit, *TopicDelayEdit, *ItemMaxEdit, *TopicMaxEdit, *ItemMinEdit, *TopicMinEdit;
    QLabel *ItemDelayPercent, *TopicDelayPercent;
    QCheckBox *SkipItemsBox, *SkipTopicsBox, *DiluteBox;
    // Adjust page.
    QLineEdit *ItemSkipIntervalEdit, *TopicSkipIntervalEdit, *ItemSkipFIEdit, *TopicSkipAFEdit,
        *ItemSkipPostponeEdit, *TopicSkipPostponeEdit, *ItemPriorityEdit, *TopicPriorityEdit;
    QCheckBox *ItemModifyByFIBox, *TopicModifyByAFBox;
    QPushButton *Postpone, *Simulate, *Close;

    bool UpdatingData = false;
    TPostponeData TheData;
    // An element browser is open: the "Current browser" scope can be chosen.
    bool BrowserInUse = false;

    // Loads TheData from the record and shows it.
    void ChooseMethod(const TPostponeData &data);
    // The controls from TheData, and TheData from the controls.
    void ShowData();
    void ReadData();

    // ---- Handlers ----
    void PostponeClick();
    void SimulateClick();
    void SaveBtnClick();
    void DefaultBtnClick();
    void DeleteBtnClick();
    void RestoreBtnClick();
    void ListBtnClick();
    void SettingsComboChange();
    void ScopeClick();
    void SkipItemsClick();
    void SkipTopicsClick();
    void DiluteClick();

private:
    void fillNames();
    void enableKinds();
    TPostponeEdits edits() const;
};

// The modal dialog on a copy of the record, told whether an element browser
// is open; an open workload calendar is refilled afterwards.
void ShowPostponeDialog(const TPostponeData &data, bool browserInUse);
