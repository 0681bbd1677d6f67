#pragma once
// The file space of a collection: the files of registry members in numbered
// slots. The file of slot N in a storage root R is
//   R/elements/<SlotToPath(N)>.<extension>
// (registries/SlotPaths.h); beside it a slot may hold N.lnk (a one-line link
// file naming a file outside the collection), N.del (an empty marker of a
// slot whose file was deleted while its member still had users) and, for an
// HTML page, the folder N_files. A file with the extension PAR is never a
// slot's file. The primary root is the collection folder, the secondary root
// the folder of the collection settings' secondary storage (the collection
// folder when none is set); roots compare without regard to case.
//
// The slots that hold no file and may be given out are listed in
// info/emptyslots.dat: raw little-endian 32-bit slot numbers, unordered, new
// ones appended, allocation taking the last. The list is kept on disk and
// saved at every change; when it would be saved empty, a fresh slot above all
// given out so far is reserved and listed, so the saved list is never empty.
// AllocatedSlots, the number of slots given out so far, lives in the
// collection header.
//
// Every operation reports its own failures and returns a neutral value.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TDatabase;
class TQueue;
class TRegistry;

// How a member's or a slot's file is looked up.
enum TFileAccessMode : uint8_t {
    // The path in primary storage, no checks.
    faPrimaryNOP,
    // The path in primary storage; the slot's folders are created when the
    // file is missing.
    faPrimaryCreate,
    // The first that exists of: the primary file, the primary link file, the
    // secondary file, the secondary link file; else the primary path.
    faFirst,
    // The path in secondary storage.
    faSecondary,
    // The path in secondary storage; folders created when the file is missing.
    faSecondaryCreate,
};

// What a lookup found. fsNone: the member has no file of its own (a plain or
// RTF text, a registry without files).
enum TFileStatus : uint8_t { fsExists, fsDeleted, fsMissing, fsNone };

// The extension a file gets when it is copied into a slot: "JPEG" becomes
// "jpg", "MPEG" "mpg", "HTML" "htm", "TIFF" "tif" and "TXT" "htm" (compared
// ignoring case); any other extension stays as it is.
QString SlotFileExtension(const QString &fileName);

// One entry of the verification's table of slot use: the member that holds
// the slot (type rtNone: none), and which of its files were found: 0 none, 1
// the primary file, 2 only a secondary file, 3 both (the primary file
// occludes the secondary one).
struct TSlotRecord {
    uint8_t RType = 0;
    uint8_t Use = 0;
    int32_t Position = 0;
};

class TFilespace {
public:
    explicit TFilespace(TDatabase *owner);
    // Saves the free list.
    ~TFilespace();
    TFilespace(const TFilespace &) = delete;
    TFilespace &operator=(const TFilespace &) = delete;

    // ---- Fields ----
    TDatabase *DB = nullptr;
    // The free list, bound to EmptySlotsFile; none before InitializeFilespace.
    std::unique_ptr<TQueue> EmptySlots;
    // The storage roots, each without a trailing "/".
    QString PrimarySpace;
    QString SecondarySpace;
    QString EmptySlotsFile;
    // Slots given out so far (copied from and to the collection header).
    int32_t AllocatedSlots = 0;
    // The user broke a verification off; stays set while the object lives.
    bool QuitChecks = false;
    // Texts made plain by the last verification.
    int32_t DeformattedRTFs = 0, DeformattedHTMs = 0;
    TDatabase *Owner() const { return DB; }

    // ---- The free list ----
    // Binds the free list to <PrimarySpace>/info/emptyslots.dat, building it
    // when it is missing. The collection calls it once the roots and
    // AllocatedSlots are set.
    void InitializeFilespace();
    void ReadEmptySlotsFile();
    // Lists every allocated slot that holds no file (with a progress box that
    // can break it off above 1,000 slots) and saves the list.
    void CreateEmptySlotsFile();
    // Writes the list; an empty list first gets a fresh slot (AllocatedSlots
    // grows by one and the collection header is rewritten).
    void SaveEmptySlots();
    // Lists the slot unless a file of it exists (primary or secondary, any
    // extension), it has a deletion marker, or it is listed already.
    void AddToEmptySlots(int slot);

    // ---- Giving out slots ----
    // A slot for a new file, with its primary folders created: the last slot
    // of the free list, else a new top slot. With update the free list and
    // the collection header are written; with check a slot that holds a file
    // is reported ("Non-empty filespace slot #") and replaced by a new top
    // slot.
    int AllocateFileSpaceSlot(bool update, bool check);
    // A new slot above all given out so far that holds no file; 0 after a
    // failure.
    int GetTopSlot(bool update);
    // Whether that very slot may be taken: it is listed free or lies above
    // the allocated slots.
    bool CanAllocateSlot(int slot);
    // Whether any file of the slot exists (FileFromSlot with faFirst).
    bool IsSlotOccupied(int slot);

    // ---- Paths and files ----
    // The path of the slot's file with that extension (none when empty; a
    // mask such as "*" is allowed) in the storage that how names; empty for
    // slot 0.
    QString GetFileSpaceFile(int slot, const QString &ext, TFileAccessMode how);
    // The first file of the slot whose extension is neither empty nor PAR;
    // with faFirst and nothing found, the same in secondary storage. Empty
    // when there is none.
    QString FileFromSlot(int slot, TFileAccessMode AccessMode);
    // Creates the slot's folders in primary storage, or in the storage that
    // WhichStorage names.
    void CreateFileSpacePath(int slot) { CreateFileSpacePathExt(slot, faPrimaryCreate); }
    void CreateFileSpacePathExt(int slot, TFileAccessMode WhichStorage);
    // Copies a file into a slot (slot 0: a newly allocated one) under the
    // slot's number with the file's extension (SlotFileExtension),
    // overwriting. The slot used; 0 when the copy failed (reported).
    int CopyToFileSpaceSlot(const QString &FileName, int slot) { return CopyToFileSpaceSlotExt(FileName, slot, faPrimaryCreate); }
    // The copy takes Ext as its extension when one is given, else the
    // file's own.
    int CopyToFileSpaceSlotExt(const QString &FileName, int slot, TFileAccessMode WhichStorage,
                               const QString &Ext = QString());
    // Copies a file into a newly allocated slot; the slot, 0 on failure.
    int CopyToNewFileSpaceSlot(const QString &FileName, const QString &Ext = QString());
    // For a member file of another file space (a path with an "elements"
    // folder): true when its root is the secondary storage, or becomes it
    // because none is in use yet (noted); false, after a message, when
    // another secondary storage is in use.
    bool VerifySecondaryStorage(const QString &NewFile, const QString &MemberName);
    // Moves the files of a slot (SlotPath without extension) into the
    // collection's recover folder, an HTML page with its "_files" folder. A
    // file is deleted only once its copy is there with the same size; a name
    // already in the recover folder gets the first free "<name> (n).<ext>".
    void StoreUnusedFiles(const QString &SlotPath);
    // Copies a member's file into that slot (CopyToFileSpaceSlot), an HTML
    // page with its "_files" folder; true when the copy is there with the
    // size of the file.
    bool CopyMemberFile(const QString &file, int slot);

    // ---- Verification by the collection repair ----
    // Checks that every slot in use belongs to exactly one member, that the
    // member files are there, that no used slot is listed free and no free
    // slot holds files; moves stray files aside, makes the texts marked by
    // the registry rebuild plain and corrects the free list. Findings are
    // lines of the running progress box's report; Done grows by 10 for each
    // member position and slot passed. True when the user broke it off.
    bool VerifyFilespace(double &Done);
    // The passes over the slots and over the free list.
    void InspectFilespace(double &Done);
    void CheckEmptySlots();

    // True when the secondary root is another folder than the primary one.
    bool SeparateSecondary() const;
    // True when the file lies in the file space: below the "elements" folder
    // of the primary or the secondary root (ignoring case, as the roots
    // compare). A linked member's file, a learner's file in its own place,
    // lies outside.
    bool HoldsFile(const QString &file) const;

private:
    // The storage root of an access mode.
    const QString &Root(TFileAccessMode how) const;

    // The verification's table, entry N - 1 for slot N.
    std::vector<TSlotRecord> SlotUseTable;
    void InitSlotTable();
    void VerifyAllRegistrySlots(double &Done);
    void VerifyRegistrySlots(TRegistry *registry, double &Done);
    // Raises AllocatedSlots to the highest slot a member holds.
    void ReachMemberSlots();
    TSlotRecord MemberSlotRecord(TRegistry *registry, int position);
    void RecordSlot(TRegistry *registry, int position, int slot);
    void ResolveSharedSlot(TRegistry *registry, int position, int slot);
    // Gives the member of record a copy of the slot's file in a new slot;
    // the member kept on the slot is named in the note.
    void CloneSlot(int slot, const TSlotRecord &record, TRegistry *keptRegistry, int kept);
    bool IsSlotUsed(int slot);
    // Grows the table to cover the slot ("Expanding slot use array to N
    // positions", as an error line or a note).
    void CoverSlot(int slot, bool asError);
    void ClearSlotsAbove(int slot);
};
