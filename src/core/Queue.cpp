/*
 * Implements a list of 32-bit item numbers, addressed from position 1 and optionally bound to a
 * file. Items is the storage and may be longer than the queue; Size marks how much of it counts,
 * so the two must be kept in step. Locating, deleting and inserting go through RemoveFirst and
 * InsertAt or straight to the storage, which adjusts Size through the argument it is given. One
 * group of changes ends in Save, which writes for an OnDisk queue; the other group just marks the
 * storage modified and leaves saving to the caller.
 */
#include "core/Queue.h"

#include "core/Folders.h"

#include "core/Files.h"
#include "core/HeapSort.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/RandomNumbers.h"
#include "core/Services.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

// While set, SaveExt writes nothing, not even for ForceSave or the destructor; SaveToFile does not
// look at it.
bool SuspendQueueSaving = false;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A position drawn uniformly from 1..size (size > 0).
int randomPosition(int size)
{
    return 1 + RandomInt(size);
}

bool sameFile(const QString &a, const QString &b)
{
    // Two empty names do not count as the same file, so a queue without a file does not match
    // anything.
    return !a.isEmpty() && !b.isEmpty()
           && ResolvePathCase(QFileInfo(a).absoluteFilePath()) == ResolvePathCase(QFileInfo(b).absoluteFilePath());
}

} // namespace

TQueue::TQueue(const QString &QueueFileName, TQueueType MemoryOrDisk) : Filename(QueueFileName)
{
    try {
        if (!Filename.isEmpty()) {
            if (FileExistsFast(Filename)) {
                // Each item takes 4 bytes, so a file of 4096 bytes holds 1024 items; leftover
                // bytes are dropped by the division.
                Size = int(std::min<int64_t>(GetFileSize(Filename) / 4, INT32_MAX));
            } else {
                Size = 0;
                const QString folder = SplitDirectoryPath(Filename);
                if (!folder.isEmpty() && !PathAvailable(folder))
                    ForceFolderPath(folder);
            }
        }
        if (Size > 0) {
            const int expected = Size;
            Load();
            // A file that could not be read (reported by the storage) is left
            // alone: the queue stays InMemory and never writes over it.
            if (Size < expected)
                return;
        }
        // Set last, so that a queue whose loading failed or threw is not saved by the destructor.
        TheType = MemoryOrDisk;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating queue:") + CRLF + Filename, &e);
    }
}

TQueue::~TQueue()
{
    // An exception leaving a destructor would end the program, so a failed save is swallowed here.
    try {
        if (TheType == OnDisk)
            Save();
    } catch (...) {
    }
}

// ---- Files ----

void TQueue::Load()
{
    LoadFromFile(Filename);
}

void TQueue::LoadFromFile(const QString &TheFile)
{
    Items.LoadArray(TheFile);
    // A failed load keeps the old storage; the size never passes it.
    Size = int(std::min<int64_t>(GetFileSize(TheFile) / 4, Items.ArraySize()));
    // Contents of another file differ from the bound file until saved there.
    if (!sameFile(TheFile, Filename))
        Items.modified = true;
}

void TQueue::Save()
{
    SaveExt(false);
}

void TQueue::ForceSave()
{
    SaveExt(true);
}

// Force overrides just the InMemory test; a missing file name or SuspendQueueSaving still prevents
// the write.
void TQueue::SaveExt(bool Force)
{
    if (!Force && TheType == InMemory)
        return;
    if (Filename.isEmpty() || SuspendQueueSaving)
        return;
    // The file of an empty queue goes, whatever the storage's mark says.
    if (Size == 0)
        Items.modified = true;
    Items.SaveArray(Filename, Size);
}

void TQueue::SaveToFile(const QString &NewName)
{
    if (NewName.isEmpty()) {
        ErrorMsg(QStringLiteral("Empty filename in TQueue.SaveToFile"));
        return;
    }
    // Writing a copy elsewhere must not make the bound file look up to date.
    const bool boundFileBehind = Items.modified;
    Items.modified = true;
    Items.SaveArray(NewName, Size);
    // When the copy went to the bound file itself, the mark stays as SaveArray left it.
    if (!sameFile(NewName, Filename))
        Items.modified = boundFileBehind;
}

// ---- Reading ----

int32_t TQueue::GetItem(int Posit) const
{
    // Storage past Size can hold leftovers of removed items, so those positions read as 0.
    return Posit > Size ? 0 : Items.GetItem(Posit);
}

int32_t TQueue::First() const
{
    return Size == 0 ? 0 : GetItem(1);
}

int32_t TQueue::Last() const
{
    return Size == 0 ? 0 : GetItem(Size);
}

int TQueue::Locate(int32_t ItemNo) const
{
    return Items.Locate(ItemNo, Size);
}

bool TQueue::InQueue(int32_t ItemNo) const
{
    try {
        return Locate(ItemNo) != 0;
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error inspecting the queue at #") + QString::number(ItemNo));
        return false;
    }
}

int32_t TQueue::RandomPick()
{
    return TakeRandom(false);
}

int32_t TQueue::RandomPickRemove()
{
    return TakeRandom(true);
}

// Draws a position and reads it before any removal, since RemoveAt shifts the later items. 0 means
// an empty queue or an error; a stored 0 is reported and answered with 1, and with Remove it has
// already been taken out.
int32_t TQueue::TakeRandom(bool Remove)
{
    if (Size == 0)
        return 0;
    try {
        const int r = randomPosition(Size);
        const int32_t item = GetItem(r);
        if (Remove)
            RemoveAt(r);
        if (item != 0)
            return item;
        ErrorMsg(QStringLiteral("Item=0 in the queue at random pick"));
        return 1; // the root element
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error taking a random pick from the queue"), &e);
        return 0;
    }
}

// ---- Changes that save ----

void TQueue::Add(int32_t ItemNo, TUniqueness Uniqueness)
{
    if (Uniqueness == Unique && Locate(ItemNo) != 0)
        return;
    // A spare slot is used by just raising Size: with 3 items in 10 slots, Size becomes 4 and slot
    // 4 is written below. Otherwise InsertAt has the storage grow and raises Size itself.
    if (Items.ArraySize() > Size)
        ++Size;
    else if (!InsertAt(ItemNo, Size + 1)) // a full allocation grows by a block
        return;
    Items.SetItem(Size, ItemNo);
    Save();
}

void TQueue::Push(int32_t ItemNo)
{
    PushExt(ItemNo, false);
}

void TQueue::PushExt(int32_t ItemNo, bool AllowDuplicates)
{
    // Without duplicates a known item moves to the front: pushing 6 onto 4, 8, 6 gives 6, 4, 8.
    if (!AllowDuplicates)
        RemoveFirst(ItemNo);
    if (InsertAt(ItemNo, 1))
        Save();
}

int32_t TQueue::Pop()
{
    if (Size == 0)
        return 0;
    const int32_t item = GetItem(1);
    // Size is passed along for the storage to lower; lowering it here as well would lose an item.
    Items.Delete(1, Size);
    Save();
    return item;
}

void TQueue::Insert(int32_t ItemNo, int Posit)
{
    // Posit counts positions after this removal. Inserting 5 at 3 into 5, 7, 9 first leaves 7, 9;
    // 3 is now past the end, so Add appends and the result is 7, 9, 5.
    RemoveFirst(ItemNo);
    Posit = std::max(Posit, 1);
    if (Posit > Size) {
        Add(ItemNo, NotUnique);
        return;
    }
    if (InsertAt(ItemNo, Posit))
        Save();
}

bool TQueue::Remove(int32_t ItemNo)
{
    try {
        if (!RemoveFirst(ItemNo))
            return false;
        Save();
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error removing the queue element #") + QString::number(ItemNo), &e);
        return false;
    }
}

void TQueue::RemoveAt(int Posit)
{
    // 0 is what Locate returns for an item not found, so it is a quiet no-op.
    if (Posit == 0)
        return;
    if (Posit > Size) {
        ErrorMsg(QStringLiteral("Removing from beyond the queue's end at position #") + QString::number(Posit));
        return;
    }
    try {
        // Thrown to reach the handler below, so a negative position is reported like a failed
        // deletion.
        if (Posit < 0)
            throw std::out_of_range("negative position");
        Items.Delete(Posit, Size);
        Save();
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error removing from the queue at position ") + QString::number(Posit));
    }
}

// One save for the whole subtraction: the file ends as after a save per
// removal, without rewriting it for each.
void TQueue::SubtractQueue(const TQueue &Subtrahend)
{
    // Copied first because Subtrahend may be this very queue, which shrinks during the loop.
    const std::vector<int32_t> removed(Subtrahend.Items.ArrayData.begin(),
                                       Subtrahend.Items.ArrayData.begin() + Subtrahend.Size);
    bool changed = false;
    for (const int32_t item : removed)
        changed = RemoveFirst(item) || changed;
    if (changed)
        Save();
}

bool TQueue::RemoveFirst(int32_t ItemNo)
{
    const int p = Locate(ItemNo);
    if (p == 0)
        return false;
    Items.Delete(p, Size);
    return true;
}

bool TQueue::InsertAt(int32_t ItemNo, int Posit)
{
    // The storage raises Size on success, so an unchanged Size is the sign of failure; writing the
    // item then would overwrite a neighbour.
    const int before = Size;
    Items.Insert(Posit, 1, Size);
    if (Size == before)
        return false; // reported by the storage; nothing is overwritten
    Items.SetItem(Posit, ItemNo);
    return true;
}

// ---- Changes that do not save ----

void TQueue::SetItem(int Posit, int32_t Value)
{
    if (Posit > Size)
        Resize(Posit);
    Items.SetItem(Posit, Value);
}

// Grows the storage block by block until it can hold NewSize; shrinking lowers Size and keeps the
// allocation. On failure Size stays as it was, which callers such as AddQueue test for.
void TQueue::Resize(int NewSize)
{
    NewSize = std::max(NewSize, 0);
    while (Items.ArraySize() < NewSize) {
        const int before = Items.ArraySize();
        Items.Resize(THugeArray::GrowthBlock, true);
        if (Items.ArraySize() == before)
            return; // reported by the storage
    }
    Size = NewSize;
    Items.modified = true;
}

void TQueue::Clear(bool Reset)
{
    Size = 0;
    if (Reset)
        Items.ResetArray();
}

void TQueue::Reset()
{
    Items.ResetArray();
}

int32_t TQueue::PopBottom()
{
    if (Size == 0)
        return 0;
    const int32_t item = GetItem(Size);
    Items.Delete(Size, Size);
    return item;
}

void TQueue::AddQueue(const TQueue &Queue, TUniqueness Uniqueness)
{
    // A copy, since Queue may be this queue and Resize may move the storage.
    std::vector<int32_t> incoming(Queue.Items.ArrayData.begin(), Queue.Items.ArrayData.begin() + Queue.Size);
    if (Uniqueness == Unique) {
        std::unordered_set<int32_t> present(Items.ArrayData.begin(), Items.ArrayData.begin() + Size);
        // The set starts with this queue's items and takes in each new one, so repeats inside the
        // incoming list go too: 1, 2 plus 2, 3, 3 gives 1, 2, 3.
        std::erase_if(incoming, [&present](int32_t item) { return !present.insert(item).second; });
    }
    const int from = Size;
    Resize(Size + int(incoming.size()));
    if (Size != from + int(incoming.size()))
        return;
    std::copy(incoming.begin(), incoming.end(), Items.ArrayData.begin() + from);
    Items.modified = true;
}

// Both positions must lie in 1..Size; they are not checked. The array is written directly, so the
// mark is set by hand.
void TQueue::Swap(int a, int b)
{
    std::swap(Items.ArrayData[a - 1], Items.ArrayData[b - 1]);
    Items.modified = true;
}

void TQueue::Reverse()
{
    // With 5 items the pairs 1-5 and 2-4 are swapped and the middle one stays.
    for (int p = 1; p <= Size / 2; ++p)
        Swap(p, Size + 1 - p);
}

void TQueue::Randomize()
{
    if (Size < 2)
        return;
    SetWaitCursor();
    for (int p = 1; p <= Size; ++p) {
        const int r = randomPosition(Size);
        if (r != p)
            Swap(p, r);
    }
    RestoreCursor();
}

// Orders this queue by the keys in Ordinals, which must have one key per item. Both queues are
// rearranged together, so Ordinals comes back changed, with its keys still beside their items.
void TQueue::SortQueue(TQueue &Ordinals)
{
    if (Ordinals.Size != Size) {
        ErrorMsg(QStringLiteral("Size mismatch at TQueue.SortQueue") + CRLF + QStringLiteral("Queue size: ")
                 + QString::number(Size) + CRLF + QStringLiteral("Ordinal queue size: ")
                 + QString::number(Ordinals.Size));
        return;
    }
    // The sort works through shared hooks, so a second sort must not start before this one ends.
    HeapSortGetKey = [&Ordinals](int p) { return Ordinals.GetItem(p); };
    HeapSortGetItem = [this](int p) { return GetItem(p); };
    HeapSortPut = [this, &Ordinals](int32_t item, int32_t key, int p) {
        Items.SetItem(p, item);
        Ordinals.Items.SetItem(p, key);
    };
    HeapSort(Size);
    // The hooks hold references to both queues and must not outlive this call.
    HeapSortGetKey = nullptr;
    HeapSortGetItem = nullptr;
    HeapSortPut = nullptr;
}

void TQueue::PrioritySort()
{
    SetWaitCursor();
    std::unordered_map<int32_t, int> priorityPosition;
    if (const TQueue *priority = Services().Collection().PQueue())
        for (int p = priority->Size; p >= 1; --p)
            priorityPosition[priority->GetItem(p)] = p; // the first occurrence wins
    // InMemory, so this scratch queue does not save itself when it is destroyed.
    TQueue keys(QString(), InMemory);
    keys.Resize(Size);
    for (int p = 1; p <= Size; ++p) {
        const auto found = priorityPosition.find(GetItem(p));
        // Items missing from the priority queue get key 0, as do all items when there is no
        // priority queue.
        keys.Items.SetItem(p, found == priorityPosition.end() ? 0 : found->second);
    }
    SortQueue(keys);
    RestoreCursor();
}

void TQueue::CleanZeros()
{
    try {
        const auto begin = Items.ArrayData.begin();
        const auto end = begin + Size;
        // Closes the gaps in order and leaves the tail unspecified, so the tail is zeroed below:
        // 4, 0, 6, 0 becomes 4, 6 with Size 2.
        const auto kept = std::remove(begin, end, 0);
        if (kept == end)
            return;
        std::fill(kept, end, 0);
        Size = int(kept - begin);
        Items.modified = true;
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error removing zero elements from the queue") + CRLF + QStringLiteral("File: ")
                 + Filename);
    }
}

// Drops zeros at the end and keeps those inside: 4, 0, 6, 0, 0 becomes 4, 0, 6.
void TQueue::Truncate()
{
    try {
        const int before = Size;
        while (Size > 0 && Items.ArrayData.at(Size - 1) == 0)
            --Size;
        if (Size != before)
            Items.modified = true;
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error truncating queue") + CRLF + QStringLiteral("File: ") + Filename);
    }
}

void TQueue::RemoveDuplicates()
{
    try {
        if (Items.ArraySize() > 30000)
            ShowPleaseWait(QStringLiteral("Removing array duplicates"));
        // Spare slots are cut off first; otherwise their leftovers would be taken for items, and
        // the array's length afterwards would not be the queue's size.
        Items.ArrayData.resize(Size);
        Items.RemoveDuplicates();
        Size = Items.ArraySize();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot remove duplicates from a queue"), &e);
    }
}
