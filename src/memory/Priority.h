#pragma once
// Priorities of elements. The priority queue (TDatabase::PQueue) holds every
// element, position 1 being the highest priority; an element's priority is its
// place in that queue as a percentage: 0 at the top, 100 at the end.

// The priority of a queue position: (position - 1) / (size - 1) x 100; 0 when
// the queue holds fewer than 2 elements.
double PositionPriority(int position, int size);
// The queue position nearest to a priority in a queue of that size:
// Round(percent / 100 x (size - 1)) + 1 within 1..size; 1 for a queue of
// fewer than 2 elements.
int PriorityToPositionIn(double percent, int size);
// Where an element taken out of the queue goes back for a priority:
// Round(percent / 100 x size) + 1, size counted without it; the percentage
// limited to 0..100 first (0 puts it at the top, 100 at the end).
int PriorityInsertPosition(double percent, int sizeWithout);

// The priority class 1..20: 1 below 0.0001, otherwise Round((priority /
// 100)^(1/4) x 20) within 1..20.
int PriorityToCategory(double priority);
// The change of priority, in percentage points, after a repetition graded 3
// (0.05), 4 (0.15) or 5 (0.30); 0 for any other grade.
double GradePriorityChange(int grade);

// The priority of an element at a queue position after its interval changed
// (the arithmetic of ModifyElementPriority): an old interval of 0 counts as 1;
// when the intervals differ, h = (1 - shorter / longer) x 80, a third of that
// when automatic; a shorter new interval multiplies the priority by (100 - h) /
// 100, a longer one divides it by that; when the result falls on the same queue
// position, the element moves one step (up for a shorter interval, down for a
// longer one, within 1..size) and takes that position's priority. The result
// lies within 0..100.
double ModifiedPriority(double priority, int position, int size, int oldInterval, int newInterval, bool automatic);

// ---- The priority queue of the open collection ----

// The element's priority from its place in the priority queue; 0 when the
// queue holds fewer than 2 elements. An element missing from the queue is
// reported and, unless deleted, put at the top (its priority is then 0).
double GetElementPriority(int element);
// Moves the element in the priority queue to the place of the priority
// (limited to 0..100). A wrong element number is reported and changes nothing.
void SetElementPriority(int element, double percent);
// The priority-queue position for a percentage.
int PriorityToPosition(double percent);
// Changes the element's priority after its interval changed (see
// ModifiedPriority); unless previewOnly the element gets the new priority. The
// result is the new priority.
double ModifyElementPriority(int element, int oldInterval, int newInterval, bool previewOnly, bool automatic);
