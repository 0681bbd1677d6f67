// Adding members by name into reused or appended positions, padding with
// empty records, and deleting members.
#include "registries/Registry.h"

#include "core/numeric/HugeArray.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "database/elements/ElementEnums.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"
#include "registries/lexicon/Lexicon.h"

#include <algorithm>

// ---- Adding ----

int TRegistry::AddMemberWithUser(const QString &name, int element)
{
    if (name.isEmpty())
        return 0;
    try {
        // AddIndexUser and AddNewMember report an error in any other subset, so this comes first.
        SetSubset(0);
        bool shut = false;
        OpenRegistryFiles(shut);
        int index = 0;
        // While FBulkHolds is above 0 the name goes to the waiting batch. Otherwise FindIndex
        // searches the order: a hit only gains a user, a miss leaves the index at which
        // AddNewMember inserts.
        const int position = FBulkHolds > 0 ? AddMemberInBatch(name, element)
                             : FindIndex(name, index) ? AddIndexUser(index, element)
                                                      : AddNewMember(index, name, element);
        CloseRegistryFiles(shut);
        return position;
    } catch (const std::exception &) {
        RegistryError(QStringLiteral("Cannot add item ") + name);
        return 0;
    }
}

int TRegistry::AddIndexUser(int index, int element)
{
    if (SubsetNo != 0)
        ErrorMsg(QStringLiteral("SubsetNo<>0 at AddIndexUser"));
    if (!Members)
        return 0;
    int position = Members->GetItem(index);
    // Kept before AddPositionUser gets position as a variable, so the return value is the order's
    // own entry.
    const int result = position;
    if (element != 0)
        AddPositionUser(position, element);
    return result;
}

int TRegistry::AddNewMember(int index, const QString &name, int user)
{
    if (name.isEmpty())
        return 0;
    if (SubsetNo != 0)
        ErrorMsg(QStringLiteral("SubsetNo<>0 at AddItem"));
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        if (!Members)
            throw Exception(QStringLiteral("No member order loaded"));
        int &size = RegistrySize[SubsetNo];
        // Clamped against the count before the insertion: with 5 members, index 0 becomes 1 and
        // index 9 becomes 6, one past the end. Insert then raises size through the reference.
        index = std::clamp(index, 1, size + 1);
        Members->Insert(index, 1, size);
        // The order counts the new member already.
        const int position = NewMemberPosition(SubsetNo == 0 ? size - 1 : -1);
        Members->SetItem(index, position);
        WriteNewMember(position, name, user);
        CloseRegistryFiles(shut);
        if (TLexiconRegistry *lexicon = TextLexicon())
            lexicon->AddToLexicon(name, position);
        return position;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot add new registry member"), &e);
        return 0;
    }
}

int TRegistry::NewMemberPosition(int members)
{
    // LastPosition can only rise here: at 40, a reused position 12 leaves it alone and an appended
    // 41 raises it.
    const int position = GetNewPosition(members);
    if (position > LastPosition)
        LastPosition = position;
    return position;
}

void TRegistry::WriteNewMember(int position, const QString &name, int user)
{
    // A reused position may still have the users file of the member that
    // had it before.
    DeleteUsersFile(position);
    TRegistryMemberRecord record;
    if (TheType == rtText)
        record.Format = 3;
    // TextPtr is one past the size from RtxSize, so a member written at size 0 gets 1 and not 0,
    // which GetNewPosition takes as one sign of a free record.
    record.TextPtr = int32_t(RtxSize() + 1);
    WriteMemberName(position, record, name);
    WriteMemberRecord(position, record);
    if (user != 0) {
        int at = position;
        AddPositionUser(at, user);
    }
}

namespace {

// The members that wait at most before they join the order: they keep the
// memory of a long pass small, and each merge costs one pass over the order.
constexpr size_t MaxWaitingMembers = size_t(1) << 16;

} // namespace

int TRegistry::AddMemberInBatch(const QString &name, int element)
{
    // The limit is 65536: with that many waiting, the next call merges them first, and a new
    // member then starts a fresh batch.
    if (FPending.size() >= MaxWaitingMembers)
        MergePendingMembers();
    QString word = name;
    CleanRegistryText(word);
    // A name added earlier in the same batch is not in the order yet, so the search below would
    // miss it and a second member would be written; this map catches it.
    if (const auto waiting = FPendingByName.constFind(word); waiting != FPendingByName.cend()) {
        int at = waiting.value();
        if (element != 0)
            AddPositionUser(at, element);
        return waiting.value();
    }
    THugeArray *order = MembersArray[0].get();
    if (!order)
        throw Exception(QStringLiteral("No member order loaded"));
    // RegistrySize[0] counts the waiting members, but the order does not hold them yet. With 100
    // in the order and 3 waiting, the size is 103 and the search must stop at 100.
    const int n = FPending.empty() ? RegistrySize[0] : FPendingBase;
    // The order as it was before the waiting members, read without bringing
    // them in.
    const auto at = [order](int k) { return order->ArrayData[size_t(k) - 1]; };
    int index = 0;
    if (Bisect(word, n, at, index)) {
        int position = at(index);
        const int found = position;
        if (element != 0)
            AddPositionUser(position, element);
        return found;
    }
    // The order counts every member written, the waiting ones too.
    const int position = NewMemberPosition(RegistrySize[0]);
    // The member joins the waiting ones as soon as its record is written, so
    // that a checkpoint (HeldFiles.h) saves the order with exactly the
    // members whose records it writes back: one on the way (before any
    // write, so none of this member) may bring the waiting members in, which
    // moves the insertion point.
    const uint64_t changes = order->Changes;
    WriteNewMember(position, name, 0);
    // A different Changes value means the order was altered during the write, so index may be
    // stale. The result of this second search is dropped because the word is already known to be
    // new.
    if (order->Changes != changes)
        Bisect(word, FPending.empty() ? RegistrySize[0] : FPendingBase, at, index);
    // The first waiting member fixes the base size, before the increment below counts it, and sets
    // the hook that merges the batch when the order is next used.
    if (FPending.empty()) {
        FPendingBase = RegistrySize[0];
        order->BeforeUse = [this] { MergePendingMembers(); };
    }
    // index is a place in the order without the batch, so two waiting members may carry the same
    // one.
    FPending.push_back({index, position, word});
    FPendingByName.insert(word, position);
    ++RegistrySize[0];
    if (element != 0) {
        int place = position;
        AddPositionUser(place, element);
    }
    if (TLexiconRegistry *lexicon = TextLexicon())
        lexicon->AddToLexicon(name, position);
    return position;
}

int TRegistry::GetNewPosition(int members)
{
    // Appending goes past every record the registry has known, even when the
    // file lost some: never onto the position of a live member.
    int n = 0;
    try {
        n = int(GetLastPosition());
        if (n == 0 && LastPosition == 0)
            return 1;
        // In this mode positions are appended, not reused, and no random number is drawn.
        if (RecovRegistry)
            return std::max(n, int(LastPosition)) + 1;
        // With a member in every record there is no free one to find; the
        // probes still draw their numbers, so that what is drawn after them
        // stays the same.
        const bool free = members < 0 || members < n;
        // Up to ten random records are tried in place of a full scan, so a free one can be missed
        // and the position appended. With n at 100 and Random() giving 0.25, 24.75 rounds to 25
        // and p is 26.
        for (int probe = 0; probe < 10 && n > 0; ++probe) {
            const int p = int(Round(Random() * (n - 1))) + 1;
            if (!free)
                continue;
            const TRegistryMemberRecord record = ReadMemberRecord(p);
            // All three must be 0. A record deleted while it had users can keep a Slot other than
            // 0, see DeleteSubsetMember, and such a position is not handed out again.
            if (record.TextPtr == 0 && record.RedirectPtr == 0 && record.Slot == 0)
                return p;
        }
        return std::max(n, int(LastPosition)) + 1;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot allocate new registry position"), &e);
        return std::max(n, int(LastPosition)) + 1;
    }
}

int TRegistry::AddUniqueMember(QString &name)
{
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        MakeUnique(name);
        const int position = AddMember(name);
        CloseRegistryFiles(shut);
        return position;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot add unique registry member"), &e);
        return 0;
    }
}

int TRegistry::AddDeletedMember()
{
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        const int n = GetLastPosition();
        WriteMemberRecord(n + 1, TRegistryMemberRecord());
        // Read back through GetLastPosition, not set to n + 1, so FillEmpty can tell when the
        // write added nothing.
        LastPosition = GetLastPosition();
        CloseRegistryFiles(shut);
        return LastPosition;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot add empty registry member"), &e);
        return 0;
    }
}

bool TRegistry::FillEmpty(int upTo)
{
    if (LastPosition >= upTo)
        return true;
    bool result = false;
    std::unique_ptr<TProgressBox> box;
    SetWaitCursor();
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        const int missing = upTo - LastPosition;
        if (missing > 50) {
            box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
            box->Show(QStringLiteral("Filling out the registry"), missing);
        }
        int added = 0;
        while (LastPosition < upTo) {
            const int before = LastPosition;
            AddDeletedMember();
            // AddDeletedMember catches its own errors, so a position that has not risen is the
            // sign of failure here; without this test the loop could run for ever.
            if (LastPosition <= before)
                throw EWriteError(QStringLiteral("No record added"));
            if (box && ++added % 10 == 0)
                box->ShowDone(added);
        }
        result = LastPosition == upTo;
        box.reset();
        CloseRegistryFiles(shut);
    } catch (const std::exception &) {
        box.reset();
        ErrorMsg(QStringLiteral("Cannot fill out translation registry up to position ") + QString::number(upTo));
        result = false;
    }
    RestoreCursor();
    return result;
}

// ---- Deleting ----

bool TRegistry::DeleteMember(int position, bool confirm)
{
    if (CheckPosition(position))
        return false;
    // A member that is gone already is not deleted again.
    int end = position;
    // The call is made for end, which a redirect can change; position itself stays as asked for
    // the calls below.
    IsRedirected(end);
    if (IsDeleted(end))
        return false;
    // The users of concepts, links and templates let go of them first.
    if (FOwner) {
        switch (TheType) {
        case rtConcept:
            FOwner->RemoveConceptLinks(position);
            break;
        case rtLink:
            FOwner->RemoveLinkLinks(position);
            break;
        case rtTemplate:
            FOwner->RemoveTemplateUsership(position, false);
            break;
        default:
            break;
        }
        // Letting go of the users may already have deleted the member, which counts as success and
        // needs no second pass.
        if (IsDeleted(end))
            return true;
    }
    const TSubsetNo remembered = SubsetNo;
    // DeleteSubsetMember uses the current Members and SubsetNo, so subset 0 must be selected
    // first; the caller's subset is put back after it.
    SetSubset(0);
    DeleteSubsetMember(0, position, confirm);
    SetSubset(remembered);
    return IsDeleted(end);
}

void TRegistry::DeleteSubsetMember(TSubsetNo subset, int position, bool confirm)
{
    if (TheType == rtLexicon)
        confirm = false;
    const int asked = position;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        // Read while the text still exists: it is blanked below, and the lexicon needs the name at
        // the end.
        const QString name = GetName(position);
        TRegistryMemberRecord record = ReadMemberRecord(position);
        if (confirm && record.UserCount > 0
            && AskYesNo(QStringLiteral("Deleted member has ") + QString::number(record.UserCount)
                        + QStringLiteral(" user(s)\r\nMember=") + OneLineText(name)
                        + QStringLiteral("\r\nDelete anyway?"))
                   != mrYes) {
            CloseRegistryFiles(shut);
            return;
        }
        // This comes before the order or the record is changed here, so a refusal skips both
        // steps.
        if (!DeleteMemberFiles(position, record)) {
            CloseRegistryFiles(shut);
            return;
        }
        // A member absent from the order is reported, yet the deletion goes on and its record is
        // still cleared.
        const int index = GetIndex(position);
        if (index == 0)
            RegistryError(QStringLiteral("Cannot find deleted member in the registry index: ") + MemberStr(position));
        else
            Members->Delete(index, RegistrySize[SubsetNo]);
        // With users left, Slot is kept and, when not 0, stops GetNewPosition from giving the
        // position to another member.
        if (record.UserCount <= 0)
            record.Slot = 0;
        // TextPtr and TextLen locate the text to blank, so the pointer is cleared only after this.
        BlankMemberText(record.TextPtr, record.TextLen);
        record.TextPtr = 0;
        record.Format = 0;
        record.SlotData = 0;
        if (position != asked)
            RegistryError(QStringLiteral("Deleted member position mismatch:\r\n   Original position: ")
                          + QString::number(asked) + QStringLiteral("\r\n   Deleted position: ")
                          + QString::number(position));
        WriteMemberRecord(position, record);
        if (TheType == rtText) {
            DeleteTranslation(position);
            if (TLexiconRegistry *lexicon = TextLexicon())
                lexicon->RemoveFromLexicon(name, position);
        }
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot delete registry member #") + QString::number(asked), &e);
    }
}

void TRegistry::DeleteTranslation(int position)
{
    TRegistry *translation = FOwner ? FOwner->TranslationRegistry : nullptr;
    // The translation is looked up under the same position as the text; one past its end or
    // deleted already needs nothing.
    if (!translation || position > translation->LastPosition || translation->IsDeleted(position))
        return;
    translation->DeleteMember(position, false);
}

void TRegistry::RegistrationWarning(int position, const QString &name, int element)
{
    QString text = QStringLiteral("Unregistered user of ") + RegistryName + QStringLiteral(" registry member:");
    if (position != 0)
        text += QStringLiteral("\r\n") + MemberStr(position);
    else if (!name.isEmpty())
        text += QStringLiteral("\r\n") + name;
    QString user;
    // What element means depends on the type: a position in the text registry for rtLexicon, a
    // bare number for the two phonetic types, and otherwise whatever ElementDescription describes.
    if (TheType == rtLexicon) {
        TRegistry *texts = FOwner ? FOwner->TextRegistry : nullptr;
        int at = element;
        user = QStringLiteral("Using Text: ") + (texts ? texts->GetShortName(at) : QString());
    } else if (TheType == rtPhonetic1 || TheType == rtPhonetic2) {
        user = QStringLiteral("Using Twin #") + QString::number(element);
    } else {
        user = ElementDescription(element);
    }
    ErrorMsg(text + QStringLiteral("\r\n") + user);
}

