/*
 * Wraps a POSIX descriptor and uses an advisory flock for the share modes. The constructor opens
 * and locks the file and the destructor closes it, so the lock lives as long as the object. Read,
 * Write and Seek share the descriptor's one position, while ReadAt and WriteAt carry their own.
 * Transfers loop over partial and interrupted system calls; Read and Write report a short count,
 * which ReadBuffer and WriteBuffer turn into an exception.
 */
#include "platform/FileStream.h"

#include "platform/Exceptions.h"

#include <QFile>
#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

QString reason(int err)
{
    if (err == EWOULDBLOCK)
        return QStringLiteral("The process cannot access the file because it is being used by another process");
    switch (err) {
    case ENOENT:
        return QStringLiteral("The system cannot find the file specified");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("Access is denied");
    case EISDIR:
        return QStringLiteral("The file is a folder");
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

// Both texts go in through one arg call, so a "%2" inside the file name is not taken for the place
// of the reason.
[[noreturn]] void throwOpenError(const QString &fileName, bool create, int err)
{
    if (create)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason(err)));
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason(err)));
}

} // namespace

// The high byte of mode selects creation, the low two bits the access, 0x00F0 the sharing:
// fmOpenReadWrite | fmShareExclusive is 0x0012 and gives O_RDWR with LOCK_EX. FHandle is set last;
// a constructor that throws runs no destructor, so each failure after the open closes the
// descriptor itself.
TFileStream::TFileStream(const QString &fileName, uint16_t mode) : FFileName(fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    const bool create = (mode & 0xFF00) == fmCreate;
    // Keeps a program started from this one from inheriting the descriptor, which would hold the
    // lock on after the stream is closed.
    int flags = O_CLOEXEC;
    if (create)
        flags |= O_RDWR | O_CREAT;
    else
        switch (mode & 0x0003) {
        case fmOpenWrite: flags |= O_WRONLY; break;
        case fmOpenReadWrite: flags |= O_RDWR; break;
        default: flags |= O_RDONLY; break;
        }
    const int fd = ::open(path.constData(), flags, 0644);
    if (fd < 0)
        throwOpenError(fileName, create, errno);
    const bool exclusive = create || (mode & 0x00F0) == fmShareExclusive;
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        // Saved first, because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        throwOpenError(fileName, create, err);
    }
    // Truncate only once the lock is ours, so that a refused create loses nothing.
    if (create && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        throwOpenError(fileName, true, err);
    }
    FHandle = fd;
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle); // closing the descriptor releases its lock
}

namespace {
// Reads until count bytes are in, the end comes or an error stops it;
// readSome(at, bytes, done) reads up to bytes into at, the done-th byte on.
template <class ReadSome>
int64_t readFully(void *buffer, int64_t count, ReadSome readSome)
{
    auto *p = static_cast<char *>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = readSome(p + done, static_cast<size_t>(count - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file. An error ends the loop too, and the caller sees only a
        // count below what it asked for.
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}
} // namespace

int64_t TFileStream::Read(void *buffer, int64_t count)
{
    return readFully(buffer, count, [this](char *at, size_t bytes, int64_t) { return ::read(FHandle, at, bytes); });
}

int64_t TFileStream::ReadAt(int64_t pos, void *buffer, int64_t count) const
{
    return readFully(buffer, count, [this, pos](char *at, size_t bytes, int64_t done) {
        return ::pread(FHandle, at, bytes, off_t(pos + done));
    });
}

void TFileStream::ReadBuffer(void *buffer, int64_t count)
{
    if (Read(buffer, count) != count)
        throw EReadError(QStringLiteral("Stream read error"));
}

QByteArray TFileStream::ReadBytes(int64_t count)
{
    QByteArray out(count, Qt::Uninitialized);
    // Cuts off the uninitialized tail when the file ended early: asked for 100 with 30 left, the
    // result has 30 bytes.
    out.resize(Read(out.data(), count));
    return out;
}

int64_t TFileStream::Write(const void *buffer, int64_t count)
{
    const auto *p = static_cast<const char *>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(FHandle, p + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

void TFileStream::WriteAt(int64_t pos, const void *buffer, int64_t count)
{
    const auto *p = static_cast<const char *>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(FHandle, p + done, static_cast<size_t>(count - done), off_t(pos + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EWriteError(QStringLiteral("Stream write error"));
        done += n;
    }
}

void TFileStream::WriteAt(int64_t pos, const std::vector<TPiece> &pieces)
{
    std::vector<iovec> rest;
    rest.reserve(pieces.size());
    // Empty pieces are left out: a call with only empty ones left would return 0, which counts as
    // a failure below.
    for (const TPiece &piece : pieces)
        if (piece.Count > 0)
            rest.push_back({const_cast<char *>(piece.Data), size_t(piece.Count)});
    size_t first = 0;
    while (first < rest.size()) {
        const int count = int(std::min<size_t>(rest.size() - first, IOV_MAX));
        const ssize_t n = ::pwritev(FHandle, rest.data() + first, count, off_t(pos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EWriteError(QStringLiteral("Stream write error"));
        pos += n;
        // Past the pieces written whole, into the one written in part.
        for (size_t left = size_t(n); left > 0;) {
            // With pieces of 4 and 6 bytes and n = 7, the first pass uses up piece 0, the second
            // takes 3 bytes of piece 1 and leaves its last 3 for the next pwritev.
            iovec &piece = rest[first];
            const size_t taken = std::min(left, piece.iov_len);
            piece.iov_base = static_cast<char *>(piece.iov_base) + taken;
            piece.iov_len -= taken;
            left -= taken;
            if (piece.iov_len == 0)
                ++first;
        }
    }
}

void TFileStream::WriteBuffer(const void *buffer, int64_t count)
{
    if (Write(buffer, count) != count)
        throw EWriteError(QStringLiteral("Stream write error"));
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                       : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                          : SEEK_END;
    const off_t r = ::lseek(FHandle, offset, whence);
    if (r < 0)
        throw EReadError(QStringLiteral("Stream seek error"));
    return r;
}

int64_t TFileStream::Position() const
{
    return ::lseek(FHandle, 0, SEEK_CUR);
}

int64_t TFileStream::Size() const
{
    struct stat st {};
    if (::fstat(FHandle, &st) != 0)
        return 0;
    return st.st_size;
}

void TFileStream::SetSize(int64_t size)
{
    if (::ftruncate(FHandle, size) != 0)
        throw EWriteError(QStringLiteral("Stream write error"));
    // After a cut the position may lie past the new end, and a write there would leave a gap of
    // zeros. Growing the file does not move it.
    if (Position() > size)
        Seek(size, TSeekOrigin::soBeginning);
}

void TFileStream::Flush()
{
    // EINVAL means that this kind of file cannot be synced, so it is not reported as a write
    // error.
    if (::fsync(FHandle) != 0 && errno != EINVAL)
        throw EWriteError(QStringLiteral("Stream write error"));
}

bool FileIsLocked(const QString &fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A flock lock belongs to the open file, not to the process, so this fresh descriptor also
    // conflicts with a stream held by this same process.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // releases the test lock, if it was taken
    return locked;
}
