/*
 * Copies and moves files, shows the progress of long copies with a way to cancel, and asks before
 * a file is replaced. A copy goes from CopyLargeFileChecked, which may open a progress window, to
 * CopyFileChecked, which settles the destination name and handles empty files, then through
 * CopyFileExt to copyContents, which moves the bytes. The window is not passed along: it travels
 * in the shared runningProgress pointer, set before the copy and put back after it. The internal
 * helpers report failure by throwing; the public copy and move functions turn that into a message
 * and false. Asking about replacement is a separate step, which the copy functions do not do
 * themselves.
 */
#include "core/files/FileCopy.h"

#include "core/dialogs/ProgressBox.h"

#include "core/text/DateText.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/text/StrUtils.h"
#include "platform/FileStream.h"
#include "platform/Rounding.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Not owned: whoever sets it keeps the object alive until the former pointer is back. Null means
// that copies run without reports and cannot be cancelled.
TCopyProgress *runningProgress = nullptr;
// Sets the read size and also when progress shows: CopyLargeFileChecked opens a window only above
// twice this size.
int64_t blockSize = CopyBlockSize;

TCopyProgressMaker &progressMaker()
{
    static TCopyProgressMaker maker;
    return maker;
}

// The result is a temporary, so a pointer from constData() may be used only within the same
// expression, as the calls to stat and rename do.
QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Both names lead to the same file (links followed): same device and inode.
bool sameFile(const QString &a, const QString &b)
{
    // A failed stat gives false, so a target that does not exist yet counts as a different file.
    struct stat sa {}, sb {};
    return ::stat(encoded(a).constData(), &sa) == 0 && ::stat(encoded(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool isFolder(const QString &path)
{
    return FileHasAttributes(path, faDirectory);
}

// The file a copy writes: a folder takes the source's name; an existing name
// is taken as spelled on disk.
QString copyTarget(const QString &source, const QString &destination)
{
    QString target = ResolvePathCase(destination);
    if (isFolder(target))
        target = IncludeTrailingBackslash(target) + QFileInfo(source).fileName();
    // Resolved again because appending the source's name made a new path, which may exist in that
    // folder under another letter case.
    return ResolvePathCase(target);
}

// Existing files whose owner-write bit is clear are not replaced.
void refuseReadOnly(const QString &target)
{
    if (FileHasAttributes(target, faReadOnly) && !FileHasAttributes(target, faDirectory))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". Access is denied").arg(target));
}

void openTarget(QSaveFile &out, const QString &target)
{
    refuseReadOnly(target);
    if (!out.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(target, out.errorString()));
}

void commitTarget(QSaveFile &out, const QString &target)
{
    // Until the commit succeeds the data is in a temporary file and an existing target keeps its
    // old contents.
    if (!out.commit())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(target, out.errorString()));
}

// The copy itself; throws on failure, false when cancelled.
bool copyContents(const QString &source, const QString &target)
{
    TFileStream in(ResolvePathCase(source), fmOpenRead | fmShareDenyWrite);
    struct stat sourceStat {};
    // Taken from the open handle before the first read, so the times belong to the very file being
    // copied and the access time is not the one caused by this copy.
    if (::fstat(in.Handle(), &sourceStat) != 0)
        throw EReadError(QStringLiteral("Cannot read file \"%1\"").arg(source));

    // Leaving the function without a commit, by an exception or a cancel, drops the temporary file
    // and leaves the target as it was.
    QSaveFile out(target);
    openTarget(out, target);
    const int64_t sourceSize = in.Size();
    // One byte more than a small source, so that the first read comes back short and ends the
    // loop: 100 bytes get a block of 101. The outer limit keeps the block at one byte or more.
    std::vector<char> block(size_t(std::max<int64_t>(std::min(blockSize, sourceSize + 1), 1)));
    int64_t copied = 0;
    for (;;) {
        const int64_t got = in.Read(block.data(), int64_t(block.size()));
        if (got < 0)
            throw EReadError(QStringLiteral("Cannot read file \"%1\"").arg(source));
        if (got > 0 && out.write(block.data(), got) != got)
            throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(target, out.errorString()));
        copied += got;
        // The first block is not reported. With a block size of 1000, a source of 2500 bytes
        // reports at 2000 and at 2500.
        if (copied > blockSize && runningProgress) {
            runningProgress->SetMessage(ShortenMiddle(
                target + QStringLiteral(" (") + FormatByteSize(double(copied)) + QStringLiteral(")"), 77));
            runningProgress->SetDone(Round(double(copied) / 1000));
            // Asked once for each reported block, including the last, so a cancel there still
            // discards a copy whose bytes are all written.
            if (runningProgress->Break()) {
                out.cancelWriting();
                return false;
            }
        }
        if (got < int64_t(block.size()))
            break;
    }
    // The last-write time of the source, set on the finished temporary file.
    if (!out.flush())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(target, out.errorString()));
    // The flush above has to come first: buffered bytes written later would set a new modification
    // time over this one.
    const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    ::futimens(out.handle(), times);
    commitTarget(out, target);
    return true;
}

// An empty destination file; throws on failure.
void writeEmptyFile(const QString &target)
{
    QSaveFile out(target);
    openTarget(out, target);
    commitTarget(out, target);
}

QString fileAndSize(const QString &label, const QString &file)
{
    return label + FormatByteSize(double(GetFileSize(file)));
}

} // namespace

EFCantMove::EFCantMove(const QString &source) : Exception(QStringLiteral("Cannot move file %1").arg(source)) {}

// ---- The copy progress window ----

TCopyProgress *CopyProgress()
{
    return runningProgress;
}

// Hands back the former pointer so that the caller can restore it, which lets one copy with a
// window run inside another.
TCopyProgress *SetCopyProgress(TCopyProgress *pw)
{
    TCopyProgress *previous = runningProgress;
    runningProgress = pw;
    return previous;
}

namespace {

// The copy progress as the program shows it: a progress box.
class TCopyProgressBox : public TCopyProgress {
public:
    // The total here and the value given to SetDone must use the same unit; the copy code divides
    // bytes by 1000 for both.
    void Start(const QString &activity, int64_t totalKB) override { FBox.Show(activity, totalKB); }
    void AddLine(const QString &line) override { FBox.ReportExt(line, false, true); }
    void SetMessage(const QString &message) override { FBox.Msg(message); }
    void SetDone(int64_t doneKB) override { FBox.ShowDone(double(doneKB)); }
    bool Break() override { return FBox.Break(); }
    bool Quitting() const override { return FBox.Quit; }

private:
    TProgressBox FBox;
};

} // namespace

// The installed maker goes first; when there is none, or it returns null, the standard box is
// made, so callers need no null check.
std::shared_ptr<TCopyProgress> MakeCopyProgress()
{
    if (progressMaker())
        if (auto pw = progressMaker()())
            return pw;
    return std::make_shared<TCopyProgressBox>();
}

// An empty maker brings back the standard box. The returned maker can be passed in again later to
// undo the change.
TCopyProgressMaker SetCopyProgressMaker(TCopyProgressMaker maker)
{
    TCopyProgressMaker previous = std::move(progressMaker());
    progressMaker() = std::move(maker);
    return previous;
}

void SetCopyBlockSizeForTesting(int64_t size)
{
    // Zero or a negative size restores the normal block size.
    blockSize = size > 0 ? size : CopyBlockSize;
}

// ---- Copy and move ----

bool CopyFileChecked(const QString &source, const QString &destination)
{
    // Declared outside the try so that the error message names the destination with its final
    // extension.
    QString dest = destination;
    try {
        // An extension of "*" stands for the source's own: "b.*" with source "a.txt" becomes
        // "b.txt", and with a source that has no extension just "b".
        if (ExtractExtNoDot(dest) == QLatin1String("*")) {
            const QString ext = ExtractExtNoDot(source);
            dest = RemoveExt(dest) + (ext.isEmpty() ? QString() : u'.' + ext);
        }
        // CopyFileExt reports its own failures and returns false, so the handler below does not
        // show a second message for them.
        if (GetFileSize(source) > 0)
            return CopyFileExt(source, dest);
        const QString target = copyTarget(source, dest);
        if (sameFile(source, target)) // an empty file onto itself: nothing to do
            return true;
        writeEmptyFile(target);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot copy ") + source + QStringLiteral(" to ") + dest, &e);
        return false;
    }
}

bool CopyLargeFileChecked(const QString &source, const QString &destination, const QString &activityTail)
{
    const int64_t size = GetFileSize(source);
    if (size <= 2 * blockSize)
        return CopyFileChecked(source, destination);
    const std::shared_ptr<TCopyProgress> window = MakeCopyProgress();
    window->Start(QStringLiteral("Copying ") + FormatByteSize(double(size)) + activityTail, Round(double(size) / 1000));
    TCopyProgress *previous = SetCopyProgress(window.get());
    const bool copied = CopyFileChecked(source, destination);
    // Reached after a failed copy too, since CopyFileChecked turns standard exceptions into false.
    // It must run before the window is destroyed, or runningProgress would point to a dead object.
    SetCopyProgress(previous);
    return copied;
}

bool CopyFileExt(const QString &source, const QString &destination)
{
    try {
        if (destination == source) {
            InfoMsg(QStringLiteral("Cannot copy file onto itself") + kCrLf + destination);
            return false;
        }
        const QString target = copyTarget(source, destination);
        // Catches what the text comparison above cannot: a link to the source, another spelling of
        // its path, or the folder that already holds it. A cancelled copy also returns false, but
        // without a message.
        if (sameFile(ResolvePathCase(source), target)) {
            InfoMsg(QStringLiteral("Cannot copy file onto itself") + kCrLf + destination);
            return false;
        }
        return copyContents(source, target);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot copy ") + source + QStringLiteral(" to ") + destination, &e);
        return false;
    }
}

// Tries a rename first, and falls back to copying and then deleting the source, for instance when
// the two paths are on different file systems.
bool MoveFileSafe(const QString &source, const QString &destination)
{
    try {
        const QString from = ResolvePathCase(source);
        if (!FileHasAttributes(from, 0))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". The file does not exist").arg(source));
        const QString target = copyTarget(source, destination);
        // Two hard links to one file stop here as well; rename would do nothing for them and still
        // return 0.
        if (sameFile(from, target)) {
            InfoMsg(QStringLiteral("Cannot copy file onto itself") + kCrLf + destination);
            return false;
        }
        // A read-only destination is not replaced by the rename: the copy
        // below refuses it with its message.
        const bool readOnlyTarget = FileHasAttributes(target, faReadOnly) && !isFolder(target);
        if (!readOnlyTarget && ::rename(encoded(from).constData(), encoded(target).constData()) == 0)
            return true;
        // The fallback ends by deleting the source, so its read-only state is cleared, and checked
        // again, before any bytes are copied.
        if (FileHasAttributes(from, faReadOnly)) {
            RemoveReadOnly(from);
            if (FileHasAttributes(from, faReadOnly))
                throw EFCantMove(source);
        }
        // The source is deleted only after a complete copy; a failed or cancelled one leaves it in
        // place.
        if (!CopyFileChecked(from, target))
            return false;
        return DeleteFileSafe(from);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot move file") + kCrLf + QStringLiteral("From: ") + source + kCrLf
                        + QStringLiteral("To: ") + destination,
                    &e);
        return false;
    }
}

// ---- Replace questions ----

int ConfirmReplaceFile(const QString &oldFile, const QString &newFile, const QString &caption, bool ShowDates,
                       bool ShowNames, bool YesNoOnly)
{
    try {
        // Nothing would be replaced when the old file does not exist, and a folder is not asked
        // about, so both give yes without a question.
        if (!FileHasAttributes(oldFile, 0) || FileHasAttributes(oldFile, faDirectory))
            return mrYes;
        const bool collection = UpperCase(oldFile).contains(QLatin1String(".KNO"));
        QString text;
        if (collection)
            text = QStringLiteral("Do you want to overwrite learning material?");
        else
            text = QStringLiteral("Do you want to replace file?") + kCrLf + kCrLf + caption + kCrLf;
        if (ShowNames)
            text += kCrLf + QStringLiteral("Old file: ") + (collection ? RemoveExt(oldFile) : oldFile);
        if (!collection)
            text += kCrLf + fileAndSize(QStringLiteral("Old size: "), oldFile);
        if (UpperCase(oldFile).contains(QLatin1String(".SUB")))
            text += kCrLf + QStringLiteral("Element count: ") + QString::number(GetFileSize(oldFile) / 4);
        if (ShowDates)
            text += kCrLf + QStringLiteral("Old date: ") + FileDateText(ResolvePathCase(oldFile));
        // The lines about the new file appear only when a name was given and that file exists.
        if (!newFile.isEmpty() && FileHasAttributes(newFile, 0)) {
            if (ShowNames)
                text += kCrLf + QStringLiteral("New file: ") + newFile;
            if (!collection)
                text += kCrLf + fileAndSize(QStringLiteral("New size: "), newFile);
            if (ShowDates)
                text += kCrLf + QStringLiteral("New date: ") + FileDateText(ResolvePathCase(newFile));
        }
        return YesNoOnly ? AskYesNo(text) : AskYesNoDefaultNo(text);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error overwriting files"), &e);
        return mrYes;
    }
}

int AskReplaceFile(const QString &oldFile, const QString &newFile, const QString &caption)
{
    return ConfirmReplaceFile(oldFile, newFile, caption, false, false, true);
}

bool AskOverwriteFile(const QString &oldFile, const QString &newFile, const QString &caption)
{
    // Any answer other than yes, such as a closed question, counts as a refusal.
    return ConfirmReplaceFile(oldFile, newFile, caption, true, true, false) == mrYes;
}
