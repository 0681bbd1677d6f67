#pragma once
// The element browser window as the main window opens, refills, refreshes and
// closes it: a window of its own (owned by the element window) over one set
// of elements. The browser's grid, sorting and commands come with the
// browser itself; until then a browser holds its list and shows nothing.
#include "database/elements/ElementSets.h"

#include <QWidget>
#include <memory>

class TBrowserWindow : public QWidget {
public:
    explicit TBrowserWindow(QWidget *owner);
    ~TBrowserWindow() override;

    TBrowserType TheType = btGeneral;
    TBrowserParameters BParams;
    std::unique_ptr<TItems> Items;
    // Set while the browser is (re)filled: its activation is not the user's.
    bool PettyActivation = false;

    virtual void MyDeactivate() {}
    virtual void ApplyBrowserLayout() {}
    virtual void SetUpBrowser() {}
    virtual void BrowserActivate() {}
    // Writes the list as the last browser's subset file.
    virtual void SaveAsLast() {}
    // Refills the grid from the list (mode: none, current ...).
    virtual void RefreshBrowserSelect(int mode) {}
    // The grid row of the element is filled again from its record.
    virtual void RefreshElement(int element) {}
    virtual void SelectElWindElement(bool notice) {}
    virtual void ShowBrowser() {}
    virtual void FocusGrid() {}
};
