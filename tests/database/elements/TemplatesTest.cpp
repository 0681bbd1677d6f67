/*
 * Checks how templates are attached to elements, baked into them, replaced, deleted and repaired.
 * Real component sets are swapped for recorders through SetComponentDataMaker, so an operation
 * leaves an ordered log of calls instead of changed components. The tests compare that log with
 * the template number stored for the element, the registry's user list, the act counter and the
 * messages shown. The global TemplateOperationRunning is sampled at each recorded call, to see
 * that it is up during the work and down afterwards.
 */
#include "database/CollectionFixture.h"

#include "components/ComponentData.h"
#include "core/numeric/Queue.h"
#include "platform/Exceptions.h"
#include "registries/text/TextRegistry.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Component sets that write down what the template operations ask of them,
// each call as "<set>:<operation>[ argument]"; a set is named by the element
// it loaded ("e<n>"), "t<offset>" for a template's, "r" for the result.
class TComponentLog {
public:
    // Grows in step with FlagSeen, one entry in each per call. Some tests clear only Calls, so
    // positions in the two lists stop matching after that.
    QStringList Calls;
    // Throws from Save when set.
    bool FailSave = false;
    // TemplateOperationRunning as every call saw it.
    QList<bool> FlagSeen;
};

// Does no component work of its own. It holds a reference to the fixture's log, so no set may
// outlive the fixture.
class TRecordedComponents : public TComponentData {
public:
    TRecordedComponents(TDatabase *owner, TComponentLog &log) : TComponentData(owner), FLog(log) {}
    // Takes its name before noting the call, so loading element 5 is already logged as "e5:Load".
    bool Load(int element) override
    {
        FName = QStringLiteral("e%1").arg(element);
        return note(QStringLiteral("Load"));
    }
    // Named by the offset rather than the element, because the offset tells which template was
    // read: slot 700 gives "t700". The offset is passed by reference and left unchanged.
    bool LoadComponentData(int element, const QString &, int32_t &offset) override
    {
        FName = QStringLiteral("t%1").arg(offset);
        return note(QStringLiteral("LoadComponentData"));
    }
    // The call is noted before the throw, so a failed save still shows in the log.
    void Save(int element) override
    {
        note(QStringLiteral("Save %1").arg(element));
        if (FLog.FailSave)
            throw EWriteError(QStringLiteral("disk full"));
    }
    // The suffix " all" records withConceptAndTask, which lets a test tell a full copy of an
    // element from a copy of a template.
    void CopyData(const TComponentData &other, bool withConceptAndTask) override
    {
        note(QStringLiteral("CopyData ") + name(other) + (withConceptAndTask ? QStringLiteral(" all") : QString()));
    }
    // Only mmApplyTemplate is logged as " apply". Any other mode appears as " merge", so a further
    // mode would need its own text here to be told apart.
    void ImportContent(const TComponentData &other, TMergeMode mode) override
    {
        note(QStringLiteral("ImportContent ") + name(other)
             + (mode == mmApplyTemplate ? QStringLiteral(" apply") : QStringLiteral(" merge")));
    }
    void ClearTemplateExtras(bool) override { note(QStringLiteral("ClearTemplateExtras")); }
    void AddComponents(const TComponentData &other) override { note(QStringLiteral("AddComponents ") + name(other)); }
    void RegisterObjects() override { note(QStringLiteral("RegisterObjects")); }
    void UnRegisterObjects() override { note(QStringLiteral("UnRegisterObjects")); }

private:
    // The cast is unchecked. It holds because the maker installed by the fixture creates sets of
    // this type only.
    static QString name(const TComponentData &data)
    {
        return static_cast<const TRecordedComponents &>(data).FName;
    }
    // Samples the flag at the moment of the call. It returns true so that both load methods can
    // pass the result on as success.
    bool note(const QString &call)
    {
        FLog.Calls << FName + u':' + call;
        FLog.FlagSeen << TemplateOperationRunning;
        return true;
    }
    TComponentLog &FLog;
    // A set that never loads anything keeps this name, which is how the result set is recognised
    // in the log.
    QString FName = QStringLiteral("r");
};

class Templates : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        // The lambda captures this fixture, and the maker it replaces is kept so that TearDown can
        // put it back.
        FOldMaker = SetComponentDataMaker(
            [this](TDatabase *owner) { return std::make_unique<TRecordedComponents>(owner, Log); });
        TopicTemplate = Db->TemplateRegistryExt()->AddPredefinedTemplate(tmpWeb);
        ItemTemplate = Db->TemplateRegistryExt()->AddPredefinedTemplate(tmpWebItem);
        Db->TemplateRegistry->SetFormat(ItemTemplate, 1);
        // The slots come back as offsets when a template is loaded. They must differ, or the log
        // could not tell the two templates apart.
        Db->TemplateRegistry->SetSlot(TopicTemplate, 700);
        Db->TemplateRegistry->SetSlot(ItemTemplate, 900);
    }
    // Without this, the installed maker would keep pointing to a destroyed fixture when the next
    // test runs.
    void TearDown() override { SetComponentDataMaker(std::move(FOldMaker)); }
    int Add(TElementType type = etTopic) { return Db->AddNewElement(-1, 1, dmOnNode, type); }
    QList<int> Users(int member)
    {
        TQueue users(QString(), InMemory);
        Db->TemplateRegistry->GetFullUserList(member, users);
        QList<int> list;
        for (int i = 1; i <= users.Size; ++i)
            list << users.GetItem(i);
        return list;
    }

    TComponentLog Log;
    int TopicTemplate = 0, ItemTemplate = 0;

private:
    TComponentDataMaker FOldMaker;
};

TEST_F(Templates, PredefinedTemplatesAreAddedOnce)
{
    EXPECT_EQ(Db->TemplateRegistryExt()->AddPredefinedTemplate(tmpWeb), TopicTemplate);
    // GetName is handed a copy, so the fixture's template number stays as it is whatever the call
    // does with its argument.
    int position = TopicTemplate;
    EXPECT_EQ(Db->TemplateRegistry->GetName(position), QStringLiteral("Article"));
    position = ItemTemplate;
    EXPECT_EQ(Db->TemplateRegistry->GetName(position), QStringLiteral("Item"));
    EXPECT_EQ(Db->TemplateRegistryExt()->AddPredefinedTemplate(tmpNone), 0);
    EXPECT_EQ(PredefinedTemplateName(tmpVideoTopic), QStringLiteral("Video"));
    EXPECT_EQ(PredefinedTemplateName(17), QString());
}

// The act counter goes 1 for attaching, still 1 for the same template again, 2 for the change to
// the item template and 3 for detaching. References differ here: setting the same one again is
// counted.
TEST_F(Templates, SettingATemplateMovesTheUse)
{
    const int e = Add();
    // With the window present and showing e, attaching the template also reports it there as used.
    Doubles.ElementWindow.Present = true;
    Doubles.ElementWindow.Element = e;
    SubsetOperationRecord.NOActs = 0;
    Db->SetTemplate(e, TopicTemplate);
    EXPECT_EQ(Db->GetTemplate(e), TopicTemplate);
    EXPECT_EQ(Users(TopicTemplate), (QList<int>{e}));
    EXPECT_EQ(SubsetOperationRecord.NOActs, 1);
    EXPECT_EQ(Doubles.ElementWindow.TemplatesUsed, (QList<int>{TopicTemplate}));
    // The present template again: no use moves, nothing counts.
    Db->SetTemplate(e, TopicTemplate);
    EXPECT_EQ(Users(TopicTemplate), (QList<int>{e}));
    EXPECT_EQ(SubsetOperationRecord.NOActs, 1);
    Db->SetTemplate(e, ItemTemplate);
    EXPECT_TRUE(Users(TopicTemplate).isEmpty());
    EXPECT_EQ(Users(ItemTemplate), (QList<int>{e}));
    Db->TemplateOperation(e, 0, noDetachTemplate);
    EXPECT_EQ(Db->GetTemplate(e), 0);
    EXPECT_TRUE(Users(ItemTemplate).isEmpty());
    EXPECT_EQ(SubsetOperationRecord.NOActs, 3);
    // Attaching and detaching change numbers and user lists only, so no component set is loaded or
    // saved.
    EXPECT_TRUE(Log.Calls.isEmpty());
    // A deleted element has no template.
    Db->SetTemplate(e, TopicTemplate);
    ASSERT_TRUE(Db->DeleteNode(e));
    EXPECT_EQ(Db->GetTemplate(e), 0);
    EXPECT_TRUE(Users(TopicTemplate).isEmpty());
    CheckInvariants();
}

TEST_F(Templates, ImposingBakesTheTemplateIn)
{
    const int e = Add();
    Db->SetTemplate(e, TopicTemplate);
    SubsetOperationRecord.NOActs = 0;
    // Template 0 here means the one the element already uses, which is why t700 appears in the
    // log.
    Db->TemplateOperation(e, 0, noImposeTemplate);
    // The result starts as a copy of the template, then takes the element's content in apply mode,
    // and is saved before any object is registered. The new set is registered before the old one
    // is unregistered.
    EXPECT_EQ(Log.Calls, (QStringList{"e" + QString::number(e) + ":Load", "t700:LoadComponentData", "r:CopyData t700",
                                      "r:ImportContent e" + QString::number(e) + " apply", "r:ClearTemplateExtras",
                                      "r:Save " + QString::number(e), "r:RegisterObjects",
                                      "e" + QString::number(e) + ":UnRegisterObjects"}));
    // No call may have seen the flag down, and the next line checks that it was lowered at the
    // end.
    EXPECT_FALSE(Log.FlagSeen.contains(false));
    EXPECT_FALSE(TemplateOperationRunning);
    EXPECT_EQ(Db->GetTemplate(e), 0);
    EXPECT_TRUE(Users(TopicTemplate).isEmpty());
    // One element changed, counted once.
    EXPECT_EQ(SubsetOperationRecord.NOActs, 1);
}

// The element has no template and none is passed, so imposing ends silently before anything is
// loaded or counted.
TEST_F(Templates, ImposingWithoutAnyTemplateDoesNothing)
{
    const int e = Add();
    SubsetOperationRecord.NOActs = 0;
    Db->TemplateOperation(e, 0, noImposeTemplate);
    EXPECT_TRUE(Log.Calls.isEmpty());
    EXPECT_EQ(SubsetOperationRecord.NOActs, 0);
}

// The two operations start from opposite sides. Replacing copies the template and merges the
// element's content into it, while adding copies the whole element and appends the template's
// components.
TEST_F(Templates, ReplacingAndAddingBuildOnTheRightSet)
{
    const int e = Add();
    const QString en = QString::number(e);
    Db->TemplateOperation(e, TopicTemplate, noReplaceTemplate);
    // mid(2, ...) skips the two load calls at the front, leaving the steps that build the result.
    EXPECT_EQ(Log.Calls.mid(2, 2), (QStringList{"r:CopyData t700", "r:ImportContent e" + en + " merge"}));
    Log.Calls.clear();
    Db->TemplateOperation(e, TopicTemplate, noAddTemplate);
    EXPECT_EQ(Log.Calls.mid(2, 3), (QStringList{"r:CopyData e" + en + " all", "r:AddComponents t700", "r:Save " + en}));
    // Neither changes the template the element uses.
    EXPECT_EQ(Db->GetTemplate(e), 0);
}

TEST_F(Templates, ItemTemplatesStayWithItems)
{
    const int topic = Add(), item = Add(etItem);
    // A mismatch is refused in both directions: item template on a topic, then topic template on
    // an item. Neither gets as far as loading a set.
    Db->TemplateOperation(topic, ItemTemplate, noReplaceTemplate);
    Db->TemplateOperation(item, TopicTemplate, noAddTemplate);
    EXPECT_TRUE(Log.Calls.isEmpty());
    Db->TemplateOperation(item, ItemTemplate, noReplaceTemplate);
    EXPECT_TRUE(Log.Calls.contains("t900:LoadComponentData"));
    // Imposing applies whatever the template's kind.
    Log.Calls.clear();
    Db->TemplateOperation(topic, ItemTemplate, noImposeTemplate);
    EXPECT_TRUE(Log.Calls.contains("r:Save " + QString::number(topic)));
}

// Unlike imposing, replacing with no template available tells the user, and it too stops before
// any loading.
TEST_F(Templates, MergingWithNoTemplateIsRefused)
{
    const int e = Add();
    Db->TemplateOperation(e, 0, noReplaceTemplate);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Cannot merge with empty template"));
    EXPECT_TRUE(Log.Calls.isEmpty());
}

// The exception thrown by Save does not leave TemplateOperation but becomes a message.
// Registration comes after saving, so the objects of an unsaved result are never registered.
TEST_F(Templates, AFailedOperationLowersTheFlag)
{
    const int e = Add();
    Log.FailSave = true;
    Db->TemplateOperation(e, TopicTemplate, noAddTemplate);
    EXPECT_FALSE(TemplateOperationRunning);
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Error adding component data for element ")));
    EXPECT_FALSE(Log.Calls.contains("r:RegisterObjects"));
}

TEST_F(Templates, DeletingATemplateImposesItOnItsLiveUsers)
{
    const int a = Add(), b = Add(), gone = Add();
    for (int e : {a, b, gone})
        Db->SetTemplate(e, TopicTemplate);
    // Deleted before the template, so this element is no longer a live user and must not be saved
    // again below.
    ASSERT_TRUE(Db->DeleteNode(gone));
    ASSERT_TRUE(Db->TemplateRegistry->DeleteMember(TopicTemplate, false));
    EXPECT_EQ(Db->GetTemplate(a), 0);
    EXPECT_EQ(Db->GetTemplate(b), 0);
    EXPECT_TRUE(Db->TemplateRegistry->IsDeleted(TopicTemplate));
    // Without a question the template's looks are kept: the live users get
    // its components as their own.
    EXPECT_EQ(Log.Calls.filter(QStringLiteral(":Save ")),
              (QStringList{"r:Save " + QString::number(a), "r:Save " + QString::number(b)}));
    CheckInvariants();
}

TEST_F(Templates, RemovingUsershipCanImpose)
{
    const int a = Add(), b = Add();
    Db->SetTemplate(a, TopicTemplate);
    Db->SetTemplate(b, TopicTemplate);
    // With true as the second argument the elements are not just detached: each one first gets the
    // template's components saved as its own.
    Db->RemoveTemplateUsership(TopicTemplate, true);
    EXPECT_EQ(Db->GetTemplate(a), 0);
    EXPECT_EQ(Db->GetTemplate(b), 0);
    EXPECT_EQ(Log.Calls.filter(QStringLiteral(":Save ")),
              (QStringList{"r:Save " + QString::number(a), "r:Save " + QString::number(b)}));
}

// The position is passed in and out. The result is true only when another template was put in its
// place, so false can mean a good position, an empty one, or one that was cleared.
TEST_F(Templates, CheckingRepairsAStoredTemplatePosition)
{
    QString errors;
    int posit = 0;
    EXPECT_FALSE(Db->CheckTemplate(posit, tmpWeb, errors, QStringLiteral("topic")));
    posit = TopicTemplate;
    EXPECT_FALSE(Db->CheckTemplate(posit, tmpWeb, errors, QStringLiteral("topic")));
    EXPECT_EQ(posit, TopicTemplate);
    EXPECT_TRUE(errors.isEmpty());
    // Beyond the registry: the built-in template of that kind takes its place.
    posit = 500;
    EXPECT_TRUE(Db->CheckTemplate(posit, tmpWebItem, errors, QStringLiteral("item")));
    EXPECT_EQ(posit, ItemTemplate);
    // Each repair appends a line starting with a line break, built from the caller's word "item"
    // and the name of the replacement.
    EXPECT_EQ(errors, QStringLiteral("\r\nMissing item template replaced with \"Item\""));
    // A deleted member is replaced the same way, the built-in one made anew
    // (possibly in the freed position).
    ASSERT_TRUE(Db->TemplateRegistry->DeleteMember(TopicTemplate, false));
    ASSERT_TRUE(Db->TemplateRegistry->IsDeleted(TopicTemplate));
    posit = TopicTemplate;
    EXPECT_TRUE(Db->CheckTemplate(posit, tmpWeb, errors, QStringLiteral("topic")));
    // Checks only that the position is live and not which number it is, because the new template
    // may have taken the freed place.
    EXPECT_FALSE(Db->TemplateRegistry->IsDeleted(posit));
    int named = posit;
    EXPECT_EQ(Db->TemplateRegistry->GetName(named), QStringLiteral("Article"));
    // The item message from the earlier repair is still in front, so only the end of the text is
    // compared.
    EXPECT_TRUE(errors.endsWith(QStringLiteral("\r\nMissing topic template replaced with \"Article\"")));
    // Without a built-in kind the position is cleared.
    posit = 500;
    errors.clear();
    EXPECT_FALSE(Db->CheckTemplate(posit, tmpNone, errors, QStringLiteral("topic")));
    EXPECT_EQ(posit, 0);
}

} // namespace
