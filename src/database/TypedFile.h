#pragma once
// A file of fixed-size records (the element records, the knowledge tree, the
// workload), opened for reading and writing. Records are numbered from 0 and
// handed over as their raw bytes; the callers decode them field by field.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class TFileStream;

class TTypedFile {
public:
    explicit TTypedFile(int recordSize);
    ~TTypedFile();
    TTypedFile(const TTypedFile &) = delete;
    TTypedFile &operator=(const TTypedFile &) = delete;

    int RecordSize() const { return FRecordSize; }
    const QString &FileName() const { return FFileName; }
    bool IsOpen() const { return FStream != nullptr; }

    // Opens the file for reading and writing (closing whatever was open).
    // Throws EFOpenError.
    void Open(const QString &fileName);
    void Close();

    // The number of whole records.
    int64_t RecordCount() const;
    // Reads record n; throws EReadError beyond the end.
    QByteArray ReadRecord(int64_t n);
    // Reads up to count records from record n on in one pass (fewer at the
    // end of the file; only whole records).
    QByteArray ReadRecords(int64_t n, int64_t count);
    // The same into buffer, which has room for count records; returns the
    // number of whole records read. Several threads may read so at once.
    int64_t ReadRecords(int64_t n, int64_t count, char *buffer) const;
    // Writes record n (the bytes cut or padded with zeros to the record size);
    // a record past the end extends the file. Throws EWriteError.
    void WriteRecord(int64_t n, const QByteArray &bytes);
    // Cuts the file to n records.
    void Truncate(int64_t n);

private:
    int FRecordSize;
    QString FFileName;
    std::unique_ptr<TFileStream> FStream;
};
