#pragma once
// The built-in templates and the merge of an element's content into a
// template's layout.
#include "components/ComponentData.h"
#include "registries/Concept.h"

#include <cstdint>

// The switches of a merge mode as four bytes b0 + 256 b1 + 65536 b2 +
// 16777216 b3: b1 copies the read point, b2 a sound's play-at mask; b3 bit 0
// removes the template components that received nothing, bit 1 never appends
// source components that found no place, bits 2 and 3 do not append them when
// the source's or the template's extras skip source extras.
uint32_t MergeModeFlags(TMergeMode Mode);

// The template that a concept prescribes for a new element of the type, and
// its auto-apply setting; template 0 becomes Article for topics and
// concepts, Item for items and Task for tasks.
int GetConceptTemplate(const TConcept &Concept, TElementType EType, TAutoApply &AutoApply);
