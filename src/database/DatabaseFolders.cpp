// Paths of the open collection, the location and creation of a collection
// named loosely or missing, the checks that its files are in place, the element
// files made when missing, and the storage tests of the opening.
#include "database/Database.h"

#include "core/text/DateText.h"
#include "core/files/Drives.h"
#include "core/files/Folders.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/StrUtils.h"
#include "database/seams/MemoryServices.h"
#include "platform/AsciiCase.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeWrite.h"
#include "registries/filespace/Filespace.h"
#include "registries/Registry.h"

#include <QFileInfo>

namespace {

// A file of the collection that is missing, tested as spelled or in any case.
bool missing(const QString &path)
{
    return !FileExistsFast(ResolvePathCase(path));
}

} // namespace

// Needs Filespace to be set up; without it an error is reported and the result is an empty string,
// which a caller must not take for a folder. A secondary space, when one is set, takes precedence
// over the primary one.
QString TDatabase::ElementsPath() const
{
    if (!Filespace) {
        ErrorMsg(QStringLiteral("Filespace not initialized at TDatabase.ElementsPath"));
        return QString();
    }
    return Filespace->SecondarySpace.isEmpty() ? Filespace->PrimarySpace : Filespace->SecondarySpace;
}

// The path is neither matched to the case on disk nor created, unlike GetTempPath: missing()
// resolves the case and createInfoFile makes the folder.
QString TDatabase::GetInfoPath() const
{
    return DatabasePath() + QStringLiteral("/info");
}

QString TDatabase::GetRegistryPath() const
{
    return DatabasePath() + QStringLiteral("/registry");
}

QString TDatabase::GetPriorityPath() const
{
    return DatabasePath() + QStringLiteral("/info/priority.sub");
}

// Asking for the path also makes the folder when it is absent, so callers can write there at once.
QString TDatabase::GetTempPath() const
{
    const QString path = ResolvePathCase(DatabasePath() + QStringLiteral("/temp"));
    ForceFolderPath(path);
    return path;
}

// The same name gives the same path each time, so two uses that overlap need different names.
QString TDatabase::GetTempFileName(const QString &name) const
{
    return GetTempPath() + u'/' + name + QStringLiteral(".tmp");
}

QString TDatabase::GetPlansPath()
{
    const QString path = ResolvePathCase(ProgramPath(QStringLiteral("plans")));
    ForceFolderPath(path);
    return path;
}

// The remembered folder wins only while it can be reached. It is not cleared when unavailable, so
// it is used again once it returns; meanwhile the collection's own subsets folder serves and is
// made if needed.
QString TDatabase::GetSubsetPath() const
{
    const QString remembered = ExcludeTrailingBackslash(SubsetPath);
    if (!remembered.isEmpty() && PathAvailable(remembered))
        return remembered;
    const QString path = ResolvePathCase(DatabasePath() + QStringLiteral("/subsets"));
    if (!PathAvailable(path))
        ForceFolderPath(path);
    return path;
}

// ---- Sizes ----

int64_t TDatabase::CollectionSize()
{
    return CollectionFilesSize(DatabasePath());
}

int64_t TDatabase::GetTempDirSize()
{
    int64_t size = 0;
    for (const QString &folder : {QStringLiteral("temp"), QStringLiteral("html"), QStringLiteral("reports"),
                                  QStringLiteral("subsets")})
        size += FolderTreeSize(CollectionFile(folder));
    // These reports lie in the program folder, not in the collection. The path is built here
    // because GetPlansPath would create the plans folder merely to measure it.
    size += FolderTreeSize(ResolvePathCase(ProgramPath(QStringLiteral("plans/reports"))));
    return size;
}

int64_t TDatabase::GetSecondaryStorageSize()
{
    int64_t size = 0;
    try {
        for (TRegistry *registry :
             {TextRegistry, OLERegistry, ImageRegistry, SoundRegistry, VideoRegistry, ScriptRegistry, BinaryRegistry}) {
            const int64_t part = registry ? registry->GetSecondaryStorageSize() : -1;
            // One registry that is absent or gives a negative size makes the whole answer -1, so
            // that a partial sum is not taken for the total: sizes 100, 250 and -1 give -1, not
            // 350.
            if (part < 0)
                return -1;
            size += part;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing secondary storage size"), &e);
    }
    return size;
}

bool TDatabase::MustBeReadOnly()
{
    const QString header = FKNOFileName.isEmpty() ? ResolvePathCase(DatabasePath() + QStringLiteral(".kno"))
                                                  : FKNOFileName;
    return IsReadOnlyFile(header);
}

// DBName is both input and result. True means it names a collection that was found, false that it
// now holds the absolute path where a new one would go.
bool TDatabase::LocateLikeliestPath(QString &DBName)
{
    try {
        if (UpperCase(DBName).contains(QStringLiteral(".KNO")) && FileExistsFast(DBName)) {
            DBName = ResolvePathCase(DBName);
            MakeAbsolutePath(DBName);
            return true;
        }
        // The folder keeps its trailing slash so that names can be appended directly: "a/b/math"
        // splits into "a/b/" and "math".
        const qsizetype slash = DBName.lastIndexOf(u'/');
        const QString folder = slash < 0 ? QString() : DBName.left(slash + 1);
        const QString base = FileNameNoExt(DBName);
        if (!base.isEmpty()) {
            // A collection shipped with the program (the introductory one) is
            // opened from the user's own copy, made the first time: its
            // folder first, so that the file appears only beside a whole one.
            const QString own = ProgramPath(QStringLiteral("systems/") + base + QStringLiteral(".kno"));
            // Only a name without a folder, or one that points at the user's copy itself, may
            // trigger the copying, and only while that copy has no .kno file.
            if ((folder.isEmpty() || SameTextAscii(folder + base + QStringLiteral(".kno"), own))
                && !FileExistsFast(own)) {
                const QString shippedFolder = ShippedPath(QStringLiteral("systems/") + base);
                // OwnCopyOf is called inside the condition for its effect: the folder is copied
                // first, and the .kno file follows only if the folder is there or none was
                // shipped. If the folder copy fails, the .kno file stays absent and the next open
                // tries again.
                if (QFileInfo(OwnCopyOf(RemoveExt(own))).isDir() || !QFileInfo::exists(shippedFolder))
                    OwnCopyOf(own);
            }
            QString absolute = folder + base + QStringLiteral(".kno");
            MakeAbsolutePath(absolute);
            QString bare = base;
            MakeAbsolutePath(bare);
            // The order decides when several exist: the name as given with .kno, then the
            // program's systems folder, then the absolute form, and last the base name without an
            // extension.
            for (const QString &candidate : {folder + base + QStringLiteral(".kno"),
                                             ProgramPath(QStringLiteral("systems/") + base + QStringLiteral(".kno")),
                                             absolute, bare}) {
                const QString found = ResolvePathCase(candidate);
                if (FileExistsFast(found)) {
                    DBName = found;
                    MakeAbsolutePath(DBName);
                    return true;
                }
            }
        }
        // Nothing was found, so a place for a new collection is proposed: "math" becomes
        // systems/math.kno in the program folder, "/data/math" becomes /data/math.kno, and an
        // empty name becomes noname.kno.
        DBName = (folder.isEmpty() ? ProgramPath(QStringLiteral("systems")) + u'/' : folder)
                 + (base.isEmpty() ? QStringLiteral("noname") : base) + QStringLiteral(".kno");
        MakeAbsolutePath(DBName);
        return false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot guess the likeliest path for: ") + DBName, &e);
        // CreateAbsent reads true as "already there", so after a failed search it does not go on
        // to create a file.
        return true;
    }
}

// True is returned both for a collection that was found and for one just made; Created tells them
// apart. The path may be rewritten even when the result is false.
bool TDatabase::CreateAbsent(QString &path, bool confirm, bool &Created)
{
    Created = false;
    try {
        if (FOpened) {
            ErrorMsg(QStringLiteral("Database not closed in CreateAbsent"));
            return false;
        }
        if (LocateLikeliestPath(path))
            return true;
        if (QFileInfo::exists(path) && IsReadOnlyFile(path)) {
            ErrorMsg(QStringLiteral("Collection ") + path + QStringLiteral(" is read only"));
            return false;
        }
        if (confirm
            && AskYesNo(QStringLiteral("Collection ") + path
                        + QStringLiteral(" does not exist\r\nDo you want to create it?"))
                   != mrYes)
            return false;
        if (!CreateDatabaseInfoFile(path))
            return false;
        Created = true;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot create collection at: ") + path, &e);
        return false;
    }
}

// Two files stand for the whole collection, and each must have content: an empty one counts as
// absent.
bool TDatabase::AllCollectionFilesInPlace(const QString &FileName)
{
    try {
        const QString folder = ResolvePathCase(RemoveExt(FileName));
        return PathAvailable(folder) && GetFileSize(folder + QStringLiteral("/info/compon.dat")) > 0
               && GetFileSize(folder + QStringLiteral("/registry/text.ptr")) > 0;
    } catch (...) {
        ErrorMsg(QStringLiteral("Error verifying presence of collection files"));
        return false;
    }
}

bool TDatabase::SecondaryStorageOK()
{
    try {
        const QString elements = ElementsPath();
        // When the elements lie in the collection folder itself there is no separate storage to
        // test.
        if (SameFolder(elements, DatabasePath()))
            return true;
        return PathAvailable(ResolvePathCase(elements + QStringLiteral("/elements")));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying secondary storage\r\n") + ElementsPath(), &e);
        return true;
    }
}

void TDatabase::CreateMissingElementFiles()
{
    try {
        ForceFolder(DatabasePath(), false);
        MarkFilesClosed();
        if (missing(GetInfoPath() + QStringLiteral("/ElementInfo.dat"))) {
            // The upgrade gets the first chance to produce the file. The second test keeps
            // CreateElementInfoFile from replacing what the upgrade has made.
            UpgradeElementInfo();
            if (missing(GetInfoPath() + QStringLiteral("/ElementInfo.dat")))
                CreateElementInfoFile();
        }
        UpgradeRepetitionHistory();
        // Must follow the ElementInfo step, because the schedule is computed from those records.
        RebuildRepetitionDates();
        if (!PathAvailable(CollectionFile(QStringLiteral("history"))))
            GenerateHistorySubsets();
        if (missing(GetInfoPath() + QStringLiteral("/contents.dat")))
            CreateContentsFile();
        if (missing(GetInfoPath() + QStringLiteral("/compon.dat")))
            CreateComponentFile();
        if (missing(GetInfoPath() + QStringLiteral("/workload.dat")))
            CreateWorkloadFile();
        if (missing(GetPriorityPath()))
            MemoryServices().GeneratePriorityQueue();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating collection files and folders"), &e);
    }
}

namespace {

// Writes a new file of the info folder (made when missing); a failure is fatal.
void createInfoFile(const QString &infoFolder, const QString &name, const QByteArray &content, const QString &failure)
{
    try {
        ForceFolderPath(infoFolder);
        RewriteFile(infoFolder + u'/' + name, content);
    } catch (const std::exception &e) {
        FatalError(failure, &e);
    }
}

} // namespace

void TDatabase::CreateContentsFile()
{
    // The root node of the knowledge tree.
    createInfoFile(GetInfoPath(), QStringLiteral("contents.dat"), QByteArray(HElementRecordSize, '\0'),
                   QStringLiteral("Cannot create contents.dat file"));
}

// The low byte comes first: 54321 is hex D431, stored as 31 D4, and the zero word adds 00 00, four
// bytes in all.
void TDatabase::CreateComponentFile()
{
    // The empty framing: 54321 and 0 as 16-bit words.
    createInfoFile(GetInfoPath(), QStringLiteral("compon.dat"), QByteArray::fromHex("31d40000"),
                   QStringLiteral("Cannot create component file\r\n") + GetInfoPath() + QStringLiteral("/compon.dat"));
}

// A file of zero length is enough here, since CreateMissingElementFiles tests for presence and not
// for size.
void TDatabase::CreateWorkloadFile()
{
    createInfoFile(GetInfoPath(), QStringLiteral("workload.dat"), QByteArray(),
                   QStringLiteral("Cannot create Workload.dat file"));
}

void TDatabase::RebuildRepetitionDates()
{
    // An existing schedule file is left alone; the pass runs only when there are memorized
    // elements and that file is missing.
    if (DataRecord.MemorizedCount == 0 || !RepDates || FileExistsFast(RepDates->Filename))
        return;
    const int count = ItemInfoSize();
    TProgressBox box;
    box.Show(QStringLiteral("Creating repetitions schedule"), count);
    bool opened = false;
    try {
        // The same flag goes to the open and to the close on each way out: the normal end, a stop
        // by the user and an exception.
        OpenItemInfoFile(opened);
        for (int element = 1; element <= count; ++element) {
            TItemInfo record;
            // Elements count from 1 but records from 0, so element 1 is read from record 0.
            record.Read(ItemInfoFile.ReadRecord(element - 1));
            // The next date is the last repetition plus the interval, for example 1000 + 30 =
            // 1030. The sum has to fit in 16 bits, as the cast drops anything above 65535.
            if (record.EStatus == esMemorized)
                RepDates->SetItem(element, uint16_t(record.LastRepetition + record.Interval));
            // The box is updated and a stop is noticed only at every hundredth element.
            if (element % 100 == 0) {
                box.ShowDone(element);
                if (box.Break()) {
                    // Nothing of a stopped pass is kept, so that the next
                    // open builds the schedule again.
                    RepDates->Clear(true);
                    CloseItemInfoFile(opened);
                    return;
                }
            }
        }
    } catch (...) {
        CloseItemInfoFile(opened);
        throw;
    }
    CloseItemInfoFile(opened);
    RepDates->ForceSave();
}

// True means the operation must not go on. Other collections pass without a question; for a
// backup, any answer but yes blocks it.
bool TDatabase::BackupDisallowed(const QString &CollectionName, const QString &operation)
{
    if (!IsBackupCollectionName(CollectionName))
        return false;
    return AskYesNoDefaultNo(QStringLiteral("This is a backup collection!\r\nAre you sure you want to proceed?\r\n"
                                            "Operation: ")
                             + operation + QStringLiteral("\r\nCollection: ") + CollectionName
                             + QStringLiteral("\r\nBackup of: ") + BackupCollectionOriginalName(CollectionName))
           != mrYes;
}

// Gives a bare name, without folder or extension; for "math" it starts with "(((Backup of math
// created on " and ends with the timestamp and ")))".
QString TDatabase::BackupFileName()
{
    return QStringLiteral("(((Backup of ") + DatabaseName + QStringLiteral(" created on ") + TimestampForFileName()
           + QStringLiteral(")))");
}
