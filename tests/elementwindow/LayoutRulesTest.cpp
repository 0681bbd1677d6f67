// The geometry of component editing without a window: picture fractions,
// drawn rectangles, "Fit sizes", nudges, the order of components and the
// built-in question layouts.
#include "elementwindow/editing/EditingScopes.h"
#include "elementwindow/editing/LayoutRules.h"

#include <gtest/gtest.h>

// The expected 400/790 for a 385 pixel picture in an 800 pixel window is (385 + 15) / (800 - 10).
// Shares outside 0.05 to 0.92 are clamped: 2000 pixels give 0.92 and 10 pixels give 0.05. In a
// window of 10 pixels the same subtraction leaves nothing to divide by, and the upper limit is
// expected.
TEST(LayoutRules, APastedPictureTakesItsShareOfTheWindowWithinLimits)
{
    struct Case {
        int Image, Window;
        double Fraction;
    };
    for (const Case &c : {Case{2000, 800, 0.92}, Case{10, 800, 0.05}, Case{385, 800, 400.0 / 790.0},
                          Case{100, 10, 0.92}})
        EXPECT_DOUBLE_EQ(ImageFraction(c.Image, c.Window), c.Fraction) << c.Image << " in " << c.Window;
}

TEST(LayoutRules, CornersInAnyOrderGiveOneRectangle)
{
    // The arguments of OrderedRect are two opposite corners, not a corner and a size: 300 - 100 =
    // 200 wide and 200 - 50 = 150 high.
    const QRect expected(100, 50, 200, 150);
    EXPECT_EQ(OrderedRect(100, 50, 300, 200), expected);
    EXPECT_EQ(OrderedRect(300, 200, 100, 50), expected);
    EXPECT_EQ(OrderedRect(300, 50, 100, 200), expected);
    EXPECT_EQ(ShadowRect(expected), QRect(107, 57, 200, 150));
}

TEST(LayoutRules, FittingLeavesTheGapBetweenNeighbours)
{
    // A on the left, the current component C on the right, Gap pixels apart.
    struct Case {
        int Gap, GapAfter;
    };
    for (const Case &c : {Case{40, FitGap}, Case{10, 10}, Case{15, FitGap}}) {
        // A ends at x = 10 + 100 = 110, so C starts at 110 + Gap. Both lie in the same rows and so
        // limit each other sideways.
        const QRect A(10, 10, 100, 50), C(110 + c.Gap, 10, 100, 50);
        QList<QRect> rects{A, C};
        FitComponentSizes(rects, 1, 1000, 500);
        // x() + width() is the real edge. QRect::right() is one pixel less and would make the gap
        // look one too wide.
        EXPECT_EQ(rects[1].x() - (rects[0].x() + rects[0].width()), c.GapAfter) << "gap " << c.Gap;
        // Each still grows towards the window's free edges, a gap short.
        EXPECT_EQ(rects[0].y() + rects[0].height(), 500 - FitGap) << "gap " << c.Gap;
        EXPECT_EQ(rects[1].x() + rects[1].width(), 1000 - FitGap) << "gap " << c.Gap;
    }
}

TEST(LayoutRules, EdgesAndNeighboursBlockGrowth)
{
    // At the right edge nothing grows to the right.
    QList<QRect> rects{QRect(900, 10, 100, 50)};
    EXPECT_FALSE(GrowComponent(rects, 0, growRight, 500, 1000, 500));
    EXPECT_EQ(rects[0], QRect(900, 10, 100, 50));
    // An overlapping neighbour on that side stops growth at once.
    rects = {QRect(10, 10, 100, 50), QRect(100, 20, 100, 50)};
    // The first rectangle ends at x 110, past the neighbour's left edge at 100, and the rows 10 to
    // 60 and 20 to 70 overlap.
    EXPECT_FALSE(GrowComponent(rects, 0, growRight, 500, 1000, 500));
    // A neighbour beside but not across the direction does not.
    rects = {QRect(10, 10, 100, 50), QRect(300, 200, 100, 50)};
    EXPECT_TRUE(GrowComponent(rects, 0, growRight, 500, 1000, 500));
    // The neighbour's rows 200 to 250 miss 10 to 60, so the growth is the requested 500 less the
    // gap.
    EXPECT_EQ(rects[0].width(), 100 + 500 - FitGap);
}

TEST(LayoutRules, NudgesStopAtTheEdges)
{
    struct Case {
        QRect Frame;
        TGrowDirection Dir;
        bool Moves;
        QPoint To;
    };
    for (const Case &c : {Case{QRect(5, 0, 50, 20), growUp, false, QPoint(5, 0)},
                          Case{QRect(0, 5, 50, 20), growLeft, false, QPoint(0, 5)},
                          Case{QRect(5, 5, 50, 20), growUp, true, QPoint(5, 4)},
                          Case{QRect(5, 5, 50, 20), growRight, true, QPoint(6, 5)},
                          Case{QRect(5, 300, 50, 20), growDown, false, QPoint(5, 300)},
                          Case{QRect(400, 5, 50, 20), growRight, false, QPoint(400, 5)}}) {
        // NudgeRect moves its argument in place, so it gets a copy and the case keeps the starting
        // size for the comparison below.
        QRect frame = c.Frame;
        EXPECT_EQ(NudgeRect(frame, c.Dir, 400, 300), c.Moves) << c.Dir;
        EXPECT_EQ(frame.topLeft(), c.To) << c.Dir;
        EXPECT_EQ(frame.size(), c.Frame.size());
    }
}

TEST(LayoutRules, TheComponentOrderWrapsAround)
{
    // Component numbers run from 1 to the count: a step on from 3 gives 1, and a step back from 1
    // gives 3.
    EXPECT_EQ(NextComponentNo(3, 1, 3), 1);
    EXPECT_EQ(NextComponentNo(1, -1, 3), 3);
    EXPECT_EQ(NextComponentNo(2, 1, 3), 3);
    EXPECT_EQ(NextComponentNo(2, -1, 3), 1);
}

TEST(LayoutRules, QuestionLayoutsDivideTheWindow)
{
    const QList<QRect> mct = MCTLayout(600, 430, 3);
    // A count of 3 gives four rectangles. The loop indexes all four, so a wrong size has to end
    // the test here.
    ASSERT_EQ(mct.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mct[i].y(), 10 + 100 * i);
        EXPECT_EQ(mct[i].height(), 90);
        EXPECT_EQ(mct[i].width(), 580);
    }
    // 630 x 330: texts a third of 300 high, two thirds of 600 wide.
    const TClassicLayout l = ClassicLayout(630, 330, true, true);
    EXPECT_EQ(l.Question, QRect(10, 10, 400, 100));
    EXPECT_EQ(l.Answer, QRect(10, 120, 400, 100));
    EXPECT_EQ(l.Sound, QRect(10, 230, 400, 100));
    // The image starts 10 pixels past the texts, 10 + 400 + 10 = 420, and ends at 620, 10 short of
    // the window's width.
    EXPECT_EQ(l.Image, QRect(420, 10, 200, 310));
    const TClassicLayout plain = ClassicLayout(630, 330, false, false);
    EXPECT_EQ(plain.Answer, QRect(10, 170, 610, 150));
    EXPECT_TRUE(plain.Sound.isNull());
}

TEST(LayoutRules, TheFilesAComponentTextNamesAreFoundOnce)
{
    const QString text = QStringLiteral("Begin Component #1\r\nType=Image\r\nImageName=cat\r\n"
                                        "ImageFile=/home/u/cat.jpg\r\nEnd Component #1\r\n"
                                        "Begin Component #2\r\n  SoundFile = /tmp/a.wav\r\n  programfile=/bin/x\r\n"
                                        "ImageFile=/home/u/cat.jpg\r\nTitle=File=no\r\n");
    // The expected list fits keys that end in "File" in either case, with the spaces around key
    // and value dropped. ImageName and Title do not qualify, the second cat.jpg is a duplicate,
    // and the order is that of first appearance.
    EXPECT_EQ(MemberFilesOfText(text),
              QStringList({QStringLiteral("/home/u/cat.jpg"), QStringLiteral("/tmp/a.wav"), QStringLiteral("/bin/x")}));
    EXPECT_TRUE(MemberFilesOfText(QStringLiteral("Type=Text\r\nText=some File=x\r\n")).isEmpty());
}
