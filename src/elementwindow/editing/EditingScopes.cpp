/*
 * Finds the files that a component text names and asks the user before they are read; the list
 * from MemberFilesOfText is in the form AllowMemberFiles takes.
 */
#include "elementwindow/editing/EditingScopes.h"

#include "core/Messages.h"

#include <QRegularExpression>

QStringList MemberFilesOfText(const QString &Text)
{
    // MultilineOption makes ^ and $ work per line. "File" must stand right before the equals sign,
    // so "SoundFile = a.mp3" yields "a.mp3" while a key such as FileName is passed over.
    static const QRegularExpression fileKey(QStringLiteral("^\\s*[A-Za-z]*File\\s*=(.*)$"),
                                            QRegularExpression::MultilineOption
                                                | QRegularExpression::CaseInsensitiveOption);
    QStringList files;
    for (auto it = fileKey.globalMatch(Text); it.hasNext();) {
        const QString value = it.next().captured(1).trimmed();
        if (!value.isEmpty() && !files.contains(value))
            files << value;
    }
    return files;
}

bool AllowMemberFiles(const QStringList &Files)
{
    if (Files.isEmpty())
        return true;
    constexpr int shown = 20;
    QString list = Files.mid(0, shown).join(QStringLiteral("\r\n"));
    // With 23 files the list shows 20 and ends in "... (3 more)".
    if (Files.size() > shown)
        list += QStringLiteral("\r\n... (") + QString::number(Files.size() - shown) + QStringLiteral(" more)");
    return AskYesNoDefaultNo(QStringLiteral("The components name these files, which will be copied into the "
                                            "collection:\r\n")
                             + list + QStringLiteral("\r\n\r\nRead the files?"))
           == mrYes;
}
