/*
 * Takes a folder of mail message files and turns each into a topic of the open collection.
 * ImportMail chooses the route by the Mailer setting or a menu; ImportMailFolder settles the
 * folder, asks for consent, makes the parent topic and hands the files one by one to
 * ImportMailFile. That parses a message, stores its text and reference, and passes the remaining
 * decoded parts to AddMailAttachments before the topic is saved. The steps share MailFolder, the
 * Mailer setting, the progress box and a counter, so the setting and the folder must be in place
 * before ImportMailFolder is called.
 */
#include "exchange/mail/MailImport.h"

#include "components/ComponentData.h"
#include "contents/Contents.h"
#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Scopes.h"
#include "core/Services.h"
#include "core/SystemInfo.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/InputDialogs.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/Drives.h"
#include "core/files/Files.h"
#include "core/numeric/Numeric.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/ImportSettings.h"
#include "exchange/mail/MailProgramImport.h"
#include "registries/Concept.h"
#include "registries/RegistryTypes.h"
#include "registries/references/ReferenceRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

QString MailFolder;

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Set to 0 by ImportMailFolder before its loop and raised as the last step of ImportMailFile, so
// the final report gives the messages that went through, not the files tried.
int ImportedCount = 0;

// An empty folder stays empty: a lone "/" would pass the isEmpty tests on MailFolder and stand for
// the root.
QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QStringList subfolders(const QString &folder)
{
    // Links are left out and the names sorted; a folder that does not exist gives an empty list.
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
}

// The last element of a folder path.
QString lastFolderName(const QString &folder)
{
    // The closing slashes go first, or the text after the last one would be empty:
    // ".../Mail/Inbox/" gives "Inbox". Without a slash lastIndexOf is -1, and mid(0) returns the
    // whole name.
    QString f = folder;
    while (f.endsWith(u'/'))
        f.chop(1);
    return f.mid(f.lastIndexOf(u'/') + 1);
}

} // namespace

QString MailTopicTitle(const QString &Author, const QString &Subject)
{
    QString subject = Subject;
    // Both prefixes are looked for only when the subject begins with one of them, and case counts:
    // "Re: Fw: Plan" becomes "Plan", while "RE: Plan" and "Plan Re: costs" stay as they are.
    if (subject.startsWith(QLatin1String("Re: ")) || subject.startsWith(QLatin1String("Fw: "))) {
        ReplaceAllText(subject, QStringLiteral("Re: "), QString());
        ReplaceAllText(subject, QStringLiteral("Fw: "), QString());
    }
    return ShortenString(Author, 25) + QStringLiteral(":     ") + subject;
}

int AddAttachmentMember(TComponentData &Data, int Element, const QString &File, const QString &Name,
                        TRegistryType Kind, TRegistry *&Registry, bool &Appended)
{
    TDatabase *db = Database();
    Registry = nullptr;
    // The kind is settled before the registry is looked up, because the registry, the component
    // type and the link below all follow from it. A text of exactly 300,000 bytes is still a text.
    if (Kind == rtText && QFileInfo(File).size() > 300000) {
        ErrorMsg(QStringLiteral("Warning! A large text file imported to a binary component") + CRLF
                 + QStringLiteral("   Element #") + QString::number(Element) + CRLF + QStringLiteral("   File: ")
                 + File);
        Kind = rtBinary;
    }
    if (Kind == rtText && QFileInfo(File).suffix().compare(QLatin1String("RTF"), Qt::CaseInsensitive) == 0)
        Kind = rtBinary;
    Registry = db->RegistryFromRType(Kind);
    int member = 0;
    if (Registry) {
        // The flags hold for this block alone: the member is added without questions, and later
        // dialogs are not affected.
        TValueScope<bool> importing(ImportingText, true);
        TValueScope<bool> silent(AcceptMemberNamesSilently, true);
        TValueScope<bool> unattended(ConfirmationsOn, false);
        member = Registry->AddFile(File, Name, 0, true);
    }
    // Runs whether or not a member was added, so a caller must pass a temporary copy and not a
    // file the user keeps.
    QFile::remove(File);
    if (member <= 0)
        return 0;
    const TComponentType type = ComponentTypeOfRegistry(Kind);
    int target = 0;
    // Component 1 is passed over because it holds the message text. A component is free when its
    // type matches and its item is 0; the first such one ends the search.
    for (int n = 2; n <= Data.DComponentNo() && target == 0; ++n)
        if (Data.Directory(n).TheType == type && Data.GetComponentItem(n) == 0)
            target = n;
    if (target == 0) {
        // With 100 components, or when a new one cannot be made, the member stays in its registry
        // without a link and its number is still returned. A result above 0 therefore does not
        // prove that a component shows it.
        if (Data.DComponentNo() >= 100 || !Data.CreateNewComponent(Data.DComponentNo() + 1, type))
            return member;
        target = Data.DComponentNo();
        // Set here but not cleared, so that one flag can gather the outcome of several calls.
        Appended = true;
    }
    Data.SetComponentItem(target, member, Kind);
    return member;
}

void LayOutAttachments(TComponentData &Data, int X, int Y, int W, int H, int Count)
{
    const QSize area = Services().ElementWindow().ComponentAreaSize();
    // Without a component area (no element window) the components keep their places.
    if (area.width() <= 0 || area.height() <= 0 || Data.DComponentNo() < 1)
        return;
    // The grid starts 25 to the right of the halved component 1. With X = 20, W = 600 and an area
    // of 1000 by 700, left is 20 + 300 + 25 = 345, width 1000 - 345 - 30 = 625 and height 650. The
    // lower bound of 1 keeps the sizes positive in a narrow window.
    const int left = X + W / 2 + 25, top = 20;
    const int width = std::max(1, area.width() - left - 30), height = std::max(1, area.height() - 50);
    int16_t rows = 1, cols = 1;
    GridShape(std::min(Count, 100), rows, cols);
    Data.SetCors(1, X, Y, W / 2, H);
    for (int n = 2; n <= Data.DComponentNo(); ++n) {
        int cw = 0, ch = 0, cl = 0, ct = 0;
        // Cells are counted from 1, so component 2 takes cell 1.
        GridCells(n - 1, rows, cols, cw, ch, cl, ct, width, height, left, top);
        Data.SetCors(n, cl, ct, cw, ch);
    }
}

void AddMailAttachments(TComponentData &Data, int Element, const QList<TMailAttachment> &Parts)
{
    TDatabase *db = Database();
    try {
        Data.SetAutoPlay(false);
        int X = 0, Y = 0, W = 0, H = 0;
        // The place of component 1 is read before any part is added, since the layout at the end
        // halves this width.
        if (Data.DComponentNo() >= 1)
            Data.GetCors(1, X, Y, W, H);
        const int taken = std::min(int(Parts.size()), MaxMailAttachments);
        bool appended = false;
        for (int i = 0; i < taken; ++i) {
            const TMailAttachment &part = Parts[i];
            // Each part has its own handler: one that fails is reported by its number and the next
            // ones are still added.
            try {
                const QString name = part.Kind.Name.isEmpty() ? QFileInfo(part.File).fileName() : part.Kind.Name;
                // A text part is kept in its body form, escaped as HTML: it
                // goes in as the page it is, not as a text naming entities.
                QString file = part.File;
                // Only the file is renamed, as from "MIMEMsg2.TXT" to "MIMEMsg2.htm"; the registry
                // is still chosen by the part's own extension. QFile::rename does not overwrite,
                // so when it fails the part goes in under its old path.
                const QString page = RemoveExt(file) + QStringLiteral(".htm");
                if (part.Kind.Ext == QLatin1String("TXT") && QFile::rename(file, page))
                    file = page;
                TRegistry *registry = nullptr;
                AddAttachmentMember(Data, Element, file, name, FileKindFromExt(part.Kind.Ext), registry, appended);
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Error adding attachment #") + QString::number(i + 1) + CRLF
                                + db->ElementDescription(Element),
                            &e);
            }
        }
        // When the components already there took in all the parts, nothing was appended and their
        // arrangement is kept.
        if (appended)
            LayOutAttachments(Data, X, Y, W, H, taken);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding attachments to ") + db->ElementDescription(Element), &e);
    }
}

int ImportMailFile(int Parent, const QString &FileName)
{
    TDatabase *db = Database();
    if (!db)
        return 0;
    try {
        // A message above the limit is refused before anything changes.
        const QString tooLarge = MailMessageTooLarge(FileName, QFileInfo(FileName).size());
        if (!tooLarge.isEmpty()) {
            ErrorMsg(tooLarge);
            return 0;
        }
        TRegistry *texts = db->TextRegistry;
        int index = 0;
        // Checked before AddNewElement, so that a refused file leaves no empty topic behind.
        if (texts->FindIndex(FileName, index)) {
            ErrorMsg(QStringLiteral("This file has already been imported: ") + FileName);
            return 0;
        }
        const int topic = db->AddNewElement(-1, Parent, dmOnNode, etTopic);
        if (topic <= 0)
            return 0;
        TComponentData data(db);
        data.SetParentElement(topic);
        data.SetPredefined(tmpWeb);
        data.SetAutoPlay(false);
        db->SetTemplate(topic, 0);

        int member = 0;
        {
            TValueScope<bool> importing(ImportingText, true);
            TValueScope<bool> silent(AcceptMemberNamesSilently, true);
            TValueScope<bool> unattended(ConfirmationsOn, false);
            member = texts->AddFile(FileName, FileName, 0, true);
        }
        TReference ref;
        QString body;
        QList<TMailAttachment> parts;
        // Decoding is on, so the parts other than the body are written to the temporary folder.
        // They stay there until AddMailAttachments below takes them in and deletes them.
        ParseMailFile(FileName, true, ref, body, &parts, db->GetTempPath());
        // The parser returns a plain text body in HTML form too, so this one conversion serves
        // both kinds of message.
        body = HTMLToPlainText(body);

        // Only the last extension is cut: "a.b.eml" gives "a.b".
        const QString source = QFileInfo(FileName).completeBaseName();
        const QString memberText = body + CRLF + CRLF + QStringLiteral("= Mail Message (EML) =") + CRLF
                                   + QStringLiteral("From: ") + ref.FromName + QStringLiteral(" [mailto: ")
                                   + ref.FromAddress + u']' + CRLF + QStringLiteral("To: ") + ref.ToName
                                   + QStringLiteral(" [mailto: ") + ref.ToAddress + u']' + CRLF
                                   + QStringLiteral("Subject: ") + ref.Subject + CRLF + QStringLiteral("Sent: ")
                                   + ref.Date + CRLF + QStringLiteral("= Mail Message Body =") + CRLF + CRLF
                                   + QStringLiteral("(source=") + source + u')';
        if (member > 0)
            texts->RenameMember(member, memberText, true);

        // Builds "To: NAME [ADDRESS] (COMMENT)" around the comment the parser left; a missing name
        // or address is skipped, and with neither it reads "To: (COMMENT)".
        QString comment = QStringLiteral("To: ");
        if (!ref.ToName.isEmpty())
            comment += ref.ToName;
        if (!ref.ToAddress.isEmpty())
            comment += QStringLiteral(" [") + ref.ToAddress + QStringLiteral("] ");
        ref.Comment = comment + u'(' + ref.Comment + u')';
        ref.Link = FileName;
        if (auto *references = db->ReferenceRegistryExt())
            references->AddReference(topic, ref);

        const QString title = MailTopicTitle(ref.Author, ref.Subject);
        // There is no box when a single file is imported outside the folder loop.
        if (ProgressBox)
            ProgressBox->Msg(title);

        // The text is linked only if the template gave the topic a component to hold it. Saving
        // waits until the attachments are in, so that the components they add are stored with the
        // topic.
        if (member > 0 && data.DComponentNo() >= 1)
            data.SetTextItem(1, member);
        AddMailAttachments(data, topic, parts);
        data.SetModified(true);
        data.Save(topic);
        data.DisposeData();
        db->RescheduleElement(topic, db->Today() + 1);
        db->SetTitle(topic, title);
        Services().ElementWindow().UpdateElementData(topic);
        ++ImportedCount;
        return topic;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error importing file: ") + FileName, &e);
        return 0;
    }
}

QString FindMailFolder(bool LiveMail)
{
    // The user's own folder is the home; another user's is asked for by name
    // when there is none.
    QString profile = QDir::homePath();
    if (!QFileInfo(profile).isDir()) {
        QString user = GetWindowsUserName();
        if (!InputTextDefault(QStringLiteral("User name:"), QStringLiteral("Provide the name of the user of this computer"),
                              user))
            return QString();
        profile = withSlash(GetUsersFolder()) + user;
    }
    // The store is a folder of the home, so that a missing one is created
    // with one question.
    QString folder = withSlash(profile) + (LiveMail ? MailStoreWithAccounts : MailStoreWithFolders) + u'/';
    // Asks again until the folder exists or the user cancels; the chosen path replaces the one
    // shown in the message.
    while (!QFileInfo(folder).isDir()) {
        ErrorMsg(QStringLiteral("The mail folder cannot be found") + CRLF
                 + QStringLiteral("Input the folder where *.EML messages are stored") + CRLF
                 + QStringLiteral("The path: ") + folder);
        if (!ChooseFolderChecked(folder))
            return QString();
    }
    folder = withSlash(folder);
    if (LiveMail) {
        QStringList accounts = subfolders(folder);
        // A single account is taken as it is; among several, those without an Inbox drop out. If
        // only one of three has an Inbox, it is used without a question, and if none has, the
        // store folder itself is searched for mail folders below.
        if (accounts.size() > 1) {
            QStringList withInbox;
            for (const QString &a : accounts)
                if (QFileInfo(folder + a + QStringLiteral("/Inbox")).isDir())
                    withInbox << a;
            accounts = withInbox;
        }
        if (accounts.size() == 1) {
            folder += accounts[0] + u'/';
        } else if (accounts.size() > 1) {
            const int choice = ChooseFromList(QStringLiteral("Which account folder should be used?"), accounts);
            if (choice < 1)
                return QString();
            folder += accounts[choice - 1] + u'/';
        }
    }
    // With no mail folder left after the exclusions, the messages are looked for in the folder
    // reached so far.
    QStringList mailFolders;
    for (const QString &f : subfolders(folder))
        if (f != QLatin1String("Deleted Items") && f != QLatin1String("Junk E-mail") && f != QLatin1String("Drafts"))
            mailFolders << f;
    if (mailFolders.size() == 1) {
        folder += mailFolders[0] + u'/';
    } else if (mailFolders.size() > 1) {
        const int choice = ChooseFromList(QStringLiteral("Which mail folder should be used?"), mailFolders);
        if (choice < 1)
            return QString();
        folder += mailFolders[choice - 1] + u'/';
    }
    // Reached only when no question was cancelled, so a cancelled search leaves the earlier
    // MailFolder alone. ImportMailFolder reads this variable and not the result.
    MailFolder = folder;
    return folder;
}

bool ChooseNewMailImportMethod(QString &Folder)
{
    QString choice;
    ShowChoices(QStringLiteral("Choose a new import method:") + CRLF, {"F", "M", "S", "C"}, choice,
                {QStringLiteral("Change the import &folder"), QStringLiteral("Change the &mailing program"),
                 QStringLiteral("Search for the default folder"), QStringLiteral("&Cancel")});
    if (choice == QLatin1String("F"))
        return ChooseFolderChecked(Folder);
    // These two choices run their import to the end from here, and the function then returns false
    // so that the caller does not start another. ImportMailFolder passes MailFolder itself as
    // Folder: clearing it forces a new search, and clearing Mailer makes ImportMail show its menu.
    if (choice == QLatin1String("M")) {
        SettingsInForce.Mailer.clear();
        Folder.clear();
        ImportMail();
    } else if (choice == QLatin1String("S")) {
        Folder.clear();
        ImportMailFolder();
    }
    return false;
}

int ImportMailFolder()
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return 2;
    // Any mailer other than the one with plain mail folders, including "Other", is searched for as
    // a store with accounts.
    if (MailFolder.isEmpty())
        FindMailFolder(SettingsInForce.Mailer != MailerWindowsMail);
    if (MailFolder.isEmpty()) {
        // No store was found: the command offers the choice of a mail
        // program again.
        SettingsInForce.Mailer.clear();
        return 2;
    }
    MailFolder = withSlash(MailFolder);
    QStringList files;
    int count = 0;
    const int64_t total = SumFileSizes(MailFolder + QStringLiteral("*.eml"), &files, count);
    const int answer = total > 0 ? AskYesNoCancel(QStringLiteral("Do you want to import all mail?") + CRLF
                                                  + QStringLiteral("Folder: ") + MailFolder + CRLF
                                                  + QStringLiteral("Files: ") + QString::number(count))
                                 : AskYesNoCancel(QStringLiteral("No messages found in the mail folder") + CRLF
                                                  + QStringLiteral("Folder: ") + MailFolder + CRLF
                                                  + QStringLiteral("Quit?"));
    // Yes means import in the first question but quit in the second, hence the test of total. No
    // leads to the choice of method in both.
    if (answer == mrCancel || (total == 0 && answer == mrYes))
        return 2;
    if (answer == mrNo) {
        // A newly picked folder goes through the whole function again, with its own count and
        // question.
        if (ChooseNewMailImportMethod(MailFolder))
            ImportMailFolder();
        return 2;
    }

    auto box = std::make_unique<TProgressBox>();
    // Through this pointer ImportMailFile and the message parser show their progress in the box.
    TValueScope<TProgressBox *> current(ProgressBox, box.get());
    box->ShowWithReportExt(QStringLiteral("Importing mail files"), QStringLiteral("Mail Import"), count, false, true);
    ImportedCount = 0;

    TConcept group = CurrentConcept;
    db->CheckConcept(CurrentConcept.Posit, group);
    // A concept without a hook puts the new topic under element 1.
    const int hook = group.Hook > 0 ? group.Hook : 1;
    const int topic = db->AddNewElement(CurrentConcept.Posit > 0 ? CurrentConcept.Posit : -1, hook, dmOnNode, etTopic);
    if (topic <= 0)
        return 6;
    db->DismissElement(topic);
    SetImportOptions(imGlobalFolder, topic, CurrentConcept.Posit, group);
    db->SetTitle(topic, QStringLiteral("Mail from \"") + lastFolderName(MailFolder) + QStringLiteral("\" (") + NowString()
                            + u')');

    {
    // The enclosing block ends before the window and the contents are refreshed, so both flags
    // have their former values by then.
    TValueScope<bool> childrenWarning(ChildrenWarningOff, true);
    TValueScope<bool> batch(ElementBatch, true);
    int done = 0;
    for (const QString &file : files) {
        // Finds a file that another program holds locked before a topic is made for it. The probe
        // is closed again because the import opens the file by its path.
        QFile probe(file);
        if (!probe.open(QIODevice::ReadOnly)) {
            ErrorMsg(QStringLiteral("This file cannot be accessed and imported") + CRLF + file + CRLF
                     + QStringLiteral("Make sure you close mail that you want to import"));
        } else {
            probe.close();
            ImportMailFile(topic, file);
        }
        // Files that could not be read count too, so the bar reaches its end. A break takes effect
        // between two messages and keeps those already imported.
        box->ShowDone(double(++done));
        if (box->Break())
            break;
    }
    }
    Services().ElementWindow().RefreshElement();
    ContentsServices().NewTree();
    box->ReportExt(CRLF + QStringLiteral("MAIL MESSAGES IMPORTED: ") + QString::number(ImportedCount), false, false);
    box.reset();
    // The children decide, not ImportedCount: a topic made for a message that failed later is
    // still a child and keeps this one.
    if (db->GetChildrenCount(topic) == 0) {
        Services().ElementWindow().NewElement(topic);
        db->DeleteNode(topic);
    }
    return 6;
}

void ImportOtherMailFolder()
{
    QString folder = MailFolder.isEmpty() ? GetUsersFolder() : MailFolder;
    InfoMsg(QStringLiteral("You can only import mail from applications that store mail in the EML format!") + CRLF
            + QStringLiteral("Please point to the folder where you keep the mail that you want to import"));
    // Cancelling leaves MailFolder as it was. A chosen folder is stored before the call below,
    // which then skips its own search.
    if (!ChooseFolderChecked(folder) || folder.isEmpty())
        return;
    MailFolder = withSlash(folder);
    ImportMailFolder();
}

void ImportMail()
{
    // A reference to the setting itself: a choice made below is remembered, and the next call goes
    // by it without the menu.
    QString &mailer = SettingsInForce.Mailer;
    if (mailer == MailerMailProgram) {
        // No falls through to the menu with the setting unchanged until another program is chosen.
        const int answer = AskYesNoCancel(QStringLiteral("Do you want to import mail from the mail program?"));
        if (answer == mrCancel)
            return;
        if (answer == mrYes) {
            ImportFromMailProgram();
            return;
        }
    } else if (mailer == MailerWindowsMail || mailer == MailerLiveMail || mailer == MailerOther) {
        ImportMailFolder();
        return;
    }
    QString choice;
    ShowChoices(QStringLiteral("Choose the application to import mail from:") + CRLF, {"L", "W", "M", "O", "C"}, choice,
                {QStringLiteral("&Local mail store with accounts (EML files)"),
                 QStringLiteral("Mail store &with mail folders (EML files)"), QStringLiteral("&Mail program"),
                 QStringLiteral("&Other applications"), QStringLiteral("&Cancel")});
    if (choice == QLatin1String("L") || choice == QLatin1String("W")) {
        // Set before the call because ImportMailFolder reads it to tell which kind of store to
        // look for. That search runs only while MailFolder is empty; a folder kept from an earlier
        // import is offered first.
        mailer = choice == QLatin1String("L") ? MailerLiveMail : MailerWindowsMail;
        ImportMailFolder();
    } else if (choice == QLatin1String("M")) {
        mailer = MailerMailProgram;
        ImportFromMailProgram();
    } else if (choice == QLatin1String("O")) {
        mailer = MailerOther;
        ImportOtherMailFolder();
    }
}
