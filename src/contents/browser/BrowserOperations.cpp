// The operations an element browser offers on the elements it lists.
#include "contents/browser/BrowserOperations.h"

#include "components/ComponentData.h"
#include "contents/BranchOperations.h"
#include "contents/Contents.h"
#include "contents/FindDialog.h"
#include "contents/browser/Browser.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/Folders.h"
#include "core/numeric/Queue.h"
#include "core/text/NumberDateFormat.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/learning/BranchLearning.h"
#include "database/learning/SubsetFiles.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/startup/StartupWindows.h"
#include "database/seams/MemoryServices.h"
#include "memory/history/RepHistoryForm.h"
#include "memory/priority/NeuralQueue.h"
#include "memory/scheduling/Advance.h"
#include "memory/scheduling/Postpone.h"
#include "memory/scheduling/PostponeData.h"
#include "memory/scheduling/PostponeDialog.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"
#include "database/seams/StatisticsServices.h"

#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QToolButton>
#include <QToolBar>

namespace {

// Carries out the commands that act on all elements listed in a browser: queue changes,
// postponing, advancing, reviews, question-answer swaps and searches. A command typically checks
// the database, asks for consent where needed, passes the list on as a temporary queue or a subset
// file, and then refreshes or closes the browser. Work that belongs to other windows goes through
// the table returned by BrowserHandOvers, while the list rules are free functions that take the
// database and the list directly. Process commands find their browser through shared target
// variables, which must be set first, and the find commands remember theirs in searchingBrowser.
TElWind *elementWindow()
{
    auto *form = qobject_cast<TElWindForm *>(StartupWindows().ElWind.data());
    return form ? &form->Logic() : nullptr;
}

// The browser that opened the find or replace dialog last.
QPointer<TBrowser> searchingBrowser;

TQVMain *mainWindow()
{
    return qobject_cast<TQVMain *>(MainForm());
}

// Commands whose window is missing do nothing and report nothing. Go to and the repetition history
// do not depend on either pointer.
void runInElementWindow(TBrowserShortcut command)
{
    TElWind *w = elementWindow();
    TQVMain *main = mainWindow();
    switch (command) {
    case bsApplyTemplate: if (w) w->ApplyTemplate(); break;
    case bsDismiss: if (w) w->MIDismissClick(); break;
    case bsDone: if (w) w->DoneClick(); break;
    case bsImpose: if (w) w->ImposeTemplate(true, true); break;
    case bsLinkMember: if (w) w->MILinkMemberClick(); break;
    case bsMemorize: if (w) w->MIRememberClick(); break;
    case bsNextComponent: if (w) w->SelectNextComponent(); break;
    case bsLaterToday: if (w) w->MILaterTodayClick(); break;
    case bsTitle: if (w) w->MITitleClick(); break;
    case bsTransfer: if (w) w->MITransferElementClick(); break;
    case bsGoTo: Services().MainWindow().GoToElement(); break;
    case bsCommander: if (main) main->MICommanderClick(); break;
    case bsPlan: if (main) main->MIPlanClick(); break;
    case bsTasklist: if (main) main->MITasklistClick(); break;
    case bsDozemark: if (main) main->MIDozemarkClick(); break;
    case bsExecuteRepetition: if (w) w->ExecuteRepetition(); break;
    case bsElementParameters: if (w) w->EditElementParametersExt(); break;
    case bsPriority: if (w) w->EditPriority(); break;
    case bsRepetitionHistory: ShowRepetitionHistory(); break;
    case bsAncestors: if (main) main->PathListButtonClick(); break;
    }
}

} // namespace

// The table is built on the first call and returned by mutable reference, so replacing an entry
// affects all later callers. Its entries look up the database and windows at the time they run,
// which lets them cope with windows that come and go.
TBrowserHandOvers &BrowserHandOvers()
{
    static TBrowserHandOvers handOvers{
        [](TQueue &queue, TSubsetOp operation) {
            if (TDatabase *db = Database())
                db->ElementOperations(queue, operation);
        },
        [](const TPostponeData &data) {
            // Cleared before the dialog opens, so the number returned counts this run and not an
            // earlier one.
            PostponeCounters().Postponed = 0;
            ShowPostponeDialog(data, true);
            return PostponeCounters().Postponed;
        },
        [](uint16_t &range, TETypeSet types) { return InputIntervalRange(range, types); },
        [](TETypeSet types, uint16_t range) { AdvanceSubset(types, range); },
        [](TItems &items, int firstDay, int lastDay, int newFirst, int newLast) {
            items.RescheduleRepetitions(firstDay, lastDay, newFirst, newLast);
        },
        [](TLearningMode mode) {
            if (TElWind *w = elementWindow())
                w->ExecuteLearning(mode);
        },
        [] {
            if (TElWind *w = elementWindow())
                w->GoRandomTest();
        },
        [] {
            if (TElWind *w = elementWindow())
                w->GoNeural();
        },
        [] {
            if (TQVMain *main = mainWindow())
                main->BrowseOutstandingElements();
        },
        runInElementWindow,
    };
    return handOvers;
}

// A browser that was destroyed clears the QPointer, and a hidden one is passed over; both cases
// fall back to the active browser. The result can be null.
TBrowser *SearchedBrowser()
{
    if (searchingBrowser && searchingBrowser->isVisible())
        return searchingBrowser.data();
    return dynamic_cast<TBrowser *>(ActiveBrowser());
}

// ---- Rules over a list ----

namespace {

// Every qualifying element at row r moves to position r of the queue;
// progress and Cancel at rows divisible by 500 that hold one.
int saveListInQueue(TQueue *queue, const QList<int> &list, const std::function<bool(int)> &qualifies,
                    TProgressBox *box)
{
    // Without a queue the list is left alone and the count is 0.
    if (!queue)
        return 0;
    int moved = 0;
    for (int row = 1; row <= list.size(); ++row) {
        const int element = list[row - 1];
        if (element <= 0 || !qualifies(element))
            continue;
        // The check comes before the insert, so a cancelled row stays where it was while the rows
        // before it keep their new positions.
        if (box && row % 500 == 0) {
            box->ShowDone(row);
            if (box->Break())
                break;
        }
        // The position is the row in the list, not the count of moved elements: in the list 7, 0,
        // 9 element 9 goes to position 3, though just one was moved before it.
        queue->Insert(element, row);
        ++moved;
    }
    return moved;
}

} // namespace

int SaveListInPendingQueue(TDatabase &db, const QList<int> &list, TProgressBox *box)
{
    // Elements that are not pending are skipped, so this reorders the pending queue and does not
    // bring new elements into it.
    return saveListInQueue(db.Pending.get(), list, [&db](int element) { return db.IsPending(element); }, box);
}

int SaveListInPriorityQueue(TDatabase &db, const QList<int> &list, TProgressBox *box)
{
    return saveListInQueue(db.PQueue.get(), list, [](int) { return true; }, box);
}

void SaveListAsFinalDrill(TDatabase &db, const QList<int> &list)
{
    // The name has to be copied before the queue is released below. Without a current queue the
    // standard place in the collection is used.
    const QString file = db.Drill ? db.Drill->Filename : db.DatabasePath() + QStringLiteral("/info/drill.dat");
    // The order matters: let go of the old queue, delete its file, write the new list, and then
    // open a new queue on that file. Removing or rewriting the file under a live on-disk queue
    // would leave the two out of step.
    db.Drill.reset();
    QFile::remove(file);
    WriteSubsetFile(file, std::vector<int32_t>(list.begin(), list.end()));
    db.Drill = std::make_unique<TQueue>(file, OnDisk);
    db.DrillRandomized = true;
    StatisticsServices().Update();
}

int SwapQuestionsWithAnswers(TDatabase &db, const QList<int> &list, TProgressBox *box)
{
    int swapped = 0;
    for (int position = 1; position <= list.size(); ++position) {
        // Progress shows at positions 50, 100 and so on. Cancelling keeps the swaps already saved,
        // since each element is saved in its own turn.
        if (box && position % 50 == 0) {
            box->ShowDone(position);
            box->MsgExtra(QStringLiteral("Swapped"), QString::number(swapped));
            if (box->Break())
                break;
        }
        const int element = list[position - 1];
        if (element <= 0 || !db.CorrectElement(element) || db.IsDeleted(element))
            continue;
        TComponentData data(&db);
        if (!data.Load(element))
            continue;
        // Component numbers start at 1 and 0 means none was found. An element lacking either side,
        // or whose two searches end at the same component, is left untouched.
        const int q = data.FindFirstQTextComponent();
        const int a = data.FindFirstATextComponent();
        if (q == 0 || a == 0 || q == a)
            continue;
        // Both text members are read before the swap, because afterwards q and a hold each other's
        // text. The title test below needs the old assignment.
        const int question = data.GetTextItem(q), answer = data.GetTextItem(a);
        data.SwapTextItems(q, a);
        // Fonts move along with the texts, so each text keeps its own look.
        data.SwapFontItems(q, a);
        data.SetModified(true);
        data.Save(element);
        ++swapped;
        // The title follows the question just when it was taken from it. With question 12, answer
        // 34 and title 12 the title becomes 34; a title with a member of its own stays.
        if (question > 0 && answer > 0 && db.GetTitleItem(element) == question)
            db.SetTitlePointer(element, answer);
    }
    return swapped;
}

// Members come back in the order they are first met, each one once, even when several elements
// share a text.
QList<int> ListedTextMembers(TDatabase &db, const QList<int> &list)
{
    QList<int> members;
    QSet<int> taken;
    for (const int element : list) {
        if (element <= 0 || !db.CorrectElement(element) || db.IsDeleted(element))
            continue;
        TComponentData own(&db), templ(&db), merged(&db);
        // Working on the merged data rather than the element's own lets components that come from
        // its template count as well.
        db.MergeComponentData(element, own, templ, merged);
        for (int n = 1; n <= merged.DComponentNo(); ++n) {
            // Other component types are skipped, as their item numbers are not members of the text
            // registry.
            const TComponentType type = merged.GetType(n);
            if (type != ctText && type != ctSpell && type != ctRTF && type != ctHTM)
                continue;
            const int member = merged.GetTextItem(n);
            // Member 0 or below means the component has no text in the registry.
            if (member > 0 && !taken.contains(member)) {
                taken.insert(member);
                members << member;
            }
        }
    }
    return members;
}

// Builds two parallel lists, where entry i of ordinals belongs to entry i of positions. Both must
// be written in the same order before they are sorted together.
void WriteTextRegistrySubset(TDatabase &db, const QList<int> &members)
{
    TRegistry *texts = db.TextRegistry;
    // Subset 0 is selected before size and indexes are read, so both refer to the same view of the
    // registry.
    texts->SetSubset(0);
    const int size = texts->RegistrySize[0];
    std::vector<int32_t> positions, ordinals;
    for (const int member : members) {
        positions.push_back(member);
        // Counting down from the size turns the order round: in a registry of 100, index 1 gets 99
        // and index 100 gets 0.
        ordinals.push_back(size - texts->GetIndex(member));
    }
    // Subset 1 is released from memory before its file is replaced.
    texts->FreeMembers(1);
    const QString subset = texts->GetSubsetFileName(1);
    const QString ordinalFile = texts->GetRegistryFileName() + QStringLiteral(".ord");
    WriteSubsetFile(subset, positions);
    WriteSubsetFile(ordinalFile, ordinals);
    SortSubsetFile(subset, ordinalFile);
}

// ---- The browser's commands ----

void TBrowser::MakeOperationTarget()
{
    // Process commands take no browser as an argument, so these two shared variables tell them
    // which one to work on. Call this right before such a command, as another browser may have set
    // them since.
    ProcessTarget = ptBrowser;
    ProcessTargetForm = this;
}

// Needs an open database, which it does not check; the callers do so first. An existing file of
// the same name is meant to be replaced by the current list.
void TBrowser::ListToFile(const QString &name) const
{
    TDatabase *db = Database();
    ForceFolderPath(db->GetSubsetPath());
    const QList<int> list = ListedElements();
    WriteSubsetFile(db->GetSubsetPath() + u'/' + name, std::vector<int32_t>(list.begin(), list.end()));
}

void TBrowser::BrowserOperations(TSubsetOp operation)
{
    TDatabase *db = Database();
    if (!db || !db->Opened() || !Items)
        return;
    try {
        // The question is asked just for operations that require acceptance; the others start at
        // once. Any answer but Yes leaves the elements alone.
        if (RequiresAcceptance(operation)
            && AskYesNo(QStringLiteral("Do you want to ") + SubsetOperationVerb(operation)
                        + QStringLiteral(" all browser elements?"))
                   != mrYes)
            return;
        ExportQueue([operation](TQueue &queue) { BrowserHandOvers().ElementOperations(queue, operation); });
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot perform operation on the browser"), &e);
    }
}

void TBrowser::TransferBrowserToBranch(int element)
{
    // The target branch travels in the shared operation record, so it has to be set before the
    // operation starts.
    SubsetOperationRecord.ToBranch = element;
    BrowserOperations(noTransfer);
}

void TBrowser::AddToOutstandingClick()
{
    // The question is about skipping while the flag is about including, so Yes stores false.
    // Cancel returns before the record is changed.
    switch (AskYesNoCancel(QStringLiteral("Skip elements added or reviewed today?"))) {
    case mrYes: SubsetOperationRecord.IncludeTodayElements = false; break;
    case mrNo: SubsetOperationRecord.IncludeTodayElements = true; break;
    default: return;
    }
    BrowserOperations(noAddToOutstanding);
}

void TBrowser::RescheduleForToday()
{
    TDatabase *db = Database();
    if (!db || !db->Opened() || !Items)
        return;
    {
        // The wait cursor lasts for the rescheduling and ends with the block, before the list is
        // rebuilt.
        TWaitCursor wait;
        const int today = db->Today();
        // The same day is given as both ends of the new range, so the browser's span from FirstDay
        // to LastDay is aimed at today alone.
        BrowserHandOvers().Reschedule(*Items, BParams.FirstDay, BParams.LastDay, today, today);
    }
    RefreshBrowserSelect(rsNone);
}

void TBrowser::PostponeBrowser(bool delayAll)
{
    TDatabase *db = Database();
    if (!db || !db->Opened() || !Items)
        return;
    try {
        ListToFile(QStringLiteral("postponing.sub"));
        TPostponeData data = DefaultPostponeData();
        // Saved settings are loaded over the defaults, and the fields particular to this call are
        // set afterwards so that loading cannot overwrite them.
        MemoryServices().LoadPostponeSettings(data, 1, QStringLiteral("Default"));
        data.Scope = postBrowser;
        data.DelayAll = delayAll;
        // Must name the same file that ListToFile has just written.
        data.SubsetFile = db->GetSubsetPath() + QStringLiteral("/postponing.sub");
        // The browser can be destroyed while the postpone dialog is open. The pointer then turns
        // null and no member may be touched after the call.
        const QPointer<TBrowser> self = this;
        const int postponed = BrowserHandOvers().Postpone(data);
        if (!self)
            return;
        // A list of outstanding elements is out of date once some were postponed, so it is
        // collected anew. Other browsers just refresh in place.
        if (TheType == btOutstanding && postponed > 0)
            BrowserHandOvers().BrowseOutstanding();
        else
            RefreshBrowserSelect(rsNone);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error postponing the browser"), &e);
    }
}

void TBrowser::AdvanceBrowser(TETypeSet types)
{
    TDatabase *db = Database();
    if (!db || !db->Opened() || !Items)
        return;
    uint16_t range = 0;
    // Fills range and returns false when the user backs out, in which case neither a file nor an
    // element is touched.
    if (!BrowserHandOvers().AskIntervalRange(range, types))
        return;
    try {
        // The hand-over receives types and a range but no list, so the list is put into the subset
        // file beforehand.
        ListToFile(QStringLiteral("advance.sub"));
        BrowserHandOvers().Advance(types, range);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error advancing elements"), &e);
    }
    // Also reached after a reported error, since some elements may have changed by then.
    RefreshBrowserSelect(rsNone);
}

void TBrowser::ExecuteBrowserLearning(TLearningMode mode)
{
    TDatabase *db = Database();
    if (!db || !db->Opened() || !Items)
        return;
    try {
        // A subset already loaded is freed first, so that its elements do not mix with the new
        // ones.
        if (db->LearnSubsetLoaded())
            db->FreeSubsetLearning();
        db->SetUpSubsetLearning(mode);
        // Both counters start from zero before the collected elements are distributed.
        SubsetLearning.SubsetOutstandingItems = 0;
        SubsetLearning.SubsetOutstandingTopics = 0;
        SettingsInForce.SubsetTitle = windowTitle();
        SettingsInForce.SubsetDate = FormatDateTime(QStringLiteral("ddddd"), db->TodayDate());
        SettingsInForce.BranchRoot = 0;
        const QList<int> list = ListedElements();
        // The list goes to the subset file and is read back into the collected queue, so file and
        // queue hold the same elements before they are distributed.
        WriteSubsetFile(SettingsInForce.SubsetFile, std::vector<int32_t>(list.begin(), list.end()));
        ReadSubsetIntoQueue(SettingsInForce.SubsetFile, *SubsetLearning.SubsetCollected);
        db->DistributeSubsetRepetitions();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error collecting subset review elements"), &e);
        return;
    }
    // Reached just on success; after an error the browser stays open and no review starts.
    close();
    BrowserHandOvers().Learn(mode);
}

void TBrowser::StartRandomTest()
{
    TDatabase *db = Database();
    if (!db || !db->Opened() || !Items)
        return;
    // Both the subset review and the previous test are dropped before the new test is put
    // together.
    db->FreeSubsetLearning();
    db->FreeRandomTestItems();
    // The list is filled first and then handed to the database as its RandomTestItems, which the
    // next start releases through FreeRandomTestItems.
    auto *test = new TItems(TheType);
    ExportQueue([test](TQueue &queue) { test->FillOutFromQueue(queue); });
    db->RandomTestItems = test;
    close();
    BrowserHandOvers().RandomTest();
}

void TBrowser::RandomReview()
{
    if (!Items)
        return;
    // A result of 0 or less means there is no row to go to, and the current row stays.
    const int row = Items->GetRandomPosition(CurrentRow());
    if (row <= 0)
        return;
    // The row is filled before it becomes current.
    FillRow(row);
    SetCurrentRow(row);
}

void TBrowser::GoNeuralClick()
{
    TDatabase *db = Database();
    if (!db || !db->Opened() || !Items)
        return;
    // Sorting comes first because the queue below takes over the order of the rows.
    SortForReview(false);
    TMemoryServices &memory = MemoryServices();
    // Starts from a new queue, so nothing from an earlier neural review remains in it.
    memory.FreeNeuralQueue();
    memory.CreateNeuralQueue();
    if (TNeuralQueue *queue = memory.NeuralQueue())
        ExportQueue([queue](TQueue &listed) { queue->AddQueue(listed, 0); });
    memory.ExpandNeuralQueue(30, 0.6);
    // A second, wider expansion runs just when the first leaves fewer than 50 elements: 49
    // triggers it, 50 does not.
    if (memory.NeuralQueueSize() < 50)
        memory.ExpandNeuralQueue(60, 0.5);
    // Set after the last expansion and before the review opens.
    memory.MarkNeuralQueueBuilt();
    close();
    BrowserHandOvers().NeuralReview();
}

void TBrowser::SaveInQueueClick(bool pending)
{
    TDatabase *db = Database();
    const QString queue = pending ? QStringLiteral("pending") : QStringLiteral("priority");
    // The question is asked just when a database is open. Any answer but Yes ends the command with
    // both queues unchanged.
    if (!db || !db->Opened() || AskYesNo(QStringLiteral("Modify the ") + queue + QStringLiteral(" queue?")) != mrYes)
        return;
    TProgressBox box(Services().ElementWindow().DialogOwner());
    box.Show(QStringLiteral("Saving browser in the ") + queue + QStringLiteral(" queue"), BrowserSize());
    if (pending)
        SaveListInPendingQueue(*db, ListedElements(), &box);
    else
        SaveListInPriorityQueue(*db, ListedElements(), &box);
}

void TBrowser::SaveDrillClick()
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    // An empty or missing drill queue is replaced without asking, as nothing would be lost.
    if (db->Drill && db->Drill->Size > 0 && AskYesNo(QStringLiteral("Overwrite final drill queue?")) != mrYes)
        return;
    try {
        SaveListAsFinalDrill(*db, ListedElements());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save the final drill queue"), &e);
    }
}

void TBrowser::SwapQAClick()
{
    TDatabase *db = Database();
    if (!db || !db->Opened()
        || AskYesNo(QStringLiteral("Are you sure you want to swap all questions with answers in the element set?"))
               != mrYes)
        return;
    {
        // The box is gone before the element window is refreshed.
        TProgressBox box(MainForm());
        box.Show(QStringLiteral("Swapping questions with answers"), BrowserSize());
        SwapQuestionsWithAnswers(*db, ListedElements(), &box);
    }
    TElementWindowServices &window = Services().ElementWindow();
    // The element on display may be one of those swapped. The reload flag is set before the
    // refresh so that its data is read again and not merely redrawn.
    window.SetElementReload(true);
    window.RefreshElement();
    RefreshBrowserSelect(rsNone);
}

void TBrowser::SearchBrowserClick()
{
    // Remembered for SearchedBrowser, which must still find this browser while the dialog has the
    // focus.
    searchingBrowser = this;
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    // The list is written before the dialog opens, so the search has the rows as they are now.
    ListToFile(QStringLiteral("searched_browser.sub"));
    ShowFindDialog(SearchBrowser, rtText, 0);
}

void TBrowser::SearchAndReplaceClick()
{
    searchingBrowser = this;
    // The text registry window, if there is one, is closed before the replace dialog opens.
    if (TRegistryForm *texts = RegistryWindowOf(rtText))
        texts->close();
    ShowReplaceDialog(rtText, SearchReplaceBrowser);
}

void TBrowser::FindTitleClick(bool all)
{
    searchingBrowser = this;
    ShowFindDialog(all ? SearchBrowserTitles : SearchBrowserTitle, rtText, 0);
}

void TBrowser::TextSubsetClick()
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    try {
        // The scope covers both gathering the members and writing the subset, and ends before the
        // registry window opens.
        TRegistryFilesScope files(db->TextRegistry);
        WriteTextRegistrySubset(*db, ListedTextMembers(*db, ListedElements()));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot make the text subset of the browser"), &e);
        return;
    }
    // Subset 1 is the one WriteTextRegistrySubset has just written. After an error this is not
    // reached, so a half-made subset is not shown.
    Services().MainWindow().OpenRegSubset(rtText, 1);
}

void TBrowser::ProcessBrowserClick(const QPoint &at)
{
    MakeOperationTarget();
    // Built on first use and then kept; the Process button's drop-down shares the same menu.
    if (!FProcessMenu)
        FProcessMenu = CreateProcessMenu(this);
    // Opens the menu a little up and to the left of the point: at (200, 100) it appears at (185,
    // 85).
    FProcessMenu->popup(at - QPoint(15, 15));
}

void TBrowser::MenuButtonClick()
{
    auto *button = Speedbar->findChild<QToolButton *>(QStringLiteral("MenuBtn"));
    // Placed just below the button, at its left edge. Without the button the menu opens at the
    // mouse pointer.
    PopupMenu1->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
}

void TBrowser::RowShortcut(TBrowserShortcut command, bool showRow)
{
    // The window commands carry no element number, so the row's element is brought up first. With
    // showRow false the command works on whatever is already displayed.
    if (showRow)
        ShowRowElement(CurrentRow());
    BrowserHandOvers().WindowCommand(command);
    // Done takes the element out of the list's concern, so its thumb is dropped after the command
    // has run.
    if (command == bsDone)
        DropThumb(CurrentRow());
}

// ---- The invisible menu and the operation buttons ----

void TBrowser::CreateInvisibleMenu(QMenu *invisible)
{
    struct TItem {
        const char *name, *caption, *key;
        std::function<void(TBrowser &)> run;
    };
    // The two helpers differ in one point: row first shows the current row's element, other leaves
    // the display alone.
    const auto row = [](TBrowserShortcut command) {
        return [command](TBrowser &b) { b.RowShortcut(command, true); };
    };
    const auto other = [](TBrowserShortcut command) {
        return [command](TBrowser &b) { b.RowShortcut(command, false); };
    };
    // An empty key text gives an empty key sequence, so that entry has no shortcut.
    const TItem items[] = {
        {"InvApplyTemplate", "Apply template", "Ctrl+Shift+M", row(bsApplyTemplate)},
        {"InvClose", "Inv: Close", "Ctrl+F4", [](TBrowser &b) { b.close(); }},
        {"InvCommander", "Inv: Commander", "Ctrl+Return", other(bsCommander)},
        {"InvCountBurden", "Inv: Count Burden", "Ctrl+Shift+B", [](TBrowser &b) { b.BrowserOperations(noStatistics); }},
        {"InvDismiss", "Inv: Dismiss", "Ctrl+D", row(bsDismiss)},
        {"InvDone", "Inv: Done", "Ctrl+Shift+Return", row(bsDone)},
        {"InvElParam", "Inv: El Param", "Ctrl+Shift+P", row(bsElementParameters)},
        {"InvExecuteRepetition", "Inv: Execute repetition", "Ctrl+Shift+R", row(bsExecuteRepetition)},
        {"InvGoTo", "Inv: Go to", "Ctrl+G", other(bsGoTo)},
        {"InvImpose", "Inv: Impose", "Ctrl+Shift+F2", row(bsImpose)},
        {"InvLinkMember", "Link member", "Ctrl+Shift+K", other(bsLinkMember)},
        {"InvMemorize", "Memorize", "Ctrl+M", other(bsMemorize)},
        {"InvNextComponent", "Next component", "Ctrl+T", other(bsNextComponent)},
        {"InvPlan", "Inv: Plan", "Ctrl+P", other(bsPlan)},
        {"InvPostpone", "Inv: Postpone", "", [](TBrowser &b) { b.PostponeBrowser(false); }},
        {"InvPriority", "Inv: Priority", "Alt+P", row(bsPriority)},
        {"InvRepetitionHistory", "Inv: Repetition history", "Ctrl+Shift+H", row(bsRepetitionHistory)},
        {"InvReviewAll", "Inv: Review all", "Ctrl+Shift+L", [](TBrowser &b) { b.ExecuteBrowserLearning(lmForceSubset); }},
        {"InvShift", "Inv: Shift", "Ctrl+Shift+J", row(bsLaterToday)},
        {"InvShowAncestors", "Inv: Show Ancestors", "Ctrl+Shift+X", other(bsAncestors)},
        {"InvDozemark", "Dozemark", "F12", other(bsDozemark)},
        {"InvTasklist", "Inv: Tasklist", "F4", other(bsTasklist)},
        {"InvTitle", "Inv: Title", "Alt+T", row(bsTitle)},
        {"InvTransfer", "Inv: Transfer", "Ctrl+Shift+T", row(bsTransfer)},
    };
    for (const TItem &item : items) {
        // The handler keeps its own copy of the function, as the table is local and gone by the
        // time a shortcut is used.
        const std::function<void(TBrowser &)> run = item.run;
        AddItem(invisible, QLatin1String(item.name), QLatin1String(item.caption), QKeySequence(QLatin1String(item.key)),
                [this, run] { run(*this); });
    }
}

void TBrowser::CreateOperationButtons()
{
    Speedbar->addSeparator();
    const auto button = [this](const char *name, const QString &text, const QString &hint,
                               std::function<void()> handler) { return AddButton(name, text, hint, std::move(handler)); };
    // Has no handler of its own, since a click opens the drop-down menu set below.
    QToolButton *process = button("ProcessBtn", QStringLiteral("Process"),
                                  QStringLiteral("Open a menu with operation for processing all elements in the browser"),
                                  nullptr);
    // The process menu is built when it is first wanted; the button's
    // drop-down shows the same commands.
    auto *dropDown = new QMenu(process);
    // Filled the first time it opens and skipped after that. It shows the very actions of the
    // process menu, so a change to one of them appears in both places.
    connect(dropDown, &QMenu::aboutToShow, this, [this, dropDown] {
        if (!dropDown->isEmpty())
            return;
        if (!FProcessMenu)
            FProcessMenu = CreateProcessMenu(this);
        dropDown->addActions(FProcessMenu->actions());
    });
    process->setMenu(dropDown);
    process->setPopupMode(QToolButton::InstantPopup);
    connect(process, &QToolButton::pressed, this, [this] { MakeOperationTarget(); });
    button("SpreadPriorityBtn", QStringLiteral("Spread"),
           QStringLiteral("Spread the priority of elements in the browser in a selected range in proportion to "
                          "current priority"),
           [this] {
               // The target is set on each click, because another browser may have been the target
               // in between; the template and picture buttons do the same.
               MakeOperationTarget();
               SubsetOperation(noFitPriority);
           });
    button("ApplyTemplateBtn", QStringLiteral("Template"), QStringLiteral("Apply a template to all elements in the browser"),
           [this] {
               MakeOperationTarget();
               ProcessTemplateCommand(noApplyTemplate);
           });
    button("AddPictureBtn", QStringLiteral("Picture"), QStringLiteral("Add a picture to all elements in the browser"),
           [this] {
               MakeOperationTarget();
               ProcessTemplateCommand(noInsertPictures);
           });
    button("AddToOutstandingBtn", QStringLiteral("Outstanding"),
           QStringLiteral("Add browsed elements to the outstanding queue"), [this] { AddToOutstandingClick(); });
    button("PostponeBtn", QStringLiteral("Delay"), QStringLiteral("Delay repetitions"), [this] { PostponeBrowser(false); });
    // Tasks are advanced together with topics here; items have their own button next to it.
    button("AdvanceTopicsBtn", QStringLiteral("Advance"), QStringLiteral("Advance topic review"),
           [this] { AdvanceBrowser({etTopic, etTask}); });
    button("AdvanceItemsBtn", QStringLiteral("Shorten"), QStringLiteral("Shorten item intervals"),
           [this] { AdvanceBrowser({etItem}); });
    button("RescheduleBtn", QStringLiteral("Today"),
           QStringLiteral("Schedule repetition of elements listed in the browser for today"),
           [this] { RescheduleForToday(); });
    // Runs the same command as the Ctrl+Shift+L entry of the invisible menu, so both need to
    // change together.
    button("ReviewAllBtn", QStringLiteral("Review"),
           QStringLiteral("Review all the material in the browser in the presently displayed sequence (Ctrl+Shift+L)"),
           [this] { ExecuteBrowserLearning(lmForceSubset); });
    button("ReviewTopicsBtn", QStringLiteral("Topics review"), QStringLiteral("Review all topics in the browser"),
           [this] { ExecuteBrowserLearning(lmForceTopics); });
}
