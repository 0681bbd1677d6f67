/*
 * Groups the due elements into stretches, reads each stretch with one call and decodes only the
 * due records in it. The result runs parallel to due, one slot for each element. The stretches are
 * fixed before any thread starts, and no two threads write the same slot, so the results need no
 * lock.
 */
#include "database/learning/DueRecords.h"

#include "database/elements/ItemInfo.h"
#include "platform/LargeBlocks.h"

#include <algorithm>
#include <thread>
#include <utility>

std::vector<TDueRecord> ReadDueRecords(const TTypedFile &file, int recordCount, const std::vector<int32_t> &due,
                                       int stretch)
{
    const int Stretch = std::max(stretch, 1);
    std::vector<TDueRecord> found(due.size());
    // The stretches as ranges of due: [first, last].
    std::vector<std::pair<size_t, size_t>> stretches;
    // With due elements 3, 10, 40 and a stretch of 16, 10 joins 3 because it is below 19, and 40
    // starts a new stretch. As the numbers ascend, the first one beyond recordCount ends the
    // grouping.
    for (size_t k = 0; k < due.size() && due[k] <= recordCount;) {
        size_t last = k;
        while (last + 1 < due.size() && due[last + 1] < due[k] + Stretch && due[last + 1] <= recordCount)
            ++last;
        stretches.emplace_back(k, last);
        k = last + 1;
    }
    // An exception leaving a thread's function would end the program, so all are caught inside.
    const auto readStretches = [&](size_t from, size_t to) noexcept {
        try {
            std::vector<char, TLargeBlockAllocator<char>> buffer;
            TItemInfo record;
            for (size_t s = from; s < to; ++s) {
                const auto [first, last] = stretches[s];
                const int start = due[first];
                const int count = due[last] - start + 1;
                if (buffer.size() < size_t(count) * ItemInfoRecordSize)
                    buffer.resize(size_t(std::min(Stretch, recordCount)) * ItemInfoRecordSize);
                const int64_t read = file.ReadRecords(int64_t(start) - 1, count, buffer.data());
                // After a short read only the records that arrived are decoded.
                for (size_t k = first; k <= last && due[k] - start < read; ++k) {
                    record.Read(buffer.data() + size_t(due[k] - start) * ItemInfoRecordSize);
                    found[k] = {true, record.EType, record.EStatus, record.LastRepetition, record.Interval};
                }
            }
        } catch (...) {
            // The slots left unread are read by the caller, which reports.
        }
    };
    // A thread is worth its start only with a few stretches of its own.
    constexpr size_t StretchesPerThread = 4;
    // Ten stretches give two threads with five each; three give 0, raised to 1.
    const size_t threads = std::clamp<size_t>(
        std::min<size_t>(std::thread::hardware_concurrency(), stretches.size() / StretchesPerThread), 1, 4);
    const size_t share = (stretches.size() + threads - 1) / threads;
    const auto part = [&](size_t t) {
        return std::pair(std::min(t * share, stretches.size()), std::min((t + 1) * share, stretches.size()));
    };
    // A thread that cannot be had leaves its part to this one.
    std::vector<std::pair<size_t, size_t>> own{part(0)};
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) {
        const auto [from, to] = part(t);
        try {
            helpers.emplace_back(readStretches, from, to);
        } catch (...) {
            own.emplace_back(from, to);
        }
    }
    for (const auto &[from, to] : own)
        readStretches(from, to);
    // The helpers write into found, so all must finish before it is returned.
    for (std::thread &helper : helpers)
        helper.join();
    return found;
}
