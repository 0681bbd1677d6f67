#pragma once
// The element browser window as the main window opens, refills, refreshes and
// closes it: a window of its own (owned by the element window) over one set
// of elements. The browser itself (contents/browser/Browser.h) gives these
// their grid, sorting and commands.
#include "database/elements/ElementSets.h"

#include <QWidget>
#include <cstdint>
#include <memory>

// The types whose browser window is open and filled, one bit per type.
inline uint32_t OpenBrowserTypes = 0;
inline bool BrowserTypeOpen(TBrowserType type) { return OpenBrowserTypes >> type & 1u; }

// Refresh modes: keep the current row, go to row 1, go to the element shown
// in the element window.
enum TRefreshSelect { rsNone, rsFirst, rsCurrent };

class TBrowserWindow : public QWidget {
public:
    explicit TBrowserWindow(QWidget *owner);
    ~TBrowserWindow() override;

    TBrowserType TheType = btGeneral;
    TBrowserParameters BParams;
    std::unique_ptr<TItems> Items;
    // Set while the browser is (re)filled: its activation is not the user's.
    bool PettyActivation = false;

    // The browser's half of opening: the list of the type made with the
    // collection's files held open, the window placed, set up, activated,
    // saved as the last browser's list, refreshed and brought to the front;
    // the type counts as open from then on. False when no list was made.
    bool OpenList(TBrowserType type, const TBrowserParameters &params);

    virtual void MyDeactivate() {}
    virtual void ApplyBrowserLayout() {}
    virtual void SetUpBrowser() {}
    virtual void BrowserActivate() {}
    // Writes the list as the last browser's subset file.
    virtual void SaveAsLast() {}
    // Refills the grid from the list (a TRefreshSelect).
    virtual void RefreshBrowserSelect(int mode) {}
    // The grid row of the element is filled again from its record.
    virtual void RefreshElement(int element) {}
    virtual void SelectElWindElement(bool notice) {}
    virtual void ShowBrowser() {}
    // Drops down the browser's own menu below its menu button.
    virtual void MenuButtonClick() {}
    virtual void FocusGrid() {}
};
