#pragma once
// The texts of the mails the element window sends: the form of the mail by
// the selection, the subject, the footer with the sender's identification and
// the reference block, reply quoting, the note left in the element's comment,
// the picture mail, and the title of a pasted e-mail.
#include "platform/DateTime.h"

#include <QString>
#include <cstdint>

enum TMailType : uint8_t {
    mailElement,
    mailAttachment,
    mailResponse,
    mailFAQ,
    mailHTML,
    mailQA,
    mailTexts,
    mailYouTube,
};

// The form a mail takes by the length of the selection: below 3 characters a
// reply becomes an element mail; from 3 on an element mail asks first whether
// to reply (AskReply).
TMailType MailTypeForSelection(TMailType Type, int SelectionLength, bool &AskReply);

// One line: line breaks and other control characters become blanks.
QString OneLineSubject(const QString &Subject);
// The subject of a mailed element: the reference subject on one line, cut to
// 80 characters, + " [Quorvalen " + collection + "#" + element + "]".
QString MailSubject(const QString &Subject, const QString &Collection, int Element);
// Every line of the text begins with ">>>".
QString QuoteLines(const QString &Text);
// "Attachments:" and the listed files (when there are any), then
// "Sender ID: " + author and the reference block.
QString MailFooter(const QString &AttachmentList, const QString &Author, const QString &ReferenceBlock);
// The whole text of a mail of the type.
QString MailText(TMailType Type, const QString &Body, const QString &Selection, bool Quote,
                 const QString &ShareText, const QString &Footer);
// The note prepended to the element's comment after a mail went out.
QString MailComment(TDateTime When, const QString &Address, const QString &Subject, const QString &Text);
// A picture of SizeBytes sent with at most MaxKB kilobytes is recompressed
// unless MaxKB is at least 90 % of its size.
bool PictureMustBeCompressed(qint64 SizeBytes, int MaxKB);
// The text of a picture mail (Compression empty when the picture went as it
// is).
QString PictureMailText(const QString &Name, const QString &Author, qint64 Size, const QString &Compression,
                        TDateTime When, const QString &FileDate, const QString &Collection, const QString &Software);
// "old->new (saving%)" of a recompressed picture.
QString CompressionText(qint64 OldSize, qint64 NewSize);
// The title of a pasted e-mail: Sender (at most 20 characters) + " (" +
// Subject + ")".
QString EMailTitle(const QString &Text);
