#include "StartupFixture.h"

#include "contents/browser/Browser.h"
#include "contents/Contents.h"
#include "core/WindowMessages.h"
#include "core/files/FileBrowser.h"
#include "core/WindowPlacement.h"
#include "elementwindow/ElWind.h"
#include "mainwindow/Background.h"
#include "mainwindow/dialogs/LayoutDlg.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/menu/MainMenu.h"
#include "platform/EventHold.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/IniFile.h"
#include "platform/widgets/ScreenPlacement.h"
#include "support/Screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

class Layouts : public StartupFixture {
protected:
    void SetUp() override
    {
        Start(CollectionPath("Arranged.kno"));
        SetQuorvalenLevel(levProfessional);
        FOldWidth = WorkAreaWidth;
        FOldHeight = WorkAreaHeight;
    }
    void TearDown() override
    {
        WorkAreaWidth = FOldWidth;
        WorkAreaHeight = FOldHeight;
    }
    TCustomIniFile &File() const { return *Main()->LayoutFile(); }
    QString Slot(int n) const { return File().ReadString("Layouts", "Layout" + QString::number(n), ""); }
    int Number() const { return File().ReadInteger("Layouts", "Number", 0); }
    QString Default() const { return Db()->INIFile->ReadString("Layouts", "Default", ""); }
    // Types the name into the next input box.
    void Name(const QString &name)
    {
        Messages.Answer([name](QDialog *d) { d->findChild<QPlainTextEdit *>("Memo1")->setPlainText(name); }, "OK");
    }

    // A command of the main menu, as the learner chooses it.
    void Choose(const char *name) const
    {
        QAction *item = Main()->TheMainMenu()->Item(QLatin1String(name));
        ASSERT_NE(item, nullptr) << name;
        item->trigger();
    }
    // Topics for a browser to list.
    void AddTopics(int count) const
    {
        for (int i = 0; i < count; ++i)
            Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    }
    // Closes the window as its close button does and lets it go.
    static void CloseWindow(QWidget *window)
    {
        const QPointer<QWidget> closing = window;
        closing->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return closing.isNull() || !closing->isVisible() || closing->isMinimized(); }));
    }

private:
    int FOldWidth = 0, FOldHeight = 0;
};

} // namespace

TEST_F(Layouts, SavingNamesSlotsAndTheDefault)
{
    // The first layout becomes the default, even saved as a custom one.
    SaveLayout("Reading", false);
    EXPECT_EQ(Number(), 1);
    EXPECT_EQ(Slot(1), "Reading");
    EXPECT_EQ(Default(), "Reading");
    EXPECT_FALSE(File().ReadString("Reading", "Element", "").isEmpty());
    EXPECT_EQ(File().ReadString("Reading", "LeechManager", ""), "[0,0,0,0,0]");
    EXPECT_TRUE(File().ValueExists("Reading", "Stat Cat 6"));

    // A name already there in another case keeps its slot; the default stays.
    SaveLayout("Writing", false);
    SaveLayout("READING", false);
    EXPECT_EQ(Number(), 2);
    EXPECT_EQ(Slot(1), "READING");
    EXPECT_EQ(Default(), "Reading");

    const struct {
        QString Typed;
        QString Stored; // empty: nothing saved
        bool Reserved;
    } cases[] = {
        {"7", "Layout 7", false},
        {"Contents", "Contents", true},
        {"browser two", "browser two", true},
        {"", "", false},
    };
    for (const auto &c : cases) {
        Messages.Texts.clear();
        const int before = Number();
        Name(c.Typed);
        AskLayoutName("Noname", false);
        EXPECT_EQ(Messages.Showed("Contents and Browser layouts are reserved for Quorvalen.\r\nTheir behavior may be "
                                  "different from what you expect.\r\nConsider using your own unique layout name."),
                  c.Reserved)
            << c.Typed.toStdString();
        if (c.Stored.isEmpty()) {
            EXPECT_EQ(Number(), before) << c.Typed.toStdString();
        } else {
            EXPECT_EQ(Number(), before + 1) << c.Typed.toStdString();
            EXPECT_EQ(Slot(Number()), c.Stored);
        }
    }

    // Saved as the default.
    SaveLayout("Writing", true);
    EXPECT_EQ(Default(), "Writing");
}

TEST_F(Layouts, TheTwoHundredAndFirstLayoutIsRefused)
{
    File().WriteInteger("Layouts", "Number", 200);
    for (int n = 1; n <= 200; ++n)
        File().WriteString("Layouts", "Layout" + QString::number(n), "L" + QString::number(n));
    SaveLayout("One more", false);
    EXPECT_EQ(Messages.Last(), "Too many layouts. Delete some and repeat the operation");
    EXPECT_EQ(Number(), 200);
    EXPECT_FALSE(File().SectionExists("One more"));
}

TEST_F(Layouts, DeletingClosesUpTheSlots)
{
    for (const char *name : {"First", "Second", "Third"})
        SaveLayout(name, false);
    SetDefaultLayout("Second");
    EXPECT_EQ(Default(), "Second");

    DeleteLayout("second");
    EXPECT_EQ(Number(), 2);
    EXPECT_EQ(Slot(1), "First");
    EXPECT_EQ(Slot(2), "Third");
    EXPECT_FALSE(File().ValueExists("Layouts", "Layout3"));
    EXPECT_FALSE(File().SectionExists("Second"));
    EXPECT_EQ(Default(), "Last used");

    DeleteLayout("Fourth");
    EXPECT_EQ(Messages.Last(), "Cannot find layout: Fourth");
    EXPECT_EQ(Number(), 2);
}

TEST_F(Layouts, AWindowRecordIsHeldInTheWorkArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    WorkAreaWidth = area.width();
    WorkAreaHeight = area.height();
    File().WriteString("Far", "Element", "[5000,-20,100,100,7]");
    ASSERT_TRUE(ApplyLayout("Far"));
    // The size as far as the window's least size lets it; the frame's place
    // held 50 pixels inside the work area's right edge, and then wholly
    // inside the screen.
    QWidget *element = StartupWindows().ElWind;
    EXPECT_EQ(element->size(), QSize(200, 130).expandedTo(LeastWindowSize(element)));
    EXPECT_EQ(element->pos(), QPoint(area.right() + 1 - element->frameGeometry().width(), area.top()));
    EXPECT_EQ(element->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowNoState);
    EXPECT_TRUE(element->isVisible());
    EXPECT_EQ(GetLastLayoutName(), "Far");
}

TEST_F(Layouts, ALayoutBringsBackgroundStatusBarAndCategories)
{
    File().WriteString("Bare", "Background", "0");
    File().WriteString("Bare", "Statusbar", "0");
    File().WriteString("Bare", "Stat Cat 0", "1");
    File().WriteString("Bare", "LeechManager", "[9000,5,0,0,0]");
    File().WriteString("Full", "Background", "1");
    ApplyLayout("Full");
    EXPECT_TRUE(StartupWindows().Back->isVisible());
    EXPECT_TRUE(StartupWindows().StatBar->isVisible());
    ApplyLayout("Bare");
    EXPECT_FALSE(StartupWindows().Back->isVisible());
    EXPECT_FALSE(StartupWindows().StatBar->isVisible());
    // The leech dialog's place is clamped and written back.
    EXPECT_EQ(File().ReadString("Bare", "LeechManager", ""),
              "[" + QString::number(WorkAreaWidth - 50) + ",5,0,0,0]");
    // Saving stores what is shown.
    SaveLayout("Bare copy", false);
    EXPECT_FALSE(File().ReadBool("Bare copy", "Background", true));
    EXPECT_FALSE(File().ReadBool("Bare copy", "Statusbar", true));
    EXPECT_TRUE(File().ReadBool("Bare copy", "Stat Cat 0", false));
    EXPECT_FALSE(File().ReadBool("Bare copy", "Stat Cat 1", true));
}

TEST_F(Layouts, RestoringPopsTheTreeAndBrowserLayouts)
{
    ClearLayoutNames();
    for (const char *name : {"Classic", "Contents", "Browser"})
        PushLayoutName(name);
    RestorePreviousLayout();
    EXPECT_EQ(GetLastLayoutName(), "Classic");
    EXPECT_EQ(PopLayoutName(), "Classic");
    EXPECT_EQ(PopLayoutName(), QString());
}

TEST_F(Layouts, LastUsedIsNotStoredOverATreeOrBrowserLayout)
{
    PushLayoutName("Contents");
    StoreLastUsedLayout();
    EXPECT_FALSE(File().SectionExists("Last used"));
    Main()->OpenBrowser(btGeneral, NoBrowserParameters);
    ASSERT_NE(Main()->Browser(btGeneral), nullptr);
    File().EraseSection("Last used");
    PushLayoutName("Mine");
    StoreLastUsedLayout();
    EXPECT_FALSE(File().SectionExists("Last used"));
    Main()->CloseBrowsers();
    PushLayoutName("Mine");
    StoreLastUsedLayout();
    EXPECT_TRUE(File().SectionExists("Last used"));
}

TEST_F(Layouts, TheElementWindowAsksForTheDefaultLayoutOnlyWhileNoBrowserIsOpen)
{
    File().WriteString("Far", "Element", "[60,60,500,400,0]");
    SaveLayout("Far", true);
    File().WriteString("Far", "Element", "[60,60,500,400,0]");
    QWidget *element = StartupWindows().ElWind;
    const struct {
        bool browser;
        QPoint at;
    } cases[] = {{true, {10, 10}}, {false, {60, 60}}};
    for (const auto &c : cases) {
        if (c.browser)
            Main()->OpenBrowser(btGeneral, NoBrowserParameters);
        ASSERT_EQ(ElementBrowserOpen(), c.browser);
        element->setGeometry(QRect(QPoint(10, 10), element->size()));
        PostElementWindowRefresh();
        QCoreApplication::sendPostedEvents(element);
        EXPECT_EQ(element->geometry().topLeft(), c.at) << c.browser;
        Main()->CloseBrowsers();
    }
}

TEST_F(Layouts, NothingIsAppliedUnderThePasswordDialog)
{
    File().WriteString("Far", "Element", "[300,300,700,500,0]");
    StartupWindows().ElWind->move(10, 10);
    ClearLayoutNames();
    bool applied = true;
    Messages.Answer([&](QDialog *) { applied = ApplyLayout("Far"); }, "CancelBtn");
    Main()->AskPassword("Enter collection password:", "secret");
    EXPECT_FALSE(applied);
    EXPECT_EQ(GetLastLayoutName(), QString());
    EXPECT_EQ(StartupWindows().ElWind->pos(), QPoint(10, 10));
}

TEST_F(Layouts, BelowMiddleOnlyTheWindowOfTheNameIsKept)
{
    SetQuorvalenLevel(levBeginner);
    QWidget *element = StartupWindows().ElWind;
    element->setGeometry(40, 50, 700, 450);
    SaveLayout("Simple", false);
    EXPECT_FALSE(File().SectionExists("Simple"));
    EXPECT_EQ(Slot(Number()), "Simple");
    EXPECT_EQ(Db()->INIFile->ReadString("Window", "Element", ""), "[40,50,700,450,0]");
    StartupWindows().Contents->setGeometry(60, 70, 340, 200);
    SaveLayout("Contents", false);
    EXPECT_EQ(Db()->INIFile->ReadString("Window", "Contents", ""), "[60,70,340,200,0]");
    EXPECT_FALSE(File().SectionExists("Contents"));

    // Applying puts the element window back from the collection's record.
    element->setGeometry(0, 0, 750, 500);
    ApplyLayout("Simple");
    EXPECT_EQ(element->geometry(), QRect(40, 50, 700, 450));
}

TEST_F(Layouts, ClassicGeometryKeepsItsBounds)
{
    const struct {
        int W, H, Bar;
        QSize Data;
        int S, DH;
    } cases[] = {
        {1920, 1040, 30, {500, 100}, 350, 150}, // wide: S capped; short data window raised
        {800, 800, 0, {300, 500}, 264, 350},    // S = Round(0.33 W); tall data window capped
        {400, 600, 300, {100, 200}, 190, 200},  // narrow: S raised; CH at least H - 200
    };
    for (const auto &c : cases) {
        const TClassicGeometry g = ClassicGeometry(c.W, c.H, c.Bar, c.Data);
        const int CH = std::max(c.H - c.Bar, c.H - 200);
        EXPECT_EQ(g.Statistics, QRect(0, 0, c.S, CH)) << c.W;
        EXPECT_EQ(g.Parameters.height(), c.DH) << c.W;
        EXPECT_EQ(g.Parameters.right() + 1, c.W) << c.W;
        EXPECT_EQ(g.Parameters.bottom() + 1, CH) << c.W;
        EXPECT_EQ(g.Pathlist, QRect(c.S, CH - c.DH, c.W - c.S - g.Parameters.width(), c.DH)) << c.W;
        EXPECT_EQ(g.Element, QRect(c.S, 0, c.W - c.S, CH - c.DH)) << c.W;
    }
}

TEST_F(Layouts, OnlyTheWarriorLayoutBecomesTheDefault)
{
    SaveLayout("Mine", true);
    Main()->ApplyClassicLayout(false);
    EXPECT_EQ(GetLastLayoutName(), "Classic");
    EXPECT_TRUE(File().SectionExists("Classic"));
    EXPECT_EQ(Default(), "Mine");
    EXPECT_TRUE(StartupWindows().Contents->isMinimized());
    EXPECT_TRUE(StartupWindows().Ancestors->isVisible());

    Main()->WarriorLayout(true);
    EXPECT_EQ(QuorvalenLevel(), levProfessional);
    EXPECT_EQ(GetLastLayoutName(), "Warrior");
    EXPECT_EQ(Default(), "Warrior");
    EXPECT_TRUE(StartupWindows().Back->isVisible());
    KeepScreenshot(StartupWindows().ElWind, "layout-warrior-element");
}

TEST_F(Layouts, TheLayoutManagerAppliesDeletesAndSaves)
{
    for (const char *name : {"Beta", "Alpha", "Gamma"})
        SaveLayout(name, false);
    TLayoutDlg dialog;
    dialog.show();
    ASSERT_EQ(dialog.ListBox1->count(), 3);
    EXPECT_EQ(dialog.ListBox1->item(0)->text(), "Alpha"); // sorted
    EXPECT_EQ(dialog.DefaultLabel->text(), "Default: Beta");
    KeepScreenshot(&dialog, "layout-manager");

    dialog.ListBox1->setCurrentRow(0);
    dialog.Apply->click();
    EXPECT_EQ(dialog.CurrentLabel->text(), "Current: Alpha");

    // Delete asks; the selection moves to the next entry.
    Messages.Answer("Yes");
    dialog.Delete->click();
    EXPECT_EQ(Messages.Last(), "Delete layout: Alpha");
    EXPECT_EQ(dialog.ListBox1->count(), 2);
    EXPECT_EQ(dialog.ListBox1->currentItem()->text(), "Beta");
    EXPECT_EQ(ReadLayoutSlots(), QStringList({"Beta", "Gamma"}));

    dialog.ListBox1->clearSelection();
    dialog.ListBox1->setCurrentRow(-1);
    dialog.Delete->click();
    EXPECT_EQ(Messages.Last(), "No layout selected");

    dialog.ListBox1->setCurrentRow(1);
    dialog.Default->click();
    EXPECT_EQ(Default(), "Gamma");
    EXPECT_EQ(dialog.DefaultLabel->text(), "Default: Gamma");

    Name("Delta");
    dialog.Save->click();
    EXPECT_EQ(dialog.ListBox1->count(), 3);
}

TEST_F(Layouts, TheStandardArrangement)
{
    WorkAreaWidth = 1920;
    WorkAreaHeight = 1040;
    SetStandardArrangement();
    // The arranged place, or, where a real screen is smaller than the work
    // area, that place moved inside the screen.
    const QRect arranged(560, 260, 800, 520);
    QWidget *element = StartupWindows().ElWind;
    const QRect area = element->screen()->availableGeometry();
    EXPECT_EQ(element->geometry(),
              FitClientInto(arranged, WindowFrame(element), LeastWindowSize(element), area));
    EXPECT_EQ(StartupWindows().Contents->geometry().topLeft(), QPoint(10, 10));
    EXPECT_FALSE(StartupWindows().Back->isVisible());
    EXPECT_EQ(StandardWindowCoordinates("Element"), "[560,260,800,520]");
    EXPECT_EQ(StandardWindowCoordinates("Browser"), "[50,50,935,495]");
}

// A layout that places the tree moves the tree: an element window that it
// puts less than 90 pixels from the tree's right edge, over it or short of
// it, starts at that edge, and so does the element data window; both reach
// to the work area's right edge and keep their tops and heights. An element
// window farther away keeps the place the layout gives it.
TEST_F(Layouts, ALayoutPutsTheElementWindowsStandingNextToTheTreeBesideIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    WorkAreaWidth = area.width();
    WorkAreaHeight = area.height();
    const TStartupWindows &w = StartupWindows();
    // Each window at least its least size, its frame inside the work area.
    const auto place = [](QWidget *window, QPoint frameTopLeft, QSize size) {
        const QMargins frame = WindowFrame(window);
        return QRect(frameTopLeft + QPoint(frame.left(), frame.top()), size.expandedTo(LeastWindowSize(window)));
    };
    const QRect tree = place(w.Contents, area.topLeft(), QSize(300, 500));
    const int edge = tree.marginsAdded(WindowFrame(w.Contents)).right() + 1;
    const struct {
        const char *what;
        int elementOver, dataOver; // pixels over the tree's right edge (negative: short of it)
        bool beside;
    } cases[] = {{"over it by 30 and 10", 30, 10, true},
                 {"over it by 60 and 45", 60, 45, true},
                 {"short of it by 89 and 20", -89, -20, true},
                 {"short of it by 90 and 20", -90, -20, false},
                 {"over it by 90 and 20", 90, 20, false}};
    const auto record = [](const QRect &r) {
        return QStringLiteral("[%1,%2,%3,%4,0]").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
    };
    for (const auto &c : cases) {
        const QRect element = place(w.ElWind, QPoint(edge - c.elementOver, area.top()), QSize(380, 240));
        const QRect data = place(w.ElDataWind, QPoint(edge - c.dataOver, element.bottom() + 10), QSize(300, 330));
        ASSERT_LE(element.marginsAdded(WindowFrame(w.ElWind)).right(), area.right()) << c.what;
        // The tree elsewhere and shown, as the learner left it.
        SetWindowPlace(w.Contents, QRect(area.left() + 200, area.top() + 60, 350, 400));
        w.Contents->show();
        File().WriteString("Beside", "Contents", record(tree));
        File().WriteString("Beside", "Element", record(element));
        File().WriteString("Beside", "Parameters", record(data));
        ASSERT_TRUE(ApplyLayout("Beside")) << c.what;
        QCoreApplication::processEvents();
        EXPECT_EQ(WindowPlace(w.Contents), tree) << c.what;
        if (!c.beside) {
            EXPECT_EQ(WindowPlace(w.ElWind), element) << c.what;
            EXPECT_EQ(WindowPlace(w.ElDataWind), data) << c.what;
            continue;
        }
        for (const auto &[window, placed] : {std::pair<QWidget *, QRect>{w.ElWind, element}, {w.ElDataWind, data}}) {
            const QRect frame = placed.marginsAdded(WindowFrame(window));
            EXPECT_EQ(WindowFrameRect(window), QRect(edge, frame.top(), area.right() + 1 - edge, frame.height()))
                << c.what << " " << window->objectName().toStdString();
        }
    }
}

// The learner left the element windows over the tree's right edge; the
// next start with that layout, and File > New collection, which takes the
// layout over, put them beside the tree: their left edges at its right edge,
// their right edges at the work area's, their tops and heights kept.
TEST_F(Layouts, AStartWithTheSavedLayoutAndANewCollectionPutTheElementWindowsBesideTheTree)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The learner's arrangement: the tree at the left, the element window and
    // the element data window below each other, over its right edge by the
    // pixels given. Their frames as they stand.
    const auto arrange = [&](int elementOver, int dataOver) {
        const TStartupWindows &w = StartupWindows();
        SetWindowPlace(w.Contents, QRect(area.topLeft() + QPoint(5, 30), QSize(280, 600)));
        w.Contents->showNormal();
        QCoreApplication::processEvents();
        const int edge = WindowFrameRect(w.Contents).right() + 1;
        w.ElDataWind->showNormal();
        SetFrameRect(w.ElWind, QRect(edge - elementOver, area.top(), 400, 350));
        SetFrameRect(w.ElDataWind, QRect(edge - dataOver, area.top() + 360, 380, 300));
        QCoreApplication::processEvents();
        EXPECT_EQ(WindowFrameRect(w.ElWind).left(), edge - elementOver);
        EXPECT_EQ(WindowFrameRect(w.ElDataWind).left(), edge - dataOver);
        return std::pair(WindowFrameRect(w.ElWind), WindowFrameRect(w.ElDataWind));
    };
    const auto expectBeside = [&](const std::pair<QRect, QRect> &arranged, const char *when, const char *picture) {
        const TStartupWindows &w = StartupWindows();
        ASSERT_TRUE(w.Contents->isVisible()) << when;
        ASSERT_TRUE(w.ElDataWind->isVisible()) << when;
        const int edge = WindowFrameRect(w.Contents).right() + 1;
        const int width = area.right() + 1 - edge;
        EXPECT_EQ(WindowFrameRect(w.ElWind), QRect(edge, arranged.first.top(), width, arranged.first.height()))
            << when;
        // The element data window takes the height its cells need when it
        // shows the first element (and stays inside the screen).
        const QRect data = WindowFrameRect(w.ElDataWind);
        EXPECT_EQ(data.left(), edge) << when;
        EXPECT_EQ(data.width(), width) << when;
        KeepScreenScreenshot(QLatin1String(picture));
    };
    const auto atExit = arrange(10, 10);
    Exit();
    Start(CollectionPath("Arranged.kno"));
    ASSERT_EQ(QuorvalenLevel(), levProfessional);
    expectBeside(atExit, "start with the saved layout", "layout-at-start");

    const auto beforeNew = arrange(41, 30);
    Messages.Answer(
        [this](QDialog *d) {
            auto *browser = qobject_cast<TFileBrowser *>(d);
            ASSERT_NE(browser, nullptr);
            browser->FileNameEdit->setText(CollectionPath("Fresh.kno"));
        },
        "OK");
    Choose("MINew");
    QCoreApplication::processEvents();
    ASSERT_EQ(Db()->DatabasePath(), CollectionPath("Fresh"));
    expectBeside(beforeNew, "new collection", "layout-after-new-collection");
}

// The thumbnail view puts the element window at the screen's corner while
// it takes its pictures; the element window then goes back where the
// learner had it.
TEST_F(Layouts, AfterTheThumbnailViewTheElementWindowIsBackWhereItWas)
{
    AddTopics(2);
    Choose("MIBrowseAll");
    auto *browser = qobject_cast<TBrowser *>(Main()->Browser(btGeneral));
    ASSERT_TRUE(browser && browser->isVisible());
    QWidget *element = StartupWindows().ElWind;
    SetWindowPlace(element, QRect(320, 80, 620, 430));
    const QRect place = WindowPlace(element);
    auto *thumbs = browser->findChild<QToolButton *>("ThumbsBtn");
    ASSERT_NE(thumbs, nullptr);
    thumbs->click();
    EXPECT_EQ(WindowPlace(element), place);
    CloseWindow(browser);
}

// A registry window gives back, when it closes, the places of the layout it
// opened over, and leaves shown the windows opened meanwhile.
TEST_F(Layouts, ClosingARegistryWindowLeavesTheWindowsOpenedMeanwhileShown)
{
    Choose("MIText");
    QWidget *registry = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "RegistryForm")
            registry = w;
    ASSERT_NE(registry, nullptr);
    QWidget *statistics = StartupWindows().Stats;
    Choose("MIStatistics1");
    ASSERT_TRUE(statistics->isVisible());
    CloseWindow(registry);
    EXPECT_TRUE(statistics->isVisible() && !statistics->isMinimized());
    EXPECT_EQ(GetLastLayoutName(), "Last used");
}

// The browsers' own layout: what the learner arranged around a browser is
// saved as "Browser" when it closes, and the next browser opens with the
// windows where they were.
TEST_F(Layouts, TheBrowsersLayoutIsSavedOnCloseAndTakenUpAtTheNextOpen)
{
    AddTopics(2);
    QWidget *statistics = StartupWindows().Stats;
    Choose("MIBrowseAll");
    QPointer<QWidget> browser = Main()->Browser(btGeneral);
    ASSERT_TRUE(browser && browser->isVisible());
    Choose("MIStatistics1");
    ASSERT_TRUE(statistics->isVisible());
    const QRect aside(420, 120, 330, 420);
    SetWindowPlace(statistics, aside);
    CloseWindow(browser);
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.isNull(); }));
    ASSERT_TRUE(LayoutExists("Browser"));
    EXPECT_EQ(ReadPlacement(File().ReadString("Browser", "Statistics", "")).Left, aside.left());
    EXPECT_NE(Default(), "Browser");

    SetWindowPlace(statistics, QRect(40, 60, 300, 380));
    Choose("MIBrowseAll");
    browser = Main()->Browser(btGeneral);
    ASSERT_TRUE(browser && browser->isVisible());
    EXPECT_EQ(WindowPlace(statistics), aside);
    EXPECT_TRUE(statistics->isVisible() && !statistics->isMinimized());
    EXPECT_EQ(GetLastLayoutName(), "Browser");
    CloseWindow(browser);
}

// The knowledge tree's own layout: closing the tree saves the windows
// around it as "Contents"; the element window's Contents button brings the
// tree back with them.
TEST_F(Layouts, TheTreesLayoutIsSavedOnCloseAndTakenUpWhenTheTreeComesBack)
{
    QWidget *tree = StartupWindows().Contents;
    QWidget *statistics = StartupWindows().Stats;
    auto *contentsButton = StartupWindows().ElWind->findChild<QAbstractButton *>("ContentsBtn");
    ASSERT_TRUE(tree && statistics && contentsButton);
    contentsButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->isVisible() && !tree->isMinimized(); }));
    Choose("MIStatistics1");
    const QRect treePlace(30, 40, 360, 500), aside(440, 100, 320, 400);
    SetWindowPlace(tree, treePlace);
    SetWindowPlace(statistics, aside);
    CloseWindow(tree);
    ASSERT_TRUE(LayoutExists("Contents"));
    EXPECT_EQ(ReadPlacement(File().ReadString("Contents", "Contents", "")).Left, treePlace.left());

    SetWindowPlace(statistics, QRect(40, 60, 300, 380));
    contentsButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->isVisible() && !tree->isMinimized(); }));
    EXPECT_EQ(WindowPlace(tree), treePlace);
    EXPECT_EQ(WindowPlace(statistics), aside);
}

// Esc pressed while another window has the keys brings back where the learner
// was: the knowledge tree while its layout is in force, else an open browser,
// else the default layout the learner chose, when it is not the one in force
// already.
TEST_F(Layouts, EscElsewhereGoesBackToTheTreeOrTheDefaultLayout)
{
    AddTopics(2);
    File().WriteString("Mine", "Element", "[60,60,500,400,0]");
    SaveLayout("Mine", true);
    File().WriteString("Mine", "Element", "[60,60,500,400,0]");
    ASSERT_EQ(GetDefaultLayoutName(), "Mine");
    QWidget *element = StartupWindows().ElWind;
    QWidget *tree = StartupWindows().Contents;
    auto *contentsButton = element->findChild<QAbstractButton *>("ContentsBtn");
    ASSERT_TRUE(element && tree && contentsButton);
    ASSERT_NE(ElWind(), nullptr);
    Main()->show(); // the program's tool bar window, as on the desktop
    QPointer<QWidget> browser;
    const struct {
        const char *name;
        std::function<void()> arrange;
        // The window Esc brings to the front (null: the element window is
        // then where the default layout puts it).
        std::function<QWidget *()> front;
        const char *layout; // the layout in force afterwards
    } cases[] = {
        {"tree",
         [&] {
             contentsButton->click();
             ASSERT_TRUE(QTest::qWaitFor([&] { return tree->isVisible() && !tree->isMinimized(); }));
         },
         [&] { return tree; }, "Contents"},
        {"browser",
         [&] {
             Choose("MIBrowseAll");
             browser = Main()->Browser(btGeneral);
             ASSERT_TRUE(browser && browser->isVisible());
             // The activations the opening asked for are taken first, as
             // the desktop takes them before the learner's next click.
             QCoreApplication::processEvents();
         },
         [&] { return browser.data(); }, "Browser"},
        {"default layout",
         [&] {
             SaveLayout("Other", false);
             ASSERT_TRUE(ApplyLayout("Other"));
             ASSERT_EQ(GetLastLayoutName(), "Other");
             element->setGeometry(QRect(QPoint(10, 10), element->size()));
         },
         [] { return nullptr; }, "Mine"},
    };
    for (const auto &c : cases) {
        c.arrange();
        // The main window has the keys; the element window shows its
        // element with nothing to end first.
        Main()->show();
        Main()->raise();
        Main()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main())) << c.name;
        ASSERT_FALSE(element->isActiveWindow()) << c.name;
        ASSERT_EQ(ElWind()->ElementState, stDisplay) << c.name;
        ASSERT_EQ(ElWind()->LearningMode, lmNone) << c.name;
        QTest::keyClick(Main(), Qt::Key_Escape);
        if (QWidget *front = c.front()) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(front)) << c.name;
            EXPECT_EQ(QApplication::activeWindow(), front) << c.name;
        } else {
            EXPECT_EQ(element->geometry().topLeft(), QPoint(60, 60)) << c.name;
        }
        EXPECT_EQ(GetLastLayoutName(), QLatin1String(c.layout)) << c.name;
        // The tree's layout ends with its window; the browser is closed.
        if (QLatin1String(c.name) == QLatin1String("tree"))
            CloseWindow(tree);
        if (QLatin1String(c.name) == QLatin1String("browser"))
            CloseWindow(browser);
    }
}
