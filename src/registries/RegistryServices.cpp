#include "registries/RegistryServices.h"

#include "database/Database.h"
#include "registries/filespace/Filespace.h"
#include "registries/RegistryTypes.h"

QString TCollectionRegistryServices::RegistryTypeName(TRegistryType type) const
{
    return ::RegistryTypeName(type);
}

TRegistryType TCollectionRegistryServices::RegistryTypeFromName(const QString &name) const
{
    return ::RegistryTypeFromName(name);
}

QString TCollectionRegistryServices::PrimarySpace() const
{
    return FDb.Filespace ? FDb.Filespace->PrimarySpace : QString();
}

QString TCollectionRegistryServices::SecondarySpace() const
{
    return FDb.Filespace ? FDb.Filespace->SecondarySpace : QString();
}
