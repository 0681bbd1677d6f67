#include "components/TranslationEditor.h"

void HideTranslationEditor() {}
