#pragma once
// The element queue: an ordered list of 32-bit numbers (normally element
// numbers) with 1-based positions, on a THugeArray, optionally bound to a file.
//
// The file is the raw array of THugeArray (little-endian 32-bit numbers, no
// header, count = file size / 4); an empty queue has no file. A queue of the
// OnDisk kind saves its file (or deletes it when empty) on every change that
// saves (Add, Push, Pop, Insert, Remove, RemoveAt, SubtractQueue,
// RandomPickRemove) and when destroyed; the bulk changes (SetItem, Resize,
// Clear, Reset, PopBottom, AddQueue, Reverse, Randomize, SortQueue,
// PrioritySort, CleanZeros, Truncate, RemoveDuplicates) reach the file with
// the next saving change or an explicit Save. An InMemory queue writes its
// file only through ForceSave and SaveToFile.
//
// A save normally rewrites the whole file through a temporary file, so that a
// failed write never loses it. To keep a change in a long queue cheap, the
// queue remembers which positions changed since its file was last written:
// when the file is as the queue left it (same size) and the changes are a
// stretch of positions rewritten in place (SetItem, a move by Insert or Push,
// swaps) covering at most half of the file, or items added or removed at the
// end only, just those bytes are written into the file (or it is extended or
// cut). Anything else - an insertion or removal inside the queue, a file
// changed behind the queue's back, writes to Items other than through these
// members (the storage counts them), any failure - falls back to the whole
// rewrite. Either way the file ends with the same contents.
//
// A long queue that is searched often (the collection's priority queue) can
// keep an index of the position of every number (UsePositionIndex): Locate,
// InQueue and the search for a present item in Insert and Push then cost the
// same at any length. The index gives the first occurrence, as the plain
// search does, so it serves queues with repeated numbers too. A move by Insert
// or Push updates the positions of the shifted stretch only, Add at the end
// the added number and PopBottom the taken one; every other change (an insertion or removal inside the
// queue, Clear, a load, a sort, writes to Items through THugeArray's members
// by others, a changed Size) drops it, and the next search builds it again.
// Writes to Items.ArrayData other than the queue's own go unnoticed: make them
// through THugeArray's members, or drop the index by switching it off and on.
//
// A long queue of distinct numbers that changes inside - the collection's
// priority queue, into which every new element goes at its priority - can
// keep its order in blocks (UseOrderBlocks, see TQueueBlocks): once it holds
// BlocksFrom numbers or more, an insertion or removal inside moves it there,
// and from then on Add, Insert, Push, Pop, Remove, RemoveAt, PopBottom,
// SubtractQueue and the lookups cost the same at any length, while Items is
// brought up to date only from the first changed position on, when the queue
// saves (or on Flush). Read the numbers through GetItem, Locate and the like,
// or call Flush before reading Items; writes to Items or Size from outside
// end the blocks (a write into positions not yet brought up to date is
// lost). Every other change, and a number added a second time, brings Items
// up to date and ends them, until the next insertion or removal inside.
//
// 0 marks a hole that some passes clean up. No operation throws: failures are
// reported through the message layer and leave the queue usable.
#include "core/numeric/HugeArray.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TQueueBlocks;

enum TQueueType : uint8_t { InMemory = 0, OnDisk = 1 };
enum TUniqueness : uint8_t { Unique = 0, NotUnique = 1 };

// While on, Save and ForceSave (and so the save at destruction) write and
// delete nothing. Bulk imports set it around their loops.
extern bool SuspendQueueSaving;

class TQueue {
public:
    // Starts with the contents of the file (when there is one); the missing
    // folders of a file that does not exist are created. A queue whose
    // creation failed stays InMemory.
    TQueue(const QString &QueueFileName, TQueueType MemoryOrDisk);
    // An OnDisk queue saves itself.
    ~TQueue();
    TQueue(const TQueue &) = delete;
    TQueue &operator=(const TQueue &) = delete;

    TQueueType TheType = InMemory;
    // Positions 1..Size are in use; the storage holds at least Size slots.
    int Size = 0;
    THugeArray Items;
    QString Filename;

    // ---- Files ----
    // Reloads the bound file (a missing one is created empty).
    void Load();
    // Loads another file; Filename stays.
    void LoadFromFile(const QString &TheFile);
    // Writes the file of an OnDisk queue; ForceSave of either kind.
    void Save();
    void ForceSave();
    void SaveExt(bool Force);
    // Writes the queue to another file whatever its kind; Filename stays.
    void SaveToFile(const QString &NewName);

    // ---- Reading ----
    // 0 beyond Size.
    int32_t GetItem(int Posit) const;
    int32_t First() const;
    int32_t Last() const;
    // The position of the first occurrence; 0 if absent.
    int Locate(int32_t ItemNo) const;
    bool InQueue(int32_t ItemNo) const;
    // The position of the first occurrence of each number (0 for an absent
    // one), as Locate gives them; a queue without a current index or blocks
    // finds them in one pass over its numbers instead of building the index.
    std::vector<int> LocateMany(const std::vector<int32_t> &ItemNos) const;
    // Keeps an index of positions for Locate and InQueue (off by default);
    // switching it off frees it.
    void UsePositionIndex(bool On);
    bool HasPositionIndex() const { return IndexOn; }
    // Keeps the order of a long queue in blocks (off by default; see above);
    // switching it off brings Items up to date.
    void UseOrderBlocks(bool On);
    bool HasOrderBlocks() const { return Blocks != nullptr; }
    // The length from which a queue keeps its order in blocks.
    static constexpr int BlocksFrom = 1024;
    // Brings Items up to date with the queue.
    void Flush();
    // A uniformly drawn item (0 for an empty queue); RandomPickRemove also
    // removes it.
    int32_t RandomPick();
    int32_t RandomPickRemove();

    // ---- Changes that save ----
    // Appends, unless Unique and already present (then nothing happens).
    void Add(int32_t ItemNo, TUniqueness Uniqueness);
    // To the front; an earlier occurrence is removed first.
    void Push(int32_t ItemNo);
    void PushExt(int32_t ItemNo, bool AllowDuplicates);
    // Removes and returns the first item; 0 for an empty queue.
    int32_t Pop();
    // Moves or puts ItemNo at Posit (at the end when Posit is beyond it).
    void Insert(int32_t ItemNo, int Posit);
    // Removes the first occurrence; false when absent.
    bool Remove(int32_t ItemNo);
    void RemoveAt(int Posit);
    // Removes the first occurrence of every item of Subtrahend.
    void SubtractQueue(const TQueue &Subtrahend);

    // ---- Changes that do not save ----
    // Grows the queue to Posit first when needed.
    void SetItem(int Posit, int32_t Value);
    // Grows the storage by blocks of 10,000 slots; shrinking keeps the slots.
    void Resize(int NewSize);
    // Empties the queue; with Reset every slot becomes 0.
    void Clear(bool Reset);
    // Every slot becomes 0; Size stays.
    void Reset();
    // Removes and returns the last item; 0 for an empty queue.
    int32_t PopBottom();
    // Appends the items of Queue in order; with Unique, items already in this
    // queue (or appended before) are skipped.
    void AddQueue(const TQueue &Queue, TUniqueness Uniqueness);
    void Reverse();
    // Swaps every position with a uniformly drawn one.
    void Randomize();
    // Sorts the items together with Ordinals (of the same size) by the keys in
    // Ordinals, largest first.
    void SortQueue(TQueue &Ordinals);
    // Elements furthest back in the collection's priority queue first,
    // elements not in it last.
    void PrioritySort();
    // Deletes every 0.
    void CleanZeros();
    // Deletes the 0s at the end.
    void Truncate();
    // Keeps the first occurrence of each number, in order.
    void RemoveDuplicates();

private:
    // The item at a uniformly drawn position, removed when Remove.
    int32_t TakeRandom(bool Remove);
    // The first occurrence removed without saving or noting; the position it
    // was at, 0 when absent.
    int RemoveFirst(int32_t ItemNo);
    // Puts ItemNo at Posit (1..Size + 1) without saving; false when the
    // storage could not make room.
    bool InsertAt(int32_t ItemNo, int Posit);
    void Swap(int a, int b);
    // Moves the item at From to To (both 1..Size).
    void MoveItem(int From, int To);

    // ---- The order in blocks ----
    bool BlocksOn = false;
    // While set, the blocks hold the queue; Items agrees with them before
    // StaleFrom (0: everywhere), and its slots up to StaleHigh (the highest
    // size since it last agreed) are made to agree when it is brought up to
    // date. BlocksChanges is Items.Changes when the queue last looked.
    std::unique_ptr<TQueueBlocks> Blocks;
    int StaleFrom = 0;
    int StaleHigh = 0;
    uint64_t BlocksChanges = 0;
    // Whether the blocks hold the queue, after ending them when Items or Size
    // was written from outside.
    bool SyncBlocks();
    // Moves the queue into blocks when it keeps them and is long enough;
    // whether the blocks hold it. Call SyncBlocks first.
    bool EnterBlocks();
    // Brings Items up to date and ends the blocks.
    void LeaveBlocks();
    // Brings Items up to date from StaleFrom on.
    void Materialize();
    // Items differs from the queue from From on.
    void MarkStale(int From);
    // Puts ItemNo at Posit, or removes the item at Posit, in the blocks;
    // false when the queue keeps none (a number already in the queue ends
    // them: the blocks hold each number once).
    bool BlocksInsert(int32_t ItemNo, int Posit);
    bool BlocksRemoveAt(int Posit);
    // The numbers at positions 1..Size.
    std::vector<int32_t> CopyItems() const;

    // ---- The position index ----
    // The first position of every number in 1..Size; 0 for an absent one.
    // Numbers 0..Dense.size() - 1 are looked up in Dense, the rest in Sparse.
    struct TPositionIndex {
        std::vector<int> Dense;
        std::unordered_map<int32_t, int> Sparse;
        int Get(int32_t ItemNo) const;
        void Set(int32_t ItemNo, int Posit);
        void Build(const int32_t *Data, int Size);
        void Free();
    };
    bool IndexOn = false;
    // The index holds the queue while IndexValid and neither Items.Changes nor
    // Size moved since it was last brought up to date.
    mutable bool IndexValid = false;
    mutable uint64_t IndexChanges = 0;
    mutable int IndexSize = 0;
    mutable TPositionIndex Index;
    bool IndexCurrent() const;
    // The index is up to date with the queue as it is now.
    void IndexSynced() const;
    void DropIndex() { IndexValid = false; }

    // ---- What the file holds ----
    // The file holds FileCount numbers (-1: not known), equal to the queue's
    // at every position up to the smaller of the two sizes except
    // ChangedFrom..ChangedTo (no changes when ChangedFrom is 0).
    int FileCount = -1;
    int ChangedFrom = 0;
    int ChangedTo = 0;
    // Items.Changes when the queue last noted a change of its own.
    uint64_t ChangesSeen = 0;
    // Called before a change: writes to Items made by others since the last
    // note leave the file's state unknown.
    void CheckOutsideChanges();
    // Positions From..To changed (an insertion or removal notes every position
    // from its place to the end).
    void NoteChanged(int From, int To);
    void NoteUnknown();
    // The file holds the queue as it is.
    void NoteSaved();
    // Writes the noted changes into the file in place; false when they cannot
    // be (the caller then rewrites the file).
    bool SaveInPlace();
};
