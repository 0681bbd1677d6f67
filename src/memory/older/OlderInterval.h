#pragma once
// The older algorithm's outcome for a graded item, once its matrices have
// learned from the repetition: the repetition category of the interval just
// used, the new A-Factor, the new interval with its random dispersal, and the
// new U-Factor. They read the working copy of the optimisation record.
#include "memory/MemoryModel.h"

#include <QByteArray>

// Where the used interval lies in the O-Factor chain of the item's A-Factor
// category, starting from the first interval: 2 up to its second step, then
// the step number with the fraction of the way to the next, within 2..20.
double EstimateRepetitionsCategory(const TItemOptimizationData &data);
// The O-Factor of row aCategory at a real repetition category (above 20 taken
// as 20), linear between the columns around it. With a record, from its O-Factor
// matrix; without, from the working copy. 2 after a reported failure.
double EstimatedOFactor(const QByteArray &record, int aCategory, double category);
double EstimatedOFactor(int aCategory, double category);
// The A-Factor whose O-Factor at the repetition category stays below the
// U-Factor at which the grade says a forgetting index of 10 % would have been
// reached.
double EstimateAFactor(const TItemOptimizationData &data);
// The new A-Factor from the counters before the repetition: from the grade at
// memorising and after a lapse, from the first-grade curve at the first grade,
// from the estimate later; each blended with the old A-Factor.
double ComputeNewAFactor(const TItemOptimizationData &data);
// A repetition taken before its scheduled interval gains less than the full
// O-Factor; virtualUsed becomes the interval that O-Factor corresponds to.
double SpacingEffectOFactor(int oldInterval, int usedInterval, int32_t &virtualUsed, double oFactor);
// The new interval in days: the first interval after memorising or a lapse,
// else the larger of the scheduled and used intervals grown by the O-Factor of
// the next category; scaled to the requested forgetting index (OI16),
// dispersed, never shorter than the interval just survived, at most 43,800
// days. Sets VirtualUsedInterval and OI16.
uint16_t NewIntervalFromOFMatrix(TItemOptimizationData &data);
// A random interval around interval: a spread between 4 and 100 days (at
// most interval + 4) scales a deviation concentrated near 0; at least 1. The
// two draws come from the program's generator.
double DisperseInterval(double interval, double spread);
// The new U-Factor: the new interval at a first interval, else the new
// interval over the virtual used interval; at least 1.
double GetNewUFactor(TItemOptimizationData &data);
