/*
 * Checks the font and colour helpers: style letters, stepping and zooming of sizes, conversion to
 * and from Qt fonts, storage in an ini file and the text forms of colours. Two conventions run
 * through the cases: a positive font size is in points and a negative one is a pixel height, and a
 * colour keeps red in its lowest byte. Expected system colours are read from the running
 * application's palette, so they follow the desktop theme instead of fixed numbers.
 */
#include "core/Fonts.h"

#include "support/MessageRecorder.h"
#include "support/TestPrinters.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Letters come out in the order B, I, U, S however the set was built. Reading picks out those
// capitals and skips other characters, so "Bold Italic" gives bold and italic. As a byte, bold is
// 1, italic 2, underline 4 and strikeout 8: 0x05 is 1 + 4 and 0x0A is 2 + 8.
TEST(FontStyles, Letters)
{
    EXPECT_EQ(FontStyleToText({fsBold, fsUnderline}), "BU");
    EXPECT_EQ(FontStyleToText({fsStrikeOut, fsItalic, fsBold, fsUnderline}), "BIUS");
    EXPECT_EQ(FontStyleToText({}), "");
    EXPECT_TRUE(FontStyleFromText("bu").IsEmpty()); // capital letters only
    EXPECT_EQ(FontStyleFromText("SB"), TFontStyles({fsBold, fsStrikeOut}));
    EXPECT_EQ(FontStyleFromText("Bold Italic"), TFontStyles({fsBold, fsItalic}));
    EXPECT_EQ(TFontStyles({fsBold, fsUnderline}).ToByte(), 0x05);
    EXPECT_EQ(TFontStyles::FromByte(0x0A), TFontStyles({fsItalic, fsStrikeOut}));
}

struct StepCase {
    int size, step, expected;
};

// GoogleTest finds PrintTo through the argument's namespace, so it must stay beside StepCase;
// failures then read "10 by 1" instead of raw bytes.
void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << c.size << " by " << c.step;
}

class StepFontSizeTable : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepFontSizeTable, FifteenPercentAStep)
{
    TFont font;
    font.Size = GetParam().size;
    StepFontSize(font, GetParam().step);
    EXPECT_EQ(font.Size, GetParam().expected);
}

// One step on 10 is 1.5, rounded to 2, which gives 12 or 8. Two steps down from 3 give 1, because
// each step moves by at least one.
INSTANTIATE_TEST_SUITE_P(Sizes, StepFontSizeTable,
                         ::testing::Values(StepCase{10, 1, 12}, StepCase{10, -1, 8}, StepCase{12, 1, 14},
                                           StepCase{20, 2, 26},
                                           // 4.5 rounds to 4, at least one a step
                                           StepCase{30, 1, 34}, StepCase{3, 1, 4}, StepCase{3, -2, 1},
                                           // pixel heights are negative: a positive step still enlarges
                                           StepCase{-16, 1, -18}, StepCase{-16, -1, -14}));

struct ZoomCase {
    int size;
    double factor;
    int expected;
};

void PrintTo(const ZoomCase &c, std::ostream *os)
{
    *os << c.size << " by " << c.factor;
}

class ZoomFontSizeTable : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomFontSizeTable, StepsOfThree)
{
    TFont font;
    font.Size = GetParam().size;
    ZoomFontSize(font, GetParam().factor);
    EXPECT_EQ(font.Size, GetParam().expected);
}

// Sizes move by multiples of 3: 30 gains 6, 60 gains 18 and 12 gains or loses 3. A factor of 0
// changes nothing, and a pixel height of -15 grows to -18.
INSTANTIATE_TEST_SUITE_P(Sizes, ZoomFontSizeTable,
                         ::testing::Values(ZoomCase{30, 3, 36}, ZoomCase{60, 6, 78}, ZoomCase{12, 1, 15},
                                           ZoomCase{12, -1, 9}, ZoomCase{12, 0, 12}, ZoomCase{-15, 3, -18}));

TEST(FontSizes, QtFontsStepAndZoomTheSameWay)
{
    // The point size goes from 10 to 12 by the step, then down 3 to 9 by the zoom. A QFont holds
    // either a point or a pixel size, so the next case checks that a pixel font stays in pixels.
    QFont points;
    points.setPointSize(10);
    StepFontSize(points, 1);
    EXPECT_EQ(points.pointSize(), 12);
    ZoomFontSize(points, -1);
    EXPECT_EQ(points.pointSize(), 9);
    QFont pixels;
    pixels.setPixelSize(16);
    StepFontSize(pixels, 1);
    EXPECT_EQ(pixels.pixelSize(), 18);
    // Three steps of at least one would take 1 below zero; the size is held at 1.
    QFont tiny;
    tiny.setPointSize(1);
    StepFontSize(tiny, -3);
    EXPECT_EQ(tiny.pointSize(), 1);
}

TEST(FontConversion, QtFontRoundTrip)
{
    TFont font;
    font.Name = "DejaVu Sans";
    font.Size = 14;
    font.Style = {fsBold, fsUnderline};
    font.Color = 0x123456;
    font.Charset = 0;
    const QFont q = FontToQFont(font);
    EXPECT_EQ(q.pointSize(), 14);
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.italic());
    // A QFont has no place for the text colour, so the second argument supplies what the Qt font
    // cannot carry.
    EXPECT_EQ(FontFromQFont(q, font), font);
    font.Size = -20;
    EXPECT_EQ(FontToQFont(font).pixelSize(), 20);
    EXPECT_EQ(FontFromQFont(FontToQFont(font), font).Size, -20);
    // A family several foundries make is named without its foundry.
    EXPECT_EQ(FontFromQFont(QFont(QStringLiteral("C059 [UKWN]")), font).Name, QStringLiteral("C059"));
}

class FontIni : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("fonts.ini"); }
};

TEST_F(FontIni, WrittenAsFiveKeysAndReadBack)
{
    TFont font;
    font.Name = "Verdana";
    font.Size = -13;
    font.Color = 0x8000FF;
    font.Style = {fsBold, fsUnderline};
    font.Charset = 204;
    {
        // The inner scope destroys the ini object before the file is read as raw bytes.
        TIniFile ini(path());
        WriteFontToIni(ini, font, "Fonts", "Question");
    }
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Pins the stored format: CRLF line ends, the identifier and a space before each key, style as
    // letters and the colour in decimal, where 0x8000FF is 8388863.
    EXPECT_EQ(f.readAll(), QByteArray("[Fonts]\r\nQuestion Name=Verdana\r\nQuestion Size=-13\r\nQuestion Color=8388863\r\n"
                                      "Question Style=BU\r\nQuestion Charset=204\r\n"));
    TIniFile ini(path());
    TFont read;
    ReadFontFromIni(ini, read, "Fonts", TFont(), "Question");
    EXPECT_EQ(read, font);
}

TEST_F(FontIni, MissingKeysTakeTheDefault)
{
    TIniFile ini(path());
    // With the size alone in the file, the other four values must come from the default one by
    // one.
    ini.WriteString("Fonts", "Answer Size", "20");
    TFont def;
    def.Name = "Georgia";
    def.Style = {fsItalic};
    def.Color = 255;
    TFont read;
    ReadFontFromIni(ini, read, "Fonts", def, "Answer");
    EXPECT_EQ(read.Name, "Georgia");
    EXPECT_EQ(read.Size, 20);
    EXPECT_EQ(read.Style, TFontStyles({fsItalic}));
    EXPECT_EQ(read.Color, 255);
    EXPECT_EQ(read.Charset, def.Charset);
}

TEST_F(FontIni, WriteFailureIsReported)
{
    // The parent folder does not exist, so the write fails. The failure must end in a message box,
    // not an exception, and the recorder has to be in place before the call.
    TIniFile ini(dir.filePath("missing/folder/fonts.ini"));
    TMessageRecorder messages;
    WriteFontToIni(ini, TFont(), "Fonts", "Question");
    EXPECT_EQ(messages.Texts, QStringList{"Cannot write font: \"Question\""});
}

TEST(Colors, HtmlHex)
{
    // Red sits in the low byte, so the stored value is 0x8000FF while the HTML text puts red
    // first: FF0080.
    const TColor purple = 255 | (0 << 8) | (128 << 16);
    EXPECT_EQ(ColorToHTMLHex(purple), "FF0080");
    EXPECT_EQ(ColorToHTMLHex(0), "000000");
    EXPECT_EQ(ColorToHTMLHex(0x00ABCDEF), "EFCDAB");
    EXPECT_EQ(HTMLHexToColor("FF0080"), purple);
    EXPECT_EQ(HTMLHexToColor("ff0080"), purple);
    EXPECT_EQ(HTMLHexToColor(ColorToHTMLHex(0x00123456)), 0x00123456);
    // Exactly six hex digits are accepted, without a leading #.
    for (const char *bad : {"#FF0080", "FF008", "FF00800", "GG0000", ""})
        EXPECT_THROW(HTMLHexToColor(bad), EConvertError) << bad;
}

TEST(Colors, InvertResolvesSystemColours)
{
    EXPECT_EQ(InvertColor(0x008000FF), 0x007FFF00);
    EXPECT_EQ(InvertColor(0), 0x00FFFFFF);
    EXPECT_EQ(InvertColor(0x00FFFFFF), 0);
    // A top byte of FF marks a system colour. It has to be resolved to plain RGB first, since
    // flipping the bits of the index would mean nothing.
    const TColor window = TColor(0xFF000005);
    const TColor rgb = ColorToRGB(window);
    EXPECT_EQ(uint32_t(rgb) >> 24, 0u);
    const QColor base = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(rgb, TColor(base.red() | (base.green() << 8) | (base.blue() << 16)));
    EXPECT_EQ(InvertColor(window), 0x00FFFFFF ^ rgb);
}

TEST(Colors, NamesOfTheTable)
{
    EXPECT_EQ(ColorToString(clRed), "clRed");
    EXPECT_EQ(ColorToString(clNavy), "clNavy");
    EXPECT_EQ(ColorToString(clWindow), "clWindow");
    EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
    EXPECT_EQ(ColorToString(clNone), "clNone");
    EXPECT_EQ(ColorToString(RGBColor(1, 2, 3)), "$00030201");
    EXPECT_EQ(ColorToString(TColor(0xFF0000FE)), "$FF0000FE");
    for (TColor c : {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray, clSilver, clRed, clLime,
                     clYellow, clBlue, clFuchsia, clAqua, clWhite, clMoneyGreen, clSkyBlue, clCream, clMedGray,
                     clScrollBar, clWindow, clWindowText, clBtnFace, clBtnShadow, clInfoBk, clMenuBar, clDefault,
                     RGBColor(10, 20, 30), TColor(0xFF000063)})
        EXPECT_EQ(StringToColor(ColorToString(c)), c) << ColorToString(c).toStdString();
    EXPECT_EQ(StringToColor("CLNAVY"), clNavy);
    EXPECT_EQ(StringToColor("$000000FF"), clRed);
    EXPECT_EQ(StringToColor("255"), clRed);
    // -16777211 is 0xFF000005 read as a signed 32-bit number.
    EXPECT_EQ(StringToColor("-16777211"), clWindow);
    // A failed IdentToColor must leave its output alone, so c still holds clRed after the loop.
    TColor c = clRed;
    for (const char *bad : {"Navy", "clNavyBlue", "$1000000000", "", "12a"}) {
        EXPECT_FALSE(IdentToColor(bad, c)) << bad;
        EXPECT_THROW(StringToColor(bad), EConvertError) << bad;
    }
    EXPECT_EQ(c, clRed);
}

TEST(Colors, QtColoursOfStoredColours)
{
    EXPECT_EQ(ColorToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(ColorToQColor(RGBColor(1, 2, 3)), QColor(1, 2, 3));
    const QPalette pal = QGuiApplication::palette();
    EXPECT_EQ(ColorToQColor(clWindow), pal.color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(ColorToQColor(clWindowText), pal.color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(ColorToQColor(clBtnFace), pal.color(QPalette::Active, QPalette::Button));
    // Grey text comes from the palette's disabled group, unlike the other system colours here.
    EXPECT_EQ(ColorToQColor(clGrayText), pal.color(QPalette::Disabled, QPalette::Text));
    for (TColor none : {TColor(-1), clNone, clDefault})
        EXPECT_FALSE(ColorToQColor(none).isValid()) << none;
    EXPECT_EQ(QColorToColor(QColor(1, 2, 3)), RGBColor(1, 2, 3));
    EXPECT_EQ(QColorToColor(QColor()), -1);
    EXPECT_EQ(ColorToRGB(clBtnFace), QColorToColor(pal.color(QPalette::Active, QPalette::Button)));
    EXPECT_EQ(ColorToRGB(clRed), clRed);
}

// At 96 dpi a point is 96/72 pixels: 10 points are 13.33, rounded to 13 and negated. Back again,
// 13 x 0.75 is 9.75, which rounds to 10.
TEST(FontSizes, PointsAndPixelHeightsAt96Dpi)
{
    const struct {
        int points, height;
    } cases[] = {{12, -16}, {10, -13}, {9, -12}, {11, -15}, {8, -11}, {1, -1}, {72, -96}};
    for (const auto &c : cases) {
        EXPECT_EQ(PointsToFontHeight(c.points), c.height) << c.points;
        EXPECT_EQ(FontHeightToPoints(c.height), c.points) << c.height;
    }
}

} // namespace
