#pragma once
// Markers that imports leave in element titles and the attribute fixes they
// make inside HTML tags.
#include <QString>

// Removes every "[img ... ]", "[sub ... ]" and "{QuorvalenYouTube: ... }" block,
// and collapses a run of "Child: " prefixes at the start into one. An empty text
// is left alone.
void CleanTitleMarkers(QString &text);

// Inside every start tag of the given name ("<img ...>", "<IMG .../>", also one
// whose ">" is missing at the end of the text), every oldText (ignoring case)
// becomes newText. Text outside those tags is not touched.
void ReplaceInsideTag(QString &html, const QString &tag, const QString &oldText, const QString &newText);
