// Learning from the menu, the element browsers, the random test and the
// commands on today's queues.
#include "contents/BrowserWindow.h"
#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/InputDialogs.h"
#include "core/files/FileKinds.h"
#include "core/text/StrUtils.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "elementwindow/ElWind.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/startup/StartupWindows.h"
#include "database/seams/MemoryServices.h"
#include "memory/scheduling/PostponeDialog.h"
#include "platform/widgets/KeyDispatcher.h"
#include "database/seams/StatisticsServices.h"
#include "contents/ElementFilter.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

// The random test types whose tested elements are never memorized.
bool RefusesMemorizing(TBrowserType type)
{
    // RandomTest asks this when the caller wants results committed. A type that is not listed
    // here, such as btFilter or btSubset, may commit.
    switch (type) {
    case btDrill:
    case btOutstanding:
    case btDismissed:
    case btMemorized:
    case btLeeches:
    case btSemiLeeches:
        return true;
    default:
        return false;
    }
}

// A queue that has not been created counts as empty, so callers can compare sizes without a null
// check of their own.
int queueSize(const std::unique_ptr<TQueue> &queue)
{
    return queue ? queue->Size : 0;
}

// A missing menu or an unknown entry name is passed over silently. A misspelt name therefore
// raises no error: the entry just keeps its old state.
void enableEntry(TMainMenu *menu, const char *name, bool enabled)
{
    if (QAction *item = menu ? menu->Item(QLatin1String(name)) : nullptr)
        item->setEnabled(enabled);
}

// The wait cursor for the scope.
struct TWaitCursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair
    // to a scope restores the cursor on an early return and on an exception too.
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

// ---- Learning ----

TQueueSizes TQVMain::queueSizes() const
{
    // With no collection open the sizes stay as TQueueSizes initialises them, and the two menu
    // handlers below still get a usable value.
    TQueueSizes sizes;
    if (FDatabase->Opened()) {
        sizes.Outstanding = FDatabase->OutstandingCount(false);
        sizes.Pending = queueSize(FDatabase->Pending);
        sizes.Drill = queueSize(FDatabase->Drill);
        sizes.Memorized = FDatabase->DataRecord.MemorizedCount;
        sizes.Total = FDatabase->DataRecord.Total;
    }
    return sizes;
}

void TQVMain::BeginLearning(TLearningMode mode)
{
    // Without an element window the request is dropped silently.
    if (TElWind *window = ElWindLogic())
        window->BeginLearning(mode);
}

void TQVMain::MILearnClick()
{
    try {
        // LearnMenuState decides from the queue sizes alone; this handler just carries its answer
        // to the entries. Cutting the drill and learning the drill share one flag, since both need
        // drill elements.
        const TLearnMenuState state = LearnMenuState(queueSizes());
        TMainMenu *menu = FMainMenu.get();
        enableEntry(menu, "MILearnOutstanding", state.Outstanding);
        enableEntry(menu, "MILearnNew", state.New);
        enableEntry(menu, "MILearnDrill", state.Drill);
        enableEntry(menu, "MICutDrills", state.Drill);
        enableEntry(menu, "MILearnAll", state.Learn);
        enableEntry(menu, "MIRandomLearning", state.RandomLearning);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error enabling Learn menu items"), &e);
    }
}

void TQVMain::MIViewClick()
{
    try {
        // The path is left empty while no collection is open, and the two file entries below test
        // for that first. Without the test they would look for "/last_browser.sub" at the root of
        // the file system.
        const QString subsets = FDatabase->Opened() ? FDatabase->GetSubsetPath() : QString();
        const TViewMenuState state = ViewMenuState(queueSizes());
        TMainMenu *menu = FMainMenu.get();
        enableEntry(menu, "MIBrowsePending", state.Pending);
        enableEntry(menu, "MIBrowseDrill", state.Drill);
        enableEntry(menu, "MIBrowseOutstanding", state.Outstanding);
        enableEntry(menu, "MIBrowseMemorized", state.Memorized);
        enableEntry(menu, "MIBrowseDismissed", state.Dismissed);
        // The entry needs a real file: a missing path or a folder of that name leaves it disabled.
        enableEntry(menu, "MILast", !subsets.isEmpty() && QFileInfo(subsets + QStringLiteral("/last_browser.sub")).isFile());
        enableEntry(menu, "MIBrowseSearched", !subsets.isEmpty() && QFileInfo(subsets + QStringLiteral("/searched.sub")).isFile());
        if (QAction *other = menu->Item(QStringLiteral("MIOtherBrowsers")))
            other->setVisible(QuorvalenLevel() == levProfessional);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Exception raised at clicking View"), &e);
    }
}

void TQVMain::MIRandomizeClick()
{
    const bool open = FDatabase->Opened();
    // Shuffling takes at least two elements, so a queue of 1 leaves the entry disabled and a queue
    // of 2 enables it.
    enableEntry(FMainMenu.get(), "MIRandomizeDrill", open && queueSize(FDatabase->Drill) > 1);
    enableEntry(FMainMenu.get(), "MIRandomizePending", open && queueSize(FDatabase->Pending) > 1);
}

void TQVMain::MIRandomTestsClick()
{
    TMainMenu *menu = FMainMenu.get();
    // A non-null RandomTestItems is the sign of a running test; RandomTest sets it once its list
    // is filled.
    const bool running = FDatabase->RandomTestItems != nullptr;
    QAction *resume = menu->Item(QStringLiteral("MIResumeTest"));
    QAction *all = menu->Item(QStringLiteral("MIRandomAll"));
    resume->setEnabled(running);
    // One key serves two entries in turn. While a test runs Alt+F11 resumes it, otherwise it
    // starts a test of all elements. The other entry must lose the key, because Qt treats a
    // shortcut held by two enabled actions as ambiguous and triggers neither.
    const QKeySequence key(QStringLiteral("Alt+F11"));
    SetMenuKey(running ? resume : all, key);
    SetMenuKey(running ? all : resume, QKeySequence());
}

void TQVMain::MISortOptionsClick()
{
    if (QAction *item = FMainMenu->Item(QStringLiteral("MIAutoSort"))) {
        // A QAction shows no check mark until it is checkable, so this comes before the state is
        // set.
        item->setCheckable(true);
        item->setChecked(FDatabase->Opened() && SettingsInForce.AutoSort);
    }
}

void TQVMain::MIPostponeOptionsClick()
{
    if (QAction *item = FMainMenu->Item(QStringLiteral("MIAutoPostpone"))) {
        item->setCheckable(true);
        // The mark is read afresh from the settings in force, which MIAutoPostponeClick switches;
        // it shows as off while no collection is open.
        item->setChecked(FDatabase->Opened() && SettingsInForce.AutoPostpone);
    }
}

// ---- Browsers ----

QWidget *TQVMain::Browser(TBrowserType BType) const
{
    // The cast turns a negative value into a huge one, so this single comparison guards both ends
    // of the array. The result is null when the type has no live window, because a QPointer clears
    // itself when its widget is destroyed.
    return size_t(BType) < FBrowsers.size() ? FBrowsers[BType].data() : nullptr;
}

bool TQVMain::OpenElementFilter(int FilterType)
{
    // An exception is reported and then counts like a cancelled dialog: callers get false and give
    // up.
    try {
        return ContentsServices().ShowElementFilter(FilterType);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot open item filter dialog"), &e);
        return false;
    }
}

// Asks for whatever the browser type still needs and puts the answers into BP. False means that
// the user cancelled or a dialog failed, and OpenBrowser then leaves any existing browser of that
// type as it was. Types without a case of their own need no question and pass with BP unchanged.
bool TQVMain::PrepareBrowserParameters(TBrowserType BType, TBrowserParameters &BP)
{
    try {
        switch (BType) {
        case btFilter:
            return OpenElementFilter(ftGeneral);
        case btLeeches:
        case btSemiLeeches:
            return OpenElementFilter(ftLeech);
        case btSubset:
            // A file named by the caller, as OpenSubsetBrowser does, is kept; the user is asked
            // just when the name is empty.
            if (BP.SubsetFile.isEmpty())
                GetSubsetFile(true, BP.SubsetFile);
            return !BP.SubsetFile.isEmpty();
        case btRange: {
            int low = 1;
            // The same flag goes to the opening and the closing call, so the two must stay a pair
            // around the count.
            bool opened = false;
            FDatabase->OpenItemInfoFile(opened);
            int high = int(FDatabase->ItemInfoFile.RecordCount());
            FDatabase->CloseItemInfoFile(opened);
            // The range proposed is 1 to the number of records. On an empty file high is 0, and
            // std::max still gives an upper limit of 1, so the limits never cross.
            if (!InputRange(low, high, TMinLimit(1), TMaxLimit(std::max(1, high))))
                return false;
            BP.MinRange = uint32_t(low);
            BP.MaxRange = uint32_t(high);
            return true;
        }
        case btTopPriority: {
            double limit = 66;
            // The upper limit comes before the lower one here, the reverse of InputRange above.
            // The limit types keep the two from being mixed up.
            if (!GetValue(QStringLiteral("Lowest priority permitted:"), limit, 0, TMaxLimit(100), TMinLimit(0)))
                return false;
            BP.PriorityLimit = limit;
            return true;
        }
        default:
            return true;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error processing browser dialog"), &e);
        return false;
    }
}

// BP is taken by value, so the answers that PrepareBrowserParameters adds stay in this call and do
// not reach the caller.
void TQVMain::OpenBrowser(TBrowserType BType, TBrowserParameters BP)
{
    if (size_t(BType) >= FBrowsers.size() || !FDatabase->Opened())
        return;
    try {
        // This comes before the questions to the user, so the layout is stored even when the user
        // then cancels.
        StoreLastUsedLayout();
        if (!PrepareBrowserParameters(BType, BP))
            return;
        // Created after the dialogs, which therefore show the normal cursor. On an exception it is
        // destroyed before the handler runs, so the error message shows the normal cursor as well.
        TWaitCursor wait;
        auto *browser = static_cast<TBrowserWindow *>(FBrowsers[BType].data());
        // There is at most one window for each type. An existing one is deactivated and loses its
        // old list before OpenList loads the new one, so no pointer into the old Items may be kept
        // across this call.
        if (browser) {
            browser->MyDeactivate();
            browser->Items.reset();
        } else {
            browser = ContentsServices().NewBrowser(StartupWindows().ElWind);
            // The window is entered before it is filled. If OpenList throws, it is still known
            // here: the next call reuses it and CloseBrowsers can delete it.
            FBrowsers[BType] = browser;
        }
        browser->OpenList(BType, BP);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot open the browser"), &e);
    }
}

void TQVMain::OpenHistoryBrowser()
{
    OpenBrowser(btHistory, NoBrowserParameters);
}

void TQVMain::OpenSubsetBrowser(const QString &FileName)
{
    TBrowserParameters BP;
    BP.SubsetFile = FileName;
    OpenBrowser(btSubset, BP);
}

void TQVMain::OpenFixedSubsetBrowser(const char *name)
{
    // OpenBrowser tests for an open collection too, but only after the path has been built from
    // it.
    if (FDatabase->Opened())
        OpenSubsetBrowser(FDatabase->GetSubsetPath() + QLatin1Char('/') + QLatin1String(name));
}

void TQVMain::OpenQueueBrowser(const TQueue *TheQueue)
{
    TBrowserParameters BP;
    // Just the pointer is passed on and no ownership is taken, so the queue must live at least
    // until OpenBrowser returns.
    BP.TheQueue = TheQueue;
    OpenBrowser(btQueue, BP);
}

void TQVMain::BrowseOutstanding(int FirstDay, int LastDay, TWorkloadMode DisplayMode)
{
    TBrowserParameters BP;
    // Days are stored in 16 bits, so both must lie within 0 to 65535.
    BP.FirstDay = uint16_t(FirstDay);
    BP.LastDay = uint16_t(LastDay);
    BP.DisplayMode = DisplayMode;
    OpenBrowser(btOutstanding, BP);
}

void TQVMain::BrowseOutstandingElements()
{
    if (!FDatabase->Opened())
        return;
    // The next line reads OldestLastDay, so it has to be brought up to date first; otherwise the
    // range could start on an outdated day.
    FDatabase->UpdateOldestDay();
    BrowseOutstanding(FDatabase->DataRecord.OldestLastDay, FDatabase->Today(), dmAll);
}

bool TQVMain::BrowseElements(const QString &SubsetFile, QWidget *)
{
    // QFileInfo gives size 0 for a missing file as well as for an empty one, so both end in the
    // message and false. Removing a file that does not exist does no harm.
    if (QFileInfo(SubsetFile).size() > 0) {
        OpenSubsetBrowser(SubsetFile);
        return true;
    }
    QFile::remove(SubsetFile);
    InfoMsg(QStringLiteral("No elements found"));
    return false;
}

void TQVMain::SetSubsetBrowserCaption(const QString &caption)
{
    if (QWidget *browser = FBrowsers[btSubset].data())
        browser->setWindowTitle(caption);
}

void TQVMain::CloseBrowsers()
{
    try {
        for (QPointer<QWidget> &browser : FBrowsers)
            if (browser) {
                // Closing first lets the window handle its close event. The pointer is read again
                // for the delete: if closing has already destroyed the window, the QPointer is
                // null and deleting null does nothing. Afterwards the slot is empty and
                // OpenBrowser can fill it again.
                browser->close();
                delete browser.data();
            }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error closing browsers"), &e);
    }
}

void TQVMain::RefreshBrowsers()
{
    try {
        for (const QPointer<QWidget> &browser : FBrowsers)
            if (browser)
                static_cast<TBrowserWindow *>(browser.data())->RefreshBrowserSelect(0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error refreshing browsers"), &e);
    }
}

void TQVMain::RefreshElementInBrowsers(int ElementNo)
{
    try {
        for (const QPointer<QWidget> &browser : FBrowsers)
            if (auto *window = static_cast<TBrowserWindow *>(browser.data());
                window && window->Items && window->Items->Locate(ElementNo) > 0) {
                window->RefreshElement(ElementNo);
                window->update();
            }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error refreshing an element in the browser"), &e);
    }
}

bool TQVMain::ActivateBrowser()
{
    try {
        // The search follows the order of the browser types, not the order of use: with several
        // browsers open, the one with the lowest type value comes to the front.
        for (const QPointer<QWidget> &browser : FBrowsers)
            if (browser) {
                browser->raise();
                browser->activateWindow();
                return true;
            }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error activating browser"), &e);
    }
    return false;
}

void TQVMain::ShowFirstBrowser()
{
    for (const QPointer<QWidget> &browser : FBrowsers)
        if (browser) {
            // It is the browser in use from now on, before the desktop
            // reports the activation.
            auto *window = static_cast<TBrowserWindow *>(browser.data());
            window->ShowBrowser();
            window->BrowserActivate();
            return;
        }
}

// ---- The random test ----

void TQVMain::RandomTest(TBrowserType TheType, TBrowserParameters BP, bool Commit)
{
    if (!FDatabase->Opened())
        return;
    // Tested before any dialog and before the old test is ended, so a refused request changes
    // nothing.
    if (Commit && RefusesMemorizing(TheType)) {
        ErrorMsg(QStringLiteral("Cannot memorize tested items in this test type"));
        return;
    }
    try {
        switch (TheType) {
        case btFilter:
            if (!OpenElementFilter(ftGeneral))
                return;
            break;
        case btLeeches:
        case btSemiLeeches:
            if (!OpenElementFilter(ftLeech))
                return;
            break;
        case btSubset:
            if (BP.SubsetFile.isEmpty())
                GetSubsetFile(true, BP.SubsetFile);
            if (BP.SubsetFile.isEmpty())
                return;
            break;
        default:
            break;
        }
        // The old test ends only after the questions are answered. A cancelled dialog returns
        // above and leaves a running test as it was.
        FDatabase->KillRandomTest();
        // The list is owned here until it is filled. If FillOut throws, the list is freed and
        // RandomTestItems never points to a half-filled one.
        auto items = std::make_unique<TItems>(TheType);
        // Of the caller's parameters just the subset file is taken over. The days run from the
        // oldest outstanding day to today, whatever BP says, and the other fields keep their
        // defaults.
        TBrowserParameters fresh;
        fresh.SubsetFile = BP.SubsetFile;
        fresh.FirstDay = FDatabase->DataRecord.OldestLastDay;
        fresh.LastDay = uint16_t(FDatabase->Today());
        items->FillOut(fresh);
        // Ownership passes to the database as a plain pointer. The statistics and the element
        // window come after this line, so that they find the new list in place.
        FDatabase->RandomTestItems = items.release();
        StatisticsServices().Update();
        if (TElWind *window = ElWindLogic())
            window->GoRandomTest();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot start the random test"), &e);
    }
}

void TQVMain::RandomSubsetTest(const QString &FileName)
{
    TBrowserParameters BP;
    BP.SubsetFile = FileName;
    RandomTest(btSubset, BP, false);
}

// ---- Today's queues ----

void TQVMain::MIRandomizeDrillClick()
{
    // The menu entry may have been enabled earlier, so the queue is tested again before it is
    // used.
    if (!FDatabase->Opened() || !FDatabase->Drill)
        return;
    if (AskYesNo(QStringLiteral("Do you want to randomize final drill?")) != mrYes)
        return;
    FDatabase->Drill->Randomize();
    InfoMsg(QStringLiteral("Final drill randomized"));
}

void TQVMain::MIRandomizePendingClick()
{
    if (!FDatabase->Opened() || !FDatabase->Pending)
        return;
    if (AskYesNo(QStringLiteral("Do you want to randomize pending queue?")) != mrYes)
        return;
    {
        // The block ends the wait cursor before the message below appears.
        TWaitCursor wait;
        FDatabase->Pending->Randomize();
    }
    InfoMsg(QStringLiteral("Pending queue randomized"));
}

void TQVMain::MIRandomizeRepetitionsClick()
{
    if (!FDatabase->Opened())
        return;
    if (FDatabase->OutstandingCount(false) == 0) {
        InfoMsg(QStringLiteral("Nothing to randomize"));
        return;
    }
    const int oldest = FDatabase->DataRecord.OldestLastDay;
    const int today = FDatabase->Today();
    // A working list of all outstanding elements up to today. The shuffle changes just this list;
    // RescheduleRepetitions then has to carry the new order over to the repetitions, so fill,
    // shuffle and reschedule must keep this order.
    TItems items(btOutstanding);
    TBrowserParameters BP;
    BP.FirstDay = uint16_t(oldest);
    BP.LastDay = uint16_t(today);
    BP.DisplayMode = dmAll;
    items.FillOut(BP);
    items.Items.Randomize();
    items.RescheduleRepetitions(oldest, today, today, today);
}

void TQVMain::MICutDrillsClick()
{
    if (!FDatabase->Opened())
        return;
    // The entry's state dates from the last time MILearnClick ran, and the drill may have been
    // emptied since. The entry is then disabled here and no question is asked.
    if (queueSize(FDatabase->Drill) == 0) {
        enableEntry(FMainMenu.get(), "MICutDrills", false);
        return;
    }
    if (AskYesNo(QStringLiteral("Delete Final Drill?")) != mrYes)
        return;
    // Learning is stopped while the drill still exists, so the element window is not left learning
    // from a queue that has just been cut.
    if (TElWind *window = ElWindLogic())
        window->CancelTheLearningMode(false);
    FDatabase->CutDrills();
}

void TQVMain::MISortRepsClick()
{
    if (!FDatabase->Opened())
        return;
    const auto &s = SettingsInForce;
    MemoryServices().SortRepetitions(false, s.ItemSorting, s.TopicSorting, s.TopicProportion);
    InfoMsg(QStringLiteral("OK. Repetitions have been sorted"));
}

void TQVMain::MIAutoSortClick()
{
    if (!FDatabase->Opened())
        return;
    // This must be a reference: a copy would change the setting in the file and leave the one in
    // force as it was.
    auto &settings = SettingsInForce;
    settings.AutoSort = !settings.AutoSort;
    FDatabase->INIFile->WriteBool(QStringLiteral("Learning"), QStringLiteral("Auto-sort"), settings.AutoSort);
    if (settings.AutoSort) {
        InfoMsg(QStringLiteral("Repetitions will be sorted at the beginning of each day"));
    } else {
        // Turning the option off also clears the record of the last automatic sort, in memory and
        // in the file, so the two agree. Turning it on leaves that record alone.
        FDatabase->LastAutoSort = 0;
        FDatabase->INIFile->WriteInteger(QStringLiteral("Learning"), QStringLiteral("Last Auto-sort"), 0);
        InfoMsg(QStringLiteral("Automatic sorting of repetitions has been turned off"));
    }
    StatisticsServices().Update();
}

void TQVMain::MIAutoPostponeClick()
{
    if (!FDatabase->Opened())
        return;
    // A repetition not yet committed is carried out first, before the setting changes and
    // AutoPostponeSort can touch the repetitions.
    Services().ElementWindow().ExecuteUncommittedRepetition();
    auto &settings = SettingsInForce;
    settings.AutoPostpone = !settings.AutoPostpone;
    FDatabase->INIFile->WriteBool(QStringLiteral("Learning"), QStringLiteral("Auto-postpone"), settings.AutoPostpone);
    // Unlike the record of the auto-sort, this one is cleared in both directions.
    FDatabase->LastAutoPostpone = 0;
    FDatabase->INIFile->WriteInteger(QStringLiteral("Learning"), QStringLiteral("Last Auto-postpone"), 0);
    if (!settings.AutoPostpone) {
        InfoMsg(QStringLiteral("Automatic postponing of repetitions has been turned off"));
        return;
    }
    // The question concerns today's leftovers alone. After No or Cancel the option stays on, and
    // the message below still appears.
    if (AskYesNoCancel(QStringLiteral("Do you want to postpone repetition leftovers now?\r\n"
                                      "This will reduce your today's load of material to learn"))
        == mrYes)
        FDatabase->AutoPostponeSort(true);
    InfoMsg(QStringLiteral("Auto-postpone has been turned on\r\nMaterial overload will be reduced at the beginning of each day"));
}

void TQVMain::PostponePreset(TPostponePreset preset)
{
    if (!FDatabase->Opened())
        return;
    TPostponeData data;
    // The saved settings are loaded first because the lines below override some of them; in the
    // other order loading could undo the preset.
    MemoryServices().LoadPostponeSettings(data, 1, QStringLiteral("Default"));
    data.Scope = postAll;
    data.TopPriority = false;
    data.DelayAll = false;
    // A preset for topics skips the items, and one for items skips the topics. Any other preset
    // keeps both skip flags as they were loaded.
    if (preset == ppTopics)
        data.SkipItems = true;
    else if (preset == ppItems)
        data.SkipTopics = true;
    ShowPostponeDialog(data, ElementBrowserOpen());
}
