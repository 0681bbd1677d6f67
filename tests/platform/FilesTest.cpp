/*
 * Checks the building blocks for reading and writing files: streams with share modes,
 * little-endian records, rewriting a file without risk to its old content, the Windows-1252
 * conversion and rounding. The file tests work in a temporary directory of their own and mostly
 * compare exact bytes. Locks and open positions belong to a stream object, so the blocks and
 * temporaries that end a stream early are part of what is tested. The record tests write fields in
 * sequence, or after a seek, and compare the bytes or read them back in the same order.
 */
#include "platform/AnsiCodec.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives the same empty result as an empty one, so compare only with
// content that is not empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(FileStream, SecondExclusiveOpenFailsUntilFirstCloses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.kno");
    {
        // The block closes the creating stream, so its own lock cannot disturb the opens that
        // follow.
        TFileStream create(path, fmCreate);
        create.WriteBytes("header");
    }
    // Held by pointer so that the test can close it midway with reset.
    auto first = std::make_unique<TFileStream>(path, fmOpenReadWrite | fmShareExclusive);
    EXPECT_TRUE(FileIsLocked(path));
    try {
        TFileStream second(path, fmOpenReadWrite | fmShareExclusive);
        FAIL() << "second exclusive open succeeded";
    } catch (const EFOpenError &e) {
        EXPECT_TRUE(e.Message().contains("being used by another process")) << e.what();
    }
    // Even a reader that denies nothing to others is refused while the exclusive stream is open.
    EXPECT_THROW(TFileStream(path, fmOpenRead | fmShareDenyNone), EFOpenError);

    // Another process is refused as well.
    const pid_t child = fork();
    // The child reports through its exit code: 7 for refused, 0 for opened. It leaves with _exit
    // so that it does not run the parent's cleanup, such as removing the temporary directory, or
    // the rest of the tests.
    if (child == 0) {
        try {
            TFileStream other(path, fmOpenReadWrite | fmShareExclusive);
            _exit(0);
        } catch (const EFOpenError &) {
            _exit(7);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 7);

    first.reset();
    EXPECT_FALSE(FileIsLocked(path));
    // A new stream starts at position 0, and the earlier opens for writing have not emptied the
    // file.
    TFileStream again(path, fmOpenReadWrite | fmShareExclusive);
    EXPECT_EQ(again.ReadBytes(6), QByteArray("header"));
}

TEST(FileStream, SharedOpensCoexistAndBlockExclusive)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.dat");
    // The temporary stream closes at the end of this statement, before the shared opens.
    TFileStream(path, fmCreate).WriteBytes("abc");
    TFileStream a(path, fmOpenRead | fmShareDenyNone);
    TFileStream b(path, fmOpenRead | fmShareDenyNone);
    EXPECT_EQ(a.Size(), 3);
    EXPECT_THROW(TFileStream(path, fmOpenReadWrite | fmShareExclusive), EFOpenError);
}

TEST(FileStream, ReadPastEndThrowsAndMissingFileReports)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.dat");
    TFileStream s(path, fmCreate);
    s.WriteBytes(QByteArray(10, 'x'));
    // Two of the ten bytes are left, so a read of four must throw instead of returning a part.
    s.SetPosition(8);
    char buf[4];
    EXPECT_THROW(s.ReadBuffer(buf, 4), EReadError);
    // Cutting the file to 4 bytes also leaves the position at 4, its new end.
    s.SetSize(4);
    EXPECT_EQ(s.Size(), 4);
    EXPECT_EQ(s.Position(), 4);
    try {
        TFileStream missing(dir.filePath("none.dat"), fmOpenRead);
        FAIL();
    } catch (const EFOpenError &e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot open file \"")) << e.what();
    }
}

// The low byte comes first: -2 as 16 bits is FFFE, stored as fe ff. With 1 + 2 + 4 bytes before it
// the double starts at offset 7, and the text at 15.
TEST(RecordAccess, FieldsAreLittleEndianAtTheirOffsets)
{
    TRecordWriter w;
    w.U8(0x12);
    w.I16(-2);
    w.U32(0x01020304);
    w.F64(1.5);
    // The text is shorter than its field and is filled up to four bytes with zeros.
    w.Bytes("ab", 4);
    const QByteArray &d = w.Data();
    ASSERT_EQ(d.size(), 1 + 2 + 4 + 8 + 4);
    EXPECT_EQ(d.mid(0, 7), QByteArray::fromHex("12feff04030201"));
    EXPECT_EQ(d.mid(15, 4), QByteArray("ab\0\0", 4));
    TRecordReader r(d);
    EXPECT_EQ(r.U8(), 0x12);
    EXPECT_EQ(r.I16(), -2);
    EXPECT_EQ(r.U32(), 0x01020304u);
    EXPECT_DOUBLE_EQ(r.F64(), 1.5);
    EXPECT_EQ(r.Bytes(4), QByteArray("ab\0\0", 4));
    EXPECT_FALSE(r.Overrun());
    // Reading up to the exact end is no overrun. A read beyond it returns 0 and sets the flag
    // instead of throwing, so callers have to ask for it.
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_TRUE(r.Overrun());
}

// A writer that reserves room holds only the bytes written, wherever the
// fields were placed: a gap left by a seek forward reads as zeros.
TEST(RecordAccess, AReservingWriterHoldsUpToTheFurthestByteWritten)
{
    // The argument is room set aside, not a length.
    TRecordWriter empty(64);
    EXPECT_TRUE(empty.Data().isEmpty());

    TRecordWriter w(16);
    w.U16(0x0102);
    EXPECT_EQ(w.Data(), QByteArray::fromHex("0201"));
    // Two bytes are written so far, so offsets 2 to 5 become the gap and the byte at 6 makes the
    // length 7.
    w.Seek(6);
    w.U8(0xFF);
    EXPECT_EQ(w.Data(), QByteArray::fromHex("02010000 0000ff"));
    // Going back overwrites in place and does not shorten the data.
    w.Seek(1);
    w.U8(0x33);
    EXPECT_EQ(w.Data(), QByteArray::fromHex("02330000 0000ff"));
    // Past the room reserved, after the bytes were taken once.
    w.Seek(20);
    // Four bytes at offset 20 end at 24, beyond the 16 reserved. The gap runs from 7 to 19, which
    // is 13 zeros.
    w.U32(0x0A0B0C0D);
    const QByteArray d = w.Data();
    ASSERT_EQ(d.size(), 24);
    EXPECT_EQ(d.mid(7, 13), QByteArray(13, '\0'));
    EXPECT_EQ(d.mid(20), QByteArray::fromHex("0d0c0b0a"));
}

// Pieces written at one place land one after the other, empty ones and
// more than one call of the system takes included.
TEST(FileStream, PiecesWrittenAtAPlaceFollowEachOther)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pieces.dat");
    QByteArray expected(10, 'x');
    std::vector<QByteArray> parts;
    // Lengths run from 1 to 5, with an empty piece wherever k % 7 is 3. For k = 4 the piece is
    // "eeeee", for k = 3 it is empty.
    for (int k = 0; k < 3000; ++k)
        parts.push_back(k % 7 == 3 ? QByteArray() : QByteArray(1 + k % 5, char('a' + k % 26)));
    // The pieces only point into parts, so parts must be complete before this loop and stay
    // unchanged until WriteAt has run.
    std::vector<TFileStream::TPiece> pieces;
    for (const QByteArray &part : parts) {
        pieces.push_back({part.constData(), part.size()});
        expected += part;
    }
    {
        TFileStream f(path, fmCreate);
        f.WriteBuffer(QByteArray(10, 'x').constData(), 10);
        f.WriteAt(10, pieces);
        // An empty list is allowed and leaves the size as it was.
        f.WriteAt(int64_t(expected.size()), std::vector<TFileStream::TPiece>{});
        EXPECT_EQ(f.Size(), expected.size());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
}

namespace {

QByteArray twoNumbers(uint32_t a, uint32_t b)
{
    TRecordWriter w;
    w.U32(a);
    w.U32(b);
    return w.Data();
}

} // namespace

TEST(RecordAccess, AReaderOverAReturnedRecordKeepsItsBytes)
{
    // The record is a temporary that ends with this statement, so the reader has to keep hold of
    // the bytes itself.
    TRecordReader r(twoNumbers(7, 9));
    // The next record of that size may take the memory the first one had.
    const QByteArray other = twoNumbers(0xAAAAAAAA, 0xBBBBBBBB);
    EXPECT_EQ(r.U32(), 7u);
    EXPECT_EQ(r.U32(), 9u);
    EXPECT_FALSE(r.Overrun());
    EXPECT_EQ(other.size(), 8);
}

// The callback fails after part of the new content is written. Its exception must reach the
// caller, with the old file untouched.
TEST(SafeWrite, FailedRewriteLeavesOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    RewriteFile(path, QByteArray("old content"));
    EXPECT_THROW(RewriteFile(path,
                             [](QIODevice &dev) {
                                 WriteAll(dev, "new conte");
                                 throw EWriteError("simulated device error");
                             }),
                 EWriteError);
    EXPECT_EQ(readAll(path), QByteArray("old content"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"list.txt"})); // no temporary left

    RewriteFile(path, QByteArray("new content"));
    EXPECT_EQ(readAll(path), QByteArray("new content"));
}

TEST(SafeWrite, ReadOnlyFileIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ro.txt");
    RewriteFile(path, QByteArray("keep"));
    // On POSIX, renaming a file over another asks for rights on the directory, not on the file
    // replaced. The refusal therefore has to come from a look at the file's own permissions.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
    EXPECT_THROW(RewriteFile(path, QByteArray("lost")), EFCreateError);
    EXPECT_EQ(readAll(path), QByteArray("keep"));
}

TEST(AnsiCodec, Windows1252RoundTrip)
{
    // Byte 80 is the euro sign and E9 is an accented e; the expected string spells both in UTF-8.
    EXPECT_EQ(AnsiToString(QByteArray("\x80\xe9", 2)), QString::fromUtf8("\xe2\x82\xac\xc3\xa9"));
    EXPECT_EQ(StringToAnsi(QString::fromUtf8("\xe2\x82\xac\xc3\xa9")), QByteArray("\x80\xe9", 2));
    // Outside the code page: one "?" per character, also for a surrogate pair.
    EXPECT_EQ(StringToAnsi(QString::fromUtf8("a\xd0\x96" "b\xf0\x9f\x98\x80" "c")), QByteArray("a?b?c"));
    // All 256 values must survive the round trip, including the few bytes to which Windows-1252
    // assigns no character.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    EXPECT_EQ(StringToAnsi(AnsiToString(all)), all);
}

// A half goes to the even side, so 2.5 gives 2 but 3.5 gives 4, the same for negative values.
// Anything off the exact half rounds to the nearest.
TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(-3.5), -4);
    EXPECT_EQ(Round(2.4999), 2);
    EXPECT_EQ(Round(2.5001), 3);
    // Trunc cuts towards zero; rounding down would give -3.
    EXPECT_EQ(Trunc(-2.7), -2);
}

} // namespace
