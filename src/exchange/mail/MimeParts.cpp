#include "exchange/mail/MimeParts.h"

#include <gmime/gmime.h>

namespace {

void initialize()
{
    static const bool done = [] {
        g_mime_init();
        return true;
    }();
    (void)done;
}

QString utf8(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

QString headerText(GMimeObject *object, bool defaultContentType)
{
    QString text;
    bool hasType = false;
    GMimeHeaderList *list = g_mime_object_get_header_list(object);
    const int count = list ? g_mime_header_list_get_count(list) : 0;
    for (int i = 0; i < count; ++i) {
        GMimeHeader *header = g_mime_header_list_get_header_at(list, i);
        const QString name = utf8(g_mime_header_get_name(header));
        QString value = utf8(g_mime_header_get_value(header)).trimmed();
        value.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ');
        hasType = hasType || name.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0;
        text += name + QStringLiteral(": ") + value + QStringLiteral("\r\n");
    }
    if (!hasType && defaultContentType) {
        // A part without a content type is plain text.
        GMimeContentType *type = g_mime_object_get_content_type(object);
        char *mime = type ? g_mime_content_type_get_mime_type(type) : nullptr;
        text = QStringLiteral("Content-Type: ") + (mime ? utf8(mime) : QStringLiteral("text/plain"))
               + QStringLiteral("\r\n") + text;
        g_free(mime);
    }
    return text;
}

QByteArray streamBytes(GMimeStream *stream)
{
    GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return array ? QByteArray(reinterpret_cast<const char *>(array->data), qsizetype(array->len)) : QByteArray();
}

void addLeaf(GMimeObject *object, QList<TMimeLeaf> &parts)
{
    TMimeLeaf leaf;
    leaf.Header = headerText(object, true);
    GMimeStream *stream = g_mime_stream_mem_new();
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner)
            g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, stream);
    } else if (GMIME_IS_PART(object)) {
        GMimePart *part = GMIME_PART(object);
        if (GMimeDataWrapper *content = g_mime_part_get_content(part))
            g_mime_data_wrapper_write_to_stream(content, stream);
        leaf.FileName = utf8(g_mime_part_get_filename(part));
        GMimeContentType *type = g_mime_object_get_content_type(object);
        if (const char *charset = type ? g_mime_content_type_get_parameter(type, "charset") : nullptr)
            leaf.Charset = QByteArray(charset);
    }
    leaf.Content = streamBytes(stream);
    g_object_unref(stream);
    // Empty parts carry nothing.
    if (!leaf.Content.isEmpty() && leaf.Content != "\r\n" && leaf.Content != "\n")
        parts.append(leaf);
}

void collectLeaves(GMimeObject *object, QList<TMimeLeaf> &parts)
{
    if (!object)
        return;
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            collectLeaves(g_mime_multipart_get_part(multipart, i), parts);
    } else {
        addLeaf(object, parts);
    }
}

} // namespace

bool ReadMimeMessage(const QByteArray &bytes, TMimeMessage &message)
{
    initialize();
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *parsed = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!parsed)
        return false;
    message.Header = headerText(GMIME_OBJECT(parsed), false);
    message.Parts.clear();
    collectLeaves(g_mime_message_get_mime_part(parsed), message.Parts);
    g_object_unref(parsed);
    return true;
}

QString DecodeMimeHeaderText(const QByteArray &value)
{
    initialize();
    char *decoded = g_mime_utils_header_decode_text(nullptr, value.constData());
    const QString result = utf8(decoded);
    g_free(decoded);
    return result;
}

QString DecodeCharsetBytes(const QByteArray &bytes, const QByteArray &charset)
{
    initialize();
    if (charset.isEmpty())
        return QString();
    const char *name = g_mime_charset_iconv_name(charset.constData());
    gsize written = 0;
    GError *error = nullptr;
    gchar *text = g_convert(bytes.constData(), bytes.size(), "UTF-8", name ? name : charset.constData(), nullptr,
                            &written, &error);
    if (!text) {
        if (error)
            g_error_free(error);
        return QString();
    }
    QString result = QString::fromUtf8(text, qsizetype(written));
    g_free(text);
    if (result.isNull())
        result = QLatin1String("");
    return result;
}
