/*
 * Keeps a growable vector of 32-bit numbers behind 1-based positions and moves it to and from
 * disk. The members here run BeforeUse before they look at the numbers, so an owner can first
 * bring in what it has set aside. The length in use belongs to the caller, who passes it in and
 * has it updated by Insert and Delete. Failed range checks are thrown by require and become
 * messages in the same member's catch. SaveArray depends on modified to decide whether the disk is
 * touched at all.
 */
#include "core/numeric/HugeArray.h"

#include "core/files/Files.h"
#include "core/Messages.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/SafeWrite.h"

#include <QFile>
#include <algorithm>
#include <bit>
#include <climits>
#include <unordered_set>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

QString num(int64_t n)
{
    return QString::number(n);
}

// Compares the cheap facts first, so the file is read only when its length already matches. A file
// without owner write permission counts as different, which sends the caller on to the real write
// instead of passing over it.
bool fileHolds(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.size() != bytes.size() || !(file.permissions() & QFileDevice::WriteOwner)
        || !file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll() == bytes;
}

// Throws rather than returns, so that a member can check several conditions in a row ahead of its
// first change and report any of them from one catch.
void require(bool condition, const char *what)
{
    if (!condition)
        throw Exception(QString::fromLatin1(what));
}
} // namespace

int32_t THugeArray::GetItem(int index) const
{
    if (BeforeUse)
        BeforeUse();
    // Position 0 is a legal read, so the "not found" result of Locate can be passed straight in
    // and gives 0.
    if (index == 0)
        return 0;
    if (index < 0 || index > ArraySize()) {
        FatalError(QStringLiteral("%1 a memory block allocation")
                       .arg(index < 0 ? QStringLiteral("Reading below") : QStringLiteral("Reading from beyond"))
                   + kCrLf + QStringLiteral("Memory block size=") + num(ArraySize()) + kCrLf
                   + QStringLiteral("Requested index=") + num(index));
        return 0;
    }
    return ArrayData[index - 1];
}

void THugeArray::SetItem(int index, int32_t value)
{
    if (BeforeUse)
        BeforeUse();
    if (index < 1 || index > ArraySize()) {
        FatalError(QStringLiteral("%1 a memory block allocation")
                       .arg(index < 1 ? QStringLiteral("Writing below") : QStringLiteral("Writing beyond"))
                   + kCrLf + QStringLiteral("Index=") + num(index) + kCrLf + QStringLiteral("Value=") + num(value));
        return;
    }
    ArrayData[index - 1] = value;
    modified = true;
    ++Changes;
}

// Position Size + 1 appends. With Size=3, At=2 and Items=2, slots 2 and 3 move to 4 and 5, Size
// becomes 5, and slots 2 and 3 still hold their old values until the caller writes them.
void THugeArray::Insert(int At, TInsertBlock Items, int &Size)
{
    if (BeforeUse)
        BeforeUse();
    try {
        if (At == 0)
            At = 1;
        require(Items >= 1 && Items <= GrowthBlock, "Range check error: block size");
        // The iterators below are built from Size and At without further checks, so both must be
        // proved inside the allocation here.
        require(Size >= 0 && Size <= ArraySize(), "Range check error: size beyond the allocation");
        require(At >= 1 && At <= Size + 1, "Range check error: position outside the list");
        // One block is enough, because Size is within the allocation and Items is at most
        // GrowthBlock. With 10000 slots, Size=9999 and Items=3, the need is 10002 and the
        // allocation becomes 20000.
        if (ArraySize() < Size + Items) {
            require(ArraySize() <= INT_MAX - GrowthBlock, "Range check error: allocation too large");
            ArrayData.resize(ArrayData.size() + GrowthBlock, 0);
        }
        // The ranges overlap and the numbers move up, so the copy has to run from the last one
        // down; a forward copy would overwrite numbers not yet moved.
        std::move_backward(ArrayData.begin() + (At - 1), ArrayData.begin() + Size,
                           ArrayData.begin() + Size + Items);
        Size += Items;
        modified = true;
        ++Changes;
    } catch (const std::exception &e) {
        FatalError(QStringLiteral("Cannot insert a memory block at %1 (size=%2)").arg(At).arg(Items), &e);
    }
}

void THugeArray::Delete(int Index, int &Size)
{
    if (BeforeUse)
        BeforeUse();
    if (Index == 0) {
        ErrorMsg(QStringLiteral("Deleting at Index=0 from a memory block"));
        return;
    }
    try {
        require(Size >= 1 && Size <= ArraySize(), "Range check error: size beyond the allocation");
        require(Index >= 1 && Index <= Size, "Range check error: index outside the list");
        // The numbers move down, so a forward copy is right here. With Size=4 and Index=2, slots 3
        // and 4 go to 2 and 3, and slot 4 is left as a duplicate for the next step to clear.
        // Deleting the last slot moves nothing.
        std::move(ArrayData.begin() + Index, ArrayData.begin() + Size, ArrayData.begin() + (Index - 1));
        // Must come before Size drops, while Size still names the freed slot. SetItem counts a
        // change of its own, so one Delete raises Changes by two; owners should compare Changes
        // for equality, not count operations with it.
        SetItem(Size, 0);
        --Size;
        modified = true;
        ++Changes;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot delete a memory block data at index ") + num(Index), &e);
    }
}

void THugeArray::Resize(TInsertBlock ExtraSize, bool modify)
{
    if (BeforeUse)
        BeforeUse();
    // Taken outside the try block because the message in the catch needs the old size too. It is
    // 64-bit so that the sum with ExtraSize cannot overflow before it is checked.
    const int64_t from = ArraySize();
    try {
        require(ExtraSize >= 1 && ExtraSize <= GrowthBlock, "Range check error: block size");
        require(from + ExtraSize <= INT_MAX, "Range check error: allocation too large");
        ArrayData.resize(ArrayData.size() + ExtraSize, 0);
        ++Changes;
        if (modify)
            modified = true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot resize a memory block from %1 to %2 bytes").arg(from).arg(from + ExtraSize),
                    &e);
    }
}

// A linear search, so its cost grows with Size. Looking for 0 with Size -1 can find a spare slot
// above the owner's items.
int THugeArray::Locate(int32_t ElementNo, int Size) const
{
    if (BeforeUse)
        BeforeUse();
    if (Size == -1)
        Size = ArraySize();
    try {
        require(Size >= 0 && Size <= ArraySize(), "Range check error: size beyond the allocation");
        const auto end = ArrayData.begin() + Size;
        const auto it = std::find(ArrayData.begin(), end, ElementNo);
        return it == end ? 0 : static_cast<int>(it - ArrayData.begin()) + 1;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot locate a queue item in a memory block") + kCrLf + QStringLiteral("Item=")
                        + num(ElementNo) + kCrLf + QStringLiteral("Size=") + num(Size),
                    &e);
        return 0;
    }
}

void THugeArray::LoadArray(const QString &filename)
{
    if (BeforeUse)
        BeforeUse();
    try {
        const QString path = ResolvePathCase(filename);
        std::unique_ptr<TFileStream> file;
        if (QFile::exists(path))
            file = OpenFileReadWrite(path);
        else
            file = std::make_unique<TFileStream>(path, fmCreate);
        // Integer division drops an incomplete last number: a file of 10 bytes gives 2 numbers. A
        // file just created gives 0 and leaves the array empty.
        const int64_t count = file->Size() / 4;
        require(count <= INT_MAX, "The file is too large for a memory block");
        // Read straight into the numbers; the file is little-endian.
        TNumberBlock data(static_cast<size_t>(count));
        file->ReadBuffer(data.data(), count * 4);
        if constexpr (std::endian::native != std::endian::little)
            for (int32_t &n : data)
                n = GetLE<int32_t>(reinterpret_cast<const char *>(&n));
        ArrayData = std::move(data); // the old contents stay when anything above fails
        ++Changes;
    } catch (const std::exception &e) {
        FatalError(QStringLiteral("Cannot reload memory block from ") + filename, &e);
    }
}

void THugeArray::SaveArray(const QString &filename, int size)
{
    if (BeforeUse)
        BeforeUse();
    // An owner that writes to ArrayData directly has to set modified itself, or its numbers are
    // not saved.
    if (!modified)
        return;
    if (size > ArraySize()) {
        ErrorMsg(QStringLiteral("Saving request beyond memory allocation at THugeArray.SaveArray") + kCrLf
                 + QStringLiteral("File=") + filename);
        // After the message the save still goes ahead with every slot there is.
        size = ArraySize();
    }
    try {
        require(size >= 0, "Range check error: negative size");
        const QString path = ResolvePathCase(filename);
        if (size == 0) {
            // An empty list is a missing file; modified stays set.
            if (QFile::exists(path) && !QFile::remove(path))
                throw EWriteError(QStringLiteral("Cannot delete file \"%1\"").arg(path));
            return;
        }
        // The size is widened before the multiplication, since 4 bytes for each of more than about
        // 536 million slots would overflow an int.
        QByteArray bytes(int64_t(size) * 4, '\0');
        for (int i = 0; i < size; ++i)
            PutLE<int32_t>(bytes.data() + 4 * int64_t(i), ArrayData[i]);
        // A file that holds these very slots already is left alone: the
        // rewrite and its flush to disk would change nothing (a queue
        // collected afresh each day is mostly what was saved before).
        if (!fileHolds(path, bytes))
            RewriteFile(path, bytes);
        // Reached only when nothing above threw, so a failed save keeps the flag and the next call
        // tries again.
        modified = false;
    } catch (const std::exception &e) {
        const QString text = QStringLiteral("Cannot swap memory data to disk") + kCrLf + QStringLiteral("Array size=")
                             + num(size) + kCrLf + filename + kCrLf + ExceptionMessage(&e);
        ErrorMsgHelp(text, QStringLiteral("Cannot swap memory data to disk"));
    }
}

void THugeArray::ResetArray()
{
    if (BeforeUse)
        BeforeUse();
    std::fill(ArrayData.begin(), ArrayData.end(), 0);
    ++Changes;
}

// The first occurrence of each value is kept, in order; spare zero slots
// collapse into one 0 at the place of the first zero.
void THugeArray::RemoveDuplicates()
{
    if (BeforeUse)
        BeforeUse();
    // The result is built aside and swapped in at the end, so a failure on the way leaves the
    // array as it was. For 5, 0, 5, 7, 0 it is 5, 0, 7. The allocation shrinks to the kept
    // numbers, so a size the owner held before may now lie beyond it.
    try {
        TNumberBlock kept;
        kept.reserve(ArrayData.size());
        std::unordered_set<int32_t> seen;
        for (const int32_t v : ArrayData)
            if (seen.insert(v).second)
                kept.push_back(v);
        if (kept.size() == ArrayData.size())
            return;
        ArrayData = std::move(kept);
        modified = true;
        ++Changes;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error removing array duplicates"), &e);
    }
}
