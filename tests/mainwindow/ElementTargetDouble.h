/*
 * Lets a test run main window commands without a real element window and then check what they
 * asked for. Constructing the object puts it in as the current element target, and destroying it
 * puts the former one back. A test fills the public fields first, runs a command and then compares
 * Calls. Most actions only leave a line there; a few also change the fields, so that later queries
 * in the same command see the effect. Plain queries leave no line.
 */
#pragma once
// A recording stand-in for the element window as the main window's commands
// act on it: every call is written to Calls ("<operation> <arguments>"), the
// queries answer from its fields. Installed for its lifetime.
#include "mainwindow/menu/ElementTarget.h"

#include <QStringList>
#include <vector>

class TRecordingTarget : public TElementTarget {
public:
    // SetElementTarget hands back the target it replaces, which is kept for the destructor. Nested
    // instances must therefore end in reverse order, or a destroyed one would be put back.
    TRecordingTarget() { FPrevious = SetElementTarget(this); }
    ~TRecordingTarget() override { SetElementTarget(FPrevious); }

    QStringList Calls;
    int Element = 1;
    bool Active = true;
    bool TitleEditorOpen = false;
    // The outcome AddNewTask reports; a test sets it to drive the caller down another branch.
    TTaskAdding TaskAdding = taAdded;
    // The components: their types and states (component n at n - 1).
    std::vector<TComponentType> Types;
    // Must be as long as Types: valid() checks n against Types alone, so a shorter States would be
    // read past its end.
    std::vector<TDisplayState> States;
    int Current = 0;

    bool Exists() const override { return true; }
    // The operation's name is recorded bare, and success is reported whatever the name.
    bool Run(const QString &operation) override
    {
        Calls << operation;
        return true;
    }
    int TheElement() const override { return Element; }
    // Element stays as the test set it, so TheElement does not follow this call.
    void NewElement(int element) override { Calls << QStringLiteral("NewElement %1").arg(element); }
    void BringToFront() override { Calls << QStringLiteral("BringToFront"); }
    void SetDefaultFocus() override { Calls << QStringLiteral("SetDefaultFocus"); }
    bool IsActiveWindow() const override { return Active; }
    void Escape() override { Calls << QStringLiteral("Escape"); }
    // Recorded only when an editor was open. The flag is then cleared, so a second call returns
    // false and adds no line.
    bool CloseTitleEditor() override
    {
        if (!TitleEditorOpen)
            return false;
        Calls << QStringLiteral("CloseTitleEditor");
        TitleEditorOpen = false;
        return true;
    }
    // The state is written as its enum number, not its name.
    void SetElementState(TDisplayState state) override { Calls << QStringLiteral("SetElementState %1").arg(state); }

    int ComponentCount() const override { return int(Types.size()); }
    int CurrentComponent() const override { return Current; }
    bool ValidCurrentComponent() override { return Current >= 1 && Current <= ComponentCount(); }
    TComponentType ComponentType(int n) override { return valid(n) ? Types[n - 1] : ctNone; }
    TDisplayState ComponentState(int n) override { return valid(n) ? States[n - 1] : stDisplay; }
    // The call is recorded even for an n out of range, but only a valid n changes States.
    void SetComponentState(int n, TDisplayState state) override
    {
        Calls << QStringLiteral("SetComponentState %1 %2").arg(n).arg(state);
        if (valid(n))
            States[n - 1] = state;
    }
    // Takes any n unchecked; ValidCurrentComponent then tells whether it names a component.
    void MakeCurrent(int n) override
    {
        Calls << QStringLiteral("MakeCurrent %1").arg(n);
        Current = n;
    }
    // Searches from the current component onwards, never before it. With Types {ctImage, ctText,
    // ctImage}, Current 2 gives 3 and Current 0 gives 1; 0 means none was found.
    int FirstImageComponent() override
    {
        for (int n = std::max(Current, 1); n <= ComponentCount(); ++n)
            if (Types[n - 1] == ctImage)
                return n;
        return 0;
    }
    void ReplaceSelection(int n, const QString &text) override
    {
        // The text is filled in last, so a "%1" inside it stays as it is.
        Calls << QStringLiteral("ReplaceSelection %1 %2").arg(n).arg(text);
    }
    // Types does not grow, so ComponentCount is the same afterwards.
    void AddComponent(TComponentType type, TDisplayState state, double fraction) override
    {
        Calls << QStringLiteral("AddComponent %1 %2 %3").arg(type).arg(state).arg(fraction);
    }
    void AddComponentExt(TComponentType type, TDisplayState state, TCreateType create, double fraction) override
    {
        Calls << QStringLiteral("AddComponentExt %1 %2 %3 %4").arg(type).arg(state).arg(create).arg(fraction);
    }
    bool HasQuestions(int) override { return false; }
    bool HasAnswers(int) override { return false; }
    int CountTexts(TComponentTypeSet) override { return 0; }
    // Flags are written as 1 or 0: memorizing without an interval gives "GenerateClozeDeletion 1
    // 0".
    void GenerateClozeDeletion(bool memorize, bool withInterval) override
    {
        Calls << QStringLiteral("GenerateClozeDeletion %1 %2").arg(memorize).arg(withInterval);
    }
    void EditFirst(QChar key) override { Calls << QStringLiteral("EditFirst ") + key; }
    void SwapFontStyle(int style) override { Calls << QStringLiteral("SwapFontStyle %1").arg(style); }
    void ChangeFontSize(int increment) override { Calls << QStringLiteral("ChangeFontSize %1").arg(increment); }
    void SetSourceView(bool on) override { Calls << QStringLiteral("SetSourceView %1").arg(on); }
    void ShowLabels(bool on) override { Calls << QStringLiteral("ShowLabels %1").arg(on); }
    TTaskAdding AddNewTask() override
    {
        Calls << QStringLiteral("AddNewTask");
        return TaskAdding;
    }
    void DeleteElementExt(bool ask) override { Calls << QStringLiteral("DeleteElementExt %1").arg(ask); }
    // The result of AddNewEMail, which is recorded whether this is true or false.
    bool EMailPasted = true;
    bool AddNewEMail() override
    {
        Calls << QStringLiteral("AddNewEMail");
        return EMailPasted;
    }
    void ScheduleInInterval(int days) override { Calls << QStringLiteral("ScheduleInInterval %1").arg(days); }
    void PopUpElementMenu() override { Calls << QStringLiteral("PopUpElementMenu"); }
    void OpenComponentMenu(int n) override { Calls << QStringLiteral("OpenComponentMenu %1").arg(n); }

private:
    // Components count from 1: with two of them, 1 and 2 are valid, 0 and 3 are not.
    bool valid(int n) const { return n >= 1 && n <= ComponentCount(); }
    TElementTarget *FPrevious;
};
