/*
 * Builds one message from a name, an address, a subject, a text and files, and hands it to the
 * installed mail program, or to a default one when none is installed. The other senders and the
 * error report end in SendMail, which alone changes the last address. A pending reply is shared
 * state that the next SendMail uses up, so SetMailReply has to come before the send it belongs to.
 */
#include "exchange/mail/MailSending.h"

#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/Shell.h"
#include "core/WindowMessages.h"
#include "core/text/StrUtils.h"
#include "platform/EventHold.h"
#include "database/seams/StatisticsServices.h"

#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString CRLF = QStringLiteral("\r\n");

TMailProgram DefaultProgram;
TMailProgram *Installed = nullptr;

QString LastAddress;
TReference Reference;

// Window is a guarded pointer: it turns null when the element window is destroyed, so a later send
// posts nothing instead of reaching a dead object.
struct {
    QPointer<QObject> Window;
    int Component = 0;
    int Element = 0;
    bool Pending = false;
} Reply;

QString trimSeparators(const QString &s)
{
    int from = 0, to = int(s.size());
    auto separator = [](QChar c) { return c == u' ' || c == u',' || c == u';'; };
    while (from < to && separator(s[from]))
        ++from;
    while (to > from && separator(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

} // namespace

bool IsPlainMailAddress(const QString &Address)
{
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z0-9._%+\\-!#$&'*/=?^`{|}~]+@[A-Za-z0-9\\-]+(\\.[A-Za-z0-9\\-]+)+$"));
    return Address.size() <= 254 && plain.match(Address).hasMatch();
}

int TMailProgram::Send(const TMailMessage &message)
{
    const QString xdgEmail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    // The call waits until xdg-email ends. Any result but 0, including the negative ones for a
    // failed start or a crash, becomes 1, and the mailto way is not tried after it.
    if (!xdgEmail.isEmpty())
        return QProcess::execute(xdgEmail, XdgEmailArguments(message)) == 0 ? 0 : 1;
    return ShellLauncher().OpenUrl(MailtoURL(message)) ? 0 : 1;
}

TMailProgram *SetMailProgram(TMailProgram *program)
{
    TMailProgram *old = Installed;
    Installed = program;
    return old;
}

TMailProgram &MailProgram()
{
    return Installed ? *Installed : DefaultProgram;
}

QStringList XdgEmailArguments(const TMailMessage &message)
{
    QStringList args{QStringLiteral("--utf8")};
    if (!message.Subject.isEmpty())
        args << QStringLiteral("--subject") << message.Subject;
    if (!message.Text.isEmpty())
        args << QStringLiteral("--body") << message.Text;
    for (const QString &file : message.Attachments)
        args << QStringLiteral("--attach") << file;
    args << message.Recipients;
    return args;
}

QUrl MailtoURL(const TMailMessage &message)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(message.Recipients.join(u','));
    QUrlQuery query;
    auto add = [&](const QString &key, const QString &value) {
        // The value is encoded before it joins the query so that its own separators stay text:
        // "a&b" goes in as "a%26b". The encoded form is pure ASCII, so Latin-1 loses nothing.
        if (!value.isEmpty())
            query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("subject"), message.Subject);
    add(QStringLiteral("body"), message.Text);
    url.setQuery(query);
    return url;
}

void SplitRecipients(const QString &Text, QStringList &List)
{
    QString rest = Text;
    rest.replace(u',', u';');
    while (!rest.isEmpty()) {
        const QString token = trimSeparators(NextToken(rest, u';'));
        if (!token.isEmpty())
            List.append(token);
    }
}

bool SendMail(const QString &ToName, const QString &ToAddress, const QString &Subject,
              const QStringList &Attachments, const QString &Text)
{
    bool hintsChanged = false;
    SuppressHints(true, hintsChanged);
    QString name = ToName, address = ToAddress;
    if (!address.isEmpty() && name.isEmpty())
        name = address;
    if (!address.contains(u'@') && name.contains(u'@'))
        address = name;

    TMailMessage message;
    SplitRecipients(address, message.Recipients);
    message.Subject = Subject;
    message.Text = Text;
    message.Attachments = Attachments;

    bool sent = false;
    // A recipient starting with "-" would be read by the mail program as an option.
    const bool refused = std::any_of(message.Recipients.cbegin(), message.Recipients.cend(),
                                     [](const QString &r) { return r.startsWith(u'-'); });
    // A refusal leaves sent false instead of returning, because the pending reply must still be
    // dropped and the hints restored below.
    if (refused)
        ErrorMsg(QStringLiteral("Error sending files") + CRLF + QStringLiteral("To: ") + name + CRLF
                 + QStringLiteral("Addr: ") + address);
    else
        sent = MailProgram().Send(message) == 0;

    if (sent) {
        LastAddress = address.isEmpty() ? name : address;
        if (Reply.Pending && Reply.Window)
            PostWindowMessage(Reply.Window, WM_QV_MARKMAILFRAGMENT, Reply.Component, Reply.Element);
    }
    // Dropped after a failed send too; otherwise the next unrelated mail would mark this fragment
    // as answered.
    Reply.Pending = false;
    RestoreHints(hintsChanged);
    return sent;
}

bool SendMailWithAttachment(const QString &ToName, const QString &ToAddress, const QString &Subject,
                            const QString &Attachment, const QString &Text)
{
    QStringList files;
    if (!Attachment.isEmpty())
        files << Attachment;
    return SendMail(ToName, ToAddress, Subject, files, Text);
}

bool SendMailSimple(const QString &ToName, const QString &ToAddress, const QString &Subject, bool ShowDialog,
                    const QString &Text)
{
    return SendMail(ToName, ToAddress, Subject, QStringList(), Text);
}

void ComposeErrorReport(const QString &ErrorText, const QString &Diagnostics, QString &Subject, QString &Text)
{
    QString report = ErrorText.isEmpty() ? QString() : u'"' + ErrorText + u'"' + CRLF;
    report += Diagnostics;
    // A subject is one header line: the text's line breaks become blanks.
    QString oneLine = ErrorText;
    TrimLineBreaks(oneLine, QStringLiteral(" "));
    if (oneLine.isEmpty()) {
        Subject = QStringLiteral("Quorvalen Report");
        Text = CRLF + CRLF + CRLF + report;
    } else {
        Subject = QStringLiteral("Quorvalen error: ") + oneLine;
        Text = QStringLiteral("Quorvalen displayed this error while I was trying to ... [please explain]") + CRLF
               + CRLF + report;
    }
}

void SendErrorReport(const QString &ErrorText, const QString &Address)
{
    // Blanks around the address are cut before the test, and the cut form is what gets sent. An
    // empty address skips the test and reaches SendMail without a recipient. The diagnostics are
    // collected only after the address has passed.
    const QString to = Address.trimmed();
    if (!to.isEmpty() && !IsPlainMailAddress(to)) {
        ErrorMsg(QStringLiteral("Cannot send the e-mail: invalid address") + CRLF + Address);
        return;
    }
    QString diagnostics, subject, text;
    StatisticsServices().CollectDiagnosticReport(diagnostics);
    ComposeErrorReport(ErrorText, diagnostics, subject, text);
    SendMailSimple(QString(), to, subject, true, text);
}

QString LastMailAddress()
{
    return LastAddress;
}

void SetMailReply(QObject *window, int component, int element)
{
    Reply.Window = window;
    Reply.Component = component;
    Reply.Element = element;
    Reply.Pending = true;
}

void EndMailReply()
{
    Reply.Pending = false;
}

bool MailReplyPending()
{
    return Reply.Pending;
}

TReference &MailReference()
{
    return Reference;
}
