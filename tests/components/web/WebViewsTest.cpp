// Members of the text registry shown in an HTML component, by their format.
#include "components/web/WebFixture.h"

#include "components/VideoLinks.h"
#include "components/media/PlayerPage.h"

#include "database/Database.h"
#include "registries/filespace/Filespace.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/references/ReferenceRegistry.h"
#include "registries/text/TextRegistry.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Keeps the program's messages that reach it, with their parameters.
class TMessageKeeper : public QWidget {
public:
    // Plain copy of the three values a message carries. The event object belongs to Qt and is gone
    // after delivery, so the values are taken out instead of keeping a pointer to it.
    struct TKept {
        int Number;
        qintptr WParam, LParam;
    };
    QList<TKept> Kept;

protected:
    // Returning true marks the message as handled. Any event that is not a TWindowMessage must
    // still reach QWidget::event, or the widget would lose its ordinary handling of showing,
    // closing and the like.
    bool event(QEvent *e) override
    {
        if (auto *m = dynamic_cast<TWindowMessage *>(e)) {
            Kept.append({m->Number(), m->WParam, m->LParam});
            return true;
        }
        return QWidget::event(e);
    }
};

QByteArray boldRTF(const QByteArray &plain, const QByteArray &bold)
{
    // The space after "\\b" only ends the control word and is not text. The space before the bold
    // group is text, so "Plain" and "bold" read as "Plain bold", which is what the tests compare
    // with.
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + plain + " {\\b " + bold + "}\\par}";
    // The padding goes after the closing brace, outside the RTF group, so it raises the size to
    // 120 bytes without changing the text.
    while (rtf.size() < 120) // a text this short would be stored with a warning
        rtf += ' ';
    return rtf;
}

} // namespace

// Fixture for loading members of the text registry into the component Web. SetUp fetches the
// registry from the collection that the base fixture has opened, so the base SetUp has to run
// first.
class WebViews : public WebCollectionFixture {
protected:
    void SetUp() override
    {
        WebCollectionFixture::SetUp();
        Texts = Db->TextRegistryExt();
        // A fatal failure here keeps the test body from running, so the tests can use Texts
        // without checking it.
        ASSERT_NE(Texts, nullptr);
    }
    // A member of format 4 whose message file holds bytes (none: no file).
    int MailMember(const QString &name, const QByteArray &bytes)
    {
        const int position = Texts->AddMemberWithUser(name, 1);
        // Format and slot are set in one change of the record. The slot has to exist before the
        // file path is asked for below, because the path is derived from the member's record.
        Texts->ChangeRecordAt(position, [this](TRegistryMemberRecord &r) {
            r.Format = 4;
            r.Slot = Db->Filespace->AllocateFileSpaceSlot(true, true);
        });
        // The call gets its own variable, so the position returned at the end is the one
        // AddMemberWithUser gave.
        int p = position;
        TFileStatus status = fsNone;
        const QString file = Texts->FileFromPosition(p, faPrimaryCreate, status);
        // With empty bytes the member keeps its slot but no file is written, which is how a test
        // gets a lost message file. Otherwise the QFile closes at the end of this block, so the
        // bytes are on disk before the caller loads the member.
        if (!bytes.isEmpty()) {
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        }
        return position;
    }
    TTextRegistry *Texts = nullptr;
};

// Covers both ways an HTML member can load: from its page file, and from the registry's plain text
// once that file is gone.
TEST_F(WebViews, AnHTMLMemberShowsItsPageOrItsTextWhenThePageIsLost)
{
    int position = Texts->SaveHTML(QStringLiteral("<p>A <b>page</b> of text</p>"));
    ASSERT_NE(position, 0);
    // A value the load has to overwrite. Without it, the slot comparison below could pass on a
    // value left from before.
    Web.TheTextSlot = 99;
    Texts->LoadHTMFromPosition(&Web, position);
    EXPECT_EQ(Web.Text(), QStringLiteral("A page of text"));
    // Text() gives the words without markup, so the tag has to be looked for in the source.
    EXPECT_TRUE(Web.SourceText(false).contains(QStringLiteral("<b>page</b>")));
    EXPECT_EQ(Web.TheTextPosit, position);
    EXPECT_EQ(Web.TheTextSlot, Texts->SlotFromPosition(position));
    EXPECT_FALSE(Web.Modified);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();

    // The path is taken while the file still exists. It serves twice: to delete the page and to
    // build the expected message.
    int p = position;
    TFileStatus status = fsNone;
    const QString page = Texts->FileFromPosition(p, faFirst, status);
    ASSERT_TRUE(QFile::remove(page));
    Texts->LoadHTMFromPosition(&Web, position);
    // Only the beginning is compared, so the message may go on after the path.
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("HTML file not found!\r\nLoading plain text instead\r\n")
                                           + Texts->MemberStr(position) + QStringLiteral("\r\nLost file: ") + page))
        << Messages.Last().toStdString();
    EXPECT_EQ(Web.Text(), QStringLiteral("A page of text"));
    // The fallback text does not come from the slot's file, so the component must not keep the
    // slot number of the first load.
    EXPECT_EQ(Web.TheTextSlot, 0);
    EXPECT_EQ(Web.TheBorderType, btPlainText);
}

TEST_F(WebViews, PlainMembersVideoCodesAndPositionZero)
{
    // The angle brackets must come through as characters. If the text were taken as HTML, "<text>"
    // would vanish as an unknown tag.
    int plain = Texts->AddMemberWithUser(QStringLiteral("Just <text>"), 1);
    Texts->LoadHTMFromPosition(&Web, plain);
    EXPECT_EQ(Web.Text(), QStringLiteral("Just <text>"));
    EXPECT_EQ(Web.TheTextPosit, plain);
    EXPECT_FALSE(Web.IsYouTube);

    // A video code shows the player page, which hands the fragment to the
    // remote player page (here a file); the component neither edits nor
    // saves the member.
    QTemporaryDir remote;
    const QString remotePage = remote.filePath(QStringLiteral("yt.htm"));
    QFile page(remotePage);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>player</body></html>");
    page.close();
    // The video site is a setting of the whole process. It is kept here and put back at the end,
    // followed by a second LoadYouTubePlayerPage so that the loaded page matches the restored
    // setting.
    const TVideoSite oldSite = VideoSite();
    TVideoSite site;
    site.PlayerPage = QUrl::fromLocalFile(remotePage).toString();
    SetVideoSite(site);
    LoadYouTubePlayerPage();
    // The query checked below shows the order of the fields: video id abc123, start 0:05, stop
    // 1:00, resume 0:00. The words before the brace do not keep the member from being treated as a
    // video.
    const QString code = QStringLiteral("A talk {QuorvalenYouTube:abc123,0:05,1:00,0:00,0}");
    int video = Texts->AddMemberWithUser(code, 1);
    Texts->LoadHTMFromPosition(&Web, video);
    EXPECT_TRUE(Web.IsYouTube);
    EXPECT_EQ(Web.TheTextSlot, 0);
    // The page loads asynchronously, so events are processed until its address arrives. After ten
    // seconds the loop gives up and the address check below fails, instead of the test hanging.
    QDeadlineTimer deadline(10000);
    while (!Web.Page()->url().path().endsWith(QLatin1String("yt.htm")) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QUrl shown = Web.Page()->url();
    EXPECT_EQ(shown.toLocalFile(), remotePage);
    // Read fully encoded, so each colon appears as %3A: start 0:05 becomes start=0%3A05. The
    // comparison ends at "ts=", whose value is left open.
    EXPECT_TRUE(shown.query(QUrl::FullyEncoded).startsWith(
        QStringLiteral("videoid=abc123&resume=0%3A00&start=0%3A05&stop=1%3A00&ts=")))
        << shown.toString().toStdString();
    // Even when asked for this state, the component must stay uneditable. SaveHTML still returns
    // the member's position, but the member keeps format 3, so the player page never replaces the
    // video code.
    Web.SetState(true);
    EXPECT_FALSE(Web.Editable);
    EXPECT_EQ(Web.SaveHTML(), video);
    EXPECT_EQ(Texts->GetFormat(video), 3);
    SetVideoSite(oldSite);
    LoadYouTubePlayerPage();

    // Position 0 means no member. Loading it right after a video shows that the text, the position
    // and the video flag are all cleared.
    int none = 0;
    Texts->LoadHTMFromPosition(&Web, none);
    EXPECT_EQ(Web.Text(), QString());
    EXPECT_EQ(Web.TheTextPosit, 0);
    EXPECT_FALSE(Web.IsYouTube);
}

// Follows an RTF member through its steps: plain text first, then a posted request, the
// conversion, and the save that turns format 1 into format 2.
TEST_F(WebViews, AnRTFMemberPostsItsConversionAndBecomesHTMLWhenSaved)
{
    TMessageKeeper window;
    const int element = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    // The message's LParam is expected to be this element and its WParam the component's Tag, so
    // both get known values before the load.
    Doubles.ElementWindow.Owner = &window;
    Doubles.ElementWindow.Element = element;
    Web.TheParentForm = &window;
    Web.Tag = 3;
    int member = Texts->AddMemberWithUser(QStringLiteral("Plain bold"), 1);
    // The lambda is called on the spot. It writes the file and returns its path, and its QFile
    // closes on return, so the whole file is on disk before IntegrateRTFFile starts.
    Texts->IntegrateRTFFile(member, [this] {
        const QString file = Db->GetTempPath() + QStringLiteral("/b.rtf");
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(boldRTF("Plain", "bold"));
        return file;
    }(), false);
    ASSERT_EQ(Texts->GetFormat(member), 1);

    Texts->LoadHTMFromPosition(&Web, member);
    EXPECT_EQ(Web.Text(), QStringLiteral("Plain bold")); // the plain text meanwhile
    EXPECT_EQ(Web.TheTextPosit, member);
    // The request is posted, not sent, so the window receives nothing until events are processed.
    QCoreApplication::processEvents();
    // This must stop the test on failure, since the next lines read Kept[0].
    ASSERT_EQ(window.Kept.size(), 1);
    EXPECT_EQ(window.Kept[0].Number, WM_QV_LOADRTFINTOHTML);
    EXPECT_EQ(window.Kept[0].WParam, 3);
    EXPECT_EQ(window.Kept[0].LParam, element);

    // The element window's handler converts it.
    Web.HadReferences = true;
    // The keeper window only records messages, so the test makes the handler's call itself.
    // HadReferences was set just before to show that the conversion clears it.
    Texts->LoadRTFToAWeb(&Web, member);
    EXPECT_EQ(Web.Text(), QStringLiteral("Plain bold"));
    EXPECT_TRUE(Web.SourceText(false).contains(QStringLiteral("font-weight")));
    EXPECT_TRUE(Web.Modified);
    EXPECT_FALSE(Web.HadReferences);
    EXPECT_EQ(Web.GetScrollTop(), 0);
    // The conversion left the component Modified although nobody typed. Saving then stores the
    // HTML under the same position, and only now does the member's format change.
    EXPECT_EQ(Web.SaveHTML(), member);
    EXPECT_EQ(Texts->GetFormat(member), 2);
    EXPECT_TRUE(Texts->HTMLFromPosition(member).contains(QStringLiteral("bold")));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

// No RTF file was ever integrated for this member, so the conversion falls back to its name. The
// ampersand checks that the name arrives as text and is not read as the start of an HTML entity.
TEST_F(WebViews, AnRTFMemberWithoutRTFConvertsToItsName)
{
    int member = Texts->AddMemberWithUser(QStringLiteral("Only & the name"), 1);
    Texts->LoadRTFToAWeb(&Web, member);
    EXPECT_EQ(Web.Text(), QStringLiteral("Only & the name"));
    EXPECT_TRUE(Web.Modified);
}

TEST_F(WebViews, AMailMemberShowsInTheMailFrameAndOnlyReadsElsewhere)
{
    SettingsInForce.MarkStatusBorders = true;
    // The blank line ends the message's headers. No Content-Type is given, so the body is plain
    // text and its <b> tags must show as characters.
    int mail = MailMember(QStringLiteral("Hello from the list"),
                          "From: a@example.org\r\nSubject: Hello\r\n\r\nThe body <b>part</b>\r\n");
    Texts->LoadHTMFromPosition(&Web, mail);
    // The message's body part shows, as the text it is.
    EXPECT_TRUE(Web.Text().startsWith(QStringLiteral("The body <b>part</b>"))) << Web.Text().toStdString();
    EXPECT_EQ(Web.TheTextSlot, Texts->SlotFromPosition(mail));
    EXPECT_EQ(Web.TheBorderType, btEML);
    EXPECT_FALSE(Web.ReadOnly);

    QWidget other;
    // The same member is loaded again, with only the parent form changed, so the change of
    // ReadOnly can come from nothing else.
    Web.TheParentForm = &other;
    Texts->LoadHTMFromPosition(&Web, mail);
    EXPECT_TRUE(Web.ReadOnly);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

// The element needs its reference before the mail is loaded, because the header and the block are
// made from it during the load.
TEST_F(WebViews, AMailOfTheElementWindowShowsTheElementsReferenceAsItsHeaderAndBlock)
{
    const int element = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    Doubles.ElementWindow.Element = element;
    TReference reference;
    reference.Subject = QStringLiteral("Weekly news");
    reference.Author = QStringLiteral("Ann Lee");
    reference.Date = QStringLiteral("May 4, 2021");
    ASSERT_GT(Db->ReferenceRegistryExt()->AddReference(element, reference), 0);
    ASSERT_GT(Db->GetReferenceNo(element), 0);
    int mail = MailMember(QStringLiteral("Weekly news"), "From: Ann Lee <ann@x.org>\r\nTo: Bob <bob@y.org>\r\n"
                                                           "Subject: Weekly news\r\n\r\nThe body <b>part</b>\r\n");
    Texts->LoadHTMFromPosition(&Web, mail);
    const QString text = Web.Text();
    const qsizetype body = text.indexOf(QStringLiteral("The body <b>part</b>"));
    // The body's offset is the mark that the header and the block are measured against. A missing
    // body would give -1, so the test stops here.
    ASSERT_GE(body, 0) << text.toStdString();
    // The header: the element's reference, to the message's recipient.
    const qsizetype subject = text.indexOf(QStringLiteral("Subject: Weekly news"));
    const qsizetype to = text.indexOf(QStringLiteral("To: Bob [mailto:bob@y.org]"));
    const qsizetype from = text.indexOf(QStringLiteral("From: Ann Lee"));
    // Both checks are needed: indexOf gives -1 for a missing line, and -1 would pass as lying
    // before the body.
    for (qsizetype at : {subject, to, from}) {
        EXPECT_GE(at, 0) << text.toStdString();
        EXPECT_LT(at, body) << text.toStdString();
    }
    // The element's reference block after the message.
    const qsizetype block = text.indexOf(QStringLiteral("#Quorvalen Reference:"));
    EXPECT_GT(block, body) << text.toStdString();
    // The search starts at the block, so a title standing earlier in the text would not count.
    EXPECT_GT(text.indexOf(QStringLiteral("#Title: Weekly news"), block), block) << text.toStdString();
    EXPECT_EQ(Web.TheBorderType, btEML);
    EXPECT_FALSE(Web.Modified) << "a message shown is not saved back";

    // Outside the element window the message shows as it is.
    QWidget other;
    Web.TheParentForm = &other;
    Texts->LoadHTMFromPosition(&Web, mail);
    EXPECT_TRUE(Web.Text().startsWith(QStringLiteral("The body <b>part</b>"))) << Web.Text().toStdString();
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(WebViews, ALostMailFileShowsTheTextAndAnUpgradingCollectionNothing)
{
    // No bytes means a slot without a file.
    int mail = MailMember(QStringLiteral("Lost message"), QByteArray());
    int p = mail;
    TFileStatus status = fsNone;
    const QString file = Texts->FileFromPosition(p, faFirst, status);
    Texts->LoadHTMFromPosition(&Web, mail);
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("EML file not found!\r\nLoading plain text instead\r\n")
                                           + Texts->MemberStr(mail) + QStringLiteral("\r\nLost file: ") + file))
        << Messages.Last().toStdString();
    EXPECT_EQ(Web.Text(), QStringLiteral("Lost message"));

    // Known content is put in the component first, so a load that does nothing can be told from
    // one that clears or replaces the text.
    Scene.Show(QStringLiteral("before"));
    // The flag is global, so it is raised for this one load and lowered before the checks.
    UpgradePending = true;
    Texts->LoadHTMFromPosition(&Web, mail);
    UpgradePending = false;
    EXPECT_EQ(Web.Text(), QStringLiteral("before"));
    // The one message is the lost file of the first load; the load during the upgrade added none.
    EXPECT_EQ(Messages.Shown(), 1);
}
