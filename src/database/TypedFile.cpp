#include "database/TypedFile.h"

#include "platform/Exceptions.h"
#include "platform/FileStream.h"

#include <algorithm>

TTypedFile::TTypedFile(int recordSize) : FRecordSize(recordSize) {}

TTypedFile::~TTypedFile() = default;

void TTypedFile::Open(const QString &fileName)
{
    Close();
    FStream = std::make_unique<TFileStream>(fileName, fmOpenReadWrite);
    FFileName = fileName;
}

void TTypedFile::Close()
{
    FStream.reset();
}

int64_t TTypedFile::RecordCount() const
{
    if (!FStream)
        throw EReadError(QStringLiteral("File not open: %1").arg(FFileName));
    return FStream->Size() / FRecordSize;
}

QByteArray TTypedFile::ReadRecord(int64_t n)
{
    if (!FStream)
        throw EReadError(QStringLiteral("File not open: %1").arg(FFileName));
    if (n < 0)
        throw EReadError(QStringLiteral("Record %1 of %2 does not exist").arg(n).arg(FFileName));
    FStream->SetPosition(n * FRecordSize);
    QByteArray bytes(FRecordSize, '\0');
    FStream->ReadBuffer(bytes.data(), FRecordSize);
    return bytes;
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
    return FStream->ReadAt(n * FRecordSize, buffer, count * FRecordSize) / FRecordSize;
}

void TTypedFile::WriteRecord(int64_t n, const QByteArray &bytes)
{
    if (!FStream)
        throw EWriteError(QStringLiteral("File not open: %1").arg(FFileName));
    if (n < 0)
        throw EWriteError(QStringLiteral("Record %1 of %2 does not exist").arg(n).arg(FFileName));
    QByteArray record = bytes.left(FRecordSize);
    record.resize(FRecordSize, '\0');
    FStream->SetPosition(n * FRecordSize);
    FStream->WriteBuffer(record.constData(), FRecordSize);
}

void TTypedFile::Truncate(int64_t n)
{
    if (!FStream)
        throw EWriteError(QStringLiteral("File not open: %1").arg(FFileName));
    FStream->SetSize(std::max<int64_t>(n, 0) * FRecordSize);
}
