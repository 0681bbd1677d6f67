// The HTML component's text work that needs no browser: markers, file
// addresses, marked plain text, error pages, and cutting tags.
#include "components/web/WebText.h"
#include "exchange/text/TitleMarkers.h"

#include <gtest/gtest.h>

// Checks the text functions that stand between the program's stored HTML and what the browser
// engine writes or shows. Markers and file addresses are changed on the way to or from the engine,
// and the tests hold that the program's own spelling comes back while the text's own markup stays.
// The others judge a page by its text: whether it is an error page, whether anything worth keeping
// remains, and how it reads as marked plain text. The functions work on plain strings, so no page
// is loaded.
TEST(WebText, TheEngineSpellingOfTheProgramsMarkersGoesBack)
{
    // The engine puts class names in quotes and writes tags in small letters. The program's
    // spelling is not uniform: SearchHighlight has a capital SPAN, extract and cloze a small one,
    // and an empty class is written as "class=" without quotes.
    const struct {
        const char *engine;
        const char *written;
    } cases[] = {
        {"a<hr quorvalen=\"\">b", "a<hr Quorvalen>b"},
        {"<quorvalenreference><font class=\"reference\">r</font></quorvalenreference>",
         "<QuorvalenReference><FONT class=reference>r</font></QuorvalenReference>"},
        {"<span class=\"SearchHighlight\">x</span><!--EndHighlight-->",
         "<SPAN class=SearchHighlight>x</span><!--EndHighlight-->"},
        {"<span class=\"SearchHighlight1\"><span class=\"SearchHighlight\">x</span><!--EndHighlight--></span>",
         "<SPAN class=SearchHighlight1><SPAN class=SearchHighlight>x</span><!--EndHighlight--></span>"},
        {"<span class=\"extract\">f</span><span class=\"cloze\">[...]</span><span class=\"\">g</span>",
         "<span class=extract>f</span><span class=cloze>[...]</span><span class=>g</span>"},
        {"<font class=\"clozed\">c</font>", "<font class=clozed>c</font>"},
        // Classes of the text's own stay as the engine wrote them.
        {"<span class=\"mine\">m</span><p class=\"extract\">p</p>", "<span class=\"mine\">m</span><p class=\"extract\">p</p>"},
        {"<hr>", "<hr>"},
    };
    for (const auto &c : cases) {
        QString html = QString::fromUtf8(c.engine);
        RestoreProgramMarkers(html);
        EXPECT_EQ(html, QString::fromUtf8(c.written)) << c.engine;
    }
}

TEST(WebText, FileAddressesAreEncodedForTheEngineAndComeBackPlain)
{
    // The sample has a blank, a "#", a letter beyond ASCII and a lone "%", in addresses with both
    // kinds of quotes. The http address has a blank too and must stay as it is, because it names
    // no file.
    const QString stored = QStringLiteral("<img src=\"file:///home/ann/My Coll #2/elements/1/12.jpg\">"
                                          "<a href='file:///x/caf\u00e9 100%.htm'>t</a><img src=\"http://a b\">");
    QString shown = stored;
    EncodeFileURLs(shown);
    // A raw "#" would begin a fragment and cut the path short, so it becomes %23; the lone "%"
    // becomes %25.
    EXPECT_EQ(shown, QStringLiteral("<img src=\"file:///home/ann/My%20Coll%20%232/elements/1/12.jpg\">"
                                    "<a href='file:///x/caf%C3%A9%20100%25.htm'>t</a><img src=\"http://a b\">"));
    QString back = shown;
    DecodeFileURLs(back);
    EXPECT_EQ(back, stored);
    // Encoding keeps what is encoded already; a quote never comes back raw.
    QString twice = shown;
    EncodeFileURLs(twice);
    EXPECT_EQ(twice, shown);
    // Decoded, the %22 would be a raw quote and end the src attribute in the middle of the
    // address.
    QString quoted = QStringLiteral("<img src=\"file:///a%22b.png\">");
    DecodeFileURLs(quoted);
    EXPECT_EQ(quoted, QStringLiteral("<img src=\"file:///a%22b.png\">"));
}

TEST(WebText, ShortWholeDocumentTextsMarkScriptsAndTheFirstPicture)
{
    // Tags are matched in either case. The picture's path loses the collection's folder and
    // "elements", which leaves 1/12.jpg, and the second picture leaves no mark.
    EXPECT_EQ(MarkedPlainText(QStringLiteral("H<SUB>2</sub>O and x<sup>2</SUP> "
                                             "<img src=\"file:///home/ann/coll/elements/1/12.jpg\" alt=\"a\">"
                                             "<img src=\"second.png\">"),
                              QStringLiteral("/home/ann/coll")),
              QStringLiteral("H[sub]2[/sub]O and x[sup]2[/sup] [img file://1/12.jpg]"));
    EXPECT_EQ(MarkedPlainText(QStringLiteral("<p>plain</p>"), QString()), QStringLiteral("plain"));
}

TEST(WebText, ErrorPagesAreKnownByAllTheirTexts)
{
    const QString canceled = QStringLiteral("Navigation to the webpage was canceled\nWhat you can try:\nRefresh the page.");
    EXPECT_TRUE(LooksLikeNavigationCanceled(canceled));
    // The page needs its texts and must also be short: the 74 characters above pass, and 400 more
    // make it an ordinary page that happens to quote the message.
    EXPECT_FALSE(LooksLikeNavigationCanceled(canceled + QString(400, u'x')));
    EXPECT_FALSE(LooksLikeNavigationCanceled(QStringLiteral("Navigation to the webpage was canceled\nWhat you can try:")));
    // The source is judged by two signs together; the picture from the engine's resources alone is
    // not enough.
    EXPECT_TRUE(NavigationCanceledSource(
        QStringLiteral("<img src=\"res://ieframe.dll/x.png\"><body onload=\"javascript:navCancelInit();\">")));
    EXPECT_FALSE(NavigationCanceledSource(QStringLiteral("<img src=\"res://ieframe.dll/x.png\">")));

    const QString notDisplayed = QStringLiteral("Check that all network cables are plugged in. Make sure the web address "
                                                "is right. id=contentContainer class=mainContent");
    EXPECT_TRUE(LooksLikePageNotDisplayed(notDisplayed));
    EXPECT_FALSE(LooksLikePageNotDisplayed(notDisplayed + QString(1400, u'x')));
    // Replaces in a copy, so the constant stays whole; with one sign spoiled the remaining texts
    // do not suffice.
    EXPECT_FALSE(LooksLikePageNotDisplayed(QString(notDisplayed).replace("mainContent", "main")));

    const QString notFound = QStringLiteral("The webpage cannot be found. Retype the address. errorPageStrings "
                                            "language=javascript");
    EXPECT_TRUE(LooksLikePageNotFound(notFound));
    EXPECT_FALSE(LooksLikePageNotFound(notFound + QString(5000, u'x')));
    EXPECT_FALSE(LooksLikePageNotFound(QStringLiteral("The webpage cannot be found.")));
}

TEST(WebText, TextRemainsUnlessOnlyStopsOrTheReferenceBlockAreLeft)
{
    // Stops, blanks and empty tags do not count as text, nor does the block that begins with the
    // reference marker, even with a title in it.
    EXPECT_TRUE(TextRemains(QStringLiteral("<p>def</p>")));
    EXPECT_FALSE(TextRemains(QStringLiteral("<p> . </p><br>")));
    EXPECT_FALSE(TextRemains(QStringLiteral("<br>#Quorvalen Reference:<br>#Title: T")));
    EXPECT_FALSE(TextRemains(QString()));
}

TEST(WebText, ClosingTagsBeforeTheFirstOpeningOneAreDropped)
{
    // In the first case both closing tags before "<span>" go and the one after it stays. A surplus
    // tag behind an opening one is kept, as the font case shows. Tags all in small or all in
    // capital letters are dropped, while the mixed "</Style>" stays.
    const struct {
        const char *before, *tag, *after;
    } cases[] = {
        {"a</span>b</SPAN>c<span>d</span>", "span", "abc<span>d</span>"},
        {"x</div></div>", "div", "x"},
        {"<font>f</font></font>", "font", "<font>f</font></font>"},
        {"</Style>s", "style", "</Style>s"},
    };
    for (const auto &c : cases) {
        QString html = QString::fromLatin1(c.before);
        DropLeadingClosingTags(html, QString::fromLatin1(c.tag));
        EXPECT_EQ(html, QString::fromLatin1(c.after)) << c.before;
    }
}
