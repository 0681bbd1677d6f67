#pragma once
// The parts of a mail message file (MIME), read by the MIME library: the main
// header and every leaf part in document order (the parts of multiparts,
// nested ones included; an attached message is one leaf). Header values come
// unfolded with their encoded words decoded; part contents come with their
// transfer encoding (base64, quoted-printable ...) undone, as bytes.
//
// A part's content is decoded only when it is asked for, into memory or
// straight into a file, so that a large attachment of a message read from a
// file is never held in memory whole.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

// One address of a header: the name shown (empty when none) and the address.
struct TMimeMailbox {
    QString Name;
    QString Address;
};

struct TMimeLeaf {
    QString Header;     // "Name: value" lines ending in CR LF
    QByteArray Charset; // of the content type, empty when none is named
    QString FileName;   // as the part names it (any encoding undone), empty when none
    qint64 Size = 0;    // of the decoded content
};

class TMimeMessage {
public:
    TMimeMessage();
    ~TMimeMessage();
    TMimeMessage(const TMimeMessage &) = delete;
    TMimeMessage &operator=(const TMimeMessage &) = delete;

    // Reads a message from its bytes or from its file; false (and nothing
    // read) when they hold no message.
    bool Read(const QByteArray &bytes);
    bool ReadFile(const QString &path);
    // The message that lies in the bytes [start, end) of a file (one message
    // of a mailbox file).
    bool ReadFileRange(const QString &path, qint64 start, qint64 end);

    QString Header;
    // The main header as the library reads it: the subject, the addresses
    // (the members of a group listed one by one) and the date in local time
    // (invalid when the message gives none that can be read).
    QString Subject;
    QList<TMimeMailbox> From, ReplyTo, To, Cc;
    QDateTime Date;
    // The leaves that carry something (empty parts and parts of a bare line
    // break are left out).
    QList<TMimeLeaf> Parts;

    // The decoded content of a part.
    QByteArray Content(int part) const;
    // Writes the decoded content of a part to a new file; false (and no file
    // left) when it cannot be written.
    bool WriteContent(int part, const QString &file) const;

private:
    // Parses the stream (a GMimeStream, whose reference it takes over).
    bool take(void *stream);
    struct TParsed;
    std::unique_ptr<TParsed> F;
};

// The bytes read in the named character set, without a byte-order mark at
// the start; a null string when the system does not know the set or the bytes
// are not of it (a character cut short at the end included).
QString DecodeCharsetBytes(const QByteArray &bytes, const QByteArray &charset);
