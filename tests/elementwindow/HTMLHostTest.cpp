// The element window as the host of its HTML components, driven by the mouse
// and the keys in the pages: the component menu of a right click, pictures
// and element links pasted into an edited text, the template window's pages,
// and the messages that the components and other windows post to the window.
#include "elementwindow/ElWindFixture.h"

#include "components/templates/TemplateElWind.h"
#include "components/web/WebHost.h"
#include "components/web/Web.h"
#include "core/WindowMessages.h"
#include "core/SystemInfo.h"
#include "database/CollectionSettings.h"
#include "database/ImportSettings.h"
#include "exchange/html/HtmlExport.h"
#include "platform/EventHold.h"
#include "platform/web/WebBridge.h"
#include "registries/media/MediaRegistries.h"
#include "registries/text/TextRegistry.h"
#include "exchange/ExchangeServices.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"
#include "support/ServiceDoubles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>

namespace {

// The widget of a page that takes the mouse and the keys.
QWidget *View(TWeb *web)
{
    return web->focusProxy() ? web->focusProxy() : web;
}

// A click of a mouse button in a page, through the event queue as a hand
// gives it.
void PostClick(TWeb *web, QPoint at, Qt::MouseButton button)
{
    QWidget *target = View(web);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, target->mapToGlobal(at),
                                                        button, button, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, target->mapToGlobal(at),
                                                        button, Qt::NoButton, Qt::NoModifier));
}

// A key pressed in a page.
void PostKey(TWeb *web, Qt::Key key, Qt::KeyboardModifiers mods)
{
    QWidget *target = View(web);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(target, new QKeyEvent(type, key, mods));
}

} // namespace

class HTMLHost : public ElWindFixture {
protected:
    void SetUp() override
    {
        ElWindFixture::SetUp();
        OldSettings = SettingsInForce;
        OldIE = IEVersion;
        IEVersion = 102;
        Texts = Db->TextRegistryExt();
        ASSERT_NE(Texts, nullptr);
        Form->show();
    }
    void TearDown() override
    {
        QApplication::clipboard()->clear();
        CloseRegistryWindows();
        ElWindFixture::TearDown();
        SettingsInForce = OldSettings;
        IEVersion = OldIE;
    }

    // An element of the type under parent whose components are HTML pages,
    // each an own text member.
    int HtmlElement(TElementType type, const QStringList &pages, int parent = 1)
    {
        const int e = Db->AddNewElement(-1, parent, dmOnNode, type);
        auto d = NewElementData(e);
        int n = 0;
        for (const QString &page : pages) {
            d->CreateNewComponent(++n, ctHTM);
            d->SetCors(n, 10, 10 + 160 * (n - 1), 500, 150);
            d->SetTextItem(n, Texts->SaveHTML(page));
        }
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        return e;
    }
    // Shows the element and waits for the pages to be there.
    void Show(int e)
    {
        W().NewElement(e);
        for (int n = 1; n <= W().ComponentNo(); ++n)
            if (TWeb *web = W().Web(n))
                web->WaitLoad(true);
    }
    // A left click into the text of component n (it becomes current).
    void ClickInto(int n)
    {
        PostClick(W().Web(n), QPoint(20, 15), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return W().TheCurrentComponent == n; })) << n;
    }
    int ImageMembers() const { return Db->ImageRegistry->GetLastPosition(); }

    TSettingsInForce OldSettings;
    double OldIE = 0;
    TTextRegistry *Texts = nullptr;
};

TEST_F(HTMLHost, ARightClickInAPageOpensTheComponentMenuAtTheMouse)
{
    const int article = HtmlElement(etTopic, {QStringLiteral("<p>Article one</p>"), QStringLiteral("<p>Two</p>")});
    const struct {
        const char *Name;
        TElementType Type;
        int Parent;
        TDisplayState State;
    } cases[] = {
        {"article", etTopic, 0, stDisplay},
        {"extract", etTopic, article, stEdit},
        {"cloze", etItem, article, stDisplay},
        {"cloze edited", etItem, article, stEdit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const int e = c.Parent == 0 ? article
                                    : HtmlElement(c.Type, {QStringLiteral("<p>Question [...]</p>"),
                                                           QStringLiteral("<p>Answer text</p>")},
                                                  c.Parent);
        Show(e);
        W().MakeCurrent(1);
        W().SetState(2, c.State);
        TWeb *web = W().Web(2);
        ASSERT_NE(web, nullptr);
        const QPoint at(30, 20);
        PostClick(web, at, Qt::RightButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Form->ComponentMenu->isVisible(); }));
        EXPECT_EQ(W().TheCurrentComponent, 2);
        // At the mouse: a menu taller than the room below the pointer moves
        // up only as far as the screen asks.
        const QPoint mouse = View(web)->mapToGlobal(at);
        EXPECT_EQ(Form->ComponentMenu->x(), mouse.x());
        EXPECT_TRUE(Form->ComponentMenu->geometry().contains(mouse));
        Form->ComponentMenu->hide();
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

// View source hands the page's file to the desktop; when no program opens
// it, the learner reads what failed.
TEST_F(HTMLHost, ViewSourceSaysWhenNoProgramOpensThePage)
{
    Show(HtmlElement(etTopic, {QStringLiteral("<p>Article one</p>")}));
    TWeb *web = W().Web(1);
    ASSERT_NE(web, nullptr);
    TInstalledLauncher desktop;
    desktop.Succeed = false;
    PostClick(web, QPoint(30, 20), Qt::RightButton);
    QMenu *menu = Form->ComponentMenu;
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    QAction *viewSource = nullptr;
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String("MIViewSource"))
            viewSource = a;
    ASSERT_NE(viewSource, nullptr);
    ASSERT_TRUE(viewSource->isVisible() && viewSource->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(viewSource).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.Opened.isEmpty(); }));
    const QStringList files = desktop.OpenedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(QLatin1String(".htm"))) << files[0].toStdString();
    EXPECT_EQ(Messages.Last(), QStringLiteral("System error\r\nNo program opens this file\r\nFile: ") + files[0]);
}

// The browser writes its editing mark into the page it edits; the stored
// page keeps none of it: shown read-only it cannot be edited, and exported
// it is a plain page.
TEST_F(HTMLHost, AnEditedFullPageIsStoredShownAndExportedWithoutTheEditingMark)
{
    // The program's own peel, as the stored text and the export use it.
    TQVExchangeServices exchange;
    TExchangeServices *old = Services().SetExchange(&exchange);
    const auto back = qScopeGuard([old] { Services().SetExchange(old); });
    const int e = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    {
        auto d = NewElementData(e);
        d->CreateNewComponent(1, ctHTM);
        d->SetCors(1, 10, 10, 500, 150);
        d->SetTextItem(1, Texts->SaveHTML(QStringLiteral(
                              "<html><head><title>Page</title></head><body><p>Article one</p></body></html>")));
        d->SetFullHTML(1, true);
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
    }
    const auto editable = [this] {
        return W().Web(1)->Page()->Call(QStringLiteral("return document.body.isContentEditable;")).toBool();
    };
    const auto marked = [](const QString &html) { return html.contains(QLatin1String("contenteditable"), Qt::CaseInsensitive); };
    Show(e);
    ClickInto(1);
    W().SetState(1, stEdit);
    ASSERT_TRUE(editable());
    PostKey(W().Web(1), Qt::Key_X, Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return W().Web(1)->Modified; }));
    // Leaving the element stores the page.
    Show(HtmlElement(etTopic, {QStringLiteral("<p>Two</p>")}));
    auto d = NewComponentData(Db.get());
    ASSERT_TRUE(d->Load(e));
    ASSERT_TRUE(d->GetFullHTML(1));
    const QString stored = Texts->HTMLFromPosition(d->GetTextItem(1));
    EXPECT_TRUE(stored.contains(QLatin1String("rticle one"))) << stored.toStdString();
    EXPECT_FALSE(marked(stored)) << stored.toStdString();
    d->SetReadOnly(1, true);
    d->SetModified(true);
    d->Save(e);
    d->DisposeData();

    Show(e);
    ASSERT_NE(W().Web(1), nullptr);
    EXPECT_TRUE(W().Web(1)->ReadOnly);
    EXPECT_FALSE(editable());

    const QString page = Db->GetTempPath() + QStringLiteral("/page.htm");
    ASSERT_TRUE(THTMLExport(*Db, THTMLExportSettings(), e).WriteStandAlonePage(e, page));
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString exported = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(exported.contains(QLatin1String("rticle one"))) << exported.toStdString();
    EXPECT_FALSE(marked(exported)) << exported.toStdString();
}

TEST_F(HTMLHost, APictureAloneOnTheClipboardIsPastedIntoTheEditedText)
{
    const struct {
        const char *Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        const char *Answer;
        bool Pasted;
    } cases[] = {
        {"Ctrl+V, into the text", Qt::Key_V, Qt::ControlModifier, "No", true},
        {"Shift+Insert, into the text", Qt::Key_Insert, Qt::ShiftModifier, "No", true},
        {"Ctrl+V, cancelled", Qt::Key_V, Qt::ControlModifier, "Cancel", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const int e = HtmlElement(etTopic, {QStringLiteral("<p>Before after</p>")});
        Show(e);
        ClickInto(1);
        W().SetState(1, stEdit);
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QApplication::clipboard()->setImage(picture);
        const int members = ImageMembers();
        const int shown = Messages.Shown();
        Messages.Answer(QString::fromLatin1(c.Answer));
        PostKey(W().Web(1), c.Key, c.Mods);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Messages.Shown() > shown; }));
        EXPECT_EQ(Messages.Last(), QStringLiteral("Do you want to create an image component?"));
        W().SaveEditors();
        const QString html = W().Web(1)->SourceText(false);
        EXPECT_EQ(W().ComponentNo(), 1) << "no image component";
        if (c.Pasted) {
            ASSERT_EQ(ImageMembers(), members + 1);
            int member = ImageMembers();
            const QString label = Db->ImageRegistry->GetShortName(member);
            EXPECT_FALSE(label.isEmpty());
            EXPECT_TRUE(html.contains(QStringLiteral("alt=\"") + label + QStringLiteral("\""))) << html.toStdString();
            EXPECT_TRUE(html.contains(QStringLiteral("<img src=\""), Qt::CaseInsensitive)) << html.toStdString();
            TFileStatus status = fsNone;
            EXPECT_TRUE(QFileInfo::exists(Db->ImageRegistry->FileFromPosition(member, faFirst, status)));
        } else {
            EXPECT_EQ(ImageMembers(), members);
        }
    }
}

TEST_F(HTMLHost, APastedElementLinkTakesTheSelectedText)
{
    const int target = AddTopic();
    Db->SetTitle(target, QStringLiteral("Target title"));
    const struct {
        const char *Name;
        int Start, Length;
        QString Text;
    } cases[] = {
        {"a selection", 6, 4, QStringLiteral("Beta")},
        {"nothing selected", 6, 0, QStringLiteral("Target title")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const int e = HtmlElement(etTopic, {QStringLiteral("<p>Alpha Beta Gamma</p>")});
        Show(e);
        W().SetState(1, stEdit);
        W().MakeCurrent(1);
        W().SetTextSelection(1, c.Start, c.Length);
        QApplication::clipboard()->setText(QStringLiteral("#") + QString::number(target));
        Messages.Answer(QStringLiteral("Yes"));
        PostKey(W().Web(1), Qt::Key_Insert, Qt::ShiftModifier);
        const QString link = QStringLiteral("QuorvalenElementNo=(%1)\">").arg(target) + c.Text + QStringLiteral("</a>");
        ASSERT_TRUE(QTest::qWaitFor([&] { return W().Web(1)->SourceText(false).contains(link, Qt::CaseInsensitive); }))
            << W().Web(1)->SourceText(false).toStdString();
        EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Would you like to paste a link to an element")));
    }
}

// The template registry's window with a template of two pages, shown.
class HTMLTemplates : public HTMLHost {
protected:
    TElWind *OpenTemplates(int element)
    {
        Show(element);
        const int T = W().SaveAsNamedTemplate(QStringLiteral("Two pages"), true);
        EXPECT_GT(T, 0);
        if (!OpenRegistryWindow(rtTemplate, 0, nullptr))
            return nullptr;
        Registry = RegistryWindowOf(rtTemplate);
        if (!Registry)
            return nullptr;
        // The window's activation while the pages load asks for the
        // template again.
        Registry->UpdateListBoxPosition(T, T, true);
        return Registry->TemplateWindow ? &Registry->TemplateWindow->Logic() : nullptr;
    }
    TRegistryForm *Registry = nullptr;
};

TEST_F(HTMLTemplates, TheTemplateWindowShowsItsPagesWhileTheRegistryWindowComesForward)
{
    const int e = HtmlElement(etTopic, {QStringLiteral("<p>Template question</p>"),
                                         QStringLiteral("<p>Template answer</p>")});
    TElWind *templates = OpenTemplates(e);
    ASSERT_NE(templates, nullptr);
    EXPECT_EQ(WebHost().TemplateWindow(), Registry->TemplateWindow);
    ASSERT_EQ(templates->ComponentNo(), 2);
    for (int n = 1; n <= 2; ++n) {
        TWeb *page = templates->Web(n);
        ASSERT_NE(page, nullptr);
        page->WaitLoad(true);
        EXPECT_TRUE(page->Text().startsWith(n == 1 ? QStringLiteral("Template question")
                                                   : QStringLiteral("Template answer")))
            << page->Text().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }));
        EXPECT_TRUE(WebHost().ComponentVisible(Registry->TemplateWindow, n));
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

// A page of the template window that fails says so, not that it belongs to
// the element shown in the element window.
TEST_F(HTMLTemplates, AFailingPageOfTheTemplateWindowNamesTheTemplateViewer)
{
    const int e = HtmlElement(etTopic, {QStringLiteral("<p>Template question</p>"),
                                         QStringLiteral("<p>Template answer</p>")});
    Show(e);
    // The file that shows the first page cannot be written.
    const QString shown = ElementTempFileName(e, 1) + QStringLiteral(".htm");
    ASSERT_TRUE(QFile::remove(shown));
    ASSERT_TRUE(QDir().mkpath(shown));
    ASSERT_NE(OpenTemplates(e), nullptr);
    ASSERT_TRUE(Messages.Showed(QStringLiteral("Cannot navigate to HTML file"))) << Messages.Texts.join("|").toStdString();
    for (const QString &text : Messages.Texts)
        if (text.contains(QStringLiteral("Cannot navigate to HTML file"))) {
            EXPECT_TRUE(text.contains(QStringLiteral("\r\nDisplaying HTML in template viewer\r\n"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("Element window"))) << text.toStdString();
        }
    QDir(shown).removeRecursively();
}

// The messages that the components and the other windows post to the element
// window, each with what a user sees of it.
TEST_F(HTMLHost, TheWindowCarriesOutThePostedCommands)
{
    // A script in a file-space slot, run without a button.
    int script = Db->ScriptRegistry->AddMemberSlot(QStringLiteral("Greeting"));
    ASSERT_GT(script, 0);
    QStringList lines{QStringLiteral("MESSAGE Hello from the slot")};
    ASSERT_TRUE(dynamic_cast<TScriptRegistry *>(Db->ScriptRegistry)->SaveScript(lines, script, false));
    const int slot = Db->ScriptRegistry->SlotFromPosition(script);
    const int e = HtmlElement(etTopic, {QStringLiteral("<p>One</p>"), QStringLiteral("<p>Two</p>")});
    Show(e);
    W().MakeCurrent(1);

    QCoreApplication::postEvent(Form.get(), new TWindowMessage(WM_QV_RUNSCRIPT, 0, slot));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Messages.Showed(QStringLiteral("Hello from the slot")); }));

    const int shown = Messages.Shown();
    Messages.Answer(QStringLiteral("No"));
    QCoreApplication::postEvent(Form.get(), new TWindowMessage(WM_QV_DONE, 0, e));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Messages.Shown() > shown; }));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Do you want to remove all element contents from the collection?"));
    EXPECT_EQ(W().TheElement(), e);
    // For an element no longer shown, nothing.
    QCoreApplication::postEvent(Form.get(), new TWindowMessage(WM_QV_DONE, 0, e + 1));
    QCoreApplication::sendPostedEvents(Form.get());
    EXPECT_EQ(Messages.Shown(), shown + 1);

    // The filter's options are chosen; the filter adds its mark.
    class TFilter : public TRecordingExchange {
    public:
        bool ChooseHTMLFilterOptions() override { return true; }
    } filter;
    filter.HTMLFilterAppends = QStringLiteral("<p>filtered</p>");
    TExchangeServices *exchange = Services().SetExchange(&filter);
    QCoreApplication::postEvent(Form.get(), new TWindowMessage(WM_QV_FILTERHTML, 0, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return W().Web(1)->Text().contains(QStringLiteral("filtered")); }))
        << W().Web(1)->Text().toStdString();
    Services().SetExchange(exchange);

    TInstalledLauncher launcher;
    QCoreApplication::postEvent(Form.get(), new TWindowMessage(WM_QV_VIEWSOURCE, 0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.Opened.isEmpty(); }));
    EXPECT_TRUE(launcher.OpenedFiles().first().endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive))
        << launcher.OpenedFiles().first().toStdString();
}

// Tab in an edited rich text goes on to the next component.
TEST_F(HTMLHost, TabInAnEditedRichTextSelectsTheNextComponent)
{
    const int e = AddTopic();
    GiveComponents(e, {{ctRTF, QStringLiteral("Rich")}, {ctText, QStringLiteral("Plain")}});
    W().NewElement(e);
    W().MakeCurrent(1);
    W().SetState(1, stEdit);
    auto *rich = Form->findChild<QTextEdit *>();
    ASSERT_NE(rich, nullptr);
    QTest::keyClick(rich, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return W().TheCurrentComponent == 2; }));
    EXPECT_EQ(W().ComponentData->GetState(1), stDisplay);
    EXPECT_EQ(W().ComponentData->GetState(2), stEdit);
}

// In learning, Return in an HTML page that is only shown presses the learn
// bar's button as it does over a plain text; while the page is edited it is
// the page's key.
TEST_F(HTMLHost, ReturnInAShownPageOfATopicGoesToTheNextRepetition)
{
    const struct {
        const char *Name;
        bool Edited;
    } cases[] = {
        {"shown", false},
        {"edited", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const int first = HtmlElement(etTopic, {QStringLiteral("<p>Some words to read</p>")});
        const int second = HtmlElement(etTopic, {QStringLiteral("<p>Other words</p>")});
        Db->Pending->Add(first, Unique);
        Db->Pending->Add(second, Unique);
        W().LearnClick();
        ASSERT_EQ(W().TheElement(), first);
        ASSERT_EQ(W().ElementState, stNextRepetition);
        ASSERT_EQ(Form->Learn->text(), QStringLiteral("Next repetition"));
        TWeb *web = W().Web(1);
        ASSERT_NE(web, nullptr);
        web->WaitLoad(true);
        if (c.Edited)
            W().SetState(1, stEdit);
        ASSERT_EQ(W().ComponentData->GetState(1) == stEdit, c.Edited);
        Form->activateWindow();
        View(web)->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == View(web); }));
        PostKey(web, Qt::Key_Return, Qt::NoModifier);
        // The key reaches the page (and so the window) with the posted events.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(W().TheElement(), c.Edited ? first : second);
        Db->Pending->Remove(first);
        Db->Pending->Remove(second);
        W().Escape();
        W().Escape();
    }
}
