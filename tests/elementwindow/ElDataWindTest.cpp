// The element data window: its cells, the refresh for elements in each
// status, the preview of a grade, and the scheduling commands that refresh it.
#include "elementwindow/LearningWindowFixture.h"
#include "memory/MemoryServices.h"
#include "memory/history/RepetitionHistoryFile.h"

#include "core/InterfaceState.h"
#include "core/dialogs/IntervalDialog.h"
#include "core/ProcessValues.h"
#include "core/text/NumberDateFormat.h"
#include "memory/MemoryModel.h"
#include "memory/model/NewInterval.h"
#include "memory/priority/Priority.h"
#include "platform/widgets/CategoryButtons.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

// The memory model whose older algorithm proposes a fraction of a day.
class TShortOlderInterval : public TMemoryModelServices {
public:
    void ComputeNewInterval(TItemOptimizationData &data) override
    {
        TMemoryModelServices::ComputeNewInterval(data);
        data.OI16 = 0;
        OI17 = data.OI17;
    }
    double OI17 = 0;
};

} // namespace

class ElDataWindow : public LearningWindowFixture {};

TEST_F(ElDataWindow, FortyNineCellsNamedByKey)
{
    int cells = 0;
    for (int c = 0; c < 7; ++c) {
        ASSERT_EQ(Data->QV17Stats->ButtonCount(c), 7);
        for (int b = 0; b < 7; ++b) {
            QPushButton *button = Data->QV17Stats->Button(c, b);
            EXPECT_EQ(button->size(), QSize(138, 20));
            ++cells;
        }
    }
    EXPECT_EQ(cells, 49);
    // The label is the key for "?", the value alone for no label.
    Data->SetRowText(QStringLiteral("Posit"), QStringLiteral("7"));
    EXPECT_EQ(Data->CellText(QStringLiteral("Posit")), QStringLiteral("Posit: 7"));
    EXPECT_EQ(Data->Cell(QStringLiteral("Posit"))->toolTip(),
              QStringLiteral("Position in the priority queue: \"Posit: 7\""));
    Data->SetRowText(QStringLiteral("NewPr"), QStringLiteral("1"));
    EXPECT_EQ(Data->CellText(QStringLiteral("NewPr")), QStringLiteral("New pr.: 1"));
    Data->SetRowText(QStringLiteral("Concept"), QStringLiteral("Biology"));
    EXPECT_EQ(Data->CellText(QStringLiteral("Concept")), QStringLiteral("Biology"));
    Data->SetRowText(QStringLiteral("Nonsense"), QStringLiteral("1"));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Field not found Nonsense"));
    // Clicking a cell shows its value on its own line.
    Data->QV17StatsButtonClicked(Data->Cell(QStringLiteral("Posit")));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Position in the priority queue:\r\n\"Posit: 7\""));
}

TEST_F(ElDataWindow, ACellCutToItsWidthShowsAnEllipsis)
{
    QPushButton *cell = Data->Cell(QStringLiteral("Template"));
    Data->SetRowText(QStringLiteral("Template"), QStringLiteral("Web"));
    EXPECT_EQ(ShownButtonText(cell), QStringLiteral("Web"));
    const QString longName = QStringLiteral("Two web components with a picture and a sound below them");
    Data->SetRow(QStringLiteral("Template"), longName, 113);
    const QString shown = ShownButtonText(cell);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(longName.startsWith(shown.chopped(1)));
    EXPECT_LE(cell->fontMetrics().horizontalAdvance(shown), cell->width());
    // The whole value stays in the cell, its hint and its box.
    EXPECT_EQ(Data->CellText(QStringLiteral("Template")), longName);
    EXPECT_TRUE(cell->toolTip().endsWith(u'"' + longName + u'"'));
    EXPECT_EQ(cell->size(), QSize(138, 20));
}

TEST_F(ElDataWindow, ARefreshClearsTheWaitHint)
{
    QWidget main;
    SetMainForm(&main);
    const int item = AddPendingItem();
    ShowPleaseWait(QStringLiteral("Loading element"));
    ASSERT_EQ(ApplicationHint(), QStringLiteral("Please wait: Loading element"));
    Data->Update(item);
    EXPECT_EQ(ApplicationHint(), QString());
    EXPECT_EQ(LearnMain.Hints.last(), QString());
    SetMainForm(nullptr);
}

TEST_F(ElDataWindow, ElementZeroChangesOnlyTheCaption)
{
    Data->SetRowText(QStringLiteral("Reps"), QStringLiteral("9"));
    Data->setWindowTitle(QStringLiteral("something"));
    Data->Update(0);
    EXPECT_EQ(Data->windowTitle(), QStringLiteral("Element data"));
    EXPECT_EQ(Data->CellText(QStringLiteral("Reps")), QStringLiteral("Reps: 9"));
}

TEST_F(ElDataWindow, ANewPendingItem)
{
    const int item = AddPendingItem();
    W().NewElement(item);
    Data->Update(item);
    EXPECT_EQ(Data->windowTitle(), Db->ElementDescription(item));
    const std::pair<const char *, const char *> cells[] = {
        {"Int", "Int: 0 days"},          {"Prev", "Prev: -"},       {"NextDate", "Next: -"},
        {"Future", "Future: 0 reps"},    {"Future Sec", "Future Sec: 0 sec"},
        {"RepPosit", "Due: Not due"},    {"Reps", "Reps: 0"},       {"LastTime", "Time: -"},
        {"S", "S: -"},                   {"NewInt", "New: -"},
    };
    for (auto [key, text] : cells)
        EXPECT_EQ(Data->CellText(QLatin1String(key)), QLatin1String(text)) << key;
    EXPECT_EQ(Form->NextRepLabel->text(), QStringLiteral(" Pending "));
    EXPECT_EQ(Form->IntervalLabel->text(), QStringLiteral(" 0 days "));
    // The only pending element stands at 100%.
    EXPECT_TRUE(Form->NavBar->toolTip().contains(QStringLiteral("Next rep=Pending: 1 (100%)")))
        << Form->NavBar->toolTip().toStdString();
    const int second = AddPendingItem();
    Data->Update(second);
    EXPECT_TRUE(Form->NavBar->toolTip().contains(QStringLiteral("Next rep=Pending: 1 (100%)"))) << "not the shown one";
    W().NewElement(second);
    Data->Update(second);
    EXPECT_TRUE(Form->NavBar->toolTip().contains(QStringLiteral("Next rep=Pending: 2 (100.0%)")));
}

TEST_F(ElDataWindow, ANightRepetition)
{
    const int item = AddMemorized(etItem, 20, 4);
    // Repeated at 01:30 on the day after day 20 began: hour 25.5.
    TItemInfo r = Record(item);
    int pointer = r.RepHistPtr;
    MemoryServices().RegisterRepetition(item, 2, 0, 4, Db->DayNoToDate(21) + 1.5 / 24, 20, 4, 0.3, 0, repNormal,
                                        0.9, pointer);
    r.RepHistPtr = pointer;
    r.Repetitions = 2;
    Db->SetItemInfo(item, r);
    W().NewElement(item);
    Data->Update(item);
    EXPECT_EQ(Data->CellText(QStringLiteral("LastTime")), QStringLiteral("Time: 01:30:00 (nt)"));
    EXPECT_TRUE(Data->CellText(QStringLiteral("LastDate")).endsWith(QStringLiteral(" (n)")));
    EXPECT_TRUE(Data->CellText(QStringLiteral("LastDate")).startsWith(QStringLiteral("Last: Mar 20, 2021")));
}

// "Now" marks the next date shown when that date is today or earlier. A night
// repetition (01:30 of Mar 21, counted for Mar 20) with an interval of one day
// shows Mar 22: not yet now on Mar 21, although its record's due day is today.
TEST_F(ElDataWindow, NowMarksTheNextDateShownWhenThatDateHasCome)
{
    const struct {
        const char *name;
        int day;             // the day the repetition counts for
        TDateTime repeated;  // when it was made
        int interval;
        const char *next;
    } cases[] = {
        {"by day", 20, Db->DayNoToDate(20) + 10.0 / 24, 1, "Next: Now: Mar 21, 2021"},
        {"at night", 20, Db->DayNoToDate(21) + 1.5 / 24, 1, "Next: Mar 22, 2021"},
        {"by day, due tomorrow", 20, Db->DayNoToDate(20) + 10.0 / 24, 2, "Next: Mar 22, 2021"},
        {"long ago", 5, Db->DayNoToDate(5) + 10.0 / 24, 3, "Next: Now: Mar 08, 2021"},
    };
    Form->show();
    Data->show();
    for (const auto &c : cases) {
        const int item = AddMemorized(etItem, c.day, c.interval);
        TItemInfo r = Record(item);
        int pointer = r.RepHistPtr;
        MemoryServices().RegisterRepetition(item, 2, 0, c.interval, c.repeated, c.day, 4, 0.3, 0, repNormal, 0.9,
                                            pointer);
        r.RepHistPtr = pointer;
        r.Repetitions = 2;
        Db->SetItemInfo(item, r);
        W().NewElement(item);
        DeliverPosted();
        ASSERT_EQ(Data->ShownElement(), item) << c.name;
        EXPECT_EQ(Data->CellText(QStringLiteral("NextDate")), QLatin1String(c.next)) << c.name;
    }
}

TEST_F(ElDataWindow, AShortOlderIntervalCountsAsSevenTenthsOfADay)
{
    TShortOlderInterval memory;
    TMemoryServices *old = SetMemoryServices(&memory);
    const int item = AddMemorized(etItem, 16, 5);
    W().NewElement(item);
    Data->FormatIntervals = false;
    Data->Update(item);
    SetMemoryServices(old);
    EXPECT_EQ(Data->CellText(QStringLiteral("Int16")), QStringLiteral("Int16: 1")) << "0.7 days, as whole days";
    const double oi17 = memory.OI17;
    ASSERT_GT(oi17, 0.7);
    const QString ratio = Data->CellText(QStringLiteral("Int18 v Int16"));
    EXPECT_TRUE(ratio.startsWith(QStringLiteral("Int18 v Int16: +"))) << ratio.toStdString();
    EXPECT_TRUE(ratio.contains(FormatFloat(QStringLiteral("0"), (oi17 - 0.7) / 0.7 * 100))) << ratio.toStdString() << " " << oi17;
}

TEST_F(ElDataWindow, AForgottenItemAsksTheModelNothing)
{
    AddMemorized(etItem, 10, 100);
    const int item = AddMemorized(etItem, 16, 5);
    ASSERT_TRUE(Db->ForgetElement(item, 0));
    ASSERT_EQ(Record(item).Interval, 0);
    W().NewElement(item);
    Messages.Texts.clear();
    Data->Update(item);
    EXPECT_FALSE(Messages.Showed(QStringLiteral("Wrong interval: ")));
    EXPECT_EQ(Data->CellText(QStringLiteral("Next S")), QStringLiteral("Next S: -"));
}

TEST_F(ElDataWindow, ThePreviewOfAGrade)
{
    const int item = AddMemorized(etItem, 16, 5);
    const int other = AddMemorized(etItem, 16, 7);
    W().LearnClick();
    ASSERT_EQ(W().TheElement(), item);
    W().ShowAnswerClick();
    W().Grade(5);
    const double P = GetElementPriority(item);
    EXPECT_EQ(Data->CellText(QStringLiteral("NewPr")), QStringLiteral("New pr.: ") + FormatFloat(QStringLiteral("0.000"), P + 0.3));
    EXPECT_EQ(Data->CellText(QStringLiteral("Grade")), QStringLiteral("Grade: 5 (5)"));
    EXPECT_TRUE(Data->CellText(QStringLiteral("NewInt")).startsWith(QStringLiteral("New: ")));
    EXPECT_NE(Data->CellText(QStringLiteral("NewInt")), QStringLiteral("New: -"));
    // A refresh keeps the preview while the grade waits for its commit.
    Data->Update(item);
    EXPECT_EQ(Data->CellText(QStringLiteral("Grade")), QStringLiteral("Grade: 5 (5)"));

    // Data of another element are refused.
    TItemOptimizationData wrong;
    Db->AlgorithmOutcomes(other, 4, wrong);
    Data->ShowItemRepetitionData(wrong);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Wrong item learning optimization data\r\nDisplaying: ")
                                   + Db->ElementDescription(item) + QStringLiteral("\r\nData for: ")
                                   + Db->ElementDescription(other));
    // After the commit the preview is cleared.
    W().NextRepetitionClick();
    Data->Update(item);
    EXPECT_EQ(Data->CellText(QStringLiteral("NewPr")), QStringLiteral("New pr.: -"));
    EXPECT_EQ(Data->CellText(QStringLiteral("Grade")), QStringLiteral("Grade: Last: 5"));
}

// ---- Scheduling commands ----

TEST_F(ElDataWindow, RememberForgetsAMemorizedElementFirst)
{
    AddMemorized(etItem, 10, 100);
    const int item = AddMemorized(etItem, 16, 5);
    W().NewElement(item);
    EXPECT_TRUE(W().MemorizeCurrentElement(icOneDay, false));
    const TItemInfo r = Record(item);
    EXPECT_EQ(r.EStatus, esMemorized);
    EXPECT_EQ(r.Interval, 1);
    EXPECT_EQ(r.LastRepetition, 21);
    EXPECT_EQ(Db->RepDates->GetItem(item), 22);
    CheckInvariants();
}

// Learning > Remember on a memorized item asks for the first interval before
// it touches the item: Cancel leaves the item, its history and the queues as
// they were; OK forgets it and memorizes it again with the interval given.
TEST_F(ElDataWindow, RememberCancelledAtTheIntervalBoxLeavesAMemorizedItemAsItWas)
{
    AddMemorized(etItem, 10, 100);
    const struct {
        const char *button;
        bool memorizedAgain;
    } cases[] = {{"CancelBtn", false}, {"OK", true}};
    auto *remember = Form->LearningMenu->findChild<QAction *>(QStringLiteral("MIRemember"));
    ASSERT_NE(remember, nullptr);
    for (const auto &c : cases) {
        const int item = AddMemorized(etItem, 16, 5);
        W().NewElement(item);
        const QByteArray record = Record(item).Write();
        const QByteArray history = HistoryBytes();
        const auto queues = [this] {
            QList<QList<int>> all;
            for (TQueue *q : {Db->Pending.get(), Db->Outstanding.get(), Db->Drill.get(), Db->PQueue.get()}) {
                QList<int> items;
                for (int p = 1; p <= q->Size; ++p)
                    items << q->GetItem(p);
                all << items;
            }
            return all;
        };
        const QList<QList<int>> before = queues();
        const int due = Db->GetNextRepetitionDayNo(item);
        Messages.Answer(
            [](QDialog *dialog) {
                auto *box = static_cast<TGetIntervalDlg *>(dialog);
                box->IntervalEdit->setText(QStringLiteral("7"));
                box->ApplyTypedInterval();
            },
            QLatin1String(c.button));
        remember->trigger();
        DeliverPosted();
        EXPECT_EQ(Messages.Pending(), 0) << c.button;
        if (!c.memorizedAgain) {
            EXPECT_EQ(Record(item).Write(), record) << c.button;
            EXPECT_EQ(HistoryBytes(), history) << c.button;
            EXPECT_EQ(queues(), before) << c.button;
            EXPECT_EQ(Db->GetNextRepetitionDayNo(item), due) << c.button;
        } else {
            const TItemInfo r = Record(item);
            EXPECT_EQ(r.EStatus, esMemorized);
            EXPECT_EQ(r.Interval, 7);
            EXPECT_EQ(Db->GetNextRepetitionDayNo(item), 21 + 7) << "today and the interval given";
            EXPECT_EQ(LastHistoryRecord().Grade, gradeMemorized);
            EXPECT_GT(HistoryBytes().size(), history.size() + TRepHistRecord::Size) << "forgotten, then memorized";
        }
    }
    CheckInvariants();
}

TEST_F(ElDataWindow, RescheduleAndLaterToday)
{
    const int topic = AddMemorized(etTopic, 16, 20);
    W().NewElement(topic);
    W().JumpIntervalExt(10, false);
    EXPECT_EQ(Db->GetNextRepetitionDayNo(topic), 31);
    EXPECT_GT(Record(topic).AF.ToDouble(), 0);

    // Reviewed today and not outstanding: Later today only informs.
    TItemInfo r = Record(topic);
    Db->RemoveRepetition(topic);
    r.LastRepetition = 21;
    r.Interval = 3;
    Db->SetItemInfo(topic, r);
    Db->ScheduleRepetition(topic, 24);
    W().MILaterTodayClick();
    EXPECT_EQ(Messages.Last(),
              QStringLiteral("Element has been reviewed already\r\nUse Ctrl+Shift+D instead (Add to Drill)"));
    EXPECT_EQ(Db->GetNextRepetitionDayNo(topic), 24);

    // A topic reviewed today is only rescheduled by Execute repetition.
    const qsizetype history = FileBytes(CollectionFolder() + "/info/RepetitionHistory.dat").size();
    W().ForceRepetitionExt(5, false);
    EXPECT_EQ(Db->GetNextRepetitionDayNo(topic), 26);
    EXPECT_EQ(FileBytes(CollectionFolder() + "/info/RepetitionHistory.dat").size(), history);
    CheckInvariants();
}

TEST_F(ElDataWindow, DismissAndForget)
{
    AddMemorized(etItem, 10, 100);
    const int item = AddMemorized(etItem, 16, 5);
    W().NewElement(item);
    Messages.Answer(QStringLiteral("Yes"));
    EXPECT_TRUE(W().DismissCurrentElement());
    EXPECT_EQ(Record(item).EStatus, esDismissed);
    W().MIDismissClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("Element has already been dismissed\r\n") + Db->ElementDescription(item));
    W().ForgetCurrentElement(false, true);
    EXPECT_EQ(Record(item).EStatus, esPending);
    EXPECT_EQ(Db->Pending->Last(), item);
    EXPECT_EQ(Form->NextRepLabel->text(), QStringLiteral(" Pending "));
    CheckInvariants();
}

// ---- Commands of the element window's menus ----

TEST_F(ElDataWindow, UndoRepetitionInTheLearningMenuRestoresTheElementsLastState)
{
    AddMemorized(etItem, 10, 100);
    const int topic = AddMemorized(etTopic, 16, 5);
    W().NewElement(topic);
    const TItemInfo before = Record(topic);
    W().ForceRepetitionExt(10, false);
    ASSERT_EQ(Record(topic).LastRepetition, 21);
    ASSERT_EQ(Db->GetNextRepetitionDayNo(topic), 31);

    // No: the repetition stays.
    auto *undo = Form->LearningMenu->findChild<QAction *>(QStringLiteral("MIUndoRepetition"));
    ASSERT_NE(undo, nullptr);
    Messages.Answer(QStringLiteral("No"));
    undo->trigger();
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Do you want to delete the last repetition record?")))
        << Messages.Last().toStdString();
    EXPECT_EQ(Record(topic).LastRepetition, 21);

    Messages.Answer(QStringLiteral("Yes"));
    undo->trigger();
    // The element follows its shortened history: the repetition of day 16 is
    // its last again. That record, the first, names no elapsed interval, so
    // the interval stays and the next repetition is counted from day 16.
    const TItemInfo after = Record(topic);
    EXPECT_EQ(after.EStatus, esMemorized);
    EXPECT_EQ(after.LastRepetition, before.LastRepetition);
    EXPECT_EQ(after.Repetitions, before.Repetitions);
    EXPECT_EQ(after.Lapses, before.Lapses);
    EXPECT_EQ(after.Interval, 10);
    EXPECT_EQ(Db->GetNextRepetitionDayNo(topic), 26);
    CheckInvariants();
}

TEST_F(ElDataWindow, RememberInTheSchedulePopupTakesTheCollectionsOptimumInterval)
{
    AddMemorized(etItem, 10, 100);
    const int item = AddPendingItem();
    W().NewElement(item);
    // The collection's own first interval, with the random numbers as they
    // will be for the command.
    TItemOptimizationData optimum;
    RandSeed(11);
    Db->AlgorithmOutcomes(item, gradeMemorized, optimum);
    RandSeed(11);
    // The pop-up of the Reschedule button.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
    QApplication::sendEvent(Form->ForceRepetitionBtn, &click);
    ASSERT_TRUE(Form->ScheduleMenu->isVisible());
    auto *remember = Form->ScheduleMenu->findChild<QAction *>(QStringLiteral("MIRemember2"));
    ASSERT_NE(remember, nullptr);
    const int shown = Messages.Shown();
    remember->trigger();
    Form->ScheduleMenu->hide();
    EXPECT_EQ(Messages.Shown(), shown) << "no interval is asked";
    const TItemInfo r = Record(item);
    EXPECT_EQ(r.EStatus, esMemorized);
    EXPECT_EQ(r.Interval, optimum.NewInterval);
    EXPECT_EQ(Db->GetNextRepetitionDayNo(item), 21 + optimum.NewInterval);
    CheckInvariants();
}

// A history whose check finds something (a repetition of an unknown hour
// written the old way) is read when its element is shown; the element window
// coming to the front again over the same element, as after any other window
// or box, does not read it again, so the check's box does not come back.
TEST_F(ElDataWindow, TheHistoryChecksFindingComesOncePerElementShown)
{
    const int topic = AddMemorized(etTopic, 20, 4);
    {
        const QString path = CollectionFolder() + "/info/RepetitionHistory.dat";
        QByteArray bytes = FileBytes(path);
        TRepHistRecord last = LastHistoryRecord();
        ASSERT_EQ(last.ElNo, topic);
        last.TheHour = 0;
        bytes.replace(bytes.size() - TRepHistRecord::Size, TRepHistRecord::Size, last.Write());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    const auto findings = [this] {
        return int(std::count_if(Messages.Texts.cbegin(), Messages.Texts.cend(), [](const QString &text) {
            return text.startsWith(QStringLiteral("Old style N/A hour setting"));
        }));
    };
    Form->show();
    Data->show();
    W().NewElement(topic);
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    DeliverPosted();
    ASSERT_EQ(W().TheElement(), topic);
    const int shown = findings();
    EXPECT_GE(shown, 1) << Messages.Texts.join(u'\n').toStdString();
    const QString title = Data->windowTitle();
    // The user goes to the element data window and back, twice.
    for (int back = 0; back < 2; ++back) {
        for (QWidget *front : {static_cast<QWidget *>(Data.get()), static_cast<QWidget *>(Form.get())}) {
            front->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(front)) << back;
        }
        DeliverPosted();
    }
    EXPECT_EQ(findings(), shown) << Messages.Texts.join(u'\n').toStdString();
    EXPECT_EQ(Data->windowTitle(), title);
    // Shown afresh, the element's history is read and checked again.
    const int other = AddPendingItem();
    W().NewElement(other);
    W().NewElement(topic);
    DeliverPosted();
    EXPECT_GT(findings(), shown);
}

// The element's record changed while another window had the front (as a
// browser's rescheduling changes it): the element window coming back to the
// front shows the element's data anew.
TEST_F(ElDataWindow, TheElementsDataChangedElsewhereAreShownWhenTheWindowComesBack)
{
    const int item = AddMemorized(etItem, 20, 4);
    Form->show();
    Data->show();
    W().NewElement(item);
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    DeliverPosted();
    const QString shown = Data->CellText(QStringLiteral("Int"));
    ASSERT_EQ(Data->ShownElement(), item);
    Data->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Data.get()));
    TItemInfo record = Record(item);
    record.Interval = 9;
    Db->SetItemInfo(item, record);
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    DeliverPosted();
    EXPECT_NE(Data->CellText(QStringLiteral("Int")), shown);
    EXPECT_EQ(Data->CellText(QStringLiteral("Int")), QStringLiteral("Int: ") + Data->IntervalText(9));
}

// Remember and Forget, from the learning menu, on an item shown for
// learning, twice on the same day: each writes its records, and the
// element's history, read again as the windows come and go, holds nothing
// its check calls redundant.
TEST_F(ElDataWindow, RememberAndForgetInLearningLeaveAHistoryWithoutRedundantRecords)
{
    AddMemorized(etItem, 10, 100);
    const int item = AddMemorized(etItem, 16, 5);
    Form->show();
    Data->show();
    W().LearningMode = lmStandard;
    W().ShowForLearning(item);
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    DeliverPosted();
    auto *remember = Form->LearningMenu->findChild<QAction *>(QStringLiteral("MIRemember"));
    auto *forget = Form->LearningMenu->findChild<QAction *>(QStringLiteral("MIForget"));
    ASSERT_TRUE(remember && forget);
    for (int round = 0; round < 2; ++round) {
        Messages.Answer(QStringLiteral("OK"));
        remember->trigger();
        DeliverPosted();
        ASSERT_EQ(Record(item).EStatus, esMemorized) << round << Messages.Texts.join(u'\n').toStdString();
        Messages.Answer(QStringLiteral("Yes")).Answer(QStringLiteral("OKBtn"));
        forget->trigger();
        DeliverPosted();
        ASSERT_EQ(Record(item).EStatus, esPending) << round << Messages.Texts.join(u'\n').toStdString();
        for (QWidget *front : {static_cast<QWidget *>(Data.get()), static_cast<QWidget *>(Form.get())}) {
            front->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(front)) << round;
        }
        DeliverPosted();
    }
    EXPECT_FALSE(Messages.Showed(QStringLiteral("Deleting redundant repetition history record")))
        << Messages.Texts.join(u'\n').toStdString();
    // The history: the last repetition, then each round's memorizing (first
    // repetition) and forgetting.
    TRepHistory history;
    EXPECT_FALSE(GetRepetitionHistory(item, history));
    QList<std::pair<int, int>> kept;
    for (const TRepHistRecord &r : std::as_const(history))
        kept << std::pair{int(r.Repetitions), int(r.Grade)};
    const QList<std::pair<int, int>> expected = {{1, gradeMemorized}, {2, gradeForgotten}, {1, gradeMemorized},
                                                 {2, gradeForgotten}, {1, gradeMemorized}, {2, gradeForgotten}};
    EXPECT_EQ(kept, expected);
}
