// The reference block: parsing, finding and cutting, the four layouts, the
// link line, merging and the citation, without an open collection.
#include "registries/references/ReferenceFormat.h"

#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString CRLF = QStringLiteral("\r\n");

class ReferenceFormat : public ::testing::Test {
protected:
    TReference Parse(const QString &text)
    {
        // Each call starts from a fresh reference, so a field that the text does not name is
        // empty. The checks for empty fields rely on this.
        TReference ref;
        ParseReference(0, ref, text, 0);
        return ref;
    }
    // A block as the HTML texts carry it.
    static QString HTMLBlock(const TReference &ref)
    {
        // The builder ends its lines with CRLF, while a text in HTML separates them with <br>. The
        // head and tail put around them are what SplitReferences finds the block by.
        QString lines = BuildReferenceHTML(ref, rmBlock);
        lines.replace(CRLF, QStringLiteral("<br>"));
        return ReferenceBlockHead + lines + ReferenceBlockTail;
    }
    TServiceDoubles Doubles;
    TMessageRecorder Messages;
};

TEST_F(ReferenceFormat, ParsesTheFieldLines)
{
    const TReference ref =
        Parse(QStringLiteral("#Title: Moon<br>#Author: J. Smith [mailto:js@x.org]<br>#Date: 2001"));
    EXPECT_EQ(ref.Subject, "Moon");
    EXPECT_EQ(ref.Author, "J. Smith");
    EXPECT_EQ(ref.AuthorAddress, "js@x.org");
    // The text has no sender line, so the author stands in for the sender: name and address are
    // copied to the From fields. The address is what stands behind mailto: in the brackets, and
    // the name is what stands before them.
    EXPECT_EQ(ref.FromAddress, "js@x.org");
    EXPECT_EQ(ref.FromName, "J. Smith");
    EXPECT_EQ(ref.Date, "2001");
    EXPECT_TRUE(ref.Link.isEmpty());
    EXPECT_TRUE(ReferenceHasContent(ref));
    // A "#Element:" line naming no live element (there is no collection here).
    EXPECT_EQ(Parse(QStringLiteral("#Title: X\r\n#Element: 1234: Some title")).ParentEl, 0);
    // A block without a known field has no content.
    EXPECT_FALSE(ReferenceHasContent(Parse(QStringLiteral("#Unknown: value"))));
}

TEST_F(ReferenceFormat, ParsesAMailHeader)
{
    const TReference ref = Parse(QStringLiteral("From: \"Ann Lee\" <ann@x.org>\r\nSubject: Hello\r\n\r\nBody"));
    EXPECT_EQ(ref.Author, "Ann Lee");
    EXPECT_EQ(ref.FromName, "Ann Lee");
    // A plain mail header gives the name without its quotes but drops the address. The "#From:"
    // line below has the same form and keeps it, for the sender and for the author.
    EXPECT_TRUE(ref.FromAddress.isEmpty());
    EXPECT_TRUE(ref.AuthorAddress.isEmpty());
    // A sender line with a name and an address in angle brackets.
    const TReference from = Parse(QStringLiteral("#From: Bob Ray <bob@x.org>\r\n#To: Al [mailto:al@y.org]; "));
    EXPECT_EQ(from.FromName, "Bob Ray");
    EXPECT_EQ(from.FromAddress, "bob@x.org");
    EXPECT_EQ(from.Author, "Bob Ray");
    EXPECT_EQ(from.AuthorAddress, "bob@x.org");
    // The blank before the bracket and the "; " after it belong to neither the name nor the
    // address.
    EXPECT_EQ(from.ToName, "Al");
    EXPECT_EQ(from.ToAddress, "al@y.org");
}

TEST_F(ReferenceFormat, TitlesAreCleanedAndCutTo300)
{
    QString words;
    while (words.size() < 301)
        words += QStringLiteral("word ");
    // The loop stops at 305 characters and the cut leaves 301, one more than a title may have:
    // sixty times "word " and a single w.
    words.truncate(301);
    const QString subject = Parse(QStringLiteral("#Title: ") + words).Subject;
    // The " ..." counts towards the limit, so at most 296 characters of the title itself remain.
    // The check with chopped(4) takes the mark off again and compares the rest with the start of
    // the original.
    EXPECT_LE(subject.size(), 300);
    EXPECT_GT(subject.size(), 280);
    EXPECT_TRUE(subject.endsWith(QStringLiteral(" ..."))) << subject.toStdString();
    EXPECT_TRUE(words.startsWith(subject.chopped(4)));
    // Exactly 300 characters are still allowed: the title is not cut and gets no mark. It loses
    // just the blank at its end and comes out with 299.
    EXPECT_EQ(Parse(QStringLiteral("#Title: ") + words.left(300)).Subject, words.left(300).trimmed());
    QString title = QStringLiteral("  #TITLE: Moon #link: and #Author:stars ");
    CleanReferenceTitle(title);
    // Field names are taken out in any case, but not the blanks around them. Removing "#link:"
    // therefore leaves two blanks after Moon, while "#Author:stars" becomes stars.
    EXPECT_EQ(title, "Moon  and stars");
}

TEST_F(ReferenceFormat, SplitsAnHTMLBlockOffItsText)
{
    TReference ref;
    ref.Subject = QStringLiteral("Moon");
    ref.Link = QStringLiteral("https://moon.org/a?b=1&c=2");
    const QString text = QStringLiteral("<p>Article text</p><br>") + HTMLBlock(ref);
    QString block, rest;
    SplitReferences(text, block, rest);
    // The <br> between the text and the block goes too. Otherwise a text would gain an empty line
    // each time its block is cut off and added again.
    EXPECT_EQ(rest, "<p>Article text</p>");
    EXPECT_TRUE(block.startsWith(QStringLiteral("<FONT class=reference>#Title: Moon<br>"))) << block.toStdString();
    EXPECT_EQ(StripReferences(text), rest);
    const TReference back = Parse(block);
    EXPECT_EQ(back.Subject, ref.Subject);
    // The & in the address is the point of this check: it is special in HTML, and the link must
    // come back from the block exactly as it was.
    EXPECT_EQ(back.Link, ref.Link);
}

TEST_F(ReferenceFormat, SplitsAPlainBlockUnlessItIsTooLong)
{
    QString block, rest;
    const QString head = QStringLiteral("Text\r\n\r\n");
    SplitReferences(head + ReferenceMarker + QStringLiteral("\r\n#Title: Moon\r\n"), block, rest);
    // The empty lines before the marker are dropped from the text, and the line end after the
    // title is dropped from the block.
    EXPECT_EQ(rest, "Text");
    EXPECT_EQ(block, "#Title: Moon");
    // From 1,440 characters on the part after the marker is no block.
    block.clear();
    SplitReferences(head + ReferenceMarker + QString(1440, u'x'), block, rest);
    EXPECT_EQ(rest, "Text");
    // The overlong part ends up in neither result: the text stops before the marker and the block
    // stays empty. With one character less, below, the whole part is the block.
    EXPECT_TRUE(block.isEmpty());
    SplitReferences(head + ReferenceMarker + QString(1439, u'x'), block, rest);
    EXPECT_EQ(block, QString(1439, u'x'));
    // Without a marker a short text is both.
    SplitReferences(QStringLiteral("#Title: Sun"), block, rest);
    EXPECT_EQ(rest, "#Title: Sun");
    EXPECT_EQ(block, "#Title: Sun");
}

TEST_F(ReferenceFormat, BlockLayout)
{
    TReference ref;
    ref.Subject = QString::fromUtf8("Caf\u00e9");
    ref.Link = QStringLiteral("http://x.org");
    // In the block layout a character beyond ASCII becomes a numeric entity, here &#233; for the
    // accented e. The mail layout tested below keeps the character itself.
    EXPECT_EQ(BuildReferenceHTML(ref, rmBlock),
              "#Title: Caf&#233;\r\n#Link: <a href=\"http://x.org\">http://x.org</a>\r\n");
    // The same address for sender and author: one author line with it.
    TReference mail;
    mail.FromName = QStringLiteral("Ann");
    mail.FromAddress = mail.AuthorAddress = QStringLiteral("ann@x.org");
    mail.Date = QStringLiteral("May 2001");
    mail.Comment = QStringLiteral("Note");
    EXPECT_EQ(BuildReferenceHTML(mail, rmBlock), "#Author: Ann [mailto:ann@x.org]\r\n#Date: May 2001\r\n"
                                                 "#E-mail: <a href=\"mailto:ann@x.org\">ann@x.org</a>\r\n"
                                                 "#Comment: Note\r\n");
    // The block goes in here with its CRLF line ends, without the change to <br> that HTMLBlock
    // makes, so the parser has to accept both.
    const TReference back = Parse(BuildReferenceHTML(mail, rmBlock));
    EXPECT_EQ(back.Author, "Ann");
    EXPECT_EQ(back.AuthorAddress, "ann@x.org");
    EXPECT_EQ(back.Comment, "Note");
}

TEST_F(ReferenceFormat, PlainMailLayout)
{
    // The last line of this layout repeats the program's build text, so the test sets it to a
    // known value.
    Doubles.MainWindow.Build = QStringLiteral("Quorvalen 1 (Build 1.0)");
    TReference ref;
    ref.Subject = QString::fromUtf8("Caf\u00e9");
    ref.FromName = QStringLiteral("Ann");
    ref.FromAddress = QStringLiteral("ann@x.org");
    ref.Link = QStringLiteral("http://x.org/\u00e9");
    ref.ElementNo = 12;
    const QStringList lines = BuildReferenceHTML(ref, rmPlainMail).split(CRLF);
    // The text begins with a line end and has none at its close, which gives an empty first item
    // and eight in all. The count is asserted because the lines below are read by index.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], QString(50, u'='));
    EXPECT_EQ(lines[2], QString::fromUtf8("#Subject: Caf\u00e9"));
    EXPECT_EQ(lines[3], "#Sender: Ann [mailto:ann@x.org]");
    // No author line: the author is not the sender.
    EXPECT_EQ(lines[4], QString::fromUtf8("#Link: http://x.org/\u00e9"));
    // No collection is open, so its name is empty and two blanks remain before the bracket.
    EXPECT_EQ(lines[5], "#Collection:  [Element=12]");
    // The line holds the current time, so the test can check its form but not its value: an
    // English day and month, a year of four digits and a twelve-hour clock.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^#Generated: [A-Z][a-z]+day, [A-Z][a-z]+ \\d+, \\d{4}, "
                                                  "\\d+:\\d\\d:\\d\\d [AP]M$"))
                    .match(lines[6])
                    .hasMatch())
        << lines[6].toStdString();
    EXPECT_EQ(lines[7], "#Software: Quorvalen 1 (Build 1.0)");
}

TEST_F(ReferenceFormat, HTMLMailAndImageLayouts)
{
    TReference ref;
    ref.Subject = QStringLiteral("Hello");
    ref.FromName = QStringLiteral("Ann");
    ref.FromAddress = QStringLiteral("ann@x.org");
    ref.Author = QStringLiteral("Bo");
    ref.ToName = QStringLiteral("Cy");
    ref.Date = QStringLiteral("Monday");
    // The author and the sender differ here, so both get a line. An author without an address is
    // written without brackets.
    EXPECT_EQ(BuildReferenceHTML(ref, rmHTMLMail),
              "<FONT style=\"BACKGROUND-COLOR: #ffff80\" size=2><b>From:</b> Bo<br>"
              "<strong>Subject: <font style=\"BACKGROUND-COLOR: #0000ff\" color=\"#ffffff\" size=\"2\">Hello"
              "</strong></font><br><b>From:</b> Ann [mailto:ann@x.org]<br><b>To:</b> Cy<br>"
              "<b>Sent:</b> Monday<br></font>");

    TReference image;
    image.RefFormat = 1;
    image.Subject = QStringLiteral("cat.jpg");
    image.Author = QStringLiteral("Not written");
    image.Source = QStringLiteral("https://x.org/page");
    image.Link = QStringLiteral("https://x.org/cat.jpg");
    image.AuthorAddress = QStringLiteral("https://x.org/thumb.jpg");
    // This layout gives the fields other meanings: Source is the page, Link is the picture and
    // AuthorAddress is the thumbnail. The author's name has no line and is left out.
    EXPECT_EQ(BuildReferenceHTML(image, rmImage),
              "#Image: cat.jpg\r\n"
              "#Page: <a href=\"https://x.org/page\">https://x.org/page</a>\r\n"
              "#URL: <a href=\"https://x.org/cat.jpg\">https://x.org/cat.jpg</a>\r\n"
              "#Thumb: <a href=\"https://x.org/thumb.jpg\">https://x.org/thumb.jpg</a>\r\n");
    // An empty reference gives nothing in every layout.
    for (uint8_t mode : {rmBlock, rmPlainMail, rmHTMLMail, rmImage})
        EXPECT_EQ(BuildReferenceHTML(TReference(), mode), "") << int(mode);
}

TEST_F(ReferenceFormat, HTMLLayoutsEscapeTheirValues)
{
    TReference ref;
    ref.Subject = QStringLiteral("<script>alert(\"x\")</script> & Co");
    ref.FromName = QStringLiteral("<b>Eve</b>");
    ref.Source = QStringLiteral("A&B <i>");
    // No author is set, so the sender's name fills the author line. It has to be escaped on that
    // way round as well.
    EXPECT_EQ(BuildReferenceHTML(ref, rmBlock),
              "#Title: &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; Co\r\n"
              "#Author: &lt;b&gt;Eve&lt;/b&gt;\r\n"
              "#Source: A&amp;B &lt;i&gt;\r\n");
    const QString mail = BuildReferenceHTML(ref, rmHTMLMail);
    EXPECT_TRUE(mail.contains(QStringLiteral("<b>From:</b> &lt;b&gt;Eve&lt;/b&gt;<br>"))) << mail.toStdString();
    EXPECT_FALSE(mail.contains(QStringLiteral("<script")));
    EXPECT_FALSE(BuildReferenceHTML(ref, rmImage).contains(QStringLiteral("<script")));
    // The reader decodes the entities: the block reads back unchanged.
    const TReference back = Parse(BuildReferenceHTML(ref, rmBlock).replace(CRLF, QStringLiteral("<br>")));
    EXPECT_EQ(back.Subject, ref.Subject);
    EXPECT_EQ(back.Source, ref.Source);
    // The plain layout copies values as they are.
    EXPECT_TRUE(BuildReferenceHTML(ref, rmPlainMail).contains(QStringLiteral("#Subject: ") + ref.Subject));
}

TEST_F(ReferenceFormat, AnchorsOnlyForSafeAddresses)
{
    TReference ref;
    ref.Link = QStringLiteral("javascript:alert(1)");
    ref.Source = QStringLiteral("JavaScript:alert(2)");
    ref.AuthorAddress = QStringLiteral("data:text/html,x");
    ref.Subject = QStringLiteral("S");
    // The link and the source stay plain text because of how they begin. The e-mail line does get
    // an anchor, since mailto: is put before the address and the target then begins with an
    // allowed scheme.
    EXPECT_EQ(BuildReferenceHTML(ref, rmBlock), "#Title: S\r\n#Author:  [mailto:data:text/html,x]\r\n"
                                                "#Source: JavaScript:alert(2)\r\n"
                                                "#Link: javascript:alert(1)\r\n"
                                                "#E-mail: <a href=\"mailto:data:text/html,x\">data:text/html,x</a>\r\n");
    // The same address appears here without mailto: before it, so it now fails the check and is
    // written as text.
    EXPECT_EQ(BuildReferenceHTML(ref, rmImage), "#Image: S\r\n#Page: JavaScript:alert(2)\r\n"
                                                "#URL: javascript:alert(1)\r\n#Thumb: data:text/html,x\r\n");
    // The title stands without an anchor because its link is refused. The blank at the start is
    // what remains where the author would be.
    EXPECT_EQ(FormatCitation(ref, true), " S. <i>JavaScript:alert(2)</i>.");
    // A quote in an allowed address cannot end the attribute.
    EXPECT_EQ(ReferenceAnchor(QStringLiteral("http://x/\" onclick=\"y"), QStringLiteral("x")),
              "<a href=\"http://x/&quot; onclick=&quot;y\">x</a>");
    // The web scheme is accepted in capitals too, but the program's own element link must match in
    // case: its lower-case form is refused below. A blank before the scheme, a missing scheme and
    // an empty target also give the bare text.
    for (const char *target : {"https://a", "HTTP://a", "ftp://a", "mailto:a@b", "file:///tmp/a", "QuorvalenElementNo=(5)"})
        EXPECT_TRUE(ReferenceAnchor(QLatin1String(target), QStringLiteral("t")).startsWith(QStringLiteral("<a href=")))
            << target;
    for (const char *target : {"vbscript:x", " javascript:x", "www.x.org", "", "quorvalenelementno=(5)"})
        EXPECT_EQ(ReferenceAnchor(QLatin1String(target), QStringLiteral("t")), "t") << target;
}

TEST_F(ReferenceFormat, LinkLineOfADeprecatedLink)
{
    QString line = QStringLiteral("#Title: X\r\n");
    LinkLine(QStringLiteral("http(old)://www.x.org/Page"), line);
    // The line is added to what the string already holds. The "(old)" is cut from the target, and
    // the visible text is the address without its scheme, in capitals.
    EXPECT_EQ(line, "#Title: X\r\n#Link: <a href=\"http://www.x.org/Page\">Deprecated link: WWW.X.ORG/PAGE</a>\r\n");
}

TEST_F(ReferenceFormat, ComparingAndMerging)
{
    TReference stored;
    stored.Subject = QStringLiteral("Moon");
    stored.Link = QStringLiteral("http://a");
    TReference update = stored;
    update.Link = QStringLiteral("Deprecated link: A");
    // A link that was merely marked as deprecated does not count as a change, so the stored
    // address is not given up for the label. A different address does count.
    EXPECT_FALSE(ReferencesDiffer(stored, update));
    update.Link = QStringLiteral("http://b");
    EXPECT_TRUE(ReferencesDiffer(stored, update));
    update = stored;
    update.ToName = QStringLiteral("not compared");
    EXPECT_FALSE(ReferencesDiffer(stored, update));

    // The newer reference wins where it has a value and the older one fills the gaps, as Date does
    // here. Subjects that differ are both kept, with the older one in brackets.
    TReference older, newer, combined;
    older.Subject = QStringLiteral("old");
    older.Date = QStringLiteral("1999");
    older.ToName = QStringLiteral("dropped");
    older.ArticleEl = 5;
    newer.Subject = QStringLiteral("new");
    newer.Source = QStringLiteral("Nature");
    MergeReferenceFields(older, newer, combined);
    EXPECT_EQ(combined.Subject, "new (old)");
    EXPECT_EQ(combined.Date, "1999");
    EXPECT_EQ(combined.Source, "Nature");
    EXPECT_EQ(combined.ArticleEl, 5);
    EXPECT_TRUE(combined.ToName.isEmpty());
    // With equal subjects the result must be "old" and not "old (old)", or a repeated merge would
    // make the title grow.
    newer.Subject = older.Subject;
    MergeReferenceFields(older, newer, combined);
    EXPECT_EQ(combined.Subject, "old");
}

TEST_F(ReferenceFormat, NamesAndCitations)
{
    TReference ref;
    EXPECT_EQ(ReferenceName(ref), "New Reference");
    EXPECT_EQ(FormatCitation(ref, true), "Empty citation");
    // The fields are filled from the weakest to the strongest, so each new value has to take over
    // the name: the author, then the source, then the subject. The comment is set as well but does
    // not serve as a name.
    ref.Comment = QStringLiteral("c");
    ref.Author = QStringLiteral("Smith");
    EXPECT_EQ(ReferenceName(ref), "Smith");
    ref.Source = QStringLiteral("Nature");
    EXPECT_EQ(ReferenceName(ref), "Nature");
    ref.Subject = QStringLiteral("Moon");
    EXPECT_EQ(ReferenceName(ref), "Moon");

    ref.Date = QStringLiteral("12 May 1999");
    ref.Link = QStringLiteral("http://n.org/moon");
    // Of the date only the year is used, 1999 out of "12 May 1999". The link goes around the
    // title, and the source is set in italics.
    EXPECT_EQ(FormatCitation(ref, true), "Smith (1999) <a href=\"http://n.org/moon\">Moon</a>. <i>Nature</i>.");
    EXPECT_EQ(FormatCitation(ref, false), "Smith (1999) Moon. Nature.");
    ref.Date = QStringLiteral("spring");
    ref.Source.clear();
    // A date without a year loses its brackets altogether, and without a source the citation ends
    // with the title and has no full stop.
    EXPECT_EQ(FormatCitation(ref, false), "Smith Moon");
}

// Subject, author and source are text: in HTML no markup of theirs survives,
// with or without a link; the plain form keeps them as they are.
TEST_F(ReferenceFormat, ACitationsFieldsAreEscapedInHTML)
{
    const QString script = QStringLiteral("<script>alert(1)</script>");
    struct Case {
        const char *name;
        // A pointer to the member lets each case name the field it attacks with markup. The loop
        // first fills the other fields with ordinary text and then overwrites just this one.
        QString TReference::*field;
        QString link;
    } cases[] = {
        {"author", &TReference::Author, {}},
        {"subject", &TReference::Subject, {}},
        {"linked subject", &TReference::Subject, QStringLiteral("http://n.org/moon")},
        {"source", &TReference::Source, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TReference ref;
        ref.Author = QStringLiteral("Smith & Jones");
        ref.Subject = QStringLiteral("Moon");
        ref.Source = QStringLiteral("Nature");
        ref.Link = c.link;
        ref.*c.field = script;
        const QString html = FormatCitation(ref, true);
        EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive)) << html.toStdString();
        // The escaped text has to be present. Checking for the missing tag alone would also pass
        // if the citation had dropped the field.
        EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;"))) << html.toStdString();
        EXPECT_TRUE(FormatCitation(ref, false).contains(script));
    }
}

TEST_F(ReferenceFormat, ElementLinksWithoutACollection)
{
    EXPECT_EQ(ElementLink(77), "#77 (deleted)");
    // Without a collection the article 77 reads as deleted and the concept 3 as None. The 0 passed
    // first adds no line.
    EXPECT_EQ(FormatReferenceLinks(0, 77, 3), "#Article: #77 (deleted)<br>#Concept: None");
}

TEST_F(ReferenceFormat, ElementEmailAddress)
{
    // The text is searched for an address in brackets or on a "#To:" line. The second argument is
    // the HTML of the element, whose mailto: link serves when the text has no address.
    EXPECT_EQ(ElementEmailAddress(QStringLiteral("Write to [mailto:a@x.org] now"), QString()), "a@x.org");
    EXPECT_EQ(ElementEmailAddress(QStringLiteral("Write to me"), QStringLiteral("<a href=\"mailto:b@x.org\">me</a>")),
              "b@x.org");
    EXPECT_EQ(ElementEmailAddress(QStringLiteral("#Title: T\r\n#To: c@x.org"), QString()), "c@x.org");
    EXPECT_EQ(ElementEmailAddress(QStringLiteral("nothing"), QString()), "");
    // Without a text component in the element window.
    EXPECT_EQ(GetElementEmailAddress(), "");
}

} // namespace
