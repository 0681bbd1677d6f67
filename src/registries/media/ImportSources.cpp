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
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || canonical == QLatin1String("/") || !QFileInfo(canonical).isDir())
        return QString();
    // The collection file lies beside the folder as the text names it.
    const QFileInfo header(ResolvePathCase(folder + QStringLiteral(".kno")));
    if (!header.isFile())
        return QString();
    // A folder that is no link is the collection's; one reached through a
    // link (the collection's files moved elsewhere) must lead to a
    // collection's folder, not to any folder that a link beside a collection
    // file leads to.
    if (header.canonicalPath() == QFileInfo(canonical).path()
        && QFileInfo(header.canonicalFilePath()).completeBaseName().compare(QFileInfo(canonical).fileName(),
                                                                           Qt::CaseInsensitive)
               == 0)
        return canonical;
    return QFileInfo(canonical + QStringLiteral("/info/ElementInfo.dat")).isFile() ? canonical : QString();
}
