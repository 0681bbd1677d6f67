/*
 * Checks that an element, its task, the tasklist holding it and the task's description stay in
 * step as tasks are created, replaced, moved and removed. The fixture's planning double keeps the
 * tasks in memory, so a test acts through Db and then compares the element record with the store
 * and with the users in the tasklist and text registries. SetUp leaves two tasklists, with Work
 * current, and new task elements join that one. Other tests cover the choice, naming and renaming
 * of the current tasklist.
 */
#include "database/CollectionFixture.h"
#include "support/ServiceDoubles.h"
#include "database/TasklistDouble.h"

#include "core/dialogs/ComboBoxes.h"
#include "registries/Registry.h"
#include "registries/TasklistRegistry.h"

#include <QComboBox>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// Notes the elements the window is told to show, so a test can check them without a real window.
class TShowingElementWindow : public TNullElementWindow {
public:
    QList<int> Shown;
    void NewElement(int element) override { Shown << element; }
};

class Tasks : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        Work = AddTasklist(QStringLiteral("Work"));
        Home = AddTasklist(QStringLiteral("Home"));
        // A copy is passed, so Work keeps its number even if the call changes its argument.
        int current = Work;
        Db->AssignCurrentTasklist(current);
    }
    int AddTasklist(const QString &name)
    {
        TTasklistRecord record;
        Db->TasklistRegistryExt()->InitializeTasklist(record);
        return Db->TasklistRegistryExt()->AddTasklist(record, name, false);
    }
    TItemInfo Record(int element)
    {
        TItemInfo record;
        Db->GetItemInfo(element, record);
        return record;
    }
    // Goes through the collection's own path for the name, which is the key under which the double
    // stored the tasks when the collection opened that tasklist.
    TTaskStore &Store(const QString &name) { return Planning.Store(Db->TasklistPath(name)); }
    bool UsesTasklist(int element, int tasklist) { return Db->TasklistRegistry->IsRegistered(tasklist, element, false); }

    // Constructed with the fixture, before SetUp runs, so the collection created there already
    // gets its tasklists from the double.
    TMemoryPlanning Planning;
    int Work = 0, Home = 0;
};

TEST_F(Tasks, ATaskElementJoinsTheCurrentTasklistAndLeavesItWhenItStopsBeingATask)
{
    const int e = Db->AddNewTypedElement(-1, 1, dmOnNode, etTask);
    ASSERT_GT(e, 0);
    const TItemInfo joined = Record(e);
    EXPECT_EQ(joined.TasklistNo, Work);
    ASSERT_GT(joined.TaskNo, 0);
    TTaskStore &work = Store(QStringLiteral("Work"));
    ASSERT_TRUE(work.Tasks.contains(joined.TaskNo));
    EXPECT_EQ(work.Tasks[joined.TaskNo].ElementNo, e);
    EXPECT_DOUBLE_EQ(work.Tasks[joined.TaskNo].Time, 0.1);
    EXPECT_TRUE(UsesTasklist(e, Work));
    EXPECT_TRUE(Db->TaskExists(Work, joined.TaskNo));
    // Fetched while the task exists: once the element becomes a topic the task is gone, and the
    // number is still needed to check that the element no longer uses the text.
    const int description = Db->GetTaskDescriptionPtr(Work, joined.TaskNo);
    EXPECT_GT(description, 0);

    // Leaving the task type has to undo all the links made above: the numbers in the record, the
    // task in the store, and the element's use of both the tasklist and the description.
    Db->SetEType(e, etTopic, false, false);
    const TItemInfo left = Record(e);
    EXPECT_EQ(left.EType, etTopic);
    EXPECT_EQ(left.TasklistNo, 0);
    EXPECT_EQ(left.TaskNo, 0);
    EXPECT_FALSE(work.Tasks.contains(joined.TaskNo));
    EXPECT_FALSE(UsesTasklist(e, Work));
    EXPECT_FALSE(Db->TextRegistry->IsRegistered(description, e, false));
    CheckInvariants();
}

// The description of a task is used by its task record: giving the element a
// new task leaves the old one's description its use until that task goes.
TEST_F(Tasks, ANewTaskLeavesTheOldTasksDescriptionItsUse)
{
    const int e = Db->AddNewTypedElement(-1, 1, dmOnNode, etTask);
    const int first = Record(e).TaskNo;
    const int old = Db->GetTaskDescriptionPtr(Work, first);
    ASSERT_GT(old, 0);
    // The count is remembered and compared later, since the test does not assume that the task is
    // the text's only user.
    const int oldUses = Db->TextRegistry->GetUserCount(old);
    ASSERT_GT(oldUses, 0);
    // Added straight to the open tasklist, so the element has two tasks for a while and its record
    // still names the first one until SetTaskData switches it.
    const int second = Db->Tasklist->AddTask(TNewTask{e, 1.0, 1.0, QStringLiteral("Read the second chapter")});
    const int fresh = Db->GetTaskDescriptionPtr(Work, second);
    ASSERT_GT(fresh, 0);
    ASSERT_NE(fresh, old);

    Db->SetTaskData(e, second, Work);
    EXPECT_EQ(Record(e).TaskNo, second);
    EXPECT_FALSE(Db->TextRegistry->IsDeleted(old));
    EXPECT_EQ(Db->TextRegistry->GetUserCount(old), oldUses);
    EXPECT_EQ(Db->TextRegistry->GetUserCount(fresh), 1);

    // The old task goes: its description with it, the new one stays.
    Db->DeleteTask(Work, first);
    // The old text disappears only if the deleted task was its last user. With a count of 1 it
    // must be gone, with more it must remain.
    EXPECT_EQ(Db->TextRegistry->IsDeleted(old), oldUses == 1);
    EXPECT_EQ(Db->TextRegistry->GetUserCount(fresh), 1);
    EXPECT_TRUE(Db->TextRegistry->IsRegistered(fresh, e, false));
    EXPECT_EQ(Db->GetTaskDescription(Work, second), QStringLiteral("Read the second chapter"));
}

TEST_F(Tasks, DeletingATaskElementDeletesItsTask)
{
    const int e = Db->AddNewTypedElement(-1, 1, dmOnNode, etTask);
    // Read before the deletion, as the number is needed afterwards to look in the store.
    const int task = Record(e).TaskNo;
    ASSERT_TRUE(Db->DeleteNode(e));
    EXPECT_FALSE(Store(QStringLiteral("Work")).Tasks.contains(task));
    EXPECT_FALSE(UsesTasklist(e, Work));
    CheckInvariants();
}

TEST_F(Tasks, ADeletedCurrentTasklistGivesWayToTheFirst)
{
    const int gone = Db->TasklistRegistry->AddDeletedMember();
    // Set before closing, so the deleted tasklist is the one the collection finds as current when
    // it is opened again.
    CurrentTasklistNo = gone;
    Db->CloseDatabase();
    // Emptied so that the messages checked below can only come from the reopening.
    Messages.Texts.clear();
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Current tasklist #%1 is marked as deleted!").arg(gone)));
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Choosing the first tasklist in the registry instead")));
    // Member 1 is the tasklist named "Tasks" that the collection has besides the two added in
    // SetUp.
    EXPECT_EQ(CurrentTasklistNo, 1);
    EXPECT_EQ(Db->CurrentTasklistName(), QStringLiteral("Tasks"));
    ASSERT_NE(Db->Tasklist, nullptr);
    EXPECT_EQ(Db->Tasklist->Path(), Db->TasklistPath(QStringLiteral("Tasks")));
    EXPECT_EQ(Db->CurrentTasklistRecord().Concept, 1);
    CheckInvariants();
}

TEST_F(Tasks, NamesThatCannotBeFileNamesInTheTasksFolderAreRenamedNoname)
{
    for (const QString &bad : {QStringLiteral("a:b"), QStringLiteral(".."), QStringLiteral("."),
                               QStringLiteral("sub/list"), QStringLiteral("back\\slash"), QStringLiteral("tab\tname")}) {
        SCOPED_TRACE(bad.toStdString());
        int posit = AddTasklist(QStringLiteral("placeholder"));
        // The member is created under an acceptable name and then renamed directly in the
        // registry. The bad name is thus met only when the tasklist becomes current, and that step
        // replaces it.
        Db->TasklistRegistry->RenameMember(posit, bad, false);
        Messages.Texts.clear();
        Db->AssignCurrentTasklist(posit);
        EXPECT_TRUE(Messages.Showed(QStringLiteral("Tasklist registry renamed")));
        const QString name = Db->CurrentTasklistName();
        // Only the beginning is compared, because later rounds find the plain name taken and need
        // a different one.
        EXPECT_TRUE(name.startsWith(QStringLiteral("Noname"))) << name.toStdString();
        ASSERT_NE(Db->Tasklist, nullptr);
        EXPECT_EQ(Db->Tasklist->Path(), Db->DatabasePath() + QStringLiteral("/tasks/") + name);
    }
    // A new tasklist of such a name is renamed as it becomes current.
    Messages.Texts.clear();
    Db->CreateTasklist(QStringLiteral("../../outside"));
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Old name: \"../../outside\"")));
    EXPECT_TRUE(Db->CurrentTasklistName().startsWith(QStringLiteral("Noname")));
    EXPECT_TRUE(Db->Tasklist->Path().startsWith(Db->DatabasePath() + QStringLiteral("/tasks/Noname")));
    // Every Noname is a different member, named so that the tasks folder can
    // hold it.
    int first = 0;
    EXPECT_TRUE(Db->TasklistRegistry->FindPosition(QStringLiteral("Noname"), first));
    QStringList nonames;
    for (int p = 1; p <= Db->TasklistRegistry->LastPosition; ++p) {
        // A copy is passed, so the loop counter is unaffected if the call changes its argument.
        int at = p;
        const QString name = Db->TasklistRegistry->GetName(at);
        if (name.startsWith(QStringLiteral("Noname"))) {
            EXPECT_FALSE(Db->TasklistPath(name).isEmpty()) << name.toStdString();
            nonames << name;
        }
    }
    // Six from the bad names in the loop and one from CreateTasklist. The size stays 7 after
    // duplicates are removed, which proves the names differ.
    EXPECT_EQ(nonames.size(), 7);
    nonames.removeDuplicates();
    EXPECT_EQ(nonames.size(), 7);
    // An empty path is the answer for a name the tasks folder cannot hold. A space or a digit in
    // the name is no obstacle.
    EXPECT_TRUE(Db->TasklistPath(QStringLiteral("../x")).isEmpty());
    EXPECT_TRUE(Db->TasklistPath(QString()).isEmpty());
    EXPECT_FALSE(Db->TasklistPath(QStringLiteral("Chores 2")).isEmpty());
}

TEST_F(Tasks, ATaskMissingFromTheQueueIsListedOnTheFirstAsk)
{
    const int e = Db->AddNewTypedElement(-1, 1, dmOnNode, etTask);
    const int task = Record(e).TaskNo;
    TTaskStore &work = Store(QStringLiteral("Work"));
    // Only the queue entry goes, the task's record stays in the store.
    work.Order.Remove(task);
    // The first ask answers false but puts the task back in the queue, so the second answers true.
    // The size of 1 shows it was added once.
    EXPECT_FALSE(Db->TaskListed(Work, task));
    EXPECT_TRUE(Db->TaskListed(Work, task));
    EXPECT_EQ(work.Order.Size, 1);
}

TEST_F(Tasks, NamesOfTasklists)
{
    // Number 0 stands for no tasklist and yields the collection's own name.
    EXPECT_EQ(Db->TasklistName(0), Db->DatabaseName);
    EXPECT_EQ(Db->TasklistName(Home), QStringLiteral("Home"));
    EXPECT_EQ(Db->CurrentTasklistName(), QStringLiteral("Work"));
    // The name is already taken, so the new tasklist gets another one that still works as a file
    // name.
    Db->CreateTasklist(QStringLiteral("Home"));
    const QString unique = Db->CurrentTasklistName();
    EXPECT_NE(unique, QStringLiteral("Home"));
    EXPECT_FALSE(Db->TasklistPath(unique).isEmpty());
    // There is no task 0, so a fixed text comes back and a message is shown.
    EXPECT_EQ(Db->GetTaskDescription(Work, 0), QStringLiteral("#Wrong description#"));
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Cannot get task description")));
}

TEST_F(Tasks, MovingATaskKeepsItsRecordAndItsDescription)
{
    const int e = Db->AddNewTypedElement(-1, 1, dmOnNode, etTask);
    Db->SetTitle(e, QStringLiteral("Write the report"));
    int task = Record(e).TaskNo;
    TTaskStore &work = Store(QStringLiteral("Work"));
    TTaskInfo info = work.Tasks[task];
    // The values differ from those a new task gets, which shows that the record itself was carried
    // over. The double stamps new tasks with introduction date 44000, so finding 44100 after the
    // move cannot come from a fresh task.
    info.Value = 7.5;
    info.Time = 2.25;
    info.Deadline = 45000;
    info.IntroductionDate = 44100;
    work.Tasks[task] = info;
    const QString description = Db->GetTaskDescription(Work, task);

    // The move writes the task's new number into its argument, so the old one is kept here. Each
    // store counts its tasks by itself and both numbers may be equal, which is why the checks name
    // the store.
    const int oldTask = task;
    ASSERT_TRUE(Db->MoveElementToTasklist(e, Work, task, Home));
    EXPECT_FALSE(work.Tasks.contains(oldTask));
    TTaskStore &home = Store(QStringLiteral("Home"));
    ASSERT_TRUE(home.Tasks.contains(task));
    const TTaskInfo moved = home.Tasks[task];
    EXPECT_EQ(moved.ElementNo, e);
    EXPECT_DOUBLE_EQ(moved.Value, 7.5);
    EXPECT_DOUBLE_EQ(moved.Time, 2.25);
    EXPECT_DOUBLE_EQ(moved.Deadline, 45000);
    EXPECT_DOUBLE_EQ(moved.IntroductionDate, 44100);
    EXPECT_EQ(Db->GetTaskDescription(Home, task), description);
    EXPECT_EQ(Record(e).TasklistNo, Home);
    EXPECT_EQ(Record(e).TaskNo, task);
    EXPECT_TRUE(UsesTasklist(e, Home));
    EXPECT_FALSE(UsesTasklist(e, Work));
    // Moving a task to another tasklist does not make that tasklist current.
    EXPECT_EQ(CurrentTasklistNo, Work);
    CheckInvariants();
}

TEST_F(Tasks, RemovingATasklistDismissesItsTasks)
{
    const int a = Db->AddNewTypedElement(-1, 1, dmOnNode, etTask);
    const int b = Db->AddNewTypedElement(-1, 1, dmOnNode, etTask);
    const int other = Db->AddNewTypedElement(-1, 1, dmOnNode, etTask);
    int task = Record(other).TaskNo;
    // Moved away first, so this element shows that only the users of the removed tasklist are
    // affected.
    ASSERT_TRUE(Db->MoveElementToTasklist(other, Work, task, Home));
    // The elements stay but turn into topics without a tasklist, and their tasks leave the store.
    Db->RemoveTasklistUsership(Work);
    for (int e : {a, b}) {
        EXPECT_EQ(Record(e).EType, etTopic);
        EXPECT_EQ(Record(e).TasklistNo, 0);
        EXPECT_FALSE(UsesTasklist(e, Work));
    }
    EXPECT_EQ(Record(other).EType, etTask);
    EXPECT_EQ(Record(other).TasklistNo, Home);
    EXPECT_TRUE(Store(QStringLiteral("Work")).Tasks.isEmpty());
    CheckInvariants();
}

TEST_F(Tasks, TheTaskManagersTasklistBoxMakesTheChosenTasklistCurrent)
{
    const int e = Db->AddNewTypedElement(-1, 1, dmOnNode, etTask);
    int task = Record(e).TaskNo;
    // Puts the element's task into Home as its only one, so it is the task found first when Home
    // becomes current.
    ASSERT_TRUE(Db->MoveElementToTasklist(e, Work, task, Home));
    TShowingElementWindow window;
    TElementWindowServices *old = Services().SetElementWindow(&window);

    QComboBox box;
    box.setEditable(true);
    box.addItem(QStringLiteral("Work"), Work);
    box.addItem(QStringLiteral("Home"), Home);
    // The role tells the key handler what a choice in this box means, so it must be set before the
    // key press.
    SetComboRole(&box, crTaskManagerTask);
    // Two lower-case letters are enough: Return completes them to the entry "Home", whose tag is
    // the tasklist's number.
    box.setEditText(QStringLiteral("ho"));
    int key = Qt::Key_Return;
    ComboKeyPress(&box, key);

    EXPECT_EQ(CurrentTasklistNo, Home);
    EXPECT_EQ(Db->CurrentTasklistName(), QStringLiteral("Home"));
    EXPECT_EQ(box.currentText(), QStringLiteral("Home"));
    EXPECT_EQ(ComboTag(&box), Home);
    EXPECT_EQ(window.Shown, QList<int>{e});
    // The window is a local object, so the former one is put back before it goes out of scope.
    Services().SetElementWindow(old);
}

} // namespace
