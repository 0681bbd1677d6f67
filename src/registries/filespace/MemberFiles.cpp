// The files of registry members: their extensions and formats, the lookup of
// a member's file in primary and secondary storage and behind link files,
// link files themselves, import folders, fetching a new file, the repair's
// check of a member's slot and the deletion of a member's files.
#include "registries/Registry.h"

#include "core/files/FileCopy.h"
#include "core/files/FileKinds.h"
#include "core/files/FileTypes.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/dialogs/InputDialogs.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "core/text/WebAddress.h"
#include "database/Database.h"
#include "database/elements/ElementEnums.h"
#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString CrLf = QStringLiteral("\r\n");

bool IsLinkPath(const QString &path)
{
    // Compared in upper case, so that the spelling of the extension makes no difference.
    return UpperCaseAscii(path).contains(QLatin1String(".LNK"));
}

// Extensions that never make a slot's content: the deletion marker and PAR
// files.
bool IsContentExtension(const QString &ext)
{
    const QString upper = UpperCaseAscii(ext);
    return !upper.isEmpty() && upper != QLatin1String("DEL") && upper != QLatin1String("PAR");
}

// The file of the slot behind a "*" mask: the first of any extension but a
// stray HTML page, else the page; empty when there is none.
QString FirstSlotFile(const QString &mask)
{
    // With a .htm, an .mp3 and a .del file in the slot the .mp3 is returned; with the .htm and the
    // .del it is the page; with the .del alone the result is empty.
    QStringList files;
    CountFiles(mask, &files);
    QString page;
    for (const QString &file : files) {
        const QString ext = ExtractExtNoDot(file);
        if (!IsContentExtension(ext))
            continue;
        if (UpperCaseAscii(ext) != QLatin1String("HTM"))
            return file;
        if (page.isEmpty())
            page = file;
    }
    return page;
}

} // namespace

// The lookup, the slot check and the deletion all ask this first. For a type not listed they find
// no path, check nothing and delete nothing.
bool RegistryHasFiles(int type)
{
    switch (type) {
    case rtText:
    case rtImage:
    case rtSound:
    case rtVideo:
    case rtScript:
    case rtStyle:
    case rtBinary:
    case rtOLE:
        return true;
    default:
        return false;
    }
}

// Turns a member's type and format into the extension that DirectFileFromPosition looks for. The
// format is an index into the table of its type, so the order of the entries is part of the stored
// data and must not change.
QString RegistryFileExtension(int type, uint8_t format)
{
    switch (type) {
    case rtText: {
        static const char *const texts[] = {"", "rtf", "htm", "txt", "eml"};
        // Formats from 5 up have no extension and give an empty string, as format 0 does.
        return format < 5 ? QString::fromLatin1(texts[format]) : QString();
    }
    case rtImage: {
        static const char *const images[] = {"bmp", "gif", "jpg", "ico", "wmf", "png", "tif"};
        // An image format outside the table falls back to bmp, so an image always gets an
        // extension to look for.
        return QString::fromLatin1(format < 7 ? images[format] : "bmp");
    }
    case rtSound:
    case rtVideo:
    case rtBinary:
        // These members may have a file of any extension. The star makes the path a mask, and
        // FirstSlotFile picks the file from what matches.
        return QStringLiteral("*");
    case rtScript:
        return QStringLiteral("scr");
    case rtStyle:
        return QStringLiteral("css");
    default:
        return QString();
    }
}

uint8_t FormatFromFileName(const QString &fileName)
{
    // At most four characters are passed on: photo.jpeg gives jpeg, page.shtml gives shtm.
    return MemberFormatFromExt(ExtractExtNoDot(fileName).left(4));
}

// ---- Fields ----

TFilespace *TRegistry::FileSpace() const
{
    // The database owns the file space and this is a plain pointer to it. It is null without an
    // owner or a file space, so callers test it.
    return FOwner ? FOwner->Filespace.get() : nullptr;
}

int32_t TRegistry::SlotFromIndex(int index)
{
    try {
        return SlotFromPosition(GetPosition(index));
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot access registry object from index"), &e);
        return 0;
    }
}

void TRegistry::SetFormatFromFile(int position, const QString &FileName)
{
    // The format of a binary member is left alone: its file is looked up under any extension, so
    // the format is not needed to find it.
    if (TheType != rtBinary)
        SetFormat(position, FormatFromFileName(FileName));
}

QString TRegistry::ExtensionFromPosition(int position)
{
    try {
        int at = position;
        return RegistryFileExtension(TheType, GetFormat(at));
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot determine filename extension for #") + QString::number(position), &e);
        return QString();
    }
}

// ---- Lookups ----

bool TRegistry::HasNoSlot(int position, int32_t slot)
{
    // Slot 0 means that no slot was given. The result is true for all types then, but only the
    // five types below are reported; for a text, a stylesheet or an OLE object the caller is told
    // silently.
    if (slot != 0)
        return false;
    switch (TheType) {
    case rtImage:
    case rtSound:
    case rtVideo:
    case rtScript:
    case rtBinary: {
        const QString text = QStringLiteral("The member does not have a filespace slot") + CrLf + MemberStr(position)
                             + CrLf + QStringLiteral("You need to manually correct this error by importing the file");
        if (ProgressBox)
            ProgressBox->Report(text, true);
        else
            ErrorMsg(text);
        break;
    }
    default:
        break;
    }
    return true;
}

// In a registry other than that of the texts a page with the extension htm cannot be the member's
// content and hides the real file. The result is true in that case whether the page was moved
// aside or only reported, and DirectFileFromPosition then calls the file missing.
bool TRegistry::IsObscuredFile(const QString &ext, const QString &path)
{
    if (TheType == rtText || UpperCaseAscii(ext) != QLatin1String("HTM"))
        return false;
    TFilespace *space = FileSpace();
    // Only recovery changes the disk. StoreUnusedFiles takes the path without its extension, since
    // it works on the slot and not on one file.
    if (Recovering && space)
        space->StoreUnusedFiles(RemoveExt(path));
    else
        ErrorMsg(RegistryName + QStringLiteral(" registry file is obscured by an extra filespace file:") + CrLf + path);
    return true;
}

// Finds the file in the member's own slot, without following a redirected member or a link file.
// fsNone means that no file is expected, as for position 0 or a plain text; fsMissing means that
// one is expected but not usable, and the result then usually still tells where it was looked for;
// fsExists means that it was found.
QString TRegistry::DirectFileFromPosition(int &Posit, TFileAccessMode AccessMode, TFileStatus &FileStatus,
                                          bool ModifyPosit)
{
    FileStatus = fsNone;
    QString result;
    if (Posit == 0)
        return result;
    bool shut = false;
    try {
        if (!RegistryHasFiles(TheType))
            return result;
        int at = Posit;
        // A true result means that the position is not usable. The check is given a copy, so that
        // Posit stays as the caller passed it.
        if (CheckPosition(at))
            return result;
        OpenRegistryFiles(shut);
        const TRegistryMemberRecord record = ReadMemberRecord(Posit);
        CloseRegistryFiles(shut);
        // Cleared after the close, so that the handler below does not carry the state of files
        // already closed into a second close.
        shut = false;
        if (TheType == rtText && record.Format != 2 && record.Format != 4)
            return result;
        // A record with TextPtr 0 holds no member, so its slot number is not trusted and counts as
        // 0.
        const int32_t slot = record.TextPtr == 0 ? 0 : record.Slot;
        if (HasNoSlot(Posit, slot)) {
            FileStatus = fsMissing;
            return result;
        }
        TFilespace *space = FileSpace();
        if (!space)
            throw EFOpenError(QStringLiteral("No file space"));
        const QString ext = RegistryFileExtension(TheType, record.Format);
        const QString path = space->GetFileSpaceFile(slot, ext, AccessMode);
        result = path;
        // A mask can match several files, among them markers and stray pages, and needs the choice
        // made by FirstSlotFile. A path with a fixed extension needs only a match for its name.
        const QString found = path.endsWith(QLatin1String(".*")) ? FirstSlotFile(path) : FindFirstMatchPath(path);
        if (!found.isEmpty()) {
            result = found;
            FileStatus = IsObscuredFile(ExtractExtNoDot(found), found) ? fsMissing : fsExists;
        } else {
            FileStatus = fsMissing;
            // Reached when no file with the expected extension exists. An image expected as 12.jpg
            // can be present as 12.lnk, which names a file elsewhere. Under a star mask the link
            // was already found above, as its extension counts as content.
            const QString link = path.isEmpty() ? QString() : FindFirstMatchPath(RemoveExt(path) + QStringLiteral(".lnk"));
            if (!link.isEmpty()) {
                result = link;
                FileStatus = fsExists;
            } else if (TheType != rtText && !path.isEmpty()) {
                // The page is sought only to have it reported or moved aside; the status stays
                // fsMissing.
                const QString page = FindFirstMatchPath(RemoveExt(path) + QStringLiteral(".htm"));
                if (!page.isEmpty())
                    IsObscuredFile(QStringLiteral("htm"), page);
            }
        }
        // The create modes are for callers about to write the file, such as CreateLinkFile, so the
        // path of the slot is prepared when nothing is there yet.
        if ((AccessMode == faPrimaryCreate || AccessMode == faSecondaryCreate) && FileStatus == fsMissing)
            space->CreateFileSpacePathExt(slot, AccessMode);
    } catch (const std::exception &e) {
        CloseRegistryFiles(shut);
        RegistryError(QStringLiteral("Cannot determine the file corresponding to registry member #")
                          + QString::number(Posit),
                      &e);
    }
    return result;
}

// Adds one step to DirectFileFromPosition: a redirected member is followed to the one that holds
// the file. A link file is returned as the link itself, which CloneSlot needs to copy it as such.
QString TRegistry::StoredFileFromPosition(int &Posit, TFileAccessMode AccessMode, TFileStatus &FileStatus,
                                          bool ModifyPosit)
{
    // Unlike the direct lookup this one starts from fsMissing, so position 0 or an unusable
    // position reports a missing file and not fsNone.
    FileStatus = fsMissing;
    QString result;
    if (Posit == 0)
        return result;
    int at = Posit;
    try {
        bool shut = false;
        OpenRegistryFiles(shut);
        if (!CheckPosition(at)) {
            IsRedirected(at, 0);
            result = DirectFileFromPosition(at, AccessMode, FileStatus, ModifyPosit);
        }
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot determine file from a registry member position ") + QString::number(Posit),
                      &e);
    }
    // On request the caller learns which member the file belongs to after redirection; otherwise
    // its position stays as it was.
    if (ModifyPosit)
        Posit = at;
    return result;
}

// The last layer of the lookup: a link file is replaced by the path it contains. Code that moves,
// copies or deletes the slot's own file must use one of the two lookups above, or it would act on
// the linked file outside the collection.
QString TRegistry::FileFromPosition(int &Posit, TFileAccessMode AccessMode, TFileStatus &FileStatus,
                                    bool ModifyPosit)
{
    QString result = StoredFileFromPosition(Posit, AccessMode, FileStatus, ModifyPosit);
    if (IsLinkPath(result)) {
        result = ReadLinkFilePath(result);
        // The target's path is still returned when the target is gone, so that messages can name
        // it; the status alone tells that it is missing.
        if (result.isEmpty() || !FileExistsFast(result))
            FileStatus = fsMissing;
    }
    return result;
}

QString TRegistry::FilenameFromPosition(int position)
{
    TFileStatus status = fsNone;
    // The status is dropped here. A path can come back although no file exists, so a caller that
    // needs the file has to test for it.
    return FileFromPosition(position, faFirst, status);
}

bool TRegistry::IsLinked(int position)
{
    switch (TheType) {
    case rtText:
    case rtImage:
    case rtSound:
    case rtVideo:
    case rtBinary:
        break;
    default:
        ErrorMsg(QStringLiteral("External status requested from a non-externalized registry"));
        return false;
    }
    try {
        TFileStatus status = fsNone;
        // The direct lookup is needed here: FileFromPosition would already have replaced the link
        // by its target, and no member would look linked.
        const QString path = DirectFileFromPosition(position, faFirst, status);
        return status == fsExists && IsLinkPath(path);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine external link status at #") + MemberStr(position), &e);
        return false;
    }
}

// ---- Replacing a member's file ----

bool TRegistry::OverwriteRegistryFile(int position, const QString &FileName, bool Confirm)
{
    TFilespace *space = FileSpace();
    if (!space || position == 0)
        return false;
    int32_t slot = SlotFromPosition(position);
    if (slot == 0) {
        slot = space->AllocateFileSpaceSlot(true, true);
        if (slot <= 0)
            return false;
        // Stored at once, because the lookup below reads the slot from the member's record.
        SetSlot(position, slot);
    }
    TFileStatus status = fsNone;
    int at = position;
    const QString target = DirectFileFromPosition(at, faPrimaryNOP, status);
    if (Confirm) {
        at = position;
        QString name = GetName(at);
        ShortenAndTrim(name, 50);
        if (!AskOverwriteFile(target, FileName, QStringLiteral("registry file:\r\nName: \"") + name + u'"'))
            return false;
    }
    // The new file first: the old one goes only when the copy is in place
    // under another name.
    const QString copy = space->GetFileSpaceFile(slot, SlotFileExtension(FileName), faPrimaryNOP);
    if (space->CopyToFileSpaceSlot(FileName, slot) != slot)
        return false;
    // When old and new file have the same name, the copy has already replaced the old one and
    // deleting it would lose the new content. Replacing 12.bmp by a png deletes 12.bmp; replacing
    // 12.png by another png deletes nothing.
    if (status == fsExists && target != copy)
        DeleteFileSafe(target);
    // Lookups derive the extension from the format, so an image that changed from bmp to png would
    // not be found again without this.
    SetFormatFromFile(position, FileName);
    return true;
}

// ---- Link files ----

void TRegistry::CreateLinkFile(int position, const QString &Filename)
{
    if (position == 0) {
        ErrorMsg(QStringLiteral("Posit=0 at CreateLinkFile"));
        return;
    }
    try {
        TFileStatus status = fsNone;
        // The create mode prepares the path of the slot, as a new member has no file there yet.
        const QString path = DirectFileFromPosition(position, faPrimaryCreate, status);
        if (path.isEmpty())
            throw EFCreateError(QStringLiteral("The member has no slot"));
        // An existing link is rewritten in place. Otherwise the expected path only gives the base
        // name: 12.jpg and the mask 12.* both lead to 12.lnk.
        const QString link = IsLinkPath(path) ? path : RemoveExt(path) + QStringLiteral(".lnk");
        // The link is a plain text file that holds the path in UTF-8 and a line end.
        RewriteFile(link, Filename.toUtf8() + QByteArrayLiteral("\r\n"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot create external link to ") + Filename, &e);
    }
}

// Adds a member whose slot holds a link to the file and not a copy of it. The result is the new
// position, or 0 when the file was refused or no member was added, in which case no link is
// written.
int TRegistry::LinkFile(const QString &FileName, bool ask)
{
    if (!CanImportFile(FileName))
        return 0;
    SetWaitCursor();
    const int position = AddFile(FileName, QString(), 0, false);
    if (position != 0)
        CreateLinkFile(position, FileName);
    RestoreCursor();
    return position;
}

// ---- New members with slots ----

int TRegistry::AddMemberSlotData(const QString &AWord, int32_t Slot, int32_t SlotData)
{
    if (AWord.isEmpty())
        return 0;
    try {
        const int position = AddMember(AWord);
        // Both fields are set in one change of the record, so it is not stored with the slot but
        // without its data.
        if (position != 0)
            ChangeRecordAt(position, [Slot, SlotData](TRegistryMemberRecord &record) {
                record.Slot = Slot;
                record.SlotData = SlotData;
            });
        return position;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot add new item object"), &e);
        return 0;
    }
}

int TRegistry::AddMemberSlot(const QString &Name)
{
    try {
        TFilespace *space = FileSpace();
        if (!space)
            throw EFOpenError(QStringLiteral("No file space"));
        // The slot is allocated before the member exists, so that the new member can be given it
        // right away.
        return AddMemberSlotData(Name, space->AllocateFileSpaceSlot(true, true), 0);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error adding new slot: ") + Name, &e);
        return 0;
    }
}

// ---- Import folders ----

QString TRegistry::GetImportPath()
{
    if (!FOwner)
        return QString();
    switch (TheType) {
    case rtText: return FOwner->HTMPath;
    case rtImage: return FOwner->ImagePath;
    case rtSound: return FOwner->WAVPath;
    case rtVideo: return FOwner->VideoPath;
    case rtScript: return FOwner->SCRPath;
    case rtBinary: return FOwner->BinPath;
    default: return QString();
    }
}

void TRegistry::SetImportPath(const QString &FileName)
{
    // A file from the temp folder leaves the remembered folder alone, or the next browse would
    // start among temporary files. The comparison ignores case.
    if (!FOwner || UpperCase(FileName).contains(UpperCase(FOwner->GetTempPath())))
        return;
    const QString folder = SplitDirectoryPath(FileName);
    switch (TheType) {
    case rtText: FOwner->HTMPath = folder; break;
    case rtImage: FOwner->ImagePath = folder; break;
    case rtSound: FOwner->WAVPath = folder; break;
    case rtVideo: FOwner->VideoPath = folder; break;
    case rtScript: FOwner->SCRPath = folder; break;
    case rtBinary: FOwner->BinPath = folder; break;
    case rtOLE: FOwner->OLEPath = folder; break;
    default: break;
    }
}

// ---- Fetching a file ----

int TRegistry::FetchFile(bool ExternalFile, bool Internet)
{
    QString file;
    QString address;
    if (!Internet) {
        BrowseForRegistryFile(IncludeTrailingBackslash(GetImportPath()), TheType, true, file);
    } else {
        address = QStringLiteral("https://");
        if (!InputTextDefault(QStringLiteral("Provide the Internet address"), QStringLiteral("Address:"), address))
            return 0;
        // Blanks around a pasted address would otherwise end up in the URL and in the member's
        // name.
        address = address.trimmed();
        // Only web addresses are fetched, and the download lands in the temp
        // folder under a name of its own.
        const QUrl url(address);
        const QString scheme = url.scheme().toLower();
        // All three tests are needed: an ftp address parses well but has the wrong scheme, and the
        // offered text left as it is has a scheme but no host.
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            || url.host().isEmpty()) {
            ErrorMsg(QStringLiteral("Only http and https addresses can be fetched:") + CrLf + URLForDisplay(address));
            return 0;
        }
        // The extension comes from the address and becomes part of a local file name, so only one
        // to eight letters or digits are accepted. The extension jpg gives FileDownload.jpg;
        // anything with another character gives FileDownload without an extension.
        static const QRegularExpression plainExt(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
        const QString ext = URLExtension(url.path());
        if (!FOwner)
            return 0;
        file = FOwner->GetTempPath() + QStringLiteral("/FileDownload")
               + (plainExt.match(ext).hasMatch() ? u'.' + ext : QString());
        if (!DownloadFile(address, file)) {
            ErrorMsg(QStringLiteral("Cannot download ") + URLForDisplay(address));
            return 0;
        }
    }
    // Still empty when no file was chosen in the browse dialog.
    if (file.isEmpty())
        return 0;
    if (GetFileSize(file) == 0) {
        ErrorMsg(QStringLiteral("Cannot import empty files"));
        return 0;
    }
    if (ExternalFile)
        return LinkFile(file, true);
    const QString name = Internet ? address : file;
    int position = 0;
    if (Internet) {
        // The download is the program's own: it takes the extension of its
        // content.
        SniffFileFormat(file);
        position = ImportFileExt(file, name, 0, true, true);
    } else {
        // The learner's file stays where and as it is: a name that does not
        // fit its content goes only to the collection's copy. Its folder is
        // the one remembered, also when a copy is taken in.
        SetImportPath(file);
        const TRecognisedFile taken(file, FOwner ? FOwner->GetTempPath() : QString());
        position = ImportFileExt(taken.File(), name, 0, true, true, file);
    }
    // Asked only after a successful import and never for a download. The file goes only on a No to
    // the first question and a Yes to the second; Cancel at the first one leaves it in place.
    if (position != 0 && !Internet
        && AskYesNoCancel(QStringLiteral("Leave the imported file in its original location?")) == mrNo
        && AskYesNo(QStringLiteral("Do you want to delete this file:") + CrLf + file) == mrYes) {
        DeleteFileSafe(file);
        // The companion folder of a page is of no use without the page and goes with it.
        if (UpperCaseAscii(file).contains(QLatin1String(".HTM")))
            DeleteDirectoryTree(HTMLFilesFolder(file), true);
    }
    return position;
}

// ---- The repair's check of a slot ----

void TRegistry::CheckSlotFileSize(int position, const QString &path)
{
    const QFileInfo info(path);
    // A missing file is not reported here, as VerifySlot does that itself.
    if (!info.isFile())
        return;
    const int64_t size = info.size();
    // One to three bytes is odd but possible and gives a warning, an empty file is an error, and
    // from four bytes on nothing is said.
    if (size >= 1 && size <= 3)
        InfoMsg(QStringLiteral("Warning! File size is ") + QString::number(size) + QStringLiteral(" bytes") + CrLf
                + QStringLiteral("   ") + MemberStr(position) + CrLf + QStringLiteral("   File: ") + path);
    else if (size == 0)
        ErrorMsg(QStringLiteral("Error! Empty file in the filespace") + CrLf + QStringLiteral("   ")
                 + MemberStr(position) + CrLf + QStringLiteral("   File: ") + path);
}

// Checks that the member's file is there and alone in its slot, and moves it to a new slot when it
// is not alone. The slot is passed in and out: the method changes the caller's variable, not the
// stored record, so the caller has to store the new number.
void TRegistry::VerifySlot(int position, int32_t &slot)
{
    if (!RegistryHasFiles(TheType) || HasNoSlot(position, slot))
        return;
    if (TheType == rtText) {
        int at = position;
        const uint8_t format = GetFormat(at);
        // These formats have no page in the file space, so there is nothing to check.
        if (format == 0 || format == 1 || format == 3)
            return;
    }
    TFilespace *space = FileSpace();
    if (!space || !FOwner)
        return;
    try {
        // While this equals slot the member stays where it is; a different number above 0 asks for
        // a move at the end.
        int32_t newSlot = slot;
        TFileStatus status = fsNone;
        if (slot > space->AllocatedSlots) {
            ErrorMsg(QStringLiteral("Slot beyond file space") + CrLf + QStringLiteral("Extending the filespace to ")
                     + QString::number(slot) + QStringLiteral(" slots") + CrLf + QStringLiteral("Filespace=")
                     + QString::number(space->AllocatedSlots) + CrLf + QStringLiteral("Slot=") + QString::number(slot));
            int at = position;
            FileFromPosition(at, faFirst, status);
            // A file found at the slot shows that the number is right and the limit too low, so
            // the limit is raised to include it.
            if (status == fsExists)
                space->AllocatedSlots = slot;
            else
                newSlot = space->AllocateFileSpaceSlot(true, true);
        }
        // With both folders the same there is just one storage, and the checks of the secondary
        // one would look at the same files again.
        const bool separate = !SameFolder(FOwner->ElementsPath(), FOwner->DatabasePath());
        const QString primaryBase = space->GetFileSpaceFile(slot, QString(), faPrimaryNOP);
        const QString secondaryBase = separate ? space->GetFileSpaceFile(slot, QString(), faSecondary) : primaryBase;
        // Counts everything at the slot, less one for a PAR file, which is no content. 12.jpg with
        // 12.PAR gives 1 and stays; 12.jpg with 12.gif gives 2 and asks for a new slot.
        int files = CountFiles(primaryBase + QStringLiteral(".*"));
        if (FileExistsFast(primaryBase + QStringLiteral(".PAR")))
            --files;
        if (files > 1)
            newSlot = space->AllocateFileSpaceSlot(false, false);
        if (!SameTextAscii(secondaryBase, primaryBase) && CountFiles(secondaryBase + QStringLiteral(".*")) > 1
            && !FileExistsFast(secondaryBase + QStringLiteral(".PAR")))
            InfoMsg(QStringLiteral("Warning! Stray files at secondary filespace") + CrLf + QStringLiteral("   ")
                    + secondaryBase + CrLf
                    + QStringLiteral("   No change to secondary storage is made during recovery!"));

        int at = position;
        // The direct lookup returns a link file as itself, so a linked member is moved by its link
        // and the file it points to is not touched.
        const QString primary = DirectFileFromPosition(at, faPrimaryNOP, status);
        // Kept apart because the second lookup overwrites the status.
        const bool atPrimary = status == fsExists;
        if (atPrimary)
            CheckSlotFileSize(position, primary);
        QString found = primary;
        if (separate) {
            at = position;
            found = DirectFileFromPosition(at, faFirst, status);
            // The same file found by both lookups is not to be reported twice.
            if (status == fsExists && !SameTextAscii(found, primary))
                CheckSlotFileSize(position, found);
        }
        if (status == fsExists && IsLinkPath(found)) {
            const QString target = ReadLinkFilePath(found);
            if (!FileExistsFast(target))
                InfoMsg(QStringLiteral("Warning! Linked file not found") + CrLf + QStringLiteral("Linked from: ")
                        + found + CrLf + QStringLiteral("To: ") + target + CrLf + MemberStr(position));
        }
        // Without a file there is nothing to move. The member keeps its slot number, so that the
        // report and the record agree.
        if (status == fsMissing) {
            FOwner->Report(QStringLiteral("Missing filespace slot #") + QString::number(slot) + QStringLiteral(" at:")
                           + CrLf + QStringLiteral("   ") + found + CrLf + QStringLiteral("   ")
                           + MemberStr(position));
            return;
        }
        // The lookup expects no file for this member at all, so the slot number has no meaning and
        // is cleared.
        if (status == fsNone) {
            InfoMsg(QStringLiteral("Warning! No object associated with the registry member") + CrLf
                    + QStringLiteral("   ") + MemberStr(position));
            slot = 0;
            return;
        }
        if (slot == 0 || newSlot == slot || newSlot <= 0)
            return;
        // The member's file moves out of the crowded slot; the old file goes
        // only once its copy is in place, whole.
        const bool moving = atPrimary && SameTextAscii(found, primary);
        const QString target = space->GetFileSpaceFile(newSlot, SlotFileExtension(found), faPrimaryNOP);
        const bool copied = space->CopyMemberFile(found, newSlot);
        if (!copied) {
            FOwner->Report(QStringLiteral("Cannot move the file of filespace slot #") + QString::number(slot) + CrLf
                           + QStringLiteral("   ") + MemberStr(position) + CrLf + QStringLiteral("   From: ") + found
                           + CrLf + QStringLiteral("   The member keeps its slot"));
            // Whatever part of the copy was written goes first: a slot on the free list must hold
            // no file, as CheckEmptySlots demands.
            if (QFileInfo(target).exists())
                DeleteFileSafe(target);
            space->AddToEmptySlots(newSlot);
            return;
        }
        if (atPrimary)
            DeleteFileSafe(primary);
        FOwner->Report(QStringLiteral("Stray files at filespace slot #") + QString::number(slot) + CrLf
                       + QStringLiteral("   ") + (moving ? QStringLiteral("Moving") : QStringLiteral("Copying"))
                       + MemberStr(position) + CrLf + QStringLiteral("   From: ") + found + CrLf
                       + QStringLiteral("   To: ") + target);
        // Set last, so that after a failure or an exception the caller still has the old number.
        slot = newSlot;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot verify the slot of member #") + QString::number(position), &e);
    }
}

// ---- Deleting a member's files ----

void TRegistry::CreateDELFile(const QString &path)
{
    try {
        // The slot's folder may not exist yet, and the marker could not be written without it.
        if (!ForceFolderPath(SplitDirectoryPath(path))) {
            ErrorMsg(QStringLiteral("Deleted slot file cannot be created") + CrLf + path);
            return;
        }
        // An empty file named after the slot, such as 12.del, marks a deleted file whose slot is
        // still taken. IsContentExtension keeps it from being read as content, and
        // InspectFilespace removes it once the slot is unused.
        RewriteFile(path + QStringLiteral(".del"), QByteArray());
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot create deleted object file:") + CrLf + path + QStringLiteral(".del"), &e);
    }
}

// False means that the user refused, and nothing has been deleted at that point. The record is the
// caller's copy: its slot can be 0 afterwards, and the caller has to store that.
bool TRegistry::DeleteMemberFiles(int position, TRegistryMemberRecord &record)
{
    if (!RegistryHasFiles(TheType))
        return true;
    if (TheType == rtText && record.Format != 2 && record.Format != 4) {
        record.Slot = 0;
        return true;
    }
    // A member without a slot has no file to delete.
    if (record.Slot == 0)
        return true;
    TFileStatus status = fsNone;
    int at = position;
    const QString path = DirectFileFromPosition(at, faPrimaryNOP, status);
    if (status == fsExists && !ConfirmReadOnlyDelete(path))
        return false;
    // Asked only for a page with a companion folder, since that folder is deleted with it. Any
    // answer other than Yes stops the deletion.
    if (status == fsExists && UpperCaseAscii(ExtractExtNoDot(path)) == QLatin1String("HTM") && HTMLFilesFolderExists(path)
        && AskYesNoDefaultNo(QStringLiteral("Warning! Objects used by this HTML file will be lost") + CrLf
                             + QStringLiteral("Extracted elements may lose part of their content") + CrLf
                             + QStringLiteral("Do you still want to delete the file?") + CrLf + QStringLiteral("File: ")
                             + path + CrLf + MemberStr(position))
               != mrYes)
        return false;
    DeleteObjectFiles(record.Slot, record.UserCount);
    return true;
}

void TRegistry::DeleteObjectFiles(int32_t &slot, int userCount)
{
    if (slot == 0)
        return;
    // Kept for the error message, as slot may have been set to 0 by the time something fails.
    const int32_t asked = slot;
    try {
        TFilespace *space = FileSpace();
        // Secondary storage comes first: the pass over primary storage can free the slot and set
        // its number to 0, and the secondary files could then no longer be found.
        if (space && space->SeparateSecondary())
            DeleteSlotFiles(slot, userCount, faSecondary);
        DeleteSlotFiles(slot, userCount, faPrimaryCreate);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error deleting object file at #") + QString::number(asked), &e);
    }
}

// Deletes the files of a slot in one storage. The pass over primary storage also settles the slot
// itself: with no users left it goes to the free list and the number becomes 0, with users left it
// stays taken and gets a deletion marker.
void TRegistry::DeleteSlotFiles(int32_t &slot, int userCount, TFileAccessMode how)
{
    QString base;
    try {
        TFilespace *space = FileSpace();
        if (!space)
            throw EFOpenError(QStringLiteral("No file space"));
        base = space->GetFileSpaceFile(slot, QString(), how);
        QStringList files;
        CountFiles(base + QStringLiteral(".*"), &files);
        // With two or more files it is not clear which belongs to the member, so nothing is
        // deleted and the slot keeps its number.
        if (files.size() >= 2) {
            RegistryError(QStringLiteral("Multiple files at filespace slot:") + CrLf + base);
            return;
        }
        const bool secondary = how == faSecondary || how == faSecondaryCreate;
        // A write-protected file in secondary storage is left alone without a question or a
        // message.
        if (secondary && files.size() == 1 && FileHasAttributes(files.first(), faReadOnly))
            return;
        for (const QString &file : files)
            DeleteFileSafe(file);
        const QString parts = base + QStringLiteral("_files");
        if (PathAvailable(ResolvePathCase(parts)))
            DeleteDirectoryTree(ResolvePathCase(parts), false);
        // The slot is shared by both storages. Freeing it here as well would put it on the free
        // list before the primary files are gone.
        if (secondary)
            return;
        // A member still in use, say with a count of 2, keeps its slot so that its users go on
        // referring to a valid number.
        if (userCount <= 0) {
            space->AddToEmptySlots(slot);
            slot = 0;
        } else {
            CreateDELFile(base);
        }
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot delete storage file(s):") + CrLf + QStringLiteral("Location: ") + base, &e);
    }
}

int64_t TRegistry::GetSecondaryStorageSize()
{
    // Without a separate secondary storage no member file lies there.
    TFilespace *space = FileSpace();
    if (!space || !space->SeparateSecondary())
        return 0;
    TRegistrySizeStats stats;
    // A failed count gives -1, which keeps it apart from 0 for a storage that holds nothing.
    if (!ComputeRegistrySize(stats))
        return -1;
    return stats.SecondaryFileSize[0];
}

// ---- Taking files in ----

bool TRegistry::CanImportFile(const QString &FileName)
{
    try {
        if (SubsetNo != 0)
            RegistryError(QStringLiteral("SubsetNo<>0 at ImportFile"));
        // The same types as in RegistryHasFiles but for rtStyle, which is refused here although
        // its members have files.
        switch (TheType) {
        case rtText:
        case rtImage:
        case rtSound:
        case rtVideo:
        case rtScript:
        case rtBinary:
        case rtOLE:
            break;
        default:
            RegistryError(QStringLiteral("Importing file to ") + RegistryName + QStringLiteral(" registry"));
            return false;
        }
        if (!FileExistsFast(FileName)) {
            RegistryError(QStringLiteral("Import file does not exist ") + FileName);
            return false;
        }
        if (GetFileSize(FileName) == 0) {
            InfoMsg(QStringLiteral("File is empty: ") + FileName);
            return false;
        }
        // The folder is remembered only once the file has passed the tests above. LinkFile relies
        // on this, as it does not set the folder itself.
        SetImportPath(FileName);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error processing file: ") + FileName, &e);
        return false;
    }
}

