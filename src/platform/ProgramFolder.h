#pragma once
// Where the program's files are.
//
// The program folder holds everything the program writes and reads back: its
// settings and layouts (bin/*.ini), systems/ for new collections, backups,
// plans, sleep data, reports and logs. It is the user's own folder,
// $XDG_DATA_HOME/quorvalen (~/.local/share/quorvalen when the variable is unset
// or not absolute). The settings stay in it beside the rest, so that one
// folder is the whole of a user's program state; the config folder is not
// used.
//
// The shipped folder is the executable's: the files that come with the program
// (bin/ defaults, translat/, phonetic/, pictures, icons, the style sheet, the
// introductory collection in systems/). The program never writes there: a
// shipped file is read from there until the user has a copy of their own, and a
// shipped file that the program changes is first copied to the program folder.
// The main settings (bin/quorvalen.ini) are never shipped: one beside the
// executable is an earlier build's own, which only the take over below brings.
//
// Both end without a slash. Tests point them at temporary folders with
// SetProgramFolder and SetShippedFolder (an empty folder goes back to the
// default, which follows the environment).
#include <QString>
#include <QStringList>

// The user's data folder by the XDG rules: $XDG_DATA_HOME when it is an
// absolute path, else ~/.local/share (without a trailing slash). Everything the
// program keeps in the user's data folder (the program folder, the desktop's
// file type registration, mail) lies below this one folder.
QString UserDataFolder();

QString ProgramFolder();
void SetProgramFolder(const QString &folder);
// A path inside the program folder, e.g. ProgramPath("bin/quorvalen.ini").
QString ProgramPath(const QString &relative);

QString ShippedFolder();
void SetShippedFolder(const QString &folder);
// A path inside the shipped folder.
QString ShippedPath(const QString &relative);
// True for a path inside the shipped folder when that is not the program
// folder: a file the program only reads, never changes or deletes.
bool IsShippedFile(const QString &path);

// The file or folder to read: the user's copy when there is one, else the
// shipped one when there is one, else the user's path (where it would be made).
QString ReadablePath(const QString &relative);
// The path to change: a path inside the shipped folder becomes its place in the
// program folder; a path inside the program folder that does not exist yet gets
// a copy of its shipped counterpart (file or folder tree) when there is one,
// except the main settings, which never come from beside the executable.
// Any other path is returned as it is. The user's path, copied or not.
QString OwnCopyOf(const QString &path);
// What a start took over from the old place of the program folder (the
// executable's folder) into the user's own folder.
struct TTakeOver {
    bool Ran = false;          // there was something to take over, and it was tried
    QStringList Failed;        // files that could not be copied: the take over is not done, the next start tries again
    QStringList NotCopied;     // collections (their .kno files in the old place) kept back by those failures
    QStringList LeftOut;       // collections (their .kno files in the old place) left there whole, since the
                               // user's folder holds collections of the same names
};
// Until it is done: when the program folder has no settings and no mark of an
// earlier take over, and the executable's folder holds the settings that the
// program kept there, copies what the program wrote there (bin/, systems/,
// backup/, plans/, sleep/, filters/, wiki/) into the program folder without
// replacing anything the user has, makes the INI values that named a path in
// those folders name the same path in the program folder, and leaves a mark.
// Nothing is removed from the old place.
//
// A collection (its .kno file and its folder) comes whole or not at all; one
// whose name the program folder already holds (its .kno file or its folder) is
// left out, and values naming it keep naming the old place. The main settings
// come last, when everything else is there. A try that fails keeps a list of
// what it took (TakeOverProgress) and the next start goes on from there: the
// settings that the program wrote into the program folder meanwhile give way
// to the old ones (kept as bin/quorvalen-interim.ini), and the INI files that
// any try copied are made to name the new place.
TTakeOver TakeOverOldProgramFolder();
// The mark of a finished take over, in the program folder.
inline const QString TakeOverMark = QStringLiteral("taken-over.txt");
// What an unfinished take over has taken so far, in the program folder.
inline const QString TakeOverProgress = QStringLiteral("taking-over.txt");
