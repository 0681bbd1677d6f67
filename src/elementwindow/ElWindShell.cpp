// The frame of the element window around the element: lifetime, the one
// display routine, activation, navigation and history, element commands,
// locks, Escape, keys and the user level.
#include "elementwindow/ElWind.h"

#include "components/TranslationEditor.h"
#include "database/seams/ContentsServices.h"
#include "contents/Contents.h"
#include "contents/concepts/ConceptMap.h"
#include "contents/FindDialog.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/InputDialogs.h"
#include "platform/IniFile.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "memory/history/RepHistoryForm.h"
#include "components/web/Web.h"
#include "platform/web/WebBridge.h"
#include "database/Database.h"
#include "database/ImportSettings.h"
#include "database/elements/KnowledgeTree.h"
#include "elementwindow/ElDataWind.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/TitleEditor.h"
#include "planning/PlanningServices.h"
#include "planning/TaskElements.h"
#include "exchange/web/ImageDownloadFiles.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/startup/StartupWindows.h"
#include "platform/widgets/BalloonHint.h"
#include "platform/EventHold.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/PaintFreeze.h"
#include "registries/Concept.h"
#include "contents/History.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <optional>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>
#include <QWidget>

// Keeps one element on show and carries the window from it to the next. Navigation, history and
// NewElement lead to NewElementStatePush, which refuses or corrects the request, and on to
// DisplayNewElement, which records and saves the old element before loading the new one.
// FTheElement is the element on show, 0 for none; ActivationLock, ActivatingForm and the update
// lock keep these steps from running into one another. Escape takes back one thing at a press, and
// the learn panel can show bars borrowed from other windows. While HistorySuppressed is true,
// UpdateHistory records nothing.
bool HistorySuppressed = false;

namespace {

// The property of a bar borrowed from another window: that window.
constexpr const char *BorrowedFrom = "qvBorrowedFrom";

// Null until a main element window is constructed and again after it is destroyed; a template
// viewer never enters itself here.
TElWind *TheElWind = nullptr;

// The element after E's branch in tree order, by the links that E's node
// keeps (a deleted node keeps the links it had); 0 when none follows.
int afterBranch(TDatabase &db, int E)
{
    // The limit serves twice: it rejects links that point outside the tree, and it bounds the
    // number of steps, so that parent links running in a circle still end.
    const int limit = db.GetHierarchySize();
    int n = E;
    for (int steps = 0; n > 1 && n <= limit && steps <= limit; ++steps) {
        const THElement node = db.ReadHElement(n);
        // The climb goes on until some ancestor has a next sibling. If element 5 has none and its
        // parent 3 is followed by 9, the first round moves to 3 and the second returns 9.
        if (node.NextSibling != 0)
            return node.NextSibling;
        n = node.Parent;
    }
    return 0;
}

} // namespace

TElWind *ElWind()
{
    return TheElWind;
}

// Null stands both for no database and for a closed one, so callers need a single test before they
// use the collection.
TDatabase *OpenCollection()
{
    TDatabase *db = Database();
    return db && db->Opened() ? db : nullptr;
}

QString ElementText(int element)
{
    TDatabase *db = Database();
    // Without a database the bare number is returned, so that an error message can still name the
    // element.
    return db ? db->ElementDescription(element) : QString::number(element);
}

// ---- Lifetime ----

TElWind::TElWind(TElWindForm *form, bool templateViewer) : FForm(form), FTemplateViewer(templateViewer)
{
    ComponentData = NewComponentData(Database());
    ComponentData->ParentElWind = this;
    CancelTheLearningMode(true);
    FNextElementMode = ntElement;
    if (!FTemplateViewer) {
        // The window and the task window in force before are kept, so that the destructor can put
        // them back.
        FPreviousServices = Services().SetElementWindow(this);
        TheElWind = this;
        FTasks = NewTaskWindow(*this);
        FPreviousTasks = SetTaskElementWindow(FTasks.get());
    }
    // This reaches the form's buttons and its Back1 and Forward1 items, so the form must have
    // created them before its logic is constructed.
    SetAccessMode();
}

TElWind::~TElWind()
{
    try {
        // An exception must not leave a destructor, so a failure while freeing the components ends
        // in the empty handler and the rest still runs.
        if (FTheElement != 0)
            DestroyTopic();
        ComponentData->DisposeData();
    } catch (const std::exception &) {
    }
    // Gives back the painting hold and the wait cursor if the lock was still on; otherwise the
    // call does nothing.
    SetUpdateLock(false);
    // Borrowed bars go back before the learn panel takes them down with it,
    // so that their window never holds a bar that is gone.
    if (FForm && FForm->LearnPanel)
        for (QWidget *bar : FForm->LearnPanel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // The pointer is null for the panel's own bars, which have no such property, and for a
            // bar whose window has gone meanwhile. Both stay in the panel and are destroyed with
            // it.
            const QPointer<QWidget> owner = qvariant_cast<QPointer<QWidget>>(bar->property(BorrowedFrom));
            if (!owner)
                continue;
            bar->hide();
            bar->setParent(owner);
            bar->setProperty(BorrowedFrom, QVariant());
        }
    if (!FTemplateViewer) {
        // SetElementWindow returns the window it replaces. The earlier window stays in force only
        // if this one was still in place; otherwise the entry is cleared.
        if (Services().SetElementWindow(FPreviousServices) != this)
            Services().SetElementWindow(nullptr);
        if (TheElWind == this)
            TheElWind = nullptr;
        // The same exchange for the task window. FTasks can still be compared here, since members
        // are destroyed only after the destructor's body.
        if (SetTaskElementWindow(FPreviousTasks) != FTasks.get())
            SetTaskElementWindow(nullptr);
    }
}

QWidget *TElWind::DialogOwner() const
{
    return FForm;
}

void TElWind::FormClose()
{
    // The program ends with the windows as the learner leaves them: a
    // knowledge tree shown in its own layout comes back shown at the next
    // start, so its layout's name does not keep "Last used" from being
    // stored.
    if (GetLastLayoutName() == QStringLiteral("Contents"))
        PopLayoutName();
    StoreLastUsedLayout();
    Services().MainWindow().CloseBrowsers();
    // The close is queued, so the main window begins to close only after control has returned from
    // here to the event loop.
    if (QWidget *main = StartupWindows().QVMain.data())
        QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection);
}

void TElWind::OpenContents(bool SelectElement)
{
    try {
        StoreLastUsedLayout();
        ExecuteUncommittedRepetition();
        QWidget *contents = StartupWindows().Contents;
        // A closed tree comes back where the learner last had it.
        if (contents && (!contents->isVisible() || contents->isMinimized())) {
            // Where no layout is stored for the tree, its name alone is pushed, so that FormClose
            // and EscapeState can still find "Contents" as the last layout name.
            if (LayoutExists(QStringLiteral("Contents")))
                ApplyLayout(QStringLiteral("Contents"));
            else
                PushLayoutName(QStringLiteral("Contents"));
        }
        if (SelectElement && FTheElement != 0)
            ContentsServices().MakeVisible(FTheElement, true);
        QCoreApplication::processEvents();
        if (contents) {
            // A minimized tree comes back as it was before (maximized or not).
            contents->setWindowState(contents->windowState() & ~Qt::WindowMinimized);
            contents->show();
            contents->raise();
            contents->activateWindow();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error executing ContentsClick"), e);
    }
}

void TElWind::SetCaptionText(const QString &text)
{
    FForm->CaptionPanel->setText(text);
    // The font and alignment depend on the text, so they are fitted again with every new caption.
    NavBarResize();
}

void TElWind::SetWindowCaption(const QString &caption)
{
    FForm->setWindowTitle(caption);
}

QString TElWind::WindowCaption() const
{
    return FForm->windowTitle();
}

void TElWind::DestroyTopic()
{
    try {
        DestroyQVComponents();
        // Cleared last: if destroying the components throws, the element's number stays as it was.
        FTheElement = 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot destroy topic"), e);
    }
}

void TElWind::HighlightSearch()
{
    // The search texts are set before the walk, because the call on each page passes no text
    // along.
    SearchText1 = HighlightText;
    SearchText2 = SecondHighlightText;
    // Components are numbered from 1. ComponentNo() is asked again in each round, so the loop
    // still ends in the right place if the number changes on the way.
    for (int i = 1; i <= ComponentNo(); ++i)
        if (TWeb *web = Web(i)) {
            try {
                web->HighlightSearch();
            } catch (const EWebPageGone &) {
                // the component was freed meanwhile: the others are shown as they are now
            }
        }
}

void TElWind::ShowHighlights()
{
    // The user is asked only when neither text is set; cancelling leaves everything as it was.
    if (HighlightText.isEmpty() && SecondHighlightText.isEmpty()) {
        QString text;
        if (!InputTextDefault(QStringLiteral("Highlight"), QStringLiteral("Text to highlight:"), text))
            return;
        HighlightText = text;
    }
    HighlightSearch();
}

void TElWind::ClearHighlights()
{
    for (int i = 1; i <= ComponentNo(); ++i)
        if (TWeb *web = Web(i); web && web->IsHighlighted)
            web->ClearHighlight();
}

void TElWind::SetElementReload(bool recreateComponents)
{
    // This only leaves a mark and loads nothing itself, so the caller has to bring about an
    // activation or a reload afterwards.
    MustReloadComponents = true;
    if (recreateComponents)
        LoadedElement = 0;
}

void TElWind::InitElementVariables()
{
    try {
        RecentGrade = 11;
        WaitGradeComp = 0;
        ClearMarks();
        DragMatches.fill(false);
        DragMatchMode = dragNone;
        DraggedLabel = 0;
        LabelDragging = false;
        HitTestComponent = 0;
        // A drag still going on belongs to the old element and is ended through its own method,
        // not just by resetting the flag.
        if (DraggingComponent)
            SetComponentDragging(false);
        HideShadow();
        // Reload marks set for the old element end here. RefreshElement, which comes through this
        // method, therefore relies on LoadedElement being 0 instead.
        MustReloadComponents = false;
        ForceReloading = false;
        FForm->Learn->setDefault(true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error initializing element variables"), e);
    }
}

void TElWind::NewTitle(const QString &Title)
{
    Services().MainWindow().NewTitle(FTheElement, Title);
}

// ---- Display ----

void TElWind::NewElement(int element)
{
    // The element on show is passed as the one to record in the history; its value is taken now,
    // before FTheElement changes.
    NewElementStatePush(element, stDisplay, FTheElement);
}

void TElWind::NewElementState(int ElementNo, TDisplayState State)
{
    NewElementStatePush(ElementNo, State, FTheElement);
}

// Gives E itself when it is a correct element, else the first correct one reached by stepping past
// deleted branches. If 12 is deleted and 15 follows its branch, the result is 15; 0 means that
// nothing usable follows.
int TElWind::ValidElementFrom(int E)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return 0;
    const int limit = db->ItemInfoSize() + 1;
    for (int steps = 0; E != 0 && !db->CorrectElement(E); ++steps) {
        // Bounds the walk, so that damaged links leading from one deleted element to another and
        // back cannot hold the program.
        if (steps > limit)
            return 0;
        E = afterBranch(*db, E);
    }
    return E;
}

void TElWind::CloseDialogs()
{
    try {
        CloseRepetitionHistory();
        HideTranslationEditor();
        CloseTitleEditor();
        // These dialogs are reported and brought forward, not closed, so the user can still answer
        // them.
        for (QDialog *dialog : {static_cast<QDialog *>(ChoicesDlg), static_cast<QDialog *>(ChecksDlg)}) {
            if (!dialog || !dialog->isVisible())
                continue;
            QString message;
            // The message is found by the label's object name; if that name changed, the report
            // would quote an empty text.
            if (auto *l = dialog->findChild<QLabel *>(QStringLiteral("MessageLabel")))
                message = l->text();
            ErrorMsg(QStringLiteral("Unclosed choices/checks dialog\r\nMessage: \"") + message + u'"');
            try {
                dialog->raise();
                dialog->activateWindow();
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Cannot remedy unclosed choices dialog"), e);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error closing dialogs"), e);
    }
}

void TElWind::NewElementStatePush(int ElementNo, TDisplayState State, int PushedElement)
{
    NavigationCallbacks = 0;
    SetFPUChecks(true);
    // Element 0 means that there is nothing to show, which is no error.
    if (ElementNo == 0)
        return;
    int E = ElementNo;
    try {
        HideBalloonHint();
        auto releaseUpdateLock = [this] {
            SetUpdateLock(false);
        };
        // While a page is loading the request is refused with a beep. The update lock is released
        // as well, so that the refusal does not leave the window frozen.
        if (LoadingHTML) {
            QApplication::beep();
            releaseUpdateLock();
            return;
        }
        TDatabase *db = OpenCollection();
        if (!db)
            return;
        const int last = db->ItemInfoSize();
        // Numbers past the end are reported here and never reach the search for a following
        // element. With 300 as the last element, 300 passes and 301 is refused.
        if (ElementNo > last) {
            ErrorMsgHelp(QStringLiteral("Element beyond the end of the collection\r\nElement: ") + QString::number(ElementNo)
                             + QStringLiteral("\r\nLast element: ") + QString::number(last),
                         QStringLiteral("Element beyond the end of the collection"));
            return;
        }
        // This request is given up, but the lock is cleared, so that the next request can go
        // through.
        if (ActivationLock) {
            ErrorMsg(QStringLiteral("Deactivation locked at NewElement call\r\nYou may need to restart Quorvalen"));
            ActivationLock = false;
            releaseUpdateLock();
            return;
        }
        CloseDialogs();
        // From here on E may differ from ElementNo: a deleted element is replaced by the one that
        // follows its branch.
        E = ValidElementFrom(E);
        if (E == 0)
            return;
        // An open repetition is settled while FTheElement and RecentGrade still belong to the old
        // element; the next call resets the grade.
        ExecuteUncommittedRepetition();
        InitElementVariables();
        if (FForm->isMinimized())
            FForm->showNormal();
        ElementState = State;
        // The element already on show is neither loaded again nor recorded in the history; only
        // its state, the focus and autoplay are renewed. RefreshElement avoids this branch by
        // setting FTheElement to 0.
        if (E == FTheElement) {
            if (State != stDisplay)
                SetElementState(State);
            SetDefaultFocus();
            post(WM_QV_STARTAUTOPLAY, 0, E);
        } else {
            SafeYouTubeExtracts();
            DisplayNewElement(E, PushedElement, State);
            RestoreCursor();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error entering element ") + ElementText(E), e);
    }
}

void TElWind::DisplayNewElement(int E, int PushedElement, TDisplayState State)
{
    try {
        // While a map is drawn every element shown is really drawn.
        std::optional<TUpdateLockScope> lock;
        // The lock lives until the try block is left, so an exception in one of the steps below
        // gives it back as well.
        if (!MapPainting)
            lock.emplace(*this);
        UpdateHistory(PushedElement);
        // Saving the old components and deleting its temporary files both work on FTheElement, so
        // these two calls must come before the new number is set.
        MyDeactivate();
        DeleteTemporaryFiles();
        ViewSource = false;
        FTheElement = E;
        ElementState = State;
        // With false, MyActivate leaves the state set just above alone; SetElementState below
        // applies it once the components are loaded.
        MyActivate(false);
        ContentsServices().ShowAncestors(E, false);
        SetElementState(State);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying new element: ") + ElementText(E), e);
    }
}

void TElWind::DeleteTemporaryFiles()
{
    if (FTheElement == 0 || FTemplateViewer)
        return;
    try {
        DeleteElementTempFiles();
        if (!ClearImageDownloadFiles(FTheElement))
            ErrorMsg(QStringLiteral("Error deleting temporary files"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error deleting temporary files"), e);
    }
}

void TElWind::MyActivate(bool displayState)
{
    TDatabase *db = OpenCollection();
    // ActivatingForm stops a second activation that arrives while the first is still loading
    // components.
    if (!db || ActivationLock || FTheElement == 0 || ActivatingForm)
        return;
    IsActive = true;
    if (db->IsDeleted(FTheElement))
        return;
    try {
        // The flag is cleared after loading and in the handler. An early return added in between
        // would leave it set, and every later activation would then be refused.
        ActivatingForm = true;
        THourglassScope busy(*this);
        // Comparing this number with the one after loading tells whether LoadComponents loaded
        // another element or found the same one in place.
        const int loadedBefore = LoadedElement;
        if (displayState)
            ElementState = stDisplay;
        LoadComponents();
        if (displayState)
            SetElementState(stDisplay);
        // Cleared before the data are updated and the messages posted, so that an activation
        // arising from these is no longer turned away.
        ActivatingForm = false;
        if (!BulkOperationRunning) {
            // The element's data are read when it is loaded or shown afresh,
            // or when its record changed while another window had the
            // front (a browser or a tool rescheduled it, say). The window
            // coming to the front again over the same, unchanged element
            // leaves them as they are: reading its history again would
            // repeat every finding of the history's check, each time the
            // user comes back to the window.
            const TElDataWind *data = ElDataWind();
            if (displayState || LoadedElement != loadedBefore || (data && !data->ShowsAsStored(FTheElement)))
                UpdateElementData(FTheElement);
            UpdateReferenceHint();
            // Autoplay and the read-point are posted rather than started here, and carry the
            // element's number: if another element is on show when they arrive, WindowMessage
            // drops them.
            if (LoadedElement != loadedBefore)
                post(WM_QV_STARTAUTOPLAY, 0, FTheElement);
            if (!NoReadPoint)
                post(WM_QV_SELECTREADPOINT, 0, FTheElement);
            post(WM_QV_RESTOREFOCUS, 0, FTheElement);
        }
    } catch (const std::exception &e) {
        ActivatingForm = false;
        ErrorMsgExc(QStringLiteral("Error activating element"), e);
    }
}

void TElWind::MyDeactivate()
{
    if (ActivationLock || FTheElement == 0 || !OpenCollection())
        return;
    try {
        THourglassScope busy(*this);
        // Scripts are stopped before saving, so that they do not go on changing the components
        // while these are stored.
        StopScripts();
        IsActive = false;
        SaveComponents();
    } catch (const std::exception &) {
    }
}

void TElWind::RefreshElement()
{
    if (FTheElement == 0)
        return;
    try {
        // The components are about to be loaded again from what is stored, so unsaved changes must
        // be stored first.
        SaveComponents();
        // Of the two marks set here, MustReloadComponents is reset on the way by
        // InitElementVariables; LoadedElement = 0 is the one that lasts until the components are
        // loaded.
        SetElementReload(true);
        // A template viewer takes up the element of the main element window if there is one; any
        // other window reloads its own.
        const int element = !FTemplateViewer || !ElWind() ? FTheElement : ElWind()->TheElement();
        // NewElement enters the display state and resets the recent grade, so mode, state and
        // grade are kept here and put back afterwards.
        const TLearningMode mode = LearningMode;
        const TDisplayState state = ElementState;
        const uint8_t grade = RecentGrade;
        // With 0, NewElement does not take the element for the one already shown, and nothing is
        // pushed to the history, so a refresh adds no entry there.
        FTheElement = 0;
        NewElement(element);
        LearningMode = mode;
        RecentGrade = grade;
        SetElementState(state);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot refresh the element"), e);
    }
}

void TElWind::BringToFront()
{
    // A tool window that comes to the front takes precedence, and the element window then stays
    // where it is.
    if (Services().MainWindow().BringToolWindowToFront())
        return;
    bool changed = false;
    // The variable records whether this call changed the hints, so that RestoreHints can leave
    // them alone if they were already suppressed.
    SuppressHints(true, changed);
    if (FForm->isMinimized())
        FForm->showNormal();
    FForm->raise();
    FForm->activateWindow();
    RestoreHints(changed);
}

void TElWind::SetDefaultFocus()
{
    if (!FForm->isVisible() || FTemplateViewer)
        return;
    try {
        QWidget *active = QApplication::activeWindow();
        // The focus is not taken from another active window of the program, the commander
        // excepted. With no active window at all the method goes on.
        if (active && active != FForm && active != StartupWindows().CommanderDlg)
            return;
        // The keys go to the text being edited (its editor, the browser in
        // its editing mode), else to the learning buttons.
        if (ValidCurrentComponent() && FocusComponent(TheCurrentComponent))
            return;
        for (int i = 1; i <= ComponentNo(); ++i)
            if (FocusComponent(i))
                return;
        SetLearnFocus();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set default focus"), e);
    }
}

// ---- Locks ----

void TElWind::EnterUpdateLock(bool Lock, bool &WasSwapped)
{
    // WasSwapped lets locks nest. If the outer call turns the lock on, an inner one gets false and
    // its QuitUpdateLock does nothing; only the outer one turns the lock off.
    WasSwapped = false;
    if (BulkOperationRunning || BulkMode || FTemplateViewer)
        return;
    WasSwapped = SetUpdateLock(Lock);
}

void TElWind::QuitUpdateLock(bool WasSwapped, bool Lock)
{
    if (WasSwapped)
        SetUpdateLock(!Lock);
}

bool TElWind::SetUpdateLock(bool Lock)
{
    // Returning early when nothing changes keeps each freeze paired with one thaw and each wait
    // cursor with one restore.
    if (Lock == UpdateLocked)
        return false;
    UpdateLocked = Lock;
    // The window's painting is one hold among others (a window being placed,
    // the user level changing), so that each gives back only its own.
    if (Lock) {
        FreezePainting(FForm);
        SetWaitCursor();
    } else {
        ThawPainting(FForm);
        RestoreCursor();
    }
    return true;
}

void TElWind::EnterHourglassLock(bool lock, bool &wasSwapped)
{
    // As with the update lock, only the call that really changed the state undoes it later, so
    // nested scopes do not end the hourglass early.
    wasSwapped = lock != HourglassLock;
    if (!wasSwapped)
        return;
    if (lock)
        SetWaitCursor();
    else
        RestoreCursor();
    HourglassLock = lock;
}

void TElWind::QuitHourglassLock(bool wasSwapped)
{
    if (!wasSwapped)
        return;
    HourglassLock = !HourglassLock;
    RestoreCursor();
}

// ---- Navigation and history ----

void TElWind::NavigationButtonClick(TNavigationTarget target)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return;
    int E = 0;
    switch (target) {
    case navFirst:
        E = 1;
        break;
    case navLast:
        E = db->GetLastBranchElement(1);
        break;
    case navPrevious:
        E = FTheElement ? db->GetPreviousElement(FTheElement) : 0;
        break;
    case navParent:
        // The root is element 1 and has no parent to go to, hence the test for numbers above 1.
        E = FTheElement > 1 ? db->GetParent(FTheElement) : 0;
        break;
    case navNext:
        E = FTheElement ? db->GetNextElement(FTheElement) : 0;
        break;
    }
    // Zero means that there is no element in that direction; the window then stays as it is.
    if (E != 0 && E != FTheElement)
        NewElement(E);
    RestoreCursor();
}

void TElWind::MINextSiblingClick()
{
    GoToSibling(true);
}

void TElWind::MIPreviousSiblingClick()
{
    GoToSibling(false);
}

void TElWind::GoToSibling(bool next)
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    const int E = next ? db->GetNextSibling(FTheElement) : db->GetPreviousSibling(FTheElement);
    // A deleted sibling is refused here, because NewElement would not stop at it but go on to the
    // element after its branch.
    if (E != 0 && E != FTheElement && db->CorrectElement(E))
        NewElement(E);
}

void TElWind::UpdateHistory(int element)
{
    try {
        TDatabase *db = OpenCollection();
        if (!db || !db->HistoryQueue)
            return;
        // Elements that no longer exist are left out, and so are those shown only while a map is
        // painted. The buttons are updated below in either case.
        if (!HistorySuppressed && !MapPainting && element != 0 && db->CorrectElement(element))
            db->HistoryQueue->AddElement(element);
        UpdateHistoryButtons();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating history"), e);
    }
}

void TElWind::UpdateHistoryButtons()
{
    TDatabase *db = OpenCollection();
    THistory *history = db ? db->HistoryQueue.get() : nullptr;
    // With no open collection both values are false, so all the history buttons and items are
    // disabled.
    const bool back = history && history->BackCount() > 0;
    const bool ahead = history && history->AheadCount() > 0;
    FForm->BackBtn->setEnabled(back);
    FForm->Back1->setEnabled(back);
    FForm->ForwardBtn->setEnabled(ahead);
    FForm->Forward1->setEnabled(ahead);
    FForm->HistoryBtn->setEnabled(back || ahead);
}

void TElWind::BackButtonClick()
{
    TDatabase *db = OpenCollection();
    if (!db || !db->HistoryQueue)
        return;
    THistory &history = *db->HistoryQueue;
    int E = 0;
    // Every turn takes one element off the back list, so the walk ends.
    for (int turns = 0; turns <= 2000; ++turns) {
        E = history.Back(FTheElement);
        if (E == 0)
            break;
        if (!db->CorrectElement(E)) {
            history.DropAhead();
            continue;
        }
        // The element on show is passed over too, since going back to it would change nothing.
        // With 7 on show and Back giving 7, then a deleted 9, then 4, the walk ends at 4.
        if (E != FTheElement)
            break;
    }
    // The turns may run out while E is still the element on show; that counts as nothing found.
    if (E == FTheElement)
        E = 0;
    ShowFromHistory(E);
}

void TElWind::ShowFromHistory(int E)
{
    // The buttons are updated even when nothing was found, because the walk itself has moved
    // through the history lists.
    UpdateHistoryButtons();
    if (E != 0) {
        NoReadPoint = false;
        // Zero is pushed instead of the current element, so that moving through the history does
        // not record new entries in it.
        NewElementStatePush(E, stDisplay, 0);
    }
}

void TElWind::ForwardButtonClick()
{
    TDatabase *db = OpenCollection();
    if (!db || !db->HistoryQueue)
        return;
    THistory &history = *db->HistoryQueue;
    int E = 0;
    for (int turns = 0; turns <= 2000; ++turns) {
        E = history.Ahead();
        // Deleted elements and the one on show are passed over, as on the way back; 0 ends the
        // walk because nothing lies ahead.
        if (E == 0 || (E != FTheElement && db->CorrectElement(E)))
            break;
    }
    if (E != 0 && (E == FTheElement || !db->CorrectElement(E)))
        E = 0;
    ShowFromHistory(E);
}

void TElWind::HistoryButtonClick()
{
    // An element normally enters the history when the window leaves it, so the one on show is
    // added here before the browser opens.
    UpdateHistory(FTheElement);
    Services().MainWindow().OpenHistoryBrowser();
}

// ---- The other commands of the navigation bar, help and the alarm ----

void TElWind::PickCollectionClick()
{
    Services().MainWindow().ShowFavorites();
}

void TElWind::SearchBtnClick()
{
    ContentsServices().ShowFindElements();
}

void TElWind::MISearchAndReplaceClick()
{
    ContentsServices().ShowReplaceTexts();
}

void TElWind::CommanderBtnClick()
{
    Services().MainWindow().ShowCommander();
}

void TElWind::HelpBtnClick()
{
    Services().MainWindow().OpenHelpTopic(QuorvalenLevel() > 1 ? QStringLiteral("index") : QStringLiteral("help"));
}

void TElWind::LearnBarHelpClick()
{
    Services().MainWindow().OpenHelpTopic(QStringLiteral("learnbar"));
}

void TElWind::MIGoToElementClick()
{
    Services().MainWindow().GoToElement();
}

void TElWind::MISetAlarmClick()
{
    PlanningServices().AskAlarmMinutes();
}

void TElWind::Cancelalarm1Click()
{
    PlanningServices().StopAlarm(true);
}

void TElWind::Choosemusic1Click()
{
    PlanningServices().ChooseAlarmSound();
}

// ---- Element commands ----

TElementType TElWind::GetElementType()
{
    TDatabase *db = OpenCollection();
    // Without an open collection the answer is a topic, so callers always get a usable type.
    return db ? db->GetElementType(FTheElement) : etTopic;
}

void TElWind::SetElementType(TElementType EType, bool Ask)
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    SetElementState(stDisplay);
    db->SetEType(FTheElement, EType, Ask, true);
}

void TElWind::DeleteCurrentElement()
{
    DeleteElementExt(true);
    RestoreCancelledMode();
}

void TElWind::DeleteElementExt(bool Ask)
{
    TDatabase *db = OpenCollection();
    if (!db || FTheElement == 0)
        return;
    if (FTheElement == 1) {
        InfoMsg(QStringLiteral("Cannot delete the root element"));
        return;
    }
    if (CurrentConcept.TheElement == FTheElement) {
        InfoMsg(QStringLiteral("Cannot delete current concept"));
        return;
    }
    if (db->IsDeleted(FTheElement))
        return;
    // The number is kept, because the calls below may bring another element into the window before
    // the deletion.
    const int asked = FTheElement;
    try {
        // The deletion further down names no element and works on the current one of the knowledge
        // tree, so the tree is taken to this element first.
        ContentsServices().MakeVisible(asked, true);
    } catch (const std::exception &e) {
        ErrorMsg(QStringLiteral("Cannot make element visible in Contents\r\n") + ElementText(asked));
    }
    MyDeactivate();
    // Nothing is deleted if the window has moved to another element meanwhile; the user is told
    // both elements instead.
    if (FTheElement == asked) {
        ContentsServices().DeleteCurrentElement(Ask);
        MyActivate(true);
    } else {
        ErrorMsg(QStringLiteral("Element changed!\r\nFrom: ") + ElementText(asked) + QStringLiteral("\r\nTo: ")
                 + ElementText(FTheElement));
    }
}

bool TElWind::DeleteChildless(int ElementNo, bool Ask)
{
    TDatabase *db = OpenCollection();
    if (!db || ElementNo <= 1 || db->IsDeleted(ElementNo))
        return false;
    // Only an element with components is asked about; an empty one goes without a question even
    // when Ask is true.
    if (Ask && db->HasComponents(ElementNo)
        && AskYesNo(QStringLiteral("This element is not empty!\r\nDelete anyway?\r\n") + ElementText(ElementNo))
               != mrYes)
        return false;
    // The window must not go on showing an element that goes.
    if (FTheElement == ElementNo)
        NewElement(1);
    if (!db->DeleteChildless(ElementNo))
        return false;
    // Each knowledge-tree window builds its own tree, so the second one has to be renewed as well
    // as the main one.
    if (TContents *tree = MainContentsWindow()) {
        tree->NewTree();
        if (TContents *second = tree->OtherContents())
            second->NewTree();
    }
    return true;
}

// ---- Balloon hint ----

void TElWind::CreateBalloonHint(int showDelayMs)
{
    FreeBalloonHint();
    BalloonHint = new TBalloonHint(showDelayMs, FForm);
    // The hints of this window and of the knowledge-tree windows.
    BalloonHint->ServeWindows([form = QPointer<QWidget>(FForm)](const QWidget *window) {
        return window == form || qobject_cast<const TContents *>(window);
    });
}

void TElWind::HideBalloonHint()
{
    if (BalloonHint)
        BalloonHint->HideHint();
}

void TElWind::FreeBalloonHint()
{
    delete BalloonHint.data();
    BalloonHint = nullptr;
}

// ---- Escape ----

bool TElWind::EscapeEditing()
{
    // The texts are saved while the components are still in editing, before their state changes
    // below.
    SaveEditors();
    // A current component being edited is ended alone. With 1 and 3 in editing and 3 current, the
    // first call ends 3; the next finds 3 in display and ends 1.
    if (ValidCurrentComponent()) {
        const TDisplayState s = ComponentData->GetState(TheCurrentComponent);
        if (s == stEdit || s == stDrag) {
            SetState(TheCurrentComponent, stDisplay);
            return true;
        }
    }
    bool ended = false;
    for (int i = 1; i <= ComponentNo(); ++i) {
        const TDisplayState s = ComponentData->GetState(i);
        if (s == stEdit || s == stDrag) {
            SetState(i, stDisplay);
            ended = true;
        }
    }
    return ended;
}

bool TElWind::EscapeState()
{
    if (ViewSource) {
        // Turned off before loading, so that the components made anew show the element and not its
        // source.
        ViewSource = false;
        SetElementReload(true);
        MyActivate(false);
        return true;
    }
    if (ElementState == stEdit || ElementState == stDrag) {
        SetElementState(stDisplay);
        return true;
    }
    // Esc reaching this window while another one has the keys goes back to
    // where the learner was: the knowledge tree while its layout is in
    // force, else an open browser, else the default layout the learner chose.
    if (!FForm->isActiveWindow()) {
        const QString last = GetLastLayoutName();
        if (last == QStringLiteral("Contents")) {
            // With the tree's layout in force but no tree window, none of the other choices here
            // is tried; control goes on to the learning mode below.
            if (QWidget *contents = StartupWindows().Contents) {
                contents->raise();
                contents->activateWindow();
                return true;
            }
        } else if (TQVMain *main = StartupWindows().QVMain; main && main->ActivateBrowser()) {
            return true;
        } else {
            const QString chosen = GetDefaultLayoutName();
            // A default layout that is already in force is not applied again; otherwise Esc would
            // stop here each time and never reach the steps below.
            if (!chosen.isEmpty() && chosen != LastUsedLayout && last != chosen) {
                ClearLayoutNames();
                ApplyDefaultLayout();
                return true;
            }
        }
    }
    if (LearningMode != lmNone) {
        CancelTheLearningMode(false);
        return true;
    }
    // A reload still waiting is carried out only now, once no source view, editing or learning
    // mode is left to end.
    if (MustReloadComponents) {
        ReloadComponents(true);
        return true;
    }
    TDatabase *db = OpenCollection();
    if (!db || !db->INIFile)
        return false;
    bool ok = false;
    // The entry is read as text and converted: a missing one gives 0, and one that is no number
    // leaves ok false. Neither leads anywhere.
    const int element = db->INIFile->ReadString(QStringLiteral("Access"), QStringLiteral("Default Element"),
                                                QStringLiteral("0"))
                            .trimmed()
                            .toInt(&ok);
    // The element on show is excluded, so that a further Esc finds nothing left to do and false is
    // returned.
    if (ok && element > 0 && element != FTheElement && element <= db->ItemInfoSize() && db->CorrectElement(element)) {
        NewElement(element);
        return true;
    }
    return false;
}

TEscapeStep TElWind::Escape()
{
    if (FTheElement == 0)
        return escNone;
    try {
        // Whether a hint was up must be read before it is hidden, as it cannot be told afterwards.
        const bool hint = BalloonHint && BalloonHint->Shown();
        HideBalloonHint();
        // Closing the history comes first in the condition, so it is done even when a hint was up;
        // one press removes both.
        if (CloseRepetitionHistory() || hint)
            return escBalloonOrHistory;
        if (EscapeEditing()) {
            // The components have left editing, so the element's own state must follow; otherwise
            // the next Esc would be spent on it.
            if (ElementState == stEdit || ElementState == stDrag)
                SetElementState(stDisplay);
            return escEndEditing;
        }
        // Each press takes one step only, and the first that finds something to do ends the
        // method. Media are tried only in plain display.
        if (ElementState == stDisplay && StopMediaAndSelections())
            return escStopMedia;
        if (EscapeLearning())
            return escLearning;
        if (EscapeState())
            return escLeaveState;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error executing Esc procedure"), e);
    }
    return escNone;
}

// ---- Keys ----

bool TElWind::FormKeyDown(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers mods = key.modifiers();
    // Combinations with Alt are left to others; false tells the caller that the key was not used.
    if (mods & Qt::AltModifier)
        return false;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    switch (key.key()) {
    // Ctrl and Shift are not looked at for the navigation keys, so Ctrl+Home goes to the first
    // element just as Home does.
    case Qt::Key_PageUp:
        NavigationButtonClick(navPrevious);
        return true;
    case Qt::Key_PageDown:
        NavigationButtonClick(navNext);
        return true;
    case Qt::Key_End:
        NavigationButtonClick(navLast);
        return true;
    case Qt::Key_Home:
        NavigationButtonClick(navFirst);
        return true;
    case Qt::Key_Delete:
        // Delete removes the component only while it is being edited or dragged; in any other
        // state the key concerns the whole element.
        if (ValidCurrentComponent()) {
            const TDisplayState s = ComponentData->GetState(TheCurrentComponent);
            if (s == stEdit || s == stDrag) {
                MIDeleteComponentClick();
                return true;
            }
        }
        DeleteCurrentElement();
        return true;
    case Qt::Key_Escape:
        Escape();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the default button: Pass while the grade panel is
        // up, Learn in the other learning states.
        if (ctrl || shift)
            return false;
        if (ElementState == stGrading) {
            FForm->Pass->click();
            return true;
        }
        if (ElementState == stQuestion || ElementState == stNextRepetition) {
            FForm->Learn->click();
            return true;
        }
        return false;
    case Qt::Key_0:
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_5:
        if (ElementState == stGrading && !ctrl && !shift) {
            // The digit keys have consecutive codes, so the difference is the digit itself: Key_3
            // gives 3, and GradeKey gets 0 to 5.
            GradeKey(key.key() - Qt::Key_0);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// ---- User level ----

void TElWind::SetAccessMode()
{
    try {
        // Level 0 hides every control listed below; level 1 adds the first, last and find buttons
        // and the learn panel; from level 2 on nothing is hidden here.
        const int level = QuorvalenLevel();
        UpdateLearnButtons();
        TElWindForm &f = *FForm;
        for (QWidget *w : std::initializer_list<QWidget *>{f.ApplyTemplateBtn, f.EditFileBtn, f.PlainTextBtn,
                                                           f.ForceRepetitionBtn, f.DuplicateBtn, f.LearnbarTabs})
            w->setHidden(level <= 1);
        UpdateHistoryButtons();
        for (QWidget *w : std::initializer_list<QWidget *>{f.HomeB, f.EndB, f.FindBtn})
            w->setHidden(level <= 0);
        for (QWidget *w : std::initializer_list<QWidget *>{f.ReferenceBtn, f.MailBtn, f.ReplaceBtn, f.CommanderBtn,
                                                           f.LayoutsBtn, f.LinkConceptBtn, f.DefaultConceptBtn,
                                                           f.ConceptEdit})
            w->setHidden(level <= 1);
        f.LearnPanel->setHidden(level <= 0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting access mode of the element window"), e);
    }
}

bool TElWind::ElementMenuPopsUp() const
{
    return QuorvalenLevel() > 1;
}

// ---- Layout ----

void TElWind::ResizeElWind()
{
    TElWindForm &f = *FForm;
    // The panel takes room in the window, so its visibility is settled before the component area
    // is measured.
    f.LearnPanel->setHidden(QuorvalenLevel() <= 0);
    if (ElementState != stDisplay)
        UpdateLearnButtons();
    // A scaled element is laid out for the new room before the area takes
    // its size from the components: sized by their old places, the area of a
    // narrowed window would stay as wide as before, under a scroll bar.
    if (FTheElement != 0 && IsScaleable())
        for (int i = 1; i <= ComponentNo(); ++i)
            if (ComponentData->GetType(i) != ctOLE)
                RestoreObjectCors(i);
    const QSize area = ComponentAreaSize();
    // The area is never smaller than what can be seen of it, and grows to take in the components
    // that lie furthest right and down.
    int right = area.width(), bottom = area.height();
    for (int i = 1; i <= ComponentNo(); ++i)
        if (QWidget *o = Object(i)) {
            // QRect::right() is the last column inside, hence the 1: a component at 10 with a
            // width of 50 has right() 59 and needs an area 60 wide.
            right = std::max(right, o->geometry().right() + 1);
            bottom = std::max(bottom, o->geometry().bottom() + 1);
        }
    f.ComponentArea->resize(right, bottom);
    f.PaintBox1->setGeometry(0, 0, right, bottom);
    // The paint box covers the whole area, so it must lie beneath the components, which would
    // otherwise be hidden behind it.
    f.PaintBox1->lower();
}

void TElWind::NavBarResize()
{
    QLabel *panel = FForm->CaptionPanel;
    // The font is fitted first, as the alignment below depends on the size that results. A caption
    // still at more than 8 points is centred; a smaller one starts at the left.
    FitPanelFont(panel);
    panel->setAlignment(Qt::AlignVCenter
                        | (panel->font().pointSize() > 8 ? Qt::AlignHCenter : Qt::AlignLeft));
}

// ---- Learn-bar tabs ----

void TElWind::LearnbarTabsChange()
{
    TElWindForm &f = *FForm;
    const int tab = f.LearnbarTabs->currentIndex();
    TMainWindowServices &main = Services().MainWindow();
    // The first tab shows the window's own bar; the bars of the others come from the main window,
    // and where it has none the own bar is shown instead.
    QWidget *shown = tab == ltLearn ? f.LearnBar : main.LearnPanelToolbar(tab);
    if (!shown)
        shown = f.LearnBar;
    // The bars of all other tabs are hidden first, so that at most one bar stands in the panel.
    for (int t = ltFormat; t < LearnbarTabCount; ++t)
        if (QWidget *bar = main.LearnPanelToolbar(t); bar && bar != shown)
            bar->hide();
    if (shown == f.LearnBar)
        f.LearnBar->show();
    else
        ReplaceToolbar(shown);
}

void TElWind::ReplaceToolbar(QWidget *Toolbar)
{
    try {
        TElWindForm &f = *FForm;
        // The exception is caught below, so a missing bar is reported in the same way as any other
        // failure.
        if (!Toolbar)
            throw std::runtime_error("no tool bar");
        // Measured before the learn bar is hidden. A bar not yet laid out has height 0, and its
        // size hint is used then.
        const int height = f.LearnBar->height() > 0 ? f.LearnBar->height() : f.LearnBar->sizeHint().height();
        f.LearnBar->hide();
        // A bar already in the panel must not be borrowed twice: the panel itself would then be
        // recorded as its owner, and the destructor could not return it to its window.
        if (Toolbar->parentWidget() != f.LearnPanel) {
            // A bar of another window is borrowed: it remembers its window,
            // to which it goes back when this one closes.
            if (QWidget *owner = Toolbar->parentWidget())
                Toolbar->setProperty(BorrowedFrom, QVariant::fromValue(QPointer<QWidget>(owner)));
            Toolbar->setParent(f.LearnPanel);
            f.LearnPanel->layout()->addWidget(Toolbar);
        }
        // A tool bar's own frame and padding make it taller than the learn
        // bar, whose place it takes: without them it fits, and it is never
        // made so low that its captions are cut at the bottom.
        if (qobject_cast<QToolBar *>(Toolbar))
            Toolbar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; padding: 0px; }"));
        // The larger height wins: with a learn bar of 28, a bar that needs 34 gets 34, and one
        // that needs 20 gets 28.
        Toolbar->setFixedHeight(std::max(height, Toolbar->sizeHint().height()));
        // Needed even for a bar that was visible before, because setParent hides a widget.
        Toolbar->show();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot show a toolbar"), e);
    }
}

QSize TElWind::ComponentAreaSize() const
{
    // The viewport is the part inside the scroll bars, so a scroll bar on show already counts as
    // lost room.
    return FForm->ScrollBox1->viewport()->size();
}
