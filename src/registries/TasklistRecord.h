#pragma once
// The record of a tasklist member of the tasklist registry: the concept that
// the tasklist's task elements belong to. It is kept in the member's data
// field.
#include <QString>
#include <cstdint>

class TRegistry;

struct TTasklistRecord {
    int32_t Concept = 0;
};

// A new record with its initial values.
void InitializeTasklist(TTasklistRecord &Record);
// Adds a tasklist member of that name (made unique first) with the record;
// its position, 0 on failure.
int AddTasklist(TRegistry &Registry, const TTasklistRecord &Record, const QString &name);
// The record of a member (initial values for a deleted one); false then.
bool GetTasklist(TRegistry &Registry, int position, TTasklistRecord &Record);
void WriteTasklist(TRegistry &Registry, int position, const TTasklistRecord &Record);
