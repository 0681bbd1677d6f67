/*
 * Builds a small collection whose records, schedule, workload and queues agree, and then damages
 * single spots of it. Element n and workload day n live at record n - 1 of their files, so the
 * helpers subtract one on the way in. The Break functions either read a whole record or tree node,
 * change it and write it back, or edit a queue, the schedule or the header in memory. Some of
 * those edits are saved at once and others are left unsaved, so a test that reopens the collection
 * must know which kind it uses.
 */
#include "database/DamageKit.h"

#include "database/FileScopes.h"
#include "platform/ByteOrder.h"
#include "registries/ConceptRegistry.h"

#include <gtest/gtest.h>

TItemInfo ReadRecord(TDatabase &db, int element)
{
    TRecordsScope scope(db);
    TItemInfo record;
    record.Read(db.ItemInfoFile.ReadRecord(element - 1));
    return record;
}

void WriteRecord(TDatabase &db, int element, const TItemInfo &record)
{
    TRecordsScope scope(db);
    db.ItemInfoFile.WriteRecord(element - 1, record.Write());
}

THElement ReadNode(TDatabase &db, int element)
{
    TTreeScope scope(db);
    THElement node;
    node.Read(db.HFile.ReadRecord(element - 1));
    return node;
}

void WriteNode(TDatabase &db, int element, const THElement &node)
{
    TTreeScope scope(db);
    db.HFile.WriteRecord(element - 1, node.Write());
}

namespace {

// Adds count to one of the two counts of a workload day, growing the file.
void addToWorkload(TDatabase &db, int day, int items, int topics)
{
    // The flag comes back true if this call opened the file, and the close below uses it to leave
    // a file that was already open alone.
    bool opened = false;
    db.OpenBurdenFile(opened);
    QByteArray zero(BurdenRecordSize, '\0');
    // Day d needs d records. With 3 records and day 6, records 3, 4 and 5 are appended as zeros
    // and the last of them is the one read next.
    while (db.BurdenFile.RecordCount() < day)
        db.BurdenFile.WriteRecord(db.BurdenFile.RecordCount(), zero);
    QByteArray record = db.BurdenFile.ReadRecord(day - 1);
    // Items are a little-endian 16-bit count at offset 0 and topics one at offset 2. The sums are
    // cut back to 16 bits, so they wrap instead of failing.
    PutLE<uint16_t>(record.data(), uint16_t(GetLE<uint16_t>(record.constData()) + items));
    PutLE<uint16_t>(record.data() + 2, uint16_t(GetLE<uint16_t>(record.constData() + 2) + topics));
    db.BurdenFile.WriteRecord(day - 1, record);
    db.CloseBurdenFile(opened);
}

// Makes an element memorized with its last repetition daysAgo days back and
// the interval given, and schedules it.
void memorize(TDatabase &db, int element, int daysAgo, int interval, int repetitions)
{
    TItemInfo r = ReadRecord(db, element);
    const int today = db.Today();
    r.EStatus = esMemorized;
    // With today 20, daysAgo 12 and interval 10 the last repetition is day 8 and the next is day
    // 18, two days overdue.
    r.LastRepetition = int16_t(today - daysAgo);
    r.Interval = uint16_t(interval);
    r.Repetitions = uint16_t(repetitions);
    r.AF = TReal48::FromDouble(r.EType == etItem ? 2.5 : 1.5);
    r.UF = TReal48::FromDouble(2.0);
    r._FirstGrade = 4;
    WriteRecord(db, element, r);
    db.Pending->Remove(element);
    const int next = r.LastRepetition + r.Interval;
    db.RepDates->SetItem(element, next);
    db.RepDates->Save();
    const bool item = r.EType == etItem;
    addToWorkload(db, next, item ? 1 : 0, item ? 0 : 1);
    // An element due exactly today is outstanding too: 3 days ago with interval 3 gives next ==
    // today.
    if (next <= today) {
        db.Outstanding->Add(element, Unique);
        (item ? db.OutstandingItems : db.OutstandingTopics)->Add(element, Unique);
    }
    // Zero means that no day is set yet; otherwise the earliest next repetition wins.
    if (db.DataRecord.OldestLastDay == 0 || next < db.DataRecord.OldestLastDay)
        db.DataRecord.OldestLastDay = uint16_t(next);
}

} // namespace

TSoundCollection BuildSoundCollection(TDatabase &db)
{
    TSoundCollection c;
    c.Today = db.Today();
    // An EXPECT, since the ASSERT macros need a function returning void. Building goes on after a
    // failure, which is why the registry pointer is tested again below.
    EXPECT_GE(c.Today, 20) << "the sound collection needs twenty days of history";

    // The root is the concept of the whole collection.
    auto *concepts = dynamic_cast<TConceptRegistry *>(db.ConceptRegistry);
    EXPECT_NE(concepts, nullptr);
    if (concepts && concepts->GetLastPosition() == 0) {
        TConcept root;
        concepts->InitConcept(root, false);
        root.TheElement = root.Root = root.Hook = 1;
        const int position = concepts->AddConcept(root, QStringLiteral("Root Concept"), false);
        // The call gets a variable of its own, so position still holds the concept's number for
        // the record below.
        int user = position;
        concepts->AddPositionUser(user, 1);
        TItemInfo r = ReadRecord(db, 1);
        r.EType = etConcept;
        r.ConceptNo = position;
        WriteRecord(db, 1, r);
    }

    // New elements start out pending; those that are to be something else leave that queue later.
    auto add = [&](int parent, TElementType type) {
        const int n = db.AddNewElement(-1, parent, dmOnNode, type);
        EXPECT_GT(n, 0);
        db.Pending->Add(n, NotUnique);
        return n;
    };
    // Parents come before their children, because the number of the parent is needed to add the
    // child.
    c.Topic = add(1, etTopic);
    c.Item = add(c.Topic, etItem);
    c.Dismissed = add(c.Item, etTopic);
    c.Scheduled = add(c.Topic, etItem);
    c.Due = add(1, etItem);
    c.DueTopic = add(1, etTopic);
    c.Deleted = add(1, etItem);
    db.Pending->Remove(c.Deleted);
    db.DeleteNode(c.Deleted);

    db.Pending->Remove(c.Dismissed);
    TItemInfo dismissed = ReadRecord(db, c.Dismissed);
    dismissed.EStatus = esDismissed;
    WriteRecord(db, c.Dismissed, dismissed);

    // Cleared so that the three calls below set it: today + 5, then today - 2, and the third,
    // today, is not earlier.
    db.DataRecord.OldestLastDay = 0;
    memorize(db, c.Scheduled, 5, 10, 3);
    memorize(db, c.Due, 12, 10, 4);
    memorize(db, c.DueTopic, 3, 3, 2);

    // The header counts the memorized elements as the collection's own
    // bookkeeping does (the workload is written above).
    const bool recovering = std::exchange(Recovering, true);
    for (int n : {c.Scheduled, c.Due, c.DueTopic})
        db.UpdateParameters(ReadRecord(db, n), +1);
    // The earlier value is put back so that the flag does not stay set for the test that follows.
    Recovering = recovering;
    db.SaveOutstanding();
    return c;
}

void BreakItemCount(TDatabase &db, int extra)
{
    db.DataRecord.ItemTotal += extra;
}

void BreakWithCycle(TDatabase &db, int node, int ancestor)
{
    THElement h = ReadNode(db, node);
    // Both ends of the child list point at the ancestor, so a walk down from the node returns to
    // it. The ancestor's own links stay as they were.
    h.FirstChild = h.LastChild = ancestor;
    WriteNode(db, node, h);
}

void BreakIntoOrphan(TDatabase &db, int element, int newParent)
{
    // The element must have a parent: with Parent 0 the next read would ask for record -1.
    THElement h = ReadNode(db, element);
    const int parent = h.Parent, previous = h.PrevSibling, next = h.NextSibling;
    THElement p = ReadNode(db, parent);
    if (p.FirstChild == element)
        p.FirstChild = next;
    if (p.LastChild == element)
        p.LastChild = previous;
    --p.Children;
    // Total counts descendants without the node itself. Taking out Item, which has one child,
    // lowers Topic by 2, and the loop below lowers the root by 2 as well.
    p.Total -= h.Total + 1;
    WriteNode(db, parent, p);
    if (previous != 0) {
        THElement x = ReadNode(db, previous);
        x.NextSibling = next;
        WriteNode(db, previous, x);
    }
    if (next != 0) {
        THElement x = ReadNode(db, next);
        x.PrevSibling = previous;
        WriteNode(db, next, x);
    }
    for (int a = ReadNode(db, parent).Parent; a != 0;) {
        THElement up = ReadNode(db, a);
        up.Total -= h.Total + 1;
        WriteNode(db, a, up);
        a = up.Parent;
    }
    if (newParent != 0) {
        // Only the parent field changes; the sibling links still name the old neighbours.
        h.Parent = newParent;
        WriteNode(db, element, h);
    }
}

void BreakRepetitionDate(TDatabase &db, int element, int day)
{
    db.RepDates->SetItem(element, day);
    db.RepDates->Save();
}

void BreakOutOfOutstanding(TDatabase &db, int element)
{
    db.Outstanding->Remove(element);
    db.OutstandingItems->Remove(element);
    db.OutstandingTopics->Remove(element);
    db.SaveOutstanding();
}

void BreakOutOfPending(TDatabase &db, int element)
{
    // Unlike the outstanding queues, this change is not saved here.
    db.Pending->Remove(element);
}

void BreakOutOfPriority(TDatabase &db, int element)
{
    db.PQueue->Remove(element);
}

void BreakWorkloadDay(TDatabase &db, int day, int items)
{
    // The items are added to what the day already counts, and a day past the end of the file is
    // created.
    addToWorkload(db, day, items, 0);
}

void BreakAFactor(TDatabase &db, int element, double af)
{
    TItemInfo r = ReadRecord(db, element);
    r.AF = TReal48::FromDouble(af);
    WriteRecord(db, element, r);
}

void BreakComponentSize(TDatabase &db, int element, uint16_t size)
{
    TItemInfo r = ReadRecord(db, element);
    r.MaxComponentSize = size;
    WriteRecord(db, element, r);
}

void BreakType(TDatabase &db, int element, uint8_t type)
{
    TItemInfo r = ReadRecord(db, element);
    // The cast lets a byte outside the enumeration reach the file.
    r.EType = TElementType(type);
    WriteRecord(db, element, r);
}

void BreakInterval(TDatabase &db, int element, uint16_t interval)
{
    TItemInfo r = ReadRecord(db, element);
    r.Interval = interval;
    WriteRecord(db, element, r);
}
