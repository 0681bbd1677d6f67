#include "registries/media/ImportSources.h"

#include "core/files/Files.h"

#include <QFileInfo>

namespace {

// The canonical folders of the open scopes.
QStringList &sourceFolders()
{
    static QStringList folders;
    return folders;
}

} // namespace

TImportSources::TImportSources(const QStringList &folders)
{
    QStringList &open = sourceFolders();
    FPrevious = open.size();
    for (const QString &folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty() && QFileInfo(canonical).isDir())
            open << canonical;
    }
}

TImportSources::~TImportSources()
{
    sourceFolders().resize(FPrevious);
}

bool TImportSources::Allows(const QString &file)
{
    const QString canonical = QFileInfo(file).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    for (const QString &folder : sourceFolders()) {
        const QString inside = folder.endsWith(u'/') ? folder : folder + u'/';
        if (canonical.startsWith(inside))
            return true;
    }
    return false;
}

QString TImportSources::SourceCollectionFolder(const QString &path)
{
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    if (folder.isEmpty())
        return QString();
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || canonical == QLatin1String("/") || !QFileInfo(canonical).isDir())
        return QString();
    const QFileInfo header(ResolvePathCase(canonical + QStringLiteral(".kno")));
    return header.isFile() && header.canonicalPath() == QFileInfo(canonical).path() ? canonical : QString();
}
