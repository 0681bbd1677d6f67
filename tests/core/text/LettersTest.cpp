/*
 * Checks the shared list of word-ending characters and the functions for sentence case, first
 * words, whole-word search and answer comparison. SpecialChars is an ordered text and
 * SpecialCharSet holds its members below 256; both are globals that BuildSpecialChars fills. One
 * test clears and rebuilds them, so tests that run after it in the same process depend on that
 * rebuild. The table tests print the input of a case that fails.
 */
#include "core/text/Letters.h"

#include "support/MessageRecorder.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(SpecialChars, HoldsTheWordEndingCharactersInOrder)
{
    QString expected;
    // The codes come in three runs, 1 to 47, 58 to 64 and 123 to 160, which make 47 + 7 + 38 = 92
    // characters. Code 0, the digits (48 to 57) and codes 65 to 122 are left out.
    for (char16_t c = 1; c <= 47; ++c)
        expected += QChar(c);
    for (char16_t c = 58; c <= 64; ++c)
        expected += QChar(c);
    for (char16_t c = 123; c <= 160; ++c)
        expected += QChar(c);
    expected += QChar(char16_t(0x2013));
    expected += QChar(char16_t(0x2019));
    EXPECT_EQ(SpecialChars, expected);
    // These characters sit at the edges of the gaps, where a bound that is off by one would show;
    // 0xA1 is 161, one past the last run.
    for (QChar c : QStringLiteral("09AZaz[\\]^_`\u00a1\u00e9"))
        EXPECT_FALSE(SpecialChars.contains(c)) << int(c.unicode());
}

TEST(SpecialChars, SetHoldsTheEightBitMembers)
{
    // The list has 94 characters, but 0x2013 and 0x2019 do not fit in eight bits, so the set holds
    // 92.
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
    // The copies must be taken before the globals are cleared, as there is nothing else to compare
    // the rebuilt values with.
    const QString chars = SpecialChars;
    const TCharSet set = SpecialCharSet;
    SpecialChars.clear();
    SpecialCharSet = TCharSet();
    BuildSpecialChars();
    EXPECT_EQ(SpecialChars, chars);
    EXPECT_EQ(SpecialCharSet, set);
}

// ---------------------------------------------------------------- letter case

TEST(CapitalizeWords, GivesSentenceCase)
{
    const struct {
        QString input, expected;
    } cases[] = {
        {"HELLO WORLD", "Hello world"},
        {"1. abc", "1. Abc"},
        {"", ""},
        {"  ...", "  ..."},
        // a character above "A" that is no letter still takes the capital's place
        {"_abc", "_abc"},
        {QString::fromUtf8("ÉCOLE NORMALE"), QString::fromUtf8("École normale")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CapitalizeWords(c.input), c.expected) << c.input.toStdString();
}

TEST(CapitalizeWords, LongTextsAreCapitalizedWithoutAnError)
{
    TMessageRecorder messages;
    // The text has 9 + 291 = 300 characters, and its second word must come out wholly in small
    // letters.
    const QString long300 = "SENTENCE " + QString(291, u'X');
    EXPECT_EQ(CapitalizeWords(long300), "Sentence " + QString(291, u'x'));
    EXPECT_EQ(messages.Shown(), 0);
}

// ------------------------------------------------------------ words and answers

TEST(StripSpecialChars, KeepsTheFirstWord)
{
    // Special characters before the first word are skipped and the next one ends it. The
    // underscore is not in the list, so "don_t" stays one word.
    const struct {
        QString input, expected;
    } cases[] = {{"  word, more", "word"}, {"(x)", "x"}, {"...", ""}, {"don_t stop", "don_t"}};
    for (const auto &c : cases) {
        QString s = c.input;
        StripSpecialChars(s);
        EXPECT_EQ(s, c.expected) << c.input.toStdString();
    }
}

TEST(FindWholeWord, FindsWholeWordsOnly)
{
    const struct {
        QString word, text;
        bool found;
    } cases[] = {
        {"cat", "concatenate the cat", true},
        {"cat", "cats", false},
        {"cat", "cat", true},
        {"cat", "the cat.", true},
        {"cat", "the Cat", false},
        {"cat", QString::fromUtf8("a–cat’s"), true},
        {"cat", "bobcat catfish", false},
        {"cat", "", false},
        {"", "anything", false},
    };
    for (const auto &c : cases) {
        // The search gets a copy, so the failure message still prints the text as the table has
        // it.
        QString text = c.text;
        EXPECT_EQ(FindWholeWord(c.word, text), c.found) << c.word.toStdString() << " in " << c.text.toStdString();
    }
}

TEST(SameWhenTrimmed, TrimsTheAnswerSet)
{
    // The trimmed set is narrower than SpecialChars: a semicolon stays on "x;", which therefore
    // differs from "x". An answer that trims to nothing, such as "?!", does not match even an
    // empty text.
    EXPECT_TRUE(SameWhenTrimmed(" (Paris)!", "Paris"));
    EXPECT_TRUE(SameWhenTrimmed("[x] ", "|x|"));
    EXPECT_FALSE(SameWhenTrimmed("paris", "Paris"));
    EXPECT_FALSE(SameWhenTrimmed("?!", ""));
    EXPECT_FALSE(SameWhenTrimmed("x;", "x"));
}

TEST(AnswerMatches, AppliesTheSeparatorAndCaseRules)
{
    // A slash or a semicolon in the correct text separates alternatives, and one match is enough:
    // "Lutetia!" loses its mark and equals the second part of "Paris; Lutetia". Blanks around
    // separators and brackets do not count, but letter case does.
    const struct {
        QString answer, correct;
        bool matches;
    } cases[] = {
        {"red , green", "red,green", true},
        {"red  green", "red green", true},
        {"a / b", "a/b", true},
        {"a//b", "a/b", true},
        {"f( x )", "f(x)", true},
        {"one\r\n two", "one\r\ntwo", true},
        {"Paris", "Paris/Lutetia", true},
        {"Lutetia", "Paris / Lutetia", true},
        {"lutetia", "Paris/Lutetia", false},
        {"Lutetia!", "Paris; Lutetia", true},
        {"Rome", "Paris/Lutetia", false},
        {"", "", true},
        {"", "x", false},
        {"red", "Red", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AnswerMatches(c.answer, c.correct), c.matches)
            << c.answer.toStdString() << " vs " << c.correct.toStdString();
}

} // namespace
