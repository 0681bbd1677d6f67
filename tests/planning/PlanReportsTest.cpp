// The plan's reports (schedule, delays, totals) and the diary import.
#include "PlanFixture.h"
#include "planning/PlanReports.h"

#include <QDir>
#include <QFile>

namespace {

// Checks the plan's reports as lists of text lines and the diary import that runs the other way. A
// test builds a plan through the fixture, overwrites cells by column name, calls a report function
// and compares the lines it returns, mostly by index. The totals go through the shared list
// PlanTotals, which has to be collected and sorted before it is turned into lines. The import
// tests pass page text to PasteFromDiary, then look at the schedule file it wrote, the plan it
// loaded and the last message shown.
class PlanReports : public PlanFixture {
protected:
    void Set(const QString &col, int row, const QString &text) { Plan.SetText(Col(col), row, text); }
    // SetNumber takes the decimals before the value; this helper puts the minutes first and
    // defaults to whole minutes.
    void SetActLen(int row, double minutes, int decimals = 0)
    {
        Plan.SetNumber(Col(PlanCol::ActLen), row, decimals, minutes);
    }
    // Opened without text mode, so "\r\n" stays visible to the comparisons. A file that cannot be
    // opened gives an empty string, which then fails the comparison.
    static QString Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// The character that splits an activity into lines inside one cell; the schedule export turns it
// into <br>.
const QString Mark = QString(QChar(0x00A9));

} // namespace

TEST_F(PlanReports, TheScheduleExportListsRowsWithTheirTimesAndKeepsOneRowWithoutTime)
{
    Build(8, 10, {60, 30, 20, 10, 10});
    Plan.UpdatePlan(false);
    Plan.ScheduleBox = "Day <1>";
    // Covers three conversions at once: & becomes &amp;, the mark becomes <br> and the space at
    // the end is dropped.
    Set(PlanCol::Activity, 2, "Tom & Jerry" + Mark + "next ");
    SetActLen(1, 60);
    Set(PlanCol::Percent, 1, "100");
    Set(PlanCol::ActShift, 1, "0");
    SetActLen(2, 30);
    // With 999 in the percent column the export says "unplanned 30 min" in place of a percentage
    // of the planned length.
    Set(PlanCol::Percent, 2, "999");
    Set(PlanCol::ActShift, 2, "5");
    // Row 3 has 0.4 minutes and is listed without a bracket. Rows 4 and 5 have zero: the first of
    // them is still listed, the second is left out.
    SetActLen(3, 0.4);
    SetActLen(4, 0);
    SetActLen(5, 0);
    const QStringList lines = ScheduleExportLines(Plan);
    // Taken from the grid, so the expected lines follow the start times the plan worked out
    // instead of repeating that calculation here.
    const QString start2 = Cell(PlanCol::Start, 2), start3 = Cell(PlanCol::Start, 3), start4 = Cell(PlanCol::Start, 4);
    EXPECT_EQ(lines.mid(0, 9),
              QStringList({"<html>", "<head>", "<meta name=\"GENERATOR\" content=\"Quorvalen\">",
                           "<title>Quorvalen Schedule: Day &lt;1&gt;</title>", "</head>", "<body>",
                           "<p><b><font size=\"4\">Day &lt;1&gt; (10 h)</font> </b></p>", "<p>", "<ul type=\"circle\">"}));
    // Compares everything from index 9 to the end, so an extra item for row 5 would fail here.
    EXPECT_EQ(lines.mid(9),
              QStringList({"<li>08:00 - A1<i><font size=\"1\"> (60 min 100% of 60 min; shift=0)</font></i></li>",
                           "<li>" + start2 + " . Tom &amp; Jerry<br>next<i><font size=\"1\"> (unplanned 30 min; shift=5)</font></i></li>",
                           "<li>" + start3 + " . A3</li>", "<li>" + start4 + " . A4</li>", "</ul>", "</body>",
                           "</html>"}));
}

TEST_F(PlanReports, TheDelaysPageRanksOffendersAndSumsDelaysExtrasAndLosses)
{
    Build(8, 10, {60, 30, 20, 0, 40});
    Plan.ScheduleBox = "Day";
    // Planned, optimal and actual minutes of rows 1 to 5: a delay of 20, an exact hit, a row not
    // done, an extra of 15 and a loss of 30.
    const char *rows[][3] = {{"60", "60", "80"}, {"30", "30", "30"}, {"20", "20", "0"}, {"0", "0", "15"}, {"40", "40", "10"}};
    for (int r = 0; r < 5; ++r) {
        Set(PlanCol::Length, r + 1, rows[r][0]);
        Set(PlanCol::OptLen, r + 1, rows[r][1]);
        Set(PlanCol::ActLen, r + 1, rows[r][2]);
    }
    const QStringList lines = DelaysLines(Plan, ClockNow);
    EXPECT_EQ(lines[3], "<title>Quorvalen Schedule Offenders: Day</title>");
    EXPECT_EQ(lines[6], "<p><b><font size=\"4\">Delays: Day (10 h)</font> </b></p>");
    // Sorted from the largest delay down: 20, 15, 0, -30. A3 with no actual time is not listed,
    // and its 20 minutes are not in "Lost", which holds just the 30 of A5. The extra 15 minutes
    // are summed apart from "Delayed".
    EXPECT_EQ(lines.mid(9, 9),
              QStringList({"<li><b>20 min.</b>: A1 <i>(60->80 min.)</i></li>",
                           "<li><b>15 min. EXTRA</b>: A4 <i>(0->15 min.)</i></li>", "<li><b>PERFECT</b>: A2",
                           "<li><b>-30 min.</b>: A5 <i>(40->10 min.)</i></li>", "</ul>",
                           "<b>Delayed: </b>00:20 hours <br>", "<b>Extras: </b>00:15 hours <br>",
                           "<b>Lost: </b>00:30 hours <br>", "<hr>"}));
    // Compared up to the date; the line goes on after it.
    EXPECT_TRUE(lines[18].startsWith("<i>(exported: Wednesday, December 16, 2026, "));
}

TEST_F(PlanReports, TotalsSumMinutesByFirstWordWithStatedMinutesFieldsAndEstimators)
{
    const struct {
        const char *activity;
        double actLen;
    } rows[] = {{"Reading book", 30},       {"reading, paper", 20},          {"Writing 45 essay", 10},
                {"Walk X 25", 5},           {"Study ++Pages 30 ++Cards x", 60}, {"Typing **Words 12", 10}};
    Build(8, 10, {10, 10, 10, 10, 10, 10});
    for (int r = 0; r < 6; ++r) {
        Set(PlanCol::Activity, r + 1, rows[r].activity);
        SetActLen(r + 1, rows[r].actLen);
    }
    // Fills PlanTotals, which the sort then reorders in place; the indexes used below depend on
    // that order.
    CollectTotals(Plan);
    SortTotals(PlanTotals);
    QStringList sums;
    for (const TActivityRec &t : PlanTotals)
        sums << t.Name + " " + QString::number(t.Sum);
    // "Reading" and "reading," fall under one name, 30+20=50. A number in the text replaces the
    // actual minutes: Writing counts 45, not 10. ++Pages 30 adds a total of its own beside Study.
    // **Words 12 multiplies by the 10 actual minutes, 12*10=120, and the time itself goes to
    // WordsTime.
    EXPECT_EQ(sums, QStringList({"Words 120", "Study 60", "Reading 50", "Writing 45", "Pages 30", "Walk 25",
                                 "Typing 10", "WordsTime 10"}));
    // The value x is no number, so Cards gets a warning and no total, while the rest of that row
    // still counts.
    EXPECT_EQ(D.Messages.Texts, QStringList({"Warning! Invalid statistics field:\r\nName: Cards\r\nValue: x"}));
    EXPECT_EQ(PlanTotals[0].Text, "<li> 120 (12*10): Typing **Words 12</li>");
    Plan.ScheduleBox = "Day";
    const QStringList lines = TotalsLines(Plan, PlanTotals);
    EXPECT_EQ(lines[3], "<title>Quorvalen Schedule Totals: Day</title>");
    // Items start at index 10 in sorted order, so Reading, the third, is at 12. Its rows are
    // nested in the same line.
    EXPECT_EQ(lines[12], "<li> Reading 50 min. (00:50) <font size=\"1\"><ul> <li> 30 Reading book</li>"
                         "<li> 20 reading, paper</li></ul></li></font>");
    // Eight totals fill indexes 10 to 17, so the closing tags begin at 18.
    EXPECT_EQ(lines.mid(18), QStringList({"</font></ol>", "</ul>", "</body>", "</html>"}));
}

TEST_F(PlanReports, ReportsAreWrittenInTheReportsFolderWithWindowsLineEnds)
{
    Build(8, 10, {60});
    Plan.LoadedSchedule = TScheduleTable::PlansFolder() + "/Day.txt";
    Plan.ScheduleBox = "Day";
    const QString file = PlanReportFile(Plan, PlanReportKind::Delays);
    EXPECT_EQ(file, TScheduleTable::PlansFolder() + "/reports/Delay Day.htm");
    // Nothing has been written yet: asking for the file name is enough to have the folder there.
    EXPECT_TRUE(QDir(TScheduleTable::PlansFolder() + "/reports").exists());
    // Text for the learner, every letter kept: a page with the UTF-8 mark
    // that a browser reads first, a CSV file without it.
    const auto bytes = [](const QString &name) {
        // Returns the bytes undecoded, because the mark, the encoding and the line ends are what
        // is compared.
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    ASSERT_TRUE(WriteReportLines(file, {"<html>", "caf\u00e9 \u03a9"}, true));
    EXPECT_EQ(bytes(file), QByteArray("\xEF\xBB\xBF<html>\r\ncaf\xC3\xA9 \xCE\xA9\r\n"));
    // Writes to the same file again; the comparison shows that the old content is replaced, not
    // added to.
    ASSERT_TRUE(WriteReportLines(file, {"Date,caf\u00e9 \u03a9,"}, false));
    EXPECT_EQ(bytes(file), QByteArray("Date,caf\xC3\xA9 \xCE\xA9,\r\n"));
}

TEST_F(PlanReports, PastingADiaryPageMakesAScheduleOfFixedRows)
{
    PasteFromDiary(Plan, "");
    EXPECT_EQ(D.Messages.Last(), "No text found in the clipboard");

    Build(8, 16, {60, 30, 20});
    Plan.UpdatePlan(false);
    Plan.SetModified(false);
    Plan.ScheduleBox = "Dec 16, 2026, Wed";
    // The exported page serves as the clipboard text, so export and import are tested against each
    // other.
    const QStringList page = ScheduleExportLines(Plan);
    QStringList expected;
    // Collected before the paste, because pasting loads the new schedule into this same plan. A
    // row is stored as length, start and activity.
    for (int r = 1; r <= 3; ++r)
        expected << Cell(PlanCol::ActLen, r) + " " + Cell(PlanCol::Start, r) + " A" + QString::number(r);
    PasteFromDiary(Plan, page.join("\r\n"));
    // The file is named after the page's heading without the "(16 h)", which goes into Hours
    // instead.
    const QString path = TScheduleTable::PlansFolder() + "/Dec 16, 2026, Wed.txt";
    const QString text = Read(path);
    EXPECT_TRUE(text.startsWith("[Length]\r\nHours=16\r\n[Schedule]\r\n")) << text.toStdString();
    for (int r = 1; r <= 3; ++r)
        EXPECT_TRUE(text.contains(QString("Activity%1=").arg(r) + expected[r - 1] + "\r\n")) << text.toStdString();
    EXPECT_EQ(Plan.LoadedSchedule, path);
    EXPECT_DOUBLE_EQ(Plan.TotalTime, 16);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_TRUE(Plan.IsFixed(r)) << r;
        EXPECT_EQ(Cell(PlanCol::Activity, r), "A" + QString::number(r));
    }

    // A heading without hours gives 18 with a warning, and an item without a minutes bracket gets
    // length 0.
    PasteFromDiary(Plan, "<p>Trip</p><ul type=\"circle\"><li>09:00 - Go</li>");
    EXPECT_EQ(D.Messages.Last(), "Warning! Cannot decode schedule length\r\nLength set to 18 hours");
    EXPECT_EQ(Read(TScheduleTable::PlansFolder() + "/Trip.txt"),
              "[Length]\r\nHours=18\r\n[Schedule]\r\nActivity1=0 09:00 Go\r\n");
}

TEST_F(PlanReports, APastedNameBecomesOnePlainFileInThePlansFolder)
{
    const struct {
        // Each slash or backslash becomes "!", and a tab is dropped. Names of just dots or a space
        // leave nothing, and the empty result means there is no usable name.
        const char *name, *file;
    } cases[] = {{"../../evil", "..!..!evil"}, {"a/b\\c", "a!b!c"}, {"Tab\there", "Tabhere"}, {".", ""},
                 {"..", ""},                  {" ", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(PastedScheduleFileName(c.name), c.file) << c.name;
    // The heading's "../outside" has to end up as a file name inside the plans folder, not as a
    // path leading out of it.
    PasteFromDiary(Plan, "<p>../outside (2 h)</p><ul type=\"circle\"><li>09:00 - Go (5 min)</li>");
    EXPECT_TRUE(QFile::exists(TScheduleTable::PlansFolder() + "/..!outside.txt"));
    EXPECT_FALSE(QFile::exists(Dir.path() + "/outside.txt"));
    // Here the cleaned name is empty, so the import is refused with a message that quotes the name
    // as pasted.
    PasteFromDiary(Plan, "<p>.. (2 h)</p><ul type=\"circle\"><li>09:00 - Go</li>");
    EXPECT_EQ(D.Messages.Last(), "Invalid schedule name: \"..\"");
}
