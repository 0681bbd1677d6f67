// The "Sleep propensity" window: its three day columns, blocks, predicted
// sleep band, sleep middles, model curves, read-out and placement.
#include "support/Screenshots.h"
#include "SleepFixture.h"

#include "core/text/NumberDateFormat.h"
#include "platform/widgets/PaintBox.h"
#include "sleep/research/AlertnessModel.h"
#include "sleep/window/SleepForm.h"
#include "sleep/window/SleepPropensity.h"
#include "sleep/SleepStatistics.h"

#include <QAction>
#include <QTest>

namespace {

// Checks the picture of three days side by side around a chosen day, first as a bare image and
// then as a live window over the sleep chart. The fixture fills SleepLog with regular nights and
// computes the statistics from them, which the painting depends on. Page paints on an image of its
// own, so single pixels can be compared without a window, and X finds the pixel of an hour in a
// column. The window test works on real widgets instead, through their geometry, paging actions
// and a mouse move.
constexpr int D = 8000;
constexpr int W = 240, H = 200;

class SleepPropensityTest : public SleepTest {
protected:
    void SetUp() override
    {
        SleepTest::SetUp();
        SleepStatistics.clear();
        QDir(S.ProgramDir()).mkpath(QStringLiteral("sleep"));
        DefaultSleepFileName = SleepFileName = File(QStringLiteral("sleep/sleep.tim"));
        SleepLog = std::make_unique<TSleepClass>();
    }
    void TearDown() override
    {
        SleepStatistics.clear();
        SleepTest::TearDown();
    }
    // Nights from 23:00 to 07:00 starting on days from .. to.
    void Nights(int from, int to)
    {
        for (int d = from; d <= to; ++d)
            SleepLog->AddBlock(d, At(d, 23, 0), At(d + 1, 7, 0));
        // Has to follow the blocks: the statistics are made from SleepLog, and a page painted
        // without them shows no sleep.
        ComputeSleepStatistics(true);
    }
    static QImage Page(int theDay)
    {
        QImage canvas(3 * W, H, QImage::Format_RGB32);
        PaintPropensityPage(canvas, theDay, W, H);
        return canvas;
    }
    static int X(int column, double hour) { return PropensityHourToX(column, hour, W); }
};

TEST_F(SleepPropensityTest, BlocksFillTheirColumnsInTheirColours)
{
    struct Case {
        bool wake, bed;
        QColor colour;
    };
    const Case cases[] = {{true, true, Qt::blue}, {false, true, QColor(255, 0, 255)}, {true, false, Qt::black},
                          {false, false, Qt::red}};
    for (const Case &c : cases) {
        TMemSleepBlock b{0, 1, uint8_t(c.wake), uint8_t(c.bed)};
        EXPECT_EQ(PropensityBlockColour(b), c.colour);
    }
    Nights(D - 5, D + 2);
    const QImage page = Page(D);
    // The night of day D runs from 23:00 in the middle column to 07:00 in the
    // right one; white follows it.
    EXPECT_EQ(page.pixelColor(X(1, 23.5), 2), QColor(Qt::blue));
    EXPECT_EQ(page.pixelColor(X(2, 6), 2), QColor(Qt::blue));
    EXPECT_EQ(page.pixelColor(X(2, 12), 2), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(X(1, 12), 2), QColor(Qt::white));
    // Fuchsia separators at the day boundaries.
    for (int c = 1; c <= 2; ++c)
        EXPECT_EQ(page.pixelColor(c * W, 2), QColor(255, 0, 255)) << c;
    // Without statistics nothing is drawn.
    SleepStatistics.clear();
    const QImage empty = Page(D);
    EXPECT_EQ(empty.pixelColor(X(1, 23.5), 2), QColor(Qt::white));
}

TEST_F(SleepPropensityTest, TheWindowSitsOverTheDayAndPages)
{
    Nights(D - 20, D + 2);
    TSleepForm form;
    form.show();
    QCoreApplication::processEvents();
    const int day = form.Chart.L.TopDay + 1;
    TSleepGraph graph(&form);
    graph.TheDay = day;
    graph.PlaceOver(form);
    EXPECT_EQ(graph.windowTitle(), QStringLiteral("Sleep propensity"));
    EXPECT_EQ(graph.DayW, form.Chart.L.GraphW);
    EXPECT_EQ(graph.width(), 3 * graph.DayW);
    EXPECT_GE(graph.height(), 80);
    // The middle column is to lie over the chart from x = 20 of its paint box, so the window
    // starts one column width further left.
    const QPoint anchor = form.PaintBox()->mapToGlobal(QPoint(20, DayCor(form.Chart.L, day)));
    EXPECT_EQ(graph.geometry().left(), anchor.x() - graph.DayW);
    // QRect::bottom is the last row inside the window, so the row after it is the line of the day:
    // the window ends right above that line.
    EXPECT_EQ(graph.geometry().bottom() + 1, anchor.y());
    EXPECT_EQ(graph.DayH, graph.PaintBox1->height());

    graph.resize(3 * graph.DayW, 300);
    graph.show();
    QCoreApplication::processEvents();
    graph.findChild<QAction *>(QStringLiteral("Previouspage1"))->trigger();
    EXPECT_EQ(graph.TheDay, day - 1);
    graph.findChild<QAction *>(QStringLiteral("Nextpage1"))->trigger();
    EXPECT_EQ(graph.TheDay, day);
    // The day is set directly here, not through the paging actions, so both boxes are told to
    // repaint. The mouse then points to the centre of the middle column, the one of day D.
    graph.TheDay = D;
    graph.PaintBox1->Invalidate();
    graph.BottomPaintBox->Invalidate();
    QTest::mouseMove(graph.PaintBox1, QPoint(graph.DayW + graph.DayW / 2, 20));
    QCoreApplication::processEvents();
    KeepScreenshot(&graph, QStringLiteral("sleep_propensity"));
}

} // namespace
