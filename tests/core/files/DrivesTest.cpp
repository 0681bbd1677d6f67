/*
 * Checks the functions for drives, disk space, collection folders, storage tokens in HTML, the
 * choice of a folder and the preparation of the program's own folders. The tests work on real
 * files in a temporary tree under root, while message boxes are recorded and dialogs are answered
 * by a script. Program and collection paths come from service doubles, and the storage token tests
 * add an exchange service of their own. Several tests change global services or settings, and
 * these must be put back before the local objects behind them go away.
 */
#include "core/files/Drives.h"
#include "core/text/DateText.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/dialogs/MsgDlg.h"
#include "core/ProcessValues.h"
#include "platform/IniFile.h"

#include "core/FileTreeFixture.h"
#include "exchange/ExchangeServices.h"
#include "support/ScriptedAnswerer.h"
#include "support/ServiceDoubles.h"
#include "support/Unprivileged.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStorageInfo>

namespace {

const QString CrLf = "\r\n";

// Adds nothing to the file tree fixture except a suite name and a base for the token tests.
class DrivesTest : public FileTreeTest {};

// ---- Drives and disk space ----

TEST_F(DrivesTest, PathsNeedNoMappingAndDrivesAreMountPoints)
{
    EXPECT_EQ(MapUNCToDrive("/mnt/server/share/x"), "/mnt/server/share/x");
    EXPECT_EQ(MapUNCToDrive("//server/share"), "//server/share");
    // The expected mount point is asked from Qt at run time, because it differs from machine to
    // machine.
    const QString mount = QStorageInfo(dir.path()).rootPath();
    EXPECT_EQ(DriveOfPath(dir.path()), mount);
    EXPECT_EQ(DriveOfPath(root + "missing/deeper/file.txt"), mount) << "the nearest existing folder decides";
    EXPECT_EQ(DriveOfPath("/"), QStorageInfo("/").rootPath());
}

TEST_F(DrivesTest, EnoughDiskSpaceSaysWhatIsFreeAndWhatIsNeeded)
{
    EXPECT_TRUE(EnoughDiskSpace(root, 1));
    // The path need not exist; the space is judged by the drive it would be on.
    EXPECT_TRUE(EnoughDiskSpace(root + "missing/x.kno", 1500000));
    EXPECT_EQ(boxes.Shown(), 0);

    // Other programs change the free space meanwhile: the available amount is
    // checked for its form, the rest of the message exactly.
    const int64_t needed = QStorageInfo(dir.path()).bytesAvailable() + int64_t(1e15);
    // The amount asked for is the current free space plus 1e15 bytes, so the answer stays no even
    // if other programs free some space meanwhile.
    EXPECT_FALSE(EnoughDiskSpace(root, needed));
    const QString head = "Not enough disk space at drive " + QStorageInfo(dir.path()).rootPath() + CrLf
                         + "Space available: ";
    const QString tail = CrLf + "Space needed: " + FormatByteSize(double(needed));
    const QString shown = boxes.Last();
    // Must hold before the middle part is cut out, because its length is calculated from those of
    // head and tail.
    ASSERT_TRUE(shown.startsWith(head) && shown.endsWith(tail)) << shown.toStdString();
    const QString available = shown.mid(head.size(), shown.size() - head.size() - tail.size());
    EXPECT_TRUE(QRegularExpression(R"(^[0-9,]+(\.[0-9]+)? (bytes|kB|MB|GB)$)").match(available).hasMatch())
        << available.toStdString();
}

TEST_F(DrivesTest, FreeDiskSpaceText)
{
    // An empty path gives an empty text and no message.
    EXPECT_EQ(FreeDiskSpaceText(""), "");
    const QRegularExpression size(R"(^[0-9,]+(\.[0-9]+)? (bytes|kB|MB|GB)$)");
    EXPECT_TRUE(size.match(FreeDiskSpaceText(root)).hasMatch()) << FreeDiskSpaceText(root).toStdString();
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(DrivesTest, DiskFreeReportNamesTheCollectionsAndTheProgramsDrive)
{
    TServiceDoubles doubles;
    const QString programDrive = DriveOfPath(doubles.ProgramDir());
    const QString line = "Disk Free " + programDrive + " (Quorvalen): ";
    const QString withoutCollection = DiskFreeReport();
    // Without a collection the line about the program's drive is the first one, and it still
    // begins with a line break.
    EXPECT_TRUE(withoutCollection.startsWith(CrLf + line)) << withoutCollection.toStdString();
    EXPECT_GT(withoutCollection.size(), (CrLf + line).size());

    doubles.OpenCollection();
    const QString withCollection = DiskFreeReport();
    // If the two were on different drives, the report would rightly have more than one line and
    // the checks below would not apply.
    ASSERT_EQ(DriveOfPath(doubles.Collection.Path), programDrive) << "both live in the temporary folder";
    EXPECT_TRUE(withCollection.startsWith("Disk Free " + programDrive + " (Collections): "))
        << withCollection.toStdString();
    EXPECT_FALSE(withCollection.contains(CrLf)) << "one drive, one line";
}

// ---- Tests of a collection's folder ----

TEST_F(DrivesTest, CanWriteRegistryFolderLeavesNothingBehind)
{
    EXPECT_TRUE(CanWriteRegistryFolder(root + "coll.kno"));
    EXPECT_FALSE(exists(root + "coll")) << "folders made for the test go again";

    // A file with this name and foreign contents is put there beforehand. The test for write
    // access must neither overwrite nor delete it, nor leave another file beside it.
    const QString probe = make("old/registry/QuorvalenRegistryAccess.reg", "someone's file");
    make("old/registry/text.mem", "members");
    EXPECT_TRUE(CanWriteRegistryFolder(root + "old.kno"));
    EXPECT_EQ(read(probe), "someone's file");
    EXPECT_EQ(names(root + "old/registry"), QStringList({"QuorvalenRegistryAccess.reg", "text.mem"}));

    // A plain file stands where the folder would have to be created, so the answer is no. It comes
    // without a message, and the file stays as it was.
    make("blocked", "a file where the collection folder should be");
    EXPECT_FALSE(CanWriteRegistryFolder(root + "blocked.kno"));
    EXPECT_EQ(read(root + "blocked"), "a file where the collection folder should be");
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(DrivesTest, CanWriteRegistryFolderOfAReadOnlyFolder)
{
    if (RanAsUnprivilegedUser())
        return;
    folder("ro");
    // The collection's folder does not exist yet and would have to be made inside this one, which
    // is where the missing permission takes effect.
    setReadOnly(root + "ro");
    EXPECT_FALSE(CanWriteRegistryFolder(root + "ro/coll.kno"));
    EXPECT_TRUE(names(root + "ro").isEmpty());
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(DrivesTest, HasSyncConflictCopiesLooksInTheCollectionsFolders)
{
    // Conflict copies count in the collection's own folder and in info, stats, registry and
    // reports, but not in elements or subsets. The name that starts with a dot makes sure that
    // hidden files are looked at too.
    const struct {
        const char *file;
        bool conflict;
    } cases[] = {
        {"c1/info/ElementInfo.dat", false},
        {"c2/stats/daily (conflicted copy 2020-10-09).dat", true},
        {"c3/info/.contents (Someone's conflicted copy).dat", true},
        {"c4/collection (conflicted copy).ini", true},
        {"c5/registry/text (conflicted copy).mem", true},
        {"c6/reports/ErrorLog (conflicted copy).txt", true},
        {"c7/elements/1/1 (conflicted copy).htm", false},
        {"c8/subsets/x (conflicted copy).sub", false},
    };
    for (const auto &c : cases) {
        make(c.file);
        // The first two characters of the path name the collection: c2/stats/... belongs to
        // c2.kno. Each case has its own folder, so that no case sees the files of another.
        const QString collection = root + QString(c.file).left(2) + ".kno";
        EXPECT_EQ(HasSyncConflictCopies(collection), c.conflict) << c.file;
    }
    EXPECT_FALSE(HasSyncConflictCopies(root + "missing.kno"));
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(DrivesTest, CollectionFilesSizeCountsTheFileAndItsFolder)
{
    make("coll.kno", QByteArray(950, 'k'));
    make("coll/info/ElementInfo.dat", QByteArray(118, 'e'));
    make("coll/collection.ini", QByteArray(32, 'i'));
    // The path is given without its extension, and the file coll.kno beside the folder is counted
    // as well: 950 + 118 + 32 = 1100 bytes.
    EXPECT_EQ(CollectionFilesSize(root + "coll"), 950 + 118 + 32);
    EXPECT_EQ(CollectionFilesSize(root + "none"), 0);
}

// The result is true when the name is turned down: No gives true and Yes gives false. A caller has
// to read it as a reason to stop.
TEST_F(DrivesTest, BackupNamesOfCopiesOfCopiesNeedAConfirmation)
{
    // One copy mark is ordinary and raises no question.
    EXPECT_FALSE(ConfirmBackupName(root + "coll (copy).kno"));
    EXPECT_EQ(boxes.Shown(), 0);

    const QString copies = root + "coll (copy) (copy).kno";
    boxes.Answer("No");
    EXPECT_TRUE(ConfirmBackupName(copies));
    EXPECT_TRUE(boxes.Last().startsWith("Are you sure you want to use a multiple copy backup name?" + CrLf));
    EXPECT_TRUE(boxes.Last().endsWith(CrLf + "Your chosen name is: " + copies));
    boxes.Answer("Yes");
    EXPECT_FALSE(ConfirmBackupName(copies));
    boxes.Answer("Yes");
    // A repeated prefix counts as a copy of a copy just like a repeated suffix.
    EXPECT_FALSE(ConfirmBackupName(root + "(((Backup of (((Backup of coll.kno"));
    EXPECT_EQ(boxes.Shown(), 3);

    const QString tooLong = root + QString(260, u'x') + " (copy) (copy).kno";
    boxes.Answer("Yes");
    // Yes to the question does not help a name that is too long: a further message appears and the
    // name is still turned down.
    EXPECT_TRUE(ConfirmBackupName(tooLong));
    EXPECT_TRUE(boxes.Last().startsWith("This filename is too long:"));
}

// ---- Storage tokens ----

class StorageTokensTest : public DrivesTest {
protected:
    void SetUp() override
    {
        DrivesTest::SetUp();
        // The former service is kept for TearDown, because FExchange lives no longer than this
        // fixture.
        FOldExchange = Services().SetExchange(&FExchange);
        // One root is given without a closing slash and the other with one; both must work.
        doubles.Registries.Primary = "/home/me/coll";
        doubles.Registries.Secondary = "/media/disk/store/";
    }
    void TearDown() override { Services().SetExchange(FOldExchange); }

    TServiceDoubles doubles;

private:
    TQVExchangeServices FExchange; // the real replacement inside image elements
    TExchangeServices *FOldExchange = nullptr;
};

TEST_F(StorageTokensTest, SavedTextsHoldTokensAndLoadedTextsFileAddresses)
{
    // Two images lie in the storages, one lies elsewhere, and the last address is a link. Just the
    // first two may change, and the quotes and the capital IMG must survive.
    const QString loaded = "<p><IMG src=\"file:///home/me/coll/elements/1/12.jpg\" alt=x>"
                           "<img src='file:///media/disk/store/elements/3/4.png'>"
                           "<img src=\"file:///other/place/elements/5.png\">"
                           "<a href=\"file:///home/me/coll/elements/1/13.htm\">link</a></p>";
    // The token stands for the root together with its elements folder, so
    // /home/me/coll/elements/1/12.jpg becomes [PrimaryStorage]1/12.jpg.
    const QString saved = "<p><IMG src=\"file:///[PrimaryStorage]1/12.jpg\" alt=x>"
                          "<img src='file:///[SecondaryStorage]3/4.png'>"
                          "<img src=\"file:///other/place/elements/5.png\">"
                          "<a href=\"file:///home/me/coll/elements/1/13.htm\">link</a></p>";
    QString html = loaded;
    ConvertStorageTokens(html, tdPathsToTokens);
    EXPECT_EQ(html, saved);
    // The text is converted in place, and the way back has to restore the original exactly.
    ConvertStorageTokens(html, tdTokensToPaths);
    EXPECT_EQ(html, loaded);
}

TEST_F(StorageTokensTest, OtherSpellingsAreAcceptedOnReading)
{
    const struct {
        const char *what, *in, *out;
        TTokenDirection direction;
    } cases[] = {
        {"four slashes", "<img src=\"file:////home/me/coll/elements/1/2.jpg\">",
         "<img src=\"file:///[PrimaryStorage]1/2.jpg\">", tdPathsToTokens},
        {"bare path", "<img src=\"/home/me/coll/elements/1/2.jpg\">", "<img src=\"file:///[PrimaryStorage]1/2.jpg\">",
         tdPathsToTokens},
        {"other case", "<img src=\"FILE:///HOME/ME/COLL/ELEMENTS/1/2.jpg\">",
         "<img src=\"file:///[PrimaryStorage]1/2.jpg\">", tdPathsToTokens},
        {"path elsewhere", "<img src=\"/x/home/me/coll/elements/1/2.jpg\">",
         "<img src=\"/x/home/me/coll/elements/1/2.jpg\">", tdPathsToTokens},
        {"root written with backslashes", "<img src=\"file:///\\home\\me\\coll\\elements\\1.jpg\">",
         "<img src=\"file:///\\home\\me\\coll\\elements\\1.jpg\">", tdPathsToTokens},
        {"token without file:///", "<img src=\"[PrimaryStorage]1/2.jpg\">",
         "<img src=\"file:///home/me/coll/elements/1/2.jpg\">", tdTokensToPaths},
        {"token outside an image", "<a href=\"file:///[PrimaryStorage]1/2.htm\">",
         "<a href=\"file:///[PrimaryStorage]1/2.htm\">", tdTokensToPaths},
    };
    for (const auto &c : cases) {
        QString html = c.in;
        ConvertStorageTokens(html, c.direction);
        EXPECT_EQ(html, QString(c.out)) << c.what;
    }
}

TEST_F(StorageTokensTest, SecondaryStorageEqualToThePrimaryIsIgnored)
{
    // Differs from the primary root just in letter case and the closing slash, and so counts as
    // the same folder. The secondary token then stays unresolved, and paths turn into the primary
    // token.
    doubles.Registries.Secondary = "/HOME/me/coll/";
    QString html = "<img src=\"file:///[SecondaryStorage]1.jpg\"><img src=\"file:///home/me/coll/elements/2.jpg\">";
    ConvertStorageTokens(html, tdTokensToPaths);
    EXPECT_EQ(html, "<img src=\"file:///[SecondaryStorage]1.jpg\"><img src=\"file:///home/me/coll/elements/2.jpg\">");
    ConvertStorageTokens(html, tdPathsToTokens);
    EXPECT_EQ(html, "<img src=\"file:///[SecondaryStorage]1.jpg\"><img src=\"file:///[PrimaryStorage]2.jpg\">");
}

TEST_F(StorageTokensTest, NothingChangesWithoutAFileSpace)
{
    doubles.Registries.Primary.clear();
    // The second address is what an empty root followed by /elements/ would match, so it shows
    // that an empty root is not used for matching.
    QString html = "<img src=\"file:///[PrimaryStorage]1.jpg\"><img src=\"/elements/2.jpg\">";
    const QString before = html;
    ConvertStorageTokens(html, tdTokensToPaths);
    ConvertStorageTokens(html, tdPathsToTokens);
    EXPECT_EQ(html, before);
}

// ---- Folder choice ----

// Picks folder in the folder dialog and accepts it.
ScriptedAnswerer::Inspect pick(const QString &folder, QString *startedAt = nullptr)
{
    // The folder is captured by value because the function runs later, when the dialog opens. The
    // variable behind startedAt must still exist by then.
    return [folder, startedAt](QDialog *d) {
        auto *fd = qobject_cast<QFileDialog *>(d);
        ASSERT_NE(fd, nullptr);
        EXPECT_EQ(fd->windowTitle(), "Choose folder");
        EXPECT_EQ(fd->fileMode(), QFileDialog::Directory);
        // Read before the directory is changed below, so it shows where the program itself opened
        // the dialog.
        if (startedAt)
            *startedAt = fd->directory().absolutePath();
        fd->setDirectory(folder);
        fd->selectFile(folder);
        d->done(QDialog::Accepted);
    };
}

TEST_F(DrivesTest, ChooseFolderOpensTheDialogOnAnExistingFolder)
{
    folder("start");
    folder("chosen");
    QString startedAt;
    ScriptedAnswerer answers;
    answers.Then(pick(root + "chosen", &startedAt));
    // The variable is both the starting folder and the result.
    QString chosen = root + "start";
    ASSERT_TRUE(ChooseFolderChecked(chosen));
    EXPECT_EQ(startedAt, root + "start");
    // An accepted folder comes back with a closing slash; after a rejected dialog the variable
    // keeps its text, without one.
    EXPECT_EQ(chosen, root + "chosen/");

    answers.Then([](QDialog *d) { d->done(QDialog::Rejected); });
    QString kept = root + "start";
    EXPECT_FALSE(ChooseFolderChecked(kept));
    EXPECT_EQ(kept, root + "start");
}

TEST_F(DrivesTest, MissingFolderIsCreatedOrItsParentTaken)
{
    folder("base");
    QString startedAt;
    ScriptedAnswerer answers;
    QString question;
    // The answers are used in the order they are given: first the question about the missing
    // folder, whose text is kept, then the folder dialog.
    answers
        .Then([&](QDialog *d) { question = dynamic_cast<TMsgDialog *>(d)->Message(); }, "Yes")
        .Then(pick(root + "base/new/deeper", &startedAt));
    QString chosen = root + "base/new/deeper";
    ASSERT_TRUE(ChooseFolderChecked(chosen));
    EXPECT_EQ(question, "Cannot find folder:" + CrLf + root + "base/new/deeper" + CrLf + CrLf + "Create?");
    EXPECT_TRUE(QFileInfo(root + "base/new/deeper").isDir());
    EXPECT_EQ(startedAt, root + "base/new/deeper");

    // The first No refuses to create base/x/y, the second refuses base/x. Since base exists, the
    // dialog opens there without a further question.
    answers.Click("No").Click("No").Then(pick(root + "base", &startedAt));
    chosen = root + "base/x/y";
    ASSERT_TRUE(ChooseFolderChecked(chosen));
    EXPECT_EQ(startedAt, root + "base");
    EXPECT_FALSE(exists(root + "base/x"));
    // No answer is left over, so exactly the expected dialogs appeared.
    EXPECT_EQ(answers.Pending(), 0);
}

// ---- The program's folders ----

class KnownFolderExchange : public TNullExchange {
public:
    QString Profiles;
    // Knows one folder; any other name gets an empty string.
    QString GetKnownFolder(const QString &id) override { return id == "Profiles" ? Profiles : QString(); }
};

TEST_F(DrivesTest, ProgramFoldersAndTheUsersFolder)
{
    TServiceDoubles doubles;
    EXPECT_EQ(GetTipsFileName(), doubles.ProgramDir() + "/bin/tips.txt");
    EXPECT_EQ(GetTutorialCollectionPath(), doubles.ProgramDir() + "/systems/ABC of Quorvalen 18.kno");

    KnownFolderExchange exchange;
    TExchangeServices *old = Services().SetExchange(&exchange);
    // The service returns the folder with a closing slash, and the function is expected to take it
    // off.
    exchange.Profiles = folder("profiles") + "/";
    EXPECT_EQ(GetUsersFolder(), root + "profiles");
    // A folder that does not exist is not accepted. The result is then /home or, where there is
    // none, the parent of the home folder.
    exchange.Profiles = root + "missing";
    const QString fallback = QFileInfo::exists("/home") ? QString("/home") : SplitDirectoryPath(QDir::homePath());
    EXPECT_EQ(GetUsersFolder(), fallback);
    // The service is a local object and must be replaced before it goes out of scope.
    Services().SetExchange(old);
}

TEST_F(DrivesTest, InitializeFilesPreparesTheRun)
{
    TServiceDoubles doubles;
    // The title is global and is put back at the end for the tests that follow.
    const QString oldTitle = ApplicationTitle();
    // Removes the folder, if it is empty, so that InitializeFiles has to create it.
    QDir(doubles.ProgramDir()).rmdir("bin");
    SetApplicationTitle("quorvalen");
    // An excluded folder and a set switch imitate the state left by earlier work; both must be
    // cleared by the call below.
    SetExcludedFolders({root});
    EraseAllSwitch = true;

    InitializeFiles();
    EXPECT_EQ(ApplicationTitle(), "Quorvalen 18");
    EXPECT_TRUE(QFileInfo(doubles.ProgramDir() + "/bin").isDir());
    EXPECT_EQ(doubles.Media.StyleSheetChecks, 1);
    // Stops the test here if there is no object, because the next line uses it.
    ASSERT_NE(AlarmIniFile(), nullptr);
    EXPECT_EQ(AlarmIniFile()->FileName(), doubles.ProgramDir() + "/bin/alarm.ini");
    EXPECT_FALSE(IsExcludedFolder(root));
    EXPECT_FALSE(EraseAllSwitch);
    // InitializeFiles creates the object and this call frees it and clears the pointer, so each of
    // the two runs needs its own call.
    FreeAlarmIniFile();
    EXPECT_EQ(AlarmIniFile(), nullptr);

    // The title quorvalen was replaced by the full program name, but a title set by another tool
    // must be left as it is.
    SetApplicationTitle("Another tool");
    InitializeFiles();
    EXPECT_EQ(ApplicationTitle(), "Another tool");
    FreeAlarmIniFile();
    SetApplicationTitle(oldTitle);
}

} // namespace
