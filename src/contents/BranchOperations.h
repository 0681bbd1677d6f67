#pragma once
// Operations on a whole set of elements and the branch commands of the
// knowledge tree: the one entry of every set operation (SubsetOperation), the
// process menu shared by the knowledge tree, the browsers and the main
// window, branch learning, postponing and advancing, the root and hook of the
// current concept group, folders and the text report of the tree.
#include "database/elements/ElementEnums.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QMenu;
class QTextStream;
class TContents;

// Which set the operations of the process menu work on.
enum TProcessTarget : uint8_t { ptCollection, ptContents, ptBrowser };
extern TProcessTarget ProcessTarget;
// The window of the target (a knowledge-tree window or a browser); a window
// that was freed is no target.
extern QPointer<QWidget> ProcessTargetForm;
// The operation while SubsetOperation runs (noNone otherwise).
extern TSubsetOp CurrentSubsetOp;
// The template operation chosen before the template registry opened.
extern TSubsetOp TemplateOperation;
// A browser's own operation on its listed elements (set by the browsers).
extern std::function<void(QWidget *browser, TSubsetOp operation)> BrowserOperations;

// ---- The set operations ----
bool RequiresAcceptance(TSubsetOp operation);
QString SubsetOperationVerb(TSubsetOp operation);
void SetContentsProcessing(TContents &window);
void SetCollectionProcessing();
// Runs the operation on the current target.
void SubsetOperation(TSubsetOp operation);
// The operation on the branch of the window's current element (asks first
// for the operations that need acceptance).
void BranchOperation(TContents &window, TSubsetOp operation);

// ---- Process menu commands that ask a value first ----
void ProcessSetForgettingIndex();
void ProcessDefaultForgettingIndex();
void ProcessSetAFactor();
void ProcessModifyAFactor();
void ProcessSetOrdinal();
void ProcessSetDifficultyOrdinal();
void ProcessBlendOrdinals();
void ProcessSetTitle();
void ProcessAddToOutstanding(bool all);
void ProcessDeleteReference();
// Template > Apply, Replace or Add template, and Insert picture: the
// template (image) registry asks for the member, which the operation then
// applies to the target.
void ProcessTemplateCommand(TSubsetOp operation);
// A registry's answer (the member it accepted) to the knowledge tree: the
// member becomes the operation's parameter and the operation runs on the
// process target.
void RegistryAnswer(TContents &window, int message, int member);
// The process menu; its commands act by ProcessTarget.
QMenu *CreateProcessMenu(QWidget *parent);

// ---- Branch commands ----
void LearnBranch(TContents &window, TLearningMode mode);
void PostponeBranch(TContents &window, bool diluteAll);
void AdvanceBranch(TContents &window, int typeSet);
// Writes the branch (or only the children) of the current element to
// last_branch.sub; its path (empty on failure).
QString SaveCurrentBranch(TContents &window, bool childrenOnly);
void BrowseCurrentNode(TContents &window, bool childrenOnly);
// The selected elements (with descendants: their branches, each element
// once) in "Contents Selection.sub", opened in a subset browser; the file's
// path.
QString BrowseSelection(TContents &window, bool descendants);
// The element window dismisses the current element (after it was shown).
void DismissClick(TContents &window);
// Writes the branch to a subset file the user names.
// The branch written to XMLBranch.sub and exported as XML under the
// element's title (cut to 40 characters, every "." removed).
void ExportBranchAsXML(TContents &window);
QString XMLExportName(const QString &title);
// Remembers the current element as the branch to search and opens the find
// dialog in its branch mode.
void SearchBranch(TContents &window);
void ExportBranchSubset(TContents &window);
void TestCurrentNode(TContents &window);
// Export > Transfer elements: the branch of the current element goes to
// another collection.
void TransferBranchClick(TContents &window);
// The element window's Done command.
void ElementWindowDone();
void SetRootClick(TContents &window);
void SetHookClick(TContents &window);
void ArrangeFolders(TContents &window, int element, bool keepKidStructure);
// The folder size offered: 0.7 of the children limit, at least 5.
int DefaultFolderSize(int childrenLimit);
void ConvertToConcept(TContents &window, int element);
// A new concept group (or tasklist) node; its concept position, 0 when none.
int CreateConceptBranch(TContents &window, int parent, bool isTasklist);

// ---- The tree report ----
struct TTreeReportOptions {
    bool Expanded = false, Counts = false, Burden = false, Structure = false;
};
// Writes the tree's lines to out; false when the walk could not start.
bool WriteTreeToFile(TContents &window, QTextStream &out, const TTreeReportOptions &options);
// The report command: asks the options and the file, writes and opens it.
void SaveTreeReport(TContents &window);
