#pragma once
// The pictures that Qt cannot read or write go through GraphicsMagick: WMF
// files are read, GIF files written, and damaged PNG files read as far as
// their data goes.
#include <QImage>
#include <QString>

bool MagickReadPicture(const QString &FileName, QImage &Picture, QString &error);
bool MagickWriteGIF(const QImage &Picture, const QString &FileName, QString &error);
