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
//
// Both end without a slash. Tests point them at temporary folders with
// SetProgramFolder and SetShippedFolder (an empty folder goes back to the
// default, which follows the environment).
#include <QString>
#include <QStringList>

QString ProgramFolder();
void SetProgramFolder(const QString &folder);
// A path inside the program folder, e.g. ProgramPath("bin/quorvalen.ini").
QString ProgramPath(const QString &relative);

QString ShippedFolder();
void SetShippedFolder(const QString &folder);
// A path inside the shipped folder.
QString ShippedPath(const QString &relative);

// The file or folder to read: the user's copy when there is one, else the
// shipped one when there is one, else the user's path (where it would be made).
QString ReadablePath(const QString &relative);
// The path to change: a path inside the shipped folder becomes its place in the
// program folder; a path inside the program folder that does not exist yet gets
// a copy of its shipped counterpart (file or folder tree) when there is one.
// Any other path is returned as it is. The user's path, copied or not.
QString OwnCopyOf(const QString &path);
// What the first start under the user's own folder took over from the old
// place of the program folder (the executable's folder).
struct TTakeOver {
    bool Ran = false;          // there was something to take over, and it was taken
    QStringList Failed;        // files that could not be copied (the mark is not left then)
};
// Once: when the program folder has no settings and no mark of an earlier take
// over, and the executable's folder holds the settings that the program kept
// there, copies what the program wrote there (bin/, systems/, backup/, plans/,
// sleep/, filters/, wiki/) into the program folder without replacing anything
// the user has, makes the INI values that named a path in those folders name
// the same path in the program folder, and leaves a mark. Nothing is removed
// from the old place.
TTakeOver TakeOverOldProgramFolder();
// The mark of a finished take over, in the program folder.
inline const QString TakeOverMark = QStringLiteral("taken-over.txt");
