#pragma once
// Markers that imports leave in element titles, the attribute fixes they make
// inside HTML tags, and the clean-up of a cut piece of HTML.
#include <QString>

// Removes every "[img ... ]", "[sub ... ]" and "{QuorvalenYouTube: ... }" block,
// and collapses a run of "Child: " prefixes at the start into one. An empty text
// is left alone.
void CleanTitleMarkers(QString &text);

// Inside every start tag of the given name ("<img ...>", "<IMG .../>", also one
// whose ">" is missing at the end of the text), every oldText (ignoring case)
// becomes newText. Text outside those tags is not touched.
void ReplaceInsideTag(QString &html, const QString &tag, const QString &oldText, const QString &newText);

// For the tag name as given and then in capitals: every closing tag "</name>"
// that stands before the first opening tag ("<name") is deleted, one by one
// (all of them when there is no opening tag). Letter case counts.
void DropLeadingClosingTags(QString &html, const QString &tagName);
