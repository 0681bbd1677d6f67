#pragma once
// Copying and moving single files, and the question asked before a file is
// replaced. The folder-tree operations (core/Folders.h) build on these.
//
// A copy never writes onto its own source: a destination that is the source
// under another spelling ("./x", a symbolic or a hard link) is refused. A copy
// is written to a temporary file beside the destination and renamed into place,
// so a failed or cancelled copy leaves the old destination as it was; the
// destination gets the source's last-write time. A move deletes its source only
// after the file arrived.
#include "platform/Exceptions.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// Raised inside MoveFileSafe when a read-only source cannot be made writable.
class EFCantMove : public Exception {
public:
    explicit EFCantMove(const QString &source);
};

// The progress window of a folder-tree copy, as the copy operations use it.
// The default shows nothing and never cancels.
class TCopyProgress {
public:
    virtual ~TCopyProgress() = default;
    // Shows the window with its activity text and a total in kilobytes.
    virtual void Start(const QString &activity, int64_t totalKB) {}
    // Adds a line to the window (the file being copied).
    virtual void AddLine(const QString &line) {}
    // The window's message (the progress of a large file).
    virtual void SetMessage(const QString &message) {}
    // The amount done, in kilobytes.
    virtual void SetDone(int64_t doneKB) {}
    // True once the user has asked to stop (Esc or Cancel).
    virtual bool Break() { return false; }
    // True while the window is being closed.
    virtual bool Quitting() const { return false; }
};

// The progress window of the running tree copy; null when none runs. File
// copies report into it while it exists.
TCopyProgress *CopyProgress();
// Makes pw the running tree copy's window (null: none); returns the previous.
TCopyProgress *SetCopyProgress(TCopyProgress *pw);
// Makes the window for one tree copy. SetCopyProgressMaker replaces the maker
// and returns the previous one; an empty maker brings back the default.
using TCopyProgressMaker = std::function<std::shared_ptr<TCopyProgress>()>;
std::shared_ptr<TCopyProgress> MakeCopyProgress();
TCopyProgressMaker SetCopyProgressMaker(TCopyProgressMaker maker);

// Files are copied in blocks of 40,000,000 bytes; the progress of a file is
// shown from its second block on. Tests may use smaller blocks (0 restores).
inline constexpr int64_t CopyBlockSize = 40000000;
void SetCopyBlockSizeForTesting(int64_t size);

// Copies source to destination. A destination with the extension "*" takes
// the source's extension; a destination that is a folder takes the source's
// name. An empty or missing source gives an empty destination and true.
// Failures are reported; false.
bool CopyFileChecked(const QString &source, const QString &destination);
// CopyFileChecked; a source larger than two copy blocks is copied under a
// window of its own, "Copying " + its size + activityTail, whose total is the
// size in kilobytes.
bool CopyLargeFileChecked(const QString &source, const QString &destination, const QString &activityTail);
// The copy itself: refuses to copy a file onto itself ("Cannot copy file onto
// itself"), reports into the copy progress window while one exists, and stops
// with false when its Cancel is pressed. Failures are reported; false.
bool CopyFileExt(const QString &source, const QString &destination);
// Renames the file; when that fails (another file system, say), makes a
// read-only source writable, copies it and deletes the source after the copy
// succeeded. True when the file is at its destination and the source is gone.
bool MoveFileSafe(const QString &source, const QString &destination);

// Asks before oldFile is replaced by newFile (which may be empty or missing):
// the question names the files, sizes and dates as asked. Yes at once when
// oldFile does not exist. YesNoOnly asks Yes or No; else Yes, No and Cancel
// with No as the default. The code of the pressed button (mrYes ...).
int ConfirmReplaceFile(const QString &oldFile, const QString &newFile, const QString &caption, bool ShowDates,
                       bool ShowNames, bool YesNoOnly);
// ConfirmReplaceFile(oldFile, newFile, caption, false, false, true).
int AskReplaceFile(const QString &oldFile, const QString &newFile, const QString &caption);
// True when ConfirmReplaceFile(oldFile, newFile, caption, true, true, false)
// is answered Yes.
bool AskOverwriteFile(const QString &oldFile, const QString &newFile, const QString &caption);
