#pragma once
// Answering an e-mail as a frequently asked question: the rules behind the
// "E-mail Response" dialog (FAQDlg.h). The answer is filed as an entry of an
// HTML FAQ page (a growing list of links at the marker, the entries before
// "</body>"), optionally as a wiki-markup file in the program's wiki folder,
// and sent by mail.
//
// The HTML page is kept in the encoding it has (a new one as 8-bit text in the
// ANSI code page); what the program puts into it is escaped as HTML, and
// characters the code page cannot hold are written as character references.
// The wiki-markup file is text for the learner (UTF-8, TextFiles.h).
#include <QString>
#include <QStringList>

// The place in the FAQ page where the links to the entries grow.
inline const QString FAQTableOfContentsMarker = QStringLiteral("<!--#FAQ_TableOfContents#-->");

// The country table: "." + domain + " (" + country + ")" for 115 domains,
// separated by blanks.
const QString &FAQCountryTable();
// The country of the address's top-level domain (the text after its last
// "."), empty when the table does not know it.
QString CountryOfAddress(const QString &Address);

// A random number from 0 to 9999 (bookmarks and wiki file names).
int FAQRandomNumber();

// The mail's text split at its first "<hr>" (any letter case): the question
// before it, the answer after it (empty without one).
void SplitFAQText(const QString &Text, QString &Question, QString &Answer);

// The fields of one FAQ entry. Country is empty or ends in ", ". Question and
// Answer are HTML; the others are plain text.
struct TFAQEntry {
    QString Name;
    QString Date;
    QString Subject;
    QString Country;
    QString Bookmark;
    QString Question;
    QString Answer;
};

// The built-in entry templates, used when bin/FAQ_template.htm and
// bin/FAQ_wiki.txt are missing or empty (and then written there).
extern const QString DefaultHTMLFAQTemplate;
extern const QString DefaultWikiFAQTemplate;

// The templates filled with the entry: the HTML entry when HTML is on, the
// wiki entry when Wiki is on (the other stays empty). In the HTML entry the
// plain fields are escaped as HTML and ", , " becomes ", "; in the wiki entry
// question and answer become plain text with wiki emphasis and bullets.
void FillFAQTemplates(const TFAQEntry &Entry, bool HTML, bool Wiki, QString &HTMLEntry, QString &WikiEntry);
// Question or answer HTML in wiki markup: "<strong>" as "'''", "<em>" as
// "''", "<li>" as "*", then plain text.
QString WikiFAQText(const QString &HTML);

// Adds the entry to the HTML FAQ file (an empty name is the collection's
// reports/new.htm; a missing file is created): a backup line in the
// collection's temporary folder, a link line at the marker (which, after a
// question, is first put after "<body>"), the entry before "</body>". Then
// offers to show the file. False after a reported failure; File is the file
// written.
bool AppendToHTMLFAQ(QString &File, const QString &Entry, const QString &Subject, const QString &Bookmark);
// Writes the wiki entry to wiki/FAQ<element>_<n>.txt in the program folder
// (n from 0 to 9999, drawn again while such a file exists, so that no file is
// ever replaced) and opens it. The file written; empty after a reported
// failure.
QString WriteWikiFAQ(const QString &Entry, int ElementNo);

// The ".htm" files of a folder (full paths, by name).
QStringList FAQFilesOfFolder(const QString &Folder);

// The text of the answer mail: who asked (with the country when known), the
// question and the answer as plain text, and the reference block.
QString FAQMailText(const QString &Name, const QString &Country, const QString &Question, const QString &AnswerAuthor,
                    const QString &Answer, const QString &ReferenceBlock);
