// Element sets: filling a set by its rule, random picks and the spreading of
// a set's repetitions over a new period.
#include "database/elements/ElementSets.h"

#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/RandomNumbers.h"
#include "core/Services.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/learning/SubsetFiles.h"
#include "database/seams/MemoryServices.h"
#include "memory/priority/Priority.h"
#include "database/seams/StatisticsServices.h"
#include "contents/ElementFilter.h"
#include "contents/History.h"

#include <memory>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString CollectingElements = QStringLiteral("Collecting elements");

// A progress box of the collection's passes.
std::unique_ptr<TProgressBox> showProgress(const QString &activity, int64_t total)
{
    // The dialog belongs to the element window. The caller owns the returned box and keeps it
    // alive for the length of its pass.
    auto box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
    box->Show(activity, total);
    return box;
}

} // namespace

TItems::TItems(TBrowserType ItemsType) : TheType(ItemsType) {}

TItems::~TItems() = default;

// The parameters are stored before the switch because the fill operations and TakenByScan read
// them from BParams, not from an argument. A scan appends, so a second FillOut of a scanning type
// adds to what the set already holds. A missing database or queue leaves the set as it was.
void TItems::FillOut(const TBrowserParameters &BP)
{
    try {
        BParams = BP;
        TDatabase *db = Database();
        switch (TheType) {
        case btGeneral:
        case btTopic:
        case btItem:
        case btConcept:
        case btAllTasks:
        case btTopicTasks:
        case btDismissed:
        case btMemorized:
        case btFilter:
        case btLeeches:
        case btSemiLeeches:
            FillOutFromItemInfo(0);
            break;
        case btPending:
            if (db && db->Pending)
                FillOutFromQueue(*db->Pending);
            break;
        case btDrill:
            if (db && db->Drill)
                FillOutFromQueue(*db->Drill);
            break;
        case btPriority:
            if (db && db->PQueue)
                FillOutFromQueue(*db->PQueue);
            break;
        case btNeural:
            FillNeural();
            break;
        case btLinkList:
            FillLinkList();
            break;
        // This type and btTopPriority have their own fill operations here. Their cases in
        // TakenByScan serve a direct call of FillOutFromItemInfo.
        case btOutstanding:
            FillOutFromOutstanding(BParams.FirstDay, BParams.LastDay, BParams.DisplayMode, true);
            break;
        case btSubset:
            FillOutFromFile(BParams.SubsetFile);
            break;
        case btQueue:
            // The queue belongs to the caller and has to live until FillOut returns. Its numbers
            // are copied, so the set does not need it afterwards.
            if (BParams.TheQueue)
                FillOutFromQueue(*BParams.TheQueue);
            break;
        case btRange:
            FillOutFromRange();
            break;
        case btHistory:
            FillOutFromHistory();
            break;
        case btTopPriority:
            FillByPriority();
            break;
        default:
            break;
        }
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error filling out element array"));
    }
}

// Element number 0 stands for no element. RescheduleRepetitions relies on this and skips such a
// position instead of checking the bounds itself.
int TItems::GetItem(int index) const
{
    return index < 1 || index > Items.Size ? 0 : Items.GetItem(index);
}

void TItems::SetItem(int index, int value)
{
    // The bound is the storage of the array, not Size. A value written beyond Size is stored, but
    // GetItem still answers 0 for that position until Size covers it.
    if (index >= 1 && index <= Items.Items.ArraySize())
        Items.Items.SetItem(index, value);
}

int TItems::Locate(int ItemNo) const
{
    return Items.Locate(ItemNo);
}

void TItems::SortItems(TQueue &Ordinals)
{
    Items.SortQueue(Ordinals);
}

// ---- Random picks ----

int TItems::GetRandomPosition(int CurrentPosit)
{
    if (Size() == 0)
        return 0;
    TDatabase *db = Database();
    for (int attempt = 0; attempt < 200; ++attempt) {
        // The 1 shifts the draw to the 1-based positions of the set.
        const int p = 1 + RandomInt(Size());
        if (p != CurrentPosit && db && !db->IsDeleted(GetItem(p)))
            return p;
    }
    return 0;
}

// Works on top of GetRandomPosition, which already passes over deleted elements. What is compared
// here is the element number, so a second occurrence of CurrentElement at another position is
// refused too.
int TItems::GetRandomElement(int CurrentElement, bool Delete)
{
    int previous = 0;
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int p = GetRandomPosition(previous);
        // The refused position is excluded from the next draw. With the set 7, 9 and
        // CurrentElement 7, a first draw of position 1 is refused, and the second try can then
        // give nothing but position 2, element 9. After a failed draw previous is 0 and every
        // position is open again.
        previous = p;
        if (p == 0)
            continue;
        const int element = GetItem(p);
        if (element == CurrentElement)
            continue;
        // The number was read before the removal, so the shift of the later positions does not
        // affect the result.
        if (Delete)
            Items.Remove(element);
        return element;
    }
    return 0;
}

// ---- Rescheduling ----

void TItems::RescheduleRepetitions(int FirstBrowsedDay, int LastBrowsedDay, int FirstScheduleDay,
                                   int LastScheduleDay)
{
    TDatabase *db = Database();
    if (!db)
        return;
    try {
        // A period that ends before it starts has no days either.
        const int browsedDays = LastBrowsedDay - FirstBrowsedDay + 1;
        if (browsedDays <= 0) {
            ErrorMsg(QStringLiteral("Cannot reschedule from the period of zero days"));
            return;
        }
        const int scheduleDays = LastScheduleDay - FirstScheduleDay + 1;
        if (scheduleDays <= 0) {
            ErrorMsg(QStringLiteral("Cannot reschedule to the period of zero days"));
            return;
        }
        // Runs before the question, so a repetition still waiting in the element window is dealt
        // with even when the user then declines.
        Services().ElementWindow().ExecuteUncommittedRepetition();
        QString question = QStringLiteral("Do you want to reschedule elements?") + CRLF;
        if (FirstBrowsedDay != 0)
            question += QStringLiteral("From period: %1 to %2 (Days: %3)")
                            .arg(DayNoToDateStr(FirstBrowsedDay), DayNoToDateStr(LastBrowsedDay))
                            .arg(browsedDays)
                        + CRLF;
        question += QStringLiteral("To period: %1 to %2 (Days: %3)")
                        .arg(DayNoToDateStr(FirstScheduleDay), DayNoToDateStr(LastScheduleDay))
                        .arg(scheduleDays);
        // No and Cancel are treated alike: nothing is moved.
        if (AskYesNoCancel(question) != mrYes)
            return;
        const int size = Size();
        // Rounded up so that the last day's share still reaches the end of the set. 10 elements
        // over 4 days give 10 / 4 = 2, and as 4 * 2 is less than 10, perDay becomes 3. The days
        // then take 3, 3, 3 and 1. An empty set gives 0, and the inner loop never runs.
        int perDay = size / scheduleDays;
        if (scheduleDays * perDay < size)
            ++perDay;
        auto box = showProgress(QStringLiteral("Rescheduling"), int64_t(scheduleDays) * perDay);
        {
            // The inner block ends both scopes before the statistics are updated and the
            // outstanding queues are saved below.
            TRecordsScope records(*db);
            TBurdenScope workload(*db);
            int count = 0;
            bool done = false;
            for (int d = FirstScheduleDay; d <= LastScheduleDay && !done; ++d) {
                const int k = d - FirstScheduleDay;
                for (int j = 1; j <= perDay && !done; ++j) {
                    // Each day owns a slice of perDay positions and walks it from its end to its
                    // start. With perDay 3 the first day handles positions 3, 2, 1 and the second
                    // 6, 5, 4. Elements early in the set still get the earlier days.
                    const int position = k * perDay + (perDay - j + 1);
                    // On the last filled day the slice can reach past the set. With 10 elements,
                    // positions 12 and 11 are skipped and 10 is taken, which is why this continues
                    // instead of ending the loop.
                    if (position > size)
                        continue;
                    const int element = GetItem(position);
                    if (element == 0 || db->IsDeleted(element))
                        continue;
                    // The database reports a failure on a single element itself, so the pass goes
                    // on with the next one, and that element is counted as well.
                    RescheduleElement(element, d);
                    ++count;
                    // Ends the pass early when the whole set has been handled. If deleted elements
                    // were skipped, count stays below size and the loop bounds end it instead.
                    if (count >= size)
                        done = true;
                    if (position % 5 == 0) {
                        box->ShowDone(count);
                        // Stopping undoes nothing. Elements already moved keep their new days, and
                        // the update and the save below still run for them.
                        if (box->Break())
                            done = true;
                    }
                }
            }
        }
        StatisticsServices().Update();
        db->SaveOutstanding();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot reschedule repetitions"), &e);
    }
}

// Virtual, so a derived set can put another action in place of the move while keeping the
// spreading. The database memorizes an element that is not yet memorized instead of moving a
// repetition it does not have.
void TItems::RescheduleElement(int ElementNo, int Day)
{
    if (TDatabase *db = Database())
        db->RescheduleElement(ElementNo, Day);
}

// ---- Fill operations ----

bool TItems::TakenByScan(int ElementNo, const TItemInfo &record)
{
    TContentsServices &contents = ContentsServices();
    switch (TheType) {
    case btGeneral:
        return true;
    case btOutstanding: {
        // The due day is the last repetition plus the interval: day 100 with interval 12 is due on
        // 112. Both ends of the browsed period are included.
        const int next = record.LastRepetition + record.Interval;
        return record.EStatus == esMemorized && next >= BParams.FirstDay && next <= BParams.LastDay;
    }
    case btTopic:
        return record.EType == etTopic;
    case btItem:
        return record.EType == etItem;
    case btConcept:
        return record.EType == etConcept;
    case btAllTasks:
        return record.EType == etTask;
    case btTopicTasks:
        // Anything that is not an item passes, so concepts are taken together with topics and
        // tasks.
        return record.EType != etItem;
    case btDismissed:
        return record.EStatus == esDismissed;
    case btMemorized:
        return record.EStatus == esMemorized;
    case btFilter:
        return contents.ElementPassesFilter(ElementNo, record, GeneralFilter, false);
    case btLeeches:
        // Leeches and semi-leeches share LeechFilter. The last argument alone tells them apart.
        return contents.ElementPassesFilter(ElementNo, record, LeechFilter, false);
    case btSemiLeeches:
        return contents.ElementPassesFilter(ElementNo, record, LeechFilter, true);
    case btTopPriority:
        // A lower percentage is a higher priority, so the limit is an upper bound, itself
        // included.
        return GetElementPriority(ElementNo) <= BParams.PriorityLimit;
    default:
        return false;
    }
}

void TItems::FillOutFromItemInfo(int UpTo)
{
    TDatabase *db = Database();
    if (!db)
        return;
    try {
        const int records = db->ItemInfoSize();
        auto box = showProgress(CollectingElements, records);
        TRecordsScope opened(*db);
        // Zero, a negative number or one beyond the file all come to mean the whole file, which
        // keeps the loop within the existing records.
        if (UpTo <= 0 || UpTo > records)
            UpTo = records;
        int taken = 0;
        TItemInfo record;
        for (int n = 1; n <= UpTo; ++n) {
            db->GetItemInfo(n, record);
            if (record.EStatus != esDeleted && TakenByScan(n, record)) {
                // The record numbers rise through the scan, so it cannot meet the same element
                // twice and needs no check for duplicates.
                Items.Add(n, NotUnique);
                ++taken;
            }
            if (n % 2000 == 0) {
                box->ShowDone(n);
                box->ShowCount(QStringLiteral("Found:"), taken);
                // Stopping keeps the elements found so far. The check comes every 2000 records, so
                // the scan can run on for a while after the user's request.
                if (box->Break())
                    break;
            }
        }
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot fill out element collection from ElementInfo.dat"));
    }
}

// Replaces the content by an exact copy with order and duplicates kept. Queue must not be the
// set's own Items, since that is cleared before the first number is read.
void TItems::FillOutFromQueue(const TQueue &Queue)
{
    try {
        const int size = Queue.Size;
        Items.Clear(true);
        Items.Resize(size);
        std::unique_ptr<TProgressBox> box;
        // Short queues are copied without a box, so box stays null for them and the loop has to
        // test it before use.
        if (size > 2000)
            box = showProgress(CollectingElements, size);
        for (int i = 1; i <= Items.Size; ++i) {
            Items.Items.SetItem(i, Queue.GetItem(i));
            if (box && i % 2000 == 0) {
                box->ShowDone(i);
                if (box->Break())
                    break;
            }
        }
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot fill out element collection from element queue") + CRLF + Queue.Filename);
    }
}

void TItems::FillOutFromFile(const QString &SubsetFile)
{
    if (SubsetFile.isEmpty()) {
        ErrorMsg(QStringLiteral("No subset file specified"));
        return;
    }
    try {
        // Reads straight into the set with no queue in between, unlike FillOutFromHistory and
        // FillByPriority, which go through a temporary one.
        ReadSubsetIntoQueue(SubsetFile, Items);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot load element collection from file ") + SubsetFile);
    }
}

void TItems::FillOutFromRange()
{
    TDatabase *db = Database();
    if (!db)
        return;
    try {
        // The unsigned bounds are widened to signed 64 bits before the subtraction. A range of 5
        // to 3 then gives -1, which is raised to a total of 0, where unsigned arithmetic would
        // wrap to a huge number.
        const int64_t first = BParams.MinRange, last = BParams.MaxRange;
        auto box = showProgress(CollectingElements, std::max<int64_t>(last - first + 1, 0));
        TRecordsScope opened(*db);
        const int64_t records = db->ItemInfoSize();
        // A lower bound of 0 starts at element 1, and an upper bound beyond the collection stops
        // at its last record.
        for (int64_t n = std::max<int64_t>(first, 1); n <= last && n <= records; ++n) {
            if (!db->IsDeleted(int(n)))
                Items.Add(int32_t(n), Unique);
            if (n % 1000 == 0) {
                box->ShowDone(double(n - first));
                if (box->Break())
                    break;
            }
        }
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot fill out element collection from ElementInfo.dat"));
    }
}

void TItems::FillOutFromHistory()
{
    TDatabase *db = Database();
    if (!db || !db->HistoryQueue)
        return;
    db->HistoryQueue->Order();
    // Read into a temporary queue so that a failed read leaves the set's present content alone.
    TQueue backList(QString(), InMemory);
    try {
        ReadSubsetIntoQueue(db->HistoryQueue->BackListFile(), backList);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot load element collection from file ") + db->HistoryQueue->BackListFile());
        return;
    }
    // FillOutFromQueue names the queue's file in its error message, and the temporary queue was
    // created without one.
    backList.Filename = db->HistoryQueue->BackListFile();
    FillOutFromQueue(backList);
}

// Gathers three lists in temporary queues and then appends the one the display mode asks for.
// Under FillOut, an exception from here is reported by the handler there.
void TItems::FillOutFromOutstanding(int FirstDay, int LastDay, TWorkloadMode DisplayMode, bool Abortable)
{
    TDatabase *db = Database();
    if (!db)
        return;
    TQueue all(QString(), InMemory), items(QString(), InMemory), topics(QString(), InMemory);
    // The database's ready queues can stand in when the period ends today and starts no later than
    // OldestLastDay. With OldestLastDay 90 and today 100, a period of 1 to 100 uses them, while 95
    // to 100 is collected anew.
    if (db->DataRecord.OldestLastDay >= FirstDay && LastDay == db->Today()) {
        if (db->Outstanding)
            all.AddQueue(*db->Outstanding, NotUnique);
        if (db->OutstandingItems)
            items.AddQueue(*db->OutstandingItems, NotUnique);
        if (db->OutstandingTopics)
            topics.AddQueue(*db->OutstandingTopics, NotUnique);
    }
    // Also reached when the ready queues were used but held nothing.
    if (all.Size == 0)
        db->GetOutstanding(&all, items, topics, FirstDay, LastDay, Abortable);
    switch (DisplayMode) {
    case dmAll:
        Items.AddQueue(all, NotUnique);
        break;
    case dmItems:
        Items.AddQueue(items, NotUnique);
        break;
    case dmTopics:
        Items.AddQueue(topics, NotUnique);
        break;
    default:
        break;
    }
}

// Reads the candidates from a file and tests their priorities one by one, so no element record is
// scanned. With a limit of 10, priority 10 is taken and 10.5 is not.
void TItems::FillByPriority()
{
    try {
        TQueue subset(QString(), InMemory);
        ReadSubsetIntoQueue(BParams.SubsetFile, subset);
        auto box = showProgress(CollectingElements, subset.Size);
        int taken = 0;
        for (int i = 1; i <= subset.Size; ++i) {
            const int element = subset.GetItem(i);
            if (GetElementPriority(element) <= BParams.PriorityLimit) {
                Items.Add(element, NotUnique);
                ++taken;
            }
            if (i % 5000 == 0) {
                box->ShowDone(i);
                box->ShowCount(QStringLiteral("Found:"), taken);
                if (box->Break())
                    break;
            }
        }
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot collect top priority elements"));
    }
}

void TItems::FillNeural()
{
    try {
        TMemoryServices &memory = MemoryServices();
        // An existing neural queue is reused as it is, even if another element is shown by now. It
        // is built from the shown element when there is none.
        if (!memory.NeuralQueue()) {
            memory.CreateNeuralQueue();
            memory.SpreadActivation(Services().ElementWindow().TheElement(), 0.05);
            if (memory.NeuralQueueSize() < 50)
                memory.ExpandNeuralQueue(60, 0.5);
            memory.MarkNeuralQueueBuilt();
        }
        // Sorting comes before the copy because FillOutFromQueue keeps the order it finds.
        memory.SortNeuralQueue();
        if (const TQueue *elements = memory.NeuralElements())
            FillOutFromQueue(*elements);
        StatisticsServices().Update();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error filling out neural queue"), &e);
    }
}

void TItems::FillLinkList()
{
    TDatabase *db = Database();
    if (!db)
        return;
    try {
        TQueue links(QString(), InMemory);
        // The shown element opens the list, and its number is then passed as the one whose links
        // are wanted.
        links.Add(Services().ElementWindow().TheElement(), NotUnique);
        db->GetNetworkLinks(links.First(), links);
        FillOutFromQueue(links);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error filling up the queue of network links"), &e);
    }
}

// The pointer is cleared after the delete, so a repeated call deletes null, which does nothing.
void TDatabase::FreeRandomTestItems()
{
    delete RandomTestItems;
    RandomTestItems = nullptr;
}
