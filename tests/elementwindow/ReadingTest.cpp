// Incremental reading in the element window: extracts and clozes of HTML,
// plain and rich texts, the read-point, text editing commands, and the split,
// decomposition, dismembering and clean-up of articles.
#include "elementwindow/ElWindFixture.h"
#include "contents/ContentsServices.h"
#include "support/ServiceDoubles.h"

#include "components/web/Web.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/InterfaceState.h"
#include "core/SystemInfo.h"
#include "core/text/HtmlText.h"
#include "core/numeric/RandomNumbers.h"
#include "database/CollectionSettings.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/reading/ReadingRules.h"
#include "memory/MemoryServices.h"
#include "memory/priority/Priority.h"
#include "memory/older/OlderServices.h"
#include "registries/references/ReferenceRegistry.h"
#include "planning/PlanningServices.h"
#include "platform/ProgramFolder.h"
#include "platform/web/WebBridge.h"
#include "registries/media/MediaRegistries.h"
#include "registries/text/TextRegistry.h"
#include "support/MarkPaint.h"
#include "support/ScriptedAnswerer.h"
#include "registries/text/TextFormats.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QKeyEvent>
#include <cmath>

namespace {

// The priority dialog, closed with OK or Cancel.
class TPriorityDialogAnswer : public TMemoryModelServices {
public:
    // The result of the next calls. The cancel tests set it to false before they run the command,
    // because the dialog is asked while the command runs.
    bool Ok = true;
    // Element numbers in the order of the calls. A cancelled extract is deleted from the
    // collection, so a test learns its number from here and not from the parent's children.
    QList<int> Asked;
    bool EditElementPriority(int element) override
    {
        Asked << element;
        return Ok;
    }
};

// A tasklist that records the tasks added.
class TRecordingTasklist : public TTasklist {
public:
    TRecordingTasklist() : TTasklist(QString(), TDetached{}) {}
    QList<TNewTask> Added;
    int AddTask(const TNewTask &task) override
    {
        Added << task;
        // The count after appending serves as the result, so the first task gives 1.
        return int(Added.size());
    }
};

// Sections cut at "<hr>", with the markers the test chose.
class TSplitDouble : public TNullExchange {
public:
    // Answers in place of a dialog. The markers have no effect on where this double cuts, since
    // CutNextSection leaves its second parameter unnamed and unused.
    bool ChooseSplitMarkers(QString &markers) override
    {
        markers = QStringLiteral("H");
        return true;
    }
    QString CutNextSection(QString &rest, const QString &) override
    {
        // The search starts at 1, not 0, so a "<hr>" that opens the remaining text belongs to the
        // section being cut. From 0 it would give an empty section and leave rest as it was, and a
        // loop that waits for rest to become empty would not end. For "<hr>A<hr>B" the first call
        // returns "<hr>A" and leaves "<hr>B".
        const qsizetype at = rest.indexOf(QStringLiteral("<hr>"), 1, Qt::CaseInsensitive);
        const QString section = at < 0 ? rest : rest.left(at);
        // Overwritten only after section has been copied from it. Without a further "<hr>" the
        // section is all that was left, and the empty rest marks the end.
        rest = at < 0 ? QString() : rest.mid(at);
        return section;
    }
};

// The knowledge tree deletes the element shown.
class TDeletingContents : public TContentsWindowServices {
public:
    // Must be set before the double is installed, as DeleteCurrentElement uses it without a check.
    TDatabase *Db = nullptr;
    int Shown = 0;
    // The element is read from the window at the moment of the call, so the window must still show
    // the extract when the cancelled command asks for its deletion.
    bool DeleteCurrentElement(bool) override { return Db->DeleteChildless(ElWind()->TheElement()); }
};

// The program's own style sheet where the HTML components read it, while
// the object lives (a sheet that is there already stays as it is).
class TProgramStyleSheet {
public:
    // FMade becomes true only when the file was missing, could be opened and took at least one
    // byte. It thus records ownership: the destructor removes the sheet only if this object wrote
    // it. The local QFile closes at the end of the constructor, so the pages loaded afterwards
    // find the complete text.
    TProgramStyleSheet() : FPath(ProgramPath(QStringLiteral("bin/quorvalen.css")))
    {
        if (QFile::exists(FPath))
            return;
        // QFile::open makes no folders, so the path is created first. The folders stay when the
        // sheet is removed.
        QDir().mkpath(QFileInfo(FPath).path());
        QFile sheet(FPath);
        FMade = sheet.open(QIODevice::WriteOnly) && sheet.write(DefaultStyleSheetText()) > 0;
    }
    ~TProgramStyleSheet()
    {
        if (FMade)
            QFile::remove(FPath);
    }
    // With a copy, two objects would own the same file, and the first to go would remove it while
    // the other still relied on it.
    TProgramStyleSheet(const TProgramStyleSheet &) = delete;
    TProgramStyleSheet &operator=(const TProgramStyleSheet &) = delete;

private:
    QString FPath;
    bool FMade = false;
};

// Every appearance of the cloze's marker in a document of the program's
// pages while the watch lives: a script of the program's world in every
// document, those shown now and every one made meanwhile, watches the
// document's changes and reports a text that holds the marker, also one taken
// out again before anything was painted.
class TMarkerWatch : public QObject {
public:
    // Three groups of documents have to be covered: the profile's script reaches the documents
    // made from now on, the loop runs the same source in those already open, and the event filter
    // finds views created later so that their reports are counted too.
    explicit TMarkerWatch(QWidget *window)
    {
        FScript.setName(QStringLiteral("qvMarkerWatch"));
        FScript.setSourceCode(Source());
        // Scripts in this world share the document with the page's own scripts but not their
        // variables, so the observer sees changes made by either while its flag on window cannot
        // clash with a name of the page.
        FScript.setWorldId(QWebEngineScript::ApplicationWorld);
        // At this point the document's content has not been parsed yet, so the observer is in
        // place before the first node. Injected later, it would miss a marker in the text the page
        // starts with.
        FScript.setInjectionPoint(QWebEngineScript::DocumentCreation);
        SharedWebProfile()->scripts()->insert(FScript);
        for (TWeb *web : window->findChildren<TWeb *>()) {
            Follow(web);
            // A view without a document has nothing to run the source in. Its first document gets
            // the script from the profile.
            if (web->HasDocument())
                web->Page()->Call(Source() + QStringLiteral("\nreturn true;"));
        }
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TMarkerWatch() override
    {
        // The filter and the script sit in the application and in the shared profile, neither of
        // which belongs to the watch, so they have to be taken out by hand. Observers already
        // running in open documents go on, but their reports are no longer counted, since the
        // connections end with this object.
        QCoreApplication::instance()->removeEventFilter(this);
        SharedWebProfile()->scripts()->remove(FScript);
    }
    TMarkerWatch(const TMarkerWatch &) = delete;
    TMarkerWatch &operator=(const TMarkerWatch &) = delete;

    // The reports so far.
    int Seen = 0;

protected:
    // The pages of the views made meanwhile are followed as soon as the views
    // get their first events.
    bool eventFilter(QObject *watched, QEvent *) override
    {
        // Events of all kinds and objects pass here, so Follow may be called many times for the
        // same view and must be harmless to repeat. The result false lets each event go on to its
        // receiver.
        if (auto *web = qobject_cast<TWeb *>(watched))
            Follow(web);
        return false;
    }

private:
    static QString Source()
    {
        // The flag on window prevents a second observer where a document gets the source both from
        // the profile and from the constructor. The observer is handed records of what changed,
        // not the present state: a node added and removed in one go still stands in addedNodes
        // with its text. It returns at the first match, so one batch of changes gives at most one
        // report. If the host object is not there yet, the report is tried again every 10 ms and
        // is not lost.
        return QStringLiteral("(function () {"
                              "  if (window.__qvMarkerWatch) return;"
                              "  window.__qvMarkerWatch = true;"
                              "  const marker = %1;"
                              "  const holds = function (n) { return !!n && (n.textContent || '').indexOf(marker) >= 0; };"
                              "  const report = function () {"
                              "    if (window.__qvHost) window.__qvEmit('qvMarkerSeen', {});"
                              "    else setTimeout(report, 10);"
                              "  };"
                              "  new MutationObserver(function (records) {"
                              "    for (const r of records) {"
                              "      if (r.type === 'characterData' && holds(r.target)) return report();"
                              "      for (const n of r.addedNodes) if (holds(n)) return report();"
                              "    }"
                              "  }).observe(document, {childList: true, characterData: true, subtree: true});"
                              "})();")
            .arg(JsLiteral(ClozeMarker));
    }
    void Follow(TWeb *web)
    {
        TWebPage *page = web->Page();
        // One connection for each page: without the set, each further event of a view would
        // connect again and a single report would raise Seen several times. A view may also have
        // no page yet.
        if (!page || FFollowed.contains(page))
            return;
        FFollowed.insert(page);
        // The address must leave the set when its page dies. A later page may be allocated at the
        // same address and would otherwise pass for one already followed. The pointer serves only
        // as a key here and is not dereferenced.
        connect(page, &QObject::destroyed, this, [this, page] { FFollowed.remove(page); });
        connect(page, &TWebPage::DocumentEvent, this, [this](const QString &name, const QVariantMap &) {
            // The signal carries the page's other events as well, so the name decides. It must
            // match the one that Source() emits.
            if (name == QLatin1String("qvMarkerSeen"))
                ++Seen;
        });
    }

    QWebEngineScript FScript;
    QSet<const QObject *> FFollowed;
};

} // namespace

class Reading : public ElWindFixture {
protected:
    void SetUp() override
    {
        // Comes first, because the lines below use the collection that the base fixture opens.
        ElWindFixture::SetUp();
        // The settings and IEVersion are globals. They are kept here and put back by TearDown, so
        // that a test's changes do not reach the next one.
        OldSettings = SettingsInForce;
        OldIE = IEVersion;
        IEVersion = 102;
        Texts = Db->TextRegistryExt();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use Texts
        // without checking it.
        ASSERT_NE(Texts, nullptr);
        // The double is a member of the fixture and lives as long as the test. The services it
        // replaces are kept for TearDown.
        FOldMemory = SetMemoryServices(&Priority);
    }
    void TearDown() override
    {
        SetMemoryServices(FOldMemory);
        SetRandomForTesting({});
        ElWindFixture::TearDown();
        // Put back only after the base fixture has finished, so whatever it does while closing
        // still runs under the test's settings.
        SettingsInForce = OldSettings;
        IEVersion = OldIE;
    }

    // A topic whose components are HTML texts (and the other components
    // given), each component an own text member.
    int HtmlElement(const QStringList &pages, const QList<TComp> &others = {}, int parent = 1)
    {
        const int e = AddTopic(parent);
        auto d = NewComponentData(Db.get());
        d->SetParentElement(e);
        d->SetDefaultElementParameters();
        d->ElementParameters.SetScaleable(false);
        // The number runs on through both loops: the pages take the components from 1 on and the
        // others follow, so with no pages the first of the others is component 1. Successive
        // components stand 160 apart, at 10, 170, 330 and so on.
        int n = 0;
        for (const QString &page : pages) {
            d->CreateNewComponent(++n, ctHTM);
            d->SetCors(n, 10, 10 + 160 * (n - 1), 500, 150);
            // An HTML component refers to its text by the number of a registry member, whereas the
            // others below are given their text directly.
            d->SetTextItem(n, Texts->SaveHTML(page));
        }
        for (const TComp &c : others) {
            d->CreateNewComponent(++n, c.Type);
            d->SetCors(n, 10, 10 + 160 * (n - 1), 500, 150);
            // Components listed without a text, such as images and rectangles, are left without
            // one.
            if (!c.Text.isEmpty())
                d->SetText(n, c.Text);
        }
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        return e;
    }
    // Shows the element with component n edited and the range selected.
    TWeb *Select(int e, int n, int start, int length)
    {
        // The element is shown first, because the component numbers in the following calls refer
        // to the element on screen. Start and length count characters of the displayed text, not
        // of the HTML: in "<p>Some fragment of text</p>" 5 and 8 pick "fragment". A length of 0
        // sets only a caret.
        W().NewElement(e);
        W().SetState(n, stEdit);
        W().MakeCurrent(n);
        W().SetTextSelection(n, start, length);
        return W().Web(n);
    }
    // Shows the first component of e edited with the range selected, or
    // what the script selects (p: the paragraphs).
    TWeb *SelectInParagraphs(int e, int start, int length, const char *script)
    {
        // The plain selection is made first and the script then replaces it, which is why the rows
        // with a script pass 0 and 0. A missing view is returned as null, for the caller to
        // assert.
        TWeb *web = Select(e, 1, start, length);
        if (web && script)
            web->Page()->Call(QStringLiteral("const p = document.querySelectorAll('p');") + QLatin1String(script)
                              + QStringLiteral("return true;"));
        return web;
    }
    // The texts that the first component of e paints in the colour, shown
    // again from its file after the element other.
    QString PaintedWhenShownAgain(int other, int e, const QString &colour)
    {
        W().NewElement(other);
        W().NewElement(e);
        W().SetState(1, stEdit);
        // Without a view the result is an empty string, so the comparison in the test fails with a
        // message instead of crashing on a null pointer.
        return W().Web(1) ? PaintedTexts(*W().Web(1)->Page(), colour) : QString();
    }
    // The stored HTML of component n of element e.
    QString StoredHtml(int e, int n)
    {
        // Reads through a data object of its own, so the result is what was saved. Changes that so
        // far exist only in the window do not show here, which is why several tests call
        // SaveComponents() first.
        auto d = NewComponentData(Db.get());
        d->Load(e);
        const QString html = Texts->HTMLFromPosition(d->GetTextItem(n));
        d->DisposeData();
        return html;
    }
    // The counterpart of StoredHtml for components whose text comes from GetText: plain and rich
    // texts and the answers of their clozes.
    QString StoredText(int e, int n)
    {
        auto d = NewComponentData(Db.get());
        d->Load(e);
        const QString text = d->GetText(n);
        d->DisposeData();
        return text;
    }
    int StoredCount(int e)
    {
        auto d = NewComponentData(Db.get());
        d->Load(e);
        const int n = d->DComponentNo();
        d->DisposeData();
        return n;
    }
    TItemInfo Record(int e)
    {
        TItemInfo r;
        Db->GetItemInfo(e, r);
        return r;
    }
    int InPending(int e) const
    {
        int count = 0;
        // The queue is numbered from 1 to Size, both included. Occurrences are counted, not mere
        // presence, so that a test can tell an element queued once from one queued twice.
        for (int i = 1; i <= Db->Pending->Size; ++i)
            count += Db->Pending->GetItem(i) == e;
        return count;
    }
    // Enough elements for priorities to show a change of a few tenths of a
    // percent.
    void FillPriorityQueue(int count)
    {
        for (int i = 0; i < count; ++i)
            AddTopic();
    }
    static bool HasMarking(const QString &html, const QString &cls, const QString &text)
    {
        // The class goes into the pattern as it is and must be a plain word, while the text is
        // escaped because "[...]" consists of pattern characters. Quotes and letter case may vary.
        // The span must have the class as its only attribute and hold exactly this text, so a
        // marking with tags inside does not match.
        return html.contains(QRegularExpression(QStringLiteral("<span class=\"?") + cls + QStringLiteral("\"?>")
                                                    + QRegularExpression::escape(text) + QStringLiteral("</span>"),
                                                QRegularExpression::CaseInsensitiveOption));
    }

    // A topic whose one HTML component shows this text member.
    int MemberElement(int member)
    {
        const int e = AddTopic();
        auto d = NewElementData(e);
        d->CreateNewComponent(1, ctHTM);
        d->SetCors(1, 10, 10, 500, 300);
        // Takes a member that exists already, so that a mail message can be shown as well as saved
        // HTML.
        d->SetTextItem(1, member);
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        return e;
    }
    // The format of the text member that component n of element e stores.
    int StoredFormat(int e, int n)
    {
        auto d = NewComponentData(Db.get());
        d->Load(e);
        int member = d->GetTextItem(n);
        d->DisposeData();
        // A component without a text member gives -1, and the registry is not asked about a number
        // that stands for no member.
        return member > 0 ? Texts->GetFormat(member) : -1;
    }
    // Splits the shown element at "<hr>" with the window's own command.
    void SplitWithTheMenu()
    {
        // The double lives on the stack, so the old service has to be back in place before this
        // method returns. The command runs inside trigger(), and the split is finished by then.
        TSplitDouble split;
        TExchangeServices *old = Services().SetExchange(&split);
        Form->findChild<QAction *>(QStringLiteral("MISplitArticle"))->trigger();
        Services().SetExchange(old);
    }
    // Three sections apart at "<hr>"; the words of each.
    static QString ThreeSections()
    {
        return QStringLiteral("<p>Water quenches thirst</p><hr><p>Tea warms the hands</p>"
                              "<hr><p>Milk builds bones</p>");
    }
    // The words of ThreeSections() in the same order, without the tags. The two must be changed
    // together. No word occurs in two sections, so a plain search can tell them apart.
    static QStringList SectionWords()
    {
        return {QStringLiteral("Water quenches thirst"), QStringLiteral("Tea warms the hands"),
                QStringLiteral("Milk builds bones")};
    }
    // P keeps every section's words, as stored, and has one child per section.
    void ExpectSplitAsStored(int P)
    {
        const QString parent = StoredHtml(P, 1);
        // A fatal failure in a helper leaves only the helper; the test that called it goes on with
        // its next line.
        ASSERT_EQ(Db->GetChildrenCount(P), 3);
        int child = Db->GetFirstChild(P);
        // The children are walked from sibling to sibling, so their order must be that of the
        // sections. Each child has to hold its own words and those of neither of the other two,
        // which catches a cut in the wrong place as well as a child that got the whole page.
        for (const QString &words : SectionWords()) {
            EXPECT_TRUE(parent.contains(words)) << words.toStdString() << "\n" << parent.toStdString();
            const QString html = StoredHtml(child, 1);
            EXPECT_TRUE(html.contains(words)) << words.toStdString() << "\n" << html.toStdString();
            for (const QString &other : SectionWords()) {
                if (other != words) {
                    EXPECT_FALSE(html.contains(other)) << other.toStdString() << "\n" << html.toStdString();
                }
            }
            child = Db->GetNextSibling(child);
        }
    }

    // A text member holding a mail message whose HTML body is the page.
    int MailMember(const QString &page)
    {
        // The empty line between the header and the body is what parts them in a mail message, and
        // the lines end in CR LF as the format requires. The message declares us-ascii, so the
        // page passed in must hold nothing but ASCII characters.
        const QString file = Outside(QStringLiteral("letter.eml"),
                                     "From: Ann Reader <ann@example.org>\r\n"
                                     "To: learner@example.org\r\n"
                                     "Subject: Three drinks\r\n"
                                     "Date: Mon, 14 Dec 2026 09:00:00 +0000\r\n"
                                     "MIME-Version: 1.0\r\n"
                                     "Content-Type: text/html; charset=us-ascii\r\n"
                                     "\r\n"
                                     "<html><body>"
                                         + page.toLatin1() + "</body></html>\r\n");
        const int member = Texts->AddFile(file, QStringLiteral("Three drinks"), 0, true);
        // Not an ASSERT, because the fatal assertions of GoogleTest can only stand in functions
        // that return nothing.
        EXPECT_GT(member, 0);
        return member;
    }

    TTextRegistry *Texts = nullptr;
    TPriorityDialogAnswer Priority;
    TSettingsInForce OldSettings;
    double OldIE = 0;

private:
    TMemoryServices *FOldMemory = nullptr;
};

TEST_F(Reading, AnHTMLExtractMakesAChildAndMarksTheFragmentInTheParent)
{
    // One place among a thousand elements is about a tenth of a percent, fine enough to show the
    // step from 80 to 79.6 that one extract makes.
    FillPriorityQueue(1000);
    // At 3.01 the parent's A-Factor has room to fall. 1.01 is the floor, where the extract must
    // leave it as it is.
    for (const double AF : {3.01, 1.01}) {
        const int P = HtmlElement({QStringLiteral("<p>Some fragment of text %1</p>").arg(AF)});
        Db->SetAFactor(P, AF);
        SetElementPriority(P, 80);
        const double p0 = GetElementPriority(P);
        const TItemInfo before = Record(P);
        // Worked out before the extract, since the extract adds a record and the size used here
        // would then be another. The child's ordinal is compared with it below.
        const double ordinal = NextOrdinal(Db->ItemInfoSize() + 0, 0, before.Ordinal.ToDouble());
        Select(P, 1, 5, 8); // "fragment"
        W().MIRememberExtractClick();
        ASSERT_EQ(Db->GetChildrenCount(P), 1);
        const int X = Db->GetLastChild(P);
        // The parent is shown again with the fragment marked, the caret and
        // the read-point on the fragment's last character.
        EXPECT_EQ(W().TheElement(), P);
        // Nothing is saved by the test before this line, so the command itself must have stored
        // the marked parent.
        EXPECT_TRUE(HasMarking(StoredHtml(P, 1), QStringLiteral("extract"), QStringLiteral("fragment")))
            << StoredHtml(P, 1).toStdString();
        int s = 0, l = 0;
        W().Web(1)->GetSelection(s, l);
        // The fragment starts at 5 and has 8 characters, so its last one is at 5 + 8 - 1 = 12,
        // selected with length 1. The read-point below has to give the same two figures.
        EXPECT_EQ(s, 12);
        EXPECT_EQ(l, 1);
        const TElementParameters &rp = W().ComponentData->ElementParameters;
        EXPECT_EQ(rp.ReadPointComponent(), 1);
        EXPECT_EQ(rp.ReadPointStart(), 12);
        EXPECT_EQ(rp.ReadPointLength(), 1);
        EXPECT_EQ(rp.ReadPointScrollTop(), W().Web(1)->GetScrollTop());
        // The child holds the fragment alone and inherits as the rules say.
        const QString child = StoredHtml(X, 1);
        EXPECT_TRUE(child.contains(QStringLiteral("fragment"))) << child.toStdString();
        EXPECT_FALSE(child.contains(QStringLiteral("Some"))) << child.toStdString();
        const TItemInfo px = Record(P), x = Record(X);
        EXPECT_NEAR(px.AF.ToDouble(), ParentAFactorAfterExtract(AF), 1e-6);
        EXPECT_NEAR(x.Ordinal.ToDouble(), ordinal, 1e-6);
        EXPECT_EQ(x.RootArticle, P);
        EXPECT_EQ(x.EStatus, esMemorized);
        // One extract takes half a percent off the parent's priority, from about 80 to about 79.6.
        // The tolerance of 0.2 leaves room for the steps of the queue, but it is smaller than the
        // change of 0.4, so a missing change would still fail.
        EXPECT_NEAR(GetElementPriority(P), p0 * 0.995, 0.2);
        EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    }
}

// Alt+X on a whole paragraph, selected as a triple click selects it (from its
// first character to the start of the next paragraph), or on several
// paragraphs marks the extracted text in the parent as it marks a part of a
// paragraph: the marking stands inside each paragraph and paints, on the
// parent shown again after the extract (from its saved file) and on any later
// showing.
TEST_F(Reading, AnExtractOfWholeParagraphsIsMarkedInTheParentAndPaints)
{
    // The colours of the markings come from this sheet, so it has to be there before the first
    // page loads. Without it nothing would be found painted in them.
    TProgramStyleSheet sheet;
    // The line breaks between the paragraphs matter, since the expected markings of several
    // paragraphs contain them.
    const QString article = QStringLiteral("<p>Alpha beta gamma delta.</p>\n"
                                           "<p>Second paragraph, <b>extracted</b> whole.</p>\n"
                                           "<p>Third paragraph stays.</p>");
    struct TCase {
        const char *Name;
        // The selection: characters from Start, or a script that selects.
        int Start, Length;
        const char *Script;
        // What paints as extracted, the parent's marking, the child's text.
        const char *Paints, *Marked, *Child;
    };
    // The scripts end the range at offset 0 of the next paragraph: none of its characters is
    // selected, although the range reaches into it. The marking must therefore stop at the
    // paragraph before. Paints joins the painted pieces with "|", and a bold word inside a
    // paragraph is a piece of its own.
    const TCase cases[] = {
        {"part of a paragraph", 6, 4, nullptr, "beta", "Alpha <span class=extract>beta</span> gamma", "beta"},
        {"a whole paragraph, as a triple click selects it", 0, 0,
         "getSelection().setBaseAndExtent(p[1].firstChild, 0, p[2], 0);", "Second paragraph,|extracted|whole.",
         "<p><span class=extract>Second paragraph, <b>extracted</b> whole.</span></p>",
         "Second paragraph, <b>extracted</b> whole."},
        {"two whole paragraphs", 0, 0, "getSelection().setBaseAndExtent(p[0].firstChild, 0, p[2], 0);",
         "Alpha beta gamma delta.|Second paragraph,|extracted|whole.",
         "<p><span class=extract>Alpha beta gamma delta.</span></p>\n"
         "<p><span class=extract>Second paragraph, <b>extracted</b> whole.</span></p>\n"
         "<p>Third paragraph stays.</p>",
         "Second paragraph, <b>extracted</b> whole."},
    };
    QAction *extract = Form->findChild<QAction *>(QStringLiteral("MIRememberExtract"));
    ASSERT_NE(extract, nullptr);
    EXPECT_EQ(extract->shortcut(), QKeySequence(QStringLiteral("Alt+X")));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const int P = HtmlElement({article});
        TWeb *web = SelectInParagraphs(P, c.Start, c.Length, c.Script);
        ASSERT_NE(web, nullptr);
        // Shows that the script did select something. With an empty selection the command does
        // nothing, and the checks below would fail for the wrong reason.
        ASSERT_GT(web->SelLength(), 0);
        extract->trigger();
        ASSERT_EQ(Db->GetChildrenCount(P), 1);
        const int X = Db->GetLastChild(P);
        EXPECT_EQ(W().TheElement(), P);
        ASSERT_NE(W().Web(1), nullptr);
        EXPECT_EQ(PaintedTexts(*W().Web(1)->Page()), QString::fromLatin1(c.Paints));
        const QString parent = StoredHtml(P, 1);
        EXPECT_TRUE(parent.contains(QLatin1String(c.Marked))) << parent.toStdString();
        const QString child = StoredHtml(X, 1);
        EXPECT_TRUE(child.contains(QLatin1String(c.Child))) << child.toStdString();
        // The last paragraph is merely touched by the end of the range in the script rows, so its
        // text must not slip into the child.
        EXPECT_FALSE(child.contains(QStringLiteral("Third"))) << child.toStdString();
        // Shown again from its file, the parent paints the same.
        EXPECT_EQ(PaintedWhenShownAgain(X, P, ExtractMarkColour), QString::fromLatin1(c.Paints));
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(Reading, ACancelledScheduledExtractIsDeletedAndItsMarkingEmptied)
{
    // Cancelling deletes the extract through the contents window's service, which this double
    // carries out on the collection.
    TDeletingContents contents;
    contents.Db = Db.get();
    TContentsServices *old = SetContentsServices(&contents);
    const int P = HtmlElement({QStringLiteral("<p>Some fragment of text</p>")});
    Priority.Ok = false;
    Select(P, 1, 5, 8);
    W().MIScheduleExtractClick();
    // Put back straight after the command, before any assertion can end the test and leave the
    // service pointing at a local object.
    SetContentsServices(old);
    // Fatal, because first() must not be called on an empty list.
    ASSERT_EQ(Priority.Asked.size(), 1);
    const int X = Priority.Asked.first();
    EXPECT_TRUE(Db->IsDeleted(X));
    EXPECT_EQ(W().TheElement(), P);
    // StoredHtml reads what has been saved, so a change made to the shown page has to be stored
    // before it is checked.
    W().SaveComponents();
    const QString html = StoredHtml(P, 1);
    EXPECT_FALSE(HasMarking(html, QStringLiteral("extract"), QStringLiteral("fragment"))) << html.toStdString();
    // Accepts the three ways in which an emptied class can be written: no attribute, class=
    // without a value, and class="".
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<span( class=(\"\")?)?>fragment</span>"))))
        << html.toStdString();
}

// Cancelled, an extract of several paragraphs leaves every paragraph's
// marking without its class, and the text as it was.
TEST_F(Reading, ACancelledScheduledExtractOfParagraphsEmptiesEachMarking)
{
    TDeletingContents contents;
    contents.Db = Db.get();
    TContentsServices *old = SetContentsServices(&contents);
    const int P = HtmlElement({QStringLiteral("<p>First paragraph.</p>\n<p>Second <i>one</i>.</p>\n<p>Third.</p>")});
    Priority.Ok = false;
    // Only sets the component up for editing. The script then selects from the start of the first
    // paragraph to offset 0 of the third, which covers two paragraphs.
    TWeb *web = Select(P, 1, 0, 0);
    ASSERT_NE(web, nullptr);
    web->Page()->Call(QStringLiteral("const p = document.querySelectorAll('p');"
                                     "getSelection().setBaseAndExtent(p[0].firstChild, 0, p[2], 0);"
                                     "return true;"));
    Form->findChild<QAction *>(QStringLiteral("MIScheduleExtract"))->trigger();
    SetContentsServices(old);
    ASSERT_EQ(Priority.Asked.size(), 1);
    EXPECT_TRUE(Db->IsDeleted(Priority.Asked.first()));
    EXPECT_EQ(W().TheElement(), P);
    W().SaveComponents();
    const QString html = StoredHtml(P, 1);
    // The word does not occur in the article's own text, so a hit anywhere would be a class left
    // over on one of the markings.
    EXPECT_FALSE(html.contains(QStringLiteral("extract"), Qt::CaseInsensitive)) << html.toStdString();
    const QRegularExpression unmarked(QStringLiteral("<p><span( class=(\"\")?)?>First paragraph.</span></p>\\s*"
                                                     "<p><span( class=(\"\")?)?>Second <i>one</i>.</span></p>\\s*"
                                                     "<p>Third.</p>"));
    EXPECT_TRUE(html.contains(unmarked)) << html.toStdString();
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(Reading, QueuedExtractsJoinThePendingQueueOnceAndClozesEvenWhenPresent)
{
    const int P = HtmlElement({QStringLiteral("<p>Some fragment of text</p>")});
    Db->SetAFactor(P, 3.01);
    // The number the next element gets already stands in the queue.
    Db->Pending->Add(Db->ItemInfoSize() + 1, NotUnique);
    Select(P, 1, 5, 8);
    W().MIQueueExtractionClick();
    const int X = Db->GetLastChild(P);
    ASSERT_GT(X, 0);
    // ItemInfoSize() + 1 is the number the extract then gets, so it stood in the queue before the
    // extract existed. A count of 1 shows that the command added no second entry.
    EXPECT_EQ(InPending(X), 1);
    EXPECT_EQ(Record(X).EStatus, esPending);
    // Not memorised, the extract keeps the A-Factor it was given.
    EXPECT_NEAR(Record(X).AF.ToDouble(), NewExtractAFactor(8, 3.01), 1e-6);
    // The parent's own A-Factor falls once, for the extract: 1.01 + (3.01 - 1.01) * 0.95 = 2.91.
    EXPECT_NEAR(Record(P).AF.ToDouble(), 2.91, 1e-6);

    // The same preparation for the cloze, with the other outcome: one entry from here and one from
    // the command make the count of 2 below.
    Db->Pending->Add(Db->ItemInfoSize() + 1, NotUnique);
    Select(P, 1, 0, 4);
    W().MIQueueClozeClick();
    const int Y = Db->GetLastChild(P);
    // If the cloze had made no child, the last child would still be X, and the checks below would
    // be made on the extract.
    ASSERT_NE(Y, X);
    EXPECT_EQ(InPending(Y), 2);
    EXPECT_EQ(Record(Y).EStatus, esPending);
}

TEST_F(Reading, ATaskExtractIsATaskOfTheTasklistAndNotInLearning)
{
    auto tasks = std::make_unique<TRecordingTasklist>();
    // Taken before the move, after which the collection owns the tasklist and the unique_ptr here
    // is empty. The pointer stays good as long as the collection keeps that list.
    TRecordingTasklist *list = tasks.get();
    Db->Tasklist = std::move(tasks);
    const int P = HtmlElement({QStringLiteral("<p>Some fragment of text</p>")});
    Select(P, 1, 5, 8);
    W().MIExtractTaskClick();
    const int X = Db->GetLastChild(P);
    ASSERT_GT(X, 0);
    ASSERT_EQ(list->Added.size(), 1);
    EXPECT_EQ(list->Added[0].ElementNo, X);
    EXPECT_DOUBLE_EQ(list->Added[0].Value, 10.0);
    // The eight characters of "fragment" at a thousandth each, the same measure as in ReadingTime.
    EXPECT_DOUBLE_EQ(list->Added[0].Time, 8 / 1000.0);
    EXPECT_EQ(Record(X).EType, etTask);
    EXPECT_EQ(Record(X).EStatus, esDismissed);
    EXPECT_EQ(InPending(X), 0);
}

TEST_F(Reading, AnHTMLClozeMakesAGapAndAnAnswerWithTheParentsStyle)
{
    // The page carries an older extract and an older cloze, so that the question can be seen to
    // drop both classes. The tags do not count for the selection: "The old city capital is " has
    // 24 characters, hence "Paris" starts at 24.
    const QString page = QStringLiteral(
        "<p>The <span class=extract>old</span> <span class=clozed>city</span> capital is Paris</p>");
    // Two ways to an answer: without a text answer the cloze must add a component for it, while
    // with one the child takes over the parent's answer component and only its text is replaced.
    for (const bool textAnswer : {false, true}) {
        const int P = textAnswer ? HtmlElement({page}, {{ctText, QStringLiteral("answer")}}) : HtmlElement({page});
        if (textAnswer) {
            // MakeAnswer works on the data of the element shown, so the element is shown first.
            // The change is then marked and saved, because StoredCount below reads the stored
            // element.
            W().NewElement(P);
            W().ComponentData->MakeAnswer(2);
            W().SetModified(ModifyFlags(modSource));
            W().SaveComponents();
        }
        // Counted after the answer was saved and before the cloze: 1 without a text answer, where
        // the child must have 2, and 2 with one, where the child must have 2 as well.
        const int components = StoredCount(P);
        Select(P, 1, 24, 5); // "Paris"
        W().MIRememberClozeClick();
        ASSERT_EQ(Db->GetChildrenCount(P), 1);
        const int X = Db->GetLastChild(P);
        EXPECT_EQ(Record(X).EType, etItem);
        const QString question = StoredHtml(X, 1);
        EXPECT_TRUE(HasMarking(question, QStringLiteral("cloze"), QStringLiteral("[...]"))) << question.toStdString();
        EXPECT_FALSE(question.contains(QStringLiteral("Paris")));
        EXPECT_FALSE(question.contains(QStringLiteral("clozed"), Qt::CaseInsensitive)) << question.toStdString();
        EXPECT_FALSE(question.contains(QStringLiteral("extract"), Qt::CaseInsensitive)) << question.toStdString();
        // The two old markings keep their tags without a class, and the gap brings the third span.
        EXPECT_EQ(question.count(QStringLiteral("<span"), Qt::CaseInsensitive), 3) << question.toStdString();
        EXPECT_EQ(StoredCount(X), textAnswer ? components : components + 1);
        if (textAnswer) {
            EXPECT_EQ(StoredText(X, 2), QStringLiteral("Paris"));
        } else {
            EXPECT_TRUE(StoredHtml(X, 2).contains(QStringLiteral("Paris")));
        }
        // The clozed marking may so far stand only in the page on screen, so the window is saved
        // before the stored parent is read. The failure message gives both texts, which tells a
        // missing marking from one that was not saved.
        W().SaveComponents();
        EXPECT_TRUE(HasMarking(StoredHtml(P, 1), QStringLiteral("clozed"), QStringLiteral("Paris")))
            << StoredHtml(P, 1).toStdString() << "\nshown: " << W().Web(1)->SourceText(false).toStdString();
        EXPECT_EQ(W().TheElement(), P);
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

// Alt+Z on a whole paragraph, selected as a triple click selects it, or on
// several paragraphs marks the clozed text in the parent as it marks a part
// of a paragraph: inside each paragraph, painting in the cloze's colour, on
// the parent shown after the cloze and once it is shown again from its file.
// The item asks with a gap where the text was and answers with the text.
TEST_F(Reading, AClozeOfWholeParagraphsIsMarkedInTheParentAndPaints)
{
    TProgramStyleSheet sheet;
    const QString article = QStringLiteral("<p>Alpha beta gamma delta.</p>\n"
                                           "<p>Second paragraph, <b>hidden</b> whole.</p>\n"
                                           "<p>Third paragraph stays.</p>");
    struct TCase {
        const char *Name;
        // The selection: characters from Start, or a script that selects.
        int Start, Length;
        const char *Script;
        // What paints as clozed, the parent's marking, the question around
        // its gap, the answer.
        const char *Paints, *Marked, *Question, *Answer;
    };
    // Several paragraphs give one single gap in the question, not one for each. The last row
    // therefore looks for the gap alone and leaves the tags around it open, while its answer must
    // keep both paragraphs.
    const TCase cases[] = {
        {"part of a paragraph", 6, 4, nullptr, "beta", "<p>Alpha <span class=clozed>beta</span> gamma delta.</p>",
         "<p>Alpha <span class=cloze>[...]</span> gamma delta.</p>", "beta"},
        {"a whole paragraph, as a triple click selects it", 0, 0,
         "getSelection().setBaseAndExtent(p[1].firstChild, 0, p[2], 0);", "Second paragraph,|hidden|whole.",
         "<p><span class=clozed>Second paragraph, <b>hidden</b> whole.</span></p>",
         "<p>Alpha beta gamma delta.</p>\n<p><span class=cloze>[...]</span></p>\n<p>Third paragraph stays.</p>",
         "<p>Second paragraph, <b>hidden</b> whole.</p>"},
        {"two whole paragraphs", 0, 0, "getSelection().setBaseAndExtent(p[0].firstChild, 0, p[2], 0);",
         "Alpha beta gamma delta.|Second paragraph,|hidden|whole.",
         "<p><span class=clozed>Alpha beta gamma delta.</span></p>\n"
         "<p><span class=clozed>Second paragraph, <b>hidden</b> whole.</span></p>\n"
         "<p>Third paragraph stays.</p>",
         "<span class=cloze>[...]</span>",
         "<p>Alpha beta gamma delta.</p>\n<p>Second paragraph, <b>hidden</b> whole.</p>"},
    };
    // The stored HTML with its class attributes unquoted, as the program
    // writes them.
    const auto stored = [this](int e, int n) {
        // Static, so the pattern is compiled once for all calls. An empty class is matched too and
        // becomes class= without quotes. A value with a blank in it does not match and keeps its
        // quotes.
        static const QRegularExpression quoted(QStringLiteral("class=\"(\\w*)\""));
        return StoredHtml(e, n).replace(quoted, QStringLiteral("class=\\1"));
    };
    QAction *cloze = Form->findChild<QAction *>(QStringLiteral("MIRememberCloze"));
    ASSERT_NE(cloze, nullptr);
    EXPECT_EQ(cloze->shortcut(), QKeySequence(QStringLiteral("Alt+Z")));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const int P = HtmlElement({article});
        TWeb *web = SelectInParagraphs(P, c.Start, c.Length, c.Script);
        ASSERT_NE(web, nullptr);
        ASSERT_GT(web->SelLength(), 0);
        cloze->trigger();
        ASSERT_EQ(Db->GetChildrenCount(P), 1);
        const int X = Db->GetLastChild(P);
        EXPECT_EQ(Record(X).EType, etItem);
        EXPECT_EQ(W().TheElement(), P);
        ASSERT_NE(W().Web(1), nullptr);
        EXPECT_EQ(PaintedTexts(*W().Web(1)->Page(), ClozedMarkColour), QString::fromLatin1(c.Paints));
        const QString question = stored(X, 1), answer = stored(X, 2);
        EXPECT_TRUE(question.contains(QLatin1String(c.Question))) << question.toStdString();
        // The gap's own class, cloze, does not contain this word, so a hit can only be a marking
        // taken over from the parent.
        EXPECT_FALSE(question.contains(QStringLiteral("clozed"))) << question.toStdString();
        // Takes the first piece from the list joined by "|", such as "Second paragraph," in the
        // second row. Words that were clozed must not be readable in the question.
        EXPECT_FALSE(question.contains(QString::fromLatin1(c.Paints).section(u'|', 0, 0))) << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("Third paragraph stays."))) << question.toStdString();
        EXPECT_TRUE(answer.contains(QLatin1String(c.Answer))) << answer.toStdString();
        EXPECT_FALSE(answer.contains(QStringLiteral("Third"))) << answer.toStdString();
        W().SaveComponents();
        const QString parent = stored(P, 1);
        EXPECT_TRUE(parent.contains(QLatin1String(c.Marked))) << parent.toStdString();
        // Shown again from its file, the parent paints the same.
        EXPECT_EQ(PaintedWhenShownAgain(X, P, ClozedMarkColour), QString::fromLatin1(c.Paints));
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

// Alt+Z works on a copy of the text for the question: the text on screen
// never holds the marker that stands in for the fragment, not even for a
// moment, and a key typed while the cloze runs reaches the parent's text
// shown afterwards (not the question, and not the text in the middle of the
// cloze).
TEST_F(Reading, AClozeNeverShowsItsMarkerAndKeepsTheKeysTypedMeanwhile)
{
    const QString article = QStringLiteral("<p>Alpha beta gamma delta.</p>\n"
                                           "<p>Second paragraph, <b>hidden</b> whole.</p>\n"
                                           "<p>Third paragraph stays.</p>");
    struct TCase {
        const char *Name;
        int Start, Length;
        const char *Script;
        const char *Answer;
    } const cases[] = {
        {"part of a paragraph", 6, 4, nullptr, "beta"},
        {"a whole paragraph", 0, 0, "getSelection().setBaseAndExtent(p[1].firstChild, 0, p[2], 0);",
         "Second paragraph, <b>hidden</b> whole."},
    };
    // The keys are to arrive as a user's would, and the window can take the focus only when it is
    // visible.
    Form->show();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const int P = HtmlElement({article});
        TWeb *web = SelectInParagraphs(P, c.Start, c.Length, c.Script);
        ASSERT_NE(web, nullptr);
        ASSERT_GT(web->SelLength(), 0);
        // A view may pass its keyboard focus to another widget, its focus proxy.
        // QApplication::focusWidget() then reports that one, so the wait below has to compare with
        // the proxy and not with the view.
        QWidget *keys = web->focusProxy() ? web->focusProxy() : web;
        Form->activateWindow();
        keys->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == keys; }));

        // Made when the page is already open and ended with the round, so that each row counts
        // only its own reports.
        TMarkerWatch watch(Form.get());
        // The watch sees a marker that a script puts in and takes out at once.
        web->Page()->Call(QStringLiteral("const t = document.createTextNode(%1);"
                                         "document.body.appendChild(t); t.remove(); return true;")
                              .arg(JsLiteral(ClozeMarker)));
        // Without this trial the count of 0 expected further down would prove nothing, since a
        // watch that does not work also counts 0. The report reaches the test through the event
        // loop, hence the wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return watch.Seen > 0; }));
        // The trial's two changes come to the observer in one batch and give one report, so none
        // of its reports can arrive after this line.
        watch.Seen = 0;

        // "q" is typed as soon as the cloze waits for the first time, into
        // the window as the window system gives keys.
        bool typed = false;
        // A timer of 0 ms fires only when an event loop runs, which here means while the cloze
        // waits for the page. It has to be set before the key click, as keyClick returns after the
        // command has finished. postEvent takes ownership of the events, so they are not deleted
        // here.
        QTimer::singleShot(0, Form.get(), [&] {
            typed = true;
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(Form->windowHandle(),
                                            new QKeyEvent(type, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q")));
        });
        QTest::keyClick(Form.get(), Qt::Key_Z, Qt::AltModifier);
        // Guards the test's own premise: a command that never lets the event loop run would leave
        // the "q" untyped until later, and the test would no longer show what happens to a key in
        // the middle of a cloze.
        ASSERT_TRUE(typed) << "the cloze never waited";
        ASSERT_EQ(Db->GetChildrenCount(P), 1);
        const int X = Db->GetLastChild(P);
        EXPECT_EQ(W().TheElement(), P);
        ASSERT_NE(W().Web(1), nullptr);
        // The page takes the key in its own time, so its text is polled for up to five seconds.
        // The article has no "q" of its own, so any that is found is the typed one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return W().Web(1)->Text().contains(u'q'); }, 5000))
            << W().Web(1)->Text().toStdString();
        // Checked after the wait for the key, which also gave late reports the time to arrive.
        EXPECT_EQ(watch.Seen, 0);
        // The key follows the clozed text, outside its marking.
        const QString parent = W().Web(1)->SourceText(false);
        // The shortest match ends at the next end tag, so each paragraph's marking is captured by
        // itself. The dot has to match line breaks, as the HTML of a marking may be wrapped.
        const QRegularExpression clozed(QStringLiteral("<span class=\"?clozed\"?>(.*?)</span>"),
                                        QRegularExpression::CaseInsensitiveOption
                                            | QRegularExpression::DotMatchesEverythingOption);
        for (const QRegularExpressionMatch &m : clozed.globalMatch(parent))
            EXPECT_FALSE(m.captured(1).contains(u'q')) << parent.toStdString();

        W().SaveComponents();
        const QString question = StoredHtml(X, 1), answer = StoredHtml(X, 2);
        EXPECT_TRUE(question.contains(QStringLiteral("[...]"))) << question.toStdString();
        EXPECT_FALSE(question.contains(ClozeMarker)) << question.toStdString();
        // Only the words are searched, since the letter could also occur in a tag or an attribute.
        EXPECT_FALSE(HTMLToPlainText(question).contains(u'q')) << question.toStdString();
        EXPECT_TRUE(answer.contains(QLatin1String(c.Answer))) << answer.toStdString();
        EXPECT_FALSE(HTMLToPlainText(answer).contains(u'q')) << answer.toStdString();
        EXPECT_FALSE(StoredHtml(P, 1).contains(ClozeMarker));
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(Reading, ClozesRefuseItemsAndEmptySelectionsDoNothing)
{
    const int P = HtmlElement({QStringLiteral("<p>Some fragment of text</p>")});
    // A caret with nothing selected. Both commands must then return without a child and without a
    // message.
    Select(P, 1, 5, 0);
    W().MIRememberExtractClick();
    W().MIRememberClozeClick();
    EXPECT_EQ(Db->GetChildrenCount(P), 0);
    EXPECT_EQ(Messages.Shown(), 0);

    // From here on the selection is a proper one, so the refusal comes from the element's type
    // alone.
    W().SetElementType(etItem, false);
    Select(P, 1, 5, 8);
    W().MIRememberClozeClick();
    EXPECT_EQ(Db->GetChildrenCount(P), 0);
    EXPECT_EQ(Messages.Last(), QStringLiteral("You cannot execute cloze deletion on items!"));
}

TEST_F(Reading, PlainAndRichTextsGiveExtractsAndClozesOfTheirOwn)
{
    // The two types go through the same steps. Only the rich text can carry a marking in its
    // parent, so the look of the extracted word is checked for that type alone.
    for (const TComponentType type : {ctText, ctRTF}) {
        const int P = AddTopic();
        GiveComponents(P, {{type, QStringLiteral("alpha beta gamma")}});
        W().NewElement(P);
        W().SetState(1, stEdit);
        W().MakeCurrent(1);
        W().SetTextSelection(1, 6, 4); // "beta"
        W().MIRememberExtractClick();
        ASSERT_EQ(Db->GetChildrenCount(P), 1) << type;
        const int X = Db->GetLastChild(P);
        EXPECT_EQ(StoredText(X, 1), QStringLiteral("beta")) << type;
        EXPECT_EQ(Record(X).EStatus, esMemorized);
        EXPECT_EQ(W().TheElement(), P);
        if (type == ctRTF) {
            // A cursor's charFormat() is that of the character before its position. "beta" takes
            // up 6 to 9, so position 8 reads the character at 7, inside the marking.
            QTextCursor c(W().RichEdit(1)->document());
            c.setPosition(8);
            EXPECT_TRUE(c.charFormat().fontItalic());
            EXPECT_EQ(c.charFormat().foreground().color(), QColor(0, 128, 128));
        }

        // The extract ended with the parent shown again, so the component is put back into editing
        // before the next selection.
        W().SetState(1, stEdit);
        W().SetTextSelection(1, 11, 5); // "gamma"
        W().MIRememberClozeClick();
        ASSERT_EQ(Db->GetChildrenCount(P), 2) << type;
        const int Y = Db->GetLastChild(P);
        EXPECT_EQ(Record(Y).EType, etItem);
        EXPECT_EQ(StoredText(Y, 1), QStringLiteral("alpha beta [...]")) << type;
        EXPECT_EQ(StoredCount(Y), 2);
        EXPECT_EQ(StoredText(Y, 2), QStringLiteral("gamma")) << type;
        // The gap belongs to the child's text only. The parent keeps its wording, including the
        // word that was asked for.
        EXPECT_EQ(StoredText(P, 1), QStringLiteral("alpha beta gamma")) << type;
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(Reading, CopyWithoutSelectionTakesTheWholePlainTextAndNothingOfHTML)
{
    const int e = HtmlElement({QStringLiteral("<p>web text</p>")}, {{ctText, QStringLiteral("plain text")}});
    W().NewElement(e);
    W().SetState(2, stEdit);
    W().CopyComponent(2);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("plain text"));
    EXPECT_EQ(W().ComponentData->GetState(2), stEdit);
    W().SetState(1, stEdit);
    W().SetTextSelection(1, 0, 0);
    W().CopyComponent(1);
    // The first copy left "plain text" on the clipboard. An empty text now shows that copying from
    // HTML without a selection replaces the content and does not just leave the old one.
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
}

TEST_F(Reading, PasteGoesPastAReadOnlyHTMLText)
{
    const int e = HtmlElement({QStringLiteral("<p>locked</p>"), QStringLiteral("<p>open</p>")});
    W().NewElement(e);
    // Set after the element is shown, on the window's data, and only for the first component, so
    // that the second one is the next place that can take the text.
    W().ComponentData->SetReadOnly(1, true);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    W().MakeCurrent(1);
    W().Paste(1);
    // The paste was asked for component 1. The window must have moved on to the component that
    // took the text, not just have written into it.
    EXPECT_EQ(W().TheCurrentComponent, 2);
    EXPECT_TRUE(W().Web(2)->Text().contains(QStringLiteral("pasted")));
    EXPECT_FALSE(W().Web(1)->Text().contains(QStringLiteral("pasted")));
}

TEST_F(Reading, TheSpellingPadShowsTheAnswerAtTheFirstEnterAndHidesItAtTheSecond)
{
    // "paris" differs from "Paris" only in its case, so the flag alone decides: grade 4 when case
    // is ignored, grade 2 when it counts.
    for (const bool caseSensitive : {false, true}) {
        const int e = AddTopic();
        GiveComponents(e, {{ctSpell, QStringLiteral("Paris")}});
        W().NewElement(e);
        W().ComponentData->SetCaseSensitive(1, caseSensitive);
        W().SetState(1, stQuestion);
        auto *pad = qobject_cast<QPlainTextEdit *>(W().Object(1));
        ASSERT_NE(pad, nullptr);
        pad->clear();
        QTest::keyClicks(pad, QStringLiteral("paris"));
        QTest::keyClick(pad, Qt::Key_Return);
        // The pad is an ordinary text editor and would insert a line break by itself, so the key
        // has to be caught before it gets there.
        EXPECT_EQ(pad->toPlainText(), QStringLiteral("paris")) << "Enter types no line break";
        auto *result = W().Form()->ComponentArea->findChild<QPlainTextEdit *>(QStringLiteral("SpellResult"));
        ASSERT_NE(result, nullptr);
        EXPECT_FALSE(result->isHidden());
        EXPECT_EQ(result->toPlainText(), QStringLiteral("Paris"));
        EXPECT_EQ(W().RecentGrade, caseSensitive ? 2 : 4);
        // A result box with the pad's own background stands for a right answer, another background
        // for a wrong one. The two colours must therefore be equal just when case is ignored.
        EXPECT_EQ(result->palette().color(QPalette::Base) == pad->palette().color(QPalette::Base), !caseSensitive);
        // The Enter of the number block, after Return the first time, so both keys are shown to
        // work. The pad keeps the typed text when the result is hidden.
        QTest::keyClick(pad, Qt::Key_Enter);
        EXPECT_TRUE(result->isHidden());
        EXPECT_EQ(pad->toPlainText(), QStringLiteral("paris"));
    }
}

TEST_F(Reading, AVideoCodeIsNoTextToSearch)
{
    const int e = AddTopic();
    GiveComponents(e, {{ctImage, QString()}});
    const int video = HtmlElement({QStringLiteral("<p>text</p>")});
    // The element is made with an ordinary text, which is then exchanged for a member that holds
    // only the video code. It thus remains an HTML component with a text member, unlike the image
    // element, and still has nothing to search.
    auto d = NewComponentData(Db.get());
    d->Load(video);
    d->SetTextItem(1, Texts->AddMember(QStringLiteral("{QuorvalenYouTube:dQw4w9WgXcQ,0,0}")));
    d->SetModified(true);
    d->Save(video);
    d->DisposeData();
    for (const int element : {e, video}) {
        W().NewElement(element);
        // Both elements have to give the same message. Without clearing, the second round could
        // pass on the message of the first.
        Messages.Texts.clear();
        W().FindBtnClick();
        EXPECT_EQ(Messages.Last(), QStringLiteral("This element does not contain texts that can be searched"));
    }
}

TEST_F(Reading, ReadPointsComeFromTheSelectionAndClearOnRequest)
{
    const int e = HtmlElement({QStringLiteral("<p>0123456789 abcdef</p>")});
    struct Case {
        // At caret 10 the read-point covers the character at 9, at caret 0 the one at 0, as
        // ReadPointOfSelection rules. The last row also sets the start used by the reading time
        // below, so the order of the rows matters.
        int Caret, Start;
    } cases[] = {{0, 0}, {10, 9}};
    for (const Case &c : cases) {
        Select(e, 1, c.Caret, 0);
        W().MISetReadPointClick();
        EXPECT_EQ(W().ComponentData->ElementParameters.ReadPointStart(), c.Start);
        EXPECT_EQ(W().ComponentData->ElementParameters.ReadPointLength(), 1);
    }
    // The read-point still stands at 9 from the last row, so the time counts the characters from
    // there to the end, a thousandth each.
    EXPECT_DOUBLE_EQ(W().GetReadingTime(), (int(W().Web(1)->Text().size()) - 9) / 1000.0);
    W().MIClearReadPointClick();
    EXPECT_EQ(W().ComponentData->ElementParameters.ReadPointComponent(), 0);
    // Clearing the read-point also ends the editing that Select began.
    EXPECT_EQ(W().ComponentData->GetState(1), stDisplay);
}

TEST_F(Reading, DecomposingAnEnumerationMakesOneChildPerAlternative)
{
    const int P = HtmlElement({QStringLiteral("{water/beer/juice} helps avoid kidney stones")});
    W().NewElement(P);
    W().MIDecomposeClick();
    ASSERT_EQ(Db->GetChildrenCount(P), 3);
    int child = Db->GetFirstChild(P);
    // The walk from sibling to sibling expects the children in the order in which the alternatives
    // were written.
    for (const char *drink : {"water", "beer", "juice"}) {
        const QString text = StoredHtml(child, 1);
        EXPECT_TRUE(text.contains(QString::fromLatin1(drink) + QStringLiteral(" helps avoid kidney stones")))
            << text.toStdString();
        EXPECT_EQ(Record(child).EStatus, esMemorized);
        child = Db->GetNextSibling(child);
    }
    // The missing brace makes DecomposeEnumeration return nothing, so no child may be made and the
    // user is told why.
    const int Q = HtmlElement({QStringLiteral("{water/beer helps")});
    W().NewElement(Q);
    W().MIDecomposeClick();
    EXPECT_EQ(Db->GetChildrenCount(Q), 0);
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("This text does not include any well-formed enumeration!")));
}

TEST_F(Reading, SplittingTenSectionsLowersThePriorityAndAFactorTenTimes)
{
    TSplitDouble split;
    TExchangeServices *old = Services().SetExchange(&split);
    FillPriorityQueue(1000);
    QString page;
    // The page opens with "<hr>", which the double leaves with the section that follows, so the
    // ten rules give ten sections and no empty first one.
    for (int i = 1; i <= 10; ++i)
        page += QStringLiteral("<hr><p>Section %1</p>").arg(i);
    const int P = HtmlElement({page});
    Db->SetAFactor(P, 3.01);
    SetElementPriority(P, 80);
    const double p0 = GetElementPriority(P);
    W().NewElement(P);
    W().MakeCurrent(1);
    W().MISplitArticleClick();
    Services().SetExchange(old);
    // BulkMode is a global. Left on, it would act on whatever runs after the split, the following
    // tests included.
    EXPECT_FALSE(BulkMode);
    ASSERT_EQ(Db->GetChildrenCount(P), 10);
    // Each section counts as an extract of its own: 80 * 0.995^10 is about 76.1. The tolerance is
    // wider than the 0.2 allowed for a single extract, because the rounding to places in the queue
    // can add up over ten steps.
    EXPECT_NEAR(GetElementPriority(P), p0 * std::pow(0.995, 10), 0.6);
    double af = 3.01;
    // The rule is applied as often as there are sections and takes 3.01 down to about 2.207.
    for (int i = 0; i < 10; ++i)
        af = ParentAFactorAfterExtract(af);
    EXPECT_NEAR(Record(P).AF.ToDouble(), af, 1e-6);
    const int first = Db->GetFirstChild(P);
    EXPECT_TRUE(StoredHtml(first, 1).contains(QStringLiteral("Section 1")));
    // The second section must be absent as well, which shows that the first child was cut off at
    // the next "<hr>" and did not receive the whole page.
    EXPECT_FALSE(StoredHtml(first, 1).contains(QStringLiteral("Section 2")));
    EXPECT_EQ(W().ComponentData->ElementParameters.ReadPointComponent(), 0);
    EXPECT_EQ(W().TheElement(), P);
}

// The parent of a split or a decomposition keeps its text, given the
// processed background; marking it must not delete what it marks.
TEST_F(Reading, SplittingAndDecomposingKeepTheParentsTextAsStored)
{
    Form->show();
    const int P = MemberElement(Texts->SaveHTML(ThreeSections()));
    W().NewElement(P);
    W().MakeCurrent(1);
    SplitWithTheMenu();
    EXPECT_EQ(W().TheElement(), P);
    ExpectSplitAsStored(P);
    // The background is written into the page as an inline style, so it can be found by its colour
    // in the stored HTML.
    EXPECT_TRUE(StoredHtml(P, 1).contains(QStringLiteral("background-color: rgb(123, 225, 225)")))
        << StoredHtml(P, 1).toStdString();

    const int Q = HtmlElement({QStringLiteral("{water/beer/juice} helps avoid kidney stones")});
    W().NewElement(Q);
    Form->findChild<QAction *>(QStringLiteral("MIDecompose"))->trigger();
    ASSERT_EQ(Db->GetChildrenCount(Q), 3);
    W().SaveComponents();
    const QString parent = StoredHtml(Q, 1);
    // The sentence is searched in one piece, so the check also fails if the marking splits it with
    // tags or takes out the braces.
    EXPECT_TRUE(parent.contains(QStringLiteral("{water/beer/juice} helps avoid kidney stones"))) << parent.toStdString();
}

// A mail message splits as the page it shows: the component's text becomes
// that page, as an ordinary HTML text, split like any other.
TEST_F(Reading, SplittingAMailMessageSavesItAsAPageAndSplitsThePage)
{
    Form->show();
    const int mail = MailMember(ThreeSections());
    int at = mail;
    ASSERT_EQ(Texts->GetFormat(at), fmtEML);
    const int P = MemberElement(mail);
    W().NewElement(P);
    W().MakeCurrent(1);
    // Fixes the state before the split. Otherwise the check after it would also pass for a message
    // that was never recognised as mail.
    ASSERT_TRUE(W().IsEML(1));
    SplitWithTheMenu();
    EXPECT_EQ(W().TheElement(), P);
    EXPECT_FALSE(W().IsEML(1));
    // The component must refer to a member in HTML format as stored, not merely show a page on
    // screen.
    EXPECT_EQ(StoredFormat(P, 1), fmtHTM);
    // The message holds the same three sections as the ordinary page, so the same check applies to
    // parent and children.
    ExpectSplitAsStored(P);
}

// "Plain text" on a mail message shows it as the HTML text it is, stored
// as one, and says so.
TEST_F(Reading, PlainTextOfAMailMessageMakesItAnHTMLText)
{
    Form->show();
    const int P = MemberElement(MailMember(ThreeSections()));
    W().NewElement(P);
    W().MakeCurrent(1);
    ASSERT_TRUE(W().IsEML(1));
    Form->MIPlainText->trigger();
    EXPECT_EQ(Messages.Last(), QStringLiteral("EML text converted to HTML"));
    EXPECT_FALSE(W().IsEML(1));
    // Nothing is saved by the test after the command, so the conversion itself has to store the
    // new text.
    EXPECT_EQ(StoredFormat(P, 1), fmtHTM);
    const QString page = StoredHtml(P, 1);
    for (const QString &words : SectionWords())
        EXPECT_TRUE(page.contains(words)) << words.toStdString() << "\n" << page.toStdString();
}

TEST_F(Reading, DismemberingKeepsTheTickedComponentsInEveryChild)
{
    for (const bool tickFirst : {false, true}) {
        const int P = AddTopic();
        GiveComponents(P, {{ctText, QStringLiteral("one")}, {ctText, QStringLiteral("two")},
                           {ctText, QStringLiteral("three")}});
        W().NewElement(P);
        ScriptedAnswerer answers;
        // The dialogs open inside MIDismemberClick and hold it up until they are answered, so the
        // answers are lined up before the call: the list with OK first, then the question with
        // Yes.
        answers.Then(
            [tickFirst](QDialog *d) {
                if (tickFirst)
                    qobject_cast<TChecksDlg *>(d)->SetChecked(0, true);
            },
            QStringLiteral("OK"));
        answers.Click(QStringLiteral("Yes"));
        W().MIDismemberClick();
        EXPECT_FALSE(BulkOperationRunning);
        // A ticked component goes into each child and gets none of its own. Of three components
        // with one ticked, two are left to divide, hence two children.
        ASSERT_EQ(Db->GetChildrenCount(P), tickFirst ? 2 : 3);
        QStringList children;
        // The walk ends when GetNextSibling gives no further element number. Each child becomes
        // its texts joined by "+", such as "one+two", so that one comparison checks the number,
        // order and content of the children.
        for (int c = Db->GetFirstChild(P); c > 0; c = Db->GetNextSibling(c)) {
            QStringList texts;
            for (int n = 1; n <= StoredCount(c); ++n)
                texts << StoredText(c, n);
            children << texts.join(QLatin1Char('+'));
        }
        // With the first component ticked it leads in both children, and the others follow one to
        // a child.
        EXPECT_EQ(children, tickFirst ? QStringList({"one+two", "one+three"}) : QStringList({"one", "two", "three"}));
        EXPECT_EQ(Record(P).EStatus, esDismissed);
    }
}

TEST_F(Reading, DeletingProcessedTextKeepsClozedSpansAndEveryOtherByte)
{
    const int P = HtmlElement({QStringLiteral("<p>a <span class=extract>gone</span> b <span class=clozed>kept</span> "
                                              "c</p>")});
    // The element is shown before its file is changed below, so the page on screen and the file
    // differ when the command runs.
    W().NewElement(P);
    auto d = NewComponentData(Db.get());
    d->Load(P);
    int posit = d->GetTextItem(1);
    d->DisposeData();
    TFileStatus status = fsNone;
    const QString file = Texts->FileFromPosition(posit, faFirst, status);
    // Text outside the markings in UTF-8 keeps its bytes.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // QByteArray::replace does nothing when it finds no match, so the place has to be there for
    // the next line to put the UTF-8 word in.
    ASSERT_TRUE(bytes.contains("a <span")) << bytes.toStdString();
    bytes.replace("a <span", "\xc5\xbc\xc3\xb3\xc5\x82w <span");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    // Closing writes out what is still buffered, so that the command reads the changed bytes from
    // the file.
    f.close();
    W().MakeCurrent(1);
    W().MIDeleteProcessedTextsClick();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    // Equality with the rule applied to the same bytes shows that the command worked on the file
    // and not on the page loaded earlier, and that it changed nothing else.
    EXPECT_EQ(after, RemoveProcessedMarkings(bytes));
    EXPECT_FALSE(after.contains("gone"));
    EXPECT_TRUE(after.contains("<span class=clozed>kept</span>") || after.contains("<span class=\"clozed\">kept</span>"));
    EXPECT_TRUE(after.contains("\xc5\xbc\xc3\xb3\xc5\x82w"));
    EXPECT_EQ(W().ComponentData->GetState(1), stEdit);
}

TEST_F(Reading, TheClipboardMenuOffersWhatTheComponentAndTheClipboardAllow)
{
    // The components are numbered in this order: 1 the HTML text, 2 the plain text, 3 the image
    // and 4 the rectangle.
    const int e = HtmlElement({QStringLiteral("<p>web</p>")},
                              {{ctText, QStringLiteral("plain")}, {ctImage, {}}, {ctRect, {}}});
    W().NewElement(e);
    TElWindForm *f = W().Form();
    enum TClip { Empty, Text, Bitmap };
    struct Row {
        int CompNo;
        TClip Clip;
        bool Paste, Copy, SelectAll;
    };
    // The HTML text offers Paste even with an empty clipboard. The plain text needs text there and
    // the image needs a picture, so each refuses the other's content. The rectangle offers nothing
    // at all.
    const Row rows[] = {
        {1, Empty, true, true, true},   {2, Text, true, true, true},   {2, Empty, false, true, true},
        {2, Bitmap, false, true, true}, {3, Bitmap, true, true, false}, {3, Text, false, true, false},
        {4, Text, false, false, false},
    };
    for (const Row &r : rows) {
        QClipboard *clipboard = QApplication::clipboard();
        // Each row starts from an empty clipboard, or an Empty row would find what the row before
        // had left.
        clipboard->clear();
        if (r.Clip == Text)
            clipboard->setText(QStringLiteral("clip"));
        else if (r.Clip == Bitmap) {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            clipboard->setImage(image);
        }
        W().MakeCurrent(r.CompNo);
        ASSERT_EQ(W().TheCurrentComponent, r.CompNo);
        // The items are brought up to date when the menu is about to show. Calling that signal by
        // name does this without opening the menu on screen.
        QMetaObject::invokeMethod(f->ClipboardMenu, "aboutToShow");
        SCOPED_TRACE(testing::Message() << "component " << r.CompNo << ", clipboard " << int(r.Clip));
        EXPECT_EQ(f->MIComponentPaste->isEnabled(), r.Paste);
        EXPECT_EQ(f->MICopy->isEnabled(), r.Copy);
        EXPECT_EQ(f->MISelectAll->isEnabled(), r.SelectAll);
        // The transcription item shows for just those components that offer Select All, so that
        // column serves for both.
        EXPECT_EQ(f->MICopyTranscription->isVisible(), r.SelectAll);
        // No phonetic registry in the fixture's collection.
        EXPECT_FALSE(f->MICopyTranscription->isEnabled());
    }
}

TEST_F(Reading, TheTextMenuFollowsTheComponentsTypeAndSettings)
{
    const int e = HtmlElement({QStringLiteral("<p>web</p>")},
                              {{ctText, QStringLiteral("plain")}, {ctSpell, QStringLiteral("word")}, {ctRect, {}}});
    W().NewElement(e);
    // Each setting is given to one component only. An item that read another component's data, or
    // kept its state from the row before, would therefore be found out.
    W().ComponentData->SetReadOnly(1, true);
    W().ComponentData->SetTransparent(2, true);
    W().ComponentData->SetAlignment(2, taCenter);
    W().ComponentData->SetCaseSensitive(3, true);
    TElWindForm *f = W().Form();
    struct Row {
        int CompNo;
        bool Fonts, Transparent, ReadOnlyShown, ReadOnlyChecked, Alignment, Center, CaseSensitive, HTMLOnly;
    };
    const Row rows[] = {
        {1, true, false, true, true, true, false, false, true},
        {2, true, true, false, false, true, true, false, false},
        {3, true, false, false, false, false, false, true, false},
        {4, false, false, false, false, false, false, false, false},
    };
    for (const Row &r : rows) {
        W().MakeCurrent(r.CompNo);
        // As with the clipboard menu, the signal alone makes the items follow the component that
        // has just been made current.
        QMetaObject::invokeMethod(f->TextsMenu, "aboutToShow");
        SCOPED_TRACE(testing::Message() << "component " << r.CompNo);
        EXPECT_EQ(f->MINewFont->isVisible(), r.Fonts);
        EXPECT_EQ(f->MIEditFont->isEnabled(), r.Fonts);
        // Joins two conditions, so false in the table may mean a disabled item or one without its
        // tick. Only the plain text was made transparent and must show both.
        EXPECT_EQ(f->MITransparent->isEnabled() && f->MITransparent->isChecked(), r.Transparent);
        EXPECT_EQ(f->MIReadOnly->isVisible(), r.ReadOnlyShown);
        EXPECT_EQ(f->MIReadOnly->isChecked(), r.ReadOnlyChecked);
        EXPECT_EQ(f->AlignmentMenu->isEnabled(), r.Alignment);
        EXPECT_EQ(f->MICenter->isChecked(), r.Center);
        // Left and Right exclude each other whatever the component is; Center has a column of its
        // own.
        EXPECT_FALSE(f->MILeft->isChecked() && f->MIRight->isChecked());
        EXPECT_EQ(f->MICaseSensitive->isVisible() && f->MICaseSensitive->isChecked(), r.CaseSensitive);
        EXPECT_EQ(f->MIPlainText->isVisible(), r.CompNo == 1);
        EXPECT_EQ(f->MIParseHTML->isVisible() && f->MIConvert->isVisible(), r.HTMLOnly);
    }
}

TEST_F(Reading, ReferencesComeFromTheElementsRecordAndFromATextsOwnLines)
{
    const int e = HtmlElement({}, {{ctText, QStringLiteral("Body of the note\r\n#Author: Ann Lee\r\n#Source: Nature")},
                                   {ctText, QStringLiteral("no reference here")}});
    const int bare = HtmlElement({QStringLiteral("<p>x</p>")});
    // The title contains an ampersand so that the text can be seen to come back as plain text,
    // with the sign itself and not its HTML entity. The subject given here is what the #Title line
    // shows.
    const int ref = Db->ReferenceRegistryExt()->AddReference(e, {.Subject = QStringLiteral("Moon & Tides")});
    Db->SetReferenceNo(e, ref);
    // Shown only after the reference number is set, so that the window loads the element with its
    // reference.
    W().NewElement(e);
    const QString text = W().GetElementReferenceText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("#Title: Moon & Tides"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("<br>"), Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains(QStringLiteral("Quorvalen Reference")));

    const QString tag = W().BuildTextReferenceTag(1);
    // Here the lines come from the component's own text, and each is given "<br>" before its CR
    // LF. The body line without a # field is not looked for.
    EXPECT_TRUE(tag.contains(QStringLiteral("#Author: Ann Lee<br>\r\n"))) << tag.toStdString();
    EXPECT_TRUE(tag.contains(QStringLiteral("#Source: Nature<br>\r\n"))) << tag.toStdString();
    // Finds a line feed without a carriage return before it, which would show that the two kinds
    // of line end had been mixed.
    EXPECT_FALSE(tag.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    EXPECT_TRUE(W().BuildTextReferenceTag(2).isEmpty());

    // An element without a reference follows one that has one, so an empty result also shows that
    // nothing of the previous element's text is kept.
    W().NewElement(bare);
    EXPECT_TRUE(W().GetElementReferenceText().isEmpty());
}
