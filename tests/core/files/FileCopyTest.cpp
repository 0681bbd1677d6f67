/*
 * Checks file copying, moving and the questions asked before a file is replaced, using real files
 * in a temporary tree. Tests create their files through helpers inherited from the fixture's base,
 * call the function, then compare its result, the content on disk, the names left in the folder
 * and the message boxes shown. Block size and progress receiver are global settings that tests
 * change to make small files behave like large ones, so they are reset after each test. The
 * question tests queue their answers first and then check the wording, the buttons and the
 * returned value.
 */
#include "core/files/FileCopy.h"
#include "core/text/DateText.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/dialogs/MsgDlg.h"

#include "core/FileTreeFixture.h"
#include "support/ScriptedAnswerer.h"
#include "support/Unprivileged.h"

#include <QDateTime>
#include <unistd.h>

namespace {

// A QString and not a bare literal, so that it can be joined to literals on either side with a
// plus sign.
const QString CrLf = "\r\n";

class FileCopyTest : public FileTreeTest {
protected:
    // Runs even when an ASSERT ended the test early, so a small block size or a pointer to a
    // test's local progress object does not reach the next test.
    void TearDown() override
    {
        SetCopyBlockSizeForTesting(0);
        SetCopyProgress(nullptr);
    }
    static void setTime(const QString &path, const QDateTime &time)
    {
        QFile f(path);
        // ReadWrite keeps the content, where WriteOnly alone would empty the file. setFileTime()
        // needs the file to be open.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
};

// ---- Copy ----

TEST_F(FileCopyTest, CopyKeepsTheContentAndTheLastWriteTime)
{
    const QString source = make("a.txt", "hello world");
    // A fixed time in the past: a copy that simply got the current time would fail the comparison
    // below.
    setTime(source, QDateTime(QDate(2020, 10, 9), QTime(7, 5, 33)));
    ASSERT_TRUE(CopyFileChecked(source, root + "b.txt"));
    EXPECT_EQ(read(root + "b.txt"), "hello world");
    EXPECT_EQ(QFileInfo(root + "b.txt").lastModified(), QFileInfo(source).lastModified());
    EXPECT_TRUE(SameFileSizeAndAge(source, root + "b.txt"));
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FileCopyTest, DestinationNamesTakeTheSourcesExtensionOrName)
{
    const QString source = make("a.txt", "abc");
    make("noext", "xyz");
    folder("into");
    // The asterisk stands for the source's extension, so b.* becomes b.txt.
    ASSERT_TRUE(CopyFileChecked(source, root + "b.*"));
    EXPECT_EQ(read(root + "b.txt"), "abc");
    ASSERT_TRUE(CopyFileChecked(root + "noext", root + "c.*"));
    // A source without an extension gives "c", with no dot left at the end.
    EXPECT_EQ(read(root + "c"), "xyz");
    // An existing folder as destination means the source's own name inside that folder.
    ASSERT_TRUE(CopyFileChecked(source, root + "into"));
    EXPECT_EQ(read(root + "into/a.txt"), "abc");
    EXPECT_EQ(names(root + "into"), QStringList{"a.txt"});
}

TEST_F(FileCopyTest, EmptyOrMissingSourceGivesAnEmptyDestination)
{
    make("empty.txt", "");
    make("old1.txt", "old");
    make("old2.txt", "old");
    EXPECT_TRUE(CopyFileChecked(root + "empty.txt", root + "old1.txt"));
    EXPECT_TRUE(exists(root + "old1.txt"));
    EXPECT_EQ(QFileInfo(root + "old1.txt").size(), 0);
    // A missing source counts as an empty one: the call succeeds and the old content is gone.
    // Callers that need the source to exist must check that themselves; MoveFileSafe() refuses
    // this case.
    EXPECT_TRUE(CopyFileChecked(root + "missing.txt", root + "old2.txt"));
    EXPECT_EQ(QFileInfo(root + "old2.txt").size(), 0);
    EXPECT_TRUE(CopyFileChecked(root + "missing.txt", root + "new.txt"));
    EXPECT_TRUE(exists(root + "new.txt"));
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FileCopyTest, ReplacingAFileKeepsItsPermissionsAndLeavesNoTemporaryFile)
{
    const QString source = make("a.txt", "new content");
    const QString target = make("b.txt", "old");
    // Differs from what a newly created file would normally get, so the mode check below can tell
    // kept permissions from fresh ones.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    ASSERT_TRUE(CopyFileChecked(source, target));
    EXPECT_EQ(read(target), "new content");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    // 0640 is read and write for the owner plus read for the group, as set on the old target.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Just the two files remain, so a temporary file used during the replacement has been renamed
    // or removed.
    EXPECT_EQ(names(root), QStringList({"a.txt", "b.txt"}));
}

TEST_F(FileCopyTest, CopyOntoASymbolicLinkWritesTheFileItPointsAt)
{
    const QString source = make("a.txt", "new");
    const QString target = make("b.txt", "old");
    link(target, "link.txt");
    // The link has to be resolved before the target is replaced; renaming a new file over the link
    // would destroy it and leave b.txt old.
    ASSERT_TRUE(CopyFileChecked(source, root + "link.txt"));
    EXPECT_TRUE(isLink(root + "link.txt"));
    EXPECT_EQ(read(target), "new");
}

TEST_F(FileCopyTest, ReadOnlyDestinationIsNotReplaced)
{
    const QString source = make("a.txt", "new");
    const QString target = make("b.txt", "old");
    // The file system would allow a rename over a read-only file, as that needs write access to
    // the folder alone. The refusal therefore has to come from the file's own permissions.
    setReadOnly(target);
    EXPECT_FALSE(CopyFileChecked(source, target));
    EXPECT_EQ(read(target), "old");
    EXPECT_TRUE(boxes.Last().startsWith("Cannot copy " + source + " to " + target + CrLf)) << boxes.Last().toStdString();
    EXPECT_EQ(names(root), QStringList({"a.txt", "b.txt"}));
}

// A learner's file that the learner may not write (marked read-only, or
// root's licence text) is copied with read access only, and the copy (also
// of a page's read-only parts folder) is the copier's to write; the source
// stays as it was. Runs as an unprivileged user, for whom the bits bind.
TEST_F(FileCopyTest, ACopyOfAFileTheLearnerMayNotWriteIsTheCopiersToWrite)
{
    // A true result ends the test here, the checks having been run as the other user.
    if (RanAsUnprivilegedUser())
        return;
    // The 41 bytes of notes.txt then take five blocks, so access is tested over repeated reads and
    // writes.
    SetCopyBlockSizeForTesting(10);
    QStringList sources{make("notes.txt", "read-only notes, copied in several blocks")};
    setReadOnly(sources[0]);
    const QString licence = "/usr/share/common-licenses/GPL-3";
    // Used where it exists and this user cannot write it; elsewhere the test runs with its own
    // file alone.
    if (QFileInfo(licence).isFile() && ::access(QFile::encodeName(licence).constData(), W_OK) != 0)
        sources << licence;
    const QString parts = folder("page_files");
    make("page_files/picture.png", "a picture");
    setReadOnly(parts + "/picture.png");
    // Comes after the picture is written, because a read-only folder accepts no new files.
    setReadOnly(parts);
    // Each copy and what the learner's file was before.
    struct Copy {
        QString source, target;
        QFileDevice::Permissions mode;
        QByteArray bytes;
    };
    QList<Copy> copies;
    // Mode and content are recorded before the copying, to be compared with the source afterwards.
    for (const QString &source : sources)
        copies.append(
            {source, root + "copy" + QString::number(copies.size()), QFile::permissions(source), read(source)});
    for (const Copy &c : copies)
        EXPECT_TRUE(CopyFileChecked(c.source, c.target)) << c.source.toStdString();
    SetCopyProgressMaker([] { return std::make_shared<TRecordingCopyProgress>(); });
    EXPECT_TRUE(CopyFolderTree(parts, root + "copy_files", false));
    // Cleared here because TearDown() does not reset the maker.
    SetCopyProgressMaker(nullptr);
    // Added after the copy loop, since a folder cannot go through CopyFileChecked(). Its empty
    // bytes make the loop below skip the content comparison.
    copies.append({parts, root + "copy_files", QFile::permissions(parts), {}});
    copies.append({parts + "/picture.png", root + "copy_files/picture.png", QFile::permissions(parts + "/picture.png"),
                   "a picture"});
    EXPECT_EQ(boxes.Shown(), 0) << boxes.Texts.join("\n").toStdString();
    for (const Copy &c : copies) {
        SCOPED_TRACE(c.source.toStdString());
        if (!c.bytes.isEmpty()) {
            EXPECT_EQ(read(c.target), c.bytes);
            EXPECT_EQ(read(c.source), c.bytes);
        }
        EXPECT_TRUE(QFile::permissions(c.target) & QFileDevice::WriteOwner);
        EXPECT_TRUE(QFileInfo(c.target).isWritable());
        EXPECT_FALSE(IsReadOnlyFile(c.target));
        EXPECT_EQ(QFile::permissions(c.source), c.mode);
    }
    // The temporary folder is removed as the user's own.
    QFile::setPermissions(parts, QFile::permissions(parts) | QFileDevice::WriteOwner);
}

TEST_F(FileCopyTest, CopyIntoAMissingFolderFails)
{
    const QString source = make("a.txt", "abc");
    EXPECT_FALSE(CopyFileChecked(source, root + "none/b.txt"));
    EXPECT_TRUE(boxes.Last().startsWith("Cannot copy " + source + " to " + root + "none/b.txt")) << boxes.Last().toStdString();
    // The missing folder must not be created as a side effect of the failed copy.
    EXPECT_FALSE(exists(root + "none"));
}

// A file reached under another spelling is the same file: copying or moving it
// onto itself is refused and leaves it whole.
TEST_F(FileCopyTest, CopyOrMoveOntoItselfIsRefused)
{
    const QString file = make("a.txt", "precious");
    const QString symlink = link(file, "link.txt");
    // A hard link is a second name with a path of its own, so the match cannot be found by
    // resolving paths; the identity of the file itself has to be compared.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(root + "hard.txt").constData()), 0);
    // Eight routes to one file. Comparing the two strings would catch the first row alone. In the
    // last row A.TXT need not exist on a file system that respects case, and it is refused all the
    // same.
    const struct {
        const char *what;
        QString source, destination;
    } cases[] = {
        {"same name", file, file},
        {"dot in the path", file, root + "./a.txt"},
        {"parent in the path", file, root + "../" + QFileInfo(dir.path()).fileName() + "/a.txt"},
        {"the folder it is in", file, dir.path()},
        {"symbolic link as destination", file, symlink},
        {"symbolic link as source", symlink, file},
        {"hard link", file, root + "hard.txt"},
        {"other letter case", file, root + "A.TXT"},
    };
    for (const auto &c : cases) {
        // Copy and move must both refuse each row, which makes sixteen attempts on the same
        // untouched file.
        for (const bool move : {false, true}) {
            const int shown = boxes.Shown();
            EXPECT_FALSE(move ? MoveFileSafe(c.source, c.destination) : CopyFileChecked(c.source, c.destination))
                << c.what << " move " << move;
            ASSERT_EQ(boxes.Shown(), shown + 1) << c.what;
            // The message repeats the destination as the caller wrote it, not the resolved path.
            EXPECT_EQ(boxes.Last(), "Cannot copy file onto itself" + CrLf + c.destination) << c.what;
            // Opening the destination for writing before the comparison would already have emptied
            // the source.
            EXPECT_EQ(read(file), "precious") << c.what;
            EXPECT_TRUE(isLink(symlink)) << c.what;
            EXPECT_TRUE(exists(root + "hard.txt")) << c.what;
        }
    }
    EXPECT_EQ(names(root), QStringList({"a.txt", "hard.txt", "link.txt"}));
}

TEST_F(FileCopyTest, LargeFilesReportTheirProgressFromTheSecondBlock)
{
    // 35 bytes in blocks of 10 are written as 10, 20, 30 and 35 in total. The first block goes
    // unreported, which leaves the three messages expected below.
    SetCopyBlockSizeForTesting(10);
    const QString source = make("big.dat", QByteArray(35, 'x'));
    TRecordingCopyProgress progress;
    SetCopyProgress(&progress);
    ASSERT_TRUE(CopyFileChecked(source, root + "copy.dat"));
    EXPECT_EQ(read(root + "copy.dat"), QByteArray(35, 'x'));
    EXPECT_EQ(progress.Messages, QStringList({root + "copy.dat (20 bytes)", root + "copy.dat (30 bytes)",
                                              root + "copy.dat (35 bytes)"}));
    EXPECT_EQ(progress.Done, QList<int64_t>({0, 0, 0}));

    // Without a progress window nothing is reported.
    SetCopyProgress(nullptr);
    ASSERT_TRUE(CopyFileChecked(source, root + "copy2.dat"));
    // Still the three messages of the first copy, although the second one had as many blocks.
    EXPECT_EQ(progress.Messages.size(), 3);
}

TEST_F(FileCopyTest, CancelledCopyLeavesTheOldDestinationWhole)
{
    // 30 bytes in blocks of 4 make eight blocks, so the cancel falls in the middle of the copy.
    SetCopyBlockSizeForTesting(4);
    const QString source = make("big.dat", QByteArray(30, 'n'));
    const QString target = make("old.dat", "old content");
    TRecordingCopyProgress progress;
    progress.CancelAt = 1;
    SetCopyProgress(&progress);
    EXPECT_FALSE(CopyFileChecked(source, target));
    EXPECT_EQ(progress.Breaks, 2);
    // The old file is intact because the new data does not go into it before the copy is complete.
    EXPECT_EQ(read(target), "old content");
    // The partly written data is cleaned up as well.
    EXPECT_EQ(names(root), QStringList({"big.dat", "old.dat"}));
    EXPECT_EQ(boxes.Shown(), 0) << "a cancel is no failure to report";
}

// ---- Move ----

TEST_F(FileCopyTest, MoveRenamesAndReplaces)
{
    make("a.txt", "a");
    make("b.txt", "b");
    folder("into");
    // An existing destination is replaced without a question; asking is left to the caller.
    ASSERT_TRUE(MoveFileSafe(root + "a.txt", root + "b.txt"));
    EXPECT_FALSE(exists(root + "a.txt"));
    EXPECT_EQ(read(root + "b.txt"), "a");
    ASSERT_TRUE(MoveFileSafe(root + "b.txt", root + "into"));
    EXPECT_EQ(read(root + "into/b.txt"), "a");
    EXPECT_FALSE(exists(root + "b.txt"));
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FileCopyTest, MoveOfAMissingFileCreatesNothing)
{
    EXPECT_FALSE(MoveFileSafe(root + "none.txt", root + "b.txt"));
    // Unlike a copy, a move of a missing file must not leave an empty destination behind.
    EXPECT_FALSE(exists(root + "b.txt"));
    EXPECT_TRUE(boxes.Last().startsWith("Cannot move file" + CrLf + "From: " + root + "none.txt" + CrLf + "To: "
                                        + root + "b.txt"))
        << boxes.Last().toStdString();
}

TEST_F(FileCopyTest, FailedMoveKeepsTheSource)
{
    const QString source = make("a.txt", "keep");
    EXPECT_FALSE(MoveFileSafe(source, root + "none/b.txt"));
    // The source may be given up only once the destination is in place.
    EXPECT_EQ(read(source), "keep");
    EXPECT_FALSE(exists(root + "none"));
}

TEST_F(FileCopyTest, MoveToAnotherFileSystemCopiesAReadOnlySourceAndDeletesIt)
{
    struct stat here {}, shm {};
    // A rename cannot cross file systems, so the copy-and-delete path is reached only when the two
    // folders have different device numbers. Without such a second folder the test is skipped.
    if (::stat(QFile::encodeName(dir.path()).constData(), &here) != 0 || ::stat("/dev/shm", &shm) != 0
        || here.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system";
    QTemporaryDir other(QStringLiteral("/dev/shm/qvmove-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    const QString source = make("a.txt", "travels");
    // Must precede setReadOnly(), because setTime() opens the file for writing.
    setTime(source, QDateTime(QDate(2019, 1, 2), QTime(3, 4, 5)));
    // Read back from the disk while the source still exists, for comparison with the target after
    // the move.
    const QDateTime time = QFileInfo(source).lastModified();
    setReadOnly(source);
    const QString target = other.path() + "/a.txt";
    ASSERT_TRUE(MoveFileSafe(source, target));
    EXPECT_EQ(read(target), "travels");
    EXPECT_EQ(QFileInfo(target).lastModified(), time);
    // Deleting needs write access to the folder and not to the file, so the read-only source can
    // be removed.
    EXPECT_FALSE(exists(source));
    EXPECT_EQ(boxes.Shown(), 0);
}

// ---- Replace questions ----

TEST_F(FileCopyTest, NoQuestionWhenTheOldFileIsMissing)
{
    // With nothing to replace, the functions answer as if the user had agreed, so callers need no
    // check of their own.
    EXPECT_EQ(ConfirmReplaceFile(root + "none.txt", "", "Caption", true, true, false), mrYes);
    EXPECT_EQ(AskReplaceFile(root + "none.txt", "", "Caption"), mrYes);
    EXPECT_TRUE(AskOverwriteFile(root + "none.txt", "", "Caption"));
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FileCopyTest, ReplaceQuestionNamesSizesDatesAndElementCount)
{
    // 400 bytes give the element count of 100 in the text below, so four bytes count as one
    // element.
    const QString oldFile = make("x.sub", QByteArray(400, 'x'));
    // Sizes are shown in thousands: 12500 bytes read as 12.5 kB.
    const QString newFile = make("new.sub", QByteArray(12500, 'x'));
    boxes.Answer("No");
    EXPECT_EQ(ConfirmReplaceFile(oldFile, newFile, "Subset of today", true, true, false), mrNo);
    EXPECT_EQ(boxes.Last(), "Do you want to replace file?" + CrLf + CrLf + "Subset of today" + CrLf + CrLf
                                + "Old file: " + oldFile + CrLf + "Old size: 400 bytes" + CrLf
                                + "Element count: 100" + CrLf + "Old date: " + FileDateText(oldFile) + CrLf
                                + "New file: " + newFile + CrLf + "New size: 12.5 kB" + CrLf
                                + "New date: " + FileDateText(newFile));

    boxes.Answer("Yes");
    // The new file does not exist, so its lines are left out. This shorter form also omits the old
    // file's name and date.
    EXPECT_EQ(AskReplaceFile(oldFile, root + "missing.sub", "Caption"), mrYes);
    EXPECT_EQ(boxes.Last(), "Do you want to replace file?" + CrLf + CrLf + "Caption" + CrLf + CrLf
                                + "Old size: 400 bytes" + CrLf + "Element count: 100");
}

TEST_F(FileCopyTest, ReplacingACollectionAsksAboutLearningMaterial)
{
    // The extension in capitals is still taken as a collection, and the question shows this name
    // without it.
    const QString oldFile = make("Coll.KNO", QByteArray(950, 'x'));
    const QString newFile = make("Other.kno", QByteArray(950, 'x'));
    boxes.Answer("Cancel");
    // Cancel is returned as its own value, so a caller can tell it from a No.
    EXPECT_EQ(ConfirmReplaceFile(oldFile, newFile, "Caption", false, true, false), mrCancel);
    EXPECT_EQ(boxes.Last(), "Do you want to overwrite learning material?" + CrLf + "Old file: " + root + "Coll"
                                + CrLf + "New file: " + newFile);
}

TEST_F(FileCopyTest, ReplaceQuestionButtons)
{
    const QString oldFile = make("a.txt");
    ScriptedAnswerer answers;
    // Both start false, so a dialog that never appeared, or an ASSERT that merely left its lambda,
    // still fails the test.
    bool yesNoOnly = false, defaultNo = false;
    // Three steps, used up in order by the three questions below.
    answers
        .Then(
            [&](QDialog *d) {
                auto *m = dynamic_cast<TMsgDialog *>(d);
                ASSERT_NE(m, nullptr);
                yesNoOnly = m->Yes->isVisible() && m->No->isVisible() && !m->Cancel->isVisible();
            },
            "Yes")
        .Then(
            [&](QDialog *d) {
                auto *m = dynamic_cast<TMsgDialog *>(d);
                ASSERT_NE(m, nullptr);
                // No is the preselected button when overwriting, so pressing Enter by habit keeps
                // the old file.
                defaultNo = m->Cancel->isVisible() && m->DefaultButton == m->No;
            },
            "Yes")
        .Click("No");
    EXPECT_EQ(AskReplaceFile(oldFile, "", "Caption"), mrYes);
    EXPECT_TRUE(yesNoOnly);
    EXPECT_TRUE(AskOverwriteFile(oldFile, "", "Caption"));
    EXPECT_TRUE(defaultNo);
    // The result is a bool here, and No becomes false.
    EXPECT_FALSE(AskOverwriteFile(oldFile, "", "Caption"));
    // A step left over would mean that one of the calls did not ask.
    EXPECT_EQ(answers.Pending(), 0);
}

} // namespace
