/*
 * Converts between QString and 8-bit text in a numbered code page. AnsiToString, StringToAnsi and
 * StringToAnsiHTML read the shared gCodePage and go through DecodeCodePage and EncodeCodePage,
 * which choose the converter. Windows-1252 uses the table below, so it needs no converter from Qt
 * and can stand in when Qt knows no converter for the number.
 */
#include "platform/AnsiCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <QList>

namespace {

int gCodePage = 1252;

// Bytes 0x80..0x9F of Windows-1252; the five unassigned bytes map to the C1
// control of the same value, as the system converter does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decode1252(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Only 0x80..0x9F differ from Latin-1: byte 0x80 takes entry 0, U+20AC, while byte 0xE9
        // becomes U+00E9 directly.
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

char encode1252Char(char32_t c)
{
    // U+0080..U+009F must not pass as they are, since those bytes mean other characters here.
    // U+0081 is found in the table at index 1 and gives 0x81; U+0080 is not in it and gives "?".
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

QByteArray encode1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is joined first, so that a character beyond U+FFFF gives one "?" and
        // not two.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        out.append(encode1252Char(c));
    }
    return out;
}

QByteArray converterName(int codePage)
{
    return "windows-" + QByteArray::number(codePage);
}

} // namespace

int AnsiCodePage() { return gCodePage; }
void SetAnsiCodePage(int codePage) { gCodePage = codePage; }

QString AnsiToString(const QByteArray &bytes) { return DecodeCodePage(bytes, gCodePage); }
QByteArray StringToAnsi(const QString &text) { return EncodeCodePage(text, gCodePage); }

QByteArray StringToAnsiHTML(const QString &text)
{
    const int codePage = gCodePage;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const QString one = text.mid(i, n);
        const QByteArray b = EncodeCodePage(one, codePage);
        // The round trip shows whether the code page holds the character. Under 28591, U+20AC
        // encodes to "?", which decodes to a different text, so "&#8364;" is written; a real "?"
        // comes back equal and stays.
        if (DecodeCodePage(b, codePage) == one)
            out += b;
        else
            out += "&#" + QByteArray::number(uint(one.toUcs4().value(0))) + ';';
        i += n - 1;
    }
    return out;
}

QString DecodeCodePage(const QByteArray &bytes, int codePage)
{
    switch (codePage) {
    case 1252:
        return decode1252(bytes);
    case 65001:
        return QString::fromUtf8(bytes);
    case 28591:
        return QString::fromLatin1(bytes);
    default: {
        // Code page 1251 asks for "windows-1251"; a name that Qt does not know leaves the decoder
        // invalid.
        QStringDecoder dec(converterName(codePage).constData());
        if (!dec.isValid())
            return decode1252(bytes);
        return dec.decode(bytes);
    }
    }
}

QByteArray EncodeCodePage(const QString &text, int codePage)
{
    switch (codePage) {
    case 1252:
        return encode1252(text);
    case 65001:
        return text.toUtf8();
    default: {
        // Latin-1 and the others: unmappable characters become "?".
        QStringEncoder enc(codePage == 28591 ? QByteArray("ISO-8859-1").constData()
                                             : converterName(codePage).constData());
        if (!enc.isValid())
            return encode1252(text);
        QByteArray out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            qsizetype n = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
            const QString one = text.mid(i, n);
            // A new encoder for each character keeps hasError() about that character alone, so one
            // failure does not turn the following ones into "?".
            QStringEncoder e(codePage == 28591 ? QByteArray("ISO-8859-1").constData()
                                               : converterName(codePage).constData(),
                             QStringConverter::Flag::Stateless);
            QByteArray b = e.encode(one);
            if (e.hasError() || b.isEmpty())
                b = "?";
            out += b;
            i += n - 1;
        }
        return out;
    }
    }
}

QString DecodeUtf8OrAnsi(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error. The decoding runs when its
    // result is turned into the QString, so hasError() has to be asked after that.
    QStringDecoder dec(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString s = dec.decode(bytes);
    if (!dec.hasError())
        return s;
    return AnsiToString(bytes);
}
