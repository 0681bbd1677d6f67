// The HTML component on the browser engine: loading, waiting, reading back and
// saving.
#include "components/web/WebFixture.h"

#include "components/MediaServices.h"
#include "core/text/HtmlText.h"
#include "platform/EventHold.h"
#include "registries/text/TextRegistry.h"
#include "support/Unprivileged.h"

#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace {

// The local QFile flushes and closes as the function returns, so the bytes are on disk before the
// caller loads the path. WriteOnly truncates, so a name used again holds the new bytes alone.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Looks at UTF-16 units, so both halves of a surrogate pair fail as well; an empty string passes.
bool pureAscii(const QString &s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 128; });
}

} // namespace

TEST_F(WebFixture, TheBrowserTellsItsEngineVersion)
{
    // The scene starts with IEVersion at 102 and puts the earlier value back in its destructor, so
    // whatever is read here does not reach later tests.
    ReadBrowserData();
    EXPECT_TRUE(BrowserData.userAgent.contains(QLatin1String("Chrome/"))) << BrowserData.userAgent.toStdString();
    EXPECT_EQ(BrowserData.appCodeName, QStringLiteral("Mozilla"));
    EXPECT_GE(IEVersion, 60.0);
    TComponentMediaServices media;
    EXPECT_EQ(media.BrowserData().appVersion, BrowserData.appVersion);
}

TEST_F(WebFixture, DocumentsRunNoScriptOfTheirOwnButTheProgramsScriptsRun)
{
    // Three ways for a page to run script: a click handler, a script element, and the error
    // handler of a picture that cannot load. The last two would leave an attribute on the body.
    Scene.Show(QStringLiteral("<p id=p onclick=\"this.title='x'\">text</p>"
                              "<script>document.body.setAttribute('data-ran', '1');</script>"
                              "<img src=\"none.png\" onerror=\"document.body.setAttribute('data-err', '1')\">"));
    ASSERT_TRUE(Web.HasDocument());
    // getAttribute gives null for an attribute that was never set, expected here as an empty
    // QVariant; a script that ran would give "1".
    EXPECT_EQ(Scene.Js(QStringLiteral("return document.body.getAttribute('data-ran');")), QVariant());
    EXPECT_EQ(Scene.Js(QStringLiteral("return document.body.getAttribute('data-err');")), QVariant());
    EXPECT_EQ(Web.Text(), QStringLiteral("text"));
    // The arguments are start and length: from position 1, two characters of "text" are "ex".
    Web.SetSelection(1, 2);
    EXPECT_EQ(Web.SelText(), QStringLiteral("ex"));
}

TEST_F(WebFixture, SourceTextIsPureASCIIWithTheProgramsMarkers)
{
    Scene.Show(QStringLiteral("<p>caf\u00e9\tx</p><hr Quorvalen><QuorvalenReference><FONT class=reference>r</FONT>"
                              "</QuorvalenReference><SPAN class=SearchHighlight>h</span><!--EndHighlight-->"));
    // A text node with a CR LF pair (the parser would fold it to LF).
    Scene.Js(QStringLiteral("document.body.appendChild(document.createTextNode('a\\r\\nb')); return 0;"));
    const QString body = Web.SourceText(false);
    EXPECT_TRUE(pureAscii(body));
    // The é (233) and the tab (9) become numeric references. The tab is ASCII already but is
    // written as a reference all the same, while the CR LF pair checked next stays raw.
    EXPECT_TRUE(body.contains(QStringLiteral("caf&#233;&#9;x"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("a\r\nb")));
    // HTML serialisation gives lower-case tag names and quoted attributes, so the markers' own
    // spelling has to be restored. The opening FONT keeps its capitals and bare class value, but
    // its closing tag is expected in lower case although the input wrote it in capitals.
    EXPECT_TRUE(body.contains(QStringLiteral("<hr Quorvalen><QuorvalenReference><FONT class=reference>r</font>"
                                             "</QuorvalenReference><SPAN class=SearchHighlight>h</span>"
                                             "<!--EndHighlight-->")))
        << body.toStdString();
    const QString full = Web.SourceText(true);
    EXPECT_TRUE(full.startsWith(QStringLiteral("<html><head>"))) << full.toStdString();
    EXPECT_TRUE(full.contains(body));
}

TEST_F(WebFixture, WholeDocumentTextsMarkTheirPictureBelowAThousandCharacters)
{
    Web.FullHTML = true;
    const QString picture = QStringLiteral("<img src=\"pic.png\">");
    // The limit counts the document's own characters without the picture's mark: 999 letters still
    // get the 13-character mark, although the result is 1012 long, and 1000 letters get none.
    Scene.Show(picture + QString(999, u'a'));
    EXPECT_EQ(Web.Text(), QStringLiteral("[img pic.png]") + QString(999, u'a'));
    Scene.Show(picture + QString(1000, u'a'));
    EXPECT_EQ(Web.Text(), QString(1000, u'a'));
    // Without FullHTML the same picture leaves no mark even in a very short text, and the
    // subscript joins its neighbours without a space.
    Web.FullHTML = false;
    Scene.Show(picture + QStringLiteral("H<sub>2</sub>O"));
    EXPECT_EQ(Web.Text(), QStringLiteral("H2O"));
}

TEST_F(WebFixture, AFileIsShownThroughItsDisplayCopyInUTF8)
{
    QTemporaryDir dir;
    // 0xE9 is é and 0x80 is the euro sign in Windows-1252, whereas ISO-8859-1 has a control
    // character at 0x80, so this byte tells the two apart. A hex escape takes in every hex digit
    // that follows it; here a space and a "<" end the two escapes.
    const QByteArray bytes = "<html><body><p>caf\xe9 \x80</p><img src=\"file:///tmp/my pic#1.png\"></body></html>";
    const QString file = writeFile(dir, QStringLiteral("12.htm"), bytes);
    Web.LoadFile(file);
    ASSERT_TRUE(Web.HasDocument());
    // The 8-bit text is read in the program's code page.
    EXPECT_EQ(Web.Text(), QStringLiteral("caf\u00e9 \u20ac"));
    // The page's address is that of the copy, not of 12.htm. toLocalFile undoes the URL encoding,
    // so the # characters of the name compare as themselves.
    EXPECT_TRUE(Web.Page()->url().toLocalFile().endsWith(QStringLiteral("/Element#0-Component#1.htm")))
        << Web.Page()->url().toString().toStdString();
    // The copy holds that text in UTF-8 after its byte-order mark; only the
    // file address is encoded for the engine.
    QFile copy(Web.Page()->url().toLocalFile());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The space becomes %20 and the # becomes %23; a bare # would start a fragment and cut the
    // picture's file name short.
    EXPECT_EQ(copy.readAll(), QByteArray("\xEF\xBB\xBF<html><body><p>caf\xC3\xA9 \xE2\x82\xAC</p>"
                                         "<img src=\"file:///tmp/my%20pic%231.png\"></body></html>"));
    // Reading the source back undoes that encoding, so the address is again the one the file had.
    EXPECT_TRUE(Web.SourceText(false).contains(QStringLiteral("src=\"file:///tmp/my pic#1.png\"")));
    EXPECT_FALSE(Web.Modified);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

// The component shows a page as the program reads its text: by the page's
// own declaration, else as UTF-8 when valid, else in the code page.
TEST_F(WebFixture, APageIsShownAsItsTextIsRead)
{
    QTemporaryDir dir;
    // German, Greek and Japanese together fit no single 8-bit code page, so these words come back
    // whole only when the bytes are read as UTF-8.
    const QString words = QString::fromUtf8("Der Fußgänger weiß es. Καλημέρα. 日本語を勉強します。");
    QStringEncoder greek("ISO-8859-7");
    // The second case puts 100000 plain letters before the first non-ASCII byte, so judging by the
    // beginning of the file alone would miss it. In the last case 0xE9 followed by "<" is no valid
    // UTF-8 sequence, so the declaration does not hold and the code page gives é.
    const struct {
        const char *what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"UTF-8", "<html><body><p>" + words.toUtf8() + "</p></body></html>", words},
        {"UTF-8 after a long text", "<p>" + QByteArray(100000, 'a') + ' ' + words.toUtf8() + "</p>",
         QString(100000, u'a') + ' ' + words},
        {"a declared set",
         "<html><head><meta charset=\"iso-8859-7\"></head><body>"
             + QByteArray(greek.encode(QString::fromUtf8("Καλημέρα"))) + "</body></html>",
         QString::fromUtf8("Καλημέρα")},
        {"UTF-8 declared over 8-bit bytes", "<html><head><meta charset=\"utf-8\"></head><body>caf\xE9</body></html>",
         QString::fromUtf8("café")},
    };
    for (const auto &c : cases) {
        // Each round overwrites the same file, so the component must show the new bytes and not
        // the page it loaded before under that name.
        Web.LoadFile(writeFile(dir, QStringLiteral("12.htm"), c.bytes));
        ASSERT_TRUE(Web.HasDocument()) << c.what;
        EXPECT_EQ(Web.Text(), c.text) << c.what;
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(WebFixture, AMissingFileLeavesTheDocumentAsItWas)
{
    Scene.Show(QStringLiteral("kept"));
    Web.LoadFile(QStringLiteral("/no/such/page.htm"));
    EXPECT_EQ(Messages.Last(), QStringLiteral("File not found: /no/such/page.htm"));
    EXPECT_EQ(Web.Text(), QStringLiteral("kept"));
}

// Showing a page needs read access only: a page marked read-only (as the
// learner's page that a member links to where it is may be) shows as any
// other. A page that cannot be read is offered for reading again. Permission
// bits bind only an unprivileged user.
TEST_F(WebFixture, AnUnreadableFileMayBeReadAgainOrShowsWhyItIsMissing)
{
    if (RanAsUnprivilegedUser())
        return;
    QTemporaryDir dir;
    const QString readOnly = writeFile(dir, QStringLiteral("notes.htm"), "<p>Čaj – naïve café</p>");
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    Web.LoadFile(readOnly);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join(u'|').toStdString();
    EXPECT_EQ(Web.Text(), QStringLiteral("Čaj – naïve café"));

    const QString file = writeFile(dir, QStringLiteral("locked.htm"), "<p>secret</p>");
    ASSERT_TRUE(QFile::setPermissions(file, QFile::WriteOwner));
    // The answers are used up in order, two for each failed attempt, and must be queued before
    // LoadFile asks. "Yes" leads to a second attempt, which fails too because the permissions have
    // not changed; "No" ends the loop. That makes the question appear twice.
    Messages.Answer(QStringLiteral("Ok")).Answer(QStringLiteral("Yes")); // the read error, read again
    Messages.Answer(QStringLiteral("Ok")).Answer(QStringLiteral("No"));  // the read error, give up
    Web.LoadFile(file);
    EXPECT_EQ(Messages.Texts.filter(QStringLiteral("Do you want to attempt to read the file again: \r\n") + file).size(),
              2);
    EXPECT_EQ(Web.Text(), QStringLiteral("Error: This HTML file could not be accessed: ") + file);
}

TEST_F(WebFixture, WaitingWithoutPeekNeverWaits)
{
    Scene.Show(QStringLiteral("old"));
    TMessageTarget r;
    // Marked before setHtml, so that the old document no longer counts as loaded while the new one
    // is on its way.
    Web.Page()->MarkLoading();
    Web.Page()->setHtml(QStringLiteral("<p>new</p>"), QUrl::fromLocalFile(QDir::tempPath() + u'/'));
    PostWindowMessage(&r, 7);
    QElapsedTimer clock;
    clock.start();
    // Returns without handling events: the page stays unloaded and message 7, already in the
    // queue, has not reached its target.
    Web.WaitLoad(false);
    EXPECT_LT(clock.elapsed(), 100);
    EXPECT_FALSE(Web.HasDocument());
    EXPECT_TRUE(r.Seen.isEmpty());
    Web.WaitLoad(true);
    EXPECT_TRUE(Web.HasDocument());
    EXPECT_EQ(Web.Text(), QStringLiteral("new"));
}

TEST_F(WebFixture, WaitingGivesUpAfterItsLimitAndCountsTheDocumentAsNotLoaded)
{
    Scene.Show(QStringLiteral("text"));
    // A short slice keeps the wait brief, since nothing will ever finish this load and only the
    // limit can end it. The value is shared by the whole process; the scene's destructor puts it
    // back.
    PumpSlice = 1;
    Web.Page()->MarkLoading(); // a load that never starts
    QElapsedTimer clock;
    clock.start();
    Web.WaitLoad(true);
    EXPECT_FALSE(Web.HasDocument());
    EXPECT_LT(clock.elapsed(), 20000);
    // The earlier "text" is not returned once the wait has failed: a document that counts as not
    // loaded reads as empty.
    EXPECT_EQ(Web.Text(), QString());
}

TEST_F(WebFixture, ThePumpDropsKeysAndPostsTheProgramsMessagesAgainInOrder)
{
    TMessageTarget r;
    // postEvent takes ownership of the event, so it must come from the heap and is not deleted
    // here.
    QCoreApplication::postEvent(&r, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    PostWindowMessage(&r, 5);
    PostWindowMessage(&r, WM_QV_PLAYCOMPONENT, 2);
    PostWindowMessage(&r, 9);
    PostWindowMessage(&r, WM_QV_RESTOREFOCUS);
    PostWindowMessage(&r, 3);
    bool loadingSeen = false;
    // A zero timer fires only when events are handled, so it runs inside the pump and sees the
    // flag that is down again once the pump has returned.
    QTimer::singleShot(0, [&] { loadingSeen = LoadingHTML; });
    PumpLoadMessages();
    EXPECT_TRUE(r.Seen.isEmpty());
    EXPECT_TRUE(loadingSeen);
    EXPECT_FALSE(LoadingHTML);
    // The messages held back were posted again and wait in the queue; this call delivers them.
    QCoreApplication::processEvents();
    // The key press, WM_QV_PLAYCOMPONENT and WM_QV_RESTOREFOCUS are missing from the list, and the
    // others keep the order in which they were posted.
    EXPECT_EQ(r.Seen, QStringList({"msg:5", "msg:9", "msg:3"}));
}

TEST_F(WebFixture, AnotherElementShownWhileLoadingIsReported)
{
    Doubles.ElementWindow.Element = 4;
    // Runs while the pump handles events, so the element is 4 when the pump starts and 9 by the
    // time it ends.
    QTimer::singleShot(0, [this] { Doubles.ElementWindow.Element = 9; });
    PumpLoadMessages();
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith(
        QStringLiteral("Element changed while loading HTML\r\nLoading: Element #4\r\nChanged to: Element #9")))
        << Messages.Last().toStdString();
}

TEST_F(WebFixture, TypingMarksTheTextModifiedAndSoDoesTheMessage)
{
    Scene.Show(QStringLiteral("<p>abc</p>"));
    Web.SetState(true);
    // Cleared after editing is switched on, so that only the typed key can set it again.
    Web.Modified = false;
    // A length of 0 places the caret after the "a", so the typed x gives "axbc".
    Web.SetSelection(1, 0);
    Web.setFocus();
    // The web view passes its focus to an inner widget that takes the keyboard input; keys are
    // posted there when it exists.
    QWidget *keys = Web.focusProxy() ? Web.focusProxy() : &Web;
    QCoreApplication::postEvent(keys, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    QCoreApplication::postEvent(keys, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    // The engine handles the key in another process, so the change arrives some time later. The
    // loop allows roughly a second and a half: 100 rounds of up to 10 ms of events and 5 ms of
    // sleep.
    for (int i = 0; i < 100 && !Web.Modified; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    EXPECT_TRUE(Web.Modified);
    EXPECT_EQ(Web.Text(), QStringLiteral("axbc"));

    Web.Modified = false;
    PostWindowMessage(&Web, WM_QV_COMPONENTMODIFIED);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Web.Modified);
}

TEST_F(WebFixture, AReadOnlyComponentGetsNoEventsAndNoEditing)
{
    // Set before the document is shown, so that the load already finds it and attaches no
    // listeners. The script's fallback to an empty array covers a list that was never created.
    Web.ReadOnly = true;
    Scene.Show(QStringLiteral("<p>abc</p>"));
    EXPECT_EQ(Scene.Js(QStringLiteral("return (window.__qvListeners || []).length;")).toInt(), 0);
    // Asking for editing is refused rather than reported: Editable simply stays false.
    Web.SetState(true);
    EXPECT_FALSE(Web.Editable);
}

// ---- Saving ----

TEST_F(WebCollectionFixture, SavingAnEmptyDocumentSavesNothing)
{
    Scene.Show(QString());
    EXPECT_EQ(Web.SaveHTML(), 0);
    EXPECT_EQ(Web.TheTextPosit, 0);
}

TEST_F(WebCollectionFixture, MarkupWithoutTextIsNamedByItsSource)
{
    Scene.Show(QStringLiteral("<img src=\"x.png\">"));
    Web.Modified = true;
    const int position = Web.SaveHTML();
    ASSERT_NE(position, 0);
    // GetName is given a copy, so position remains the value SaveHTML returned for the checks
    // below.
    int p = position;
    EXPECT_EQ(Db->TextRegistry->GetName(p), QStringLiteral("HTML: <img src=\"x.png\">"));
    EXPECT_FALSE(Web.Modified);
    // The page went to a slot of its own, which the frame follows.
    EXPECT_EQ(Web.TheBorderType, btInner);
    EXPECT_NE(Web.TheTextSlot, 0);
    EXPECT_TRUE(Db->TextRegistryExt()->HTMLFromPosition(position).contains(QStringLiteral("x.png")));
}

TEST_F(WebCollectionFixture, TheFrameAfterSavingFollowsTheSlotAndTheDocumentKind)
{
    Scene.Show(QStringLiteral("<p>Saved text</p>"));
    Web.TheTextSlot = 7;
    const int position = Web.SaveHTML();
    int p = position;
    EXPECT_EQ(Db->TextRegistry->GetName(p), QStringLiteral("Saved text"));
    EXPECT_EQ(Web.TheTextPosit, position);
    EXPECT_EQ(Web.TheBorderType, btInner);
    Web.FullHTML = true;
    // The second save returns the same position, so it updates the member instead of adding
    // another. The slot is still in use, but FullHTML now decides the frame.
    EXPECT_EQ(Web.SaveHTML(), position);
    EXPECT_EQ(Web.TheBorderType, btFull);
}

TEST_F(WebCollectionFixture, ErrorPagesAndVideoPagesAreNotSaved)
{
    Scene.Show(QStringLiteral("The page cannot be displayed because of you"));
    EXPECT_EQ(Web.SaveHTML(), 0);
    // Stands for a member the component already shows. A refused save returns this position, where
    // the document without a member above returned 0.
    Web.TheTextPosit = 33;
    Scene.Show(QStringLiteral("Check that all network cables are plugged in. Make sure the web address is right. "
                              "id=contentContainer class=mainContent"));
    Messages.Answer(QStringLiteral("No"));
    EXPECT_EQ(Web.SaveHTML(), 33);
    EXPECT_TRUE(Messages.Last().contains(QLatin1String("\"Page cannot be displayed\"")));
    Web.IsYouTube = true;
    Web.Modified = true;
    EXPECT_EQ(Web.SaveHTML(), 33);
    // A successful save clears Modified; the skipped one leaves it set, so the change still counts
    // as unsaved.
    EXPECT_TRUE(Web.Modified);
}

TEST_F(WebFixture, SavingWithoutACollectionReportsAndSavesNothing)
{
    // WebFixture opens no collection, unlike WebCollectionFixture, so the save has nowhere to
    // write; it reports the error and returns 0.
    Scene.Show(QStringLiteral("words"));
    EXPECT_EQ(Web.SaveHTML(), 0);
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Error saving HTML file\r\n"))) << Messages.Last().toStdString();
}

TEST_F(WebCollectionFixture, AMembersTextIsShownAsPlainText)
{
    TTextRegistry *texts = Db->TextRegistryExt();
    ASSERT_NE(texts, nullptr);
    // Read as HTML, "<words>" would be taken for a tag and vanish from the text, so the loader has
    // to show the characters literally.
    const int position = texts->AddMemberWithUser(QStringLiteral("Plain <words> & more"), 1);
    texts->LoadWebText(&Web, position);
    EXPECT_EQ(Web.Text(), QStringLiteral("Plain <words> & more"));
    EXPECT_EQ(Web.TheBorderType, btPlainText);
    EXPECT_EQ(Scene.Border(), QStringLiteral("solid yellow thin"));
    EXPECT_FALSE(Web.Modified);
    EXPECT_EQ(Web.TheTextPosit, 0); // the loader of the member sets it
    // Position 0 stands for no member and empties the component instead of leaving the previous
    // text.
    texts->LoadWebText(&Web, 0);
    EXPECT_EQ(Web.Text(), QString());
}

TEST_F(WebFixture, TextsTooLongToBeWrittenDirectlyGoThroughAFile)
{
    // Qt WebEngine's setHtml cannot show content above 2 MB, and percent-encoding counts towards
    // that. Each é is two bytes in UTF-8, so the letters alone pass the limit and the text must be
    // loaded from a file.
    const QString long_text = QString(1100000, QChar(0x00e9)); // 2.2 MB as UTF-8
    Scene.Show(QStringLiteral("<p>") + long_text + QStringLiteral("</p>"));
    ASSERT_TRUE(Web.HasDocument());
    EXPECT_EQ(Web.Text(), long_text);
    EXPECT_TRUE(Web.Page()->url().toLocalFile().endsWith(QStringLiteral(".htm")));
}
