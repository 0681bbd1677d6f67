#pragma once
// Whole-document transformations of HTML texts: replacing visible text while
// leaving the tags alone, turning tables into bulleted lists, and decoding
// Base64.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The options of the find dialog, as a set of bits. Replacing uses only
// frMatchCase; string searches also read the direction and whole words.
using TFindOptions = unsigned;
enum : unsigned { frDown = 1, frMatchCase = 32, frWholeWord = 2048 };

// A candidate match while replacing: where it begins in the output (0-based),
// how many visible characters of the searched text it has matched, and the
// replacement built so far (with the tags met inside the phrase).
struct TMatchRecord {
    qsizetype StartPos = 0;
    int MatchPos = 0;
    QString ReplaceStr;
};

// Replaces Find by Replace in the visible text of an HTML document. Both are
// first escaped as HTML (TextToHTML), so "&" finds "&amp;"; a numeric entity
// and the character it stands for match each other. The phrase's visible
// characters are replaced one for one by Replace's: tags inside the phrase
// stay at the same place in the replacement; a shorter Replace drops the
// phrase's last characters, a longer one adds its tail after the phrase.
// Without frMatchCase letters match all their case forms (platform/WordCase.h).
// A failure is reported and gives the text unchanged.
void ReplaceTextsInHTML(const QString &Text, const QString &Find, const QString &Replace, QString &Result,
                        TFindOptions Options);

// ReplaceTextsInHTML over a page file read and written back as a stored page
// (StoredPages.h). Failure: "Error replacing texts in an HTML file", a line
// break and the file name (a read or write failure is reported by the reading
// or writing); the file is left as it was when it is missing, cannot be read,
// holds bytes its character set cannot give back unchanged, or nothing was
// replaced. True when the file was read and written (or needed no change).
bool ReplaceTextsInHTMLFile(const QString &FileName, const QString &Find, const QString &Replace,
                            TFindOptions Options);

// Tables turned into lists by the web import's HTML filter: a table is a list
// of rows, a row the list of its non-empty cells. A cell is HTML: its links
// (<a ...> and </a>) kept as they were, every other tag removed and its text
// escaped.
using TTableRow = QStringList;
using TTable = QList<TTableRow>;
using TTables = QList<TTable>;

// The options of the HTML filter's dialog: "Use the first row for column
// headers" and "Add column bullets".
extern bool TableHeadersFromFirstRow;
extern bool TableColumnBullets;

// Every "<TABLE" ... "</TABLE>" block (to the end when unclosed) becomes the
// list markup of its table.
void TablesToLists(QString &HTML);
// The rows and cells of one table block.
TTable ParseTable(const QString &TableText);
// "<ul>", one "<li>" (with the column bullets "<li><ul>" and one "<LI>" per
// cell) per row that has cells, each cell followed by its label " <span
// class=tablelabel>[header]</span> " ("|" without a header), "</ul>". A failure
// is reported and gives the markup built so far.
QString TableToList(const TTable &Table);
