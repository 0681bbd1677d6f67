/*
 * Takes small requests from the heap and the others from mappings of their own. The byte count
 * alone tells the freeing side which kind a block is.
 */
#include "platform/LargeBlocks.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace {
constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;

std::uintptr_t roundUp(std::uintptr_t n)
{
    return (n + HugePage - 1) & ~(HugePage - 1);
}
} // namespace

void *AllocateLargeBlock(std::size_t bytes)
{
    if (bytes < LargeBlockFrom)
        return ::operator new(bytes);
    // Keeps the rounding and the extra huge page below from wrapping to a small size.
    if (bytes > SIZE_MAX - 2 * HugePage)
        throw std::bad_alloc();
    // Map one huge page more than needed, then give back the unaligned ends.
    const std::uintptr_t size = roundUp(bytes);
    void *raw = mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = roundUp(begin);
    if (aligned > begin)
        munmap(raw, aligned - begin);
    // With begin at 3 MiB and size 2 MiB, 3 to 7 MiB is mapped; 3 to 4 and 6 to 7 go back.
    munmap(reinterpret_cast<void *>(aligned + size), begin + HugePage - aligned);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void *>(aligned);
}

void FreeLargeBlock(void *block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes < LargeBlockFrom)
        ::operator delete(block);
    else
        munmap(block, roundUp(bytes));
}
