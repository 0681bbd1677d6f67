#pragma once
// The repetition-history export of a browser's elements, as CSV or as text
// lines, and the name a browser's caption gives an XML export.
#include <QList>
#include <QString>

class TDatabase;
class TProgressBox;
struct TRepHistRecord;

// One CSV line of record r, the n-th written to the file.
QString RepetitionHistoryCSVLine(int n, const TRepHistRecord &r);
// One text line of record r; queueSize is the priority queue's size.
QString RepetitionHistoryTextLine(const TRepHistRecord &r, int queueSize);
// The export of the histories of elements (in browser order) into file: the
// heading lines, then each element's history walked back from its last
// record. CSV lists items only. box (optional) counts the rows and can stop
// the export. False after a reported failure (what was written is kept).
bool ExportRepetitionHistory(TDatabase &db, const QList<int> &elements, bool csv, const QString &file,
                             TProgressBox *box = nullptr);
// The caption as an XML export's name: cut to 40 characters (an ellipsis
// when cut), blanks trimmed, every "." removed.
QString BrowserXMLExportName(const QString &caption);
