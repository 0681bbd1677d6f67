#include "database/learning/BranchLearning.h"

#include "contents/ContentsServices.h"
#include "database/ElementLayoutFixture.h"
#include "database/learning/SubsetFiles.h"
#include "platform/IniFile.h"
#include "registries/Registry.h"
#include "statistics/StatisticsServices.h"

namespace {

// The element window as subset learning uses it: the report that nothing is
// left, the question whether to go on with pending elements, and the modes
// it is switched to.
class TLearningWindow : public TRecordingElementWindow {
public:
    int NothingLeft = 0;
    // With 6 the learning goes on to the pending part; one test sets 7 to decline.
    int PendingAnswer = 6;
    int PendingQuestions = 0;
    QList<int> Modes;
    void NoMoreItems() override { ++NothingLeft; }
    int GoPending() override
    {
        ++PendingQuestions;
        return PendingAnswer;
    }
    // Keeps the modes in the order they were set, one entry per call.
    void SetLearningMode(uint8_t mode) override { Modes << mode; }
};

class TFindTexts : public TContentsWindowServices {
public:
    QList<QStringList> Texts;
    // Each call is kept as a pair of search and replace text, so a test can check both the number
    // of calls and their contents.
    void SetFindTexts(const QString &search, const QString &replace) override { Texts.append({search, replace}); }
};

class TStatisticsRefreshes : public TStatisticsWindowServices {
public:
    int Updates = 0;
    void Update() override { ++Updates; }
};

class BranchLearning : public ElementLayoutFixture {
protected:
    BranchLearning()
    {
        // Each setter returns the service that was in force, which the destructor needs to put it
        // back.
        FOldWindow = Services().SetElementWindow(&Window);
        FOldContents = SetContentsServices(&Find);
        FOldStatistics = SetStatisticsServices(&Statistics);
    }
    ~BranchLearning() override
    {
        // Closed first, while the recording services are still in place, so that a call made
        // during closing does not reach the restored ones.
        if (Db)
            Db->CloseDatabase();
        // Put back in the reverse order of the constructor. The recording objects are members and
        // live until this body has finished.
        SetStatisticsServices(FOldStatistics);
        SetContentsServices(FOldContents);
        Services().SetElementWindow(FOldWindow);
    }

    // The collection's pending queue in this order.
    void PendingOrder(const QList<int> &elements)
    {
        // Emptied first, so the queue holds exactly the given elements and positions start at 1
        // with the first of them.
        Db->Pending->Clear(false);
        for (int element : elements)
            Db->Pending->Add(element, NotUnique);
    }
    QString Subset(const QList<int32_t> &elements)
    {
        // The name is fixed, so a later call in the same test writes to the same file.
        const QString file = CollectionFolder() + "/chosen.sub";
        WriteSubsetFile(file, std::vector<int32_t>(elements.begin(), elements.end()));
        return file;
    }
    // The elements handed out one after another while each is learned (taken
    // out of the set) at once.
    QList<int> HandOut()
    {
        QList<int> order;
        // Zero means that nothing more is handed out and ends the loop.
        while (int element = Db->GetNextSubsetRepetition()) {
            order << element;
            // Without this step the same element would be handed out again, since fetching it does
            // not take it out of the set.
            Db->RemoveFromBranchLearning(element, Db->GetElementType(element));
            // A set that does not shrink ends the loop after 21 elements, so the test fails
            // instead of hanging.
            if (order.size() > 20)
                break;
        }
        return order;
    }

    TLearningWindow Window;
    TFindTexts Find;
    TStatisticsRefreshes Statistics;

private:
    TElementWindowServices *FOldWindow = nullptr;
    TContentsServices *FOldContents = nullptr;
    TStatisticsServices *FOldStatistics = nullptr;
};

TEST_F(BranchLearning, SetUpNamesTheModesSubsetFile)
{
    const QString subsets = CollectionFolder() + "/subsets";
    // Both forced modes share review.sub, and the standard mode gets just the folder without a
    // file name.
    const std::pair<TLearningMode, QString> cases[] = {{lmSubset, subsets + "/learn.sub"},
                                                      {lmForceSubset, subsets + "/review.sub"},
                                                      {lmForceTopics, subsets + "/review.sub"},
                                                      {lmStandard, subsets}};
    for (const auto &[mode, file] : cases) {
        // Each mode starts from an unloaded set, so nothing carries over from the case before.
        Db->FreeSubsetLearning();
        Db->SetUpSubsetLearning(mode);
        EXPECT_EQ(SettingsInForce.SubsetFile, file);
        EXPECT_EQ(SettingsInForce.LearningMode, mode);
        // A set that has been set up counts as loaded even while it is empty.
        EXPECT_TRUE(Db->LearnSubsetLoaded());
        EXPECT_EQ(SubsetLearning.SubsetCollected->Size, 0);
    }
    EXPECT_TRUE(QFileInfo(subsets).isDir());
    Db->FreeSubsetLearning();
    EXPECT_FALSE(Db->LearnSubsetLoaded());
    EXPECT_EQ(SettingsInForce.LearningMode, lmNone);
    // The file and the highlight texts stay.
    EXPECT_EQ(SettingsInForce.SubsetFile, subsets);
}

TEST_F(BranchLearning, PendingElementsComeInTheOrderOfThePendingQueue)
{
    // Elements 2 to 9 are pending, 10 is due.
    Elements({{etItem}, {etItem}, {etItem}, {etItem}, {etItem}, {etItem}, {etItem}, {etItem},
              {etItem, esMemorized, -2, 2}});
    // Elements 4, 6 and 8 stand at positions 7, 2 and 5; element 3 is not
    // in the pending queue at all and comes first.
    PendingOrder({2, 6, 5, 7, 8, 9, 4});
    // The subset is given in a mixed order, so neither its order nor the element numbers can
    // produce the expected result by chance.
    ASSERT_TRUE(Db->CollectSubsetRepetitions(lmSubset, "Chosen", Subset({4, 3, 10, 6, 8})));
    EXPECT_EQ(Contents(*SubsetLearning.SubsetOutstanding), QList<int>{10});
    EXPECT_EQ(SubsetLearning.SubsetOutstandingItems, 1);
    EXPECT_EQ(SubsetLearning.SubsetOutstandingTopics, 0);
    // Sorted by queue position: 3 has none and leads, then 6 at 2, 8 at 5 and 4 at 7.
    EXPECT_EQ(Contents(*SubsetLearning.SubsetPending), (QList<int>{3, 6, 8, 4}));
    EXPECT_EQ(Statistics.Updates, 1);
    EXPECT_EQ(SettingsInForce.SubsetTitle, "Chosen");
    EXPECT_EQ(SettingsInForce.BranchRoot, 0);

    EXPECT_EQ(HandOut(), (QList<int>{10, 3, 6, 8, 4}));
    // One question for each pending element; the outstanding 10 comes without one.
    EXPECT_EQ(Window.PendingQuestions, 4);
    EXPECT_EQ(Window.Modes, (QList<int>{lmPending, lmPending, lmPending, lmPending}));
    EXPECT_EQ(Messages.Texts, QStringList{"No more elements in the review subset\r\nSubset: Chosen"});
    // Running out of elements unloads the set, after the message that names the subset.
    EXPECT_FALSE(Db->LearnSubsetLoaded());
    CheckInvariants();
}

TEST_F(BranchLearning, ModesChooseTheMemorizedElements)
{
    // 2 item due, 3 topic due, 4 item not yet due, 5 topic not yet due,
    // 6 item repeated today, 7 dismissed, 8 deleted.
    Elements({{etItem, esMemorized, -5, 3},
              {etTopic, esMemorized, -1, 1},
              {etItem, esMemorized, -1, 4},
              {etTopic, esMemorized, -2, 9},
              {etItem, esMemorized, 0, 3},
              {etItem, esDismissed},
              {etItem, esDeleted}});
    // An empty queue here leaves the pending part to the subset, which holds no pending element.
    PendingOrder({});
    // Besides the real elements it names the dismissed 7, the deleted 8 and the numbers 0 and 99,
    // which belong to no element. All four must be dropped without a message.
    const QString subset = Subset({2, 3, 4, 5, 6, 7, 8, 0, 99});
    struct Case {
        TLearningMode mode;
        QList<int> outstanding;
        int items, topics;
    };
    // An element is due when last repetition plus interval is not after today: -5 + 3 and -1 + 1
    // are due, -1 + 4 and -2 + 9 are not. The forced modes take those as well, yet element 6,
    // repeated today, stays out in each mode.
    const Case cases[] = {{lmSubset, {2, 3}, 1, 1}, {lmForceSubset, {2, 3, 4, 5}, 2, 2}, {lmForceTopics, {3, 5}, 0, 2}};
    for (const Case &c : cases) {
        // Collected again without freeing the set in between, so each mode has to replace what the
        // one before left.
        ASSERT_TRUE(Db->CollectSubsetRepetitions(c.mode, "Set", subset)) << int(c.mode);
        EXPECT_EQ(Contents(*SubsetLearning.SubsetOutstanding), c.outstanding) << int(c.mode);
        EXPECT_EQ(SubsetLearning.SubsetOutstandingItems, c.items) << int(c.mode);
        EXPECT_EQ(SubsetLearning.SubsetOutstandingTopics, c.topics) << int(c.mode);
        EXPECT_EQ(SubsetLearning.SubsetPending->Size, 0);
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();

    // Only not yet due elements: nothing to learn in the subset mode.
    EXPECT_FALSE(Db->CollectSubsetRepetitions(lmSubset, "Later", Subset({4, 5, 6})));
    // An empty result is reported to the window once, and the title given for the set is cleared
    // again.
    EXPECT_EQ(Window.NothingLeft, 1);
    EXPECT_FALSE(Db->LearnSubsetLoaded());
    EXPECT_EQ(SettingsInForce.SubsetTitle, "");
}

TEST_F(BranchLearning, ForgottenElementMovesToTheEndOfThePendingPart)
{
    Elements({{etItem, esMemorized, -3, 3}, {etTopic, esMemorized, -3, 3}, {etItem}, {etItem}});
    PendingOrder({4, 5});
    // Elements 2 and 3 are due and form the outstanding part, 4 and 5 the pending one.
    ASSERT_TRUE(Db->CollectSubsetRepetitions(lmSubset, "Set", Subset({2, 3, 4, 5})));
    EXPECT_TRUE(Db->InBranchLearning(2));
    // The element changes parts: it leaves the outstanding queue, the item count drops from 1 to
    // 0, and it joins the pending end.
    Db->MoveToBranchPendingEnd(2, etItem);
    EXPECT_EQ(Contents(*SubsetLearning.SubsetOutstanding), QList<int>{3});
    EXPECT_EQ(SubsetLearning.SubsetOutstandingItems, 0);
    EXPECT_EQ(SubsetLearning.SubsetOutstandingTopics, 1);
    EXPECT_EQ(Contents(*SubsetLearning.SubsetPending), (QList<int>{4, 5, 2}));
    // A pending element goes to the end, once.
    Db->MoveToBranchPendingEnd(4, etItem);
    // Moved, not added: 4 gives up its old place at the front, and the length stays at three.
    EXPECT_EQ(Contents(*SubsetLearning.SubsetPending), (QList<int>{5, 2, 4}));
    // Elements outside the set are left alone.
    EXPECT_FALSE(Db->InBranchLearning(99));
    Db->MoveToBranchPendingEnd(99, etItem);
    EXPECT_EQ(SubsetLearning.SubsetPending->Size, 3);

    // The type tells which counter to lower, here the one for topics, from 1 to 0.
    Db->RemoveFromBranchLearning(3, etTopic);
    EXPECT_EQ(SubsetLearning.SubsetOutstanding->Size, 0);
    EXPECT_EQ(SubsetLearning.SubsetOutstandingTopics, 0);
    // No type is given here: 5 is pending, and the two counters cover the outstanding part.
    Db->RemoveFromBranchLearning(5);
    EXPECT_EQ(Contents(*SubsetLearning.SubsetPending), (QList<int>{2, 4}));

    // Declining the pending part ends nothing; the set stays loaded.
    Window.PendingAnswer = 7;
    // The outstanding part is used up, so the question comes at once; the refusal gives 0 without
    // the message that the subset is finished.
    EXPECT_EQ(Db->GetNextSubsetRepetition(), 0);
    EXPECT_TRUE(Db->LearnSubsetLoaded());
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(BranchLearning, BranchLearningResumesAfterTheCollectionIsReopened)
{
    // Element 2 heads a branch of 3 (a due item) and 4 (a pending item);
    // 5 (due) is outside it.
    Elements({{etTopic}, {etItem, esMemorized, -3, 3}, {etItem}, {etItem, esMemorized, -3, 3}});
    ASSERT_TRUE(Db->MoveHElement(3, 2, dmOnNode));
    ASSERT_TRUE(Db->MoveHElement(4, 2, dmOnNode));
    // Puts 4 before 2, the reverse of the tree order, so the queue's influence shows in the
    // result.
    PendingOrder({4, 2});
    TItemInfo root;
    Db->GetItemInfo(2, root);
    // Registers the title together with element 2 as its user, so that text and user list agree in
    // the check at the end.
    root.TitlePtr = Db->TextRegistry->AddMemberWithUser("Irregular verbs", 2);
    Db->SetItemInfo(2, root);
    // Set before collecting, because these texts must come back when learning resumes.
    SettingsInForce.HighlightString = "go";
    SettingsInForce.HighlightStringBis = "went";

    ASSERT_TRUE(Db->CollectBranchRepetitions(2));
    EXPECT_EQ(SettingsInForce.BranchRoot, 2);
    EXPECT_EQ(SettingsInForce.SubsetTitle, "Irregular verbs");
    EXPECT_EQ(SettingsInForce.SubsetDate, "3/30/2021");
    EXPECT_EQ(SettingsInForce.SubsetFile, CollectionFolder() + "/subsets/learn.sub");
    // The branch root belongs to its own set, ahead of its two descendants.
    EXPECT_EQ(ReadSubsetFile(SettingsInForce.SubsetFile), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(Contents(*SubsetLearning.SubsetOutstanding), QList<int>{3});
    EXPECT_EQ(Contents(*SubsetLearning.SubsetPending), (QList<int>{4, 2}));

    // Element 3 is learned: repeated today and out of the set.
    EXPECT_EQ(Db->GetNextSubsetRepetition(), 3);
    TItemInfo learned;
    Db->GetItemInfo(3, learned);
    // Repeated today with an interval of 4, so the element is not due when the set is collected
    // again after reopening.
    learned.LastRepetition = int16_t(TestToday);
    learned.Interval = 4;
    Db->SetItemInfo(3, learned);
    Db->RemoveFromBranchLearning(3, etItem);

    // Interrupted: the collection closes, keeping what describes the set.
    Db->CloseDatabase();
    EXPECT_FALSE(Db->LearnSubsetLoaded());
    {
        // The inner scope ends the life of this object before the collection is opened again.
        TMemIniFile ini(CollectionFolder() + "/collection.ini");
        EXPECT_EQ(ini.ReadString("Learning", "Subset title", ""), "Irregular verbs");
        EXPECT_EQ(ini.ReadString("Learning", "Branch root", ""), "2");
        EXPECT_EQ(ini.ReadString("Learning", "Learning mode", ""), QString::number(lmSubset));
        EXPECT_EQ(ini.ReadString("Learning", "Subset file", ""), CollectionFolder() + "/subsets/learn.sub");
    }

    ASSERT_TRUE(Open(CollectionFile()));
    // The description of the set is restored by opening alone, before any element is asked for.
    EXPECT_EQ(SettingsInForce.SubsetTitle, "Irregular verbs");
    // Resumed from the subset file: nothing is due, so the pending part
    // follows after the question.
    EXPECT_EQ(Db->GetNextSubsetRepetition(), 4);
    EXPECT_EQ(Window.PendingQuestions, 1);
    EXPECT_EQ(Window.Modes, QList<int>{lmPending});
    // The highlight texts are passed on once, when the set is resumed.
    EXPECT_EQ(Find.Texts, (QList<QStringList>{{"go", "went"}}));
    // Although 4 was just handed out, it stays in the pending part until it is removed, so the
    // next loop starts with it again.
    EXPECT_EQ(Contents(*SubsetLearning.SubsetPending), (QList<int>{4, 2}));
    EXPECT_EQ(HandOut(), (QList<int>{4, 2}));
    EXPECT_EQ(Messages.Texts, QStringList{"No more elements in the review subset\r\nSubset: Irregular verbs"});
    CheckInvariants();
}

TEST_F(BranchLearning, NothingToResumeGivesNoElement)
{
    // The settings describe a set, but this test has written no subset file for it.
    SettingsInForce.LearningMode = lmSubset;
    SettingsInForce.SubsetFile = CollectionFolder() + "/subsets/learn.sub";
    EXPECT_EQ(Db->GetNextSubsetRepetition(), 0);
    // The empty resume is reported once, and the find texts are not touched.
    EXPECT_EQ(Window.NothingLeft, 1);
    EXPECT_TRUE(Find.Texts.isEmpty());
    EXPECT_FALSE(Db->LearnSubsetLoaded());
}

} // namespace
