// What the sleep window, the activity registration, the use-time statistics
// and the research exports ask of a timeline, and the consolidation of blocks
// that form one episode. Lengths are in hours unless said otherwise.
#include "sleep/SleepData.h"

#include "core/text/DateText.h"
#include "core/Messages.h"
#include "sleep/SleepUnit.h"

#include <algorithm>
#include <cmath>

#include "platform/Rounding.h"

// ---- Blocks and day copies ----

double HourOfDay(TDateTime date)
{
    // Flooring rounds down for negative dates too, so the result stays from 0 to under 24; the
    // unknown value -1 comes out as hour 0.
    return (date - std::floor(date)) * 24;
}

double BlockHours(const TMemSleepBlock &block)
{
    return (block.SleepEnd - block.SleepStart) * 24;
}

double TotalBlockHours(const TMemSleepDay &blocks)
{
    double sum = 0;
    for (const TMemSleepBlock &block : blocks)
        sum += BlockHours(block);
    return sum;
}

bool TimeInBlock(const TMemSleepBlock &block, TDateTime t)
{
    // Both ends count as inside, so a moment shared by two touching blocks lies in both.
    return block.SleepStart <= t && t <= block.SleepEnd;
}

void SortBlocks(TMemSleepDay &blocks)
{
    // Stable sorting lets blocks with the same start keep the order in which they stood.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const TMemSleepBlock &a, const TMemSleepBlock &b) { return a.SleepStart < b.SleepStart; });
}

// Puts two hours of the day on one stretch by lifting the smaller by 24 when they lie more than 12
// apart: 23 and 1 become 23 and 25, whose plain difference is 2. A result may therefore exceed 24.
void UnwrapHourPair(double &a, double &b)
{
    if (std::fabs(a - b) > 12) {
        if (a < b)
            a += 24;
        else
            b += 24;
    }
}

bool BlocksMergeable(const TMemSleepBlock &a, const TMemSleepBlock &b, double gap)
{
    const double span = (std::max(a.SleepEnd, b.SleepEnd) - std::min(a.SleepStart, b.SleepStart)) * 24;
    // A joined block of 23 hours or more is refused however short the pause, which keeps a chain
    // of merges from swallowing whole days.
    if (span >= 23)
        return false;
    // For separate blocks one difference is the pause and the other is negative, so the larger
    // serves whichever block comes first. Overlapping blocks give a negative pause.
    const double between = std::max(b.SleepStart - a.SleepEnd, a.SleepStart - b.SleepEnd) * 24;
    if (between > gap)
        return false;
    // The pause must also be shorter than one of the blocks, or than a fifth of the gap. With a
    // gap of 1, two blocks of 0.3 hours lying 0.4 apart stay separate, while 0.1 apart they join.
    return between < BlockHours(a) || between < BlockHours(b) || between < gap / 5;
}

// Widens block i to cover both and removes block j, so indexes above j move down by one.
void MergeBlocks(TMemSleepDay &blocks, int i, int j)
{
    const TMemSleepBlock other = blocks[j];
    TMemSleepBlock &kept = blocks[i];
    kept.SleepStart = std::min(kept.SleepStart, other.SleepStart);
    kept.SleepEnd = std::max(kept.SleepEnd, other.SleepEnd);
    kept.NaturalWake = other.NaturalWake;
    blocks.erase(blocks.begin() + j);
}

// Only index neighbours are compared, so the blocks must already be in time order. Passes repeat
// until one changes nothing, because a merged block is longer and may now bridge a pause that was
// too wide. With a gap of 1 and three blocks of 0.3 hours, pauses of 0.1 and 0.4: the first pass
// joins the first two into 0.7 hours, and the second pass then accepts the pause of 0.4.
void MergeCloseBlocks(TMemSleepDay &blocks, double gap)
{
    bool merged = true;
    while (merged) {
        merged = false;
        for (int i = static_cast<int>(blocks.size()) - 2; i >= 0; --i) {
            if (i + 1 < static_cast<int>(blocks.size()) && BlocksMergeable(blocks[i], blocks[i + 1], gap)) {
                MergeBlocks(blocks, i, i + 1);
                merged = true;
            }
        }
    }
}

// Block a must be the earlier one and b the one that ends later: the ends are taken as they stand,
// without the minimum and maximum of MergeBlocks.
TMemSleepBlock JoinBlocks(const TMemSleepBlock &a, const TMemSleepBlock &b)
{
    return TMemSleepBlock{a.SleepStart, b.SleepEnd, b.NaturalWake, a.NaturalToBed};
}

// ---- Navigation ----

void TSleepClass::GetNextBlock(bool fwd, int day, int rec, int &nextDay, int &nextRecord) const
{
    // Records count from 1; day 0 with record 0 is the answer when there is no further block.
    nextDay = 0;
    nextRecord = 0;
    if (Size() == 0 || day < 0)
        return;
    // Day 0 means no current position: the search enters at the first day going forward and at the
    // last day going back. Record 0 tells that this day holds no block.
    if (day == 0) {
        if (fwd) {
            nextDay = DayOne;
            nextRecord = BlockCount(DayOne) > 0 ? 1 : 0;
        } else {
            nextDay = Size();
            nextRecord = BlockCount(Size());
        }
        return;
    }
    // The day is limited first, since the record's limit is read from the limited day.
    day = std::min(day, Size());
    rec = std::min(rec, BlockCount(day));
    if (fwd) {
        if (rec < BlockCount(day)) {
            nextDay = day;
            nextRecord = rec + 1;
            return;
        }
        // The day's records are used up, so go on to the first record of the next day that has
        // blocks; empty days are passed over.
        for (int d = day + 1; d <= Size(); ++d) {
            if (BlockCount(d) > 0) {
                nextDay = d;
                nextRecord = 1;
                return;
            }
        }
    } else {
        if (rec > 1) {
            nextDay = day;
            nextRecord = rec - 1;
            return;
        }
        for (int d = day - 1; d >= std::max(DayOne, 1); --d) {
            if (BlockCount(d) > 0) {
                nextDay = d;
                nextRecord = BlockCount(d);
                return;
            }
        }
    }
}

TMemSleepDay TSleepClass::GetBlocksInRange(TDateTime startTime, TDateTime endTime) const
{
    // A day's blocks are held in the order they were added (a nap may come
    // after its night): each day is taken sorted by start, so that the range
    // holds exactly the blocks that start within it, in time order. The day
    // before the first is looked at too, for a block filed a day early.
    TMemSleepDay result;
    if (!(startTime <= endTime) || Size() == 0)
        return result;
    // The day numbers are limited to the held days while still 64 bits wide, so the later
    // narrowing to int loses nothing.
    const int64_t first = std::max<int64_t>(SleepDayOf(startTime) - 1, std::max(DayOne, 1));
    const int64_t last = std::min<int64_t>(SleepDayOf(endTime), Size());
    for (int64_t d = first; d <= last; ++d) {
        TMemSleepDay blocks = CopyBlocks(int(d));
        SortBlocks(blocks);
        for (const TMemSleepBlock &block : blocks)
            if (block.SleepStart >= startTime && block.SleepStart <= endTime)
                result.push_back(block);
    }
    // Each day was sorted by itself, but a block filed a day early can start after blocks of its
    // neighbour, so the whole is sorted once more.
    SortBlocks(result);
    return result;
}

TMemSleepDay TSleepClass::GetNext24HourBlocks(TDateTime time) const
{
    TMemSleepDay result;
    if (time < SleepDayBase || Size() == 0)
        return result;
    const int day = DateToSleepDay(time);
    try {
        // The 24 hours from time reach into the following day, so both days are searched; time + 1
        // is one day later.
        for (int d = day; d <= day + 1; ++d) {
            if (WrongDay(d))
                continue;
            for (const TMemSleepBlock &block : Data[d - 1])
                if (block.SleepStart >= time && block.SleepStart <= time + 1)
                    result.push_back(block);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error getting next 24 hour blocks on Day#%1").arg(day), &e);
    }
    return result;
}

TMemSleepDay TSleepClass::GetPrev24HourBlocks(TDateTime time) const
{
    TDateTime lastWake, lastRetire;
    double lastLen, nightLen, napLen;
    // Unconsolidated and without a minimum length, this lists the blocks that ended in the last 24
    // hours, later days first. The other results are dropped.
    return GetSleepStats(time, false, 24, 0, lastWake, lastRetire, lastLen, nightLen, napLen);
}

// ---- Tests ----

bool TSleepClass::BlocksInTime(TDateTime startTime, TDateTime endTime) const
{
    const int day = DateToSleepDay(startTime);
    if (day == 0)
        return false;
    // A sleep begun on the previous day can run past midnight into the range, so that day's last
    // block is tested by its end.
    if (BlockCount(day - 1) > 0 && Data[day - 2].back().SleepEnd >= startTime)
        return true;
    for (int d = day;; ++d) {
        if (BlockCount(d) == 0)
            return false;
        for (const TMemSleepBlock &block : Data[d - 1]) {
            // The first two tests find a block that covers an end of the range; the third finds
            // one lying wholly inside it.
            if (TimeInBlock(block, startTime) || TimeInBlock(block, endTime)
                || (block.SleepStart >= startTime && block.SleepStart <= endTime))
                return true;
        }
        if (endTime < SleepDayToDate(d + 1))
            return false;
    }
}

bool TSleepClass::TimeInBracket(int day, double time, TDateTime &startTime, TDateTime &endTime,
                                bool consolidate) const
{
    startTime = -1;
    endTime = -1;
    // The day just after the last is let through, because the last day's sleep may run on into it.
    if (day > Size() + 1)
        return false;
    const TDateTime moment = SleepDayToDate(day) + time / 24;
    auto search = [&](int d) {
        const TMemSleepDay blocks = consolidate ? ConsolidateDay(d, ConsolidationGapForAge()) : CopyBlocks(d);
        for (const TMemSleepBlock &block : blocks) {
            if (TimeInBlock(block, moment)) {
                startTime = block.SleepStart;
                endTime = block.SleepEnd;
                return true;
            }
        }
        return false;
    };
    if (!WrongDay(day) && search(day))
        return true;
    // A block is filed under one day only, so a moment after midnight may belong to a sleep held
    // by the day before.
    return day > 1 && !WrongDay(day - 1) && search(day - 1);
}

// ---- Statistics ----

double TSleepClass::GetUseTime(int day) const
{
    if (day < 1 || day < DayOne || day > Size())
        return 0;
    double sum = 0;
    try {
        for (const TMemSleepBlock &block : Data[day - 1]) {
            // Lengths in whole milliseconds, the clock's resolution, so that
            // a window of 4 minutes counts 4 however its ends were rounded.
            double minutes = static_cast<double>(Round((block.SleepEnd - block.SleepStart) * 86400000)) / 60000;
            // Only windows longer than 4 minutes are shortened: 4 counts as 4, while 10 counts as
            // 7.5.
            if (minutes > 4)
                minutes -= 2.5;
            sum += minutes;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get use time for day #%1").arg(day), &e);
    }
    return sum;
}

double TSleepClass::GetTodayUseTime() const
{
    const int64_t day = SleepDayOf(SleepNow());
    // The range is checked before narrowing to int; a clock outside the timeline's days gives 0.
    return day >= 1 && day <= MaxSleepDay ? GetUseTime(static_cast<int>(day)) : 0;
}

// Neighbouring days lend their nearby blocks so that a sleep split at the day boundary is measured
// whole; the answer can therefore lie partly or entirely outside dayNo. Of equally long blocks the
// earliest wins, and start and end stay -1 when no block has a positive length.
TMemSleepBlock TSleepClass::GetLongestBlock(int dayNo) const
{
    TMemSleepBlock longest{-1, -1, 0, 0};
    TMemSleepDay blocks = CopyBlocks(dayNo);
    AddPreviousDayBlocks(blocks, dayNo);
    AddNextDayBlocks(blocks, dayNo);
    SortBlocks(blocks);
    MergeCloseBlocks(blocks, ConsolidationGapForAge());
    double length = 0;
    for (const TMemSleepBlock &block : blocks) {
        if (BlockHours(block) > length) {
            length = BlockHours(block);
            longest = block;
        }
    }
    return longest;
}

TMemSleepDay TSleepClass::GetSleepStats(TDateTime time, bool consolidate, double span, double minBlockSize,
                                        TDateTime &lastWake, TDateTime &lastRetire, double &lastLen,
                                        double &nightLen, double &napLen) const
{
    TMemSleepDay result;
    lastWake = -1;
    lastRetire = -1;
    lastLen = -1;
    nightLen = 0;
    napLen = 0;
    try {
        // Limiting the day before the cast keeps an extreme date from overflowing int.
        const int day = static_cast<int>(std::clamp<int64_t>(SleepDayOf(time), 0, MaxSleepDay + 1));
        if (WrongDay(day))
            return result;
        const double gap = ConsolidationGapForAge();
        const TDateTime windowStart = std::max(time - span / 24, SleepDayToDate(DayOne));
        const int firstDay = std::max<int64_t>(SleepDayOf(windowStart), 1);
        bool first = true;
        // Days and their blocks are walked backwards, so the first block that passes supplies the
        // last wake, retire and length.
        for (int d = day; d >= firstDay; --d) {
            const TMemSleepDay blocks = consolidate ? ConsolidatedCopy(d, gap) : CopyBlocks(d);
            for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
                const double length = BlockHours(*block);
                // A block counts by its end: one still running at time is left out, and one begun
                // before the window enters with its full length.
                if (length >= minBlockSize && block->SleepEnd > windowStart && block->SleepEnd <= time) {
                    result.push_back(*block);
                    if (first) {
                        first = false;
                        lastWake = block->SleepEnd;
                        lastRetire = block->SleepStart;
                        lastLen = length;
                    }
                }
            }
        }
        // Until here blocks were joined only within their own day. This joins sleeps split across
        // days, before the sums below, so that two halves of a night are not taken for naps. The
        // last wake, retire and length keep their values from before this step.
        if (consolidate)
            MergeCloseBlocks(result, gap);
        for (const TMemSleepBlock &block : result) {
            // Blocks of exactly 3 hours still count as naps. Blocks of 7.5 and 0.5 hours give 7.5
            // of night sleep and 0.5 of naps.
            if (BlockHours(block) > 3)
                nightLen += BlockHours(block);
            else
                napLen += BlockHours(block);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get sleep statistics for ") + FormatDateTimeLong(time), &e);
    }
    return result;
}

// ---- Consolidation ----

TMemSleepDay TSleepClass::ConsolidatedCopy(int day, double gap) const
{
    // The work is done on a copy, so the log keeps its blocks as entered.
    TMemSleepDay blocks = CopyBlocks(day);
    SortBlocks(blocks);
    MergeCloseBlocks(blocks, gap);
    return blocks;
}

// Gives an episode that crosses the day boundary to the earlier day: the later day drops its first
// block, and the earlier day extends its last block with it. Both sides apply the same
// BlocksMergeable test.
TMemSleepDay TSleepClass::ConsolidateDayExt(int day, double gap, bool keepUncovered) const
{
    TMemSleepDay result;
    try {
        result = ConsolidatedCopy(day, gap);
        if (result.empty())
            return result;
        if (BlockCount(day - 1) > 0) {
            const TMemSleepDay previous = ConsolidatedCopy(day - 1, gap);
            // With keepUncovered the first block is dropped only when the previous day's last
            // block reaches its end, so no slept time is lost.
            if (BlocksMergeable(previous.back(), result.front(), gap)
                && (!keepUncovered || previous.back().SleepEnd >= result.front().SleepEnd))
                result.erase(result.begin());
        }
        // Dropping the first block may have emptied the day, and back() on an empty list is
        // undefined.
        if (!result.empty() && BlockCount(day + 1) > 0) {
            const TMemSleepDay next = ConsolidatedCopy(day + 1, gap);
            if (BlocksMergeable(result.back(), next.front(), gap))
                result.back() = JoinBlocks(result.back(), next.front());
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot consolidate data on Day #%1").arg(day), &e);
    }
    return result;
}

void TSleepClass::AddPreviousDayBlocks(TMemSleepDay &blocks, int day) const
{
    if (day <= 1 || WrongDay(day - 1))
        return;
    // Takes from the previous day what ended after 14:00; Data counts from 0, so day - 1 is held
    // at day - 2.
    const TDateTime afternoon = SleepDayToDate(day - 1) + 14.0 / 24;
    for (const TMemSleepBlock &block : Data[day - 2])
        if (block.SleepEnd > afternoon)
            blocks.push_back(block);
}

void TSleepClass::AddNextDayBlocks(TMemSleepDay &blocks, int day) const
{
    if (WrongDay(day + 1))
        return;
    // Takes from the next day what started before 10:00; that day is held at index day.
    const TDateTime morning = SleepDayToDate(day + 1) + 10.0 / 24;
    for (const TMemSleepBlock &block : Data[day])
        if (block.SleepStart < morning)
            blocks.push_back(block);
}
