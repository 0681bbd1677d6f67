#pragma once
// What the tasklists and the task manager need of the element window for
// task elements. The element window implements it and installs itself while
// it exists (TElWind's task commands); tests install doubles.
#include <QString>

class TTaskElementWindow {
public:
    virtual ~TTaskElementWindow() = default;
    // A new task element in the current tasklist with these data; its
    // number, 0 when none was made.
    virtual int AddNewTaskEx(const QString &description, double value, double time) = 0;
    // A new task element whose parameters the user edits: its number, or 0
    // when the user cancelled (the element is then deleted again).
    virtual int AddNewTask() = 0;
    // The element parameters dialog for the element shown.
    virtual void EditElementParameters() = 0;
    // Deletes a task element with its task; one that has children stays as
    // an empty dismissed topic.
    virtual void DeleteChildless(int element) = 0;
    // Dismisses the task of the element shown; true when dismissed.
    virtual bool DismissCurrentTask() = 0;
    // Memorises the element shown with a one-day interval; true when done.
    virtual bool RememberTask() = 0;
};

// The installed element window; while there is none, one that makes and
// changes nothing (answers 0 and false).
TTaskElementWindow &TaskElementWindow();
// Installs (nullptr: none); returns the one installed before.
TTaskElementWindow *SetTaskElementWindow(TTaskElementWindow *window);
