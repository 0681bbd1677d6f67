#pragma once
// Paths, single-file tests and the small file searches that every part of the
// program uses.
//
// Paths use "/" and have no drive letters. Folder paths are passed without a
// trailing "/" unless a function says otherwise. Comparisons of paths ignore
// the case of "a" to "z". An existing file or folder whose exact name is
// missing is looked up once more without regard to letter case (collections
// copied from a case-insensitive file system), see ResolvePathCase.
//
// Files are opened for reading and writing even where they are only read, so
// a read-only file (owner-write bit clear) cannot be opened by these functions,
// whoever runs the program. A name that starts with "." is hidden.
//
// Every function reports its own failures through the message layer and
// returns a neutral result.
#include "platform/DateTime.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class TFileStream;

// Attribute bits of directory entries. faSysFile marks anything that is neither
// a file nor a folder (devices, sockets, pipes, dangling links); faSymLink a
// symbolic link, which carries the attributes of what it points at besides.
enum : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faSymLink = 0x40,
    faAnyFile = 0x1FF,
};

// ---- Path strings (no file access) ----

// The path without its extension (the text from the last "." of the name).
QString RemoveExt(const QString &path);
// The file name without folder and extension.
QString FileNameNoExt(const QString &path);
// The extension without its dot.
QString ExtractExtNoDot(const QString &path);
// The path with one "/" at the end; an empty path stays empty.
QString IncludeTrailingBackslash(const QString &path);
// The path with one trailing "/" removed, if there is one ("/" stays "/").
QString ExcludeTrailingBackslash(const QString &path);
// The folder that holds the path: "/a/b/" and "/a/b" give "/a", "/a" gives "/",
// "a" gives "".
QString SplitDirectoryPath(const QString &path);
// The last part of the path once one trailing "/" is dropped: "/a/b/" gives
// "b"; empty when the path has no "/" at all.
QString LastPathPart(const QString &path);
// A relative path gets the current folder put in front.
void MakeAbsolutePath(QString &path);
// Equal ignoring case and one trailing "/".
bool SameFolder(const QString &a, const QString &b);
// True for "", "/" and any text of only blanks, dots and slashes.
bool IsRootPath(const QString &path);
// False when either is a root; otherwise true when one folder lies inside the
// other or both are the same (ignoring case).
bool FoldersOverlap(const QString &a, const QString &b);
// True when inner lies inside outer (ignoring case); WhenEqual when both name
// the same folder.
bool FolderContains(const QString &outer, const QString &inner, bool WhenEqual);
// The bare file name read as a decimal number (element and slot files are
// named by their numbers); 0 when it is not a number.
int NumberFromFileName(const QString &path);
// The folder of an HTML page's parts: the path without extension + "_files".
QString HTMLFilesFolder(const QString &file);
bool HTMLFilesFolderExists(const QString &file);
// The path up to the first "/elements/" (any case), or the whole path.
QString GetFilespaceRoot(const QString &path);
// Turns a title into a file name: "" becomes "Noname"; ":" and "." become
// "_"; "\" and "/" become "!"; line breaks, NUL and every other control
// character, the double quote, "<", ">" and "|" become random letters a..z.
void MakeValidFileName(QString &text);
// Not empty and free of line breaks, control characters, the double quote,
// "/", ":", "<", ">", "\" and "|".
bool IsValidFileNameText(const QString &text);
// A path of 253 characters or more is too long: the user is told and the
// result is true.
bool FileNameTooLong(const QString &path);
// The same with Extra as a last line of the message. The margin does not
// enter the test.
bool FileNameTooLongExt(const QString &path, int margin, const QString &Extra);
// The same test for a path that will grow by reserve characters.
bool FileNameTooLongWith(const QString &path, int reserve, const QString &Extra);
// Empty for a missing file; "<size div 4> elements" for a file with the
// extension SUB (any case); else the size as a byte-size text.
QString FileSizeDescription(const QString &file);

// ---- Existing names ----

// The path as it is spelled on disk: the path itself when it exists; else the
// existing path that differs from it only in the case of "a" to "z" (the first
// in name order when there are several); else the path unchanged.
QString ResolvePathCase(const QString &path);

// ---- Single files ----

// True when an ordinary file matches the path ("*" and "?" are wildcards);
// hidden files, folders and special files count as absent.
bool FileExistsFast(const QString &path);
// The size of the first entry that matches the path; 0 when none.
int64_t GetFileSize(const QString &path);
// True when the entry exists and has every bit of attrs.
bool FileHasAttributes(const QString &file, int attrs);
bool IsReadOnlyFile(const QString &file);
// The file opens for reading (a file the user may not read, and a missing
// one, do not).
bool CanReadFile(const QString &file);
// Sets the owner-write bit; false (after a message) when that is refused.
bool RemoveReadOnly(const QString &file);
// True for a missing or writable file; for a read-only one asks whether to
// delete it anyway and on Yes removes the read-only status.
bool ConfirmReadOnlyDelete(const QString &file);
// True for an existing file; otherwise whether the file can be created (it is
// created under that name only when no entry of that name exists, and removed
// again).
bool CanCreateFile(const QString &file);
// The last-write time; 0 for a missing file.
TDateTime FileDateTime(const QString &file);
// True when both files exist with equal sizes and last-write times.
bool SameFileSizeAndAge(const QString &a, const QString &b);
// Deletes a file (or a symbolic link); a read-only file is kept. True on
// success.
bool DeleteFileSafe(const QString &file);
// Opens the file for reading with an exclusive lock; the handle, or -1 after a
// message. Only UnlockFile closes it.
int LockFileExclusive(const QString &file);
void UnlockFile(int handle);
// Opens an existing file for reading and writing, refusing a read-only one.
// Throws EFOpenError.
std::unique_ptr<TFileStream> OpenFileReadWrite(const QString &file);

// ---- Drives and folders ----
// A "drive" is the mounted file system that holds a path.

// The path itself when it exists, else its nearest existing parent, made
// absolute (an empty path is the current folder): the place whose file system
// is the path's drive.
QString NearestExistingFolder(const QString &path);

// 1 removable, 2 fixed, 3 network, 4 CD-ROM, 5 RAM disk, 0 anything else.
int DriveKind(const QString &path);
// False for an empty path. A fixed drive is available; a removable, network,
// CD-ROM or RAM drive when it reports a size above 0.
bool DriveAvailable(const QString &path);
// True for "" and "/", and for an existing folder (hidden or not); files are
// never available paths.
bool PathAvailable(const QString &path);
bool IsCDROMDrive(const QString &path);

// ---- File searches ----
// Each search has its own state in its TSearchRec, so searches may nest and
// may run while another is open. A search finds the entries whose hidden,
// system and folder bits are all included in its attribute mask (read-only and
// archive never exclude an entry), in name order. "*" and "?" are wildcards
// that ignore the case of "a" to "z"; "*.*" matches every name; wildcards
// never match "." and "..".

struct TSearchRec {
    // The entry found last: its name (without folder), attributes, size in
    // bytes (0 for folders) and last-write time.
    QString Name;
    int Attr = 0;
    int64_t Size = 0;
    TDateTime Time = 0;

    // The search itself: -1 when closed, else the position of the next
    // candidate. Folder is the mask's folder as spelled on disk, with a
    // trailing "/" (empty for the current folder).
    int FindHandle = -1;
    QString Folder;
    QStringList Candidates;
    int Mask = 0;
};

// Opens a search and finds its first entry; false (and closed) when none.
bool FindFirst(const QString &mask, int attr, TSearchRec &rec);
bool FindNext(TSearchRec &rec);
// Ends the search and marks the record closed (handle -1, name empty).
void CloseFileSearch(TSearchRec &rec);

// The mask's folder followed by the name of the first ordinary file that
// matches; empty when none.
QString FindFirstMatchPath(const QString &mask);
// The name (no folder) of the first ordinary file that matches; empty when none.
QString FindFirstMatchName(const QString &mask);
// The path itself when it is an existing file; else the first file of the
// folder path (which ends with "/"); else the path.
QString FirstFileIfFolder(const QString &path);
// The total size of the ordinary and hidden files that match, their number in
// Count and, when List is given, their full names appended to it.
int64_t SumFileSizes(const QString &mask, QStringList *List, int &Count);
int CountFiles(const QString &mask, QStringList *List = nullptr);
// The number of folders that match, with their names appended to List.
int CountSubfolders(const QString &mask, QStringList *List = nullptr);
// The folder's entries can be listed and reached: the user may read and
// search it. False for a missing folder.
bool CanReadFolder(const QString &folder);
// The entries of the folder whose names are no valid UTF-8: no path of the
// program names them, so the searches pass them over. Their names as the
// folder lists them (a byte that is no UTF-8 as U+FFFD), in name order.
QStringList UnnamedEntries(const QString &folder);
