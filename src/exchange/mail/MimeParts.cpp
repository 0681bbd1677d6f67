/*
 * Parses one mail message with GMime and offers its content as a flat list of leaf parts, and
 * converts bytes of a named charset to a QString. The three Read methods each make a stream and
 * hand it to take, which parses it, fills the header fields and lets TParsed walk the part tree.
 * That walk fills Parts and Leaves in step, so one index serves both. Content and WriteContent
 * decode a leaf anew on each call, which works only after a successful read.
 */
#include "exchange/mail/MimeParts.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gmime/gmime.h>
#include <unistd.h>

namespace {

void initialize()
{
    // The static local runs g_mime_init once, however often this is called. The Read methods and
    // DecodeCharsetBytes call it before they touch GMime.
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

// Rebuilds the header as one "Name: value" line per field, each ended by CRLF. With
// defaultContentType set, a missing Content-Type is put in front of the others; take passes false
// for the message itself, add passes true for a leaf.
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
        // CRLF goes first, so that no lone "\r" is left behind: "a\r\n b" becomes "a  b", the
        // blank of the folded line staying.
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

// Writes the decoded content of a leaf to a stream; false on a failed write.
bool writeLeaf(GMimeObject *object, GMimeStream *out)
{
    // Stays 0 for a leaf without content, which thus counts as written. An attached message is
    // written whole, with its own header.
    gint64 written = 0;
    if (GMIME_IS_MESSAGE_PART(object)) {
        if (GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)))
            written = g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, out);
    } else if (GMIME_IS_PART(object)) {
        if (GMimeDataWrapper *content = g_mime_part_get_content(GMIME_PART(object)))
            written = g_mime_data_wrapper_write_to_stream(content, out);
    }
    return written >= 0 && g_mime_stream_flush(out) == 0;
}

qint64 leafSize(GMimeObject *object)
{
    // The null stream stores nothing and just counts, so a large leaf is measured without being
    // held in memory.
    GMimeStream *counter = g_mime_stream_null_new();
    writeLeaf(object, counter);
    const qint64 size = qint64(GMIME_STREAM_NULL(counter)->written);
    g_object_unref(counter);
    return size;
}

QByteArray leafBytes(GMimeObject *object, qint64 size)
{
    // The size is only a first allocation; the array grows if the leaf turns out longer.
    GByteArray *array = g_byte_array_sized_new(guint(std::max<qint64>(size, 0)));
    GMimeStream *stream = g_mime_stream_mem_new_with_byte_array(array);
    writeLeaf(object, stream);
    const QByteArray bytes(reinterpret_cast<const char *>(array->data), qsizetype(array->len));
    g_object_unref(stream);
    return bytes;
}

// The mailboxes of an address list, the members of groups (nested ones
// too) in their place.
QList<TMimeMailbox> mailboxes(InternetAddressList *list)
{
    // A stack of lists, each with the index of its next address, replaces recursion: "a, G: b, c;,
    // d" gives a, b, c, d. The walk stops at 1000 mailboxes, and a group met with 16 lists open is
    // skipped with its members.
    QList<TMimeMailbox> out;
    QList<std::pair<InternetAddressList *, int>> pending;
    if (list)
        pending.append({list, 0});
    while (!pending.isEmpty() && out.size() < 1000) {
        auto &[current, next] = pending.last();
        if (next >= internet_address_list_length(current)) {
            pending.removeLast();
            continue;
        }
        // The index must move on before the append below, which may reallocate the list and leave
        // current and next dangling.
        InternetAddress *address = internet_address_list_get_address(current, next++);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            if (pending.size() < 16)
                pending.append({internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), 0});
        } else if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            out.append({utf8(internet_address_get_name(address)),
                        utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)))});
        }
    }
    return out;
}

} // namespace

// Holds the one reference to the parsed message. Leaves are bare pointers into it, so they are
// valid just as long as this object lives.
struct TMimeMessage::TParsed {
    GMimeMessage *Message = nullptr;
    QList<GMimeObject *> Leaves; // owned by the message

    ~TParsed()
    {
        if (Message)
            g_object_unref(Message);
    }

    void collect(GMimeObject *object, QList<TMimeLeaf> &parts)
    {
        // Multiparts nest without recursion, so that deep nesting cannot
        // exhaust the stack.
        QList<GMimeObject *> pending{object};
        while (!pending.isEmpty()) {
            GMimeObject *next = pending.takeLast();
            if (!next)
                continue;
            if (GMIME_IS_MULTIPART(next)) {
                GMimeMultipart *multipart = GMIME_MULTIPART(next);
                // Children are pushed last to first because the list is taken from its end, which
                // keeps message order: for A, (B, C), D the leaves come out as A, B, C, D.
                for (int i = g_mime_multipart_get_count(multipart) - 1; i >= 0; --i)
                    pending << g_mime_multipart_get_part(multipart, i);
            } else {
                add(next, parts);
            }
        }
    }

    // Appends to parts and Leaves together or to neither; a leaf dropped from one alone would
    // shift the indexes that Content and WriteContent use.
    void add(GMimeObject *object, QList<TMimeLeaf> &parts)
    {
        TMimeLeaf leaf;
        leaf.Header = headerText(object, true);
        if (GMIME_IS_PART(object)) {
            GMimePart *part = GMIME_PART(object);
            leaf.FileName = utf8(g_mime_part_get_filename(part));
            GMimeContentType *type = g_mime_object_get_content_type(object);
            if (const char *charset = type ? g_mime_content_type_get_parameter(type, "charset") : nullptr)
                leaf.Charset = QByteArray(charset);
        }
        leaf.Size = leafSize(object);
        // Empty parts carry nothing.
        if (leaf.Size == 0)
            return;
        // A part that is just a line break counts as empty too. The size test keeps longer parts
        // from being decoded here a second time.
        if (leaf.Size <= 2) {
            const QByteArray bytes = leafBytes(object, leaf.Size);
            if (bytes == "\r\n" || bytes == "\n")
                return;
        }
        parts.append(leaf);
        Leaves.append(object);
    }
};

// Constructor and destructor are defined here because destroying F needs the complete TParsed.
TMimeMessage::TMimeMessage() = default;
TMimeMessage::~TMimeMessage() = default;

bool TMimeMessage::Read(const QByteArray &bytes)
{
    initialize();
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size()));
    return take(stream);
}

bool TMimeMessage::ReadFile(const QString &path)
{
    initialize();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The parts keep their place in the file; the stream closes it when the
    // last of them is gone.
    return take(g_mime_stream_fs_new(fd));
}

// The end is exclusive, as in TMboxMessage. An end of -1, which GMime would read as unbounded, is
// refused by the check, since start is at least 0.
bool TMimeMessage::ReadFileRange(const QString &path, qint64 start, qint64 end)
{
    initialize();
    if (start < 0 || end < start)
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    return take(g_mime_stream_fs_new_with_bounds(fd, start, end));
}

// Takes over the caller's reference to the stream and releases it whether or not parsing succeeds.
// On failure it returns before any member changes, so a message read earlier stays.
bool TMimeMessage::take(void *source)
{
    GMimeStream *stream = static_cast<GMimeStream *>(source);
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *parsed = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!parsed)
        return false;
    F = std::make_unique<TParsed>();
    F->Message = parsed;
    Header = headerText(GMIME_OBJECT(parsed), false);
    Subject = utf8(g_mime_message_get_subject(parsed));
    From = mailboxes(g_mime_message_get_from(parsed));
    ReplyTo = mailboxes(g_mime_message_get_reply_to(parsed));
    To = mailboxes(g_mime_message_get_to(parsed));
    Cc = mailboxes(g_mime_message_get_cc(parsed));
    // Reset first, so that a message without a date doesn't keep the one of the message read
    // before.
    Date = QDateTime();
    if (GDateTime *date = g_mime_message_get_date(parsed))
        Date = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date));
    Parts.clear();
    F->collect(g_mime_message_get_mime_part(parsed), Parts);
    return true;
}

QByteArray TMimeMessage::Content(int part) const
{
    if (!F || part < 0 || part >= F->Leaves.size())
        return QByteArray();
    return leafBytes(F->Leaves[part], Parts[part].Size);
}

bool TMimeMessage::WriteContent(int part, const QString &file) const
{
    if (!F || part < 0 || part >= F->Leaves.size())
        return false;
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    GMimeStream *stream = g_mime_stream_fs_new(fd);
    const bool written = writeLeaf(F->Leaves[part], stream);
    // Releasing the stream closes the descriptor, before a partly written file is removed.
    g_object_unref(stream);
    if (!written)
        QFile::remove(file);
    return written;
}

// A null string means failure: no charset, an unknown one, or bytes not valid in it. Empty input
// in a known charset gives an empty string that is not null.
QString DecodeCharsetBytes(const QByteArray &bytes, const QByteArray &charset)
{
    initialize();
    if (charset.isEmpty())
        return QString();
    const char *name = g_mime_charset_iconv_name(charset.constData());
    // Straight into the string's own characters, which take at most one unit
    // for each byte in the sets that mail uses (the string grows if not), so
    // that no other copy of the text is ever made.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const char *units = "UTF-16LE";
#else
    const char *units = "UTF-16BE";
#endif
    // Naming the byte order makes iconv write units as QChar holds them, without a byte order mark
    // of its own.
    GIConv converter = g_iconv_open(units, name ? name : charset.constData());
    if (converter == reinterpret_cast<GIConv>(-1))
        return QString();
    QString text;
    // The 16 spare units give even empty input some room for output.
    text.resize(bytes.size() + 16);
    gchar *in = const_cast<gchar *>(bytes.constData());
    gsize inLeft = gsize(bytes.size());
    qsizetype done = 0;
    bool valid = true, flushed = false;
    while (valid && !flushed) {
        gchar *out = reinterpret_cast<gchar *>(text.data() + done);
        gsize outLeft = gsize(text.size() - done) * 2;
        // With the input used up, a last call writes what a stateful set
        // still holds.
        const bool last = inLeft == 0;
        const gsize result = last ? g_iconv(converter, nullptr, nullptr, &out, &outLeft)
                                  : g_iconv(converter, &in, &inLeft, &out, &outLeft);
        // Saved at once, before another call can change errno.
        const int error = errno;
        // outLeft counts bytes, two to a unit: 10 Latin-1 bytes start with 26 units (52 bytes),
        // leave 32 bytes, and done is 26 - 16 = 10.
        done = text.size() - qsizetype(outLeft / 2);
        if (result != gsize(-1)) {
            flushed = last;
        } else if (error == E2BIG) {
            // Only the room grows; in, inLeft and done keep their places, so the next round goes
            // on where this one stopped.
            text.resize(text.size() + std::max<qsizetype>(text.size() / 4, 4096));
        } else {
            // EILSEQ: bytes that are not of the set; EINVAL: a character cut
            // short at the end.
            valid = false;
        }
    }
    g_iconv_close(converter);
    if (!valid)
        return QString();
    text.resize(done);
    // Multibyte text leaves much unused: 300000 bytes of three-byte characters fill 100000 units,
    // and the 200016 spare ones exceed 25000 + 4096, so they are given back.
    if (text.capacity() - done > done / 4 + 4096)
        text.squeeze();
    // A mark at the start tells the byte order; it is no character of the text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.isNull())
        text = QLatin1String("");
    return text;
}
