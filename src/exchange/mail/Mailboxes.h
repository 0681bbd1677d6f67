#pragma once
// The two forms in which desktop mail programs keep their folders on disk.
//
// A mailbox file (mbox) holds a folder's messages one after another, each
// after a line that begins "From " at the start of the file or after an empty
// line. It is read a line at a time, never whole, and never written.
//
// A Maildir folder is a directory whose cur/ and new/ directories hold one
// file a message. A file's name is a unique part, then ":2," and the
// message's flags in ASCII order (cur/ only); the flag T marks a message
// deleted until the mail program removes it.
#include <QList>
#include <QString>

class QIODevice;

// One message of a mailbox file: its bytes [Start, End), after its "From "
// line and without the empty line that parts it from the next.
struct TMboxMessage {
    qint64 Start = 0;
    qint64 End = 0;
    bool operator==(const TMboxMessage &) const = default;
};

// The messages of a mailbox file, read from the device's current position to
// its end. Bytes before the first "From " line belong to no message; an empty
// message is left out, and so is one that Thunderbird marks as deleted (its
// header X-Mozilla-Status has the bit 0x0008) until it compacts the file.
QList<TMboxMessage> ScanMailbox(QIODevice &file);
// True when the file starts like a mailbox file (with "From ").
bool LooksLikeMailbox(const QString &file);

// True when the directory is a Maildir folder (it has cur/ and new/, or cur/
// alone as Thunderbird keeps them).
bool IsMaildirFolder(const QString &dir);
// The unique part of a Maildir file name (the name up to its first ":").
QString MaildirUniqueName(const QString &fileName);
// The flags of a Maildir file name (after ":2,"); empty when none.
QString MaildirFlags(const QString &fileName);
// The name with one more flag (unique part, ":2," and the flags in ASCII
// order); the name as it is when the flag is there already.
QString WithMaildirFlag(const QString &fileName, QChar flag);
