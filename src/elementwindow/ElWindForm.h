#pragma once
// The widget of the element window: the navigation bar, the component area
// with its paint box, the Learn, Add new and Cancel buttons, the grade panel
// and the learn panel, the element menu and the window's timers. Every
// control carries its name as its object name; every click, key and posted
// message goes to the window's logic (TElWind).
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabBar;
class QTimer;
class QToolButton;
class TElWind;
class TKeyDispatcher;
class TPaintBox;

class TElWindForm : public QMainWindow {
    Q_OBJECT
public:
    // The logic of a form; a maker gives a window of a kind derived from the
    // element window (the template window).
    using TLogicMaker = std::function<std::unique_ptr<TElWind>(TElWindForm *form)>;
    explicit TElWindForm(QWidget *parent = nullptr, bool templateViewer = false, const TLogicMaker &maker = {});
    ~TElWindForm() override;

    TElWind &Logic() const { return *FLogic; }
    TKeyDispatcher *Keys() const { return FKeys; }

    // ---- Navigation bar ----
    QWidget *NavBar;
    QToolButton *PickCollection, *ContentsBtn, *SearchBtn, *BackBtn, *ForwardBtn, *HistoryBtn, *HomeB, *PElementB,
        *ParentB, *NElementB, *EndB, *FindBtn, *ReplaceBtn, *ReferenceBtn, *ToolsBtn, *MailBtn, *CommanderBtn,
        *LayoutsBtn, *HelpBtn, *LinkConceptBtn, *DefaultConceptBtn;
    QLineEdit *ConceptEdit;
    QLabel *CaptionPanel;

    // ---- Component area ----
    // The scroll box; its widget holds the paint box and every component.
    QScrollArea *ScrollBox1;
    QWidget *ComponentArea;
    TPaintBox *PaintBox1;

    // ---- Bottom ----
    QPushButton *Learn, *AddNew, *CancelShowAnswer;
    QWidget *GradePanel;
    QPushButton *Great, *Good, *Pass, *Fail, *Bad, *CancelGrade;
    QWidget *LearnPanel;
    QWidget *LearnBar;
    QTabBar *LearnbarTabs;
    QToolButton *Stop, *AddNoteBtn, *PasteArticleBtn, *ExtractButton, *ClozeButton, *PriorityBtn,
        *ForceRepetitionBtn, *NextRepDate, *Done, *ApplyTemplateBtn, *FontBtn, *PlainTextBtn, *EditBtn, *DuplicateBtn,
        *CopyBtn, *PasteBtn, *ImportBtn, *EditFileBtn, *LearnBarHelp;
    QLabel *PriorityPercent, *PriorityPosition, *IntervalLabel, *RepsLabel, *NextRepLabel, *RLabel, *SLabel;

    // ---- Menus ----
    QMenu *ElementMenu;
    QMenu *LayoutsMenu = nullptr;
    // The texts to edit, the alarm, the copy commands of the Copy and Paste
    // buttons, and the statistics of the shown element (ElWindCommandMenus.cpp).
    QMenu *EditMenu = nullptr, *AlarmMenu = nullptr, *CopyMenu = nullptr, *StatisticsMenu = nullptr;
    QMenu *GoToMenu;
    QMenu *TypeMenu;
    QMenu *LearningMenu;
    // The Schedule pop-up of ForceRepetitionBtn and NextRepDate.
    QMenu *ScheduleMenu = nullptr;
    // The pop-ups of the Priority, Done and Duplicate buttons: the commands
    // of the window's menus that concern priority, deleting and copying the
    // element (ElWindCommandMenus.cpp).
    QMenu *PriorityMenu = nullptr, *DelMenu = nullptr, *DupMenu = nullptr;
    // Incremental reading: extracts, clozes, split, read-points.
    QMenu *ReadingMenu = nullptr;
    // The clipboard commands and the text options of the current component;
    // both are set up as they open.
    QMenu *ClipboardMenu = nullptr;
    QAction *MIUndo, *MICut, *MICopy, *MIComponentPaste, *MIDeleteContent, *MISelectAll, *MICopyTranscription;
    QMenu *TextsMenu = nullptr;
    QMenu *AlignmentMenu = nullptr;
    QAction *MINewFont, *MIEditFont, *MITransparent, *MIReadOnly, *MILeft, *MICenter, *MIRight, *MICaseSensitive,
        *MIPlainText, *MIParseHTML, *MIStyle, *MIPasteHTML, *MIConvert;
    QAction *FirstElement1, *LastElement1, *MIParentElement, *MINextElement, *MIPreviousElement, *MINextSibling,
        *MIPreviousSibling, *Back1, *Forward1, *MIGoToElement, *MIDeleteElement, *MIDeleteComponents, *MIScaled,
        *MIAutoPlay, *MIRepleatAutoPlay, *MIItem, *MITopic, *MIConcept, *MITask, *MILearning, *MIEdit, *MIBackground, *MIComponents,
        *MIReference, *MIEmail, *MIOpenInNewWindow, *MIMailQA = nullptr, *MIMailTexts = nullptr,
        *MIDeleteBackground = nullptr;
    QMenu *EmailMenu = nullptr, *BackgroundMenu = nullptr, *ArrangementMenu = nullptr;
    // The Import button's menu (ElWindImportMenu.cpp).
    QMenu *ImportMenu = nullptr;
    // The template commands.
    QMenu *TemplateMenu;
    QAction *MISaveAsTemplate, *MISaveAsDefault, *Savewithobjects1, *MIApplyTemplate, *MIDetachTemplate,
        *MIImposeTemplate, *MIAddTemplate, *MISwapSourceView, *MILoadTemplateFromFile, *MIPasteTemplate1;

    // The component commands: adding, deleting, layout and selection.
    QMenu *LayoutMenu = nullptr;
    QMenu *FlagsMenu = nullptr;
    QAction *MIDeleteTemplateExtras = nullptr, *MISkipSourceExtras = nullptr, *MICheckSourceExtras = nullptr,
            *MICheckTemplateExtras = nullptr;

    // The commands of the current component, set up as it opens.
    QMenu *ComponentMenu = nullptr;
    QAction *MIElColor = nullptr, *MIComponentMenu = nullptr;

    // ---- Timers ----
    QTimer *AutoplayTimer, *UntranslateTimer, *ScriptTimer;

    // Fills the element menu's checks and enabled items (ElementMenuPopup).
    void ElementMenuPopup();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildNavBar();
    void buildBottom();
    void buildMenus();
    void buildEmailAndBackgroundMenus();
    void buildImportMenu();
    // The navigation and learn bars' own commands and the menus above.
    void buildCommandMenus();
    void buildLearnBarPopups();
    void buildConversionAndConceptMenus();
    void buildLearningMenu();
    void buildReadingMenu();
    void buildTextMenus();
    void buildEditingMenus();
    void buildComponentMenu();
    // The registry, link, file, script and picture commands.
    void buildFileCommands();
    // A named menu item running the handler; its shortcut, when it has one,
    // registered with the window's key dispatcher.
    QAction *command(QMenu *menu, const char *name, const QString &caption, const QString &shortcut,
                     std::function<void()> handler);
    std::unique_ptr<TElWind> FLogic;
    TKeyDispatcher *FKeys;
};
