// The program, script, stylesheet, sound, video and link registries.
#include "registries/FilespaceFixture.h"

#include "core/Shell.h"
#include "platform/media/MediaDevice.h"
#include "platform/ProgramFolder.h"
#include "registries/media/MediaRegistries.h"

namespace {

class MediaRegistries : public FilespaceFixture {
protected:
    void SetUp() override
    {
        FilespaceFixture::SetUp();
        // Files opened by the tests are noted in Launcher and never reach the desktop. The former
        // launcher is kept because TearDown must reinstall it before Launcher is destroyed with
        // the fixture.
        FOldLauncher = SetShellLauncher(&Launcher);
    }
    void TearDown() override { SetShellLauncher(FOldLauncher); }
    TBinaryRegistry &Programs() { return *dynamic_cast<TBinaryRegistry *>(Db->BinaryRegistry); }
    TRecordingLauncher Launcher;

private:
    TShellLauncher *FOldLauncher = nullptr;
};

// A device that only keeps what it is told.
class TFakeDevice : public TMediaDevice {
public:
    int Opens = 0, Closes = 0;
    bool Open() override { return ++Opens, true; }
    void Close() override { ++Closes; }
    // Worked out from the counters alone: one open and no close is open, one open and two closes
    // is not.
    bool IsOpen() const override { return Opens > Closes; }
    void Play() override {}
    void Pause() override {}
    void Stop() override {}
    TMPModes Mode() const override { return mpStopped; }
    int64_t Position() const override { return 0; }
    void SetPosition(int64_t) override {}
    int64_t Length() const override { return 0; }
};

} // namespace

// Whether a file opens without a question depends on two things, the mark in its record and the
// kind of file. The text file gets its mark on import; the program doesn't.
TEST_F(MediaRegistries, ProgramsAreOpenedOnlyWhenMarkedSafeOrAccepted)
{
    const int notes = Programs().ImportFile(Outside("notes.txt", "notes"), QString());
    const int setup = Programs().ImportFile(Outside("setup.exe", "MZ program"), QString());
    ASSERT_NE(notes, 0);
    ASSERT_NE(setup, 0);
    int at = notes;
    EXPECT_TRUE(Programs().IsSafe(at));
    EXPECT_EQ(Record(Programs(), notes).Format, TBinaryRegistry::SafeMark);
    at = setup;
    EXPECT_FALSE(Programs().IsSafe(at));

    // A safe document opens at once.
    Messages.Texts.clear();
    at = notes;
    Programs().ExecuteBinaryFile(at);
    EXPECT_EQ(Messages.Shown(), 0);
    ASSERT_EQ(Launcher.Opened.size(), 1);
    EXPECT_TRUE(Launcher.Opened[0].isLocalFile());

    // An unverified program asks; No leaves it alone, Yes marks it and hands
    // it to the desktop (never started by the program itself).
    at = setup;
    Messages.Answer(QStringLiteral("No"));
    Programs().ExecuteBinaryFile(at);
    EXPECT_TRUE(Messages.Showed(QStringLiteral("This binary file has not been verified as secure:")));
    EXPECT_EQ(Launcher.Opened.size(), 1);
    // After No the record still has format 0, so the same question comes again on the next call.
    EXPECT_EQ(Record(Programs(), setup).Format, 0);
    Messages.Answer(QStringLiteral("Yes"));
    Programs().ExecuteBinaryFile(at);
    EXPECT_EQ(Record(Programs(), setup).Format, TBinaryRegistry::SafeMark);
    EXPECT_EQ(Launcher.Opened.size(), 2);
    // Both files went through the launcher's Opened list; an entry in Started would mean that the
    // registry had run one directly.
    EXPECT_TRUE(Launcher.Started.isEmpty());
    // A program file is asked about whatever its mark; the mark stays.
    Messages.Texts.clear();
    Messages.Answer(QStringLiteral("No"));
    Programs().ExecuteBinaryFile(at);
    EXPECT_EQ(Messages.Shown(), 1);
    EXPECT_EQ(Launcher.Opened.size(), 2);
    EXPECT_EQ(Record(Programs(), setup).Format, TBinaryRegistry::SafeMark);
    CheckInvariants();
}

TEST_F(MediaRegistries, ScriptsAreSavedTrimmedAndDuplicated)
{
    auto &scripts = *dynamic_cast<TScriptRegistry *>(Db->ScriptRegistry);
    const int script = scripts.AddMemberSlot(QStringLiteral("Quiz"));
    QStringList lines = {QStringLiteral("  Play 1"), QString(), QStringLiteral("   "), QStringLiteral("\tWait 2"),
                         QStringLiteral("Stop ")};
    int at = script;
    // SaveScript cleans the caller's own list before writing it: blank lines go and leading spaces
    // are cut, but a leading tab and a trailing space stay.
    ASSERT_TRUE(scripts.SaveScript(lines, at, false));
    const QStringList trimmed = {QStringLiteral("Play 1"), QStringLiteral("\tWait 2"), QStringLiteral("Stop ")};
    EXPECT_EQ(lines, trimmed);
    const QString file = SlotFile(scripts.SlotFromPosition(script), "scr");
    // Each line ends with CR LF, the last one too.
    EXPECT_EQ(Read(file), QByteArray("Play 1\r\n\tWait 2\r\nStop \r\n"));

    QStringList copy = {QStringLiteral("Play 3")};
    // With true the text goes to a new member, and the position changes to that one. The first
    // script's file must stay as it was, which is checked last.
    ASSERT_TRUE(scripts.SaveScript(copy, at, true));
    EXPECT_NE(at, script);
    int named = at;
    EXPECT_TRUE(scripts.GetName(named).startsWith(QStringLiteral("New Quiz")));
    EXPECT_EQ(Read(SlotFile(scripts.SlotFromPosition(at), "scr")), QByteArray("Play 3\r\n"));
    EXPECT_EQ(Read(file), QByteArray("Play 1\r\n\tWait 2\r\nStop \r\n"));
    CheckInvariants();
}

TEST_F(MediaRegistries, StyleSheetsFallBackToTheDefault)
{
    auto &styles = *dynamic_cast<TStyleRegistry *>(Db->StyleRegistry);
    const QString defaultFile = ProgramPath(QStringLiteral("bin/quorvalen.css"));
    // Written first, since the missing file of a member is filled from this default further down.
    Write(defaultFile, DefaultStyleSheetText());
    EXPECT_EQ(DefaultStyleSheetText().size(), 1270);
    QString file;
    int none = 0;
    styles.GetStyleSheetFile(none, file);
    EXPECT_EQ(file, defaultFile);
    // Position 1 of an empty registry is the default too.
    int first = 1;
    styles.GetStyleSheetFile(first, file);
    EXPECT_EQ(file, defaultFile);
    // A member whose file is missing gets a copy of the default.
    const int member = styles.AddMemberSlot(QStringLiteral("Dark"));
    int at = member;
    // The new member has a slot but no file yet. Asking for the file is enough to create it, so
    // the caller gets a path that can be read at once.
    styles.GetStyleSheetFile(at, file);
    EXPECT_EQ(file, SlotFile(styles.SlotFromPosition(member), "css"));
    EXPECT_EQ(Read(file), DefaultStyleSheetText());
    // Saving replaces the whole file; none of the default's text remains after it.
    styles.SaveStyle(QStringLiteral(".Cloze {COLOR: red;}"), member);
    EXPECT_EQ(Read(file), QByteArray(".Cloze {COLOR: red;}"));
    CheckInvariants();
}

TEST_F(MediaRegistries, SoundsAndVideosGiveTheirFilesToTheDevice)
{
    Allocate(10);
    auto &sounds = *dynamic_cast<TSoundRegistry *>(Db->SoundRegistry);
    auto &videos = *dynamic_cast<TVideoRegistry *>(Db->VideoRegistry);
    const int song = Member(sounds, "Song", 2);
    Write(SlotFile(2, "mp3"), "sound");
    // This member has a slot but no file is written for it, which is the failing case for the
    // device.
    const int lost = Member(sounds, "Lost", 3);
    TFakeDevice device;
    int at = song;
    sounds.SetSound(&device, at);
    EXPECT_EQ(device.FileName(), SlotFile(2, "mp3"));
    EXPECT_EQ(device.Opens, 1);
    at = lost;
    sounds.SetSound(&device, at);
    EXPECT_TRUE(device.FileName().isEmpty());
    // The two calls of SetSound closed the device twice but opened it once: for the missing file
    // the name is cleared and nothing is opened, so the previous sound can't go on under the wrong
    // member.
    EXPECT_EQ(device.Closes, 2);
    const int film = Member(videos, "Film", 4);
    Write(SlotFile(4, "mp4"), "video");
    at = film;
    videos.SetVideo(&device, at);
    EXPECT_EQ(device.FileName(), SlotFile(4, "mp4"));
    // Still the one open from the first sound: SetVideo hands over the file name and leaves
    // opening to others.
    EXPECT_EQ(device.Opens, 1);
    CheckInvariants();
}

TEST_F(MediaRegistries, DeletingALinkMemberClearsTheLinks)
{
    const int owner = Db->AddNewElement(-1, 1, dmOnNode, etItem);
    const int user = Db->AddNewElement(-1, 1, dmOnNode, etItem);
    const int link = Db->CreateLink(owner);
    ASSERT_NE(link, 0);
    int at = link;
    // The link now has a user besides its owner, so the deletion has to deal with a member that is
    // still in use.
    Db->LinkRegistry->AddPositionUser(at, user);
    ASSERT_TRUE(Db->LinkRegistry->IsRegistered(link, user, false));
    EXPECT_TRUE(Db->LinkRegistry->DeleteMember(link, false));
    // The owner must not keep the number of a deleted link, so deleting resets it to 0 and empties
    // the user list of the member.
    EXPECT_EQ(Db->GetLinkNo(owner), 0);
    EXPECT_TRUE(Db->LinkRegistry->IsDeleted(link));
    EXPECT_EQ(Db->LinkRegistry->GetUserCount(link), 0);
    CheckInvariants();
}
