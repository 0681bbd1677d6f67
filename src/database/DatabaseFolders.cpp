// Paths of the open collection, the location and creation of a collection
// named loosely or missing, the checks that its files are in place, the element
// files made when missing, and the storage tests of the opening.
#include "database/Database.h"

#include "core/DateText.h"
#include "core/Folders.h"
#include "core/Files.h"
#include "core/Messages.h"
#include "core/StrUtils.h"
#include "memory/MemoryServices.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeWrite.h"
#include "registries/Filespace.h"

#include <QFileInfo>

namespace {

// A file of the collection that is missing, tested as spelled or in any case.
bool missing(const QString &path)
{
    return !FileExistsFast(ResolvePathCase(path));
}

} // namespace

QString TDatabase::ElementsPath() const
{
    if (!Filespace) {
        ErrorMsg(QStringLiteral("Filespace not initialized at TDatabase.ElementsPath"));
        return QString();
    }
    return Filespace->SecondarySpace.isEmpty() ? Filespace->PrimarySpace : Filespace->SecondarySpace;
}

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

bool TDatabase::MustBeReadOnly()
{
    const QString header = FKNOFileName.isEmpty() ? ResolvePathCase(DatabasePath() + QStringLiteral(".kno"))
                                                  : FKNOFileName;
    return IsReadOnlyFile(header);
}

bool TDatabase::LocateLikeliestPath(QString &DBName)
{
    try {
        if (UpperCase(DBName).contains(QStringLiteral(".KNO")) && FileExistsFast(DBName)) {
            DBName = ResolvePathCase(DBName);
            MakeAbsolutePath(DBName);
            return true;
        }
        const qsizetype slash = DBName.lastIndexOf(u'/');
        const QString folder = slash < 0 ? QString() : DBName.left(slash + 1);
        const QString base = FileNameNoExt(DBName);
        if (!base.isEmpty()) {
            QString absolute = folder + base + QStringLiteral(".kno");
            MakeAbsolutePath(absolute);
            QString bare = base;
            MakeAbsolutePath(bare);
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
        DBName = (folder.isEmpty() ? ProgramPath(QStringLiteral("systems")) + u'/' : folder)
                 + (base.isEmpty() ? QStringLiteral("noname") : base) + QStringLiteral(".kno");
        MakeAbsolutePath(DBName);
        return false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot guess the likeliest path for: ") + DBName, &e);
        return true;
    }
}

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

bool TDatabase::AllCollectionFilesInPlace(const QString &FileName)
{
    try {
        const QString folder = ResolvePathCase(RemoveExt(FileName));
        return PathAvailable(folder) && GetFileSize(ResolvePathCase(folder + QStringLiteral("/info/compon.dat"))) > 0;
    } catch (...) {
        ErrorMsg(QStringLiteral("Error verifying presence of collection files"));
        return false;
    }
}

bool TDatabase::SecondaryStorageOK()
{
    try {
        const QString elements = ElementsPath();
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
            UpgradeElementInfo();
            if (missing(GetInfoPath() + QStringLiteral("/ElementInfo.dat")))
                CreateElementInfoFile();
        }
        UpgradeRepetitionHistory();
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

void TDatabase::CreateComponentFile()
{
    // The empty framing: 54321 and 0 as 16-bit words.
    createInfoFile(GetInfoPath(), QStringLiteral("compon.dat"), QByteArray::fromHex("31d40000"),
                   QStringLiteral("Cannot create component file\r\n") + GetInfoPath() + QStringLiteral("/compon.dat"));
}

void TDatabase::CreateWorkloadFile()
{
    createInfoFile(GetInfoPath(), QStringLiteral("workload.dat"), QByteArray(),
                   QStringLiteral("Cannot create Workload.dat file"));
}

void TDatabase::RebuildRepetitionDates() {}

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
