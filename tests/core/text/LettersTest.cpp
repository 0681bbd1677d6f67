#include "core/text/Letters.h"

#include "support/MessageRecorder.h"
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
    const QString long300 = "SENTENCE " + QString(291, u'X');
    EXPECT_EQ(CapitalizeWords(long300), "Sentence " + QString(291, u'x'));
    EXPECT_EQ(messages.Shown(), 0);
}

TEST(UpperCaseList, UpperCasesAsciiLetters)
{
    QStringList list{"abc", QString::fromUtf8("éa"), ""};
    UpperCaseList(list);
    EXPECT_EQ(list, (QStringList{"ABC", QString::fromUtf8("éA"), ""}));
}

TEST(UpperCaseBytes, FollowsTheEightBitRule)
{
    QByteArray data("az{\xe0\xff\xf7\xc0\x80 Z");
    UpperCaseBytes(data.data(), int(data.size()));
    EXPECT_EQ(data, QByteArray("AZ{\xc0\xdf\xd7\xc0\x80 Z"));
    // a zero byte lets the next five bytes pass
    QByteArray zero("a\0bcdefg", 8);
    UpperCaseBytes(zero.data(), int(zero.size()));
    EXPECT_EQ(zero, QByteArray("A\0bcdefG", 8));
    // only Len bytes are touched
    QByteArray part("abcd");
    UpperCaseBytes(part.data(), 2);
    EXPECT_EQ(part, QByteArray("ABcd"));
}

TEST(UpperCaseBytesFrom, SplitBuffersMatchOneBuffer)
{
    // Texts with trailers (zero, four position bytes, 0x01), the position
    // bytes holding letters that must pass; split at every point, the two
    // parts upper-cased one after the other equal the whole upper-cased.
    QByteArray whole;
    for (const char *text : {"abc\xe9z", "", "Quorvexia \xff end", "x"}) {
        whole += text;
        whole += QByteArray("\0az\xe0q\x01", 6);
    }
    whole += "tail abc";
    QByteArray expected = whole;
    UpperCaseBytes(expected.data(), int(expected.size()));
    EXPECT_EQ(expected.left(11), QByteArray("ABC\xc9Z\0az\xe0q\x01", 11));
    EXPECT_TRUE(expected.endsWith("TAIL ABC"));
    for (int split = 0; split <= whole.size(); ++split) {
        QByteArray parts = whole;
        const int skip = UpperCaseBytesFrom(parts.data(), split, 0);
        UpperCaseBytesFrom(parts.data() + split, parts.size() - split, skip);
        EXPECT_EQ(parts, expected) << "split at " << split;
    }
}

TEST(UpperCaseShortString, KeepsLengthUpTo255)
{
    EXPECT_EQ(UpperCaseShortString(QByteArray(100, 'q')), QByteArray(100, 'Q'));
    EXPECT_EQ(UpperCaseShortString(QByteArray(300, 'q')), QByteArray(255, 'Q'));
}

// ------------------------------------------------------------ words and answers

TEST(StripSpecialChars, KeepsTheFirstWord)
{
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
        QString text = c.text;
        EXPECT_EQ(FindWholeWord(c.word, text), c.found) << c.word.toStdString() << " in " << c.text.toStdString();
    }
}

TEST(SameWhenTrimmed, TrimsTheAnswerSet)
{
    EXPECT_TRUE(SameWhenTrimmed(" (Paris)!", "Paris"));
    EXPECT_TRUE(SameWhenTrimmed("[x] ", "|x|"));
    EXPECT_FALSE(SameWhenTrimmed("paris", "Paris"));
    EXPECT_FALSE(SameWhenTrimmed("?!", ""));
    EXPECT_FALSE(SameWhenTrimmed("x;", "x"));
}

TEST(AnswerMatches, AppliesTheSeparatorAndCaseRules)
{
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
