// The learning cycle of the element window: the rules on their own, then
// Learn → question → answer → grade → Next on a collection with the real
// memory model, the commit path, the queues, the feedback and the leeches.
#include "elementwindow/LearningWindowFixture.h"

#include "contents/ContentsServices.h"
#include "core/numeric/RandomNumbers.h"
#include "database/CollectionSettings.h"
#include "database/elements/DataRecord.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElDataWind.h"
#include "platform/widgets/ModalPresenter.h"
#include "elementwindow/LearningRules.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "memory/MemoryServices.h"
#include "memory/older/OlderServices.h"
#include "memory/priority/Priority.h"
#include "platform/Rounding.h"
#include "memory/history/RepetitionHistory.h"

#include "components/web/WebHost.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

// ---- Rules ----

TEST(LearningRules, ModesThatRecordAndCount)
{
    struct Case {
        TLearningMode mode;
        bool recordsNothing, countsTime;
    };
    // Drill and the two tests record nothing, as does lmNone. Time is counted in the standard mode
    // and the two subset modes. Forced, neural, topic and pending learning record without being
    // timed, and no mode in the table has both flags set.
    const Case cases[] = {
        {lmNone, true, false},        {lmStandard, false, true},    {lmForced, false, false},
        {lmNeural, false, false},     {lmSubset, false, true},      {lmForceSubset, false, true},
        {lmForceTopics, false, false}, {lmRandomTest, true, false}, {lmDesignerTest, true, false},
        {lmPending, false, false},    {lmDrill, true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RecordsNothing(c.mode), c.recordsNothing) << int(c.mode);
        EXPECT_EQ(CountsRepetitionTime(c.mode), c.countsTime) << int(c.mode);
    }
}

TEST(LearningRules, SmallConversions)
{
    // The typed forgetting index: 1 and 2 become 3.
    for (auto [typed, stored] : std::initializer_list<std::pair<int, int>>{{0, 0}, {1, 3}, {2, 3}, {3, 3}, {20, 20}})
        EXPECT_EQ(EnteredForgettingIndex(typed), stored) << typed;
    // The leech postponement: under 10 dispersed days take the whole P.
    EXPECT_EQ(LeechPostponeDays(50, 9.4), 50);
    // The half does not go up here: 62.5 gives 62. Rounding halves upwards would give 63 and break
    // this.
    EXPECT_EQ(LeechPostponeDays(50, 62.5), 62);
    // The cloze interval: 1 day at priority 0, 12 to 41 days at 100.
    for (double u : {0.0, 0.5, 0.999})
        EXPECT_EQ(ClozeIntervalFor(0, u), 1) << u;
    EXPECT_EQ(ClozeIntervalFor(100, 0), 12);
    // The middle of the range is a whole day, 27, although 12 and 41 average 26.5.
    EXPECT_EQ(ClozeIntervalFor(100, 0.5), 27);
    EXPECT_EQ(ClozeIntervalFor(100, 1), 41);
    // A priority far beyond 100 gives -1 instead of an enormous interval, so a caller can tell
    // that there is no usable value.
    EXPECT_EQ(ClozeIntervalFor(1e6, 0.5), -1);
    // The Learn button by state.
    EXPECT_EQ(LearnButtonLook(stDisplay).TextIndex, 19);
    EXPECT_EQ(LearnButtonLook(stQuestion).Hint, QStringLiteral("Display the answer (e.g. press Enter)"));
    EXPECT_EQ(LearnButtonLook(stNextRepetition).TextIndex, 27);
}

TEST(LearningRules, CountersWithWorkedNumbers)
{
    // 3 timed repetitions of 10 s, a fourth of 20 s: 12.5 s on average; the
    // count starts from (AIR + AIR/2 x AL) x items = (2 + 0.5) x 10 = 25.
    TDataRecord h;
    h.ATim = TReal48::FromDouble(10);
    h.ATCount = 3;
    h.AIR = TReal48::FromDouble(2);
    h.AL = TReal48::FromDouble(0.5);
    h.ItemMemorized = 10;
    const double t = 20.0 / 86400;
    // The time is passed in days while ATim holds seconds. The new mean is (3 x 10 + 20) / 4 =
    // 12.5, and the total counter, still 0, is first set to 25 and then raised to 26.
    AddRepetitionToCounters(h, t);
    EXPECT_NEAR(h.ATim.ToDouble(), 12.5, 1e-9);
    EXPECT_EQ(h.ATCount, 4);
    EXPECT_EQ(h.TotalRepetitionsCounter, 26);
    EXPECT_NEAR(h.TotalRepetitionTime, t, 1e-12) << "not estimated with 50 items or fewer";

    // With more than 50 items the total time is estimated at 15 s a
    // repetition: (2 + 2 x 0.5 / 2) x 100 / 5760 days, which is 250
    // repetitions; the count is taken from it.
    TDataRecord big = TDataRecord();
    big.AIR = TReal48::FromDouble(2);
    big.AL = TReal48::FromDouble(0.5);
    big.ItemMemorized = 100;
    AddRepetitionToCounters(big, t);
    EXPECT_NEAR(big.TotalRepetitionTime, 250.0 / 5760 + t, 1e-12);
    // Unlike the small collection above, this repetition is not added to the count: 250 comes from
    // the estimate alone, whereas the total time does include t.
    EXPECT_EQ(big.TotalRepetitionsCounter, 250);

    // The timed count stops at 60,000 while the mean goes on.
    TDataRecord full;
    full.ATCount = 60000;
    full.ATim = TReal48::FromDouble(10);
    AddRepetitionToCounters(full, 70.0 / 86400);
    EXPECT_EQ(full.ATCount, 60000);
    // The divisor is 60001 although the stored count stays at 60000, so the mean moves from 10 to
    // about 10.001. A mean frozen together with the count would stay at 10 and fail.
    EXPECT_NEAR(full.ATim.ToDouble(), (10.0 * 60000 + 70) / 60001, 1e-6);
}

// ---- The cycle on a collection ----

class LearningCycle : public LearningWindowFixture {};

TEST_F(LearningCycle, NothingToLearn)
{
    W().LearnClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("Nothing more to learn"));
    // The mode is still standard after an empty search that started from plain display. When the
    // final drill runs out instead, as in the next test, the mode ends as lmNone.
    EXPECT_EQ(W().LearningMode, lmStandard);
    EXPECT_EQ(W().ElementState, stDisplay);
}

TEST_F(LearningCycle, AnOutstandingItemGoesThroughOneRepetition)
{
    const int item = AddMemorized(etItem, 16, 5);
    ASSERT_TRUE(Db->Outstanding->InQueue(item));
    // History records are appended, so the size of the file before and after tells how many
    // repetitions were committed. Each commit adds TRepHistRecord::Size bytes.
    const qsizetype before = HistoryBytes().size();
    // The form has to be shown, because isVisible() is false for a child of a hidden window and
    // the panel checks below would fail.
    Form->show();

    W().LearnClick();
    ASSERT_EQ(W().TheElement(), item);
    EXPECT_EQ(W().ElementState, stQuestion);
    EXPECT_EQ(W().LearningMode, lmStandard);
    EXPECT_EQ(LearnMain.TimerOns, 1) << "the stopwatch runs while the question shows";
    EXPECT_EQ(Form->Learn->text(), QStringLiteral("Show answer"));

    // The same button drives the whole cycle. What a click does depends on ElementState: from
    // display it finds an element, from the question it shows the answer, and from
    // stNextRepetition it commits and moves on.
    W().LearnClick();
    EXPECT_EQ(W().ElementState, stGrading);
    EXPECT_TRUE(Form->GradePanel->isVisible());
    EXPECT_FALSE(Form->Learn->isVisible());
    EXPECT_TRUE(Form->Pass->isDefault());

    // Enter grades 3: nothing is written yet, the data window previews.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key event goes straight to the handler without the event loop, and true means that the
    // window has used the key.
    EXPECT_TRUE(W().FormKeyDown(enter));
    EXPECT_EQ(W().ElementState, stNextRepetition);
    EXPECT_EQ(W().RecentGrade, 3);
    EXPECT_EQ(HistoryBytes().size(), before);
    EXPECT_EQ(Record(item).Repetitions, 1);
    EXPECT_TRUE(Form->NextRepLabel->text().startsWith(QStringLiteral("3\u2192")));
    EXPECT_EQ(Data->CellText(QStringLiteral("Reps")), QStringLiteral("Reps: 1\u21922"));
    // Grade 3 passes, yet it still sends the item to the final drill. The increment announces that
    // move while the queue itself is unchanged until the commit.
    EXPECT_EQ(Db->dDrill, 1);

    // Next: committed once, into the drill at its end, then the drill begins
    // (user level 0 does not ask).
    W().LearnClick();
    // One click both commits the grade and looks for the next element. With the outstanding queue
    // used up, the search arrives at the drill and finds the same item, which the commit has just
    // put there.
    EXPECT_EQ(HistoryBytes().size(), before + TRepHistRecord::Size);
    const TRepHistRecord last = LastHistoryRecord();
    EXPECT_EQ(last.ElNo, item);
    EXPECT_EQ(last.Grade, 3);
    EXPECT_EQ(Record(item).Repetitions, 2);
    EXPECT_EQ(DrillItems(), QList<int>({item}));
    EXPECT_EQ(Db->dDrill, 0) << "the increments end with the commit";
    EXPECT_EQ(W().LearningMode, lmDrill);
    EXPECT_EQ(W().TheElement(), item);
    EXPECT_EQ(W().ElementState, stQuestion);

    // Grade 4 in the drill writes nothing and takes the item out.
    W().LearnClick();
    W().Grade(4);
    W().LearnClick();
    EXPECT_EQ(HistoryBytes().size(), before + TRepHistRecord::Size);
    // Grade 4 is enough to leave the drill, whereas the earlier 3 put the item in. The queue is
    // now empty and the search ends with the message.
    EXPECT_TRUE(DrillItems().isEmpty());
    EXPECT_EQ(Messages.Last(), QStringLiteral("Nothing more to learn"));
    EXPECT_EQ(W().LearningMode, lmNone);
    CheckInvariants();
}

TEST_F(LearningCycle, SkipDrillKeepsFailedItemsOut)
{
    SettingsInForce.SkipDrill = true;
    const int item = AddMemorized(etItem, 16, 5);
    W().LearnClick();
    W().ShowAnswerClick();
    W().Grade(2);
    // With SkipDrill set even a failing grade announces no drill entry. The repetition itself is
    // still recorded, as the last check shows.
    EXPECT_EQ(Db->dDrill, 0);
    W().NextRepetitionClick();
    EXPECT_FALSE(Db->Drill->InQueue(item));
    EXPECT_EQ(LastHistoryRecord().Grade, 2);
}

TEST_F(LearningCycle, ModesThatRecordNothingStillMoveTheDrill)
{
    struct Case {
        TLearningMode mode;
        bool drilled;
    };
    for (const Case c : {Case{lmDrill, true}, Case{lmRandomTest, true}, Case{lmDesignerTest, false}}) {
        const int item = AddMemorized(etItem, 16, 5);
        const qsizetype before = HistoryBytes().size();
        // A copy of the whole record is kept, so that the comparison after the commit notices a
        // change in whichever field it happens.
        const TItemInfo record = Record(item);
        W().NewElement(item);
        // The designer test is started by TestRepetition on the current element, which is why
        // NewElement comes first. The other two modes are set by hand and the item is then shown
        // for learning.
        if (c.mode == lmDesignerTest) {
            W().TestRepetition();
        } else {
            W().LearningMode = c.mode;
            W().ShowForLearning(item);
        }
        ASSERT_EQ(W().ElementState, stQuestion) << int(c.mode);
        W().ShowAnswerClick();
        W().Grade(1);
        // The result is true even though nothing is recorded: it says that the waiting grade was
        // dealt with, not that the history grew.
        EXPECT_TRUE(W().ExecuteUncommittedRepetition(true, false));
        EXPECT_EQ(HistoryBytes().size(), before) << int(c.mode);
        EXPECT_EQ(Record(item), record) << int(c.mode);
        // Grade 1 leaves or puts the item in the drill in the drill and random test modes. The
        // designer test touches neither the record nor the queue.
        EXPECT_EQ(Db->Drill->InQueue(item), c.drilled) << int(c.mode);
        // The mode is cancelled so that the next case does not start inside this one. Each case
        // also adds an item of its own, so entries left in the drill do not disturb it.
        W().CancelTheLearningMode(true);
    }
}

TEST_F(LearningCycle, LeavingAGradedItemCommitsOnceBeforeTheNextElementShows)
{
    const int item = AddMemorized(etItem, 16, 5);
    const int other = AddTopic();
    W().LearnClick();
    W().ShowAnswerClick();
    W().Grade(4);
    const qsizetype before = HistoryBytes().size();
    // Cleared after the grade, so that entry 0 is the first change made by NewElement. It has to
    // name the item being left, not the element about to show.
    LearnMain.ParameterChanges.clear();
    W().NewElement(other);
    EXPECT_EQ(HistoryBytes().size(), before + TRepHistRecord::Size);
    EXPECT_EQ(LearnMain.ParameterChanges.value(0), item) << "committed for the item left";
    EXPECT_EQ(W().TheElement(), other);
    EXPECT_EQ(W().ElementState, stDisplay);
    // Nothing is left to commit.
    EXPECT_FALSE(W().ExecuteUncommittedRepetition(true, true));
    // Going back to the item must not write a second record. The commit took the element out of
    // stNextRepetition, and showing it again does not bring the old grade back.
    W().NewElement(item);
    EXPECT_EQ(HistoryBytes().size(), before + TRepHistRecord::Size);
}

TEST_F(LearningCycle, ATopicIsReviewedOnlyByNextOrLearn)
{
    const int topic = AddMemorized(etTopic, 16, 5);
    const int other = AddTopic();
    const qsizetype before = HistoryBytes().size();
    W().LearnClick();
    ASSERT_EQ(W().TheElement(), topic);
    // A topic has no question or grading step: it opens directly in stNextRepetition with the
    // grade 10 already set.
    EXPECT_EQ(W().ElementState, stNextRepetition);
    EXPECT_EQ(W().RecentGrade, 10);
    EXPECT_EQ(Form->Learn->text(), QStringLiteral("Next repetition"));

    // Moving away registers nothing.
    W().NewElement(other);
    // An item in this state would be committed on leaving, as in the test above. For a topic the
    // grade was not given by the learner, so merely browsing past it must not count as a review.
    EXPECT_EQ(HistoryBytes().size(), before);
    EXPECT_EQ(Record(topic).Repetitions, 1);

    W().LearnClick();
    ASSERT_EQ(W().TheElement(), topic);
    W().LearnClick();
    EXPECT_EQ(HistoryBytes().size(), before + TRepHistRecord::Size);
    EXPECT_EQ(LastHistoryRecord().Grade, gradeTopicReview);
    EXPECT_EQ(Record(topic).Repetitions, 2);
    CheckInvariants();
}

TEST_F(LearningCycle, AnItemWithoutAGradeIsNotCommitted)
{
    const int item = AddMemorized(etItem, 16, 5);
    W().NewElement(item);
    const qsizetype before = HistoryBytes().size();
    // The state is forced by hand, since Grade would supply a proper value. The message names 11
    // as N/A, which is how an item without a grade is recognised at the commit.
    W().RecentGrade = 11;
    W().ElementState = stNextRepetition;
    EXPECT_FALSE(W().ExecuteUncommittedRepetition(true, false));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Cannot commit item repetition with the grade: N/A"));
    EXPECT_EQ(HistoryBytes().size(), before);
    EXPECT_EQ(W().ElementState, stNextRepetition) << "the grade stays uncommitted";
}

TEST_F(LearningCycle, TheHeadsOfTheQueues)
{
    // A zero outstanding entry is popped, not shown.
    const int item = AddMemorized(etItem, 16, 5);
    // Places in a queue start at 1, so the zero goes in ahead of the item. GetFirstToRepeat has to
    // drop it and still return the item in the same call.
    Db->Outstanding->Insert(0, 1);
    W().LearningMode = lmStandard;
    EXPECT_EQ(W().GetFirstToRepeat(), item);
    EXPECT_FALSE(Db->Outstanding->InQueue(0));
    // The outstanding queue must be empty here, or the search would stop there and not reach the
    // drill.
    Db->Outstanding->Remove(item);

    // A deleted drill head is reported and removed; this call gives nothing.
    const int gone = AddTopic();
    ASSERT_TRUE(Db->DeleteChildless(gone));
    // The number is added after the deletion, so the queue names an element that no longer exists.
    Db->Drill->Add(gone, Unique);
    W().LearningMode = lmStandard;
    EXPECT_EQ(W().GetFirstToRepeat(), 0);
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Deleted item in the final drill\r\n")));
    EXPECT_FALSE(Db->Drill->InQueue(gone));

    // A deleted pending head is reported and removed.
    const int pendingGone = AddPendingItem();
    const int pending = AddPendingItem();
    ASSERT_TRUE(Db->DeleteChildless(pendingGone));
    // The pending queue is rebuilt by hand to be sure of its order: the deleted number at place 1
    // and the living item behind it.
    Db->Pending->Remove(pending);
    Db->Pending->Insert(pendingGone, 1);
    Db->Pending->Add(pending, Unique);
    W().LearningMode = lmStandard;
    W().GetFirstToRepeat();
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Deleted item in the pending queue\r\n")));
    EXPECT_FALSE(Db->Pending->InQueue(pendingGone));
    EXPECT_EQ(W().LearningMode, lmPending);
    // The earlier call removed the deleted head and switched to pending, so this one can return
    // the item behind it.
    EXPECT_EQ(W().GetFirstToRepeat(), pending);
}

TEST_F(LearningCycle, TheFinalDrillFollowsTheLastNewItemAtOnce)
{
    const int item = AddPendingItem();
    W().LearnClick();
    ASSERT_EQ(W().TheElement(), item);
    EXPECT_EQ(W().LearningMode, lmPending);
    W().ShowAnswerClick();
    W().Grade(2);
    // This click commits the failed item, which empties the pending queue and fills the drill, and
    // then opens the drill at once. The search must come after the commit, or it would find the
    // drill empty and report that nothing is left.
    W().LearnClick();
    EXPECT_EQ(Db->Pending->Size, 0);
    EXPECT_FALSE(Messages.Showed(QStringLiteral("Nothing more to learn")));
    EXPECT_EQ(W().LearningMode, lmDrill);
    EXPECT_EQ(W().TheElement(), item);
    EXPECT_EQ(W().ElementState, stQuestion);
}

TEST_F(LearningCycle, DrillAndPendingAreAskedOnlyOfExperiencedUsers)
{
    struct Case {
        TQuorvalenLevel level;
        int memorized;
        bool asked;
    };
    // The questions need both a level above beginner and more than 100 memorized items: at
    // levBasic 100 does not ask and 101 does, while a beginner with 101 is not asked.
    const Case cases[] = {{levBeginner, 101, false}, {levBasic, 100, false}, {levBasic, 101, true},
                          {levProfessional, 101, true}};
    const int drilled = AddPendingItem();
    // The item is taken out of the pending queue so that it is found in the drill alone, and the
    // second item is then the only pending one.
    Db->Pending->Remove(drilled);
    const int pending = AddPendingItem();
    for (const Case &c : cases) {
        SetQuorvalenLevel(c.level);
        Db->DataRecord.MemorizedCount = c.memorized;
        Db->Drill->Add(drilled, Unique);
        // Showed searches the collected texts, so questions from an earlier case have to be
        // cleared first.
        Messages.Texts.clear();
        if (c.asked)
            Messages.Answer(QStringLiteral("Yes")).Answer(QStringLiteral("Yes"));
        // The mode is set back before each of the two calls, because going into the drill or the
        // pending queue changes it.
        W().LearningMode = lmStandard;
        EXPECT_TRUE(W().GoFinalDrill());
        EXPECT_EQ(Messages.Showed(QStringLiteral("Final drill?")), c.asked) << c.level << " " << c.memorized;
        W().LearningMode = lmStandard;
        EXPECT_EQ(W().GoPending(), mrYes);
        EXPECT_EQ(Messages.Showed(QStringLiteral("Do you want to learn new material?")), c.asked);
    }
    // A No to the drill question leaves the drill alone.
    SetQuorvalenLevel(levBasic);
    Messages.Answer(QStringLiteral("No"));
    EXPECT_FALSE(W().GoFinalDrill());
    // A refusal also ends the learning mode instead of leaving it at standard, and the pending
    // queue keeps its head.
    EXPECT_EQ(W().LearningMode, lmNone);
    EXPECT_EQ(Db->Pending->First(), pending);
}

TEST_F(LearningCycle, FeedbackBySoundMode)
{
    struct Case {
        uint8_t soundMode;
        int grade;
        int flashes, beeps, errorBeeps;
        double pause;
    };
    // Sound mode 0 gives no feedback, 1 beeps, and 2 plays the sounds chosen in the settings.
    // Grade 3 is the lowest success: it pauses 0.05 like 4 and 5, while grade 2 pauses 0.09.
    const Case cases[] = {{0, 4, 0, 0, 0, 0},        {1, 4, 8, 1, 0, 0.05}, {1, 2, 8, 0, 1, 0.09},
                          {2, 5, 8, 0, 0, 0.05}, {2, 3, 8, 0, 0, 0.05}, {2, 2, 8, 0, 0, 0.09}};
    // The two numbers differ so that the list of sounds played shows which setting was used.
    SettingsInForce.SuccessSound = 3;
    SettingsInForce.FailureSound = 4;
    for (const Case &c : cases) {
        SettingsInForce.SoundMode = c.soundMode;
        const int item = AddMemorized(etItem, 16, 5);
        Feedback = TCountingFeedback();
        LearnMain.Sounds.clear();
        W().LearningMode = lmStandard;
        W().ShowForLearning(item);
        W().ShowAnswerClick();
        W().Grade(c.grade);
        // Posted messages are delivered before the counters are read, so that feedback the window
        // puts off is counted too.
        DeliverPosted();
        EXPECT_EQ(Feedback.Flashes, c.flashes) << int(c.soundMode) << " grade " << c.grade;
        EXPECT_EQ(Feedback.Beeps, c.beeps);
        EXPECT_EQ(Feedback.ErrorBeeps, c.errorBeeps);
        // A pause of 0 in the table means that none is checked. The list is tested for being empty
        // first, because first() requires an entry.
        if (c.pause > 0) {
            ASSERT_FALSE(Feedback.Pauses.isEmpty());
            EXPECT_EQ(Feedback.Pauses.first(), c.pause);
        }
        EXPECT_EQ(LearnMain.Sounds, c.soundMode == 2 ? QList<int>({c.grade >= 3 ? 3 : 4}) : QList<int>());
        // The grade is committed so that the next case does not begin with an uncommitted
        // repetition.
        W().ExecuteUncommittedRepetition(true, true);
    }
}

TEST_F(LearningCycle, AddToDrillTwiceLeavesOneEntryAtTheEnd)
{
    const int a = AddTopic();
    const int b = AddTopic();
    Db->Drill->Add(a, Unique);
    Db->Drill->Add(b, Unique);
    W().NewElement(a);
    W().MIDrillClick();
    W().MIDrillClick();
    // The drill began as a, b. Adding a again moves it behind b instead of leaving it in place or
    // listing it twice, and the second click changes nothing more. The 12 flashes below are the
    // sum of both clicks.
    EXPECT_EQ(DrillItems(), QList<int>({b, a}));
    EXPECT_EQ(Feedback.Flashes, 12);
    EXPECT_EQ(Feedback.Pauses.first(), 0.05);
}

TEST_F(LearningCycle, LeechModes)
{
    AddMemorized(etItem, 10, 100);
    const int item = AddMemorized(etItem, 16, 5, 6);
    Contents.Leeches << item;
    struct Case {
        uint8_t mode;
        int message;
    };
    for (const Case c : {Case{1, WM_QV_LEECHALERT}, Case{2, WM_QV_FORGET}, Case{3, WM_QV_POSTPONE}}) {
        SettingsInForce.LeechMode = c.mode;
        Posts.clear();
        W().LearningMode = lmStandard;
        W().ShowForLearning(item);
        EXPECT_TRUE(Posted(c.message, item)) << int(c.mode);
        W().SetElementState(stDisplay);
        // The posted message is thrown away after it has been checked. Otherwise a later run of
        // the event loop could forget or postpone the leech and upset the remaining cases.
        QCoreApplication::removePostedEvents(Form.get());
    }
    // Mode 2 without a second confirmation of the leech posts nothing.
    Contents.Leeches.clear();
    SettingsInForce.LeechMode = 2;
    Posts.clear();
    W().ShowForLearning(item);
    EXPECT_FALSE(Posted(WM_QV_FORGET, item));

    // Auto-forget with the choice "F" puts the leech back into the pending
    // queue.
    Contents.Leeches << item;
    {
        // The pending-queue dialog keeps the place it proposes.
        const TModalHandler previous = SetModalHandler([](QDialog *d) {
            // Only the pending-queue dialog is accepted. Any other dialog is rejected, so an
            // unexpected one cannot hold up the test waiting for a user.
            return int(d->objectName() == QLatin1String("SetPendingDlg") ? QDialog::Accepted : QDialog::Rejected);
        });
        W().Forget(false);
        SetModalHandler(previous);
    }
    EXPECT_EQ(Record(item).EStatus, esPending);
    EXPECT_TRUE(Db->Pending->InQueue(item));

    // The alert shows the leech manager.
    W().NewElement(item);
    W().LeechAlert();
    EXPECT_EQ(Contents.ManagerShown, 1);
}

TEST_F(LearningCycle, StopCommitsAGradeAndCancelStepsBack)
{
    const int item = AddMemorized(etItem, 16, 5);
    W().LearnClick();
    W().ShowAnswerClick();
    // Cancel goes back one step at a time: from grading to the question here, and from a given
    // grade to grading below. The grade's increments are taken back as well, which is why dReps is
    // 0.
    W().CancelLearningClick();
    EXPECT_EQ(W().ElementState, stQuestion);
    W().ShowAnswerClick();
    W().Grade(5);
    W().CancelLearningClick();
    EXPECT_EQ(W().ElementState, stGrading) << "the grade is cancelled";
    EXPECT_EQ(Db->dReps, 0);
    const qsizetype before = HistoryBytes().size();
    W().Grade(5);
    // Stopping differs from cancelling: the grade that is waiting is written to the history before
    // the mode ends.
    EXPECT_TRUE(W().StopLearning());
    EXPECT_EQ(HistoryBytes().size(), before + TRepHistRecord::Size);
    EXPECT_EQ(W().ElementState, stDisplay);
    EXPECT_EQ(W().LearningMode, lmNone);
    // Looking for the final drill left standard learning before it ended.
    EXPECT_EQ(W().LastCancelledLearningMode, lmNone);
    EXPECT_EQ(W().TheElement(), item);
}

TEST_F(LearningCycle, TheRepetitionCountersMoveInStandardLearning)
{
    const int item = AddMemorized(etItem, 16, 5);
    const uint16_t count = Db->DataRecord.ATCount;
    // The counter starts above 0 because an empty one would first be filled from the collection's
    // averages. From 40 it simply goes up by one.
    Db->DataRecord.TotalRepetitionsCounter = 40;
    const int total = 40;
    LearnMain.RepetitionTime = 5.0 / 86400; // 5 minutes: counted as one
    W().LearnClick();
    ASSERT_EQ(W().TheElement(), item);
    W().ShowAnswerClick();
    W().Grade(4);
    W().NextRepetitionClick();
    EXPECT_EQ(Db->DataRecord.ATCount, count + 1);
    EXPECT_EQ(Db->DataRecord.TotalRepetitionsCounter, total + 1);
    EXPECT_LE(Db->DataRecord.ATim.ToDouble(), 60.0);
}

TEST_F(LearningCycle, AFirstTimedRepetitionInABigCollectionEstimatesTheTimeSpentBefore)
{
    const int item = AddMemorized(etItem, 16, 5);
    // Both totals start at 0 and the collection has more than 50 items, which are the conditions
    // for the estimate. The averages are those of the worked example in CountersWithWorkedNumbers.
    Db->DataRecord.TotalRepetitionTime = 0;
    Db->DataRecord.TotalRepetitionsCounter = 0;
    Db->DataRecord.ItemMemorized = 100;
    Db->DataRecord.AIR = TReal48::FromDouble(2);
    Db->DataRecord.AL = TReal48::FromDouble(0.5);
    LearnMain.RepetitionTime = 20.0 / 86400;
    W().LearnClick();
    ASSERT_EQ(W().TheElement(), item);
    W().ShowAnswerClick();
    W().Grade(4);
    W().NextRepetitionClick();
    // The estimate takes the averages the header holds when the counters move.
    const TDataRecord &h = Db->DataRecord;
    const double estimate = EstimateTotalRepetitionTime(h.ItemMemorized, h.AIR.ToDouble(), h.AL.ToDouble());
    // Without this check an estimate of 0 would let the next comparison pass on the 20 seconds
    // alone.
    ASSERT_GT(estimate, 0);
    EXPECT_NEAR(h.TotalRepetitionTime, estimate + 20.0 / 86400, 1e-9);
    // Dividing the estimate by 15 seconds gives the number of earlier repetitions. The present one
    // is in the total time but not in this count.
    EXPECT_EQ(h.TotalRepetitionsCounter, int32_t(Round(estimate / (15.0 / 86400))));
}

TEST_F(LearningCycle, ClozeIntervalByPriority)
{
    const int a = AddTopic();
    const int b = AddTopic();
    SetElementPriority(a, 0);
    SetElementPriority(b, 100);
    // The random number is fixed at 0.5, so the interval depends on the priority alone. The empty
    // function at the end takes the replacement away again.
    SetRandomForTesting([] { return 0.5; });
    W().NewElement(a);
    EXPECT_EQ(W().ClozeInterval(), 1);
    W().NewElement(b);
    // The priority is read back rather than taken as exactly 100, so the expected interval uses
    // the value that is really stored.
    const double p = GetElementPriority(b);
    EXPECT_EQ(W().ClozeInterval(), ClozeIntervalFor(p, 0.5));
    EXPECT_GE(W().ClozeInterval(), 12);
    SetRandomForTesting({});
}

TEST_F(LearningCycle, AStateChangeTakesTheNumberTagsAway)
{
    const int item = AddMemorized(etItem, 16, 5);
    GiveComponents(item, {{ctText, QStringLiteral("q")}, {ctText, QStringLiteral("a")}});
    Form->show();
    W().NewElement(item);
    const QString title = W().WindowCaption();
    // The pass without tags is the control: the same call then leaves the components hidden and
    // the caption prefixed. NumberReleases is not reset between passes, so 0 and then 1 means one
    // release in the second.
    for (bool tags : {false, true}) {
        // Number tags hide the components and prefix the caption.
        LearnMain.NumberTags = tags;
        W().ShowObject(1, false);
        W().ShowObject(2, false);
        W().SetWindowCaption(QString::number(item) + QStringLiteral(": ") + title);
        // The state does not change: only the tags make the components go
        // through their state again.
        W().SetElementState(stDisplay);
        EXPECT_EQ(W().Object(1)->isVisible(), tags);
        EXPECT_EQ(W().Object(2)->isVisible(), tags);
        EXPECT_EQ(LearnMain.NumberReleases, tags ? 1 : 0);
        EXPECT_EQ(W().WindowCaption() == title, tags);
    }
}

TEST_F(LearningCycle, TheGradePanelKeepsTheWindowsWidth)
{
    AddMemorized(etItem, 16, 5);
    // The learn bar shows from the Basic level on.
    SetQuorvalenLevel(levProfessional);
    W().SetAccessMode();
    Form->show();
    const int width = std::max(1000, Form->minimumSizeHint().width());
    Form->resize(width, 600);
    // Layout changes take effect through the event loop. Without this call, and the one after the
    // clicks, the widths would be read before the panels had been laid out.
    QCoreApplication::processEvents();
    W().LearnClick();
    W().LearnClick();
    ASSERT_TRUE(Form->GradePanel->isVisible());
    ASSERT_TRUE(Form->LearnPanel->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->width(), width);
    EXPECT_LE(Form->minimumSizeHint().width(), width);
    // The grade buttons are whole.
    for (QWidget *b : std::initializer_list<QWidget *>{Form->Great, Form->Bad, Form->CancelGrade})
        EXPECT_GE(b->width(), b->minimumSizeHint().width()) << b->objectName().toStdString();
}

TEST_F(LearningCycle, HTMLComponentsReachTheWindow)
{
    const int item = AddMemorized(etItem, 16, 5);
    GiveComponents(item, {{ctText, QStringLiteral("q")}, {ctText, QStringLiteral("a")}});
    W().NewElement(item);
    TWebHostServices &host = WebHost();
    EXPECT_EQ(host.LearnButton(), Form->Learn);
    EXPECT_EQ(host.DisplayedElement(Form.get()), item);
    EXPECT_EQ(host.ComponentCount(), 2);
    host.SetDragState(Form.get(), 2);
    // A component in drag state counts as edited, although no text has been changed in it.
    EXPECT_TRUE(host.ComponentEdited(Form.get(), 2));
    EXPECT_FALSE(host.ComponentEdited(nullptr, 2)) << "another window's component";
    host.MakeCurrent(Form.get(), 1);
    EXPECT_EQ(W().TheCurrentComponent, 1);
    host.RunCommand(TWebCommand::LearnOutstanding);
    EXPECT_EQ(W().ElementState, stQuestion);
    EXPECT_EQ(W().LearningMode, lmStandard);
}

// The answer shown and graded leaves the window the width the learner gave
// it, with the grade buttons as faces or as words.
TEST_F(LearningCycle, ANarrowWindowKeepsItsWidthThroughAnswerAndGrade)
{
    const bool oldIcons = ProgramSettings.GradeIcons;
    // The guard restores the global setting even when an ASSERT leaves the function early, so
    // later tests do not inherit the wrong buttons.
    const auto restore = qScopeGuard([oldIcons] { ProgramSettings.GradeIcons = oldIcons; });
    SetQuorvalenLevel(levProfessional);
    W().SetAccessMode();
    Form->show();
    for (const bool icons : {true, false}) {
        SCOPED_TRACE(icons ? "faces" : "words");
        ProgramSettings.GradeIcons = icons;
        const int item = AddMemorized(etItem, 16, 5);
        GiveComponents(item, {{ctText, QStringLiteral("q")}, {ctText, QStringLiteral("a")}});
        W().NewElement(item);
        Form->resize(640, 512);
        QCoreApplication::processEvents();
        // If the window's minimum width were over 640 the resize would not be honoured, and the
        // checks below would compare against the wrong start.
        ASSERT_EQ(Form->width(), 640);
        // The buttons themselves are clicked here rather than the window's methods called, so the
        // connections from button to handler are covered too.
        Form->Learn->click();
        ASSERT_EQ(W().ElementState, stQuestion);
        Form->Learn->click();
        ASSERT_EQ(W().ElementState, stGrading);
        // A grade panel that is too wide would stretch the window only when the layout is
        // processed, so the events have to run before the width is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(Form->width(), 640);
        Form->Pass->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(Form->width(), 640);
        W().Escape();
    }
}
