// The users of members: chains of user records in the .lst file for short
// lists, a users file of its own for a member with more than 70 uses; adding
// and removing users, reading the lists and dropping unused members.
#include "registries/Registry.h"

#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/numeric/HugeArray.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "database/Database.h"
#include "database/elements/ElementEnums.h"
#include "database/HeldFiles.h"
#include "database/TypedFile.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/SafeWrite.h"
#include "registries/RegistryTypes.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Reads a flat run of 32-bit little-endian users without a header. The division drops a broken
// last entry: 10 bytes give 2 users. A file that cannot be opened throws, so callers ask
// HasUsersFile first.
std::vector<int32_t> readUsersFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open ") + path);
    const QByteArray bytes = f.readAll();
    std::vector<int32_t> users(size_t(bytes.size() / 4));
    for (size_t i = 0; i < users.size(); ++i)
        users[i] = GetLE<int32_t>(bytes.constData() + 4 * i);
    return users;
}

// The users listed in the chain from head, in chain order (newest first). A
// damaged chain that runs in a circle ends after as many steps as the file
// has records.
std::vector<int32_t> chainUsers(TTypedFile &list, int32_t head)
{
    std::vector<int32_t> users;
    int64_t steps = list.RecordCount();
    // Links count records from 1 and 0 ends the chain, so link 5 is read at index 4. A link past
    // the end of the file also ends the walk.
    for (int32_t current = head; current > 0 && current <= list.RecordCount() && steps-- > 0;) {
        const QByteArray bytes = list.ReadRecord(current - 1);
        TRecordReader r(bytes);
        users.push_back(r.I32());
        current = r.I32();
    }
    return users;
}

// Lays users out as readUsersFile expects them, four bytes each in list order; an empty list gives
// no bytes.
QByteArray usersBytes(const std::vector<int32_t> &users)
{
    QByteArray bytes(qsizetype(users.size()) * 4, '\0');
    for (size_t i = 0; i < users.size(); ++i)
        PutLE<int32_t>(bytes.data() + 4 * i, users[i]);
    return bytes;
}

// Appends users at the end of a users file, in place: the entries already
// there are never rewritten, and a broken last entry of an earlier failed
// append is cut first.
void appendUsers(const QString &path, const std::vector<int32_t> &users)
{
    if (!QFile::exists(path)) {
        ForceFolderPath(SplitDirectoryPath(path));
        // The temporary stream creates an empty file and closes it at once, so that the open below
        // finds a file to change in place.
        TFileStream(path, fmCreate);
    }
    TFileStream file(path, fmOpenReadWrite | fmShareDenyNone);
    // Rounds down to whole entries: a size of 10 gives 8, and the two stray bytes are cut.
    // Otherwise the new users would start off the four-byte grid and be misread.
    const int64_t whole = file.Size() / 4 * 4;
    if (whole != file.Size())
        file.SetSize(whole);
    file.SetPosition(whole);
    file.WriteBytes(usersBytes(users));
}

// Queue items count from 1, vector entries from 0. The max keeps a negative Size from turning into
// a huge unsigned length.
std::vector<int32_t> queueItems(const TQueue &queue)
{
    std::vector<int32_t> items(size_t(std::max(queue.Size, 0)));
    for (int i = 1; i <= queue.Size; ++i)
        items[size_t(i - 1)] = queue.GetItem(i);
    return items;
}

} // namespace

// The position is the file's only link to its member: position 12 gives "_users/12.sub" after the
// registry file's name. The member record does not store it.
QString TRegistry::UsersFileName(int position) const
{
    return GetRegistryFileName() + QStringLiteral("_users/") + QString::number(position) + QStringLiteral(".sub");
}

// ---- Users files ----

namespace {

// The users waiting in a bulk pass at most before they are written.
constexpr size_t MaxHeldUsers = size_t(1) << 20;

} // namespace

// During a bulk pass the disk lags behind the waiting changes, so the answer comes from
// FUsersFiles, which AppendUsers, RewriteUsersFile and DeleteUsersFile keep up to date. A plain
// test for the file would miss one not yet written and find one already given up.
bool TRegistry::HasUsersFile(int position)
{
    if (HeldForBulkPass())
        return FUsersFiles.contains(position);
    return QFile::exists(ResolvePathCase(UsersFileName(position)));
}

std::vector<int32_t> TRegistry::ReadUsersFile(int position)
{
    // In a bulk pass the file as it will be: what waits replaces it or
    // follows it.
    const auto held = FHeldUsers.find(position);
    if (held == FHeldUsers.end())
        return readUsersFile(ResolvePathCase(UsersFileName(position)));
    // A Whole entry stands for the complete file, so the disk is not read, as its contents are out
    // of date.
    if (held->second.Whole)
        return held->second.Users;
    std::vector<int32_t> users = readUsersFile(ResolvePathCase(UsersFileName(position)));
    users.insert(users.end(), held->second.Users.begin(), held->second.Users.end());
    return users;
}

// Outside a bulk pass the users go straight to the file. Within one they gather in FHeldUsers;
// from 1,048,576 held users on, a checkpoint is requested, and if that is refused, or 4,194,304
// are held, the waiting files are written at once. This bounds the memory a long pass takes.
void TRegistry::AppendUsers(int position, const std::vector<int32_t> &users)
{
    if (!HeldForBulkPass()) {
        appendUsers(ResolvePathCase(UsersFileName(position)), users);
        return;
    }
    THeldUsers &held = FHeldUsers[position];
    // Whole is left as it is: users added after a rewrite extend the waiting file, and users added
    // after a deletion make up a new file, so the old entries on disk do not return.
    held.Users.insert(held.Users.end(), users.begin(), users.end());
    FUsersFiles.insert(position);
    FHeldUserCount += users.size();
    // The users files wait for the pass's checkpoint, or go now without one
    // (before the member records that count their users).
    if (FHeldUserCount >= MaxHeldUsers && (!RequestHeldCheckpoint() || FHeldUserCount >= 4 * MaxHeldUsers))
        WriteBackHeldUsers(false);
}

void TRegistry::RewriteUsersFile(int position, const std::vector<int32_t> &users)
{
    if (HeldForBulkPass()) {
        // The whole file waits, in place of what waited for it.
        THeldUsers &held = FHeldUsers[position];
        // What waited is taken off before the new size is added, so that FHeldUserCount stays the
        // sum of the held lists. With 80 waiting and 79 new users it falls by one.
        FHeldUserCount -= held.Users.size();
        held.Users = users;
        held.Whole = true;
        FHeldUserCount += users.size();
        FUsersFiles.insert(position);
        return;
    }
    ForceFolderPath(SplitDirectoryPath(UsersFileName(position)));
    RewriteFile(UsersFileName(position), usersBytes(users));
}

// A member without a users file is no error, so callers such as RemoveUser and RemoveUsers call
// this without asking first.
void TRegistry::DeleteUsersFile(int position)
{
    if (HeldForBulkPass()) {
        // If the position was not in the set there is no file to remove, and no removal is queued.
        if (!FUsersFiles.remove(position))
            return;
        // An empty whole file waiting: the file goes when it is written.
        THeldUsers &held = FHeldUsers[position];
        FHeldUserCount -= held.Users.size();
        held.Users.clear();
        held.Whole = true;
        return;
    }
    const QString path = ResolvePathCase(UsersFileName(position));
    if (QFile::exists(path) && !QFile::remove(path))
        throw EWriteError(QStringLiteral("Cannot delete ") + path);
}

// Writes what waits for one position and forgets it. Depending on the entry this appends to the
// file, replaces it, or removes it when the entry is Whole and empty.
void TRegistry::WriteBackHeldUsers(int position)
{
    const auto held = FHeldUsers.find(position);
    if (held == FHeldUsers.end())
        return;
    // Gone from the waiting ones first: a failed append is not repeated over
    // what it wrote.
    const THeldUsers users = std::move(held->second);
    FHeldUserCount -= users.Users.size();
    FHeldUsers.erase(held);
    const QString path = ResolvePathCase(UsersFileName(position));
    if (!users.Whole) {
        appendUsers(path, users.Users);
    } else if (!users.Users.empty()) {
        ForceFolderPath(SplitDirectoryPath(UsersFileName(position)));
        RewriteFile(UsersFileName(position), usersBytes(users.Users));
    } else if (QFile::exists(path) && !QFile::remove(path)) {
        throw EWriteError(QStringLiteral("Cannot delete ") + path);
    }
}

void TRegistry::WriteBackHeldUsers(bool removals)
{
    // The positions are gathered first because the call for one position erases its entry from
    // FHeldUsers, which must not happen while a loop runs over that container. With removals true
    // the Whole and empty entries are picked, with false all the others.
    std::vector<int> positions;
    for (const auto &[position, users] : FHeldUsers)
        if ((users.Whole && users.Users.empty()) == removals)
            positions.push_back(position);
    // The int argument picks the overload for a single position; a bool would call this method
    // again.
    for (const int position : positions)
        WriteBackHeldUsers(position);
}

// The order keeps the files on disk consistent if a write fails midway. Texts, chains and users
// files go first, then the member records that point at them and count them, and last the
// deletions of users files. Until the new records are written, the old ones still find their users
// files.
void TRegistry::WriteBackBulkPass()
{
    for (TTypedFile *file : {FTextFile.get(), FListFile.get()})
        if (file && file->IsOpen())
            file->WriteBack();
    WriteBackHeldUsers(false);
    if (FMemFile && FMemFile->IsOpen())
        FMemFile->WriteBack();
    WriteBackHeldUsers(true);
}

// In these four registries a user is itself a member number, not an element, so ElementDescription
// would name the wrong thing.
QString TRegistry::UserText(int user) const
{
    if (TheType == rtLexicon || TheType == rtTranslation || TheType == rtPhonetic1 || TheType == rtPhonetic2)
        return QStringLiteral("Member #") + QString::number(user);
    return ElementDescription(user);
}

// A TextPtr of 0 marks a deleted member. Besides the warning, the caller's position is set to 0,
// so the caller must not go on with the member after a result of true.
bool TRegistry::CheckDeletedMember(int &position, int user)
{
    if (ReadMemberRecord(position).TextPtr != 0)
        return false;
    InfoMsg(QStringLiteral("Warning! Element count operation on a deleted registry member\r\n   Registry: ")
            + RegistryTypeName(TheType) + QStringLiteral("\r\n   Posit: ") + QString::number(position)
            + QStringLiteral("\r\n   Used by: ") + UserText(user));
    // Cleared after the message is built, since the message shows the old number.
    position = 0;
    return true;
}

// Decides whether a member that lost its last use may go. Templates and tasklists stay without any
// use, the text-like kinds go without a question, and for the rest the user is asked, unless
// confirmations are off.
bool TRegistry::CanDeleteUnused(int position)
{
    switch (TheType) {
    case rtTemplate:
    case rtTasklist:
        return false;
    case rtText:
    case rtLexicon:
    case rtTranslation:
    case rtPhonetic1:
    case rtPhonetic2:
    case rtComment:
    case rtConcept:
    case rtLink:
    case rtReference:
        return true;
    default:
        if (!ConfirmationsOn)
            return true;
        return AskYesNo(QStringLiteral("Remove unused member from ") + RegistryName
                        + QStringLiteral(" registry?\r\nMember=") + GetShortName(position))
               == mrYes;
    }
}

// ---- The two stores ----

int32_t TRegistry::AppendUserRecord(int32_t user, int32_t &head)
{
    // The new record goes at the end of the file and points at the old head, so earlier records
    // are not touched. With 5 records and head 3, it is written at index 5 with link 3, and head
    // becomes 6.
    const int64_t n = FListFile->RecordCount();
    TRecordWriter w(RegistryUserRecordSize);
    w.I32(user);
    w.I32(head);
    FListFile->WriteRecord(n, w.Data());
    head = int32_t(n + 1);
    return head;
}

// Returns true if new users belong in the chain, false if they belong in the users file, and moves
// the present users when the store changes. record.UserCount must already hold the new count. The
// caller must write the record afterwards, because a changed UserListHead exists only in memory
// until then.
bool TRegistry::ChooseUserStorage(int position, TRegistryMemberRecord &record)
{
    if (record.UserCount > MaxChainUsers) {
        // A head other than 0 means that the users are still chained: they move to the file, and
        // the caller then appends the new ones behind them. With a head of 0 nothing needs moving.
        if (record.UserListHead != 0) {
            TQueue users(QString(), InMemory);
            GetFullUserList(position, users);
            RewriteUsersFile(position, queueItems(users));
            record.UserListHead = 0;
        }
        return false;
    }
    if (!HasUsersFile(position))
        return true;
    // Counts from FoldUserCount up to MaxChainUsers keep the file they already have, so a member
    // near the limit is not moved to and fro with each use. While Recovering, no file is folded at
    // all.
    if (record.UserCount >= FoldUserCount || Recovering)
        return false;
    // The chain is built first and the file goes after the record that
    // points at the chain: a fault in between leaves the file, which holds
    // the same users.
    const std::vector<int32_t> users = ReadUsersFile(position);
    // The file lists the oldest user first and each record goes in front of the last, so the chain
    // ends up newest first, as if the users had been added one by one.
    for (int32_t user : users)
        AppendUserRecord(user, record.UserListHead);
    FFoldedUsersFile = position;
    return true;
}

// Goes through the members that are not deleted, keeps the users that keep accepts, and corrects
// the stored counts. It reports the users dropped and the members whose count did not match their
// list. A member left with no users stays in the registry with its new count.
TRegistry::TUsersPutRight TRegistry::DropUsers(const std::function<bool(int32_t)> &keep)
{
    TUsersPutRight result;
    bool shut = false;
    OpenRegistryFiles(shut);
    // Closes the registry files on every way out, including an exception thrown by a read or by
    // keep. It is built after OpenRegistryFiles so that it holds the value of shut as that call
    // left it.
    struct TClose {
        TRegistry &R;
        bool Shut;
        ~TClose() { R.CloseRegistryFiles(Shut); }
    } close{*this, shut};
    for (int position = 1; position <= LastPosition; ++position) {
        TRegistryMemberRecord record = ReadMemberRecord(position);
        if (record.TextPtr == 0)
            continue;
        const bool chained = record.UserListHead != 0;
        const bool inFile = HasUsersFile(position);
        // With both a chain and a file, the file is left over from a fold that did not finish. The
        // chain is taken as the real list and the file goes.
        const bool staleFile = chained && inFile;
        // A chain lists its newest user first.
        std::vector<int32_t> users;
        if (chained) {
            users = chainUsers(*FListFile, record.UserListHead);
            // Turned round to oldest first, the order of a users file and also the order in which
            // AppendUserRecord must get the users to rebuild the chain.
            std::reverse(users.begin(), users.end());
        } else if (inFile) {
            users = ReadUsersFile(position);
        }
        std::vector<int32_t> kept;
        kept.reserve(users.size());
        std::copy_if(users.begin(), users.end(), std::back_inserter(kept), keep);
        const int32_t gone = int32_t(users.size() - kept.size());
        // A lexicon member lists its first uses only.
        const bool partly = TheType == rtLexicon && record.UserCount > MaxLexiconUsers;
        // Where only part of the uses is listed, the stored count is lowered by the users that go,
        // not replaced by the list's length. A count of 500 with 100 listed and 5 gone gives
        // max(495, 95) = 495. Other members get the number kept.
        const int32_t count = partly ? std::max(record.UserCount - gone, int32_t(kept.size())) : int32_t(kept.size());
        const bool toFile = chained && !partly && count > MaxChainUsers;
        // Members that need no change are skipped, so their records and lists are not rewritten.
        if (gone == 0 && !staleFile && count == record.UserCount && !toFile)
            continue;
        result.Dropped += gone;
        // Compares the stored count with the list before dropping, so a member is not counted here
        // merely because users were dropped.
        if (!partly && record.UserCount != int32_t(users.size()))
            ++result.Recounted;
        record.UserCount = count;
        // When the users move to a file, the rewrite below replaces the stale one, so it need not
        // be deleted first.
        if (staleFile && !toFile)
            DeleteUsersFile(position);
        if (toFile) {
            RewriteUsersFile(position, kept);
            record.UserListHead = 0;
        } else if (gone > 0 && chained) {
            // The chain is built anew from fresh records at the end of the list file. The old
            // records stay unchanged, so the stored member record points at a complete chain until
            // it is written below.
            record.UserListHead = 0;
            for (const int32_t user : kept)
                AppendUserRecord(user, record.UserListHead);
        } else if (gone > 0) {
            // An empty list removes the file, because the mere existence of a file tells
            // HasUsersFile where the users are.
            if (kept.empty())
                DeleteUsersFile(position);
            else
                RewriteUsersFile(position, kept);
        }
        WriteMemberRecord(position, record);
    }
    return result;
}

// ---- Adding ----

void TRegistry::AddPositionUser(int &position, int element)
{
    if (CheckPosition(position))
        return;
    // Kept for the error message, since AddUser takes position by reference and sets it to 0 for a
    // deleted member.
    const int asked = position;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        AddUser(position, element);
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot add member user ") + QString::number(element)
                          + QStringLiteral(" at position ") + QString::number(asked),
                      &e);
    }
}

void TRegistry::AddUser(int &position, int element)
{
    IsRedirected(position, element);
    if (CheckDeletedMember(position, element))
        return;
    TRegistryMemberRecord record = ReadMemberRecord(position);
    // The count goes up before the user is stored, because StoreUser and ChooseUserStorage compare
    // the new count with their limits. An element of 0 or less is counted but not listed, so the
    // count may exceed the list.
    ++record.UserCount;
    if (element > 0)
        StoreUser(position, record, element);
    // Written last, as StoreUser may have changed UserListHead.
    WriteMemberRecord(position, record);
}

void TRegistry::StoreUser(int position, TRegistryMemberRecord &record, int element)
{
    // The count already includes this use, so use number MaxLexiconUsers is still listed and the
    // next one is only counted.
    if (TheType == rtLexicon && record.UserCount > MaxLexiconUsers)
        return;
    if (ChooseUserStorage(position, record)) {
        AppendUserRecord(element, record.UserListHead);
        return;
    }
    AppendUsers(position, {element});
}

void TRegistry::AddPositionUsers(int &position, TQueue &users, int count)
{
    // An empty queue changes nothing, not even the count.
    if (CheckPosition(position) || users.Size == 0)
        return;
    const int asked = position;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        IsRedirected(position, users.GetItem(1));
        if (!CheckDeletedMember(position, users.GetItem(1))) {
            TRegistryMemberRecord record = ReadMemberRecord(position);
            // count is separate from users.Size because some uses have no listed user;
            // RemoveUsers, for one, passes the uses left over, which can be more than the queue
            // holds.
            record.UserCount += count;
            StoreUsers(position, record, users);
            WriteMemberRecord(position, record);
        }
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot add user queue to ") + MemberStr(asked), &e);
    }
}

void TRegistry::StoreUsers(int position, TRegistryMemberRecord &record, TQueue &users)
{
    // The store is chosen once for the whole batch, by the final count. A new member that gets
    // more than MaxChainUsers at once goes straight to a users file without building a chain
    // first.
    if (ChooseUserStorage(position, record)) {
        try {
            for (int i = 1; i <= users.Size; ++i)
                AppendUserRecord(users.GetItem(i), record.UserListHead);
        } catch (const std::exception &e) {
            RegistryError(QStringLiteral("Error adding elements to usership list"), &e);
        }
        return;
    }
    AppendUsers(position, queueItems(users));
}

// ---- Removing ----

void TRegistry::RemovePositionUser(int &position, int element)
{
    if (position == 0)
        return;
    // Comment positions past the end are ignored before CheckPosition gets to see them.
    if (TheType == rtComment && position > LastPosition)
        return;
    if (CheckPosition(position))
        return;
    const int asked = position;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        RemoveUser(position, element);
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error removing member user\r\n") + MemberStr(asked), &e);
    }
}

// Takes one use away. The last use empties the member and may delete it; otherwise the user leaves
// the users file or the chain, and the record is written after the list has changed.
void TRegistry::RemoveUser(int &position, int element)
{
    try {
        IsRedirected(position, element);
        if (CheckDeletedMember(position, element))
            return;
        TRegistryMemberRecord record = ReadMemberRecord(position);
        if (record.UserCount == 0)
            return;
        // A use goes when the leaving element is a listed user, or when the
        // count holds uses without a listed user (user 0, a lexicon's later
        // uses); an element that is no user takes nothing away, so that
        // the count stays that of the real users.
        const bool inFile = HasUsersFile(position);
        // The count decides for an element that is not listed. With a count of 5 and 3 listed
        // users, one unlisted use goes and 4 remain; with a count of 3 and 3 listed, nothing
        // changes.
        std::vector<int32_t> users = inFile ? ReadUsersFile(position) : chainUsers(*FListFile, record.UserListHead);
        // Finds the first match only, so an element listed twice keeps its other entry.
        const auto at = std::find(users.begin(), users.end(), element);
        const bool listed = at != users.end();
        if (!listed && record.UserCount <= int32_t(users.size()))
            return;
        if (record.UserCount == 1) {
            DeleteUsersFile(position);
            record.UserListHead = 0;
            record.UserCount = 0;
            // The emptied record is written before the question whether to delete, so a member
            // that stays is left with a count of 0 and no list.
            WriteMemberRecord(position, record);
            if (CanDeleteUnused(position))
                DeleteMember(position, false);
            return;
        }
        if (inFile) {
            if (listed) {
                users.erase(at);
                record.UserCount = int32_t(users.size());
            } else {
                --record.UserCount;
            }
            if (users.empty())
                DeleteUsersFile(position);
            else
                RewriteUsersFile(position, users);
            // Nothing is added here, so the result is not needed: the call is made to fold the
            // file back into a chain once the count is below FoldUserCount. It reads the users
            // again, so the file must have been rewritten before.
            ChooseUserStorage(position, record);
            WriteMemberRecord(position, record);
            return;
        }
        if (record.UserCount > MaxChainUsers)
            InfoMsg(QStringLiteral("Too many members on the list at Posit=") + QString::number(position));
        if (listed)
            UnlinkUserRecord(element, record.UserListHead);
        --record.UserCount;
        WriteMemberRecord(position, record);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot remove member user ") + QString::number(element)
                          + QStringLiteral(" from position ") + QString::number(position),
                      &e);
    }
}

// Takes the first record of user out of the chain by linking its predecessor past it; the record
// itself stays in the file, unreferenced. In a chain 6, 4, 2 with the user in record 4, record 6
// is rewritten with link 2. If the user is not found, the chain stays as it is.
void TRegistry::UnlinkUserRecord(int32_t user, int32_t &head)
{
    if (user == 0)
        return;
    if (head < 1) {
        RegistryError(QStringLiteral("Wrong pointer when removing from registry list: #") + QString::number(head)
                      + QStringLiteral("\r\n") + ElementDescription(user));
        return;
    }
    try {
        const auto read = [this](int32_t n) {
            const QByteArray bytes = FListFile->ReadRecord(n - 1);
            TRecordReader r(bytes);
            TRegistryUserRecord record;
            record.ElementNo = r.I32();
            record.Next = r.I32();
            return record;
        };
        const TRegistryUserRecord first = read(head);
        if (first.ElementNo == user) {
            // For the first record only head changes and the list file is not written, so the
            // caller has to store the member record.
            head = first.Next;
            return;
        }
        // A damaged chain that runs in a circle ends after as many steps as
        // the file has records.
        int64_t steps = FListFile->RecordCount();
        // Links lead only towards older records, so the predecessor has to be remembered along the
        // way.
        int32_t previous = head;
        int32_t current = first.Next;
        while (current > 0 && steps-- > 0) {
            const TRegistryUserRecord record = read(current);
            if (record.ElementNo == user) {
                // Read again to keep the predecessor's own user: the whole record is written back
                // and only its link changes.
                TRegistryUserRecord changed = read(previous);
                TRecordWriter w(RegistryUserRecordSize);
                w.I32(changed.ElementNo);
                w.I32(record.Next);
                FListFile->WriteRecord(previous - 1, w.Data());
                return;
            }
            previous = current;
            current = record.Next;
        }
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot remove element from registry usership list\r\n")
                          + ElementDescription(user),
                      &e);
    }
}

void TRegistry::RemovePositionUsers(int &position, TQueue &users, int count)
{
    if (CheckPosition(position))
        return;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        RemoveUsers(position, users, count);
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot remove member users from position ") + QString::number(position), &e);
    }
}

// Works out the remaining users, empties the member, and then adds the remainder as one batch, so
// the choice between chain and file is made afresh for the smaller count.
void TRegistry::RemoveUsers(int &position, TQueue &users, int count)
{
    try {
        // Without listed users, 0 stands for the user in the redirection and in the warning.
        IsRedirected(position, users.Size > 0 ? users.GetItem(1) : 0);
        if (CheckDeletedMember(position, users.Size > 0 ? users.GetItem(1) : 0))
            return;
        TQueue remaining(QString(), InMemory);
        GetFullUserList(position, remaining);
        for (int i = 1; i <= users.Size; ++i)
            remaining.Remove(users.GetItem(i));
        TRegistryMemberRecord record = ReadMemberRecord(position);
        // Taken from the stored count, not from the list, so uses without a listed user are
        // included: 10 uses less a count of 3 leave 7.
        const int left = record.UserCount - count;
        record.UserCount = 0;
        record.UserListHead = 0;
        // The zeroed record must be stored before AddPositionUsers, which reads it again and adds
        // to its count; otherwise 7 remaining uses would be added to the old 10. The old chain and
        // file go for the same reason, or the remaining users would be listed twice.
        WriteMemberRecord(position, record);
        DeleteUsersFile(position);
        if (left > 0) {
            if (remaining.Size > 0) {
                AddPositionUsers(position, remaining, left);
            } else {
                // Uses without a listed user (user 0, a lexicon's later
                // uses) still count, so the member is not taken for unused.
                record.UserCount = left;
                WriteMemberRecord(position, record);
            }
        } else if (CanDeleteUnused(position)) {
            DeleteMember(position, false);
        }
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot remove member users from position ") + QString::number(position), &e);
    }
}

// ---- Reading ----

int TRegistry::GetUserListExt(int position, TQueue &list, bool allowDuplicates)
{
    // Cleared first, so position 0 or a rejected position leaves an empty list and not the
    // caller's old one.
    list.Clear(false);
    if (position == 0 || CheckPosition(position))
        return 0;
    try {
        if (HasUsersFile(position)) {
            for (int32_t user : ReadUsersFile(position))
                list.Add(user, NotUnique);
            if (!allowDuplicates)
                list.RemoveDuplicates();
            // For a users file the result is the length of the list, after any duplicates are
            // removed. The chain branch below returns the stored count instead, which may differ
            // from list.Size.
            return list.Size;
        }
        bool shut = false;
        OpenRegistryFiles(shut);
        const TRegistryMemberRecord record = ReadMemberRecord(position);
        // An overlong chain is reported, but it is still read.
        if (record.UserCount > MaxChainUsers && TheType != rtLexicon)
            ErrorMsg(QStringLiteral("Too many members in a member list file (*.lst)\r\n   ") + MemberStr(position)
                     + QStringLiteral("\r\n   Members: ") + QString::number(record.UserCount));
        // Read newest first, each put in front: the list ends oldest first.
        std::vector<int32_t> newestFirst;
        int32_t n = record.UserListHead;
        // MaxChainWalk also ends the walk in a damaged chain that runs in a circle.
        while (n > 0 && int(newestFirst.size()) < MaxChainWalk) {
            TRecordReader r(FListFile->ReadRecord(n - 1));
            newestFirst.push_back(r.I32());
            n = r.I32();
        }
        for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
            list.Add(*it, NotUnique);
        if (!allowDuplicates)
            list.RemoveDuplicates();
        // Checked only with duplicates kept, since removing them shortens the list, and not for
        // lexicons, which list part of their uses. Some shortfall is accepted: for a count of 10,
        // lists of 11 or 4 users are reported, one of 5 is not.
        if (allowDuplicates && TheType != rtLexicon
            && (list.Size > record.UserCount || 2 * list.Size < record.UserCount))
            InfoMsg(QStringLiteral("Usership count difference at ") + MemberStr(position)
                    + QStringLiteral("\r\nElement List=") + QString::number(list.Size)
                    + QStringLiteral(" users\r\nSize=") + QString::number(record.UserCount));
        CloseRegistryFiles(shut);
        return record.UserCount;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot get topic list for ") + MemberStr(position), &e);
        return 0;
    }
}

// Reads the full list to return its first user; 0 means no listed user, no member, or a failed
// read.
int TRegistry::GetFirstUser(int position)
{
    if (position == 0)
        return 0;
    try {
        TQueue users(QString(), InMemory);
        GetFullUserList(position, users);
        return users.Size > 0 ? users.GetItem(1) : 0;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot get first element"), &e);
        return 0;
    }
}

// Position 0 counts as registered, as there is no member whose list could lack the element. Uses
// that are counted but not listed, such as a lexicon's later ones, are not found.
bool TRegistry::IsRegistered(int position, int element, bool warning)
{
    if (position == 0)
        return true;
    try {
        TQueue users(QString(), InMemory);
        GetFullUserList(position, users);
        const bool registered = users.InQueue(element);
        if (!registered && warning)
            RegistrationWarning(position, QString(), element);
        return registered;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot verify member usership:\r\nUser: ") + ElementDescription(element)
                          + QStringLiteral("\r\nMember: ") + MemberStr(position),
                      &e);
        return false;
    }
}

void TRegistry::CollectUsers(int position, QList<TUserLine> &list)
{
    list.clear();
    try {
        TQueue users(QString(), InMemory);
        GetSiftedUserList(position, users);
        // The users of a lexicon member are looked up in the owner's text registry. Without an
        // owner or a text registry the line shows the number alone.
        TRegistry *texts = FOwner ? FOwner->TextRegistry : nullptr;
        for (int i = 1; i <= users.Size; ++i) {
            const int user = users.GetItem(i);
            if (TheType == rtLexicon)
                list.append({QStringLiteral("#") + QString::number(user) + QStringLiteral(": ")
                                 + (texts ? texts->MemberStr(user) : QString()),
                             user});
            else
                list.append({ElementDescription(user), user});
        }
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot enumerate over registry topics at ") + MemberStr(position), &e);
    }
}

void TRegistry::GoToElementByPosit(int position)
{
    // GetFirstUser gives 0 for a member without listed users, so the number goes through the
    // owner's CorrectElement before the window moves.
    const int first = GetFirstUser(position);
    if (FOwner && FOwner->CorrectElement(first))
        Services().ElementWindow().NewElement(first);
}

// Collects the elements that use the members of the current subset and writes their numbers to
// subsetFile in the layout of a users file. An empty subset, or no next subset to be had, writes
// nothing.
void TRegistry::GenerateElementSubset(const QString &subsetFile, const QString &subsetName)
{
    std::unique_ptr<TProgressBox> box;
    try {
        if (SubsetNo >= RegistrySubsets || RegistrySize[SubsetNo] == 0)
            return;
        TSubsetNo next = 0;
        if (!GetNextSubset(next))
            return;
        FreeMembers(next);
        const int size = RegistrySize[SubsetNo];
        // The set filters out elements that use several members, while the vector keeps the order
        // in which they were first met.
        QSet<int32_t> taken;
        std::vector<int32_t> found;
        // The progress box appears from 1001 members on and is updated every 100. Breaking off
        // ends the loop only: the elements found so far are still written.
        if (size >= 1001) {
            box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
            box->Show(QStringLiteral("Collecting elements using members (") + subsetName + u')', size);
        }
        for (int i = 1; i <= size; ++i) {
            if (box && i % 100 == 0) {
                box->ShowDone(i);
                if (box->Break())
                    break;
            }
            TQueue users(QString(), InMemory);
            GetSiftedUserList(Members->GetItem(i), users);
            for (int u = 1; u <= users.Size; ++u) {
                const int32_t user = users.GetItem(u);
                // Numbers below 1 are no elements and are left out.
                if (user < 1 || taken.contains(user))
                    continue;
                taken.insert(user);
                found.push_back(user);
            }
        }
        RewriteFile(subsetFile, usersBytes(found));
        box.reset();
        FreeMembers(next);
    } catch (const std::exception &e) {
        // The box is taken down before the error message comes up.
        box.reset();
        ErrorMsgExc(QStringLiteral("Cannot generate element subset \"") + subsetName + u'"', &e);
    }
}
