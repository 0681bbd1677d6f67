#pragma once
// A file stream with share modes. fmShareExclusive holds an exclusive lock on
// the open file for as long as the stream lives, so that a second open of the
// same file, by this process or another, fails with a sharing error; the other
// modes hold a shared lock, so that they fail while an exclusive holder exists.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

enum TFileMode : uint16_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00, // create or truncate, read/write, exclusive
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TFileStream {
public:
    // Throws EFOpenError (or EFCreateError with fmCreate) with the reason; a
    // sharing conflict gives "... being used by another process".
    TFileStream(const QString &fileName, uint16_t mode);
    ~TFileStream();
    TFileStream(const TFileStream &) = delete;
    TFileStream &operator=(const TFileStream &) = delete;

    const QString &FileName() const { return FFileName; }

    // Reads up to count bytes; returns how many were read.
    int64_t Read(void *buffer, int64_t count);
    // Reads exactly count bytes or throws EReadError.
    void ReadBuffer(void *buffer, int64_t count);
    // Reads up to count bytes from pos on, leaving the position alone;
    // returns how many were read. Several threads may read so at once.
    int64_t ReadAt(int64_t pos, void *buffer, int64_t count) const;
    QByteArray ReadBytes(int64_t count);
    int64_t Write(const void *buffer, int64_t count);
    // Writes exactly count bytes at pos, leaving the position alone, or
    // throws EWriteError.
    void WriteAt(int64_t pos, const void *buffer, int64_t count);
    // Writes the pieces one after the other from pos on, in as few calls as
    // the system allows, leaving the position alone, or throws EWriteError.
    struct TPiece {
        const char *Data;
        int64_t Count;
    };
    void WriteAt(int64_t pos, const std::vector<TPiece> &pieces);
    // Writes exactly count bytes or throws EWriteError.
    void WriteBuffer(const void *buffer, int64_t count);
    void WriteBytes(const QByteArray &data) { WriteBuffer(data.constData(), data.size()); }

    int64_t Seek(int64_t offset, TSeekOrigin origin);
    int64_t Position() const;
    void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
    int64_t Size() const;
    void SetSize(int64_t size);
    // Pushes written data to the disk.
    void Flush();

    int Handle() const { return FHandle; }

private:
    QString FFileName;
    int FHandle = -1;
};

// True when the file exists and is held with an exclusive lock by someone
// (tested with a second descriptor and a lock that is released at once).
bool FileIsLocked(const QString &fileName);
