// The letter case of a learner's words: every letter of every script matches
// its case forms, and a text's keys keep its length in UTF-16 units.
#include "platform/WordCase.h"

#include "support/TestPrinters.h"

#include <gtest/gtest.h>

namespace {

struct TCasePair {
    QString A, B;
    bool Same;
};

const TCasePair CasePairs[] = {
    // ASCII
    {QStringLiteral("Hello World"), QStringLiteral("hELLO wORLD"), true},
    {QStringLiteral("abc"), QStringLiteral("abd"), false},
    {QStringLiteral("[_]"), QStringLiteral("{_}"), false},
    // German, sharp s in both cases; "SS" is another text
    {QStringLiteral("Übermaß"), QStringLiteral("übermaß"), true},
    {QStringLiteral("ÜBERMAẞ"), QStringLiteral("übermaß"), true},
    {QStringLiteral("ÄÖÜ"), QStringLiteral("äöü"), true},
    {QStringLiteral("straße"), QStringLiteral("STRASSE"), false},
    {QStringLiteral("ä"), QStringLiteral("a"), false},
    // Greek with final sigma; accents still count
    {QStringLiteral("Σωκράτης"), QStringLiteral("σωκράτης"), true},
    {QStringLiteral("ΣΩΚΡΆΤΗΣ"), QStringLiteral("σωκράτης"), true},
    {QStringLiteral("ς"), QStringLiteral("Σ"), true},
    {QStringLiteral("ς"), QStringLiteral("σ"), true},
    {QStringLiteral("Σωκράτης"), QStringLiteral("σωκρατης"), false},
    // Cyrillic
    {QStringLiteral("Москва"), QStringLiteral("МОСКВА"), true},
    {QStringLiteral("ёлка"), QStringLiteral("ЁЛКА"), true},
    {QStringLiteral("ёлка"), QStringLiteral("елка"), false},
    // Dotted and dotless i: every case pair of them matches
    {QStringLiteral("İstanbul"), QStringLiteral("istanbul"), true},
    {QStringLiteral("KIRMIZI"), QStringLiteral("kırmızı"), true},
    // Kelvin sign and long s are case forms of k and s
    {QStringLiteral("\u212A"), QStringLiteral("k"), true},
    {QStringLiteral("\u017F"), QStringLiteral("S"), true},
    // Surrogate pairs: Deseret letters have cases, emoji none
    {QStringLiteral("\U00010400"), QStringLiteral("\U00010428"), true},
    {QStringLiteral("😀x"), QStringLiteral("😀X"), true},
    {QStringLiteral("😀"), QStringLiteral("😁"), false},
};

TEST(WordCase, LettersOfEveryScriptMatchTheirCaseForms)
{
    for (const TCasePair &c : CasePairs) {
        SCOPED_TRACE((c.A + u'|' + c.B).toStdString());
        EXPECT_EQ(SameTextAnyCase(c.A, c.B), c.Same);
        EXPECT_EQ(SameTextAnyCase(c.B, c.A), c.Same);
        EXPECT_EQ(CaseKeys(c.A) == CaseKeys(c.B), c.Same);
        // A text and its keys have the same length; keys are their own keys.
        EXPECT_EQ(CaseKeys(c.A).size(), c.A.size());
        EXPECT_EQ(CaseKeys(CaseKeys(c.A)), CaseKeys(c.A));
        // The UTF-8 of the keys is the keys of the UTF-8.
        for (const QString &text : {c.A, c.B}) {
            const QByteArray bytes = text.toUtf8();
            std::string keys;
            AppendCaseKeysUtf8(bytes.constData(), bytes.size(), keys);
            EXPECT_EQ(QByteArray::fromStdString(keys), CaseKeys(text).toUtf8());
        }
    }
}

TEST(WordCase, KeysAreUpperCaseButForTheSharpS)
{
    EXPECT_EQ(CaseKeys(QStringLiteral("Übermaß ẞ")), QStringLiteral("ÜBERMAß ß"));
    EXPECT_EQ(CaseKeys(QStringLiteral("σωκράτης ς")), QStringLiteral("ΣΩΚΡΆΤΗΣ Σ"));
    EXPECT_EQ(CaseKeys(QStringLiteral("ıiİI")), QStringLiteral("IIII"));
    EXPECT_EQ(CaseKeys(QStringLiteral("😀\U00010428")), QStringLiteral("😀\U00010400"));
    // Lone surrogates stay as they are.
    const QString lone = QString(QChar(0xD801)) + u'a' + QChar(0xDC28);
    EXPECT_EQ(CaseKeys(lone), QString(QChar(0xD801)) + u'A' + QChar(0xDC28));
}

TEST(WordCase, SearchesGivePositionsInTheText)
{
    struct Case {
        QString Sub, Text;
        qsizetype From, First, Last;
    } cases[] = {
        {QStringLiteral("übermaß"), QStringLiteral("Ein ÜBERMAẞ an Übermaß"), 0, 4, 15},
        {QStringLiteral("σωκράτης"), QStringLiteral("😀 Σωκράτης und ΣΩΚΡΆΤΗΣ"), 0, 3, 16},
        {QStringLiteral("σωκράτης"), QStringLiteral("😀 Σωκράτης und ΣΩΚΡΆΤΗΣ"), 4, 16, 16},
        {QStringLiteral("москва"), QStringLiteral("В Москве, не в МОСКВА"), 0, 15, 15},
        {QStringLiteral("x"), QStringLiteral("😀X"), 0, 2, 2},
        {QStringLiteral("istanbul"), QStringLiteral("İSTANBUL"), 0, 0, 0},
        {QString(), QStringLiteral("abc"), 0, -1, -1},
        {QStringLiteral("abc"), QStringLiteral("ab"), 0, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.Sub + u'|' + c.Text).toStdString());
        EXPECT_EQ(IndexOfTextAnyCase(c.Sub, c.Text, c.From), c.First);
        EXPECT_EQ(ContainsTextAnyCase(c.Text, c.Sub), c.Last >= 0);
        if (c.First >= 0) {
            EXPECT_TRUE(SameTextAnyCase(QStringView(c.Text).mid(c.First, c.Sub.size()), c.Sub));
        }
    }
    EXPECT_TRUE(StartsWithTextAnyCase(QStringLiteral("Ärger"), QStringLiteral("äR")));
    EXPECT_FALSE(StartsWithTextAnyCase(QStringLiteral("Ä"), QStringLiteral("äR")));
}

TEST(WordCase, BytesThatAreNoUtf8AreCopied)
{
    // A three-byte capital sharp s has a two-byte key; a Latin-1 byte, a cut
    // sequence and a surrogate's bytes are no UTF-8 and stay.
    const QByteArray bytes("a\xe1\xba\x9e\xe9z\xed\xa0\x80\xc3", 10);
    std::string keys = "kept ";
    AppendCaseKeysUtf8(bytes.constData(), bytes.size(), keys);
    EXPECT_EQ(keys, std::string("kept A\xc3\x9f\xe9Z\xed\xa0\x80\xc3"));
}

} // namespace
