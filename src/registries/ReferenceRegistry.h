#pragma once
// The reference registry: where imported material came from. A member's text
// holds the reference's fields, one line each ("#Subject: ...", "#Link: ...",
// "#Source: ...", "#Date: ..."), empty fields left out.
#include "registries/ReferenceFormat.h"
#include "registries/Registry.h"

// The member text of a reference (its subject, link, source and date), and
// back.
QString ReferenceText(const TReference &reference);
TReference ParseReferenceText(const QString &text);

class TReferenceRegistry : public TRegistry {
public:
    explicit TReferenceRegistry(TDatabase *owner = nullptr);
    // Over the files of another name (a repair's copy).
    TReferenceRegistry(const QString &filename, TDatabase *owner);

    // The fields of the member (empty for a deleted one).
    TReference GetReferences(int &position);
    // The member that holds the reference (an equal one is shared), without
    // users: the caller registers its element. 0 for an empty reference.
    int AddReference(int element, const TReference &reference);
    // The member whose fields are those of reference1 with its empty fields
    // filled from reference2; either alone (the other 0) comes back as it is.
    int MergeReferences(int reference1, int reference2);
};
