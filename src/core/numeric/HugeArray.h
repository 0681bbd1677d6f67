#pragma once
// A growable array of 32-bit integers with 1-based access, saved as a raw file
// of little-endian 32-bit numbers (no header; count = file size / 4). It knows
// only its allocation: how many leading slots are in use is its owner's size,
// handed in where an operation needs it. Spare slots above the owner's size
// hold 0 after growth and after Delete. No operation throws: failures are
// reported through the message layer.
#include "platform/LargeBlocks.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// The block size of Insert and the growth of Resize: 1..10000.
using TInsertBlock = uint16_t;

// The numbers of a THugeArray: a long array (a million-element queue) lies in
// huge pages, so that first touching it is cheap.
using TNumberBlock = std::vector<int32_t, TLargeBlockAllocator<int32_t>>;

class THugeArray {
public:
    // Slots grow by this many when an insertion does not fit.
    static constexpr int GrowthBlock = 10000;

    // The contents differ from the file last written: set by every write,
    // cleared only by SaveArray after writing.
    bool modified = false;
    // Counts the writes made through the members below (SetItem, Insert,
    // Delete, Resize, LoadArray, ResetArray, RemoveDuplicates), so that an
    // owner can tell whether anyone else wrote since it last looked. Writes to
    // ArrayData itself are not counted.
    uint64_t Changes = 0;
    // Slot i of the 1-based interface is ArrayData[i - 1].
    TNumberBlock ArrayData;
    // Set by an owner that keeps insertions aside for a while (a registry in
    // a bulk pass): every member below calls it first, so that the owner
    // brings them in (and clears it) before the numbers are used.
    std::function<void()> BeforeUse;

    int ArraySize() const
    {
        if (BeforeUse)
            BeforeUse();
        return static_cast<int>(ArrayData.size());
    }
    // Slot 0 reads as 0; other indices outside the allocation are fatal
    // errors that read 0.
    int32_t GetItem(int index) const;
    // Indices outside 1..ArraySize are fatal errors that write nothing.
    void SetItem(int index, int32_t value);
    // Opens Items slots at At (0 is taken as 1) inside the owner's Size items,
    // growing the allocation by one block when they do not fit; the opened
    // slots keep stale contents for the caller to write. Size grows by Items.
    void Insert(int At, TInsertBlock Items, int &Size);
    // Removes slot Index (1..Size) from the owner's Size items; the freed last
    // slot becomes 0 and Size drops by one.
    void Delete(int Index, int &Size);
    // Adds ExtraSize slots holding 0; sets modified only when modify.
    void Resize(TInsertBlock ExtraSize, bool modify);
    // The first of the first Size slots (-1: all) that holds ElementNo; 0 if none.
    int Locate(int32_t ElementNo, int Size) const;
    // Replaces the allocation by the file's numbers (1 to 3 trailing bytes are
    // ignored); a missing file is created empty. modified is left alone.
    void LoadArray(const QString &filename);
    // When modified, writes the first size slots (size 0 deletes the file).
    void SaveArray(const QString &filename, int size);
    // Every allocated slot becomes 0.
    void ResetArray();
    // Keeps the first occurrence of each value over the whole allocation.
    void RemoveDuplicates();
};
