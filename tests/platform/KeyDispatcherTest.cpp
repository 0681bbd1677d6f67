/*
 * Drives two widgets with synthetic input and checks what they did. The first test sends key
 * clicks to a button, a line edit and a second window, and counts how often the actions of a menu
 * that is never popped up are triggered. The second draws on a paint box's canvas between paints
 * and reads the pixels back from a grabbed image.
 */
#include "platform/widgets/KeyDispatcher.h"
#include "platform/widgets/PaintBox.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(KeyDispatcher, RunsTheCommandsOfMenusThatAreNotShown)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("b"), &window);
    auto *edit = new QLineEdit(&window);
    layout->addWidget(button);
    layout->addWidget(edit);
    QMenu popup(&window);
    QMenu *sub = popup.addMenu(QStringLiteral("Go to"));
    QAction *first = sub->addAction(QStringLiteral("First"));
    first->setShortcut(QKeySequence(QStringLiteral("Alt+Home")));
    QAction *copy = popup.addAction(QStringLiteral("Copy"));
    copy->setShortcut(QKeySequence::Copy);
    int firsts = 0, copies = 0, escapes = 0;
    QObject::connect(first, &QAction::triggered, [&] { ++firsts; });
    QObject::connect(copy, &QAction::triggered, [&] { ++copies; });
    bool escapeOn = true;
    TKeyDispatcher keys(&window);
    keys.AddMenu(&popup);
    // The last callback is asked again at each key press, so clearing escapeOn later turns the key
    // off: of the two Escapes below only the first counts, and escapes ends at 1.
    keys.AddKey(QKeySequence(Qt::Key_Escape), [&] { ++escapes; }, [&] { return escapeOn; });

    QTest::keyClick(button, Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(firsts, 1);
    QTest::keyClick(button, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies, 1);
    // The edit box keeps the keys it edits with.
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies, 1);
    // A disabled item or key does nothing.
    first->setEnabled(false);
    QTest::keyClick(button, Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(firsts, 1);
    QTest::keyClick(button, Qt::Key_Escape);
    escapeOn = false;
    QTest::keyClick(button, Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);

    // Keys pressed in another window are not this window's.
    QWidget other;
    auto *otherButton = new QPushButton(&other);
    QTest::keyClick(otherButton, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies, 1);
}

TEST(PaintBox, KeepsWhatWasDrawnOutsideAPaint)
{
    TPaintBox box;
    box.resize(40, 30);
    int paints = 0;
    box.OnPaint = [&](QImage &canvas) {
        ++paints;
        canvas.fill(Qt::blue);
    };
    box.Invalidate();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(box.Canvas().size(), QSize(40, 30));
    {
        // The inner block ends the painter before grab() reads the canvas.
        QPainter p(&box.Canvas());
        p.fillRect(0, 0, 10, 10, Qt::red);
    }
    const QImage shown = box.grab().toImage();
    // Point (5, 5) lies in the red 10x10 square and (20, 20) outside it. Had the grab run OnPaint
    // again, the blue fill would have covered both.
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(20, 20), QColor(Qt::blue));
    box.resize(60, 30);
    QApplication::sendPostedEvents();
    box.grab();
    EXPECT_EQ(box.Canvas().size(), QSize(60, 30));
}
