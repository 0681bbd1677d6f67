#pragma once
// Text routines over imported HTML and mail: cutting an article into sections
// at chosen markers, cleaning the fields of a reference block, reading mail
// headers into a reference, and peeling wrapper tags off an HTML text.
// Searches ignore the case of "a".."z" unless said otherwise. (Mail text is
// decoded by the MIME library: exchange/mail/MimeParts.h.)
#include "registries/references/ReferenceFormat.h"

#include <QString>

// ---- Article splitting ----

// The split markers: a capital letter switches a marker on, a small one off.
// H "<hr" (its ">" within 50 characters), W the wiki headline class, X "<h1",
// Y "<h2", Z "<h3".."<h6", D "<div", C the custom split string.
inline const QString DefaultSplitMarkers = QStringLiteral("HWXYZdc");
// Sets the custom split string (kept for the run, empty at start) that
// ChooseSplitMarkers asks for.
void SetSplitCustomString(const QString &text);

// The check list of markers, then (with C) the custom string; false when
// cancelled. An empty custom string switches C off. Markers that are not
// seven letters start from the ones chosen last in this run.
bool ChooseSplitMarkers(QString &Markers);

// Moves the text before the earliest active marker (one at the very start does
// not count, so a section is never empty) from Text into Section; the whole
// text when no marker occurs. A "<hr" tag at the cut is dropped; a cut at a
// wiki headline ends the section with ">" and drops the rest of the tag. A
// custom string at the start goes to the section and the search goes on after it.
void CutNextSection(QString &Text, QString &Section, const QString &Markers);

// ---- Reference fields ----

// Cleans one field of a reference block: breaks to ", ", plain text, the
// field's "#Name: " and "Name: " labels gone, line breaks, blanks and commas
// tidied, the label word removed (StripFieldLabel), "Selected portion of: "
// removed; an empty Date becomes now. Failures are reported ("Error
// processing a reference tag") and leave what was done.
void CleanReferenceField(QString &Value, const QString &FieldName);
// Removes the leading label words of the field ("By ", "Posted on ", ...) and
// trims line breaks, blanks and commas at both ends.
void StripFieldLabel(const QString &FieldName, QString &Value);

// ---- Mail ----

// Fills Author, FromAddress, ToName, ToAddress, Subject, Date, Source and
// Comment from a mail header. Source is the Organization, after "HELO=" +
// the host that the "(HELO " or "(EHLO " note names + " " when there is one.
void ParseMailHeaders(const QString &Text, TReference &Reference);

// ---- HTML ----

// Removes editing state and styles from the BODY tag, LINK tags, an empty
// document frame, the reference block and empty paragraphs, breaks and rules at
// the ends. True when the BODY tag was rewritten or anything was removed.
// Failures are reported ("Error peeling HTML tags") and leave what was done.
bool PeelHTML(QString &HTML);
// The innermost element of the tag (nested ones counted) that contains Needle,
// found by descending from the first such element into its first inner one;
// in lower case, empty when none contains it.
void FindInnermostTagContaining(const QString &HTML, const QString &TagName, const QString &Needle,
                                QString &Element);
