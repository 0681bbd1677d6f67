#pragma once
// What the HTML component needs of the windows that show it, beyond the
// element window's services of core/Services.h (whether it exists, its
// displayed element, its widget as DialogOwner): the defaults do the least
// (no components, nothing edited or shown, no clicks kept), and the windows
// install the real answers when they exist.
#include <QString>

class QEvent;
class QWidget;

class TWebHostServices {
public:
    virtual ~TWebHostServices() = default;

    // The template window (none while it does not exist).
    virtual QWidget *TemplateWindow() const { return nullptr; }
    // The number of components of the element that the element window shows.
    virtual int ComponentCount() const { return 0; }
    // The display state of component compNo in window (the element or the
    // template window) is editing.
    virtual bool ComponentEdited(QWidget *window, int compNo) const { return false; }
    // The shown object of component compNo in window is visible.
    virtual bool ComponentVisible(QWidget *window, int compNo) const { return false; }
    // Clears the element window's flag that its components must be reloaded.
    virtual void ClearMustReloadComponents() {}
    // While a document loads, a mouse event for target waits (the trees of the
    // knowledge-tree windows, button releases on the element browser's grid)
    // instead of being dropped.
    virtual bool KeepsMouseWhileLoading(QWidget *target, const QEvent *event) const { return false; }
    // Repaints the element window's drawing area.
    virtual void RepaintElementWindow() {}
    // The selected text of the element window's current text component.
    virtual QString SelectedText() const { return QString(); }
};

TWebHostServices &WebHost();
// Installs the windows' answers (nullptr brings the defaults back); returns
// what was installed before.
TWebHostServices *SetWebHost(TWebHostServices *host);
