/*
 * Checks the operations that work on a whole branch or subset of elements, mostly started from the
 * knowledge tree window. ProcessTarget and ProcessTargetForm say what an operation applies to:
 * SubsetOperation reads them, asks for consent where the operation needs it, and then works on the
 * branch or hands over to the BrowserOperations hook. These are globals shared by the tests, so
 * the target has to be set before each operation and the hook put back after it. Other tests cover
 * branch learning, concept roots and hooks, folders, tree reports and selections.
 */
#include "ContentsFixture.h"
#include "contents/BranchOperations.h"
#include "core/WindowMessages.h"
#include "database/learning/BranchLearning.h"
#include "platform/EventHold.h"
#include "registries/ConceptRegistry.h"
#include "support/ScriptedAnswerer.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextStream>

namespace {

// Gives each test a small tree: the root has children A and B, and A has children A1 and A2.
class BranchOperations : public ContentsFixture {
protected:
    void SetUp() override
    {
        ContentsFixture::SetUp();
        A = Add(1, QStringLiteral("A"));
        A1 = Add(A, QStringLiteral("A1"));
        A2 = Add(A, QStringLiteral("A2"));
        B = Add(1, QStringLiteral("B"));
        // The elements were added to the database, so the window's tree is rebuilt to hold them.
        Window->NewTree();
    }
    void TearDown() override
    {
        // The target may point to the fixture's window or to a widget local to a test. It is
        // cleared before the base fixture takes its own things down, so it does not carry over
        // into the next test.
        ProcessTargetForm = nullptr;
        ContentsFixture::TearDown();
    }
    bool AskedAny() const { return Messages.Showed(QStringLiteral("Do you want to")); }
    // Writes the tree to a string and returns its lines. Every line ends with CR LF, so the split
    // leaves an empty piece at the end, which is dropped.
    QStringList Report(const TTreeReportOptions &options)
    {
        QString text;
        QTextStream out(&text);
        EXPECT_TRUE(WriteTreeToFile(*Window, out, options));
        out.flush();
        QStringList lines = text.split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }
    TConcept Concept(int position)
    {
        int p = position;
        return Db->ConceptRegistryExt()->GetConcept(p);
    }
    int A = 0, A1 = 0, A2 = 0, B = 0;
};

// Pairs each operation with the verb used in its question and with whether it asks at all. The
// last row is a value outside the named operations: it gets the same neutral verb as noNone and
// does not ask.
TEST(SubsetOperationVerbs, VerbsAndTheOperationsThatAsk)
{
    struct Case {
        TSubsetOp op;
        const char *verb;
        bool asks;
    };
    const Case cases[] = {
        {noNone, "#modify#", false},
        {noDismiss, "dismiss", true},
        {noUndismiss, "stop ignoring", true},
        {noCommit, "memorize", false},
        {noResetHistory, "reset repetition history of", true},
        {noSpreadPriority, "spread priority within a range in", false},
        {noIncreasePriority, "increase priority in", false},
        {noModifyOrdinal, "modify ordinals in", false},
        {noSetAF, "change topic A-Factors of", true},
        {noAddToDrill, "add to final drill", true},
        {noAddToOutstanding, "add to the oustanding queue", false},
        {noSetFI, "change the forgetting index of", true},
        {noMercy, "reschedule", true},
        {noStatistics, "collect learning statistics for", false},
        {noExportTexts, "export all texts from", false},
        {TSubsetOp(200), "#modify#", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SubsetOperationVerb(c.op), QString::fromLatin1(c.verb)) << int(c.op);
        EXPECT_EQ(RequiresAcceptance(c.op), c.asks) << int(c.op);
    }
}

TEST_F(BranchOperations, WithoutATargetNothingHappens)
{
    ProcessTargetForm = nullptr;
    SubsetOperation(noDismiss);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Subset not specified for subset operation"));
    EXPECT_FALSE(Db->IsDismissed(A));
    // A freed target window is no target either.
    {
        // The widget dies at the end of this block while ProcessTarget stays ptContents. The
        // operation must notice that the window is gone and give the same message as for a target
        // never set.
        auto freed = std::make_unique<QWidget>();
        ProcessTarget = ptContents;
        ProcessTargetForm = freed.get();
    }
    Messages.Texts.clear();
    SubsetOperation(noDismiss);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Subset not specified for subset operation"));
    // The current operation must be back to noNone even when the call ended early.
    EXPECT_EQ(CurrentSubsetOp, noNone);
}

TEST_F(BranchOperations, TheTargetDecidesWhereTheOperationGoes)
{
    QList<std::pair<QWidget *, TSubsetOp>> browserCalls;
    // The browsers' own hook comes back afterwards: it is set once a process.
    const auto browsers = BrowserOperations;
    // The lambda refers to a local list, so it must not stay installed after the test. It also
    // checks that CurrentSubsetOp is already set while the hook runs.
    BrowserOperations = [&](QWidget *browser, TSubsetOp op) {
        EXPECT_EQ(CurrentSubsetOp, op);
        browserCalls.append({browser, op});
    };
    QWidget browser;
    ProcessTarget = ptBrowser;
    ProcessTargetForm = &browser;
    SubsetOperation(noStatistics);
    EXPECT_EQ(browserCalls, (QList<std::pair<QWidget *, TSubsetOp>>{{&browser, noStatistics}}));
    BrowserOperations = browsers;

    // The knowledge tree: the branch of its current element.
    Window->MakeVisible(A, true);
    SetContentsProcessing(*Window);
    // The answer is queued before the call, because the question comes up inside SubsetOperation.
    Messages.Answer(QStringLiteral("Yes"));
    SubsetOperation(noDismiss);
    EXPECT_EQ(Messages.Texts.first(), QStringLiteral("Do you want to dismiss all descendants of \"A\""));
    // The question speaks of descendants, but A itself is dismissed with A1 and A2. B, outside the
    // branch, stays as it was.
    for (int e : {A, A1, A2})
        EXPECT_TRUE(Db->IsDismissed(e)) << e;
    EXPECT_FALSE(Db->IsDismissed(B));

    // The collection: the branch of the root in the main tree.
    Messages.Texts.clear();
    SetCollectionProcessing();
    Messages.Answer(QStringLiteral("No"));
    SubsetOperation(noUndismiss);
    EXPECT_EQ(Messages.Texts.first(), QStringLiteral("Do you want to stop ignoring all descendants of \"")
                                          + Db->GetTitle(1) + QStringLiteral("\""));
    // Working on the collection moves the tree's current element from A to the root, and it stays
    // there after the answer No.
    EXPECT_EQ(Window->CurrentElementNo(), 1);
    EXPECT_TRUE(Db->IsDismissed(A)); // No changed nothing
    EXPECT_EQ(CurrentSubsetOp, noNone);
    CheckInvariants();
}

// Runs an operation that the table of verbs marks as not asking, to show that SubsetOperation
// keeps to that table.
TEST_F(BranchOperations, RaisingPrioritiesAsksNoQuestion)
{
    Window->MakeVisible(A, true);
    SetContentsProcessing(*Window);
    SubsetOperation(noIncreasePriority);
    EXPECT_FALSE(AskedAny()) << Messages.Texts.join("\n").toStdString();
}

TEST_F(BranchOperations, InputsOfferTheirRangesAndDefaults)
{
    struct Case {
        void (*command)();
        QString prompt, shown;
    };
    // Each row holds a command, its prompt with the allowed range, and the value offered at first.
    // The default of the forgetting index is read from the database, while the other three are
    // fixed texts.
    const Case cases[] = {
        {ProcessSetForgettingIndex, "Input forgetting index\r\n[range: 3..20]", QString::number(Db->GetFI(0))},
        {ProcessSetAFactor, "Input A-Factor\r\n[range: 1.01..3.00]", "1.10"},
        {ProcessModifyAFactor, "Input A-Factor modifier\r\n[range: 0.20..2.00]", "1.00"},
        {ProcessSetOrdinal, "Input the ordinal\r\n[range: 0..1000000]", "100"},
    };
    for (const Case &c : cases) {
        ScriptedAnswerer answers;
        // The first step looks at the dialog while it is open, and then Cancel closes it. One
        // dialog in all shows that a cancelled input leads to no further question.
        answers.Then(
            [&](QDialog *d) {
                // The dialog shows each line break as one line feed.
                EXPECT_EQ(d->findChild<QLabel *>("Label1")->text().trimmed(), QString(c.prompt).replace("\r\n", "\n"));
                EXPECT_EQ(d->findChild<QPlainTextEdit *>("Memo1")->toPlainText(), c.shown);
            },
            QStringLiteral("Cancel"));
        c.command();
        EXPECT_EQ(answers.Shown(), 1) << c.prompt.toStdString();
    }

    // A value within the range reaches the operation, which asks first.
    Window->MakeVisible(A2, true);
    SetContentsProcessing(*Window);
    TItemInfo before;
    Db->GetItemInfo(A2, before);
    ScriptedAnswerer answers;
    // Three dialogs in order: 25 lies outside 3..20 and brings the input back, 12 is accepted, and
    // No refuses the question that follows.
    answers.Then([](QDialog *d) { d->findChild<QPlainTextEdit *>("Memo1")->setPlainText("25"); }, "OK")
        .Then([](QDialog *d) { d->findChild<QPlainTextEdit *>("Memo1")->setPlainText("12"); }, "OK")
        .Click("No");
    ProcessSetForgettingIndex();
    EXPECT_EQ(answers.Shown(), 3); // 25 is out of range: asked again
    // The value is stored in the shared record before the question is asked, so it is 12 in spite
    // of the No. Only the element's own forgetting index must be unchanged.
    EXPECT_EQ(SubsetOperationRecord.NOFI, 12);
    TItemInfo record;
    Db->GetItemInfo(A2, record);
    EXPECT_EQ(record.FI, before.FI);
}

TEST_F(BranchOperations, LearningAChildlessElementAsksForItsParentsBranch)
{
    const int oldRoot = SettingsInForce.BranchRoot;
    // A1 has no children, so the branch offered is that of its parent A. Answering No must leave
    // the BranchRoot setting alone.
    Window->MakeVisible(A1, true);
    Messages.Answer(QStringLiteral("No"));
    LearnBranch(*Window, lmSubset);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Do you want to learn branch elements?\r\nBranch: A"));
    EXPECT_EQ(SettingsInForce.BranchRoot, oldRoot);

    Window->MakeVisible(A1, true);
    Messages.Answer(QStringLiteral("Yes"));
    LearnBranch(*Window, lmForceSubset);
    EXPECT_EQ(SettingsInForce.BranchRoot, A);
    TQueue kept(QString(), InMemory);
    kept.LoadFromFile(SettingsInForce.SubsetFile);
    // The saved subset holds A, A1 and A2. Queue positions start at 1, and the root of the branch
    // comes first.
    ASSERT_EQ(kept.Size, 3);
    EXPECT_EQ(kept.GetItem(1), A);
    EXPECT_TRUE(kept.InQueue(A2));
    // Ends the subset learning that the Yes started, so it does not outlast the test.
    Db->FreeSubsetLearning();
}

TEST_F(BranchOperations, RootAndHookOfTheCurrentConceptGroup)
{
    // The root concept already has element 1 as root and hook.
    Window->MakeVisible(1, true);
    // Setting the same root again is answered with OK, and setting the same hook again with "No
    // change".
    SetRootClick(*Window);
    EXPECT_EQ(Messages.Last(), QStringLiteral("OK"));
    SetHookClick(*Window);
    EXPECT_EQ(Messages.Last(), QStringLiteral("No change"));

    const int group = Db->MakeConcept(A, false);
    ASSERT_GT(group, 0);
    // The root and hook commands work on the current concept group, so the new group has to be
    // made current before they are called.
    CurrentConceptNo = group;
    TConcept c = Concept(group);
    // The starting state is root A with hook A1 inside its branch. Each step below then breaks the
    // rule that the hook lies in the branch of the root.
    c.Root = A;
    c.Hook = A1;
    Db->ConceptRegistryExt()->WriteConcept(group, c);
    int p = group;
    const QString name = Db->ConceptRegistryExt()->GetName(p);

    // A hook outside the root's branch moves the root too.
    Window->MakeVisible(B, true);
    Messages.Answer(QStringLiteral("Yes"));
    SetHookClick(*Window);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Change hook?\r\nConcept: \"") + name
                                   + QStringLiteral("\"\r\nOld Hook: \"A1\"\r\nNew Hook: \"B\"\r\nRoot: B"));
    // B is not under A, so keeping A as root would leave the hook outside the branch. Root and
    // hook both become B.
    EXPECT_EQ(Concept(group).Root, B);
    EXPECT_EQ(Concept(group).Hook, B);

    // A new root that does not hold the hook takes the hook along; No
    // changes nothing.
    Window->MakeVisible(A, true);
    Messages.Answer(QStringLiteral("No"));
    SetRootClick(*Window);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Change the root of the default Contents category?\r\nBranch: \"") + name
                                   + QStringLiteral("\"\r\nFrom: \"B\"\r\nTo: \"A\""));
    EXPECT_EQ(Concept(group).Root, B);
    Messages.Answer(QStringLiteral("Yes"));
    SetRootClick(*Window);
    EXPECT_EQ(Concept(group).Root, A);
    // The hook was B, which is not under the new root A, so it moves to A itself and not back to
    // the earlier A1.
    EXPECT_EQ(Concept(group).Hook, A);
    CheckInvariants();
}

TEST_F(BranchOperations, ArrangingFoldersNeedsABranchAndNeverTakesTheRoot)
{
    Window->MakeVisible(A, true);
    // Two children are too few to be put into folders, so the command ends with a message and no
    // question.
    ArrangeFolders(*Window, A, true);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Nothing to arrange\r\n") + Db->ElementDescription(A));

    Window->MakeVisible(1, true);
    // The menu actions are found by their object names and triggered as a user would. Both must
    // refuse the root, each with its own words, so the last two messages are compared.
    for (const char *name : {"MIArrange", "MIRegroup"})
        Window->PopupMenu1->findChild<QAction *>(name)->trigger();
    EXPECT_EQ(Messages.Texts.mid(Messages.Shown() - 2),
              (QStringList{"Cannot re-organize the root concept", "Cannot regroup the root concept"}));

    struct Case {
        int limit, size;
    };
    // The pairs fit seven tenths of the limit, cut to a whole number and never below 5: 15 gives
    // 10, while 7 and 3 both give 5.
    for (const Case &c : {Case{100, 70}, Case{15, 10}, Case{10, 7}, Case{7, 5}, Case{3, 5}})
        EXPECT_EQ(DefaultFolderSize(c.limit), c.size) << c.limit;

    // Eight children in folders of five: the question offers 70, limited
    // to the children limit.
    for (int i = 0; i < 8; ++i)
        Add(B, QStringLiteral("B%1").arg(i));
    // The new children went into the database only, so the tree is rebuilt before B is made
    // current.
    Window->NewTree();
    Window->MakeVisible(B, true);
    ScriptedAnswerer answers;
    answers
        .Then(
            [](QDialog *d) {
                EXPECT_TRUE(d->findChild<QLabel *>("Label1")->text().trimmed().startsWith("Number of children per folder\n"));
                EXPECT_EQ(d->findChild<QPlainTextEdit *>("Memo1")->toPlainText(), "70");
                d->findChild<QPlainTextEdit *>("Memo1")->setPlainText("5");
            },
            "OK");
    ArrangeFolders(*Window, B, true);
    EXPECT_EQ(answers.Shown(), 1);
    // Eight children in folders of at most five make two folders, and these are now B's only
    // direct children.
    EXPECT_EQ(Children(B).size(), 2);
    CheckInvariants();
}

TEST_F(BranchOperations, TheTreeReportIndentsFourDotsPerLevel)
{
    // A title of "dummy" keeps an element out of the expanded report. The tree is rebuilt so that
    // its captions follow the new title.
    Db->SetTitle(A2, QStringLiteral("dummy"));
    Window->NewTree();
    const QString root = Node(1)->Data.Caption;
    // Collapsed: the visible lines only.
    EXPECT_EQ(Report({}), (QStringList{root, "....A (2)", "....B"}));
    // Expanded: every element once; "dummy" is left out.
    TTreeReportOptions all;
    all.Expanded = true;
    all.Counts = true;
    // The counts come from the tree, not from the lines written. A still shows 2 although A2 has
    // no line, and the root's 4 are A, A1, A2 and B.
    EXPECT_EQ(Report(all), (QStringList{root + " (4 el.)", "....A (2) (2 el.)", "........A1", "....B"}));
    TTreeReportOptions structure;
    structure.Structure = true;
    structure.Burden = true;
    // The expected child and sibling numbers are read from the stored record, so the test does not
    // depend on how elements are numbered. In the pattern below, arg replaces a percent sign only
    // where a digit follows, so the one after the 0 stays.
    const THElement h = Db->ReadHElement(A);
    // A collection without burden shows every share as 0%.
    EXPECT_EQ(Report(structure)[1], QStringLiteral("....#%1: A (2) (Burden=0 which is 0%) (Structure: Parent=1 "
                                                   "FirstChild=%2 LastChild=%3 PrevSibling=0 NextSibling=%4)")
                                        .arg(A)
                                        .arg(h.FirstChild)
                                        .arg(h.LastChild)
                                        .arg(h.NextSibling));
}

TEST_F(BranchOperations, NodesBelowLevelSixtyThreeAreReportedAndTheWalkGoesOn)
{
    // The chain's names lag one behind the depth, since B already takes level 1: "Level 62" lies
    // at level 63, the deepest that is written. The elements at levels 64 and 65 each give an
    // error message instead of a line.
    Chain(B, 64); // B is level 1: the chain reaches level 65
    // A sibling placed after the deep branch. Its line at the end of the report shows that the
    // walk did not stop at the first node it could not write.
    Add(1, QStringLiteral("After"));
    Window->NewTree();
    TTreeReportOptions all;
    all.Expanded = true;
    const QStringList lines = Report(all);
    EXPECT_EQ(lines.last(), QStringLiteral("....After"));
    // Captions carry their descendant counts.
    EXPECT_TRUE(lines.contains(QString(63 * 4, '.') + QStringLiteral("Level 62 (2)")));
    EXPECT_FALSE(lines.filter(QStringLiteral("Level 63")).size() + lines.filter(QStringLiteral("Level 64")).size());
    EXPECT_EQ(Messages.Texts.filter(QStringLiteral("Cannot write a tree node to file")).size(), 2);
}

TEST_F(BranchOperations, ARegistryAnswerRunsItsOperationOnTheProcessTarget)
{
    Window->MakeVisible(A, true);
    SetContentsProcessing(*Window);
    Messages.Answer(QStringLiteral("No"));
    // Stands for the answer of a registry window: the chosen member, 7, comes as LParam. The
    // message is posted, so it acts only when the posted events are sent on the next line.
    PostWindowMessage(Window.get(), WM_QV_SETCONCEPTGROUP, 0, 7);
    QCoreApplication::sendPostedEvents(Window.get());
    // The handler stores the choice before the question, so it is kept although the answer is No.
    EXPECT_EQ(SubsetOperationRecord.TheConcept, 7);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Do you want to change concept group affiliation in all descendants of \"A\""));

    // The answer to a browser's process menu goes to that browser's list,
    // though the knowledge tree receives it.
    QList<std::pair<QWidget *, TSubsetOp>> browserCalls;
    const auto browsers = BrowserOperations;
    // This hook holds a reference to a local list, so it is taken out again before the test ends.
    BrowserOperations = [&](QWidget *browser, TSubsetOp op) { browserCalls.append({browser, op}); };
    QWidget browser;
    ProcessTarget = ptBrowser;
    ProcessTargetForm = &browser;
    // The count is taken before the message is handled, to show that the tree window adds no
    // question of its own.
    const int asked = Messages.Shown();
    PostWindowMessage(Window.get(), WM_QV_SETREFERENCES, 0, 9);
    QCoreApplication::sendPostedEvents(Window.get());
    BrowserOperations = browsers;
    EXPECT_EQ(browserCalls, (QList<std::pair<QWidget *, TSubsetOp>>{{&browser, noSetReference}}));
    EXPECT_EQ(SubsetOperationRecord.TheReference, 9);
    EXPECT_EQ(Messages.Shown(), asked) << "the browser asks its own question";
}

} // namespace

namespace {

TEST_F(BranchOperations, SelectionsAreWrittenForTheSubsetBrowserEachElementOnce)
{
    // A is expanded first so that A1 has a visible node to select.
    Window->ExpandNode(A);
    Select({A, A1, B});
    struct Case {
        bool descendants;
        QList<int> listed;
    };
    // With descendants, A already brings in A1 and A2, so the separate selection of A1 must not
    // list it twice. Without them, only the three selected elements are written.
    for (const Case &c : {Case{true, {A, A1, A2, B}}, Case{false, {A, A1, B}}}) {
        const QString file = BrowseSelection(*Window, c.descendants);
        EXPECT_TRUE(file.endsWith("/Contents Selection.sub"));
        TQueue written(QString(), InMemory);
        written.LoadFromFile(file);
        QList<int> listed;
        // Positions in a TQueue run from 1 to Size, inclusive.
        for (int p = 1; p <= written.Size; ++p)
            listed << written.GetItem(p);
        EXPECT_EQ(listed, c.listed) << c.descendants;
    }
}

TEST_F(BranchOperations, DismissingADismissedElementOnlySaysSo)
{
    // The element is dismissed directly in the database, so the click meets it in that state. It
    // must then give the notice and not ask or dismiss again.
    Db->DismissElement(B);
    Window->MakeVisible(B, true);
    DismissClick(*Window);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Element has already been dismissed\r\n") + Db->ElementDescription(B));
}

} // namespace
