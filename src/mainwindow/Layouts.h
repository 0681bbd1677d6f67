#pragma once
// Window layouts, as far as the start and the end of a collection need them:
// the stack of recently applied layout names, the collection's default layout,
// and applying and storing the arrangement of the element window. A layout's
// other windows come with the layout manager.
#include <QString>

class QWidget;

// The window whose placement the layouts apply (the element window); null
// while there is none.
using TLayoutWindow = QWidget *(*)();
void SetLayoutWindow(TLayoutWindow window);

// The recent layouts: the last name pushed is the current layout.
void PushLayoutName(const QString &name);
QString PopLayoutName();
// The current layout; empty when none was applied in this run.
QString GetLastLayoutName();
void ClearLayoutNames();

// The open collection's default layout ("Last used" unless it names
// another); empty while no collection is open.
QString GetDefaultLayoutName();
// Applies the default layout ("Last used" without a collection): it becomes
// the current layout and the element window takes its stored place (its
// standard place when it has none) and comes to the front.
void ApplyDefaultLayout();
// Leaves the layouts of the knowledge tree and of the browsers: pops every
// recent layout whose name contains "Contents" or "Browser", then applies
// the one below them ("Last used" when none is left).
void RestorePreviousLayout();
// Stores the element window's place as the "Last used" arrangement, unless
// the current layout belongs to the knowledge tree or a browser.
void StoreLastUsedLayout();
