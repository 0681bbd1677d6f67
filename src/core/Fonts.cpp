/*
 * Converts fonts and colours between the program's stored form, Qt's classes, INI keys and text,
 * and does the arithmetic of changing font sizes. The sign of a stored colour matters: a negative
 * one is matched by its low byte to a palette role, so its red, green and blue depend on the
 * application's current palette. The sign of a font size carries its unit, and the resizing
 * functions work in whichever unit they are given. FontDialogFont is the one mutable global
 * defined here; the other functions work on their arguments.
 */
#include "core/Fonts.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/Rounding.h"

#include <QRegularExpression>
#include <QColor>
#include <QFontDialog>
#include <QGuiApplication>
#include <QPalette>
#include <cmath>

namespace {

// The separating space is part of name: prefix "Title" and name " Size" give "Title Size".
QString key(const QString &prefix, const char *name)
{
    return prefix + QLatin1String(name);
}

// The palette role of each system colour number of the original platform.
struct TSystemRole {
    // Has no default value, so it may be read only after systemRole has returned true.
    QPalette::ColorRole Role;
    // Applies when an entry gives just a role, as number 5 does; numbers 3, 17 and 19 name another
    // group.
    QPalette::ColorGroup Group = QPalette::Active;
};

// Returns false and leaves role untouched for a number without an entry: 25 and everything outside
// 0 to 30.
bool systemRole(int number, TSystemRole &role)
{
    switch (number) {
    case 0: role = {QPalette::Button}; return true;            // scroll bar
    case 1: role = {QPalette::Window}; return true;            // desktop
    case 2: role = {QPalette::Highlight}; return true;         // active caption
    case 3: role = {QPalette::Button, QPalette::Inactive}; return true;
    case 4: role = {QPalette::Window}; return true;            // menu
    case 5: role = {QPalette::Base}; return true;              // window
    case 6: role = {QPalette::Shadow}; return true;            // window frame
    case 7: role = {QPalette::WindowText}; return true;        // menu text
    case 8: role = {QPalette::Text}; return true;              // window text
    case 9: role = {QPalette::HighlightedText}; return true;   // caption text
    case 10: case 11: role = {QPalette::Button}; return true;  // borders
    case 12: role = {QPalette::Dark}; return true;             // application workspace
    case 13: role = {QPalette::Highlight}; return true;
    case 14: role = {QPalette::HighlightedText}; return true;
    case 15: role = {QPalette::Button}; return true;           // button face
    case 16: role = {QPalette::Dark}; return true;             // button shadow
    case 17: role = {QPalette::Text, QPalette::Disabled}; return true; // grey text
    case 18: role = {QPalette::ButtonText}; return true;
    case 19: role = {QPalette::WindowText, QPalette::Inactive}; return true;
    case 20: role = {QPalette::Light}; return true;            // button highlight
    case 21: role = {QPalette::Shadow}; return true;           // 3-D dark shadow
    case 22: role = {QPalette::Midlight}; return true;         // 3-D light
    case 23: role = {QPalette::ToolTipText}; return true;
    case 24: role = {QPalette::ToolTipBase}; return true;
    case 26: role = {QPalette::Link}; return true;             // hot light
    case 27: case 28: role = {QPalette::Highlight}; return true; // caption gradients
    case 29: role = {QPalette::Highlight}; return true;        // menu highlight
    case 30: role = {QPalette::Window}; return true;           // menu bar
    default: return false;
    }
}

// The colour of a system colour number; black for a number without a role.
QColor systemQColor(int number)
{
    TSystemRole role;
    if (!systemRole(number, role))
        return QColor(Qt::black);
    // Without a GUI application there is no application palette to ask, so a default-constructed
    // one is used.
    const QPalette pal = qGuiApp ? QGuiApplication::palette() : QPalette();
    return pal.color(role.Group, role.Role);
}

// Pairs a stored value with its name. ColorToString and IdentToColor both scan the table of these,
// so a colour constant left out of it is written as hexadecimal and cannot be read back by name.
struct TColorName {
    TColor Color;
    const char *Name;
};

// The one table of colour names.
const TColorName ColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

// The Qt font's size in the stored form: points, or a negative pixel height.
int qfontSize(const QFont &font)
{
    // A QFont sized in pixels reports -1 as its point size, which is how the unit is told apart:
    // 16 pixels give -16.
    return font.pointSize() > 0 ? font.pointSize() : -font.pixelSize();
}

// Sets a Qt font's size from the stored form, never below one point or pixel
// of the kind the font had before.
void setQFontSize(QFont &font, int oldSize, int newSize)
{
    // The old size, not the new one, picks the unit. Shrinking 1 point by one step gives 0, which
    // is raised to 1 point here instead of being taken for a pixel height.
    if (oldSize > 0)
        font.setPointSize(std::max(newSize, 1));
    else
        font.setPixelSize(std::max(-newSize, 1));
}

} // namespace

// A Size of 0 sets neither unit, so the Qt font keeps its default size.
QFont FontToQFont(const TFont &font)
{
    QFont f(font.Name);
    if (font.Size > 0)
        f.setPointSize(font.Size);
    else if (font.Size < 0)
        f.setPixelSize(-font.Size);
    f.setBold(font.Style.Contains(fsBold));
    f.setItalic(font.Style.Contains(fsItalic));
    f.setUnderline(font.Style.Contains(fsUnderline));
    f.setStrikeOut(font.Style.Contains(fsStrikeOut));
    return f;
}

TFont FontFromQFont(const QFont &qfont, const TFont &base)
{
    // Starting from base carries over colour and character set; name, size and style are all
    // replaced below.
    TFont f = base;
    // Where several foundries make a family, the font system names it
    // "Family [Foundry]"; documents and settings take the family alone.
    f.Name = qfont.family();
    // Matches just a bracketed part at the very end, with the space before it: "Sans [abc]"
    // becomes "Sans". It is static so that the pattern is built once.
    static const QRegularExpression foundry(QStringLiteral(" \\[[^\\]]*\\]$"));
    f.Name.remove(foundry);
    f.Size = qfontSize(qfont);
    // Cleared first, or styles of base that the Qt font lacks would survive, since the lines below
    // only add.
    f.Style = TFontStyles();
    if (qfont.bold())
        f.Style.Include(fsBold);
    if (qfont.italic())
        f.Style.Include(fsItalic);
    if (qfont.underline())
        f.Style.Include(fsUnderline);
    if (qfont.strikeOut())
        f.Style.Include(fsStrikeOut);
    return f;
}

// Starts as TFont's defaults, Arial at 10 points. ChooseFont does not touch it unless a caller
// passes it as the argument.
TFont FontDialogFont;

bool ChooseFont(TFont &font)
{
    QFontDialog dialog(FontToQFont(font), Services().ElementWindow().DialogOwner());
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (ShowModal(&dialog) != QDialog::Accepted)
        return false;
    // The font is both base and target: its old colour and character set go in as base before the
    // result overwrites it. On cancel this line is not reached and the font is unchanged.
    font = FontFromQFont(dialog.currentFont(), font);
    return true;
}

// Each field uses only its own counterpart in def, so font and def may be the same object to keep
// the present values for missing keys. An exception ends the reading at that key: earlier fields
// have the new values, later ones keep their old ones.
void ReadFontFromIni(const TCustomIniFile &ini, TFont &font, const QString &section, const TFont &def,
                     const QString &prefix)
{
    try {
        font.Name = ini.ReadString(section, key(prefix, " Name"), def.Name);
        font.Size = ini.ReadInteger(section, key(prefix, " Size"), def.Size);
        font.Color = ini.ReadInteger(section, key(prefix, " Color"), def.Color);
        // The default style is turned into letters first, so that a stored and a missing key pass
        // through the same parser.
        font.Style = FontStyleFromText(ini.ReadString(section, key(prefix, " Style"), FontStyleToText(def.Style)));
        font.Charset = ini.ReadInteger(section, key(prefix, " Charset"), def.Charset);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot read font: \"") + prefix + u'"');
    }
}

// Uses the same five key names as ReadFontFromIni; a name changed in one must be changed in the
// other. A failure skips the keys after it.
void WriteFontToIni(TCustomIniFile &ini, const TFont &font, const QString &section, const QString &prefix)
{
    try {
        ini.WriteString(section, key(prefix, " Name"), font.Name);
        ini.WriteInteger(section, key(prefix, " Size"), font.Size);
        ini.WriteInteger(section, key(prefix, " Color"), font.Color);
        ini.WriteString(section, key(prefix, " Style"), FontStyleToText(font.Style));
        ini.WriteInteger(section, key(prefix, " Charset"), font.Charset);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot write font: \"") + prefix + u'"');
    }
}

// Lower-case letters and other characters are ignored, and text without any of the four capitals
// gives the empty set. Order and repeats do not matter, so "IB" and "BIB" both read as bold
// italic.
TFontStyles FontStyleFromText(const QString &text)
{
    TFontStyles s;
    if (text.contains(u'B'))
        s.Include(fsBold);
    if (text.contains(u'I'))
        s.Include(fsItalic);
    if (text.contains(u'U'))
        s.Include(fsUnderline);
    if (text.contains(u'S'))
        s.Include(fsStrikeOut);
    return s;
}

QString FontStyleToText(TFontStyles style)
{
    QString t;
    if (style.Contains(fsBold))
        t += u'B';
    if (style.Contains(fsItalic))
        t += u'I';
    if (style.Contains(fsUnderline))
        t += u'U';
    if (style.Contains(fsStrikeOut))
        t += u'S';
    return t;
}

int SteppedFontSize(int size, int step)
{
    // The 15 % is rounded before it is multiplied by the step: size 12 gives 1.8, rounded to 2, so
    // step 1 leads to 14 and step 2 to 16.
    int64_t m = Round(std::abs(size) * 0.15) * step;
    // Small sizes round to no change at all; the step itself is used instead, so size 3 with step
    // 1 becomes 4. A step of 0 still changes nothing.
    if (std::abs(m) < 1)
        m = step;
    // A pixel height is stored negative: a positive step enlarges both kinds.
    return static_cast<int>(size > 0 ? size + m : size - m);
}

void StepFontSize(TFont &font, int step)
{
    font.Size = SteppedFontSize(font.Size, step);
}

// The unit is read once before the change and handed on, so a font in points stays in points and
// one in pixels stays in pixels: -16 with step 1 becomes -18, set as 18 pixels.
void StepFontSize(QFont &font, int step)
{
    const int old = qfontSize(font);
    setQFontSize(font, old, SteppedFontSize(old, step));
}

// Works on a third of the size and multiplies by 3 at the end. Size 30 with factor 3: a is 10, b
// is 1.5 rounded to 2, f is 1, d is 2, and the result is (10 + 2) x 3 = 36.
int ZoomedFontSize(int size, double factor)
{
    const double a = size / 3.0;
    const double b = static_cast<double>(Round(std::fabs(a) * 0.15));
    const double f = factor / 3.0;
    double d = b * f;
    // When 15 % of the third rounds to 0 or the product is small, the factor alone decides: size 6
    // with factor 6 has b = 0, so d becomes 2 and the size 12.
    if (std::fabs(d) < 1)
        d = f;
    // Still below one, d is forced to a whole unit in the factor's direction, so any non-zero
    // factor moves the size by at least 3: 12 with factor 1 gives 15, with -1 gives 9. Factor 0
    // leaves the size alone.
    if (std::fabs(d) < 1)
        d = factor > 0 ? 1 : factor < 0 ? -1 : 0;
    // As in SteppedFontSize, a negative size is a pixel height and moves away from zero to grow:
    // -12 with factor 3 gives -15.
    return static_cast<int>(a > 0 ? Round((a + d) * 3) : Round((a - d) * 3));
}

void ZoomFontSize(TFont &font, double factor)
{
    font.Size = ZoomedFontSize(font.Size, factor);
}

void ZoomFontSize(QFont &font, double factor)
{
    const int old = qfontSize(font);
    setQFontSize(font, old, ZoomedFontSize(old, factor));
}

// Red is the lowest byte of the stored value but comes first in the text, so clRed (0x0000FF)
// becomes "FF0000". System colours are not resolved here and need ColorToRGB first; clWindow would
// give "050000".
QString ColorToHTMLHex(TColor color)
{
    const auto c = static_cast<uint32_t>(color);
    return QString::asprintf("%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TColor HTMLHexToColor(const QString &text)
{
    // The digits are checked one by one because toInt would also take signs, as in "+1". After
    // this check the three conversions cannot fail. A leading "#" makes seven characters and is
    // refused.
    bool ok = text.size() == 6;
    for (QChar c : text)
        ok = ok && ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid HTML colour").arg(text));
    const int r = text.mid(0, 2).toInt(nullptr, 16);
    const int g = text.mid(2, 2).toInt(nullptr, 16);
    const int b = text.mid(4, 2).toInt(nullptr, 16);
    return TColor(r | (g << 8) | (b << 16));
}

// clNone and clDefault are positive numbers and come back unchanged. A negative value whose low
// byte has no role gives black; this includes -1, whose low byte is 255.
TColor ColorToRGB(TColor color)
{
    if (color >= 0)
        return color;
    TSystemRole role;
    return systemRole(color & 0xFF, role) ? QColorToColor(systemQColor(color & 0xFF)) : 0;
}

QString ColorToString(TColor color)
{
    for (const TColorName &entry : ColorNames)
        if (entry.Color == color)
            return QLatin1String(entry.Name);
    // The unsigned cast prints a negative value as its bit pattern: -1 becomes "$FFFFFFFF", which
    // IdentToColor reads back as -1.
    return QStringLiteral("$%1").arg(static_cast<uint32_t>(color), 8, 16, QLatin1Char('0')).toUpper();
}

// The names are tried first, then a number. On false, color keeps the value it had.
bool IdentToColor(const QString &text, TColor &color)
{
    for (const TColorName &entry : ColorNames)
        if (text.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0) {
            color = entry.Color;
            return true;
        }
    bool ok = false;
    const QString t = text.trimmed();
    const qint64 value = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    // The range spans signed and unsigned 32-bit values, so "-1" and "4294967295" mean the same
    // colour. After "$" at most eight characters are allowed.
    if (!ok || value < INT32_MIN || value > UINT32_MAX || (t.startsWith(u'$') && t.size() > 9))
        return false;
    color = static_cast<TColor>(static_cast<uint32_t>(value));
    return true;
}

TColor StringToColor(const QString &text)
{
    TColor color = 0;
    if (!IdentToColor(text, color))
        throw EConvertError(QStringLiteral("'%1' is not a valid colour").arg(text));
    return color;
}

QColor ColorToQColor(TColor color)
{
    // These must be caught before the general rules: -1 would count as system colour 255 and turn
    // black, and clNone, being positive, would come out white from its three low bytes.
    if (color == -1 || color == clNone || color == clDefault)
        return QColor();
    if (color < 0)
        return systemQColor(color & 0xFF);
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

// Transparency is dropped. The special values do not survive a trip through ColorToQColor: clNone
// becomes an invalid QColor and returns as -1.
TColor QColorToColor(const QColor &color)
{
    if (!color.isValid())
        return -1;
    return RGBColor(color.red(), color.green(), color.blue());
}

int PointsToFontHeight(int points)
{
    // The cast to double keeps the fraction until Round; integer division would cut 11 points
    // (14.67 pixels) to 14 instead of 15.
    return -static_cast<int>(Round(points * double(ScreenPixelsPerInch) / 72.0));
}

// Points survive a conversion to height and back, since pixels are the finer unit. Heights need
// not: -14 is 10.5 points, and neither 10 nor 11 points gives -14 again.
int FontHeightToPoints(int height)
{
    return static_cast<int>(Round(-height * 72.0 / double(ScreenPixelsPerInch)));
}

// The result is a plain colour with a zero top byte. Mid-grey hardly changes: clGray (128) becomes
// 127 in each channel, so the inverse does not always contrast.
TColor InvertColor(TColor color)
{
    const auto c = static_cast<uint32_t>(ColorToRGB(color));
    return TColor((255 - (c & 0xFF)) | ((255 - ((c >> 8) & 0xFF)) << 8) | ((255 - ((c >> 16) & 0xFF)) << 16));
}
