// The registry object and its files: creation, the bracket around file
// access, reading members by position, writing names and the member fields.
#include "registries/Registry.h"

#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/text/HtmlText.h"
#include "core/numeric/HugeArray.h"
#include "core/Messages.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "database/TypedFile.h"
#include "core/Services.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/ProgramFolder.h"
#include "registries/RegistryTypes.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <algorithm>

// Read by the TRegistry constructor: an object created while this is true puts R before its name
// and so works on files of its own.
bool RepairRegistries = false;
bool SaveRegistrySubsets = true;
bool ModifySecondaryStorage = false;

namespace {

// The files a registry deletes when it holds no live member: its own and the
// record and text stores that specialised registries keep beside them.
const char *const RegistryFileSuffixes[] = {".mem", ".rtx", ".lst", ".ptr", ".su1", ".su2",
                                            ".su3", ".su4", ".su5", ".dat", ".rtf"};

} // namespace

// The order and widths here are the file format and must match MemberRecordFromBytes. The fields
// take 4 + 1 + 1 + 7 x 4 - 4 = 30 bytes, with TextPtr at byte 10, where HasLiveMember reads it
// directly.
QByteArray MemberRecordBytes(const TRegistryMemberRecord &r)
{
    TRecordWriter w(RegistryMemberRecordSize);
    w.I32(r.UserCount);
    w.U8(r.Format);
    w.U8(r.Redirect);
    w.I32(r.RedirectPtr);
    w.I32(r.TextPtr);
    w.I32(r.TextLen);
    w.I32(r.UserListHead);
    w.I32(r.Slot);
    w.I32(r.SlotData);
    return w.Data();
}

TRegistryMemberRecord MemberRecordFromBytes(const QByteArray &bytes)
{
    TRecordReader r(bytes);
    TRegistryMemberRecord m;
    m.UserCount = r.I32();
    m.Format = r.U8();
    m.Redirect = r.U8();
    m.RedirectPtr = r.I32();
    m.TextPtr = r.I32();
    m.TextLen = r.I32();
    m.UserListHead = r.I32();
    m.Slot = r.I32();
    m.SlotData = r.I32();
    return m;
}

// Accepts a name only if it can stand as a single file name: the registry name is joined to a
// folder path, so "..", wildcards and control characters are refused along with what
// IsValidFileNameText rejects.
bool IsRegistryFileToken(const QString &name)
{
    if (!IsValidFileNameText(name) || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == u'*' || c == u'?' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// ---- Creation and destruction ----

TRegistry::TRegistry(TRegistryType RType, const QString &filename, TDatabase *owner)
    : TheType(RType), FOwner(owner ? owner : Database())
{
    RegistryOpened = false;
    RegistryName = filename.toLower();
    // The name is lower case by now, so this raises its first letter and passes over leading
    // digits: "font" becomes "Font" and "1font" becomes "1Font".
    for (qsizetype i = 0; i < RegistryName.size(); ++i)
        if (RegistryName[i].unicode() > u'A') {
            RegistryName[i] = RegistryName[i].toUpper();
            break;
        }
    RecovRegistry = RepairRegistries;
    if (RecovRegistry)
        RegistryName.prepend(u'R');
    // Checked after the prefix is added and before any file is touched, because the name becomes
    // part of each path.
    if (!IsRegistryFileToken(RegistryName))
        throw EFCreateError(QStringLiteral("Invalid registry name: ") + filename);
    // The files have to exist before the subset is selected and the last position is taken from
    // the size of the member file.
    VerifyRegistryFiles();
    SubsetNo = 255;
    SetSubset(0);
    LastPosition = GetLastPosition();
    Sorted = false;
    UseTopSubset = false;
    // A name order lost beside live members is rebuilt, never taken for an
    // empty registry.
    if (RegistrySize[0] == 0 && LastPosition > 0 && HasLiveMember())
        Reindex();
}

TRegistry::~TRegistry()
{
    // Nothing may leave a destructor as an exception, so failures are reported here instead.
    try {
        if (RegistryOpened) {
            // A bracket still open is ended by dropping the files, so that saving and deleting
            // below do not meet open handles.
            FMemFile.reset();
            FListFile.reset();
            FTextFile.reset();
            RegistryOpened = false;
        }
        // Taken before the members are freed, so it describes the registry as it was in use.
        const bool empty = RegistrySize[0] == 0;
        SaveAllMembers();
        FreeAllMembers(true);
        // An empty name order alone does not delete anything: the member file is searched too, so
        // live members whose name order was lost keep their files.
        if (empty && !HasLiveMember()) {
            const QString base = GetRegistryFileName();
            for (const char *suffix : RegistryFileSuffixes) {
                const QString path = ResolvePathCase(base + QLatin1String(suffix));
                if (QFile::exists(path))
                    DeleteFileSafe(path);
            }
        }
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot close registry \r\n") + GetRegistryFileName(), &e);
    }
    Redirects.clear();
}

// Reads the member file directly and needs no open bracket, so the constructor and destructor can
// both use it. A record is live when its TextPtr is not 0.
bool TRegistry::HasLiveMember()
{
    QFile f(ResolvePathCase(GetRegistryFileName() + QStringLiteral(".mem")));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mem = f.readAll();
    // The condition leaves out an incomplete record at the end of the file, which keeps the 4-byte
    // read inside the buffer.
    for (qsizetype at = 0; at + RegistryMemberRecordSize <= mem.size(); at += RegistryMemberRecordSize)
        if (GetLE<int32_t>(mem.constData() + at + 10) != 0)
            return true;
    return false;
}

// Gives the path without an extension; callers add ".mem", ".rtx" and so on. Translations and
// ordinary registries live under the owner's folders, phonetic ones in the program folder, and a
// registry without an owner falls back to the program folder.
QString TRegistry::GetRegistryFileName() const
{
    try {
        switch (TheType) {
        case rtTranslation:
            if (FOwner)
                return FOwner->DatabasePath() + QStringLiteral("/translat/") + RegistryName;
            break;
        case rtPhonetic1:
        case rtPhonetic2:
            return ProgramPath(QStringLiteral("phonetic/") + RegistryName);
        default:
            if (FOwner)
                return FOwner->GetRegistryPath() + u'/' + RegistryName;
            break;
        }
        return ProgramPath(RegistryName);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error getting the registry file name"), &e);
        return QString();
    }
}

void TRegistry::VerifyRegistryFiles()
{
    try {
        const QString base = GetRegistryFileName();
        const bool memMissing = !FileExistsFast(base + QStringLiteral(".mem"));
        // A name file still called .reg is renamed, but only when there is no .rtx, so an existing
        // name file is not replaced.
        if (!FileExistsFast(base + QStringLiteral(".rtx")) && FileExistsFast(base + QStringLiteral(".reg"))
            && !MoveFileSafe(ResolvePathCase(base + QStringLiteral(".reg")), base + QStringLiteral(".rtx"))) {
            ErrorMsg(QStringLiteral("Cannot rename registry extensions from REG to RTX\r\n"
                                    "Quorvalen will now abort to protect your data\r\n"
                                    "Contact Quorvalen support urgently"));
            Services().MainWindow().HaltProgram();
            // Should HaltProgram return, going on would find .rtx missing and reach
            // CreateRegistryFiles, which empties the member file.
            return;
        }
        if (memMissing || !FileExistsFast(base + QStringLiteral(".rtx")))
            CreateRegistryFiles();
    } catch (const std::exception &e) {
        FatalError(QStringLiteral("Cannot create registries!"), &e);
    }
}

void TRegistry::CreateRegistryFiles()
{
    const QString base = GetRegistryFileName();
    try {
        // The folder comes first, since creating a file does not create its folder.
        ForceFolderPath(SplitDirectoryPath(base));
        // An empty file has nothing to lose: it is created (or truncated) in
        // place, without the synced temporary file of a whole-file rewrite.
        // Every registry without members comes this way at each open.
        // A read-only file is refused, as a direct write would refuse it.
        for (const char *ext : {".ptr", ".mem", ".rtx", ".lst"}) {
            const QString path = base + QLatin1String(ext);
            const QFileInfo info(path);
            if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
                throw EFCreateError(QStringLiteral("Cannot create file \"%1\". Access is denied").arg(path));
            TFileStream(path, fmCreate);
        }
    } catch (const std::exception &e) {
        FatalError(QStringLiteral("Cannot create registry\r\n") + base, &e);
    }
}

// ---- The bracket ----

void TRegistry::OpenRegistryFiles(bool &shut)
{
    // Only the call that really opens the files gets true. The caller hands the same flag to
    // CloseRegistryFiles, so nested brackets leave the files open for the outer one.
    shut = !RegistryOpened;
    if (!shut)
        return;
    const QString base = GetRegistryFileName();
    try {
        FMemFile = std::make_unique<TTypedFile>(RegistryMemberRecordSize);
        FMemFile->Open(ResolvePathCase(base + QStringLiteral(".mem")));
    } catch (const std::exception &e) {
        // A failure here is reported and opening goes on; ReadMemberRecord and WriteMemberRecord
        // test FMemFile themselves and throw when it is not open.
        RegistryError(QStringLiteral("Error accessing file\r\n") + base + QStringLiteral(".mem"), &e);
    }
    try {
        // With records of one byte, record numbers in this file are byte offsets and RecordCount
        // is its size, which RtxSize and the text methods rely on.
        FTextFile = std::make_unique<TTypedFile>(1);
        FTextFile->Open(ResolvePathCase(base + QStringLiteral(".rtx")), fmShareDenyNone);
        const QString list = ResolvePathCase(base + QStringLiteral(".lst"));
        // The list file may be missing beside good member and name files, and an empty one is then
        // enough to open.
        if (!QFile::exists(list))
            TFileStream(list, fmCreate);
        FListFile = std::make_unique<TTypedFile>(RegistryUserRecordSize);
        FListFile->Open(list);
    } catch (const std::exception &e) {
        // All three are dropped together and RegistryOpened stays false, so a failed opening does
        // not leave the registry half open and a later bracket starts afresh.
        FTextFile.reset();
        FListFile.reset();
        FMemFile.reset();
        FatalError(QStringLiteral("Cannot open registry files\r\nRegistry=") + base, &e);
        return;
    }
    RegistryOpened = true;
}

void TRegistry::CloseRegistryFiles(bool shut)
{
    if (!RegistryOpened || !shut)
        return;
    try {
        // The flag is cleared and the files released before SaveAllMembers, which therefore runs
        // with the registry closed.
        RegistryOpened = false;
        FMemFile.reset();
        FTextFile.reset();
        FListFile.reset();
        SaveAllMembers();
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot close registry \r\n") + GetRegistryFileName(), &e);
    }
}

void TRegistry::RegistryError(const QString &text, const std::exception *e) const
{
    const QString message = RegistryName + QStringLiteral(" registry error!\r\n   ") + text;
    // Callers report here and then return a fallback value, so a failure of the message itself is
    // caught as well. The last resort is a plain message box, and the program is halted even if
    // that fails.
    try {
        if (e)
            ErrorMsgExc(message, e);
        else
            ErrorMsg(message);
    } catch (...) {
        try {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Quit Quorvalen!"), QStringLiteral("Fatal error!"));
            ShowModal(&box);
        } catch (...) {
        }
        Services().MainWindow().HaltProgram();
    }
}

// ---- Records and names ----

TRegistryMemberRecord TRegistry::ReadMemberRecord(int position)
{
    // Works only inside a bracket. Throwing lets the calling method report the failure with its
    // own text.
    if (!FMemFile || !FMemFile->IsOpen())
        throw EReadError(QStringLiteral("Member file not open: ") + GetRegistryFileName() + QStringLiteral(".mem"));
    // Positions count from 1 and file records from 0.
    return MemberRecordFromBytes(FMemFile->ReadRecord(position - 1));
}

void TRegistry::WriteMemberRecord(int position, const TRegistryMemberRecord &record)
{
    if (!FMemFile || !FMemFile->IsOpen() || position < 1)
        throw EWriteError(QStringLiteral("Cannot write member record #") + QString::number(position));
    FMemFile->WriteRecord(position - 1, MemberRecordBytes(record));
    // The cached name may no longer fit the record, for instance when TextPtr has changed, so it
    // is read again on next use.
    FNameCache.remove(position);
    // The record points at the chain that took the users of its file now.
    if (FFoldedUsersFile == position) {
        FFoldedUsersFile = 0;
        DeleteUsersFile(position);
    }
}

// Opens a bracket of its own, so it can be called whether or not the files are open. Inside
// another bracket shut is false and the files stay open.
TRegistryMemberRecord TRegistry::ReadRecordAt(int position)
{
    bool shut = false;
    OpenRegistryFiles(shut);
    const TRegistryMemberRecord record = ReadMemberRecord(position);
    CloseRegistryFiles(shut);
    return record;
}

// Reads the record, lets the caller alter it and writes it back within one bracket, so a setter
// changes its own field and the others keep their stored values.
void TRegistry::ChangeRecordAt(int position, const std::function<void(TRegistryMemberRecord &)> &change)
{
    bool shut = false;
    OpenRegistryFiles(shut);
    TRegistryMemberRecord record = ReadMemberRecord(position);
    change(record);
    WriteMemberRecord(position, record);
    CloseRegistryFiles(shut);
}

int64_t TRegistry::RtxSize() const
{
    if (!FTextFile)
        throw EReadError(QStringLiteral("Name file not open: ") + GetRegistryFileName() + QStringLiteral(".rtx"));
    return FTextFile->RecordCount();
}

QString TRegistry::ExtractText(int textPtr, int textLen)
{
    if (!FTextFile) {
        RegistryError(QStringLiteral("Error reading from a text file"));
        return QString();
    }
    return ExtractTextWith(textPtr, textLen, [this](int64_t at, char *bytes, int64_t count) {
        // A short read has to fail: the buffer starts as zeros, and the part not read would
        // otherwise pass for text.
        if (FTextFile->ReadRecords(at, count, bytes) != count)
            throw EReadError(QStringLiteral("Stream read error"));
    });
}

QString TRegistry::ExtractTextFromFile(TFileStream &File, int Pos, int Len)
{
    return ExtractTextWith(Pos, Len, [&File](int64_t at, char *bytes, int64_t count) {
        File.SetPosition(at);
        File.ReadBuffer(bytes, count);
    });
}

// Shared by both readers, which differ only in how they fetch bytes. Pos counts from 1, with 0 for
// no text, and Len includes the 6 bytes that WriteMemberText puts after the name.
QString TRegistry::ExtractTextWith(int Pos, int Len,
                                   const std::function<void(int64_t at, char *bytes, int64_t count)> &read)
{
    // Length 6 is the tail alone, that is, an empty name, and is no error. Lengths below 7 that
    // get past this line cannot hold a tail and are reported.
    if (Pos == 0 || Len == 0 || Len == 6)
        return QString();
    if (Len < 7) {
        ErrorMsg(QStringLiteral("TextLen<7 in ExtractTextFromFile: ") + QString::number(Len));
        return QString();
    }
    try {
        // Only the name is read, without its tail: "Arial" is stored with Len 11, and 5 bytes are
        // fetched.
        QByteArray bytes(Len - 6, '\0');
        read(int64_t(Pos) - 1, bytes.data(), bytes.size());
        return QString::fromUtf8(bytes);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error reading from a text file"), &e);
        return QString();
    }
}

// Writes in place at textPtr (from 1) and does not look for room, so the caller must have chosen a
// place where the name and its 6-byte tail fit. The new length comes back in textLen and still has
// to be stored in the member's record.
void TRegistry::WriteMemberText(int position, int textPtr, int &textLen, const QString &text)
{
    const QByteArray name = text.toUtf8();
    // The tail is a zero byte, the member's position in 4 bytes and a byte 1. "Arial" at textPtr
    // 101 fills offsets 100 to 110, and textLen becomes 11.
    TRecordWriter tail(6);
    tail.U8(0);
    tail.I32(position);
    tail.U8(1);
    FTextFile->WriteRecords(int64_t(textPtr) - 1, name + tail.Data());
    textLen = int(name.size()) + 6;
    FNameCache.remove(position);
}

// The record must already hold its TextPtr. Only the text is written here; the new TextLen reaches
// the file when the caller writes the record.
void TRegistry::WriteMemberName(int position, TRegistryMemberRecord &record, QString name)
{
    CleanRegistryText(name);
    int length = 0;
    // The length goes through a local int because WriteMemberText fills it in by reference; it
    // counts UTF-8 bytes and the tail, not characters.
    WriteMemberText(position, record.TextPtr, length, name);
    record.TextLen = length;
}

void TRegistry::BlankMemberText(int textPtr, int textLen)
{
    if (textPtr == 0 || textLen == 0)
        return;
    // textLen includes the tail, so the entry is overwritten whole while the file keeps its size
    // and other names keep their offsets. The member's record is not changed here.
    FTextFile->WriteRecords(int64_t(textPtr) - 1, QByteArray(textLen, '\x02'));
}

namespace {

// The name as the name file gives it back, so that a member is ordered and
// found by the name it is stored under: the file keeps UTF-8, in which half a
// surrogate pair becomes "?", and a byte-order mark at the start is read as
// none (every such mark is dropped, for the one left would be read so next).
void asStoredName(QString &name)
{
    const QChar mark(0xFEFF);
    while (name.startsWith(mark))
        name.remove(0, 1);
    const auto surrogate = [](QChar c) { return c.isSurrogate(); };
    // Most names have no surrogates and end here, without a change to the string.
    if (!std::any_of(name.cbegin(), name.cend(), surrogate))
        return;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A high surrogate followed by a low one is a valid character, so both halves are passed
        // over; either half alone is replaced.
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            ++i;
        else if (name[i].isSurrogate())
            name[i] = u'?';
    }
}

} // namespace

void TRegistry::CleanRegistryText(QString &name)
{
    NeutralizeControlChars(name);
    // Comes last, so a mark that stands at the start after the control characters are dealt with
    // is removed too.
    asStoredName(name);
}

void TRegistry::CleanRegistryHTMLText(QString &name)
{
    // Marks before blanks and blanks before marks go alike.
    asStoredName(name);
    TrimHTMLBlanks(name);
    asStoredName(name);
}

// ---- Reading members by position ----

int32_t TRegistry::GetLastPosition()
{
    // With the files open the count comes from the member file itself; otherwise it comes from the
    // size on disk, where the division drops an incomplete last record.
    if (RegistryOpened && FMemFile && FMemFile->IsOpen())
        return int32_t(FMemFile->RecordCount());
    return int32_t(GetFileSize(ResolvePathCase(GetRegistryFileName() + QStringLiteral(".mem")))
                   / RegistryMemberRecordSize);
}

// True means that the position cannot be used and is now 0. Position 0 itself is the ordinary "no
// member" and passes without a report; a number outside 1 to LastPosition is reported.
bool TRegistry::CheckPosition(int &position)
{
    if (position == 0)
        return true;
    if (position >= 1 && position <= LastPosition)
        return false;
    RegistryError(QStringLiteral("Accessing registry member that does not exist\r\n   Position=")
                  + QString::number(position) + QStringLiteral("\r\n   Highest position=")
                  + QString::number(LastPosition));
    // The caller's variable is corrected through the reference, so it does not go on using the bad
    // number. The element window is marked modified as well.
    position = 0;
    Services().ElementWindow().SetModified(modTemplate | modSource);
    return true;
}

bool TRegistry::IsDeleted(int position)
{
    // A guard for callers: a position that names no record is deleted,
    // without a report.
    if (position < 1 || position > LastPosition)
        return true;
    try {
        // A deleted member keeps its record and position; a TextPtr of 0 is what marks it.
        return ReadRecordAt(position).TextPtr == 0;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot verify registry member status at position ") + QString::number(position),
                      &e);
        return false;
    }
}

int32_t TRegistry::GetTextPtr(int position)
{
    if (CheckPosition(position))
        return 0;
    try {
        return ReadRecordAt(position).TextPtr;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot access registry text pointer"), &e);
        return 0;
    }
}

int32_t TRegistry::GetTextLen(int position)
{
    if (CheckPosition(position))
        return 0;
    try {
        return ReadRecordAt(position).TextLen;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot access registry text length"), &e);
        return 0;
    }
}

int TRegistry::GetUserCount(int position)
{
    if (CheckPosition(position))
        return 0;
    try {
        const TRegistryMemberRecord record = ReadRecordAt(position);
        // The count stored in a deleted member's record is not used.
        return record.TextPtr == 0 ? 0 : record.UserCount;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot detect reference count for item ") + QString::number(position), &e);
        return 0;
    }
}

QString TRegistry::GetName(int &position)
{
    // For these two types a position past the end is answered with an empty name, without a report
    // and without setting position to 0.
    if ((TheType == rtTranslation || TheType == rtComment) && position > LastPosition)
        return QString();
    if (CheckPosition(position))
        return QString();
    // Kept for the error message, since position is a reference and may have changed by then.
    const int asked = position;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        TRegistryMemberRecord record;
        // The name comes from the record that the redirection leads to, so record is filled here
        // and not by a plain read of position.
        FollowRedirection(position, record, 0);
        QString name;
        if (record.TextPtr > 0)
            name = ExtractText(record.TextPtr, record.TextLen);
        else if (TheType == rtTranslation)
            name = QStringLiteral("?");
        CloseRegistryFiles(shut);
        return name;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot read member name for member #") + QString::number(asked), &e);
        return QString();
    }
}

QString TRegistry::GetShortName(int &position)
{
    return OneLineText(GetName(position));
}

QString TRegistry::MemberStr(int position)
{
    QString type = RegistryTypeName(TheType).toLower();
    // The test is needed because indexing the first character of an empty string is not allowed.
    if (!type.isEmpty())
        type[0] = type[0].toUpper();
    try {
        // The name is read before the text is put together, because GetShortName may set position
        // to 0, and the number shown is the one it leaves.
        const QString name = GetShortName(position);
        return type + QStringLiteral(" #") + QString::number(position) + QStringLiteral(": ") + name;
    } catch (...) {
        return QStringLiteral("Member ") + QString::number(position);
    }
}

// ---- Member fields ----

uint8_t TRegistry::GetFormat(int &position)
{
    if (CheckPosition(position))
        return 0;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        TRegistryMemberRecord record;
        // Follows the redirection as GetName does, so the format belongs to the same record as the
        // name. SetFormat does not: it writes to the record at the position given.
        FollowRedirection(position, record, 0);
        CloseRegistryFiles(shut);
        return record.Format;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot determine format for position ") + QString::number(position), &e);
        return 0;
    }
}

void TRegistry::SetFormat(int position, uint8_t format)
{
    if (position == 0 || CheckPosition(position))
        return;
    try {
        // Only Format changes; ChangeRecordAt carries the other fields over from the stored
        // record.
        ChangeRecordAt(position, [format](TRegistryMemberRecord &record) { record.Format = format; });
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot set registry position format at ") + QString::number(position), &e);
    }
}

int32_t TRegistry::SlotFromPosition(int position)
{
    // The answer for a position without a usable member: -1 for templates and 0 for the other
    // types, which is the value TFontRegistry takes as "no record".
    const int32_t none = TheType == rtTemplate ? -1 : 0;
    if (CheckPosition(position))
        return none;
    try {
        const TRegistryMemberRecord record = ReadRecordAt(position);
        // A deleted member may still have a number in its Slot field, so TextPtr is looked at
        // first.
        return record.TextPtr == 0 ? none : record.Slot;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot access registry object slot"), &e);
        return 0;
    }
}

void TRegistry::SetSlot(int position, int32_t slot)
{
    if (position == 0 || CheckPosition(position))
        return;
    try {
        // Stores the number and nothing more. The data it refers to must be written by the caller,
        // as WriteFontExt does before it calls this.
        ChangeRecordAt(position, [slot](TRegistryMemberRecord &record) { record.Slot = slot; });
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot set registry filespace slot #") + QString::number(slot)
                          + QStringLiteral(" at member #") + QString::number(position)
                          + QStringLiteral("\r\nRegistry=") + RegistryName,
                      &e);
    }
}

int32_t TRegistry::GetSlotData(int position)
{
    if (CheckPosition(position))
        return 0;
    try {
        // Gives the field as stored, without the test for a deleted member that SlotFromPosition
        // makes.
        return ReadRecordAt(position).SlotData;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot access slot data at Member #") + QString::number(position), &e);
        return 0;
    }
}

void TRegistry::SetSlotData(int position, int32_t value)
{
    if (position == 0 || CheckPosition(position))
        return;
    try {
        // SlotData is independent of Slot: setting one leaves the other as it was.
        ChangeRecordAt(position, [value](TRegistryMemberRecord &record) { record.SlotData = value; });
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot set registry filespace slot data at ") + QString::number(position), &e);
    }
}

