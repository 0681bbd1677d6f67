#pragma once
// The two timelines of the run and the recording of learning time.
//
// The sleep log lives from the first collection open to the end of the program
// and is reloaded from sleep/sleep.tim at every open; the learning-activity
// timeline lives from a collection's open to its close (stats/time.tim of the
// collection). Learning events become 4-minute windows (2 minutes either side
// of the event); an event within 8 minutes of the pending window stretches it,
// one further away writes the window into the timeline as a block (the day
// consolidated) and opens a new window. Registration touches memory only: the
// timelines are written when the collection closes.
#include "sleep/SleepData.h"

#include <functional>
#include <memory>

// ---- Unit state ----

extern std::unique_ptr<TSleepClass> SleepLog;
extern std::unique_ptr<TSleepClass> ActivityTimeline;
// The program folder's sleep/sleep.tim; the file of the sleep log now loaded
// (the sleep window's Open, Save As and imports change it); the collection's
// stats/time.tim.
extern QString DefaultSleepFileName;
extern QString SleepFileName;
extern QString ActivityFileName;
// The learning window not yet written into the activity timeline; none while
// its start is below 1. Its flags are always false.
extern TMemSleepBlock PendingActivity;
// 0 baby, 1 child, 2 adult: chooses the consolidation gap of sleep blocks.
extern uint8_t AgeCategory;

inline constexpr TDateTime ActivityWindowLength = 1.0 / 360;   // 4 minutes
inline constexpr TDateTime ActivityJoinDistance = 1.0 / 180;   // 8 minutes
inline constexpr TDateTime ActivityExtendDistance = 1.0 / 1440; // 1 minute

// Hours of waking that still join two sleep blocks: baby 1.0, child 1.6,
// adult 2.3, any other category 0.
double ConsolidationGapForAge();
// The sleep log in use is the default sleep file.
bool IsDefaultSleepFile();

// ---- What the collection and the program call ----

// Marks now as learning time (nothing while no collection is open). A clock
// before 2000 is reported and nothing is recorded.
void RegisterTimelineActivity();
// Marks a past moment as learning time; true when a new block was added. A
// moment before 2000 is ignored.
bool RegisterTimelineActivityAt(TDateTime time);
// Collection open: the sleep log from the default file, a new activity
// timeline from the collection's file, no window pending.
void LoadTimelines();
// Collection close: the pending window written, both timelines saved when
// modified; the activity timeline is dropped.
void SaveTimelines();
// Rebuilds the collection's daily use-time series (whole minutes a day) from
// the activity timeline.
void RecreateUseTimeStatistics(const QString &fileName);
// Minutes of learning today; 0 while no collection is open.
double GetTodayUseTime();
// Writes the pending window, then shows the sleep window.
void ShowSleepTimeline();
// Frees the sleep log (program end).
void FreeSleepLog();

// ---- Steps of the registration ----

// Joins time to the pending window (stretching it); false when there is no
// window or time lies further than 8 minutes from it.
bool StretchPendingActivity(TDateTime time);
// Writes the pending window into the activity timeline; the window stays.
void FlushPendingActivity();
// Appends a block to the day of its start and consolidates that day.
void AddActivityBlock(const TMemSleepBlock &block);
// Extends the block near time (the previous day's last, the day's blocks, the
// next day's first) or adds a new 4-minute block; true when a block took it.
bool MatchActivityBlock(TDateTime time);
// False when time lies more than 8 minutes from the block; widens the block to
// time when it lies more than a minute outside it.
bool ExtendActivityBlock(TMemSleepBlock &block, TDateTime time);

// The sleep window, shown modally by ShowSleepTimeline; none until the window
// exists. Returns the previous hook.
using TSleepWindowHook = std::function<void()>;
TSleepWindowHook SetSleepWindowHook(TSleepWindowHook hook);
