// Bars whose items continue on more rows, and windows placed inside the
// screen.
#include "platform/widgets/FlowLayout.h"
#include "platform/widgets/ScreenPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A bar of n buttons, each 40 x 20, one pixel apart, without margins.
struct TBar {
    QWidget *Bar;
    TFlowLayout *Flow;
    QList<QToolButton *> Buttons;
};

TBar makeBar(QWidget *parent, int n)
{
    TBar b{new QWidget(parent), nullptr, {}};
    b.Flow = new TFlowLayout(b.Bar, 1);
    b.Flow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < n; ++i) {
        auto *button = new QToolButton(b.Bar);
        button->setFixedSize(40, 20);
        b.Flow->addWidget(button);
        b.Buttons << button;
    }
    return b;
}

TEST(FlowLayout, ItemsContinueOnTheNextRowAndTheBarAsksForTheirHeight)
{
    QWidget holder;
    TBar bar = makeBar(&holder, 5);
    // Least width: the widest item; preferred: all in one row.
    EXPECT_EQ(bar.Flow->minimumSize(), QSize(40, 20));
    EXPECT_EQ(bar.Flow->sizeHint(), QSize(5 * 40 + 4, 20));
    // Width -> rows, height.
    const struct {
        int Width, Rows, Height;
    } cases[] = {{204, 1, 20}, {203, 2, 41}, {122, 2, 41}, {121, 3, 62}, {40, 5, 104}, {10, 5, 104}};
    for (const auto &c : cases) {
        EXPECT_EQ(bar.Flow->RowCount(c.Width), c.Rows) << c.Width;
        EXPECT_EQ(bar.Flow->heightForWidth(c.Width), c.Height) << c.Width;
    }
    // Placed at the width of three: 3 + 2, left to right, no overlap.
    bar.Flow->setGeometry(QRect(0, 0, 122, 41));
    EXPECT_EQ(bar.Buttons[0]->geometry(), QRect(0, 0, 40, 20));
    EXPECT_EQ(bar.Buttons[2]->geometry(), QRect(82, 0, 40, 20));
    EXPECT_EQ(bar.Buttons[3]->geometry(), QRect(0, 21, 40, 20));
    EXPECT_EQ(bar.Buttons[4]->geometry(), QRect(41, 21, 40, 20));
    EXPECT_EQ(bar.Bar->minimumHeight(), 41);
    // A hidden item takes no room: two rows again.
    bar.Buttons[1]->hide();
    EXPECT_EQ(bar.Flow->RowCount(121), 2);
}

TEST(FlowLayout, AStretchingItemTakesTheRestOfItsRow)
{
    QWidget holder;
    TBar bar = makeBar(&holder, 2);
    auto *caption = new QLabel(QStringLiteral("caption"), bar.Bar);
    caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    caption->setMinimumWidth(30);
    bar.Flow->addWidget(caption);
    bar.Flow->setGeometry(QRect(0, 0, 200, 20));
    EXPECT_EQ(caption->geometry().left(), 82);
    EXPECT_EQ(caption->geometry().right(), 199);
}

// A main window does not ask its central widget for the height at a width:
// the bar's own least height makes the window tall enough for its rows, and
// no item lies outside the bar.
TEST(FlowLayout, AMainWindowGrowsForTheRowsOfItsBar)
{
    QMainWindow window;
    auto *central = new QWidget(&window);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    TBar bar = makeBar(central, 10);
    column->addWidget(bar.Bar);
    auto *body = new QWidget(central);
    body->setMinimumHeight(50);
    column->addWidget(body, 1);
    window.setCentralWidget(central);
    window.resize(420, 80);
    window.show();
    QCoreApplication::processEvents();
    window.resize(130, 80);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(bar.Flow->RowCount(bar.Bar->width()), 4);
    EXPECT_GE(bar.Bar->height(), 4 * 20 + 3);
    EXPECT_GE(window.height(), 4 * 20 + 3 + 50);
    for (QToolButton *b : bar.Buttons)
        EXPECT_TRUE(bar.Bar->rect().contains(b->geometry())) << b->geometry().x() << "," << b->geometry().y();
    // Wider again: one row, and the bar gives the height back.
    window.resize(500, window.height());
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(bar.Bar->minimumHeight(), 20);
}

TEST(ScreenPlacement, AFrameIsMovedAndShrunkIntoTheArea)
{
    const QRect area(0, 30, 1280, 994);
    const QSize small(100, 80);
    const struct {
        QRect Frame;
        QSize Least;
        QRect Placed;
    } cases[] = {
        // Inside: unchanged.
        {{100, 100, 800, 600}, small, {100, 100, 800, 600}},
        // Off the right and bottom edges: moved in.
        {{1000, 900, 830, 610}, small, {450, 414, 830, 610}},
        // Above and left of the area: moved in.
        {{-50, 0, 400, 300}, small, {0, 30, 400, 300}},
        // Larger than the area: as large as it, at its corner.
        {{20, 40, 1468, 1100}, small, {0, 30, 1280, 994}},
        // A least size beyond the area wins; the frame starts at the edge.
        {{300, 300, 600, 400}, QSize(1400, 200), {0, 300, 1400, 400}},
        // Narrower than its least size: widened, still inside.
        {{1200, 100, 150, 300}, QSize(320, 200), {960, 100, 320, 300}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FitFrameInto(c.Frame, c.Least, area), c.Placed) << c.Frame.x() << "," << c.Frame.y();
}

// Every window the application shows opens inside its screen's available
// area; one that nobody placed keeps the window manager's place.
TEST(ScreenPlacement, ShownWindowsOpenInsideTheScreen)
{
    KeepWindowsOnScreen();
    KeepWindowsOnScreen();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget offRight;
    offRight.setGeometry(area.right() - 100, area.top() + 10, 300, 200);
    QWidget tooLarge;
    tooLarge.setGeometry(area.left(), area.top(), area.width() + 300, area.height() + 200);
    QWidget tooNarrow;
    auto *row = new QVBoxLayout(&tooNarrow);
    auto *wide = new QLabel(QStringLiteral("A caption that asks for some room"), &tooNarrow);
    row->addWidget(wide);
    tooNarrow.move(area.left() + 20, area.top() + 20);
    for (QWidget *w : {&offRight, &tooLarge, &tooNarrow}) {
        w->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(area.contains(w->frameGeometry())) << w->frameGeometry().x() << "," << w->frameGeometry().width();
    }
    EXPECT_EQ(offRight.size(), QSize(300, 200));
    EXPECT_EQ(offRight.frameGeometry().right(), area.right());
    EXPECT_GE(tooNarrow.width(), wide->minimumSizeHint().width());
    // A window shown again after the screen's edge moved under it (here: the
    // window moved off while hidden) comes back inside.
    offRight.hide();
    offRight.move(area.right() + 50, area.bottom() + 50);
    offRight.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(offRight.frameGeometry()));
    // Placing by hand does the same for a window already shown; a maximised
    // one is the window manager's.
    offRight.move(area.left() - 40, area.top());
    PlaceInsideScreen(&offRight);
    EXPECT_EQ(offRight.frameGeometry().left(), area.left());
}

} // namespace
