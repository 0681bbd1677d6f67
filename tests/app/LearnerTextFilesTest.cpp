// Text files a learner brings, imported by File > Import > Files and folders
// and shown in the element window: UTF-8 (with and without a byte-order mark)
// and Latin-1 texts read as written; plain text with addresses in angle
// brackets, and prose that names an entity or quotes a tag, keeps every
// character and line break; a file without an extension opens without a
// message; a file whose markup frames it is shown as a page; files the
// learner may not write (marked read-only, or root's) import as any other;
// files and folders the learner may not read, and names that are no UTF-8,
// make no element and are named in a message.
#include "mainwindow/StartupFixture.h"

#include "components/ComponentData.h"
#include "components/images/Image.h"
#include "components/web/Web.h"
#include "core/files/Files.h"
#include "core/text/TextFiles.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/menu/MainMenu.h"
#include "registries/Registry.h"
#include "registries/media/ImageRegistry.h"
#include "registries/text/TextRegistry.h"
#include "support/LearnersFiles.h"
#include "support/ScriptedAnswerer.h"
#include "support/Unprivileged.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

const QString German = QStringLiteral("Über die Lösung\nGröße der Straße");
const QString Greek = QStringLiteral("Η γλώσσα του Ομήρου");
const QString Japanese = QStringLiteral("日本語の文章を読む");
const QString Mixed = German + u'\n' + Greek + u'\n' + Japanese + u'\n';
// The head of a licence text as it lies under /usr/share/common-licenses.
const QString Licence = QStringLiteral("                    GNU GENERAL PUBLIC LICENSE\n"
                                       "                       Version 3, 29 June 2007\n"
                                       "\n"
                                       " Copyright (C) 2007 Free Software Foundation, Inc. <https://fsf.org/>\n"
                                       " Everyone is permitted to copy and distribute verbatim copies\n");
// A Debian changelog's last entry.
const QString Changelog = QStringLiteral("hello (2.10-3) unstable; urgency=medium\n"
                                         "\n"
                                         "  * Keep the manual page.\n"
                                         "\n"
                                         " -- A. Maintainer <maint@debian.org>  Sun, 05 May 2024 10:00:00 +0200\n");
// Paragraphs of a page, without the head that would mark the file as HTML
// by its first bytes.
const QByteArray Page = "<p>First paragraph</p>\n<p>Second <b>bold</b> word</p>\n";

// A page in UTF-8 that says so, as pages under /usr/share/doc do.
const QByteArray DocPage = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Seite</title></head>\n"
                           "<body><p>Gr\xC3\xB6\xC3\x9F" "e der Stra\xC3\x9F" "e</p>\n"
                           "<p>\xCE\x97 \xCE\xB3\xCE\xBB\xCF\x8E\xCF\x83\xCF\x83\xCE\xB1</p></body></html>\n";

// A text, a page and a picture in the folder, each with the mode bits given;
// their names.
QStringList WriteNotesPageAndPicture(const QString &folder, QFileDevice::Permissions mode)
{
    const QStringList names{QStringLiteral("notes.txt"), QStringLiteral("page.htm"), QStringLiteral("photo.png")};
    for (const QString &name : names.mid(0, 2)) {
        QFile file(folder + u'/' + name);
        const QByteArray bytes = name == names[0] ? Mixed.toUtf8() : DocPage;
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
    }
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    if (!picture.save(folder + u'/' + names[2], "PNG"))
        return {};
    for (const QString &name : names)
        if (!QFile::setPermissions(folder + u'/' + name, mode))
            return {};
    return names;
}

// The variable that tells the test run as the unprivileged user where root
// put files of its own.
constexpr char RootsFolderVariable[] = "QV_TEST_ROOTS_FOLDER";

class LearnerTextFiles : public StartupFixture {
protected:
    TElWindForm *Form() const { return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data()); }
    TElWind &W() const { return Form()->Logic(); }

    void Write(const QString &name, const QByteArray &bytes)
    {
        QFile file(Source.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        Written << name;
    }

    // File > Import > Files and folders on the source folder: the folder is
    // chosen, files without an extension (when it holds some) are taken as
    // text, the entire folder is imported with no option checked; with
    // toldOfSkipped, a message follows the import. The questions and
    // messages shown, in order.
    QStringList ImportSourceFolder(bool withoutExtension, bool toldOfSkipped = false) const
    {
        QStringList questions;
        const auto question = [&questions](QDialog *d) {
            const auto *label = d->findChild<QLabel *>(QStringLiteral("MsgLabel"));
            questions << (label ? label->text() : QString());
        };
        ScriptedAnswerer answers;
        answers
            .Then([&](QDialog *d) {
                auto *folders = qobject_cast<QFileDialog *>(d);
                ASSERT_NE(folders, nullptr);
                folders->setDirectory(Folder);
                folders->selectFile(Folder);
                d->done(QDialog::Accepted);
            });
        if (withoutExtension)
            answers.Then(question, QStringLiteral("Yes"));
        answers.Then(question, QStringLiteral("Yes")).Click(QStringLiteral("OK"));
        if (toldOfSkipped)
            answers.Then(question, QStringLiteral("Ok"));
        QAction *import = Main()->TheMainMenu()->Item(QStringLiteral("MIFolders"));
        EXPECT_NE(import, nullptr);
        if (import)
            import->trigger();
        EXPECT_EQ(answers.Pending(), 0);
        return questions;
    }

    // The elements the import made, by the source file's name (the element's
    // page names the file in full).
    QMap<QString, int> Imported() const
    {
        QMap<QString, int> elements;
        int folder = 0;
        for (int c = Db()->GetFirstChild(1); c > 0; c = Db()->GetNextSibling(c))
            if (Db()->GetTitle(c).endsWith(QStringLiteral(" from ") + Folder))
                folder = c;
        for (int e = folder ? Db()->GetFirstChild(folder) : 0; e > 0; e = Db()->GetNextSibling(e)) {
            TComponentData data(Db());
            data.SetParentElement(e);
            EXPECT_TRUE(data.Load(e));
            const QString page = data.GetComponentHTMLText(1);
            for (const QString &name : Written)
                if (page.contains(Folder + u'/' + name + QStringLiteral("</font>")))
                    elements[name] = e;
            data.DisposeData();
        }
        return elements;
    }

    // The text member that holds the file.
    int Member(int element) const
    {
        TComponentData data(Db());
        data.SetParentElement(element);
        EXPECT_TRUE(data.Load(element));
        const int member = data.DComponentNo() >= 2 ? data.GetTextItem(2) : 0;
        data.DisposeData();
        return member;
    }

    // What the element window shows of the file when the element is shown.
    QString Shown(int element) const
    {
        W().NewElement(element);
        EXPECT_EQ(W().TheElement(), element);
        TWeb *web = W().Web(2);
        EXPECT_NE(web, nullptr) << element;
        return web ? web->Text() : QString();
    }

    static QString Lines(QString text)
    {
        while (text.endsWith(u'\n'))
            text.chop(1);
        return text.replace(u'\n', QStringLiteral("\r\n"));
    }

    // The files of the folder by name, size and digest, and each with its
    // mode bits and owner.
    QStringList FolderState() const
    {
        QStringList state = FolderFiles(Folder);
        for (const QString &name : Written) {
            const QFileInfo info(Folder + u'/' + name);
            state << name + u' ' + QString::number(int(info.permissions()), 16) + u' '
                         + QString::number(info.ownerId());
        }
        return state;
    }

    // The text, page and picture of WriteNotesPageAndPicture imported by
    // File > Import > Files and folders: no message and no report of errors;
    // each element reads as written; the collection's copies of the page and
    // the picture are the program's to write; the learner's files keep their
    // names, bytes and mode bits.
    void ImportNotesPageAndPicture()
    {
        const QStringList before = FolderState();
        const int messages = Messages.Shown();
        ImportSourceFolder(false);
        EXPECT_EQ(Messages.Shown(), messages) << Messages.Texts.join("\n").toStdString();
        for (const QUrl &shown : Launcher.Opened)
            ADD_FAILURE() << "shown: " << shown.toLocalFile().toStdString() << "\n"
                          << FileBytes(shown.toLocalFile()).toStdString();
        const QMap<QString, int> elements = Imported();
        ASSERT_EQ(elements.keys(), Written);

        EXPECT_EQ(Shown(elements.value(QStringLiteral("notes.txt"))), Lines(Mixed));
        const QString page = Shown(elements.value(QStringLiteral("page.htm")));
        EXPECT_EQ(page.split(QRegularExpression(QStringLiteral("[\r\n]+"))),
                  QStringList({QStringLiteral("Größe der Straße"), QStringLiteral("Η γλώσσα")}));
        TComponentData data(Db());
        const int photo = elements.value(QStringLiteral("photo.png"));
        data.SetParentElement(photo);
        ASSERT_TRUE(data.Load(photo));
        ASSERT_EQ(data.GetType(2), ctImage);
        int picture = data.GetComponentItem(2);
        data.DisposeData();
        auto *images = dynamic_cast<TImageRegistry *>(Db()->ImageRegistry);
        ASSERT_NE(images, nullptr);
        TImage image;
        images->SetImage(&image, picture, false);
        EXPECT_EQ(image.Picture().size(), QSize(4, 3));
        EXPECT_EQ(image.Picture().pixelColor(1, 1), QColor(Qt::darkGreen));

        const struct {
            TRegistry *registry;
            int member;
        } copies[] = {{Db()->TextRegistry, Member(elements.value(QStringLiteral("page.htm")))}, {images, picture}};
        for (const auto &c : copies) {
            int at = c.member;
            TFileStatus status = fsNone;
            const QString stored = c.registry->FileFromPosition(at, faFirst, status);
            ASSERT_EQ(status, fsExists) << stored.toStdString();
            EXPECT_TRUE(QFileInfo(stored).permissions() & QFileDevice::WriteOwner) << stored.toStdString();
            EXPECT_TRUE(QFileInfo(stored).isWritable()) << stored.toStdString();
            EXPECT_FALSE(IsReadOnlyFile(stored)) << stored.toStdString();
            // The program opens its own files for reading and writing.
            EXPECT_EQ(ReadTextFile(stored), FileBytes(stored)) << stored.toStdString();
        }
        EXPECT_EQ(Messages.Shown(), messages) << Messages.Texts.join("\n").toStdString();
        EXPECT_EQ(FolderState(), before);
    }

    static QByteArray FileBytes(const QString &name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir Source;
    QString Folder = Source.path(); // the folder imported
    QStringList Written;            // the source files' names
};

TEST_F(LearnerTextFiles, UnicodeAndLatin1TextsReadAsWritten)
{
    Start();
    ASSERT_TRUE(Db() && Db()->Opened());
    Write(QStringLiteral("plain.txt"), Mixed.toUtf8());
    Write(QStringLiteral("marked.txt"), "\xEF\xBB\xBF" + Mixed.toUtf8());
    Write(QStringLiteral("latin.txt"), German.toLatin1());
    ImportSourceFolder(false);
    const QMap<QString, int> elements = Imported();
    const struct {
        const char *file;
        QString text;
    } cases[] = {{"plain.txt", Mixed}, {"marked.txt", Mixed}, {"latin.txt", German}};
    const int messages = Messages.Shown();
    for (const auto &c : cases) {
        const int element = elements.value(QLatin1String(c.file));
        ASSERT_GT(element, 0) << c.file;
        EXPECT_EQ(Shown(element), Lines(c.text)) << c.file;
    }
    EXPECT_EQ(Messages.Shown(), messages) << Messages.Texts.join("\n").toStdString();
}

TEST_F(LearnerTextFiles, PlainTextWithAddressesInBracketsKeepsEveryCharacterAndLine)
{
    Start();
    ASSERT_TRUE(Db() && Db()->Opened());
    Write(QStringLiteral("GPL-3"), Licence.toUtf8());
    Write(QStringLiteral("changelog.txt"), Changelog.toUtf8());
    Write(QStringLiteral("NOTES"), Page);
    const QStringList questions = ImportSourceFolder(true);
    // The first file without an extension that the folder lists is named.
    const QString asked = QStringLiteral("Do you want to import files without an extension as text?\r\n"
                                         "Exemplary file: ");
    ASSERT_FALSE(questions.isEmpty());
    EXPECT_TRUE(questions[0] == asked + Source.filePath(QStringLiteral("GPL-3"))
                || questions[0] == asked + Source.filePath(QStringLiteral("NOTES")))
        << questions[0].toStdString();
    const QMap<QString, int> elements = Imported();
    ASSERT_EQ(elements.size(), 3) << QStringList(elements.keys()).join(", ").toStdString();

    const int messages = Messages.Shown();
    const int page = elements.value(QStringLiteral("NOTES"));
    // Every time an element is shown, each after another.
    for (int round = 0; round < 2; ++round) {
        for (const char *file : {"GPL-3", "changelog.txt"}) {
            const int element = elements.value(QLatin1String(file));
            const QString text = QLatin1String(file) == QLatin1String("GPL-3") ? Licence : Changelog;
            EXPECT_EQ(Shown(element), Lines(text)) << file;
            int member = Member(element);
            EXPECT_EQ(Db()->TextRegistry->GetFormat(member), 3) << file;
            // The file that the component opens outside the program is a
            // text file too.
            const QString opened = W().ComponentFilename(2);
            EXPECT_TRUE(opened.endsWith(QStringLiteral(".txt"))) << opened.toStdString();
            QFile source(opened);
            ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << opened.toStdString();
            EXPECT_EQ(QString::fromLatin1(source.readAll()).remove(u'\r'), Lines(text).remove(u'\r')) << file;
        }
        // Real markup takes the HTML route and shows as a page.
        EXPECT_EQ(Shown(page).split(QRegularExpression(QStringLiteral("[\r\n]+"))),
                  QStringList({QStringLiteral("First paragraph"), QStringLiteral("Second bold word")}));
    }
    EXPECT_EQ(Messages.Shown(), messages) << Messages.Texts.join("\n").toStdString();
    // The page is kept under the name the viewer reads.
    int member = Member(page);
    EXPECT_EQ(Db()->TextRegistry->GetFormat(member), 2);
    TFileStatus status = fsNone;
    const QString stored = Db()->TextRegistry->FileFromPosition(member, faFirst, status);
    EXPECT_EQ(status, fsExists);
    EXPECT_EQ(QFileInfo(stored).suffix(), QStringLiteral("htm"));
}

// Prose that names an entity or quotes a tag, as NEWS files, changelogs and
// READMEs do, is plain text: every character and line stays as written, in the
// element window and in the file the component opens outside the program.
// Texts whose markup frames them (a tag, a document type or a comment at the
// start, or the frame of a page after other text) are pages.
TEST_F(LearnerTextFiles, ProseThatNamesAnEntityOrQuotesATagKeepsEveryCharacterAndLine)
{
    Start();
    ASSERT_TRUE(Db() && Db()->Opened());
    const QString news = QStringLiteral("quorvalen 1.4\n"
                                        "\n"
                                        "  * The filter writes &gt; where you mean >, and &amp; for &.\n"
                                        "  * &nbsp; stays a word of its own.\n");
    const QString readme = QStringLiteral("Lists\n"
                                          "=====\n"
                                          "Each item is written as <LI> in the old format;\n"
                                          "the new one closes it with </LI>.\n"
                                          "Line breaks are <br> or <p>.\n");
    Write(QStringLiteral("NEWS"), news.toUtf8());
    Write(QStringLiteral("README"), readme.toUtf8());
    const struct {
        const char *file;
        QByteArray bytes;
        QStringList shown;
    } pages[] = {
        {"started.txt", "<html><head><title>T</title></head><body><p>Started page</p></body></html>\n",
         {QStringLiteral("Started page")}},
        {"typed.txt", "\n<!DOCTYPE html>\n<p>Typed page</p>\n", {QStringLiteral("Typed page")}},
        {"commented.txt", "<!-- saved from url=(0022)http://example.com/ -->\n<p>Commented page</p>\n",
         {QStringLiteral("Commented page")}},
        {"framed.txt", "Saved from a mail message\n<html><body><p>Framed page</p><p>Second</p></body></html>\n",
         {QStringLiteral("Saved from a mail message"), QStringLiteral("Framed page"), QStringLiteral("Second")}},
    };
    for (const auto &p : pages)
        Write(QLatin1String(p.file), p.bytes);
    ImportSourceFolder(true);
    const QMap<QString, int> elements = Imported();
    ASSERT_EQ(elements.size(), 6) << QStringList(elements.keys()).join(", ").toStdString();

    const int messages = Messages.Shown();
    for (const auto &[file, text] : {std::pair{"NEWS", news}, std::pair{"README", readme}}) {
        const int element = elements.value(QLatin1String(file));
        EXPECT_EQ(Shown(element), Lines(text)) << file;
        int member = Member(element);
        EXPECT_EQ(Db()->TextRegistry->GetFormat(member), 3) << file;
        const QString opened = W().ComponentFilename(2);
        EXPECT_TRUE(opened.endsWith(QStringLiteral(".txt"))) << opened.toStdString();
        EXPECT_EQ(QString::fromUtf8(FileBytes(opened)).remove(u'\r'), Lines(text).remove(u'\r')) << file;
    }
    for (const auto &p : pages) {
        const int element = elements.value(QLatin1String(p.file));
        EXPECT_EQ(Shown(element).split(QRegularExpression(QStringLiteral("\\s*[\r\n]+\\s*")), Qt::SkipEmptyParts),
                  p.shown)
            << p.file;
        int member = Member(element);
        EXPECT_EQ(Db()->TextRegistry->GetFormat(member), 2) << p.file;
    }
    EXPECT_EQ(Messages.Shown(), messages) << Messages.Texts.join("\n").toStdString();
}

// A text, a page and a picture marked read-only (0444) import as any other.
// As root the owner-write bit is what marks them.
TEST_F(LearnerTextFiles, ReadOnlyFilesImportAsWritten)
{
    Start();
    ASSERT_TRUE(Db() && Db()->Opened());
    Written =
        WriteNotesPageAndPicture(Folder, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_EQ(Written.size(), 3);
    for (const QString &name : Written)
        ASSERT_TRUE(IsReadOnlyFile(Folder + u'/' + name)) << name.toStdString();
    ImportNotesPageAndPicture();
}

// Files of root's, readable by all (mode 0644), as the licence texts under
// /usr/share/common-licenses and the pages under /usr/share/doc are, imported
// by a learner who is not root and may not write them.
TEST_F(LearnerTextFiles, AnotherUsersFilesImportAsWritten)
{
    // Root makes them before the test runs again as the unprivileged user.
    std::unique_ptr<QTemporaryDir> roots;
    if (::geteuid() == 0) {
        roots = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(roots->isValid());
        const QFileDevice::Permissions readable =
            QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        ASSERT_TRUE(QFile::setPermissions(roots->path(), readable | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                              | QFileDevice::ExeGroup | QFileDevice::ExeOther));
        ASSERT_EQ(WriteNotesPageAndPicture(roots->path(), readable | QFileDevice::WriteOwner).size(), 3);
        qputenv(RootsFolderVariable, QFile::encodeName(roots->path()));
    }
    const bool ran = RanAsUnprivilegedUser();
    if (roots)
        qunsetenv(RootsFolderVariable);
    if (ran)
        return;
    Folder = QFile::decodeName(qgetenv(RootsFolderVariable));
    if (Folder.isEmpty())
        GTEST_SKIP() << "only root makes files of another user";
    Written = {QStringLiteral("notes.txt"), QStringLiteral("page.htm"), QStringLiteral("photo.png")};
    for (const QString &name : Written) {
        const QString file = Folder + u'/' + name;
        ASSERT_NE(QFileInfo(file).ownerId(), ::geteuid()) << name.toStdString();
        ASSERT_NE(::access(QFile::encodeName(file).constData(), W_OK), 0) << name.toStdString();
    }
    Start();
    ASSERT_TRUE(Db() && Db()->Opened());
    ImportNotesPageAndPicture();
}

// A file and a folder the learner may not read, and a file whose name is no
// UTF-8, are not taken: a message names each (the report file may never be
// shown), no element or topic is made for them, and the rest of the folder
// is imported. As root the test runs as the unprivileged user.
TEST_F(LearnerTextFiles, FilesAndFoldersThatCannotBeTakenAreNamedAndMakeNoElements)
{
    if (RanAsUnprivilegedUser())
        return;
    Write(QStringLiteral("notes.txt"), "Notes to read\n");
    Write(QStringLiteral("secret.txt"), "Not for the learner\n");
    ASSERT_TRUE(QDir(Folder).mkpath(QStringLiteral("closed")) && QDir(Folder).mkpath(QStringLiteral("open")));
    for (const char *file : {"closed/inside.txt", "open/inside.txt"}) {
        QFile f(Source.filePath(QLatin1String(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("Inside\n") == 7);
    }
    // "café.txt" in Latin-1.
    const QByteArray latin = QFile::encodeName(Folder) + "/caf\xE9.txt";
    const int handle = ::open(latin.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(::write(handle, "Latin\n", 6), 6);
    ::close(handle);
    const QString secret = Source.filePath(QStringLiteral("secret.txt"));
    const QString closed = Source.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QFile::setPermissions(secret, {}));
    ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The folder's own files go with it again.
    const auto reopen = qScopeGuard([&] {
        QFile::setPermissions(secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::unlink(latin.constData());
    });
    ASSERT_NE(::access(QFile::encodeName(secret).constData(), R_OK), 0) << "the user may read every file";

    Start();
    ASSERT_TRUE(Db() && Db()->Opened());
    const int elements = Db()->ItemInfoSize();
    const QStringList shown = ImportSourceFolder(false, true);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), QStringLiteral("Cannot import these files and folders:\r\n") + Folder
                                + QStringLiteral("/caf\uFFFD.txt (the name is not valid UTF-8)\r\n") + secret
                                + QStringLiteral(" (the file cannot be read)\r\n") + closed
                                + QStringLiteral(" (the folder cannot be read)"));

    // The folder's topic holds the notes and the topic of the open folder
    // with its file: nothing else was made.
    int top = 0;
    for (int c = Db()->GetFirstChild(1); c > 0; c = Db()->GetNextSibling(c))
        if (Db()->GetTitle(c).endsWith(QStringLiteral(" from ") + Folder))
            top = c;
    ASSERT_GT(top, 0);
    QStringList titles;
    for (int e = Db()->GetFirstChild(top); e > 0; e = Db()->GetNextSibling(e))
        titles << Db()->GetTitle(e);
    ASSERT_EQ(titles.size(), 2) << titles.join(" | ").toStdString();
    EXPECT_TRUE(titles[0].startsWith(QStringLiteral("Notes"))) << titles[0].toStdString();
    EXPECT_EQ(titles[1], QStringLiteral("open"));
    EXPECT_EQ(Db()->ItemInfoSize(), elements + 4);
    EXPECT_EQ(Shown(Db()->GetFirstChild(top)), QStringLiteral("Notes to read"));
}

} // namespace
