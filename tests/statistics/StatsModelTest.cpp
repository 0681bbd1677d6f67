// The rows of the statistics window: their texts for fixture collections,
// the editable rows, the clock rows and the status bar's labels.
#include "statistics/StatsFixture.h"

#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "database/DisplayColours.h"
#include "database/elements/ElementSets.h"
#include "database/learning/BranchLearning.h"
#include "memory/priority/Priority.h"

using StatsModelTest = StatsFixture;

// Covers a collection with nothing memorized: counts print as bare zeros, and figures that would
// need memorized elements read N/A. Row runs a fresh Update on each call, so every expectation
// reads the current header, queues and day figures.
TEST_F(StatsModelTest, NothingMemorizedShowsCountsWithoutPercentagesAndNotAvailable)
{
    // An assertion, because every text below is worked out for a memorized count of zero.
    ASSERT_EQ(Db->DataRecord.MemorizedCount, 0);
    // The fixture may already hold pending elements, so their number is read rather than assumed.
    const int pending = Db->PendingCount();
    EXPECT_EQ(Row("Memorized items"), "0 it.");
    EXPECT_EQ(Row("Memorized topics"), "0 top.");
    for (const char *row : {"Lapses", "Avg Cost", "Exp Cost", "Next Rep (I)", "Speed", "A-Factor"})
        EXPECT_EQ(Row(row), "N/A") << row;
    // The share is memorized / (memorized + pending). With both at zero there is nothing to divide
    // by and the text is a plain 0%, while 0 out of 2 prints as 0.0%.
    EXPECT_EQ(Row("Memorized"), pending == 0 ? "0 el. (0%)" : "0 el. (0.0%)");
    // With something pending the percentage has its decimal.
    AddPending(2);
    EXPECT_GE(Db->PendingCount(), 2);
    EXPECT_EQ(Row("Memorized"), "0 el. (0.0%)");
    EXPECT_EQ(Row("Pending"), QString::number(Db->PendingCount()) + " el.");
    EXPECT_EQ(Row("Burden"), "0+0");
    EXPECT_EQ(Row("Burden +/-"), "No change");
    // A row filled by the clock, and a name the model does not know, keep their values.
    Model->Rows[0] = {"Unknown", "kept"};
    // Update is called directly because Row would look a value up by name, and the interest here
    // is in the slot whose name was just replaced.
    Model->Update();
    EXPECT_EQ(Model->Rows[0].Value, "kept");
    EXPECT_EQ(Model->CurrentRow, 1);
}

// Topics are not stored but derived: 3 memorized less 2 items leaves 1 topic, and 1234 in total
// less 1000 items leaves 234. Shares of items and topics are taken from the 3 memorized, so 2/3
// gives 66.7% and 1/3 gives 33.3%.
TEST_F(StatsModelTest, MemorizedCountsShowTheirShares)
{
    AddPending(1);
    Header([](TDataRecord &r) {
        r.MemorizedCount = 3;
        r.ItemMemorized = 2;
        r.Total = 1234;
        r.ItemTotal = 1000;
    });
    // The expected texts below use the real queue length. If the pushed item is the only one
    // pending, P is 1, Memorized shows 3/4 = 75.0% and Dismissed shows 1234 - 1 - 3 = 1,230.
    const int P = Db->PendingCount();
    EXPECT_EQ(Row("Memorized items"), "2 it. (66.7%)");
    EXPECT_EQ(Row("Memorized topics"), "1 top. (33.3%)");
    EXPECT_EQ(Row("Memorized"), "3 el. (" + FixedText(300.0 / (3 + P), 1) + "%)");
    EXPECT_EQ(Row("Total"), "1,234 el.");
    EXPECT_EQ(Row("Topics"), "234 top.");
    EXPECT_EQ(Row("Dismissed"), FormatThousands(1234 - P - 3) + " el.");
    // The pending increments of a graded repetition count in.
    Db->dItemMemorized = 1;
    // The increment raises both the count and the divisor without the header being touched: with P
    // at 1 the share moves from 3/4 to 4/5, which is 80.0%.
    EXPECT_EQ(Row("Memorized"), "4 el. (" + FixedText(400.0 / (4 + P), 1) + "%)");
    EXPECT_NE(Row("Lapses"), "N/A");
}

// Amounts print with three decimals, but zero is shortened to a bare 0. A positive amount that
// rounds away, such as 0.0004, is shortened too, whereas -0.0001 keeps its sign and decimals as
// -0.000. "No change" appears when both increments are exactly zero.
TEST_F(StatsModelTest, BurdenChangesOfTheDay)
{
    struct Case {
        double item, topic;
        const char *burden, *change;
    } cases[] = {
        {0, 0, "0+0", "No change"},
        {-0.0001, 0, "-0.000+0", "(-0.000)+(0)"},
        {0.5, -0.25, "0.500+-0.250", "(0.500)+(-0.250)"},
        {0.0004, 2, "0+2.000", "(0)+(2.000)"},
    };
    // The day's own figures are cleared so that the change row reflects nothing but the increments
    // set in the loop.
    DayFigures.ItemBurden = DayFigures.TopicBurden = 0;
    for (const Case &c : cases) {
        Db->dItemBurden = c.item;
        Db->dTopicBurden = c.topic;
        EXPECT_EQ(Row("Burden"), c.burden) << c.item;
        EXPECT_EQ(Row("Burden +/-"), c.change) << c.item;
    }
}

// The date extrapolates the average pace so far: items memorized divided by days in use gives the
// items per day, and the pending queue is divided by that pace. With no items memorized there is
// no pace, hence "never"; with an empty queue the work is finished "today".
TEST_F(StatsModelTest, CompletionNeverTodayOrADate)
{
    // Ten days of use make the pace of the last case exactly one item a day.
    Db->SessionToday = 10;
    struct Case {
        int memorized, pending;
        QString expected;
    } cases[] = {
        {0, 2, "never"},
        {5, 0, "today"},
        // 10 items in 10 days: 20 pending take 20 days.
        {10, 20, FormatDateTime("c", std::nearbyint(Clock + 20))},
    };
    for (const Case &c : cases) {
        Db->DataRecord.ItemMemorized = c.memorized;
        // The queue is emptied for each case, since the entries of the previous one would
        // otherwise lengthen the forecast.
        Db->Pending->Clear(true);
        // The numbers from 1000 are pushed without creating elements for them, as the expected
        // date rests only on how many entries are queued.
        for (int i = 0; i < c.pending; ++i)
            Db->Pending->Push(1000 + i);
        EXPECT_EQ(Row("Completion"), c.expected) << c.memorized << " " << c.pending;
    }
}

// One item for 50 days of repetition time gives a speed below one, which is shown as N/A; 5000
// items for the same time lift it above that limit. Only the unit at the end of the text is
// checked, not the figure itself.
TEST_F(StatsModelTest, SpeedBelowOneIsNotAvailableAndAFactorIsTrimmed)
{
    // One hundred days of use with 50 days of repetition time give the half of every day mentioned
    // below.
    Db->SessionToday = 100;
    Header([](TDataRecord &r) {
        r.ItemMemorized = r.MemorizedCount = 1;
        r.TotalRepetitionTime = 50; // half of every day
        r.MeasuredFI = TReal48::FromDouble(10);
    });
    EXPECT_EQ(Row("Speed"), "N/A");
    Header([](TDataRecord &r) { r.ItemMemorized = r.MemorizedCount = 5000; });
    EXPECT_TRUE(Row("Speed").endsWith(" it/ann/min")) << Row("Speed").toStdString();

    struct Case {
        double items, topics;
        const char *expected;
    } cases[] = {{0, 0, "N/A"}, {2.5, 0, "I=2.50"}, {0, 3.25, "T=3.250"}, {1.2, 2, "I=1.20 T=2.000"}};
    // A factor of zero drops its part of the text, and with both at zero the row is N/A. Items
    // print with two decimals and topics with three, so 1.2 and 2 give I=1.20 T=2.000.
    for (const Case &c : cases) {
        Db->DataRecord.AIAF = TReal48::FromDouble(c.items);
        Db->DataRecord.ATAF = TReal48::FromDouble(c.topics);
        EXPECT_EQ(Row("A-Factor"), c.expected);
    }
}

// The checks run in a fixed order: the auto-sort setting wins over everything, then an empty
// memorized count gives N/A, and only then are the two queues searched for their first usable
// element.
TEST_F(StatsModelTest, ProtectionNamesTheFirstValidOutstandingPriority)
{
    SettingsInForce.AutoSort = false;
    EXPECT_EQ(ProtectionText(*Db), "Auto-sort is off");
    SettingsInForce.AutoSort = true;
    EXPECT_EQ(ProtectionText(*Db), "N/A"); // nothing memorized
    Header([](TDataRecord &r) {
        r.MemorizedCount = 2;
        r.ItemMemorized = 1;
    });
    // Both queues are emptied so that each part falls back to 100, the figure for having nothing
    // outstanding.
    Db->OutstandingItems->Clear(true);
    Db->OutstandingTopics->Clear(true);
    EXPECT_EQ(ProtectionText(*Db), "I=100 T=100"); // empty queues
    // A deleted or missing element is passed over.
    const int a = NewElement(etItem, esMemorized), b = NewElement(etItem, esMemorized);
    // Every push lands at the front, so the queue reads 99999, b, a. The search has to skip 99999,
    // which stands for no element, and stop at b.
    for (int e : {a, b, 99999}) // each in front of the last
        Db->OutstandingItems->Push(e);
    // Confirms the push order; if pushes went to the back, a would come first and the expectation
    // on b would be meaningless.
    ASSERT_EQ(Db->OutstandingItems->GetItem(1), 99999);
    EXPECT_EQ(ProtectionText(*Db), "I=" + FormatFloat("0.###", GetElementPriority(b)) + " T=100");
    // If both elements had the same priority, the check above could not tell whether b or a had
    // been picked.
    EXPECT_NE(GetElementPriority(a), GetElementPriority(b));
    // The only memorized element is now the item, which leaves no topics, so the T part is left
    // out instead of showing 100.
    Db->DataRecord.MemorizedCount = 1;
    EXPECT_FALSE(ProtectionText(*Db).contains("T="));
}

// The text follows the learning mode reported by the element window, here a double whose mode can
// be set freely. Standard learning and the initial state both give a dash.
TEST_F(StatsModelTest, ReviewNamesTheLearningInHand)
{
    EXPECT_EQ(ReviewStateText(*Db), "-");
    struct Case {
        TLearningMode mode;
        const char *expected;
    } cases[] = {{lmDrill, "Drill"}, {lmPending, "Pending"}, {lmStandard, "-"}};
    for (const Case &c : cases) {
        Doubles.ElementWindow.Mode = c.mode;
        EXPECT_EQ(ReviewStateText(*Db), c.expected);
    }
    // The list lives on the stack while the collection keeps a plain pointer to it, so the pointer
    // must be cleared before this test returns.
    TItems random(btGeneral);
    random.Items.Push(1);
    random.Items.Push(2);
    Db->RandomTestItems = &random;
    Doubles.ElementWindow.Mode = lmRandomTest;
    EXPECT_EQ(ReviewStateText(*Db), "Random: 2 el.");
    Db->RandomTestItems = nullptr;

    // A subset in hand: its items, topics and pending with the increments.
    Doubles.ElementWindow.Mode = lmSubset;
    // The subset queues are made in memory, so no file is needed for them.
    SubsetLearning.SubsetOutstanding = std::make_unique<TQueue>(QString(), InMemory);
    SubsetLearning.SubsetPending = std::make_unique<TQueue>(QString(), InMemory);
    SubsetLearning.SubsetPending->Push(5);
    SubsetLearning.SubsetOutstandingItems = 3;
    SubsetLearning.SubsetOutstandingTopics = 1;
    SettingsInForce.SubsetTitle = "Verbs";
    // The increment of -1 is applied to the 3 outstanding items, so the text reads 2 items + 1
    // topic + 1 pending.
    Db->dIOutstanding = -1;
    EXPECT_EQ(ReviewStateText(*Db), "2+1+1 (Verbs)");
    // The subset state is global and outlives the fixture's members, so it is put back to empty
    // here for the tests that follow.
    SubsetLearning.SubsetOutstanding.reset();
    SubsetLearning.SubsetPending.reset();
    SubsetLearning.SubsetOutstandingItems = SubsetLearning.SubsetOutstandingTopics = 0;
}

// EditRow returns the text to show in the cell, while the header receives the number after
// clamping. Average FI is held between 3 and 20, so 50 becomes 20 and 1 becomes 3; Total time is
// capped at 365.
TEST_F(StatsModelTest, EditedRowsStoreClampedValues)
{
    // The row is found by name because its index depends on the order in force.
    auto edit = [this](const char *row, const QString &typed) {
        return Model->EditRow(Model->RowOf(QLatin1String(row)), typed);
    };
    const double measured = Db->DataRecord.MeasuredFI.ToDouble();
    // The order of the cases matters: typing x gives 3.000 only because the case before it stored
    // 3.
    struct Case {
        const char *row, *typed, *shown;
    } cases[] = {
        {"Average FI", "50", "20.000"},
        {"Average FI", "1", "3.000"},
        {"Average FI", "x", "3.000"}, // does not convert: the current value
        {"Rep count", "1,234", "1234.000"},
        {"Total time", "400", "365.000"},
        {"Measured FI", "55", "55.000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(edit(c.row, c.typed), c.shown) << c.row << " " << c.typed;
    EXPECT_EQ(Db->DataRecord.DefaultFI, 3);
    EXPECT_EQ(Db->DataRecord.TotalRepetitionsCounter, 1234);
    EXPECT_EQ(Db->DataRecord.TotalRepetitionTime, 365);
    EXPECT_EQ(Db->DataRecord.MeasuredFI.ToDouble(), measured); // only shown again
    // Neither clamping nor text that fails to convert raises a message; only a row that cannot be
    // edited does.
    EXPECT_EQ(Messages.Shown(), 0);

    // The alarm: 0 stops it, other minutes set it.
    EXPECT_EQ(edit("Alarm", "0"), "0.000");
    EXPECT_EQ(edit("Alarm", "10"), "10.000");
    // One stop, with the learn bar to be restored, and one setting: typing 0 never reaches
    // SetAlarmIn.
    EXPECT_EQ(Alarm.Stops, QList<bool>{true});
    EXPECT_EQ(Alarm.SetIn, QList<double>{10});

    // Any other row.
    EXPECT_EQ(edit("Total", "5"), "5");
    // A row without an editor hands the typed text back as it was, so the refusal shows in the
    // message and not in the returned text.
    EXPECT_EQ(Messages.Last(), "Total entry cannot be modified");
}

TEST_F(StatsModelTest, ClockRowsWarnOnceAboutTheClock)
{
    // Zero times make the expected Time row at the end independent of any work done before.
    DayFigures.RepTime = 0;
    DayFigures.Time = 0;
    // The clock set back: one warning, and the session starts again.
    DayFigures.StartTime = Clock + 1.0 / 24;
    Model->UpdateTime(false);
    Model->UpdateTime(false);
    EXPECT_EQ(Messages.Texts, QStringList{"Warning! The date has been changed back!"});
    EXPECT_EQ(DayFigures.StartTime, Clock);
    // A session of over 40 hours.
    DayFigures.StartTime = Clock - 2;
    Model->UpdateTime(false);
    Model->UpdateTime(false);
    ASSERT_EQ(Messages.Shown(), 2);
    EXPECT_EQ(Messages.Last(), "Warning! Check your date setting!\r\nThis session is reported as lasting "
                                   + FormatRepetitionTime(2));
    EXPECT_EQ(Model->Value("Time"), FormatRepetitionTime(0) + " (" + FormatRepetitionTime(0) + ")");
    EXPECT_EQ(Model->Value("Date"), Db->GetDateString());
}

// An alarm time of zero means no alarm: the row shows a dash and the display text is empty. The
// display receives only the time left, while the row adds the clock time in brackets.
TEST_F(StatsModelTest, AlarmRowShowsTimeLeftAndClockTime)
{
    QString display;
    Model->UpdateTime(false, &display);
    EXPECT_EQ(Model->Value("Alarm"), "-");
    EXPECT_TRUE(display.isEmpty());
    // The three terms are hours, divided by 24 to give days. The expected 11:02:03 follows from a
    // fixture clock standing at 10:00.
    Alarm.Time = Clock + (1 + 2 / 60.0 + 3 / 3600.0) / 24; // 1:02:03 ahead
    Model->UpdateTime(false, &display);
    EXPECT_EQ(Model->Value("Alarm"), "01:02:03 (11:02:03)");
    EXPECT_EQ(display, "01:02:03");
    // The user is typing into the cell.
    Model->Rows[Model->RowOf("Alarm")].Value = "12";
    // The first argument tells the model that the cell is being edited, so the typed 12 must
    // survive the refresh.
    Model->UpdateTime(true, &display);
    EXPECT_EQ(Model->Value("Alarm"), "12");
    // A coloured cell: yellow before, red after the alarm time.
    Model->UpdateTime(false);
    EXPECT_EQ(Model->CellLook(Model->RowOf("Alarm")).Background, QColor(255, 255, 0));
    // A thousandth of a day is about 86 seconds, enough to be clearly past the alarm. The display
    // then empties while the cell stays coloured.
    SetClock(Alarm.Time + 0.001);
    Model->UpdateTime(false, &display);
    EXPECT_EQ(Model->CellLook(Model->RowOf("Alarm")).Background, QColor(255, 0, 0));
    EXPECT_TRUE(display.isEmpty());
}

TEST_F(StatsModelTest, StatusBarRaisesTheDaysMaximum)
{
    Header([](TDataRecord &r) {
        r.MemorizedCount = 7;
        r.ItemMemorized = 4;
    });
    Db->Outstanding->Clear(true);
    Db->Drill->Clear(true);
    // Starting from zero makes the maximum below come from this test's queues alone.
    DayFigures.MaxOutstanding = 0;
    TStatusBarTexts texts;
    // Asserted because the texts are worth reading only when the call reports success.
    ASSERT_TRUE(Model->StatusBarTexts(texts));
    EXPECT_EQ(texts.Memorized, "4 it+3 top");
    EXPECT_EQ(texts.Outstanding, "Done!");
    const int a = NewElement(etItem, esMemorized), b = NewElement(etItem, esMemorized);
    Db->Outstanding->Push(a);
    Db->Outstanding->Push(b);
    Db->Drill->Push(a);
    Db->dItemMemorized = 1;
    ASSERT_TRUE(Model->StatusBarTexts(texts));
    EXPECT_EQ(texts.Memorized, "5 it+2 top");
    const int N = Db->OutstandingCount(true) + 1;
    EXPECT_EQ(DayFigures.MaxOutstanding, N);
    EXPECT_EQ(texts.Outstanding, "(" + OutstandingCountStr(*Db) + ")/" + QString::number(N));
    // Less outstanding later keeps the maximum.
    Db->Drill->Clear(true);
    ASSERT_TRUE(Model->StatusBarTexts(texts));
    EXPECT_EQ(DayFigures.MaxOutstanding, N);
}

// A row's hint is its description followed by its value. A row without a description falls back to
// "name: value", and one without a name gets the general text about the window.
TEST_F(StatsModelTest, HintsAndColoursByRow)
{
    Model->Update();
    const int outstanding = Model->RowOf("Outstanding");
    EXPECT_EQ(Model->RowHint(outstanding), "Items and topics scheduled for repetition (plus final drill if any): "
                                               + Model->Rows[outstanding].Value);
    Model->Rows[0] = {"", ""};
    EXPECT_EQ(Model->RowHint(0), "Statistics window displays most important parameters of the learning process");
    Model->Rows[0] = {"Own", "1"};
    EXPECT_EQ(Model->RowHint(0), "Own: 1");

    // For some rows the look depends on the value as well as the name: Review is plain with a dash
    // and blue while learning, and Date turns red only when it carries the closing message.
    struct Case {
        const char *row, *value;
        bool custom;
        QColor background;
        bool bold;
    } cases[] = {
        {"Outstanding", "1", true, QColor(0, 0, 128), true},
        {"Review", "-", false, QColor(), false},
        {"Review", "Drill", true, QColor(0, 0, 128), true},
        {"Protection", "Auto-sort is off", false, QColor(), false},
        {"Protection", "N/A", true, QColor(238, 169, 66), false},
        {"Date", "Time to close: Alt+F4!", true, QColor(255, 0, 0), false},
        {"Date", "3/1/2021 (Mon)", false, QColor(), false},
        {"Memorized items", "1", true, QColor(0, 0, 255), true},
        {"R-Metric", "-", true, QColor(128, 0, 128), true},
        {"Total", "1", false, QColor(), false},
    };
    for (const Case &c : cases) {
        // Slot 0 can stand for any row, because the look is chosen by name and value and not by
        // position.
        Model->Rows[0] = {c.row, c.value};
        const TStatCellLook look = Model->CellLook(0);
        EXPECT_EQ(look.Custom, c.custom) << c.row << " " << c.value;
        // The colour and weight of a plain cell are left unchecked, as the table holds only
        // placeholders for them.
        if (c.custom) {
            EXPECT_EQ(look.Background, c.background) << c.row;
            EXPECT_EQ(look.Bold, c.bold) << c.row;
        }
    }
}

// The text is the older metric less the newer one in percent: (0.30 - 0.25) * 100 gives 5 %. A
// lower metric for the newer algorithm therefore shows as a positive figure. Without cases there
// is nothing to compare and the row shows a dash.
TEST_F(StatsModelTest, RMetricFavoursTheNewerAlgorithm)
{
    DayFigures.Cases = 0;
    EXPECT_EQ(Row("R-Metric"), "-");
    DayFigures.Cases = 4;
    DayFigures.QV16Metric = 0.3;
    DayFigures.QV17Metric = 0.25;
    EXPECT_EQ(Row("R-Metric"), "5 %");
    EXPECT_EQ(Model->CellLook(Model->RowOf("R-Metric")).Background, QColor(238, 169, 66));
}

// Runs without the fixture, so it saves and restores the global row order itself.
TEST(StatsRows, DraggedRowsKeepTheirOrderForTheRun)
{
    const QStringList old = StatRowNames;
    StatRowNames = DefaultStatRowNames();
    TStatsModel first;
    first.Rows[6].Value = "six";
    // The row taken from 6 is inserted at 0 and the rows between shift down by one, which puts
    // Date at 1. The new order is also written to StatRowNames.
    first.MoveRow(6, 0);
    EXPECT_EQ(first.Rows[0].Name, "Memorized/Day");
    EXPECT_EQ(first.Rows[0].Value, "six");
    EXPECT_EQ(StatRowNames[0], "Memorized/Day");
    EXPECT_EQ(StatRowNames[1], "Date");
    // A model built after the move reads its order from StatRowNames, so it matches the first one
    // without being told of the drag.
    TStatsModel later;
    for (int i = 0; i < StatRowCount; ++i)
        EXPECT_EQ(later.Rows[i].Name, first.Rows[i].Name);
    StatRowNames = old;
}

// The number is read with thousands commas and surrounding spaces allowed, then clamped, and the
// text is rewritten with three decimals. Text that is no number yields the current value, so abc
// gives 7.
TEST(StatsRows, ReadEditedValue)
{
    struct Case {
        const char *typed;
        // The upper bound stands before the lower one, in the same order as the function's
        // parameters; both are doubles, so a swap would still compile.
        double value, max, min;
        double expected;
        const char *text;
    } cases[] = {
        {"1,234.5", 0, 1e7, 0, 1234.5, "1234.500"}, {"abc", 7, 10, 0, 7, "7.000"},
        {"-4", 7, 10, 0, 0, "0.000"},              {"99", 7, 20, 3, 20, "20.000"},
        {" 2.25 ", 7, 20, 0, 2.25, "2.250"},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case, since the function overwrites the text it is given.
        QString text = c.typed;
        EXPECT_DOUBLE_EQ(ReadEditedValue(text, c.value, c.max, c.min), c.expected) << c.typed;
        EXPECT_EQ(text, c.text);
    }
}
