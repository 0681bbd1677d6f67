#pragma once
// A file of fixed-size records (the element records, the knowledge tree, the
// workload), opened for reading and writing. Records are numbered from 0 and
// handed over as their raw bytes; the callers decode them field by field.
//
// A pass over many records can hold the file in memory (Hold ... Release,
// nested): meanwhile reads and writes work on the file's pages in memory, and
// the changed stretches reach the file in long runs - when the outermost hold
// ends, when the pages held pass a budget (in a pass with a checkpoint, at
// the pass's next checkpoint, HeldFiles.h), on WriteBack and when the file
// closes. The file then holds byte for byte what the same writes made one by
// one leave; a process that dies while it holds pages loses the writes not
// yet written back (the open after an unclean close puts the collection
// right).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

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

    // Opens the file for reading and writing (closing whatever was open),
    // with the share mode of TFileStream (fmShareCompat by default). Throws
    // EFOpenError.
    void Open(const QString &fileName, uint16_t share = 0);
    // Writes back what is held, then closes.
    void Close();

    // The number of whole records.
    int64_t RecordCount() const;
    // Reads record n; throws EReadError beyond the end.
    QByteArray ReadRecord(int64_t n);
    // The same into buffer, which has room for one record (a pass over many
    // records spares an allocation per record).
    void ReadRecord(int64_t n, char *buffer);
    // Reads up to count records from record n on in one pass (fewer at the
    // end of the file; only whole records).
    QByteArray ReadRecords(int64_t n, int64_t count);
    // The same into buffer, which has room for count records; returns the
    // number of whole records read. Several threads may read so at once
    // while nobody writes.
    int64_t ReadRecords(int64_t n, int64_t count, char *buffer) const;
    // Writes record n (the bytes cut or padded with zeros to the record size);
    // a record past the end extends the file. Throws EWriteError.
    void WriteRecord(int64_t n, const QByteArray &bytes);
    // Writes the one record at data (RecordSize() bytes) as record n.
    void WriteRecord(int64_t n, const char *data);
    // Writes the whole records of bytes from record n on (the rest of bytes
    // is not written). Throws EWriteError.
    void WriteRecords(int64_t n, const QByteArray &bytes);
    // Cuts the file to n records.
    void Truncate(int64_t n);

    // ---- Holding the file in memory ----
    void Hold();
    void Release();
    bool Held() const { return FHolds > 0; }
    // Writes the changed stretches of the pages held to the file (the pages
    // stay held). Throws EWriteError.
    void WriteBack();
    // Writes back and lets go of the pages when they passed their budget.
    // Throws EWriteError.
    void TrimHeld();
    // Lets go of the pages held without writing them: the file reads as the
    // disk holds it (whole records), and stays held. For a pass whose writes
    // failed, so that nothing more of it reaches the disk.
    void Abandon();
    static constexpr int PageBytes = 1 << 16;
    // The pages held at most before they are written back and let go (the
    // tests that stop a pass midway lower it).
    static inline int BudgetPages = 512;
    // Past this many times the budget a file held in a pass whose checkpoint
    // has not come writes back at once (a pass that adds no elements).
    static constexpr int BudgetStretch = 4;

private:
    struct TPage {
        std::unique_ptr<char[]> Data;
        // The changed stretch [DirtyFrom, DirtyTo); empty when equal.
        int DirtyFrom = 0, DirtyTo = 0;
    };
    // The page, read from the file when it is not held yet.
    TPage &Page(int64_t index);
    void ReadHeld(int64_t pos, char *buffer, int64_t count);
    void WriteHeld(int64_t pos, const char *buffer, int64_t count);
    // Lets go of every page (after WriteBack).
    void DropPages();
    int64_t Size() const;

    int FRecordSize;
    QString FFileName;
    std::unique_ptr<TFileStream> FStream;
    int FHolds = 0;
    // The pages held, by index (null: not held), their number, and the size
    // of the file with the writes held.
    std::vector<TPage> FPages;
    int FPagesHeld = 0;
    int64_t FHeldSize = 0;
};
