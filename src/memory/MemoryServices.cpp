#include "memory/MemoryServices.h"

#include "database/Database.h"
#include "database/ServiceSlot.h"

namespace {
constinit TServiceSlot<TMemoryServices> Slot;
}

TMemoryServices &MemoryServices() { return Slot.Get(); }
TMemoryServices *SetMemoryServices(TMemoryServices *services) { return Slot.Install(services); }

void TMemoryServices::RepairElementRepetitionHistory(int element, TRepHistory &records, int &pointer)
{
    records.clear();
    if (TDatabase *db = Database(); db && db->Opened())
        records = ReadRepetitionChain(db->GetInfoPath() + QStringLiteral("/RepetitionHistory.dat"), element, pointer);
}
