#pragma once
// Letter case as the program compares a learner's words (search, replace,
// filters, typed answers): every letter matches all its case forms, whatever
// its script. Names of files, keys and extensions keep the rule of
// AsciiCase.h.
//
// Each code point stands for its case key: the upper case of the simple case
// folding of its lower case, one code point for one. So "ä" and "Ä", "σ", "ς"
// and "Σ", "ß" and "ẞ", "i", "I", "ı" and "İ", "k" and "K" (Kelvin sign) each
// share one key. A code point whose key would take another number of UTF-16
// units keeps itself, so a text and its keys have the same length and a
// position found in the keys is the position in the text.
#include <QStringView>
#include <QString>
#include <string>

char32_t CaseKey(char32_t c);

// s with every code point replaced by its key (surrogate pairs stay pairs).
QString CaseKeys(QStringView s);

// Equal when their keys are.
bool SameTextAnyCase(QStringView a, QStringView b);
// 0-based index of the first occurrence of sub in s at or after from,
// comparing keys; -1 when there is none (and for an empty sub).
qsizetype IndexOfTextAnyCase(QStringView sub, QStringView s, qsizetype from = 0);
inline bool ContainsTextAnyCase(QStringView s, QStringView sub)
{
    return IndexOfTextAnyCase(sub, s) >= 0;
}
inline bool StartsWithTextAnyCase(QStringView s, QStringView prefix)
{
    return s.size() >= prefix.size() && SameTextAnyCase(s.left(prefix.size()), prefix);
}

// The UTF-8 bytes of the keys of UTF-8 text, appended to out (out keeps its
// capacity between calls). A key may take more or fewer bytes than its code
// point; bytes that are no well-formed UTF-8 are copied as they are.
void AppendCaseKeysUtf8(const char *bytes, qsizetype n, std::string &out);
