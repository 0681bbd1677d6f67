/*
 * Runs TQueueBlocks beside a plain vector and demands that counts, positions, lookups and copies
 * agree. One test applies random insertions, erasures and moves from a fixed seed, so that a
 * failure repeats; the other covers bulk assignment. Positions count from 1 in the blocks and from
 * 0 in the vector, hence the - 1 on the model's side.
 */
#include "core/numeric/QueueBlocks.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <vector>

namespace {

using Items = std::vector<int32_t>;

Items all(const TQueueBlocks &b)
{
    Items out(size_t(b.Count()));
    b.CopyTo(1, out.data());
    return out;
}

// Every position and every number agrees with the plain sequence.
void expectSame(const TQueueBlocks &b, const Items &model, const std::vector<int32_t> &absent)
{
    // The counts must agree before anything is read by position. A failed ASSERT leaves this
    // helper only; the calling test goes on.
    ASSERT_EQ(b.Count(), int(model.size()));
    ASSERT_EQ(all(b), model);
    for (size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(b.At(int(i) + 1), model[i]) << "position " << i + 1;
        ASSERT_EQ(b.Find(model[i]), int(i) + 1) << "number " << model[i];
    }
    for (const int32_t v : absent)
        ASSERT_EQ(b.Find(v), 0) << "number " << v;
}

TEST(QueueBlocks, RandomChangesAgreeWithAPlainSequence)
{
    // Small blocks, so that splits, dropped blocks and packings all happen;
    // numbers far apart and below zero take the other table.
    TQueueBlocks b(4);
    Items model;
    std::vector<int32_t> out;
    std::mt19937 random(7);
    int32_t next = 1;
    // Each call gives a number not used before: 7 becomes -7 and 11 becomes 1999999989, while 77
    // becomes -77 because the test for 7 comes first.
    const auto fresh = [&]() -> int32_t {
        const int32_t n = next++;
        return n % 7 == 0 ? -n : n % 11 == 0 ? 2000000000 - n : n;
    };
    for (int step = 0; step < 3000; ++step) {
        const int size = int(model.size());
        const int choice = int(random() % 10);
        // Growth first, then a phase that mostly removes, then mixed.
        const bool grow = step < 1000 ? choice < 7 : step < 2000 ? choice < 2 : choice < 5;
        if (size == 0 || grow) {
            // Either a new number or the one erased last goes in. A reused number leaves out,
            // which must list absent numbers only.
            const int32_t n = out.empty() || choice % 2 ? fresh() : out.back();
            if (!out.empty() && n == out.back())
                out.pop_back();
            const int at = int(random() % uint32_t(size + 1)) + 1;
            b.Insert(at, n);
            model.insert(model.begin() + (at - 1), n);
        } else if (choice < 8 || step >= 2000) {
            const int at = int(random() % uint32_t(size)) + 1;
            if (choice == 9 && size > 1) {
                const int to = int(random() % uint32_t(size)) + 1;
                b.Move(at, to);
                // The number is taken out before it goes in again, so to is its place in the
                // finished sequence: moving 1 to 3 in a, b, c gives b, c, a.
                const int32_t n = model[size_t(at - 1)];
                model.erase(model.begin() + (at - 1));
                model.insert(model.begin() + (to - 1), n);
            } else {
                EXPECT_EQ(b.EraseAt(at), model[size_t(at - 1)]);
                out.push_back(model[size_t(at - 1)]);
                model.erase(model.begin() + (at - 1));
            }
        } else {
            const int at = int(random() % uint32_t(size)) + 1;
            out.push_back(b.EraseAt(at));
            model.erase(model.begin() + (at - 1));
        }
        if (step % 50 == 0 || step == 2999)
            expectSame(b, model, out);
    }
    // CopyTo puts each number at its own position in the target, so the entries before from keep
    // their 0.
    for (int from : {1, 2, int(model.size())}) {
        Items tail(model.size(), 0);
        b.CopyTo(from, tail.data());
        EXPECT_TRUE(std::equal(model.begin() + (from - 1), model.end(), tail.begin() + (from - 1)));
        EXPECT_TRUE(std::all_of(tail.begin(), tail.begin() + (from - 1), [](int32_t v) { return v == 0; }));
    }
}

TEST(QueueBlocks, AssignTakesDistinctNumbersOnly)
{
    TQueueBlocks b(2);
    const Items good = {5, -3, 9, 2147483647, 0, 1};
    ASSERT_TRUE(b.Assign(good.data(), int(good.size())));
    expectSame(b, good, {2, 3, -5});
    const Items twice = {1, 2, 3, 4, 5, 3};
    // A refused assignment leaves the blocks empty, not with their former numbers, and ready for
    // insertions.
    EXPECT_FALSE(b.Assign(twice.data(), int(twice.size())));
    expectSame(b, {}, {1, 2, 3});
    b.Insert(1, 8);
    expectSame(b, {8}, {1});
}

} // namespace
