#pragma once
// The lexicon: every word of the collection's texts, lower-cased, as a
// member whose users are the text members holding it (one user entry for
// every occurrence). It grows and shrinks only while the collection compiles
// a lexicon (SettingsInForce.CompileLexicon, "Compile Lexicon" of [Access]).
#include "registries/Registry.h"

#include <QString>

// Takes the next word off the front of Phrase and returns it: the separators
// before it and after it go too. Separators are the program's special
// characters (hyphens and apostrophes among them). Empty only when Phrase
// held nothing but separators.
QString GetWord(QString &Phrase);

// Whether the lexicon is compiled now.
bool CompileLexicon();

class TLexiconRegistry : public TRegistry {
public:
    explicit TLexiconRegistry(TDatabase *owner = nullptr, const QString &filename = QStringLiteral("lexicon"))
        : TRegistry(rtLexicon, filename, owner)
    {
    }

    // Every word of TheText, lower-cased, with text member Posit as one more
    // user. A text over 80,000 characters shows its progress (Cancel or Esc
    // ends the pass).
    void AddToLexicon(const QString &TheText, int Posit);
    // Takes Posit off the users of every word of TheText once per word;
    // words that are no members are skipped.
    void RemoveFromLexicon(const QString &TheText, int Posit);
    // Whether every word of text member Posit of TextRegistry is a member
    // with Posit among its users; the first word that is not is reported and
    // ends the check. True while no lexicon is compiled.
    bool IsTextRegistered(TRegistry &TextRegistry, int Posit);
    // Opens an element browser on the elements whose texts hold word Posit
    // (through a free subset of the text registry); false without a free
    // subset or a browser.
    bool BrowseTextUsers(int Posit);
};
