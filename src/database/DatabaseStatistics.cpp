// Operations of the opening and closing that later parts of the collection
// fill in: the current concept and the current tasklist. Each does nothing yet.
#include "database/Database.h"

void TDatabase::AssignCurrentConcept() {}

void TDatabase::AssignCurrentTasklist() {}
