#include "platform/widgets/ScreenPlacement.h"
#include "platform/EventReceiver.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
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

const QScreen *screenOf(const QWidget *window)
{
    if (const QScreen *s = QGuiApplication::screenAt(window->frameGeometry().center()))
        return s;
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// A window that grew past the screen's edge (its bars took more rows, say)
// goes back inside when it fits there; its size stays.
void moveBackInside(QWidget *window)
{
    if (!placedByUs(window) || !window->testAttribute(Qt::WA_Moved))
        return;
    const QScreen *screen = screenOf(window);
    const QRect frame = window->frameGeometry();
    if (!screen || !screen->availableGeometry().contains(QRect(screen->availableGeometry().topLeft(), frame.size())))
        return;
    const QRect inside = FitFrameInto(frame, frame.size(), screen->availableGeometry());
    if (inside.topLeft() != frame.topLeft())
        window->move(inside.topLeft());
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

QSize LeastWindowSize(const QWidget *window)
{
    return window->minimumSize().expandedTo(window->minimumSizeHint()).expandedTo(QSize(0, 0));
}

namespace {

// The sides of the window's frame, as far as the window manager has told
// them.
QMargins frameSides(const QWidget *window)
{
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

} // namespace

QRect FrameInsideScreen(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    if (!placedByUs(window))
        return frame;
    const QScreen *screen = screenOf(window);
    if (!screen)
        return frame;
    const QMargins sides = frameSides(window);
    const QSize least = LeastWindowSize(window) + QSize(sides.left() + sides.right(), sides.top() + sides.bottom());
    return FitFrameInto(frame, least, screen->availableGeometry());
}

void PlaceInsideScreen(QWidget *window)
{
    if (!placedByUs(window))
        return;
    const QRect frame = window->frameGeometry();
    const QRect fitted = FrameInsideScreen(window);
    if (fitted.size() != frame.size())
        window->resize(fitted.size() - (frame.size() - window->size()));
    // A window never placed is placed by the window manager, inside the
    // screen; one placed goes where it fits.
    if (window->testAttribute(Qt::WA_Moved) && fitted.topLeft() != frame.topLeft())
        window->move(fitted.topLeft());
}

void KeepWindowsOnScreen()
{
    static QPointer<TScreenKeeper> keeper;
    if (keeper || !qApp)
        return;
    keeper = new TScreenKeeper(qApp);
    qApp->installEventFilter(keeper);
}
