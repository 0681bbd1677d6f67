// Operations of the opening and closing that later parts of the collection
// fill in: the daily use statistics and subset learning. Each does nothing yet.
#include "database/Database.h"

void TDatabase::UpdateUseStatistics() {}

void TDatabase::FreeSubsetLearning() {}

