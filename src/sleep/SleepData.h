#pragma once
// Timelines: lists of time blocks kept per calendar day. One class serves the
// sleep log (each block an episode of sleep, sleep/sleep.tim in the program
// folder) and the learning-activity timeline of the open collection (each
// block a stretch of learning, stats/time.tim of the collection).
//
// Day numbers count calendar days from 1 January 2000 (day 1) and are 16-bit;
// a block belongs to the day on which it starts; a day holds at most 255
// blocks (block numbers are one byte wherever a block is addressed). Block
// numbers in the interfaces below are 1-based.
//
// The timeline file (.tim) is a flat sequence of 12-byte little-endian records
// without a header: float32 start and float32 end (day number plus the
// fraction of the day), the NaturalWake and NaturalToBed bytes and two zero
// bytes. A float keeps 24 significant bits, so a stored time has a step of
// about 42 seconds in the 2010s and 84 seconds from mid-2022; that precision
// belongs to the format.
//
// Every operation reports its own failures through the message layer and
// returns what it has; nothing here throws, except the spreadsheet import for
// a file that cannot be read at all.
#include "platform/DateTime.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// The date-time of day 1 (1 January 2000).
inline constexpr TDateTime SleepDayBase = 36526;
inline constexpr int MaxSleepDay = 65535;
inline constexpr int MaxBlocksPerDay = 255;
// The value of a true flag in a new block.
inline constexpr uint8_t SleepFlagTrue = 255;

// The clock of the sleep unit: the local clock unless a test or benchmark sets
// another (an empty function brings the local clock back).
TDateTime SleepNow();
void SetSleepClock(std::function<TDateTime()> clock);

// One block. The flags are bytes, 0 false and any other value true, kept as
// read so that a file is written back as it was.
struct TMemSleepBlock {
    TDateTime SleepStart = 0;
    TDateTime SleepEnd = 0;
    // Woke naturally (not forced by an alarm clock).
    uint8_t NaturalWake = 0;
    // Went to bed when sleepy (retirement not delayed).
    uint8_t NaturalToBed = 0;
};
// The blocks of one day in the order they were added or sorted.
using TMemSleepDay = std::vector<TMemSleepBlock>;
// Entry d - 1 holds day d.
using TSleepData = std::vector<TMemSleepDay>;

// ---- Day numbers ----

// The day of a date-time, not limited: 0 or less before 2000.
int64_t SleepDayOf(TDateTime date);
// The whole part of (date - day base + 1); a negative result gives 0; a day
// beyond 65,535 reports "Wrong date conversion: " with the present moment and
// gives 1. The time of day never changes the day.
int DateToSleepDay(TDateTime date);
// Day number (with a fraction) to date-time: day 1.5 is noon of 1 January 2000.
TDateTime SleepDayToDate(double day);
// The file's time form: the day number plus the fraction of the day.
double DateToSleepDayTime(TDateTime date);
// Whether a timeline file holds a block of these times (in the file's time
// form): a start and an end within the file's day numbers.
bool SleepFileHolds(double start, double end);
// True for a calendar date-time (after the day base), false for an hour of
// the day (0 to 24) or -1.
bool IsSleepDateTime(double value);
// "mmm d, yyyy, ddd" of a day number.
QString SleepDayText(int day);

// ---- Blocks and day copies ----

// The fraction of the day times 24.
double HourOfDay(TDateTime date);
// The length in hours.
double BlockHours(const TMemSleepBlock &block);
double TotalBlockHours(const TMemSleepDay &blocks);
// Start <= t <= end.
bool TimeInBlock(const TMemSleepBlock &block, TDateTime t);
// A stable sort by start.
void SortBlocks(TMemSleepDay &blocks);
// Two hours of the day more than 12 apart: 24 is added to the smaller one.
void UnwrapHourPair(double &a, double &b);
// Whether two blocks belong to one episode, with gap the longest waking (in
// hours) that still joins them: never when together they span 23 hours or
// more; otherwise when the gap between them is at most gap and shorter than
// one of the blocks or than gap / 5.
bool BlocksMergeable(const TMemSleepBlock &a, const TMemSleepBlock &b, double gap);
// Block i (0-based) becomes the span of blocks i and j, with j's NaturalWake
// and i's NaturalToBed; block j is removed.
void MergeBlocks(TMemSleepDay &blocks, int i, int j);
// Merges neighbours that pass the merge test, from the last pair to the first,
// until a pass merges nothing.
void MergeCloseBlocks(TMemSleepDay &blocks, double gap);
// a's start and NaturalToBed with b's end and NaturalWake.
TMemSleepBlock JoinBlocks(const TMemSleepBlock &a, const TMemSleepBlock &b);
// The overlap of two blocks in whole minutes (halves to even): 0 for blocks
// apart, touching or overlapping by under half a minute. text describes the
// overlap ("From ... to ...", "Minutes: ...") unless the blocks are apart; on
// a failure it is "Cannot test for a time block overlap", reported, and the
// result is 0.
int BlockOverlapMinutes(const TMemSleepBlock &a, const TMemSleepBlock &b, QString &text);

// The description BlockOverlapMinutes gives when the test itself fails.
QString OverlapTestFailureText();

class TSleepClass {
public:
    // An empty timeline whose first day is today.
    TSleepClass();

    // Set by every edit; cleared by a load of an existing file and by a
    // successful save.
    bool Modified = false;
    // The first day that holds or may hold blocks; loading, adding and
    // importing only ever lower it.
    int DayOne = 0;
    TSleepData Data;

    // The last day held (0 when empty).
    int Size() const { return static_cast<int>(Data.size()); }
    // Day 0 or beyond Size.
    bool WrongDay(int day) const;
    bool WrongBlock(int day, int rec) const;
    // The blocks of a held day; 0 blocks for a day not held.
    int BlockCount(int day) const;
    // Day day must be held and rec within it.
    TMemSleepBlock &Block(int day, int rec) { return Data[day - 1][rec - 1]; }
    const TMemSleepBlock &Block(int day, int rec) const { return Data[day - 1][rec - 1]; }
    // A copy of a day's blocks in stored order (empty for a day not held).
    TMemSleepDay CopyBlocks(int day) const;
    // Grows Data to hold day.
    void GrowTo(int day);

    // ---- Edits ----
    // Appends {start, end, both flags true} to the day: lowers DayOne, grows
    // Data and sets Modified. Day 0 adds nothing; a day of 255 blocks refuses
    // the block with a message. True when added.
    bool AddBlock(int day, TDateTime start, TDateTime end);
    // Appends a block as it is to a day, as AddBlock does.
    bool AppendToDay(int day, const TMemSleepBlock &block);
    // Removes block rec of the day (nothing for a wrong block); a day left
    // without blocks holds none.
    void DeleteBlock(int day, int rec);
    // Moves the first day back to the day of date (nothing when that is day 0
    // or not before DayOne); the days between are emptied.
    void ExtendData(TDateTime date);
    // Replaces the day's blocks by ConsolidateDay (day, 20 seconds), but a
    // first block that continues the day before's last episode goes only
    // when the day before already holds all of it: nothing is lost whichever
    // day is consolidated first.
    void PermanentConsolidate(int day);

    // ---- Files ----
    // Loads a timeline file (nothing happens when it does not exist). A
    // read-only file asks to remove the protection first. Damaged starts
    // (before day 1 or beyond day 65,535) are reported once and skipped; while
    // the sleep log in use is the default sleep file, a block that overlaps one
    // already loaded is reported and skipped. Other failures are reported and
    // keep the blocks read so far.
    void LoadSleepFile(const QString &fileName);
    // Writes every day from DayOne to Size, after copying an existing file to
    // ".~ti"; the file is replaced whole. An invalid name is refused; a
    // failure is reported and leaves Modified set.
    void SaveSleepFile(const QString &fileName);
    // True when block overlaps a block of its day or a neighbouring day;
    // errorStr then describes the overlap (or the failure of the test).
    bool IsBlockInConflict(const TMemSleepBlock &block, QString &errorStr) const;
    // Adds sleep blocks from a comma-separated file of "day, start hour, end
    // hour" lines. A line that cannot be taken asks whether to abort. Throws
    // when the file cannot be read.
    void ImportFromExcel(const QString &fileName);

    // ---- Navigation (none is day 0, block 0) ----
    void GetNextBlock(bool fwd, int day, int rec, int &nextDay, int &nextRecord) const;
    // The blocks starting from startTime to endTime, in time order.
    TMemSleepDay GetBlocksInRange(TDateTime startTime, TDateTime endTime) const;
    // The blocks of the day of time and the next day that start within the 24
    // hours from time.
    TMemSleepDay GetNext24HourBlocks(TDateTime time) const;
    // The sleep blocks that ended within the 24 hours before time.
    TMemSleepDay GetPrev24HourBlocks(TDateTime time) const;

    // ---- Tests ----
    // True when a block lies within or across the interval.
    bool BlocksInTime(TDateTime startTime, TDateTime endTime) const;
    bool TimeInBlocks(TDateTime time) const { return BlocksInTime(time, time); }
    // The block (of day or the day before) that holds hour time of day;
    // startTime and endTime -1 when none.
    bool TimeInBracket(int day, double time, TDateTime &startTime, TDateTime &endTime, bool consolidate) const;

    // ---- Statistics ----
    // Minutes of learning on a day: each block's minutes, less 2.5 for a block
    // longer than 4 minutes.
    double GetUseTime(int day) const;
    double GetTodayUseTime() const;
    // The longest episode around a day (start and end -1 when none).
    TMemSleepBlock GetLongestBlock(int dayNo) const;
    // The blocks that ended within span hours before time (latest first) and
    // figures about them; lengths in hours.
    TMemSleepDay GetSleepStats(TDateTime time, bool consolidate, double span, double minBlockSize,
                               TDateTime &lastWake, TDateTime &lastRetire, double &lastLen, double &nightLen,
                               double &napLen) const;
    // A day's blocks sorted and consolidated with gap (hours): the first block
    // is dropped when it continues the day before's last episode, and the last
    // is joined with the next day's first when they form one episode.
    TMemSleepDay ConsolidateDay(int day, double gap) const { return ConsolidateDayExt(day, gap, false); }
    // Copies of the previous day's blocks that end after 14:00 and of the next
    // day's blocks that start before 10:00, appended to blocks.
    void AddPreviousDayBlocks(TMemSleepDay &blocks, int day) const;
    void AddNextDayBlocks(TMemSleepDay &blocks, int day) const;

private:
    // ConsolidateDay; with keepUncovered the first block stays unless the
    // day before's last episode reaches its end.
    TMemSleepDay ConsolidateDayExt(int day, double gap, bool keepUncovered) const;
    // A sorted and merged copy of a day.
    TMemSleepDay ConsolidatedCopy(int day, double gap) const;
};

// The overlap in minutes between the blocks of one day of timeline1 and the
// neighbouring blocks of timeline2; text gathers the descriptions.
int DayOverlapMinutes(const TSleepClass &timeline1, const TSleepClass &timeline2, int day, QString &text);
