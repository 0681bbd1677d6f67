#include "platform/WordCase.h"

#include <QChar>
#include <array>
#include <cstdint>

namespace {

char32_t computeKey(char32_t c)
{
    // Qt leaves a character whose full case mapping takes more than one code
    // point as it is; of those only the capital I with dot above has a simple
    // lower case of its own, "i".
    if (c == 0x130)
        return u'I';
    const char32_t key = QChar::toUpper(QChar::toCaseFolded(QChar::toLower(c)));
    return QChar::requiresSurrogates(key) == QChar::requiresSurrogates(c) ? key : c;
}

// The keys of the Basic Multilingual Plane, built once; surrogates keep
// themselves.
const std::array<char16_t, 0x10000> &bmpKeys()
{
    static const std::array<char16_t, 0x10000> keys = [] {
        std::array<char16_t, 0x10000> k{};
        for (char32_t c = 0; c < 0x10000; ++c)
            k[c] = QChar::isSurrogate(c) ? char16_t(c) : char16_t(computeKey(c));
        return k;
    }();
    return keys;
}

// The UTF-8 sequence at p (at most n bytes): its code point and length, or
// length 0 when the bytes are not a well-formed sequence.
int decodeUtf8(const uint8_t *p, qsizetype n, char32_t &c)
{
    const uint8_t b = p[0];
    int len;
    char32_t min;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2, c = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, c = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, c = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || QChar::isSurrogate(c))
        return 0;
    return len;
}

char *encodeUtf8(char32_t c, char *out)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

char32_t CaseKey(char32_t c)
{
    return c < 0x10000 ? bmpKeys()[c] : computeKey(c);
}

QString CaseKeys(QStringView s)
{
    const auto &keys = bmpKeys();
    QString out(s.size(), Qt::Uninitialized);
    QChar *o = out.data();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
            const char32_t key = computeKey(QChar::surrogateToUcs4(u, s[i + 1].unicode()));
            o[i] = QChar(QChar::highSurrogate(key));
            o[i + 1] = QChar(QChar::lowSurrogate(key));
            ++i;
        } else {
            o[i] = QChar(keys[u]);
        }
    }
    return out;
}

bool SameTextAnyCase(QStringView a, QStringView b)
{
    return a.size() == b.size() && CaseKeys(a) == CaseKeys(b);
}

qsizetype IndexOfTextAnyCase(QStringView sub, QStringView s, qsizetype from)
{
    if (sub.isEmpty() || from < 0 || s.size() - from < sub.size())
        return -1;
    return CaseKeys(s).indexOf(CaseKeys(sub), from);
}

void AppendCaseKeysUtf8(const char *bytes, qsizetype n, std::string &out)
{
    const auto &keys = bmpKeys();
    const auto *p = reinterpret_cast<const uint8_t *>(bytes);
    const size_t start = out.size();
    // A key takes at most one and a half times the bytes of its code point
    // (two bytes become three).
    out.resize(start + size_t(n) + size_t(n) / 2 + 4);
    char *o = out.data() + start;
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII bytes, the most of most texts, take no decoding.
        while (i < n && p[i] < 0x80) {
            const uint8_t b = p[i++];
            *o++ = char(uint8_t(b - 'a') < 26 ? b - 32 : b);
        }
        if (i >= n)
            break;
        char32_t c;
        const int len = decodeUtf8(p + i, n - i, c);
        if (len == 0) {
            *o++ = char(p[i++]);
            continue;
        }
        i += len;
        o = encodeUtf8(c < 0x10000 ? char32_t(keys[c]) : computeKey(c), o);
    }
    out.resize(size_t(o - out.data()));
}
