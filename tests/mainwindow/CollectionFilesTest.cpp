// The File menu's commands on the open collection's files, on a started
// program: backup, copy, move, rename, delete, properties, garbage, repair,
// owner and author.
#include "support/TestPrinters.h"
#include "StartupFixture.h"

#include "core/files/Drives.h"
#include "core/files/FileBrowser.h"
#include "core/files/Files.h"
#include "core/InterfaceState.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/InputDialogs.h"
#include "core/text/DateText.h"
#include "database/elements/ElementEnums.h"
#include "database/CollectionSettings.h"
#include "database/repair/CollectionRepair.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/PickList.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTest>
#include <QToolButton>
#include <cmath>

namespace {

// Types a file name into the file browser.
std::function<void(QDialog *)> chooseFile(const QString &file)
{
    // The text is captured by value, because the function runs later, when the dialog opens. The
    // reply must be queued for a file browser, as the cast does not check the type.
    return [file](QDialog *d) { static_cast<TFileBrowser *>(d)->FileNameEdit->setText(file); };
}

// Types a text into the input dialog.
std::function<void(QDialog *)> typeText(const QString &text)
{
    // The edit field is found by its object name, so this fits just those dialogs that have a
    // "Memo1"; the result is used without a check for null.
    return [text](QDialog *d) { d->findChild<QPlainTextEdit *>("Memo1")->setPlainText(text); };
}

// Creates the folders on the way. A failed assertion leaves this helper alone, not the test that
// called it.
void writeFile(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The files below a folder, relative to it, sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // A directory iterator promises no order, so the names are sorted; two lists taken at
    // different times can then be compared directly.
    files.sort();
    return files;
}

} // namespace

class CollectionFiles : public StartupFixture {};

TEST_F(CollectionFiles, ABackupLeavesOutWorkFoldersAndIsRemembered)
{
    Start(CollectionPath("Notes.kno"));
    ASSERT_TRUE(Db()->Opened());
    const QString path = Db()->DatabasePath();
    // With a password set, reopening the collection after the backup could ask for it. That a
    // single message was shown is the proof that it did not.
    Db()->SetCollectionPassword("secret");
    // Six of these folders are work folders that a backup leaves out. "reports" is the
    // counter-check: it must arrive in the copy, or a backup that skipped all folders would pass
    // as well.
    for (const char *folder : {"temp", "html", "subset", "subsets", "files", "recover", "reports"})
        writeFile(path + "/" + folder + "/kept.txt");

    Messages.Answer("OK"); // the first choice: back up at the location shown
    Main()->MIBackupClick();
    ASSERT_EQ(Messages.Shown(), 1) << Messages.Texts.join("\n---\n").toStdString();
    // The dialog gives its text back with bare line feeds, so these are turned into the program's
    // line ends before the comparison.
    const QString question = QString(Messages.Texts.first()).replace("\n", "\r\n");
    EXPECT_TRUE(question.contains("Do you want to back up this collection:\r\n" + path + "\r\n\r\nBackup location:\r\n"
                                  + ProgramPath("backup") + "\r\nFree space: "));
    EXPECT_TRUE(question.contains("\r\n\r\nLast backup:\r\nNone\r\nLast backup size: N/A")) << question.toStdString();

    // Reopened without asking the password again.
    ASSERT_TRUE(Db()->Opened());
    EXPECT_EQ(Db()->DatabasePath(), path);
    const QStringList backups = QDir(ProgramPath("backup")).entryList({"*.kno"});
    ASSERT_EQ(backups.size(), 1);
    const QString name = QFileInfo(backups.first()).completeBaseName();
    EXPECT_TRUE(QRegularExpression(R"(^\(\(\(Backup of Notes created on \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\)\)\)$)")
                    .match(name)
                    .hasMatch())
        << name.toStdString();
    // The backup is a collection of its own: a .kno file and a folder of the same name beside it.
    // The folder is the one listed and remembered below.
    const QString target = ProgramPath("backup/" + name);
    const QStringList copied = filesBelow(target);
    EXPECT_TRUE(copied.contains("reports/kept.txt"));
    for (const QString &file : copied)
        for (const char *left : {"temp/", "html/", "subset/", "subsets/", "files/", "recover/"})
            EXPECT_FALSE(file.startsWith(QLatin1String(left))) << file.toStdString();

    // The backup heads the pick list although the source is the collection that is open again.
    EXPECT_EQ(ReadPickList(*Main()->INIFile()).first(), target);
    // A new reader on the file shows what was really written to disk, not what the open collection
    // holds in memory.
    TMemIniFile settings(path + "/collection.ini");
    EXPECT_EQ(settings.ReadString("Path", "Last backup", ""), target);
    EXPECT_EQ(settings.ReadString("Path", "Last backup size", ""), FormatByteSize(double(Main()->LastCopySize)));
    EXPECT_GT(Main()->LastCopySize, 0);

    // The next backup shows the last one; Quit ends it.
    Messages.Answer(
        [](QDialog *d) { d->findChild<QAbstractButton *>("Choice3")->setChecked(true); }, "OK");
    Main()->MIBackupClick();
    EXPECT_TRUE(QString(Messages.Last()).replace("\n", "\r\n").contains("Last backup:\r\n" + target + "\r\nLast backup size: "))
        << Messages.Texts.join("\n---\n").toStdString();
    // Quitting must not have made a second backup.
    EXPECT_EQ(QDir(ProgramPath("backup")).entryList({"*.kno"}).size(), 1);
    Exit();
}

// File > New collection, given again and again as a user gives it: each time
// the file box proposes "Noname" selected in its name field, so that the name
// typed takes its place, and its Find button shows what it does, not a cut
// caption.
TEST_F(CollectionFiles, EachNewCollectionIsNamedAsTypedOverTheProposedName)
{
    Start(CollectionPath("Notes.kno"));
    ASSERT_TRUE(Db()->Opened());
    QAction *create = Main()->TheMainMenu()->Item(QStringLiteral("MINew"));
    ASSERT_NE(create, nullptr);
    // The second round runs with the collection of the first one open, which shows that the
    // proposal stays "Noname" and does not follow the last name typed.
    for (const QString &name : {QStringLiteral("Tree2"), QStringLiteral("Tree3")}) {
        QString proposed, selected, find;
        Messages.Answer(
            [&](QDialog *d) {
                auto *box = static_cast<TFileBrowser *>(d);
                // The widths compared below are settled by the layout once the dialog has been
                // shown and its events have run.
                d->show();
                QCoreApplication::processEvents();
                proposed = box->FileNameEdit->text();
                selected = box->FileNameEdit->selectedText();
                // A picture, or a caption as wide as it asks to be.
                const bool picture = !box->FindBtn->icon().isNull()
                                     && box->FindBtn->toolButtonStyle() == Qt::ToolButtonIconOnly;
                if (!picture && box->FindBtn->width() < box->FindBtn->sizeHint().width())
                    find = QStringLiteral("caption cut: %1 of %2").arg(box->FindBtn->width()).arg(box->FindBtn->sizeHint().width());
                // Real key presses are used, since they replace the selected text as a user's
                // typing does. Setting the text directly would pass even if nothing were selected.
                QTest::keyClicks(box->FileNameEdit, name);
            },
            "OK");
        create->trigger();
        EXPECT_EQ(proposed, QStringLiteral("Noname")) << name.toStdString();
        EXPECT_EQ(selected, proposed) << name.toStdString();
        EXPECT_TRUE(find.isEmpty()) << find.toStdString();
        ASSERT_TRUE(Db()->Opened());
        EXPECT_EQ(QFileInfo(Db()->DatabasePath()).fileName(), name) << Db()->DatabasePath().toStdString();
        // A new collection's file ends in ".Kno" with a capital, which matters on a file system
        // that tells the two cases apart.
        EXPECT_TRUE(QFileInfo(CollectionPath(name + QStringLiteral(".Kno"))).isFile()) << name.toStdString();
    }
    Exit();
}

TEST_F(CollectionFiles, ABackupOfALongPathIsRefused)
{
    // Fills the folder name with as many letters as bring the path to about 200 characters. This
    // needs the test's own folder to be shorter than that.
    const QString deep = CollectionPath(QString(200 - CollectionPath("").size(), u'd'));
    Start(deep + "/Long.kno");
    ASSERT_TRUE(Db()->Opened());
    // These two lines check the setup. The collection's path must be within the limit of 253 by
    // itself and beyond it once 55 characters are added for the backup's name; a path of 205, for
    // instance, gives 260.
    ASSERT_LT(Db()->DatabasePath().size(), 253);
    ASSERT_GE(Db()->DatabasePath().size() + 55, 253);
    Main()->MIBackupClick();
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("This filename is too long:\r\n\r\n"));
    EXPECT_TRUE(Messages.Last().endsWith("Use Copy/Rename collection to provide a shorter name"));
    // The refusal has to come before anything is written to the backup folder.
    EXPECT_TRUE(QDir(ProgramPath("backup")).entryList({"*.kno"}).isEmpty());
    Exit();
}

TEST_F(CollectionFiles, ACopyKeepsTheSourceOpenAndListsTheCopyFirst)
{
    Start(CollectionPath("Source.kno"));
    ASSERT_TRUE(Db()->Opened());
    const QString source = Db()->DatabasePath();
    // The number of this newest element is kept and later compared with the element count of the
    // copy.
    const int element = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    const QString copy = CollectionPath("Copy");

    Messages.Answer(chooseFile(copy + ".kno"), "OK");
    Main()->MoveOrCopyCollection(false);
    ASSERT_TRUE(Db()->Opened());
    EXPECT_EQ(Db()->DatabasePath(), source);
    EXPECT_EQ(ReadPickList(*Main()->INIFile()).first(), copy);
    EXPECT_TRUE(QFileInfo(copy + ".kno").isFile());
    // The default "unset" tells an entry that is present but empty from one that is not there: the
    // copy must have the entry and name no second storage.
    EXPECT_EQ(TMemIniFile(copy + "/collection.ini").ReadString("Storage", "Secondary", "unset"), "");
    EXPECT_EQ(filesBelow(copy).contains("info/ElementInfo.dat"), true);

    // The copy opens as a collection of its own with the same elements.
    QString opened = copy;
    // Opening the copy closes the source, so what Db() reports from here on is about the copy.
    ASSERT_TRUE(Main()->OpenNewDatabase(opened, true));
    EXPECT_EQ(Db()->DatabasePath(), copy);
    EXPECT_EQ(Db()->ItemInfoSize(), element);
    Exit();
}

TEST_F(CollectionFiles, ACopyNeedsHalfAsMuchSpaceAgainAndAFreeDestination)
{
    Start(CollectionPath("Big.kno"));
    const QString source = Db()->DatabasePath();
    // The copy works on files by path, so the collection is closed first and the files rest while
    // they are measured and copied.
    Main()->CloseOldDatabase();

    // A folder at the destination that the user will not let go.
    const QString target = CollectionPath("Target");
    // A file in the folder makes it worth a question, and the answer No has to stop the copy with
    // that file untouched.
    writeFile(target + "/keep.txt");
    Messages.Answer("No");
    EXPECT_FALSE(Main()->CopyDatabase(source, target, false, true));
    EXPECT_EQ(Messages.Last(), "This folder could not be deleted!\r\n" + target + "\r\nThe copy operation has been ABORTED!!!");
    EXPECT_TRUE(QFileInfo(target + "/keep.txt").isFile());

    // A sparse file makes the collection larger than two thirds of the free
    // space but smaller than all of it: the copy is refused for want of 1.5
    // times its size.
    const int64_t free = QStorageInfo(Collections.path()).bytesAvailable();
    QFile sparse(source + "/sparse.bin");
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    // Extending the file sets its length without writing data, so the free space hardly shrinks.
    // At four fifths of the free space the collection itself would fit, but 1.5 times 0.8 is 1.2
    // times the free space, and the copy is refused.
    ASSERT_TRUE(sparse.resize(free * 4 / 5));
    sparse.close();
    const int64_t size = CollectionFilesSize(source);
    ASSERT_LT(size, free);
    EXPECT_FALSE(Main()->CopyDatabase(source, CollectionPath("TooBig"), false, true));
    // The size is recorded even though the copy was refused, so the value alone does not tell that
    // a copy was made.
    EXPECT_EQ(Main()->LastCopySize, size);
    EXPECT_TRUE(Messages.Last().startsWith("Not enough disk space at drive "));
    EXPECT_TRUE(Messages.Last().endsWith("Space needed: " + FormatByteSize(std::nearbyint(1.5 * double(size)))));
    EXPECT_FALSE(QFileInfo::exists(CollectionPath("TooBig.kno")));
    // The large file has to go before the last copy, which is expected to fit.
    QFile::remove(sparse.fileName());

    EXPECT_TRUE(Main()->CopyDatabase(source, CollectionPath("Fits"), false, true));
    EXPECT_EQ(CollectionFilesSize(CollectionPath("Fits")), CollectionFilesSize(source));
}

TEST_F(CollectionFiles, RenamingAsksThenLeavesOnlyTheNewFiles)
{
    Start(CollectionPath("Old.kno"));
    ASSERT_TRUE(Db()->Opened());
    const QString old = Db()->DatabasePath();
    Main()->SetLevel(levProfessional);

    // The same name: after the overwrite questions, nothing to do.
    Messages.Answer(chooseFile(old + ".kno"), "OK").Answer("Yes").Answer("Yes");
    Main()->Renaming();
    EXPECT_EQ(Messages.Last(), "No change");

    // No to the question keeps the name.
    const QString renamed = CollectionPath("New");
    Messages.Answer(chooseFile(renamed + ".kno"), "OK").Answer("No");
    Main()->Renaming();
    // The question names the old collection by its folder, without an ending, and the new one by
    // its file with ".Kno".
    EXPECT_EQ(Messages.Last(), "Do you want to rename the collection?\r\nOld name: " + old + "\r\nNew name: " + renamed
                                   + ".Kno");
    EXPECT_EQ(Db()->DatabasePath(), old);

    Messages.Answer(chooseFile(renamed + ".kno"), "OK").Answer("Yes");
    Main()->Renaming();
    ASSERT_TRUE(Db()->Opened());
    EXPECT_EQ(Db()->DatabasePath(), renamed);
    // Both halves of the old collection have to be gone, the file and the folder beside it, and so
    // does its entry in the pick list.
    EXPECT_FALSE(QFileInfo::exists(old + ".kno"));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo(renamed).isDir());
    EXPECT_FALSE(ReadPickList(*Main()->INIFile()).contains(old));
    Exit();
}

TEST_F(CollectionFiles, AFailedMoveLeavesTheSourceWhole)
{
    // On Linux /dev/shm is usually a file system in memory, separate from the one with the
    // temporary folder. If the two are the same here, a move would succeed and the test could show
    // nothing, so it is skipped.
    QTemporaryDir otherDrive("/dev/shm/w4-XXXXXX");
    if (!otherDrive.isValid() || DriveOfPath(otherDrive.path()) == DriveOfPath(Collections.path()))
        GTEST_SKIP() << "no second file system to move to";
    Start(CollectionPath("Stays.kno"));
    const QString source = Db()->DatabasePath();
    Main()->CloseOldDatabase();
    // Listed after closing, so that files written by the closing itself do not appear as a
    // difference later.
    const QStringList before = filesBelow(Collections.path());

    const QString destination = otherDrive.filePath("Moved");
    EXPECT_FALSE(Main()->MoveDatabase(source, destination, true));
    EXPECT_EQ(Messages.Last(), "Cannot rename folders\r\nFrom: " + source + "\r\nTo: " + destination);
    // The failed move must be undone on both sides: the source is listed as before, and neither a
    // file nor a folder is left at the destination.
    EXPECT_EQ(filesBelow(Collections.path()), before);
    EXPECT_FALSE(QFileInfo::exists(destination + ".kno"));
    EXPECT_FALSE(QFileInfo::exists(destination));

    // Renaming the open collection onto another drive is refused at once.
    QString reopened = source;
    Main()->OpenNewDatabase(reopened, true);
    // With the collection open the drives are compared first. The different message shows that no
    // move was tried, and the collection is still open at its old place.
    EXPECT_FALSE(Main()->RenameCollection(destination, true));
    EXPECT_EQ(Messages.Last(), "Cannot rename between drives");
    EXPECT_EQ(Db()->DatabasePath(), source);
    Exit();
}

TEST_F(CollectionFiles, DeleteAnsweredNoKeepsEverythingAndYesOpensTheNextEntry)
{
    // This start and exit puts "Next" into the pick list. The second start places "Doomed" above
    // it, so "Next" is the entry that follows once "Doomed" is deleted.
    Start(CollectionPath("Next.kno"));
    Exit();
    Start(CollectionPath("Doomed.kno"));
    const QString doomed = Db()->DatabasePath();
    const QStringList before = filesBelow(Collections.path());

    Messages.Answer("No");
    Main()->MIDeleteClick();
    EXPECT_EQ(Messages.Last(), "Delete collection?\r\n" + doomed + ".kno");
    EXPECT_TRUE(Db()->Opened());
    EXPECT_EQ(Db()->DatabasePath(), doomed);
    EXPECT_EQ(filesBelow(Collections.path()), before);

    // Two answers are queued because a confirmed deletion asks once more. The first Yes alone
    // would not carry it through.
    Messages.Answer("Yes").Answer("Yes");
    Main()->MIDeleteClick();
    EXPECT_FALSE(QFileInfo::exists(doomed + ".kno"));
    EXPECT_FALSE(QFileInfo::exists(doomed));
    ASSERT_TRUE(Db()->Opened());
    EXPECT_EQ(Db()->DatabasePath(), CollectionPath("Next"));
    EXPECT_FALSE(ReadPickList(*Main()->INIFile()).contains(doomed));
    Exit();
}

TEST_F(CollectionFiles, GarbageListsOnlyFoldersWithFiles)
{
    Start(CollectionPath("Garbage.kno"));
    const QString path = Db()->DatabasePath();
    QDir(path + "/temp").removeRecursively();
    QDir(path + "/html").removeRecursively();
    // Temporary files and HTML pages only: nothing there.
    auto chooseTH = [](QDialog *d) {
        auto *dialog = static_cast<TChecksDlg *>(d);
        for (int i = 0; i < 5; ++i)
            dialog->SetChecked(i, i < 2);
    };
    Messages.Answer(chooseTH, "OK");
    Main()->MIGarbageClick();
    EXPECT_EQ(Messages.Last(), "Nothing to delete");

    // Just one of the two chosen folders gets a file. The question below must therefore name the
    // HTML folder and leave out the TEMP one, although both boxes are checked.
    writeFile(path + "/html/page.htm", QByteArray(3000, 'h'));
    Messages.Answer(chooseTH, "OK").Answer("No");
    Main()->MIGarbageClick();
    EXPECT_TRUE(Messages.Last().startsWith("Deleting files:\r\nTotal size: "));
    EXPECT_TRUE(Messages.Last().contains("Directories to delete:\r\nHTML: " + path + "/html ("));
    EXPECT_FALSE(Messages.Last().contains("TEMP: "));
    // The list is built before the question is asked, so No must leave the file in place.
    EXPECT_TRUE(QFileInfo(path + "/html/page.htm").isFile());

    Messages.Answer(chooseTH, "OK").Answer("Yes");
    Main()->MIGarbageClick();
    EXPECT_TRUE(Messages.Last().startsWith("Files deleted: ")) << Messages.Last().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path + "/html/page.htm"));
    Exit();
}

TEST_F(CollectionFiles, ThePropertiesNameTheCollectionAndItsStructure)
{
    Start(CollectionPath("Props.kno"));
    Main()->MIPropertiesClick();
    ASSERT_EQ(Messages.Shown(), 1);
    const QStringList lines = Messages.Last().split("\r\n");
    // The lines are read by index below, so a shorter text has to end the test here.
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines.mid(0, 3), QStringList({"Collection name: Props", "Path: " + Db()->DatabasePath(), ""}));
    EXPECT_EQ(lines[3], "Collection File Structure: " + CollectionVersionName(Db()->DataRecord.Version));
    // 22 is the file structure version this program writes. It has to be changed here when the
    // program moves to a newer one.
    EXPECT_EQ(lines[4], "Program File Structure: " + CollectionVersionName(22));
    EXPECT_EQ(lines[5], "Allocated storage slots: " + QString::number(Db()->Filespace->AllocatedSlots));
    EXPECT_EQ(lines[6], "Vacated storage slots: " + QString::number(Main()->VacatedStorageSlots()));
    EXPECT_EQ(lines[7], "Running Quorvalen: " + QCoreApplication::applicationFilePath());
    EXPECT_EQ(lines[8], Main()->GetBuildString());
    EXPECT_TRUE(Messages.Last().endsWith("\r\n\r\n"));
    Exit();
}

TEST_F(CollectionFiles, TheRepairIsRefusedForAReadOnlyCollectionFile)
{
    Start(CollectionPath("Fixed.kno"));
    // Taking away the right to write makes full access impossible, and the repair has to stop
    // before it touches the collection.
    QFile::setPermissions(Db()->KNOFileName(), QFile::ReadOwner | QFile::ReadGroup);
    EXPECT_FALSE(Main()->RepairCollection(false));
    EXPECT_EQ(Messages.Last(),
              "Cannot turn on full access mode!\r\nRecovery, integrity checks and upgrades are not possible!");
    // The right is given back before the exit, so that closing works on a writable file again.
    QFile::setPermissions(Db()->KNOFileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    Exit();
}

TEST_F(CollectionFiles, AMissingSecondaryStorageSendsTheUserToTheOptions)
{
    Start(CollectionPath("Elsewhere.kno"));
    const QString elsewhere = CollectionPath("gone-storage");
    // The setting is changed in memory and names a folder that does not exist. It is cleared again
    // before the exit, so that closing does not meet it.
    Db()->Filespace->SecondarySpace = elsewhere;
    EXPECT_FALSE(Main()->RepairCollection(false));
    // The refusal, then the options window on its Access page.
    ASSERT_GE(Messages.Shown(), 2);
    // The options window opens after the refusal and is recorded as a message too, so the refusal
    // is the last but one.
    EXPECT_EQ(Messages.Texts[Messages.Shown() - 2], "Cannot begin recovery with an invalid secondary storage setting\r\nMissing files: "
                                   + elsewhere + "/elements/*.*\r\nCheck the setting in Toolkit : Options : Access : "
                                                 "Secondary storage");
    EXPECT_EQ(Main()->INIFile()->ReadInteger("Windows", "Options page", 0), 1);
    Db()->Filespace->SecondarySpace.clear();
    Exit();
}

TEST_F(CollectionFiles, AnUpgradeRepairsUntilTheUpgradeIsComplete)
{
    Start(CollectionPath("Upgrade.kno"));
    const QString path = Db()->DatabasePath();
    // This flag is shared by the whole program. The upgrade repeats the repair until a repair
    // clears it, so it shows whether the loop ended by success.
    UpgradePending = true;
    QString repairDialog;
    // The first answer is for the notice and the second for the repair options. That none is
    // pending at the end proves both dialogs came up.
    Messages.Answer("Ok").Answer([&](QDialog *d) { repairDialog = d->objectName(); }, "OKBtn");
    Main()->CompleteUpgradeRepair();
    EXPECT_FALSE(UpgradePending);
    EXPECT_TRUE(Messages.Texts.first().contains("\r\nTo complete the upgrade you will be asked to execute collection "
                                                "repair\r\nDo not uncheck options in \"Repair Options\"\r\nIgnore error messages!"));
    EXPECT_EQ(Messages.Pending(), 0);
    ASSERT_TRUE(Db()->Opened());
    EXPECT_EQ(Db()->DatabasePath(), path);
    EXPECT_GT(LastRecoveryDate, 1.0);

    // A round that cannot repair ends the loop with the flag still set.
    UpgradePending = true;
    // With this storage the repair is refused. The loop has to give up after that round, or the
    // same dialogs would return without end.
    Db()->Filespace->SecondarySpace = CollectionPath("gone-storage");
    const int shown = Messages.Shown();
    Main()->CompleteUpgradeRepair();
    EXPECT_TRUE(UpgradePending);
    EXPECT_EQ(Messages.Shown(), shown + 3); // the upgrade notice, the refusal and the options window
    Db()->Filespace->SecondarySpace.clear();
    // The flag would otherwise stay set for the exit and for later tests.
    UpgradePending = false;
    Exit();
}

TEST_F(CollectionFiles, OwnerAndAuthorAreShownFromTheMiddleLevel)
{
    Start(CollectionPath("Authors.kno"));
    TMainMenu *menu = Main()->TheMainMenu();
    Messages.Answer(typeText("Ann"), "OK");
    Main()->MIOwnerClick();
    EXPECT_EQ(OwnerName, "Ann");
    EXPECT_EQ(Main()->INIFile()->ReadString("Quorvalen", "Owner", ""), "Ann");
    // The author's name starts from the owner's.
    QString proposed;
    Messages.Answer(
        [&](QDialog *d) {
            proposed = d->findChild<QPlainTextEdit *>("Memo1")->toPlainText();
            d->findChild<QPlainTextEdit *>("Memo1")->setPlainText("Bob");
        },
        "OK");
    Main()->MIAuthorClick();
    EXPECT_EQ(proposed, "Ann");
    // The author belongs to the collection and is read from its own INI file, while the owner
    // above is kept in the program's. Another collection can thus have another author.
    EXPECT_EQ(TMemIniFile(Db()->DatabasePath() + "/collection.ini").ReadString("Defaults", "Author", ""), "Bob");

    const struct {
        TQuorvalenLevel level;
        bool ownerShown, publishShown;
    } levels[] = {{levBasic, false, false}, {levMiddle, true, false}, {levProfessional, true, true}};
    for (const auto &c : levels) {
        Main()->SetLevel(c.level);
        // The menu items are brought up to date by this call, so it has to follow each change of
        // level before their visibility is read.
        Main()->MIInstallationClick();
        EXPECT_EQ(menu->Item("MIOwner")->isVisible(), c.ownerShown) << c.level;
        EXPECT_EQ(menu->Item("MIAuthor")->isVisible(), c.ownerShown) << c.level;
        EXPECT_EQ(menu->Item("MIPublish")->isVisible(), c.publishShown) << c.level;
    }
    // The captions carry the names entered above, and are read at the last level of the table,
    // where both items are visible.
    EXPECT_EQ(menu->Item("MIOwner")->text(), "Owner: Ann");
    EXPECT_EQ(menu->Item("MIAuthor")->text(), "Author: Bob");
    Exit();
}
