#pragma once
// Fonts and colours as the program stores them: a font as five INI keys under a
// prefix, font styles as the letters "B", "I", "U", "S", colours as HTML hex.
#include <QFont>
#include <QString>
#include <cstdint>
#include <initializer_list>

class TCustomIniFile;

// 0x00BBGGRR for a colour of red, green and blue bytes, or 0xFF0000nn for the
// system colour number nn.
using TColor = int32_t;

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
    TColor Color = TColor(0xFF000008); // the system's window-text colour
    TFontStyles Style;
    int Charset = 1; // the default character set

    bool operator==(const TFont &o) const = default;
};

// The Qt font of a stored font and back (colour and character set are not part
// of a Qt font: FontFromQFont takes them from base).
QFont FontToQFont(const TFont &font);
TFont FontFromQFont(const QFont &qfont, const TFont &base = TFont());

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
