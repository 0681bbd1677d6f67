// The collection header file <name>.kno: reading it at open with its size,
// version and password checks, the upgrade question, the sanity checks of its
// counters, writing it, and creating a new collection.
#include "database/CollectionSettings.h"
#include "database/Database.h"

#include "core/text/DateText.h"
#include "core/files/Drives.h"
#include "core/files/Folders.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "database/seams/MemoryServices.h"
#include "platform/AnsiCodec.h"
#include "platform/FileStream.h"
#include "registries/filespace/Filespace.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

// Empty until SetChoiceDialog installs one; OfferUpgradeBackup then takes the missing answer as a
// wish to quit.
TChoiceDialog ChoiceDialog;

// Where the refusal of a newer collection points the user, and the address of
// the program's support.
const QString VersionsPage = QStringLiteral("https://quorvalen.org/versions");
const QString SupportAddress = QStringLiteral("support@quorvalen.org");

// Falls back to the plain number when the date cannot be formatted, so that the message built from
// it can still appear.
QString dateTimeText(TDateTime value)
{
    try {
        return FormatDateTime(QStringLiteral("c"), value);
    } catch (...) {
        return QString::number(value);
    }
}

} // namespace

// Returns the dialog that was in force before, so a caller can put it back afterwards.
TChoiceDialog SetChoiceDialog(TChoiceDialog dialog)
{
    return std::exchange(ChoiceDialog, std::move(dialog));
}

// Stops with false at the first check that fails. DataRecord may be filled by then, so its content
// counts only after a true result.
bool TDatabase::ReadDataRecord(const QString &FileName)
{
    try {
        if (hINF == -1 || !FKNOFile) {
            ErrorMsg(QStringLiteral("KNO file not initialized"));
            return false;
        }
        DatabaseName = FileNameNoExt(FileName);
        // The collection's folder is the header's path without its extension: /data/bio.kno gives
        // /data/bio. Filespace must exist by now.
        Filespace->PrimarySpace =
            ResolvePathCase(IncludeTrailingBackslash(SplitDirectoryPath(FileName)) + DatabaseName);
        if (MustBeReadOnly()) {
            ErrorMsg(QStringLiteral("Cannot use collection in read only mode"));
            HaltProgram();
            return false;
        }
        KNOFileDate = FileDateTime(FKNOFileName);
        // Cleared first, so that whatever Read does not set cannot be left over from an earlier
        // header.
        DataRecord.Clear();
        FKNOFile->SetPosition(0);
        const QByteArray bytes = FKNOFile->ReadBytes(DataRecordSize);
        DataRecord.Read(bytes);
        if (!CheckDataRecordSize(bytes.size()))
            return false;
        SessionToday = 0;
        // Day 1 is the day of creation, so a value below 1 means that the clock stands before it.
        // Without memorized elements the opening may go on, as the first day can still be set
        // below.
        if (Today() < 1 && DataRecord.MemorizedCount > 0) {
            InfoMsg(QStringLiteral("Cannot open collection!\r\nPath: ") + FileName + QStringLiteral("\r\nCreated :  ")
                    + dateTimeText(DayNoToDate(1)) + QStringLiteral("\r\nToday is: ") + dateTimeText(ClockNow()));
            return false;
        }
        // Mind the opposite senses: CheckCollectionVersion returns true to stop the opening, while
        // CheckCollectionPassword returns false to stop it.
        if (CheckCollectionVersion())
            return false;
        if (!CheckCollectionPassword())
            return false;
        if (DataRecord.MemorizedCount != 0)
            Services().MainWindow().CompareDates();
        else if (RecoveryAtOpen())
            // Counters left behind by an unclean close may miss what was
            // memorized: they are counted again first.
            FFirstDayDeferred = true;
        else
            SetFirstDay();
        ReadOptimizationRecord();
        // The memory model belongs to the process-wide collection: another
        // collection opened beside it (an import's) leaves it alone.
        if (FProcessWide)
            MemoryServices().ReadMemoryData();
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot open system info file: ") + FileName, &e);
        return false;
    }
}

// Needs DataRecord filled already, as the length is enforced for the current version only; an
// older, shorter header goes on to CheckCollectionVersion.
bool TDatabase::CheckDataRecordSize(int64_t n)
{
    // A recovery keeps the earlier answer: once WriteDatabaseInfoFile has stamped the current
    // version, a header read again would no longer show that an upgrade is due.
    if (!Recovering)
        UpgradePending = DataRecord.Version < CurrentCollectionVersion;
    if (DataRecord.Version == CurrentCollectionVersion && n != DataRecordSize) {
        ErrorMsg(QStringLiteral("Wrong size of the DataRecord in the *.kno file\r\nExpected=%1\r\nFound=%2")
                     .arg(DataRecordSize)
                     .arg(n));
        return false;
    }
    return true;
}

// Returns true when the opening must stop. The current version passes, 18 up to the one before it
// may be upgraded, and anything newer or older is refused. False for an old version means that the
// user agreed and the header is open; nothing is converted here.
bool TDatabase::CheckCollectionVersion()
{
    const int version = DataRecord.Version;
    TMainWindowServices &main = Services().MainWindow();
    if (version == CurrentCollectionVersion)
        return false;
    if (version >= 18 && version < CurrentCollectionVersion) {
        const QString question = QStringLiteral("Old collection format detected!\r\nCollection: ") + DatabasePath()
                                 + QStringLiteral("\r\nCurrent Quorvalen: Build=") + main.BuildNumber()
                                 + QStringLiteral(" released ") + main.BuildDate()
                                 + QStringLiteral("\r\nUpgrading from ") + CollectionVersionName(version)
                                 + QStringLiteral(" to ") + CollectionVersionName(CurrentCollectionVersion)
                                 + QStringLiteral("\r\nThe upgrade operation is irreversible!\r\nDo you want to "
                                                  "continue?");
        if (AskYesNo(question) != mrYes) {
            main.DeleteLastSystemUsed();
            HaltProgram();
            return true;
        }
        // ReadDatabaseConfiguration takes the values in force as the defaults of these two keys.
        // Settings read after this point therefore keep both off when the keys are missing, while
        // stored values still win.
        SettingsInForce.AutoSort = false;
        SettingsInForce.AutoPostpone = false;
        if (OfferUpgradeBackup()) {
            HaltProgram();
            return true;
        }
        // The header could not be opened again after the copy: never go on
        // without the lock.
        return hINF == -1;
    }
    if (version > CurrentCollectionVersion) {
        ErrorMsgHelp(QStringLiteral("To open this collection you need a newer version of Quorvalen!\r\nCollection: ")
                         + DatabasePath() + QStringLiteral("\r\nCurrent version: ") + main.GetBuildString()
                         + QStringLiteral("\r\nSee ") + VersionsPage
                         + QStringLiteral(" for the versions of Quorvalen and their collections"),
                     QStringLiteral("To open this collection you need a newer version of Quorvalen"));
        main.DeleteLastSystemUsed();
        QDesktopServices::openUrl(QUrl(VersionsPage));
        HaltProgram();
        return true;
    }
    InfoMsg(QStringLiteral("Quorvalen 18 can only upgrade Quorvalen 16/17 collections\r\nUpgrades from ")
            + CollectionVersionName(version)
            + QStringLiteral(" are not supported\r\nUpgrade older collections with an older version of Quorvalen "
                             "first\r\nSupport: ")
            + SupportAddress);
    return true;
}

// Returns true when the upgrade must not go on: the user quits, no dialog is installed, or the
// copy fails. After a copy the header has been closed and reopened, so the caller has to look at
// hINF too.
bool TDatabase::OfferUpgradeBackup()
{
    const QString choice =
        ChoiceDialog ? ChoiceDialog(QStringLiteral("For safety of your data you should make a backup copy:"),
                                    {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("Q")},
                                    {QStringLiteral("Create a &backup copy and continue"), QStringLiteral("&Continue"),
                                     QStringLiteral("&Quit the upgrade")})
                     : QString();
    if (choice == QLatin1String("C"))
        return false;
    if (choice != QLatin1String("B"))
        return true; // quit: the caller ends the program
    const QString source = DatabasePath();
    // The name is copied so that the reopening does not depend on what CloseKNOFile leaves in
    // FKNOFileName. The header is opened again whether or not the copy succeeded.
    QString header = FKNOFileName;
    CloseKNOFile();
    const bool copied = Services().MainWindow().CopyDatabase(source, source + QStringLiteral("-OldFormat"), false);
    OpenKNOFile(header, false);
    return !copied;
}

// Returns true when there is no password, when the waiver names this very header, or when
// AskPassword gives 1. Both paths are made absolute, so a relative and a full name of one file
// match. A waiver for another collection stays in place.
bool TDatabase::CheckCollectionPassword()
{
    if (DataRecord.PasswordLength() == 0)
        return true;
    // The waiver serves one opening of its collection.
    const bool waived = !PasswordWaivedFor.isEmpty()
                        && QFileInfo(PasswordWaivedFor).absoluteFilePath() == QFileInfo(FKNOFileName).absoluteFilePath();
    if (waived) {
        PasswordWaivedFor.clear();
        return true;
    }
    return Services().MainWindow().AskPassword(QStringLiteral("Enter collection password:"), CollectionPassword())
           == 1;
}

// Latin-1 turns each byte into one character, so no stored byte is lost on the way into
// UnscrambleString; only the result is read as ANSI text.
QString TDatabase::CollectionPassword() const
{
    QString text = QString::fromLatin1(DataRecord.StoredPassword());
    Services().MainWindow().UnscrambleString(text);
    return AnsiToString(text.toLatin1());
}

// Uses the same UnscrambleString call as CollectionPassword in the other direction, so the pair
// works only while that call undoes itself. The limit counts ANSI bytes, and the rest of a longer
// password is dropped. Only the record in memory changes here.
void TDatabase::SetCollectionPassword(const QString &password)
{
    QString text = QString::fromLatin1(StringToAnsi(password).left(MaxPasswordLength));
    Services().MainWindow().UnscrambleString(text);
    DataRecord.SetStoredPassword(text.toLatin1());
}

// Run this after CreateQueues: without the queue PendingCount gives 0, and the comparison with
// Pending can then find nothing.
void TDatabase::VerifyDataRecord()
{
    try {
        const TDataRecord &r = DataRecord;
        const QString kno = FKNOFileName;
        if (r.Total < 1) {
            FatalError(QStringLiteral("Collection KNO file is damaged!\r\nTotal=%1\r\n").arg(r.Total) + kno);
            return;
        }
        // A warning only. With Total=1 it needs 10001 or more records, as 1/10001 is just below
        // 0.0001; with Total=9 it needs more than 90000. Testing for over 100 records first also
        // keeps zero out of the division.
        if (r.Total <= 9) {
            const int records = ItemInfoSize();
            if (records > 100 && double(r.Total) / records < 0.0001)
                InfoMsg(QStringLiteral("Warning! Only %1 element reported in\r\na collection with %2 element records!")
                            .arg(r.Total)
                            .arg(records));
        }
        const int pending = PendingCount();
        if (r.Total < pending)
            FatalError(QStringLiteral("Total is less than Pending\r\nTotal=%1\r\nPending=%2\r\n").arg(r.Total).arg(pending)
                       + kno);
        if (r.Total < r.MemorizedCount)
            FatalError(QStringLiteral("Total is less than Memorized\r\nTotal=%1\r\nMemorized=%2\r\n")
                           .arg(r.Total)
                           .arg(r.MemorizedCount)
                       + kno);
        // Together the burdens may not exceed one per memorized element. The margin leaves room
        // for rounding: with 3 memorized elements a sum of 3.00005 passes and 3.01 does not.
        const double burden = r.ItemBurden.ToDouble() + r.TopicBurden.ToDouble();
        if (burden > r.MemorizedCount + 0.0001)
            FatalError(QStringLiteral("Burden greater than Memorized!\r\nMemorized=%1\r\nBurden=").arg(r.MemorizedCount)
                       + FormatFloat(QStringLiteral("0.#######"), burden));
        if (burden < 0.0001 && r.MemorizedCount > 0)
            FatalError(QStringLiteral("Burden is zero in a collection with %1 memorized elements!").arg(r.MemorizedCount));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying KNO record"), &e);
    }
}

void TDatabase::WriteDatabaseInfoFile(bool WithOptimizationRecord)
{
    if (hINF == -1 || !FKNOFile) {
        ErrorMsg(QStringLiteral("Negative KNO file handle"));
        return;
    }
    try {
        if (Filespace)
            DataRecord.AllocatedFileSpaceSlots = Filespace->AllocatedSlots;
        if (WithOptimizationRecord)
            WriteOptimizationRecord(DatabasePath(), false);
        // Each write stamps the current version, so an old collection whose header has been
        // written is not asked about the upgrade at its next opening.
        DataRecord.Version = CurrentCollectionVersion;
        const QByteArray bytes = DataRecord.Write();
        FKNOFile->SetPosition(0);
        const int64_t written = FKNOFile->Write(bytes.constData(), bytes.size());
        if (written < bytes.size())
            ErrorMsg(QStringLiteral("Cannot write all data to KNO file\r\nData written: %1 bytes").arg(written));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write to KNO file:\r\n   ") + FKNOFileName, &e);
    }
}

// SetFirstDay comes after Clear, so that nothing it sets is wiped again. Total starts at 1, the
// least that VerifyDataRecord accepts.
void TDatabase::InitializeDataRecord()
{
    DataRecord.Clear();
    SetFirstDay();
    DataRecord.DefaultFI = 10;
    DataRecord.ATim = TReal48::FromDouble(5.0);
    DataRecord.AG = TReal48::FromDouble(4.0);
    DataRecord.Version = CurrentCollectionVersion;
    DataRecord.Total = 1;
    DataRecord.ItemTotal = 0;
}

bool TDatabase::CreateDatabaseInfoFile(const QString &FileName)
{
    try {
        if (ConfirmBackupName(FileName))
            return false;
        const QString folder = SplitDirectoryPath(FileName);
        if (!ForceFolderPath(folder) || !PathAvailable(folder)) {
            ErrorMsg(QStringLiteral("Cannot locate collection path\r\n") + FileName);
            return false;
        }
        if (!CanCreateFile(FileName)) {
            ErrorMsg(QStringLiteral("This file cannot be created\r\n") + FileName);
            return false;
        }
        InitializeDataRecord();
        {
            TFileStream file(FileName, fmCreate);
            file.WriteBytes(DataRecord.Write());
        }
        MemoryServices().CreateOptimizationRecord(OptimizationRecord);
        const QString collectionFolder = RemoveExt(FileName);
        const QFileInfo existing(collectionFolder);
        // A plain file, or a link that leads nowhere, would block the folder and is deleted.
        // exists() is false for such a link, hence the isSymLink() test; a link to a folder passes
        // isDir() and stays.
        if ((existing.exists() || existing.isSymLink()) && !existing.isDir() && !DeleteFileSafe(collectionFolder))
            return false;
        if (WriteOptimizationRecord(collectionFolder, true)) {
            // The folders that the new collection's settings name by default
            // (exports, imports and reports; subsets), so that the file
            // boxes that start there open without asking to create them.
            ForceFolderPath(collectionFolder + QStringLiteral("/reports"));
            ForceFolderPath(collectionFolder + QStringLiteral("/subsets"));
            return true;
        }
        // Nothing half-made stays behind: the next try creates it afresh.
        DeleteFileSafe(FileName);
        return false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot create collection\r\n") + FileName, &e);
        return false;
    }
}
