// The files of registry members: formats and extensions, the lookup of a
// member's file, link files, deleting a member's files, texts made plain, the
// repair's check of one slot and fetching a new file.
#include "registries/FilespaceFixture.h"

#include "core/files/FileBrowser.h"
#include "core/text/WebAddress.h"
#include "registries/text/TextRegistry.h"
#include "support/LocalHttpServer.h"
#include "support/ScriptedAnswerer.h"

#include <QPlainTextEdit>

namespace {

using MemberFiles = FilespaceFixture;

TEST(MemberFileFormats, ExtensionsByRegistryAndFormatsByFileName)
{
    // For sounds, videos and binaries the format does not settle the extension, so the answer is
    // the wildcard "*". The lookup test below finds 20.mp3 for a sound member in this way.
    const struct {
        int type;
        uint8_t format;
        const char *ext;
    } extensions[] = {
        {rtText, 0, ""},      {rtText, 1, "rtf"},   {rtText, 2, "htm"},   {rtText, 3, "txt"},   {rtText, 4, "eml"},
        {rtImage, 0, "bmp"},  {rtImage, 2, "jpg"},  {rtImage, 6, "tif"},  {rtImage, 9, "bmp"},  {rtSound, 3, "*"},
        {rtVideo, 0, "*"},    {rtBinary, 44, "*"},  {rtScript, 0, "scr"}, {rtStyle, 0, "css"},  {rtOLE, 0, ""},
        {rtFont, 0, ""},
    };
    for (const auto &e : extensions)
        EXPECT_EQ(RegistryFileExtension(e.type, e.format), e.ext) << e.type << "/" << int(e.format);
    // The numbers have a meaning only together with a registry: 1 comes back for both a.RTF and
    // a.gif, 2 for both a.htm and a.jpeg. Case does not count, and a longer ending such as a.htmlx
    // or a.JPEGX is still taken for its shorter form.
    const struct {
        const char *file;
        uint8_t format;
    } formats[] = {{"a.txt", 3},  {"a.RTF", 1},  {"a.htm", 2},   {"a.Html", 2}, {"a.htmlx", 2}, {"a.eml", 4},
                   {"a.gif", 1},  {"a.jpeg", 2}, {"a.JPEGX", 2}, {"a.ico", 3},  {"a.wmf", 4},   {"a.png", 5},
                   {"a.tiff", 6}, {"a.bmp", 0},  {"a.mp3", 0},   {"noext", 0}};
    for (const auto &f : formats)
        EXPECT_EQ(FormatFromFileName(f.file), f.format) << f.file;
}

// A member's slot by its place in the name order, and the extension of its
// file by its registry and format.
TEST_F(MemberFiles, ASlotByNameOrderAndAnExtensionByFormat)
{
    TRegistry &images = *Db->ImageRegistry, &texts = *Db->TextRegistry;
    Allocate(30);
    const int zeta = Member(images, "zeta", 21, 2);
    const int alpha = Member(images, "alpha", 22, 5);
    const int page = Member(texts, "page", 23, 2);
    // Index 1 gives alpha's slot 22 although zeta was added first with slot 21. The index counts
    // from 1 in name order and must not be mixed up with the position that Member returns, which
    // ExtensionFromPosition expects below.
    EXPECT_EQ(images.SlotFromIndex(1), 22);
    EXPECT_EQ(images.SlotFromIndex(2), 21);
    // Format 2 is tried in both registries on purpose: it gives jpg for zeta and htm for page, so
    // an extension taken from the format without the registry would fail here.
    const struct {
        TRegistry *registry;
        int position;
        const char *ext;
    } cases[] = {{&images, zeta, "jpg"}, {&images, alpha, "png"}, {&texts, page, "htm"}};
    for (const auto &c : cases)
        EXPECT_EQ(c.registry->ExtensionFromPosition(c.position), c.ext) << c.position;
}

TEST_F(MemberFiles, TheFileThatAMemberShows)
{
    // The directory is removed when this object goes out of scope, so it has to live as long as
    // the lookups that use the secondary space.
    QTemporaryDir secondary;
    const QString S = secondary.path();
    Space().SecondarySpace = S;
    TRegistry &images = *Db->ImageRegistry, &sounds = *Db->SoundRegistry, &texts = *Db->TextRegistry;
    Allocate(40);
    const int song = Member(sounds, "song", 20);
    Write(SlotFile(20, "mp3"), "sound");
    Write(SlotFile(20, "del"), "");
    const int page = Member(images, "page", 21, 2);
    Write(SlotFile(21, "htm"), "<p>stray</p>");
    const QString target = Outside("linked.png", "png");
    const int linked = Member(images, "linked", 22, 5);
    // A link file holds the path of its target as UTF-8 with a CRLF behind it. The lookup has to
    // take the line end off, since the case below expects the bare target path.
    Write(SlotFile(22, "lnk"), target.toUtf8() + "\r\n");
    const int gone = Member(images, "gone", 23, 5);
    Write(SlotFile(23, "lnk"), (OutsideFolder() + "/gone.png\r\n").toUtf8());
    // The gif of this member is written in the secondary folder and nowhere else, which tells the
    // modes apart: faFirst falls back to it, faSecondary goes to it, and faPrimaryNOP names the
    // primary path and reports it missing.
    const int far = Member(images, "far", 24, 1);
    Write(SlotFile(24, "gif", S), "secondary");
    const int html = Member(texts, "html", 25, 2);
    Write(SlotFile(25, "htm"), "<p>html</p>");
    const int mail = Member(texts, "mail", 26, 4);
    Write(SlotFile(26, "EML"), "mail");
    const int plain = Member(texts, "plain", 0, 3);
    // This text has slot 30 but no file there, and the lookup is still expected to say fsNone with
    // an empty path instead of fsMissing. For texts, the cases below expect a file with formats 2
    // and 4, but none with 0, 1 and 3.
    const int rtf = Member(texts, "rtf", 30, 1);
    const int old = Member(texts, "old", 0, 0);
    const int redirected = Member(sounds, "redirected", 0);
    // The redirected member has no slot of its own, so any file found for it must come from song.
    // RedirectMember answers with the position of the target.
    ASSERT_EQ(sounds.RedirectMember(redirected, song), song);
    Messages.Texts.clear();

    const struct {
        TRegistry *registry;
        int position;
        TFileAccessMode mode;
        QString path;
        TFileStatus status;
        QString message;
    } cases[] = {
        {&images, 0, faFirst, QString(), fsMissing, QString()},
        // Any extension: the sound file, never the deletion marker.
        {&sounds, song, faFirst, SlotFile(20, "mp3"), fsExists, QString()},
        // A stray page hides the picture.
        {&images, page, faFirst, SlotFile(21, "jpg"), fsMissing,
         "Image registry file is obscured by an extra filespace file:\r\n" + SlotFile(21, "htm")},
        {&images, linked, faFirst, target, fsExists, QString()},
        {&images, gone, faFirst, OutsideFolder() + "/gone.png", fsMissing, QString()},
        {&images, far, faFirst, SlotFile(24, "gif", S), fsExists, QString()},
        {&images, far, faPrimaryNOP, SlotFile(24, "gif"), fsMissing, QString()},
        {&images, far, faSecondary, SlotFile(24, "gif", S), fsExists, QString()},
        {&texts, html, faFirst, SlotFile(25, "htm"), fsExists, QString()},
        // A file named in another case is found as it is spelled.
        {&texts, mail, faFirst, SlotFile(26, "EML"), fsExists, QString()},
        {&texts, plain, faFirst, QString(), fsNone, QString()},
        {&texts, rtf, faFirst, QString(), fsNone, QString()},
        {&texts, old, faFirst, QString(), fsNone, QString()},
        {&sounds, redirected, faFirst, SlotFile(20, "mp3"), fsExists, QString()},
    };
    for (const auto &c : cases) {
        const int shown = Messages.Shown();
        // The lookup can change the position it is given, as the redirection check after the loop
        // shows, so it gets a copy and the position in the table stays as it was.
        int position = c.position;
        // No case expects fsDeleted, so a lookup that forgets to set the status cannot pass by
        // accident.
        TFileStatus status = fsDeleted;
        EXPECT_EQ(c.registry->FileFromPosition(position, c.mode, status), c.path) << c.position;
        EXPECT_EQ(status, c.status) << c.position;
        EXPECT_EQ(Messages.Shown(), shown + (c.message.isEmpty() ? 0 : 1)) << c.position;
        if (!c.message.isEmpty())
            EXPECT_EQ(Messages.Last(), c.message);
    }
    // The position follows the redirection only when asked to.
    int position = redirected;
    TFileStatus status = fsNone;
    sounds.FileFromPosition(position, faFirst, status, true);
    EXPECT_EQ(position, song);
    // Without following links or redirection.
    position = 0;
    // Position 0 gives fsNone here, while FileFromPosition gave fsMissing for the same registry
    // and mode in the first case above. Callers that switch between the two have to expect both.
    EXPECT_EQ(images.DirectFileFromPosition(position, faFirst, status), QString());
    EXPECT_EQ(status, fsNone);
    position = linked;
    EXPECT_EQ(images.DirectFileFromPosition(position, faFirst, status), SlotFile(22, "lnk"));
    EXPECT_EQ(status, fsExists);
    EXPECT_TRUE(images.IsLinked(linked));
    // The file of this member lies outside the primary folder too, but it was found by its slot in
    // the secondary space and not through a lnk file, so it does not count as linked.
    EXPECT_FALSE(images.IsLinked(far));
    // A member without slot.
    const int slotless = Member(images, "slotless", 0);
    position = slotless;
    EXPECT_EQ(images.DirectFileFromPosition(position, faFirst, status), QString());
    EXPECT_EQ(status, fsMissing);
    EXPECT_TRUE(Messages.Last().startsWith("The member does not have a filespace slot\r\nImage #"));
    // A create mode makes the folders of a missing file.
    const int fresh = Member(images, "fresh", 311, 2);
    position = fresh;
    EXPECT_EQ(images.DirectFileFromPosition(position, faPrimaryCreate, status), SlotFile(311, "jpg"));
    // The create mode prepares the folder 1/1 but not the file itself. The path therefore comes
    // back with fsMissing, and the caller still has to write the file.
    EXPECT_EQ(status, fsMissing);
    EXPECT_TRUE(QFileInfo(Elements() + "/1/1").isDir());
    CheckInvariants();
}

TEST_F(MemberFiles, LinksNameFilesOutsideTheCollection)
{
    TRegistry &videos = *Db->VideoRegistry;
    const QString film = Outside("film.mp4", "frames");
    const int position = videos.LinkFile(film, false);
    // LinkFile answers 0 when no member was made. The rest of the test works on this position, so
    // it stops here instead of going on with a wrong one.
    ASSERT_NE(position, 0);
    const int slot = videos.SlotFromPosition(position);
    EXPECT_EQ(Read(SlotFile(slot, "lnk")), film.toUtf8() + "\r\n");
    EXPECT_EQ(videos.FilenameFromPosition(position), film);
    EXPECT_TRUE(videos.IsLinked(position));
    // Linking also has a side effect on the collection: afterwards its VideoPath is the folder of
    // the linked film.
    EXPECT_EQ(Db->VideoPath, OutsideFolder());
    // Deleting the member takes only the link file.
    EXPECT_TRUE(videos.DeleteMember(position, false));
    EXPECT_FALSE(Exists(SlotFile(slot, "lnk")));
    EXPECT_EQ(Read(film), "frames");
    EXPECT_TRUE(FreeList().contains(slot));
    // The only box was the one that offered to edit the member's name.
    ASSERT_EQ(Messages.Shown(), 1) << Messages.Last().toStdString();
    // The count above is taken after the deletion, so it also shows that DeleteMember with false
    // as its second argument asked nothing about this link.
    EXPECT_TRUE(Messages.Texts[0].contains(QStringLiteral("Unique name:")));
    CheckInvariants();
}

TEST_F(MemberFiles, DeletingAMemberTakesItsFiles)
{
    TRegistry &images = *Db->ImageRegistry;
    Allocate(40);
    // Without users the slot is freed.
    const int unused = Member(images, "unused", 31, 2);
    Write(SlotFile(31, "jpg"), "a");
    EXPECT_TRUE(images.DeleteMember(unused, false));
    EXPECT_FALSE(Exists(SlotFile(31, "jpg")));
    EXPECT_TRUE(FreeList().contains(31));
    // The record and the free list have to change together. If the record still named slot 31
    // while the list offered it, the next member to take that slot would share it with this one.
    EXPECT_EQ(Record(images, unused).Slot, 0);

    // With users left the slot is marked deleted and stays the member's.
    const int used = Member(images, "used", 32, 2);
    int at = used;
    images.AddPositionUser(at, 1);
    Write(SlotFile(32, "jpg"), "b");
    EXPECT_TRUE(images.DeleteMember(used, false));
    EXPECT_FALSE(Exists(SlotFile(32, "jpg")));
    // The jpg is replaced by an empty-handed marker, 32.del, and the slot stays off the free list
    // because the record still holds 32. Freeing it now would let another member move into a slot
    // that is still claimed.
    EXPECT_TRUE(Exists(SlotFile(32, "del")));
    EXPECT_FALSE(FreeList().contains(32));
    EXPECT_EQ(Record(images, used).Slot, 32);

    // Two files at the slot: nothing is deleted.
    const int crowded = Member(images, "crowded", 33, 2);
    Write(SlotFile(33, "jpg"), "c");
    Write(SlotFile(33, "bmp"), "d");
    // DeleteMember answers true here although both files stay on the disk, so its result alone
    // does not tell a caller that the files are gone. The error message is what reports the
    // crowded slot.
    EXPECT_TRUE(images.DeleteMember(crowded, false));
    EXPECT_EQ(Messages.Last(), "Image registry error!\r\n   Multiple files at filespace slot:\r\n" + Elements() + "/3/33");
    EXPECT_TRUE(Exists(SlotFile(33, "jpg")));
    EXPECT_TRUE(Exists(SlotFile(33, "bmp")));

    // A read-only file is deleted only with the user's consent.
    const int locked = Member(images, "locked", 34, 2);
    const QString file = Write(SlotFile(34, "jpg"), "e");
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    Messages.Answer("No");
    EXPECT_FALSE(images.DeleteMember(locked, false));
    EXPECT_TRUE(Messages.Last().startsWith("File is marked as read-only\r\n" + file));
    EXPECT_TRUE(Exists(file));
    // A refusal must leave the member whole as well as its file. That is also what lets the same
    // member be deleted by the second call, once the answer is Yes.
    EXPECT_FALSE(images.IsDeleted(locked));
    Messages.Answer("Yes");
    EXPECT_TRUE(images.DeleteMember(locked, false));
    EXPECT_FALSE(Exists(file));
    CheckInvariants();
}

TEST_F(MemberFiles, APageWithPartsIsDeletedOnlyWhenTheUserAgrees)
{
    TRegistry &texts = *Db->TextRegistry;
    Allocate(40);
    const int page = Member(texts, "page", 35, 2);
    Write(SlotFile(35, "htm"), "<img src=\"35_files/a.gif\">");
    // The parts of a page lie beside it in a folder named after the slot, 35_files for 35.htm.
    // This folder is what makes the deletion ask first and what has to vanish together with the
    // page.
    Write(Elements() + "/3/35_files/a.gif", "part");
    Messages.Answer("No");
    EXPECT_FALSE(texts.DeleteMember(page, false));
    // The question comes although DeleteMember got false as its second argument. That argument
    // concerns the question about remaining users, as the font test in MemberRegistriesTest.cpp
    // shows with true, and does not silence questions about files.
    EXPECT_EQ(Messages.Last(), "Warning! Objects used by this HTML file will be lost\r\nExtracted elements may lose part "
                               "of their content\r\nDo you still want to delete the file?\r\nFile: "
                                   + SlotFile(35, "htm") + "\r\n" + texts.MemberStr(page));
    EXPECT_TRUE(Exists(SlotFile(35, "htm")));
    Messages.Answer("Yes");
    EXPECT_TRUE(texts.DeleteMember(page, false));
    EXPECT_FALSE(Exists(SlotFile(35, "htm")));
    EXPECT_FALSE(Exists(Elements() + "/3/35_files"));
    EXPECT_TRUE(FreeList().contains(35));
    CheckInvariants();
}

TEST_F(MemberFiles, TextsMadePlainLoseTheirFilesAndSlots)
{
    auto &texts = *Db->TextRegistryExt();
    Allocate(40);
    // One user counts as none: the slot is freed.
    const int page = Member(texts, "page", 36, 2);
    int at = page;
    texts.AddPositionUser(at, 1);
    Write(SlotFile(36, "htm"), "<p>page</p>");
    // DeleteMember, with the same single user, left a del file and kept the slot. MakeSimpleText
    // treats the text differently: slot 36 goes to the free list and no marker is written.
    texts.MakeSimpleText(page);
    TRegistryMemberRecord r = Record(texts, page);
    EXPECT_EQ(r.Format, 3);
    EXPECT_EQ(r.Slot, 0);
    // The text loses its file but stays a member, so its user must still be counted.
    EXPECT_EQ(r.UserCount, 1);
    EXPECT_FALSE(Exists(SlotFile(36, "htm")));
    EXPECT_FALSE(Exists(SlotFile(36, "del")));
    EXPECT_TRUE(FreeList().contains(36));
    // An RTF text only loses its place in the store.
    const int rtf = texts.AddMemberSlotData("rtf", 120, 300);
    // The format has to be 1 before MakeSimpleText runs, because it decides what the slot number
    // means. For an RTF text, 120 is a place in the text store, far beyond the 40 slots allocated
    // here, and not a file to delete.
    texts.SetFormat(rtf, 1);
    texts.MakeSimpleText(rtf);
    r = Record(texts, rtf);
    EXPECT_EQ(r.Format, 3);
    EXPECT_EQ(r.Slot, 0);
    EXPECT_EQ(r.SlotData, 0);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckInvariants();
}

TEST_F(MemberFiles, AMembersFileIsReplacedByACopy)
{
    TRegistry &images = *Db->ImageRegistry;
    Allocate(40);
    const int cat = Member(images, "cat", 37, 2);
    Write(SlotFile(37, "jpg"), "old picture");
    const QString png = Outside("new.png", "new picture");
    // Refused: nothing changes.
    Messages.Answer("No");
    // With true as the last argument the user is asked before the file is replaced. The later
    // calls pass false and prepare no answer.
    EXPECT_FALSE(images.OverwriteRegistryFile(cat, png, true));
    EXPECT_TRUE(Messages.Last().contains("registry file:\r\nName: \"cat\""));
    EXPECT_EQ(Read(SlotFile(37, "jpg")), "old picture");
    Messages.Answer("Yes");
    EXPECT_TRUE(images.OverwriteRegistryFile(cat, png, true));
    // The copy keeps slot 37 but takes the extension of its source, so the old jpg has a different
    // name and is not simply written over. It has to be removed, or the slot would hold two files,
    // which DeleteMember reports as an error.
    EXPECT_EQ(Read(SlotFile(37, "png")), "new picture");
    EXPECT_FALSE(Exists(SlotFile(37, "jpg")));
    int at = cat;
    EXPECT_EQ(images.GetFormat(at), 5);
    // A copy that fails keeps the old file.
    const QString gif = Outside("new.gif", "a longer new picture");
    {
        // Copies fail as long as this object lives. The braces end it before the next part, where
        // copying has to work again.
        TCancelledCopies cancelled;
        EXPECT_FALSE(images.OverwriteRegistryFile(cat, gif, false));
    }
    EXPECT_EQ(Read(SlotFile(37, "png")), "new picture");
    // The format must still be 5 after the failed copy. Had it already changed to 1 for the gif,
    // the member would look for 37.gif while its picture is still 37.png.
    EXPECT_EQ(images.GetFormat(at), 5);
    // A member without a slot gets one.
    const int dog = Member(images, "dog", 0, 2);
    EXPECT_TRUE(images.OverwriteRegistryFile(dog, gif, false));
    // The member was made with format 2, but the file below is expected as gif: the extension
    // follows the file that was copied, not the format recorded before.
    const int slot = images.SlotFromPosition(dog);
    ASSERT_NE(slot, 0);
    EXPECT_EQ(Read(SlotFile(slot, "gif")), "a longer new picture");
    CheckInvariants();
}

// ---- The repair's check of one slot ----

TEST_F(MemberFiles, AMemberFileLeavesASlotShareWithAForeignFile)
{
    TRegistry &images = *Db->ImageRegistry;
    Allocate(40);
    const int cat = Member(images, "cat", 40, 2);
    Write(SlotFile(40, "jpg"), "cat picture");
    // The member has format 2, so the jpg is its own file and the gif at the same slot is the
    // foreign one.
    Write(SlotFile(40, "gif"), "foreign");
    // Without a copy the member keeps its slot and its file.
    int32_t slot = 40;
    {
        TCancelledCopies cancelled;
        // VerifySlot takes the slot as a variable and hands back the slot the member has
        // afterwards: still 40 when the copy fails, a new number when the file has moved.
        images.VerifySlot(cat, slot);
    }
    EXPECT_EQ(slot, 40);
    EXPECT_EQ(Read(SlotFile(40, "jpg")), "cat picture");
    EXPECT_TRUE(Messages.Last().startsWith("Cannot move the file of filespace slot #40"));
    // The copy verified, the old file goes.
    images.VerifySlot(cat, slot);
    // The second call can succeed on the same member because the failed one left the slot and the
    // file as they were. Here the slot has to differ, since the member gives way and the foreign
    // gif stays at 40.
    ASSERT_NE(slot, 40);
    EXPECT_EQ(Read(SlotFile(slot, "jpg")), "cat picture");
    EXPECT_FALSE(Exists(SlotFile(40, "jpg")));
    EXPECT_EQ(Read(SlotFile(40, "gif")), "foreign");
    EXPECT_EQ(Messages.Last(), "Stray files at filespace slot #40\r\n   Moving" + images.MemberStr(cat)
                                   + "\r\n   From: " + SlotFile(40, "jpg") + "\r\n   To: " + SlotFile(slot, "jpg"));
}

TEST_F(MemberFiles, TheSlotCheckReportsSlotsBeyondTheFileSpaceAndOddFiles)
{
    TRegistry &images = *Db->ImageRegistry;
    // Allocate is left out here on purpose, so that slot 50 lies beyond the file space. The order
    // of the test matters: the slots 45 to 49 used later fit in only after this check has extended
    // the space to 50.
    ASSERT_EQ(Space().AllocatedSlots, 1);
    // A found file beyond the file space extends it.
    const int far = Member(images, "far", 50, 2);
    Write(SlotFile(50, "jpg"), "far");
    int32_t slot = 50;
    images.VerifySlot(far, slot);
    EXPECT_EQ(slot, 50);
    EXPECT_EQ(Space().AllocatedSlots, 50);
    EXPECT_TRUE(Messages.Showed("Slot beyond file space\r\nExtending the filespace to 50 slots\r\nFilespace=1\r\nSlot=50"));

    // The three sizes mark out the rule: an empty file is an error, one of 2 bytes earns a warning
    // and one of 4 bytes passes in silence. The %1 in a message is filled with the member's
    // position, which is known only inside the loop.
    const struct {
        int slot;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {45, "ab", "Warning! File size is 2 bytes\r\n   Image #%1: m45\r\n   File: " + SlotFile(45, "jpg")},
        {46, "", "Error! Empty file in the filespace\r\n   Image #%1: m46\r\n   File: " + SlotFile(46, "jpg")},
        {47, "fine", QString()},
    };
    for (const auto &c : cases) {
        const int position = Member(images, "m" + QString::number(c.slot), c.slot, 2);
        Write(SlotFile(c.slot, "jpg"), c.bytes);
        const int shown = Messages.Shown();
        slot = c.slot;
        images.VerifySlot(position, slot);
        // Each of these slots holds a single file, so there is nothing to move and the slot comes
        // back unchanged, even when the file is reported.
        EXPECT_EQ(slot, c.slot);
        EXPECT_EQ(Messages.Shown(), shown + (c.message.isEmpty() ? 0 : 1)) << c.slot;
        if (!c.message.isEmpty())
            EXPECT_EQ(Messages.Last(), c.message.arg(position));
    }

    // A missing file and a link without target are reported.
    const int missing = Member(images, "missing", 48, 2);
    slot = 48;
    images.VerifySlot(missing, slot);
    EXPECT_EQ(Messages.Last(), "Missing filespace slot #48 at:\r\n   " + SlotFile(48, "jpg") + "\r\n   "
                                   + images.MemberStr(missing));
    const int linked = Member(images, "linked", 49, 2);
    Write(SlotFile(49, "lnk"), (OutsideFolder() + "/gone.jpg\r\n").toUtf8());
    slot = 49;
    images.VerifySlot(linked, slot);
    // The link file itself is there, so the slot does not count as missing. The complaint is about
    // the target and names both ends of the link, which tells the user where to mend it.
    EXPECT_EQ(Messages.Last(), "Warning! Linked file not found\r\nLinked from: " + SlotFile(49, "lnk") + "\r\nTo: "
                                   + OutsideFolder() + "/gone.jpg\r\n" + images.MemberStr(linked));
    // Plain texts have no slot to check.
    const int shown = Messages.Shown();
    const int plain = Member(*Db->TextRegistry, "plain", 0, 3);
    slot = 0;
    Db->TextRegistry->VerifySlot(plain, slot);
    EXPECT_EQ(Messages.Shown(), shown);
}

// ---- Fetching a file ----

TEST_F(MemberFiles, FetchingAnEmptyFileAddsNothing)
{
    const QString empty = Outside("empty.wav", "");
    ScriptedAnswerer answers;
    // The steps run in the order in which the dialogs open: this one answers the file browser, the
    // next one the message about the empty file. The cast fails the test if some other dialog
    // comes first.
    answers.Then([empty](QDialog *d) {
        auto *browser = dynamic_cast<TFileBrowser *>(d);
        ASSERT_NE(browser, nullptr);
        // The choice is set before done() closes the browser, so that it is in place when
        // FetchFile goes on.
        browser->TheResult = empty;
        d->done(QDialog::Accepted);
    });
    answers.Click("Ok");
    const int last = Db->SoundRegistry->LastPosition;
    EXPECT_EQ(Db->SoundRegistry->FetchFile(false, false), 0);
    // Two dialogs means that no third one offered a member name for editing, as happens when a
    // fetch succeeds. Together with the unchanged LastPosition it shows that no member was made
    // and then dropped.
    EXPECT_EQ(answers.Shown(), 2);
    EXPECT_EQ(Db->SoundRegistry->LastPosition, last);
}

// The server runs on this machine and the cache lies in a temporary folder, so the fetches depend
// neither on an outside host nor on files cached by an earlier run.
class FetchFromTheWeb : public MemberFiles {
protected:
    void SetUp() override
    {
        // This override replaces the one of the base fixture, which therefore has to be called
        // first: the tests need its collection.
        MemberFiles::SetUp();
        ASSERT_TRUE(Server.Listening());
        SetDownloadCacheFolder(Cache.path());
    }
    // TearDown runs before the members are destroyed, so the download code no longer points to the
    // cache folder when Cache removes it.
    void TearDown() override { SetDownloadCacheFolder(QString()); }
    // The address typed into the input window.
    static ScriptedAnswerer::Inspect Type(const QString &address)
    {
        // The address is captured by value because the step runs later, when the dialog opens, and
        // the reference may be dead by then. The field is found by its object name, so renaming
        // Memo1 breaks these tests.
        return [address](QDialog *d) { d->findChild<QPlainTextEdit *>("Memo1")->setPlainText(address); };
    }
    TLocalHttpServer Server;
    QTemporaryDir Cache;
};

TEST_F(FetchFromTheWeb, OnlyWebAddressesAreFetchedIntoTheTempFolder)
{
    Server.Routes["/sounds/bell.mp3"] = {"200 OK", "audio/mpeg", "ring ring", -1};
    // Both routes answer with the type audio/mpeg, yet this download ends up without any
    // extension. The extension thus comes from the address, whose ten letters here are over the
    // limit, and not from the type.
    Server.Routes["/sounds/clip.abcdefghij"] = {"200 OK", "audio/mpeg", "odd", -1};
    TRegistry &sounds = *Db->SoundRegistry;
    const QString temp = CollectionFolder() + "/temp";
    {
        ScriptedAnswerer answers;
        answers.Then(Type(Server.Url("/sounds/bell.mp3")), "OK");
        // The new member's name is offered for editing and kept.
        answers.Click("OK");
        // The second argument chooses the source: with true the user types an address, with false
        // the file browser opens, as in the test above.
        const int position = sounds.FetchFile(false, true);
        ASSERT_NE(position, 0);
        EXPECT_EQ(Read(temp + "/FileDownload.mp3"), "ring ring");
        int at = position;
        EXPECT_EQ(sounds.GetName(at), Server.Url("/sounds/bell.mp3"));
        EXPECT_EQ(Read(sounds.FilenameFromPosition(position)), "ring ring");
        EXPECT_TRUE(sounds.FilenameFromPosition(position).endsWith(".mp3"));
    }
    {
        // An extension of more than eight letters and digits is dropped.
        ScriptedAnswerer answers;
        answers.Then(Type(Server.Url("/sounds/clip.abcdefghij")), "OK");
        answers.Click("OK");
        EXPECT_NE(sounds.FetchFile(false, true), 0);
        EXPECT_EQ(Read(temp + "/FileDownload"), "odd");
    }
    // Each of these addresses opens two dialogs, the input window and the box that refuses it. A
    // third would mean that a member's name was offered.
    for (const char *address : {"ftp://example.org/a.mp3", "file:///etc/passwd", "javascript:alert(1)"}) {
        ScriptedAnswerer answers;
        answers.Then(Type(address), "OK");
        answers.Click("Ok");
        EXPECT_EQ(sounds.FetchFile(false, true), 0) << address;
        EXPECT_EQ(answers.Shown(), 2) << address;
    }
    // The two accepted addresses cost one request each, so a fetch does not ask the server twice
    // for the same file.
    EXPECT_EQ(Server.Requests.size(), 2);
    CheckInvariants();
}

} // namespace
