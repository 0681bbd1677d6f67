// The repetitions graph: plot positions, what a history record adds, the
// curves' pens and least counts, and collection over an element set.
#include "support/Screenshots.h"
#include "statistics/StatsFixture.h"

#include "core/Shell.h"
#include "database/elements/ElementSets.h"
#include "memory/MemoryServices.h"
#include "platform/widgets/PaintBox.h"
#include "statistics/RepetitionsGraph.h"

#include <QFile>

// Checks the repetitions graph from pure functions up to the dialog. Records go through
// AddRepGraphRecord into the global RepGraphData, indexed by lapses and then repetition number,
// and RepGraphCurve turns its averages into the points that RepGraphPointOf places. Because that
// data is global, tests that fill it by hand first assign an empty TRepGraphData. The dialog tests
// fill it by calling CollectGraphData once and then CollectStep until it returns false.
TEST(RepetitionsGraph, PointOf)
{
    // On a 510 x 338 canvas the plot is 500 wide from x = 5 and 300 high from y = 308 upwards,
    // logarithmic in v. So v = 1 lies on the base line, and 1024 lies 300 x 10 / 11.55, about 260
    // pixels, above it.
    struct Case {
        int rep;
        double v;
        QPoint expected;
    } cases[] = {
        {1, 1, {25, 308}},   // x = 5 + round(500 / 25), y = 338 - 30
        {25, 3000, {505, 8}}, // the top of the axis
        {0, 1024, {5, 308 - int(std::nearbyint(300 * 10 / std::log2(3000.0)))}},
        {12, 1, {245, 308}}, // 5 + 240
    };
    for (const Case &c : cases)
        EXPECT_EQ(RepGraphPointOf(c.rep, c.v, 510, 338), c.expected) << c.rep << " " << c.v;
}

TEST(RepetitionsGraph, RecordsAreClampedAndAveraged)
{
    // The counts and averages outlive a test, so they are emptied here; leftovers would shift the
    // exact counts checked at the end.
    RepGraphData = TRepGraphData();
    auto record = [](int repetitions, int lapses, int interval) {
        TRepHistRecord r;
        r.Repetitions = uint16_t(repetitions);
        r.Lapses = uint16_t(lapses);
        r.LastInterval = uint16_t(interval);
        return r;
    };
    // Intervals above 3000 become 3000, lapses above 10 go to row 10 and repetitions above 25 to
    // column 25. The record with 30 repetitions and 14 lapses therefore lands in [10][25].
    struct Case {
        TRepHistRecord record;
        bool added;
        int rep;
        double v;
        const char *error;
    } cases[] = {
        {record(1, 0, 10), false, 0, 0, ""}, // a first repetition adds nothing
        {record(2, 0, 0), false, 0, 0, "Invalid interval of 0"},
        {record(2, 0, 5000), true, 2, 3000, ""},
        {record(30, 14, 7), true, 25, 7, ""},
        {record(2, 0, 1000), true, 2, 1000, ""},
    };
    for (const Case &c : cases) {
        int rep = 0;
        double v = 0;
        QString error;
        EXPECT_EQ(AddRepGraphRecord(c.record, rep, v, error), c.added);
        EXPECT_EQ(error, c.error);
        // The outputs are compared only for an added record; a rejected one is judged by its
        // return value and error text.
        if (c.added) {
            EXPECT_EQ(rep, c.rep);
            EXPECT_EQ(v, c.v);
        }
    }
    // Two of the three records for repetition 2 count, those of 5000 and 1000 days; the zero
    // interval leaves both count and average alone.
    EXPECT_EQ(RepGraphData.RepCounts[0][2], 2);
    EXPECT_DOUBLE_EQ(RepGraphData.RepAverages[0][2], 2000); // (3000 + 1000) / 2
    EXPECT_EQ(RepGraphData.RepCounts[10][25], 1);
    EXPECT_EQ(RepGraphData.RepCounts[0][1], 0);
}

TEST(RepetitionsGraph, CurvesPensAndLegends)
{
    // The least count rises by one just past each 10,000 memorized elements and does not fall
    // below 1: 10,000 still gives 1, 10,001 gives 2 and 20,001 gives 3.
    struct Case {
        int memorized, least;
    } counts[] = {{0, 1}, {10000, 1}, {10001, 2}, {15000, 2}, {20000, 2}, {20001, 3}};
    for (const Case &c : counts)
        EXPECT_EQ(RepGraphLeastCount(c.memorized), c.least) << c.memorized;

    // Pens narrow from 6 to 1 as lapses grow, so a curve drawn over another need not hide it. From
    // 5 lapses on the pen stays the same, and only 5 carries a legend, which keeps that entry from
    // repeating.
    struct Pen {
        int lapses;
        QColor color;
        Qt::PenStyle style;
        int width;
        const char *legend;
    } pens[] = {
        {0, QColor(255, 0, 0), Qt::SolidLine, 6, "Laps=0"},   {1, QColor(255, 255, 0), Qt::DashLine, 5, "Laps=1"},
        {2, QColor(255, 255, 255), Qt::DotLine, 4, "Laps=2"}, {3, QColor(0, 0, 255), Qt::DashDotLine, 3, "Laps=3"},
        {4, QColor(0, 128, 0), Qt::SolidLine, 2, "Laps=4"},   {5, QColor(0, 0, 0), Qt::DotLine, 1, "Laps>5"},
        {6, QColor(0, 0, 0), Qt::DotLine, 1, ""},             {10, QColor(0, 0, 0), Qt::DotLine, 1, ""},
    };
    for (const Pen &p : pens) {
        const TRepGraphPen pen = RepGraphPen(p.lapses);
        EXPECT_EQ(pen.Color, p.color) << p.lapses;
        EXPECT_EQ(pen.Style, p.style) << p.lapses;
        EXPECT_EQ(pen.Width, p.width) << p.lapses;
        EXPECT_EQ(RepGraphLegend(p.lapses), p.legend);
    }

    // A repetition number reached once gets a point only while one is enough.
    RepGraphData = TRepGraphData();
    RepGraphData.RepCounts[1][3] = 1;
    RepGraphData.RepAverages[1][3] = 10;
    // Repetition 3 has one record and repetition 4 has two, so a least count of 1 keeps both
    // points, 2 keeps only repetition 4 and 3 leaves the curve empty.
    RepGraphData.RepCounts[1][4] = 2;
    RepGraphData.RepAverages[1][4] = 20;
    EXPECT_EQ(RepGraphCurve(1, 1, 510, 338),
              (QList<QPoint>{RepGraphPointOf(3, 10, 510, 338), RepGraphPointOf(4, 20, 510, 338)}));
    EXPECT_EQ(RepGraphCurve(1, 2, 510, 338), QList<QPoint>{RepGraphPointOf(4, 20, 510, 338)});
    EXPECT_TRUE(RepGraphCurve(1, 3, 510, 338).isEmpty());
}

// Puts a recording launcher in place of the shell's for each test, so that a report opened by the
// dialog is noted in Launcher.Opened and can be examined.
class RepetitionsGraphDialog : public StatsFixture {
protected:
    void SetUp() override
    {
        StatsFixture::SetUp();
        FOldLauncher = SetShellLauncher(&Launcher);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp; the shell must not keep a pointer to Launcher once
        // the fixture is destroyed.
        SetShellLauncher(FOldLauncher);
        StatsFixture::TearDown();
    }
    // Collects to the end; the steps taken.
    static int Collect(TRepGraphDlg &dialog)
    {
        dialog.CollectGraphData();
        int steps = 0;
        // The call that returns false is not counted, so the result equals the number of elements
        // handled.
        while (dialog.CollectStep())
            ++steps;
        return steps;
    }
    TRecordingLauncher Launcher;

private:
    TShellLauncher *FOldLauncher = nullptr;
};

TEST_F(RepetitionsGraphDialog, CollectsEachElementOnceAndANewDialogStartsFromZero)
{
    // Each entry gives day, repetition, lapses and grade. Days 1, 4 and 12 make intervals of 3 and
    // 8 for a; days 1, 3 and 5 make 2 and 2 for b, the last one after a lapse.
    const int a = WithHistory(etItem, esMemorized, {{1, 1, 0, 4}, {4, 2, 0, 4}, {12, 3, 0, 4}});
    const int b = WithHistory(etItem, esMemorized, {{1, 1, 0, 4}, {3, 2, 0, 1}, {5, 3, 1, 4}});
    const int topic = WithHistory(etTopic, esMemorized, {{1, 1, 0, 4}, {6, 2, 0, 4}});
    TItems set(btGeneral);
    for (int e : {a, b, topic, 99})
        set.Items.Push(e);
    {
        TRepGraphDlg dialog;
        dialog.Items = &set;
        dialog.resize(510, 400);
        // The topic and element 99 each take a step as well, though neither adds a record.
        EXPECT_EQ(Collect(dialog), 4);
        EXPECT_EQ(dialog.GraphDataCollected, 4);
        EXPECT_FALSE(dialog.Collecting());
        // Repetition 2 without lapses: intervals 3 (a) and 2 (b); the topic adds nothing.
        EXPECT_EQ(RepGraphData.RepCounts[0][2], 2);
        EXPECT_DOUBLE_EQ(RepGraphData.RepAverages[0][2], 2.5);
        EXPECT_EQ(RepGraphData.RepCounts[0][3], 1);
        EXPECT_EQ(RepGraphData.RepCounts[1][3], 1);
        EXPECT_DOUBLE_EQ(RepGraphData.RepAverages[1][3], 2);
        int total = 0;
        for (const auto &row : RepGraphData.RepCounts)
            for (int c : row)
                total += c;
        EXPECT_EQ(total, 4); // first repetitions skipped
        // A later pass finds nothing left to do.
        EXPECT_EQ(Collect(dialog), 0);
        EXPECT_EQ(RepGraphData.RepCounts[0][2], 2);
        // The painted picture has the curve of no lapses in red.
        dialog.PaintBox1->Invalidate();
        const QImage &canvas = dialog.PaintBox1->Canvas();
        // The point is worked out from the canvas's own size, which need not be the 510 x 400
        // given to the dialog.
        const QPoint p = RepGraphPointOf(2, 2.5, canvas.width(), canvas.height());
        EXPECT_EQ(canvas.pixelColor(p), QColor(255, 0, 0));
        KeepScreenshot(&dialog, QStringLiteral("repetitions_graph"));
    }
    // The first dialog is gone by now, but its figures were in global data, so a new dialog has to
    // begin with all counts at zero.
    TRepGraphDlg second;
    for (const auto &row : RepGraphData.RepCounts)
        for (int c : row)
            EXPECT_EQ(c, 0);
    EXPECT_EQ(second.GraphDataCollected, 0);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("|").toStdString();
}

TEST_F(RepetitionsGraphDialog, CloseStopsAtTheNextElement)
{
    TItems set(btGeneral);
    for (int i = 0; i < 3; ++i)
        set.Items.Push(WithHistory(etItem, esMemorized, {{1, 1, 0, 4}, {4, 2, 0, 4}}));
    TRepGraphDlg dialog;
    dialog.Items = &set;
    dialog.CollectGraphData();
    ASSERT_TRUE(dialog.CollectStep());
    // Closing between two steps makes the next CollectStep return false without touching the
    // second item, so one element and one record remain.
    dialog.CloseBtnClick();
    EXPECT_FALSE(dialog.CollectStep());
    EXPECT_EQ(dialog.GraphDataCollected, 1);
    EXPECT_EQ(RepGraphData.RepCounts[0][2], 1);
}

TEST_F(RepetitionsGraphDialog, AZeroIntervalGoesToTheReport)
{
    const int item = WithHistory(etItem, esMemorized, {{1, 1, 0, 4}, {4, 2, 0, 4}});
    // Takes the real history and zeroes its last interval; last() needs a history that is not
    // empty, which the two repetitions above ensure. The false returned does not keep the record
    // from being examined.
    struct TZeroInterval : TMemoryModelServices {
        bool GetRepetitionHistory(int element, TRepHistory &history) override
        {
            TMemoryModelServices::GetRepetitionHistory(element, history);
            history.last().LastInterval = 0;
            return false;
        }
    } memory;
    // Swapped in only after the item's history has been made, and put back by hand below because
    // memory is a local object.
    TMemoryServices *old = SetMemoryServices(&memory);
    TItems set(btGeneral);
    set.Items.Push(item);
    {
        // The inner scope destroys the dialog before the services are restored and the report is
        // looked for.
        TRepGraphDlg dialog;
        dialog.Items = &set;
        Collect(dialog);
    }
    SetMemoryServices(old);
    int total = 0;
    for (const auto &row : RepGraphData.RepCounts)
        for (int c : row)
            total += c;
    // Nothing is counted: the first repetition is skipped as usual and the second is refused for
    // its zero interval.
    EXPECT_EQ(total, 0);
    // The report with its error is opened for the user.
    ASSERT_EQ(Launcher.Opened.size(), 1);
    const QString report = QString::fromLatin1(FileBytes(Launcher.Opened[0].toLocalFile()));
    EXPECT_TRUE(report.contains("Invalid interval of 0\r\n" + Db->ElementDescription(item))) << report.toStdString();
}
