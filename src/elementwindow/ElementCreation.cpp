// Creating elements from the element window: appending by import mode, new
// tasks, pasting and copying the element text form, duplicating, transferring
// into another collection, and pages added by the web import.
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/editing/EditingScopes.h"

#include "components/ComponentData.h"
#include "components/templates/TemplateLayouts.h"
#include "components/templates/TransferText.h"
#include "components/web/Web.h"
#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Scopes.h"
#include "core/numeric/NumberMap.h"
#include "core/numeric/Queue.h"
#include "core/text/DateText.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/ImportPatterns.h"
#include "database/ImportSettings.h"
#include "database/elements/Concepts.h"
#include "exchange/text/ElementText.h"
#include "exchange/text/TextExport.h"
#include "memory/history/RepetitionHistory.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "memory/priority/Priority.h"
#include "planning/TaskElements.h"
#include "planning/Tasklist.h"
#include "registries/references/ReferenceRegistry.h"
#include "database/seams/SleepServices.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QKeyEvent>
#include <QEventLoop>
#include <QRegularExpression>

namespace {

// May give null, so callers test the result before they use it.
TDatabase *collection() { return OpenCollection(); }

// The element number that a "Begin Element #n" line at the head of the
// text names (0: none).
int namedElement(const QStringList &lines)
{
    // Static, so the pattern is compiled once and not for each text.
    static const QRegularExpression begin(QStringLiteral("^\\s*Begin Element #(\\d+)"));
    for (const QString &line : lines) {
        // Blank lines are passed over, and the first line with content settles the answer. A blank
        // line followed by "Begin Element #42" gives 42, but a text that starts with other words
        // gives 0 even if such a line comes later.
        if (line.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch m = begin.match(line);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    return 0;
}

} // namespace

// ---- Keys typed ahead ----

namespace {

// Typing: every key event but a press with Ctrl, Alt or Meta (a command,
// which comes after the command that runs). Releases go with the typing:
// the window system gives the release of the command's own key (Alt+A's A,
// then Alt) while the command runs, and what was typed after it must not
// wait behind it.
bool isTyping(const QEvent *event)
{
    if (event->type() == QEvent::KeyRelease)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Shift is not in the mask, so a capital letter is typing. The press of Ctrl+V is not,
    // although its release is, by the test above.
    return !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// An HTML text hands Tab and Shift+Tab to its page, which gives the focus on
// to the next control only later: the keys typed after it wait until the
// focus has moved (a second at most).
void waitForTheFocusToMove(const QEvent *event, QWidget *focusBefore)
{
    if (event->type() != QEvent::KeyPress || !focusBefore)
        return;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    // If the focus has already left the widget that had it before the key, there is nothing to
    // wait for.
    if ((key != Qt::Key_Tab && key != Qt::Key_Backtab) || QApplication::focusWidget() != focusBefore)
        return;
    bool inPage = false;
    // The focus may sit on an inner widget of the HTML view, so the parents are searched for the
    // TWeb.
    for (QWidget *w = focusBefore; w && !inPage; w = w->parentWidget())
        inPage = qobject_cast<TWeb *>(w) != nullptr;
    if (!inPage)
        return;
    // A nested loop lets the page handle the Tab while this function waits. Whichever comes first
    // ends it, a focus change or the timer, so a page that keeps the focus cannot stall the
    // release of the remaining keys. Both connections have the loop as their receiver and end with
    // it.
    QEventLoop loop;
    QObject::connect(qApp, &QApplication::focusChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// FHold is a member and so starts holding the keyboard before EnterBusyCommand runs in the body.
// The destructor undoes this in reverse: it releases the keys, then leaves the busy command.
TTypeAheadScope::TTypeAheadScope() : FHold(ecKeyboard, ecKeyboard, {}, ecKeyboard)
{
    EnterBusyCommand();
}

void TTypeAheadScope::TakeQueuedInput()
{
    // Handles the waiting events so that keys still in the queue reach FHold. Typed() needs this
    // before it counts, and the destructor before it releases.
    ProcessEventsHolding(ecAll);
}

bool TTypeAheadScope::Typed()
{
    TakeQueuedInput();
    return FHold.KeptCount() > 0;
}

TTypeAheadScope::~TTypeAheadScope()
{
    // A last collection, so that keys which arrived since the previous one are released together
    // with the rest and in their order.
    TakeQueuedInput();
    // What was typed goes now, key by key, as if typed now; other keys (the
    // commands) come after the command, as posted. The wait cursor stays
    // until the typed keys are in.
    FHold.ReleaseNow(isTyping, waitForTheFocusToMove);
    LeaveBusyCommand();
}

// ---- Appending ----

int TElWind::AppendElementExt(TElementType TheType, TImportMode Where, bool Automatic, bool UseTemplate)
{
    // Returns the number of the new element, or 0 on failure. Where selects the concept group, the
    // parent and the concept whose template is used. The element is then added to the tree,
    // displayed, given its template, memorized according to its type and, outside a batch, opened
    // for editing.
    TDatabase *db = collection();
    if (!db)
        return 0;
    int E = 0;
    try {
        // The scope object ends the update lock on the early return and on an exception as well.
        TUpdateLockScope lock(*this);
        if (FForm->isMinimized())
            FForm->showNormal();
        // G is the concept number, P the parent element and C the concept record that the template
        // is taken from. A mode without a case below leaves G at 0 and P at 1.
        int G = 0, P = 1;
        TConcept C;
        // A concept kept by the program, repaired (and written back) first.
        const auto checked = [&](int number, TConcept &record) {
            // CheckConcept may change the record, so the copy and the hook are taken after it.
            // Taken before, they could carry the unrepaired values.
            db->CheckConcept(number, record);
            G = number;
            C = record;
            P = record.Hook;
        };
        switch (Where) {
        case imCurrentLeaf:
            checked(CurrentConceptNo, CurrentConcept);
            break;
        case imConceptLeaf:
        // In these modes the group and template come from the import concept, but the parent is
        // the import target and not the concept's hook.
        case imNode:
        case imGlobalFolder:
            G = ImportConceptPosit;
            C = ImportConcept;
            P = GetImportTarget();
            break;
        case imChild:
            G = 0;
            C = CurrentConcept;
            P = GetImportTarget();
            break;
        case imTasklist:
            checked(TasklistConceptNo, TasklistConcept);
            break;
        case imConcept:
            checked(ImportConceptPosit, ImportConcept);
            break;
        }
        // A hook or target that names no element (0 or less) falls back to element 1 as the
        // parent.
        if (P < 1)
            P = 1;
        E = ContentsServices().AddChild(G, P, TheType);
        if (E == 0)
            return 0;
        // The new element must be displayed before the steps below: EmployTemplate, RefreshElement
        // and SetElementState take no element number and work on what the window shows.
        NewElement(E);
        if (GetImportMode() != imChild)
            db->SetConceptGroup(E, G);
        if (UseTemplate) {
            TAutoApply autoApply = amNever;
            const int templ = GetConceptTemplate(C, TheType, autoApply);
            // The template is recorded for the element only when it was really applied.
            if (EmployTemplate(templ, tmAdd))
                db->SetTemplate(E, templ);
        }
        // Topics and tasks share one way of memorizing and items have another, which also receives
        // Automatic. An element of another type is not memorized here.
        if (TheType == etTopic || TheType == etTask)
            db->Memorize(E);
        else if (TheType == etItem)
            db->MemorizeElement(E, -1, Automatic);
        // A batch adds many elements in a row, so the redraw, the editing state and the activity
        // record are left out for it.
        if (!ElementBatch) {
            RefreshElement();
            SetElementState(stEdit);
            SleepServices().RegisterTimelineActivity();
        }
        return E;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error appending an element"), e);
        return 0;
    }
}

void TElWind::AddNewClick()
{
    // The new item's question takes the keys typed meanwhile.
    const TTypeAheadScope typing;
    AppendElement(etItem, false);
}

// ---- Tasks ----

bool TElWind::AddNewTaskEx(int &NewElementNo, int &NewTaskNo, double Value, double Time, const QString &Description)
{
    // Cleared first, so that the caller reads 0 as the task number when the element or the
    // tasklist is not available.
    NewTaskNo = 0;
    NewElementNo = AppendElementExt(etTask, imTasklist, false, true);
    if (NewElementNo == 0)
        return false;
    TDatabase *db = collection();
    // The element exists by now, so the call succeeds even without a tasklist. The caller then
    // gets an element number together with task number 0.
    if (!db || !db->Tasklist)
        return true;
    NewTaskNo = db->Tasklist->AddTask(TNewTask{NewElementNo, Value, Time, Description});
    // The description becomes both the text of component 1 and the title. The count is tested
    // because the template may have given the element no component.
    if (!Description.isEmpty() && ComponentNo() >= 1) {
        SetPlainText(1, Description);
        NewTitle(Description);
    }
    // Needs the number that AddTask returned, so the task has to be added first. This stores the
    // task's number and tasklist with the element, while AddTask received the element's number.
    db->SetTaskData(NewElementNo, NewTaskNo, CurrentTasklistNo);
    if (ComponentNo() >= 1 && (GetType(1) == ctText || GetType(1) == ctHTM))
        ForceFocus(1);
    return true;
}

bool TElWind::AddNewTask(int &NewElementNo, int &NewTaskNo, bool &Cancelled)
{
    Cancelled = false;
    // The empty description leaves the first component and the title as the template made them,
    // for the user to fill in.
    if (!AddNewTaskEx(NewElementNo, NewTaskNo, 0, 0.1, QString()))
        return false;
    // With no components ctText is only a placeholder, and the count test in the next line
    // decides. The web layout is applied when there is no component or when the first one is not a
    // text, RTF or HTML component.
    const TComponentType first = ComponentNo() >= 1 ? GetType(1) : ctText;
    if (ComponentNo() == 0 || (first != ctText && first != ctRTF && first != ctHTM))
        SetPredefinedLayout(tmpWeb, true);
    // Cancelling the dialog does not make the call fail: it returns true with Cancelled set, and
    // the new element stays. Removing it is left to the caller, as TElWindTasks::AddNewTask does.
    Cancelled = !EditElementParametersExt();
    NewElement(NewElementNo);
    if (ComponentNo() >= 1)
        SetState(1, stDisplay);
    SetDefaultFocus();
    return true;
}

// ---- The element text form ----

void TElWind::PasteElement()
{
    try {
        // The new item has to be made and displayed first, because reading the clipboard replaces
        // the contents of the displayed element. If none could be added, stopping here keeps the
        // element on display from being overwritten.
        if (AppendElement(etItem, false) == 0)
            return;
        PasteElementFromClipboard();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error pasting element"), e);
    }
}

void TElWind::PasteElementFromClipboard()
{
    try {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        const QString text = clipboard ? clipboard->text() : QString();
        // An empty clipboard leaves the displayed element untouched. The true makes
        // AddElementFromText ask before it takes in local files.
        if (!text.isEmpty())
            AddElementFromText(text, true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot paste element data from clipboard"), e);
    }
}

bool TElWind::AddElementFromText(const QString &TheText, bool AskForFiles)
{
    // Replaces the contents of the displayed element with what the text describes. The text is
    // parsed into a TElementData, integrated into the collection under the displayed element's
    // number, saved, and loaded back into the window. Title, priority, references and repetition
    // history follow if the text has them.
    TDatabase *db = collection();
    if (!db || FTheElement == 0 || !ComponentData)
        return false;
    // A text from outside may name any local file; the files are copied into
    // the collection only when the user agrees.
    if (AskForFiles && !AllowMemberFiles(MemberFilesOfText(TheText)))
        return false;
    try {
        const int E = FTheElement;
        // From here on the old components are gone, which is why the checks that can refuse the
        // text stand above.
        DestroyQVComponents();
        ComponentData->DisposeData();
        ComponentData->SetParentElement(E);
        // The pair \r\n is tried first, so a Windows line end counts as one break. Otherwise
        // "a\r\nb" would give three lines with an empty one in the middle.
        QStringList lines = TheText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        const int named = namedElement(lines);
        // The named element is the one entry of the map, whatever its number.
        TNumberMap elements;
        // Lets references to the source's number be translated: a text headed #57 that is read
        // into element 912 maps 57 to 912. When no number is named, ReadElementFromText gets a
        // null map instead.
        elements.Set(named, E);
        TQueue concepts(QString(), InMemory);
        // The two shared import pointers refer to local objects while the text is read. The scopes
        // restore them on every way out, and since they are declared after the map and the queue
        // they end before those are destroyed, so no pointer to a dead object remains.
        TValueScope<TNumberMap *> table(ImportElementTable, &elements);
        TValueScope<TQueue *> imported(ImportedConcepts, &concepts);
        TElementData data;
        InitElementData(data, db, E, ComponentData.get(), true, true, false, false);
        TTransferSource source;
        TTransferSourceScope scope(source);
        ReadElementFromText(lines, data, named > 0 ? &elements : nullptr);
        // Whatever number was read from the text, the data now belong to the displayed element.
        data.ElementNo = E;
        db->IntegrateElement(E, data);
        db->CorrectHTMFiles();
        db->CorrectConcepts();
        // The records still carry the source element's number, so they are renumbered to E before
        // they are saved. Otherwise they would be filed under an element that may be a different
        // one in this collection.
        if (data.HasRepHist && !data.RepHist.isEmpty()) {
            TRepHistoryFileScope history;
            RenumberRepetitionHistory(data.RepHist, data.FromElementNo, E);
            SaveRepetitionHistory(data.RepHist);
        }
        if (!data.RefHTML.isEmpty() && db->ReferenceRegistryExt())
            db->ReferenceRegistryExt()->SetTransferredReferences(E, data.RefHTML);
        // The component set is marked as changed and saved before the components are loaded again,
        // so the window shows what was stored.
        ComponentData->SetModified(true);
        ComponentData->Save(E);
        SetElementReload(true);
        LoadComponents();
        db->SaveOutstanding();
        SetElementState(stDisplay);
        if (!data.Title.isEmpty())
            NewTitle(data.Title);
        Services().MainWindow().NewParameters(E);
        // A text without a positive priority leaves the priority that the element already has.
        if (data.Priority > 0)
            SetElementPriority(E, data.Priority);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error parsing text with element data"), e);
        return false;
    }
}

bool TElWind::GetElementAsText(QString &Text)
{
    // Cleared first, so that a caller finds no old text after a false result.
    Text.clear();
    if (!collection() || FTheElement == 0 || !ComponentData)
        return false;
    try {
        // Changes that are still pending are written first, so that the text includes them.
        SaveComponents();
        // The export mode is kept and the three other options are switched on for this call only.
        // The scope puts the user's settings back, also after an exception.
        TValueScope<TTextExportOptions> options(TextExportOptions,
                                                TTextExportOptions{TextExportOptions.Mode, true, true, true});
        QStringList lines;
        ComponentData->SetParentElement(FTheElement);
        ComponentData->Element2Text(lines, true, true);
        // Kept in Unicode: an 8-bit code page would turn every character
        // outside it into "?".
        Text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error converting element to text"), e);
        return false;
    }
}

void TElWind::CopyElementSource()
{
    QString text;
    // On failure the clipboard keeps what it had.
    if (GetElementAsText(text))
        QGuiApplication::clipboard()->setText(text);
}

void TElWind::ElementToTexts(QStringList &Strings, bool AsQA) const
{
    if (!ComponentData)
        return;
    // Adds exactly two strings, even when the question or the answer is empty. Strings is appended
    // to and not cleared, here and in the loop below.
    if (AsQA) {
        QString Q, A;
        ComponentData->ComponentsToQA(Q, A, false);
        Strings << QStringLiteral("Q: ") + Q << QStringLiteral("A: ") + A;
        return;
    }
    for (int n = 1; n <= ComponentData->DComponentNo(); ++n) {
        const TComponentType type = ComponentData->GetType(n);
        // Components of other kinds, such as images, are skipped, and so are texts that turn out
        // empty. The result can therefore hold fewer strings than there are components.
        if (type == ctText || type == ctSpell || type == ctSound || type == ctRTF || type == ctHTM) {
            const QString text = ComponentData->GetComponentPlainText(n);
            if (!text.isEmpty())
                Strings << text;
        }
    }
}

QString TElWind::ElementTexts() const
{
    QStringList lines;
    // An exception is swallowed on purpose of the return value: the strings gathered before it are
    // still joined and returned.
    try {
        ElementToTexts(lines, false);
    } catch (const std::exception &) {
    }
    return lines.join(QStringLiteral("\r\n"));
}

bool TElWind::CopyElementAsText(bool QAOnly)
{
    if (FTheElement == 0 || !ComponentData)
        return false;
    try {
        SaveEditors();
        QStringList lines;
        // The argument is a bit set with one bit for each component type. If question and answer
        // form was asked for but none of these types holds an answer, the whole element is copied
        // in the usual form.
        if (QAOnly && HasAnswers((1 << ctText) | (1 << ctSpell) | (1 << ctRTF) | (1 << ctHTM)))
            ElementToTexts(lines, true);
        else
            ComponentData->ComponentsToTXT(lines, true, false, false);
        // Closes the copy with a line that names its element. For element 42 that is 25 equals
        // signs, "ElNo=42" and 25 more, 57 characters in all.
        const QString rule(25, u'=');
        QString text = lines.join(QStringLiteral("\r\n"));
        // The break is added only where it is missing, so the closing line starts on its own line
        // without a blank one before it. An empty text gives just the closing line.
        if (!text.isEmpty() && !text.endsWith(QLatin1String("\r\n")))
            text += QStringLiteral("\r\n");
        text += rule + QStringLiteral("ElNo=") + QString::number(FTheElement) + rule + QStringLiteral("\r\n");
        QGuiApplication::clipboard()->setText(text);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error copying element texts to clipboard"), e);
        return false;
    }
}

void TElWind::MICopyTextsClick()
{
    QMenu *menu = FForm->CopyMenu;
    // Actions are found by object name, and a name that the menu does not have is ignored.
    const auto enable = [menu](const char *name, bool on) {
        if (QAction *a = menu->findChild<QAction *>(QLatin1String(name)))
            a->setEnabled(on);
    };
    // Tested first in each condition, so the component questions are not asked when no element is
    // displayed.
    const bool shown = FTheElement != 0 && ComponentData;
    enable("MICopyComponent", shown && ComponentNo() > 0);
    enable("MICopyQA", shown && IsQandA());
    enable("MICopyText", shown && CountTexts({ctText, ctSpell, ctSound, ctRTF, ctHTM}) > 0);
    enable("MICopyElement", shown);
}

// ---- Duplicating ----

void TElWind::MIDuplicateClick()
{
    // Adds a new element beside the displayed one, copies the contents over and opens its texts
    // for editing. The copy takes over the source's priority, gets a learning status derived from
    // the source's, and is given a marked title.
    TDatabase *db = collection();
    if (!db || FTheElement == 0)
        return;
    const TTypeAheadScope typing;
    bool wasSwapped = false;
    // wasSwapped carries the earlier state to QuitHourglassLock at the end. That call stands after
    // the catch block, so the lock is released after a failure too.
    EnterHourglassLock(true, wasSwapped);
    try {
        if (FForm->isMinimized())
            FForm->showNormal();
        // The source's number and caption are kept here because the window goes on to show the
        // copy, while the steps below still need them.
        const int O = FTheElement;
        UpdateHistory(O);
        const QString caption = WindowCaption();
        MyDeactivate();
        const TElementType type = db->GetElementType(O);
        ContentsServices().UnRestore(O);
        const int D = db->AddNewElement(-1, O, dmOnNode, type);
        ContentsServices().ExpandNode(O);
        if (D > 0) {
            const double priority = GetElementPriority(O);
            SetElementPriority(D, priority);
            SetElementPriority(O, priority);
            const bool memorized = db->IsMemorized(O);
            const bool pendingOrDismissed = db->IsPending(O) || db->IsDismissed(O);
            CopyElement(O, D);
            for (int n = 1; n <= ComponentNo(); ++n)
                if (const TComponentType t = GetType(n); t == ctText || t == ctSpell || t == ctRTF)
                    SetState(n, stEdit);
            SetDefaultFocus();
            // A copy of a memorized element is scheduled for tomorrow: on day 500 it becomes due
            // on day 501. A copy of a pending or dismissed element becomes pending, so a dismissed
            // source does not give a dismissed copy.
            if (memorized) {
                db->RescheduleElementExt(D, db->Today() + 1, false);
            } else if (pendingOrDismissed) {
                // The memorized state is removed first, so that the copy is not memorized and
                // pending at once.
                if (db->IsMemorized(D))
                    db->ForgetElement(D, 0);
                db->SetPending(D);
                // Taking the number out before adding it gives one entry, whether or not
                // SetPending had queued it already.
                db->Pending->Remove(D);
                db->Pending->Add(D, Unique);
                db->Pending->Save();
            }
            const QString prefix = QStringLiteral("Duplicate: ");
            // "Cells" becomes "Duplicate: Cells", and a duplicate of that keeps the single prefix.
            NewTitle(caption.startsWith(prefix) ? caption : prefix + caption);
            Services().MainWindow().NewParameters(D);
            TitleComponent = uint8_t(ComponentData ? ComponentData->GetTitleComponent() : 0);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error duplicating element"), e);
    }
    QuitHourglassLock(wasSwapped);
}

// ---- Transferring ----

void TElWind::MITransferElementClick()
{
    // The element travels as text. Whatever is needed from the source, its text, path and type, is
    // read while that collection is still open, because OpenNewDatabase replaces the open
    // collection and db must not be used after it.
    TDatabase *db = collection();
    if (!db || FTheElement == 0)
        return;
    SetElementState(stDisplay);
    QString text;
    if (!GetElementAsText(text))
        return;
    const QString sourcePath = db->KNOFileName();
    const TElementType type = db->GetElementType(FTheElement);
    const QString target = ContentsServices().ChooseTransferTarget();
    if (target.isEmpty())
        return;
    // The note belongs to the source element, so it is written before the target is opened.
    db->AppendComment(FTheElement, QStringLiteral("Transferred on ") + NowString() + QStringLiteral("\r\n")
                                       + QStringLiteral("To collection: ") + target);
    if (!Services().MainWindow().OpenNewDatabase(target))
        return;
    // No template is applied, since the text brings its own components.
    const int E = AppendElementExt(type, imCurrentLeaf, false, false);
    if (E == 0)
        return;
    QCoreApplication::processEvents();
    // Handling events could change what is displayed, so the new element is shown again before
    // AddElementFromText fills the displayed one.
    NewElement(E);
    // This text was just made from the user's own element and did not come from outside, so the
    // question about local files is left out.
    AddElementFromText(text, false);
    RefreshElement();
    if (AskYesNo(QStringLiteral("Return to the source collection\r\n") + sourcePath) == mrYes)
        Services().MainWindow().OpenNewDatabase(sourcePath);
}

// ---- Pages of the web import ----

void TElWind::PreparePredefinedLayout(int Kind, bool First)
{
    // Applies the predefined layout of the given kind only if the element lacks the components
    // that the kind needs. A picture topic that has a text but no image gets the layout, while one
    // with both is left alone. Kinds without a case, such as tmpTask, change nothing.
    if (!ComponentData)
        return;
    const auto count = [this](TComponentTypeSet types) { return CountComponentType(types, true); };
    const bool hasText = count(TComponentTypeSet{ctText, ctHTM}) > 0;
    bool apply = false;
    switch (Kind) {
    case tmpWeb:
        apply = count(TComponentTypeSet{ctHTM}) == 0;
        break;
    case tmpPictureTopic:
        apply = !(hasText && count(TComponentTypeSet{ctImage}) > 0);
        break;
    case tmpYouTube:
        // This kind needs two HTML components, so a single one is not enough.
        apply = count(TComponentTypeSet{ctHTM}) < 2;
        break;
    case tmpSoundTopic:
        apply = !(hasText && count(TComponentTypeSet{ctSound}) > 0);
        break;
    case tmpVideoTopic:
        apply = !(hasText && count(TComponentTypeSet{ctVideo}) > 0);
        break;
    default:
        break;
    }
    if (apply)
        SetPredefinedLayout(Kind, First);
    // The check runs a second time, with First false, and counts the components again after the
    // first pass. The inner call does not recurse further, so there are at most two passes.
    if (First)
        PreparePredefinedLayout(Kind, false);
}

int TElWind::AddPage(const QString &HTMLText, TImportMode AppendLocation, int Where, int TemplateKind)
{
    try {
        if (ComponentData && !IsEditorActive(TheCurrentComponent))
            SaveEditors();
        // For these kinds the concept's own template is applied first, and PreparePredefinedLayout
        // then adds a layout only if something is missing. Other kinds, such as tmpYouTube, start
        // without the concept's template.
        const bool flag = TemplateKind == tmpTask || TemplateKind == tmpWeb || TemplateKind == tmpPictureTopic
                          || TemplateKind == tmpSoundTopic || TemplateKind == tmpVideoTopic;
        const int E = AppendElementExt(etTopic, AppendLocation, false, flag);
        if (E == 0)
            return 0;
        PreparePredefinedLayout(TemplateKind, true);
        QString proposed = QStringLiteral("new page");
        bool isNew = false;
        // A Where below 1 is taken as component 1. The HTML goes into the component returned here,
        // which need not be the one asked for.
        const int C = GetComponentToInsert(Where < 1 ? 1 : Where, ctHTM, false, 0.5, proposed, isNew);
        if (C > 0) {
            SetState(C, stEdit);
            if (TWeb *web = Web(C)) {
                web->SetHTMLText(HTMLText);
                web->Modified = true;
            }
            // The order matters: the editors are saved, then the components, which are written as
            // the modification flags say. The flags are cleared only after that, since clearing
            // them sooner would lose where the change has to be written.
            SetModified(OwnDataFlags());
            SaveEditors();
            SaveComponents();
            ModifyStatus = 0;
        }
        return E;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding an HTML page"), e);
        return 0;
    }
}

// ---- The task manager's tasks ----

namespace {

// Adapts the window's task commands, which return a success flag and fill in numbers, to an
// interface that returns the element number or 0.
class TElWindTasks : public TTaskElementWindow {
public:
    explicit TElWindTasks(TElWind &window) : FWindow(window) {}
    int AddNewTaskEx(const QString &description, double value, double time) override
    {
        int element = 0, task = 0;
        return FWindow.AddNewTaskEx(element, task, value, time, description) ? element : 0;
    }
    int AddNewTask() override
    {
        int element = 0, task = 0;
        bool cancelled = false;
        if (!FWindow.AddNewTask(element, task, cancelled))
            return 0;
        if (cancelled) {
            // DeleteElementExt takes no number and works on the displayed element, so the
            // cancelled task is deleted only while it is the one displayed. The caller gets 0 in
            // either case.
            if (FWindow.TheElement() == element)
                FWindow.DeleteElementExt(false);
            return 0;
        }
        return element;
    }
    void EditElementParameters() override { FWindow.EditElementParameters(); }
    // The task manager has asked already.
    void DeleteChildless(int element) override { FWindow.DeleteChildless(element, false); }
    bool DismissCurrentTask() override { return FWindow.DismissCurrentTask(); }
    bool RememberTask() override { return FWindow.MemorizeCurrentElement(icOneDay, false); }

private:
    // Held by reference, so the window must outlive this object.
    TElWind &FWindow;
};

} // namespace

std::unique_ptr<TTaskElementWindow> TElWind::NewTaskWindow(TElWind &window)
{
    // The caller owns the adapter, while the window stays with its own owner.
    return std::make_unique<TElWindTasks>(window);
}
