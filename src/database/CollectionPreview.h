#pragma once
// The short description of a collection header file (.kno) that the file
// browser and the collection chooser show before a collection is opened,
// merged into or chosen as a target: its size figures, its first and last day,
// the generation that wrote it and warnings when it cannot be used. The
// collection password is never part of it.
#include <QColor>
#include <QString>

class QTextEdit;

// What the preview found and how it is shown.
struct TCollectionPreview {
    QString Text;
    // The states, in the order in which they choose the colours.
    bool CurrentlyOpened = false;
    bool Old = false;
    bool Newer = false;
    bool NotFound = false;
    bool InUse = false;
    bool NoWrite = false;
    bool Incomplete = false;
    // The box's colours; Bold for the warning colours. An invalid Background
    // means the window colour, an invalid TextColor the main window's font
    // colour.
    QColor Background;
    QColor TextColor;
    bool Bold = false;
    // In use, not found, incomplete, without write access or newer.
    bool Unusable() const { return InUse || NotFound || Incomplete || NoWrite || Newer; }
};

// The preview of FileName (any extension; ".KNO" is used). False after a
// reported failure ("Error previewing collection data: ..."), with Preview
// left as it was.
bool BuildCollectionPreview(const QString &FileName, TCollectionPreview &Preview);

// Shows a built preview in Edit, in its colours and weight.
void ShowCollectionPreview(const TCollectionPreview &p, QTextEdit *Edit);
// Fills Edit with the preview and sets Unusable; after a reported failure the
// box keeps what it had and Unusable is left unchanged.
void PreviewCollectionData(const QString &FileName, QTextEdit *Edit, bool &Unusable);
