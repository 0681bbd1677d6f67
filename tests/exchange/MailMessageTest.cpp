/*
 * Checks how a raw mail message is taken apart: its headers into a TReference, one part into an
 * HTML body, and the others into files described by TMailAttachment. Larger messages are parsed
 * both from memory and from a file, and the two ways have to agree. A second parse without
 * decoding has to choose the same body while writing and reporting nothing. Separate tests cover
 * how a part's type and name are derived and how bytes in a named character set become text.
 */
#include "exchange/mail/MailMessage.h"

#include "core/Services.h"
#include "core/Scopes.h"
#include "exchange/ExchangeServices.h"
#include "exchange/mail/MimeParts.h"
#include "support/MessageRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Meant for text only: a byte 10 inside binary data would be changed too. The tests therefore join
// base64 and raw bytes to the message outside this call.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// Holds every byte value once, among them 0, CR and LF, so a decoder that treats the data as text
// or converts line ends cannot return it unchanged.
QByteArray allBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

TEST(MimeParts, KindFollowsTheContentTypeAndTheFileName)
{
    // The file name's extension decides before the content type: "message.eml" sent as
    // octet-stream is a text of type EML. Without a file name argument, the name in the headers
    // serves. Folders are dropped, so "../../etc/passwd" leaves "passwd" with BIN, and ".." leaves
    // no name. Names become lower case with "?" turned into "-", and "p$h p" is reduced to the
    // extension PHP.
    const struct {
        const char *header, *fileName;
        TComponentType type;
        int format;
        const char *ext, *name;
    } cases[] = {
        {"Content-Type: text/plain; charset=utf-8", "", ctBinary, 3, "TXT", ""},
        {"Content-Type: text/html", "", ctBinary, 0, "HTM", ""},
        {"Content-Type: application/pdf; name=\"report.PDF\"", "", ctBinary, 0, "PDF", "report"},
        {"Content-Type: image/jpeg", "", ctImage, 2, "JPG", ""},
        {"Content-Type: image/x-png", "", ctImage, 5, "PNG", ""},
        {"Content-Type: audio/mpeg\r\nContent-Disposition: attachment; filename=\"Song?1.mp3\"", "", ctSound, 0, "MP3",
         "song-1"},
        {"Content-Type: application/octet-stream", "message.eml", ctText, 2, "EML", "message"},
        {"Content-Type: application/octet-stream", "../../etc/passwd", ctBinary, 0, "BIN", "passwd"},
        {"Content-Type: application/octet-stream", "..", ctBinary, 0, "BIN", ""},
        {"Content-Type: application/x-tool", "run.p$h p", ctBinary, 0, "PHP", "run"},
        {"Content-Type: message/rfc822", "", ctBinary, 0, "BIN", ""},
    };
    for (const auto &c : cases) {
        const TMimePartKind kind = MimePartKind(c.header, c.fileName);
        EXPECT_EQ(kind.Type, c.type) << c.header;
        EXPECT_EQ(kind.Format, c.format) << c.header;
        EXPECT_EQ(kind.Ext, c.ext) << c.header;
        EXPECT_EQ(kind.Name, c.name) << c.header;
    }
}

// Installs its own exchange services for each test. SetExchange hands back the previous ones,
// which TearDown puts back before FExchange is destroyed; otherwise Services() would keep a
// pointer to a dead object.
class MailMessageTest : public ::testing::Test {
protected:
    void SetUp() override { FOld = Services().SetExchange(&FExchange); }
    void TearDown() override { Services().SetExchange(FOld); }
    QTemporaryDir Temp;
    TMessageRecorder Messages;

private:
    TQVExchangeServices FExchange;
    TExchangeServices *FOld = nullptr;
};

TEST_F(MailMessageTest, APlainMessageIsItsOwnBody)
{
    const QByteArray eml = crlf("From: \"Ann Lee\" <ann@x.org>\n"
                                "To: Bob <bob@y.org>\n"
                                "Subject: =?UTF-8?B?R3LDvMOfZQ==?=\n"
                                "Date: Mon, 1 Jun 2020 10:00:00 +0000\n"
                                "\n"
                                "Hello <you> & all\n");
    TReference ref;
    QString body;
    ASSERT_TRUE(ParseMailMessage(eml, false, ref, body));
    // The text is escaped as HTML, and the line break at its end becomes a <br> as well.
    EXPECT_EQ(body, "Hello &lt;you&gt; &amp; all<br>");
    EXPECT_EQ(ref.Author, "Ann Lee");
    EXPECT_EQ(ref.FromAddress, "ann@x.org");
    EXPECT_EQ(ref.ToName, "Bob");
    EXPECT_EQ(ref.ToAddress, "bob@y.org");
    EXPECT_EQ(ref.Subject, QString::fromUtf8("Grüße"));
    // No Received header names the host it came from: no source.
    EXPECT_TRUE(ref.Source.isEmpty()) << ref.Source.toStdString();

    // The library also decodes a word with a small encoding letter.
    TReference small;
    // The replacement works on a copy, because eml is const and replace changes its object in
    // place.
    ASSERT_TRUE(ParseMailMessage(QByteArray(eml).replace("?B?", "?b?"), false, small, body));
    EXPECT_EQ(small.Subject, QString::fromUtf8("Grüße"));
}

TEST_F(MailMessageTest, AlternativeTextAndHtmlTakeTheHtmlAndKeepTheTextAsAPart)
{
    // The leaf parts are counted through both levels: the plain text is 1, the HTML 2 and the PDF
    // 3. The HTML becomes the body, so only 1 and 3 are listed as attachments, and their file
    // names keep these numbers.
    const QByteArray eml = crlf("From: a@x.org\n"
                                "Subject: Alt\n"
                                "Content-Type: multipart/mixed; boundary=\"outer\"\n"
                                "\n"
                                "--outer\n"
                                "Content-Type: multipart/alternative; boundary=\"inner\"\n"
                                "\n"
                                "--inner\n"
                                "Content-Type: text/plain; charset=ISO-8859-2\n"
                                "Content-Transfer-Encoding: quoted-printable\n"
                                "\n"
                                "Za=BF=F3=B3=E6 text\n"
                                "--inner\n"
                                "Content-Type: text/html; charset=utf-8\n"
                                "\n"
                                "<p onclick=\"steal()\">Body \xC3\xA9</p><script>steal()</script>\n"
                                "--inner--\n"
                                "--outer\n"
                                "Content-Type: application/pdf; name=\"report.PDF\"\n"
                                "Content-Transfer-Encoding: base64\n"
                                "\n")
                          + allBytes().toBase64() + crlf("\n--outer--\n");
    // Read from its bytes, and from its file where the parts are decoded
    // straight into their files.
    const QString file = Temp.filePath("alternative.eml");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(eml);
    }
    // Both passes write into the same folder and expect the same file names, so files left by the
    // first pass must not lead to other names in the second.
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile);
        TReference ref;
        QString body;
        QList<TMailAttachment> parts;
        ASSERT_TRUE(fromFile ? ParseMailFile(file, true, ref, body, &parts, Temp.path())
                             : ParseMailMessage(eml, true, ref, body, &parts, Temp.path()));
        EXPECT_EQ(ref.Subject, "Alt");
        // The bytes C3 A9 are one character in UTF-8, number 233, and the body holds it as an
        // entity.
        EXPECT_TRUE(body.contains("Body &#233;")) << body.toStdString();
        // The script has to go together with its element, and the event attribute has to go while
        // the paragraph around it stays.
        EXPECT_FALSE(body.contains("script", Qt::CaseInsensitive)) << body.toStdString();
        EXPECT_FALSE(body.contains("onclick", Qt::CaseInsensitive)) << body.toStdString();

        ASSERT_EQ(parts.size(), 2);
        EXPECT_EQ(parts[0].Kind.Ext, "TXT");
        EXPECT_EQ(parts[0].File, Temp.path() + "/MIMEMsg1.TXT");
        // The file holds converted text, not the part's own bytes: BF in ISO-8859-2 is character
        // 380, so "=BF" arrives as "&#380;".
        QFile text(parts[0].File);
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        // Characters outside the ANSI code page reach the file as entities.
        EXPECT_TRUE(text.readAll().startsWith("Za&#380;&#243;&#322;&#263; text"));

        EXPECT_EQ(parts[1].Kind.Ext, "PDF");
        EXPECT_EQ(parts[1].Kind.Name, "report");
        EXPECT_EQ(parts[1].File, Temp.path() + "/MIMEMsg3.PDF");
        QFile pdf(parts[1].File);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        // Unlike the text part, the PDF has to come out byte for byte.
        EXPECT_EQ(pdf.readAll(), allBytes());
        EXPECT_EQ(parts[1].Size, 256);

        // Without decoding the first HTML part ends the search; nothing is written.
        QString quick;
        // No list and no folder are passed here, as nothing is to be decoded into files.
        ASSERT_TRUE(fromFile ? ParseMailFile(file, false, ref, quick) : ParseMailMessage(eml, false, ref, quick));
        EXPECT_EQ(quick, body);
    }
}

// A text part is kept in its body form: escaped as HTML, every character
// from 128 on as a numeric entity, so several times the size of the part. The
// part limit counts that form: a part whose form would pass it is named and
// left out, and a body whose form would pass it gives way to the next part.
TEST_F(MailMessageTest, ThePartLimitCountsTheHtmlFormOfATextPart)
{
    // The message limit is far above the size of this message, so only the part limit of 3000 can
    // take effect.
    TValueScope<TMailLimits> limits(MailLimits, {1'000'000, 3000});
    // 1000 bytes of "\xE9" make 6000 characters as "&#233;"; 100 lines of
    // the plain text make some 1800 characters.
    const QByteArray accents(1000, '\xE9'), plain = crlf(QByteArray("a<b & c\n").repeated(100));
    // Part 2, the HTML, and part 3, notes.txt, each pass the limit with 6000 characters. Part 1 is
    // left to become the body, and part 4, fits.txt, is the one attachment that remains.
    const QByteArray eml = crlf("From: a@x.org\nSubject: Large\nContent-Type: multipart/mixed; boundary=\"outer\"\n\n"
                                "--outer\nContent-Type: multipart/alternative; boundary=\"inner\"\n\n"
                                "--inner\nContent-Type: text/plain; charset=ISO-8859-1\n\nThe plain body\n"
                                "--inner\nContent-Type: text/html; charset=ISO-8859-1\n\n<p>")
                           + accents
                           + crlf("</p>\n--inner--\n--outer\n"
                                  "Content-Type: text/plain; charset=ISO-8859-1; name=\"notes.txt\"\n\n")
                           + accents
                           + crlf("\n--outer\nContent-Type: text/plain; charset=ISO-8859-1; name=\"fits.txt\"\n\n")
                           + plain + crlf("--outer--\n");
    const QString file = Temp.filePath("large.eml");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(eml);
    }
    const QString asHtml = "This part of the mail message is larger than 3000 bytes as HTML, the most that can be "
                           "imported\r\nPart: #";
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile);
        // Each pass has a folder of its own, so the file listing at the end shows what that pass
        // alone wrote.
        const QString folder = Temp.filePath(fromFile ? "file" : "bytes");
        ASSERT_TRUE(QDir().mkpath(folder));
        // Emptied for each pass, so that the count of two messages does not include those of the
        // pass before.
        Messages.Texts.clear();
        TReference ref;
        QString body;
        QList<TMailAttachment> parts;
        ASSERT_TRUE(fromFile ? ParseMailFile(file, true, ref, body, &parts, folder)
                             : ParseMailMessage(eml, true, ref, body, &parts, folder));
        // The HTML would be preferred, but it is too large in its body form, so the plain
        // alternative takes its place and is not listed as an attachment.
        EXPECT_EQ(body, "The plain body");
        // The HTML part has no file name, so the line ends right after its number.
        EXPECT_TRUE(Messages.Showed(asHtml + "2\r\n")) << Messages.Texts.join('|').toStdString();
        // The size named is that of the part itself, 1000 bytes, although the limit was passed by
        // its 6000 characters as HTML.
        EXPECT_TRUE(Messages.Showed(asHtml + "3 notes.txt\r\nSize: 1000 bytes")) << Messages.Texts.join('|').toStdString();
        EXPECT_EQ(Messages.Shown(), 2) << Messages.Texts.join('|').toStdString();
        // Each line of fits.txt turns into 18 characters, so 100 lines make 1800, or 1796 without
        // the last <br>. That stays below 3000.
        ASSERT_EQ(parts.size(), 1);
        EXPECT_EQ(parts[0].File, folder + "/MIMEMsg4.TXT");
        QFile written(parts[0].File);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // The last line break belongs to the boundary after the part.
        EXPECT_EQ(written.readAll(), QByteArray("a&lt;b &amp; c<br>").repeated(100).chopped(4));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"MIMEMsg4.TXT"});

        // Without decoding the body is chosen alike, and nothing is said.
        QString quick;
        // The messages of the decoding parse are removed first; the same oversized parts are met
        // again, but this time without a word.
        Messages.Texts.clear();
        ASSERT_TRUE(fromFile ? ParseMailFile(file, false, ref, quick) : ParseMailMessage(eml, false, ref, quick));
        EXPECT_EQ(quick, body);
        EXPECT_EQ(Messages.Shown(), 0);
    }
}

// Bytes in a named character set are read a buffer at a time: characters
// across the buffers' ends, a mark at the start only, and bytes that are not
// of the set or end a character short fail the whole.
TEST(MimeParts, CharsetBytesReadAlikeInAnyLength)
{
    // Characters of 1, 2, 3 and 4 bytes, then a byte order mark: 13 bytes in all. Here the mark
    // stands inside the text and has to be kept as a character.
    const QString mixed = QString::fromUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBB\xBF");
    // 30000 repeats make 390000 bytes. A buffer whose length is no multiple of 13 ends at changing
    // places in the pattern, and so also in the middle of characters.
    const QString longText = mixed.repeated(30000);
    // The invalid cases place the fault after a long valid stretch, so text already decoded has to
    // be given up. The UTF-16 case takes the string's own memory, two bytes for each unit, behind
    // a little-endian mark.
    const struct {
        const char *what;
        QByteArray bytes, charset;
        QString text;
        bool valid;
    } cases[] = {
        {"UTF-8 across buffers", longText.toUtf8(), "utf-8", longText, true},
        {"a mark at the start", "\xEF\xBB\xBF" + longText.toUtf8(), "UTF-8", longText, true},
        {"Latin-1", QByteArray("caf\xE9 ").repeated(40000), "iso-8859-1", QString::fromUtf8("caf\xC3\xA9 ").repeated(40000), true},
        {"UTF-16 with its mark", QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(longText.utf16()), longText.size() * 2),
         "utf-16", longText, true},
        {"empty", QByteArray(), "utf-8", QString(""), true},
        {"not UTF-8", longText.toUtf8() + "\xFF" + longText.toUtf8(), "utf-8", QString(), false},
        {"a character cut short", longText.toUtf8() + "\xE2\x82", "utf-8", QString(), false},
        {"an unknown set", "abc", "x-no-such-set", QString(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = DecodeCharsetBytes(c.bytes, c.charset);
        // A null string stands for failure, while empty input gives a string that is empty but not
        // null. The comparison below treats both as equal, so only this line tells them apart.
        EXPECT_EQ(text.isNull(), !c.valid);
        // Compared inside EXPECT_TRUE so that a failure prints the two lengths instead of 180000
        // characters.
        EXPECT_TRUE(text == c.text) << text.size() << " characters against " << c.text.size();
    }
}

TEST_F(MailMessageTest, AnEmptyFileGivesNoBody)
{
    TReference ref;
    // Starts with old content to show that the parse clears the body instead of leaving it as it
    // was.
    QString body = "old";
    // The input is a single empty line: the headers end at once and nothing follows. The result is
    // not checked, only what is left in ref and body.
    ParseMailMessage(QByteArray("\r\n"), false, ref, body);
    EXPECT_TRUE(body.isEmpty());
    EXPECT_TRUE(ref.Subject.isEmpty());
}

} // namespace
