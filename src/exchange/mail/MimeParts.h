#pragma once
// The parts of a mail message file (MIME), read by the MIME library: the main
// header and every leaf part in document order (the parts of multiparts,
// nested ones included; an attached message is one leaf). Header values come
// unfolded with their encoded words decoded; part contents come with their
// transfer encoding (base64, quoted-printable ...) undone, as bytes.
#include <QByteArray>
#include <QList>
#include <QString>

struct TMimeLeaf {
    QString Header;     // "Name: value" lines ending in CR LF
    QByteArray Content; // decoded bytes
    QByteArray Charset; // of the content type, empty when none is named
    QString FileName;   // as the part names it (any encoding undone), empty when none
};

struct TMimeMessage {
    QString Header;
    QList<TMimeLeaf> Parts;
};

// Reads a message; false (and nothing filled) when the bytes are no message.
bool ReadMimeMessage(const QByteArray &bytes, TMimeMessage &message);

// A header value (UTF-8) whose encoded words ("=?charset?B?...?=", also with
// a small encoding letter) are decoded.
QString DecodeMimeHeaderText(const QByteArray &value);

// The bytes read in the named character set; a null string when the system
// does not know it.
QString DecodeCharsetBytes(const QByteArray &bytes, const QByteArray &charset);
