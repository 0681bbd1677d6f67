/*
 * Refills a combo box by walking the registry's positions in ascending order while its files are
 * open, passing over deleted ones.
 */
#include "registries/RegistryCombo.h"

#include "registries/Registry.h"

#include <QComboBox>
#include <QVariant>

void FillRegistryCombo(QComboBox *Box, TRegistry *Registry, int Selected)
{
    if (!Box)
        return;
    Box->clear();
    Box->setProperty("Tag", 0);
    if (!Registry)
        return;
    bool shut = false;
    Registry->OpenRegistryFiles(shut);
    const int last = Registry->GetLastPosition();
    for (int p = 1; p <= last; ++p) {
        if (Registry->IsDeleted(p))
            continue;
        // The copy keeps the loop counter p intact should GetName change its argument.
        int named = p;
        Box->addItem(Registry->GetName(named), p);
        if (p == Selected) {
            Box->setCurrentIndex(Box->count() - 1);
            Box->setProperty("Tag", p);
        }
    }
    Registry->CloseRegistryFiles(shut);
}
