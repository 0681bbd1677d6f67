/*
 * Pins the exact content and order of SpecialChars, checks that SpecialCharSet agrees with it,
 * then empties both globals and has BuildSpecialChars fill them again.
 */
#include "core/Letters.h"

#include "support/TestPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(SpecialChars, HoldsTheWordEndingCharactersInOrder)
{
    QString expected;
    for (char16_t c = 1; c <= 47; ++c)
        expected += QChar(c);
    for (char16_t c = 58; c <= 64; ++c)
        expected += QChar(c);
    for (char16_t c = 123; c <= 160; ++c)
        expected += QChar(c);
    expected += QChar(char16_t(0x2013));
    expected += QChar(char16_t(0x2019));
    EXPECT_EQ(SpecialChars, expected);
    for (QChar c : QStringLiteral("09AZaz[\\]^_`\u00a1\u00e9"))
        EXPECT_FALSE(SpecialChars.contains(c)) << int(c.unicode());
}

TEST(SpecialChars, SetHoldsTheEightBitMembers)
{
    // The string has 47 + 7 + 38 + 2 = 94 characters. Its last two, U+2013 and U+2019, lie above
    // 255 and cannot be in a set of 8-bit members, which leaves 92.
    EXPECT_EQ(SpecialCharSet.Count(), SpecialChars.size() - 2);
    EXPECT_TRUE(SpecialCharSet.Contains(u' '));
    EXPECT_TRUE(SpecialCharSet.Contains(u'{'));
    EXPECT_TRUE(SpecialCharSet.Contains(QChar(char16_t(160))));
    EXPECT_FALSE(SpecialCharSet.Contains(u'a'));
    EXPECT_FALSE(SpecialCharSet.Contains(u'_'));
    EXPECT_FALSE(SpecialCharSet.Contains(QChar(char16_t(0x2013))));
}

TEST(SpecialChars, BuildRestoresBoth)
{
    const QString chars = SpecialChars;
    const TCharSet set = SpecialCharSet;
    SpecialChars.clear();
    SpecialCharSet = TCharSet();
    BuildSpecialChars();
    EXPECT_EQ(SpecialChars, chars);
    EXPECT_EQ(SpecialCharSet, set);
}

} // namespace
