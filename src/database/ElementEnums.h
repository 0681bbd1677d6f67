#pragma once
// The shared vocabulary of element data: enumerations stored as one byte
// wherever they are stored, and the names of collection format versions.
#include <QString>
#include <cstdint>

enum TElementType : uint8_t { etTopic, etItem, etTask, etTemplate, etConcept };
enum TElementStatus : uint8_t { esPending, esMemorized, esDismissed, esDeleted };
// The day an empty date stands for.
enum TDefaultDay : uint8_t { dayFirst, dayToday, dayLast };
// Where imported elements go.
enum TImportMode : uint8_t { imCurrentLeaf, imConceptLeaf, imNode, imChild, imTasklist, imConcept, imGlobalFolder };
enum TLearningMode : uint8_t {
    lmNone,
    lmStandard,
    lmForced,
    lmNeural,
    lmSubset,
    lmForceSubset,
    lmForceTopics,
    lmRandomTest,
    lmDesignerTest,
    lmPending,
    lmDrill,
};

// Where the next import goes: the mode and its target element.
inline TImportMode ImportMode = imNode;
inline int ImportTarget = 1;

// The display name of the program generation that wrote a collection, from the
// format version byte of its header; "Unknown" above the current version.
QString CollectionVersionName(int version);
