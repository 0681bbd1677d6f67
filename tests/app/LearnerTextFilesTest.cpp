// Text files a learner brings, imported by File > Import > Files and folders
// and shown in the element window: UTF-8 (with and without a byte-order mark)
// and Latin-1 texts read as written; plain text with addresses in angle
// brackets keeps every character and line break; a file without an extension
// opens without a message; a file that holds real HTML markup is shown as a
// page.
#include "mainwindow/StartupFixture.h"

#include "components/ComponentData.h"
#include "components/web/Web.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/menu/MainMenu.h"
#include "registries/Registry.h"
#include "registries/text/TextRegistry.h"
#include "support/ScriptedAnswerer.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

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
    // text, the entire folder is imported with no option checked. The
    // questions asked, in order.
    QStringList ImportSourceFolder(bool withoutExtension) const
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
                folders->setDirectory(Source.path());
                folders->selectFile(Source.path());
                d->done(QDialog::Accepted);
            });
        if (withoutExtension)
            answers.Then(question, QStringLiteral("Yes"));
        answers.Then(question, QStringLiteral("Yes")).Click(QStringLiteral("OK"));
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
            if (Db()->GetTitle(c).endsWith(QStringLiteral(" from ") + Source.path()))
                folder = c;
        for (int e = folder ? Db()->GetFirstChild(folder) : 0; e > 0; e = Db()->GetNextSibling(e)) {
            TComponentData data(Db());
            data.SetParentElement(e);
            EXPECT_TRUE(data.Load(e));
            const QString page = data.GetComponentHTMLText(1);
            for (const QString &name : Written)
                if (page.contains(Source.filePath(name) + QStringLiteral("</font>")))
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

    QTemporaryDir Source;
    QStringList Written; // the source files' names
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

} // namespace
