// The memory status of one item: its time axis, the day-by-day states and
// the painted bands.
#include "support/Screenshots.h"
#include "statistics/StatsFixture.h"

#include "memory/model/MemoryCategories.h"
#include "statistics/MemoryStatus.h"

#include <QPainter>

namespace {

// A history of repetitions {day, grade} from 1 March 2021 with the
// stability after each.
struct TLife {
    TRepHistory History;
    TDSRArray States;
};
TLife Life(const QList<std::tuple<int, int, double>> &repetitions)
{
    TLife life;
    int n = 0;
    for (const auto &[day, grade, S] : repetitions) {
        TRepHistRecord r;
        r.RepDate = EncodeDate(2021, 3, 1) + day - 1 + 10.0 / 24;
        r.Grade = int8_t(grade);
        r.Repetitions = uint16_t(++n);
        life.History << r;
        TDSRRecord s;
        s.Date = r.RepDate;
        s.S = S;
        life.States << s;
    }
    return life;
}

} // namespace

TEST(MemoryStatus, TheTimeAxis)
{
    struct Case {
        double span, lastS;
        int endX;
        double future;
        int n, dayCount;
        bool sharedColumns;
    } cases[] = {
        {0, 3, 600, 14, 15, 16, false},           // one repetition: the 14 days at least
        {100, 300, 600, 50, 151, 152, false},     // half the span at most
        {1000, 5000, 600, 365, 1366, 1367, true}, // a year at most
        {18262, 10000, 600, 365, 18628, 18629, true}, // 50 years: many days a column
        {70000, 10000, 600, 365, 60001, 60002, true}, // capped at 60,000 days
    };
    for (const Case &c : cases) {
        const TMemTimeAxis a = MemTimeAxis(1000, 1000 + c.span, c.lastS, c.endX);
        EXPECT_DOUBLE_EQ(a.Future, c.future) << c.span;
        EXPECT_EQ(a.N, c.n) << c.span;
        EXPECT_EQ(a.DayCount, c.dayCount) << c.span;
        EXPECT_DOUBLE_EQ(a.ScaleX, double(c.n) / c.endX);
        EXPECT_EQ(MemDayColumns(a.ScaleX) == 1, c.sharedColumns) << c.span;
    }
    // 15 days over 600 columns: day p starts at column (p - 1) x 40 and takes 41.
    EXPECT_EQ(MemDayFirstColumn(3, 15.0 / 600), 80);
    EXPECT_EQ(MemDayColumns(15.0 / 600), 41);
}

TEST(MemoryStatus, DaysFollowTheRepetitionsAndTheLeastStability)
{
    const TLife life = Life({{1, 4, 0.3}, {4, 1, 2}});
    const TMemTimeAxis axis = MemTimeAxis(life.History[0].RepDate, life.History[1].RepDate, 2, 600);
    const QList<TMemStatusDay> days = MemoryStatusDays(life.History, life.States, axis);
    ASSERT_EQ(days.size(), axis.DayCount);
    // Day 1: a repetition with stability 0.3 taken as 0.7.
    EXPECT_TRUE(days[0].Repetition);
    EXPECT_EQ(days[0].R, 1);
    EXPECT_DOUBLE_EQ(days[0].S, 0.7);
    EXPECT_DOUBLE_EQ(days[0].REnd, std::exp(-DecayConstant / 0.7));
    EXPECT_EQ(days[0].DateText, "Mar 01, 2021");
    EXPECT_EQ(days[0].RColor, QColor(0, 0, 128));
    EXPECT_DOUBLE_EQ(days[1].R, std::exp(-DecayConstant / 0.7));
    EXPECT_DOUBLE_EQ(days[2].TS, 2 / 0.7);
    // Day 4: the failed repetition colours the following days red.
    EXPECT_TRUE(days[3].Repetition);
    EXPECT_EQ(days[3].J, 2);
    for (int p = 4; p < days.size(); ++p) {
        EXPECT_EQ(days[p].RColor, QColor(255, 0, 0)) << p;
        EXPECT_FALSE(days[p].Repetition);
    }
    EXPECT_DOUBLE_EQ(days[5].R, std::exp(-DecayConstant * 2 / 2));
}

TEST(MemoryStatus, PaintedBandsAndLabels)
{
    const TLife life = Life({{1, 4, 5}, {11, 1, 2}, {21, 5, 60}});
    QImage canvas(600, 300, QImage::Format_RGB32);
    const QList<TRepLabel> labels = PaintMemoryStatus(canvas, life.History, life.States, 300);
    const TMemTimeAxis axis = MemTimeAxis(life.History[0].RepDate, life.History[2].RepDate, 60, 600);
    const int endY = 100;
    auto bottomOfDay = [&](int p) {
        return canvas.pixelColor(MemDayFirstColumn(p, axis.ScaleX) + 2, endY - 1);
    };
    for (int p : {3, 6, 9})
        EXPECT_EQ(bottomOfDay(p), QColor(0, 0, 128)) << p;
    for (int p : {13, 16, 19})
        EXPECT_EQ(bottomOfDay(p), QColor(255, 0, 0)) << p;
    EXPECT_EQ(bottomOfDay(24), QColor(0, 0, 128));
    // Stability in the lowest band.
    EXPECT_EQ(canvas.pixelColor(MemDayFirstColumn(5, axis.ScaleX) + 2, 299), QColor(0, 0, 255));
    // One label per repetition at three pixels right of its day.
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[0].x, 3);
    EXPECT_EQ(labels[1].Date, "Mar 11, 2021");
    EXPECT_EQ(labels[1].x, MemDayFirstColumn(11, axis.ScaleX) + 3);
    EXPECT_GT(labels[0].y, labels[2].y); // later repetitions stand higher

    // Over a long span the last repetition stands near the right edge: its
    // label is moved left to end at the edge.
    const TLife longLife = Life({{1, 4, 5}, {1000, 4, 300}, {2001, 4, 1}});
    const QList<TRepLabel> moved = PaintMemoryStatus(canvas, longLife.History, longLife.States, 300);
    const TMemTimeAxis longAxis = MemTimeAxis(longLife.History[0].RepDate, longLife.History[2].RepDate, 1, 600);
    ASSERT_EQ(moved.size(), 3);
    EXPECT_LT(moved[2].x, MemDayFirstColumn(2001, longAxis.ScaleX) + 3);
    EXPECT_EQ(moved[2].x + moved[2].w, 600);
    EXPECT_EQ(moved[1].x, MemDayFirstColumn(1000, longAxis.ScaleX) + 3);
    // Nothing is drawn without a history.
    QImage empty(200, 100, QImage::Format_RGB32);
    EXPECT_TRUE(PaintMemoryStatus(empty, {}, {}, 100).isEmpty());
    EXPECT_EQ(empty.pixelColor(50, 50), QColor(Qt::white));
}

using MemoryStatusWindow = StatsFixture;

TEST_F(MemoryStatusWindow, OnlyItemsOpenAWindowThatStaysOnTop)
{
    const int topic = NewElement(etTopic, esMemorized);
    EXPECT_EQ(ShowMemoryStatus(topic), nullptr);
    EXPECT_EQ(Messages.Last(), "Only graded items can have their memory variables determined");
    const int item = WithHistory(etItem, esMemorized, {{1, 1, 0, 4}, {5, 2, 0, 4}});
    // The displayed element when none is named.
    Doubles.ElementWindow.Element = item;
    TMemForm *form = ShowMemoryStatus();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Memory status for " + Db->ElementDescription(item));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->RepHist.size(), 2);
    EXPECT_EQ(form->DSR.size(), 2);
    EXPECT_EQ(form->Labels.size(), 2);
    KeepScreenshot(form, QStringLiteral("memory_status"));
    form->Close1Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
