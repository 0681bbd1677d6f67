// The messages that other windows post to the main window, the first element
// of a freshly opened collection, and the calls through which every window
// reports a changed element.
#include "mainwindow/QVMain.h"

#include "database/seams/ContentsServices.h"
#include "contents/TargetChooser.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/StrUtils.h"
#include "core/WindowMessages.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/startup/StartupWindows.h"
#include "platform/EventHold.h"
#include "platform/widgets/PaintFreeze.h"
#include "database/seams/PlanningServices.h"
#include "registries/Concept.h"
#include "platform/Rounding.h"
#include "database/seams/StatisticsServices.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"
#include "contents/History.h"

#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>

namespace {

// A bulk operation runs: per-element notices wait for its end.
bool bulkRunning()
{
    return BulkMode || BulkOperationRunning;
}

} // namespace

// Dispatches the posted window messages by number and leaves the rest to QMainWindow. The handlers
// run from the event loop, after the code that posted them has moved on, so most check again that
// a collection is open.
bool TQVMain::event(QEvent *event)
{
    const int type = int(event->type());
    // The type range is tested first, so the cast is tried only for types 1 to 74 above
    // QEvent::User; the cast then rejects foreign events that use the same numbers.
    auto *message = type > QEvent::User && type <= QEvent::User + 74 ? dynamic_cast<TWindowMessage *>(event) : nullptr;
    if (!message)
        return QMainWindow::event(event);
    // Every handler needs the element window: once it is gone (the program is
    // closing), messages still waiting are dropped.
    if (!StartupWindows().ElWind)
        return true;
    switch (message->Number()) {
    case WM_QV_SETLEVEL:
        SetLevel(int(message->WParam));
        break;
    case WM_QV_SHOWQOD:
        ShowQODDlg();
        break;
    case WM_QV_DATEWARNING:
        DateWarning();
        break;
    case WM_QV_IMPORTTRANSFER:
        ImportTransfer();
        break;
    case WM_QV_SHOWFIRSTELEMENT:
        ShowFirstElement();
        break;
    case WM_QV_PARAMETERSCHANGED:
        ParametersChanged(int(message->LParam));
        break;
    case WM_QV_OPENREGISTRYAT:
        OpenRegistryAt(int(message->WParam), int(message->LParam));
        break;
    case WM_QV_FAVORITES:
        ShowFavorites();
        break;
    case WM_QV_RESTOREFROMTRAY:
        RestoreFromTray();
        break;
    case WM_QV_MERCY:
        MIMercyClick();
        break;
    default:
        return QMainWindow::event(event);
    }
    return true;
}

// Shows the element a collection starts with, once the statistics are updated and the outdated
// drill file is dealt with. It does nothing during recovery, without the element window or without
// an open collection.
void TQVMain::ShowFirstElement()
{
    if (Recovering || !StartupWindows().ElWind || !FDatabase->Opened())
        return;
    TElementWindowServices &elementWindow = Services().ElementWindow();
    try {
        ShowPleaseWait(QStringLiteral("Loading element"));
        StatisticsServices().Update();
        FDatabase->DeleteOutdatedDrillFile();
        // The configured default element comes first, and the history is asked only when that is
        // 0. Element 1 is the fallback: a default of 57 that CorrectElement rejects leads straight
        // to 1, without a look at the history.
        int element = SettingsInForce.DefaultElement;
        if (element == 0 && FDatabase->HistoryQueue)
            element = FDatabase->HistoryQueue->Back(0);
        if (element == 0 || !FDatabase->CorrectElement(element))
            element = 1;
        // The layout goes first, so that the windows are arranged by the time the element is
        // loaded.
        ApplyDefaultLayout();
        elementWindow.NewElement(element);
        ShowPleaseWait(QString());
        CompleteUpgradeRepair();
        // Posted rather than called, so that autoplay starts only after control is back in the
        // event loop; the element number travels in LParam.
        if (QWidget *window = ElementWindow())
            PostWindowMessage(window, WM_QV_STARTAUTOPLAY, 3, element);
        elementWindow.BringToFront();
        FDatabase->AutoPostponeSort(false);
        PlanningServices().CheckAlarm();
    } catch (const std::exception &e) {
        // An exception may have skipped the same call above, so the notice is ended here too,
        // before the error is reported.
        ShowPleaseWait(QString());
        ErrorMsgExc(QStringLiteral("Error displaying the first element"), &e);
    }
}

// The tree icon is updated at once, even in a bulk operation. The costlier refresh of browsers,
// statistics and element data is posted to ParametersChanged, and left out altogether while a bulk
// operation runs.
void TQVMain::NewParameters(int element)
{
    ContentsServices().UpdateIcon(element);
    if (bulkRunning())
        return;
    PostWindowMessage(this, WM_QV_PARAMETERSCHANGED, 0, element);
}

// Does the deferred half of NewParameters. The collection may have been closed between posting and
// handling, hence the new check.
void TQVMain::ParametersChanged(int element)
{
    if (!StartupWindows().ElWind || !FDatabase->Opened())
        return;
    try {
        // An element made without the tree joins it where its place is shown.
        ContentsServices().AddMissingNode(element);
        RefreshElementInBrowsers(element);
        StatisticsServices().Update();
        TElementWindowServices &elementWindow = Services().ElementWindow();
        // The element data is redrawn only for the element on display, and only if its number is
        // still valid by now.
        if (FDatabase->CorrectElement(element) && element == elementWindow.TheElement())
            elementWindow.UpdateElementData(element);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating element parameters"), &e);
    }
}

void TQVMain::CompareDates()
{
    const TDateTime now = Now();
    const TDateTime last = FDatabase->KNOFileDate;
    if (now < last - 0.5 || now > last + 10)
        PostWindowMessage(this, WM_QV_DATEWARNING);
}

// Asks whether to go on with a doubtful system date. The times are read afresh, since this runs
// later than CompareDates, which decided to post it.
void TQVMain::DateWarning()
{
    if (IsSimplified() || !FDatabase->Opened() || !StartupWindows().ElWind)
        return;
    try {
        const TDateTime now = Now();
        const TDateTime last = FDatabase->KNOFileDate;
        QString first;
        // The gap is rounded to whole days: 12.4 days since the last use reads as 12.
        if (now < last)
            first = QStringLiteral("Warning! Date changed in the system!");
        else if (now > last + 10)
            first = QStringLiteral("Warning! This collection has not been used for ") + QString::number(Round(now - last))
                    + QStringLiteral(" days!") + QStringLiteral("\r\n") + QStringLiteral("Collection name: ")
                    + FDatabase->DatabaseName;
        const QString text = first + QStringLiteral("\r\n") + QStringLiteral("Current date: ")
                             + FormatDateTime(QStringLiteral("mmm d, yyyy, ddd, hh:nn"), now) + QStringLiteral("\r\n")
                             + QStringLiteral("Last used: ")
                             + FormatDateTime(QStringLiteral("ddd, mmm d, yyyy , tt"), last) + QStringLiteral("\r\n")
                             + QStringLiteral("Continue?");
        // Waiting keyboard, mouse and user messages are processed before the question opens, and
        // the element window is brought forward.
        SafeProcessMessages(kmKeyboard | kmMouse | kmUser);
        Services().ElementWindow().BringToFront();
        // Any answer but Yes, Cancel included, ends the program.
        if (AskYesNoCancel(text) != mrYes)
            HaltProgram();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error detecting date change"), &e);
    }
}

// Stores a title and carries it to every place that shows it. False means that nothing could be
// set: no collection is open, the element number is invalid, or an exception was reported.
bool TQVMain::NewTitle(int element, const QString &title)
{
    try {
        if (!FDatabase->Opened() || !FDatabase->CorrectElement(element)) {
            ErrorMsg(QStringLiteral("Cannot set title in Element #") + QString::number(element) + QStringLiteral("\r\n")
                     + QStringLiteral("Title: ") + title + QStringLiteral("\r\n") + QStringLiteral("Collection: ")
                     + FDatabase->DatabasePath());
            return false;
        }
        // Shown as stored.
        const QString line = OneLineText(title);
        // A title with nothing left after the reduction to one line is replaced by a default one,
        // for which the collection's name is supplied.
        if (!line.isEmpty())
            FDatabase->SetTitle(element, line);
        else
            FDatabase->SetDefaultTitle(element, FDatabase->DatabaseName);
        // The title is read back, because the default title is made by the database and is not
        // known here.
        const QString stored = FDatabase->GetTitle(element);
        ContentsServices().UpdateTitle(element, stored);
        // The tree has its new title already; a bulk operation skips only the browsers, the
        // element window and the ancestors.
        if (!bulkRunning()) {
            RefreshElementInBrowsers(element);
            TElementWindowServices &elementWindow = Services().ElementWindow();
            const int displayed = elementWindow.TheElement();
            if (element == displayed) {
                elementWindow.SetWindowCaption(stored);
                elementWindow.UpdateElementData(element);
                elementWindow.DetectTitleComponent();
            }
            // The ancestors window follows the displayed element, so a new title matters to it
            // when it belongs to that element or to one above it. A displayed number of 0 is ruled
            // out before the descendant test.
            if (displayed != 0 && (element == displayed || FDatabase->IsDescendant(displayed, element)))
                ContentsServices().RefreshAncestors();
        }
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting a new title\r\nTitle: ") + title, &e);
        return false;
    }
}

// Imports the transfer file into the open collection, beneath a place chosen here by displaying an
// element first.
void TQVMain::ImportTransfer()
{
    if (!FDatabase->Opened())
        return;
    // The path is cut twice: for C:/kb/temp/t.txt the first step gives C:/kb/temp, the second
    // C:/kb.
    try {
        // The transfer file lies in a folder of the collection it came from.
        const QString sourceCollection = QFileInfo(QFileInfo(TransferFile).absolutePath()).absolutePath();
        // QFileInfo compares the files meant rather than the text of the paths. The question comes
        // up only when both are the same collection, and anything but Yes drops the import.
        if (QFileInfo(sourceCollection) == QFileInfo(FDatabase->DatabasePath())
            && AskYesNoDefaultNo(QStringLiteral("Do you want to transfer text back to the same collection?\r\nCollection: ")
                                 + sourceCollection)
                   != mrYes)
            return;
        TElementWindowServices &elementWindow = Services().ElementWindow();
        // Element 1 is displayed while it has room for another child, otherwise the current
        // concept's hook. With a limit of 100, 99 children still lead to element 1 and 100 lead to
        // the hook.
        elementWindow.NewElement(FDatabase->GetChildrenCount(1) < FDatabase->ChildrenLimit ? 1
                                                                                            : CurrentConcept.Hook);
        // The number is taken from the element window, so the tree shows whatever element is
        // really displayed there.
        ContentsServices().MakeVisible(elementWindow.TheElement(), true);
        Services().Exchange().ImportTransferFile(TransferFile);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error importing transferred elements"), &e);
    }
}

bool TQVMain::OpenRegSubset(int registryType, int subsetNo)
{
    InstallRegistryWindowHooks();
    return OpenRegistryWindow(registryType, subsetNo, ElementWindow());
}

void TQVMain::OpenRegistryAt(int registryType, int member)
{
    InstallRegistryWindowHooks();
    OpenRegistryWindowAt(registryType, member, ElementWindow());
}

void TQVMain::CloseRegForms() { CloseRegistryWindows(); }

// Fills in the two hooks through which other code asks about registry windows. Each is set only
// while empty, so repeated calls cost little and a hook already in place is kept; both openers
// call this before any registry window appears.
void TQVMain::InstallRegistryWindowHooks()
{
    if (!RegistryWindowExists)
        RegistryWindowExists = [] {
            for (int type = 0; type < RegistryTypeCount; ++type)
                if (RegistryWindowOf(type))
                    return true;
            return false;
        };
    if (!ActiveRegistryPlayer)
        ActiveRegistryPlayer = []() -> TMediaDevice * {
            // Null when no registry window is active, so callers must be ready for having no
            // player.
            TRegistryForm *form = RegistryWindows().Active.data();
            return form ? form->MediaPlayer1 : nullptr;
        };
}

void TQVMain::ShowFavorites()
{
    // An empty path means that nothing was chosen, and the open collection stays as it is.
    QString file = ChooseCollectionTarget();
    if (!file.isEmpty())
        OpenNewDatabase(file, true);
}

// Switches the user level and brings the windows, the translation and the tree in line with it. A
// level out of range or equal to the current one is ignored.
void TQVMain::SetLevel(int level)
{
    if (level < levBeginner || level > levProfessional || level == QuorvalenLevel())
        return;
    try {
        // Browsers must close first: StoreLastUsedLayout saves nothing while one is open.
        CloseBrowsers();
        // A failure to close the second tree is reported on its own, so that it does not stop the
        // level change.
        try {
            ContentsServices().CloseSecondContents();
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot close Contents mirror"), &e);
        }
        const bool hints = HintsOn();
        ShowHints(false);
        // Saved before the level changes and before windows are hidden below, so that "Last used"
        // keeps the arrangement the learner had.
        StoreLastUsedLayout();
        SetQuorvalenLevel(TQuorvalenLevel(level));
        // The element window is drawn once, when everything has changed.
        const TPaintFreeze frozen(StartupWindows().ElWind);
        // Runs on every way out from here, exceptions included. Being declared after the paint
        // freeze it is undone before it, so the hints return while the window is still frozen.
        const auto hintsBack = qScopeGuard([hints, this] { ShowHints(hints); });
        if (level < levMiddle) {
            // The windows this level does without go out of sight: hidden,
            // not minimised, so that no task bar lists them. They live on,
            // and the layouts and the Window menu show them again from the
            // middle level on.
            const TStartupWindows &w = StartupWindows();
            if (w.Back)
                w.Back->hide();
            // The pointers are tested one by one, since any of these windows may not exist.
            for (QWidget *window : {w.Stats.data(), w.ElDataWind.data(), w.Ancestors.data()})
                if (window)
                    window->hide();
        }
        // The interface translation is read again and applied.
        ReadTranslationTable(ProgramSettings.LocalizationName, false);
        UpdateTranslatedInterface();
        SetAccessMode();
        // The tree is rebuilt from the database, which needs an open collection.
        if (FDatabase->Opened())
            ContentsServices().InitTree();
        Services().ElementWindow().BringToFront();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set level"), &e);
    }
}
