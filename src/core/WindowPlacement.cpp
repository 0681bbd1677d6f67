/*
 * Saves where a window stands as five numbers in an INI entry and puts the window back from it,
 * and also raises, aligns and centres windows. The restore functions share one helper, which picks
 * the INI file, reads the entry fitted to the work area, and applies bounds and state; without an
 * entry the main window is asked for default bounds. The work area size is shared by the file and
 * is measured on first need. Failures in saving, restoring and aligning are reported to the user
 * and not passed on to the caller.
 */
#include "core/WindowPlacement.h"

#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/InputDialogs.h"
#include "core/InterfaceState.h"
#include "core/dialogs/IntervalDialog.h"
#include "core/text/ListText.h"
#include "core/Messages.h"
#include "core/dialogs/MsgDlg.h"
#include "core/Services.h"
#include "platform/IniFile.h"
#include "platform/widgets/PaintFreeze.h"
#include "platform/widgets/ScreenPlacement.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>

// Zero means not measured yet; ensureWorkArea relies on this.
int WorkAreaWidth = 0;
int WorkAreaHeight = 0;

namespace {

const QString WindowSection = QStringLiteral("Window");

void ensureWorkArea()
{
    if (WorkAreaWidth <= 0 || WorkAreaHeight <= 0)
        MeasureWorkArea();
}

// The state number as kept in an entry: 0 normal, 1 minimised, 2 maximised. Minimised is tested
// first, so a maximised window that is now minimised gives 1; full screen counts as maximised.
int stateOf(const QWidget *form)
{
    const Qt::WindowStates s = form->windowState();
    if (s & Qt::WindowMinimized)
        return 1;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return 2;
    return 0;
}

// The INI file that holds Name's entry: the layouts file for a named layout,
// the main settings for a shared window, else the collection settings.
TCustomIniFile *placementFile(const QString &layout, const QString &name)
{
    // The layout is tested first, so under a named layout even a shared window has its entry in
    // the layouts file.
    if (!layout.isEmpty())
        return Services().MainWindow().LayoutFile();
    if (IsSharedWindowName(name))
        return Services().MainWindow().INIFile();
    return Services().Collection().INIFile();
}

bool isElementWindow(const QWidget *form)
{
    // The element window owns the core's dialogs.
    const QWidget *elementWindow = Services().ElementWindow().DialogOwner();
    return elementWindow && form == elementWindow;
}

// position, width and height say which parts come from the entry; a part that is false keeps the
// form's present value. The state is applied in any case.
void restorePlacement(const QString &layout, QWidget *form, const QString &name, bool position, bool width,
                      bool height)
{
    if (!form)
        return;
    const QString section = layout.isEmpty() ? WindowSection : layout;
    try {
        const TCustomIniFile *ini = placementFile(layout, name);
        const QString entry = ini ? ini->ReadString(section, name, QString()) : QString();
        // Without an entry, or without a file, the window's state is left alone here and the
        // window is not shown.
        if (entry.isEmpty()) {
            Services().MainWindow().SetDefaultWindowBounds(name);
            return;
        }
        TWindowPlacement p = ReadPlacement(entry);
        const QRect place = WindowPlace(form);
        if (!position) {
            p.Left = place.x();
            p.Top = place.y();
        }
        if (!width)
            p.Width = form->width();
        if (!height)
            p.Height = form->height();
        if (isElementWindow(form)) {
            // The element window never comes up minimised.
            if (form->isMinimized())
                form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
            if (p.State == 1)
                p.State = 0;
        }
        // The maximised state has to go before the bounds are set, since they are meant as the
        // normal bounds.
        if (form->isMaximized())
            form->setWindowState(form->windowState() & ~Qt::WindowMaximized);
        const TPaintFreeze frozen(form);
        if (p.State == 1) {
            // The window stays hidden with the minimised state set, which Qt applies when it is
            // next shown.
            form->hide();
            form->setWindowState(form->windowState() | Qt::WindowMinimized);
        } else {
            // The normal bounds first, so that a maximised window keeps them
            // as the place it returns to. A place kept from a larger screen,
            // or at its edge, is brought inside this one, title bar included.
            SetWindowPlace(form, QRect(p.Left, p.Top, p.Width, p.Height));
            form->setWindowState(p.State == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
            form->show();
            form->raise();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error restoring window layout\r\nLayout=") + section + QStringLiteral("\r\nWindow=")
                        + name,
                    &e);
    }
}

bool bringForward(QWidget *w)
{
    if (!w)
        return false;
    w->raise();
    w->activateWindow();
    return true;
}

} // namespace

void MeasureWorkArea()
{
    // Without an application object or a screen, 800 by 600 is assumed, so the sizes do not stay
    // zero.
    const QScreen *screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    WorkAreaWidth = area.width();
    WorkAreaHeight = area.height();
}

QString PlacementText(const TWindowPlacement &p)
{
    const std::array<int32_t, 5> values = {p.Left, p.Top, p.Width, p.Height, p.State};
    return IntListToText(values, int(values.size()));
}

// Fits the five numbers to the work area. With 1920 by 1080, the values 1900, -10, 3000, 100, 5
// become left 1870, top 0, width 1920, height 130, state 0. Left and top stop 50 short of the far
// edges; an unknown state counts as normal.
TWindowPlacement ReadPlacement(const QString &text)
{
    // Must come before the sizes are read: with zeros, every place would become 0, 0 and every
    // size 200 by 130.
    ensureWorkArea();
    std::array<int32_t, 5> v = {};
    TextToIntArray(text, v);
    const int w = WorkAreaWidth;
    const int h = WorkAreaHeight;
    // std::clamp needs low <= high; a work area below the minimum sizes keeps
    // the minimum.
    auto clampInto = [](int value, int low, int high) { return std::max(low, std::min(value, high)); };
    TWindowPlacement p;
    p.Left = clampInto(v[0], 0, w - 50);
    p.Top = clampInto(v[1], 0, h - 50);
    p.Width = clampInto(v[2], 200, w);
    p.Height = clampInto(v[3], 130, h);
    p.State = v[4] > 2 || v[4] < 0 ? 0 : v[4];
    return p;
}

bool IsSharedWindowName(const QString &Name)
{
    static const QStringList shared = {
        QStringLiteral("Collection Chooser"), QStringLiteral("Plan"), QStringLiteral("PlanParams"),
        QStringLiteral("OrderEditor"),        QStringLiteral("URL-List"), QStringLiteral("FBrowser"),
        QStringLiteral("RepSort"),            QStringLiteral("Timeline")};
    // The whole name must match, letter case included; any other name goes to the collection
    // settings.
    return shared.contains(Name, Qt::CaseSensitive);
}

void SaveWindowPlacement(QWidget *Form, const QString &Name)
{
    // Nothing is saved while no collection is open, not even for a shared window.
    if (!Form || !Services().Collection().Opened())
        return;
    try {
        if (stateOf(Form) != 0)
            return; // the last normal placement stays
        TCustomIniFile *ini = placementFile(QString(), Name);
        if (!ini)
            return;
        const QRect place = WindowPlace(Form);
        // The state written is always 0, because the other states have returned above.
        ini->WriteString(WindowSection, Name, PlacementText({place.x(), place.y(), place.width(), place.height(), 0}));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save window placement\r\nWindow=") + Name, &e);
    }
}

void RestoreWindowPlacement(QWidget *Form, const QString &Name)
{
    restorePlacement(QString(), Form, Name, true, true, true);
}

void RestoreWindowPlacementExt(QWidget *Form, const QString &Name, bool RestoreWidth, bool RestoreHeight)
{
    restorePlacement(QString(), Form, Name, true, RestoreWidth, RestoreHeight);
}

// With All false only the state of the entry is applied, at the present place and size. An empty
// Layout works as RestoreWindowPlacement does.
void RestoreWindowPlacementOf(const QString &Layout, QWidget *Form, const QString &Name, bool All)
{
    restorePlacement(Layout, Form, Name, All, All, All);
}

// Raises only the first window found: the password dialog, then the core dialogs in list order,
// then a tool window. The result tells whether there was one.
bool BringDialogToFront()
{
    if (bringForward(Services().MainWindow().PasswordDialog()))
        return true;
    const std::initializer_list<QWidget *> coreDialogs = {CurrentMsgDialog(), InputDlg, ChecksDlg, GetIntervalDlg,
                                                          ChoicesDlg};
    for (QWidget *w : coreDialogs)
        if (bringForward(w))
            return true;
    return Services().MainWindow().BringToolWindowToFront();
}

void ForceForegroundWindow(QWidget *Window)
{
    if (!Window)
        return;
    Window->raise();
    Window->activateWindow();
}

void SetFormTopmost(QWidget *Form, bool OnTop)
{
    if (TopmostDisabled || !Form)
        return;
    // Qt hides a window when its flags change, so a caller that wants it visible has to show it
    // afterwards.
    Form->setWindowFlag(Qt::WindowStaysOnTopHint, OnTop);
}

void AlignToElementWindow(QWidget *Browser)
{
    try {
        const QWidget *elementWindow = Services().ElementWindow().DialogOwner();
        if (!Browser || !elementWindow)
            return;
        const QRect e = WindowFrameRect(elementWindow);
        const QRect b = WindowFrameRect(Browser);
        // Puts the browser's bottom right corner on that of the element window. QRect::right() is
        // the last column inside, hence the + 1: with right 899 and a browser 300 wide, left is
        // 600 and the browser ends at 899 too.
        SetFrameRect(Browser, QRect(QPoint(e.right() + 1 - b.width(), e.bottom() + 1 - b.height()), b.size()));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error centering child form"), &e);
    }
}

void UseMainWindowFont(QWidget *Form)
{
    QFont mainFont;
    // The form keeps its own font when MainFont returns false.
    if (Form && Services().MainWindow().MainFont(mainFont))
        Form->setFont(mainFont);
}

void CentreOnScreen(QWidget *Form)
{
    // Form must not be null here. Its own screen is preferred, so a window on a second monitor is
    // centred there.
    const QScreen *screen = Form->screen() ? Form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = WindowFrameRect(Form);
    // Half the frame is taken off the centre: in an area of 1920 by 1040 at 0, 0 the centre is
    // 959, 519, and a frame of 800 by 600 starts at 559, 219.
    SetFrameRect(Form, QRect(screen->availableGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2),
                             frame.size()));
}
