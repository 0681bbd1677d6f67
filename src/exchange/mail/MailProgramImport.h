#pragma once
// The mail program import: the dialog "Import Mail" lists the messages of one
// folder of the user's mail program by sender and by subject, previews the
// selected one, and imports one message (Insert) or all of them (Import All)
// as topics whose HTML text is a coloured header block, a list of attachments
// and the message body; it also views, answers, deletes and moves messages and
// moves imported mail to an archive folder.
//
// The mail program is reached through TMailStore: the program's own store
// reads the local folders that the desktop's mail programs keep on disk
// (TLocalMailStore); where there are none, the import reports "Error
// communicating with the mail program". Tests install their own.
#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QToolButton;
class TComboHooks;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QComboBox;

// A folder of the mail program.
struct TMailFolder {
    QString Name;
    QString EntryID;
    QString StoreID;
    bool IsSet() const { return !EntryID.isEmpty() || !Name.isEmpty(); }
    bool operator==(const TMailFolder &) const = default;
};

// An attachment of a message: Type 6 is an embedded message object.
struct TMailStoreAttachment {
    int Type = 1;
    QString FileName;
};
inline constexpr int MailAttachmentOLE = 6;

// One message as the store gives it. A field that cannot be read throws.
struct TMailStoreItem {
    bool IsMail = true;
    QString Subject;
    QString SenderName;
    QString To;
    QDateTime ReceivedTime;
    QString Body;
    QString HTMLBody;
    QStringList Recipients;      // their addresses
    QStringList ReplyRecipients; // their addresses
    QList<TMailStoreAttachment> Attachments;
};

// The calls the import makes of the mail program. Items are numbered from 1
// in their folder; a failing call throws.
class TMailStore {
public:
    virtual ~TMailStore() = default;
    virtual void Logon() = 0;
    virtual void Logoff() {}
    // The folders inside a folder (the top-level folders for an unset one).
    virtual QList<TMailFolder> Folders(const TMailFolder &parent) = 0;
    // Throws when no folder has these identifiers.
    virtual TMailFolder GetFolderFromID(const QString &entryID, const QString &storeID) = 0;
    // The user's pick; false when cancelled.
    virtual bool PickFolder(TMailFolder &folder) = 0;
    virtual int Count(const TMailFolder &folder) = 0;
    virtual TMailStoreItem Item(const TMailFolder &folder, int index) = 0;
    // The subject and the sender name alone, as the listing reads them (the
    // sender's may fail).
    virtual QString Subject(const TMailFolder &folder, int index) = 0;
    virtual QString SenderName(const TMailFolder &folder, int index) = 0;
    // The address a reply would go to; empty when none.
    virtual QString ReplyToAddress(const TMailFolder &folder, int index) = 0;
    virtual void Display(const TMailFolder &folder, int index) = 0;
    virtual void Reply(const TMailFolder &folder, int index) = 0;
    // Delete and Move: true when the message left the folder, so that the
    // messages after it moved up one place; false when it is still there, in
    // its place (a move into its own folder).
    virtual bool Delete(const TMailFolder &folder, int index) = 0;
    virtual bool Move(const TMailFolder &folder, int index, const TMailFolder &target) = 0;
    // Whether the messages of folder can be moved into target at all (a
    // store that only reads a folder refuses every move out of it).
    virtual bool CanMove(const TMailFolder & /*folder*/, const TMailFolder & /*target*/) { return true; }
    // Attachment a (from 1) written to file; an embedded message object is
    // written as the whole message in the message file format.
    virtual void SaveAttachment(const TMailFolder &folder, int index, int a, const QString &file) = 0;
};
// Installs a store (nullptr: the program's own); returns the one installed
// before.
TMailStore *SetMailStore(TMailStore *store);
TMailStore &MailStore();

// The collection settings of the dialog ("Mail" section).
struct TMailImportSettings {
    QString DefaultEntryID, DefaultStoreID, ArchiveEntryID, ArchiveStoreID;
    int MailCategory = -1; // -1: the current concept group
};
TMailImportSettings ReadMailImportSettings();
void WriteMailImportSettings(const TMailImportSettings &settings);

// A listed subject: a leading "FW: " and then a leading "RE: " (exact case)
// are removed.
QString ListedMailSubject(const QString &subject);
// The HTML body of a message as imported: its HTML text unless that is empty,
// longer than 60,000 characters or holds a character of code 1, 2 or 26 (its
// doubled breaks made one when it is shorter than that); else its plain body
// as PlainMailTextToHTML gives it, each line a line of the page, with a note
// in front when it is 60,000 characters or more.
QString MailBodyHTML(const QString &htmlBody, const QString &plainBody);
// The coloured header block of a message; sender, recipient and subject
// escaped as HTML.
QString MailHeaderHTML(const QString &sender, const QString &replyAddress, const QString &to,
                       const QString &recipientAddress, const QDateTime &received, const QString &subject);

// The colours of the message lists: the list with the focus, the other one.
inline const QColor MailListActiveColor = QColor(255, 255, 255);
inline const QColor MailListInactiveColor = QColor(192, 192, 192);

class TImportMailDlg : public QDialog {
    Q_OBJECT
public:
    explicit TImportMailDlg(QWidget *parent = nullptr);
    ~TImportMailDlg() override;
    // The store answered at creation.
    bool Connected() const { return FStore != nullptr; }

    QListWidget *Senders, *Subjects;
    QLabel *From, *To_, *Sent, *Subject, *FromLabel;
    QPlainTextEdit *Preview;
    QLineEdit *ImportFolder, *ArchiveFolder;
    QPushButton *PickInbox, *PickArchive, *ImportAll, *Delete, *ToArchive, *Import, *ViewMail, *Reply, *Move;
    QToolButton *SortSenders, *SortSubjects;
    QComboBox *CategoryCombo;
    QMenu *PopupMenu;
    QAction *MIClose, *MISwitch;

    TMailFolder Inbox, Archive;
    int ItemNo = 0;
    // The concept group under whose hook Import All puts its topic.
    int MailCategory() const { return FSettings.MailCategory; }

    void LoadMailList();
    bool SelectedMailItem(QListWidget *list);
    void ShowMail(QListWidget *list, int index);
    // The selected message's lines leave both lists. Left: the message left
    // the import folder, and the lines of the messages after it follow them
    // to their new places; otherwise (an imported message, which the folder
    // keeps) every other line keeps its place.
    void RemoveSelectedMail(bool left);
    // Imports the selected message as the last child of parent; the topic.
    int ImportSelectedMail(int parent);
    // Import All, without its question when confirmed.
    void ImportAllMail(bool confirmed);
    // Moves the import folder's mail into the archive folder once all of it
    // was imported, unless the two are one folder or the store cannot move
    // mail between them; the number of errors.
    int ArchiveAllMail(int imported);
    void SaveMailFolderIDs();
    TMailFolder FindMailFolder(const QString &name);

    void ImportClick();
    void ImportAllClick();
    void DeleteClick();
    void MoveClick();
    void ToArchiveClick();
    void PickInboxClick();
    void PickArchiveClick();
    // The list keeps its lines sorted from then on.
    void SortSendersClick();
    void SortSubjectsClick();
    // The focus goes to the other list.
    void MISwitchClick();
    void MICloseClick();
    void ListBoxEnter(QListWidget *list);
    void ListBoxExit(QListWidget *list);
    // Fills the concept group combo and selects the mail category.
    void FormShow();
    // The preview and the lists take the height of the dialog less 100
    // pixels below them (the buttons' band), the preview its width less 22.
    void FormResize();
    // The category chosen in CategoryCombo.
    void SetMailCategory(int category) { FSettings.MailCategory = category; }

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AddAttachments(class TComponentData &data, int element, QString &html);
    // Runs a call of the store on the selected message; a failure is
    // reported after the text and leaves the lists as they were.
    bool StoreCall(const QString &failure, const std::function<void()> &call);
    // The topic's components: the current concept group's topic template,
    // or the web page layout when that gives no HTML text first.
    void PrepareTopicLayout(class TComponentData &data, int topic);
    TMailStore *FStore = nullptr;
    TMailImportSettings FSettings;
    bool FLoading = false;
    QListWidget *FLastList = nullptr;
    std::unique_ptr<TComboHooks> FHooks;
    TComboHooks *FPreviousHooks = nullptr;
};

// Opens the dialog when the mail program answers; "Error communicating with
// the mail program" otherwise.
void ImportFromMailProgram();
