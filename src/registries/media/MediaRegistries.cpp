/*
 * Resolves member positions to files and hands these to a label, a media device, the stylesheet
 * user or the desktop, or writes them. FileFromPosition supplies the path and a status; showing
 * and opening go on only with an existing file, while the writing paths ask for the primary file
 * with faPrimaryCreate. New OLE and duplicated script members first get a file slot and are then
 * registered with that slot through AddMemberSlotData. Programs use the member's format byte as a
 * safety mark, and element links use the slot data as an element number.
 */
#include "registries/media/MediaRegistries.h"

#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/files/FileTypes.h"
#include "core/Messages.h"
#include "core/Shell.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "platform/AnsiCodec.h"
#include "platform/Exceptions.h"
#include "platform/media/MediaDevice.h"
#include "platform/ProgramFolder.h"

#include <QLabel>
#include <QUrl>

namespace {
const QString CrLf = QStringLiteral("\r\n");
} // namespace

// ---- OLE objects ----

TOLERegistry::TOLERegistry(TDatabase *owner) : TRegistry(rtOLE, QStringLiteral("ole"), owner) {}

void TOLERegistry::LoadOLE(QLabel *Container, int &Posit)
{
    if (Posit == 0 || !Container)
        return;
    try {
        TFileStatus status = fsNone;
        // If the file is not there, the container keeps the text it had.
        const QString file = FileFromPosition(Posit, faFirst, status);
        if (status == fsExists)
            Container->setText(QStringLiteral("OLE object (cannot be shown on this system):\n") + file);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot load OLE Object #") + QString::number(Posit), &e);
    }
}

int TOLERegistry::ImportOLEFile(const QString &FileName)
{
    try {
        TDatabase *db = Owner();
        TFilespace *space = FileSpace();
        // Caught below, so the caller gets a message and 0, not an exception.
        if (!db || !space)
            throw EFOpenError(QStringLiteral("No collection is open"));
        const QString temp = db->GetTempPath() + QStringLiteral("/temp.ole");
        if (!ImportAsOLEFile(FileName, temp))
            return 0;
        const int slot = space->CopyToNewFileSpaceSlot(temp);
        // The temporary file is removed before the slot is tested, so it does not stay behind when
        // no slot was obtained. The member is then named after the original file, not after this
        // copy.
        DeleteFileSafe(temp);
        if (slot <= 0)
            return 0;
        return AddMemberSlotData(FileName, slot, 0);
    } catch (const std::exception &e) {
        RegistryError(FileName, &e);
        return 0;
    }
}

// ---- Stylesheets ----

TStyleRegistry::TStyleRegistry(TDatabase *owner) : TRegistry(rtStyle, QStringLiteral("style"), owner) {}

// Has no handler of its own, so exceptions reach the caller, unlike in GetStyleSheetFile.
void TStyleRegistry::SaveStyle(const QString &Text, int Posit)
{
    TFileStatus status = fsNone;
    const QString file = FileFromPosition(Posit, faPrimaryCreate, status);
    RewriteTextFile(file, Text);
}

void TStyleRegistry::GetStyleSheetFile(int &Posit, QString &FileName)
{
    const QString defaultFile = ProgramPath(QStringLiteral("bin/quorvalen.css"));
    // Set before anything can fail, so that FileName holds a usable path on each way out.
    FileName = defaultFile;
    try {
        QString chosen;
        // Position 1 with GetLastPosition() at 0 means the default stylesheet; with
        // GetLastPosition() at 5 it means the member's own file.
        if (Posit != 0 && (GetLastPosition() > 0 || Posit != 1)) {
            TFileStatus status = fsNone;
            chosen = FileFromPosition(Posit, faPrimaryCreate, status);
        }
        if (chosen.isEmpty())
            chosen = defaultFile;
        if (!FileExistsFast(chosen)) {
            // When chosen is the default file itself, this test fails as well, so the file is
            // created rather than copied onto itself.
            if (FileExistsFast(defaultFile))
                CopyFileChecked(defaultFile, chosen);
            else
                EnsureDefaultStyleSheet();
        }
        FileName = chosen;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error retrieving stylesheet file"), &e);
        FileName = defaultFile;
    }
}

QByteArray DefaultStyleSheetText()
{
    // Each entry is one rule, made of adjacent literals that the compiler joins; the commas
    // separate the rules. A missing comma would merge two rules into one line, and an extra one
    // would break a rule apart. The loop below takes the count from the array, so a new rule needs
    // no other change.
    static const char *const lines[] = {
        ".Cloze {BACKGROUND-COLOR: #FFFF00; COLOR: red;FONT-FAMILY: Arial;FONT-STYLE: normal;FONT-WEIGHT: "
        "bold;FONT-SIZE: 16pt;}",
        ".clozed {BACKGROUND-COLOR: #E67300;COLOR: black;FONT-FAMILY: Arial;FONT-STYLE: normal;FONT-WEIGHT: "
        "bold;FONT-SIZE: 12pt;}",
        ".Extract {BACKGROUND-COLOR: #44C2FF;}",
        ".headers {BACKGROUND-COLOR: #C6C6FF; COLOR: #000000; FONT-FAMILY: Arial;FONT-STYLE: normal;FONT-WEIGHT: "
        "bold;FONT-SIZE: 12pt;}",
        ".RefText {BACKGROUND-COLOR: #FFFFC4;COLOR: #000000;FONT-FAMILY: Arial;FONT-STYLE: normal;FONT-WEIGHT: "
        "bold;FONT-SIZE: 12pt;}",
        ".Reference {BACKGROUND-COLOR: #FFA6FF;COLOR: #C40000;FONT-FAMILY: Arial;FONT-STYLE: italic;FONT-WEIGHT: "
        "normal;FONT-SIZE: 10pt;}",
        ".Highlight {BACKGROUND-COLOR: #FFFF86;COLOR: #FF0000;FONT-FAMILY: Arial;FONT-STYLE: normal;FONT-WEIGHT: "
        "bold;FONT-SIZE: 12pt;}",
        ".SearchHighlight {BACKGROUND-COLOR: yellow;COLOR: black;FONT-STYLE: normal;FONT-WEIGHT: bold;FONT-SIZE: "
        "11pt;}",
        ".SearchHighlight1 {BACKGROUND-COLOR: aqua;COLOR: black;FONT-STYLE: normal;FONT-WEIGHT: bold;FONT-SIZE: "
        "11pt;}",
        ".Ignore {BACKGROUND-COLOR: #DAB6B6;COLOR: #000000;FONT-FAMILY: Arial;FONT-STYLE: italic;FONT-WEIGHT: "
        "normal;FONT-SIZE: 9pt;}",
        ".tablelabel {BACKGROUND-COLOR: #CCCCCC;COLOR: blue;FONT-FAMILY: Arial;FONT-STYLE: italic;FONT-WEIGHT: "
        "normal;FONT-SIZE: 6pt}",
    };
    QByteArray text;
    for (const char *line : lines)
        text += QByteArray(line) + "\r\n";
    return text;
}

void EnsureDefaultStyleSheet()
{
    if (!IsProductTitle())
        return;
    // The style sheet shipped with the program, else the built-in one.
    const QString file = OwnCopyOf(ProgramPath(QStringLiteral("bin/quorvalen.css")));
    // An existing stylesheet is left alone, so changes made to it survive.
    if (!FileExistsFast(file))
        WriteStringToTextFile(file, DefaultStyleSheetText());
}

// ---- Sounds and videos ----

TSoundRegistry::TSoundRegistry(TDatabase *owner) : TRegistry(rtSound, QStringLiteral("sound"), owner) {}

void TSoundRegistry::SetSound(TMediaDevice *MediaPlayer, int &Posit)
{
    if (!MediaPlayer)
        return;
    try {
        // The device is closed before its file name changes, so it does not go on holding the
        // previous sound.
        MediaPlayer->Close();
        // Position 0 skips the lookup, so this starting value is what sends it to the branch
        // without a file.
        TFileStatus status = fsMissing;
        const QString file = Posit == 0 ? QString() : FileFromPosition(Posit, faFirst, status);
        if (status != fsExists) {
            MediaPlayer->SetFileName(QString());
            return;
        }
        MediaPlayer->SetFileName(file);
        MediaPlayer->Open(); // a file the device cannot open is shown as such by the player
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot assign a sound registry member ") + MemberStr(Posit), &e);
    }
}

TVideoRegistry::TVideoRegistry(TDatabase *owner) : TRegistry(rtVideo, QStringLiteral("video"), owner) {}

void TVideoRegistry::SetVideo(TMediaDevice *MediaPlayer, int &Posit)
{
    if (!MediaPlayer)
        return;
    try {
        // As in SetSound, the starting value covers position 0. The device then gets an empty name
        // instead of keeping the previous video.
        TFileStatus status = fsMissing;
        const QString file = Posit == 0 ? QString() : FileFromPosition(Posit, faFirst, status);
        MediaPlayer->SetFileName(status == fsExists ? file : QString());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set new video from member ") + MemberStr(Posit), &e);
    }
}

// ---- Scripts ----

TScriptRegistry::TScriptRegistry(TDatabase *owner) : TRegistry(rtScript, QStringLiteral("script"), owner) {}

bool TScriptRegistry::SaveScript(QStringList &Lines, int &Posit, bool Duplicate)
{
    try {
        QStringList kept;
        for (QString line : Lines) {
            qsizetype blanks = 0;
            // Only the blank character counts, so a leading tab stays, as do trailing blanks: "
            // run x " becomes "run x ". A line of blanks alone becomes empty and is dropped.
            while (blanks < line.size() && line.at(blanks) == u' ')
                ++blanks;
            line.remove(0, blanks);
            if (!line.isEmpty())
                kept << line;
        }
        // The caller's list is changed before the steps that can fail, so it is the cleaned one
        // even when the result is false.
        Lines = kept;
        if (Duplicate) {
            int at = Posit;
            QString name = QStringLiteral("New ") + GetShortName(at);
            // A refused name ends the call before a slot is allocated.
            if (!GetUniqueName(name, true))
                return false;
            TFilespace *space = FileSpace();
            if (!space)
                throw EFOpenError(QStringLiteral("No file space"));
            // The slot must come first because the new member records it as its file.
            const int slot = space->AllocateFileSpaceSlot(true, true);
            const int position = AddMemberSlotData(name, slot, 0);
            if (position == 0)
                return false;
            // Posit moves only once the member exists. If the write below fails, it still names
            // the new member.
            Posit = position;
        }
        TFileStatus status = fsNone;
        const QString file = FileFromPosition(Posit, faPrimaryCreate, status);
        // Checked after the path is known, for the message, but before anything is written.
        if (status == fsDeleted) {
            ErrorMsg(QStringLiteral("Overwriting deleted script") + CrLf + file);
            return false;
        }
        QString text;
        // The last line gets its line end too: "a" and "b" give "a", CR LF, "b", CR LF. An empty
        // script gives an empty file.
        for (const QString &line : Lines)
            text += line + CrLf;
        return WriteStringToTextFile(file, StringToAnsi(text));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save the script"), &e);
        return false;
    }
}

// ---- Programs ----

TBinaryRegistry::TBinaryRegistry(TDatabase *owner) : TRegistry(rtBinary, QStringLiteral("program"), owner) {}

void TBinaryRegistry::MarkSafe(int &Posit, bool Safe)
{
    int at = Posit;
    // A true result of CheckPosition rejects the position. It is tested on a copy, so Posit is not
    // touched by the check.
    if (at <= 0 || CheckPosition(at))
        return;
    bool shut = false;
    OpenRegistryFiles(shut);
    // The whole record is read and written back, so that the fields other than Format keep their
    // values.
    TRegistryMemberRecord record = ReadMemberRecord(Posit);
    record.Format = Safe ? SafeMark : UnsafeMark;
    WriteMemberRecord(Posit, record);
    CloseRegistryFiles(shut);
}

bool TBinaryRegistry::IsSafe(int &Posit)
{
    int at = Posit;
    if (at <= 0 || CheckPosition(at))
        return false;
    bool shut = false;
    OpenRegistryFiles(shut);
    // Any byte other than 44 counts as not verified, as does an invalid position above, so doubt
    // leads to the question in ExecuteBinaryFile.
    const bool safe = ReadMemberRecord(Posit).Format == SafeMark;
    CloseRegistryFiles(shut);
    return safe;
}

void TBinaryRegistry::ExecuteBinaryFile(int &Posit)
{
    int at = Posit;
    if (at <= 0 || CheckPosition(at))
        return;
    TFileStatus status = fsNone;
    int member = Posit;
    const QString file = FileFromPosition(member, faFirst, status);
    if (status != fsExists)
        return;
    // The mark spares the question only for files that are not programs. An unmarked document is
    // asked about until a Yes marks it; a program file is asked about each time, whatever its
    // mark.
    const bool asked = !IsSafe(Posit) || IsProgramFile(file);
    if (asked) {
        const int answer = AskYesNoDefaultNo(
            QStringLiteral("This binary file has not been verified as secure:") + CrLf + MemberStr(Posit) + CrLf
            + QStringLiteral("File: ") + file + CrLf
            + QStringLiteral("Run this file only if you are sure it comes from a trusted source") + CrLf
            + QStringLiteral("Do you want to run this file?"));
        // 6 is the Yes answer; anything else leaves the member unmarked and the file unopened.
        if (answer != 6)
            return;
        // The mark is written before the launch, so it stays even if the desktop cannot open the
        // file.
        MarkSafe(Posit, true);
    }
    if (!ShellLauncher().OpenUrl(QUrl::fromLocalFile(file)))
        ErrorMsg(QStringLiteral("Cannot open file: ") + file);
}

int TBinaryRegistry::ImportObjectFile(const QString &Filename, QString DefaultName, bool copy, bool ask)
{
    int position = TRegistry::ImportObjectFile(Filename, DefaultName, copy, ask);
    // The decision rests on the name of the imported file. Other members keep the format byte that
    // the base import gave them, and a failed import (0) has no record to mark.
    if (position != 0 && IsCommonDocumentType(Filename))
        MarkSafe(position, true);
    return position;
}

// ---- Element links ----

TLinkRegistry::TLinkRegistry(TRegistryType RType, const QString &FileName, TDatabase *owner)
    : TRegistry(RType, FileName, owner)
{
}

bool TLinkRegistry::DeleteMember(int position, bool confirm)
{
    try {
        TDatabase *db = Owner();
        // A member that is already deleted skips the clean-up and still counts as success through
        // the IsDeleted test at the end.
        if (db && position > 0 && !IsDeleted(position)) {
            // Read while the member still exists, since the steps below may remove it. A slot
            // value of 0 names no element, so there is no link number to clear.
            const int element = GetSlotData(position);
            if (element > 0)
                db->SetLinkNo(element, 0);
            // Taking the link from its last user can delete the member itself. The base call may
            // then report false, and IsDeleted turns that into success.
            db->RemoveLinkLinks(position);
        }
        // The member may have gone with its last user already.
        return TRegistry::DeleteMember(position, confirm) || IsDeleted(position);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot delete ") + MemberStr(position), &e);
        return false;
    }
}
