// The collection object: creation, the opening and closing sequences, the
// typed files and the captions.
#include "database/Database.h"

#include "database/seams/ContentsServices.h"
#include "core/InterfaceState.h"
#include "core/files/Drives.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/ProcessValues.h"
#include "database/CollectionCopies.h"
#include "database/CollectionPreview.h"
#include "core/text/StrUtils.h"
#include "memory/MemoryModel.h"
#include "database/seams/MemoryServices.h"
#include "memory/older/OlderAlgorithm.h"
#include "database/seams/PlanningServices.h"
#include "platform/FileStream.h"
#include "platform/IniFile.h"
#include "registries/filespace/Filespace.h"
#include "registries/Registry.h"
#include "registries/RegistryServices.h"
#include "database/seams/SleepServices.h"
#include "database/seams/StatisticsServices.h"
#include "contents/History.h"
#include "planning/Tasklist.h"

#include <QDir>
#include <QGuiApplication>
#include <QWidget>

bool UpgradePending = false;
bool Recovering = false;
bool BulkOperationRunning = false;
bool FutureStatisticsAccepted = false;
// The collection file whose password was already given. OpenFromLock sets it for the second pass
// after a recovery and then puts the former value back.
QString PasswordWaivedFor;

namespace {
TDatabase *ProcessDatabase = nullptr;
}

// Null while no process-wide TDatabase exists, so callers test it, as BuildCollectionPreview does.
TDatabase *Database()
{
    return ProcessDatabase;
}

void ReportCollectionLocked(const QString &FileName)
{
    ErrorMsgHelp(QStringLiteral("Access denied!\r\nThis collection has already been locked for use: \r\n") + FileName,
                 QStringLiteral("This collection has already been locked"));
}

// ---- Creation ----

TDatabase::TDatabase(bool processWide) : FProcessWide(processWide)
{
    // -1 stands for "no header file held"; OpenKNOFile and CloseKNOFile use the same value.
    hINF = -1;
    FOpened = false;
    MarkFilesClosed();
    // The :: is needed because the member has the same name as the global constant and would
    // otherwise be assigned to itself.
    OptimizationRecordSize = ::OptimizationRecordSize;
    OptimizationRecord = QByteArray(OptimizationRecordSize, '\0');
    FilterFile.clear();
    RandomTestItems = nullptr;
    // A process-wide object makes itself the current collection and keeps what it replaced, so
    // that the destructor can put it back. An object made with processWide false leaves the
    // globals alone.
    if (FProcessWide) {
        FPreviousDatabase = std::exchange(ProcessDatabase, this);
        FPreviousContext = Services().SetCollection(&FContext);
        FRegistryServices = std::make_unique<TCollectionRegistryServices>(*this);
        FPreviousRegistries = Services().SetRegistries(FRegistryServices.get());
    }
}

TDatabase::~TDatabase()
{
    // Outcomes computed after this no longer touch its record.
    ReleaseOptimizationRecord(OptimizationRecord);
    // Each global is put back only if it still refers to this object, so that an object installed
    // later is not displaced. CloseDatabase is not called here; the counters and settings it
    // writes are saved only if it ran before.
    if (FProcessWide) {
        if (ProcessDatabase == this)
            ProcessDatabase = FPreviousDatabase;
        if (&Services().Collection() == &FContext)
            Services().SetCollection(FPreviousContext);
        if (&Services().Registries() == FRegistryServices.get())
            Services().SetRegistries(FPreviousRegistries);
    }
    delete std::exchange(LocalComponentData, nullptr);
}

// Resets the flags only. The callers that have files open close them first, since a cleared flag
// makes the next OpenTypedFile open the file again.
void TDatabase::MarkFilesClosed()
{
    ItemInfoOpened = false;
    ExtraInfoOpened = false;
    HierarchyOpened = false;
    BurdenOpened = false;
    DuringEntry = false;
}

void TDatabase::HaltProgram()
{
    Services().MainWindow().HaltProgram();
}

// ---- The seam of the message layer ----

bool TDatabase::FilespaceExists() const
{
    return Filespace != nullptr;
}

// The collection's path without the extension; the header file is this path plus .kno. It depends
// on Filespace, which OpenFromLock creates, so a call before that shows an error and returns an
// empty string.
QString TDatabase::DatabasePath() const
{
    if (!Filespace) {
        ErrorMsg(QStringLiteral("Filespace not initialized at TDatabase.DatabasePath"));
        return QString();
    }
    return Filespace->PrimarySpace;
}

// Reads PrimarySpace directly, not through DatabasePath: the error box shown there would ask for
// the report path again.
QString TDatabase::GetReportPath() const
{
    // The message layer asks for it with every error box, so it reports nothing.
    if (!Filespace || Filespace->PrimarySpace.isEmpty())
        return QString();
    const QString path = ResolvePathCase(Filespace->PrimarySpace + QStringLiteral("/reports"));
    QDir().mkpath(path);
    return path;
}

QString TDatabase::TContext::CollectionAuthor() const
{
    return FDb.Opened() ? AuthorName : QString();
}

void TDatabase::TContext::PreviewCollectionData(const QString &fileName, QTextEdit *edit, bool &unusable)
{
    ::PreviewCollectionData(fileName, edit, unusable);
}

// With a collection path ending in /Biology, "info/Ret.dat" gives a path ending in
// /Biology/info/Ret.dat. Filespace must exist.
QString TDatabase::CollectionFile(const QString &relativePath) const
{
    return ResolvePathCase(DatabasePath() + u'/' + relativePath);
}

// ---- Opening ----

bool TDatabase::OpenDatabase(QString &FileName, bool CheckFolders)
{
    // FileName is input and output: an empty name, a network path or a failed folder check changes
    // it for the caller. The recovery state of an earlier open is cleared before the sequence
    // starts.
    FRecoveryRun = false;
    FKeepMarker = false;
    FRecoveryNotice.clear();
    try {
        if (OpenSequence(FileName, CheckFolders)) {
            // What the recovery after an unclean close corrected, once the
            // collection is open.
            if (!FRecoveryNotice.isEmpty()) {
                InfoMsg(FRecoveryNotice);
                WriteErrorLog(FRecoveryNotice);
            }
            FRecoveryNotice.clear();
            return true;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot open collection files at ") + FileName, &e);
    }
    FRecoveryNotice.clear();
    // OpenSequence sets FOpened before its last steps. If one of those throws, the error has been
    // reported but the collection is open and must not be torn down here.
    if (FOpened)
        return true;
    // A failed open keeps nothing open but the file space: what the sequence
    // made is let go unwritten, and the lock is released.
    ReleaseOpenState();
    return false;
}

// The counterpart of CloseDatabase for an open that failed: it frees the same objects but skips
// the steps that write the info file, the configuration and the timelines.
void TDatabase::ReleaseOpenState()
{
    // FreeQueues runs with saving suspended, so that half-loaded queues do not replace the stored
    // ones. Whatever fails in this block is swallowed, because the marker and the lock below still
    // have to be dealt with.
    try {
        const bool suspended = std::exchange(SuspendQueueSaving, true);
        FreeQueues();
        SuspendQueueSaving = suspended;
        FreeRegistries();
        INIFile.reset();
        HFile.Close();
        ItemInfoFile.Close();
        BurdenFile.Close();
        MarkFilesClosed();
    } catch (...) {
    }
    // The marker of an open that found the collection closed cleanly goes
    // with it; one that the last session left stays for the next open.
    if (!FUncleanClose)
        RemoveOpenMarker();
    FMarkerWritten = false;
    // The lock goes last, so that the marker is settled before another process can take the
    // collection.
    CloseKNOFile();
}

bool TDatabase::OpenSequence(QString &FileName, bool CheckFolders)
{
    if (FileName.isEmpty())
        FileName = IntroductoryCollection;
    // The current collection is closed before the new one is checked, so an open refused below
    // leaves no collection open.
    if (FOpened)
        CloseDatabase();
    FileName = MapUNCToDrive(FileName);
    if (FQuestionsAtOpen && BackupDisallowed(FileName, QStringLiteral("Open")))
        return false;
    if (!EnoughDiskSpace(FileName, CollectionOpenSpace)) {
        ErrorMsg(QStringLiteral("This collection cannot be opened:\r\nCollection: ") + FileName
                 + QStringLiteral("\r\nYou need at least 1.5 MB of rewritable disk space"));
        return false;
    }
    // Asked only when questions are allowed; without them the open goes on despite conflict
    // copies. Any answer but yes stops it before the lock is taken.
    if (FQuestionsAtOpen && HasSyncConflictCopies(FileName)) {
        ErrorMsg(QStringLiteral("This collection might have been affected by synchronization conflicts!\r\n"
                                "Please back up and run File : Repair collection!\r\nCollection=")
                 + FileName);
        if (AskYesNoDefaultNo(QStringLiteral("Do you want to open before backing up?\r\n"
                                             "This can compound file synchronization errors!\r\nAre you sure?"))
            != mrYes)
            return false;
    }
    return OpenFromLock(FileName, CheckFolders);
}

// Does the part of the open that starts with taking the lock. It is separate from OpenSequence so
// that a recovery can run it again without repeating the backup, disk space and synchronization
// checks.
bool TDatabase::OpenFromLock(QString &FileName, bool CheckFolders)
{
    // The per-pass state is reset here rather than in OpenDatabase, because the second pass after
    // a recovery must start afresh too.
    FUncleanClose = false;
    FMarkerWritten = false;
    FFirstDayDeferred = false;
    if (!OpenKNOFile(FileName, CheckFolders))
        return false;
    if (!CheckWriteAccess(FileName)) {
        CloseKNOFile();
        return false;
    }
    // The marker of the last session is looked for before NoteOpenMarker runs, so that this open's
    // own marker is not taken for a sign of an unclean close.
    LookForOpenMarker(FileName);
    // The title, the settings and the paths below go through DatabasePath, which needs this
    // object.
    Filespace = std::make_unique<TFilespace>(this);
    if (!ReadDataRecord(FileName)) {
        CloseKNOFile();
        return false;
    }
    NoteOpenMarker();
    UpdateApplicationTitle();
    OpenCollectionSettings();
    Services().MainWindow().SetDefaultTheme(Theme);
    CreateQueues();
    SleepServices().LoadTimelines();
    CreateRegistries();
    CreateMissingElementFiles();
    Services().MainWindow().ReadTranslationTable(QString(), false);
    Services().MainWindow().UpdateTranslatedInterface();
    // A collection that was not closed cleanly is put right before anything
    // relies on its counters; once the repair's steps have had it, the open
    // starts again from the lock.
    if (RecoveryAtOpen()) {
        FRecoveryRun = true;
        // On success the nested call does the whole open, so its result is returned directly. If
        // the recovery returns false, this pass goes on with the collection as it is.
        if (RecoverAfterUncleanClose(FileName)) {
            // The password was given at this open already.
            const QString waived = std::exchange(PasswordWaivedFor, FileName);
            try {
                const bool opened = OpenFromLock(FileName, CheckFolders);
                PasswordWaivedFor = waived;
                return opened;
            } catch (...) {
                // The waiver is withdrawn on the exception path too; left in place, it would apply
                // to a later open of the same file.
                PasswordWaivedFor = waived;
                throw;
            }
        }
    }
    // The exchange uses the request up, so it is acted on at most once. The first day moves only
    // when no element is memorized, because with learning data the day numbers count from it.
    if (std::exchange(FFirstDayDeferred, false) && DataRecord.MemorizedCount == 0)
        SetFirstDay();
    VerifyDataRecord();
    CollectOutstandingElements(false);
    // A warning only: the open continues.
    if (!SecondaryStorageOK())
        ErrorMsg(QStringLiteral("Wrong setting of secondary storage may result in loss of data!\r\nPath: ")
                 + ElementsPath());
    InitializeCollectionVariables();
    Filespace->InitializeFilespace();
    // From here a failure no longer undoes the open; OpenDatabase checks this flag after an
    // exception.
    FOpened = true;
    // The outcomes of repetitions work on a copy of the open collection's
    // optimisation record, held from here to the close.
    if (FProcessWide)
        MemoryServices().AllocateOptimizationRecord(OptimizationRecord);
    if (DataRecord.MemorizedCount == 0 && FQuestionsAtOpen)
        CheckOldStatistics();
    UpdateUseStatistics();
    MemoryServices().VerifyRetentionFiles();
    return true;
}

bool TDatabase::OpenKNOFile(QString &FileName, bool CheckFolders)
{
    // A handle left from an earlier pass is released first, since its exclusive lock would refuse
    // the open below.
    FKNOFile.reset();
    hINF = -1;
    try {
        if (FileNameTooLong(FileName))
            return false;
        bool created = false;
        if (!CreateAbsent(FileName, !DuringEntry, created))
            return false;
        // A collection created just now skips the folder check, which is meant for files moved or
        // deleted later.
        if (created)
            CheckFolders = false;
        if (CheckFolders && !AllCollectionFilesInPlace(FileName)) {
            // Without its extension the header's name is the collection's folder: Biology.kno
            // becomes Biology, shown as Biology/. The caller gets the shortened name back.
            FileName = RemoveExt(FileName);
            ErrorMsgHelp(QStringLiteral("Collection files missing!\r\nFolder=") + FileName
                             + QStringLiteral("/\r\nTry to restore files that you have moved or deleted"),
                         QStringLiteral("Collection files missing"));
            return false;
        }
        try {
            // A read-only file is opened for reading, since asking for write access would fail and
            // be reported as a lock.
            const uint16_t access = IsReadOnlyFile(FileName) ? fmOpenRead : fmOpenReadWrite;
            // This stream is the collection's lock. It is held for the whole session and released
            // by CloseKNOFile.
            FKNOFile = std::make_unique<TFileStream>(FileName, access | fmShareExclusive);
            hINF = FKNOFile->Handle();
            FKNOFileName = FileName;
        } catch (const std::exception &) {
            // Any failure to open the stream ends as hINF -1 and is reported as a locked
            // collection. Failures in the earlier steps reach the outer catch and show their own
            // text.
            FKNOFile.reset();
            hINF = -1;
        }
        if (hINF == -1) {
            ReportCollectionLocked(FileName);
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot open collection\r\n") + FileName, &e);
        return false;
    }
}

void TDatabase::CloseKNOFile()
{
    try {
        FKNOFile.reset();
    } catch (...) {
        ErrorMsg(QStringLiteral("Error closing kno file"));
    }
    // Set even after a failed close, so that the old handle number is not used again.
    hINF = -1;
}

bool TDatabase::CheckWriteAccess(const QString &FileName)
{
    if (CanWriteRegistryFolder(FileName))
        return true;
    QString message = QStringLiteral("You do not have administrative permissions to write to this collection:\r\n")
                      + FileName + QStringLiteral("\r\n");
    message += QStringLiteral("\r\nYou can use Run as Administrator (right click on Quorvalen icon)\r\n");
    if (UpperCase(FileName).contains(QStringLiteral("PROGRAM FILES")))
        message += QStringLiteral("\r\nYou can move this collection out from the [Program Files] folder");
    ErrorMsgHelp(message, QStringLiteral("Will_Quorvalen_work_in_Windows_Vista%3F"));
    return false;
}

// Brings the per-collection state to its start values. A failure is reported but not passed on, so
// the open continues.
void TDatabase::InitializeCollectionVariables()
{
    try {
        DuringEntry = false;
        ResettingCollection = false;
        DrillRandomized = false;
        AssignCurrentConcept();
        AssignCurrentTasklist();
        Services().ElementWindow().CancelTheLearningMode(true);
        ArrangingFolders = false;
        Services().MainWindow().InitializeBackground();
        // The slot count comes from the header record, and OpenFromLock calls InitializeFilespace
        // only after this.
        if (Filespace)
            Filespace->AllocatedSlots = DataRecord.AllocatedFileSpaceSlots;
        MidnightShiftWarningShown = false;
        ImportMode = imNode;
        ImportTarget = 1;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error initializing collection variables"), &e);
    }
}

void TDatabase::CheckOldStatistics()
{
    // A Recall.dat of up to 4 bytes still counts as empty. With the other two files at 0 bytes, a
    // size of 4 asks nothing, while 5 brings up the question.
    const bool clean = GetFileSize(CollectionFile(QStringLiteral("info/Ret.dat"))) == 0
                       && GetFileSize(CollectionFile(QStringLiteral("info/RepetitionHistory.dat"))) == 0
                       && GetFileSize(CollectionFile(QStringLiteral("stats/Recall.dat"))) <= 4;
    if (clean)
        return;
    if (AskYesNoCancel(QStringLiteral("This collection contains old statistics\r\nThose statistics will now be "
                                      "deleted\r\nDo you want to delete?"))
        == mrYes)
        DeleteOldStatistics();
}

void TDatabase::DeleteOldStatistics(bool KeepRecovery)
{
    const QString root = DatabasePath();
    // With an empty root the paths below would begin at "/", and the deletions would hit folders
    // outside the collection.
    if (root.isEmpty())
        return;
    DeleteDirectoryTree(CollectionFile(QStringLiteral("history")), false);
    // The history folder is made again empty; the folders in the loop below are not recreated
    // here.
    ForceFolder(root + QStringLiteral("/history"), false);
    for (const QString &file : {QStringLiteral("info/history.sub"), QStringLiteral("info/Ret.dat"),
                                QStringLiteral("info/BackRet.dat")})
        DeleteFileSafe(CollectionFile(file));
    DeleteFilesByMaskExt(GetRegistryPath() + QStringLiteral("/*.ord"), false);
    DeleteFilesByMaskExt(GetRegistryPath() + QStringLiteral("/*.su*"), false);
    for (const QString &folder : {QStringLiteral("stats"), QStringLiteral("subsets"), QStringLiteral("temp"),
                                  QStringLiteral("reports"), QStringLiteral("recover")})
        if (!KeepRecovery || folder != QLatin1String("recover"))
            DeleteDirectoryTree(CollectionFile(folder), false);
    DeleteFileSafe(CollectionFile(QStringLiteral("search.ini")));
}

// ---- Closing ----

void TDatabase::CloseDatabase()
{
    if (!FOpened)
        return;
    const QString header = FKNOFileName;
    // The list of copies belongs to the process, so closing a secondary object must not delete
    // files that the main collection handed out.
    if (FProcessWide)
        DeleteCollectionCopies();
    // The writing steps come before the queues, registries and Filespace are freed, as they may
    // need them and DatabasePath does need Filespace. An exception on the way leaves FOpened true,
    // and if it comes before RemoveOpenMarker, the marker stays for the next open to find.
    try {
        if (FProcessWide)
            MemoryServices().WriteMemoryData();
        UpdateUseStatistics();
        WriteDatabaseInfoFile(true);
        WriteDatabaseConfiguration();
        FreeSubsetLearning();
        MemoryServices().FreeNeuralQueue();
        if (FProcessWide)
            MemoryServices().FreeOptimizationRecord();
        SleepServices().SaveTimelines();
        FreeQueues();
        FreeRegistries();
        Filespace.reset();
        INIFile.reset();
        Services().ElementWindow().FreeBalloonHint();
        HFile.Close();
        ItemInfoFile.Close();
        BurdenFile.Close();
        MarkFilesClosed();
        // The last step while the lock is held: the collection is closed
        // cleanly.
        RemoveOpenMarker();
        CloseKNOFile();
        FOpened = false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot close ") + header, &e);
    }
}

// ---- Typed files ----

void TDatabase::OpenTypedFile(TTypedFile &file, bool &flag, const QString &relativePath, bool &opened,
                              const QString &failure)
{
    // Tells the caller whether this call opened the file. In nested use the outer call gets true
    // and the inner one false, so the inner close does nothing and the file stays open for the
    // outer code.
    opened = false;
    if (flag)
        return;
    const QString path = CollectionFile(relativePath);
    try {
        file.Open(path);
    } catch (const std::exception &e) {
        // The flag is still false here, so a later call tries to open the file again.
        FatalError(failure + QStringLiteral("\r\n") + path, &e);
        return;
    }
    flag = true;
    opened = true;
}

// Takes the value that the matching open call returned; passing true from elsewhere would close
// the file under an outer user.
void TDatabase::CloseTypedFile(TTypedFile &file, bool &flag, bool opened)
{
    if (!opened)
        return;
    file.Close();
    flag = false;
}

void TDatabase::OpenItemInfoFile(bool &opened)
{
    // The files stay open through a pass: a check, and nothing more.
    if (ItemInfoOpened) {
        opened = false;
        return;
    }
    OpenTypedFile(ItemInfoFile, ItemInfoOpened, QStringLiteral("info/ElementInfo.dat"), opened,
                  QStringLiteral("Cannot open element information file"));
}

void TDatabase::CloseItemInfoFile(bool opened)
{
    CloseTypedFile(ItemInfoFile, ItemInfoOpened, opened);
}

void TDatabase::OpenContentsFile(bool &opened)
{
    // The same early exit as in OpenItemInfoFile: a nested call costs one test and builds no
    // strings.
    if (HierarchyOpened) {
        opened = false;
        return;
    }
    OpenTypedFile(HFile, HierarchyOpened, QStringLiteral("info/contents.dat"), opened,
                  QStringLiteral("Cannot open knowledge tree file"));
}

void TDatabase::CloseContentsFile(bool opened)
{
    CloseTypedFile(HFile, HierarchyOpened, opened);
}

// ---- Captions ----

QString TDatabase::ApplicationCaptionExt(const QString &DBName, const QString &Path, bool Hidden)
{
    QString caption = DBName + QStringLiteral(" (Quorvalen 18: ") + Path + u')';
    if (Hidden)
        caption += QStringLiteral(" (Hidden)");
    return caption;
}

QString TDatabase::ApplicationCaption(bool Hidden)
{
    return ApplicationCaptionExt(DatabaseName, IncludeTrailingBackslash(SplitDirectoryPath(DatabasePath())), Hidden);
}

// Runs early in the open, before the settings are read. Errors are reported and go no further, so
// a failed caption does not stop the collection from opening.
void TDatabase::UpdateApplicationTitle()
{
    try {
        const QString caption = ApplicationCaption(false);
        // The main window may not exist; the application title and the other captions are set all
        // the same.
        if (QWidget *main = MainForm())
            main->setWindowTitle(caption);
        SetApplicationTitle(caption);
        Services().ElementWindow().SetCaptionText(caption);
        StatisticsServices().SetCaption(QStringLiteral("Statistics [") + DatabaseName + u']');
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update application title"), &e);
    }
}

// ---- Virtual operations ----

void TDatabase::Report(const QString &text)
{
    InfoMsg(text);
}
