/*
 * Looks up type names through free functions and takes file space roots and member files from the
 * collection in FDb, answering with an empty string when the collection has no file space,
 * registry or existing file to offer.
 */
#include "registries/RegistryServices.h"

#include "database/Database.h"
#include "registries/Registry.h"
#include "registries/filespace/Filespace.h"
#include "registries/RegistryTypes.h"

QString TCollectionRegistryServices::RegistryTypeName(TRegistryType type) const
{
    // The leading :: picks the free function; without it the method would call itself without end.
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

QString TCollectionRegistryServices::FileFromPosition(TRegistryType type, int position)
{
    if (!FDb.Opened() || position <= 0 || type == rtNone || type >= RegistryTypeCount)
        return QString();
    TRegistry *registry = FDb.RegistryFromRType(type);
    if (!registry)
        return QString();
    TFileStatus status = fsNone;
    int p = position;
    const QString file = registry->FileFromPosition(p, faFirst, status);
    return status == fsExists ? file : QString();
}
