#pragma once
// The repetition history as text: the one-line form of a record (also used by
// the element's text form, the text import of elements and the history
// window), the comma-separated form of the element browser's export, and the
// text backup of a whole collection's histories, which the import reads back
// to verify, list differences, merge or replace.
#include "memory/history/RepetitionHistory.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QIODevice;

// "ElNo=1 Rep=2 Laps=0 Date=03.03.2020 Hour=9.5 Int=4 Grade=4" with
// " Priority=", " Postpones=", " Difficulty=" and " expFI=" when known.
QString RepetitionRecordToText(const TRepHistRecord &record);
// ElNo, Repetitions, "yyyy-mm-dd", hour, grade 0..5, interval, lapses, each
// followed by a comma.
QString RepetitionRecordToCSV(const TRepHistRecord &record);
// The record of a line of RepetitionRecordToText; keys compare without case,
// others are ignored. What is wrong is reported; the rest is kept.
TRepHistRecord TextToRepetitionRecord(const QString &line);

// Takes lines from the front of the list up to an "End RepHist #", "End
// Element #" or "Begin Element #" line (left in the list): those with a
// record become the history, oldest first.
void ReadRepetitionHistoryList(QStringList &lines, TRepHistory &history);
// The records of a block of lines (newest first; element lines skipped, a
// line shorter than 4 characters ends it) as a history oldest first,
// completed by CompleteDecodedRecords.
void DecodeRepetitionHistoryText(const QString &text, TRepHistory &history);
// Fills in what typed or imported records leave out: element numbers, grades,
// counts, dates and intervals.
void CompleteDecodedRecords(TRepHistory &history);

// The element's record lines, newest first, appended to lines; with complete
// the history is completed first (it is checked in any case). True when the
// check changed the history.
bool RepetitionHistoryToText(int elNo, bool complete, QStringList &lines);
// The element's block: its description line and record lines, each ended by
// CR LF; empty for a deleted element.
QString ExportRepetitionHistoryText(int elNo, bool complete);

// Writes the backup of the open collection's histories (through a temporary
// file renamed over the old one); the number of element blocks written, -1
// after a reported failure.
int WriteRepetitionHistoryBackup(const QString &fileName);
// The export command: asks for the file, writes it, reports the count and
// opens the file.
void ExportRepetitionHistoryFile();

// Reads the next element block of a backup: its element number (0 when it had
// no element line) and its element and record lines. False at the end of the
// file with nothing read.
bool ReadRepetitionHistoryBlock(QIODevice &file, int &elNo, QString &text);

// The modes of the import: V compare both ways, M list the backup's new
// records, B list the collection's new records, A add the backup's new records
// to the collection, O merge both ways and save, R replace.
extern QChar RepetitionHistoryImportMode;
// Asks for the mode; false when cancelled (or Help was chosen).
bool AskRepetitionHistoryImportMode();
// The import command: asks for the file and imports it in the chosen mode.
void ImportRepetitionHistoryFile();
// Imports or verifies the backup in the chosen mode. False when the user
// declined at a header question.
bool ImportRepetitionHistoryFrom(const QString &fileName);

// Counts of the last import.
struct TRepetitionHistoryImportCounts {
    int64_t FoundInBackup = 0;   // records read from the backup
    int64_t NewInBackup = 0;     // of them not in the collection's histories
    int64_t NewInCollection = 0; // records of the collection not in the backup
    int64_t BytesRead = 0;
    int64_t HistoriesSaved = 0;
};
extern TRepetitionHistoryImportCounts RepetitionHistoryImportCounts;

// Merging for the import: backup into collection (inserted by date; each new
// record counted and reported), collection into backup, or both.
void MergeRepetitionHistories(TRepHistory &collection, TRepHistory &backup, bool backupIntoCollection,
                              bool collectionIntoBackup);
