#include "core/Fonts.h"

#include "core/Messages.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/Rounding.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <cmath>

namespace {

QString key(const QString &prefix, const char *name)
{
    return prefix + QLatin1String(name);
}

TColor fromQColor(const QColor &c)
{
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// The Qt font's size in the stored form: points, or a negative pixel height.
int qfontSize(const QFont &font)
{
    return font.pointSize() > 0 ? font.pointSize() : -font.pixelSize();
}

// Sets a Qt font's size from the stored form, never below one point or pixel
// of the kind the font had before.
void setQFontSize(QFont &font, int oldSize, int newSize)
{
    if (oldSize > 0)
        font.setPointSize(std::max(newSize, 1));
    else
        font.setPixelSize(std::max(-newSize, 1));
}

} // namespace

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
    TFont f = base;
    f.Name = qfont.family();
    f.Size = qfontSize(qfont);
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

void ReadFontFromIni(const TCustomIniFile &ini, TFont &font, const QString &section, const TFont &def,
                     const QString &prefix)
{
    try {
        font.Name = ini.ReadString(section, key(prefix, " Name"), def.Name);
        font.Size = ini.ReadInteger(section, key(prefix, " Size"), def.Size);
        font.Color = ini.ReadInteger(section, key(prefix, " Color"), def.Color);
        font.Style = FontStyleFromText(ini.ReadString(section, key(prefix, " Style"), FontStyleToText(def.Style)));
        font.Charset = ini.ReadInteger(section, key(prefix, " Charset"), def.Charset);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot read font: \"") + prefix + u'"');
    }
}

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
    int64_t m = Round(std::abs(size) * 0.15) * step;
    if (std::abs(m) < 1)
        m = step;
    // A pixel height is stored negative: a positive step enlarges both kinds.
    return static_cast<int>(size > 0 ? size + m : size - m);
}

void StepFontSize(TFont &font, int step)
{
    font.Size = SteppedFontSize(font.Size, step);
}

void StepFontSize(QFont &font, int step)
{
    const int old = qfontSize(font);
    setQFontSize(font, old, SteppedFontSize(old, step));
}

int ZoomedFontSize(int size, double factor)
{
    const double a = size / 3.0;
    const double b = static_cast<double>(Round(std::fabs(a) * 0.15));
    const double f = factor / 3.0;
    double d = b * f;
    if (std::fabs(d) < 1)
        d = f;
    if (std::fabs(d) < 1)
        d = factor > 0 ? 1 : factor < 0 ? -1 : 0;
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

QString ColorToHTMLHex(TColor color)
{
    const auto c = static_cast<uint32_t>(color);
    return QString::asprintf("%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TColor HTMLHexToColor(const QString &text)
{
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

TColor ColorToRGB(TColor color)
{
    const auto c = static_cast<uint32_t>(color);
    if ((c & 0xFF000000u) != 0xFF000000u)
        return color;
    const QPalette pal = qGuiApp ? QGuiApplication::palette() : QPalette();
    auto role = [&pal](QPalette::ColorRole r, QPalette::ColorGroup g = QPalette::Active) {
        return fromQColor(pal.color(g, r));
    };
    // The system colour numbers of the original platform.
    switch (c & 0xFF) {
    case 0: return role(QPalette::Button);            // scroll bar
    case 1: return role(QPalette::Window);            // desktop
    case 2: return role(QPalette::Highlight);         // active caption
    case 3: return role(QPalette::Button, QPalette::Inactive);
    case 4: return role(QPalette::Window);            // menu
    case 5: return role(QPalette::Base);              // window
    case 6: return role(QPalette::Shadow);            // window frame
    case 7: return role(QPalette::WindowText);        // menu text
    case 8: return role(QPalette::Text);              // window text
    case 9: return role(QPalette::HighlightedText);   // caption text
    case 10: case 11: return role(QPalette::Button);  // borders
    case 12: return role(QPalette::Dark);             // application workspace
    case 13: return role(QPalette::Highlight);
    case 14: return role(QPalette::HighlightedText);
    case 15: return role(QPalette::Button);           // button face
    case 16: return role(QPalette::Dark);             // button shadow
    case 17: return role(QPalette::Text, QPalette::Disabled); // grey text
    case 18: return role(QPalette::ButtonText);
    case 19: return role(QPalette::WindowText, QPalette::Inactive);
    case 20: return role(QPalette::Light);            // button highlight
    case 21: return role(QPalette::Shadow);           // 3-D dark shadow
    case 22: return role(QPalette::Midlight);         // 3-D light
    case 23: return role(QPalette::ToolTipText);
    case 24: return role(QPalette::ToolTipBase);
    case 26: return role(QPalette::Link);             // hot light
    case 27: case 28: return role(QPalette::Highlight); // caption gradients
    case 29: return role(QPalette::Highlight);        // menu highlight
    case 30: return role(QPalette::Window);           // menu bar
    default: return 0;
    }
}

TColor InvertColor(TColor color)
{
    const auto c = static_cast<uint32_t>(ColorToRGB(color));
    return TColor((255 - (c & 0xFF)) | ((255 - ((c >> 8) & 0xFF)) << 8) | ((255 - ((c >> 16) & 0xFF)) << 16));
}
