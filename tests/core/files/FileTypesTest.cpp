/*
 * Covers recognising a file's format from its first bytes and what follows from it: renaming the
 * file, taking in a copy under a fitting name, or installing it as a picture. Other tests cover
 * the questions asked before a large file is accepted or a broken image previewed, and the refusal
 * of documents that are not OLE files. FileTypesFiles supplies a temporary folder with helpers to
 * write and read files, and Pictures adds an open collection and a media double on top. Answers
 * and dialog steps are queued before the call that uses them, and message counts add up over a
 * whole test.
 */
#include "core/files/FileTypes.h"

#include "core/DialogScript.h"
#include "core/files/FileBrowser.h"

#include "core/files/Files.h"
#include "platform/ProgramFolder.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"
#include "support/TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// HTML is found in any case, but only if the word starts by position 14. Thirteen letters before
// it put it at 14 and give htm, while fourteen put it at 15 and give nothing. After the 21
// characters of the XML declaration and a bracket it starts at 23, which is too late.
TEST(FileTypes, SniffingByFirstBytes)
{
    // Rows with zero bytes inside pass a length, since a QByteArray made from a plain literal
    // stops at the first zero. Literals are split before AVI and Exif because A and E are hex
    // digits and would be read as part of the escape in front of them.
    const struct {
        QByteArray head;
        const char *format;
    } cases[] = {
        {"<html><body>", "htm"},
        {"\xEF\xBB\xBF<html lang=en>", "htm"}, // a byte-order mark first
        {" <HTML>", "htm"},
        {"<!doctype html>", "htm"},
        {"<?xml version='1.0'?><html", ""}, // HTML too far in
        {"xxxxxxxxxxxxxHTML", "htm"},        // position 14
        {"xxxxxxxxxxxxxxHTML", ""},          // position 15
        {QByteArray("RIFF\x24\x08\x00\x00WAVEfmt ", 16), "wav"},
        {QByteArray("RIFF\x24\x08\x00\x00" "AVI LIST", 16), "avi"},
        {QByteArray("RIFF\x24\x08\x00\x00WEBPVP8 ", 16), "mpg"}, // neither WAVE nor AVI
        {QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11), "jpg"},
        {QByteArray("\xFF\xD8\xFF\xE1\x00\x10" "Exif\x00", 11), "jpg"},
        {"GIF89a", "gif"},
        {"GIF89a<html>", "gif"}, // the later test wins
        {"\x89PNG\r\n\x1A\n", "png"},
        {"BM6\x00\x00", "bmp"},
        {"BMW is a car, not a picture", "bmp"},
        {"plain text", ""},
        {"GI", ""},
        {"", ""},
    };
    // Two bytes are enough for bmp, so text that begins with BM is reported as a picture too.
    // Input shorter than a signature, such as GI or nothing at all, gives an empty format.
    for (const auto &c : cases)
        EXPECT_EQ(SniffFormatOfBytes(c.head), QString::fromLatin1(c.format)) << c.head.toStdString();
}

class FileTypesFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QString Path(const QString &name) const { return FDir.path() + u'/' + name; }
    // Writes the file, replacing one of the same name, and returns its full path. The folder must
    // exist. EXPECT is used because ASSERT returns without a value and would not compile in a
    // function that returns a string.
    QString Make(const QString &name, const QByteArray &content) const
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return Path(name);
    }
    // A file that cannot be opened reads as empty, the same as an empty file, so comparing with
    // empty content does not prove that a file exists.
    static QByteArray Read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Lists only files directly in the temporary folder; subfolders and what they hold do not show
    // up.
    QStringList Entries() const { return QDir(FDir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir FDir;
};

// The length is 8 signature bytes plus 19 of text, and has to be changed together with the
// literal.
const QByteArray PngHead("\x89PNG\r\n\x1A\nrest of the picture", 27);
// Its fifth byte is zero, so without the length only four bytes would remain. The 16 are 6 header
// bytes, JFIF, a zero and 5 of text.
const QByteArray JpegHead("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00 rest", 16);

TEST_F(FileTypesFiles, SniffingCorrectsTheExtension)
{
    TMessageRecorder messages;
    // The content decides and the name follows. Here c.jpeg does become c.jpg, unlike in
    // RecognisedFileName, which keeps jpeg as another spelling.
    const struct {
        const char *name;
        QByteArray content;
        const char *result;
    } cases[] = {
        {"a.jpg", PngHead, "a.png"},
        {"b.JPG", JpegHead, "b.JPG"}, // the comparison ignores case
        {"c.jpeg", JpegHead, "c.jpg"},
        {"d.mp3", QByteArray("RIFF\x24\x08\x00\x00WAVEfmt ", 16), "d.wav"},
        {"e", PngHead, "e.png"},
        {"f.dat", "nothing to tell", "f.dat"},
    };
    for (const auto &c : cases) {
        QString file = Make(QString::fromLatin1(c.name), c.content);
        // The file is renamed on disk and the argument is updated to match, so the caller must go
        // on with the changed value.
        SniffFileFormat(file);
        EXPECT_EQ(file, Path(QString::fromLatin1(c.result))) << c.name;
        EXPECT_EQ(Read(file), c.content) << c.name;
    }
    // Exactly six names, so the files were renamed and no copy stayed behind under an old
    // extension.
    EXPECT_EQ(Entries(), (QStringList{"a.png", "b.JPG", "c.jpg", "d.wav", "e.png", "f.dat"}));
    EXPECT_EQ(messages.Shown(), 0);

    QString missing = Path(QStringLiteral("missing.jpg"));
    SniffFileFormat(missing);
    EXPECT_EQ(missing, Path(QStringLiteral("missing.jpg")));
}

TEST_F(FileTypesFiles, SniffingNeverReplacesAnExistingFile)
{
    TMessageRecorder messages;
    const QString other = Make(QStringLiteral("x.png"), "another picture");
    Make(QStringLiteral("x_2.png"), "and one more");
    QString file = Make(QStringLiteral("x.jpg"), PngHead);
    SniffFileFormat(file);
    // x.jpg should become x.png, which is taken, and so is x_2.png; the first free name is
    // x_3.png.
    EXPECT_EQ(file, Path(QStringLiteral("x_3.png")));
    EXPECT_EQ(Read(file), PngHead);
    EXPECT_EQ(Read(other), QByteArray("another picture"));
    EXPECT_EQ(Entries(), (QStringList{"x.png", "x_2.png", "x_3.png"}));
    ASSERT_EQ(messages.Shown(), 1);
    // The message names both the file that was in the way and the name used instead, so the user
    // can find the result.
    EXPECT_TRUE(messages.Last().contains(other + QStringLiteral(" already exists")));
    EXPECT_TRUE(messages.Last().contains(QStringLiteral("New name: ") + file));
}

TEST(FileTypes, TheCollectionsCopyIsNamedByTheContent)
{
    // A name stays as it is, case included, when its extension already fits the format or the
    // format is empty. Otherwise the extension is replaced, or added if there is none: in
    // /a.b/README the dot belongs to the folder, which gives /a.b/README.gif.
    const struct {
        const char *name, *format, *copy;
    } cases[] = {
        {"index.html", "htm", "index.html"}, // another spelling of htm
        {"page.HTM", "htm", "page.HTM"},
        {"photo.jpeg", "jpg", "photo.jpeg"}, // another spelling of jpg
        {"photo.JPG", "jpg", "photo.JPG"},
        {"scan.jpg", "png", "scan.png"},
        {"photo.jpeg", "gif", "photo.gif"},
        {"page.txt", "htm", "page.htm"},
        {"index.html", "bmp", "index.bmp"},
        {"/docs/README", "htm", "/docs/README.htm"},
        {"/a.b/README", "gif", "/a.b/README.gif"},
        {"bell.mp3", "wav", "bell.wav"},
        {"notes.txt", "", "notes.txt"},
        {"/docs/README", "", "/docs/README"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecognisedFileName(QString::fromLatin1(c.name), QString::fromLatin1(c.format)),
                  QString::fromLatin1(c.copy))
            << c.name << " " << c.format;
}

TEST(FileTypes, ExtensionTables)
{
    for (const char *ext : {"gif", "JPEG", "jpg", "Png", "bmp", "wmf", "ico", "tif", "TIFF"})
        EXPECT_TRUE(IsImageExtension(QString::fromLatin1(ext))) << ext;
    // The extension is passed without its dot and must match as a whole, so .jpg, jp and pngx all
    // fail.
    for (const char *ext : {"", "svg", "webp", ".jpg", "jp", "pngx"})
        EXPECT_FALSE(IsImageExtension(QString::fromLatin1(ext))) << ext;

    // Unlike the image check, this one takes a file name and finds the extension itself.
    for (const char *file : {"/a/help.hlp", "/a/b.Zip", "x.rar", "settings.INI", "a.log", "a.txt", "p.htm",
                             "p.html", "i.bmp", "i.jpg", "i.jpeg", "s.wav", "s.mp3", "v.mpeg", "v.mpg"})
        EXPECT_TRUE(IsCommonDocumentType(QString::fromLatin1(file))) << file;
    // Shortened endings such as x.ht and x.tx do not count, and neither does the .txt of a folder
    // in /a.txt/readme.
    for (const char *file : {"/a/README", "/a.txt/readme", "x.doc", "x.ht", "x.tx", "x.mp", "x."})
        EXPECT_FALSE(IsCommonDocumentType(QString::fromLatin1(file))) << file;
}

TEST_F(FileTypesFiles, ALearnersFileIsTakenInAsACopyUnderTheRecognisedName)
{
    TMessageRecorder messages;
    const QByteArray page("<!DOCTYPE html><html><body><img src=\"README_files/a.png\"></body></html>");
    const struct {
        const char *name;
        QByteArray content;
        const char *taken; // the name of the copy; empty: the file itself
    } cases[] = {
        {"index.html", "<html><body><a href=\"intro.html\">Intro</a></body></html>", ""},
        {"photo.jpeg", JpegHead, ""},
        {"scan.jpg", PngHead, "scan.png"},
        {"README", page, "README.htm"},
        {"notes.txt", "plain notes", ""},
    };
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("README_files"))));
    Make(QStringLiteral("README_files/a.png"), PngHead);
    // Only a path at this point; the folder is not made here.
    const QString stage = Path(QStringLiteral("stage"));
    for (const auto &c : cases)
        Make(QString::fromLatin1(c.name), c.content);
    // Taken once all the files are in place, so the comparison at the end shows any file added,
    // removed or renamed.
    const QStringList before = Entries();
    for (const auto &c : cases) {
        const QString file = Path(QString::fromLatin1(c.name));
        // Declared outside the block because it is checked after taken has been destroyed.
        QString copyFolder;
        {
            // The copy lives only as long as this object, so its path must not be used after the
            // block.
            const TRecognisedFile taken(file, stage);
            if (*c.taken == 0) {
                EXPECT_EQ(taken.File(), file) << c.name;
                continue;
            }
            const QFileInfo copy(taken.File());
            EXPECT_EQ(copy.fileName(), QString::fromLatin1(c.taken)) << c.name;
            // The copy's own folder lies below stage and is not stage itself, so removing it need
            // not touch anything else there.
            EXPECT_TRUE(copy.absolutePath().startsWith(stage + u'/')) << c.name;
            EXPECT_EQ(Read(taken.File()), c.content) << c.name;
            copyFolder = copy.absolutePath();
            // A page brings its parts folder along.
            if (c.content == page) {
                // The page's links are relative and its bytes unchanged, so the parts folder has
                // to sit beside README.htm under its old name for README_files/a.png to be found.
                EXPECT_EQ(Read(copyFolder + QStringLiteral("/README_files/a.png")), PngHead);
            }
        }
        EXPECT_FALSE(QFileInfo::exists(copyFolder)) << c.name;
    }
    // Every file of the learner's folder is there as it was, name for name.
    EXPECT_EQ(Entries(), before);
    for (const auto &c : cases)
        EXPECT_EQ(Read(Path(QString::fromLatin1(c.name))), c.content) << c.name;
    // Entries does not look into subfolders, so the original parts file is checked by itself.
    EXPECT_EQ(Read(Path(QStringLiteral("README_files/a.png"))), PngHead);
    // Looking at the format alone renames nothing: scan.jpg is reported as png and keeps its name.
    // A missing file gives an empty format.
    EXPECT_EQ(SniffFormatOfFile(Path(QStringLiteral("scan.jpg"))), QStringLiteral("png"));
    EXPECT_EQ(SniffFormatOfFile(Path(QStringLiteral("missing.jpg"))), QString());
    EXPECT_EQ(messages.Shown(), 0);
}

TEST_F(FileTypesFiles, ImagePreviewIsOffered)
{
    TServiceDoubles doubles;
    TUrlRecorder urls;
    TMessageRecorder messages;
    const QString file = Make(QStringLiteral("broken.jpg"), "not a picture");
    messages.Answer(QStringLiteral("No"));
    OfferImagePreview(file);
    EXPECT_EQ(messages.Last(), QStringLiteral("Invalid image file: ") + file + QStringLiteral("\r\nDo you want to preview?"));
    EXPECT_TRUE(urls.Urls.isEmpty());
    messages.Answer(QStringLiteral("Yes"));
    OfferImagePreview(file);
    // Exactly one address after two calls: No opened nothing and Yes opened the file itself.
    ASSERT_EQ(urls.Urls.size(), 1);
    EXPECT_EQ(urls.Urls.first().toLocalFile(), file);
}

TEST_F(FileTypesFiles, LargeFilesNeedConsent)
{
    TMessageRecorder messages;
    const QString big = Make(QStringLiteral("big.txt"), QByteArray(400000, 'x'));
    messages.Answer(QStringLiteral("No"));
    // True means the file is refused. The size is shown in thousands of bytes, so 400000 reads as
    // 400 kB; dividing by 1024 would give 390.
    EXPECT_TRUE(RefuseLargeFile(big, 300000));
    EXPECT_EQ(messages.Last(), QStringLiteral("Warning! File size is 400 kB\r\nContinue?\r\nFilename: ") + big);
    messages.Answer(QStringLiteral("Yes"));
    EXPECT_FALSE(RefuseLargeFile(big, 300000));
    EXPECT_EQ(messages.Shown(), 2);

    // a smaller page whose parts are large: asked about the parts only
    const QString page = Make(QStringLiteral("page.htm"), QByteArray(200000, 'p'));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("page_files/sub"))));
    Make(QStringLiteral("page_files/a.jpg"), QByteArray(600000, 'a'));
    Make(QStringLiteral("page_files/sub/b.jpg"), QByteArray(400000, 'b'));
    messages.Answer(QStringLiteral("No"));
    // The page's 200000 bytes are under the limit, but page_files holds 600000 plus 400000 in its
    // subfolder, which makes the 1 MB in the message. The folder is found from the page's name,
    // and its subfolders are counted.
    EXPECT_TRUE(RefuseLargeFile(page, 300000));
    EXPECT_EQ(messages.Last(), QStringLiteral("Warning! Associated HTML files size is 1 MB\r\nContinue?\r\nDirectory: ")
                                   + Path(QStringLiteral("page_files")));
    EXPECT_EQ(messages.Shown(), 3);
    messages.Answer(QStringLiteral("Yes"));
    EXPECT_FALSE(RefuseLargeFile(page, 300000));

    // small enough: no question
    const QString small = Make(QStringLiteral("small.htm"), "<html></html>");
    EXPECT_FALSE(RefuseLargeFile(small, 300000));
    EXPECT_EQ(messages.Shown(), 4);
}

TEST_F(FileTypesFiles, OnlyOLEFilesBecomeOLEObjects)
{
    TMessageRecorder messages;
    // The content is ordinary text, so it is the extension, in any case, that lets the file
    // through.
    const QString ole = Make(QStringLiteral("object.OLE"), "stored object");
    EXPECT_TRUE(ImportAsOLEFile(ole, Path(QStringLiteral("copy.ole"))));
    EXPECT_EQ(Read(Path(QStringLiteral("copy.ole"))), QByteArray("stored object"));
    EXPECT_EQ(messages.Shown(), 0);

    const QString doc = Make(QStringLiteral("letter.doc"), "a document");
    EXPECT_FALSE(ImportAsOLEFile(doc, Path(QStringLiteral("letter.ole"))));
    // A refused document must not leave a target file behind.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("letter.ole"))));
    EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Cannot convert document to OLE object:\r\n") + doc));
}

// Adds an open collection and a media double to the temporary folder, for tests that install
// pictures and then look for them on disk.
class Pictures : public FileTypesFiles {
protected:
    void SetUp() override
    {
        FileTypesFiles::SetUp();
        FDoubles.OpenCollection();
        // The tests list real files afterwards, so the double has to write its targets and not
        // merely record the calls.
        FDoubles.Media.WriteTargets = true;
    }
    // The background picture is set through a free function and not held by the fixture, so it is
    // cleared to keep it out of the next test.
    void TearDown() override { SetBackgroundPictureFile(QString()); }
    QString ImagesFolder() const { return FDoubles.Collection.Path + QStringLiteral("/images"); }
    QStringList Images() const { return QDir(ImagesFolder()).entryList(QDir::Files, QDir::Name); }

    TServiceDoubles FDoubles;
};

TEST_F(Pictures, BackgroundPicturesReplaceEachOther)
{
    TMessageRecorder messages;
    const QString bmp = Make(QStringLiteral("sky.bmp"), "BM picture");
    ASSERT_TRUE(InstallPicture(bmp, pkBackground));
    // The whole listing is compared here and below, so an earlier background left beside the new
    // one would fail the test.
    EXPECT_EQ(Images(), QStringList{QStringLiteral("background.JPG")});
    EXPECT_EQ(BackgroundPictureFile(), ImagesFolder() + QStringLiteral("/background.JPG"));
    ASSERT_FALSE(FDoubles.Media.Calls.isEmpty());
    EXPECT_EQ(FDoubles.Media.Calls.last().name, QStringLiteral("ConvertImageFormat"));

    const QString png = Make(QStringLiteral("sea.png"), PngHead);
    ASSERT_TRUE(InstallPicture(png, pkBackground));
    EXPECT_EQ(Images(), QStringList{QStringLiteral("background.PNG")});
    // The bytes equal the source, so a PNG is installed as it is, whereas the bitmap above went
    // through ConvertImageFormat.
    EXPECT_EQ(Read(BackgroundPictureFile()), PngHead);

    // the installed picture itself can be installed again
    ASSERT_TRUE(InstallPicture(BackgroundPictureFile(), pkBackground));
    EXPECT_EQ(Images(), QStringList{QStringLiteral("background.PNG")});
    EXPECT_EQ(Read(BackgroundPictureFile()), PngHead);

    // The main window double notes a number before the path: 1 for the background here, 0 for the
    // about picture in the next test.
    EXPECT_EQ(FDoubles.MainWindow.InstalledPictures.last(),
              QStringLiteral("1: ") + ImagesFolder() + QStringLiteral("/background.PNG"));
    EXPECT_EQ(messages.Shown(), 0);
}

TEST_F(Pictures, TheAboutPictureIsShrunkFirst)
{
    TMessageRecorder messages;
    const QString png = Make(QStringLiteral("me.png"), PngHead);
    ASSERT_TRUE(InstallPicture(png, pkAbout));
    // The about picture goes to the program's own folder and not to the collection's images.
    const QString images = ProgramPath(QStringLiteral("bin/images"));
    EXPECT_EQ(QDir(images).entryList(QDir::Files), QStringList{QStringLiteral("about.JPG")});
    EXPECT_EQ(AboutPictureFile(), images + QStringLiteral("/about.JPG"));
    ASSERT_FALSE(FDoubles.Media.Calls.isEmpty());
    EXPECT_EQ(FDoubles.Media.Calls.first().name, QStringLiteral("CompressPicture"));
    EXPECT_EQ(FDoubles.Media.Calls.first().source, png);
    // The recorded target carries the call's limits after the path, here 0 kB and 600x450.
    EXPECT_TRUE(FDoubles.Media.Calls.first().target.endsWith(QStringLiteral("/about.jpg 0 kB 600x450")));
    EXPECT_EQ(FDoubles.MainWindow.InstalledPictures, QStringList{QStringLiteral("0: ") + AboutPictureFile()});
}

TEST_F(Pictures, NoBackgroundWithoutACollection)
{
    TMessageRecorder messages;
    // SetUp opened the collection, so it is closed again to reach the refusal.
    FDoubles.Collection.IsOpen = false;
    EXPECT_FALSE(InstallPicture(Make(QStringLiteral("a.png"), PngHead), pkBackground));
    EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Cannot install picture: ")));
    EXPECT_TRUE(Images().isEmpty());
}

TEST_F(Pictures, ChoosingOrClearingThePicture)
{
    TDialogScript D;
    // TDialogScript brings its own message recorder, so this test uses that one and does not
    // create a second.
    TMessageRecorder &messages = D.Messages;
    FDoubles.Collection.Folders[QStringLiteral("ImagePath")] = FDir.path();
    const QString png = Make(QStringLiteral("choice.png"), PngHead);
    D.Script.Then(
        [this](QDialog *d) {
            auto *browser = qobject_cast<TFileBrowser *>(d);
            ASSERT_NE(browser, nullptr);
            EXPECT_EQ(browser->Folder(), FDir.path());
            EXPECT_TRUE(browser->SelectFile(QStringLiteral("choice.png")));
        },
        QStringLiteral("OK"));
    QString file;
    // Choosing also installs: file receives the path of the original, while the copy appears among
    // the collection's images.
    EXPECT_TRUE(ChoosePicture(file, pkBackground));
    EXPECT_EQ(file, png);
    EXPECT_EQ(FDoubles.Collection.Folders.value(QStringLiteral("ImagePath")), FDir.path());
    EXPECT_EQ(Images(), QStringList{QStringLiteral("background.PNG")});

    // no choice: the question decides
    D.Script.Click(QStringLiteral("Cancel")).Click(QStringLiteral("Cancel"));
    file = BackgroundPictureFile();
    messages.Answer(QStringLiteral("No"));
    // No leaves everything as it was and returns false.
    EXPECT_FALSE(ChoosePicture(file, pkBackground));
    EXPECT_EQ(messages.Last(), QStringLiteral("Clear the picture?"));
    EXPECT_EQ(Images(), QStringList{QStringLiteral("background.PNG")});
    messages.Answer(QStringLiteral("Yes"));
    // Clearing returns true as well, so a caller tells it from a choice by the empty file.
    EXPECT_TRUE(ChoosePicture(file, pkBackground));
    EXPECT_TRUE(file.isEmpty());
    EXPECT_TRUE(Images().isEmpty());
    EXPECT_TRUE(BackgroundPictureFile().isEmpty());
}

TEST_F(Pictures, ClearingThePictureThatCameWithTheProgramLeavesIt)
{
    QTemporaryDir shipped;
    ASSERT_TRUE(QDir().mkpath(shipped.path() + QStringLiteral("/bin/images")));
    const QString about = shipped.path() + QStringLiteral("/bin/images/about.jpg");
    {
        QFile f(about);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xFF\xD8\xFF\xE0");
    }
    // Points the program at a temporary folder as the place of its shipped files; the setting
    // outlasts this test unless it is reset, as the last line does.
    SetShippedFolder(shipped.path());
    FDoubles.Collection.Folders[QStringLiteral("ImagePath")] = FDir.path();
    TDialogScript D;
    D.Script.Click(QStringLiteral("Cancel")).Click(QStringLiteral("Cancel"));
    D.Messages.Answer(QStringLiteral("Yes"));
    QString file = ReadablePath(QStringLiteral("bin/images/about.jpg"));
    EXPECT_EQ(file, about);
    EXPECT_TRUE(ChoosePicture(file, pkAbout));
    EXPECT_EQ(D.Messages.Last(), QStringLiteral("Clear the picture?"));
    EXPECT_TRUE(file.isEmpty());
    // Clearing empties the caller's path, but the shipped file has to stay on disk.
    EXPECT_TRUE(QFileInfo::exists(about));
    SetShippedFolder(QString());
}

} // namespace
