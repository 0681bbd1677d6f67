#include "database/TypedFile.h"

#include "database/HeldFiles.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The files held now, in the order in which they were first held, and the
// checkpoint of the pass that holds them.
std::vector<TTypedFile *> heldFiles;
std::function<void()> heldCheckpoint;
bool inCheckpoint = false;
bool checkpointDue = false;

void forget(TTypedFile *file)
{
    heldFiles.erase(std::remove(heldFiles.begin(), heldFiles.end(), file), heldFiles.end());
}

} // namespace

std::function<void()> SetHeldCheckpoint(std::function<void()> checkpoint)
{
    checkpointDue = false;
    return std::exchange(heldCheckpoint, std::move(checkpoint));
}

bool RequestHeldCheckpoint()
{
    if (!heldCheckpoint)
        return false;
    checkpointDue = true;
    return true;
}

bool HeldCheckpointDue()
{
    return checkpointDue && heldCheckpoint;
}

void RunHeldCheckpoint()
{
    if (!heldCheckpoint || inCheckpoint)
        return;
    inCheckpoint = true;
    struct TEnd {
        ~TEnd() { inCheckpoint = false; }
    } end;
    checkpointDue = false;
    try {
        heldCheckpoint();
        // Everything held is on disk now: the files past their budget let
        // go of their pages.
        const std::vector<TTypedFile *> files = heldFiles;
        for (TTypedFile *file : files)
            file->TrimHeld();
    } catch (...) {
        checkpointDue = true;
        throw;
    }
}

void RunDueHeldCheckpoint()
{
    if (HeldCheckpointDue())
        RunHeldCheckpoint();
}

void WriteBackHeldFiles(std::initializer_list<const TTypedFile *> except)
{
    const std::vector<TTypedFile *> files = heldFiles;
    for (TTypedFile *file : files)
        if (std::find(except.begin(), except.end(), file) == except.end())
            file->WriteBack();
}

TTypedFile::TTypedFile(int recordSize) : FRecordSize(recordSize) {}

TTypedFile::~TTypedFile()
{
    try {
        Close();
    } catch (...) {
        // A failed write-back at destruction has nobody left to tell.
    }
}

void TTypedFile::Open(const QString &fileName, uint16_t share)
{
    Close();
    FStream = std::make_unique<TFileStream>(fileName, uint16_t(fmOpenReadWrite | share));
    FFileName = fileName;
}

void TTypedFile::Close()
{
    if (FStream && FHolds > 0) {
        FHolds = 0;
        forget(this);
        try {
            WriteBack();
        } catch (...) {
            DropPages();
            FStream.reset();
            throw;
        }
        DropPages();
    }
    FHolds = 0;
    FStream.reset();
}

int64_t TTypedFile::Size() const
{
    return Held() ? FHeldSize : FStream->Size();
}

int64_t TTypedFile::RecordCount() const
{
    if (!FStream)
        throw EReadError(QStringLiteral("File not open: %1").arg(FFileName));
    return Size() / FRecordSize;
}

QByteArray TTypedFile::ReadRecord(int64_t n)
{
    QByteArray bytes(FRecordSize, Qt::Uninitialized);
    ReadRecord(n, bytes.data());
    return bytes;
}

void TTypedFile::ReadRecord(int64_t n, char *buffer)
{
    if (!FStream)
        throw EReadError(QStringLiteral("File not open: %1").arg(FFileName));
    if (n < 0)
        throw EReadError(QStringLiteral("Record %1 of %2 does not exist").arg(n).arg(FFileName));
    if (Held()) {
        if ((n + 1) * FRecordSize > FHeldSize)
            throw EReadError(QStringLiteral("Stream read error"));
        ReadHeld(n * FRecordSize, buffer, FRecordSize);
        return;
    }
    FStream->SetPosition(n * FRecordSize);
    FStream->ReadBuffer(buffer, FRecordSize);
}

QByteArray TTypedFile::ReadRecords(int64_t n, int64_t count)
{
    QByteArray bytes(std::max<int64_t>(count, 0) * FRecordSize, Qt::Uninitialized);
    bytes.truncate(ReadRecords(n, count, bytes.data()) * FRecordSize);
    return bytes;
}

int64_t TTypedFile::ReadRecords(int64_t n, int64_t count, char *buffer) const
{
    if (!FStream)
        throw EReadError(QStringLiteral("File not open: %1").arg(FFileName));
    if (n < 0 || count < 0)
        throw EReadError(QStringLiteral("Record %1 of %2 does not exist").arg(n).arg(FFileName));
    const int64_t pos = n * FRecordSize;
    if (!Held())
        return FStream->ReadAt(pos, buffer, count * FRecordSize) / FRecordSize;
    // The file as it stands, with the pages held laid over it; nothing is
    // loaded, so that several readers may share the held pages.
    const int64_t records = std::clamp<int64_t>((FHeldSize - pos) / FRecordSize, 0, count);
    const int64_t bytes = records * FRecordSize;
    const int64_t firstPage = pos / PageBytes, lastPage = (pos + bytes - 1) / PageBytes;
    bool allHeld = bytes > 0;
    for (int64_t page = firstPage; allHeld && page <= lastPage; ++page)
        allHeld = size_t(page) < FPages.size() && FPages[size_t(page)].Data;
    // Pages held cover the whole stretch: the file has nothing to add.
    if (!allHeld) {
        const int64_t read = FStream->ReadAt(pos, buffer, bytes);
        if (read < bytes)
            std::memset(buffer + read, 0, size_t(bytes - read));
    }
    for (int64_t page = pos / PageBytes; bytes > 0 && page <= (pos + bytes - 1) / PageBytes; ++page) {
        if (size_t(page) >= FPages.size() || !FPages[size_t(page)].Data)
            continue;
        const int64_t from = std::max(pos, page * PageBytes), to = std::min(pos + bytes, (page + 1) * PageBytes);
        std::memcpy(buffer + (from - pos), FPages[size_t(page)].Data.get() + (from - page * PageBytes),
                    size_t(to - from));
    }
    return records;
}

void TTypedFile::WriteRecord(int64_t n, const QByteArray &bytes)
{
    if (bytes.size() >= FRecordSize) {
        WriteRecord(n, bytes.constData());
        return;
    }
    QByteArray padded = bytes;
    padded.resize(FRecordSize, '\0');
    WriteRecord(n, padded.constData());
}

void TTypedFile::WriteRecord(int64_t n, const char *data)
{
    if (!FStream)
        throw EWriteError(QStringLiteral("File not open: %1").arg(FFileName));
    if (n < 0)
        throw EWriteError(QStringLiteral("Record %1 of %2 does not exist").arg(n).arg(FFileName));
    if (Held()) {
        WriteHeld(n * FRecordSize, data, FRecordSize);
        return;
    }
    FStream->SetPosition(n * FRecordSize);
    FStream->WriteBuffer(data, FRecordSize);
}

void TTypedFile::WriteRecords(int64_t n, const QByteArray &bytes)
{
    if (!FStream)
        throw EWriteError(QStringLiteral("File not open: %1").arg(FFileName));
    if (n < 0)
        throw EWriteError(QStringLiteral("Record %1 of %2 does not exist").arg(n).arg(FFileName));
    const int64_t count = bytes.size() / FRecordSize * FRecordSize;
    if (Held())
        WriteHeld(n * FRecordSize, bytes.constData(), count);
    else
        FStream->WriteAt(n * FRecordSize, bytes.constData(), count);
}

void TTypedFile::Truncate(int64_t n)
{
    if (!FStream)
        throw EWriteError(QStringLiteral("File not open: %1").arg(FFileName));
    const int64_t size = std::max<int64_t>(n, 0) * FRecordSize;
    if (Held()) {
        WriteBack();
        DropPages();
        FHeldSize = size;
    }
    FStream->SetSize(size);
}

// ---- Holding ----

void TTypedFile::Hold()
{
    if (!FStream)
        throw EReadError(QStringLiteral("File not open: %1").arg(FFileName));
    if (FHolds++ == 0) {
        FHeldSize = FStream->Size();
        heldFiles.push_back(this);
    }
}

void TTypedFile::Release()
{
    if (FHolds == 0 || --FHolds > 0)
        return;
    forget(this);
    // The pages go whether or not they could be written.
    struct TDrop {
        TTypedFile &F;
        ~TDrop() { F.DropPages(); }
    } drop{*this};
    WriteBack();
}

void TTypedFile::WriteBack()
{
    if (!FStream)
        return;
    for (size_t index = 0; index < FPages.size(); ++index) {
        TPage &page = FPages[index];
        if (!page.Data || page.DirtyFrom >= page.DirtyTo)
            continue;
        // Consecutive pages changed from edge to edge go in one write,
        // gathered from the pages where they stand.
        size_t last = index;
        while (last + 1 < FPages.size() && FPages[last].DirtyTo == PageBytes && FPages[last + 1].Data
               && FPages[last + 1].DirtyFrom == 0 && FPages[last + 1].DirtyTo > 0)
            ++last;
        const int64_t start = int64_t(index) * PageBytes + page.DirtyFrom;
        std::vector<TFileStream::TPiece> run;
        run.reserve(last - index + 1);
        for (size_t k = index; k <= last; ++k)
            run.push_back({FPages[k].Data.get() + FPages[k].DirtyFrom, FPages[k].DirtyTo - FPages[k].DirtyFrom});
        FStream->WriteAt(start, run);
        for (size_t k = index; k <= last; ++k)
            FPages[k].DirtyFrom = FPages[k].DirtyTo = 0;
        index = last;
    }
}

void TTypedFile::TrimHeld()
{
    if (FPagesHeld < BudgetPages)
        return;
    WriteBack();
    DropPages();
}

void TTypedFile::Abandon()
{
    DropPages();
    if (FStream && Held())
        FHeldSize = FStream->Size() / FRecordSize * FRecordSize;
}

void TTypedFile::DropPages()
{
    FPages.clear();
    FPages.shrink_to_fit();
    FPagesHeld = 0;
}

TTypedFile::TPage &TTypedFile::Page(int64_t index)
{
    if (size_t(index) >= FPages.size())
        FPages.resize(size_t(index) + 1);
    TPage &page = FPages[size_t(index)];
    if (!page.Data) {
        // Filled from the file, then with zeros; held once it is whole.
        auto data = std::make_unique_for_overwrite<char[]>(PageBytes);
        const int64_t read = FStream->ReadAt(index * PageBytes, data.get(), PageBytes);
        // A page that the file holds but that cannot be read whole fails as a
        // direct read would: zeros in its place would be written back over
        // the records.
        if (read < std::clamp<int64_t>(FStream->Size() - index * PageBytes, 0, PageBytes))
            throw EReadError(QStringLiteral("Stream read error"));
        std::memset(data.get() + read, 0, size_t(PageBytes - read));
        page.Data = std::move(data);
        ++FPagesHeld;
    }
    return page;
}

void TTypedFile::ReadHeld(int64_t pos, char *buffer, int64_t count)
{
    // Pages held give the bytes at once; otherwise the file, which holds
    // what the pages not held had, with the pages held laid over it. A read
    // loads no page: random reads over a large file (the probes for a free
    // element number) would crowd out the pages being written.
    const int64_t first = pos / PageBytes, last = (pos + count - 1) / PageBytes;
    for (int64_t index = first; index <= last; ++index) {
        if (size_t(index) >= FPages.size() || !FPages[size_t(index)].Data) {
            if (ReadRecords(pos / FRecordSize, count / FRecordSize, buffer) * FRecordSize < count)
                throw EReadError(QStringLiteral("Stream read error"));
            return;
        }
    }
    while (count > 0) {
        const int64_t index = pos / PageBytes, at = pos % PageBytes;
        const int64_t n = std::min<int64_t>(count, PageBytes - at);
        std::memcpy(buffer, FPages[size_t(index)].Data.get() + at, size_t(n));
        pos += n;
        buffer += n;
        count -= n;
    }
}

void TTypedFile::WriteHeld(int64_t pos, const char *buffer, int64_t count)
{
    if (FPagesHeld >= BudgetPages && !inCheckpoint) {
        // A pass with a checkpoint writes back between two of its elements,
        // so that no element reaches the disk half made; what this file's
        // records point into goes first then. A pass whose checkpoint does
        // not come (one that adds no elements) runs it here, far past the
        // budget.
        if (!RequestHeldCheckpoint()) {
            WriteBack();
            DropPages();
        } else if (FPagesHeld >= BudgetStretch * BudgetPages) {
            RunHeldCheckpoint();
        }
    }
    FHeldSize = std::max(FHeldSize, pos + count);
    while (count > 0) {
        const int64_t index = pos / PageBytes, at = pos % PageBytes;
        const int64_t n = std::min<int64_t>(count, PageBytes - at);
        TPage &page = Page(index);
        std::memcpy(page.Data.get() + at, buffer, size_t(n));
        if (page.DirtyFrom >= page.DirtyTo) {
            page.DirtyFrom = int(at);
            page.DirtyTo = int(at + n);
        } else {
            page.DirtyFrom = std::min(page.DirtyFrom, int(at));
            page.DirtyTo = std::max(page.DirtyTo, int(at + n));
        }
        pos += n;
        buffer += n;
        count -= n;
    }
}
