#pragma once
// The text registries (texts and comments) and the template registry, as far
// as element titles and built-in templates need them.
#include "registries/Registry.h"

class TTextRegistry : public TRegistry {
public:
    TTextRegistry(TRegistryType RType, const QString &filename, TDatabase *owner = nullptr)
        : TRegistry(RType, filename, owner)
    {
    }
    // Stores an element's title: the member of that text (added when missing)
    // gets the element as a user in place of titlePosition (0: none); its
    // position, titlePosition itself when the text is unchanged; 0 after a
    // reported failure.
    int SetTitle(int titlePosition, const QString &title, int element);

    // The lexicon that the text registry's names go to while the collection
    // compiles one; none until then.
    TRegistry *LexiconRegistry = nullptr;

protected:
    TRegistry *TextLexicon() const override { return TheType == rtText ? LexiconRegistry : nullptr; }
};

class TTemplateRegistry : public TRegistry {
public:
    explicit TTemplateRegistry(TDatabase *owner = nullptr, const QString &filename = QStringLiteral("template"))
        : TRegistry(rtTemplate, filename, owner)
    {
    }
    // The member of the built-in template's standard name, added (format 3)
    // when missing; 0 for tmpNone and in a repair copy.
    int AddPredefinedTemplate(int Template);
};
