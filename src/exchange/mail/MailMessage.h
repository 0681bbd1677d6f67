#pragma once
// Mail message files (MIME): which part of a message is its body, what the
// other parts are (their component type, format, extension and name), and the
// decoded parts written to temporary files for the mail import.
#include "core/ServiceTypes.h"
#include "registries/references/ReferenceFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What a part's header says it is.
struct TMimePartKind {
    TComponentType Type = ctBinary;
    int Format = 0;
    QString Ext;  // upper case, letters and digits only
    QString Name; // lower case, no folders; empty when the part names no file
};

// Classifies a part by its header (Content-Type, tested in a fixed order);
// FileName is the name the part gives its file (empty: read from the
// header's "filename=" or "name=").
TMimePartKind MimePartKind(const QString &Header, const QString &FileName = QString());
// The file name that the upper-cased header gives after "FILENAME=" (else
// "NAME="), blanks and quotes trimmed, cut at a line break, quote or ";".
QString MimeFileName(const QString &UpperHeader);
// A part's file name made safe: the last path element only, "." and ".."
// refused (empty), "?" as "-" and characters not allowed in file names
// replaced in the name, the extension reduced to letters and digits.
QString SafePartFileName(const QString &fileName);

// The text of a decoded part: read in its charset when the system knows it,
// else in the ANSI code page.
QString DecodePartText(const QByteArray &bytes, const QByteArray &charset);
// A plain text of a message as the page of its element shows it: every "&",
// "<" and ">" escaped (an entity written in the text shows as written), each line end (CR LF, LF or a lone CR) a
// "<br>", so that every line of the text is a line of the page. The body
// form of a plain text part is this too.
QString PlainMailTextToHTML(QString Text);

// The largest mail message file and the largest decoded part of a message
// that the mail import takes; a larger message is refused whole, a larger
// part is left out of its message. Both are named in the refusal.
struct TMailLimits {
    qint64 Message = 250'000'000;
    qint64 Part = 150'000'000;
};
extern TMailLimits MailLimits;
// The most parts of a message (besides its body) that become components.
inline constexpr int MaxMailAttachments = 100;

// "This mail message is larger than 250 MB, the most that can be imported"
// and the like, when the file is above the limit; empty when it is not.
QString MailMessageTooLarge(const QString &File, qint64 Size);

// A decoded part other than the body, kept in a temporary file.
struct TMailAttachment {
    TMimePartKind Kind;
    QString File;
    qint64 Size = 0;
};

// Reads a message (the file's bytes). Reference gets the main header's fields
// (ParseMailHeaders); Body the chosen body part, decoded: a text part as
// PlainMailTextToHTML gives it, an HTML part with non-ASCII characters as
// entities and passed through the HTML filter. With Decode the other parts
// (up to MaxMailAttachments) are decoded into temporary files of TempFolder
// ("MIMEMsg<i>.<ext>", a text part in its body form) and listed in
// Attachments; a part above the part limit is reported and left out. For a
// text part the limit also counts its body form, which is built a piece at a
// time and given up once it passes the limit: such a part is reported ("...
// larger than 150 MB as HTML ...") and left out, and as the likely body it
// gives way to the next likely part. Without Decode only parts up to the
// first likely body are looked at, and large parts are passed over silently.
// False when the bytes are no message.
bool ParseMailMessage(const QByteArray &Text, bool Decode, TReference &Reference, QString &Body,
                      QList<TMailAttachment> *Attachments = nullptr, const QString &TempFolder = QString());
// The same for a message file, read where it lies: its parts are decoded
// straight into their files, so that memory does not grow with the size of
// the attachments. A file above the message limit is no message here (the
// caller refuses it first).
bool ParseMailFile(const QString &File, bool Decode, TReference &Reference, QString &Body,
                   QList<TMailAttachment> *Attachments = nullptr, const QString &TempFolder = QString());
// The same for a message held as 8-bit text in the ANSI code page.
bool ParseMailMessage(const QString &Text, bool Decode, TReference &Reference, QString &Body);
