#pragma once
// Mouse presses that may begin a drag, ended as a user ends them: by letting
// the button go. Under a display server a drag (QDrag::exec) runs an event
// loop of its own until the button is released, which a test's synthetic
// press never does; offscreen it returns at once. So the release is sent from
// inside the drag's loop while a drag runs, and the press ends on every
// platform.
#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace DragRelease {

inline bool dragAlive()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->findChild<QDrag *>())
            return true;
    return false;
}

} // namespace DragRelease

// Runs press (a mouse press on over, or the handler of one); when it begins
// a drag that waits for the button, the left button goes up over over.
// Returns how many releases a running drag needed (0 when none waited).
inline int EndingDrags(QWidget *over, const std::function<void()> &press)
{
    bool pressing = true;
    int released = 0;
    QPointer<QWidget> target(over);
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!pressing || !target || !DragRelease::dragAlive())
            return;
        const QPoint at(1, 1);
        QWidget *window = target->window();
        const QPointF local = target->mapTo(window, at);
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, target->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        ++released;
        if (QWindow *handle = window->windowHandle())
            QCoreApplication::sendEvent(handle, &release);
        else
            QCoreApplication::sendEvent(window, &release);
    });
    timer.start();
    press();
    pressing = false;
    return released;
}

// A press and a release of the button at at with mods, as a user clicks;
// a drag that the press begins ends with the release.
inline void ClickEndingDrags(QWidget *w, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at)
{
    EndingDrags(w, [&] { QTest::mousePress(w, button, mods, at); });
    QTest::mouseRelease(w, button, mods, at);
}
