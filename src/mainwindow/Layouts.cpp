/*
 * Stores named arrangements of the program's windows in the layouts file and applies them again.
 * The Layouts section lists the names in numbered slots, and each layout has a section of its own
 * with its window records; the default layout's name is kept in the open collection's settings
 * instead. Applying goes through applyLayout, which puts the name on the stack of recent layouts
 * and then places all windows or, below levMiddle, just one. SaveLayout makes the same split when
 * it writes. Without a layouts file, settings take their defaults and saving does nothing.
 */
#include "mainwindow/Layouts.h"

#include "contents/Contents.h"
#include "contents/LeechManager.h"
#include "core/dialogs/InputDialogs.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/text/ListText.h"
#include "core/WindowMessages.h"
#include "core/WindowPlacement.h"
#include "database/Database.h"
#include "elementwindow/ElDataWind.h"
#include "mainwindow/Background.h"
#include "mainwindow/dialogs/LayoutDlg.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/startup/StartupWindows.h"
#include "platform/EventHold.h"
#include "platform/IniFile.h"
#include "platform/widgets/CategoryButtons.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/ScreenPlacement.h"

#include <QPointer>
#include <QScopeGuard>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

const QString LayoutsSection = QStringLiteral("Layouts");
const QString NumberKey = QStringLiteral("Number");
const QString DefaultKey = QStringLiteral("Default");
// Each of these is both a layout name and the name under which its window's placement is kept, so
// a new spelling would no longer find what is stored.
const QString Contents = QStringLiteral("Contents");
const QString Browser = QStringLiteral("Browser");

// The newest name is last, and a name stands here once at most. The list is held in memory only.
QStringList gRecentLayouts;

TCustomIniFile *layoutFile()
{
    return Services().MainWindow().LayoutFile();
}

TCustomIniFile *collectionSettings()
{
    // Null without an open collection, so each caller tests it; the default layout can then be
    // neither read nor stored.
    TDatabase *db = Database();
    return db && db->Opened() ? db->INIFile.get() : nullptr;
}

QString slotKey(int slot)
{
    return QStringLiteral("Layout") + QString::number(slot);
}

// The layout's slot (case-insensitive), 0 when it has none.
int findSlot(const TCustomIniFile &ini, const QString &name)
{
    // Goes over all slots, not just the counted ones. A missing key reads as empty, so an empty
    // name would match the first free slot; LayoutExists and SaveLayout turn it away beforehand.
    for (int slot = 1; slot <= MaxLayouts; ++slot)
        if (ini.ReadString(LayoutsSection, slotKey(slot), QString()).compare(name, Qt::CaseInsensitive) == 0)
            return slot;
    return 0;
}

bool ownLayout(const QString &name)
{
    // Case counts here, unlike in findSlot.
    return name == Contents || name == Browser;
}

void ensureWorkArea()
{
    if (WorkAreaWidth <= 0 || WorkAreaHeight <= 0)
        MeasureWorkArea();
}

int roundInt(double x)
{
    // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(x));
}

// The five windows of a layout by their keys.
struct TLayoutWindow {
    const char *Key;
    // A pointer to member and not to a window, so each use gets the window that exists at that
    // moment, or null.
    QPointer<QWidget> TStartupWindows::*Window;
};
// The keys name the records in a layout's section, so stored layouts depend on their spelling.
const TLayoutWindow LayoutWindows[] = {
    {"Element", &TStartupWindows::ElWind},       {"Contents", &TStartupWindows::Contents},
    {"Statistics", &TStartupWindows::Stats},     {"Parameters", &TStartupWindows::ElDataWind},
    {"Pathlist", &TStartupWindows::Ancestors},
};

QWidget *windowOf(QPointer<QWidget> TStartupWindows::*window)
{
    return (StartupWindows().*window).data();
}

TStatBar *statusBar()
{
    return qobject_cast<TStatBar *>(StartupWindows().StatBar.data());
}

TCategoryButtons *statisticsCategories()
{
    auto *data = qobject_cast<TElDataWind *>(StartupWindows().ElDataWind.data());
    return data ? data->QV17Stats : nullptr;
}

// The browser the user works in (null when none is open).
QWidget *currentBrowser()
{
    TQVMain *main = StartupWindows().QVMain;
    if (!main)
        return nullptr;
    // Several browsers may be open; the one with the lowest type number is taken.
    for (int type = 0; type < 28; ++type)
        if (QWidget *browser = main->Browser(TBrowserType(type)))
            return browser;
    return nullptr;
}

void bringElementWindowForward()
{
    if (QWidget *window = StartupWindows().ElWind) {
        window->raise();
        window->activateWindow();
    }
}

void restoreLeechManagerPosition(TCustomIniFile &ini, const QString &name)
{
    try {
        ensureWorkArea();
        const QString record = ini.ReadString(name, QStringLiteral("LeechManager"), QString());
        // Without a record the zeros stay, which puts the dialog in the top left corner.
        std::array<int32_t, 5> v = {};
        if (!record.isEmpty())
            TextToIntArray(record, v);
        // Keeps the corner at least 50 pixels from the right and bottom edges: in a work area 1920
        // wide, a stored 2500 becomes 1870. A corrected place is written back, so the file agrees
        // with the one in use.
        const int left = std::clamp(v[0], 0, std::max(WorkAreaWidth - 50, 0));
        const int top = std::clamp(v[1], 0, std::max(WorkAreaHeight - 50, 0));
        if (record.isEmpty() || left != v[0] || top != v[1])
            ini.WriteString(name, QStringLiteral("LeechManager"), PlacementText({left, top, 0, 0, 0}));
        LeechManagerPos = QPoint(left, top);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error restoring leeches dialog"), &e);
    }
}

// True when the window's record in the layout would hide a window that is
// shown (a record of state 1).
bool recordHides(TCustomIniFile *ini, const QString &name, const char *key, const QWidget *window)
{
    // A window that is hidden or minimised already has nothing to lose, so only a visible one
    // counts.
    if (!ini || !window || !window->isVisible() || window->isMinimized())
        return false;
    const QString record = ini->ReadString(name, QLatin1String(key), QString());
    return !record.isEmpty() && ReadPlacement(record).State == 1;
}

// With keepShown, a visible window whose record says hidden is left alone, and so is a visible
// status bar that the layout switches off. The background is not covered by this and follows the
// layout.
void applyFullLayout(const QString &name, bool keepShown)
{
    TCustomIniFile *ini = layoutFile();
    try {
        if (ini)
            restoreLeechManagerPosition(*ini, name);
        // Groups without a stored value follow n >= 3: 0 to 2 are open, 3 to 6 collapsed.
        if (TCategoryButtons *categories = statisticsCategories())
            for (int n = 0; n < 7; ++n)
                categories->SetCollapsed(
                    n, ini ? ini->ReadBool(name, QStringLiteral("Stat Cat ") + QString::number(n), n >= 3) : n >= 3);
        // Contents and Browser have no say over the background, so it stays as it is when they are
        // applied.
        if (!ownLayout(name))
            SetBackground(ini ? ini->ReadBool(name, QStringLiteral("Background"), true) : true);
        // This has a try of its own, so that an error with one of the windows still lets the
        // status bar be set below.
        try {
            // The tree first, then the windows beside it. Placing the tree is
            // a move of the tree, whose element windows follow it when they
            // stand less than 90 pixels from its right edge: that is done
            // last, once they have their own places (a tree that was hidden
            // had its move before it was shown, and the windows took their
            // places after it).
            bool treePlaced = false;
            // Two passes over one table: the first takes just the Contents entry, the second the
            // other four.
            for (const bool tree : {true, false})
                for (const TLayoutWindow &w : LayoutWindows) {
                    if ((w.Window == &TStartupWindows::Contents) != tree)
                        continue;
                    QWidget *window = windowOf(w.Window);
                    if (keepShown && recordHides(ini, name, w.Key, window))
                        continue;
                    RestoreWindowPlacementOf(name, window, QLatin1String(w.Key), true);
                    // Stays false when keepShown made the loop skip the tree. It has not moved
                    // then, so the windows beside it need no new place.
                    treePlaced = treePlaced || tree;
                }
            if (auto *tree = qobject_cast<TContents *>(StartupWindows().Contents.data()); tree && treePlaced)
                tree->PlaceElementWindows();
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error restoring windows for layout ") + name, &e);
        }
        if (TStatBar *bar = statusBar()) {
            const bool shown = bar->isVisible();
            const bool wanted = ini ? ini->ReadBool(name, QStringLiteral("Statusbar"), true) : true;
            if (!(keepShown && shown && !wanted)) {
                bar->hide();
                bar->SetStatusBarVisible(wanted);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error applying layout: ") + name, &e);
    }
}

// Below levMiddle a layout covers the status bar and one window. Only the status bar setting is
// read under the layout's name; the placement goes by the window's name, so all layouts other than
// Contents and Browser share the Element place.
void applySimpleLayout(const QString &name)
{
    TCustomIniFile *ini = layoutFile();
    if (TStatBar *bar = statusBar())
        bar->SetStatusBarVisible(ini ? ini->ReadBool(name, QStringLiteral("Statusbar"), true) : true);
    if (name == Contents)
        RestoreWindowPlacement(StartupWindows().Contents, Contents);
    else if (name == Browser)
        RestoreWindowPlacement(currentBrowser(), Browser);
    else
        RestoreWindowPlacement(StartupWindows().ElWind, QStringLiteral("Element"));
}

// The window's record in the layout: the standard rectangle, overlaid by the
// stored record, overlaid by the window's own place when it is normal.
void storeWindowRecord(TCustomIniFile &ini, const QString &layout, const QString &key, QWidget *window)
{
    try {
        ensureWorkArea();
        // In a work area of 1920 by 1040 this gives 1344 by 832 at 288, 104.
        const int w = roundInt(0.7 * WorkAreaWidth);
        const int h = roundInt(0.8 * WorkAreaHeight);
        TWindowPlacement p{(WorkAreaWidth - w) / 2, (WorkAreaHeight - h) / 2, w, h, 1};
        const QString stored = ini.ReadString(layout, key, QString());
        if (!stored.isEmpty())
            p = ReadPlacement(stored);
        if (window) {
            const Qt::WindowStates states = window->windowState();
            const bool normal = !(states & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
            // A maximised, minimised or full-screen window leaves the rectangle of the stored
            // record in place, so its present size does not overwrite its normal one.
            if (normal) {
                const QRect place = WindowPlace(window);
                p.Left = place.x();
                p.Top = place.y();
                p.Width = place.width();
                p.Height = place.height();
            }
            // State 0 is normal, 1 hidden or minimised, 2 maximised. Visibility is tested first,
            // so a hidden window gets 1 even if it is maximised; a visible full-screen one gets 0.
            p.State = !window->isVisible() ? 1 : (states & Qt::WindowMinimized) ? 1 : (states & Qt::WindowMaximized) ? 2 : 0;
        } else {
            // A window that does not exist is recorded as hidden, but the rectangle stored for it
            // earlier survives.
            p.State = 1;
        }
        ini.WriteString(layout, key, PlacementText(p));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error storing ") + key + QStringLiteral(" window coordinates in ") + layout
                        + QStringLiteral(" layout"),
                    &e);
    }
}

// Rewrites the slots from the first on with the names, deletes the keys after
// them, and writes the default layout's name again.
void writeLayoutNames(TCustomIniFile &ini, const QStringList &names)
{
    ini.WriteInteger(LayoutsSection, NumberKey, int(names.size()));
    for (int i = 0; i < names.size(); ++i)
        ini.WriteString(LayoutsSection, slotKey(i + 1), names[i]);
    if (TCustomIniFile *settings = collectionSettings())
        settings->WriteString(LayoutsSection, DefaultKey, GetDefaultLayoutName());
    // After slot 2 of 3 is deleted, the two remaining names are written to slots 1 and 2. Without
    // this loop the old Layout3 would list the last name a second time.
    for (int slot = int(names.size()) + 1; slot <= MaxLayouts; ++slot)
        ini.DeleteKey(LayoutsSection, slotKey(slot));
}

} // namespace

// ---- The stack of recent layouts ----

void PushLayoutName(const QString &name)
{
    // Removing the name first keeps it single: pushing Study, Classic and Study again leaves
    // Classic, Study.
    gRecentLayouts.removeAll(name);
    gRecentLayouts.append(name);
}

QString PopLayoutName()
{
    return gRecentLayouts.isEmpty() ? QString() : gRecentLayouts.takeLast();
}

QString GetLastLayoutName()
{
    return gRecentLayouts.isEmpty() ? QString() : gRecentLayouts.last();
}

void ClearLayoutNames()
{
    gRecentLayouts.clear();
}

// ---- The layouts file ----

bool LayoutExists(const QString &name)
{
    const TCustomIniFile *ini = layoutFile();
    return ini && !name.isEmpty() && findSlot(*ini, name) != 0;
}

int LayoutCount()
{
    const TCustomIniFile *ini = layoutFile();
    // Clamped, so a wrong number in the file cannot push the count outside 0 to MaxLayouts.
    return ini ? std::clamp(ini->ReadInteger(LayoutsSection, NumberKey, 0), 0, MaxLayouts) : 0;
}

void CheckLayoutCount()
{
    const TCustomIniFile *ini = layoutFile();
    // Reads the raw number, since LayoutCount would clamp it and hide the excess.
    const int count = ini ? ini->ReadInteger(LayoutsSection, NumberKey, 0) : 0;
    if (count > MaxLayouts)
        ErrorMsg(QStringLiteral("Too many layouts: ") + QString::number(count));
}

QStringList ReadLayoutSlots()
{
    // Empty slots are passed over, so with gaps a name's place in the list is not its slot number.
    QStringList names;
    if (const TCustomIniFile *ini = layoutFile())
        for (int slot = 1; slot <= MaxLayouts; ++slot) {
            const QString name = ini->ReadString(LayoutsSection, slotKey(slot), QString());
            if (!name.isEmpty())
                names << name;
        }
    return names;
}

QString GetDefaultLayoutName()
{
    const TCustomIniFile *settings = collectionSettings();
    // applyLayout takes this empty name as LastUsedLayout.
    if (!settings)
        return QString();
    // The stored default may be a slot number instead of a name: 3 is replaced by the name under
    // Layout3, or stays 3 when that key is missing.
    QString name = settings->ReadString(LayoutsSection, DefaultKey, LastUsedLayout);
    bool number = false;
    const int slot = name.toInt(&number);
    if (number && slot >= 1 && slot <= MaxLayouts)
        if (const TCustomIniFile *ini = layoutFile())
            name = ini->ReadString(LayoutsSection, slotKey(slot), name);
    return name.isEmpty() ? LastUsedLayout : name;
}

// ---- Applying ----

namespace {

bool applyLayout(const QString &layoutName, bool keepShown)
{
    // Tested before the push, so a refused layout leaves no trace among the recent ones.
    if (Services().MainWindow().PasswordDialog())
        return false;
    try {
        // This copy is needed because RestorePreviousLayout may pass in the top of the stack,
        // which PushLayoutName removes and appends again.
        const QString name = layoutName.isEmpty() ? LastUsedLayout : layoutName;
        PushLayoutName(name);
        bool hintsChanged = false;
        SuppressHints(true, hintsChanged);
        // The guard puts the hints back both on a normal return and when an exception leaves the
        // block.
        const auto hints = qScopeGuard([hintsChanged] { RestoreHints(hintsChanged); });
        // Contents and Browser are applied with keepShown, so calling up the tree or a browser
        // does not hide windows that are in view.
        if (QuorvalenLevel() >= levMiddle)
            applyFullLayout(name, keepShown || ownLayout(name));
        else
            applySimpleLayout(name);
        if (!ownLayout(name))
            bringElementWindowForward();
        // True says that the layout was attempted, not that each window was placed:
        // applyFullLayout reports its errors itself and does not pass them on.
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error restoring windows layout"), &e);
        return false;
    }
}

} // namespace

bool ApplyLayout(const QString &layoutName)
{
    return applyLayout(layoutName, false);
}

void ApplyDefaultLayout()
{
    try {
        // With a collection open the result is not looked at. Without one, a false result leads to
        // the standard arrangement, which is then saved as the last used layout.
        if (collectionSettings()) {
            ApplyLayout(GetDefaultLayoutName());
        } else if (!ApplyLayout(LastUsedLayout)) {
            SetStandardArrangement();
            SaveLayout(LastUsedLayout, true);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error applying default layout"), &e);
    }
}

bool ElementBrowserOpen() { return currentBrowser() != nullptr; }

void SetDefaultLayout(const QString &name)
{
    // The name is stored whatever comes of applying it. Without an open collection it is only
    // noted among the recent layouts.
    ApplyLayout(name);
    if (TCustomIniFile *settings = collectionSettings())
        settings->WriteString(LayoutsSection, DefaultKey, name);
}

void RestorePreviousLayout()
{
    // Takes tree and browser layouts off the top by contained text, so a layout named My Browser
    // goes too. With Study, Contents, Browser on the stack, Study is applied again.
    while (!gRecentLayouts.isEmpty()
           && (gRecentLayouts.last().contains(Contents) || gRecentLayouts.last().contains(Browser)))
        gRecentLayouts.removeLast();
    // With keepShown set, windows opened in the meantime stay in view even if the layout records
    // them as hidden.
    applyLayout(gRecentLayouts.isEmpty() ? LastUsedLayout : gRecentLayouts.last(), true);
}

// ---- Saving and deleting ----

void SaveLayout(const QString &name, bool setDefault)
{
    TCustomIniFile *ini = layoutFile();
    if (!ini || name.isEmpty())
        return;
    try {
        const int count = LayoutCount();
        if (count >= MaxLayouts) {
            ErrorMsg(QStringLiteral("Too many layouts. Delete some and repeat the operation"));
            return;
        }
        // The first layout saved becomes the default without being asked for, unless it is
        // Contents or Browser.
        if (count == 0 && !ownLayout(name))
            setDefault = true;
        const TStartupWindows &w = StartupWindows();
        // From levMiddle up, all five windows are recorded in the layout's own section. Below it,
        // one window is saved under its own name, matching what applySimpleLayout reads.
        if (QuorvalenLevel() >= levMiddle) {
            for (const TLayoutWindow &lw : LayoutWindows)
                storeWindowRecord(*ini, name, QLatin1String(lw.Key), windowOf(lw.Window));
            ini->WriteString(name, QStringLiteral("LeechManager"),
                             PlacementText({LeechManagerPos.x(), LeechManagerPos.y(), 0, 0, 0}));
            if (TCategoryButtons *categories = statisticsCategories())
                for (int n = 0; n < 7; ++n)
                    ini->WriteBool(name, QStringLiteral("Stat Cat ") + QString::number(n), categories->Collapsed(n));
            ini->WriteBool(name, QStringLiteral("Background"), w.Back && w.Back->isVisible());
            ini->WriteBool(name, QStringLiteral("Statusbar"), StatusBarShown);
        } else if (name == Contents) {
            SaveWindowPlacement(w.Contents, Contents);
        } else if (name.compare(Browser, Qt::CaseSensitive) == 0) {
            SaveWindowPlacement(currentBrowser(), Browser);
        } else {
            SaveWindowPlacement(w.ElWind, QStringLiteral("Element"));
        }
        // An existing layout keeps its slot and takes the new spelling of its name. A new one goes
        // to count + 1, which relies on the slots being filled without gaps: after three layouts
        // it becomes Layout4 and Number becomes 4.
        int slot = findSlot(*ini, name);
        if (slot == 0) {
            slot = count + 1;
            ini->WriteInteger(LayoutsSection, NumberKey, slot);
        }
        if (setDefault)
            if (TCustomIniFile *settings = collectionSettings())
                settings->WriteString(LayoutsSection, DefaultKey, name);
        ini->WriteString(LayoutsSection, slotKey(slot), name);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save the layout"), &e);
    }
}

void AskLayoutName(const QString &proposed, bool setDefault)
{
    QString name = proposed;
    if (!InputTextDefault(QStringLiteral("New Layout"), QStringLiteral("Input name"), name))
        return;
    if (name.isEmpty())
        return;
    // GetDefaultLayoutName would read a bare number as a slot, so 3 becomes "Layout 3", with a
    // blank that the slot keys do not have.
    bool number = false;
    name.toLongLong(&number);
    if (number)
        name = QStringLiteral("Layout ") + name;
    // This is only a notice; the layout is saved under the name all the same.
    if (name.compare(Contents, Qt::CaseInsensitive) == 0 || name.startsWith(Browser, Qt::CaseInsensitive))
        InfoMsg(QStringLiteral("Contents and Browser layouts are reserved for Quorvalen.\r\nTheir behavior may be "
                               "different from what you expect.\r\nConsider using your own unique layout name."));
    SaveLayout(name, setDefault);
}

void AskNewLayout(bool setDefault)
{
    // The proposal is the default layout's name, so confirming it unchanged saves over that
    // layout.
    AskLayoutName(GetDefaultLayoutName(), setDefault);
}

void DeleteLayout(const QString &name)
{
    TCustomIniFile *ini = layoutFile();
    const int slot = ini ? findSlot(*ini, name) : 0;
    if (slot == 0) {
        ErrorMsg(QStringLiteral("Cannot find layout: ") + name);
        return;
    }
    try {
        ini->WriteInteger(LayoutsSection, NumberKey, std::max(LayoutCount() - 1, 0));
        // Done while the name is still in its slot, because GetDefaultLayoutName has to look there
        // when the default is stored as a number.
        if (TCustomIniFile *settings = collectionSettings())
            if (GetDefaultLayoutName().compare(name, Qt::CaseInsensitive) == 0)
                settings->WriteString(LayoutsSection, DefaultKey, LastUsedLayout);
        // The section is erased by the spelling in the slot, which may differ in case from the
        // name passed in. It must therefore be read before the key is deleted.
        ini->EraseSection(ini->ReadString(LayoutsSection, slotKey(slot), name));
        ini->DeleteKey(LayoutsSection, slotKey(slot));
        // Closes the gap and sets Number to the count of names really found, replacing the
        // estimate written above.
        writeLayoutNames(*ini, ReadLayoutSlots());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot delete layout: ") + name, &e);
    }
}

void StoreLastUsedLayout()
{
    // While a browser is open, or when Contents or Browser was applied last, the stored last used
    // layout is left as it was, so such a passing arrangement does not replace it.
    if (ElementBrowserOpen())
        return;
    const QString current = GetLastLayoutName();
    if (current == Browser || current == Contents)
        return;
    SaveLayout(LastUsedLayout, false);
}

// ---- Standard places ----

namespace {

QRect standardRect()
{
    ensureWorkArea();
    // Half the work area, at most 800 by 600, centred: 1920 by 1040 gives 800 by 520 at 560, 260.
    const int width = std::min(roundInt(0.5 * WorkAreaWidth), 800);
    const int height = std::min(roundInt(0.5 * WorkAreaHeight), 600);
    return {(WorkAreaWidth - width) / 2, (WorkAreaHeight - height) / 2, width, height};
}

} // namespace

// Acts on Element, on Contents and, from levMiddle up, on Pathlist; for other names, such as
// Statistics, nothing happens. Only the element window is shown, while the other two are hidden
// before they are placed.
void SetDefaultWindowBounds(const QString &windowName)
{
    try {
        const QRect r = standardRect();
        const TStartupWindows &w = StartupWindows();
        if (windowName == QLatin1String("Element")) {
            if (QWidget *window = w.ElWind) {
                SetWindowPlace(window, r);
                window->show();
            }
        } else if (windowName == Contents) {
            if (QWidget *window = w.Contents) {
                window->hide();
                SetWindowPlace(window, QRect(10, 10, 200, 300));
            }
        } else if (windowName == QLatin1String("Pathlist") && QuorvalenLevel() >= levMiddle) {
            if (QWidget *window = w.Ancestors) {
                window->hide();
                // The top lies one caption height above the standard top of the element window.
                MoveWindowTo(window, QPoint(25, r.top() - SystemMetrics.CaptionHeight));
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting default window size for ") + windowName + QStringLiteral(" window"),
                    &e);
    }
}

// Gives left, top, width and height as text. In a work area of 1920 by 1040, Contents and Browser
// get [50,50,935,495] and other names [560,260,800,520]; after an error a fixed rectangle is
// returned.
QString StandardWindowCoordinates(const QString &windowName)
{
    try {
        ensureWorkArea();
        if (windowName == Contents || windowName == Browser)
            return QStringLiteral("[50,50,") + QString::number((WorkAreaWidth - 50) / 2) + u','
                   + QString::number((WorkAreaHeight - 50) / 2) + u']';
        const QRect r = standardRect();
        return u'[' + QString::number(r.left()) + u',' + QString::number(r.top()) + u',' + QString::number(r.width())
               + u',' + QString::number(r.height()) + u']';
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get standard window coordinates for window: ") + windowName, &e);
        return QStringLiteral("[50,50,500,300]");
    }
}

void SetStandardArrangement()
{
    for (const TLayoutWindow &w : LayoutWindows)
        SetDefaultWindowBounds(QLatin1String(w.Key));
    SetBackground(false);
    if (QWidget *bar = StartupWindows().StatBar)
        bar->hide();
    bringElementWindowForward();
}

// ---- Classic and Warrior ----

TClassicGeometry ClassicGeometry(int W, int H, int statusBarHeight, QSize dataWindowSize)
{
    // At most 200 pixels are taken off for the status bar, however high it is.
    const int CH = std::max(H - statusBarHeight, H - 200);
    const int S = std::clamp(roundInt(0.33 * W), 190, 350);
    const int DH = std::clamp(dataWindowSize.height(), 150, 350);
    // Limited to the width beside the statistics, so the path list, which gets the rest, can
    // shrink to 0 but not below.
    const int DW = std::clamp(dataWindowSize.width(), 0, std::max(W - S, 0));
    // For 1920 by 1040, a status bar of 24 and a data window of 600 by 200: CH is 1016, S 350, DH
    // 200 and DW 600. The element window gets 1570 by 816 at 350, 0, and the path list 970 by 200
    // at 350, 816.
    TClassicGeometry g;
    g.Statistics = QRect(0, 0, S, CH);
    g.Parameters = QRect(W - DW, CH - DH, DW, DH);
    g.Pathlist = QRect(S, CH - DH, W - S - DW, DH);
    g.Element = QRect(S, 0, W - S, CH - DH);
    return g;
}

void ApplyClassicLayout(bool warrior)
{
    try {
        const TStartupWindows &w = StartupWindows();
        // The status bar has to come up before the measuring below, which counts its height only
        // when it is visible.
        if (warrior) {
            SetBackground(true);
            if (TStatBar *bar = statusBar())
                bar->SetStatusBarVisible(true);
        }
        // The four tiled windows are brought to the normal state before they get their rectangles,
        // so SaveLayout can record those as their places.
        if (w.Ancestors)
            w.Ancestors->showNormal();
        // The tree has no part in the tiling and is only minimised, so it gets no rectangle below.
        if (w.Contents)
            w.Contents->showMinimized();
        for (QWidget *window : {w.ElWind.data(), w.Stats.data(), w.ElDataWind.data()})
            if (window)
                window->showNormal();
        ensureWorkArea();
        const int barHeight = w.StatBar && w.StatBar->isVisible() ? w.StatBar->height() : 0;
        // Used when there is no element data window; ClassicGeometry then cuts the width to all
        // that is left beside the statistics.
        QSize dataSize(WorkAreaWidth, 150);
        if (auto *data = qobject_cast<TElDataWind *>(w.ElDataWind.data())) {
            int dw = 0, dh = 0;
            data->GetOptimumSize(dw, dh);
            dataSize = QSize(dw, dh);
        }
        const TClassicGeometry g = ClassicGeometry(WorkAreaWidth, WorkAreaHeight, barHeight, dataSize);
        const std::pair<QWidget *, QRect> places[] = {{w.Stats, g.Statistics}, {w.ElDataWind, g.Parameters},
                                                      {w.Ancestors, g.Pathlist}, {w.ElWind, g.Element}};
        // The rectangles tile the work area: the windows' frames fill them.
        for (const auto &[window, rect] : places)
            SetFrameRect(window, rect);
        bringElementWindowForward();
        // Saving comes after the placing, so the records hold the new rectangles. Warrior also
        // becomes the collection's default, while Classic does so only if no layout was counted
        // before.
        if (warrior) {
            PushLayoutName(QStringLiteral("Warrior"));
            SaveLayout(QStringLiteral("Warrior"), true);
        } else {
            SaveLayout(QStringLiteral("Classic"), false);
            PushLayoutName(QStringLiteral("Classic"));
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error applying classical layout"), &e);
    }
}

void ShowLayoutManager()
{
    TLayoutDlg dialog;
    ShowModal(&dialog);
}

void PostElementWindowRefresh()
{
    // Applies no layout itself: the element window gets a message to act on, and without that
    // window nothing happens.
    if (QWidget *window = StartupWindows().ElWind)
        PostWindowMessage(window, WM_QV_APPLYDEFAULTLAYOUT);
}
