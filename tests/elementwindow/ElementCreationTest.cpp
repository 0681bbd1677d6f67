// New elements from the element window: appending at the concept's hook,
// duplicating, pasting and copying the element text form; and the title
// editor that floats above the window.
#include "elementwindow/LearningWindowFixture.h"
#include "elementwindow/TitleEditor.h"

#include "core/text/DateText.h"
#include "database/CollectionSettings.h"
#include "database/ImportSettings.h"
#include "mainwindow/menu/ElementTarget.h"
#include "memory/priority/Priority.h"
#include "planning/TaskElements.h"
#include "planning/Tasklist.h"
#include "registries/ConceptRegistry.h"
#include "sleep/SleepServices.h"
#include "support/ProcessMemory.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

// Shows an element with known components, runs one command of the element window and then compares
// the window with the records in the collection. ShowTexts and ShowComponents make the starting
// state and return the element's number, W() is the window under test, and Db holds what was
// stored. Answers to dialogs have to be queued in Messages before the command that asks, because
// the command runs to its end within the call. LearnMain.Titles collects the titles that reach the
// main window, so tests empty it just before the step they measure.
class ElementCreation : public LearningWindowFixture {
protected:
    // A topic with these texts (the first as component 1), shown.
    int ShowTexts(const QStringList &texts)
    {
        // The order of the list gives the component numbers, so {"question", "answer"} becomes
        // components 1 and 2.
        QList<TComp> comps;
        for (const QString &t : texts)
            comps << TComp{ctText, t};
        return ShowComponents(comps);
    }
    QString ComponentText(int n) { return W().ComponentData->GetText(n); }
};

TEST_F(ElementCreation, AddNewRepairsADamagedConceptBeforeAppendingUnderItsHook)
{
    TConceptRegistry *concepts = Db->ConceptRegistryExt();
    ASSERT_NE(concepts, nullptr);
    // GetConcept is handed a local, so whatever it does to its argument, CurrentConceptNo keeps
    // its value.
    int position = CurrentConceptNo;
    TConcept damaged = concepts->GetConcept(position);
    // New elements are numbered on from the size, so in a collection of 10 elements this hook is
    // 60, a number that no element has.
    damaged.Hook = Db->ItemInfoSize() + 50; // beyond the collection
    // The stored record and the copy in CurrentConcept are both damaged; otherwise the window
    // could still find a good hook in one of them.
    concepts->WriteConcept(CurrentConceptNo, damaged);
    CurrentConcept = damaged;

    const int before = Db->ItemInfoSize();
    W().AddNewClick();
    const int added = W().TheElement();
    ASSERT_GT(added, before);
    position = CurrentConceptNo;
    const TConcept repaired = concepts->GetConcept(position);
    EXPECT_NE(repaired.Hook, damaged.Hook) << "the record was written back repaired";
    EXPECT_TRUE(Db->CorrectElement(repaired.Hook));
    // The parent is compared with the repaired hook, which shows that the repair came before the
    // append and not after it.
    EXPECT_EQ(Db->GetParent(added), repaired.Hook);
    EXPECT_EQ(Db->GetElementType(added), etItem);
    EXPECT_EQ(W().ElementState, stEdit) << "a new element opens for editing";
}

namespace {

// Counts the marks of learning time in the activity timeline.
class TCountingTimeline : public TSleepUnitServices {
public:
    int Marks = 0;
    void RegisterTimelineActivity() override { ++Marks; }
};

} // namespace

TEST_F(ElementCreation, AnAppendedElementMarksLearningTimeUnlessABulkOperationRuns)
{
    TCountingTimeline timeline;
    TSleepServices *old = SetSleepServices(&timeline);
    // The collection marks every new record itself; the window adds its own
    // mark when the new element opens for editing, never during a bulk run.
    const struct {
        bool batch;
        int marks;
    } cases[] = {{false, 2}, {true, 1}};
    for (const auto &c : cases) {
        ShowComponents({{ctText, QStringLiteral("shown")}});
        // Set to zero only after the element is shown, so that marks made while preparing it do
        // not count.
        timeline.Marks = 0;
        // The flag is global. It is set for this one call and cleared before the first assertion,
        // so a failing case cannot leave it on for later tests.
        ElementBatch = c.batch;
        const int added = W().AppendElement(etItem, false);
        ElementBatch = false;
        ASSERT_GT(added, 0) << c.batch;
        EXPECT_EQ(timeline.Marks, c.marks) << c.batch;
        // Both sides are truth values: without a batch the state must be stEdit, within a batch it
        // must be something else.
        EXPECT_EQ(W().ElementState == stEdit, !c.batch) << c.batch;
    }
    SetSleepServices(old);
}

TEST_F(ElementCreation, ADuplicateIsTheLastChildDueByItsSourcesStatusWithOnePrefix)
{
    // The second caption already has the prefix and must come out unchanged, not as "Duplicate:
    // Duplicate: Capital of Peru".
    const struct {
        bool memorized;
        const char *caption, *title;
    } cases[] = {{true, "Capital of France", "Duplicate: Capital of France"},
                 {false, "Duplicate: Capital of Peru", "Duplicate: Capital of Peru"}};
    for (const auto &c : cases) {
        const int source = c.memorized ? AddMemorized(etItem, 16, 5) : AddPendingItem();
        GiveComponents(source, {{ctText, QStringLiteral("question")}, {ctText, QStringLiteral("answer")}});
        W().NewElement(source);
        // The caption is set on the window and not stored with SetTitle, so the expected title of
        // the copy follows from what the window shows.
        W().SetWindowCaption(QLatin1String(c.caption));
        const double priority = GetElementPriority(source);
        LearnMain.Titles.clear();

        W().MIDuplicateClick();
        const int copy = W().TheElement();
        ASSERT_NE(copy, source);
        EXPECT_EQ(Db->GetParent(copy), source);
        EXPECT_EQ(Db->GetLastChild(source), copy);
        EXPECT_EQ(ComponentText(1), QStringLiteral("question"));
        // The copy's priority may differ a little from its source: with a source at 40, values
        // from 39.5 to 40.5 pass.
        EXPECT_NEAR(GetElementPriority(copy), priority, 0.5);
        ASSERT_FALSE(LearnMain.Titles.isEmpty());
        EXPECT_EQ(LearnMain.Titles.last(), QLatin1String(c.title));
        if (c.memorized) {
            const TItemInfo r = Record(copy);
            EXPECT_EQ(r.EStatus, esMemorized);
            // The due day is the last repetition plus the interval. A copy last repeated on day
            // 100 with interval 1 is due on day 101, which is tomorrow when today is day 100.
            EXPECT_EQ(r.LastRepetition + r.Interval, Db->Today() + 1) << "due tomorrow";
        } else {
            EXPECT_EQ(Db->Pending->Last(), copy) << "last in the pending queue";
            // Locate gives a position in the queue; when it equals Size, the copy was found at the
            // last place and not at an earlier one.
            EXPECT_EQ(Db->Pending->Locate(copy), Db->Pending->Size) << "once";
        }
    }
}

TEST_F(ElementCreation, PastingAnEmptyClipboardLeavesOneEmptyNewItem)
{
    QGuiApplication::clipboard()->clear();
    ShowTexts({QStringLiteral("shown")});
    const int before = Db->ItemInfoSize();
    W().PasteElement();
    EXPECT_EQ(Db->ItemInfoSize(), before + 1);
    const int added = W().TheElement();
    EXPECT_EQ(added, before + 1);
    EXPECT_EQ(Db->GetElementType(added), etItem);
    // The number of components of the new item is left open: the loop also passes when there are
    // none, but no component may hold text.
    for (int n = 1; n <= W().ComponentNo(); ++n)
        EXPECT_TRUE(ComponentText(n).isEmpty()) << n;
    // An empty clipboard is no error for the user: no message may appear.
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(ElementCreation, CopiedTextsEndWithTheElementNumberBetweenTwoRules)
{
    const int e = ShowTexts({QStringLiteral("What is 2+2?"), QStringLiteral("Four")});
    ASSERT_TRUE(W().CopyElementAsText(false));
    const QString text = QGuiApplication::clipboard()->text();
    // For element 12 the text must end with 25 equals signs, "ElNo=12", 25 more equals signs and a
    // line break of two characters.
    const QString rule(25, u'=');
    EXPECT_TRUE(text.endsWith(rule + QStringLiteral("ElNo=") + QString::number(e) + rule + QStringLiteral("\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("What is 2+2?")));
    EXPECT_TRUE(text.contains(QStringLiteral("Four")));
}

TEST_F(ElementCreation, TheElementTextFormKeepsEveryCharacterThroughCopyAndPaste)
{
    // The UTF-8 form of "東" holds the byte 0x9D, which the 8-bit code page
    // has no character for.
    const QString word = QStringLiteral("Zürich – Ελλάδα 東京");
    ShowTexts({word});
    W().CopyElementSource();
    const QString copied = QGuiApplication::clipboard()->text();
    ASSERT_TRUE(copied.startsWith(QStringLiteral("Begin Element #"))) << copied.toStdString();

    // The text is pasted into a fresh topic, so the word found there can only come from the copied
    // form and not from the source element.
    const int target = AddTopic();
    W().NewElement(target);
    ASSERT_TRUE(W().AddElementFromText(copied, true));
    // The paste fills the element that is shown; it does not go on to a new one.
    EXPECT_EQ(W().TheElement(), target);
    ASSERT_GE(W().ComponentNo(), 1);
    EXPECT_EQ(ComponentText(1), word) << "no character is lost";
    EXPECT_EQ(Messages.Shown(), 0) << "a text naming no file asks nothing";
}

// A text that names a huge element number is read like any other: the number
// is only a name in the source collection, and costs no memory.
TEST_F(ElementCreation, AHugeElementNumberInAPastedTextCostsNoMemory)
{
    const int source = ShowTexts({QStringLiteral("Far away")});
    W().CopyElementSource();
    QString text = QGuiApplication::clipboard()->text();
    const QString number = QString::number(source);
    // Without this check a changed header would make the replacement below do nothing, and the
    // test would pass with the ordinary number.
    ASSERT_TRUE(text.contains(QStringLiteral("Begin Element #") + number));
    // Replaces each place where the number follows "Element #", so the opening line and a closing
    // line of the same form still agree. With source 12, "Begin Element #12" becomes "Begin
    // Element #900000000".
    text.replace(QStringLiteral("Element #") + number, QStringLiteral("Element #900000000"));

    const int target = AddTopic();
    W().NewElement(target);
    // A peak never falls, so it is read after the target is shown; what the preparation used is
    // then already in it.
    const qint64 before = PeakVirtualKB();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(W().AddElementFromText(text, true));
    // The limit is 524288 KB, or 512 MB. A table with a single byte for each number up to
    // 900000000 would already take about 879000 KB and fail.
    EXPECT_LT(PeakVirtualKB() - before, 512 * 1024) << "kilobytes more at the peak";
    EXPECT_EQ(W().TheElement(), target);
    ASSERT_GE(W().ComponentNo(), 1);
    EXPECT_EQ(ComponentText(1), QStringLiteral("Far away"));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(ElementCreation, APastedTextNamingLocalFilesIsReadOnlyWhenAllowed)
{
    const QString text = QStringLiteral("Begin Element #7\r\nBegin Component #1\r\nType=Image\r\n"
                                        "ImageFile=/etc/hostname\r\nEnd Component #1\r\nEnd Element #7\r\n");
    const int e = ShowTexts({QStringLiteral("kept")});
    // Queued before the call, since the question about the file comes up inside
    // AddElementFromText; the refusal makes it return false.
    Messages.Answer(QStringLiteral("No"));
    EXPECT_FALSE(W().AddElementFromText(text, true));
    // The question has to name the file, so that the user knows what would be read.
    EXPECT_TRUE(Messages.Last().contains(QStringLiteral("/etc/hostname"))) << Messages.Last().toStdString();
    EXPECT_EQ(W().TheElement(), e);
    EXPECT_EQ(ComponentText(1), QStringLiteral("kept")) << "nothing was read";
}

// ---- The title editor ----

class TitleEditing : public ElementCreation {
protected:
    // Closes the editor before the base class takes its own things down. This also runs after
    // tests in which a key has already closed it, so CloseTitleEditor has to accept that none is
    // open.
    void TearDown() override
    {
        CloseTitleEditor();
        ElementCreation::TearDown();
    }
};

TEST_F(TitleEditing, TheCaptionFollowsOneLineAndEnterStoresItAsOneLine)
{
    const int e = ShowTexts({QStringLiteral("text")});
    Form->show();
    W().SetWindowCaption(QStringLiteral("Old title"));
    OpenTitleEditor(e, QStringLiteral("Old title"));
    TTitleEdit *editor = TitleEditor();
    ASSERT_NE(editor, nullptr);
    // With the whole title selected, the first typed character replaces it.
    EXPECT_EQ(editor->TitleMemo->textCursor().selectedText(), QStringLiteral("Old title")) << "all selected";
    editor->TitleMemo->setPlainText(QStringLiteral("New"));
    EXPECT_EQ(W().WindowCaption(), QStringLiteral("New"));
    editor->TitleMemo->setPlainText(QStringLiteral("New\nline"));
    // The caption keeps its last one-line value: neither "New line" nor "New. line" may appear
    // while typing.
    EXPECT_EQ(W().WindowCaption(), QStringLiteral("New")) << "a line break stops the live caption";

    LearnMain.Titles.clear();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the checks can follow at once, and the
    // event may live on the stack.
    QCoreApplication::sendEvent(editor->TitleMemo, &enter);
    // The line break is stored as a full stop and a space: "New\nline" becomes "New. line".
    EXPECT_EQ(LearnMain.Titles, QStringList{QStringLiteral("New. line")});
    EXPECT_EQ(TitleEditor(), nullptr);
}

TEST_F(TitleEditing, EscPutsTheStoredTitleBackAndStoresNothing)
{
    const int e = ShowTexts({QStringLiteral("text")});
    Db->SetTitle(e, QStringLiteral("Stored title"));
    // No title is passed here, so the editor has to start from the one stored for the element.
    OpenTitleEditor(e);
    TTitleEdit *editor = TitleEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->TitleMemo->toPlainText(), QStringLiteral("Stored title"));
    editor->TitleMemo->setPlainText(QStringLiteral("Typed"));
    LearnMain.Titles.clear();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(editor->TitleMemo, &esc);
    EXPECT_TRUE(LearnMain.Titles.isEmpty());
    // The typed text may have reached the caption while editing, so Esc has to put back the stored
    // title there as well as close the editor.
    EXPECT_EQ(W().WindowCaption(), QStringLiteral("Stored title"));
    EXPECT_EQ(TitleEditor(), nullptr);
}

TEST_F(TitleEditing, TheEditorSitsAboveAndLeftOfTheWindowButNeverOffTheScreen)
{
    const int e = ShowTexts({QStringLiteral("text")});
    const struct {
        QPoint window;
        bool atEdge;
    } cases[] = {{{0, 0}, true}, {{500, 400}, false}};
    for (const auto &c : cases) {
        Form->move(c.window);
        Form->show();
        OpenTitleEditor(e, QStringLiteral("Title"));
        TTitleEdit *editor = TitleEditor();
        ASSERT_NE(editor, nullptr);
        const QRect owner = Form->frameGeometry();
        // At the corner, subtracting the panel's width and the editor's height would give negative
        // coordinates, so both stop at 0.
        if (c.atEdge) {
            EXPECT_EQ(editor->x(), 0);
            EXPECT_EQ(editor->y(), 0);
        } else {
            // With the window's left edge at 500 and a panel 80 wide, the editor starts at 420,
            // and the title field begins where the window does.
            EXPECT_EQ(editor->x(), owner.left() - editor->ButtonPanel->sizeHint().width());
            EXPECT_EQ(editor->y(), owner.top() - editor->frameGeometry().height());
        }
        // The panel's width is added to the window's. Where the editor could move left by the same
        // amount, the right edges line up: 420 + (600 + 80) = 500 + 600.
        EXPECT_EQ(editor->width(), owner.width() + editor->ButtonPanel->sizeHint().width());
        CloseTitleEditor();
    }
}

TEST_F(TitleEditing, TheEditTitleCommandAndEscOfTheMainWindowReachTheEditor)
{
    const int e = ShowTexts({QStringLiteral("Only text")});
    W().SetWindowCaption(QStringLiteral("Only text"));
    // The command opens the editor here because three things agree: component 1 is the title
    // component, it is the current one, and its text equals the caption.
    W().TitleComponent = 1;
    W().TheCurrentComponent = 1;
    ElementTarget().Run(QStringLiteral("MITitleClick"));
    ASSERT_NE(TitleEditor(), nullptr) << "first text, current text and caption agree: the editor opens";
    EXPECT_EQ(TitleEditor()->ElementNo, e);
    // The result tells whether an editor was there to close, hence true first and false on the
    // second call.
    EXPECT_TRUE(ElementTarget().CloseTitleEditor());
    EXPECT_FALSE(ElementTarget().CloseTitleEditor()) << "none left open";
}

TEST_F(ElementCreation, ANewTaskGetsItsTaskAndTheParametersDialogSaysWhetherItWasCancelled)
{
    const struct {
        const char *button;
        TElementTarget::TTaskAdding result;
    } cases[] = {{"OK", TElementTarget::taAdded}, {"CancelBtn", TElementTarget::taCancelled}};
    for (const auto &c : cases) {
        ShowTexts({QStringLiteral("shown")});
        Messages.Answer(QLatin1String(c.button));
        EXPECT_EQ(ElementTarget().AddNewTask(), c.result) << c.button;
        const int added = W().TheElement();
        // The element and its task exist in both cases: cancelling the parameters dialog changes
        // the result of AddNewTask but does not undo the task.
        EXPECT_EQ(Db->GetElementType(added), etTask) << c.button;
        int task = 0, tasklist = 0;
        Db->GetTaskData(added, task, tasklist);
        EXPECT_GT(task, 0) << c.button;
        EXPECT_EQ(tasklist, CurrentTasklistNo) << c.button;
        // No answer is left in the queue, so the dialog did appear and took it.
        EXPECT_EQ(Messages.Pending(), 0) << c.button;
    }
}

TEST_F(ElementCreation, APredefinedLayoutReplacesOnlyComponentsThatDoNotFitItsKind)
{
    const struct {
        TComponentType own;
        bool replaced;
    } cases[] = {{ctText, true}, {ctHTM, false}};
    for (const auto &c : cases) {
        ShowComponents({{c.own, QStringLiteral("own text")}});
        W().PreparePredefinedLayout(tmpWeb, false);
        EXPECT_GE(W().CountComponentType(TComponentTypeSet{ctHTM}, true), 1) << c.own;
        // An own HTML component must remain the only one, while a plain text must not: the left
        // side is true just for the case that is not replaced.
        EXPECT_EQ(W().ComponentNo() == 1 && W().GetType(1) == c.own, !c.replaced) << c.own;
    }
}

TEST_F(ElementCreation, AnAddedPageIsANewTopicAtTheImportTargetHoldingTheHTML)
{
    const int target = AddTopic();
    // The target is set before AddPage and differs from the element shown next, so the parent
    // check below tells the two apart.
    SetImportOptions(imNode, target, CurrentConceptNo, CurrentConcept);
    ShowTexts({QStringLiteral("shown")});
    const int page = W().AddPage(QStringLiteral("<p>Imported page text</p>"), imNode, 1, tmpWeb);
    ASSERT_GT(page, 0);
    EXPECT_EQ(W().TheElement(), page);
    EXPECT_EQ(Db->GetParent(page), target);
    EXPECT_EQ(Db->GetElementType(page), etTopic);
    const int html = W().GetFirstComponent(1, TComponentTypeSet{ctHTM});
    ASSERT_GT(html, 0);
    W().RefreshElement();
    EXPECT_TRUE(W().ComponentData->GetComponentPlainText(html).contains(QStringLiteral("Imported page text")));
    EXPECT_EQ(W().ModifyStatus, 0);
}

namespace {

// A collection chooser that picks the target, and a main window that cannot
// open it.
class TTransferContents : public TLeechContents {
public:
    // An empty string stands for a chooser that was left without a choice.
    QString Target;
    QString ChooseTransferTarget() override { return Target; }
};

} // namespace

TEST_F(ElementCreation, ATransferNotesItsDateAndTargetInTheComment)
{
    TTransferContents contents;
    TContentsServices *old = SetContentsServices(&contents);
    const struct {
        const char *target;
        bool noted;
    } cases[] = {{"", false}, {"/media/other/collection.kno", true}};
    for (const auto &c : cases) {
        contents.Target = QLatin1String(c.target);
        const int e = ShowTexts({QStringLiteral("to move")});
        // Counted after ShowTexts, so that only elements added by the transfer itself could change
        // the number.
        const int elements = Db->ItemInfoSize();
        W().MITransferElementClick();
        TItemInfo r = Record(e);
        int comment = r.Comment;
        // A comment number of 0 means that the element has no comment; the registry is asked only
        // for a positive one.
        const QString text = comment > 0 ? Db->CommentRegistry->GetName(comment) : QString();
        if (c.noted) {
            // Only the first six characters of the current time text are compared, so a later part
            // that moves on between the click and this check does no harm.
            EXPECT_TRUE(text.startsWith(QStringLiteral("Transferred on ") + NowString().left(6))) << text.toStdString();
            EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nTo collection: /media/other/collection.kno")));
        } else {
            EXPECT_TRUE(text.isEmpty()) << "nothing chosen, nothing noted";
        }
        EXPECT_EQ(Db->ItemInfoSize(), elements) << "the target did not open: nothing was added here";
    }
    SetContentsServices(old);
}

TEST_F(ElementCreation, TheTaskManagerAddsTasksThroughTheWindow)
{
    ShowTexts({QStringLiteral("shown")});
    const int element = TaskElementWindow().AddNewTaskEx(QStringLiteral("Call Ann"), 5, 2);
    ASSERT_GT(element, 0);
    EXPECT_EQ(W().TheElement(), element);
    int task = 0, tasklist = 0;
    Db->GetTaskData(element, task, tasklist);
    ASSERT_GT(task, 0);
    // Mind the order: GetTaskData gives the task before the tasklist, while GetTaskDescription
    // takes the tasklist first.
    EXPECT_EQ(Db->GetTaskDescription(tasklist, task), QStringLiteral("Call Ann"));

    const struct {
        const char *button;
        bool kept;
    } cases[] = {{"OK", true}, {"CancelBtn", false}};
    for (const auto &c : cases) {
        Messages.Answer(QLatin1String(c.button));
        const int added = TaskElementWindow().AddNewTask();
        // After a cancel the returned number is not positive, unlike ElementTarget().AddNewTask(),
        // which reports a cancel by its own result value.
        EXPECT_EQ(added > 0, c.kept) << c.button;
        EXPECT_EQ(Messages.Pending(), 0) << "the parameters dialog was shown";
    }
}
