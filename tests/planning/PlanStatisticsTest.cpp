// The plan's statistics files: the month file of each day's totals, the year
// file with its monthly sections, and the day a schedule's name gives.
#include "PlanFixture.h"
#include "planning/PlanReports.h"
#include "planning/PlanStatistics.h"
#include "support/ServiceDoubles.h"

#include <QDir>
#include <QFile>
#include <QListWidget>

namespace {

// Checks the statistics files kept beside the plans: a month file with one row for each day and a
// year file gathered from the months. Day builds a plan whose name carries the date, and Totals
// runs the totals command on it, which opens a report page and updates the month file. Repeated
// runs in one test work on the same month file, so each expected text depends on the runs before
// it. Other tests write month files by hand or call the line builder and the date parser directly.
// A recording launcher stands in for the desktop throughout.
class PlanStatistics : public PlanFixture {
protected:
    // SetShellLauncher returns the launcher it replaces, which is kept to be put back.
    PlanStatistics() { FOld = SetShellLauncher(&Launcher); }
    // Put back here because Launcher is a member and is destroyed right after this body; the
    // global pointer must not outlive it.
    ~PlanStatistics() override { SetShellLauncher(FOld); }

    QString Folder() const { return TScheduleTable::PlansFolder() + "/stats/2026/"; }
    static QString Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A file as the program writes it (UTF-8), or as it was written earlier
    // in the code page (CodePage: Latin-1, which Windows-1252 agrees with).
    static void Write(const QString &path, const QStringList &lines, bool CodePage = false)
    {
        // The year's folder does not exist at the start of a test, and QFile does not create
        // folders.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // Ends just this helper on failure, which is why it returns void; the calling test goes
        // on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString text = lines.join("\r\n") + "\r\n";
        // The two forms differ for a letter such as ü: one byte in Latin-1, two in UTF-8.
        f.write(CodePage ? text.toLatin1() : text.toUtf8());
    }
    // The day's schedule with activities and their actual minutes.
    void Day(const QString &box, const QList<QPair<QString, double>> &rows)
    {
        // Planned lengths of 10 minutes just give the plan its rows; the actual minutes set below
        // are what the totals use.
        QList<double> lengths(rows.size(), 10);
        Build(8, 10, lengths);
        for (int r = 0; r < rows.size(); ++r) {
            Plan.SetText(Col(PlanCol::Activity), r + 1, rows[r].first);
            Plan.SetNumber(Col(PlanCol::ActLen), r + 1, 0, rows[r].second);
        }
        // The statistics take the date from this name, so it must have the form "Dec 10, 2026,
        // Thu".
        Plan.ScheduleBox = box;
        Plan.LoadedSchedule = TScheduleTable::PlansFolder() + "/" + box + ".txt";
    }
    // "Totals" with the options as offered.
    QList<bool> Totals()
    {
        QList<bool> shown;
        // Queued before the click, because the dialog runs inside TotalsClick. The lambda fills
        // the local list by reference, which is still alive then.
        D.Script.Then(
            [&](QDialog *d) {
                auto *list = d->findChild<QListWidget *>();
                for (int i = 0; i < list->count(); ++i)
                    shown << (list->item(i)->checkState() == Qt::Checked);
            },
            "OK");
        TotalsClick(Plan);
        return shown;
    }

    TRecordingLauncher Launcher;
    TShellLauncher *FOld = nullptr;
};

} // namespace

TEST_F(PlanStatistics, TotalsShowTheDayAndKeepItsRowInTheMonthFile)
{
    Day("Dec 10, 2026, Thu", {{"Reading a", 30}, {"Writing b", 45}, {"Reading c", 20}});
    EXPECT_EQ(Totals(), QList<bool>({true, true, false}));
    // One launch, for the page; the month file is written without being opened.
    ASSERT_EQ(Launcher.Opened.size(), 1);
    EXPECT_TRUE(Launcher.Opened[0].toLocalFile().endsWith("/plans/reports/Totals Dec 10, 2026, Thu.htm"));
    const QString month = Folder() + "2026 Dec.csv";
    // The day takes its row of the month: the days before it are empty rows,
    // and the average is taken over every row.
    QString first = "Date,Reading,Writing,\r\nAverage,5.00,4.50,\r\n\r\n";
    // Nine empty rows come before the 10th, so the averages divide by 10 rows: Reading 50/10=5.00
    // and Writing 45/10=4.50.
    for (int d = 1; d <= 9; ++d)
        first += ",0,0,\r\n";
    first += "10.Dec.26,50,45,\r\n";
    EXPECT_EQ(Read(month), first);

    // A second run for the same day replaces its row. Reading then totals zero and its column
    // goes, and Writing averages 60/10=6.00.
    Day("Dec 10, 2026, Thu", {{"Writing b", 60}});
    Totals();
    // Read back, the day's row stays at its day of the month.
    QStringList second = {"Date,Writing,", "Average,6.00,", ""};
    for (int d = 1; d <= 9; ++d)
        second << ",0,";
    second << "10.Dec.26,60,";
    EXPECT_EQ(Read(month), second.join("\r\n") + "\r\n");
    // The backup holds the month file as it was before this second run.
    EXPECT_EQ(Read(Folder() + "backup/2026 Dec.csv"), first);

    // Day 11 is filled in as an empty row, making 12 rows: Writing (60+20)/12=6.67. "Cards 15"
    // counts its stated 15 minutes, not the 5 actual ones, so 15/12=1.25.
    Day("Dec 12, 2026, Sat", {{"Writing b", 20}, {"Cards 15", 5}});
    Totals();
    QStringList lines = {"Date,Writing,Cards,", "Average,6.67,1.25,", ""};
    for (int d = 1; d <= 9; ++d)
        lines << ",0,0,";
    // The 10th was stored before Cards existed and gets 0 in the new column.
    lines << "10.Dec.26,60,0," << ",0,0," << "12.Dec.26,20,15,";
    EXPECT_EQ(Read(month), lines.join("\r\n") + "\r\n");

    // An earlier day of the month goes into its own row, not after the last.
    Day("Dec 03, 2026, Thu", {{"Writing b", 10}});
    Totals();
    // The number of rows stays at 12, because the 3rd takes over an empty row: Writing is now
    // 90/12=7.50.
    lines = QStringList{"Date,Writing,Cards,", "Average,7.50,1.25,", ""};
    lines << ",0,0," << ",0,0," << "03.Dec.26,10,0,";
    for (int d = 4; d <= 9; ++d)
        lines << ",0,0,";
    lines << "10.Dec.26,60,0," << ",0,0," << "12.Dec.26,20,15,";
    EXPECT_EQ(Read(month), lines.join("\r\n") + "\r\n");
}

TEST_F(PlanStatistics, ColumnsAreWrittenByTotalAndEmptyColumnsAreLeftOut)
{
    TStatistics table;
    table.Headers = {"A", "B", "C"};
    table.Dates = {"01.Dec.26", "02.Dec.26"};
    // Columns A and C total zero and are left out. B averages (5+3.25)/2=4.125, written as 4.13.
    table.Body = {{0, 5, 0}, {0, 3.25}};
    EXPECT_EQ(StatisticsLines(table, false),
              QStringList({"Date,B,", "Average,4.13,", "", "01.Dec.26,5,", "02.Dec.26,3.25,"}));
    table.Body[1][2] = 1;
    // One minute in C is enough to bring its column back, after B because its total is smaller;
    // its average is 1/2=0.50.
    EXPECT_EQ(StatisticsLines(table, false),
              QStringList({"Date,B,C,", "Average,4.13,0.50,", "", "01.Dec.26,5,0,", "02.Dec.26,3.25,1,"}));
}

// A month written earlier in the code page and one written in UTF-8 gather
// under the same names, every letter kept.
TEST_F(PlanStatistics, TheYearFileGathersTheMonthsWithAveragesAndTotals)
{
    // The stored averages of 1 are not used; they are worked out again from the rows. The row
    // dated February does not belong in January's file and is missing from the year file.
    Write(Folder() + "2026 Jan.csv", {"Date,Writing,Lesen über,Gym,", "Average,1,1,1,", "", "01.Jan.26,30,7,0,",
                                      "02.Jan.26,30,7,0,", "03.Jan.26,30,7,0,", "04.Jan.26,0,8,0,",
                                      "15.Feb.26,1,1,1,"},
          true);
    // The columns stand in another order than in January, so values must be matched by header, not
    // by position.
    Write(Folder() + "2026 Mar.csv", {"Date,Gym,Lesen über,Writing,", "", ",,", ",,", ",,", ",,", "05.Mar.26,75.6,42.3,150,",
                                      "06.Mar.26,75.6,42.3,0,"});
    ASSERT_TRUE(UpdateAnnualStatistics("Mar 06, 2026, Fri"));
    const QString year = Folder() + "2026 Year Totals.csv";
    ASSERT_EQ(Launcher.Opened.size(), 1);
    EXPECT_EQ(Launcher.Opened[0].toLocalFile(), year);
    // The year has 10 rows, four of them empty: Writing 240/10=24.00. A monthly average divides by
    // that month's dated rows: January's Writing 90/4=22.5, March's Gym 151.2/2=75.6, shown as 76.
    // Hours are minutes over 60, so January's Lesen über is 29/60=0.48. A month or column without
    // time shows "-".
    const QStringList expected = {"Date,Writing,Gym,Lesen über,",
                                  "Average,24.00,15.12,11.36,",
                                  "",
                                  "=====,MONTHLY AVERAGES (minutes)",
                                  "January,22.5,-,7.25,",
                                  ",-,-,-,",
                                  "March,75,76,42.3,",
                                  "",
                                  "=====,MONTHLY TOTALS (hours)",
                                  "January,1.50,-,0.48,",
                                  ",-,-,-,",
                                  "March,2.5,2.5,1.41,",
                                  "",
                                  "01.Jan.26,30,0,7,",
                                  "02.Jan.26,30,0,7,",
                                  "03.Jan.26,30,0,7,",
                                  "04.Jan.26,0,0,8,",
                                  ",0,0,0,",
                                  ",0,0,0,",
                                  ",0,0,0,",
                                  ",0,0,0,",
                                  "05.Mar.26,150,75.6,42.3,",
                                  "06.Mar.26,0,75.6,42.3,"};
    EXPECT_EQ(Read(year), expected.join("\r\n") + "\r\n");
}

TEST_F(PlanStatistics, ASchedulesNameMustGiveItsDay)
{
    // The parts are read at fixed positions. In "Default schedule" the four characters where the
    // year belongs are "sche". The year is checked first, so its message comes although "Def" is
    // no month either.
    const struct {
        const char *box, *message;
    } cases[] = {{"Default schedule", "Cannot determine the year: \"sche\""},
                 {"Xyz 10, 2026, Thu", "Cannot determine the month: \"Xyz\""},
                 {"Dec xx, 2026, Thu", "Cannot determine the day of the month: \"xx\""}};
    for (const auto &c : cases) {
        TScheduleDate date;
        EXPECT_FALSE(ParseScheduleDate(c.box, date));
        EXPECT_EQ(D.Messages.Last(), c.message);
    }
    TScheduleDate date;
    ASSERT_TRUE(ParseScheduleDate("Dec 10, 2026, Thu", date));
    EXPECT_EQ(QList<int>({date.Year, date.Month, date.Day}), QList<int>({2026, 12, 10}));
    EXPECT_EQ(StatisticsDayLabel(2026, 12, 10), "10.Dec.26");
    // A name without a date stops the update before any folder is created.
    EXPECT_FALSE(UpdateMonthlyStatistics("Default schedule"));
    EXPECT_FALSE(QDir(TScheduleTable::PlansFolder() + "/stats").exists());
}
