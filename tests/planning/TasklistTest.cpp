// Tasklist files: their bytes, the order by priority, the exports, the text
// import, the repair and the integration of imported tasks, on an open
// collection.
#include "TasklistFixture.h"

#include "core/numeric/Queue.h"
#include "core/text/DateText.h"
#include "planning/Tasklist.h"
#include "platform/ByteOrder.h"
#include "registries/Registry.h"
#include "registries/TasklistRegistry.h"
#include "support/TaskWindowDoubles.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The tests check TTasklist from its bytes on disk up to the import and repair of a whole
// collection. A tasklist is a pair of files: the .dat file holds fixed-size records addressed by
// position from 1, and the .ptr file holds the queue of those positions. Some tests open a list of
// their own through ListPath, while those that need elements tied to their tasks work on
// Db->Tasklist. Results are read back through the list, from the raw files and from Messages, and
// several tests end with CheckInvariants on the collection.
class Tasklists : public TasklistFixture {
protected:
    QString ListPath(const QString &name) const { return CollectionFolder() + QStringLiteral("/tasks/") + name; }
    // Reads the list by its queue and not by its records, so the result shows the present order
    // and leaves out deleted tasks.
    QStringList QueueDescriptions(TTasklist &list)
    {
        QStringList out;
        for (int i = 1; i <= list.Tasks()->Size; ++i)
            out << list.GetDescription(list.Tasks()->GetItem(i));
        return out;
    }
};

TEST_F(Tasklists, RecordsKeepTheirFieldsAtTheirOffsets)
{
    TTaskInfo t;
    t.ElementNo = 7;
    t.DescriptionPtr = 9;
    t.IntroductionDate = 45000.5;
    t.Value = 12.5;
    t.Time = 0.25;
    t.Deadline = 45010;
    t.DeadlineFunction = dfPostDateDecline;
    t.HalfTime = 45020;
    const QByteArray b = WriteTaskRecord(t);
    // The record is packed: the deadline function takes the single byte at 48, the half time
    // follows at 49, and 49 + 8 = 57. A compiler would pad such a struct, so the fields have to be
    // written one by one.
    ASSERT_EQ(b.size(), 57);
    EXPECT_EQ(GetLE<int32_t>(b.constData()), 7);
    EXPECT_EQ(GetLEDouble(b.constData() + 24), 12.5);
    EXPECT_EQ(uint8_t(b[48]), dfPostDateDecline);
    EXPECT_EQ(GetLEDouble(b.constData() + 49), 45020);
    // Reading back has to restore the fields that are not checked by offset above.
    EXPECT_EQ(ReadTaskRecord(b), t);
}

TEST_F(Tasklists, ANewTasklistHasEmptyFilesAndADeletedTaskKeepsItsRecord)
{
    const QString path = ListPath(QStringLiteral("Errands"));
    {
        // The block ends the list's life before the files are looked at again.
        TTasklist list(path);
        EXPECT_EQ(FileBytes(path + ".dat").size(), 0);
        EXPECT_TRUE(QFile::exists(path + ".ptr"));
        const int p = list.AddTask(TNewTask{0, 5, 2, QStringLiteral("Buy bread")});
        EXPECT_EQ(p, 1);
        // The order file is a row of 4-byte little-endian positions. The length is given because
        // the zero bytes would otherwise end the literal after the first byte.
        EXPECT_EQ(FileBytes(path + ".ptr"), QByteArray("\x01\x00\x00\x00", 4));
        const TTaskInfo added = ReadTaskRecord(FileBytes(path + ".dat"));
        EXPECT_EQ(added.Value, 5);
        EXPECT_EQ(added.Time, 2);
        EXPECT_EQ(added.IntroductionDate, Clock);
        int description = added.DescriptionPtr;
        EXPECT_EQ(Db->TextRegistry->GetName(description), "Buy bread");
        list.Delete(p);
    }
    EXPECT_FALSE(QFile::exists(path + ".ptr"));
    const QByteArray dat = FileBytes(path + ".dat");
    // Deleting clears the element and the description in the record but does not shorten the file,
    // so the positions of other tasks stay valid. The order file, with nothing left to list, is
    // gone.
    ASSERT_EQ(dat.size(), 57);
    EXPECT_EQ(ReadTaskRecord(dat).ElementNo, 0);
    EXPECT_EQ(ReadTaskRecord(dat).DescriptionPtr, 0);
}

TEST_F(Tasklists, RecordsAreOnlyAppended)
{
    TTasklist list(ListPath(QStringLiteral("Errands")));
    for (int i = 1; i <= 5; ++i)
        list.AddTask(TNewTask{i, 1, 1, QStringLiteral("Task %1").arg(i)});
    // The freed position 3 is not used again: the next task gets 6, and TaskInfoSize counts the
    // deleted record too.
    list.Delete(3);
    EXPECT_EQ(list.AddTask(TNewTask{6, 1, 1, QStringLiteral("Task 6")}), 6);
    EXPECT_FALSE(list.TaskExists(3));
    EXPECT_TRUE(list.TaskExists(6));
    EXPECT_FALSE(list.TaskExists(7));
    EXPECT_FALSE(list.Tasks()->InQueue(3));
    EXPECT_EQ(list.TaskInfoSize(), 6);
    EXPECT_EQ(list.GetDescription(0), "Task");
    EXPECT_EQ(Messages.Last(), "Cannot access task at position #0");
    // An empty description is stored as "-", and the call returns the pointer that the task then
    // holds.
    EXPECT_EQ(list.SetDescription(6, QString()), list.GetDescriptionPtr(6));
    EXPECT_EQ(list.GetDescription(6), "-");
}

TEST_F(Tasklists, SortKeysHoldPriorityToAThousandthAndPutValuelessTasksFirst)
{
    // The key is the priority times 1000 as a whole number: 10.0004 gives 10000.4 and so 10000.
    // Priorities that differ by less than that share a key.
    EXPECT_EQ(TaskSortOrdinal(10.0004, 1), 10000);
    EXPECT_EQ(TaskSortOrdinal(10.0001, 1), 10000);
    // The second argument is the task's value. A value of 0 gets the highest key, while priority 0
    // with a value of 3 gets the lowest, 0.
    EXPECT_EQ(TaskSortOrdinal(0, 0), 2000000000);
    EXPECT_EQ(TaskSortOrdinal(0, 3), 0);
    // 5e9 times 1000 would not fit a 32-bit integer, so the key stops at 2000000000.
    EXPECT_EQ(TaskSortOrdinal(5e9, 3), 2000000000);
    EXPECT_EQ(TaskSortOrdinal(std::nan(""), 3), 0) << "a damaged record's priority counts as none";
    EXPECT_EQ(TaskSortOrdinal(std::nan(""), 0), 2000000000);

    TTasklist list(ListPath(QStringLiteral("Errands")));
    const int future = list.AddTask(TNewTask{1, 50, 1, QStringLiteral("Later")});
    // Its priority of 50 would put this task ahead of Thirty, but the date lies three days after
    // the test's clock, so it has to stand last.
    list.SetTaskParams(future, TTaskParams{50, 1, dfPostDate, Clock + 3, 0});
    list.AddTask(TNewTask{2, 10, 1, QStringLiteral("Ten")});
    list.AddTask(TNewTask{3, 0, 1, QStringLiteral("Free")});
    list.AddTask(TNewTask{4, 30, 1, QStringLiteral("Thirty")});
    // The result is the element number of the first task in the queue; Free was added with element
    // 3.
    EXPECT_EQ(list.GetNextTask(), 3);
    EXPECT_EQ(QueueDescriptions(list), QStringList({"Free", "Thirty", "Ten", "Later"}));
    // Where a task of a priority would stand.
    // Where a task of priority 20 would stand: after Thirty.
    EXPECT_EQ(list.FindPosition(20), 3);
}

TEST_F(Tasklists, TheTextExportWritesOneAlignedLinePerTaskInQueueOrder)
{
    // The columns are 14, 11 and 11 characters wide and four spaces precede the description, so
    // even the largest priority keeps the lines aligned.
    EXPECT_EQ(TaskTextLine(600000, 0, 1, QStringLiteral("X")), "    600000.000        0.0       1.00    X");
    TTasklist list(ListPath(QStringLiteral("Errands")));
    list.AddTask(TNewTask{1, 3, 2, QStringLiteral("Call Ann")});
    // Value and time are brought into range: 20000 becomes 10000, and a time of 0 becomes 1/60,
    // printed as 0.02. The priority comes from the unrounded time: 10000 * 60 = 600000.
    list.AddTask(TNewTask{2, 20000, 0, QString::fromUtf8("Caf\u00e9 \u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1")});
    const QString file = CollectionFolder() + QStringLiteral("/reports/list.txt");
    QDir().mkpath(CollectionFolder() + QStringLiteral("/reports"));
    // The task with the far higher priority was added last and is written last: the export follows
    // the queue and does not sort it.
    ASSERT_TRUE(list.ExportList(file, AsText));
    // Text for the learner: UTF-8, every letter kept.
    EXPECT_EQ(FileBytes(file), QByteArray("         1.500        3.0       2.00    Call Ann\r\n"
                                          "    600000.000    10000.0       0.02    Caf\u00e9 \u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1\r\n"));
}

TEST_F(Tasklists, TheHtmlExportShowsWhatItsOptionsAskForAndEscapesNames)
{
    TTasklist list(ListPath(QStringLiteral("A&B")));
    // Two kinds of escaping are tested: angle brackets in a description turn into square ones,
    // while the ampersand in the list's name becomes an entity. The priority shown is 10 / 4 =
    // 2.50.
    list.AddTask(TNewTask{1, 10, 4, QStringLiteral("a<b>c \u65e5\u672c")});
    const QString file = CollectionFolder() + QStringLiteral("/list.htm");
    const struct {
        TExportOptions options;
        QString item;
    } cases[] = {
        {exDescriptions, "<li>a[b]c \u65e5\u672c</li>"},
        {exPriorities, "<li><b><font size=\"4\" color=\"#FF0000\">2.50</b></font> - a[b]c \u65e5\u672c</li>"},
        {exFull, "<li><b><font size=\"4\" color=\"#FF00FF\">10.0</font>/<font size=\"4\" color=\"#0000FF\">4.00"
                 "</font>=</b><b><font size=\"4\" color=\"#FF0000\">2.50</b></font> - a[b]c \u65e5\u672c</li>"},
    };
    for (const auto &c : cases) {
        // All cases write to the same file, so each export also has to replace the page before it
        // completely.
        list.ExportHTML(file, c.options);
        // A page for the learner: UTF-8 with its mark, and says so.
        const QByteArray bytes = FileBytes(file);
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" "
                                     "content=\"text/html; charset=utf-8\">\r\n"))
            << bytes.left(120).toStdString();
        // The first three bytes are the UTF-8 mark, which was checked above and is no part of the
        // text.
        const QString html = QString::fromUtf8(bytes.mid(3));
        EXPECT_TRUE(html.contains("\r\n" + c.item + "\r\n")) << html.toStdString();
        EXPECT_TRUE(html.contains("<title>Quorvalen Tasklist: A&amp;B</title>"));
        // The expected path is built from the escaped name, as the page escapes the path as well
        // as the title.
        EXPECT_TRUE(html.contains("Source path: " + ListPath("A&amp;B") + "<br>"));
        EXPECT_TRUE(html.contains("(1 tasks)"));
        EXPECT_TRUE(html.endsWith("</ol>\r\n</body>\r\n</html>\r\n"));
    }
}

TEST_F(Tasklists, ATextImportAddsNewTasksAndUpdatesThoseOfTheSameDescription)
{
    TCollectionTaskWindow window(*Db);
    const int first = AddTaskElement(QStringLiteral("Write the summary"), 7, 3);
    // The task gets a deadline on purpose, so that the import can be seen to clear it.
    Db->Tasklist->SetTaskParams(first, TTaskParams{7, 3, dfStandard, Clock + 10, Clock + 5});
    const QString file = CollectionFolder() + QStringLiteral("/import.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The four lines are an update, an empty line, a line with leading spaces and one with a
    // description only. The first number is the priority, but the stored value and time come from
    // the second and third: the update ends with 10 and 2, not with a value fitted to priority 3.
    f.write("3 10 2 Write the summary\r\n\r\n   1 4 0.5 Plan the trip\r\nShopping\r\n");
    f.close();
    int lines = 0, added = 0;
    // The name has no extension and still finds import.txt; the second import below gives the full
    // name.
    Db->Tasklist->ImportTaskText(CollectionFolder() + QStringLiteral("/import"), lines, added);
    // The empty line is counted as a line but makes no task, so 4 lines add only 2.
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(added, 2);
    TTaskParams updated;
    ASSERT_TRUE(Db->Tasklist->GetTaskParams(first, updated));
    EXPECT_EQ(updated.Value, 10);
    EXPECT_EQ(updated.Time, 2);
    // An imported line replaces all parameters, so the old deadline and its function are gone.
    EXPECT_EQ(updated.Func, dfNone);
    EXPECT_EQ(updated.Deadline, 0);

    TQueue *tasks = Db->Tasklist->Tasks();
    ASSERT_EQ(tasks->Size, 3);
    EXPECT_EQ(Db->Tasklist->GetDescription(tasks->GetItem(2)), "Plan the trip");
    TTaskParams trip;
    Db->Tasklist->GetTaskParams(tasks->GetItem(2), trip);
    EXPECT_EQ(trip.Value, 4);
    EXPECT_EQ(trip.Time, 0.5);
    const int shopping = tasks->GetItem(3);
    EXPECT_EQ(Db->Tasklist->GetDescription(shopping), "Shopping");
    double emptyValue = -1;
    int code = 0;
    // The expected value for a line without numbers is taken from the same number reader, so the
    // test does not fix what an empty text yields.
    StrToFloatAnySep(QString(), emptyValue, code);
    TTaskParams bare;
    Db->Tasklist->GetTaskParams(shopping, bare);
    EXPECT_EQ(bare.Value, emptyValue);
    EXPECT_EQ(bare.Time, emptyValue);

    // Importing again only updates.
    Db->Tasklist->ImportTaskText(file, lines, added);
    EXPECT_EQ(added, 0);
    // The queue pointer fetched after the first import is still used here, so the list must keep
    // the same queue object through an import.
    EXPECT_EQ(tasks->Size, 3);
    CheckInvariants();
}

TEST_F(Tasklists, ATextImportReadsUtf8AndLatin1FilesAsWritten)
{
    TCollectionTaskWindow window(*Db);
    // The three files are UTF-8 with its mark, UTF-8 without one, and Latin-1. In the last, the
    // byte for ß is followed by a plain letter, which is not valid UTF-8, so the reader can tell
    // that it is something else.
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"utf8.txt", "\xEF\xBB\xBF" + QStringLiteral("1 2 3 Größe prüfen\r\n").toUtf8()},
        {"bare.txt", QStringLiteral("1 2 3 Λέξεις 日本語\r\n").toUtf8()},
        {"latin.txt", QStringLiteral("1 2 3 Straße fegen\r\n").toLatin1()},
    };
    for (const auto &c : files) {
        const QString file = CollectionFolder() + u'/' + QLatin1String(c.name);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        int lines = 0, added = 0;
        Db->Tasklist->ImportTaskText(file, lines, added);
        EXPECT_EQ(added, 1) << c.name;
    }
    TQueue *tasks = Db->Tasklist->Tasks();
    QStringList descriptions;
    for (int i = 1; i <= tasks->Size; ++i)
        descriptions << Db->Tasklist->GetDescription(tasks->GetItem(i));
    // Sorting makes the comparison independent of the queue; the Greek text comes after the Latin
    // ones by code point.
    descriptions.sort();
    EXPECT_EQ(descriptions, QStringList({QStringLiteral("Größe prüfen"), QStringLiteral("Straße fegen"),
                                         QStringLiteral("Λέξεις 日本語")}));
    CheckInvariants();
}

TEST_F(Tasklists, TheRepairReportsMismatchesAndOtherwiseFindsNoErrors)
{
    AddTaskElement(QStringLiteral("One"), 1, 1);
    const int second = AddTaskElement(QStringLiteral("Two"), 2, 1);
    Db->Tasklist->RecoverTasklist();
    EXPECT_EQ(Messages.Last(), "No errors found");

    // The element of the second task says it belongs to another tasklist.
    const int other = AddTasklist(QStringLiteral("Other"));
    const int element = Db->Tasklist->GetTaskElement(second);
    // Only the element's side is changed. The task file still lists the task, so the two disagree,
    // and that is what the repair has to find.
    TItemInfo info;
    Db->GetItemInfo(element, info);
    info.TasklistNo = other;
    Db->SetItemInfo(element, info);
    Db->Tasklist->RecoverTasklist();
    // The count stays at the 1 from the first run: the second run must not report success again.
    EXPECT_EQ(Messages.Texts.count("No errors found"), 1);
    QString report;
    const QDir reports(CollectionFolder() + QStringLiteral("/reports"));
    // The repair writes its findings to a file whose name begins with "Recovering", so all files
    // of that name are joined and searched.
    for (const QString &name : reports.entryList({QStringLiteral("Recovering*")}, QDir::Files))
        report += QString::fromLatin1(FileBytes(reports.filePath(name)));
    EXPECT_TRUE(report.contains("Tasklist mismatach:\r\n   Task at Pos=" + QString::number(second) + ": Two"))
        << report.toStdString();
    EXPECT_TRUE(report.contains("In element data: \"Other\""));
    // A tasklist mismatch keeps the task.
    EXPECT_TRUE(Db->Tasklist->Tasks()->InQueue(second));
    // The element gets its own tasklist back, so both sides agree again when the test ends.
    // AddTasklist did not change the current tasklist, so its number is still the right one.
    info.TasklistNo = CurrentTasklistNo;
    Db->SetItemInfo(element, info);
}

TEST_F(Tasklists, AnOrderNamingATaskBeyondTheRecordsIsReportedAndKept)
{
    AddTaskElement(QStringLiteral("One"), 1, 1);
    AddTaskElement(QStringLiteral("Two"), 5, 1);
    const QString path = Db->Tasklist->Path();
    // The list is closed before its order file is rewritten, and opened again afterwards so that
    // it reads the new order from disk.
    Db->Tasklist.reset();
    // The order file lists a third task that the record file does not hold.
    QFile order(path + ".ptr");
    ASSERT_TRUE(order.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The three positions are 1, 9 and 2, with only two records behind them. The order must
    // survive whole: a sort would put Two, with priority 5, ahead of One, and a clean-up would
    // drop the 9.
    order.write(QByteArray("\x01\x00\x00\x00\x09\x00\x00\x00\x02\x00\x00\x00", 12));
    order.close();
    Db->Tasklist = std::make_unique<TTasklist>(path);
    Db->Tasklist->SortTasks();
    EXPECT_TRUE(Messages.Showed("Cannot sort the tasks of " + path)) << Messages.Texts.join('|').toStdString();
    EXPECT_EQ(FileBytes(path + ".ptr"), QByteArray("\x01\x00\x00\x00\x09\x00\x00\x00\x02\x00\x00\x00", 12));
    // The learning's next task reads the same order.
    EXPECT_EQ(Db->Tasklist->GetNextTask(), Db->Tasklist->GetTaskElement(1));
    CheckInvariants();
}

TEST_F(Tasklists, AnIntegratedTaskJoinsItsTasklistWhichIsMadeWhenMissing)
{
    // The element starts as a topic without a task; IntegrateTask is what gives it one.
    const int e = Db->AddNewTypedElement(-1, 1, dmOnNode, etTopic);
    IntegrateTask(e, QStringLiteral("Imported"), QStringLiteral("Read the paper"), 40, 2);
    // The missing tasklist is made and also becomes the current one, so Db->Tasklist in the lines
    // below is the new list.
    EXPECT_EQ(Db->CurrentTasklistName(), "Imported");
    int task = 0, tasklist = 0;
    Db->GetTaskData(e, task, tasklist);
    EXPECT_EQ(tasklist, CurrentTasklistNo);
    EXPECT_EQ(Db->Tasklist->GetDescription(task), "Read the paper");
    // The priority follows from the value and time passed in: 40 / 2 = 20.
    EXPECT_EQ(Db->Tasklist->GetTaskPriority(task), 20);
    EXPECT_TRUE(QFile::exists(ListPath(QStringLiteral("Imported")) + ".dat"));
}

} // namespace
