/*
 * Keeps a file of fixed-size records beside a registry's own files and ties its opening and
 * closing to theirs. The file class holds a TTypedFile from Open to Close; counting, reading and
 * writing throw outside that span. The registry class overrides OpenRegistryFiles and
 * CloseRegistryFiles, and only the bracket whose shut came back true acts on the record file.
 * Member data is read and written inside such brackets, with member n turned into record n - 1.
 */
#include "registries/RegistryRecordFile.h"

#include "core/files/Files.h"
#include "core/Messages.h"
#include "database/TypedFile.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"

#include <QFileInfo>

// ---- The file ----

TRegistryRecordFile::TRegistryRecordFile(const QString &folder, const QString &fileName, int recordSize)
    : FFolder(folder), FFileName(fileName), FRecordSize(recordSize)
{
}

// Defined here because the header only declares TTypedFile, and the unique_ptr needs the complete
// type to delete it.
TRegistryRecordFile::~TRegistryRecordFile() = default;

QString TRegistryRecordFile::Path() const
{
    return ResolvePathCase(FFolder + u'/' + FFileName);
}

bool TRegistryRecordFile::Exists() const
{
    return QFileInfo(Path()).isFile();
}

bool TRegistryRecordFile::CreateMissing()
{
    if (Exists())
        return false;
    // The stream is a temporary that ends with this statement, so the new file is closed again
    // before Open opens it.
    TFileStream(Path(), fmCreate);
    return true;
}

void TRegistryRecordFile::Open()
{
    if (Opened())
        return;
    CreateMissing();
    // Stored in FFile only once it is open: if opening throws, Opened still answers false.
    auto file = std::make_unique<TTypedFile>(FRecordSize);
    file->Open(Path());
    FFile = std::move(file);
}

void TRegistryRecordFile::Close()
{
    FFile.reset();
}

bool TRegistryRecordFile::Opened() const
{
    return FFile && FFile->IsOpen();
}

int64_t TRegistryRecordFile::Count() const
{
    if (!Opened())
        throw EReadError(QStringLiteral("File not open: ") + FFolder + u'/' + FFileName);
    return FFile->RecordCount();
}

QByteArray TRegistryRecordFile::Read(int64_t n)
{
    if (!Opened())
        throw EReadError(QStringLiteral("File not open: ") + FFolder + u'/' + FFileName);
    return FFile->ReadRecord(n);
}

void TRegistryRecordFile::Write(int64_t n, const QByteArray &bytes)
{
    if (!Opened())
        throw EWriteError(QStringLiteral("File not open: ") + FFolder + u'/' + FFileName);
    FFile->WriteRecord(n, bytes);
}

void TRegistryRecordFile::PadTo(int64_t count, const QByteArray &record)
{
    // With 3 records and a count of 5, records 3 and 4 are written; a file that is long enough
    // stays as it is.
    for (int64_t n = Count(); n < count; ++n)
        Write(n, record);
}

// ---- The registry ----

TRecordRegistry::TRecordRegistry(TRegistryType RType, const QString &filename, TDatabase *owner,
                                 const QString &recordFile, int recordSize, const QString &createFailure)
    : TRegistry(RType, filename, owner), FRecordFile(QFileInfo(GetRegistryFileName()).path(), recordFile, recordSize),
      FCreateFailure(createFailure)
{
}

TRecordRegistry::~TRecordRegistry()
{
    FRecordFile.Close();
}

void TRecordRegistry::OpenRegistryFiles(bool &shut)
{
    TRegistry::OpenRegistryFiles(shut);
    // With shut false an outer bracket already has the files in hand.
    if (!shut || FRecordFile.Opened())
        return;
    try {
        if (FRecordFile.CreateMissing())
            RecordFileCreated();
    } catch (const std::exception &e) {
        RegistryError(FCreateFailure + FRecordFile.Path(), &e);
        return;
    }
    try {
        FRecordFile.Open();
        const QByteArray padding = PaddingRecord();
        // Done at each outermost opening, so members added since then without a record get one
        // too.
        if (!padding.isEmpty())
            FRecordFile.PadTo(LastPosition, padding);
    } catch (const std::exception &e) {
        FRecordFile.Close();
        RegistryError(QStringLiteral("Cannot open /registry/") + FRecordFile.FileName(), &e);
    }
}

void TRecordRegistry::CloseRegistryFiles(bool shut)
{
    TRegistry::CloseRegistryFiles(shut);
    if (!shut)
        return;
    try {
        FRecordFile.Close();
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot close /registry/") + FRecordFile.FileName(), &e);
    }
}

bool TRecordRegistry::ReadMemberData(int &position, const QString &kind, const QString &failure, QByteArray &bytes)
{
    if (CheckPosition(position)) {
        position = 0;
        return false;
    }
    if (!kind.isEmpty() && IsDeleted(position)) {
        ErrorMsg(kind + QStringLiteral(" #") + QString::number(position) + QStringLiteral(" has been deleted"));
        position = 0;
        return false;
    }
    bool shut = false;
    try {
        OpenRegistryFiles(shut);
        // A member without a record has an empty one.
        const bool stored = position - 1 < FRecordFile.Count();
        // For member 5 in a file of 4 records, 4 < 4 fails: bytes is left alone and the result is
        // false, but position keeps its value, unlike after a refused position.
        if (stored)
            bytes = FRecordFile.Read(position - 1);
        CloseRegistryFiles(shut);
        return stored;
    } catch (const std::exception &e) {
        CloseRegistryFiles(shut);
        RegistryError(failure, &e);
        return false;
    }
}

void TRecordRegistry::WriteMemberData(int position, const QByteArray &bytes)
{
    bool shut = false;
    OpenRegistryFiles(shut);
    try {
        // A record file that can't be opened is reported by OpenRegistryFiles, not thrown, so the
        // state has to be checked here.
        if (!FRecordFile.Opened())
            throw EWriteError(QStringLiteral("Cannot open ") + FRecordFile.Path());
        FRecordFile.Write(position - 1, bytes);
    } catch (...) {
        CloseRegistryFiles(shut);
        throw;
    }
    CloseRegistryFiles(shut);
}

int TRecordRegistry::AddMemberWithData(QString name, bool query, int32_t slotData,
                                       const std::function<QByteArray(int position)> &record, const QString &failure)
{
    if (!GetUniqueName(name, query))
        return 0;
    bool shut = false;
    try {
        // The outer bracket keeps the files open from adding the member to writing its record; the
        // bracket inside WriteMemberData then leaves them open.
        OpenRegistryFiles(shut);
        const int position = AddMember(name);
        if (position != 0) {
            if (slotData != 0)
                SetSlotData(position, slotData);
            WriteMemberData(position, record(position));
        }
        CloseRegistryFiles(shut);
        return position;
    } catch (const std::exception &e) {
        CloseRegistryFiles(shut);
        ErrorMsgExc(failure + name, &e);
        return 0;
    }
}
