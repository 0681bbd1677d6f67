// The File menu's commands on the collection's files: delete, rename, move,
// copy, back up, properties, garbage, repair, owner and author.
#include "mainwindow/QVMain.h"

#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/InputDialogs.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/Drives.h"
#include "core/files/FileCopy.h"
#include "core/files/FileKinds.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/SystemInfo.h"
#include "core/text/DateText.h"
#include "database/Database.h"
#include "database/elements/DataRecord.h"
#include "database/elements/ElementEnums.h"
#include "database/repair/CollectionRepair.h"
#include "elementwindow/ElWind.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/options/Options.h"
#include "mainwindow/startup/CollectionPaths.h"
#include "platform/AsciiCase.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "registries/filespace/Filespace.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <cstdio>

namespace {

// These are the commands that act on a collection as a pair on disk: the ".kno" file and the
// folder of the same name beside it. A command that touches the open collection notes the paths it
// needs, closes the collection, works on the files and opens the result again, with the password
// waived for that one opening. RenameCollection relies on MoveDatabase, while copying, moving and
// backing up go through CopyDatabase, which itself tries MoveDatabase first for a move. The
// repair, garbage and owner commands work with the collection left open or on the settings files.
// The steps share FDatabase, LastCopySize, PasswordWaivedFor and the pick-list, whose first entry
// is the collection closed last.
const QString CRLF = QStringLiteral("\r\n");

// Both paths lie on one mounted file system.
bool sameDrive(const QString &a, const QString &b)
{
    // Renaming depends on this test, because std::rename in MoveDatabase cannot carry a folder
    // from one file system to another.
    return DriveOfPath(a) == DriveOfPath(b);
}

// The folders a backup leaves out.
QStringList backupExclusions(const QString &collection)
{
    // Each name is resolved to its spelling on disk, so that a folder stored as "Temp" is listed
    // under that name and not as "temp".
    QStringList folders;
    for (const char *name : {"subset", "html", "temp", "files", "subsets", "recover"})
        folders << ResolvePathCase(collection + u'/' + QLatin1String(name));
    return folders;
}

} // namespace

// ---- Deleting ----

bool TQVMain::DeleteCollection(const QString &path)
{
    TElementWindowServices &elementWindow = Services().ElementWindow();
    // The element window is put to rest before the questions are asked, so each way out below has
    // to either open another collection or wake the window again.
    elementWindow.MyDeactivate();
    const bool deleted = DeleteCollectionFiles(path);
    // Deleting the open collection closes it, and closing puts its path first on the pick-list.
    // That entry is dropped here, since its files are gone, and the next one on the list is
    // opened. If the user refused, or another collection was deleted, the open one is still there
    // and only the window is woken.
    if (!FDatabase->Opened()) {
        DeleteLastSystemUsed();
        OpenLastCollection();
    } else {
        elementWindow.MyActivate(false);
    }
    return deleted;
}

void TQVMain::MIDeleteClick()
{
    // DatabasePath carries no extension, so ".kno" is added to name the file.
    if (FDatabase->Opened())
        DeleteCollection(FDatabase->DatabasePath() + QStringLiteral(".kno"));
}

// ---- Renaming and moving ----

void TQVMain::Renaming()
{
    if (!FDatabase->Opened())
        return;
    // The current name is allowed here, so choosing it again is answered with "No change" below
    // and not with an error.
    const QString path = AskCollectionPath(FDatabase->DatabaseName, true);
    if (path.isEmpty())
        return;
    if (!sameDrive(path, FDatabase->DatabasePath())) {
        ErrorMsg(QStringLiteral("Cannot rename between drives"));
        return;
    }
    if (SameCollectionFile(path, FDatabase->DatabasePath())) {
        InfoMsg(QStringLiteral("No change"));
        return;
    }
    // Only a plain yes goes on; both no and cancel leave the collection open and untouched.
    if (AskYesNoCancel(QStringLiteral("Do you want to rename the collection?\r\nOld name: ") + FDatabase->DatabasePath()
                       + CRLF + QStringLiteral("New name: ") + path)
        == mrYes)
        RenameCollection(path, true);
}

// Moves the open collection to the given path and opens it there. The result tells whether the
// files were moved, not whether the collection opened afterwards. When the path names the
// collection already open, nothing is closed or moved and the result is true.
bool TQVMain::RenameCollection(const QString &path, bool Verbose)
{
    if (!sameDrive(path, FDatabase->DatabasePath())) {
        if (Verbose)
            ErrorMsg(QStringLiteral("Cannot rename between drives"));
        return false;
    }
    // The path may come with or without ".kno"; from here on the bare form serves as both the
    // folder and the name to open.
    const QString newPath = WithoutKno(path);
    bool moved = true;
    if (!SameCollectionFile(path, FDatabase->DatabasePath())) {
        // The old path is read before closing, while the database still stands for this
        // collection.
        const QString oldPath = FDatabase->DatabasePath();
        CloseOldDatabase();
        // Closing has just put the old path first on the pick-list. It is taken off because
        // nothing will be found there after the move.
        DeleteLastSystemUsed();
        const QString existing = KnoFileOf(newPath);
        if (QFileInfo(existing).isFile())
            DeleteFileSafe(existing);
        moved = MoveDatabase(oldPath, newPath, Verbose);
        // The collection is closed at this point, so a failed move ends the program and does not
        // go on to open a path that may hold only part of it.
        if (!moved) {
            ErrorMsg(QStringLiteral("Error occurred when renaming files\r\nPlease copy ALL moved files manually back to "
                                    "the original location\r\nQuorvalen will close now!\r\nDO NOT OPEN QUORVALEN BEFORE "
                                    "YOU RESTORE THE FILES MANUALLY!"));
            HaltProgram();
            return false;
        }
    }
    // The waiver is given for the new path just before opening and cleared just after, so that it
    // cannot carry over to a later opening.
    SkipNextPassword(newPath);
    // OpenNewDatabase takes its path by reference and may change it, hence the separate copy.
    QString opened = newPath;
    OpenNewDatabase(opened, true);
    PasswordWaivedFor.clear();
    return moved;
}

void TQVMain::RenameCollectionFile(const QString &file)
{
    // The question starts from the present name and comes back until the answer differs from the
    // open collection's name or the user cancels. Only names are compared, without folders, so the
    // name in use is refused even for a file in another folder.
    QString name = FileNameNoExt(file);
    for (;;) {
        if (!InputTextDefault(QStringLiteral("Change collection name"), QStringLiteral("New name:"), name))
            return;
        if (!FDatabase->Opened() || !SameTextAscii(name, FDatabase->DatabaseName))
            break;
        ErrorMsg(QStringLiteral("Cannot use currently used name"));
    }
    // The collection stays in its folder and only the last part changes: "/home/col/math.kno" with
    // the name "algebra" gives "/home/col/algebra".
    const QString destination = IncludeTrailingBackslash(SplitDirectoryPath(file)) + name;
    // The open collection is closed around the move and opened again.
    if (FDatabase->Opened() && SameCollectionFile(file, FDatabase->DatabasePath())) {
        RenameCollection(destination, true);
        return;
    }
    MoveDatabase(file, destination, true);
}

// Moves a closed collection in an order that keeps the source usable for as long as possible: the
// destination is cleared, the ".kno" file is copied, the folder is renamed, and only then is the
// source file deleted. Inform decides whether the user is asked about an existing destination and
// told of failures; without it an existing destination file is deleted with no question. An
// exception is reported in either case.
bool TQVMain::MoveDatabase(QString Source, QString Destination, bool Inform)
{
    Source = WithoutKno(Source);
    Destination = WithoutKno(Destination);
    try {
        const QString destinationFile = KnoFileOf(Destination);
        if (QFileInfo(destinationFile).isFile() && Inform
            && AskYesNo(QStringLiteral("Destination collection already exists!\r\nDo you want to delete it?\r\nCollection: ")
                        + Destination)
                   != mrYes)
            return false;
        // The file is looked for again because the test above lets it through both after a yes and
        // when Inform is off.
        if (QFileInfo(destinationFile).isFile() && !DeleteFileSafe(destinationFile))
            return false;
        const QString destinationFolder = ResolvePathCase(Destination);
        if (QFileInfo(destinationFolder).isDir() && !DeleteDirectoryTree(destinationFolder, true))
            return false;
        // This makes the whole chain of parent folders, including the last one. The rmdir below
        // then takes the last one away, so that the renamed folder can take its place; rmdir
        // removes only an empty folder.
        if (!CreateFolderPath(Destination, false)) {
            if (Inform)
                ErrorMsg(QStringLiteral("Cannot move/rename collection"));
            return false;
        }
        QDir().rmdir(Destination);
        const QString sourceFile = KnoFileOf(Source);
        const QString newFile = Destination + QStringLiteral(".kno");
        if (!CopyFileChecked(sourceFile, newFile)) {
            if (Inform)
                ErrorMsg(QStringLiteral("Error moving ") + Source);
            return false;
        }
        const QString sourceFolder = ResolvePathCase(Source);
        // This fails when the two paths lie on different file systems, and also when the
        // collection has no folder. CopyDatabase counts on that failure and falls back to copying.
        if (std::rename(QFile::encodeName(sourceFolder).constData(), QFile::encodeName(Destination).constData()) != 0) {
            // The source stays the one whole collection.
            DeleteFileSafe(newFile);
            if (Inform)
                ErrorMsg(QStringLiteral("Cannot rename folders\r\nFrom: ") + Source + QStringLiteral("\r\nTo: ")
                         + Destination);
            return false;
        }
        if (QFileInfo(sourceFolder).isDir())
            DeleteDirectoryTree(sourceFolder, false);
        // The source file goes last, once both the copied file and the renamed folder are in
        // place.
        DeleteFileSafe(sourceFile);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot move the collection\r\n") + Source, &e);
        return false;
    }
}

// ---- Copying and backing up ----

bool TQVMain::CopyDatabase(const QString &SourcePath, const QString &DestinationPath, bool Move, bool Ask)
{
    const QString Source = WithoutKno(SourcePath);
    const QString Destination = WithoutKno(DestinationPath);
    const QString destinationFile = Destination + QStringLiteral(".kno");
    if (FileNameTooLong(destinationFile))
        return false;
    TWaitCursor wait;
    {
        // The box lives only in this block, so it is gone before the copying starts.
        TProgressBox box(ElementWindow());
        box.Show(QStringLiteral("Copying ") + Source, 0);
        box.Msg(QStringLiteral("Adding file sizes"));
        // The size is kept in a member because MIBackupClick writes it to the settings as the size
        // of the last backup.
        LastCopySize = CollectionFilesSize(Source);
        // Half as much again is required as a reserve: a collection of 200 MB needs 300 MB free.
        if (!EnoughDiskSpace(Destination, int64_t(std::nearbyint(1.5 * double(LastCopySize)))))
            return false;
    }
    const QString existingFile = KnoFileOf(Destination);
    if (QFileInfo(existingFile).isFile())
        DeleteFileSafe(existingFile);
    const QString existingFolder = ResolvePathCase(Destination);
    // A folder that cannot be removed stops the copy, since otherwise old files would mix with the
    // copied ones.
    if (QFileInfo(existingFolder).isDir() && !DeleteDirectoryTree(existingFolder, true)) {
        ErrorMsg(QStringLiteral("This folder could not be deleted!\r\n") + Destination + CRLF
                 + QStringLiteral("The copy operation has been ABORTED!!!"));
        return false;
    }
    if (QFileInfo(existingFile).isFile())
        DeleteFileSafe(existingFile);
    if (!CreateFolderPath(Destination, false)) {
        ErrorMsg(QStringLiteral("Cannot copy collection\r\nCannot create destination folders\r\nFolder: ") + Destination);
        return false;
    }
    // As in MoveDatabase, only the parents are wanted; the last folder is left for the rename or
    // the tree copy to make.
    QDir().rmdir(Destination);
    // Inform is false, so an ordinary failure here brings no message. MoveDatabase leaves the
    // source in place when the rename fails, and the copy below starts from it.
    if (Move && MoveDatabase(Source, Destination, false))
        return true;
    const QString sourceFile = KnoFileOf(Source);
    if (!CopyFileChecked(sourceFile, destinationFile)) {
        ErrorMsg(QStringLiteral("Error copying ") + Source);
        return false;
    }
    // Nobody writes to either collection while its folder is copied.
    const int sourceLock = LockFileExclusive(sourceFile);
    // The second lock is tried only when the first was obtained, and -1 stands for no lock.
    // Without both, the folder is not copied, the destination file is deleted again and the result
    // is false.
    const int destinationLock = sourceLock == -1 ? -1 : LockFileExclusive(destinationFile);
    bool copied = false;
    if (destinationLock != -1) {
        Q_UNUSED(Ask); // the tree copy asks only before deleting, which it never does here
        copied = CopyFolderTree(ResolvePathCase(Source), Destination, false);
    }
    UnlockFile(destinationLock);
    UnlockFile(sourceLock);
    if (!copied) {
        DeleteFileSafe(destinationFile);
        return false;
    }
    // The source is deleted only here, after the file and the whole folder have been copied.
    if (Move) {
        DeleteDirectoryTree(ResolvePathCase(Source), false);
        DeleteFileSafe(sourceFile);
    }
    return true;
}

void TQVMain::MoveOrCopyCollection(bool Move)
{
    if (!FDatabase->Opened())
        return;
    // The current collection is refused as a destination, because CopyDatabase clears the
    // destination before it reads the source.
    const QString path = AskCollectionPath(FDatabase->DatabaseName + QStringLiteral(" (copy)"), false);
    if (path.isEmpty()) {
        Services().ElementWindow().SetDefaultFocus();
        return;
    }
    if (ConfirmBackupName(FileNameNoExt(path)))
        return;
    const QString destination = WithoutKno(path);
    // These paths are read before CloseOldDatabase, while the database still describes this
    // collection.
    const QString source = FDatabase->DatabasePath();
    const QString elements = FDatabase->ElementsPath();
    // Elements kept outside the collection's own folder are not part of what is copied, so the new
    // collection has to be pointed at them. With elements in "/mnt/big/math" and the collection in
    // "/home/math", "/mnt/big/math" is written; when the two are the same folder, the setting is
    // left empty.
    const QString secondary = SameFolder(elements, source) ? QString() : elements;
    CloseOldDatabase();
    const bool ok = CopyDatabase(source, destination, Move, true);
    if (ok) {
        // The setting goes straight into the new collection's own settings file, before that
        // collection can be opened.
        TIniFile settings(destination + QStringLiteral("/collection.ini"));
        settings.WriteString(QStringLiteral("Storage"), QStringLiteral("Secondary"), secondary);
    } else {
        DeleteLastSystemUsed();
    }
    // A failed move leaves the source where it was: that one opens again.
    const QString reopen = Move && ok ? destination : source;
    SkipNextPassword(reopen);
    QString opened = reopen;
    OpenNewDatabase(opened, true);
    PasswordWaivedFor.clear();
    // After a plain copy the source is open again, and the copy is only offered on the pick-list.
    if (!Move && ok)
        AddToCollectionPickList(destination);
}

void TQVMain::MIBackupClick()
{
    if (!FDatabase->Opened())
        return;
    const QString path = FDatabase->DatabasePath();
    if (FileNameTooLongWith(path, 55, QStringLiteral("Use Copy/Rename collection to provide a shorter name")))
        return;
    if (FDatabase->BackupDisallowed(FDatabase->DatabaseName, QStringLiteral("Backup")))
        return;
    // The folder set for this collection comes first, then "backup" in the program folder. If that
    // folder cannot be made, as in a program folder without write access, "backup/" beside the
    // collection is proposed and the user may choose another.
    QString folder = FDatabase->BackupPath.isEmpty() ? ProgramPath(QStringLiteral("backup")) : FDatabase->BackupPath;
    if (!ForceFolderPath(ExcludeTrailingBackslash(folder))) {
        folder = IncludeTrailingBackslash(SplitDirectoryPath(path)) + QStringLiteral("backup/");
        if (!ChooseFolderChecked(folder))
            return;
    }
    // The name is asked for while the collection is open and stays the same however often the
    // location is changed below.
    const QString name = FDatabase->BackupFileName();
    // The element window is put into its display state before the collection is closed for
    // copying; there may be no window at all.
    if (TElWind *window = ElWindLogic())
        window->SetElementState(stDisplay);
    const QString last = FDatabase->INIFile->ReadString(QStringLiteral("Path"), QStringLiteral("Last backup"),
                                                        QStringLiteral("None"));
    const QString lastSize = last == QLatin1String("None")
                                 ? QStringLiteral("N/A")
                                 : FDatabase->INIFile->ReadString(QStringLiteral("Path"),
                                                                  QStringLiteral("Last backup size"), QStringLiteral("?"));
    // Each round shows the location with its free space and last backup. Choosing another folder
    // starts a new round, so the length of the full name is checked again for it.
    for (;;) {
        folder = ExcludeTrailingBackslash(folder);
        if (FileNameTooLongWith(folder + u'/' + name, 8, QString()))
            return;
        const QString text = QStringLiteral("Do you want to back up this collection:\r\n") + path + CRLF + CRLF
                             + QStringLiteral("Backup location:") + CRLF + folder + CRLF + QStringLiteral("Free space: ")
                             + FreeDiskSpaceText(folder) + CRLF + CRLF + QStringLiteral("Backup name:") + CRLF + name
                             + CRLF + CRLF + QStringLiteral("Last backup:") + CRLF + last + CRLF
                             + QStringLiteral("Last backup size: ") + lastSize;
        QString choice;
        ShowChoices(text, {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}, choice,
                    {QStringLiteral("&Back up at the above location"), QStringLiteral("&Change the backup location"),
                     QStringLiteral("&Quit")});
        if (choice == QLatin1String("C")) {
            if (!ChooseFolderChecked(folder))
                return;
            continue;
        }
        // Closing the box without a choice counts as quitting.
        if (choice != QLatin1String("B"))
            return;
        break;
    }
    FDatabase->BackupPath = folder;
    const QString target = folder + u'/' + name;
    // The exclusions stay in force until they are cleared, so they are set just before the copy
    // and cleared right after it, whether it succeeded or not. Left in place, they would also
    // apply to later copies, which are meant to be complete.
    SetExcludedFolders(backupExclusions(path));
    CloseOldDatabase();
    const bool ok = CopyDatabase(path, target, false, false);
    ClearExcludedFolders();
    // The original is opened again even when the backup failed, since it had to be closed for the
    // copying.
    SkipNextPassword(path);
    QString opened = path;
    OpenNewDatabase(opened, true);
    // The record of the last backup belongs to the collection's own settings, so it can be written
    // only after the collection is open again, and only for a copy that succeeded.
    if (ok && FDatabase->Opened()) {
        AddToCollectionPickList(target);
        FDatabase->INIFile->WriteString(QStringLiteral("Path"), QStringLiteral("Last backup"), target);
        FDatabase->INIFile->WriteString(QStringLiteral("Path"), QStringLiteral("Last backup size"),
                                        FormatByteSize(double(LastCopySize)));
        FDatabase->INIFile->UpdateFile();
    }
    PasswordWaivedFor.clear();
}

// ---- Properties and garbage ----

QString TQVMain::CollectionProperties()
{
    // Without a Filespace the report shows 0 slots.
    const int allocated = FDatabase->Filespace ? FDatabase->Filespace->AllocatedSlots : 0;
    return QStringLiteral("Collection name: ") + FDatabase->DatabaseName + CRLF + QStringLiteral("Path: ")
           + FDatabase->DatabasePath() + CRLF + CRLF + QStringLiteral("Collection File Structure: ")
           + CollectionVersionName(FDatabase->DataRecord.Version) + CRLF + QStringLiteral("Program File Structure: ")
           + CollectionVersionName(CurrentCollectionVersion) + CRLF + QStringLiteral("Allocated storage slots: ")
           + QString::number(allocated) + CRLF + QStringLiteral("Vacated storage slots: ")
           + QString::number(VacatedStorageSlots()) + CRLF + QStringLiteral("Running Quorvalen: ")
           + QCoreApplication::applicationFilePath() + CRLF + GetBuildString() + CRLF + SystemInfoReport() + CRLF
           + CRLF;
}

int TQVMain::VacatedStorageSlots() const
{
    // Both the Filespace and its list of empty slots may be absent; either case counts as 0.
    return FDatabase->Filespace && FDatabase->Filespace->EmptySlots ? FDatabase->Filespace->EmptySlots->Size : 0;
}

void TQVMain::MIPropertiesClick()
{
    // The report is passed as a function, so that its text is built inside showCollectionReport,
    // which also receives the message for a failure.
    showCollectionReport([this] { return CollectionProperties(); },
                         QStringLiteral("Error displaying collection properties"));
}

void TQVMain::MIGarbageClick()
{
    if (!FDatabase->Opened())
        return;
    QString chosen;
    // The letters and the captions run in parallel: T for temporary files, H for HTML pages, and
    // so on. The answer holds the letters ticked, so "TS" stands for temporary files and subsets.
    ChooseChecks(QStringLiteral("Components to be erased:"), QStringLiteral("THRSP"),
                 {QStringLiteral("Temporary files"), QStringLiteral("HTML pages"), QStringLiteral("Quorvalen reports"),
                  QStringLiteral("Subset files"), QStringLiteral("Plan reports")},
                 chosen);
    if (chosen.isEmpty())
        return;
    const QString path = FDatabase->DatabasePath();
    // Four of the places lie in the collection's folder, but the plan reports lie in the program
    // folder and so do not belong to this collection alone.
    const struct {
        QChar letter;
        QString folder;
        const char *label;
    } places[] = {{u'T', path + QStringLiteral("/temp"), "TEMP: "},
                  {u'H', path + QStringLiteral("/html"), "HTML: "},
                  {u'R', path + QStringLiteral("/reports"), "REPORTS: "},
                  {u'S', path + QStringLiteral("/subsets"), "SUBSETS: "},
                  {u'P', ProgramPath(QStringLiteral("plans/reports")), "PLAN EXPORTS: "}};
    QStringList folders;
    QString list;
    int64_t total = 0;
    for (const auto &place : places) {
        if (!chosen.contains(place.letter))
            continue;
        const QString folder = ResolvePathCase(place.folder);
        // A missing folder counts as size 0 and is passed over like an empty one, so the question
        // below lists only folders that hold something.
        const int64_t size = QFileInfo(folder).isDir() ? FolderTreeSize(folder) : 0;
        if (size <= 0)
            continue;
        folders << folder;
        total += size;
        list += QLatin1String(place.label) + folder + QStringLiteral(" (") + FormatByteSize(double(size))
                + QStringLiteral(")") + CRLF;
    }
    if (folders.isEmpty()) {
        InfoMsg(QStringLiteral("Nothing to delete"));
        return;
    }
    if (AskYesNo(QStringLiteral("Deleting files:\r\nTotal size: ") + FormatByteSize(double(total)) + CRLF
                 + QStringLiteral("Directories to delete:\r\n") + list + QStringLiteral("\r\nContinue?"))
        != mrYes)
        return;
    const int64_t before = FDatabase->GetTempDirSize();
    for (const QString &folder : folders)
        DeleteDirectoryTree(folder, false);
    // The amount reported is the change in GetTempDirSize, not the total from the question,
    // because the results of the deletions are not looked at.
    const int64_t after = FDatabase->GetTempDirSize();
    if (after == before)
        InfoMsg(QStringLiteral("Nothing deleted"));
    else
        InfoMsg(QStringLiteral("Files deleted: ") + FormatByteSize(double(before - after)));
}

// ---- Repair ----

bool TQVMain::RepairCollection(bool UpgradeMode)
{
    if (!FDatabase->Opened())
        return false;
    TElementWindowServices &elementWindow = Services().ElementWindow();
    elementWindow.BringToFront();
    if (IsReadOnlyFile(FDatabase->KNOFileName())) {
        ErrorMsg(QStringLiteral("Cannot turn on full access mode!\r\nRecovery, integrity checks and upgrades are not "
                                "possible!"));
        return false;
    }
    if (!FDatabase->SecondaryStorageOK()) {
        ErrorMsg(QStringLiteral("Cannot begin recovery with an invalid secondary storage setting\r\nMissing files: ")
                 + FDatabase->ElementsPath() + QStringLiteral("/elements/*.*") + CRLF
                 + QStringLiteral("Check the setting in Toolkit : Options : Access : Secondary storage"));
        // The page is stored before the options dialog opens, so that the user lands on the
        // setting the message speaks of. With a read-only settings file the dialog still opens,
        // without this step.
        if (!FINIFileReadOnly && INIFile())
            INIFile()->WriteInteger(QStringLiteral("Windows"), QStringLiteral("Options page"), 1);
        OpenOptions();
        return false;
    }
    bool ran = false;
    if (ShowRepairOptions(UpgradeMode ? 1 : 0) == 1) {
        if (::Backup)
            MIBackupClick();
        RecoverCollection();
        // This is what ends the loop in CompleteUpgradeRepair after a repair that ran.
        UpgradePending = false;
        ran = true;
    }
    // The access mode is set afresh, as after an opening, provided the collection is still open
    // after the repair.
    if (FDatabase->Opened())
        SetAccessMode();
    elementWindow.SetDefaultFocus();
    return ran;
}

void TQVMain::CompleteUpgradeRepair()
{
    // A round that could not run the repair (a refusal above) ends the
    // loop instead of asking again without end.
    bool ran = true;
    while (UpgradePending && ran && FDatabase->Opened()) {
        ShowUpgradeInfo(QStringLiteral("To complete the upgrade you will be asked to execute collection repair\r\nDo "
                                       "not uncheck options in \"Repair Options\"\r\nIgnore error messages!"));
        // When the user cancels, UpgradePending stays set, so a later call asks again.
        ran = RepairCollection(true);
    }
}

void TQVMain::OpenOptions()
{
    ShowOptionsDialog();
}

// ---- Owner and author ----

namespace {

const QString DefaultUserName = QStringLiteral("User of Quorvalen");

QString ownerOrAuthor()
{
    // An owner who still has the default name says nothing about the person, so the author's name
    // is proposed in that case.
    return OwnerName == DefaultUserName ? AuthorName : OwnerName;
}

} // namespace

void TQVMain::MIOwnerClick()
{
    QString name = INIFile() ? INIFile()->ReadString(QStringLiteral("Quorvalen"), QStringLiteral("Owner"), ownerOrAuthor())
                             : ownerOrAuthor();
    if (!InputTextDefault(QStringLiteral("Quorvalen owner"), QStringLiteral("Name"), name))
        return;
    // The name holds for this run even when the settings file is read-only and cannot keep it.
    OwnerName = name;
    if (!FINIFileReadOnly && INIFile())
        INIFile()->WriteString(QStringLiteral("Quorvalen"), QStringLiteral("Owner"), name);
}

void TQVMain::MIAuthorClick()
{
    if (!FDatabase->Opened() || !FDatabase->INIFile)
        return;
    // The author is kept in the collection's own settings, unlike the owner, who is kept in the
    // program's; so each collection may name a different author.
    QString name = FDatabase->INIFile->ReadString(QStringLiteral("Defaults"), QStringLiteral("Author"), ownerOrAuthor());
    if (!InputTextDefault(QStringLiteral("Collection author"), QStringLiteral("Name"), name))
        return;
    AuthorName = name;
    FDatabase->INIFile->WriteString(QStringLiteral("Defaults"), QStringLiteral("Author"), name);
    FDatabase->INIFile->UpdateFile();
}

void TQVMain::MIInstallationClick()
{
    if (!FMainMenu)
        return;
    // The captions are filled in from the current names at each call, so a change made by the two
    // commands above shows here.
    FMainMenu->Item(QStringLiteral("MIOwner"))->setText(QStringLiteral("Owner: ") + OwnerName);
    FMainMenu->Item(QStringLiteral("MIAuthor"))->setText(QStringLiteral("Author: ") + AuthorName);
}
