#pragma once
// Folders and folder trees: creating folder paths, deleting, cleaning and
// copying whole trees with questions and progress, deleting files by mask, and
// measuring trees.
//
// Folder walks never follow symbolic links: a link inside a tree is deleted or
// copied as a link, and neither counted nor listed by the measuring functions.
// Every function reports its own failures and returns a neutral result.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// ---- Process-wide switches ----

// Folders that CollectFilesInTree, FolderTreeSize and CopyFolderTree skip. The
// list is absent normally; a backup copy sets it around its run.
void SetExcludedFolders(const QStringList &folders);
// Removes the list.
void ClearExcludedFolders();
// True when the list exists and names the folder (ignoring case and a trailing
// "/").
bool IsExcludedFolder(const QString &folder);

// Set by the answer All to the question of DeleteDirectoryTree: while it is
// on, later tree deletions do not ask. False at start.
extern bool EraseAllSwitch;

// ---- Creating folders ----

// Creates the last level of a folder path. A name held by something that is
// no folder is deleted after the question "Delete obscuring file:". An existing
// folder is reused, or with Erase emptied; with Ask the user is asked first
// ("Directory already exists"). True when the folder is there.
bool CreateFolderExt(const QString &folder, bool Ask, bool Erase);
// CreateFolderExt(folder, Ask, false).
bool ForceFolder(const QString &folder, bool Ask);
// CreateFolderExt(folder, true, true).
bool RecreateFolder(const QString &folder);
// Creates every missing level of the path; with Ask after the question
// "Create folders?". True when the path exists at once or was made.
bool CreateFolderPath(const QString &path, bool Ask);
// CreateFolderPath(path, false).
bool ForceFolderPath(const QString &path);
// Creates the file's folders and an empty file (an existing file is emptied).
bool CreateEmptyFile(const QString &file);

// ---- Removing ----

// Deletes the folder with everything in it; true when the whole tree is gone
// (also for a missing folder). A root is refused. With Ask: a folder that
// overlaps the open collection needs a confirmation, and "Erase directory?" is
// asked unless EraseAllSwitch is on (All turns it on). Read-only entries are
// made writable first. A folder that is a symbolic link loses only the link.
bool DeleteDirectoryTree(const QString &folder, bool Ask);
// Removes the empty folders of a tree bottom-up, the folder itself included
// when nothing but empty folders was in it.
void DeleteIfEmpty(const QString &folder);
// DeleteFilesByMaskExt(mask, true).
void DeleteFilesByMask(const QString &mask);
// Deletes every ordinary file that matches the mask. A file that cannot be
// deleted is reported ("Access denied!") when Report is set, and tried once
// more; the pass goes on with the next file.
void DeleteFilesByMaskExt(const QString &mask, bool Report);
// Moves the file to the desktop's trash; the result is whether that worked.
// A file that is still there afterwards is reported and deleted plainly.
bool SendToRecycleBin(const QString &file);

// ---- Copying ----

// Creates the destination's folders, then CopyFileChecked.
bool CopyFileMakeFolder(const QString &source, const QString &destination);
// Copies an HTML page with its parts folder (<name>_files): the references to
// the parts folder in the copied page follow the new name. The result is that
// of the page copy.
bool CopyHTMLFile(const QString &source, const QString &destination);
// Copies the tree of source into destination (deleted first with DeleteFirst)
// with a progress window that can cancel the copy. Source and destination must
// not overlap. A failed or cancelled copy removes what it made: the whole
// destination when the copy created it.
bool CopyFolderTree(const QString &source, const QString &destination, bool DeleteFirst);

// ---- Measuring ----

// Appends every ordinary file (hidden ones too) that matches the mask's name
// pattern, in its folder and every folder below it, to List as a full path and
// its size to Sizes; the total size in bytes. Excluded folders are skipped.
int64_t CollectFilesInTree(const QString &mask, QStringList &List, QList<int64_t> *Sizes = nullptr);
// The total size of the files in the tree; 0 for an excluded folder.
int64_t FolderTreeSize(const QString &folder);
