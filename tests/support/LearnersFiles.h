#pragma once
// Files as a learner keeps them in a folder of their own, for the tests that
// show that imports and pictures leave them as they are: a snapshot of a
// folder, a damaged PNG picture and a documentation folder of pages that link
// each other.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QtEndian>

// The files of a folder (hidden ones too), by name, each as its name, its
// size and a digest of its bytes.
inline QStringList FolderFiles(const QString &folder)
{
    QStringList files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile f(folder + u'/' + name);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        files << name + u' ' + QString::number(bytes.size()) + u' '
                     + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    return files;
}

// A PNG picture of one colour whose last data bytes and data checksum are
// lost: it decodes only in part.
inline QByteArray DamagedPNG(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const qsizetype data = bytes.indexOf("IDAT");
    if (data < 4)
        return QByteArray();
    const qsizetype end = data + 4 + qFromBigEndian<quint32>(bytes.constData() + data - 4);
    for (qsizetype i = end - 6; i < end + 4; ++i)
        bytes[i] = char(bytes[i] ^ 0x5A);
    return bytes;
}

// A documentation folder "Docs" below parent, as a learner keeps one: pages
// that link each other and the picture that the index shows (a JPEG named
// .jpeg), a PNG picture named .jpg and a plain text page. Its path.
inline QString MakeLearnersDocs(const QString &parent)
{
    const QString top = parent + QStringLiteral("/Docs");
    QDir().mkpath(top);
    auto write = [&top](const char *name, const QByteArray &text) {
        QFile f(top + u'/' + QLatin1String(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
    };
    write("index.html", "<!DOCTYPE html>\n<html><head><title>Guide</title></head><body>\n"
                        "<a href=\"intro.html\">Introduction</a>\n<a href=\"usage.html\">Usage</a>\n"
                        "<img src=\"photo.jpeg\" alt=\"Photo\">\n</body></html>\n");
    write("intro.html", "<html><body><h1>Introduction</h1>\n<a href=\"index.html\">Contents</a>\n"
                        "<a href=\"usage.html\">Next</a></body></html>\n");
    write("usage.html", "<html><body><h1>Usage</h1>\n<a href=\"intro.html\">Back</a></body></html>\n");
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.save(top + QStringLiteral("/photo.jpeg"), "JPEG");
    image.save(top + QStringLiteral("/scan.jpg"), "PNG");
    write("notes.txt", "Plain notes about the guide");
    return top;
}
