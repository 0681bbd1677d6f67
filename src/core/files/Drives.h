#pragma once
// Drives and places: free disk space, the write and sync-conflict tests that a
// collection runs when it opens, the storage tokens that keep the image paths
// of HTML texts independent of where the collection lives, folder choice with
// checks, and the program's own folders, set up when the program starts.
//
// A "drive" is the mounted file system that holds a path; messages name it by
// its mount point. Network paths need no mapping on this platform.
#include <QString>
#include <cstdint>

class TIniFile;

// ---- Drives and folders ----

// The path itself: network shares are mounted into the one tree of folders.
QString MapUNCToDrive(const QString &path);
// The mount point of the file system that holds the path (the nearest
// existing folder decides); empty when none can be told.
QString DriveOfPath(const QString &path);
// Lets the user choose a folder, starting at folder ("Choose folder"): a
// missing folder may be created or its parent taken instead. On a choice the
// folder (with a trailing "/") and true.
bool ChooseFolderChecked(QString &folder);

// ---- Disk space ----

// True when the drive of the path has at least Needed bytes free for the user;
// else says how much is free and needed ("Not enough disk space at drive ").
bool EnoughDiskSpace(const QString &path, int64_t Needed);
// The free space of the path's drive as a byte-size text; empty for an empty
// path.
QString FreeDiskSpaceText(const QString &path);
// The free-space lines of the system-information report: the open
// collection's drive, and the program's drive when it is another.
QString DiskFreeReport();

// ---- Tests of a collection's folder ----

// True when a file can be created in the collection's registry folder
// (<collection folder>/registry/). The probe file gets a unique name and goes
// again, and so do the folders that the test had to make. No message.
bool CanWriteRegistryFolder(const QString &CollectionFile);
// True when the collection's folder, or its info, registry, stats or reports
// folder, holds a copy that a file-synchronisation service made of a file that
// changed on two computers (a name with "conflicted copy").
bool HasSyncConflictCopies(const QString &CollectionFile);
// The size of the collection file CollectionPath + ".kno" and of the tree of
// its folder CollectionPath.
int64_t CollectionFilesSize(const QString &CollectionPath);
// True when the name is refused: a name of a copy of a copy needs a
// confirmation, and no name may be too long.
bool ConfirmBackupName(const QString &name);

// ---- Storage tokens ----
// Inside the image elements of the HTML texts of a collection, the addresses
// of files in the file space are kept as "file:///[PrimaryStorage]" or
// "file:///[SecondaryStorage]" followed by the path below the "elements"
// folder. Loaded, such an address is the file address "file://" followed by
// the absolute path (which starts with "/"): "file:///home/me/coll/elements/
// 1/12.jpg". Turning paths into tokens also takes "file:////home/..." and a
// quoted absolute path; turning tokens into paths also takes a token that has
// no "file:///" in front.

enum TTokenDirection : int {
    tdTokensToPaths = 0, // a text being loaded
    tdPathsToTokens = 1, // a text being saved
};
// Converts the storage tokens of HTML in the given direction with the roots of
// the open collection's file space. Nothing changes while there is no file
// space.
void ConvertStorageTokens(QString &HTML, TTokenDirection Direction);

// ---- The program's folders ----

// bin/tips.txt of the program folder.
QString GetTipsFileName();
// The tutorial collection: systems/ABC of Quorvalen 18.kno of the program folder.
QString GetTutorialCollectionPath();
// The folder that holds the users' home folders.
QString GetUsersFolder();

// The start-up of the file functions, before any window exists: the
// application title, no excluded folders, the program's bin folder, the default
// stylesheet, the alarm settings file and EraseAllSwitch off.
void InitializeFiles();
// bin/alarm.ini of the program folder, open from InitializeFiles until
// FreeAlarmIniFile; null outside that time.
TIniFile *AlarmIniFile();
// The alarm settings file read again from the disk (the running copies of
// the program share it; the caller holds the alarm's file lock); null
// outside that time.
TIniFile *RereadAlarmIniFile();
void FreeAlarmIniFile();
