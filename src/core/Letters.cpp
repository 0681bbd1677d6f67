/*
 * Spells out the word-ending characters as a string and derives the set from it, so the string has
 * to be built first, at load and on rebuild.
 */
#include "core/Letters.h"

namespace {

QString specialCharsText()
{
    QString s;
    auto add = [&s](char16_t from, char16_t to) {
        for (char16_t c = from; c <= to; ++c)
            s += QChar(c);
    };
    add(1, 47);
    add(58, 64);
    add(123, 160);
    s += QChar(char16_t(0x2013));
    s += QChar(char16_t(0x2019));
    return s;
}

} // namespace

QString SpecialChars = specialCharsText();
TCharSet SpecialCharSet = TCharSet::Of(SpecialChars);

void BuildSpecialChars()
{
    SpecialChars = specialCharsText();
    SpecialCharSet = TCharSet::Of(SpecialChars);
}
