// The plan's operations on rows and on time, with scripted answers, a fixed
// clock and a recording alarm.
#include "PlanFixture.h"

#include "core/text/DateText.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// Dialogs open inside the operation under test, so Choose and Type must be called before it. They
// queue a handler that records what the window showed and then answers it; the recorded text can
// be checked once the operation returns.
class PlanOperations : public PlanFixture {
protected:
    // The next choice window: remember its message and captions, pick the
    // alternative (1-based; 0 cancels).
    void Choose(int alternative)
    {
        // The handler runs after Choose has returned, so the alternative is captured by value.
        D.Script.Then(
            [this, alternative](QDialog *d) {
                ChoiceMessage = d->findChild<QLabel *>("MessageLabel")->text();
                ChoiceCaptions.clear();
                // Buttons are numbered without gaps, and the first missing one ends the loop. A
                // cancelling alternative among the radio buttons is listed too.
                for (int i = 1; auto *b = d->findChild<QRadioButton *>(QStringLiteral("Choice%1").arg(i)); ++i)
                    ChoiceCaptions << b->text();
                if (alternative > 0)
                    d->findChild<QRadioButton *>(QStringLiteral("Choice%1").arg(alternative))->setChecked(true);
            },
            alternative > 0 ? "OK" : "Cancel");
    }
    // The next input window: remember its text, then type text and press OK
    // (a null text cancels).
    void Type(const QString &text)
    {
        D.Script.Then(
            [this, text](QDialog *d) {
                auto *memo = d->findChild<QPlainTextEdit *>("Memo1");
                // Read before the text is replaced, so Proposal holds what the operation offered,
                // not what the test types.
                Proposal = memo->toPlainText();
                // Only a null QString cancels; an empty but non-null one would clear the memo and
                // press OK.
                if (!text.isNull())
                    memo->setPlainText(text);
            },
            text.isNull() ? "Cancel" : "OK");
    }
    void TypeStart(int row, const QString &text)
    {
        // Setting the cell text alone does not interpret it. AcceptCellEdit then does what ends a
        // user's edit: it parses the text, fixes the row and updates the plan.
        Plan.Select(Col(PlanCol::Start), row);
        Plan.SetText(Col(PlanCol::Start), row, text);
        Plan.AcceptCellEdit(Col(PlanCol::Start), row);
    }
    QStringList Lengths() const
    {
        // Requested minutes as displayed, without the header row 0. Actual lengths are in
        // PlanCol::ActLen and can differ once the plan is stretched or squeezed.
        QStringList l;
        for (int r = 1; r <= Plan.LastRow; ++r)
            l << Cell(PlanCol::Length, r);
        return l;
    }

    QString ChoiceMessage, Proposal;
    QStringList ChoiceCaptions;
};

// ---- Rows ----

TEST_F(PlanOperations, InsertOpensAnEmptyRowAboveTheSelectedOne)
{
    Build(8, 3, {60, 60, 60});
    Plan.UpdatePlan(false);
    // Cleared so that the check at the end proves the insertion itself marks the schedule as
    // modified.
    Plan.SetModified(false);
    Plan.Select(Col(PlanCol::Start), 2);
    Plan.MIInsertClick();
    EXPECT_EQ(Cell(PlanCol::Length, 2), "0");
    EXPECT_EQ(Cell(PlanCol::Activity, 2), "");
    EXPECT_EQ(Cell(PlanCol::Activity, 3), "A2");
    EXPECT_EQ(Cell(PlanCol::Activity, 4), "A3");
    EXPECT_EQ(Plan.LastRow, 4);
    EXPECT_EQ(Plan.SelCol, Col(PlanCol::Activity));
    EXPECT_TRUE(Plan.Modified);
}

TEST_F(PlanOperations, DeleteAsksFirst)
{
    Build(8, 3, {60, 60, 60});
    Plan.UpdatePlan(false);
    Plan.Select(Col(PlanCol::Activity), 2);
    D.Messages.Answer("No");
    Plan.DeleteActivity();
    EXPECT_EQ(D.Messages.Last(), "Delete current activity\r\n\"A2\"");
    EXPECT_EQ(Cell(PlanCol::Activity, 2), "A2");
    D.Messages.Answer("Yes");
    Plan.DeleteActivity();
    EXPECT_EQ(Cell(PlanCol::Activity, 2), "A3");
    EXPECT_EQ(Plan.LastRow, 2);
}

TEST_F(PlanOperations, ARowInsertedFirstStartsTheScheduleNotMidnight)
{
    Build(8, 3, {60, 60, 60});
    Plan.UpdatePlan(false);
    Plan.Select(Col(PlanCol::Activity), 1);
    Plan.MIInsertClick();
    // The new row takes over the fixed 08:00 start of the former first row. Having no length, it
    // leaves A1 at 08:00 as well.
    EXPECT_EQ(Cell(PlanCol::Start, 1), "08:00");
    EXPECT_TRUE(Plan.IsFixed(1));
    EXPECT_EQ(Cell(PlanCol::ActLen, 1), "0");
    EXPECT_EQ(Cell(PlanCol::Activity, 2), "A1");
    EXPECT_EQ(Cell(PlanCol::Start, 2), "08:00");
}

TEST_F(PlanOperations, MergeJoinsTheNextActivityAndItsLength)
{
    Build(8, 3, {60, 60, 60});
    // A fractional length shows that the half minute is not displayed: the question says 22 min.
    // and the merged cell reads 82.
    Plan.SetNumber(Col(PlanCol::Length), 2, 1, 22.5);
    Plan.UpdatePlan(false);
    Plan.Select(Col(PlanCol::Start), 1);
    D.Messages.Answer("Cancel");
    Plan.MIMergeClick();
    EXPECT_EQ(D.Messages.Last(), "Do you want to merge activities:\r\nA1 (60 min.)\r\nA2 (22 min.)");
    EXPECT_EQ(Cell(PlanCol::Activity, 2), "A2");
    D.Messages.Answer("Yes");
    Plan.MIMergeClick();
    EXPECT_EQ(Cell(PlanCol::Activity, 1), "A1 | A2");
    EXPECT_EQ(Cell(PlanCol::Length, 1), "82");
    EXPECT_EQ(Cell(PlanCol::Activity, 2), "A3");
    EXPECT_EQ(Plan.LastRow, 2);
    EXPECT_EQ(Plan.SelCol, Col(PlanCol::Activity));

    // The last grid row has nothing to merge with.
    Plan.Select(Col(PlanCol::Activity), Plan.RowCount() - 1);
    // Taken before the refused merge, to show that no length changes when there is no following
    // row.
    const QStringList before = Lengths();
    Plan.MIMergeClick();
    EXPECT_EQ(D.Messages.Last(), "No activity follows to merge with");
    EXPECT_EQ(Lengths(), before);
}

TEST_F(PlanOperations, SplitProposesTheTimeElapsedOrHalfAndNumbersTheParts)
{
    // 45 requested minutes stretched to 60, begun 20 minutes ago.
    Build(8, 2, {45, 45});
    // Two hours for 90 requested minutes stretch each row by 120/90, so 45 becomes 60. The split
    // below divides this actual length: 20 + 40, not 20 + 25.
    Plan.UpdatePlan(false);
    ASSERT_EQ(Cell(PlanCol::ActLen, 1), "60");
    SetTime(8, 20);
    Plan.Select(Col(PlanCol::Start), 1);
    Type("20");
    Plan.SplitActivity();
    EXPECT_EQ(Proposal, "20");
    EXPECT_EQ(Lengths(), QStringList({"20", "40", "45"}));
    EXPECT_EQ(Cell(PlanCol::Activity, 1), "A1 (#1)");
    EXPECT_EQ(Cell(PlanCol::Activity, 2), "A1 (#2)");
    EXPECT_EQ(Cell(PlanCol::Activity, 3), "A2");

    // Not begun: half of the larger length; a numbered part goes on counting.
    Build(8, 2, {45, 75});
    Plan.SetText(Col(PlanCol::Activity), 1, "Reading (#2) ch. 5");
    Plan.UpdatePlan(false);
    // At 07:00 the 08:00 activity has not begun, so no elapsed time can be offered. Both lengths
    // are 45 here, as 45 + 75 fills the two hours, and half of it is shown as 22.
    SetTime(7, 0);
    Type(QString());
    Plan.SplitActivity();
    EXPECT_EQ(Proposal, "22");
    EXPECT_EQ(Cell(PlanCol::Activity, 1), "Reading (#2) ch. 5");
    Type("30");
    Plan.SplitActivity();
    // The first part keeps its number and trailing text; the second gets the next number and drops
    // " ch. 5". Its length is the remainder, 45 - 30 = 15.
    EXPECT_EQ(Cell(PlanCol::Activity, 1), "Reading (#2) ch. 5");
    EXPECT_EQ(Cell(PlanCol::Activity, 2), "Reading (#3)");
    EXPECT_EQ(Cell(PlanCol::Length, 2), "15");
}

TEST_F(PlanOperations, PartNamesOfAnActivity)
{
    // Without a readable number the whole text stays the name, although the rest after the bracket
    // is still returned. A missing closing bracket does not stop the number from being read.
    struct Case {
        QString activity, name;
        int number;
        QString rest;
    } cases[] = {
        {"Reading (#2) ch. 5", "Reading", 2, " ch. 5"},
        {"Email", "Email", 0, ""},
        {"Odd (#x) end", "Odd (#x) end", 0, " end"},
        {"Open (#3", "Open", 3, ""},
    };
    for (const Case &c : cases) {
        QString name, rest;
        // Starts at a value no case expects, so a result of 0 must have been written by the
        // function.
        int number = -1;
        TScheduleTable::SplitPartName(c.activity, name, number, rest);
        EXPECT_EQ(name, c.name) << c.activity.toStdString();
        EXPECT_EQ(number, c.number) << c.activity.toStdString();
        EXPECT_EQ(rest, c.rest) << c.activity.toStdString();
    }
}

TEST_F(PlanOperations, FlagTogglesRecomputeLaterWithoutMarkingTheScheduleAgain)
{
    // Eight hours for 240 requested minutes double each length at first. Once row 1 keeps its 60,
    // the other 420 minutes are shared 60 to 120, giving 140 and 280.
    Build(8, 8, {60, 60, 120});
    Plan.UpdatePlan(false);
    // The first row holds the schedule's start and therefore stays fixed even when toggled.
    Plan.ToggleFixed(1);
    EXPECT_TRUE(Plan.IsFixed(1));
    EXPECT_EQ(Cell(PlanCol::F, 1), "F");
    Plan.ToggleRFlag(1);
    EXPECT_TRUE(Plan.Modified);
    EXPECT_EQ(Cell(PlanCol::ActLen, 2), "120"); // not yet recomputed
    // Reset before the postponed update runs: the toggles have already marked the schedule, and
    // the update must not mark it a second time.
    Plan.SetModified(false);
    // Handling the pending events is what lets the recomputation happen; until then the old
    // lengths stand.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Plan.Modified);
    EXPECT_EQ(Cell(PlanCol::ActLen, 1), "60");
    EXPECT_EQ(Cell(PlanCol::ActLen, 2), "140");
    EXPECT_EQ(Cell(PlanCol::ActLen, 3), "280");
    Plan.ToggleFixed(2);
    EXPECT_EQ(Cell(PlanCol::F, 2), "F");
    Plan.ToggleFixed(2);
    EXPECT_EQ(Cell(PlanCol::F, 2), "-");
}

TEST_F(PlanOperations, ARowMovedToTheTopStartsTheScheduleAndFreesTheFormerFirst)
{
    Build(8, 3, {60, 60, 60});
    Plan.UpdatePlan(false);
    // Moving the row adjusts the first start and the fixed flags at once, while the later starts
    // are right only after the events below are processed.
    Plan.Grid()->MoveRow(3, 1);
    EXPECT_EQ(Cell(PlanCol::Activity, 1), "A3");
    EXPECT_EQ(Cell(PlanCol::Start, 1), "08:00");
    EXPECT_TRUE(Plan.IsFixed(1));
    EXPECT_EQ(Cell(PlanCol::Activity, 2), "A1");
    EXPECT_FALSE(Plan.IsFixed(2));
    EXPECT_TRUE(Plan.IgnoreMouseUp);
    QCoreApplication::processEvents();
    EXPECT_EQ(Cell(PlanCol::Start, 2), "09:00");
    EXPECT_EQ(Cell(PlanCol::Start, 3), "10:00");
}

TEST_F(PlanOperations, EditingAnActivityKeepsLineBreaksAsOneCharacter)
{
    Build(8, 3, {60, 60});
    // Both U+FFFD and U+00A9 are read as line breaks for the editor. On the way back only U+00A9
    // is written, one for "\n" as well as for "\r\n".
    Plan.SetText(Col(PlanCol::Activity), 1, QString("a") + QChar(0xFFFD) + "b" + QChar(0x00A9) + "c");
    Plan.SetModified(false);
    Type("x\ny\r\nz");
    Plan.EditActivity();
    EXPECT_EQ(Proposal.count('\n'), 2);
    EXPECT_TRUE(Proposal.startsWith("a") && Proposal.endsWith("c"));
    EXPECT_EQ(Cell(PlanCol::Activity, 1), QString("x") + QChar(0x00A9) + "y" + QChar(0x00A9) + "z");
    EXPECT_TRUE(Plan.Modified);

    // A random group opens the activity options instead; a by-day group the editor.
    int options = 0;
    Plan.Hooks.EditActivityOptions = [&] { ++options; };
    Plan.SetText(Col(PlanCol::Activity), 2, "{#R: 10 Tea|20 Walk}");
    Plan.Select(Col(PlanCol::Activity), 2);
    // The count of scripted windows must stay the same, which shows that the hook replaces the
    // editor and does not merely precede it.
    const int shown = D.Script.Shown();
    Plan.EditActivity();
    EXPECT_EQ(options, 1);
    EXPECT_EQ(D.Script.Shown(), shown);
    Plan.SetText(Col(PlanCol::Activity), 2, "{#D: 10 Tea|20 Walk}");
    Type(QString());
    Plan.EditActivity();
    EXPECT_EQ(options, 1);
    EXPECT_EQ(Proposal, "{#D: 10 Tea|20 Walk}");
}

// ---- Times ----

TEST_F(PlanOperations, ATypedStartIsReadWrappedAndFixesTheRow)
{
    // The schedule runs from 8 to 26, past midnight. Hour 25 is therefore kept as a number, and
    // only its display wraps to 01:00.
    Build(8, 18, {60, 60, 60});
    Plan.UpdatePlan(false);
    TypeStart(3, "25");
    EXPECT_EQ(Cell(PlanCol::Start, 3), "01:00");
    EXPECT_DOUBLE_EQ(Number(PlanCol::Start, 3), 25);
    EXPECT_TRUE(Plan.IsFixed(3));

    Build(6, 16, {60, 60, 60});
    Plan.UpdatePlan(false);
    // Minutes beyond 59 are limited to 59, not carried into the hour: 7:75 gives 07:59, not 08:15.
    TypeStart(2, "7:75");
    EXPECT_EQ(Cell(PlanCol::Start, 2), "07:59");
    EXPECT_TRUE(Plan.IsFixed(2));

    Plan.SetModified(false);
    Plan.Select(Col(PlanCol::Length), 2);
    // Trailing letters are dropped without a message, and both the cell's text and its number
    // become 12.
    Plan.SetText(Col(PlanCol::Length), 2, "12min");
    Plan.AcceptCellEdit(Col(PlanCol::Length), 2);
    EXPECT_EQ(Cell(PlanCol::Length, 2), "12");
    EXPECT_DOUBLE_EQ(Number(PlanCol::Length, 2), 12);
    EXPECT_TRUE(Plan.Modified);
    EXPECT_EQ(D.Messages.Shown(), 0);
}

TEST_F(PlanOperations, ANewFirstStartAsksHowTheFixedTimesChange)
{
    // Row 4 is fixed at 12:00 in a schedule from 8 to 24. Unfixed, four equal rows from 9 over 16
    // hours put it at 21:00. In proportion, its 12 hours before the end shrink by 15/16 to 11.25,
    // giving 12:45. For choice 3 the new start lies past 12:00, and the row is expected at 13:00.
    struct Case {
        int choice; // 0 cancels
        QString typed;
        double start;
        QString row4;
        bool fixed4;
    } cases[] = {
        {0, "9:00", 8, "12:00", true},  {1, "9:00", 9, "21:00", false}, {2, "9:00", 9, "13:00", true},
        {3, "13:00", 13, "13:00", true}, {4, "9:00", 9, "12:45", true},
    };
    for (const Case &c : cases) {
        Build(8, 16, {60, 60, 60, 60});
        SetRow(4, 60, "Fixed", 12);
        Plan.UpdatePlan(false);
        Choose(c.choice);
        TypeStart(1, c.typed);
        EXPECT_EQ(ChoiceCaptions, QStringList({"&Unfix all fixed times", "&Shift all equally",
                                               "&Leave fixed activities unchanged",
                                               "Shift in &proportion to time left", "&Cancel"}));
        EXPECT_DOUBLE_EQ(Plan.StartTime, c.start) << c.choice;
        // After a cancel the typed text must be gone as well: the cell shows the old 08:00 again.
        EXPECT_EQ(Cell(PlanCol::Start, 1), FormatHourMinute(true, c.start)) << c.choice;
        EXPECT_EQ(Cell(PlanCol::Start, 4), c.row4) << c.choice;
        EXPECT_EQ(Plan.IsFixed(4), c.fixed4) << c.choice;
    }
    EXPECT_TRUE(ChoiceMessage.startsWith("How do you want to change fixed times?"));
    EXPECT_TRUE(ChoiceMessage.contains("New start: 09:00"));

    // Without later fixed times there is no question.
    Build(8, 16, {60, 60});
    Plan.UpdatePlan(false);
    // The first row's own fixed start does not count as a time to be shifted, so the number of
    // windows shown must not grow.
    const int shown = D.Script.Shown();
    TypeStart(1, "7:30");
    EXPECT_EQ(D.Script.Shown(), shown);
    EXPECT_DOUBLE_EQ(Plan.StartTime, 7.5);
}

TEST_F(PlanOperations, BeginSetsTheAlarmBeforeTheNextActivityAndMarksADrop)
{
    Build(8, 3, {60, 60, 60});
    Plan.UpdatePlan(false);
    Plan.Select(Col(PlanCol::Activity), 2);
    // Beginning at 09:12 leaves 108 of the 120 minutes requested by rows 2 and 3, which is the 90%
    // in the question. The drop is then noted on row 1, the slot before the one begun.
    SetTime(9, 12);
    D.Messages.Answer("Yes");
    Plan.BeginActivity();
    EXPECT_EQ(Cell(PlanCol::Start, 2), "09:12");
    EXPECT_TRUE(Plan.IsFixed(2));
    // Rows 2 and 3 share the 108 minutes left: 54 each.
    EXPECT_EQ(Cell(PlanCol::ActLen, 3), "54");
    ASSERT_EQ(Alarm.SetIn.size(), 1);
    EXPECT_DOUBLE_EQ(Alarm.SetIn[0], 54 - 6); // the next start less the margin
    EXPECT_EQ(D.Messages.Last(), "Mark the slot with the drop to efficiency?\r\nPrior efficiency: 100%\r\n"
                                 "Current efficiency: 90%");
    EXPECT_EQ(Cell(PlanCol::Activity, 1), "A1 (drop: 100%->90%)");

    // Beginning the first row moves the schedule's start.
    Build(8, 3, {60, 60, 60});
    Plan.UpdatePlan(false);
    SetTime(8, 30);
    Plan.BeginActivity();
    EXPECT_NEAR(Plan.StartTime, 8.5, 1e-6);
    // The total of 3 hours is kept and the end moves to 11:30, so the next start is still 60
    // minutes away. With the end held at 11:00 it would be 50.
    EXPECT_DOUBLE_EQ(Alarm.SetIn.last(), 60 - 6);

    // The last activity with less than a minute left stops the alarm.
    Build(8, 3, {60, 60, 60});
    Plan.UpdatePlan(false);
    Plan.Select(Col(PlanCol::Activity), 3);
    // Fifteen seconds remain before the 11:00 end, so the alarm is stopped and SetIn keeps its two
    // earlier entries.
    SetTime(10, 59, 45);
    Plan.BeginActivity();
    EXPECT_EQ(Alarm.Stops, QList<bool>({true}));
    EXPECT_EQ(Alarm.SetIn.size(), 2);
}

TEST_F(PlanOperations, BeginningAfterTheNextFixedStartTakesItAsTomorrows)
{
    Build(8, 16, {60, 60, 60, 60, 60, 60});
    SetRow(5, 60, "Fixed", 13);
    Plan.UpdatePlan(false);
    Plan.Select(Col(PlanCol::Activity), 3);
    SetTime(14, 10);
    D.Messages.Answer("No");
    Plan.BeginActivity();
    EXPECT_EQ(D.Messages.Last(), "Start time after the start of the next fixed activity\r\nCurrent time: 14:10\r\n"
                                 "Next fixed time: 13:00\r\nAre you sure?");
    EXPECT_FALSE(Plan.IsFixed(3));
    EXPECT_DOUBLE_EQ(Plan.TotalTime, 16);
    EXPECT_TRUE(Alarm.SetIn.isEmpty());

    D.Messages.Answer("Yes");
    Plan.BeginActivity();
    // The schedule is extended to end at 13:00 of the next day, hour 37, which makes 37 - 8 = 29
    // hours.
    EXPECT_DOUBLE_EQ(Plan.TotalTime, 13 + 24 - 8);
    EXPECT_TRUE(D.Messages.Showed("Schedule length will be increased to accommodate this request\r\nNew length: 29"));
    EXPECT_TRUE(Plan.IsFixed(3));
    EXPECT_EQ(Cell(PlanCol::Start, 3), "14:10");

    // A start before the last fixed time above is questioned too.
    Build(8, 16, {60, 60, 60, 60, 60});
    SetRow(3, 60, "Lunch", 12);
    Plan.UpdatePlan(false);
    Plan.Select(Col(PlanCol::Activity), 4);
    SetTime(11, 0);
    D.Messages.Answer("No");
    Plan.BeginActivity();
    EXPECT_EQ(D.Messages.Last(), "Start time before the latest preceding fixed time\r\nCurrent time: 11:00\r\n"
                                 "Last fixed time: 12:00\r\nAre you sure?");
    EXPECT_FALSE(Plan.IsFixed(4));
}

TEST_F(PlanOperations, AdjustTakesTheActualLengthsFromTheChosenRowOn)
{
    Build(8, 8, {60, 60, 60, 60, 60, 60, 60});
    Plan.UpdatePlan(false);
    ASSERT_EQ(Cell(PlanCol::ActLen, 6), "69");
    // The current activity comes from TimeInRow, not from the selection: row 2 is selected, yet
    // the question names A6 and rows 1 to 5 keep their 60.
    Plan.TimeInRow = 6;
    Plan.Select(Col(PlanCol::Activity), 2);
    D.Messages.Answer("Yes");
    Plan.AdjustFromNow();
    EXPECT_EQ(D.Messages.Last(), "Adjust schedule from current activity?\r\nActivity=A6");
    EXPECT_EQ(Lengths(), QStringList({"60", "60", "60", "60", "60", "69", "69"}));
    // The cell shows 69, but the stored length keeps its fraction, 480 / 7 = 68.571.
    EXPECT_NEAR(Number(PlanCol::Length, 6), 480 / 7.0, 0.001);

    Choose(0);
    Plan.AskAdjust();
    EXPECT_EQ(ChoiceMessage, "Which activity marks the start of the adjusted schedule?");
    EXPECT_EQ(ChoiceCaptions, QStringList({"&All: A1", "&Selected: A2", "&Now: A6", "Cancel adjustment"}));
    EXPECT_EQ(Lengths(), QStringList({"60", "60", "60", "60", "60", "69", "69"}));
    const QString actual2 = Cell(PlanCol::ActLen, 2);
    // Were the actual length already 60, the last check would pass without any adjustment having
    // been made.
    ASSERT_NE(actual2, "60");
    Choose(2);
    Plan.AskAdjust();
    EXPECT_EQ(Cell(PlanCol::Length, 1), "60");
    EXPECT_EQ(Cell(PlanCol::Length, 2), actual2);
}

TEST_F(PlanOperations, TerminateEndsTheScheduleAtTheChosenTime)
{
    Build(8, 8, {60, 60, 60});
    Plan.UpdatePlan(false);
    Plan.Select(Col(PlanCol::Activity), 1);
    SetTime(8, 40);
    Choose(2);
    Plan.Terminate();
    EXPECT_EQ(ChoiceCaptions, QStringList({"&Time of \"A1\": 08:00", "&Current time: 08:40", "Cancel terminate"}));
    EXPECT_EQ(Cell(PlanCol::Start, 1), "08:40");
    // The rows from the selected one to the last collapse to the chosen time, and the last row is
    // fixed there as the end.
    EXPECT_EQ(Cell(PlanCol::Start, 3), "08:40");
    EXPECT_TRUE(Plan.IsFixed(3));

    // After midnight a later row's current time is the next day's.
    Build(22, 6, {60, 60, 60});
    Plan.UpdatePlan(false);
    Plan.Select(Col(PlanCol::Activity), 2);
    // The schedule starts at 22:00, so 00:30 must count as 24.5 for row 2. The total becomes 24.5
    // - 22 = 2.5 hours.
    SetTime(0, 30);
    Choose(2);
    Plan.Terminate();
    EXPECT_EQ(ChoiceCaptions[1], "&Current time: 00:30");
    EXPECT_DOUBLE_EQ(Number(PlanCol::Start, 2), 24.5);
    EXPECT_DOUBLE_EQ(Plan.TotalTime, 2.5);
    EXPECT_EQ(Plan.LengthText, "2.5");
    EXPECT_TRUE(Plan.IsFixed(3));

    // This picks the cancelling alternative and presses OK, unlike Choose(0), which presses the
    // window's Cancel button. Both must leave the plan alone.
    Choose(3);
    Plan.Terminate();
    EXPECT_DOUBLE_EQ(Plan.TotalTime, 2.5);
}

TEST_F(PlanOperations, RemindSetsTheAlarmBeforeTheEndOrSaysItIsOverdue)
{
    Build(8, 3, {60, 60, 60});
    Plan.UpdatePlan(false);
    Plan.SetModified(false);
    Plan.Select(Col(PlanCol::Activity), 2);
    SetTime(9, 10);
    Plan.MIREmindClick();
    // A2 ends at 10:00 and its reminder is due 6 minutes earlier, at 09:54. At 09:58 that is 4
    // minutes ago, so a message appears and no alarm is set.
    SetTime(9, 58);
    Plan.MIREmindClick();
    EXPECT_EQ(D.Messages.Last(), "Selected activity should have terminated 4 minutes ago\r\nActivity=A2");
    Plan.Select(Col(PlanCol::Activity), 3);
    SetTime(10, 30);
    Plan.MIREmindClick();
    ASSERT_EQ(Alarm.SetIn.size(), 2);
    // Time to the row's end less the 6 minute margin: 50 - 6 = 44 at 09:10, and 30 - 6 = 24 at
    // 10:30.
    EXPECT_NEAR(Alarm.SetIn[0], 44, 1e-6);
    EXPECT_NEAR(Alarm.SetIn[1], 24, 1e-6);
    EXPECT_FALSE(Plan.Modified);
}

TEST_F(PlanOperations, ResetFreesEveryStartButTheFirstAndKeepsTheActualLengths)
{
    Build(8, 8, {60, 60, 60});
    // The fixed 12:00 gives rows 1 and 2 four hours to share, 120 minutes each, and row 3 the
    // remaining 240.
    SetRow(3, 60, "C", 12);
    Plan.UpdatePlan(false);
    D.Messages.Answer("No");
    Plan.ResetStartTimes();
    EXPECT_EQ(D.Messages.Last(), "Reset starting times?");
    EXPECT_TRUE(Plan.IsFixed(3));
    D.Messages.Answer("Yes");
    Plan.ResetStartTimes();
    EXPECT_FALSE(Plan.IsFixed(3));
    EXPECT_EQ(Lengths(), QStringList({"120", "120", "240"}));
    // The start is free now but does not move: the actual lengths became the requested ones, and
    // 120 + 120 + 240 fill the 8 hours without scaling.
    EXPECT_EQ(Cell(PlanCol::Start, 3), "12:00");
}

} // namespace
