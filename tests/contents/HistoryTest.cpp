/*
 * Checks a two-sided list of visited elements and its file. Going back or ahead moves an element
 * between the sides, and adding one folds the ahead side into the back side, without duplicates.
 * The inner scopes end the history's life before its file is read.
 */
#include "contents/History.h"
#include "core/files/Files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Items are numbered from 1, the most recent first.
QList<int> backList(const THistory &h)
{
    QList<int> list;
    for (int i = 1; i <= h.BackCount(); ++i)
        list << h.BackItem(i);
    return list;
}
QList<int> aheadList(const THistory &h)
{
    QList<int> list;
    for (int i = 1; i <= h.AheadCount(); ++i)
        list << h.AheadItem(i);
    return list;
}
} // namespace

TEST(History, BackAndForwardFoldIntoOneOrder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("info/history.sub"));
    enum { A = 11, B = 12, C = 13, D = 14 };
    {
        THistory h(file);
        h.AddElement(A); // leaving A for B
        h.AddElement(B); // leaving B for C
        EXPECT_EQ(backList(h), (QList<int>{B, A}));
        EXPECT_EQ(h.Back(C), B);
        EXPECT_EQ(aheadList(h), (QList<int>{B, C}));
        EXPECT_EQ(h.Back(B), A);
        EXPECT_EQ(backList(h), QList<int>());
        EXPECT_EQ(aheadList(h), (QList<int>{A, B, C}));
        EXPECT_EQ(h.Ahead(), A); // the displayed element: the window goes on
        EXPECT_EQ(h.Ahead(), B);
        EXPECT_EQ(backList(h), (QList<int>{B, A}));
        EXPECT_EQ(aheadList(h), (QList<int>{C}));
        // The waiting C is folded in first, giving C, B, A; then B moves to the front instead of
        // appearing twice.
        h.AddElement(B); // leaving B for D
        EXPECT_EQ(backList(h), (QList<int>{B, C, A}));
        EXPECT_EQ(h.AheadCount(), 0);
        (void)D;
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Three little-endian 32-bit numbers, 12, 13 and 11, in the order of the back list.
    EXPECT_EQ(f.readAll(), QByteArray::fromHex("0c0000000d0000000b000000"));
    f.close();
    THistory reopened(file);
    EXPECT_EQ(reopened.Back(0), B); // the element left last
}

TEST(History, EachElementOnceAndAtMostAThousand)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("history.sub"));
    {
        THistory h(file);
        h.AddElement(5);
        h.AddElement(6);
        h.AddElement(5);
        EXPECT_EQ(backList(h), (QList<int>{5, 6}));
        // A thousand new elements push out 5 and 6, leaving 1099 down to 100.
        for (int e = 100; e < 1100; ++e)
            h.AddElement(e);
        EXPECT_EQ(h.BackCount(), 1000);
        EXPECT_EQ(h.BackItem(1), 1099);
        EXPECT_EQ(h.BackItem(1000), 100);
    }
    EXPECT_EQ(QFileInfo(file).size(), 4000);
}

TEST(History, BackOnAnEmptyListOnlyKeepsTheCurrentElementAhead)
{
    THistory h{QString()};
    // Zero means there is nowhere to go, yet 7 is still kept ahead.
    EXPECT_EQ(h.Back(7), 0);
    EXPECT_EQ(h.BackCount(), 0);
    EXPECT_EQ(aheadList(h), QList<int>{7});
    h.DropAhead();
    EXPECT_EQ(h.AheadCount(), 0);
    EXPECT_EQ(h.Ahead(), 0);
}
