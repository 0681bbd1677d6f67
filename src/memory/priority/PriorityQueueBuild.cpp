/*
 * Ranks the elements of the open collection into its priority queue by two routes. The first reads
 * the element records in stretches, scores each one, sorts the element numbers in memory and only
 * then touches the queue. The second fills the queue in reverse element order at once and then
 * moves the memorized elements one after another, so each move works on the result of the moves
 * before it. Both size the queue to the number of elements they keep and show a progress box.
 */
#include "memory/priority/PriorityQueueBuild.h"

#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "database/Database.h"
#include "database/elements/ItemInfo.h"
#include "memory/MemoryServices.h"
#include "memory/priority/Priority.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

// A memorized item with fi 10, interval 100, 5 repetitions and no postpones has s = (7 / 17)^2,
// about 0.16955, and scores 100,000 - 16,955 + 75 + 100 = 83,220.
int64_t PriorityGenerationScore(const TItemInfo &record, int fi)
{
    const bool item = record.EType == etItem;
    // An interval of 0 counts as a very long one: it adds 10,000 to an item and takes 20,000 from
    // any other element.
    const double interval = record.Interval == 0 ? 10000.0 : double(record.Interval);
    // The floor of 1.01 keeps the square root below from getting a negative argument, which would
    // turn the score into NaN.
    const double aFactor = std::max(record.AF.ToDouble(), 1.01);
    const double s = item ? std::pow((fi - 3) / 17.0, 2) : std::sqrt((aFactor - 1.01) / 0.99);
    double score = 100000 - 100000 * s + record.RecentPostpones + 15.0 * record.Repetitions;
    score += item ? interval : -2 * interval;
    if (record.EStatus != esMemorized)
        score -= 200000;
    if (!item)
        score -= 3200;
    return Round(score);
}

// Scores and deletion marks are held in two vectors indexed by element - 1. An exception while
// reading or sorting therefore leaves the existing queue as it was, because the queue is first
// changed after the sort.
void GeneratePriorityQueue()
{
    TDatabase *db = Database();
    if (!db)
        return;
    std::unique_ptr<TProgressBox> box;
    try {
        const int count = db->ItemInfoSize();
        box = std::make_unique<TProgressBox>();
        box->Show(QStringLiteral("Upgrading Quorvalen: Generating Priority Queue"), count);
        // The scores stay in memory: nothing under temp/ is read or written.
        std::vector<int64_t> scores(size_t(std::max(count, 0)), 0);
        std::vector<bool> deleted(scores.size(), false);
        bool opened = false;
        // The same flag goes to the open and the close call. The inner catch closes and rethrows,
        // so the file is already dealt with when the outer handler shows the message.
        db->OpenItemInfoFile(opened);
        try {
            constexpr int Stretch = 4096;
            bool broken = false;
            for (int from = 1; from <= count && !broken; from += Stretch) {
                const int n = std::min(Stretch, count - from + 1);
                // Records count from 0 in the file and elements from 1. With 5,000 elements the
                // first pass reads 4,096 records from record 0 and the second 904 from record
                // 4,096.
                const QByteArray bytes = db->ItemInfoFile.ReadRecords(int64_t(from) - 1, n);
                // The division drops a partly read record. Elements past the whole records are
                // fetched one by one through GetItemInfo.
                const int got = int(bytes.size() / ItemInfoRecordSize);
                for (int i = 0; i < n; ++i) {
                    const int element = from + i;
                    TItemInfo record;
                    if (i < got)
                        record.Read(QByteArray::fromRawData(bytes.constData() + qsizetype(i) * ItemInfoRecordSize,
                                                            ItemInfoRecordSize));
                    else
                        db->GetItemInfo(element, record);
                    if (record.EStatus == esDeleted) {
                        deleted[size_t(element - 1)] = true;
                        scores[size_t(element - 1)] = -1000000;
                    } else {
                        scores[size_t(element - 1)] = PriorityGenerationScore(record, db->GetFI(record.FI));
                    }
                    // The break leaves only the inner loop, so broken is needed to stop the outer
                    // one as well.
                    if (element % 100 == 0) {
                        box->ShowDone(element);
                        if (box->Break()) {
                            broken = true;
                            break;
                        }
                    }
                }
            }
        } catch (...) {
            db->CloseItemInfoFile(opened);
            throw;
        }
        db->CloseItemInfoFile(opened);
        // The largest score first; equal scores in element order.
        std::vector<int32_t> order;
        order.reserve(scores.size());
        for (int element = 1; element <= count; ++element)
            if (!deleted[size_t(element - 1)])
                order.push_back(element);
        // The element number as tie-breaker makes the result fully determined, since std::sort
        // does not keep equal entries in their former order.
        std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            const int64_t sa = scores[size_t(a - 1)], sb = scores[size_t(b - 1)];
            return sa != sb ? sa > sb : a < b;
        });
        // Without an open queue, a temporary one on the collection's priority path takes the order
        // and is destroyed with this block; db->PQueue stays null.
        std::unique_ptr<TQueue> own;
        TQueue *queue = db->PQueue.get();
        if (!queue) {
            own = std::make_unique<TQueue>(db->GetPriorityPath(), OnDisk);
            queue = own.get();
        }
        queue->Clear(false);
        queue->Resize(int(order.size()));
        for (size_t i = 0; i < order.size(); ++i)
            queue->SetItem(int(i) + 1, order[i]);
        queue->ForceSave();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error generating the priority queue"), &e);
    }
}

// Works directly on the open queue, and the moves follow ascending element numbers. Elements that
// are not memorized are not moved themselves and shift only as others pass them.
void RestorePriorityQueueFromHistory()
{
    TDatabase *db = Database();
    if (!db || !db->PQueue)
        return;
    if (AskYesNoCancel(QStringLiteral("Do you want to compute an older version of the priority queue?\r\n"
                                      "This process may take a few minutes and it cannot be interrupted!")) != mrYes)
        return;
    TQueue &queue = *db->PQueue;
    const int count = db->ItemInfoSize();
    TProgressBox box;
    // The first fill counts as one share and the second pass as fifty. With 1,000 elements the
    // total is 51,000, and element 500 shows 1,000 + 25,000 = 26,000.
    box.Show(QStringLiteral("Restoring priority queue"), int64_t(51) * count);
    bool itemsOpened = false;
    db->OpenItemInfoFile(itemsOpened);
    TRepHistoryFileScope history;
    try {
        // Every accepted element, the highest number first.
        std::vector<int32_t> order;
        for (int element = count; element >= 1; --element)
            if (db->CorrectElement(element))
                order.push_back(element);
        queue.Clear(false);
        queue.Resize(int(order.size()));
        for (size_t i = 0; i < order.size(); ++i)
            queue.SetItem(int(i) + 1, order[i]);
        queue.Save();
        box.ShowDone(count);
        for (int element = 1; element <= count; ++element) {
            TItemInfo record;
            db->GetItemInfo(element, record);
            if (record.EStatus != esMemorized)
                continue;
            SetElementPriority(element, 50);
            TRepHistRecord last;
            // The recorded position is taken as a share of the present queue: position 200 of
            // 1,000 gives 20 %. If any of the tests fails, the element stays at the 50 % just set.
            if (record.RepHistPtr > 0 && ReadRepetitionRecord(record.RepHistPtr, last) && last.PriorityPos >= 1)
                SetElementPriority(element, double(last.PriorityPos) / queue.Size * 100);
            if (element % 100 == 0)
                box.ShowDone(int64_t(count) + int64_t(50) * element);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error restoring the priority queue"), &e);
    }
    // Also reached after an error, because the handler above does not rethrow.
    db->CloseItemInfoFile(itemsOpened);
}
