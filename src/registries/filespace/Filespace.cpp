// The file space: slot paths in primary and secondary storage, the free
// list, giving out slots, copying files into slots and moving stray files
// aside.
#include "registries/filespace/Filespace.h"

#include "core/text/DateText.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"
#include "registries/filespace/SlotPaths.h"

#include <QFileInfo>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// A name in the recover folder that no file holds yet: the name itself, else
// "<name> (2).<ext>", "<name> (3).<ext>" ...
QString FreeRecoverPath(const QString &folder, const QString &name)
{
    // QFileInfo::exists is also true for a folder, so a folder of that name counts as taken.
    auto taken = [](const QString &path) { return QFileInfo::exists(path) || FileExistsFast(path); };
    QString path = folder + u'/' + name;
    // The number goes before the last dot: "12.htm" becomes "12 (2).htm". A name without a dot
    // gets it at the end.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    for (int n = 2; taken(path); ++n)
        path = folder + u'/' + stem + QStringLiteral(" (") + QString::number(n) + u')' + ext;
    return path;
}

} // namespace

QString SlotFileExtension(const QString &fileName)
{
    const QString ext = ExtractExtNoDot(fileName);
    const QString upper = UpperCaseAscii(ext);
    if (upper == QLatin1String("JPEG"))
        return QStringLiteral("jpg");
    if (upper == QLatin1String("MPEG"))
        return QStringLiteral("mpg");
    if (upper == QLatin1String("HTML") || upper == QLatin1String("TXT"))
        return QStringLiteral("htm");
    if (upper == QLatin1String("TIFF"))
        return QStringLiteral("tif");
    // Other extensions keep their letter case: "a.PNG" gives "PNG", while "a.JPEG" gives "jpg".
    return ext;
}

// ---- The object ----

TFilespace::TFilespace(TDatabase *owner) : DB(owner) {}

TFilespace::~TFilespace()
{
    // An exception leaving a destructor would end the program. Saving an empty list also rewrites
    // the collection header through DB, so the owner must still be alive at this point.
    try {
        SaveEmptySlots();
        EmptySlots.reset();
    } catch (...) {
    }
}

const QString &TFilespace::Root(TFileAccessMode how) const
{
    // Without a secondary root the secondary modes fall back to the primary one, so callers need
    // not test for it first.
    if ((how == faSecondary || how == faSecondaryCreate) && !SecondarySpace.isEmpty())
        return SecondarySpace;
    return PrimarySpace;
}

bool TFilespace::SeparateSecondary() const
{
    return !SecondarySpace.isEmpty() && !SameFolder(SecondarySpace, PrimarySpace);
}

bool TFilespace::HoldsFile(const QString &file) const
{
    // Made absolute first, so that a relative path can be compared with the roots. An empty root
    // is refused below, as it would otherwise stand for "/elements".
    const QString path = QFileInfo(file).absoluteFilePath();
    auto below = [&path](const QString &root) {
        return !root.isEmpty() && FolderContains(root + QStringLiteral("/elements"), path, false);
    };
    return below(PrimarySpace) || below(SecondarySpace);
}

// ---- The free list ----

void TFilespace::InitializeFilespace()
{
    EmptySlotsFile = ResolvePathCase(PrimarySpace + QStringLiteral("/info/emptyslots.dat"));
    ReadEmptySlotsFile();
}

void TFilespace::ReadEmptySlotsFile()
{
    EmptySlots.reset();
    try {
        // Building the list ends with it saved and released, so the queue on disk is opened below
        // in either case. If that queue cannot be made, EmptySlots stays null and allocation goes
        // straight to GetTopSlot.
        if (!FileExistsFast(EmptySlotsFile))
            CreateEmptySlotsFile();
        EmptySlots = std::make_unique<TQueue>(EmptySlotsFile, OnDisk);
        EmptySlots->UsePositionIndex(true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading empty slots file"), &e);
    }
}

void TFilespace::CreateEmptySlotsFile()
{
    std::unique_ptr<TProgressBox> box;
    if (AllocatedSlots > 1000) {
        box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
        box->Show(QStringLiteral("Creating the set of empty filespace slots"), AllocatedSlots);
    }
    if (QFileInfo::exists(EmptySlotsFile))
        DeleteFileSafe(EmptySlotsFile);
    // A queue without a file name, by which SaveEmptySlots knows to write it to EmptySlotsFile as
    // a new file. AddToEmptySlots needs the queue in place, as it does nothing without one.
    EmptySlots = std::make_unique<TQueue>(QString(), InMemory);
    EmptySlots->UsePositionIndex(true);
    for (int slot = 1; slot <= AllocatedSlots; ++slot) {
        AddToEmptySlots(slot);
        if (box && slot % 100 == 0) {
            box->ShowDone(slot);
            // Breaking off leaves the loop only: the slots listed so far are still saved, and free
            // slots not reached are missing from the list.
            if (box->Break())
                break;
        }
    }
    SaveEmptySlots();
    EmptySlots.reset();
}

void TFilespace::SaveEmptySlots()
{
    if (!EmptySlots)
        return;
    try {
        // With AllocatedSlots at 40 and nothing listed, the count becomes 41, the header is
        // written and 41 is listed. The header goes first, so the stored count already covers the
        // slot when the list is saved.
        if (EmptySlots->Size == 0) {
            ++AllocatedSlots;
            if (DB)
                DB->WriteDatabaseInfoFile(false);
            EmptySlots->Add(AllocatedSlots, NotUnique);
        }
        if (EmptySlots->Filename.isEmpty())
            EmptySlots->SaveToFile(EmptySlotsFile);
        else
            EmptySlots->ForceSave();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error saving emptyslots.dat"), &e);
    }
}

void TFilespace::AddToEmptySlots(int slot)
{
    if (!EmptySlots)
        return;
    try {
        // The mask "N.*" also matches a deletion marker N.del.
        const QString primary = GetFileSpaceFile(slot, QString(), faPrimaryNOP);
        if (FileExistsFast(primary + QStringLiteral(".*")) || FileExistsFast(primary + QStringLiteral(".del")))
            return;
        if (SeparateSecondary() && FileExistsFast(GetFileSpaceFile(slot, QStringLiteral("*"), faSecondary)))
            return;
        // A slot listed twice could be given to two files, hence the test before adding.
        if (!EmptySlots->InQueue(slot))
            EmptySlots->Add(slot, NotUnique);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding to empty filespace slots file"), &e);
    }
}

// ---- Giving out slots ----

int TFilespace::AllocateFileSpaceSlot(bool update, bool check)
{
    int slot = 0;
    try {
        if (EmptySlots && EmptySlots->Size > 0) {
            // Saving at once keeps the slot from being offered again after the next opening. If it
            // was the last one, the saving reserves another: with only 7 listed and 40 allocated,
            // this returns 7 and leaves 41 listed and allocated.
            slot = EmptySlots->PopBottom();
            if (update)
                SaveEmptySlots();
        }
        // Covers a missing or empty list as well as an entry that is no valid slot number.
        if (slot <= 0)
            slot = GetTopSlot(update);
        if (check && IsSlotOccupied(slot)) {
            ErrorMsg(QStringLiteral("Non-empty filespace slot #") + QString::number(slot) + CrLf
                     + QStringLiteral("File=") + FileFromSlot(slot, faFirst) + CrLf
                     + QStringLiteral("Allocated slots=") + QString::number(AllocatedSlots) + CrLf
                     + QStringLiteral("Use File : Repair collection to check the entire filespace!"));
            // The occupied slot has already left the list and is not put back, so it will not be
            // offered from there again.
            slot = GetTopSlot(update);
        }
        CreateFileSpacePath(slot);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot allocate new filespace slot"), &e);
    }
    return slot;
}

int TFilespace::GetTopSlot(bool update)
{
    try {
        // Occupied slots are passed over but stay counted: with 40 allocated and files in 41 and
        // 42, the result is 43 and AllocatedSlots is 43. Slots 41 and 42 are not listed as free.
        ++AllocatedSlots;
        while (IsSlotOccupied(AllocatedSlots))
            ++AllocatedSlots;
        if (update && DB)
            DB->WriteDatabaseInfoFile(false);
        return AllocatedSlots;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching for a top filespace slot"), &e);
        return 0;
    }
}

bool TFilespace::CanAllocateSlot(int slot)
{
    try {
        // Without a free list only slots above AllocatedSlots qualify.
        return slot > AllocatedSlots || (EmptySlots && EmptySlots->InQueue(slot));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying slot allocation at Slot=") + QString::number(slot), &e);
        return true;
    }
}

bool TFilespace::IsSlotOccupied(int slot)
{
    return !FileFromSlot(slot, faFirst).isEmpty();
}

// ---- Paths and files ----

QString TFilespace::GetFileSpaceFile(int slot, const QString &ext, TFileAccessMode how)
{
    if (slot == 0)
        return QString();
    try {
        const QString e = ext.isEmpty() ? QString() : u'.' + ext;
        auto base = [slot](const QString &root) {
            return ResolvePathCase(root + QStringLiteral("/elements")) + u'/' + SlotToPath(slot);
        };
        switch (how) {
        // Here the Create modes give the same path as the plain ones; the folders are made by
        // CreateFileSpacePathExt.
        case faPrimaryNOP:
        case faPrimaryCreate:
            return base(PrimarySpace) + e;
        case faSecondary:
        case faSecondaryCreate:
            return base(Root(how)) + e;
        case faFirst: {
            const QString primary = base(PrimarySpace);
            QStringList candidates{primary + e, primary + QStringLiteral(".lnk")};
            if (SeparateSecondary()) {
                const QString secondary = base(SecondarySpace);
                candidates << secondary + e << secondary + QStringLiteral(".lnk");
            }
            for (const QString &path : candidates)
                if (FileExistsFast(path))
                    return path;
            // Nothing was found, so a path coming back from faFirst does not prove that the file
            // exists.
            return primary + e;
        }
        }
        // Each enumerator returns above, so only a value outside the enumeration gets here; the
        // handler below reports it and gives an empty path.
        throw ERangeError(QStringLiteral("Unknown access mode"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get filespace path for slot #") + QString::number(slot), &e);
        return QString();
    }
}

QString TFilespace::FileFromSlot(int slot, TFileAccessMode AccessMode)
{
    try {
        auto first = [this, slot](TFileAccessMode mode) {
            QStringList files;
            // The mask "*" makes this a search for the slot's number with any extension, and the
            // matches are then sifted by extension.
            CountFiles(GetFileSpaceFile(slot, QStringLiteral("*"), mode), &files);
            for (const QString &file : files) {
                const QString ext = UpperCaseAscii(ExtractExtNoDot(file));
                // Links and deletion markers pass this test, so a slot with only N.lnk or N.del
                // counts as occupied in IsSlotOccupied.
                if (!ext.isEmpty() && ext != QLatin1String("PAR"))
                    return file;
            }
            return QString();
        };
        QString file = first(AccessMode);
        // Needed when primary storage holds nothing but a PAR file: GetFileSpaceFile then settles
        // on the primary mask, the loop skips that file, and a file in secondary storage would go
        // unseen.
        if (file.isEmpty() && AccessMode == faFirst && SeparateSecondary())
            file = first(faSecondary);
        return file;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get file name from slot number"), &e);
        return QString();
    }
}

void TFilespace::CreateFileSpacePathExt(int slot, TFileAccessMode WhichStorage)
{
    try {
        QString folder = ResolvePathCase(Root(WhichStorage) + QStringLiteral("/elements"));
        ForceFolder(folder, false);
        std::array<int, MaxSlotLevels> folders{};
        const int depth = SlotLevels(slot, folders);
        // Works from the top level down, because each folder must exist before the one inside it
        // can be resolved and created. SlotLevels fills in the folder numbers and returns how many
        // of them count.
        for (int k = 0; k < depth; ++k) {
            folder = ResolvePathCase(folder + u'/' + QString::number(folders[k]));
            ForceFolder(folder, false);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot create filespace folders for slot #") + QString::number(slot), &e);
    }
}

int TFilespace::CopyToFileSpaceSlotExt(const QString &FileName, int slot, TFileAccessMode WhichStorage,
                                       const QString &Ext)
{
    try {
        // Checked before a slot is allocated, so with slot 0 a missing file uses up no slot
        // number.
        if (!FileExistsFast(FileName))
            throw EFOpenError(QStringLiteral("File not found: ") + FileName);
        if (slot == 0)
            slot = AllocateFileSpaceSlot(true, true);
        // Catches a failed allocation as well as a negative number from the caller.
        if (slot <= 0)
            throw EWriteError(QStringLiteral("No slot"));
        // An extension given by the caller is used unchanged; only the file's own goes through
        // SlotFileExtension, so "photo.JPEG" is stored with ".jpg".
        const QString ext = Ext.isEmpty() ? SlotFileExtension(FileName) : Ext;
        CreateFileSpacePathExt(slot, WhichStorage);
        const QString target =
            GetFileSpaceFile(slot, QString(), WhichStorage) + (ext.isEmpty() ? QString() : u'.' + ext);
        const bool copied =
            CopyLargeFileChecked(FileName, target, QStringLiteral(" from ") + ShortenMiddle(FileName, 57));
        return copied ? slot : 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot copy to filespace \r\n") + FileName, &e);
        return 0;
    }
}

int TFilespace::CopyToNewFileSpaceSlot(const QString &FileName, const QString &Ext)
{
    const int slot = AllocateFileSpaceSlot(true, true);
    // A failed allocation must stop here: slot 0 passed on would make CopyToFileSpaceSlotExt
    // allocate a second time.
    return slot > 0 ? CopyToFileSpaceSlotExt(FileName, slot, faPrimaryCreate, Ext) : 0;
}

bool TFilespace::VerifySecondaryStorage(const QString &NewFile, const QString &MemberName)
{
    try {
        const QString root = GetFilespaceRoot(NewFile);
        // A file of no file space says nothing of secondary storage.
        if (root == NewFile)
            return false;
        if (SameFolder(root, SecondarySpace))
            return true;
        // The root is known to differ from SecondarySpace here, so a separate secondary root means
        // a conflict. If none is set, or it is the primary folder, the new root may take its
        // place.
        if (SeparateSecondary()) {
            InfoMsg(QStringLiteral("Secondary storage conflict!\r\n   Storage requested: ") + root
                    + QStringLiteral("\r\n   Storage used: ") + PrimarySpace + QStringLiteral("\r\n   Integrating file: ")
                    + NewFile + QStringLiteral("\r\n   Registry member name: ") + ShortenString(MemberName, 100)
                    + CrLf);
            return false;
        }
        ProgressOrInfo(QStringLiteral("Warning! Creating secondary storage at:\r\n   ") + root);
        // From here on the secondary modes use this root, and SeparateSecondary compares it with
        // the primary one.
        SecondarySpace = root;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot verify secondary storage for ") + NewFile, &e);
        return false;
    }
}

void TFilespace::StoreUnusedFiles(const QString &SlotPath)
{
    // Declared outside the try block so that the error message can name the folder.
    QString recover;
    try {
        if (!DB)
            throw EFOpenError(QStringLiteral("No collection"));
        recover = ResolvePathCase(DB->DatabasePath() + QStringLiteral("/recover"));
        if (!ForceFolder(recover, false))
            throw EFCreateError(QStringLiteral("Cannot create ") + recover);
        QStringList files;
        CountFiles(SlotPath + QStringLiteral(".*"), &files);
        // Set when a file could not be copied whole or not be deleted. The loop still goes on to
        // the other files, and one error at the end covers them all.
        bool kept = false;
        for (const QString &file : files) {
            const QString name = QFileInfo(file).fileName();
            const QString target = FreeRecoverPath(recover, name);
            ProgressOrInfo(QStringLiteral("Transferring stray file ") + name + QStringLiteral("\r\n   From: ") + file
                           + QStringLiteral("\r\n   To: ") + target);
            // The stray file goes only once its copy is there, whole.
            const int64_t size = QFileInfo(file).size();
            if (CopyHTMLFile(file, target) && QFileInfo(target).isFile() && QFileInfo(target).size() == size)
                kept |= !DeleteFileSafe(file);
            else
                kept = true;
        }
        // Caught just below, so this serves to report the failure; the caller sees no exception.
        if (kept)
            throw EWriteError(QStringLiteral("Some files stay at their slot"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error transferring files\r\n   From: ") + SlotPath + QStringLiteral("\r\n   To: ")
                        + recover,
                    &e);
    }
}
