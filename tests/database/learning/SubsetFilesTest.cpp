/*
 * Runs the subset file operations on real files in a temporary folder and compares the element
 * lists read back with lists worked out by hand. Sources are written byte by byte, while results
 * are read through ReadSubsetFile, so the reader is measured against a layout fixed here. The
 * tables cover order, duplicates, empty input and extreme numbers; separate tests cover
 * overwriting a source, sorting, interspersing and a source that cannot be read. The message count
 * is part of the expected outcome in several tests.
 */
#include "database/learning/SubsetFiles.h"

#include "support/MessageRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using List = std::vector<int32_t>;

class SubsetFiles : public ::testing::Test {
protected:
    // Dir has to stay above the three paths: members are initialized in the order of declaration,
    // and the paths are built from it.
    QTemporaryDir Dir;
    TMessageRecorder Messages;
    QString A = Dir.filePath("subsets/ADD.SUB");
    QString B = Dir.filePath("subsets/picked.sub");
    QString Result = Dir.filePath("subsets/results.sub");

    // Opening a QFile for writing does not create missing folders, so without this step Write
    // would fail.
    void SetUp() override { ASSERT_TRUE(QDir(Dir.path()).mkpath("subsets")); }
    // Writes the file byte by byte so the reader is tested against the format.
    static void Write(const QString &file, const List &elements)
    {
        // The file is flushed and closed when f goes out of scope, so the content is complete
        // before an operation opens it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int32_t e : elements) {
            const uint32_t u = uint32_t(e);
            // Four bytes, lowest first, whatever the byte order of the machine: 258 is written as
            // 02 01 00 00, and -1 as four FF bytes. The shifts work on the unsigned copy, so no
            // sign bits are drawn in.
            const char bytes[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
            f.write(bytes, 4);
        }
    }
};

// The arguments of Operation are source A, source B and the result path, in that order.
struct TwoFileCase {
    const char *Name;
    std::function<void(const QString &, const QString &, const QString &)> Operation;
    List A, B, Expected;
};

TEST_F(SubsetFiles, TwoFileOperations)
{
    // Order and duplicates are what the numbers pin down. A union leaves A untouched and appends
    // what is new in B once. An intersection follows the order of B: {1, 2, 3} with {3, 9, 1, 3}
    // gives {3, 1}. A difference cancels one occurrence per element of B, from the front: {4, 5,
    // 4, 4, 7} less {4, 4, 9} loses its first two 4s and keeps {5, 4, 7}.
    const std::vector<TwoFileCase> cases = {
        {"union", AddTwoSubsets, {1, 2}, {2, 5, 5}, {1, 2, 5}},
        {"union keeps A as it is", AddTwoSubsets, {3, 3, 1}, {4, 1}, {3, 3, 1, 4}},
        {"union with empty A", AddTwoSubsets, {}, {7, 7, 8}, {7, 8}},
        {"union of two empty", AddTwoSubsets, {}, {}, {}},
        {"intersection", IntersectSubsets, {1, 2, 3}, {3, 9, 1, 3}, {3, 1}},
        {"intersection with nothing shared", IntersectSubsets, {1, 2}, {3, 4}, {}},
        {"intersection with empty A", IntersectSubsets, {}, {3, 4}, {}},
        {"difference", SubtractSubsets, {4, 4, 7}, {4}, {4, 7}},
        {"difference removes once per element of B", SubtractSubsets, {4, 5, 4, 4, 7}, {4, 4, 9}, {5, 4, 7}},
        {"difference of everything", SubtractSubsets, {2, 1}, {1, 2}, {}},
        {"difference with empty B", SubtractSubsets, {6, 5}, {}, {6, 5}},
        {"negative and large numbers", AddTwoSubsets, {-1, 2147483647}, {-1, -2147483647 - 1}, {-1, 2147483647, -2147483647 - 1}},
    };
    for (const TwoFileCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(A);
        QFile::remove(B);
        // An empty list is tested as a missing file, so these cases also require that a missing
        // source counts as empty and raises no message.
        if (!c.A.empty())
            Write(A, c.A);
        if (!c.B.empty())
            Write(B, c.B);
        Write(Result, {99}); // an old result, replaced or deleted
        c.Operation(A, B, Result);
        EXPECT_EQ(ReadSubsetFile(Result), c.Expected);
        EXPECT_EQ(QFile::exists(Result), !c.Expected.empty()) << "an empty result leaves no file";
        EXPECT_EQ(ReadSubsetFile(A), c.A) << "the sources stay";
        EXPECT_EQ(ReadSubsetFile(B), c.B);
        EXPECT_EQ(QFile::exists(B), !c.B.empty()) << "a missing source is not created";
    }
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(SubsetFiles, ResultMayReplaceASource)
{
    Write(A, {1, 2, 3});
    Write(B, {2});
    // Source and result are the same path here, so A has to be read completely before it is
    // overwritten.
    SubtractSubsets(A, B, A);
    EXPECT_EQ(ReadSubsetFile(A), (List{1, 3}));
}

TEST_F(SubsetFiles, SortByOrdinals)
{
    struct Case {
        List Subset, Ordinals, Expected;
        bool Mismatch;
    };
    // The largest ordinal comes first: with ordinals 5, 9, 1 for 10, 20, 30 the order is 20, 10,
    // 30. In the third case the ordinals become -1, 4, 0, which puts 30 ahead of 10.
    const std::vector<Case> cases = {
        {{10, 20, 30}, {5, 9, 1}, {20, 10, 30}, false},
        {{1, 2, 3, 4}, {-5, 0, 7, -1}, {3, 2, 4, 1}, false},
        // Missing ordinals read as 0; the sort goes on after the message.
        {{10, 20, 30}, {-1, 4}, {20, 30, 10}, true},
        // Surplus ordinals are ignored.
        {{10, 20}, {1, 2, 100}, {20, 10}, true},
    };
    const QString ordinals = Dir.filePath("ordinals.dat");
    for (const Case &c : cases) {
        // Clearing the texts makes the count below apply to this case alone.
        Messages.Texts.clear();
        Write(A, c.Subset);
        Write(ordinals, c.Ordinals);
        SortSubsetFile(A, ordinals);
        EXPECT_EQ(ReadSubsetFile(A), c.Expected);
        EXPECT_EQ(ReadSubsetFile(ordinals), c.Ordinals) << "the ordinal file stays as it was";
        if (c.Mismatch) {
            ASSERT_EQ(Messages.Shown(), 1);
            EXPECT_TRUE(Messages.Last().contains("Ordinal and Subset filesize mismatch in SortSubsetFile"));
        } else {
            EXPECT_EQ(Messages.Shown(), 0);
        }
    }
}

// True when every element of part occurs in whole in the same order.
bool KeepsOrder(const List &whole, const List &part)
{
    // p counts the elements of part matched so far. One pass is enough: for whole {7, 1, 2} and
    // part {1, 2}, p goes 0, 1, 2. An empty part is always kept.
    size_t p = 0;
    for (int32_t e : whole)
        if (p < part.size() && e == part[p])
            ++p;
    return p == part.size();
}

TEST_F(SubsetFiles, IntersperseRatioZeroTakesBThenA)
{
    Write(A, {1, 2, 3});
    Write(B, {7, 2, 8});
    // Ratio 0 puts the whole of B in front. The 2 is in both sources and stays at its place in B,
    // so A adds just 1 and 3.
    IntersperseSubsets(A, B, Result, 0);
    EXPECT_EQ(ReadSubsetFile(Result), (List{7, 2, 8, 1, 3}));
}

TEST_F(SubsetFiles, IntersperseKeepsBothOrdersAndEveryElementOnce)
{
    List a, b;
    for (int i = 1; i <= 200; ++i)
        a.push_back(i);
    for (int i = 1001; i <= 1100; ++i)
        b.push_back(i);
    Write(A, a);
    Write(B, b);
    IntersperseSubsets(A, B, Result, 2);
    const List result = ReadSubsetFile(Result);
    // The two lists share no number, so a size of 300 together with both order checks proves that
    // nothing was lost, doubled or added.
    EXPECT_EQ(result.size(), a.size() + b.size());
    EXPECT_TRUE(KeepsOrder(result, a));
    EXPECT_TRUE(KeepsOrder(result, b));
    // With ratio 2 the B elements are spread: not all of them at the end.
    EXPECT_LT(std::find(result.begin(), result.end(), 1001) - result.begin(), 200);
}

TEST_F(SubsetFiles, IntersperseWithSharedElements)
{
    Write(A, {1, 2, 2, 3});
    Write(B, {3, 4, 1});
    IntersperseSubsets(A, B, Result, 1);
    List result = ReadSubsetFile(Result);
    // Sorted before comparing, because this test fixes which elements survive and not where they
    // land. The doubled 2 in A also comes out once.
    std::sort(result.begin(), result.end());
    EXPECT_EQ(result, (List{1, 2, 3, 4}));
}

TEST_F(SubsetFiles, UnreadableSourceIsReported)
{
    Write(A, {1});
    // Unlike a missing source, which counts as empty, a path that exists but cannot be opened has
    // to stop the operation before the result is touched.
    ASSERT_TRUE(QDir(Dir.path()).mkpath("subsets/folder.sub")); // a folder cannot be read as a file
    Write(Result, {5});
    AddTwoSubsets(A, Dir.filePath("subsets/folder.sub"), Result);
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().contains("Cannot add two subsets"));
    EXPECT_EQ(ReadSubsetFile(Result), (List{5})) << "the old result stays";
}

} // namespace
