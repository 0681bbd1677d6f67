#pragma once
// The mail import: messages stored as mail message files (one "*.eml" file a
// message) become topics under a "Mail from" topic; each message's text is a
// text member that ends with its header block, its sender, recipient, subject
// and date are the topic's reference, and its other parts become components.
// Mail held by the mail program goes through the mail program import.
#include "core/ServiceTypes.h"
#include "exchange/mail/MailMessage.h"

#include <QList>
#include <QString>

class TComponentData;
class TRegistry;

// The folder of the mail files to import (ending in "/"); kept for the run.
extern QString MailFolder;

// The values of the collection setting Mailer.
inline const QString MailerMailProgram = QStringLiteral("MS Outlook");
inline const QString MailerWindowsMail = QStringLiteral("Windows Mail");
inline const QString MailerLiveMail = QStringLiteral("Windows Live Mail");
inline const QString MailerOther = QStringLiteral("Other");
// The folders of the home where the mail stores of message files are looked
// for: one of accounts (each with its mail folders), one of mail folders.
inline const QString MailStoreWithAccounts = QStringLiteral("EML mail accounts");
inline const QString MailStoreWithFolders = QStringLiteral("EML mail folders");

// The command: imports from the mail program or a folder of mail files, as
// the collection's Mailer setting says or the user chooses.
void ImportMail();
// Imports the mail files of MailFolder (found first when empty) under a new
// dismissed "Mail from" topic, deleted again when it stays empty. 2 when the
// user quit or changed the method, 6 after an import.
int ImportMailFolder();
// Asks for a folder of mail files and imports it.
void ImportOtherMailFolder();
// Another folder (true when one was picked), another mail program, or the
// store folder searched again.
bool ChooseNewMailImportMethod(QString &Folder);
// The folder of a mail store (with accounts for LiveMail) in the user's home,
// as the user confirms it; empty when cancelled.
QString FindMailFolder(bool LiveMail);
// Imports one message file as the last child of Parent; the new topic, 0 when
// the file was imported before or failed (both reported).
int ImportMailFile(int Parent, const QString &FileName);
// The title of a mail topic: the author cut to 25 characters, ":" and five
// blanks, and the subject (a subject beginning "Re: " or "Fw: " loses every
// such prefix).
QString MailTopicTitle(const QString &Author, const QString &Subject);
// Adds the decoded parts as members of their registries and links them into
// free or new components of Data (element Element), laid out in a grid beside
// component 1. The temporary files are deleted.
void AddMailAttachments(TComponentData &Data, int Element, const QList<TMailAttachment> &Parts);
// Adds File as a member named Name of the registry of Kind (a text above
// 300,000 bytes, with a warning, and an RTF file go to the binaries) and links
// it into the first empty component of its type from number 2 on, or a new
// one (Appended then set). The file is deleted. The member (0 when none was
// added) and its registry.
int AddAttachmentMember(TComponentData &Data, int Element, const QString &File, const QString &Name,
                        TRegistryType Kind, TRegistry *&Registry, bool &Appended);
// Component 1 (at X, Y, W, H) keeps half its width and components 2 .. last
// fill a grid of Count cells beside it in the element window's component area.
void LayOutAttachments(TComponentData &Data, int X, int Y, int W, int H, int Count);
