/*
 * Implements the schedule check, the recording memory model and the learning fixture. The check
 * reads the element records and the workload file from disk and compares them with the queues and
 * header counts in memory, so a change that was not written shows up as a disagreement. The memory
 * model notes what the collection held at the time of each call, which lets tests verify the order
 * in which values are stored. The fixture installs that model, sets the clock to day 21, and
 * builds elements whose record and schedule entry agree.
 */
#include "database/LearningFixture.h"
#include "memory/MemoryServices.h"

#include "core/files/Files.h"
#include "database/Database.h"
#include "platform/ByteOrder.h"
#include "platform/Rounding.h"

#include <QFile>
#include <QMap>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, which the check then treats as having no records or
// days.
QByteArray fileBytes(TDatabase &db, const QString &relative)
{
    QFile f(ResolvePathCase(db.DatabasePath() + u'/' + relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void ExpectConsistentSchedule(TDatabase &db)
{
    const QByteArray records = fileBytes(db, QStringLiteral("info/ElementInfo.dat"));
    const QByteArray workload = fileBytes(db, QStringLiteral("info/workload.dat"));
    // The queues are dereferenced below, so a missing one ends the check here.
    ASSERT_TRUE(db.RepDates && db.Outstanding && db.OutstandingItems && db.OutstandingTopics);
    const int count = int(records.size() / ItemInfoRecordSize);
    QMap<int, QPair<int, int>> expectedDays;
    int memorized = 0, memorizedItems = 0;
    for (int element = 1; element <= count; ++element) {
        TItemInfo r;
        // Records lie back to back while element numbers start at 1, so element 1 is at offset 0.
        r.Read(records.mid(qsizetype(element - 1) * ItemInfoRecordSize, ItemInfoRecordSize));
        const int scheduled = db.RepDates->GetItem(element);
        if (r.EStatus != esMemorized) {
            EXPECT_EQ(scheduled, 0) << "element " << element << " is scheduled without being memorized";
            continue;
        }
        ++memorized;
        memorizedItems += r.EType == etItem;
        // A last repetition on day 15 with an interval of 6 gives day 21; the element is due when
        // today is day 21 or later.
        const int day = r.LastRepetition + r.Interval;
        EXPECT_EQ(scheduled, day) << "schedule and record of element " << element << " disagree";
        // The first count is for items and the second for every other type, the same split as the
        // two outstanding queues.
        auto &counts = expectedDays[day];
        (r.EType == etItem ? counts.first : counts.second) += 1;
        const bool due = day <= db.Today();
        EXPECT_EQ(db.Outstanding->InQueue(element), due) << "element " << element;
        const TQueue &own = r.EType == etItem ? *db.OutstandingItems : *db.OutstandingTopics;
        const TQueue &other = r.EType == etItem ? *db.OutstandingTopics : *db.OutstandingItems;
        EXPECT_EQ(own.InQueue(element), due) << "element " << element;
        EXPECT_FALSE(other.InQueue(element)) << "element " << element << " in the other type's queue";
    }
    for (int p = count + 1; p <= db.RepDates->Size; ++p)
        EXPECT_EQ(db.RepDates->GetItem(p), 0) << "schedule beyond the element records";
    EXPECT_EQ(db.DataRecord.MemorizedCount, memorized);
    EXPECT_EQ(db.DataRecord.ItemMemorized, memorizedItems);
    const int days = int(workload.size() / BurdenRecordSize);
    for (int day = 1; day <= days; ++day) {
        // Day 1 is at offset 0. Each day starts with two little-endian 16-bit counts, items and
        // then topics.
        const char *p = workload.constData() + qsizetype(day - 1) * BurdenRecordSize;
        // A day without repetitions yields two zeros, so a leftover count in the file fails too.
        const QPair<int, int> expected = expectedDays.value(day);
        EXPECT_EQ(GetLE<uint16_t>(p), expected.first) << "items on day " << day;
        EXPECT_EQ(GetLE<uint16_t>(p + 2), expected.second) << "topics on day " << day;
    }
    // The loop above ends with the file, so a scheduled day past that end would go unnoticed
    // without this.
    for (auto it = expectedDays.cbegin(); it != expectedDays.cend(); ++it)
        EXPECT_LE(it.key(), days) << "day " << it.key() << " is beyond the workload file";
    // The loop over the elements skips those that are not memorized. Comparing the sizes reveals
    // such an element if it is in the combined queue alone.
    EXPECT_EQ(db.Outstanding->Size, db.OutstandingItems->Size + db.OutstandingTopics->Size);
}

// ---- The memory model double ----

void TRecordingMemory::RegisterRepetition(int element, int repetitions, int lapses, int usedInterval, TDateTime,
                                          int dayNo, int grade, double difficulty, int postpones,
                                          TRepHistRecType kind, double, int &historyPointer)
{
    TItemInfo record;
    TDatabase &db = Collection();
    db.GetItemInfo(element, record);
    // The pointer is noted before it is replaced below, and the record and schedule entry are read
    // as they stand during the call.
    Registrations.append({element, repetitions, lapses, usedInterval, dayNo, grade, difficulty, postpones, kind,
                          historyPointer, record.Interval, db.RepDates->GetItem(element)});
    Calls << QStringLiteral("register");
    historyPointer = ++LastPointer;
}

void TRecordingMemory::ComputeRepetitionParameters(TItemOptimizationData &data)
{
    const bool failed = data.TheGrade < 3;
    data.NewRepetitions = failed ? 1 : uint16_t(data.Repetitions + 1);
    // A failure counts as a lapse only after an earlier repetition. With 4 repetitions and 1
    // lapse, a grade of 2 gives 1 repetition and 2 lapses; with 0 repetitions the lapses stay as
    // they are.
    data.NewLapses = failed && data.Repetitions > 0 ? uint16_t(data.Lapses + 1) : data.Lapses;
    data.NewAFactor = data.AFactor;
    data.NewUFactor = data.UFactor;
    data.ExpR = 0.9;
}

void TRecordingMemory::ComputeNewInterval(TItemOptimizationData &data)
{
    Calls << (RegisterLastRepetitionOnly ? QStringLiteral("matrices") : QStringLiteral("compute"));
    // In this mode the call is only recorded, and NewInterval keeps the value the caller gave it.
    if (RegisterLastRepetitionOnly)
        return;
    // An old interval of 10 with an A-Factor of 3.0 gives 30. An old interval of 0 counts as 1 and
    // gives 3, and the result never falls below 1.
    data.NewInterval =
        data.TheGrade < 3 ? 1 : int(std::max<int64_t>(1, Round(std::max(data.OldInterval, 1) * data.AFactor)));
    data.NewUFactor = data.NewInterval;
}

void TRecordingMemory::CommitOptimizationRecord(TItemOptimizationData &data)
{
    Calls << QStringLiteral("commit");
    TItemInfo record;
    TDatabase &db = Collection();
    db.GetItemInfo(data.ElementNo, record);
    // Both values are taken before the base class does its commit, so they show what had been
    // stored up to that moment.
    ScheduledAtCommit = db.RepDates->GetItem(data.ElementNo);
    IntervalAtCommit = record.Interval;
    TMemoryModelServices::CommitOptimizationRecord(data);
}

// ---- The fixture ----

LearningFixture::LearningFixture()
{
    FOldMemory = SetMemoryServices(&Memory);
}

LearningFixture::~LearningFixture()
{
    // The collection is closed while the recording model is still installed, so anything the
    // closing asks of the memory services reaches a live object.
    if (Db)
        Db->CloseDatabase();
    SetMemoryServices(FOldMemory);
}

void LearningFixture::SetUp()
{
    ASSERT_TRUE(CreateCollection());
    // Day 21 of the collection.
    SetClock(2021, 3, 21, 10);
    // Cleared after the clock moves, so that the day is worked out again and the next line finds
    // day 21.
    Db->SessionToday = 0;
    ASSERT_EQ(Db->Today(), 21);
}

TItemInfo LearningFixture::Record(int element)
{
    TItemInfo record;
    Db->GetItemInfo(element, record);
    return record;
}

// Changes only the record passed in; the caller has to store it and schedule the element. UF
// equals the interval, the same relation ComputeNewInterval keeps.
void LearningFixture::MakeMemorized(TItemInfo &r, int lastRepetition, int interval, int repetitions,
                                    double aFactor, int lapses)
{
    r.EStatus = esMemorized;
    r.LastRepetition = int16_t(lastRepetition);
    r.Interval = uint16_t(interval);
    r.Repetitions = uint16_t(repetitions);
    r.Lapses = uint16_t(lapses);
    r.AF = TReal48::FromDouble(aFactor);
    r.UF = TReal48::FromDouble(interval);
}

int LearningFixture::AddPending(TElementType type)
{
    const int element = Db->AddNewElement(-1, 1, dmOnNode, type);
    Db->Pending->Add(element, Unique);
    return element;
}

int LearningFixture::AddMemorized(TElementType type, int lastRepetition, int interval, int repetitions,
                                  double aFactor, int lapses)
{
    const int element = Db->AddNewElement(-1, 1, dmOnNode, type);
    // A memorized element must not stay pending. The record is then stored and the element
    // scheduled on the sum of the same two values, which is what ExpectConsistentSchedule demands.
    Db->Pending->Remove(element);
    TItemInfo r = Record(element);
    MakeMemorized(r, lastRepetition, interval, repetitions, aFactor, lapses);
    Db->SetItemInfo(element, r);
    Db->ScheduleRepetition(element, lastRepetition + interval);
    return element;
}

QPair<int, int> LearningFixture::Workload(int day)
{
    int items = 0, topics = 0;
    Db->DayBurden(day, items, topics);
    return {items, topics};
}

void LearningFixture::ReopenOnDay(int day)
{
    Db->CloseDatabase();
    SetClock(2021, 3, 1, 10);
    // The first day is 1 March and has number 1, so day 21 is 20 days later.
    SetClock(Clock + (day - 1));
    ASSERT_TRUE(Open(CollectionFile()));
    ASSERT_EQ(Db->Today(), day);
}

QList<int> LearningFixture::Items(const TQueue &queue)
{
    QList<int> items;
    // Queue positions run from 1 to Size.
    for (int p = 1; p <= queue.Size; ++p)
        items << queue.GetItem(p);
    return items;
}

void LearningFixture::CheckSchedule()
{
    ExpectConsistentSchedule(*Db);
    CheckInvariants();
}
