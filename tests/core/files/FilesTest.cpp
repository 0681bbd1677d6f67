/*
 * Runs the path, file name, file access and search functions of Files.h on small inputs and
 * compares their results. The string tests call the functions on tables of literals and need no
 * disk. The FilesTest cases build real files, folders, links and pipes below root, then check
 * three things: the returned value, what is left on disk and which message boxes were recorded in
 * boxes. Those boxes add up over a whole test, so a count or a Last text belongs to the calls made
 * up to that point, and moving a call can change it.
 */
#include "core/files/Files.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/ProgramFolder.h"

#include "core/FileTreeFixture.h"
#include "support/MessageRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- Path strings ----

TEST(PathStrings, Table)
{
    using Fn = QString (*)(const QString &);
    // The name stands beside the pointer so that a failing row can say which function it called.
    // An extension begins at the last dot of the last path part: "/a/b.tar.gz" loses only ".gz",
    // and the dot in "/a.d/b" belongs to a folder, so nothing is cut there.
    const struct {
        const char *name;
        Fn fn;
        // SplitDirectoryPath ignores one trailing separator, so "/a/b/" and "/a/b" both give "/a".
        // A name without any separator has an empty folder, and LastPathPart then gives an empty
        // string too, not the name. GetFilespaceRoot cuts only at a whole part named elements, in
        // either case, so "elementsX" returns unchanged.
        const char *in, *out;
    } cases[] = {
        {"RemoveExt", RemoveExt, "/a/b.txt", "/a/b"},
        {"RemoveExt", RemoveExt, "/a.d/b", "/a.d/b"},
        {"RemoveExt", RemoveExt, "/a/b.tar.gz", "/a/b.tar"},
        {"RemoveExt", RemoveExt, "b.", "b"},
        {"FileNameNoExt", FileNameNoExt, "/a/b.txt", "b"},
        {"FileNameNoExt", FileNameNoExt, "b", "b"},
        {"FileNameNoExt", FileNameNoExt, "/a.d/b", "b"},
        {"ExtractExtNoDot", ExtractExtNoDot, "/a/b.HTM", "HTM"},
        {"ExtractExtNoDot", ExtractExtNoDot, "/a.d/b", ""},
        {"IncludeTrailingBackslash", IncludeTrailingBackslash, "/a", "/a/"},
        {"IncludeTrailingBackslash", IncludeTrailingBackslash, "/a/", "/a/"},
        {"IncludeTrailingBackslash", IncludeTrailingBackslash, "", ""},
        {"ExcludeTrailingBackslash", ExcludeTrailingBackslash, "/a/", "/a"},
        {"ExcludeTrailingBackslash", ExcludeTrailingBackslash, "/a", "/a"},
        {"ExcludeTrailingBackslash", ExcludeTrailingBackslash, "/", "/"},
        {"SplitDirectoryPath", SplitDirectoryPath, "/a/b/", "/a"},
        {"SplitDirectoryPath", SplitDirectoryPath, "/a/b", "/a"},
        {"SplitDirectoryPath", SplitDirectoryPath, "/a", "/"},
        {"SplitDirectoryPath", SplitDirectoryPath, "/", "/"},
        {"SplitDirectoryPath", SplitDirectoryPath, "a/b", "a"},
        {"SplitDirectoryPath", SplitDirectoryPath, "abc", ""},
        {"LastPathPart", LastPathPart, "/a/b/", "b"},
        {"LastPathPart", LastPathPart, "/a/b.txt", "b.txt"},
        {"LastPathPart", LastPathPart, "abc", ""},
        {"LastPathPart", LastPathPart, "/", ""},
        {"HTMLFilesFolder", HTMLFilesFolder, "/c/page.htm", "/c/page_files"},
        {"GetFilespaceRoot", GetFilespaceRoot, "/c/Coll/Elements/1/12.htm", "/c/Coll"},
        {"GetFilespaceRoot", GetFilespaceRoot, "/c/Coll/elements/x", "/c/Coll"},
        {"GetFilespaceRoot", GetFilespaceRoot, "/c/Coll/elementsX/x", "/c/Coll/elementsX/x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.fn(c.in), QString(c.out)) << c.name << "(" << c.in << ")";
}

TEST(PathStrings, LastPathPartTakesLongPaths)
{
    // 300 characters are more than a Linux file system accepts for one name, so this works on the
    // string alone and makes no file.
    const QString name(300, u'x');
    EXPECT_EQ(LastPathPart("/a/" + name), name);
}

TEST(PathStrings, RootsOverlapsAndContainment)
{
    // Besides slashes and drive letters, the empty path and strings of only slashes, dots and
    // blanks count as roots. "..a" shows that a single other character is enough to make it an
    // ordinary path.
    const struct {
        const char *path;
        bool root;
    } roots[] = {
        {"", true}, {"/", true}, {"//", true}, {"/.", true}, {" . / ", true}, {"C:", true},
        {"c:\\", true}, {"/tmp", false}, {"/a/b", false}, {"..a", false},
    };
    for (const auto &r : roots)
        EXPECT_EQ(IsRootPath(r.path), r.root) << r.path;

    // Paths are compared without case and part by part: "/x/collection" begins with the text
    // "/x/coll" but does not lie in it. Overlap holds in both directions, containment in one, so
    // the pair with "registry" appears in both orders with a different last column.
    const struct {
        const char *a, *b;
        bool same, overlap, aContainsB;
    } pairs[] = {
        {"/x/coll", "/x/coll/", true, true, false},
        {"/x/Coll", "/X/coll", true, true, false},
        {"/x/coll", "/x/coll/registry", false, true, true},
        {"/x/coll/registry", "/x/coll", false, true, false},
        {"/x/coll", "/x/collection", false, false, false},
        {"/x/coll", "/backup/x/coll", false, false, false},
        {"/", "/x", false, false, true},
    };
    for (const auto &p : pairs) {
        EXPECT_EQ(SameFolder(p.a, p.b), p.same) << p.a << " " << p.b;
        EXPECT_EQ(FoldersOverlap(p.a, p.b), p.overlap) << p.a << " " << p.b;
        // The swapped call must give the same answer, because overlap has no first or second
        // folder.
        EXPECT_EQ(FoldersOverlap(p.b, p.a), p.overlap) << p.a << " " << p.b;
        EXPECT_EQ(FolderContains(p.a, p.b, false), p.aContainsB) << p.a << " " << p.b;
    }
    // The third argument decides whether a folder contains itself: with true the same folder
    // counts, even in another spelling, and with false only a folder further down does.
    EXPECT_TRUE(FolderContains("/x/coll", "/X/COLL/", true));
    EXPECT_FALSE(FolderContains("/x/coll", "/x/coll", false));
}

TEST(PathStrings, NumbersFromNames)
{
    // The number comes from the last part without its extension, so the folder 3 plays no role. A
    // name that is no number gives 0 instead of an error.
    EXPECT_EQ(NumberFromFileName("/c/elements/3/1234.htm"), 1234);
    EXPECT_EQ(NumberFromFileName("77"), 77);
    EXPECT_EQ(NumberFromFileName("/c/page.htm"), 0);
}

TEST(PathStrings, MakeAbsolutePathPutsTheCurrentFolderInFront)
{
    // The path is changed in place, so each call needs a variable of its own. A path that is
    // already absolute stays as it is.
    QString relative = "info/a.dat";
    MakeAbsolutePath(relative);
    EXPECT_EQ(relative, QDir::currentPath() + "/info/a.dat");
    QString absolute = "/tmp/a.dat";
    MakeAbsolutePath(absolute);
    EXPECT_EQ(absolute, "/tmp/a.dat");
}

// ---- File names ----

TEST(FileNames, MakeValidFileNameReplacesWhatANameCannotHold)
{
    // Dots are replaced like colons, so "a:b.c" becomes "a_b_c": an extension does not survive the
    // call and has to be added afterwards. Both slashes become "!", an empty name becomes
    // "Noname", and "?" and "*" are kept, as Linux allows them.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"a:b.c", "a_b_c"}, {"x/y\\z", "x!y!z"}, {"", "Noname"}, {"What? *Now*", "What? *Now*"},
        {"..", "__"},       {"Été", "Été"},
    };
    for (const auto &c : cases) {
        QString s = QString::fromUtf8(c.in);
        MakeValidFileName(s);
        EXPECT_EQ(s, QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(FileNames, MakeValidFileNameDrawsLettersForBreaksQuotesAndControlCharacters)
{
    // Letters stand at the even positions and a character to be replaced at each odd one, which is
    // what the loop below relies on. The zero is added as a QChar because a C string would end
    // there.
    const QString text = QString("a\"b<c>d|e\rf\ng") + QChar(0) + "h" + QChar(0x1F) + "i" + QChar(0x7F) + "j";
    QString s = text;
    MakeValidFileName(s);
    // The loop uses one index for both strings, so a different length has to end the test here.
    ASSERT_EQ(s.size(), text.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // The drawn letter may be any from a to z; only the range is checked, so the test does not
        // depend on which one comes out.
        if (i % 2 == 0)
            EXPECT_EQ(s[i], text[i]);
        else
            EXPECT_TRUE(s[i] >= u'a' && s[i] <= u'z') << "position " << i;
    }
    // The two functions have to agree: what MakeValidFileName returns must pass the check.
    EXPECT_TRUE(IsValidFileNameText(s));
}

TEST(FileNames, IsValidFileNameText)
{
    // The text is a QString and not a char pointer, so that one row can hold a zero character. A
    // dot is valid here although MakeValidFileName replaces it, so an invalid result is not the
    // only reason for that function to change a name.
    const struct {
        QString text;
        bool valid;
    } cases[] = {
        {"Chapter 1. Intro", true}, {"what?*", true}, {"", false},        {"a/b", false}, {"a\\b", false},
        {"a:b", false},             {"a\"b", false},  {"a<b", false},     {"a>b", false}, {"a|b", false},
        {"a\rb", false},            {"a\nb", false},  {QString("a") + QChar(0) + "b", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidFileNameText(c.text), c.valid) << c.text.toStdString();
}

TEST(FileNames, FileNameTooLongFrom253Characters)
{
    // There is no fixture in this test, so it brings its own recorder, which has to exist before
    // the first call that can show a box.
    TMessageRecorder boxes;
    // One slash and 251 letters make 252 characters, the longest length that passes.
    const QString ok = "/" + QString(251, u'a');
    ASSERT_EQ(ok.size(), 252);
    EXPECT_FALSE(FileNameTooLong(ok));
    EXPECT_EQ(boxes.Shown(), 0);

    // The letters run through the alphabet instead of repeating one, so a line break at a wrong
    // place changes the text. The loop ends at exactly 253 characters, the first length that is
    // refused.
    QString longPath;
    for (int i = 0; longPath.size() < 253; ++i)
        longPath += QChar(u'a' + i % 26);
    EXPECT_TRUE(FileNameTooLong(longPath));
    ASSERT_EQ(boxes.Shown(), 1);
    // "..." and a line break before the 66th character, then before every
    // 66th character of the growing text.
    QString shown = longPath;
    // Each insertion adds 5 characters and the size is read anew in each round. The breaks fall at
    // 65, 131, 197 and 263; the last one is reached only because the text has grown from 253 to
    // 268 by then. After the first line, 61 characters of the path fit between two breaks.
    for (int at = 65; at < shown.size(); at += 66)
        shown.insert(at, "...\r\n");
    EXPECT_EQ(shown.left(70), longPath.left(65) + "...\r\n");
    EXPECT_EQ(boxes.Last().count("...\r\n"), 4);
    EXPECT_EQ(boxes.Last(), "This filename is too long:\r\n\r\n" + shown
                                + "\r\n\r\nLinux has a limit of 255 bytes per name and 4096 bytes per path\r\n"
                                  "This applies to files, folders and directory paths");

    // The Ext form shows the same text and puts the caller's line behind it after a single line
    // break.
    EXPECT_TRUE(FileNameTooLongExt(longPath + "x", 8, "Choose a shorter backup name"));
    EXPECT_TRUE(boxes.Last().endsWith("directory paths\r\nChoose a shorter backup name"));
}

// ---- Files on disk ----

class FilesTest : public FileTreeTest {
protected:
    // The old program folder is read before it is replaced. In the other order TearDown would
    // restore the test's own folder and later tests in the process would inherit it.
    void SetUp() override
    {
        FileTreeTest::SetUp();
        previousFolder = ProgramFolder();
        SetProgramFolder(dir.path() + "/program");
    }
    void TearDown() override { SetProgramFolder(previousFolder); }

    QString previousFolder;
};

TEST_F(FilesTest, FileExistsFastSeesOrdinaryFilesOnly)
{
    // Each entry ends in ".txt", so only its kind can keep it out, not its name. The folder, the
    // hidden file and the pipe are refused, while a link to an ordinary file counts as one.
    make("a.txt");
    make(".hidden.txt");
    folder("sub.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "pipe.txt").constData(), 0644), 0);
    QFile::link(root + "a.txt", root + "link.txt");

    // The name is treated as a mask and compared without case, so "?.txt" and "A.TXT" both find
    // a.txt. A trailing slash asks for something that no file can be.
    const struct {
        const char *name;
        bool exists;
    } cases[] = {
        {"a.txt", true},      {"missing.txt", false}, {".hidden.txt", false}, {"sub.txt", false},
        {"pipe.txt", false},  {"link.txt", true},     {"*.txt", true},        {"A.TXT", true},
        {"sub.txt/", false},  {"?.txt", true},        {"*.doc", false},       {"nothere/a.txt", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileExistsFast(root + c.name), c.exists) << c.name;
    // A missing file is a normal answer here, so it shows no box.
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FilesTest, ExactNameWinsOverOtherSpellingsAndFallbackFindsThem)
{
    make("Info/Data.DAT", "12345");
    EXPECT_EQ(ResolvePathCase(root + "info/data.dat"), root + "Info/Data.DAT");
    EXPECT_EQ(ResolvePathCase(root + "info/"), root + "Info/");
    // A path that cannot be followed to its end comes back whole: "info" keeps its small letter
    // although Info exists.
    EXPECT_EQ(ResolvePathCase(root + "info/nothing.dat"), root + "info/nothing.dat");
    EXPECT_TRUE(FileExistsFast(root + "INFO/data.dat"));
    EXPECT_EQ(GetFileSize(root + "info/data.dat"), 5);

    // Now both spellings exist, and the sizes 2 and 5 tell which file was reached. The exact name
    // has to be tried first, or one of the two files could not be addressed. This needs a file
    // system that distinguishes case.
    make("Info/data.dat", "12");
    EXPECT_EQ(ResolvePathCase(root + "Info/data.dat"), root + "Info/data.dat");
    EXPECT_EQ(GetFileSize(root + "Info/data.dat"), 2);
    EXPECT_EQ(GetFileSize(root + "Info/Data.DAT"), 5);
}

TEST_F(FilesTest, OtherSpellingsAreFoundAtAnyDepthAndAnUnresolvedPathComesBackAsGiven)
{
    make("Info/Data.DAT", "1");
    make("Info/sub/X.TXT", "2");
    // Each part is matched on its own, so a wrong spelling may stand at any level or at several. A
    // doubled slash disappears when the path is found, as in the row "Info//DATA.dat".
    const struct {
        const char *given, *resolved;
    } cases[] = {
        {"Info/Data.DAT", "Info/Data.DAT"},    {"Info/DATA.dat", "Info/Data.DAT"},
        {"INFO/SUB/x.txt", "Info/sub/X.TXT"},  {"Info/sub/x.txt", "Info/sub/X.TXT"},
        {"INFO/sub/", "Info/sub/"},            {"Info/missing/x.txt", "Info/missing/x.txt"},
        {"info/sub/none.txt", "info/sub/none.txt"}, {"Info//DATA.dat", "Info/Data.DAT"},
        {"nothing/at/all", "nothing/at/all"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolvePathCase(root + c.given), root + c.resolved) << c.given;
}

TEST_F(FilesTest, GetFileSize)
{
    make("f.bin", QByteArray(1234, 'x'));
    EXPECT_EQ(GetFileSize(root + "f.bin"), 1234);
    // A mask works in place of a name. A missing file gives 0 without a box, so 0 alone does not
    // tell whether the file exists.
    EXPECT_EQ(GetFileSize(root + "*.bin"), 1234);
    EXPECT_EQ(GetFileSize(root + "missing.bin"), 0);
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FilesTest, ReadOnlyStatusTestsAndRemoval)
{
    const QString ro = make("ro.txt");
    const QString rw = make("rw.txt");
    setReadOnly(ro);
    EXPECT_TRUE(IsReadOnlyFile(ro));
    EXPECT_FALSE(IsReadOnlyFile(rw));
    EXPECT_TRUE(FileHasAttributes(ro, faReadOnly | faArchive));
    EXPECT_FALSE(FileHasAttributes(rw, faReadOnly));
    EXPECT_EQ(boxes.Shown(), 0);

    // False also comes back for a missing file, then with a box, so false does not prove that the
    // file can be written.
    EXPECT_FALSE(IsReadOnlyFile(root + "none.txt"));
    EXPECT_EQ(boxes.Last(), "Cannot test non-existent file for read-only status:\r\n" + root + "none.txt");

    EXPECT_TRUE(RemoveReadOnly(rw));
    EXPECT_TRUE(RemoveReadOnly(ro));
    EXPECT_FALSE(IsReadOnlyFile(ro));
    // This is still the one box for the missing file; removing the status showed none, not even
    // for a file that was writable from the start.
    EXPECT_EQ(boxes.Shown(), 1);
    EXPECT_FALSE(RemoveReadOnly(root + "none.txt"));
    EXPECT_EQ(boxes.Last(), "Cannot remove read-only status\r\n" + root + "none.txt");
}

TEST_F(FilesTest, ConfirmReadOnlyDeleteAsksOnlyForReadOnlyFiles)
{
    const QString ro = make("ro.txt");
    setReadOnly(ro);
    // A writable file and a missing one are confirmed at once, as there is nothing to ask about.
    EXPECT_TRUE(ConfirmReadOnlyDelete(make("rw.txt")));
    EXPECT_TRUE(ConfirmReadOnlyDelete(root + "none.txt"));
    EXPECT_EQ(boxes.Shown(), 0);

    // The reply has to be given before the call that shows the box. No and Cancel both leave the
    // status in place.
    boxes.Answer("No");
    EXPECT_FALSE(ConfirmReadOnlyDelete(ro));
    EXPECT_EQ(boxes.Last(), "File is marked as read-only\r\n" + ro + "\r\nDelete anyway?");
    EXPECT_TRUE(IsReadOnlyFile(ro));

    boxes.Answer("Cancel");
    EXPECT_FALSE(ConfirmReadOnlyDelete(ro));
    EXPECT_TRUE(IsReadOnlyFile(ro));

    // Yes also removes the read-only status. DeleteFileSafe refuses read-only files, so the
    // deletion that follows could not work otherwise.
    boxes.Answer("Yes");
    EXPECT_TRUE(ConfirmReadOnlyDelete(ro));
    EXPECT_FALSE(IsReadOnlyFile(ro));
    EXPECT_EQ(boxes.Shown(), 3);
}

TEST_F(FilesTest, OpenFileReadWriteNeedsAWritableFile)
{
    const QString ro = make("ro.txt");
    setReadOnly(ro);
    // The missing file is not created and a folder cannot be opened. Failures arrive as exceptions
    // and not as boxes, so the caller decides what the user sees.
    EXPECT_NO_THROW(OpenFileReadWrite(make("rw.txt")));
    EXPECT_ANY_THROW(OpenFileReadWrite(root + "none.txt"));
    EXPECT_ANY_THROW(OpenFileReadWrite(folder("sub")));
    EXPECT_THROW(OpenFileReadWrite(ro), EFOpenError);
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FilesTest, CanCreateFileLeavesNothingBehindAndNeverTouchesExistingEntries)
{
    // The content tells an untouched file from one that was emptied or written again while the
    // function tried it.
    const QString existing = make("keep.txt", "precious");
    EXPECT_TRUE(CanCreateFile(existing));
    EXPECT_TRUE(CanCreateFile(root + "KEEP.TXT"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious"));

    EXPECT_TRUE(CanCreateFile(root + "new.txt"));
    EXPECT_FALSE(QFile::exists(root + "new.txt"));
    EXPECT_FALSE(CanCreateFile(root + "missing/new.txt"));
    EXPECT_FALSE(CanCreateFile(folder("sub")));
    EXPECT_TRUE(QFileInfo(root + "sub").isDir());
    // The whole folder is listed, hidden entries included, so a trial file left behind under any
    // name would show, as would a second file named KEEP.TXT.
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"keep.txt", "sub"}));
}

TEST_F(FilesTest, DatesAndSameFileSizeAndAge)
{
    // The first two files differ in content but not in size, because only size and date are
    // compared; the third is one byte shorter.
    const QString a = make("a.txt", "12345");
    const QString b = make("b.txt", "54321");
    const QString c = make("c.txt", "1234");
    // The 250 milliseconds make sure that the fraction of a second reaches the result.
    const QDateTime when(QDate(2021, 6, 1), QTime(8, 30, 15, 250));
    // The three files get the same time explicitly, since files made one after another would
    // differ by chance.
    for (const QString &p : {a, b, c}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    EXPECT_DOUBLE_EQ(FileDateTime(a), QDateTimeToDateTime(when));
    EXPECT_EQ(FileDateTime(root + "none"), 0);
    EXPECT_TRUE(SameFileSizeAndAge(a, b));
    EXPECT_FALSE(SameFileSizeAndAge(a, c));
    EXPECT_FALSE(SameFileSizeAndAge(a, root + "none"));
    // Two missing files would look alike, each with size 0 and date 0, so existence has to be
    // checked apart from the comparison.
    EXPECT_FALSE(SameFileSizeAndAge(root + "none", root + "none2"));
    QFile f(b);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Only the date moves; both sizes are still 5, so the false result must come from the time.
    f.setFileTime(when.addSecs(2), QFileDevice::FileModificationTime);
    f.close();
    EXPECT_FALSE(SameFileSizeAndAge(a, b));
}

// A file's time is its local time, in summer and in winter, as Qt gives it.
TEST_F(FilesTest, AFilesTimeIsItsLocalTimeInEverySeason)
{
    // The zone belongs to the whole process, so its old value is kept to be restored at the end.
    const QString a = make("a.txt");
    const QByteArray oldZone = qgetenv("TZ");
    // A rule in POSIX form needs no zone database: one hour ahead of UTC, with summer time from
    // the last Sunday in March to the last Sunday in October. tzset then makes the C library read
    // it.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    ::tzset();
    // The dates are built after the zone is set, so Qt takes them as local times of that zone.
    // They cover summer time, the last millisecond of a year and the first one of another.
    for (const QDateTime &when : {QDateTime(QDate(2021, 7, 1), QTime(23, 30, 15, 250)),
                                  QDateTime(QDate(2021, 12, 31), QTime(23, 59, 59, 999)),
                                  QDateTime(QDate(1975, 1, 1), QTime(0, 0, 0, 1))}) {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
        f.close();
        EXPECT_DOUBLE_EQ(FileDateTime(a), QDateTimeToDateTime(when)) << when.toString().toStdString();
    }
    // An unset variable and an empty one are different: an empty TZ means UTC, an unset one the
    // system's zone. qgetenv returns null only for the unset one.
    if (oldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    ::tzset();
}

TEST_F(FilesTest, DeleteFileSafe)
{
    const QString target = make("target.txt");
    QFile::link(target, root + "link.txt");
    EXPECT_TRUE(DeleteFileSafe(root + "link.txt"));
    EXPECT_TRUE(QFile::exists(target)); // the link goes, not what it points at
    EXPECT_TRUE(DeleteFileSafe(root + "TARGET.txt"));
    EXPECT_FALSE(QFile::exists(target));
    // Deleting a file that is already gone counts as a failure, unlike DeleteDirectoryTree, which
    // succeeds for a missing folder.
    EXPECT_FALSE(DeleteFileSafe(target));
    EXPECT_FALSE(DeleteFileSafe(folder("sub")));
    EXPECT_TRUE(QFileInfo(root + "sub").isDir());

    const QString ro = make("ro.txt");
    setReadOnly(ro);
    // The read-only status is respected and has to be removed by the caller first. No refusal in
    // this test shows a box, so the return value is the only sign.
    EXPECT_FALSE(DeleteFileSafe(ro));
    EXPECT_TRUE(QFile::exists(ro));
    ASSERT_TRUE(RemoveReadOnly(ro));
    EXPECT_TRUE(DeleteFileSafe(ro));
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FilesTest, LockFileExclusiveHoldsTheFileUntilUnlocked)
{
    const QString file = make("locked.kno");
    // The handle owns the lock, and -1 means that none was obtained. Until UnlockFile even this
    // same process can neither open the file for writing nor lock it again.
    const int handle = LockFileExclusive(file);
    ASSERT_NE(handle, -1);
    EXPECT_TRUE(FileIsLocked(file));
    EXPECT_ANY_THROW(OpenFileReadWrite(file));
    EXPECT_EQ(LockFileExclusive(file), -1);
    EXPECT_EQ(boxes.Last(), "File access denied\r\n" + file);
    EXPECT_EQ(LockFileExclusive(root + "none"), -1);

    UnlockFile(handle);
    EXPECT_FALSE(FileIsLocked(file));
    EXPECT_NO_THROW(OpenFileReadWrite(file));
    const int shown = boxes.Shown();
    // A failed lock's -1 can be passed on without a check: it is ignored silently, so the count
    // stays.
    UnlockFile(-1);
    EXPECT_EQ(boxes.Shown(), shown);
    UnlockFile(handle); // no longer open
    EXPECT_TRUE(boxes.Last().startsWith(QString("Error unlocking file handle: %1").arg(handle)));
}

TEST_F(FilesTest, PathAvailableForFoldersOnly)
{
    folder("Coll/registry");
    folder(".hidden");
    make("Coll/file.txt");
    // Spelling and a trailing slash do not matter, and a hidden folder counts, although
    // FileExistsFast passes over hidden files. The empty path is taken as available.
    const struct {
        QString path;
        bool available;
    } cases[] = {
        {"", true},
        {"/", true},
        {root + "Coll", true},
        {root + "Coll/", true},
        {root + "coll/REGISTRY", true},
        {root + ".hidden", true},
        {root + "Coll/file.txt", false},
        {root + "none", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PathAvailable(c.path), c.available) << c.path.toStdString();
    // The page itself is not needed: only the folder whose name HTMLFilesFolder derives, here
    // "page_files", is looked for.
    EXPECT_FALSE(HTMLFilesFolderExists(root + "page.htm"));
    folder("page_files");
    EXPECT_TRUE(HTMLFilesFolderExists(root + "page.htm"));
}

TEST_F(FilesTest, DrivesOfExistingAndMissingPaths)
{
    EXPECT_FALSE(DriveAvailable(""));
    EXPECT_EQ(DriveKind(""), 0);
    EXPECT_TRUE(DriveAvailable(root));
    EXPECT_TRUE(DriveAvailable(root + "not/yet/made")); // the drive of its nearest folder
    // The kind depends on the machine that runs the test, so it is only compared with 0 and with
    // itself.
    EXPECT_GT(DriveKind(root), 0);
    EXPECT_EQ(DriveKind(root + "not/yet"), DriveKind(root));
    EXPECT_FALSE(IsCDROMDrive(root));
}

// ---- Searches ----

TEST_F(FilesTest, SearchMasksSelectByHiddenSystemAndFolderBits)
{
    make("b.txt", "12");
    make("A.txt", "1");
    make(".h.txt", "123");
    folder("d.txt");
    folder(".hd.txt");
    ::mkfifo(QFile::encodeName(root + "p.txt").constData(), 0644);

    // Collects the names in the order of the search. CloseFileSearch runs after the loop even when
    // FindFirst found nothing.
    auto found = [this](int mask) {
        QStringList names;
        TSearchRec rec;
        for (bool ok = FindFirst(root + "*.txt", mask, rec); ok; ok = FindNext(rec))
            names << rec.Name;
        CloseFileSearch(rec);
        return names;
    };
    // The bits add kinds to the ordinary files and do not restrict the search to them: faDirectory
    // alone still returns A.txt and b.txt. An entry needs all its bits, so .hd.txt appears only
    // with both faHidden and faDirectory, and the pipe only with faSysFile.
    EXPECT_EQ(found(faReadOnly | faArchive), QStringList({"A.txt", "b.txt"}));
    EXPECT_EQ(found(faReadOnly | faHidden | faArchive), QStringList({".h.txt", "A.txt", "b.txt"}));
    EXPECT_EQ(found(faDirectory), QStringList({"A.txt", "b.txt", "d.txt"}));
    EXPECT_EQ(found(faHidden | faSysFile | faDirectory),
              QStringList({".h.txt", ".hd.txt", "A.txt", "b.txt", "d.txt", "p.txt"}));
    EXPECT_EQ(found(faAnyFile), found(faHidden | faSysFile | faDirectory));
}

TEST_F(FilesTest, SearchRecordsDescribeTheEntryAndCloseCleanly)
{
    make("one.dat", "12345");
    folder("sub");
    QFile::link(root + "sub", root + "sublink");
    TSearchRec rec;
    ASSERT_TRUE(FindFirst(root + "*", faAnyFile, rec));
    EXPECT_EQ(rec.Name, "one.dat");
    EXPECT_EQ(rec.Size, 5);
    EXPECT_EQ(rec.Attr, faArchive);
    EXPECT_GT(rec.Time, 0);
    EXPECT_EQ(rec.Folder, root);
    EXPECT_NE(rec.FindHandle, -1);
    ASSERT_TRUE(FindNext(rec));
    EXPECT_EQ(rec.Name, "sub");
    EXPECT_EQ(rec.Attr, faDirectory);
    ASSERT_TRUE(FindNext(rec));
    EXPECT_EQ(rec.Name, "sublink");
    // A link to a folder has both bits, so code that walks down a tree can recognise it before it
    // follows the link.
    EXPECT_EQ(rec.Attr, faDirectory | faSymLink);
    EXPECT_FALSE(FindNext(rec));
    // The end of the search does not reset the record; closing does. After that FindNext returns
    // false, and a FindFirst that fails leaves the handle at -1 as well.
    CloseFileSearch(rec);
    EXPECT_EQ(rec.FindHandle, -1);
    EXPECT_TRUE(rec.Name.isEmpty());
    EXPECT_FALSE(FindNext(rec));

    EXPECT_FALSE(FindFirst(root + "none*", faAnyFile, rec));
    EXPECT_EQ(rec.FindHandle, -1);
}

TEST_F(FilesTest, SearchesNestWithoutDisturbingEachOther)
{
    make("x/1.dat");
    make("x/2.dat");
    make("y/3.dat");
    make("y/4.dat");
    QStringList seen;
    TSearchRec outer;
    for (bool ok = FindFirst(root + "*", faDirectory, outer); ok; ok = FindNext(outer)) {
        TSearchRec inner;
        // FileExistsFast runs a third search while two are open. Root itself holds no .dat file,
        // so each entry ends in ":0", and a shared search state would break the order or the
        // count.
        for (bool in = FindFirst(root + outer.Name + "/*.dat", faArchive, inner); in; in = FindNext(inner))
            seen << outer.Name + "/" + inner.Name + ":" + QString::number(FileExistsFast(root + "*.dat"));
        CloseFileSearch(inner);
    }
    CloseFileSearch(outer);
    EXPECT_EQ(seen, QStringList({"x/1.dat:0", "x/2.dat:0", "y/3.dat:0", "y/4.dat:0"}));
}

TEST_F(FilesTest, WildcardsIgnoreCaseAndStarDotStarMatchesEveryName)
{
    make("Notes.TXT");
    make("README");
    make("a.b.c");
    // "*.*" and "readme.*" also match README, which has no dot. A question mark stands for one
    // character: five of them fit "Notes" and four do not.
    const struct {
        const char *mask;
        int count;
    } cases[] = {
        {"*.txt", 1}, {"*.*", 3}, {"*", 3}, {"readme.*", 1}, {"?????.txt", 1}, {"????.txt", 0},
        {"a.*", 1},   {"*.c", 1}, {"n*s*", 1}, {"*e*", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CountFiles(root + c.mask), c.count) << c.mask;
}

TEST_F(FilesTest, SumFileSizesCountsOrdinaryAndHiddenFiles)
{
    make("a.jpg", "1");
    make("b.jpg", "22");
    make(".c.jpg", "333");
    folder("d.jpg");
    make("e.png", "4444");
    QStringList list("before");
    // The -1 shows that the count is written in each call, and "before" shows that the names are
    // added to the list and do not replace it. The sizes 1, 2 and 3 give 6; the folder d.jpg is
    // left out.
    int count = -1;
    EXPECT_EQ(SumFileSizes(root + "*.jpg", &list, count), 6);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(list, QStringList({"before", root + ".c.jpg", root + "a.jpg", root + "b.jpg"}));
    EXPECT_EQ(SumFileSizes(root + "*.gif", nullptr, count), 0);
    EXPECT_EQ(count, 0);
    // Hidden files count as well: the three .jpg files and e.png make 4, the folder is no file.
    EXPECT_EQ(CountFiles(root + "*"), 4);
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FilesTest, CountSubfoldersListsVisibleFoldersByName)
{
    // The folders are made in reverse order, so the sorted list cannot come from the order of
    // creation.
    folder("b");
    folder("a");
    folder(".git");
    make("c");
    QStringList names;
    EXPECT_EQ(CountSubfolders(root + "*", &names), 2);
    EXPECT_EQ(names, QStringList({"a", "b"}));
    EXPECT_EQ(CountSubfolders(root + "none*"), 0);
}

TEST_F(FilesTest, FirstMatchesAndFirstFileOfAFolder)
{
    make("Sub/b.htm");
    make("Sub/a.htm");
    make("Sub/.a.htm");
    // The result carries the spelling found on disk, "Sub" for "sub". The first name in order is
    // taken, and hidden files are passed over.
    EXPECT_EQ(FindFirstMatchPath(root + "sub/*.htm"), root + "Sub/a.htm");
    EXPECT_EQ(FindFirstMatchName(root + "Sub/*.htm"), "a.htm");
    EXPECT_EQ(FindFirstMatchPath(root + "Sub/*.jpg"), "");
    EXPECT_EQ(FindFirstMatchName(root + "none/*.htm"), "");

    EXPECT_EQ(FirstFileIfFolder(root + "Sub/b.htm"), root + "Sub/b.htm");
    // Only a path that ends in a slash is treated as a folder. Hidden files count here, so .a.htm
    // comes before a.htm. An empty folder returns the path as given, so the caller may still hold
    // a folder afterwards.
    EXPECT_EQ(FirstFileIfFolder(root + "Sub/"), root + "Sub/.a.htm");
    folder("Empty");
    EXPECT_EQ(FirstFileIfFolder(root + "Empty/"), root + "Empty/");
    EXPECT_EQ(boxes.Shown(), 0);
}

TEST_F(FilesTest, FileSizeDescriptionCountsElementsOfSubsetFiles)
{
    // An element takes 4 bytes and a rest is dropped: 40 bytes give 10 and 7 bytes give 1. Other
    // files are shown in units of 1000 bytes, so 12500 becomes "12.5 kB".
    make("x.sub", QByteArray(40, 'x'));
    make("y.SUB", QByteArray(7, 'x'));
    make("page.htm", QByteArray(12500, 'x'));
    folder("dir.sub");
    const struct {
        const char *name, *text;
    } cases[] = {
        {"x.sub", "10 elements"}, {"y.SUB", "1 elements"}, {"Y.sub", "1 elements"},
        {"page.htm", "12.5 kB"},  {"none.htm", ""},         {"dir.sub", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileSizeDescription(root + c.name), QString(c.text)) << c.name;
    EXPECT_EQ(boxes.Shown(), 0);
}

} // namespace
