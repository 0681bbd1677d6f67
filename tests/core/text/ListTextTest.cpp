/*
 * Checks the conversion of number, point and string lists to text and back, and the change between
 * ANSI, UTF-8 and other code pages. The writers give bracketed lists, and the readers fill an
 * array of the caller's size and return how many elements they filled. Points that do not fit are
 * dropped with a message, while surplus integers are dropped by the count alone. The INI tests
 * write a section through a temporary file and read it back until the first empty value.
 */
#include "core/text/ListText.h"

#include "support/MessageRecorder.h"
#include "support/TestPrinters.h"
#include "platform/AnsiCodec.h"
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(IntLists, ToText)
{
    const std::array<int32_t, 5> values = {10, 20, 640, 480, 0};
    EXPECT_EQ(IntListToText(values, 5), "[10,20,640,480,0]");
    EXPECT_EQ(IntListToText(values, 3), "[10,20,640]");
    EXPECT_EQ(IntListToText(values, 0), "[10]"); // at least one value
    // A count above the array's size is cut to that size, so asking for 9 of 5 values gives the 5
    // that exist.
    EXPECT_EQ(IntListToText(values, 9), "[10,20,640,480,0]");
    const std::array<int32_t, 2> negative = {-5, 2147483647};
    EXPECT_EQ(IntListToText(negative, 2), "[-5,2147483647]");
}

struct IntListCase {
    const char *text;
    int high;
    std::vector<int32_t> expected; // the whole array, indexes 0..high
    int count;
};

// GoogleTest finds this overload through the namespace of IntListCase, so both must stay in the
// same one. Without it a failing case is printed as raw bytes.
void PrintTo(const IntListCase &c, std::ostream *os)
{
    *os << c.text;
}

class TextToIntArrayTable : public ::testing::TestWithParam<IntListCase> {};

TEST_P(TextToIntArrayTable, ReadsRoundsAndClearsTheRest)
{
    const IntListCase &c = GetParam();
    // The array starts filled with 77, so a slot that the reader forgets to clear shows up. With
    // high 4 there are five slots: "[10,-20,3.6]" fills three, and the last two must turn from 77
    // to 0.
    std::vector<int32_t> values(size_t(c.high) + 1, 77); // stale content
    EXPECT_EQ(TextToIntArray(QString::fromUtf8(c.text), values), c.count);
    EXPECT_EQ(values, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, TextToIntArrayTable,
    ::testing::Values(IntListCase{"[10,-20,3.6]", 4, {10, -20, 4, 0, 0}, 3},
                      // halves go to the even neighbour
                      IntListCase{"[2.5,3.5,-2.5,0.5]", 3, {2, 4, -2, 0}, 4},
                      // numbers beyond High are dropped
                      IntListCase{"[1,2,3,4,5,6]", 2, {1, 2, 3}, 3},
                      // text before the first number, tokens that are no numbers
                      IntListCase{"Window=[1, x, 3]", 2, {1, 3, 0}, 2},
                      IntListCase{"-4,5", 1, {-4, 5}, 2}, IntListCase{"[]", 1, {0, 0}, 0},
                      IntListCase{"nothing", 1, {0, 0}, 0},
                      // a value beyond 32 bits is no value
                      IntListCase{"[1,99999999999,2]", 2, {1, 2, 0}, 2}));

TEST(IntLists, RoundTrip)
{
    // The smallest 32-bit value is written as a subtraction, because 2147483648 does not fit in an
    // int and the minus sign would be applied only afterwards.
    const std::array<int32_t, 5> written = {-1, 0, 123456, -2147483647 - 1, 7};
    std::array<int32_t, 5> read{};
    EXPECT_EQ(TextToIntArray(IntListToText(written, 5), read), 5);
    EXPECT_EQ(read, written);
}

TEST(PointLists, ToTextAndBack)
{
    const std::array<QPoint, 4> points = {QPoint(1, 2), QPoint(3, 4), QPoint(5, 6), QPoint(7, 8)};
    EXPECT_EQ(PointListToText(points, 2), "[(1,2),(3,4)]");
    EXPECT_EQ(PointListToText(points, 0), "[]");
    // A rectangle takes two points, its two corners, so four points give two groups of four
    // numbers. A point left without a partner is dropped: three points give one rectangle and one
    // point gives none.
    EXPECT_EQ(RectListToText(points, 4), "[(1,2,3,4),(5,6,7,8)]");
    EXPECT_EQ(RectListToText(points, 3), "[(1,2,3,4)]");
    EXPECT_EQ(RectListToText(points, 1), "[]");

    std::array<QPoint, 20> back{};
    EXPECT_EQ(TextToPointList("[(1,2),(3,4)]", back), 2);
    EXPECT_EQ(back[0], QPoint(1, 2));
    EXPECT_EQ(back[1], QPoint(3, 4));
    // The result counts points, not rectangles: two rectangles give 4 and fill back[0] to back[3].
    EXPECT_EQ(TextToRectList(RectListToText(points, 4), back), 4);
    EXPECT_EQ(back[2], QPoint(5, 6));
    EXPECT_EQ(back[3], QPoint(7, 8));
}

TEST(PointLists, ReaderRules)
{
    std::array<QPoint, 20> p{};
    // a minus sign before X is passed over; Y keeps its sign
    EXPECT_EQ(TextToPointList("[(-5,-7)]", p), 1);
    EXPECT_EQ(p[0], QPoint(5, -7));
    // at most five characters of a number; decimals round halves to even
    EXPECT_EQ(TextToPointList("[(123456,1),(1.5,2.5)]", p), 2);
    // "123456" is cut after its fifth character and becomes 12345; the sixth digit does not spill
    // into Y.
    EXPECT_EQ(p[0], QPoint(12345, 1));
    // Both halves end at 2: 1.5 goes up and 2.5 goes down to the even number.
    EXPECT_EQ(p[1], QPoint(2, 2));
    // a pair with a part that is no number is skipped
    EXPECT_EQ(TextToPointList("[(1,y),(3,4)]", p), 1);
    // The skipped pair leaves no gap, so the next good pair takes index 0.
    EXPECT_EQ(p[0], QPoint(3, 4));
    EXPECT_EQ(TextToPointList("", p), 0);
}

TEST(PointLists, TooManyPointsAreReported)
{
    QString text = "[";
    // Point i is (i, i + 100), so the value shows which point landed in a slot: index 19 must hold
    // (19,119).
    for (int i = 0; i < 25; ++i)
        text += QStringLiteral("%1(%2,%3)").arg(i ? "," : "").arg(i).arg(i + 100);
    text += u']';
    std::array<QPoint, 20> p{};
    TMessageRecorder messages;
    EXPECT_EQ(TextToPointList(text, p), 20);
    EXPECT_EQ(p[19], QPoint(19, 119));
    // Five points are too many, yet the message comes once for the whole list.
    EXPECT_EQ(messages.Texts, QStringList{"Cannot convert point list to an array"});

    // Three slots hold one and a half rectangles. The reader stores only whole ones, so it returns
    // 2 and r[1] is the second corner of the first rectangle.
    std::array<QPoint, 3> r{};
    EXPECT_EQ(TextToRectList("[(1,2,3,4),(5,6,7,8)]", r), 2);
    EXPECT_EQ(r[1], QPoint(3, 4));
    EXPECT_EQ(messages.Texts.last(), "Cannot convert rectangle list to an array");
}

// GoogleTest builds a new fixture for each test, so every test gets its own temporary folder,
// which is removed with the fixture.
class IniLists : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("lists.ini"); }
};

TEST_F(IniLists, FirstEmptyValueEndsTheList)
{
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The section is written as raw bytes so that an empty Item 3 stands before a filled Item 4;
    // "delta" must not be reached.
    f.write("[Recent]\r\nItem 1=alpha\r\nItem 2=beta\r\nItem 3=\r\nItem 4=delta\r\n");
    // QFile buffers what it writes, so the file has to be closed before the INI reader opens it.
    f.close();
    TIniFile ini(path());
    // An entry that is already in the list shows that reading appends and does not clear first.
    QStringList list = {"kept"};
    ReadIniList(ini, "Recent", "Item", list);
    EXPECT_EQ(list, QStringList({"kept", "alpha", "beta"}));
}

TEST_F(IniLists, WriteNumbersFromOneAndMayEraseFirst)
{
    TIniFile ini(path());
    ini.WriteString("Recent", "Other", "x");
    WriteIniList(ini, "Recent", "Item", false, {"a", "b", "c"});
    // Without erasing, one value replaces only Item 1. Items 2 and 3 stay from the call before,
    // which gives z, b, c.
    WriteIniList(ini, "Recent", "Item", false, {"z"});
    QStringList list;
    ReadIniList(ini, "Recent", "Item", list);
    EXPECT_EQ(list, QStringList({"z", "b", "c"}));
    WriteIniList(ini, "Recent", "Item", true, {"only"});
    list.clear();
    ReadIniList(ini, "Recent", "Item", list);
    EXPECT_EQ(list, QStringList{"only"});
    // Erasing takes the whole section, including keys that do not belong to the list.
    EXPECT_FALSE(ini.ValueExists("Recent", "Other"));
}

TEST(StringLists, AddMissingAndRemoveListed)
{
    QStringList target = {"b", "x"};
    // "b" is already there, the empty text is skipped and the second "a" finds the first one just
    // added, so only "a" and "c" are appended.
    AddMissingStrings({"a", "b", "", "c", "a"}, target);
    EXPECT_EQ(target, QStringList({"b", "x", "a", "c"}));
    // The comparison is case-sensitive: "B" does not remove "b".
    RemoveListedStrings(target, {"x", "c", "B"});
    EXPECT_EQ(target, QStringList({"b", "a"}));
}

TEST(CodePages, Utf8BytesAsAnsiCharactersAndBack)
{
    const QString text = QStringLiteral("Gr\u00fc\u00dfe \u20ac \u0416 \U0001F600");
    // Each UTF-8 byte becomes one character of the ANSI code page, so turning the result into ANSI
    // bytes gives exactly the UTF-8 form of the text.
    const QString bytes = CopyAnsiToACP(text);
    EXPECT_EQ(StringToAnsi(bytes), text.toUtf8());
    EXPECT_EQ(ToUTF8Ansi(bytes), text);
    EXPECT_EQ(ToUTF8Ansi(""), "");
    EXPECT_EQ(ToUTF8Ansi("plain"), "plain");
    // no UTF-8, or no 8-bit text at all: kept as it is
    EXPECT_EQ(ToUTF8Ansi("\u00e9t\u00e9"), "\u00e9t\u00e9");
    EXPECT_EQ(ToUTF8Ansi("\u0416"), "\u0416");

    QStringList list = {"Title=caf\u00e9", "plain"};
    ListToUTF8Bytes(list);
    EXPECT_EQ(list, QStringList({"Title=caf\u00c3\u00a9", "plain"}));
}

TEST(CodePages, DecodeWithAnotherCodePage)
{
    // UTF-8 bytes read as ANSI characters
    EXPECT_EQ(DecodeWithCodePage("caf\u00c3\u00a9 au lait", 65001), "caf\u00e9 au lait");
    const QString cyrillic = QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442");
    // Both code pages use one byte for a letter, so the misread text has as many characters as the
    // Cyrillic one. Its bytes are intact, and decoding them again with 1251 restores the word.
    const QString misread = AnsiToString(EncodeCodePage(cyrillic, 1251));
    EXPECT_EQ(DecodeWithCodePage(misread, 1251), cyrillic);
    EXPECT_EQ(DecodeWithCodePage(misread, 1251).size(), misread.size());
    const QString longText(12000, u'a');
    // The result is cut at 10000 characters, so 2000 of the 12000 are lost.
    EXPECT_EQ(DecodeWithCodePage(longText, 1252).size(), 10000);
}

} // namespace
