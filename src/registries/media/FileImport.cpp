// Taking files into registries: the checks, the bitmap conversion of the
// image registry, the routes by registry and file kind, the member files of
// collection imports and the files brought back into their own slots.
#include "registries/Registry.h"

#include "components/images/ImageFormats.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/files/FileTypes.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/elements/InternalLinks.h"
#include "platform/Exceptions.h"
#include "registries/filespace/SlotPaths.h"
#include "registries/media/ImportSources.h"
#include "registries/RegistryTypes.h"
#include "registries/text/TextRegistry.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// A text file above this many bytes is taken only when the user agrees.
constexpr int64_t LargeTextFile = 300000;

// The date of a file as the reuse warning shows it.
QString stampText(const QString &file)
{
    // Shown down to milliseconds, so stamps that differ by a fraction of a second can be told
    // apart. A date that cannot be read becomes "?" and does not stop the warning.
    try {
        return FormatDateTime(QStringLiteral("mmm d, yyyy, h:nn:ss:zzz"), FileDateTime(file));
    } catch (const std::exception &) {
        return QStringLiteral("?");
    }
}

// A file's bytes as 8-bit text and back, every byte kept.
QString readBytesAsText(const QString &file) { return QString::fromLatin1(ReadTextFile(file)); }

} // namespace

bool TRegistry::AskCompressBitmap(QString &FileName, const QString &Source, bool ask,
                                  std::unique_ptr<QTemporaryDir> &Stage)
{
    // True comes back only when FileName has been changed to the new JPEG; on every false it still
    // names the bitmap. Stage owns the folder of the JPEG, so the caller must keep it until the
    // file has been taken in.
    if (TheType != rtImage || UpperCase(ExtractExtNoDot(FileName)) != QLatin1String("BMP"))
        return false;
    // Only the answer 6 goes on to the conversion. With ask off the bitmap is converted without a
    // question.
    if (ask && AskYesNoCancel(QStringLiteral("Do you want to compress this file:") + CrLf + Source) != 6)
        return false;
    // The JPEG is made in a folder of its own in the collection's temp
    // folder: nothing is written beside the learner's bitmap.
    Stage = NewCopyFolder(FOwner ? FOwner->GetTempPath() : QString());
    if (!Stage)
        return false;
    const QString target = Stage->filePath(FileNameNoExt(FileName) + QStringLiteral(".jpg"));
    // A bitmap that cannot be converted is imported as it is.
    if (!ConvertImageFormat(FileName, target))
        return false;
    FileName = target;
    return true;
}

int TRegistry::ImportFileExt(const QString &FileName, const QString &DefaultName, int TheElement, bool copy, bool ask,
                             const QString &Source)
{
    if (!CanImportFile(FileName))
        return 0;
    // Two names run side by side from here: source is the one the user knows, for the question and
    // the member name, and file is the one that is read, which may become the temporary JPEG.
    const QString source = Source.isEmpty() ? FileName : Source;
    QString file = FileName;
    std::unique_ptr<QTemporaryDir> stage; // the converted picture's, removed after the import
    QString name = DefaultName;
    // A member of no given name is named by the learner's file with the
    // JPEG's extension, not by the temporary picture.
    if (AskCompressBitmap(file, source, ask, stage) && name.isEmpty())
        name = RemoveExt(source) + QStringLiteral(".jpg");
    return AddFile(file, name, TheElement, copy);
}

int TRegistry::ImportFile(const QString &FileName, const QString &DefaultName)
{
    // Element 0 adds no user, the file is copied, and a bitmap is converted without asking.
    return ImportFileExt(FileName, DefaultName, 0, true, false);
}

int TRegistry::ImportSlot(const QString &FileName, bool copy, QString Extension)
{
    TFilespace *space = FileSpace();
    // Thrown, not returned as 0, so that the importing methods report it through their own catch
    // blocks.
    if (!space)
        throw EFOpenError(QStringLiteral("No file space"));
    // Without copy a slot is only reserved and its number returned; no file is put into it here.
    if (!copy)
        return space->AllocateFileSpaceSlot(true, true);
    // A text file becomes a page only in the text registry; elsewhere a page
    // in a slot would hide the member's file, so it keeps its extension.
    if (Extension.isEmpty() && TheType != rtText && UpperCase(ExtractExtNoDot(FileName)) == QLatin1String("TXT"))
        Extension = QStringLiteral("txt");
    return space->CopyToNewFileSpaceSlot(FileName, Extension);
}

int TRegistry::AddFile(const QString &FileName, const QString &DefaultName, int ElementNo, bool copy)
{
    int position = 0;
    try {
        // The size question belongs to texts alone, and is left out when confirmations are off or
        // a text import is running. A refusal returns before the registry files are opened.
        if (TheType == rtText && ConfirmationsOn && !ImportingText && RefuseLargeFile(FileName, LargeTextFile))
            return 0;
        TWaitCursor wait;
        // The flag filled by the opening must reach the closing on both ways out. The inner catch
        // closes the files and throws on; the outer one reports the error and returns 0.
        bool shut = false;
        OpenRegistryFiles(shut);
        try {
            if (TheType == rtText) {
                // RTF, HTML and mail files have their own routes. Any other format is read as
                // plain text, which may still turn out to be a page.
                switch (FormatFromFileName(FileName)) {
                case 1: position = ImportRTFFileMember(FileName); break;
                case 2: position = ImportHTMFile(FileName, copy); break;
                case 4: position = ImportEMLFile(FileName, DefaultName, copy); break;
                default: position = ImportPlainTextFile(FileName, copy); break;
                }
            } else if (TheType == rtOLE) {
                position = ImportOLEFile(FileName);
            } else {
                position = ImportObjectFile(FileName, DefaultName, copy, true);
            }
            // The element becomes a user only once the member exists. The call gets a copy in at,
            // so the position returned is the one the import gave.
            if (position != 0 && ElementNo != 0) {
                int at = position;
                AddPositionUser(at, ElementNo);
            }
        } catch (...) {
            CloseRegistryFiles(shut);
            throw;
        }
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error adding object: ") + FileName, &e);
        return 0;
    }
    return position;
}

int TRegistry::ImportObjectFile(const QString &Filename, QString DefaultName, bool copy, bool ask)
{
    try {
        if (DefaultName.isEmpty())
            DefaultName = Filename;
        // The name is settled before a slot is taken, so a refused name leaves no slot behind.
        if (!GetUniqueName(DefaultName, ask))
            return 0;
        const int slot = ImportSlot(Filename, copy);
        if (slot <= 0)
            return 0;
        // The slot comes first because the member is created with its number; 0 or less means
        // there is no file to attach.
        const int position = AddMemberSlotData(DefaultName, slot, 0);
        if (position != 0)
            SetFormatFromFile(position, Filename);
        return position;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot import file ") + CrLf + Filename, &e);
        return 0;
    }
}

int TRegistry::ImportPlainTextFile(const QString &FileName, bool copy)
{
    // A learner's text file: UTF-8 when its bytes are, else 8-bit. Only
    // markup that frames the text makes it a page; an entity or a tag that
    // prose names, and the brackets of an address, leave it plain.
    const QString text = ReadLearnersText(FileName);
    // The page route reads the file again itself; the text read here serves only the test and the
    // plain member.
    if (FramedAsHTMLPage(text))
        return ImportHTMFile(FileName, copy);
    // A plain text asks for no slot: the text itself is the member, and copy plays no part.
    return AddMember(text);
}

// Shared by the page and mail imports, which differ in name and format. The member is found by its
// text; created tells the caller whether it got a new slot, so that follow-up work is not done on
// a reused one.
int TRegistry::ImportFormattedTextFile(const QString &FileName, QString name, uint8_t format, bool copy,
                                       bool &created)
{
    created = false;
    CleanRegistryText(name);
    // A file whose text is empty after cleaning is named by its file name, so the member always
    // has a name to be found by.
    if (name.isEmpty())
        name = FileName;
    int position = 0;
    const bool exists = FindPosition(name, position);
    // The same text in the same format is already there: importing one page twice gives the same
    // position, takes no second slot and leaves created false.
    if (exists && GetFormat(position) == format)
        return position;
    // The copy is named as the member's format is read, whatever the
    // source's extension (none, ".txt", ".HTML").
    const int slot = ImportSlot(FileName, copy, RegistryFileExtension(TheType, format));
    if (slot <= 0)
        return 0;
    // Same text but another format: the member keeps its position and moves to the new slot. A
    // plain text at position 40 that now arrives as a page stays 40 and becomes format 2.
    if (exists)
        SetSlot(position, slot);
    else
        position = AddMemberSlotData(name, slot, 0);
    if (position != 0) {
        SetFormat(position, format);
        created = true;
    }
    return position;
}

int TRegistry::ImportHTMFile(const QString &FileName, bool copy)
{
    try {
        bool created = false;
        // The text read out of the page serves as the member's name, and the page file itself goes
        // into the slot.
        const int position = ImportFormattedTextFile(FileName, ReadHTMLFileAsText(FileName), 2, copy, created);
        // Either the import failed or an existing member was reused, whose page must not be
        // filtered or given its folder again.
        if (!created)
            return position;
        // Only a text registry can filter, so the cast decides; in another registry the setting
        // has no effect.
        if (SettingsInForce.FilterHTML)
            if (auto *texts = dynamic_cast<TTextRegistry *>(this))
                texts->FilterNewHTMLFile(position);
        // Without a copy no page was put into the slot, so there are no links to adapt.
        if (copy)
            IntegrateHTMLFolder(position, FileName);
        return position;
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot import HTM file ") + CrLf + FileName, &e);
        return 0;
    }
}

// Brings along the folder of pictures and the like that goes with a saved page. If "trip.htm" was
// stored as "125.htm", links to "trip_files/" become "125_files/" and the folder is copied under
// that new name. The learner's own page and folder are only read.
void TRegistry::IntegrateHTMLFolder(int Posit, const QString &Source)
{
    try {
        const QString oldName = FileNameNoExt(Source) + QStringLiteral("_files");
        const QString oldFolder = HTMLFilesFolder(Source);
        // Most pages come alone; without such a folder there is nothing to do and nothing to
        // report.
        if (!QFileInfo(oldFolder).isDir())
            return;
        int at = Posit;
        TFileStatus status = fsNone;
        const QString page = FileFromPosition(at, faFirst, status);
        // The new folder name is taken from the stored page, so without that page neither the
        // links nor the folder can be placed.
        if (status != fsExists) {
            ErrorMsg(QStringLiteral("File not found") + CrLf + page + CrLf + QStringLiteral("Posit=")
                     + QString::number(Posit));
            return;
        }
        const QString newName = FileNameNoExt(page) + QStringLiteral("_files");
        if (oldName != newName) {
            // Latin-1 turns each byte into one character and back, so a page in another encoding
            // keeps its bytes outside the replaced links.
            QString html = readBytesAsText(page);
            // The slash in the search text limits the change to places where the name is used as a
            // folder. The page is written back only when something was replaced.
            if (ReplaceTextCase(html, oldName + u'/', newName + u'/', false))
                WriteStringToTextFile(page, html.toLatin1());
        }
        CopyFolderTree(oldFolder, HTMLFilesFolder(page), true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot integrate HTML directory") + CrLf + Source, &e);
    }
}

int TRegistry::ImportEMLFile(const QString &FileName, const QString &DefaultName, bool copy)
{
    try {
        // Mail has no follow-up steps, so created is not looked at. An empty DefaultName makes the
        // file name the member's name.
        bool created = false;
        return ImportFormattedTextFile(FileName, DefaultName, 4, copy, created);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot import EML file ") + CrLf + FileName, &e);
        return 0;
    }
}

int TRegistry::ImportRTFFileMember(const QString &FileName)
{
    try {
        const QString text = ReadRTFFileAsText(FileName);
        // The member is made from the bare text first; the formatted file is then attached to its
        // position. A file without text gets no such attachment.
        const int position = AddMember(text);
        if (position != 0 && !text.isEmpty())
            if (auto *texts = dynamic_cast<TTextRegistry *>(this))
                texts->IntegrateRTFFile(position, FileName, false);
        return position;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error importing RTF file:") + CrLf + FileName, &e);
        return 0;
    }
}

// Brings one file of an imported collection in: the checks come first, then the search for a
// member to reuse, then one of two routes. With keepSlot the file goes back to the slot its name
// gives; otherwise it gets a new one. The result is the member's position, or 0.
int TRegistry::IntegrateFile(QString &name, QString &file, bool keepSlot)
{
    try {
        if (file.isEmpty())
            return 0;
        if (!FileExistsFast(file)) {
            ErrorMsg(QStringLiteral("File not found: ") + file);
            return 0;
        }
        if (!TImportSources::Allows(file)) {
            ErrorMsg(QStringLiteral("File outside the source collection: ") + file);
            return 0;
        }
        // Character 2 stands for a line break in the incoming name. The caller's own string is
        // changed, so it sees the real breaks too.
        name.replace(QChar(2), CrLf);
        // The cleaned copy serves only the search; the import and the message use name.
        QString key = name;
        CleanRegistryText(key);
        int position = 0;
        if (!key.isEmpty() && FindPosition(key, position)) {
            int at = position;
            TFileStatus status = fsNone;
            const QString existing = FileFromPosition(at, faFirst, status);
            const int64_t size = GetFileSize(file);
            // An equal name and an equal size are enough for reuse. Different time stamps only
            // bring the warning, and the existing member is returned either way. With another size
            // the file is imported as a new one.
            if (status == fsExists && GetFileSize(existing) == size) {
                if (FileDateTime(existing) != FileDateTime(file)) {
                    const QString in = CrLf + QStringLiteral("   ");
                    InfoMsg(QStringLiteral("Warning! Reusing an existing registry member") + in
                            + QStringLiteral("Files seem the same but their time stamps differ") + in
                            + QStringLiteral("Member=\"") + name + u'"' + in + QStringLiteral("Registry=")
                            + RegistryTypeName(TheType) + in + QStringLiteral("Size=") + FormatByteSize(double(size))
                            + QStringLiteral(" (both)") + in + QStringLiteral("Position=") + QString::number(at) + in
                            + QStringLiteral("Existing file=") + existing + in + QStringLiteral("Imported file=") + file
                            + in + QStringLiteral("Existing stamp=") + stampText(existing) + in
                            + QStringLiteral("Imported stamp=") + stampText(file));
                }
                return at;
            }
        }
        if (keepSlot)
            return ImportStorageFile(file, name);
        position = ImportFile(file, name);
        // Recorded only on this route, where the file has moved to a new slot; with keepSlot the
        // method has already returned.
        if (position != 0)
            RecordImportedSlot(TheType, position, file);
        return position;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot integrate file ") + file, &e);
        return 0;
    }
}

// Puts a file back on the slot its name stands for, so that its number stays the same. Whenever
// that slot cannot be used, the file is imported to a new slot with a message, and is then named
// by its file name, not by DefaultName.
int TRegistry::ImportStorageFile(const QString &FileName, QString DefaultName)
{
    try {
        const int slot = NumberFromFileName(FileName);
        // A name that gives no number from 1 to MaxSlotWithPath does not come from a file space,
        // so there is no slot to go back to.
        if (slot < 1 || slot > MaxSlotWithPath) {
            const int position = ImportFile(FileName, QString());
            ProgressOrInfo(QStringLiteral("File absent from storage:") + CrLf + FileName);
            return position;
        }
        TFilespace *space = FileSpace();
        if (!space)
            throw EFOpenError(QStringLiteral("No file space"));
        if (DefaultName.isEmpty())
            DefaultName = FileName;
        // Asked before the slot is touched, so a refusal changes nothing in the file space.
        if (!GetUniqueName(DefaultName, true))
            return 0;
        // Shared by the two good endings, a file found in place and a file just copied. It
        // captures by reference and so uses DefaultName as GetUniqueName left it.
        const auto addOnSlot = [&]() {
            const int position = AddMemberSlotData(DefaultName, slot, 0);
            if (position != 0)
                SetFormatFromFile(position, FileName);
            return position;
        };
        const QString ext = ExtractExtNoDot(FileName);
        // The slot's file may lie in either storage, so the secondary one is tried when the
        // primary has none.
        QString existing = space->GetFileSpaceFile(slot, ext, faPrimaryNOP);
        if (!FileExistsFast(existing))
            existing = space->GetFileSpaceFile(slot, ext, faSecondary);
        if (FileExistsFast(existing)) {
            // Same size and age means the file is already in its place, and only the member is
            // missing. A different file there must not be overwritten, so the import goes to a new
            // slot.
            if (SameFileSizeAndAge(existing, FileName))
                return addOnSlot();
            ProgressOrInfo(QStringLiteral("Old slot occupied by a different file") + CrLf
                           + QStringLiteral("Importing file: ") + FileName);
            return ImportFile(FileName, QString());
        }
        // No file was found, but the slot may still be taken in the file space's own records.
        if (!space->CanAllocateSlot(slot)) {
            ProgressOrInfo(QStringLiteral("Slot already allocated") + CrLf + QStringLiteral("Importing file: ")
                           + FileName);
            return ImportFile(FileName, QString());
        }
        // The file space must first grow to reach the slot. With 120 slots and slot 125 wanted,
        // 121 to 125 are added as empty; 125 is taken out again below, which leaves 121 to 124
        // free and the count at 125.
        if (space->AllocatedSlots < slot) {
            while (space->AllocatedSlots < slot) {
                ++space->AllocatedSlots;
                if (space->EmptySlots)
                    space->EmptySlots->Add(space->AllocatedSlots, NotUnique);
                // Progress and the user's break are looked at only once in 200 slots, to keep a
                // long growth quick.
                if (space->AllocatedSlots % 200 == 0 && ProgressBox) {
                    ProgressBox->Msg(QStringLiteral("Allocating filespace: ") + QString::number(space->AllocatedSlots)
                                     + QStringLiteral(" of ") + QString::number(slot));
                    if (ProgressBox->Break()) {
                        // The slots added so far stay: the empty list and the database information
                        // are both saved, so that they agree, and no member is made.
                        space->SaveEmptySlots();
                        if (Owner())
                            Owner()->WriteDatabaseInfoFile(false);
                        return 0;
                    }
                }
            }
            if (Owner())
                Owner()->WriteDatabaseInfoFile(false);
        }
        // The slot is claimed and the list saved before the copy, so it no longer counts as free
        // while the file is being written.
        if (space->EmptySlots)
            space->EmptySlots->Remove(slot);
        space->SaveEmptySlots();
        // The secondary storage is used when the setting demands it. Otherwise
        // VerifySecondaryStorage decides, and it is asked only when GetFilespaceRoot gives
        // something other than the file name itself.
        const bool secondary = ModifySecondaryStorage
                               || (GetFilespaceRoot(FileName) != FileName
                                   && space->VerifySecondaryStorage(FileName, DefaultName));
        // The member comes only with its file: a failed copy (reported) leaves
        // the slot free again.
        if (space->CopyToFileSpaceSlotExt(FileName, slot, secondary ? faSecondaryCreate : faPrimaryCreate) == 0) {
            space->AddToEmptySlots(slot);
            space->SaveEmptySlots();
            return 0;
        }
        return addOnSlot();
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error importing storage file"), &e);
        return 0;
    }
}
