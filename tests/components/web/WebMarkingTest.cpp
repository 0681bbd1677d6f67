// Processed markings on the HTML component (an extract's "<span
// class=extract>"): a selection within a paragraph is replaced by the marking
// that holds it; a whole paragraph, as a triple click selects it, and several
// paragraphs are marked inside each paragraph, so that the marking paints on
// screen, and still does once the source is read again.
#include "components/web/WebFixture.h"

#include "registries/media/MediaRegistries.h"
#include "support/MarkPaint.h"

#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

namespace {

const QString Article = QStringLiteral("<p>Alpha beta gamma delta.</p>\n"
                                       "<p>Second paragraph, <b>extracted</b> whole.</p>\n"
                                       "<p>Third paragraph stays.</p>");

class WebMarking : public WebFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        Web.StyleSheetFile = FFolder.filePath(QStringLiteral("quorvalen.css"));
        QFile sheet(Web.StyleSheetFile);
        ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
        sheet.write(DefaultStyleSheetText());
    }
    // Shows the body with the program's style sheet, being edited.
    void Show(const QString &body)
    {
        Scene.Show(body);
        Web.SetState(true);
    }
    // Marks the selection as an extract marks it.
    bool MarkAsExtract()
    {
        return Web.MarkSelection(QStringLiteral("<span class=extract>") + Web.GetHTMLSelection()
                                 + QStringLiteral("</span>"));
    }
    // Three left clicks at the start of the paragraph that holds the text, as
    // the user makes them; waits until the engine selected what they select.
    void TripleClick(const QString &text)
    {
        Web.show();
        const QVariantList r =
            Scene
                .Js(QStringLiteral("for (const p of document.querySelectorAll('p'))"
                                   "  if (p.textContent.includes(%1)) {"
                                   "    const r = p.getBoundingClientRect();"
                                   "    return [r.left + 5, r.top + r.height / 2];"
                                   "  }"
                                   "return [];")
                        .arg(JsLiteral(text)))
                .toList();
        ASSERT_EQ(r.size(), 2);
        QWidget *target = Web.focusProxy() ? Web.focusProxy() : &Web;
        const QPoint at(r[0].toInt(), r[1].toInt());
        for (int click = 0; click < 3; ++click)
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(target, new QMouseEvent(type, at, target->mapToGlobal(at), Qt::LeftButton,
                                                                    type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                                     : Qt::NoButton,
                                                                    Qt::NoModifier));
        for (int i = 0; i < 1000 && !Web.SelText().contains(text); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }
    QString Painted() { return PaintedTexts(*Web.Page()); }

private:
    QTemporaryDir FFolder;
};

struct TMarkCase {
    const char *Name;
    // Selects what is marked.
    std::function<void()> Select;
    // What paints with the marking's background, and a piece of the source
    // that holds the marking.
    const char *Paints;
    const char *Source;
};

} // namespace

TEST_F(WebMarking, ExtractMarkingsPaintOverPartsWholeParagraphsAndSeveralParagraphs)
{
    const TMarkCase cases[] = {
        {"part of a paragraph", [this] { Web.SetSelection(6, 10); }, "beta gamma",
         "<p>Alpha <span class=extract>beta gamma</span> delta.</p>"},
        {"a whole paragraph, triple clicked",
         [this] {
             TripleClick(QStringLiteral("Second paragraph"));
             // From the paragraph's first character to the start of the
             // next paragraph.
             const QVariant selected = Scene.Js(
                 QStringLiteral("const r = getSelection().getRangeAt(0), p = document.querySelectorAll('p');"
                                "return r.startContainer === p[1].firstChild && r.startOffset === 0"
                                "  && r.endContainer === p[2] && r.endOffset === 0;"));
             EXPECT_TRUE(selected.toBool());
         },
         "Second paragraph,|extracted|whole.",
         "<p><span class=extract>Second paragraph, <b>extracted</b> whole.</span></p>"},
        {"two whole paragraphs, up to the start of the third",
         [this] {
             Scene.Js(QStringLiteral("const p = document.querySelectorAll('p');"
                                     "getSelection().setBaseAndExtent(p[0].firstChild, 0, p[2], 0);"
                                     "return true;"));
         },
         "Alpha beta gamma delta.|Second paragraph,|extracted|whole.",
         "<p><span class=extract>Alpha beta gamma delta.</span></p>\n"
         "<p><span class=extract>Second paragraph, <b>extracted</b> whole.</span></p>\n"
         "<p>Third paragraph stays.</p>"},
        {"from the middle of one paragraph into the middle of the next",
         [this] { Web.SetSelection(11, 40); }, "gamma delta.|Second paragraph,|extracted",
         "<p>Alpha beta <span class=extract>gamma delta.</span></p>\n"
         "<p><span class=extract>Second paragraph, <b>extracted</b></span> whole.</p>"},
    };
    for (const TMarkCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Show(Article);
        const QString text = Web.Text();
        c.Select();
        ASSERT_GT(Web.SelLength(), 0);
        int start = 0, length = 0;
        Web.GetSelection(start, length);
        ASSERT_TRUE(MarkAsExtract());
        EXPECT_TRUE(Web.Modified);
        EXPECT_EQ(Painted(), QString::fromLatin1(c.Paints));
        const QString source = Web.SourceText(false);
        EXPECT_TRUE(source.contains(QLatin1String(c.Source))) << source.toStdString();
        // The marked text stays selected, and keeps its characters and
        // their positions.
        const QString marked = QString(c.Paints).replace(u'|', u' ').simplified();
        EXPECT_EQ(Web.SelText().simplified(), marked);
        EXPECT_EQ(Web.Text(), text);
        Web.SetSelection(start, length);
        EXPECT_EQ(Web.SelText().simplified(), marked);
        // Read again from its source, the document paints the same.
        Web.SetHTMLText(Web.SourceText(true));
        Web.SetState(true);
        EXPECT_EQ(Painted(), QString::fromLatin1(c.Paints));
        EXPECT_TRUE(Web.SourceText(false).contains(QLatin1String(c.Source))) << Web.SourceText(false).toStdString();
    }
}

// The source with a text in place of the selection comes from a copy: the
// document keeps its text, its source and its selection, whether the
// selection lies in one paragraph or runs over several; the source is the
// one that replacing the selection in the document gives.
TEST_F(WebMarking, TheSourceWithTheSelectionReplacedLeavesTheDocumentAsItIs)
{
    const QString marker = QStringLiteral("zzzMARKzzz");
    struct TCase {
        const char *Name;
        int Start, Length;
        // Pieces of the source ("|" between them), and a text gone from it.
        const char *Source, *Gone;
    } const cases[] = {
        {"part of a paragraph", 6, 10, "<p>Alpha zzzMARKzzz delta.</p>|<p>Second paragraph", "gamma"},
        {"from one paragraph into the next", 11, 40, "<p>Alpha beta </p>zzzMARKzzz<p><b></b> whole.</p>|<p>Third",
         "Second"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Show(Article);
        Web.SetSelection(c.Start, c.Length);
        const QString text = Web.Text(), source = Web.SourceText(false), selected = Web.SelText();
        Web.Modified = false;
        const QString replaced = Web.SourceWithSelectionAs(marker);
        for (const QString &piece : QString::fromLatin1(c.Source).split(u'|'))
            EXPECT_TRUE(replaced.contains(piece)) << piece.toStdString() << "\n" << replaced.toStdString();
        EXPECT_FALSE(replaced.contains(QLatin1String(c.Gone))) << replaced.toStdString();
        EXPECT_EQ(replaced.count(marker), 1);
        EXPECT_EQ(Web.SourceText(false), source);
        EXPECT_EQ(Web.Text(), text);
        EXPECT_EQ(Web.SelText(), selected);
        EXPECT_FALSE(Web.Modified);
        ASSERT_TRUE(Web.ReplaceSelection(marker));
        EXPECT_EQ(Web.SourceText(false), replaced);
    }
}
