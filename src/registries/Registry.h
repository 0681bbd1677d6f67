#pragma once
// A registry: a store of named members of one kind (texts, fonts, images ...)
// at 1-based positions that elements point at. Every member has a name, a
// format byte, a file-space slot, a 32-bit data field, a redirection and the
// list of its users (element numbers, one entry per use).
//
// This registry keeps its members in memory. It reads its files when it is
// made and writes them back, whole, when the outermost bracket of
// OpenRegistryFiles/CloseRegistryFiles closes and when it is destroyed:
//   <base>.mem  one 30-byte record per position: user count (i32), format
//               (u8), redirection (u8), redirection target (i32), 1-based
//               offset of the name entry in .rtx (i32; 0 = deleted), its
//               length (i32), newest user record (i32), slot (i32), data (i32)
//   <base>.rtx  name entries: the name in UTF-8, 0x00, the position (i32), 0x01
//   <base>.lst  8-byte user records: the user (i32) and the next older record
//               of the same member (i32; 0 = end)
//   <base>.ptr  the positions of the live, unredirected members in name order
// A registry whose name order is empty when it is destroyed deletes its files.
#include "core/ServiceTypes.h"

#include <QList>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>
#include <memory>

class TDatabase;
class TQueue;

enum TRedirect : uint8_t { redNone, redActive, redDisposable };

// Set while the repair creates its recovery registries: their names start
// with "R" and new members are appended at the end.
extern bool RepairRegistries;
// Normally set; while clear, a registry does not write its name order.
extern bool SaveRegistrySubsets;

// A name that may become a file name inside a registry folder: not empty, no
// "/" or "\", no "..", no wildcards, no control characters and none of the
// characters that file names may not hold (":", "<", ">", the double quote,
// "|").
bool IsRegistryFileToken(const QString &name);

class TRegistry {
public:
    // The registry of that type with the base file name filename (its folder
    // follows from the type: the collection's translat folder for a
    // translation, the program's phonetic folder for a phonetic twin, else the
    // collection's registry folder). Missing files are created. The owner
    // gives the collection folder; the process-wide collection by default.
    // Throws EFCreateError for a name that is no plain file-name token.
    TRegistry(TRegistryType RType, const QString &filename, TDatabase *owner = nullptr);
    virtual ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    // ---- Fields ----
    // The highest position in use.
    int32_t LastPosition = 0;
    // Members of each member subset; index 0 is the whole name order.
    std::array<int32_t, 6> RegistrySize{};
    // The name of the registry, which is also the base name of its files.
    QString RegistryName;
    TRegistryType TheType = rtNone;
    bool RecovRegistry = false;
    // Redirection targets kept by the repair while it copies a registry.
    QVector<int32_t> Redirects;

    // ---- Files ----
    // The base path of the files, without extension.
    QString GetRegistryFileName() const;
    // The bracket around work on the files: opened tells whether this call
    // opened them; only that caller's close (or a close with true) closes
    // them and writes what changed.
    virtual void OpenRegistryFiles(bool &opened);
    virtual void CloseRegistryFiles(bool opened);

    // ---- Reading members ----
    int32_t GetLastPosition() const;
    // True for a deleted member and for an invalid position.
    bool IsDeleted(int position) const;
    // The member's name after following its redirection (position becomes
    // the final target): empty for a deleted member, "?" for a deleted
    // translation.
    QString GetName(int &position);
    // GetName as one line.
    QString GetShortName(int &position);
    // "<Type> #<n>: <short name>" for messages.
    QString MemberStr(int position);
    // Follows the redirection chain; position becomes its end.
    TRedirect IsRedirected(int &position);
    void SetRedirect(int position, int target, TRedirect state);

    // ---- Name order ----
    // True when a member of exactly that name exists.
    bool FindPosition(const QString &name, int &position);
    // True when the exact name exists; index (1-based) is its place in name
    // order or the place where it would be inserted.
    bool FindIndexExt(const QString &name, int &index);
    // The position at a place in name order (0 outside it), and back (0 for
    // a member not in the order).
    int GetPosition(int index) const;
    int GetIndex(int position) const;
    // Rebuilds the name order from the members.
    void Reindex();

    // ---- Adding members ----
    // A member of that name at that place in name order, with user (0: none)
    // as its first user; its position, 0 on failure.
    int AddNewMember(int index, const QString &name, int user);
    // An empty, deleted member record at the end.
    int AddDeletedMember();
    // The member of that name (added when missing) with element as a user.
    int AddMemberWithUser(const QString &name, int element);
    // Changes name so that no member has it (a number in brackets is
    // appended); true when it changed.
    bool MakeUnique(QString &name);
    // MakeUnique, then a new member of that name without users; its position.
    int AddUniqueMember(QString &name);

    // ---- Changing and deleting members ----
    // Gives the member a new text (made unique first when asked).
    void RenameMember(int position, QString name, bool unique);
    // Moves element's use from oldPosition (0: none) to the member of that
    // name, added when missing; the new position (oldPosition when it already
    // has that name).
    int ReplaceMember(int oldPosition, const QString &name, int element);
    // Deletes the member (after a question when ask): its users of the
    // concept, link and template registries are disconnected first. True
    // when deleted.
    virtual bool DeleteMember(int position, bool ask);
    // Takes a file into the registry as a member of that name, reusing a
    // member of the same name; the position (0 on failure). The file stays
    // where it is.
    int IntegrateFile(QString &name, QString &file, bool keepSlot);

    // ---- Users ----
    // One use more or less by element (position follows a redirection;
    // nothing for position 0).
    virtual void AddPositionUser(int &position, int element);
    virtual void RemovePositionUser(int &position, int element);
    // True when element is among the member's users (and for position 0).
    bool IsRegistered(int position, int element, bool warning);
    int GetUserCount(int position) const;
    // Appends the users, oldest first, with or without duplicates; the count.
    int GetFullUserList(int position, TQueue &queue) const;
    int GetSiftedUserList(int position, TQueue &queue) const;
    // The oldest user; 0 when there is none.
    int GetFirstUser(int position) const;

    // ---- Member fields ----
    uint8_t GetFormat(int &position);
    void SetFormat(int position, uint8_t format);
    int32_t SlotFromPosition(int position) const;
    void SetSlot(int position, int32_t slot);
    int32_t GetSlotData(int position) const;
    void SetSlotData(int position, int32_t value);

    // Runs the loaded text filter over the member's text (cutting to the end
    // at an unclosed delimiter); a change is reported and counted and becomes
    // the member's text. True when the text changed.
    bool FilterMember(int position, int &Count);

    // Images: moves the web addresses that an older image name carries
    // ("(source=...") into an image reference and gives the member the
    // cleaned name, which is the result. Other registries, and images until
    // references are kept, leave the name as it is.
    virtual QString UpgradeImageName(int position, const QString &OldName) { return OldName; }

    // Bytes of member files kept in secondary storage; negative on failure.
    int64_t GetSecondaryStorageSize();

    // Reports a failure of this registry.
    void RegistryError(const QString &text, const std::exception *e = nullptr) const;

private:
    struct TMember {
        QString Name;
        bool Deleted = true;
        int32_t UserCount = 0;
        uint8_t Format = 0;
        TRedirect Redirect = redNone;
        int32_t RedirectPtr = 0;
        int32_t Slot = 0;
        int32_t SlotData = 0;
        // Users, oldest first.
        QList<int32_t> Users;
    };

    // True (after a report) for a position that names no member; 0 passes
    // silently as true.
    bool CheckPosition(int &position) const;
    TMember *Member(int position);
    const TMember *Member(int position) const;
    // Compares names in name order: upper-cased first, then by their own code
    // units, larger first.
    static int CompareNames(const QString &a, const QString &b);
    static QString CleanRegistryText(const QString &name);
    void VerifyRegistryFiles();
    void CreateRegistryFiles();
    void LoadFiles();
    void SaveFiles();
    // Marks the files changed and writes them at once outside a bracket.
    void Changed();

    TDatabase *FOwner = nullptr;
    QList<TMember> FMembers;
    // Positions of the live, unredirected members in name order.
    QList<int32_t> FOrder;
    bool FOpened = false;
    bool FModified = false;
};

// The phonetic pair: words in Twin1, their transcriptions in Twin2, both in
// the program's phonetic folder, named after the pair's name (at most 7
// characters) followed by "1" and "2".
class TTwinRegistries {
public:
    explicit TTwinRegistries(const QString &name);
    std::unique_ptr<TRegistry> Twin1;
    std::unique_ptr<TRegistry> Twin2;
};
