#pragma once
// What kind of file a file is: the format told by its first bytes (with the
// extension of the program's own files corrected to match, and the name that
// the collection's copy of a learner's file takes), picture and
// common-document extensions, the size check before large files are taken
// into a registry, documents wrapped as OLE files, and the pictures of the
// about box and of the background.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class QTemporaryDir;

// The format of a file by its first 30 bytes: "htm", "wav", "avi", "mpg",
// "jpg", "gif", "png" or "bmp"; empty when none is recognised. Shorter data
// count as padded with zero bytes.
QString SniffFormatOfBytes(const QByteArray &Head);

// The format of an existing file by its first bytes (SniffFormatOfBytes); empty
// when the file is missing, cannot be read or shows no known format.
QString SniffFormatOfFile(const QString &file);

// The name of the collection's copy of a file called name whose content is of
// this format (SniffFormatOfBytes): name itself when the format is unknown or is
// the one its extension names (case ignored; ".html" names htm and ".jpeg"
// jpg), else name with the format's extension in place of its own (or added,
// when it has none).
QString RecognisedFileName(const QString &name, const QString &format);

// A new empty folder below folder (the system's temporary folder when empty)
// for the collection's copies of a learner's files: it goes, with what it
// holds, when the object goes. Null when it cannot be made.
std::unique_ptr<QTemporaryDir> NewCopyFolder(const QString &folder);

// A learner's file as the collection takes it in, read by its content and
// never renamed or changed: File() is the file itself when its name already
// fits its content (RecognisedFileName), else a copy under the recognised name
// (an HTML page with its parts folder) in a NewCopyFolder below folder. The
// copy goes with the object; a copy that cannot be made leaves File() at the
// file itself.
class TRecognisedFile {
public:
    TRecognisedFile(const QString &file, const QString &folder);
    ~TRecognisedFile();
    TRecognisedFile(const TRecognisedFile &) = delete;
    TRecognisedFile &operator=(const TRecognisedFile &) = delete;
    const QString &File() const { return FFile; }

private:
    QString FFile;
    std::unique_ptr<QTemporaryDir> FStage; // the folder of the copy
};

// For a file of the program's own (a download, a member file in the file
// space; a learner's file goes through TRecognisedFile): tells the format of
// an existing file from its first bytes and, when that differs from its
// extension (ignoring case), gives it the extension of the format: file then
// holds the new name. An existing file of the new name is never replaced: the
// file gets the first free name "<name>_2.<ext>", "<name>_3.<ext>" ...
// instead, which is reported. A file that cannot be read or whose format is
// not recognised keeps its name.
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
// (unless it is one that came with the program) and empties file. True when
// file changed.
bool ChoosePicture(QString &file, int Kind);
