#pragma once
// The text rules of references in the element window (a selected value is
// cleaned for its label by CleanReferenceField of the mail text routines): the
// marking written into the article in its place, the
// reference lines of the block at the end of an HTML text, the title made of
// an edited reference, the links that can be deprecated and the hint of the
// reference button.
#include <QString>

// What replaces the marked selection in the article.
QString ReferenceLabelMarking(const QString &Label, const QString &Value);

// The reference lines with a new line of the label first; an existing line of
// the label stays, re-tagged "#Old<label>:".
QString AddReferenceLine(const QString &Lines, const QString &Label, const QString &Value);

// The HTML text with its reference block made of the lines, before the end of
// the body (or of the document, else at the end).
QString InsertReferenceBlock(const QString &HTML, const QString &Lines);

// An edited one-line reference text as a title: "<br>" and "<p>" become
// ", ", tags go, quotes, commas, spaces and line breaks are trimmed from the
// ends, and spaces and commas are tidied.
QString TidyTitleReference(const QString &Text);

// Why a link cannot be deprecated (its message), or empty when it can. The
// name is normalised first when it is not already deprecated.
QString DeprecationRefusal(QString &Link);
// "http://" becomes "http(old)://".
QString DeprecatedLink(const QString &Link);

// The hint of the reference button: the source (the root article's
// description, else the "#Link: " value of the reference text, else
// "[none]"), the reference text and the reset note for an extract; every "|"
// becomes "!".
QString ReferenceButtonHint(const QString &RootDescription, const QString &ReferenceText);

// A text shortened to at most Max characters, ending with an ellipsis when
// cut.
QString ShortenReference(const QString &Text, int Max);
