#pragma once
// References as they travel inside texts: the reference block, a run of field
// lines ("#Title: ...", "#Author: ...", "#Link: ...") after the marker
// "#Quorvalen Reference:", appended to imported HTML texts, written into
// transfer texts, pasted by the user or sent with an e-mail. Here: the
// in-memory reference, finding and cutting blocks, parsing a block (or an
// e-mail header) into a reference, comparing and combining references, and
// writing a reference out in four layouts, with the link line, element links,
// the article/parent/concept lines and the one-line citation.
//
// Everything put into an HTML layout is escaped ("&", "<", ">" and the double
// quote as entities, characters from 128 on as numeric entities), and an
// anchor gets its target only for http, https, ftp, mailto and file addresses
// and the internal element links; any other address is written as text.
// Functions that fail report it and give what they built so far.
#include <QString>
#include <cstdint>

struct TReference {
    uint8_t RefFormat = 0; // 0 reference of text material, 1 image reference
    QString FromName;      // sender (e-mail) or the best name for who it is from
    QString FromAddress;
    QString Author;
    QString AuthorAddress; // of an image: the address of its thumbnail
    QString ToName;
    QString ToAddress;
    QString Subject; // title
    QString Date;    // as written
    QString Source;  // publication; of an image: its page
    QString Link;
    QString Comment;
    QString CCs;
    QString Q; // not used by the reference operations
    QString A; // not used by the reference operations
    int32_t ElementNo = 0;
    int32_t ParentEl = 0;  // the element of the block's "#Element:" line
    int32_t ArticleEl = 0; // the article (the root article of an extract)
    int32_t ImagePosit = 0;
    int32_t Unused = 0;
    int32_t RootEl = 0; // not used by the reference operations
    bool operator==(const TReference &) const = default;
};

// The block's marker, its HTML tags and the target form of element links.
inline const QString ReferenceMarker = QStringLiteral("#Quorvalen Reference:");
inline const QString ReferenceOpenTag = QStringLiteral("<QuorvalenReference>");
inline const QString ReferenceCloseTag = QStringLiteral("</QuorvalenReference>");
inline const QString ReferenceSeparator = QStringLiteral("<hr Quorvalen>");
inline const QString ElementLinkPrefix = QStringLiteral("QuorvalenElementNo=(");
// The head of the block in HTML texts, before its lines, and its end.
inline const QString ReferenceBlockHead =
    QStringLiteral("<br><br><hr Quorvalen><QuorvalenReference><H5 dir=ltr align=left>"
                   "<Font size=\"1\" style=\"color: transparent\">#Quorvalen Reference:</font><br>"
                   "<FONT class=reference>");
inline const QString ReferenceBlockTail = QStringLiteral("</FONT></QuorvalenReference>");

// The layouts of BuildReferenceHTML.
enum TReferenceMode : uint8_t {
    rmBlock = 0,     // the reference block of articles and extracts (lines end in CR LF)
    rmPlainMail = 1, // the footer of a plain-text e-mail
    rmHTMLMail = 2,  // the header of an e-mail shown in HTML (lines end in "<br>")
    rmImage = 3,     // the block of an image reference
};

// Empties every string and zeroes every number.
void ClearReference(TReference &Ref);

// The value of the first occurrence of Tag (exact case) in Text: the first
// line after it ("<br>" and "<p>" count as line breaks), as plain text cut to
// 300 characters, blanks trimmed; for "#Image:" the first image tag reduced
// to its source. In a tag with "FROM" a "name <address>" value becomes
// "name [mailto:address]". Empty when the tag is missing.
QString ExtractReferenceField(const QString &Text, const QString &Tag);

// Parses the block (or e-mail header) in Text into Ref for element ElementNo;
// a field missing from Text is looked up in the text member TextPosit of the
// collection's text registry (none for 0).
void ParseReference(int ElementNo, TReference &Ref, const QString &Text, int TextPosit);

// The best name for who the reference is from, without bracketed addresses.
QString ReferenceSenderName(const TReference &Ref);
// Removes the field tags from a title, cuts it to 300 characters and trims it.
void CleanReferenceTitle(QString &Title);

// Splits a text into its reference block (Ref) and the text without it
// (Rest): an HTML block when the text has both block tags, else the plain
// block after the last marker.
void SplitReferences(const QString &Text, QString &Ref, QString &Rest);
void CutHTMLReferences(const QString &Text, QString &Ref, QString &Rest);
// Plain text: a part after the last marker of 1,440 characters or more is
// dropped and Ref left as it was; without a marker Rest is the whole text, and
// so is Ref when the text is shorter than 1,440 characters.
void SplitAtReferenceMarker(const QString &Text, QString &Ref, QString &Rest);
// The text without its reference block.
QString StripReferences(const QString &Text);

// Any of the fields shown in a block is set.
bool ReferenceHasContent(const TReference &Ref);
// The subject, else the title of the article, the element or the parent
// element, else the source, link, author or comment; "New Reference" for none.
QString ReferenceName(const TReference &Ref);
// The stored reference needs rewriting for the new one (a new link that is
// only a deprecated form of the old one does not count).
bool ReferencesDiffer(const TReference &Stored, const TReference &New);
// The new reference's set fields over the old one's; two different subjects
// give "new (old)".
void MergeReferenceFields(const TReference &Old, const TReference &New, TReference &Combined);

// The e-mail address of the element shown in the element window: from its
// first text, RTF or HTML component's text, else from component 1's HTML
// source, else from the reference block in that text. Empty without one.
QString GetElementEmailAddress();
// The rule of GetElementEmailAddress for a component's text and the HTML
// source of component 1 (empty when that is no HTML component).
QString ElementEmailAddress(const QString &Text, const QString &HTMLSource);

// The reference in a layout (see TReferenceMode); empty for a reference
// without content.
QString BuildReferenceHTML(const TReference &Ref, uint8_t Mode);
// Appends the "#Link: " line of a link (an "http(old)://" link is shown as
// "Deprecated link: ..." and points at its "http://" form).
void LinkLine(const QString &Link, QString &Result);
// An anchor to a live element and its one-line title; "#<number> (deleted)"
// for any other number.
QString ElementLink(int ElementNo);
// The "#Article: ", "#Parent: " and "#Concept group: " lines of the HTML
// component, separated by "<br>".
QString FormatReferenceLinks(int ParentEl, int ArticleEl, int ConceptNo);
// "Author (year) Subject. Source."; with HTML the subject links to the
// reference's link and the source is in italics. "Empty citation" without
// subject, author and sender.
QString FormatCitation(const TReference &Ref, bool HTML);

// An anchor of a target and its already encoded shown text; a target that is
// not an http, https, ftp, mailto, file or element link gives the shown text
// alone.
QString ReferenceAnchor(const QString &Target, const QString &Shown);
// A value made safe for an HTML layout.
QString EncodeReferenceValue(const QString &Value);
