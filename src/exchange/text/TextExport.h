#pragma once
// The text export of elements as transfer text: branches in tree order,
// listed elements after their ancestors, subset files, and the
// learning-process backup that the collection text import reads back.
#include <QString>
#include <cstdint>

class QIODevice;
class TComponentData;
class TDatabase;
class TQueue;

enum TTextExportMode : uint8_t { imNone, imText, imTransfer, imLearningAll, imLearningMemorized };

// The options of the text export, set by every caller before it writes and
// read by the writers and the import's readers. The learning-process option
// is offered and kept, but no writer consults it.
struct TTextExportOptions {
    TTextExportMode Mode = imNone;
    bool Components = false;
    bool LearningProcess = false;
    bool RepetitionHistory = false;
};
extern TTextExportOptions TextExportOptions;

// The extension of a learning-process backup's user profile file.
inline const QString UserProfileExtension = QStringLiteral(".LR1");
// The byte size of the optimisation record file (info/qv8opt.dat).
inline constexpr int64_t UserProfileFileSize = 18876;

// The collection's optimisation record file (info/qv8opt.dat).
QString UserProfilePath(TDatabase &db);

// The check list "Select text export options:" (Components, Learning
// process, Repetition history, all checked at first); false on Cancel.
bool ChooseTextExportOptions();
// "Choose learning export method?": 4 for memorized material only, 3 for
// all, 0 on cancel.
int ChooseLearningExportMethod();

// The six header lines of a learning-process backup written as FileName.
QStringList LearningBackupHeader(TDatabase &db, const QString &FileName);
// The file with extension ext in place of FileName's.
QString WithExtension(const QString &FileName, const QString &ext);

// Writes the branch of BranchRoot in tree order (deleted elements skipped;
// in mode 4 only memorized ones); a learning-process backup in modes 3 and 4.
// False after a reported failure.
bool ExportBranchAsText(int BranchRoot, const QString &FileName);
// Writes the listed elements, each preceded by its ancestors not yet written,
// in mode 1 with all three options.
bool ExportQueueAsText(TQueue &Queue, const QString &FileName);
bool ExportSubsetFileAsText(const QString &SubsetFile, const QString &FileName);
// The learning-process export command for the branch of BranchRoot (1: the
// whole collection, with a copy of its user profile).
void ExportElementsAsText(int BranchRoot);
