#pragma once
// Task priority: value per unit of time, changed by the task's deadline
// function. No state; every function reports its own failures and answers
// with its neutral value.
#include "platform/DateTime.h"

#include <cstdint>

enum TDeadlineFunction : uint8_t {
    dfNone,            // no deadline; deadline and half-time held at 0
    dfStandard,        // gains priority towards the deadline
    dfPostDate,        // no priority before the deadline
    dfDecline,         // no deadline; the half-time held at tomorrow or later
    dfPostDateDecline, // full priority up to the deadline, declining after it
    dfIgnore,          // not stored: "keep the stored function"
};

// The highest priority: 10,000 / (1/60), and the priority of a task without
// a value.
inline constexpr double MaxTaskPriority = 600000;
inline constexpr double MaxTaskValue = 10000;
inline constexpr double MinTaskTime = 1.0 / 60;

// A task's priority parameters. TaskPriority writes the limits it applies to
// Value and Time back into the struct.
struct TTaskParams {
    double Value = 0;
    double Time = 0;
    TDeadlineFunction Func = dfNone;
    TDateTime Deadline = 0;
    TDateTime HalfTime = 0;
};

double TaskPriority(TTaskParams &params);
double ApplyDeadlineFunction(TDeadlineFunction func, double p, TDateTime deadline, TDateTime halfTime);
double StandardDeadlinePriority(double p, TDateTime deadline, TDateTime halfTime);
double PostDatePriority(double p, TDateTime deadline);
double DeclinePriority(double p, TDateTime deadline, TDateTime halfTime);
// Brings deadline and half-time into the form the function uses; true when
// either changed.
bool DeadlinePriority(TDateTime &deadline, TDateTime &halfTime, TDeadlineFunction func);
// Proposes a half-time for a newly chosen deadline.
void DefaultHalfTime(TDateTime &halfTime, TDeadlineFunction func, TDateTime deadline);
