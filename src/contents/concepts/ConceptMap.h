#pragma once
// The map of an element: the element in the middle and its related elements
// on a ring around it (its content or its concept links). The map window
// comes with its own issue; until then opening a map shows nothing.
#include <cstdint>

enum TMapType : uint8_t { mtConcept, mtContent };

// Opens the map of the element modally.
inline void ShowConceptMap(int element, TMapType type)
{
    (void)element;
    (void)type;
}
