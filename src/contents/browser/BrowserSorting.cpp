// Sorting the browser's list by one of 21 keys, For Review and Randomize, and
// the browser's menus and tool bar.
#include "contents/browser/Browser.h"

#include "core/Messages.h"
#include "core/files/FileKinds.h"
#include "core/ProcessValues.h"
#include "core/InterfaceState.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/learning/SubsetFiles.h"
#include "memory/scheduling/RepetitionSort.h"
#include "platform/EventHold.h"
#include "platform/widgets/StringGrid.h"
#include "core/WindowMessages.h"

#include <QCursor>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

// Find next reads the search text through this function at the moment it is triggered.
QString LastBrowserFindText();

// Sorts through a parallel queue of keys: position p of the queue holds the key of the element at
// position p of the list, and SortItems orders the list by it. Rows change in the process, so the
// marks are remembered by element number and set again on the new rows. The column is ignored; the
// key alone decides the order.
void TBrowser::SortBrowser(int column, TBrowserSort key)
{
    Q_UNUSED(column);
    // An empty or one-row list has nothing to reorder. Leaving here also keeps the key's direction
    // flag as it was, so the next real sort is not turned round.
    if (BrowserSize() <= 1)
        return;
    // A count of 5 or more swallows this one sort and starts again from 0. With a lower count the
    // sort goes ahead and the counter is left alone.
    if (CancelSort >= 5) {
        // The header "click" ended a drag that moved a column.
        CancelSort = 0;
        return;
    }
    TDatabase *db = Database();
    if (!db)
        return;
    try {
        // The wait message goes up before the marks are gathered, so it covers the collecting as
        // well as the sort.
        ShowPleaseWait(QStringLiteral("Collecting selected elements"));
        // This has to come before ClearSelection, which would leave nothing to collect. The vector
        // holds element numbers, not rows, because only the numbers still mean the same after the
        // sort.
        const std::vector<int32_t> marked = MarkedElements();
        ClearSelection();
        // The keys live in a temporary queue that goes away with this block, also when an
        // exception is thrown.
        TQueue ordinals(QString(), InMemory);
        // For the element number the list is its own key, so it is copied and the database is not
        // asked. A list of 40, 7, 12 gives the keys 40, 7, 12.
        if (key == stElNo) {
            // The queue is sized first so that each SetItem writes to a position that exists.
            // Positions run from 1 to Size(), not from 0.
            ordinals.Resize(Items->Size());
            for (int p = 1; p <= Items->Size(); ++p)
                ordinals.SetItem(p, Items->GetItem(p));
        } else {
            // All other keys are filled in by the database, which gets the list in its present
            // order. The list must not change between this call and SortItems, or keys and
            // elements would no longer match by position.
            db->FillWithOrdinalData(Items->Items, ordinals, key);
        }
        Items->SortItems(ordinals);
        // The flag is tested before it is flipped. If it starts as false, the first sort by a key
        // keeps the order from SortItems and stores true; the second reverses that order and
        // stores false again.
        if (SortDirections[key])
            Items->Items.Reverse();
        // Each key has its own flag, so sorting by title in between does not disturb the direction
        // of the next sort by interval. The flip comes after the sort, so a sort that throws does
        // not use up a direction.
        SortDirections[key] = !SortDirections[key];
        // The marked elements' new rows, found in one pass over the list.
        const std::vector<int> rows = Items->Items.LocateMany(marked);
        // rows runs parallel to marked: rows[k] is the new row of marked[k]. The lookup has to
        // follow the reversal, since rows found earlier would point at other elements.
        for (size_t k = 0; k < marked.size(); ++k) {
            // Rows count from 1, so zero or less means that the element is not in the list. It is
            // reported, and the loop goes on to mark the rest.
            if (rows[k] > 0)
                SetMark(rows[k], QStringLiteral("+"));
            else
                ErrorMsg(QStringLiteral("Selected element not found in the browser\r\n")
                         + ElementDescription(marked[k]));
        }
        // The display is refreshed only now, when both the order and the marks are final.
        RefreshBrowserSelect(rsFirst);
        raise();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error sorting browser"), &e);
    }
}

// Puts the list in review order by way of a file: the list is saved, SortRepetitionsWith runs with
// the sorting settings in force, and the list is read back. The sort gets neither the list nor the
// path as an argument, so the order shown afterwards is whatever the file holds by then.
void TBrowser::SortForReview(bool refresh)
{
    TDatabase *db = Database();
    if (!db || !Items)
        return;
    try {
        const QString file = db->GetSubsetPath() + QStringLiteral("/review.sub");
        // Saving must come before the sort and the reload, as the list is refilled from this file
        // alone.
        Items->Items.SaveToFile(file);
        SortRepetitionsWith(false, SettingsInForce.ItemSorting, SettingsInForce.TopicSorting,
                            SettingsInForce.TopicProportion);
        // The list is emptied only once the file is written and the sort has returned. If either
        // of them throws, the elements are still in the list.
        Items->Items.Clear(true);
        ReadSubsetIntoQueue(file, Items->Items);
        // A caller that passes false gets the new order in the list without a redraw and has to
        // refresh the browser itself.
        if (refresh)
            RefreshBrowserSelect(rsFirst);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error sorting browser"), &e);
    }
}

// Shuffles the list in place, without the database and without touching SortDirections, so the
// next sort by a key takes the same direction as it would have without the shuffle.
void TBrowser::RandomizeBrowser()
{
    if (!Items)
        return;
    Items->Items.Randomize();
    RefreshBrowserSelect(rsFirst);
}

// Runs the same child command as the Sources entry of the Child menu and, if that succeeds, also
// asks for a sort by title.
void TBrowser::ListSources()
{
    // The guarded pointer turns null if this browser is destroyed while the child command runs. A
    // plain this could not be tested for that.
    QPointer<TBrowser> pressed = this;
    // The order of the two tests matters: the pointer is looked at only after ChildCommand has
    // returned. The sort is posted rather than called, so it waits until the message is handled,
    // and the title column travels as the second parameter.
    if (ChildCommand(btSources) && pressed)
        PostWindowMessage(pressed, WM_QV_SORTBROWSER, 0, ColumnOf(QStringLiteral("Title")));
}

// ---- Menus and tool bar ----

QToolButton *TBrowser::AddButton(const char *name, const QString &text, const QString &hint,
                                 std::function<void()> handler)
{
    // The name becomes the object name, by which the button can be looked up later; text and hint
    // are what the user sees.
    auto *b = new QToolButton(Speedbar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    // Without a handler nothing is connected to the click, which suits a button that reacts to
    // another signal, as SynchBtn does. With one, the browser is the context object, so the
    // connection ends when the browser is destroyed.
    if (handler)
        connect(b, &QToolButton::clicked, this, [handler] { handler(); });
    // The tool bar takes ownership of the button and appends it, so the order of the calls is the
    // order on the bar.
    Speedbar->addWidget(b);
    return b;
}

QAction *TBrowser::AddItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key,
                           std::function<void()> handler)
{
    // The menu owns the action and appends it, so entries appear in the order in which they are
    // added.
    auto *action = menu->addAction(caption);
    action->setObjectName(name);
    // Actions in a popup menu outside a menu bar do not answer to their shortcuts by themselves.
    // Adding the action to the browser too makes the key work throughout its window while the menu
    // is closed.
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    if (handler)
        connect(action, &QAction::triggered, this, [handler] { handler(); });
    else {
        // The operations on the listed elements, the thumbnails and the
        // exports come with their own commands.
        action->setEnabled(false);
        FLaterItems << action;
    }
    // The action is handed back for further set-up, as with the tool tip on the text export of the
    // repetition history.
    return action;
}

// Builds the popup menu first and then fills the tool bar. Speedbar must exist before this is
// called, because AddButton uses it as the parent.
void TBrowser::CreateMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu *invisible = PopupMenu1->addMenu(QStringLiteral("Invisible"));
    invisible->setObjectName(QStringLiteral("Invisible"));
    // Hiding the menu action removes the entry from the popup, while the submenu and the actions
    // in it go on existing.
    invisible->menuAction()->setVisible(false);
    CreateInvisibleMenu(invisible);
    AddItem(PopupMenu1, "Learn", QStringLiteral("&Learn"), QKeySequence("Ctrl+L"),
            [this] { ExecuteBrowserLearning(lmSubset); });
    AddItem(PopupMenu1, "GoNeural", QStringLiteral("Go neural"), QKeySequence("Ctrl+F2"), [this] { GoNeuralClick(); });
    AddItem(PopupMenu1, "View", QStringLiteral("&View"), QKeySequence(), [this] { GoToCurrentElement(); });
    PopupMenu1->addSeparator();

    QMenu *child = PopupMenu1->addMenu(QStringLiteral("&Child"));
    child->setObjectName(QStringLiteral("Child"));
    // Each row gives the object name, the caption, the shortcut and the browser type to open. A
    // new child type needs only a new row here.
    const struct {
        const char *name, *caption, *key;
        TBrowserType type;
    } children[] = {
        {"ChildMemorized", "&Memorized", "", btMemorized},   {"ChildPending", "Pending", "", btPending},
        {"ChildDismissed", "Dismissed", "", btDismissed},    {"ChildTopics", "&Topics", "", btTopic},
        {"ChildItems", "&Items", "", btItem},                {"ChildTasks", "Tas&ks", "", btAllTasks},
        {"ChildTasksTopics", "Tasks/Topics", "", btTopicTasks}, {"ChildExtracts", "&Extracts", "", btExtract},
        {"ChildArticles", "&Articles", "", btArticle},       {"ChildSources", "&Sources", "", btSources},
        {"ChildDescendants", "&Descendants", "", btDescendants}, {"ChildOutstanding", "&Outstanding", "", btOutstanding},
        {"ChildSelected", "&Selected", "", btSubset},        {"ChildFilter", "&Filter", "F8", btFilter},
        {"ChildPriority", "&Priority", "", btTopPriority},   {"ChildBranch", "&Branch", "", btBranch},
    };
    for (const auto &c : children) {
        // The type is copied so that each handler keeps its own value. The table is local and gone
        // by the time an entry is clicked, so a reference into it would dangle.
        const TBrowserType type = c.type;
        AddItem(child, QLatin1String(c.name), QLatin1String(c.caption), QKeySequence(QLatin1String(c.key)),
                [this, type] { ChildCommand(type); });
    }
    // There is no browser type for unmarked elements, so the marks are inverted and the marked
    // ones are opened. With rows 2 and 4 of 5 marked, the child gets rows 1, 3 and 5. The handler
    // does not invert the marks back.
    AddItem(child, "ChildUnselected", QStringLiteral("Unselected"), QKeySequence(), [this] {
        InvertSelection();
        ChildCommand(btSubset);
    });

    QMenu *select = PopupMenu1->addMenu(QStringLiteral("Select"));
    select->setObjectName(QStringLiteral("Select"));
    // The current row moves down after each toggle, so pressing Insert repeatedly works through a
    // run of rows. On the last row it stays: with 11 grid rows and row 10 current, 11 < 11 fails.
    AddItem(select, "SelectElement", QStringLiteral("Select element"), QKeySequence(Qt::Key_Insert), [this] {
        const int row = CurrentRow();
        ToggleRowSelection(row);
        if (row + 1 < StringGrid1->RowCount())
            SetCurrentRow(row + 1);
    });
    AddItem(select, "SelectAll", QStringLiteral("Select all elements"), QKeySequence(), [this] { SelectAll(); });
    AddItem(select, "ClearSelection", QStringLiteral("Clear selection"), QKeySequence(), [this] { ClearSelection(); });
    AddItem(select, "InvertSelection", QStringLiteral("Invert selection"), QKeySequence(), [this] { InvertSelection(); });
    // The sign selects the action: plus sets the mark, the same one SortBrowser puts back, and
    // minus removes it. The element range entries follow the same pattern.
    AddItem(select, "BrowserRange", QStringLiteral("Browser range"), QKeySequence(), [this] { MarkBrowserRange("+"); });
    AddItem(select, "UnselectBrowserRange", QStringLiteral("Unselect browser range"), QKeySequence(),
            [this] { MarkBrowserRange("-"); });
    AddItem(select, "ElementRange", QStringLiteral("Element range"), QKeySequence(), [this] { MarkElementRange("+"); });
    AddItem(select, "UnselectElementRange", QStringLiteral("Unselect element range"), QKeySequence(),
            [this] { MarkElementRange("-"); });
    // Mode 1 is the subtracting entry and mode 2 the intersecting one; the number is passed on to
    // MarkFromSubsetFile.
    for (int mode : {1, 2})
        AddItem(select, mode == 1 ? "UnselectSubtract" : "UnselectIntersect",
                mode == 1 ? QStringLiteral("Unselect-Subtract") : QStringLiteral("Unselect-Intersect"), QKeySequence(),
                [this, mode] {
                    QString file;
                    GetSubsetFile(true, file);
                    // GetSubsetFile returns the path through its argument. If it stays empty, the
                    // marks are left as they are.
                    if (!file.isEmpty())
                        MarkFromSubsetFile(file, mode);
                });
    AddItem(select, "SaveSelection", QStringLiteral("&Save selection"), QKeySequence(), [this] { SaveSelection(); });

    QMenu *subset = PopupMenu1->addMenu(QStringLiteral("&Subset"));
    subset->setObjectName(QStringLiteral("Subset"));
    AddItem(subset, "SaveAll", QStringLiteral("Save all"), QKeySequence(), [this] { SaveAll(); });
    const struct {
        const char *name, *caption;
        TSubsetCombination combination;
    } combinations[] = {{"AddSubset", "&Add subset file", scAdd},
                        {"SubtractSubset", "Sub&tract subset file", scSubtract},
                        {"IntersectSubset", "&Intersect subset file", scIntersect},
                        {"IntersperseSubset", "Intersperse subset", scIntersperse}};
    for (const auto &c : combinations) {
        // Copied for the same reason as the child type: the handler outlives the table.
        const TSubsetCombination combination = c.combination;
        AddItem(subset, QLatin1String(c.name), QLatin1String(c.caption), QKeySequence(),
                [this, combination] { CombineWithSubsetFileClick(combination); });
    }
    AddItem(subset, "DeleteSubset", QStringLiteral("&Delete"), QKeySequence(), [this] { DeleteSubsetFile(); });
    PopupMenu1->addSeparator();

    QMenu *search = PopupMenu1->addMenu(QStringLiteral("Search"));
    search->setObjectName(QStringLiteral("Search"));
    AddItem(search, "SearchBrowser", QStringLiteral("&Search browser"), QKeySequence("Ctrl+F"),
            [this] { SearchBrowserClick(); });
    AddItem(search, "FindTitle", QStringLiteral("&Find title"), QKeySequence("Alt+F"), [this] { FindTitleClick(false); });
    // The text is fetched inside the handler, so F3 looks for the latest search text and not for
    // the one known when the menu was built.
    AddItem(search, "FindNext", QStringLiteral("Find &next "), QKeySequence(Qt::Key_F3),
            [this] { FindText(LastBrowserFindText()); });
    AddItem(search, "FindAllTitles", QStringLiteral("Find all titles"), QKeySequence(), [this] { FindTitleClick(true); });
    AddItem(search, "SearchReplace", QStringLiteral("Search and &replace"), QKeySequence("Ctrl+R"),
            [this] { SearchAndReplaceClick(); });
    AddItem(search, "FindCurrent", QStringLiteral("Find current"), QKeySequence(), [this] { SelectElWindElement(true); });

    QMenu *sort = PopupMenu1->addMenu(QStringLiteral("S&ort"));
    sort->setObjectName(QStringLiteral("Sort"));
    AddItem(sort, "ForReview", QStringLiteral("For &Review"), QKeySequence("Ctrl+S"), [this] { SortForReview(); });
    // The last field sends a key to the Other submenu. The 14 direct keys come first and the 7
    // others last, which keeps the direct entries together above the submenu.
    const struct {
        const char *name, *caption;
        TBrowserSort key;
        bool other;
    } keys[] = {
        {"ByInterval", "By interval", stInterval, false},
        {"ByStability", "By stability", stStability, false},
        {"ByRetrievability", "By retrievability", stRetrievability, false},
        {"ByDifficulty", "By difficulty", stDif, false},
        {"ByFirstRep", "By first rep. date", stFirstRepetition, false},
        {"ByLastRep", "By last rep. date", stLastRep, false},
        {"ByNextRep", "By next rep. date", stNextRep, false},
        {"ByLapses", "By memory lapses", stLapses, false},
        {"ByPostpones", "By postpone count", stPostpone, false},
        {"ByPriority", "By priority", stPrior, false},
        {"ByRepetitions", "By repetition count", stRep, false},
        {"ByTextSize", "By text &size", stTextsSize, false},
        {"ByPictureSize", "By picture size", stPicsSize, false},
        {"ByTree", "By tree", stTree, false},
        {"ByTitle", "By &title", stTitle, true},
        {"ByType", "By type", stType, true},
        {"ByAFactor", "By A-Factor", stAF, true},
        {"ByElementNumber", "By element number", stElNo, true},
        {"ByForgettingIndex", "By forgetting index", stFI, true},
        {"ByOrdinal", "By ordinal number", stOrd, true},
        {"ByUFactor", "By U-Factor", stUF, true},
    };
    QMenu *other = nullptr;
    for (const auto &k : keys) {
        // The submenu is created at the first row that needs it, here the title, and so lands
        // below the direct keys and above Randomize. Later rows reuse it.
        if (k.other && !other) {
            other = sort->addMenu(QStringLiteral("Other"));
            other->setObjectName(QStringLiteral("SortOther"));
        }
        const TBrowserSort key = k.key;
        // The 0 fills the column argument, which SortBrowser ignores. Choosing the same entry
        // again turns the order round.
        AddItem(k.other ? other : sort, QLatin1String(k.name), QLatin1String(k.caption), QKeySequence(),
                [this, key] { SortBrowser(0, key); });
    }
    AddItem(sort, "Randomize", QStringLiteral("Randomize"), QKeySequence("Ctrl+Shift+F11"), [this] { RandomizeBrowser(); });

    QMenu *exportMenu = PopupMenu1->addMenu(QStringLiteral("&Export"));
    exportMenu->setObjectName(QStringLiteral("Export"));
    AddItem(exportMenu, "ExportTextSubset", QStringLiteral("Text subset"), QKeySequence(), [this] { TextSubsetClick(); });
    AddItem(exportMenu, "MITransfer", QStringLiteral("&Transfer elements"), QKeySequence(), [this] { TransferClick(); });
    AddItem(exportMenu, "MIExportDocument", QStringLiteral("&Document"), QKeySequence(),
            [this] { ExportOperationClick(noExportDocument); });
    // A doubled ampersand shows as one, while a single one marks the access key, so this caption
    // reads Q&A with Q as the key.
    AddItem(exportMenu, "MIExportQA", QStringLiteral("&Q&&A text file"), QKeySequence(),
            [this] { ExportOperationClick(noExportQA); });
    AddItem(exportMenu, "MIExportXML", QStringLiteral("&XML"), QKeySequence(), [this] { ExportXMLClick(); });
    AddItem(exportMenu, "MIExportAsText", QStringLiteral("&Source text"), QKeySequence(), [this] { ExportAsTextClick(); });
    // The argument picks the format: true writes CSV, false the text form of the next entry.
    AddItem(exportMenu, "MIExportHistoryCSV", QStringLiteral("Repetition history (CSV)"), QKeySequence(),
            [this] { ExportRepetitionHistoryClick(true); });
    AddItem(exportMenu, "MIExportHistoryText", QStringLiteral("Repetition history (Text)"), QKeySequence(),
            [this] { ExportRepetitionHistoryClick(false); })
        ->setToolTip(QStringLiteral("Export subset's history of repetitions into a Quorvalen-importable file"));
    QMenu *random = PopupMenu1->addMenu(QStringLiteral("&Random"));
    random->setObjectName(QStringLiteral("Random"));
    AddItem(random, "RandomReview", QStringLiteral("&Random review"), QKeySequence(Qt::Key_F11), [this] { RandomReview(); });
    AddItem(random, "RandomTest", QStringLiteral("Random test"), QKeySequence("Ctrl+F11"), [this] { StartRandomTest(); });
    // The same command as Randomize in the Sort menu, but without its key. Qt treats one shortcut
    // on two active actions as ambiguous and triggers neither.
    AddItem(random, "RandomizeBrowser", QStringLiteral("Randomize browser"), QKeySequence(), [this] { RandomizeBrowser(); });
    QMenu *tools = PopupMenu1->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("Tools"));
    // One handler serves both queues: true stands for the pending entry, false for the priority
    // one.
    AddItem(tools, "SavePending", QStringLiteral("Save &pending"), QKeySequence(), [this] { SaveInQueueClick(true); });
    AddItem(tools, "SavePriority", QStringLiteral("Save priority"), QKeySequence(), [this] { SaveInQueueClick(false); });
    AddItem(tools, "SaveDrill", QStringLiteral("Save &drill"), QKeySequence(), [this] { SaveDrillClick(); });
    AddItem(tools, "SwapQA", QStringLiteral("Swap Q&&A"), QKeySequence(), [this] { SwapQAClick(); });
    AddItem(tools, "SaveRepetitions", QStringLiteral("Save &repetitions"), QKeySequence(),
            [this] { RescheduleForToday(); });
    AddItem(tools, "MIRepetitionsGraph", QStringLiteral("Repetitions &graph"), QKeySequence(),
            [this] { RepetitionsGraphClick(); });
    PopupMenu1->addSeparator();
    // The pointer position is read when the entry is chosen, in screen coordinates.
    AddItem(PopupMenu1, "ProcessBrowser", QStringLiteral("&Process browser>"), QKeySequence(),
            [this] { ProcessBrowserClick(QCursor::pos()); });
    PopupMenu1->addSeparator();
    // Escape is registered on the browser window as well, so it closes the browser even when the
    // menu is not open.
    AddItem(PopupMenu1, "Close", QStringLiteral("Close"), QKeySequence(Qt::Key_Escape), [this] { CloseClick(); });

    // The tool bar.
    const auto button = [this](const char *name, const QString &text, const QString &hint, std::function<void()> handler) {
        // The handler came in by value and is not needed here again, so it is moved on instead of
        // copied.
        return AddButton(name, text, hint, std::move(handler));
    };
    button("GoToBtn", QStringLiteral("Go to"), QStringLiteral("Go to the currently selected element (Enter or double-click)"),
           [this] { GoToCurrentElement(); });
    // No click handler is given, because this button is a switch and is connected to its toggled
    // signal below.
    SynchBtn = button("SynchBtn", QStringLiteral("Synch"),
                      QStringLiteral("Synchronize the element displayed in the element window with the current "
                                     "selection in the browser"),
                      nullptr);
    SynchBtn->setCheckable(true);
    // The toggled signal carries the new state and also fires when code changes it. Pressing the
    // button down shows the current row's element at once; releasing it does nothing here.
    connect(SynchBtn, &QToolButton::toggled, this, [this](bool down) {
        if (down)
            ShowRowElement(CurrentRow());
    });
    button("FindCurrentBtn", QStringLiteral("Current"), QStringLiteral("Find the element currently displayed in the element window"),
           [this] { SelectElWindElement(true); });
    button("AlignBtn", QStringLiteral("Standard size"),
           QStringLiteral("Align the browser with the Element and Element data windows for easy browsing"),
           [this] { ApplyAlignedLayout(); });
    button("MenuBtn", QStringLiteral("Menu"), QStringLiteral("Open browser context menu (Alt+F10)"),
           [this] { MenuButtonClick(); });
    Speedbar->addSeparator();
    // Shares the direction flag of the By tree menu entry. A sort from the menu followed by one
    // from this button gives the reverse order.
    button("ByTreeBtn", QStringLiteral("Tree"), QStringLiteral("Sort the browser by the order of the knowledge tree"),
           [this] { SortBrowser(0, stTree); });
    button("RandomizeBtn", QStringLiteral("Randomize"), QStringLiteral("Randomize"), [this] { RandomizeBrowser(); });
    // Goes through ListSources, so the title sort is requested too, which the Sources entry in the
    // Child menu does not do.
    button("SourcesBtn", QStringLiteral("Sources"), QStringLiteral("List sources of the elements in the browser"),
           [this] { ListSources(); });
    button("ThumbsBtn", QStringLiteral("Thumbs"), QStringLiteral("Show browser elements as thumbs (i.e. small pictures)"),
           [this] { ToggleThumbView(); });
    button("SaveBtn", QStringLiteral("Save"), QStringLiteral("Save the browser in a subset file"), [this] { SaveAll(); });
    button("FindTitleBtn", QStringLiteral("Find"), QStringLiteral("Find text in element titles in the browser (Alt+F and F3)"),
           [this] { FindTitleClick(false); });
    Speedbar->addSeparator();
    button("MemorizedBtn", QStringLiteral("Memorized"), QStringLiteral("Leave only memorized elements in the browser"),
           [this] { ChildCommand(btMemorized); });
    button("TopicsBtn", QStringLiteral("Topics"), QStringLiteral("Leave only topics in the browser"),
           [this] { ChildCommand(btTopic); });
    button("ItemsBtn", QStringLiteral("Items"), QStringLiteral("Leave only items in the browser"),
           [this] { ChildCommand(btItem); });
    button("SelectedBtn", QStringLiteral("Selected"), QStringLiteral("Open a new browser with only selected elements"),
           [this] { ChildCommand(btSubset); });
    // Works like the Unselected entry of the Child menu: the marks must be inverted before the
    // child command picks up the marked elements.
    button("UnselectedBtn", QStringLiteral("Unselected"), QStringLiteral("Open a new browser with only unselected elements "),
           [this] {
               InvertSelection();
               ChildCommand(btSubset);
           });
    // Called last, so any buttons it appends to the bar come after those above.
    CreateOperationButtons();
}
