#pragma once
// What the HTML component needs of the windows that show it, beyond the
// element window's services of core/Services.h (whether it exists, its
// displayed element, its widget as DialogOwner). The element window answers
// for itself and for the template window; the program installs its answers at
// start (WebHost() stops the program when none were installed).
#include <QString>
#include <cstdint>

class QEvent;
class QObject;
class QPoint;
class QPushButton;
class QWidget;

// Commands of the main window and the element window that the keys of an
// HTML component run.
enum class TWebCommand : uint8_t {
    LearnOutstanding,  // the main window's learning command
    AddArticle,        // a new article
    ElementParameters, // the element parameters
    Plan,              // the plan
    FindElements,      // the search for elements
    FindTexts,         // the search for texts
    WarriorLayout,     // the "Warrior layout"
    DefaultLayout,     // the collection's default layout
    NewLayout,         // a new layout, asked for
    LinkFont,          // the element window's "Link font"
    SaveEditors,       // the element window saves its editors
    IgnoreStyle,       // the element window's text style "Ignore" on the selection
};

class TWebHostServices {
public:
    virtual ~TWebHostServices() = default;

    // The template window (none while it does not exist).
    virtual QWidget *TemplateWindow() const = 0;
    // The number of components of the element that the element window shows.
    virtual int ComponentCount() const = 0;
    // The display state of component compNo in window (the element or the
    // template window) is editing.
    virtual bool ComponentEdited(QWidget *window, int compNo) const = 0;
    // The shown object of component compNo in window is visible.
    virtual bool ComponentVisible(QWidget *window, int compNo) const = 0;
    // Clears the element window's flag that its components must be reloaded.
    virtual void ClearMustReloadComponents() = 0;
    // While a document loads, a mouse event for target waits (the trees of the
    // knowledge-tree windows, button releases on the element browser's grid)
    // instead of being dropped.
    virtual bool KeepsMouseWhileLoading(QWidget *target, const QEvent *event) const = 0;
    // Repaints the element window's drawing area.
    virtual void RepaintElementWindow() = 0;
    // The selected text of the element window's current text component.
    virtual QString SelectedText() const = 0;

    // ---- Events and keys of the components ----
    // The element shown by window (the element or the template window); 0
    // for another window.
    virtual int DisplayedElement(QWidget *window) const = 0;
    // The main window as the receiver of its posted messages.
    virtual QObject *MainWindow() const = 0;
    // The element window's Learn button (none while it does not exist).
    virtual QPushButton *LearnButton() const = 0;
    // Whether window is a registry window; its shortcuts are switched off
    // while one of its components is edited.
    virtual bool IsRegistryWindow(QWidget *window) const = 0;
    virtual void EnableRegistryShortcuts(QWidget *window, bool enable) = 0;
    // Runs a command of the main or the element window.
    virtual void RunCommand(TWebCommand command) = 0;
    // The element window (or the template window, window): component compNo
    // becomes its current component, or is dragged; its mouse-down handler
    // for a left click at x, y (in the view of component; ctrl: with Ctrl
    // held); an image pasted into component compNo; the read point kept
    // through the next search; the component menu of component compNo at
    // globalPos.
    virtual void MakeCurrent(QWidget *window, int compNo) = 0;
    virtual void SetDragState(QWidget *window, int compNo) = 0;
    virtual void ElementMouseDown(QWidget *window, QWidget *component, bool ctrl, int x, int y) = 0;
    virtual void PasteImage(QWidget *window, int compNo) = 0;
    virtual void LockReadPointOnSearch() = 0;
    virtual void PopupComponentMenu(QWidget *window, int compNo, const QPoint &globalPos) = 0;
    // The main window's status text.
    virtual void ShowStatusText(const QString &text) = 0;
};

TWebHostServices &WebHost();
// Installs the windows' answers (nullptr: none); returns what was installed
// before.
TWebHostServices *SetWebHost(TWebHostServices *host);
