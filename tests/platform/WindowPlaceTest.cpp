// A window's place is its client rectangle, kept and given back as it is; a
// window given a place stands inside the screen's available area whole, the
// frame that the window manager draws around it (title bar included) too, also
// before the window is shown.
#include "platform/widgets/ScreenPlacement.h"
#include "support/TestPrinters.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(WindowPlace, TheClientIsMovedAndShrunkUntilItsFrameStandsInsideTheArea)
{
    // A work area below a panel of 30 pixels; a frame with a title bar.
    const QRect area(0, 30, 1280, 994);
    const QMargins frame(4, 24, 4, 4);
    const QSize small(100, 80);
    const struct {
        const char *what;
        QRect Client;
        QMargins Frame;
        QSize Least;
        QRect Placed;
    } cases[] = {
        {"inside with its frame", {100, 100, 800, 600}, frame, small, {100, 100, 800, 600}},
        {"at the area's top: the title bar would stand above it", {100, 30, 800, 600}, frame, small,
         {100, 54, 800, 600}},
        {"a client that fills the area exactly, frame outside it", {0, 30, 1280, 994}, frame, small,
         {4, 54, 1272, 966}},
        {"off the right and bottom edges", {1000, 900, 830, 610}, frame, small, {446, 410, 830, 610}},
        {"above and left of the screen", {-50, 0, 400, 300}, frame, small, {4, 54, 400, 300}},
        {"larger than the screen", {20, 40, 1468, 1100}, frame, small, {4, 54, 1272, 966}},
        {"as wide as the screen inside its frame", {0, 100, 1280, 600}, frame, small, {4, 100, 1272, 600}},
        {"a least size beyond the area wins, at its left edge", {300, 300, 600, 400}, frame, QSize(1400, 200),
         {4, 300, 1400, 400}},
        {"no frame: the client itself fits", {-50, 0, 400, 300}, QMargins(), small, {0, 30, 400, 300}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QRect placed = FitClientInto(c.Client, c.Frame, c.Least, area);
        EXPECT_EQ(placed, c.Placed);
        if (c.Least.width() <= area.width()) {
            EXPECT_TRUE(area.contains(placed.marginsAdded(c.Frame)));
        }
        // A place that fits is kept as it is.
        EXPECT_EQ(FitClientInto(placed, c.Frame, c.Least, area), placed);
    }
}

// The frame a window has, or the one it will have before the window manager
// framed it; frameless windows have none.
TEST(WindowPlace, AWindowNotShownYetCountsTheFrameItWillGet)
{
    QWidget shown;
    shown.setGeometry(200, 200, 300, 200);
    shown.show();
    QCoreApplication::processEvents();
    const QMargins real = WindowFrame(&shown);
    EXPECT_EQ(shown.geometry().marginsAdded(real), shown.frameGeometry());

    // Not shown yet: the frame last seen.
    QWidget fresh;
    fresh.setGeometry(10, 10, 300, 200);
    if (!real.isNull()) {
        EXPECT_EQ(WindowFrame(&fresh), real);
    } else {
        // No window system frame here: a title bar of the style's height.
        EXPECT_GT(WindowFrame(&fresh).top(), 0);
    }
    QWidget bare(nullptr, Qt::FramelessWindowHint);
    EXPECT_TRUE(WindowFrame(&bare).isNull());
    QWidget child(&shown);
    EXPECT_TRUE(WindowFrame(&child).isNull());

    // A window manager of the tests' own.
    const QMargins title(3, 30, 3, 3);
    SetWindowFrameForTesting(title);
    const auto back = qScopeGuard([] { SetWindowFrameForTesting(QMargins()); });
    EXPECT_EQ(WindowFrame(&fresh), title);
    EXPECT_EQ(WindowFrame(&shown), title);
    EXPECT_TRUE(WindowFrame(&bare).isNull());
    EXPECT_EQ(WindowFrameRect(&fresh), QRect(7, -20, 306, 233));
}

// A widget made a window by its flags has no frame yet, and Qt gives it a
// frame rectangle one pixel narrower and lower than the window itself. That
// is no frame: taken for one, every window placed after it was as wide and as
// tall as the screen and one pixel more.
TEST(WindowPlace, AFrameSmallerThanItsWindowIsNoFrame)
{
    QWidget parent;
    QWidget made(&parent);
    made.setWindowFlags(Qt::Window);
    const QMargins sides = WindowFrame(&made);
    EXPECT_GE(sides.left(), 0);
    EXPECT_GE(sides.top(), 0);
    EXPECT_GE(sides.right(), 0);
    EXPECT_GE(sides.bottom(), 0);
    EXPECT_TRUE(WindowFrameRect(&made).contains(made.geometry()));

    // A window that asks for more than the screen then stands inside it.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget wide;
    SetWindowPlace(&wide, area.adjusted(-10, -10, 10, 10));
    EXPECT_TRUE(area.contains(WindowFrameRect(&wide)));
    EXPECT_LE(wide.width(), area.width());
    EXPECT_LE(wide.height(), area.height());
}

// What a window is given is what it gives back, and the next time the same
// again: a place kept and restored three times does not move. One that would
// put the title bar above the screen is moved down by the title bar's height,
// once, before the window is shown.
TEST(WindowPlace, APlaceKeptAndGivenBackStaysWhereItWasAndInsideTheScreen)
{
    const QMargins title(2, 28, 2, 2);
    SetWindowFrameForTesting(title);
    const auto back = qScopeGuard([] { SetWindowFrameForTesting(QMargins()); });
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char *what;
        QRect Given, Kept;
    } cases[] = {
        {"inside", QRect(area.left() + 50, area.top() + 60, 300, 200), QRect(area.left() + 50, area.top() + 60, 300, 200)},
        {"at the top", QRect(area.left() + 50, area.top(), 300, 200), QRect(area.left() + 50, area.top() + 28, 300, 200)},
        {"beyond the corner", QRect(area.right() - 10, area.bottom() - 10, 300, 200),
         QRect(area.right() - 301, area.bottom() - 201, 300, 200)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QRect kept = c.Given;
        for (int opening = 0; opening < 4; ++opening) {
            QDialog window;
            SetWindowPlace(&window, kept);
            EXPECT_EQ(WindowPlace(&window), c.Kept) << "before it is shown, opening " << opening;
            window.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(WindowPlace(&window), c.Kept) << "shown, opening " << opening;
            EXPECT_TRUE(area.contains(WindowFrameRect(&window)));
            kept = WindowPlace(&window);
        }
        // The frame fills a tile: the client is the tile less the frame.
        QWidget tiled;
        SetFrameRect(&tiled, QRect(area.left(), area.top(), 400, 300));
        EXPECT_EQ(tiled.geometry(), QRect(area.left() + 2, area.top() + 28, 396, 270));
        EXPECT_EQ(WindowFrameRect(&tiled), QRect(area.left(), area.top(), 400, 300));
    }
}

// A window that would cover a band (another window's title and menu bars)
// moves to the bottom of the area, else to its top.
TEST(WindowPlace, AFrameThatCoversABandMovesClearOfIt)
{
    const QRect area(0, 0, 1280, 1024);
    const struct {
        const char *what;
        QRect Frame, Band, Placed;
    } cases[] = {
        {"clear already", {50, 50, 900, 150}, {300, 240, 700, 60}, {50, 50, 900, 150}},
        {"over the band: to the bottom", {50, 50, 900, 340}, {300, 240, 700, 60}, {50, 684, 900, 340}},
        {"a band at the bottom: to the top", {50, 650, 900, 340}, {300, 900, 700, 60}, {50, 0, 900, 340}},
        {"no clear place: unchanged", {50, 100, 900, 700}, {0, 400, 1280, 60}, {50, 100, 900, 700}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FrameClearOf(c.Frame, c.Band, area), c.Placed);
    }
}

} // namespace
