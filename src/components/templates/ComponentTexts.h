#pragma once
// The texts of an element's components: questions and answers, plain-text
// and HTML forms, the question-and-answer export and the kind of clipboard
// content that can be pasted into an element.
#include "components/ComponentData.h"

#include <QStringList>

class QIODevice;
class QLabel;
class TImage;

// The settings of a running question-and-answer export.
struct TTextExportSettings {
    // 0 HTML, 1 question and answer, 2 all texts.
    int Mode = 1;
    bool AllowHTML = false, ExportIDs = false, UseFilter = false, BranchTitles = false, ExportReferences = false;
    // The output file and the list the lines are gathered in.
    QIODevice *File = nullptr;
    QStringList List;
    // Filter replacements made so far.
    int Replaced = 0;
};

// Writes element ElementNo's part of the export from its (merged) data.
void ExportTextData(TComponentData &Data, int ElementNo, TTextExportSettings &Settings);

// The kind of the clipboard's content.
TClipboardFormat ClipboardContentKind();

// Shows the picture as the stretch mode says (none: not stretched).
void SetImageStretchMode(TImage *Image, TStretch Stretch);
