#pragma once
// The table of contents of a document export: one HTML page of nested ordered
// lists of element titles, in the order in which the export visits the
// elements. The export starts it, adds each element it visits, and writes it
// at the end.
#include <QList>
#include <QString>

class TDatabase;

class TDocumentContents {
public:
    // The start text, holding the root (element 1) and its empty list.
    void Start();
    // Adds the element and every ancestor of it not yet in the contents, each
    // as the next list item of its nearest ancestor already there.
    void AddLevel(TDatabase &db, int ElementNo);
    // The page: titles filled in (unescaped), placeholders removed.
    QString Page(TDatabase &db) const;
    // Writes the page as "<collection name> (document contents).htm" into the
    // collection's reports folder; the file, empty after a reported failure.
    QString Write(TDatabase &db) const;
    // The elements in the contents, in the order they were added.
    const QList<int> &Elements() const { return FElements; }
    bool Started() const { return FStarted; }
    void Clear();

private:
    QString FText;
    QList<int> FElements;
    bool FStarted = false;
};

// The contents of the running document export.
TDocumentContents &DocumentContents();
void StartDocumentContents();
void AddDocumentContentsLevel(int ElementNo);
// Writes the running export's contents and opens the page with the desktop.
void WriteDocumentContents();
