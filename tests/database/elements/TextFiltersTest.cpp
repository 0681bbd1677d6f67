/*
 * Checks that a filter file is parsed into the global ReplaceFilter and then applied to strings,
 * string lists and registry members. Loading has to come first, since the apply functions take no
 * filter argument and work with whatever was loaded last. Both fixtures reset the global filter so
 * that rules do not leak into other tests. Messages are recorded, as warnings and replacements are
 * reported that way.
 */
#include "database/elements/TextFilters.h"

#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TextFiltersTest : public ::testing::Test {
protected:
    // The filter is global, so it is cleared before the test as well as after it.
    TextFiltersTest() { ReplaceFilter = TReplaceFilter(); }
    ~TextFiltersTest() override { ReplaceFilter = TReplaceFilter(); }
    // Writes a filter file of these lines (UTF-8, CR LF) and loads it.
    bool Load(const QString &text, bool bom = false)
    {
        // The same file is rewritten at each call, and Truncate keeps the rest of a longer earlier
        // filter from staying behind.
        const QString path = FDir.filePath(QStringLiteral("test.flt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (bom)
            f.write("\xEF\xBB\xBF");
        // replace changes its string in place, hence the copy of the const argument.
        f.write(QString(text).replace(QLatin1String("\n"), QLatin1String("\r\n")).toUtf8());
        f.close();
        return LoadFilterFile(path);
    }
    // Takes the text by value so the caller's string is untouched. Tests that need the changed
    // flag call ApplyFilter directly.
    QString Apply(QString text, bool toEnd = true)
    {
        ApplyFilter(text, toEnd);
        return text;
    }
    TServiceDoubles Doubles;
    TMessageRecorder Messages;

private:
    QTemporaryDir FDir;
};

} // namespace

TEST_F(TextFiltersTest, FilesLoadAndApply)
{
    struct Case {
        const char *filter, *text, *result;
    };
    // Some results are easy to misread. REVERSE swaps the sides of a rule, so "x y" turns y into x
    // and "xyz" becomes "xxz". Matching minds case, so "Colour" stays. Cutting quoted words leaves
    // the spaces on both sides, while an unclosed delimiter removes everything to the end along
    // with the space before it.
    const Case cases[] = {
        {"[REPLACE]\n#13 #32", "a\rb\rc", "a b c"},
        {"[CUT]\n'two words' \n", "keep two words here", "keep  here"},
        {"[DELIMITERS]\n<!-- -->", "a<!-- x -->b<!--y-->c", "abc"},
        {"[DELIMITERS]\n<!-- -->", "text <!-- never closed", "text"},
        {"[OPTIONS]\nREVERSE\n[REPLACE]\nx y", "xyz", "xxz"},
        {"[REPLACE]\ncolour color\n", "Colour colour", "Colour color"},
        {"[DELIMITERS]\n{ } COMMENT\n[CUT]\nb COMMENT", "{a}b", "{a}"},
        {"\xEF\xBB\xBF[REPLACE]\n\xC3\xA9 e", "caf\xC3\xA9", "cafe"},
        {"[OPTIONS]\nREVERSE\n[CUT]\nq", "abc", "abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        ASSERT_TRUE(Load(QString::fromUtf8(c.filter)));
        EXPECT_EQ(Apply(QString::fromUtf8(c.text)), QString::fromUtf8(c.result));
    }
}

// With toEnd false the closed pair is removed but the open one stays with all its text. The return
// value tells whether the text changed, so "plain" gives false.
TEST_F(TextFiltersTest, UnclosedDelimiterStopsWithoutToEnd)
{
    ASSERT_TRUE(Load(QStringLiteral("[DELIMITERS]\n<!-- -->")));
    QString text = QStringLiteral("a<!--b-->c <!-- open");
    EXPECT_TRUE(ApplyFilter(text, false));
    EXPECT_EQ(text, QStringLiteral("ac <!-- open"));
    QString same = QStringLiteral("plain");
    EXPECT_FALSE(ApplyFilter(same, true));
}

TEST_F(TextFiltersTest, TablesSectionsAndOptionsAreKept)
{
    ASSERT_TRUE(Load(QStringLiteral("[INCLUDE]\nfirst second\n[EXCLUDE]\nwhole line here\n[OPTIONS]\nSLIM\nNO-WAV\n"
                                    "[DELIMITERS]\n( ) comment\n( \n[CUT]\nz COMMENT")));
    const TReplaceFilter &f = ReplaceFilter;
    ASSERT_EQ(f.includes_no, 1);
    // An include entry keeps only its first word, whereas an exclude entry keeps the whole line,
    // spaces included.
    EXPECT_EQ(f.includes[0], QStringLiteral("first"));
    ASSERT_EQ(f.excludes_no, 1);
    EXPECT_EQ(f.excludes[0], QStringLiteral("whole line here"));
    EXPECT_TRUE(f.slim);
    EXPECT_TRUE(f.no_wav);
    ASSERT_EQ(f.delimiters_no, 1); // the entry without a closing text is dropped
    EXPECT_EQ(f.delimiters[0].to_do, DelToComment);
    // Cuts share the replaces table with replacements and are told apart by to_do. The word
    // COMMENT is accepted in either case, as the delimiter entry above has it in lower case.
    ASSERT_EQ(f.replace_no, 1);
    EXPECT_EQ(f.replaces[0].to_do, CutComment);
    EXPECT_EQ(f.filtering, _cut);
}

// The second rule rewrites the output of the first, so "a" ends as "c". This only draws a warning
// and both rules stay. The numbers in it count the entries below the section heading, starting at
// 1.
TEST_F(TextFiltersTest, FutileConversionIsReportedAndKept)
{
    ASSERT_TRUE(Load(QStringLiteral("[REPLACE]\na b\nb c")));
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_EQ(Messages.Texts[0], QStringLiteral("Warning! Futile conversion\r\na->b->c\r\nLines: 1 and 2"));
    EXPECT_EQ(ReplaceFilter.replace_no, 2);
    EXPECT_EQ(Apply(QStringLiteral("a")), QStringLiteral("c"));
}

TEST_F(TextFiltersTest, FullTableStopsTheLoading)
{
    QString text = QStringLiteral("[INCLUDE]\n");
    // 131 entries are one more than the table holds. The table stays full at its limit, the
    // [REPLACE] section after it is never read, and loading still returns true.
    for (int i = 1; i <= 131; ++i)
        text += QStringLiteral("w%1\n").arg(i);
    text += QStringLiteral("[REPLACE]\nx y\n");
    ASSERT_TRUE(Load(text));
    EXPECT_EQ(ReplaceFilter.includes_no, MaxFilterStrings);
    EXPECT_EQ(ReplaceFilter.replace_no, 0);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Too many filter strings\r\n(max=130)"));
}

TEST_F(TextFiltersTest, MissingFileAsksThePickerAndStringsAreReported)
{
    EXPECT_FALSE(LoadFilterFile(QStringLiteral("/nonexistent/none.flt")));
    ASSERT_TRUE(Load(QStringLiteral("[REPLACE]\nold new")));
    QStringList lines{QStringLiteral("old one"), QStringLiteral("other")};
    int count = 0;
    // The list is changed in place and count rises only for lines that changed: "old one" counts,
    // "other" does not.
    FilterStringList(lines, true, count);
    EXPECT_EQ(lines, QStringList({QStringLiteral("new one"), QStringLiteral("other")}));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Replacing: old one\r\n   with: new one"));
}

#include "database/CollectionFixture.h"
#include "registries/Registry.h"

namespace {
// Needs a collection for the text registry, and clears the global filter afterwards just as the
// fixture above does.
class RegistryFilterTest : public CollectionFixture {
protected:
    ~RegistryFilterTest() override { ReplaceFilter = TReplaceFilter(); }
};
} // namespace

TEST_F(RegistryFilterTest, MemberTextIsFilteredAndKeptInNameOrder)
{
    ASSERT_TRUE(CreateCollection());
    const QString path = CollectionsFolder() + QStringLiteral("/clean.flt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[DELIMITERS]\r\n<!-- -->\r\n[REPLACE]\r\nZebra Aardvark\r\n");
    f.close();
    ASSERT_TRUE(LoadFilterFile(path));

    TRegistry &texts = *Db->TextRegistry;
    // Removing the delimited note leaves "Zebra crossing", and the replacement then gives
    // "Aardvark crossing". "Middle" lies between the old and new names, so the member has to move
    // in name order.
    const int zebra = texts.AddMemberWithUser(QStringLiteral("Zebra<!-- note --> crossing"), 1);
    const int plain = texts.AddMemberWithUser(QStringLiteral("Middle"), 1);
    int count = 0;
    EXPECT_TRUE(texts.FilterMember(zebra, count));
    // A text that no rule touches returns false and leaves count at 1.
    EXPECT_FALSE(texts.FilterMember(plain, count));
    EXPECT_EQ(count, 1);
    int p = zebra;
    EXPECT_EQ(texts.GetName(p), QStringLiteral("Aardvark crossing"));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Replacing: Zebra<!-- note --> crossing\r\n   with: Aardvark crossing"));
    int found = 0;
    EXPECT_TRUE(texts.FindPosition(QStringLiteral("Aardvark crossing"), found));
    // The member keeps its number under the new text, so elements that refer to it need no change.
    // Only its place in name order differs.
    EXPECT_EQ(found, zebra);
    EXPECT_EQ(texts.GetIndex(zebra), 1); // first in name order now
    CheckInvariants();
}
