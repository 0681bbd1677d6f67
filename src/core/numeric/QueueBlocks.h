#pragma once
// A sequence of distinct 32-bit numbers with 1-based positions, kept in blocks
// so that an insertion or removal anywhere, a move, the number at a position
// and the position of a number all cost about the same at any length: a
// block of at most twice BlockSize numbers is searched or shifted, and a
// Fenwick tree over the block sizes gives where each block starts. A long
// queue that changes inside (the collection's priority queue, into which
// every new element goes at its priority) keeps its order here.
//
// Blocks are split when they grow to twice BlockSize and dropped when they
// empty; when removals leave many small blocks the whole sequence is packed
// again. Those steps cost the number of blocks (or, for a packing, the
// length) and come rarely enough to spread over the changes that caused them.
#include <cstdint>
#include <unordered_map>
#include <vector>

class TQueueBlocks {
public:
    explicit TQueueBlocks(int BlockSize = 512);

    // Takes the first Count numbers of Data; false, leaving the sequence
    // empty, when a number occurs twice.
    bool Assign(const int32_t *Data, int Count);
    int Count() const { return FCount; }
    // The number at Posit (1..Count).
    int32_t At(int Posit) const;
    // The position of ItemNo; 0 if absent.
    int Find(int32_t ItemNo) const;
    bool Contains(int32_t ItemNo) const { return blockOf(ItemNo) >= 0; }
    // Puts ItemNo (absent so far) at Posit (1..Count + 1).
    void Insert(int Posit, int32_t ItemNo);
    // Removes and returns the number at Posit (1..Count).
    int32_t EraseAt(int Posit);
    // Moves the number at From to To (both 1..Count); those between shift by one.
    void Move(int From, int To);
    // Writes the numbers at positions From..Count to Out[From - 1..Count - 1].
    void CopyTo(int From, int32_t *Out) const;

private:
    int FBlockSize;
    int FCount = 0;
    // The blocks by id; FOrder lists the ids in the sequence's order and
    // FRank gives each id's place in it.
    std::vector<std::vector<int32_t>> FBlocks;
    std::vector<int> FFreeIds;
    std::vector<int> FOrder;
    std::vector<int> FRank;
    // Fenwick tree (1-based) over the sizes of the blocks in FOrder.
    std::vector<int> FTree;
    // The block id of every number, stored as id + 1 (0: absent): numbers
    // 0..FDense.size() - 1 in FDense, others in FSparse.
    std::vector<int> FDense;
    std::unordered_map<int32_t, int> FSparse;

    int blockOf(int32_t ItemNo) const;
    void setBlock(int32_t ItemNo, int Id);
    void clearBlock(int32_t ItemNo);
    // The numbers before the block at place k of FOrder.
    int startOf(int k) const;
    // The place in FOrder of the block holding position Posit (1..Count) and
    // the offset of the position in it.
    void locate(int Posit, int &k, int &Offset) const;
    void addSize(int k, int Delta);
    // FRank and FTree anew from FOrder.
    void reorder();
    int newBlock();
    void split(int k);
    void dropBlock(int k);
};
