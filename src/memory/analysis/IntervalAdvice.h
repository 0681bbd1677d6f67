#pragma once
// Interval advice for the item on screen: its present memory state is
// reconstructed from its history and future repetitions are simulated with
// the memory model (Monte Carlo, grades drawn from the one generator). Three
// commands: the forgetting-index report (reports/optimum schedule.csv), the
// best forgetting index (an information box) and the next-repetition
// stability (reports/stability increase.csv and a box).
#include <QString>

enum TOptimumScheduleMode : int { osForgettingIndexReport = 0, osBestForgettingIndex = 1, osNextRepetition = 4 };

// The information box's text of a topic or other element that is not an item.
QString NotAnItemText(int element);

// The state reconstructed for the advice of an element: false (after any
// message) when there is nothing to simulate. t is the time since the last
// repetition in days, S and R the present stability and retrievability, D
// the difficulty estimate; lastDate the last repetition's date, reps the
// repetition count of the last history record.
struct TItemPresentState {
    double t = 0, S = 0, R = 0, D = 0.5;
    double lastDate = 0;
    int reps = 0, lapses = 0;
};
bool PresentItemState(int element, TItemPresentState &state);

// Mode 0, 1 or 4 for the element. A failure is reported as "Cannot find
// optimum repetition schedules".
void ShowOptimumSchedule(int element, int mode);

// One step of the model with no previous stability estimate; D moves on.
void SimulateRepetitionStep(int repetitions, int lapses, int grade, double t, double &D, double S, double R,
                            double &SNew);

// Runs for forgetting indices from 1 (report) or 4 (box) over 30 years.
void OptimumScheduleSimulation(bool report, double S0, double &D);
// Every day up to Round(30 S) (at most 10,950) as the next interval.
void NextRepetitionStability(bool report, double t0, double S, double &D);
