/*
 * Answers questions about disks and folders: which file system holds a path, how much room it has,
 * whether a collection's folder takes new files, and where some of the program's own files lie. It
 * also lets the user pick a folder and swaps storage roots in img tags for tokens and back.
 * Several of the checks tell the user about a failure themselves and then return false or empty
 * text. InitializeFiles sets the title, runs the take-over of old files and then opens the alarm
 * settings, the one object kept here between calls; FreeAlarmIniFile drops it.
 */
#include "core/files/Drives.h"

#include "core/text/DateText.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "platform/IniFile.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// bin/alarm.ini, open from InitializeFiles to FreeAlarmIniFile.
std::unique_ptr<TIniFile> alarmIni;

// The file system of the path; invalid when it cannot be told.
QStorageInfo storageOf(const QString &path)
{
    // QStorageInfo is invalid for a path that does not exist, so the nearest folder that does
    // exist is asked. A file or folder still to be made thus gets the file system it would land
    // on.
    return QStorageInfo(NearestExistingFolder(path));
}

// The root of the file space below a file-space root, with "/" for "\".
QString elementsRoot(const QString &space)
{
    // The result has exactly one slash before "elements", however the space was written: both
    // "D:\data" and "D:\data\" give "D:/data/elements/".
    QString root = space;
    root.replace(u'\\', u'/');
    while (root.endsWith(u'/'))
        root.chop(1);
    return root + QStringLiteral("/elements/");
}

// The file-address forms of a root that turn into a token.
void rootToToken(QString &html, const QString &root, const QString &token)
{
    TExchangeServices &exchange = Services().Exchange();
    const QString tag = QStringLiteral("img");
    // With the root /home/a/elements/ the first call matches four slashes after "file:", the
    // second the usual three. Both forms end as the same token.
    exchange.ReplaceInsideTag(html, tag, QStringLiteral("file:///") + root, token);
    exchange.ReplaceInsideTag(html, tag, QStringLiteral("file://") + root, token);
    // A bare root counts only right after a quote, an apostrophe or an equals sign, where an
    // attribute value begins. The same text further inside a longer path stays as it is. The lead
    // character is put back before the token.
    for (const QChar lead : {u'"', u'\'', u'='})
        exchange.ReplaceInsideTag(html, tag, lead + root, lead + token);
}

// Up to five paths, one a line.
QString firstPaths(const QStringList &paths)
{
    // Seven paths give five lines and a line of dots; exactly five give no dots.
    return paths.mid(0, 5).join(kCrLf) + (paths.size() > 5 ? kCrLf + QStringLiteral("...") : QString());
}

// The first start in the user's own folder takes over the settings and
// collections that the program kept beside its executable. A failure leaves
// the old place as it was and the program works in the user's folder; the
// next start tries again. The learner is told where the collections that did
// not come stay, to open them from there if they wish.
void takeOverOldProgramFolder()
{
    const TTakeOver taken = TakeOverOldProgramFolder();
    if (taken.Failed.isEmpty() && taken.LeftOut.isEmpty())
        return;
    const QString places =
        QStringLiteral("From: ") + ShippedFolder() + kCrLf + QStringLiteral("To: ") + ProgramFolder();
    QString leftOut;
    if (!taken.LeftOut.isEmpty())
        leftOut = kCrLf
                  + QStringLiteral("Left in the old place, since your folder holds collections of the same names:")
                  + kCrLf + firstPaths(taken.LeftOut);
    // Nothing failed here, so only collections whose names were already taken stayed behind. That
    // is information, not an error.
    if (taken.Failed.isEmpty()) {
        InfoMsg(QStringLiteral("Some collections were not taken over from the program's old place") + kCrLf + places
                + leftOut);
        return;
    }
    QString notCopied;
    if (!taken.NotCopied.isEmpty())
        notCopied = kCrLf
                    + QStringLiteral("Until then these collections stay in the old place, where they can be opened:")
                    + kCrLf + firstPaths(taken.NotCopied);
    ErrorMsg(QStringLiteral("Cannot copy the program's files from their old place") + kCrLf + places + kCrLf
             + QStringLiteral("Not copied: ") + firstPaths(taken.Failed) + kCrLf
             + QStringLiteral("Nothing was removed from the old place. The next start tries again.") + notCopied
             + leftOut);
}

} // namespace

// ---- Drives and folders ----

QString MapUNCToDrive(const QString &path)
{
    // Gives the path back unchanged; callers go through it so that a mapping would have one place.
    return path;
}

QString DriveOfPath(const QString &path)
{
    // The root path of the file system (its mount point) plays the part of the drive; empty when
    // it cannot be told.
    const QStorageInfo storage = storageOf(path);
    return storage.isValid() ? storage.rootPath() : QString();
}

// Loops until the folder exists and the user accepts one in the dialog, or gives up. The folder
// argument is also the working value: a reset or a step up to the parent stays in it even when
// false is returned.
bool ChooseFolderChecked(QString &folder)
{
    try {
        for (;;) {
            if (!folder.isEmpty() && !PathAvailable(folder) && !DriveAvailable(folder)) {
                if (AskYesNoCancel(QStringLiteral("Drive cannot be found: ") + DriveOfPath(folder) + kCrLf
                                   + QStringLiteral("Reset?"))
                    != mrYes)
                    return false;
                // An empty folder leads straight into the dialog below, which then starts in the
                // current directory.
                folder.clear();
            }
            if (folder.isEmpty() || PathAvailable(folder)) {
                QFileDialog dialog(Services().ElementWindow().DialogOwner(), QStringLiteral("Choose folder"),
                                   folder.isEmpty() ? QDir::currentPath() : ResolvePathCase(folder));
                dialog.setObjectName(QStringLiteral("ChooseFolder"));
                dialog.setOption(QFileDialog::DontUseNativeDialog);
                dialog.setOption(QFileDialog::ShowDirsOnly);
                dialog.setFileMode(QFileDialog::Directory);
                dialog.setAcceptMode(QFileDialog::AcceptOpen);
                if (ShowModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                    return false;
                folder = IncludeTrailingBackslash(dialog.selectedFiles().constFirst());
                return true;
            }
            // Reached when the drive is there but the folder is not. Yes makes the folder,
            // otherwise its parent is tried; either way the next round tests the result again, so
            // several missing levels can be climbed one by one.
            if (AskYesNo(QStringLiteral("Cannot find folder:") + kCrLf + folder + kCrLf + kCrLf
                         + QStringLiteral("Create?"))
                == mrYes)
                ForceFolderPath(folder);
            else
                folder = SplitDirectoryPath(folder);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error choosing folder"), &e);
        return false;
    }
}

// ---- Disk space ----

bool EnoughDiskSpace(const QString &path, int64_t Needed)
{
    const QStorageInfo storage = storageOf(path);
    // Qt gives a negative count when the size is unknown, which must not be compared with Needed
    // as if the disk were merely full.
    if (!storage.isValid() || !storage.isReady() || storage.bytesAvailable() < 0) {
        ErrorMsg(QStringLiteral("Drive not available: ") + (storage.rootPath().isEmpty() ? path : storage.rootPath()));
        return false;
    }
    const int64_t free = storage.bytesAvailable();
    // Exactly enough is enough: 100 bytes free for 100 needed passes.
    if (free < Needed) {
        ErrorMsg(QStringLiteral("Not enough disk space at drive ") + storage.rootPath() + kCrLf
                 + QStringLiteral("Space available: ") + FormatByteSize(double(free)) + kCrLf
                 + QStringLiteral("Space needed: ") + FormatByteSize(double(Needed)));
        return false;
    }
    return true;
}

QString FreeDiskSpaceText(const QString &path)
{
    // An empty path gives empty text without a message, unlike a drive that cannot be read.
    if (path.isEmpty())
        return QString();
    const QStorageInfo storage = storageOf(path);
    if (!storage.isValid() || !storage.isReady() || storage.bytesAvailable() < 0) {
        ErrorMsg(QStringLiteral("Cannot determine free disk space"));
        return QString();
    }
    return FormatByteSize(double(storage.bytesAvailable()));
}

QString DiskFreeReport()
{
    try {
        QString text;
        const TCollectionContext &collection = Services().Collection();
        QString collectionDrive;
        if (collection.Opened()) {
            collectionDrive = DriveOfPath(collection.DatabasePath());
            text = QStringLiteral("Disk Free ") + collectionDrive + QStringLiteral(" (Collections): ")
                   + FreeDiskSpaceText(collection.DatabasePath());
        }
        // The program's folder gets a line of its own only when it lies on another drive than the
        // open collection, or when no collection is open.
        const QString programDrive = DriveOfPath(ProgramFolder());
        if (!collection.Opened() || programDrive != collectionDrive)
            text += kCrLf + QStringLiteral("Disk Free ") + programDrive + QStringLiteral(" (Quorvalen): ")
                    + FreeDiskSpaceText(ProgramFolder());
        return text;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine free disk space"), &e);
        return QString();
    }
}

// ---- Tests of a collection's folder ----

bool CanWriteRegistryFolder(const QString &CollectionFile)
{
    // For /a/b.kno the folder tested is /a/b/registry. The test really creates a file there, since
    // permission bits alone do not tell about read-only mounts or other limits.
    const QString folder = RemoveExt(MapUNCToDrive(CollectionFile)) + QStringLiteral("/registry");
    // The levels that are missing are made, and removed again afterwards.
    QStringList made;
    // Walks up from the folder to the first level that exists. Prepending puts the outermost level
    // first, the order mkdir needs: with only /a present, the list is /a/b, then /a/b/registry.
    QStringList missing;
    for (QString p = QFileInfo(ResolvePathCase(folder)).absoluteFilePath(); !FileHasAttributes(p, 0);
         p = SplitDirectoryPath(p))
        missing.prepend(p);
    for (const QString &level : missing) {
        // Stops at the first failure; the levels made so far are still removed below, and the
        // shorter list keeps the probe from being tried.
        if (::mkdir(QFile::encodeName(level).constData(), 0777) != 0)
            break;
        made << level;
    }
    bool writable = false;
    // Braces end the probe's life before the folders are removed: rmdir refuses a folder that
    // still holds a file.
    if (missing.isEmpty() || made.size() == missing.size()) {
        QTemporaryFile probe(ResolvePathCase(folder) + QStringLiteral("/QuorvalenRegistryAccess.XXXXXX.reg"));
        writable = probe.open(); // a new file under a name of its own, removed when probe ends
    }
    // Innermost first, as a folder must be empty to go. Folders that existed before are not in the
    // list, so they are not touched.
    for (qsizetype i = made.size() - 1; i >= 0; --i)
        ::rmdir(QFile::encodeName(made[i]).constData());
    return writable;
}

bool HasSyncConflictCopies(const QString &CollectionFile)
{
    try {
        // The name without its extension is the collection's own folder, so "/" stands for that
        // folder itself and the others for its subfolders.
        const QString base = RemoveExt(CollectionFile);
        for (const char *folder : {"/info/", "/", "/registry/", "/stats/", "/reports/"})
            if (CountFiles(base + QLatin1String(folder) + QStringLiteral("*conflicted copy*")) > 0)
                return true;
        return false;
    } catch (const std::exception &e) {
        // A failed test counts as no conflict found, after the message.
        ErrorMsgExc(QStringLiteral("Cannot test for the conflicted copies of a file synchronisation service"), &e);
        return false;
    }
}

int64_t CollectionFilesSize(const QString &CollectionPath)
{
    // Expects the path without extension: for /a/b it adds the size of /a/b.Kno to that of the
    // folder tree /a/b.
    return GetFileSize(CollectionPath + QStringLiteral(".Kno")) + FolderTreeSize(CollectionPath);
}

// True means the name is not to be used: the user did not confirm a copy of a copy, or the name is
// too long. A confirmed name still has to pass the length test.
bool ConfirmBackupName(const QString &name)
{
    if (name.contains(QLatin1String("(copy) (copy)")) || name.contains(QLatin1String("(((Backup of (((Backup of "))) {
        if (AskYesNoCancel(QStringLiteral("Are you sure you want to use a multiple copy backup name?") + kCrLf
                           + QStringLiteral("See the help on backups for how backup copies are named") + kCrLf
                           + QStringLiteral("Your chosen name is: ") + name)
            != mrYes)
            return true;
    }
    return FileNameTooLong(name);
}

// ---- Storage tokens ----

void ConvertStorageTokens(QString &HTML, TTokenDirection Direction)
{
    const TRegistryServices &registries = Services().Registries();
    if (registries.PrimarySpace().isEmpty())
        return;
    const QString primary = elementsRoot(registries.PrimarySpace());
    // An empty space must stay empty here, because elementsRoot would turn it into "/elements/",
    // which looks like a real root.
    QString secondary = registries.SecondarySpace().isEmpty() ? QString() : elementsRoot(registries.SecondarySpace());
    // When both spaces are one folder, compared without regard to case, the primary token alone
    // serves.
    if (UpperCase(primary) == UpperCase(secondary))
        secondary.clear();
    const QString primaryToken = QStringLiteral("[PrimaryStorage]");
    const QString secondaryToken = QStringLiteral("[SecondaryStorage]");
    const QString fileURL = QStringLiteral("file:///");
    if (Direction == tdTokensToPaths) {
        TExchangeServices &exchange = Services().Exchange();
        // Two slashes suffice because a root such as /home/a/elements/ brings the third.
        exchange.ReplaceInsideTag(HTML, QStringLiteral("img"), primaryToken, QStringLiteral("file://") + primary);
        if (!secondary.isEmpty())
            exchange.ReplaceInsideTag(HTML, QStringLiteral("img"), secondaryToken,
                                      QStringLiteral("file://") + secondary);
    } else {
        rootToToken(HTML, primary, fileURL + primaryToken);
        if (!secondary.isEmpty())
            rootToToken(HTML, secondary, fileURL + secondaryToken);
    }
    ReplaceAllText(HTML, fileURL + fileURL, fileURL);
}

// ---- The program's folders ----

QString GetTipsFileName()
{
    return ReadablePath(QStringLiteral("bin/tips.txt"));
}

QString GetTutorialCollectionPath()
{
    // The whole text "Quorvalen 18" is 12 characters long, so the name ends in "ABC of Quorvalen
    // 18.kno".
    return ProgramPath(QStringLiteral("systems/ABC of ") + QStringLiteral("Quorvalen 18").left(12)
                       + QStringLiteral(".kno"));
}

QString GetUsersFolder()
{
    // The first candidate that is set and available wins: the known folder, /home, then the parent
    // of the user's home. The root folder is the last resort, so the result is never empty.
    const QString known = Services().Exchange().GetKnownFolder(QStringLiteral("Profiles"));
    for (const QString &candidate : {known, QStringLiteral("/home"), SplitDirectoryPath(QDir::homePath())})
        if (!candidate.isEmpty() && PathAvailable(candidate))
            return ExcludeTrailingBackslash(candidate);
    return QStringLiteral("/");
}

void InitializeFiles()
{
    const QString title = ApplicationTitle();
    if (UpperCase(title).startsWith(QLatin1String("QV18")) || UpperCase(title).contains(QLatin1String("QUORVALEN")))
        SetApplicationTitle(QStringLiteral("Quorvalen 18"));
    ClearExcludedFolders();
    // Comes before the alarm settings are opened, so that a file brought over from the old place
    // is the one read.
    takeOverOldProgramFolder();
    // The user's program folder is made with its bin folder on the first start.
    if (IsProductTitle())
        ForceFolderPath(ProgramPath(QStringLiteral("bin")));
    Services().Media().EnsureDefaultStyleSheet();
    try {
        alarmIni = std::make_unique<TIniFile>(OwnCopyOf(ProgramPath(QStringLiteral("bin/alarm.ini"))));
    } catch (const std::exception &e) {
        // The program goes on without alarm settings; on a first call AlarmIniFile then gives
        // null.
        ErrorMsgExc(QStringLiteral("Cannot open the alarm settings"), &e);
    }
    EraseAllSwitch = false;
}

// Null before a successful open and after FreeAlarmIniFile. The object stays owned here, so
// callers must not delete it.
TIniFile *AlarmIniFile()
{
    return alarmIni.get();
}

TIniFile *RereadAlarmIniFile()
{
    // The new object is built before the old one is destroyed, so an exception leaves the old one
    // in place. After success, pointers got earlier from AlarmIniFile dangle and must be fetched
    // again.
    if (alarmIni)
        alarmIni = std::make_unique<TIniFile>(alarmIni->FileName());
    return alarmIni.get();
}

void FreeAlarmIniFile()
{
    // May be called more than once, or when nothing was opened. Pointers handed out earlier end
    // here.
    alarmIni.reset();
}
