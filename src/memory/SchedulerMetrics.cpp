#include "memory/SchedulerMetrics.h"

double RepMetricOf(int grade, double R)
{
    return grade >= 3 ? R - 1 : R;
}

void UpdateReferenceIntervals(int, double &, double, double) {}

void AccumulateSchedulerMetrics(int, double) {}
