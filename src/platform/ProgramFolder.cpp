#include "platform/ProgramFolder.h"

#include "platform/AsciiCase.h"
#include "platform/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

QString withoutTrailingSlash(const QString &folder)
{
    QString f = QDir::cleanPath(folder);
    while (f.size() > 1 && f.endsWith(u'/'))
        f.chop(1);
    return f;
}

QString &programOverride()
{
    static QString folder;
    return folder;
}

QString &shippedOverride()
{
    static QString folder;
    return folder;
}

QString executableFolder()
{
    static const QString folder = [] {
        const QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        return target.isEmpty() ? QDir::currentPath() : QFileInfo(target).absolutePath();
    }();
    return folder;
}

// The user's data folder as the XDG rules give it.
QString userDataFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (QDir::isAbsolutePath(xdg))
        return withoutTrailingSlash(xdg);
    return withoutTrailingSlash(QDir::homePath() + QStringLiteral("/.local/share"));
}

// The part of path below folder ("bin/a.ini"), or a null string when the path
// is not inside it.
QString below(const QString &path, const QString &folder)
{
    const QString clean = QDir::cleanPath(path);
    if (folder.isEmpty() || clean.size() <= folder.size() + 1 || !clean.startsWith(folder)
        || clean[folder.size()] != u'/')
        return QString();
    return clean.mid(folder.size() + 1);
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Copies one file through a temporary name beside the target, so that an
// interrupted copy leaves no half file under the real name.
bool copyOneFile(const QString &source, const QString &target)
{
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!QFile::copy(source, partial))
        return false;
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

// Copies what the target lacks of a file or a folder tree (symbolic links
// are not followed); the files that failed are added to failed.
void copyMissing(const QString &source, const QString &target, QStringList &failed)
{
    const QFileInfo from(source);
    if (from.isSymLink() || !from.exists())
        return;
    if (from.isDir()) {
        if (!QDir().mkpath(target)) {
            failed << source;
            return;
        }
        const QDir dir(source);
        for (const QString &name :
             dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
            copyMissing(source + u'/' + name, target + u'/' + name, failed);
        return;
    }
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return;
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !copyOneFile(source, target))
        failed << source;
}

// The folders that the program wrote beside its executable while that was
// its program folder. Shipped folders (translat/, phonetic/, icons/) stay
// where they are and are read from there.
const char *const OldProgramFolders[] = {"systems", "backup", "plans", "sleep", "filters", "wiki", "bin"};

// A value that names a path inside one of the taken-over folders of the old
// place names the same path in the new one (letter case of the old folder
// ignored: some lists keep their paths upper-cased).
bool movedValue(QString &value, const QString &oldFolder, const QString &newFolder)
{
    if (value.size() <= oldFolder.size() || !SameTextAscii(value.left(oldFolder.size()), oldFolder)
        || value[oldFolder.size()] != u'/')
        return false;
    const QString rest = value.mid(oldFolder.size() + 1);
    const QString first = rest.section(u'/', 0, 0);
    for (const char *folder : OldProgramFolders)
        if (SameTextAscii(first, QLatin1String(folder))) {
            value = newFolder + u'/' + rest;
            return true;
        }
    return false;
}

void moveIniValues(const QString &file, const QString &oldFolder, const QString &newFolder)
{
    TMemIniFile ini(file);
    QStringList sections;
    ini.ReadSections(sections);
    for (const QString &section : sections) {
        QStringList keys;
        ini.ReadSection(section, keys);
        for (const QString &key : keys) {
            QString value = ini.ReadString(section, key, QString());
            if (movedValue(value, oldFolder, newFolder))
                ini.WriteString(section, key, value);
        }
    }
    if (ini.Modified())
        ini.UpdateFile();
}

// The INI files of a folder tree that are not in before.
void newIniFiles(const QString &folder, const QStringList &before, QStringList &found)
{
    const QDir dir(folder);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink())
            continue;
        if (entry.isDir())
            newIniFiles(entry.filePath(), before, found);
        else if (entry.suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0
                 && !before.contains(entry.filePath()))
            found << entry.filePath();
    }
}

} // namespace

QString ProgramFolder()
{
    const QString &set = programOverride();
    return set.isEmpty() ? userDataFolder() + QStringLiteral("/quorvalen") : set;
}

void SetProgramFolder(const QString &folder)
{
    programOverride() = folder.isEmpty() ? QString() : withoutTrailingSlash(folder);
}

QString ProgramPath(const QString &relative)
{
    return ProgramFolder() + u'/' + relative;
}

QString ShippedFolder()
{
    const QString &set = shippedOverride();
    return set.isEmpty() ? executableFolder() : set;
}

void SetShippedFolder(const QString &folder)
{
    shippedOverride() = folder.isEmpty() ? QString() : withoutTrailingSlash(folder);
}

QString ShippedPath(const QString &relative)
{
    return ShippedFolder() + u'/' + relative;
}

QString ReadablePath(const QString &relative)
{
    const QString own = ProgramPath(relative);
    if (QFileInfo::exists(own))
        return own;
    const QString shipped = ShippedPath(relative);
    return QFileInfo::exists(shipped) ? shipped : own;
}

QString OwnCopyOf(const QString &path)
{
    const QString program = ProgramFolder();
    const QString shipped = ShippedFolder();
    if (program == shipped)
        return path;
    // Should one folder lie inside the other, the path belongs to the inner one.
    const QString inProgram = below(path, program);
    const QString inShipped = below(path, shipped);
    QString relative = inProgram;
    if (!inShipped.isNull() && (relative.isNull() || inShipped.size() < relative.size()))
        relative = inShipped;
    if (relative.isEmpty())
        return path;
    const QString own = ProgramPath(relative);
    const QString source = ShippedPath(relative);
    if (QFileInfo::exists(own) || !QFileInfo::exists(source))
        return own;
    QStringList failed;
    if (QFileInfo(source).isDir()) {
        // A folder appears whole or not at all.
        const QString partial = own + QStringLiteral(".partial");
        QDir(partial).removeRecursively();
        copyMissing(source, partial, failed);
        if (!failed.isEmpty() || !QDir().rename(partial, own))
            QDir(partial).removeRecursively();
    } else {
        copyMissing(source, own, failed);
    }
    return own;
}

TTakeOver TakeOverOldProgramFolder()
{
    TTakeOver result;
    const QString oldFolder = ShippedFolder();
    const QString newFolder = ProgramFolder();
    if (oldFolder == newFolder || sameFile(oldFolder, newFolder))
        return result;
    const QString mark = newFolder + u'/' + TakeOverMark;
    if (QFileInfo::exists(mark) || QFileInfo::exists(newFolder + QStringLiteral("/bin/quorvalen.ini"))
        || !QFileInfo(oldFolder + QStringLiteral("/bin/quorvalen.ini")).isFile())
        return result;
    result.Ran = true;
    QStringList iniBefore;
    newIniFiles(newFolder, QStringList(), iniBefore);
    // The main settings come last: until they are there, the next start
    // tries again.
    const QString settings = QStringLiteral("bin/quorvalen.ini");
    for (const char *folder : OldProgramFolders) {
        const QString name = QLatin1String(folder);
        const QString from = oldFolder + u'/' + name;
        if (name != QLatin1String("bin")) {
            copyMissing(from, newFolder + u'/' + name, result.Failed);
            continue;
        }
        for (const QString &entry :
             QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
            if (QStringLiteral("bin/") + entry != settings)
                copyMissing(from + u'/' + entry, newFolder + QStringLiteral("/bin/") + entry, result.Failed);
    }
    if (!result.Failed.isEmpty())
        return result;
    copyMissing(oldFolder + u'/' + settings, newFolder + u'/' + settings, result.Failed);
    QStringList copied;
    newIniFiles(newFolder, iniBefore, copied);
    for (const QString &file : copied) {
        try {
            moveIniValues(file, oldFolder, newFolder);
        } catch (const std::exception &) {
            result.Failed << file;
        }
    }
    if (result.Failed.isEmpty()) {
        QDir().mkpath(newFolder);
        QFile f(mark);
        if (!f.open(QIODevice::WriteOnly)
            || f.write((QStringLiteral("Taken over from ") + oldFolder + QStringLiteral(" on ")
                        + QDateTime::currentDateTime().toString(Qt::ISODate) + QStringLiteral("\n"))
                           .toUtf8())
                   < 0)
            result.Failed << mark;
    }
    return result;
}
