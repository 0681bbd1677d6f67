// The mail program import on this desktop: mailbox files and Maildir folders
// that the mail programs keep under the user's home, found, listed and
// imported through the import dialog, and never rewritten but by the rename of
// one Maildir file.
#include "exchange/mail/LocalMailStore.h"

#include "ExchangeFixture.h"
#include "UnicodeMail.h"
#include "core/Scopes.h"
#include "core/text/HtmlText.h"
#include "exchange/mail/Mailboxes.h"
#include "exchange/mail/MailMessage.h"
#include "platform/AnsiCodec.h"
#include "registries/text/TextRegistry.h"
#include "exchange/mail/MailProgramImport.h"
#include "support/TemporaryHome.h"

#include <QBuffer>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Expects bare LF line ends; text that already has CR LF would get a second CR.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// A message of one text part (with a file attached when one is named).
QByteArray message(const QByteArray &from, const QByteArray &subject, const QByteArray &text,
                   const QByteArray &attached = QByteArray())
{
    // The date is fixed, and the sent date expected in the import dialog is the same moment in
    // seconds, 1591012800.
    QByteArray m = "From: " + from + "\nTo: Bob <bob@y.org>\nSubject: " + subject
                   + "\nDate: Mon, 1 Jun 2020 12:00:00 +0000\nMIME-Version: 1.0\n";
    if (attached.isEmpty())
        return m + "Content-Type: text/plain; charset=utf-8\n\n" + text + "\n";
    // Two parts between "--b" lines: the text, then the attachment, whose content is "notes " and
    // its own name. The last line "--b--" closes the message.
    return m + "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain; charset=utf-8\n\n" + text
           + "\n--b\nContent-Type: text/plain\nContent-Disposition: attachment; filename=\"" + attached + "\"\n\nnotes "
           + attached + "\n--b--\n";
}

// A mailbox file of the messages, each after its "From " line and an empty
// line between them.
QByteArray mailbox(const QList<QByteArray> &messages)
{
    // A message ends with its own line break, so the "\n" added after it makes the empty line that
    // must precede the next "From " line.
    QByteArray out;
    for (const QByteArray &m : messages)
        out += "From - Mon Jun  1 12:00:00 2020\n" + m + "\n";
    return out;
}

// Gives each line as its text, '#' and the number kept with it, such as "Ann#1". The number stays
// with the message when other lines go, so a line pointing at the wrong message shows up.
QStringList lines(QListWidget *list)
{
    QStringList out;
    for (int r = 0; r < list->count(); ++r)
        out << list->item(r)->text() + '#' + list->item(r)->data(Qt::UserRole).toString();
    return out;
}

// Every file below a folder with its bytes, by its path inside the folder.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden entries are asked for because the mail folders start with a dot (.thunderbird,
    // .Archive) and would be passed over otherwise. Folders themselves are not in the result, only
    // files.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.insert(QDir(folder).relativeFilePath(path), f.readAll());
    }
    return files;
}

TEST(Mailboxes, MessagesStartAtFromLinesAfterAnEmptyLine)
{
    // The "From" in this body follows a line with text, so it must not split the message.
    const QByteArray first = "Subject: one\n\nbody\nFrom the start of a line, not after an empty one\n";
    // Here an empty line does come before, but the '>' keeps the line from being a separator; it
    // stays in the message as it is.
    const QByteArray second = "Subject: two\n\nbody\n\n>From quoted\n";
    // The status is a set of bits. 0009 includes bit 8, the mark of a deleted message, while the
    // 0001 of the next message does not.
    const QByteArray deleted = "Subject: gone\nX-Mozilla-Status: 0009\n\ngone\n";
    // The body repeats the header's name with bit 8 set. Only the header may count, so this
    // message is kept.
    const QByteArray kept = "Subject: kept\nX-Mozilla-Status: 0001\n\nX-Mozilla-Status: 0008 in the body\n";
    const QByteArray longLine = "Subject: long\n\n" + QByteArray(10000, 'x') + "\n";
    // Besides the ordinary case, text before the first separator is skipped, a separator followed
    // at once by an empty line and the next one yields no message, and a file without a separator
    // yields none at all.
    const struct {
        const char *name;
        QByteArray file;
        QList<QByteArray> messages;
    } cases[] = {
        {"two messages", mailbox({first, second}), {first, second}},
        {"text before the first From line", "junk\n\n" + mailbox({first}), {first}},
        {"CR LF line ends", crlf(mailbox({first, second})), {crlf(first), crlf(second)}},
        {"a message Thunderbird deleted", mailbox({deleted, kept}), {kept}},
        {"a line longer than the buffer", mailbox({longLine, first}), {longLine, first}},
        {"an empty message", "From a\n\nFrom b\n" + first, {first}},
        {"no From line", "Subject: x\n\nbody\n", {}},
        {"nothing", "", {}},
    };
    for (const auto &c : cases) {
        QBuffer buffer;
        buffer.setData(c.file);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QList<QByteArray> found;
        // Start is the first byte after the "From " line, and End lies before the empty line that
        // separates messages. That separator line is 32 bytes with its LF, so the first message of
        // a mailbox() file starts at 32.
        for (const TMboxMessage &m : ScanMailbox(buffer))
            found << c.file.mid(m.Start, m.End - m.Start);
        EXPECT_EQ(found, c.messages) << c.name;
    }
}

// A name without flags gets ":2," first. New letters go in by alphabet (RS with F becomes FRS),
// and a letter already there is not doubled. The part before ":2," is the same whatever the flags
// are.
TEST(Mailboxes, AMaildirFlagJoinsTheOthersInOrder)
{
    const struct {
        const char *name, *flag, *result;
    } cases[] = {
        {"1.a.host", "T", "1.a.host:2,T"},
        {"1.a.host:2,S", "T", "1.a.host:2,ST"},
        {"1.a.host:2,RS", "F", "1.a.host:2,FRS"},
        {"1.a.host:2,ST", "T", "1.a.host:2,ST"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WithMaildirFlag(c.name, QLatin1Char(c.flag[0])), c.result) << c.name;
        EXPECT_EQ(MaildirUniqueName(c.result), "1.a.host");
    }
}

class LocalMailStoreTest : public ExchangeFixture {
protected:
    void SetUp() override
    {
        ExchangeFixture::SetUp();
        UseProgramsExchange();
        // With no store set, the program's own one answers. The previous store is returned and
        // kept, so that TearDown can put it back.
        FOld = SetMailStore(nullptr);
    }
    void TearDown() override
    {
        // Put back before the base class ends its own set-up, in the reverse order of SetUp.
        SetMailStore(FOld);
        ExchangeFixture::TearDown();
    }
    // A Maildir folder (cur, new and tmp) below the home.
    QString Maildir(const QString &relative)
    {
        // A folder counts as a Maildir by these three subfolders. The path given is relative to
        // the home, the one returned is absolute.
        for (const char *sub : {"/cur", "/new", "/tmp"})
            Home.Folder(relative + QLatin1String(sub));
        return Home.Path() + u'/' + relative;
    }
    // The Thunderbird profile "main" with its profiles.ini; its folder.
    QString Profile()
    {
        // IsRelative=1 makes Path relative to the folder of profiles.ini, so the profile lies in
        // .thunderbird/abc.default. That path is returned relative to the home, as Home.Write
        // takes it.
        Home.Write(".thunderbird/profiles.ini",
                   "[Profile0]\nName=main\nIsRelative=1\nPath=abc.default\nDefault=1\n\n[General]\nVersion=2\n");
        return ".thunderbird/abc.default";
    }
    QString ComponentHTML(int element)
    {
        TComponentData d(Db.get());
        d.Load(element);
        // The text position is read before DisposeData(); the registry then gives the HTML without
        // the element's data.
        const int member = d.GetTextItem(1);
        d.DisposeData();
        return Db->TextRegistryExt()->HTMLFromPosition(member);
    }
    // The answer to the folder tree: the folder of that name is chosen.
    void Pick(const QString &name)
    {
        // Only queues the answer. It runs when the folder tree opens, so Pick has to come before
        // the click that opens it.
        Messages.Answer(
            [name](QDialog *d) {
                auto *tree = d->findChild<QTreeWidget *>(QStringLiteral("Folders"));
                ASSERT_NE(tree, nullptr);
                // The search goes through all levels, and exactly one hit is demanded: a name used
                // in two accounts would leave the choice open.
                const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
                ASSERT_EQ(found.size(), 1) << name.toStdString();
                tree->setCurrentItem(found[0]);
            },
            QStringLiteral("OK"));
    }

    TTemporaryHome Home;

private:
    TMailStore *FOld = nullptr;
};

TEST_F(LocalMailStoreTest, TheMailProgramsFoldersAreFoundWithTheirSubfolders)
{
    const QString profile = Profile();
    Home.Write(profile + "/Mail/Local Folders/Inbox", "");
    // Index and filter files lie beside the mailboxes. Neither this one nor msgFilterRules.dat may
    // appear as a folder.
    Home.Write(profile + "/Mail/Local Folders/Inbox.msf", "// index");
    Home.Write(profile + "/Mail/Local Folders/Trash", mailbox({message("a@x.org", "t", "t")}));
    // Subfolders of a mailbox file lie in a folder of its name with ".sbd" added, so Lists belongs
    // under Inbox.
    Home.Write(profile + "/Mail/Local Folders/Inbox.sbd/Lists", mailbox({message("a@x.org", "l", "l")}));
    Home.Write(profile + "/Mail/Local Folders/msgFilterRules.dat", "version=\"9\"\n");
    Home.Write(profile + "/ImapMail/imap.x.org/INBOX", mailbox({message("a@x.org", "i", "i")}));
    // The three Maildir layouts differ. Here the top folder is itself the inbox and ".Drafts"
    // inside it is a folder beside it; KMail keeps children in ".inbox.directory"; under Maildir/
    // the folders are simply nested.
    Maildir(".local/share/evolution/mail/local");
    Maildir(".local/share/evolution/mail/local/.Drafts");
    Maildir(".local/share/local-mail/inbox");
    Maildir(".local/share/local-mail/outbox");
    Maildir(".local/share/local-mail/.inbox.directory/work");
    Maildir("Maildir/INBOX");
    Maildir("Maildir/Work");
    Maildir("Maildir/Work/Sub");
    // The same folders again through a link are not listed twice.
    ASSERT_TRUE(QFile::link(Home.Path() + "/Maildir", Home.Path() + "/Mail"));

    TLocalMailStore store;
    store.Logon();
    // A std::function, because the lambda calls itself for each folder. Children are written in
    // brackets after their parent, as in "Inbox [Lists]".
    std::function<QStringList(const TMailFolder &)> tree = [&](const TMailFolder &parent) {
        QStringList out;
        for (const TMailFolder &f : store.Folders(parent)) {
            const QStringList below = tree(f);
            out << f.Name + (below.isEmpty() ? QString() : " [" + below.join(", ") + "]");
        }
        return out;
    };
    // The account whose inbox holds mail comes first.
    EXPECT_EQ(tree(TMailFolder()), (QStringList{"Thunderbird: imap.x.org [Inbox]",
                                                "Thunderbird: Local Folders [Inbox [Lists], Trash]",
                                                "Evolution: On This Computer [Inbox, Drafts]",
                                                "KMail: Local Folders [Inbox [work], outbox]",
                                                "Maildir: ~/Maildir [Inbox, Work [Sub]]"}));
    // A folder is found again by its identifiers; an account is no folder.
    const TMailFolder lists = store.Folders(store.Folders(store.Folders(TMailFolder())[1])[0])[0];
    EXPECT_EQ(store.GetFolderFromID(lists.EntryID, lists.StoreID), lists);
    EXPECT_EQ(store.Count(lists), 1);
    const TMailFolder account = store.Folders(TMailFolder())[0];
    // The account has identifiers as well, but they must be refused with an exception and not
    // answered with a folder.
    EXPECT_THROW(store.GetFolderFromID(account.EntryID, account.StoreID), std::exception);
}

TEST_F(LocalMailStoreTest, AMailboxFileListsItsMessagesAndImportsTheChosenOne)
{
    const QString profile = Profile();
    // The first subject carries reply and forward prefixes, and the second sender has an encoded
    // name; both have to appear in the list in their readable form.
    const QString file = Home.Write(profile + "/Mail/Local Folders/Inbox",
                                    mailbox({message("Ann <ann@x.org>", "FW: RE: one", "First text"),
                                             message("=?UTF-8?B?QsO2Yg==?= <bob@x.org>", "two", "Second text", "notes.txt")}));
    const QByteArray before = filesBelow(Home.Path()).value(QDir(Home.Path()).relativeFilePath(file));
    // The program's own store answers the import, and its dialog takes the
    // second message.
    const int children = Children(1).size();
    // This answer does its work while the import dialog is open and then cancels it. The Import
    // click inside it opens the interval question, which takes the answer queued next.
    Messages.Answer(
        [&](QDialog *d) {
            auto *dialog = qobject_cast<TImportMailDlg *>(d);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->ImportFolder->text(), "Inbox");
            dialog->LoadMailList();
            EXPECT_EQ(lines(dialog->Senders), (QStringList{"Ann#1", QString::fromUtf8("Böb#2")}));
            // "FW: RE: one" is listed as "one": both prefixes are dropped.
            EXPECT_EQ(lines(dialog->Subjects), (QStringList{"one#1", "two#2"}));
            dialog->ShowMail(dialog->Subjects, 1);
            EXPECT_EQ(dialog->From->text(), QString::fromUtf8("From: Böb"));
            EXPECT_EQ(dialog->To_->text(), "To: Bob");
            // The seconds are 1 June 2020, 12:00 UTC, as in message(). The expected text is made
            // in local time, and the C locale gives English month names wherever the test runs.
            EXPECT_EQ(dialog->Sent->text(), "Sent: " + QLocale::c().toString(QDateTime::fromSecsSinceEpoch(1591012800),
                                                                             QStringLiteral("MMM dd, yyyy")));
            EXPECT_EQ(dialog->Preview->toPlainText().trimmed(), "Second text");
            dialog->Import->click();
            // The imported line leaves the list although the message stays in the mailbox file;
            // Ann keeps number 1.
            EXPECT_EQ(lines(dialog->Senders), QStringList{"Ann#1"});
        },
        "Cancel");
    Messages.Answer("OK"); // the interval
    ImportFromMailProgram();
    // Zero means that both queued answers were used, so the interval question did appear.
    EXPECT_EQ(Messages.Pending(), 0);
    const QList<int> after = Children(1);
    ASSERT_EQ(after.size(), children + 1);
    // The new topic is taken to be the last child, after the count has shown that exactly one was
    // added.
    const int topic = after.last();
    const QString html = ComponentHTML(topic);
    EXPECT_TRUE(html.contains(QString::fromUtf8("<b>From:</b> Böb [mailto:bob@x.org]"))) << html.toStdString();
    EXPECT_TRUE(html.contains("<b>To:</b> Bob [mailto:bob@y.org]")) << html.toStdString();
    // The attachment appears by its name with the extension in capitals.
    EXPECT_TRUE(html.contains("[notes.TXT]")) << html.toStdString();
    EXPECT_TRUE(html.contains("Second text")) << html.toStdString();
    // The mailbox file is as it was.
    EXPECT_EQ(filesBelow(Home.Path()).value(QDir(Home.Path()).relativeFilePath(file)), before);
}

// Messages whose text goes beyond the code page, imported through the import
// window: the page each becomes holds every letter the window showed (as
// UTF-8 under the message's own declaration, or as character references)
// and reads back the same, also once the collection is opened again.
TEST_F(LocalMailStoreTest, APageOfAnImportedMessageKeepsEveryLetterBeyondTheCodePage)
{
    const QList<TUnicodeMail> mails = UnicodeMails();
    Maildir("Maildir");
    for (int i = 0; i < mails.size(); ++i)
        Home.Write(QStringLiteral("Maildir/cur/%1.a.host:2,S").arg(i + 1), mails[i].Message);
    const int children = Children(1).size();
    Messages.Answer(
        [&](QDialog *d) {
            auto *dialog = qobject_cast<TImportMailDlg *>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->LoadMailList();
            for (int i = 0; i < mails.size(); ++i) {
                // The import takes the first line each time.
                dialog->ShowMail(dialog->Subjects, 0);
                EXPECT_EQ(dialog->Preview->toPlainText().trimmed(), MailWords) << mails[i].Name;
                dialog->Import->click();
            }
        },
        "Cancel");
    // One answer for each message, as every import asks for the interval.
    for (int i = 0; i < mails.size(); ++i)
        Messages.Answer("OK"); // the interval
    ImportFromMailProgram();
    EXPECT_EQ(Messages.Pending(), 0);
    // Skips the children that were there before, which leaves one topic for each message.
    const QList<int> topics = Children(1).mid(children);
    ASSERT_EQ(topics.size(), mails.size());
    // Run twice, on the open collection and again after it has been closed and opened.
    const auto check = [&] {
        for (int topic : topics) {
            TComponentData d(Db.get());
            ASSERT_TRUE(d.Load(topic));
            const QString text = d.GetComponentPlainText(1);
            EXPECT_TRUE(text.contains("\r\nSubject: " + MailSubject + "\r\n")) << text.toStdString();
            EXPECT_TRUE(text.endsWith("\n" + MailWords)) << text.toStdString();
            int member = d.GetTextItem(1);
            d.DisposeData();
            // No letter became "?" in the page's file: the words are there
            // in UTF-8, or in the code page with references for the rest.
            TFileStatus status = fsNone;
            const QByteArray bytes = FileBytes(Db->TextRegistry->FileFromPosition(member, faFirst, status));
            ASSERT_EQ(status, fsExists);
            // The check covers the whole file, so it holds only as long as the messages and the
            // page around them have no question mark of their own.
            EXPECT_FALSE(bytes.contains('?')) << bytes.toStdString();
            // Either form will do. In the second the bytes are read as code page 1252 and the
            // references are decoded after that, so a letter outside the page, such as one written
            // &#1046;, is found again.
            EXPECT_TRUE(bytes.contains(MailWords.toUtf8())
                        || DecodeNumericEntities(DecodeCodePage(bytes, 1252)).contains(MailWords))
                << bytes.toStdString();
        }
    };
    check();
    // Reopening makes the second check read what was written to disk, not what was still in
    // memory.
    Db->CloseDatabase();
    ASSERT_TRUE(Open(CollectionFile()));
    check();
}

TEST_F(LocalMailStoreTest, AMailboxFileIsOnlyRead)
{
    const QString profile = Profile();
    Home.Write(profile + "/Mail/Local Folders/Inbox",
               mailbox({message("Ann <ann@x.org>", "one", "1"), message("Bob <bob@x.org>", "two", "2")}));
    Home.Write(profile + "/Mail/Local Folders/Trash", "");
    Home.Write(profile + "/Mail/Local Folders/Trash.msf", "");
    // Every file below the home is recorded, so a changed index or a new file beside the mailbox
    // would be noticed too.
    const QMap<QString, QByteArray> before = filesBelow(Home.Path());
    TImportMailDlg dialog;
    ASSERT_TRUE(dialog.Connected());
    dialog.LoadMailList();
    const struct {
        // A pointer to a member of the dialog lets one loop press both buttons.
        QPushButton *TImportMailDlg::*button;
        const char *said;
    } cases[] = {
        {&TImportMailDlg::Delete, "Cannot delete the message\r\nThe message is kept in a mailbox file of the mail program"},
        {&TImportMailDlg::Move, "Cannot move the message\r\nThe message is kept in a mailbox file of the mail program"},
    };
    for (const auto &c : cases) {
        dialog.ShowMail(dialog.Senders, 1);
        // Move asks for the folder before it reports the failure, so the tree's answer must be
        // queued ahead of the "Ok". Delete asks for no folder.
        if (c.button == &TImportMailDlg::Move)
            Pick("Trash");
        Messages.Answer("Ok");
        (dialog.*c.button)->click();
        EXPECT_EQ(Messages.Pending(), 0);
        EXPECT_TRUE(Messages.Last().startsWith(QLatin1String(c.said))) << Messages.Last().toStdString();
        EXPECT_TRUE(Messages.Last().endsWith(" it in the mail program")) << Messages.Last().toStdString();
        // A refused action has to leave the line in the list, with its number.
        EXPECT_EQ(lines(dialog.Senders), (QStringList{"Ann#1", "Bob#2"}));
    }
    EXPECT_EQ(filesBelow(Home.Path()), before);
}

TEST_F(LocalMailStoreTest, AMaildirMessageMovesOrIsDeletedByTheRenameOfItsFile)
{
    // With a Trash folder, Bob's file moves there and keeps its flag S. Without one it stays in
    // cur and gets the flag T, so ":2,S" becomes ":2,ST".
    const struct {
        bool trash;
        const char *deleted; // where the deleted message goes
    } cases[] = {{true, "Maildir/.Trash/cur/2.b.host:2,S"}, {false, "Maildir/cur/2.b.host:2,ST"}};
    for (const auto &c : cases) {
        // Both cases use the same home, so the files of the first have to go before the second is
        // set up.
        QDir(Home.Path() + "/Maildir").removeRecursively();
        Maildir("Maildir");
        Maildir("Maildir/.Archive");
        if (c.trash)
            Maildir("Maildir/.Trash");
        // The four files cover a message in new without flags, one flagged S, one flagged T for
        // deleted, and one whose list of flags is empty.
        Home.Write("Maildir/new/1.a.host", crlf(message("Ann <ann@x.org>", "one", "1")));
        Home.Write("Maildir/cur/2.b.host:2,S", crlf(message("Bob <bob@x.org>", "two", "2")));
        Home.Write("Maildir/cur/3.c.host:2,T", crlf(message("Cid <cid@x.org>", "three", "3")));
        Home.Write("Maildir/cur/4.d.host:2,", crlf(message("Dan <dan@x.org>", "four", "4")));
        const QMap<QString, QByteArray> before = filesBelow(Home.Path());
        // Made after the files and the snapshot, because the constructor already connects to the
        // store.
        TImportMailDlg dialog;
        ASSERT_TRUE(dialog.Connected());
        EXPECT_EQ(dialog.ImportFolder->text(), "Inbox");
        dialog.LoadMailList();
        // A message flagged deleted is not listed.
        EXPECT_EQ(lines(dialog.Senders), (QStringList{"Ann#1", "Bob#2", "Dan#3"}));

        dialog.ShowMail(dialog.Senders, 1);
        dialog.Delete->click();
        // With Bob's line gone, row 0 is still Ann, whose message is to be moved.
        dialog.ShowMail(dialog.Senders, 0);
        Pick("Archive");
        dialog.Move->click();
        EXPECT_EQ(Messages.Pending(), 0) << c.trash;
        EXPECT_EQ(lines(dialog.Senders), QStringList{"Dan#1"}) << c.trash;
        // Two files have new names, with their bytes as they were; nothing
        // else changed.
        QMap<QString, QByteArray> expected = before;
        // take() removes the old name and hands over its bytes, which are put in under the new
        // name. The comparison thus demands a rename without any change of content.
        expected.insert(c.deleted, expected.take("Maildir/cur/2.b.host:2,S"));
        // A message from new arrives in new of the other folder, with its name unchanged and no
        // flags added.
        expected.insert("Maildir/.Archive/new/1.a.host", expected.take("Maildir/new/1.a.host"));
        EXPECT_EQ(filesBelow(Home.Path()), expected) << c.trash;
        // The list read again agrees.
        dialog.LoadMailList();
        EXPECT_EQ(lines(dialog.Senders), QStringList{"Dan#1"}) << c.trash;
    }
}

// Without a folder of deleted mail the archive is the import folder itself:
// Archive leaves the message where it is, and every other line on its own
// message.
TEST_F(LocalMailStoreTest, ArchivingIntoTheImportFolderLeavesEveryLineOnItsMessage)
{
    // The only folder is the inbox, so the dialog has nothing else to choose as its archive.
    Maildir("Maildir");
    Home.Write("Maildir/cur/1.a.host:2,S", crlf(message("Ann <ann@x.org>", "one", "Ann's text")));
    Home.Write("Maildir/cur/2.b.host:2,S", crlf(message("Bob <bob@x.org>", "two", "Bob's text")));
    Home.Write("Maildir/cur/3.c.host:2,S", crlf(message("Cid <cid@x.org>", "three", "Cid's text")));
    const QMap<QString, QByteArray> before = filesBelow(Home.Path());
    TImportMailDlg dialog;
    ASSERT_TRUE(dialog.Connected());
    EXPECT_EQ(dialog.ArchiveFolder->text(), "Inbox");
    dialog.LoadMailList();
    dialog.ShowMail(dialog.Senders, 0);
    dialog.ToArchive->click();
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join('|').toStdString();
    // Ann's line goes although her file does not move. Bob is now in row 0 but must keep number 2.
    EXPECT_EQ(lines(dialog.Senders), (QStringList{"Bob#2", "Cid#3"}));
    // The next message is shown by itself. The three texts differ, so a line off by one would
    // bring up the wrong text here.
    EXPECT_EQ(dialog.From->text(), "From: Bob");
    EXPECT_EQ(dialog.Preview->toPlainText().trimmed(), "Bob's text");
    EXPECT_EQ(filesBelow(Home.Path()), before);
}

TEST_F(LocalMailStoreTest, AMovedMessageNeverReplacesAnother)
{
    Maildir("Maildir");
    Maildir("Maildir/.Archive");
    Home.Write("Maildir/cur/1.a.host:2,S", crlf(message("Ann <ann@x.org>", "one", "mine")));
    // The same file name in both folders, with different text, so that a replaced file would show
    // in the snapshot.
    Home.Write("Maildir/.Archive/cur/1.a.host:2,S", crlf(message("Ann <ann@x.org>", "one", "archived")));
    const QMap<QString, QByteArray> before = filesBelow(Home.Path());
    TImportMailDlg dialog;
    dialog.LoadMailList();
    dialog.ShowMail(dialog.Senders, 0);
    Pick("Archive");
    // Queued after the folder choice, as the refusal appears only once the folder is known.
    Messages.Answer("Ok");
    dialog.Move->click();
    EXPECT_TRUE(Messages.Last().startsWith("Cannot move the message\r\nA message of that name is in the folder already"))
        << Messages.Last().toStdString();
    EXPECT_EQ(lines(dialog.Senders), QStringList{"Ann#1"});
    EXPECT_EQ(filesBelow(Home.Path()), before);
}

TEST_F(LocalMailStoreTest, AMessageAboveTheLimitIsListedButNotTaken)
{
    Maildir("Maildir");
    Home.Write("Maildir/cur/1.a.host:2,S", crlf(message("Ann <ann@x.org>", "large", QByteArray(3000, 'x'))));
    // The smaller limits hold until the end of the test and are then put back. The 3000 letters of
    // the body exceed both values. They must be in force before the list is loaded.
    TValueScope<TMailLimits> limits(MailLimits, TMailLimits{2000, 1000});
    TImportMailDlg dialog;
    dialog.LoadMailList();
    EXPECT_EQ(lines(dialog.Senders), QStringList{"Ann#1"});
    // Loading the list also shows the first message, which is why the complaint appears before
    // anything is clicked.
    EXPECT_TRUE(Messages.Last().startsWith("Error extracting mail item\r\nThis mail message is larger than"))
        << Messages.Last().toStdString();
    // No message is current after the failure, so the Import click below has nothing to take and
    // adds no element.
    EXPECT_EQ(dialog.ItemNo, 0);
    const int children = Children(1).size();
    dialog.Import->click();
    EXPECT_EQ(Children(1).size(), children);
}

} // namespace
