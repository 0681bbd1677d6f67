#pragma once
// Questions that other parts of the program ask of an element's repetition
// history: its first and last repetition, its current and previous interval
// and its recall. Each reports its own failure and answers with its neutral
// value.
#include "memory/history/RepetitionHistory.h"

struct TItemInfo;

// current is the element's interval; previous the interval before it (-1 when
// unknown): for an element repeated more than once or with lapses, from its
// U-Factor, or from the last two records of the history when the history's
// last day lies within 3 days of the element's last repetition (a larger gap
// is reported and keeps the U-Factor's figure).
void ComputeCurrentAndPreviousIntervals(const TItemInfo &itemInfo, const TRepHistory &history, double &current,
                                        double &previous);
// The previous interval rounded, 0 when unknown.
int PreviousIntervalFromHistory(const TItemInfo &itemInfo, const TRepHistory &history);

// The day number of the element's last repetition with its known hour as a
// fraction; defaultDay when the history is empty.
double GetLastRepetitionDayNumber(int elNo, double defaultDay);
// The day number of the element's first repetition: the element record's
// first repetition day, else the first record's day with its known hour as a
// fraction (0 for an empty history).
double GetFirstRepetitionDate(int elNo, const TItemInfo &itemInfo);
// The moment of the last repetition: the last record's date and hour, or the
// date of the element record's last repetition and hour 255 for an empty
// history.
void GetLastRepetitionDateHour(const TRepHistory &history, TDateTime &date, double &hour, const TItemInfo &itemInfo);

// The recall of the element since fromDay: passing grades (3 to 5) over
// graded repetitions (0 to 5) among the records of that day or later, 0 when
// none was graded; graded is their number. firstLapse is 0 when the history
// holds a lapse of the first repetition (1 repetition and 1 lapse), else -1;
// lastPassed is 1 when the last record passed, 0 when not, -1 for an empty
// history. After a failure the result is 1 - the measured forgetting index.
double InspectRepetitionHistory(int elNo, int &graded, int &firstLapse, int fromDay, int &lastPassed);
