/*
 * Opens files, folders and addresses through a launcher that can be swapped, and registers the
 * collection file type in the user's data folder. The opening calls meet in openTarget, which asks
 * before it opens a program and answers with a result code; shellExecute and ShellOpenWrittenFile
 * turn that code into a message or a second try. The registration reads the old desktop entry,
 * settles which command it should hold, rewrites those of its three files that differ, and starts
 * the desktop's update tools only after a change. Two file-level variables, the installed launcher
 * and the data folder override, steer both halves.
 */
#include "core/Shell.h"

#include "core/files/FileKinds.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeWrite.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Stands in whenever installedLauncher is null, so ShellLauncher can hand out a reference at any
// time.
TShellLauncher defaultLauncher;
// Not owned: nothing here deletes it, so whoever installs a launcher must keep it alive until
// another one replaces it.
TShellLauncher *installedLauncher = nullptr;
// Overrides the standard data folder; empty means that UserDataFolder() is used.
QString dataFolder;

// ---- Opening ----

bool looksLikeAddress(const QString &file)
{
    return file.contains(QLatin1String("://")) || UpperCase(file).startsWith(QLatin1String("MAILTO:"));
}

bool askToOpenProgram(const QString &file)
{
    return AskYesNoDefaultNo(QStringLiteral("This file is a program or a script:") + CRLF + file + CRLF +
                             QStringLiteral("Open it only if you are sure it comes from a trusted source") + CRLF +
                             QStringLiteral("Do you want to open this file?")) == mrYes;
}

// Opens a file, folder or address; a program only after the question.
int openTarget(const QString &file, const QString &parameters, const QString &folder)
{
    QString path = file;
    // A local file address is reduced to its path, so that it passes the same existence check and
    // program question as a plain path. Other addresses go straight to the desktop.
    if (looksLikeAddress(file)) {
        const QUrl url(file);
        if (!url.isLocalFile())
            return ShellOpenURL(url);
        path = url.toLocalFile();
    }
    const QFileInfo info(path);
    if (!info.exists())
        return seFileNotFound;
    // The absolute path shows the user the full location in the question and keeps the opening
    // independent of the current folder.
    const QString absolute = info.absoluteFilePath();
    if (IsProgramFile(absolute)) {
        if (!askToOpenProgram(absolute))
            return seRefused;
        // This test is narrower than IsProgramFile: a script "setup.py" without an execute bit has
        // needed the user's consent, but cannot be started directly and goes to the desktop below.
        const bool executable =
            info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        // A .desktop file only describes a program, so even with an execute bit it is left to the
        // desktop. splitCommand honours double quotes: the parameters -a "b c" become the two
        // arguments -a and b c.
        if (executable && info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) != 0)
            return ShellLauncher().StartProgram(absolute, QProcess::splitCommand(parameters), folder) ? seSuccess
                                                                                                     : seStartFailed;
    }
    return ShellOpenURL(QUrl::fromLocalFile(absolute));
}

// Runs the verb and decides between reporting and falling back. "Edit" gives seNoSuchVerb (22),
// which is not above 32, so the call repeats itself as "Open"; that inner call reports its own
// failure, so the user sees one message. The recursion ends there, because "Open" has no fallback.
// An empty verb tries openTarget with the parameters first and, on failure, "Open" without them.
int shellExecute(const QString &file, const QString &parameters, const QString &folder, const QString &verb)
{
    const QString v = UpperCase(verb);
    int result;
    if (v.isEmpty() || v == QLatin1String("OPEN") || v == QLatin1String("EXPLORE"))
        result = openTarget(file, parameters, folder);
    else
        result = seNoSuchVerb;
    // A refusal returns before the fallback; otherwise a "no" to the question would be followed by
    // a second attempt to open the file.
    if (result > 32 || result == seRefused)
        return result;
    if (v.isEmpty() || v == QLatin1String("EDIT"))
        return shellExecute(file, QString(), QString(), QStringLiteral("Open"));
    ShellErrorMsg(result, file);
    return result;
}

// ---- Registration ----

QString programFile()
{
    return QCoreApplication::applicationFilePath();
}

// Compares the texts without regard to case, then the canonical paths, so that a symbolic link
// equals its target. A missing file has an empty canonical path; the test for that keeps two
// missing files from counting as the same.
bool samePath(const QString &a, const QString &b)
{
    if (UpperCase(a) == UpperCase(b))
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// A missing file reads as empty, which the registration takes as "no old entry".
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the file when its content differs; true when it was written.
bool writeIfChanged(const QString &path, const QByteArray &content)
{
    // The existence test is needed because a missing file also reads as empty and would equal
    // empty content.
    if (QFileInfo::exists(path) && readFile(path) == content)
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    RewriteFile(path, content);
    return true;
}

// The value of key in the [Desktop Entry] group of a desktop file's text.
QString desktopValue(const QString &text, const QString &key)
{
    // Other groups, such as those of desktop actions, can have an Exec key of their own; keys
    // count only while this is true.
    bool inEntry = false;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        // The first "=" splits the line, so a value may contain more of them: "Exec=env A=1 x"
        // gives "env A=1 x". A line without "=" or with nothing before it is skipped, and the
        // first matching key wins.
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

// The general escapes of desktop-file string values.
QString unescapeDesktopString(const QString &value)
{
    QString r;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            r += value[i];
            continue;
        }
        // Stepping over the escaped character here keeps it from being read again: two backslashes
        // and an "s" give one backslash and an "s", not a backslash and a blank.
        const QChar c = value[++i];
        r += c == u's' ? QChar(u' ') : c == u'n' ? QChar(u'\n') : c == u't' ? QChar(u'\t') : c == u'r' ? QChar(u'\r') : c;
    }
    return r;
}

// exec goes in as it stands, so it must already be quoted and escaped, as DesktopExecFor does. The
// two-argument arg() fills both places in one pass; chained calls would take a "%2" inside the
// program's path for the second place.
QByteArray desktopEntry(const QString &exec)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Quorvalen\n"
                                  "Icon=quorvalen\n"
                                  "Exec=%1\n"
                                  "MimeType=%2;\n"
                                  "Terminal=false\n"
                                  "Categories=Education;\n")
                       .arg(exec, CollectionMimeType);
    return text.toUtf8();
}

QByteArray mimePackage()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n"
                          "    <comment>Quorvalen</comment>\n"
                          "    <generic-icon name=\"quorvalen\"/>\n"
                          "    <glob pattern=\"*.kno\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n")
        .arg(CollectionMimeType)
        .toUtf8();
}

// mimeapps.list with the collection type's default application set to the
// desktop entry; every other line stays.
QByteArray mimeAppsWithDefault(const QByteArray &old)
{
    const QString section = QStringLiteral("[Default Applications]");
    const QString entry = CollectionMimeType + QStringLiteral("=quorvalen.desktop;");
    // Works on lines so that foreign entries survive unchanged. An existing line for the type is
    // replaced inside the default section; failing that, the entry goes right under the section's
    // header; without the section, both are appended.
    QStringList lines = QString::fromUtf8(old).split(u'\n');
    // The final newline yields an empty last element. It is dropped because the joins below add a
    // newline again; otherwise the text would grow by a blank line at each run and never compare
    // as unchanged.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    qsizetype sectionAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(u'[')) {
            // The next header ends the section, so a line for the same type in a later group is
            // left alone.
            if (sectionAt >= 0)
                break;
            if (line == section)
                sectionAt = i;
        } else if (sectionAt >= 0 && line.section(u'=', 0, 0).trimmed() == CollectionMimeType) {
            lines[i] = entry;
            return (lines.join(u'\n') + u'\n').toUtf8();
        }
    }
    if (sectionAt >= 0)
        lines.insert(sectionAt + 1, entry);
    else
        lines << section << entry;
    return (lines.join(u'\n') + u'\n').toUtf8();
}

// Tells the desktop that the types and applications changed, where its tools
// are installed.
void announceAssociations()
{
    // update-mime-database wants the mime folder itself, not the packages folder inside it where
    // the XML file lies.
    const struct {
        const char *tool;
        QString folder;
    } updates[] = {
        {"update-mime-database", XdgDataFolder() + QStringLiteral("/mime")},
        {"update-desktop-database", XdgDataFolder() + QStringLiteral("/applications")},
    };
    for (const auto &u : updates) {
        const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(u.tool));
        // The tools run detached and their outcome is not looked at; a tool that is not installed
        // is skipped.
        if (!tool.isEmpty())
            ShellLauncher().StartProgram(tool, {u.folder}, QString());
    }
}

} // namespace

bool TShellLauncher::OpenUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

// Detached, so the program can outlive this one; true says that it was started, not how it ended.
bool TShellLauncher::StartProgram(const QString &program, const QStringList &arguments, const QString &folder)
{
    return QProcess::startDetached(program, arguments, folder);
}

QString ShellErrorText(int result)
{
    switch (result) {
    case seFileNotFound: return QStringLiteral("The file does not exist");
    case seStartFailed: return QStringLiteral("The program could not be started");
    case seNoSuchVerb: return QStringLiteral("The desktop has no such action for this file");
    case seBadAddress: return QStringLiteral("This is not an address that can be opened");
    case seNoAddressProgram: return QStringLiteral("No program opens this address");
    case seNoFileProgram: return QStringLiteral("No program opens this file");
    // Also catches seRefused, which has no text of its own because the callers here do not report
    // it.
    default: return QStringLiteral("The desktop could not open it (code %1)").arg(result);
    }
}

void ShellErrorMsg(int result, const QString &file)
{
    SystemFailureMsg(ShellErrorText(result), file);
}

int ShellOpenURL(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return seBadAddress;
    if (ShellLauncher().OpenUrl(url))
        return seSuccess;
    // OpenUrl answers only yes or no, so the cause is worked out afterwards from the address and,
    // for a local file, from whether it exists.
    if (!url.isLocalFile())
        return seNoAddressProgram;
    return QFileInfo::exists(url.toLocalFile()) ? seNoFileProgram : seFileNotFound;
}

// Passing the returned pointer back in restores the former state, also when it is nullptr.
TShellLauncher *SetShellLauncher(TShellLauncher *launcher)
{
    TShellLauncher *old = installedLauncher;
    installedLauncher = launcher;
    return old;
}

TShellLauncher &ShellLauncher()
{
    return installedLauncher ? *installedLauncher : defaultLauncher;
}

// Goes from the cheap tests to the costly one: permissions, then the extension, and only then the
// first bytes of the file.
bool IsProgramFile(const QString &file)
{
    const QFileInfo info(file);
    // Folders must be ruled out before the permission test, since they normally carry execute bits
    // as well.
    if (!info.exists() || info.isDir())
        return false;
    if (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))
        return true;
    static const QStringList programSuffixes = {
        QStringLiteral("desktop"), QStringLiteral("sh"),  QStringLiteral("bash"),     QStringLiteral("zsh"),
        QStringLiteral("csh"),     QStringLiteral("ksh"), QStringLiteral("fish"),     QStringLiteral("py"),
        QStringLiteral("pl"),      QStringLiteral("rb"),  QStringLiteral("jar"),      QStringLiteral("run"),
        QStringLiteral("appimage"), QStringLiteral("exe"), QStringLiteral("com"),     QStringLiteral("bat"),
        QStringLiteral("cmd"),     QStringLiteral("msi"), QStringLiteral("scr"),      QStringLiteral("vbs"),
        QStringLiteral("ps1"),
    };
    if (programSuffixes.contains(info.suffix(), Qt::CaseInsensitive))
        return true;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = f.read(4);
    // The literal is split because "E" is a hex digit and would otherwise be read as part of the
    // \x7f escape. A file shorter than four bytes gives a shorter array and cannot equal the ELF
    // mark.
    return start.startsWith("#!") || start == "\x7f" "ELF" || start.startsWith("MZ");
}

int ShellExecuteVerb(const QString &file, const QString &Parameters, const QString &Folder, const QString &Verb,
                     int Show)
{
    return shellExecute(file, Parameters, Folder, Verb);
}

int ShellOpenFile(const QString &file)
{
    return ShellExecuteVerb(file, QString(), QString(), QStringLiteral("Open"), swRestore);
}

int ShellOpenWrittenFile(const QString &file)
{
    // Calls openTarget directly, not shellExecute, which would already have reported
    // seNoFileProgram as an error before it could become the friendlier box.
    const int result = openTarget(file, QString(), QString());
    if (result == seNoFileProgram)
        ShowInfo(QStringLiteral("The file has been written to:") + CRLF + QFileInfo(file).absoluteFilePath() + CRLF
                 + QStringLiteral("No program on this desktop opens it."));
    else if (result <= 32 && result != seRefused)
        ShellErrorMsg(result, file);
    return result;
}

int ShellEditFile(const QString &file)
{
    return ShellExecuteVerb(file, QString(), QString(), QStringLiteral("Edit"), swRestore);
}

// ---- Registration ----

QString XdgDataFolder()
{
    return dataFolder.isEmpty() ? UserDataFolder() : dataFolder;
}

void SetXdgDataFolder(const QString &folder)
{
    dataFolder = folder;
}

QString CollectionDesktopFile()
{
    return XdgDataFolder() + QStringLiteral("/applications/quorvalen.desktop");
}

QString CollectionMimeFile()
{
    return XdgDataFolder() + QStringLiteral("/mime/packages/quorvalen.xml");
}

QString MimeAppsFile()
{
    return XdgDataFolder() + QStringLiteral("/applications/mimeapps.list");
}

// Undoes DesktopExecFor in reverse order: first the string escapes, then the quoting, last the
// doubled percent signs. An empty value gives an empty program.
QString ProgramOfDesktopExec(const QString &exec)
{
    const QString s = unescapeDesktopString(exec).trimmed();
    QString program;
    if (s.startsWith(u'"')) {
        // Ends at the first quote that has no backslash before it, or at the end of the text when
        // the closing quote is missing.
        for (qsizetype i = 1; i < s.size() && s[i] != u'"'; ++i) {
            if (s[i] == u'\\' && i + 1 < s.size())
                ++i;
            program += s[i];
        }
    } else {
        program = s.section(u' ', 0, 0);
    }
    return program.replace(QLatin1String("%%"), QLatin1String("%"));
}

// Applies two layers of escaping. For /opt/a$b the loop puts a backslash before the "$" and the
// replacement below doubles that backslash; a backslash in the path itself ends up as four. A "%"
// is doubled because a single one starts a field code such as the %f added at the end.
QString DesktopExecFor(const QString &program)
{
    QString quoted;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
        if (c == u'%')
            quoted += u'%';
    }
    // Must follow the loop, since it also has to double the backslashes that the quoting has just
    // added.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return u'"' + quoted + QStringLiteral("\" %f");
}

QByteArray ProgramDesktopEntry()
{
    return desktopEntry(DesktopExecFor(programFile()));
}

void RegisterCollectionFileType()
{
    try {
        const QString desktopFile = CollectionDesktopFile();
        // The old command has to be read before the file is rewritten below.
        const QString oldExec = desktopValue(QString::fromUtf8(readFile(desktopFile)), QStringLiteral("Exec"));
        // The old value is kept character for character when the user declines, and also when it
        // already names this program.
        const QString exec =
            ConfirmDefaultProgramChange(ProgramOfDesktopExec(oldExec)) ? DesktopExecFor(programFile()) : oldExec;
        bool changed = writeIfChanged(CollectionMimeFile(), mimePackage());
        // The call stands to the left of "||" on purpose: the other way round, a change to the
        // first file would skip writing the next ones.
        changed = writeIfChanged(desktopFile, desktopEntry(exec)) || changed;
        changed = writeIfChanged(MimeAppsFile(), mimeAppsWithDefault(readFile(MimeAppsFile()))) || changed;
        if (changed)
            announceAssociations();
    } catch (const std::exception &) {
        // Without a writable data folder the type simply stays unregistered.
    }
}

// The order of the tests matters: the user is asked only when another, still existing program
// would lose the registration. An exception is reported and counts as "no", which leaves the old
// command in place.
bool ConfirmDefaultProgramChange(const QString &path)
{
    try {
        if (path.isEmpty())
            return true;
        const QString self = programFile();
        if (samePath(path, self))
            return false;
        if (!QFileInfo(path).isFile())
            return true;
        return AskYesNo(QStringLiteral("Do you want to change your default Quorvalen?") + CRLF +
                        QStringLiteral("   From: ") + path + CRLF + QStringLiteral("   To: ") + self + CRLF +
                        QStringLiteral("   Version: ") + Services().MainWindow().GetBuildString()) == mrYes;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error changing default Quorvalen path"), &e);
    }
    return false;
}

void OpenTextFileFromBrowser(const QString &folder)
{
    QString start = folder;
    QString file;
    GetFileFromBrowser(start, QStringLiteral("*.txt"), ftText, file);
    if (!file.isEmpty())
        ShellOpenWrittenFile(file);
}

QString GetTextFileName(const QString &folder)
{
    QString file;
    BrowseForRegistryFile(IncludeTrailingBackslash(folder), rtText, true, file);
    return file;
}
