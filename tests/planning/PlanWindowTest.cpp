// The plan window: column widths, the length box, colours, keys, the alarm
// submenu and closing.
#include "PlanFixture.h"
#include "core/WindowMessages.h"
#include "mainwindow/startup/StartupWindows.h"
#include "planning/PlanReports.h"
#include "planning/PlanWindow.h"
#include "platform/FileStream.h"
#include "platform/IniFile.h"
#include "support/Screenshots.h"
#include "support/ServiceDoubles.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QtTest/QTest>

namespace {

// Records the window messages posted to it.
class TMessageTarget : public QWidget {
public:
    // Event types counted from QEvent::User, so they compare directly with the program's own
    // message numbers.
    QList<int> Types;

protected:
    bool event(QEvent *e) override
    {
        // Qt's own events lie below QEvent::User and are not recorded.
        if (e->type() >= QEvent::User)
            Types << e->type() - QEvent::User;
        // Recorded events are passed on as well, so the widget behaves as usual.
        return QWidget::event(e);
    }
};

// Runs the real plan window on a settings file and plans folder of the test's own, with the clock
// held at 09:30. A test writes its schedule files first and then calls Open, because the window
// picks its schedule from the settings. Message boxes and dialogs are answered by D, and an answer
// must be queued before the action that needs it.
class PlanWindow : public ::testing::Test {
protected:
    // Settings is built from Doubles, so Doubles has to stay declared before it.
    PlanWindow() : Settings(Doubles.SettingsFile())
    {
        Doubles.MainWindow.Settings = &Settings;
        QDir().mkpath(TScheduleTable::PlansFolder());
    }
    // Clears Modified first, or closing would ask about saving. Closing may leave the deletion for
    // later, so the window is deleted here; if it is already gone, W is null and the delete does
    // nothing. ElWind is reset because a test may have pointed it at a local widget.
    ~PlanWindow() override
    {
        if (W)
            W->Plan().Modified = false, W->close();
        delete W;
        StartupWindows().ElWind = nullptr;
    }
    static QString SchedulePath(const QString &name) { return TScheduleTable::PlansFolder() + "/" + name + ".txt"; }
    // Writes the rows as Activity1, Activity2 and so on in the schedule file's own layout, each
    // row being length, start and activity.
    static void WriteSchedule(const QString &name, const QStringList &rows, double hours = 16)
    {
        QFile f(SchedulePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QString text = "[Length]\r\nHours=" + QString::number(hours) + "\r\n[Schedule]\r\n";
        for (int i = 0; i < rows.size(); ++i)
            text += QString("Activity%1=%2\r\n").arg(i + 1).arg(rows[i]);
        f.write(text.toUtf8());
    }
    // The window opened on the schedule name at 09:30.
    void Open(const QString &name)
    {
        // Has to be stored before the window is shown, since this setting names the schedule to
        // load.
        Settings.WriteString("Schedule", "Last schedule", name);
        W = new TPlanDlg;
        // Set before FormShow, so the plan does not meet the real time while it loads. The lambda
        // reads Now at each call.
        W->Plan().Clock = [this] { return Now; };
        W->FormShow();
        W->show();
    }
    int Col(const QString &h) const { return W->Plan().GetCol(h); }
    // The cell editor open in the grid.
    QLineEdit *Editor() const
    {
        for (QLineEdit *e : W->StringGrid1->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }

    TServiceDoubles Doubles;
    TMemIniFile Settings;
    TDialogScript D;
    TRecordingPlanAlarm Alarm;
    // Wednesday, December 16, 2026; with ThreeRows this falls in the middle of the second
    // activity.
    TDateTime Now = EncodeDate(2026, 12, 16) + EncodeTime(9, 30, 0);
    // A QPointer turns null when the window is destroyed, which the closing test and the
    // destructor rely on.
    QPointer<TPlanDlg> W;
};

// A dash leaves the start open, so the row follows the one before it: 08:00, 09:00 and 10:00, an
// hour each.
const QStringList ThreeRows = {"60 08:00 Reading", "60 - Writing", "60 - Walking"};

} // namespace

TEST_F(PlanWindow, ColumnsTakeTheirWidthsAndAMovedColumnKeepsItsNameInTheSettings)
{
    WriteSchedule("Day", ThreeRows);
    Open("Day");
    const QList<QPair<QString, int>> defaults = {{"Start", 50},    {"Length", 60},   {"ActLen", 60}, {"ActShift", 65},
                                                 {"Total", 65},    {"OptLen", 60},   {"OptStart", 65},
                                                 {"OptShift", 65}, {"Marg", 31},     {"Delay", 43},  {"%", 42}};
    // At least as wide as the header's caption: none is cut.
    const QFontMetrics captions = W->StringGrid1->horizontalHeader()->fontMetrics();
    for (const auto &[header, width] : defaults) {
        // The caption's width depends on the font of the machine, so the expected width is the
        // larger of the default and the caption plus 12.
        EXPECT_EQ(W->StringGrid1->ColWidth(Col(header)), std::max(width, captions.horizontalAdvance(header) + 12))
            << header.toStdString();
        EXPECT_GE(W->StringGrid1->ColWidth(Col(header)), captions.horizontalAdvance(header)) << header.toStdString();
    }
    EXPECT_EQ(W->StringGrid1->ColWidth(Col("F")), 23);
    EXPECT_EQ(W->StringGrid1->ColWidth(Col("R")), 23);
    KeepScreenshot(W, "plan_window");

    // In a window too narrow for the columns, Activity stops shrinking at 120.
    W->resize(300, 300);
    // Lets the resize reach the grid before the width is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(W->StringGrid1->ColWidth(Col("Activity")), 120);
    W->resize(1600, 400);
    QCoreApplication::processEvents();
    int others = 0;
    // Each other column takes 3 pixels beyond its width; Activity gets what is left of the visible
    // area.
    for (int c = 0; c < W->StringGrid1->ColCount(); ++c)
        if (c != Col("Activity"))
            others += W->StringGrid1->ColWidth(c) + 3;
    EXPECT_EQ(W->StringGrid1->ColWidth(Col("Activity")), W->StringGrid1->viewport()->width() - others);

    // Col looks a column up by its header, so it finds Length at its new place.
    W->StringGrid1->MoveColumn(Col("Length"), 10);
    ASSERT_EQ(Col("Length"), 10);
    W->StringGrid1->SetColWidth(10, 77);
    W->close();
    // Widths are saved under the header's name, not the position: the 77 set on column 10 is
    // stored as "Length".
    EXPECT_EQ(Settings.ReadInteger("Plan", "Length", 0), 77);
    EXPECT_EQ(Settings.ReadInteger("Plan", "%", 0), std::max(42, captions.horizontalAdvance(QStringLiteral("%")) + 12));
}

TEST_F(PlanWindow, TheLengthBoxHoldsTheScheduleWithinItsLimits)
{
    WriteSchedule("Day", ThreeRows);
    Open("Day");
    const struct {
        const char *typed, *shown;
        // The limits are 0.3 and 50 hours: 0.1 is raised and 80 is lowered. Text that is no number
        // puts back the last good value, so the last case depends on 12.5 coming just before it.
        double hours;
    } cases[] = {{"0.1", "0.3", 0.3}, {"80", "50", 50}, {"12.5", "12.5", 12.5}, {"abc", "12.5", 12.5}};
    // Typed into the active window, where the box has the keyboard focus.
    W->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(W.data()));
    for (const auto &c : cases) {
        W->LenEdit->setFocus();
        QCoreApplication::processEvents();
        // Selects the old text so that the typed text replaces it.
        W->LenEdit->selectAll();
        QTest::keyClicks(W->LenEdit, c.typed);
        // Stands for leaving the box; the value is checked after this signal.
        emit W->LenEdit->editingFinished();
        EXPECT_EQ(W->LenEdit->text(), c.shown) << c.typed;
        EXPECT_DOUBLE_EQ(W->Plan().TotalTime, c.hours) << c.typed;
    }
    EXPECT_TRUE(W->Plan().Modified);
    EXPECT_TRUE(W->SaveBtn->isEnabled());
}

// A schedule's name typed in full into the schedule box loads that schedule;
// a name typed in part loads nothing yet.
TEST_F(PlanWindow, TypingAScheduleNameLoadsIt)
{
    WriteSchedule("Weekday", ThreeRows);
    // Shares its beginning with "Weekday", so the name typed below is not complete before its last
    // letter.
    WriteSchedule("Weekend", {"120 10:00 Hiking"});
    Open("Weekday");
    ASSERT_EQ(W->Plan().LoadedSchedule, SchedulePath("Weekday"));
    W->ComboBox1->lineEdit()->selectAll();
    // "Weeke" already fits just one of the two schedules, yet nothing may load.
    QTest::keyClicks(W->ComboBox1->lineEdit(), "Weeke");
    EXPECT_EQ(W->Plan().LoadedSchedule, SchedulePath("Weekday"));
    QTest::keyClicks(W->ComboBox1->lineEdit(), "nd");
    EXPECT_EQ(W->Plan().LoadedSchedule, SchedulePath("Weekend"));
    EXPECT_EQ(W->ComboBox1->currentText(), "Weekend");
}

TEST_F(PlanWindow, CellsTakeTheColoursOfTheirRules)
{
    // A table without a window is enough, because the colour function takes the plan, the cell and
    // the current row as arguments.
    TScheduleTable plan;
    // Row 0 holds the headers, leaving rows 1 to 4.
    plan.Grid()->SetRowCount(5);
    auto col = [&](const QString &h) { return plan.GetCol(h); };
    plan.SetFixed(3, true, false);
    plan.SetRFlag(2, true, false);
    for (int r = 1; r <= 4; ++r)
        plan.SetNumber(col("ActLen"), r, 0, 30);
    // Half a minute in row 4 brings out the colour for idle rows.
    plan.SetNumber(col("ActLen"), 4, 1, 0.5);
    // A default QColor is invalid and stands for a cell with no colour of its own.
    const QColor none, grey(225, 225, 225), yellow(255, 255, 0), salmon(254, 197, 175), start(255, 255, 157),
        fixed(181, 255, 106), kept(0, 240, 120), idle(134, 190, 247);
    // A current row of 0 means that no activity is current. The cases also fix which rule wins: in
    // the current row Start keeps its own colour over salmon, and the idle colour of row 4 wins
    // over both yellow and salmon. Length shows the kept colour for the flagged row 2, whichever
    // row is current, and the fixed colour for rows 1 and 3.
    const struct {
        const char *header;
        int row, current;
        QColor colour;
    } cases[] = {
        {"Activity", 2, 0, none},  {"Total", 2, 0, grey},     {"ActLen", 2, 0, yellow},  {"Total", 2, 2, salmon},
        {"Activity", 2, 2, salmon}, {"Start", 2, 2, start},   {"Start", 3, 0, fixed},    {"Length", 2, 0, kept},
        {"Length", 3, 0, fixed},   {"Length", 1, 0, fixed},   {"Length", 3 - 1, 3, kept}, {"ActLen", 4, 0, idle},
        {"Activity", 4, 4, idle},  {"Delay", 4, 0, idle},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlanCellColor(plan, col(c.header), c.row, c.current), c.colour)
            << c.header << " row " << c.row << " current " << c.current;
}

TEST_F(PlanWindow, TheFirstPaintAfterALoadSelectsTheActivityGoingOnNow)
{
    WriteSchedule("Day", ThreeRows, 3);
    Open("Day");
    // Paints the window at once, without waiting for the event loop; the selection under test is
    // made during that paint.
    W->grab();
    // Row 2 runs from 09:00 to 10:00, and the clock says 09:30.
    EXPECT_EQ(W->Plan().TimeInRow, 2);
    EXPECT_EQ(W->Plan().SelRow, 2);
    // A later paint must leave the user's own choice alone and not jump back to the current
    // activity.
    W->Plan().Select(Col("Activity"), 3);
    W->grab();
    EXPECT_EQ(W->Plan().SelRow, 3);
}

TEST_F(PlanWindow, GridKeysEditDeleteAndMoveOnAsTheyShould)
{
    WriteSchedule("Day", ThreeRows);
    Open("Day");
    TPlanDlg &w = *W;
    // Delete outside cell editing asks to delete the row.
    w.Plan().Select(Col("Activity"), 2);
    // Queued before the key press, because the question appears while the key is being handled.
    D.Messages.Answer("No");
    QTest::keyClick(w.StringGrid1, Qt::Key_Delete);
    EXPECT_EQ(D.Messages.Last(), "Delete current activity\r\n\"Writing\"");

    // Alt+Enter edits the activity.
    D.Script.Then([](QDialog *d) { d->findChild<QPlainTextEdit *>()->setPlainText("Jogging"); }, "OK");
    QTest::keyClick(w.StringGrid1, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(w.Plan().Text(Col("Activity"), 2), "Jogging");

    // Enter after the last row's length goes to a new row's activity.
    const int rows = w.Plan().RowCount();
    // RowCount includes the header row, so the last activity is at RowCount - 1.
    const int last = rows - 1;
    w.Plan().Select(Col("Length"), last);
    w.StringGrid1->setFocus();
    // The first digit opens the cell editor; the following keys must go to that editor, not to the
    // grid.
    QTest::keyClick(w.StringGrid1, Qt::Key_4);
    ASSERT_NE(Editor(), nullptr);
    QTest::keyClick(Editor(), Qt::Key_5);
    QTest::keyClick(Editor(), Qt::Key_Return);
    // Return in the last row's Length adds one row and moves the selection to its Activity cell.
    EXPECT_EQ(w.Plan().RowCount(), rows + 1);
    EXPECT_EQ(w.Plan().SelRow, last + 1);
    EXPECT_EQ(w.Plan().SelCol, Col("Activity"));
    EXPECT_TRUE(w.Plan().Modified);

    // Typing into a computed column shows asterisks.
    w.Plan().Select(Col("Total"), 1);
    w.StringGrid1->setFocus();
    QTest::keyClick(w.StringGrid1, Qt::Key_7);
    QLineEdit *editor = Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_8);
    // One asterisk for each key typed, the one that opened the editor included: a computed value
    // cannot be typed over.
    EXPECT_EQ(editor->text(), "**");
}

TEST_F(PlanWindow, HiddenKeysAreSwallowedAndF12OpensTheSleepWindow)
{
    WriteSchedule("Day", ThreeRows);
    Open("Day");
    QList<QKeySequence> keys;
    // Collects just the enabled actions; the comparison depends on their order in the window as
    // well as on the keys.
    for (QAction *a : W->actions())
        if (a->objectName().startsWith("InvSwallow") && a->isEnabled())
            keys << a->shortcut();
    EXPECT_EQ(keys, QList<QKeySequence>({QKeySequence(Qt::ALT | Qt::Key_S), QKeySequence(Qt::ALT | Qt::Key_N),
                                         QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_D),
                                         QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::Key_F11)}));
    // F12 has an action of its own and is absent from the swallowed keys above.
    auto *f12 = W->findChild<QAction *>("InvDozemark1");
    ASSERT_NE(f12, nullptr);
    EXPECT_EQ(f12->shortcut(), QKeySequence(Qt::Key_F12));
}

TEST_F(PlanWindow, TheAlarmSubmenuShowsTheAlarmWhileOneIsSet)
{
    const TDateTime day = EncodeDate(2026, 12, 16);
    // An end time of 0 means that no alarm is set, which leaves the plain caption.
    EXPECT_EQ(StopAlarmCaption(day + EncodeTime(9, 0, 0), 0), "Stop");
    // The bracket gives the time between the two: 09:25:30 less 09:00:00 is 00:25:30.
    EXPECT_EQ(StopAlarmCaption(day + EncodeTime(9, 0, 0), day + EncodeTime(9, 25, 30)),
              "&Stop: 09:00:00->09:25:30 (00:25:30)");
    WriteSchedule("Day", ThreeRows);
    Open("Day");
    // Brings the submenu up to date; with no alarm set its stop item is disabled and has the plain
    // caption.
    W->Alarm1Click();
    auto *stop = W->findChild<QAction *>("MIStopAlarm");
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(stop->text(), "Stop");
}

TEST_F(PlanWindow, ClosingAsksToSaveRemembersTheScheduleAndGivesTheFocusBack)
{
    TMessageTarget elWind;
    // The closing window posts its focus message to this widget.
    StartupWindows().ElWind = &elWind;
    WriteSchedule("Day", ThreeRows);
    Open("Day");
    const QString path = SchedulePath("Day");
    // The schedule's file stays locked as long as the window has it loaded.
    EXPECT_TRUE(FileIsLocked(path));
    W->Plan().SetModified(true);
    D.Messages.Answer("Cancel");
    W->close();
    EXPECT_EQ(D.Messages.Last(), "Save changes to " + path + "?");
    // An assertion, because the lines below use the window; after "Cancel" it must still exist and
    // be visible.
    ASSERT_TRUE(W);
    EXPECT_TRUE(W->isVisible());

    D.Messages.Answer("No");
    W->close();
    // Delivers what closing posted, the focus message among it.
    QCoreApplication::sendPostedEvents();
    // Deferred deletions need their own call: outside an event loop, sendPostedEvents handles them
    // only when asked for that event type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(W.isNull());
    // The setting was written as the bare name "Day" and now holds the full path of the loaded
    // file.
    EXPECT_EQ(Settings.ReadString("Schedule", "Last schedule", ""), path);
    EXPECT_TRUE(elWind.Types.contains(WM_QV_RESTOREFOCUS));
    EXPECT_FALSE(FileIsLocked(path));

    Open("Nothing here");
    // With a blank schedule name there is nothing to remember, so closing stores "Default
    // schedule" instead.
    W->Plan().LoadedSchedule = "  ";
    W->close();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Settings.ReadString("Schedule", "Last schedule", ""), "Default schedule");
}

// The Export button on a desktop where no program opens the page: every
// letter of the schedule is kept, and a box says where the page was written,
// never a system error.
TEST_F(PlanWindow, TheExportKeepsEveryLetterAndSaysWhereThePageIsWhenNoProgramOpensIt)
{
    // Greek and Japanese in one schedule, which no single-byte code page could hold together.
    WriteSchedule("Day", {"60 08:00 Ελληνικά", "60 - 日本語", "60 - Walking"});
    Open("Day");
    TRecordingLauncher launcher;
    // Makes each launch fail, as on a desktop with no program for the page.
    launcher.Succeed = false;
    TShellLauncher *const old = SetShellLauncher(&launcher);
    auto *exportButton = W->findChild<QToolButton *>(QStringLiteral("ExportBtn"));
    ASSERT_NE(exportButton, nullptr);
    exportButton->click();
    SetShellLauncher(old);
    // Asks for the same file name the export uses, so the launch and the message can be compared
    // with it.
    const QString page = PlanReportFile(W->Plan(), PlanReportKind::Export);
    ASSERT_EQ(launcher.OpenedFiles(), QStringList{page});
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The page must begin with the UTF-8 mark, so that a browser reads the letters correctly.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<html>\r\n")) << bytes.left(40).toStdString();
    // The page may spell letters as character references: what it shows counts.
    const QString text = QTextDocumentFragment::fromHtml(QString::fromUtf8(bytes)).toPlainText();
    EXPECT_TRUE(text.contains("Ελληνικά") && text.contains("日本語")) << bytes.toStdString();
    // The failed launch does not undo the export: the file is there, and the message names it.
    EXPECT_EQ(D.Messages.Last(), "The file has been written to:\r\n" + page + "\r\nNo program on this desktop opens it.");
    EXPECT_FALSE(D.Messages.Showed("System error"));
}
