/*
 * Stubs the log: reports it closed and discards every line.
 */
#include "memory/EstimateLog.h"

bool EstimateLogOpen()
{
    return false;
}

void WriteEstimateLine(int, double, double, double, double, double, double, double, double, double) {}
