/*
 * Stores tasklists as registry members whose slot data holds the record's Concept field.
 * AddTasklist makes the member first and then writes its data.
 */
#include "registries/TasklistRecord.h"

#include "registries/Registry.h"

void InitializeTasklist(TTasklistRecord &Record)
{
    Record = TTasklistRecord();
}

int AddTasklist(TRegistry &Registry, const TTasklistRecord &Record, const QString &name)
{
    QString unique = name;
    // The name must be unique before the index is looked up, since the index belongs to the final
    // name.
    Registry.MakeUnique(unique);
    int index = 0;
    Registry.FindIndexExt(unique, index);
    const int position = Registry.AddNewMember(index, unique, 0);
    if (position > 0)
        WriteTasklist(Registry, position, Record);
    return position;
}

bool GetTasklist(TRegistry &Registry, int position, TTasklistRecord &Record)
{
    // Reset first, so a deleted member leaves default values.
    InitializeTasklist(Record);
    if (Registry.IsDeleted(position))
        return false;
    Record.Concept = Registry.GetSlotData(position);
    return true;
}

void WriteTasklist(TRegistry &Registry, int position, const TTasklistRecord &Record)
{
    if (!Registry.IsDeleted(position))
        Registry.SetSlotData(position, Record.Concept);
}
