// The pages of HTML and e-mail texts in the file space.
#include "registries/TextRegistry.h"

// Until the file space keeps member files, a text has no page: saving an
// HTML text leaves its member as it is, and there is nothing to read, filter
// or replace in.
void TTextRegistry::SaveHTMToPosition(const QString &, int &, int &) {}

QString TTextRegistry::HTMLFromPosition(int)
{
    return QString();
}

void TTextRegistry::FilterNewHTMLFile(int) {}

void TTextRegistry::ReplaceHTMTexts(int, const QString &, const QString &, unsigned) {}
