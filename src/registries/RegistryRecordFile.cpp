#include "registries/RegistryRecordFile.h"

#include "core/Files.h"
#include "database/TypedFile.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"

#include <QFileInfo>

TRegistryRecordFile::TRegistryRecordFile(const QString &folder, const QString &fileName, int recordSize)
    : FFolder(folder), FFileName(fileName), FRecordSize(recordSize)
{
}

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
    TFileStream(Path(), fmCreate);
    return true;
}

void TRegistryRecordFile::Open()
{
    if (Opened())
        return;
    CreateMissing();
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
