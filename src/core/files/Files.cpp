/*
 * Treats paths as text and looks after files on a case-sensitive system while accepting names
 * spelled in any case. Most calls on real files first pass the name through ResolvePathCase, which
 * finds the existing spelling, then read its state with readEntry. Searches run through FindFirst,
 * FindNext and CloseFileSearch on one TSearchRec; counting, size and existence tests are built on
 * that trio. Deleting a read-only file takes two steps, since DeleteFileSafe refuses it until its
 * write bit is set. Locks live in a shared map from handle to open stream until UnlockFile removes
 * them.
 */
#include "core/files/Files.h"

#include "core/numeric/RandomNumbers.h"
#include "platform/AsciiCase.h"

#include "core/text/DateText.h"
#include "core/Messages.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// ---- Text helpers ----


// Name order of the searches: ignoring case first, then exact.
bool nameLess(const QString &a, const QString &b)
{
    const QString ua = UpperCaseAscii(a), ub = UpperCaseAscii(b);
    return ua != ub ? ua < ub : a < b;
}

// Decides between the two ways FindFirst matches: by pattern, or by plain name ignoring ASCII
// case.
bool hasWildcards(const QString &s)
{
    return s.contains(u'*') || s.contains(u'?');
}

// "*" matches any run of characters, "?" any one character; letters a..z
// match either case.
bool wildMatch(const QString &name, const QString &pattern)
{
    // Only the latest "*" is remembered: starP is its place and starN the first name character it
    // does not yet cover. On a mismatch the star takes one more character and matching resumes
    // behind it. With name "abab" and pattern "*ab", the first "ab" uses up the pattern at n = 2,
    // so the star grows to "a", then to "ab", and the second "ab" completes the match.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || UpCaseAscii(pattern[p]) == UpCaseAscii(name[n]))) {
            ++n;
            ++p;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up here, so what is left of the pattern may only be stars, which match
    // nothing.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// A pattern ending in ".*" also matches names without that extension, so
// "*.*" matches every name and "x.*" matches "x".
bool matchesMask(const QString &name, const QString &pattern)
{
    return wildMatch(name, pattern) || (pattern.endsWith(QLatin1String(".*")) && wildMatch(name, pattern.chopped(2)));
}

QString joinPath(const QString &folder, const QString &name)
{
    // An empty folder stands for the current one; adding "/" to it would point at the root
    // instead.
    if (folder.isEmpty())
        return name;
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// ---- File system helpers ----

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Uses lstat, so a symbolic link counts as existing even when its target is gone. An empty path
// never exists.
bool entryExists(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::lstat(encoded(path).constData(), &st) == 0;
}

// The names in a folder ("" is the current folder), "." and ".." left out.
QStringList folderNames(const QString &folder)
{
    QStringList names;
    DIR *d = ::opendir(encoded(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!d)
        return names;
    // The order of readdir is arbitrary, so callers that need a fixed order sort the names
    // themselves. A folder that cannot be opened gives an empty list, the same as an empty folder.
    while (const dirent *e = ::readdir(d)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    ::closedir(d);
    return names;
}

// What readEntry learns about one entry. The size stays 0 for everything but regular files and
// links to them.
struct TEntry {
    int attr = 0;
    int64_t size = 0;
    TDateTime time = 0;
    bool writable = false; // the owner-write bit
};

TDateTime modificationTime(const struct stat &st)
{
    // The local time from the C library, as QDateTime would give it, but
    // without looking at the time zone file again for every entry.
    const time_t seconds = st.st_mtim.tv_sec;
    const int msec = int(st.st_mtim.tv_nsec / 1000000);
    struct tm local {};
    // The conversion fails when the year does not fit the C structure; QDateTime then does the
    // work from milliseconds.
    if (!::localtime_r(&seconds, &local)) {
        const qint64 ms = qint64(seconds) * 1000 + msec;
        return QDateTimeToDateTime(QDateTime::fromMSecsSinceEpoch(ms));
    }
    const TDateTime days = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const TDateTime time = EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, msec);
    // In a TDateTime the whole part is the day and the size of the fraction is the time, also for
    // negative days. Day -2 at 06:00 is therefore -2 - 0.25 = -2.25; adding would give -1.75,
    // which reads as day -1 at 18:00.
    return days >= 0 ? days + time : days - time;
}

// The attributes of an entry; a symbolic link is not followed for the link
// bit but shows the kind, size and time of what it points at.
bool readEntry(const QString &path, TEntry &entry)
{
    const QByteArray p = encoded(path);
    struct stat ls {};
    if (path.isEmpty() || ::lstat(p.constData(), &ls) != 0)
        return false;
    struct stat st = ls;
    int attr = 0;
    // A link whose target cannot be reached keeps the data of the link itself and is classed as a
    // system file, so searches for ordinary files pass over it.
    bool dangling = false;
    if (S_ISLNK(ls.st_mode)) {
        attr |= faSymLink;
        if (::stat(p.constData(), &st) != 0) {
            dangling = true;
            st = ls;
        }
    }
    if (dangling)
        attr |= faSysFile;
    else if (S_ISDIR(st.st_mode))
        attr |= faDirectory;
    else if (S_ISREG(st.st_mode))
        attr |= faArchive;
    else
        attr |= faSysFile;
    // This is the owner's bit alone, not whether this process may write. A dangling link counts as
    // writable because there is no target whose bit could be changed.
    entry.writable = dangling || (st.st_mode & S_IWUSR);
    if (!entry.writable)
        attr |= faReadOnly;
    // Trailing slashes go first, so that "/a/.b/" is judged by ".b" and not by an empty last name.
    QString name = path;
    while (name.size() > 1 && name.endsWith(u'/'))
        name.chop(1);
    if (name.mid(name.lastIndexOf(u'/') + 1).startsWith(u'.'))
        attr |= faHidden;
    entry.attr = attr;
    entry.size = !dangling && S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
    entry.time = modificationTime(st);
    return true;
}

// Hidden, system and folder entries are accepted only when the mask names that kind; the
// read-only, archive and link bits never exclude anything. A hidden folder under kMaskFolders is
// refused for its hidden bit, while an ordinary file passes the same mask.
bool acceptedBy(int attr, int mask)
{
    return (attr & (faHidden | faSysFile | faDirectory) & ~mask) == 0;
}

// Ordinary files only / ordinary and hidden files / folders (and files) /
// everything but volume labels.
constexpr int kMaskFiles = faReadOnly | faArchive;
constexpr int kMaskFilesAndHidden = faReadOnly | faHidden | faArchive;
constexpr int kMaskFolders = faDirectory;
constexpr int kMaskAllButLabels = faHidden | faSysFile | faDirectory;

// The handles of LockFileExclusive.
std::map<int, std::unique_ptr<TFileStream>> &lockedFiles()
{
    // The map owns the streams, so erasing an entry closes its file. It is created at the first
    // call and shared by LockFileExclusive and UnlockFile.
    static std::map<int, std::unique_ptr<TFileStream>> files;
    return files;
}

bool isRemovableDevice(const QByteArray &device)
{
    if (!device.startsWith("/dev/"))
        return false;
    // The entry in /sys/class/block is a link; its real path is needed because a partition's
    // folder lies inside that of its disk.
    const QString node = QFileInfo(QStringLiteral("/sys/class/block/") + QFile::decodeName(device.mid(5)))
                             .canonicalFilePath();
    if (node.isEmpty())
        return false;
    // A partition has no "removable" flag of its own, so for sdb1 the second path reads the flag
    // of sdb. The first flag that can be opened decides.
    for (const QString &flag : {node + QStringLiteral("/removable"), node + QStringLiteral("/../removable")}) {
        QFile f(flag);
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed() == "1";
    }
    return false;
}

} // namespace

// ---- Path strings ----

QString RemoveExt(const QString &path)
{
    // The dot must lie behind the last slash: "/a.b/c" has no extension and stays whole. With
    // neither a dot nor a slash both positions are -1 and the path is returned unchanged. A name
    // such as ".profile" counts as all extension and leaves an empty name.
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > path.lastIndexOf(u'/') ? path.left(dot) : path;
}

QString FileNameNoExt(const QString &path)
{
    const QString noExt = RemoveExt(path);
    return noExt.mid(noExt.lastIndexOf(u'/') + 1);
}

QString ExtractExtNoDot(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > path.lastIndexOf(u'/') ? path.mid(dot + 1) : QString();
}

QString IncludeTrailingBackslash(const QString &path)
{
    // An empty path stays empty, since it means the current folder and "/" would mean the root.
    return path.isEmpty() || path.endsWith(u'/') ? path : path + u'/';
}

QString ExcludeTrailingBackslash(const QString &path)
{
    // The size test keeps "/" itself from becoming empty. Only one slash is taken off.
    return path.size() > 1 && path.endsWith(u'/') ? path.chopped(1) : path;
}

// Gives the parent without a trailing slash: "/a/b/" gives "/a", "/a" gives "/", and the root
// gives itself. A single relative name has no parent here and gives an empty string.
QString SplitDirectoryPath(const QString &path)
{
    const QString s = ExcludeTrailingBackslash(path);
    const qsizetype slash = s.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    return ExcludeTrailingBackslash(s.left(slash + 1));
}

QString LastPathPart(const QString &path)
{
    const QString s = ExcludeTrailingBackslash(path);
    const qsizetype slash = s.lastIndexOf(u'/');
    // A path without any slash gives an empty string, not the path itself.
    return slash < 0 ? QString() : s.mid(slash + 1);
}

void MakeAbsolutePath(QString &path)
{
    // Only the current folder is put in front; "." and ".." parts stay as they are.
    if (!path.startsWith(u'/'))
        path = IncludeTrailingBackslash(QDir::currentPath()) + path;
}

bool SameFolder(const QString &a, const QString &b)
{
    // Compares text only: links and relative parts are not resolved, so two spellings of one
    // folder can count as different.
    return SameTextAscii(ExcludeTrailingBackslash(a), ExcludeTrailingBackslash(b));
}

bool IsRootPath(const QString &path)
{
    // Strips spaces, dots and slashes from both ends, and colons only from the front. "/", ".."
    // and an empty path leave nothing and count as roots. "C:\" loses its backslash and leaves
    // "C:", two characters ending in a colon, which is a root too.
    auto trimmable = [](QChar c) { return c == u' ' || c == u'.' || c == u'/' || c == u'\\'; };
    qsizetype b = 0, e = path.size();
    while (b < e && (trimmable(path[b]) || path[b] == u':'))
        ++b;
    while (e > b && trimmable(path[e - 1]))
        --e;
    const qsizetype n = e - b;
    return n == 0 || (n == 2 && path[b + 1] == u':');
}

// A folder lies inside another when the other, with a trailing "/", begins
// its path: "/a/bc" is not inside "/a/b", and "/x/a/b" is not inside "/a/b".
bool FoldersOverlap(const QString &a, const QString &b)
{
    // A root would begin nearly every path, so it is left out and never reported as overlapping.
    if (IsRootPath(a) || IsRootPath(b))
        return false;
    const QString ua = UpperCaseAscii(IncludeTrailingBackslash(a));
    const QString ub = UpperCaseAscii(IncludeTrailingBackslash(b));
    return ua.startsWith(ub) || ub.startsWith(ua);
}

bool FolderContains(const QString &outer, const QString &inner, bool WhenEqual)
{
    // The trailing slash on both sides makes whole folder names compare, so "/a/bc" is not inside
    // "/a/b". Unlike FoldersOverlap, "/" as outer contains every other absolute path.
    const QString uo = UpperCaseAscii(IncludeTrailingBackslash(outer));
    const QString ui = UpperCaseAscii(IncludeTrailingBackslash(inner));
    if (uo == ui)
        return WhenEqual;
    return ui.startsWith(uo);
}

int NumberFromFileName(const QString &path)
{
    bool ok = false;
    // The whole name must be a number: "/x/0012.htm" gives 12, while "12a.htm" and numbers too
    // large for int give 0. A file named 0 cannot be told from one without a number.
    const int n = FileNameNoExt(path).toInt(&ok, 10);
    return ok ? n : 0;
}

QString HTMLFilesFolder(const QString &file)
{
    return RemoveExt(file) + QStringLiteral("_files");
}

bool HTMLFilesFolderExists(const QString &file)
{
    return PathAvailable(HTMLFilesFolder(file));
}

QString GetFilespaceRoot(const QString &path)
{
    // Upper-casing ASCII letters keeps the length, so the position found in the copy fits the
    // original path. "/c/Coll/elements/1/2.htm" gives "/c/Coll"; a path without such a folder is
    // returned whole.
    const qsizetype at = UpperCaseAscii(path).indexOf(QLatin1String("/ELEMENTS/"));
    return at < 0 ? path : path.left(at);
}

// Meant for a bare name, not a path: "a.b/c" becomes "a_b!c", so an extension has to be added
// afterwards. Some characters are replaced at random, so the same text can give different names in
// two calls.
void MakeValidFileName(QString &text)
{
    if (text.isEmpty()) {
        text = QStringLiteral("Noname");
        return;
    }
    for (QChar &c : text) {
        switch (c.unicode()) {
        case u':':
        case u'.':
            c = u'_';
            break;
        case u'\\':
        case u'/':
            c = u'!';
            break;
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            c = QChar(u'a' + RandomInt(26));
            break;
        default:
            if (c.category() == QChar::Other_Control) // NUL, CR, LF and the rest
                c = QChar(u'a' + RandomInt(26));
        }
    }
}

// Tests without changing anything. A dot is accepted here, although MakeValidFileName replaces it.
bool IsValidFileNameText(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
        switch (c.unicode()) {
        case u'"': case u'/': case u':': case u'<': case u'>': case u'\\': case u'|':
            return false;
        default:
            break;
        }
    }
    return true;
}

bool FileNameTooLong(const QString &path)
{
    return FileNameTooLongExt(path, 5, QString());
}

bool FileNameTooLongExt(const QString &path, int margin, const QString &Extra)
{
    return FileNameTooLongWith(path, 0, Extra);
}

bool FileNameTooLongWith(const QString &path, int reserve, const QString &Extra)
{
    // The reserve is the number of characters still to be added to the path. 240 characters with a
    // reserve of 12 pass; with 13 they reach 253 and are reported.
    if (path.size() + reserve < 253)
        return false;
    // Display lines: "..." and a line break before the 66th character, and
    // again before every 66th character of the growing text.
    QString shown = path;
    // The five inserted characters count towards the next step, so the first line shows 65
    // characters of the path and each full line after it 61.
    for (qsizetype at = 66; at <= shown.size(); at += 66)
        shown.insert(at - 1, QStringLiteral("...") + kCrLf);
    QString text = QStringLiteral("This filename is too long:") + kCrLf + kCrLf + shown + kCrLf + kCrLf
                   + QStringLiteral("Linux has a limit of %1 bytes per name and %2 bytes per path").arg(NAME_MAX).arg(PATH_MAX)
                   + kCrLf
                   + QStringLiteral("This applies to files, folders and directory paths");
    if (!Extra.isEmpty())
        text += kCrLf + Extra;
    InfoMsg(text);
    return true;
}

QString FileSizeDescription(const QString &file)
{
    TEntry entry;
    if (!readEntry(ResolvePathCase(file), entry) || (entry.attr & faDirectory))
        return QString();
    // A SUB file is counted at four bytes per element, so 400 bytes show as "100 elements".
    if (SameTextAscii(ExtractExtNoDot(file), QStringLiteral("SUB")))
        return QString::number(entry.size / 4) + QStringLiteral(" elements");
    return FormatByteSize(double(entry.size));
}

// ---- Existing names ----

QString ResolvePathCase(const QString &path)
{
    // A name that exists as spelled wins at once, even when another differs from it only in case.
    if (path.isEmpty() || entryExists(path))
        return path;
    const bool trailing = path.size() > 1 && path.endsWith(u'/');
    const QString root = path.startsWith(u'/') ? QStringLiteral("/") : QString();
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    // The longest leading part that exists as spelled needs no search: most
    // often only the last name is missing, in a folder that is there.
    qsizetype known = parts.size();
    QString current;
    for (; known > 0; --known) {
        current = root + QStringList(parts.mid(0, known)).join(u'/');
        // The full path was already found missing above, so it is not looked up again.
        if (current != path && entryExists(current))
            break;
    }
    // Nothing is known, so the search starts at the root, or in the current folder for a relative
    // path.
    if (known == 0)
        current = root;
    for (qsizetype i = known; i < parts.size(); ++i) {
        const QString &part = parts[i];
        QString next = joinPath(current, part);
        // The first part after the known ones is missing as spelled.
        if (i == known || !entryExists(next)) {
            // folderNames leaves these two out, so a search could not find them. As with any part
            // that has no match, the caller gets its own spelling back.
            if (part == QLatin1String(".") || part == QLatin1String(".."))
                return path;
            QStringList matches;
            for (const QString &name : folderNames(current))
                if (SameTextAscii(name, part))
                    matches << name;
            if (matches.isEmpty())
                return path;
            // Sorting makes the choice independent of the folder's order: of "Readme" and
            // "README", the latter is taken.
            std::sort(matches.begin(), matches.end(), nameLess);
            next = joinPath(current, matches.first());
        }
        current = next;
    }
    return trailing ? current + u'/' : current;
}

// ---- File searches ----

bool FindFirst(const QString &mask, int attr, TSearchRec &rec)
{
    // Closing first lets a record be used again without results of an earlier search.
    CloseFileSearch(rec);
    const qsizetype slash = mask.lastIndexOf(u'/');
    const QString pattern = mask.mid(slash + 1);
    if (pattern.isEmpty())
        return false;
    rec.Folder = slash < 0 ? QString() : IncludeTrailingBackslash(ResolvePathCase(mask.left(slash + 1)));
    rec.Mask = attr;
    // An exact name is the only candidate, which saves reading the folder; spellings in another
    // case are then not considered, even if the attributes rule this one out.
    if (!hasWildcards(pattern) && entryExists(rec.Folder + pattern)) {
        rec.Candidates = QStringList{pattern};
    } else {
        for (const QString &name : folderNames(rec.Folder))
            if (hasWildcards(pattern) ? matchesMask(name, pattern) : SameTextAscii(name, pattern))
                rec.Candidates << name;
        std::sort(rec.Candidates.begin(), rec.Candidates.end(), nameLess);
    }
    // FindHandle is the index of the next candidate; -1 marks a closed search.
    rec.FindHandle = 0;
    if (FindNext(rec))
        return true;
    CloseFileSearch(rec);
    return false;
}

bool FindNext(TSearchRec &rec)
{
    if (rec.FindHandle < 0)
        return false;
    // The names were collected by FindFirst, but attributes are read only now. An entry deleted in
    // between is skipped, and one added since is not found. The result fields change only on a
    // hit.
    while (rec.FindHandle < rec.Candidates.size()) {
        const QString name = rec.Candidates[rec.FindHandle++];
        TEntry entry;
        if (readEntry(rec.Folder + name, entry) && acceptedBy(entry.attr, rec.Mask)) {
            rec.Name = name;
            rec.Attr = entry.attr;
            rec.Size = entry.size;
            rec.Time = entry.time;
            return true;
        }
    }
    return false;
}

// Clears Name, so callers copy what they need before closing. Calling it again does no harm.
void CloseFileSearch(TSearchRec &rec)
{
    rec.FindHandle = -1;
    rec.Name.clear();
    rec.Candidates.clear();
}

QString FindFirstMatchPath(const QString &mask)
{
    TSearchRec rec;
    const bool found = FindFirst(mask, kMaskFiles, rec);
    const QString result = found ? rec.Folder + rec.Name : QString();
    CloseFileSearch(rec);
    return result;
}

QString FindFirstMatchName(const QString &mask)
{
    TSearchRec rec;
    const bool found = FindFirst(mask, kMaskFiles, rec);
    const QString result = found ? rec.Name : QString();
    CloseFileSearch(rec);
    return result;
}

QString FirstFileIfFolder(const QString &path)
{
    if (FileExistsFast(path))
        return path;
    QStringList files;
    // The mask is appended directly, so a folder must be given with its trailing slash. The first
    // file in name order is returned, or the path itself when there is none.
    CountFiles(path + QStringLiteral("*.*"), &files);
    return files.isEmpty() ? path : files.first();
}

int64_t SumFileSizes(const QString &mask, QStringList *List, int &Count)
{
    Count = 0;
    int64_t total = 0;
    TSearchRec rec;
    // Count starts from 0, but names are appended to whatever List already holds. They carry their
    // folder, whereas CountSubfolders lists bare names.
    for (bool found = FindFirst(mask, kMaskFilesAndHidden, rec); found; found = FindNext(rec)) {
        total += rec.Size;
        ++Count;
        if (List)
            List->append(rec.Folder + rec.Name);
    }
    CloseFileSearch(rec);
    return total;
}

int CountFiles(const QString &mask, QStringList *List)
{
    int count = 0;
    SumFileSizes(mask, List, count);
    return count;
}

bool CanReadFolder(const QString &folder)
{
    const QString path = ResolvePathCase(folder);
    if (path.isEmpty())
        return false;
    DIR *d = ::opendir(encoded(path).constData());
    if (!d)
        return false;
    ::closedir(d);
    // Reaching an entry needs the right to search the folder.
    struct stat st {};
    return ::stat(encoded(joinPath(path, QStringLiteral("."))).constData(), &st) == 0;
}

QStringList UnnamedEntries(const QString &folder)
{
    QStringList names;
    DIR *d = ::opendir(encoded(folder.isEmpty() ? QStringLiteral(".") : ResolvePathCase(folder)).constData());
    if (!d)
        return names;
    while (const dirent *e = ::readdir(d)) {
        const QByteArray raw(e->d_name);
        const QString name = QFile::decodeName(raw);
        // A name whose bytes do not survive decoding and encoding again cannot be reached through
        // a QString path; the ordinary searches drop it because readEntry fails on it.
        if (encoded(name) != raw)
            names << name;
    }
    ::closedir(d);
    std::sort(names.begin(), names.end(), nameLess);
    return names;
}

int CountSubfolders(const QString &mask, QStringList *List)
{
    int count = 0;
    TSearchRec rec;
    for (bool found = FindFirst(mask, kMaskFolders, rec); found; found = FindNext(rec)) {
        // The folder mask also lets ordinary files through, so they are filtered out here. Hidden
        // folders do not get this far.
        if (!(rec.Attr & faDirectory))
            continue;
        ++count;
        if (List)
            List->append(rec.Name);
    }
    CloseFileSearch(rec);
    return count;
}

// ---- Single files ----

bool FileExistsFast(const QString &path)
{
    TSearchRec rec;
    const bool found = FindFirst(path, kMaskFiles, rec);
    CloseFileSearch(rec);
    return found;
}

int64_t GetFileSize(const QString &path)
{
    TSearchRec rec;
    // A missing file gives 0, the same as an empty one.
    const int64_t size = FindFirst(path, faAnyFile, rec) ? rec.Size : 0;
    CloseFileSearch(rec);
    return size;
}

bool FileHasAttributes(const QString &file, int attrs)
{
    TEntry entry;
    // All the bits in attrs must be set, not just one of them.
    return readEntry(ResolvePathCase(file), entry) && (entry.attr & attrs) == attrs;
}

bool IsReadOnlyFile(const QString &file)
{
    if (!FileExistsFast(file)) {
        ErrorMsg(QStringLiteral("Cannot test non-existent file for read-only status:") + kCrLf + file);
        return false;
    }
    return FileHasAttributes(file, faReadOnly);
}

bool CanReadFile(const QString &file)
{
    // Opened without waiting, so that a pipe does not hold the caller.
    const int handle = ::open(encoded(ResolvePathCase(file)).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Opening is the whole test, so a readable folder passes as well.
    if (handle < 0)
        return false;
    ::close(handle);
    return true;
}

bool RemoveReadOnly(const QString &file)
{
    const QString path = ResolvePathCase(file);
    TEntry entry;
    if (readEntry(path, entry) && entry.writable)
        return true;
    // The present rights are read so that only the owner's write right is added and the others
    // stay.
    const QFileDevice::Permissions perms = QFile::permissions(path);
    if (!QFile::setPermissions(path, perms | QFileDevice::WriteOwner | QFileDevice::WriteUser)) {
        InfoMsg(QStringLiteral("Cannot remove read-only status") + kCrLf + file);
        return false;
    }
    return true;
}

// Deletes nothing itself: true means the caller may go on. A missing or writable file needs no
// question; after Yes the write bit is set, because DeleteFileSafe would otherwise refuse the
// file.
bool ConfirmReadOnlyDelete(const QString &file)
{
    TEntry entry;
    if (!readEntry(ResolvePathCase(file), entry) || entry.writable)
        return true;
    if (AskYesNoDefaultNo(QStringLiteral("File is marked as read-only") + kCrLf + file + kCrLf
                          + QStringLiteral("Delete anyway?"))
        != mrYes)
        return false;
    return RemoveReadOnly(file);
}

std::unique_ptr<TFileStream> OpenFileReadWrite(const QString &file)
{
    const QString path = ResolvePathCase(file);
    TEntry entry;
    // Checked beforehand because a process with root rights could open the file in spite of its
    // missing write bit.
    if (readEntry(path, entry) && !entry.writable)
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". Access is denied").arg(file));
    return std::make_unique<TFileStream>(path, fmOpenReadWrite);
}

bool CanCreateFile(const QString &file)
{
    try {
        TEntry entry;
        // An existing regular file counts as creatable without a test of its write bit. An
        // existing folder falls through to the probe, which fails on it.
        if (readEntry(ResolvePathCase(file), entry) && (entry.attr & faArchive))
            return true;
        // NewOnly creates the file only when nothing of that name exists, so
        // the probe never truncates or removes a file that someone else made.
        QFile probe(file);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        probe.close();
        probe.remove();
        return true;
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("This file cannot be created") + kCrLf + file);
        return false;
    }
}

TDateTime FileDateTime(const QString &file)
{
    TEntry entry;
    return readEntry(ResolvePathCase(file), entry) ? entry.time : 0;
}

bool SameFileSizeAndAge(const QString &a, const QString &b)
{
    TEntry ea, eb;
    // Content is not compared. Times are equal to the millisecond, and a missing file on either
    // side gives false.
    return readEntry(ResolvePathCase(a), ea) && readEntry(ResolvePathCase(b), eb) && ea.size == eb.size
           && ea.time == eb.time;
}

bool DeleteFileSafe(const QString &file)
{
    const QString path = ResolvePathCase(file);
    struct stat st {};
    // lstat looks at a link itself, so the link is deleted and its target stays. Folders are
    // refused.
    if (::lstat(encoded(path).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        return false; // read-only files are deleted only after RemoveReadOnly
    return ::unlink(encoded(path).constData()) == 0;
}

int LockFileExclusive(const QString &file)
{
    try {
        auto stream = std::make_unique<TFileStream>(ResolvePathCase(file), fmOpenRead | fmShareExclusive);
        // The handle is read before the stream moves into the map, since the local pointer is
        // empty afterwards. The file stays open until UnlockFile gets this handle.
        const int handle = stream->Handle();
        lockedFiles()[handle] = std::move(stream);
        return handle;
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("File access denied") + kCrLf + file);
        return -1;
    }
}

void UnlockFile(int handle)
{
    // A failed LockFileExclusive returns -1, so its result can be passed on without a check.
    if (handle == -1)
        return;
    try {
        auto it = lockedFiles().find(handle);
        if (it == lockedFiles().end())
            throw Exception(QStringLiteral("The handle is invalid"));
        lockedFiles().erase(it); // closing the stream releases the lock
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error unlocking file handle: %1").arg(handle), &e);
    }
}

// ---- Drives and folders ----

QString NearestExistingFolder(const QString &path)
{
    QString p = QFileInfo(path.isEmpty() ? QDir::currentPath() : path).absoluteFilePath();
    // The absolute path begins with "/", so climbing by parents ends at the root at the latest.
    // Names are taken as spelled, and the result can be a file when the path names one.
    while (!entryExists(p) && p != QLatin1String("/"))
        p = SplitDirectoryPath(p);
    return p;
}

// Gives 0 for unknown, 1 removable, 2 fixed, 3 network, 4 optical and 5 memory. The file system
// type is tested before the device because optical drives also report themselves as removable and
// would otherwise come out as 1.
int DriveKind(const QString &path)
{
    if (path.isEmpty())
        return 0;
    const QStorageInfo storage(NearestExistingFolder(path));
    if (!storage.isValid())
        return 0;
    const QByteArray type = storage.fileSystemType().toLower();
    static const QList<QByteArray> remote = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p",
                                             "sshfs", "fuse.sshfs", "davfs", "fuse.davfs2", "glusterfs",
                                             "fuse.glusterfs", "ceph", "fuse.rclone"};
    if (remote.contains(type))
        return 3;
    if (type == "iso9660" || type == "udf")
        return 4;
    if (type == "tmpfs" || type == "ramfs")
        return 5;
    if (isRemovableDevice(storage.device()))
        return 1;
    return 2;
}

bool DriveAvailable(const QString &path)
{
    if (path.isEmpty())
        return false;
    switch (DriveKind(path)) {
    case 2:
        return true;
    case 1:
    case 3:
    case 4:
    case 5:
        // These kinds can be present without a usable medium or connection, so a total size above
        // 0 is required; a fixed disk is accepted without asking.
        return QStorageInfo(NearestExistingFolder(path)).bytesTotal() > 0;
    default:
        return false;
    }
}

bool PathAvailable(const QString &path)
{
    // Neither has a last name for FindFirst to look for, so they are answered here.
    if (path.isEmpty() || path == QLatin1String("/"))
        return true;
    TSearchRec rec;
    // The trailing slash must go, as FindFirst finds nothing for a mask ending in "/". Hidden
    // folders and links to folders count too, and the name may differ in case.
    const bool found = FindFirst(ExcludeTrailingBackslash(path), kMaskAllButLabels, rec)
                       && (rec.Attr & faDirectory);
    CloseFileSearch(rec);
    return found;
}

bool IsCDROMDrive(const QString &path)
{
    return DriveKind(path) == 4;
}
