/*
 * Writes elements as text: a whole branch, the members of a queue or those of a subset file.
 * ExportElementsAsText is the interactive way in; it asks its questions, fills the global
 * TextExportOptions and calls ExportBranchAsText, which reads the mode from there.
 * ExportSubsetFileAsText loads a queue and leaves the rest to ExportQueueAsText. Both writers pass
 * their elements one by one to writeElement inside RewriteFile, and leave it with TExportCancelled
 * when the user breaks. Options therefore have to be set before a branch export starts.
 */
#include "exchange/text/TextExport.h"

#include "components/ComponentData.h"
#include "core/Messages.h"
#include "core/Scopes.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/files/Files.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/FileCopy.h"
#include "core/numeric/Queue.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

TTextExportOptions TextExportOptions;

namespace {

// The element's own components, its template's and the two merged, alive
// while one export runs.
struct TExportSets {
    // One trio serves all elements of an export; writeElement empties it after each element, ready
    // for the next.
    explicit TExportSets(TDatabase *db) : S(db), T(db), M(db) {}
    TComponentData S, T, M;
};

// An exception is reported with the element's number and ends only this element, so the export can
// go on with the next.
void writeElement(QIODevice &File, int ElementNo, TExportSets &sets)
{
    try {
        TDatabase *db = Database();
        QStringList lines;
        db->MergeComponentData(ElementNo, sets.S, sets.T, sets.M);
        sets.M.SetParentElement(ElementNo);
        sets.M.Element2Text(lines, TextExportOptions.Components, TextExportOptions.RepetitionHistory);
        sets.S.DisposeData();
        sets.T.DisposeData();
        sets.M.DisposeData();
        // The empty line sets the element apart from the one that follows.
        lines << QString();
        WriteIndentedBlocks(File, lines);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write text of element #") + QString::number(ElementNo), &e);
    }
}

// Writes the lines without the indenting that elements get, as UTF-8 with CR LF after each line,
// the last one included.
void writeLines(QIODevice &File, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    WriteAll(File, bytes);
}

} // namespace

// Each letter of "CLR" is the key of the check box in the same place. A result of "CR" switches
// components and repetition history on and the learning process off. An empty result returns false
// and leaves the options as they were; the mode is not touched in either case.
bool ChooseTextExportOptions()
{
    QString result;
    ChooseChecks(QStringLiteral("Select text export options:"), QStringLiteral("CLR"),
                 {QStringLiteral("Components"), QStringLiteral("Learning process"),
                  QStringLiteral("Repetition history")},
                 result);
    if (result.isEmpty())
        return false;
    TextExportOptions.Components = result.contains(u'C');
    TextExportOptions.LearningProcess = result.contains(u'L');
    TextExportOptions.RepetitionHistory = result.contains(u'R');
    return true;
}

// Any other key, such as none after a closed box, gives imNone, on which ExportElementsAsText
// stops.
int ChooseLearningExportMethod()
{
    QString key;
    ShowChoices(QStringLiteral("Choose learning export method?"), {QStringLiteral("M"), QStringLiteral("A")}, key,
                {QStringLiteral("Only &memorized material"), QStringLiteral("All material")});
    if (key == QLatin1String("M"))
        return imLearningMemorized;
    if (key == QLatin1String("A"))
        return imLearningAll;
    return imNone;
}

QString UserProfilePath(TDatabase &db)
{
    return ResolvePathCase(db.GetInfoPath() + QStringLiteral("/qv8opt.dat"));
}

namespace {

// Thrown from a file's writer when the user breaks the export: the file is
// left as it was before the export began.
struct TExportCancelled {};

void reportCancelled(const QString &FileName)
{
    InfoMsg(QStringLiteral("Export cancelled\r\nNothing was written to ") + FileName);
}

} // namespace

// Replaces only the last extension, and ext has to bring its own dot. In "backup.txt" the name has
// 10 characters and the suffix 3, so the first 6 are kept, "backup". "a.b.txt" keeps "a.b", and a
// name without a dot gets ext appended.
QString WithExtension(const QString &FileName, const QString &ext)
{
    const QFileInfo info(FileName);
    const QString base = info.completeSuffix().isEmpty() ? FileName
                                                         : FileName.left(FileName.size() - info.suffix().size() - 1);
    return base + ext;
}

// The profile line is built with the same call as the copy target in ExportElementsAsText, so both
// name the same path. Change them together.
QStringList LearningBackupHeader(TDatabase &db, const QString &FileName)
{
    return {QStringLiteral("Learning process backup for: ") + db.DatabasePath(),
            QStringLiteral("Created on: ") + FormatDateTime(QStringLiteral("dddddd, tt"), Now()),
            QString(),
            QStringLiteral("FirstDay=") + FormatDateTime(QStringLiteral("dd.mm.yy"), db.FirstDate()),
            QStringLiteral("UserProfileFile=") + WithExtension(FileName, UserProfileExtension),
            QString()};
}

// Returns true only if the file was written to its end. Cancelling has a catch of its own because
// TExportCancelled is not a std::exception and would pass the other handler.
bool ExportBranchAsText(int BranchRoot, const QString &FileName)
{
    TDatabase *db = Database();
    if (!db)
        return false;
    try {
        TElementFilesScope files(*db);
        TRepHistoryFileScope history;
        auto box = std::make_unique<TProgressBox>();
        // The root is not among its descendants, hence the 1 more: a root with 9 descendants makes
        // 10 steps.
        box->Show(QStringLiteral("Exporting to ") + FileName, int64_t(db->GetDescendantCount(BranchRoot)) + 1);
        // Declared after box so that it ends first, before the box it points to is deleted.
        TValueScope<TProgressBox *> current(ProgressBox, box.get());
        TExportSets sets(db);
        // The first element after the branch, where the walk stops. If the branch closes the
        // collection, the test for e above 0 ends the loop.
        const int end = db->GetNextElement(db->GetLastBranchElement(BranchRoot));
        const TTextExportMode mode = TextExportOptions.Mode;
        RewriteFile(FileName, [&](QIODevice &file) {
            // Only the two learning modes get the header; plain text starts with the first
            // element.
            if (mode == imLearningAll || mode == imLearningMemorized)
                writeLines(file, LearningBackupHeader(*db, FileName));
            int i = 0;
            for (int e = BranchRoot; e > 0 && e != end; e = db->GetNextElement(e), ++i) {
                // Progress and break are looked at on every third element, at 0, 3, 6 and so on.
                // Elements skipped below count as well, so the progress still reaches the total.
                if (i % 3 == 0) {
                    box->ShowDone(i);
                    if (box->Break())
                        throw TExportCancelled();
                }
                TItemInfo record;
                db->GetItemInfo(e, record);
                if (record.EStatus == esDeleted)
                    continue;
                if (mode == imLearningMemorized && record.EStatus != esMemorized)
                    continue;
                writeElement(file, e, sets);
            }
        });
        return true;
    } catch (const TExportCancelled &) {
        reportCancelled(FileName);
        return false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot export the branch as text to ") + FileName, &e);
        return false;
    }
}

// Writes each queue element together with its path, and each element once even if it is queued
// twice or lies on several paths.
bool ExportQueueAsText(TQueue &Queue, const QString &FileName)
{
    TDatabase *db = Database();
    if (!db)
        return false;
    try {
        TElementFilesScope files(*db);
        TRepHistoryFileScope history;
        TQueue written(QString(), InMemory);
        written.UsePositionIndex(true);
        TQueue path(QString(), InMemory);
        auto box = std::make_unique<TProgressBox>();
        box->Show(QStringLiteral("Exporting to ") + FileName, Queue.Size);
        TValueScope<TProgressBox *> current(ProgressBox, box.get());
        TExportSets sets(db);
        // Replaces all options for this export, including what ChooseTextExportOptions stored, and
        // the new values stay after it. The mode imText is also what a later branch export would
        // find if it did not set its own.
        TextExportOptions = {imText, true, true, true};
        RewriteFile(FileName, [&](QIODevice &file) {
            for (int i = 1; i <= Queue.Size; ++i) {
                if (i % 3 == 0) {
                    box->ShowDone(i);
                    if (box->Break())
                        throw TExportCancelled();
                }
                const int e = Queue.GetItem(i);
                // Skips invalid numbers, elements already written as part of an earlier path, and
                // deleted ones.
                if (e <= 0 || written.InQueue(e) || db->IsDeleted(e))
                    continue;
                path.Clear(false);
                db->GetPathList(e, path);
                // Goes through the path from its last item to its first. If the path of 12 holds
                // 12, 5, 1, the file gets 1, 5, 12; a following 14 with the path 14, 5, 1 adds
                // only 14.
                for (int p = path.Size; p >= 1; --p) {
                    const int a = path.GetItem(p);
                    if (a <= 0 || written.InQueue(a))
                        continue;
                    writeElement(file, a, sets);
                    // NotUnique is enough, as InQueue has just ruled out a duplicate.
                    written.Add(a, NotUnique);
                }
            }
        });
        return true;
    } catch (const TExportCancelled &) {
        reportCancelled(FileName);
        return false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error exporting elements as text"), &e);
        return false;
    }
}

// The handler here is for a subset that cannot be loaded; ExportQueueAsText reports its own
// errors.
bool ExportSubsetFileAsText(const QString &SubsetFile, const QString &FileName)
{
    try {
        TQueue subset(QString(), InMemory);
        subset.LoadFromFile(SubsetFile);
        return ExportQueueAsText(subset, FileName);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error exporting subset as text"), &e);
        return false;
    }
}

// All questions come before the first write, so any refusal leaves both the text file and the
// profile file as they are.
void ExportElementsAsText(int BranchRoot)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    try {
        // A remembered folder that has gone is made again; with none
        // remembered the dialog opens in the collection's temporary folder.
        if (!db->SourceTextPath.isEmpty())
            QDir().mkpath(db->SourceTextPath);
        const QString file = Services().MainWindow().SetTextSaveDialog(db->SourceTextPath, db->DatabaseName);
        if (file.isEmpty())
            return;
        if (QFileInfo::exists(file) && !AskOverwriteFile(file, QString(), QStringLiteral("learning data")))
            return;
        const QString profile = WithExtension(file, UserProfileExtension);
        // The profile is copied only for root 1, so only then can an existing one be overwritten
        // and need a question.
        if (BranchRoot == 1 && QFileInfo::exists(profile)
            && !AskOverwriteFile(profile, QString(), QStringLiteral("learning data")))
            return;
        const int mode = ChooseLearningExportMethod();
        if (mode == imNone)
            return;
        // Has to precede the export, which takes its mode from this global.
        TextExportOptions = {TTextExportMode(mode), false, true, true};
        if (!ExportBranchAsText(BranchRoot, file))
            return;
        ShellOpenWrittenFile(file);
        // Reached only after a complete export, so a cancelled or failed one leaves an existing
        // profile copy alone.
        if (BranchRoot == 1)
            CopyFileChecked(UserProfilePath(*db), profile);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot export learning process as text"), &e);
    }
}
