// The workload data export: the header, one line per day from day 1 to the
// last scheduled day, the retention columns, the best intervals and a
// cancelled run.
#include "statistics/WorkloadFixture.h"
#include "statistics/ReportCommandDoubles.h"

#include "core/Shell.h"
#include "core/dialogs/ProgressBox.h"
#include "memory/MemoryServices.h"
#include "statistics/workload/WorkloadExport.h"

namespace {

// The real memory services that stop the export's progress box once the
// history of an element has been read `after` times.
class TStoppingMemory : public TMemoryModelServices {
public:
    int After = 0, Reads = 0;
    bool GetRepetitionHistory(int element, TRepHistory &history) override
    {
        const bool changed = TMemoryModelServices::GetRepetitionHistory(element, history);
        if (++Reads == After && ProgressBox)
            ProgressBox->Quit = true;
        return changed;
    }
};

} // namespace

class WorkloadExport : public WorkloadFixture {
protected:
    void SetUp() override
    {
        WorkloadFixture::SetUp();
        Db->SessionToday = 12;
        // Passed on days 1, 3 and 8 (intervals 0, 2, 5), next due on day 18.
        Item = WithHistory(etItem, esMemorized, {{1, 1, 0, 4}, {3, 2, 0, 4}, {8, 3, 0, 5}});
        // Failed after 4 days on day 7.
        Failed = WithHistory(etItem, esDismissed, {{3, 1, 0, 4}, {7, 2, 1, 1}});
        for (int day : {1, 3, 8})
            Db->AddToRepHistSubset(day, Item);
        Db->AddToRepHistSubset(7, Failed);
        Db->DataRecord.OldestLastDay = 2;
        Retention(1, {0, 0, 9, 0, 1, 0});                     // recall 0.9
        Retention(3, {1, 1, 0, 0, 0, 2}, {0, 1, 0, 0, 1, 0}); // recall 1, consolidation 0.5
    }
    QStringList Lines(const QString &file)
    {
        QString text = QString::fromUtf8(FileBytes(file));
        if (text.endsWith(u'\n'))
            text.chop(1);
        return text.split(u'\n');
    }
    QString File() const { return Db->GetReportPath() + "/test-Workload.csv"; }
    int Item = 0, Failed = 0;
};

TEST_F(WorkloadExport, OneLinePerDayUnderTheHeader)
{
    ASSERT_TRUE(WriteWorkloadFile(*Db, File()));
    const QStringList lines = Lines(File());
    ASSERT_EQ(lines.size(), 1 + 18);
    EXPECT_EQ(lines[0], "Day,Date,Outstanding,Outstanding Items,Outstanding Topics,Recall,Consolidation,"
                        "Item Repetitions,Review Sum,Consolidation Cases,Back review sum,New Items,"
                        "Learning Quality,Best Interval, Best Interval Ever");
    struct Case {
        int day;
        QString line;
    } cases[] = {
        // Before the schedule's first day; recall alone.
        {1, "1,\"Mar 1, 2021\",0.000,0,0,0.9,N/A,10,10,0,0,0,0.81,0,0"},
        {2, "2,\"Mar 2, 2021\",0.000,0,0,N/A,N/A,0,0,0,0,0,N/A,0,0"},
        {3, "3,\"Mar 3, 2021\",0.000,0,0,1,0.5,1,4,2,2,1,0.45,2,2"},
        {7, "7,\"Mar 7, 2021\",0.000,0,0,N/A,N/A,0,0,0,0,0,N/A,0,2"},
        {8, "8,\"Mar 8, 2021\",0.000,0,0,N/A,N/A,0,0,0,0,0,N/A,5,5"},
        {12, "12,\"Mar 12, 2021\",0.000,0,0,N/A,N/A,0,0,0,0,0,N/A,0,5,Today"},
        {18, "18,\"Mar 18, 2021\",1.000,1,0,N/A,N/A,0,0,0,0,0,N/A,0,5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lines[c.day], c.line);
}

TEST_F(WorkloadExport, BestIntervalsCountPassingGradesUpToTheEndOfTheDay)
{
    TRepHistory history;
    for (auto [day, grade, interval] : {std::tuple{1, 4, 0}, {3, 2, 9}, {5, 5, 4}, {9, 4, 7}}) {
        TRepHistRecord r = At(Item, day, 1, 0, grade, interval);
        history.push_back(r);
    }
    struct Case {
        int day, best;
    } cases[] = {{1, 0}, {3, 0}, {4, 0}, {5, 4}, {8, 4}, {9, 7}};
    // Records count up to the end of the day (10:00 of day 5 counts on day 5).
    for (const Case &c : cases)
        EXPECT_EQ(BestIntervalInHistory(history, Db->DayNoToDate(c.day)), c.best) << c.day;
    EXPECT_EQ(BestIntervalOfItem(*Db, Db->AddNewElement(-1, 1, dmOnNode, etTopic), Db->DayNoToDate(9)), 0);
    EXPECT_EQ(BestIntervalOfDay(*Db, 5), 0); // nobody repeated
}

TEST_F(WorkloadExport, AScheduleEndingOnDayOneGivesOneLine)
{
    TItemInfo r = Record(Item);
    Db->RemoveRepetition(Item);
    r = Record(Item);
    ASSERT_EQ(Db->GetLatestDayNo(), 1);
    ASSERT_TRUE(WriteWorkloadFile(*Db, File()));
    EXPECT_EQ(Lines(File()).size(), 2);
}

TEST_F(WorkloadExport, StoppingKeepsTheLinesWrittenSoFar)
{
    TStoppingMemory memory;
    memory.After = 4; // day 1 reads one history, day 3 two, day 7 the fourth
    TMemoryServices *old = SetMemoryServices(&memory);
    const bool done = WriteWorkloadFile(*Db, File());
    SetMemoryServices(old);
    EXPECT_FALSE(done);
    const QByteArray bytes = FileBytes(File());
    EXPECT_TRUE(bytes.endsWith('\n'));
    const QStringList lines = Lines(File());
    ASSERT_EQ(lines.size(), 1 + 11); // progress is looked at on day 12
    EXPECT_TRUE(lines.last().startsWith("11,"));
}

TEST_F(WorkloadExport, TheCommandForcesTheExtensionAndAsksBeforeReplacing)
{
    TReportCommandDoubles doubles;
    auto &main = doubles.Main;
    auto &launcher = doubles.Launcher;
    main.Answer = Db->GetReportPath() + "/mine.txt";
    ExportWorkloadData(*Db);
    ASSERT_EQ(launcher.Opened.size(), 1); // shown to the user
    EXPECT_EQ(launcher.Opened[0].toLocalFile(), Db->GetReportPath() + "/mine.csv");
    EXPECT_EQ(main.Asked.value(0), Db->GetReportPath() + "|test-Workload.csv");
    EXPECT_EQ(Lines(Db->GetReportPath() + "/mine.csv").size(), 19);
    // Replacing refused: the file stays as it was.
    QFile::resize(Db->GetReportPath() + "/mine.csv", 5);
    Messages.Answer("No");
    ExportWorkloadData(*Db);
    EXPECT_EQ(QFileInfo(Db->GetReportPath() + "/mine.csv").size(), 5);
    // An empty answer ends the command.
    main.Answer.clear();
    const int shown = Messages.Shown();
    ExportWorkloadData(*Db);
    EXPECT_EQ(Messages.Shown(), shown);
    EXPECT_EQ(launcher.Opened.size(), 1);
}
