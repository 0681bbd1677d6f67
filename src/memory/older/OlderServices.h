#pragma once
// Small computations of the older algorithm that other parts of the program
// call: the mercy ordinal of an overdue item, typical and future intervals,
// the proposed first interval, the A-Factors and ordinals of new topics and
// extracts, and two statistics formulas. None changes the optimisation
// record. (The interval category and the topic A-Factor adjustment are in
// MemoryModel.h, the dispersal in OlderInterval.h.)
#include "memory/MemoryModel.h"

#include <QByteArray>
#include <array>
#include <cstdint>

// The weights of the mercy criteria, 0..10 each: priority, lateness,
// investment, easiness, recency; then the sorting mode (not read here).
using TMercyWeights = std::array<uint8_t, 6>;
// The criteria behind a mercy ordinal: recency, investment, easiness,
// priority, lateness and the ordinal itself.
using TMercyCriteria = std::array<double, 6>;

// The key 0..1,000,000 by which mercy rescheduling orders an overdue item
// rescheduled over days, from the five weighted criteria; 1,000,000 after a
// reported failure (all weights 0 among others). Repetitions above 20 become
// 20 in data itself.
int32_t ComputeMercyOrdinals(TItemOptimizationData &data, uint16_t days, const TMercyWeights &weights,
                             double priority, TMercyCriteria &criteria);
// The interval an item of the A-Factor reaches after n repetitions by the
// committed record's O-Factors; 10 after a reported failure.
double TypicalInterval(int repetitions, double aFactor);
// How many repetitions an item needs within 30 years (10,950 days) from its
// interval (0: not scheduled yet, it starts with a first interval); 10 for
// invalid input.
uint8_t FutureReps(int repetitions, const QByteArray &record, int forgettingIndex, double aFactor, double interval);
// The factor of the interval after repetition j (1..20) at a forgetting
// index, at least 1.1; 0 after a reported failure.
double FutureIntervalMultiplier(int category, int forgettingIndex, double aFactor, const QByteArray &record);
// How many reviews a topic gets within 30 years, each interval at least a
// day longer than the last.
uint8_t CountFutureReviews(int interval, double aFactor);
// The first interval of an item without lapses in whole days, dispersed by
// spread x itself when spread is positive.
uint16_t DispersedFirstInterval(double spread);
// The A-Factor of a new topic from its text length: 2 for no text, towards
// 1.25 for long texts.
double StartingAFactor(int length);
// An extract's A-Factor: part of its parent's, the rest from its length.
double NewExtractAFactor(int length, double parentAFactor);
// The ordinal of a new child of an element with the ordinal and children, in
// a collection of total elements; at least 2.
double NextOrdinal(int total, int children, double parentOrdinal);
// Days of repetitions (15 s each) of count items of repetitions each with
// lapses / 2 extra per repetition.
double EstimateTotalRepetitionTime(double count, double repetitions, double lapses);
// Items per year per minute of daily learning; 0 when an argument is 0.
double LearningSpeed(int items, uint16_t days, double dailyTime);
// The retention in percent that a forgetting index gives over the interval:
// -a / ln(1 - a) x 100 with a the index / 100; 100 near 0, 0 from 100.
double FIToIntervalRatio(double forgettingIndex);
