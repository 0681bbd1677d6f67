#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString &folderValue()
{
    static QString folder = [] {
        const QFileInfo exe(QStringLiteral("/proc/self/exe"));
        const QString target = exe.symLinkTarget();
        return target.isEmpty() ? QDir::currentPath() : QFileInfo(target).absolutePath();
    }();
    return folder;
}
} // namespace

QString ProgramFolder()
{
    return folderValue();
}

void SetProgramFolder(const QString &folder)
{
    QString f = QDir::cleanPath(folder);
    while (f.size() > 1 && f.endsWith(u'/'))
        f.chop(1);
    folderValue() = f;
}

QString ProgramPath(const QString &relative)
{
    return folderValue() + u'/' + relative;
}
