/*
 * Runs the process menu and the branch commands of the knowledge tree, from learning and
 * postponing to exports, folders and the tree report. A set operation travels through shared
 * globals: ProcessTarget and ProcessTargetForm say what it acts on, the parameter record holds its
 * values, and SubsetOperation sends it to BranchOperation or to the browser callback. Commands
 * that need a registry member work in two steps: askRegistryMember opens the registry, and
 * RegistryAnswer finishes when the choice comes back. The branch commands further down start from
 * the window's current element and often pass the collected branch on as a subset file.
 */
#include "contents/BranchOperations.h"

#include "contents/Contents.h"
#include "contents/browser/Browser.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"
#include "contents/FindDialog.h"
#include "database/learning/SubsetFiles.h"
#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/WindowMessages.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/InputDialogs.h"
#include "core/dialogs/MsgDlg.h"
#include "core/files/FileKinds.h"
#include "core/files/Files.h"
#include "core/numeric/Queue.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/TextFiles.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/elements/ItemInfo.h"
#include "database/elements/KnowledgeTree.h"
#include "database/learning/BranchLearning.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/startup/StartupWindows.h"
#include "memory/scheduling/Advance.h"
#include "memory/scheduling/Postpone.h"
#include "memory/scheduling/PostponeData.h"
#include "memory/scheduling/PostponeDialog.h"
#include "platform/IniFile.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"
#include "registries/Concept.h"
#include "registries/ConceptRegistry.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTextStream>
#include <stdexcept>

// The target and its window belong together and are set as a pair before a command runs. The
// window is held by a QPointer, which turns null when the window is destroyed, so a command
// started too late finds no target instead of a dangling pointer.
TProcessTarget ProcessTarget = ptCollection;
QPointer<QWidget> ProcessTargetForm;
// Holds the running operation only while SubsetOperation is at work and is noNone again
// afterwards.
TSubsetOp CurrentSubsetOp = noNone;
// Remembers which template command was chosen until the registry answers, because the answering
// message carries the member but not the operation.
TSubsetOp TemplateOperation = noApplyTemplate;
// Carries out an operation on a browser's list. While it is empty, SubsetOperation does nothing
// for a browser target.
std::function<void(QWidget *browser, TSubsetOp operation)> BrowserOperations;

namespace {

TElWind *elementWindow()
{
    // The cast gives null both when there is no element window and when the form is of another
    // class, so callers test the result. The returned pointer refers to an object held by the form
    // and must not be kept beyond the form's life.
    auto *form = qobject_cast<TElWindForm *>(StartupWindows().ElWind.data());
    return form ? &form->Logic() : nullptr;
}

QString quoted(const QString &text)
{
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

// The element and its descendants in tree order, the element once.
void collectBranch(TDatabase &db, int element, TQueue &queue)
{
    db.GetDescendants(element, queue);
    // Queue positions start at 1, so the element goes in front of its descendants. If
    // GetDescendants has already listed it, nothing is inserted and it is not processed twice.
    if (!queue.InQueue(element))
        queue.Insert(element, 1);
}

// The window of the target; null (after the message) when there is none.
TContents *targetContents()
{
    // A browser as the target gives null here as well, since only a contents window passes the
    // cast.
    return qobject_cast<TContents *>(ProcessTargetForm.data());
}

} // namespace

// ---- The set operations ----

bool RequiresAcceptance(TSubsetOp operation)
{
    // The ranges compare enumeration values, so they depend on the order in which TSubsetOp
    // declares its operations. A new operation placed between two of these bounds will ask for
    // confirmation without any change here, and one placed outside them will run unasked.
    return (operation >= noDismiss && operation <= noUndismiss) || operation == noResetHistory
           || (operation >= noSetAF && operation <= noAddToDrill) || (operation >= noSetFI && operation <= noMercy);
}

QString SubsetOperationVerb(TSubsetOp operation)
{
    // Indexed by the value of the operation, so the order of the texts must follow the
    // enumeration. The null entry fills index 0 and puts the first verb at index 1. Each text has
    // to read well between "Do you want to" and "all descendants of".
    static const char *const verbs[] = {
        nullptr,
        "dismiss",
        "execute Done on",
        "forget",
        "convert to concepts",
        "convert to items",
        "convert to topics",
        "stop ignoring",
        "memorize",
        "reset repetition history of",
        "spread priority within a range in",
        "adjust priority within a range in",
        "increase priority in",
        "decrease priority in",
        "change ordinals of",
        "set position ordinals of",
        "set pending ordinals of",
        "set difficulty ordinals of",
        "spread ordinals within a range in",
        "blend ordinals with a subset in",
        "modify ordinals in",
        "change topic A-Factors of",
        "modify topic A-Factors of",
        "apply a template to",
        "impose a template on",
        "detach templates from",
        "merge a template in",
        "add a template to",
        "set the title for",
        "insert a picture in",
        "change the reference in",
        "merge reference fields in",
        "change concept group affiliation in",
        "add to final drill",
        "add to the oustanding queue",
        "change the forgetting index of",
        "transfer",
        "reschedule",
        "collect learning statistics for",
        "export an HTML document for",
        "export questions and answer from",
        "export all texts from",
    };
    // The cast to size_t would turn a negative value into a huge one, so one comparison covers
    // both ends of the table. Values without a verb get the placeholder text instead of reading
    // past the array.
    if (operation == noNone || size_t(operation) >= std::size(verbs))
        return QStringLiteral("#modify#");
    return QString::fromLatin1(verbs[operation]);
}

void SetContentsProcessing(TContents &window)
{
    ProcessTarget = ptContents;
    ProcessTargetForm = &window;
}

void SetCollectionProcessing()
{
    ProcessTarget = ptCollection;
    // May store null when there is no main contents window; SubsetOperation then reports the
    // lacking subset instead of running.
    ProcessTargetForm = MainContentsWindow();
}

void SubsetOperation(TSubsetOp operation)
{
    // Without an open collection there is no subset to work on.
    if (TDatabase *db = Database(); !db || !db->Opened())
        return;
    // Tested for all targets, the whole collection included, because SetCollectionProcessing also
    // records a window.
    if (!ProcessTargetForm) {
        ErrorMsg(QStringLiteral("Subset not specified for subset operation"));
        return;
    }
    // The destructor puts CurrentSubsetOp back on each way out: the early return, the normal end
    // and an exception thrown by an operation.
    struct TReset {
        ~TReset() { CurrentSubsetOp = noNone; }
    } reset;
    CurrentSubsetOp = operation;
    switch (ProcessTarget) {
    case ptCollection: {
        TContents *main = MainContentsWindow();
        if (!main) {
            ErrorMsg(QStringLiteral("Subset not specified for subset operation"));
            return;
        }
        // BranchOperation works on the window's current element, so both the element window and
        // the tree are first taken to element 1, whose branch stands for the whole collection.
        Services().ElementWindow().NewElement(1);
        main->MakeVisible(1, true);
        BranchOperation(*main, operation);
        break;
    }
    case ptContents:
        if (TContents *window = targetContents())
            BranchOperation(*window, operation);
        break;
    case ptBrowser:
        if (BrowserOperations)
            BrowserOperations(ProcessTargetForm.data(), operation);
        break;
    }
}

// Confirms where required, collects the current element with its descendants and passes them to
// ElementOperations in a single call. The values the operation needs must already be in the
// parameter record. A refusal leaves before the tree or the database is touched, and an exception
// ends in a message here, so callers do not learn whether the operation succeeded.
void BranchOperation(TContents &window, TSubsetOp operation)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    try {
        // Read once and kept, so that the question, the collected queue and the later refresh all
        // concern the same element even if the tree's current element changes in between.
        const int element = window.CurrentElementNo();
        if (RequiresAcceptance(operation)
            && AskYesNo(QStringLiteral("Do you want to ") + SubsetOperationVerb(operation)
                        + QStringLiteral(" all descendants of ") + quoted(db->GetTitle(element)))
                   != mrYes)
            return;
        // The order matters: the branch is un-restored before its elements change, and MakeVisible
        // runs only when the operation is complete, so it meets the new state of the database.
        window.UnRestore(element);
        {
            // The extra block destroys the queue before the tree is brought up to date.
            TQueue queue(QString(), InMemory);
            collectBranch(*db, element, queue);
            db->ElementOperations(queue, operation);
        }
        window.MakeVisible(element, true);
        if (window.isVisible() && !window.isMinimized())
            window.update();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot perform operation on a branch"), &e);
    }
}

// ---- Process menu commands that ask a value first ----

namespace {

// Gives the global record itself, not a copy. A command has to fill in its field before it calls
// SubsetOperation, because the operation is passed on without any values.
TSubsetOperationRecord &parameters()
{
    return SubsetOperationRecord;
}

} // namespace

void ProcessSetForgettingIndex()
{
    TDatabase *db = Database();
    // The box starts with GetFI(0), or with 10 when there is no database, and accepts 3 to 20.
    int fi = db ? db->GetFI(0) : 10;
    if (!InputInteger(QStringLiteral("Input forgetting index"), fi, TMaxLimit(20), TMinLimit(3)))
        return;
    parameters().NOFI = fi;
    SubsetOperation(noSetFI);
}

void ProcessDefaultForgettingIndex()
{
    // Runs the same operation as a typed index. The 0 lies below the smallest value the input box
    // accepts, 3, so it cannot be mistaken for a user's choice.
    parameters().NOFI = 0;
    SubsetOperation(noSetFI);
}

namespace {

// Asks a number; on OK it becomes the operation's parameter and the
// operation runs.
void askValueThenRun(const QString &prompt, double value, int decimals, TMaxLimit max, TMinLimit min,
                     double TSubsetOperationRecord::*field, TSubsetOp operation)
{
    if (!GetValue(prompt, value, decimals, max, min))
        return;
    parameters().*field = value;
    SubsetOperation(operation);
}

} // namespace

void ProcessSetAFactor()
{
    askValueThenRun(QStringLiteral("Input A-Factor"), 1.1, 2, TMaxLimit(3), TMinLimit(1.01), &TSubsetOperationRecord::AF,
                    noSetAF);
}

void ProcessModifyAFactor()
{
    askValueThenRun(QStringLiteral("Input A-Factor modifier"), 1.0, 2, TMaxLimit(2), TMinLimit(0.2),
                    &TSubsetOperationRecord::AFModifier, noModifyAF);
}

void ProcessSetOrdinal()
{
    // Zero decimals make the box ask for a whole number, though the field it goes into is a
    // double.
    askValueThenRun(QStringLiteral("Input the ordinal"), 100, 0, TMaxLimit(1000000), TMinLimit(0),
                    &TSubsetOperationRecord::NOOrdinal, noSetOrdinal);
}

void ProcessSetDifficultyOrdinal()
{
    TDatabase *db = Database();
    // The upper end is proposed from the size of the item information and kept within 1 to
    // 1000000: a size of 0 proposes 1 to 1, a size of 2500000 proposes 1 to 1000000. The user may
    // lower the first bound to 0.
    int low = 1, high = db ? std::max(1, db->ItemInfoSize()) : 1;
    high = std::min(high, 1000000);
    if (!InputRange(low, high, TMinLimit(0), TMaxLimit(1000000)))
        return;
    parameters().MinRange = low;
    parameters().MaxRange = high;
    SubsetOperation(noSetDifficultyOrdinal);
}

void ProcessBlendOrdinals()
{
    QString file;
    // An empty name is taken as a cancelled choice.
    GetSubsetFile(true, file);
    if (file.isEmpty())
        return;
    double factor = 0.5;
    if (!GetValue(QStringLiteral("Input the blend factor for subset [0..1]"), factor, 2, TMaxLimit(1), TMinLimit(0)))
        return;
    // The subset is read only after both questions are answered, and the record is changed only
    // after the reading. If LoadFromFile throws, the parameters of an earlier run stay untouched.
    // The move then makes the record the owner of the queue.
    auto subset = std::make_unique<TQueue>(QString(), InMemory);
    subset->LoadFromFile(file);
    parameters().BlendFactor = factor;
    parameters().BlendSubset = std::move(subset);
    SubsetOperation(noBlendOrdinals);
}

// Asks for a title, runs the operation and then rebuilds the part of the tree that shows the
// element. For a browser there is no tree window to rebuild, so the method ends after the
// operation, and the title of element 1 is what the input box proposes.
void ProcessSetTitle()
{
    TDatabase *db = Database();
    TContents *window = ProcessTarget == ptBrowser ? nullptr : targetContents();
    if (!db)
        return;
    const int element = window ? window->CurrentElementNo() : 1;
    QString title = db->GetTitle(element);
    if (!InputTextDefault(QStringLiteral("New Title"), QStringLiteral("Title"), title))
        return;
    parameters().Title = title;
    SubsetOperation(noSetTitle);
    if (!window)
        return;
    // Element 1 is not handled through a parent node as the others are; the whole tree is built
    // again.
    if (element == 1) {
        window->NewTree();
        return;
    }
    // Has to be asked before the parent is un-restored, as that affects the nodes below it. The
    // parent is then expanded again, and the element too if it was open.
    const bool expanded = window->IsExpanded(element);
    const int parent = db->GetParent(element);
    window->UnRestore(parent);
    window->ExpandNode(parent);
    if (expanded)
        window->ExpandNode(element);
}

void ProcessAddToOutstanding(bool all)
{
    parameters().IncludeTodayElements = all;
    SubsetOperation(noAddToOutstanding);
}

void ProcessDeleteReference()
{
    // Uses the set-reference operation with 0 in place of a registry member.
    parameters().TheReference = 0;
    SubsetOperation(noSetReference);
}

// Second half of askRegistryMember: translates the message sent back by the registry into an
// operation and stores the accepted member in the field that operation uses. For example,
// WM_QV_SETREFERENCES with member 12 sets TheReference to 12 and runs noSetReference. An unknown
// message changes nothing.
void RegistryAnswer(TContents &window, int message, int member)
{
    TSubsetOp operation = noNone;
    switch (message) {
    case WM_QV_TEMPLATEOPERATION:
        parameters().TheTemplate = member;
        // The message is the same for applying, replacing and adding a template;
        // ProcessTemplateCommand has stored which of them was meant.
        operation = TemplateOperation;
        break;
    case WM_QV_INSERTPICTURES:
        parameters().ThePicture = member;
        operation = noInsertPictures;
        break;
    case WM_QV_SETREFERENCES:
        parameters().TheReference = member;
        operation = noSetReference;
        break;
    case WM_QV_MERGEREFERENCES:
        parameters().TheReference = member;
        operation = noMergeReference;
        break;
    case WM_QV_SETCONCEPTGROUP:
        parameters().TheConcept = member;
        operation = noSetConceptGroup;
        break;
    default:
        return;
    }
    // The operation acts on the target that the process menu was opened for
    // (this window's branch, a browser's list or the whole collection).
    SubsetOperation(operation);
}

namespace {

// The command by target: the knowledge tree's own branch command, or the
// browser's.
void byTarget(const std::function<void(TContents &)> &branch, const std::function<void(TBrowser &)> &browser)
{
    if (ProcessTarget == ptBrowser) {
        // A browser closed in the meantime leaves a null pointer, and the command then ends
        // without a message.
        if (auto *target = qobject_cast<TBrowser *>(ProcessTargetForm.data()))
            browser(*target);
        return;
    }
    TContents *window = ProcessTarget == ptCollection ? MainContentsWindow() : targetContents();
    if (!window) {
        ErrorMsg(QStringLiteral("Subset not specified for subset operation"));
        return;
    }
    branch(*window);
}

// The knowledge tree asks for the branch the browser's elements move to.
void browserMoveLink()
{
    auto *browser = qobject_cast<TBrowser *>(ProcessTargetForm.data());
    TContents *tree = MainContentsWindow();
    if (!browser || !tree)
        return;
    // showNormal covers both cases, as it shows a hidden window and restores a minimized one. The
    // user has to see the tree to pick a branch in it.
    if (tree->isMinimized() || tree->isHidden())
        tree->showNormal();
    tree->raise();
    tree->activateWindow();
    // Nothing is moved yet: this only sets up the link, with the browser as the partner that the
    // chosen branch is meant for.
    tree->SetUpLink(lsBrowserMove, browser, 0, 0, 0);
}

// The registry window of the type asks the user for a member; the member
// accepted there comes back to the knowledge-tree window as the message of
// the link kind, and RegistryAnswer runs the operation on the process target.
void askRegistryMember(TRegistryType type, TCallerType kind)
{
    // The answer goes to a contents window even when a browser is the target, so the main one
    // stands in as the caller. ProcessTarget is not changed by this, and RegistryAnswer still
    // works on the browser's list.
    TContents *caller = ProcessTarget == ptContents ? targetContents() : MainContentsWindow();
    if (!caller) {
        ErrorMsg(QStringLiteral("Subset not specified for subset operation"));
        return;
    }
    // The registry window is looked up after OpenReg has succeeded, so a registry that could not
    // be opened ends the command here.
    if (!Services().MainWindow().OpenReg(type))
        return;
    if (TRegistryForm *registry = RegistryWindowOf(type))
        registry->OpenRegistryLink(kind, caller, 0, 0, 0);
}

} // namespace

void ProcessTemplateCommand(TSubsetOp operation)
{
    // Stored before the registry opens, because the operation runs only later, when RegistryAnswer
    // receives the accepted member.
    TemplateOperation = operation;
    if (operation == noInsertPictures)
        askRegistryMember(rtImage, lsInsertPictures);
    else
        askRegistryMember(rtTemplate, lsContentsTemplate);
}

// Builds the process menu, which belongs to the parent widget; without a parent the caller has to
// delete it. The entries hold no target of their own: each looks at ProcessTarget when it is
// triggered, so the target must be set before the menu is used. Object names identify the entries
// independently of their displayed texts.
QMenu *CreateProcessMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("ProcessMenu"));
    auto item = [](QMenu *m, const char *name, const QString &text, std::function<void()> run) {
        QAction *a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        // The action is also the context object of the connection, so the stored function goes
        // away together with its menu entry.
        QObject::connect(a, &QAction::triggered, a, [run = std::move(run)] { run(); });
        return a;
    };
    auto op = [](TSubsetOp operation) { return [operation] { SubsetOperation(operation); }; };
    auto sub = [menu](const char *name, const QString &text) {
        QMenu *m = menu->addMenu(text);
        m->setObjectName(QLatin1String(name));
        return m;
    };

    QMenu *learning = sub("PMLearning", QStringLiteral("Learning"));
    // Qt shows the part after the tab in the shortcut column of the menu. It is only text and does
    // not make the key combination work.
    item(learning, "PMLearn", QStringLiteral("Learn\tCtrl+L"),
         [] {
             byTarget([](TContents &w) { LearnBranch(w, lmSubset); },
                      [](TBrowser &b) { b.ExecuteBrowserLearning(lmSubset); });
         });
    item(learning, "PMReviewAll", QStringLiteral("Review all\tCtrl+Shift+L"),
         [] {
             byTarget([](TContents &w) { LearnBranch(w, lmForceSubset); },
                      [](TBrowser &b) { b.ExecuteBrowserLearning(lmForceSubset); });
         });
    item(learning, "PMReviewTopics", QStringLiteral("Review topics"),
         [] {
             byTarget([](TContents &w) { LearnBranch(w, lmForceTopics); },
                      [](TBrowser &b) { b.ExecuteBrowserLearning(lmForceTopics); });
         });
    item(learning, "PMDilute", QStringLiteral("Dilute"),
         [] { byTarget([](TContents &w) { PostponeBranch(w, true); }, [](TBrowser &b) { b.PostponeBrowser(true); }); });
    item(learning, "PMSpread", QStringLiteral("Spread"), op(noMercy));
    item(learning, "PMRemember", QStringLiteral("Remember"), op(noCommit));
    item(learning, "PMForget", QStringLiteral("Forget"), op(noReset));
    item(learning, "PMDismiss", QStringLiteral("Dismiss"), op(noDismiss));
    item(learning, "PMUndismiss", QStringLiteral("Undismiss"), op(noUndismiss));
    item(learning, "PMDone", QStringLiteral("Done"), op(noDone));
    item(learning, "PMAddToOutstanding", QStringLiteral("Add to outstanding"), [] { ProcessAddToOutstanding(false); });
    item(learning, "PMAddAllToOutstanding", QStringLiteral("Add all to outstanding"),
         [] { ProcessAddToOutstanding(true); });
    item(learning, "PMAddToDrill", QStringLiteral("Add to drill"), op(noAddToDrill));
    item(learning, "PMResetHistory", QStringLiteral("Reset history"), op(noResetHistory));
    item(menu, "PMPostpone", QStringLiteral("Postpone"),
         [] { byTarget([](TContents &w) { PostponeBranch(w, false); }, [](TBrowser &b) { b.PostponeBrowser(false); }); });
    QMenu *advance = sub("PMAdvance", QStringLiteral("Advance"));
    // The two arrays are matched by index. The number is the code for the element types: 1 for
    // topics, 2 for items, 3 for both.
    const std::pair<const char *, int> advances[] = {{"PMAdvanceTopics", 1}, {"PMAdvanceItems", 2}, {"PMAdvanceAll", 3}};
    const QString advanceTexts[] = {QStringLiteral("Topics"), QStringLiteral("Items"), QStringLiteral("All elements")};
    for (int i = 0; i < 3; ++i) {
        // Copied for the lambdas, which run long after the loop has ended. The tree command
        // receives the code itself, while the browser command receives a set of types in which
        // tasks go along with topics.
        const int types = advances[i].second;
        item(advance, advances[i].first, advanceTexts[i],
             [types] {
                 byTarget([types](TContents &w) { AdvanceBranch(w, types); }, [types](TBrowser &b) {
                     b.AdvanceBrowser(types == 1 ? TETypeSet{etTopic, etTask}
                                                 : types == 2 ? TETypeSet{etItem} : TETypeSet{etTopic, etTask, etItem});
                 });
             });
    }
    QMenu *priority = sub("PMPriority", QStringLiteral("Priority"));
    item(priority, "PMIncreasePriority", QStringLiteral("Increase"), op(noIncreasePriority));
    item(priority, "PMDecreasePriority", QStringLiteral("Decrease"), op(noDecreasePriority));
    item(priority, "PMSpreadPriority", QStringLiteral("Spread"), op(noSpreadPriority));
    item(priority, "PMAdjustPriority", QStringLiteral("Adjust"), op(noFitPriority));
    QMenu *fi = sub("PMForgettingIndex", QStringLiteral("Forgetting index"));
    item(fi, "PMSetFI", QStringLiteral("Set forgetting index"), ProcessSetForgettingIndex);
    item(fi, "PMDefaultFI", QStringLiteral("Default forgetting index"), ProcessDefaultForgettingIndex);
    QMenu *af = sub("PMAFactor", QStringLiteral("A-Factor"));
    item(af, "PMSetAF", QStringLiteral("Set A-Factor"), ProcessSetAFactor);
    item(af, "PMModifyAF", QStringLiteral("Modify A-Factor"), ProcessModifyAFactor);
    QMenu *ordinal = sub("PMOrdinal", QStringLiteral("Ordinal"));
    item(ordinal, "PMSetOrdinal", QStringLiteral("Set ordinal"), ProcessSetOrdinal);
    item(ordinal, "PMSetDifficultyOrdinal", QStringLiteral("Set difficulty ordinal"), ProcessSetDifficultyOrdinal);
    item(ordinal, "PMSpreadOrdinals", QStringLiteral("Spread ordinals"), op(noSpreadOrdinals));
    item(ordinal, "PMBlendOrdinals", QStringLiteral("Blend ordinals"), ProcessBlendOrdinals);
    item(ordinal, "PMSetPositionOrdinal", QStringLiteral("Set position ordinal"), op(noSetPositionOrdinal));
    item(ordinal, "PMSetPendingOrdinal", QStringLiteral("Set pending ordinal"), op(noSetPendingOrdinal));
    // The entry exists under its object name but is not displayed.
    item(ordinal, "PMModifyOrdinal", QStringLiteral("Modify ordinal"), op(noModifyOrdinal))->setVisible(false);
    QMenu *exports = sub("PMExport", QStringLiteral("Export"));
    item(exports, "PMExportDocument", QStringLiteral("Document (HTML)"), op(noExportDocument));
    // The doubled ampersand shows as one; a single one would mark the next letter as the access
    // key.
    item(exports, "PMExportQA", QStringLiteral("Q&&A text file"), op(noExportQA));
    item(exports, "PMExportTexts", QStringLiteral("All texts"), op(noExportTexts));
    QMenu *move = sub("PMMove", QStringLiteral("Move"));
    item(move, "PMMoveToBranch", QStringLiteral("To a branch"), [] {
        byTarget([](TContents &w) { w.MoveCommandClick(); }, [](TBrowser &) { browserMoveLink(); });
    });
    item(move, "PMMoveToConcept", QStringLiteral("To a concept"), [] {
        // The concept registry hands the accepted group to the browser, or
        // to the knowledge tree, which moves its selection under the group's
        // hook; the current group is shown first.
        if (!Services().MainWindow().OpenReg(rtConcept))
            return;
        TRegistryForm *concepts = RegistryWindowOf(rtConcept);
        if (!concepts)
            return;
        // The browser is linked with 0 where the tree passes its current element, as the browser
        // brings a list instead of one branch.
        if (ProcessTarget == ptBrowser) {
            if (auto *browser = qobject_cast<TBrowser *>(ProcessTargetForm.data()))
                concepts->OpenRegistryLink(lsBrowserMove, browser, 0, 0, CurrentConceptNo);
            return;
        }
        if (TContents *w = targetContents())
            concepts->OpenRegistryLink(lsContentsConceptMove, w, w->CurrentElementNo(), 0, CurrentConceptNo);
    });
    QMenu *templates = sub("PMTemplate", QStringLiteral("Template"));
    const std::tuple<const char *, const char *, TSubsetOp> templateOps[] = {
        {"PMApplyTemplate", "Apply template", noApplyTemplate},
        {"PMReplaceTemplate", "Replace template", noReplaceTemplate},
        {"PMAddTemplate", "Add template", noAddTemplate}};
    for (const auto &[name, text, operation] : templateOps) {
        // A structured binding cannot be captured by a lambda before C++20, so the operation is
        // copied to an ordinary variable first.
        const TSubsetOp chosen = operation;
        item(templates, name, QString::fromLatin1(text), [chosen] { ProcessTemplateCommand(chosen); });
    }
    item(templates, "PMImposeTemplate", QStringLiteral("Impose template"), op(noImposeTemplate));
    item(templates, "PMDetachTemplate", QStringLiteral("Detach template"), op(noDetachTemplate));
    item(templates, "PMInsertPicture", QStringLiteral("Insert picture"), [] { ProcessTemplateCommand(noInsertPictures); });
    QMenu *types = sub("PMType", QStringLiteral("Type"));
    item(types, "PMMakeItems", QStringLiteral("Make items"), op(noMakeItem));
    item(types, "PMMakeTopics", QStringLiteral("Make topics"), op(noMakeTopic));
    item(types, "PMMakeConcepts", QStringLiteral("Make concepts"), op(noMakeConcept));
    item(menu, "PMSetTitle", QStringLiteral("Set title"), ProcessSetTitle);
    item(menu, "PMSetConceptGroup", QStringLiteral("Set concept group"),
         [] { askRegistryMember(rtConcept, lsSetConceptGroup); });
    QMenu *reference = sub("PMReference", QStringLiteral("Reference"));
    item(reference, "PMSetReference", QStringLiteral("Set reference"),
         [] { askRegistryMember(rtReference, lsSetReferences); });
    item(reference, "PMMergeReference", QStringLiteral("Merge reference"),
         [] { askRegistryMember(rtReference, lsMergeReferences); });
    item(reference, "PMDeleteReference", QStringLiteral("Delete reference"), ProcessDeleteReference);
    item(menu, "PMStatistics", QStringLiteral("Statistics\tCtrl+Shift+B"), op(noStatistics));
    return menu;
}

// ---- Branch commands ----

void LearnBranch(TContents &window, TLearningMode mode)
{
    TDatabase *db = Database();
    if (!db)
        return;
    int element = window.CurrentElementNo();
    Services().ElementWindow().NewElement(element);
    // A leaf has no branch of its own, so the user is offered the branch of its parent, and a
    // refusal ends the command. A childless element without a parent is learned as it is.
    if (!db->HasChildren(element) && db->GetParent(element) != 0) {
        const int parent = db->GetParent(element);
        if (AskYesNo(QStringLiteral("Do you want to learn branch elements?\r\nBranch: ") + db->GetTitle(parent))
            != mrYes)
            return;
        element = parent;
    }
    window.showMinimized();
    if (!db->CollectBranchRepetitions(element, mode))
        return;
    if (TElWind *w = elementWindow())
        w->ExecuteLearning(mode);
}

// Opens the postpone dialog for the current branch; the postponing itself is not done here. The
// same dialog serves Postpone and Dilute, which differ only in DelayAll.
void PostponeBranch(TContents &window, bool diluteAll)
{
    const int element = window.CurrentElementNo();
    if (element <= 0)
        return;
    try {
        // The record is filled in layers: defaults first, then the values for this branch, then a
        // stored set that may replace some of them. Reading the stored set earlier would let the
        // lines above it overwrite what the user had saved.
        TPostponeData data = DefaultPostponeData();
        data.Scope = postBranch;
        data.TopPriority = false;
        data.SubsetFile.clear();
        data.DelayAll = diluteAll;
        data.Root = element;
        const QString file = PostponeSettingsFile();
        if (!file.isEmpty() && QFileInfo::exists(file)) {
            TMemIniFile ini(file);
            // A stored set is read only if the file has a section for this very element; otherwise
            // the dialog opens with the values prepared above.
            if (ini.SectionExists(PostponeSetSection(element, QStringLiteral("Default"))))
                ReadPostponeSet(ini, data, element, QStringLiteral("Default"));
        }
        ShowPostponeDialog(data, ElementBrowserOpen());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error loading postpone settings from postpone.ini"), &e);
    }
}

void AdvanceBranch(TContents &window, int typeSet)
{
    TDatabase *db = Database();
    const int element = window.CurrentElementNo();
    if (!db || element <= 0)
        return;
    // Code 1 gives topics, code 2 items, and any other value both.
    const TETypeSet types = typeSet == 1 ? TETypeSet{etTopic} : typeSet == 2 ? TETypeSet{etItem}
                                                                              : TETypeSet{etTopic, etItem};
    uint16_t range = 0;
    if (!InputIntervalRange(range, types))
        return;
    try {
        TQueue queue(QString(), InMemory);
        collectBranch(*db, element, queue);
        // AdvanceSubset is given only the types and the range, not the queue. The elements are in
        // advance.sub, which therefore has to be written first.
        queue.SaveToFile(db->GetSubsetPath() + QStringLiteral("/advance.sub"));
        AdvanceSubset(types, range);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error advancing elements"), &e);
    }
}

// Writes the current branch to last_branch.sub and returns the path, or an empty string when no
// collection is open. Each call overwrites the previous file, so a caller should use it at once.
// Exceptions are not caught here; BrowseCurrentNode and TestCurrentNode report them with their own
// texts.
QString SaveCurrentBranch(TContents &window, bool childrenOnly)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return QString();
    const QString folder = db->DatabasePath() + QStringLiteral("/subsets");
    // Creates the folder if needed; an existing one is left alone.
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/last_branch.sub");
    const int element = window.CurrentElementNo();
    TQueue queue(QString(), InMemory);
    // The children are taken just as GetChildren lists them, while the other case makes sure that
    // the element itself is included.
    if (childrenOnly)
        db->GetChildren(element, queue);
    else
        collectBranch(*db, element, queue);
    queue.SaveToFile(file);
    return file;
}

void BrowseCurrentNode(TContents &window, bool childrenOnly)
{
    try {
        const QString file = SaveCurrentBranch(window, childrenOnly);
        // An empty path means that no collection was open, so there is nothing to browse.
        if (TQVMain *main = StartupWindows().QVMain; main && !file.isEmpty())
            main->OpenSubsetBrowser(file);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot view a branch"), &e);
    }
}

// Gathers the selected elements, with their branches if asked, into one subset file and opens it
// in a browser. The path is returned even if there is no main window to show the browser; an empty
// string means no database or an error already reported.
QString BrowseSelection(TContents &window, bool descendants)
{
    TDatabase *db = Database();
    if (!db)
        return QString();
    try {
        std::unique_ptr<TQueue> selected = window.GetSelection(descendants);
        TQueue all(QString(), InMemory);
        // Queue positions run from 1 up to and including Size.
        for (int p = 1; p <= selected->Size; ++p) {
            if (!descendants) {
                all.Add(selected->GetItem(p), Unique);
                continue;
            }
            TQueue branch(QString(), InMemory);
            collectBranch(*db, selected->GetItem(p), branch);
            // Selections can overlap. With an element and its child both selected, the child comes
            // once with the parent's branch and once with its own; Unique keeps it from being
            // listed twice.
            all.AddQueue(branch, Unique);
        }
        const QString file = db->GetSubsetPath() + QStringLiteral("/Contents Selection.sub");
        all.SaveToFile(file);
        if (TQVMain *main = StartupWindows().QVMain)
            main->OpenSubsetBrowser(file);
        return file;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot view a branch"), &e);
        return QString();
    }
}

void DismissClick(TContents &window)
{
    TDatabase *db = Database();
    if (!db)
        return;
    const int element = window.CurrentElementNo();
    // Checked before the element window is moved, so a refused command leaves the displayed
    // element as it was.
    if (db->IsDismissed(element)) {
        ErrorMsg(QStringLiteral("Element has already been dismissed\r\n") + db->ElementDescription(element));
        return;
    }
    // DismissCurrentElement acts on what the element window shows, so that window must first be
    // taken to the element selected in the tree.
    Services().ElementWindow().NewElement(element);
    if (TElWind *w = elementWindow())
        w->DismissCurrentElement();
    window.BringToFront(false);
}

void ExportBranchSubset(TContents &window)
{
    TDatabase *db = Database();
    if (!db)
        return;
    // An empty name means that no file was chosen.
    const QString file = Services().MainWindow().ChooseSubsetFile();
    if (file.isEmpty())
        return;
    try {
        TQueue queue(QString(), InMemory);
        collectBranch(*db, window.CurrentElementNo(), queue);
        queue.SaveToFile(file);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write to ") + file, &e);
    }
}

void ExportBranchAsXML(TContents &window)
{
    TDatabase *db = Database();
    const int element = window.CurrentElementNo();
    if (!db || element <= 0)
        return;
    try {
        const QString file = db->GetSubsetPath() + QStringLiteral("/XMLBranch.sub");
        TQueue branch(QString(), InMemory);
        collectBranch(*db, element, branch);
        branch.SaveToFile(file);
        TQueue elements(QString(), InMemory);
        // The export works on the queue read back from XMLBranch.sub, not on the one collected
        // from the tree, so the file must be written before this line.
        ReadSubsetIntoQueue(file, elements);
        Services().Exchange().ExportToXML(elements, XMLExportName(db->GetTitle(element)));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot export the branch as XML"), &e);
    }
}

QString XMLExportName(const QString &title)
{
    // The title is cut before the dots are removed, so the result can be shorter than 40
    // characters: two dots among the first 40 leave 38. Other characters are kept as they are.
    return title.left(40).remove(u'.');
}

void SearchBranch(TContents &window)
{
    // The search root is passed through a global, which has to be set before the dialog opens.
    SearchBranchRoot = window.CurrentElementNo();
    ShowFindDialog(SearchContentBranch, rtText, 0);
}

void TransferBranchClick(TContents &window)
{
    if (TQVMain *main = StartupWindows().QVMain)
        main->TransferNode(window.CurrentElementNo());
}

// Works on the element shown in the element window, which need not be the current one of a
// contents window.
void ElementWindowDone()
{
    if (TElWind *w = elementWindow())
        w->DoneClick();
}

void TestCurrentNode(TContents &window)
{
    try {
        // The test covers the whole branch with the element itself, and an empty path again means
        // no open collection.
        const QString file = SaveCurrentBranch(window, false);
        if (TQVMain *main = StartupWindows().QVMain; main && !file.isEmpty())
            main->RandomSubsetTest(file);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot random test Contents branch"), &e);
    }
}

// ---- Root and hook of the current concept group ----

namespace {

// Fetches the registry, the number and a copy of the current concept group. Changes to the copy
// take effect only through WriteConcept. Without a registry the result is false and the other two
// outputs are not set.
bool readCurrentConcept(TDatabase &db, TConceptRegistry *&registry, int &position, TConcept &group)
{
    registry = db.ConceptRegistryExt();
    if (!registry)
        return false;
    // The callers write back to this copied number, so they address the group they have read even
    // if the current concept changes while a question is open.
    position = CurrentConceptNo;
    group = registry->GetConcept(position);
    return true;
}

QString conceptName(TConceptRegistry &registry, int position)
{
    // GetName is given a local copy, so the caller's position stays the same whatever happens to
    // the argument.
    int p = position;
    return registry.GetName(p);
}

} // namespace

// Makes the current element the root of the current concept group after confirmation. It keeps the
// rule, shared with SetHookClick, that the hook is the root itself or one of its descendants.
void SetRootClick(TContents &window)
{
    TDatabase *db = Database();
    if (!db)
        return;
    try {
        TConceptRegistry *registry = nullptr;
        int position = 0;
        TConcept group;
        if (!readCurrentConcept(*db, registry, position, group))
            return;
        const int element = window.CurrentElementNo();
        if (group.Root == element) {
            InfoMsg(QStringLiteral("OK"));
            return;
        }
        const QString question = QStringLiteral("Change the root of the default Contents category?\r\nBranch: ")
                                 + quoted(conceptName(*registry, position)) + QStringLiteral("\r\nFrom: ")
                                 + quoted(db->GetTitle(group.Root)) + QStringLiteral("\r\nTo: ")
                                 + quoted(db->GetTitle(element));
        if (AskYesNo(question) != mrYes)
            return;
        group.Root = element;
        // With the hook at 12 and the new root at 11, a hook lying below 11 stays; if 12 lies
        // elsewhere in the tree, the hook becomes 11.
        if (group.Hook != element && !db->IsDescendant(group.Hook, element))
            group.Hook = element;
        registry->WriteConcept(position, group);
        // The global copy of the group is brought in line only after the registry has been
        // written, so an exception from WriteConcept leaves both globals unchanged.
        CurrentConcept = group;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set the root of the concept group"), &e);
    }
}

void SetHookClick(TContents &window)
{
    TDatabase *db = Database();
    if (!db)
        return;
    try {
        TConceptRegistry *registry = nullptr;
        int position = 0;
        TConcept group;
        if (!readCurrentConcept(*db, registry, position, group))
            return;
        const int element = window.CurrentElementNo();
        if (group.Hook == element) {
            InfoMsg(QStringLiteral("No change"));
            return;
        }
        // The counterpart of the check in SetRootClick: a hook outside the root's branch pulls the
        // root to itself. It is worked out in a local variable before the question, so the user
        // sees the root that will result, and a refusal leaves the group unchanged.
        int root = group.Root;
        if (element != root && !db->IsDescendant(element, root))
            root = element;
        const QString question = QStringLiteral("Change hook?\r\nConcept: ") + quoted(conceptName(*registry, position))
                                 + QStringLiteral("\r\nOld Hook: ") + quoted(db->GetTitle(group.Hook))
                                 + QStringLiteral("\r\nNew Hook: ") + quoted(db->GetTitle(element))
                                 + QStringLiteral("\r\nRoot: ") + db->GetTitle(root);
        if (AskYesNo(question) != mrYes)
            return;
        group.Root = root;
        group.Hook = element;
        registry->WriteConcept(position, group);
        CurrentConcept = group;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set the hook of the concept group"), &e);
    }
}

// ---- Folders ----

int DefaultFolderSize(int childrenLimit)
{
    // Seven tenths of the limit, but at least 5: a limit of 20 gives 14, while a limit of 6 gives
    // 4 after rounding and is raised to 5.
    return std::max(5, int(Round(0.7 * childrenLimit)));
}

// Distributes a large branch over folders of a size the user chooses. With keepKidStructure the
// question about losing the tree structure is skipped, since the structure is to be kept.
void ArrangeFolders(TContents &window, int element, bool keepKidStructure)
{
    TDatabase *db = Database();
    if (!db)
        return;
    try {
        // A folder takes at least 5 elements, so a branch with no more descendants than that is
        // left alone.
        if (db->GetDescendantCount(element) <= 5) {
            InfoMsg(QStringLiteral("Nothing to arrange\r\n") + db->ElementDescription(element));
            return;
        }
        if (!keepKidStructure) {
            const int answer = AskYesNoDefaultNo(
                QStringLiteral("Are you sure?\r\nArrange in Folder forgoes the semantic tree structure\r\n"
                               "Never use Arrange in Folders on incremental learning folders\r\n"
                               "Use Regroup in Folders instead\r\nPress \"No\" to use Regroup in Folders instead"));
            if (answer == mrCancel)
                return;
            if (answer == mrNo) {
                // The answer No means regrouping: the method calls itself with the structure kept.
                // The second call does not ask again, so this goes only one level deep.
                ArrangeFolders(window, element, true);
                return;
            }
        }
        // The upper limit is never below the lower limit of 5. A ChildrenLimit of 20 proposes 14
        // and accepts 5 to 20; a limit of 4 leaves 5 as the only choice.
        const int limit = std::max(5, db->ChildrenLimit);
        int size = std::min(DefaultFolderSize(db->ChildrenLimit), limit);
        if (!InputInteger(QStringLiteral("Number of children per folder\r\n") + db->ElementDescription(element), size,
                          TMaxLimit(limit), TMinLimit(5)))
            return;
        db->ArrangeInFolders(element, size, keepKidStructure);
        window.UnRestore(element);
        window.MakeVisible(window.NextVisibleElement(element), true);
        // The main contents window refreshes its counterpart and the second one refreshes the
        // main. The refresh starts at the parent, so that the rearranged element is included.
        if (TContents *other = window.IsSecond() ? window.MainContents() : window.OtherContents())
            other->RefreshBranch(db->GetParent(element));
        Services().MainWindow().SelectDefaultConcept(CurrentConceptNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot arrange in folders"), &e);
    }
}

void ConvertToConcept(TContents &window, int element)
{
    TDatabase *db = Database();
    if (!db)
        return;
    // The proposed name is limited to 50 characters, but the element keeps its old title unless
    // the user confirms the input.
    QString title = db->GetTitle(element).left(50);
    if (!InputTextDefault(QStringLiteral("New Concept"), QStringLiteral("Input name"), title))
        return;
    Services().MainWindow().NewTitle(element, title);
    // The element gets its title before it is made a concept. The group number that comes back,
    // not the element number, is what SelectDefaultConcept expects.
    const int group = db->MakeConcept(element, false);
    Services().MainWindow().SelectDefaultConcept(group);
    window.UpdateIcon(element, true);
    window.Tree()->setFocus();
}

// Adds a concept element under the parent and returns the number of its new group. The result is 0
// when there is no database, when the user cancels, when a tasklist name is not valid, when no
// element could be added and when an exception was reported.
int CreateConceptBranch(TContents &window, int parent, bool isTasklist)
{
    TDatabase *db = Database();
    if (!db)
        return 0;
    QString name = isTasklist ? QStringLiteral("New tasklist") : QStringLiteral("New group");
    if (!InputTextDefault(isTasklist ? QStringLiteral("New tasklist") : QStringLiteral("New concept group"),
                          isTasklist ? QStringLiteral("Provide a new tasklist name:")
                                     : QStringLiteral("Provide a new concept name:"),
                          name))
        return 0;
    // Checked before anything is inserted, so a wrong name leaves the tree unchanged.
    if (isTasklist && !IsValidFileNameText(name)) {
        ErrorMsg(QStringLiteral("Tasklist name must be a valid filename\r\nWrong name: ") + name);
        return 0;
    }
    try {
        // Children of element 1 are added by a different call than those of other parents; both
        // report failure with a number that is not positive.
        const int element = parent == 1 ? window.AddChild(-1, 1, etConcept) : window.InsertElement(-1, parent, etConcept);
        if (element <= 0)
            return 0;
        Services().MainWindow().NewTitle(element, name);
        const int group = db->MakeConcept(element, false);
        Services().MainWindow().SelectDefaultConcept(group);
        window.MakeVisible(element, true);
        Services().ElementWindow().NewElement(element);
        db->DismissElement(element);
        window.UpdateIcon(element, true);
        if (isTasklist)
            db->CreateTasklist(name);
        // The group number, unlike the element number used in the steps before.
        return group;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot add concept node"), &e);
        return 0;
    }
}

// ---- The tree report ----

namespace {

// Writes the tree as indented text, parents before children. It stores references to the window,
// the stream, the options and the database, so all of them must outlive the object.
class TTreeReport {
public:
    TTreeReport(TContents &window, QTextStream &out, const TTreeReportOptions &options, TDatabase &db)
        : FWindow(window), FOut(out), FOptions(options), FDb(db)
    {
        // The total is summed once for the whole report; each line's share is taken from this same
        // value.
        FTotalBurden = db.DataRecord.ItemBurden.ToDouble() + db.DataRecord.TopicBurden.ToDouble();
    }

    // False when Esc stopped the walk.
    bool Walk(TContentsNode *node, int level)
    {
        // A placeholder is no element, so it gets no line; true lets the walk go on with its
        // siblings.
        if (node->IsPlaceholder())
            return true;
        writeLine(node, level);
        // Asked after the line is written, so the node at which the user stops is still in the
        // report. The false result passes up through all levels and ends the recursion.
        if (EscPressed())
            return false;
        // For an expanded report, the children of each node are restored before they are visited,
        // so closed branches are written too. Otherwise the report follows the tree as it is open
        // on the screen.
        if (FOptions.Expanded)
            FWindow.RestoreNode(node);
        else if (!node->Expanded)
            return true;
        for (size_t i = 0; i < node->Children.size(); ++i)
            if (!Walk(node->Children[i].get(), level + 1))
                return false;
        return true;
    }

private:
    void writeLine(TContentsNode *node, int level)
    {
        const int element = node->Data.ElementNo;
        try {
            if (node->Data.Caption == QLatin1String("dummy"))
                return;
            // Level 63 takes 252 dots and passes; level 64 would take 256. The exception is caught
            // at the end of this method, so only this line is left out and the walk continues with
            // the children.
            if (level * 4 > 255)
                throw std::range_error("indentation beyond 255");
            QString text = node->Data.Caption;
            const THElement h = FDb.ReadHElement(element);
            if (FOptions.Counts && h.Total > 0)
                text += QStringLiteral(" (") + QString::number(h.Total) + QStringLiteral(" el.)");
            if (FOptions.Burden) {
                const double burden = FDb.GetNodeBurden(element);
                // A collection without any burden yet gives every branch 0%.
                const double share = FTotalBurden > 0 ? burden / FTotalBurden * 100 : 0;
                // A burden of 2.5 in a total of 10 reads "(Burden=2.5 which is 25%)".
                text += QStringLiteral(" (Burden=") + FormatFloat(QStringLiteral("0.###"), burden)
                        + QStringLiteral(" which is ") + FormatFloat(QStringLiteral("0.##"), share)
                        + QStringLiteral("%)");
            }
            // The number goes in front of the caption and the links behind it, so the count and
            // burden texts added above stay between the two.
            if (FOptions.Structure)
                text = QStringLiteral("#") + QString::number(element) + QStringLiteral(": ") + text
                       + QStringLiteral(" (Structure: Parent=") + QString::number(h.Parent)
                       + QStringLiteral(" FirstChild=") + QString::number(h.FirstChild)
                       + QStringLiteral(" LastChild=") + QString::number(h.LastChild)
                       + QStringLiteral(" PrevSibling=") + QString::number(h.PrevSibling)
                       + QStringLiteral(" NextSibling=") + QString::number(h.NextSibling) + QStringLiteral(")");
            FOut << QString(level * 4, QLatin1Char('.')) << text << "\r\n";
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot write a tree node to file"), &e);
        }
    }

    TContents &FWindow;
    QTextStream &FOut;
    const TTreeReportOptions &FOptions;
    TDatabase &FDb;
    double FTotalBurden = 0;
};

} // namespace

// Writes the report into the stream. True means that the walk has ended without an exception; a
// report cut short with Esc also counts, and its lines up to there remain in the stream. False
// means no database, no root node or a reported error.
bool WriteTreeToFile(TContents &window, QTextStream &out, const TTreeReportOptions &options)
{
    TDatabase *db = Database();
    if (!db)
        return false;
    try {
        Services().MainWindow().ShowStatusText(QStringLiteral("Press Esc to interrupt the process"));
        TContentsNode *root = window.Model()->FirstNode();
        if (!root) {
            // An empty model is filled by building the tree, after which the root is asked for
            // again. If there is still none, nothing is written.
            window.NewTree();
            root = window.Model()->FirstNode();
        }
        if (!root)
            return false;
        TTreeReport(window, out, options, *db).Walk(root, 0);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write tree structure to file"), &e);
        return false;
    }
}

void SaveTreeReport(TContents &window)
{
    TDatabase *db = Database();
    if (!db)
        return;
    QString answer;
    // The four letters stand in the same order as the four texts: E for the expanded tree, D for
    // descendant counts, B for burden, C for child and sibling data.
    ChooseChecks(QStringLiteral("Which data should be included?"), QStringLiteral("edbc"),
                 {QStringLiteral("Expanded tree"), QStringLiteral("Descendant counts"), QStringLiteral("Burden data"),
                  QStringLiteral("Child and sibling data")},
                 answer);
    if (answer.isEmpty())
        return;
    TTreeReportOptions options;
    // Only a capital letter in the answer turns an option on; the small letters passed to the
    // dialog do not match these tests.
    options.Expanded = answer.contains(QLatin1Char('E'));
    options.Counts = answer.contains(QLatin1Char('D'));
    options.Burden = answer.contains(QLatin1Char('B'));
    options.Structure = answer.contains(QLatin1Char('C'));
    try {
        const QString folder = db->DatabasePath() + QStringLiteral("/reports");
        QDir().mkpath(folder);
        const QString file = Services().MainWindow().SetTextSaveDialog(folder, QStringLiteral("Contents"));
        if (file.isEmpty())
            return;
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Override cursors are stacked in Qt, so each one set needs exactly one restore. The
            // destructor provides it even when the writing throws.
            struct TRestore {
                ~TRestore() { QApplication::restoreOverrideCursor(); }
            } restore;
            // The whole report is built in memory first and the file is written in one step
            // afterwards, so the chosen file is not touched while the tree is being walked.
            QString text;
            QTextStream out(&text);
            WriteTreeToFile(window, out, options);
            out.flush();
            RewriteFile(file, LearnerTextBytes(text));
        }
        // The hourglass is gone before the desktop opens the file or a box
        // says where it was written.
        ShellOpenWrittenFile(file);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save contents as text"), &e);
    }
}
