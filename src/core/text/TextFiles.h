#pragma once
// Text files: whole files read and written as bytes, text in the encodings the
// program meets (8-bit in the ANSI code page, UTF-8 with or without a
// byte-order mark, UTF-16 in either byte order), lines read one at a time in
// such an encoding, indented block text, the first line of the program's link
// files, and the small HTML data files sent with an element or a picture.
//
// "8-bit text" is a QByteArray whose bytes are read and written unchanged;
// callers turn it into a QString through the ANSI code page (AnsiToString) or
// as UTF-8 where they need that.
//
// The program's own files are opened for reading and writing even where they
// are only read (see Files.h), so a read-only one cannot be read here. A file
// the learner brings or edits outside the program, and a file shipped with the
// program, is read with read access only (TReadAccess). A whole file that is
// written goes to a temporary file first and replaces the old one only when
// complete, so that a failed write loses nothing. Every function reports its
// own failures and returns a neutral result unless it says otherwise.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

class QFile;
class QIODevice;

// Encodings by their byte-order mark (the result of TextEncodingOfBytes, the
// argument of ReadEncodedTextLine and EncodeText), and 8-bit text that is no
// UTF-8 (the result of TextEncodingOfContent).
enum : int {
    teNoMark = 0,  // no mark: UTF-8 when valid, else the ANSI code page
    teUTF8 = 1,    // EF BB BF
    teUTF16LE = 2, // FF FE
    teUTF16BE = 3, // FE FF
    teAnsi = 4,    // bytes that are not valid UTF-8: the ANSI code page
    // For writing only (EncodeText): UTF-8 without a mark.
    teUTF8NoMark = 5,
};

// Inside a line read by ReadEncodedTextLine, this character stands for a line
// break within one logical line and becomes CR LF.
inline constexpr char16_t LineBreakMark = 2;

// ---- Whole files as bytes ----

// Whose file a whole-file read opens.
enum TReadAccess {
    // The program's own file (a file of the collection, a setting, a report):
    // opened for reading and writing (OpenFileReadWrite), so a read-only file
    // is refused.
    raProgramFile,
    // A file the learner hands over or edits outside the program (the source
    // of an import, a style sheet, the FAQ page, the search tools' list, a
    // file the file browser shows): opened for reading only, so that a file
    // the learner may not write (marked read-only, on a read-only medium, or
    // another user's, such as a licence text or a page under /usr/share/doc)
    // is read all the same. The file is never changed.
    raLearnersFile,
    // A file that may be one shipped with the program (ReadablePath,
    // ShippedPath: defaults in bin/, the questions of the day, the video
    // player's page): opened for reading only, since the folder beside the
    // executable and its files may belong to another user (a package's
    // files are root's). A change goes to the user's own copy (OwnCopyOf).
    raShippedFile,
};

// Reads the whole file into Data with one block read. Failed is set first and
// cleared only when the file exists (FileExistsFast) and all of it was read.
// A missing file gives empty Data without a message. Fewer bytes than the
// file's size: "Wrong size of data reading from the file: " and the name.
// Other failures (also a file of 2 GB or more, a file that cannot be read,
// and with raProgramFile a read-only file): "Error reading text file:", a
// line break and the name.
void ReadFileBytes(const QString &file, bool &Failed, QByteArray &Data, TReadAccess Access = raProgramFile);
// ReadFileBytes without the flag: empty when missing or unreadable.
QByteArray ReadTextFile(const QString &file, TReadAccess Access = raProgramFile);
// The same for a learner's file (raLearnersFile).
QByteArray ReadLearnersFile(const QString &file);
// The text of a learner's file (ReadLearnersFile) as DecodeText reads it.
QString ReadLearnersText(const QString &file);
// Replaces the file's content by Data (creating the file when needed). An
// empty file name: "WriteStringToTextFile error", "File=", "Text=" and the
// text. Failure: "Error writing to file:", a line break and the name; the old
// file stays as it was. True when written.
bool WriteStringToTextFile(const QString &file, const QByteArray &Data);

// ---- Encodings ----

// The encoding of a file by its first bytes: EF BB BF 1, FF FE 2, FE FF 3,
// anything else (also bytes shorter than the mark) 0.
int TextEncodingOfBytes(const QByteArray &Bytes);
// The encoding that a learner's text file is read in, from all its bytes:
// UTF-16 by its mark; otherwise UTF-8 when the bytes after a UTF-8 mark are
// valid UTF-8 (teUTF8 with the mark, teNoMark without), else teAnsi, whether
// or not the file has the mark.
int TextEncodingOfContent(const QByteArray &Bytes);
// Text as the bytes of a file in Encoding, the mark first: 0 and 4 the ANSI
// code page without a mark, 1 UTF-8 with its mark, 2 and 3 UTF-16. Any other
// code gives UTF-8 without a mark.
QByteArray EncodeText(const QString &Text, int Encoding);
// The text of a whole file's bytes in their TextEncodingOfContent (a mark is
// dropped): UTF-16 by its mark, UTF-8 when the bytes are valid UTF-8, else the
// ANSI code page. A last odd byte of UTF-16 is dropped.
QString DecodeText(const QByteArray &Bytes);
// The encoding in which a file read by DecodeText is written back in its own
// form: its mark's; without a mark UTF-8 (teUTF8NoMark) when the bytes hold
// text beyond ASCII that is valid UTF-8, else the ANSI code page (teNoMark).
int RewriteEncodingOfBytes(const QByteArray &Bytes);
// Replaces the content of a text file the user may edit outside the program
// by Text in the encoding the file has now (RewriteEncodingOfBytes of its
// bytes, read as ReadLearnersFile; the ANSI code page for a new or empty
// file), as WriteStringToTextFile does, which refuses a read-only file. True
// when written.
bool RewriteTextFile(const QString &file, const QString &Text);

// ---- Text for the learner ----

// Every text file written for the learner to read or to open in another
// program (the progress box's reports/<name>.txt, the collection's error log,
// the statistics and tree reports, exports, CSV files, logs of analyses) is
// UTF-8 without a mark, lines ended by CR LF, so that every letter of a
// title, a word or a path survives; an HTML page among them starts with the
// UTF-8 mark, which a browser takes before any other declaration. They are
// read back as DecodeText reads a whole file, which also takes one written
// earlier in the ANSI code page as it was written. The collection's own
// stored files and the transfer formats keep their own encodings.

// Text as it is written to such a file: its UTF-8 bytes.
QByteArray LearnerTextBytes(const QString &Text);
// One line of such a file: the text in UTF-8 and CR LF.
QByteArray LearnerLineBytes(const QString &Line);
// An HTML page for the learner: the UTF-8 mark and the page in UTF-8.
QByteArray LearnerPageBytes(const QString &HTML);
// Opens such a file (a report, a log) for appending lines, creating it when
// missing. A file in another encoding (one written earlier in the ANSI code
// page) is first rewritten whole as UTF-8, so that the old lines and the new
// ones stay readable as one text. Reports nothing (the error log appends
// through it): false when the file cannot be rewritten or opened.
bool OpenLearnerTextForAppending(QFile &File);

// Reads one line from the open file, byte by byte. Count is set to the number
// of bytes read; the end of the file ends the line.
// - Encodings 0, 1 and 4: up to a CR or an LF, which ends the line and is not
//   kept (so CR LF gives the line and then an empty line); byte 2 adds CR LF.
//   Encoding 1 decodes the bytes as UTF-8, encoding 4 in the ANSI code page,
//   both after removing a leading EF BB BF; encoding 0 decodes a line that is
//   valid UTF-8 as UTF-8 (a leading mark dropped), any other line in the ANSI
//   code page. A file's own encoding comes from TextEncodingOfContent.
// - Encodings 2 and 3: pairs of bytes, little- or big-endian (a last odd byte
//   alone); CR, LF and the pair CR LF each end the line, character 2 adds
//   CR LF; one leading U+FEFF is removed.
// - Any other encoding reads to the end of the file and gives an empty line.
void ReadEncodedTextLine(QIODevice &TextFile, int Encoding, int64_t &Count, QString &Line);

// ---- Text forms ----

// Writes each line, preceded by an indent, as one line of 8-bit text (the
// line's characters in the ANSI code page) ended by CR LF. The indent starts
// empty; a line starting with "Begin" adds two spaces after it, a line starting
// with "End" removes two before it. Throws EWriteError when writing fails, so
// that a whole-file rewrite around it leaves the old file alone.
void WriteIndentedBlocks(QIODevice &TextFile, const QStringList &Lines);
// False when Found equals Expected ignoring case; otherwise "Wrong token found
// in the parsed text file" with the expected and the found token, and true.
bool ReportWrongToken(const QString &Found, const QString &Expected);
// One line per file of the parallel lists: * Name="<name>" (File=<file name
// without folder>; Size=<byte size>); line breaks trimmed at the end. Throws
// ERangeError for more than 255 files or fewer names than files.
QString ListFilesWithSizes(const QStringList &Files, const QStringList &Names);

// ---- Files read as text ----

// Empty unless the path contains ".LNK" (any case). Then the first line of the
// link file, or, when it is missing, "Link file missing" and empty. Failure:
// "Cannot locate linked path from " and the path; empty.
QString ReadLinkFilePath(const QString &path);
// The text of a learner's page (ReadStoredPage, with read access only), cut
// to 1,000,000 characters, as plain text (HTMLToPlainText).
QString ReadHTMLFileAsText(const QString &file);
// The plain text of a learner's RTF file (read as ReadLearnersFile; a file
// that is no RTF is taken as plain text as DecodeText reads it); empty when
// missing or unreadable.
QString ReadRTFFileAsText(const QString &file);

// ---- Notes and data files ----

// A line of the open progress box's report when there is one, else InfoMsg.
void ProgressOrInfo(const QString &text);
// The support e-mail address for a topic: Prefix, the current year and the
// support domain.
QString SupportAddress(const QString &Prefix);
// The support domain of SupportAddress, "@" included.
extern QString SupportDomain;

// The HTML page sent with an element by e-mail, written as 8-bit text: the
// title, when it was sent, the sender, the collection and the build. The
// texts are escaped as HTML. True when written.
bool WriteElementDataFile(const QString &file, const QString &Title);
// The same for a picture: its name, sizes, compression, file date and, with a
// map link, the link and the GPS position (magnitudes with North/South and
// East/West).
bool WritePictureDataFile(const QString &file, const QString &Name, const QString &Compression, double Longitude,
                          double Latitude, const QString &MapLink, int64_t CompressedSize, int64_t Size,
                          const QString &FileDate);
