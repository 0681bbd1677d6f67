/*
 * Creates, deletes, copies and measures folder trees on disk and checks the result, the tree that
 * remains and the message boxes shown. The fixture supplies a standard tree, a comparison for its
 * copies and a recording progress window that can cancel a copy at a chosen moment. Replies to
 * questions are set before the call that asks them and are used up in order. Several functions
 * depend on settings of the whole process, namely EraseAllSwitch, the excluded folders and the
 * maker of the progress window, so these are reset after each test.
 */
#include "core/files/Folders.h"
#include "core/files/Files.h"
#include "platform/AnsiCodec.h"

#include "core/FileTreeFixture.h"
#include "support/ServiceDoubles.h"

#include <QStandardPaths>

namespace {

// Being a QString, it lets + join it with plain literals, which cannot be added to each other.
const QString CrLf = "\r\n";

class FoldersTest : public FileTreeTest {
protected:
    void TearDown() override
    {
        // An "All" reply leaves this switch on after the call. If it stayed on, deletions in later
        // tests would no longer ask.
        EraseAllSwitch = false;
        ClearExcludedFolders();
        // The maker set by recordCopies holds a pointer to this fixture, so it has to go before
        // the fixture does, or a later copy would call into a destroyed object.
        SetCopyProgressMaker(nullptr);
    }
    // Tree copies show a recording window; progress is the one of the last copy.
    void recordCopies()
    {
        // The function runs when a copy starts, so it reads the cancelAt valid at that moment. The
        // pointer is shared so that the record can still be read after the copy has let go of its
        // window.
        SetCopyProgressMaker([this] {
            progress = std::make_shared<TRecordingCopyProgress>();
            progress->CancelAt = cancelAt;
            return progress;
        });
    }
    // A tree: a.txt, .hidden, sub/b.txt, sub/deeper/c.txt, empty/.
    QString makeTree(const QString &name)
    {
        // The contents are 4, 2, 6 and 3 bytes long, 15 in all. Later tests expect sums built on
        // this, such as 20 and 25, so a changed length has to be carried over to them.
        make(name + "/a.txt", "aaaa");
        make(name + "/.hidden", "hh");
        make(name + "/sub/b.txt", "bbbbbb");
        make(name + "/sub/deeper/c.txt", "ccc");
        folder(name + "/empty");
        return root + name;
    }
    void expectTreeCopy(const QString &copy)
    {
        // The complete list of the top level is compared, so one additional entry there fails the
        // check. It also serves to show that a source or a link's target was left untouched.
        EXPECT_EQ(names(copy), QStringList({".hidden", "a.txt", "empty", "sub"}));
        EXPECT_EQ(read(copy + "/a.txt"), "aaaa");
        EXPECT_EQ(read(copy + "/.hidden"), "hh");
        EXPECT_EQ(read(copy + "/sub/b.txt"), "bbbbbb");
        EXPECT_EQ(read(copy + "/sub/deeper/c.txt"), "ccc");
        EXPECT_TRUE(names(copy + "/empty").isEmpty());
    }

    // Counts the checks for a cancel from 0: with 2 the third check stops the copy. With -1 the
    // copies run to their end.
    int cancelAt = -1;
    // Stays null until a copy asks for a window, which makes it a sign that the maker was called.
    std::shared_ptr<TRecordingCopyProgress> progress;
};

// ---- Creating folders ----

TEST_F(FoldersTest, CreateFolderExtMakesOneLevel)
{
    // The empty path and the root count as existing folders, so nothing is made or asked.
    EXPECT_TRUE(CreateFolderExt("", true, true));
    EXPECT_TRUE(CreateFolderExt("/", true, true));
    EXPECT_TRUE(ForceFolder(root + "new/", true));
    EXPECT_TRUE(QFileInfo(root + "new").isDir());
    // Only the last level is made, so a missing parent is an error here. CreateFolderPath and
    // ForceFolderPath are the functions that make the levels between.
    EXPECT_FALSE(ForceFolder(root + "missing/new", false));
    EXPECT_TRUE(boxes.Last().startsWith("System error" + CrLf)) << boxes.Last().toStdString();
    EXPECT_TRUE(boxes.Last().endsWith("File: " + root + "missing/new")) << boxes.Last().toStdString();
    EXPECT_EQ(boxes.Shown(), 1);
}

TEST_F(FoldersTest, ExistingFolderIsReusedOrErasedAfterTheQuestion)
{
    make("f/keep.txt");
    // With false as second argument an existing folder is reused silently; with true the user is
    // asked first.
    EXPECT_TRUE(ForceFolder(root + "f", false));
    EXPECT_EQ(boxes.Shown(), 0);

    boxes.Answer("No");
    EXPECT_FALSE(ForceFolder(root + "f", true));
    EXPECT_EQ(boxes.Last(), "Directory already exists" + CrLf + "Path=" + root + "f" + CrLf + "Do you want to reuse it?");
    boxes.Answer("Yes");
    EXPECT_TRUE(ForceFolder(root + "f", true));
    EXPECT_TRUE(exists(root + "f/keep.txt"));

    boxes.Answer("Cancel");
    // Erasing asks a question of its own, and the path is shown without its trailing slash. Any
    // content has to survive a Cancel.
    EXPECT_FALSE(RecreateFolder(root + "f/"));
    EXPECT_EQ(boxes.Last(), "Directory already exists" + CrLf + "Path=" + root + "f" + CrLf + "Do you want to erase it?");
    EXPECT_TRUE(exists(root + "f/keep.txt"));
    boxes.Answer("Yes");
    EXPECT_TRUE(RecreateFolder(root + "f"));
    // After Yes the folder exists again but is empty, so it was not merely deleted.
    EXPECT_TRUE(QFileInfo(root + "f").isDir());
    EXPECT_TRUE(names(root + "f").isEmpty());
}

TEST_F(FoldersTest, FileInTheWayOfAFolderIsDeletedOnlyOnYes)
{
    make("x", "file");
    boxes.Answer("No");
    EXPECT_FALSE(ForceFolder(root + "x", false));
    // No leads to two boxes, first the question and then the failure, so the question is read by
    // its position and not with Last.
    EXPECT_EQ(boxes.Texts.value(0), "Delete obscuring file:" + CrLf + root + "x");
    EXPECT_EQ(boxes.Last(), "Cannot overwrite an existing file when creating a folder:" + CrLf + root + "x");
    EXPECT_EQ(read(root + "x"), "file");

    boxes.Answer("Yes");
    EXPECT_TRUE(ForceFolder(root + "x", false));
    EXPECT_TRUE(QFileInfo(root + "x").isDir());

    // A hidden file and a dangling link are in the way just the same.
    make(".y", "hidden");
    // The target does not exist, so a check that follows the link would find nothing in the way,
    // and making the folder would then fail.
    link(root + "nowhere", "z");
    boxes.Answer("Yes").Answer("Yes");
    EXPECT_TRUE(ForceFolder(root + ".y", false));
    EXPECT_TRUE(ForceFolder(root + "z", false));
    EXPECT_TRUE(QFileInfo(root + ".y").isDir());
    // isDir follows links, so the second condition is needed to show that a real folder has taken
    // the link's place.
    EXPECT_TRUE(QFileInfo(root + "z").isDir() && !isLink(root + "z"));
}

TEST_F(FoldersTest, CreateFolderPathMakesEveryMissingLevel)
{
    EXPECT_TRUE(CreateFolderPath(root, true));
    EXPECT_EQ(boxes.Shown(), 0) << "an existing path needs no question";

    boxes.Answer("No");
    // The question comes before the first level is made, so a No leaves not even "a" behind.
    EXPECT_FALSE(CreateFolderPath(root + "a/b/c", true));
    EXPECT_EQ(boxes.Last(), "Create folders?" + CrLf + root + "a/b/c");
    EXPECT_FALSE(exists(root + "a"));

    boxes.Answer("Yes");
    EXPECT_TRUE(CreateFolderPath(root + "a/b/c", true));
    EXPECT_TRUE(QFileInfo(root + "a/b/c").isDir());
    // Doubled and trailing slashes do not produce empty levels, and this form makes the folders
    // without asking.
    EXPECT_TRUE(ForceFolderPath(root + "d//e/f/"));
    EXPECT_TRUE(QFileInfo(root + "d/e/f").isDir());

    make("file");
    // The reply is for the file that stands where a folder is needed; without its deletion the
    // path cannot be made.
    boxes.Answer("No");
    EXPECT_FALSE(ForceFolderPath(root + "file/g"));
    EXPECT_FALSE(exists(root + "file/g"));
}

TEST_F(FoldersTest, CreateEmptyFileMakesItsFoldersAndEmptiesAFile)
{
    EXPECT_TRUE(CreateEmptyFile(root + "a/b/new.txt"));
    EXPECT_TRUE(exists(root + "a/b/new.txt"));
    EXPECT_EQ(QFileInfo(root + "a/b/new.txt").size(), 0);
    // An existing file is cut to 0 bytes, so its content is lost. Only a folder of that name makes
    // the call fail.
    make("full.txt", "content");
    EXPECT_TRUE(CreateEmptyFile(root + "full.txt"));
    EXPECT_EQ(QFileInfo(root + "full.txt").size(), 0);
    folder("dir");
    EXPECT_FALSE(CreateEmptyFile(root + "dir"));
    EXPECT_TRUE(boxes.Last().startsWith("Cannot create empty file: " + root + "dir")) << boxes.Last().toStdString();
}

// ---- Deleting trees ----

TEST_F(FoldersTest, RootsAreNeverDeletedAndMissingFoldersAreGone)
{
    // The root is refused in each spelling and even when no questions are wanted. The empty path
    // belongs to this list too, as IsRootPath counts it as a root.
    for (const char *rootPath : {"/", "//", "/.", ""}) {
        EXPECT_FALSE(DeleteDirectoryTree(rootPath, false)) << rootPath;
        EXPECT_EQ(boxes.Last(), "Cannot delete root directory!!!");
    }
    const int shown = boxes.Shown();
    // A missing folder counts as success, because the state the caller wants is already there.
    EXPECT_TRUE(DeleteDirectoryTree(root + "missing", true));
    EXPECT_EQ(boxes.Shown(), shown) << "no question for a missing folder";
}

TEST_F(FoldersTest, DeleteDirectoryTreeAsksAndAllStopsTheQuestions)
{
    // Three trees are needed: one for the refusals and the Yes, one for "All", and one to show
    // that "All" outlasts the call it was given in.
    const QString first = makeTree("one");
    const QString second = makeTree("two");
    const QString third = makeTree("three");

    boxes.Answer("No");
    EXPECT_FALSE(DeleteDirectoryTree(first, true));
    EXPECT_EQ(boxes.Last(), "Erase directory?" + CrLf + "   " + first);
    boxes.Answer("Cancel");
    EXPECT_FALSE(DeleteDirectoryTree(first, true));
    EXPECT_TRUE(exists(first + "/sub/deeper/c.txt"));
    // Neither a refusal nor a plain Yes may turn the switch on, or the next tree would go without
    // a question.
    EXPECT_FALSE(EraseAllSwitch);

    boxes.Answer("Yes");
    EXPECT_TRUE(DeleteDirectoryTree(first, true));
    EXPECT_FALSE(exists(first));
    EXPECT_FALSE(EraseAllSwitch);

    boxes.Answer("All");
    EXPECT_TRUE(DeleteDirectoryTree(second, true));
    EXPECT_FALSE(exists(second));
    EXPECT_TRUE(EraseAllSwitch);
    const int shown = boxes.Shown();
    // Ask is still true here; the switch set by the previous call is what suppresses the question.
    EXPECT_TRUE(DeleteDirectoryTree(third, true));
    EXPECT_FALSE(exists(third));
    EXPECT_EQ(boxes.Shown(), shown) << "All answers the later questions";
}

TEST_F(FoldersTest, DeletingAFolderThatOverlapsTheCollectionNeedsAConfirmation)
{
    // The doubles provide an open collection whose folder can be compared with the one to be
    // deleted.
    TServiceDoubles doubles;
    doubles.OpenCollection();
    const QString collection = doubles.Collection.Path;
    QDir().mkpath(collection + "/stats");
    boxes.Answer("No");
    EXPECT_FALSE(DeleteDirectoryTree(collection + "/stats", true));
    EXPECT_EQ(boxes.Last(), "Delete directory that overlaps with the current collection?" + CrLf + "   " + CrLf
                                + "   Collection=" + collection + ".Kno" + CrLf + "   Directory=" + collection
                                + "/stats");
    EXPECT_TRUE(QFileInfo(collection + "/stats").isDir());

    // Two replies are needed, one for the overlap and one for the usual question about erasing.
    // With the earlier No this makes three boxes.
    boxes.Answer("Yes").Answer("Yes");
    EXPECT_TRUE(DeleteDirectoryTree(collection + "/stats", true));
    EXPECT_FALSE(exists(collection + "/stats"));
    EXPECT_EQ(boxes.Shown(), 3);

    // Without Ask nothing is asked.
    QDir().mkpath(collection + "/stats");
    EXPECT_TRUE(DeleteDirectoryTree(collection + "/stats", false));
    EXPECT_EQ(boxes.Shown(), 3);
}

TEST_F(FoldersTest, RepairReportsEveryDeletedFolder)
{
    TServiceDoubles doubles;
    TRecordingSink sink;
    doubles.UseSink(&sink);
    // While the collection is marked as recovering, deletions are reported to the sink, even
    // though no question is asked.
    doubles.Collection.IsRecovering = true;
    const QString tree = makeTree("t");
    EXPECT_TRUE(DeleteDirectoryTree(tree, false));
    // The first line has to name the top folder. How many lines follow for the subfolders is left
    // open.
    ASSERT_GE(sink.Lines.size(), 1);
    EXPECT_EQ(sink.Lines[0].text, "Deleting directory: " + tree);
    EXPECT_FALSE(sink.Lines[0].error);
}

TEST_F(FoldersTest, ReadOnlyEntriesAreDeletedToo)
{
    const QString tree = makeTree("t");
    // On Unix an entry can be removed only if the folder holding it can be written, so the two
    // read-only folders are the harder part. The tree deletion removes these obstacles itself,
    // whereas DeleteFileSafe refuses a read-only file.
    setReadOnly(tree + "/a.txt");
    setReadOnly(tree + "/sub/deeper/c.txt");
    setReadOnly(tree + "/sub/deeper");
    setReadOnly(tree);
    EXPECT_TRUE(DeleteDirectoryTree(tree, false));
    EXPECT_FALSE(exists(tree));
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FoldersTest, DeletingATreeRemovesLinksButNotWhatTheyPointAt)
{
    // The links lead to a folder, to a file and to nothing. If the deletion followed the first
    // one, it would empty the outside tree, which is why that tree is compared in full afterwards.
    const QString outside = makeTree("outside");
    const QString tree = makeTree("t");
    link(outside, "t/folderlink");
    link(outside + "/a.txt", "t/filelink");
    link(root + "nowhere", "t/dangling");
    EXPECT_TRUE(DeleteDirectoryTree(tree, false));
    EXPECT_FALSE(exists(tree));
    expectTreeCopy(outside);

    // A tree named by a link loses the link only.
    link(outside, "named");
    EXPECT_TRUE(DeleteDirectoryTree(root + "named", false));
    EXPECT_FALSE(exists(root + "named"));
    expectTreeCopy(outside);
}

TEST_F(FoldersTest, DeleteIfEmptyRemovesEmptyFoldersBottomUp)
{
    // No folder here holds a file, so each becomes empty once its subfolders are gone, up to "e"
    // itself.
    folder("e/a/b/c");
    folder("e/a/d");
    folder("e/x");
    DeleteIfEmpty(root + "e");
    EXPECT_FALSE(exists(root + "e"));

    // The file keeps the folders above it, "k/a/b" and "k/a", while their empty neighbours go. The
    // link keeps "k/l" although it points at nothing.
    folder("k/a/b/c");
    folder("k/a/d");
    make("k/a/b/keep.txt");
    folder("k/l");
    link(root + "nowhere", "k/l/link");
    folder("k/empty");
    DeleteIfEmpty(root + "k/");
    EXPECT_TRUE(exists(root + "k/a/b/keep.txt"));
    EXPECT_FALSE(exists(root + "k/a/b/c"));
    EXPECT_FALSE(exists(root + "k/a/d"));
    EXPECT_FALSE(exists(root + "k/empty"));
    EXPECT_TRUE(isLink(root + "k/l/link")) << "a link is content";
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FoldersTest, DeleteFilesByMaskDeletesOrdinaryMatchingFiles)
{
    make("d/a.tmp");
    make("d/B.TMP");
    make("d/c.txt");
    make("d/.h.tmp");
    folder("d/sub.tmp");
    // The mask ignores case, so B.TMP goes as well. The hidden file and the folder match it by
    // name but are not ordinary files.
    DeleteFilesByMask(root + "d/*.tmp");
    EXPECT_EQ(names(root + "d"), QStringList({".h.tmp", "c.txt", "sub.tmp"}));
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FoldersTest, FilesThatCannotBeDeletedAreReportedAndThePassGoesOn)
{
    make("d/a.tmp");
    make("d/b.tmp");
    make("d/c.tmp");
    // The read-only file lies between the other two by name, so the loss of both shows that one
    // refusal does not end the pass.
    setReadOnly(root + "d/b.tmp");
    DeleteFilesByMask(root + "d/*.tmp");
    EXPECT_EQ(names(root + "d"), QStringList({"b.tmp"}));
    EXPECT_EQ(boxes.Last(), "Access denied!" + CrLf + "   Deleting files: " + root + "d/*.tmp" + CrLf
                                + "   Cannot delete this file: " + root + "d/b.tmp");
    EXPECT_EQ(boxes.Shown(), 1);

    make("d/a.tmp");
    // With false the failure stays silent, so the caller learns of b.tmp only by looking at the
    // folder.
    DeleteFilesByMaskExt(root + "d/*.tmp", false);
    EXPECT_EQ(names(root + "d"), QStringList({"b.tmp"}));
    EXPECT_EQ(boxes.Shown(), 1) << "no report without Report";
}

TEST_F(FoldersTest, RecycleBinIsTheDesktopsTrash)
{
    // The trash of a home folder inside the test's folder.
    const QByteArray oldHome = qgetenv("HOME"), oldData = qgetenv("XDG_DATA_HOME");
    // Both variables are moved because the trash is looked for below the data folder, and without
    // that one below the home folder. The user's own trash stays out of the test.
    qputenv("HOME", QFile::encodeName(folder("home")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder("home/.local/share")));
    const QString file = make("doomed.txt", "bye");
    const bool moved = SendToRecycleBin(file);
    // The result is only stored here; it is checked once the environment is back in place. The
    // trash keeps the files themselves in its subfolder "files".
    const QStringList trashed = names(root + "home/.local/share/Trash/files");
    qputenv("HOME", oldHome);
    // A variable that was not set before has to be removed again, since an empty value is not the
    // same as none.
    if (oldData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
    EXPECT_TRUE(moved);
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(trashed, QStringList{"doomed.txt"});
    EXPECT_EQ(boxes.Shown(), 0);
}

// ---- Copying ----

TEST_F(FoldersTest, CopyFileMakeFolderMakesTheDestinationsFolders)
{
    const QString source = make("a.txt", "abc");
    // Three missing levels are made on the way, without a question.
    EXPECT_TRUE(CopyFileMakeFolder(source, root + "x/y/z/a.txt"));
    EXPECT_EQ(read(root + "x/y/z/a.txt"), "abc");

    // A file takes the place of the destination folder. The No keeps it, so the copy fails and
    // adds its own message with both paths after the question.
    make("blocker");
    boxes.Answer("No");
    EXPECT_FALSE(CopyFileMakeFolder(source, root + "blocker/a.txt"));
    EXPECT_EQ(boxes.Last(), "Cannot create folders for a file copy" + CrLf + "Source: " + source + CrLf
                                + "Destination: " + root + "blocker/a.txt");
}

TEST_F(FoldersTest, CopyHTMLFileTakesItsPartsFolderAlong)
{
    // The page names its parts folder in double quotes and, in capitals, in single quotes. It also
    // names another folder and has the same word as plain text; these last two have to stay as
    // they are.
    const QString page = make("p.htm", "<p><img src=\"p_files/a.png\"><img src='P_FILES/b.png'>"
                                       "<a href=\"other_files/c.htm\">p_files</a></p>");
    make("p_files/a.png", "png");
    make("p_files/b.png", "png2");
    folder("copies");
    ASSERT_TRUE(CopyHTMLFile(page, root + "copies/q.htm"));
    EXPECT_EQ(read(root + "copies/q.htm"), "<p><img src=\"q_files/a.png\"><img src='q_files/b.png'>"
                                           "<a href=\"other_files/c.htm\">p_files</a></p>");
    EXPECT_EQ(names(root + "copies/q_files"), QStringList({"a.png", "b.png"}));
    // The names are changed in the copy only; the source keeps its bytes.
    EXPECT_EQ(read(page), "<p><img src=\"p_files/a.png\"><img src='P_FILES/b.png'>"
                          "<a href=\"other_files/c.htm\">p_files</a></p>");

    // Under the same name only the files are copied.
    ASSERT_TRUE(CopyHTMLFile(page, root + "copies/p.htm"));
    // Here the parts folder keeps its name, so even the spelling "P_FILES" is left alone.
    EXPECT_EQ(read(root + "copies/p.htm"), read(page));
    EXPECT_EQ(names(root + "copies/p_files"), QStringList({"a.png", "b.png"}));
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FoldersTest, CopyHTMLFileKeepsTheBytesOfThePage)
{
    // A page in the ANSI code page and one in UTF-8, both with names beyond
    // ASCII; a byte that is no valid UTF-8 stays as it is.
    const QString ansiPage = make(QString::fromUtf8("caf\xC3\xA9.htm"),
                                  "\xE9t\xE9 <img src=\"caf\xE9_files/x.png\"> \x81");
    make(QString::fromUtf8("caf\xC3\xA9_files/x.png"), "x");
    ASSERT_TRUE(CopyHTMLFile(ansiPage, root + QString::fromUtf8("th\xC3\xA9.htm")));
    // The name é is the single byte E9 in this page but the two bytes C3 A9 in the file name on
    // disk. The search and the replacement therefore have to use the page's own encoding, and the
    // last byte has to come through unchanged.
    EXPECT_EQ(read(root + QString::fromUtf8("th\xC3\xA9.htm")), "\xE9t\xE9 <img src=\"th\xE9_files/x.png\"> \x81");

    const QString utf8Page = make(QString::fromUtf8("\xC3\xBC.htm"), "<img src=\"\xC3\xBC_files/x.png\">");
    make(QString::fromUtf8("\xC3\xBC_files/x.png"), "x");
    ASSERT_TRUE(CopyHTMLFile(utf8Page, root + QString::fromUtf8("\xC3\xB6.htm")));
    EXPECT_EQ(read(root + QString::fromUtf8("\xC3\xB6.htm")), "<img src=\"\xC3\xB6_files/x.png\">");

    // The two bytes FF FE mark UTF-16 with the low byte first.
    QByteArray utf16("\xFF\xFE");
    const QString text = "<img src=\"w_files/x.png\">";
    // size counts units of 16 bits, so the number of bytes is twice as large. The units are stored
    // in the machine's own order, which fits the mark on a little-endian machine.
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const QString utf16Page = make("w.htm", utf16);
    make("w_files/x.png", "x");
    ASSERT_TRUE(CopyHTMLFile(utf16Page, root + "v.htm"));
    const QByteArray copied = read(root + "v.htm");
    ASSERT_TRUE(copied.startsWith("\xFF\xFE"));
    // Reading starts behind the two bytes of the mark, and the remaining bytes are halved to get
    // the number of units. The check above makes sure that the mark is there.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(copied.constData() + 2), (copied.size() - 2) / 2),
              "<img src=\"v_files/x.png\">");
}

TEST_F(FoldersTest, CopyFolderTreeCopiesEverythingWithProgress)
{
    const QString source = makeTree("src");
    recordCopies();
    // Both paths carry a trailing slash, which must not turn up in the texts and names below.
    ASSERT_TRUE(CopyFolderTree(source + "/", root + "dst/", false));
    expectTreeCopy(root + "dst");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->Activity, "Copying 15 bytes to " + root + "dst");
    // The total is counted in kilobytes, so 15 bytes come to 0, while the activity text gives the
    // exact size.
    EXPECT_EQ(progress->Total, 0);
    // The files of a folder come before those of its subfolders. The empty folder is copied but
    // gets no line, as there is no file in it.
    EXPECT_EQ(progress->Lines, QStringList({root + "dst/a.txt", root + "dst/.hidden", root + "dst/sub/b.txt",
                                            root + "dst/sub/deeper/c.txt"}));
    EXPECT_EQ(CopyProgress(), nullptr) << "the window is gone after the copy";
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FoldersTest, CopyFolderTreeReportsKilobytesDone)
{
    make("big/a.dat", QByteArray(1500, 'a'));
    make("big/b.dat", QByteArray(2600, 'b'));
    recordCopies();
    ASSERT_TRUE(CopyFolderTree(root + "big", root + "copy", false));
    EXPECT_EQ(progress->Total, 4);
    // These are running sums, not sizes of single files: the 2600 bytes of b.dat round to 3, and
    // with the 1500 of a.dat the 4100 bytes come to 4.
    EXPECT_EQ(progress->Done, QList<int64_t>({3, 4}));
}

TEST_F(FoldersTest, DeleteFirstReplacesTheDestination)
{
    const QString source = makeTree("src");
    make("dst/old.txt");
    // With true the old destination goes first, so old.txt must be missing from the complete list.
    // With false, as below, the two trees are merged.
    ASSERT_TRUE(CopyFolderTree(source, root + "dst", true));
    expectTreeCopy(root + "dst");

    make("dst2/old.txt");
    ASSERT_TRUE(CopyFolderTree(source, root + "dst2", false));
    EXPECT_TRUE(exists(root + "dst2/old.txt"));
    EXPECT_TRUE(exists(root + "dst2/sub/deeper/c.txt"));
}

TEST_F(FoldersTest, CancelledCopyRemovesThePartialDestination)
{
    const QString source = makeTree("src");
    // The third check reports the cancel, so the recorder has counted 3 checks when the copy ends.
    cancelAt = 2;
    recordCopies();
    EXPECT_FALSE(CopyFolderTree(source, root + "dst", false));
    EXPECT_EQ(progress->Breaks, 3);
    // The destination did not exist before, so the whole folder is removed and not only the files
    // in it.
    EXPECT_FALSE(exists(root + "dst"));
    expectTreeCopy(source);
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FoldersTest, CancelInsideALargeFileEndsTheTreeCopyWithoutAQuestion)
{
    const QString source = makeTree("src");
    // Blocks of 2 bytes split the 4 bytes of a.txt in two, so the check with number 1 falls inside
    // the file and not between two files.
    SetCopyBlockSizeForTesting(2);
    cancelAt = 1; // the first file's second block
    recordCopies();
    EXPECT_FALSE(CopyFolderTree(source, root + "dst", false));
    // The block size outlasts the copy and TearDown does not reset it, so the normal size has to
    // be put back here.
    SetCopyBlockSizeForTesting(0);
    EXPECT_EQ(progress->Breaks, 2);
    EXPECT_EQ(progress->Messages, QStringList{root + "dst/a.txt (4 bytes)"});
    EXPECT_FALSE(exists(root + "dst"));
    // A cancel inside a file is not treated as a failed copy, which would ask whether to continue.
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FoldersTest, CancelledCopyIntoAnExistingFolderRemovesOnlyWhatItMade)
{
    const QString source = makeTree("src");
    // One file lies at the top and one in "sub", a folder that the source has too. Cleaning up
    // therefore has to go by what this copy made and not by the names in the source.
    make("dst/mine.txt", "mine");
    make("dst/sub/mine too.txt", "mine");
    cancelAt = 3;
    recordCopies();
    EXPECT_FALSE(CopyFolderTree(source, root + "dst", false));
    EXPECT_EQ(names(root + "dst"), QStringList({"mine.txt", "sub"}));
    EXPECT_EQ(names(root + "dst/sub"), QStringList({"mine too.txt"}));
}

TEST_F(FoldersTest, FailedFileCopyAsksWhetherToGoOn)
{
    const QString source = makeTree("src");
    make("dst/a.txt", "locked");
    // The destination's file cannot be overwritten, which makes the copy of exactly one file fail.
    setReadOnly(root + "dst/a.txt");
    // The first reply closes the error box and the second answers the question about going on.
    boxes.Answer("Ok").Answer("Yes");
    // True means that the copy went on to its end, not that each file arrived: a.txt still has its
    // old content.
    EXPECT_TRUE(CopyFolderTree(source, root + "dst", false));
    ASSERT_EQ(boxes.Shown(), 2);
    EXPECT_TRUE(boxes.Texts[0].startsWith("Cannot copy " + source + "/a.txt to " + root + "dst/a.txt"));
    EXPECT_EQ(boxes.Texts[1], "Continue copying the directory?" + CrLf + "From: " + source + CrLf + "To: " + root + "dst");
    EXPECT_EQ(read(root + "dst/a.txt"), "locked");
    EXPECT_EQ(read(root + "dst/sub/deeper/c.txt"), "ccc");

    boxes.Answer("Ok").Answer("No");
    // The No ends the copy with false, and cleaning up must not take the file that was there
    // before.
    EXPECT_FALSE(CopyFolderTree(source, root + "dst", false));
    EXPECT_EQ(boxes.Shown(), 4);
    EXPECT_EQ(read(root + "dst/a.txt"), "locked") << "what was there before stays";
}

TEST_F(FoldersTest, OverlappingTreesAreRefusedBeforeAnythingIsTouched)
{
    const QString source = makeTree("src");
    make("src/inner/x.txt", "x");
    link(source, "srclink");
    // The rows cover both directions. One destination does not exist yet, so it can only be judged
    // by its path, and one source is a link, so it has to be resolved before the paths are
    // compared.
    const struct {
        const char *what;
        QString from, to;
    } cases[] = {
        {"same folder", source, source + "/"},
        {"destination inside", source, source + "/inner"},
        {"destination below a new folder inside", source, source + "/new/deeper"},
        {"source inside", source + "/inner", source},
        {"through a link", root + "srclink", source + "/inner"},
        {"root", "/", source + "/inner"},
    };
    for (const auto &c : cases) {
        const int shown = boxes.Shown();
        // The destination is to be deleted first, which makes the order vital: if the overlap were
        // noticed after that step, the source would already be damaged.
        EXPECT_FALSE(CopyFolderTree(c.from, c.to, true)) << c.what;
        // The boxes of all rows add up, so each row is measured against the count taken at its
        // start.
        ASSERT_EQ(boxes.Shown(), shown + 1) << c.what;
        EXPECT_TRUE(boxes.Last().startsWith("Cannot copy a folder into itself")) << c.what;
        EXPECT_EQ(names(source), QStringList({".hidden", "a.txt", "empty", "inner", "sub"})) << c.what;
        EXPECT_EQ(read(source + "/inner/x.txt"), "x") << c.what;
        EXPECT_EQ(read(source + "/sub/deeper/c.txt"), "ccc") << c.what;
        EXPECT_FALSE(exists(source + "/new")) << c.what;
    }
    // Names that only begin alike do not overlap.
    EXPECT_TRUE(CopyFolderTree(source, root + "src2", false));
    EXPECT_EQ(names(root + "src2"), names(source));
    EXPECT_EQ(read(root + "src2/inner/x.txt"), "x");
}

TEST_F(FoldersTest, TreeCopyCopiesLinksAsLinksAndSkipsSpecialFiles)
{
    const QString outside = makeTree("outside");
    const QString source = makeTree("src");
    // The target lies outside the source and is absolute, so the copied link still leads there and
    // the outside tree is not copied along.
    link(outside, "src/folderlink");
    // A relative target is kept as written, so the link in the copy leads to the a.txt beside it.
    link("a.txt", "src/relative");
    link(root + "nowhere", "src/dangling");
    // Opening a pipe for reading waits until someone writes to it, so a copy that treated it as a
    // file could hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + "/pipe").constData(), 0644), 0);
    ASSERT_TRUE(CopyFolderTree(source, root + "dst", false));
    EXPECT_EQ(QFileInfo(root + "dst/folderlink").symLinkTarget(), outside);
    EXPECT_TRUE(isLink(root + "dst/relative"));
    EXPECT_EQ(read(root + "dst/relative"), "aaaa");
    EXPECT_TRUE(isLink(root + "dst/dangling"));
    EXPECT_FALSE(exists(root + "dst/pipe"));
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FoldersTest, ExcludedFoldersAreNotCopiedOrMeasured)
{
    const QString source = makeTree("src");
    // Ten more bytes raise the tree from 15 to 25, so the sums tell whether this folder was
    // counted.
    make("src/temp/t.txt", "0123456789");
    const int64_t full = FolderTreeSize(source);
    EXPECT_EQ(full, 25);
    EXPECT_FALSE(IsExcludedFolder(source + "/temp"));
    // The entry is matched in spite of its capitals and its trailing slash, and a folder that does
    // not exist may be listed too.
    SetExcludedFolders({source + "/TEMP/", source + "/none"});
    EXPECT_TRUE(IsExcludedFolder(source + "/temp"));
    EXPECT_TRUE(IsExcludedFolder(source + "/temp/"));
    // Whole names are compared, so the beginning of an excluded name is not excluded.
    EXPECT_FALSE(IsExcludedFolder(source + "/tem"));
    EXPECT_EQ(FolderTreeSize(source), 15);
    // An excluded folder measures 0 even when it is asked for directly.
    EXPECT_EQ(FolderTreeSize(source + "/temp"), 0);
    ASSERT_TRUE(CopyFolderTree(source, root + "dst", false));
    EXPECT_FALSE(exists(root + "dst/temp"));
    expectTreeCopy(root + "dst");
    ClearExcludedFolders();
    EXPECT_FALSE(IsExcludedFolder(source + "/temp"));
}

// ---- Measuring ----

TEST_F(FoldersTest, CollectFilesInTreeListsOrdinaryFilesWithTheirSizes)
{
    const QString tree = makeTree("t");
    make("t/sub/x.htm", "12345");
    // This link matches the mask "*.txt" by name, yet it has to be left out, or the 6 bytes of
    // b.txt would be counted twice.
    link(tree + "/sub/b.txt", "t/link.txt");
    link(makeTree("outside"), "t/outside");
    QStringList files;
    QList<int64_t> sizes;
    // The files of 4, 6 and 3 bytes give 13. The sizes stand in the same order as the names, so
    // one index fits both lists.
    EXPECT_EQ(CollectFilesInTree(tree + "/*.txt", files, &sizes), 13);
    EXPECT_EQ(files, QStringList({tree + "/a.txt", tree + "/sub/b.txt", tree + "/sub/deeper/c.txt"}));
    EXPECT_EQ(sizes, QList<int64_t>({4, 6, 3}));
    files.clear();
    // The mask "*.*" takes in .hidden and x.htm too, so 13 grows by 2 and 5 to 20. The tree behind
    // the link "t/outside" adds nothing, and the list of sizes may be left out.
    EXPECT_EQ(CollectFilesInTree(tree + "/*.*", files), 20);
    EXPECT_EQ(files.size(), 5);
    EXPECT_EQ(FolderTreeSize(tree), 20);
    EXPECT_EQ(FolderTreeSize(tree + "/"), 20);
    EXPECT_EQ(FolderTreeSize(root + "missing"), 0);
    EXPECT_EQ(boxes.Shown(), 0);
}

} // namespace
