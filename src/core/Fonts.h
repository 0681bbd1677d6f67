#pragma once
// Fonts and colours as the program stores them: a font as five INI keys under a
// prefix, font styles as the letters "B", "I", "U", "S", colours as HTML hex,
// the one table of the platform's colour names, the one conversion of stored
// colours to Qt colours and back, and font sizes in points or pixel heights.
#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>
#include <initializer_list>

class TCustomIniFile;

// 0x00BBGGRR for a colour of red, green and blue bytes; a negative value
// 0xFF0000nn is the system colour number nn (a role of the application's
// palette), and -1 the default colour.
using TColor = int32_t;

constexpr TColor RGBColor(int red, int green, int blue)
{
    return TColor(unsigned(red & 0xFF) | unsigned(green & 0xFF) << 8 | unsigned(blue & 0xFF) << 16);
}
constexpr int RedOf(TColor c) { return c & 0xFF; }
constexpr int GreenOf(TColor c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(TColor c) { return (c >> 16) & 0xFF; }
constexpr TColor SystemColor(int number) { return TColor(0xFF000000u | unsigned(number & 0xFF)); }

// The named colours of the platform: the sixteen standard colours, four more,
// the system colours and the two special values.
inline constexpr TColor clBlack = RGBColor(0, 0, 0);
inline constexpr TColor clMaroon = RGBColor(128, 0, 0);
inline constexpr TColor clGreen = RGBColor(0, 128, 0);
inline constexpr TColor clOlive = RGBColor(128, 128, 0);
inline constexpr TColor clNavy = RGBColor(0, 0, 128);
inline constexpr TColor clPurple = RGBColor(128, 0, 128);
inline constexpr TColor clTeal = RGBColor(0, 128, 128);
inline constexpr TColor clGray = RGBColor(128, 128, 128);
inline constexpr TColor clSilver = RGBColor(192, 192, 192);
inline constexpr TColor clRed = RGBColor(255, 0, 0);
inline constexpr TColor clLime = RGBColor(0, 255, 0);
inline constexpr TColor clYellow = RGBColor(255, 255, 0);
inline constexpr TColor clBlue = RGBColor(0, 0, 255);
inline constexpr TColor clFuchsia = RGBColor(255, 0, 255);
inline constexpr TColor clAqua = RGBColor(0, 255, 255);
inline constexpr TColor clWhite = RGBColor(255, 255, 255);
inline constexpr TColor clMoneyGreen = RGBColor(192, 220, 192);
inline constexpr TColor clSkyBlue = RGBColor(166, 202, 240);
inline constexpr TColor clCream = RGBColor(255, 251, 240);
inline constexpr TColor clMedGray = RGBColor(160, 160, 164);
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);
inline constexpr TColor clHotLight = SystemColor(26);
inline constexpr TColor clGradientActiveCaption = SystemColor(27);
inline constexpr TColor clGradientInactiveCaption = SystemColor(28);
inline constexpr TColor clMenuHighlight = SystemColor(29);
inline constexpr TColor clMenuBar = SystemColor(30);
inline constexpr TColor clNone = TColor(0x1FFFFFFF);
inline constexpr TColor clDefault = TColor(0x20000000);

// The platform's name of a colour ("clRed", "clWindow"); a colour without a
// name as "$" and eight upper-case hexadecimal digits ("$00123456").
QString ColorToString(TColor color);
// A name of the table (any letter case), "$" and hexadecimal digits, or a
// decimal number; false for anything else.
bool IdentToColor(const QString &text, TColor &color);
// IdentToColor; throws EConvertError for a text that is no colour.
TColor StringToColor(const QString &text);

// The Qt colour of a stored colour: system colours through the application's
// palette; an invalid QColor for -1, clNone and clDefault (the caller's
// default applies).
QColor ColorToQColor(TColor color);
// The stored form of a Qt colour (its red, green and blue bytes); -1 for an
// invalid colour.
TColor QColorToColor(const QColor &color);

// Stored fonts keep either points or a character height in pixels; the screen
// counts 96 pixels to the inch: Height = -Round(points * 96 / 72), so 12 points
// are -16 pixels and 10 points -13.
inline constexpr int ScreenPixelsPerInch = 96;
int PointsToFontHeight(int points);
// Round(-height * 72 / 96): -13 gives 10, -16 gives 12.
int FontHeightToPoints(int height);

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of font styles; as a byte, bit 0 is bold, 1 italic, 2 underline, 3
// strike-out.
class TFontStyles {
public:
    TFontStyles() = default;
    TFontStyles(std::initializer_list<TFontStyle> styles)
    {
        for (TFontStyle s : styles)
            Include(s);
    }
    static TFontStyles FromByte(uint8_t bits)
    {
        TFontStyles s;
        s.FBits = bits & 0x0F;
        return s;
    }
    uint8_t ToByte() const { return FBits; }
    bool Contains(TFontStyle s) const { return FBits & (1u << s); }
    void Include(TFontStyle s) { FBits |= uint8_t(1u << s); }
    void Exclude(TFontStyle s) { FBits &= uint8_t(~(1u << s)); }
    bool IsEmpty() const { return FBits == 0; }
    bool operator==(const TFontStyles &o) const { return FBits == o.FBits; }

private:
    uint8_t FBits = 0;
};

// A font as the program stores it. A positive Size is in points; a negative one
// is a character height in pixels.
struct TFont {
    QString Name = QStringLiteral("Arial");
    int Size = 10;
    TColor Color = clWindowText;
    TFontStyles Style;
    int Charset = 1; // the default character set

    bool operator==(const TFont &o) const = default;
};

// The Qt font of a stored font and back (colour and character set are not part
// of a Qt font: FontFromQFont takes them from base).
QFont FontToQFont(const TFont &font);
TFont FontFromQFont(const QFont &qfont, const TFont &base = TFont());
// The font dialog ("FontDialog1", shown through the modal presenter) starting
// from font; after OK the font takes the chosen face, size and style (its
// colour and character set stay). False when cancelled.
bool ChooseFont(TFont &font);
// The font of the program's one font dialog, kept between its uses: the font
// registry loads a member into it to edit it, and the HTML component takes
// it as the default font of a text with a font member.
extern TFont FontDialogFont;

// Five keys "<prefix> Name", " Size", " Color", " Style", " Charset"; each missing
// key takes def's value. Failures are reported and leave the font as far as set.
void ReadFontFromIni(const TCustomIniFile &ini, TFont &font, const QString &section, const TFont &def,
                     const QString &prefix);
void WriteFontToIni(TCustomIniFile &ini, const TFont &font, const QString &section, const QString &prefix);

// "B", "I", "U", "S" in that order; reading looks for the capital letters anywhere.
TFontStyles FontStyleFromText(const QString &text);
QString FontStyleToText(TFontStyles style);

// One step larger (positive step) or smaller: about 15 % of the size a step,
// at least one point or pixel.
int SteppedFontSize(int size, int step);
void StepFontSize(TFont &font, int step);
void StepFontSize(QFont &font, int step);
// Changes the size by 3 x D, D derived from 15 % of a third of the size and the factor.
int ZoomedFontSize(int size, double factor);
void ZoomFontSize(TFont &font, double factor);
void ZoomFontSize(QFont &font, double factor);

// Six hexadecimal digits, red, green, blue (upper case).
QString ColorToHTMLHex(TColor color);
// Throws EConvertError unless text is six hexadecimal digits.
TColor HTMLHexToColor(const QString &text);
// A system colour resolved through the application's palette; other colours as
// they are.
TColor ColorToRGB(TColor color);
// Each of the three colour bytes complemented (system colours resolved first).
TColor InvertColor(TColor color);
