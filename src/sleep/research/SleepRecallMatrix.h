#pragma once
// The sleep-recall matrix of the memory model: the share of successful
// repetitions by the hours since the day's main waking and the hours since the
// last sleep episode at the moment of each repetition.

// Adds every usable repetition of the scanned items (the subset chosen in the
// memory matrices window while its file exists, otherwise all items) to the
// matrix's running means and counts. The matrix is not cleared first; nothing
// is written to disk. Breaking the progress box asks whether to go on.
void ComputeSleepRecallMatrix();
// Adds one repetition: a success (grade 3 or more) A hours after the day's
// waking and S hours after the last sleep (S at most 24).
void AddSleepRecallCase(double A, double S, bool success);
