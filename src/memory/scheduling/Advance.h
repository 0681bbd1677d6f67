#pragma once
// Advancing reviews: the memorized elements of a list (advance.sub in the
// subset folder) whose intervals are longer than a range come back on a
// random day within that range. Items are rescheduled; topics get an
// automatic review now with the shorter interval.
#include "database/elements/ElementEnums.h"

#include <QString>
#include <cstdint>

// Asks for the range (default 30; 2 or, without items among the types, 1 to
// 500); true on OK.
bool InputIntervalRange(uint16_t &range, TETypeSet types);
// Advances the elements of advance.sub of the types within the range and
// shows the report.
void AdvanceSubset(TETypeSet types, uint16_t range);

// The counters of the last run.
struct TAdvanceCounters {
    uint16_t Advanced = 0;
    double AdvancementSum = 0, OldIntervalSum = 0, NewIntervalSum = 0;
    double PriorityBeforeSum = 0, PriorityAfterSum = 0, AFactorBeforeSum = 0, AFactorAfterSum = 0;
    double ItemBurdenAtStart = 0, TopicBurdenAtStart = 0;
};
TAdvanceCounters &AdvanceCounters();
// Advances one element when it qualifies; true when it was advanced.
bool AdvanceElement(int element, TETypeSet types, uint16_t range);
// The information shown at the end of a run.
QString AdvanceReport();
