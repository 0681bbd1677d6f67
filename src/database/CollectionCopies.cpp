/*
 * Keeps a process-wide list of files to delete when the collection closes, and writes copies of a
 * collection file with the stored password cleared. The two halves are independent: the copy
 * function does not add its target to the list, so a caller that wants the copy deleted names it
 * to the list as well. TDatabase::CloseDatabase empties the list, but only for the process-wide
 * collection.
 */
#include "database/CollectionCopies.h"

#include "core/Messages.h"
#include "database/elements/DataRecord.h"
#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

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

bool CopyCollectionWithoutPassword(const QString &knoFile, const QString &target)
{
    try {
        // No TFileStream here: its shared lock would be refused by the
        // collection's own exclusive one.
        QFile file(knoFile);
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(knoFile, file.errorString()));
        QByteArray bytes = file.readAll();
        // readAll returns what it got even when reading fails part way, so the error state is
        // asked separately; otherwise a truncated copy would be written.
        if (file.error() != QFileDevice::NoError)
            throw EReadError(QStringLiteral("Cannot read file \"%1\"").arg(knoFile));
        if (bytes.isEmpty())
            throw EReadError(QStringLiteral("The collection file \"%1\" is empty").arg(knoFile));
        TDataRecord record;
        record.Read(bytes.left(DataRecordSize));
        record.SetStoredPassword(QByteArray());
        // Only the header bytes that were read change: a shorter header (an
        // older format) keeps its length.
        const int headerSize = int(std::min<qsizetype>(bytes.size(), DataRecordSize));
        bytes.replace(0, headerSize, record.Write().left(headerSize));
        RewriteFile(target, bytes);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot copy ") + knoFile + QStringLiteral(" to ") + target, &e);
        return false;
    }
}
