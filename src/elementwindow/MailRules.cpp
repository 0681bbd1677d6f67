/*
 * Builds the strings of outgoing mails, the note kept about them and the title of a pasted e-mail,
 * all from plain arguments. No result depends on an earlier call; the pieces fit together through
 * parameters instead. The footer from MailFooter closes whatever MailText assembles for the mail
 * type, and the string from CompressionText has the form that PictureMailText prints on its
 * compression line. Lines are joined with CRLF throughout, while subjects and titles are reduced
 * to a single line.
 */
#include "elementwindow/MailRules.h"

#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "registries/references/ReferenceFormat.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString withoutBracketed(QString s)
{
    // A match ends at the first closing bracket, so nested brackets are not paired: "[a[b]c]"
    // loses "[a[b]" and keeps "c]".
    static const QRegularExpression bracketed(QStringLiteral("\\[[^\\]]*\\]"));
    return s.remove(bracketed);
}

} // namespace

TMailType MailTypeForSelection(TMailType Type, int SelectionLength, bool &AskReply)
{
    AskReply = false;
    if (SelectionLength < 3)
        return Type == mailResponse ? mailElement : Type;
    AskReply = Type == mailElement;
    return Type;
}

QString OneLineSubject(const QString &Subject)
{
    QString s = Subject;
    for (QChar &c : s)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = u' ';
    return s;
}

QString MailSubject(const QString &Subject, const QString &Collection, int Element)
{
    // The cut comes before the suffix is added, so a long subject can never push out the
    // collection and element number.
    return OneLineSubject(Subject).left(80) + QStringLiteral(" [Quorvalen ") + OneLineSubject(Collection) + u'#'
           + QString::number(Element) + u']';
}

QString QuoteLines(const QString &Text)
{
    QString s = Text;
    // CRLF is folded to a bare line feed first, otherwise each split line would keep a trailing
    // carriage return. Empty text still yields one line, ">>>".
    s.replace(CRLF, QStringLiteral("\n"));
    QStringList lines = s.split(u'\n');
    for (QString &line : lines)
        line.prepend(QStringLiteral(">>>"));
    return lines.join(CRLF);
}

QString MailFooter(const QString &AttachmentList, const QString &Author, const QString &ReferenceBlock)
{
    QString footer;
    if (!AttachmentList.isEmpty())
        footer = QStringLiteral("Attachments:") + CRLF + AttachmentList + CRLF;
    return footer + CRLF + QStringLiteral("Sender ID: ") + Author + CRLF + ReferenceBlock;
}

QString MailText(TMailType Type, const QString &Body, const QString &Selection, bool Quote, const QString &ShareText,
                 const QString &Footer)
{
    switch (Type) {
    case mailAttachment: return Footer;
    case mailResponse: return (Quote ? QuoteLines(Selection) : Selection) + CRLF + CRLF + Footer;
    case mailYouTube: return ShareText + CRLF + Footer;
    // Element, FAQ, HTML, QA and texts mails all end here; Selection, Quote and ShareText do not
    // affect them.
    default: return Body + CRLF + Footer;
    }
}

QString MailComment(TDateTime When, const QString &Address, const QString &Subject, const QString &Text)
{
    // Whitespace is collapsed before the cut, so line breaks and runs of blanks neither split the
    // note's text line nor use up its 100 characters.
    QString text = Text.simplified();
    text = ShortenString(text, 100);
    return QStringLiteral("Mail sent on ") + FormatDateTime(QStringLiteral("mmm dd, yyyy, hh:nn"), When) + CRLF
           + QStringLiteral("    To: ") + Address + CRLF + QStringLiteral("    Subject: ") + Subject + CRLF
           + QStringLiteral("    Text: ") + text;
}

bool PictureMustBeCompressed(qint64 SizeBytes, int MaxKB)
{
    // With MaxKB 900 the limit is 921600 bytes: a picture of 1000000 bytes goes as it is (0.9 of
    // it is 900000), one of 1100000 is recompressed (990000).
    return double(MaxKB) * 1024 < 0.9 * double(SizeBytes);
}

QString CompressionText(qint64 OldSize, qint64 NewSize)
{
    // An old size of zero gives 0 instead of a division by zero. 2000 to 500 bytes gives 75; a
    // picture that grew gives a negative saving.
    const double saving = OldSize > 0 ? 100.0 * double(OldSize - NewSize) / double(OldSize) : 0;
    return FormatByteSize(double(OldSize)) + QStringLiteral("->") + FormatByteSize(double(NewSize))
           + QStringLiteral(" (") + FormatFloat(QStringLiteral("0.##"), saving) + QStringLiteral("%)");
}

QString PictureMailText(const QString &Name, const QString &Author, qint64 Size, const QString &Compression,
                        TDateTime When, const QString &FileDate, const QString &Collection, const QString &Software)
{
    QString t = QStringLiteral("Please see the attachment") + CRLF + QStringLiteral("It contains a picture named")
                + u' ' + u'"' + Name + u'"' + CRLF + CRLF + QStringLiteral("Sender ID: ") + Author + CRLF + CRLF
                + QString(50, u'=') + CRLF + QStringLiteral("#Picture: ") + Name + CRLF + QStringLiteral("#Size: ")
                + FormatByteSize(double(Size)) + CRLF;
    if (!Compression.isEmpty())
        t += QStringLiteral("#Compression: ") + Compression + CRLF;
    t += QStringLiteral("#Date: ") + FormatDateTimeLong(When) + CRLF + QStringLiteral("#File date: ") + FileDate + CRLF
         + QStringLiteral("#Collection: ") + Collection + CRLF + QStringLiteral("#Software: ") + Software;
    return t;
}

QString EMailTitle(const QString &Text)
{
    QString sender = ExtractReferenceField(Text, QStringLiteral("From:"));
    if (sender.isEmpty())
        sender = ExtractReferenceField(Text, QStringLiteral("mailto:"));
    QString subject = ExtractReferenceField(Text, QStringLiteral("Subject:"));
    // Bracketed parts of the subject are given up only when it is too long; the sender below loses
    // them at any length.
    if (subject.size() > 155)
        subject = withoutBracketed(subject);
    TrimCharSet(subject, TCharSet{u' ', u',', u'-', u'.', u';'}, true, true);
    ShortenAndTrim(subject, 155);
    sender = ShortenString(withoutBracketed(sender).trimmed(), 20);
    QString title = sender + QStringLiteral(" (") + subject + u')';
    OneLineSpaces(title);
    return title;
}
