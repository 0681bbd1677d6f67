// Plans: the files of a tasklist (its records, its order and its text
// import) in a collection that must hold every invariant afterwards, and
// schedule files, whose rows must read back the same once written.
#include "fuzz/FuzzCollection.h"
#include "fuzz/targets/TargetKit.h"

#include "core/DialogScript.h"
#include "core/numeric/Queue.h"
#include "planning/PlanFixture.h"
#include "planning/Tasklist.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>

namespace {

// ---- Tasklists ----

// A task element of the current tasklist.
void addTask(TDatabase &db, const QString &description, double value, double time)
{
    // The database makes the task along with its element; the task number is then asked for,
    // because the description and parameters are set by task and not by element.
    const int e = db.AddNewTypedElement(-1, 1, dmOnNode, etTask);
    int task = 0, tasklist = 0;
    db.GetTaskData(e, task, tasklist);
    db.Tasklist->SetDescription(task, description);
    db.Tasklist->SetTaskParams(task, TTaskParams{value, time, dfNone, 0, 0});
}

// The input replaces the record file, replaces the order file or is imported as text, by the
// choice modulo 3. The two tasks added first give the collection elements that refer to tasks the
// damaged files may no longer hold.
void runTasklist(const QByteArray &input)
{
    QByteArray bytes;
    const uint8_t choice = TakeChoice(input, bytes);
    TFuzzCollection collection;
    TDatabase &db = collection.Db();
    addTask(db, QStringLiteral("Write the summary"), 7, 3);
    addTask(db, QStringLiteral("Plan the trip"), 4, 0.5);
    ASSERT_TRUE(db.Tasklist);
    // Kept as a copy, since the tasklist that knows the path is destroyed before the path is used.
    const QString path = db.Tasklist->Path();
    switch (choice % 3) {
    case 0:
    case 1: {
        // The tasklist read again from a damaged record file or order file.
        db.Tasklist.reset();
        // Only one of the two files is overwritten, so the bytes meet an intact partner: damaged
        // records with a good order, or good records with a damaged order.
        QFile f(path + (choice % 3 == 0 ? QStringLiteral(".dat") : QStringLiteral(".ptr")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        // Built after the file is closed, so that all the bytes are on hand when the constructor
        // reads them.
        db.Tasklist = std::make_unique<TTasklist>(path);
        break;
    }
    default: {
        int lines = 0, added = 0;
        db.Tasklist->ImportTaskText(collection.PutFile(QStringLiteral("tasks.txt"), bytes), lines, added);
        break;
    }
    }
    // Bound only now, because the case above may have put a new object in place of the old one.
    TTasklist &list = *db.Tasklist;
    // Positions run from 1 to Size, and the item at a position is the task number that the getters
    // take.
    for (int i = 1; i <= list.Tasks()->Size; ++i) {
        const int task = list.Tasks()->GetItem(i);
        (void)list.GetDescription(task);
        (void)list.GetTaskPriority(task);
        (void)list.GetTaskElement(task);
    }
    list.SortTasks();
    // Recovery comes before the check at the end: damage in the files is allowed, but what is left
    // after recovery must hold together with the rest of the collection.
    list.RecoverTasklist();
    list.ExportHTML(collection.PutFile(QStringLiteral("tasks.htm"), QByteArray()), exFull);
    collection.Check();
}

QList<QByteArray> tasklistSeeds()
{
    TFuzzCollection collection;
    TDatabase &db = collection.Db();
    addTask(db, QStringLiteral("Write the summary"), 7, 3);
    addTask(db, QStringLiteral("Plan the trip"), 4, 0.5);
    addTask(db, QStringLiteral("Zażółć"), 0, 0);
    const QString path = db.Tasklist->Path();
    // Puts the order on disk before the bytes of the files are read for the seeds.
    db.Tasklist->Tasks()->Save();
    const QString text = collection.PutFile(QStringLiteral("list.txt"), QByteArray());
    db.Tasklist->ExportHTML(collection.PutFile(QStringLiteral("list.htm"), QByteArray()), exFull);
    QList<QByteArray> seeds = {WithChoice(0, TFuzzCollection::Bytes(path + QStringLiteral(".dat"))),
                               WithChoice(1, TFuzzCollection::Bytes(path + QStringLiteral(".ptr")))};
    // The text import reads the lines of the text export.
    QByteArray lines;
    // Goes through the tasks in list order and writes one line for each, with priority, value,
    // time and description.
    for (int i = 1; i <= db.Tasklist->Tasks()->Size; ++i) {
        const int task = db.Tasklist->Tasks()->GetItem(i);
        TTaskParams params;
        db.Tasklist->GetTaskParams(task, params);
        lines += TaskTextLine(db.Tasklist->GetTaskPriority(task), params.Value, params.Time,
                              db.Tasklist->GetDescription(task))
                     .toUtf8()
                 + "\r\n";
    }
    // The second text is written by hand and has a blank line, a line with leading spaces and a
    // line with a description but no numbers.
    seeds << WithChoice(2, lines) << WithChoice(2, "3 10 2 Write the summary\r\n\r\n   1 4 0.5 Plan the trip\r\nShopping\r\n");
    (void)text;
    return seeds;
}

// ---- Schedules ----

class TSchedule {
public:
    // The old program folder is kept before the scratch folder takes its place, so plans are
    // looked up and written there for as long as this object lives.
    TSchedule() : FOldFolder(ProgramFolder())
    {
        SetProgramFolder(FuzzScratchFolder());
        TScheduleTable::PlansFolder();
        // A fixed clock, so that what a plan works out from the present moment is the same on each
        // run of an input.
        Plan.Clock = [] { return EncodeDate(2026, 12, 16) + EncodeTime(9, 0, 0); };
    }
    ~TSchedule()
    {
        // The lock is released while the program folder is still the scratch folder; only then
        // does the old folder come back.
        Plan.ReleaseLock();
        SetProgramFolder(FOldFolder);
    }
    // Each row in its encoded form, counted from 1, so whole schedules can be compared as lists of
    // text.
    QStringList Rows()
    {
        QStringList rows;
        for (int r = 1; r <= Plan.LastRow; ++r)
            rows << Plan.EncodeScheduleRow(r);
        return rows;
    }
    QString FOldFolder;
    TDialogScript D;
    TRecordingPlanAlarm Alarm;
    // Declared last, so it is built after the members above and destroyed before them.
    TScheduleTable Plan;
};

// The path depends on the program folder of the moment, so this is called only while a TSchedule
// is alive.
QString planFile(const QString &name)
{
    return TScheduleTable::PlansFolder() + u'/' + name + QStringLiteral(".txt");
}

// Loads the input, saves what was understood and loads that again. The first reading may drop or
// change what it can't use; from then on the rows and the total time must stay as they are.
void runSchedule(const QByteArray &input)
{
    QStringList rows;
    double hours = 0;
    const QString written = FuzzScratchFolder() + QStringLiteral("/plans/written.txt");
    {
        // The scope ends the first schedule, with its lock and its folder change, before the
        // second one is made.
        TSchedule first;
        const QString file = planFile(QStringLiteral("input"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(input);
        f.close();
        first.Plan.LoadScheduleFile(file);
        EXPECT_LE(first.Plan.LastRow, MaxScheduleRows);
        rows = first.Rows();
        hours = first.Plan.TotalTime;
        ASSERT_TRUE(first.Plan.SaveSchedule(written, false));
    }
    TSchedule second;
    second.Plan.LoadScheduleFile(written);
    EXPECT_EQ(second.Rows(), rows) << "the written schedule reads back otherwise";
    // Compared exactly, so the written file must keep the full precision of the total.
    EXPECT_EQ(second.Plan.TotalTime, hours);
}

QList<QByteArray> scheduleSeeds()
{
    TSchedule schedule;
    TScheduleTable &plan = schedule.Plan;
    plan.StartTime = 8;
    plan.TotalTime = 10;
    const QList<double> minutes = {30, 45, 0, 60, 90};
    // One row more than there are activities, since row 0 is not used for them: five lengths need
    // six rows.
    plan.Grid()->SetRowCount(int(minutes.size()) + 1);
    // The rows differ on purpose: the first is fixed with a start at 8, the second has the other
    // flag set, the third has no length and the fifth has a choice of activities in braces.
    for (int i = 0; i < minutes.size(); ++i) {
        const int row = i + 1;
        plan.SetNumber(plan.GetCol(PlanCol::Length), row, 0, minutes[i]);
        plan.SetText(plan.GetCol(PlanCol::Activity), row,
                     i == 4 ? QStringLiteral("{Read|Write|Walk}") : QStringLiteral("Activity %1").arg(row));
        if (i == 0)
            plan.SetClockTime(plan.GetCol(PlanCol::Start), row, false, 8);
        plan.SetFixed(row, i == 0, false);
        plan.SetRFlag(row, i == 1, false);
    }
    plan.UpdatePlan(false);
    // A seed file left by an earlier call would make the save ask first.
    const QString file = planFile(QStringLiteral("seed"));
    QFile::remove(file);
    QList<QByteArray> seeds;
    // If the save fails there is no seed, and the target starts from an empty list.
    if (plan.SaveSchedule(file, false))
        seeds << TFuzzCollection::Bytes(file);
    return seeds;
}

} // namespace

extern const TFuzzTarget TasklistFileTarget{"tasklist", runTasklist, tasklistSeeds};
extern const TFuzzTarget ScheduleFileTarget{"schedule", runSchedule, scheduleSeeds};
