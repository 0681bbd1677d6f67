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
#include "platform/FileStream.h"
#include "platform/SafeWrite.h"

#include <QFile>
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


bool isTextKind(const TMimePartKind &kind)
{
    return kind.Ext == QLatin1String("TXT") || kind.Ext == QLatin1String("HTM");
}

// The text of a part's content, which is let go once it is read, so that the
// bytes and the text are not held beside what is built from the text.
QString takePartText(QByteArray &&content, const QByteArray &charset)
{
    const QByteArray bytes = std::move(content);
    return DecodePartText(bytes, charset);
}

enum class TFormResult { Built, TooLarge, Failed };

// The body form of a text (a plain text as PlainTextToHTML gives it, each of
// its line ends - CR LF, LF or a lone CR - a "<br>"; an HTML text with
// non-ASCII characters as entities), built a piece at a time, each piece
// handed to take (false: stop). The line ends of a plain text are made one LF
// each first, in the text itself. False when take stopped it.
template <class Take>
bool eachFormPiece(QString &text, bool plain, Take take)
{
    constexpr qsizetype Piece = qsizetype(1) << 16;
    if (plain) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
    }
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = TextToHTMLCut(text, at + Piece);
        QString piece = text.mid(at, end - at);
        if (plain)
            piece = PlainTextToHTML(piece);
        else
            piece = ToNumericEntities(piece);
        if (!take(piece))
            return false;
        at = end;
    }
    return true;
}

// The body form of a text part, each piece handed to take (false: stop,
// Failed). The form is ASCII, a byte to a character; once it passes the part
// limit nothing more is built (TooLarge), so that the form never holds more
// than the limit.
template <class Take>
TFormResult buildBodyForm(QString &text, const TMimePartKind &kind, Take take)
{
    qint64 built = 0;
    TFormResult result = TFormResult::Built;
    eachFormPiece(text, kind.Ext == QLatin1String("TXT"), [&](const QString &piece) {
        built += piece.size();
        if (built > MailLimits.Part)
            result = TFormResult::TooLarge;
        else if (!take(piece))
            result = TFormResult::Failed;
        return result == TFormResult::Built;
    });
    return result;
}

// The fitting part of the highest score, the first of equals; -1 when no
// part fits.
int bestPart(const QList<int> &scores, const QList<bool> &fits)
{
    int best = -1;
    for (int i = 0; i < scores.size(); ++i)
        if (fits[i] && (best < 0 || scores[i] > scores[best]))
            best = i;
    return best;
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

QString DecodePartText(const QByteArray &bytes, const QByteArray &charset)
{
    const QString text = DecodeCharsetBytes(bytes, charset);
    return text.isNull() ? AnsiToString(bytes) : text;
}

QString PlainMailTextToHTML(QString Text)
{
    QString html;
    eachFormPiece(Text, true, [&html](const QString &piece) {
        html += piece;
        return true;
    });
    return html;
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

// The message for a part above the part limit: its decoded size, or the size
// of its body form (asHtml).
QString partTooLarge(int number, const TMimeLeaf &leaf, bool asHtml = false)
{
    return QStringLiteral("This part of the mail message is larger than ") + FormatByteSize(double(MailLimits.Part))
           + (asHtml ? QStringLiteral(" as HTML") : QString()) + QStringLiteral(", the most that can be imported")
           + CRLF + QStringLiteral("Part: #") + QString::number(number)
           + (leaf.FileName.isEmpty() ? QString() : QStringLiteral(" ") + leaf.FileName) + CRLF
           + QStringLiteral("Size: ") + FormatByteSize(double(leaf.Size));
}

// A decoded part in its temporary file: text parts in their body form, a
// piece at a time, others with their bytes, written straight from the
// message. A text part whose form passes the part limit is left out (said
// with Decode's message); nothing is left of a part that is not written.
bool writePart(const TMimeMessage &message, int i, const TMimePartKind &kind, const QString &file)
{
    const TMimeLeaf &leaf = message.Parts[i];
    if (!isTextKind(kind)) {
        if (message.WriteContent(i, file))
            return true;
        ErrorMsg(QStringLiteral("Error writing to file:") + CRLF + file);
        return false;
    }
    TFormResult result = TFormResult::Failed;
    try {
        QString text = takePartText(message.Content(i), leaf.Charset);
        TFileStream out(file, fmCreate);
        result = buildBodyForm(text, kind, [&](const QString &piece) {
            out.WriteBytes(StringToAnsi(piece));
            return true;
        });
    } catch (const std::exception &e) {
        QFile::remove(file);
        ErrorMsgExc(QStringLiteral("Error writing to file:") + CRLF + file, &e);
        return false;
    }
    if (result == TFormResult::Built)
        return true;
    QFile::remove(file);
    ErrorMsg(partTooLarge(i + 1, leaf, true));
    return false;
}

bool parseMail(const TMimeMessage &message, bool Decode, TReference &Reference, QString &Body,
               QList<TMailAttachment> *Attachments, const QString &TempFolder)
{
    const int count = int(message.Parts.size());
    QList<TMimePartKind> kinds;
    QList<bool> fits;
    QList<int> scores;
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
        scores.append(score);
        const int best = bestPart(scores, fits);
        const int number = i + 1;
        if (!Decode && (kind.Ext == QLatin1String("HTM") || (kind.Ext == QLatin1String("TXT") && number >= 5)
                        || (number >= 6 && best >= 0 && scores[best] > 50)))
            break;
    }
    // The body is the fitting part of the best score (the first of equals);
    // a text part whose body form passes the part limit gives way to the next.
    int bodyIndex = -1;
    for (int i = bestPart(scores, fits); i >= 0; i = bestPart(scores, fits)) {
        const TMimeLeaf &leaf = message.Parts[i];
        if (!isTextKind(kinds[i])) {
            Body = DecodePartText(message.Content(i), leaf.Charset);
            bodyIndex = i;
            break;
        }
        Body.clear();
        QString text = takePartText(message.Content(i), leaf.Charset);
        const TFormResult result = buildBodyForm(text, kinds[i], [&](const QString &piece) {
            Body += piece;
            return true;
        });
        if (result == TFormResult::Built) {
            bodyIndex = i;
            break;
        }
        Body = QString();
        fits[i] = false;
        if (Decode)
            ErrorMsg(partTooLarge(i + 1, leaf, true));
    }
    if (bodyIndex >= 0 && kinds[bodyIndex].Ext != QLatin1String("TXT")) {
        // An HTML body from outside is stripped of scripts and active content.
        QString filtered;
        Services().Exchange().FilterHTML(Body, QStringLiteral("BSI"), filtered);
        Body = filtered;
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
