#pragma once
// The XML collection format and its export: every exported element sits in
// the QuorvalenElement node of its parent, inside those of all its ancestors,
// with its type, texts, media files, ordinal and learning data.
#include <QString>

class QDomDocument;
class TQueue;

// The export options, kept from one export to the next.
struct TXMLExportOptions {
    bool RemoveHTML = false;        // h
    bool RemoveReferences = false;  // r
    bool RemoveLearningData = false;// l
    bool ApplyFilter = false;       // f
    bool ExportImages = true;       // I
    bool ExportSound = true;        // S
    bool CreateStorage = false;     // t
    bool ExportOrdinals = false;    // o
};
extern TXMLExportOptions XMLExportOptions;
// While "Create storage" is on: the folder that component files are copied
// into (<xml folder>/<xml name>_files/Elements); empty otherwise.
extern QString XMLStoragePath;

// The folder an exchange file box starts in: the remembered one, or the
// collection's reports folder when none is remembered.
QString ExchangeStartFolder(const QString &Remembered);

// In an item's question exported as HTML: what stands between the text of
// its question component and the text of each further component that the
// item shows with its question (the page a cloze was made from, say), so that
// a synchronisation can take the question component's text alone.
inline const QString XMLQuestionPartMark = QStringLiteral("<hr class=QuestionPart>");

// The text without the characters #3, #8 and #26.
QString StripXMLControlChars(const QString &text);

// The check list "Select XML export options:" ("hrlfISto"); false on Cancel
// or when the text filter the options ask for is not loaded.
bool ChooseXMLExportOptions();
// Builds the document of the queued elements (deleted ones and 0 skipped)
// and saves it as FileName; image and sound components without a member
// gather their elements in "XML Empty Components (<timestamp>).sub" in the
// collection's XML folder. False when the file could not be written (the
// error has been shown).
bool ExportElementsToXML(const TQueue &Elements, const QString &FileName);
// The same document, not saved (the export's builder).
void BuildXMLDocument(const TQueue &Elements, QDomDocument &Doc, TQueue &EmptyComponents);
// The export command: options, file, export, and the written file opened.
void ExportToXML(const TQueue &Elements, const QString &Name);
