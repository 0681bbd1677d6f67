#pragma once
// Window layouts: named arrangements of the windows that live for the whole
// run (the element window, the knowledge tree, the statistics, the element
// data window and the ancestors window), with the leech dialog's place, the
// folding of the element data window's statistics, the background window and
// the status bar. They live in bin/layout.ini (shared by all collections):
// [Layouts] "Number" (at most 200) and "Layout1".. in slot order, and one
// section per layout with a window record "[left,top,width,height,state]"
// per window. The collection names its default in [Layouts] "Default".
//
// A stack of recently applied names lets the knowledge tree and the browsers
// put their own layout ("Contents", "Browser") on top and restore the one
// below when they close. "Classic" and "Warrior" are computed.
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class TCustomIniFile;

inline constexpr int MaxLayouts = 200;
inline const QString LastUsedLayout = QStringLiteral("Last used");

// The recent layouts: the last name pushed is the current layout.
// PushLayoutName moves the name to the top.
void PushLayoutName(const QString &name);
QString PopLayoutName();
// The current layout; empty when none was applied in this run.
QString GetLastLayoutName();
void ClearLayoutNames();

// True when the layout file lists the name (in any case).
bool LayoutExists(const QString &name);
// The number of layouts in the file (capped at 200); CheckLayoutCount
// reports a count above 200 ("Too many layouts: <n>") when the file opens.
int LayoutCount();
void CheckLayoutCount();
// The layout names in slot order (every slot of the 200 that holds one).
QStringList ReadLayoutSlots();

// The open collection's default layout ("Last used" unless it names another;
// a number n names the layout of slot n); empty while no collection is open.
QString GetDefaultLayoutName();
// Applies a layout (an empty name is "Last used"): nothing while the
// collection password dialog is open (false). From the Middle level on, the
// whole layout; below it the status bar and the one window of the name.
// The knowledge tree's and the browsers' own layouts place the windows but
// hide or minimize none that the learner has shown.
bool ApplyLayout(const QString &name);
// Applies the default layout ("Last used" without a collection; when that
// cannot be applied, the standard arrangement, saved as "Last used").
void ApplyDefaultLayout();
// True while an element browser is open: its layout is then in force, and the
// windows' own requests for the default layout leave it alone.
bool ElementBrowserOpen();
// Applies the layout and makes it the collection's default.
void SetDefaultLayout(const QString &name);
// Stores the arrangement under the name (the first layout ever saved becomes
// the default, unless it is the knowledge tree's or the browsers' own); at
// most 200 layouts.
void SaveLayout(const QString &name, bool setDefault);
// Asks a name ("New Layout", proposing name) and saves under it: a whole
// number n is "Layout n"; "Contents" and "Browser.." are reserved (a message,
// then saved anyway); an empty name saves nothing.
void AskLayoutName(const QString &name, bool setDefault);
void AskNewLayout(bool setDefault);
// Deletes a layout and closes up the slots ("Cannot find layout: <name>").
void DeleteLayout(const QString &name);
// Leaves the layouts of the knowledge tree and of the browsers: pops every
// recent layout whose name contains "Contents" or "Browser", then applies
// the one below them ("Last used" when none is left). The windows the
// learner opened meanwhile stay shown.
void RestorePreviousLayout();
// Saves the arrangement as "Last used" unless an element browser is open or
// the current layout belongs to the knowledge tree or a browser.
void StoreLastUsedLayout();

// The standard place of a window without a record ("Element", "Contents",
// "Pathlist"; other names change nothing), and as text.
void SetDefaultWindowBounds(const QString &windowName);
QString StandardWindowCoordinates(const QString &windowName);
// Every window at its standard place, the background and the status bar
// hidden, the element window in front.
void SetStandardArrangement();

// The computed arrangement: the statistics on the left (width S within 190
// to 350, the available height CH), the element data window at the bottom
// right (height within 150 to 350), the ancestors window between them and
// the element window above.
struct TClassicGeometry {
    QRect Statistics, Parameters, Pathlist, Element;
};
TClassicGeometry ClassicGeometry(int workWidth, int workHeight, int statusBarHeight, QSize dataWindowSize);
// Applies it; the warrior variant shows the background and the status bar,
// and is saved as "Warrior" and made the default; the classic one is saved
// as "Classic".
void ApplyClassicLayout(bool warrior);

// Asks the element window to apply the default layout (a posted message,
// which it leaves alone while a browser is open).
void PostElementWindowRefresh();

// The layout manager, modally.
void ShowLayoutManager();
