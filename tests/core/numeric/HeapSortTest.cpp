/*
 * Runs a sort that reaches its data through three replaceable global procedures: one gives the key
 * at a 1-based position, one gives the item, one stores both. TLists supplies them from two
 * parallel vectors and counts the calls, so a test installs them, sorts, and compares the vectors
 * with the expected order, descending by key. Message boxes and window hints are recorded, which
 * lets the tests check refusals, failures and the wait state without a user. The procedures
 * outlive a test body unless they are cleared, so the fixture drops them afterwards.
 */
#include "core/numeric/HeapSort.h"

#include "core/ProcessValues.h"
#include "platform/Exceptions.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Two parallel 1-based lists sorted through the procedure variables, counting
// the calls.
struct TLists {
    std::vector<int32_t> items, keys;
    int reads = 0, puts = 0;

    TLists(std::vector<int32_t> i, std::vector<int32_t> k) : items(std::move(i)), keys(std::move(k)) {}
    // The procedures capture this, so the object must neither move nor be destroyed while they are
    // installed.
    void Install()
    {
        // Position 1 is element 0; at() throws for a position outside the list instead of reading
        // stray memory.
        HeapSortGetKey = [this](int p) { ++reads; return keys.at(p - 1); };
        HeapSortGetItem = [this](int p) { ++reads; return items.at(p - 1); };
        HeapSortPut = [this](int32_t item, int32_t key, int p) {
            ++puts;
            items.at(p - 1) = item;
            keys.at(p - 1) = key;
        };
    }
    void Sort()
    {
        Install();
        HeapSort(int(items.size()));
    }
};

class HeapSortTest : public ::testing::Test {
protected:
    // The installed lambdas point at lists local to the test body, which are gone by now.
    void TearDown() override
    {
        HeapSortGetKey = nullptr;
        HeapSortGetItem = nullptr;
        HeapSortPut = nullptr;
    }
    TServiceDoubles S;
    TMessageRecorder boxes;
};

struct SortCase {
    std::vector<int32_t> items, keys, sortedItems, sortedKeys;
};

TEST_F(HeapSortTest, KeysEndDescendingWithTheirItems)
{
    // In the first case key 9 moves from position 2 to 1 and takes item 20 along. The later cases
    // put the limits of the 32-bit range among the keys.
    const SortCase cases[] = {
        {{10, 20, 30}, {2, 9, 5}, {20, 30, 10}, {9, 5, 2}},
        {{1, 2, 3}, {1, 2, 3}, {3, 2, 1}, {3, 2, 1}},
        {{3, 2, 1}, {3, 2, 1}, {3, 2, 1}, {3, 2, 1}},
        {{7, 8}, {-5, INT32_MIN}, {7, 8}, {-5, INT32_MIN}},
        {{1, 2, 3, 4}, {0, INT32_MAX, 6, INT32_MAX - 1}, {2, 4, 3, 1}, {INT32_MAX, INT32_MAX - 1, 6, 0}},
    };
    for (const SortCase &c : cases) {
        TLists lists(c.items, c.keys);
        lists.Sort();
        EXPECT_EQ(lists.keys, c.sortedKeys);
        EXPECT_EQ(lists.items, c.sortedItems);
    }
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(HeapSortTest, ManyKeysWithRepeats)
{
    // The fixed seed gives the same keys on each run, so a failure can be repeated.
    QRandomGenerator random(17);
    // Sizes at and just above powers of two start a new heap level; even sizes leave the last
    // parent with a single child.
    for (const int n : {2, 5, 8, 9, 16, 17, 1000, 1025}) {
        std::vector<int32_t> items(n), keys(n);
        for (int i = 0; i < n; ++i) {
            items[i] = i + 1;
            keys[i] = int32_t(random.bounded(50)) - 25; // many equal keys
        }
        std::vector<std::pair<int32_t, int32_t>> pairs;
        for (int i = 0; i < n; ++i)
            pairs.push_back({keys[i], items[i]});

        TLists lists(items, keys);
        lists.Sort();
        EXPECT_TRUE(std::is_sorted(lists.keys.rbegin(), lists.keys.rend())) << n;
        std::vector<std::pair<int32_t, int32_t>> after;
        for (int i = 0; i < n; ++i)
            after.push_back({lists.keys[i], lists.items[i]});
        // Heap sort does not keep the order of equal keys, so both pair lists are put in one order
        // before comparing. A lost, doubled or mismatched item still shows.
        std::sort(pairs.begin(), pairs.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, pairs) << "every item keeps its key, n=" << n;
    }
}

TEST_F(HeapSortTest, NothingToSortCallsNoProcedure)
{
    TLists lists({}, {});
    lists.Sort();
    EXPECT_EQ(boxes.Texts, QStringList({"Nothing to sort"}));
    EXPECT_EQ(lists.reads + lists.puts, 0);
}

TEST_F(HeapSortTest, OneItemMovesNothing)
{
    TLists lists({4}, {9});
    lists.Sort();
    EXPECT_EQ(lists.puts, 0);
    EXPECT_EQ(lists.items, std::vector<int32_t>({4}));
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(HeapSortTest, HintAndWaitCursorLastForTheSort)
{
    QWidget main;
    SetMainForm(&main);
    TLists lists({1, 2}, {1, 2});
    // Install is called apart from the sort because lists.Sort() would overwrite the replacement
    // Put below.
    lists.Install();
    bool waitCursorDuringSort = false;
    HeapSortPut = [&](int32_t item, int32_t key, int p) {
        waitCursorDuringSort = QGuiApplication::overrideCursor()
                               && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        lists.items[p - 1] = item;
        lists.keys[p - 1] = key;
    };
    HeapSort(2);
    SetMainForm(nullptr);
    EXPECT_TRUE(waitCursorDuringSort);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(S.MainWindow.Hints, QStringList({"Please wait: Sorting", ""}));
}

TEST_F(HeapSortTest, ASortStartedDuringASortIsRefused)
{
    TLists outer({10, 20, 30}, {2, 9, 5});
    TLists inner({1, 2}, {1, 2});
    outer.Install();
    bool nestedTried = false;
    const auto put = HeapSortPut;
    HeapSortPut = [&](int32_t item, int32_t key, int p) {
        if (!nestedTried) {
            nestedTried = true;
            EXPECT_TRUE(HeapSortRunning());
            inner.Install(); // the running sort keeps its own procedures
            HeapSort(2);
        }
        // The saved copy still writes to outer, while the global now leads to inner.
        put(item, key, p);
    };
    HeapSort(3);
    EXPECT_TRUE(nestedTried);
    EXPECT_EQ(boxes.Texts, QStringList({"Cannot start a sort while another sort runs"}));
    EXPECT_EQ(outer.keys, std::vector<int32_t>({9, 5, 2}));
    EXPECT_EQ(outer.items, std::vector<int32_t>({20, 30, 10}));
    EXPECT_EQ(inner.reads + inner.puts, 0);
    EXPECT_FALSE(HeapSortRunning());

    inner.Sort(); // free again once the sort has ended
    EXPECT_EQ(inner.keys, std::vector<int32_t>({2, 1}));
}

TEST_F(HeapSortTest, AFailingProcedureIsReportedAndEndsTheSort)
{
    TLists lists({1, 2, 3}, {1, 2, 3});
    lists.Install();
    HeapSortPut = [](int32_t, int32_t, int) { throw EWriteError(QStringLiteral("disk gone")); };
    HeapSort(3);
    EXPECT_EQ(boxes.Texts, QStringList({"Error sorting\r\ndisk gone"}));
    // A running mark left behind by the error would make later sorts be refused.
    EXPECT_FALSE(HeapSortRunning());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
