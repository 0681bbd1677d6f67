/*
 * Posts events to a recording widget, runs the event loop while input is held back, then runs it
 * again and checks what arrives and in which order. A hold names the classes it holds and the
 * classes it keeps: a held event that is also kept is given back when the hold is released or
 * ends, one that is not kept is dropped, and everything outside the held classes runs at once. The
 * tests go from the one-call form, ProcessEventsHolding, to TEventHold objects, which can be
 * nested, can ask an inspector and can let a modal window have its input. The last tests cover the
 * helpers that classify an event, find its target widget and look for a pending Escape.
 */
#include "platform/EventHold.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Records what reaches it: key presses as "key:<text>", mouse presses as
// "mouse", own messages as "msg:<number>:<wparam>:<lparam>", other events by type.
class Recorder : public QWidget {
public:
    // Entries stand in order of delivery, so one comparison checks both what arrived and its
    // order.
    QStringList Seen;

protected:
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
            Seen << QStringLiteral("key:") + static_cast<QKeyEvent *>(e)->text();
            return true;
        case QEvent::MouseButtonPress:
            Seen << QStringLiteral("mouse");
            return true;
        default:
            break;
        }
        // The cast is made from the type number alone, so a plain QEvent must not be posted to a
        // Recorder in this range. The test that needs a foreign event uses User + 100 for that
        // reason.
        if (e->type() >= QEvent::User && e->type() <= QEvent::User + 74) {
            auto *m = static_cast<TWindowMessage *>(e);
            Seen << QStringLiteral("msg:%1:%2:%3").arg(m->Number()).arg(m->WParam).arg(m->LParam);
            return true;
        }
        if (e->type() == QEvent::User + 100) {
            Seen << QStringLiteral("other");
            return true;
        }
        // Returning the base class result keeps the widget's normal handling for events that are
        // not recorded.
        return QWidget::event(e);
    }
};

// The event must come from the heap, because postEvent takes ownership of it. Nothing reaches the
// receiver until the event loop runs.
void postKey(QObject *to, Qt::Key key, const QString &text)
{
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
}

// The position does not matter here: the event is posted straight to its receiver, and Recorder
// notes only that a press came.
void postClick(QObject *to)
{
    QCoreApplication::postEvent(to, new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                                                    Qt::LeftButton, Qt::NoModifier));
}

// Delivers whatever is pending now.
void drain()
{
    // More than one pass, so that events posted by a handler or timer during one pass are
    // delivered too.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Draining before and after each test keeps events left over from one test out of the next.
// TearDown runs while R still exists, so what is pending for it can still be delivered.
class EventHoldTest : public ::testing::Test {
protected:
    void SetUp() override { drain(); }
    void TearDown() override { drain(); }
    // Never shown; it gets its events only because they are posted to it directly.
    Recorder R;
};

// The message stands between the two keys on purpose: the kept events must return in the order
// they were posted, not grouped by class.
TEST_F(EventHoldTest, KeptClassesComeBackInOrderAndTheOthersAreDropped)
{
    postKey(&R, Qt::Key_A, "a");
    postClick(&R);
    PostWindowMessage(&R, 5, 11, -3);
    postKey(&R, Qt::Key_B, "b");
    // The argument names the classes to give back afterwards. The click is held as well but is not
    // named, so it is lost.
    ProcessEventsHolding(ecKeyboard | ecUser);
    EXPECT_TRUE(R.Seen.isEmpty()) << "nothing is delivered during the hold";
    drain();
    EXPECT_EQ(R.Seen, QStringList({"key:a", "msg:5:11:-3", "key:b"}));
}

TEST_F(EventHoldTest, EmptyKeepDiscardsAllInputAndOwnMessages)
{
    postKey(&R, Qt::Key_A, "a");
    postClick(&R);
    PostWindowMessage(&R, 1);
    ProcessEventsHolding(0);
    drain();
    EXPECT_TRUE(R.Seen.isEmpty()) << R.Seen.join(',').toStdString();
}

TEST_F(EventHoldTest, OtherWorkRunsDuringTheHold)
{
    bool timerRan = false;
    // A zero timer fires as soon as the loop runs, so it is due within the hold itself.
    QTimer::singleShot(0, &R, [&] { timerRan = true; });
    QCoreApplication::postEvent(&R, new QEvent(static_cast<QEvent::Type>(QEvent::User + 100)));
    postKey(&R, Qt::Key_A, "a");
    ProcessEventsHolding(ecKeyboard);
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(R.Seen, QStringList({"other"})) << "events outside the held classes run at once";
    // The key comes after "other" although both were pending together, since it had to wait for
    // the end of the hold.
    drain();
    EXPECT_EQ(R.Seen, QStringList({"other", "key:a"}));
}

TEST_F(EventHoldTest, EventsForADeletedReceiverAreDropped)
{
    // Created on the heap so that it can be destroyed while the hold still keeps a key for it.
    auto *gone = new Recorder;
    {
        TEventHold hold(ecAll, ecAll);
        postKey(gone, Qt::Key_A, "a");
        drain();
        EXPECT_EQ(hold.KeptCount(), 1);
        // The hold ends only at the closing brace below, so at that moment its kept key has no
        // receiver any more.
        delete gone;
    }
    drain(); // must not deliver to the deleted object
    SUCCEED();
}

TEST_F(EventHoldTest, InnerHoldHandsItsKeptEventsToTheOuterHold)
{
    // Holds all classes but keeps only the keys, which is why the click handed over by the inner
    // hold is lost here.
    TEventHold outer(ecAll, ecKeyboard);
    postKey(&R, Qt::Key_A, "a");
    drain();
    {
        TEventHold inner(ecAll, ecAll);
        postClick(&R);
        postKey(&R, Qt::Key_B, "b");
        drain();
        // The click and "b". The key "a" was taken before the inner hold existed and is counted by
        // the outer one.
        EXPECT_EQ(inner.KeptCount(), 2);
    }
    drain();
    EXPECT_TRUE(R.Seen.isEmpty()) << "the outer hold still holds";
    EXPECT_EQ(outer.KeptCount(), 2) << "the click is dropped by the outer hold's rules";
    // Released by hand while the object lives on; the events come back with the next drain.
    outer.Release();
    drain();
    EXPECT_EQ(R.Seen, QStringList({"key:a", "key:b"}));
}

// A hold that takes the keys over the holds inside it keeps them even from a
// hold that drops them (as the load pump does); the inner hold still decides
// about the rest of its events. A modal window opened meanwhile gets its
// input.
TEST_F(EventHoldTest, AnOuterHoldTakesItsClassesOverTheInnerHolds)
{
    QDialog modal;
    modal.setModal(true);
    auto *inModal = new Recorder;
    inModal->setParent(&modal);
    // The fourth argument names the classes this hold takes before the holds inside it. The empty
    // third one means no inspector.
    TEventHold outer(ecKeyboard, ecKeyboard, {}, ecKeyboard);
    postKey(&R, Qt::Key_A, "a");
    {
        // On its own this hold would drop "b", because it keeps only ecUser.
        TEventHold inner(ecAll, ecUser);
        postKey(&R, Qt::Key_B, "b");
        PostWindowMessage(&R, 7);
        postClick(&R);
        // The dialog opens from a timer so that this happens inside drain, with both holds active.
        QTimer::singleShot(0, &modal, [&] {
            modal.show();
            postKey(inModal, Qt::Key_M, "m");
        });
        drain();
        EXPECT_EQ(inner.KeptCount(), 1) << "the message; the click is dropped, the keys are the outer hold's";
        EXPECT_EQ(inModal->Seen, QStringList({"key:m"}));
        // These are "a" and "b"; the "m" went to the open dialog and was never kept.
        EXPECT_EQ(outer.KeptCount(), 2);
        modal.hide();
    }
    drain();
    EXPECT_EQ(R.Seen, QStringList({"msg:7:0:0"})) << "the outer hold takes no messages";
    outer.Release();
    drain();
    EXPECT_EQ(R.Seen, QStringList({"msg:7:0:0", "key:a", "key:b"}));
}

// Released now, the kept keys reach their receiver at once, in order, up to
// the first that does not go now; that one and those after it are posted.
// Keys that come while a delivered one settles wait behind the kept ones.
TEST_F(EventHoldTest, ReleasedNowTheKeptKeysGoAtOnceInOrderUpToTheFirstThatWaits)
{
    TEventHold hold(ecKeyboard, ecKeyboard);
    // All four use the same key code, and only the text tells them apart.
    for (const char *text : {"a", "b", "s", "d"})
        postKey(&R, Qt::Key_A, QLatin1String(text));
    drain();
    ASSERT_EQ(hold.KeptCount(), 4);
    const auto goesNow = [](const QEvent *e) { return static_cast<const QKeyEvent *>(e)->text() != "s"; };
    // Called after a key has been delivered. For "a" it posts "c" and runs the loop while the hold
    // is still active, so "c" is caught and queued behind "d".
    const auto settle = [this](const QEvent *e, QWidget *) {
        if (static_cast<const QKeyEvent *>(e)->text() == "a") {
            postKey(&R, Qt::Key_C, "c");
            drain();
        }
    };
    hold.ReleaseNow(goesNow, settle);
    // Checked without a drain in between, which shows that "a" and "b" were delivered inside
    // ReleaseNow and not posted.
    EXPECT_EQ(R.Seen, QStringList({"key:a", "key:b"}));
    drain();
    EXPECT_EQ(R.Seen, QStringList({"key:a", "key:b", "key:s", "key:d", "key:c"}));
}

TEST_F(EventHoldTest, InspectorDecidesBeforeTheKeepSet)
{
    // Discard drops the event although its class is in the keep set; Default leaves the decision
    // to the sets.
    TEventHold hold(ecKeyboard, ecKeyboard, [](QObject *, QEvent *e, unsigned) {
        return static_cast<QKeyEvent *>(e)->key() == Qt::Key_B ? THoldAction::Discard : THoldAction::Default;
    });
    postKey(&R, Qt::Key_A, "a");
    postKey(&R, Qt::Key_B, "b");
    postKey(&R, Qt::Key_C, "c");
    drain();
    hold.Release();
    drain();
    EXPECT_EQ(R.Seen, QStringList({"key:a", "key:c"}));
}

TEST_F(EventHoldTest, CloseRequestsWaitOrAreDropped)
{
    for (const bool keep : {false, true}) {
        QWidget w;
        w.show();
        ASSERT_NE(w.windowHandle(), nullptr);
        // Posted to the QWindow, not to the widget. Only in this form does it count as a close
        // request; the window handle exists once the widget has been shown.
        QCoreApplication::postEvent(w.windowHandle(), new QCloseEvent);
        ProcessEventsHolding(keep ? ecClose : 0u);
        EXPECT_TRUE(w.isVisible()) << "the window stays open during the hold";
        drain();
        EXPECT_EQ(w.isVisible(), !keep) << "a kept request closes the window afterwards";
    }
}

TEST_F(EventHoldTest, ClassesOfEvents)
{
    QWidget w;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // The last number of the own messages; User + 75 below is the first beyond them and belongs to
    // no class.
    QEvent own(static_cast<QEvent::Type>(QEvent::User + 74));
    QEvent notOwn(static_cast<QEvent::Type>(QEvent::User + 75));
    QEvent paint(QEvent::UpdateRequest);
    QCloseEvent close;
    QEvent deferred(QEvent::DeferredDelete);
    EXPECT_EQ(EventClassOf(&w, &key), unsigned(ecKeyboard));
    EXPECT_EQ(EventClassOf(&w, &own), unsigned(ecUser));
    EXPECT_EQ(EventClassOf(&w, &notOwn), 0u);
    EXPECT_EQ(EventClassOf(&w, &paint), 0u);
    EXPECT_EQ(EventClassOf(&w, &close), 0u) << "a widget's own close() is not a request";
    EXPECT_EQ(EventClassOf(&w, &deferred), 0u) << "deferred deletions are never held";
}

TEST_F(EventHoldTest, ModalWindowOpenedDuringTheHoldGetsItsInput)
{
    Recorder *inModal = nullptr;
    QDialog modal;
    modal.setModal(true);
    inModal = new Recorder;
    inModal->setParent(&modal);
    QTimer::singleShot(0, &modal, [&] {
        modal.show();
        postKey(inModal, Qt::Key_M, "m");
    });
    // R is outside the dialog, so its key stays held although the dialog's own key passes.
    postKey(&R, Qt::Key_A, "a");
    {
        TEventHold hold(ecAll, ecAll);
        drain();
        EXPECT_EQ(inModal->Seen, QStringList({"key:m"}));
        EXPECT_TRUE(R.Seen.isEmpty());
        // Hidden before the hold ends, so no modal window is open when the key for R comes back.
        modal.hide();
    }
    drain();
    EXPECT_EQ(R.Seen, QStringList({"key:a"}));
}

TEST_F(EventHoldTest, TargetOfAnEventOnItsWayToAWindow)
{
    QWidget top;
    top.resize(200, 100);
    auto *button = new QPushButton("Cancel", &top);
    // The button covers x 120 to 189 and y 60 to 89 of the window, so (130, 70) hits it and (10,
    // 10) hits only the window.
    button->setGeometry(120, 60, 70, 30);
    top.show();
    ASSERT_NE(top.windowHandle(), nullptr);
    const QPointF onButton(130, 70), elsewhere(10, 10);
    QMouseEvent clickOn(QEvent::MouseButtonPress, onButton, top.mapToGlobal(onButton), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QMouseEvent clickOff(QEvent::MouseButtonPress, elsewhere, top.mapToGlobal(elsewhere), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(EventTargetWidget(top.windowHandle(), &clickOn), button);
    EXPECT_EQ(EventTargetWidget(top.windowHandle(), &clickOff), &top);
    // The position plays no part when the receiver is already a widget: the same event that misses
    // the button still yields it.
    EXPECT_EQ(EventTargetWidget(button, &clickOff), button) << "a widget receiver is its own target";
    EXPECT_EQ(EventTargetWidget(top.windowHandle(), &key), &top);
    QObject plain;
    EXPECT_EQ(EventTargetWidget(&plain, &key), nullptr);
}

// Taking the Escape removes it and the "a" before it. The "b" behind it and the click, which is no
// key, stay pending.
TEST_F(EventHoldTest, EscapeIsFoundAndTheKeysBeforeItAreDropped)
{
    postKey(&R, Qt::Key_A, "a");
    postClick(&R);
    postKey(&R, Qt::Key_Escape, "\x1b");
    postKey(&R, Qt::Key_B, "b");
    EXPECT_TRUE(TakePendingEscape());
    drain();
    EXPECT_EQ(R.Seen, QStringList({"mouse", "key:b"}));
}

// Without an Escape the whole queue of keys is used up by the search, while other events stay
// where they are.
TEST_F(EventHoldTest, NoEscapeDropsThePendingKeysOnly)
{
    postKey(&R, Qt::Key_A, "a");
    PostWindowMessage(&R, 3);
    EXPECT_FALSE(TakePendingEscape());
    drain();
    EXPECT_EQ(R.Seen, QStringList({"msg:3:0:0"}));
    EXPECT_FALSE(TakePendingEscape()) << "nothing pending";
}

} // namespace
