#pragma once
// The text search engine: registry texts are found by scanning the
// registry's text file (.rtx) in large chunks for a byte pattern; a member
// text counts when a match is followed by its trailer (0x00, the position as
// a 32-bit little-endian number, 0x01). Hits go to the registry's next
// subset, or, in the element modes, the elements that use them to a subset
// file. A search of several terms scans the first must-find term (or every
// may-find term) and sifts the elements by their texts and title. Named
// search definitions live in the collection's search.ini.
#include "contents/FindDialog.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class TRegistry;

inline constexpr qint64 SearchChunkSize = 50000000;

// The text in double quotation marks, as the search messages show texts.
inline QString QuotedText(const QString &text)
{
    return u'"' + text + u'"';
}

// The scan pattern of a search text: the first 255 bytes of its UTF-8, or,
// unless caseSensitive, of its case keys (platform/WordCase.h).
QByteArray SearchPattern(const QString &text, bool caseSensitive);

// Scans a registry text file for pattern in chunks of chunkSize bytes
// (unless caseSensitive, in the UTF-8 of the texts' case keys; the pattern is
// taken as given). onHit gets the position of every member text holding the
// pattern, once per text, in file order; poll is asked at every hit and chunk
// (bytes consumed so far) and stops the scan by returning false. False when
// stopped. Throws when the file cannot be read.
bool ScanRegistryTextFile(const QString &fileName, const QByteArray &pattern, bool caseSensitive,
                          qint64 chunkSize, const std::function<void(int32_t)> &onHit,
                          const std::function<bool(qint64)> &poll = {});

// n = 0: <subset folder>/searched.sub; n > 0: <subset folder>/tmp/mayfind<n>.sub.
QString GetSearchSubsetFileName(int n);

// Resets the search options: no text, subset 0 of the text registry, mode
// FindAllElements, case and whole words off, details on.
void InitSearch();

// Scans the registry of SearchOptions.RegType (its subset RegSubset) for
// text; false only when the user cancelled. targetFile receives the elements
// that use the hits in the element modes.
bool SearchRegistryTexts(const QString &text, const QString &targetFile);

// Two or more must-find terms, or any may-find term.
bool IsMultiTermSearch();
// A run whose element hits are sifted by the terms: a multi-term run, or one
// with must-not-find terms.
bool IsSiftedSearch();
// Every must-find term and no must-not-find term occurs in text. Unless
// CaseSensitive, the must-find terms (collected as case keys) are sought in
// the text's case keys; must-not-find terms are compared by their keys
// whatever CaseSensitive says.
bool TermsQualify(QString text);
// The element's texts (text, spelling, RTF and HTML components) and title
// qualify by TermsQualify.
bool ElementQualifies(int element);
// All components of a valid element as text lines contain text, letter case
// aside.
bool ElementContainsText(int element, const QString &text);
// Shows the next element in knowledge-tree order (after the shown one, on
// from the root after the last) that contains SearchStr; true when found.
bool FindNextElementWithText();

// The search.ini operations of the open collection.
void LoadSearchDefinition(const QString &name);
void SaveSearchDefinition(const QString &name);
// Asks "Delete "<name>"?" first.
void DeleteSearchDefinition(const QString &name);
void ReadSearchDefinitionNames(QStringList &list);

// Searches all element texts for text and browses the elements that use a
// hit ("String not found: " when none).
void SearchString(const QString &text);

// Find next by the search mode, then the results.
void FindNext();
// Sets the mode (and, in the element modes, the text registry).
void SetSearchMode(TSearchMode mode);
