// Every command a user can reach has its work. The program is started with
// its real windows on a small collection (WalkFixture.h).
//
// The first walk goes through the commands of every window at every user
// level: the main window, the element window, the knowledge tree, an element
// browser, each registry window, the task manager, the plan, the sleep,
// statistics, analysis and element data windows, the template window, the
// leech manager, the concept box and the options, with the menus that pop up
// on them (the HTML text's right-click menu, the component menu, the process
// menus). A shown entry or button that has neither a handler nor a submenu
// fails the walk, unless the list of entries without a command names it with
// its reason.
//
// The second walk (CommandWalkTest.cpp) gives every shown, enabled command of
// those windows and more once and sees what it changed.
#include "WalkFixture.h"

namespace {

using MenuWalk = WalkFixture;

TEST_F(MenuWalk, EveryShownEntryAndButtonHasItsWork)
{
    TWalkPresenter presenter;
    TWalkGuard guard;
    TCommandFinder finder;
    QSet<QString> unwired;
    QStringList missing;
    int leaves = 0;
    const auto walk = [&](const QString &name, QWidget *window, const TWalkedWindow *walked) {
        finder.Reset();
        // The menus that pop up on the window: each gesture shows one.
        if (walked)
            for (const auto &[popup, gesture] : walked->Popups) {
                guard.CloseMenus = false;
                const int shown = guard.MenusShown;
                gesture(window);
                Settle();
                QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (guard.MenusShown == shown || !menu)
                    missing << name + u'/' + popup + QStringLiteral(": no menu popped up");
                else
                    for (const TCommand &c : finder.MenuCommands(name + u'/' + popup, menu)) {
                        ++leaves;
                        if (!c.Handled)
                            unwired.insert(c.Path);
                    }
                while (QWidget *open = QApplication::activePopupWidget())
                    open->hide();
                guard.CloseMenus = true;
            }
        for (const TCommand &c : finder.Commands(name, window)) {
            ++leaves;
            if (!c.Handled)
                unwired.insert(c.Path);
        }
    };
    for (const int level : {levBeginner, levBasic, levMiddle, levProfessional}) {
        Main()->SetLevel(level);
        ASSERT_EQ(QuorvalenLevel(), level);
        QList<TWalkedWindow> windows = Windows();
        windows << RegistryWindows();
        for (const TWalkedWindow &walked : windows) {
            const bool shown = WithWindow(presenter, walked, [&](QWidget *window) { walk(walked.Name, window, &walked); });
            if (!shown)
                missing << QStringLiteral("%1 at level %2").arg(walked.Name).arg(level);
            Main()->CloseRegForms();
            Main()->CloseBrowsers();
            for (const QPointer<QWidget> &w : HeldVisibleWindows())
                if (w && w != Form() && w != Main() && !w->inherits("TStatBar") && !w->inherits("TBack"))
                    w->close();
            Settle();
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
    EXPECT_TRUE(guard.OwnLoops.isEmpty()) << guard.OwnLoops.join(u'\n').toStdString();
    // The walk reached the commands of every window.
    EXPECT_GT(leaves, 2000);

    QStringList failures;
    for (const QString &entry : unwired)
        if (!NoCommand.count(entry))
            failures << entry;
    for (const auto &[entry, why] : NoCommand)
        if (!unwired.contains(entry))
            failures << entry + QStringLiteral(" has a handler now: take it off the no-command list");
    failures.sort();
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " entries:\n" << failures.join(u'\n').toStdString();
}
} // namespace

// ---- The second walk: every shown command does something ----

// What the template window's commands of an element do there.
const char *const NoElement = "the template window shows a template and no element: a command on an element does nothing";

// Commands that change nothing a user could see in the walk's state, by
// design.
const std::map<QString, const char *> NoEffect = {
    // The browser holds the three items and the article; their titles are
    // their dates with their numbers, and each has at most one repetition.
    {"Browser/PopupMenu1/Sort/ByLastRep",
     "with at most one repetition each, the last repetitions order the rows as the first ones just did"},
    {"Browser/PopupMenu1/Sort/Other/ByType",
     "the titles just ordered the rows by number, the three items before the article: the order by type"},
    {"Browser/PopupMenu1/Sort/Other/ByUFactor",
     "the elements' U-Factors are all equal, so the rows keep the order of the sort before"},
    {"Browser/PopupMenu1/Search/FindNext", "nothing has been searched for: the walk declined every find box"},
    {"Browser/PopupMenu1/Search/FindCurrent",
     "the element of the element window is the browser's current row already"},
    {"Browser/Speedbar/FindCurrentBtn", "the element of the element window is the browser's current row already"},
    // The element window's commands are given on the article, its text
    // edited and a word of it selected.
    {"ElementWindow/ElementMenu/Go to/Forward1",
     "the article is shown again before each command, which leaves no element to go forward to"},
    {"ElementWindow/NavBar/ForwardBtn",
     "the article is shown again before each command, which leaves no element to go forward to"},
    {"ElementWindow/LayoutsMenu/MIApplydefaultlayout", "the windows stand where the default layout puts them already"},
    {"ElementWindow/MIWindow/MILayout/MIDefaultLayout", "the windows stand where the default layout puts them already"},
    {"ElementWindow/ComponentMenu/MIDefaultFont", "the article's text has no font of its own: it shows the default one"},
    {"ElementWindow/ComponentMenu/MIDeleteHyperlink", "the article's text has no hyperlink to delete"},
    {"ElementWindow/ComponentMenu/MIMCT/MITestNone", "the article's text is in no test: None is its setting already"},
    {"ElementWindow/ElementMenu/Clipboard/MIUndo",
     "the commands changed the text by setting it anew, nothing was typed: the editor has nothing to undo"},
    {"ElementWindow/ElementMenu/MIAlarm/Cancelalarm1", "no alarm is set: there is none to cancel"},
    {"ElementWindow/ElementMenu/MIBackground/Arrangement/MITile",
     "the article has no background picture, arranged as tiles already"},
    {"ElementWindow/ElementMenu/MIBackground/MIDesktopPicture",
     "the current component is the article's text, not a picture"},
    {"ElementWindow/ElementMenu/MIComponents/DragDown",
     "the moves move the components being dragged; the article's text is edited, none is dragged"},
    {"ElementWindow/ElementMenu/MIComponents/DragLeft",
     "the moves move the components being dragged; the article's text is edited, none is dragged"},
    {"ElementWindow/ElementMenu/MIComponents/DragRight",
     "the moves move the components being dragged; the article's text is edited, none is dragged"},
    {"ElementWindow/ElementMenu/MIComponents/DragUp",
     "the moves move the components being dragged; the article's text is edited, none is dragged"},
    {"ElementWindow/ElementMenu/MIEdit/MIEditFirstQuestion",
     "the article's text is its first question, edited and current already"},
    {"ElementWindow/MIEdit/MIEditText/MIEditFirstQ",
     "the article's text is its first question, edited and current already"},
    {"ElementWindow/ElementMenu/MIEdit/MIEditFirstAnswer", "the article has no answer"},
    {"ElementWindow/ElementMenu/MILearning/MIUndoRepetition",
     "the article was repeated today: Later today, given before, only says it was reviewed already, and no "
     "repetition is left to undo"},
    // The step of the priority reports the article's priority and place on
    // the status bar. Increase shows there what Add to subset left, the hint
    // of the statistics window's Calendar entry under the pointer; Decrease
    // shows what Increase showed.
    {"ElementWindow/ElementMenu/MILearning/MIDecreasePriority",
     "a step of a tenth of a percent moves the article past no other element of the short queue: its place, "
     "and so the priority shown, stay"},
    {"ElementWindow/ElementMenu/MIReference/MIDownload",
     "the article is no video page: there are no references to download"},
    {"ElementWindow/ElementMenu/MIRepleatAutoPlay", "the article has no sound or video to play"},
    {"ElementWindow/ElementMenu/Reading/Read-points/MISetReadPoint",
     "Remember extract, given before from the reading menu, moved the read-point to the end of its extract, and "
     "the article shown again selects its read-point: the read-point is the selection already"},
    {"ElementWindow/ElementMenu/Reading/Read-points/MIGoToReadPoint",
     "the read-point is the selected word, set by the entry before: going there selects what is selected"},
    {"ElementWindow/ElementMenu/Text/Conversions/MITranscription",
     "the phonetic registry is empty: no word of the article has a transcription"},
    {"ElementWindow/ElementMenu/Text/Conversions/MITranslateTexts",
     "the article has no plain text to translate (its text is HTML)"},
    {"ElementWindow/MIEdit/MIMenus/MIBrowserMenu",
     "no element browser is open: the walk closes what each command opened"},
    {"ElementWindow/MIEdit/MIMenus/MIRegistryMenu",
     "no registry window is open: the walk closes what each command opened"},
    {"ElementWindow/MISearch/MIAncestors", "the ancestors window shows the article's ancestors already"},
    // The template window shows the template made of the article, its text
    // edited with a word selected. It shows a template, never an element:
    // the commands of an element do nothing there.
    {"TemplateWindow/ElementMenu/Concepts/MIBrowseBranch", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MIConceptMap", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MICreateConcept", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MICreateLink", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MILinkBranch", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MILinkConcept", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MILinkElement", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MIListLinks", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MIMoveElement", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MIUnlinkConcept", NoElement},
    {"TemplateWindow/ElementMenu/Concepts/MIUnlinkElement", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIDecompose", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIDismember", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIExtractTask", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MILocateExtracts", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIQueueCloze", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIQueueExtraction", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIRememberCloze", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIRememberExtract", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIScheduleCloze", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MIScheduleExtract", NoElement},
    {"TemplateWindow/ElementMenu/Reading/MISplitArticle", NoElement},
    {"TemplateWindow/Dup/MICopyElementSource", NoElement},
    {"TemplateWindow/Dup/MIDuplicate", NoElement},
    {"TemplateWindow/Dup/MITransferElement", NoElement},
    {"TemplateWindow/ScheduleMenu/MIDismiss2", NoElement},
    {"TemplateWindow/ScheduleMenu/MIEditParamters2", NoElement},
    {"TemplateWindow/ScheduleMenu/MIForget2", NoElement},
    {"TemplateWindow/ScheduleMenu/MILaterToday2", NoElement},
    {"TemplateWindow/ScheduleMenu/MIRemember2", NoElement},
    {"TemplateWindow/ComponentMenu/MIDefaultFont",
     "the template's text has no font of its own: it shows the default one"},
    {"TemplateWindow/ComponentMenu/MIDeleteHyperlink",
     "the template's text has no hyperlink to delete"},
    {"TemplateWindow/ComponentMenu/MIMCT/MITestNone",
     "the template's text is in no test: None is its setting already"},
    {"TemplateWindow/ElementMenu/Clipboard/MIComponentPaste",
     "the clipboard holds the selected word, copied by the entry before: pasted over itself it changes nothing"},
    {"TemplateWindow/ElementMenu/Clipboard/MIUndo",
     "the commands changed the text by setting it anew, nothing was typed: the editor has nothing to undo"},
    {"TemplateWindow/ElementMenu/MIAlarm/Cancelalarm1",
     "no alarm is set: there is none to cancel"},
    {"TemplateWindow/ElementMenu/MIRepleatAutoPlay",
     "the template has no sound or video to play"},
    {"TemplateWindow/ElementMenu/Reading/Read-points/MIGoToReadPoint",
     "the read-point is the selected word, set by the entry before: going there selects what is selected"},
    {"TemplateWindow/ElementMenu/Text/Conversions/MITranscription",
     "the phonetic registry has no transcription of the template's words"},
    {"TemplateWindow/ElementMenu/Text/Conversions/MITranslateTexts",
     "the template has no plain text to translate (its text is HTML)"},
    {"KnowledgeTree/PopupMenu1/MILinkMember",
     "the element window shows the new folder, which has no component to link a member to"},
    // The tool windows. The task manager shows the collection's tasklist,
    // the only one, with no cell edited.
    {"TaskManager/PopupMenu1/MISelectTasklist",
     "the combo shows the current tasklist, the default already, and its top row is selected"},
    {"TaskManager//ViewButton",
     "the top row is selected (Set did it), and the element window shows its task's element already"},
    {"TaskManager/PopupMenu1/MISort", "no cell has been edited: the rows stand in priority order already"},
    {"TaskManager//SortButton", "no cell has been edited: the rows stand in priority order already"},
    // The analysis window opens on the Forgetting page with the curve of all
    // stabilities.
    {"Analysis/PopupMenu1/MINext",
     "the curve of all stabilities hides the difficulty row that Next steps, and does not depend on it"},
    {"Analysis/PopupMenu1/MIPrevious",
     "the curve of all stabilities hides the difficulty row that Previous steps, and does not depend on it"},
    {"Analysis/PopupMenu1/Cutoffleft1",
     "the forgetting curve comes from the memory model, not from a daily series: only series are cut"},
    {"Analysis/PopupMenu1/Cutoffright1",
     "the forgetting curve comes from the memory model, not from a daily series: only series are cut"},
    {"Analysis/PopupMenu1/Import1", "no page of daily series has been shown: there is no series to import into"},
    // The sleep window: the sleep log holds a week of nights, none selected,
    // and the learning time and Recall vs. Consolidation are the defaults.
    {"Sleep/PopupMenu1/MIDeleteBlock", "no block of the sleep log is selected: there is none to delete"},
    {"Sleep/View1/Statistic/MILearningTime", "the learning time is the statistic shown already"},
    {"Sleep/Options1/Consolidation/MIRecallvsConsolidation",
     "Recall vs. Consolidation is the orientation already, and the Consolidation page is not shown"},
    // The plan's selected row is the first one.
    {"Plan/PopupMenu1/MIFixStartTime", "the first row is selected, whose start is always fixed"},
    {"Plan/ToolBar1/ToolButton2", "the first row is selected, whose start is always fixed"},
    // Restore layout, given just before, left the element window active and
    // in front.
    {"Statistics/PopupMenu1/MIElementWindow", "the element window is the active window in front already"},
    {"ElementData/PopupMenu/MIElementWindow", "the element window is the active window in front already"},
    // The leech manager after Great: the element window holds that grade for
    // the repetition, and another grade only replaces it there.
    {"LeechManager/GoodBtn", "Great was given: the grade kept for the repetition shows only in the element data window, closed"},
    {"LeechManager/PassBtn", "Great was given: the grade kept for the repetition shows only in the element data window, closed"},
    {"LeechManager/FailBtn", "Great was given: the grade kept for the repetition shows only in the element data window, closed"},
    {"LeechManager/BadBtn", "Great was given: the grade kept for the repetition shows only in the element data window, closed"},
    // The registry windows, each over the members of the walk's material.
    {"Registry5/PopupMenu1/MIViewMenu/MIPlay",
     "the sound is a wave without samples: played from its start, it ends at once where it began"},
    {"Registry6/PopupMenu1/MIViewMenu/MIPlay",
     "the clip is a wave without samples: played from its start, it ends at once where it began"},
    {"Registry12/PopupMenu1/MIViewMenu/MIBrowseCurrent",
     "no element uses a transcription: Browse current does nothing in the phonetic registries (their Browse button is "
     "disabled)"},
    {"Registry13/PopupMenu1/MIViewMenu/MIBrowseCurrent",
     "no element uses a transcription: Browse current does nothing in the phonetic registries (their Browse button is "
     "disabled)"},
};
