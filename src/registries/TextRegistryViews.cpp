// The text registry's members shown in HTML components. Kept apart from the
// registry itself, so that programs that never show a text do not load the
// browser engine.
#include "registries/TextRegistry.h"

#include "components/web/Web.h"

void TTextRegistry::LoadWebText(TWeb *AWeb, int Posit)
{
    AWeb->Clear();
    int position = Posit;
    const QString text = position == 0 ? QString() : GetName(position);
    AWeb->LoadPlainText(text);
}
