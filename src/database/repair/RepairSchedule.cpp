// The repair of the learning-process files after the element records have
// been corrected: the priority queue, the workload (info/workload.dat), the
// pending queue, the header's oldest scheduled day and its distributions.
#include "database/repair/RepairDatabase.h"

#include "core/text/DateText.h"
#include "core/Messages.h"
#include "database/FileScopes.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

// Starts a continuation line inside a report: a new line indented by three spaces, so that the
// detail stands under its heading.
const QString Indent = QStringLiteral("\r\n   ");

QString num(int64_t n)
{
    return QString::number(n);
}

// The two counts at the start of a workload day record.
struct TDayCounts {
    // Both counts are 16 bits wide, as in the file. Adding them gives an int, so 40000 items and
    // 30000 topics sum to 70000 and do not wrap.
    uint16_t Items = 0, Topics = 0;
};

// Items stand in bytes 0-1 and topics in bytes 2-3, low byte first: 05 00 02 00 reads as 5 items
// and 2 topics. The record must hold at least four bytes; the length is not tested here.
TDayCounts readCounts(const QByteArray &record)
{
    return {GetLE<uint16_t>(record.constData()), GetLE<uint16_t>(record.constData() + 2)};
}

// Reports the categories in which the rebuilt counts differ from the saved ones and changes
// neither array. The saved array comes first in the call: swapping the two would exchange
// "reported" and "found" in the messages.
template <size_t N>
void compareDistribution(TRDatabase &db, const std::array<uint16_t, N> &saved, const std::array<uint16_t, N> &rebuilt,
                         const QString &text, const QString &label)
{
    for (size_t i = 0; i < N; ++i) {
        // A rebuilt count of 60000 or more is passed over even if it differs. Categories are
        // numbered from 1 in the report, so index 0 is shown as category 1.
        if (rebuilt[i] != saved[i] && rebuilt[i] < 60000)
            db.Report(text + num(int64_t(i) + 1) + Indent + label + QStringLiteral(" reported: ") + num(saved[i])
                      + Indent + label + QStringLiteral(" found:    ") + num(rebuilt[i]));
    }
}

} // namespace

// ---- Distributions ----

void TRDatabase::SaveDistributions()
{
    TDataRecord &h = DataRecord;
    // std::exchange copies the header's distribution out and leaves zeros behind, so that a
    // recount starts from nothing. The Old... copies serve RestoreDistributions and
    // VerifyDistributions; a second call before those would overwrite them with whatever the
    // header holds by then.
    OldAFactorDistribution = std::exchange(h.AFactorDistribution, {});
    OldTopicAFactorDistribution = std::exchange(h.TopicAFactorDistribution, {});
    OldIntervalDistribution = std::exchange(h.IntervalDistribution, {});
    OldTopicIntervalDistribution = std::exchange(h.TopicIntervalDistribution, {});
    OldRepetitionsDistribution = std::exchange(h.RepetitionsDistribution, {});
    OldTopicRepetitionsDistribution = std::exchange(h.TopicRepetitionsDistribution, {});
    OldLapsesDistribution = std::exchange(h.LapsesDistribution, {});
}

// Puts back the copies taken by SaveDistributions and drops what has been counted in the header
// since. It needs that call first, and it changes the header in memory without writing it to disk
// here.
void TRDatabase::RestoreDistributions()
{
    try {
        TDataRecord &h = DataRecord;
        h.AFactorDistribution = OldAFactorDistribution;
        h.TopicAFactorDistribution = OldTopicAFactorDistribution;
        h.IntervalDistribution = OldIntervalDistribution;
        h.TopicIntervalDistribution = OldTopicIntervalDistribution;
        h.RepetitionsDistribution = OldRepetitionsDistribution;
        h.TopicRepetitionsDistribution = OldTopicRepetitionsDistribution;
        h.LapsesDistribution = OldLapsesDistribution;
    } catch (...) {
        ErrorMsg(QStringLiteral("Error restoring distributions"));
    }
}

// Compares the header's present distributions with the copies from SaveDistributions, so it
// belongs after the recount. It just reports: the header keeps the recounted values.
void TRDatabase::VerifyDistributions()
{
    try {
        Note(QStringLiteral("Verifying A-Factor, Lapses and Repetitions distributions"));
        const TDataRecord &h = DataRecord;
        const QString items = QStringLiteral("Items"), topics = QStringLiteral("Topics");
        compareDistribution(*this, OldAFactorDistribution, h.AFactorDistribution,
                            QStringLiteral("A-Factor distribution discrepancy in category "), items);
        compareDistribution(*this, OldTopicAFactorDistribution, h.TopicAFactorDistribution,
                            QStringLiteral("Topic A-Factor distribution discrepancy in category "), topics);
        compareDistribution(*this, OldIntervalDistribution, h.IntervalDistribution,
                            QStringLiteral("Item interval distribution discrepancy in category "), items);
        compareDistribution(*this, OldTopicIntervalDistribution, h.TopicIntervalDistribution,
                            QStringLiteral("Topic interval distribution discrepancy in category "), topics);
        compareDistribution(*this, OldRepetitionsDistribution, h.RepetitionsDistribution,
                            QStringLiteral("Repetition distribution discrepancy in category "), items);
        compareDistribution(*this, OldTopicRepetitionsDistribution, h.TopicRepetitionsDistribution,
                            QStringLiteral("Topic review distribution discrepancy in category "), topics);
        compareDistribution(*this, OldLapsesDistribution, h.LapsesDistribution,
                            QStringLiteral("Lapses distribution discrepancy in category "), items);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying statistical distributions"), &e);
    }
}

// ---- The priority queue ----

void TRDatabase::VerifyPriorityQueue()
{
    try {
        if (!PQueue)
            return;
        TQueue &q = *PQueue;
        Note(QStringLiteral("Verifying the priority queue of ") + FormatThousands(q.Size) + QStringLiteral(" elements"));
        // The flags are stored by element number less one. The list is extended to the whole
        // collection before the tests below use it; added entries carry no marks.
        if (Flags.size() < size_t(DBSize))
            Flags.resize(size_t(DBSize), 0u);
        bool changed = false;
        // Bad entries are set to zero and not taken out at once, so that the positions do not
        // shift under the loop. CleanZeros follows when the loop is done.
        for (int k = 1; k <= q.Size; ++k) {
            const int e = q.GetItem(k);
            // The range comes first, because the flag tests after it need a valid element number.
            if (e <= 0 || e > DBSize) {
                Report(QStringLiteral("Wrong element in the priority queue: #") + num(e));
                q.SetItem(k, 0);
                changed = true;
            } else if (TestFlag(e, rfInPriority)) {
                Report(QStringLiteral("Extra copy of Element #") + num(e) + QStringLiteral(" found in the priority queue"));
                q.SetItem(k, 0);
                changed = true;
            } else if (TestFlag(e, rfDeleted)) {
                Report(QStringLiteral("Deleted Element #") + num(e) + QStringLiteral(" found in the priority queue"));
                q.SetItem(k, 0);
                changed = true;
            } else {
                SetFlag(e, rfInPriority);
            }
        }
        if (changed)
            q.CleanZeros();
        // Missing elements go to the top, each ahead of the ones before it.
        std::vector<int> missing;
        for (int e = 1; e <= DBSize; ++e) {
            if (!TestFlag(e, rfInPriority) && !TestFlag(e, rfDeleted)) {
                Report(QStringLiteral("Element #") + num(e) + QStringLiteral(" missing from the priority queue"));
                missing.push_back(e);
                SetFlag(e, rfInPriority);
            }
        }
        if (!missing.empty()) {
            // The missing elements are taken in reverse: with 3 and 7 missing from a queue of 5, 9
            // the new order is 7, 3, 5, 9.
            std::vector<int32_t> order(missing.rbegin(), missing.rend());
            for (int k = 1; k <= q.Size; ++k)
                order.push_back(q.GetItem(k));
            // The old entries must already be in the order list, since the queue is emptied here
            // and filled again from position 1.
            q.Clear(false);
            for (size_t i = 0; i < order.size(); ++i)
                q.SetItem(int(i) + 1, order[i]);
            changed = true;
        }
        if (changed)
            q.Save();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying priority queue"), &e);
    }
}

// ---- The schedule ----

void TRDatabase::RecoverSchedule()
{
    try {
        // Keeps the workload file open over both checks. VerifyWorkload enters the same scope
        // again, so the scope has to bear nesting.
        TBurdenScope burden(*this);
        VerifyWorkload();
        // A stop during the workload check leaves the pending queue as it is.
        if (!Quit)
            VerifyPendingQueue();
    } catch (...) {
        ErrorMsg(QStringLiteral("Error recovering the schedule"));
    }
}

// Works in three steps: brings the oldest day into range, moves it back to the first day that
// holds work, then compares the days from there on with the counts taken from the element records.
// Counts must be filled beforehand. Where the two differ the element records win and the file is
// rewritten. Days past the end of the file are left to AddMissingWorkloadDays.
void TRDatabase::VerifyWorkload()
{
    try {
        TBurdenScope burden(*this);
        TDataRecord &h = DataRecord;
        Done += double(DBSize) * 0.01;
        Note(QStringLiteral("Verifying repetition schedule (Workload.dat and ElementInfo.dat)"));
        // Days count from 1 and day d is record d - 1, so a zero here would lead the loops below
        // to record -1.
        if (h.OldestLastDay == 0)
            h.OldestLastDay = 1;
        const int64_t count = BurdenFile.RecordCount();
        const int today = Today();
        // The oldest day may stand one past the last record: with 100 records, 101 is accepted,
        // while 102 is reported and replaced by today.
        if (count < int64_t(h.OldestLastDay) - 1) {
            Report(QStringLiteral("Wrong Last Day value: ") + num(h.OldestLastDay) + Indent
                   + QStringLiteral("Furthest day recorded in Workload.dat is ") + num(count));
            h.OldestLastDay = uint16_t(std::max(today, 1));
        }
        // The counts are narrowed to the 16 bits the file uses, so that both sides are compared in
        // the same width.
        auto expected = [this](int d) {
            return TDayCounts{uint16_t(Counts.OnDay(Counts.ItemDays, d)), uint16_t(Counts.OnDay(Counts.TopicDays, d))};
        };
        // A day before the oldest day that holds repetitions, in the file or
        // by the element records, moves the oldest day back to it.
        for (int d = 1; d < h.OldestLastDay && d <= count; ++d) {
            const TDayCounts c = readCounts(BurdenFile.ReadRecord(d - 1));
            const TDayCounts e = expected(d);
            const int inFile = c.Items + c.Topics, scheduled = e.Items + e.Topics;
            if (inFile != 0 || scheduled != 0) {
                Report(QStringLiteral("Non-zero burden before last repetition date") + Indent + QStringLiteral("Date: ")
                       + ShortDate(d) + Indent + QStringLiteral("Last: ") + ShortDate(h.OldestLastDay) + Indent
                       + QStringLiteral("Elements: ") + num(inFile != 0 ? inFile : scheduled));
                // Set after the report, which still prints the former date.
                h.OldestLastDay = uint16_t(d);
                break;
            }
        }
        BurdenSize = int32_t(count);
        for (int d = h.OldestLastDay; d <= BurdenSize; ++d) {
            // The argument is true on every thousandth day, so the more costly look at the waiting
            // input is taken rarely while the test itself runs daily.
            if (Cancelled(d % 1000 == 0))
                break;
            QByteArray record = BurdenFile.ReadRecord(d - 1);
            const TDayCounts c = readCounts(record);
            const TDayCounts e = expected(d);
            // In these reports "Expected" is the count from the file and "Found" the count from
            // the element records, which is the one written back.
            if (c.Items != e.Items)
                Report(QStringLiteral("Wrong item count on ") + ShortDate(d) + QStringLiteral(" (Day #") + num(d)
                       + QStringLiteral(")") + Indent + QStringLiteral("Expected: ") + num(c.Items) + Indent
                       + QStringLiteral("Found: ") + num(e.Items));
            if (c.Topics != e.Topics)
                Report(QStringLiteral("Wrong topic count on ") + ShortDate(d) + QStringLiteral(" (Day #") + num(d)
                       + QStringLiteral(")") + Indent + QStringLiteral("Expected: ") + num(c.Topics) + Indent
                       + QStringLiteral("Found: ") + num(e.Topics));
            if (c.Items != e.Items || c.Topics != e.Topics) {
                // The first four bytes are replaced in the record as it was read, so anything
                // behind them is kept.
                PutLE<uint16_t>(record.data(), e.Items);
                PutLE<uint16_t>(record.data() + 2, e.Topics);
                BurdenFile.WriteRecord(d - 1, record);
            }
        }
    } catch (...) {
        ErrorMsg(QStringLiteral("Error verifying scheduled elements"));
    }
}

// Compares the queue with the element records. A dismissed element found in the queue becomes
// pending again, while a memorized or deleted one leaves the queue. Removals wait until the loop
// is over, because taking an entry out during it would shift the positions still to be read.
void TRDatabase::VerifyPendingQueue()
{
    try {
        if (!Pending)
            return;
        TRecordsScope records(*this);
        Note(QStringLiteral("Verifying pending queue (Intact.dat)"));
        std::vector<int> wrong;
        for (int k = 1; k <= Pending->Size; ++k) {
            const int e = Pending->GetItem(k);
            if (e > DBSize || e <= 0) {
                Report(QStringLiteral("Wrong element in the pending queue: ") + num(e));
                wrong.push_back(e);
                continue;
            }
            // An element already marked pending agrees with the queue, which saves reading its
            // record.
            if (!TestFlag(e, rfPending)) {
                TItemInfo r = Record(e);
                if (r.EStatus == esDismissed) {
                    r.EStatus = esPending;
                    PutRecord(e, r);
                    // The record, the dismissed count and the flags change together. If the same
                    // element comes up again in the queue, it is found with rfPending set and does
                    // not lower the count a second time.
                    --Counts.Dismissed;
                    Flags[size_t(e) - 1] = (Flags[size_t(e) - 1] & ~uint32_t(rfDismissed)) | rfPending;
                } else if (r.EStatus == esMemorized || r.EStatus == esDeleted) {
                    wrong.push_back(e);
                    Report(QStringLiteral("Deleted/Memorized element #") + num(e) + QStringLiteral(" in the pending queue"));
                }
            }
            SetFlag(e, rfInPending);
        }
        if (!wrong.empty()) {
            Report(num(int64_t(wrong.size())) + QStringLiteral(" wrong elements in the pending queue"));
            // A wrong element that stood in the queue twice is listed twice, so Remove is called
            // once for each of its entries.
            for (int e : wrong) {
                Report(QStringLiteral("Removing element #") + num(e) + QStringLiteral(" from the pending queue"));
                Pending->Remove(e);
            }
        }
    } catch (...) {
        ErrorMsg(QStringLiteral("Error verifying pending queue"));
    }
}

// Sets the oldest day to the first day in the file with a non-zero count. If the file has no such
// day, the header is left unchanged.
void TRDatabase::CorrectOldestLastDay()
{
    try {
        TBurdenScope burden(*this);
        const int64_t count = BurdenFile.RecordCount();
        for (int d = 1; d <= count; ++d) {
            const TDayCounts c = readCounts(BurdenFile.ReadRecord(d - 1));
            if (c.Items + c.Topics == 0)
                continue;
            // Just a day that is too late is reported. With day 55 the first in use, a header
            // value of 60 gives a report, while 40 is moved up to 55 silently.
            if (DataRecord.OldestLastDay > d)
                Report(QStringLiteral("Wrong date of the last day of repetitions") + Indent + QStringLiteral("Expected: ")
                       + ShortDate(DataRecord.OldestLastDay) + Indent + QStringLiteral("Found:    ") + ShortDate(d));
            DataRecord.OldestLastDay = uint16_t(d);
            return;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot correct the last day of the repetition schedule"), &e);
    }
}

// ---- Days past the end of the workload file ----

void TRDatabase::AddMissingWorkloadDays()
{
    try {
        TBurdenScope burden(*this);
        // The lists are indexed by day, so the longer one's size less one is the last day to look
        // at. With both empty this is -1 and the loop does not run. OnDay is also asked for days
        // beyond the shorter list.
        const int lastDay = int(std::max(Counts.ItemDays.size(), Counts.TopicDays.size())) - 1;
        for (int d = int(BurdenFile.RecordCount()) + 1; d <= lastDay; ++d) {
            const int items = Counts.OnDay(Counts.ItemDays, d), topics = Counts.OnDay(Counts.TopicDays, d);
            if (items + topics == 0)
                continue;
            Report(QStringLiteral("Missing workload of ") + ShortDate(d) + QStringLiteral(" (Day #") + num(d)
                   + QStringLiteral(")") + Indent + QStringLiteral("Items: ") + num(items) + Indent
                   + QStringLiteral("Topics: ") + num(topics));
            // Empty days are written just when a later day needs them, so the file has no gaps:
            // with 10 records and work on day 14, records 10 to 12 are filled with zeros and day
            // 14 becomes record 13.
            for (int64_t n = BurdenFile.RecordCount(); n < d - 1; ++n)
                BurdenFile.WriteRecord(n, QByteArray(BurdenRecordSize, '\0'));
            QByteArray record(BurdenRecordSize, '\0');
            PutLE<uint16_t>(record.data(), uint16_t(items));
            PutLE<uint16_t>(record.data() + 2, uint16_t(topics));
            BurdenFile.WriteRecord(d - 1, record);
        }
        // The file may have grown, so the day count kept in memory is taken from it again.
        BurdenSize = int32_t(BurdenFile.RecordCount());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding missing workload days"), &e);
    }
}

// ---- Today's outstanding queues ----

void TRDatabase::VerifyOutstandingQueues()
{
    try {
        // The three queues are checked against each other, so nothing is done unless all of them
        // exist.
        if (!Outstanding || !OutstandingItems || !OutstandingTopics)
            return;
        Note(QStringLiteral("Verifying today's outstanding queues"));
        TRecordsScope records(*this);
        const int today = Today();
        // 1: a memorized item due today, 2: another memorized element due
        // today, 0: anything else.
        auto dueKind = [&](int e) {
            // Besides the collection's own range, the element must have a record in the file
            // before it can be read.
            if (e < 1 || e > DBSize || e > ItemInfoFile.RecordCount())
                return 0;
            const TItemInfo r = Record(e);
            // Overdue elements count as due: last repetition on day 100 with an interval of 7 is
            // due from day 107 on.
            if (r.EStatus != esMemorized || int(r.LastRepetition) + int(r.Interval) > today)
                return 0;
            return r.EType == etItem ? 1 : 2;
        };
        bool changed = false;
        // Collects what the two typed queues keep; the whole queue is then measured against it.
        std::unordered_set<int> kept;
        // Keeps the queue's elements that pass, each once, in their order.
        auto filter = [&](TQueue &queue, auto passes) {
            std::vector<int32_t> order;
            std::unordered_set<int> seen;
            for (int p = 1; p <= queue.Size; ++p) {
                const int e = queue.GetItem(p);
                // A repeated entry is dropped without a report. This test must come before passes,
                // whose insertion into kept would fail for a second entry and report a due element
                // as not due.
                if (!seen.insert(e).second)
                    continue;
                if (passes(e))
                    order.push_back(e);
                else
                    Report(QStringLiteral("Element #") + num(e)
                           + QStringLiteral(" is not due today: removed from the outstanding queue"));
            }
            // The new list is a part of the old one in the same order, so equal sizes mean that
            // nothing was dropped.
            if (int(order.size()) == queue.Size)
                return;
            queue.Clear(false);
            for (size_t i = 0; i < order.size(); ++i)
                queue.SetItem(int(i) + 1, order[i]);
            changed = true;
        };
        // The element enters kept only if it is due and of the right kind, because the insertion
        // stands behind the &&.
        filter(*OutstandingItems, [&](int e) { return dueKind(e) == 1 && kept.insert(e).second; });
        filter(*OutstandingTopics, [&](int e) { return dueKind(e) == 2 && kept.insert(e).second; });
        // Must follow the two typed queues, which fill kept. With items 4, 8, topic 6 and a whole
        // queue of 8, 3, 6, this drops 3 and the loop below adds 4.
        filter(*Outstanding, [&](int e) { return kept.count(e) != 0; });
        // Every element of the two typed queues stands in the whole one.
        for (TQueue *typed : {OutstandingItems.get(), OutstandingTopics.get()})
            for (int p = 1; p <= typed->Size; ++p)
                if (!Outstanding->InQueue(typed->GetItem(p))) {
                    Report(QStringLiteral("Element #") + num(typed->GetItem(p))
                           + QStringLiteral(" missing from the outstanding queue"));
                    Outstanding->Add(typed->GetItem(p), Unique);
                    changed = true;
                }
        if (changed)
            SaveOutstanding();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying the outstanding queues"), &e);
    }
}
