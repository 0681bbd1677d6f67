#include "platform/widgets/ScreenPlacement.h"
#include "platform/EventReceiver.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace {

// One axis of a frame: its start and length fitted into [low, low + room).
std::pair<int, int> fitAxis(int start, int length, int least, int low, int room)
{
    length = std::max(std::min(length, room), least);
    start = std::max(std::min(start, low + room - length), low);
    return {start, length};
}

bool placedByUs(const QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::SplashScreen:
        return false;
    default:
        break;
    }
    return !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

// Windows the window manager draws no frame around.
bool frameless(const QWidget *window)
{
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::SplashScreen:
        return true;
    default:
        return window->windowFlags().testFlag(Qt::FramelessWindowHint);
    }
}

// The frame last seen on a window, and whether one was seen at all.
QMargins gLastFrame;
bool gFrameSeen = false;
QMargins gTestFrame;
const char *const FrameProperty = "qvWindowFrame";

// The sides of the window's frame, as far as the window manager has told
// them (null when it has not). A window that has no frame yet (a widget made
// a window by its flags, say) gets from Qt a frame rectangle one pixel
// narrower and lower than itself: a side below 0 is no frame told.
QMargins reportedFrame(const QWidget *window)
{
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    const QMargins sides(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    if (sides.left() < 0 || sides.top() < 0 || sides.right() < 0 || sides.bottom() < 0)
        return {};
    return sides;
}

// A title bar and borders as the style draws them on its own sub-windows:
// what a window manager's frame is like.
QMargins styleFrame()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return {};
    const QStyle *style = QApplication::style();
    const int border = std::max(style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth), 1);
    return {border, style->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border};
}

QRect availableArea(const QWidget *window)
{
    const QRect frame = WindowFrameRect(window);
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// A window that grew past the screen's edge (its bars took more rows, say)
// goes back inside when it fits there; its size stays.
void moveBackInside(QWidget *window)
{
    if (!placedByUs(window) || !window->testAttribute(Qt::WA_Moved))
        return;
    const QRect area = availableArea(window);
    const QRect client = window->geometry();
    const QMargins frame = WindowFrame(window);
    const QRect outer = client.marginsAdded(frame);
    if (area.isEmpty() || outer.width() > area.width() || outer.height() > area.height())
        return;
    const QRect inside = FitClientInto(client, frame, client.size(), area);
    if (inside.topLeft() != client.topLeft())
        window->setGeometry(inside);
}

// Shows every top-level window inside its screen.
class TScreenKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Resize && type != QEvent::Show && type != QEvent::WindowStateChange)
            return false;
        QWidget *w = ReceiverWidget(watched);
        if (!w || !w->isWindow())
            return false;
        if (type == QEvent::Resize) {
            if (w->isVisible())
                moveBackInside(w);
            return false;
        }
        if (type == QEvent::Show)
            PlaceInsideScreen(w);
        // Once the window's own handlers have run (a window may take a kept
        // place when it is shown, or come back from being minimised where it
        // stood), it is placed again.
        QMetaObject::invokeMethod(
            w,
            [window = QPointer<QWidget>(w)] {
                if (window && window->isVisible())
                    PlaceInsideScreen(window);
            },
            Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QRect FitFrameInto(const QRect &frame, const QSize &least, const QRect &area)
{
    const auto [left, width] = fitAxis(frame.left(), frame.width(), least.width(), area.left(), area.width());
    const auto [top, height] = fitAxis(frame.top(), frame.height(), least.height(), area.top(), area.height());
    return {left, top, width, height};
}

QRect FitClientInto(const QRect &client, const QMargins &frame, const QSize &least, const QRect &area)
{
    const QSize sides(frame.left() + frame.right(), frame.top() + frame.bottom());
    return FitFrameInto(client.marginsAdded(frame), least + sides, area).marginsRemoved(frame);
}

QRect FrameClearOf(const QRect &frame, const QRect &keepClear, const QRect &area)
{
    if (!frame.intersects(keepClear))
        return frame;
    const int height = frame.height();
    for (const int top : {area.bottom() + 1 - height, area.top()}) {
        const QRect moved(frame.left(), top, frame.width(), height);
        if (area.contains(moved) && !moved.intersects(keepClear))
            return moved;
    }
    return frame;
}

QSize LeastWindowSize(const QWidget *window)
{
    return window->minimumSize().expandedTo(window->minimumSizeHint()).expandedTo(QSize(0, 0));
}

QMargins WindowFrame(const QWidget *window)
{
    if (!window || !window->isWindow() || frameless(window))
        return {};
    if (!gTestFrame.isNull())
        return gTestFrame;
    // A maximised window's frame may be a narrower one; only the normal
    // frame is kept for later.
    const bool normal = !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    if (const QMargins now = reportedFrame(window); !now.isNull()) {
        if (normal) {
            // Kept with the window for the times it has no frame (hidden, or
            // shown again before the window manager framed it).
            const QVariantList sides{now.left(), now.top(), now.right(), now.bottom()};
            if (window->property(FrameProperty).toList() != sides)
                const_cast<QWidget *>(window)->setProperty(FrameProperty, sides);
            gLastFrame = now;
            gFrameSeen = true;
        }
        return now;
    }
    if (const QVariantList kept = window->property(FrameProperty).toList(); kept.size() == 4)
        return {kept[0].toInt(), kept[1].toInt(), kept[2].toInt(), kept[3].toInt()};
    return gFrameSeen ? gLastFrame : styleFrame();
}

void SetWindowFrameForTesting(const QMargins &frame)
{
    gTestFrame = frame;
}

QRect WindowPlace(const QWidget *window)
{
    return window ? window->geometry() : QRect();
}

void SetWindowPlace(QWidget *window, const QRect &place)
{
    if (!window)
        return;
    window->setGeometry(place);
    PlaceInsideScreen(window);
}

void MoveWindowTo(QWidget *window, const QPoint &topLeft)
{
    if (window)
        SetWindowPlace(window, QRect(topLeft, window->size()));
}

void SetFrameRect(QWidget *window, const QRect &frame)
{
    if (window)
        SetWindowPlace(window, frame.marginsRemoved(WindowFrame(window)));
}

QRect WindowFrameRect(const QWidget *window)
{
    return window ? window->geometry().marginsAdded(WindowFrame(window)) : QRect();
}

QRect FrameInsideScreen(const QWidget *window)
{
    const QRect frame = WindowFrameRect(window);
    if (!placedByUs(window))
        return frame;
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return frame;
    const QMargins sides = WindowFrame(window);
    const QRect fitted = FitClientInto(window->geometry(), sides, LeastWindowSize(window), area).marginsAdded(sides);
    // A window never placed stands where the window manager puts it: only
    // its size is the program's.
    return window->testAttribute(Qt::WA_Moved) ? fitted : QRect(frame.topLeft(), fitted.size());
}

void PlaceInsideScreen(QWidget *window)
{
    if (!placedByUs(window))
        return;
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return;
    const QRect client = window->geometry();
    const QRect fitted = FitClientInto(client, WindowFrame(window), LeastWindowSize(window), area);
    if (fitted == client)
        return;
    // A window never placed is placed by the window manager, inside the
    // screen; one placed goes where it fits.
    if (window->testAttribute(Qt::WA_Moved))
        window->setGeometry(fitted);
    else if (fitted.size() != client.size())
        window->resize(fitted.size());
}

void KeepWindowsOnScreen()
{
    static QPointer<TScreenKeeper> keeper;
    if (keeper || !qApp)
        return;
    keeper = new TScreenKeeper(qApp);
    qApp->installEventFilter(keeper);
}
