#pragma once
// The text registries (texts and comments) and the template registry, as far
// as element titles and built-in templates need them.
#include "registries/Registry.h"

class TWeb;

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

    // Saves an HTML page as the member named MemberName: TheTextPosit becomes
    // the member's position (0 for an empty name) and TheTextSlot the slot of
    // its page file.
    // Stand-in until the text registry keeps its pages in the file space: the
    // member of that name is found or added, no page is written and
    // TheTextSlot stays as it is.
    void SaveHTMLToBestPosition(const QString &Source, const QString &MemberName, int &TheTextPosit,
                                int &TheTextSlot);
    // Turns the text at position into plain text (format 3, no slot, no slot
    // data): an HTML or e-mail file is deleted (a text with one user counts
    // as unused, so its slot is freed), an RTF text only loses its offset.
    // Nothing changes when the user keeps the file.
    void MakeSimpleText(int Posit);

    // Shows the member's text (its name; none for position 0) in the HTML
    // component as plain text. A video code shows as its text until the
    // video player page is built.
    void LoadWebText(TWeb *AWeb, int Posit);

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
