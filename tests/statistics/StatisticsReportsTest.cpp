// The statistics report (text, file name, replacing) and the diagnostic
// report of the error mail.
#include "statistics/StatsFixture.h"
#include "statistics/ReportCommandDoubles.h"

#include "core/Shell.h"
#include "core/SystemInfo.h"
#include "core/text/DateText.h"
#include "registries/Registry.h"
#include "statistics/Stats.h"
#include "statistics/StatisticsReports.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

using StatisticsReports = StatsFixture;

// With rows passed in, the text is the collection line, those rows in their order, and three
// closing lines read from the database. Values start at column 18, one space after the 16 letters
// of "Memorized topics".
TEST_F(StatisticsReports, TheTextPadsLabelsAndHasNoFinalLineEnd)
{
    Db->DataRecord.MeasuredFICases = 12;
    QString text;
    StatisticsText(text, {{"Date", "Mar 1"}, {"Memorized topics", "0 top."}, {"Rep count", "1,234"}});
    const QString expected = "COLLECTION STATISTICS\r\n"
                             "Collection       " + Db->DatabasePath() + "\r\n"
                             "Date             Mar 1\r\n"
                             "Memorized topics 0 top.\r\n"
                             "Rep count        1,234\r\n"
                             "Text Registry    " + QString::number(Db->TextRegistry->RegistrySize[0]) + " entries\r\n"
                             "Lexicon          " + QString::number(Db->LexiconRegistry->RegistrySize[0]) + " words\r\n"
                             "FI Cases         12";
    EXPECT_EQ(text, expected);
}

TEST_F(StatisticsReports, TheExportNamesTheDayAndAsksBeforeReplacing)
{
    // The window is not handed to any call below; StatisticsText and the export find its rows
    // themselves. Moving Total to the top shows that they follow the window's row order and not a
    // fixed one.
    TStats window;
    window.Model.Update();
    window.Model.MoveRow(window.Model.RowOf("Total"), 0);
    TReportCommandDoubles doubles;
    auto &main = doubles.Main;
    auto &launcher = doubles.Launcher;
    const QString file = Db->GetReportPath() + "/stats.txt";
    main.Answer = file;

    SaveStatisticsReport();
    // Each entry joins folder and proposed name with a bar; the name is made of the collection's
    // name and the day.
    EXPECT_EQ(main.Asked.value(0), Db->GetReportPath() + "|test_Mar_01_2021");
    QString text;
    StatisticsText(text);
    EXPECT_TRUE(text.contains("\r\nTotal            " + window.Model.Value("Total") + "\r\nDate"));
    // The file is UTF-8 and ends with a line end that the text itself lacks.
    EXPECT_EQ(FileBytes(file), (text + "\r\n").toUtf8());
    ASSERT_EQ(launcher.Opened.size(), 1);
    EXPECT_EQ(launcher.Opened[0].toLocalFile(), file);
    EXPECT_EQ(Messages.Shown(), 0);

    // The same day: the same name, and a question before replacing.
    QFile::resize(file, 3);
    // The answer is set before the command, since the question comes up inside it. Cutting the
    // file to 3 bytes tells the outcomes apart: No leaves 3 bytes, Yes writes the full text again.
    Messages.Answer("No");
    SaveStatisticsReport();
    EXPECT_EQ(main.Asked.value(1), main.Asked.value(0));
    EXPECT_EQ(Messages.Shown(), 1);
    EXPECT_EQ(QFileInfo(file).size(), 3);
    Messages.Answer("Yes");
    SaveStatisticsReport();
    EXPECT_EQ(FileBytes(file), (text + "\r\n").toUtf8());
    // A cancelled dialog ends the command.
    main.Answer.clear();
    // An empty file name stands for the cancelled dialog. Of the four commands only two open a
    // file: the first save and the confirmed replacement.
    SaveStatisticsReport();
    EXPECT_EQ(launcher.Opened.size(), 2);
}

// Builds the report behind a given message and requires that collecting it shows no message box,
// even where parts of it cannot be read.
class DiagnosticReport : public StatsFixture {
protected:
    QString Report()
    {
        QString report = "Message";
        CollectDiagnosticReport(report);
        EXPECT_EQ(Messages.Shown(), 0);
        return report;
    }
    // Only the leading dashes belong to the common heading; DETAILS is also closed by 20 more,
    // which its check adds.
    static QString Section(const char *name) { return QString(20, u'-') + name; }
};

TEST_F(DiagnosticReport, SectionsWithAndWithoutACollection)
{
    TStats window;
    window.Model.Update();
    Doubles.ElementWindow.Present = true;
    // Element 0 gets its number and caption but no record fields, so the content heading follows
    // at once.
    Doubles.ElementWindow.Element = 0;
    Doubles.ElementWindow.Caption = "Root";
    QString report = Report();
    EXPECT_TRUE(report.startsWith("Message\r\n\r\n" + Section("DETAILS") + QString(20, u'-') + "\r\n" + Main.Build
                                  + "\r\nTime: "));
    QString statistics;
    StatisticsText(statistics);
    // The statistics text brings its own title, so only the 20 dashes are put before it.
    EXPECT_TRUE(report.contains("\r\n" + QString(20, u'-') + statistics + "\r\n" + Section("WORKLOAD DATA") + "\r\n"
                                + Db->BurdenStr(-3, 8)));
    EXPECT_TRUE(report.contains("\r\n" + Section("ELEMENT DATA") + "\r\nElement: 0: Root\r\n" + Section("ELEMENT CONTENT")));
    const QString system = "\r\n" + Section("SYSTEM DATA") + "\r\n";
    ASSERT_TRUE(report.contains(system));
    // Only the first line of the system section is compared with a newly made system report.
    EXPECT_EQ(report.mid(report.indexOf(system) + system.size()).section("\r\n", 0, 0),
              SystemInfoReport().section("\r\n", 0, 0));

    // An item shown: its record, one line per field.
    const int item = NewElement(etItem, esMemorized, 3, 1, 12, 5);
    Doubles.ElementWindow.Element = item;
    report = Report();
    EXPECT_TRUE(report.contains("Element: " + QString::number(item) + ": Root\r\nType: Item\r\n"));
    for (const char *line : {"\r\nReps: 3\r\n", "\r\nLaps: 1\r\n", "\r\nInterval: 12\r\n", "\r\nLastRep: 5\r\n"})
        EXPECT_TRUE(report.contains(line)) << line;
    EXPECT_TRUE(report.contains("\r\nLastDate: " + DayNoToDateStr(5) + "\r\n" + Section("ELEMENT CONTENT")));
    // A record that cannot be read.
    Doubles.ElementWindow.Element = 99999;
    // One line takes the place of the fields, and the report carries on with the next section.
    EXPECT_TRUE(Report().contains("Element: 99999: Root\r\nelement data could not be processed!\r\n"
                                  + Section("ELEMENT CONTENT")));

    // Without a collection: no statistics, workload or element data.
    Db->CloseDatabase();
    report = Report();
    for (const char *section : {"COLLECTION STATISTICS", "WORKLOAD DATA", "ELEMENT DATA"})
        EXPECT_FALSE(report.contains(section)) << section;
    // The content heading stays even without a collection, with an empty line where the texts
    // would be.
    EXPECT_TRUE(report.contains("\r\n" + Section("ELEMENT CONTENT") + "\r\n\r\n" + Section("SYSTEM DATA")));
}

TEST_F(DiagnosticReport, ElementContentIsCutAndAFailureEndsTheReport)
{
    // A window whose caption can be made to throw, to break off the report part way through.
    struct TFailingWindow : TRecordingElementWindow {
        bool Fail = false;
        QString Texts;
        QString ElementTexts() const override { return Texts; }
        QString WindowCaption() const override
        {
            if (Fail)
                throw std::runtime_error("caption lost");
            return "C";
        }
    } window;
    window.Present = true;
    TElementWindowServices *old = Services().SetElementWindow(&window);
    window.Texts = "\r\n  " + QString(3000, u'x') + " \n";
    const QString report = Report();
    // Skips the heading, 20 dashes and 15 letters, and the 2 characters of its line end.
    const qsizetype from = report.indexOf(Section("ELEMENT CONTENT")) + 35 + 2;
    const QString content = report.mid(from, report.indexOf("\r\n" + Section("SYSTEM DATA")) - from);
    // The 3000 letters exceed the limit of 2000 characters, and the line end and spaces before
    // them are removed.
    EXPECT_LE(content.size(), 2000);
    EXPECT_FALSE(content.startsWith(' '));
    EXPECT_TRUE(content.startsWith('x'));

    // The caption is needed before the content section starts, so that heading is missing too. The
    // exception does not leave the collector; its text becomes the last line of the report.
    window.Fail = true;
    const QString failed = Report();
    EXPECT_TRUE(failed.endsWith("\r\n" + Section("ERROR")
                                + "\r\nThe rest of data could not be retrieved due to system errors!\r\n"
                                  "Error: caption lost"));
    EXPECT_FALSE(failed.contains("ELEMENT CONTENT"));
    // The window is a local object, so the services must get their former one back before it goes.
    Services().SetElementWindow(old);
}
