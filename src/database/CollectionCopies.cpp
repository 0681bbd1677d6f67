#include "database/CollectionCopies.h"

#include "database/elements/DataRecord.h"

#include <QFile>
#include <QStringList>

namespace {

QStringList &copies()
{
    static QStringList files;
    return files;
}

} // namespace

void DeleteWhenCollectionCloses(const QString &file)
{
    if (!copies().contains(file))
        copies().append(file);
}

void DeleteCollectionCopies()
{
    for (const QString &file : std::as_const(copies()))
        QFile::remove(file);
    copies().clear();
}

bool ClearStoredPassword(const QString &knoFile)
{
    QFile file(knoFile);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray header = file.read(DataRecordSize);
    if (header.isEmpty())
        return false;
    TDataRecord record;
    record.Read(header);
    record.SetStoredPassword(QByteArray());
    // Only the bytes that were read go back: a shorter header (an older
    // format) keeps its length.
    const QByteArray bytes = record.Write().left(header.size());
    return file.seek(0) && file.write(bytes) == bytes.size() && file.flush();
}
