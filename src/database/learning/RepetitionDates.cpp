// The schedule of repetitions: every memorized element's next repetition day
// is kept per element in RepDates and per day as a count in the workload file
// info/workload.dat, so that the load of any day is known without reading
// element records. Scheduling and unscheduling keep both, the collection's
// averages and today's outstanding queues in step.
#include "database/Database.h"

#include "core/text/DateText.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/dialogs/ProgressBox.h"
#include "database/FileScopes.h"
#include "database/seams/MemoryServices.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"

#include <QDate>

namespace {

// The two counts are little-endian 16-bit numbers, Items at offset 0 and Topics at offset 2.
// Elements of every type other than etItem are counted under Topics.
struct TWorkloadDay {
    uint16_t Items = 0;
    uint16_t Topics = 0;
    QByteArray Bytes; // the record as read: the reserved bytes are kept
};

// The record of day d (the file open); zero counts for a day beyond the file.
TWorkloadDay readWorkloadDay(TDatabase &db, int d)
{
    TWorkloadDay day;
    if (d < 1 || d > db.BurdenFile.RecordCount()) {
        // The zero record has the full length, so a caller can put counts into Bytes and write it
        // back like one that was read.
        day.Bytes = QByteArray(BurdenRecordSize, '\0');
        return day;
    }
    // Days count from 1 and records from 0: day 1 is record 0, day 500 is record 499.
    day.Bytes = db.BurdenFile.ReadRecord(d - 1);
    day.Items = GetLE<uint16_t>(day.Bytes.constData());
    day.Topics = GetLE<uint16_t>(day.Bytes.constData() + 2);
    return day;
}

// The day as "mmm d, yyyy"; "-" when the calendar cannot show it.
QString longDay(TDatabase &db, int day)
{
    // This text is built inside a catch block of RemoveRepetitionFromDay, where a second exception
    // would escape, so a failed conversion ends as a dash.
    try {
        return FormatDateTime(QStringLiteral("mmm d, yyyy"), db.DayNoToDate(day));
    } catch (const std::exception &) {
        return QStringLiteral("-");
    }
}

// The pointer may be null, so callers test it before use. The database keeps ownership of the
// queue.
TQueue *typeQueue(TDatabase &db, TElementType type)
{
    return type == etItem ? db.OutstandingItems.get() : db.OutstandingTopics.get();
}

// Line breaks, carriage returns and spaces cut from both ends.
QString trimLines(const QString &text)
{
    auto strip = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; };
    qsizetype from = 0, to = text.size();
    while (from < to && strip(text[from]))
        ++from;
    while (to > from && strip(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

} // namespace

// ---- The workload file, opened nested ----

void TDatabase::OpenBurdenFile(bool &opened)
{
    // The flag tells the caller whether this very call opened the file. A nested call finds
    // BurdenOpened set and gets false, so its matching close leaves the file open for the outer
    // user.
    opened = false;
    if (BurdenOpened)
        return;
    const QString path = CollectionFile(QStringLiteral("info/workload.dat"));
    try {
        BurdenFile.Open(path);
    } catch (const std::exception &e) {
        // Should FatalError return, both flags are still false and the matching CloseBurdenFile
        // does nothing.
        FatalError(QStringLiteral("Cannot open file: ") + path, &e);
        return;
    }
    BurdenOpened = true;
    opened = true;
}

// Takes the flag that OpenBurdenFile handed out. Passing true from a nested user would close the
// file under the outer one.
void TDatabase::CloseBurdenFile(bool opened)
{
    if (!opened || !BurdenOpened)
        return;
    try {
        BurdenFile.Close();
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot close Workload.dat"));
    }
    // Cleared even when closing failed, so that the next OpenBurdenFile tries to open the file
    // again instead of taking it as open.
    BurdenOpened = false;
}

QString TDatabase::DayNoToShortDate(int Day)
{
    try {
        return FormatDateTime(QStringLiteral("ddddd"), DayNoToDate(Day));
    } catch (const std::exception &) {
        return QStringLiteral("?");
    }
}

// ---- Scheduling ----

void TDatabase::ScheduleRepetition(int ElementNo, int Day)
{
    // The order matters: the record is made to agree with Day first, then the schedule entry is
    // saved, then the parameters are updated from the corrected record, and the outstanding queues
    // come last. An exception is reported and ends the method before OldestLastDay is touched.
    try {
        // Days are held in 16 bits, as in the cast to OldestLastDay below, where 65536 would wrap
        // to 0. Day 0 is refused too, because a 0 in RepDates stands for an unscheduled element.
        if (Day < 1 || Day > 65535)
            throw ERangeError(QStringLiteral("Day %1 is outside the calendar").arg(Day));
        if (!RepDates)
            throw EWriteError(QStringLiteral("No schedule queue"));
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        // Day wins over the stored interval. With a last repetition on day 100, an interval of 20
        // and Day 125, the sum 120 does not match, so the interval becomes 25 and the record is
        // saved.
        if (record.LastRepetition + record.Interval != Day) {
            const int corrected = Day - record.LastRepetition;
            ErrorMsg(QStringLiteral("Repetition date vs. interval discrepancy!\r\nChanging interval from: ")
                     + QString::number(record.Interval) + QStringLiteral("\r\nTo: ") + QString::number(corrected)
                     + QStringLiteral(" days\r\nElement=") + QString::number(ElementNo));
            // Checked before the cast to uint16_t, which would turn -10 into 65526. The throw
            // comes before SetItemInfo, so the stored record keeps its old interval.
            if (corrected < 0 || corrected > 65535)
                throw ERangeError(QStringLiteral("Interval %1 out of range").arg(corrected));
            // The record, the schedule and the workload must tell the same
            // day, or the element is later counted twice and left out of its
            // day's outstanding queue.
            record.Interval = uint16_t(corrected);
            SetItemInfo(ElementNo, record);
        }
        // Saved at once: the queue writes just the changed entry.
        RepDates->SetItem(ElementNo, Day);
        RepDates->Save();
        // Counts the element in; RemoveRepetitionFromDay makes the same call with -1. It has to
        // use the corrected record, since the day is derived from its interval.
        UpdateParameters(record, +1);
        // An element due today or overdue also joins the outstanding queue and the queue of its
        // type. One due later stays out of both.
        if (Today() >= Day) {
            if (Outstanding)
                Outstanding->Push(ElementNo);
            if (TQueue *queue = typeQueue(*this, record.EType))
                queue->Push(ElementNo);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot schedule:\r\nElement: ") + ElementDescription(ElementNo)
                        + QStringLiteral("\r\nDay: ") + FormatDateTimeLong(DayNoToDate(Day)),
                    &e);
        return;
    }
    // OldestLastDay is where UpdateOldestDay starts its search for days with work. An element
    // scheduled before it must pull it back, or that day would be passed over.
    if (Day < DataRecord.OldestLastDay)
        DataRecord.OldestLastDay = uint16_t(Day);
}

// Takes the element out of the outstanding queues, branch learning and the schedule. The day is
// computed from the stored record, so call this before changing LastRepetition or Interval;
// otherwise the day no longer matches the entry in RepDates and the removal is refused.
void TDatabase::RemoveRepetition(int ElementNo)
{
    try {
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        int d = record.LastRepetition + record.Interval;
        if (Outstanding)
            Outstanding->Remove(ElementNo);
        if (TQueue *queue = typeQueue(*this, record.EType))
            queue->Remove(ElementNo);
        RemoveFromBranchLearning(ElementNo);
        // A record whose last repetition and interval are both 0 gives day 0, which has no
        // workload record, so day 1 is used instead.
        if (d <= 0)
            d = 1;
        RemoveRepetitionFromDay(d, ElementNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot remove item ") + QString::number(ElementNo)
                        + QStringLiteral(" from schedule"),
                    &e);
    }
}

// Removes the entry only when two sources agree: the workload file counts something on Day, and
// RepDates holds exactly Day for the element. If either fails, data loss is reported and neither
// the schedule nor the parameters change.
void TDatabase::RemoveRepetitionFromDay(int Day, int ElementNo)
{
    try {
        TBurdenScope burden(*this);
        const TWorkloadDay day = readWorkloadDay(*this, Day);
        if (day.Items + day.Topics != 0) {
            if (RepDates && RepDates->GetItem(ElementNo) == Day) {
                // Zero marks the element as unscheduled. It also makes a second removal fail the
                // comparison above, so the element is not subtracted twice.
                RepDates->SetItem(ElementNo, 0);
                RepDates->Save();
                TItemInfo record;
                GetItemInfo(ElementNo, record);
                UpdateParameters(record, -1);
            } else {
                ErrorMsgDataLoss(QStringLiteral("Missing element in the repetition schedule on ")
                                 + DayNoToShortDate(Day) + QStringLiteral("\r\nNot found: ")
                                 + ElementDescription(ElementNo));
            }
        } else {
            ErrorMsgDataLoss(QStringLiteral("No elements scheduled on ") + DayNoToShortDate(Day)
                             + QStringLiteral(" (Day #") + QString::number(Day)
                             + QStringLiteral(")\r\n   Not found: ") + ElementDescription(ElementNo));
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot remove element ") + QString::number(ElementNo) + QStringLiteral(" from ")
                        + longDay(*this, Day),
                    &e);
    }
}

// Moves one count of one day by one. Only the sign of dir matters: +5 adds one just as +1 does.
void TDatabase::UpdateWorkloadDay(const TItemInfo &ItemInfo, int dir)
{
    const int d = ItemInfo.LastRepetition + ItemInfo.Interval;
    try {
        if (d < 1 || d > 65535)
            throw ERangeError(QStringLiteral("Day %1 is outside the workload file").arg(d));
        TBurdenScope burden(*this);
        // Extends a short file with zero records up to day d. With 10 records and d = 13, it
        // writes records 10, 11 and 12, the last being day 13, so the read below finds a real
        // record.
        for (int64_t n = BurdenFile.RecordCount(); n < d; ++n)
            BurdenFile.WriteRecord(n, QByteArray(BurdenRecordSize, '\0'));
        TWorkloadDay day = readWorkloadDay(*this, d);
        // A reference into day, so that the changed count is the one stored by PutLE below.
        uint16_t &count = ItemInfo.EType == etItem ? day.Items : day.Topics;
        // The counts stay within 0..65535.
        if (dir < 0)
            count = count > 0 ? uint16_t(count - 1) : 0;
        else if (dir > 0 && count < 65535)
            ++count;
        // Only the first four bytes are replaced; the rest of the record goes back as it was read.
        PutLE<uint16_t>(day.Bytes.data(), day.Items);
        PutLE<uint16_t>(day.Bytes.data() + 2, day.Topics);
        BurdenFile.WriteRecord(d - 1, day.Bytes);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update workload statistics for day ") + QString::number(d), &e);
    }
}

// ---- The workload ----

int TDatabase::DayBurden(int Day, int &Items, int &Topics)
{
    // Returns the sum of both counts, or -1 when Day lies outside the file or reading fails. The
    // counts are 0 in both failure cases, so callers that look only at them see an empty day.
    Items = 0;
    Topics = 0;
    try {
        TBurdenScope burden(*this);
        if (Day < 1 || Day > BurdenFile.RecordCount())
            return -1;
        const TWorkloadDay day = readWorkloadDay(*this, Day);
        Items = day.Items;
        Topics = day.Topics;
        return Items + Topics;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine workload for day ") + QString::number(Day), &e);
        Items = 0;
        Topics = 0;
        return -1;
    }
}

// Searches backwards because the file may end in days whose counts have dropped to zero. With no
// work at all the answer is 1, not 0, so it cannot tell an empty schedule from work on day 1.
int TDatabase::GetLatestDayNo()
{
    TBurdenScope burden(*this);
    int items = 0, topics = 0;
    // The file may still be closed here, as OpenBurdenFile reports a failed open without
    // rethrowing it.
    for (int d = int(BurdenFile.IsOpen() ? BurdenFile.RecordCount() : 0); d >= 1; --d)
        if (DayBurden(d, items, topics) > 0)
            return d;
    return 1;
}

// Moves OldestLastDay forward over empty days, but not past today. From 100, with days 100 to 102
// empty and today 105, it stops at 103 if that day has work. The -1 for a day outside the file
// also counts as empty.
void TDatabase::UpdateOldestDay()
{
    TBurdenScope burden(*this);
    int items = 0, topics = 0;
    const int today = Today();
    while (DataRecord.OldestLastDay < today && DayBurden(DataRecord.OldestLastDay, items, topics) < 1)
        ++DataRecord.OldestLastDay;
}

// Fills Queue so that position d holds the workload of day d, from day 1 to the latest day with
// work.
void TDatabase::GetBurdenQueue(TQueue &Queue, TETypeSet ETypes)
{
    try {
        TBurdenScope burden(*this);
        const int latest = GetLatestDayNo();
        TProgressBox box;
        box.Show(QStringLiteral("Collecting workload data"), latest);
        // The file keeps just two counts a day, so the set of types comes down to three cases:
        // items alone, items with anything else (the sum), and no items (topics). A set with a
        // single non-item type therefore still yields the count of all non-items.
        const bool onlyItems = ETypes == TETypeSet{etItem};
        TETypeSet others = ETypes;
        others.Exclude(etItem);
        const bool both = ETypes.Contains(etItem) && !others.IsEmpty();
        Queue.Resize(latest);
        int items = 0, topics = 0;
        for (int d = 1; d <= latest; ++d) {
            DayBurden(d, items, topics);
            Queue.SetItem(d, onlyItems ? items : both ? items + topics : topics);
            if (d % 1000 == 0)
                box.ShowDone(d);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error collecting workload data"), &e);
    }
}

int TDatabase::GetMonthlyWorkload(int Year, int Month, int &Items, int &Topics, int &Days)
{
    Items = 0;
    Topics = 0;
    int result = 0;
    try {
        const QDate first(Year, Month, 1);
        if (!first.isValid())
            throw EConvertError(QStringLiteral("Not a month"));
        Days = first.daysInMonth();
        TBurdenScope burden(*this);
        // A month may begin before day 1 of the collection, giving a first day below 1. With f =
        // -4 and 30 days, the loop runs from -4 to 25 and counts days 1 to 25, while Days remains
        // 30.
        const int f = IntegerDayOfProcess(Year, Month, 1);
        for (int d = f; d < f + Days; ++d) {
            int items = 0, topics = 0;
            if (d < 1)
                continue;
            const int sum = DayBurden(d, items, topics);
            // Keeps the -1 of a day outside the file from being added to the sum.
            if (sum > 0) {
                result += sum;
                Items += items;
                Topics += topics;
            }
        }
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot get monthly workload for ") + QString::number(Month) + u'.'
                 + QString::number(Year));
    }
    return result;
}

void TDatabase::GetMonthlyRetention(int Year, int Month, TRetTotals &RetTotals, int &Days)
{
    RetTotals = TRetTotals();
    try {
        const QDate first(Year, Month, 1);
        if (!first.isValid())
            throw EConvertError(QStringLiteral("Not a month"));
        const int f = IntegerDayOfProcess(Year, Month, 1);
        int l = f + first.daysInMonth() - 1;
        if (f < 1)
            return;
        // Future days have no results yet. With f = 100, l = 130 and today 110, the loop stops at
        // 110 and Days is 11; a month wholly ahead gives Days 0 and no loop.
        if (Today() < l)
            l = Today();
        Days = l < f ? 0 : l - f + 1;
        TMemoryServices &memory = MemoryServices();
        for (int d = f; d <= l; ++d) {
            double r = 0, backR = 0;
            int graded = 0, total = 0, backGraded = 0, backTotal = 0;
            memory.GetRetentionForDay(false, d, r, graded, total);
            memory.GetRetentionForDay(true, d, backR, backGraded, backTotal);
            const int newItems = memory.GetNewItemsForDay(d);
            // Each day's retention is weighted by its graded count, so that busy days weigh more:
            // 10 at 0.9 and 30 at 0.8 add up to 33. The matching divisor, 40, is ItemSum less
            // NewItemSum.
            RetTotals.RetSum += graded * r;
            RetTotals.BackRetSum += graded * backR;
            RetTotals.ItemSum += graded + newItems;
            RetTotals.NewItemSum += newItems;
            RetTotals.CountSum += total;
        }
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot get monthly retention for ") + QString::number(Month) + u'.'
                 + QString::number(Year));
    }
}

// Back is added to today, so past days need a negative value: on day 500, Back = -2 and Ahead = 3
// list days 498 to 503. Days without a workload record appear as 0-0.
QString TDatabase::BurdenStr(int Back, int Ahead)
{
    try {
        TBurdenScope burden(*this);
        QString text;
        const int today = Today();
        for (int d = today + Back; d <= today + Ahead; ++d) {
            if (d < 1)
                continue;
            int items = 0, topics = 0;
            DayBurden(d, items, topics);
            text += QString::number(d) + QStringLiteral(". ")
                    + FormatDateTime(QStringLiteral("mmm d, yyyy"), DayNoToDate(d)) + QStringLiteral(": ")
                    + QString::number(items) + u'-' + QString::number(topics) + QStringLiteral("\r\n");
        }
        return trimLines(text);
    } catch (const std::exception &) {
        return QStringLiteral("Error collecting workload data");
    }
}

// An interval of n days costs 1/n repetitions a day, and the result is the new cost less the old.
// Going from 10 to 20 gives -0.1 + 0.05 = -0.05. An interval of 0 counts as no load, which also
// avoids dividing by zero.
double TDatabase::GetBurdenChange(int OldInterval, int NewInterval) const
{
    double change = 0;
    if (OldInterval != 0)
        change -= 1.0 / OldInterval;
    if (NewInterval != 0)
        change += 1.0 / NewInterval;
    return change;
}

// Days needed to memorize the pending elements at the average rate so far: 500 memorized by day
// 250 is 2 a day, so 100 pending take 50 days. With nothing memorized, the result is -1 if
// elements are pending and 0 if none are.
double TDatabase::GetCompletionPeriod()
{
    const int pending = PendingCount();
    const double rate = double(DataRecord.ItemMemorized + dItemMemorized) / Today();
    if (rate != 0)
        return pending / rate;
    return pending > 0 ? -1 : 0;
}

// An element without a last repetition is given today. Otherwise the day is the same sum that
// ScheduleRepetition keeps equal to the scheduled day.
int TDatabase::GetNextRepetitionDayNo(int ElementNo)
{
    TItemInfo record;
    GetItemInfo(ElementNo, record);
    if (record.LastRepetition <= 0)
        return Today();
    return record.LastRepetition + record.Interval;
}

int TDatabase::GetLastRepetitionDayNo(int ElementNo)
{
    try {
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        return record.LastRepetition;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error retrieving the last repetition day number"), &e);
        return 0;
    }
}

// Returns 0 on failure, which is also a possible stored interval, so the result alone does not
// show that an error occurred.
int TDatabase::GetElementInterval(int ElementNo)
{
    try {
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        return record.Interval;
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot get the interval of ") + ElementDescription(ElementNo));
        return 0;
    }
}
