#pragma once
// The record of a concept member (65 bytes in registry/concept.dat): the
// concept's element, the root and hook of its branch, its templates and
// defaults.
#include <cstdint>

enum TAutoApply : uint8_t { amNever, amAsk, amAlways };

struct TConcept {
    int32_t TheElement = 0;
    int32_t Root = 0;
    // The element under which new elements of the concept are placed.
    int32_t Hook = 0;
    int32_t ItemTemplate = 0;
    int32_t ConceptTemplate = 0;
    int32_t TopicTemplate = 0;
    int32_t TaskTemplate = 0;
    // Its own record number.
    int32_t Posit = 0;
    TAutoApply TopicAutoApply = amNever;
    TAutoApply ItemAutoApply = amNever;
    TAutoApply SimilarAutoApply = amNever;
    uint8_t DefaultFI = 0;
    // Percent.
    double DefaultPriority = 0;
    int32_t ElementList = 0;
    int32_t ConceptList = 0;
    int32_t ImageList = 0;
    int32_t DefaultImage = 0;
    bool operator==(const TConcept &) const = default;
};

// The record of the current concept (the collection's current concept
// number names it), from which new elements take their defaults.
extern TConcept CurrentConcept;
// The concept of the current tasklist, which receives its tasks: its number
// and its record.
extern int32_t TasklistConceptNo;
extern TConcept TasklistConcept;
