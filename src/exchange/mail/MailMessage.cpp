#include "exchange/mail/MailMessage.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/Files.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "exchange/mail/MailText.h"
#include "exchange/mail/MimeParts.h"
#include "platform/AnsiCodec.h"
#include "platform/SafeWrite.h"

#include <QFileInfo>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Letters and digits of an extension, upper case.
QString safeExt(const QString &ext)
{
    QString out;
    for (QChar c : ext)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out += c.toUpper();
    return out;
}

// The text of a decoded part: its charset when the system knows it, else the
// ANSI code page.
QString partText(const QByteArray &content, const QByteArray &charset)
{
    const QString text = DecodeCharsetBytes(content, charset);
    return text.isNull() ? AnsiToString(content) : text;
}

bool isTextKind(const TMimePartKind &kind)
{
    return kind.Ext == QLatin1String("TXT") || kind.Ext == QLatin1String("HTM");
}

// The body form of a text part: a plain text escaped as HTML, an HTML text
// with non-ASCII characters as entities.
QString bodyForm(const QByteArray &content, const QByteArray &charset, const TMimePartKind &kind)
{
    QString text = partText(content, charset);
    if (kind.Ext == QLatin1String("TXT"))
        TextToHTML(text);
    else if (kind.Ext == QLatin1String("HTM"))
        text = ToNumericEntities(text);
    return text;
}

} // namespace

QString MimeFileName(const QString &UpperHeader)
{
    qsizetype at = UpperHeader.indexOf(QLatin1String("FILENAME="));
    qsizetype len = 9;
    if (at < 0) {
        at = UpperHeader.indexOf(QLatin1String("NAME="));
        len = 5;
    }
    if (at < 0)
        return QString();
    QString value = UpperHeader.mid(at + len);
    auto trimQuotes = [](QString s) {
        while (!s.isEmpty() && (s.front() == u' ' || s.front() == u'"'))
            s.remove(0, 1);
        while (!s.isEmpty() && (s.back() == u' ' || s.back() == u'"'))
            s.chop(1);
        return s;
    };
    value = trimQuotes(value);
    qsizetype end = value.size();
    for (QChar stop : {u'\r', u'\n', u'"', u';'}) {
        const qsizetype i = value.indexOf(stop);
        if (i >= 0 && i < end)
            end = i;
    }
    return value.left(end).trimmed();
}

QString SafePartFileName(const QString &fileName)
{
    QString name = fileName;
    name.replace(u'\\', u'/');
    name = name.mid(name.lastIndexOf(u'/') + 1).trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    // The name part made valid; the extension keeps letters and digits.
    const qsizetype dot = name.lastIndexOf(u'.');
    QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? safeExt(name.mid(dot + 1)) : QString();
    base.replace(u'?', u'-');
    MakeValidFileName(base);
    return ext.isEmpty() ? base : base + u'.' + ext;
}

TMimePartKind MimePartKind(const QString &Header, const QString &FileName)
{
    const QString upper = UpperCase(Header);
    TMimePartKind kind;
    auto has = [&](const char *s) { return upper.contains(QLatin1String(s)); };
    const QString file = SafePartFileName(FileName.isEmpty() ? MimeFileName(upper) : FileName);
    const qsizetype dot = file.lastIndexOf(u'.');
    const QString fileExt = dot >= 0 ? safeExt(file.mid(dot + 1)) : QString();
    const QString fileBase = dot >= 0 ? file.left(dot) : file;
    auto orFileExt = [&](const char *fallback) { return fileExt.isEmpty() ? QString::fromLatin1(fallback) : fileExt; };

    if (has("CONTENT-TYPE: TEXT/PLAIN")) {
        kind = {ctBinary, 3, orFileExt("TXT"), {}};
    } else if (has("CONTENT-TYPE: TEXT/HTML")) {
        kind = {ctBinary, 0, orFileExt("HTM"), {}};
    } else if (has("CONTENT-TYPE: IMAGE/JP")) {
        kind = {ctImage, 2, QStringLiteral("JPG"), {}};
    } else if (has("CONTENT-TYPE: IMAGE/GIF")) {
        kind = {ctImage, 1, QStringLiteral("GIF"), {}};
    } else if (has("CONTENT-TYPE: IMAGE/BMP")) {
        kind = {ctImage, 0, QStringLiteral("BMP"), {}};
    } else if (has("CONTENT-TYPE: IMAGE/PNG") || has("CONTENT-TYPE: IMAGE/X-PNG")) {
        kind = {ctImage, 5, QStringLiteral("PNG"), {}};
    } else if (has("CONTENT-TYPE: IMAGE/TIF")) {
        kind = {ctImage, 6, QStringLiteral("TIF"), {}};
    } else if (has("CONTENT-TYPE: IMAGE/X-ICON")) {
        kind = {ctImage, 3, QStringLiteral("ICO"), {}};
    } else if (has("CONTENT-TYPE: AUDIO/")) {
        kind = {ctSound, 0, orFileExt("BIN"), {}};
    } else if (has("CONTENT-TYPE: VIDEO/")) {
        kind = {ctVideo, 0, orFileExt("BIN"), {}};
    } else if (has("CONTENT-TYPE: APPLICATION/PDF")) {
        kind = {ctBinary, 0, QStringLiteral("PDF"), {}};
    } else if (has("CONTENT-TYPE: APPLICATION")) {
        kind = {ctBinary, 0, orFileExt("BIN"), {}};
        if (kind.Ext == QLatin1String("EML")) {
            kind.Type = ctText;
            kind.Format = 2;
        }
    } else {
        kind = {ctBinary, 0, QStringLiteral("BIN"), {}};
    }
    if (!file.isEmpty())
        kind.Name = fileBase.toLower();
    return kind;
}

int MimeTextScore(const QString &Body)
{
    if (Body.size() > 2000)
        return 55;
    QString s = Body;
    ReplaceAllText(s, QStringLiteral("<br>"), QString());
    s.remove(CRLF);
    const int n = int(s.size());
    return 62 * n / (n + 13);
}

TMailLimits MailLimits;

QString MailMessageTooLarge(const QString &File, qint64 Size)
{
    if (Size <= MailLimits.Message)
        return QString();
    return QStringLiteral("This mail message is larger than ") + FormatByteSize(double(MailLimits.Message))
           + QStringLiteral(", the most that can be imported") + CRLF + QStringLiteral("File: ") + File + CRLF
           + QStringLiteral("Size: ") + FormatByteSize(double(Size));
}

namespace {

QString partTooLarge(int number, const TMimeLeaf &leaf)
{
    return QStringLiteral("This part of the mail message is larger than ") + FormatByteSize(double(MailLimits.Part))
           + QStringLiteral(", the most that can be imported") + CRLF + QStringLiteral("Part: #")
           + QString::number(number) + (leaf.FileName.isEmpty() ? QString() : QStringLiteral(" ") + leaf.FileName)
           + CRLF + QStringLiteral("Size: ") + FormatByteSize(double(leaf.Size));
}

// A decoded part in its temporary file: text parts as the program reads
// texts, others with their bytes, written straight from the message.
bool writePart(const TMimeMessage &message, int i, const TMimePartKind &kind, const QString &file)
{
    const TMimeLeaf &leaf = message.Parts[i];
    if (!isTextKind(kind)) {
        if (message.WriteContent(i, file))
            return true;
        ErrorMsg(QStringLiteral("Error writing to file:") + CRLF + file);
        return false;
    }
    try {
        RewriteFile(file, StringToAnsi(bodyForm(message.Content(i), leaf.Charset, kind)));
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error writing to file:") + CRLF + file, &e);
        return false;
    }
}

bool parseMail(const TMimeMessage &message, bool Decode, TReference &Reference, QString &Body,
               QList<TMailAttachment> *Attachments, const QString &TempFolder)
{
    const int count = int(message.Parts.size());
    QList<TMimePartKind> kinds;
    QList<bool> fits;
    int best = 0, bodyIndex = -1;
    for (int i = 0; i < count; ++i) {
        const TMimeLeaf &leaf = message.Parts[i];
        TMimePartKind kind = MimePartKind(leaf.Header, leaf.FileName);
        fits.append(leaf.Size <= MailLimits.Part);
        if (!fits.last() && Decode)
            ErrorMsg(partTooLarge(i + 1, leaf));
        int score = 5;
        if (kind.Ext.isEmpty()) {
            kind.Ext = QStringLiteral("BIN");
            score = 3;
        } else if (kind.Ext == QLatin1String("TXT")) {
            score = 56;
        } else if (kind.Ext == QLatin1String("HTM")) {
            score = 72;
        }
        kinds.append(kind);
        if (fits.last() && score > best) {
            best = score;
            bodyIndex = i;
        }
        const int number = i + 1;
        if (!Decode && (kind.Ext == QLatin1String("HTM") || (kind.Ext == QLatin1String("TXT") && number >= 5)
                        || (number >= 6 && best > 50)))
            break;
    }
    if (bodyIndex >= 0) {
        const TMimeLeaf &leaf = message.Parts[bodyIndex];
        const QByteArray content = message.Content(bodyIndex);
        Body = isTextKind(kinds[bodyIndex]) ? bodyForm(content, leaf.Charset, kinds[bodyIndex])
                                            : partText(content, leaf.Charset);
        if (kinds[bodyIndex].Ext != QLatin1String("TXT")) {
            // An HTML body from outside is stripped of scripts and active content.
            QString filtered;
            Services().Exchange().FilterHTML(Body, QStringLiteral("BSI"), filtered);
            Body = filtered;
        }
    }
    if (ProgressBox)
        ProgressBox->MsgExtra(QString(), QString());

    if (Decode && Attachments) {
        for (int i = 0; i < int(kinds.size()) && Attachments->size() < MaxMailAttachments; ++i) {
            if (i == bodyIndex || !fits[i])
                continue;
            // Each file gets a name of its own: no search of the folder.
            const QString file = TempFolder + QStringLiteral("/MIMEMsg") + QString::number(i + 1) + u'.' + kinds[i].Ext;
            try {
                if (ProgressBox && message.Parts[i].Size > 500000)
                    ProgressBox->Msg(QStringLiteral("Decoding file: ") + file);
                if (!writePart(message, i, kinds[i], file))
                    continue;
                Attachments->append({kinds[i], file, QFileInfo(file).size()});
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Error decoding MIME message part") + CRLF + file, &e);
            }
        }
    }
    ParseMailHeaders(message.Header, Reference);
    return true;
}

} // namespace

bool ParseMailMessage(const QByteArray &Text, bool Decode, TReference &Reference, QString &Body,
                      QList<TMailAttachment> *Attachments, const QString &TempFolder)
{
    Body.clear();
    TMimeMessage message;
    return message.Read(Text) && parseMail(message, Decode, Reference, Body, Attachments, TempFolder);
}

bool ParseMailFile(const QString &File, bool Decode, TReference &Reference, QString &Body,
                   QList<TMailAttachment> *Attachments, const QString &TempFolder)
{
    Body.clear();
    if (QFileInfo(File).size() > MailLimits.Message)
        return false;
    TMimeMessage message;
    return message.ReadFile(File) && parseMail(message, Decode, Reference, Body, Attachments, TempFolder);
}

bool ParseMailMessage(const QString &Text, bool Decode, TReference &Reference, QString &Body)
{
    return ParseMailMessage(StringToAnsi(Text), Decode, Reference, Body);
}
