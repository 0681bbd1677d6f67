// Mail: message files read by the MIME reader, from their bytes and from
// their file alike, their parts written only inside the folder given and
// listed with their sizes; mailbox files split into their messages, each
// read where it lies as from its own bytes; and the mail text routines over
// any text.
#include "fuzz/targets/TargetKit.h"

#include "core/Scopes.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "exchange/ExchangeServices.h"
#include "exchange/mail/LocalMailStore.h"
#include "exchange/mail/MailMessage.h"
#include "exchange/mail/Mailboxes.h"
#include "exchange/mail/MimeParts.h"
#include "exchange/mail/MailText.h"
#include "platform/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// What one parse gave; the same message is parsed twice and the two results are compared field by
// field.
struct TParsed {
    bool Ok = false;
    TReference Reference;
    QString Body;
    QList<TMailAttachment> Parts;
};

// A file that can't be opened gives no bytes, the same as one of no length.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Checks the listed parts against the folder in both directions: each listed file must exist there
// with the size given, and each file there must be listed. It needs a folder that holds nothing
// but the parts of this one parse.
void expectParts(const TParsed &parsed, const QString &folder)
{
    EXPECT_LE(parsed.Parts.size(), MaxMailAttachments);
    QStringList listed;
    for (const TMailAttachment &part : parsed.Parts) {
        const QFileInfo info(part.File);
        // The parent folder must be equal to the one given, so a part in a subfolder fails as well
        // as one outside.
        EXPECT_EQ(info.absolutePath(), QFileInfo(folder).absoluteFilePath()) << part.File.toStdString();
        EXPECT_TRUE(info.isFile()) << part.File.toStdString();
        EXPECT_EQ(info.size(), part.Size) << part.File.toStdString();
        // A text part is kept in its body form (escaped as HTML, other
        // characters as numeric entities): the limit counts that form.
        EXPECT_LE(part.Size, MailLimits.Part) << part.File.toStdString();
        listed << info.fileName();
    }
    // Both lists are in name order, so the order of the parts doesn't matter. Two parts that share
    // a file would make this list the longer one and fail.
    listed.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), listed)
        << "files written that are not listed";
}

// The lowest bit of the choice turns decoding on and the next one sets the small limits, so a
// choice of 3 does both.
void runMime(const QByteArray &input)
{
    QByteArray message;
    const uint8_t choice = TakeChoice(input, message);
    const bool decode = choice & 1;
    // Small limits let the inputs reach the refusals.
    TValueScope<TMailLimits> limits(MailLimits, choice & 2 ? TMailLimits{4000, 300} : MailLimits);
    TQVExchangeServices exchange;
    // The parsers run with this local service in place. The old one goes back as soon as both are
    // done, before the local object ends and leaves a dangling pointer.
    TExchangeServices *old = Services().SetExchange(&exchange);
    const QString scratch = FuzzScratchFolder();
    // Each parse gets its own folder, so both may use the same file names and each folder can be
    // checked on its own.
    const QString fromBytes = scratch + QStringLiteral("/bytes"), fromFile = scratch + QStringLiteral("/file");
    QDir().mkpath(fromBytes);
    QDir().mkpath(fromFile);
    const QString file = scratch + QStringLiteral("/message.eml");
    {
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(message);
    }
    TParsed a, b;
    a.Ok = ParseMailMessage(message, decode, a.Reference, a.Body, &a.Parts, fromBytes);
    b.Ok = ParseMailFile(file, decode, b.Reference, b.Body, &b.Parts, fromFile);
    Services().SetExchange(old);

    // The two ways must agree only up to the limit. Above it the file must be refused, while the
    // result from the bytes is left open apart from its parts.
    if (message.size() <= MailLimits.Message) {
        EXPECT_EQ(a.Ok, b.Ok);
        EXPECT_EQ(a.Body, b.Body);
        EXPECT_EQ(a.Reference.Subject, b.Reference.Subject);
        // This one ends the run on failure, since the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(a.Parts.size(), b.Parts.size());
        for (int i = 0; i < a.Parts.size(); ++i) {
            // The paths differ by folder, so only the file names are compared.
            EXPECT_EQ(QFileInfo(a.Parts[i].File).fileName(), QFileInfo(b.Parts[i].File).fileName());
            EXPECT_EQ(bytesOf(a.Parts[i].File), bytesOf(b.Parts[i].File)) << "part " << i + 1;
        }
    } else {
        EXPECT_FALSE(b.Ok) << "a message above the limit was read";
    }
    expectParts(a, fromBytes);
    expectParts(b, fromFile);
    if (!decode) {
        EXPECT_TRUE(a.Parts.isEmpty());
    }
}

// Takes text with bare line feeds only: a line end that already has its carriage return would get
// a second one. That is why the finished message is joined to the mixed one outside these calls.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

QList<QByteArray> mimeSeeds()
{
    QByteArray binary;
    // All 256 byte values, so the attachment has zeros, line ends and bytes above ASCII once
    // decoded.
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    const QByteArray plain = crlf("From: \"Ann Lee\" <ann@x.org>\nTo: Bob <bob@y.org>\n"
                                  "Subject: =?UTF-8?B?R3LDvMOfZQ==?=\nDate: Mon, 1 Jun 2020 10:00:00 +0000\n"
                                  "Received: from host (HELO mail.x.org)\n\nHello <you> & all\n");
    // Alternatives nested inside a mixed message, then a base64 attachment, a whole message as a
    // part, and an attachment whose file name tries to climb out of the folder.
    const QByteArray mixed =
        crlf("From: a@x.org\nSubject: Alt\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"outer\"\n\n"
             "--outer\nContent-Type: multipart/alternative; boundary=\"inner\"\n\n--inner\n"
             "Content-Type: text/plain; charset=ISO-8859-2\nContent-Transfer-Encoding: quoted-printable\n\n"
             "Za=BF=F3=B3=E6 text\n--inner\nContent-Type: text/html; charset=utf-8\n\n"
             "<p onclick=\"x()\">Body \xC3\xA9</p><script>x()</script>\n--inner--\n--outer\n"
             "Content-Type: application/pdf; name=\"report.PDF\"\nContent-Transfer-Encoding: base64\n\n")
        + binary.toBase64() + crlf("\n--outer\nContent-Type: message/rfc822\n\n") + plain
        + crlf("\n--outer\nContent-Type: image/png\nContent-Disposition: attachment; filename=\"../../x.png\"\n"
               "Content-Transfer-Encoding: base64\n\niVBORw0KGgo=\n--outer--\n");
    // The mixed message comes three times: decoded, not decoded, and decoded under the small
    // limits.
    return {WithChoice(1, plain), WithChoice(1, mixed), WithChoice(0, mixed), WithChoice(3, mixed)};
}

// The whole input is the mailbox here, with no choice byte taken off, so the offsets of the
// messages can be checked directly against the input.
void runMailbox(const QByteArray &input)
{
    const QString file = FuzzScratchFolder() + QStringLiteral("/Inbox");
    {
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(input);
    }
    QFile mailbox(file);
    ASSERT_TRUE(mailbox.open(QIODevice::ReadOnly));
    const QList<TMboxMessage> messages = ScanMailbox(mailbox);
    // The messages lie in order inside the file, each after its "From " line.
    qint64 previous = 0;
    for (const TMboxMessage &m : messages) {
        // A message runs from Start up to but not including End and is never empty. These checks
        // end the run because the lines below index the input with both offsets.
        ASSERT_LT(m.Start, m.End);
        ASSERT_LE(m.End, input.size());
        ASSERT_GE(m.Start, previous);
        // Start - 1 is the line feed that ends the "From " line, so the search begins one byte
        // earlier and finds the end of the line before it. In "junk, line feed, line feed, From a,
        // line feed" a message starts at 13, the search from 11 finds 5 and the line starts at 6.
        // With no earlier line feed the result is -1 + 1 = 0.
        const qsizetype lineStart = input.lastIndexOf('\n', m.Start - 2) + 1;
        EXPECT_TRUE(input.mid(lineStart, 5) == "From ") << "a message at " << m.Start << " follows no From line";
        EXPECT_EQ(input.at(m.Start - 1), '\n');
        previous = m.End;
    }
    // Each message reads alike where it lies and from its own bytes.
    for (int i = 0; i < std::min<qsizetype>(messages.size(), 8); ++i) {
        const TMboxMessage &m = messages[i];
        TMimeMessage inFile, inBytes;
        const bool fromFile = inFile.ReadFileRange(file, m.Start, m.End);
        const bool fromBytes = inBytes.Read(input.mid(m.Start, m.End - m.Start));
        EXPECT_EQ(fromFile, fromBytes) << "message " << i + 1;
        // When both readings fail alike there is nothing further to compare.
        if (!fromFile || !fromBytes)
            continue;
        const TMailStoreItem a = MailStoreItemOf(inFile), b = MailStoreItemOf(inBytes);
        EXPECT_EQ(a.Subject, b.Subject);
        EXPECT_EQ(a.SenderName, b.SenderName);
        EXPECT_EQ(a.Body, b.Body);
        EXPECT_EQ(a.Attachments.size(), b.Attachments.size());
        // Attachments are numbered from one, and each number must lead to a part of the message.
        for (int k = 1; k <= a.Attachments.size(); ++k)
            EXPECT_GE(MailAttachmentPart(inFile, k), 0);
    }
}

QList<QByteArray> mailboxSeeds()
{
    QList<QByteArray> seeds;
    QByteArray mailbox;
    // The first byte of a MIME seed is its choice, which has no place in a mailbox.
    for (const QByteArray &message : mimeSeeds())
        mailbox += "From - Mon Jun  1 10:00:00 2020\r\n" + message.mid(1) + "\r\n";
    seeds << mailbox;
    // Bare line feeds, text ahead of the first "From " line, and two messages of which one has a
    // status header.
    seeds << "junk\n\nFrom a\nX-Mozilla-Status: 0009\nSubject: gone\n\nFrom b\nSubject: kept\n\nbody\n";
    return seeds;
}

// Runs header parsing, field cleaning and section cutting over the same text, each from its own
// copy.
void runMailText(const QByteArray &input)
{
    const QString text = AnsiToString(input);
    TReference reference;
    ParseMailHeaders(text, reference);
    // A "HELO=" source comes only from a Received note that names a host.
    const bool noted = IndexOfText(QStringLiteral("(HELO "), text) >= 0 || IndexOfText(QStringLiteral("(EHLO "), text) >= 0;
    // Text that holds "HELO=" itself is left out, as the source could have been copied from it.
    if (!noted && IndexOfText(QStringLiteral("HELO="), text) < 0) {
        EXPECT_FALSE(reference.Source.startsWith(QLatin1String("HELO=")));
    }
    for (const char *field : {"Title", "Author", "Date", "Source", "Link", "Comment"}) {
        QString value = text;
        CleanReferenceField(value, QLatin1String(field));
        // The call before may have changed the value, so the label is stripped from the full text
        // again.
        value = text;
        StripFieldLabel(QLatin1String(field), value);
    }
    // Cutting sections always takes something off, so a pass ends.
    SetSplitCustomString(text.left(3));
    QString rest = text;
    // Each cut must shorten the rest by at least one character, so there can be no more cuts than
    // characters; the guard bounds the loop by the same number.
    for (int guard = 0; !rest.isEmpty() && guard <= text.size(); ++guard) {
        const qsizetype before = rest.size();
        QString section;
        CutNextSection(rest, section, QStringLiteral("HWXYZDC"));
        ASSERT_LT(rest.size(), before) << "a cut took nothing";
        EXPECT_FALSE(section.isEmpty());
    }
    EXPECT_TRUE(rest.isEmpty());
    // The custom split string outlives the call that set it, so it is cleared for the next run.
    SetSplitCustomString(QString());
}

// This target reads its whole input as text, so the choice byte of each MIME seed is dropped. The
// last seed adds headings, a rule and a headline class for the section cutter.
QList<QByteArray> mailTextSeeds()
{
    QList<QByteArray> seeds;
    for (const QByteArray &message : mimeSeeds())
        seeds << message.mid(1);
    seeds << "<h1>One</h1><p>a</p><hr size=1><h2>Two</h2><div class=\"mw-headline\">W</div><h3>Three</h3>";
    return seeds;
}

} // namespace

extern const TFuzzTarget MimeTarget{"mime", runMime, mimeSeeds};
extern const TFuzzTarget MailTextTarget{"mail_text", runMailText, mailTextSeeds};
extern const TFuzzTarget MailboxTarget{"mailbox", runMailbox, mailboxSeeds};
