#pragma once
// The HTML filter: cleans imported pages and messages of advertising,
// scripts, forms, frames, inline styles, fonts, layout tables and office
// markup, by option letters. It works on the text as characters with
// searches that ignore the case of "a" to "z"; it builds no document tree.
// The reference block that the program appends to imported HTML passes
// through untouched.
//
// Option letters (a capital switches the option on, a small letter or a
// missing one leaves it off):
//   G advertising  T remove tables  O bulletize tables  F fonts
//   P spacing (paragraphs, headings)  C comments  Y styles (also frames and
//   strike tags)  B buttons (forms)  S scripts  I frames  U enable undo (tags
//   are renamed "zzz..." instead of removed)  E highlight forwarded mail
//   headers.
#include <QString>
#include <QStringList>

// The letters the check list starts from.
inline const QString DefaultHTMLFilterOptions = QStringLiteral("GtofpCyBSIu");

// The option letters the user chose for the element window's filter
// command (the check list sets them). A caller's own letters serve its call
// alone and leave these as they are.
QString HTMLFilterOptions();
void SetHTMLFilterOptions(const QString &letters);

// Filters text by the user's option letters; an empty result becomes "HTML
// code". A text longer than 100,000 characters shows a progress box
// "Filtering" unless the element batch flag is up.
void FilterHTML(const QString &text, QString &result);
// The same by the letters given, for this call only.
void FilterHTMLBy(const QString &text, const QString &letters, QString &result);
QString FilterHTMLWith(const QString &text, const QString &letters);
// An imported text without scripts and embedded objects. An empty text stays
// empty: an answer or question the file never gave adds none.
QString WithoutScripts(const QString &text);

// The check list "Select HTML codes to be filtered:" (and, with bulletized
// tables, the table options); true when confirmed, setting the letters.
bool ChooseHTMLFilterOptions();

// The captions of the check list, in the order G T O F P C Y B S I U.
QStringList HTMLFilterCaptions();

// Tag operations on an HTML text, exposed for the filter's callers. A name
// matches as a prefix after the angle bracket ("Frame" matches "<Frameset").
// With undo, tags get "zzz" after their "<" or "</" instead of going.
void StripTag(QString &text, const QString &name, bool undo);
void CutElement(QString &text, const QString &name, bool undo);
// Deletes attr ("onclick=") wherever it stands inside a tag, keeping its
// value; occurrences in the visible text stay.
void DisableAttribute(QString &text, const QString &attr);
