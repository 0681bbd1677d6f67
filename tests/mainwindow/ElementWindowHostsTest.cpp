// The element window's hosts in the running program: scripts that show or
// hide the status bar, the clicks that wait for a page that loads (on the
// knowledge tree, on the element browser's grid), the main window's commands
// that the keys of an edited page run, and the plan opened by a message to
// the element window.
#include "StartupFixture.h"

#include "components/ComponentData.h"
#include "components/web/LoadPump.h"
#include "components/web/Web.h"
#include "contents/Contents.h"
#include "contents/ContentsModel.h"
#include "contents/browser/Browser.h"
#include "core/WindowMessages.h"
#include "database/learning/SubsetFiles.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/StatusBar.h"
#include "planning/PlanWindow.h"
#include "platform/EventHold.h"
#include "platform/widgets/StringGrid.h"
#include "registries/Registry.h"
#include "registries/media/MediaRegistries.h"
#include "registries/text/TextRegistry.h"
#include "support/ScriptedAnswerer.h"

#include <QAction>
#include <QColorDialog>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

class ElementWindowHosts : public StartupFixture {
protected:
    void SetUp() override
    {
        Start(CollectionPath("Hosts.kno"));
        ASSERT_NE(Main(), nullptr);
        Main()->SetLevel(levProfessional);
    }
    void TearDown() override
    {
        delete PlanDlg.data();
        Exit();
    }
    TElWindForm *Form() const { return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data()); }
    TElWind &W() const { return Form()->Logic(); }
    int Add(int parent, const QString &title)
    {
        const int e = Db()->AddNewElement(-1, parent, dmOnNode, etTopic);
        Db()->SetTitle(e, title);
        return e;
    }
    // Gives the element one component of the type at (10, 10) in a box of
    // that size, filled by the caller, and stores it.
    void GiveComponent(int e, TComponentType type, QSize size, const std::function<void(TComponentData &)> &fill)
    {
        auto d = NewComponentData(Db());
        d->SetParentElement(e);
        d->SetDefaultElementParameters();
        d->CreateNewComponent(1, type);
        d->SetCors(1, 10, 10, size.width(), size.height());
        fill(*d);
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
    }
    // A new topic whose one component is a page of that HTML. HTML texts are
    // edited only in a browser of a known version: its data is read.
    int AddPage(const QString &title, const QString &html)
    {
        ReadBrowserData();
        const int e = Add(1, title);
        GiveComponent(e, ctHTM, QSize(500, 200),
                      [&](TComponentData &d) { d.SetTextItem(1, Db()->TextRegistryExt()->SaveHTML(html)); });
        return e;
    }
    // The element's page shown, loaded and edited; null when it is not.
    TWeb *EditedPage(int e)
    {
        W().NewElement(e);
        TWeb *page = W().Web(1);
        if (!page)
            return nullptr;
        page->WaitLoad(true);
        W().SetState(1, stEdit);
        return page->Editable ? page : nullptr;
    }
    // A press and a release of the left button at a point of a widget,
    // waiting in the event queue.
    static void PostClick(QWidget *target, QPoint at)
    {
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, target->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, target->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
};

TEST_F(ElementWindowHosts, TheScriptCommandStatusShowsOrHidesTheStatusBar)
{
    TStatBar *bar = Main()->StatBar();
    ASSERT_NE(bar, nullptr);
    const struct {
        const char *Line;
        bool Shown;
    } cases[] = {
        {"STATUS OFF", false},
        {"STATUS ON", true},
        {"STATUS on", false}, // only the upper-case word shows it
        {"STATUS ON", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Line);
        bar->SetStatusBarVisible(!c.Shown);
        ASSERT_EQ(bar->isVisible(), !c.Shown);
        int script = Db()->ScriptRegistry->AddMemberSlot(QString::fromLatin1(c.Line));
        ASSERT_GT(script, 0);
        QStringList lines{QString::fromLatin1(c.Line)};
        ASSERT_TRUE(dynamic_cast<TScriptRegistry *>(Db()->ScriptRegistry)->SaveScript(lines, script, false));
        const int e = Add(1, QString::fromLatin1(c.Line));
        GiveComponent(e, ctScript, QSize(120, 40), [script](TComponentData &d) { d.SetScriptItem(1, script); });
        W().NewElement(e);
        auto *button = qobject_cast<QToolButton *>(W().Object(1));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() == c.Shown; }));
        EXPECT_EQ(StatusBarShown, c.Shown);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Scripts().ScriptRunning; }));
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

// While a page loads (the load's message pump runs), a click on the
// knowledge tree waits and selects its node afterwards.
TEST_F(ElementWindowHosts, AClickOnTheTreeWaitsForThePageThatLoads)
{
    TContents *tree = MainContentsWindow();
    ASSERT_NE(tree, nullptr);
    tree->show();
    const int first = Add(1, QStringLiteral("First")), second = Add(1, QStringLiteral("Second"));
    tree->NewTree();
    tree->MakeVisible(first, true);
    ASSERT_EQ(tree->CurrentElementNo(), first);
    auto *model = qobject_cast<TContentsModel *>(tree->Tree()->model());
    ASSERT_NE(model, nullptr);
    const QRect node = tree->Tree()->visualRect(model->IndexOf(tree->ElementNoToNode(second)));
    ASSERT_TRUE(node.isValid());
    PostClick(tree->Tree()->viewport(), node.center());
    PumpLoadMessages();
    EXPECT_EQ(tree->CurrentElementNo(), first) << "the click waits for the load";
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree->CurrentElementNo() == second; }));
}

// A click on a column of the element browser's grid sorts by it when the
// button is released: the release waits for the page that loads.
TEST_F(ElementWindowHosts, AClickOnTheBrowsersHeaderWaitsForThePageThatLoads)
{
    const std::vector<int32_t> elements{Add(1, QStringLiteral("Beta")), Add(1, QStringLiteral("Gamma")),
                                        Add(1, QStringLiteral("Alpha"))};
    TBrowserParameters params;
    params.SubsetFile = Db()->GetSubsetPath() + QStringLiteral("/hold.sub");
    WriteSubsetFile(params.SubsetFile, elements);
    TBrowser browser(nullptr);
    ASSERT_TRUE(browser.OpenList(btSubset, params));
    browser.show();
    const auto order = [&] {
        std::vector<int32_t> list;
        for (int p = 1; p <= browser.Items->Size(); ++p)
            list.push_back(browser.Items->GetItem(p));
        return list;
    };
    ASSERT_EQ(order(), elements);
    QHeaderView *header = browser.StringGrid1->horizontalHeader();
    const int column = browser.ColumnOf(QStringLiteral("ElNo"));
    ASSERT_GT(column, 0);
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    PostClick(header->viewport(), at);
    PumpLoadMessages();
    EXPECT_EQ(order(), elements) << "the click waits for the load";
    EXPECT_TRUE(QTest::qWaitFor([&] { return order() != elements; }));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

// Ctrl, then the letter (and Shift between them), typed into an edited page.
TEST_F(ElementWindowHosts, KeysOfAnEditedPageRunTheMainWindowsCommands)
{
    const int e = AddPage(QStringLiteral("Page"), QStringLiteral("<p>Keys go here</p>"));
    TWeb *page = EditedPage(e);
    ASSERT_NE(page, nullptr);
    QWidget *view = page->focusProxy() ? page->focusProxy() : page;
    const auto press = [view](Qt::Key key, Qt::KeyboardModifiers mods) {
        QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, key, mods));
        QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyRelease, key, mods));
    };

    press(Qt::Key_Control, Qt::ControlModifier);
    press(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return PlanDlg && PlanDlg->isVisible(); }));

    ScriptedAnswerer answers;
    QString shown;
    answers.Then([&shown](QDialog *d) { shown = d->objectName(); });
    press(Qt::Key_Control, Qt::ControlModifier);
    press(Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.Shown() == 1; }));
    EXPECT_EQ(shown, QStringLiteral("ElParamDlg"));
    EXPECT_EQ(answers.Titles().first(), QStringLiteral("Topic #%1: Page").arg(e));
}

// The program saves an edited page through its own import code: the stored
// text is peeled of its links to style sheets.
TEST_F(ElementWindowHosts, AnEditedPageIsStoredPeeled)
{
    const int e = AddPage(QStringLiteral("Peeled"), QStringLiteral("<p>Keep <b>this</b></p>"
                                                                   "<link rel=\"stylesheet\" href=\"gone.css\"><p>and this</p>"));
    TTextRegistry *texts = Db()->TextRegistryExt();
    TWeb *page = EditedPage(e);
    ASSERT_NE(page, nullptr);
    page->Modified = true;
    W().SaveEditors();
    TFileStatus status = fsNone;
    int member = W().ComponentData->GetTextItem(1);
    const QString file = texts->FileFromPosition(member, faFirst, status);
    ASSERT_EQ(status, fsExists) << file.toStdString();
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QString html = QString::fromLatin1(stored.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("Keep <b>this</b>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("and this"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<link"), Qt::CaseInsensitive)) << html.toStdString();
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

// The component menu's Hyperlink: the element accepted in the knowledge
// tree becomes the hyperlink of the current component.
TEST_F(ElementWindowHosts, TheHyperlinkOfAComponentIsTheElementAcceptedInTheTree)
{
    const int target = Add(1, QStringLiteral("Target"));
    const int e = Add(1, QStringLiteral("Linked"));
    GiveComponent(e, ctText, QSize(300, 50), [](TComponentData &d) { d.SetText(1, QStringLiteral("see there")); });
    W().NewElement(e);
    W().TheCurrentComponent = 1;
    QAction *hyperlink = Form()->findChild<QAction *>(QStringLiteral("MIHyperlink"));
    ASSERT_NE(hyperlink, nullptr);
    hyperlink->trigger();
    TContents *tree = MainContentsWindow();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->isVisible());
    tree->NewTree();
    tree->MakeVisible(target, true);
    ASSERT_EQ(tree->CurrentElementNo(), target);
    ASSERT_TRUE(tree->AcceptBtn->isEnabled());
    QTest::mouseClick(tree->AcceptBtn, Qt::LeftButton);
    EXPECT_EQ(W().TheElement(), e);
    EXPECT_EQ(W().ComponentData->GetHyperlink(1), target);
    W().SaveComponents();
    auto stored = NewComponentData(Db());
    ASSERT_TRUE(stored->Load(e));
    EXPECT_EQ(stored->GetHyperlink(1), target);
    stored->DisposeData();
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

// The colour command on an edited page: the main window's colour box starts
// from the page's own colour at the selection, and the colour chosen there
// goes to the selection.
TEST_F(ElementWindowHosts, TheColourCommandOfAPageStartsFromThePagesColour)
{
    const int e = AddPage(QStringLiteral("Coloured"),
                          QStringLiteral("<p><span style=\"background-color: rgb(10, 20, 30)\">dark words</span> here</p>"));
    ASSERT_NE(EditedPage(e), nullptr);
    W().MakeCurrent(1);
    W().SetTextSelection(1, 1, 3);
    QAction *colour = Form()->findChild<QAction *>(QStringLiteral("MICompColor"));
    ASSERT_NE(colour, nullptr);

    QColor start;
    Messages.Answer([&](QDialog *box) { start = static_cast<QColorDialog *>(box)->currentColor(); }, "Cancel");
    colour->trigger();
    EXPECT_EQ(start, QColor(10, 20, 30));

    W().SetTextSelection(1, 11, 4); // "here", on the window's colour
    Messages.Answer([&](QDialog *box) {
        start = static_cast<QColorDialog *>(box)->currentColor();
        static_cast<QColorDialog *>(box)->setCurrentColor(QColor(200, 100, 50));
    }, "OK");
    colour->trigger();
    EXPECT_NE(start, QColor(10, 20, 30));
    W().SetTextSelection(1, 12, 1);
    Messages.Answer([&](QDialog *box) { start = static_cast<QColorDialog *>(box)->currentColor(); }, "Cancel");
    colour->trigger();
    EXPECT_EQ(start, QColor(200, 100, 50));
    EXPECT_EQ(Messages.Pending(), 0);
}

TEST_F(ElementWindowHosts, TheElementWindowOpensThePlanWhenAsked)
{
    ASSERT_FALSE(PlanDlg);
    QCoreApplication::postEvent(Form(), new TWindowMessage(WM_QV_OPENPLAN, 0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return PlanDlg && PlanDlg->isVisible(); }));
}

} // namespace
