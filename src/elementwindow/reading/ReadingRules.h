#pragma once
// The rules of incremental reading that need no window: markings of processed
// text in HTML, enumerations, read-points and the figures an extract changes.
//
// Markings are spans (or font tags) whose class says what was done to the
// text: "extract", "clozed", "cloze" (the gap of a cloze question), "ignore".
// The program writes the class bare (<span class=extract>); the browser stores
// it quoted (class="extract"); both spellings are read, in any letter case.
#include "core/ServiceTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// The gap that a cloze question shows in place of its answer.
inline const QString ClozeGapHTML = QStringLiteral("<span class=cloze>[...]</span>");
// Placeholder of a cloze's fragment in the copy of the parent's HTML that
// becomes the question (never written into the text on screen).
inline const QString ClozeMarker = QStringLiteral("zzz333ClozeMarker321zzz");
// Placeholder of "/" while an enumeration is cut into its alternatives.
inline const QString DecomposeMarker = QStringLiteral("zzz123Decompose321zzz");

// The fragment wrapped as extracted and as clozed.
QString ExtractMarking(const QString &fragment);
QString ClozedMarking(const QString &fragment);

// The first extract marking in HTML whose text is the fragment's loses its
// class ("<span class=>"); with none, the first markings one after the other
// (no text between them) whose texts together are the fragment's, as a
// fragment of several blocks is marked, lose theirs. False when there are
// none.
bool UnmarkExtract(QString &HTML, const QString &fragment);

// The text of a new extract or cloze child from HTML: as it is, or, for a
// component that keeps whole pages, the page a browser makes of it, its body
// in the parent's text direction (empty: none set).
QString ChildPage(const QString &HTML, bool FullHTML, const QString &Direction);

// Drops the class of "clozed" and "extract" spans and font tags, keeping the
// tags and their text; the gap's class stays.
void StripProcessedSpans(QString &HTML);

// The bytes of an HTML file without the extract and ignore markings and what
// they hold; every other byte stays as it was (the file's encoding is never
// decoded). Nested span and font tags are counted to find each marking's end.
QByteArray RemoveProcessedMarkings(const QByteArray &html);

// The texts of an enumeration "prefix{a/b/c}suffix": "prefix" + each
// alternative + "suffix", in order; none when there is no "{" or no "}"
// after it.
QStringList DecomposeEnumeration(const QString &HTML);

// The read-point that a selection gives: an empty selection covers the one
// character before the caret; a length beyond what the record holds is
// stored as its largest value.
struct TReadPointRange {
    int32_t Start = 0;
    uint16_t Length = 0;
};
TReadPointRange ReadPointOfSelection(int start, int length);

// The parent's A-Factor after one of its texts became an extract: a step
// towards 1.01.
double ParentAFactorAfterExtract(double AF);

// The remaining reading time of a text of the length from start, at 1000
// characters per unit of task time.
double ReadingTime(int textLength, int start);

// The answer typed into a spelling pad against the correct one: letter case
// counts only when the pad is case-sensitive; otherwise letters of every
// script match all their case forms.
bool PadAnswerIsRight(const QString &typed, const QString &correct, bool caseSensitive);

// The plain text kinds, edited in a memo: plain texts, spelling pads and
// sounds (their memo).
bool IsPlainKind(TComponentType type);
// The text kinds: the plain ones, RTF and HTML.
bool IsTextKind(TComponentType type);

// What the clipboard menu offers for the current component's type (ctNone:
// no current component) and what the clipboard holds.
struct TClipboardMenuState {
    bool Paste = false, Copy = false, SelectAll = false;
    bool CopyTranscriptionVisible = false, CopyTranscriptionEnabled = false;
};
TClipboardMenuState ClipboardMenuState(TComponentType type, bool clipboardHasBitmap, bool clipboardHasText,
                                       bool windowVisible, bool hasTranscriptions);

// What the text menu shows, enables and checks for the current component's
// type and its settings; alignment as stored (0 left, 1 right, 2 center).
struct TTextMenuState {
    bool Fonts = false;
    bool TransparentEnabled = false, TransparentChecked = false;
    bool ReadOnlyEnabled = false, ReadOnlyChecked = false, ReadOnlyVisible = false;
    bool AlignmentEnabled = false, Left = false, Center = false, Right = false;
    bool CaseSensitive = false, CaseSensitiveChecked = false;
    bool PlainTextVisible = false;
    bool HTMLOnlyVisible = false;
};
TTextMenuState TextMenuState(TComponentType type, bool transparent, bool readOnly, int alignment,
                             bool caseSensitive);
