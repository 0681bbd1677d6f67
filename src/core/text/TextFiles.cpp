/*
 * Moves whole files between disk and memory as bytes and converts those bytes to text and back.
 * DecodeText asks TextEncodingOfContent how to read them; a rewrite asks RewriteEncodingOfBytes
 * about the old bytes and hands the answer to EncodeText. The encoding codes link these functions,
 * but teNoMark means "UTF-8 if valid" in reading and the ANSI code page in writing.
 * ReadEncodedTextLine decodes on its own, one line at a time from an open device. The data file
 * writers build small HTML pages from shared helpers and save them through WriteStringToTextFile.
 */
#include "core/text/TextFiles.h"

#include "core/text/DateText.h"
#include "core/files/Files.h"
#include "core/text/HtmlText.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/dialogs/ProgressBox.h"
#include "core/rtf/RtfCodec.h"
#include "core/Services.h"
#include "core/text/StoredPages.h"
#include "core/text/StrUtils.h"
#include "platform/AnsiCodec.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/SafeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <cmath>

QString SupportDomain = QStringLiteral("@quorvalen.org");

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Files of this size or more cannot be read in one block.
constexpr int64_t kMaxReadSize = int64_t(1) << 31;

// Reads one byte; false at the end of the file.
bool readByte(QIODevice &file, int64_t &count, unsigned char &byte)
{
    char c;
    if (!file.getChar(&c))
        return false;
    // Counted only after a successful read, so a caller's count of 0 means that the file was
    // already at its end.
    ++count;
    byte = static_cast<unsigned char>(c);
    return true;
}

// The number of bytes of the byte-order mark of an encoding.
qsizetype markLength(int encoding)
{
    // teAnsi and teNoMark give 0, so a caller that must drop a mark has to pass the code found
    // from the first bytes, not the one found from the content.
    return encoding == teUTF8 ? 3 : encoding == teUTF16LE || encoding == teUTF16BE ? 2 : 0;
}

} // namespace

// ---------------------------------------------------------------- whole files

void ReadFileBytes(const QString &file, bool &Failed, QByteArray &Data, TReadAccess Access)
{
    // Set before anything can go wrong, so that each early return and the catch leave it true
    // without further care.
    Failed = true;
    Data.clear();
    try {
        if (!FileExistsFast(file))
            return;
        // Shipped files take the same read-only branch as the learner's; only raProgramFile asks
        // for write access.
        auto stream = Access == raProgramFile ? OpenFileReadWrite(file)
                                              : std::make_unique<TFileStream>(ResolvePathCase(file), fmOpenRead);
        const int64_t size = stream->Size();
        // Thrown inside the try, so it ends as a message from the catch below and not as an
        // exception for the caller.
        if (size >= kMaxReadSize)
            throw ERangeError(QStringLiteral("The file is too large to be read as text (%1 bytes)").arg(size));
        Data.resize(static_cast<qsizetype>(size));
        // An empty file skips the read: 0 equals the size, and the file counts as read
        // successfully with empty Data.
        const int64_t read = size > 0 ? stream->Read(Data.data(), size) : 0;
        if (read != size) {
            // After a short read Data keeps the bytes that did arrive while Failed stays true; a
            // negative count becomes an empty array.
            Data.resize(static_cast<qsizetype>(std::max<int64_t>(read, 0)));
            ErrorMsg(QStringLiteral("Wrong size of data reading from the file: ") + file);
            return;
        }
        Failed = false;
    } catch (const std::exception &e) {
        Data.clear();
        ErrorMsgExc(QStringLiteral("Error reading text file:") + CRLF + file, &e);
    }
}

QByteArray ReadTextFile(const QString &file, TReadAccess Access)
{
    bool failed = false;
    QByteArray data;
    // The flag is dropped here, so a caller cannot tell an empty file from a missing one; one that
    // must know calls ReadFileBytes.
    ReadFileBytes(file, failed, data, Access);
    return data;
}

QByteArray ReadLearnersFile(const QString &file)
{
    return ReadTextFile(file, raLearnersFile);
}

QString ReadLearnersText(const QString &file)
{
    return DecodeText(ReadLearnersFile(file));
}

bool WriteStringToTextFile(const QString &file, const QByteArray &Data)
{
    if (file.isEmpty()) {
        ErrorMsg(QStringLiteral("WriteStringToTextFile error") + CRLF + QStringLiteral("File=") + CRLF
                 + QStringLiteral("Text=") + AnsiToString(Data));
        return false;
    }
    try {
        // RewriteFile signals failure by an exception, so reaching the next line means that the
        // content was written.
        RewriteFile(ResolvePathCase(file), Data);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error writing to file:") + CRLF + file, &e);
        return false;
    }
}

// ------------------------------------------------------------------ encodings

int TextEncodingOfBytes(const QByteArray &Bytes)
{
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        return teUTF8;
    if (Bytes.startsWith("\xFF\xFE"))
        return teUTF16LE;
    if (Bytes.startsWith("\xFE\xFF"))
        return teUTF16BE;
    return teNoMark;
}

QByteArray EncodeText(const QString &Text, int Encoding)
{
    switch (Encoding) {
    case teNoMark:
    case teAnsi:
        // Both codes write the code page, although DecodeText reads unmarked bytes as UTF-8 when
        // they are valid. Text to be kept as unmarked UTF-8 therefore needs teUTF8NoMark, which
        // falls to the default branch.
        return StringToAnsi(Text);
    case teUTF8:
        return QByteArray("\xEF\xBB\xBF") + Text.toUtf8();
    case teUTF16LE:
    case teUTF16BE: {
        const bool little = Encoding == teUTF16LE;
        QByteArray out;
        // Two bytes for each UTF-16 unit and two for the mark.
        out.reserve(2 * (Text.size() + 1));
        auto put = [&out, little](char16_t c) {
            const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
            out.append(little ? lo : hi);
            out.append(little ? hi : lo);
        };
        // The mark goes through the same byte order as the text: FF FE for little-endian, FE FF
        // for big-endian. A character beyond U+FFFF is two units in the QString and is written as
        // its surrogate pair.
        put(0xFEFF);
        for (const QChar c : Text)
            put(c.unicode());
        return out;
    }
    default:
        return Text.toUtf8();
    }
}

int TextEncodingOfContent(const QByteArray &Bytes)
{
    const int mark = TextEncodingOfBytes(Bytes);
    // A UTF-16 mark settles the matter; only the other files have their bytes checked.
    if (mark == teUTF16LE || mark == teUTF16BE)
        return mark;
    // Stateless makes a sequence cut off at the end of the bytes count as an error; a decoder that
    // keeps state would wait for the rest of it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // The decoding runs when its result becomes a string.
    const QString text = utf8.decode(Bytes.mid(markLength(mark)));
    // One invalid sequence makes the whole file ANSI: E9 followed by a blank is no UTF-8, because
    // E9 must be followed by continuation bytes.
    return utf8.hasError() ? teAnsi : mark;
}

QString DecodeText(const QByteArray &Bytes)
{
    const int encoding = TextEncodingOfContent(Bytes);
    // The mark is measured from the first bytes, not from encoding: a file with a UTF-8 mark but
    // invalid content has encoding teAnsi, whose mark length is 0, and would keep the three mark
    // bytes as text.
    const QByteArray text = Bytes.mid(markLength(TextEncodingOfBytes(Bytes)));
    switch (encoding) {
    case teUTF16LE:
    case teUTF16BE: {
        const bool little = encoding == teUTF16LE;
        QString decoded;
        decoded.reserve(text.size() / 2);
        for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
            const auto a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]);
            // The shift binds tighter than the or. The bytes AC 20 in little-endian and 20 AC in
            // big-endian both give U+20AC.
            decoded.append(QChar(little ? char16_t(a | b << 8) : char16_t(a << 8 | b)));
        }
        return decoded;
    }
    case teAnsi:
        return AnsiToString(text);
    default:
        return QString::fromUtf8(text);
    }
}

int RewriteEncodingOfBytes(const QByteArray &Bytes)
{
    const int encoding = TextEncodingOfContent(Bytes);
    // EncodeText treats both codes alike; teNoMark is the form this function promises for the code
    // page.
    if (encoding == teAnsi)
        return teNoMark;
    if (encoding != teNoMark)
        return encoding;
    // What is left here is valid UTF-8 without a mark. Bytes that are all below 0x80, or no bytes,
    // give no sign of UTF-8, so the code page is chosen; a single valid character such as C3 A9 is
    // enough for teUTF8NoMark.
    const bool ascii =
        std::all_of(Bytes.cbegin(), Bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? teNoMark : teUTF8NoMark;
}

bool RewriteTextFile(const QString &file, const QString &Text)
{
    // The old bytes must be read before the write replaces them, as they alone decide the
    // encoding. A missing file reads as empty and so gives the code page.
    return WriteStringToTextFile(file, EncodeText(Text, RewriteEncodingOfBytes(ReadLearnersFile(file))));
}

QByteArray LearnerTextBytes(const QString &Text)
{
    return Text.toUtf8();
}

QByteArray LearnerLineBytes(const QString &Line)
{
    return LearnerTextBytes(Line + CRLF);
}

QByteArray LearnerPageBytes(const QString &HTML)
{
    return QByteArray("\xEF\xBB\xBF") + LearnerTextBytes(HTML);
}

bool OpenLearnerTextForAppending(QFile &File)
{
    try {
        if (File.exists()) {
            QFile old(File.fileName());
            if (!old.open(QIODevice::ReadOnly))
                return false;
            const QByteArray bytes = old.readAll();
            // Closed before the rewrite, so that this handle is not open on the file while it is
            // replaced.
            old.close();
            const int encoding = TextEncodingOfContent(bytes);
            // UTF-8 lines can follow valid UTF-8 with or without a mark, and plain ASCII too.
            // UTF-16 and ANSI content would become a mix of encodings and is converted first.
            if (encoding != teNoMark && encoding != teUTF8)
                RewriteFile(File.fileName(), LearnerTextBytes(DecodeText(bytes)));
        }
        return File.open(QIODevice::WriteOnly | QIODevice::Append);
    } catch (const std::exception &) {
        return false;
    }
}

void ReadEncodedTextLine(QIODevice &TextFile, int Encoding, int64_t &Count, QString &Line)
{
    // The count includes the bytes of the line end, so an empty line gives at least 1, and 0 means
    // that nothing was left to read.
    Count = 0;
    Line.clear();
    unsigned char byte = 0;
    switch (Encoding) {
    case teNoMark:
    case teUTF8:
    case teAnsi: {
        QByteArray bytes;
        while (readByte(TextFile, Count, byte)) {
            if (byte == '\r' || byte == '\n')
                break;
            // The mark is replaced while the line is still bytes; this cannot split a character,
            // since in UTF-8 bytes below 0x80 stand only for themselves.
            if (byte == LineBreakMark)
                bytes.append("\r\n");
            else
                bytes.append(static_cast<char>(byte));
        }
        if (Encoding == teNoMark) {
            // An 8-bit line without a mark is read in the ANSI code page
            // rather than turned into replacement characters; a valid line
            // loses a leading mark in the decoding.
            Line = DecodeUtf8OrAnsi(bytes);
            return;
        }
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        Line = Encoding == teUTF8 ? QString::fromUtf8(bytes) : AnsiToString(bytes);
        return;
    }
    case teUTF16LE:
    case teUTF16BE: {
        const bool little = Encoding == teUTF16LE;
        // The next character; false at the end of the file.
        auto next = [&](char16_t &c) {
            unsigned char second = 0;
            if (!readByte(TextFile, Count, byte))
                return false;
            // A last odd byte is paired with 0: a lone 41 gives U+0041 in little-endian and U+4100
            // in big-endian.
            const unsigned b = readByte(TextFile, Count, second) ? second : 0;
            c = little ? char16_t(byte | b << 8) : char16_t(byte << 8 | b);
            return true;
        };
        char16_t c = 0;
        while (next(c)) {
            if (c == u'\r') {
                // An LF right after the CR belongs to the same line end.
                const QByteArray ahead = TextFile.peek(2);
                // Peeking leaves a character that is no LF for the next line; an LF is taken
                // through next, so that Count includes it. The explicit length 2 is needed because
                // one of the two bytes is 0, which would otherwise end the literal.
                if (ahead == (little ? QByteArray("\n\0", 2) : QByteArray("\0\n", 2)))
                    next(c);
                break;
            }
            if (c == u'\n')
                break;
            if (c == LineBreakMark)
                Line += CRLF;
            else
                Line += QChar(c);
        }
        // Checked on each line, since the function doesn't know whether it is at the start of the
        // file.
        if (Line.startsWith(QChar(0xFEFF)))
            Line.remove(0, 1);
        return;
    }
    default:
        // Reads on only to bring Count and the file position to the end; Line stays empty.
        while (readByte(TextFile, Count, byte)) {
        }
        return;
    }
}

// ----------------------------------------------------------------- text forms

void WriteIndentedBlocks(QIODevice &TextFile, const QStringList &Lines)
{
    QString indent;
    for (const QString &line : Lines) {
        // The indent shrinks before an "End" line and grows after a "Begin" line, so both stand in
        // the same column and the lines between them two blanks further in. The test is
        // case-sensitive and looks at the start only. An "End" without a "Begin" leaves an empty
        // indent empty.
        if (line.startsWith(QLatin1String("End")))
            indent.chop(2);
        WriteAll(TextFile, StringToAnsi(indent + line + CRLF));
        if (line.startsWith(QLatin1String("Begin")))
            indent += QStringLiteral("  ");
    }
}

bool ReportWrongToken(const QString &Found, const QString &Expected)
{
    if (UpperCase(Found) == UpperCase(Expected))
        return false;
    ErrorMsg(QStringLiteral("Wrong token found in the parsed text file") + CRLF + QStringLiteral("   Expected=")
             + Expected + CRLF + QStringLiteral("   Found=") + Found);
    return true;
}

QString ListFilesWithSizes(const QStringList &Files, const QStringList &Names)
{
    if (Files.size() > 255)
        throw ERangeError(QStringLiteral("Too many files to list: %1").arg(Files.size()));
    // The number in the message is that of the first file without a name: 2 names for 3 files give
    // #3.
    if (Names.size() < Files.size())
        throw ERangeError(QStringLiteral("No name for file #%1").arg(Names.size() + 1));
    QString text;
    for (qsizetype i = 0; i < Files.size(); ++i)
        text += QStringLiteral("* Name=\"") + Names[i] + QStringLiteral("\" (File=")
                + QFileInfo(Files[i]).fileName() + QStringLiteral("; Size=")
                + FormatByteSize(static_cast<double>(GetFileSize(Files[i]))) + QStringLiteral(")") + CRLF;
    // Each entry ends with CR LF, so the last one leaves a line end to trim; an empty list ends
    // the loop at once.
    while (text.endsWith(u'\r') || text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// ---------------------------------------------------------- files read as text

QString ReadLinkFilePath(const QString &path)
{
    // The test looks at the whole path, so ".lnk" in a folder's name passes as well.
    if (!UpperCase(path).contains(QLatin1String(".LNK")))
        return QString();
    try {
        if (!FileExistsFast(path)) {
            ErrorMsg(QStringLiteral("Link file missing") + CRLF + path);
            return QString();
        }
        auto stream = OpenFileReadWrite(path);
        // At most 65536 bytes are read, as only the first line is wanted.
        const QString text = DecodeText(stream->ReadBytes(std::min<int64_t>(stream->Size(), 64 * 1024)));
        qsizetype end = 0;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        // Without a line end the scan stops at the end of the text, and all of it is returned.
        return text.left(end);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot locate linked path from ") + path);
        return QString();
    }
}

QString ReadHTMLFileAsText(const QString &file)
{
    // The cut comes before the conversion, so tags count towards the limit and the plain text is
    // usually shorter.
    return HTMLToPlainText(ReadStoredPage(file).left(1000000));
}

QString ReadRTFFileAsText(const QString &file)
{
    const QByteArray bytes = ReadLearnersFile(file);
    if (!IsRTF(bytes))
        return DecodeText(bytes);
    // The converter gets the raw bytes; decoding them first is left to files that are no RTF.
    return RTFToPlainText(bytes);
}

// --------------------------------------------------------- notes and data files

void ProgressOrInfo(const QString &text)
{
    if (ProgressBox)
        ProgressBox->Report(text, false);
    else
        InfoMsg(text);
}

QString SupportAddress(const QString &Prefix)
{
    // The year is taken at the moment of the call: the prefix "abc" in 2030 gives "abc2030" and
    // then the domain.
    return Prefix + FormatDateTime(QStringLiteral("yyyy"), Now()) + SupportDomain;
}

namespace {

QString html(QString text)
{
    // TextToHTML changes its argument in place; text is passed by value so that the caller's
    // string stays as it was.
    TextToHTML(text);
    return text;
}

QString commonTail(const QString &optionalNote)
{
    // optionalNote goes into the page unescaped, and both callers pass fixed text. The collection
    // and the main window must exist when this runs.
    return QStringLiteral("<BR>Sent: ") + NowString() + CRLF + QStringLiteral("<BR>Sender: ") + html(AuthorName) + CRLF
           + QStringLiteral("<BR>Collection: ") + html(Services().Collection().DatabasePath()) + CRLF
           + QStringLiteral("<BR>Sent from Quorvalen") + CRLF + QStringLiteral("<BR>Version: ")
           + html(Services().MainWindow().GetBuildString()) + CRLF + QStringLiteral("<p><p><small>") + optionalNote
           + QStringLiteral(" You can use it, among others, to suppress Photo E-mail (e.g. to prevent uploading "
                            "your pictures to Microsoft SkyDrive)</small>");
}

// A coordinate's magnitude and the side of the equator or meridian it lies on.
QString coordinate(double value, const QString &positive, const QString &negative)
{
    // The sign is dropped because the word carries it: -33.5 as a latitude is shown as a magnitude
    // of 33.5 with "South".
    return FormatFloat(QStringLiteral("0.#####"), std::fabs(value)) + QStringLiteral(" ")
           + (value > 0 ? positive : negative);
}

} // namespace

bool WriteElementDataFile(const QString &file, const QString &Title)
{
    const QString text = QStringLiteral("<STRONG>Quorvalen Element Data</STRONG><BR><BR><STRONG>") + CRLF
                         + QStringLiteral("Title</STRONG>: ") + html(Title) + QStringLiteral("<BR>") + CRLF
                         + commonTail(QStringLiteral("Element data is optional in Quorvalen."));
    return WriteStringToTextFile(file, StringToAnsi(text));
}

bool WritePictureDataFile(const QString &file, const QString &Name, const QString &Compression, double Longitude,
                          double Latitude, const QString &MapLink, int64_t CompressedSize, int64_t Size,
                          const QString &FileDate)
{
    QString text = QStringLiteral("<STRONG>Picture Data</STRONG><BR><BR><STRONG>") + CRLF
                   + QStringLiteral("Picture Name</STRONG>: ") + html(Name) + CRLF
                   + QStringLiteral("<BR>Picture Size: ") + FormatByteSize(static_cast<double>(Size)) + CRLF
                   + QStringLiteral("<BR>Compressed Size: ") + FormatByteSize(static_cast<double>(CompressedSize))
                   + CRLF + QStringLiteral("<BR>Compression: ") + html(Compression) + CRLF
                   + QStringLiteral("<BR><STRONG>File date</STRONG>: ") + html(FileDate) + CRLF;
    // Without a link the coordinates are left out too, whatever values were passed.
    if (!MapLink.isEmpty()) {
        QString shown = MapLink;
        shown.replace(QStringLiteral("%20"), QStringLiteral(" "));
        QString href = MapLink;
        // A quote inside the link would end the href attribute early. The visible text is changed
        // separately and has its blanks restored for reading, while the target keeps its %20.
        href.replace(u'"', QStringLiteral("%22"));
        // Latitude is printed first although Longitude comes first among the parameters; both are
        // doubles, so the compiler won't notice a swap.
        text += QStringLiteral("<BR>Google Maps Location: <A href=\"") + html(href) + QStringLiteral("\">")
                + html(shown) + QStringLiteral("</A>") + CRLF + QStringLiteral("<BR>GPS Latitude: ")
                + coordinate(Latitude, QStringLiteral("North"), QStringLiteral("South")) + CRLF
                + QStringLiteral("<BR>GPS Longitude: ")
                + coordinate(Longitude, QStringLiteral("East"), QStringLiteral("West")) + CRLF;
    }
    text += commonTail(QStringLiteral("Picture data is optional in Quorvalen."));
    return WriteStringToTextFile(file, StringToAnsi(text));
}

