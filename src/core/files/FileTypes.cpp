/*
 * Recognises a file's format from its first bytes, gives it a matching extension, vets files by
 * type and size, and installs the about and background pictures. SniffFormatOfBytes makes the
 * decision; TRecognisedFile applies it to a temporary copy, while SniffFileFormat renames the file
 * itself. The installed picture paths are held in two file-wide variables, which InstallPicture
 * sets after a successful copy and ChoosePicture clears. Most failures come back as false, null or
 * an unchanged name.
 */
#include "core/files/FileTypes.h"

#include "core/text/DateText.h"
#include "core/files/FileCopy.h"
#include "core/files/FileKinds.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/text/StrUtils.h"
#include "platform/Exceptions.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Bytes read by the format test.
constexpr int SniffLength = 30;

// Empty until a picture is installed; AboutPictureFile then falls back to the shipped picture,
// while the background has no fallback.
QString gAboutPictureFile;
QString gBackgroundPictureFile;

// The first free name "<base>_<n>.<ext>" from n = 2.
QString FreeNumberedName(const QString &base, const QString &ext)
{
    // exists() follows links and reports false for one whose target is gone, so links are tested
    // separately. With photo_2.jpg taken, the result is photo_3.jpg.
    for (int n = 2;; ++n) {
        const QString name = base + u'_' + QString::number(n) + u'.' + ext;
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

} // namespace

QString SniffFormatOfBytes(const QByteArray &Head)
{
    // Exactly 30 bytes are examined: longer input is cut, shorter input padded with zeros. Latin-1
    // turns each byte into one character, so the positions below stand for byte offsets plus one,
    // and upper-casing lets "<html>" and "Exif" match.
    QByteArray bytes = Head.left(SniffLength);
    bytes.append(QByteArray(SniffLength - bytes.size(), '\0'));
    const QString s = UpperCase(QString::fromLatin1(bytes));
    // 1-based position of the first occurrence; 0 when absent
    auto pos = [&s](const char *text) { return s.indexOf(QLatin1String(text)) + 1; };

    // The tests run in order and a later match overrides an earlier one; an empty result means the
    // format is unknown.
    QString format;
    const qsizetype html = pos("HTML");
    if (html >= 1 && html <= 14)
        format = QStringLiteral("htm");
    if (html == 2)
        format = QStringLiteral("htm");
    if (s.startsWith(QLatin1String("<!DOC")))
        format = QStringLiteral("htm");
    // Four bytes of size follow the RIFF tag, then the form type, so "WAVE" or "AVI" is expected
    // at position 9 (4 + 4 + 1). Other forms keep mpg.
    if (s.startsWith(QLatin1String("RIFF"))) {
        format = QStringLiteral("mpg");
        if (pos("WAVE") == 9)
            format = QStringLiteral("wav");
        if (pos("AVI") == 9)
            format = QStringLiteral("avi");
    }
    // The JPEG start marker and segment header take six bytes, which puts the identifier at
    // position 7.
    if (pos("JFIF") == 7)
        format = QStringLiteral("jpg");
    if (pos("EXIF") == 7)
        format = QStringLiteral("jpg");
    if (pos("GIF") == 1)
        format = QStringLiteral("gif");
    if (pos("PNG") == 2)
        format = QStringLiteral("png");
    if (pos("BM") == 1)
        format = QStringLiteral("bmp");
    return format;
}

QString SniffFormatOfFile(const QString &file)
{
    if (!FileExistsFast(file))
        return QString();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return SniffFormatOfBytes(f.read(SniffLength));
}

// Works on the name alone and touches no file: "scan.txt" with format "jpg" gives "scan.jpg",
// while "scan.JPEG" stays as it is.
QString RecognisedFileName(const QString &name, const QString &format)
{
    if (format.isEmpty())
        return name;
    const QString ext = UpperCase(ExtractExtNoDot(name));
    const QString upper = UpperCase(format);
    // ".jpeg" and ".html" are other spellings of the formats jpg and htm
    if (ext == upper || (ext == QLatin1String("JPEG") && upper == QLatin1String("JPG"))
        || (ext == QLatin1String("HTML") && upper == QLatin1String("HTM")))
        return name;
    return RemoveExt(name) + u'.' + format;
}

std::unique_ptr<QTemporaryDir> NewCopyFolder(const QString &folder)
{
    const QString base = folder.isEmpty() ? QDir::tempPath() : folder;
    if (!ForceFolderPath(base))
        return nullptr;
    // Qt replaces the X's to make the name unique, and the returned object deletes the folder with
    // its contents when it is destroyed. Null tells the caller that no folder could be made.
    auto stage = std::make_unique<QTemporaryDir>(base + QStringLiteral("/import-XXXXXX"));
    return stage->isValid() ? std::move(stage) : nullptr;
}

// The original is neither renamed nor changed. FFile names it until a copy with the right
// extension has succeeded; if copying fails, the local stage removes its folder on the way out.
TRecognisedFile::TRecognisedFile(const QString &file, const QString &folder) : FFile(file)
{
    const QString format = SniffFormatOfFile(file);
    const QString name = RecognisedFileName(LastPathPart(file), format);
    if (name == LastPathPart(file))
        return;
    auto stage = NewCopyFolder(folder);
    if (!stage)
        return;
    const QString copy = stage->filePath(name);
    // A page keeps its parts folder beside it, as the learner's page does.
    if (format == QLatin1String("htm") ? CopyHTMLFile(file, copy) : CopyFileChecked(file, copy)) {
        FFile = copy;
        FStage = std::move(stage);
    }
}

// Destroying FStage removes the copy, so a path to that copy must not be used after this object is
// gone.
TRecognisedFile::~TRecognisedFile() = default;

void SniffFileFormat(QString &file)
{
    try {
        const QString format = SniffFormatOfFile(file);
        // Compares exactly, unlike RecognisedFileName: a ".jpeg" file holding jpg data goes on to
        // be renamed to ".jpg".
        if (format.isEmpty() || UpperCase(format) == UpperCase(ExtractExtNoDot(file)))
            return;

        const QString base = RemoveExt(file);
        QString target = base + u'.' + format;
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            const QString taken = target;
            target = FreeNumberedName(base, format);
            InfoMsg(QStringLiteral("The file ") + file + QStringLiteral(" holds a ") + UpperCase(format)
                    + QStringLiteral(" file, but ") + taken + QStringLiteral(" already exists") + CRLF
                    + QStringLiteral("New name: ") + target);
        }
        // A rename never replaces an existing file; across file systems the
        // file is copied and the original deleted only after the copy.
        if (QFile::rename(file, target)) {
            // The caller's path changes only once the target exists, so when both rename and copy
            // fail it still names the old file.
            file = target;
        } else if (CopyFileChecked(file, target)) {
            DeleteFileSafe(file);
            file = target;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine file format: ") + file, &e);
    }
}

bool IsImageExtension(const QString &ext)
{
    static const QString Images[] = {
        QStringLiteral("GIF"), QStringLiteral("JPEG"), QStringLiteral("JPG"), QStringLiteral("PNG"),  QStringLiteral("BMP"),
        QStringLiteral("WMF"), QStringLiteral("ICO"),  QStringLiteral("TIF"), QStringLiteral("TIFF"),
    };
    // The list has no dots, so ext must come without one.
    const QString upper = UpperCase(ext);
    for (const QString &image : Images)
        if (upper == image)
            return true;
    return false;
}

bool IsCommonDocumentType(const QString &file)
{
    const QString ext = ExtractExtNoDot(file);
    if (ext.isEmpty())
        return false;
    // Colons on both sides force a match on a whole entry: "HT" is not found within "HTM".
    return QStringLiteral(":HLP:ZIP:RAR:INI:LOG:TXT:HTM:HTML:BMP:JPG:JPEG:WAV:MP3:MPEG:MPG:")
        .contains(u':' + UpperCase(ext) + u':');
}

void OfferImagePreview(const QString &file)
{
    if (AskYesNoCancel(QStringLiteral("Invalid image file: ") + file + CRLF + QStringLiteral("Do you want to preview?"))
        == mrYes)
        ShellOpenFile(file);
}

bool RefuseLargeFile(const QString &file, int64_t Limit)
{
    const int64_t size = GetFileSize(file);
    // True means the user declined, so callers stop on true. A size equal to Limit passes without
    // a question.
    if (size > Limit)
        return AskYesNo(QStringLiteral("Warning! File size is ") + FormatByteSize(double(size)) + CRLF
                        + QStringLiteral("Continue?") + CRLF + QStringLiteral("Filename: ") + file)
               != mrYes;
    // Page and parts are measured separately, not added: 800 and 900 bytes under a Limit of 1000
    // raise no question. Searching for ".HTM" also takes in ".html".
    if (IndexOfText(QStringLiteral(".HTM"), file) >= 0 && HTMLFilesFolderExists(file)) {
        const QString folder = HTMLFilesFolder(file);
        const int64_t parts = FolderTreeSize(folder);
        if (parts > Limit)
            return AskYesNo(QStringLiteral("Warning! Associated HTML files size is ") + FormatByteSize(double(parts))
                            + CRLF + QStringLiteral("Continue?") + CRLF + QStringLiteral("Directory: ") + folder)
                   != mrYes;
    }
    return false;
}

bool ImportAsOLEFile(const QString &source, const QString &destination)
{
    try {
        if (UpperCase(ExtractExtNoDot(source)) == QStringLiteral("OLE"))
            return CopyFileChecked(source, destination);
        // Thrown to reach the handler below, which reports it and returns false; only a file that
        // already has the OLE extension is imported, by plain copy.
        throw Exception(QStringLiteral("Documents cannot be embedded as OLE objects on this system"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot convert document to OLE object:") + CRLF + source, &e);
        return false;
    }
}

// ---- Installed pictures ----

QString AboutPictureFile()
{
    return gAboutPictureFile.isEmpty() ? ReadablePath(QStringLiteral("bin/images/about.jpg")) : gAboutPictureFile;
}

QString BackgroundPictureFile()
{
    return gBackgroundPictureFile;
}

void SetBackgroundPictureFile(const QString &file)
{
    gBackgroundPictureFile = file;
}

bool InstallPicture(const QString &file, int Kind)
{
    try {
        // Lives until the function returns, because source may point into it up to the final copy.
        QTemporaryDir staging;
        if (!staging.isValid())
            throw EFCreateError(QStringLiteral("Cannot create a temporary folder"));
        QString source = file;
        QString folder;
        QString base;
        if (Kind == pkAbout) {
            const QString compressed = staging.path() + QStringLiteral("/about.jpg");
            int maxKB = 0, maxHeight = 450, maxWidth = 600;
            // A failed compression is no error: source stays the original file and is installed as
            // it is.
            if (Services().Media().CompressPicture(file, compressed, maxKB, maxHeight, maxWidth)
                && QFileInfo::exists(compressed))
                source = compressed;
            folder = ProgramPath(QStringLiteral("bin/images"));
            base = QStringLiteral("about");
        } else {
            if (!Services().Collection().Opened())
                throw Exception(QStringLiteral("No collection is open"));
            folder = Services().Collection().DatabasePath() + QStringLiteral("/images");
            base = QStringLiteral("background");
        }
        if (!ForceFolderPath(folder))
            return false;
        // The picture may be the one installed now, which is about to go.
        if (SameFolder(SplitDirectoryPath(source), folder)
            && FileNameNoExt(source).compare(base, Qt::CaseInsensitive) == 0) {
            // This copy must succeed before the deletion below: with background.png chosen from
            // the install folder, the mask "background.*" would remove the source itself.
            const QString kept = staging.path() + u'/' + LastPathPart(source);
            if (!CopyFileChecked(source, kept))
                return false;
            source = kept;
        }
        const QString target = folder + u'/' + base;
        // Covers every extension, since the new picture may have a different one: an old about.PNG
        // would otherwise stay beside about.JPG. The previous picture is gone from here on.
        DeleteFilesByMask(target + QStringLiteral(".*"));

        const QString ext = UpperCase(ExtractExtNoDot(source));
        QString installed;
        bool ok;
        // Bitmaps are converted to JPG; other files are copied with the extension upper-cased, so
        // "sunset.png" is installed as "background.PNG".
        if (ext == QStringLiteral("BMP")) {
            installed = target + QStringLiteral(".JPG");
            ok = Services().Media().ConvertImageFormat(source, installed);
        } else {
            installed = target + u'.' + ext;
            ok = CopyFileChecked(source, installed);
        }
        if (!ok || !QFileInfo::exists(installed))
            return false;
        // Recorded before the main window is told, so that a request for the picture path during
        // that call gets the new one.
        if (Kind == pkAbout)
            gAboutPictureFile = installed;
        else
            gBackgroundPictureFile = installed;
        Services().MainWindow().PictureInstalled(Kind, installed);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot install picture: ") + file, &e);
        return false;
    }
}

bool ChoosePicture(QString &file, int Kind)
{
    // The browser starts in the remembered picture folder and remembers the
    // folder of the choice.
    QString choice;
    BrowseForRegistryFile(QString(), rtImage, true, choice);
    if (!choice.isEmpty()) {
        file = choice;
        InstallPicture(choice, Kind);
        return true;
    }
    // Reached when the browser gave no file. Any answer but Yes leaves file and the installed
    // picture alone.
    if (AskYesNoCancel(QStringLiteral("Clear the picture?")) != mrYes)
        return false;
    // A picture that came with the program stays: the program never changes
    // its own shipped files.
    if (!file.isEmpty() && !IsShippedFile(file))
        DeleteFileSafe(file);
    // Compared before file is cleared below, because a stored path is reset only if it names this
    // same picture.
    if (Kind == pkAbout && file == gAboutPictureFile)
        gAboutPictureFile.clear();
    if (Kind == pkBackground && file == gBackgroundPictureFile)
        gBackgroundPictureFile.clear();
    file.clear();
    return true;
}
