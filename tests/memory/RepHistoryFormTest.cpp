// The repetition history window: its rows, colours and commands.
#include "memory/HistoryDialogs.h"
#include "memory/HistoryFixture.h"

#include "core/Fonts.h"
#include "core/Services.h"
#include "memory/history/RepHistoryForm.h"
#include "platform/widgets/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>

namespace {

// Runs the window on a fixed clock, 1 June 2021 at 10 o'clock, and reaches it through the global
// RepHistoryForm. The window is destroyed by a deferred delete, so the tests have to deliver that
// event themselves before another window can be opened cleanly.
class RepHistoryWindow : public HistoryFixture {
protected:
    void SetUp() override
    {
        HistoryFixture::SetUp();
        SetClock(2021, 6, 1, 10);
    }
    void TearDown() override
    {
        // A test may have closed the window already, which leaves the pointer null.
        if (RepHistoryForm)
            RepHistoryForm->close();
        QApplication::processEvents();
        // processEvents does not deliver deferred deletes by itself; without this line the closed
        // window could live on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TRepHistoryForm &Show(int element)
    {
        // ShowRepetitionHistory takes no argument and asks the element window which element is
        // shown, so this has to be set first.
        Doubles.ElementWindow.Element = element;
        ShowRepetitionHistory();
        EXPECT_NE(RepHistoryForm, nullptr);
        return *RepHistoryForm;
    }
    static QStringList Column(const TStringGrid &grid, int col)
    {
        // Starts at row 1 because row 0 holds the headings.
        QStringList cells;
        for (int r = 1; r < grid.RowCount(); ++r)
            cells << grid.Cell(col, r);
        return cells;
    }
};

} // namespace

// The records are given as day, repetitions, lapses and grade, oldest first, while the grid shows
// the newest on top. Row 1 is the repetition still to come, number 4. The intervals are the gaps
// between the days: 25 - 15 = 10, 15 - 10 = 5, and 0 for the first.
TEST_F(RepHistoryWindow, AMemorizedItemShowsItsNextRepetitionAndItsRecordsNewestFirst)
{
    const int e = WithHistory(etItem, esMemorized, {{10, 1, 0, 8}, {15, 2, 0, 4}, {25, 3, 0, 1}});
    TRepHistoryForm &form = Show(e);
    const TStringGrid &grid = *form.StringGrid1;
    EXPECT_EQ(form.windowTitle(), "Repetition history for \"" + Db->ElementDescription(e) + "\"");
    EXPECT_EQ(grid.ColCount(), 12);
    EXPECT_EQ(grid.Cell(9, 0), "R est. vs. R");
    EXPECT_EQ(grid.ColWidth(2), 140);
    EXPECT_EQ(Column(grid, 0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(grid, 1), (QStringList{"4", "3", "2", "1"}));
    EXPECT_EQ(Column(grid, 3), (QStringList{"Future", "10", "10", "10"}));
    EXPECT_EQ(Column(grid, 4), (QStringList{"Future", "1", "4", "First"}));
    EXPECT_EQ(Column(grid, 5), (QStringList{"10", "10", "5", "0"}));
    // The date cell joins the day and the hour: day 25 plus 10 / 24 of a day is 10 o'clock.
    EXPECT_EQ(grid.Cell(2, 2), Db->RepDateStr(10, Db->DayNoToDate(25) + 10.0 / 24));
    // The memory model's estimates of an item.
    EXPECT_FALSE(grid.Cell(8, 2).isEmpty());
    EXPECT_TRUE(grid.Cell(9, 1).startsWith("Est. ")) << grid.Cell(9, 1).toStdString();
    EXPECT_TRUE(grid.Cell(9, 1).endsWith("%"));
    // Grade colours.
    EXPECT_EQ(grid.CellColor(4, 1), ColorToQColor(16776960));
    EXPECT_EQ(grid.CellColor(4, 2), ColorToQColor(255));
    EXPECT_EQ(grid.CellColor(4, 3), ColorToQColor(16777215));
    EXPECT_EQ(grid.CellColor(4, 4), ColorToQColor(65535));
    EXPECT_EQ(ColorToQColor(GradeColor(10)), QColor(181, 255, 106));

    form.MICopyClick();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("No Rep Date Hour Grd Interval Prior Difficulty S R est. vs. R Dev Postp. \r\n1 4 "));
    // One heading line and four rows, each ended by a line break.
    EXPECT_EQ(copied.count("\r\n"), 5);
}

TEST_F(RepHistoryWindow, ResetsGapsAndGuessesShowAsTheirOwnRows)
{
    // A pending element: "Reset" first; learning started again between the
    // records of 2 and 1 repetitions: another "Reset".
    const int pending = WithHistory(etItem, esPending, {{10, 1, 0, 8}, {15, 2, 0, 4}, {30, 1, 0, 8}});
    {
        const TStringGrid &grid = *Show(pending).StringGrid1;
        EXPECT_EQ(Column(grid, 2).first(), "Reset");
        EXPECT_EQ(Column(grid, 2)[2], "Reset");
        // A reset row has no repetition number, so its cell is empty, and the count below it
        // starts over.
        EXPECT_EQ(Column(grid, 1), (QStringList{"", "1", "", "2", "1"}));
        RepHistoryForm->close();
        // Delivers the deferred delete now, so that the topic gets a new window instead of meeting
        // the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The oldest record counts 3 repetitions: guessed records fill the gap.
    const int topic = WithHistory(etTopic, esMemorized, {{10, 3, 0, 10}, {20, 4, 0, 10}});
    const TStringGrid &grid = *Show(topic).StringGrid1;
    EXPECT_EQ(Column(grid, 1), (QStringList{"5", "4", "3", "2", "1"}));
    // The star marks a guessed record: numbers 2 and 1 are filled in below the oldest real one,
    // which is number 3.
    EXPECT_EQ(Column(grid, 0), (QStringList{"1", "2", "3", "4*", "5*"}));
    EXPECT_FALSE(Column(grid, 2).contains("... missing data ..."));
    EXPECT_EQ(grid.CellColor(4, 2), QColor(181, 255, 106));
}

// Save is enabled just when the check has changed something, and it asks before writing because
// the shown history then differs from the stored one.
TEST_F(RepHistoryWindow, SaveAsksWhenTheCheckCorrectedTheHistory)
{
    const int e = WithHistory(etItem, esMemorized, {{10, 1, 0, 8}, {15, 2, 0, 4}});
    EXPECT_FALSE(Show(e).MIResave->isEnabled());
    RepHistoryForm->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A negative priority in the stored record: corrected by the check.
    QList<TRepHistRecord> records = HistoryRecords();
    records.last().PriorityPos = -5;
    WriteHistory(records);
    TRepHistoryForm &form = Show(e);
    EXPECT_TRUE(form.MIResave->isEnabled());
    const qsizetype before = HistoryRecords().size();
    // The answers are used in the order they are queued, so the one for the report has to come
    // first.
    Messages.Answer("Ok").Answer("No"); // the check's report, the question
    form.MIResaveClick();
    EXPECT_TRUE(Messages.Last().startsWith(
        "Some erorrs have been fixed in the history of repetitions\r\nAre you sure the shown history is correct?"));
    EXPECT_EQ(HistoryRecords().size(), before);
    Messages.Answer("Ok").Answer("Yes");
    form.MIResaveClick();
    // Saving appends the whole corrected history, here two records, and leaves the old ones in the
    // file; the priority of -5 has become 1.
    EXPECT_EQ(HistoryRecords().size(), before + 2);
    EXPECT_EQ(HistoryRecords().last().PriorityPos, 1);
}

// The history is edited as text. A changed text is checked before it is stored, and a refused one
// leaves the file as it was.
TEST_F(RepHistoryWindow, AnEditIsSavedUnlessItsGradesAndCountsDisagree)
{
    const int e = WithHistory(etItem, esMemorized, {{10, 1, 0, 8}, {15, 2, 0, 4}});
    const qsizetype before = HistoryRecords().size();
    {
        // A lapse without a failing grade.
        TDialogAnswers answers;
        // Grade 4 is a pass, so a count of one lapse contradicts the grades and nothing is
        // written.
        answers.Type([](QString text) { return text.replace("Rep=2 Laps=0", "Rep=2 Laps=1"); });
        EditRepetitionHistory(e, false);
        EXPECT_EQ(answers.Pending(), 0);
        ASSERT_EQ(answers.Shown.size(), 1);
        EXPECT_TRUE(answers.Shown[0].startsWith(Db->ElementDescription(e) + "\r\nElNo="));
        EXPECT_EQ(HistoryRecords().size(), before);
    }
    {
        TDialogAnswers answers;
        answers.Type([](QString text) { return text.replace("Int=5 Grade=4", "Int=5 Grade=5"); });
        EditRepetitionHistory(e, false);
        // As with Save, changing one grade writes both records again at the end, the edited one
        // last.
        EXPECT_EQ(HistoryRecords().size(), before + 2);
        EXPECT_EQ(HistoryRecords().last().Grade, 5);
    }
}

TEST_F(RepHistoryWindow, DeleteRunsTheElementWindowsResetCommand)
{
    class TResetting : public TRecordingElementWindow {
    public:
        int Resets = 0;
        void MIResetRepHistClick() override { ++Resets; }
    } window;
    // The previous window is kept and put back at the end, because this one is a local object and
    // the services would otherwise point to it after the test.
    TElementWindowServices *previous = Services().SetElementWindow(&window);
    const int e = WithHistory(etItem, esMemorized, {{10, 1, 0, 8}});
    Show(e).MIDeleteClick();
    EXPECT_EQ(window.Resets, 1);
    // The command also closes the window, and the pointer is already null here, before any
    // deferred delete has been delivered by the test.
    EXPECT_EQ(RepHistoryForm, nullptr);
    Services().SetElementWindow(previous);
}
