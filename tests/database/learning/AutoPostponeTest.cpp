/*
 * Checks the work done once a day when learning starts: postponing overdue repetitions, sorting
 * the outstanding queue and backing up the history, and also the rebuilding of the pending queue
 * in tree order. The fixture sets the switches and day stamps that decide whether a step runs. A
 * test fills queues or memorizes elements, moves the clock if needed, and then looks at what
 * Memory recorded, the messages and the stamps. A stamp equal to today blocks a second run, so
 * SetUp clears both.
 */
#include "database/CollectionFixture.h"
#include "database/LearningMemory.h"

#include "database/CollectionSettings.h"
#include "database/TreeInvariants.h"
#include "core/Shell.h"
#include "platform/IniFile.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class AutoPostpone : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        SettingsInForce.AutoPostpone = true;
        SettingsInForce.AutoSort = true;
        SettingsInForce.Level = 2;
        // The next three values differ from one another, so the sorting test can tell which
        // setting arrived in which place.
        SettingsInForce.ItemSorting = 3;
        SettingsInForce.TopicSorting = 4;
        SettingsInForce.TopicProportion = 6;
        // Day 0 stands for "not done yet", which lets both steps run in each test.
        Db->LastAutoPostpone = 0;
        Db->LastAutoSort = 0;
        // Last used yesterday.
        Db->KNOFileDate = Clock - 1;
    }
    int Add(int parent = 1, TElementType type = etTopic) { return Db->AddNewElement(-1, parent, dmOnNode, type); }
    // Puts elements into today's outstanding queue (as topics).
    void FillOutstanding(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int e = Add();
            // Entered straight into the queues without memorizing, so these elements are
            // outstanding but not overdue.
            Db->Outstanding->Add(e, NotUnique);
            Db->OutstandingTopics->Add(e, NotUnique);
        }
    }
    QList<int> PendingQueue() const
    {
        QList<int> elements;
        for (int p = 1; p <= Db->Pending->Size; ++p)
            elements << Db->Pending->GetItem(p);
        return elements;
    }
    // Overwrites an element's tree node directly in the contents file, which lets the circle tests
    // store links that do not form a tree.
    void WriteNode(int element, const THElement &node)
    {
        bool opened = false;
        Db->OpenContentsFile(opened);
        // Elements are numbered from 1 and the file's records from 0.
        Db->HFile.WriteRecord(element - 1, node.Write());
        Db->CloseContentsFile(opened);
    }
    void SetStatus(int element, TElementStatus status)
    {
        TItemInfo record;
        // The record is read first, so writing it back changes nothing but the status.
        Db->GetItemInfo(element, record);
        record.EStatus = status;
        Db->SetItemInfo(element, record);
    }

    // The collection's consistency and its schedule's.
    void CheckInvariants()
    {
        // The qualified name is needed: a plain call would find this method again and never end.
        CollectionFixture::CheckInvariants();
        ExpectConsistentSchedule(*Db);
    }

    // Initialized while the fixture is constructed, before SetUp, so Db must already point to its
    // object by then.
    TLearningMemory Memory{*Db};
};

TEST_F(AutoPostpone, NothingHappensWhenSwitchedOffOrDoneToday)
{
    // More than the ten elements that are let through without a postpone, so the small number
    // cannot be why nothing happens.
    FillOutstanding(12);
    SettingsInForce.AutoPostpone = false;
    Db->AutoPostpone(false);
    // Switched off, the call does not even mark the day.
    EXPECT_EQ(Db->LastAutoPostpone, 0);

    SettingsInForce.AutoPostpone = true;
    // With the day already marked, the call must return before it loads any postpone settings.
    Db->LastAutoPostpone = uint16_t(Db->Today());
    Db->KNOFileDate = Clock - 30;
    Db->DataRecord.MemorizedCount = 0;
    Db->AutoPostpone(false);
    EXPECT_TRUE(SettingsInForce.AutoPostpone);
    EXPECT_TRUE(Memory.PostponeLoads.isEmpty());
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(AutoPostpone, AFewOutstandingElementsOnlyMarkTheDay)
{
    // Ten is the highest number that still counts as few.
    FillOutstanding(10);
    Db->AutoPostpone(false);
    // The day is marked even though nothing was postponed, so the check is over for today.
    EXPECT_EQ(Db->LastAutoPostpone, Db->Today());
    // Written at once to the settings file.
    TMemIniFile ini(CollectionFolder() + QStringLiteral("/collection.ini"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Learning"), QStringLiteral("Last Auto-postpone"), 0), Db->Today());
    EXPECT_TRUE(Memory.PostponeLoads.isEmpty());
    EXPECT_TRUE(Memory.Postponed.isEmpty());
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckInvariants();
}

TEST_F(AutoPostpone, ALongAbsenceTurnsAutoPostponeOff)
{
    FillOutstanding(12);
    // The guard applies to collections with memorized elements; with a count of zero it would be
    // passed over.
    Db->DataRecord.MemorizedCount = 12;
    Db->DataRecord.TopicBurden = TReal48::FromDouble(1);
    // Day 1 as the last completed day is where the Today() - 1 in the expected message comes from.
    Db->DataRecord.OldestLastDay = 1;
    // The fraction shows that the message gives whole days: 11.2 is reported as 11.
    Db->KNOFileDate = Clock - 11.2;
    Db->AutoPostpone(false);
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("You last used this collection 11 days ago\r\n"
                                              "Your last completed learning day was %1 days ago\r\n"
                                              "Auto-postpone has been turned off to protect your data")
                                   .arg(Db->Today() - 1));
    EXPECT_FALSE(SettingsInForce.AutoPostpone);
    // A stopped run leaves the day unmarked, so the step can still run today once it is switched
    // on again.
    EXPECT_EQ(Db->LastAutoPostpone, 0);
    EXPECT_TRUE(Memory.PostponeLoads.isEmpty());
    // It stays off until the user turns it on again.
    Db->AutoPostpone(false);
    EXPECT_EQ(Db->LastAutoPostpone, 0);
    EXPECT_EQ(Messages.Shown(), 1);

    // At user level 0 the same happens without a word.
    SettingsInForce.AutoPostpone = true;
    // The absence is unchanged, so the guard acts again; the level decides about the message
    // alone.
    SettingsInForce.Level = 0;
    Db->AutoPostpone(false);
    EXPECT_FALSE(SettingsInForce.AutoPostpone);
    EXPECT_EQ(Messages.Shown(), 1);

    // Forced, the postpone runs.
    SettingsInForce.AutoPostpone = true;
    // Forcing passes the guard: the switch stays on, the day is marked and no message is added.
    Db->AutoPostpone(true);
    EXPECT_TRUE(SettingsInForce.AutoPostpone);
    EXPECT_EQ(Db->LastAutoPostpone, Db->Today());
    EXPECT_EQ(Messages.Shown(), 1);
}

TEST_F(AutoPostpone, OverdueRepetitionsAreHandedToThePostponeOnceADay)
{
    // Twelve topics due on day 2, and an item and a topic due on day 5.
    QList<int> overdue;
    for (int i = 0; i < 12; ++i) {
        overdue << Add();
        // An interval of 1 from day 1 makes the topic due on day 2, three days overdue when the
        // clock reaches day 5.
        ASSERT_TRUE(Db->MemorizeElement(overdue.last(), 1, false));
    }
    const int item = Add(1, etItem), topic = Add();
    // Due on day 1 + 4 = 5, the very day of the check, and so outstanding but not overdue.
    ASSERT_TRUE(Db->MemorizeElement(item, 4, false));
    ASSERT_TRUE(Db->MemorizeElement(topic, 4, false));
    SetClock(Db->DayNoToDate(5) + 0.4);
    Db->SessionToday = 0;
    // Moved along with the clock, so that the jump does not look like a long absence.
    Db->KNOFileDate = Clock - 1;
    Db->CollectOutstandingElements(true);
    // Twelve overdue and two due today. All are outstanding, but just the twelve may be postponed.
    ASSERT_EQ(Db->Outstanding->Size, 14);

    Db->AutoPostpone(false);
    EXPECT_EQ(Db->LastAutoPostpone, 5);
    EXPECT_EQ(Memory.PostponeLoads, QStringList({QStringLiteral("1:Default")}));
    // Only the overdue ones; the stored settings' subset and delay-all are not used.
    ASSERT_EQ(Memory.Postponed.size(), 1);
    EXPECT_EQ(Memory.Postponed[0], overdue);
    EXPECT_FALSE(Memory.RunWith.DelayAll);
    EXPECT_TRUE(Memory.RunWith.SubsetFile.isEmpty());
    Db->AutoPostpone(false);
    // The second call finds the day marked and hands over nothing more.
    EXPECT_EQ(Memory.Postponed.size(), 1);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckInvariants();
}

TEST_F(AutoPostpone, TenOverdueRepetitionsAreNotPostponed)
{
    for (int i = 0; i < 10; ++i) {
        const int e = Add();
        ASSERT_TRUE(Db->MemorizeElement(e, 1, false));
    }
    for (int i = 0; i < 3; ++i) {
        const int e = Add();
        // Due on day 1 + 3 = 4, the day of the check, so these three add to the outstanding
        // elements but not to the overdue ones.
        ASSERT_TRUE(Db->MemorizeElement(e, 3, false));
    }
    SetClock(Db->DayNoToDate(4) + 0.4);
    Db->SessionToday = 0;
    Db->KNOFileDate = Clock - 1;
    Db->CollectOutstandingElements(true);
    // Thirteen outstanding is more than ten, yet nothing is postponed below: the overdue
    // repetitions are what is counted, and there are exactly ten.
    ASSERT_EQ(Db->Outstanding->Size, 13);
    Db->AutoPostpone(false);
    EXPECT_EQ(Db->LastAutoPostpone, 4);
    EXPECT_TRUE(Memory.Postponed.isEmpty());
    CheckInvariants();
}

TEST_F(AutoPostpone, ACollectionWithNothingMemorizedIsNotGuarded)
{
    FillOutstanding(3);
    // Far longer than the 11 days that switch the postpone off in the test above; no element has
    // been memorized here.
    Db->KNOFileDate = Clock - 40;
    Db->AutoPostpone(false);
    EXPECT_TRUE(SettingsInForce.AutoPostpone);
    EXPECT_EQ(Db->LastAutoPostpone, Db->Today());
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(AutoPostpone, AutoSortRunsOnceADayOnANonEmptyQueue)
{
    // An empty outstanding queue is not sorted.
    Db->AutoSort();
    EXPECT_TRUE(Memory.Sorts.isEmpty());

    // The queue is filled now, so in the next call the switch alone prevents the sorting.
    FillOutstanding(2);
    SettingsInForce.AutoSort = false;
    Db->AutoSort();
    EXPECT_TRUE(Memory.Sorts.isEmpty());

    SettingsInForce.AutoSort = true;
    Db->AutoSort();
    ASSERT_EQ(Memory.Sorts.size(), 1);
    EXPECT_TRUE(Memory.Sorts[0].automatic);
    EXPECT_EQ(Memory.Sorts[0].items, 3);
    EXPECT_EQ(Memory.Sorts[0].topics, 4);
    EXPECT_EQ(Memory.Sorts[0].proportion, 6);
    // The stamp set by the first sort is what makes the second call do nothing.
    EXPECT_EQ(Db->LastAutoSort, Db->Today());
    Db->AutoSort();
    EXPECT_EQ(Memory.Sorts.size(), 1);
}

TEST_F(AutoPostpone, TheFirstDisplayPostponesSortsAndBacksUpTheHistory)
{
    // Too few to be postponed but enough to be sorted, so one call shows the day being marked and
    // a sort as well.
    FillOutstanding(4);
    Db->AutoPostponeSort(false);
    EXPECT_EQ(Db->LastAutoPostpone, Db->Today());
    EXPECT_EQ(Memory.Sorts.size(), 1);
    EXPECT_EQ(Memory.Backups, QList<bool>({true}));
    // Again the same day: only the backup (which looks at the copy's age itself).
    Db->AutoPostponeSort(false);
    EXPECT_EQ(Memory.Sorts.size(), 1);
    EXPECT_EQ(Memory.Backups.size(), 2);
}

TEST_F(AutoPostpone, ThePendingQueueIsRebuiltInTreeOrder)
{
    // 1 ( a ( a1 ) b[dismissed] ( b1 ) c[memorized-like dismissed] )
    const int a = Add(), b = Add(), a1 = Add(a), b1 = Add(b), c = Add();
    SetStatus(b, esDismissed);
    SetStatus(c, esDismissed);
    // The starting queue is wrong in two ways: a and a1 are missing, and the dismissed c is in it.
    Db->Pending->Add(b1, NotUnique);
    Db->Pending->Add(c, NotUnique);

    // Anything but Yes keeps the queue.
    Messages.Answer(QStringLiteral("No"));
    Db->SortPendingQueueByContents();
    EXPECT_EQ(PendingQueue(), QList<int>({b1, c}));

    // The report holds an error line: it is opened for the user at the end.
    TRecordingLauncher launcher;
    // The previous launcher is kept and put back after the call, because the recording one is a
    // local object.
    TShellLauncher *oldLauncher = SetShellLauncher(&launcher);
    Messages.Answer(QStringLiteral("Yes"));
    Db->SortPendingQueueByContents();
    SetShellLauncher(oldLauncher);
    EXPECT_EQ(launcher.Opened.size(), 1);
    // A dismissed element is left out but its children are still visited: b is skipped and b1
    // taken.
    EXPECT_EQ(PendingQueue(), QList<int>({a, a1, b1}));
    EXPECT_EQ(Messages.Texts, QStringList({QStringLiteral("Would you like to sort the pending queue by Contents tree?"),
                                           QStringLiteral("Would you like to sort the pending queue by Contents tree?")}));
    // The queue is on its file.
    TQueue stored(CollectionFolder() + QStringLiteral("/info/intact.dat"), InMemory);
    // Read back through a second queue object, which shows that the new order was saved and not
    // just held in memory.
    EXPECT_EQ(stored.Size, 3);
    EXPECT_EQ(stored.GetItem(1), a);
    const QString report = CollectionFolder() + QStringLiteral("/reports/Sorting pending queue by Contents.txt");
    EXPECT_TRUE(QString::fromLatin1(FileBytes(report)).contains(QStringLiteral("Pending queue size increased from 2 to 3")));
    CheckInvariants();
}

TEST_F(AutoPostpone, ACircleInTheTreeStopsTheRebuild)
{
    const int a = Add(), b = Add(), c = Add(b);
    // b's next sibling leads back to a: 1, a, b, c, a ...
    THElement node = Db->ReadHElement(b);
    // As the last child of the root, b had no next sibling; this link closes the circle.
    node.NextSibling = a;
    WriteNode(b, node);
    Messages.Answer(QStringLiteral("Yes"));
    Db->SortPendingQueueByContents();
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Circular links in the knowledge tree! Use File : Repair collection")));
    // What was collected before the circle was noticed stays in the queue, each element once.
    EXPECT_EQ(PendingQueue(), QList<int>({a, b, c}));
}

TEST_F(AutoPostpone, ACircleOfElementsThatAreNotPendingEndsTheRebuildToo)
{
    const int a = Add(), b = Add(), c = Add(b);
    // With all three dismissed, none enters the queue, so the walk cannot rely on a repeated queue
    // entry to notice the circle.
    SetStatus(a, esDismissed);
    SetStatus(b, esDismissed);
    SetStatus(c, esDismissed);
    THElement node = Db->ReadHElement(b);
    node.NextSibling = a;
    WriteNode(b, node);
    Messages.Answer(QStringLiteral("Yes"));
    Db->SortPendingQueueByContents();
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Circular links in the knowledge tree!")));
    EXPECT_TRUE(PendingQueue().isEmpty());
}

} // namespace
