/*
 * Keeps the list of recent collections in the settings and turns its entries into menu captions
 * and back. Changes read the whole list, rebuild it in memory and write it anew, so the numbering
 * has no gaps afterwards. PickListItemCaption and the two functions that read a caption share one
 * layout and must change together.
 */
#include "mainwindow/PickList.h"

#include "core/files/Files.h"
#include "core/text/StrUtils.h"
#include "platform/AsciiCase.h"
#include "platform/IniFile.h"

namespace {

const QString Section = QStringLiteral("Systems");

QString key(int n)
{
    return QStringLiteral("System") + QString::number(n);
}

// Erasing the section first keeps old high-numbered keys from surviving a shorter list. Entries
// beyond PickListSize are dropped here, so callers may pass more.
void writeList(TCustomIniFile &ini, const QStringList &entries)
{
    ini.EraseSection(Section);
    for (int i = 0; i < entries.size() && i < PickListSize; ++i)
        ini.WriteString(Section, key(i + 1), entries[i]);
}

} // namespace

QStringList ReadPickList(const TCustomIniFile &ini)
{
    QStringList entries;
    for (int n = 1; n <= PickListSize; ++n)
        entries << ini.ReadString(Section, key(n), QString());
    return entries;
}

QString LastOpenDatabaseName(const TCustomIniFile &ini)
{
    return ini.ReadString(Section, key(1), QString());
}

void AddToPickList(TCustomIniFile &ini, const QString &path)
{
    const QString entry = RemoveExt(path);
    QStringList entries{entry};
    // Adding "/k/b" to "/k/a", "/k/B", "/k/c" gives "/k/b", "/k/a", "/k/c".
    for (const QString &old : ReadPickList(ini))
        if (!old.isEmpty() && !SameTextAscii(old, entry))
            entries << old;
    writeList(ini, entries);
}

void DropFirstPickListEntry(TCustomIniFile &ini)
{
    QStringList entries;
    const QStringList old = ReadPickList(ini);
    for (int i = 1; i < old.size(); ++i)
        if (!old[i].isEmpty())
            entries << old[i];
    writeList(ini, entries);
}

QString PickListCaption(const QString &path)
{
    // A long folder is cut at its end only: its leading "/" stays.
    return ShortenString(FileNameNoExt(path), 45) + QStringLiteral("  [")
           + ShortenStringTo(ExcludeTrailingBackslash(SplitDirectoryPath(path)), 33, false) + QStringLiteral("]");
}

QString PickListItemCaption(int n, const QString &path)
{
    // Both forms are four characters long, which the parsing below relies on. Items 10 and 11
    // share the second form, so both read back as 10.
    const QString prefix = n <= 9 ? QStringLiteral(" &") + QString::number(n) + u' ' : QStringLiteral("1&0 ");
    // An "&" of the name or folder shows as itself, not as a shortcut mark.
    return prefix + PickListCaption(path).replace(u'&', QStringLiteral("&&"));
}

int PickListItemNumber(const QString &caption)
{
    QString prefix = caption.left(4);
    prefix.remove(u'&');
    prefix.remove(u' ');
    bool ok = false;
    const int n = prefix.toInt(&ok);
    return ok ? n : 0;
}

QString PickListItemPath(const QString &caption)
{
    const QString rest = caption.mid(4).replace(QStringLiteral("&&"), QStringLiteral("&"));
    // The last mark is taken because the name itself may contain two blanks and a bracket.
    const qsizetype open = rest.lastIndexOf(QStringLiteral("  ["));
    if (open < 0 || !rest.endsWith(u']'))
        return QString();
    const QString name = rest.left(open);
    // Skips the three-character mark and leaves out the closing bracket: in "ab  [/x]", 8 long
    // with the mark at 2, it takes 2 characters from 5, "/x".
    const QString folder = rest.mid(open + 3, rest.size() - open - 4);
    return folder == QLatin1String("/") ? u'/' + name : folder + u'/' + name;
}
