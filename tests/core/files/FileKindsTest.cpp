/*
 * Exercises two things: the lookups that map file names and registry types to file kinds, and the
 * picking functions that turn a browser dialog into a path and a remembered folder. The picking
 * tests run against a scripted dialog, scripted message answers and a doubled collection whose
 * Folders map holds the remembered paths. Steps and answers are queued before the picking call,
 * because the dialog opens and closes inside that call. Afterwards the tests compare the output
 * arguments, the Folders map and the number of messages shown.
 */
#include "core/files/FileKinds.h"

#include "core/files/FileBrowser.h"
#include "core/Messages.h"
#include "core/Shell.h"

#include "core/DialogScript.h"
#include "support/ServiceDoubles.h"
#include "support/TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

TEST(FileKinds, KindOfANameFollowsItsExtensionInAnyCase)
{
    // Case is ignored, and a dot counts only in the last part of a path: /dir.jpg/file has no
    // extension, so it gives ftAny and not ftImage. Names whose ending belongs to no kind, such as
    // data.csv, also fall back to ftAny.
    const struct {
        const char *name;
        TQVFileType kind;
    } cases[] = {
        {"photo.JpEg", ftImage}, {"notes.htm", ftText},    {"data.csv", ftAny},      {"/a/My.KNO", ftKNO},
        {"x.flt", ftText},       {"tree.XML", ftXML},      {"song.m4a", ftSound},    {"clip.mp4", ftVideo},
        {"set.Sub", ftSubset},   {"scan.pcx", ftImage},    {"noextension", ftAny},   {"/dir.jpg/file", ftAny},
        {"page.html", ftText},   {"old.wmv", ftVideo},     {"tune.mid", ftSound},    {"archive.tar.gz", ftAny},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileTypeOfName(QString::fromLatin1(c.name)), c.kind) << c.name;
}

TEST(FileKinds, FiltersCaptionsAndRegistryKinds)
{
    EXPECT_EQ(FileTypeFilter(ftKNO), QStringLiteral("Collection (*.kno)|*.kno"));
    EXPECT_EQ(FileTypeFilter(ftSubset), QStringLiteral("Subset files (*.sub)|*.sub"));
    EXPECT_EQ(FileTypeFilter(ftAny), QStringLiteral("Any file (*.*)|*.*"));
    // FilterPatterns drops the caption before the bar and returns the patterns singly. Their order
    // is compared too, so reordering the filter fails here.
    EXPECT_EQ(FilterPatterns(FileTypeFilter(ftText)),
              QStringList({"*.txt", "*.htm?", "*.xml", "*.rtf", "*.eml", "*.flt"}));
    EXPECT_EQ(FilterPatterns(FileTypeFilter(ftImage)).size(), 9);
    EXPECT_EQ(FileTypeCaption(ftKNO), QStringLiteral("Quorvalen collection"));
    EXPECT_EQ(FileTypeCaption(ftAny), QStringLiteral("Binary files"));

    for (TRegistryType t : {rtText, rtLexicon, rtScript, rtTranslation, rtPhonetic1, rtPhonetic2, rtComment})
        EXPECT_EQ(FileTypeOfRegistry(t), ftText) << int(t);
    EXPECT_EQ(FileTypeOfRegistry(rtImage), ftImage);
    EXPECT_EQ(FileTypeOfRegistry(rtSound), ftSound);
    EXPECT_EQ(FileTypeOfRegistry(rtVideo), ftVideo);
    // Registry types without a file kind of their own fall back to ftAny; the streamed number
    // tells which one failed.
    for (TRegistryType t : {rtFont, rtStyle, rtBinary, rtTemplate, rtOLE, rtConcept, rtTasklist})
        EXPECT_EQ(FileTypeOfRegistry(t), ftAny) << int(t);
}

// Gives each test a fresh tree on disk and an open collection. The tree has three files in docs
// and an empty docs/sub, so listings and picks have known results.
class FilePickingTest : public ::testing::Test {
protected:
    FilePickingTest()
    {
        S.OpenCollection();
        // This folder is the fallback when no folder is remembered, so it has to exist on disk:
        // picking from a missing folder brings up a question.
        QDir().mkpath(S.Collection.Path);
        root = tmp.path();
        QDir(root).mkpath(QStringLiteral("docs/sub"));
        make(QStringLiteral("docs/notes.txt"), "notes");
        make(QStringLiteral("docs/b.txt"), "bee");
        make(QStringLiteral("docs/picture.png"), "not really");
    }
    // The folder in name must exist already, since QFile makes no directories. A failed ASSERT
    // leaves only this helper, so the test itself goes on. The file is closed when f goes out of
    // scope, before the tested code looks at it.
    void make(const QString &name, const QByteArray &data)
    {
        QFile f(root + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // A script step that types text into the name field and presses OK.
    void typeName(const QString &text)
    {
        // Nothing runs yet: the step waits for the next dialog. The text is captured by value
        // because the step outlives this call.
        D.Script.Then(
            [text](QDialog *d) {
                auto *b = qobject_cast<TFileBrowser *>(d);
                ASSERT_NE(b, nullptr);
                b->FileNameEdit->setText(text);
            },
            QStringLiteral("OK"));
    }

    TServiceDoubles S;
    TDialogScript D;
    QTemporaryDir tmp;
    // Has no trailing slash, so whatever is appended must begin with one.
    QString root;
};

TEST_F(FilePickingTest, RememberedFoldersAreReadAndWrittenThroughTheCollection)
{
    // Nothing remembered, or a type without a folder: the collection's folder.
    EXPECT_EQ(FileTypeFolder(rtImage), S.Collection.Path);
    EXPECT_EQ(FileTypeFolder(rtFont), S.Collection.Path);

    SetFileTypeFolder(rtImage, root + QStringLiteral("/pictures/"));
    SetFileTypeFolder(rtSound, root + QStringLiteral("/sounds"));
    SetFileTypeFolder(rtSound, QString()); // an empty folder changes nothing
    SetFileTypeFolder(rtFont, root);       // no folder is kept for fonts
    // The trailing slash is stored as given and cut only on reading: /pictures/ stays in the map,
    // while FileTypeFolder returns /pictures.
    EXPECT_EQ(S.Collection.Folders.value(QStringLiteral("ImagePath")), root + QStringLiteral("/pictures/"));
    EXPECT_EQ(S.Collection.Folders.value(QStringLiteral("WAVPath")), root + QStringLiteral("/sounds"));
    EXPECT_EQ(FileTypeFolder(rtImage), root + QStringLiteral("/pictures"));
    EXPECT_EQ(FileTypeFolder(rtSound), root + QStringLiteral("/sounds"));
    EXPECT_EQ(FileTypeFolder(rtFont), S.Collection.Path);

    // The names are keys of the Folders map. An empty one marks a type that keeps no folder, which
    // is why setting one for rtFont above had no effect.
    const struct {
        TRegistryType type;
        const char *field;
    } fields[] = {{rtText, "TextPath"},   {rtImage, "ImagePath"}, {rtSound, "WAVPath"},  {rtVideo, "VideoPath"},
                  {rtScript, "SCRPath"},  {rtStyle, "StylePath"}, {rtBinary, "BinPath"}, {rtOLE, "OLEPath"},
                  {rtFont, ""},           {rtConcept, ""}};
    for (const auto &f : fields)
        EXPECT_EQ(RegistryFolderField(f.type), QString::fromLatin1(f.field)) << f.field;
}

TEST_F(FilePickingTest, PickingAFileFollowsItsFolder)
{
    QString folder = root + QStringLiteral("/docs");
    QString file;
    D.Script.Then(
        [](QDialog *d) {
            auto *b = qobject_cast<TFileBrowser *>(d);
            EXPECT_EQ(b->windowTitle().isEmpty(), false);
            // The *.txt filter hides picture.png, and the names come sorted: notes.txt was made
            // first but is listed second.
            EXPECT_EQ(b->FileNames(), QStringList({"b.txt", "notes.txt"}));
            EXPECT_TRUE(b->SelectFile(QStringLiteral("notes.txt")));
            EXPECT_EQ(b->FileNameEdit->text(), QStringLiteral("notes.txt"));
        },
        QStringLiteral("OK"));
    GetFileFromBrowser(folder, QStringLiteral("*.txt"), ftText, file);
    EXPECT_EQ(file, root + QStringLiteral("/docs/notes.txt"));
    // The folder is an in and out argument: after OK it comes back with a trailing slash although
    // it went in without one.
    EXPECT_EQ(folder, root + QStringLiteral("/docs/"));
    EXPECT_EQ(D.Messages.Shown(), 0);
}

TEST_F(FilePickingTest, TypingANameWithoutExtensionFindsTheExistingFile)
{
    QString folder = root + QStringLiteral("/docs");
    QString file;
    // No file is called just notes, so the result has to gain .txt to name the existing file.
    typeName(QStringLiteral("notes"));
    GetFileFromBrowser(folder, QString(), ftText, file);
    EXPECT_EQ(file, root + QStringLiteral("/docs/notes.txt"));
}

TEST_F(FilePickingTest, AMissingFolderAsksAndCancelShowsNoBrowser)
{
    QString folder = root + QStringLiteral("/missing/deeper");
    // Starts with a stale value to show that a cancelled pick empties the result rather than
    // leaving it alone.
    QString file = QStringLiteral("old");
    D.Messages.Answer(QStringLiteral("Cancel"));
    GetFileFromBrowser(folder, QString(), ftText, file);
    EXPECT_TRUE(file.isEmpty());
    EXPECT_EQ(D.Script.Shown(), 0);
    ASSERT_EQ(D.Messages.Shown(), 1);
    EXPECT_EQ(D.Messages.Last(), QStringLiteral("Directory not found\r\n") + folder + QStringLiteral("\r\nCreate?"));

    // No: the browser opens without a start folder.
    D.Messages.Answer(QStringLiteral("No"));
    D.Script.Then([](QDialog *d) { EXPECT_TRUE(qobject_cast<TFileBrowser *>(d)->TheStartPath.isEmpty()); },
                  QStringLiteral("Cancel"));
    // Kept aside because answering No empties folder, and the last part needs the same path again.
    const QString missing = folder;
    GetFileFromBrowser(folder, QString(), ftText, file);
    EXPECT_TRUE(file.isEmpty());
    EXPECT_TRUE(folder.isEmpty());
    EXPECT_FALSE(QDir(missing).exists());

    // Yes: every missing level is made.
    folder = missing;
    D.Messages.Answer(QStringLiteral("Yes"));
    // Neither missing nor deeper existed, so the browser can start here only if both levels were
    // made before it opened.
    D.Script.Then([missing](QDialog *d) { EXPECT_EQ(qobject_cast<TFileBrowser *>(d)->Folder(), missing); },
                  QStringLiteral("Cancel"));
    GetFileFromBrowser(folder, QString(), ftText, file);
    EXPECT_TRUE(QDir(missing).exists());
    EXPECT_EQ(folder, missing);
}

TEST_F(FilePickingTest, SavingACollectionForcesTheKnoExtension)
{
    // One name has no extension and the other a wrong one. The first gains .Kno and the second has
    // .txt replaced, so both rounds end at backup.Kno.
    for (const QString &typed : {QStringLiteral("backup"), QStringLiteral("backup.txt")}) {
        QString file;
        typeName(root + QStringLiteral("/docs/") + typed);
        GetDefaultFolder(QString(), false, file);
        EXPECT_EQ(file, root + QStringLiteral("/docs/backup.Kno")) << typed.toStdString();
    }
    // The dot in b.c belongs to a folder, so the extension is added after name and the folder
    // stays as it is.
    EXPECT_EQ(ForceKnoExtension(QStringLiteral("/a/b.c/name")), QStringLiteral("/a/b.c/name.Kno"));
}

TEST_F(FilePickingTest, MultipleFilesRememberTheirFolderAndCancelChangesNothing)
{
    QStringList list;
    D.Script.Click(QStringLiteral("Cancel"));
    EXPECT_FALSE(GetMultiFiles(root + QStringLiteral("/docs"), rtText, &list));
    // A cancelled pick must not move the remembered folder; only the accepted one below does.
    EXPECT_TRUE(S.Collection.Folders.value(QStringLiteral("TextPath")).isEmpty());

    D.Script.Then(
        [](QDialog *d) {
            auto *b = qobject_cast<TFileBrowser *>(d);
            EXPECT_TRUE(b->SelectFile(QStringLiteral("b.txt")));
            // Selects everything listed, yet picture.png is absent from the result because the
            // rtText filter keeps it out of the list.
            b->FileBox->selectAll();
        },
        QStringLiteral("OK"));
    EXPECT_TRUE(GetMultiFiles(root + QStringLiteral("/docs"), rtText, &list));
    EXPECT_EQ(list, QStringList({root + "/docs/b.txt", root + "/docs/notes.txt"}));
    EXPECT_EQ(S.Collection.Folders.value(QStringLiteral("TextPath")), root + QStringLiteral("/docs"));

    // A null list is refused with a message and false, so no dialog step is queued for this call.
    EXPECT_FALSE(GetMultiFiles(root, rtText, nullptr));
    EXPECT_EQ(D.Messages.Last(), QStringLiteral("ReturnList=nil at GetMultiFiles"));
}

TEST_F(FilePickingTest, RegistryFilesStartInTheRememberedFolderAndMoveIt)
{
    S.Collection.Folders[QStringLiteral("TextPath")] = root + QStringLiteral("/docs");
    QString result;
    D.Script.Then(
        [this](QDialog *d) {
            auto *b = qobject_cast<TFileBrowser *>(d);
            EXPECT_EQ(b->Folder(), root + QStringLiteral("/docs"));
            // A full path typed here overrides the start folder. The file does not exist, and with
            // false as the third argument it is accepted all the same.
            b->FileNameEdit->setText(root + QStringLiteral("/docs/sub/new.txt"));
        },
        QStringLiteral("OK"));
    BrowseForRegistryFile(QStringLiteral("new.txt"), rtText, false, result);
    EXPECT_EQ(result, root + QStringLiteral("/docs/sub/new.txt"));
    // The remembered folder follows the accepted file, from docs to docs/sub.
    EXPECT_EQ(S.Collection.Folders.value(QStringLiteral("TextPath")), root + QStringLiteral("/docs/sub"));
}

TEST_F(FilePickingTest, SavingASubsetElsewhereAsksAndAddsTheExtension)
{
    S.Collection.SubsetFolder = root + QStringLiteral("/docs");
    QString file;
    typeName(root + QStringLiteral("/docs/sub/learn"));
    D.Messages.Answer(QStringLiteral("No"));
    GetSubsetFile(false, file);
    EXPECT_EQ(file, root + QStringLiteral("/docs/sub/learn.sub"));
    ASSERT_EQ(D.Messages.Shown(), 1);
    EXPECT_EQ(D.Messages.Last(), QStringLiteral("Do you want to change the default subset path?\r\nCurrent: ") +
                                     root + QStringLiteral("/docs\r\nNew: ") + root + QStringLiteral("/docs/sub"));
    // No keeps docs as the default folder, although the file itself still goes to docs/sub.
    EXPECT_EQ(S.Collection.Folders.value(SubsetFolderField), root + QStringLiteral("/docs"));

    // Opening one elsewhere moves the folder without a question.
    make(QStringLiteral("docs/sub/old.sub"), "1234");
    typeName(root + QStringLiteral("/docs/sub/old.sub"));
    GetSubsetFile(true, file);
    EXPECT_EQ(file, root + QStringLiteral("/docs/sub/old.sub"));
    // The count runs from the start of the test, so staying at 1 shows that the second call asked
    // nothing.
    EXPECT_EQ(D.Messages.Shown(), 1);
    EXPECT_EQ(S.Collection.Folders.value(SubsetFolderField), root + QStringLiteral("/docs/sub"));
}

TEST_F(FilePickingTest, ConfirmSubsetFolderKeepsTheSpellingOfFolders)
{
    S.Collection.Folders[SubsetFolderField] = root + QStringLiteral("/Subsets/");
    QString folder;
    ConfirmSubsetFolder(QString(), folder);
    EXPECT_EQ(folder, root + QStringLiteral("/Subsets"));
    // Differs from the remembered folder only in case, so it counts as the same one and raises no
    // question, but the new spelling is returned.
    ConfirmSubsetFolder(root + QStringLiteral("/SUBSETS/a.sub"), folder);
    EXPECT_EQ(folder, root + QStringLiteral("/SUBSETS"));
    EXPECT_EQ(D.Messages.Shown(), 0);
    // Other is a different folder, so this call needs an answer ready; Yes makes it the result.
    D.Messages.Answer(QStringLiteral("Yes"));
    ConfirmSubsetFolder(root + QStringLiteral("/Other/a.sub"), folder);
    EXPECT_EQ(folder, root + QStringLiteral("/Other"));
}

TEST_F(FilePickingTest, TextFilesPickedForTheShellAndTheTextRegistry)
{
    TRecordingLauncher launcher;
    // The recorder is a local variable, so the previous launcher is kept here and must be put back
    // before the recorder goes away.
    TShellLauncher *old = SetShellLauncher(&launcher);
    D.Script.Then([](QDialog *d) { qobject_cast<TFileBrowser *>(d)->SelectFile(QStringLiteral("b.txt")); },
                  QStringLiteral("OK"));
    OpenTextFileFromBrowser(root + QStringLiteral("/docs"));
    ASSERT_EQ(launcher.Opened.size(), 1);
    EXPECT_EQ(launcher.Opened.first().toLocalFile(), root + QStringLiteral("/docs/b.txt"));
    D.Script.Click(QStringLiteral("Cancel"));
    OpenTextFileFromBrowser(root + QStringLiteral("/docs"));
    EXPECT_EQ(launcher.Opened.size(), 1);
    SetShellLauncher(old);

    D.Script.Then([](QDialog *d) { qobject_cast<TFileBrowser *>(d)->SelectFile(QStringLiteral("notes.txt")); },
                  QStringLiteral("OK"));
    EXPECT_EQ(GetTextFileName(root + QStringLiteral("/docs")), root + QStringLiteral("/docs/notes.txt"));
    // Picking a text file by name also remembers its folder under TextPath.
    EXPECT_EQ(S.Collection.Folders.value(QStringLiteral("TextPath")), root + QStringLiteral("/docs"));
}

} // namespace
