// The concept editor: what it shows of a concept record, what it writes back
// and when, and the template and branch requests it answers.
#include "contents/concepts/ConceptEditor.h"
#include "ContentsFixture.h"
#include "registries/ConceptRegistry.h"
#include "registries/Registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Sets up one concept record whose values differ enough to tell the fields apart, and an editor
// loaded from it. A test changes the editor's widgets or its TheConcept copy, calls
// WriteConceptData, and compares the registry through Stored.
class ConceptEditor : public ContentsFixture {
protected:
    void SetUp() override
    {
        ContentsFixture::SetUp();
        Concepts = Db->ConceptRegistryExt();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without a registry or, below, without a record number.
        ASSERT_NE(Concepts, nullptr);
        Root = Add(1, "Chemistry");
        Hook = Add(Root, "Inbox");
        TConcept record;
        Concepts->InitConcept(record, false);
        record.TheElement = Root;
        record.Root = Root;
        record.Hook = Hook;
        record.ItemTemplate = record.TopicTemplate = record.TaskTemplate = 0;
        // More decimals than the editor shows. The text becomes 12.3457, so a priority read back
        // from the text differs from one left alone.
        record.DefaultPriority = 12.34567;
        // One mode for each check box state: amAsk is partly checked, amAlways checked, amNever
        // unchecked.
        record.TopicAutoApply = amAsk;
        record.ItemAutoApply = amAlways;
        record.SimilarAutoApply = amNever;
        Posit = Concepts->AddConcept(record, "Chemistry", false);
        ASSERT_GT(Posit, 0);
        Show();
    }
    void Show()
    {
        // GetConcept gets a copy, so Posit keeps the record's number whatever the call does with
        // its argument.
        int p = Posit;
        Editor.TheConcept = Concepts->GetConcept(p);
        Editor.Modified = false;
        Editor.DisplayConceptData();
    }
    // Reads the registry and not the editor, so a change shows here only once it has been written.
    TConcept Stored()
    {
        int p = Posit;
        return Concepts->GetConcept(p);
    }

    TConceptRegistry *Concepts = nullptr;
    TConceptEditor Editor;
    int Root = 0, Hook = 0, Posit = 0;
};

TEST_F(ConceptEditor, ShowsTheRecordWithTheBuiltInTemplateNamesForNone)
{
    EXPECT_EQ(Editor.DefaultElement->text(), Db->ElementDescription(Root));
    EXPECT_EQ(Editor.RootLabel->text(), "Chemistry");
    EXPECT_EQ(Editor.HookLabel->text(), "Inbox");
    EXPECT_EQ(Editor.ItemTemplateLabel->text(), "Classic");
    EXPECT_EQ(Editor.TopicTemplateLabel->text(), "Article");
    EXPECT_EQ(Editor.TaskTemplateLabel->text(), "Task");
    EXPECT_EQ(Editor.TopicAutoApplyCheck->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(Editor.ItemAutoApplyCheck->checkState(), Qt::Checked);
    EXPECT_EQ(Editor.SimilarAutoApplyCheck->checkState(), Qt::Unchecked);
    EXPECT_EQ(Editor.PriorityEdit->text(), "12.3457");

    const int cloze = Db->TemplateRegistry->AddMember("Cloze");
    // Changes the editor alone; the record is compared only after WriteConceptData.
    Editor.ChangeTemplate(cloze, lsConceptTaskTemplate);
    EXPECT_TRUE(Editor.Modified);
    EXPECT_EQ(Editor.TaskTemplateLabel->text(), "Cloze");
    Editor.WriteConceptData(Posit);
    EXPECT_EQ(Stored().TaskTemplate, cloze);
}

TEST_F(ConceptEditor, TypedPrioritiesAreHeldTo0To100AndTextThatIsNoNumberKeepsTheOld)
{
    // Out of range goes to the nearer limit, and a comma counts as a decimal point. Text that is
    // no number keeps the full 12.34567, not the rounded 12.3457 that was shown.
    const struct {
        const char *typed;
        double stored;
    } cases[] = {{"250", 100}, {"-3", 0}, {"abc", 12.34567}, {"7.5", 7.5}, {"7,5", 7.5}, {"", 12.34567}};
    for (const auto &c : cases) {
        Show();
        Editor.PriorityEdit->clear();
        QTest::keyClicks(Editor.PriorityEdit, c.typed);
        // For the empty text keyClicks sends no key at all; Backspace gives this case a key press
        // like the others.
        if (!*c.typed)
            QTest::keyClick(Editor.PriorityEdit, Qt::Key_Backspace);
        EXPECT_TRUE(Editor.Modified) << c.typed;
        Editor.WriteConceptData(Posit);
        EXPECT_FALSE(Editor.Modified);
        EXPECT_DOUBLE_EQ(Stored().DefaultPriority, c.stored) << c.typed;
        // Put the record back for the next case.
        TConcept r = Stored();
        // Without this, "-3" would leave 0 in the record and "abc" would then keep 0 instead of
        // 12.34567.
        r.DefaultPriority = 12.34567;
        Concepts->WriteConcept(Posit, r);
    }
}

TEST_F(ConceptEditor, OnlyAChangeMakesItWriteAndACheckBoxClickIsAChange)
{
    // Changed behind the editor's back: an unchanged editor leaves it.
    TConcept behind = Stored();
    // 50 differs from the priority the editor holds, so a write that should not happen would show.
    behind.DefaultPriority = 50;
    Concepts->WriteConcept(Posit, behind);
    Editor.WriteConceptData(Posit);
    EXPECT_DOUBLE_EQ(Stored().DefaultPriority, 50);

    QTest::mouseClick(Editor.SimilarAutoApplyCheck, Qt::LeftButton);
    EXPECT_TRUE(Editor.Modified);
    // One changed check box writes the other fields too: the 50 set above gives way to the
    // editor's own priority.
    Editor.WriteConceptData(Posit);
    const TConcept stored = Stored();
    // The priority comes back as shown, to four decimals.
    EXPECT_DOUBLE_EQ(stored.DefaultPriority, 12.3457);
    // The expected mode is taken from the box, so the test does not fix which state follows
    // unchecked; the next line makes sure that it did change.
    EXPECT_EQ(stored.SimilarAutoApply, AutoApplyOf(Editor.SimilarAutoApplyCheck->checkState()));
    EXPECT_NE(stored.SimilarAutoApply, amNever);
    EXPECT_EQ(stored.TopicAutoApply, amAsk);
    EXPECT_EQ(stored.ItemAutoApply, amAlways);
}

TEST_F(ConceptEditor, TemplateAndBranchButtonsAskWithTheirKindAndTheTreeAnswers)
{
    QList<QPair<int, int>> asked;
    // The handler is shared by all editors and the test's one refers to local variables, so the
    // old one must be put back before the test ends.
    const auto oldTemplates = TConceptEditor::OpenTemplateLink;
    TConceptEditor::OpenTemplateLink = [&](TConceptEditor &, TCallerType kind, int current) {
        asked.append({int(kind), current});
    };
    // 7 against the 0 from SetUp shows that each button passes on its own template.
    Editor.TheConcept.TopicTemplate = 7;
    Editor.TopicTemplateBtn->click();
    Editor.ItemTemplateBtn->click();
    TConceptEditor::OpenTemplateLink = oldTemplates;
    EXPECT_EQ(asked, (QList<QPair<int, int>>{{lsConceptTopicTemplate, 7}, {lsConceptItemTemplate, 0}}));
    // The handler chose nothing, so asking is enough to mark the editor as changed.
    EXPECT_TRUE(Editor.Modified);

    // The knowledge tree in link mode: accepting an element sets the hook.
    const int other = Add(1, "Physics");
    Window->NewTree();
    const auto oldTree = TConceptEditor::OpenTreeLink;
    TConceptEditor::OpenTreeLink = [&](TConceptEditor &editor, TCallerType kind, int element) {
        EXPECT_EQ(element, Hook);
        // Plays the part of the tree being opened: the editor becomes the caller that AcceptClick,
        // further down, gives the element to.
        Window->SetUpLink(kind, &editor, other, 0, 0);
    };
    Editor.HookBtn->click();
    TConceptEditor::OpenTreeLink = oldTree;
    Window->AcceptClick();
    // Only the hook may change in the editor's copy, as the request's kind says; the root stays.
    EXPECT_EQ(Editor.TheConcept.Hook, other);
    EXPECT_EQ(Editor.HookLabel->text(), "Physics");
    EXPECT_EQ(Editor.TheConcept.Root, Root);
}

} // namespace
