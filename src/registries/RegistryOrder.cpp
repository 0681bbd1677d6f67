// The name order and the subsets of a registry: index arrays and their
// files, lookups by bisection, unique names and the rebuilding of the order.
#include "registries/Registry.h"

#include "components/TranslationEditor.h"
#include "core/files/Files.h"
#include "core/numeric/HugeArray.h"
#include "core/dialogs/InputDialogs.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/RandomNumbers.h"
#include "database/Database.h"
#include "database/TypedFile.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// Name order: upper-cased forms first; names equal that way but not
// identical by their own code units, descending (apple, Apple, APPLE).
int CompareNames(const QString &a, const QString &aUpper, const QString &b, const QString &bUpper)
{
    const int upper = aUpper.compare(bUpper);
    if (upper != 0)
        return upper;
    // Lower-case letters have the higher codes, so the negated comparison puts them first: 'a'
    // (97) against 'A' (65) compares positive and becomes negative. Only identical names give 0.
    return -a.compare(b);
}

// The same order without the upper-cased forms at hand: the letters of ASCII
// are compared as they come, and only a name with another character before
// the first difference is upper-cased whole (its letters may upper-case to
// ASCII or to more than one letter).
int CompareNames(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *x = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *y = reinterpret_cast<const char16_t *>(b.constData());
    // Folding goes up, not down, since the direction decides where the characters between 'Z' (90)
    // and 'a' (97) sort: '_' is 95 and so comes after the letters, as it does in the upper-cased
    // forms.
    const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c; };
    for (qsizetype i = 0; i < n; ++i) {
        // This test comes before the letters are compared, so that a wider character is left to
        // the full comparison. With straße and STRASSE it fires at the fifth character; both
        // upper-case to STRASSE, and then 's' (115) against 'S' (83) puts straße first.
        if (x[i] >= 0x80 || y[i] >= 0x80)
            return CompareNames(a, a.toUpper(), b, b.toUpper());
        const char16_t p = upper(x[i]), q = upper(y[i]);
        if (p != q)
            return p < q ? -1 : 1;
    }
    // One name begins the other: the longer one's upper-cased form is longer.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // The tie is broken as in the other overload. The two have to agree, since Reindex sorts with
    // one and Bisect searches with the other.
    return -a.compare(b);
}

} // namespace

// ---- Subsets ----

QString TRegistry::GetSubsetFileName(int No) const
{
    if (No == 0)
        return GetRegistryFileName() + QStringLiteral(".ptr");
    return GetRegistryFileName() + QStringLiteral(".su") + QString::number(No);
}

void TRegistry::SetSubset(TSubsetNo No)
{
    if (No == SubsetNo && Loaded[No])
        return;
    try {
        if (No >= RegistrySubsets)
            throw ERangeError(QStringLiteral("No such subset"));
        if (No != 0)
            HideTranslationEditor();
        SubsetNo = No;
        LoadMembers(No);
        // Members doesn't own the array, MembersArray does: whoever resets that entry must also
        // see to Members, as FreeMembers does.
        Members = MembersArray[No].get();
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error setting registry subset #") + QString::number(No), &e);
    }
}

// Reads a subset's index file into memory once; later calls return at the flag. A file that
// doesn't exist gives an empty array of size 0 that still counts as loaded.
void TRegistry::LoadMembers(int No)
{
    if (Loaded[No])
        return;
    if (No == 0)
        MergePendingMembers();
    try {
        // Built apart and moved into MembersArray at the end, so that an exception while reading
        // leaves the entry and its Loaded flag as they were.
        auto array = std::make_unique<THugeArray>();
        // Read only: a registry that is only read needs no writable files.
        QFile file(ResolvePathCase(GetSubsetFileName(No)));
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly))
                throw EFOpenError(QStringLiteral("Cannot open ") + file.fileName());
            const QByteArray bytes = file.readAll();
            // Four little-endian bytes make one member position; a shorter rest is dropped, so 10
            // bytes give 2 entries.
            array->ArrayData.resize(size_t(bytes.size() / 4));
            for (size_t i = 0; i < array->ArrayData.size(); ++i)
                array->ArrayData[i] = GetLE<int32_t>(bytes.constData() + 4 * i);
        }
        RegistrySize[No] = array->ArraySize();
        array->modified = false;
        MembersArray[No] = std::move(array);
        Loaded[No] = true;
    } catch (const std::exception &e) {
        FatalError(QStringLiteral("Cannot load registry members"), &e);
    }
}

void TRegistry::SaveMembers(int No)
{
    if (!SaveRegistrySubsets || !Loaded[No] || !MembersArray[No])
        return;
    try {
        // The size goes along because the array can be longer than its used part:
        // MergePendingMembers fills the allocation up with zeros.
        MembersArray[No]->SaveArray(GetSubsetFileName(No), RegistrySize[No]);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error saving registry members"), &e);
    }
}

void TRegistry::SaveNameOrder()
{
    MergePendingMembers();
    if (SaveRegistrySubsets && Loaded[0] && MembersArray[0])
        MembersArray[0]->SaveArray(GetSubsetFileName(0), RegistrySize[0]);
}

void TRegistry::SaveAllMembers()
{
    for (int No = 0; No < RegistrySubsets; ++No)
        SaveMembers(No);
}

// Drops a subset's array from memory without saving it. RegistrySize[No] keeps its old value until
// the next load.
void TRegistry::FreeMembers(int No)
{
    // The pending members hold insertion points into this array. Merging empties their list, so
    // none is left over to be applied to an array loaded later.
    if (No == 0)
        MergePendingMembers();
    if (Members && Members == MembersArray[No].get())
        Members = nullptr;
    MembersArray[No].reset();
    Loaded[No] = false;
}

void TRegistry::FreeAllMembers(bool WithFirst)
{
    try {
        for (int No = WithFirst ? 0 : 1; No < RegistrySubsets; ++No)
            FreeMembers(No);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error releasing member arrays"), &e);
    }
}

void TRegistry::ReloadMembers(int TheSubset)
{
    FreeMembers(TheSubset);
    SubsetNo = 255;
    SetSubset(TSubsetNo(TheSubset));
}

bool TRegistry::GetNextSubset(TSubsetNo &NewSubset)
{
    NewSubset = SubsetNo;
    if (SubsetNo >= RegistrySubsets - 1) {
        InfoMsg(QStringLiteral("Last registry subset in use"));
        return false;
    }
    NewSubset = TSubsetNo(SubsetNo + 1);
    return true;
}

// Removes one numbered subset and closes the gap: the higher ones move down by one, with their
// files and their loaded arrays. Subset 0, the name order, is refused.
void TRegistry::DeleteSubset(int No)
{
    if (No <= 0 || No >= RegistrySubsets) {
        ErrorMsg(QStringLiteral("Cannot delete registry subset #") + QString::number(No));
        return;
    }
    try {
        CloseRegistryFiles(true);
        // Each round empties slot i and fills it from slot i + 1, so the loop has to run upwards.
        // Deleting subset 2 turns .su3 into .su2, then .su4 into .su3, and the last slot ends up
        // empty.
        for (int i = No; i < RegistrySubsets; ++i) {
            if (Loaded[i])
                FreeMembers(i);
            RegistrySize[i] = 0;
            const QString file = ResolvePathCase(GetSubsetFileName(i));
            if (QFile::exists(file))
                DeleteFileSafe(file);
            if (i == RegistrySubsets - 1)
                break;
            const QString next = ResolvePathCase(GetSubsetFileName(i + 1));
            if (QFile::exists(next))
                QFile::rename(next, GetSubsetFileName(i));
            // An array in memory moves with its unsaved changes and keeps its address. A subset
            // that isn't loaded only has its file renamed and gets its size at the next load.
            if (Loaded[i + 1]) {
                MembersArray[i] = std::move(MembersArray[i + 1]);
                RegistrySize[i] = RegistrySize[i + 1];
                RegistrySize[i + 1] = 0;
                Loaded[i] = true;
                Loaded[i + 1] = false;
            }
        }
        // A current subset that moved is current again under its new number.
        if (SubsetNo >= No && SubsetNo < RegistrySubsets) {
            const TSubsetNo current = SubsetNo == No ? 0 : TSubsetNo(SubsetNo - 1);
            SubsetNo = 255;
            SetSubset(current);
        }
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot delete registry subset #") + QString::number(No), &e);
    }
}

// ---- Index and position ----

int TRegistry::GetPosition(int index)
{
    try {
        if (index < 1) {
            InfoMsg(QStringLiteral("Registry.GetPosition(index) for index<1"));
            return 0;
        }
        const int size = SubsetNo < RegistrySubsets ? RegistrySize[SubsetNo] : 0;
        if (index <= size && Members)
            return Members->GetItem(index);
        // One past the end is what a search gives for a name that sorts behind all others, so it
        // yields 0 without a message; larger indexes are reported.
        if (index == size + 1)
            return 0;
        ErrorMsg(QStringLiteral("Registry.GetPosition(index) for index>RegistrySize"));
        return 0;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error accessing registry memory"), &e);
        return 0;
    }
}

int TRegistry::GetIndex(int position)
{
    if (position <= 0 || !Members || SubsetNo >= RegistrySubsets)
        return 0;
    try {
        return Members->Locate(position, RegistrySize[SubsetNo]);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error computing registry member index"), &e);
        return 0;
    }
}

// ---- Lookups ----

bool TRegistry::FindIndexExt(const QString &name, int &index)
{
    QString word = name;
    try {
        CleanRegistryText(word);
        bool shut = false;
        OpenRegistryFiles(shut);
        const int n = SubsetNo < RegistrySubsets ? RegistrySize[SubsetNo] : 0;
        const bool found = Bisect(word, n, [this](int k) { return GetPosition(k); }, index);
        CloseRegistryFiles(shut);
        return found;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot find registry member index for:") + word, &e);
        return false;
    }
}

// Searches entries 1 to n, which must be sorted by CompareNames, for the identical word; a name
// that differs only in case is a miss. On a miss, index is the place to insert the word, from 1 to
// n + 1. With n = 0 the loop doesn't run and index is 1.
bool TRegistry::Bisect(const QString &word, int n, const std::function<int(int)> &at, int &index)
{
    int lo = 1, hi = n, mid = (lo + hi) / 2, last = 0, order = 0;
    QString scratch;
    while (lo <= mid && mid <= hi) {
        const QString &probe = ProbeName(at(mid), scratch);
        last = mid;
        if (word == probe) {
            index = mid;
            return true;
        }
        order = CompareNames(word, probe);
        // The bounds move to mid itself and step past it only when they already stand there, so an
        // entry can be probed twice. Looking for D in A, C, E: mid 2 (C) sets lo to 2, mid 2 again
        // sets lo to 3, mid 3 (E) sets hi to 2, and the loop ends.
        if (order < 0)
            hi = hi > mid ? mid : hi - 1;
        else
            lo = lo < mid ? mid : lo + 1;
        mid = (lo + hi) / 2;
    }
    // The last probe lies next to the gap: D came before entry 3, so index is 3, while F comes
    // after it and gets 4.
    index = last == 0 ? 1 : order < 0 ? last : last + 1;
    return false;
}

// Returns a reference into the cache or to scratch. It holds only until the next call, which may
// add to the cache or overwrite scratch.
const QString &TRegistry::ProbeName(int position, QString &scratch)
{
    if (FBulkHolds > 0)
        if (const auto known = FNameCache.constFind(position); known != FNameCache.cend())
            return *known;
    int at = position;
    scratch = GetName(at);
    // A redirected member's name is its target's, which may change apart
    // from its own record: only members named by their own record are
    // remembered. Once the cache is full it keeps what it has: the probes
    // that every lookup makes first, near the middle of the order, came
    // first.
    if (FBulkHolds > 0 && at == position && FNameCache.size() < MaxRememberedNames)
        return *FNameCache.insert(position, scratch);
    return scratch;
}

// ---- Bulk passes ----

void TRegistry::HoldForBulkPass()
{
    // Holds nest: only the first one sets the pass up, and each needs its own ReleaseBulkPass.
    if (FBulkHolds++ > 0)
        return;
    SetSubset(0);
    OpenRegistryFiles(FBulkShut);
    // Held in the order in which they are written back together: the names
    // and the user chains before the member records that point into them.
    for (TTypedFile *file : {FTextFile.get(), FListFile.get(), FMemFile.get()})
        if (file && file->IsOpen())
            file->Hold();
    // The users files there are: the pass asks for them with each new user.
    FUsersFiles.clear();
    const QString folder = ResolvePathCase(GetRegistryFileName() + QStringLiteral("_users"));
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        bool number = false;
        // The file 12.sub stands for position 12; 12.old.sub is passed over, as its complete base
        // name 12.old isn't a number.
        const int position = QFileInfo(name).completeBaseName().toInt(&number);
        if (number && QFileInfo(name).suffix().compare(QLatin1String("sub"), Qt::CaseInsensitive) == 0)
            FUsersFiles.insert(position);
    }
}

void TRegistry::ReleaseBulkPass()
{
    if (FBulkHolds == 0 || --FBulkHolds > 0)
        return;
    try {
        // The merge comes first, so that no member is still waiting when the write-back starts.
        // With nothing pending it returns before it clears the name cache, hence the separate
        // clearing.
        MergePendingMembers();
        FNameCache.clear();
        WriteBackBulkPass();
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot write registry files\r\n") + GetRegistryFileName(), &e);
    }
    // What could not be written goes with the pages.
    for (TTypedFile *file : {FTextFile.get(), FListFile.get(), FMemFile.get()}) {
        // Each file has its own handler, so that a failure on one still lets the others be
        // released.
        try {
            if (file && file->IsOpen())
                file->Release();
        } catch (const std::exception &e) {
            RegistryError(QStringLiteral("Cannot write registry files\r\n") + GetRegistryFileName(), &e);
        }
    }
    FHeldUsers.clear();
    FHeldUserCount = 0;
    FUsersFiles.clear();
    CloseRegistryFiles(FBulkShut);
    FBulkShut = false;
}

// Gives up what the pass has changed and reloads the name order from disk. FBulkHolds isn't
// touched: the pass stays open and still has to be ended with ReleaseBulkPass.
void TRegistry::AbandonBulkPass()
{
    if (FBulkHolds == 0)
        return;
    FHeldUsers.clear();
    FHeldUserCount = 0;
    // The users files as the disk holds them.
    FUsersFiles.clear();
    const QString folder = ResolvePathCase(GetRegistryFileName() + QStringLiteral("_users"));
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        bool number = false;
        const int position = QFileInfo(name).completeBaseName().toInt(&number);
        if (number && QFileInfo(name).suffix().compare(QLatin1String("sub"), Qt::CaseInsensitive) == 0)
            FUsersFiles.insert(position);
    }
    if (THugeArray *order = MembersArray[0].get())
        order->BeforeUse = nullptr;
    // The pending members are dropped, not merged. The list has to be empty before SetSubset(0)
    // below, since LoadMembers(0) merges whatever still waits.
    FPending.clear();
    FPendingByName.clear();
    FNameCache.clear();
    for (TTypedFile *file : {FTextFile.get(), FListFile.get(), FMemFile.get()})
        if (file && file->IsOpen())
            file->Abandon();
    // The name order as it was last saved.
    const TSubsetNo subset = SubsetNo;
    Loaded[0] = false;
    MembersArray[0].reset();
    Members = nullptr;
    SubsetNo = 255;
    SetSubset(0);
    SetSubset(subset);
    LastPosition = GetLastPosition();
}

// Works the members waiting in FPending into the name order in a single pass instead of one
// insertion each. RegistrySize[0] isn't changed here.
void TRegistry::MergePendingMembers()
{
    THugeArray *order = MembersArray[0].get();
    if (order)
        order->BeforeUse = nullptr;
    if (FPending.empty())
        return;
    std::vector<TPendingMember> pending;
    pending.swap(FPending);
    FPendingByName.clear();
    // The order changes: the names near its middle are others now.
    FNameCache.clear();
    if (!order)
        return;
    // Members that wait at one insertion point go in name order.
    std::stable_sort(pending.begin(), pending.end(), [](const TPendingMember &a, const TPendingMember &b) {
        return a.At != b.At ? a.At < b.At : CompareNames(a.Name, b.Name) < 0;
    });
    // A member's At is an index into the order of base entries, as it was before any waiting
    // member went in.
    const int base = FPendingBase;
    const size_t size = size_t(base) + pending.size();
    // The allocation grows by blocks, as insertions one by one grow it.
    size_t allocation = order->ArrayData.size();
    while (allocation < size)
        allocation += THugeArray::GrowthBlock;
    TNumberBlock merged;
    merged.reserve(allocation);
    auto next = pending.cbegin();
    // Before old entry k go the waiting members whose At is at most k; round base + 1 takes those
    // behind the last entry. With the order 10, 20, 30 and the positions 40 at 2 and 41 at 4, the
    // result is 10, 40, 20, 30, 41.
    for (int k = 1; k <= base + 1; ++k) {
        for (; next != pending.cend() && next->At <= k; ++next)
            merged.push_back(next->Position);
        if (k <= base)
            merged.push_back(order->ArrayData[size_t(k) - 1]);
    }
    for (; next != pending.cend(); ++next)
        merged.push_back(next->Position);
    merged.resize(allocation, 0);
    order->ArrayData = std::move(merged);
    order->modified = true;
    ++order->Changes;
    // The next members wait in the same room.
    pending.clear();
    FPending.swap(pending);
}

bool TRegistry::FindIndex(const QString &name, int &index)
{
    const TSubsetNo remembered = SubsetNo;
    const bool top = InTopSubset();
    bool found = false;
    try {
        if (top)
            SetSubset(0);
        if (SubsetNo >= RegistrySubsets || RegistrySize[SubsetNo] == 0) {
            // An empty subset needs no search: the first member would go in at 1.
            index = 1;
        } else {
            bool shut = false;
            OpenRegistryFiles(shut);
            found = FindIndexExt(name, index);
            CloseRegistryFiles(shut);
        }
        if (top)
            SetSubset(remembered);
        return found;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot proceed with registry search"), &e);
        return false;
    }
}

bool TRegistry::FindPosition(const QString &name, int &position)
{
    position = 0;
    bool found = false;
    const TSubsetNo remembered = SubsetNo;
    const bool top = InTopSubset();
    try {
        if (top)
            SetSubset(0);
        if (SubsetNo < RegistrySubsets && RegistrySize[SubsetNo] > 0) {
            int index = 0;
            found = FindIndex(name, index);
            // The index counts within the subset it was found in, so this has to run before the
            // subset is switched back. On a miss it gives the member at the insertion point, or 0
            // behind the last one, so callers must go by the return value.
            position = GetPosition(index);
        }
        if (top)
            SetSubset(remembered);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching for a registry member position"), &e);
    }
    return found;
}

bool TRegistry::MakeUnique(QString &name)
{
    UseTopSubset = true;
    CleanRegistryText(name);
    bool changed = false;
    int index = 0;
    while (FindIndex(name, index)) {
        // The argument is 126 - 33 + 1 = 94, the number of printable ASCII characters from '!' to
        // '~', without the space. One character is added per round until the lookup fails.
        name += QChar(u'!' + RandomInt(u'~' - u'!' + 1));
        changed = true;
    }
    UseTopSubset = false;
    return changed;
}

// Returns false only when the prompt is turned down. A name typed there is still cleaned and, if
// taken, extended by MakeUnique, so it can differ from what was entered.
bool TRegistry::GetUniqueName(QString &name, bool query)
{
    CleanRegistryText(name);
    // An import names its members itself.
    if (query && ConfirmationsOn && !ImportingText
        && !InputTextDefault(QStringLiteral("New registry member name"), QStringLiteral("Unique name:"), name))
        return false;
    MakeUnique(name);
    return true;
}

// ---- Rebuilding the name order ----

bool TRegistry::NameOrderAgrees()
{
    const TSubsetNo remembered = SubsetNo;
    bool shut = false;
    try {
        MergePendingMembers();
        SetSubset(0);
        OpenRegistryFiles(shut);
        const QByteArray mem = FMemFile->ReadRecords(0, LastPosition);
        std::vector<int32_t> live;
        for (qsizetype at = 0; at + RegistryMemberRecordSize <= mem.size(); at += RegistryMemberRecordSize) {
            const TRegistryMemberRecord record = MemberRecordFromBytes(mem.mid(at, RegistryMemberRecordSize));
            if (record.TextPtr != 0 && record.Redirect == redNone)
                live.push_back(int32_t(at / RegistryMemberRecordSize + 1));
        }
        std::vector<int32_t> listed;
        if (Members)
            listed.assign(Members->ArrayData.begin(),
                          Members->ArrayData.begin() + std::min<qsizetype>(RegistrySize[0], Members->ArraySize()));
        std::sort(listed.begin(), listed.end());
        CloseRegistryFiles(shut);
        SetSubset(remembered);
        // Both lists are ascending, live because its records were read by position. So membership
        // is compared, not the sequence: 3, 1, 2 agrees with the members 1, 2, 3, while a missing,
        // extra or doubled entry doesn't.
        return listed == live;
    } catch (const std::exception &e) {
        CloseRegistryFiles(shut);
        RegistryError(QStringLiteral("Cannot check the registry index"), &e);
        return false;
    }
}

// Builds subset 0 anew from the member records: collects the live ones, sorts them by name and
// refills the array. Of the old order only the count is used, for the comparison at the end.
void TRegistry::Reindex()
{
    const TSubsetNo remembered = SubsetNo;
    std::unique_ptr<TProgressBox> box;
    try {
        MergePendingMembers();
        SetSubset(0);
        if (!Members)
            return;
        const int reported = RegistrySize[0];
        RegistrySize[0] = 0;
        Members->ResetArray();
        if (LastPosition > 1000) {
            box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
            box->Show(QStringLiteral("Reindexing registry"), LastPosition);
        }
        bool shut = false;
        OpenRegistryFiles(shut);
        struct TEntry {
            QString Name, Upper;
            int Position;
        };
        std::vector<TEntry> entries;
        for (int p = 1; p <= LastPosition; ++p) {
            if (box && p % 300 == 0)
                box->ShowDone(p);
            const TRegistryMemberRecord record = ReadMemberRecord(p);
            // The same test as in NameOrderAgrees; the two must stay alike, or a freshly built
            // order would be found not to agree.
            if (record.TextPtr == 0 || record.Redirect != redNone)
                continue;
            QString name = ExtractText(record.TextPtr, record.TextLen);
            QString upper = name.toUpper();
            entries.push_back({std::move(name), std::move(upper), p});
        }
        // The members were collected by ascending position, and the stable sort keeps identical
        // names that way.
        std::stable_sort(entries.begin(), entries.end(), [](const TEntry &a, const TEntry &b) {
            return CompareNames(a.Name, a.Upper, b.Name, b.Upper) < 0;
        });
        const bool reportDuplicates = TheType == rtTranslation || TheType == rtComment;
        for (size_t i = 0; i < entries.size(); ++i) {
            // Identical names are neighbours after the sort, so looking one back is enough; a name
            // held three times is reported twice. A reported member is still put into the order.
            if (reportDuplicates && i > 0 && entries[i].Name == entries[i - 1].Name) {
                int p = entries[i].Position;
                ErrorMsg(QStringLiteral("Duplicate name: ") + GetShortName(p));
            }
            Members->Insert(RegistrySize[0] + 1, 1, RegistrySize[0]);
            Members->SetItem(RegistrySize[0], entries[i].Position);
        }
        if (RegistrySize[0] != reported)
            ErrorMsg(QStringLiteral("Wrong size of registry index\r\nReported: ") + QString::number(reported)
                     + QStringLiteral("\r\nFound: ") + QString::number(RegistrySize[0]));
        SetSubset(remembered);
        CloseRegistryFiles(shut);
        box.reset();
        InfoMsg(QStringLiteral("Registry checkup complete"));
    } catch (const std::exception &e) {
        box.reset();
        RegistryError(QStringLiteral("Cannot rebuild the registry index"), &e);
    }
}
