// The knowledge-tree window's commands in the running program: the process
// menu's commands that ask a registry window for a member and act when the
// user accepts one there, the tree's transfer, Done, Root and Find commands,
// the main menu's branch browser and branch test, and the concept and
// tasklist registries' Add.
#include "ShownCounts.h"
#include "StartupFixture.h"
#include "support/Screenshots.h"

#include "components/ComponentData.h"
#include "components/VideoLinks.h"
#include "components/web/Web.h"
#include "contents/BranchOperations.h"
#include "contents/Contents.h"
#include "contents/ContentsModel.h"
#include "contents/ContentsRules.h"
#include "contents/FindDialog.h"
#include "contents/browser/Browser.h"
#include "contents/search/FindDlg.h"
#include "core/files/FileBrowser.h"
#include "core/numeric/Queue.h"
#include "database/CollectionSettings.h"
#include "database/elements/ItemInfo.h"
#include "database/seams/StatisticsServices.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/startup/StartupWindows.h"
#include "platform/widgets/ScreenPlacement.h"
#include "registries/Concept.h"
#include "registries/ConceptRegistry.h"
#include "registries/Registry.h"
#include "registries/references/ReferenceRegistry.h"
#include "registries/text/TextRegistry.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>

namespace {

class KnowledgeTreeCommands : public StartupFixture {
protected:
    void SetUp() override
    {
        Start(CollectionPath("Tree.kno"));
        Main()->SetLevel(levProfessional);
        Tree = MainContentsWindow();
        ASSERT_NE(Tree, nullptr);
    }
    void TearDown() override
    {
        CloseRegistryWindows();
        Exit();
    }
    int Add(int parent, const QString &title, TElementType type = etTopic)
    {
        const int e = Db()->AddNewElement(-1, parent, dmOnNode, type);
        Db()->SetTitle(e, title);
        return e;
    }
    // A branch of three elements under the root, shown and focused in the tree.
    QList<int> Branch(const QString &title)
    {
        const int root = Add(1, title);
        const QList<int> branch{root, Add(root, title + " 1"), Add(root, title + " 2")};
        Tree->NewTree();
        Tree->MakeVisible(root, true);
        return branch;
    }
    QList<int> Children(int element)
    {
        TQueue children(QString(), InMemory);
        Db()->GetChildren(element, children);
        QList<int> list;
        for (int i = 1; i <= children.Size; ++i)
            list << children.GetItem(i);
        return list;
    }
    QAction *TreeItem(const char *name) { return Tree->findChild<QAction *>(QLatin1String(name)); }
    // Opens the process menu with the tree's button and picks the item.
    void Process(const char *item)
    {
        Tree->findChild<QToolButton *>(QStringLiteral("ProcessBtn"))->click();
        auto *menu = Tree->findChild<QMenu *>(QStringLiteral("ProcessMenu"));
        ASSERT_NE(menu, nullptr);
        QAction *action = menu->findChild<QAction *>(QLatin1String(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
        menu->hide();
    }
    // The user highlights the member in the registry window of the type and
    // presses Accept; the answer the window posts is then delivered.
    void AcceptMember(int type, int member)
    {
        TRegistryForm *form = RegistryWindowOf(type);
        ASSERT_NE(form, nullptr) << type;
        form->UpdateListBoxPosition(member, member, true);
        auto *accept = form->findChild<QPushButton *>(QStringLiteral("Accept"));
        ASSERT_NE(accept, nullptr);
        ASSERT_TRUE(accept->isEnabled()) << "the registry window has no request to answer";
        accept->click();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    int Template(const QString &name)
    {
        const int source = Add(1, name);
        auto d = NewComponentData(Db());
        d->SetParentElement(source);
        d->SetDefaultElementParameters();
        d->CreateNewComponent(1, ctText);
        d->SetText(1, "Question here");
        d->SetModified(true);
        d->Save(source);
        Main()->ElWindLogic()->NewElement(source);
        const int posit = Main()->ElWindLogic()->SaveAsNamedTemplate(name, true);
        EXPECT_GT(posit, 0);
        return posit;
    }
    TContents *Tree = nullptr;
};

TEST_F(KnowledgeTreeCommands, ApplyTemplateAppliesTheTemplateAcceptedInTheRegistryToTheBranch)
{
    const int T = Template("Vocabulary");
    const QList<int> branch = Branch("Words");
    const int outside = Add(1, "Elsewhere");
    Process("PMApplyTemplate");
    EXPECT_TRUE(branch.size() == 3 && Db()->GetTemplate(branch[0]) == 0) << "nothing happens before the choice";
    Messages.Answer("Yes");
    AcceptMember(rtTemplate, T);
    EXPECT_TRUE(Messages.Showed("Do you want to apply a template to all descendants of \"Words\""))
        << Messages.Texts.join('|').toStdString();
    for (int e : branch)
        EXPECT_EQ(Db()->GetTemplate(e), T) << e;
    EXPECT_EQ(Db()->GetTemplate(outside), 0);

    // A refused question leaves the branch as it is.
    const QList<int> other = Branch("Other words");
    Process("PMApplyTemplate");
    Messages.Answer("No");
    AcceptMember(rtTemplate, T);
    for (int e : other)
        EXPECT_EQ(Db()->GetTemplate(e), 0) << e;
}

TEST_F(KnowledgeTreeCommands, TheOtherRegistryPicksOfTheProcessMenuTakeTheAcceptedMember)
{
    QTemporaryDir files;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(files.filePath("sun.png")));
    const int referenced = Add(1, "Referenced");
    struct Case {
        const char *item;
        int type;
        std::function<int()> member;
        std::function<bool(int element, int member)> took;
    };
    const Case cases[] = {
        {"PMSetConceptGroup", rtConcept, [&] { return Db()->MakeConcept(Add(1, "Group"), false); },
         [&](int e, int m) { return Db()->GetConceptGroup(e) == m; }},
        {"PMSetReference", rtReference,
         [&] { return Db()->ReferenceRegistryExt()->AddReference(referenced, {.Subject = QStringLiteral("Moon")}); },
         [&](int e, int m) { return Db()->GetReferenceNo(e) == m; }},
        {"PMMergeReference", rtReference,
         [&] { return Db()->ReferenceRegistryExt()->AddReference(referenced, {.Subject = QStringLiteral("Sun")}); },
         [&](int e, int) { return Db()->GetReferences(e).Subject == QLatin1String("Sun"); }},
        {"PMInsertPicture", rtImage,
         [&] { return Db()->ImageRegistry->ImportFile(files.filePath("sun.png"), QStringLiteral("sun")); },
         [&](int e, int m) {
             auto d = NewComponentData(Db());
             d->Load(e);
             bool found = false;
             for (int n = 1; n <= d->DComponentNo(); ++n)
                 found = found || (d->GetType(n) == ctImage && d->GetComponentItem(n) == m);
             d->DisposeData();
             return found;
         }},
    };
    for (const Case &c : cases) {
        const int member = c.member();
        ASSERT_GT(member, 0) << c.item;
        const QList<int> branch = Branch(QString::fromLatin1(c.item));
        Process(c.item);
        for (int e : branch)
            EXPECT_FALSE(c.took(e, member)) << c.item << " before the choice";
        Messages.Answer("Yes");
        AcceptMember(c.type, member);
        EXPECT_TRUE(Messages.Showed(" all descendants of \"" + QString::fromLatin1(c.item) + "\""))
            << Messages.Texts.join('|').toStdString();
        for (int e : branch)
            EXPECT_TRUE(c.took(e, member)) << c.item << " " << e;
        CloseRegistryWindows();
    }
}

TEST_F(KnowledgeTreeCommands, MoveToAConceptMovesTheSelectedBranchesUnderTheAcceptedGroupsHook)
{
    const int group = Db()->MakeConcept(Add(1, "Animals"), false);
    ASSERT_GT(group, 0);
    int at = group;
    const int hook = Db()->ConceptRegistryExt()->GetConcept(at).Hook;
    ASSERT_GT(hook, 0);
    const int resident = Add(hook, "Dogs");
    const QList<int> cats = Branch("Cats");
    const QList<int> birds = Branch("Birds");
    Tree->MakeVisible(cats[0], true);
    Tree->Selection()->select(Tree->Model()->IndexOf(Tree->FindElementNode(birds[0])), QItemSelectionModel::Select);
    Process("PMMoveToConcept");
    EXPECT_EQ(Db()->GetParent(cats[0]), 1) << "nothing moves before the choice";
    AcceptMember(rtConcept, group);
    // Both branches are the hook's last children, their own children with them.
    EXPECT_EQ(Children(hook), QList<int>({resident, cats[0], birds[0]}));
    EXPECT_EQ(Children(cats[0]), QList<int>({cats[1], cats[2]}));
    EXPECT_EQ(Children(birds[0]), QList<int>({birds[1], birds[2]}));
    TContentsNode *node = Tree->FindElementNode(cats[0]);
    ASSERT_NE(node, nullptr) << "the tree shows the moved branch";
    ASSERT_NE(node->Parent, nullptr);
    EXPECT_EQ(Tree->NodeToElementNo(node->Parent), hook);
}

TEST_F(KnowledgeTreeCommands, ABrowsersTemplateButtonAppliesTheAcceptedTemplateToItsList)
{
    const int T = Template("Listed");
    const QList<int> branch = Branch("Browsed");
    Tree->findChild<QAction *>(QStringLiteral("MIViewBranch"))->trigger();
    QWidget *browser = Main()->Browser(btSubset);
    ASSERT_NE(browser, nullptr);
    browser->findChild<QToolButton *>(QStringLiteral("ApplyTemplateBtn"))->click();
    Messages.Answer("Yes");
    AcceptMember(rtTemplate, T);
    for (int e : branch)
        EXPECT_EQ(Db()->GetTemplate(e), T) << e;
}

TEST_F(KnowledgeTreeCommands, TheRootButtonMakesTheFocusedElementTheConceptGroupsRoot)
{
    const QList<int> branch = Branch("New root");
    int position = CurrentConceptNo;
    const TConcept before = Db()->ConceptRegistryExt()->GetConcept(position);
    ASSERT_NE(before.Root, branch[0]);
    Messages.Answer("No");
    Tree->findChild<QToolButton *>(QStringLiteral("RootBtn"))->click();
    EXPECT_TRUE(Messages.Last().startsWith("Change the root of the default Contents category?\r\nBranch: "));
    position = CurrentConceptNo;
    EXPECT_EQ(Db()->ConceptRegistryExt()->GetConcept(position).Root, before.Root);
    Messages.Answer("Yes");
    Tree->findChild<QToolButton *>(QStringLiteral("RootBtn"))->click();
    position = CurrentConceptNo;
    EXPECT_EQ(Db()->ConceptRegistryExt()->GetConcept(position).Root, branch[0]);
    EXPECT_EQ(Tree->CurrentElementNo(), branch[0]);
}

TEST_F(KnowledgeTreeCommands, FindSearchesTheShownTitlesAndFindNextGoesOn)
{
    const QList<int> first = Branch("Planets");
    const QList<int> second = Branch("Dwarf planets");
    Tree->ExpandNode(first[0]);
    Tree->MakeVisible(1, true);
    auto *searchMenu = Tree->findChild<QMenu *>(QStringLiteral("MISearch"));
    ASSERT_NE(searchMenu, nullptr);
    searchMenu->popup(Tree->mapToGlobal(QPoint(20, 20)));
    KeepScreenshot(searchMenu, QStringLiteral("ContentsSearchMenu"));
    searchMenu->hide();
    TreeItem("MIFind")->trigger();
    TMyFindDlg *dialog = FindDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(SearchOptions.Mode, ContentSearch);
    dialog->findChild<QLineEdit *>(QStringLiteral("FindText"))->setText("planets");
    dialog->findChild<QPushButton *>(QStringLiteral("FindNextBtn"))->click();
    EXPECT_EQ(Tree->CurrentElementNo(), first[0]);
    EXPECT_FALSE(dialog->isVisible());
    // F3 goes on to the next title holding the text, in any letter case.
    TreeItem("MIFindNext")->trigger();
    EXPECT_EQ(Tree->CurrentElementNo(), first[1]);
    TreeItem("MIFindNext")->trigger();
    TreeItem("MIFindNext")->trigger();
    EXPECT_EQ(Tree->CurrentElementNo(), second[0]);
    TreeItem("MIFindNext")->trigger();
    EXPECT_EQ(Messages.Last(), "Text not found\r\n\"planets\"");

    // The Find button searches the texts of the current branch.
    Tree->findChild<QToolButton *>(QStringLiteral("FindButton"))->click();
    EXPECT_EQ(SearchOptions.Mode, SearchContentBranch);
    EXPECT_EQ(SearchBranchRoot, Tree->CurrentElementNo());
    CloseFindDialog();
}

TEST_F(KnowledgeTreeCommands, TransferElementsOffersTheBranchToAnotherCollection)
{
    Branch("Chapter");
    const QString source = Db()->DatabasePath();
    auto *exportMenu = Tree->findChild<QMenu *>(QStringLiteral("MIExport"));
    ASSERT_NE(exportMenu, nullptr);
    exportMenu->popup(Tree->mapToGlobal(QPoint(20, 20)));
    KeepScreenshot(exportMenu, QStringLiteral("ContentsExportMenu"));
    exportMenu->hide();
    Messages.Answer([&](QDialog *d) { static_cast<TFileBrowser *>(d)->FileNameEdit->setText(CollectionPath("Other.kno")); },
                    "OK")
        .Answer("Yes") // create the destination
        .Answer("No"); // but transfer nothing
    TreeItem("MITransferElements")->trigger();
    EXPECT_TRUE(Messages.Showed("\r\nScope: Branch: Chapter\r\nDestination: ")) << Messages.Texts.join('|').toStdString();
    EXPECT_EQ(Db()->DatabasePath(), source);
    EXPECT_EQ(TreeItem("MITransferElements")->shortcut(), QKeySequence("Ctrl+Shift+T"));
}

TEST_F(KnowledgeTreeCommands, TheHiddenDoneRunsTheElementWindowsDone)
{
    const QList<int> branch = Branch("Finished");
    Main()->ElWindLogic()->NewElement(branch[1]);
    QAction *done = TreeItem("MIDone");
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->isVisible());
    EXPECT_EQ(done->shortcut(), QKeySequence("Ctrl+Shift+Return"));
    Messages.Answer("No");
    done->trigger();
    EXPECT_EQ(Messages.Last(), "Do you want to remove all element contents from the collection?");
    EXPECT_FALSE(Db()->IsDeleted(branch[1]));
    // A leaf that is done leaves the collection; a branch root keeps its
    // children and is dismissed.
    Messages.Answer("Yes").Answer("Yes"); // and delete the element
    done->trigger();
    EXPECT_TRUE(Db()->IsDeleted(branch[1])) << Messages.Texts.join('|').toStdString();
    Main()->ElWindLogic()->NewElement(branch[0]);
    Messages.Answer("Yes").Answer("Yes"); // and ignore it in learning
    done->trigger();
    EXPECT_FALSE(Db()->IsDeleted(branch[0]));
    EXPECT_TRUE(Db()->IsDismissed(branch[0])) << Messages.Texts.join('|').toStdString();
}

TEST_F(KnowledgeTreeCommands, ABrowsersDoneRunsTheElementWindowsDoneOnTheRowsElement)
{
    const QList<int> branch = Branch("Browsed leaves");
    TreeItem("MIViewBranch")->trigger();
    auto *browser = qobject_cast<TBrowser *>(Main()->Browser(btSubset));
    ASSERT_NE(browser, nullptr);
    browser->SelectElement(branch[2], false);
    QAction *done = browser->findChild<QAction *>(QStringLiteral("InvDone"));
    ASSERT_NE(done, nullptr);
    Messages.Answer("Yes").Answer("Yes"); // and delete the element
    done->trigger();
    EXPECT_TRUE(Messages.Showed("Do you want to remove all element contents from the collection?"));
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Delete element?\r\n") + Db()->ElementDescription(branch[2])));
    EXPECT_TRUE(Db()->IsDeleted(branch[2]));
    EXPECT_FALSE(Db()->IsDeleted(branch[1]));
}

TEST_F(KnowledgeTreeCommands, TheMainMenuBrowsesAndTestsTheTreesCurrentBranch)
{
    const QList<int> branch = Branch("Branch");
    Main()->TheMainMenu()->Item("MIBrowseNode")->trigger();
    QWidget *browser = Main()->Browser(btSubset);
    ASSERT_NE(browser, nullptr);
    TQueue listed(QString(), InMemory);
    listed.LoadFromFile(Db()->DatabasePath() + "/subsets/last_branch.sub");
    QList<int> written;
    for (int p = 1; p <= listed.Size; ++p)
        written << listed.GetItem(p);
    EXPECT_EQ(written, branch);

    Main()->CloseBrowsers();
    Main()->TheMainMenu()->Item("MIRandomNode")->trigger();
    ASSERT_NE(Db()->RandomTestItems, nullptr);
    EXPECT_EQ(Db()->RandomTestItems->TheType, btSubset);
    EXPECT_TRUE(branch.contains(Main()->ElWindLogic()->TheElement())) << Main()->ElWindLogic()->TheElement();
}

TEST_F(KnowledgeTreeCommands, AddInTheConceptAndTasklistRegistriesMakesANewGroup)
{
    struct Case {
        int type;
        const char *name;
        std::function<bool(const QString &)> made;
    };
    const Case cases[] = {
        {rtConcept, "Astronomy",
         [&](const QString &name) {
             int position = 0;
             return Db()->ConceptRegistry->FindPosition(name, position) && Db()->CurrentConceptName() == name;
         }},
        {rtTasklist, "Chores", [&](const QString &name) { return Db()->CurrentTasklistName() == name; }},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(Main()->OpenReg(c.type));
        TRegistryForm *form = RegistryWindowOf(c.type);
        ASSERT_NE(form, nullptr);
        const QString name = QString::fromLatin1(c.name);
        Messages.Answer([&](QDialog *d) { d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(name); }, "OK");
        form->findChild<QPushButton *>(QStringLiteral("Add"))->click();
        EXPECT_TRUE(c.made(name)) << c.name;
        const int added = Tree->CurrentElementNo();
        EXPECT_EQ(Db()->GetTitle(added), name);
        EXPECT_EQ(Db()->GetParent(added), 1);
        CloseRegistryWindows();
    }
}

// Deleting the current concept group's hook in the tree checks the group: its
// hook moves to the root's last child, in the registry too.
TEST_F(KnowledgeTreeCommands, DeletingTheCurrentGroupsHookInTheTreeRepairsTheGroup)
{
    const QList<int> branch = Branch("Vocabulary");
    const int group = Db()->MakeConcept(branch[0], false);
    ASSERT_GT(group, 0);
    TConceptRegistry *registry = Db()->ConceptRegistryExt();
    int at = group;
    TConcept record = registry->GetConcept(at);
    record.Hook = branch[2];
    registry->WriteConcept(group, record);
    Main()->SelectDefaultConcept(group);
    ASSERT_EQ(CurrentConceptNo, group);
    ASSERT_EQ(CurrentConcept.Hook, branch[2]);

    Tree->NewTree();
    Tree->MakeVisible(branch[2], true);
    Messages.Answer("Yes");
    Tree->findChild<QToolButton *>(QStringLiteral("Delete"))->click();
    ASSERT_TRUE(Db()->IsDeleted(branch[2])) << Messages.Texts.join('|').toStdString();
    EXPECT_EQ(CurrentConcept.Hook, branch[1]);
    at = group;
    EXPECT_EQ(registry->GetConcept(at).Hook, branch[1]);
}

// The level chosen in the main menu reaches the tree: at Beginner it shows
// neither tool bar, nor Accept, nor its type box; at Basic the bottom bar
// comes back; a level change closes the second tree, and the caption takes
// the level's form at once.
TEST_F(KnowledgeTreeCommands, TheTreeFollowsTheLevelChosenInTheMainMenu)
{
    QFile translation(Program.filePath("translat/GERMAN.tra"));
    ASSERT_TRUE(QDir().mkpath(Program.filePath("translat")));
    ASSERT_TRUE(translation.open(QIODevice::WriteOnly));
    translation.write("[Translation]\r\nContents=Inhalt\r\n");
    translation.close();
    Tree->show();
    Tree->findChild<QToolButton *>(QStringLiteral("SplitWithContents"))->click();
    ASSERT_NE(Tree->OtherContents(), nullptr);
    const QPointer<TContents> second = Tree->OtherContents();
    auto level = [this](const char *item) {
        Main()->TheMainMenu()->Item(QLatin1String(item))->trigger();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    // A bar is shown; a control is shown in its bar, in the bar's overflow
    // menu when the window is narrow.
    auto shown = [this](const char *name) {
        QWidget *w = Tree->findChild<QWidget *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        auto *bar = w ? qobject_cast<QToolBar *>(w->parentWidget()) : nullptr;
        if (!bar)
            return w && !w->isHidden();
        for (QAction *action : bar->actions())
            if (bar->widgetForAction(action) == w)
                return action->isVisible() && !bar->isHidden();
        return false;
    };
    const struct {
        const char *Item;
        bool Top, Bottom, Simplified;
    } cases[] = {
        {"MIBeginner", false, false, true},
        {"MIBasic", false, true, true},
        {"MIMiddle", true, true, false},
    };
    ProgramSettings.LocalizationName = "German";
    for (const auto &c : cases) {
        level(c.Item);
        EXPECT_EQ(Tree->OtherContents(), nullptr) << c.Item;
        for (const char *name : {"TopBar", "Accept", "TypeCombo", "FindButton"})
            EXPECT_EQ(shown(name), c.Top) << c.Item << " " << name;
        EXPECT_EQ(shown("BottomBar"), c.Bottom) << c.Item;
        EXPECT_EQ(Tree->windowTitle(),
                  QString(c.Simplified ? "Knowledge tree: " : "Contents: ") + Db()->KNOFileName())
            << c.Item;
        // The context menu comes at a right click only outside the simplified
        // interface.
        emit Tree->Tree()->customContextMenuRequested(QPoint(5, 5));
        EXPECT_EQ(Tree->PopupMenu1->isVisible(), !c.Simplified) << c.Item;
        Tree->PopupMenu1->hide();
        Tree->findChild<QToolButton *>(QStringLiteral("SplitWithContents"))->click();
    }
    ProgramSettings.LocalizationName = "None";
    level("MIProfessional");
    EXPECT_TRUE(second.isNull());
}

// The tree moved and then widened next to the element window takes the
// element window and the element data window along: both start at the tree's
// right edge and reach the work area's right edge, each keeping its top and
// height, and the tree stays where it was put. A tree 90 pixels or more away
// leaves them be.
TEST_F(KnowledgeTreeCommands, MovingAndWideningTheTreeNextToTheElementWindowMovesTheElementWindows)
{
    SetWindowFrameForTesting(QMargins(4, 30, 4, 4));
    const auto frames = qScopeGuard([] { SetWindowFrameForTesting(QMargins()); });
    QWidget *element = StartupWindows().ElWind;
    QWidget *data = StartupWindows().ElDataWind;
    ASSERT_TRUE(element && data);
    const QRect work = Tree->screen()->availableGeometry();
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    // The tree hidden, the element windows to the right of where it goes (the
    // sizes leave each window at least its least size on a small screen).
    Tree->hide();
    element->show();
    data->show();
    settle();
    const QRect elementAt(work.left() + 440, work.top(), work.width() - 440, 400);
    const QRect dataAt(work.left() + 410, work.top() + 150, work.width() - 410, 650);
    SetFrameRect(element, elementAt);
    SetFrameRect(data, dataAt);
    settle();
    ASSERT_EQ(WindowFrameRect(element), elementAt);
    ASSERT_EQ(WindowFrameRect(data), dataAt);
    const struct {
        const char *what;
        QRect tree;
        bool follows;
    } steps[] = {
        {"shown 100 pixels away", QRect(work.left(), work.top(), 340, 500), false},
        {"moved 40 pixels to the right", QRect(work.left() + 40, work.top(), 340, 500), true},
        {"widened by 30 pixels", QRect(work.left() + 40, work.top(), 370, 500), true},
        {"widened by 90 pixels more", QRect(work.left() + 40, work.top(), 460, 500), false},
    };
    const int boxes = Messages.Shown();
    Tree->show();
    for (const auto &step : steps) {
        const QRect elementBefore = WindowFrameRect(element), dataBefore = WindowFrameRect(data);
        SetFrameRect(Tree, step.tree);
        settle();
        EXPECT_EQ(WindowFrameRect(Tree), step.tree) << step.what;
        const int edge = step.tree.left() + step.tree.width();
        const int width = work.left() + work.width() - edge;
        if (step.follows) {
            EXPECT_EQ(WindowFrameRect(element), QRect(edge, elementBefore.top(), width, elementBefore.height()))
                << step.what;
            EXPECT_EQ(WindowFrameRect(data), QRect(edge, dataBefore.top(), width, dataBefore.height())) << step.what;
        } else {
            EXPECT_EQ(WindowFrameRect(element), elementBefore) << step.what;
            EXPECT_EQ(WindowFrameRect(data), dataBefore) << step.what;
        }
    }
    EXPECT_EQ(Messages.Shown(), boxes) << Messages.Texts.join('|').toStdString();
}

} // namespace

namespace {

// The tree's add commands in the running program, on the focused element.
class TreeAddCommands : public KnowledgeTreeCommands {
protected:
    struct Command {
        const char *name;
        std::function<void()> run;
        TElementType type;
    };
    TElWind &W() const { return *Main()->ElWindLogic(); }
    void ChooseType(const QString &text)
    {
        auto *combo = Tree->findChild<QComboBox *>(QStringLiteral("TypeCombo"));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findText(text));
    }
    void Click(const char *button)
    {
        auto *b = Tree->findChild<QToolButton *>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    QList<Command> Commands()
    {
        return {
            {"Add with Items", [this] { ChooseType("Items"); Click("Add"); }, etItem},
            {"Add with Topics", [this] { ChooseType("Topics"); Click("Add"); }, etTopic},
            {"Insert with Items", [this] { ChooseType("Items"); Click("Insert"); }, etItem},
            {"Insert with Topics", [this] { ChooseType("Topics"); Click("Insert"); }, etTopic},
            {"New > Item", [this] { TreeItem("MINewItem")->trigger(); }, etItem},
            {"New > Topic", [this] { TreeItem("MINewTopic")->trigger(); }, etTopic},
        };
    }
    // Runs the command on a fresh element focused in the tree; the element
    // it made (focused in the tree), 0 when none.
    int Run(const Command &c)
    {
        const int at = Add(1, QString::fromLatin1(c.name));
        Tree->NewTree();
        Tree->MakeVisible(at, true);
        c.run();
        const int made = Tree->CurrentElementNo();
        return made == at ? 0 : made;
    }
    // The user deletes the template of that name in the template registry's
    // window.
    void DeleteTemplate(const QString &name)
    {
        int posit = 0;
        ASSERT_TRUE(Db()->TemplateRegistry->FindPosition(name, posit)) << name.toStdString();
        ASSERT_TRUE(Main()->OpenReg(rtTemplate));
        TRegistryForm *form = RegistryWindowOf(rtTemplate);
        ASSERT_NE(form, nullptr);
        form->UpdateListBoxPosition(posit, posit, true);
        Messages.Answer("Yes");
        // Elements that use it keep their looks.
        if (Db()->TemplateRegistryExt()->GetUserCount(posit) > 0)
            Messages.Answer("OK");
        auto *remove = form->findChild<QAction *>(QStringLiteral("MIDeleteMember"));
        ASSERT_NE(remove, nullptr);
        remove->trigger();
        ASSERT_TRUE(Db()->TemplateRegistry->IsDeleted(posit)) << Messages.Texts.join('|').toStdString();
        ASSERT_EQ(Messages.Pending(), 0);
        CloseRegistryWindows();
    }
};

} // namespace

// Every add command of the tree gives the new element the built-in layout of
// its type as its own components, in a new collection and after the learner
// deleted the registry's standard templates: an item two HTML texts to type
// in, the second its answer, a topic one; and no box on the way.
TEST_F(TreeAddCommands, GiveTheNewElementTheStandardLayoutOfItsTypeAsItsOwnComponents)
{
    for (const bool templatesDeleted : {false, true}) {
        if (templatesDeleted) {
            DeleteTemplate(QStringLiteral("Item"));
            DeleteTemplate(QStringLiteral("Article"));
        }
        for (const Command &c : Commands()) {
            const std::string label = std::string(c.name) + (templatesDeleted ? ", templates deleted" : "");
            const QStringList before = Messages.Texts;
            const int made = Run(c);
            ASSERT_GT(made, 1) << label;
            EXPECT_EQ(Messages.Texts, before) << label;
            EXPECT_EQ(Db()->GetElementType(made), c.type) << label;
            EXPECT_TRUE(Db()->IsMemorized(made)) << label;
            EXPECT_EQ(Db()->GetTemplate(made), 0) << label;
            // Stored with the element itself.
            auto own = NewComponentData(Db());
            own->Load(made);
            const int texts = c.type == etItem ? 2 : 1;
            ASSERT_EQ(own->DComponentNo(), texts) << label;
            for (int i = 1; i <= texts; ++i) {
                EXPECT_EQ(own->GetType(i), ctHTM) << label << " #" << i;
                EXPECT_EQ(own->IsAnswer(i), i == 2) << label << " #" << i;
                EXPECT_FALSE(own->GetReadOnly(i)) << label << " #" << i;
            }
            // Shown in the element window, each a text to type in.
            ASSERT_EQ(W().TheElement(), made) << label;
            ASSERT_EQ(W().ComponentNo(), texts) << label;
            for (int i = 1; i <= texts; ++i) {
                ASSERT_NE(W().Web(i), nullptr) << label << " #" << i;
                EXPECT_FALSE(W().Web(i)->ReadOnly) << label << " #" << i;
            }
        }
    }
}

// A concept group that applies its templates to new elements still gives a
// topic added in the tree its topic template; the element keeps the built-in
// layout underneath.
TEST_F(TreeAddCommands, AGroupThatAppliesItsTopicTemplateGivesItToANewTopic)
{
    const int card = Template(QStringLiteral("Reading card"));
    TConceptRegistry *registry = Db()->ConceptRegistryExt();
    ASSERT_NE(registry, nullptr);
    for (const TAutoApply apply : {amNever, amAlways}) {
        int at = CurrentConceptNo;
        TConcept record = registry->GetConcept(at);
        record.TopicTemplate = card;
        record.TopicAutoApply = apply;
        registry->WriteConcept(CurrentConceptNo, record);
        Main()->SelectDefaultConcept(CurrentConceptNo);
        const QStringList before = Messages.Texts;
        const int made = Run(Commands().last());
        ASSERT_GT(made, 1) << int(apply);
        EXPECT_EQ(Messages.Texts, before) << int(apply);
        EXPECT_EQ(Db()->GetTemplate(made), apply == amAlways ? card : 0) << int(apply);
        EXPECT_EQ(W().TheElement(), made) << int(apply);
        auto own = NewComponentData(Db());
        own->Load(made);
        ASSERT_EQ(own->DComponentNo(), 1) << int(apply);
        EXPECT_EQ(own->GetType(1), ctHTM) << int(apply);
    }
}

namespace {

// The counts that the tree shows in its captions, after the element window's
// commands that make elements.
class TreeCounts : public KnowledgeTreeCommands {
protected:
    TElWind &W() const { return *Main()->ElWindLogic(); }
    TElWindForm *Form() const { return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data()); }
    // A page of HTML under a folder of pages, shown in the tree.
    int Page(int folder, const QString &title, const QString &html)
    {
        const int e = Add(folder, title);
        GivePage(e, html);
        return e;
    }
    // The element window shows the element with its first text edited and
    // the words selected; the key goes to the window as the learner types it.
    void SelectAndPress(int element, const QString &words, Qt::Key key)
    {
        W().NewElement(element);
        ASSERT_EQ(W().TheElement(), element);
        W().SetState(1, stEdit);
        W().MakeCurrent(1);
        ASSERT_NE(W().Web(1), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return W().Web(1)->Text().contains(words); }))
            << W().Web(1)->Text().toStdString();
        W().SetTextSelection(1, int(W().Web(1)->Text().indexOf(words)), int(words.size()));
        PressAlt(key);
    }
    // Alt and the key, typed in the element window.
    void PressAlt(Qt::Key key)
    {
        Form()->show();
        Form()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form()));
        QTest::keyClick(Form(), key, Qt::AltModifier);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // The built nodes whose caption does not end in the count of the
    // element's descendants that the collection holds (a new element's
    // title, which may name the time, is not compared).
    QStringList WrongCounts()
    {
        QStringList wrong;
        static const QRegularExpression count(QStringLiteral(" \\(\\d+\\)$"));
        Tree->Model()->FindInOrder([&](const TContentsNode *node) {
            const int e = node->Data.ElementNo;
            const QString title = QString(node->Data.Caption).remove(count);
            const QString right = NodeCaption(title, Db()->GetDescendantCount(e));
            if (!node->IsPlaceholder() && node->Data.Caption != right)
                wrong << node->Data.Caption + QStringLiteral(" instead of ") + right;
            return false;
        });
        return wrong;
    }
    // The element's caption in the tree, and the caption that shows its
    // title with the count given.
    std::string Caption(int element)
    {
        const TContentsNode *node = Tree->FindElementNode(element);
        return node ? node->Data.Caption.toStdString() : std::string("no node");
    }
    std::string Counted(int element, int descendants)
    {
        return NodeCaption(Db()->GetTitle(element), descendants).toStdString();
    }
    // What the commands left for the event loop runs, as it does once they
    // return.
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

// Alt+X on a page and Alt+Z in its extract: the tree shows the new elements,
// and every caption above them counts them at once, up to the root, as the
// collection does.
TEST_F(TreeCounts, AnExtractAndAClozeAreCountedByEveryAncestorAtOnce)
{
    const int folder = Add(1, QStringLiteral("html – Seiten"));
    const int page = Page(folder, QStringLiteral("Vergessenskurve"),
                          QStringLiteral("<p>Die Vergessenskurve flacht nach jeder Wiederholung ab.</p>"));
    Add(folder, QStringLiteral("Übungen"));
    Tree->show();
    Tree->NewTree();
    Tree->MakeVisible(page, true);
    const int all = Db()->GetDescendantCount(1);
    ASSERT_EQ(Caption(folder), "html – Seiten (2)");

    SelectAndPress(page, QStringLiteral("flacht nach jeder Wiederholung"), Qt::Key_X);
    ASSERT_EQ(Db()->GetChildrenCount(page), 1) << Messages.Texts.join('|').toStdString();
    const int extract = Db()->GetFirstChild(page);
    ASSERT_NE(Tree->FindElementNode(extract), nullptr) << "the tree shows the extract";
    EXPECT_EQ(Caption(folder), "html – Seiten (3)");
    EXPECT_EQ(Caption(page), Counted(page, 1));
    EXPECT_EQ(Caption(1), Counted(1, all + 1));
    EXPECT_EQ(WrongCounts().join('|').toStdString(), "");

    SelectAndPress(extract, QStringLiteral("Wiederholung"), Qt::Key_Z);
    ASSERT_EQ(Db()->GetChildrenCount(extract), 1) << Messages.Texts.join('|').toStdString();
    ASSERT_NE(Tree->FindElementNode(Db()->GetFirstChild(extract)), nullptr) << "the tree shows the cloze";
    EXPECT_EQ(Caption(folder), "html – Seiten (4)");
    EXPECT_EQ(Caption(page), Counted(page, 2));
    EXPECT_EQ(Caption(extract), Counted(extract, 1));
    EXPECT_EQ(Caption(1), Counted(1, all + 2));
    EXPECT_EQ(WrongCounts().join('|').toStdString(), "");
}

// The tree's Add on a branch that it has not opened renames the branch in
// place: the editor keeps the bare title while the new child is counted, and
// the title stays as it was when the learner confirms it.
TEST_F(TreeCounts, ABranchRenamedInPlaceKeepsItsBareTitleWhileItsCountChanges)
{
    const QList<int> branch = Branch(QStringLiteral("Überblick"));
    Tree->show();
    Tree->MakeVisible(branch[0], true);
    ASSERT_FALSE(Tree->IsExpanded(branch[0]));
    Tree->findChild<QToolButton *>(QStringLiteral("Add"))->click();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(Children(branch[0]).size(), 3);
    auto *editor = Tree->Tree()->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("Überblick"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(Db()->GetTitle(branch[0]), QStringLiteral("Überblick"));
    EXPECT_EQ(Caption(branch[0]), "Überblick (3)");
    EXPECT_EQ(WrongCounts().join('|').toStdString(), "");
}

// The other commands that make an element count it at once as well: Alt+D
// (a duplicate under the shown element), Alt+A (a new item) and the tree's
// Add button.
TEST_F(TreeCounts, TheOtherAddsAreCountedByEveryAncestorAtOnce)
{
    const int folder = Add(1, QStringLiteral("Lesestoff"));
    const int page =
        Page(folder, QStringLiteral("Gedächtnis"), QStringLiteral("<p>Wiederholen hilft dem Gedächtnis.</p>"));
    Tree->show();
    Tree->NewTree();
    Tree->MakeVisible(page, true);
    const auto key = [this, page](Qt::Key k) {
        return [this, page, k] {
            W().NewElement(page);
            PressAlt(k);
        };
    };
    const struct {
        const char *Command;
        std::function<void()> Run;
    } commands[] = {
        {"Alt+D", key(Qt::Key_D)},
        {"Alt+A", key(Qt::Key_A)},
        {"the tree's Add", [this, page] {
             Tree->MakeVisible(page, true);
             Tree->findChild<QToolButton *>(QStringLiteral("Add"))->click();
         }},
    };
    for (const auto &c : commands) {
        const int all = Db()->GetDescendantCount(1);
        c.Run();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(Db()->GetDescendantCount(1), all + 1) << c.Command << " " << Messages.Texts.join('|').toStdString();
        EXPECT_EQ(Caption(1), Counted(1, all + 1)) << c.Command;
        EXPECT_EQ(WrongCounts().join('|').toStdString(), "") << c.Command;
    }
}

// The Read tab's Split on an imported page of eleven sections: right after
// the command the tree shows the topics it made, every caption above them
// counts them up to the root, and the status bar and the statistics window
// show the new figures.
TEST_F(TreeCounts, ASplitPageIsCountedByTheTreeAndTheStatusBarAtOnce)
{
    const int folder = Add(1, QStringLiteral("Importierte Seiten"));
    QString html = QStringLiteral("<h1>Island</h1><p>Eine Insel im Nordatlantik.</p>");
    for (int i = 1; i <= 10; ++i)
        html += QStringLiteral("<hr><p>Abschnitt %1: Reykjavík und die Küste.</p>").arg(i);
    const int page = Page(folder, QStringLiteral("Island"), html);
    Add(folder, QStringLiteral("Notizen"));
    Tree->show();
    Tree->NewTree();
    Tree->MakeVisible(page, true);
    Settle();
    const int all = Db()->GetDescendantCount(1);
    const TShownCounts before = ShownCounts(*Main()->StatBar());
    ASSERT_GE(before.Total, 3) << before;

    W().NewElement(page);
    Form()->show();
    Form()->LearnbarTabs->setCurrentIndex(ltReading);
    QCoreApplication::processEvents();
    // The tab shows the reading bar; its Split (a button, or an entry of the
    // bar's overflow menu when the window is too narrow for it).
    QWidget *bar = Form()->LearnPanel->findChild<QToolBar *>(QStringLiteral("Reading"));
    ASSERT_TRUE(bar && bar->isVisible());
    auto *split = bar->findChild<QAction *>(QStringLiteral("SplitBtn"));
    ASSERT_NE(split, nullptr);
    // The markers as they are, the horizontal line among them.
    Messages.Answer(QStringLiteral("OK"));
    split->trigger();
    Settle();
    const int made = Db()->GetChildrenCount(page);
    ASSERT_EQ(made, 11) << Messages.Texts.join('|').toStdString();
    EXPECT_EQ(Caption(page), Counted(page, made));
    EXPECT_EQ(Caption(folder), Counted(folder, 2 + made));
    EXPECT_EQ(Caption(1), Counted(1, all + made));
    EXPECT_EQ(WrongCounts().join('|').toStdString(), "");
    TShownCounts expected = before;
    expected.Total += made;
    expected.Topics += made;
    expected.MemorizedTopics += made;
    expected.RowTopics += made;
    EXPECT_EQ(ShownCounts(*Main()->StatBar()), expected);
    Form()->LearnbarTabs->setCurrentIndex(ltLearn);
}

// The other commands that make several elements in one go count them at
// once as well: the element window's Decompose (one child per alternative)
// and Dismember (one child per component), the learn bar's Extract on a
// video whose player listed named extracts (one child each), and the Q&A
// text import (a topic with an item per question). Right after each, the
// tree's captions count what it made, and the status bar and the
// statistics window show the collection's figures (a refresh changes none).
TEST_F(TreeCounts, TheOtherCommandsThatMakeSeveralElementsCountThemAtOnce)
{
    const int folder = Add(1, QStringLiteral("Übungen"));
    Tree->show();
    Tree->NewTree();
    Tree->MakeVisible(folder, true);
    const auto show = [this](int element) {
        W().NewElement(element);
        return element;
    };
    const auto entry = [this](const char *name) {
        QAction *action = Form()->findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    };
    QString video;
    FormatYouTubeCode(QStringLiteral("dQw4w9WgXcQ"), 0, video, 0, 0, 0);
    QTemporaryDir files;
    const QString questions = files.filePath(QStringLiteral("Hauptstädte.txt"));
    {
        QFile text(questions);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write(QStringLiteral("Q: Hauptstadt Islands?\r\nA: Reykjavík\r\nQ: Hauptstadt Norwegens?\r\nA: Oslo\r\n"
                                  "Q: Hauptstadt Finnlands?\r\nA: Helsinki\r\n")
                       .toUtf8());
    }
    const struct {
        const char *Command;
        std::function<void()> Prepare; // the element shown, ready for the command
        std::function<void()> Run;
        int Made;
    } commands[] = {
        {"Decompose",
         [&] {
             const int e = show(Page(folder, QStringLiteral("Getränke"),
                                     QStringLiteral("<p>{Wasser/Tee/Saft} löscht den Durst</p>")));
             ASSERT_EQ(W().TheElement(), e);
             ASSERT_TRUE(QTest::qWaitFor([this] { return W().Web(1) && W().Web(1)->Text().contains(u"löscht"); }));
         },
         [&] { entry("MIDecompose"); }, 3},
        {"Dismember",
         [&] {
             show(GiveTexts(Add(folder, QStringLiteral("Drei Teile")),
                            {QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei")}));
             // No component ticked: each child keeps one of them.
             Messages.Answer(QStringLiteral("OK"));
         },
         [&] { entry("MIDismember"); }, 3},
        {"the learn bar's Extract on a video",
         [&] {
             show(GiveTexts(Add(folder, QStringLiteral("Vortrag")), {QStringLiteral("Vortrag ") + video}));
             W().SetElementState(stDisplay);
             // What the video's player page gave when it was left.
             W().YouTubeExtracts = {{QStringLiteral("Anfang"), 10, 20}, {QStringLiteral("Schluss"), 70, 80}};
         },
         [&] { Form()->ExtractButton->click(); }, 2},
        {"the Q&A text import",
         [&] {
             show(folder);
             Messages.Answer([questions](QDialog *d) {
                 auto *browser = qobject_cast<TFileBrowser *>(d);
                 ASSERT_NE(browser, nullptr) << "a file box was expected";
                 browser->FileNameEdit->setText(questions);
             },
                             QStringLiteral("OK"));
             Messages.Answer(QStringLiteral("OKBtn"));
         },
         [&] { Main()->TheMainMenu()->Item(QStringLiteral("MIMCTText"))->trigger(); }, 4},
    };
    for (const auto &c : commands) {
        ASSERT_NO_FATAL_FAILURE(c.Prepare()) << c.Command;
        Settle();
        const int all = Db()->GetDescendantCount(1);
        const TShownCounts before = ShownCounts(*Main()->StatBar());
        c.Run();
        Settle();
        EXPECT_EQ(Messages.Pending(), 0) << c.Command;
        ASSERT_EQ(Db()->GetDescendantCount(1), all + c.Made)
            << c.Command << " " << Messages.Texts.join('|').toStdString();
        EXPECT_EQ(Caption(1), Counted(1, all + c.Made)) << c.Command;
        EXPECT_EQ(WrongCounts().join('|').toStdString(), "") << c.Command;
        const TShownCounts shown = ShownCounts(*Main()->StatBar());
        EXPECT_EQ(shown.Total, before.Total + c.Made) << c.Command << ": " << shown;
        StatisticsServices().Update();
        EXPECT_EQ(shown, ShownCounts(*Main()->StatBar())) << c.Command;
    }
}

} // namespace

namespace {

// The tree window's two bars at the window's default width.
class TreeBars : public KnowledgeTreeCommands {
protected:
    void SetUp() override
    {
        KnowledgeTreeCommands::SetUp();
        Tree->show();
        Tree->resize(360, 600);
        QCoreApplication::processEvents();
    }
    QToolBar *Bar(const char *name) const { return Tree->findChild<QToolBar *>(QLatin1String(name)); }
    // The bar's overflow button ("»").
    static QToolButton *More(QToolBar *bar)
    {
        return bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
    }
    // The bar's commands that it shows as buttons (and boxes), and those it
    // does not.
    static QStringList Commands(QToolBar *bar, bool shown)
    {
        QStringList names;
        for (QAction *action : bar->actions()) {
            const QWidget *control = bar->widgetForAction(action);
            const bool inBar = control && control->isVisible() && bar->rect().contains(control->geometry());
            if (action->isVisible() && inBar == shown)
                names << action->objectName();
        }
        return names;
    }
    static QStringList Entries(const QMenu *menu)
    {
        QStringList names;
        for (const QAction *action : menu->actions())
            if (!action->isSeparator() && action->isVisible())
                names << action->objectName();
        return names;
    }
    // Clicks the bar's overflow button as the learner does; while its menu is
    // up, act gets it. The menu's entries.
    QStringList ClickMore(QToolBar *bar, const std::function<void(QMenu *)> &act)
    {
        QToolButton *more = More(bar);
        EXPECT_TRUE(more && more->isVisible() && more->isEnabled()) << bar->objectName().toStdString();
        if (!more || !more->menu())
            return {};
        QStringList entries;
        QMenu *menu = more->menu();
        const auto shown = QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
            // Once the menu is up and waits for the learner.
            QTimer::singleShot(0, menu, [&] {
                entries = Entries(menu);
                const QRect screen = Tree->screen()->availableGeometry();
                EXPECT_TRUE(screen.contains(menu->geometry()))
                    << bar->objectName().toStdString() << ": the menu does not fit on the screen";
                KeepScreenScreenshot(QStringLiteral("contents-") + bar->objectName() + QStringLiteral("-overflow"));
                act(menu);
                if (menu->isVisible())
                    menu->hide();
            });
        });
        QTest::mouseClick(more, Qt::LeftButton);
        QObject::disconnect(shown);
        QCoreApplication::processEvents();
        return entries;
    }
    // The learner clicks the menu's entry.
    static void Choose(QMenu *menu, const char *name)
    {
        for (QAction *action : menu->actions())
            if (action->objectName() == QLatin1String(name)) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        ADD_FAILURE() << "no entry " << name;
    }
};

// At the default width neither bar shows all its commands; each bar's
// overflow button shows the others in its menu, and each works from there.
TEST_F(TreeBars, TheOverflowButtonsOfferEveryCommandThatDoesNotFit)
{
    KeepScreenshot(Tree, QStringLiteral("contents-default-width"));
    const struct {
        const char *Bar;
        QStringList Hidden;
    } bars[] = {
        {"TopBar", {"RootBtn", "InfoButton", "Synch", "SelectTheElement", "HookButton"}},
        {"BottomBar", {"Add", "Insert", "Accept", "View", "Delete", "TypeCombo"}},
    };
    for (const auto &b : bars) {
        QToolBar *bar = Bar(b.Bar);
        ASSERT_NE(bar, nullptr) << b.Bar;
        EXPECT_EQ(Commands(bar, false).join(' ').toStdString(), b.Hidden.join(' ').toStdString()) << b.Bar;
        EXPECT_EQ(ClickMore(bar, [](QMenu *) {}).join(' ').toStdString(), Commands(bar, false).join(' ').toStdString())
            << b.Bar;
    }

    // A command chosen in each menu does what its button does.
    const auto typeBack = qScopeGuard([type = DefaultAddType] { DefaultAddType = type; });
    const QList<int> branch = Branch(QStringLiteral("Überblick"));
    const struct {
        const char *Bar, *Entry;
        std::function<void(QMenu *)> Act;
        std::function<bool()> Done;
    } choices[] = {
        {"BottomBar", "Add", [](QMenu *menu) { Choose(menu, "Add"); },
         [&] { return Children(branch[0]).size() == 3; }},
        {"BottomBar", "TypeCombo",
         [](QMenu *menu) {
             auto *box = menu->findChild<QComboBox *>(QStringLiteral("TypeCombo"));
             ASSERT_NE(box, nullptr);
             ASSERT_EQ(box->currentText(), QStringLiteral("Topics"));
             QTest::keyClick(box, Qt::Key_Down);
         },
         [&] { return DefaultAddType == 1 && Tree->TypeCombo->currentText() == QStringLiteral("Items"); }},
        {"TopBar", "InfoButton", [](QMenu *menu) { Choose(menu, "InfoButton"); },
         [&] { return Messages.Last() == Tree->InfoText(); }},
        {"TopBar", "Synch", [](QMenu *menu) { Choose(menu, "Synch"); }, [&] { return !Tree->SynchOn(); }},
    };
    for (const auto &c : choices) {
        Tree->MakeVisible(branch[0], true);
        ASSERT_FALSE(c.Done()) << c.Entry;
        ClickMore(Bar(c.Bar), c.Act);
        EXPECT_TRUE(c.Done()) << c.Entry << " " << Messages.Texts.join('|').toStdString();
    }
}

} // namespace
