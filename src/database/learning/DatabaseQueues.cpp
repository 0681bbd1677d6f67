// The learning queues of the open collection, made when it opens and freed
// when it closes: what is pending, the final drill, the priority queue, the
// schedule (the day of every element's next repetition) and today's
// outstanding elements; the questions asked of them and the moves within them.
#include "database/Database.h"

#include "database/seams/ContentsServices.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/numeric/RandomNumbers.h"
#include "database/FileScopes.h"
#include "database/learning/DueRecords.h"
#include "memory/priority/Priority.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"
#include "database/seams/StatisticsServices.h"
#include "contents/History.h"

#include <QFileInfo>

#include <algorithm>
#include <future>
#include <system_error>

namespace {

const QString LearningSection = QStringLiteral("Learning");
// Written after each collection and read back by OutstandingQueuesDay. If the text were changed,
// the stored day would no longer be found, the day would read as 0, and the queues would be
// collected again instead of loaded.
const QString OutstandingDayKey = QStringLiteral("Outstanding day");

} // namespace

// All the queues are made within one try, so a failure is reported once and leaves the failing
// queue and those after it unmade. That is why methods such as PendingCount and GetOutstanding
// test the pointer before using a queue.
void TDatabase::CreateQueues()
{
    try {
        Pending = std::make_unique<TQueue>(CollectionFile(QStringLiteral("info/intact.dat")), OnDisk);
        Drill = std::make_unique<TQueue>(CollectionFile(QStringLiteral("info/drill.dat")), OnDisk);
        PQueue = std::make_unique<TQueue>(ResolvePathCase(GetPriorityPath()), OnDisk);
        // Every repetition looks up and moves an element in it, and every
        // new element goes in at its priority.
        PQueue->UsePositionIndex(true);
        PQueue->UseOrderBlocks(true);
        RepDates = std::make_unique<TQueue>(CollectionFile(QStringLiteral("info/repetitions.dat")), OnDisk);
        Outstanding = std::make_unique<TQueue>(CollectionFile(QStringLiteral("info/Outstanding.sub")), InMemory);
        OutstandingItems =
            std::make_unique<TQueue>(CollectionFile(QStringLiteral("info/OutstandingItems.sub")), InMemory);
        OutstandingTopics =
            std::make_unique<TQueue>(CollectionFile(QStringLiteral("info/OutstandingTopics.sub")), InMemory);
        HistoryQueue = std::make_unique<THistory>(CollectionFile(QStringLiteral("info/history.sub")));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating database queues"), &e);
    }
}

// The save has to come before the resets: SaveOutstanding reaches the queues through these same
// pointers and skips a null one, so after the resets it would write nothing.
void TDatabase::FreeQueues()
{
    SaveOutstanding();
    RepDates.reset();
    Pending.reset();
    Drill.reset();
    PQueue.reset();
    Outstanding.reset();
    OutstandingItems.reset();
    OutstandingTopics.reset();
    HistoryQueue.reset();
}

// Besides the three outstanding queues this also saves the schedule, from which GetOutstanding
// would collect them again. A queue that was not made is passed over.
void TDatabase::SaveOutstanding()
{
    try {
        for (TQueue *queue : {Outstanding.get(), OutstandingItems.get(), OutstandingTopics.get(), RepDates.get()})
            if (queue)
                queue->ForceSave();
    } catch (...) {
        ErrorMsg(QStringLiteral("Error saving the outstanding queue"));
    }
}

// Gives 0 when there is no settings file or no day stored in it, the same value
// CollectOutstandingElements uses to ask for a fresh collection.
int TDatabase::OutstandingQueuesDay() const
{
    return INIFile ? INIFile->ReadInteger(LearningSection, OutstandingDayKey, 0) : 0;
}

int TDatabase::PendingCount() const
{
    return Pending ? Pending->Size : 0;
}

// ---- Today's outstanding elements ----

void TDatabase::CollectOutstandingElements(bool Force)
{
    SetWaitCursor();
    try {
        // Both stay at 0 when the queues are loaded from their files; GetOutstanding sets them
        // afresh when it collects.
        LowestMissedItemPriority = 0;
        LowestMissedTopicPriority = 0;
        // Day 0 means there is no earlier collection to go by: collecting is forced, no day is
        // stored, or, by the next test, the Outstanding queue or its file is absent. It does not
        // match today, so the branch that loads the files is passed over.
        int day = Force ? 0 : OutstandingQueuesDay();
        if (!Outstanding || !FileExistsFast(Outstanding->Filename))
            day = 0;
        if (day == Today()) {
            // Collected today already: the files keep the order that sorting,
            // postponing and reviews gave the queues since.
            for (TQueue *queue : {Outstanding.get(), OutstandingItems.get(), OutstandingTopics.get()})
                queue->LoadFromFile(queue->Filename);
        } else if (OutstandingItems && OutstandingTopics) {
            // Collected apart first: a queue that comes out as it stands (as
            // read from its file at the open, most often) is left as it is, so
            // that the save below writes only the queues that changed.
            TQueue all(QString(), InMemory), items(QString(), InMemory), topics(QString(), InMemory);
            GetOutstanding(&all, items, topics, DataRecord.OldestLastDay, Today(), false);
            for (auto [queue, collected] : {std::pair{Outstanding.get(), &all}, {OutstandingItems.get(), &items},
                                            {OutstandingTopics.get(), &topics}}) {
                if (!queue)
                    continue;
                // The comparison below reads the item array directly and not through the queue's
                // methods, so the queue is flushed first.
                queue->Flush();
                const auto first = queue->Items.ArrayData.begin();
                const auto fresh = collected->Items.ArrayData.begin();
                // The sizes are compared first, so std::equal cannot run past the end of the
                // shorter queue. Order counts as well as content: 3, 5, 8 against 3, 8, 5 is a
                // change, and the queue is refilled.
                if (queue->Size == collected->Size && std::equal(first, first + queue->Size, fresh))
                    continue;
                queue->Clear(true);
                queue->AddQueue(*collected, NotUnique);
            }
            // The stored day lets a later call on the same day take the loading branch above,
            // which keeps the order the queues have been given since.
            if (INIFile)
                INIFile->WriteInteger(LearningSection, OutstandingDayKey, Today());
            SaveOutstanding();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error collecting outstanding elements"), &e);
    }
    // Placed after the try, so that the cursor is also restored when a failure has been reported.
    RestoreCursor();
}

// Collects again even if today's queues are already stored. Learning is cancelled first, before
// the queues it draws on are refilled, and the statistics are updated last so that they see the
// new queues.
void TDatabase::ReloadOutstanding()
{
    SessionToday = 0;
    Services().ElementWindow().CancelTheLearningMode(true);
    CollectOutstandingElements(true);
    UpdateUseStatistics();
    StatisticsServices().Update();
}

// Works in three passes: pick the due elements from the schedule, check each against its record,
// then sort them into Items and Topics. Both day limits are inclusive. The parameter Outstanding
// hides the member of the same name and may be null when the joined list is not wanted. Besides
// filling the queues it sets LowestMissedItemPriority and LowestMissedTopicPriority.
bool TDatabase::GetOutstanding(TQueue *Outstanding, TQueue &Items, TQueue &Topics, int FirstDay, int LastDay,
                               bool Abortable)
{
    try {
        TRecordsScope records(*this);
        TBurdenScope burden(*this);
        UpdateOldestDay();
        if (Outstanding)
            Outstanding->Clear(true);
        Items.Clear(true);
        Topics.Clear(true);
        // Start values for a search for the smallest number. They remain at 100 when no element of
        // that kind has missed its day.
        LowestMissedItemPriority = 100;
        LowestMissedTopicPriority = 100;
        const int today = Today();
        // The elements scheduled in the range, from the schedule itself.
        std::vector<int32_t> due;
        std::vector<int> dueDays;
        if (RepDates) {
            const int32_t *days = RepDates->Items.ArrayData.data();
            // The days are read through a raw pointer, so the loop is bounded by both the queue's
            // size and the array's length. Element n has its day at index n - 1: with days 0, 5, 9
            // and a range of 1 to 7, only element 2 is due. Counting n upwards also gives due the
            // ascending order that ReadDueRecords needs.
            const int scheduled = std::min(RepDates->Size, RepDates->Items.ArraySize());
            for (int n = 1; n <= scheduled; ++n) {
                const int d = days[n - 1];
                // 0 marks an element that is not scheduled.
                if (d != 0 && d >= FirstDay && d <= LastDay) {
                    due.push_back(n);
                    dueDays.push_back(d);
                }
            }
        }
        // The due elements' places in the priority queue are found together
        // while their records are read: nothing else touches the queue until
        // they are in. One missing from the queue goes through the general
        // lookup below, which reports and mends it.
        std::future<std::vector<int>> located;
        if (PQueue && !due.empty()) {
            try {
                // The task reads due and the priority queue by reference, so neither may change
                // before located.get() below. As located is declared after due, an exception in
                // between destroys it first, and the destructor of a future from std::async waits
                // for the task while due still exists.
                located = std::async(std::launch::async, [&queue = *PQueue, &due] { return queue.LocateMany(due); });
            } catch (const std::system_error &) {
                // No thread to be had: found after the records.
            }
        }
        const int recordCount = ItemInfoSize();
        const std::vector<TDueRecord> found = ReadDueRecords(ItemInfoFile, recordCount, due);
        // There are three cases: the task was started and its result is awaited here, no thread
        // could be had and the lookup runs now, or there is no priority queue. In the last case
        // every position is 0, which sends each element to GetElementPriority. An exception thrown
        // in the task comes out of get() and is reported below.
        std::vector<int> positions = located.valid() ? located.get()
                                     : PQueue          ? PQueue->LocateMany(due)
                                                       : std::vector<int>(due.size(), 0);
        std::vector<bool> dueItems;
        dueItems.reserve(due.size());
        size_t kept = 0;
        for (size_t k = 0; k < due.size(); ++k) {
            const int n = due[k], d = dueDays[k];
            TDueRecord r = found[k];
            // ReadDueRecords reports nothing, so a record it left unread is fetched again one at a
            // time, where a failure is reported for the element concerned.
            if (!r.Read) {
                TItemInfo record;
                GetItemInfo(n, record); // reported there
                r = {true, record.EType, record.EStatus, record.LastRepetition, record.Interval};
            } else if (DataRecord.MemorizedCount == 0 && r.EStatus != esMemorized) {
                // As GetItemInfo reads it: before anything is memorized no
                // element has a last repetition.
                r.LastRepetition = 0;
            }
            // The record and the schedule must agree on the day. A last repetition on day 100 with
            // an interval of 12 gives 112; if the schedule holds 115, the mismatch is reported and
            // the element is left out of the queues.
            const int expected = r.LastRepetition + r.Interval;
            if (expected != d) {
                ErrorMsgDataLoss(QStringLiteral("Repetition date mismatch at ") + ElementDescription(n)
                                 + QStringLiteral("\r\nExpected: ") + DayNoToShortDate(expected)
                                 + QStringLiteral("\r\nFound: ") + DayNoToShortDate(d));
                continue;
            }
            // The accepted elements are moved down in place over the rejected ones. Since kept
            // never exceeds k, no entry is overwritten before it has been read. If the second of
            // 3, 8, 12 is rejected, 3 and 12 remain. The three vectors must move together, and
            // dueItems grows only here, so that one index serves all four.
            due[kept] = n;
            dueDays[kept] = d;
            positions[kept] = positions[k];
            ++kept;
            dueItems.push_back(r.EType == etItem);
        }
        due.resize(kept);
        dueDays.resize(kept);
        positions.resize(kept);
        for (size_t k = 0; k < due.size(); ++k) {
            const int n = due[k], d = dueDays[k];
            // The priority counts only for a missed repetition; the general
            // lookup still sees every element missing from the queue.
            const bool missed = d < today;
            // An element due today keeps 100, and only missed ones can lower the two figures. With
            // today at 200, an item due on day 198 with priority 12.5 brings
            // LowestMissedItemPriority down to 12.5, while one due on day 200 leaves it alone.
            double p = 100;
            if (positions[k] == 0)
                p = GetElementPriority(n);
            else if (missed)
                p = PositionPriority(positions[k], PQueue->Size);
            // A priority of exactly 0 is raised slightly, so that it differs from the 0
            // CollectOutstandingElements sets before anything is collected.
            if (p == 0)
                p = 0.000001;
            if (dueItems[k]) {
                Items.Add(n, NotUnique);
                if (missed && p < LowestMissedItemPriority)
                    LowestMissedItemPriority = p;
            } else {
                Topics.Add(n, NotUnique);
                if (missed && p < LowestMissedTopicPriority)
                    LowestMissedTopicPriority = p;
            }
        }
        // The joined queue holds all items first and then all topics, each group in ascending
        // element number. CollectOutstandingElements compares against this order.
        if (Outstanding) {
            Outstanding->AddQueue(Items, NotUnique);
            Outstanding->AddQueue(Topics, NotUnique);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error collecting outstanding items"), &e);
    }
    return true;
}

// ---- Questions ----

int TDatabase::OutstandingCount(bool Increment)
{
    // Taken before the try so that the handler can return it too. Without a queue the error is
    // reported and the result is 0, with or without Increment.
    const int size = Outstanding ? Outstanding->Size : 0;
    try {
        if (!Outstanding)
            throw EReadError(QStringLiteral("No outstanding queue"));
        return Increment ? size + dIOutstanding + dTOutstanding : size;
    } catch (...) {
        ErrorMsg(QStringLiteral("Error updating Outstanding parameter"));
        return size;
    }
}

// True as soon as one of the three stages has an element. A drill or pending queue that was not
// made counts as empty, whereas a missing outstanding queue is also reported, by OutstandingCount.
bool TDatabase::AnythingToLearn(TLearningMode &TheMode)
{
    return OutstandingCount(false) >= 1 || (Drill && Drill->Size > 0) || (Pending && Pending->Size > 0);
}

// Decided from the element's record and not from the Outstanding queue, so the answer does not
// depend on whether the queue has been collected. With a last repetition on day 100 and an
// interval of 12, a memorized element is outstanding from day 112 on.
bool TDatabase::IsOutstanding(int ElementNo)
{
    try {
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        return record.EStatus == esMemorized && record.LastRepetition + record.Interval <= Today();
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot determine the outstanding status of ") + ElementDescription(ElementNo));
        return false;
    }
}

// An element that is not pending, or is pending but not found in the queue, leads to the start of
// the queue. A result of 0 after a reported error means no element.
int TDatabase::GetNextPendingElement(int ElementNo)
{
    try {
        if (!Pending)
            throw EReadError(QStringLiteral("No pending queue"));
        if (!IsPending(ElementNo))
            return Pending->First();
        const int position = Pending->Locate(ElementNo);
        return position == 0 ? Pending->First() : Pending->GetItem(position + 1);
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot get next pending element"));
        return 0;
    }
}

// An element that is not pending leads to the end of the queue. The first element has nothing
// before it, so it gives 0, as does a pending element that is not found in the queue.
int TDatabase::GetPrevPendingElement(int ElementNo)
{
    try {
        if (!Pending)
            throw EReadError(QStringLiteral("No pending queue"));
        if (!IsPending(ElementNo))
            return Pending->Last();
        const int position = Pending->Locate(ElementNo);
        return position <= 1 ? 0 : Pending->GetItem(position - 1);
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot get next pending element"));
        return 0;
    }
}

int TDatabase::GetRandomElement(int CurrentElement)
{
    try {
        if (!PQueue || PQueue->Size == 0)
            return 0;
        // The number of draws is limited because the queue may hold nothing but the current
        // element, and an open loop would then never end. With two elements, 0 comes back only if
        // the current one is drawn 21 times running. The 1 is added because queue positions start
        // at 1.
        for (int draw = 0; draw < 21; ++draw) {
            const int element = PQueue->GetItem(RandomInt(PQueue->Size) + 1);
            if (element != CurrentElement && element != 0)
                return element;
        }
        return 0;
    } catch (...) {
        ErrorMsg(QStringLiteral("Error fetching random element"));
        return 0;
    }
}

// Keeps the order of ElQueue and any duplicates in it. The two must be different queues, since
// ItQueue is emptied before ElQueue is read.
void TDatabase::SelectQueueItems(const TQueue &ElQueue, TQueue &ItQueue)
{
    TRecordsScope records(*this);
    ItQueue.Clear(false);
    for (int p = 1; p <= ElQueue.Size; ++p) {
        const int element = ElQueue.GetItem(p);
        if (element > 0 && GetElementType(element) == etItem)
            ItQueue.Add(element, NotUnique);
    }
}

// ---- Moves ----

void TDatabase::ShiftInOustanding(int ElementNo, int Posit)
{
    if (!Outstanding)
        return;
    // Removed before it is inserted, so that the element does not stand in the queue twice. Posit
    // therefore counts places in the queue without it.
    Outstanding->Remove(ElementNo);
    Outstanding->Insert(ElementNo, Posit);
    Services().MainWindow().NewParameters(ElementNo);
}

// Returns true only if the element was moved and its priority changed. The tests that can refuse
// it come before any change is made, so a plain refusal leaves queue, schedule and priority as
// they were.
bool TDatabase::AddToOutstanding(int ElementNo, int Posit)
{
    try {
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        if (record.EStatus != esMemorized || !Outstanding)
            return false;
        const int position = Outstanding->Locate(ElementNo);
        // An element already ahead of the wanted place is not moved back: at position 3 with Posit
        // 10 it stays. Position 0 means it is not in the queue yet.
        if (position != 0 && position < Posit)
            return false;
        // An element already repeated today is refused unless the subset operation asks for such
        // elements. It is then rescheduled to today before it enters the queue.
        if (record.LastRepetition == Today()) {
            if (!SubsetOperationRecord.IncludeTodayElements)
                return false;
            RescheduleElement(ElementNo, Today());
        }
        ShiftInOustanding(ElementNo, Posit);
        // Each successful call takes a tenth off the priority figure: 40 becomes 36, and a second
        // call makes it 32.4.
        SetElementPriority(ElementNo, 0.9 * GetElementPriority(ElementNo));
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding to outstanding"), &e);
        return false;
    }
}

// Empties the final drill by deleting its file and opening a new queue under the same name.
void TDatabase::CutDrills()
{
    if (!Drill) {
        ErrorMsg(QStringLiteral("Drill=nil at CutDrills"));
        return;
    }
    try {
        // The name is copied because the queue that holds it is freed on the next line. The queue
        // goes before its file does, so that it no longer stands on a file being deleted.
        const QString file = Drill->Filename;
        Drill.reset();
        if (FileExistsFast(file) && !DeleteFileSafe(file))
            throw EWriteError(QStringLiteral("Cannot delete ") + file);
        Drill = std::make_unique<TQueue>(file, OnDisk);
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot delete drill file"));
        // After a failure the drill queue may already be gone. One is made again at the usual
        // place, so that the callers do not go on without it.
        if (!Drill)
            Drill = std::make_unique<TQueue>(CollectionFile(QStringLiteral("info/drill.dat")), OnDisk);
    }
    StatisticsServices().Update();
}

// Cuts the final drill when its file is too long or too old. The messages only inform: they are
// left out in the simplified window or with few memorized elements, but the drill is cut all the
// same.
void TDatabase::DeleteOutdatedDrillFile()
{
    try {
        const QString file = Drill ? Drill->Filename : CollectionFile(QStringLiteral("info/drill.dat"));
        if (!FileExistsFast(file))
            return;
        const int64_t size = GetFileSize(file);
        if (size == 0)
            return;
        const bool quiet = Services().MainWindow().IsSimplified();
        const QString warning = QStringLiteral("Warning! Final drill in ") + DatabaseName + QStringLiteral(" is ");
        const QString deletion = QStringLiteral("\r\nQuorvalen will now delete the final drill queue");
        // The size is in bytes, with 4 to an element, so the limit is 500 elements: a file of 2004
        // bytes holds 501 and is cut. A file of exactly 2000 bytes goes on to the test of its age.
        if (size > 2000) {
            if (!quiet && DataRecord.MemorizedCount > 150)
                InfoMsg(warning + QString::number(size / 4) + QStringLiteral(" items long!") + deletion);
            CutDrills();
            return;
        }
        // The difference of two date values is in days, with the time of day as the fraction. An
        // age of 3.4 is over the limit and is shown as 3 days.
        const double age = ClockNow() - FileDateTime(file);
        if (age > 3.0) {
            if (!quiet && DataRecord.MemorizedCount > 200)
                InfoMsg(warning + QString::number(Round(age)) + QStringLiteral(" days old!") + deletion);
            CutDrills();
        }
    } catch (...) {
        ErrorMsg(QStringLiteral("Error inspecting final drill validity"));
    }
}

// The pointer is set to null after the items are freed, so a second call finds nothing to do and
// returns at the first test.
void TDatabase::KillRandomTest()
{
    try {
        if (!RandomTestItems)
            return;
        FreeRandomTestItems();
        RandomTestItems = nullptr;
        StatisticsServices().Update();
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot clean up random test data"));
    }
}
