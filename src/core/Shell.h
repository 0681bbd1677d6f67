#pragma once
// Handing files and addresses to the desktop, and the registration of the
// collection file type.
//
// Files and addresses are opened by the desktop (QDesktopServices), never
// through a shell command line. A program, a script or a .desktop file is
// opened only after the user agrees, since files reach the collection from
// imports and downloads; when agreed, an executable file is started directly
// with its parameters as an argument list.
//
// The file type is registered the XDG way in the user's data folder: a MIME
// type for "*.kno" (mime/packages/quorvalen.xml), the desktop entry
// applications/quorvalen.desktop that opens it, and the default application
// for the type in applications/mimeapps.list.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QUrl;

// How the desktop is reached. The default opens with QDesktopServices and
// starts programs detached; tests install their own.
class TShellLauncher {
public:
    virtual ~TShellLauncher() = default;
    virtual bool OpenUrl(const QUrl &url);
    virtual bool StartProgram(const QString &program, const QStringList &arguments, const QString &folder);
};
// Installs a launcher (nullptr: the default); returns the one installed before.
TShellLauncher *SetShellLauncher(TShellLauncher *launcher);
TShellLauncher &ShellLauncher();

// Results of the shell calls: above 32 is success. A failure is one of the
// shell's own codes below, not an error number of the system: each has its own
// text (ShellErrorText).
enum : int {
    seSuccess = 42,
    seFileNotFound = 2,      // the file does not exist
    seStartFailed = 5,       // the program could not be started
    seRefused = 13,          // the user did not agree to open a program (no message)
    seNoSuchVerb = 22,       // the desktop has no such action
    seBadAddress = 29,       // the address is not one that can be opened
    seNoAddressProgram = 30, // no program opens the address
    seNoFileProgram = 31,    // no program opens the file or folder
};
// What a failed result says went wrong.
QString ShellErrorText(int result);
// "System error", the result's text and the file or address.
void ShellErrorMsg(int result, const QString &file);
// Hands an address (a file's too) to the desktop as it stands; the result as
// above. No question is asked and nothing is reported.
int ShellOpenURL(const QUrl &url);
// Show modes of the windows of opened files. The desktop chooses them itself;
// the argument is kept for the callers.
enum : int { swShowNormal = 1, swRestore = 9 };

// True for a file that would run when opened: one with an execute bit, a
// .desktop file, a script (by its extension or a "#!" start), or an
// executable of this or another system. Folders are not programs.
bool IsProgramFile(const QString &file);

// Performs Verb on file: "Open" (and an empty verb, the default action, and
// "Explore") opens files, folders and addresses; the desktop has no other
// actions. When it fails and Verb is "Edit" or empty, the result is that of
// ShellOpenFile instead; other failures are reported with ShellErrorMsg. A
// refused question is not reported. Parameters and Folder reach a started
// program only.
int ShellExecuteVerb(const QString &file, const QString &Parameters, const QString &Folder, const QString &Verb,
                     int Show);
int ShellOpenFile(const QString &file);
// Opens a file that the program has written for the learner (an export, a
// report, a log, a CSV file for a spreadsheet) as ShellOpenFile does. When no
// program on this desktop opens it, nothing failed: a box (never a line of a
// progress box's report) says that the file was written and gives its full
// path, in place of the system error. Other failures are reported as by
// ShellOpenFile.
int ShellOpenWrittenFile(const QString &file);
// The "Edit" verb, which falls back to "Open".
int ShellEditFile(const QString &file);
// Lets the user pick a text file in the program's file browser, starting in
// folder (the collection's reports), and opens it with ShellOpenWrittenFile.
void OpenTextFileFromBrowser(const QString &folder);
// A text file picked for the text registry, starting in folder; empty when
// nothing was picked.
QString GetTextFileName(const QString &folder);

// The user's data folder of the registration (UserDataFolder); tests point it
// at a temporary folder. An empty folder brings the standard one back.
QString XdgDataFolder();
void SetXdgDataFolder(const QString &folder);
// The files of the registration inside the data folder.
QString CollectionDesktopFile();
QString CollectionMimeFile();
QString MimeAppsFile();
// The MIME type of collection files.
inline const QString CollectionMimeType = QStringLiteral("application/x-quorvalen-collection");

// Writes the registration (run at every start). The desktop entry's command is
// pointed at this program only when ConfirmDefaultProgramChange agrees; no
// program file is ever renamed or removed. Failures are silent.
void RegisterCollectionFileType();
// Whether the command registered for path is to be pointed at this program:
// true for an empty path or a path whose file is gone, false for this program
// itself, otherwise the user's answer to "Do you want to change your default
// Quorvalen?".
bool ConfirmDefaultProgramChange(const QString &path);
// The program named by the command of an Exec line (its first quoted
// argument, or its first word); and the Exec value that runs program with a
// file.
QString ProgramOfDesktopExec(const QString &exec);
QString DesktopExecFor(const QString &program);
// The desktop entry that starts this program (with a file when given one):
// the text that the registration writes to the applications folder.
QByteArray ProgramDesktopEntry();
