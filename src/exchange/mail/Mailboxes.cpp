#include "exchange/mail/Mailboxes.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The start of one line and what the scan needs of it.
struct TLine {
    qint64 Start = 0;
    qint64 End = 0; // after its line break
    bool From = false;
    bool Empty = false;
    bool Deleted = false; // an X-Mozilla-Status header marking the message deleted
};

bool startsWithNoCase(const char *text, qint64 length, const char *prefix)
{
    const qint64 n = qint64(std::strlen(prefix));
    if (length < n)
        return false;
    for (qint64 i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Thunderbird's "X-Mozilla-Status: 0009": the hexadecimal flags, of which
// 0x0008 marks a message deleted (expunged) but still in the file.
bool deletedStatus(const char *text, qint64 length)
{
    static const char name[] = "X-Mozilla-Status:";
    if (!startsWithNoCase(text, length, name))
        return false;
    unsigned value = 0;
    int digits = 0;
    for (qint64 i = qint64(sizeof name) - 1; i < length && digits < 8; ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t') {
            if (digits > 0)
                break;
            continue;
        }
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        if (v < 0)
            break;
        value = value * 16 + unsigned(v);
        ++digits;
    }
    return digits > 0 && (value & 0x0008u) != 0;
}

// Reads the next line; false at the end. A line longer than the buffer is
// read on to its end, only its start looked at.
bool nextLine(QIODevice &file, qint64 &position, TLine &line)
{
    char buffer[4096];
    const qint64 n = file.readLine(buffer, sizeof buffer);
    if (n <= 0)
        return false;
    line.Start = position;
    position += n;
    line.From = n >= 5 && std::memcmp(buffer, "From ", 5) == 0;
    line.Empty = (n == 1 && buffer[0] == '\n') || (n == 2 && buffer[0] == '\r' && buffer[1] == '\n');
    line.Deleted = deletedStatus(buffer, n);
    bool ended = buffer[n - 1] == '\n';
    while (!ended) {
        const qint64 more = file.readLine(buffer, sizeof buffer);
        if (more <= 0)
            break;
        position += more;
        ended = buffer[more - 1] == '\n';
    }
    line.End = position;
    return true;
}

} // namespace

QList<TMboxMessage> ScanMailbox(QIODevice &file)
{
    QList<TMboxMessage> messages;
    qint64 position = file.pos();
    bool inMessage = false, inHeader = false, deleted = false;
    qint64 start = 0;
    // The line before: the start of the file counts as an empty line.
    bool previousEmpty = true;
    qint64 previousStart = position;
    auto close = [&](qint64 end) {
        // The empty line before the next "From " parts the messages.
        if (previousEmpty && previousStart >= start)
            end = previousStart;
        if (!deleted && end > start)
            messages.append({start, end});
    };
    TLine line;
    while (nextLine(file, position, line)) {
        if (line.From && previousEmpty) {
            if (inMessage)
                close(line.Start);
            inMessage = inHeader = true;
            deleted = false;
            start = line.End;
        } else if (inHeader) {
            if (line.Empty)
                inHeader = false;
            else
                deleted = deleted || line.Deleted;
        }
        previousEmpty = line.Empty;
        previousStart = line.Start;
    }
    if (inMessage)
        close(position);
    return messages;
}

bool LooksLikeMailbox(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "From ";
}

bool IsMaildirFolder(const QString &dir)
{
    const QFileInfo cur(dir + QStringLiteral("/cur"));
    return cur.isDir() && !cur.isSymLink();
}

QString MaildirUniqueName(const QString &fileName)
{
    const qsizetype colon = fileName.indexOf(u':');
    return colon < 0 ? fileName : fileName.left(colon);
}

QString MaildirFlags(const QString &fileName)
{
    const qsizetype info = fileName.indexOf(QLatin1String(":2,"));
    return info < 0 ? QString() : fileName.mid(info + 3);
}

QString WithMaildirFlag(const QString &fileName, QChar flag)
{
    QString flags = MaildirFlags(fileName);
    if (flags.contains(flag))
        return fileName;
    flags += flag;
    std::sort(flags.begin(), flags.end());
    return MaildirUniqueName(fileName) + QStringLiteral(":2,") + flags;
}
