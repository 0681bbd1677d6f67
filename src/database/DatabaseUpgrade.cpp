// Conversions of files of older collection generations, run when a collection
// opens, and the repetition-history subsets made when their folder is missing.
// Each does nothing yet.
#include "database/Database.h"

void TDatabase::UpgradeElementInfo() {}

void TDatabase::UpgradeRepetitionHistory() {}

void TDatabase::UpgradeCategoryRegistry() {}

void TDatabase::GenerateHistorySubsets() {}
