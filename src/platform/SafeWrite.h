#pragma once
// Whole-file rewrites: the new content goes to a temporary file in the same
// folder, is flushed to disk and renamed over the old file, so that a failed
// write leaves the old file whole. A read-only file (owner-write bit clear) is
// refused as it would be by a direct write.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

// Throws EFCreateError when the file cannot be created or is read-only, and
// EWriteError when writing or committing fails. Whatever the writer throws
// propagates after the temporary file has been removed.
void RewriteFile(const QString &path, const std::function<void(QIODevice &)> &writer);
void RewriteFile(const QString &path, const QByteArray &content);

// Writes all of data or throws EWriteError.
void WriteAll(QIODevice &dev, const QByteArray &data);
