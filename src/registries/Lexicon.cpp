/*
 * Splits a text at the characters in SpecialChars and adds each piece to a registry, with the
 * given position as its user.
 */
#include "registries/Lexicon.h"

#include "core/Letters.h"
#include "registries/Registry.h"

bool LexiconSwitch = true;

void AddToLexicon(TRegistry &lexicon, const QString &text, int position)
{
    if (!LexiconSwitch)
        return;
    qsizetype start = 0;
    // Running one step past the end closes the last word; empty pieces are skipped.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !SpecialChars.contains(text[i]))
            continue;
        if (i > start)
            lexicon.AddMemberWithUser(text.mid(start, i - start), position);
        start = i + 1;
    }
}
