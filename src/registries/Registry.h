#pragma once
// A registry: a store of named members of one kind (texts, fonts, images ...)
// at 1-based positions that elements point at. A member's position is its
// record number, given when it is created and never changed; its name is its
// identity within the registry. Every member has a format byte, a file-space
// slot, a 32-bit data field, a redirection and the list of its users (element
// numbers in most registries, one entry per use).
//
// The registry works on its files directly; names are never cached:
//   <base>.mem  one 30-byte record per position (record n - 1 is position n):
//               0 UserCount (i32), 4 Format (u8), 5 Redirect (u8), 6
//               RedirectPtr (i32), 10 TextPtr (i32, 1-based offset of the
//               name entry in .rtx; 0 = deleted), 14 TextLen (i32, the entry's
//               length), 18 UserListHead (i32, newest user record; 0 = none),
//               22 Slot (i32), 26 SlotData (i32)
//   <base>.rtx  name entries: the name in UTF-8, 0x00, the position (i32),
//               0x01; new entries are appended, dead ones filled with bytes 2
//   <base>.lst  8-byte user records: the user (i32) and the next older record
//               of the same member (i32; 0 = end); records are never reused
//   <base>.ptr  the positions of the live, unredirected members in name order
//               (subset 0); <base>.su1 to .su5 the selections 1 to 5
//   <base>_users/<position>.sub  the users of a member with more than 70
//               uses, oldest first: a new user is appended in place, a file
//               that loses users is rewritten whole
// Every access to the files is bracketed by OpenRegistryFiles and
// CloseRegistryFiles; only the outermost bracket opens and closes them, so
// operations nest freely. Member records, names and user records are written
// at once, in place; index arrays are held in memory and written (each as a
// whole file, only when changed) when the outermost bracket closes and at
// destruction. The member files of the registries with files lie in the
// collection's file space (registries/Filespace.h), found by each member's
// slot and format.
#include "core/ServiceTypes.h"
#include "registries/filespace/Filespace.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTemporaryDir;
class TDatabase;
class TFileStream;
class THugeArray;
class TProgressBox;
class TQueue;
class TLexiconRegistry;
class TTypedFile;

enum TRedirect : uint8_t { redNone, redActive, redDisposable };

// A registry subset: 0 is the whole name order, 1 to 5 are selections.
using TSubsetNo = uint8_t;
inline constexpr int RegistrySubsets = 6;

inline constexpr int RegistryMemberRecordSize = 30;
inline constexpr int RegistryUserRecordSize = 8;
// A member keeps its users in a users file above this many uses; a users
// file folds back into the chain below FoldUserCount uses.
inline constexpr int MaxChainUsers = 70;
inline constexpr int FoldUserCount = 20;
// A user chain is read for at most this many records.
inline constexpr int MaxChainWalk = 140;
// A lexicon member lists the users of this many uses; later uses only count.
inline constexpr int MaxLexiconUsers = 499;

struct TRegistryMemberRecord {
    int32_t UserCount = 0;
    uint8_t Format = 0;
    uint8_t Redirect = redNone;
    int32_t RedirectPtr = 0;
    int32_t TextPtr = 0;
    int32_t TextLen = 0;
    int32_t UserListHead = 0;
    int32_t Slot = 0;
    int32_t SlotData = 0;
    bool operator==(const TRegistryMemberRecord &) const = default;
};

struct TRegistryUserRecord {
    int32_t ElementNo = 0;
    int32_t Next = 0;
};

// The stored forms of the records, and back (a short buffer reads as zeros).
QByteArray MemberRecordBytes(const TRegistryMemberRecord &record);
TRegistryMemberRecord MemberRecordFromBytes(const QByteArray &bytes);

// One line of a member's user list for the registry window: the text and the
// user it names.
struct TUserLine {
    QString Text;
    int User = 0;
};

// Set while the repair creates its recovery registries: their names start
// with "R" and new members are appended at the end.
extern bool RepairRegistries;
// Normally set; while clear, a registry does not write its index arrays.
extern bool SaveRegistrySubsets;
// Set while an XML synchronisation runs with "Modify secondary storage": a
// file brought back into its slot is written to secondary storage.
extern bool ModifySecondaryStorage;

// ---- Member files ----
// The registries whose members own a file: text (only formats 2 HTML and 4
// e-mail), image, sound, video, script, style, binary and OLE.
bool RegistryHasFiles(int type);
// The extension (lower case, no dot) of a member file by registry and format:
// text 1 "rtf", 2 "htm", 3 "txt", 4 "eml"; image 1 "gif", 2 "jpg", 3 "ico", 4
// "wmf", 5 "png", 6 "tif", else "bmp"; sound, video and binary "*" (the file
// keeps its own extension); script "scr"; style "css"; none otherwise.
QString RegistryFileExtension(int type, uint8_t format);
// The format of a new file by its extension, of which the first four
// characters count (any case): TXT 3, RTF 1, HTM(L) 2, EML 4, BMP 0, GIF 1,
// JPG/JPEG 2, ICO 3, WMF 4, PNG 5, TIF(F) 6, anything else 0.
uint8_t FormatFromFileName(const QString &fileName);

// The storage statistics of a registry. Formats 0 to 9 are counted (sound
// and video members count as format 0; binary members as 1 when their format
// byte is 44, else 0); a member of a higher format enters the totals only.
struct TRegistrySizeStats {
    // Members per format.
    std::array<int32_t, 10> FormatCount{};
    // Characters of the names: element 0 all, element f + 1 format f.
    std::array<int64_t, 11> TextSize{};
    // Member files found, by format: in primary storage (in the text registry
    // element 1 starts at 1, for its RTF store), in a separate secondary
    // storage, and link targets.
    std::array<int64_t, 11> PrimaryFileCount{};
    std::array<int64_t, 11> SecondaryFileCount{};
    std::array<int64_t, 11> LinkedFileCount{};
    // Bytes: element 0 all, element f + 1 format f.
    std::array<int64_t, 12> PrimaryFileSize{};
    std::array<int64_t, 12> SecondaryFileSize{};
    std::array<int64_t, 12> LinkedFileSize{};
    // Bytes of the "_files" folders of HTML texts (linked ones count as
    // primary).
    int64_t PrimaryHTMDirSize = 0;
    int64_t SecondaryHTMDirSize = 0;
};

// What a text export writes of words and their transcriptions: only
// emUntranslated differs (untranslated words only, "?" as transcription).
enum TExportMode : uint8_t { emTranslated, emUntranslated, emUntranslatedContext, emAll };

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
    // collection's registry folder). Missing files are created; a missing
    // name order beside live members is rebuilt. The owner gives the
    // collection folder; the process-wide collection by default. Throws
    // EFCreateError for a name that is no plain file-name token.
    TRegistry(TRegistryType RType, const QString &filename, TDatabase *owner = nullptr);
    // Saves the changed index arrays and frees them; closes files that a
    // failed operation left open; deletes the registry's files (by their exact
    // names) when its member file holds no live member.
    virtual ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    // ---- Fields ----
    TRegistryType TheType = rtNone;
    // The name of the registry, which is also the base name of its files.
    QString RegistryName;
    bool RecovRegistry = false;
    // The files .mem, .rtx and .lst are open (inside a bracket).
    bool RegistryOpened = false;
    // The highest position: the records of .mem. Never shrinks.
    int32_t LastPosition = 0;
    // The index array of each subset while it is loaded, and its size.
    std::array<std::unique_ptr<THugeArray>, RegistrySubsets> MembersArray;
    std::array<bool, RegistrySubsets> Loaded{};
    std::array<int, RegistrySubsets> RegistrySize{};
    // The current subset (255 only while none is), and its index array.
    TSubsetNo SubsetNo = 255;
    THugeArray *Members = nullptr;
    // The current subset is a sorted view; lookups then work in subset 0.
    bool Sorted = false;
    // Set while a name is made unique; lookups then work in subset 0.
    bool UseTopSubset = false;
    // Redirection targets kept by the repair while it copies a registry.
    QVector<int32_t> Redirects;

    // ---- Files ----
    // The base path of the files, without extension.
    QString GetRegistryFileName() const;
    // Creates the folder and empty .ptr, .mem, .rtx and .lst files,
    // overwriting existing ones.
    virtual void CreateRegistryFiles();
    // The check run at creation: an older .reg name file becomes the .rtx
    // file; a registry missing its .mem or .rtx file starts empty.
    void VerifyRegistryFiles();
    // The bracket around work on the files: shut tells whether this call
    // opened them; only that caller's close (or a close with true) closes
    // them and writes the changed index arrays.
    virtual void OpenRegistryFiles(bool &shut);
    virtual void CloseRegistryFiles(bool shut);
    // Reports a failure of this registry ("<name> registry error!").
    void RegistryError(const QString &text, const std::exception *e = nullptr) const;

    // ---- Reading members by position ----
    // The records of .mem.
    int32_t GetLastPosition();
    // True (after a report for a position beyond the last one) for a position
    // that names no record; position 0 passes silently. position becomes 0.
    bool CheckPosition(int &position);
    // True for a deleted member and for an unusable position.
    bool IsDeleted(int position);
    int32_t GetTextPtr(int position);
    int32_t GetTextLen(int position);
    // The uses of the member; 0 for a deleted member.
    int GetUserCount(int position);
    // The member's name after following its redirection (position becomes
    // the chain's end): empty for a deleted member, "?" for a deleted
    // translation.
    QString GetName(int &position);
    // GetName as one line.
    QString GetShortName(int &position);
    // "<Type> #<n>: <short name>" for messages.
    QString MemberStr(int position);
    // Control characters 0, 1 and 26 become 3; line breaks and blanks at the
    // end are cut (the HTML form: and at the start, tabs too); then the name
    // is made what the name file gives back: byte-order marks at the start
    // dropped, half a surrogate pair as "?". Every name is cleaned before it
    // is written, ordered or looked up.
    static void CleanRegistryText(QString &name);
    static void CleanRegistryHTMLText(QString &name);

    // The member record of a usable position (the files open); throws on a
    // failed read or write.
    TRegistryMemberRecord ReadMemberRecord(int position);
    void WriteMemberRecord(int position, const TRegistryMemberRecord &record);
    // The same inside a bracket of their own: the record read, or read,
    // changed and written back.
    TRegistryMemberRecord ReadRecordAt(int position);
    void ChangeRecordAt(int position, const std::function<void(TRegistryMemberRecord &)> &change);
    // Writes the cleaned name's entry at the record's TextPtr and sets its
    // TextLen; the caller writes the record.
    void WriteMemberName(int position, TRegistryMemberRecord &record, QString name);
    void WriteMemberText(int position, int textPtr, int &textLen, const QString &text);

    // ---- Member fields ----
    // Format (position follows its redirection), slot and slot data.
    uint8_t GetFormat(int &position);
    void SetFormat(int position, uint8_t format);
    // 0 for a deleted member (-1 in the template registry).
    int32_t SlotFromPosition(int position);
    void SetSlot(int position, int32_t slot);
    int32_t GetSlotData(int position);
    void SetSlotData(int position, int32_t value);

    // ---- Subsets and name order ----
    QString GetSubsetFileName(int No) const;
    // Makes subset No current, loading it when needed.
    void SetSubset(TSubsetNo No);
    void LoadMembers(int No);
    // Saves subset No's array when it changed (while SaveRegistrySubsets).
    void SaveMembers(int No);
    void SaveAllMembers();
    // Drops arrays from memory without saving (1 to 5 unless WithFirst).
    void FreeMembers(int No);
    void FreeAllMembers(bool WithFirst);
    // Drops the subset's array and loads it again from its file, current.
    void ReloadMembers(int TheSubset);
    // The subset a new selection goes to; false (after a message) in the last.
    bool GetNextSubset(TSubsetNo &NewSubset);
    // Deletes subset No (1 to 5) and moves the later ones down by one; the
    // caller has made subset 0 current.
    void DeleteSubset(int No);
    // Index (rank in the current subset) to position, and back (0 when not
    // in it; one past the end gives 0 silently).
    int GetPosition(int index);
    int GetIndex(int position);
    // Lookups work in subset 0 (a sorted view or a name made unique).
    bool InTopSubset() const { return Sorted || UseTopSubset; }
    // Bisection over the current subset: true only for an identical name;
    // index is the hit or the insertion point.
    bool FindIndexExt(const QString &name, int &index);
    // FindIndexExt in the subset that lookups use.
    bool FindIndex(const QString &name, int &index);
    // FindIndex and the position there: without a hit the member at the
    // insertion point, 0 past the end.
    bool FindPosition(const QString &name, int &position);
    // Appends random characters "!" to "~" until no member has the name; true
    // when it changed (after cleaning).
    bool MakeUnique(QString &name);
    // With query (and questions allowed) lets the user edit the name first;
    // false when cancelled. Then MakeUnique.
    bool GetUniqueName(QString &name, bool query);
    // Rebuilds the name order from the member file.
    void Reindex();
    // True when subset 0 lists exactly the live, unredirected members of the
    // member file, each once (a process that died between writing members
    // and saving the order leaves them apart).
    bool NameOrderAgrees();

    // ---- Adding and deleting members ----
    // The member of that name (created when missing) with element (0: none)
    // as one more user; its position, 0 for an empty name or a failure. The
    // registry is left in subset 0.
    int AddMember(const QString &name) { return AddMemberWithUser(name, 0); }
    int AddMemberWithUser(const QString &name, int element);
    // The position at index of subset 0, element added as a user.
    int AddIndexUser(int index, int element);
    // A new member of that (new) name inserted at index of subset 0.
    int AddNewMember(int index, const QString &name, int user);
    // The position for a new member: a free record found by a few random
    // probes, else one past the end (the files open). members, when known
    // (not -1), counts the members whose records stand in the file: with a
    // member in every record the probes read none.
    int GetNewPosition(int members = -1);

    // ---- Bulk passes ----
    // While a pass that adds many members holds the registry (HoldForBulkPass
    // ... ReleaseBulkPass, nested), its files stay open and are held in
    // memory (TTypedFile), the names that lookups read are remembered, and
    // the members that AddMemberWithUser creates wait outside the name order
    // of subset 0 - found by their names at once - until they enter it
    // together in one pass over it: before anything else uses the order
    // (THugeArray::BeforeUse) and when the hold ends. The order and the
    // files come out as adding the members one by one leaves them.
    void HoldForBulkPass();
    void ReleaseBulkPass();
    bool HeldForBulkPass() const { return FBulkHolds > 0; }
    // Brings the waiting members into the name order.
    void MergePendingMembers();
    // Writes back what a bulk pass holds of the registry, in the order that
    // a fault at any moment (a full disk, a kill) cannot split a member's
    // count from its list: the names and the user chains, then the users
    // files that gain or keep users, then the member records that point into
    // them and count their users, last the users files that go (their users
    // are in a chain the records point to by then). A fault before the
    // records leaves lists that name users the records do not count yet,
    // users of elements whose records are written later still, which the
    // check after an unclean close drops (DropUsers).
    void WriteBackBulkPass();
    // Writes the name order of subset 0 (throws, unlike SaveMembers).
    void SaveNameOrder();
    // Lets go of what a bulk pass holds without writing it (a pass whose
    // writes failed): the files, the order and the last position read as the
    // disk holds them. The hold itself stays, to be released.
    void AbandonBulkPass();
    // MakeUnique, then AddMember; name receives the name used.
    int AddUniqueMember(QString &name);
    // Appends an empty, deleted record; the new last position.
    int AddDeletedMember();
    // Appends empty records until LastPosition reaches upTo.
    bool FillEmpty(int upTo);
    // Deletes the member (asking with confirm while it has users): it leaves
    // the name order, its name is blanked and its record cleared. True when
    // the member was deleted.
    virtual bool DeleteMember(int position, bool confirm);
    // Deletes the member from the current subset's order and the registry.
    virtual void DeleteSubsetMember(TSubsetNo subset, int position, bool confirm);
    // Reports an element that uses a member without being its user.
    void RegistrationWarning(int position, const QString &name, int element);
    // Takes a member file of an import into the registry as a member of that
    // name (character 2 of the transfer form stands for a line break): a
    // member of that name whose file has the same size is reused (a differing
    // file date is reported), otherwise the file is imported (with keepSlot
    // into the slot its bare name numbers). Only files inside the folders of
    // the open import scope are taken (registries/media/ImportSources.h). The
    // position (0 on failure). The file stays where it is.
    int IntegrateFile(QString &name, QString &file, bool keepSlot);

    // ---- Users ----
    // One use more or less by element (position follows a redirection;
    // nothing for position 0). The last user's leaving deletes the member in
    // the registries that drop unused members (asking in some).
    virtual void AddPositionUser(int &position, int element);
    virtual void RemovePositionUser(int &position, int element);
    // count uses more, users listing the users to store.
    void AddPositionUsers(int &position, TQueue &users, int count);
    // count uses less, users listing the users to take off.
    void RemovePositionUsers(int &position, TQueue &users, int count);
    // The users, oldest first, with or without duplicates (list cleared
    // first); the use count (the entries of a users file).
    virtual int GetUserListExt(int position, TQueue &list, bool allowDuplicates);
    int GetFullUserList(int position, TQueue &list) { return GetUserListExt(position, list, true); }
    int GetSiftedUserList(int position, TQueue &list) { return GetUserListExt(position, list, false); }
    // The oldest user; 0 when there is none.
    int GetFirstUser(int position);
    // True when element is among the member's users (and for position 0).
    bool IsRegistered(int position, int element, bool warning);
    // The users without duplicates as lines for the registry window.
    virtual void CollectUsers(int position, QList<TUserLine> &list);
    // Shows the member's first user in the element window.
    void GoToElementByPosit(int position);
    // Writes the elements that use the members of the current subset (each
    // once, in order of first appearance) to a subset file.
    void GenerateElementSubset(const QString &subsetFile, const QString &subsetName);
    // The users file of a position.
    QString UsersFileName(int position) const;
    // Puts every member's users right after an unclean close: drops the
    // users that keep refuses (elements that are not there) and makes the
    // use count the number of users listed (a lexicon member past its
    // listed uses keeps its count less the dropped ones). A users file that
    // stands beside a chain the record points at is one whose users moved
    // into the chain, or one written before the record that was to count
    // them: the chain is the list and the file goes. A list past the chain's
    // limit moves into a users file.
    struct TUsersPutRight {
        int64_t Dropped = 0;   // users dropped
        int64_t Recounted = 0; // members whose count changed otherwise
    };
    TUsersPutRight DropUsers(const std::function<bool(int32_t)> &keep);

    // ---- Renaming, merging and redirecting ----
    // Gives the member (the end of its redirection chain) a new name, made
    // unique first when asked; its new index in the name order (0 on failure).
    virtual int RenameMember(int position, QString name, bool unique);
    // Asks the user for a new name (Simple: a one-line input) and renames,
    // merging with a member of that name when asked; true when renamed.
    bool RenameAsk(int position, bool Simple);
    // Turns from into a redirection to to, moving its users there; to, or 0
    // on failure.
    int RedirectMember(int from, int to);
    int MergeMembers(int from, int to);
    void MergeUserLists(int from, int to);
    // Follows the redirection chain from position, which becomes its end;
    // the redirection of the starting record.
    TRedirect IsRedirected(int &position, int element = 0);
    void SetRedirect(int position, int target, TRedirect redirect);
    // The element stops using the member at position and uses the member of
    // that name instead (created when missing); the position it uses now.
    int ReplaceMember(int position, const QString &name, int element);
    // Replaces oldText by newText in nameText (the member's name) and renames
    // the member to the result; 1 when the name changed.
    virtual int ReplaceMemberStrings(int position, QString nameText, const QString &oldText,
                                     const QString &newText, unsigned options);

    // Runs the loaded text filter over the member's name (cutting to the end
    // at an unclosed delimiter); a change is reported and counted and renames
    // the member. True when the name changed.
    bool FilterMember(int position, int &Count);

    // Images: moves the web addresses that an older image name carries
    // ("(source=...") into an image reference and gives the member the
    // cleaned name, which is the result. Other registries, and images until
    // references are kept, leave the name as it is.
    virtual QString UpgradeImageName(int position, const QString &OldName) { return OldName; }

    // ---- Member files and slots ----
    // The slot of the member at index of the current subset.
    int32_t SlotFromIndex(int index);
    // The format that the file's extension gives (not in the binary
    // registry).
    void SetFormatFromFile(int position, const QString &FileName);
    // The extension of the member's file by its format.
    QString ExtensionFromPosition(int position);
    // The member's own file in its slot, without following redirection or
    // link files: fsNone (empty path) for position 0, a registry without
    // files and a text without file; fsMissing for a member without slot, a
    // missing file (the path where it belongs) and a file hidden by a stray
    // HTML page; fsExists with the file, or with the slot's link file. A "*"
    // extension takes the file of any extension (never a deletion marker). The
    // create modes make the slot's folders for a missing file.
    QString DirectFileFromPosition(int &Posit, TFileAccessMode AccessMode, TFileStatus &FileStatus,
                                   bool ModifyPosit = false);
    // DirectFileFromPosition of the end of the member's redirection chain.
    QString StoredFileFromPosition(int &Posit, TFileAccessMode AccessMode, TFileStatus &FileStatus,
                                   bool ModifyPosit = false);
    // The file that an element sees: the stored file, a link file replaced
    // by its target (fsMissing when the target is gone). Position 0 gives an
    // empty path with fsMissing. With ModifyPosit the position becomes the
    // end of its redirection chain.
    QString FileFromPosition(int &Posit, TFileAccessMode AccessMode, TFileStatus &FileStatus,
                             bool ModifyPosit = false);
    // FileFromPosition with faFirst, the status dropped.
    QString FilenameFromPosition(int position);
    // The member's file is a link to a file outside the collection (texts,
    // images, sounds, videos and binaries only).
    bool IsLinked(int position);
    // Replaces the member's file by a copy of FileName (a slot is taken for a
    // member without one) and sets the format from its extension; with
    // Confirm the user is asked first. The old file goes only once the copy
    // is in place. True when the file was replaced.
    bool OverwriteRegistryFile(int position, const QString &FileName, bool Confirm);
    // Writes the member's link file (one line, UTF-8) naming Filename.
    void CreateLinkFile(int position, const QString &Filename);
    // Takes a file in as a member that links to it where it is; the new
    // position or 0.
    int LinkFile(const QString &FileName, bool ask);
    // The member of that name (added when missing) with that slot and slot
    // data; 0 for an empty name.
    int AddMemberSlotData(const QString &AWord, int32_t Slot, int32_t SlotData);
    // AddMemberSlotData with a newly allocated slot.
    int AddMemberSlot(const QString &Name);
    // Lets the user bring a file into the registry: picked from disk, or
    // downloaded from an http or https address typed in (into the collection's
    // temp folder); as a link with ExternalFile. The new position or 0.
    int FetchFile(bool ExternalFile, bool Internet);
    // The repair's check of a member's slot: reports a slot beyond the file
    // space, files of other members, wrong file sizes, missing files and
    // links; moves the member's file out of a crowded slot into a new one
    // (slot then names it; the old file is deleted only after the copy is
    // verified) and clears the slot of a member that has no file.
    void VerifySlot(int position, int32_t &slot);
    // The folder the last file of this kind was imported from.
    QString GetImportPath();
    void SetImportPath(const QString &FileName);
    // Bytes of member files kept in a separate secondary storage; negative
    // when they could not be counted.
    int64_t GetSecondaryStorageSize();
    // Creates the deletion marker path + ".del".
    void CreateDELFile(const QString &path);

    // ---- Taking files in ----
    // The checks before a file is taken in: a registry with files, an
    // existing file that is not empty; the file's folder becomes the import
    // folder.
    bool CanImportFile(const QString &FileName);
    // A file taken in as a member by the route of the registry and the file's
    // kind: in the text registry plain text (an HTML-looking text goes the
    // HTML way), RTF, an HTML page (with its "_files" folder) or an e-mail
    // message; in the OLE registry ImportOLEFile; elsewhere ImportObjectFile.
    // A text file above 300,000 bytes is taken only when the user agrees
    // (asked unless confirmations are off). With copy the file is copied into
    // a new slot, else the slot is left empty. The element (0: none) becomes
    // a user. The position or 0.
    int AddFile(const QString &FileName, const QString &DefaultName, int ElementNo, bool copy);
    // CanImportFile; in the image registry a bitmap is first converted to a
    // JPEG (asked with ask, naming Source), made in the collection's temp
    // folder and removed after the import; then AddFile. Source is the
    // learner's file that FileName stands for (a copy of it under its
    // recognised name, see TRecognisedFile), FileName itself when empty; it
    // is never changed, nor is anything written beside it.
    int ImportFileExt(const QString &FileName, const QString &DefaultName, int TheElement, bool copy, bool ask,
                      const QString &Source = QString());
    // ImportFileExt without element, copying, asking nothing.
    int ImportFile(const QString &FileName, const QString &DefaultName);
    // The object route: a member named DefaultName (else by the file's path),
    // made unique (the user may edit it first with ask), with the format that
    // the file's extension gives. "Cannot import file" on failure: 0.
    virtual int ImportObjectFile(const QString &Filename, QString DefaultName, bool copy, bool ask);
    // The OLE route (the OLE registry's); 0 elsewhere.
    virtual int ImportOLEFile(const QString &FileName) { return 0; }
    // Brings a file back into the slot that its bare name numbers (1 to
    // 8,379,310): a file of the same size and date already there is reused,
    // a free slot is taken (the file space grows up to it, the new slots
    // listed free), an occupied or unavailable slot makes an ordinary import.
    // A name that is no slot number is imported ordinarily and reported
    // ("File absent from storage:"). The position or 0.
    int ImportStorageFile(const QString &FileName, QString DefaultName);

    // ---- Selections, text export and size ----
    // Each walks the current subset in name order under a progress box that
    // can break it off, and saves the members found (in that order, each
    // once) as subset NextSubset; an empty result deletes the subset file.
    // Members with a user in the element subset of SubsetFile.
    void MatchToSubset(const QString &SubsetFile, TSubsetNo NextSubset);
    // Members of that format.
    void SelectFormat(TSubsetNo NextSubset, uint8_t Format);
    // Members whose file has Min to Max bytes; a member without a file
    // counts the characters of its name.
    void SelectSizeRange(uint32_t Min, uint32_t Max, TSubsetNo NextSubset);
    // Texts without a translation (none, empty or "?"); the subset file is
    // also copied to <base>.UNT.
    void SelectUntranslated(TSubsetNo NextSubset);
    // Writes the members of the current subset to a text file for the
    // learner (UTF-8, TextFiles.h), a block per member: "***** #<n> Text (Pos=<position>)", the
    // name, 21 asterisks and an empty line; with WithTwins (lexicon and
    // phonetic word registry only) the transcription block too. A subset
    // other than 0 is announced by a warning line first.
    void SaveTextToFile(const QString &FileName, bool WithTwins, TExportMode Mode);
    // The name entry of Len bytes at the 1-based Pos of a name file: the
    // name without its 6-byte trailer, empty for Pos 0, Len 0 or Len 6.
    QString ExtractTextFromFile(TFileStream &File, int Pos, int Len);
    // The checks of both, the bytes read by read(at, bytes, count), which
    // throws when they are not all there.
    QString ExtractTextWith(int Pos, int Len, const std::function<void(int64_t at, char *bytes, int64_t count)> &read);
    // A member named by the entry at Pos of another registry's name file; its
    // position or 0.
    int ImportTextFromFile(const QString &TextFile, int Pos, int Len, int MaxLen);
    // The storage statistics (progress every 50 positions); false when the
    // user broke the walk off.
    bool ComputeRegistrySize(TRegistrySizeStats &Stats);

protected:
    // The routes of file import (the files open).
    // A bitmap (by FileName's extension) converted to a JPEG in a new Stage
    // folder, asked with ask (the question names Source); FileName becomes
    // the JPEG. False when nothing was converted.
    bool AskCompressBitmap(QString &FileName, const QString &Source, bool ask, std::unique_ptr<QTemporaryDir> &Stage);
    int ImportPlainTextFile(const QString &FileName, bool copy);
    int ImportHTMFile(const QString &FileName, bool copy);
    int ImportEMLFile(const QString &FileName, const QString &DefaultName, bool copy);
    // The page or message file as the member of that name (the file's path
    // for an empty one) in that format: a member in the format already is
    // returned as it is; another one of that name takes the file; else a new
    // member. created: the file was taken in.
    int ImportFormattedTextFile(const QString &FileName, QString name, uint8_t format, bool copy, bool &created);
    int ImportRTFFileMember(const QString &FileName);
    // Copies the "_files" folder of the page Source beside the member's page,
    // renaming the page's references to it.
    void IntegrateHTMLFolder(int Posit, const QString &Source);
    // A slot for an imported file: the file copied into a new slot with copy,
    // else a new empty slot. The copy takes Extension when one is given, else
    // the file's own (see SlotFileExtension). 0 on failure.
    int ImportSlot(const QString &FileName, bool copy, QString Extension = QString());
    // The collection that owns the registry (none for a program-folder
    // registry while no collection object exists).
    TDatabase *Owner() const { return FOwner; }
    // The lexicon that follows this registry's names: the text registry's
    // while it keeps one; none here.
    virtual TLexiconRegistry *TextLexicon() const { return nullptr; }
    // Deletes the member's storage files (the file of a text's HTML or
    // e-mail form, of any member of the other registries with files; a
    // text's RTF offset is dropped): false when the user keeps a read-only
    // file or an HTML page's parts folder, which keeps the member. The
    // record's Slot becomes 0 when the slot was freed.
    virtual bool DeleteMemberFiles(int position, TRegistryMemberRecord &record);
    // The file space of the owning collection; null when there is none.
    TFilespace *FileSpace() const;
    // True (after a report in the image, sound, video, script and binary
    // registries) for slot 0.
    bool HasNoSlot(int position, int32_t slot);
    // In a registry other than the text registry, a file with the extension
    // HTM is a stray page that hides the member's file: during a repair the
    // slot's files are moved aside, otherwise it is reported. True then.
    bool IsObscuredFile(const QString &ext, const QString &path);
    // Reports a member file of 0 to 3 bytes.
    void CheckSlotFileSize(int position, const QString &path);
    // The member's files in secondary, then primary storage.
    void DeleteObjectFiles(int32_t &slot, int userCount);
    // The files of the slot in one storage; in primary storage the slot is
    // then freed (slot 0) or, with users left, marked deleted.
    void DeleteSlotFiles(int32_t &slot, int userCount, TFileAccessMode how);
    // A progress point of ComputeRegistrySize: shows the statistics so far;
    // false when the user breaks the walk off.
    virtual bool SizeProgress(TProgressBox &box, int position, const TRegistrySizeStats &stats);
    // Overwrites a dead name entry (length bytes from the 1-based textPtr)
    // with bytes of value 2.
    void BlankMemberText(int textPtr, int textLen);

private:
    // Reads a name entry; the empty name for length 0 or 6.
    QString ExtractText(int textPtr, int textLen);
    // Follows the chain from position, which becomes its end, whose record
    // goes to end; the starting record's redirection.
    TRedirect FollowRedirection(int &position, TRegistryMemberRecord &end, int element);
    void ReportRedirection(int from, int to, int element);
    int64_t RtxSize() const;
    // The internal parts of the users' operations (the files open).
    void AddUser(int &position, int element);
    void StoreUser(int position, TRegistryMemberRecord &record, int element);
    void StoreUsers(int position, TRegistryMemberRecord &record, TQueue &users);
    int32_t AppendUserRecord(int32_t user, int32_t &head);
    // Moves the users between chain and users file for the record's new use
    // count; true when the chain is the store.
    bool ChooseUserStorage(int position, TRegistryMemberRecord &record);
    void RemoveUser(int &position, int element);
    void UnlinkUserRecord(int32_t user, int32_t &head);
    void RemoveUsers(int &position, TQueue &users, int count);
    // The users file of a member. While a bulk pass holds the registry, the
    // files that exist are known from one look at the folder and appended
    // users wait in memory; reading, rewriting or deleting a file first
    // writes what waits for it.
    bool HasUsersFile(int position);
    std::vector<int32_t> ReadUsersFile(int position);
    void AppendUsers(int position, const std::vector<int32_t> &users);
    void RewriteUsersFile(int position, const std::vector<int32_t> &users);
    void DeleteUsersFile(int position);
    void WriteBackHeldUsers(int position);
    // The users files that wait in a bulk pass: those that go (removals),
    // or the others (appended to or written whole).
    void WriteBackHeldUsers(bool removals);
    // A users file whose users moved back into the chain: it goes once the
    // member record that points at the chain is written (WriteMemberRecord).
    int FFoldedUsersFile = 0;
    // True (after a warning) for a deleted member; position becomes 0.
    bool CheckDeletedMember(int &position, int user);
    // Whether a member that lost its last user goes.
    bool CanDeleteUnused(int position);
    QString UserText(int user) const;
    bool AskRenameConflict(const QString &oldName, const QString &newName, QString &key);
    void AskMergedObject(const QString &oldName, const QString &newName, QString &key);
    void DeleteTranslation(int position);
    // True when .mem holds a member that is not deleted.
    bool HasLiveMember();
    // The walk of the selections: every member of the current subset that
    // passes test goes to subset NextSubset (step: positions between progress
    // updates; countName: the caption of the count of members found, shown
    // at each progress update or, with countEachHit, after each hit).
    void SelectMembers(const QString &activity, int step, const QString &countName, bool countEachHit,
                       TSubsetNo NextSubset, const std::function<bool(int)> &test, const QString &failure);
    // A text counts as translated when it is empty or its translation is not
    // missing, empty or "?".
    bool IsTranslated(int position);
    // The translation of the text at position; "???" for none.
    QString TranslationText(int position);
    // The export blocks of one member (nothing for an empty word).
    void WriteTextBlock(QByteArray &out, int position, int &count);
    void WriteTwinTextBlock(QByteArray &out, int position, int &count, TExportMode Mode);

    // ---- Adding in a bulk pass ----
    // The position for a new member, noted as the last one when it is
    // (members as for GetNewPosition).
    int NewMemberPosition(int members);
    // Writes a new member's name and record at position, with user (0:
    // none) as its first user.
    void WriteNewMember(int position, const QString &name, int user);
    int AddMemberInBatch(const QString &name, int element);
    // The bisection of the lookups over the first n members of an order
    // (at(k) the position at rank k): true for an identical name; index is
    // the hit or the insertion point.
    bool Bisect(const QString &word, int n, const std::function<int(int)> &at, int &index);
    // The name of the member at position for the lookups: remembered while
    // held (up to MaxRememberedNames names), else read into scratch.
    const QString &ProbeName(int position, QString &scratch);
    static constexpr qsizetype MaxRememberedNames = qsizetype(1) << 16;
    int FBulkHolds = 0;
    bool FBulkShut = false;
    struct TPendingMember {
        // The insertion point in the order without the waiting members.
        int At;
        int32_t Position;
        QString Name;
    };
    std::vector<TPendingMember> FPending;
    QHash<QString, int32_t> FPendingByName;
    // The size of subset 0 without the waiting members.
    int FPendingBase = 0;
    QHash<int, QString> FNameCache;
    // The positions with a users file, and the users waiting for theirs.
    // Each waits to be appended to its file or, Whole, to replace it (an
    // empty whole list deletes it).
    QSet<int> FUsersFiles;
    struct THeldUsers {
        std::vector<int32_t> Users;
        bool Whole = false;
    };
    std::map<int, THeldUsers> FHeldUsers;
    size_t FHeldUserCount = 0;

    TDatabase *FOwner = nullptr;
    std::unique_ptr<TTypedFile> FMemFile;
    std::unique_ptr<TTypedFile> FListFile;
    std::unique_ptr<TTypedFile> FTextFile;
};

