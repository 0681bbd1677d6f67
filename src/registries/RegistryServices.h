#pragma once
// What the core asks of the registries and the file space, answered from a
// collection object: the roots of its file space while it has one, and the
// registry type names. The process-wide collection object installs it.
#include "core/Services.h"

class TDatabase;

class TCollectionRegistryServices : public TRegistryServices {
public:
    explicit TCollectionRegistryServices(TDatabase &db) : FDb(db) {}
    QString RegistryTypeName(TRegistryType type) const override;
    TRegistryType RegistryTypeFromName(const QString &name) const override;
    QString PrimarySpace() const override;
    QString SecondarySpace() const override;
    // The member's primary file, else its secondary one, while the
    // collection is open and the file exists.
    QString FileFromPosition(TRegistryType type, int position) override;

private:
    TDatabase &FDb;
};
