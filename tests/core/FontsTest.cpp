#include "core/Fonts.h"

#include "support/MessageRecorder.h"
#include "support/TestPrinters.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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

INSTANTIATE_TEST_SUITE_P(Sizes, ZoomFontSizeTable,
                         ::testing::Values(ZoomCase{30, 3, 36}, ZoomCase{60, 6, 78}, ZoomCase{12, 1, 15},
                                           ZoomCase{12, -1, 9}, ZoomCase{12, 0, 12}, ZoomCase{-15, 3, -18}));

TEST(FontSizes, QtFontsStepAndZoomTheSameWay)
{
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
    EXPECT_EQ(FontFromQFont(q, font), font);
    font.Size = -20;
    EXPECT_EQ(FontToQFont(font).pixelSize(), 20);
    EXPECT_EQ(FontFromQFont(FontToQFont(font), font).Size, -20);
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
        TIniFile ini(path());
        WriteFontToIni(ini, font, "Fonts", "Question");
    }
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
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
    TIniFile ini(dir.filePath("missing/folder/fonts.ini"));
    TMessageRecorder messages;
    WriteFontToIni(ini, TFont(), "Fonts", "Question");
    EXPECT_EQ(messages.Texts, QStringList{"Cannot write font: \"Question\""});
}

TEST(Colors, HtmlHex)
{
    const TColor purple = 255 | (0 << 8) | (128 << 16);
    EXPECT_EQ(ColorToHTMLHex(purple), "FF0080");
    EXPECT_EQ(ColorToHTMLHex(0), "000000");
    EXPECT_EQ(ColorToHTMLHex(0x00ABCDEF), "EFCDAB");
    EXPECT_EQ(HTMLHexToColor("FF0080"), purple);
    EXPECT_EQ(HTMLHexToColor("ff0080"), purple);
    EXPECT_EQ(HTMLHexToColor(ColorToHTMLHex(0x00123456)), 0x00123456);
    for (const char *bad : {"#FF0080", "FF008", "FF00800", "GG0000", ""})
        EXPECT_THROW(HTMLHexToColor(bad), EConvertError) << bad;
}

TEST(Colors, InvertResolvesSystemColours)
{
    EXPECT_EQ(InvertColor(0x008000FF), 0x007FFF00);
    EXPECT_EQ(InvertColor(0), 0x00FFFFFF);
    EXPECT_EQ(InvertColor(0x00FFFFFF), 0);
    const TColor window = TColor(0xFF000005);
    const TColor rgb = ColorToRGB(window);
    EXPECT_EQ(uint32_t(rgb) >> 24, 0u);
    const QColor base = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(rgb, TColor(base.red() | (base.green() << 8) | (base.blue() << 16)));
    EXPECT_EQ(InvertColor(window), 0x00FFFFFF ^ rgb);
}

} // namespace
