/*
 * Checks how mail is addressed, handed over and reported, and how an error report is composed and
 * sent. Tests that send create a TFakeMailProgram first: its Sent list keeps what reached it, and
 * its Result decides whether the send succeeds. The last address used and the pending reply are
 * kept between calls, so the order of sends within a test matters. Error boxes are answered by a
 * ScriptedAnswerer that has to be queued before the call that raises them.
 */
#include "exchange/mail/MailSending.h"

#include "core/WindowMessages.h"
#include "core/dialogs/MsgDlg.h"
#include "platform/EventHold.h"
#include "support/ScriptedAnswerer.h"
#include "support/FakeMailProgram.h"
#include "support/ServiceDoubles.h"

#include <QCoreApplication>
#include <QDialog>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

class TMessageCatcher : public QObject {
public:
    // Keeps each window message as number, WParam and LParam, and returns true to mark it handled;
    // other events take the normal way through QObject.
    bool event(QEvent *e) override
    {
        if (auto *m = dynamic_cast<TWindowMessage *>(e)) {
            Caught.append({m->Number(), int(m->WParam), int(m->LParam)});
            return true;
        }
        return QObject::event(e);
    }
    QList<QList<int>> Caught;
};

TEST(MailSending, RecipientTextsSplitAtCommasAndSemicolons)
{
    // Pieces are trimmed and blank ones dropped, so a text of separators alone gives an empty
    // list.
    const struct {
        const char *text;
        QStringList expected;
    } cases[] = {
        {"a@x; b@y, ,c@z", {"a@x", "b@y", "c@z"}},
        {" ;, ", {}},
        {"one@x", {"one@x"}},
        {";;a@x;;", {"a@x"}},
    };
    for (const auto &c : cases) {
        QStringList list;
        SplitRecipients(c.text, list);
        EXPECT_EQ(list, c.expected) << c.text;
    }
}

TEST(MailSending, NamesAndAddressesStandInForEachOther)
{
    TFakeMailProgram program;
    // In the second case the name holds the address and "Nick" stands in the address field, so the
    // mail goes to the name. With no address in either, the send still succeeds with no
    // recipients. Here last is the remembered text before it is split.
    const struct {
        const char *name, *address;
        QStringList recipients;
        const char *last;
    } cases[] = {
        {"", "a@x.org", {"a@x.org"}, "a@x.org"},
        {"n@x.org", "Nick", {"n@x.org"}, "n@x.org"},
        {"Nick", "a@x.org; b@y.org", {"a@x.org", "b@y.org"}, "a@x.org; b@y.org"},
        {"Nick", "", {}, "Nick"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(SendMail(c.name, c.address, "s", {"/tmp/f.txt"}, "t")) << c.name;
        EXPECT_EQ(program.Sent.last().Recipients, c.recipients) << c.name;
        EXPECT_EQ(program.Sent.last().Attachments, QStringList{"/tmp/f.txt"});
        EXPECT_EQ(LastMailAddress(), c.last) << c.name;
    }
}

TEST(MailSending, AFailedSendKeepsTheLastAddress)
{
    TFakeMailProgram program;
    ASSERT_TRUE(SendMailSimple("", "first@x.org", "s", false, "t"));
    // The first send had to succeed so that there is an address to keep. The fake records this
    // failed message too, which is why its attachments can be checked.
    program.Result = 3;
    EXPECT_FALSE(SendMailWithAttachment("", "second@x.org", "s", "", "t"));
    EXPECT_TRUE(program.Sent.last().Attachments.isEmpty());
    EXPECT_EQ(LastMailAddress(), "first@x.org");
}

TEST(MailSending, ARecipientThatLooksLikeAnOptionIsRefused)
{
    TFakeMailProgram program;
    ScriptedAnswerer answers;
    QString shown;
    answers.Then([&](QDialog *d) { shown = dynamic_cast<TMsgDialog *>(d)->Message(); }, "Ok");
    // One bad recipient stops the whole mail, the good one included. Recipients are passed to the
    // mail command as bare arguments, so one that begins with dashes would be taken for an option.
    EXPECT_FALSE(SendMail("Eve", "a@x.org, --attach=/etc/passwd", "s", {}, "t"));
    EXPECT_TRUE(program.Sent.isEmpty());
    EXPECT_EQ(shown, "Error sending files\r\nTo: Eve\r\nAddr: a@x.org, --attach=/etc/passwd");
}

TEST(MailSending, AReplyMarksTheAnsweredFragmentOnlyAfterASuccessfulSend)
{
    TFakeMailProgram program;
    TMessageCatcher window;
    program.Result = 1;
    SetMailReply(&window, 2, 77);
    EXPECT_FALSE(SendMail("", "a@x.org", "s", {}, "t"));
    // A failed send drops the pending reply, so it has to be set again below.
    EXPECT_FALSE(MailReplyPending());
    program.Result = 0;
    SetMailReply(&window, 3, 78);
    EXPECT_TRUE(SendMail("", "a@x.org", "s", {}, "t"));
    QCoreApplication::sendPostedEvents(&window);
    // The queue is delivered only now, after both sends, so a single message shows that the failed
    // one posted nothing for fragment 77.
    ASSERT_EQ(window.Caught.size(), 1);
    EXPECT_EQ(window.Caught[0], (QList<int>{WM_QV_MARKMAILFRAGMENT, 3, 78}));
}

TEST(MailSending, MessagesTravelAsArgumentsOrAsAnEncodedAddress)
{
    const TMailMessage m{{"a@x.org", "b@y.org"}, "Hi & bye", "Line 1\r\n$(rm -rf ~); `x` 100%", {"/tmp/a b.pdf"}};
    const QStringList args = XdgEmailArguments(m);
    EXPECT_EQ(args, (QStringList{"--utf8", "--subject", "Hi & bye", "--body", m.Text, "--attach", "/tmp/a b.pdf",
                                 "a@x.org", "b@y.org"}));
    // The address form carries subject and body but no attachment, hence two query items. An
    // unencoded & in the subject would split it into a third.
    const QUrl url = MailtoURL(m);
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), "a@x.org,b@y.org");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItems().size(), 2);
    // QUrlQuery leaves sequences such as %25 encoded by default, so a second decoding is needed to
    // get the full text back.
    EXPECT_EQ(QUrl::fromPercentEncoding(query.queryItemValue("subject").toUtf8()), "Hi & bye");
    EXPECT_EQ(QUrl::fromPercentEncoding(query.queryItemValue("body").toUtf8()), m.Text);
}

TEST(ErrorReport, SubjectAndTextAboutTheError)
{
    // The subject must be one line, so the line end in the error becomes a space there but stays
    // in the text. An empty error gets its own subject and no opening sentence.
    const struct {
        const char *error;
        const char *subject;
        const char *text;
    } cases[] = {
        {"Cannot open file\r\nDisk full", "Quorvalen error: Cannot open file Disk full",
         "Quorvalen displayed this error while I was trying to ... [please explain]\r\n\r\n"
         "\"Cannot open file\r\nDisk full\"\r\nDIAG"},
        {"", "Quorvalen Report", "\r\n\r\n\r\nDIAG"},
    };
    for (const auto &c : cases) {
        QString subject, text;
        ComposeErrorReport(c.error, "DIAG", subject, text);
        EXPECT_EQ(subject, c.subject);
        EXPECT_EQ(text, c.text);
    }
}

TEST(ErrorReport, SendingGoesToThePlainAddressOnly)
{
    TServiceDoubles doubles;
    TFakeMailProgram program;
    // The spaces around the address are expected to be trimmed off.
    SendErrorReport("Disk full", " bugs@quorvalen.org ");
    ASSERT_EQ(program.Sent.size(), 1);
    EXPECT_EQ(program.Sent[0].Recipients, QStringList{"bugs@quorvalen.org"});
    EXPECT_EQ(program.Sent[0].Subject, "Quorvalen error: Disk full");
    EXPECT_TRUE(program.Sent[0].Text.contains(QString(20, u'-') + "DETAILS")) << program.Sent[0].Text.toStdString();

    ScriptedAnswerer answers;
    QString shown;
    answers.Then([&](QDialog *d) { shown = dynamic_cast<TMsgDialog *>(d)->Message(); }, "Ok");
    // The part after the question mark would add another receiver to a mailto address, so the
    // address is refused and the count of sent mails stays at 1.
    SendErrorReport("Disk full", "a@b.org?cc=c@d.org");
    EXPECT_EQ(program.Sent.size(), 1);
    EXPECT_EQ(shown, "Cannot send the e-mail: invalid address\r\na@b.org?cc=c@d.org");
}

} // namespace
