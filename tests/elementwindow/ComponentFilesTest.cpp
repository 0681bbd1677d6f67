// Registry links and files of components, script and binary buttons, and
// component hyperlinks in the element window.
#include "elementwindow/ElWindFixture.h"

#include "components/images/Image.h"
#include "components/scripts/ScriptInterpreter.h"
#include "components/templates/ComponentTexts.h"
#include "components/web/Web.h"
#include "core/Shell.h"
#include "core/files/FileBrowser.h"
#include "platform/EventHold.h"
#include "database/ImportSettings.h"
#include "registries/filespace/Filespace.h"
#include "registries/Registry.h"
#include "support/LearnersFiles.h"
#include "support/ScriptedAnswerer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>
#include <sys/stat.h>

class ComponentFiles : public ElWindFixture {
protected:
    // The step that answers the file browser with the file.
    static ScriptedAnswerer::Inspect ChoosingInTheBrowser(const QString &file)
    {
        // The step runs later, when the browser opens, so the path is captured by value; this
        // function's parameter is gone by then.
        return [file](QDialog *d) {
            auto *browser = dynamic_cast<TFileBrowser *>(d);
            ASSERT_NE(browser, nullptr);
            // The result is set before done, because closing the dialog lets the waiting caller go
            // on and read it. No button text goes with this step, as it closes the dialog itself.
            browser->TheResult = file;
            d->done(QDialog::Accepted);
        };
    }
};

TEST_F(ComponentFiles, LinkingTheSameSoundAgainOnlyAdjustsItsText)
{
    const int sound = Db->SoundRegistry->ImportFile(Outside("bell.wav", "RIFF bell"), QStringLiteral("church bell"));
    ASSERT_GT(sound, 0);
    ShowComponents({{ctSound}});
    W().SetComponentItem(1, sound, rtSound);
    EXPECT_EQ(W().ComponentData->GetSoundItem(1), sound);
    EXPECT_NE(W().ModifyStatus & ModifyFlags(modSource), 0);
    EXPECT_EQ(W().ComponentData->GetText(1), QStringLiteral("church bell"));

    // The same member again: nothing reloaded or marked modified, but the
    // text that differs from the member's name is offered for replacement.
    W().SaveComponents();
    W().SetPlainText(1, QStringLiteral("old caption"));
    // Cleared by hand after the caption was changed, so that a value other than 0 at the end could
    // come from the second link alone.
    W().ModifyStatus = 0;
    Messages.Answer(QStringLiteral("No"));
    W().SetComponentItem(1, sound, rtSound);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Replace sound's text?\r\nReplace: old caption\r\nWith: church bell"));
    EXPECT_EQ(W().ModifyStatus, 0);
    EXPECT_EQ(W().ComponentData->GetSoundItem(1), sound);
    EXPECT_EQ(W().ComponentData->GetText(1), QStringLiteral("old caption"));
}

TEST_F(ComponentFiles, SecondaryOnlyFilesAreCopiedForEditingAndDeletedWhereTheyAre)
{
    const int image = Db->ImageRegistry->ImportFile(Picture("tree.png", QSize(8, 8)), QStringLiteral("tree"));
    ASSERT_GT(image, 0);
    // The registry takes the position by reference and may change it, so p is a copy, and it is
    // set to the image again before the next call.
    int p = image;
    TFileStatus status = fsNone;
    const QString primary = Db->ImageRegistry->FileFromPosition(p, faPrimaryNOP, status);
    ASSERT_EQ(status, fsExists);
    Db->Filespace->SecondarySpace = CollectionsFolder() + QStringLiteral("/secondary");
    p = image;
    const QString secondary = Db->ImageRegistry->DirectFileFromPosition(p, faSecondaryCreate, status);
    ASSERT_NE(secondary, primary);
    QDir().mkpath(QFileInfo(secondary).path());
    // Moves the file, so from here the secondary space holds the one copy; mkpath comes first
    // because rename does not create folders.
    ASSERT_TRUE(QFile::rename(primary, secondary));

    ShowComponents({{ctImage}});
    W().SetComponentItem(1, image, rtImage);
    TInstalledLauncher desktop;
    W().MIEditFileClick();
    // Editing has brought a copy back to the primary place and opened that one, and the window
    // must reload since the outside program may change the file.
    EXPECT_TRUE(QFileInfo::exists(primary));
    EXPECT_EQ(desktop.OpenedFiles(), QStringList{primary});
    EXPECT_TRUE(W().MustReloadComponents);

    // Only the secondary copy left: "Copy path" and "Delete file" take that one.
    ASSERT_TRUE(QFile::remove(primary));
    W().MICopyPathClick();
    EXPECT_EQ(QApplication::clipboard()->text(), secondary);
    Messages.Answer(QStringLiteral("Yes"));
    W().MIDeleteFileClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("Delete ") + secondary);
    EXPECT_FALSE(QFileInfo::exists(secondary));
}

TEST_F(ComponentFiles, AnImageAndAPlainTextAreBothMailed)
{
    const int image = Db->ImageRegistry->ImportFile(Picture("sun.png", QSize(4, 4)), QStringLiteral("sun"));
    const int e = ShowComponents({{ctImage}, {ctText, QStringLiteral("The sun rises")}});
    W().SetComponentItem(1, image, rtImage);
    QStringList files, names;
    W().GetElementFiles(files, names);
    ASSERT_EQ(files.size(), 2);
    // The two lists run side by side: entry 0 is the image, sent as the registry's own file; entry
    // 1 is the text, which is written to a temporary file named after the element and component 2.
    EXPECT_EQ(files[0], Db->ImageRegistry->FilenameFromPosition(image));
    EXPECT_EQ(files[1], ElementTempFileName(e, 2) + QStringLiteral(".txt"));
    EXPECT_EQ(names, (QStringList{QStringLiteral("sun"), QStringLiteral("The sun rises")}));
    EXPECT_EQ(FileBytes(files[1]), QByteArray("The sun rises"));
}

TEST_F(ComponentFiles, UnlinkingADeletedUnnamedMemberNamesItSo)
{
    const int image = Db->ImageRegistry->ImportFile(Picture("gone.png", QSize(4, 4)), QStringLiteral("gone"));
    ShowComponents({{ctImage}});
    W().SetComponentItem(1, image, rtImage);
    // Saved before the member is deleted, so that the Load below brings back a link to a member
    // that is marked as deleted.
    W().SaveComponents();
    Messages.Answer(QStringLiteral("Yes"));
    Db->DeleteRegistryMember(Db->ImageRegistry, image);
    ASSERT_TRUE(Db->ImageRegistry->IsDeleted(image));
    W().ComponentData->Load(W().TheElement());
    Messages.Answer(QStringLiteral("Yes"));
    W().MIDeleteLinkClick();
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Delete registry link?\r\nMember: \"#deleted registry member#\"")));
    EXPECT_EQ(W().ComponentData->GetImageItem(1), 0);
}

TEST_F(ComponentFiles, AScriptButtonClickedWhileAnotherRunsOnlyStopsIt)
{
    const QStringList lines{QStringLiteral("; one"), QStringLiteral("; two"), QStringLiteral("; three")};
    const int a = Script(QStringLiteral("first"), lines);
    const int b = Script(QStringLiteral("second"), lines);
    ShowComponents({{ctScript}, {ctScript}});
    W().ComponentData->SetScriptItem(1, a);
    W().ComponentData->SetScriptItem(2, b);
    // The links were set in the data alone; the reload makes the window build its buttons from
    // them.
    W().ReloadComponents(true);
    auto *button = qobject_cast<QAbstractButton *>(W().Object(2));
    ASSERT_NE(button, nullptr);
    W().SetPlayButtonText(2, QStringLiteral("Go"));
    // A new stop text shows at once, until the next play or stop.
    W().SetStopButtonText(2, QStringLiteral("Halt"));
    EXPECT_EQ(button->text(), QStringLiteral("Halt"));

    W().PlayButtonClick(1);
    ASSERT_EQ(Scripts().RunningScriptComponent(), 1);
    // A click on 2 while 1 runs stops 1 and starts nothing; it takes a second click to run 2.
    W().PlayButtonClick(2);
    EXPECT_FALSE(Scripts().ScriptRunning);
    W().PlayButtonClick(2);
    EXPECT_EQ(Scripts().RunningScriptComponent(), 2);
    // The button reads Halt while its script runs and Go after the stop. Go had been set earlier
    // but was covered by the new stop text.
    EXPECT_EQ(button->text(), QStringLiteral("Halt"));
    W().StopScripts();
    EXPECT_EQ(button->text(), QStringLiteral("Go"));
}

TEST_F(ComponentFiles, AScriptComponentWithoutMemberAsksForANameFirst)
{
    ShowComponents({{ctScript}});
    ScriptedAnswerer answers;
    answers.Then([](QDialog *d) { EXPECT_EQ(d->windowTitle(), QStringLiteral("Script name")); },
                 QStringLiteral("Cancel"));
    W().EditScript(1);
    // One dialog shown means that the editor did not open after the name was cancelled, and the
    // component stays without a member.
    EXPECT_EQ(answers.Shown(), 1);
    EXPECT_EQ(W().ComponentData->GetScriptItem(1), 0);

    // This time OK accepts the name offered and the editor follows. Cancelling the editor does not
    // undo the member: it is made and linked once the name is accepted.
    ScriptedAnswerer named;
    named.Click(QStringLiteral("OK"));
    named.Then([](QDialog *d) { EXPECT_EQ(d->windowTitle(), QStringLiteral("Script Editor")); },
               QStringLiteral("Cancel"));
    W().EditScript(1);
    EXPECT_EQ(named.Shown(), 2);
    const int member = W().ComponentData->GetScriptItem(1);
    ASSERT_GT(member, 0);
    int p = member;
    EXPECT_TRUE(Db->ScriptRegistry->GetName(p).startsWith(QStringLiteral("Script: ")));
}

TEST_F(ComponentFiles, DeletingAHyperlinkBringsTheArrowBack)
{
    const int target = AddTopic();
    ShowComponents({{ctText, QStringLiteral("go there")}});
    W().SetHyperlink(1, target);
    // The cursor's shape follows the hyperlink, so it has to change both when the link is set and
    // when it is deleted.
    EXPECT_EQ(W().Object(1)->cursor().shape(), Qt::PointingHandCursor);
    Messages.Answer(QStringLiteral("Yes"));
    W().MIDeleteHyperlinkClick();
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Delete hyperlink?\r\nComponent: ")));
    EXPECT_EQ(W().ComponentData->GetHyperlink(1), 0);
    EXPECT_EQ(W().Object(1)->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ComponentFiles, TextLinksGoOnlyIntoHTMLTexts)
{
    ShowComponents({{ctText, QStringLiteral("plain")}});
    W().InsertLink(1, QStringLiteral("QuorvalenElementNo=(3)"));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Links can only be inserted into HTML texts"));
    EXPECT_EQ(W().ComponentData->GetText(1), QStringLiteral("plain"));
}

TEST_F(ComponentFiles, AnOLEPlaceholderNamesItsMemberAndCannotBeActivated)
{
    // The slot has a name but is given no OLE data, so the placeholder can show the name while the
    // activation at the end fails.
    const int chart = Db->OLERegistry->AddMemberSlot(QStringLiteral("Sales chart"));
    ShowComponents({{ctOLE}});
    W().ComponentData->SetOLEItem(1, chart);
    W().ReloadComponentObject(1);
    EXPECT_EQ(qobject_cast<QLabel *>(W().Object(1))->text(), QStringLiteral("Sales chart"));
    // Counts over the whole list of posts, for component 1. The 0 after display and the 1 after
    // editing together say that entering stEdit posted exactly one message.
    auto activations = [this] {
        return std::count_if(Posts.begin(), Posts.end(),
                             [](const Post &p) { return p.Number == WM_QV_ACTIVATEOLE && p.WParam == 1; });
    };
    W().SetState(1, stDisplay);
    EXPECT_EQ(activations(), 0);
    W().SetState(1, stEdit);
    EXPECT_EQ(activations(), 1);
    // The test hands the message to the window itself instead of waiting for the posted one to be
    // delivered.
    W().WindowMessage(TWindowMessage(WM_QV_ACTIVATEOLE, 1, 0));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Problems with activating OLE server"));
}

TEST_F(ComponentFiles, AViewedPlainSourceIsTakenBackAtTheNextReload)
{
    const int e = ShowComponents({{ctText, QStringLiteral("caf\u00e9 au lait")}});
    TInstalledLauncher desktop;
    W().MIViewSourceClick();
    const QString file = ElementTempFileName(e, 1) + QStringLiteral(" (edit).txt");
    EXPECT_EQ(desktop.OpenedFiles(), QStringList{file});
    // The source is written in plain ASCII: the accented letter is U+00E9, 233 in decimal, and
    // goes out as a numeric character reference.
    EXPECT_EQ(FileBytes(file), QByteArray("caf&#233; au lait"));
    EXPECT_TRUE(W().ForceReloading && W().MustReloadComponents);

    // Editors here save UTF-8.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Mixes both ways an editor may leave the letter, as the UTF-8 bytes C3 A9 and as the
        // reference with 233; both must come back as the same letter. The block around it closes
        // the file before the reload reads it.
        f.write(QStringLiteral("th\u00e9 &#233;t\u00e9").toUtf8());
    }
    W().ReloadComponentObject(1);
    EXPECT_EQ(W().ComponentData->GetText(1), QStringLiteral("th\u00e9 \u00e9t\u00e9"));
    // The file is gone once it has been taken back, so a later reload can't put its text into the
    // component a second time.
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ComponentFiles, SaveFileCopiesTheFileUnderItsOwnExtensionAndRemembersTheFolder)
{
    const int image = Db->ImageRegistry->ImportFile(Picture("kept.png", QSize(8, 8)), QStringLiteral("kept"));
    ShowComponents({{ctImage}});
    W().SetComponentItem(1, image, rtImage);
    const QString source = Db->ImageRegistry->FilenameFromPosition(image);
    Db->ImagePath = CollectionsFolder() + QStringLiteral("/pictures");
    QDir().mkpath(Db->ImagePath);
    const QString savedFolder = CollectionsFolder() + QStringLiteral("/saved");
    QDir().mkpath(savedFolder);
    QString startPath, startName;
    ScriptedAnswerer answers;
    answers.Then([&](QDialog *d) {
        auto *browser = dynamic_cast<TFileBrowser *>(d);
        ASSERT_NE(browser, nullptr);
        startPath = browser->TheStartPath;
        startName = browser->TheStartName;
        // The extension given here isn't kept: copy.other is saved as copy with the source file's
        // own suffix. The chosen folder becomes ImagePath, where the browser starts.
        browser->TheResult = savedFolder + QStringLiteral("/copy.other");
        d->done(QDialog::Accepted);
    });
    W().MISaveFileClick();
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(startPath, CollectionsFolder() + QStringLiteral("/pictures"));
    EXPECT_EQ(startName, QFileInfo(source).completeBaseName());
    EXPECT_EQ(FileBytes(savedFolder + QStringLiteral("/copy.") + QFileInfo(source).suffix()), FileBytes(source));
    // cleanPath takes off a trailing slash, so the comparison does not depend on how the folder
    // was stored.
    EXPECT_EQ(QDir::cleanPath(Db->ImagePath), savedFolder);
}

TEST_F(ComponentFiles, TheCommandersImportAsksWhereTheFileOfTheFirstImportableComponentIs)
{
    ShowComponents({{ctText, QStringLiteral("words")}});
    W().ImportAFile();
    EXPECT_EQ(Messages.Last(), QStringLiteral("Cannot find valid import components"));

    ShowComponents({{ctText, QStringLiteral("words")}, {ctImage}});
    {
        // The block ends the life of this answerer before the next one is made.
        ScriptedAnswerer answers;
        answers.Click(QStringLiteral("Cancel"));
        // Component 1 is a text, so the import goes past it to the image, component 2.
        W().ImportAFile();
        EXPECT_EQ(answers.Shown(), 1);
    }
    {
        // Not on the disk: the web address is asked for.
        ScriptedAnswerer answers;
        answers.Click(QStringLiteral("No")).Click(QStringLiteral("Cancel"));
        W().ImportAFile();
        ASSERT_EQ(answers.Shown(), 2);
        EXPECT_EQ(answers.Titles()[1], QStringLiteral("Provide the Internet address"));
    }
    EXPECT_EQ(W().ComponentData->GetImageItem(2), 0);
    const QString picture = Picture("imported.png", QSize(8, 8));
    ScriptedAnswerer answers;
    // The steps in order: Yes, the file is on the disk; the file picked in the browser; OK for the
    // member's name; Yes to leave the file in its place.
    answers.Click(QStringLiteral("Yes"));
    answers.Then(ChoosingInTheBrowser(picture));
    answers.Click(QStringLiteral("OK")).Click(QStringLiteral("Yes"));
    W().ImportAFile();
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_GT(W().ComponentData->GetImageItem(2), 0);
}

// The component menu's Import file (Ctrl+Q) and External file
// (Ctrl+Shift+K) on a picture in the learner's own folder, as in ~/Pictures:
// a JPEG named .jpeg, a PNG named .jpg and a damaged PNG. The folder stays
// name for name and byte for byte; the imported copy carries the picture's
// real format (the damaged one is repaired there), the linked picture is read
// where it is; the component shows each.
TEST_F(ComponentFiles, APictureImportedOrLinkedFromItsOwnPlaceKeepsItsNameAndShows)
{
    const QString folder = CollectionsFolder() + QStringLiteral("/Pictures");
    QDir().mkpath(folder);
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(folder + QStringLiteral("/holiday.jpeg"), "JPEG"));
    // The format is given apart from the name: scan.jpg holds PNG data, the case where name and
    // content disagree.
    ASSERT_TRUE(image.save(folder + QStringLiteral("/scan.jpg"), "PNG"));
    {
        QFile torn(folder + QStringLiteral("/torn.png"));
        ASSERT_TRUE(torn.open(QIODevice::WriteOnly));
        torn.write(DamagedPNG(QSize(6, 4), Qt::darkGreen));
    }
    const QStringList before = FolderFiles(folder);
    Form->show();
    const struct {
        // An empty stored marks a linked file, which gets no copy; an empty damage means that no
        // report is expected.
        const char *command, *file, *stored;
        // For scan.jpg the import goes by the content and gives 5, as for torn.png, while the link
        // goes by the name and gives 2, as for holiday.jpeg.
        uint8_t format;
        const char *damage; // the start of the report on a damaged picture
    } cases[] = {
        {"MIImport", "holiday.jpeg", ".jpg", 2, ""},
        {"MIImport", "scan.jpg", ".png", 5, ""},
        {"MIImport", "torn.png", ".png", 5, "Errors in PNG file! Converting to BMP!\r\n"},
        {"MILinkExternal", "holiday.jpeg", "", 2, ""},
        {"MILinkExternal", "scan.jpg", "", 2, ""}, // typed by its name; shown by its content
        {"MILinkExternal", "torn.png", "", 5, "Errors in PNG file!\r\n"},
    };
    TRegistry &images = *Db->ImageRegistry;
    for (const auto &c : cases) {
        const QString file = folder + u'/' + QLatin1String(c.file);
        const std::string label = std::string(c.command) + ' ' + c.file;
        ShowComponents({{ctImage, {}}});
        ScriptedAnswerer answers;
        answers.Then(ChoosingInTheBrowser(file));
        const bool imported = QLatin1String(c.command) == QLatin1String("MIImport");
        // The steps are queued in the order of the dialogs: browser, member's name, for an import
        // the question about the original, and for a damaged picture the report.
        answers.Click(QStringLiteral("OK")); // the member's name
        if (imported)
            answers.Click(QStringLiteral("Yes")); // leave the file in its place
        QString report;
        if (*c.damage)
            answers.Then([&report](QDialog *d) { report = d->findChild<QLabel *>("MsgLabel")->text(); }, "Ok");
        QAction *command = Form->ComponentMenu->findChild<QAction *>(QLatin1String(c.command));
        ASSERT_NE(command, nullptr) << label;
        command->trigger();
        EXPECT_EQ(answers.Pending(), 0) << label;
        int member = W().ComponentData->GetImageItem(1);
        ASSERT_GT(member, 0) << label;
        EXPECT_EQ(images.IsLinked(member), !imported) << label;
        EXPECT_EQ(images.GetFormat(member), c.format) << label;
        // The collection's copy, or the learner's own file for a link.
        const QString stored = images.FilenameFromPosition(member);
        EXPECT_TRUE(imported ? stored.endsWith(QLatin1String(c.stored)) : stored == file)
            << label << ": " << stored.toStdString();
        auto *shown = qobject_cast<TImage *>(W().Object(1));
        ASSERT_NE(shown, nullptr) << label;
        // The size shows that the picture was decoded, even where name and content disagree or the
        // data is damaged.
        EXPECT_EQ(shown->Picture().size(), QSize(6, 4)) << label;
        // The collection's copy is repaired; the learner's file only named.
        if (*c.damage) {
            // The report goes on with the file's full path, so the text before the first slash is
            // the part to compare.
            EXPECT_EQ(report.left(report.indexOf(u'/')), QLatin1String(c.damage)) << label;
            EXPECT_TRUE(report.contains(stored)) << label << ": " << report.toStdString();
            if (imported) {
                // BM is the signature of a BMP file: the repaired copy holds BMP data though its
                // name ends in .png.
                EXPECT_TRUE(FileBytes(stored).startsWith("BM")) << label;
            }
        }
        EXPECT_EQ(FolderFiles(folder), before) << label;
    }
}

// The component menu's External file (Ctrl+Shift+K) on a page the learner
// may not change (marked read-only, as a page under /usr/share/doc is another
// user's): the member names the page where it is; the element window shows
// its text, and the element's texts and the text export (as HTML and as all
// texts) hold it, with no message; the page keeps its bytes and its mode bits.
TEST_F(ComponentFiles, APageMarkedReadOnlyLinkedAsAnExternalFileShows)
{
    const QByteArray bytes = "<html><head><meta charset=\"utf-8\"><title>Tea</title></head>\n"
                             "<body><p>Čajový obřad – naïve café, 茶道</p></body></html>\n";
    const QString page = Outside(QStringLiteral("Docs/tea.html"), bytes);
    ASSERT_EQ(::chmod(QFile::encodeName(page).constData(), 0444), 0);
    const QStringList before = FolderFiles(QFileInfo(page).path());
    const QString words = QStringLiteral("Čajový obřad – naïve café, 茶道");
    Form->show();
    const int element = ShowComponents({{ctHTM, {}}});
    {
        ScriptedAnswerer answers;
        answers.Then(ChoosingInTheBrowser(page));
        QAction *command = Form->ComponentMenu->findChild<QAction *>(QStringLiteral("MILinkExternal"));
        ASSERT_NE(command, nullptr);
        command->trigger();
        EXPECT_EQ(answers.Pending(), 0);
        // Just the browser came up; unlike for the linked pictures above, no dialog for the
        // member's name follows.
        EXPECT_EQ(answers.Titles().size(), 1) << answers.Titles().join(u'|').toStdString();
    }
    TRegistry &texts = *Db->TextRegistry;
    const int member = W().ComponentData->GetTextItem(1);
    ASSERT_GT(member, 0);
    EXPECT_TRUE(texts.IsLinked(member));
    EXPECT_EQ(texts.FilenameFromPosition(member), page);
    ASSERT_NE(W().Web(1), nullptr);
    EXPECT_TRUE(W().Web(1)->Text().contains(words)) << W().Web(1)->Text().toStdString();
    EXPECT_TRUE(W().ElementTexts().contains(words)) << W().ElementTexts().toStdString();
    for (const int mode : {0, 2}) {
        // The settings hold a pointer to this buffer, so it must live until ExportTextData
        // returns; a new one for each mode keeps the outputs apart.
        QBuffer exported;
        exported.open(QIODevice::WriteOnly);
        TTextExportSettings settings;
        settings.Mode = mode;
        settings.File = &exported;
        ExportTextData(*W().ComponentData, element, settings);
        const QString text = QString::fromUtf8(exported.data());
        // Mode 0 keeps the tags, so the paragraph tag must stand right before the words; mode 2 is
        // checked for the words alone.
        EXPECT_TRUE(text.contains(mode == 0 ? QStringLiteral("<p>") + words : words)) << mode << text.toStdString();
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join(u'|').toStdString();
    EXPECT_EQ(FolderFiles(QFileInfo(page).path()), before);
    // The keyword struct is needed because stat is also the name of the function called next.
    struct stat mode {};
    ASSERT_EQ(::stat(QFile::encodeName(page).constData(), &mode), 0);
    // The mask drops the file type that st_mode also holds and leaves the permission, set-id and
    // sticky bits, so a change to one of them is noticed.
    EXPECT_EQ(mode.st_mode & 07777, 0444u);
}

TEST_F(ComponentFiles, RegistryImageOpensTheImageRegistryForHTMLTextsOnly)
{
    ShowComponents({{ctText, QStringLiteral("words")}});
    W().MILinkImageClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("Links can only be inserted into HTML texts"));
    // Checked here so that the list of one below can't hold an entry left by the plain text.
    EXPECT_TRUE(Main.RegistriesOpened.isEmpty());
    ShowComponents({{ctHTM}});
    W().MILinkImageClick();
    EXPECT_EQ(Main.RegistriesOpened, QList<int>{rtImage});
}
