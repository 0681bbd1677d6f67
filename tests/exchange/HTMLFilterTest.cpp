/*
 * Runs HTML through FilterHTMLWith and compares the outcome with what the given letters should
 * leave. A table of small inputs tries the letters singly or in pairs; further tests take the full
 * set for web pages, the protected reference block, the user's stored letters, forwarded mail and
 * the progress box. The stored letters and ElementBatch are global, so the tests that change them
 * reset them before they end.
 */
#include "exchange/html/HTMLFilter.h"

#include "core/dialogs/ProgressBox.h"
#include "database/ImportSettings.h"
#include "exchange/ExchangeServices.h"
#include "support/ServiceDoubles.h"

#include <QApplication>
#include <QEvent>
#include <gtest/gtest.h>

namespace {

// One run of the filter: the letters that switch cleanings on, the HTML given and the exact HTML
// expected. A capital switches its cleaning on and a small letter leaves it off.
struct TFilterCase {
    const char *Letters;
    const char *Input;
    const char *Expected;
};

TEST(HTMLFilter, EachLetterCleansItsOwnMarkup)
{
    // Attributes are cut by name and their values stay in the tag, so onclick="f()" leaves "f()"
    // behind. With Y the cut takes style=" and the prefix margin- together: style="margin-left:0
    // becomes left:0. Adding U puts zzz before the same names instead of cutting them. A result
    // with nothing left in it is replaced by the text "HTML code".
    const TFilterCase cases[] = {
        // Scripts: elements cut, handlers in tags lose their names, visible text stays.
        {"S", "<p>a</p><script>x()</script><p onclick=\"f()\">b</p>", "<p>a</p><p \"f()\">b</p>"},
        {"S", "<p>write onclick= in code</p>", "<p>write onclick= in code</p>"},
        {"S", "<a href=\"javascript:go()\">x</a><embed src=y>", "<a go()\">x</a>"},
        // The first tag of a text counts as a tag too.
        {"S", "<body onload=\"go()\">text</body>", "<body \"go()\">text</body>"},
        // Undo renames the tags and keeps the content.
        {"SU", "<p>a</p><script>x()</script>", "<p>a</p><zzzscript>x()</zzzscript>"},
        {"TU", "<table><tr><td>x</td></tr></table>", "<zzztable><zzztr><zzztd>x</zzztd></zzztr></zzztable>"},
        {"T", "<table border=1><tbody><tr><td>x</td><th>y</th></tr></tbody></table><div>z</div>", "xyz"},
        {"B", "<form action=x><input type=text>Name<select><option>1</option></select><button>Go</button></form>",
         "Name"},
        {"C", "a<!-- note -->b<!--x-->c", "abc"},
        {"Y", "<p style=\"margin-left:0;color:red\">x</p>", "<p left:0;color:red\">x</p>"},
        {"YU", "<p style=\"margin-left:0;color:red\">x</p>", "<p zzzstyle=\"zzzmargin-left:0;color:red\">x</p>"},
        {"YF", "<p style=\"font-size:9pt;display:none\">x</p><strike>y</strike>", "<p size:9pt;none\">x</p>y"},
        {"I", "a<iframe src=x>inner</iframe>b<frame src=y>", "ab"},
        // A tag cut off by the end of the page goes too.
        {"I", "a<iframe src=\"b", "a"},
        {"S", "a<script>x()<p>b</p><script src=\"y", "ax()<p>b</p>"},
        // "Frame" also names frameset tags: their openings go, unmatched closings stay.
        {"I", "<frameset><frame src=y></frameset>", "</frameset>"},
        {"F", "<font face=Arial>x</font><span style=\"FONT-SIZE: 10pt\">y</span>",
         "x<span zzzstyle=\"FONT-SIZE: 10pt\">y</span>"},
        {"P", "<h2 class=t>Title</h2>text", "<p><b>Title</b><br>text"},
        {"P", "  a\r\nb<br><br>c&nbsp;d<nobr>", "a<br>b<BR>c d"},
        {"G", "a<div id=google_ads><div>x</div></div>b",
         "a<span class=ignore>Google Ad cut by Quorvalen</span>b"},
        {"G", "a<gpt-ad slot=1>ad</gpt-ad>b", "ab"},
        {"G", "a<IFRAME id=google_ads x><iframe>in</iframe>more</IFRAME>b<iframe id=google_ads>c</iframe>",
         "a<span class=ignore>Google Ad cut by Quorvalen</span>b<iframe id=google_ads>c</iframe>"},
        // An advertisement that is never closed: its opening gives way to the note; the rest stays.
        {"G", "a<div id=google_ads>b", "a<span class=ignore>Google Ad cut by Quorvalen</span>>b"},
        // Office markup goes whatever the letters.
        {"", "<?xml version=\"1.0\"><P class=MsoNormal style=x>t<o:p></o:p></p>", "<p>t</p>"},
        // Small letters switch nothing on.
        {"gtofpcybsiu", "<font>x</font><script>y</script>", "<font>x</font><script>y</script>"},
        {"", "", "HTML code"},
        {"S", "<script>all</script>", "HTML code"},
    };
    for (const TFilterCase &c : cases)
        EXPECT_EQ(FilterHTMLWith(QString::fromUtf8(c.Input), QLatin1String(c.Letters)), QString::fromUtf8(c.Expected))
            << c.Letters << " " << c.Input;
}

TEST(HTMLFilter, TheReferenceBlockPassesUntouchedAndGetsItsClosingTag)
{
    // The block holds a script and a handler that S would cut, and it lacks its end tag. The same
    // letters do cut the script placed before it, which shows that the block is exempt and not the
    // whole page.
    const QString reference = "<QuorvalenReference><script>keep()</script><p onclick=\"x\">ref";
    const QString result = FilterHTMLWith("<p>a</p><script>cut()</script>" + reference, "GTofPCYBSIu");
    EXPECT_TRUE(result.endsWith(reference + "</QuorvalenReference>")) << result.toStdString();
    EXPECT_FALSE(result.contains("cut()"));
}

TEST(HTMLFilter, TheWebImportLettersLeaveNoMarkersBehind)
{
    // One page with something for most of the letters. Its last styled paragraph has a second
    // style= inside the quotes of the first, a case where a marker could easily be left over.
    const QString page =
        "<html><head><style>b{}</style></head><body onload=\"init()\"><table><tr><td style=\"padding-top:2px\">"
        "<font color=red>Cell</font></td></tr></table><!-- c --><form><input></form><iframe>f</iframe>"
        "<h1>Head</h1><p style=\"line-height:2; style=\">para</p><p>two</p></body></html>";
    const QString result = FilterHTMLWith(page, "GTofPCYBSIu");
    // The U cases above show zzz as the mark put on renamed tags. Without U no such mark may reach
    // the result.
    EXPECT_FALSE(result.contains("zzz", Qt::CaseInsensitive)) << result.toStdString();
    EXPECT_FALSE(result.contains("aaastlaaa")) << result.toStdString();
    EXPECT_FALSE(result.contains("<table", Qt::CaseInsensitive));
    EXPECT_FALSE(result.contains("<ul", Qt::CaseInsensitive)); // o: tables are not bulletized
    // The table around the cell is gone, yet the content of the cell is kept.
    EXPECT_TRUE(result.contains("<font color=red>Cell</font>")); // f: fonts stay
    EXPECT_TRUE(result.contains("<p><b>Head</b><br>"));
}

// A caller's letters serve its own call: the user's letters for the element
// window's filter stay, whoever filtered last.
TEST(HTMLFilter, ACallersLettersLeaveTheUsersLettersAlone)
{
    const QString users = HTMLFilterOptions();
    SetHTMLFilterOptions("gtofpcybSiu");
    const QString page = "<p>a</p><script>cut()</script><iframe>f</iframe>";
    TQVExchangeServices exchange;
    for (const char *letters : {"GTofPCYBSIu", "I", "BSI"}) {
        // Both ways in are tried with the same letters: the plain function and the exchange
        // service that callers use.
        FilterHTMLWith(page, letters);
        QString filtered;
        exchange.FilterHTML(page, letters, filtered);
        EXPECT_EQ(HTMLFilterOptions(), "gtofpcybSiu") << letters;
    }
    QString filtered;
    // With no letters from the caller the stored ones apply. In "gtofpcybSiu" only S is a capital,
    // so the script goes and the iframe stays.
    exchange.FilterHTML(page, QString(), filtered);
    EXPECT_FALSE(filtered.contains("cut()"));
    EXPECT_TRUE(filtered.contains("<iframe>f</iframe>", Qt::CaseInsensitive)) << filtered.toStdString();
    // Reached even after failed checks, because EXPECT, unlike ASSERT, does not leave the test.
    // Otherwise the changed letters would stay in force for later tests in this process.
    SetHTMLFilterOptions(users);
}

TEST(HTMLFilter, ForwardedMailHeadersAreHighlighted)
{
    const QString mail = "<br>-----Original Message-----<br>From: Ann<br>Sent: Monday<br>Subject: Hello<br>Body";
    // The separator line is dropped, the header lines from From to Subject are put on a coloured
    // ground, and a rule parts them from the body.
    EXPECT_EQ(FilterHTMLWith(mail, "E"),
              "<br><FONT style=\"BACKGROUND-COLOR: #ffff80\" size=2>From: Ann<br>Sent: Monday<br><b>Subject:</b>"
              "<FONT style=\"BACKGROUND-COLOR: #0000ff\" color=#ffffff size=2><STRONG> Hello</STRONG></FONT><hr>Body");
    // The second form has blanks inside the separator, a quoted name and a linked address. The
    // quotes go and the entities round the address become square brackets: "Bob" &lt;...&gt; turns
    // into Bob [mailto:...].
    const QString second = "----- Original Message -----<br>From: \"Bob\" &lt;<a href=\"mailto:b@x.org\">b@x.org</A>&gt;"
                           "<br>Subject: Hi<br>x";
    const QString result = FilterHTMLWith(second, "E");
    EXPECT_TRUE(result.contains("From: Bob [mailto:<a href=mailto:b@x.org>b@x.org</A>];")) << result.toStdString();
    EXPECT_TRUE(result.contains("<STRONG> Hi</STRONG>"));
}

// Counts the progress boxes shown while it lives.
class TProgressWatch : public QObject {
public:
    int Shown = 0;
    // A filter on the application object sees the events of other objects too, so the box is
    // noticed although the filter creates it itself out of the test's reach.
    TProgressWatch() { qApp->installEventFilter(this); }
    ~TProgressWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<TProgressBox *>(o))
            ++Shown;
        return false;
    }
};

TEST(HTMLFilter, LongTextsShowProgressUnlessABatchRuns)
{
    TServiceDoubles doubles;
    // The tail "<p>x</p" has 7 characters, which makes exactly 100000 together with the run of
    // a's. That length still shows no box; one character more does, unless a batch runs.
    const QString atLimit = QString(100000 - 7, u'a') + "<p>x</p";
    ASSERT_EQ(atLimit.size(), 100000);
    struct {
        QString Text;
        bool Batch;
        int Boxes;
    } cases[] = {{atLimit, false, 0}, {atLimit + "x", false, 1}, {atLimit + "x", true, 0}};
    for (const auto &c : cases) {
        TProgressWatch watch;
        ElementBatch = c.Batch;
        const QString result = FilterHTMLWith(c.Text, "P");
        // Reset right after the call, before any check, so that the flag is not left set for code
        // that runs later.
        ElementBatch = false;
        EXPECT_EQ(watch.Shown, c.Boxes) << c.Text.size() << c.Batch;
        EXPECT_TRUE(result.startsWith("aaa"));
    }
}

} // namespace
