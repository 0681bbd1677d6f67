#pragma once
#include <QString>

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
// The inverse of the category: (category / 20)^4 x 100.
double PriorityCategoryToPriority(int category);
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

// A random priority for a new cloze of a parent at priority x (one draw of the
// program's generator): between 0.4 x and e^(0.7 ln x + 0.9), or, when the
// first is the larger, between b and 1.5 b for that b; within 0..100.
double NewClozePriority(double x);
// A random priority for a new extract of length characters of a parent at
// priority x: from 0.7 x towards b = e^(1.7 x^0.2) (or from b towards 1.3 b
// when 0.7 x is the larger), the reach growing with length / (length + 100);
// within 0..100.
double RandomPriorityNear(int length, double x);

// Reads a typed priority in a queue of size elements: "p12" (any "p") is
// position 12, "12%" is 12 %, a bare number a position when asPosition, else a
// percentage; line ends, blanks, commas and full stops around it are ignored.
// A position must lie in 1..size, a percentage in 0..100 ("," also a decimal
// separator). position and percent are both given on success (1 and 0 on
// failure).
bool DecodePriorityTextIn(const QString &text, bool asPosition, int size, int &position, double &percent);

// ---- The priority queue of the open collection ----

// The element's description in messages ("Element #n" without an open
// collection).
QString PriorityElementDescription(int element);


// The element's priority from its place in the priority queue; 0 when the
// queue holds fewer than 2 elements. An element missing from the queue is
// reported and, unless deleted, put at the top (its priority is then 0).
double GetElementPriority(int element);
// Moves the element in the priority queue to the place of the priority
// (limited to 0..100; 100 appends it; an element not in the queue is put in).
// An element the collection does not accept (out of range, deleted) is
// reported and changes nothing.
void SetElementPriority(int element, double percent);
// The priority-queue position for a percentage.
int PriorityToPosition(double percent);
// Changes the element's priority after its interval changed (see
// ModifiedPriority); unless previewOnly the element gets the new priority. The
// result is the new priority.
double ModifyElementPriority(int element, int oldInterval, int newInterval, bool previewOnly, bool automatic);
// DecodePriorityTextIn over the open collection's priority queue; reports an
// exception as "Error decoding priority".
bool DecodePriorityText(const QString &text, bool asPosition, int &position, double &percent);
