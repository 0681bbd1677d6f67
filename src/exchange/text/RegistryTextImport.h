#pragma once
// Reading registry texts back: the edited member texts of a registry (by
// member position), translation texts (text and translation pairs for the
// collection's translation registry) and transcription texts (word and
// transcription pairs for the phonetic registries).
//
// A text is a file of records, each started by a header line
// ("***** #<k> Text (Pos=<n>)", "... Transl ...", "... Transcr ...") and ended
// by a line holding ten asterisks in a row.
#include <QString>

class QIODevice;
class TRegistry;

// A registry-text header: the first blank-separated word holds "*****" and
// the fourth starts with "(Pos=" followed by the member position up to ")".
bool IsRegistryRecordHeader(const QString &Line, int &Position);
// The first word holds "*****" and the third holds Word.
bool IsTextBlockHeader(const QString &Line, const QString &Word);

// Merges Old into New: the alternatives of both, separated by " / ", each
// once (a repeated one keeps its last place). Reports the merge.
void MergeTranslations(const QString &Text, const QString &Old, QString &New);

// The counts of one import.
struct TRegistryTextCounts {
    int Imported = 0, Replaced = 0, Merged = 0, NotFound = 0, Unchanged = 0, Untranslated = 0;
};

// The readers of an open file (each reads to its end or a break of the
// progress box); the counts come back.
TRegistryTextCounts ImportRegistryTexts(TRegistry *Registry, QIODevice &File);
TRegistryTextCounts ImportTranslationText(QIODevice &File);
TRegistryTextCounts ImportTranscriptionText(QIODevice &File);
// One pair.
void ApplyTranslation(const QString &Text, const QString &Translation, TRegistryTextCounts &Counts);
void ApplyTranscription(const QString &Word, const QString &Transcription, TRegistryTextCounts &Counts);

// The registry window's import command: asks for a "*.txt" file starting in
// Folder and reads it under the progress box "Importing registry text".
void ImportRegistryText(TRegistry *Registry, const QString &Folder);
// The translation import of a chosen file under the progress box "Importing
// text registry"; "OK" at the end.
void ImportTranslationFile(const QString &FileName);
