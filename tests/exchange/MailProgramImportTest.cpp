/*
 * Drives the mail import dialog and its text helpers against a mail store held in memory. The
 * fixture owns that store, which makes itself the current TMailStore when constructed, and SetUp
 * swaps in the exchange services before the test body runs. A typical test fills Inbox(), builds a
 * TImportMailDlg, calls LoadMailList and ShowMail, then imports and checks the lists, the store
 * and the database. Messages are numbered from 1 within their folder while list rows count from 0.
 * Each list line carries its message number, which has to stay right when lines leave or are
 * sorted.
 */
#include "exchange/mail/MailProgramImport.h"

#include "ExchangeFixture.h"
#include "core/dialogs/MsgDlg.h"
#include "database/ImportSettings.h"
#include "exchange/ExchangeServices.h"
#include "registries/ConceptRegistry.h"
#include "registries/templates/TemplateRegistry.h"
#include "support/ScriptedAnswerer.h"
#include "support/Screenshots.h"
#include "support/TemporaryHome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <stdexcept>

namespace {

// A mail program holding folders of messages in memory.
class TFakeMailStore : public TMailStore {
public:
    // The folder positions matter: Delete moves to Sub[0], and a test uses Sub[2] as a separate
    // archive. Indexing Items by each EntryID creates its empty list. SetMailStore returns the
    // store it replaces, which is kept for the destructor.
    TFakeMailStore()
    {
        Top = {"Mailbox", "top", "s1"};
        Sub = {{"Deleted Items", "del", "s1"}, {"Inbox", "in", "s1"}, {"Old mail", "old", "s1"}};
        for (const TMailFolder &f : Sub)
            Items[f.EntryID];
        FOld = SetMailStore(this);
    }
    // Puts back the store that was current before, so this object must outlive whatever still
    // reads mail through it.
    ~TFakeMailStore() override { SetMailStore(FOld); }

    void Logon() override {}
    // An unset parent asks for the top level and gets the mailbox alone; a set one gets the three
    // subfolders, whichever folder it is.
    QList<TMailFolder> Folders(const TMailFolder &parent) override
    {
        return parent.IsSet() ? Sub : QList<TMailFolder>{Top};
    }
    // Both IDs must match one of the subfolders. The mailbox in Top is not searched, so its ID
    // throws just like an unknown one.
    TMailFolder GetFolderFromID(const QString &entryID, const QString &storeID) override
    {
        for (const TMailFolder &f : Sub)
            if (f.EntryID == entryID && f.StoreID == storeID)
                return f;
        throw std::runtime_error("no such folder");
    }
    bool PickFolder(TMailFolder &folder) override
    {
        folder = Picked;
        return Picked.IsSet();
    }
    int Count(const TMailFolder &folder) override { return int(Items[folder.EntryID].size()); }
    // The hook runs before the index is checked and the item copied, so a test can act in the
    // middle of a listing. Subject comes through here as well, whereas SenderName and
    // ReplyToAddress go straight to at() and do not run it.
    TMailStoreItem Item(const TMailFolder &folder, int index) override
    {
        if (OnItem)
            OnItem(index);
        return at(folder, index);
    }
    QString Subject(const TMailFolder &folder, int index) override { return Item(folder, index).Subject; }
    QString SenderName(const TMailFolder &folder, int index) override { return at(folder, index).SenderName; }
    QString ReplyToAddress(const TMailFolder &folder, int index) override
    {
        return at(folder, index).ReplyRecipients.value(0);
    }
    void Display(const TMailFolder &, int) override {}
    void Reply(const TMailFolder &, int) override {}
    // Deleting is a move to Deleted Items, so a message deleted from that folder itself stays
    // there and the result is false.
    bool Delete(const TMailFolder &folder, int index) override { return Move(folder, index, Sub[0]); }
    // A message moved into its own folder stays where it is.
    bool Move(const TMailFolder &folder, int index, const TMailFolder &target) override
    {
        // at() throws on a bad index before either list is touched, and it returns a copy, so the
        // item survives removeAt. With three messages, moving number 2 removes list position 1,
        // and the old number 3 becomes number 2.
        const TMailStoreItem item = at(folder, index);
        if (folder == target)
            return false;
        Items[folder.EntryID].removeAt(index - 1);
        Items[target.EntryID].append(item);
        return true;
    }
    // Attachments count from 1, as messages do: a = 1 reads list entry 0. A number outside the
    // list gives an empty file name instead of an error, while a bad message index throws.
    void SaveAttachment(const TMailFolder &folder, int index, int a, const QString &file) override
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write");
        f.write("attachment " + at(folder, index).Attachments.value(a - 1).FileName.toUtf8());
    }

    static TMailStoreItem Mail(const QString &sender, const QString &subject, const QString &html = QString(),
                               const QString &body = QStringLiteral("Plain\r\ntext"))
    {
        TMailStoreItem item;
        item.SenderName = sender;
        item.Subject = subject;
        item.To = "Bob";
        item.Recipients = {"bob@y.org"};
        item.ReplyRecipients = {sender.toLower() + "@x.org"};
        item.ReceivedTime = QDateTime(QDate(2020, 6, 1), QTime(9, 5, 7));
        item.HTMLBody = html;
        item.Body = body;
        return item;
    }

    TMailFolder Top, Picked;
    QList<TMailFolder> Sub;
    // Runs whenever an item is read.
    std::function<void(int)> OnItem;
    // Messages by the EntryID of their folder, in folder order; a message's number is its list
    // position plus 1.
    QMap<QString, QList<TMailStoreItem>> Items;

private:
    // Accepts 1 up to the size of the list. Looking up an unknown EntryID adds an empty list for
    // it, so the range check then throws.
    TMailStoreItem at(const TMailFolder &folder, int index)
    {
        const QList<TMailStoreItem> &list = Items[folder.EntryID];
        if (index < 1 || index > list.size())
            throw std::runtime_error("no such item");
        return list[index - 1];
    }
    TMailStore *FOld = nullptr;
};

// Turns each row into its text, a '#' and the message number kept under Qt::UserRole, so "Cid#3"
// is the line Cid belonging to message 3. One comparison then covers both the order of the lines
// and the message behind each.
QStringList lines(QListWidget *list)
{
    QStringList out;
    for (int r = 0; r < list->count(); ++r)
        out << list->item(r)->text() + '#' + list->item(r)->data(Qt::UserRole).toString();
    return out;
}

class MailProgramImportTest : public ExchangeFixture {
protected:
    // The base fixture goes first here and last in TearDown, so the exchange services are swapped
    // only while the base is set up.
    void SetUp() override
    {
        ExchangeFixture::SetUp();
        FOld = Services().SetExchange(&FExchange);
    }
    void TearDown() override
    {
        Services().SetExchange(FOld);
        ExchangeFixture::TearDown();
    }
    // A reference into the store, so assigning to it replaces the messages of the folder.
    QList<TMailStoreItem> &Inbox() { return Store.Items["in"]; }
    // Reads the stored page of an element: its first text item gives a position in the text
    // registry, and the HTML is fetched from there. The position is copied out before DisposeData
    // is called.
    QString ComponentHTML(int element)
    {
        TComponentData d(Db.get());
        d.Load(element);
        const int member = d.GetTextItem(1);
        d.DisposeData();
        return Db->TextRegistryExt()->HTMLFromPosition(member);
    }

    TFakeMailStore Store;

private:
    TQVExchangeServices FExchange;
    TExchangeServices *FOld = nullptr;
};

// The cases expect FW: to be looked for first and RE: after it, neither of them twice. "FW: RE: x"
// loses both, but "RE: FW: x" loses only the RE:, because the check for FW: is already past. Case
// matters, and a prefix takes four characters with it, so "FW:xy" gives "y".
TEST(MailProgramTexts, ListedSubjectsLoseForwardThenReply)
{
    const struct {
        const char *subject, *listed;
    } cases[] = {
        {"FW: RE: x", "x"}, {"RE: FW: x", "FW: x"}, {"Fw: re: x", "Fw: re: x"}, {"FW:xy", "y"}, {"x", "x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ListedMailSubject(c.subject), c.listed) << c.subject;
}

TEST(MailProgramTexts, BodiesComeFromHtmlUnlessItIsTooLongOrBinary)
{
    // The first three cases fall back to this text for different reasons: 70000 characters of HTML
    // are too many, character 26 makes the HTML count as binary, and an empty HTML has nothing to
    // show. In the fourth the HTML is used; its line end goes and the two break tags become one.
    const QString plain = "a<b>\r\nline2";
    const struct {
        QString html, plain, expected;
    } cases[] = {
        {QString(70000, u'x'), plain, "a&lt;b&gt;<br>line2"},
        {"<p>x</p>" + QString(QChar(26)), plain, "a&lt;b&gt;<br>line2"},
        {"", plain, "a&lt;b&gt;<br>line2"},
        {"<p>x</p>\r\n<br><BR>y", plain, "<p>x</p><br>y"},
        // Every line end of a plain body is a line, an empty line too.
        {"", "one\ntwo\n\nthree", "one<br>two<br><br>three"},
        {"", "one\rtwo\r\rthree", "one<br>two<br><br>three"},
        {"", "one\r\ntwo\r\n\r\nthree\r\n", "one<br>two<br><br>three<br>"},
        // An entity named in a plain text shows as written.
        {"", "write &gt; for > & &amp;", "write &amp;gt; for &gt; &amp; &amp;amp;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MailBodyHTML(c.html, c.plain), c.expected) << c.html.left(20).toStdString();
    // These 60005 characters of plain text bring the note about stripped formatting, which the
    // short texts above do not get. The check of the ending shows that the last line is kept and
    // that a lone \r becomes a break too.
    const QString longPlain = QString(60000, u'z') + "\nend\r";
    const QString kept = MailBodyHTML(QString(), longPlain);
    EXPECT_TRUE(kept.startsWith("<i>Quorvalen comment: This e-mail was stripped of HTML formatting"));
    EXPECT_TRUE(kept.endsWith("z<br>end<br>"));
}

TEST(MailProgramTexts, TheHeaderEscapesWhatTheMessageSays)
{
    // Names and subject may hold markup characters, which have to show as text in the header. The
    // recipient's address is left empty here and appears as Unknown.
    const QString html = MailHeaderHTML("<script>Eve", "eve@x.org", "Bob & Co", "", QDateTime(QDate(2020, 6, 1), QTime(9, 5, 7)),
                                        "<b>Win</b>");
    EXPECT_TRUE(html.contains("<b>From:</b> &lt;script&gt;Eve [mailto:eve@x.org]<br>"));
    EXPECT_TRUE(html.contains("<b>To:</b> Bob &amp; Co [mailto:Unknown]<br>"));
    EXPECT_TRUE(html.contains("<b>Sent:</b> Jun 01, 2020, 09:05:07<br>"));
    EXPECT_TRUE(html.contains("<strong>&lt;b&gt;Win&lt;/b&gt;</strong>"));
    EXPECT_TRUE(html.startsWith("<FONT style=\"BACKGROUND-COLOR: #ffff80\" size=2>"));
}

// A message that leaves the folder moves the later ones up one place; one
// that the folder keeps (imported, or archived into the import folder itself)
// leaves every other line on its own message.
TEST_F(MailProgramImportTest, LinesFollowTheirMessagesWhenOneLeaves)
{
    // Each case starts with Ann, Bob and Cid and removes Bob's line. Delete takes him out of the
    // folder, so Cid drops from message 3 to 2. The other two cases leave all three messages in
    // place, so Cid's line must go on pointing to 3.
    const struct {
        const char *name;
        // A pointer to a member, since the dialog it is applied to is built anew in each round.
        QPushButton *TImportMailDlg::*button;
        bool archiveIsInbox;
        const char *interval; // Insert's interval box, answered
        QStringList senders;
        int shown;   // the message selected after it
        int deleted; // messages in Deleted Items
    } cases[] = {
        {"Delete", &TImportMailDlg::Delete, false, nullptr, {"Ann#1", "Cid#2"}, 2, 1},
        {"Archive into the import folder", &TImportMailDlg::ToArchive, true, nullptr, {"Ann#1", "Cid#3"}, 3, 0},
        {"Insert", &TImportMailDlg::Import, false, "OK", {"Ann#1", "Cid#3"}, 3, 0},
    };
    for (const auto &c : cases) {
        Inbox() = {TFakeMailStore::Mail("Ann", "FW: RE: one", QString(), "Ann's text"),
                   TFakeMailStore::Mail("Bob", "RE: FW: two", QString(), "Bob's text"),
                   TFakeMailStore::Mail("Cid", "three", QString(), "Cid's text")};
        // The store lives through all rounds, so without this the Bob of the Delete round would
        // still be counted in the later ones.
        Store.Items["del"].clear();
        TImportMailDlg dialog;
        ASSERT_TRUE(dialog.Connected());
        EXPECT_EQ(dialog.ImportFolder->text(), "Inbox");
        EXPECT_EQ(dialog.ArchiveFolder->text(), "Deleted Items");
        if (c.archiveIsInbox)
            dialog.Archive = dialog.Inbox;
        dialog.LoadMailList();
        EXPECT_EQ(lines(dialog.Subjects), (QStringList{"one#1", "FW: two#2", "three#3"}));
        // Row 1 is message 2, the middle one, which leaves a line before it and a line after it to
        // check.
        dialog.ShowMail(dialog.Senders, 1);
        EXPECT_EQ(dialog.ItemNo, 2);
        EXPECT_EQ(dialog.From->text(), "From: Bob");
        ScriptedAnswerer answers;
        if (c.interval)
            answers.Click(c.interval);
        (dialog.*c.button)->click();
        // For Insert this shows that the interval box did come up and took the scripted click; the
        // other two cases queue no click.
        EXPECT_EQ(answers.Pending(), 0) << c.name;
        EXPECT_EQ(lines(dialog.Senders), c.senders) << c.name;
        EXPECT_EQ(lines(dialog.Subjects).size(), c.senders.size()) << c.name;
        // The next line is selected, and the preview shows its message.
        EXPECT_EQ(dialog.ItemNo, c.shown) << c.name;
        EXPECT_EQ(dialog.From->text(), "From: Cid") << c.name;
        EXPECT_EQ(dialog.Preview->toPlainText(), "Cid's text") << c.name;
        EXPECT_EQ(Store.Items["del"].size(), c.deleted) << c.name;
    }
}

TEST_F(MailProgramImportTest, ImportAllKeepsMailWhenTheArchiveIsTheInboxAndMovesItOtherwise)
{
    // When messages are archived, each one moved out shifts the rest up: once Ann has gone, Bob is
    // message 1. An import that went on to message 2 would miss him, so both rounds expect the
    // same two topics in the same order.
    for (const bool sameArchive : {true, false}) {
        Inbox() = {TFakeMailStore::Mail("Ann", "one", "<p>First</p>"), TFakeMailStore::Mail("Bob", "two", "<p>Second</p>")};
        Store.Items["old"].clear();
        TImportMailDlg dialog;
        dialog.Archive = sameArchive ? dialog.Inbox : Store.Sub[2];
        dialog.LoadMailList();
        dialog.ImportAllMail(true);
        EXPECT_EQ(Inbox().size(), sameArchive ? 2 : 0);
        EXPECT_EQ(Store.Items["old"].size(), sameArchive ? 0 : 2);
        const int target = GetImportTarget();
        ASSERT_GT(target, 0);
        EXPECT_TRUE(Db->GetTitle(target).startsWith("Mail from \"Inbox\" ("));
        // Each message once, in the folder's order.
        const QList<int> topics = Children(target);
        ASSERT_EQ(topics.size(), 2);
        // Here from and text tie a topic to its own message, and other must be missing from it. As
        // text begins with the end of the header block, it also shows that the body follows the
        // header directly.
        const struct {
            const char *title, *from, *text, *other;
        } expected[] = {{"Ann (one)", "<b>From:</b> Ann [mailto:ann@x.org]", "</font><p><p>First", "Second"},
                        {"Bob (two)", "<b>From:</b> Bob [mailto:bob@x.org]", "</font><p><p>Second", "First"}};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(Db->GetTitle(topics[i]), expected[i].title);
            const QString html = ComponentHTML(topics[i]);
            EXPECT_TRUE(html.contains(expected[i].from)) << html.toStdString();
            EXPECT_TRUE(html.contains(expected[i].text)) << html.toStdString();
            EXPECT_FALSE(html.contains(expected[i].other)) << html.toStdString();
        }
        // The report counts the topics made.
        const QString report = QString::fromLatin1(FileBytes(Db->DatabasePath() + "/reports/Importing mail.txt"));
        EXPECT_TRUE(report.contains("MAIL MESSAGES IMPORTED: 2")) << report.toStdString();
        EXPECT_TRUE(report.contains("NO ERRORS")) << report.toStdString();
    }
}

TEST_F(MailProgramImportTest, AfterInsertImportAllReportsTheCountsDiffer)
{
    Inbox() = {TFakeMailStore::Mail("Ann", "one"), TFakeMailStore::Mail("Bob", "two")};
    TImportMailDlg dialog;
    dialog.LoadMailList();
    dialog.ShowMail(dialog.Senders, 0);
    // Inserting removes Ann's line but leaves her message in the folder, so one line now stands
    // against two messages. ImportAllMail is expected to stop on that difference.
    EXPECT_GT(dialog.ImportSelectedMail(1), 0);
    EXPECT_EQ(dialog.Senders->count(), 1);
    ScriptedAnswerer answers;
    QString shown;
    answers.Then([&](QDialog *d) { shown = dynamic_cast<TMsgDialog *>(d)->Message(); }, "Ok");
    // Counted after the single insert, so whatever that added is already included and a change
    // could come only from ImportAllMail.
    const int before = Children(1).size();
    dialog.ImportAllMail(true);
    EXPECT_EQ(shown, "Inbox mail count is different from the loaded mail count");
    // The stopped run has loaded the list afresh: Ann's line is back, and the two counts agree
    // again.
    EXPECT_EQ(dialog.Senders->count(), 2);
    EXPECT_EQ(Children(1).size(), before);
}

TEST_F(MailProgramImportTest, AnEmbeddedMessageBecomesABinaryMemberNamedAfterTheElement)
{
    TMailStoreItem item = TFakeMailStore::Mail("Ann", "with message");
    // The first attachment is an embedded message, whose own name plays no part in the name of the
    // member. The second has a folder part that must be dropped, leaving notes.TXT with its
    // extension in capitals.
    item.Attachments = {{MailAttachmentOLE, "ignored"}, {1, "../notes.txt"}};
    Inbox() = {item};
    TImportMailDlg dialog;
    dialog.LoadMailList();
    dialog.ShowMail(dialog.Senders, 0);
    const int topic = dialog.ImportSelectedMail(1);
    ASSERT_GT(topic, 0);
    int index = 0;
    // The name holds the number of the new element, so it can be put together only after the
    // import: topic 12 would give "OLE-Mail-Item (12).msg".
    const QString ole = "OLE-Mail-Item (" + QString::number(topic) + ").msg";
    EXPECT_TRUE(Db->BinaryRegistry->FindIndex(ole, index));
    const QString html = ComponentHTML(topic);
    EXPECT_TRUE(html.contains("<b>Attachments:</b> ")) << html.toStdString();
    EXPECT_TRUE(html.contains("[" + ole + "]")) << html.toStdString();
    EXPECT_TRUE(html.contains("[notes.TXT]")) << html.toStdString();
}

TEST_F(MailProgramImportTest, AStoredFolderThatIsGoneFallsBackToTheInbox)
{
    // No subfolder of the store has this ID, so GetFolderFromID throws when it is looked up.
    Db->INIFile->WriteString("Mail", "Default folder Entry ID", "gone");
    Db->INIFile->WriteString("Mail", "Default folder Store ID", "s1");
    ScriptedAnswerer answers;
    QString shown;
    // The box comes up while the dialog is being constructed, so its answer has to be queued
    // before that.
    answers.Then([&](QDialog *d) { shown = dynamic_cast<TMsgDialog *>(d)->Message(); }, "Ok");
    TImportMailDlg dialog;
    EXPECT_EQ(shown, "Wrong mail program import folder\r\nUsing Inbox instead");
    EXPECT_EQ(dialog.Inbox.Name, "Inbox");
    // The fallback is stored as well, so a later dialog starts from a folder that exists.
    EXPECT_EQ(ReadMailImportSettings().DefaultEntryID, "in");
}

TEST_F(MailProgramImportTest, WithoutAMailProgramsFoldersTheDialogIsNotShown)
{
    // The program's own store finds no folder in an empty home.
    TTemporaryHome home;
    // Sets the fixture's fake aside. The temporary home must be in place by then, or the result
    // would depend on the mail of the user who runs the test.
    TMailStore *old = SetMailStore(nullptr);
    ScriptedAnswerer answers;
    QString shown;
    answers.Then([&](QDialog *d) { shown = dynamic_cast<TMsgDialog *>(d)->Message(); }, "Ok");
    ImportFromMailProgram();
    EXPECT_TRUE(shown.startsWith("Error communicating with the mail program\r\nNo local folders of a mail program"))
        << shown.toStdString();
    SetMailStore(old);
}

TEST_F(MailProgramImportTest, ASortedListKeepsItsLinesInOrderAndTheirMessages)
{
    // Here sort orders list alone, and other must keep the order of the folder. With Cid/b, Ann/c
    // and Bob/a, sorting the senders gives messages 2, 3, 1 while the subjects stay at 1, 2, 3, so
    // a row no longer stands for the same message in both lists.
    struct Case {
        void (TImportMailDlg::*sort)();
        QListWidget *TImportMailDlg::*list, *TImportMailDlg::*other;
        QStringList sorted, unsorted, reloaded;
    };
    const Case cases[] = {
        {&TImportMailDlg::SortSendersClick, &TImportMailDlg::Senders, &TImportMailDlg::Subjects,
         {"Ann#2", "Bob#3", "Cid#1"}, {"b#1", "c#2", "a#3"}, {"Abe#4", "Ann#2", "Bob#3", "Cid#1"}},
        {&TImportMailDlg::SortSubjectsClick, &TImportMailDlg::Subjects, &TImportMailDlg::Senders,
         {"a#3", "b#1", "c#2"}, {"Cid#1", "Ann#2", "Bob#3"}, {"0#4", "a#3", "b#1", "c#2"}},
    };
    for (const Case &c : cases) {
        Inbox() = {TFakeMailStore::Mail("Cid", "b"), TFakeMailStore::Mail("Ann", "c"), TFakeMailStore::Mail("Bob", "a")};
        TImportMailDlg dialog;
        dialog.LoadMailList();
        (dialog.*c.sort)();
        EXPECT_EQ(lines(dialog.*c.list), c.sorted);
        EXPECT_EQ(lines(dialog.*c.other), c.unsorted);
        // The first line selects its own message in both lists.
        dialog.ShowMail(dialog.*c.list, 0);
        // The part after '#' is the message number, so "Ann#2" asks for message 2. The other list
        // must select by that number and not by row: Ann's subject is in row 1, not row 0.
        EXPECT_EQ(dialog.ItemNo, c.sorted[0].section('#', 1).toInt());
        EXPECT_EQ((dialog.*c.other)->currentItem()->data(Qt::UserRole).toInt(), dialog.ItemNo);
        // Sorted from then on: a new message takes its place at the next load.
        Inbox() << TFakeMailStore::Mail("Abe", "0");
        dialog.LoadMailList();
        EXPECT_EQ(lines(dialog.*c.list), c.reloaded);
        EXPECT_EQ(lines(dialog.*c.other).size(), 4);
        // In the list that was not sorted the new message comes last, as number 4.
        EXPECT_EQ(lines(dialog.*c.other).last().section('#', 1), "4");
    }
}

TEST_F(MailProgramImportTest, TheFocusedListIsWhiteAndThePopUpSwitchesAndCloses)
{
    Inbox() = {TFakeMailStore::Mail("Ann", "one")};
    TImportMailDlg dialog;
    dialog.show();
    // Keyboard focus belongs to the active window, so the dialog is made active and pending events
    // are handled before the focus is checked.
    QApplication::setActiveWindow(&dialog);
    QCoreApplication::processEvents();
    KeepScreenshot(&dialog, "import_mail");
    // Reads both backgrounds at the moment of the call, senders first; the expected pairs use the
    // same order.
    const auto colors = [&] {
        return QList<QColor>{dialog.Senders->palette().color(QPalette::Base),
                             dialog.Subjects->palette().color(QPalette::Base)};
    };
    // Loading leaves the focus in the senders.
    ASSERT_TRUE(dialog.Senders->hasFocus());
    EXPECT_EQ(colors(), (QList<QColor>{MailListActiveColor, MailListInactiveColor}));
    EXPECT_EQ(dialog.PopupMenu->actions(), (QList<QAction *>{dialog.MIClose, dialog.MISwitch}));
    EXPECT_EQ(dialog.MIClose->text(), "Close");
    EXPECT_EQ(dialog.MISwitch->text(), "Switch");
    // The senders have the focus at the start, so the first switch goes to the subjects and the
    // second one back.
    const struct {
        QListWidget *TImportMailDlg::*focused;
        QList<QColor> colors;
    } steps[] = {
        {&TImportMailDlg::Subjects, {MailListInactiveColor, MailListActiveColor}},
        {&TImportMailDlg::Senders, {MailListActiveColor, MailListInactiveColor}},
    };
    for (const auto &step : steps) {
        dialog.MISwitch->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), dialog.*step.focused);
        EXPECT_EQ(colors(), step.colors);
    }
    // Leaving both lists greys them.
    dialog.Preview->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(colors(), (QList<QColor>{MailListInactiveColor, MailListInactiveColor}));
    dialog.MIClose->trigger();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(MailProgramImportTest, ThePreviewAndTheListsGrowWithTheDialog)
{
    TImportMailDlg dialog;
    dialog.show();
    // The third size is smaller than the first in both directions, so the layout has to shrink as
    // well as grow.
    const QSize sizes[] = {{800, 560}, {1100, 750}, {720, 400}};
    for (const QSize &size : sizes) {
        dialog.resize(size);
        QCoreApplication::processEvents();
        const int w = dialog.width(), h = dialog.height();
        // If the dialog could not take the size, the checks below would be about some other
        // layout, so the test ends here.
        ASSERT_EQ(dialog.size(), size);
        const QRect preview = dialog.Preview->geometry();
        // The preview leaves 100 pixels free below it for the buttons and 22 to its right. At a
        // height of 750 and a top of 60 it would be 590 high.
        EXPECT_EQ(preview.height(), h - preview.top() - 100);
        EXPECT_EQ(preview.width(), w - preview.left() - 22);
        for (QListWidget *list : {dialog.Senders, dialog.Subjects})
            EXPECT_EQ(list->height(), h - list->y() - 100) << list->objectName().toStdString();
        // The buttons stay in the band below, inside the dialog.
        for (QPushButton *b : {dialog.Import, dialog.ImportAll, dialog.ToArchive}) {
            EXPECT_GE(b->y(), h - 100) << b->objectName().toStdString();
            EXPECT_LE(b->geometry().bottom(), h) << b->objectName().toStdString();
            EXPECT_LE(b->geometry().right(), w) << b->objectName().toStdString();
        }
    }
}

TEST_F(MailProgramImportTest, EscStopsTheListingWithTheLinesReadSoFar)
{
    Inbox() = {TFakeMailStore::Mail("Ann", "one"), TFakeMailStore::Mail("Bob", "two"),
                TFakeMailStore::Mail("Cid", "three")};
    TImportMailDlg dialog;
    bool pressed = false;
    // Runs while LoadMailList reads message 2 and only queues the key press, so loading must
    // handle events on the way for Esc to work. The flag limits it to one press, which lets the
    // second load run through. The hook holds references to locals and Store outlives them, so no
    // item may be read once the test body has ended.
    Store.OnItem = [&](int index) {
        if (index == 2 && !pressed) {
            pressed = true;
            QCoreApplication::postEvent(dialog.Senders, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    };
    dialog.LoadMailList();
    EXPECT_TRUE(pressed);
    // Message 2 was being read when Esc was queued, and it gets no line in either list.
    EXPECT_EQ(lines(dialog.Senders), QStringList{"Ann#1"});
    EXPECT_EQ(lines(dialog.Subjects), QStringList{"one#1"});
    // Without Esc the whole folder is listed.
    dialog.LoadMailList();
    EXPECT_EQ(lines(dialog.Senders), (QStringList{"Ann#1", "Bob#2", "Cid#3"}));
}

TEST_F(MailProgramImportTest, TheCategoryComboChoosesTheGroupOfImportAll)
{
    const int alphaElement = Add(1, etTopic, "Alpha"), betaElement = Add(1, etTopic, "Beta");
    const int alpha = Db->MakeConcept(alphaElement, false), beta = Db->MakeConcept(betaElement, false);
    ASSERT_GT(alpha, 0);
    ASSERT_GT(beta, 0);
    // Written before the dialog is built, because the dialog is expected to open with the stored
    // category.
    Db->INIFile->WriteInteger("Mail", "Mail category", alpha);
    Inbox() = {TFakeMailStore::Mail("Ann", "one")};
    {
        TImportMailDlg dialog;
        dialog.Archive = dialog.Inbox;
        dialog.show();
        EXPECT_EQ(dialog.CategoryCombo->currentText(), "Alpha");
        EXPECT_EQ(dialog.MailCategory(), alpha);
        dialog.CategoryCombo->setCurrentIndex(dialog.CategoryCombo->findText("Beta"));
        EXPECT_EQ(dialog.MailCategory(), beta);
        dialog.ImportAllMail(true);
        int position = beta;
        const TConcept group = Db->ConceptRegistryExt()->GetConcept(position);
        ASSERT_GT(group.Hook, 0);
        // The import target hangs under Beta's Hook although Alpha was the stored category: the
        // choice made in the combo counts.
        EXPECT_EQ(Db->GetParent(GetImportTarget()), group.Hook);
        EXPECT_EQ(Children(GetImportTarget()).size(), 1);
    }
    // Kept for the next time.
    EXPECT_EQ(ReadMailImportSettings().MailCategory, beta);
}

TEST_F(MailProgramImportTest, InsertLaysTheTopicOutByTheConceptGroupsTopicTemplate)
{
    // Copied first, since every round writes a TopicTemplate into CurrentConcept.
    const TConcept saved = CurrentConcept;
    // Here types is the expected make-up of the topic, and attached tells whether the template is
    // recorded on it. With the RTF template the result is the same as with none: a single HTML
    // component and template 0.
    const struct {
        int predefined; // 0: no topic template
        QList<TComponentType> types;
        bool attached;
    } cases[] = {
        {tmpPictureTopic, {ctHTM, ctImage}, true},
        {tmpSoundTopic, {ctHTM, ctSound}, true},
        {tmpRTFTopic, {ctHTM}, false}, // no HTML text first: the web page layout
        {0, {ctHTM}, false},
    };
    for (const auto &c : cases) {
        const int templ = c.predefined ? Db->TemplateRegistryExt()->AddPredefinedTemplate(c.predefined) : 0;
        CurrentConcept.TopicTemplate = templ;
        Inbox() = {TFakeMailStore::Mail("Ann Lee", "Greetings", "<p>Hello</p>")};
        TImportMailDlg dialog;
        dialog.LoadMailList();
        dialog.ShowMail(dialog.Senders, 0);
        const int topic = dialog.ImportSelectedMail(1);
        ASSERT_GT(topic, 0);
        TComponentData d(Db.get());
        ASSERT_TRUE(d.Load(topic));
        QList<TComponentType> types;
        // Components count from 1 up to and including DComponentNo. The types are collected before
        // DisposeData is called.
        for (int n = 1; n <= d.DComponentNo(); ++n)
            types << d.GetType(n);
        d.DisposeData();
        EXPECT_EQ(types, c.types) << c.predefined;
        EXPECT_EQ(Db->GetTemplate(topic), c.attached ? templ : 0) << c.predefined;
        const QString html = ComponentHTML(topic);
        EXPECT_TRUE(html.contains("<b>From:</b> Ann Lee [mailto:ann lee@x.org]")) << html.toStdString();
        // The body follows the header block; the stored page loses its
        // closing paragraph tag at the end.
        EXPECT_TRUE(html.endsWith("</strong></font></font><p><p>Hello")) << html.toStdString();
        EXPECT_EQ(Db->GetTitle(topic), "Ann Lee (Greetings)");
    }
    CurrentConcept = saved;
}

} // namespace
