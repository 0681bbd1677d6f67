#pragma once
// The HTML component's work on texts that needs no browser: how the engine's
// spelling of the program's own markers is turned back into the program's,
// how file addresses travel into and out of a shown document, the marked
// plain text of whole-document components, and the recognition of the
// browser error pages that must not be saved as texts.
#include <QString>
#include <functional>

// The engine writes tags in small letters and quotes every attribute; the
// program's markers go back to the program's spelling: "<hr Quorvalen>",
// "<QuorvalenReference>" and its end tag, "<FONT class=reference>", the
// search highlights "<SPAN class=SearchHighlight>" and
// "<SPAN class=SearchHighlight1>", and the program's other classes on span
// and font tags ("<span class=extract>", "<span class=cloze>" ...).
void RestoreProgramMarkers(QString &HTML);

// File addresses in attribute values ("file:..." in double or single quotes)
// are percent-encoded for the engine (characters other than the address's own
// punctuation, letters and digits; "%" followed by two hexadecimal digits is
// kept), and decoded again when the text is read back, so that stored texts
// keep plain paths. The quote and angle brackets stay encoded.
void EncodeFileURLs(QString &HTML);
void DecodeFileURLs(QString &HTML);

// The name under which the text registry keeps an HTML text whose plain text
// is Text: Text without the blanks at its ends or, when no text shows, "HTML: "
// and the source of its body, which Source gives (empty when that is empty
// too).
QString HTMLMemberName(QString Text, const std::function<QString()> &Source);

// HTML read from a document (its source, a selection's HTML) as the program
// writes it: its own markers spelled its way, file addresses as paths, pure
// ASCII.
QString ProgramSource(QString HTML);

// The plain text of a body whose text is short: sub- and superscripts as
// "[sub]", "[/sub]", "[sup]", "[/sup]", the first picture as "[img <file>]"
// (the source without the collection's elements folder, and without the
// collection's folder), then HTMLToPlainText. CollectionPath is the folder and
// base name of the collection (empty: nothing removed).
QString MarkedPlainText(QString BodyHTML, const QString &CollectionPath);

// The browser error pages by their texts (T is the page's plain text; Source
// its whole source).
bool LooksLikeNavigationCanceled(const QString &T);
bool NavigationCanceledSource(const QString &Source);
bool LooksLikePageNotDisplayed(const QString &T);
bool LooksLikePageNotFound(const QString &T);

// Whether an HTML text left after a deletion has text other than the
// reference block: its plain text without line breaks, blanks and full stops
// at both ends is not empty and does not begin with "#Quorvalen Reference:".
bool TextRemains(const QString &HTML);
