#include "registries/Registry.h"

#include "core/FileCopy.h"
#include "core/Files.h"
#include "core/Folders.h"
#include "core/Messages.h"
#include "core/Queue.h"
#include "core/StrUtils.h"
#include "database/Database.h"
#include "database/ElementEnums.h"
#include "database/TextFilters.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeWrite.h"
#include "registries/RegistryTypes.h"

#include <QFile>
#include <QSet>
#include <algorithm>

bool RepairRegistries = false;
bool SaveRegistrySubsets = true;

namespace {

constexpr int MemberRecordSize = 30;
constexpr int UserRecordSize = 8;

QByteArray readWholeFile(const QString &path)
{
    QFile f(ResolvePathCase(path));
    if (!f.exists())
        return QByteArray();
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open ") + path);
    return f.readAll();
}

} // namespace

bool IsRegistryFileToken(const QString &name)
{
    if (!IsValidFileNameText(name) || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == u'*' || c == u'?' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// ---- Creation ----

TRegistry::TRegistry(TRegistryType RType, const QString &filename, TDatabase *owner)
    : TheType(RType), FOwner(owner ? owner : Database())
{
    RegistryName = filename.toLower();
    for (qsizetype i = 0; i < RegistryName.size(); ++i)
        if (RegistryName[i].unicode() > u'A') {
            RegistryName[i] = RegistryName[i].toUpper();
            break;
        }
    RecovRegistry = RepairRegistries;
    if (RecovRegistry)
        RegistryName.prepend(u'R');
    if (!IsRegistryFileToken(RegistryName))
        throw EFCreateError(QStringLiteral("Invalid registry name: ") + filename);
    VerifyRegistryFiles();
    LoadFiles();
}

TRegistry::~TRegistry()
{
    try {
        if (FModified)
            SaveFiles();
        if (FOrder.isEmpty())
            DeleteFilesByMaskExt(GetRegistryFileName() + QStringLiteral(".*"), false);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot close registry \r\n") + GetRegistryFileName(), &e);
    }
    Redirects.clear();
}

QString TRegistry::GetRegistryFileName() const
{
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
}

void TRegistry::VerifyRegistryFiles()
{
    try {
        const QString base = GetRegistryFileName();
        const bool memMissing = !FileExistsFast(base + QStringLiteral(".mem"));
        if (!FileExistsFast(base + QStringLiteral(".rtx")) && FileExistsFast(base + QStringLiteral(".reg"))
            && !MoveFileSafe(ResolvePathCase(base + QStringLiteral(".reg")), base + QStringLiteral(".rtx"))) {
            ErrorMsg(QStringLiteral("Cannot rename registry extensions from REG to RTX\r\n"
                                    "Quorvalen will now abort to protect your data\r\n"
                                    "Contact Quorvalen support urgently"));
            Services().MainWindow().HaltProgram();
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
        ForceFolderPath(SplitDirectoryPath(base));
        for (const char *ext : {".ptr", ".mem", ".rtx", ".lst"})
            RewriteFile(base + QLatin1String(ext), QByteArray());
    } catch (const std::exception &e) {
        FatalError(QStringLiteral("Cannot create registry\r\n") + base, &e);
    }
}

// ---- Files ----

void TRegistry::LoadFiles()
{
    const QString base = GetRegistryFileName();
    try {
        const QByteArray mem = readWholeFile(base + QStringLiteral(".mem"));
        const QByteArray rtx = readWholeFile(base + QStringLiteral(".rtx"));
        const QByteArray lst = readWholeFile(base + QStringLiteral(".lst"));
        const int records = int(mem.size() / MemberRecordSize);
        const int userRecords = int(lst.size() / UserRecordSize);
        FMembers.clear();
        for (int p = 1; p <= records; ++p) {
            TRecordReader r(mem, qsizetype(p - 1) * MemberRecordSize);
            TMember m;
            m.UserCount = r.I32();
            m.Format = r.U8();
            m.Redirect = TRedirect(r.U8());
            m.RedirectPtr = r.I32();
            const int32_t textPtr = r.I32();
            const int32_t textLen = r.I32();
            int32_t head = r.I32();
            m.Slot = r.I32();
            m.SlotData = r.I32();
            m.Deleted = textPtr <= 0;
            if (!m.Deleted && textLen > 6 && textPtr - 1 + textLen <= rtx.size())
                m.Name = QString::fromUtf8(rtx.mid(textPtr - 1, textLen - 6));
            // The chain runs from the newest user to the oldest; a broken
            // chain ends where it breaks.
            for (int guard = 0; head >= 1 && head <= userRecords && guard < userRecords; ++guard) {
                TRecordReader u(lst, qsizetype(head - 1) * UserRecordSize);
                m.Users.prepend(u.I32());
                head = u.I32();
            }
            FMembers.append(m);
        }
        LastPosition = records;
        Reindex();
        FModified = false;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error accessing file\r\n") + base + QStringLiteral(".mem"), &e);
    }
}

void TRegistry::SaveFiles()
{
    const QString base = GetRegistryFileName();
    QByteArray mem, rtx, lst;
    mem.reserve(FMembers.size() * MemberRecordSize);
    int userRecords = 0;
    for (int p = 1; p <= FMembers.size(); ++p) {
        const TMember &m = FMembers[p - 1];
        int32_t textPtr = 0, textLen = 0;
        if (!m.Deleted) {
            const QByteArray name = m.Name.toUtf8();
            textPtr = int32_t(rtx.size() + 1);
            textLen = int32_t(name.size() + 6);
            TRecordWriter entry;
            entry.U8(0);
            entry.I32(p);
            entry.U8(1);
            rtx += name + entry.Data();
        }
        int32_t head = 0;
        for (int32_t user : m.Users) {
            TRecordWriter u;
            u.I32(user);
            u.I32(head);
            lst += u.Data();
            head = ++userRecords;
        }
        TRecordWriter w;
        w.I32(m.UserCount);
        w.U8(m.Format);
        w.U8(m.Redirect);
        w.I32(m.RedirectPtr);
        w.I32(textPtr);
        w.I32(textLen);
        w.I32(head);
        w.I32(m.Slot);
        w.I32(m.SlotData);
        mem += w.Data();
    }
    ForceFolderPath(SplitDirectoryPath(base));
    RewriteFile(base + QStringLiteral(".rtx"), rtx);
    RewriteFile(base + QStringLiteral(".lst"), lst);
    RewriteFile(base + QStringLiteral(".mem"), mem);
    if (SaveRegistrySubsets) {
        TRecordWriter order;
        for (int32_t p : FOrder)
            order.I32(p);
        RewriteFile(base + QStringLiteral(".ptr"), order.Data());
    }
    FModified = false;
}

void TRegistry::Changed()
{
    FModified = true;
    if (FOpened)
        return;
    try {
        SaveFiles();
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot write registry files\r\n") + GetRegistryFileName(), &e);
    }
}

void TRegistry::OpenRegistryFiles(bool &opened)
{
    opened = !FOpened;
    FOpened = true;
}

void TRegistry::CloseRegistryFiles(bool opened)
{
    if (!opened || !FOpened)
        return;
    FOpened = false;
    try {
        if (FModified)
            SaveFiles();
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot close registry \r\n") + GetRegistryFileName(), &e);
    }
}

void TRegistry::RegistryError(const QString &text, const std::exception *e) const
{
    const QString message = RegistryName + QStringLiteral(" registry error!\r\n   ") + text;
    if (e)
        ErrorMsgExc(message, e);
    else
        ErrorMsg(message);
}

// ---- Reading members ----

int32_t TRegistry::GetLastPosition() const
{
    return int32_t(FMembers.size());
}

bool TRegistry::CheckPosition(int &position) const
{
    if (position == 0)
        return true;
    if (position >= 1 && position <= LastPosition)
        return false;
    RegistryError(QStringLiteral("Accessing registry member that does not exist\r\n   Position=")
                  + QString::number(position) + QStringLiteral("\r\n   Highest position=")
                  + QString::number(LastPosition));
    position = 0;
    return true;
}

TRegistry::TMember *TRegistry::Member(int position)
{
    return position >= 1 && position <= FMembers.size() ? &FMembers[position - 1] : nullptr;
}

const TRegistry::TMember *TRegistry::Member(int position) const
{
    return position >= 1 && position <= FMembers.size() ? &FMembers[position - 1] : nullptr;
}

bool TRegistry::IsDeleted(int position) const
{
    const TMember *m = Member(position);
    return !m || m->Deleted;
}

QString TRegistry::GetName(int &position)
{
    if ((TheType == rtTranslation || TheType == rtComment) && position > LastPosition)
        return QString();
    if (CheckPosition(position))
        return QString();
    IsRedirected(position);
    const TMember *m = Member(position);
    if (!m)
        return QString();
    if (m->Deleted)
        return TheType == rtTranslation ? QStringLiteral("?") : QString();
    return m->Name;
}

QString TRegistry::GetShortName(int &position)
{
    return OneLineText(GetName(position));
}

QString TRegistry::MemberStr(int position)
{
    QString type = RegistryTypeName(TheType).toLower();
    if (!type.isEmpty())
        type[0] = type[0].toUpper();
    const QString name = GetShortName(position);
    return type + QStringLiteral(" #") + QString::number(position) + QStringLiteral(": ") + name;
}

TRedirect TRegistry::IsRedirected(int &position)
{
    TRedirect state = redNone;
    QSet<int> visited;
    for (TMember *m = Member(position); m && m->Redirect != redNone && m->RedirectPtr != 0; m = Member(position)) {
        if (visited.contains(position) || m->RedirectPtr < 1 || m->RedirectPtr > LastPosition) {
            RegistryError(QStringLiteral("Wrong redirection at member #") + QString::number(position));
            break;
        }
        visited.insert(position);
        state = m->Redirect;
        position = m->RedirectPtr;
    }
    return state;
}

void TRegistry::SetRedirect(int position, int target, TRedirect state)
{
    if (CheckPosition(position))
        return;
    TMember &m = FMembers[position - 1];
    m.Redirect = state;
    m.RedirectPtr = target;
    Reindex();
    Changed();
}

// ---- Name order ----

QString TRegistry::CleanRegistryText(const QString &name)
{
    QString clean = name;
    for (QChar &c : clean)
        if (c.unicode() == 0 || c.unicode() == 1 || c.unicode() == 26)
            c = QChar(3);
    qsizetype end = clean.size();
    while (end > 0 && (clean[end - 1] == u'\r' || clean[end - 1] == u'\n' || clean[end - 1] == u' '))
        --end;
    clean.truncate(end);
    return clean;
}

int TRegistry::CompareNames(const QString &a, const QString &b)
{
    const int upper = a.toUpper().compare(b.toUpper());
    if (upper != 0)
        return upper;
    return -a.compare(b);
}

bool TRegistry::FindIndexExt(const QString &name, int &index)
{
    const QString clean = CleanRegistryText(name);
    int low = 0, high = int(FOrder.size());
    while (low < high) {
        const int mid = (low + high) / 2;
        if (CompareNames(FMembers[FOrder[mid] - 1].Name, clean) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    index = low + 1;
    return low < FOrder.size() && FMembers[FOrder[low] - 1].Name == clean;
}

bool TRegistry::FindPosition(const QString &name, int &position)
{
    int index = 0;
    const bool found = FindIndexExt(name, index);
    position = found ? GetPosition(index) : 0;
    return found;
}

int TRegistry::GetPosition(int index) const
{
    return index >= 1 && index <= FOrder.size() ? FOrder[index - 1] : 0;
}

int TRegistry::GetIndex(int position) const
{
    return int(FOrder.indexOf(position)) + 1;
}

bool TRegistry::FilterMember(int position, int &Count)
{
    TMember *m = IsDeleted(position) ? nullptr : Member(position);
    if (!m)
        return false;
    QString text = m->Name;
    if (!FilterString(text, true, Count))
        return false;
    m->Name = text;
    Reindex();
    Changed();
    return true;
}

void TRegistry::Reindex()
{
    FOrder.clear();
    for (int p = 1; p <= FMembers.size(); ++p) {
        const TMember &m = FMembers[p - 1];
        if (!m.Deleted && m.Redirect == redNone)
            FOrder.append(p);
    }
    std::stable_sort(FOrder.begin(), FOrder.end(), [this](int32_t a, int32_t b) {
        return CompareNames(FMembers[a - 1].Name, FMembers[b - 1].Name) < 0;
    });
    RegistrySize[0] = int32_t(FOrder.size());
    LastPosition = GetLastPosition();
}

// ---- Adding members ----

int TRegistry::AddNewMember(int index, const QString &name, int user)
{
    try {
        TMember m;
        m.Name = CleanRegistryText(name);
        m.Deleted = false;
        m.Format = TheType == rtText ? 3 : 0;
        if (user != 0) {
            m.UserCount = 1;
            if (user > 0)
                m.Users.append(user);
        }
        FMembers.append(m);
        const int position = int(FMembers.size());
        FOrder.insert(std::clamp(index, 1, int(FOrder.size()) + 1) - 1, position);
        RegistrySize[0] = int32_t(FOrder.size());
        LastPosition = position;
        Changed();
        return position;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot add new member"), &e);
        return 0;
    }
}

int TRegistry::AddDeletedMember()
{
    try {
        FMembers.append(TMember());
        LastPosition = int32_t(FMembers.size());
        Changed();
        return LastPosition;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot add empty registry member"), &e);
        return 0;
    }
}

int TRegistry::AddMemberWithUser(const QString &name, int element)
{
    int index = 0;
    if (FindIndexExt(name, index)) {
        int position = GetPosition(index);
        AddPositionUser(position, element);
        return position;
    }
    return AddNewMember(index, name, element);
}

bool TRegistry::MakeUnique(QString &name)
{
    int position = 0;
    if (!FindPosition(name, position))
        return false;
    const QString base = CleanRegistryText(name);
    for (int n = 2;; ++n) {
        const QString candidate = base + QStringLiteral(" (") + QString::number(n) + u')';
        if (!FindPosition(candidate, position)) {
            name = candidate;
            return true;
        }
    }
}

int TRegistry::AddUniqueMember(QString &name)
{
    MakeUnique(name);
    int index = 0;
    FindIndexExt(name, index);
    return AddNewMember(index, name, 0);
}

// ---- Changing and deleting members ----

void TRegistry::RenameMember(int position, QString name, bool unique)
{
    TMember *m = IsDeleted(position) ? nullptr : Member(position);
    if (!m) {
        RegistryError(QStringLiteral("Cannot rename a deleted member #") + QString::number(position));
        return;
    }
    if (m->Name == CleanRegistryText(name))
        return;
    if (unique)
        MakeUnique(name);
    m->Name = CleanRegistryText(name);
    Reindex();
    Changed();
}

int TRegistry::ReplaceMember(int oldPosition, const QString &name, int element)
{
    int position = 0;
    if (oldPosition > 0 && FindPosition(name, position) && position == oldPosition)
        return oldPosition;
    position = AddMemberWithUser(name, element);
    if (position != 0 && oldPosition > 0 && oldPosition != position)
        RemovePositionUser(oldPosition, element);
    return position;
}

bool TRegistry::DeleteMember(int position, bool ask)
{
    if (position < 1 || IsDeleted(position))
        return false;
    if (ask && AskYesNo(QStringLiteral("Delete ") + MemberStr(position) + u'?') != mrYes)
        return false;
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
    }
    TMember *m = Member(position);
    if (!m)
        return false;
    m->Deleted = true;
    m->Name.clear();
    m->Users.clear();
    m->UserCount = 0;
    m->Redirect = redNone;
    m->RedirectPtr = 0;
    Reindex();
    Changed();
    return true;
}

// ---- Users ----

void TRegistry::AddPositionUser(int &position, int element)
{
    if (CheckPosition(position))
        return;
    IsRedirected(position);
    TMember *m = Member(position);
    if (!m || m->Deleted) {
        InfoMsg(QStringLiteral("Warning! Element count operation on a deleted registry member\r\n   Registry: ")
                + RegistryTypeName(TheType) + QStringLiteral("\r\n   Posit: ") + QString::number(position)
                + QStringLiteral("\r\n   Used by: ") + ElementDescription(element));
        position = 0;
        return;
    }
    ++m->UserCount;
    if (element > 0)
        m->Users.append(element);
    Changed();
}

void TRegistry::RemovePositionUser(int &position, int element)
{
    if (CheckPosition(position))
        return;
    IsRedirected(position);
    TMember *m = Member(position);
    if (!m || m->Deleted || m->UserCount <= 0)
        return;
    // An element that does not use the member takes no use away from those
    // that do.
    const qsizetype at = m->Users.lastIndexOf(element);
    if (element > 0 && at < 0)
        return;
    if (at >= 0)
        m->Users.removeAt(at);
    --m->UserCount;
    Changed();
}

bool TRegistry::IsRegistered(int position, int element, bool warning)
{
    if (position == 0)
        return true;
    const TMember *m = Member(position);
    const bool registered = m && m->Users.contains(element);
    if (!registered && warning)
        RegistryError(QStringLiteral("Element not registered as a user\r\n   ") + MemberStr(position)
                      + QStringLiteral("\r\n   User: ") + ElementDescription(element));
    return registered;
}

int TRegistry::GetUserCount(int position) const
{
    const TMember *m = Member(position);
    return m && !m->Deleted ? m->UserCount : 0;
}

int TRegistry::GetFullUserList(int position, TQueue &queue) const
{
    const TMember *m = Member(position);
    if (!m)
        return 0;
    for (int32_t user : m->Users)
        queue.Add(user, NotUnique);
    return int(m->Users.size());
}

int TRegistry::GetSiftedUserList(int position, TQueue &queue) const
{
    const TMember *m = Member(position);
    if (!m)
        return 0;
    QSet<int32_t> seen;
    for (int32_t user : m->Users)
        if (!seen.contains(user)) {
            seen.insert(user);
            queue.Add(user, NotUnique);
        }
    return int(seen.size());
}

int TRegistry::GetFirstUser(int position) const
{
    const TMember *m = Member(position);
    return m && !m->Users.isEmpty() ? m->Users.first() : 0;
}

// ---- Member fields ----

uint8_t TRegistry::GetFormat(int &position)
{
    if (CheckPosition(position))
        return 0;
    IsRedirected(position);
    const TMember *m = Member(position);
    return m ? m->Format : 0;
}

void TRegistry::SetFormat(int position, uint8_t format)
{
    if (TMember *m = Member(position)) {
        m->Format = format;
        Changed();
    }
}

int32_t TRegistry::SlotFromPosition(int position) const
{
    const TMember *m = Member(position);
    if (!m || m->Deleted)
        return TheType == rtTemplate ? -1 : 0;
    return m->Slot;
}

void TRegistry::SetSlot(int position, int32_t slot)
{
    if (TMember *m = Member(position)) {
        m->Slot = slot;
        Changed();
    }
}

int32_t TRegistry::GetSlotData(int position) const
{
    const TMember *m = Member(position);
    return m ? m->SlotData : 0;
}

void TRegistry::SetSlotData(int position, int32_t value)
{
    if (TMember *m = Member(position)) {
        m->SlotData = value;
        Changed();
    }
}

int64_t TRegistry::GetSecondaryStorageSize()
{
    // Members keep no files of their own here, so none lie in secondary
    // storage.
    return 0;
}

// ---- The phonetic pair ----

TTwinRegistries::TTwinRegistries(const QString &name)
{
    const QString twin = name.left(7);
    Twin1 = std::make_unique<TRegistry>(rtPhonetic1, twin + u'1');
    Twin2 = std::make_unique<TRegistry>(rtPhonetic2, twin + u'2');
}
