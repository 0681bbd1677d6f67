/*
 * Drives a real file browser window over a small temporary folder tree and checks what it lists,
 * previews, plays, deletes, renames and hands back as its result. The fixture writes the tree
 * first, and its open() helper sets kind, mask and start folder before showing the window, so the
 * first listing and preview exist when it returns. Tests then act through the window's public
 * widgets and methods and read the outcome from those widgets, from the disk or from recorded
 * messages and calls. Answers to questions are queued before the call that asks them. Layout and
 * player-button rules are tested as plain functions, without a window.
 */
#include "core/files/FileBrowser.h"

#include "core/text/DateText.h"
#include "core/files/Files.h"
#include "core/Shell.h"
#include "core/Messages.h"

#include "core/DialogScript.h"
#include "support/ServiceDoubles.h"
#include "support/TestPrinters.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaPlayer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QVideoWidget>
#include <QPlainTextEdit>
#include <QUrl>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class FileBrowserTest : public ::testing::Test {
protected:
    // Writes the tree the expected lists are spelled out from: four visible files in root, one
    // hidden file, two visible subfolders and one hidden one. Another file here would change
    // expected names, counts and byte totals in many tests.
    FileBrowserTest()
    {
        // Must come before the first make(), which builds its path from root.
        root = tmp.path();
        make(QStringLiteral("a.txt"), "alpha text");
        make(QStringLiteral("b.TXT"), "bravo");
        make(QStringLiteral("page.htm"), "<p>page</p>");
        make(QStringLiteral(".hidden.txt"), "secret");
        // The extension says picture but the bytes do not, so the picture kind lists this file
        // while decoding it fails.
        make(QStringLiteral("c.png"), "not a picture");
        make(QStringLiteral("sub1/x.txt"), "x");
        QDir(root).mkpath(QStringLiteral("sub2"));
        QDir(root).mkpath(QStringLiteral(".cache"));
    }
    // Creates missing parent folders first, so name may hold a subfolder, as "sub1/x.txt" does. An
    // existing file is emptied before the write. The data is flushed when f is destroyed on
    // return, so a browser opened afterwards reads the whole file.
    QString make(const QString &name, const QByteArray &data)
    {
        const QString path = root + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // EXPECT is used because ASSERT contains a plain return, which does not compile in a
        // function that returns a value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    // A browser shown in root (or start) for a kind.
    TFileBrowser &open(TQVFileType kind, const QString &start = QString())
    {
        browser = std::make_unique<TFileBrowser>();
        // Kind, mask and start path are in place before show(), since tests check the list right
        // after open() returns.
        browser->FileType = kind;
        browser->SetFilter(FileTypeFilter(kind));
        browser->TheStartPath = start.isEmpty() ? root : start;
        browser->show();
        return *browser;
    }
    // Takes the full path from the item's user data instead of its visible text, so the checks do
    // not depend on how the list draws a folder.
    QStringList dirPaths() const
    {
        QStringList paths;
        for (int i = 0; i < browser->DirBox->count(); ++i)
            paths << browser->DirBox->item(i)->data(Qt::UserRole).toString();
        return paths;
    }

    TServiceDoubles S;
    TDialogScript D;
    QTemporaryDir tmp;
    QString root;
    // Declared last and therefore destroyed first, while the temporary folder and the other
    // members still exist.
    std::unique_ptr<TFileBrowser> browser;
};

TEST_F(FileBrowserTest, ListsAFolderTreeByTheKindsMask)
{
    TFileBrowser &b = open(ftText);
    // The global pointer is set to the live window; the end of this test checks that it is null
    // again after destruction.
    EXPECT_EQ(FileBrowser, &b);
    EXPECT_EQ(b.windowTitle(), QStringLiteral("Text files"));
    // The text mask leaves out c.png, and the unchecked hidden box leaves out .hidden.txt. The
    // file b.TXT shows that an extension in capitals is listed too.
    EXPECT_EQ(b.FileNames(), QStringList({"a.txt", "b.TXT", "page.htm"}));
    EXPECT_EQ(b.CurrentFile, root + QStringLiteral("/a.txt"));
    EXPECT_EQ(b.FileNameEdit->text(), QStringLiteral("*.*"));
    // The folder list: the path down to the folder, then its subfolders.
    const QStringList dirs = dirPaths();
    EXPECT_EQ(dirs.first(), QStringLiteral("/"));
    // Cutting the list at root drops the folders above it, which depend on where the machine keeps
    // temporary files. What remains is root and its two visible subfolders.
    EXPECT_EQ(dirs.mid(dirs.indexOf(root)), QStringList({root, root + "/sub1", root + "/sub2"}));

    // Toggling the box must refresh both the file list and the folder list by itself; no
    // ChangeFolder call follows.
    b.HiddenBox->setChecked(true);
    EXPECT_EQ(b.FileNames(), QStringList({".hidden.txt", "a.txt", "b.TXT", "page.htm"}));
    EXPECT_TRUE(dirPaths().contains(root + QStringLiteral("/.cache")));
    // Folders that match the mask show in brackets.
    b.SetFilter(FileTypeFilter(ftAny));
    // Naming the folder already shown has it read again, now with the wider mask.
    b.ChangeFolder(root);
    // Folders come before files, and hidden names appear in both groups because the box is still
    // checked.
    EXPECT_EQ(b.FileNames(), QStringList({"[.cache]", "[sub1]", "[sub2]", ".hidden.txt", "a.txt", "b.TXT", "c.png",
                                          "page.htm"}));
    b.HiddenBox->setChecked(false);
    EXPECT_FALSE(dirPaths().contains(root + QStringLiteral("/.cache")));

    b.ChangeFolder(root + QStringLiteral("/sub1"));
    EXPECT_EQ(b.Folder(), root + QStringLiteral("/sub1"));
    EXPECT_EQ(b.FileNames(), QStringList({"x.txt"}));
    // Destroyed here instead of by the fixture so that the null check can follow. The reference b
    // must not be used after this.
    browser.reset();
    EXPECT_EQ(FileBrowser, nullptr);
}

TEST_F(FileBrowserTest, AMissingStartFolderOpensItsParent)
{
    TFileBrowser &b = open(ftAny, root + QStringLiteral("/gone"));
    EXPECT_EQ(b.Folder(), root);
    // Hidden names are off here and no bracketed folder is expected, unlike the longer list in the
    // test above.
    EXPECT_EQ(b.FileNames(), QStringList({"a.txt", "b.TXT", "c.png", "page.htm"}));
}

TEST_F(FileBrowserTest, PreviewsATextFileAndWarnsAboutALargeOne)
{
    TFileBrowser &b = open(ftText);
    // The tests use isHidden(), which reads the widget's own flag, whereas isVisible() would also
    // depend on its parents.
    EXPECT_FALSE(b.FBrowseEdit->isHidden());
    // No file was selected by the test: opening the folder makes the first one current and
    // previews it.
    EXPECT_EQ(b.FBrowseEdit->toPlainText(), QStringLiteral("alpha text"));
    // The start and the end of the status text are checked; what stands between them is left open.
    EXPECT_TRUE(b.StatusBar->text().startsWith(QStringLiteral(" a.txt, ")));
    EXPECT_TRUE(b.StatusBar->text().endsWith(QStringLiteral(", ") + FileSizeDescription(root + "/a.txt")));
    // Guards the check above, which would pass on a bare comma and space if the size text were
    // empty.
    EXPECT_FALSE(FileSizeDescription(root + "/a.txt").isEmpty());
    EXPECT_EQ(b.windowTitle(), QStringLiteral("Text files"));

    // 100000 bytes is more than the automatic preview accepts, so selecting the file shows a
    // warning in place of its content.
    const QString big = make(QStringLiteral("big.txt"), QByteArray(100000, 'z'));
    // The file was made after the folder was listed, so the list has to be read again before it
    // can be selected.
    b.ChangeFolder(root);
    ASSERT_TRUE(b.SelectFile(QStringLiteral("big.txt")));
    EXPECT_EQ(b.windowTitle(), big);
    EXPECT_TRUE(b.FBrowseEdit->toPlainText().startsWith(QStringLiteral("Warning! File too large to preview!\nFile: ") +
                                                        big + QStringLiteral("\nSize: ")));
    EXPECT_TRUE(b.FBrowseEdit->toPlainText().endsWith(QStringLiteral("Press F5 to preview\nPress F3 to open")));
    // With the larger limit the same call loads all 100000 characters and replaces the warning.
    b.LoadTextPreview(TFileBrowser::FullPreviewLimit);
    EXPECT_EQ(b.FBrowseEdit->toPlainText(), QString(100000, QLatin1Char('z')));
    // The size warning belongs in the preview text; it must not raise a message box.
    EXPECT_EQ(D.Messages.Shown(), 0);
}

TEST_F(FileBrowserTest, PreviewsAPictureThroughTheMediaHelpersOrItself)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(root + QStringLiteral("/red.png")));

    // The media helpers cannot show it: the browser reads it itself.
    S.Media.Result = false;
    TFileBrowser &b = open(ftImage);
    ASSERT_TRUE(b.SelectFile(QStringLiteral("red.png")));
    EXPECT_FALSE(b.Image1->isHidden());
    EXPECT_FALSE(b.Image1->pixmap().isNull());
    EXPECT_TRUE(b.StretchChk->isEnabled());
    EXPECT_TRUE(b.StatusBar->text().startsWith(QStringLiteral(" red.png, ")));
    // Width by height, as given to the QImage at the top of the test.
    EXPECT_TRUE(b.StatusBar->text().endsWith(QStringLiteral(", 3x2")));
    // The helpers are asked first even though they fail; the browser's own reader is the fallback.
    EXPECT_EQ(S.Media.Calls.last().source, root + QStringLiteral("/red.png"));

    // A file that is no picture is reported.
    ASSERT_TRUE(b.SelectFile(QStringLiteral("c.png")));
    // Both ways of showing the file have failed by now, and that is when the message appears.
    EXPECT_EQ(D.Messages.Last(), QStringLiteral("Could not load file:\r\n") + root + QStringLiteral("/c.png"));

    // When the media helpers show it, the browser leaves it to them.
    S.Media.Result = true;
    S.Media.Calls.clear();
    // The count is compared because the last message would still be the earlier failure text.
    const int shown = D.Messages.Shown();
    // c.png is already the selected file, yet selecting it again must run its preview again, and
    // just once.
    ASSERT_TRUE(b.SelectFile(QStringLiteral("c.png")));
    ASSERT_EQ(S.Media.Calls.size(), 1);
    EXPECT_EQ(S.Media.Calls.first().name, QStringLiteral("LoadImageFile"));
    EXPECT_EQ(D.Messages.Shown(), shown);

    // Other kinds turn Stretch off.
    b.SetFilter(FileTypeFilter(ftAny));
    b.ChangeFolder(root);
    ASSERT_TRUE(b.SelectFile(QStringLiteral("a.txt")));
    EXPECT_FALSE(b.StretchChk->isEnabled());
    EXPECT_TRUE(b.Image1->isHidden());
}

TEST_F(FileBrowserTest, ACollectionIsPreviewedByTheCollectionAndMayDisableOK)
{
    make(QStringLiteral("coll.kno"), "header");
    // Has to be set before open(): coll.kno is the one file that matches, so opening previews it
    // at once.
    S.Collection.PreviewUnusable = true;
    TFileBrowser &b = open(ftKNO);
    // The list holds a single entry, so opening the folder must not preview the collection twice.
    EXPECT_EQ(S.Collection.Previewed, QStringList({root + QStringLiteral("/coll.kno")}));
    EXPECT_EQ(b.FBrowseEdit->toPlainText(), S.Collection.PreviewText);
    EXPECT_FALSE(b.OK->isEnabled());
}

TEST_F(FileBrowserTest, DeletingAFileAsksFirst)
{
    TFileBrowser &b = open(ftText);
    ASSERT_TRUE(b.SelectFile(QStringLiteral("b.TXT")));
    const QString file = root + QStringLiteral("/b.TXT");

    // Queued before the call, since DeleteSelectedFiles() asks and waits for the answer inside
    // itself.
    D.Messages.Answer(QStringLiteral("No"));
    b.DeleteSelectedFiles();
    EXPECT_EQ(D.Messages.Last(), QStringLiteral("Delete file:\r\n") + file);
    EXPECT_TRUE(QFile::exists(file));

    D.Messages.Answer(QStringLiteral("Yes"));
    b.DeleteSelectedFiles();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(b.FileNames(), QStringList({"a.txt", "page.htm"}));
    // b.TXT stood at index 1 of three files; once it is gone, index 1 holds page.htm, which
    // becomes current.
    EXPECT_EQ(b.CurrentFile, root + QStringLiteral("/page.htm")); // the same position

    // Several files: one question, No keeps them all.
    b.FileBox->selectAll();
    D.Messages.Answer(QStringLiteral("No"));
    b.DeleteSelectedFiles();
    EXPECT_EQ(D.Messages.Last(), QStringLiteral("Delete 2 selected files?"));
    EXPECT_EQ(b.FileNames().size(), 2);

    // With nothing selected there is no question to answer, just a message, so no answer is
    // queued.
    b.FileBox->clearSelection();
    b.DeleteSelectedFiles();
    EXPECT_EQ(D.Messages.Last(), QStringLiteral("No file selected"));
}

TEST_F(FileBrowserTest, DeletingTheCollectionsFoldersIsRefused)
{
    S.OpenCollection();
    const QString collectionFolder = S.Collection.Path;
    // The folder must really exist, or the check after the refusal would prove nothing.
    QDir().mkpath(collectionFolder + QStringLiteral("/info"));
    TFileBrowser &b = open(ftAny);
    b.DeleteFolder(collectionFolder + QStringLiteral("/info"));
    // The refusal names both paths. The collection's path has no extension, so the same string
    // serves as its folder and, with the extension added, as its file.
    EXPECT_EQ(D.Messages.Last(), QStringLiteral("Cannot delete directories of the current collection\r\n"
                                                "   Collection=") +
                                     collectionFolder + QStringLiteral(".Kno\r\n   Directory=") + collectionFolder +
                                     QStringLiteral("/info"));
    EXPECT_TRUE(QDir(collectionFolder + QStringLiteral("/info")).exists());

    // Another folder goes after its own question; the browser leaves it first.
    b.ChangeFolder(root + QStringLiteral("/sub1"));
    D.Messages.Answer(QStringLiteral("Yes"));
    b.DeleteFolder(root + QStringLiteral("/sub1"));
    EXPECT_FALSE(QDir(root + QStringLiteral("/sub1")).exists());
    EXPECT_EQ(b.Folder(), root);
}

TEST_F(FileBrowserTest, TheNameFieldFiltersOpensFoldersAndAcceptsNames)
{
    TFileBrowser &b = open(ftAny);
    b.FileNameEdit->setText(QStringLiteral("*.png"));
    // AcceptCheck() returns false whenever the text was used up by the window, as a mask or as a
    // folder to enter. It returns true once TheResult holds a full path and the window may close.
    EXPECT_FALSE(b.AcceptCheck());
    EXPECT_EQ(b.FileNames(), QStringList({"c.png"}));

    b.FileNameEdit->setText(QStringLiteral("sub2"));
    EXPECT_FALSE(b.AcceptCheck());
    EXPECT_EQ(b.Folder(), root + QStringLiteral("/sub2"));
    // Taken relative to the current folder, sub2, which leads back to root.
    b.FileNameEdit->setText(QStringLiteral(".."));
    EXPECT_FALSE(b.AcceptCheck());
    EXPECT_EQ(b.Folder(), root);

    // Opening: a missing file keeps the window open.
    b.FileNameEdit->setText(QStringLiteral("nothing"));
    EXPECT_FALSE(b.AcceptCheck());
    // Saving: the default extension is added.
    b.FileMustExist = false;
    b.TheDefaultExt = QStringLiteral("sub");
    b.FileNameEdit->setText(QStringLiteral("nothing"));
    EXPECT_TRUE(b.AcceptCheck());
    // The typed name has no extension, so a dot and the default one are appended.
    EXPECT_EQ(b.TheResult, root + QStringLiteral("/nothing.sub"));

    // A folder that does not exist is made after the question.
    D.Messages.Answer(QStringLiteral("Yes"));
    // A relative name with folders in it is resolved against the current folder. It already has an
    // extension, so "sub" is not added.
    b.FileNameEdit->setText(QStringLiteral("new/dir/file.txt"));
    EXPECT_TRUE(b.AcceptCheck());
    // The question names the missing folder without the file name.
    EXPECT_EQ(D.Messages.Last(), QStringLiteral("Cannot find folder:\r\n") + root +
                                     QStringLiteral("/new/dir\r\n\r\nCreate?"));
    EXPECT_EQ(b.TheResult, root + QStringLiteral("/new/dir/file.txt"));
}

TEST(FileBrowserLayout, PanelsGiveWayAsTheWindowShrinks)
{
    // Arguments are width, height and whether the preview is on. At height 320 the option panel
    // and the status bar are gone while the top and bottom panels stay; the calls below show the
    // top panel gone at 300 and the bottom one at 220.
    const TFileBrowserLayout low = FileBrowserLayout(600, 320, true);
    EXPECT_TRUE(low.TopPanel);
    EXPECT_TRUE(low.BottomPanel);
    EXPECT_FALSE(low.OptionPanel);
    EXPECT_FALSE(low.StatusBar);
    EXPECT_TRUE(low.TypeLabels);

    // Height 500 leaves room for all four panels; the small width costs the type labels alone.
    const TFileBrowserLayout narrow = FileBrowserLayout(380, 500, true);
    EXPECT_TRUE(narrow.StatusBar && narrow.OptionPanel && narrow.TopPanel && narrow.BottomPanel);
    EXPECT_FALSE(narrow.TypeLabels);
    EXPECT_FALSE(FileBrowserLayout(800, 220, true).BottomPanel);
    EXPECT_FALSE(FileBrowserLayout(800, 300, true).TopPanel);
    EXPECT_TRUE(FileBrowserLayout(800, 351, true).OptionPanel);

    // The file list: 35% of the width with the preview, 60% without, at least
    // 240 pixels; the folder list 31% or 40%.
    EXPECT_EQ(FileBrowserLayout(1000, 500, true).FileListWidth, 350);
    EXPECT_EQ(FileBrowserLayout(1000, 500, false).FileListWidth, 600);
    // 35% of 500 would be 175, so the lower limit of 240 applies.
    EXPECT_EQ(FileBrowserLayout(500, 500, true).FileListWidth, 240);
    EXPECT_EQ(FileBrowserLayout(1000, 500, true).FolderListWidth, 310);
    EXPECT_EQ(FileBrowserLayout(1000, 500, false).FolderListWidth, 400);
}

TEST_F(FileBrowserTest, TheWindowFollowsItsLayout)
{
    TFileBrowser &b = open(ftAny);
    b.resize(900, 600);
    // Called directly so that the checks do not depend on when the resize event is handled.
    b.ArrangeControls();
    EXPECT_FALSE(b.StatusBar->isHidden());
    EXPECT_FALSE(b.FileNameLabel->isHidden());
    b.PreviewBox->setChecked(false);
    EXPECT_TRUE(b.ScrollBox1->isHidden());
}

TEST_F(FileBrowserTest, RenamingAFileAsksForTheNewName)
{
    TFileBrowser &b = open(ftText);
    ASSERT_TRUE(b.SelectFile(QStringLiteral("b.TXT")));
    // The step is stored before the rename starts, because the name dialog opens inside
    // RenameSelectedFile() and has to be filled in and closed from there.
    D.Script.Then(
        [](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Change filename"));
            auto *memo = d->findChild<QPlainTextEdit *>();
            // A failed ASSERT leaves this lambda and not the test, but it still prevents use of a
            // null pointer.
            ASSERT_NE(memo, nullptr);
            EXPECT_EQ(memo->toPlainText(), QStringLiteral("b.TXT"));
            memo->setPlainText(QStringLiteral("renamed.txt"));
        },
        QStringLiteral("OK"));
    b.RenameSelectedFile();
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/renamed.txt")));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/b.TXT")));
    EXPECT_EQ(b.FileNames(), QStringList({"a.txt", "page.htm", "renamed.txt"}));

    // A name that leaves the folder is refused.
    ASSERT_TRUE(b.SelectFile(QStringLiteral("a.txt")));
    // This would move the file one level up instead of renaming it, so it is refused and the file
    // stays where it is.
    D.Script.Then([](QDialog *d) { d->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("../a.txt")); },
                  QStringLiteral("OK"));
    b.RenameSelectedFile();
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/a.txt")));
    EXPECT_TRUE(D.Messages.Last().startsWith(QStringLiteral("Cannot rename to: ")));

    // The open collection is renamed only through the main window's command.
    S.OpenCollection();
    const QString kno = S.Collection.Path + QStringLiteral(".kno");
    // The unnamed QFile is closed and destroyed at the end of the statement, which leaves an empty
    // file for the browser to list.
    QFile(kno).open(QIODevice::WriteOnly);
    b.SetFilter(FileTypeFilter(ftKNO));
    b.ChangeFolder(FolderOfFile(kno));
    ASSERT_TRUE(b.SelectFile(QStringLiteral("mycoll.kno")));
    // No dialog step is stored for this call: the refusal comes before a new name is asked for.
    b.RenameSelectedFile();
    EXPECT_EQ(D.Messages.Last(),
              QStringLiteral("To rename currently used collection use File : Tools : Rename collection"));
}

TEST_F(FileBrowserTest, ViewAndEditOpenTheFileThroughTheDesktop)
{
    TRecordingLauncher launcher;
    // The launcher is a global setting. The old one is kept so that it can be put back before the
    // local object goes out of scope.
    TShellLauncher *old = SetShellLauncher(&launcher);
    TFileBrowser &b = open(ftText);
    ASSERT_TRUE(b.SelectFile(QStringLiteral("page.htm")));
    b.ViewClick();
    b.EditClick();
    // Restored ahead of the size check below, which leaves the test at once if it fails.
    SetShellLauncher(old);
    ASSERT_EQ(launcher.Opened.size(), 2);
    EXPECT_EQ(launcher.Opened[0].toLocalFile(), root + QStringLiteral("/page.htm"));
    EXPECT_EQ(launcher.Opened[1].toLocalFile(), root + QStringLiteral("/page.htm"));
    EXPECT_EQ(D.Messages.Shown(), 0);
}

TEST_F(FileBrowserTest, SeveralSelectedFilesAreCountedAndHintsShowWhileTheButtonIsDown)
{
    // The open() helper is not used because many-file import has to be switched on before the
    // window is shown.
    browser = std::make_unique<TFileBrowser>();
    browser->CanImportManyFiles = true;
    browser->TheStartPath = root;
    browser->SetFilter(FileTypeFilter(ftText));
    browser->show();
    TFileBrowser &b = *browser;
    b.FileBox->selectAll();
    EXPECT_EQ(b.windowTitle(), QStringLiteral("Import 3 selected files"));
    // The sizes of a.txt, b.TXT and page.htm as the constructor wrote them, 26 bytes together.
    EXPECT_EQ(b.StatusBar->text(), QStringLiteral(" Selected: 3 files, ") + FormatByteSize(10 + 5 + 11));

    QTest::mousePress(b.PlayBtn, Qt::LeftButton);
    EXPECT_EQ(b.StatusBar->text(), QStringLiteral(" Play file..."));
    QTest::mouseRelease(b.PlayBtn, Qt::LeftButton);
    // Releasing the button brings the selection text back instead of leaving the hint or an empty
    // bar.
    EXPECT_EQ(b.StatusBar->text(), QStringLiteral(" Selected: 3 files, ") + FormatByteSize(10 + 5 + 11));
}

TEST_F(FileBrowserTest, CollectionFilesAreDeletedAndRenamedByTheMainWindow)
{
    make(QStringLiteral("other.kno"), "header");
    S.Collection.PreviewUnusable = false;
    TFileBrowser &b = open(ftKNO);
    ASSERT_TRUE(b.SelectFile(QStringLiteral("other.kno")));
    b.DeleteSelectedFiles();
    // The path is handed to the main window. The rename below goes on with the same file without
    // selecting it again.
    EXPECT_EQ(S.MainWindow.DeletedCollections, QStringList({root + QStringLiteral("/other.kno")}));
    // This answers the browser's own question; the main window receives the path after a Yes.
    D.Messages.Answer(QStringLiteral("Yes"));
    b.RenameSelectedFile();
    EXPECT_EQ(D.Messages.Last(),
              QStringLiteral("Do you want to rename the collection:\r\nCollection: ") + root + QStringLiteral("/other.kno"));
    EXPECT_EQ(S.MainWindow.RenamedCollections, QStringList({root + QStringLiteral("/other.kno")}));
}

TEST_F(FileBrowserTest, TheSearchFiltersByPartOfTheNameOrOpensAFolder)
{
    TFileBrowser &b = open(ftAny);
    b.SearchEdit->setText(QStringLiteral("AG"));
    b.FindClick();
    // Plain text is wrapped in asterisks to match anywhere in the name. The match ignores case, as
    // "AG" finds page.htm.
    EXPECT_EQ(b.Mask(), QStringLiteral("*AG*"));
    EXPECT_EQ(b.FileNames(), QStringList({"page.htm"}));
    EXPECT_EQ(b.CurrentFile, root + QStringLiteral("/page.htm"));

    // A path to an existing folder in the same field is opened and not turned into a mask.
    b.SearchEdit->setText(root + QStringLiteral("/sub1"));
    b.FindClick();
    EXPECT_EQ(b.Folder(), root + QStringLiteral("/sub1"));
}


TEST(FileBrowserPlayer, PlaysSoundsAndVideosWithButtonsFollowingTheState)
{
    const struct {
        TQVFileType kind;
        bool plays;
    } kinds[] = {{ftKNO, false},   {ftText, false}, {ftXML, false},    {ftImage, false},
                 {ftSound, true},  {ftVideo, true}, {ftSubset, false}, {ftAny, false}};
    for (const auto &k : kinds)
        EXPECT_EQ(PlaysInBrowser(k.kind), k.plays) << int(k.kind);

    // Paused enables neither button, so the two flags are not simply opposites of each other.
    const struct {
        QMediaPlayer::PlaybackState state;
        bool play, stop;
    } states[] = {{QMediaPlayer::StoppedState, true, false},
                  {QMediaPlayer::PlayingState, false, true},
                  {QMediaPlayer::PausedState, false, false}};
    for (const auto &s : states) {
        const TPlayerButtons buttons = PlayerButtonStates(s.state);
        EXPECT_EQ(buttons.Play, s.play) << int(s.state);
        EXPECT_EQ(buttons.Stop, s.stop) << int(s.state);
    }
}

// A short silent PCM sound: 8 kHz, 8 bits, mono.
QByteArray silentWave(int samples)
{
    QByteArray data;
    // Numbers in a WAV file are little-endian. Shifting writes the low byte first on any machine:
    // 8000 is 0x1F40 and becomes 40 1F 00 00.
    auto put32 = [&data](quint32 v) {
        for (int i = 0; i < 4; ++i)
            data.append(char((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&data](quint16 v) {
        data.append(char(v & 0xFF));
        data.append(char(v >> 8));
    };
    data.append("RIFF");
    // The size of all that follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for
    // the data chunk's header, then the samples.
    put32(36 + samples);
    data.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    // Bytes per second: 8000 samples of one byte on one channel, hence equal to the sample rate.
    put32(8000);
    put16(1);
    put16(8);
    data.append("data");
    put32(samples);
    // Eight-bit PCM is unsigned, so silence is the midpoint 0x80; zero would be the lowest level.
    data.append(QByteArray(samples, char(0x80)));
    return data;
}

TEST_F(FileBrowserTest, ASoundPlaysInThePreviewAndStopsWhenTheSelectionChanges)
{
    // 800 samples at 8 kHz last a tenth of a second.
    const QString sound = make(QStringLiteral("tone.wav"), silentWave(800));
    TFileBrowser &b = open(ftAny);
    EXPECT_EQ(b.MediaPlayer1, nullptr); // no player until a sound is previewed
    EXPECT_FALSE(b.PlayBtn->isEnabled());
    EXPECT_FALSE(b.StopBtn->isEnabled());

    ASSERT_TRUE(b.SelectFile(QStringLiteral("tone.wav")));
    ASSERT_NE(b.MediaPlayer1, nullptr);
    EXPECT_EQ(b.MediaPlayer1->source(), QUrl::fromLocalFile(sound));
    EXPECT_FALSE(b.MediaPanel->isHidden());
    EXPECT_TRUE(b.VideoView->isHidden());
    // Whatever this machine's sound output allows, the buttons follow the
    // player's state.
    const TPlayerButtons now = PlayerButtonStates(b.MediaPlayer1->playbackState());
    EXPECT_EQ(b.PlayBtn->isEnabled(), now.Play);
    EXPECT_EQ(b.StopBtn->isEnabled(), now.Stop);

    // Brings the player to a known state, so the checks after it can name exact values on any
    // machine.
    b.StopClick();
    EXPECT_EQ(b.MediaPlayer1->playbackState(), QMediaPlayer::StoppedState);
    EXPECT_TRUE(b.PlayBtn->isEnabled());
    EXPECT_FALSE(b.StopBtn->isEnabled());
    EXPECT_FALSE(b.MediaTimer->isActive());
    EXPECT_EQ(b.ProgressBar->value(), 0);
    // A timer tick that arrives after the stop must leave the buttons as they are.
    b.MediaTimerTimer();
    EXPECT_TRUE(b.PlayBtn->isEnabled());
    EXPECT_FALSE(b.StopBtn->isEnabled());

    // Another kind of file closes the player.
    ASSERT_TRUE(b.SelectFile(QStringLiteral("a.txt")));
    // The player object is kept and just loses its source, so the pointer remains usable.
    EXPECT_TRUE(b.MediaPlayer1->source().isEmpty());
    EXPECT_TRUE(b.MediaPanel->isHidden());
    EXPECT_FALSE(b.MediaTimer->isActive());
    // A stopped player alone would enable Play; with no file loaded both buttons must be off.
    EXPECT_FALSE(b.PlayBtn->isEnabled());
    EXPECT_FALSE(b.StopBtn->isEnabled());
    b.PlayClick(); // nothing to play
    EXPECT_FALSE(b.MediaTimer->isActive());

    // So does turning the preview off.
    ASSERT_TRUE(b.SelectFile(QStringLiteral("tone.wav")));
    EXPECT_FALSE(b.MediaPlayer1->source().isEmpty());
    b.PreviewBox->setChecked(false);
    EXPECT_TRUE(b.MediaPlayer1->source().isEmpty());
    // Switched on again, or the next selection would not load the sound.
    b.PreviewBox->setChecked(true);

    // Closing the window releases the file.
    ASSERT_TRUE(b.SelectFile(QStringLiteral("tone.wav")));
    EXPECT_EQ(b.MediaPlayer1->source(), QUrl::fromLocalFile(sound));
    // Closes the window without destroying it, so the player can still be examined.
    b.reject();
    EXPECT_TRUE(b.MediaPlayer1->source().isEmpty());
    EXPECT_FALSE(b.MediaTimer->isActive());
}

TEST_F(FileBrowserTest, AVideoShowsInThePreviewAreaAndAFailedPlaybackIsReported)
{
    const QString video = make(QStringLiteral("clip.avi"), "not really a video");
    TFileBrowser &b = open(ftVideo);
    // clip.avi is the one match and is previewed on opening, so the player exists without a
    // selection by the test.
    ASSERT_NE(b.MediaPlayer1, nullptr);
    EXPECT_EQ(b.MediaPlayer1->source(), QUrl::fromLocalFile(video));
    EXPECT_FALSE(b.VideoView->isHidden());
    EXPECT_TRUE(b.StatusBar->text().startsWith(QStringLiteral(" clip.avi, ")));
    EXPECT_TRUE(b.StatusBar->text().endsWith(QStringLiteral(", 0x0"))); // no frame shown yet

    const int before = D.Messages.Shown();
    // Called directly, because whether and when the multimedia backend reports the bad file
    // depends on the machine.
    b.PlayerFailed(QStringLiteral("Could not open file"));
    EXPECT_EQ(D.Messages.Shown(), before + 1);
    EXPECT_EQ(D.Messages.Last(), QStringLiteral("Could not open file"));
    EXPECT_NE(b.MediaPlayer1->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_FALSE(b.MediaTimer->isActive());
    EXPECT_FALSE(b.StopBtn->isEnabled());
    EXPECT_TRUE(b.PlayBtn->isEnabled()); // the user may try again
}

} // namespace
