/*
 * Builds the names of downloaded pictures from one shared prefix and finds them again by that
 * prefix plus a wildcard, so naming and clearing have to go on using the same helper.
 */
#include "exchange/web/ImageDownloadFiles.h"

#include "core/files/Files.h"
#include "database/Database.h"

#include <QStringList>

namespace {

QString prefix(int ElementNo)
{
    TDatabase *db = Database();
    return (db ? db->GetTempPath() : QString()) + QStringLiteral("/ImageDownload-El") + QString::number(ElementNo)
           + QStringLiteral("-");
}

} // namespace

QString ImageDownloadFileName(int ElementNo, int CompNo, bool Thumb, int Item, const QString &Extension)
{
    QString name = prefix(ElementNo) + QStringLiteral("Comp") + QString::number(CompNo)
                   + (Thumb ? QStringLiteral("-Thumb-") : QStringLiteral("-Full-")) + QString::number(Item);
    if (!Extension.isEmpty())
        name += QLatin1Char('.') + Extension;
    return name;
}

bool ClearImageDownloadFiles(int ElementNo)
{
    if (ElementNo <= 0 || !Database())
        return true;
    QStringList files;
    if (CountFiles(prefix(ElementNo) + QStringLiteral("*"), &files) == 0)
        return true;
    bool all = true;
    // DeleteFileSafe stands before && so that a file that stays does not keep the later ones from
    // being tried.
    for (const QString &file : files)
        all = DeleteFileSafe(file) && all;
    return all;
}
