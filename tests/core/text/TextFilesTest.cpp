/*
 * Checks functions that read, write, decode and rewrite text files, comparing the bytes on disk,
 * the decoded text and the messages shown. The usual path is to put bytes into a temporary folder
 * with a plain QFile helper, call the function and read the file back with another plain helper,
 * so that the expected result does not depend on the code being tested. One fixture supplies the
 * folder and a recorder of messages; a second, derived from it, adds an open collection, a fixed
 * clock and an author name. The ANSI code page, the clock and the interface state outlive a test,
 * so the fixtures put them back in TearDown. Many expected bytes hold only for code page 1252, for
 * example 0x80 for the euro sign.
 */
#include "core/text/TextFiles.h"

#include "core/text/HtmlReplace.h"
#include "core/text/HtmlText.h"
#include "core/text/StoredPages.h"
#include "core/InterfaceState.h"
#include "core/text/ListText.h"
#include "core/dialogs/ProgressBox.h"
#include "platform/AnsiCodec.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"
#include "support/TestPrinters.h"
#include "support/Unprivileged.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Gives empty bytes both for an empty file and for one that cannot be opened. A test that must
// tell the two apart asks QFileInfo as well.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates a file that is already there, so a name can be used again within a test. The ASSERT
// macros need a function returning void, and on failure they leave only this helper: the calling
// test records the failure and goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Takes the write permission away but leaves the content readable. This is enough to make the
// program's own reads and writes fail, while readFile can still check afterwards that nothing was
// changed.
void makeReadOnly(const QString &path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

// GoogleTest builds a new fixture object for every test, so each one starts with an empty folder
// and a message count of 0. The folder is deleted with its content when the object goes.
class TextFilesTest : public ::testing::Test {
protected:
    // One test switches the code page to 65001 in the middle of its body. A failed ASSERT there
    // would return before the switch back, but TearDown still runs, so later tests get 1252 again.
    void TearDown() override { SetAnsiCodePage(1252); }
    QString path(const QString &name) const { return dir.path() + "/" + name; }
    // Returns the full path so that a call can stand directly as the argument of the function
    // being tested.
    QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString p = path(name);
        writeFile(p, bytes);
        return p;
    }

    QTemporaryDir dir;
    TMessageRecorder boxes;
};

// ------------------------------------------------------------ whole files

TEST_F(TextFilesTest, ReadFileBytesGivesEveryByteOfTheFile)
{
    QByteArray all;
    // Every byte value occurs, including zero, CR and LF, and the sequence is stored twice. A
    // reader that stopped at a special byte or translated line ends would not return these 512
    // bytes.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString p = file("all.bin", all + all);
    // Both out parameters start with the opposite of what is expected, so the checks also prove
    // that the call sets them. Other tests use "stale" in the same way.
    bool failed = true;
    QByteArray data = "stale";
    ReadFileBytes(p, failed, data);
    EXPECT_FALSE(failed);
    EXPECT_EQ(data, all + all);
    EXPECT_EQ(ReadTextFile(p), all + all);

    // An empty file is a success. As a missing file gives empty data too, the failed flag is what
    // separates them.
    ReadFileBytes(file("empty.txt", ""), failed, data);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(TextFilesTest, AMissingFileFailsWithoutAMessage)
{
    bool failed = false;
    QByteArray data = "stale";
    ReadFileBytes(path("missing.txt"), failed, data);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_TRUE(ReadTextFile(path("missing.txt")).isEmpty());
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(TextFilesTest, AnUnreadableFileFailsWithTheReadingMessage)
{
    const QString p = file("locked.txt", "content");
    makeReadOnly(p);
    bool failed = false;
    QByteArray data = "stale";
    ReadFileBytes(p, failed, data);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(data.isEmpty());
    ASSERT_EQ(boxes.Shown(), 1);
    // The message is a heading, the path and then a further line. Comparing just the start leaves
    // the wording of that last part open.
    EXPECT_TRUE(boxes.Last().startsWith("Error reading text file:\r\n" + p + "\r\n")) << boxes.Last().toStdString();
}

// A file the learner hands over, and a file that may be one shipped with the
// program, is read with read access only: one marked read-only and one of
// another user (a licence text owned by root, as a package's files are) read
// as any other, where the program's own reads refuse them; what cannot be read
// is reported as the program's files are; the file stays as it was. The table
// runs as an unprivileged user, for whom the permission bits bind.
TEST_F(TextFilesTest, ALearnersFileNeedsOnlyReadAccess)
{
    // A true result ends this run of the body. Root passes the permission checks, so the cases
    // that expect a refusal mean something only for an ordinary user.
    if (RanAsUnprivilegedUser())
        return;
    const QString utf8Text = QStringLiteral("Größe der Straße\r\nΗ γλώσσα του Ομήρου\r\n日本語");
    const QString licence = QStringLiteral("/usr/share/common-licenses/GPL-3");
    // Comes back empty when the system has no such file; the loop then skips the licence cases.
    const QByteArray licenceBytes = readFile(licence);
    constexpr auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    constexpr auto readWrite = readOnly | QFile::WriteOwner;
    // Says where the file of a case comes from: none is made, one is written into the temporary
    // folder, or the system's own is used. The mode in the table is applied to written files
    // alone.
    enum Make { Missing, Written, Licence };
    const struct {
        const char *what;
        Make make;
        QByteArray bytes;
        QFileDevice::Permissions mode;
        TReadAccess access;
        bool failed;
        QString text;
    } cases[] = {
        {"missing", Missing, "", readWrite, raLearnersFile, true, ""},
        {"unreadable", Written, "secret", QFile::WriteOwner, raLearnersFile, true, ""},
        {"read-only", Written, "read-only notes", readOnly, raLearnersFile, false, "read-only notes"},
        {"read-only, the program's read", Written, "read-only notes", readOnly, raProgramFile, true, ""},
        {"read-only, a shipped file's read", Written, "read-only notes", readOnly, raShippedFile, false,
         "read-only notes"},
        {"empty", Written, "", readOnly, raLearnersFile, false, ""},
        {"UTF-8", Written, utf8Text.toUtf8(), readOnly, raLearnersFile, false, utf8Text},
        {"UTF-8 with its mark", Written, "\xEF\xBB\xBF" + utf8Text.toUtf8(), readWrite, raLearnersFile, false,
         utf8Text},
        {"8-bit", Written, "Gr\xF6\xDF" "e der Stra\xDF" "e", readOnly, raLearnersFile, false,
         QStringLiteral("Größe der Straße")},
        {"another user's", Licence, licenceBytes, readOnly, raLearnersFile, false, QString::fromUtf8(licenceBytes)},
        {"another user's, the program's read", Licence, licenceBytes, readOnly, raProgramFile, true, ""},
        {"another user's, a shipped file's read", Licence, licenceBytes, readOnly, raShippedFile, false,
         QString::fromUtf8(licenceBytes)},
        {"unreadable, a shipped file's read", Written, "secret", QFile::WriteOwner, raShippedFile, true, ""},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a name of its own, because a file left read-only by an earlier case
        // could not be opened for writing again.
        QString p = path(QStringLiteral("case%1.txt").arg(++n));
        if (c.make == Written) {
            writeFile(p, c.bytes);
            // The mode follows the writing, as a read-only file would refuse the content.
            ASSERT_TRUE(QFile::setPermissions(p, c.mode));
        } else if (c.make == Licence) {
            // A system without the licence texts has no such file.
            if (licenceBytes.isEmpty())
                continue;
            p = licence;
            // The refused read of the licence proves something only if this user really lacks
            // write access to it, so that is checked first.
            ASSERT_NE(::access(QFile::encodeName(p).constData(), W_OK), 0) << "the test's user may write the licence";
        }
        // Compared again after the reads: a read must not gain access by changing the file's
        // permissions.
        const QFileDevice::Permissions before = QFile::permissions(p);
        // The recorder counts over the whole test, so each case measures from the number reached
        // before it.
        const int shown = boxes.Shown();
        bool failed = !c.failed;
        QByteArray data = "stale";
        ReadFileBytes(p, failed, data, c.access);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(data, c.failed ? QByteArray() : c.bytes);
        EXPECT_EQ(ReadTextFile(p, c.access), data);
        if (c.access == raLearnersFile) {
            EXPECT_EQ(ReadLearnersFile(p), data);
            EXPECT_EQ(ReadLearnersText(p), c.text);
        }
        // A missing file is no error; any other failure is reported at each
        // reading.
        const int reads = c.access == raLearnersFile ? 4 : 2;
        // With raLearnersFile the file is read four times, by ReadFileBytes, ReadTextFile,
        // ReadLearnersFile and ReadLearnersText; with another access just the first two run. An
        // unreadable learner's file therefore adds four messages, and a read-only file read as the
        // program's adds two.
        if (c.failed && c.make != Missing) {
            ASSERT_EQ(boxes.Shown(), shown + reads) << boxes.Texts.join("\n").toStdString();
            EXPECT_TRUE(boxes.Last().startsWith("Error reading text file:\r\n" + p + "\r\n"))
                << boxes.Last().toStdString();
        } else {
            EXPECT_EQ(boxes.Shown(), shown) << boxes.Texts.join("\n").toStdString();
        }
        if (c.make != Missing) {
            EXPECT_EQ(QFile::permissions(p), before);
        }
        // Failed cases are left out, since readFile cannot open a file without read permission
        // either and would return empty bytes.
        if (!c.failed) {
            EXPECT_EQ(readFile(p), c.bytes);
        }
    }
}

TEST_F(TextFilesTest, WriteStringToTextFileCreatesAndReplacesFiles)
{
    const QString p = path("out.txt");
    EXPECT_TRUE(WriteStringToTextFile(p, "first\r\nline"));
    EXPECT_EQ(readFile(p), "first\r\nline");
    // The length is given because the constructor would otherwise stop at the zero byte. The new
    // content is also shorter than the old, 2 bytes after 11, so any remainder of the first text
    // would show.
    EXPECT_TRUE(WriteStringToTextFile(p, QByteArray("\x00\xFF", 2)));
    EXPECT_EQ(readFile(p), QByteArray("\x00\xFF", 2));
    EXPECT_TRUE(WriteStringToTextFile(p, ""));
    // The size is asked of the file system, because readFile would return empty bytes for a file
    // that could not be opened too.
    EXPECT_EQ(QFileInfo(p).size(), 0);
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(TextFilesTest, WriteStringToTextFileFindsAFileSpelledInAnotherCase)
{
    const QString p = file("Page.HTM", "old");
    EXPECT_TRUE(WriteStringToTextFile(path("page.htm"), "new"));
    EXPECT_EQ(readFile(p), "new");
    // The write has to go into Page.HTM and not create a second file beside it. The check relies
    // on a file system that tells upper from lower case.
    EXPECT_FALSE(QFileInfo::exists(path("page.htm")));
}

TEST_F(TextFilesTest, FailedWritesReportAndLoseNothing)
{
    // With an empty path the message names the function, the path and the text. The text goes in
    // as ANSI bytes and is shown decoded, so byte E9 appears as é.
    EXPECT_FALSE(WriteStringToTextFile("", StringToAnsi(QString::fromUtf8("caf\u00e9"))));
    ASSERT_EQ(boxes.Shown(), 1);
    EXPECT_EQ(boxes.Last(), QString::fromUtf8("WriteStringToTextFile error\r\nFile=\r\nText=caf\u00e9"));

    // A read-only target is refused and reported, and its old content stays whole.
    const QString kept = file("kept.txt", "the old content");
    makeReadOnly(kept);
    EXPECT_FALSE(WriteStringToTextFile(kept, "new"));
    EXPECT_EQ(readFile(kept), "the old content");
    ASSERT_EQ(boxes.Shown(), 2);
    EXPECT_TRUE(boxes.Last().startsWith("Error writing to file:\r\n" + kept + "\r\n"));

    const QString nowhere = path("no/such/folder/x.txt");
    EXPECT_FALSE(WriteStringToTextFile(nowhere, "x"));
    EXPECT_TRUE(boxes.Last().startsWith("Error writing to file:\r\n" + nowhere));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.txt"}); // no temporary file left
}

// --------------------------------------------------------------- encodings

struct MarkCase {
    QByteArray bytes;
    int encoding;
};

TEST_F(TextFilesTest, TextEncodingOfBytesReadsTheByteOrderMark)
{
    // A mark counts only when it is complete and at the very start: EF BB without BF, or FF alone,
    // gives teNoMark, and so does empty input.
    const MarkCase cases[] = {
        {"\xEF\xBB\xBFtext", teUTF8}, {"\xEF\xBB\xBF", teUTF8},    {"\xFF\xFE", teUTF16LE},
        {"\xFF\xFE\x41\x00", teUTF16LE}, {"\xFE\xFF\x00\x41", teUTF16BE}, {"", teNoMark},
        {"\xEF\xBB", teNoMark},       {"\xFF", teNoMark},          {"plain", teNoMark},
        {"\xBB\xEF\xFF", teNoMark},
    };
    for (const MarkCase &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(TextEncodingOfBytes(c.bytes), c.encoding);
    }
    EXPECT_EQ(boxes.Shown(), 0);
}

// All lines of a file read in its own encoding; Count adds up to the size.
QStringList readLines(const QString &p, int encoding)
{
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines;
    int64_t total = 0;
    // The loop ends only because every call takes at least one byte from the device, which the
    // check on count watches.
    while (!f.atEnd()) {
        int64_t count = -1;
        QString line = "stale";
        ReadEncodedTextLine(f, encoding, count, line);
        EXPECT_GT(count, 0);
        total += count;
        lines << line;
    }
    // The counts include what does not appear in the lines, such as line ends and byte-order
    // marks, so their sum has to equal the file size.
    EXPECT_EQ(total, f.size());
    return lines;
}

struct RoundTrip {
    const char *name;
    // Not used when utf8WithoutMark is set.
    int encoding;                      // written with EncodeText
    bool utf8WithoutMark;              // written as bare UTF-8 instead
    // What TextEncodingOfBytes reports for the written file. It looks at the mark alone, so bare
    // UTF-8 is expected as teNoMark, just like ANSI text.
    int detected;
};

class TextFileRoundTrip : public TextFilesTest, public ::testing::WithParamInterface<RoundTrip> {};

// Takes one text through the whole chain: encode, write, detect the encoding from the bytes, then
// read it back both line by line and as a whole.
TEST_P(TextFileRoundTrip, LinesComeBackAsWritten)
{
    const RoundTrip &c = GetParam();
    // Lines end with CR, one line end in every encoding (CR LF gives an
    // empty line too in 8-bit text); character 2 is a line break inside a
    // line.
    QString text = QString::fromUtf8("Z\u00fcrich \u20ac5, \u201cquoted\u201d\rline two") + QChar(LineBreakMark)
                   + "continued\r\rlast";
    // The line reader turns LineBreakMark into CR LF inside the line, and the two CRs in a row
    // give an empty line. DecodeText does neither: it must return the text with the mark and the
    // CRs as they were.
    QStringList expected = {QString::fromUtf8("Z\u00fcrich \u20ac5, \u201cquoted\u201d"),
                            "line two\r\ncontinued", "", "last"};
    // Code page 1252 has neither of these characters, so the ANSI case goes without them. U+1F600
    // takes a surrogate pair in UTF-16, which tests that two units stay together.
    if (c.encoding != teNoMark || c.utf8WithoutMark) {
        // Characters beyond the ANSI code page, also beyond 16 bits.
        text += QString::fromUtf8(" \u03a9 \U0001F600");
        expected.last() += QString::fromUtf8(" \u03a9 \U0001F600");
    }
    const QString p = path(c.name);
    ASSERT_TRUE(WriteStringToTextFile(p, c.utf8WithoutMark ? text.toUtf8() : EncodeText(text, c.encoding)));

    const int encoding = TextEncodingOfBytes(ReadTextFile(p));
    EXPECT_EQ(encoding, c.detected);
    EXPECT_EQ(readLines(p, encoding), expected);
    EXPECT_EQ(DecodeText(ReadTextFile(p)), text);
    EXPECT_EQ(boxes.Shown(), 0);
}

// GoogleTest allows only letters, digits and underscores in a test name, so the file name is cut
// at the dot: "utf8bom.txt" becomes "utf8bom".
INSTANTIATE_TEST_SUITE_P(Encodings, TextFileRoundTrip,
                         ::testing::Values(RoundTrip{"ansi.txt", teNoMark, false, teNoMark},
                                           RoundTrip{"utf8.txt", teNoMark, true, teNoMark},
                                           RoundTrip{"utf8bom.txt", teUTF8, false, teUTF8},
                                           RoundTrip{"utf16le.txt", teUTF16LE, false, teUTF16LE},
                                           RoundTrip{"utf16be.txt", teUTF16BE, false, teUTF16BE}),
                         [](const auto &info) { return std::string(info.param.name).substr(0, std::string(info.param.name).find('.')); });

TEST_F(TextFilesTest, EncodeTextWritesTheMarkAndTheBytes)
{
    const QString text = QString::fromUtf8("A\u00e9\u20ac");
    // The three characters differ in width: the euro sign is the one byte 80 in the code page, E2
    // 82 AC in UTF-8 and 20 AC in UTF-16BE.
    EXPECT_EQ(EncodeText(text, teNoMark), QByteArray("A\xE9\x80"));
    // The literal is split before the A because A is a hexadecimal digit and would otherwise be
    // taken into the escape \xBF.
    EXPECT_EQ(EncodeText(text, teUTF8), QByteArray("\xEF\xBB\xBF" "A\xC3\xA9\xE2\x82\xAC"));
    // The length is stated because the bytes contain zeros: 2 for the mark and 2 for each of three
    // characters make 8.
    EXPECT_EQ(EncodeText(text, teUTF16LE), QByteArray("\xFF\xFE\x41\x00\xE9\x00\xAC\x20", 8));
    EXPECT_EQ(EncodeText(text, teUTF16BE), QByteArray("\xFE\xFF\x00\x41\x00\xE9\x20\xAC", 8));
    // An encoding number that is not known falls back to UTF-8 without a mark.
    EXPECT_EQ(EncodeText(text, 9), text.toUtf8());
    EXPECT_EQ(DecodeText(QByteArray("\xFF\xFE\x41\x00\x42", 5)), "A"); // a last odd byte is dropped
}

TEST_F(TextFilesTest, ATextFileIsRewrittenInTheEncodingItHas)
{
    const QString text = QString::fromUtf8("Gr\u00f6\u00dfe \u03a9 \u65e5\u672c");
    // A rewrite keeps the kind of file it finds. Bare UTF-8 is recognised only by a valid
    // multi-byte sequence: plain ASCII gives teNoMark, and so does "Gr" followed by C3, a lead
    // byte with nothing after it.
    const struct {
        const char *what;
        QByteArray before;
        int encoding;
    } cases[] = {
        {"missing", QByteArray(), teNoMark},
        {"ASCII", "plain", teNoMark},
        {"ANSI", "Gr\xF6\xDF" "e", teNoMark},
        {"cut UTF-8", "Gr\xC3", teNoMark},
        {"UTF-8", "Gr\xC3\xB6\xC3\x9F" "e", teUTF8NoMark},
        {"UTF-8 mark", "\xEF\xBB\xBF" "plain", teUTF8},
        {"UTF-16", QByteArray("\xFF\xFEp\x00", 4), teUTF16LE},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RewriteEncodingOfBytes(c.before), c.encoding) << c.what;
        const QString p = path(QStringLiteral("sheet.css"));
        // All cases share one file name, so the file of the previous case has to go first. Empty
        // bytes stand for a missing file, and the rewrite must then create it.
        QFile::remove(p);
        if (!c.before.isEmpty())
            writeFile(p, c.before);
        ASSERT_TRUE(RewriteTextFile(p, text)) << c.what;
        // The new text has characters outside code page 1252. Comparing with EncodeText requires
        // the same bytes as a direct encoding, whatever that does with characters the target
        // cannot hold.
        EXPECT_EQ(readFile(p), EncodeText(text, c.encoding)) << c.what;
    }
    EXPECT_EQ(EncodeText(text, teUTF8NoMark), text.toUtf8());
    EXPECT_EQ(boxes.Shown(), 0);
}

struct LineCase {
    const char *what;
    QByteArray bytes;
    // Handed to the reader as it stands and not detected from the bytes, so a case can pair any
    // bytes with any encoding.
    int encoding;
    QStringList lines;
};

TEST_F(TextFilesTest, ReadEncodedTextLineSplitsAsEachEncodingSays)
{
    // In UTF-16 only CR followed by LF is joined, so LF CR ends two lines. An odd last byte
    // becomes a character here, "A" and a lone 42 giving "AB", whereas DecodeText drops it. With
    // teNoMark, C3 A9 reads as é because it is valid UTF-8; with teAnsi the same two bytes read as
    // two characters. In the 8-bit and UTF-8 cases a mark at the start of a line is removed, not
    // just one at the start of the file.
    const LineCase cases[] = {
        {"UTF-16LE: CR LF is one line end", QByteArray("A\0\r\0\n\0B\0", 8), teUTF16LE, {"A", "B"}},
        {"UTF-16BE", QByteArray("\xFE\xFF\0A\0\r\0\n\0B", 10), teUTF16BE, {"A", "B"}},
        {"UTF-16: LF CR is two", QByteArray("A\0\n\0\r\0B\0", 8), teUTF16LE, {"A", "", "B"}},
        {"UTF-16: a CR at the end", QByteArray("A\0\r\0", 4), teUTF16LE, {"A"}},
        {"UTF-16: an odd last byte stands alone", QByteArray("A\0B", 3), teUTF16LE, {"AB"}},
        {"UTF-16: a mark inside a line stays", QByteArray("A\0\xFF\xFE", 4), teUTF16LE, {QString("A") + QChar(0xFEFF)}},
        {"UTF-8: CR LF gives an empty line", "\xEF\xBB\xBFx\r\n", teUTF8, {"x", ""}},
        {"UTF-8: LF alone", "a\nb", teUTF8, {"a", "b"}},
        {"UTF-8: every line loses a mark", "a\n\xEF\xBB\xBF" "b", teUTF8, {"a", "b"}},
        {"UTF-8 text without a mark", "caf\xC3\xA9", teNoMark, {QString::fromUtf8("caf\u00e9")}},
        {"no mark: a mark at a line start goes too", "\xEF\xBB\xBFx\n\xEF\xBB\xBFy", teNoMark, {"x", "y"}},
        {"no mark: 8-bit text in the ANSI code page", "caf\xE9 \x80", teNoMark, {QString::fromUtf8("caf\u00e9 \u20ac")}},
        {"byte 2 adds CR LF", "a\x02" "b", teNoMark, {"a\r\nb"}},
        {"ANSI: a line that would be UTF-8 stays 8-bit", "\xEF\xBB\xBF\xC3\xA9\r\xE9", teAnsi,
         {QString::fromUtf8("\u00c3\u00a9"), QString::fromUtf8("\u00e9")}},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readLines(file("lines.txt", c.bytes), c.encoding), c.lines);
    }
}

// A learner's card file in each encoding the import accepts, with each line
// end: every line end ends a line. In 8-bit text CR LF gives the line and an
// empty one; in UTF-16 it is one line end.
TEST_F(TextFilesTest, EveryLineEndEndsALineInEveryEncoding)
{
    // The empty line in the middle shows whether a reader keeps empty lines apart from the ones
    // that CR LF adds.
    const QStringList lines = {QString::fromUtf8("Q: Stra\u00dfe?"), "A: street", "", QString::fromUtf8("Z\u00fcrich")};
    const struct {
        const char *name;
        int encoding; // written with EncodeText (-1: UTF-8 without a mark)
        int read;     // what TextEncodingOfContent tells
    } encodings[] = {
        {"ANSI", teNoMark, teAnsi},      {"UTF-8", -1, teNoMark},           {"UTF-8 with its mark", teUTF8, teUTF8},
        {"UTF-16LE", teUTF16LE, teUTF16LE}, {"UTF-16BE", teUTF16BE, teUTF16BE},
    };
    for (const auto &e : encodings)
        for (const QString end : {"\r\n", "\n", "\r"}) {
            SCOPED_TRACE(std::string(e.name) + " " + QString(end).toUtf8().toHex().toStdString());
            // For -1 this uses the fallback of EncodeText for unknown encodings, which writes
            // UTF-8 without a mark.
            const QByteArray bytes = EncodeText(lines.join(end), e.encoding);
            ASSERT_EQ(TextEncodingOfContent(bytes), e.read);
            QStringList expected = lines;
            // Outside UTF-16 each CR LF adds an empty line. Inserting from the back keeps the
            // remaining positions valid: the 4 lines become 7, and nothing follows the last one
            // because join puts no line end after it.
            if (end == "\r\n" && e.read != teUTF16LE && e.read != teUTF16BE)
                for (qsizetype i = expected.size() - 1; i > 0; --i)
                    expected.insert(i, QString());
            EXPECT_EQ(readLines(file("cards.txt", bytes), e.read), expected);
            // Decoding the whole content keeps the line ends as they were written; splitting them
            // is left to the line reader.
            EXPECT_EQ(DecodeText(bytes), lines.join(end));
        }
    EXPECT_EQ(boxes.Shown(), 0);
}

// A learner's text file is UTF-8 when all its bytes are, with or without the
// mark; otherwise all of it is 8-bit text in the ANSI code page, also a line
// whose bytes happen to be valid UTF-8 and a file that begins with the mark.
TEST_F(TextFilesTest, AFileIsUtf8OnlyWhenAllItsBytesAre)
{
    const struct {
        const char *what;
        QByteArray bytes;
        int encoding;
        const char *text; // UTF-8
    } cases[] = {
        {"UTF-8", "caf\xC3\xA9\r\nna\xC3\xAFve", teNoMark, "caf\u00e9\r\nna\u00efve"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" "caf\xC3\xA9", teUTF8, "caf\u00e9"},
        {"8-bit", "caf\xE9", teAnsi, "caf\u00e9"},
        {"8-bit with a line that reads as UTF-8", "\xC3\xA9t\xC3\xA9\r\nd\xE9j\xE0", teAnsi,
         "\u00c3\u00a9t\u00c3\u00a9\r\nd\u00e9j\u00e0"},
        {"8-bit after the UTF-8 mark", "\xEF\xBB\xBF" "caf\xE9 \x80", teAnsi, "caf\u00e9 \u20ac"},
        {"a UTF-8 sequence cut at the end", "caf\xC3", teAnsi, "caf\u00c3"},
        {"ASCII", "plain", teNoMark, "plain"},
        {"UTF-16 by its mark", QByteArray("\xFF\xFE\xE9\0", 4), teUTF16LE, "\u00e9"},
    };
    // A UTF-16 mark decides before the UTF-8 check: FF FE E9 00 is not valid UTF-8 and still gives
    // teUTF16LE. A UTF-8 mark does not decide by itself: with a later byte E9 the file becomes
    // teAnsi, and the mark is still left out of the text.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextEncodingOfContent(c.bytes), c.encoding);
        EXPECT_EQ(DecodeText(c.bytes), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(EncodeText(QString::fromUtf8("caf\u00e9"), teAnsi), QByteArray("caf\xE9"));
}

TEST_F(TextFilesTest, AnUnknownEncodingReadsToTheEnd)
{
    QBuffer buffer;
    buffer.setData("one\r\ntwo\r\n");
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    int64_t count = 0;
    QString line = "stale";
    // Number 7 is no known encoding. The call then uses up all that is left, 10 bytes here, and
    // returns an empty line, so a loop that reads until the end still finishes.
    ReadEncodedTextLine(buffer, 7, count, line);
    EXPECT_EQ(line, "");
    EXPECT_EQ(count, 10);
    EXPECT_TRUE(buffer.atEnd());
    // At the end of the device a known encoding reports a count of 0 and clears the line instead
    // of leaving the old value.
    ReadEncodedTextLine(buffer, teUTF8, count, line);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(line, "");
}

// ------------------------------------------------------------- text forms

TEST_F(TextFilesTest, WriteIndentedBlocksIndentsTheLinesInsideEachBlock)
{
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    // Depth grows by two spaces after each Begin line and shrinks at its End line, so Type=Text
    // stands at four. The line "end of text" is content: it closes nothing and stays at two. The
    // last line gets its CR LF as well.
    WriteIndentedBlocks(buffer, {"Begin Element #1", "Title=a", "Begin Component #1", "Type=Text",
                                 "End Component #1", "end of text", "End"});
    EXPECT_EQ(buffer.data(), "Begin Element #1\r\n"
                             "  Title=a\r\n"
                             "  Begin Component #1\r\n"
                             "    Type=Text\r\n"
                             "  End Component #1\r\n"
                             "  end of text\r\n"
                             "End\r\n");
}

TEST_F(TextFilesTest, WriteIndentedBlocksWritesUTF8PreparedListsAsTheirBytes)
{
    QStringList lines = {"Begin", QString::fromUtf8("Title=\u0141\u00f3d\u017a")};
    // Converts the list in place, before the writer uses it. The file then holds the title in
    // UTF-8, with C5 81 for the first letter, and not in the code page.
    ListToUTF8Bytes(lines);
    const QString p = path("element.txt");
    RewriteFile(p, [&lines](QIODevice &dev) { WriteIndentedBlocks(dev, lines); });
    EXPECT_EQ(readFile(p), QByteArray("Begin\r\n  Title=") + QString::fromUtf8("\u0141\u00f3d\u017a").toUtf8() + "\r\n");
}

TEST_F(TextFilesTest, AFailedIndentedWriteLeavesTheOldFile)
{
    const QString p = file("element.txt", "old");
    // A buffer opened for reading refuses the write, and that has to surface as EWriteError rather
    // than pass silently.
    QBuffer readOnly;
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    EXPECT_THROW(WriteIndentedBlocks(readOnly, {"Begin"}), EWriteError);
    // The callback has already written lines when it throws. The exception must leave RewriteFile,
    // and the half-written output must not reach the old file.
    EXPECT_THROW(RewriteFile(p, [](QIODevice &dev) {
                     WriteIndentedBlocks(dev, {"Begin", "x"});
                     throw EWriteError("disk full");
                 }),
                 EWriteError);
    EXPECT_EQ(readFile(p), "old");
}

TEST_F(TextFilesTest, ReportWrongTokenComparesIgnoringCase)
{
    // The result is true when the token is wrong, so a match that differs only in case returns
    // false and shows nothing. The found token comes first, the expected one second.
    EXPECT_FALSE(ReportWrongToken("begin", "Begin"));
    EXPECT_FALSE(ReportWrongToken("COMPONENTNO", "ComponentNo"));
    EXPECT_EQ(boxes.Shown(), 0);
    EXPECT_TRUE(ReportWrongToken("Title", "Type"));
    ASSERT_EQ(boxes.Shown(), 1);
    EXPECT_EQ(boxes.Last(), "Wrong token found in the parsed text file\r\n   Expected=Type\r\n   Found=Title");
    // Only a..z are folded.
    EXPECT_TRUE(ReportWrongToken(QString::fromUtf8("\u00e9"), QString::fromUtf8("\u00c9")));
}

TEST_F(TextFilesTest, ListFilesWithSizesDescribesEachFile)
{
    const QString a = file("photo.jpg", QByteArray(12345, 'x'));
    const QString b = file("note.txt", "hello");
    // Sizes go in steps of 1000, so 12345 bytes read as 12.345 kB while 5 stay as bytes. Just the
    // file name is listed, without its folder, and CR LF stands between entries but not after the
    // last.
    EXPECT_EQ(ListFilesWithSizes({a, b}, {"Holiday", "A note"}),
              "* Name=\"Holiday\" (File=photo.jpg; Size=12.345 kB)\r\n* Name=\"A note\" (File=note.txt; Size=5 bytes)");
    EXPECT_EQ(ListFilesWithSizes({}, {}), "");

    QStringList many;
    for (int i = 0; i < 256; ++i)
        many << a;
    // 255 entries are accepted and 256 raise ERangeError, as do two lists of different length.
    EXPECT_NO_THROW(ListFilesWithSizes(many.mid(1), many.mid(1)));
    EXPECT_THROW(ListFilesWithSizes(many, many), ERangeError);
    EXPECT_THROW(ListFilesWithSizes({a, b}, {"only one"}), ERangeError);
}

// ------------------------------------------------------ files read as text

TEST_F(TextFilesTest, ReadLinkFilePathGivesTheFirstLineOfLinkFiles)
{
    const QString target = QString::fromUtf8("/data/K\u00f6ln/picture.jpg");
    // The extension is matched in any letter case. The path is returned as text whether or not it
    // exists, and the second line is ignored.
    const QString link = file("00042.Lnk", target.toUtf8() + "\r\nsecond line");
    EXPECT_EQ(ReadLinkFilePath(link), target);
    EXPECT_EQ(ReadLinkFilePath(file("one.lnk", "/only/line")), "/only/line");
    EXPECT_EQ(ReadLinkFilePath(file("ansi.lnk", "/caf\xE9\n")), QString::fromUtf8("/caf\u00e9"));
    // Not a link file: nothing, even when it exists.
    EXPECT_EQ(ReadLinkFilePath(file("plain.txt", "/somewhere")), "");
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(TextFilesTest, MissingAndUnreadableLinkFilesAreReported)
{
    // Unlike ReadFileBytes, which stays silent about a missing file, a missing link file is
    // reported.
    EXPECT_EQ(ReadLinkFilePath(path("gone.lnk")), "");
    ASSERT_EQ(boxes.Shown(), 1);
    EXPECT_EQ(boxes.Last(), "Link file missing\r\n" + path("gone.lnk"));

    const QString locked = file("locked.lnk", "/target");
    makeReadOnly(locked);
    EXPECT_EQ(ReadLinkFilePath(locked), "");
    // The failed read adds a single message, the one about the linked path, and not the general
    // reading error as well.
    ASSERT_EQ(boxes.Shown(), 2);
    EXPECT_EQ(boxes.Last(), "Cannot locate linked path from " + locked);
}

TEST_F(TextFilesTest, ReadHTMLFileAsTextGivesThePlainTextOfAtMostAMillionCharacters)
{
    EXPECT_EQ(ReadHTMLFileAsText(file("page.htm", "<p>Caf\xE9 &amp; <b>bar</b></p>")), QString::fromUtf8("Caf\u00e9 & bar"));
    // The content is four characters over the limit, so the T of TAIL would show if the cut came
    // too late.
    const QString big = ReadHTMLFileAsText(file("big.htm", QByteArray(1000000, 'a') + "TAIL"));
    EXPECT_EQ(big.size(), 1000000);
    EXPECT_FALSE(big.contains("T"));
    EXPECT_EQ(ReadHTMLFileAsText(path("missing.htm")), "");
    // A page in UTF-8 reads as UTF-8, cut after a million characters, not
    // bytes.
    const QString words = QString::fromUtf8("Der Fußgänger weiß es. 日本語を勉強します。");
    EXPECT_EQ(ReadHTMLFileAsText(file("utf8.htm", "<p>" + words.toUtf8() + "</p>")), words);
    // Each of the two last characters takes 3 bytes, 1,000,005 bytes in all. The first of them is
    // character 1,000,000 and stays; the second is cut. A limit in bytes would have split the
    // first.
    EXPECT_EQ(ReadHTMLFileAsText(file("wide.htm", QByteArray(999999, 'a') + QString::fromUtf8("日本").toUtf8())),
              QString(999999, u'a') + QString::fromUtf8("日"));
}

TEST_F(TextFilesTest, ReadRTFFileAsTextReadsRTFAndPlainFiles)
{
    // The font table and the control words disappear, and the closing paragraph mark leaves no
    // line end in the text.
    EXPECT_EQ(ReadRTFFileAsText(file("doc.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Title\\par}")), "Title");
    // A file without the RTF opening is taken as plain text, whatever its extension, and decoded
    // as UTF-8 or in the code page.
    EXPECT_EQ(ReadRTFFileAsText(file("plain.rtf", "not rich \xE9")), QString::fromUtf8("not rich \u00e9"));
    EXPECT_EQ(ReadRTFFileAsText(file("utf8.rtf", "not rich \xC3\xA9 \xCE\xA9")), QString::fromUtf8("not rich \u00e9 \u03a9"));
    EXPECT_EQ(ReadRTFFileAsText(path("missing.rtf")), "");
    EXPECT_EQ(boxes.Shown(), 0);
}

// ------------------------------------------------- notes and data files

class DataFilesTest : public TextFilesTest {
protected:
    // These fixed values reappear in the text that tail expects, so the two must change together.
    // The time shows there as 14:07, without its seconds, and the angle brackets in the author
    // name prove that it is escaped.
    void SetUp() override
    {
        S.OpenCollection();
        S.Collection.Path = "/home/ann/collections/Biology";
        SetNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 30)));
        AuthorName = "Ann <ann@example.org>";
    }
    void TearDown() override
    {
        SetNowForTesting(QDateTime());
        InitializeInterfaceState();
        // The override replaces the base method, so it has to be called here or the code page
        // would not be put back.
        TextFilesTest::TearDown();
    }
    // Builds the closing lines common to both kinds of data file; the note is the one part that
    // varies. It contains the collection path from SetUp and fits only while that path is
    // unchanged.
    QString tail(const QString &note) const
    {
        return "<BR>Sent: Mar 5, 2026, Thu, 14:07\r\n"
               "<BR>Sender: Ann &lt;ann@example.org&gt;\r\n"
               "<BR>Collection: /home/ann/collections/Biology\r\n"
               "<BR>Sent from Quorvalen\r\n"
               "<BR>Version: Quorvalen 18 (Build 18.05, Oct 29, 2020)\r\n"
               "<p><p><small>"
               + note
               + " You can use it, among others, to suppress Photo E-mail (e.g. to prevent uploading your "
                 "pictures to Microsoft SkyDrive)</small>";
    }

    TServiceDoubles S;
};

TEST_F(DataFilesTest, SupportAddressHasTheTopicAndTheYear)
{
    // The year comes from the fixed clock, and SupportDomain brings its own @, so none is added
    // between the parts.
    EXPECT_EQ(SupportAddress("bug"), "bug2026" + SupportDomain);
    EXPECT_TRUE(SupportDomain.startsWith("@"));
}

TEST_F(DataFilesTest, ElementDataFileEscapesTheTitle)
{
    const QString p = path("element.htm");
    ASSERT_TRUE(WriteElementDataFile(p, QString::fromUtf8("Cells & <tissues> \u0141\u00f3d\u017a")));
    // Characters beyond ASCII are written as decimal entities, even ó, which the code page could
    // hold: U+0141 becomes &#321;.
    EXPECT_EQ(AnsiToString(readFile(p)),
              "<STRONG>Quorvalen Element Data</STRONG><BR><BR><STRONG>\r\n"
              "Title</STRONG>: Cells &amp; &lt;tissues&gt; &#321;&#243;d&#378;<BR>\r\n"
              + tail("Element data is optional in Quorvalen."));
}

TEST_F(DataFilesTest, PictureDataFileWithAndWithoutAMapLink)
{
    const QString p = path("picture.htm");
    const QString head = "<STRONG>Picture Data</STRONG><BR><BR><STRONG>\r\n"
                         "Picture Name</STRONG>: Harbour\r\n"
                         "<BR>Picture Size: 2.048 MB\r\n"
                         "<BR>Compressed Size: 204.8 kB\r\n"
                         "<BR>Compression: JPEG 85%\r\n"
                         "<BR><STRONG>File date</STRONG>: Mar 1, 2026\r\n";
    // Longitude comes before latitude, and the compressed size before the full one. With an empty
    // link neither the location nor the coordinates are written, although they were passed.
    ASSERT_TRUE(WritePictureDataFile(p, "Harbour", "JPEG 85%", 151.2092955, -33.8567844, "", 204800, 2048000,
                                     "Mar 1, 2026"));
    EXPECT_EQ(AnsiToString(readFile(p)), head + tail("Picture data is optional in Quorvalen."));

    ASSERT_TRUE(WritePictureDataFile(p, "Harbour", "JPEG 85%", 151.2092955, -33.8567844,
                                     "https://maps.example.org/?q=Sydney%20Opera&z=5", 204800, 2048000,
                                     "Mar 1, 2026"));
    // The href keeps %20 while the visible text shows a space; both escape the ampersand. The sign
    // of a coordinate becomes a word and the value is rounded to seven significant digits, so
    // -33.8567844 reads as 33.85678 South.
    EXPECT_EQ(AnsiToString(readFile(p)),
              head
                  + "<BR>Google Maps Location: <A href=\"https://maps.example.org/?q=Sydney%20Opera&amp;z=5\">"
                    "https://maps.example.org/?q=Sydney Opera&amp;z=5</A>\r\n"
                    "<BR>GPS Latitude: 33.85678 South\r\n"
                    "<BR>GPS Longitude: 151.2093 East\r\n"
                  + tail("Picture data is optional in Quorvalen."));

    // The opposite signs: a negative longitude gives West and a positive latitude gives North.
    ASSERT_TRUE(WritePictureDataFile(p, "x", "", -0.5, 51.5, "link", 0, 0, ""));
    const QString text = AnsiToString(readFile(p));
    EXPECT_TRUE(text.contains("<BR>GPS Latitude: 51.5 North\r\n<BR>GPS Longitude: 0.5 West\r\n"));
}

TEST_F(DataFilesTest, ProgressOrInfoGoesToTheOpenProgressReport)
{
    ProgressOrInfo("Transferring stray file");
    ASSERT_EQ(boxes.Shown(), 1);
    EXPECT_EQ(boxes.Last(), "Transferring stray file");

    // The report is written below the collection's folder, so the path is moved from the fixed one
    // of SetUp into the temporary folder, which is then created.
    S.Collection.Path = dir.path() + "/Biology";
    QDir().mkpath(S.Collection.Path);
    {
        auto box = std::make_unique<TProgressBox>();
        // The global pointer does not own the box; the unique_ptr does. Leaving the block destroys
        // the box, and the pointer has to be null afterwards.
        ProgressBox = box.get();
        ASSERT_TRUE(box->ShowWithReportExt("Checking", "Checking", 1, false, false));
        ProgressOrInfo("Duplicating file: a.jpg");
    }
    EXPECT_EQ(ProgressBox, nullptr);
    // Still the one message from before: while the box was open the text went into the report
    // instead.
    EXPECT_EQ(boxes.Shown(), 1);
    EXPECT_TRUE(AnsiToString(readFile(S.Collection.Path + "/reports/Checking.txt")).contains("\r\nDuplicating file: a.jpg\r\n"));
}

// ------------------------------------------------ replacing in HTML files

TEST_F(TextFilesTest, ReplaceTextsInHTMLFileChangesTheVisibleTextOnly)
{
    const QString p = file("page.htm", "<html><body>The col<b>our</b> of <a href=\"colour.htm\">Colour</a>"
                                       " caf\xE9 \x81</body></html>");
    // A match may run across tags. "col" stays before the <b> and the rest of the replacement goes
    // inside it. The search ignores case with options 0, and "Colour" becomes "color" exactly as
    // given. The link target is left alone, as are the bytes E9 and 81.
    EXPECT_TRUE(ReplaceTextsInHTMLFile(p, "colour", "color", 0));
    EXPECT_EQ(readFile(p), "<html><body>The col<b>or</b> of <a href=\"colour.htm\">color</a>"
                           " caf\xE9 \x81</body></html>");

    // The character written as it is in the code page is found as its entity
    // would be.
    EXPECT_TRUE(ReplaceTextsInHTMLFile(p, QString::fromUtf8("caf\u00e9"), QString::fromUtf8("th\u00e9 \u0141"),
                                       frMatchCase));
    // Inserted characters beyond ASCII become numeric entities, even é, while the untouched byte
    // 81 stays as it was.
    EXPECT_EQ(readFile(p), "<html><body>The col<b>or</b> of <a href=\"colour.htm\">color</a>"
                           " th&#233; &#321; \x81</body></html>");
    writeFile(p, "caf&#233; time");
    EXPECT_TRUE(ReplaceTextsInHTMLFile(p, QString::fromUtf8("caf\u00e9"), QString::fromUtf8("th\u00e9 \u0141"), 0));
    EXPECT_EQ(readFile(p), "th&#233; &#321; time");
    EXPECT_EQ(boxes.Shown(), 0);
}

// A page in UTF-8 without a declaration is read as UTF-8; written back, it
// reads the same.
TEST_F(TextFilesTest, ReplaceTextsInHTMLFileReadsAPageInItsOwnEncoding)
{
    const QString before = QString::fromUtf8("<p>Der Fußgänger weiß es. 日本語を勉強します。</p>");
    const QString p = file("utf8.htm", before.toUtf8());
    EXPECT_TRUE(ReplaceTextsInHTMLFile(p, "Der", "Ein", frMatchCase));
    // Entities are decoded before comparing, so the test fixes how the page reads and not which
    // bytes hold its letters.
    EXPECT_EQ(DecodeNumericEntities(ReadStoredPage(p)),
              QString::fromUtf8("<p>Ein Fußgänger weiß es. 日本語を勉強します。</p>"));
    EXPECT_EQ(boxes.Shown(), 0);
}

// A page in UTF-8 is searched as the text it holds, in any letter case, and
// reads back as the replaced text, with or without a byte-order mark.
TEST_F(TextFilesTest, ReplaceTextsInHTMLFileSearchesAUtf8PageAsItsText)
{
    struct Case {
        QByteArray page;
        QString find, replace;
        TFindOptions options;
        // The page text after the replacement, with entities decoded and without the byte-order
        // mark.
        QString written;
    } cases[] = {
        {"<p>\xc3\x9c" "berma\xc3\x9f und \xce\xa3\xcf\x89\xce\xba\xcf\x81\xce\xac\xcf\x84\xce\xb7\xcf\x82</p>",
         QStringLiteral("σωκράτης"), QStringLiteral("Platon"), 0, QStringLiteral("<p>Übermaß und Platon</p>")},
        {"<p>\xc3\x9c" "berma\xc3\x9f und \xce\xa3\xcf\x89\xce\xba\xcf\x81\xce\xac\xcf\x84\xce\xb7\xcf\x82</p>",
         QStringLiteral("übermaß"), QStringLiteral("Maß"), 0, QStringLiteral("<p>Maß und Σωκράτης</p>")},
        {"\xef\xbb\xbf<b>\xd0\x9c\xd0\x9e\xd0\xa1\xd0\x9a\xd0\x92\xd0\x90</b> \xc3\xa4", QStringLiteral("москва"),
         QStringLiteral("Kiew"), 0, QStringLiteral("<b>Kiew</b> ä")},
    };
    // The page holds capital Ü, Σ and Cyrillic letters while the search texts are in lower case,
    // so the match depends on case folding beyond ASCII.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.find.toStdString());
        const QString p = file("utf8.htm", c.page);
        EXPECT_TRUE(ReplaceTextsInHTMLFile(p, c.find, c.replace, c.options));
        EXPECT_EQ(DecodeNumericEntities(ReadStoredPage(p)), c.written);
    }
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(TextFilesTest, ReplaceTextsInHTMLFileLeavesFilesItCannotHandleAlone)
{
    // A missing file is not created.
    EXPECT_FALSE(ReplaceTextsInHTMLFile(path("gone.htm"), "a", "b", 0));
    EXPECT_FALSE(QFileInfo::exists(path("gone.htm")));
    ASSERT_EQ(boxes.Shown(), 1);
    EXPECT_TRUE(boxes.Last().startsWith("Error replacing texts in an HTML file\r\n" + path("gone.htm") + "\r\n"));

    // An unreadable file is never emptied.
    const QString locked = file("locked.htm", "a cat");
    makeReadOnly(locked);
    EXPECT_FALSE(ReplaceTextsInHTMLFile(locked, "cat", "dog", 0));
    EXPECT_EQ(readFile(locked), "a cat");
    // The read has already reported the failure, so just one message is added and it is the
    // reading error, not the one about replacing.
    ASSERT_EQ(boxes.Shown(), 2);
    EXPECT_TRUE(boxes.Last().startsWith("Error reading text file:\r\n" + locked));

    // Bytes that the code page cannot give back unchanged are never rewritten.
    SetAnsiCodePage(65001);
    const QString mixed = file("mixed.htm", "a cat \xFF\xFE");
    EXPECT_FALSE(ReplaceTextsInHTMLFile(mixed, "cat", "dog", 0));
    EXPECT_EQ(readFile(mixed), "a cat \xFF\xFE");
    ASSERT_EQ(boxes.Shown(), 3);
    EXPECT_TRUE(boxes.Last().startsWith("Error replacing texts in an HTML file\r\n" + mixed + "\r\n"));
    SetAnsiCodePage(1252);

    // Nothing found: the file is not rewritten.
    const QString same = file("same.htm", "<p>nothing</p>");
    const QDateTime before = QFileInfo(same).lastModified();
    {
        QFile f(same);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The file is dated 100 seconds back so that a rewrite would show as a newer time even
        // where the clock of the file system is coarse. The block closes the file before the
        // replacement runs.
        ASSERT_TRUE(f.setFileTime(before.addSecs(-100), QFileDevice::FileModificationTime));
    }
    // Finding nothing counts as success, so the result is true and no message appears.
    EXPECT_TRUE(ReplaceTextsInHTMLFile(same, "cat", "dog", 0));
    EXPECT_EQ(QFileInfo(same).lastModified(), before.addSecs(-100));
    EXPECT_EQ(boxes.Shown(), 3);
}

} // namespace
