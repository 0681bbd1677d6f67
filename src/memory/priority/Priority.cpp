/*
 * Turns places in the priority queue into percentages and back, and reads and moves the elements
 * of the open collection's queue. The first group of functions is arithmetic on a given position
 * and size, so it works without a collection; the later ones fetch the queue and pass its size to
 * that arithmetic. No percentage is stored per element here: a priority is worked out from the
 * position each time, so moving one element also shifts the priorities of others. Failures in the
 * queue functions are reported and answered with a default value.
 */
#include "memory/priority/Priority.h"

#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"
#include "database/Database.h"
#include "platform/Exceptions.h"
#include "platform/Numbers.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

double PositionPriority(int position, int size)
{
    if (size < 2)
        return 0;
    return double(position - 1) / (size - 1) * 100;
}

int PriorityToPositionIn(double percent, int size)
{
    if (size < 2)
        return 1;
    const double p = std::clamp(percent, 0.0, 100.0);
    // Rounding picks the nearest place: 30 % in a queue of 5 gives Round(1.2) + 1 = 2, whose own
    // priority is 25.
    return static_cast<int>(std::clamp<int64_t>(Round(p / 100 * (size - 1)) + 1, 1, size));
}

int PriorityInsertPosition(double percent, int sizeWithout)
{
    const double p = std::clamp(percent, 0.0, 100.0);
    // sizeWithout equals the final size minus 1, so this matches PositionPriority once the element
    // is in: 50 % among 4 others gives position 3, which is 50 % of 5.
    return static_cast<int>(Round(p / 100 * std::max(sizeWithout, 0)) + 1);
}

int PriorityToCategory(double priority)
{
    // Catches negative values too, for which the fractional power below would give NaN.
    if (priority < 0.0001)
        return 1;
    // The fourth root gives the high priorities more classes: 6.25 becomes 0.5 x 20 = 10, and
    // class 10 turns back into 6.25.
    return static_cast<int>(std::clamp<int64_t>(Round(std::pow(priority / 100, 0.25) * 20), 1, 20));
}

double PriorityCategoryToPriority(int category)
{
    return std::pow(category / 20.0, 4) * 100;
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
    double h = (1 - ratio) * 80;
    if (automatic)
        h /= 3;
    // With intervals of 10 and 20, h is 40 and the factor 0.6, so a priority of 30 becomes 50 for
    // the longer interval and 18 for the shorter. As h stays within 80 for intervals that are not
    // negative, the factor is at least 0.2 and can be divided by.
    const double factor = (100 - h) / 100;
    p = shorter ? p * factor : p / factor;
    p = std::clamp(p, 0.0, 100.0);
    // Scaling alone cannot move an element off priority 0, and in a short queue a small change
    // rounds away. At position 1 of 101 a longer interval therefore leads to position 2, priority
    // 1.
    if (PriorityToPositionIn(p, size) == position) {
        const int moved = shorter ? std::max(1, position - 1) : std::min(size, position + 1);
        p = PositionPriority(moved, size);
    }
    return p;
}

double NewClozePriority(double x)
{
    // The logarithm needs a positive x; a parent at 0 gives 0. A parent at 10 gives a range of
    // about 4 to 12.3.
    const double b = x > 0 ? std::exp(0.7 * std::log(x) + 0.9) : 0;
    double low = 0.4 * x, high = b;
    if (low > high) {
        low = b;
        high = 1.5 * b;
    }
    high = std::clamp(high, 0.0, 100.0);
    return std::clamp(low + Random() * (high - low), 0.0, 100.0);
}

double RandomPriorityNear(int length, double x)
{
    const double b = x > 0 ? std::exp(1.7 * std::exp(0.2 * std::log(x))) : 0;
    double low = 0.7 * x, high = b;
    if (low > high) {
        low = b;
        high = 1.3 * b;
    }
    high = std::clamp(high, 0.0, 100.0);
    // A length of 100 opens half of the range: for a parent at 10 the draw lies between 7 and
    // about 10.9. A length of 0 gives the lower bound.
    const double reach = length > 0 ? double(length) / (double(length) + 100) : 0;
    return std::clamp(low + Random() * reach * (high - low), 0.0, 100.0);
}

namespace {

QString stripPriorityText(const QString &text)
{
    auto stripped = [](QChar c) {
        return c == u'\n' || c == u'\r' || c == u' ' || c == u',' || c == u'.';
    };
    qsizetype from = 0, to = text.size();
    while (from < to && stripped(text[from]))
        ++from;
    while (to > from && stripped(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

} // namespace

bool DecodePriorityTextIn(const QString &text, bool asPosition, int size, int &position, double &percent)
{
    position = 1;
    percent = 0;
    QString s = stripPriorityText(text);
    bool readPosition = asPosition;
    if (s.contains(QChar(u'p'), Qt::CaseInsensitive)) {
        s.remove(QChar(u'p'), Qt::CaseInsensitive);
        readPosition = true;
    }
    // Tested after the "p", so a text with both signs is read as a percentage.
    if (s.contains(QChar(u'%'))) {
        s.remove(QChar(u'%'));
        readPosition = false;
    }
    // Taking out a sign can leave a blank at the edge, as in "p 12".
    s = stripPriorityText(s);
    if (readPosition) {
        int p = 0;
        if (!TryStrToInt(s, p) || p < 1 || p > size)
            return false;
        position = p;
        percent = PositionPriority(p, size);
        return true;
    }
    double x = 0;
    if (!TryStrToFloat(s, x) || !(x >= 0 && x <= 100))
        return false;
    // The typed percentage is kept as it is, though the position is rounded: 30 in a queue of 5
    // gives position 2 and still 30.
    percent = x;
    position = PriorityToPositionIn(x, size);
    return true;
}

namespace {

// The open collection's priority queue; null (after a report) when there is none.
TQueue *priorityQueue()
{
    TDatabase *db = Database();
    // A missing queue raises an exception instead of giving null, so callers use the pointer
    // untested and make the call inside a try block.
    if (!db || !db->PQueue)
        throw EReadError(QStringLiteral("No priority queue"));
    return db->PQueue.get();
}

} // namespace

QString PriorityElementDescription(int element)
{
    TDatabase *db = Database();
    return db ? db->ElementDescription(element) : QStringLiteral("Element #%1").arg(element);
}

double GetElementPriority(int element)
{
    try {
        TQueue *queue = priorityQueue();
        if (queue->Size < 2)
            return 0;
        const int position = queue->Locate(element);
        if (position == 0) {
            ErrorMsg(QStringLiteral("Element missing from the priority queue\r\n") + PriorityElementDescription(element) +
                     QStringLiteral("\r\n\r\nSetting the maximum priority!"));
            // This read can change the queue: the element goes in at position 1, which agrees with
            // the 0 returned below.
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
        // Has to come before db is used, since its exception is what stops a null db here.
        TQueue *queue = priorityQueue();
        if (!db->CorrectElement(element)) {
            ErrorMsg(QStringLiteral("Setting priority for a wrong element\r\n") + PriorityElementDescription(element));
            return;
        }
        // The place is counted without the element itself: for one of 5 queued elements, 100 %
        // gives Round(4) + 1 = 5.
        const int sizeWithout = queue->InQueue(element) ? queue->Size - 1 : queue->Size;
        queue->Insert(element, PriorityInsertPosition(percent, sizeWithout));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting priority of ") + PriorityElementDescription(element), &e);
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
        // Comes before Locate and Size, because it may put a missing element into the queue, even
        // for a preview.
        const double priority = GetElementPriority(element);
        TQueue *queue = priorityQueue();
        const double modified = ModifiedPriority(priority, queue->Locate(element), queue->Size, oldInterval,
                                                 newInterval, automatic);
        if (!previewOnly)
            SetElementPriority(element, modified);
        return modified;
    } catch (const std::exception &e) {
        ErrorMsg(QStringLiteral("Error modying priority at ") + PriorityElementDescription(element));
        return 0;
    }
}

bool DecodePriorityText(const QString &text, bool asPosition, int &position, double &percent)
{
    try {
        TDatabase *db = Database();
        return DecodePriorityTextIn(text, asPosition, db && db->PQueue ? db->PQueue->Size : 0, position, percent);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error decoding priority"), &e);
        // The exception may come after the outputs were partly set, so the failure values are
        // restored.
        position = 1;
        percent = 0;
        return false;
    }
}
