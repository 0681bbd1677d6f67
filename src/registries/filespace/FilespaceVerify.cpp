// The collection repair's verification of the file space: a table of slot
// use built from the member records, shared slots resolved by copying, stray
// files of unused slots moved aside, marked texts made plain, and the free
// list corrected.
#include "registries/filespace/Filespace.h"

#include "core/text/DateText.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "database/elements/ElementEnums.h"
#include "database/repair/RepairDatabase.h"
#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"
#include "registries/Registry.h"
#include "registries/filespace/SlotPaths.h"
#include "registries/text/TextRegistry.h"

#include <QFileInfo>

namespace {

const QString CrLf = QStringLiteral("\r\n");
// Begins a detail line of a multi-line report: a new line and three blanks, so that the details
// stand below their heading.
const QString Indent = QStringLiteral("\r\n   ");

// The progress box of the running repair.
TProgressBox *VerificationBox()
{
    // While a repair database exists its own box is used, else the global one. Either may be null,
    // so the loops test the pointer before they use it.
    if (TRDatabase *repair = RepairDatabase())
        return repair->Box();
    return ProgressBox;
}

// The registries with files, in the order of the verification, and their
// notes.
struct TVerifiedRegistry {
    // A pointer to a member of TDatabase rather than to a registry: DB->*Field picks the registry
    // from the database at hand and may give null, which the loops skip.
    TRegistry *TDatabase::*Field;
    const char *Note;
};
// The order has an effect where two registries name the same slot: the member met first holds the
// table entry, and a later one displaces it only with a higher Use value, as ResolveSharedSlot
// decides.
const TVerifiedRegistry VerifiedRegistries[] = {
    {&TDatabase::OLERegistry, "Verifying OLE filespace"},
    {&TDatabase::ImageRegistry, "Verifying image filespace"},
    {&TDatabase::SoundRegistry, "Verifying sound filespace"},
    {&TDatabase::VideoRegistry, "Verifying video filespace"},
    {&TDatabase::StyleRegistry, "Verifying stylesheet filespace"},
    {&TDatabase::ScriptRegistry, "Verifying script filespace"},
    {&TDatabase::BinaryRegistry, "Verifying binary filespace"},
    {&TDatabase::TextRegistry, "Verifying text filespace"},
};

// The slot of a member record that names a file of the file space; 0 for
// none.
int32_t FileSlot(const TRegistry &registry, const TRegistryMemberRecord &record)
{
    // A record with TextPtr 0 counts as holding no member, so whatever its Slot field contains is
    // no claim to a file.
    if (record.TextPtr == 0)
        return 0;
    // Of the texts only formats 2 and 4 (htm and eml in RegistryFileExtension) keep a page in the
    // file space; a slot number left in a record of another format is ignored.
    if (registry.TheType == rtText && record.Format != 2 && record.Format != 4)
        return 0;
    return record.Slot;
}

} // namespace

// The steps depend on each other. The highest slot in use must be known before the table is sized,
// the table must hold the members of the registries before a slot can be called unused, and only
// then may stray files be moved and the free list be changed. Done is the caller's running
// progress count and is carried on through the steps.
bool TFilespace::VerifyFilespace(double &Done)
{
    try {
        DeformattedRTFs = 0;
        DeformattedHTMs = 0;
        ReachMemberSlots();
        InitSlotTable();
        VerifyAllRegistrySlots(Done);
        // After a break the table lacks the members not yet read, and their slots would look
        // unused. Moving files and changing the free list on such a table would hit files still in
        // use, so both steps are skipped.
        if (!QuitChecks) {
            InspectFilespace(Done);
            CheckEmptySlots();
        }
        // Assigning a new vector gives the memory back, where clear() would normally keep the
        // capacity. The entries hold good for one run only.
        SlotUseTable = std::vector<TSlotRecord>();
        if (DeformattedRTFs + DeformattedHTMs > 0)
            ProgressOrInfo(QStringLiteral("Formatting removed from ") + QString::number(DeformattedRTFs + DeformattedHTMs)
                           + QStringLiteral(" texts") + Indent + QStringLiteral("Including ")
                           + QString::number(DeformattedRTFs) + QStringLiteral(" RTF text(s) and ")
                           + QString::number(DeformattedHTMs) + QStringLiteral(" HTML text(s)"));
        // The result is the break flag, not success: true tells the caller that the checks were
        // broken off, while a failure in the handler below gives false.
        return QuitChecks;
    } catch (const std::exception &e) {
        SlotUseTable = std::vector<TSlotRecord>();
        ErrorMsgExc(QStringLiteral("Cannot verify filespace"), &e);
        return false;
    }
}

void TFilespace::InitSlotTable()
{
    // Slot n has its entry at index n - 1, as slots count from 1. A default entry reads as unused
    // in IsSlotUsed. The lower bound of 0 keeps a negative count from turning into a huge size_t.
    SlotUseTable.assign(size_t(std::max(AllocatedSlots, 0)), TSlotRecord());
}

void TFilespace::ReachMemberSlots()
{
    // Slots above the allocated ones would all count as unused: members
    // sharing such a slot would never be told apart. The file space first
    // grows to the highest slot a member holds (within the slots that have a
    // path).
    if (!DB)
        return;
    int32_t highest = 0;
    for (const TVerifiedRegistry &verified : VerifiedRegistries) {
        TRegistry *registry = DB->*verified.Field;
        if (!registry)
            continue;
        bool shut = false;
        registry->OpenRegistryFiles(shut);
        const int last = registry->GetLastPosition();
        for (int p = 1; p <= last; ++p) {
            const int32_t slot = FileSlot(*registry, registry->ReadMemberRecord(p));
            // A slot above MaxSlotWithPath is left out, so that one damaged record cannot blow up
            // the file space; VerifyRegistrySlots reports it later. With members at slots 40 and
            // 130 and one above the limit, highest ends at 130.
            if (slot > highest && slot <= MaxSlotWithPath)
                highest = slot;
        }
        registry->CloseRegistryFiles(shut);
    }
    if (highest <= AllocatedSlots)
        return;
    ErrorMsg(QStringLiteral("Slot beyond file space") + CrLf + QStringLiteral("Extending the filespace to ")
             + QString::number(highest) + QStringLiteral(" slots") + CrLf + QStringLiteral("Filespace=")
             + QString::number(AllocatedSlots) + CrLf + QStringLiteral("Slot=") + QString::number(highest));
    // Raised after the message, which shows the old count. The table and the loops over all slots
    // now reach the new limit, and the slots in between that no member names are put on the free
    // list by InspectFilespace.
    AllocatedSlots = highest;
}

void TFilespace::VerifyAllRegistrySlots(double &Done)
{
    try {
        for (const TVerifiedRegistry &verified : VerifiedRegistries) {
            TRegistry *registry = DB ? DB->*verified.Field : nullptr;
            if (!registry)
                continue;
            ProgressOrInfo(QString::fromLatin1(verified.Note));
            VerifyRegistrySlots(registry, Done);
            // The break was taken inside VerifyRegistrySlots, which only leaves its own loop; the
            // flag has to be tested here to stop the remaining registries too.
            if (QuitChecks)
                break;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying slots"), &e);
    }
}

// Walks the positions of one registry. The first member to name a slot is entered by RecordSlot; a
// later one that names the same slot goes to ResolveSharedSlot, which gives one of the two a slot
// of its own.
void TFilespace::VerifyRegistrySlots(TRegistry *registry, double &Done)
{
    bool shut = false;
    try {
        registry->OpenRegistryFiles(shut);
        const int last = registry->GetLastPosition();
        // Stays null for the other registries, which switches off the removal of formatting below.
        auto *texts = registry->TheType == rtText ? dynamic_cast<TTextRegistry *>(registry) : nullptr;
        TProgressBox *box = VerificationBox();
        for (int p = 1; p <= last; ++p) {
            Done += 10;
            // The box is asked at every 5000th position: a registry of 12,000 members reports at
            // 5000 and 10,000, one of 4000 passes without a report.
            if (p % 5000 == 0 && box) {
                box->ShowDone(Done);
                box->Msg(QStringLiteral("Verifying ") + registry->RegistryName + QStringLiteral(" registry slots at ")
                         + FormatThousands(p) + QStringLiteral(" of ") + FormatThousands(last));
                if (box->Break()) {
                    // Leaves the loop and not the method, so that the registry files are still
                    // closed below.
                    QuitChecks = true;
                    break;
                }
            }
            TRegistryMemberRecord record = registry->ReadMemberRecord(p);
            if (record.TextPtr == 0)
                continue;
            // The marks are indexed by position - 1. The list may be empty or shorter than the
            // registry, and a position beyond its end counts as not marked.
            if (texts && size_t(p) <= FormattingMarks.size() && FormattingMarks[size_t(p) - 1]) {
                // Counted before MakeSimpleText, while the record still shows the old format.
                // Formats 2 and 4 both go to the HTML count.
                if (record.Format == 1)
                    ++DeformattedRTFs;
                else if (record.Format == 2 || record.Format == 4)
                    ++DeformattedHTMs;
                int at = p;
                ProgressOrInfo(QStringLiteral("Warning! Removing formatting from member #") + QString::number(p)
                               + u':' + Indent + QStringLiteral("Text: ") + registry->GetShortName(at) + Indent
                               + QStringLiteral("Format: ") + MemberFormatName(rtText, record.Format));
                texts->MakeSimpleText(p);
                // The record in hand dates from before the conversion. FileSlot decides by its
                // format and slot, so the stale copy could still claim a page.
                record = registry->ReadMemberRecord(p);
            }
            const int32_t slot = FileSlot(*registry, record);
            if (slot == 0)
                continue;
            // Such a number has no path, and a negative one would index outside the table. The
            // member is reported and left unchanged.
            if (slot < 0 || slot > MaxSlotWithPath) {
                ErrorMsg(QStringLiteral("Invalid filespace slot #") + QString::number(slot) + Indent
                         + registry->MemberStr(p));
                continue;
            }
            if (IsSlotUsed(slot))
                ResolveSharedSlot(registry, p, slot);
            else
                RecordSlot(registry, p, slot);
            // Usage is asked again because RecordSlot can decline a slot, as for a text whose page
            // is missing. A slot really taken must leave the free list, or it could be handed out
            // a second time.
            if (EmptySlots && EmptySlots->InQueue(slot) && IsSlotUsed(slot)) {
                ErrorMsg(QStringLiteral("Used slot placed on empty slot list #") + QString::number(slot) + Indent
                         + registry->MemberStr(p));
                EmptySlots->Remove(slot);
            }
        }
        registry->CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        // The failure ends here, with the files closed, so that the next registry is still
        // verified.
        registry->CloseRegistryFiles(shut);
        ErrorMsgExc(QStringLiteral("Error verifying slots in ") + registry->RegistryName + QStringLiteral(" registry"),
                    &e);
    }
}

// Looks up the member's files and sums them up in Use: 0 for none, 1 for primary storage, 2 for
// secondary storage only, 3 for both. ResolveSharedSlot compares these values. The lookup follows
// links, so a link whose target is gone counts as no file.
TSlotRecord TFilespace::MemberSlotRecord(TRegistry *registry, int position)
{
    TSlotRecord record;
    record.RType = uint8_t(registry->TheType);
    record.Position = position;
    TFileStatus status = fsNone;
    int at = position;
    const QString primary = registry->FileFromPosition(at, faPrimaryNOP, status);
    record.Use = status == fsExists ? 1 : 0;
    // Set back to the member, as the lookup takes the position by reference and can change it.
    at = position;
    const QString secondary = registry->FileFromPosition(at, faSecondary, status);
    // When both lookups give the same path there is just one file, and it must not be counted
    // twice.
    if (!SameTextAscii(secondary, primary) && status == fsExists) {
        if (record.Use == 1) {
            ProgressOrInfo(QStringLiteral("Warning! Primary storage file:") + Indent + primary + Indent
                           + QStringLiteral("occludes secondary storage file:") + Indent + secondary + Indent
                           + registry->MemberStr(position));
            record.Use = 3;
        } else {
            record.Use = 2;
        }
    }
    return record;
}

void TFilespace::RecordSlot(TRegistry *registry, int position, int slot)
{
    try {
        // Entries above the allocated slots are unused to IsSlotUsed whatever they hold, so
        // leftovers are wiped before this slot is entered.
        ClearSlotsAbove(slot);
        const TSlotRecord record = MemberSlotRecord(registry, position);
        if (record.Use == 0) {
            ErrorMsg(QStringLiteral("Slot files missing") + Indent + QStringLiteral("Slot=") + SlotToPath(slot) + Indent
                     + registry->MemberStr(position));
            // A text without its page becomes plain text and lets the slot
            // go; a member of another registry keeps its slot reserved, so
            // that no other file is given the slot it names.
            if (registry->TheType == rtText) {
                registry->SetFormat(position, 3);
                // The table entry stays empty. InspectFilespace will treat the slot as unused
                // unless another member claims it.
                return;
            }
        }
        CoverSlot(slot, true);
        SlotUseTable[size_t(slot) - 1] = record;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update slot array") + Indent + QStringLiteral("Position=")
                        + QString::number(position) + Indent + QStringLiteral("Slot=") + QString::number(slot),
                    &e);
    }
}

bool TFilespace::IsSlotUsed(int slot)
{
    if (slot == 0) {
        ErrorMsg(QStringLiteral("Cannot verify usership for Slot=0"));
        return false;
    }
    try {
        // Slots above the allocated ones count as unused.
        if (slot < 0 || slot > AllocatedSlots)
            return false;
        // The table can be shorter than the allocated range when the file space has grown since
        // InitSlotTable. The entries added here read as unused.
        CoverSlot(slot, false);
        // RType is the mark of use, not Use: a member whose files are missing is entered with Use
        // 0 and still holds its slot.
        return SlotUseTable[size_t(slot) - 1].RType != rtNone;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot test usership of slot #") + QString::number(slot), &e);
        return false;
    }
}

void TFilespace::CoverSlot(int slot, bool asError)
{
    if (slot <= 0 || size_t(slot) <= SlotUseTable.size())
        return;
    const QString text =
        QStringLiteral("Expanding slot use array to ") + QString::number(slot) + QStringLiteral(" positions");
    if (asError)
        ErrorMsg(text);
    else
        ProgressOrInfo(text);
    // Existing entries stay and the new ones are default, hence unused. The table only grows here:
    // a smaller slot number has returned above.
    SlotUseTable.resize(size_t(slot));
}

// Resets the entries from the first slot above the allocated ones up to the given slot, as far as
// the table reaches. With 100 slots allocated, a table of 120 and slot 130, the entries of slots
// 101 to 120 are cleared; for slot 90 the loop does nothing.
void TFilespace::ClearSlotsAbove(int slot)
{
    const size_t end = std::min(size_t(std::max(slot, 0)), SlotUseTable.size());
    for (size_t i = size_t(std::max(AllocatedSlots, 0)); i < end; ++i)
        SlotUseTable[i] = TSlotRecord();
}

// The member with the higher Use keeps the slot and the other is cloned elsewhere. On a tie the
// first one stays: an old 1 against a fresh 3 moves the old member, 2 against 2 moves the fresh
// one.
void TFilespace::ResolveSharedSlot(TRegistry *registry, int position, int slot)
{
    try {
        const TSlotRecord fresh = MemberSlotRecord(registry, position);
        // Taken by value: CloneSlot may enlarge the table, and a reference into it would then
        // dangle.
        const TSlotRecord old = SlotUseTable[size_t(slot) - 1];
        if (old.Use < fresh.Use) {
            // The member met first has fewer of its files: it moves.
            CloneSlot(slot, old, registry, position);
            // The table has one entry for each slot, so the member that stays takes it over; a
            // successful clone has entered the other under its new slot.
            SlotUseTable[size_t(slot) - 1] = fresh;
        } else {
            CloneSlot(slot, fresh, DB->RegistryFromRType(old.RType), old.Position);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error cloning a slot file ") + QString::number(slot), &e);
    }
}

// Moves the member of the record to a new slot. The copy is made and checked first, then the table
// is filled in, and the member's slot number is changed last. The kept member is passed for the
// message alone.
void TFilespace::CloneSlot(int slot, const TSlotRecord &record, TRegistry *keptRegistry, int kept)
{
    try {
        const int newSlot = AllocateFileSpaceSlot(true, true);
        if (newSlot <= 0)
            throw EWriteError(QStringLiteral("No new slot"));
        // The new slot may lie past the end of the table, which is written by index further down.
        CoverSlot(newSlot, false);
        TRegistry *registry = DB->RegistryFromRType(record.RType);
        // The member's own files: a link file is copied as the link it is.
        TFileStatus status = fsNone;
        int at = record.Position;
        QString primary = registry->StoredFileFromPosition(at, faPrimaryNOP, status);
        // The lookup returns the expected path also when no file is there, so only a status of
        // fsExists makes it something to copy.
        if (status != fsExists)
            primary.clear();
        at = record.Position;
        QString secondary = registry->StoredFileFromPosition(at, faSecondary, status);
        if (status != fsExists || SameTextAscii(secondary, primary))
            secondary.clear();
        const QString member = registry->MemberStr(record.Position);
        // Stays true when the member has no file at all: there is nothing to copy, and the member
        // still gets a slot of its own so that the sharing ends.
        bool copied = true;
        if (!primary.isEmpty()) {
            copied = CopyMemberFile(primary, newSlot);
            ProgressOrInfo(QStringLiteral("Duplicating file: ") + primary + Indent + QStringLiteral("Clone slot: #")
                           + QString::number(newSlot) + Indent + QStringLiteral("Original member: ")
                           + (keptRegistry ? keptRegistry->MemberStr(kept) : QString::number(kept)) + Indent
                           + QStringLiteral("Cloned member: ") + member);
        } else if (!secondary.isEmpty()) {
            copied = CopyMemberFile(secondary, newSlot);
            ProgressOrInfo(QStringLiteral("Copying file ") + secondary + Indent + QStringLiteral(" to slot #")
                           + QString::number(newSlot) + Indent + member);
        }
        if (!secondary.isEmpty())
            ProgressOrInfo(QStringLiteral("File ") + secondary + Indent
                           + QStringLiteral(" remains at duplicated filespace slot") + Indent + member);
        if (!copied) {
            // Without its copy the member stays where its file is.
            ErrorMsg(QStringLiteral("Cannot copy the file of a shared filespace slot #") + QString::number(slot)
                     + Indent + member + Indent + QStringLiteral("The member keeps the shared slot"));
            // The slot was allocated for this copy and is now given back, so that it is not lost
            // to later members.
            AddToEmptySlots(newSlot);
            return;
        }
        TSlotRecord moved = record;
        // The copy goes to primary storage, so a member that had only a secondary file, Use 2, is
        // entered with 1.
        moved.Use = 1;
        SlotUseTable[size_t(newSlot) - 1] = moved;
        // Changed last: a failed copy has returned above, and the member still points to the slot
        // where its file is.
        registry->SetSlot(record.Position, newSlot);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error duplicating slot #") + QString::number(slot), &e);
    }
}

// Copies a file, with the companion folder of an HTML page, to a slot and checks the outcome. The
// size must match, so a copy of 900 bytes from a file of 1000 counts as failed. CloneSlot and
// TRegistry::VerifySlot change a member's slot only after a true result.
bool TFilespace::CopyMemberFile(const QString &file, int slot)
{
    const QString target = GetFileSpaceFile(slot, SlotFileExtension(file), faPrimaryNOP);
    const int64_t size = QFileInfo(file).size();
    return CopyToFileSpaceSlot(file, slot) == slot && (!HTMLFilesFolderExists(file) || CopyHTMLFile(file, target))
           && QFileInfo(target).isFile() && QFileInfo(target).size() == size;
}

// Works through the slots that have no entry in the table: the deletion marker is removed, the
// slot is put on the free list, stray files are moved aside and a companion folder is deleted. It
// relies on a complete table, as a slot missing from it by mistake would lose its files.
void TFilespace::InspectFilespace(double &Done)
{
    try {
        ProgressOrInfo(QStringLiteral("Inspecting ") + QString::number(AllocatedSlots)
                       + QStringLiteral(" filespace slots"));
        TProgressBox *box = VerificationBox();
        int unused = 0;
        for (int slot = 1; slot <= AllocatedSlots; ++slot) {
            Done += 10;
            // Asked far more often than in the loop over records, since an unused slot costs
            // several disk lookups.
            if (slot % 50 == 0 && box) {
                box->ShowDone(Done);
                if (box->Break()) {
                    QuitChecks = true;
                    break;
                }
            }
            if (IsSlotUsed(slot))
                continue;
            const QString base = GetFileSpaceFile(slot, QString(), faPrimaryNOP);
            // The marker left by CreateDELFile has to go first, or the mask below would count it
            // as a stray file.
            const QString marker = FindFirstMatchPath(base + QStringLiteral(".del"));
            if (!marker.isEmpty())
                DeleteFileSafe(marker);
            if (EmptySlots && !EmptySlots->InQueue(slot))
                EmptySlots->Add(slot, NotUnique);
            ++unused;
            if (CountFiles(base + QStringLiteral(".*")) > 0)
                StoreUnusedFiles(base);
            // The mask above needs a dot after the base name, so the companion folder, the base
            // name followed by _files, is handled apart.
            const QString parts = ResolvePathCase(base + QStringLiteral("_files"));
            if (QFileInfo(parts).isDir())
                DeleteDirectoryTree(parts, false);
        }
        if (QuitChecks)
            return;
        if (unused > 0)
            InfoMsg(QStringLiteral("Unused filespace slot count: ") + QString::number(unused));
        const int listed = EmptySlots ? EmptySlots->Size : 0;
        if (listed != unused)
            ErrorMsg(QStringLiteral("Original empty slots file reports ") + QString::number(listed)
                     + QStringLiteral(" slots"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error inspecting filespace"), &e);
    }
}

// Checks the free list in both directions: first that vacant slots are on it, then that what is on
// it is really vacant. Entries that fail the second pass are dropped.
void TFilespace::CheckEmptySlots()
{
    if (QuitChecks || !EmptySlots)
        return;
    try {
        ProgressOrInfo(QStringLiteral("Checking for empty filespace slots"));
        for (int slot = 1; slot <= AllocatedSlots; ++slot)
            if (!IsSlotUsed(slot) && !EmptySlots->InQueue(slot)) {
                ErrorMsg(QStringLiteral("Vacant slot #") + QString::number(slot) + QStringLiteral(" reported as used")
                         + Indent + QStringLiteral("Path=") + SlotToPath(slot));
                EmptySlots->Add(slot, NotUnique);
            }
        ProgressOrInfo(QStringLiteral("Inspecting ") + QString::number(EmptySlots->Size)
                       + QStringLiteral(" empty filespace slot(s)"));
        int i = 1;
        while (i <= EmptySlots->Size) {
            const int slot = EmptySlots->GetItem(i);
            // An entry is dropped unless it proves good. The one case that keeps it is a vacant
            // slot in which no file is found.
            bool drop = true;
            if (slot == 0) {
                ErrorMsg(QStringLiteral("Slot=0 in the empty slots set at position #") + QString::number(i));
            } else if (slot < 0) {
                ErrorMsg(QStringLiteral("Slot=") + QString::number(slot)
                         + QStringLiteral(" in the empty slots set at position #") + QString::number(i));
            } else if (IsSlotUsed(slot)) {
                ErrorMsg(QStringLiteral("Slot #") + QString::number(slot) + QStringLiteral(" reported as unused")
                         + Indent + QStringLiteral("Path=") + SlotToPath(slot));
            } else {
                const QString file = FileFromSlot(slot, faFirst);
                // A slot where a file still lies stays off the list, so that a new member is not
                // given a slot with foreign content.
                drop = !file.isEmpty();
                if (drop)
                    ProgressOrInfo(QStringLiteral("Warning! Files found at the unused Slot #") + QString::number(slot)
                                   + Indent + QStringLiteral("File=") + file);
            }
            // Removing an entry moves the next one to the same place, so i stays. In the list 5,
            // 9, 12 with 9 dropped at position 2, the next round reads 12 at position 2.
            if (drop)
                EmptySlots->RemoveAt(i);
            else
                ++i;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error checking the empty filespace slots"), &e);
    }
}
