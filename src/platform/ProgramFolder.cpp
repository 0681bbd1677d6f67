#include "platform/ProgramFolder.h"

#include "platform/AsciiCase.h"
#include "platform/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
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

// The main settings: what makes a folder the program folder of a run.
const QString SettingsFile = QStringLiteral("bin/quorvalen.ini");

bool isCollectionFile(const QString &name)
{
    return name.size() > 4 && SameTextAscii(name.right(4), QLatin1String(".kno"));
}

bool isIniFile(const QString &name)
{
    return name.size() > 4 && SameTextAscii(name.right(4), QLatin1String(".ini"));
}

// The name of folder's entry that is name with letter case ignored (the
// exact name first); null when there is none.
QString entryNamed(const QString &folder, const QString &name)
{
    const QFileInfo exact(folder + u'/' + name);
    if (exact.exists() || exact.isSymLink())
        return name;
    for (const QString &entry :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (SameTextAscii(entry, name))
            return entry;
    return QString();
}

// The INI files of a folder tree (symbolic links not followed), below relative.
void iniFilesBelow(const QString &root, const QString &relative, QStringList &found)
{
    for (const QFileInfo &entry : QDir(root + u'/' + relative)
                                      .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                     QDir::Name)) {
        const QString path = relative + u'/' + entry.fileName();
        if (entry.isSymLink())
            continue;
        if (entry.isDir())
            iniFilesBelow(root, path, found);
        else if (isIniFile(entry.fileName()))
            found << path;
    }
}

// One try of the take over: what the old place holds is walked and copied
// where the program folder lacks it. Paths in the progress list are relative
// to both folders: the collections (their .kno files) and the INI files that
// the take over put into the program folder, in this try or an earlier one.
class TTakeOverRun {
public:
    TTakeOverRun(const QString &oldFolder, const QString &newFolder, TTakeOver &result)
        : FOld(oldFolder), FNew(newFolder), FResult(result)
    {
    }

    void Run()
    {
        const bool resumed = readProgress();
        if (!resumed && !saveProgress())
            return;
        for (const char *folder : OldProgramFolders)
            takeFolder(QLatin1String(folder));
        if (FResult.Failed.isEmpty())
            takeSettings();
        moveIniValues();
        if (FResult.Failed.isEmpty() && leaveMark())
            QFile::remove(progressFile());
        else
            saveProgress();
    }

private:
    QString progressFile() const { return FNew + u'/' + TakeOverProgress; }

    bool readProgress()
    {
        QFile f(progressFile());
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // The first line names the old place for the reader.
        FTaken = lines.mid(1);
        return true;
    }

    bool saveProgress()
    {
        QDir().mkpath(FNew);
        QSaveFile f(progressFile());
        const QString text = QStringLiteral("Taking over from ") + FOld + u'\n' + FTaken.join(u'\n') + u'\n';
        if (f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0 && f.commit())
            return true;
        FResult.Failed << progressFile();
        return false;
    }

    bool leaveMark()
    {
        QSaveFile f(FNew + u'/' + TakeOverMark);
        const QString text = QStringLiteral("Taken over from ") + FOld + QStringLiteral(" on ")
                             + QDateTime::currentDateTime().toString(Qt::ISODate) + u'\n';
        if (f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0 && f.commit())
            return true;
        FResult.Failed << f.fileName();
        return false;
    }

    void takeFolder(const QString &relative)
    {
        const QString from = FOld + u'/' + relative;
        const QFileInfo info(from);
        if (info.isSymLink() || !info.isDir())
            return;
        const QStringList entries =
            QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        // The folders of the collections come with their .kno files.
        QStringList collectionFolders;
        for (const QString &entry : entries) {
            const QFileInfo file(from + u'/' + entry);
            if (isCollectionFile(entry) && file.isFile() && !file.isSymLink())
                collectionFolders << UpperCaseAscii(entry.chopped(4));
        }
        for (const QString &entry : entries) {
            const QString path = relative + u'/' + entry;
            const QFileInfo source(FOld + u'/' + path);
            if (source.isSymLink())
                continue;
            if (source.isDir()) {
                if (!collectionFolders.contains(UpperCaseAscii(entry)))
                    takeFolder(path);
            } else if (isCollectionFile(entry)) {
                takeCollection(relative, entry);
            } else if (path != SettingsFile) {
                takeFile(path);
            }
        }
    }

    void takeFile(const QString &relative)
    {
        const QString target = FNew + u'/' + relative;
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            return;
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !copyOneFile(FOld + u'/' + relative, target))
            FResult.Failed << FOld + u'/' + relative;
        else if (isIniFile(relative))
            FTaken << relative;
    }

    // A collection comes whole: its .kno file and its folder are copied into a
    // hidden folder beside their place and moved in together.
    void takeCollection(const QString &relative, const QString &knoName)
    {
        const QString kno = relative + u'/' + knoName;
        if (FTaken.contains(kno))
            return;
        const QString name = knoName.chopped(4);
        const QString oldKno = FOld + u'/' + kno;
        const QString folderName = entryNamed(FOld + u'/' + relative, name);
        const QFileInfo oldCollectionFolder(FOld + u'/' + relative + u'/' + folderName);
        const bool hasFolder = !folderName.isNull() && oldCollectionFolder.isDir() && !oldCollectionFolder.isSymLink();
        const QString place = FNew + u'/' + relative;
        if (!entryNamed(place, knoName).isNull() || !entryNamed(place, name).isNull()) {
            FResult.LeftOut << oldKno;
            FStayed << UpperCaseAscii(relative + u'/' + name);
            return;
        }
        const QString staging = place + QStringLiteral("/.") + name + QStringLiteral(".taking-over");
        QDir(staging).removeRecursively();
        const qsizetype failedBefore = FResult.Failed.size();
        if (!QDir().mkpath(staging) || !QFile::copy(oldKno, staging + u'/' + knoName))
            FResult.Failed << oldKno;
        else if (hasFolder)
            copyMissing(oldCollectionFolder.filePath(), staging + u'/' + folderName, FResult.Failed);
        bool placed = FResult.Failed.size() == failedBefore;
        if (placed && hasFolder && !QDir().rename(staging + u'/' + folderName, place + u'/' + folderName)) {
            FResult.Failed << oldCollectionFolder.filePath();
            placed = false;
        }
        if (placed && !QFile::rename(staging + u'/' + knoName, place + u'/' + knoName)) {
            if (hasFolder)
                QDir().rename(place + u'/' + folderName, staging + u'/' + folderName);
            FResult.Failed << oldKno;
            placed = false;
        }
        QDir(staging).removeRecursively();
        if (!placed) {
            FResult.NotCopied << oldKno;
            FStayed << UpperCaseAscii(relative + u'/' + name);
            return;
        }
        FTaken << kno;
        if (hasFolder)
            iniFilesBelow(FNew, relative + u'/' + folderName, FTaken);
        saveProgress();
    }

    // The old settings replace any that the program wrote into the program
    // folder since the take over began; those are kept beside them.
    void takeSettings()
    {
        const QString source = FOld + u'/' + SettingsFile;
        const QString target = FNew + u'/' + SettingsFile;
        if (FTaken.contains(SettingsFile) || !QFileInfo(source).isFile())
            return;
        const QString partial = target + QStringLiteral(".partial");
        const QString interim = FNew + QStringLiteral("/bin/quorvalen-interim.ini");
        QFile::remove(partial);
        bool taken = QDir().mkpath(QFileInfo(target).absolutePath()) && QFile::copy(source, partial);
        if (taken && QFileInfo::exists(target)) {
            QFile::remove(interim);
            taken = QFile::rename(target, interim);
        }
        if (!taken || !QFile::rename(partial, target)) {
            QFile::remove(partial);
            FResult.Failed << source;
            return;
        }
        FTaken << SettingsFile;
    }

    // A value that names a path inside one of the taken-over folders of the
    // old place names the same path in the new one (letter case of the old
    // folder ignored: some lists keep their paths upper-cased), unless the
    // path belongs to a collection that stays in the old place.
    bool movedValue(QString &value) const
    {
        if (value.size() <= FOld.size() || !SameTextAscii(value.left(FOld.size()), FOld) || value[FOld.size()] != u'/')
            return false;
        const QString rest = value.mid(FOld.size() + 1);
        const QString first = rest.section(u'/', 0, 0);
        if (std::none_of(std::begin(OldProgramFolders), std::end(OldProgramFolders),
                         [&first](const char *folder) { return SameTextAscii(first, QLatin1String(folder)); }))
            return false;
        const QString upper = UpperCaseAscii(QDir::cleanPath(rest));
        for (const QString &stayed : FStayed)
            if (upper == stayed || upper == stayed + QStringLiteral(".KNO") || upper.startsWith(stayed + u'/'))
                return false;
        value = FNew + u'/' + rest;
        return true;
    }

    void moveIniValues()
    {
        for (const QString &relative : std::as_const(FTaken)) {
            const QString file = FNew + u'/' + relative;
            if (!isIniFile(relative) || !QFileInfo(file).isFile())
                continue;
            try {
                TMemIniFile ini(file);
                QStringList sections;
                ini.ReadSections(sections);
                for (const QString &section : std::as_const(sections)) {
                    QStringList keys;
                    ini.ReadSection(section, keys);
                    for (const QString &key : std::as_const(keys)) {
                        QString value = ini.ReadString(section, key, QString());
                        if (movedValue(value))
                            ini.WriteString(section, key, value);
                    }
                }
                if (ini.Modified())
                    ini.UpdateFile();
            } catch (const std::exception &) {
                FResult.Failed << file;
            }
        }
    }

    const QString FOld, FNew;
    TTakeOver &FResult;
    QStringList FTaken;
    // The collections of the old place that stay there (upper-cased relative
    // paths without the extension).
    QStringList FStayed;
};

} // namespace

QString UserDataFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (QDir::isAbsolutePath(xdg))
        return withoutTrailingSlash(xdg);
    return withoutTrailingSlash(QDir::homePath() + QStringLiteral("/.local/share"));
}

QString ProgramFolder()
{
    const QString &set = programOverride();
    return set.isEmpty() ? UserDataFolder() + QStringLiteral("/quorvalen") : set;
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

bool IsShippedFile(const QString &path)
{
    const QString shipped = ShippedFolder();
    return shipped != ProgramFolder() && !below(path, shipped).isEmpty() && below(path, ProgramFolder()).isEmpty();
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
    if (QFileInfo::exists(own) || !QFileInfo::exists(source) || relative == SettingsFile)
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
    if (oldFolder == newFolder || sameFile(oldFolder, newFolder) || QFileInfo::exists(newFolder + u'/' + TakeOverMark))
        return result;
    if (!QFileInfo::exists(newFolder + u'/' + TakeOverProgress)
        && (QFileInfo::exists(newFolder + u'/' + SettingsFile) || !QFileInfo(oldFolder + u'/' + SettingsFile).isFile()))
        return result;
    result.Ran = true;
    TTakeOverRun(oldFolder, newFolder, result).Run();
    return result;
}
