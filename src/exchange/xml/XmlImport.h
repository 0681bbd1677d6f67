#pragma once
// XML collection files back into a collection: a plain import makes new
// elements nested as in the file; a synchronisation keeps element numbers,
// merges the learning data of a copy learned elsewhere and updates texts by
// the chosen policy.
#include <QString>
#include <cstdint>

// The synchronisation options; they keep their values after a run, and the
// plain import reads "Ignore topics" and the reference transfer as the last
// synchronisation left them (both off before any).
struct TXMLSyncOptions {
    bool IgnoreTopics = false;         // T
    bool TransferReferences = false;   // R off
    bool ImportImages = false;         // i
    bool ImportSounds = false;         // s
    bool ImportOrdinals = false;       // o
    bool ModifySecondaryStorage = false; // a
};
extern TXMLSyncOptions XMLSyncOptions;

// How texts that differ are brought in (0 to 6); 4 leaves them.
enum TTextUpdatePolicy : uint8_t {
    tuRecent,
    tuAll,
    tuAppend,
    tuOneByOne,
    tuNone,
    tuSuggestions,
    tuForce,
};
extern uint8_t TextUpdatePolicy;

// The three counters of the last import: new elements, learning updates and
// text updates.
struct TXMLImportCounts {
    int NewElements = 0, LearningUpdated = 0, TextsUpdated = 0;
};
extern TXMLImportCounts XMLImportCounts;

// Files larger than this are refused.
inline constexpr int64_t MaxXMLFileSize = int64_t(1) << 30;
// Files whose elements nest deeper than this many levels are refused.
inline constexpr int MaxXMLDepth = 1000;
// A synchronisation refuses a file that names an element number more than
// this many beyond the collection's last element.
inline constexpr int MaxXMLSyncGrowth = 1000000;

// The check list "Select XML synchronization options:"; false on Cancel.
bool ChooseXMLSyncOptions();
// "How do you want to introduce text updates?"; false on Cancel.
bool ChooseTextUpdatePolicy();
// Imports (Synchronize off) or synchronises the file.
void ImportXML(const QString &FileName, bool Synchronize);
// The main menu's synchronisation command.
void RunXMLSynchronization();
// When the collection keeps its files in its own folder, the folder of the
// XML file's media ("<file without extension>_files") becomes the secondary
// storage, so that files kept in their slots are found there; reported.
// False when a separate secondary storage is set already.
bool UseXMLSecondaryStorage(const QString &FileName);
