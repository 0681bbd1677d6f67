/*
 * Answers for a translation's users by asking the owner's text registry at the same position, with
 * an empty list without one.
 */
#include "registries/lexicon/TranslationRegistry.h"

#include "core/numeric/Queue.h"
#include "database/Database.h"

int TTranslationRegistry::GetUserListExt(int position, TQueue &list, bool allowDuplicates)
{
    TDatabase *db = Owner();
    if (!db || !db->TextRegistry) {
        list.Clear(true);
        return 0;
    }
    return db->TextRegistry->GetUserListExt(position, list, allowDuplicates);
}
