#pragma once
// The shared behaviour of the combo boxes that pick a registry member (a
// tasklist, a concept, a template, a mail category) or a plan entry: typing
// completes to the first matching item, Enter or Esc accept the best match,
// Tab leaves the box, a text that is no item reverts to the last accepted
// choice, and an accepted choice is applied at once to the window that owns
// the box.
//
// Each item carries its member's number as item data (an int); the box's
// "Tag" property holds the value applied last. The windows above the core
// tell each box its role (and the control that follows it) with SetComboRole
// and install what applying a choice does to them with SetComboHooks.
#include <QString>
#include <cstdint>

class QComboBox;
class QWidget;

// The boxes that behave this way, by the window and field they belong to.
enum TComboRole : uint8_t {
    crNone,
    crTaskManagerTask, // the task manager's TaskCombo
    crParamTask,       // the element parameters dialog's TaskCombo
    crParamConcept,    // ... its TargetConceptCombo
    crParamTemplate,   // ... its TemplateCombo
    crMailCategory,    // the mail import dialog's CategoryCombo
    crPlan,            // the plan's ComboBox1
};

// What the owning windows do with an applied choice. The default does nothing.
class TComboHooks {
public:
    virtual ~TComboHooks() = default;
    // The element parameters dialog: its template choice for a concept; its new
    // template; the template of the element as it was; the element window
    // applies a template at once.
    virtual void UpdateTemplateForCategory(int conceptNo) {}
    virtual void SetNewTemplate(int templateNo) {}
    virtual int OldTemplate() const { return 0; }
    virtual void ApplyTemplate(int templateNo) {}
    // The mail import: the chosen mail category.
    virtual void SetMailCategory(int category) {}
    // The plan takes the box's new selection.
    virtual void PlanNewSelection(QComboBox *box) {}
    // The task manager, when open, loads the tasks of a tasklist.
    virtual void LoadTasks(int tasklist) {}
};
// Hooks that a window installs while it is open: what it does not override
// goes to the hooks installed before it.
class TChainedComboHooks : public TComboHooks {
public:
    explicit TChainedComboHooks(TComboHooks &next) : FNext(next) {}
    void UpdateTemplateForCategory(int conceptNo) override { FNext.UpdateTemplateForCategory(conceptNo); }
    void SetNewTemplate(int templateNo) override { FNext.SetNewTemplate(templateNo); }
    int OldTemplate() const override { return FNext.OldTemplate(); }
    void ApplyTemplate(int templateNo) override { FNext.ApplyTemplate(templateNo); }
    void SetMailCategory(int category) override { FNext.SetMailCategory(category); }
    void PlanNewSelection(QComboBox *box) override { FNext.PlanNewSelection(box); }
    void LoadTasks(int tasklist) override { FNext.LoadTasks(tasklist); }

private:
    TComboHooks &FNext;
};

// Installs the hooks (nullptr: the default); returns the ones installed before.
TComboHooks *SetComboHooks(TComboHooks *hooks);
TComboHooks &ComboHooks();

// While true the change handlers do nothing. TComboGuardScope sets it and puts
// back the value it found, so nested uses leave it set.
extern bool ComboGuard;
class TComboGuardScope {
public:
    TComboGuardScope() : FOld(ComboGuard) { ComboGuard = true; }
    ~TComboGuardScope() { ComboGuard = FOld; }
    TComboGuardScope(const TComboGuardScope &) = delete;
    TComboGuardScope &operator=(const TComboGuardScope &) = delete;

private:
    bool FOld;
};

// The box's role and the control that gets the focus when the box is left.
void SetComboRole(QComboBox *Box, TComboRole Role, QWidget *Next = nullptr);
TComboRole ComboRole(const QComboBox *Box);
// The value applied last (the box's Tag).
int ComboTag(const QComboBox *Box);

// Makes the box behave this way: its text changes run ComboAutoComplete (with
// GoOn ComboAutoCompleteAlt), its keys ComboKeyPress, leaving it ComboExit,
// and its drop-down is fitted to the screen (FitComboDropDown) as it opens.
void ConnectComboBox(QComboBox *Box, bool GoOn = false);

// The change handler: nothing while the guard is set or the list is dropped
// down; a text equal to an item applies that item's value without going to the
// next task. The Alt form goes to the next task.
void ComboAutoComplete(QComboBox *Box);
void ComboAutoCompleteAlt(QComboBox *Box);
// Tab leaves the box; Enter and Esc accept the best item and go to the next
// task. A consumed key is set to 0.
void ComboKeyPress(QComboBox *Box, int &Key);
// Moves the focus on and re-applies the last value when the text is no item.
void ComboExit(QComboBox *Box);
// The drop-down shows as many rows as fit below the box on the screen, at
// least 5.
void FitComboDropDown(QComboBox *Box);
// An item equal to the text gives its value and true. Otherwise, with Prefix,
// the first item whose text begins with the box's text (ignoring case), or the
// first item, becomes the box's text and gives its value; without Prefix the
// answer is false and Value -1.
bool FindComboItem(QComboBox *Box, bool Prefix, int &Value);
// Applies Value to the box's window (see the roles) and makes it the Tag.
void ApplyComboSelection(QComboBox *Box, int Value, bool Go);
// The task manager loads the tasks of the tasklist and the element window
// shows its next task, if any.
void GoToNextTask(int Tasklist);
