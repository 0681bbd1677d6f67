/*
 * Replaces a whole file through QSaveFile: the byte-array overload wraps its content in a writer
 * for the callback overload, which runs it on a temporary file and commits.
 */
#include "platform/SafeWrite.h"

#include "platform/Exceptions.h"

#include <QFileInfo>
#include <QSaveFile>

void WriteAll(QIODevice &dev, const QByteArray &data)
{
    if (dev.write(data) != data.size())
        throw EWriteError(QStringLiteral("Error writing file: %1").arg(dev.errorString()));
}

void RewriteFile(const QString &path, const std::function<void(QIODevice &)> &writer)
{
    const QFileInfo info(path);
    const bool exists = info.exists();
    // Renaming over a file needs write permission on the folder, not on the file, so without this
    // test a read-only file would be replaced.
    if (exists && !(info.permissions() & QFileDevice::WriteOwner))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". Access is denied").arg(path));
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()));
    if (exists)
        f.setPermissions(info.permissions());
    writer(f); // an exception here leaves the old file alone; QSaveFile discards the temporary file
    // A writer may ignore what write() returns; the device's error still shows the failure here.
    if (f.error() != QFileDevice::NoError)
        throw EWriteError(QStringLiteral("Error writing file \"%1\". %2").arg(path, f.errorString()));
    if (!f.commit())
        throw EWriteError(QStringLiteral("Error writing file \"%1\". %2").arg(path, f.errorString()));
}

void RewriteFile(const QString &path, const QByteArray &content)
{
    RewriteFile(path, [&content](QIODevice &dev) { WriteAll(dev, content); });
}
