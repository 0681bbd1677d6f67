/*
 * Turns moments of learning into blocks of the activity timeline and holds the sleep log beside
 * it. A live moment first meets PendingActivity, which is stretched in memory and becomes a
 * timeline block when a moment too far away arrives, when the sleep window is shown or when the
 * timelines are saved. A past moment tries the same window, then the blocks already stored, and
 * adds a block only if none is near. LoadTimelines has to run first, because registration does
 * nothing while ActivityTimeline is null, and SaveTimelines makes it null again.
 */
#include "sleep/SleepUnit.h"

#include "core/text/DateText.h"
#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "core/Services.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Rounding.h"
#include "sleep/SleepStatistics.h"

#include <cmath>

std::unique_ptr<TSleepClass> SleepLog;
std::unique_ptr<TSleepClass> ActivityTimeline;
QString DefaultSleepFileName;
QString SleepFileName;
QString ActivityFileName;
// The start of -1 means no window: StretchPendingActivity and AddActivityBlock both refuse a start
// below 1.
TMemSleepBlock PendingActivity{-1, -1, 0, 0};
uint8_t AgeCategory = 2;

namespace {

// Half a millisecond: times that the clock gives a distance apart are
// compared with that distance without the rounding of their sum.
constexpr TDateTime Tolerance = 0.5 / 86400000;

TSleepWindowHook &WindowHook()
{
    // Built at the first call, so a hook can be set whatever the order in which the program's
    // globals are constructed.
    static TSleepWindowHook hook;
    return hook;
}

// The day of a moment within the timeline's days, 0 otherwise.
int ActivityDay(TDateTime time)
{
    // Kept in 64 bits until the range test has passed, so a far-off date is not cut down to a day
    // that looks valid.
    const int64_t day = SleepDayOf(time);
    return day >= 1 && day <= MaxSleepDay ? static_cast<int>(day) : 0;
}

// Lowers the first day to day and grows the timeline to it.
void MakeRoomFor(int day)
{
    if (day < ActivityTimeline->DayOne)
        ActivityTimeline->DayOne = day;
    ActivityTimeline->GrowTo(day);
}

} // namespace

double ConsolidationGapForAge()
{
    switch (AgeCategory) {
    case 0:
        return 1.0;
    case 1:
        return 1.6;
    case 2:
        return 2.3;
    default:
        return 0;
    }
}

bool IsDefaultSleepFile()
{
    return SleepFileName == DefaultSleepFileName;
}

// ---- Registration ----

void RegisterTimelineActivity()
{
    if (!ActivityTimeline)
        return;
    try {
        const TDateTime now = SleepNow();
        const int day = ActivityDay(now);
        if (day < 1) {
            ErrorMsg(QStringLiteral("Wrong date setting: ") + FormatDateTimeLong(now));
            return;
        }
        MakeRoomFor(day);
        if (StretchPendingActivity(now))
            return;
        // The old window has to be written before its fields are overwritten. An event at 12:00
        // opens 11:58 to 12:02; one at 12:09 stretches it to 12:09; one at 12:20 is 11 minutes
        // past that end, so 11:58 to 12:09 is written and 12:18 to 12:22 opens.
        FlushPendingActivity();
        PendingActivity.SleepStart = now - ActivityWindowLength / 2;
        PendingActivity.SleepEnd = now + ActivityWindowLength / 2;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot register timeline activity"), &e);
    }
}

bool RegisterTimelineActivityAt(TDateTime time)
{
    if (!ActivityTimeline)
        return false;
    try {
        const int day = ActivityDay(time);
        if (day < 1)
            return false;
        MakeRoomFor(day);
        if (StretchPendingActivity(time))
            return false;
        // A match means that an existing block took the moment, hence the negation: only a newly
        // added block gives true.
        return !MatchActivityBlock(time);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot register timeline activity"), &e);
        return false;
    }
}

bool StretchPendingActivity(TDateTime time)
{
    TMemSleepBlock &window = PendingActivity;
    if (window.SleepStart < 1)
        return false;
    if (window.SleepStart <= time && time <= window.SleepEnd)
        return true;
    // The edge moves to the moment itself, without the 2 minutes that a new window has on either
    // side. Tolerance lets a moment exactly 8 minutes away still join when the subtraction rounds
    // slightly upwards.
    if (time > window.SleepEnd && time - window.SleepEnd <= ActivityJoinDistance + Tolerance) {
        window.SleepEnd = time;
        return true;
    }
    if (time < window.SleepStart && window.SleepStart - time <= ActivityJoinDistance + Tolerance) {
        window.SleepStart = time;
        return true;
    }
    return false;
}

void FlushPendingActivity()
{
    // PendingActivity is not reset, so later moments go on stretching it and the next flush hands
    // over the whole window again.
    if (ActivityTimeline)
        AddActivityBlock(PendingActivity);
}

void AddActivityBlock(const TMemSleepBlock &block)
{
    if (block.SleepStart < 1)
        return;
    const int day = ActivityDay(block.SleepStart);
    if (day < 1)
        return;
    // A window that starts before midnight of the first day lowers the first
    // day, so that the file keeps it.
    if (ActivityTimeline->AppendToDay(day, block))
        ActivityTimeline->PermanentConsolidate(day);
}

bool MatchActivityBlock(TDateTime time)
{
    // Tells the handler how far the work got: an exception during the search counts as matched,
    // one after the search as a new block.
    bool adding = false;
    try {
        TSleepClass &timeline = *ActivityTimeline;
        const int day = ActivityDay(time);
        timeline.GrowTo(day);
        // Day N is stored at Data[N - 1], so day - 2 is the day before. A block belongs to the day
        // it starts on, so a moment at 0:05 may be near one that began at 23:50. The count is
        // tested first because back() needs a day with blocks.
        if (timeline.BlockCount(day - 1) > 0 && ExtendActivityBlock(timeline.Data[day - 2].back(), time))
            return true;
        for (int rec = 1; rec <= timeline.BlockCount(day); ++rec)
            if (ExtendActivityBlock(timeline.Block(day, rec), time))
                return true;
        // Data[day] is the next day: a moment at 23:57 is within reach of a block that starts at
        // 0:02.
        if (timeline.BlockCount(day + 1) > 0 && ExtendActivityBlock(timeline.Data[day].front(), time))
            return true;

        adding = true;
        const TMemSleepBlock block{time - ActivityWindowLength / 2, time + ActivityWindowLength / 2, 0, 0};
        // The start decides the day and may lie before midnight: a moment at 0:01 gives a block
        // from 23:59 of the previous day.
        const int blockDay = ActivityDay(block.SleepStart);
        // A full day refuses the block (with its message): nothing was added.
        if (blockDay < 1 || !timeline.AppendToDay(blockDay, block))
            return true;
        if (ImportingRepetitionHistory)
            InfoMsg(QStringLiteral("Adding a new timeline block: ") + FormatDateTimeLong(block.SleepStart));
        timeline.PermanentConsolidate(blockDay);
        return false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot find current repetition block match"), &e);
        return !adding;
    }
}

bool ExtendActivityBlock(TMemSleepBlock &block, TDateTime time)
{
    // Each difference is positive only on its own side of the block, so a moment inside passes
    // both tests. For a block from 12:00 to 12:10, a moment at 12:19 is refused, 12:15 widens the
    // block to 12:15, and 12:10:30 is accepted with the block unchanged and no consolidation.
    if (block.SleepStart - time > ActivityJoinDistance + Tolerance
        || time - block.SleepEnd > ActivityJoinDistance + Tolerance)
        return false;
    if (block.SleepStart - time > ActivityExtendDistance + Tolerance
        || time - block.SleepEnd > ActivityExtendDistance + Tolerance) {
        block.SleepStart = std::min(block.SleepStart, time);
        block.SleepEnd = std::max(block.SleepEnd, time);
        // The start is read after the widening, which may have moved it. The block reference is
        // not used after this call, and MatchActivityBlock returns at once.
        ActivityTimeline->PermanentConsolidate(ActivityDay(block.SleepStart));
    }
    return true;
}

// ---- Collection open and close ----

void LoadTimelines()
{
    DefaultSleepFileName = ProgramPath(QStringLiteral("sleep/sleep.tim"));
    SleepFileName = DefaultSleepFileName;
    const QString collection = Services().Collection().DatabasePath();
    ActivityFileName = collection.isEmpty() ? QString() : collection + QStringLiteral("/stats/time.tim");
    if (!SleepLog)
        SleepLog = std::make_unique<TSleepClass>();
    SleepLog->LoadSleepFile(SleepFileName);
    // The statistics follow the log as loaded now.
    SleepStatistics.clear();
    // With no collection path the pointer stays null, which the registration functions take as no
    // open collection.
    ActivityTimeline.reset();
    if (!ActivityFileName.isEmpty()) {
        ActivityTimeline = std::make_unique<TSleepClass>();
        ActivityTimeline->LoadSleepFile(ActivityFileName);
    }
    // A window left from an earlier collection would otherwise be written into this one's
    // timeline.
    PendingActivity = TMemSleepBlock{-1, -1, 0, 0};
}

void SaveTimelines()
{
    // Flushed before Modified is tested, so that the last window is in the timeline when the
    // decision to save is made.
    FlushPendingActivity();
    if (ActivityTimeline && ActivityTimeline->Modified)
        ActivityTimeline->SaveSleepFile(ActivityFileName);
    if (SleepLog && SleepLog->Modified)
        SleepLog->SaveSleepFile(SleepFileName);
    ActivityTimeline.reset();
}

void RecreateUseTimeStatistics(const QString &fileName)
{
    if (!ActivityTimeline)
        return;
    try {
        TQueue series(fileName, OnDisk);
        TCollectionContext &collection = Services().Collection();
        const int today = collection.Today();
        // n counts the collection's days while the timeline has its own day numbers, so each n is
        // converted by way of its date.
        for (int n = 1; n <= today; ++n) {
            // Days before 2000 keep their position untouched.
            const int day = ActivityDay(collection.DayNoToDate(n));
            if (day >= 1)
                series.SetItem(n, static_cast<int32_t>(Round(ActivityTimeline->GetUseTime(day))));
        }
        series.Save();
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error recreating past use time statistics"));
    }
}

double GetTodayUseTime()
{
    return ActivityTimeline ? ActivityTimeline->GetTodayUseTime() : 0;
}

void ShowSleepTimeline()
{
    FlushPendingActivity();
    if (const TSleepWindowHook &hook = WindowHook())
        hook();
}

void FreeSleepLog()
{
    // The statistics are derived from the log, so both go together.
    SleepLog.reset();
    SleepStatistics.clear();
}

TSleepWindowHook SetSleepWindowHook(TSleepWindowHook hook)
{
    return std::exchange(WindowHook(), std::move(hook));
}
