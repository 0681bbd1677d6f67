// The element window's operations that the main window's menus, tool bars and
// commander call by name: each reaches the shown element.
#include "elementwindow/ElWindFixture.h"
#include "contents/ContentsServices.h"

#include "mainwindow/menu/ElementTarget.h"
#include "memory/MemoryServices.h"
#include "registries/Registry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

namespace {

// Records the branch operations and the priority dialogs asked for.
class TRecordingContents : public TContentsWindowServices {
public:
    QStringList Operations;
    QList<bool> TextSearches;
    void OpenTextSearch(bool html) override { TextSearches << html; }
    void BranchOperation(int root, const QString &operation) override
    {
        // Operation and root share one string, such as learn@12, so a single list comparison
        // checks both.
        Operations << operation + u'@' + QString::number(root);
    }
};

// Overrides the priority dialog alone; other calls keep the behaviour of TMemoryModelServices.
class TRecordingMemory : public TMemoryModelServices {
public:
    QList<int> PriorityDialogs;
    bool EditElementPriority(int element) override
    {
        PriorityDialogs << element;
        // Reports success without opening a dialog, so a test has no answer to queue for it.
        return true;
    }
};

} // namespace

class MainWindowOperations : public ElWindFixture {
protected:
    void SetUp() override
    {
        ElWindFixture::SetUp();
        FOldContents = SetContentsServices(&Contents);
        FOldMemory = SetMemoryServices(&Memory);
    }
    void TearDown() override
    {
        // The doubles leave in reverse order, and before the base tears down, so the base finishes
        // with the earlier services in place.
        SetMemoryServices(FOldMemory);
        SetContentsServices(FOldContents);
        ElWindFixture::TearDown();
    }
    TRecordingContents Contents;
    TRecordingMemory Memory;

private:
    TContentsServices *FOldContents = nullptr;
    TMemoryServices *FOldMemory = nullptr;
};

// Runs the commands by name through ElementTarget, as a menu would. The shown element is a child
// without children of its own, so the branch commands must report its parent, while the priority
// command must report the element itself.
TEST_F(MainWindowOperations, BranchPriorityAndCopyCommandsActOnTheShownElement)
{
    const int parent = AddTopic();
    const int e = AddTopic(parent);
    GiveComponents(e, {{ctText, QStringLiteral("Capital of Peru")}});
    W().NewElement(e);
    const QString root = QString::number(parent); // a leaf works on its parent's branch
    const struct {
        const char *operation;
        // Null where the command asks nothing; then no answer is queued.
        const char *answer; // the branch question
        QStringList branches;
        QList<int> priorityDialogs;
    } cases[] = {
        {"MILearnBranchClick", "Yes", {"learn@" + root}, {}},
        {"MIPostponeClick", "Yes", {"postpone@" + root}, {}},
        {"MIPostponeClick", "Cancel", {}, {}},
        {"MIModifyPriorityClick", nullptr, {}, {e}},
    };
    for (const auto &c : cases) {
        // The recorders outlive a round, so they are emptied before each one; otherwise the Cancel
        // case would find the postpone of the case before it.
        Contents.Operations.clear();
        Memory.PriorityDialogs.clear();
        if (c.answer)
            Messages.Answer(QLatin1String(c.answer));
        // The answer has to be queued beforehand because the question is asked inside Run. Pending
        // at 0 afterwards shows that the question really came up and used the answer.
        EXPECT_TRUE(ElementTarget().Run(QLatin1String(c.operation))) << c.operation;
        EXPECT_EQ(Messages.Pending(), 0) << c.operation;
        EXPECT_EQ(Contents.Operations, c.branches) << c.operation;
        EXPECT_EQ(Memory.PriorityDialogs, c.priorityDialogs) << c.operation;
    }

    // Emptied first, so that text left from earlier cannot satisfy the check below.
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(ElementTarget().Run(QStringLiteral("MICopyToClipboardClick")));
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(QStringLiteral("Capital of Peru"))) << copied.toStdString();
}

// Three situations: a lone text is refused with a message; a current text beside two pictures
// falls back on the first picture, tree; a current second picture is renamed itself, sun.
TEST_F(MainWindowOperations, RenameMemberTakesTheCurrentFileOrTheFirstPicture)
{
    const int tree = Db->ImageRegistry->ImportFile(Picture("tree.png", QSize(8, 8)), QStringLiteral("tree"));
    const int sun = Db->ImageRegistry->ImportFile(Picture("sun.png", QSize(8, 8)), QStringLiteral("sun"));
    ASSERT_GT(tree, 0);
    ASSERT_GT(sun, 0);
    const struct {
        QList<TComp> comps;
        int current;
        const char *message; // null: the member of renamed is renamed
        int renamed;
    } cases[] = {
        {{{ctText, QStringLiteral("words")}}, 1, "You need to choose a non-text component to rename", 0},
        {{{ctText, QStringLiteral("words")}, {ctImage}, {ctImage}}, 1, nullptr, tree},
        {{{ctImage}, {ctImage}}, 2, nullptr, sun},
    };
    int round = 0;
    for (const auto &c : cases) {
        ShowComponents(c.comps);
        // Component numbers start at 1 and list indexes at 0. The image counter advances on
        // pictures alone, so for text, picture, picture component 2 gets tree and component 3 gets
        // sun.
        for (int n = 1, image = 0; n <= c.comps.size(); ++n)
            if (c.comps[n - 1].Type == ctImage)
                W().SetComponentItem(n, image++ == 0 ? tree : sun, rtImage);
        W().TheCurrentComponent = uint8_t(c.current);
        // The round number makes the name new each time, so a rename from an earlier round cannot
        // pass for this one.
        const QString name = QStringLiteral("renamed %1").arg(++round);
        // The lambda copies name and fills the input box when the dialog opens during Run. The
        // refused case queues no such input.
        if (!c.message)
            Messages.Answer(
                [name](QDialog *d) { d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(name); },
                QStringLiteral("OK"));
        const int shown = Messages.Shown();
        EXPECT_TRUE(ElementTarget().Run(QStringLiteral("RenameFirstComponent")));
        EXPECT_EQ(Messages.Pending(), 0) << round;
        if (c.message) {
            EXPECT_EQ(Messages.Last(), QLatin1String(c.message));
        } else {
            // A higher count shows that the name was asked for; the registry is then read to see
            // that it was stored.
            EXPECT_GT(Messages.Shown(), shown);
            int p = c.renamed;
            EXPECT_EQ(Db->ImageRegistry->GetName(p), name) << round;
        }
    }
}

namespace {

// A picture and a question text shown at the question and after it, then
// two answer texts (an RTF one and a plain one: only RTF and HTML texts can
// be made read-only).
constexpr TShowTime AnswerTime = ShownAlways & ~(1u << stQuestion);

} // namespace

// With the picture current, Q opens text 2, A the first answer that is not read-only (3, or 4 once
// 3 is locked) and E all three texts. The search opens all three from the picture, but from text 3
// it edits that one alone and asks for a text search with html false.
TEST_F(MainWindowOperations, EditFirstOpensTheTextsOfItsKind)
{
    const struct {
        const char *operation; // an entry of the main menu, or the search
        int current;           // before
        int readOnly;          // a component made read-only (0: none)
        QList<int> edited;
        int currentAfter;
        QList<bool> searches;
    } cases[] = {
        {"Q", 1, 0, {2}, 2, {}},
        {"A", 1, 0, {3}, 3, {}},
        {"A", 1, 3, {4}, 4, {}},
        {"E", 1, 0, {2, 3, 4}, 2, {}},
        {"MISearchTextClick", 1, 0, {2, 3, 4}, 2, {}},
        {"MISearchTextClick", 3, 0, {3}, 3, {false}},
    };
    for (const auto &c : cases) {
        // A new topic per case keeps edit states and read-only flags from carrying over.
        const int e = AddTopic();
        GiveComponents(e, {{ctImage},
                           {ctText, QStringLiteral("question")},
                           {ctRTF, QStringLiteral("answer"), AnswerTime},
                           {ctText, QStringLiteral("more answer"), AnswerTime}});
        W().NewElement(e);
        if (c.readOnly) {
            W().ComponentData->SetReadOnly(c.readOnly, true);
            // Stops the test if the flag did not take, since the case expecting component 4 rests
            // on it.
            ASSERT_TRUE(W().ComponentData->GetReadOnly(c.readOnly));
        }
        W().TheCurrentComponent = uint8_t(c.current);
        Contents.TextSearches.clear();
        const QString operation = QLatin1String(c.operation);
        // One-letter entries go straight to EditFirst with their letter; longer ones are method
        // names and go through ElementTarget.
        if (operation.size() == 1)
            W().EditFirst(operation[0]);
        else
            EXPECT_TRUE(ElementTarget().Run(operation));
        QList<int> edited;
        // Collected in component order, to match the ascending lists of the table. The picture,
        // component 1, is looked at too and must stay out of edit.
        for (int n = 1; n <= W().ComponentNo(); ++n)
            if (W().ComponentData->GetState(n) == stEdit)
                edited << n;
        EXPECT_EQ(edited, c.edited) << c.operation << " from " << c.current;
        // When several texts open, the first of them becomes the current one.
        EXPECT_EQ(W().TheCurrentComponent, c.currentAfter) << c.operation;
        EXPECT_EQ(Contents.TextSearches, c.searches) << c.operation;
    }
}
