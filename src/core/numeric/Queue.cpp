#include "core/numeric/Queue.h"

#include "core/files/Folders.h"

#include "core/files/Files.h"
#include "core/numeric/HeapSort.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/numeric/QueueBlocks.h"
#include "core/numeric/RandomNumbers.h"
#include "core/Services.h"
#include "platform/ByteOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <bit>
#include <unordered_map>
#include <unordered_set>

bool SuspendQueueSaving = false;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A move within Items that agrees with the blocks is made there too while it
// spans at most this many positions; a longer one waits for the save.
constexpr int RotateLimit = 4096;

// A position drawn uniformly from 1..size (size > 0).
int randomPosition(int size)
{
    return 1 + RandomInt(size);
}

bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return a == b || ResolvePathCase(QFileInfo(a).absoluteFilePath()) == ResolvePathCase(QFileInfo(b).absoluteFilePath());
}

} // namespace

TQueue::TQueue(const QString &QueueFileName, TQueueType MemoryOrDisk) : Filename(QueueFileName)
{
    try {
        if (!Filename.isEmpty()) {
            if (FileExistsFast(Filename)) {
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
        TheType = MemoryOrDisk;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating queue:") + CRLF + Filename, &e);
    }
}

TQueue::~TQueue()
{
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
    LeaveBlocks();
    DropIndex();
    const uint64_t before = Items.Changes;
    Items.LoadArray(TheFile);
    const bool loaded = Items.Changes != before;
    // A load holds the whole file; a failed one keeps the old storage, and
    // the size never passes it.
    Size = loaded ? Items.ArraySize() : int(std::min<int64_t>(GetFileSize(TheFile) / 4, Items.ArraySize()));
    const bool bound = sameFile(TheFile, Filename);
    if (loaded && bound) {
        NoteSaved();
        return;
    }
    NoteUnknown();
    // Contents of another file differ from the bound file until saved there.
    if (!bound)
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

void TQueue::SaveExt(bool Force)
{
    if (!Force && TheType == InMemory)
        return;
    if (Filename.isEmpty() || SuspendQueueSaving)
        return;
    Flush();
    // The file of an empty queue goes, whatever the storage's mark says.
    if (Size == 0)
        Items.modified = true;
    if (!Items.modified)
        return;
    if (SaveInPlace()) {
        Items.modified = false;
        NoteSaved();
        return;
    }
    Items.SaveArray(Filename, Size);
    // An empty queue's deleted file stays marked; so does a failed write.
    if (Items.modified)
        NoteUnknown();
    else
        NoteSaved();
}

void TQueue::SaveToFile(const QString &NewName)
{
    if (NewName.isEmpty()) {
        ErrorMsg(QStringLiteral("Empty filename in TQueue.SaveToFile"));
        return;
    }
    Flush();
    // Writing a copy elsewhere must not make the bound file look up to date.
    const bool boundFileBehind = Items.modified;
    Items.modified = true;
    Items.SaveArray(NewName, Size);
    if (!sameFile(NewName, Filename))
        Items.modified = boundFileBehind;
    else if (Items.modified)
        NoteUnknown();
    else
        NoteSaved();
}

// ---- Reading ----

int32_t TQueue::GetItem(int Posit) const
{
    if (Posit > Size)
        return 0;
    if (Blocks && StaleFrom != 0 && Posit >= StaleFrom && Posit <= Blocks->Count())
        return Blocks->At(Posit);
    return Items.GetItem(Posit);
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
    if (Blocks) {
        const int p = Blocks->Find(ItemNo);
        return p <= Size ? p : 0;
    }
    if (!IndexOn)
        return Items.Locate(ItemNo, Size);
    if (!IndexCurrent()) {
        Index.Build(Items.ArrayData.data(), std::min(Size, Items.ArraySize()));
        IndexSynced();
    }
    return Index.Get(ItemNo);
}

std::vector<int> TQueue::LocateMany(const std::vector<int32_t> &ItemNos) const
{
    std::vector<int> positions(ItemNos.size(), 0);
    if (Blocks || (IndexOn && IndexCurrent())) {
        for (size_t k = 0; k < ItemNos.size(); ++k)
            positions[k] = Locate(ItemNos[k]);
        return positions;
    }
    // The numbers sought are marked in a bit table as long as the largest of
    // them (a few very large ones are looked up one by one); the queue's
    // numbers are then read once, in order, so that the first occurrence is
    // the one kept. A marked number's rank among the marked ones, counted from
    // the bits, is its slot in the positions found: the tables stay small next
    // to the queue, so a long queue costs no memory of its own size.
    const int length = std::min(Size, Items.ArraySize());
    int32_t largest = -1;
    for (int32_t n : ItemNos)
        largest = std::max(largest, n);
    const int64_t limit =
        std::min<int64_t>(int64_t(largest) + 1, 2 * int64_t(std::max<size_t>(ItemNos.size(), size_t(length))) + 65536);
    const size_t words = size_t(std::max<int64_t>(limit, 0) + 63) / 64;
    std::vector<uint64_t> sought(words, 0);
    for (int32_t n : ItemNos)
        if (n >= 0 && n < limit)
            sought[size_t(n) >> 6] |= uint64_t(1) << (n & 63);
    std::vector<int32_t> before(words, 0);
    int32_t marked = 0;
    for (size_t w = 0; w < words; ++w) {
        before[w] = marked;
        marked += std::popcount(sought[w]);
    }
    const auto rank = [&](int32_t n) {
        const size_t w = size_t(n) >> 6;
        return size_t(before[w]) + size_t(std::popcount(sought[w] & ((uint64_t(1) << (n & 63)) - 1)));
    };
    std::vector<int> first(size_t(marked), 0);
    const int32_t *data = Items.ArrayData.data();
    for (int i = 0; i < length; ++i) {
        const int32_t n = data[i];
        if (n >= 0 && n < limit && (sought[size_t(n) >> 6] >> (n & 63) & 1)) {
            int &slot = first[rank(n)];
            if (slot == 0)
                slot = i + 1;
        }
    }
    for (size_t k = 0; k < ItemNos.size(); ++k) {
        const int32_t n = ItemNos[k];
        positions[k] = n >= 0 && n < limit ? first[rank(n)] : Items.Locate(n, length);
    }
    return positions;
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

void TQueue::UsePositionIndex(bool On)
{
    IndexOn = On;
    DropIndex();
    if (!On)
        Index.Free();
}

int32_t TQueue::RandomPick()
{
    return TakeRandom(false);
}

int32_t TQueue::RandomPickRemove()
{
    return TakeRandom(true);
}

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
    if (SyncBlocks() && Blocks->Contains(ItemNo)) {
        if (Uniqueness == Unique)
            return;
        LeaveBlocks(); // the blocks hold each number once
    }
    if (Uniqueness == Unique && Locate(ItemNo) != 0)
        return;
    CheckOutsideChanges();
    if (Blocks) {
        Blocks->Insert(Size + 1, ItemNo);
        ++Size;
        if (StaleFrom == 0 && Size <= Items.ArraySize())
            Items.ArrayData[size_t(Size) - 1] = ItemNo;
        else
            MarkStale(Size);
        Items.modified = true;
        NoteChanged(Size, Size);
        Save();
        return;
    }
    const bool keepIndex = IndexCurrent();
    if (Items.ArraySize() > Size)
        ++Size;
    else if (!InsertAt(ItemNo, Size + 1)) // a full allocation grows by a block
        return;
    Items.SetItem(Size, ItemNo);
    NoteChanged(Size, Size);
    if (keepIndex) {
        // An earlier occurrence stays the first.
        if (Index.Get(ItemNo) == 0)
            Index.Set(ItemNo, Size);
        IndexSynced();
    }
    Save();
}

void TQueue::Push(int32_t ItemNo)
{
    PushExt(ItemNo, false);
}

void TQueue::PushExt(int32_t ItemNo, bool AllowDuplicates)
{
    SyncBlocks();
    CheckOutsideChanges();
    if (const int from = AllowDuplicates ? 0 : Locate(ItemNo); from != 0) {
        MoveItem(from, 1);
        Save();
        return;
    }
    const bool inBlocks = (Blocks || Size > 0) && BlocksInsert(ItemNo, 1);
    if (!inBlocks && !InsertAt(ItemNo, 1))
        return;
    NoteChanged(1, Size); // everything shifted back by one
    Save();
}

int32_t TQueue::Pop()
{
    if (Size == 0)
        return 0;
    SyncBlocks();
    CheckOutsideChanges();
    const int before = Size;
    const int32_t item = GetItem(1);
    if (!BlocksRemoveAt(1))
        Items.Delete(1, Size);
    NoteChanged(1, before);
    Save();
    return item;
}

void TQueue::Insert(int32_t ItemNo, int Posit)
{
    SyncBlocks();
    CheckOutsideChanges();
    Posit = std::max(Posit, 1);
    if (const int from = Locate(ItemNo); from != 0) {
        // Beyond the end of the queue without it is last.
        MoveItem(from, std::min(Posit, Size));
        Save();
        return;
    }
    if (Posit > Size) {
        Add(ItemNo, NotUnique);
        return;
    }
    if (!BlocksInsert(ItemNo, Posit) && !InsertAt(ItemNo, Posit))
        return;
    NoteChanged(Posit, Size);
    Save();
}

bool TQueue::Remove(int32_t ItemNo)
{
    try {
        SyncBlocks();
        CheckOutsideChanges();
        const int before = Size;
        const int from = RemoveFirst(ItemNo);
        if (from == 0)
            return false;
        NoteChanged(from, before);
        Save();
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error removing the queue element #") + QString::number(ItemNo), &e);
        return false;
    }
}

void TQueue::RemoveAt(int Posit)
{
    if (Posit == 0)
        return;
    if (Posit > Size) {
        ErrorMsg(QStringLiteral("Removing from beyond the queue's end at position #") + QString::number(Posit));
        return;
    }
    try {
        if (Posit < 0)
            throw std::out_of_range("negative position");
        SyncBlocks();
        CheckOutsideChanges();
        const int before = Size;
        if ((Posit == Size && !Blocks) || !BlocksRemoveAt(Posit))
            Items.Delete(Posit, Size);
        NoteChanged(Posit, before);
        Save();
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error removing from the queue at position ") + QString::number(Posit));
    }
}

// One save for the whole subtraction: the file ends as after a save per
// removal, without rewriting it for each.
void TQueue::SubtractQueue(const TQueue &Subtrahend)
{
    const std::vector<int32_t> removed = Subtrahend.CopyItems();
    SyncBlocks();
    CheckOutsideChanges();
    bool changed = false;
    for (const int32_t item : removed) {
        const int before = Size;
        const int from = RemoveFirst(item);
        if (from != 0) {
            NoteChanged(from, before);
            changed = true;
        }
    }
    if (changed)
        Save();
}

int TQueue::RemoveFirst(int32_t ItemNo)
{
    const int p = Locate(ItemNo);
    if (p == 0)
        return 0;
    const int before = Size;
    if ((Blocks || p < Size) && BlocksRemoveAt(p))
        return p;
    Items.Delete(p, Size);
    return Size < before ? p : 0;
}

// The items between the two places shift by one; nothing else moves, so a
// move costs the distance, not the length of the queue.
void TQueue::MoveItem(int From, int To)
{
    if (Blocks) {
        Blocks->Move(From, To);
        const int low = std::min(From, To);
        const int high = std::max(From, To);
        const auto begin = Items.ArrayData.begin();
        if (StaleFrom != 0 || high - low > RotateLimit)
            MarkStale(low);
        else if (To < From)
            std::rotate(begin + (To - 1), begin + (From - 1), begin + From);
        else
            std::rotate(begin + (From - 1), begin + From, begin + To);
        Items.modified = true;
        NoteChanged(low, high);
        return;
    }
    const bool keepIndex = IndexCurrent();
    const auto begin = Items.ArrayData.begin();
    if (To < From)
        std::rotate(begin + (To - 1), begin + (From - 1), begin + From);
    else
        std::rotate(begin + (From - 1), begin + From, begin + To);
    Items.modified = true;
    const int low = std::min(From, To);
    const int high = std::max(From, To);
    NoteChanged(low, high);
    if (!keepIndex)
        return;
    // The numbers whose first occurrence lies in the stretch still have it
    // there, in the same order: clear them, then give each its first place.
    // Numbers first found before the stretch keep their places.
    for (int p = low; p <= high; ++p) {
        const int32_t item = Items.ArrayData[p - 1];
        if (const int at = Index.Get(item); at >= low && at <= high)
            Index.Set(item, 0);
    }
    for (int p = low; p <= high; ++p) {
        const int32_t item = Items.ArrayData[p - 1];
        if (Index.Get(item) == 0)
            Index.Set(item, p);
    }
    IndexSynced();
}

bool TQueue::InsertAt(int32_t ItemNo, int Posit)
{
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
    LeaveBlocks();
    if (Posit > Size)
        Resize(Posit);
    CheckOutsideChanges();
    Items.SetItem(Posit, Value);
    NoteChanged(Posit, Posit);
}

void TQueue::Resize(int NewSize)
{
    LeaveBlocks();
    CheckOutsideChanges();
    NewSize = std::max(NewSize, 0);
    while (Items.ArraySize() < NewSize) {
        const int before = Items.ArraySize();
        Items.Resize(THugeArray::GrowthBlock, true);
        if (Items.ArraySize() == before)
            return; // reported by the storage
    }
    const int before = Size;
    Size = NewSize;
    Items.modified = true;
    NoteChanged(std::min(before, Size) + 1, std::max(before, Size));
}

void TQueue::Clear(bool Reset)
{
    LeaveBlocks();
    Size = 0;
    if (Reset)
        Items.ResetArray();
    NoteUnknown();
}

void TQueue::Reset()
{
    LeaveBlocks();
    Items.ResetArray();
    NoteUnknown();
}

int32_t TQueue::PopBottom()
{
    if (Size == 0)
        return 0;
    SyncBlocks();
    CheckOutsideChanges();
    if (Blocks) {
        const int before = Size;
        const int32_t item = Blocks->EraseAt(Size);
        --Size;
        // Past the queue a slot holds 0 once it agrees again.
        if (StaleFrom == 0)
            Items.ArrayData[size_t(before) - 1] = 0;
        Items.modified = true;
        NoteChanged(before, before);
        return item;
    }
    const bool keepIndex = IndexCurrent();
    const int before = Size;
    const int32_t item = GetItem(Size);
    Items.Delete(Size, Size);
    NoteChanged(before, before);
    if (keepIndex) {
        // The last item was its number's first occurrence only when no
        // earlier one exists.
        if (Index.Get(item) == before)
            Index.Set(item, 0);
        IndexSynced();
    }
    return item;
}

void TQueue::AddQueue(const TQueue &Queue, TUniqueness Uniqueness)
{
    std::vector<int32_t> incoming = Queue.CopyItems();
    LeaveBlocks();
    if (Uniqueness == Unique) {
        std::unordered_set<int32_t> present(Items.ArrayData.begin(), Items.ArrayData.begin() + Size);
        std::erase_if(incoming, [&present](int32_t item) { return !present.insert(item).second; });
    }
    const int from = Size;
    Resize(Size + int(incoming.size()));
    if (Size != from + int(incoming.size()))
        return;
    std::copy(incoming.begin(), incoming.end(), Items.ArrayData.begin() + from);
    Items.modified = true;
}

void TQueue::Swap(int a, int b)
{
    CheckOutsideChanges();
    std::swap(Items.ArrayData[a - 1], Items.ArrayData[b - 1]);
    Items.modified = true;
    NoteChanged(a, a);
    NoteChanged(b, b);
}

void TQueue::Reverse()
{
    LeaveBlocks();
    for (int p = 1; p <= Size / 2; ++p)
        Swap(p, Size + 1 - p);
}

void TQueue::Randomize()
{
    if (Size < 2)
        return;
    LeaveBlocks();
    SetWaitCursor();
    for (int p = 1; p <= Size; ++p) {
        const int r = randomPosition(Size);
        if (r != p)
            Swap(p, r);
    }
    RestoreCursor();
}

void TQueue::SortQueue(TQueue &Ordinals)
{
    LeaveBlocks();
    Ordinals.LeaveBlocks();
    if (Ordinals.Size != Size) {
        ErrorMsg(QStringLiteral("Size mismatch at TQueue.SortQueue") + CRLF + QStringLiteral("Queue size: ")
                 + QString::number(Size) + CRLF + QStringLiteral("Ordinal queue size: ")
                 + QString::number(Ordinals.Size));
        return;
    }
    CheckOutsideChanges();
    Ordinals.CheckOutsideChanges();
    HeapSortGetKey = [&Ordinals](int p) { return Ordinals.GetItem(p); };
    HeapSortGetItem = [this](int p) { return GetItem(p); };
    HeapSortPut = [this, &Ordinals](int32_t item, int32_t key, int p) {
        Items.SetItem(p, item);
        Ordinals.Items.SetItem(p, key);
    };
    HeapSort(Size);
    HeapSortGetKey = nullptr;
    HeapSortGetItem = nullptr;
    HeapSortPut = nullptr;
    NoteChanged(1, Size);
    Ordinals.NoteChanged(1, Size);
}

void TQueue::PrioritySort()
{
    SetWaitCursor();
    std::unordered_map<int32_t, int> priorityPosition;
    if (const TQueue *priority = Services().Collection().PQueue())
        for (int p = priority->Size; p >= 1; --p)
            priorityPosition[priority->GetItem(p)] = p; // the first occurrence wins
    TQueue keys(QString(), InMemory);
    keys.Resize(Size);
    for (int p = 1; p <= Size; ++p) {
        const auto found = priorityPosition.find(GetItem(p));
        keys.Items.SetItem(p, found == priorityPosition.end() ? 0 : found->second);
    }
    SortQueue(keys);
    RestoreCursor();
}

void TQueue::CleanZeros()
{
    LeaveBlocks();
    try {
        const auto begin = Items.ArrayData.begin();
        const auto end = begin + Size;
        const auto firstZero = std::find(begin, end, 0);
        if (firstZero == end)
            return;
        CheckOutsideChanges();
        const int before = Size;
        const auto kept = std::remove(firstZero, end, 0);
        std::fill(kept, end, 0);
        Size = int(kept - begin);
        Items.modified = true;
        NoteChanged(int(firstZero - begin) + 1, before);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error removing zero elements from the queue") + CRLF + QStringLiteral("File: ")
                 + Filename);
    }
}

void TQueue::Truncate()
{
    LeaveBlocks();
    try {
        CheckOutsideChanges();
        const int before = Size;
        while (Size > 0 && Items.ArrayData.at(Size - 1) == 0)
            --Size;
        if (Size != before) {
            Items.modified = true;
            NoteChanged(Size + 1, before);
        }
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error truncating queue") + CRLF + QStringLiteral("File: ") + Filename);
    }
}

void TQueue::RemoveDuplicates()
{
    LeaveBlocks();
    try {
        if (Items.ArraySize() > 30000)
            ShowPleaseWait(QStringLiteral("Removing array duplicates"));
        Items.ArrayData.resize(Size);
        Items.RemoveDuplicates();
        Size = Items.ArraySize();
        NoteUnknown();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot remove duplicates from a queue"), &e);
    }
}

// ---- What the file holds ----

void TQueue::CheckOutsideChanges()
{
    if (Items.Changes != ChangesSeen)
        NoteUnknown();
}

void TQueue::NoteChanged(int From, int To)
{
    DropIndex();
    ChangesSeen = Items.Changes;
    From = std::max(From, 1);
    if (FileCount < 0 || From > To)
        return;
    ChangedFrom = ChangedFrom == 0 ? From : std::min(ChangedFrom, From);
    ChangedTo = std::max(ChangedTo, To);
}

void TQueue::NoteUnknown()
{
    DropIndex();
    FileCount = -1;
    ChangedFrom = 0;
    ChangedTo = 0;
    ChangesSeen = Items.Changes;
}

void TQueue::NoteSaved()
{
    FileCount = Size;
    ChangedFrom = 0;
    ChangedTo = 0;
    ChangesSeen = Items.Changes;
}

// Only the noted stretch is written: the rest of the file already holds what
// a whole rewrite would put there. Writing a few bytes in place gives up the
// rewrite's protection against a crash in the middle of the write; larger
// stretches and insertions or removals inside the queue keep the rewrite.
bool TQueue::SaveInPlace()
{
    if (FileCount <= 0 || Size == 0 || ChangedFrom == 0 || Items.Changes != ChangesSeen)
        return false;
    const int common = std::min(Size, FileCount);
    int from = ChangedFrom;
    int to = std::min(ChangedTo, Size);
    if (Size > FileCount) {
        // Items added at the end only: the new ones are written after the old.
        if (from != FileCount + 1 || to != Size)
            return false;
    } else if (Size < FileCount) {
        // Items removed at the end only: the file is cut.
        if (from <= common)
            return false;
        to = from - 1;
    } else if (to - from + 1 > FileCount / 2) {
        return false;
    }
    try {
        // A read-only file is left to the rewrite, which refuses it.
        QFile file(ResolvePathCase(Filename));
        if (!(file.permissions() & QFileDevice::WriteOwner)
            || !file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) || file.size() != int64_t(FileCount) * 4)
            return false;
        if (from <= to) {
            QByteArray bytes(int64_t(to - from + 1) * 4, '\0');
            for (int p = from; p <= to; ++p)
                PutLE<int32_t>(bytes.data() + 4 * int64_t(p - from), Items.ArrayData[p - 1]);
            if (!file.seek(int64_t(from - 1) * 4) || file.write(bytes) != bytes.size())
                return false;
        }
        if (Size < FileCount && !file.resize(int64_t(Size) * 4))
            return false;
        return file.flush();
    } catch (const std::exception &) {
        return false;
    }
}

// ---- The order in blocks ----

void TQueue::UseOrderBlocks(bool On)
{
    if (!On)
        LeaveBlocks();
    BlocksOn = On;
}

void TQueue::Flush()
{
    if (SyncBlocks())
        Materialize();
}

bool TQueue::SyncBlocks()
{
    if (!Blocks)
        return false;
    if (Items.Changes == BlocksChanges && Size == Blocks->Count())
        return true;
    // Written from outside: what Items holds is brought up to date (a write
    // into a stale stretch is lost) and, with Size, holds the queue.
    Materialize();
    Blocks.reset();
    DropIndex();
    return false;
}

bool TQueue::EnterBlocks()
{
    if (Blocks)
        return true;
    if (!BlocksOn || Size < BlocksFrom || Size > Items.ArraySize())
        return false;
    auto blocks = std::make_unique<TQueueBlocks>();
    // A queue with a number twice keeps the plain order.
    if (!blocks->Assign(Items.ArrayData.data(), Size))
        return false;
    Blocks = std::move(blocks);
    StaleFrom = 0;
    StaleHigh = Size;
    BlocksChanges = Items.Changes;
    // The blocks answer the searches.
    DropIndex();
    Index.Free();
    return true;
}

void TQueue::LeaveBlocks()
{
    if (!SyncBlocks())
        return;
    Materialize();
    Blocks.reset();
    DropIndex();
}

void TQueue::Materialize()
{
    if (!Blocks || StaleFrom == 0)
        return;
    const bool seen = ChangesSeen == Items.Changes;
    const int count = Blocks->Count();
    // The storage grows by blocks, as insertions would have grown it.
    while (Items.ArraySize() < count) {
        const int before = Items.ArraySize();
        Items.Resize(THugeArray::GrowthBlock, true);
        if (Items.ArraySize() == before)
            return; // reported by the storage
    }
    Blocks->CopyTo(StaleFrom, Items.ArrayData.data());
    // Slots left behind by removals hold 0, as a removal leaves them.
    const int high = std::min(StaleHigh, Items.ArraySize());
    if (high > count)
        std::fill(Items.ArrayData.begin() + count, Items.ArrayData.begin() + high, 0);
    Items.modified = true;
    StaleFrom = 0;
    StaleHigh = count;
    if (seen)
        ChangesSeen = Items.Changes;
    BlocksChanges = Items.Changes;
}

void TQueue::MarkStale(int From)
{
    StaleFrom = StaleFrom == 0 ? From : std::min(StaleFrom, From);
    StaleHigh = std::max(StaleHigh, Size);
}

bool TQueue::BlocksInsert(int32_t ItemNo, int Posit)
{
    if (!EnterBlocks())
        return false;
    if (Blocks->Contains(ItemNo)) {
        LeaveBlocks(); // the blocks hold each number once
        return false;
    }
    Blocks->Insert(Posit, ItemNo);
    ++Size;
    MarkStale(Posit);
    Items.modified = true;
    return true;
}

bool TQueue::BlocksRemoveAt(int Posit)
{
    if (!EnterBlocks())
        return false;
    Blocks->EraseAt(Posit);
    // The slot of the last item is left behind.
    StaleHigh = std::max(StaleHigh, Size);
    --Size;
    MarkStale(Posit);
    Items.modified = true;
    return true;
}

std::vector<int32_t> TQueue::CopyItems() const
{
    if (Blocks) {
        std::vector<int32_t> items(size_t(Blocks->Count()));
        Blocks->CopyTo(1, items.data());
        return items;
    }
    const int count = std::clamp(Size, 0, Items.ArraySize());
    return std::vector<int32_t>(Items.ArrayData.begin(), Items.ArrayData.begin() + count);
}

// ---- The position index ----

bool TQueue::IndexCurrent() const
{
    return IndexOn && IndexValid && IndexChanges == Items.Changes && IndexSize == Size;
}

void TQueue::IndexSynced() const
{
    IndexValid = true;
    IndexChanges = Items.Changes;
    IndexSize = Size;
}

int TQueue::TPositionIndex::Get(int32_t ItemNo) const
{
    if (ItemNo >= 0 && size_t(ItemNo) < Dense.size())
        return Dense[size_t(ItemNo)];
    const auto found = Sparse.find(ItemNo);
    return found == Sparse.end() ? 0 : found->second;
}

void TQueue::TPositionIndex::Set(int32_t ItemNo, int Posit)
{
    if (ItemNo >= 0 && size_t(ItemNo) < Dense.size())
        Dense[size_t(ItemNo)] = Posit;
    else
        Sparse[ItemNo] = Posit;
}

// Numbers up to about twice the length go in the table, so that a few large
// numbers cannot make it huge.
void TQueue::TPositionIndex::Build(const int32_t *Data, int Size)
{
    int32_t largest = -1;
    for (int i = 0; i < Size; ++i)
        largest = std::max(largest, Data[i]);
    const int64_t limit = std::min<int64_t>(int64_t(largest) + 1, 2 * int64_t(Size) + 65536);
    Dense.assign(size_t(std::max<int64_t>(limit, 0)), 0);
    Sparse.clear();
    for (int i = 0; i < Size; ++i)
        if (Get(Data[i]) == 0)
            Set(Data[i], i + 1);
}

void TQueue::TPositionIndex::Free()
{
    Dense = {};
    Sparse = {};
}
