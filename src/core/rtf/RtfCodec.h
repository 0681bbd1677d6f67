#pragma once
// Rich text (RTF). One reader of RTF sources serves both the plain text of a
// text and the formatted document that a rich edit (a QTextEdit) shows; one
// writer turns such a document back into RTF.
//
// The reader knows groups, the font and colour tables, bold, italic,
// underline, strike-out, font face and size, text and background colours,
// paragraphs and their alignment, line breaks, tabs, "\'hh" bytes in the code
// page of the document or of the font's character set, "\uN" characters with
// their "\ucN" stand-ins, and skips the ignorable "\*" groups and the other
// hidden destinations (pictures, field instructions, document information,
// headers, notes). Field results are shown. Malformed input never fails: what
// cannot be read is left out.
#include <QByteArray>
#include <QString>

class QTextDocument;

// The bytes begin as an RTF file ("{\rtf").
bool IsRTF(const QByteArray &bytes);

// The visible text of an RTF document: paragraphs and line breaks as CR LF,
// tabs and table cells as TAB. Line breaks at the end are trimmed.
QString RTFToPlainText(const QByteArray &RTF);

// Replaces the document's content by the RTF's. A paragraph mark at the very
// end closes the last paragraph and adds no empty one. Each run of text gets
// its face (when the font table names it), point size (12 without "\fs"),
// styles and colours; a line break is U+2028, as a rich edit keeps it.
void RTFToDocument(const QByteArray &RTF, QTextDocument &Doc);

// The RTF document as the inner HTML of a page's body: paragraphs with their
// alignment, runs of text in spans with their face, size, styles and colours,
// line breaks as "<br />". Empty when the RTF holds no text.
QString RTFToHTMLBody(const QByteArray &RTF);

// The document as RTF in the Windows-1252 code page: a font and a colour
// table, each paragraph with its alignment, each run of text as a group with
// its face, size, styles and colours ("\cf" for the text colour, "\highlight"
// for the background). Characters outside the code page are written as "\uN?".
// Objects (pictures) are left out.
QByteArray DocumentToRTF(const QTextDocument &Doc);
