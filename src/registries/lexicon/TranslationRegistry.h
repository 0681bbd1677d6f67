#pragma once
// The translation registry of a collection: member n is the translation of
// text member n, in the collection's translat folder under the collection's
// translation name.
#include "registries/Registry.h"

class TTranslationRegistry : public TRegistry {
public:
    TTranslationRegistry(const QString &name, TDatabase *owner) : TRegistry(rtTranslation, name, owner) {}

    // The users of translation n are those of text member n.
    int GetUserListExt(int position, TQueue &list, bool allowDuplicates) override;
};
