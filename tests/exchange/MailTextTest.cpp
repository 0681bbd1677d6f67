/*
 * Runs tables of cases through the text clean-up used on mail and web pages: cutting an article at
 * its markers, cleaning reference fields, reading mail headers into a TReference, and stripping
 * wrapping tags and the editing state from HTML. The functions under test work on strings passed
 * by reference, so the loops start from a fresh copy for each row and then compare what is left in
 * it. The split test also sets a custom marker that outlives the call, which is why it clears it
 * before it ends.
 */
#include "exchange/mail/MailText.h"

#include "core/text/DateText.h"
#include "platform/AnsiCodec.h"

#include <gtest/gtest.h>

namespace {

TEST(ArticleSplit, EachMarkerCutsWhereItStands)
{
    SetSplitCustomString("@@");
    // Marker letters are case-sensitive: H cuts at a complete <hr> and drops it, while h cuts
    // nothing. W cuts after the headline span's opening tag, which stays in the section reduced to
    // "<span >"; the heading and div markers leave their tag at the start of the rest. In the "WY"
    // row the cut comes at the span although <h2> stands earlier. A marker at the very start makes
    // no empty section: "@@a@@b" is cut at the second "@@".
    const struct {
        const char *text, *markers, *section, *rest;
    } cases[] = {
        {"<p>a<hr>b", "H", "<p>a", "b"},
        {"<p>a<hr>b", "h", "<p>a<hr>b", ""},
        {"<hr>x<h1>y", "HX", "<hr>x", "<h1>y"},
        {"a<hr noshade", "H", "a<hr noshade", ""},
        {"a<span class=mw-headline id=A>T</span>", "W", "a<span >", "T</span>"},
        {"a<span class=\"MW-headline\">T</span>", "W", "a<span >", "T</span>"},
        {"x<h2>y<span class=mw-headline>z", "WY", "x<h2>y<span >", "z"},
        {"a<H2>b", "Y", "a", "<H2>b"},
        {"a<h5>b<h3>c", "Z", "a", "<h5>b<h3>c"},
        {"a<div>b", "D", "a", "<div>b"},
        {"a<div>b", "HWXYZdc", "a<div>b", ""},
        {"@@a@@b", "C", "@@a", "@@b"},
        {"plain text only", "HWXYZdc", "plain text only", ""},
    };
    for (const auto &c : cases) {
        QString text = c.text, section;
        // The section is taken off the front and text keeps the rest. When no marker applies, the
        // section gets everything and text ends up empty.
        CutNextSection(text, section, c.markers);
        EXPECT_EQ(section, c.section) << c.text << " " << c.markers;
        EXPECT_EQ(text, c.rest) << c.text << " " << c.markers;
    }
    SetSplitCustomString(QString());
}

TEST(ReferenceFields, LabelsBreaksAndSeparatorsAreCleanedAway)
{
    // Labels can follow one another, so "Date:  Posted on:" goes as a whole, and " ,, " shrinks to
    // ", ". The character right after "Posted on" goes with the label even when it is no
    // separator, which is why the X disappears. A line break inside a value becomes a space.
    const struct {
        const char *field, *value, *expected;
    } cases[] = {
        {"Author", "#Author: By John Smith<br>", "John Smith"},
        {"Author", "Posted by: Ann,", "Ann"},
        {"Date", "Date:  Posted on: 12  May ,, 2020", "12 May, 2020"},
        {"Date", "Posted onX12 May", "12 May"},
        {"Source", "<p>From: The Daily\r\nNews</p>", "The Daily News"},
        {"Title", "Selected portion of: Foo", "Foo"},
        {"Title", "Subject: Bar", "Bar"},
    };
    for (const auto &c : cases) {
        QString value = c.value;
        CleanReferenceField(value, c.field);
        EXPECT_EQ(value, c.expected) << c.value;
    }
    // An empty date does not stay empty: it is filled with the current time.
    QString date;
    CleanReferenceField(date, "Date");
    EXPECT_EQ(date, NowString());
}

TEST(MailHeaders, SenderRecipientAndLinesFillTheReference)
{
    // The quoted display name lands in Author without its quotes, and FromName stays empty. Source
    // is put together from two lines, the HELO name in the brackets of Received and then the
    // Organization.
    const QString header = "Received: from relay (HELO mail.x.org) by y\r\n"
                           "From: \"John Doe\" <john@x.org>\r\n"
                           "To: Ann Lee <ann@y.org>\r\n"
                           "Subject: Meeting\r\n"
                           "Date: Mon, 1 Jun 2020 10:00:00 +0200\r\n"
                           "Organization: Acme\r\n"
                           "X-Mailer: Mailer 1.0\r\n";
    TReference ref;
    ParseMailHeaders(header, ref);
    EXPECT_EQ(ref.Author, "John Doe");
    EXPECT_EQ(ref.FromAddress, "john@x.org");
    EXPECT_EQ(ref.ToName, "Ann Lee");
    EXPECT_EQ(ref.ToAddress, "ann@y.org");
    EXPECT_EQ(ref.Subject, "Meeting");
    EXPECT_EQ(ref.Date, "Mon, 1 Jun 2020 10:00:00 +0200");
    EXPECT_EQ(ref.Source, "HELO=mail.x.org Acme");
    EXPECT_EQ(ref.Comment, "Mailer 1.0");
    EXPECT_TRUE(ref.FromName.isEmpty());

    // A header that names no sending host gives the organization alone,
    // or no source at all.
    const struct {
        const char *header, *source;
    } cases[] = {
        {"From: a@b.org\r\nSubject: x\r\n", ""},
        {"From: a@b.org\r\nOrganization: Acme\r\n", "Acme"},
        {"Received: from relay by y\r\nFrom: a@b.org\r\n", ""},
        {"Received: from relay (EHLO smtp.b.org) by y\r\nFrom: a@b.org\r\n", "HELO=smtp.b.org "},
    };
    for (const auto &c : cases) {
        TReference bare;
        ParseMailHeaders(c.header, bare);
        // Without a display name the bare address serves as the author.
        EXPECT_EQ(bare.Author, "a@b.org") << c.header;
        // The space after the host belongs to the HELO part and stays when no organization
        // follows; EHLO is also written as HELO.
        EXPECT_EQ(bare.Source, c.source) << c.header;
    }
}

TEST(HTMLPeeling, WrappersAndEditingStateGo)
{
    // A body tag that stays loses its editing mark and its colour style but keeps a style that
    // sets the direction. Paragraphs, breaks, rules and &nbsp; go from both ends of the text.
    const struct {
        const char *html, *expected;
        bool changed;
    } cases[] = {
        {"<BODY contentEditable=true style=\"DIRECTION: rtl\">x", "<BODY style=\"DIRECTION: rtl\">x", true},
        {"<BODY contentEditable=false>x", "<BODY>x", true},
        {"<body style=\"color: red\" id=a>x", "<body id=a>x", true},
        {"<p><br>text<br></p><hr>&nbsp;", "text", true},
        {"<HTML><HEAD></HEAD><BODY>abc</BODY></HTML>", "abc", true},
        {"<LINK rel=stylesheet href=a.css>a", "a", true},
        {"text", "text", false},
    };
    for (const auto &c : cases) {
        QString html = c.html;
        EXPECT_EQ(PeelHTML(html), c.changed) << c.html;
        EXPECT_EQ(html, c.expected) << c.html;
    }
}

// The browser writes the editing mark back in its own spelling; whatever
// the spelling, it never reaches a stored or exported page.
TEST(HTMLPeeling, TheEditingMarkGoesInEverySpelling)
{
    // The white space before the attribute goes with it, so the tab-separated row keeps one tab
    // before dir. A repeated attribute is removed each time it occurs.
    const struct {
        const char *html, *expected;
    } cases[] = {
        {"<body contenteditable=\"true\">x", "<body>x"},
        {"<BODY CONTENTEDITABLE='false' id=a>x", "<BODY id=a>x"},
        {"<body id=a contentEditable = \"plaintext-only\">x", "<body id=a>x"},
        {"<body\tcontenteditable=true\tdir=rtl>x", "<body\tdir=rtl>x"},
        {"<body contenteditable>x", "<body>x"},
        {"<body contenteditable=\"true\" contenteditable=\"\">x", "<body>x"},
        {"<body style=\"DIRECTION: rtl\" contenteditable=\"true\">x", "<body style=\"DIRECTION: rtl\">x"},
        // Only the attribute itself: neither a value nor a longer name.
        {"<body class=\"contenteditable\" title='a contenteditable=true'>x",
         "<body class=\"contenteditable\" title='a contenteditable=true'>x"},
        {"<body data-contenteditable=\"x\">x", "<body data-contenteditable=\"x\">x"},
    };
    for (const auto &c : cases) {
        QString html = c.html;
        // True is expected even for the last two rows, whose text comes back the same, so this
        // result alone does not prove that the text was altered.
        EXPECT_TRUE(PeelHTML(html)) << c.html;
        EXPECT_EQ(html, c.expected) << c.html;
    }
}

TEST(HTMLPeeling, InnermostElementHoldingTheNeedle)
{
    const QString html = "<DIV>a<div id=x>b<div>Needle</div></div><div>c</div></DIV>";
    const struct {
        const char *needle, *expected;
    } cases[] = {
        {"needle", "<div>needle</div>"},
        {"b", "<div id=x>b<div>needle</div></div>"},
        {"c", "<div>a<div id=x>b<div>needle</div></div><div>c</div></div>"},
        {"zzz", ""},
    };
    for (const auto &c : cases) {
        // The old content shows that a needle found nowhere, "zzz", empties the result instead of
        // leaving it as it was.
        QString element = "old";
        FindInnermostTagContaining(html, "div", c.needle, element);
        EXPECT_EQ(element, c.expected) << c.needle;
    }
}

} // namespace
