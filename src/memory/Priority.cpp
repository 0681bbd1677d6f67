/*
 * Treats priority as a place in the collection's queue: 0 percent is position 1, the front, and
 * 100 percent is the last position. The functions at the top are plain arithmetic between percent,
 * position and category; those at the bottom apply them to the open collection's queue. No
 * percentage is stored here, so an element's value can shift when others are inserted.
 */
#include "memory/Priority.h"

#include "core/Messages.h"
#include "database/Database.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

// Positions count from 1: position 3 of 5 gives 2 / 4 * 100 = 50. The size test also avoids
// dividing by zero for a single element.
double PositionPriority(int position, int size)
{
    if (size < 2)
        return 0;
    return double(position - 1) / (size - 1) * 100;
}

// Inverse of PositionPriority up to rounding: 50 percent of 5 gives Round(2) + 1 = 3. An empty
// queue still gives 1.
int PriorityToPositionIn(double percent, int size)
{
    if (size < 2)
        return 1;
    const double p = std::clamp(percent, 0.0, 100.0);
    return static_cast<int>(std::clamp<int64_t>(Round(p / 100 * (size - 1)) + 1, 1, size));
}

// Counts the other elements only. With 4 others, 100 percent gives position 5, behind all of them.
int PriorityInsertPosition(double percent, int sizeWithout)
{
    const double p = std::clamp(percent, 0.0, 100.0);
    return static_cast<int>(Round(p / 100 * std::max(sizeWithout, 0)) + 1);
}

int PriorityToCategory(double priority)
{
    // Also keeps negative values away from pow, which would return NaN for them.
    if (priority < 0.0001)
        return 1;
    // The fourth root spreads the front of the queue over many categories: 1 percent gives
    // category 6, 50 percent already 17.
    return static_cast<int>(std::clamp<int64_t>(Round(std::pow(priority / 100, 0.25) * 20), 1, 20));
}

double GradePriorityChange(int grade)
{
    switch (grade) {
    case 3:
        return 0.05;
    case 4:
        return 0.15;
    case 5:
        return 0.30;
    default:
        return 0;
    }
}

double ModifiedPriority(double priority, int position, int size, int oldInterval, int newInterval, bool automatic)
{
    double p = priority;
    const int oldI = oldInterval == 0 ? 1 : oldInterval;
    if (oldI == newInterval || size < 2)
        return std::clamp(p, 0.0, 100.0);
    const bool shorter = newInterval < oldI;
    const double ratio = double(std::min(oldI, newInterval)) / std::max(oldI, newInterval);
    // Going from 10 to 5 days gives ratio 0.5, h = 40 and factor 0.6, so priority 50 becomes 30.
    // An automatic change gives h = 13.3 and about 43.3.
    double h = (1 - ratio) * 80;
    if (automatic)
        h /= 3;
    const double factor = (100 - h) / 100;
    p = shorter ? p * factor : p / factor;
    p = std::clamp(p, 0.0, 100.0);
    // In a small queue the new percentage may round to the old position. The element then moves
    // one place, except at the end of the queue.
    if (PriorityToPositionIn(p, size) == position) {
        const int moved = shorter ? std::max(1, position - 1) : std::min(size, position + 1);
        p = PositionPriority(moved, size);
    }
    return p;
}

namespace {

// The open collection's priority queue; null (after a report) when there is none.
TQueue *priorityQueue()
{
    // Throws when there is no collection or queue, so callers get a usable pointer or land in
    // their catch block.
    TDatabase *db = Database();
    if (!db || !db->PQueue)
        throw EReadError(QStringLiteral("No priority queue"));
    return db->PQueue.get();
}

// Must work without an open collection, because the catch blocks call it too.
QString description(int element)
{
    TDatabase *db = Database();
    return db ? db->ElementDescription(element) : QStringLiteral("Element #%1").arg(element);
}

} // namespace

double GetElementPriority(int element)
{
    try {
        TQueue *queue = priorityQueue();
        const int position = queue->Locate(element);
        if (position == 0) {
            ErrorMsg(QStringLiteral("Element missing from the priority queue\r\n") + description(element));
            // A missing element that is not deleted goes back in at the front, which matches the 0
            // returned.
            if (!Database()->IsDeleted(element))
                SetElementPriority(element, 0);
            return 0;
        }
        return PositionPriority(position, queue->Size);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get priority for Element #%1").arg(element), &e);
        return 0;
    }
}

void SetElementPriority(int element, double percent)
{
    try {
        TDatabase *db = Database();
        // Fetched before db is used: it throws when no collection is open, so db is not null
        // below.
        TQueue *queue = priorityQueue();
        if (element < 1 || element > std::max(db->ItemInfoSize(), 1)) {
            ErrorMsg(QStringLiteral("Setting priority for a wrong element\r\n") + description(element));
            return;
        }
        // An element already queued must not count among the others, or the position would be
        // worked out for a queue one too long.
        const int sizeWithout = queue->InQueue(element) ? queue->Size - 1 : queue->Size;
        queue->Insert(element, PriorityInsertPosition(percent, sizeWithout));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set priority for Element #%1").arg(element), &e);
    }
}

int PriorityToPosition(double percent)
{
    TDatabase *db = Database();
    return PriorityToPositionIn(percent, db && db->PQueue ? db->PQueue->Size : 0);
}

double ModifyElementPriority(int element, int oldInterval, int newInterval, bool previewOnly, bool automatic)
{
    try {
        // Comes before Locate, because it can put a missing element back into the queue, even for
        // a preview.
        const double priority = GetElementPriority(element);
        TQueue *queue = priorityQueue();
        const double modified = ModifiedPriority(priority, queue->Locate(element), queue->Size, oldInterval,
                                                 newInterval, automatic);
        if (!previewOnly)
            SetElementPriority(element, modified);
        return modified;
    } catch (const std::exception &e) {
        ErrorMsg(QStringLiteral("Error modying priority at ") + description(element));
        return 0;
    }
}
