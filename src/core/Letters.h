#pragma once
// Letter case and the program's special characters: the characters that end a
// word.
#include "core/StrUtils.h"

#include <QString>

// In this order: the characters 1 to 47, 58 to 64 and 123 to 160, then U+2013
// (en dash) and U+2019 (right single quotation mark). Digits, letters and the
// characters 91 to 96 are not special.
extern QString SpecialChars;
// The members of SpecialChars below 256.
extern TCharSet SpecialCharSet;

// Builds SpecialChars and SpecialCharSet (start-up runs it; they are ready
// before it as well).
void BuildSpecialChars();
