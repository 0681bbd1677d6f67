// The order of the day's outstanding repetitions: priority, randomisation and
// the share of topics.
#include "memory/scheduling/RepetitionSort.h"

#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/numeric/HeapSort.h"
#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/learning/SubsetFiles.h"
#include "memory/MemoryServices.h"
#include "memory/priority/Priority.h"
#include "platform/Rounding.h"

#include <QSet>
#include <cmath>

namespace {

// The remaining elements of a sequence being drawn: the k-th remaining one
// found and taken in logarithmic time (a Fenwick tree of counts).
class TRemaining {
public:
    // The tree is built in linear time: a node's count is final when the loop reaches it, and is
    // then added to its parent i + (i & -i). For n = 5, nodes 1 to 5 end up holding 1, 2, 1, 4, 1.
    explicit TRemaining(int n) : FTree(size_t(n) + 1, 0), FCount(n)
    {
        for (int i = 1; i <= n; ++i) {
            FTree[size_t(i)] += 1;
            if (const int parent = i + (i & -i); parent <= n)
                FTree[size_t(parent)] += FTree[size_t(i)];
        }
        // FStep becomes the largest power of two not above n, where the descent in Take begins;
        // for n = 5 it is 4.
        FStep = 1;
        while (FStep * 2 <= n)
            FStep *= 2;
    }
    int Count() const { return FCount; }
    // Takes the k-th remaining position (1-based) and returns it.
    int Take(int k)
    {
        // The descent steps over blocks that hold fewer than k elements and takes their count off
        // k, so pos ends just before the wanted position. With five untouched elements, Take(5)
        // steps over node 4 (k becomes 1), finds node 6 out of range and stops before node 5, so 5
        // is returned. The caller must keep k within 1..Count().
        int pos = 0;
        for (int step = FStep; step > 0; step /= 2) {
            const int next = pos + step;
            if (next < int(FTree.size()) && FTree[size_t(next)] < k) {
                pos = next;
                k -= FTree[size_t(next)];
            }
        }
        const int found = pos + 1;
        // Every node whose block covers the taken position loses one, so later searches pass over
        // it.
        for (int i = found; i < int(FTree.size()); i += i & -i)
            FTree[size_t(i)] -= 1;
        --FCount;
        return found;
    }

private:
    std::vector<int> FTree;
    int FCount = 0;
    int FStep = 1;
};

const QString Learning = QStringLiteral("Learning");
const QString Mercy = QStringLiteral("Mercy");

} // namespace

double RandomizationFromPosition(int position)
{
    if (position >= 100)
        return 1000;
    if (position <= 0)
        return 0.001;
    // The square root gives the low positions a finer scale, and two straight lines meet at s =
    // 0.5. Position 1 gives s = 0.1 and 0.6, position 25 gives 1 from the lower line, and position
    // 81 gives s = 0.9 and 0.4 x 38 + 1 = 16.2.
    const double s = std::sqrt(position / 100.0);
    return s > 0.5 ? (s - 0.5) * 19 * 2 + 1 : s * 0.5 * 2 + 0.5;
}

int PositionFromRandomization(double randomization)
{
    // Values beyond the curve's range of 0.5 to 20 go to the ends, so the special values 1000 and
    // 0.001 come back as positions 100 and 0.
    if (randomization >= 20)
        return 100;
    if (randomization <= 0.5)
        return 0;
    // Undoes the two lines and then the root: 16.2 gives 15.2 / 38 + 0.5 = 0.9, and 0.81 x 100 is
    // position 81. The constants must change together with those in RandomizationFromPosition.
    const double b = randomization <= 1 ? randomization - 0.5 : (randomization - 1) / 38 + 0.5;
    return int(Round(b * b * 100));
}

std::vector<int32_t> RandomizedSequence(const std::vector<int32_t> &sorted, double randomization)
{
    const int k = int(sorted.size());
    std::vector<int32_t> sequence;
    sequence.reserve(sorted.size());
    TRemaining remaining(k);
    // A small randomisation makes a large exponent, which presses numbers below 1 towards 0 and so
    // keeps the order; a large one makes the exponent nearly 0 and the same powers nearly 1.
    const double power = 1 / randomization;
    for (int i = 1; i <= k; ++i) {
        // x grows from 0 towards 1, so later picks leave the order more readily. With
        // randomisation 1 and four elements, the third pick has x = 0.5 and takes a random
        // position about half the time.
        const double x = double(i - 1) / k;
        const double r = Random();
        int position = 1;
        if (r < std::pow(x, power)) {
            const double r1 = Random();
            const double r2 = Random();
            const int n = remaining.Count();
            // r2 spreads the pick over the n remaining elements and the power of r1 pulls it to
            // the front. With r1 = r2 = 0.5, n = 8 and randomisation 1, the product is 2 and the
            // position 3. The clamp keeps the result within what Take accepts.
            position = std::clamp(int(std::trunc(r2 * n * std::pow(r1, power))) + 1, 1, n);
        }
        sequence.push_back(sorted[size_t(remaining.Take(position) - 1)]);
    }
    return sequence;
}

std::vector<int32_t> MergeSequences(const std::vector<int32_t> &items, const std::vector<int32_t> &topics,
                                    double topicProportion)
{
    const size_t total = items.size() + topics.size();
    std::vector<int32_t> merged;
    merged.reserve(total);
    size_t a = 0, b = 0;
    for (size_t step = 0; step < total; ++step) {
        // The test asks what the share of items would be if a topic came next. With 25 % topics
        // the limit is 0.75: 0, 1/2 and 2/3 lie below it and give three items, then 3/4 does not
        // and gives a topic.
        bool item = double(a) / double(a + b + 1) < 1 - topicProportion / 100;
        if (item)
            ++a;
        else
            ++b;
        // An exhausted side may be counted past its end, but the step then passes to the other
        // side, whose own counter still rises by one. Each step therefore adds one element until
        // both sequences are used up.
        if (item && a > items.size()) {
            item = false;
            ++b;
        }
        if (!item && b > topics.size()) {
            item = true;
            ++a;
        }
        if (item && a <= items.size())
            merged.push_back(items[a - 1]);
        else if (!item && b <= topics.size())
            merged.push_back(topics[b - 1]);
    }
    return merged;
}

int32_t PrioritySortKey(double priority)
{
    // Four decimals of the percentage survive in the integer key: 0 % gives 1,000,000, 12.5 %
    // gives 875,000 and 100 % gives 0.
    return int32_t(Round((100 - priority) * 10000));
}

void SortByKeys(std::vector<int32_t> &elements, std::vector<int32_t> &keys)
{
    if (elements.size() < 2 || keys.size() != elements.size())
        return;
    // HeapSort reaches the data through these shared callbacks, with positions counted from 1. Put
    // moves an element and its key together, so the two vectors stay parallel. The callbacks refer
    // to this call's vectors and are cleared once the sort is done; sorts must not overlap.
    HeapSortGetKey = [&keys](int p) { return keys[size_t(p - 1)]; };
    HeapSortGetItem = [&elements](int p) { return elements[size_t(p - 1)]; };
    HeapSortPut = [&](int32_t item, int32_t key, int p) {
        elements[size_t(p - 1)] = item;
        keys[size_t(p - 1)] = key;
    };
    HeapSort(int(elements.size()));
    HeapSortGetKey = nullptr;
    HeapSortGetItem = nullptr;
    HeapSortPut = nullptr;
}

namespace {

void replaceQueue(TQueue &queue, const std::vector<int32_t> &elements)
{
    queue.Clear(false);
    for (size_t i = 0; i < elements.size(); ++i)
        queue.SetItem(int(i) + 1, elements[i]);
}

} // namespace

void SortRepetitionsWith(bool useCurrent, double itemRandomization, double topicRandomization,
                         double topicProportion)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    try {
        // The source: the outstanding queue with its item part, or review.sub
        // with the items among its elements.
        std::unique_ptr<TQueue> loaded, loadedItems;
        // These two only point at the queues; the database or the unique pointers above own them,
        // so the loaded queues live until the end of the try block.
        TQueue *source = nullptr;
        TQueue *itemList = nullptr;
        const QString reviewFile = db->GetSubsetPath() + QStringLiteral("/review.sub");
        if (useCurrent) {
            source = db->Outstanding.get();
            itemList = db->OutstandingItems.get();
        } else {
            loaded = std::make_unique<TQueue>(QString(), InMemory);
            ReadSubsetIntoQueue(reviewFile, *loaded);
            loadedItems = std::make_unique<TQueue>(QString(), InMemory);
            db->SelectQueueItems(*loaded, *loadedItems);
            source = loaded.get();
            itemList = loadedItems.get();
        }
        // Fewer than two elements need no sorting, and the day is then not recorded as sorted
        // either.
        if (!source || source->Size < 2)
            return;
        TWaitCursor wait;
        TRecordsScope records(*db);
        QSet<int32_t> itemSet;
        if (itemList)
            for (int p = 1; p <= itemList->Size; ++p)
                itemSet.insert(itemList->GetItem(p));
        // The new order is built aside; the source changes only once it is
        // complete, so a failure leaves the day's queue as it was.
        std::vector<int32_t> items, topics, itemKeys, topicKeys;
        for (int p = 1; p <= source->Size; ++p) {
            const int32_t element = source->GetItem(p);
            // A deleted element is given 100 % without looking up its priority, which puts it at
            // the end of its sorted part.
            const double priority = db->IsDeleted(element) ? 100 : GetElementPriority(element);
            if (itemSet.contains(element)) {
                items.push_back(element);
                itemKeys.push_back(PrioritySortKey(priority));
            } else {
                topics.push_back(element);
                topicKeys.push_back(PrioritySortKey(priority));
            }
        }
        SortByKeys(items, itemKeys);
        SortByKeys(topics, topicKeys);
        const std::vector<int32_t> merged = MergeSequences(RandomizedSequence(items, itemRandomization),
                                                           RandomizedSequence(topics, topicRandomization),
                                                           topicProportion);
        if (useCurrent) {
            // The part queues receive the plain priority order; randomisation and merging affect
            // just the main queue.
            if (db->OutstandingItems)
                replaceQueue(*db->OutstandingItems, items);
            if (db->OutstandingTopics)
                replaceQueue(*db->OutstandingTopics, topics);
            replaceQueue(*source, merged);
            db->SaveOutstanding();
            // Recorded after the queues have been saved, so an exception while saving leaves the
            // earlier day in place.
            db->LastAutoSort = uint16_t(db->Today());
            if (db->INIFile) {
                db->INIFile->WriteInteger(Learning, QStringLiteral("Last Auto-sort"), db->LastAutoSort);
                db->INIFile->UpdateFile();
            }
        } else {
            replaceQueue(*source, merged);
            source->SaveToFile(reviewFile);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error sorting repetitions"), &e);
    }
}

void TMemoryModelServices::SortRepetitions(bool automatic, double itemSorting, double topicSorting,
                                      double topicProportion)
{
    SortRepetitionsWith(automatic, itemSorting, topicSorting, topicProportion);
}

// ---- Mercy criteria ----

TMercyCriteriaSettings CurrentMercyCriteria()
{
    const TSettingsInForce &s = SettingsInForce;
    TMercyCriteriaSettings c;
    c.Importance = s.MercyImportance;
    c.Lateness = s.MercyLateness;
    c.Investment = s.MercyInvestment;
    c.Easiness = s.MercyEasiness;
    c.Recency = s.MercyRecency;
    c.Mode = s.MercyMode;
    return c;
}

void StoreMercyCriteria(const TMercyCriteriaSettings &c)
{
    TSettingsInForce &s = SettingsInForce;
    s.MercyImportance = c.Importance;
    s.MercyLateness = c.Lateness;
    s.MercyInvestment = c.Investment;
    s.MercyEasiness = c.Easiness;
    s.MercyRecency = c.Recency;
    s.MercyMode = c.Mode;
    // The values in force change even when no collection is open; the settings file is written if
    // there is one.
    TDatabase *db = Database();
    if (!db || !db->INIFile)
        return;
    TCustomIniFile &ini = *db->INIFile;
    ini.WriteInteger(Mercy, QStringLiteral("Importance"), c.Importance);
    ini.WriteInteger(Mercy, QStringLiteral("Lateness"), c.Lateness);
    ini.WriteInteger(Mercy, QStringLiteral("Easiness"), c.Easiness);
    ini.WriteInteger(Mercy, QStringLiteral("Investment"), c.Investment);
    ini.WriteInteger(Mercy, QStringLiteral("Recency"), c.Recency);
    ini.WriteInteger(Mercy, QStringLiteral("Mode"), c.Mode);
    ini.UpdateFile();
}

std::vector<QString> MercyShares(const TMercyCriteriaSettings &c)
{
    // The order of the weights fixes the order of the texts, and TMercyOptions::showShares matches
    // its labels to it by index. Shares are rounded one by one: weights 5, 1, 10, 6, 8 give 17, 3,
    // 33, 20 and 27 %, while three equal weights and two zeros give 33 % three times, 99 in all.
    const int weights[] = {c.Importance, c.Lateness, c.Investment, c.Easiness, c.Recency};
    const int sum = weights[0] + weights[1] + weights[2] + weights[3] + weights[4];
    std::vector<QString> shares;
    for (const int w : weights)
        shares.push_back(sum == 0 ? QString() : QString::number(Round(100.0 * w / sum)) + QStringLiteral("%"));
    return shares;
}
