/*
 * Stores the sequence as a list of short vectors. A lookup by number goes through the table of
 * block ids and then scans one block; a lookup by position descends the Fenwick tree and then
 * indexes one block. An insertion or removal therefore has to update the block's contents, the id
 * recorded for the number and the tree of sizes together. A change to the list of blocks itself
 * ends in reorder, which rebuilds the places and the tree. Valid positions, and the absence of a
 * number being inserted, are the caller's duty.
 */
#include "core/numeric/QueueBlocks.h"

#include <algorithm>
#include <cassert>

TQueueBlocks::TQueueBlocks(int BlockSize) : FBlockSize(std::max(BlockSize, 1)) {}

bool TQueueBlocks::Assign(const int32_t *Data, int Count)
{
    FBlocks.clear();
    FFreeIds.clear();
    FOrder.clear();
    FSparse.clear();
    FCount = 0;
    // Numbers up to about twice the length go in the table, so that a few
    // large numbers cannot make it huge.
    int32_t largest = -1;
    for (int i = 0; i < Count; ++i)
        largest = std::max(largest, Data[i]);
    // With 2,000 numbers of which the largest is 1,000,000, the table gets 69,536 entries and the
    // numbers from 69,536 up go to FSparse. No numbers, or only negative ones, give an empty
    // table.
    const int64_t limit = std::min<int64_t>(int64_t(largest) + 1, 2 * int64_t(Count) + 65536);
    FDense.assign(size_t(std::max<int64_t>(limit, 0)), 0);
    // Set before the loop because setBlock reads FCount to decide how far the table may grow.
    FCount = Count;
    for (int from = 0; from < Count; from += FBlockSize) {
        const int id = newBlock();
        const int to = std::min(Count, from + FBlockSize);
        FBlocks[size_t(id)].assign(Data + from, Data + to);
        FOrder.push_back(id);
        for (int i = from; i < to; ++i) {
            // A number that already has a block is a repeat; the inner call clears whatever was
            // filled so far.
            if (blockOf(Data[i]) >= 0) {
                Assign(nullptr, 0);
                return false;
            }
            setBlock(Data[i], id);
        }
    }
    reorder();
    return true;
}

int32_t TQueueBlocks::At(int Posit) const
{
    int k = 0, offset = 0;
    locate(Posit, k, offset);
    return FBlocks[size_t(FOrder[size_t(k)])][size_t(offset)];
}

int TQueueBlocks::Find(int32_t ItemNo) const
{
    const int id = blockOf(ItemNo);
    if (id < 0)
        return 0;
    const std::vector<int32_t> &block = FBlocks[size_t(id)];
    const auto found = std::find(block.begin(), block.end(), ItemNo);
    return startOf(FRank[size_t(id)]) + int(found - block.begin()) + 1;
}

void TQueueBlocks::Insert(int Posit, int32_t ItemNo)
{
    assert(Posit >= 1 && Posit <= FCount + 1 && !Contains(ItemNo));
    int k = 0, offset = 0;
    // With no blocks the only valid position is 1, so place 0 and offset 0 already fit. The end
    // position has its own branch below because locate accepts existing positions only.
    if (FOrder.empty()) {
        FOrder.push_back(newBlock());
        reorder();
    } else if (Posit > FCount) {
        k = int(FOrder.size()) - 1;
        offset = int(FBlocks[size_t(FOrder.back())].size());
    } else {
        locate(Posit, k, offset);
    }
    const int id = FOrder[size_t(k)];
    std::vector<int32_t> &block = FBlocks[size_t(id)];
    block.insert(block.begin() + offset, ItemNo);
    setBlock(ItemNo, id);
    ++FCount;
    addSize(k, 1);
    // Splitting only at twice the block size leaves both halves at about the normal size, so many
    // insertions pass before either splits again.
    if (int(block.size()) >= 2 * FBlockSize)
        split(k);
}

int32_t TQueueBlocks::EraseAt(int Posit)
{
    assert(Posit >= 1 && Posit <= FCount);
    int k = 0, offset = 0;
    locate(Posit, k, offset);
    std::vector<int32_t> &block = FBlocks[size_t(FOrder[size_t(k)])];
    const int32_t item = block[size_t(offset)];
    block.erase(block.begin() + offset);
    clearBlock(item);
    --FCount;
    addSize(k, -1);
    if (block.empty())
        dropBlock(k);
    // Many small blocks slow every step down: pack them again.
    if (FOrder.size() > 2 * size_t(FCount / FBlockSize) + 16) {
        // With blocks of 512 and 10,240 numbers left, the 57th block triggers this and packing
        // leaves 20. The numbers are copied out first because Assign clears the blocks before it
        // reads its input.
        std::vector<int32_t> all(static_cast<size_t>(FCount));
        CopyTo(1, all.data());
        Assign(all.data(), FCount);
    }
    return item;
}

void TQueueBlocks::Move(int From, int To)
{
    // The removal runs first, so To counts positions in the shortened sequence, where To = Count
    // is the place after its last number.
    if (From != To)
        Insert(To, EraseAt(From));
}

void TQueueBlocks::CopyTo(int From, int32_t *Out) const
{
    if (From < 1 || From > FCount)
        return;
    int k = 0, offset = 0;
    locate(From, k, offset);
    int32_t *out = Out + (From - 1);
    for (; size_t(k) < FOrder.size(); ++k, offset = 0) {
        const std::vector<int32_t> &block = FBlocks[size_t(FOrder[size_t(k)])];
        out = std::copy(block.begin() + offset, block.end(), out);
    }
}

// ---- Which block holds a number ----

int TQueueBlocks::blockOf(int32_t ItemNo) const
{
    if (ItemNo >= 0 && size_t(ItemNo) < FDense.size())
        return FDense[size_t(ItemNo)] - 1;
    const auto found = FSparse.find(ItemNo);
    return found == FSparse.end() ? -1 : found->second - 1;
}

void TQueueBlocks::setBlock(int32_t ItemNo, int Id)
{
    // The table grows with the sequence, taking over the numbers it reaches.
    if (ItemNo >= 0 && size_t(ItemNo) >= FDense.size() && int64_t(ItemNo) < 2 * int64_t(FCount) + 65536) {
        FDense.resize(std::max(size_t(ItemNo) + 1, 2 * FDense.size()), 0);
        // blockOf looks in FDense alone for numbers below its size, so an entry left behind in
        // FSparse would read as absent.
        for (auto it = FSparse.begin(); it != FSparse.end();) {
            if (it->first >= 0 && size_t(it->first) < FDense.size()) {
                FDense[size_t(it->first)] = it->second;
                it = FSparse.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (ItemNo >= 0 && size_t(ItemNo) < FDense.size())
        FDense[size_t(ItemNo)] = Id + 1;
    else
        FSparse[ItemNo] = Id + 1;
}

void TQueueBlocks::clearBlock(int32_t ItemNo)
{
    if (ItemNo >= 0 && size_t(ItemNo) < FDense.size())
        FDense[size_t(ItemNo)] = 0;
    else
        FSparse.erase(ItemNo);
}

// ---- Where blocks start ----

int TQueueBlocks::startOf(int k) const
{
    int sum = 0;
    // Each step strips the lowest set bit: for k = 6 it adds FTree[6] (blocks 5 and 6) and
    // FTree[4] (blocks 1 to 4).
    for (int i = k; i > 0; i -= i & -i)
        sum += FTree[size_t(i)];
    return sum;
}

void TQueueBlocks::locate(int Posit, int &k, int &Offset) const
{
    assert(Posit >= 1 && Posit <= FCount);
    // The longest run of whole blocks that ends before the position.
    int place = 0, before = 0;
    int step = 1;
    while (step * 2 <= int(FOrder.size()))
        step *= 2;
    for (; step > 0; step /= 2) {
        const int next = place + step;
        // With sizes 512, 300 and 512, position 600 rejects the first two blocks together (812),
        // accepts the first (512) and ends at place 1, offset 87. The comparison is strict so that
        // position 512 stays in the first block.
        if (next <= int(FOrder.size()) && before + FTree[size_t(next)] < Posit) {
            place = next;
            before += FTree[size_t(next)];
        }
    }
    k = place;
    Offset = Posit - 1 - before;
}

void TQueueBlocks::addSize(int k, int Delta)
{
    for (int i = k + 1; i < int(FTree.size()); i += i & -i)
        FTree[size_t(i)] += Delta;
}

void TQueueBlocks::reorder()
{
    FRank.assign(FBlocks.size(), -1);
    FTree.assign(FOrder.size() + 1, 0);
    for (size_t k = 0; k < FOrder.size(); ++k) {
        FRank[size_t(FOrder[k])] = int(k);
        FTree[k + 1] += int(FBlocks[size_t(FOrder[k])].size());
        // Children have lower indexes than their parent, so FTree[k + 1] is complete by now and
        // one pass builds the whole tree.
        if (const size_t parent = (k + 1) + ((k + 1) & -(k + 1)); parent < FTree.size())
            FTree[parent] += FTree[k + 1];
    }
}

int TQueueBlocks::newBlock()
{
    if (!FFreeIds.empty()) {
        const int id = FFreeIds.back();
        FFreeIds.pop_back();
        return id;
    }
    FBlocks.emplace_back();
    return int(FBlocks.size()) - 1;
}

void TQueueBlocks::split(int k)
{
    const int id = FOrder[size_t(k)];
    // Taken before the reference below, since adding to FBlocks may move its vectors.
    const int upper = newBlock();
    std::vector<int32_t> &block = FBlocks[size_t(id)];
    const auto half = block.begin() + std::ptrdiff_t(block.size() / 2);
    FBlocks[size_t(upper)].assign(half, block.end());
    block.erase(half, block.end());
    for (const int32_t item : FBlocks[size_t(upper)])
        setBlock(item, upper);
    FOrder.insert(FOrder.begin() + (k + 1), upper);
    reorder();
}

void TQueueBlocks::dropBlock(int k)
{
    const int id = FOrder[size_t(k)];
    // Left empty because newBlock hands a freed id out again without clearing it.
    FBlocks[size_t(id)] = {};
    FFreeIds.push_back(id);
    FOrder.erase(FOrder.begin() + k);
    reorder();
}
