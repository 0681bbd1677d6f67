#pragma once
// Completing a history for the memory model: the holes between its records
// filled with guessed records (kind repGuess, never written to the file),
// spaced so that their intervals grow across each hole. And the commands and
// questions that change a history as a whole: undoing the last repetition,
// the forgetting index by priority class, the spread of imported intervals.
#include "memory/history/RepetitionHistory.h"

// Fills the holes of a history (oldest first) with guessed records and its
// missing intervals from the dates. Codes are normalised: a non-item's
// invalid code becomes 9, an item's code without the retention flag its
// repetition code.
void CompleteGapsInRepetitionHistory(TRepHistory &history, bool isNonItem);

// The first interval and the growth factor of count intervals whose last
// ends span days after the first starts: with one, span and 1.5; else
// Round(span / 3^(count - 1)) (at least 1) and the factor that takes it to
// span in count - 1 steps (at least 1).
void ComputeIntervalFactor(double span, int count, double &factor, double &firstInterval);
// The intervals of count repetitions added between an element's old and new
// last repetition days: they lie first, first x factor, ... days after the old
// day (ComputeIntervalFactor over the days between; each at least a day after
// the one before) and must end by the new day. interval comes in as the
// interval known for the record being built (cut to 4 x the days between) and
// goes out as the interval that ends at the last of them. False when they do
// not fit, or, reported, when the new day lies before the old one.
bool SpreadDeducedIntervals(int oldLastDay, int newLastDay, int count, int &interval);

// Asks whether to delete the element's last repetition record; on Yes removes
// it, and the element record follows the shortened history (or, when nothing
// is left, the element is forgotten and its history reset).
void UndoLastRepetition(int elNo);

// Fills the collection header's forgetting index by priority class from the
// recall of memorized elements repeated since fromDay.
void ComputeForgettingIndexByPriority(int fromDay);
