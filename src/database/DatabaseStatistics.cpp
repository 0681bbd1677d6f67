// Operations of the opening and closing that later parts of the collection
// fill in: the daily use statistics, subset learning and the current concept.
// Each does nothing yet.
#include "database/Database.h"

void TDatabase::UpdateUseStatistics() {}

void TDatabase::FreeSubsetLearning() {}

void TDatabase::AssignCurrentConcept() {}
