// The rules of incremental reading without a window: markings, enumerations,
// read-points and the figures an extract changes.
#include "elementwindow/reading/ReadingRules.h"

#include <gtest/gtest.h>

// StripProcessedSpans edits its argument in place, so the loop hands it a copy and keeps c.In for
// the failure message. Only the class attribute goes: tags, nesting and other attributes such as
// color=red stay. Class names match whole and without regard to case, so Clozed is dropped while
// cloze and extractor survive.
TEST(ReadingRules, StripProcessedSpansDropsTheClassOfClozedAndExtractSpansOnly)
{
    struct Case {
        QString In, Out;
    } cases[] = {
        {"<span class=clozed>a</span>", "<span>a</span>"},
        {"<SPAN class=extract>a</SPAN>", "<SPAN>a</SPAN>"},
        {"<span class=\"extract\">a</span>", "<span>a</span>"},
        {"<font CLASS=\"Clozed\" color=red>a</font>", "<font color=red>a</font>"},
        {"<span class=cloze>[...]</span>", "<span class=cloze>[...]</span>"},
        {"<span class=\"extractor\">a</span>", "<span class=\"extractor\">a</span>"},
        {"<span class=extract><span class=clozed>b</span></span>", "<span><span>b</span></span>"},
    };
    for (const Case &c : cases) {
        QString html = c.In;
        StripProcessedSpans(html);
        EXPECT_EQ(html, c.Out) << c.In.toStdString();
    }
}

// Here the marking goes together with its content. End tags are paired by nesting: in the second
// row the inner span's end does not close the extract, so x, y and z all go and "ab" is left. The
// class ignore counts on a span but not on a font.
TEST(ReadingRules, RemovingProcessedMarkingsKeepsEveryOtherByte)
{
    // The rule takes raw bytes and not a QString, so nothing is decoded and written anew. In the
    // UTF-8 row two blanks remain side by side, because those around the marking are no part of
    // it.
    struct Case {
        QByteArray In, Out;
    } cases[] = {
        {"a<span class=extract>x</span>b", "ab"},
        {"a<SPAN CLASS=\"Extract\">x<span>y</span>z</SPAN>b", "ab"},
        {"a<span class=ignore>x</span>b", "ab"},
        {"a<FONT class=extract>x<font>y</font></FONT>b", "ab"},
        {"a<span class=clozed>kept</span>b", "a<span class=clozed>kept</span>b"},
        {"a<font class=ignore>kept</font>b", "a<font class=ignore>kept</font>b"},
        {"a<span class=extractor>kept</span>b", "a<span class=extractor>kept</span>b"},
        // UTF-8 text around a marking keeps its bytes.
        {"\xc5\xbc\xc3\xb3\xc5\x82w <span class=\"extract\">\xe2\x82\xac</span> \xf0\x9f\x98\x80",
         "\xc5\xbc\xc3\xb3\xc5\x82w  \xf0\x9f\x98\x80"},
        // A marking without its end stays.
        {"a<span class=extract>x", "a<span class=extract>x"},
        // Paragraphs extracted whole are marked paragraph by paragraph.
        {"<p><span class=\"extract\">One</span></p>\n<p><span class=\"extract\">Two <b>2</b></span></p><p>kept</p>",
         "<p></p>\n<p></p><p>kept</p>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RemoveProcessedMarkings(c.In), c.Out) << c.In.toStdString();
}

// A cancelled extract's marking loses its class: one marking that holds the
// fragment's text, else the markings of a fragment of several paragraphs
// (one per paragraph, nothing but tags and blanks between them).
TEST(ReadingRules, UnmarkingAnExtractEmptiesTheClassOfItsMarkings)
{
    struct Case {
        const char *Name;
        // The fragment is compared by its text, not its tags: "<b>x</b>" finds a marking that
        // holds a plain x. The empty paragraph that ends the third row's fragment needs no marking
        // of its own.
        QString In, Fragment, Out;
        // The expected return value. In the rows with false, Out equals In: a failed search must
        // leave the text untouched.
        bool Found;
    } cases[] = {
        {"one marking", "<p>a <span class=extract>x y</span> b <span class=extract>z</span></p>", "x y",
         "<p>a <span class=>x y</span> b <span class=extract>z</span></p>", true},
        {"the first of two alike", "<span class=\"extract\">x</span><span class=\"extract\">x</span>", "<b>x</b>",
         "<span class=>x</span><span class=\"extract\">x</span>", true},
        {"paragraphs marked one by one",
         "<p><span class=\"extract\">Zero</span></p>\n<p><span class=\"extract\">One</span></p>\n"
         "<p><span class=\"extract\">Two <b>2</b></span></p><p>Three</p>",
         "<p>One</p>\n<p>Two <b>2</b></p><p></p>",
         "<p><span class=\"extract\">Zero</span></p>\n<p><span class=>One</span></p>\n"
         "<p><span class=>Two <b>2</b></span></p><p>Three</p>",
         true},
        {"list items", "<ul><li><span class=extract>a</span></li><li><span class=extract>b</span></li></ul>",
         "<li>a</li><li>b</li>", "<ul><li><span class=>a</span></li><li><span class=>b</span></li></ul>", true},
        {"text between the markings",
         "<p><span class=extract>One</span> more</p><p><span class=extract>Two</span></p>", "<p>One</p><p>Two</p>",
         "<p><span class=extract>One</span> more</p><p><span class=extract>Two</span></p>", false},
        {"no marking of the text", "<p><span class=extract>One</span></p>", "Two",
         "<p><span class=extract>One</span></p>", false},
    };
    for (const Case &c : cases) {
        QString html = c.In;
        EXPECT_EQ(UnmarkExtract(html, c.Fragment), c.Found) << c.Name;
        EXPECT_EQ(html, c.Out) << c.Name;
    }
}

TEST(ReadingRules, AnEnumerationGivesOneTextPerAlternative)
{
    // The braces give way to one alternative at a time, in the order written, and the text around
    // them is repeated in each result.
    EXPECT_EQ(DecomposeEnumeration(QStringLiteral("{water/beer/juice} helps avoid kidney stones")),
              QStringList({QStringLiteral("water helps avoid kidney stones"),
                           QStringLiteral("beer helps avoid kidney stones"),
                           QStringLiteral("juice helps avoid kidney stones")}));
    EXPECT_EQ(DecomposeEnumeration(QStringLiteral("<p>A {b/c}.</p>")),
              QStringList({QStringLiteral("<p>A b.</p>"), QStringLiteral("<p>A c.</p>")}));
    // A brace without its partner gives an empty list, not a list with the text itself, so a
    // caller can see from isEmpty() that there is nothing to decompose.
    EXPECT_TRUE(DecomposeEnumeration(QStringLiteral("{water/beer helps")).isEmpty());
    EXPECT_TRUE(DecomposeEnumeration(QStringLiteral("water/beer} helps")).isEmpty());
}

TEST(ReadingRules, AReadPointCoversAtLeastTheCharacterBeforeTheCaret)
{
    // A caret steps one character back: 10 becomes start 9, length 1. At 0 nothing stands before
    // it, so the start stays 0 and the length is still 1. A real selection is kept, but its length
    // is cut at 65535, as the row with 70000 shows.
    struct Case {
        int Start, Length, WantStart, WantLength;
    } cases[] = {
        {0, 0, 0, 1}, {10, 0, 9, 1}, {5, 3, 5, 3}, {0, 70000, 0, 65535}, {3, 65535, 3, 65535},
    };
    for (const Case &c : cases) {
        const TReadPointRange r = ReadPointOfSelection(c.Start, c.Length);
        EXPECT_EQ(r.Start, c.WantStart) << c.Start << "," << c.Length;
        EXPECT_EQ(r.Length, c.WantLength) << c.Start << "," << c.Length;
    }
}

TEST(ReadingRules, ExtractsMoveTheParentsAFactorTowardsItsFloor)
{
    // The distance to the floor of 1.01 shrinks by a twentieth: 1.01 + (3.01 - 1.01) * 0.95 =
    // 2.91. At the floor the distance is zero, so the value stays.
    EXPECT_NEAR(ParentAFactorAfterExtract(3.01), 2.91, 1e-12);
    EXPECT_NEAR(ParentAFactorAfterExtract(1.01), 1.01, 1e-12);
    double af = 3.01;
    for (int i = 0; i < 10; ++i)
        af = ParentAFactorAfterExtract(af);
    // Ten steps in closed form, about 2.207.
    EXPECT_NEAR(af, 1.01 + 2.0 * std::pow(0.95, 10), 1e-12);
    // The characters after the read-point count a thousandth each: (2500 - 500) / 1000 = 2.0.
    EXPECT_DOUBLE_EQ(ReadingTime(2500, 500), 2.0);
    EXPECT_DOUBLE_EQ(ReadingTime(999, 0), 0.999);
}

TEST(ReadingRules, ThePadIgnoresLetterCaseUnlessCaseSensitive)
{
    // Ignoring case must fold the letters of other scripts too, but it drops no accents and spells
    // out no umlauts, so "uebermass" is wrong. The row with "/ Sokrates" shows that the typed text
    // need not equal the whole of the correct one.
    struct Case {
        QString typed, correct;
        bool caseSensitive, right;
    } cases[] = {
        {QStringLiteral("paris"), QStringLiteral("Paris"), false, true},
        {QStringLiteral("paris"), QStringLiteral("Paris"), true, false},
        {QStringLiteral("Paris"), QStringLiteral("Paris"), true, true},
        {QStringLiteral("London"), QStringLiteral("Paris"), false, false},
        // letters of every script, with their case forms
        {QStringLiteral("übermaß"), QStringLiteral("Übermaß"), false, true},
        {QStringLiteral("ÜBERMAẞ"), QStringLiteral("Übermaß"), false, true},
        {QStringLiteral("übermaß"), QStringLiteral("Übermaß"), true, false},
        {QStringLiteral("uebermass"), QStringLiteral("Übermaß"), false, false},
        {QStringLiteral("σωκράτης"), QStringLiteral("Σωκράτης / Sokrates"), false, true},
        {QStringLiteral("σωκρατης"), QStringLiteral("Σωκράτης"), false, false},
        {QStringLiteral("москва"), QStringLiteral("МОСКВА"), false, true},
        {QStringLiteral("istanbul"), QStringLiteral("İstanbul"), false, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PadAnswerIsRight(c.typed, c.correct, c.caseSensitive), c.right)
            << (c.typed + u'|' + c.correct).toStdString() << " " << c.caseSensitive;
}
