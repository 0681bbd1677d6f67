#include "database/elements/ComponentStore.h"

#include "core/text/DateText.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "database/Database.h"
#include "database/HeldFiles.h"
#include "database/elements/ElementEnums.h"
#include "database/elements/ItemInfo.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The 16-bit word at the stream's position.
uint16_t readWord(TFileStream &file)
{
    char bytes[2];
    file.ReadBuffer(bytes, 2);
    return GetLE<uint16_t>(bytes);
}

// The open collection's component file kept open while bulk passes run
// (HoldComponentFile): the folder it belongs to, its resolved path and the
// stream; while appends are held too, the bytes on disk and the element
// records appended after them, waiting in memory.
struct THeldComponentFile {
    int Holds = 0, AppendHolds = 0;
    QString Folder, Path;
    std::unique_ptr<TFileStream> Stream;
    int64_t Written = 0;
    std::vector<char> Appended;
    // The element and the offset of each record waiting.
    std::vector<std::pair<int32_t, int64_t>> Owners;
};
THeldComponentFile heldFile;

// The records that wait at most before they are written.
constexpr size_t MaxHeldAppends = size_t(1) << 20;

// The open collection's folder ("" without one).
QString collectionFolder()
{
    TDatabase *db = Database();
    return db ? db->DatabasePath() : QString();
}

// Opens path for writing records, shared with readers; a missing file is
// made first.
std::unique_ptr<TFileStream> openForRecords(const QString &path)
{
    if (!FileExistsFast(path)) {
        const TFileStream created(path, fmCreate);
    }
    return std::make_unique<TFileStream>(path, fmOpenReadWrite | fmShareDenyNone);
}

// After waiting records were lost, the element records that point to them
// point to no components instead: none is left pointing past the end of the
// file, nor, once later records take the same place, at another element's.
void unpointLostRecords(const std::vector<std::pair<int32_t, int64_t>> &lost)
{
    TDatabase *db = Database();
    if (!db || db->DatabasePath() != heldFile.Folder)
        return;
    for (const auto &[element, offset] : lost) {
        if (element < 1 || element > db->ItemInfoSize())
            continue;
        TItemInfo record;
        db->GetItemInfo(element, record);
        if (record.ComponentPtr != offset)
            continue;
        record.ComponentPtr = -1;
        record.MaxComponentSize = 0;
        db->SetItemInfo(element, record);
    }
}

// Writes the waiting records after the bytes on disk. A failure forgets
// them and the stream (the next record opens the file again), takes the
// element records off them and throws.
void writeHeldAppends()
{
    if (heldFile.Appended.empty())
        return;
    try {
        heldFile.Stream->WriteAt(heldFile.Written, heldFile.Appended.data(), int64_t(heldFile.Appended.size()));
        heldFile.Written += int64_t(heldFile.Appended.size());
        heldFile.Appended.clear();
        heldFile.Owners.clear();
    } catch (...) {
        heldFile.Appended.clear();
        heldFile.Stream.reset();
        unpointLostRecords(std::exchange(heldFile.Owners, {}));
        throw;
    }
}

// The held stream of the open collection's component file, opened on first
// use (and again for another collection, after the records waiting for the
// one before); path is its name.
TFileStream &heldComponentStream(QString &path)
{
    const QString folder = collectionFolder();
    if (!heldFile.Stream || heldFile.Folder != folder) {
        if (heldFile.Stream)
            writeHeldAppends();
        heldFile.Stream.reset();
        heldFile.Folder = folder;
        heldFile.Path = ComponentFileName();
        heldFile.Stream = openForRecords(heldFile.Path);
        heldFile.Written = heldFile.Stream->Size();
    }
    path = heldFile.Path;
    return *heldFile.Stream;
}

} // namespace

void HoldComponentFile()
{
    ++heldFile.Holds;
}

void ReleaseComponentFile()
{
    if (heldFile.Holds > 0 && --heldFile.Holds == 0) {
        try {
            FlushComponentFile();
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot save the component buffer to ") + heldFile.Path, &e);
        }
        heldFile.Stream.reset();
        heldFile.Folder.clear();
        heldFile.Path.clear();
        heldFile.AppendHolds = 0;
        heldFile.Appended = {};
        heldFile.Owners = {};
    }
}

void HoldComponentAppends()
{
    ++heldFile.AppendHolds;
}

void ReleaseComponentAppends()
{
    if (heldFile.AppendHolds > 0 && --heldFile.AppendHolds == 0)
        FlushComponentFile();
}

void AbandonComponentAppends()
{
    heldFile.Appended.clear();
    heldFile.Owners.clear();
    // The next record opens the file again and finds its size on disk.
    heldFile.Stream.reset();
}

void FlushComponentFile()
{
    if (heldFile.Stream)
        writeHeldAppends();
}

QString ComponentFileName()
{
    TDatabase *db = Database();
    const QString folder = db ? db->DatabasePath() : QString();
    return ResolvePathCase(folder + QStringLiteral("/info/compon.dat"));
}

TComponentBuffer::TComponentBuffer(uint16_t size, int32_t ElementNo)
    : FBufferSize(size), FBufferParent(ElementNo)
{
}

void TComponentBuffer::Reach(qsizetype size)
{
    if (FBuffer.size() >= size)
        return;
    // Most records are short: the room grows from a small block, doubling.
    if (FBuffer.capacity() < size)
        FBuffer.reserve(std::min<qsizetype>(std::max<qsizetype>({size, 2 * FBuffer.capacity(), 1024}), FBufferSize));
    FBuffer.resize(size, '\0');
}

// ---- The payload ----

void TComponentBuffer::WriteToBuffer(const void *Source, uint16_t Count)
{
    if (FPos + Count > FBufferSize || (Count > 0 && !Source)) {
        ErrorMsg(QStringLiteral("Error writing to component buffer: ") + QString::number(Count)
                 + QStringLiteral(" bytes"));
        return;
    }
    if (Count > 0) {
        Reach(FPos + Count);
        std::memcpy(FBuffer.data() + FPos, Source, Count);
    }
    FPos += Count;
}

void TComponentBuffer::WriteToBuffer(const QByteArray &bytes)
{
    if (bytes.size() > UINT16_MAX) {
        ErrorMsg(QStringLiteral("Error writing to component buffer: ") + QString::number(bytes.size())
                 + QStringLiteral(" bytes"));
        return;
    }
    WriteToBuffer(bytes.constData(), uint16_t(bytes.size()));
}

void TComponentBuffer::ReadFromBuffer(void *Dest, uint16_t Count)
{
    // Bytes never written nor loaded read as zeros.
    const qsizetype available = std::clamp<qsizetype>(std::min<qsizetype>(FBufferSize, FBuffer.size()) - FPos, 0, Count);
    if (available > 0)
        std::memcpy(Dest, FBuffer.constData() + FPos, available);
    if (available < Count)
        std::memset(static_cast<char *>(Dest) + available, 0, Count - available);
    FPos += Count;
}

QByteArray TComponentBuffer::ReadFromBuffer(uint16_t Count)
{
    QByteArray bytes(Count, '\0');
    ReadFromBuffer(bytes.data(), Count);
    return bytes;
}

uint16_t TComponentBuffer::Size() const
{
    if (FPos < 0 || FPos > UINT16_MAX)
        throw ERangeError(QStringLiteral("Component buffer size out of range: ") + QString::number(FPos));
    return uint16_t(FPos);
}

void TComponentBuffer::SetSize(uint16_t size)
{
    FPos = size;
}

// ---- Reading a record ----

uint16_t TComponentBuffer::LoadBuffer(int32_t &At)
{
    return LoadBufferFromFile(ComponentFileName(), At);
}

uint16_t TComponentBuffer::LoadBufferFromFile(const QString &Filename, int32_t &At)
{
    if (At == -1)
        return 0;
    FPos = 0;
    const int32_t requested = At;
    bool lengthRead = false;
    uint16_t length = 0;
    int64_t fileSize = 0;
    try {
        // A record still waiting in memory is written first.
        if (!heldFile.Appended.empty() && At >= heldFile.Written)
            FlushComponentFile();
        TFileStream file(ResolvePathCase(Filename), fmOpenRead | fmShareDenyNone);
        fileSize = file.Size();
        file.SetPosition(At);
        if (readWord(file) != ComponentMarker) {
            ErrorMsgHelp(QStringLiteral("Wrong component buffer marker\r\n   File=") + Filename
                             + QStringLiteral("\r\n   Position=") + QString::number(requested)
                             + QStringLiteral("\r\n   ") + ElementDescription(FBufferParent),
                         QStringLiteral("Wrong component buffer marker"));
            At = -1;
            return 0;
        }
        length = readWord(file);
        lengthRead = true;
        if (length > FBufferSize) {
            // The record would not fit the block: it is left as it stands.
            ErrorMsg(QStringLiteral("Component record longer than its buffer\r\n   File=") + Filename
                     + QStringLiteral("\r\n   Position=") + QString::number(requested)
                     + QStringLiteral("\r\n   Length=") + QString::number(length) + QStringLiteral("\r\n   Buffer=")
                     + QString::number(FBufferSize) + QStringLiteral("\r\n   Element=")
                     + QString::number(FBufferParent));
            return 0;
        }
        Reach(length);
        file.ReadBuffer(FBuffer.data(), length);
        return length;
    } catch (const std::exception &) {
        QString position = QString::number(requested);
        if (!(At >= 0 && int64_t(At) + (lengthRead ? length : 0) < fileSize)) {
            At = -1;
            position += QStringLiteral(" set to zero");
        }
        ErrorMsg(QStringLiteral("Cannot load the component buffer\r\n   File=") + Filename
                 + QStringLiteral("\r\n   Position=") + position + QStringLiteral("\r\n   Element=")
                 + QString::number(FBufferParent));
        return lengthRead ? length : 0;
    }
}

// ---- Writing a record ----

int32_t TComponentBuffer::SaveBufferAs(const QString &Filename, int32_t At, uint16_t &MaxSize)
{
    const bool held = Filename.isEmpty() && heldFile.Holds > 0;
    QString name = Filename.isEmpty() && !held ? ComponentFileName() : Filename;
    int32_t result = At;
    FSaved = false;
    try {
        const uint16_t length = Size();
        Reach(length);
        std::unique_ptr<TFileStream> own;
        TFileStream *file = held ? &heldComponentStream(name) : (own = openForRecords(ResolvePathCase(name))).get();
        // A rewrite of a waiting record writes the waiting ones first.
        if (held && At >= heldFile.Written)
            writeHeldAppends();
        // The held file's size is known: only this stream writes it.
        const int64_t fileSize = held ? heldFile.Written + int64_t(heldFile.Appended.size()) : file->Size();
        int64_t offset = At;
        const auto append = [&] {
            offset = fileSize;
            MaxSize = length;
        };
        if (At < 0) {
            append();
        } else if (At > fileSize) {
            ErrorMsg(QStringLiteral("Trying to write beyond the end of the component file!\r\nFile size: ")
                     + FormatByteSize(double(fileSize)) + QStringLiteral("\r\nWriting at: ")
                     + FormatByteSize(double(At)));
            append();
        } else {
            file->SetPosition(At);
            if (readWord(*file) != ComponentMarker) {
                ErrorMsg(QStringLiteral("Writing at illegal location to ") + name + QStringLiteral("\r\n   Element=")
                         + QString::number(FBufferParent));
                append();
            }
        }
        if (offset > INT32_MAX)
            throw ERangeError(QStringLiteral("The component file is full"));
        result = int32_t(offset);
        char head[4];
        PutLE<uint16_t>(head, ComponentMarker);
        PutLE<uint16_t>(head + 2, length);
        // An element record appended while appends are held waits; any other
        // record appended goes after those that wait, so that whatever points
        // to it never points past the file.
        if (held && heldFile.AppendHolds > 0 && FBufferParent > 0 && offset == fileSize) {
            heldFile.Owners.emplace_back(FBufferParent, offset);
            heldFile.Appended.insert(heldFile.Appended.end(), head, head + 4);
            heldFile.Appended.insert(heldFile.Appended.end(), FBuffer.constData(), FBuffer.constData() + length);
            // A pass with a checkpoint writes them between two of its
            // elements; far past the limit, or without one, they go now.
            if (heldFile.Appended.size() >= MaxHeldAppends
                && (!RequestHeldCheckpoint() || heldFile.Appended.size() >= 4 * MaxHeldAppends))
                writeHeldAppends();
        } else {
            if (held && offset >= heldFile.Written)
                writeHeldAppends();
            file->WriteAt(offset, {{head, 4}, {FBuffer.constData(), length}});
            if (held)
                heldFile.Written = std::max(heldFile.Written, offset + 4 + length);
        }
        own.reset();
        FSaved = true;
        if (MaxSize < length)
            MaxSize = length;
    } catch (const std::exception &e) {
        // The next record opens the file again, after the waiting ones are
        // written through this one.
        if (held) {
            try {
                FlushComponentFile();
            } catch (const std::exception &) {
            }
            heldFile.Stream.reset();
        }
        ErrorMsgExc(QStringLiteral("Cannot save the component buffer to ") + name + QStringLiteral("\r\n   Element=")
                        + QString::number(FBufferParent),
                    &e);
    }
    return result;
}
