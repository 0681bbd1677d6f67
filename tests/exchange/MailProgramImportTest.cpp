#include "exchange/MailProgramImport.h"

#include "ExchangeFixture.h"
#include "core/dialogs/MsgDlg.h"
#include "database/ImportSettings.h"
#include "exchange/ExchangeServices.h"
#include "support/ScriptedAnswerer.h"

#include <QDialog>
#include <QListWidget>
#include <stdexcept>

namespace {

// A mail program holding folders of messages in memory.
class TFakeMailStore : public TMailStore {
public:
    TFakeMailStore()
    {
        Top = {"Mailbox", "top", "s1"};
        Sub = {{"Deleted Items", "del", "s1"}, {"Inbox", "in", "s1"}, {"Old mail", "old", "s1"}};
        for (const TMailFolder &f : Sub)
            Items[f.EntryID];
        FOld = SetMailStore(this);
    }
    ~TFakeMailStore() override { SetMailStore(FOld); }

    void Logon() override {}
    QList<TMailFolder> Folders(const TMailFolder &parent) override
    {
        return parent.IsSet() ? Sub : QList<TMailFolder>{Top};
    }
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
    TMailStoreItem Item(const TMailFolder &folder, int index) override { return at(folder, index); }
    QString SenderName(const TMailFolder &folder, int index) override { return at(folder, index).SenderName; }
    QString ReplyToAddress(const TMailFolder &folder, int index) override
    {
        return at(folder, index).ReplyRecipients.value(0);
    }
    void Display(const TMailFolder &, int) override {}
    void Reply(const TMailFolder &, int) override {}
    void Delete(const TMailFolder &folder, int index) override { Move(folder, index, Sub[0]); }
    void Move(const TMailFolder &folder, int index, const TMailFolder &target) override
    {
        const TMailStoreItem item = at(folder, index);
        Items[folder.EntryID].removeAt(index - 1);
        Items[target.EntryID].append(item);
    }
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
    QMap<QString, QList<TMailStoreItem>> Items;

private:
    TMailStoreItem at(const TMailFolder &folder, int index)
    {
        const QList<TMailStoreItem> &list = Items[folder.EntryID];
        if (index < 1 || index > list.size())
            throw std::runtime_error("no such item");
        return list[index - 1];
    }
    TMailStore *FOld = nullptr;
};

QStringList lines(QListWidget *list)
{
    QStringList out;
    for (int r = 0; r < list->count(); ++r)
        out << list->item(r)->text() + '#' + list->item(r)->data(Qt::UserRole).toString();
    return out;
}

class MailProgramImportTest : public ExchangeFixture {
protected:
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
    QList<TMailStoreItem> &Inbox() { return Store.Items["in"]; }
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
    const QString plain = "a<b>\r\nline2";
    const struct {
        QString html, plain, expected;
    } cases[] = {
        {QString(70000, u'x'), plain, "a&lt;b&gt;<br>\nline2"},
        {"<p>x</p>" + QString(QChar(26)), plain, "a&lt;b&gt;<br>\nline2"},
        {"", plain, "a&lt;b&gt;<br>\nline2"},
        {"<p>x</p>\r\n<br><BR>y", plain, "<p>x</p><br>y"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MailBodyHTML(c.html, c.plain), c.expected) << c.html.left(20).toStdString();
    const QString longPlain = QString(60000, u'z') + "\r\n";
    const QString kept = MailBodyHTML(QString(), longPlain);
    EXPECT_TRUE(kept.startsWith("<i>Quorvalen comment: This e-mail was stripped of HTML formatting"));
    EXPECT_TRUE(kept.endsWith("z\r\n"));
}

TEST(MailProgramTexts, TheHeaderEscapesWhatTheMessageSays)
{
    const QString html = MailHeaderHTML("<script>Eve", "eve@x.org", "Bob & Co", "", QDateTime(QDate(2020, 6, 1), QTime(9, 5, 7)),
                                        "<b>Win</b>");
    EXPECT_TRUE(html.contains("<b>From:</b> &lt;script&gt;Eve [mailto:eve@x.org]<br>"));
    EXPECT_TRUE(html.contains("<b>To:</b> Bob &amp; Co [mailto:Unknown]<br>"));
    EXPECT_TRUE(html.contains("<b>Sent:</b> Jun 01, 2020, 09:05:07<br>"));
    EXPECT_TRUE(html.contains("<strong>&lt;b&gt;Win&lt;/b&gt;</strong>"));
    EXPECT_TRUE(html.startsWith("<FONT style=\"BACKGROUND-COLOR: #ffff80\" size=2>"));
}

TEST_F(MailProgramImportTest, LinesFollowTheirMessagesWhenOneLeaves)
{
    Inbox() = {TFakeMailStore::Mail("Ann", "FW: RE: one"), TFakeMailStore::Mail("Bob", "RE: FW: two"),
               TFakeMailStore::Mail("Cid", "three")};
    TImportMailDlg dialog;
    ASSERT_TRUE(dialog.Connected());
    EXPECT_EQ(dialog.ImportFolder->text(), "Inbox");
    EXPECT_EQ(dialog.ArchiveFolder->text(), "Deleted Items");
    dialog.LoadMailList();
    EXPECT_EQ(lines(dialog.Subjects), (QStringList{"one#1", "FW: two#2", "three#3"}));
    dialog.ShowMail(dialog.Senders, 1);
    EXPECT_EQ(dialog.ItemNo, 2);
    EXPECT_EQ(dialog.From->text(), "From: Bob");
    dialog.DeleteClick();
    EXPECT_EQ(lines(dialog.Senders), (QStringList{"Ann#1", "Cid#2"}));
    EXPECT_EQ(dialog.ItemNo, 2);
    EXPECT_EQ(dialog.From->text(), "From: Cid");
    EXPECT_EQ(Store.Items["del"].size(), 1);
}

TEST_F(MailProgramImportTest, ImportAllKeepsMailWhenTheArchiveIsTheInboxAndMovesItOtherwise)
{
    for (const bool sameArchive : {true, false}) {
        Inbox() = {TFakeMailStore::Mail("Ann", "one", "<p>First</p>"), TFakeMailStore::Mail("Bob", "two")};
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
        const QList<int> topics = Children(target);
        ASSERT_EQ(topics.size(), 2);
        EXPECT_EQ(Db->GetTitle(topics[0]), "one");
        const QString html = ComponentHTML(topics[0]);
        EXPECT_TRUE(html.contains("<b>From:</b> Ann [mailto:ann@x.org]")) << html.toStdString();
        EXPECT_TRUE(html.contains("</font><p><p>First")) << html.toStdString();
    }
}

TEST_F(MailProgramImportTest, AfterInsertImportAllReportsTheCountsDiffer)
{
    Inbox() = {TFakeMailStore::Mail("Ann", "one"), TFakeMailStore::Mail("Bob", "two")};
    TImportMailDlg dialog;
    dialog.LoadMailList();
    dialog.ShowMail(dialog.Senders, 0);
    EXPECT_GT(dialog.ImportSelectedMail(1), 0);
    EXPECT_EQ(dialog.Senders->count(), 1);
    ScriptedAnswerer answers;
    QString shown;
    answers.Then([&](QDialog *d) { shown = dynamic_cast<TMsgDialog *>(d)->Message(); }, "Ok");
    const int before = Children(1).size();
    dialog.ImportAllMail(true);
    EXPECT_EQ(shown, "Inbox mail count is different from the loaded mail count");
    EXPECT_EQ(dialog.Senders->count(), 2);
    EXPECT_EQ(Children(1).size(), before);
}

TEST_F(MailProgramImportTest, AnEmbeddedMessageBecomesABinaryMemberNamedAfterTheElement)
{
    TMailStoreItem item = TFakeMailStore::Mail("Ann", "with message");
    item.Attachments = {{MailAttachmentOLE, "ignored"}, {1, "../notes.txt"}};
    Inbox() = {item};
    TImportMailDlg dialog;
    dialog.LoadMailList();
    dialog.ShowMail(dialog.Senders, 0);
    const int topic = dialog.ImportSelectedMail(1);
    ASSERT_GT(topic, 0);
    int index = 0;
    const QString ole = "OLE-Mail-Item (" + QString::number(topic) + ").msg";
    EXPECT_TRUE(Db->BinaryRegistry->FindIndex(ole, index));
    const QString html = ComponentHTML(topic);
    EXPECT_TRUE(html.contains("<b>Attachments:</b> ")) << html.toStdString();
    EXPECT_TRUE(html.contains("[" + ole + "]")) << html.toStdString();
    EXPECT_TRUE(html.contains("[notes.TXT]")) << html.toStdString();
}

TEST_F(MailProgramImportTest, AStoredFolderThatIsGoneFallsBackToTheInbox)
{
    Db->INIFile->WriteString("Mail", "Default folder Entry ID", "gone");
    Db->INIFile->WriteString("Mail", "Default folder Store ID", "s1");
    ScriptedAnswerer answers;
    QString shown;
    answers.Then([&](QDialog *d) { shown = dynamic_cast<TMsgDialog *>(d)->Message(); }, "Ok");
    TImportMailDlg dialog;
    EXPECT_EQ(shown, "Wrong mail program import folder\r\nUsing Inbox instead");
    EXPECT_EQ(dialog.Inbox.Name, "Inbox");
    EXPECT_EQ(ReadMailImportSettings().DefaultEntryID, "in");
}

TEST_F(MailProgramImportTest, WithoutAMailProgramTheDialogIsNotShown)
{
    TMailStore *old = SetMailStore(nullptr);
    ScriptedAnswerer answers;
    QString shown;
    answers.Then([&](QDialog *d) { shown = dynamic_cast<TMsgDialog *>(d)->Message(); }, "Ok");
    ImportFromMailProgram();
    EXPECT_TRUE(shown.startsWith("Error communicating with the mail program")) << shown.toStdString();
    SetMailStore(old);
}

} // namespace
