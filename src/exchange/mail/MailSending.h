#pragma once
// The one gateway for mail leaving the program: elements and pictures from the
// element window, answers, questionnaires, error reports and scripts. A
// message (recipients, subject, text, attached files) is handed to the
// desktop's mail program, which shows it for sending.
//
// The desktop is reached through xdg-email started with an argument list
// (never a shell command line built from the message), or, when xdg-email is
// missing, through a mailto: address opened by the desktop, which cannot carry
// attachments. Nothing secret travels: the program never holds a mail account.
#include "registries/references/ReferenceFormat.h"

#include <QString>
#include <QStringList>

class QObject;
class QUrl;

struct TMailMessage {
    QStringList Recipients;
    QString Subject;
    QString Text;
    QStringList Attachments;
    bool operator==(const TMailMessage &) const = default;
};

// How a message reaches the user's mail program. Send returns 0 when the mail
// program took the message. The default runs xdg-email (or opens a mailto:
// address); tests install their own.
class TMailProgram {
public:
    virtual ~TMailProgram() = default;
    virtual int Send(const TMailMessage &message);
};
// Installs a mail program (nullptr: the default); returns the one installed before.
TMailProgram *SetMailProgram(TMailProgram *program);
TMailProgram &MailProgram();

// The arguments of xdg-email for a message (UTF-8 text, each attachment after
// "--attach", the recipients last).
QStringList XdgEmailArguments(const TMailMessage &message);
// The mailto: address of a message (attachments cannot travel in it).
QUrl MailtoURL(const TMailMessage &message);

// One plain address "name@host.domain": no blanks, brackets, quotes, commas,
// semicolons, control characters or a second "@".
bool IsPlainMailAddress(const QString &Address);

// The addresses of a recipient text: "," and ";" separate them, each is
// trimmed of blanks, commas and semicolons, empty ones are skipped.
void SplitRecipients(const QString &Text, QStringList &List);

// Sends a message to ToAddress (named ToName). A missing name is the address;
// an address without "@" takes the name when that holds one. A recipient
// beginning with "-" is refused ("Error sending files" with the name and the
// address). True when the mail program took the message; then the last mail
// address is ToAddress (ToName when that is empty) and, when a reply is being
// sent, the element window is asked to mark the answered mail fragment.
bool SendMail(const QString &ToName, const QString &ToAddress, const QString &Subject,
              const QStringList &Attachments, const QString &Text);
// With one attached file (none when empty).
bool SendMailWithAttachment(const QString &ToName, const QString &ToAddress, const QString &Subject,
                            const QString &Attachment, const QString &Text);
// Without attachments; the mail program shows its own window whatever
// ShowDialog says.
bool SendMailSimple(const QString &ToName, const QString &ToAddress, const QString &Subject, bool ShowDialog,
                    const QString &Text);

// An error report about ErrorText (a plain diagnostic report when it is empty)
// to Address: subject "Quorvalen error: " + the text on one line ("Quorvalen
// Report"), the text asking what the user was doing, and the diagnostic report
// of the collection. An Address that is not a plain e-mail address is refused
// ("Cannot send the e-mail: invalid address"); an empty one lets the user choose.
void SendErrorReport(const QString &ErrorText, const QString &Address);
// The subject and text of that report, with the diagnostic report given.
void ComposeErrorReport(const QString &ErrorText, const QString &Diagnostics, QString &Subject, QString &Text);

// The address of the last mail that the mail program took (empty at start).
QString LastMailAddress();
// The mail being sent answers a mail fragment of component in element, shown
// in window: after a successful send, WM_QV_MARKMAILFRAGMENT is posted to
// window with the component and the element. The flag serves one send;
// EndMailReply drops it when no send came (a reply the user gave up).
void SetMailReply(QObject *window, int component, int element);
void EndMailReply();
bool MailReplyPending();
// The reference of the element being sent (its sender, subject ...), filled by
// the element window before it sends an element.
TReference &MailReference();
