#pragma once
// The lexicon: every word of the collection's texts as a member, with the
// texts that hold it as its users.
#include <QString>

class TRegistry;

// While off, words are neither added to the lexicon nor removed from it.
extern bool LexiconSwitch;

// Adds every word of text (the runs of characters between the program's
// special characters) as a lexicon member with position as a user.
void AddToLexicon(TRegistry &lexicon, const QString &text, int position);
// Takes position off the users of every word of text that the lexicon holds,
// once per word; words that are no members are skipped.
void RemoveFromLexicon(TRegistry &lexicon, const QString &text, int position);
// Whether every word of text member position of texts is a lexicon member
// with the text among its users (warning of the first that is not); true
// while the collection compiles no lexicon into its texts.
bool IsTextRegistered(TRegistry *lexicon, TRegistry &texts, int position);

// The transcription of one word from the phonetic registries: "?" while the
// collection keeps no transcriptions.
QString GetWordTranscription(const QString &word);
