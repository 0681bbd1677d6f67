#include "platform/LargeBlocks.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace {

using TLargeNumbers = std::vector<int32_t, TLargeBlockAllocator<int32_t>>;

// A vector grown from the heap into mapped blocks and back keeps its numbers,
// zeroes what it adds, and its large blocks start on a 2 MiB boundary.
TEST(LargeBlocks, AVectorKeepsItsNumbersAcrossTheHeapAndMappedBlocks)
{
    TLargeNumbers numbers(1000);
    std::iota(numbers.begin(), numbers.end(), 1);
    for (const size_t size : {size_t(300000), size_t(1000000), size_t(3000000)}) {
        numbers.resize(size);
        ASSERT_GE(numbers.capacity() * sizeof(int32_t), LargeBlockFrom);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(numbers.data()) % (uintptr_t(2) << 20), 0u) << size;
        EXPECT_EQ(numbers[999], 1000);
        EXPECT_EQ(numbers.back(), 0);
        numbers.back() = int32_t(size); // the whole block is writable
    }
    numbers.resize(10);
    numbers.shrink_to_fit();
    EXPECT_LT(numbers.capacity() * sizeof(int32_t), LargeBlockFrom);
    EXPECT_EQ(numbers, (TLargeNumbers{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(LargeBlocks, ABlockTooLargeToMapIsRefused)
{
    EXPECT_THROW(AllocateLargeBlock(SIZE_MAX - 100), std::bad_alloc);
    EXPECT_THROW(AllocateLargeBlock(SIZE_MAX / 2), std::bad_alloc);
}

} // namespace
