// Taking files into registries: the routes by registry and kind, the bitmap
// conversion, the member files of imports (reuse and confinement) and files
// brought back into their own slots.
#include "registries/FilespaceFixture.h"

#include "core/Scopes.h"
#include "core/files/FileBrowser.h"
#include "core/files/Files.h"
#include "registries/media/ImportSources.h"
#include "registries/text/TextRegistry.h"
#include "support/LearnersFiles.h"
#include "support/ScriptedAnswerer.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QLabel>

namespace {

using FileImport = FilespaceFixture;

QByteArray pictureBytes(const char *format, int width = 40, int height = 30)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

TEST_F(FileImport, TextFilesTakeTheRouteOfTheirKind)
{
    TRegistry &texts = *Db->TextRegistry;
    const int plain = texts.ImportFile(Outside("plain.txt", "Just words"), QString());
    // Brackets that are no markup keep a text plain, every character kept.
    const int compared = texts.ImportFile(Outside("compared.txt", "x < y and more"), QString());
    const int tagged = texts.ImportFile(Outside("tagged.txt", "<p>x <b>y</b> and more"), QString());
    ASSERT_NE(plain, 0);
    ASSERT_NE(compared, 0);
    ASSERT_NE(tagged, 0);
    int at = plain;
    EXPECT_EQ(texts.GetFormat(at), 3);
    EXPECT_EQ(texts.GetName(at), QStringLiteral("Just words"));
    at = compared;
    EXPECT_EQ(texts.GetFormat(at), 3);
    EXPECT_EQ(texts.GetName(at), QStringLiteral("x < y and more"));
    at = tagged;
    EXPECT_EQ(texts.GetFormat(at), 2);
    // The page is named by its plain text and stored as a page.
    EXPECT_TRUE(Exists(SlotFile(texts.SlotFromPosition(tagged), "htm")));

    // A page with its parts folder: the folder is copied beside the member's
    // page and the page's references follow it; the same page again gives the
    // same member without a second file.
    const QString page = Outside("page.htm", "<html><body><p>Tower</p><img src=\"page_files/pic.png\"></body></html>");
    Outside("page_files/pic.png", pictureBytes("PNG"));
    const int first = texts.ImportFile(page, QString());
    ASSERT_NE(first, 0);
    const int slot = texts.SlotFromPosition(first);
    const QString member = SlotFile(slot, "htm");
    EXPECT_TRUE(Exists(QFileInfo(member).path() + u'/' + QString::number(slot) + QStringLiteral("_files/pic.png")));
    EXPECT_TRUE(Read(member).contains(QString::number(slot).toLatin1() + "_files/pic.png"));
    const int32_t allocated = Space().AllocatedSlots;
    const QList<int32_t> free = FreeList();
    EXPECT_EQ(texts.ImportFile(page, QString()), first);
    EXPECT_EQ(Space().AllocatedSlots, allocated);
    EXPECT_EQ(FreeList(), free);

    // An empty file is refused.
    Messages.Texts.clear();
    EXPECT_EQ(texts.ImportFile(Outside("empty.txt", ""), QString()), 0);
    EXPECT_TRUE(Messages.Showed(QStringLiteral("File is empty: ")));
    CheckInvariants();
}

// A bitmap is taken in as a JPEG made in the collection's temp folder, also
// from a folder that holds a JPEG of the same name: without questions
// (ImportFile), and by the registry's Import with "compress" answered Yes, for
// a bitmap named .bmp and one named .jpg. The learner's folder stays name for
// name and byte for byte, nothing of the conversion is left behind, and the
// question names the learner's file.
TEST_F(FileImport, ABitmapIsCompressedInTheTempFolderAndTheLearnersFolderStaysAsItWas)
{
    TRegistry &images = *Db->ImageRegistry;
    const QString bitmap = Outside("photo.bmp", pictureBytes("BMP"));
    const QString misnamed = Outside("drawing.jpg", pictureBytes("BMP"));
    Outside("photo.jpg", pictureBytes("JPG", 10, 10)); // the learner's own
    const QStringList before = FolderFiles(OutsideFolder());
    const QDir temp(Db->GetTempPath());
    const QStringList tempBefore = temp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const struct {
        QString file;
        bool fetched; // by the registry's Import, else by ImportFile
    } cases[] = {{bitmap, false}, {bitmap, true}, {misnamed, true}};
    for (const auto &c : cases) {
        const std::string label = c.file.toStdString() + (c.fetched ? " fetched" : "");
        int member = 0;
        QString question;
        if (c.fetched) {
            ScriptedAnswerer answers;
            answers
                .Then([&c](QDialog *d) {
                    auto *browser = dynamic_cast<TFileBrowser *>(d);
                    ASSERT_NE(browser, nullptr);
                    browser->TheResult = c.file;
                    d->done(QDialog::Accepted);
                })
                .Then([&question](QDialog *d) { question = d->findChild<QLabel *>("MsgLabel")->text(); }, "Yes")
                .Click("OK")   // the member's name
                .Click("Yes"); // leave the file in its place
            member = images.FetchFile(false, false);
            EXPECT_EQ(answers.Pending(), 0) << label;
            EXPECT_EQ(question, "Do you want to compress this file:\r\n" + c.file) << label;
        } else {
            member = images.ImportFile(c.file, QString());
        }
        ASSERT_NE(member, 0) << label;
        EXPECT_EQ(images.GetFormat(member), 2) << label;
        const QString stored = images.FilenameFromPosition(member);
        EXPECT_TRUE(stored.startsWith(CollectionFolder() + "/elements/")) << stored.toStdString();
        EXPECT_TRUE(Read(stored).startsWith("\xFF\xD8")) << label;
        // The bitmap's picture, not the learner's JPEG of the same name.
        EXPECT_EQ(QImage(stored).size(), QSize(40, 30)) << label;
        if (!c.fetched) {
            int at = member;
            EXPECT_EQ(images.GetName(at), RemoveExt(c.file) + ".jpg");
        }
        EXPECT_EQ(FolderFiles(OutsideFolder()), before) << label;
        EXPECT_EQ(temp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), tempBefore) << label;
    }
    CheckInvariants();
}

TEST_F(FileImport, ImportsReuseAMemberWithAnEqualFile)
{
    TImportSources sources({OutsideFolder()});
    TRegistry &images = *Db->ImageRegistry;
    QString name = QStringLiteral("Cat"), file = Outside("cat.png", pictureBytes("PNG"));
    const int cat = images.IntegrateFile(name, file, false);
    ASSERT_NE(cat, 0);
    // The member's file has the date of its copy: reused with a warning.
    {
        QFile touched(file);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        touched.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
    }
    Messages.Texts.clear();
    EXPECT_EQ(images.IntegrateFile(name, file, false), cat);
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Warning! Reusing an existing registry member\r\n   Files seem the "
                                               "same but their time stamps differ\r\n   Member=\"Cat\"")));
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Registry=image")));
    // Another size is another picture: a second member named alike.
    QString bigger = Outside("big.png", pictureBytes("PNG", 80, 60));
    const int other = images.IntegrateFile(name, bigger, false);
    ASSERT_NE(other, 0);
    EXPECT_NE(other, cat);
    int at = other;
    EXPECT_TRUE(images.GetName(at).startsWith(QStringLiteral("Cat")));
    // The transfer form's line break.
    QString twoLines = QStringLiteral("Two") + QChar(2) + QStringLiteral("lines");
    QString third = Outside("third.png", pictureBytes("PNG", 10, 10));
    const int lines = images.IntegrateFile(twoLines, third, false);
    at = lines;
    EXPECT_EQ(images.GetName(at), QStringLiteral("Two\r\nlines"));
    CheckInvariants();
}

TEST_F(FileImport, ImportsTakeFilesOnlyFromTheirSourceFolders)
{
    QTemporaryDir source, elsewhere;
    const QString secret = Write(elsewhere.filePath("secret.png"), pictureBytes("PNG"));
    ASSERT_TRUE(QFile::link(secret, source.filePath("link.png")));
    Write(source.filePath("inside.png"), pictureBytes("PNG"));
    TRegistry &images = *Db->ImageRegistry;
    const struct {
        QString file;
        bool taken;
    } cases[] = {
        {source.filePath("inside.png"), true},
        {secret, false},
        {source.filePath("../") + QFileInfo(elsewhere.path()).fileName() + QStringLiteral("/secret.png"), false},
        {source.filePath("link.png"), false},
    };
    TImportSources scope({source.path()});
    for (const auto &c : cases) {
        Messages.Texts.clear();
        QString name = QFileInfo(c.file).fileName(), file = c.file;
        const int member = images.IntegrateFile(name, file, false);
        EXPECT_EQ(member != 0, c.taken) << c.file.toStdString();
        EXPECT_EQ(Messages.Showed(QStringLiteral("File outside the source collection: ") + c.file), !c.taken);
    }
    CheckInvariants();
}

TEST_F(FileImport, AStorageFileGoesBackToTheSlotOfItsName)
{
    Allocate(50);
    const QList<int32_t> before = FreeList();
    TRegistry &images = *Db->ImageRegistry;
    const QString file = Outside("77.gif", pictureBytes("PNG"));
    ASSERT_GT(GetFileSize(file), 0);
    const int member = images.ImportStorageFile(file, QStringLiteral("Seventy-seven"));
    ASSERT_NE(member, 0);
    EXPECT_EQ(images.SlotFromPosition(member), 77);
    EXPECT_EQ(Space().AllocatedSlots, 77);
    EXPECT_EQ(Read(SlotFile(77, "gif")), Read(file));
    const QList<int32_t> after = FreeList();
    EXPECT_EQ(after.size(), before.size() + 26);
    for (int slot = 51; slot <= 76; ++slot)
        EXPECT_TRUE(after.contains(slot)) << slot;
    EXPECT_FALSE(after.contains(77));

    // The same file again finds it in its slot; a name that is no slot number
    // (or beyond the file space's reach) is imported as any file.
    {
        QFile stored(SlotFile(77, "gif"));
        ASSERT_TRUE(stored.open(QIODevice::ReadWrite));
        stored.setFileTime(QFileInfo(file).lastModified(), QFileDevice::FileModificationTime);
    }
    const int again = images.ImportStorageFile(file, QStringLiteral("Again"));
    EXPECT_EQ(images.SlotFromPosition(again), 77);
    for (const char *name : {"cover.gif", "8379311.gif"}) {
        Messages.Texts.clear();
        const int plain = images.ImportStorageFile(Outside(name, pictureBytes("PNG")), QString());
        ASSERT_NE(plain, 0);
        EXPECT_NE(images.SlotFromPosition(plain), 8379311);
        EXPECT_TRUE(Messages.Showed(QStringLiteral("File absent from storage:\r\n"))) << name;
    }
    CheckInvariants();
}

namespace {

TEST_F(FileImport, ModifySecondaryStorageWritesAStorageFileToSecondaryStorage)
{
    Allocate(50);
    QTemporaryDir secondary;
    Space().SecondarySpace = secondary.path();
    TRegistry &images = *Db->ImageRegistry;
    for (const bool modify : {false, true}) {
        const int slot = modify ? 79 : 78;
        TValueScope<bool> flag(ModifySecondaryStorage, modify);
        const QString file = Outside(QString::number(slot) + ".gif", pictureBytes("PNG"));
        ASSERT_NE(images.ImportStorageFile(file, QString()), 0);
        EXPECT_EQ(Exists(SlotFile(slot, "gif", secondary.path())), modify) << slot;
        EXPECT_EQ(Exists(SlotFile(slot, "gif")), !modify) << slot;
    }
    CheckInvariants();
}

} // namespace
