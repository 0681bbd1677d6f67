/*
 * Checks the mail import end to end: messages are written as .eml files, imported singly or as a
 * folder, and the result is read back from the collection, its registries and the report file. The
 * fixture makes an empty mail folder and points MailFolder at it; each test fills it through Put,
 * mostly with text built by message() or withParts(). A folder import asks a question first, so
 * its answer has to be scripted before the call. Tests about limits replace MailLimits and also
 * look for leftover temporary files.
 */
#include "exchange/mail/MailImport.h"

#include "ExchangeFixture.h"
#include "UnicodeMail.h"
#include "core/Scopes.h"
#include "core/dialogs/MsgDlg.h"
#include "core/text/StrUtils.h"
#include "exchange/ExchangeServices.h"
#include "support/ScriptedAnswerer.h"
#include "support/ServiceDoubles.h"

#include <QDialog>
#include <QDir>

namespace {

// The extra text follows directly after the last header line. It may therefore start with more
// headers, and it has to supply the empty line that ends them. Line ends are converted over the
// whole message, so binary content has to be passed in encoded form.
QByteArray message(const QByteArray &from, const QByteArray &subject, const QByteArray &extra = QByteArray())
{
    QByteArray eml = "From: " + from + "\nTo: Bob <bob@y.org>\nSubject: " + subject
                     + "\nDate: Mon, 1 Jun 2020 10:00:00 +0000\nX-Mailer: Tester\n" + extra;
    return eml.replace("\n", "\r\n");
}

class MailImportTest : public ExchangeFixture {
protected:
    void SetUp() override
    {
        ExchangeFixture::SetUp();
        UseProgramsExchange();
        Mail = CollectionsFolder() + "/Inbox mail";
        QDir().mkpath(Mail);
        // The slash belongs to the value: the expected report and dialog texts append file names
        // to MailFolder without a separator.
        MailFolder = Mail + '/';
    }
    void TearDown() override
    {
        MailFolder.clear();
        ExchangeFixture::TearDown();
    }
    void Put(const QString &name, const QByteArray &bytes)
    {
        // The file is closed when f goes out of scope, so the bytes are on disk before an import
        // reads them. A failed ASSERT leaves only this method, not the calling test.
        QFile f(Mail + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString MailReport() const { return QString::fromLatin1(FileBytes(Db->DatabasePath() + "/reports/Mail Import.txt")); }
    // The topics titled "Mail from ..." under the root.
    QList<int> MailTopics()
    {
        QList<int> list;
        for (int c : Children(1))
            if (Db->GetTitle(c).startsWith("Mail from \"Inbox mail\" ("))
                list << c;
        return list;
    }
    // Goes from the element's component to its number in the text registry and returns the name
    // kept there. The number is fetched before DisposeData releases the loaded element.
    QString MemberText(int element, int component)
    {
        TComponentData d(Db.get());
        d.Load(element);
        int member = d.GetTextItem(component);
        const QString text = Db->TextRegistry->GetName(member);
        d.DisposeData();
        return text;
    }

    QString Mail;
};

TEST(MailTitles, AuthorAndSubjectWithoutReplyPrefixes)
{
    // Prefixes go only when the subject starts with one written as "Re:" or "Fw:". Then a later
    // one goes too, so "Fw: see re: this" becomes "see this", while "RE: kept" and "Note: Re:
    // kept" stay whole.
    const struct {
        const char *author, *subject, *title;
    } cases[] = {
        {"Ann", "Re: Fw: plans", "Ann:     plans"},
        {"Ann", "Fw: see re: this", "Ann:     see this"},
        {"Ann", "RE: kept", "Ann:     RE: kept"},
        {"Ann", "Note: Re: kept", "Ann:     Note: Re: kept"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MailTopicTitle(c.author, c.subject), c.title) << c.subject;
    // A long author is shortened to 25 before the separator is added; the subject is not part of
    // that count.
    EXPECT_EQ(MailTopicTitle(QString(40, u'a'), "s"), ShortenString(QString(40, u'a'), 25) + ":     s");
}

TEST_F(MailImportTest, AFolderBecomesTopicsAndASecondRunFindsThemImported)
{
    // The extra text begins with a line break, which ends the headers, so "Hi Bob" is the body of
    // a message without parts.
    Put("first.eml", message("\"Ann Lee\" <ann@x.org>", "Re: Hello", "\nHi Bob\n"));
    Put("second.eml", message("carl@z.org", "Report",
                              "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nSee the "
                              "report\n--b\nContent-Type: application/pdf; name=\"report.PDF\"\n"
                              "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n--b--\n"));
    ScriptedAnswerer answers;
    TUrlRecorder desktop; // the report handed to the desktop
    QString asked;
    // The callback copies the question while the dialog is still open; it is compared after the
    // import has returned.
    answers.Then([&](QDialog *d) { asked = dynamic_cast<TMsgDialog *>(d)->Message(); }, "Yes");
    // The result is 6 here and again in the second run, which imports nothing. Only the report
    // tells the two outcomes apart.
    EXPECT_EQ(ImportMailFolder(), 6);
    EXPECT_EQ(asked, "Do you want to import all mail?\r\nFolder: " + MailFolder + "\r\nFiles: 2");
    ASSERT_EQ(MailTopics().size(), 1);
    const int mailTopic = MailTopics()[0];
    const QList<int> topics = Children(mailTopic);
    ASSERT_EQ(topics.size(), 2);
    EXPECT_EQ(Db->GetTitle(topics[0]), "Ann Lee:     Hello");
    EXPECT_EQ(Db->GetTitle(topics[1]), "carl@z.org:     Report");
    EXPECT_TRUE(MailReport().contains("MAIL MESSAGES IMPORTED: 2")) << MailReport().toStdString();

    const QString text = MemberText(topics[0], 1);
    // The element's text holds the body first, then the headers, and closes with the file name
    // without its extension: "first.eml" gives "(source=first)".
    EXPECT_TRUE(text.startsWith("Hi Bob\r\n\r\n= Mail Message (EML) =\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("To: Bob [mailto: bob@y.org]\r\nSubject: Re: Hello\r\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("= Mail Message Body =\r\n\r\n(source=first)")) << text.toStdString();

    // The attachment is a binary member named after its file.
    int index = 0;
    EXPECT_TRUE(Db->BinaryRegistry->FindIndex("report", index));
    TComponentData d(Db.get());
    d.Load(topics[1]);
    bool binary = false;
    // Component 1 is the message text, so the search for the attachment starts at 2.
    for (int n = 2; n <= d.DComponentNo(); ++n)
        binary = binary || (d.Directory(n).TheType == ctBinary && d.GetComponentItem(n) > 0);
    d.DisposeData();
    EXPECT_TRUE(binary);

    // The same two files are offered again. The single address expected in desktop.Urls below
    // covers both runs, so the first run, which had no errors, must not have opened its report.
    answers.Click("Yes");
    EXPECT_EQ(ImportMailFolder(), 6);
    const QString report = MailReport();
    EXPECT_TRUE(report.contains("This file has already been imported: " + MailFolder + "first.eml"))
        << report.toStdString();
    EXPECT_TRUE(report.contains("MAIL MESSAGES IMPORTED: 0"));
    // A report with errors is opened for the learner.
    EXPECT_EQ(desktop.Urls, QList<QUrl>{QUrl::fromLocalFile(Db->DatabasePath() + "/reports/Mail Import.txt")});
    // The second "Mail from" topic stayed empty and is gone.
    EXPECT_EQ(MailTopics(), QList<int>{mailTopic});
}

// A message with a plain text body and the given parts, each an
// application/octet-stream part of that many bytes (base64).
QByteArray withParts(const QList<int> &sizes)
{
    QByteArray extra = "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nThe body\n";
    // Attachment i is named part(i + 1), but its place in the message is i + 2, because the text
    // body is the first part. Messages about a part use that place: part2.dat is #3.
    for (int i = 0; i < sizes.size(); ++i)
        extra += "--b\nContent-Type: application/octet-stream; name=\"part" + QByteArray::number(i + 1)
                 + ".dat\"\nContent-Transfer-Encoding: base64\n\n" + QByteArray(sizes[i], char('a' + i % 26)).toBase64()
                 + "\n";
    return message("ann@x.org", "Parts", extra + "--b--\n");
}

// The temporary files the mail import left behind.
QStringList tempFiles(TDatabase &db)
{
    return QDir(db.GetTempPath()).entryList(QDir::Files);
}

TEST_F(MailImportTest, AMessageAboveTheLimitIsRefusedBeforeAnythingChanges)
{
    // The first figure limits the whole message file, the second a single part.
    TValueScope<TMailLimits> limits(MailLimits, {3000, 2000});
    // 2100 bytes grow to 2800 characters in base64, and the headers carry the file past 3000. The
    // part is also above its own limit of 2000, yet the message expected below names the limit for
    // the whole file.
    Put("large.eml", withParts({2100}));
    Put("small.eml", withParts({500}));
    const QString large = Mail + "/large.eml";
    ASSERT_GT(QFileInfo(large).size(), 3000);
    // These counts are taken before the refused import, since an element or registry entry made
    // and later abandoned would show up as a difference.
    const int elements = Db->GetHierarchySize();
    const int texts = Db->TextRegistry->LastPosition, binaries = Db->BinaryRegistry->LastPosition;
    // A refused file gives 0, an imported one the number of its new topic.
    EXPECT_EQ(ImportMailFile(1, large), 0);
    EXPECT_EQ(Messages.Last(), "This mail message is larger than 3000 bytes, the most that can be imported\r\nFile: "
                                   + large + "\r\nSize: " + QString::number(QFileInfo(large).size()) + " bytes");
    EXPECT_EQ(Db->GetHierarchySize(), elements);
    EXPECT_EQ(Db->TextRegistry->LastPosition, texts);
    EXPECT_EQ(Db->BinaryRegistry->LastPosition, binaries);
    EXPECT_TRUE(tempFiles(*Db).isEmpty()) << tempFiles(*Db).join(u' ').toStdString();
    // A message within the limit is imported as ever.
    EXPECT_GT(ImportMailFile(1, Mail + "/small.eml"), 0);
    // One more binary, not two: the body goes into the text registry.
    EXPECT_EQ(Db->BinaryRegistry->LastPosition, binaries + 1);
    CheckInvariants();
}

TEST_F(MailImportTest, APartAboveTheLimitIsLeftOutAndNamed)
{
    TValueScope<TMailLimits> limits(MailLimits, {1'000'000, 20'000});
    // Only the middle part, 30000 bytes decoded, is above 20000. The parts around it show that
    // leaving one out does not stop the ones after it.
    Put("parts.eml", withParts({300, 30'000, 400}));
    const int binaries = Db->BinaryRegistry->LastPosition;
    const int topic = ImportMailFile(1, Mail + "/parts.eml");
    ASSERT_GT(topic, 0);
    EXPECT_TRUE(Messages.Showed("This part of the mail message is larger than 20 kB, the most that can be imported"
                                "\r\nPart: #3 part2.dat\r\nSize: 30 kB"))
        << Messages.Texts.join('|').toStdString();
    // The body and the two parts within the limit are there.
    EXPECT_TRUE(MemberText(topic, 1).startsWith("The body")) << MemberText(topic, 1).toStdString();
    int index = 0;
    EXPECT_TRUE(Db->BinaryRegistry->FindIndex("part1", index));
    // The part left out must not leave a registry entry under its name either; the count below
    // allows for part1 and part3 alone.
    EXPECT_FALSE(Db->BinaryRegistry->FindIndex("part2", index));
    EXPECT_TRUE(Db->BinaryRegistry->FindIndex("part3", index));
    EXPECT_EQ(Db->BinaryRegistry->LastPosition, binaries + 2);
    EXPECT_TRUE(tempFiles(*Db).isEmpty()) << tempFiles(*Db).join(u' ').toStdString();
    CheckInvariants();
}

TEST_F(MailImportTest, AMessageWithMorePartsThanComponentsLeavesNoTemporaryFiles)
{
    QList<int> sizes;
    // Thirty parts more than the maximum, so some are decoded for which the element has no room.
    // Their files have to be removed as well.
    for (int i = 0; i < MaxMailAttachments + 30; ++i)
        sizes << 10;
    Put("many.eml", withParts(sizes));
    const int topic = ImportMailFile(1, Mail + "/many.eml");
    ASSERT_GT(topic, 0);
    TComponentData d(Db.get());
    ASSERT_TRUE(d.Load(topic));
    // The count includes component 1, the message text, so not even MaxMailAttachments parts find
    // a place.
    EXPECT_EQ(d.DComponentNo(), MaxMailAttachments);
    d.DisposeData();
    EXPECT_TRUE(tempFiles(*Db).isEmpty()) << tempFiles(*Db).join(u' ').toStdString();
    CheckInvariants();
}

// Every letter of a message beyond the code page reaches the element: its
// text, the text of its other part, its title; also once the collection is
// opened again.
TEST_F(MailImportTest, EveryLetterBeyondTheCodePageReachesTheElement)
{
    const QList<TUnicodeMail> mails = UnicodeMails();
    for (const TUnicodeMail &m : mails)
        Put(QString::fromLatin1(m.Name) + ".eml", m.Message);
    ScriptedAnswerer answers;
    answers.Click("Yes");
    ASSERT_EQ(ImportMailFolder(), 6);
    ASSERT_EQ(MailTopics().size(), 1);
    // These element numbers are used again after the collection is reopened, so they have to stay
    // the same across closing and opening.
    const QList<int> topics = Children(MailTopics()[0]);
    ASSERT_EQ(topics.size(), mails.size());
    // Db is looked up anew on each call, which lets the same check run against the reopened
    // collection.
    const auto check = [&] {
        int pages = 0;
        for (int topic : topics) {
            SCOPED_TRACE(Db->GetTitle(topic).toStdString());
            EXPECT_EQ(Db->GetTitle(topic), "Ann:     " + MailSubject);
            TComponentData d(Db.get());
            ASSERT_TRUE(d.Load(topic));
            EXPECT_TRUE(d.GetComponentPlainText(1).startsWith(MailWords + "\r\n\r\n= Mail Message (EML) =\r\n"))
                << d.GetComponentPlainText(1).toStdString();
            // The text part beside the HTML part is a page of its own.
            for (int n = 2; n <= d.DComponentNo(); ++n)
                if (d.GetType(n) == ctHTM && d.GetTextItem(n) > 0) {
                    EXPECT_EQ(d.GetComponentPlainText(n), MailWords);
                    ++pages;
                }
            d.DisposeData();
        }
        EXPECT_EQ(pages, 1); // the text part of the message that has two
    };
    check();
    // The second check reads the collection after it was closed and opened, so letters lost in
    // saving or loading would show here.
    Db->CloseDatabase();
    ASSERT_TRUE(Open(CollectionFile()));
    check();
    CheckInvariants();
}

TEST_F(MailImportTest, AnEmptyFolderAsksWhetherToQuit)
{
    // Nothing was Put into the folder, which exists but is empty. The question is then about
    // quitting, the result is 2 instead of 6, and no topic is added under the root.
    ScriptedAnswerer answers;
    QString asked;
    answers.Then([&](QDialog *d) { asked = dynamic_cast<TMsgDialog *>(d)->Message(); }, "Yes");
    const int before = Children(1).size();
    EXPECT_EQ(ImportMailFolder(), 2);
    EXPECT_EQ(asked, "No messages found in the mail folder\r\nFolder: " + MailFolder + "\r\nQuit?");
    EXPECT_EQ(Children(1).size(), before);
}

} // namespace
