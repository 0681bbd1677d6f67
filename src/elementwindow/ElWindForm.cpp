/*
 * Builds the widgets, menus and key bindings of the element window and passes what the user does
 * on to a TElWind logic object held in FLogic. The constructor lays out the bars and the canvas,
 * makes the base menus and the key dispatcher, creates the logic, and then connects the buttons
 * and fills the remaining menus, whose handlers hold a raw pointer to that logic. Mouse, drag and
 * Enter events of the component objects come in through eventFilter, while resizing, unhandled
 * keys, activation and right clicks come in through the overridden event handlers. FLogic is null
 * while the first widgets are built and again during destruction, so the event handlers that Qt
 * may call at those times test it first. Menus built later reuse menus and actions made earlier,
 * which fixes the order of the builder calls.
 */
#include "elementwindow/ElWindForm.h"

#include "elementwindow/ElWind.h"
#include "elementwindow/MailRules.h"
#include "core/Services.h"
#include "elementwindow/editing/LayoutRules.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/Profiler.h"
#include "platform/EventHold.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/FlowLayout.h"
#include "platform/widgets/KeyDispatcher.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/ThemeIcons.h"
#include "platform/web/PageWindows.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace {

// A button of a bar. A picture name (of the desktop's icon theme) draws the
// button with that picture; the caption then names it in menus and tests.
QToolButton *toolButton(QWidget *parent, QLayout *layout, const char *name, const QString &caption,
                        const QString &hint, const char *picture = nullptr)
{
    // The button is appended to the layout, so the order of the toolButton calls in buildNavBar
    // and buildBottom is the order of the buttons on their bars.
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    // An empty caption falls back to the object name, so a button without a picture still shows a
    // text.
    b->setText(caption.isEmpty() ? QLatin1String(name) : caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // A click on a bar button must not take the keyboard focus from the text being edited, since
    // commands such as copy, paste and extract act on the component the user is working in.
    b->setFocusPolicy(Qt::NoFocus);
    // Without a picture Qt draws the caption itself, as for Contents, Search, Back, Forward and
    // History on the navigation bar.
    if (picture)
        SetButtonPicture(b, QLatin1String(picture));
    layout->addWidget(b);
    return b;
}

// Makes a label without text: it takes no caption argument, and the caller keeps the pointer so
// that the text can be set when there is an element to describe.
QLabel *label(QWidget *parent, QLayout *layout, const char *name, const QString &hint)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setToolTip(hint);
    layout->addWidget(l);
    return l;
}

// Unlike toolButton, this leaves the focus policy at Qt's default for push buttons, so such a
// button can take the keyboard focus.
QPushButton *button(QWidget *parent, QLayout *layout, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    layout->addWidget(b);
    return b;
}

// Adds an item that does nothing yet. The callers either connect it at once, as command and
// handledItem do, or keep the action (or its name) and connect it in a later builder, once the
// logic exists.
QAction *menuItem(QMenu *menu, const char *name, const QString &caption, const QString &keys = QString())
{
    auto *a = menu->addAction(caption);
    // The object name is more than a label: later builders find actions with findChild by this
    // name, so renaming an item here means renaming it in each place that looks it up.
    a->setObjectName(QLatin1String(name));
    if (!keys.isEmpty())
        a->setShortcut(QKeySequence(keys));
    return a;
}

// A menu item whose handler runs in the owner's context.
QAction *handledItem(QObject *owner, QMenu *menu, const char *name, const QString &caption,
                     std::function<void()> handler, const QString &keys = QString())
{
    QAction *a = menuItem(menu, name, caption, keys);
    // The owner is the context object of the connection, so Qt drops the connection when the owner
    // is destroyed and the handler can't run after that.
    QObject::connect(a, &QAction::triggered, owner, std::move(handler));
    return a;
}

} // namespace

// Works in a fixed order: widgets, base menus, key dispatcher, logic, connections, remaining
// menus. The logic receives this form in its constructor, so the bars, the canvas, the timers and
// the base menus have to be in place by then. Code that runs before the logic is made may capture
// only the form and must look up FLogic when it runs; code after it can capture the raw logic
// pointer.
TElWindForm::TElWindForm(QWidget *parent, bool templateViewer, const TLogicMaker &maker) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ElWind"));
    setWindowTitle(QStringLiteral("Element Window"));
    PrepareWindowForPages(this);
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    buildNavBar();
    column->addWidget(NavBar);

    ScrollBox1 = new QScrollArea(central);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // The scroll area does not fit the canvas to its viewport; the canvas keeps whatever size it
    // is given, and scroll bars appear when that is larger than the view.
    ScrollBox1->setWidgetResizable(false);
    ComponentArea = new QWidget;
    ComponentArea->setObjectName(QStringLiteral("ComponentArea"));
    PaintBox1 = new TPaintBox(ComponentArea);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    // The canvas: clicks, drawing and the drop of a component button.
    ComponentArea->setAcceptDrops(true);
    // With these two filters the mouse and drag events of the canvas and of the paint box reach
    // eventFilter before the widgets see them. The caption and the concept field get the same
    // filter for other events.
    ComponentArea->installEventFilter(this);
    PaintBox1->installEventFilter(this);
    // ComponentArea was made without a parent; setWidget passes it to the scroll area, which owns
    // and deletes it from here on.
    ScrollBox1->setWidget(ComponentArea);
    // The stretch of 1 gives the canvas the height left over by the bars above and below, which
    // have no stretch.
    column->addWidget(ScrollBox1, 1);

    // Must come before the row below is filled: it creates the five widgets that are moved into
    // the bottom panel.
    buildBottom();
    auto *bottom = new QWidget(central);
    bottom->setObjectName(QStringLiteral("BottomPanel"));
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // buildBottom made these widgets as children of the form. Here they move to the bottom panel,
    // so that they are placed, shown and deleted with it. Only LearnPanel has a stretch, so it
    // takes the width the others leave.
    row->addWidget(Learn);
    row->addWidget(AddNew);
    row->addWidget(CancelShowAnswer);
    row->addWidget(GradePanel);
    row->addWidget(LearnPanel, 1);
    Learn->setParent(bottom);
    AddNew->setParent(bottom);
    CancelShowAnswer->setParent(bottom);
    GradePanel->setParent(bottom);
    LearnPanel->setParent(bottom);
    column->addWidget(bottom);
    // The window starts in the state before learning: Learn and Add new are visible, while the
    // grades and the Cancel button of the question stage wait until they are needed.
    GradePanel->hide();
    CancelShowAnswer->hide();

    // The three timers are single-shot and are not started here. Starting a timer that is already
    // running starts its wait again, so several requests in a row end in one call. The interval of
    // 1 ms in effect puts the work off until control is back in the event loop.
    AutoplayTimer = new QTimer(this);
    AutoplayTimer->setObjectName(QStringLiteral("AutoplayTimer"));
    AutoplayTimer->setSingleShot(true);
    AutoplayTimer->setInterval(1);
    UntranslateTimer = new QTimer(this);
    UntranslateTimer->setObjectName(QStringLiteral("UntranslateTimer"));
    UntranslateTimer->setSingleShot(true);
    // A wait of 50 ms: requests that follow one another faster than that are joined into a single
    // UntranslateAll(false).
    UntranslateTimer->setInterval(50);
    ScriptTimer = new QTimer(this);
    ScriptTimer->setObjectName(QStringLiteral("ScriptTimer"));
    ScriptTimer->setSingleShot(true);
    ScriptTimer->setInterval(1);

    // Runs before the key dispatcher and the logic exist. That is why buildMenus mostly creates
    // bare items, whose handlers are connected further down.
    buildMenus();
    FKeys = new TKeyDispatcher(this);
    // At this point the element menu holds only what buildMenus put there, with keys such as
    // Alt+Home and Ctrl+Up. Items that command adds later with a shortcut are registered one by
    // one through AddAction.
    FKeys->AddMenu(ElementMenu);
    // These three handlers capture the form and not the logic, because FLogic is still null here.
    // They read it when the key is pressed.
    FKeys->AddKey(QKeySequence(QStringLiteral("Alt+Left")), [this] { FLogic->BackButtonClick(); });
    FKeys->AddKey(QKeySequence(QStringLiteral("Alt+Right")), [this] { FLogic->ForwardButtonClick(); });
    FKeys->AddKey(QKeySequence(Qt::Key_Escape), [this] { FLogic->Escape(); });

    // A caller can supply its own maker to run the window with another logic object. The
    // templateViewer flag goes only to the default TElWind, so a maker that needs it must carry
    // the value itself. While the logic is being constructed FLogic is still null, so events that
    // arrive meanwhile are not passed on.
    FLogic = maker ? maker(this) : std::make_unique<TElWind>(this, templateViewer);

    // The handlers below copy this raw pointer. It stays valid because FLogic is not replaced
    // after this, and the form is the context of the connections.
    TElWind *logic = FLogic.get();
    connect(AutoplayTimer, &QTimer::timeout, this, [logic] { logic->AutoplayTimerTimer(); });
    connect(UntranslateTimer, &QTimer::timeout, this, [logic] { logic->UntranslateAll(false); });
    connect(ToolsBtn, &QToolButton::clicked, this, [logic] { logic->MIWebSearchClick(); });
    connect(MailBtn, &QToolButton::clicked, this, [logic] { logic->SendEMail(mailElement); });
    connect(LinkConceptBtn, &QToolButton::clicked, this, [logic] { logic->MILinkConceptClick(); });
    connect(DefaultConceptBtn, &QToolButton::clicked, this, [logic] { logic->DefaultConceptBtnClick(); });
    connect(AddNoteBtn, &QToolButton::clicked, this, [logic] { logic->AddNote(); });
    connect(PasteArticleBtn, &QToolButton::clicked, this, [logic] { logic->PasteArticle(); });
    // This handler does not go through the logic; the exchange service is asked for at the time of
    // the click, not while the window is built.
    connect(ImportBtn, &QToolButton::clicked, this, [] { Services().Exchange().ShowWebImportDialog(0); });
    // The Layouts button pops up the layout commands.
    LayoutsMenu = new QMenu(this);
    LayoutsMenu->setObjectName(QStringLiteral("LayoutsMenu"));
    // The layout commands are free functions that work without the logic object. Their lambdas
    // capture nothing, and only such lambdas convert to the plain function pointers of this table.
    for (const auto &[name, caption, command] :
         std::initializer_list<std::tuple<const char *, QString, void (*)()>>{
             {"MILayoutManager", QStringLiteral("&Layout manager"), [] { ShowLayoutManager(); }},
             {"MISaveLayout", QStringLiteral("&Save custom layout"), [] { AskNewLayout(false); }},
             {"MISaveDefaultLayout", QStringLiteral("Save as &default"), [] { AskNewLayout(true); }},
             {"MIApplydefaultlayout", QStringLiteral("&Apply default layout"), [] { ApplyDefaultLayout(); }}}) {
        QAction *action = LayoutsMenu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, command);
    }
    LayoutsBtn->setMenu(LayoutsMenu);
    // InstantPopup opens the menu as soon as the button is pressed, so the button needs no click
    // handler of its own.
    LayoutsBtn->setPopupMode(QToolButton::InstantPopup);
    // The concept field is read-only and has no clicked signal. eventFilter turns the release of a
    // mouse button over it into ConceptEditClick.
    ConceptEdit->installEventFilter(this);
    // EmailMenu and BackgroundMenu were created empty in buildMenus; they are filled here because
    // their handlers need the logic.
    buildEmailAndBackgroundMenus();
    buildImportMenu();
    // The five arrows share one method and differ only in the direction they pass. The items of
    // the Go to menu pass the same five constants further down, so a button and its menu item
    // behave alike.
    connect(HomeB, &QToolButton::clicked, this, [logic] { logic->NavigationButtonClick(navFirst); });
    connect(PElementB, &QToolButton::clicked, this, [logic] { logic->NavigationButtonClick(navPrevious); });
    connect(ParentB, &QToolButton::clicked, this, [logic] { logic->NavigationButtonClick(navParent); });
    connect(NElementB, &QToolButton::clicked, this, [logic] { logic->NavigationButtonClick(navNext); });
    connect(EndB, &QToolButton::clicked, this, [logic] { logic->NavigationButtonClick(navLast); });
    connect(BackBtn, &QToolButton::clicked, this, [logic] { logic->BackButtonClick(); });
    connect(ForwardBtn, &QToolButton::clicked, this, [logic] { logic->ForwardButtonClick(); });
    connect(ContentsBtn, &QToolButton::clicked, this, [logic] { logic->OpenContents(true); });
    connect(Stop, &QToolButton::clicked, this, [logic] { logic->StopClick(); });
    connect(Learn, &QPushButton::clicked, this, [logic] { logic->LearnClick(); });
    connect(CancelShowAnswer, &QPushButton::clicked, this, [logic] { logic->CancelLearningClick(); });
    connect(CancelGrade, &QPushButton::clicked, this, [logic] { logic->CancelLearningClick(); });
    // The buttons pass the grade that their tool tip names, from 5 for Great down to 1 for Bad.
    // The number is fixed here, not derived from the button's place in the panel, so moving a
    // button does not change its grade.
    connect(Great, &QPushButton::clicked, this, [logic] { logic->Grade(5); });
    connect(Good, &QPushButton::clicked, this, [logic] { logic->Grade(4); });
    connect(Pass, &QPushButton::clicked, this, [logic] { logic->Grade(3); });
    connect(Fail, &QPushButton::clicked, this, [logic] { logic->Grade(2); });
    connect(Bad, &QPushButton::clicked, this, [logic] { logic->Grade(1); });
    // ForceAndResume is reached in three ways: from this button, from Ctrl+Shift+R, and from
    // Execute repetition in the learning menu.
    connect(ForceRepetitionBtn, &QToolButton::clicked, this, [logic] { logic->ForceAndResume(); });
    connect(PriorityBtn, &QToolButton::clicked, this, [logic] { logic->EditPriority(); });
    connect(NextRepDate, &QToolButton::clicked, this, [logic] { logic->NextRepDateClick(); });
    connect(Done, &QToolButton::clicked, this, [logic] { logic->DoneClick(); });
    connect(AddNew, &QPushButton::clicked, this, [logic] { logic->AddNewClick(); });
    connect(DuplicateBtn, &QToolButton::clicked, this, [logic] { logic->MIDuplicateClick(); });
    // The modifier keys are read when the click is handled, since the clicked signal does not
    // carry them; they are passed on as a plain number.
    connect(ReferenceBtn, &QToolButton::clicked, this,
            [logic] { logic->ReferenceBtnClick(int(QGuiApplication::keyboardModifiers())); });
    // These keys belong to bar buttons, or to menu items that carry no shortcut, so they go to the
    // dispatcher directly. The key names also appear in the buttons' tool tips, which have to be
    // changed along with them.
    FKeys->AddKey(QKeySequence(QStringLiteral("Ctrl+L")), [logic] { logic->LearnClick(); });
    FKeys->AddKey(QKeySequence(QStringLiteral("Alt+G")), [logic] { logic->CancelLearningClick(); });
    FKeys->AddKey(QKeySequence(QStringLiteral("Ctrl+Shift+R")), [logic] { logic->ForceAndResume(); });
    // Qt tells the Return key of the main block from the Enter key of the number pad; this
    // sequence names the first.
    FKeys->AddKey(QKeySequence(QStringLiteral("Ctrl+Shift+Return")), [logic] { logic->DoneClick(); });
    FKeys->AddKey(QKeySequence(QStringLiteral("Ctrl+W")), [logic] { logic->NextRepDateClick(); });
    FKeys->AddKey(QKeySequence(QStringLiteral("Alt+P")), [logic] { logic->EditPriority(); });
    // The items were made in buildMenus, when there was no logic to call, and get their handlers
    // here. Their keys were already set there, before AddMenu took over the element menu.
    connect(FirstElement1, &QAction::triggered, this, [logic] { logic->NavigationButtonClick(navFirst); });
    connect(LastElement1, &QAction::triggered, this, [logic] { logic->NavigationButtonClick(navLast); });
    connect(MIParentElement, &QAction::triggered, this, [logic] { logic->NavigationButtonClick(navParent); });
    connect(MINextElement, &QAction::triggered, this, [logic] { logic->NavigationButtonClick(navNext); });
    connect(MIPreviousElement, &QAction::triggered, this, [logic] { logic->NavigationButtonClick(navPrevious); });
    connect(MINextSibling, &QAction::triggered, this, [logic] { logic->MINextSiblingClick(); });
    connect(MIPreviousSibling, &QAction::triggered, this, [logic] { logic->MIPreviousSiblingClick(); });
    // Back and Forward carry no shortcut on the menu item. Alt+Left and Alt+Right were given to
    // the dispatcher separately above and lead to the same two methods.
    connect(Back1, &QAction::triggered, this, [logic] { logic->BackButtonClick(); });
    connect(Forward1, &QAction::triggered, this, [logic] { logic->ForwardButtonClick(); });
    connect(MIDeleteElement, &QAction::triggered, this, [logic] { logic->DeleteCurrentElement(); });
    connect(MIItem, &QAction::triggered, this, [logic] { logic->SetElementType(etItem, true); });
    connect(MITopic, &QAction::triggered, this, [logic] { logic->SetElementType(etTopic, true); });
    connect(MIConcept, &QAction::triggered, this, [logic] { logic->SetElementType(etConcept, true); });
    connect(MITask, &QAction::triggered, this, [logic] { logic->SetElementType(etTask, true); });
    connect(MIOpenInNewWindow, &QAction::triggered, this, [logic] { logic->MIOpenInNewWindowClick(); });
    // The enabled states and marks are worked out anew each time the menu opens, so code that
    // changes the element does not have to update the menu.
    connect(ElementMenu, &QMenu::aboutToShow, this, [this] { ElementMenuPopup(); });
    // Connected only after buildBottom has added the tabs. Qt makes the first tab added the
    // current one and sends currentChanged for it, so an earlier connection would have reported a
    // change while the window was still being built.
    connect(LearnbarTabs, &QTabBar::currentChanged, this, [logic] { logic->LearnbarTabsChange(); });
    // The order of these calls matters. buildComponentMenu hangs ReadingMenu and ClipboardMenu
    // into the component menu, so the reading and text menus come first. buildFileCommands and
    // buildConversionAndConceptMenus look up items of ComponentMenu by name and use actions of the
    // text menu, and buildCommandMenus uses parts of nearly all of them. A builder moved ahead of
    // the one it relies on would find null pointers or miss items.
    buildLearningMenu();
    buildReadingMenu();
    buildTextMenus();
    buildEditingMenus();
    buildComponentMenu();
    buildFileCommands();
    buildConversionAndConceptMenus();
    buildCommandMenus();
    // A click on a checkable item flips its own mark, whatever becomes of the element. Setting the
    // three marks from the real type at each opening puts that right.
    connect(TypeMenu, &QMenu::aboutToShow, this, [this, logic] {
        // With no element shown the type is not asked for, and the menu ticks Topic. For a concept
        // none of the three items is ticked, since the Concept item is not checkable.
        const TElementType type = logic->TheElement() ? logic->GetElementType() : etTopic;
        MIItem->setChecked(type == etItem);
        MITopic->setChecked(type == etTopic);
        MITask->setChecked(type == etTask);
    });
}

// reset empties FLogic before it runs the logic's destructor. Events that the dying components
// send to the form therefore find a null pointer and skip the logic. The child widgets themselves
// are deleted later, by the base class destructor.
TElWindForm::~TElWindForm()
{
    // The logic frees the component objects while the component area lives.
    FLogic.reset();
}

// Creates the bar while the logic does not exist yet, so nearly all of its buttons are left
// without a handler here. The constructor, buildReadingMenu and buildCommandMenus connect them.
void TElWindForm::buildNavBar()
{
    NavBar = new QWidget(this);
    NavBar->setObjectName(QStringLiteral("NavBar"));
    // A window narrower than the bar continues it on a second row.
    auto *row = new TFlowLayout(NavBar);
    row->setContentsMargins(2, 2, 2, 2);
    // The caption is a single symbol; it is what the button shows when it gets no picture.
    PickCollection = toolButton(NavBar, row, "PickCollection", QStringLiteral("\u2630"),
                                QStringLiteral("Pick a collection from the list of favorites"), "user-bookmarks");
    ContentsBtn = toolButton(NavBar, row, "ContentsBtn", QStringLiteral("Contents"),
                             QStringLiteral("View or modify the knowledge tree (Alt+C)"));
    SearchBtn = toolButton(NavBar, row, "SearchBtn", QStringLiteral("Search"),
                           QStringLiteral("Search for texts in the current collection (Ctrl+F)"));
    BackBtn = toolButton(NavBar, row, "BackBtn", QStringLiteral("<"),
                         QStringLiteral("Go to the previously visited element (Alt+Left)"));
    ForwardBtn = toolButton(NavBar, row, "ForwardBtn", QStringLiteral(">"),
                            QStringLiteral("Backtrack the steps of revisited elements (Alt+Right)"));
    HistoryBtn = toolButton(NavBar, row, "HistoryBtn", QStringLiteral("History"),
                            QStringLiteral("Show the list of most recently visited elements"));
    // The keys named in the tool tips of the five arrows are defined by the Go to items in
    // buildMenus, not here. A change of key has to be made in both places.
    HomeB = toolButton(NavBar, row, "HomeB", QStringLiteral("|<"), QStringLiteral("Go to the first element (Alt+Home)"), "go-first");
    PElementB = toolButton(NavBar, row, "PElementB", QStringLiteral("\u25C0"),
                           QStringLiteral("Go to the previous element (Alt+PgUp)"), "go-previous");
    ParentB = toolButton(NavBar, row, "ParentB", QStringLiteral("\u25B2"), QStringLiteral("Go to the parent (Ctrl+Up)"), "go-up");
    NElementB = toolButton(NavBar, row, "NElementB", QStringLiteral("\u25B6"),
                           QStringLiteral("Go to the next element (Alt+PgDn)"), "go-next");
    EndB = toolButton(NavBar, row, "EndB", QStringLiteral(">|"), QStringLiteral("Go to the last element (Alt+End)"), "go-last");
    FindBtn = toolButton(NavBar, row, "FindBtn", QStringLiteral("Find"),
                         QStringLiteral("Find a text in the displayed article (F3 to repeat the same search)"), "edit-find");
    ReplaceBtn = toolButton(
        NavBar, row, "ReplaceBtn", QStringLiteral("Replace"),
        QStringLiteral("Search and replace a given text with another text in the entire collection (Ctrl+R)"), "edit-find-replace");
    ReferenceBtn = toolButton(NavBar, row, "ReferenceBtn", QStringLiteral("Reference"),
                              QStringLiteral("Go to the parent article or the original article on the web"), "go-jump");
    ToolsBtn = toolButton(NavBar, row, "ToolsBtn", QStringLiteral("Tools"), QStringLiteral("Search the web"), "system-search");
    MailBtn = toolButton(NavBar, row, "MailBtn", QStringLiteral("Mail"),
                         QStringLiteral("Send current element via e-mail (Ctrl+Shift+E)"), "mail-send");
    CommanderBtn = toolButton(NavBar, row, "CommanderBtn", QStringLiteral("Commander"),
                              QStringLiteral("Open the commander, a list of quick commands (Ctrl+Enter)"), "utilities-terminal");
    LayoutsBtn = toolButton(NavBar, row, "LayoutsBtn", QStringLiteral("Layouts"),
                            QStringLiteral("Open a dialog with the list of layouts used in Quorvalen"), "view-restore");
    HelpBtn = toolButton(NavBar, row, "HelpBtn", QStringLiteral("?"), QStringLiteral("Open help files"), "help-contents");
    LinkConceptBtn =
        toolButton(NavBar, row, "LinkConceptBtn", QStringLiteral("Link"),
                   QStringLiteral("Link the current element with any concept from the concept registry"), "insert-link");
    DefaultConceptBtn = toolButton(NavBar, row, "DefaultConceptBtn", QStringLiteral("Concept"),
                                   QStringLiteral("Choose default concept group for adding new elements"), "emblem-favorite");
    // The developers' two buttons, never shown: the string benchmark under
    // the profiler, and the priority queue rebuilt from the repetition
    // history.
    QToolButton *profiler = toolButton(NavBar, row, "ToolButton25", QStringLiteral("Profiler"), QString());
    // An explicit hide is needed: a child that is merely not shown yet would appear together with
    // the bar, while a hidden one stays hidden.
    profiler->hide();
    // The two hidden buttons can be connected right here because they call free functions and need
    // no logic.
    connect(profiler, &QToolButton::clicked, this, [] { RunStringBenchmark(); });
    QToolButton *test = toolButton(NavBar, row, "Test", QStringLiteral("test"), QString());
    test->hide();
    connect(test, &QToolButton::clicked, this, [] { RunDeveloperTest(); });
    ConceptEdit = new QLineEdit(NavBar);
    ConceptEdit->setObjectName(QStringLiteral("ConceptEdit"));
    ConceptEdit->setPlaceholderText(QStringLiteral("Concept"));
    ConceptEdit->setToolTip(QStringLiteral("Default concept group for adding new elements"));
    // The field only displays the default concept. Typing into it has no effect; a click on it
    // goes through eventFilter to the logic.
    ConceptEdit->setReadOnly(true);
    ConceptEdit->setFixedWidth(140);
    row->addWidget(ConceptEdit);
    // A caption wider than the bar at the smallest font shows "..." in its
    // middle rather than being cut at the window's edge.
    CaptionPanel = new TElidedLabel(QStringLiteral("QV18"), NavBar);
    CaptionPanel->setObjectName(QStringLiteral("CaptionPanel"));
    CaptionPanel->setToolTip(QStringLiteral("Current collection name, collection folder and version of Quorvalen"));
    CaptionPanel->setAlignment(Qt::AlignCenter);
    // Stretched to the end of its row whatever its text; the font follows
    // the width.
    CaptionPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The minimum is twice the width of the short placeholder text in the label's font at this
    // moment. If that text measures 30 pixels, the label asks for at least 60, so a long caption
    // is shortened and does not force the bar wider. A later change of font does not recompute
    // this value.
    CaptionPanel->setMinimumWidth(CaptionPanel->fontMetrics().horizontalAdvance(QStringLiteral("QV18")) * 2);
    // Resize events of the caption reach eventFilter, which calls NavBarResize. Those sent before
    // the logic exists are dropped there.
    CaptionPanel->installEventFilter(this);
    row->addWidget(CaptionPanel);
    // A new window has visited nothing yet, so there is nowhere to go back or forward to and no
    // history to list.
    BackBtn->setEnabled(false);
    ForwardBtn->setEnabled(false);
    HistoryBtn->setEnabled(false);
}

// Creates the learning buttons, the grade panel and the learn bar as children of the form. The
// constructor then moves them into the bottom panel and hides the parts that do not belong to the
// starting state.
void TElWindForm::buildBottom()
{
    Learn = new QPushButton(QStringLiteral("Learn"), this);
    Learn->setObjectName(QStringLiteral("Learn"));
    Learn->setToolTip(QStringLiteral("Start learning"));
    // In Qt a default button answers Enter from elsewhere in the window only in a dialog. In this
    // main window the setting does not make Enter start learning.
    Learn->setDefault(true);
    AddNew = new QPushButton(QStringLiteral("Add new"), this);
    AddNew->setObjectName(QStringLiteral("AddNew"));
    AddNew->setToolTip(QStringLiteral("Add a new question-answer pair (Alt+A)"));
    CancelShowAnswer = new QPushButton(QStringLiteral("Cancel"), this);
    CancelShowAnswer->setObjectName(QStringLiteral("CancelShowAnswer"));
    CancelShowAnswer->setToolTip(QStringLiteral("Cancel show answer (Alt+G)"));

    // The panel groups the five grades and their Cancel button, so that the whole set is shown or
    // hidden with one call.
    GradePanel = new QWidget(this);
    GradePanel->setObjectName(QStringLiteral("GradePanel"));
    auto *grades = new QHBoxLayout(GradePanel);
    grades->setContentsMargins(0, 0, 0, 0);
    grades->setSpacing(0);
    Great = button(GradePanel, grades, "Great", QStringLiteral("Great"),
                   QStringLiteral("Excellent response given without hesitation (keyboard shortcut 5)"));
    Good = button(GradePanel, grades, "Good", QStringLiteral("Good"), QStringLiteral("Correct response (shortcut 4)"));
    Pass = button(GradePanel, grades, "Pass", QStringLiteral("Pass"),
                  QStringLiteral("Rather correct response recalled with substantial effort (shortcut 3)"));
    Fail = button(GradePanel, grades, "Fail", QStringLiteral("Fail"),
                  QStringLiteral("Wrong response with some hazy recall (shortcut 2)"));
    Bad = button(GradePanel, grades, "Bad", QStringLiteral("Bad"), QStringLiteral("Little or no recall (shortcut 1)"));
    CancelGrade = button(GradePanel, grades, "CancelGrade", QStringLiteral("Cancel"),
                         QStringLiteral("Cancel grade (Alt+G)"));

    LearnPanel = new QWidget(this);
    LearnPanel->setObjectName(QStringLiteral("LearnPanel"));
    auto *panel = new QVBoxLayout(LearnPanel);
    // The learn bar takes the room left beside the buttons of the learning
    // state; what does not fit continues on another row, so that it never
    // widens the window and no button is cut.
    LearnPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    panel->setContentsMargins(4, 0, 0, 0);
    panel->setSpacing(0);
    // A QTabBar has no pages of its own. The buttons of all tabs sit together in the single
    // LearnBar below, and a change of tab does no more than call LearnbarTabsChange.
    LearnbarTabs = new QTabBar(LearnPanel);
    LearnbarTabs->setObjectName(QStringLiteral("LearnbarTabs"));
    // Each tab shows its picture beside its name; tabs that do not fit
    // scroll, and a name is never cut.
    LearnbarTabs->setElideMode(Qt::ElideNone);
    LearnbarTabs->setUsesScrollButtons(true);
    // Tabs keep their natural width and are not stretched over the whole bar.
    LearnbarTabs->setExpanding(false);
    // The order of the list gives the tab numbers: Learn is 0, Format 1, and so on to Alarm, which
    // is 5. A tab inserted in the middle shifts the numbers of those after it, which matters to
    // code that asks for the current index.
    for (const auto &[tab, picture] : std::initializer_list<std::pair<const char *, const char *>>{
             {"Learn", "media-playback-start"},
             {"Format", "format-text-bold"},
             {"Read", "x-office-document"},
             {"Compose", "insert-object"},
             {"Tools", "applications-utilities"},
             {"Alarm", "appointment-soon"}})
        LearnbarTabs->addTab(ThemeIcon(QLatin1String(picture)), QLatin1String(tab));
    panel->addWidget(LearnbarTabs, 0, Qt::AlignLeft);
    // One flow layout holds the buttons and the labels of the learn bar, so they wrap together and
    // keep the order in which they are made below.
    LearnBar = new QWidget(LearnPanel);
    LearnBar->setObjectName(QStringLiteral("LearnBar"));
    auto *bar = new TFlowLayout(LearnBar);
    bar->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(LearnBar);
    Stop = toolButton(LearnBar, bar, "Stop", QStringLiteral("Stop"), QStringLiteral("Stop learning (Esc)"), "process-stop");
    AddNoteBtn = toolButton(LearnBar, bar, "AddNoteBtn", QStringLiteral("Note"),
                            QStringLiteral("Add a note (e.g. to type in a text of a new HTML topic)(Alt+N)"), "insert-text");
    PasteArticleBtn = toolButton(LearnBar, bar, "PasteArticleBtn", QStringLiteral("Paste"),
                                 QStringLiteral("Paste an article to Quorvalen (Ctrl+N)"), "document-new");
    ExtractButton = toolButton(LearnBar, bar, "ExtractButton", QStringLiteral("Extract"),
                               QStringLiteral("Extract the selected text as a new topic in learning (Alt+X)"), "list-add");
    ClozeButton = toolButton(LearnBar, bar, "ClozeButton", QStringLiteral("Cloze"),
                             QStringLiteral("Convert the selected keyword into a deletion and produce a new cloze item"), "format-text-strikethrough");
    // This and the other labels of the learn bar are empty until they are given a text; only their
    // tool tips are fixed here.
    PriorityPercent = label(LearnBar, bar, "PriorityPercent",
                            QStringLiteral("Element's priority (expressed as a percentile from the top)"));
    PriorityPosition = label(LearnBar, bar, "PriorityPosition",
                             QStringLiteral("Element's priority (expressed as a position in the queue)"));
    PriorityBtn = toolButton(LearnBar, bar, "PriorityBtn", QStringLiteral("Priority"),
                             QStringLiteral("Change element's priority (Alt+P)"), "emblem-important");
    IntervalLabel = label(LearnBar, bar, "IntervalLabel",
                          QStringLiteral("Current interval (i.e. the period between reviews)"));
    RepsLabel = label(LearnBar, bar, "RepsLabel",
                      QStringLiteral("Number of repetitions and the number of memory lapses (if non-zero)"));
    // Besides its click, this button has a right-click menu: buildLearningMenu gives it and the
    // Calendar button the Schedule pop-up.
    ForceRepetitionBtn = toolButton(
        LearnBar, bar, "ForceRepetitionBtn", QStringLiteral("Reschedule"),
        QStringLiteral(
            "Change the interval and the date of the next review by executing a repetition now (Ctrl+Shift+R)"), "view-refresh");
    NextRepLabel = label(LearnBar, bar, "NextRepLabel", QStringLiteral("Date of the next expected review"));
    NextRepDate = toolButton(LearnBar, bar, "NextRepDate", QStringLiteral("Calendar"),
                             QStringLiteral("View the calendar of repetitions (Ctrl+W)"), "x-office-calendar");
    RLabel = label(LearnBar, bar, "RLabel", QString());
    SLabel = label(LearnBar, bar, "SLabel", QString());
    // The click runs DoneClick. A right click opens a separate menu with the single steps, built
    // in buildLearnBarPopups.
    Done = toolButton(LearnBar, bar, "Done", QStringLiteral("Done"),
                      QStringLiteral("Delete processed texts, or all texts, or the entire element (depending on the "
                                     "context)(Ctrl+Shift+Enter)"), "edit-delete");
    ApplyTemplateBtn = toolButton(LearnBar, bar, "ApplyTemplateBtn", QStringLiteral("Template"),
                                  QStringLiteral("Apply template to change the looks of the element"), "text-x-generic-template");
    FontBtn = toolButton(LearnBar, bar, "FontBtn", QStringLiteral("Font"),
                         QStringLiteral("Choose a font for the selected text or the entire component"), "preferences-desktop-font");
    PlainTextBtn = toolButton(LearnBar, bar, "PlainTextBtn", QStringLiteral("Plain"),
                              QStringLiteral("Remove formatting from the selected text or from the entire component"), "edit-clear");
    EditBtn = toolButton(LearnBar, bar, "EditBtn", QStringLiteral("Edit"),
                         QStringLiteral("Switch to edit mode (or to drag-and-size mode)"), "accessories-text-editor");
    DuplicateBtn = toolButton(LearnBar, bar, "DuplicateBtn", QStringLiteral("Duplicate"),
                              QStringLiteral("Duplicate the current element (Alt+D)"), "window-new");
    // Copy and Paste get their click handlers in buildReadingMenu, and their shared right-click
    // menu in buildCommandMenus.
    CopyBtn = toolButton(LearnBar, bar, "CopyBtn", QStringLiteral("Copy"),
                         QStringLiteral("Copy the object to the clipboard (Ctrl+C)"), "edit-copy");
    PasteBtn = toolButton(LearnBar, bar, "PasteBtn", QStringLiteral("Paste"),
                          QStringLiteral("Paste content from the clipboard (Ctrl+V)"), "edit-paste");
    ImportBtn = toolButton(LearnBar, bar, "ImportBtn", QStringLiteral("Import"),
                           QStringLiteral("Import from the web (documents, pictures, Wikipedia articles, YouTube "
                                          "videos, etc.)(Ctrl+Shift+A)"), "emblem-downloads");
    EditFileBtn = toolButton(LearnBar, bar, "EditFileBtn", QStringLiteral("Edit file"),
                             QStringLiteral("Edit the file associated with the current component (using the "
                                            "desktop's default editor)"), "document-open");
    LearnBarHelp = toolButton(LearnBar, bar, "LearnBarHelp", QStringLiteral("?"),
                              QStringLiteral("Read help file about the learnbar"), "help-faq");
}

// The usual way to add a finished command: it makes the item, connects the handler and, if there
// is a shortcut, registers the action with the key dispatcher. The action is returned so that the
// caller can make it checkable or hide it. The handler takes no argument; Qt then drops the
// checked state that triggered carries.
QAction *TElWindForm::command(QMenu *menu, const char *name, const QString &caption, const QString &shortcut,
                              std::function<void()> handler)
{
    QAction *a = menuItem(menu, name, caption, shortcut);
    connect(a, &QAction::triggered, this, std::move(handler));
    // The test also lets buildMenus use this method. FKeys does not exist yet at that time, so a
    // call made there must have an empty shortcut.
    if (!shortcut.isEmpty())
        FKeys->AddAction(a);
    return a;
}

// Builds the Reading submenu and connects the buttons that belong to the same commands. The
// component menu later shows this very menu a second time, so an item added here appears in both
// places.
void TElWindForm::buildReadingMenu()
{
    TElWind *logic = FLogic.get();
    ReadingMenu = ElementMenu->addMenu(QStringLiteral("&Reading"));
    ReadingMenu->setObjectName(QStringLiteral("ReadingMenu"));
    command(ReadingMenu, "MIRememberExtract", QStringLiteral("Remember extract"), QStringLiteral("Alt+X"),
        [logic] { logic->MIRememberExtractClick(); });
    command(ReadingMenu, "MIScheduleExtract", QStringLiteral("Schedule extract"), QStringLiteral("Shift+Alt+X"),
        [logic] { logic->MIScheduleExtractClick(); });
    command(ReadingMenu, "MIQueueExtraction", QStringLiteral("Queue extract"), QString(),
        [logic] { logic->MIQueueExtractionClick(); });
    command(ReadingMenu, "MIExtractTask", QStringLiteral("Task extract"), QString(), [logic] { logic->MIExtractTaskClick(); });
    ReadingMenu->addSeparator();
    command(ReadingMenu, "MIRememberCloze", QStringLiteral("Remember cloze"), QStringLiteral("Alt+Z"),
        [logic] { logic->MIRememberClozeClick(); });
    command(ReadingMenu, "MIScheduleCloze", QStringLiteral("Schedule cloze"), QString(),
        [logic] { logic->MIScheduleClozeClick(); });
    command(ReadingMenu, "MIQueueCloze", QStringLiteral("Queue cloze"), QString(), [logic] { logic->MIQueueClozeClick(); });
    ReadingMenu->addSeparator();
    command(ReadingMenu, "MISplitArticle", QStringLiteral("Split article"), QString(),
        [logic] { logic->MISplitArticleClick(); });
    command(ReadingMenu, "MIDecompose", QStringLiteral("Decompose"), QString(), [logic] { logic->MIDecomposeClick(); });
    command(ReadingMenu, "MIDismember", QStringLiteral("Dismember"), QString(), [logic] { logic->MIDismemberClick(); });
    // The Done pop-up of the learn bar looks this action up by its object name and shows the same
    // action, so the name has to stay as it is.
    command(ReadingMenu, "MIDeleteProcessedTexts", QStringLiteral("Delete processed text"), QString(),
        [logic] { logic->MIDeleteProcessedTextsClick(); });
    // The current component is read when the command runs, since the lambda holds only the logic
    // pointer. The item therefore follows the user from one component to the next. The other
    // handlers that pass TheCurrentComponent work in the same way.
    command(ReadingMenu, "MIDeletePriorText", QStringLiteral("Delete before cursor"), QStringLiteral("Alt+\\"),
        [logic] { logic->DeleteTextBeforeCaret(logic->TheCurrentComponent); });
    command(ReadingMenu, "MIDeleteAfterText", QStringLiteral("Delete after cursor"), QStringLiteral("Alt+."),
        [logic] { logic->DeleteAfterComponentText(logic->TheCurrentComponent); });
    command(ReadingMenu, "MILocateExtracts", QStringLiteral("Locate extracts"), QString(),
        [logic] { logic->MILocateExtractsClick(); });
    QMenu *readPoints = ReadingMenu->addMenu(QStringLiteral("Read-points"));
    readPoints->setObjectName(QStringLiteral("MIReadPoints"));
    readPoints->setToolTip(QStringLiteral("Mark and unmark reading points in the text"));
    command(readPoints, "MISetReadPoint", QStringLiteral("&Set read-point"), QStringLiteral("Ctrl+F7"),
        [logic] { logic->MISetReadPointClick(); });
    command(readPoints, "MIGoToReadPoint", QStringLiteral("&Go to read-point"), QStringLiteral("Alt+F7"),
        [logic] { logic->MIGoToReadPointClick(); });
    command(readPoints, "MIClearReadPoint", QStringLiteral("&Clear read-point"), QStringLiteral("Ctrl+Shift+F7"),
        [logic] { logic->MIClearReadPointClick(); });
    // The extract button calls ExtractPortion, not the method of a menu item, so a change to
    // Remember extract in the menu does not carry over to the button by itself.
    connect(ExtractButton, &QToolButton::clicked, this, [logic] { logic->ExtractPortion(); });
    connect(ClozeButton, &QToolButton::clicked, this, [logic] { logic->ClozeButtonClick(); });
    connect(FindBtn, &QToolButton::clicked, this, [logic] { logic->FindBtnClick(); });
    // The button runs UniversalCopy, while Copy in the clipboard menu runs CopyComponent(0).
    // Paste, in contrast, is the same method in both places.
    connect(CopyBtn, &QToolButton::clicked, this, [logic] { logic->UniversalCopy(); });
    connect(PasteBtn, &QToolButton::clicked, this, [logic] { logic->MIComponentPasteClick(); });
}

// Builds the Clipboard and Text submenus. Several items are created without a handler and keep
// their action in a member; buildFileCommands and buildCommandMenus connect those later or give
// them a submenu.
void TElWindForm::buildTextMenus()
{
    TElWind *logic = FLogic.get();
    auto add = [this](QMenu *menu, const char *name, const QString &caption, std::function<void()> handler) {
        QAction *a = menuItem(menu, name, caption);
        // An empty handler means that the item is completed elsewhere. Connecting an empty
        // std::function would throw when the item is chosen, so no connection is made at all.
        if (handler)
            connect(a, &QAction::triggered, this, std::move(handler));
        return a;
    };
    // The editors keep their own keys for these commands.
    ClipboardMenu = ElementMenu->addMenu(QStringLiteral("&Clipboard"));
    ClipboardMenu->setObjectName(QStringLiteral("ClipboardMenu"));
    MIUndo = add(ClipboardMenu, "MIUndo", QStringLiteral("Undo"), [logic] { logic->MIUndoClick(); });
    MICut = add(ClipboardMenu, "MICut", QStringLiteral("Cut"), [logic] { logic->MICutClick(); });
    MICopy = add(ClipboardMenu, "MICopy", QStringLiteral("Copy"), [logic] { logic->CopyComponent(0); });
    MIComponentPaste =
        add(ClipboardMenu, "MIComponentPaste", QStringLiteral("Paste "), [logic] { logic->MIComponentPasteClick(); });
    MIDeleteContent =
        add(ClipboardMenu, "MIDeleteContent", QStringLiteral("Delete"), [logic] { logic->MIDeleteContentClick(); });
    MISelectAll = add(ClipboardMenu, "MISelectAll", QStringLiteral("Select all"),
                      [logic] { logic->SelectAllText(logic->TheCurrentComponent); });
    // The braces pass an empty handler. buildCommandMenus connects this action, as it does Read
    // only, Case sensitive and Paste HTML.
    MICopyTranscription = add(ClipboardMenu, "MICopyTranscription", QStringLiteral("Copy transcription"), {});
    // The menu also hangs in the component menu. The signal belongs to the menu itself, so this
    // handler runs whichever way the menu is opened.
    connect(ClipboardMenu, &QMenu::aboutToShow, this, [logic] { logic->MICopyCutPasteClick(); });

    TextsMenu = ElementMenu->addMenu(QStringLiteral("Te&xt"));
    TextsMenu->setObjectName(QStringLiteral("TextsMenu"));
    MINewFont = add(TextsMenu, "MINewFont", QStringLiteral("&New font"), [logic] { logic->MINewFontClick(); });
    MIEditFont = add(TextsMenu, "MIEditFont", QStringLiteral("&Edit font"), [logic] { logic->MIEditFontClick(); });
    add(TextsMenu, "MIFontColor", QStringLiteral("&Font color"), [logic] { logic->SetFontColor(); });
    MITransparent =
        add(TextsMenu, "MITransparent", QStringLiteral("&Transparent"), [logic] { logic->MITransparentClick(); });
    MIReadOnly = add(TextsMenu, "MIReadOnly", QStringLiteral("Read only"), {});
    AlignmentMenu = TextsMenu->addMenu(QStringLiteral("&Alignment"));
    AlignmentMenu->setObjectName(QStringLiteral("MIAlignment"));
    MILeft = add(AlignmentMenu, "MILeft", QStringLiteral("&Left"),
                 [logic] { logic->SetCompAlignment(logic->TheCurrentComponent, taLeftJustify); });
    // The arrangement menu of the background has an action with the object name MICenter too. Look
    // either of them up from its own menu; a search from the form could return the other one.
    MICenter = add(AlignmentMenu, "MICenter", QStringLiteral("&Center"),
                   [logic] { logic->SetCompAlignment(logic->TheCurrentComponent, taCenter); });
    MIRight = add(AlignmentMenu, "MIRight", QStringLiteral("&Right"),
                  [logic] { logic->SetCompAlignment(logic->TheCurrentComponent, taRightJustify); });
    AlignmentMenu->addSeparator();
    // The two RTL items are made checkable on the spot, since no member keeps them for the loop at
    // the end of this method.
    add(AlignmentMenu, "MIRTL", QStringLiteral("RTL text"), [logic] { logic->MIRTLClick(); })->setCheckable(true);
    add(AlignmentMenu, "MIDefaultRTL", QStringLiteral("RTL alignments"), [logic] {
        logic->MIDefaultRTLClick();
    })->setCheckable(true);
    // Runs before the submenu appears, which is the moment to bring its marks in line with the
    // current component.
    connect(AlignmentMenu, &QMenu::aboutToShow, this, [logic] { logic->MITextAlignmentClick(); });
    QMenu *paragraph = TextsMenu->addMenu(QStringLiteral("&Paragraph"));
    paragraph->setObjectName(QStringLiteral("MIParagraph"));
    add(paragraph, "MIBullets", QStringLiteral("&Bullets"), [logic] { logic->SetBulletting(logic->TheCurrentComponent); });
    add(paragraph, "MINumbering", QStringLiteral("&Numbering"),
        [logic] { logic->SetNumbering(logic->TheCurrentComponent); });
    // Indent and Outdent are one method; the flag gives the direction, true for further in and
    // false for back out.
    add(paragraph, "MIIndent", QStringLiteral("&Indent"), [logic] { logic->Indent(logic->TheCurrentComponent, true); });
    add(paragraph, "MIOutdent", QStringLiteral("&Outdent"),
        [logic] { logic->Indent(logic->TheCurrentComponent, false); });
    add(paragraph, "MISubscript", QStringLiteral("Su&bscript"),
        [logic] { logic->SetSubscript(logic->TheCurrentComponent); });
    add(paragraph, "MISuperscript", QStringLiteral("Su&perscript"),
        [logic] { logic->SetSuperscript(logic->TheCurrentComponent); });
    add(TextsMenu, "MIFullHTML", QStringLiteral("Full &HTML"), [logic] { logic->MIFullHTMLClick(); })
        ->setCheckable(true);
    MICaseSensitive = add(TextsMenu, "MICaseSensitive", QStringLiteral("Case sensitive"), {});
    MIPlainText = add(TextsMenu, "MIPlainText", QStringLiteral("Plain text"), {});
    MIParseHTML = add(TextsMenu, "MIParseHTML", QStringLiteral("Parse HTML"), {});
    MIStyle = add(TextsMenu, "MIStyle", QStringLiteral("&Style"), {});
    // Setting a menu on an action does not make the action its owner, so the form is given as
    // parent and deletes the menu.
    auto *styles = new QMenu(this);
    styles->setObjectName(QStringLiteral("StyleMenu"));
    MIStyle->setMenu(styles);
    add(styles, "MINewStyle", QStringLiteral("&New style"), [logic] { logic->MINewStyleClick(); });
    add(styles, "MIEditStyle", QStringLiteral("&Edit style"), [logic] { logic->MIEditStyleClick(); });
    add(styles, "MIDefaultStyle", QStringLiteral("&Default style"), [logic] { logic->MIDefaultStyleClick(); });
    add(styles, "MILinkStyle2", QStringLiteral("&Link style"), [logic] { logic->MILinkStyleClick(); });
    add(styles, "MIEditStylesheet", QStringLiteral("Edit stylesheet"), [logic] { logic->MIEditStylesheetClick(); });
    MIPasteHTML = add(TextsMenu, "MIPasteHTML", QStringLiteral("Paste HTML"), {});
    MIConvert = add(TextsMenu, "MIConvert", QStringLiteral("Convert"), {});
    // A checkable action flips its mark before it sends triggered. A handler must therefore not
    // read the mark as the state before the click.
    for (QAction *a : {MITransparent, MIReadOnly, MILeft, MICenter, MIRight, MICaseSensitive})
        a->setCheckable(true);
    connect(TextsMenu, &QMenu::aboutToShow, this, [logic] { logic->MITextsMenuClick(); });
}

// Fills LearningMenu, which buildMenus created empty, and makes the separate Schedule pop-up.
// buildLearnBarPopups finds several of these actions by object name, among them MIDone, MIDismiss
// and the three priority items, and shows them in its own menus, so their names must stay unique.
void TElWindForm::buildLearningMenu()
{
    TElWind *logic = FLogic.get();
    // This helper only sets a shortcut on the action and does not register it with the key
    // dispatcher. Its callers all pass an empty one; an item with a real key goes through command.
    auto add = [this](const char *name, const QString &caption, const QString &shortcut,
                      std::function<void()> handler) {
        QAction *a = menuItem(LearningMenu, name, caption, shortcut);
        connect(a, &QAction::triggered, this, std::move(handler));
        return a;
    };
    add("MIRemember", QStringLiteral("Re&member"), QString(), [logic] { logic->MIRememberClick(); });
    add("MIForget", QStringLiteral("Fo&rget"), QString(), [logic] { logic->MIForgetClick(); });
    add("MIDismiss", QStringLiteral("&Dismiss"), QString(), [logic] { logic->MIDismissClick(); });
    add("MIDone", QStringLiteral("Done"), QString(), [logic] { logic->DoneClick(); });
    LearningMenu->addSeparator();
    add("MIJumpInterval", QStringLiteral("&Reschedule"), QString(), [logic] { logic->MIJumpIntervalClick(); });
    add("MILaterToday", QStringLiteral("Later today"), QString(), [logic] { logic->MILaterTodayClick(); });
    add("MIForceRepetition", QStringLiteral("&Execute repetition"), QString(), [logic] { logic->ForceAndResume(); });
    // The one item of this menu that has a key of its own, so it is made with command, which also
    // tells the dispatcher.
    command(LearningMenu, "MIDrill", QStringLiteral("Add to drill"), QStringLiteral("Ctrl+Shift+D"),
            [logic] { logic->MIDrillClick(); });
    add("MIAddToSubset", QStringLiteral("&Add to subset"), QString(), [logic] { logic->MIAddToSubsetClick(); });
    LearningMenu->addSeparator();
    add("MIModifyPriority", QStringLiteral("&Modify"), QString(), [logic] { logic->EditPriority(); });
    // The signs look reversed but fit the scale: a priority is counted from the top, so a smaller
    // number is a higher priority. Increase therefore subtracts 0.1 and Decrease adds it.
    add("MIIncreasePriority", QStringLiteral("Increase"), QString(), [logic] { logic->ChangePriority(-0.1); });
    add("MIDecreasePriority", QStringLiteral("Decrease"), QString(), [logic] { logic->ChangePriority(0.1); });
    add("MISetFI", QStringLiteral("Forgetting index"), QString(), [logic] { logic->MISetFIClick(); });
    add("MIEditParamters", QStringLiteral("Element &parameters"), QString(), [logic] { logic->MIEditParamtersClick(); });
    LearningMenu->addSeparator();
    // The branch commands share one method, and the operation is chosen by this text. A misspelt
    // word would still compile, so it has to match what BranchOperation expects.
    add("MILearnBranch", QStringLiteral("&Learn branch"), QString(),
        [logic] { logic->BranchOperation(QStringLiteral("learn")); });
    add("MIPostpone", QStringLiteral("&Postpone branch"), QString(),
        [logic] { logic->BranchOperation(QStringLiteral("postpone")); });
    add("MIResetRepHist", QStringLiteral("Reset repetition history"), QString(),
        [logic] { logic->MIResetRepHistClick(); });
    add("MIUndoRepetition", QStringLiteral("Undo Repetition"), QString(), [logic] { logic->MIUndoRepetitionClick(); });
    add("MITestRepetition", QStringLiteral("Test repetition c&ycle"), QString(), [logic] { logic->TestRepetition(); });

    // The Schedule pop-up of the learn bar's Reschedule and Calendar buttons.
    ScheduleMenu = new QMenu(this);
    // The pop-up is a separate menu and not a part of the element menu. Items that repeat a
    // learning command carry a 2 at the end of their names, which keeps a search for MIDismiss or
    // MIForget from finding the wrong action.
    ScheduleMenu->setObjectName(QStringLiteral("ScheduleMenu"));
    // The rows pair an item with a TElWind method, so handlers in this table take no arguments.
    // Most repeat the method of the learning menu, but the first calls MIRemember2Click where the
    // menu calls MIRememberClick.
    for (const auto &[name, caption, handler] : std::initializer_list<std::tuple<const char *, QString, void (TElWind::*)()>>{
             {"MIRemember2", QStringLiteral("&Remember"), &TElWind::MIRemember2Click},
             {"MIForget2", QStringLiteral("Forget"), &TElWind::MIForgetClick},
             {"MIDismiss2", QStringLiteral("&Dismiss"), &TElWind::MIDismissClick},
             {"MILaterToday2", QStringLiteral("Move to later today"), &TElWind::MILaterTodayClick},
             {"MIEditParamters2", QStringLiteral("Parameters"), &TElWind::MIEditParamtersClick},
             {nullptr, QString(), nullptr},
             {"MIWorkload", QStringLiteral("Calendar"), &TElWind::MIWorkloadClick},
             {"MIOutstanding", QStringLiteral("Outstanding"), &TElWind::MIOutstandingClick},
             {"MIMercy", QStringLiteral("&Mercy"), &TElWind::MIMercyClick}}) {
        // The row with a null name stands for a separator. It has to be caught before its null
        // method pointer could be connected.
        if (!name) {
            ScheduleMenu->addSeparator();
            continue;
        }
        // A C++17 lambda cannot capture a structured binding, so the method pointer is first
        // copied into an ordinary variable. The similar copies in the other loops serve the same
        // purpose.
        const auto run = handler;
        handledItem(this, ScheduleMenu, name, caption, [logic, run] { (logic->*run)(); });
    }
    for (QToolButton *button : {ForceRepetitionBtn, NextRepDate}) {
        // With this policy Qt sends customContextMenuRequested in place of an ordinary context
        // menu event, so the right click does not travel up to the form and open the element menu
        // as well.
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        // The point in the signal is relative to the button, while popup wants screen coordinates.
        // A click at (3, 4) on a button whose corner is at (100, 200) on the screen opens the menu
        // at (103, 204).
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button](const QPoint &at) { ScheduleMenu->popup(button->mapToGlobal(at)); });
    }
}

// Creates the element menu with its submenus while there is no logic yet. Items that need the
// logic are stored in members and connected later in the constructor or in another builder. New
// entries are appended, so the submenus that later builders add to ElementMenu stand below Delete
// element.
void TElWindForm::buildMenus()
{
    ElementMenu = new QMenu(this);
    ElementMenu->setObjectName(QStringLiteral("ElementMenu"));
    LearningMenu = ElementMenu->addMenu(QStringLiteral("&Learning"));
    LearningMenu->setObjectName(QStringLiteral("LearningMenu"));
    // menuAction is the entry that represents the submenu in its parent. ElementMenuPopup disables
    // that entry to make the whole submenu unreachable when no element is shown.
    MILearning = LearningMenu->menuAction();
    MILearning->setObjectName(QStringLiteral("MILearning"));
    EmailMenu = ElementMenu->addMenu(QStringLiteral("&E-mail"));
    MIEmail = EmailMenu->menuAction();
    MIEmail->setObjectName(QStringLiteral("MIEmail"));
    EditMenu = ElementMenu->addMenu(QStringLiteral("&Edit"));
    EditMenu->setObjectName(QStringLiteral("MIEditMenu"));
    MIEdit = EditMenu->menuAction();
    MIEdit->setObjectName(QStringLiteral("MIEdit"));
    GoToMenu = ElementMenu->addMenu(QStringLiteral("&Go to"));
    GoToMenu->setObjectName(QStringLiteral("MIGoTo"));
    // The shortcuts are set here so that they are in place when the constructor hands the element
    // menu to the key dispatcher.
    FirstElement1 = menuItem(GoToMenu, "FirstElement1", QStringLiteral("&First element"), QStringLiteral("Alt+Home"));
    MIPreviousElement =
        menuItem(GoToMenu, "MIPreviousElement", QStringLiteral("&Previous element"), QStringLiteral("Alt+PgUp"));
    MIParentElement = menuItem(GoToMenu, "MIParentElement", QStringLiteral("P&arent"), QStringLiteral("Ctrl+Up"));
    MINextElement = menuItem(GoToMenu, "MINextElement", QStringLiteral("&Next element"), QStringLiteral("Alt+PgDown"));
    LastElement1 = menuItem(GoToMenu, "LastElement1", QStringLiteral("&Last element"), QStringLiteral("Alt+End"));
    MINextSibling = menuItem(GoToMenu, "MINextSibling", QStringLiteral("Next &sibling"));
    MIPreviousSibling = menuItem(GoToMenu, "MIPreviousSibling", QStringLiteral("Previous s&ibling"));
    Back1 = menuItem(GoToMenu, "Back1", QStringLiteral("&Back"));
    Forward1 = menuItem(GoToMenu, "Forward1", QStringLiteral("F&orward"));
    // Connected last of the Go to items, in buildCommandMenus.
    MIGoToElement = menuItem(GoToMenu, "MIGoToElement", QStringLiteral("Element &number"));
    BackgroundMenu = ElementMenu->addMenu(QStringLiteral("&Background"));
    MIBackground = BackgroundMenu->menuAction();
    MIBackground->setObjectName(QStringLiteral("MIBackground"));
    // The mark of this item follows the element each time the menu opens; the click handler,
    // connected in buildEditingMenus, does not rely on it.
    MIScaled = menuItem(ElementMenu, "MIScaled", QStringLiteral("&Scaled"));
    MIScaled->setCheckable(true);
    MIAutoPlay = menuItem(ElementMenu, "MIAutoPlay", QStringLiteral("A&utoPlay"));
    MIAutoPlay->setCheckable(true);
    MIRepleatAutoPlay = menuItem(ElementMenu, "MIRepleatAutoPlay", QStringLiteral("Repeat Autoplay"));
    // The component commands (adding, deleting, layout and selection).
    LayoutMenu = ElementMenu->addMenu(QStringLiteral("&Components"));
    LayoutMenu->setObjectName(QStringLiteral("LayoutMenu"));
    MIComponents = LayoutMenu->menuAction();
    MIComponents->setObjectName(QStringLiteral("MIComponents"));
    MIReference = menuItem(ElementMenu, "MIReference", QStringLiteral("&Reference"));
    {
        // The menu is built before the logic exists: its handlers find it when run.
        auto *menu = new QMenu(QStringLiteral("Reference"), this);
        menu->setObjectName(QStringLiteral("MIReferenceMenu"));
        // The action does not own the menu, so the form is the parent that deletes it.
        MIReference->setMenu(menu);
        const auto item = [this, menu](const char *name, const QString &caption, std::function<void()> handler) {
            // The empty shortcut is required here: the key dispatcher is made only after
            // buildMenus returns, and command would use it for any other value.
            return command(menu, name, caption, QString(), std::move(handler));
        };
        item("MITitleRef", QStringLiteral("Title"), [this] { FLogic->MITitleRefClick(); });
        item("MIAuthor", QStringLiteral("Author"), [this] { FLogic->MIAuthorClick(); });
        item("MIDateRef", QStringLiteral("Date"), [this] { FLogic->MIDateRefClick(); });
        item("MISource", QStringLiteral("Source"), [this] { FLogic->MISourceClick(); });
        item("Email1", QStringLiteral("E-mail"), [this] { FLogic->Email1Click(); });
        item("Link1", QStringLiteral("Link"), [this] { FLogic->Link1Click(); });
        item("MIComment", QStringLiteral("Comment"), [this] { FLogic->MICommentClick(); });
        menu->addSeparator();
        // The text after the tab is shown in the shortcut column of the menu but defines no key.
        // The same form is used for Duplicate in the pop-up of the learn bar.
        item("MISelectReference", QStringLiteral("Select\tAlt+Q"), [this] { FLogic->MISelectReferenceClick(); });
        item("MIEditReference", QStringLiteral("Edit"), [this] { FLogic->MIEditReferenceClick(); });
        item("MIAddReference", QStringLiteral("Add"), [this] { FLogic->MIAddReferenceClick(); });
        item("MILinkReference", QStringLiteral("Link"), [this] { FLogic->MILinkReferenceClick(); });
        item("MIDeleteReference", QStringLiteral("Delete"), [this] { FLogic->MIDeleteReferenceClick(); });
        item("MIDeprecate", QStringLiteral("Deprecate"), [this] { FLogic->MIDeprecateClick(); });
        item("MICopyReferences", QStringLiteral("Copy"), [this] { FLogic->MICopyReferencesClick(); });
        item("MIShowReferences", QStringLiteral("Show"), [this] { FLogic->MIShowReferencesClick(); });
        menu->addSeparator();
        item("MIShowCitation", QStringLiteral("Show citation"), [this] { FLogic->MIShowCitationClick(); });
        item("MIInsertCitation", QStringLiteral("Insert citation"), [this] { FLogic->MIInsertCitationClick(); });
        menu->addSeparator();
        item("MIDownload", QStringLiteral("Download"), [this] { FLogic->MIDownloadClick(); });
    }
    TypeMenu = ElementMenu->addMenu(QStringLiteral("&Type"));
    TypeMenu->setObjectName(QStringLiteral("MIElementType"));
    MIItem = menuItem(TypeMenu, "MIItem", QStringLiteral("&Item"));
    MITopic = menuItem(TypeMenu, "MITopic", QStringLiteral("&Topic"));
    MIConcept = menuItem(TypeMenu, "MIConcept", QStringLiteral("&Concept"));
    MITask = menuItem(TypeMenu, "MITask", QStringLiteral("T&ask"));
    // Concept is left out, so it never carries a mark. The handler that the constructor connects
    // to TypeMenu sets the marks of these three.
    for (QAction *a : {MIItem, MITopic, MITask})
        a->setCheckable(true);
    MIOpenInNewWindow = menuItem(ElementMenu, "MIOpenInNewWindow", QStringLiteral("Open in &new window"));
    TemplateMenu = ElementMenu->addMenu(QStringLiteral("Te&mplate"));
    TemplateMenu->setObjectName(QStringLiteral("MITemplate"));
    // The template items are bare here. buildEditingMenus connects them, adds Save to file and the
    // flags below them, and calls SetTemplateMenu whenever the menu opens.
    MISaveAsTemplate = menuItem(TemplateMenu, "MISaveAsTemplate", QStringLiteral("&Save as template"));
    MISaveAsDefault = menuItem(TemplateMenu, "MISaveAsDefault", QStringLiteral("Save as default"));
    Savewithobjects1 = menuItem(TemplateMenu, "Savewithobjects1", QStringLiteral("Save with objects"));
    MIApplyTemplate = menuItem(TemplateMenu, "MIApplyTemplate", QStringLiteral("&Apply template"));
    MIDetachTemplate = menuItem(TemplateMenu, "MIDetachTemplate", QStringLiteral("&Detach template"));
    MIImposeTemplate = menuItem(TemplateMenu, "MIImposeTemplate", QStringLiteral("Impose template"));
    MIAddTemplate = menuItem(TemplateMenu, "MIAddTemplate", QStringLiteral("Add template"));
    MISwapSourceView = menuItem(TemplateMenu, "MISwapSourceView", QStringLiteral("View source"));
    MILoadTemplateFromFile = menuItem(TemplateMenu, "MILoadTemplateFromFile", QStringLiteral("Load from file"));
    MIPasteTemplate1 = menuItem(TemplateMenu, "MIPasteTemplate1", QStringLiteral("Paste template"));
    ElementMenu->addSeparator();
    // The two delete actions are kept in members because the Done pop-up of the learn bar shows
    // the same actions. Disabling one in ElementMenuPopup therefore greys it in both menus.
    MIDeleteComponents = menuItem(ElementMenu, "MIDeleteComponents", QStringLiteral("Delete c&omponents"));
    MIDeleteElement = menuItem(ElementMenu, "MIDeleteElement", QStringLiteral("&Delete element"));
}

// Fills the two submenus that buildMenus left empty. The states of the background items are worked
// out when the menu opens, from the parameters of the shown element.
void TElWindForm::buildEmailAndBackgroundMenus()
{
    TElWind *logic = FLogic.get();
    const auto add = [this](QMenu *menu, const char *name, const QString &caption, std::function<void()> handler,
                            const QString &shortcut = QString()) {
        return handledItem(this, menu, name, caption, std::move(handler), shortcut);
    };
    add(EmailMenu, "MISendElement", QStringLiteral("&Element"), [logic] { logic->SendEMail(mailElement); });
    add(EmailMenu, "MISendAsAttachment", QStringLiteral("&Attachment"), [logic] { logic->SendEMail(mailAttachment); });
    add(EmailMenu, "MIReplyToSelection", QStringLiteral("Reply to selection"), [logic] { logic->MIReplyToSelectionClick(); });
    add(EmailMenu, "MIEMailFAQ", QStringLiteral("&E-mail FAQ"), [logic] { logic->SendEMail(mailFAQ); });
    // This action and the next are kept in members, unlike their neighbours, so that code outside
    // this method can reach them without a search by name. The double ampersand in the caption
    // shows as a single one and is not taken for an access key.
    MIMailQA = add(EmailMenu, "MIMailQA", QStringLiteral("&Q&&A"), [logic] { logic->SendEMail(mailQA); });
    MIMailTexts = add(EmailMenu, "MIMailTexts", QStringLiteral("Te&xts"), [logic] { logic->SendEMail(mailTexts); });
    add(EmailMenu, "MISendHTML", QStringLiteral("&HTML"), [logic] { logic->MISendHTMLClick(); });
    add(EmailMenu, "MISendPicture", QStringLiteral("Send picture"), [logic] { logic->MISendPictureClick(); });
    connect(EmailMenu, &QMenu::aboutToShow, this, [logic] { logic->MIEMailElementClick(); });

    add(BackgroundMenu, "MIImportBackground", QStringLiteral("&Import file"), [logic] { logic->MIImportBackgroundClick(); });
    add(BackgroundMenu, "MILinkBackground", QStringLiteral("&Link from registry"), [logic] { logic->MILinkBackgroundClick(); });
    MIDeleteBackground =
        add(BackgroundMenu, "MIDeleteBackground", QStringLiteral("&Delete"), [logic] { logic->MIDeleteBackgroundClick(); });
    ArrangementMenu = BackgroundMenu->addMenu(QStringLiteral("&Arrangement"));
    ArrangementMenu->setObjectName(QStringLiteral("MIArrangement"));
    // The rows must stand in the numeric order of TBackgroundStyle, because the handler below
    // ticks an item by its position. For the same reason the arrangement menu must not get a
    // separator or any other entry between or before them.
    const struct {
        const char *name, *caption;
        TBackgroundStyle style;
    } styles[] = {{"MITile", "&Tile", bsTile}, {"MICenter", "&Center", bsCenter}, {"MITopLeft", "Top-&left", bsTopLeft},
                  {"MIStretchBackground", "&Stretch", bsStretch}};
    for (const auto &st : styles) {
        // The loop variable refers to the local table, which is gone once this method returns. The
        // lambda therefore copies the style value and not a reference to the row.
        const TBackgroundStyle style = st.style;
        add(ArrangementMenu, st.name, QLatin1String(st.caption), [logic, style] { logic->SetBackgroundStyle(style); })
            ->setCheckable(true);
    }
    BackgroundMenu->addSeparator();
    // One method serves two targets, told apart by the number: 1 for the program background and 0
    // for the picture of the About Box.
    add(BackgroundMenu, "MIProgramBackground", QStringLiteral("Quorvalen background"), [logic] { logic->UsePictureAs(1); });
    add(BackgroundMenu, "MIAboutBoxPicture", QStringLiteral("About Box picture"), [logic] { logic->UsePictureAs(0); });
    add(BackgroundMenu, "MIDesktopPicture", QStringLiteral("Desktop wallpaper"), [logic] { logic->MIDesktopPictureClick(); });
    // Background number 0 means that the element has none, so there is nothing to delete. The test
    // of ComponentData comes first because the menu can be opened while no element data is loaded.
    connect(BackgroundMenu, &QMenu::aboutToShow, this, [this, logic] {
        const bool has = logic->ComponentData && logic->ComponentData->ElementParameters.Background() != 0;
        MIDeleteBackground->setEnabled(has);
        // Without element data the style counts as 0, which ticks the first item.
        const int style = logic->ComponentData ? int(logic->ComponentData->ElementParameters.BackgroundStyle()) : 0;
        const QList<QAction *> items = ArrangementMenu->actions();
        // Exactly the item whose index equals the style number is ticked. Style 2, for example,
        // ticks the third item, Top-left, and clears the other three, including a mark that a
        // click had just set.
        for (int i = 0; i < items.size(); ++i)
            items[i]->setChecked(i == style);
    });
}

// Adds the Concepts submenu and then extends menus made by buildTextMenus and buildComponentMenu.
// The parts that depend on those menus are skipped if they were not built, so a wrong order of
// calls would lose items without any message.
void TElWindForm::buildConversionAndConceptMenus()
{
    TElWind *logic = FLogic.get();
    const auto add = [this](QMenu *menu, const char *name, const QString &caption, std::function<void()> handler,
                            const QString &shortcut = QString()) {
        return handledItem(this, menu, name, caption, std::move(handler), shortcut);
    };
    QMenu *concepts = ElementMenu->addMenu(QStringLiteral("C&oncepts"));
    concepts->setObjectName(QStringLiteral("MIConcepts"));
    add(concepts, "MILinkConcept", QStringLiteral("&Link concept"), [logic] { logic->MILinkConceptClick(); });
    add(concepts, "MIUnlinkConcept", QStringLiteral("&Unlink concept"), [logic] { logic->UnlinkConcept(); });
    add(concepts, "MICreateConcept", QStringLiteral("&Create concept"), [logic] { logic->MICreateConceptClick(); });
    add(concepts, "MICreateLink", QStringLiteral("Create link"), [logic] { logic->MICreateLinkClick(); });
    add(concepts, "MILinkElement", QStringLiteral("Link &element"), [logic] { logic->MILinkElementClick(); });
    add(concepts, "MIUnlinkElement", QStringLiteral("Unlink element"), [logic] { logic->UnlinkElement(); });
    add(concepts, "MILinkBranch", QStringLiteral("Link &contents"), [logic] { logic->MILinkBranchClick(); });
    add(concepts, "MIMoveElement", QStringLiteral("&Move"), [logic] { logic->MIMoveElementClick(); });
    add(concepts, "MIListLinks", QStringLiteral("List links"), [logic] { logic->MIListLinksClick(); });
    add(concepts, "MIConceptMap", QStringLiteral("Map"), [logic] { logic->MIConceptMapClick(); });
    add(concepts, "MIBrowseBranch", QStringLiteral("Browse branch"), [logic] { logic->MIBrowseBranchClick(); });
    // This is a second connection of the same action. Qt calls handlers in the order of
    // connection, so SetElementType(etTask, true) from the constructor has already run when
    // MITaskClick is called.
    connect(MITask, &QAction::triggered, this, [logic] { logic->MITaskClick(); });

    if (TextsMenu) {
        QMenu *conversions = TextsMenu->addMenu(QStringLiteral("Con&versions"));
        conversions->setObjectName(QStringLiteral("MIConversions"));
        add(conversions, "MITranslateTexts", QStringLiteral("Translate texts"), [logic] { logic->MITranslateClick(); },
            QStringLiteral("Alt+U"));
        add(conversions, "MITranscription", QStringLiteral("Phonetic transcription"),
            [logic] { logic->MITransliterateClick(); }, QStringLiteral("Alt+Y"));
        // The 2 at the end keeps this name apart from the action in the clipboard menu, which runs
        // the same method.
        add(conversions, "MICopyTranscription2", QStringLiteral("Copy transcription"),
            [logic] { logic->MICopyTranscriptionClick(); });
        add(conversions, "MIUnitConversion2", QStringLiteral("Convert to metric units"), [logic] { logic->PickUnit(); });
        add(conversions, "MIDecodeUTF8", QStringLiteral("Decode UTF-8"), [logic] { logic->MIDecodeUTF8Click(); });
        add(conversions, "MIEncodeUTF8", QStringLiteral("Encode UTF-8"), [logic] { logic->MIEncodeUTF8Click(); });
        add(conversions, "MIUnicode", QStringLiteral("ANSI to Unicode"), [logic] { logic->MIUnicodeClick(); });
        add(conversions, "MICaseLower2", QStringLiteral("lowercase"), [logic] { logic->MICaseLowerClick(); });
        add(conversions, "MICaseUpper2", QStringLiteral("UPPERCASE"), [logic] { logic->MICaseUpperClick(); });
        add(conversions, "MICaseCapitalized2", QStringLiteral("Sentence case"), [logic] { logic->MICaseCapitalizedClick(); });
        // The highlight is a named text style; the Ignore item of the component menu uses the same
        // method with another name.
        add(TextsMenu, "MIHighlight", QStringLiteral("&Highlight"), [logic] { logic->SetTextStyle(QStringLiteral("Highlight")); });
        add(TextsMenu, "MIDownloadImages", QStringLiteral("Download images"), [logic] { logic->MIDownloadImagesClick(); },
            QStringLiteral("Ctrl+F8"));
    }
    if (ComponentMenu) {
        // The helper that built the component menu gives a submenu the item's name followed by
        // Menu. MIImage is therefore the entry in the parent and MIImageMenu the menu itself.
        if (QMenu *image = ComponentMenu->findChild<QMenu *>(QStringLiteral("MIImageMenu"))) {
            // Alt+X stays with the reading menu's extract, which starts a
            // picture extract when a picture is current.
            add(image, "MIExtractImage", QStringLiteral("&Extract"), [logic] { logic->MIExtractImageClick(); })
                ->setToolTip(QStringLiteral("Duplicate the element, clone the image, and start trimming"));
            add(image, "Sendpicture1", QStringLiteral("Send picture"), [logic] { logic->MISendPictureClick(); });
        }
        if (QMenu *media = ComponentMenu->findChild<QMenu *>(QStringLiteral("MISoundVideoMenu")))
            add(media, "MIResetExtract", QStringLiteral("Reset extract"), [logic] { logic->MIResetExtractClick(); });
        // buildComponentMenu created this item and the next without handlers. Web search leads to
        // the same method as the Tools button on the navigation bar.
        if (QAction *search = ComponentMenu->findChild<QAction *>(QStringLiteral("MIWebSearch")))
            connect(search, &QAction::triggered, this, [logic] { logic->MIWebSearchClick(); });
        if (QAction *download = ComponentMenu->findChild<QAction *>(QStringLiteral("MIDownloadFile")))
            connect(download, &QAction::triggered, this,
                    [logic] { logic->ImportComponentFile(logic->TheCurrentComponent, false, true); });
    }
}

// Prepares the element menu just before it opens; the Done pop-up of the learn bar calls it too,
// because it shows the same delete actions. It uses FLogic without a test, which holds because the
// menus are opened by the user after construction.
void TElWindForm::ElementMenuPopup()
{
    TElWind &w = *FLogic;
    // Element number 0 stands for no element. The questions below about scaling and autoplay are
    // asked only when an element is shown, since they rely on its data.
    const bool shown = w.TheElement() != 0;
    MIDeleteComponents->setEnabled(w.ComponentNo() > 0);
    const bool scaled = shown && w.IsScaleable();
    // setChecked does not send triggered, so setting a mark here does not run the command behind
    // the item.
    MIScaled->setChecked(scaled);
    MIAutoPlay->setChecked(shown && w.ComponentData->GetAutoPlay());
    for (QAction *a : {MILearning, MIEmail, MIEdit, GoToMenu->menuAction(), MIBackground, MIScaled, MIComponents,
                       MIReference})
        a->setEnabled(shown);
    // Element 1 cannot be deleted, so the command is available from number 2 upwards.
    MIDeleteElement->setEnabled(w.TheElement() > 1);
}

// Sees the window's events before the usual handling. A TWindowMessage goes to the logic first,
// and only if that reports it as handled does it end here. Activation and deactivation are
// reported to the logic but still go on to the base class, which needs them for its own work.
bool TElWindForm::event(QEvent *event)
{
    // The cast gives null for ordinary Qt events, so the rest of the condition applies only to the
    // program's own messages. FLogic is tested because Qt sends events to the form while it is
    // still being built.
    if (auto *message = dynamic_cast<TWindowMessage *>(event); message && FLogic)
        if (FLogic->WindowMessage(*message))
            return true;
    if (FLogic) {
        if (event->type() == QEvent::WindowActivate)
            FLogic->MyActivate(false);
        else if (event->type() == QEvent::WindowDeactivate)
            FLogic->MyDeactivate();
    }
    return QMainWindow::event(event);
}

// Ignoring the event makes Qt keep the window, so a close request has no effect beyond what
// FormClose does. Accepting it would let Qt hide the window on its own.
void TElWindForm::closeEvent(QCloseEvent *event)
{
    // The main window's close frees this window.
    event->ignore();
    FLogic->FormClose();
}

// Handles the caption and the concept field first, then Enter in spelling pads, then the mouse and
// drag events of other watched widgets. Returning true stops an event; the mouse events are passed
// to the logic and still go on to the widget, while drag and drop events end here.
bool TElWindForm::eventFilter(QObject *watched, QEvent *event)
{
    // There is no return here: the caption must still process its own resize event.
    if (watched == CaptionPanel && event->type() == QEvent::Resize && FLogic)
        FLogic->NavBarResize();
    // The release counts as the click, for any mouse button. Returning true keeps it from the line
    // edit.
    if (watched == ConceptEdit && event->type() == QEvent::MouseButtonRelease && FLogic) {
        FLogic->ConceptEditClick();
        return true;
    }
    // Enter in a spelling pad checks the answer typed (and types no line
    // break).
    if (FLogic && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // Tag holds the number of a component. A widget without this property gives 0, which the
        // range test below rejects.
        const int tag = watched->property("Tag").toInt();
        // The range is tested before the number is used to look up an object. The object must also
        // be the watched widget itself, so a tag that no longer matches its component is not acted
        // on. Both the main Return key and the Enter of the number pad count.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && tag >= 1 && tag <= FLogic->ComponentNo()
            && FLogic->Object(tag) == watched && FLogic->GetType(tag) == ctSpell) {
            // A release is reported and then goes on to the pad. A press is swallowed only if
            // SpellPadEnter returns true; otherwise the pad receives it like any other key.
            if (event->type() == QEvent::KeyRelease)
                FLogic->SpellPadKeyUp(tag);
            else if (FLogic->SpellPadEnter(tag))
                return true;
        }
    }
    // The component objects, the component area and the paint box hand
    // their mouse and drag events to the window's handlers.
    if (FLogic && watched != CaptionPanel && watched->isWidgetType()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto *m = static_cast<QMouseEvent *>(event);
            // The position is relative to the watched widget, not to the canvas or the window. The
            // logic gets the widget along with it and has to take that into account.
            const QPoint p = m->position().toPoint();
            // A press that a component object lets pass goes on to the
            // component area: it was the component's, not the canvas's.
            if (watched == ComponentArea) {
                // childAt gives the child under the point, or null over bare canvas. With
                // component 3 under the mouse its tag is above 0, so the canvas does not handle
                // the press a second time. The paint box is excluded because it is the background
                // and not a component.
                const QWidget *under = ComponentArea->childAt(p);
                if (under && under != PaintBox1 && under->property("Tag").toInt() > 0)
                    break;
            }
            FLogic->FormMouseDown(watched, int(m->button()), int(m->modifiers()), p.x(), p.y());
            // The break leads to the base filter at the end, so the widget still receives the
            // press and can place its cursor or start a selection.
            break;
        }
        case QEvent::MouseMove: {
            const auto *m = static_cast<QMouseEvent *>(event);
            QPoint p = m->position().toPoint();
            // Points in the paint box are converted to the coordinates of the component area, its
            // parent. With the paint box at (10, 5), a move at (3, 4) inside it is reported as
            // (13, 9).
            if (watched == PaintBox1)
                p = PaintBox1->mapToParent(p);
            FLogic->FormMouseMove(watched, int(m->modifiers()), p.x(), p.y());
            // For a move Qt reports no single button, so the set of buttons held down is tested.
            // The label drag gets screen coordinates, which stay steady even if the widget under
            // the mouse moves along.
            if (m->buttons() & Qt::LeftButton)
                FLogic->LabelMouseMove(m->globalPosition().toPoint());
            // The component area carries no tag here, so for it the number passed is 0.
            if (watched != PaintBox1)
                FLogic->ImageMouseMove(watched->property("Tag").toInt(), int(m->buttons()), int(m->modifiers()),
                                       p.x(), p.y());
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto *m = static_cast<QMouseEvent *>(event);
            const QPoint p = m->position().toPoint();
            // On a release the button in question is the one let go, and the set of held buttons
            // no longer contains it. That is why this branch tests button and the move above tests
            // buttons.
            if (m->button() == Qt::LeftButton)
                FLogic->LabelMouseUp(m->globalPosition().toPoint());
            if (watched != PaintBox1)
                FLogic->ImageMouseUp(watched->property("Tag").toInt(), int(m->button()), int(m->modifiers()), p.x(),
                                     p.y());
            break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // One cast serves both cases, because Qt derives the drag enter event from the drag
            // move event.
            auto *d = static_cast<QDragMoveEvent *>(event);
            // The drag is refused unless FormDragOver says otherwise. Qt sends no further move or
            // drop events to a widget that has refused the entry, so the answer must be right from
            // the first event.
            bool accept = false;
            FLogic->FormDragOver(watched, d->source(), d->position().toPoint().x(), d->position().toPoint().y(),
                                 accept);
            d->setAccepted(accept);
            // The widget must not see the event, or its own drag handling could change the answer
            // just given.
            return true;
        }
        case QEvent::Drop: {
            auto *d = static_cast<QDropEvent *>(event);
            // The source is the widget in which the drag began, or null if it came from another
            // program.
            FLogic->FormDragDrop(watched, d->source(), d->position().toPoint().x(), d->position().toPoint().y());
            d->acceptProposedAction();
            return true;
        }
        default:
            break;
        }
    }
    // The base filter returns false for events it has no interest in, and the widget then handles
    // them in the normal way.
    return QMainWindow::eventFilter(watched, event);
}

void TElWindForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The first resize events can arrive before the logic exists; they need no action, since there
    // is nothing to lay out yet.
    if (FLogic)
        FLogic->ResizeElWind();
}

// Only keys that the focused widget has not used come up to the form. The logic is asked first; a
// key it handles stops here, and any other goes to the base class, which lets it travel on.
void TElWindForm::keyPressEvent(QKeyEvent *event)
{
    if (FLogic && FLogic->FormKeyDown(*event))
        return;
    QMainWindow::keyPressEvent(event);
}

// Finds out what lies under the mouse and opens either the menu of that component or the element
// menu. Buttons with a custom context menu never get this far, because their right click ends at
// the button.
void TElWindForm::contextMenuEvent(QContextMenuEvent *event)
{
    if (!FLogic)
        return;
    // A right click on a component opens the component's menu.
    for (QWidget *w = childAt(mapFromGlobal(event->globalPos())); w && w != this; w = w->parentWidget()) {
        // The innermost widget often has no tag, so the loop climbs to the window. A click on the
        // viewport inside the editor of component 3 finds tag 0 first, then 3 on its parent, and
        // opens the menu for 3.
        const int tag = w->property("Tag").toInt();
        if (tag > 0) {
            // The menu position is converted to the coordinates of the component area, which stay
            // correct when the canvas is scrolled.
            const QPoint at = ComponentArea->mapFromGlobal(event->globalPos());
            FLogic->OpenComponentMenu(tag, at.x(), at.y());
            return;
        }
    }
    // Over empty canvas the element menu opens only if an element is shown and the logic allows
    // it.
    if (FLogic->TheElement() != 0 && FLogic->ElementMenuPopsUp())
        ElementMenu->popup(event->globalPos());
}

// Adds two items to the element menu and builds the component menu, the one opened by a right
// click on a component. Part of its items get their handlers here; the others are connected by
// name in buildFileCommands, buildConversionAndConceptMenus and buildCommandMenus. It also
// connects the painting of the canvas.
void TElWindForm::buildComponentMenu()
{
    TElWind *logic = FLogic.get();
    MIElColor = command(ElementMenu, "MIElColor", QStringLiteral("Color"), QString(),
                        [logic] { logic->ChooseElementColor(); });
    MIComponentMenu = command(ElementMenu, "MIComponentMenu", QStringLiteral("Component menu"),
                              QStringLiteral("Alt+F12"), [logic] { logic->MIComponentMenuClick(); });
    ComponentMenu = new QMenu(this);
    ComponentMenu->setObjectName(QStringLiteral("ComponentMenu"));
    QMenu *m = ComponentMenu;
    // Gives the entry the plain name and the menu the same name with Menu added, so that both can
    // be found. Later builders rely on this for MIImageMenu, MISoundVideoMenu and
    // MIButtonTextMenu.
    auto sub = [](QMenu *parent, const char *name, const QString &caption) {
        QMenu *s = parent->addMenu(caption);
        s->setObjectName(QLatin1String(name) + QStringLiteral("Menu"));
        s->menuAction()->setObjectName(QLatin1String(name));
        return s;
    };
    // Hangs a menu that already exists into this one under a new entry. The menu is not copied:
    // its items and their states are the same wherever it is opened. The separate action allows
    // another caption and name than in the element menu.
    auto shared = [m](const char *name, const QString &caption, QMenu *target) {
        auto *a = new QAction(caption, m);
        a->setObjectName(QLatin1String(name));
        a->setMenu(target);
        m->addAction(a);
        return a;
    };
    // ReadingMenu must exist by now, as must ClipboardMenu further down; the order of the calls in
    // the constructor sees to that.
    shared("MIReading", QStringLiteral("&Reading"), ReadingMenu);
    command(m, "MIDeleteProcessed", QStringLiteral("Delete processed text"), QString(),
            [logic] { logic->MIDeleteProcessedTextsClick(); });
    m->addSeparator();
    // The registry, link and file commands; their handlers come with the
    // commands' own code.
    for (const auto &[name, caption] : std::initializer_list<std::pair<const char *, QString>>{
             {"MIIgnore", QStringLiteral("&Ignore")},
             {"MILinks", QStringLiteral("Lin&ks")},
             {"MIHyperlink", QStringLiteral("&Hyperlink")},
             {"MILinkFont", QStringLiteral("&Link font")},
             {"MIDefaultFont", QStringLiteral("&Default font")},
             {"MIFontLink", QStringLiteral("&Font")},
             {"MIOpenHyperlinks", QStringLiteral("Open hyperlinks")},
             {"MILinkStyle", QStringLiteral("&Style")},
             {"MIBrowserMenu", QStringLiteral("Browser menu")},
         })
        menuItem(m, name, caption);
    // The loop above keeps no pointers, so the actions are found again by name. If a name is
    // changed in the list only, findChild returns null and the connection is not made.
    connect(m->findChild<QAction *>(QStringLiteral("MIIgnore")), &QAction::triggered, this,
            [logic] { logic->SetTextStyle(QStringLiteral("Ignore")); });
    for (const char *name : {"MILinkFont", "MIFontLink"})
        connect(m->findChild<QAction *>(QLatin1String(name)), &QAction::triggered, this,
                [logic] { logic->MILinkFontClick(); });
    connect(m->findChild<QAction *>(QStringLiteral("MILinkStyle")), &QAction::triggered, this,
            [logic] { logic->MILinkStyleClick(); });
    // Default font is the same call as choosing a font, with 0 in place of a font number.
    connect(m->findChild<QAction *>(QStringLiteral("MIDefaultFont")), &QAction::triggered, this,
            [logic] { logic->SetFontItem(logic->TheCurrentComponent, 0); });
    command(m, "MIOpenInNewWindow2", QStringLiteral("Open in &new window"), QString(),
            [logic] { logic->MIOpenInNewWindowClick(); });
    menuItem(m, "MIDeleteLink", QStringLiteral("&Delete registry link"));
    shared("MICopyCutPaste", QStringLiteral("Copy/Cut/Paste"), ClipboardMenu);
    for (const auto &[name, caption] : std::initializer_list<std::pair<const char *, QString>>{
             {"MIViewSource", QStringLiteral("View source")},
             {"MIFilter", QStringLiteral("Filter")},
             {"MIDeleteFile", QStringLiteral("Delete file")},
         })
        menuItem(m, name, caption);
    QMenu *image = sub(m, "MIImage", QStringLiteral("&Image"));
    QAction *transparent = menuItem(image, "MIImageTransparent", QStringLiteral("&Transparent"));
    transparent->setCheckable(true);
    // The signal carries the mark as it is after the click, so it can be passed on directly as the
    // new state.
    connect(transparent, &QAction::triggered, this,
            [logic](bool on) { logic->SetTransparent(logic->TheCurrentComponent, on); });
    // An image has no colour of its own: the entry stays hidden.
    menuItem(image, "MIImageColor", QStringLiteral("&Color"))->setVisible(false);
    // The marks in this submenu are not tied together by an action group, so a click changes only
    // the mark of the item chosen. MIStretchMenuClick runs at each opening.
    QMenu *stretch = sub(image, "MIStretch", QStringLiteral("&Stretch"));
    connect(stretch, &QMenu::aboutToShow, this, [logic] { logic->MIStretchMenuClick(); });
    for (const auto &[name, caption, mode] : std::initializer_list<std::tuple<const char *, QString, TStretch>>{
             {"MINormal", QStringLiteral("&Normal"), stNormal},
             {"MIFilled", QStringLiteral("&Filled"), stFill},
             {"MIProportional", QStringLiteral("&Proportional"), stProportional},
         }) {
        const TStretch st = mode;
        command(stretch, name, caption, QString(), [logic, st] {
            logic->SetStretch(logic->TheCurrentComponent, st);
        })->setCheckable(true);
    }
    // Unlike the three modes above, this item is an action and not a state, so it has no mark.
    command(stretch, "MISwitchStretch", QStringLiteral("Switch"), QString(), [logic] { logic->MISwitchStretchClick(); });
    command(image, "MIZoom", QStringLiteral("&Zoom and trim"), QString(), [logic] { logic->ZoomMode(); });
    command(image, "MIUnzoom", QStringLiteral("&Unzoom"), QString(), [logic] { logic->MIUnzoomClick(); });
    command(image, "MIZoomOptions", QStringLiteral("Process"), QString(), [logic] { logic->MIZoomOptionsClick(); });
    for (const auto &[name, caption] : std::initializer_list<std::pair<const char *, QString>>{
             {"MIImport", QStringLiteral("&Import file")},
             {"MIDownloadFile", QStringLiteral("Download file")},
             {"MIWebSearch", QStringLiteral("&Web search")},
             {"MILinkExternal", QStringLiteral("External file")},
             {"MIInsertOLE", QStringLiteral("Insert OLE object")},
             {"MIOLEProperties", QStringLiteral("OLE properties")},
         })
        menuItem(m, name, caption);
    QMenu *media = sub(m, "MISoundVideo", QStringLiteral("&Sound and video"));
    connect(media, &QMenu::aboutToShow, this, [logic] { logic->MISoundMenuClick(); });
    // The rows pair an item with the panel it selects. The items are checkable but independent of
    // each other; MISoundMenuClick runs before the menu shows them.
    for (const auto &[name, caption, panel] : std::initializer_list<std::tuple<const char *, QString, TPlayerPanel>>{
             {"MINoPanel", QStringLiteral("&None"), plNone},
             {"MIButtonsPanel", QStringLiteral("&Extractor"), plExtract},
             {"MISliderPanel", QStringLiteral("&Slider"), plSlider},
             {"MIRecorderPanel", QStringLiteral("&Recorder"), plRecorder},
         }) {
        const TPlayerPanel p = panel;
        command(media, name, caption, QString(), [logic, p] {
            logic->SetPlayerPanel(logic->TheCurrentComponent, p);
        })->setCheckable(true);
    }
    media->addSeparator();
    command(media, "MIContinuousPlay", QStringLiteral("Continuous"), QString(), [logic] {
        logic->MIContinuousPlayClick();
    })->setCheckable(true);
    command(media, "MIFullScreen", QStringLiteral("Full screen"), QString(), [logic] {
        logic->MIFullScreenClick();
    })->setCheckable(true);
    // The item is complete with its handler but starts hidden; as an action with a name it can
    // still be found and shown.
    command(media, "MIFrames", QStringLiteral("&Frames"), QString(), [logic] { logic->MIFramesClick(); })
        ->setVisible(false);
    command(m, "MIPlayAt", QStringLiteral("Play at"), QString(), [logic] { logic->MIPlayAtClick(); });
    menuItem(m, "MILinkMember", QStringLiteral("&Registry member"));
    menuItem(m, "MIRenameMember", QStringLiteral("Rename"));
    command(m, "MILinkImage", QStringLiteral("Registry image"), QString(), [logic] { logic->MILinkImageClick(); });
    command(m, "MICompColor", QStringLiteral("&Color"), QString(), [logic] { logic->SetCurrentColor(); });
    QAction *defaultColor = command(m, "MIDefaultColor", QStringLiteral("Default color"), QString(),
                                    [logic] { logic->MIDefaultColorClick(); });
    defaultColor->setCheckable(true);
    QMenu *shape = sub(m, "MIShape", QStringLiteral("Shape"));
    for (const auto &[name, caption, style] : std::initializer_list<std::tuple<const char *, QString, TBrushStyle>>{
             {"Solid2", QStringLiteral("&Solid"), bsSolid},
             {"Cross1", QStringLiteral("&Cross"), bsDiagCross},
             {"Horizontal1", QStringLiteral("&Horizontal"), bsHorizontal},
             {"Vertical1", QStringLiteral("&Vertical"), bsVertical},
             {"Clear1", QStringLiteral("Clea&r"), bsClear},
         }) {
        const TBrushStyle s = style;
        command(shape, name, caption, QString(), [logic, s] { logic->SetShapeBrush(logic->TheCurrentComponent, s); });
    }
    menuItem(m, "MIScript", QStringLiteral("&Script"));
    // Only Stop is added here. buildFileCommands finds this submenu by name and puts Play in
    // front.
    QMenu *button = sub(m, "MIButtonText", QStringLiteral("&Button text"));
    menuItem(button, "MIStopText", QStringLiteral("&Stop"));
    {
        QAction *mct = menuItem(m, "MIMCT", QStringLiteral("MC&T (None)"));
        auto *marks = new QMenu(this);
        // The form owns this submenu, since setMenu leaves the ownership where it is.
        marks->setObjectName(QStringLiteral("MIMCTMenu"));
        mct->setMenu(marks);
        // The order of the rows must match the numeric values of TMCT, because the handler below
        // ticks the item whose position equals the mark.
        for (const auto &[name, caption, mark] : std::initializer_list<std::tuple<const char *, QString, TMCT>>{
                 {"MITestNone", QStringLiteral("&None"), mctNone},
                 {"MITestWrong", QStringLiteral("&Wrong"), mctWrong},
                 {"MITestCorrect", QStringLiteral("&Correct"), mctCorrect},
             }) {
            const TMCT value = mark;
            QAction *a = command(marks, name, caption, QString(),
                                 [logic, value] { logic->SetMCT(logic->TheCurrentComponent, value); });
            a->setCheckable(true);
        }
        connect(marks, &QMenu::aboutToShow, this, [marks, logic] {
            // The mark is asked for at each opening, for the component current at that time. A
            // result of 2 ticks the third item, Correct, and clears the other two.
            const int mark = logic->GetMCT(logic->TheCurrentComponent);
            const QList<QAction *> items = marks->actions();
            for (int i = 0; i < items.size(); ++i)
                items[i]->setChecked(i == mark);
        });
    }
    QAction *answer = command(m, "MIAnswer", QStringLiteral("&Answer"), QString(), [logic] { logic->MIAnswerClick(); });
    answer->setCheckable(true);
    command(m, "MIDisplayAt", QStringLiteral("Display at"), QString(), [logic] { logic->MIDisplayAtClick(); });
    command(m, "MIPlayOnClick", QStringLiteral("P&lay None On Click"), QString(),
            [logic] { logic->MIClickPlayClick(); });
    // The paint box hands over an image, and the logic draws on it. The test of FLogic covers the
    // end of the window's life: the paint box is deleted after the logic, so a paint request in
    // between must do nothing.
    PaintBox1->OnPaint = [this](QImage &canvas) {
        if (FLogic)
            FLogic->PaintBox1Paint(canvas);
    };
}

// Connects the template items made in buildMenus, adds the template flags, and fills the
// Components submenu with the commands that add, delete, switch and arrange components.
void TElWindForm::buildEditingMenus()
{
    TElWind *logic = FLogic.get();
    // The template menu's items.
    connect(TemplateMenu, &QMenu::aboutToShow, this, [logic] { logic->SetTemplateMenu(); });
    connect(MISaveAsTemplate, &QAction::triggered, this, [logic] { logic->SaveAsTemplate(false); });
    connect(Savewithobjects1, &QAction::triggered, this, [logic] { logic->SaveAsTemplate(true); });
    connect(MISaveAsDefault, &QAction::triggered, this, [logic] { logic->SaveTemplateAsDefault(); });
    connect(MIApplyTemplate, &QAction::triggered, this, [logic] { logic->ApplyTemplate(); });
    connect(ApplyTemplateBtn, &QToolButton::clicked, this, [logic] { logic->ApplyTemplate(); });
    connect(FontBtn, &QToolButton::clicked, this, [logic] { logic->MIEditFontClick(); });
    connect(MIAddTemplate, &QAction::triggered, this, [logic] { logic->MIAddTemplateClick(); });
    // Detaching is the same call as applying a template, with template number 0, which stands for
    // none.
    connect(MIDetachTemplate, &QAction::triggered, this, [logic] { logic->NewTemplate(0, tmApply); });
    connect(MIImposeTemplate, &QAction::triggered, this, [logic] { logic->ImposeTemplate(true, true); });
    // The new state is the opposite of what the logic holds at the time of the click. Ctrl+Shift+U
    // below does the same, so the two cannot get out of step.
    connect(MISwapSourceView, &QAction::triggered, this, [logic] { logic->SetSourceView(!logic->ViewSource); });
    connect(MILoadTemplateFromFile, &QAction::triggered, this, [logic] { logic->ChooseTemplateFile(); });
    connect(MIPasteTemplate1, &QAction::triggered, this, [logic] { logic->PasteTemplateFromClipboard(); });
    command(TemplateMenu, "MISaveToFile", QStringLiteral("Save to file"), QString(), [logic] { logic->SaveTemplateFile(); });
    FlagsMenu = TemplateMenu->addMenu(QStringLiteral("Template flags"));
    FlagsMenu->setObjectName(QStringLiteral("MIFlags"));
    // The number passed by each of the four items is the bit it stands for, counted from 0. The
    // handler below reads the bits in the same order, so an item and its number must be moved
    // together.
    MIDeleteTemplateExtras = command(FlagsMenu, "MIDeleteTemplateExtras", QStringLiteral("Delete template extras"),
                                 QString(), [logic] { logic->ToggleExtrasFlag(0); });
    MISkipSourceExtras = command(FlagsMenu, "MISkipSourceExtras", QStringLiteral("Skip source extras"), QString(),
                             [logic] { logic->ToggleExtrasFlag(1); });
    MICheckSourceExtras = command(FlagsMenu, "MICheckSourceExtras", QStringLiteral("Check source"), QString(),
                              [logic] { logic->ToggleExtrasFlag(2); });
    MICheckTemplateExtras = command(FlagsMenu, "MICheckTemplateExtras", QStringLiteral("Check template"), QString(),
                                [logic] { logic->ToggleExtrasFlag(3); });
    connect(FlagsMenu, &QMenu::aboutToShow, this, [this, logic] {
        // Without element data all four flags count as cleared.
        const int extras = logic->ComponentData ? logic->ComponentData->ElementParameters.Extras() : 0;
        int bit = 0;
        for (QAction *a : {MIDeleteTemplateExtras, MISkipSourceExtras, MICheckSourceExtras, MICheckTemplateExtras}) {
            // The item has to be checkable before the mark is set, since an action that is not
            // checkable shows none.
            a->setCheckable(true);
            // The shift is done before the mask, and the bit number goes up by one for each item.
            // With Extras at 5, binary 0101, the bits 0 and 2 are set, so Delete template extras
            // and Check source are ticked and the other two are not.
            a->setChecked(extras >> bit++ & 1);
        }
    });
    FKeys->AddKey(QKeySequence(QStringLiteral("Ctrl+Shift+M")), [logic] { logic->ApplyTemplate(); });
    FKeys->AddKey(QKeySequence(QStringLiteral("Ctrl+Shift+U")), [logic] { logic->SetSourceView(!logic->ViewSource); });
    // The second function goes to the dispatcher along with the command and tells whether the
    // element uses a template; 0 means that it uses none.
    FKeys->AddKey(
        QKeySequence(QStringLiteral("Ctrl+Shift+F2")), [logic] { logic->ImposeTemplate(true, true); },
        [logic] { return logic->TemplateUsed() != 0; });

    // Adding, deleting and arranging components.
    connect(MIDeleteComponents, &QAction::triggered, this, [logic] { logic->MIDeleteComponentsClick(); });
    // The five add commands share one method and state; they differ in the component type and in
    // the last number. stDrag is the state that the Dragging items set too.
    command(LayoutMenu, "MIAddHTMLComponent", QStringLiteral("Add HTML text"), QString(),
        [logic] { logic->AddComponentExt(ctHTM, stDrag, ctTile, 0.6); });
    command(LayoutMenu, "MIAddTextComponent", QStringLiteral("Add plain text"), QString(),
        [logic] { logic->AddComponentExt(ctText, stDrag, ctTile, 0.6); });
    command(LayoutMenu, "MIAddImage", QStringLiteral("Add image"), QString(),
        [logic] { logic->AddComponentExt(ctImage, stDrag, ctTile, 0.4); });
    command(LayoutMenu, "MIAddSound", QStringLiteral("Add sound"), QString(),
        [logic] { logic->AddComponentExt(ctSound, stDrag, ctTile, 0.2); });
    command(LayoutMenu, "MIAddVideo", QStringLiteral("Add video"), QString(),
        [logic] { logic->AddComponentExt(ctVideo, stDrag, ctTile, 0.5); });
    // Because command registers the shortcut, Ctrl+Del works without opening the menu. The same
    // holds for the other items here that have a key.
    command(LayoutMenu, "MIDeleteComponent", QStringLiteral("&Delete component"), QStringLiteral("Ctrl+Del"),
        [logic] { logic->MIDeleteComponentClick(); });
    command(LayoutMenu, "MISwap", QStringLiteral("&Swap Q&&A"), QStringLiteral("Ctrl+Shift+S"),
        [logic] { logic->SwapQuestionAnswer(); });
    LayoutMenu->addSeparator();
    command(LayoutMenu, "Tab1", QStringLiteral("&Next component"), QStringLiteral("Ctrl+T"),
        [logic] { logic->SelectNextComponent(); });
    command(LayoutMenu, "ShiftTab1", QStringLiteral("&Previous component"), QString(),
        [logic] { logic->SelectPreviousComponent(); });
    // There are two groups of mode commands. This one sets the state of the whole element, while
    // the items from Presentation mode to Dragging mode set that of the current component only.
    command(LayoutMenu, "MIEditingmode", QStringLiteral("Editing"), QString(),
        [logic] { logic->SetElementState(stEdit); });
    command(LayoutMenu, "MIDraggingmode", QStringLiteral("Dragging"), QString(),
        [logic] { logic->SetElementState(stDrag); });
    // Leaving the editing or dragging mode is done by the same method as the Esc key, not by
    // setting a state.
    command(LayoutMenu, "MIPresentationmode", QStringLiteral("Presentation"), QString(), [logic] { logic->Escape(); });
    command(LayoutMenu, "MISwitchMode", QStringLiteral("Switch mode"), QStringLiteral("Ctrl+E"),
        [logic] { logic->MISwitchModeClick(); });
    command(LayoutMenu, "MIPresentItem", QStringLiteral("Presentation mode"), QString(),
        [logic] { logic->SetCurrentComponentState(stDisplay); });
    command(LayoutMenu, "MIEditItem", QStringLiteral("Editing mode"), QString(),
        [logic] { logic->SetCurrentComponentState(stEdit); });
    command(LayoutMenu, "MIDragItem", QStringLiteral("Dragging mode"), QString(),
        [logic] { logic->SetCurrentComponentState(stDrag); });
    LayoutMenu->addSeparator();
    command(LayoutMenu, "MISendToBack", QStringLiteral("&Send to back"), QString(), [logic] { logic->MISendToBackClick(); });
    command(LayoutMenu, "MIFitComponentSize", QStringLiteral("Fit sizes"), QString(),
        [logic] { logic->MIFitComponentSizeClick(); });
    command(LayoutMenu, "MITileComponents", QStringLiteral("&Tile components"), QStringLiteral("Shift+Alt+T"),
        [logic] { logic->MITileComponentsClick(); });
    command(LayoutMenu, "MIAlignment", QStringLiteral("&Alignment and size"), QString(),
        [logic] { logic->AlignmentAndSizeClick(); });
    command(LayoutMenu, "DragUp", QStringLiteral("Move up"), QString(), [logic] { logic->Nudge(growUp); });
    command(LayoutMenu, "DragDown", QStringLiteral("Move down"), QString(), [logic] { logic->Nudge(growDown); });
    command(LayoutMenu, "DragLeft", QStringLiteral("Move left"), QString(), [logic] { logic->Nudge(growLeft); });
    command(LayoutMenu, "DragRight", QStringLiteral("Move right"), QString(), [logic] { logic->Nudge(growRight); });
    // The handler turns round the state held by the logic and ignores the item's mark, which Qt
    // has already flipped by the time the handler runs.
    connect(MIScaled, &QAction::triggered, this, [logic] { logic->SetScaleable(!logic->IsScaleable()); });
    connect(MIAutoPlay, &QAction::triggered, this, [logic] { logic->MIAutoPlayClick(); });
    connect(MIRepleatAutoPlay, &QAction::triggered, this, [logic] { logic->MIRepleatAutoPlayClick(); });
}

// Connects the items that buildComponentMenu left bare, gives some of them keys, and adds the
// link, file, conversion and picture commands. It depends on buildTextMenus for MIPlainText,
// MIParseHTML and MIConvert, and on buildComponentMenu for everything it looks up by name.
void TElWindForm::buildFileCommands()
{
    TElWind *logic = FLogic.get();
    // The component menu's registry, link, file and program items.
    auto wire = [this](const char *name, std::function<void()> handler) {
        // A name that is not found is passed over without a message, so a misspelt name leaves the
        // item visible but without effect.
        if (QAction *a = ComponentMenu->findChild<QAction *>(QLatin1String(name)))
            connect(a, &QAction::triggered, this, std::move(handler));
    };
    wire("MIDeleteLink", [logic] { logic->MIDeleteLinkClick(); });
    wire("MIViewSource", [logic] { logic->MIViewSourceClick(); });
    wire("MIFilter", [logic] { logic->MIFilterClick(); });
    wire("MIDeleteFile", [logic] { logic->MIDeleteFileClick(); });
    wire("MIImport", [logic] { logic->MIImportClick(); });
    wire("MILinkExternal", [logic] { logic->MILinkExternalClick(); });
    wire("MIInsertOLE", [logic] { logic->MIInsertOLEClick(); });
    wire("MIOLEProperties", [logic] { logic->MIOLEPropertiesClick(); });
    wire("MILinkMember", [logic] { logic->MILinkMemberClick(); });
    wire("MIRenameMember", [logic] { logic->MIRenameMemberClick(); });
    wire("MIScript", [logic] { logic->EditScript(logic->TheCurrentComponent); });
    wire("MIStopText", [logic] { logic->MIStopButtonTextClick(); });
    wire("MIHyperlink", [logic] { logic->MIHyperlinkClick(); });
    wire("MIOpenHyperlinks", [logic] { logic->MIOpenHyperlinksClick(); });
    // The component menu's keys work while the menu is closed, on the
    // current component.
    for (const auto &[name, key] : std::initializer_list<std::pair<const char *, const char *>>{
             {"MILinkMember", "Ctrl+Shift+K"},
             {"MIRenameMember", "Alt+R"},
             {"MIImport", "Ctrl+Q"},
             {"MIViewSource", "Ctrl+Shift+F6"},
             {"MIWebSearch", "Ctrl+F3"},
         })
        if (QAction *a = ComponentMenu->findChild<QAction *>(QLatin1String(name))) {
            // Setting the shortcut makes the menu show the key; AddAction makes it known to the
            // dispatcher. The component menu as a whole is not handed over, so both steps are
            // needed for each key.
            a->setShortcut(QKeySequence(QLatin1String(key)));
            FKeys->AddAction(a);
        }
    if (QMenu *button = ComponentMenu->findChild<QMenu *>(QStringLiteral("MIButtonTextMenu"))) {
        QAction *play = menuItem(button, "MIPlayButtonText", QStringLiteral("&Play"));
        // menuItem has put Play at the end, and inserting an action that the menu already holds
        // moves it. From Stop, Play the order becomes Play, Stop. value(0) gives null for an empty
        // list, where Qt would simply append.
        button->insertAction(button->actions().value(0), play);
        connect(play, &QAction::triggered, this, [logic] { logic->MIPlayButtonTextClick(); });
    }
    // The Links item exists as a plain entry up to here; with this menu set it becomes a submenu.
    if (QAction *links = ComponentMenu->findChild<QAction *>(QStringLiteral("MILinks"))) {
        auto *m = new QMenu(this);
        m->setObjectName(QStringLiteral("MILinksMenu"));
        // The menu belongs to the form, as the action does not take it over.
        links->setMenu(m);
        command(m, "MIInsertElementLink", QStringLiteral("&Element"), QString(),
                [logic] { logic->MIInsertElementLinkClick(); });
        command(m, "MILinkTextToElementNo", QStringLiteral("E&lement number"), QString(),
                [logic] { logic->MILinkTextToElementNoClick(); });
        command(m, "MILinkToTextRegistry", QStringLiteral("Text registry"), QString(),
                [logic] { logic->MILinkToTextRegistryClick(); });
        command(m, "MIInsertRegistryScriptLink", QStringLiteral("Registry script"), QString(),
                [logic] { logic->MIInsertRegistryScriptLinkClick(); });
        command(m, "LinkToHTMLFile", QStringLiteral("HTML file"), QString(), [logic] { logic->LinkToHTMLFileClick(); });
        command(m, "MILinkToURL", QStringLiteral("Web address"), QString(), [logic] { logic->MILinkToURLClick(); });
    }
    // From here on the commands are appended, so they stand below the items that
    // buildComponentMenu added.
    QMenu *m = ComponentMenu;
    command(m, "MIDeleteHyperlink", QStringLiteral("Delete hyperlink"), QString(),
            [logic] { logic->MIDeleteHyperlinkClick(); });
    command(m, "MIHyperlinkNumber", QStringLiteral("Hyperlink &number"), QString(),
            [logic] { logic->MILinkComponentToElementClick(); });
    QMenu *files = m->addMenu(QStringLiteral("&File"));
    files->setObjectName(QStringLiteral("MIFileMenu"));
    command(files, "MIViewFile", QStringLiteral("&View file"), QStringLiteral("F9"), [logic] { logic->MIViewFileClick(); });
    command(files, "MIEditFile", QStringLiteral("Edit file"), QStringLiteral("Ctrl+F9"),
            [logic] { logic->MIEditFileClick(); });
    command(files, "MICopyPath", QStringLiteral("Copy path"), QString(), [logic] { logic->MICopyPathClick(); });
    command(files, "MISaveFile", QStringLiteral("&Save file"), QString(), [logic] { logic->MISaveFileClick(); });
    // A separator is an action too. The name makes it possible to find it and treat it together
    // with the player version item that follows.
    QAction *versionLine = files->addSeparator();
    versionLine->setObjectName(QStringLiteral("N_YTPlayerVersion"));
    command(files, "MIYTPlayerVersion", QStringLiteral("Player version"), QString(),
            [logic] { logic->MIYTPlayerVersionClick(); });
    // Runs at each opening, so the file items can follow the component that is current at that
    // moment.
    connect(files, &QMenu::aboutToShow, this, [logic] { logic->FilesPopup(); });
    connect(EditFileBtn, &QToolButton::clicked, this, [logic] { logic->MIEditFileClick(); });
    connect(PlainTextBtn, &QToolButton::clicked, this, [logic] { logic->PlainTextBtnClick(); });

    // The text conversions.
    connect(MIPlainText, &QAction::triggered, this, [logic] { logic->MIPlainTextClick(); });
    connect(MIParseHTML, &QAction::triggered, this, [logic] { logic->MIParseHTMLClick(); });
    auto *convert = new QMenu(this);
    convert->setObjectName(QStringLiteral("MIConvertMenu"));
    MIConvert->setMenu(convert);
    command(convert, "MIFilterText", QStringLiteral("Filter"), QString(), [logic] { logic->MIFilterClick(); });
    command(convert, "MIPlainText2", QStringLiteral("Plain text"), QString(), [logic] { logic->MIPlainTextClick(); });
    command(convert, "MIParseHTML2", QStringLiteral("Parse HTML"), QString(), [logic] { logic->MIParseHTMLClick(); });
    command(convert, "MICleanleadHTML", QStringLiteral("Clean lead HTML"), QString(),
            [logic] { logic->MICleanleadHTMLClick(); });

    // The picture files of image components.
    if (QMenu *image = ComponentMenu->findChild<QMenu *>(QStringLiteral("MIImageMenu"))) {
        command(image, "MICrop", QStringLiteral("&Crop"), QString(),
                [logic] { logic->CropImage(logic->TheCurrentComponent); });
        command(image, "MIClone", QStringLiteral("C&lone"), QString(),
                [logic] { logic->CloneImage(QStringLiteral("cloned"), 0); });
        command(image, "MIScaleImage", QStringLiteral("&Scale"), QString(), [logic] { logic->MIScaleImageClick(); });
        command(image, "MICompressImage", QStringLiteral("Com&press"), QString(),
                [logic] { logic->MICompressImageClick(); });
        command(image, "MICompressImages", QStringLiteral("Compress images"), QString(),
                [logic] { logic->MICompressImagesClick(); });
        // The numbers are format codes for ConvertImage, not positions in the list: PNG is 5
        // although it is the fourth row. Do not renumber them when a row is added or moved.
        for (const auto &[name, caption, format] : std::initializer_list<std::tuple<const char *, QString, int>>{
                 {"MIConvertBMP", QStringLiteral("Convert to &BMP"), 0},
                 {"MIConvertGIF", QStringLiteral("Convert to &GIF"), 1},
                 {"MIConvertJPEG", QStringLiteral("Convert to &JPEG"), 2},
                 {"MIConvertPNG", QStringLiteral("Convert to &PNG"), 5},
             }) {
            const int f = format;
            command(image, name, caption, QString(),
                    [logic, f] { logic->ConvertImage(logic->TheCurrentComponent, f, true); });
        }
        command(image, "MIFitPictureSize", QStringLiteral("Fit size"), QString(),
                [logic] { logic->MIFitPictureSizeClick(); });
        command(image, "MIFitAllPictures", QStringLiteral("Fit pictures"), QString(),
                [logic] { logic->MIFitAllPicturesClick(); });
    }
    // The timer was created in the constructor, before the logic. Its timeout is delivered by the
    // event loop, so connecting it this late in the construction is early enough.
    connect(ScriptTimer, &QTimer::timeout, this, [logic] { logic->ScriptTimerTimer(); });
}
