/*
 * Checks the path from the root element down to a chosen one, first as plain lines and then in the
 * window that shows it. AncestorLines fills a list from the database, each line carrying its text
 * and its element. A TAncestors window puts such lines in ListBox1 once it is visible, and until
 * then only remembers the element. Clicking a line shows that element elsewhere and leaves the
 * path as it was.
 */
#include "ContentsFixture.h"
#include "contents/Ancestors.h"
#include "contents/ContentsServices.h"

#include <QListWidget>

namespace {
QStringList texts(const QList<TAncestorLine> &lines)
{
    QStringList list;
    for (const TAncestorLine &l : lines)
        list << l.Text;
    return list;
}
} // namespace

TEST_F(ContentsFixture, TheAncestorPathIsIndentedFourDotsPerLevel)
{
    Db->GetTitle(1); // gives the root its title
    const int first = Add(1, QStringLiteral("First"));
    QList<TAncestorLine> lines;
    ASSERT_TRUE(AncestorLines(*Db, 1, lines));
    // The last line tells about the children of the chosen element. Here it names the first child
    // and carries its number. The leaf below has no child, so its last line carries the leaf
    // itself.
    EXPECT_EQ(texts(lines), (QStringList{Db->GetTitleExt(1, true, true), QStringLiteral("... [first child] ...First")}));
    EXPECT_EQ(lines[1].Element, first);

    const int leaf = Chain(first, 2);
    lines.clear();
    ASSERT_TRUE(AncestorLines(*Db, leaf, lines));
    EXPECT_EQ(texts(lines), (QStringList{Db->GetTitleExt(1, true, true), "....First", "........Level 1", "............Level 2",
                                         "............... [childless]"}));
    EXPECT_EQ(lines.last().Element, leaf);
}

TEST_F(ContentsFixture, AnAncestorPathDeeperThanTheIndentationStopsWithAnError)
{
    const int deep = Chain(1, 70);
    TAncestors window;
    window.show();
    window.ShowAncestors(deep, false);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Error displaying the ancestor path"));
    // Rows 0 to 63 hold the root and levels 1 to 63, so the last one has 63 * 4 = 252 dots.
    ASSERT_EQ(window.ListBox1->count(), 64);
    EXPECT_EQ(window.ListBox1->item(63)->text(), QString(252, QLatin1Char('.')) + QStringLiteral("Level 63"));
}

TEST_F(ContentsFixture, TheAncestorsWindowSelectsTheElementAndClickingKeepsThePath)
{
    const int a = Add(1, QStringLiteral("A"));
    const int b = Add(a, QStringLiteral("B"));
    TAncestors window;
    window.ShowAncestors(b, false); // hidden: only recorded
    EXPECT_EQ(window.ListBox1->count(), 0);
    window.show();
    // Showing the window fills it with the recorded path: the root, A, B and the line about B's
    // children.
    ASSERT_EQ(window.ListBox1->count(), 4);
    EXPECT_EQ(window.SelectedLineElement(), b);
    // Row 0 is the root, so row 1 is A.
    window.ListBox1->setCurrentRow(1);
    window.LineClick();
    EXPECT_EQ(Doubles.ElementWindow.ShownElements.last(), a);
    EXPECT_EQ(window.DisplayedElement, b);
    EXPECT_TRUE(AncestorsFollowElement);
}

TEST_F(ContentsFixture, ShowingTheAncestorsWindowRestoresItWithThePath)
{
    const int a = Add(1, QStringLiteral("A"));
    const int b = Add(a, QStringLiteral("B"));
    TAncestors window;
    window.showMinimized();
    // The service gets only the element, so it has to find the minimized window by itself.
    ContentsServices().ShowAncestorsWindow(b);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(window.DisplayedElement, b);
    ASSERT_EQ(window.ListBox1->count(), 4);
    EXPECT_EQ(window.SelectedLineElement(), b);
}
