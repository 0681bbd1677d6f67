#pragma once
// What the tasklists and the task manager need of the element window for
// task elements. The defaults do the least with the collection and the
// element window as they are; the element window's task commands take them
// over when it offers them. Tests install doubles.
#include <QString>

class TTaskElementWindow {
public:
    virtual ~TTaskElementWindow() = default;
    // A new task element in the current tasklist with these data; its
    // number, 0 when none was made.
    virtual int AddNewTaskEx(const QString &description, double value, double time);
    // A new task element whose parameters the user edits: its number, or 0
    // when the user cancelled (the element is then deleted again).
    virtual int AddNewTask();
    // The element parameters dialog for the element shown.
    virtual void EditElementParameters() {}
    // Deletes a task element that has no children (its task goes with it).
    virtual void DeleteChildless(int element);
    // Dismisses the task of the element shown; true when dismissed.
    virtual bool DismissCurrentTask();
    // Memorises the element shown with a one-day interval; true when done.
    virtual bool RememberTask();
};

TTaskElementWindow &TaskElementWindow();
// Installs (nullptr: the default); returns the one installed before.
TTaskElementWindow *SetTaskElementWindow(TTaskElementWindow *window);
