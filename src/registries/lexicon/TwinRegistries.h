#pragma once
// The phonetic pair: words in Twin1 and their transcriptions in Twin2, two
// text registries in the program's phonetic folder named after the pair's
// name (at most 7 characters) followed by "1" and "2".
//
// Pairing: a word's slot holds the position of its current transcription,
// a transcription's slot a word that uses it; each member's users are
// positions in the other twin (a word has its transcription as user, a
// transcription every word that uses it).
#include "registries/text/TextRegistry.h"

#include <QList>
#include <QString>
#include <memory>

class TTwinRegistries;

class TOneTwinRegistry : public TTextRegistry {
public:
    TOneTwinRegistry(TRegistryType TheType, const QString &filename) : TTextRegistry(TheType, filename, nullptr) {}

    TTwinRegistries *Parent = nullptr;
    TOneTwinRegistry *Twin = nullptr;

    // Deletes the member (asking with confirm while it has users) and takes
    // it off the users of its partners in the other twin.
    void DeleteTwinMember(int Posit, bool confirm);
    // Member Posit's partner becomes the member of the other twin named
    // NewWord (added when missing).
    void ReplaceTwinMember(int Posit, const QString &NewWord);
};

class TTwinRegistries {
public:
    explicit TTwinRegistries(const QString &name);
    std::unique_ptr<TOneTwinRegistry> Twin1;
    std::unique_ptr<TOneTwinRegistry> Twin2;

    // The pair's name as used: cut to 7 characters.
    static QString TwinName(const QString &name) { return name.left(7); }

    void OpenRegistryFiles(bool &shut1, bool &shut2);
    void CloseRegistryFiles(bool shut1, bool shut2);
    // A word and its transcription (existing members reused), paired; the
    // word's position.
    int AddItem(const QString &AWord1, const QString &AWord2);
    // The word's transcription becomes NewTwinText (the word is added when
    // missing).
    void ReplaceMember(const QString &OldText, const QString &NewTwinText);
    QString TranscriptionFromPosition(int Posit);
    QString WordFromPosition(int Posit);
    // The transcription of a whole text, word by word, blank-separated.
    QString GetTranscription(const QString &AWord);
    // The transcription of one word; "?" when none can be found.
    QString GetWordTranscription(const QString &AWord);
    // The letters' transcriptions, blank-separated, in double quotes.
    QString SpellOut(const QString &AWord);
    // The short names of the partners of member Posit of twin Which (1 or
    // 2), each with its position.
    void CollectUsers(int Which, int Posit, QList<QPair<QString, int>> &List);
};
