#pragma once
// The measures by which the sleep statistics read the sleep log: lengths of
// sleep and phase differences, the choice of a day's night sleep among its
// blocks, the split of the sleep after a day's retiring into night sleep and
// naps, the smoothed total sleep, and the hours since waking.
//
// A value above the day base (1 January 2000) is a date-time; a smaller one is
// an hour of the day (0 to 24). -1 stands for "unknown" in both forms. The
// length and phase functions take either form and tell them apart by value;
// arguments of different forms are reported as a wrong call and give 0.
#include "platform/DateTime.h"

// Date-times: the hours from Retire to Wake (a wake before the retire is
// reported and gives 0). Hours: from StartHour forward to EndHour, across
// midnight when EndHour is earlier (0 to under 24). -1 in, -1 out.
double GetSleepLength(double Retire, double Wake);
// Date-times: (To - From) in hours brought into -12..12 by whole days. Hours:
// ToHour - FromHour brought into -12..12 by one step of 24. -1 in, -1 out.
double GetPhaseShift(double From, double To);

// The night sleep of Day among its blocks and its neighbours' (start, end and
// middle date-times; Retire and Wake -1 when none). Middle is the expected
// middle when no block is taken.
void ChooseNightSleep(int Day, TDateTime &Retire, TDateTime &Wake, TDateTime &Middle, TDateTime PreviousMiddle);
// The score by which ChooseNightSleep weighs a candidate against the expected
// middle E.
double NightSleepScore(int Day, TDateTime Start, TDateTime End, TDateTime E);
// Hours of night sleep and of naps in the 24 hours after the day's retiring.
void SleepLengthData(int Day, double &NightSleep, double &Naps);
// The smoothed total sleep of Day from the day's night sleep and naps;
// Trailing is carried by the caller from day to day.
void UpdateTrailingTotalSleep(int Day, double &Trailing, double NightSleep, double Naps);
// Hours from the latest waking to Time; Day has statistics.
double HoursSinceWaking(int Day, TDateTime Time);

// The block tests of SleepLengthData, with the scores they compare with 0.5.
double NapBlockScore(double MiddleHour, double EndHour, double StartHour);
bool IsNapBlock(double MiddleHour, double EndHour, double StartHour);
double NightSleepBlockScore(double Length, TDateTime Start, TDateTime Retire);
bool IsNightSleepBlock(double Length, TDateTime Start, TDateTime Retire);
