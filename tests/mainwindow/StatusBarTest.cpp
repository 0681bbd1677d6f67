// The status bar window, its hint area fed by the main window, and the
// progress bar of the day.
#include "support/TestPrinters.h"
#include "MainWindowDoubles.h"
#include "StartupFixture.h"

#include "core/InterfaceState.h"
#include "core/text/WebAddress.h"
#include "core/WindowMessages.h"
#include "mainwindow/menu/MainHints.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/StatusBar.h"
#include "platform/EventHold.h"
#include "platform/widgets/BalloonHint.h"

#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

namespace {

TEST(OutstandingBar, PartsOfTheDaysProgress)
{
    struct Case {
        int outstanding, drill, maximum;
        QString text;
        int x1, x2; // of a bar 200 pixels wide
        bool noMaximum;
    };
    const Case cases[] = {
        {30, 10, 80, "50%", 100, 125, false},
        {30, 0, 80, "62.5%", 125, 125, false},
        {0, 0, 0, "100%", 200, 200, true},
        {0, 0, 80, "100%", 200, 200, false},
        // More outstanding than the day's maximum: nothing is done yet.
        {100, 0, 80, "0%", 0, 0, false},
        {60, 40, 80, "0%", 0, 50, false},
        // Negative corrections count as nothing.
        {-3, -2, 10, "100%", 200, 200, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(c.outstanding).arg(c.drill).arg(c.maximum).toStdString());
        const TOutstandingBarParts parts = OutstandingBarParts(c.outstanding, c.drill, c.maximum, 200);
        EXPECT_EQ(parts.Text, c.text);
        EXPECT_EQ(parts.X1, c.x1);
        EXPECT_EQ(parts.X2, c.x2);
        EXPECT_EQ(parts.NoMaximum, c.noMaximum);
    }
}

class StatusBar : public StartupFixture {
protected:
    ~StatusBar() override
    {
        SetNowForTesting(QDateTime());
        ElementSummary.clear();
        SetProgramHintsOn(true);
    }
    TStatBar *Bar() const { return Main()->StatBar(); }
    QString Hint() const { return Bar()->Hinter->text(); }
    QColor HintColour() const { return Bar()->Hinter->palette().color(QPalette::Window); }
    void SetClock(TDateTime t) { SetNowForTesting(DateTimeToQDateTime(t)); }
    const TDateTime T0 = EncodeDate(2024, 3, 1) + EncodeTime(10, 0, 0);
};

TEST_F(StatusBar, HintsShowYellowAndClearWhite)
{
    Start(CollectionPath("Hints.kno"));
    ASSERT_NE(Bar(), nullptr);
    ElementSummary = "Topic #12: summary";
    struct Case {
        TQuorvalenLevel level;
        QString hint;
        QString shown;
        bool yellow;
    };
    const Case cases[] = {
        {levMiddle, "  Saving  ", "Saving", true},
        {levMiddle, "Waiting for about:blank...", "Saving", true}, // ignored
        {levMiddle, "Waiting for file:///home/a.htm", "Loading file: home/a.htm", true},
        {levMiddle, "Downloading from site: file:///b.htm", "Loading file: b.htm", true},
        {levMiddle, "   ", "Topic #12: summary", false},
        {levMiddle, "Done", "Topic #12: summary", false},
        {levBasic, "", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hint.toStdString());
        SetQuorvalenLevel(c.level);
        Bar()->DisplayHint(c.hint);
        EXPECT_EQ(Hint(), c.shown);
        EXPECT_EQ(Bar()->HintShown(), c.yellow);
        EXPECT_EQ(HintColour(), c.yellow ? QColor(Qt::yellow) : QColor(Qt::white));
    }

    // A hint that has been up for 2.7 seconds goes at the next idle moment.
    SetClock(T0);
    Main()->DisplayHint("Stale");
    SetClock(T0 + 2.6 / 86400);
    Main()->Idle();
    EXPECT_EQ(Hint(), "Stale");
    SetClock(T0 + 2.8 / 86400);
    Main()->Idle();
    EXPECT_FALSE(Bar()->HintShown());

    // The status bar's own message clears it too.
    Main()->DisplayHint("Posted away");
    PostWindowMessage(Bar(), WM_QV_CLEARHINT);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Bar()->HintShown());
    Exit();
}

TEST_F(StatusBar, DownloadProgressShowsAtMostTwiceASecond)
{
    Start(CollectionPath("Downloads.kno"));
    int shown = 0;
    QString last = Hint();
    // Twenty progress events a tenth of a second apart.
    for (int i = 0; i < 20; ++i) {
        SetClock(T0 + (0.05 + 0.1 * i) / 86400);
        ShowDownloadProgress("Page", 1000 * (i + 1), 100000);
        if (Hint() != last)
            ++shown;
        last = Hint();
    }
    EXPECT_GE(shown, 4);
    EXPECT_LE(shown, 5);
    EXPECT_TRUE(Hint().startsWith("Page: Downloading 100 kB (")) << Hint().toStdString();

    // Clearing the hint lets the next event show at once.
    PostWindowMessage(Bar(), WM_QV_CLEARHINT);
    QCoreApplication::processEvents();
    ShowDownloadProgress("Page", 99000, 100000);
    EXPECT_TRUE(Hint().contains("99 kB done")) << Hint().toStdString();
    ResetDownloadProgress();
    Exit();
}

TEST_F(StatusBar, StatusTipsReachTheHintAreaWhileHintsAreOn)
{
    Start(CollectionPath("Tips.kno"));
    // A new collection keeps the program's hints off.
    EXPECT_FALSE(ProgramHintsOn());
    Main()->ShowHints(true);
    QWidget control;
    control.setToolTip("Tip");
    QStatusTipEvent tip("Two\r\nlines ");
    QCoreApplication::sendEvent(&control, &tip);
    EXPECT_EQ(Hint(), "Two lines");

    auto recorder = std::make_unique<TRecordingElWind>();
    TRecordingElWind &window = *recorder;
    // A double click on the hint area switches hints off.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QCoreApplication::sendEvent(Bar()->Hinter, &doubleClick);
    EXPECT_FALSE(ProgramHintsOn());
    EXPECT_FALSE(Main()->HintsButton->isChecked());
    EXPECT_EQ(window.Calls, QStringList({"HideBalloonHint", "FreeBalloonHint"}));
    QStatusTipEvent silent("Not shown");
    QCoreApplication::sendEvent(&control, &silent);
    EXPECT_NE(Hint(), "Not shown");
    // Tooltips are not shown either.
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    EXPECT_TRUE(QCoreApplication::sendEvent(&control, &help));

    // Back on: a new balloon hint with its delay; a balloon hint left over is
    // reported and replaced.
    window.Calls.clear();
    window.Balloon = true;
    Main()->HintsButton->click();
    EXPECT_TRUE(ProgramHintsOn());
    EXPECT_TRUE(Messages.Showed("balloon hint is not nil"));
    EXPECT_EQ(window.Calls, QStringList({"FreeBalloonHint", "CreateBalloonHint 200"}));
    // Tooltips stay up for eight seconds.
    QCoreApplication::sendEvent(&control, &help);
    EXPECT_EQ(control.toolTipDuration(), HintHidePauseMs);
    recorder.reset();
    Exit();
}

// With the program's hints on, the hints of the element window's controls
// and of the knowledge tree's show in the element window's balloon, after
// its delay, instead of the platform's tool tip; leaving the control hides
// the balloon, and switching the hints off frees it.
TEST_F(StatusBar, TheElementWindowsAndTheTreesHintsShowInTheBalloon)
{
    Start(CollectionPath("Balloon.kno"));
    if (!ProgramHintsOn())
        Main()->HintsButton->click();
    ASSERT_TRUE(ProgramHintsOn());
    QWidget *form = StartupWindows().ElWind;
    ASSERT_NE(form, nullptr);
    QPointer<TBalloonHint> balloon = form->findChild<TBalloonHint *>(QStringLiteral("BalloonHint"));
    ASSERT_FALSE(balloon.isNull());
    QWidget *tree = StartupWindows().Contents;
    ASSERT_NE(tree, nullptr);
    QList<QWidget *> controls{form->findChild<QWidget *>(QStringLiteral("ConceptEdit"))};
    for (QWidget *w : tree->findChildren<QWidget *>())
        if (!w->toolTip().isEmpty()) {
            controls << w;
            break;
        }
    ASSERT_EQ(controls.size(), 2);
    for (QWidget *control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        ASSERT_NE(control, nullptr);
        ASSERT_FALSE(control->toolTip().isEmpty());
        const QPoint mouse = control->mapToGlobal(QPoint(2, 2));
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), mouse);
        QCoreApplication::sendEvent(control, &help);
        EXPECT_EQ(balloon->Text(), control->toolTip());
        EXPECT_TRUE(balloon->Shown());
        EXPECT_FALSE(QToolTip::isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&balloon] { return balloon->isVisible(); }, 2000));
        EXPECT_EQ(balloon->pos().y(), mouse.y() + TBalloonHint::HintBelowMouse);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(control, &leave);
        EXPECT_FALSE(balloon->Shown());
    }
    Main()->HintsButton->click();
    EXPECT_FALSE(ProgramHintsOn());
    EXPECT_TRUE(balloon.isNull());
    Exit();
}

TEST_F(StatusBar, TheStatusBarIsHiddenForBeginners)
{
    Start(CollectionPath("Beginner.kno"));
    SetQuorvalenLevel(levBeginner);
    Bar()->SetStatusBarVisible(true);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_TRUE(StatusBarShown);
    SetQuorvalenLevel(levMiddle);
    Bar()->SetStatusBarVisible(true);
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(Bar()->height(), QFontMetrics(Bar()->font()).height() + 13);
    Exit();
}

} // namespace
