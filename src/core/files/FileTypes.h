#pragma once
// What kind of file a file is: the format told by its first bytes (with the
// extension corrected to match), picture and common-document extensions, the
// size check before large files are taken into a registry, documents wrapped
// as OLE files, and the pictures of the about box and of the background.
#include <QByteArray>
#include <QString>
#include <cstdint>

// The format of a file by its first 30 bytes: "htm", "wav", "avi", "mpg",
// "jpg", "gif", "png" or "bmp"; empty when none is recognised. Shorter data
// count as padded with zero bytes.
QString SniffFormatOfBytes(const QByteArray &Head);

// Tells the format of an existing file from its first bytes and, when that
// differs from its extension (ignoring case), gives it the extension of the
// format: file then holds the new name. An existing file of the new name is
// never replaced: the file gets the first free name "<name>_2.<ext>",
// "<name>_3.<ext>" ... instead, which is reported. A file that cannot be read
// or whose format is not recognised keeps its name.
void SniffFileFormat(QString &file);

// GIF, JPEG, JPG, PNG, BMP, WMF, ICO, TIF or TIFF (any case, without dot).
bool IsImageExtension(const QString &ext);
// The file's extension is one of HLP ZIP RAR INI LOG TXT HTM HTML BMP JPG JPEG
// WAV MP3 MPEG MPG (any case); never for a file without extension.
bool IsCommonDocumentType(const QString &file);

// "Invalid image file: <file>", asking whether to preview it; Yes opens the
// file with the desktop.
void OfferImagePreview(const QString &file);
// True when the user declined to take in a large file: a file above Limit
// bytes, or an HTML page whose parts folder holds more than Limit bytes, is
// taken only when the user answers Yes.
bool RefuseLargeFile(const QString &file, int64_t Limit);
// An ".OLE" file is copied to destination. Other documents cannot be wrapped
// as OLE objects on this system: that is reported ("Cannot convert document to
// OLE object:") and nothing is written. True when destination was written.
bool ImportAsOLEFile(const QString &source, const QString &destination);

// The installed pictures: the about box's (kind 0) in bin/images/ of the
// program folder, and the open collection's background (kind 1) in the
// images folder of the collection.
enum TPictureKind : int { pkAbout = 0, pkBackground = 1 };
// The installed about picture; starts as bin/images/about.jpg of the program
// folder (set when first read).
QString AboutPictureFile();
// The installed background picture of the open collection; empty until one is
// installed.
QString BackgroundPictureFile();
void SetBackgroundPictureFile(const QString &file);
// Installs a picture: the about picture shrunk to fit 600 x 450 pixels, the
// background as it is. Earlier pictures of that kind (any extension) are
// deleted; a BMP picture is stored as JPEG, others keep their format with the
// extension upper-cased. The about box or the background shows the new
// picture. True when it was installed.
bool InstallPicture(const QString &file, int Kind);
// Lets the user pick a picture in the collection's image folder and installs
// it. Without a choice, "Clear the picture?": Yes deletes the current picture
// and empties file. True when file changed.
bool ChoosePicture(QString &file, int Kind);
