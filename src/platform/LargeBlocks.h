#pragma once
// Memory for large arrays (a million-element queue, a file read in long
// stretches). Fresh memory is handed over one page fault per page on first
// touch, and on some machines those faults cost more than reading the same
// bytes from a file. Blocks of LargeBlockFrom bytes or more are therefore
// mapped on 2 MiB boundaries, in whole 2 MiB, with the advice to back them by
// huge pages: one fault then serves 2 MiB. The advice is only advice; where
// the system has no huge pages to give, ordinary pages serve. Smaller blocks
// come from the ordinary heap.
#include <cstddef>

inline constexpr std::size_t LargeBlockFrom = std::size_t(1) << 20;

// Throws std::bad_alloc when the memory cannot be had.
void *AllocateLargeBlock(std::size_t bytes);
// bytes: as given to AllocateLargeBlock.
void FreeLargeBlock(void *block, std::size_t bytes) noexcept;

// For std::vector and the like.
template <class T>
struct TLargeBlockAllocator {
    using value_type = T;
    TLargeBlockAllocator() noexcept = default;
    template <class U>
    TLargeBlockAllocator(const TLargeBlockAllocator<U> &) noexcept
    {
    }
    T *allocate(std::size_t n) { return static_cast<T *>(AllocateLargeBlock(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { FreeLargeBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const TLargeBlockAllocator<U> &) const noexcept
    {
        return true;
    }
};
