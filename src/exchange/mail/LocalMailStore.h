#pragma once
// The mail program import's store on this desktop: the local folders of the
// user's mail programs, read where they lie on disk.
//
// Found at logon: the Thunderbird profiles (named in profiles.ini under
// ~/.thunderbird, ~/.icedove and the snap and flatpak homes of Thunderbird),
// each account folder of a profile's Mail and ImapMail folders; Evolution's
// local folders (<data>/evolution/mail/local); KMail's local folders
// (<data>/local-mail); and ~/Maildir and ~/Mail. <data> is the user's data folder
// (UserDataFolder). Each account is a top-level folder; its mailbox files
// and Maildir folders are its folders (an inbox first), their subfolders
// below them.
//
// Nothing the mail program keeps is ever rewritten: a mailbox file is only
// read (moving or deleting one of its messages is refused: the mail program
// must do it), and in a Maildir folder a move is the rename of one file into
// the other folder and a delete its rename into the account's Trash folder, or,
// without one, the rename that adds the deleted flag T.
#include "exchange/mail/MailProgramImport.h"

#include <memory>

class TLocalMailStore : public TMailStore {
public:
    TLocalMailStore();
    ~TLocalMailStore() override;

    // Finds the folders again; throws when there are none.
    void Logon() override;
    QList<TMailFolder> Folders(const TMailFolder &parent) override;
    TMailFolder GetFolderFromID(const QString &entryID, const QString &storeID) override;
    // The accounts and their folders in a tree; a folder is chosen.
    bool PickFolder(TMailFolder &folder) override;
    int Count(const TMailFolder &folder) override;
    TMailStoreItem Item(const TMailFolder &folder, int index) override;
    QString Subject(const TMailFolder &folder, int index) override;
    QString SenderName(const TMailFolder &folder, int index) override;
    QString ReplyToAddress(const TMailFolder &folder, int index) override;
    // A copy of the message, opened by the desktop (its mail program).
    void Display(const TMailFolder &folder, int index) override;
    // A reply to the sender through the mail program, the message quoted.
    void Reply(const TMailFolder &folder, int index) override;
    bool Delete(const TMailFolder &folder, int index) override;
    bool Move(const TMailFolder &folder, int index, const TMailFolder &target) override;
    // Only from one Maildir folder into another: a mailbox file is only read.
    bool CanMove(const TMailFolder &folder, const TMailFolder &target) override;
    void SaveAttachment(const TMailFolder &folder, int index, int a, const QString &file) override;

private:
    struct TData;
    std::unique_ptr<TData> D;
};

class TMimeMessage;
// A message as the import takes it: subject, sender, recipients and date from
// its header; its first plain text and first HTML text that are not
// attachments as its bodies (a message without a plain text shows its HTML as
// plain text); every other part as an attachment, named by its file name or
// after its number. Parts above the part limit are no bodies.
TMailStoreItem MailStoreItemOf(const TMimeMessage &message);
// The part of the message that is attachment a (from 1) of MailStoreItemOf;
// -1 when there is none.
int MailAttachmentPart(const TMimeMessage &message, int a);
