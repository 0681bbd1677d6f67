#pragma once
// What the import commands, the element window and the collection share about
// imports: where imported elements go (the mode in ImportMode and the concept
// group whose hook is the target), the data of one item parsed from a text
// import, the temporary files into which components are written for viewing
// or mailing, and a few process-wide switches.
#include "database/elements/ElementEnums.h"
#include "registries/Concept.h"

#include <QString>
#include <array>

// The concept group chosen for imports: its position in the concept registry
// and a copy of its record, whose Hook is the import target (ImportTarget).
inline int32_t ImportConceptPosit = 0;
inline TConcept ImportConcept;

// The registries take the name of a new member without asking (batch commands
// set it around their work).
inline bool AcceptMemberNamesSilently = false;
// The batch flag of element operations: raised by long imports; meanwhile the
// main window gets no per-element parameter notices and the HTML filter shows
// no progress box.
inline bool ElementBatch = false;
// (The default text alignment and right-to-left text are the collection
// settings TextAlign and UseRTL.)

// One question-and-answer item parsed from a text import.
struct TImportData {
    uint8_t AnswerNo = 0; // the answers in use
    QString T;            // title
    bool PlainTitle = false; // T is plain text already and becomes the title as it is
    QString Q;            // question
    std::array<QString, 7> A;
    std::array<QString, 2> I, IName; // image files and names
    std::array<bool, 2> IAns{};      // the image belongs to the answer side
    std::array<QString, 2> S, SName, SText; // sound files, names and texts
    std::array<bool, 2> SAns{};             // the sound belongs to the answer side
};

int GetImportTarget();
// The target is also the Hook of the concept copy.
void SetImportTarget(int ElementNo);
TImportMode GetImportMode();
// Stores the mode, the concept copy and its position, then the target (which
// overwrites the copy's Hook).
void SetImportOptions(TImportMode Mode, int Target, int32_t ConceptPosit, const TConcept &Concept);
// Stores the concept copy but keeps the current target.
void SetImportOptionsKeepTarget(const TConcept &Concept);

// The question and the answers get normalized line breaks; the non-empty
// answers move to the front in their order and AnswerNo becomes their count
// (the slots after them keep what they held). The title stays.
void NormalizeImportData(TImportData &Data);

// <temporary folder of the collection>/Element#<element>-Component#<component>;
// for component 0 the mask of all components of the element ("*.*" in place
// of the number).
QString ElementTempFileName(int ElementNo, int ComponentNo);
// Deletes the temporary component files of the element shown in the element
// window, when there is one.
void DeleteElementTempFiles();
