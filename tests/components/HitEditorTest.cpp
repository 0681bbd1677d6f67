// The hit-area editor: clicks, the coordinate text, Clone and the outline.
#include "components/scripts/HitEditor.h"
#include "support/MessageRecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Six different points go in, so the oldest, (10,1), is dropped, and AddPoint still returns true
// for the sixth. A repeat is refused wherever it stands in the list, not just at the end.
TEST(HitArea, AHitTestKeepsItsNewestFivePoints)
{
    THitArea area;
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(area.AddPoint(QPoint(i * 10, i)));
    EXPECT_EQ(area.CoordinateText(), QStringLiteral("[(20,2),(30,3),(40,4),(50,5),(60,6)]"));
    EXPECT_FALSE(area.AddPoint(QPoint(40, 4))); // a repeated point changes nothing
    EXPECT_EQ(area.Points, 5);
}

TEST(HitArea, DragMatchKeepsItsNewestTenRectangles)
{
    THitArea area;
    area.EditorType = etDragMatch;
    area.AddPoint({0, 0});
    area.AddPoint({10, 10});
    area.AddPoint({20, 20});
    // Two clicks make a rectangle, so the third point waits for its partner.
    EXPECT_EQ(area.CoordinateText(), QStringLiteral("[(0,0,10,10)]")); // the unpaired point is not written
    area.AddPoint({30, 30});
    EXPECT_EQ(area.CoordinateText(), QStringLiteral("[(0,0,10,10),(20,20,30,30)]"));
    for (int i = 4; i < 20; ++i)
        area.AddPoint({i * 10, i * 10 + 1});
    // The loop adds 16 points to the first four, which fills all ten rectangles.
    EXPECT_EQ(area.Points, 20);
    area.AddPoint({500, 500}); // the 21st click drops the first rectangle
    // Points leave in pairs so that the remaining corners still match: 20 - 2 + 1 = 19.
    EXPECT_EQ(area.Points, 19);
    EXPECT_TRUE(area.CoordinateText().startsWith(QStringLiteral("[(20,20,30,30),")));
}

TEST(HitArea, CloneReadsAScriptsListAndRefusesSixPoints)
{
    THitArea area;
    // The list is read leniently: a missing comma between points is accepted, and 10.5 becomes 10.
    ASSERT_TRUE(area.Clone(QStringLiteral("[(10,10)(100,10.5),(100,100)]")));
    EXPECT_EQ(area.CoordinateText(), QStringLiteral("[(10,10),(100,10),(100,100)]"));
    EXPECT_FALSE(area.Clone(QStringLiteral("[(1,1),(2,2),(3,3),(4,4),(5,5),(6,6)]")));
    EXPECT_EQ(area.Points, 3); // the area drawn before stays
    area.EditorType = etDragMatch;
    ASSERT_TRUE(area.Clone(QStringLiteral("[(1,2,3,4),(5,6,7,8)]")));
    // In this mode each bracket holds four numbers, that is two corner points.
    EXPECT_EQ(area.Points, 4);
}

TEST(HitArea, TheOutlineIsTheHullDrawnOnce)
{
    THitArea area;
    for (QPoint p : {QPoint(0, 0), QPoint(100, 0), QPoint(50, 50), QPoint(100, 100), QPoint(0, 100)})
        area.AddPoint(p);
    auto edges = area.HullEdges();
    // Neither the direction nor the order of the edges matters, so both are normalised before
    // comparing.
    for (auto &[a, b] : edges)
        if (a > b)
            std::swap(a, b);
    std::sort(edges.begin(), edges.end());
    // Point 2 lies inside: the four sides only, each once.
    EXPECT_EQ(edges, (std::vector<std::pair<int, int>>{{0, 1}, {0, 4}, {1, 3}, {3, 4}}));
    THitArea two;
    two.AddPoint({0, 0});
    two.AddPoint({10, 5});
    // Two points give a single edge, not one there and another back.
    EXPECT_EQ(two.HullEdges().size(), 1u);
}

TEST(HitEditor, ClicksCopyPasteCloneAndModeChange)
{
    TMessageRecorder messages;
    THitEditor editor;
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(Qt::white);
    editor.SetPicture(picture);
    editor.Image1MouseDown({10, 10});
    EXPECT_EQ(editor.DrawnPicture(), editor.Picture()); // one point draws nothing
    editor.Image1MouseDown({100, 10});
    editor.Image1MouseDown({100, 100});
    EXPECT_EQ(editor.Memo1->toPlainText(), QStringLiteral("[(10,10),(100,10),(100,100)]"));
    EXPECT_NE(editor.DrawnPicture(), editor.Picture());

    editor.Copy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), editor.Memo1->toPlainText());
    QApplication::clipboard()->setText(QStringLiteral("[(1,1),(2,2),(3,3),(4,4),(5,5),(6,6)]"));
    // Paste fills the coordinate text, and Clone then reads the area from it. The six points are
    // refused with a message, and the three drawn points stay.
    editor.Paste->click();
    editor.Clone->click();
    EXPECT_EQ(messages.Last(), QStringLiteral("Cannot close coordinate string"));
    EXPECT_EQ(editor.Area.Points, 3);

    // Choosing the other mode empties both the area and its text, since points would be read as
    // rectangle corners there.
    editor.ComboBox1->setCurrentText(QStringLiteral("DragMatch"));
    EXPECT_EQ(editor.Area.EditorType, etDragMatch);
    EXPECT_EQ(editor.Area.Points, 0);
    EXPECT_TRUE(editor.Memo1->toPlainText().isEmpty());
}

} // namespace
