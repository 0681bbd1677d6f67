#include "registries/media/ImportSources.h"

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
