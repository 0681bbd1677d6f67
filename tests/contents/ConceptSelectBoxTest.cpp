/*
 * Checks the choice of a concept by part of its name, from the plain functions up to the dialog.
 * FindConceptNames takes upper-case keys, a count and a function that gives the name at a position
 * from 1, and returns the sorted matches. ConceptLineText shortens a name for its line and reports
 * where the match stands in it, and KeepSelectedInRange wraps the highlight. The dialog tests type
 * into Edit1 and then read the matches, the highlight and, after Enter or Esc, the chosen concept.
 * The painting test calls PaintList itself before it reads pixels.
 */
#include "contents/concepts/ConceptSelectBox.h"
#include "database/CollectionFixture.h"
#include "platform/WordCase.h"
#include "platform/widgets/PaintBox.h"

#include <QLineEdit>
#include <QTest>

namespace {

TEST(ConceptNames, MatchesInAnyCaseAreSortedListedOnceAndCappedAtThirty)
{
    // "art" and "ART" are the same name in any case, so only the first is listed. The order
    // ignores case too: "Heart" comes before "party".
    const QStringList names = {"Zebra art", "party", "Smart", "Heart", "art", "ART", "", "Bio"};
    EXPECT_EQ(FindConceptNames("ART", int(names.size()), [&](int p) { return names[p - 1]; }),
              (QStringList{"art", "Heart", "party", "Smart", "Zebra art"}));
    QStringList many;
    for (int i = 0; i < 50; ++i)
        many << QStringLiteral("Part %1").arg(i, 2, 10, QLatin1Char('0'));
    int asked = 0;
    const QStringList found = FindConceptNames("PART", int(many.size()), [&](int p) {
        ++asked;
        return many[p - 1];
    });
    EXPECT_EQ(found.size(), MaxConceptMatches);
    EXPECT_EQ(asked, MaxConceptMatches); // the search ends at the 30th hit
    // The last argument is asked before each name whether to stop. It says no at 3, 2 and 1 and
    // yes at 0, so three names are looked at, and all of them match.
    int stopAfter = 3;
    EXPECT_EQ(FindConceptNames("PART", int(many.size()), [&](int p) { return many[p - 1]; },
                               [&] { return stopAfter-- <= 0; })
                  .size(),
              3);
}

// The filter is the case keys of the typed text: letters of every script
// match their case forms, and the match is marked where it stands.
TEST(ConceptNames, LettersOfEveryScriptMatchInAnyCase)
{
    // Case is ignored but accents are not: "über" does not find "Ober", and "κρατ" without its
    // accent finds nothing.
    const QStringList names = {"Übermaß", "Schreibübung", "ÜBER", "über", "Ober", "Σωκράτης", "МОСКВА"};
    const auto find = [&](const QString &typed) {
        return FindConceptNames(CaseKeys(typed), int(names.size()), [&](int p) { return names[p - 1]; });
    };
    struct Case {
        QString typed;
        QStringList found;
        int matchStart;
    } cases[] = {
        {QStringLiteral("über"), {"ÜBER", "Übermaß"}, 0},
        {QStringLiteral("ÜBUNG"), {"Schreibübung"}, 7},
        {QStringLiteral("κράτ"), {"Σωκράτης"}, 2},
        {QStringLiteral("осква"), {"МОСКВА"}, 1},
        {QStringLiteral("κρατ"), {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(find(c.typed), c.found);
        // A start value that no case expects, so a position that was never set fails the check.
        int match = -2;
        if (!c.found.isEmpty()) {
            EXPECT_EQ(ConceptLineText(c.found.last(), CaseKeys(c.typed), match), c.found.last());
            EXPECT_EQ(match, c.matchStart);
        }
    }
}

TEST(ConceptNames, ALateMatchIsShownFromTwentyCharactersBeforeIt)
{
    struct Case {
        int matchPosition;
        int shownFrom; // 1-based character of the name the line continues with
    };
    // 40 is the last position that leaves the name whole, and 41 the first that cuts it. A match
    // at 60 gives "..." and the characters from 41 on, so the match stands at 3 + 19 = 22 in the
    // line.
    for (const Case &c : {Case{60, 41}, Case{41, 22}, Case{40, 1}, Case{1, 1}}) {
        QString name;
        // The filling runs from a to t only, so XYZ cannot match before its place.
        for (int i = 1; i < c.matchPosition; ++i)
            name += QChar(u'a' + (i % 20));
        name += QStringLiteral("XYZ tail");
        int match = -1;
        const QString line = ConceptLineText(name, "XYZ", match);
        const QString expected = c.shownFrom == 1 ? name : QStringLiteral("...") + name.mid(c.shownFrom - 1);
        EXPECT_EQ(line, expected) << c.matchPosition;
        EXPECT_EQ(line.mid(match, 3), QStringLiteral("XYZ")) << c.matchPosition;
    }
}

TEST(ConceptNames, TheHighlightWrapsAround)
{
    struct Case {
        int selected, count, kept;
    };
    // Below 1 goes to the last line and above the count to the first; an empty list gives 0, which
    // means no line.
    for (const Case &c : {Case{0, 5, 5}, Case{6, 5, 1}, Case{3, 5, 3}, Case{1, 0, 0}, Case{-1, 0, 0}})
        EXPECT_EQ(KeepSelectedInRange(c.selected, c.count), c.kept) << c.selected << "/" << c.count;
}

class ConceptBox : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        for (const char *name : {"Smart cards", "Art", "Biology", "Partial sums"}) {
            const int element = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
            Db->SetTitle(element, QString::fromLatin1(name));
            // Keeps the number of each concept by name, to compare with the ConceptNo the dialog
            // returns.
            Concepts[QString::fromLatin1(name)] = Db->MakeConcept(element, false);
        }
    }
    QMap<QString, int> Concepts;
};

TEST_F(ConceptBox, TypingListsMatchesUpAndDownWrapAndEnterChooses)
{
    TConceptSelectBox box(pElWind, nullptr);
    box.PaintBox1->resize(300, 200);
    QTest::keyClicks(box.Edit1, QStringLiteral("art"));
    EXPECT_EQ(box.FoundTexts, (QStringList{"Art", "Partial sums", "Smart cards"}));
    // The highlight counts from 1 and starts on the first match; Up from there goes round to the
    // third.
    EXPECT_EQ(box.Selected, 1);
    QTest::keyClick(box.Edit1, Qt::Key_Up);
    EXPECT_EQ(box.Selected, 3);
    QTest::keyClick(box.Edit1, Qt::Key_Down);
    EXPECT_EQ(box.Selected, 1);
    QTest::keyClick(box.Edit1, Qt::Key_Down);
    QTest::keyClick(box.Edit1, Qt::Key_Return);
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_EQ(box.ConceptStr, QStringLiteral("Partial sums"));
    EXPECT_EQ(box.ConceptNo, Concepts["Partial sums"]);
}

TEST_F(ConceptBox, EscGivesNoConceptAndNothingFoundChoosesNone)
{
    {
        TConceptSelectBox box(pWebImport, nullptr);
        EXPECT_TRUE(box.ToolBar1->isHidden());
        QTest::keyClicks(box.Edit1, QStringLiteral("bio"));
        QTest::keyClick(box.Edit1, Qt::Key_Escape);
        EXPECT_EQ(box.result(), QDialog::Rejected);
        // "bio" did match Biology, yet Esc gives no concept.
        EXPECT_EQ(box.ConceptNo, 0);
    }
    TConceptSelectBox box(pElWind, nullptr);
    QTest::keyClicks(box.Edit1, QStringLiteral("qqq"));
    EXPECT_TRUE(box.FoundTexts.isEmpty());
    // With no match there is no highlighted line, so Enter has nothing to take and both results
    // stay empty.
    EXPECT_EQ(box.Selected, 0);
    QTest::keyClick(box.Edit1, Qt::Key_Return);
    EXPECT_EQ(box.ConceptStr, QString());
    EXPECT_EQ(box.ConceptNo, 0);
}

TEST_F(ConceptBox, TheMatchIsPaintedBlackOnYellowAndTheHighlightedLineYellowOnBlue)
{
    TConceptSelectBox box(pElWind, nullptr);
    box.PaintBox1->resize(400, 200);
    QTest::keyClicks(box.Edit1, QStringLiteral("art"));
    box.PaintList();
    const QImage &canvas = box.PaintBox1->Canvas();
    // Heights through the middle of the first two lines, which start 2 pixels from the top. With a
    // TextH of 16 they are 10 and 26.
    const int line1 = 2 + box.TextH / 2, line2 = 2 + box.TextH + box.TextH / 2;
    // Gathers the colours of a whole row of pixels, so the checks do not depend on where the
    // letters fall.
    auto colours = [&](int y) {
        QSet<QRgb> set;
        for (int x = 0; x < canvas.width(); ++x)
            set.insert(canvas.pixel(x, y));
        return set;
    };
    EXPECT_TRUE(colours(line1).contains(QColor(Qt::blue).rgb()));   // the highlighted line
    EXPECT_FALSE(colours(line2).contains(QColor(Qt::blue).rgb()));
    EXPECT_TRUE(colours(line2).contains(QColor(Qt::yellow).rgb())); // its match
}

} // namespace
