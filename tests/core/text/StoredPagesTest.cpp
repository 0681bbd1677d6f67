// The text of a stored page: read by its byte-order mark, its own <meta>
// declaration, else as UTF-8 when valid, else in the code page; written so
// that it reads back the same.
#include "core/text/StoredPages.h"

#include "core/text/HtmlText.h"
#include "platform/AnsiCodec.h"
#include "support/MessageRecorder.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// No single 8-bit code page holds German, Greek, Japanese and an emoji together, so this text
// survives only if it is treated as UTF-8.
const QString Words = QString::fromUtf8("Der Fußgänger weiß es. Καλημέρα κόσμε. 日本語を勉強します。 🎉");

QByteArray encoded(const char *charset, const QString &text)
{
    // Qt knows sets such as Shift_JIS only when it is built with ICU. The check names the missing
    // set, so that a failure here is not taken for one of the page reader.
    QStringEncoder encoder(charset);
    EXPECT_TRUE(encoder.isValid()) << charset;
    return encoder.encode(text);
}

TEST(StoredPages, APageReadsByItsMarkItsDeclarationOrItsBytes)
{
    const QString greek = QString::fromUtf8("Καλημέρα κόσμε");
    const QString german = QString::fromUtf8("Der Fußgänger weiß es.");
    // The 2000 blanks put the declaration after this block further in than the 1100 letters of the
    // body case below. It must still be found, since it stands in the head.
    const QString longHead = QStringLiteral("<style>") + QString(2000, u' ') + QStringLiteral("</style>");
    const struct {
        const char *what;
        // The UTF-16 case gives its length of 10 because its bytes contain zeros: two for the mark
        // and two for each of four characters. Without the length, the text would end at the first
        // zero.
        QByteArray bytes;
        // In the http-equiv case the declaration wins over bytes that are valid UTF-8: the two
        // bytes C3 9F of a sharp s come out as two windows-1252 characters. Where the declaration
        // cannot be used, as with an unknown set, UTF-16 in an 8-bit file or one inside a comment,
        // the same German text reads as UTF-8.
        QString text;
        // False means that some bytes did not fit. It happens when a UTF-8 mark stands over other
        // bytes, which are then read in the code page, and when the declared set has no character
        // for a byte, which becomes U+FFFD. A wrong UTF-8 declaration over 8-bit bytes still
        // counts as exact.
        bool exact;
    } cases[] = {
        {"UTF-8 without a declaration", "<p>" + Words.toUtf8() + "</p>", "<p>" + Words + "</p>", true},
        {"8-bit without a declaration", "<p>caf\xE9 \x80</p>", QString::fromUtf8("<p>café €</p>"), true},
        {"the mark of UTF-8", "\xEF\xBB\xBF<p>" + Words.toUtf8() + "</p>", "<p>" + Words + "</p>", true},
        {"the mark of UTF-8 over other bytes", "\xEF\xBB\xBFz\xE9", QString::fromUtf8("z\u00e9"), false},
        {"the mark of UTF-16", QByteArray("\xFF\xFE<\0p\0>\0\xAC\x20", 10), QString::fromUtf8("<p>€"), true},
        {"a charset attribute",
         "<html><head><meta charset=\"iso-8859-7\"></head><body>" + encoded("ISO-8859-7", greek) + "</body>",
         "<html><head><meta charset=\"iso-8859-7\"></head><body>" + greek + "</body>", true},
        {"an unquoted charset in capitals", "<META CHARSET=ISO-8859-7>" + encoded("ISO-8859-7", greek),
         "<META CHARSET=ISO-8859-7>" + greek, true},
        {"the content type of http-equiv",
         "<meta http-equiv='Content-Type' content='text/html; charset=windows-1252'>" + german.toUtf8(),
         "<meta http-equiv='Content-Type' content='text/html; charset=windows-1252'>"
             + QString::fromUtf8("Der FuÃŸgÃ¤nger weiÃŸ es."),
         true},
        {"a content without http-equiv declares nothing",
         "<meta name=x content='charset=iso-8859-7'>" + german.toUtf8(),
         "<meta name=x content='charset=iso-8859-7'>" + german, true},
        {"Latin-1 read as browsers read it", "<meta charset=\"ISO-8859-1\">\x80 caf\xE9",
         QString::fromUtf8("<meta charset=\"ISO-8859-1\">€ café"), true},
        {"a UTF-8 declaration over 8-bit bytes", "<meta charset=\"utf-8\">caf\xE9",
         QString::fromUtf8("<meta charset=\"utf-8\">café"), true},
        {"a UTF-16 declaration in an 8-bit file", "<meta charset=\"utf-16\">" + german.toUtf8(),
         "<meta charset=\"utf-16\">" + german, true},
        {"an unknown set", "<meta charset=\"x-nothing\">" + german.toUtf8(), "<meta charset=\"x-nothing\">" + german,
         true},
        {"a declaration in a comment", "<!-- <meta charset=\"iso-8859-7\"> -->" + german.toUtf8(),
         "<!-- <meta charset=\"iso-8859-7\"> -->" + german, true},
        {"a set of several bytes a letter", "<meta charset=\"shift_jis\"><p>" + encoded("Shift_JIS", QString::fromUtf8("日本語")),
         QString::fromUtf8("<meta charset=\"shift_jis\"><p>日本語"), true},
        {"bytes the declared set does not hold", "<meta charset=\"iso-8859-7\">\xFF",
         QString::fromUtf8("<meta charset=\"iso-8859-7\">\uFFFD"), false},
        {"a declaration in a long head", ("<html><head>" + longHead + "<meta charset=\"iso-8859-7\">").toLatin1()
                                             + encoded("ISO-8859-7", greek),
         "<html><head>" + longHead + "<meta charset=\"iso-8859-7\">" + greek, true},
        {"a declaration in the body past the first bytes",
         ("<html><body><p>" + QString(1100, u'a') + "</p><meta charset=\"iso-8859-7\">").toLatin1() + "\xE1",
         "<html><body><p>" + QString(1100, u'a') + "</p><meta charset=\"iso-8859-7\">" + QString::fromUtf8("á"),
         true},
        {"a \">\" inside a quoted value", "<p title=\"a > b <meta charset=iso-8859-7>\">" + german.toUtf8(),
         "<p title=\"a > b <meta charset=iso-8859-7>\">" + german, true},
        {"nothing", QByteArray(), QString(), true},
    };
    for (const auto &c : cases) {
        // The flag starts as the opposite of the expected value, so a call that does not set it
        // fails the check.
        bool exact = !c.exact;
        EXPECT_EQ(StoredPageText(c.bytes, &exact), c.text) << c.what;
        EXPECT_EQ(exact, c.exact) << c.what;
    }
}

TEST(StoredPages, TheDeclarationIsTheSetNamedInTheHead)
{
    // The name comes back in small letters and without quotes or blanks: ' Windows-1251 ' gives
    // "windows-1251". A tag whose name merely begins with "meta" does not count. In the body a
    // declaration counts only near the start of the page: directly after the body tag big5 is
    // found, after 1100 more bytes it is not.
    const struct {
        QByteArray bytes, charset;
    } cases[] = {
        {"<meta charset=\"UTF-8\">", "utf-8"},
        {"<meta charset= ' Windows-1251 ' />", "windows-1251"},
        {"<META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html;charset=KOI8-R\">", "koi8-r"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset='euc-jp'; x\">", "euc-jp"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html\">", ""},
        {"<metadata charset=\"iso-8859-7\">", ""},
        {"<!DOCTYPE html><html><head><title>t</title><meta charset=big5></head>", "big5"},
        {"<html><head></head><body>" + QByteArray(1100, 'x') + "<meta charset=big5>", ""},
        {"<html><head></head><body><meta charset=big5>", "big5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeclaredPageCharset(c.bytes), c.charset) << c.bytes.toStdString();
}

TEST(StoredPages, APageIsWrittenSoThatItReadsBackTheSame)
{
    // The two Japanese characters are not in code page 1252 and become &#26085; and &#26412;. The
    // other short text would be the bytes C3 A4 in that code page, which is also valid UTF-8 for a
    // single letter; it would read back changed, so both characters are written as references.
    const struct {
        QString html;
        QByteArray bytes;
    } cases[] = {
        // The code page, with references for the characters it lacks.
        {QString::fromUtf8("<p>café € 日本</p>"), "<p>caf\xE9 \x80 &#26085;&#26412;</p>"},
        // A page that declares UTF-8 is UTF-8.
        {"<meta charset=\"utf-8\"><p>" + Words + "</p>", "<meta charset=\"utf-8\"><p>" + Words.toUtf8() + "</p>"},
        // Another declared set, or 8-bit bytes that would read as UTF-8:
        // references for everything beyond ASCII.
        {QString::fromUtf8("<meta charset=\"iso-8859-7\"><p>café Κ</p>"),
         "<meta charset=\"iso-8859-7\"><p>caf&#233; &#922;</p>"},
        {QString::fromUtf8("<p>Ã¤</p>"), "<p>&#195;&#164;</p>"},
        {QStringLiteral("<p>plain</p>"), "<p>plain</p>"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StoredPageBytes(c.html), c.bytes) << c.html.toStdString();
        // Reading leaves numeric references as they stand in the page, so they have to be decoded
        // before the text can equal the original.
        EXPECT_EQ(DecodeNumericEntities(StoredPageText(c.bytes)), c.html) << c.html.toStdString();
    }
}

TEST(StoredPages, AFileWrittenReadsBackAndAMissingFileIsEmpty)
{
    TMessageRecorder messages;
    QTemporaryDir dir;
    const QString file = dir.filePath("page.htm");
    const QString html = "<html><head><meta charset=\"utf-8\"></head><body>" + Words + "</body></html>";
    // Reading back makes no sense if the write failed, so the test stops here in that case.
    ASSERT_TRUE(WriteStoredPage(file, html));
    EXPECT_EQ(ReadStoredPage(file), html);
    // A missing file gives an empty text, and the recorder confirms that no message is shown for
    // it.
    EXPECT_EQ(ReadStoredPage(dir.filePath("missing.htm")), QString());
    EXPECT_EQ(messages.Shown(), 0);
}

TEST(StoredPages, AnotherCodePageReadsAndWritesUndeclaredPages)
{
    // The code page is shared by the whole process, so it must be set back at the end. The checks
    // in between are EXPECT and not ASSERT: a failed one goes on to the last line, where an ASSERT
    // would leave 1251 set for the tests that follow.
    SetAnsiCodePage(1251);
    const QString russian = QString::fromUtf8("<p>Привет</p>");
    // The Cyrillic bytes are not valid UTF-8: the first letter is CF, which needs a continuation
    // byte, and F0 follows. The reader therefore falls back to the code page, now 1251.
    EXPECT_EQ(StoredPageText(encoded("windows-1251", russian)), russian);
    EXPECT_EQ(StoredPageBytes(russian), encoded("windows-1251", russian));
    // A declared set does not depend on the code page.
    EXPECT_EQ(StoredPageText("<meta charset=windows-1252>\xE9"), QString::fromUtf8("<meta charset=windows-1252>é"));
    SetAnsiCodePage(1252);
}

} // namespace
