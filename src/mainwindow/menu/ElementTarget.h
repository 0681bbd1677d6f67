#pragma once
// The element window as the main window's commands act on it. The main
// window owns the commands (menu entries, toolbar buttons, hidden keys, the
// commander); the element window owns the operations. Every command reaches
// the window through this one target: the adapter over the program's element
// window (ElementTargetOver), or a recording double that a test installs.
//
// Operations that only forward go through Run with the element window's own
// name of the operation ("MISplitArticleClick"); an operation the window does
// not offer does nothing. The queries and the operations whose results the
// commands use have their own calls.
#include "components/ComponentData.h"
#include "core/ServiceTypes.h"

#include <QString>
#include <memory>

class TElWind;

class TElementTarget {
public:
    virtual ~TElementTarget() = default;

    // False while there is no element window (every command then does nothing).
    virtual bool Exists() const = 0;
    // Runs a forwarding operation by its name; false when the window has no
    // operation of that name.
    virtual bool Run(const QString &operation) = 0;

    // ---- Window ----
    virtual int TheElement() const = 0;
    virtual void NewElement(int element) = 0;
    virtual void BringToFront() = 0;
    virtual void SetDefaultFocus() = 0;
    virtual bool IsActiveWindow() const = 0;
    // The Esc steps of the window itself.
    virtual void Escape() = 0;
    // Cancels the title editor when it is open; false when it was not.
    virtual bool CloseTitleEditor() = 0;
    virtual void SetElementState(TDisplayState state) = 0;

    // ---- Components ----
    virtual int ComponentCount() const = 0;
    // 0 when none.
    virtual int CurrentComponent() const = 0;
    virtual bool ValidCurrentComponent() = 0;
    virtual TComponentType ComponentType(int compNo) = 0;
    virtual TDisplayState ComponentState(int compNo) = 0;
    virtual void SetComponentState(int compNo, TDisplayState state) = 0;
    virtual void MakeCurrent(int compNo) = 0;
    // 0 when there is none.
    virtual int FirstImageComponent() = 0;
    virtual void ReplaceSelection(int compNo, const QString &text) = 0;
    virtual void AddComponent(TComponentType type, TDisplayState state, double fraction) = 0;
    virtual void AddComponentExt(TComponentType type, TDisplayState state, TCreateType create, double fraction) = 0;
    virtual bool HasQuestions(int types) = 0;
    virtual bool HasAnswers(int types) = 0;
    virtual int CountTexts(TComponentTypeSet types) = 0;

    // ---- Operations with arguments or results ----
    virtual void GenerateClozeDeletion(bool memorize, bool withInterval) = 0;
    virtual void EditFirst(QChar key) = 0;
    virtual void SwapFontStyle(int style) = 0;
    virtual void ChangeFontSize(int increment) = 0;
    virtual void SetSourceView(bool on) = 0;
    virtual void ShowLabels(bool on) = 0;
    // Adds a task element and shows its dialog: whether it was added, and
    // whether the dialog was then cancelled (the element is still there).
    enum TTaskAdding : uint8_t { taNone, taAdded, taCancelled };
    virtual TTaskAdding AddNewTask() = 0;
    // Deletes the displayed element (asking first with ask).
    virtual void DeleteElementExt(bool ask) = 0;
    // Pastes the clipboard as a new mail topic at the current leaf and shows
    // it; false when nothing was pasted.
    virtual bool AddNewEMail() = 0;
    virtual void ScheduleInInterval(int days) = 0;
    // The element menu at the point (screen coordinates); the component menu
    // of a component at its own corner.
    virtual void PopUpElementMenu() = 0;
    virtual void OpenComponentMenu(int compNo) = 0;
};

// The target of the commands: an installed one, else the program's element
// window (a target whose Exists is false while there is none).
TElementTarget &ElementTarget();
// Installs a target (nullptr brings the element window back); returns the one
// installed before.
TElementTarget *SetElementTarget(TElementTarget *target);
