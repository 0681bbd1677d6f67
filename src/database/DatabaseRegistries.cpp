// The collection's registries: made when a collection opens, freed when it
// closes. There are no registry objects yet, so every registry stays nil.
#include "database/Database.h"

#include "planning/PlanningServices.h"

void TDatabase::CreateRegistries()
{
    UpgradeCategoryRegistry();
    Tasklist.reset();
}

void TDatabase::FreeRegistries()
{
    for (TRegistry **registry :
         {&TextRegistry, &CommentRegistry, &FontRegistry, &ReferenceRegistry, &LexiconRegistry, &OLERegistry,
          &ImageRegistry, &SoundRegistry, &VideoRegistry, &StyleRegistry, &ScriptRegistry, &BinaryRegistry,
          &TemplateRegistry, &ConceptRegistry, &LinkRegistry, &TasklistRegistry})
        *registry = nullptr;
    Tasklist.reset();
    TranslationRegistry = nullptr;
    PhoneticRegistry = nullptr;
}
