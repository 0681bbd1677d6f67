/*
 * Creates, deletes, copies and measures folder trees, asking the user where a step could lose
 * data. Paths are first resolved to their spelling on disk, then a folder is listed completely
 * before anything in it is changed, and recursion goes into real subfolders but not through
 * symbolic links. A tree copy runs under a progress window that remembers a cancel, and it records
 * what it creates so that a stopped copy can be undone. Two process-wide settings steer the work:
 * the excluded folders, which copying and measuring skip, and the switch that silences the erase
 * question. Exceptions in the tree operations end in a message and a false or partial result.
 */
#include "core/files/Folders.h"

#include "core/InterfaceState.h"

#include "core/text/DateText.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "platform/AnsiCodec.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// Turns true when the user answers All to the erase question. It then holds for later deletions
// too, but does not silence the question about overlapping the current collection.
bool EraseAllSwitch = false;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Absent unless a backup copy runs.
std::optional<QStringList> excludedFolders;

QByteArray encoded(const QString &path)
{
    // The system calls here take bytes, not QString. The temporary array lives until the end of
    // the calling statement, so using its constData() as a call argument is valid.
    return QFile::encodeName(path);
}

bool isSymLink(const QString &path)
{
    return FileHasAttributes(path, faSymLink);
}

// A folder itself, not a link to one.
bool isRealFolder(const QString &path)
{
    // A link to a folder also carries faDirectory, so the link test is what keeps recursion from
    // leaving the tree or running in circles.
    return FileHasAttributes(path, faDirectory) && !isSymLink(path);
}

bool isRegularFile(const QString &path)
{
    return FileHasAttributes(path, faArchive) && !isSymLink(path);
}

bool entryExists(const QString &path)
{
    // With no bits asked for, existence alone decides. Dangling links and special files therefore
    // count as entries too.
    return FileHasAttributes(path, 0);
}

QString withoutTrailingSlashes(QString path)
{
    // ExcludeTrailingBackslash drops a single slash; this loop drops them all, so "/a//" becomes
    // "/a" while "/" stays.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString joinPath(const QString &folder, const QString &name)
{
    // An empty folder stays empty, so the result is then the bare name and not a path below "/".
    return IncludeTrailingBackslash(folder) + name;
}

// The entries of a folder with one search, as full paths in search order:
// its real subfolders apart from everything else (files, links, special
// files).
struct TFolderEntries {
    QStringList others;
    QStringList folders;
};

TFolderEntries gatherEntries(const QString &folder)
{
    TFolderEntries entries;
    TSearchRec rec;
    // The mask faAnyFile lets hidden and special entries through as well, so an empty result means
    // that the search found nothing at all in the folder.
    for (bool found = FindFirst(joinPath(folder, QStringLiteral("*.*")), faAnyFile, rec); found;
         found = FindNext(rec)) {
        const QString full = rec.Folder + rec.Name;
        if ((rec.Attr & faDirectory) && !(rec.Attr & faSymLink))
            entries.folders << full;
        else
            entries.others << full;
    }
    CloseFileSearch(rec);
    return entries;
}

// The path with every symbolic link and "." or ".." of its existing part
// resolved (names looked up without regard to case where needed); the rest
// appended as written.
QString realPath(const QString &path)
{
    // Making the path absolute guarantees that the walk upwards ends at "/". If only "/a/b"
    // exists, "/a/b/new/x" leaves "/a/b" as the existing part and "new", "x" as the rest.
    QString existing = QFileInfo(ResolvePathCase(withoutTrailingSlashes(path))).absoluteFilePath();
    QStringList rest;
    while (!entryExists(existing) && existing != QLatin1String("/")) {
        rest.prepend(LastPathPart(existing));
        existing = SplitDirectoryPath(existing);
    }
    QString real = QFileInfo(existing).canonicalFilePath();
    // A dangling link exists as an entry but has no canonical path; its unresolved path is used
    // then.
    if (real.isEmpty())
        real = existing;
    for (const QString &part : rest)
        real = joinPath(real, part);
    return real;
}

// One folder lies in the other or both are the same, after links are resolved.
bool treesOverlap(const QString &a, const QString &b)
{
    const QString ra = realPath(a), rb = realPath(b);
    auto inside = [](const QString &inner, const QString &outer) {
        // The added "/" keeps "/a/bc" from counting as inside "/a/b". Root needs its own test,
        // because "/" plus "/" would match no normal path.
        return inner == outer || outer == QLatin1String("/") || inner.startsWith(outer + u'/');
    };
    return inside(ra, rb) || inside(rb, ra);
}

// Remembers a Cancel, so that the tree copy still knows of it after a file
// copy took it.
class TLatchedProgress : public TCopyProgress {
public:
    explicit TLatchedProgress(TCopyProgress &inner) : FInner(inner) {}
    void Start(const QString &activity, int64_t totalKB) override { FInner.Start(activity, totalKB); }
    void AddLine(const QString &line) override { FInner.AddLine(line); }
    void SetMessage(const QString &message) override { FInner.SetMessage(message); }
    void SetDone(int64_t doneKB) override { FInner.SetDone(doneKB); }
    bool Break() override
    {
        // Once a cancel has been seen the inner window is not asked again, so the answer cannot
        // fall back to false.
        if (!FCancelled && FInner.Break())
            FCancelled = true;
        return FCancelled;
    }
    // Tells a cancel apart from an ordinary copy failure without polling for a new one; copyTree
    // uses it to decide whether to ask about continuing.
    bool Quitting() const override { return FCancelled || FInner.Quitting(); }

private:
    // Held by reference, so the wrapped window must outlive this object.
    TCopyProgress &FInner;
    bool FCancelled = false;
};

// Makes pw the copy progress window while it lives.
class TCopyProgressScope {
public:
    // The previous window is kept and put back by the destructor, which also happens when the copy
    // ends in an exception.
    explicit TCopyProgressScope(TCopyProgress *pw) : FPrevious(SetCopyProgress(pw)) {}
    ~TCopyProgressScope() { SetCopyProgress(FPrevious); }
    TCopyProgressScope(const TCopyProgressScope &) = delete;
    TCopyProgressScope &operator=(const TCopyProgressScope &) = delete;

private:
    TCopyProgress *FPrevious;
};

// What a tree copy made, in the order it made it.
struct TCopyRun {
    TCopyProgress &progress;
    // Bytes copied so far; converted to units of 1000 bytes when shown.
    int64_t copied = 0;
    // Holds just the paths that did not exist before the copy, since undoing must not remove what
    // the user already had.
    QStringList made;
};

// Copies a symbolic link as a link (its target text unchanged).
bool copyLink(const QString &link, const QString &target)
{
    const QByteArray from = encoded(link);
    QByteArray text(4096, '\0');
    const ssize_t n = ::readlink(from.constData(), text.data(), size_t(text.size()));
    // readlink cuts off a long text without an error, so a full buffer is treated as a failure.
    // The longest accepted target text is 4095 bytes.
    if (n < 0 || n >= text.size())
        return false;
    text.truncate(n);
    // symlink refuses an existing name, so an old file or link is removed first. A real folder is
    // left alone, and the copy of the link then fails.
    if (entryExists(target) && !isRealFolder(target))
        ::unlink(encoded(target).constData());
    return ::symlink(text.constData(), encoded(target).constData()) == 0;
}

// False means that the whole copy must stop, and each level passes it up. A file that failed but
// was passed over with Yes does not make the result false.
bool copyTree(const QString &source, const QString &destination, TCopyRun &run)
{
    try {
        // Returning true skips just this folder: the caller goes on with its siblings.
        if (IsExcludedFolder(source) || FileNameTooLong(destination))
            return true;
        // Must be read before ForceFolder, after which the folder exists either way and could no
        // longer be recognised as new.
        const bool had = entryExists(destination);
        if (!ForceFolder(destination, false))
            return false;
        if (!had)
            run.made << destination;
        const TFolderEntries entries = gatherEntries(source);
        for (qsizetype i = entries.others.size() - 1; i >= 0; --i) {
            const QString &file = entries.others[i];
            const QString target = joinPath(destination, LastPathPart(file));
            run.progress.AddLine(ShortenMiddle(target, 77));
            if (run.progress.Break())
                return false;
            const bool link = isSymLink(file);
            if (!link && !isRegularFile(file))
                continue; // pipes, sockets and devices are not copied
            // Looked up before the copy for the same reason. A file that was merely overwritten is
            // not recorded, so undoing leaves it in place with its new content.
            const bool targetHad = entryExists(target);
            const bool done = link ? copyLink(file, target) : CopyFileChecked(file, target);
            if (done && !targetHad)
                run.made << target;
            if (!done) {
                // After a cancel there is no point in asking whether to continue, so the copy
                // stops at once.
                if (run.progress.Quitting())
                    return false;
                if (AskYesNo(QStringLiteral("Continue copying the directory?") + kCrLf + QStringLiteral("From: ")
                             + source + kCrLf + QStringLiteral("To: ") + destination)
                    != mrYes)
                    return false;
                continue;
            }
            if (!link)
                run.copied += GetFileSize(target);
            // Uses the same unit as the total given to Start: 2,500,000 bytes copied show as 2500.
            // Links add nothing.
            run.progress.SetDone(Round(double(run.copied) / 1000));
        }
        for (qsizetype i = entries.folders.size() - 1; i >= 0; --i) {
            const QString &folder = entries.folders[i];
            if (!copyTree(folder, joinPath(destination, LastPathPart(folder)), run))
                return false;
        }
        return true;
    } catch (const std::exception &e) {
        // Caught at each level, so the levels above see a plain false and the error is reported
        // once.
        ErrorMsgExc(QStringLiteral("Error copying a directory") + kCrLf + source, &e);
        return false;
    }
}

// Removes what a failed tree copy made, the latest first.
void removeMade(const QStringList &made)
{
    // Going backwards removes the contents before the folder that holds them: with "/t/a" made
    // before "/t/a/f", the file goes first.
    for (qsizetype i = made.size() - 1; i >= 0; --i) {
        const QString &path = made[i];
        if (isRealFolder(path))
            DeleteDirectoryTree(path, false);
        else
            ::unlink(encoded(path).constData());
    }
}

// The references of a page to its parts folder, oldRef, become newRef
// (ignoring the case of "a" to "z"). The page's bytes are kept as they are but
// for the references: UTF-16 pages (with a byte-order mark) are converted
// there and back, others are worked on byte by byte, with the references in
// UTF-8 when the page is valid UTF-8, else in the ANSI code page.
void renamePartsReferences(const QString &page, const QString &oldRef, const QString &newRef)
{
    QFile in(page);
    if (!in.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(page, in.errorString()));
    const QByteArray bytes = in.readAll();
    in.close();
    QByteArray out;
    const bool utf16le = bytes.startsWith("\xFF\xFE");
    if (utf16le || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(utf16le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        // The two bytes of the byte-order mark are left out of the text and put back unchanged in
        // front of the result.
        QString text = decoder(bytes.mid(2));
        ReplaceAllText(text, oldRef, newRef);
        QStringEncoder encoder(utf16le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        out = bytes.left(2) + QByteArray(encoder(text));
    } else {
        // The decoded text is thrown away; decoding serves only to find out whether the page is
        // valid UTF-8.
        QStringDecoder utf8(QStringConverter::Utf8);
        (void)QString(utf8(bytes));
        const bool isUtf8 = !utf8.hasError();
        auto asBytes = [isUtf8](const QString &s) {
            // Latin-1 maps each byte to one character and back, so bytes outside the references
            // survive untouched. The references must be brought into the same form: in a UTF-8
            // page "ä" is searched for as the two characters C3 and A4.
            return QString::fromLatin1(isUtf8 ? s.toUtf8() : StringToAnsi(s));
        };
        QString text = QString::fromLatin1(bytes);
        ReplaceAllText(text, asBytes(oldRef), asBytes(newRef));
        out = text.toLatin1();
    }
    // A page without such references is not written at all.
    if (out != bytes)
        RewriteFile(page, out);
}

// Removes the empty folders of a tree bottom-up.
void deleteEmptyFolders(const QString &folder)
{
    try {
        const QString path = ResolvePathCase(withoutTrailingSlashes(folder));
        if (!isRealFolder(path))
            return;
        TFolderEntries entries = gatherEntries(path);
        for (qsizetype i = entries.folders.size() - 1; i >= 0; --i)
            deleteEmptyFolders(entries.folders[i]);
        // The first list is out of date once subfolders may have been removed, so the folder is
        // read again before it is judged empty. One hidden file or link is enough to keep it.
        if (!entries.folders.isEmpty())
            entries = gatherEntries(path);
        if (entries.others.isEmpty() && entries.folders.isEmpty())
            DeleteDirectoryTree(path, false);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error at DeleteIfEmpty") + kCrLf + folder);
    }
}

} // namespace

// ---- Process-wide switches ----

void SetExcludedFolders(const QStringList &folders)
{
    excludedFolders = folders;
}

void ClearExcludedFolders()
{
    excludedFolders.reset();
}

bool IsExcludedFolder(const QString &folder)
{
    // No list and an empty list both exclude nothing. Only the listed folder itself matches, but
    // the tree walks stop there and so never reach what lies below it.
    if (!excludedFolders)
        return false;
    for (const QString &excluded : *excludedFolders)
        if (SameFolder(folder, excluded))
            return true;
    return false;
}

// ---- Creating folders ----

bool CreateFolderExt(const QString &folder, bool Ask, bool Erase)
{
    // True means that the folder can be used, whether it was created or already there. The empty
    // path and "/" count as existing.
    const QString name = ExcludeTrailingBackslash(folder);
    if (name.isEmpty() || name == QLatin1String("/"))
        return true;
    const QString path = ResolvePathCase(name);
    // A name held by a file (or a link, pipe ...) that is no folder.
    if (entryExists(path) && !FileHasAttributes(path, faDirectory)) {
        // Asked even when Ask is false, because a file would be lost.
        if (AskYesNo(QStringLiteral("Delete obscuring file:") + kCrLf + name) == mrYes)
            DeleteFileSafe(path);
        // The disk decides, not the result of the deletion, so the answer No ends here as well.
        if (entryExists(path)) {
            ErrorMsg(QStringLiteral("Cannot overwrite an existing file when creating a folder:") + kCrLf + name);
            return false;
        }
    }
    // Starts as EEXIST so that a folder found beforehand and one that appears just before mkdir
    // take the same branch below.
    int error = EEXIST;
    if (!FileHasAttributes(path, faDirectory)) {
        if (::mkdir(encoded(path).constData(), 0777) == 0)
            return true;
        error = errno;
    }
    if (error == EEXIST && FileHasAttributes(path, faDirectory)) {
        if (Ask
            && AskYesNoCancel(QStringLiteral("Directory already exists") + kCrLf + QStringLiteral("Path=") + name
                              + kCrLf + QStringLiteral("Do you want to ")
                              + (Erase ? QStringLiteral("erase") : QStringLiteral("reuse")) + QStringLiteral(" it?"))
                   != mrYes)
            return false;
        if (Erase) {
            // For a link to a folder only the link is deleted, and mkdir then puts a real folder
            // in its place.
            DeleteDirectoryTree(path, false);
            ::mkdir(encoded(path).constData(), 0777);
        }
        return true;
    }
    SystemErrorMsg(error, name);
    return false;
}

bool ForceFolder(const QString &folder, bool Ask)
{
    return CreateFolderExt(folder, Ask, false);
}

bool RecreateFolder(const QString &folder)
{
    return CreateFolderExt(folder, true, true);
}

bool CreateFolderPath(const QString &path, bool Ask)
{
    if (PathAvailable(path))
        return true;
    if (!DriveAvailable(path))
        return false;
    if (Ask && AskYesNoCancel(QStringLiteral("Create folders?") + kCrLf + path) != mrYes)
        return false;
    // Creates the parents from the top down: "/a/b/c" gives "/a", then "/a/b", and the full path
    // follows after the loop. Starting at 1 skips the leading slash, and the test of the previous
    // character skips doubled ones.
    for (qsizetype i = 1; i < path.size(); ++i)
        if (path[i] == u'/' && path[i - 1] != u'/' && !ForceFolder(path.left(i), false))
            return false;
    return ForceFolder(path, false);
}

bool ForceFolderPath(const QString &path)
{
    return CreateFolderPath(path, false) && PathAvailable(path);
}

bool CreateEmptyFile(const QString &file)
{
    try {
        // A bare file name has the empty folder path, which counts as available, so the file lands
        // in the current folder. If the folders cannot be made, the open below fails and reports
        // it.
        ForceFolderPath(SplitDirectoryPath(file));
        QFile f(ResolvePathCase(file));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EFCreateError(f.errorString());
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot create empty file: ") + file, &e);
        return false;
    }
}

// ---- Removing ----

bool DeleteDirectoryTree(const QString &folder, bool Ask)
{
    try {
        // Comes before everything else, so that an empty path or one made up of dots and slashes
        // can never start a deletion.
        if (IsRootPath(folder)) {
            ErrorMsg(QStringLiteral("Cannot delete root directory!!!"));
            return false;
        }
        const TCollectionContext &collection = Services().Collection();
        if (Ask && collection.Opened() && FoldersOverlap(folder, collection.DatabasePath())
            && AskYesNo(QStringLiteral("Delete directory that overlaps with the current collection?") + kCrLf
                        + QStringLiteral("   ") + kCrLf + QStringLiteral("   Collection=") + collection.DatabasePath()
                        + QStringLiteral(".Kno") + kCrLf + QStringLiteral("   Directory=") + folder)
                   != mrYes)
            return false;
        const QString path = ResolvePathCase(withoutTrailingSlashes(folder));
        // A folder that is not there counts as deleted.
        if (!PathAvailable(path))
            return true;
        if (collection.Recovering())
            InfoMsg(QStringLiteral("Deleting directory: ") + folder);
        if (Ask && !EraseAllSwitch) {
            const int answer = AskQuestion(QStringLiteral("Erase directory?") + kCrLf + QStringLiteral("   ") + folder);
            if (answer == mrAll)
                EraseAllSwitch = true;
            else if (answer != mrYes)
                return false;
        }
        if (isSymLink(path)) // the link goes, not what it points at
            return ::unlink(encoded(path).constData()) == 0;
        // Entries can be removed from a folder only while the folder itself is writable.
        if (FileHasAttributes(path, faReadOnly))
            RemoveReadOnly(path);
        const TFolderEntries entries = gatherEntries(path);
        // DeleteFileSafe keeps read-only files, so the status has to go first. Links are left out
        // because their attributes are those of the target.
        for (const QString &entry : entries.others + entries.folders)
            if (!isSymLink(entry) && FileHasAttributes(entry, faReadOnly))
                RemoveReadOnly(entry);
        bool result = true;
        for (qsizetype i = entries.others.size() - 1; i >= 0; --i) {
            // A failure is noted and the rest is still deleted, so as much as possible goes.
            if (!DeleteFileSafe(entries.others[i])) {
                result = false;
                InfoMsg(QStringLiteral("Cannot delete file: ") + kCrLf + entries.others[i]);
            }
        }
        for (qsizetype i = entries.folders.size() - 1; i >= 0; --i)
            if (!DeleteDirectoryTree(entries.folders[i], false))
                result = false;
        // rmdir removes only an empty folder, so anything left inside makes it fail too.
        const bool removed = ::rmdir(encoded(path).constData()) == 0;
        return result && removed;
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot delete directory tree") + kCrLf + folder);
        return false;
    }
}

void DeleteIfEmpty(const QString &folder)
{
    SetWaitCursor();
    ShowPleaseWait(QStringLiteral("Cleaning up folder: ") + folder);
    deleteEmptyFolders(folder);
    ShowPleaseWait(QString());
    RestoreCursor();
}

void DeleteFilesByMask(const QString &mask)
{
    DeleteFilesByMaskExt(mask, true);
}

void DeleteFilesByMaskExt(const QString &mask, bool Report)
{
    // The names are gathered first, so that a report or pumped messages in
    // between never disturb the search and every match is tried.
    QStringList files;
    TSearchRec rec;
    // Neither hidden, system nor folder bits are in the mask, so such entries are not deleted even
    // when their names match.
    for (bool found = FindFirst(mask, faReadOnly | faArchive, rec); found; found = FindNext(rec))
        files << rec.Folder + rec.Name;
    CloseFileSearch(rec);
    for (const QString &file : files) {
        if (DeleteFileSafe(file))
            continue;
        if (Report)
            ErrorMsg(QStringLiteral("Access denied!") + kCrLf + QStringLiteral("   Deleting files: ") + mask + kCrLf
                     + QStringLiteral("   ") + QStringLiteral("Cannot delete this file: ") + file);
        else
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Second and last try, after the message or the pumped events have given whatever held the
        // file a chance to let go.
        DeleteFileSafe(file);
    }
}

bool SendToRecycleBin(const QString &file)
{
    const QString path = ResolvePathCase(file);
    try {
        const bool moved = QFile::moveToTrash(path);
        // If the file is still in place it is deleted for good. The result stays that of the move
        // to the trash, not of this deletion.
        if (entryExists(path)) {
            ErrorMsg(QStringLiteral("Error deleting ") + file);
            DeleteFileSafe(path);
        }
        return moved;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot move file to recycle bin") + kCrLf + file, &e);
        DeleteFileSafe(path);
        return false;
    }
}

// ---- Copying ----

bool CopyFileMakeFolder(const QString &source, const QString &destination)
{
    try {
        if (!ForceFolderPath(SplitDirectoryPath(destination))) {
            ErrorMsg(QStringLiteral("Cannot create folders for a file copy") + kCrLf + QStringLiteral("Source: ")
                     + source + kCrLf + QStringLiteral("Destination: ") + destination);
            return false;
        }
        return CopyFileChecked(source, destination);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot create folder at file copy"), &e);
        return false;
    }
}

bool CopyHTMLFile(const QString &source, const QString &destination)
{
    try {
        if (!CopyFileChecked(source, destination))
            return false;
        const QString parts = HTMLFilesFolder(source);
        if (PathAvailable(parts)) {
            QString page = ResolvePathCase(destination);
            // The destination may be a folder; the page then lies in it under the name of the
            // source.
            if (isRealFolder(page))
                page = joinPath(page, QFileInfo(source).fileName());
            const QString oldName = FileNameNoExt(source), newName = FileNameNoExt(page);
            // A page "a.htm" copied to "b.htm" gets its "a_files/" references changed to
            // "b_files/", matching the folder the parts are copied to below.
            if (oldName != newName)
                renamePartsReferences(page, oldName + QStringLiteral("_files/"), newName + QStringLiteral("_files/"));
            CopyFolderTree(parts, HTMLFilesFolder(page), true);
        }
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error copying an HTML file: ") + source, &e);
        return false;
    }
}

bool CopyFolderTree(const QString &source, const QString &destination, bool DeleteFirst)
{
    if (FileNameTooLong(destination))
        return false;
    const QString from = withoutTrailingSlashes(source);
    const QString to = withoutTrailingSlashes(destination);
    try {
        // Has to come before the deletion: with DeleteFirst and overlapping trees, the source
        // itself would be erased.
        if (treesOverlap(from, to)) {
            ErrorMsg(QStringLiteral("Cannot copy a folder into itself or into a folder inside it") + kCrLf
                     + QStringLiteral("Source: ") + from + kCrLf + QStringLiteral("Destination: ") + to);
            return false;
        }
        if (DeleteFirst)
            DeleteDirectoryTree(to, false);
        // Read after the deletion, so a destination that was just removed counts as new and is
        // cleaned up as a whole on failure.
        const bool existed = entryExists(to);
        const int64_t size = FolderTreeSize(from);
        const std::shared_ptr<TCopyProgress> window = MakeCopyProgress();
        TLatchedProgress progress(*window);
        // Declared last and so destroyed first: the previous window is back in place before the
        // latch and the window it wraps go away.
        const TCopyProgressScope scope(&progress);
        progress.Start(QStringLiteral("Copying ") + FormatByteSize(double(size)) + QStringLiteral(" to ")
                           + ShortenMiddle(to, 57),
                       Round(double(size) / 1000));
        TCopyRun run{progress, 0, {}};
        const bool copied = copyTree(from, to, run);
        if (!copied) {
            // In a folder that was there before, only the entries added by this copy are removed;
            // a new one is deleted entirely.
            if (existed)
                removeMade(run.made);
            else
                DeleteDirectoryTree(to, false);
        }
        return copied;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error copying ") + from + QStringLiteral(" to ") + to, &e);
        return false;
    }
}

// ---- Measuring ----

int64_t CollectFilesInTree(const QString &mask, QStringList &List, QList<int64_t> *Sizes)
{
    int64_t total = 0;
    try {
        const qsizetype slash = mask.lastIndexOf(u'/');
        const QString folder = slash < 0 ? QString() : mask.left(slash + 1);
        const QString pattern = mask.mid(slash + 1);
        if (IsExcludedFolder(folder))
            return 0;
        QStringList subfolders;
        TSearchRec rec;
        // Subfolders need a search of their own, since a mask such as "*.txt" would not find them.
        // Without faHidden in the mask, hidden folders are not entered, while hidden files are
        // still collected by the search below.
        for (bool found = FindFirst(folder + QStringLiteral("*.*"), faDirectory, rec); found; found = FindNext(rec))
            if ((rec.Attr & faDirectory) && !(rec.Attr & faSymLink))
                subfolders << rec.Folder + rec.Name;
        CloseFileSearch(rec);
        for (bool found = FindFirst(mask, faAnyFile, rec); found; found = FindNext(rec)) {
            if (!(rec.Attr & faArchive) || (rec.Attr & faSymLink))
                continue; // ordinary files only
            List << rec.Folder + rec.Name;
            // Appended together with the name, so the sizes follow the order in which names are
            // added to List.
            if (Sizes)
                Sizes->append(rec.Size);
            total += rec.Size;
        }
        CloseFileSearch(rec);
        for (qsizetype i = subfolders.size() - 1; i >= 0; --i)
            total += CollectFilesInTree(joinPath(subfolders[i], pattern), List, Sizes);
        return total;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot collect files in a directory tree") + kCrLf + mask, &e);
        // What was counted before the error is returned, and the names found so far stay in List.
        return total;
    }
}

int64_t FolderTreeSize(const QString &folder)
{
    try {
        const QString path = IncludeTrailingBackslash(folder);
        if (IsExcludedFolder(path))
            return 0;
        QStringList scratch;
        return CollectFilesInTree(path + QStringLiteral("*.*"), scratch);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot size a directory tree") + kCrLf + folder);
        return 0;
    }
}
