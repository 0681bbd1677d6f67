#pragma once
// Operations on HTML texts kept as strings: escaping plain text and decoding
// entities, HTML to plain text, percent-encoding of search texts, removal of
// the search highlights, trimming of empty markup at the ends, and removal or
// replacement of balanced tag blocks. None keeps state. Tags are looked for
// ignoring the case of "a".."z" unless a function says otherwise.
#include <QString>

// Placeholders that protect entities already in a text while it is escaped or
// decoded.
inline const QString AmpPlaceholder = QStringLiteral("xxxx_amp_placeholder_xxxx");
inline const QString LtPlaceholder = QStringLiteral("xxxx_lt_placeholder_xxxx");
inline const QString GtPlaceholder = QStringLiteral("xxxx_gt_placeholder_xxxx");

// The search highlights of the HTML component.
inline const QString SearchHighlightOpen = QStringLiteral("<SPAN class=SearchHighlight>");
inline const QString SearchHighlightOpen1 = QStringLiteral("<SPAN class=SearchHighlight1>");
inline const QString SearchHighlightClose = QStringLiteral("</span><!--EndHighlight-->");

// ---- Escaping and entities ----

// Plain text to HTML: "&", "<" and ">" escaped (the entities "&amp;", "&lt;"
// and "&gt;" already in the text are kept as they are), CR dropped, LF as
// "<br>", then ToNumericEntities.
void TextToHTML(QString &S);
// A plain text (a text member that is no page) as HTML that shows every
// character of it: TextToHTML, except that every "&" is escaped, also that of
// an entity the text names ("&gt;" shows as "&gt;").
QString PlainTextToHTML(const QString &S);
// A place near At where S can be cut so that TextToHTML of the two parts,
// joined, is TextToHTML of S: no entity that it keeps, placeholder or
// surrogate pair spans it. The nearest place within 64 characters before At,
// else after it, that has at one side a character other than a letter "a" to
// "z" or "A" to "Z", "_", "&", ";", CR and half a surrogate pair. In a longer
// run of those, At itself, moved back before an "&" less than five characters
// before it or before a surrogate pair that it parts (only a placeholder
// written out in the text may then be parted). Lets a long text be escaped a
// piece at a time; also a place where ToNumericEntities can cut it.
qsizetype TextToHTMLCut(const QString &S, qsizetype At);
// Characters from 128 on and the control characters other than LF and CR as
// "&#<decimal code>;". A character outside the 16-bit range (a surrogate pair)
// becomes one reference to its full code; a lone surrogate its own code.
QString ToNumericEntities(const QString &S);
// "&amp;" (decoded last, so "&AMP;lt;" gives "&lt;"), "&lt;", "&gt;",
// "&quot;", "&nbsp;" (a blank), "&apos;", "&copy;", "&euro;" and numeric
// references. With StripUnknown everything from each remaining "&" to the next
// ";" is removed.
void DecodeHTMLEntities(QString &S, bool StripUnknown);
// Decimal ("&#66;") and hexadecimal ("&#x42;") character references, each
// ended by ";". Codes above 65,535 (up to 0x10FFFF) become surrogate pairs;
// codes below that are taken as UTF-16 units. A reference that cannot be read
// stays in the text as it was.
QString DecodeNumericEntities(const QString &S);
// "<br>" and "<p>" as CR LF, every other tag removed, runs of blank lines and
// TABs collapsed, entities decoded (unknown ones stripped), line breaks trimmed
// at both ends. A failure is reported and gives S unchanged.
QString HTMLToPlainText(const QString &S);
// S contains "&#", "<", ">", "&lt;", "&gt;", "&amp;" or "&nbsp;".
bool LooksLikeHTML(const QString &S);
// S is a page: markup frames the text. It begins (after blanks, line breaks
// and a byte-order mark) with a comment, a document type or a tag of a page
// element (paragraphs, breaks, lines, divisions and spans, lists, table rows
// and cells, headings, text styles, fonts, links, pictures, "<html>",
// "<body>"), its name in any letter case: a closing tag, an opening tag with
// attributes, the bare opening tag of an element that pages leave unclosed
// ("<p>", "<br>", "<li>", "<html>"), or another bare opening tag that is
// closed further on ("<b>bold</b>"); or it holds the frame of a page, an
// opening "<html>" or "<body>" tag at the start of a line and later its
// closing tag at the start or the end of a line. A tag or an entity inside
// prose ("write &gt; for >", "each item is written as <LI>", "a page is
// <html>...</html>") leaves the text plain, and so does other text in angle
// brackets ("<https://fsf.org/>", "<maint@debian.org>", "<file>").
bool FramedAsHTMLPage(const QString &S);
// No text but TABs, line breaks and blanks once the markup is gone.
bool IsBlankHTML(const QString &S);
// The plain text of A occurs in the plain text of B (letter case counts; an
// empty A is never contained).
bool HTMLContainsText(const QString &A, const QString &B);
// The characters 0, 1 and 26 become character 3; then LF, CR and blanks are
// trimmed from the end.
void NeutralizeControlChars(QString &S);
// NeutralizeControlChars, then TAB, LF, CR and blanks trimmed at both ends.
void TrimHTMLBlanks(QString &S);

// ---- Addresses ----

// A text made ready for a search address: controls, the blank and the
// punctuation of the URL encoding set become "%" and two hex digits, other
// characters from 127 on "%XX" per byte of their UTF-8 form. Unless Raw, the
// double quote, "&", "?", "%" and "+" are encoded too (so "C++" and "50%"
// reach the search engine as typed).
QString PercentEncodeURL(const QString &S, bool Raw);
// Decodes only the reserved characters ! # $ & ' ( ) * + , / : ; = ? @ [ ]
// (the "%XX" forms in either case); nothing else.
void DecodeReservedURLChars(QString &S);

// ---- Markup at the ends and in blocks ----

// Every search highlight span is replaced by its inner text; a highlight
// opening left without its closing text is deleted.
void RemoveSearchHighlights(QString &S);
// ToNumericEntities(S) without the line breaks and whole tags at both ends.
QString TrimHTMLEnds(const QString &S);
// Until nothing changes: LF, CR and blanks from the end (AtEnd only), TABs,
// "&nbsp;", "&#13;" and "&#10;" from the chosen ends. True when anything was
// removed.
bool TrimWhitespaceEntities(QString &S, bool AtStart, bool AtEnd);
// Until nothing changes: TrimWhitespaceEntities at the end, then "<br>",
// "</br>", "<div>", "</div>", "</font>", "<font>" and "<HR Quorvalen>" from the
// end. True when anything was removed.
bool TrimHTMLTail(QString &S);
// Insert before every "</BODY>", else before every "</HTML>", else at the end.
void AppendBeforeBodyEnd(QString &S, const QString &Insert);
// "<img " + the SRC= part of the first image tag + ">" (its last part when it
// has no SRC=); "<img >" for a text without an image.
QString FirstImgTag(const QString &S);
// The address of the first "[MAILTO:...]", 'href="mailto:...' or
// "Reply-To: <...>" found in that order; empty when none or when it is longer
// than 80 characters.
QString ExtractMailAddress(const QString &S);
// Moves the leading tags (and the blanks around them) of S into Tags.
void StripLeadingTags(QString &S, QString &Tags);
// Takes the characters both texts start with (ignoring leading tags and
// blanks, letter case by the locale's rules) into Prefix; both texts lose them.
void TakeCommonPrefix(QString &A, QString &B, QString &Prefix);
// The first block from Open to its balancing Close becomes Replacement; without
// a balancing Close only the Open is replaced.
void ReplaceBalancedBlock(QString &S, const QString &Open, const QString &Nested, const QString &Replacement,
                          const QString &Close);
// Kept for the callers that upgrade old texts: changes nothing, returns false.
bool UpgradeLegacyFormatting(QString &S);
