// The sleep window: its settings file, keys, menus, block editing with the
// mouse, range picking and its file commands.
#include "support/Screenshots.h"
#include "SleepFixture.h"

#include "core/SystemInfo.h"
#include "core/dialogs/IntervalDialog.h"
#include "platform/DateTime.h"
#include "platform/widgets/FileBox.h"
#include "platform/IniFile.h"
#include "platform/widgets/PaintBox.h"
#include "sleep/window/SleepForm.h"
#include "sleep/SleepStatistics.h"
#include "support/ScriptedAnswerer.h"

#include <QAction>
#include <QScrollBar>
#include <QCalendarWidget>
#include <QFileDialog>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {

// Drives a real TSleepForm over a log built in memory and checks the log, the settings file and
// the painted pixels afterwards. A test fills SleepLog with Nights, calls Show, and then sends
// keys, clicks or menu actions; the row and hour of a click are turned into pixels through the
// form's current layout. The form shares globals such as StatisticKind, DisplayFrom and
// SleepFileName with the tests, so SetUp resets them before a form exists. File dialogs are
// replaced by a chooser that records each request and returns the next prepared answer, and opened
// files go to a recording launcher.
class SleepWindowTest : public SleepTest {
protected:
    std::unique_ptr<TSleepForm> Form;
    QList<TSleepFileRequest> Requests;
    QStringList Answers; // the files the file dialogs return, in order
    TRecordingLauncher Launcher;
    TShellLauncher *OldLauncher = nullptr;
    std::function<QString(const TSleepFileRequest &)> OldChooser;

    void SetUp() override
    {
        SleepTest::SetUp();
        SleepStatistics.clear();
        StatisticKind = skLearningTime;
        DenseView = false;
        DisplayFrom = DisplayTo = -1;
        OldLauncher = SetShellLauncher(&Launcher);
        OldChooser = TSleepForm::ChooseFile;
        // The chooser is static and this lambda holds the fixture's address, so TearDown has to
        // put the old one back. An empty Answers list gives an empty name, which the window takes
        // as a cancelled dialog.
        TSleepForm::ChooseFile = [this](const TSleepFileRequest &r) {
            Requests << r;
            return Answers.isEmpty() ? QString() : Answers.takeFirst();
        };
        QDir(S.ProgramDir()).mkpath(QStringLiteral("sleep"));
        DefaultSleepFileName = SleepFileName = File(QStringLiteral("sleep/sleep.tim"));
        SleepLog = std::make_unique<TSleepClass>();
    }
    void TearDown() override
    {
        // The form goes first, while the chooser and the launcher it works with are still in
        // place.
        Form.reset();
        TSleepForm::ChooseFile = OldChooser;
        SetShellLauncher(OldLauncher);
        SleepStatistics.clear();
        SleepTest::TearDown();
    }
    // Nights from 23:00 to 07:00 ending on days from .. to.
    void Nights(int from, int to)
    {
        // Here the range names the days on which the nights end: Nights(7995, 8000) files its
        // blocks under 7994 to 7999. Modified is cleared afterwards, so that a later true value
        // comes from the window's own editing.
        for (int d = from; d <= to; ++d)
            SleepLog->AddBlock(d - 1, At(d - 1, 23, 0), At(d, 7, 0));
        SleepLog->Modified = false;
    }
    void Show()
    {
        Form = std::make_unique<TSleepForm>();
        Form->show();
        // Pending events are handled here so that the window is laid out before a test turns days
        // and hours into pixels.
        QCoreApplication::processEvents();
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Form->PaintBox(), static_cast<Qt::Key>(key), modifiers);
    }
    // A left click at an hour of a day's row.
    void ClickAt(int day, double hour, Qt::MouseButton button = Qt::LeftButton)
    {
        // The middle of the row is used, away from its edges. The layout is read anew at each
        // click, so scrolling or resizing in between is taken into account.
        const TTimelineLayout &L = Form->Chart.L;
        Form->PaintBox1MouseDown(TimelineHourToX(L, hour), DayCor(L, day) + L.DayHeight / 2, button, Qt::NoModifier);
    }
    QString Ini(const QString &section, const QString &key) const
    {
        // The file is opened again for each read, so the value is what has been written to disk.
        // The answer "none" means that the key is missing.
        return TIniFile(File(QStringLiteral("sleep/sleep.ini"))).ReadString(section, key, QStringLiteral("none"));
    }
    QString ButtonText(const char *name) const
    {
        return Form->findChild<QToolButton *>(QLatin1String(name))->text();
    }
};

} // namespace

TEST_F(SleepWindowTest, ShowingReadsTheSettingsAndClosingWritesThemEvenUnchanged)
{
    Nights(7990, 8000);
    {
        // The inner scope closes this ini object before the window opens the same file.
        TIniFile ini(File(QStringLiteral("sleep/sleep.ini")));
        ini.WriteInteger(QStringLiteral("Age"), QStringLiteral("Category"), 1);
        ini.WriteInteger(QStringLiteral("Date"), QStringLiteral("From"), 7995);
    }
    Show();
    EXPECT_EQ(Form->windowTitle(), "Sleep and learning timeline");
    EXPECT_EQ(AgeCategory, 1);
    EXPECT_EQ(DisplayFrom, 7995);
    EXPECT_EQ(ButtonText("FromButton"), "From: Nov 20, 2021");
    EXPECT_EQ(ButtonText("ToButton"), "To the last day");
    EXPECT_EQ(SleepUserName, GetComputerNameText() + QLatin1Char('-') + GetWindowsUserName());
    // Reading the settings must not write any: the key is still missing while the window is open,
    // and appears only after Escape has closed it.
    EXPECT_EQ(Ini(QStringLiteral("Statistic"), QStringLiteral("Default")), "none");
    // The last days are on screen.
    EXPECT_GE(8000, Form->Chart.L.TopDay);
    EXPECT_LE(8000, BottomDay(Form->Chart.L));

    Key(Qt::Key_Escape);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Ini(QStringLiteral("Age"), QStringLiteral("Category")), "1");
    EXPECT_EQ(Ini(QStringLiteral("Statistic"), QStringLiteral("Default")), "0");
    // An unchanged log is not written.
    EXPECT_FALSE(QFile::exists(SleepFileName));
}

TEST_F(SleepWindowTest, TheStatisticSubmenuChecksTheKindAndEnablesWhatTheDataAllow)
{
    SleepLog->Data.clear();
    Show();
    // Nap time needs sleep data. With an empty log, opening the submenu has to fall back to
    // learning time, and the check mark must follow that change.
    StatisticKind = skNapTime;
    Form->Display1Click();
    EXPECT_EQ(StatisticKind, skLearningTime);
    struct Item {
        const char *name;
        bool enabledWithout;
    };
    const Item items[] = {{"MILearningTime", true}, {"MISleepTime", false}, {"MINightSleep", false},
                          {"MINapTime", false},     {"MIPhaseShift", false}, {"MIREMCoefficient", true}};
    for (const Item &i : items) {
        EXPECT_EQ(Form->Action(i.name)->isEnabled(), i.enabledWithout) << i.name;
        EXPECT_EQ(Form->Action(i.name)->isChecked(), QLatin1String(i.name) == "MILearningTime") << i.name;
    }

    // The first form is destroyed before the log is filled, so the second one starts with the
    // nights already there.
    Form.reset();
    Nights(7990, 8000);
    Show();
    StatisticKind = skNapTime;
    Form->Display1Click();
    for (const Item &i : items) {
        EXPECT_TRUE(Form->Action(i.name)->isEnabled()) << i.name;
        EXPECT_EQ(Form->Action(i.name)->isChecked(), QLatin1String(i.name) == "MINapTime") << i.name;
    }
    // Ctrl+Right and Ctrl+Left step the statistic.
    Key(Qt::Key_Right, Qt::ControlModifier);
    // Stepping wraps around: after phase shift comes learning time, and one step back returns to
    // phase shift. The REM item is enabled but is not reached by these steps.
    EXPECT_EQ(StatisticKind, skPhaseShift);
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(StatisticKind, skLearningTime);
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(StatisticKind, skPhaseShift);
}

TEST_F(SleepWindowTest, TabAndShiftTabSelectBlocksBeforeFocusMoves)
{
    Nights(7995, 8000);
    Show();
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        int day;
    };
    // With nothing selected, Tab takes the last block, filed under 7999. The next Tab wraps to the
    // first, under 7994, and Shift+Tab wraps back again. A day is the one on which the block
    // starts, and records count from 1.
    const Step steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, 7999},        // the last block
        {Qt::Key_Tab, Qt::NoModifier, 7994},        // wraps to the first
        {Qt::Key_Backtab, Qt::ShiftModifier, 7999}, // and back
        {Qt::Key_Backtab, Qt::ShiftModifier, 7998},
    };
    for (const Step &s : steps) {
        Key(s.key, s.modifiers);
        EXPECT_EQ(Form->Chart.SelectionDay, s.day);
        EXPECT_EQ(Form->Chart.SelectionRecord, 1);
    }
    // The selection is drawn yellow.
    const TTimelineLayout &L = Form->Chart.L;
    // 23:30 lies in the part of the night drawn on its starting day's row; the hours after
    // midnight belong to the next row.
    EXPECT_EQ(Form->PaintBox()->Canvas().pixelColor(TimelineHourToX(L, 23.5), DayCor(L, 7998) + L.DayHeight / 2),
              QColor(255, 255, 0));
}

TEST_F(SleepWindowTest, TwoClicksAddABlockAndEscFirstCancelsAddingThenCloses)
{
    Nights(7995, 8000);
    Show();
    // The first click only marks the start, at 14:00; the second gives the end and stores the
    // block. Adding() is true just between the two.
    ClickAt(7999, 14);
    EXPECT_TRUE(Form->Adding());
    ClickAt(7999, 15.5);
    EXPECT_FALSE(Form->Adding());
    ASSERT_EQ(SleepLog->BlockCount(7999), 2);
    // The day stays in time order: the new block comes before the night.
    EXPECT_NEAR(BlockHours(SleepLog->Block(7999, 1)), 1.5, 0.05); // a pixel is about 3 minutes
    EXPECT_TRUE(SleepLog->Modified);

    // A right click outside any block neither starts nor ends a block.
    ClickAt(7997, 12, Qt::RightButton);
    EXPECT_FALSE(Form->Adding());
    // A click in a block selects it and starts nothing.
    ClickAt(7999, 3);
    EXPECT_FALSE(Form->Adding());
    EXPECT_EQ(Form->Chart.SelectionDay, 7998);

    ClickAt(7997, 12);
    ASSERT_TRUE(Form->Adding());
    // While a block is being added, Escape gives up the block and leaves the window open. Only the
    // next Escape closes it, which also saves the log.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Form->Adding());
    EXPECT_TRUE(Form->isVisible());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Form->isVisible());
    // Closing saved the modified log.
    TSleepClass saved;
    // A separate object reads the file back, so the count comes from disk and not from the log in
    // memory.
    saved.LoadSleepFile(SleepFileName);
    EXPECT_EQ(saved.BlockCount(7999), 2);
}

TEST_F(SleepWindowTest, AFailedSaveKeepsTheWindowAndItsLog)
{
    // The log's folder is a file: no save can succeed, whoever runs.
    WriteBytes(File(QStringLiteral("blocker")), "x");
    SleepFileName = File(QStringLiteral("blocker/sleep.tim"));
    Nights(7995, 8000);
    Show();
    ClickAt(7999, 14);
    ClickAt(7999, 15);
    ASSERT_TRUE(SleepLog->Modified);
    // An answer is ready, but the import saves the modified log first and stops when that fails.
    // The chooser is never asked, so Requests stays empty and the unsaved log is not replaced.
    Answers << File(QStringLiteral("other.tim"));
    Form->Action("MIImportDozemarkFile")->trigger();
    EXPECT_TRUE(Requests.isEmpty()) << "no other log is chosen in its place";
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(SleepLog->BlockCount(7999), 2);
    EXPECT_TRUE(SleepLog->Modified);
    ASSERT_FALSE(Sink.Lines.isEmpty());
    EXPECT_TRUE(Sink.Lines.last().text.startsWith("Cannot save timeline file")) << Sink.Lines.last().text.toStdString();
}

TEST_F(SleepWindowTest, DeletingAsksWithTheDayAndStart)
{
    Nights(7995, 8000);
    Show();
    Key(Qt::Key_Tab);
    ASSERT_EQ(Form->Chart.SelectionDay, 7999);
    QString question;
    ScriptedAnswerer answers;
    // The answer has to be queued before the key is sent, because the question is answered while
    // the key is being handled. This step reads the label's text before the button is clicked.
    answers.Then([&](QDialog *d) { question = d->findChild<QLabel *>(QStringLiteral("MsgLabel"))->text(); },
                 QStringLiteral("No"));
    Key(Qt::Key_Delete);
    EXPECT_EQ(question.remove(QLatin1Char('\r')), "Delete selected block?\nDate=Nov 24, 2021, Wed\nStart=23:00");
    EXPECT_EQ(SleepLog->BlockCount(7999), 1);

    answers.Click(QStringLiteral("Yes"));
    Key(Qt::Key_Delete);
    EXPECT_EQ(SleepLog->BlockCount(7999), 0);
    // Day 0 means that nothing is selected, so the deleted block is not left behind as the
    // selection.
    EXPECT_EQ(Form->Chart.SelectionDay, 0);
}

TEST_F(SleepWindowTest, FlagsToggleAndThePopupShowsThem)
{
    Nights(7995, 8000);
    Show();
    Form->PopupMenu1Popup();
    EXPECT_FALSE(Form->Action("MIForcedAwakening")->isEnabled());
    Key(Qt::Key_Tab);
    // The reference points into the log itself, so changes made by the actions show up in b. It
    // stays usable because the test adds or removes no blocks after taking it.
    const TMemSleepBlock &b = SleepLog->Block(7999, 1);
    // The keys of the pop-up's items work without opening it.
    Key(Qt::Key_A, Qt::ControlModifier);
    // The fields hold 255 for natural and 0 for forced or delayed. A new block starts at 255, so
    // the first toggle gives 0 and the second 255 again.
    EXPECT_EQ(b.NaturalWake, 0);
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(b.NaturalWake, 255);
    struct Step {
        const char *action;
        uint8_t wake, bed;
    };
    // The two flags are switched in turn, to show that changing one leaves the other alone. The
    // menu shows a check mark when the field is 0.
    const Step steps[] = {{"MIForcedAwakening", 0, 255},
                          {"MIDelayedRetirement", 0, 0},
                          {"MIForcedAwakening", 255, 0},
                          {"MIDelayedRetirement", 255, 255}};
    for (const Step &s : steps) {
        Form->Action(s.action)->trigger();
        EXPECT_EQ(b.NaturalWake, s.wake) << s.action;
        EXPECT_EQ(b.NaturalToBed, s.bed) << s.action;
        Form->PopupMenu1Popup();
        EXPECT_EQ(Form->Action("MIForcedAwakening")->isChecked(), s.wake == 0);
        EXPECT_EQ(Form->Action("MIDelayedRetirement")->isChecked(), s.bed == 0);
        EXPECT_EQ(Form->Chart.SelectionDay, 7999);
    }
    EXPECT_TRUE(SleepLog->Modified);
}

TEST_F(SleepWindowTest, RangePicksStoreTheirDaysOrTheDataBounds)
{
    Nights(7995, 8000);
    Show();
    // The click at height 0 below relies on this: if the view were scrolled, it would land on some
    // other day.
    ASSERT_EQ(Form->Chart.L.TopDay, SleepLog->DayOne);
    Form->ToolButton3Click();
    EXPECT_EQ(Form->RangePickMode, 1);
    Form->PaintBox1MouseDown(100, 0, Qt::LeftButton, Qt::NoModifier); // the day before the first
    // A day outside the data is not stored as such; the bound becomes -1, which stands for the end
    // of the data on that side. Picking shows the timeline on page 0 and returns to page 1 once a
    // day has been clicked.
    EXPECT_EQ(DisplayFrom, -1);
    EXPECT_EQ(Form->RangePickMode, 0);
    EXPECT_EQ(Form->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->currentIndex(), 1);
    EXPECT_EQ(ButtonText("FromButton"), "From the first day");
    EXPECT_EQ(Ini(QStringLiteral("Date"), QStringLiteral("From")), "-1");

    Form->ToolButton4Click();
    EXPECT_EQ(Form->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->currentIndex(), 0);
    ClickAt(7997, 12);
    EXPECT_EQ(DisplayTo, 7997);
    EXPECT_EQ(ButtonText("ToButton"), "To: Nov 22, 2021");
    EXPECT_EQ(Ini(QStringLiteral("Date"), QStringLiteral("To")), "7997");
    // During a pick the click only sets the bound, although the same click on an empty place would
    // otherwise start a block.
    EXPECT_FALSE(Form->Adding());

    // Esc during a pick resets that bound and keeps the window.
    Form->ToolButton4Click();
    // The bound was 7997 from the pick before. Escape does not bring that value back but sets -1,
    // and this is written to the settings file at once.
    Key(Qt::Key_Escape);
    EXPECT_EQ(DisplayTo, -1);
    EXPECT_EQ(Ini(QStringLiteral("Date"), QStringLiteral("To")), "-1");
    EXPECT_TRUE(Form->isVisible());
}

TEST_F(SleepWindowTest, SleepPropensityWithoutDataSaysSo)
{
    // With no days in the log there is nothing to draw, so Ctrl+P has to report this.
    SleepLog->Data.clear();
    Show();
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(Reports().contains(QStringLiteral("No sleep data to display")));
}

TEST_F(SleepWindowTest, OpenOffersTimelineFilesAndSleepDataAndTheExportProposesItsName)
{
    Nights(7995, 8000);
    SleepLog->SaveSleepFile(SleepFileName);
    const QString other = File(QStringLiteral("sleep/other.tim"));
    // The file stores times as float days counted from SleepDayBase, with 1 added, so the block at
    // 01:00 is the day's number plus 1/24.
    WriteBytes(other, RawRecords({{float(At(7990, 1, 0) - SleepDayBase + 1), float(At(7990, 6, 0) - SleepDayBase + 1)}}));
    Show();
    // The program's own file box offers both kinds of file.
    {
        // For this part the real file box replaces the recording chooser, so that its filters can
        // be read. It is rejected without a choice, and the recording chooser is put back before
        // the next step needs it.
        TSleepForm::ChooseFile = ChooseInFileBox;
        QStringList offered;
        ScriptedAnswerer answers;
        answers.Then([&](QDialog *d) {
            auto *box = qobject_cast<QFileDialog *>(d);
            ASSERT_NE(box, nullptr);
            offered = box->nameFilters();
            d->done(QDialog::Rejected);
        });
        Key(Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(offered, QStringList({"Time block file (*.tim)", "Sleep data (*.csv)"}));
        // A pending answer would mean that no dialog appeared and that the filters were never
        // looked at.
        EXPECT_EQ(answers.Pending(), 0);
        TSleepForm::ChooseFile = [this](const TSleepFileRequest &r) {
            Requests << r;
            return Answers.isEmpty() ? QString() : Answers.takeFirst();
        };
    }
    Answers << other;
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(Requests.size(), 1);
    EXPECT_FALSE(Requests[0].Save);
    EXPECT_EQ(SleepFileName, other);
    EXPECT_EQ(SleepLog->BlockCount(7990), 1);
    // The opened file replaces the log and is not merged into it: Size() is the number of the last
    // day, which falls to 7990.
    EXPECT_EQ(SleepLog->Size(), 7990);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Sleep schedule [") + other + QLatin1Char(']'));

    // The answer has no extension, so the export has to add .csv itself. The name proposed to the
    // user is built from the open log's file name, here "other".
    Answers << File(QStringLiteral("sleep/lengths"));
    Form->Action("MIExportSleepLengthData")->trigger();
    ASSERT_EQ(Requests.size(), 2);
    EXPECT_EQ(Requests[1].FileName, "SleepLength-other.csv");
    EXPECT_TRUE(Requests[1].Save);
    ASSERT_EQ(Launcher.Opened.size(), 1);
    EXPECT_EQ(Launcher.Opened[0].toLocalFile(), File(QStringLiteral("sleep/lengths.csv")));
}

// The hidden "Set first day" moves the log's first day back to the day the
// user picks; the days gained are empty and their night sleep unknown.
TEST_F(SleepWindowTest, SetFirstDayMovesTheLogsFirstDayBack)
{
    Nights(7995, 8000);
    ComputeSleepStatistics(true);
    Show();
    QAction *setFirst = Form->Action("MISetFirstSleepDay");
    ASSERT_NE(setFirst, nullptr);
    EXPECT_FALSE(setFirst->isVisible());
    const int first = SleepLog->DayOne;
    ASSERT_LT(size_t(first - 3), SleepStatistics.size());
    // A wake time is planted on a day before the log's first, so that the -1 expected below can
    // only come from the action clearing it.
    DayStatistics(first - 3)._Wake = At(first - 3, 7, 0);
    QDate proposed;
    ScriptedAnswerer answers;
    answers.Then(
        [&](QDialog *d) {
            auto *calendar = static_cast<TGetIntervalDlg *>(d)->Calendar;
            proposed = calendar->selectedDate();
            // Emitting the calendar's signal stands for the user's click, three days before the
            // date first proposed.
            calendar->clicked(proposed.addDays(-3));
        },
        QStringLiteral("OK"));
    setFirst->trigger();
    EXPECT_EQ(proposed, DateTimeToQDateTime(SleepDayToDate(first)).date());
    EXPECT_EQ(SleepLog->DayOne, first - 3);
    EXPECT_TRUE(SleepLog->Modified);
    EXPECT_EQ(SleepLog->BlockCount(first - 3), 0);
    EXPECT_EQ(DayStatistics(first - 3)._Wake, -1);
    auto *scroll = Form->findChild<QScrollBar *>(QStringLiteral("ScrollBar1"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->minimum(), first - 3);
}

TEST_F(SleepWindowTest, AnImportSavesTheLogFirstAndACancelKeepsIt)
{
    Nights(7995, 8000);
    SleepLog->SaveSleepFile(SleepFileName);
    Show();
    ClickAt(7999, 14);
    ClickAt(7999, 15);
    ASSERT_TRUE(SleepLog->Modified);
    // No answer is queued, so the chooser cancels. The log was modified and must be on disk
    // already, since the save comes before the question for a file.
    Form->Action("MIImportDozemarkFile")->trigger(); // cancelled
    EXPECT_EQ(SleepFileName, DefaultSleepFileName);
    EXPECT_EQ(SleepLog->BlockCount(7999), 2);
    TSleepClass saved;
    saved.LoadSleepFile(DefaultSleepFileName);
    EXPECT_EQ(saved.BlockCount(7999), 2);

    // A chosen file is shown; declining the replacement leaves the default
    // file as it was, and Save then writes the shown log there.
    const QString other = File(QStringLiteral("other.tim"));
    WriteBytes(other, RawRecords({{float(At(7990, 1, 0) - SleepDayBase + 1), float(At(7990, 6, 0) - SleepDayBase + 1)}}));
    const QByteArray before = ReadBytes(DefaultSleepFileName);
    Answers << other;
    ScriptedAnswerer answers;
    answers.Click(QStringLiteral("No"));
    // This time a file is chosen but its use as the new default is declined. The window shows the
    // imported log while SleepFileName still names the default file, so only the later Save
    // overwrites that file.
    Form->Action("MIImportDozemarkFile")->trigger();
    EXPECT_EQ(answers.Shown(), 1);
    EXPECT_EQ(SleepLog->Size(), 7990);
    EXPECT_EQ(SleepFileName, DefaultSleepFileName);
    EXPECT_EQ(ReadBytes(DefaultSleepFileName), before);
    Form->Action("Save1")->trigger();
    // Loading and saving must give the same bytes, so the default file ends up equal to the
    // imported one.
    EXPECT_EQ(ReadBytes(DefaultSleepFileName), ReadBytes(other));
}

TEST_F(SleepWindowTest, TwoWeeksOfBlocksArePaintedWithTheirMarkers)
{
    Nights(7987, 8000);
    for (int d = 7987; d <= 8000; d += 3)
        SleepLog->AddBlock(d, At(d, 14, 0), At(d, 14, 40));
    // Blocks are kept in time order, so number 1 on this day is the nap at 14:00 and not the night
    // at 23:00. The flags are therefore set on naps, here and on day 7993.
    SleepLog->Block(7990, 1).NaturalWake = 0;
    SleepLog->Block(7993, 1).NaturalToBed = 0;
    ActivityTimeline = std::make_unique<TSleepClass>();
    // The end varies with the day: 7988 gives 0 and ends at 10:00, 7987 gives 3 and ends at 10:30.
    // The hour from 09:00 to 10:00 is covered on each of these days.
    for (int d = 7987; d <= 8000; ++d)
        ActivityTimeline->AddBlock(d, At(d, 9, 0), At(d, 10, d % 4 * 10));
    Show();
    Form->resize(830, 610);
    Key(Qt::Key_Tab);
    // Day 7999 has a nap and a night. Tab takes the night, the first step back takes the nap, and
    // only the second reaches the night of 7998.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(Form->Chart.SelectionDay, 7998);
    Form->ApproximationsClick();
    Form->InfoButtonClick();
    EXPECT_EQ(Form->Chart.SelectionDay, 7998);
    // The resize and the repaints are handled before the layout and the canvas are read, so that
    // both describe the same picture.
    QCoreApplication::processEvents();
    const TTimelineLayout &L = Form->Chart.L;
    const QImage &canvas = Form->PaintBox()->Canvas();
    // Learning is drawn red, an unselected sleep block blue and the selected one yellow. The nap
    // is probed at 14:18, inside its 40 minutes.
    EXPECT_EQ(canvas.pixelColor(TimelineHourToX(L, 9.5), DayCor(L, 7995) + L.DayHeight / 2), QColor(255, 0, 0));
    EXPECT_EQ(canvas.pixelColor(TimelineHourToX(L, 14.3), DayCor(L, 7999) + L.DayHeight / 2), QColor(0, 0, 255));
    EXPECT_EQ(canvas.pixelColor(TimelineHourToX(L, 23.5), DayCor(L, 7998) + L.DayHeight / 2), QColor(255, 255, 0));
    // The pictures are kept only when this variable is set. The click that begins a new block
    // comes after the checks, so it cannot affect them, and the timer's handler is called by hand
    // instead of waiting for it.
    if (!qgetenv("QV_SCREENSHOTS").isEmpty()) {
        KeepScreenshot(Form.get(), QStringLiteral("sleep_timeline"));
        Form->ClickTimeline(TimelineHourToX(L, 12), DayCor(L, 7996) + 3, Qt::LeftButton);
        Form->AddingTimerTimer();
        KeepScreenshot(Form.get(), QStringLiteral("sleep_adding"));
    }
}
