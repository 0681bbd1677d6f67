#include "core/text/StoredPages.h"

#include "core/text/HtmlText.h"
#include "core/text/TextFiles.h"
#include "platform/AnsiCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace {

// Past the head, a declaration counts only within this many bytes.
constexpr qsizetype kHeadScan = 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool startsWithNoCase(QByteArrayView bytes, qsizetype at, const char *word)
{
    for (qsizetype i = 0; word[i]; ++i)
        if (at + i >= bytes.size() || lower(bytes[at + i]) != word[i])
            return false;
    return true;
}

// One attribute of a tag from At (blanks and "/" before it skipped); false at
// the tag's end ">" (At then after it) or the end of the bytes.
bool nextAttribute(QByteArrayView bytes, qsizetype &at, QByteArray &name, QByteArray &value)
{
    name.clear();
    value.clear();
    const qsizetype size = bytes.size();
    while (at < size && (isBlank(bytes[at]) || bytes[at] == '/'))
        ++at;
    if (at >= size)
        return false;
    if (bytes[at] == '>') {
        ++at;
        return false;
    }
    while (at < size && !isBlank(bytes[at]) && bytes[at] != '/' && bytes[at] != '>'
           && (bytes[at] != '=' || name.isEmpty()))
        name += lower(bytes[at++]);
    while (at < size && isBlank(bytes[at]))
        ++at;
    if (at >= size || bytes[at] != '=')
        return true;
    ++at;
    while (at < size && isBlank(bytes[at]))
        ++at;
    if (at < size && (bytes[at] == '"' || bytes[at] == '\'')) {
        const char quote = bytes[at++];
        while (at < size && bytes[at] != quote)
            value += bytes[at++];
        ++at;
    } else {
        while (at < size && !isBlank(bytes[at]) && bytes[at] != '>')
            value += bytes[at++];
    }
    return true;
}

// The set named after "charset=" in the content of a Content-Type; empty when
// none.
QByteArray charsetOfContent(const QByteArray &content)
{
    for (qsizetype at = 0; at + 7 <= content.size(); ++at) {
        if (!startsWithNoCase(content, at, "charset"))
            continue;
        qsizetype i = at + 7;
        while (i < content.size() && isBlank(content[i]))
            ++i;
        if (i >= content.size() || content[i] != '=')
            continue;
        ++i;
        while (i < content.size() && isBlank(content[i]))
            ++i;
        if (i < content.size() && (content[i] == '"' || content[i] == '\'')) {
            const qsizetype end = content.indexOf(content[i], i + 1);
            return end < 0 ? QByteArray() : content.mid(i + 1, end - i - 1);
        }
        qsizetype end = i;
        while (end < content.size() && !isBlank(content[end]) && content[end] != ';')
            ++end;
        return content.mid(i, end - i);
    }
    return QByteArray();
}

// The set a <meta> tag declares (its attributes from At); empty when none.
QByteArray metaCharset(QByteArrayView bytes, qsizetype &at)
{
    QByteArray name, value, charset, content;
    bool contentType = false;
    while (nextAttribute(bytes, at, name, value)) {
        if (name == "charset" && charset.isEmpty())
            charset = value;
        else if (name == "content" && content.isEmpty())
            content = value;
        else if (name == "http-equiv")
            contentType = value.trimmed().toLower() == "content-type";
    }
    if (charset.isEmpty() && contentType)
        charset = charsetOfContent(content);
    return charset.trimmed().toLower();
}

bool isUtf8Label(const QByteArray &label)
{
    return label == "utf-8" || label == "utf8" || label == "unicode-1-1-utf-8" || label.startsWith("utf-16")
           || label == "unicode" || label == "ucs-2";
}

// The labels that browsers read as Windows-1252.
bool isWindows1252Label(const QByteArray &label)
{
    static const char *const labels[] = {"windows-1252", "cp1252",   "x-cp1252",  "iso-8859-1", "iso8859-1",
                                         "iso_8859-1",   "latin1",   "l1",        "cp819",      "ibm819",
                                         "us-ascii",     "ascii",    "iso-ir-100", "csisolatin1", "iso88591",
                                         "iso_8859-1:1987", "ansi_x3.4-1968", "x-user-defined"};
    return std::any_of(std::begin(labels), std::end(labels), [&](const char *l) { return label == l; });
}

// Bytes as strict UTF-8; Valid false (and the text null) at the first byte
// that is no part of a UTF-8 character.
QString strictUtf8(QByteArrayView bytes, bool &Valid)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = dec.decode(bytes);
    Valid = !dec.hasError();
    return Valid ? text : QString();
}

// The bytes in the code page; Exact whether they come back the same.
QString inCodePage(const QByteArray &bytes, int codePage, bool &Exact)
{
    QString text = DecodeCodePage(bytes, codePage);
    Exact = codePage == 1252 || EncodeCodePage(text, codePage) == bytes;
    return text;
}

} // namespace

QByteArray DeclaredPageCharset(QByteArrayView Bytes)
{
    // The head ends at the first tag that has no place in it (or at the end
    // of the head or the page); the tags after it count only within the
    // first bytes.
    static const char *const headTags[] = {"script", "noscript", "style", "link", "meta",
                                           "object", "title",    "base"};
    bool inHead = true;
    for (qsizetype at = 0; at < Bytes.size();) {
        const qsizetype open = Bytes.indexOf('<', at);
        if (open < 0 || (open >= kHeadScan && !inHead))
            break;
        at = open + 1;
        if (startsWithNoCase(Bytes, open, "<!--")) {
            const qsizetype end = Bytes.indexOf(QByteArrayView("-->"), open + 4);
            at = end < 0 ? Bytes.size() : end + 3;
            continue;
        }
        const bool end = open + 1 < Bytes.size() && Bytes[open + 1] == '/';
        const qsizetype nameAt = end ? open + 2 : open + 1;
        if (nameAt >= Bytes.size() || lower(Bytes[nameAt]) < 'a' || lower(Bytes[nameAt]) > 'z')
            continue; // no tag: "<" as text, "<!DOCTYPE", "<?xml"
        QByteArray tag;
        at = nameAt;
        while (at < Bytes.size() && !isBlank(Bytes[at]) && Bytes[at] != '/' && Bytes[at] != '>')
            tag += lower(Bytes[at++]);
        if (!end && tag == "meta") {
            const QByteArray charset = metaCharset(Bytes, at);
            if (!charset.isEmpty())
                return charset;
            continue;
        }
        const bool head = std::any_of(std::begin(headTags), std::end(headTags), [&](const char *t) { return tag == t; })
                          || (!end && (tag == "html" || tag == "head"));
        if (!head)
            inHead = false;
        // The attributes are passed over, so that a ">" inside a quoted value
        // is not taken for the tag's end.
        QByteArray name, value;
        while (nextAttribute(Bytes, at, name, value)) {
        }
    }
    return QByteArray();
}

QString StoredPageText(const QByteArray &Bytes, bool *Exact)
{
    bool exact = true;
    QString text;
    const int mark = TextEncodingOfBytes(Bytes);
    if (mark == teUTF8) {
        text = strictUtf8(QByteArrayView(Bytes).sliced(3), exact);
        if (!exact)
            text = AnsiToString(Bytes.mid(3));
    } else if (mark != teNoMark) {
        text = DecodeText(Bytes);
        exact = Bytes.size() % 2 == 0;
    } else {
        const QByteArray label = DeclaredPageCharset(Bytes);
        QStringDecoder declared;
        if (!label.isEmpty() && !isUtf8Label(label) && !isWindows1252Label(label))
            declared = QStringDecoder(label.constData(), QStringConverter::Flag::Stateless);
        if (isWindows1252Label(label)) {
            text = inCodePage(Bytes, 1252, exact);
        } else if (declared.isValid()) {
            text = declared.decode(Bytes);
            // The converter may put in replacement characters silently: the
            // bytes are exact when they come back.
            QStringEncoder back(label.constData(), QStringConverter::Flag::Stateless);
            exact = !declared.hasError() && back.encode(text) == Bytes;
        } else {
            // UTF-8 as declared or found valid; else the code page.
            bool utf8 = false;
            text = strictUtf8(Bytes, utf8);
            if (!utf8)
                text = inCodePage(Bytes, AnsiCodePage(), exact);
        }
    }
    if (Exact)
        *Exact = exact;
    return text;
}

QByteArray StoredPageBytes(const QString &HTML)
{
    if (isUtf8Label(DeclaredPageCharset(HTML.toLatin1()))) {
        const QByteArray bytes = HTML.toUtf8();
        if (StoredPageText(bytes) == HTML)
            return bytes;
    } else {
        // The references stand for the characters the code page lacks; the
        // bytes must be read in the code page.
        const QByteArray bytes = StringToAnsiHTML(HTML);
        if (StoredPageText(bytes) == AnsiToString(bytes))
            return bytes;
    }
    return ToNumericEntities(HTML).toLatin1();
}

QString ReadStoredPage(const QString &File)
{
    return StoredPageText(ReadLearnersFile(File));
}

bool WriteStoredPage(const QString &File, const QString &HTML)
{
    return WriteStringToTextFile(File, StoredPageBytes(HTML));
}
