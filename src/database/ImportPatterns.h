#pragma once
// What the text and collection imports set for the collection while they
// build elements: the component layouts (patterns) that imported questions and
// answers take, and the tables of an XML import by which imported element
// numbers and file-space slots are renumbered.
#include <cstdint>

class TNumberMap;
class TQueue;

struct TTextImportPatterns {
    // The question-and-answer pattern: 0 none, 1 or 2 a stored pattern, 3
    // the element's own components; the stored pattern's component data
    // position and its template.
    int QAPattern = 0;
    int32_t QAPatternData = -1;
    int32_t QATemplate = 0;
    // The multiple-choice pattern: 0 none, else a stored pattern with its
    // component data position, its number of answers and its template.
    int MCTPattern = 0;
    int32_t MCTPatternData = -1;
    int MCTAnswers = 0;
    int32_t MCTTemplate = 0;
    // Imported files keep their file-space slot.
    bool KeepSlot = false;
};
extern TTextImportPatterns TextImportPatterns;

// Alive only during an import: the element map gives the new number of the
// element that was n in the imported collection; the media list gathers the
// elements to which media were added.
extern TNumberMap *ImportedElementMap;
extern TQueue *ElementsWithAddedMedia;
