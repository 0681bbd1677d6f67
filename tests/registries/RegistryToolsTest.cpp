// The registry window's file tools and maintenance: use statistics, size
// statistics, the encoding view, deleting unused members, moving member files
// between the storages and switching from an image to its reference.
#include "registries/RegistryWindowFixture.h"

#include "core/text/DateText.h"
#include "core/text/StrUtils.h"
#include "database/elements/ElementEnums.h"
#include "platform/DateTime.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/references/ReferenceRegistry.h"

#include <QAction>
#include <QTemporaryDir>

namespace {

using RegistryTools = RegistryWindow;

} // namespace

// Three members cover the kinds of row the report can hold: a used one, a deleted one and an
// unused one. The file is compared byte for byte, so the line ends and the comma closing the
// header count as well.
TEST_F(RegistryTools, UseStatisticsListEveryPosition)
{
    ShowRoot();
    const QList<int> c = Comments(3);
    ASSERT_EQ(c, (QList<int>{1, 2, 3}));
    // Both uses come from the same element 1 and still give a count of 2, because the report
    // counts uses and not distinct users.
    for (int k = 0; k < 2; ++k) {
        // AddPositionUser takes the position by reference and may change it, so it gets a copy
        // here.
        int p = c[0];
        Db->CommentRegistry->AddPositionUser(p, 1);
    }
    // The deleted member keeps its row, with count 0 and an empty name, so the rows stay in step
    // with the positions.
    Db->CommentRegistry->DeleteMember(c[1], false);
    TRegistryFormLogic &w = Window(rtComment);
    const QString file = w.WriteUseStatistics(Db->GetTempPath());
    EXPECT_EQ(file, Db->GetTempPath() + QStringLiteral("/registrystats.csv"));
    EXPECT_EQ(FileBytes(file), QByteArray("Member position, User count, Member name,\r\n"
                                          "1,2,M001\r\n2,0,\r\n3,0,M003\r\n"));
}

// The statistics are filled in by hand, so the report is tested without a registry or files. Sizes
// are entered twice, at 0 for the totals and at 3 for format 2, one place higher than in
// FormatCount.
TEST_F(RegistryTools, SizeStatisticsWithOnePrimaryFileGiveNoPrimarySizeTotal)
{
    TRegistrySizeStats s;
    s.FormatCount[2] = 2;
    s.TextSize[0] = s.TextSize[3] = 10;
    s.PrimaryFileCount[0] = s.PrimaryFileCount[3] = 1;
    s.PrimaryFileSize[0] = s.PrimaryFileSize[3] = 3000;
    const QString report = RegistrySizeReport(s, rtImage, true, QStringLiteral("image"), QStringLiteral("test"),
                                              QStringLiteral("/c/test"), 45000.5);
    const QString br = QStringLiteral("\r\n   ");
    // The comparison stops at the date label, so the test does not depend on how 45000.5 is
    // formatted.
    EXPECT_TRUE(report.startsWith(QStringLiteral("Image registry statistics\r\nCollection name: test\r\n"
                                                 "Collection path: /c/test\r\nDate: ")));
    EXPECT_TRUE(report.contains(QStringLiteral("FORMAT ") + MemberFormatName(rtImage, 2) + QStringLiteral(":") + br
                                + QStringLiteral("Member count=2") + br + QStringLiteral("Total texts size=")
                                + FormatByteSize(10) + QStringLiteral(" (avg. ") + FormatByteSize(5) + u')'))
        << report.toStdString();
    // The average is taken over the members of the format and not over its files: 3000 / 2 members
    // = 1500, although there is only one primary file.
    EXPECT_TRUE(report.contains(QStringLiteral("Primary storage files size=") + FormatByteSize(3000)
                                + QStringLiteral(" (avg. ") + FormatByteSize(1500) + u')'));
    EXPECT_TRUE(report.contains(QStringLiteral("TOTALS:") + br + QStringLiteral("Primary file count: 1") + br
                                + QStringLiteral("Secondary file count: 0")));
    // With a single primary file this line is left out of the totals. The size still appears
    // below, in the total of all files.
    EXPECT_FALSE(report.contains(QStringLiteral("Primary file size:")));
    // The last total adds the texts to the files: 3000 + 10 = 3010.
    EXPECT_TRUE(report.endsWith(QStringLiteral("TOTAL FILES: 1\r\nTOTAL FILES SIZE: ") + FormatByteSize(3000)
                                + QStringLiteral("\r\nTOTAL SIZE: ") + FormatByteSize(3010)));
    // Passing false for the third argument puts the warning in front and drops the heading with
    // the collection's name, path and date. The first format follows at once.
    EXPECT_TRUE(RegistrySizeReport(s, rtImage, false, QStringLiteral("image"), QString(), QString(), 0)
                    .startsWith(QStringLiteral("INCOMPLETE STATISTICS\r\n\r\nFORMAT ")));
}

// The name is 25 times 10 characters, 250 in all. That is more than the view lists as codes, while
// the title still has to give the full length.
TEST_F(RegistryTools, TheEncodingViewShowsTheWholeLengthButTheFirstCodesOnly)
{
    QString name;
    for (int i = 0; i < 25; ++i)
        name += QStringLiteral("abcdefghi ");
    ASSERT_EQ(name.size(), 250);
    const QString text = RegistryEncodingText(name, 7);
    const QString rule(20, u'_');
    EXPECT_TRUE(text.startsWith(rule + QStringLiteral(" Name (Position=7)(Len=250 chars) ") + rule));
    const int codes = text.indexOf(QStringLiteral(" UTF8 Codes "));
    const int encoding = text.indexOf(QStringLiteral(" UTF8 Encoding "));
    ASSERT_GT(codes, 0);
    // Only the part between the two headings is searched, since the title has equals signs of its
    // own, as in Position=7. The name contains none, so each one found here belongs to a listed
    // code.
    const QString list = text.mid(codes, encoding - codes);
    const int count = int(list.count(u'='));
    EXPECT_GT(count, 100);
    EXPECT_LE(count, 200);
    EXPECT_TRUE(list.contains(QStringLiteral("a=97 b=98")));
    // The blank is written as a word, as it also separates the entries of the list.
    EXPECT_TRUE(list.contains(QStringLiteral("Space=32")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" ...\"")));
    // A multi-byte character: its bytes, and one unit of Unicode data.
    const QString euro = RegistryEncodingText(QStringLiteral("\u20ac"), 1);
    // U+20AC is E2 82 AC in UTF-8, so the first byte shows as 226. In UTF-16 it is the single unit
    // 8364.
    EXPECT_TRUE(euro.contains(QStringLiteral("=226 ")));
    EXPECT_TRUE(euro.contains(QStringLiteral("=8364")));
}

// Only one answer is queued for three unused members, so the run has to remember All after the
// first question.
TEST_F(RegistryTools, DeleteUnusedAnsweredAllDeletesTheRestWithoutAsking)
{
    ShowRoot();
    const QList<int> c = Comments(4);
    int used = c[1];
    Db->CommentRegistry->AddPositionUser(used, 1);
    TRegistryFormLogic &w = Window(rtComment);
    Messages.Answer(QStringLiteral("All"));
    // Messages are counted from just before the click, which keeps those of the setup out of the
    // result.
    const int shown = Messages.Shown();
    w.DeleteUnusedClick();
    EXPECT_EQ(Messages.Shown() - shown, 1) << Messages.Texts.join('|').toStdString();
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Delete?\r\n")));
    // The member at index 1 has a user and must survive; the other three must go.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Db->CommentRegistry->IsDeleted(c[i]), i != 1) << i;
}

// One image has its file in the storage and one is linked to a file outside. The return value 1
// shows that only the linked one was taken in.
TEST_F(RegistryTools, InternalizingWithNoTakesOnlyLinkedFilesIn)
{
    ShowRoot();
    Allocate(10);
    TRegistry &images = *Db->ImageRegistry;
    const int inside = Member(images, QStringLiteral("Inside"), 3, 2);
    // The two files differ in content, so the reads at the end can tell them apart.
    Write(SlotFile(3, QStringLiteral("jpg")), "inside");
    const int linked = images.LinkFile(Outside(QStringLiteral("far.jpg"), "far away"), false);
    ASSERT_GT(linked, 0);
    ASSERT_TRUE(images.IsLinked(linked));
    TRegistryFormLogic &w = Window(rtImage);
    Messages.Answer(QStringLiteral("No"));
    EXPECT_EQ(w.InternalizeClick(), 1);
    EXPECT_FALSE(images.IsLinked(linked));
    TFileStatus status = fsNone;
    int p = linked;
    // The file is read through the member's position and not through a known path. This shows that
    // the member now leads to a file with the old content.
    EXPECT_EQ(Read(images.FileFromPosition(p, faFirst, status)), QByteArray("far away"));
    // The image that was already inside keeps slot 3 and its bytes, so the file taken in has not
    // overwritten it.
    EXPECT_EQ(images.SlotFromPosition(inside), 3);
    EXPECT_EQ(Read(SlotFile(3, QStringLiteral("jpg"))), QByteArray("inside"));
}

// The same move is run twice on one image whose slot already has a file in the secondary storage:
// first refused, then allowed. Each run asks two questions, so the answers are queued in pairs.
TEST_F(RegistryTools, ExternalizingOverwritesSecondaryFilesOnlyWhenAsked)
{
    ShowRoot();
    Allocate(10);
    QTemporaryDir secondary;
    Space().SecondarySpace = secondary.path();
    TRegistry &images = *Db->ImageRegistry;
    Member(images, QStringLiteral("Pic"), 4, 2);
    const QString primary = Write(SlotFile(4, QStringLiteral("jpg")), "primary");
    // A file of the same slot and extension in the secondary storage makes the collision.
    const QString target = Write(SlotFile(4, QStringLiteral("jpg"), secondary.path()), "old");
    TRegistryFormLogic &w = Window(rtImage);
    Messages.Answer(QStringLiteral("No")).Answer(QStringLiteral("No"));
    EXPECT_EQ(w.ExternalizeClick(), 0);
    EXPECT_EQ(Read(target), QByteArray("old"));
    // A refused move must leave the primary file, since its content exists nowhere else.
    EXPECT_TRUE(Exists(primary));

    Messages.Answer(QStringLiteral("Yes")).Answer(QStringLiteral("Yes"));
    EXPECT_EQ(w.ExternalizeClick(), 1);
    EXPECT_EQ(Read(target), QByteArray("primary"));
    // This is a move and not a copy: once the target holds the new bytes, the primary file is
    // gone.
    EXPECT_FALSE(Exists(primary));
}

// An image keeps the position of its reference in its slot data. Deleting the reference leaves
// that number behind, and the switch finds it stale, reports it and sets it to 0.
TEST_F(RegistryTools, SwitchingFromAnImageWithADeletedReferenceResetsItOnce)
{
    ShowRoot();
    TReference reference;
    reference.Subject = QStringLiteral("Gone");
    const int r = dynamic_cast<TReferenceRegistry *>(Db->ReferenceRegistry)->AddReference(0, reference);
    // Position 0 stands for no reference, so the test would prove nothing if adding had failed.
    ASSERT_GT(r, 0);
    TRegistry &images = *Db->ImageRegistry;
    const int p = images.AddMember(QStringLiteral("Pic"));
    images.SetSlotData(p, r);
    Db->ReferenceRegistry->DeleteMember(r, false);
    TRegistryFormLogic &w = Window(rtImage);
    w.UpdateListBoxPosition(p, p, true);
    const int shown = Messages.Shown();
    w.SwitchRegistryClick();
    // The second click finds slot data 0 and has nothing to report, so both clicks together show
    // one message.
    w.SwitchRegistryClick();
    EXPECT_EQ(Messages.Shown() - shown, 1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Reference has been deleted\r\nPointer to the reference has been reset"));
    EXPECT_EQ(images.GetSlotData(p), 0);
}

// The setup is that of the previous test, but the switch is started from the real form's menu
// entry, which checks that the entry is connected to the same code.
TEST_F(RegistryTools, TheImageMenusReferenceEntryGoesToTheImagesReference)
{
    ShowRoot();
    TReference reference;
    reference.Subject = QStringLiteral("Gone");
    const int r = dynamic_cast<TReferenceRegistry *>(Db->ReferenceRegistry)->AddReference(0, reference);
    TRegistry &images = *Db->ImageRegistry;
    const int p = images.AddMember(QStringLiteral("Pic"));
    images.SetSlotData(p, r);
    Db->ReferenceRegistry->DeleteMember(r, false);
    ASSERT_TRUE(OpenRegistryWindow(rtImage, 0, nullptr));
    TRegistryForm *form = RegistryWindowOf(rtImage);
    ASSERT_TRUE(form);
    form->UpdateListBoxPosition(p, p, true);
    // Triggering the action runs its directly connected slots before it returns, so the results
    // can be checked at once.
    form->MenuItem(QStringLiteral("MIViewReference"))->trigger();
    EXPECT_EQ(Messages.Last(), QStringLiteral("Reference has been deleted\r\nPointer to the reference has been reset"));
    EXPECT_EQ(images.GetSlotData(p), 0);
    CloseRegistryWindows();
}

// Two files are moved, one on each side of the limit: 8 bytes are exactly two blocks and get no
// box, while 1,500 bytes are 375 blocks and get one.
TEST_F(RegistryTools, ExternalizingAFileOfMoreThanTwoCopyBlocksShowsItsOwnCopyingBox)
{
    ShowRoot();
    Allocate(10);
    QTemporaryDir secondary;
    Space().SecondarySpace = secondary.path();
    // With 4-byte blocks, 8 bytes are copied plainly and 1,500 under a box.
    SetCopyBlockSizeForTesting(4);
    // Stands in for the visible box and only records what it is started with. The initial -1 shows
    // a box that was made but never started.
    struct TBox : TCopyProgress {
        QString Activity;
        int64_t Total = -1;
        void Start(const QString &activity, int64_t total) override
        {
            Activity = activity;
            Total = total;
        }
    };
    // The list shares ownership of the boxes, so they can still be examined after the copying has
    // let go of them.
    QList<std::shared_ptr<TBox>> boxes;
    const TCopyProgressMaker previous = SetCopyProgressMaker([&boxes] {
        boxes << std::make_shared<TBox>();
        return boxes.last();
    });
    TRegistry &images = *Db->ImageRegistry;
    Member(images, QStringLiteral("Small"), 4, 2);
    Member(images, QStringLiteral("Large"), 5, 2);
    Write(SlotFile(4, QStringLiteral("jpg")), QByteArray(8, 's'));
    Write(SlotFile(5, QStringLiteral("jpg")), QByteArray(1500, 'L'));
    const QString large = SlotFile(5, QStringLiteral("jpg"), secondary.path());
    TRegistryFormLogic &w = Window(rtImage);
    Messages.Answer(QStringLiteral("No")).Answer(QStringLiteral("No"));
    // Both files are moved although both answers are No, as no file stands at either target.
    EXPECT_EQ(w.ExternalizeClick(), 2);
    // The maker refers to the local list and must be replaced before the test ends. Both settings
    // are put back ahead of the ASSERT, which would leave the function on failure.
    SetCopyProgressMaker(previous);
    SetCopyBlockSizeForTesting(0);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->Activity, QStringLiteral("Copying ") + FormatByteSize(1500) + QStringLiteral(" to ")
                                      + ShortenMiddle(large, 57));
    // The total is given in a coarser unit than bytes or blocks: 1,500 bytes make 2.
    EXPECT_EQ(boxes[0]->Total, 2);
    EXPECT_EQ(CopyProgress(), nullptr);
    EXPECT_EQ(Read(large), QByteArray(1500, 'L'));
    EXPECT_EQ(Read(SlotFile(4, QStringLiteral("jpg"), secondary.path())), QByteArray(8, 's'));
}

// Of the seven names only the first url=target one gives a message, with the text left after
// normalising. The ftp address with the same path, the names that merely begin like an address and
// the deleted member give none.
TEST_F(RegistryTools, NormalizingURLsShowsEachAddressThatNormalisesToNoAddress)
{
    ShowRoot();
    TRegistry &comments = *Db->CommentRegistry;
    const QStringList names = {QStringLiteral("http://a.org//b"), QStringLiteral("www.x.org"),
                               QStringLiteral("http://www.google.com/url?url=target"), QStringLiteral("httpish"),
                               QStringLiteral("ftp://www.google.com/url?url=ftp"), QStringLiteral("www wide"),
                               QStringLiteral("http://www.google.com/url?url=gone")};
    for (const QString &n : names)
        comments.AddMember(n);
    int gone = 0;
    ASSERT_TRUE(comments.FindPosition(names.last(), gone));
    comments.DeleteMember(gone, false);
    TRegistryFormLogic &w = Window(rtComment);
    const int shown = Messages.Shown();
    EXPECT_EQ(w.NormalizeURLsClick(), 1);
    EXPECT_EQ(Messages.Texts.mid(shown), QStringList{QStringLiteral("target")});
    // The first six names must still be found as they were, so the run has renamed none of them.
    // The seventh is left out because it was deleted.
    for (const QString &n : names.mid(0, 6)) {
        int p = 0;
        EXPECT_TRUE(comments.FindPosition(n, p)) << n.toStdString();
    }
}

// The cases run in order on one registry. The first two must delete nothing, or the third could
// not find its two members.
TEST_F(RegistryTools, DeletingAllMembersAsksTwiceWithNoAsTheDefault)
{
    const struct {
        QStringList answers;
        int deleted;
    } cases[] = {
        {{QStringLiteral("No")}, 0},
        {{QStringLiteral("Yes"), QStringLiteral("No")}, 0},
        {{QStringLiteral("Yes"), QStringLiteral("Yes")}, 2},
    };
    ShowRoot();
    const QList<int> c = Comments(3);
    // One of the three members is deleted beforehand, so a full run reports 2 and not 3.
    Db->CommentRegistry->DeleteMember(c[1], false);
    TRegistryFormLogic &w = Window(rtComment);
    for (const auto &k : cases) {
        for (const QString &a : k.answers)
            Messages.Answer(a);
        const int shown = Messages.Shown(), fronts = View.Fronts;
        EXPECT_EQ(w.DeleteAllMembersClick(), k.deleted);
        const QStringList asked = Messages.Texts.mid(shown);
        // As many questions as answers: a No to the first question must prevent the second.
        ASSERT_EQ(asked.size(), k.answers.size());
        EXPECT_EQ(asked[0], QStringLiteral("Are you sure you want to delete the whole registry?"));
        if (asked.size() > 1)
            EXPECT_EQ(asked[1], QStringLiteral("Sure?"));
        // The window is brought to the front once after a deletion and not at all after a refusal.
        EXPECT_EQ(View.Fronts - fronts, k.deleted ? 1 : 0);
    }
    for (int p : c)
        EXPECT_TRUE(Db->CommentRegistry->IsDeleted(p));
    EXPECT_TRUE(View.Items.isEmpty());
}
