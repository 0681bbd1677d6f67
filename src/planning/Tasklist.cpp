/*
 * Keeps a prioritised list of tasks in two files: ".dat" holds fixed-size records addressed by
 * position from 1, and ".ptr" holds the queue FTasks, which lists those positions in working
 * order. A record stores only a pointer to its description; the text itself lives in the
 * database's text registry, so reading or changing a description needs an open database. Record
 * access goes through ReadRecord and WriteRecord, which throw on failure, while the methods built
 * on them mostly catch, show a message and return a fallback value. Nested operations share one
 * open data file through TTaskFiles. Repair, export and import walk FTasks or a text file on top
 * of these calls, and IntegrateTask places an imported task in a named list, creating the list if
 * needed.
 */
#include "planning/Tasklist.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"
#include "core/Shell.h"
#include "core/numeric/Queue.h"
#include "core/text/TextFiles.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "mainwindow/MainServices.h"
#include "planning/TaskElements.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"
#include "registries/Registry.h"
#include "registries/TasklistRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Null when no database is open, so callers test the result before using it.
TRegistry *texts()
{
    TDatabase *db = Database();
    return db ? db->TextRegistry : nullptr;
}

QString num(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

} // namespace

// Fields are placed by explicit offset, not by copying the struct, because the layout is packed:
// the function byte at 48 pushes the half-time to the unaligned offset 49, and the last field ends
// at byte 57. Any change here must be mirrored in ReadTaskRecord, or existing files are misread.
// Unused is written back too, so a read followed by a write keeps its bytes.
QByteArray WriteTaskRecord(const TTaskInfo &t)
{
    QByteArray b(TaskRecordSize, '\0');
    char *p = b.data();
    PutLE<int32_t>(p, t.ElementNo);
    PutLE<int32_t>(p + 4, t.DescriptionPtr);
    PutLEDouble(p + 8, t.IntroductionDate);
    PutLEDouble(p + 16, t.Unused);
    PutLEDouble(p + 24, t.Value);
    PutLEDouble(p + 32, t.Time);
    PutLEDouble(p + 40, t.Deadline);
    p[48] = static_cast<char>(t.DeadlineFunction);
    PutLEDouble(p + 49, t.HalfTime);
    return b;
}

// The order of the braces follows TTaskParams, where the function comes before the deadline, and
// not the order of the record.
TTaskParams TaskParamsOf(const TTaskInfo &info)
{
    return TTaskParams{info.Value, info.Time, static_cast<TDeadlineFunction>(info.DeadlineFunction), info.Deadline,
                       info.HalfTime};
}

TTaskInfo ReadTaskRecord(const QByteArray &b)
{
    TTaskInfo t;
    // A read past the end of the file yields fewer bytes than a record, so this check is also what
    // turns a position beyond the file into an exception.
    if (b.size() < TaskRecordSize)
        throw EReadError(QStringLiteral("Short task record"));
    const char *p = b.constData();
    t.ElementNo = GetLE<int32_t>(p);
    t.DescriptionPtr = GetLE<int32_t>(p + 4);
    t.IntroductionDate = GetLEDouble(p + 8);
    t.Unused = GetLEDouble(p + 16);
    t.Value = GetLEDouble(p + 24);
    t.Time = GetLEDouble(p + 32);
    t.Deadline = GetLEDouble(p + 40);
    t.DeadlineFunction = static_cast<uint8_t>(p[48]);
    t.HalfTime = GetLEDouble(p + 49);
    return t;
}

// Leaves value untouched unless the text parses, so a caller can pass its current value and keep
// it on bad input.
bool ReadTaskNumber(const QString &text, double &value)
{
    int code = 0;
    double read = 0;
    StrToFloatAnySep(text, read, code);
    if (code != 0)
        return false;
    value = read;
    return true;
}

int32_t TaskSortOrdinal(double priority, double value)
{
    // A priority that is no number (a damaged task record) counts as none.
    double key = std::isnan(priority) ? 0 : std::clamp(priority * 1000, -2e9, 2e9);
    if (key == 0 && value == 0)
        key = 2e9;
    return static_cast<int32_t>(Round(key));
}

// Three right-aligned columns, 14, 10 and 10 wide, then four blanks and the description.
// ImportTaskLine reads lines of this shape back, so the order of the columns matters to both.
QString TaskTextLine(double priority, double value, double time, const QString &description)
{
    return QString::asprintf("%14.3f %10.1f %10.2f    ", priority, value, time) + description;
}

// ---- Files ----

TTasklist::TTasklist(const QString &path, TDetached) : TaskFilename(path) {}

// Only a missing ".dat" triggers creation, which also empties any ".ptr" left behind; its
// positions would point at records that no longer exist. The queue is opened last because it needs
// its file in place.
TTasklist::TTasklist(const QString &path) : TaskFilename(path)
{
    if (!QFileInfo::exists(path + QStringLiteral(".dat")))
        CreateTasklistFiles();
    FTasks = std::make_unique<TQueue>(path + QStringLiteral(".ptr"), OnDisk);
}

TTasklist::~TTasklist()
{
    // A detached list has no queue, so there is no order to save. For the same reason, methods
    // that use FTasks must not be called on one.
    if (FTasks)
        FTasks->Save();
}

// Truncates both files, so calling it on an existing list discards its records and order. A
// failure is reported here and not passed on to the constructor.
void TTasklist::CreateTasklistFiles()
{
    try {
        if (!QDir().mkpath(QFileInfo(TaskFilename).absolutePath()))
            throw EFCreateError(TaskFilename);
        for (const char *ext : {".dat", ".ptr"}) {
            QFile f(TaskFilename + QLatin1String(ext));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw EFCreateError(f.fileName());
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating tasklist files:") + CRLF + TaskFilename, &e);
    }
}

// Sets shut to true only for the call that really opens the file. A nested call finds it open and
// gets false, so its matching CloseTaskFiles does nothing and the outermost operation keeps the
// handle until it ends. On failure the file object is dropped before the throw, which leaves the
// list in its closed state.
void TTasklist::OpenTaskFiles(bool &shut)
{
    if (TaskFilesOpened) {
        shut = false;
        return;
    }
    TaskInfoFile = std::make_unique<QFile>(TaskFilename + QStringLiteral(".dat"));
    if (!TaskInfoFile->open(QIODevice::ReadWrite)) {
        TaskInfoFile.reset();
        shut = false;
        FatalError(QStringLiteral("Cannot open files ") + TaskFilename + QStringLiteral(".*"));
        throw EFOpenError(TaskFilename + QStringLiteral(".dat"));
    }
    TaskFilesOpened = true;
    shut = true;
}

void TTasklist::CloseTaskFiles(bool shut)
{
    if (!shut || !TaskFilesOpened)
        return;
    TaskInfoFile->close();
    if (TaskInfoFile->error() != QFileDevice::NoError)
        ErrorMsg(QStringLiteral("Cannot close files ") + TaskFilename + QStringLiteral(".*"));
    TaskInfoFile.reset();
    TaskFilesOpened = false;
}

namespace {

// Opens the data file for the length of one operation.
class TTaskFiles {
public:
    // If opening throws, the destructor does not run, so nothing is closed that was not opened.
    // Leaving the scope by an exception still closes the file, which the methods below rely on.
    explicit TTaskFiles(TTasklist &list) : FList(list) { FList.OpenTaskFiles(FShut); }
    ~TTaskFiles() { FList.CloseTaskFiles(FShut); }
    TTaskFiles(const TTaskFiles &) = delete;
    TTaskFiles &operator=(const TTaskFiles &) = delete;

private:
    TTasklist &FList;
    bool FShut = false;
};

} // namespace

// Counts whole records only, as the division drops an incomplete one at the end. Deleted tasks are
// included, because Delete empties a record but does not remove it.
int TTasklist::TaskInfoSize()
{
    if (TaskFilesOpened)
        return static_cast<int>(TaskInfoFile->size() / TaskRecordSize);
    return static_cast<int>(QFileInfo(TaskFilename + QStringLiteral(".dat")).size() / TaskRecordSize);
}

// Returns true for a bad position and has then already told the user, so callers just return their
// fallback. Valid positions run from 1 to the number of records.
bool TTasklist::WrongPosit(int posit)
{
    if (posit == 0) {
        ErrorMsg(QStringLiteral("Cannot access task at position #0"));
        return true;
    }
    const int size = TaskInfoSize();
    if (posit < 0 || posit > size) {
        ErrorMsg(QStringLiteral("Task position beyond the end of taskinfo file") + CRLF + QStringLiteral("Position: #")
                 + QString::number(posit) + CRLF + QStringLiteral("File size: ") + QString::number(size));
        return true;
    }
    return false;
}

// Positions count from 1, so task 3 starts at 2 * TaskRecordSize. Opens the file only if no
// enclosing operation holds it.
TTaskInfo TTasklist::ReadRecord(int posit)
{
    TTaskFiles files(*this);
    if (posit < 1 || !TaskInfoFile->seek(qint64(posit - 1) * TaskRecordSize))
        throw EReadError(QStringLiteral("Task #") + QString::number(posit));
    return ReadTaskRecord(TaskInfoFile->read(TaskRecordSize));
}

// Writing at one past the last position extends the file, which is how AddTask appends. The flush
// is part of the check: without it a failed write could stay in the buffer and surface only on
// closing, after the caller had gone on.
void TTasklist::WriteRecord(int posit, const TTaskInfo &info)
{
    TTaskFiles files(*this);
    const QByteArray bytes = WriteTaskRecord(info);
    if (posit < 1 || !TaskInfoFile->seek(qint64(posit - 1) * TaskRecordSize)
        || TaskInfoFile->write(bytes) != bytes.size() || !TaskInfoFile->flush())
        throw EWriteError(QStringLiteral("Task #") + QString::number(posit));
}

// ---- Tasks ----

int TTasklist::AddTask(const TNewTask &task)
{
    try {
        TTaskFiles files(*this);
        // New tasks always go after the last record, and emptied ones are not reused, so a
        // position never comes to mean another task.
        const int p = TaskInfoSize() + 1;
        TTaskInfo info;
        info.ElementNo = task.ElementNo;
        info.Value = task.Value;
        info.Time = task.Time;
        info.IntroductionDate = Now();
        // The record must exist before SetDescription runs, since that method rejects positions
        // beyond the file and reads the element number from the record to register it as a user of
        // the text.
        WriteRecord(p, info);
        FTasks->Add(p, NotUnique);
        SetDescription(p, task.Description);
        return p;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding new task") + CRLF + task.Description, &e);
        return 0;
    }
}

// Sorts first, because priorities may have changed since the order was saved, and then takes the
// head of the queue. An empty list gives 0.
int TTasklist::GetNextTask()
{
    if (FTasks->Size == 0)
        return 0;
    SortTasks();
    return GetTaskElement(FTasks->GetItem(1));
}

bool TTasklist::GetTaskInfo(int posit, TTaskInfo &info)
{
    try {
        info = ReadRecord(posit);
        DeadlinePriority(info.Deadline, info.HalfTime, static_cast<TDeadlineFunction>(info.DeadlineFunction));
        return true;
    } catch (const std::exception &e) {
        FatalError(QStringLiteral("Cannot read task data for task #") + QString::number(posit), &e);
        // Clears whatever the caller passed in, so that after a failure it does not go on with the
        // data of another task.
        info = TTaskInfo();
        return false;
    }
}

// Replaces the whole record, including the element number and description pointer, and does not
// update the element's ordinal. SetTaskParams is the one that changes only the parameters and
// informs the element.
void TTasklist::SetTaskInfo(int posit, const TTaskInfo &info)
{
    try {
        WriteRecord(posit, info);
    } catch (const std::exception &e) {
        FatalError(QStringLiteral("Cannot write task data for task #") + QString::number(posit), &e);
    }
}

// When the record cannot be read, params keeps the values the caller put in, unlike GetTaskInfo,
// which resets its result.
bool TTasklist::GetTaskParams(int posit, TTaskParams &params)
{
    try {
        const TTaskInfo info = ReadRecord(posit);
        params.Value = info.Value;
        params.Time = info.Time;
        params.Deadline = info.Deadline;
        params.HalfTime = info.HalfTime;
        params.Func = static_cast<TDeadlineFunction>(info.DeadlineFunction);
        DeadlinePriority(params.Deadline, params.HalfTime, params.Func);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot read task data for task #") + QString::number(posit), &e);
        return false;
    }
}

// Reads the record first so that the element, description and introduction date survive the write.
// Value and time are always replaced, while -1 for the deadline or half-time and dfIgnore for the
// function mean "keep what is stored". A 0 is therefore a real value and overwrites the old
// deadline.
void TTasklist::SetTaskParams(int posit, const TTaskParams &params)
{
    try {
        TTaskInfo info = ReadRecord(posit);
        info.Value = params.Value;
        info.Time = params.Time;
        if (params.Deadline != -1)
            info.Deadline = params.Deadline;
        if (params.HalfTime != -1)
            info.HalfTime = params.HalfTime;
        if (params.Func != dfIgnore)
            info.DeadlineFunction = params.Func;
        WriteRecord(posit, info);
        // An emptied record has no element, so there is no ordinal to set and nothing to show.
        if (info.ElementNo != 0) {
            TTaskParams p = params;
            if (TDatabase *db = Database())
                db->SetOrdinal(info.ElementNo, TaskPriority(p));
            Services().ElementWindow().NewElement(info.ElementNo);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write task description"), &e);
    }
}

bool TTasklist::TaskExists(int taskNo)
{
    try {
        // Checked before reading, so that a position out of range is a plain "no" and not an error
        // message.
        if (taskNo < 1 || taskNo > TaskInfoSize())
            return false;
        // Delete sets the element number to 0, so a record with 0 counts as no task.
        return ReadRecord(taskNo).ElementNo != 0;
    } catch (const std::exception &e) {
        FatalError(QStringLiteral("Cannot verify task #") + QString::number(taskNo), &e);
        return false;
    }
}

QString TTasklist::GetDescription(int taskNo)
{
    if (WrongPosit(taskNo))
        return QStringLiteral("Task");
    try {
        TTaskInfo info = ReadRecord(taskNo);
        TRegistry *registry = texts();
        if (!registry)
            throw EReadError(QStringLiteral("No text registry"));
        int position = info.DescriptionPtr;
        // GetName takes the position by reference and may change it. The copy makes that visible:
        // when it differs from the stored pointer, the record is rewritten, so the next read
        // starts from the new pointer, and the user is told.
        const QString name = registry->GetName(position);
        if (position != info.DescriptionPtr) {
            info.DescriptionPtr = position;
            WriteRecord(taskNo, info);
            InfoMsg(QStringLiteral("Modifying task description") + CRLF + QStringLiteral("New description: ") + name
                    + CRLF + QStringLiteral("New description pointer: ") + QString::number(position));
        }
        return name;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot read task description of task #") + QString::number(taskNo), &e);
        return QStringLiteral("Task");
    }
}

// Returns the new description pointer, or 0 on failure. The old pointer goes to the registry
// together with the element number, and the pointer it returns must be written back, since the
// text may now sit at another position. An empty description is stored as "-".
int TTasklist::SetDescription(int taskNo, const QString &description)
{
    if (WrongPosit(taskNo))
        return 0;
    const QString text = description.isEmpty() ? QStringLiteral("-") : description;
    try {
        TTaskInfo info = ReadRecord(taskNo);
        TRegistry *registry = texts();
        if (!registry)
            throw EWriteError(QStringLiteral("No text registry"));
        info.DescriptionPtr = registry->ReplaceMember(info.DescriptionPtr, text, info.ElementNo);
        WriteRecord(taskNo, info);
        return info.DescriptionPtr;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write task description: ") + text, &e);
        return 0;
    }
}

int TTasklist::GetDescriptionPtr(int posit)
{
    // Position 0 is answered quietly; WrongPosit would show an error for it.
    if (posit == 0 || WrongPosit(posit))
        return 0;
    try {
        return ReadRecord(posit).DescriptionPtr;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get task description pointer for Task #") + QString::number(posit), &e);
        return 0;
    }
}

int TTasklist::GetTaskElement(int taskNo)
{
    try {
        return ReadRecord(taskNo).ElementNo;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot read task #") + QString::number(taskNo) + QStringLiteral(" element number"),
                    &e);
        // After a failure the result is 1, not 0, so 0 is left to mean a task that was read and
        // has no element.
        return 1;
    }
}

void TTasklist::Delete(int posit)
{
    try {
        // The emptied record is written first: a deletion that cannot write
        // it leaves the task whole, listed and with its description.
        const TTaskInfo info = ReadRecord(posit);
        TTaskInfo emptied = info;
        emptied.DescriptionPtr = 0;
        emptied.ElementNo = 0;
        WriteRecord(posit, emptied);
        FTasks->Remove(posit);
        // Uses the element number from the record as it was read, since the emptied copy already
        // holds 0. Coming last, a failure here cannot bring the task back into the list.
        if (TRegistry *registry = texts(); registry && info.DescriptionPtr > 0) {
            int description = info.DescriptionPtr;
            registry->RemovePositionUser(description, info.ElementNo);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error deleting task #") + QString::number(posit), &e);
    }
}

// A priority of 0 is returned as MaxTaskPriority, so such a task ranks at the top.
double TTasklist::GetTaskPriority(int posit)
{
    TTaskParams params;
    GetTaskParams(posit, params);
    const double p = TaskPriority(params);
    return p == 0 ? MaxTaskPriority : p;
}

// A binary search that relies on the queue being in descending priority. With priorities 50, 40,
// 30, 20, 10 and a search for 25, it probes row 3 (30, go down), then row 4 (20, go up) and
// returns 4. The result is the last row probed, so treat it as a near place and not as an exact
// insertion row. With one or two tasks nothing is probed and the answer is 1.
int TTasklist::FindPosition(double priority)
{
    try {
        const int n = FTasks->Size;
        if (n == 0)
            return 1;
        // Held over the whole search, so that each probe does not open and close the file again.
        TTaskFiles files(*this);
        int lo = 1, hi = n, mid = 1;
        while (lo + 1 < hi) {
            mid = lo + (hi - lo) / 2;
            if (GetTaskPriority(FTasks->GetItem(mid)) > priority)
                lo = mid;
            else
                hi = mid;
        }
        return mid;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error locating priority position"), &e);
        return 1;
    }
}

void TTasklist::SortTasks()
{
    // A damaged order file (a task beyond the record file) is reported and
    // keeps its order.
    try {
        TTaskFiles files(*this);
        TQueue keys(QString(), InMemory);
        keys.Resize(FTasks->Size);
        for (int i = 1; i <= FTasks->Size; ++i) {
            // Reads the record directly instead of calling GetTaskPriority, which reports a bad
            // record and carries on with default parameters. Here the exception has to leave the
            // loop before SortQueue is reached.
            const TTaskInfo info = ReadRecord(FTasks->GetItem(i));
            TTaskParams params = TaskParamsOf(info);
            DeadlinePriority(params.Deadline, params.HalfTime, params.Func);
            const double p = TaskPriority(params);
            // Key i belongs to the task at row i, so the queue must not change between this loop
            // and the sort.
            keys.SetItem(i, TaskSortOrdinal(p, info.Value));
        }
        FTasks->SortQueue(keys);
        FTasks->Save();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot sort the tasks of ") + TaskFilename, &e);
    }
}

// ---- Repair ----

QString TTasklist::TaskAtPosText(int p)
{
    return QStringLiteral("Task at Pos=") + QString::number(p) + QStringLiteral(": ") + GetDescription(p);
}

// Works in two passes: the first checks each listed task against its element and notes the bad
// positions, the second deletes them. Deleting at once would shorten FTasks under the running
// index and skip tasks. A differing tasklist number is only reported, while a missing element or a
// different task position leads to deletion.
void TTasklist::RecoverTasklist()
{
    TDatabase *db = Database();
    if (!db)
        return;
    TTaskFiles files(*this);
    TProgressBox box(Services().ElementWindow().DialogOwner());
    box.ShowFileReport(QStringLiteral("Recovering tasklist ") + TaskFilename, FTasks->Size);
    TQueue tasksToDelete(QString(), InMemory);
    bool reported = false;
    const QString gap = CRLF + QStringLiteral("   ");
    auto report = [&](const QString &text, bool error) {
        reported = true;
        box.Report(text, error);
    };
    for (int i = 1; i <= FTasks->Size; ++i) {
        const int p = FTasks->GetItem(i);
        try {
            const TTaskInfo info = ReadRecord(p);
            const int e = info.ElementNo;
            if (db->IsDeleted(e)) {
                report(QStringLiteral("Deleting task whose element does not exist") + gap + TaskAtPosText(p) + gap
                           + db->ElementDescription(e) + gap,
                       true);
                tasksToDelete.Add(p, NotUnique);
            } else {
                int taskNo = 0, tasklistNo = 0;
                db->GetTaskData(e, taskNo, tasklistNo);
                if (tasklistNo != CurrentTasklistNo)
                    report(QStringLiteral("Tasklist mismatach:") + gap + TaskAtPosText(p) + gap
                               + QStringLiteral("Current list: \"") + db->TasklistName(CurrentTasklistNo) + u'"' + gap
                               + QStringLiteral("In element data: \"") + db->TasklistName(tasklistNo) + u'"' + gap
                               + db->ElementDescription(e) + gap,
                           true);
                if (taskNo != p) {
                    report(QStringLiteral("Task position mismatch:") + gap + TaskAtPosText(p) + gap
                               + QStringLiteral("Position in tasklist: ") + QString::number(p) + gap
                               + QStringLiteral("Position in element data: ") + QString::number(taskNo) + gap
                               + db->ElementDescription(e) + gap,
                           true);
                    tasksToDelete.Add(p, NotUnique);
                }
            }
        } catch (const std::exception &e) {
            // Set by hand because this message bypasses the report helper; otherwise "No errors
            // found" could follow an error.
            reported = true;
            ErrorMsgExc(QStringLiteral("Error verifying task #") + QString::number(p), &e);
        }
        if (i % 100 == 0) {
            // Breaking off ends only the checking. The tasks noted so far are still deleted below.
            if (box.Break())
                break;
            box.ShowDone(i);
        }
    }
    for (int i = 1; i <= tasksToDelete.Size; ++i) {
        const int p = tasksToDelete.GetItem(i);
        if (p == 0)
            continue;
        // The text has to be built before Delete, which clears the description pointer it is read
        // through.
        report(QStringLiteral("Deleting mismatched or elementless ") + TaskAtPosText(p), false);
        Delete(p);
    }
    if (!reported) {
        box.hide();
        InfoMsg(QStringLiteral("No errors found"));
    }
}

// ---- Exports ----

bool TTasklist::ExportList(const QString &fileName, TListFormat format)
{
    if (format == AsText) {
        try {
            TTaskFiles files(*this);
            QByteArray out;
            for (int i = 1; i <= FTasks->Size; ++i) {
                const int p = FTasks->GetItem(i);
                const TTaskInfo info = ReadRecord(p);
                TTaskParams params = TaskParamsOf(info);
                const double priority = TaskPriority(params);
                out += LearnerLineBytes(TaskTextLine(priority, params.Value, params.Time, GetDescription(p)));
            }
            // The text is collected in memory first, so a record that cannot be read leaves an
            // existing target file as it was.
            RewriteFile(fileName, out);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error exporting tasklist: ") + fileName, &e);
            return false;
        }
        ShellOpenWrittenFile(fileName);
        return true;
    }
    // The file is rewritten before the options are asked: a cancel leaves it
    // empty.
    try {
        RewriteFile(fileName, QByteArray());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error exporting tasklist: ") + fileName, &e);
        return false;
    }
    QString key;
    ShowChoicesCentered(QStringLiteral("Export options"),
                        {QStringLiteral("D"), QStringLiteral("P"), QStringLiteral("F")}, key,
                        {QStringLiteral("&Descriptions only"), QStringLiteral("&Priorities and description"),
                         QStringLiteral("&Full priority information")});
    if (key.isEmpty())
        return false;
    ExportHTML(fileName, key == QLatin1String("D") ? exDescriptions : key == QLatin1String("P") ? exPriorities : exFull);
    ShellOpenWrittenFile(fileName);
    return true;
}

// Writes one numbered item per task in queue order. The full form shows value/time= before the
// priority, for example 50.0/2.00= and then the priority with two decimals; exPriorities leaves
// out the first part and exDescriptions leaves out both.
void TTasklist::ExportHTML(const QString &fileName, TExportOptions options)
{
    try {
        TTaskFiles files(*this);
        // Names come from imports too: the name and path are escaped.
        QString name = QFileInfo(TaskFilename).fileName();
        TextToHTML(name);
        QString path = TaskFilename;
        TextToHTML(path);
        QStringList lines;
        lines << QStringLiteral("<html>") << QStringLiteral("<head>")
              << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">")
              << QStringLiteral("<meta name=\"GENERATOR\" content=\"Quorvalen ") + ProgramBuildNumber
                     + QStringLiteral("\">")
              << QStringLiteral("<title>Quorvalen Tasklist: ") + name + QStringLiteral("</title>")
              << QStringLiteral("</head>") << QStringLiteral("<body>")
              << QStringLiteral("<p><font size=\"6\"><b>Tasklist: ") + name
                     + QStringLiteral("</b></font> <b><font size=\"5\"> (") + QString::number(FTasks->Size)
                     + QStringLiteral(" tasks)</font></b><br>")
              << QStringLiteral("Generated with: Quorvalen ") + ProgramVersion + QStringLiteral(" (build ")
                     + ProgramBuildNumber + QStringLiteral(", ") + ProgramBuildDate + QStringLiteral(")<br>")
              << QStringLiteral("Date: ") + FormatDateTimeStamp(Now()) + QStringLiteral("<br>")
              << QStringLiteral("Source path: ") + path + QStringLiteral("<br>") << QStringLiteral("</a></p>")
              << QStringLiteral("<ol>");
        for (int i = 1; i <= FTasks->Size; ++i) {
            const int p = FTasks->GetItem(i);
            const TTaskInfo info = ReadRecord(p);
            TTaskParams params = TaskParamsOf(info);
            const double priority = TaskPriority(params);
            QString line = QStringLiteral("<li>");
            if (options == exFull)
                line += QStringLiteral("<b><font size=\"4\" color=\"#FF00FF\">") + num(params.Value, 1)
                        + QStringLiteral("</font>/<font size=\"4\" color=\"#0000FF\">") + num(params.Time, 2)
                        + QStringLiteral("</font>=</b>");
            if (options == exPriorities || options == exFull)
                line += QStringLiteral("<b><font size=\"4\" color=\"#FF0000\">") + num(priority, 2)
                        + QStringLiteral("</b></font> - ");
            QString description = GetDescription(p);
            // Angle brackets become square ones, so a description with <b>x</b> appears as
            // [b]x[/b] instead of changing the page's markup.
            description.replace(u'<', u'[').replace(u'>', u']');
            lines << line + description + QStringLiteral("</li>");
        }
        lines << QStringLiteral("</ol>") << QStringLiteral("</body>") << QStringLiteral("</html>");
        RewriteFile(fileName, LearnerPageBytes(lines.join(CRLF) + CRLF));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error exporting tasklist: ") + fileName, &e);
    }
}

// ---- Import ----

void TTasklist::ImportTaskText(QString fileName, int &lines, int &newTasks)
{
    lines = 0;
    newTasks = 0;
    if (!QFileInfo::exists(fileName)) {
        if (QFileInfo::exists(fileName + QStringLiteral(".txt")))
            fileName += QStringLiteral(".txt");
        else {
            ErrorMsg(QStringLiteral("File not found: ") + CRLF + fileName);
            return;
        }
    }
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(fileName);
        // The encoding is decided on the whole file, as for every text the
        // learner brings: a line of plain ASCII tells nothing of it, and the
        // lines of a UTF-16 file cannot be read one by one.
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw EReadError(fileName);
        file.close();
        const QString text = DecodeText(bytes);
        TProgressBox box(Services().ElementWindow().DialogOwner());
        box.Show(QStringLiteral("Importing tasklist"), text.size() + 2);
        Titles = std::make_unique<TQueue>(QString(), InMemory);
        {
            TTaskFiles files(*this);
            for (int i = 1; i <= FTasks->Size; ++i) {
                const int p = FTasks->GetItem(i);
                // Indexed by task position and holding the description pointer, so that locating a
                // pointer in Titles gives the position of the task that uses it.
                Titles->SetItem(p, ReadRecord(p).DescriptionPtr);
            }
        }
        // Keeps the data file open across all lines, so that each update of an existing task need
        // not reopen it.
        TTaskFiles files(*this);
        // Lines end in CR LF, LF or CR; the progress is the place in the text
        // after the line's end.
        qsizetype at = 0;
        while (at < text.size()) {
            qsizetype end = at;
            while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
                ++end;
            const QString line = text.mid(at, end - at);
            // Steps over one line-end character, and the next test takes the LF of a CR LF pair.
            // In "a", CR, LF, "b" the first line ends at 1, at becomes 2 and then 3. Without that
            // test each CR LF would count as two lines. On a last line with no end, at equals the
            // text size, and that comparison keeps text[end] from being read out of range.
            at = end < text.size() ? end + 1 : end;
            if (at < text.size() && text[end] == u'\r' && text[at] == u'\n')
                ++at;
            ++lines;
            bool added = false;
            if (!line.isEmpty())
                added = ImportTaskLine(line, newTasks);
            if (added || lines % 50 == 0) {
                box.ShowDone(static_cast<double>(at));
                box.ShowCount(QStringLiteral("Tasks"), newTasks);
                // Stopping keeps the lines already imported; nothing is rolled back.
                if (box.Break())
                    break;
            }
        }
        Titles.reset();
    } catch (const std::exception &e) {
        Titles.reset();
        ErrorMsgExc(QStringLiteral("Error importing task text file: ") + fileName, &e);
    }
}

// Returns true only when a task was added; an update of an existing one gives false. Exceptions
// end here, so one bad line does not stop the import.
bool TTasklist::ImportTaskLine(QString line, int &newTasks)
{
    const QString whole = line;
    try {
        auto token = [&line] {
            while (line.startsWith(u' '))
                line.remove(0, 1);
            return NextToken(line, u' ');
        };
        // An exported line starts with priority, value and time. The priority is not read as a
        // number, since it is computed from the parameters, so the second and third words supply
        // value and time.
        const QString first = token();
        const QString second = token();
        const QString third = token();
        double value = 0, time = 0;
        int code = 0;
        StrToFloatAnySep(second, value, code);
        StrToFloatAnySep(third, time, code);
        // Used when a line has no more than three words and no text is left over: the longest word
        // becomes the description, the earlier one on a tie. With text left, as in "25.000 50.0
        // 2.00 Read a book", the rest of the line is taken instead.
        QString description = first;
        if (second.size() > description.size())
            description = second;
        if (third.size() > description.size())
            description = third;
        if (!line.isEmpty())
            description = line;
        description = description.trimmed();

        int task = 0;
        if (!Titles) {
            ErrorMsg(QStringLiteral("Titles=nil at ImportTask"));
        } else if (TRegistry *registry = texts()) {
            int member = 0;
            // The name is compared again because only an exact match may count; otherwise the line
            // would overwrite the parameters of a task with another description.
            if (registry->FindPosition(description, member) && member > 0 && registry->GetName(member) == description)
                task = Titles->Locate(member);
        }
        if (task > 0) {
            // Zeros and dfNone, not -1 and dfIgnore, so a deadline and half-time stored earlier
            // are cleared and only the imported value and time remain.
            SetTaskParams(task, TTaskParams{value, time, dfNone, 0, 0});
            return false;
        }
        if (TaskElementWindow().AddNewTaskEx(description, value, time) == 0)
            return false;
        ++newTasks;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error processing task string: ") + whole, &e);
        return false;
    }
}

// ---- Integration of imported tasks ----

void IntegrateTask(int elementNo, const QString &tasklistName, const QString &description, double value,
                   double time)
{
    if (tasklistName.isEmpty())
        return;
    try {
        TDatabase *db = Database();
        // Without a database the registry is null as well, so the one test below covers both and
        // db can be used freely after it.
        TTasklistRegistry *tasklists = db ? db->TasklistRegistryExt() : nullptr;
        if (!tasklists)
            throw EReadError(QStringLiteral("No tasklist registry"));
        int position = 0;
        if (!tasklists->FindPosition(tasklistName, position) || position == 0
            || tasklists->GetName(position) != tasklistName) {
            TTasklistRecord record;
            tasklists->InitializeTasklist(record);
            position = tasklists->AddTasklist(record, tasklistName, false);
        }
        // Has to come before AddTask and SetTaskData, because db->Tasklist and CurrentTasklistNo
        // refer to the current list.
        db->AssignCurrentTasklist(position);
        if (!db->Tasklist)
            throw EFOpenError(tasklistName);
        const int task = db->Tasklist->AddTask(TNewTask{elementNo, value, time, description});
        // Stores the task position and list number in the element, the back link that
        // RecoverTasklist compares with the list.
        db->SetTaskData(elementNo, task, CurrentTasklistNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error integrating task") + CRLF + description, &e);
    }
}
