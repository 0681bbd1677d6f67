/*
 * Sorts files into kinds by extension or registry type and runs the file browser for the program's
 * file picks. The pick functions lead to BrowseForFile, which takes a starting folder and hands
 * back the chosen path and its folder. An empty file name means nothing was chosen, and callers
 * test it before they remember a folder. Remembered folders are fields of the collection, read
 * before a pick and written after it. BrowseForFile returns the folder with a trailing slash,
 * which callers strip before storing it.
 */
#include "core/files/FileKinds.h"

#include "core/files/FileBrowser.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "core/WindowPlacement.h"
#include "platform/ProgramFolder.h"

#include <QFileInfo>
#include <memory>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString AnyFileFilter = QStringLiteral("Any file (*.*)|*.*");

// The extension with its dot, upper-cased ("" when there is none).
QString upperExtension(const QString &name)
{
    // The dot goes back on because the extension table lists its entries with it: "photo.jpg"
    // gives ".JPG".
    const QString ext = ExtractExtNoDot(name);
    return ext.isEmpty() ? QString() : QLatin1Char('.') + UpperCase(ext);
}

} // namespace

QString FolderOfFile(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // A slash at position 0 is the root itself; left(0) would give an empty string, which callers
    // take for a missing folder part.
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

TQVFileType FileTypeOfName(const QString &name)
{
    struct Kind {
        TQVFileType type;
        const char *extensions;
    };
    // Entries are upper case, carry their dot and are separated by one space, because the lookup
    // splits there and compares whole entries. The filters in FileTypeFilter are a separate list:
    // .xml is offered among the text files there but is ftXML here.
    static const Kind kinds[] = {
        {ftKNO, ".KNO"},
        {ftText, ".TXT .RTF .HTM .HTML .SCR .FLT"},
        {ftXML, ".XML"},
        {ftImage, ".BMP .GIF .JPG .JPEG .WMF .PNG .ICO .TIF .TIFF .PCX"},
        {ftSound, ".MID .RMI .MP3 .M4A .RA .M3U .WAV .WMA"},
        {ftVideo, ".ASF .AVI .MPG .MPEG .MOV .WMV .MP4"},
        {ftSubset, ".SUB"},
    };
    const QString ext = upperExtension(name);
    if (ext.isEmpty())
        return ftAny;
    for (const Kind &k : kinds)
        if (QString::fromLatin1(k.extensions).split(QLatin1Char(' ')).contains(ext))
            return k.type;
    return ftAny;
}

QString FileTypeFilter(TQVFileType kind)
{
    switch (kind) {
    case ftKNO:
        return QStringLiteral("Collection (*.kno)|*.kno");
    case ftText:
        return QStringLiteral("Text files (*.txt; *.htm; *.html; *.xml; *.rtf; *.eml; *.flt)|"
                              "*.txt;*.htm?;*.xml;*.rtf;*.eml;*.flt");
    case ftXML:
        return QStringLiteral("XML files (*.xml)|*.xml");
    case ftImage:
        return QStringLiteral("Graphic files (*.bmp; *.gif; *.jpg; *.jpeg; *.wmf; *.png; *.tif; *.tiff; *.ico)|"
                              "*.bmp;*.gif;*.jpg;*.jpeg;*.wmf;*.png;*.tif;*.tiff;*.ico");
    case ftSound:
        return QStringLiteral("Sound files (*.wav; *.mp3; *.wma; *.m3u; *.m4a; *.mid; *.rmi; *.ra)|"
                              "*.wav;*.mp3;*.wma;*.m3u;*.m4a;*.mid;*.rmi;*.ra");
    case ftVideo:
        return QStringLiteral("Video files (*.asf;*.avi;*.mpg;*.mpeg;*.mov;*.wmv;*.mp4)|"
                              "*.asf;*.avi;*.mpg;*.mpeg;*.mov;*.wmv;*.mp4");
    case ftSubset:
        return QStringLiteral("Subset files (*.sub)|*.sub");
    case ftAny:
        return AnyFileFilter;
    }
    // Every enumerator returns above, so only a value outside the enumeration gets here; it is
    // reported and still gets a usable filter.
    ErrorMsg(QStringLiteral("Cannot determine default file filter"));
    return AnyFileFilter;
}

QStringList FilterPatterns(const QString &filter)
{
    // Cuts at the first bar: "Subset files (*.sub)|*.sub" gives the single pattern "*.sub". Text
    // without a bar is taken as patterns throughout, and blank entries are dropped.
    const int bar = filter.indexOf(QLatin1Char('|'));
    const QString patterns = bar < 0 ? filter : filter.mid(bar + 1);
    QStringList result;
    for (const QString &p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            result << p.trimmed();
    return result;
}

QString FileTypeCaption(TQVFileType kind)
{
    switch (kind) {
    case ftKNO:
        return QStringLiteral("Quorvalen collection");
    case ftText:
        return QStringLiteral("Text files");
    case ftXML:
        return QStringLiteral("XML files");
    case ftImage:
        return QStringLiteral("Graphic files");
    case ftSound:
        return QStringLiteral("Sound files");
    case ftVideo:
        return QStringLiteral("Video files");
    case ftSubset:
        return QStringLiteral("Subset files");
    case ftAny:
        break;
    }
    return QStringLiteral("Binary files");
}

TQVFileType FileTypeOfRegistry(TRegistryType type)
{
    switch (type) {
    case rtText:
    case rtLexicon:
    case rtScript:
    case rtTranslation:
    case rtPhonetic1:
    case rtPhonetic2:
    case rtComment:
        return ftText;
    case rtImage:
        return ftImage;
    case rtSound:
        return ftSound;
    case rtVideo:
        return ftVideo;
    default:
        return ftAny;
    }
}

// Covers a different set of types than FileTypeOfRegistry: rtLexicon counts as text yet has no
// field here, while rtStyle has a field but no kind of its own. The strings are keys of stored
// settings, so renaming one loses the folder remembered under it.
QString RegistryFolderField(TRegistryType type)
{
    switch (type) {
    case rtText:
        return QStringLiteral("TextPath");
    case rtImage:
        return QStringLiteral("ImagePath");
    case rtSound:
        return QStringLiteral("WAVPath");
    case rtVideo:
        return QStringLiteral("VideoPath");
    case rtScript:
        return QStringLiteral("SCRPath");
    case rtStyle:
        return QStringLiteral("StylePath");
    case rtBinary:
        return QStringLiteral("BinPath");
    case rtOLE:
        return QStringLiteral("OLEPath");
    default:
        return QString();
    }
}

void GetFileTypeFolder(TRegistryType type, QString &Folder)
{
    // An exception is reported here and not passed on; Folder then keeps whatever value it had
    // been given so far.
    try {
        TCollectionContext &collection = Services().Collection();
        const QString field = RegistryFolderField(type);
        Folder = field.isEmpty() ? QString() : collection.RememberedFolder(field);
        if (Folder.isEmpty())
            Folder = collection.DatabasePath();
        Folder = ExcludeTrailingBackslash(Folder);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error reading default path"));
    }
}

QString FileTypeFolder(TRegistryType type)
{
    QString folder;
    GetFileTypeFolder(type, folder);
    return folder;
}

void SetFileTypeFolder(TRegistryType type, const QString &Folder)
{
    const QString field = RegistryFolderField(type);
    // A type without a field is skipped silently, so a folder picked for rtLexicon, for instance,
    // is not remembered.
    if (Folder.isEmpty() || field.isEmpty())
        return;
    Services().Collection().SetRememberedFolder(field, Folder);
}

void BrowseForFile(QString &Folder, const QString &StartName, TQVFileType Kind, QString &FileName, QStringList *List,
                   bool MustExist, bool Multi)
{
    // Cleared before anything can fail or return, because callers read an empty name as no choice.
    // StartName is read further down, so FileName must not be the same string.
    FileName.clear();
    // True only around the browser's run; the handler uses it to choose between the two error
    // messages.
    bool running = false;
    try {
        if (!PathAvailable(Folder)) {
            // Yes tries to create the folder; if that fails, or on No, the browser still opens but
            // with an empty start path. Any other answer gives up, with Folder unchanged and
            // FileName empty.
            switch (AskYesNoCancel(QStringLiteral("Directory not found") + CRLF + Folder + CRLF +
                                   QStringLiteral("Create?"))) {
            case mrYes:
                if (!ForceFolderPath(Folder))
                    Folder.clear();
                break;
            case mrNo:
                Folder.clear();
                break;
            default:
                return;
            }
        }
        auto browser = std::make_unique<TFileBrowser>(Services().ElementWindow().DialogOwner());
        // Without a list the pick goes on as a single choice; dropping Multi here keeps *List
        // below from dereferencing null.
        if (Multi && !List) {
            ErrorMsg(QStringLiteral("ResultList=nil at GetFileFromBrowser"));
            Multi = false;
        }
        browser->CanImportManyFiles = Multi;
        browser->FileMustExist = MustExist;
        browser->SetPreview(true);
        browser->FileType = Kind;
        browser->SetFilter(FileTypeFilter(Kind));
        browser->TheStartName = StartName;
        browser->TheStartPath = Folder;
        browser->TheDefaultExt = ExtractExtNoDot(StartName);
        AlignToElementWindow(browser.get());
        RestoreCursor();
        running = true;
        if (browser->Run()) {
            FileName = browser->TheResult;
            // List is written only for an accepted multiple pick; after a cancel it keeps the
            // caller's contents.
            if (Multi)
                *List = browser->FilesList;
            // A pick of "/media/a.png" gives "/media/". After a cancel Folder is not updated here.
            Folder = IncludeTrailingBackslash(FolderOfFile(FileName));
        }
        running = false;
        browser.reset();
        RestoreCursor();
    } catch (const std::exception &e) {
        RestoreCursor();
        ErrorMsgExc(running ? QStringLiteral("File Browser error") : QStringLiteral("Error at GetFileFromBrowser"), &e);
    }
}

void GetFileFromBrowser(QString &Folder, const QString &StartName, TQVFileType Kind, QString &FileName)
{
    BrowseForFile(Folder, StartName, Kind, FileName, nullptr, true, false);
}

void GetFileFromBrowserNoCreate(const QString &Folder, const QString &StartName, TQVFileType Kind,
                                QString &FileName)
{
    // BrowseForFile rewrites its folder argument, so it gets a copy.
    QString folder = Folder;
    BrowseForFile(folder, StartName, Kind, FileName, nullptr, false, false);
}

bool GetMultiFiles(const QString &Folder, TRegistryType type, QStringList *List)
{
    if (!List) {
        ErrorMsg(QStringLiteral("ReturnList=nil at GetMultiFiles"));
        return false;
    }
    try {
        QString folder = Folder;
        QString fileName;
        // Emptied first, so that a cancelled pick returns false instead of reporting files left
        // from an earlier call.
        List->clear();
        BrowseForFile(folder, QString(), FileTypeOfRegistry(type), fileName, List, true, true);
        if (!fileName.isEmpty())
            SetFileTypeFolder(type, ExcludeTrailingBackslash(folder));
        return !List->isEmpty();
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot get files from multiple selection"));
        return false;
    }
}

void BrowseForRegistryFile(const QString &FileName, TRegistryType type, bool MustExist, QString &Result)
{
    Result.clear();
    try {
        QString folder = FolderOfFile(FileName);
        // A bare or empty name has no folder part, so the folder kept for the type takes over.
        if (folder.isEmpty())
            folder = FileTypeFolder(type);
        const QString name = QFileInfo(FileName).fileName();
        BrowseForFile(folder, name, FileTypeOfRegistry(type), Result, nullptr, MustExist, false);
        if (!Result.isEmpty())
            SetFileTypeFolder(type, ExcludeTrailingBackslash(folder));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error collecting registry filename"), &e);
    }
}

QString ForceKnoExtension(const QString &name)
{
    // A cancelled pick arrives as an empty name and must stay empty, or the caller would get a
    // file called ".Kno". "notes.txt" becomes "notes.Kno".
    if (name.isEmpty())
        return name;
    return RemoveExt(name) + QStringLiteral(".Kno");
}

void GetDefaultFolder(const QString &StartName, bool Open, QString &FileName)
{
    TCollectionContext &collection = Services().Collection();
    QString folder;
    if (collection.Opened()) {
        folder = FolderOfFile(collection.DatabasePath());
        // An unavailable folder is dropped here, before BrowseForFile would ask whether to create
        // it.
        if (!PathAvailable(folder))
            folder.clear();
    }
    if (folder.isEmpty())
        folder = ProgramFolder() + QStringLiteral("/systems/");
    if (Open)
        GetFileFromBrowser(folder, StartName, ftKNO, FileName);
    else
        GetFileFromBrowserNoCreate(folder, StartName, ftKNO, FileName);
    FileName = ForceKnoExtension(FileName);
}

void GetSubsetFile(bool Open, QString &FileName)
{
    TCollectionContext &collection = Services().Collection();
    QString subsetPath = collection.GetSubsetPath();
    // Stored before the browser opens, so that ConfirmSubsetFolder, which reads this field,
    // compares the choice with the folder the browser started in.
    collection.SetRememberedFolder(SubsetFolderField, subsetPath);
    const QString startName = QStringLiteral("*.sub");
    if (Open) {
        GetFileFromBrowser(subsetPath, startName, ftSubset, FileName);
        // Storing the chosen folder first makes ConfirmSubsetFolder find both folders equal, so
        // opening asks nothing. The save branch leaves the field alone, and a different folder
        // then raises the question.
        if (!FileName.isEmpty())
            collection.SetRememberedFolder(SubsetFolderField, ExcludeTrailingBackslash(subsetPath));
    } else {
        GetFileFromBrowserNoCreate(subsetPath, startName, ftSubset, FileName);
    }
    QString folder;
    ConfirmSubsetFolder(FileName, folder);
    if (!folder.isEmpty())
        collection.SetRememberedFolder(SubsetFolderField, folder);
}

void ConfirmSubsetFolder(const QString &FileName, QString &Folder)
{
    // Folders compare without regard to letter case but keep their spelling:
    // a lower-cased path names another folder here.
    const QString chosen = ExcludeTrailingBackslash(FolderOfFile(FileName));
    const QString current = ExcludeTrailingBackslash(Services().Collection().RememberedFolder(SubsetFolderField));
    // Preset so that a name without a folder part, or an answer other than Yes, keeps the current
    // folder.
    Folder = current;
    if (chosen.isEmpty())
        return;
    if (!SameFolder(chosen, current)) {
        if (AskYesNoDefaultNo(QStringLiteral("Do you want to change the default subset path?") + CRLF +
                              QStringLiteral("Current: ") + current + CRLF + QStringLiteral("New: ") + chosen) ==
            mrYes)
            Folder = chosen;
    } else {
        // Equal folders can still differ in letter case, and the chosen spelling wins: with
        // "/Data/Sub" remembered, choosing "/data/sub" returns the latter without a question.
        Folder = chosen;
    }
}
