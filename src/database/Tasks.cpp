// Tasks of elements: a task element stands for a task of a tasklist. The
// element record holds the pair TasklistNo, TaskNo; the tasklist's files lie
// in the collection's tasks folder under the tasklist member's name.
#include "database/Database.h"
#include "database/CollectionSettings.h"
#include "database/FileScopes.h"

#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "platform/Exceptions.h"
#include "database/seams/PlanningServices.h"
#include "registries/Concept.h"
#include "registries/Registry.h"
#include "registries/ConceptRegistry.h"
#include "registries/TasklistRegistry.h"
#include "planning/Tasklist.h"

#include <QDir>
#include <memory>

namespace {

const QString Noname = QStringLiteral("Noname");

// A tasklist name becomes a file name in the tasks folder: it must be one
// plain name there.
bool IsValidTasklistName(const QString &name)
{
    // A lone "." would stand for the tasks folder itself, because cleanPath drops it from the end
    // of a path.
    return IsRegistryFileToken(name) && name != QLatin1String(".");
}

} // namespace

// An empty result means that the name cannot be a file of the tasks folder. Callers rely on that
// sign: AssignCurrentTasklist then gives the tasklist a new name, GetTempTasklist refuses to open
// it. Nothing is created on disk here.
QString TDatabase::TasklistPath(const QString &name)
{
    if (!IsValidTasklistName(name))
        return QString();
    const QString folder = QDir::cleanPath(DatabasePath() + QStringLiteral("/tasks"));
    const QString path = QDir::cleanPath(folder + u'/' + name);
    // This checks the cleaned path once more, independently of the name test. With the folder
    // "/c/tasks", a name "a/../../x" cleans to "/c/x" and lacks the prefix, while "a/b" keeps the
    // prefix but leaves a slash in the remainder. Both give an empty path.
    if (!path.startsWith(folder + u'/') || path.mid(folder.size() + 1).contains(u'/'))
        return QString();
    return path;
}

// Position 0 yields the name of the collection, a deleted position or an absent registry an empty
// string. Error handlers below call this while they build their messages, so it catches everything
// itself: an exception from here would leave those handlers.
QString TDatabase::TasklistName(int Posit)
{
    try {
        if (Posit == 0)
            return DatabaseName;
        if (!TasklistRegistry || TasklistRegistry->IsDeleted(Posit))
            return QString();
        return TasklistRegistry->GetName(Posit);
    } catch (...) {
        ErrorMsg(QStringLiteral("Error checking tasklist name"));
        return QString();
    }
}

QString TDatabase::CurrentTasklistName()
{
    return TasklistName(CurrentTasklistNo);
}

// Without a tasklist registry the caller gets a default record, not an error.
TTasklistRecord TDatabase::CurrentTasklistRecord()
{
    TTasklistRecord record;
    if (TTasklistRegistry *tasklists = TasklistRegistryExt()) {
        int position = CurrentTasklistNo;
        record = tasklists->GetTasklist(position);
    }
    return record;
}

// Reopens the current tasklist: the object is dropped and created anew although the number stays.
// The local copy is needed because the overload takes its argument by reference and writes to it.
void TDatabase::AssignCurrentTasklist()
{
    int posit = CurrentTasklistNo;
    AssignCurrentTasklist(posit);
}

// Makes Posit the current tasklist and loads its concept. Posit is also an output: it comes back
// as 1 when the tasklist asked for is deleted. Some paths return without opening anything, so
// callers must test Tasklist afterwards. A TTempTasklist that borrows the current tasklist must
// not live across this call, which releases that object.
void TDatabase::AssignCurrentTasklist(int &Posit)
{
    // Released before the number changes, so that an early return leaves no tasklist open instead
    // of the previous one under the new number.
    Tasklist.reset();
    CurrentTasklistNo = Posit;
    // A collection without tasklists has none to open.
    if (!TasklistRegistry || TasklistRegistry->GetLastPosition() == 0)
        return;
    if (TasklistRegistry->IsDeleted(CurrentTasklistNo)) {
        QString first = TasklistRegistry->MemberStr(1);
        ErrorMsg(QStringLiteral("Current tasklist #") + QString::number(CurrentTasklistNo)
                 + QStringLiteral(" is marked as deleted!\r\nChoosing the first tasklist in the registry instead: \r\n")
                 + u'"' + first + u'"');
        CurrentTasklistNo = 1;
    }
    Posit = CurrentTasklistNo;
    // The substitute, position 1, may be deleted as well. CurrentTasklistNo then stays at 1 with
    // no Tasklist open.
    if (TasklistRegistry->IsDeleted(CurrentTasklistNo))
        return;
    int position = CurrentTasklistNo;
    QString name = TasklistRegistry->GetName(position);
    if (TasklistPath(name).isEmpty()) {
        // A unique name may take characters that no file name holds: it is
        // drawn again until the tasks folder can hold it.
        QString renamed;
        do {
            // Each round starts from the base name again, so that MakeUnique does not build on the
            // name just refused.
            renamed = Noname;
            TasklistRegistry->MakeUnique(renamed);
        } while (TasklistPath(renamed).isEmpty());
        ErrorMsg(QStringLiteral("Tasklist registry renamed\r\nOld name: \"") + name
                 + QStringLiteral("\"\r\nNew name: \"") + renamed + u'"');
        // Only the name is mended here: the registry's own renaming would move
        // the files and make the tasklist current itself.
        TasklistRegistry->TRegistry::RenameMember(CurrentTasklistNo, renamed, false);
        name = renamed;
    }
    TTasklistRecord record;
    if (TTasklistRegistry *tasklists = TasklistRegistryExt()) {
        int at = CurrentTasklistNo;
        record = tasklists->GetTasklist(at);
    }
    // Must come before the concept is read: the check takes the record by reference and may
    // replace Concept.
    CheckTasklistRecord(CurrentTasklistNo, record);
    TasklistConceptNo = record.Concept;
    if (TConceptRegistry *concepts = ConceptRegistryExt()) {
        int conceptNo = TasklistConceptNo;
        TasklistConcept = concepts->GetConcept(conceptNo);
    } else {
        // With no concept registry the concept is blank except for its number, so that data left
        // from the previous tasklist does not linger.
        TasklistConcept = TConcept();
        TasklistConcept.Posit = TasklistConceptNo;
    }
    // The folder has to exist before the tasklist is created, since its files lie there.
    QDir().mkpath(DatabasePath() + QStringLiteral("/tasks"));
    Tasklist = PlanningServices().CreateTasklist(TasklistPath(name));
}

// Mends the concept number in Record and writes the record back only if something changed and
// TasklistNo is not 0. For example, with Concept 0, concept 1 deleted and CurrentConceptNo 4, the
// number becomes 1, then 4, and is written once. A failure is reported, not thrown, and the caller
// goes on with Record as it then stands.
void TDatabase::CheckTasklistRecord(int TasklistNo, TTasklistRecord &Record)
{
    try {
        bool changed = false;
        if (Record.Concept == 0) {
            Record.Concept = 1;
            changed = true;
        }
        // An empty concept registry cannot tell which concepts are missing, so the number is left
        // alone in that case.
        if (ConceptRegistry && ConceptRegistry->GetLastPosition() > 0 && ConceptRegistry->IsDeleted(Record.Concept)) {
            ErrorMsg(QStringLiteral("Missing tasklist concept #") + QString::number(Record.Concept));
            Record.Concept = CurrentConceptNo;
            changed = true;
        }
        if (changed && TasklistNo != 0 && TasklistRegistryExt())
            TasklistRegistryExt()->WriteTasklist(TasklistNo, Record);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying data for tasklist #") + QString::number(TasklistNo), &e);
    }
}

// The new tasklist becomes current only when AddTasklist returns a positive position; otherwise
// the one open before stays open.
void TDatabase::CreateTasklist(const QString &name)
{
    try {
        TTasklistRegistry *tasklists = TasklistRegistryExt();
        if (!tasklists)
            return;
        TTasklistRecord record;
        tasklists->InitializeTasklist(record);
        int position = tasklists->AddTasklist(record, name, false);
        if (position > 0)
            AssignCurrentTasklist(position);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating new tasklist: ") + name, &e);
    }
}

// The result is either the current tasklist, merely lent, or a new object that the caller owns.
// The pointer does not show which, so it must go back through FreeTempTasklist and never be
// deleted directly. Failures are reported here and give nullptr.
TTasklist *TDatabase::GetTempTasklist(int TasklistNo)
{
    try {
        // The open tasklist is lent out so that no second object works on the same path.
        if (TasklistNo == CurrentTasklistNo && Tasklist)
            return Tasklist.get();
        const QString path = TasklistPath(TasklistName(TasklistNo));
        if (path.isEmpty() || (TasklistRegistry && TasklistRegistry->IsDeleted(TasklistNo)))
            throw EConvertError(QStringLiteral("No tasklist #") + QString::number(TasklistNo));
        return PlanningServices().CreateTasklist(path).release();
    } catch (...) {
        ErrorMsg(QStringLiteral("Error opening a temporary tasklist"));
        return nullptr;
    }
}

// Ownership is decided by comparing with Tasklist at this moment. The current tasklist must
// therefore not change between getting and freeing: a lent pointer would no longer match and would
// be deleted a second time. The pointer is set to null, so freeing it again does nothing.
void TDatabase::FreeTempTasklist(int TasklistNo, TTasklist *&TempTasklist)
{
    try {
        if (TempTasklist && TempTasklist != Tasklist.get())
            delete TempTasklist;
        TempTasklist = nullptr;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error freeing a temporary tasklist"), &e);
    }
}

namespace {

// A temporary tasklist for the length of one operation.
class TTempTasklist {
public:
    // Construction does not fail when the tasklist cannot be opened, because GetTempTasklist
    // reports that and returns nullptr. The exception comes at the first use through * or ->.
    TTempTasklist(TDatabase &db, int tasklistNo) : FDb(db), FNo(tasklistNo), FList(db.GetTempTasklist(tasklistNo)) {}
    ~TTempTasklist() { FDb.FreeTempTasklist(FNo, FList); }
    // Two copies would both free the same tasklist.
    TTempTasklist(const TTempTasklist &) = delete;
    TTempTasklist &operator=(const TTempTasklist &) = delete;
    // Throws when the tasklist could not be opened.
    TTasklist &operator*() const
    {
        if (!FList)
            throw EFOpenError(QStringLiteral("Tasklist #") + QString::number(FNo));
        return *FList;
    }
    // Goes through operator*, so that it shares the null check.
    TTasklist *operator->() const { return &**this; }

private:
    TDatabase &FDb;
    int FNo;
    TTasklist *FList;
};

} // namespace

// Both outputs are cleared first, so a failed read looks like an element without a task.
void TDatabase::GetTaskData(int ElementNo, int &TaskNo, int &TasklistNo)
{
    TaskNo = 0;
    TasklistNo = 0;
    try {
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        TaskNo = record.TaskNo;
        TasklistNo = record.TasklistNo;
    } catch (...) {
        ErrorMsg(QStringLiteral("Error getting task data\r\n") + ElementDescription(ElementNo));
    }
}

// Keeps two things in step: the pair in the element record and the element's entry among the
// tasklist's users in the registry. Passing 0 for both numbers detaches the element.
void TDatabase::SetTaskData(int ElementNo, int TaskNo, int TasklistNo)
{
    try {
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        // An unchanged pair returns before the users are touched, so repeated calls do not
        // register the element again.
        if (record.TaskNo == TaskNo && record.TasklistNo == TasklistNo)
            return;
        // The task's description keeps its use: the task record registers
        // it with its text and gives it back when the task is deleted.
        if (record.TasklistNo != TasklistNo && TasklistRegistry) {
            // The new tasklist gets its user before the old one loses it: if adding throws, the
            // old entry and the record are still as they were. A change of task within one
            // tasklist, say from 3 to 5, skips this block.
            int added = TasklistNo;
            if (added > 0)
                TasklistRegistry->AddPositionUser(added, ElementNo);
            int removed = record.TasklistNo;
            if (removed > 0)
                TasklistRegistry->RemovePositionUser(removed, ElementNo);
        }
        record.TaskNo = TaskNo;
        record.TasklistNo = TasklistNo;
        SetItemInfo(ElementNo, record);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting task data\r\n") + ElementDescription(ElementNo), &e);
    }
}

namespace {

QString taskMessage(const QString &head, const QString &tasklist, int task)
{
    return head + QStringLiteral("\r\nTasklist=") + tasklist + QStringLiteral("\r\nTask=#") + QString::number(task);
}

} // namespace

// A failed read is reported and returns whatever info holds by then, so the result alone does not
// tell a failure from an element without a task.
TTaskInfo TDatabase::GetTaskInfo(int TasklistNo, int TaskNo)
{
    TTaskInfo info;
    // An element without a task has nothing to read (a missing record is
    // fatal to the tasklist).
    if (TasklistNo == 0 || TaskNo == 0)
        return info;
    try {
        TTempTasklist list(*this, TasklistNo);
        list->GetTaskInfo(TaskNo, info);
    } catch (const std::exception &e) {
        ErrorMsgExc(taskMessage(QStringLiteral("Error reading task info"), TasklistName(TasklistNo), TaskNo), &e);
    }
    return info;
}

// False covers both a task that is absent and a tasklist that could not be opened; only the
// message tells them apart.
bool TDatabase::TaskExists(int TasklistNo, int TaskNo)
{
    try {
        TTempTasklist list(*this, TasklistNo);
        return list->TaskExists(TaskNo);
    } catch (...) {
        ErrorMsg(taskMessage(QStringLiteral("Error locating task"), TasklistName(TasklistNo), TaskNo));
        return false;
    }
}

// This is more than a query: a task missing from the queue is added to it, yet the call still
// returns false, because the answer describes the state before the call.
bool TDatabase::TaskListed(int TasklistNo, int TaskNo)
{
    try {
        TTempTasklist list(*this, TasklistNo);
        TQueue *tasks = list->Tasks();
        if (!tasks)
            return false;
        if (tasks->InQueue(TaskNo))
            return true;
        tasks->Add(TaskNo, NotUnique);
        return false;
    } catch (...) {
        ErrorMsg(taskMessage(QStringLiteral("Error locating task"), TasklistName(TasklistNo), TaskNo));
        return false;
    }
}

// Returns 0 for everything without a usable text: no task, a failed read, or a position that the
// text registry counts as deleted. Callers need to test only for 0.
int TDatabase::GetTaskDescriptionPtr(int TasklistNo, int TaskNo)
{
    if (TasklistNo == 0 || TaskNo == 0)
        return 0;
    try {
        TTempTasklist list(*this, TasklistNo);
        const int position = list->GetDescriptionPtr(TaskNo);
        if (!TextRegistry || TextRegistry->IsDeleted(position))
            return 0;
        return position;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get task description\r\nTasklist=#") + QString::number(TasklistNo)
                        + QStringLiteral("\r\nTask=#") + QString::number(TaskNo),
                    &e);
        return 0;
    }
}

// Callers get a visible placeholder instead of an exception or an empty string. A position of 0 is
// turned into an exception so that it takes the same way out as a failed lookup.
QString TDatabase::GetTaskDescription(int TasklistNo, int TaskNo)
{
    try {
        int position = GetTaskDescriptionPtr(TasklistNo, TaskNo);
        if (position == 0 || !TextRegistry)
            throw EReadError(QStringLiteral("No description"));
        return TextRegistry->GetName(position);
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot get task description"));
        return QStringLiteral("#Wrong description#");
    }
}

// TaskNo comes before TasklistNo here, the reverse of GetTaskDescription and DeleteTask. Both are
// int, so the compiler does not notice swapped arguments.
void TDatabase::SetTaskDescription(int TaskNo, int TasklistNo, const QString &Description)
{
    if (TaskNo == 0 || TasklistNo == 0)
        return;
    try {
        TTempTasklist list(*this, TasklistNo);
        list->SetDescription(TaskNo, Description);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set task description\r\nTasklist=#") + QString::number(TasklistNo)
                        + QStringLiteral("\r\nTask=#") + QString::number(TaskNo)
                        + QStringLiteral("\r\nDescription=") + Description,
                    &e);
    }
}

// Adds the task on the tasklist's side only and returns 0 on failure. The element record does not
// learn of it until the caller passes the number to SetTaskData, as MakeTask does.
int TDatabase::AddTask(int ElementNo, int TasklistNo)
{
    try {
        TTempTasklist list(*this, TasklistNo);
        return list->AddTask(TNewTask{ElementNo, 0, 0.1, ElementTitle(ElementNo)});
    } catch (...) {
        ErrorMsg(QStringLiteral("Error adding task\r\nTasklist=") + TasklistName(TasklistNo));
        return 0;
    }
}

void TDatabase::MakeTask(int ElementNo)
{
    // Without a current tasklist (a collection without tasklists) there is
    // nothing to add the task to.
    if (!Tasklist)
        return;
    const int task = AddTask(ElementNo, CurrentTasklistNo);
    SetTaskData(ElementNo, task, CurrentTasklistNo);
}

// Removes the task but leaves the pair in the element record; DeleteAssociatedTask clears both.
void TDatabase::DeleteTask(int TasklistNo, int TaskNo)
{
    if (TasklistNo == 0 || TaskNo == 0)
        return;
    try {
        TTempTasklist list(*this, TasklistNo);
        list->Delete(TaskNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(taskMessage(QStringLiteral("Error deleting task"), TasklistName(TasklistNo), TaskNo), &e);
    }
}

// The pair is read before it is cleared, as it is the way from the element to its task. A
// half-filled pair is handled too: with task 0 and tasklist 3, DeleteTask returns at once and
// SetTaskData still detaches the element from tasklist 3.
void TDatabase::DeleteAssociatedTask(int ElementNo)
{
    try {
        int task = 0, tasklist = 0;
        GetTaskData(ElementNo, task, tasklist);
        if (task == 0 && tasklist == 0)
            return;
        DeleteTask(tasklist, task);
        SetTaskData(ElementNo, 0, 0);
    } catch (...) {
        ErrorMsg(QStringLiteral("Error deleting associated task\r\n") + ElementDescription(ElementNo));
    }
}

// TasklistNo and TaskNo serve only the error text. The work is done on the element, which is
// dismissed and becomes an etTopic.
void TDatabase::DismissTask(int ElementNo, int TasklistNo, int TaskNo)
{
    try {
        DismissElement(ElementNo);
        SetEType(ElementNo, etTopic, false, true);
    } catch (...) {
        ErrorMsg(QStringLiteral("Error deleting task\r\n") + ElementDescription(ElementNo)
                 + QStringLiteral("\r\nTasklist=") + TasklistName(TasklistNo) + QStringLiteral("\r\nTask=#")
                 + QString::number(TaskNo));
    }
}

// Works by switching the current tasklist: source to read the task, target to add the copy, source
// again to delete the original, then back to the one current before. TaskNo receives the new
// number once the original is gone.
bool TDatabase::MoveElementToTasklist(int ElementNo, int TasklistNo, int &TaskNo, int NewTasklistNo)
{
    const int remembered = CurrentTasklistNo;
    // The task's copy in the target while the move is not complete: a move
    // that fails takes it out again, so that each list stays as it was.
    int added = 0;
    try {
        int current = TasklistNo;
        AssignCurrentTasklist(current);
        if (!Tasklist)
            throw EFOpenError(QStringLiteral("Tasklist #") + QString::number(TasklistNo));
        TTaskInfo old;
        Tasklist->GetTaskInfo(TaskNo, old);
        QString description;
        int descriptionPtr = old.DescriptionPtr;
        if (TextRegistry && descriptionPtr > 0)
            description = TextRegistry->GetName(descriptionPtr);
        // The task leaves its tasklist only once the target holds it: a
        // target that cannot take it (its files do not open) loses nothing.
        current = NewTasklistNo;
        AssignCurrentTasklist(current);
        if (!Tasklist)
            throw EFOpenError(QStringLiteral("Tasklist #") + QString::number(NewTasklistNo));
        added = Tasklist->AddTask(TNewTask{ElementNo, 1.0, 1.0, description});
        if (added == 0)
            throw EWriteError(QStringLiteral("No task added to tasklist #") + QString::number(NewTasklistNo));
        TTaskInfo fresh;
        Tasklist->GetTaskInfo(added, fresh);
        TTaskInfo moved = old;
        // The copy takes over the old task's fields except this one. It keeps the description
        // position it got when it was added, because the old position is given back when the
        // original is deleted.
        moved.DescriptionPtr = fresh.DescriptionPtr;
        Tasklist->SetTaskInfo(added, moved);
        // Saved while the target is current, since switching back to the source overwrites
        // TasklistConceptNo.
        const int targetConcept = TasklistConceptNo;
        current = TasklistNo;
        AssignCurrentTasklist(current);
        if (!Tasklist)
            throw EFOpenError(QStringLiteral("Tasklist #") + QString::number(TasklistNo));
        // The deletion reports its own failure; the task is then still there.
        Tasklist->Delete(TaskNo);
        if (Tasklist->TaskExists(TaskNo))
            throw EWriteError(QStringLiteral("Task #") + QString::number(TaskNo)
                              + QStringLiteral(" stays on tasklist #") + QString::number(TasklistNo));
        TaskNo = added;
        // From here on the copy is the only task left. Clearing the number keeps the handler below
        // from deleting it if a later step throws.
        added = 0;
        SetTaskData(ElementNo, TaskNo, NewTasklistNo);
        ContentsServices().MoveElementToConcept(ElementNo, targetConcept);
        // The source is current at this point, so a move out of the remembered tasklist needs no
        // further switch. With 1 remembered and a move from 2 to 5, tasklist 1 is opened again.
        if (CurrentTasklistNo != remembered) {
            int back = remembered;
            AssignCurrentTasklist(back);
        }
        return true;
    } catch (const std::exception &e) {
        if (added > 0) {
            // The undo has its own handler, so that its failure is reported and the remembered
            // tasklist is still restored afterwards.
            try {
                int target = NewTasklistNo;
                AssignCurrentTasklist(target);
                if (Tasklist)
                    Tasklist->Delete(added);
            } catch (const std::exception &undo) {
                ErrorMsgExc(taskMessage(QStringLiteral("Error deleting task"), TasklistName(NewTasklistNo), added),
                            &undo);
            }
        }
        ErrorMsgExc(QStringLiteral("Error changing tasklist affiliation"), &e);
        if (CurrentTasklistNo != remembered) {
            int back = remembered;
            AssignCurrentTasklist(back);
        }
        return false;
    }
}

void TDatabase::RemoveTasklistUsership(int TheTasklist)
{
    try {
        if (!TasklistRegistry)
            return;
        // The users are collected into a separate queue first, so the loop does not walk the
        // registry's own list while elements are being dismissed.
        TQueue users(QString(), InMemory);
        TasklistRegistry->GetSiftedUserList(TheTasklist, users);
        if (users.Size == 0)
            return;
        TProgressBox box(Services().ElementWindow().DialogOwner());
        box.Show(QStringLiteral("Removing ") + TasklistName(TheTasklist) + QStringLiteral(" tasklist references"),
                 users.Size);
        TRecordsScope records(*this);
        // Queue items are numbered from 1.
        for (int i = 1; i <= users.Size; ++i) {
            const int element = users.GetItem(i);
            if (!IsDeleted(element)) {
                TItemInfo record;
                GetItemInfo(element, record);
                // The element record decides: a user listed in the registry whose record names
                // another tasklist is left untouched.
                if (record.TasklistNo == TheTasklist)
                    DismissTask(element, record.TasklistNo, record.TaskNo);
            }
            // Progress is shown at every twentieth element: for 45 users, at 20 and 40.
            if (i % 20 == 0)
                box.ShowDone(i);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot delete tasklist members"), &e);
    }
}

// Returns 0 when the database is not open or the tasklist gives no answer. The tasklist is fetched
// outside the try because GetTempTasklist handles its own failures; a null one throws at the ->
// below and ends as 0.
int TDatabase::TContext::GetNextTask(int tasklist)
{
    if (!FDb.Opened())
        return 0;
    TTempTasklist list(FDb, tasklist);
    try {
        return list->GetNextTask();
    } catch (...) {
        return 0;
    }
}
