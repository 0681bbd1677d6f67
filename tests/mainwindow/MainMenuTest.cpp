// The main menu in the running program: its entries, their levels, the
// dispatch of their keys and the commands of the Learn, View and Toolkit
// menus.
#include "StartupFixture.h"
#include "MainWindowDoubles.h"

#include "components/ComponentData.h"
#include "components/VideoLinks.h"
#include "contents/BrowserWindow.h"
#include "contents/Contents.h"
#include "contents/ContentsServices.h"
#include "core/files/FileBrowser.h"
#include "core/files/FileTypes.h"
#include "core/files/Files.h"
#include "database/CollectionSettings.h"
#include "elementwindow/ElWind.h"
#include "exchange/FakeBrowserDocument.h"
#include "exchange/web/WebImportDialog.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/startup/AboutBox.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/widgets/KeyDispatcher.h"
#include "platform/widgets/ModalPresenter.h"
#include "statistics/analysis/AnalysisDlg.h"
#include "support/ScriptedAnswerer.h"
#include "support/TestPrinters.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each test here starts the program with its own collection and then reaches the menu through the
// main window, so Start has to come before the first call of a helper: Menu() uses Main() without
// a check. The helpers name entries by object name, not by caption, because captions change with
// the level, the member counts and the keys.
class MainMenu : public StartupFixture {
protected:
    TMainMenu *Menu() const { return Main()->TheMainMenu(); }
    QAction *Item(const char *name) const { return Menu()->Item(QLatin1String(name)); }
    // The names of the entries of a menu, in menu order (separators left out).
    QStringList Entries(const char *menu) const
    {
        // Order matters in the result: callers compare whole lists, so a moved entry fails just
        // like a missing one. A separator is skipped because its place is not part of what the
        // tests compare.
        QStringList names;
        for (QAction *action : Menu()->Menu(QLatin1String(menu))->actions())
            if (!action->isSeparator())
                names << action->objectName();
        return names;
    }
    // Dispatches the key as typed; the entry that ran (empty: none).
    QString Press(const char *key)
    {
        // A temporary listener on the entries of the table records which one was triggered. If two
        // entries ran for one key, the later one would be returned; an empty string means that the
        // key reached no enabled entry.
        QString ran;
        QList<QMetaObject::Connection> connections;
        // The listeners go on the whole table, not just on the entry expected to hold the key, so
        // that a key landing on the wrong entry is reported by that entry's name.
        for (const TMenuEntry &entry : MainMenuTable()) {
            QAction *action = Item(entry.Name);
            connections << QObject::connect(action, &QAction::triggered, [&ran, action] { ran = action->objectName(); });
        }
        // The key goes straight to the dispatcher, so the result does not depend on which window
        // has the focus. Just the first key of the sequence is passed on; the table test checks
        // that the menu's keys are single ones.
        Menu()->Keys()->Dispatch(QKeySequence(QString::fromLatin1(key))[0]);
        // The listeners write into a local variable of this call. Left connected, a later trigger
        // of an entry would write to it after it is gone.
        for (const auto &c : connections)
            QObject::disconnect(c);
        return ran;
    }
};

// The test has three parts: the order of the entries in some of the menus, a sample of rows
// compared in full, and a sweep over the table for keys that are unreadable or held twice. A
// change to the table on purpose has to be repeated in the lists here.
TEST_F(MainMenu, TheMenuHoldsTheTablesEntriesInTheirOrder)
{
    Start(CollectionPath("Table.kno"));
    QStringList tops;
    for (QAction *action : Menu()->Bar()->actions())
        tops << action->objectName();
    // The last two menus of the bar hold entries for the sake of their keys. They are in the bar,
    // yet the level test finds them out of sight even where the other eight are shown.
    EXPECT_EQ(tops, QStringList({"MIFile", "MIEdit", "MISearch", "MILearn", "MIView", "MITools", "MIWindow", "MIHelp",
                                 "MIElementShortcuts", "MIGlobalShortcuts"}));
    // Just the first sixteen entries are compared, so what follows MIExit in the File menu may
    // vary without failing the test.
    EXPECT_EQ(Entries("MIFile").mid(0, 16),
              QStringList({"MIOpen", "MIFavorites", "MINew", "MIBackup", "MICopy", "MIDelete", "MIRecover", "MIMerge",
                           "MIImport", "MIExport", "MIFileTools", "MIProperties", "MIInstallation", "MILevel",
                           "MIProcessCollection", "MIExit"}));
    EXPECT_EQ(Entries("MILearn"), QStringList({"MILearnAll", "MIGoNeural", "MILearnStages", "MISortOptions",
                                               "MIPostponeOptions", "Random1", "MICutDrills"}));
    EXPECT_EQ(Entries("MIRandomTests"),
              QStringList({"MIResumeTest", "MIRandomAll", "MIRandomPending", "MIRandomMemorized", "MIRandomDismissed",
                           "MIRandomTopics", "MIRandomItems", "MIRandomFilter", "MIRandomLeeches", "MIRandomSubset",
                           "MIRandomNode"}));
    EXPECT_EQ(Entries("MIHelp"), QStringList({"MIFrontPage", "MIHelpGuide", "MIHelpContents", "MIFAQHelp",
                                              "MIHintsAndTips", "MIHelpContext", "MIUserSurvey", "MIHelpWeb",
                                              "MIHelpEMail", "MITipOfTheDay", "MIAbout"}));
    EXPECT_EQ(Entries("MIGlobalShortcuts").mid(0, 5), QStringList({"Edit2", "Classify1", "Font1", "Template1", "MIEscape"}));

    // Captions as stored, keys beside them, level rules.
    const struct {
        const char *Name;
        const char *Caption;
        const char *Key;
        TMenuShown Shown;
    } rows[] = {
        {"MIFavorites", "&Favorites", "Ctrl+O", TMenuShown::Always},
        {"MICopy", "&Copy collection", "Ctrl+Shift+C", TMenuShown::Basic},
        {"MIExportQA", "&Q&&A text file", "", TMenuShown::Always},
        {"MIPreviousLevel", "Previous level", "Ctrl+Shift+Alt+F12", TMenuShown::Professional},
        {"MIInvisibleWorkload", "Inv: Workload", "Ctrl+W", TMenuShown::Hidden},
        {"MILearnAll", "Learn", "Ctrl+L", TMenuShown::Always},
        {"MIRandomLearning", "Ran&dom learning", "Ctrl+F11", TMenuShown::Always},
        {"MIBrowseLeeches", "&Leeches", "Shift+F3", TMenuShown::Always},
        {"MIOtherBrowsers", "Other", "", TMenuShown::Professional},
        {"MIHelpEMail", "E-mail ", "", TMenuShown::Professional},
        {"Graphs4D", "&4D Graphs", "F7", TMenuShown::Always},
        {"MICollectDifficultyData", "Collect difficulty data", "", TMenuShown::Hidden},
        {"Deletebeforecursor1", "Delete before cursor", "Alt+\\", TMenuShown::Always},
        {"Increasefontsize1", "Increase font size", "Ctrl+]", TMenuShown::Always},
        {"MIRemoveFormattingGlobal", "Remove formatting", "Ctrl+Shift+1", TMenuShown::Always},
    };
    // A row without a key holds an empty string, which reads as an empty key sequence. Such a row
    // therefore also checks that the entry has no key at all.
    for (const auto &row : rows) {
        QAction *item = Item(row.Name);
        ASSERT_NE(item, nullptr) << row.Name;
        EXPECT_EQ(MenuCaption(item), QString::fromLatin1(row.Caption)) << row.Name;
        EXPECT_EQ(MenuKey(item), QKeySequence(QString::fromLatin1(row.Key))) << row.Name;
        // This fails in one case: the entry has a key, has no shortcut of its own, and its text
        // has no tab. As the keys are not set as shortcuts, the part after the tab is what shows
        // the learner the key, as in "Learn", a tab and "Ctrl+L".
        EXPECT_FALSE(item->shortcut().isEmpty() && !MenuKey(item).isEmpty() && item->text().indexOf('\t') < 0)
            << row.Name;
        bool found = false;
        // The level rule is read from the table, since the action itself just tells whether it is
        // visible now. The flag found turns a name missing from the table into a failure instead
        // of a silent pass.
        for (const TMenuEntry &entry : MainMenuTable())
            if (QLatin1String(entry.Name) == QLatin1String(row.Name)) {
                EXPECT_EQ(entry.Shown, row.Shown) << row.Name;
                found = true;
            }
        EXPECT_TRUE(found) << row.Name;
    }
    // No entry holds a live shortcut; every key reads as one key, and only the
    // keys the menu shares on purpose are held twice.
    QHash<QKeyCombination, int> holders;
    // A live shortcut would let Qt trigger the entry by itself, beside the dispatcher, and the
    // rule that the first holder of a key gets it would no longer decide.
    for (const TMenuEntry &entry : MainMenuTable()) {
        EXPECT_TRUE(Item(entry.Name)->shortcuts().isEmpty()) << entry.Name;
        // An entry without a key has an empty string here, not a null pointer; the pointer is read
        // unchecked.
        if (!*entry.Keys)
            continue;
        const QKeySequence key(QString::fromLatin1(entry.Keys));
        // A key sequence can hold up to four keys typed one after another. The dispatcher is given
        // one key at a time, so a text that reads as two keys would make an entry that cannot be
        // reached.
        ASSERT_EQ(key.count(), 1) << entry.Name;
        EXPECT_NE(key[0].key(), Qt::Key_unknown) << entry.Name;
        // A combination not seen before starts at zero. Counting parsed keys instead of their
        // texts makes two spellings of the same key count as one: Ctrl+W held by two entries gives
        // 2.
        ++holders[key[0]];
    }
    QStringList shared;
    for (auto it = holders.cbegin(); it != holders.cend(); ++it)
        if (it.value() > 1)
            shared << QKeySequence(it.key()).toString();
    // A hash gives its keys in no fixed order, so the list is sorted before it is compared.
    shared.sort();
    // These five keys have more than one holder. A key that turns up here unplanned means that a
    // new entry took one in use, and the entry later in the order would not get it.
    EXPECT_EQ(shared, QStringList({"Alt+F10", "Ctrl+F3", "Ctrl+Shift+K", "Ctrl+W", "F7"}));
}

// The test climbs from the lowest level to the highest and samples what appears at each step, then
// goes round the ends with the keys, and finally comes down again to see windows close.
TEST_F(MainMenu, TheLevelShowsMoreOrLessOfTheMenu)
{
    Start(CollectionPath("Levels.kno"));
    Main()->SetLevel(levBeginner);
    // This reads the visible flag of the actions, which the level sets; no menu has to be open on
    // the screen for it.
    auto visibleTops = [this] {
        QStringList tops;
        for (QAction *action : Menu()->Bar()->actions())
            if (action->isVisible())
                tops << action->objectName();
        return tops;
    };
    EXPECT_EQ(visibleTops(), QStringList({"MIFile", "MIHelp"}));
    EXPECT_FALSE(Item("MICopy")->isVisible());
    EXPECT_FALSE(Item("MIHelpGuide")->isVisible());
    EXPECT_TRUE(Item("MIAbout")->isVisible());
    Main()->SetLevel(levBasic);
    EXPECT_TRUE(Item("MICopy")->isVisible());
    EXPECT_TRUE(Item("MIHelpGuide")->isVisible());
    EXPECT_FALSE(Item("MIHelpWeb")->isVisible());
    EXPECT_FALSE(Item("MIImport")->isVisible());
    // An entry above the level is disabled as well as hidden, so that it cannot be run by its key
    // either. MIImport has both flags off at Basic and both on at Professional.
    EXPECT_FALSE(Item("MIImport")->isEnabled());
    Main()->SetLevel(levMiddle);
    EXPECT_EQ(visibleTops(), QStringList({"MIFile", "MIEdit", "MISearch", "MILearn", "MIView", "MITools", "MIWindow",
                                          "MIHelp"}));
    EXPECT_TRUE(Item("MIFileTools")->isEnabled());
    EXPECT_FALSE(Item("MIExport")->isVisible());
    EXPECT_FALSE(Item("MIHelpEMail")->isVisible());
    Main()->SetLevel(levProfessional);
    for (const char *name : {"MIImport", "MIExport", "MIProcessCollection"}) {
        EXPECT_TRUE(Item(name)->isVisible()) << name;
        EXPECT_TRUE(Item(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(Item("MIHelpEMail")->isVisible());
    EXPECT_FALSE(Item("MIFeedback")->isVisible());

    // The Level menu marks the current level; the keys go round.
    Menu()->Open("MILevel");
    // The current level's entry is checked and at the same time disabled, so it cannot be chosen
    // again; another level's entry stays enabled.
    EXPECT_TRUE(Item("MIProfessional")->isChecked());
    EXPECT_FALSE(Item("MIProfessional")->isEnabled());
    EXPECT_TRUE(Item("MIMiddle")->isEnabled());
    // The level is Professional, the top one, so the next level wraps to Beginner, and the
    // previous one from there wraps back to Professional. Two presses cover both ends of the
    // circle.
    EXPECT_EQ(Press("Ctrl+Alt+F12"), "MINextLevel");
    EXPECT_EQ(QuorvalenLevel(), levBeginner);
    EXPECT_EQ(Press("Ctrl+Shift+Alt+F12"), "MIPreviousLevel");
    EXPECT_EQ(QuorvalenLevel(), levProfessional);

    // Lowering the level below Middle hides the three tool windows and
    // takes the background away.
    const TStartupWindows &w = StartupWindows();
    // The windows are opened first, because a window that was never shown would pass the checks
    // for being hidden without the level change doing anything.
    for (QWidget *window : {w.Stats.data(), w.ElDataWind.data(), w.Ancestors.data(), w.Back.data()})
        window->showNormal();
    Main()->SetLevel(levBasic);
    EXPECT_TRUE(w.Back->isHidden());
    for (QWidget *window : {w.Stats.data(), w.ElDataWind.data(), w.Ancestors.data()})
        EXPECT_TRUE(window->isHidden()) << window->objectName().toStdString();
    EXPECT_FALSE(Item("MIEdit")->isVisible());
    // A localization makes the window simplified at Basic but no longer at Middle: the same name
    // gives true and then false as the level alone changes.
    ProgramSettings.LocalizationName = "German";
    EXPECT_TRUE(Main()->IsSimplified());
    Main()->SetLevel(levMiddle);
    EXPECT_FALSE(Main()->IsSimplified());
    // The settings object is not local to this test, so the name is put back for whatever reads it
    // next.
    ProgramSettings.LocalizationName = "None";
}

// The windows that the lower levels do without (the statistics, the element
// data and the ancestors) are out of sight there, neither shown nor
// minimised, so that no task bar lists them: from the start at the
// beginner's level, and after a level change from a higher one where they
// were open. From the middle level on the Window menu shows them again.
TEST_F(MainMenu, TheWindowsALevelDoesWithoutAreNeitherShownNorMinimised)
{
    // The first check runs before any level change, because the windows must already be out of
    // sight when the program has just started at the beginner's level.
    Start(CollectionPath("Hidden.kno"));
    ASSERT_EQ(QuorvalenLevel(), levBeginner);
    const TStartupWindows &w = StartupWindows();
    const QList<QWidget *> tools = {w.Stats.data(), w.ElDataWind.data(), w.Ancestors.data()};
    // What a task bar lists: the top-level windows shown, minimised or not.
    const auto listed = [] {
        // Qt counts a minimised window as visible, so the visible flag alone takes in both kinds
        // and the suffix tells them apart. Pop-ups and tool tips are top-level widgets too, but no
        // task bar shows them. Sorting makes the failure text steady.
        QStringList names;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
                names << window->objectName() + (window->isMinimized() ? " (minimised)" : "");
        names.sort();
        return names;
    };
    // Both flags are asked, because a hidden window may still carry the minimised state. Such a
    // window counts as listed here, so the test demands that both are off.
    const auto toolsListed = [&] {
        QStringList names;
        for (QWidget *window : tools)
            if (window->isVisible() || window->isMinimized())
                names << window->objectName();
        return names;
    };
    EXPECT_EQ(toolsListed(), QStringList()) << listed().join(", ").toStdString();

    // The windows are opened through their own menu entries, the way the learner does it, so the
    // states that the level change has to undo are the real ones.
    Main()->SetLevel(levProfessional);
    for (const char *entry : {"MIStatistics1", "MIElementData1", "MIAncestors"})
        Item(entry)->trigger();
    // Showing and hiding may leave events in the queue; they are worked off before the states are
    // read.
    QCoreApplication::processEvents();
    for (QWidget *window : tools)
        ASSERT_TRUE(window->isVisible() && !window->isMinimized()) << window->objectName().toStdString();
    // Each round climbs to Professional before it goes down, so that Basic too is reached from
    // above and not from Beginner. The windows are not opened again by their entries in between,
    // so the second round also shows that climbing and descending brings none of them back.
    for (const int level : {levBeginner, levBasic}) {
        Main()->SetLevel(levProfessional);
        Main()->SetLevel(level);
        QCoreApplication::processEvents();
        EXPECT_EQ(toolsListed(), QStringList()) << level << ": " << listed().join(", ").toStdString();
        // This looks at the whole list of top-level windows, not just the three, so any window
        // left minimised by the level change fails it.
        EXPECT_FALSE(listed().join(' ').contains("minimised")) << level << ": " << listed().join(", ").toStdString();
    }

    // The middle level's Window menu finds them and shows them as they were.
    Main()->SetLevel(levMiddle);
    for (const char *entry : {"MIStatistics1", "MIElementData1"})
        Item(entry)->trigger();
    QCoreApplication::processEvents();
    for (QWidget *window : {w.Stats.data(), w.ElDataWind.data()})
        EXPECT_TRUE(window->isVisible() && !window->isMinimized()) << window->objectName().toStdString();
    // A window brought back must also be up to date: its title has to describe the element on
    // display now, not the one from before it was hidden.
    EXPECT_EQ(w.ElDataWind->windowTitle(), Db()->ElementDescription(DisplayedElement()));
    Exit();
}

// Before a key is matched to its entry, the menus that hold it run their opening work, which
// enables, disables or re-keys entries. The first part sends keys straight to the dispatcher; the
// last part types them into windows to check the way there.
TEST_F(MainMenu, KeysGoToTheFirstEntryThatHoldsThemAfterItsMenusOpened)
{
    Start(CollectionPath("Keys.kno"));
    Main()->SetLevel(levBeginner);
    TRecordingStatistics statistics; // F7 opens the memory matrices window
    // Hidden entries and hidden menus still take their keys.
    EXPECT_EQ(Press("Ctrl+M"), "Memorize1");
    EXPECT_EQ(Press("Ctrl+W"), "MIInvisibleWorkload");
    EXPECT_EQ(Press("F7"), "Graphs4D");
    // The count shows that the command itself was carried out once; the name returned by Press
    // would just prove that the entry was triggered.
    EXPECT_EQ(statistics.MatrixWindows, 1);
    EXPECT_EQ(Press("Ctrl+Shift+K"), "Registrymember1");
    EXPECT_EQ(Press("Ctrl+Shift+F3"), "MIShowReference");
    EXPECT_EQ(Press("Ctrl+Alt+Shift+F9"), "");
    // Nothing to learn in a new collection: the Learn menu's opening
    // disables the entry before the key reaches it.
    Item("MILearnAll")->setEnabled(true);
    // The entry was enabled by hand just before, so the empty result can come only from the
    // opening that the key press sets off. Without that step the entry would have been triggered.
    EXPECT_EQ(Press("Ctrl+L"), "");
    EXPECT_FALSE(Item("MILearnAll")->isEnabled());
    // A single pending element is enough to make Learn available. The queue is emptied again so
    // that the later key checks start from a collection with nothing to learn.
    Db()->Pending->Push(1);
    EXPECT_EQ(Press("Ctrl+L"), "MILearnAll");
    Db()->Pending->Clear(true);

    // Alt+F11 moves to Resume test while a random test exists.
    EXPECT_EQ(Press("Alt+F11"), "MIRandomAll");
    // The mere presence of a set counts as a random test; nothing is put into it here.
    // KillRandomTest below ends it, and the key goes back to MIRandomAll.
    Db()->RandomTestItems = new TItems(btGeneral);
    EXPECT_EQ(Press("Alt+F11"), "MIResumeTest");
    // The key moves and is not shared: the entry that had it has none left, and the new holder
    // shows it after the tab of its text.
    EXPECT_TRUE(MenuKey(Item("MIRandomAll")).isEmpty());
    EXPECT_TRUE(Item("MIResumeTest")->text().endsWith("\tAlt+F11"));
    Db()->KillRandomTest();
    EXPECT_EQ(Press("Alt+F11"), "MIRandomAll");

    // A key typed in the element window reaches the menu; one the focused
    // edit box wants stays with it.
    QWidget *window = StartupWindows().ElWind;
    // From here the keys are typed as real key events into widgets, so the path from the window to
    // the dispatcher is tested too. The spy counts from zero at this line, untouched by the Ctrl+M
    // pressed earlier.
    QSignalSpy memorize(Item("Memorize1"), &QAction::triggered);
    QTest::keyClick(window, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(memorize.count(), 1);
    auto *edit = new QPlainTextEdit(window);
    edit->show();
    edit->setFocus();
    QSignalSpy bold(Item("MIBoldFont"), &QAction::triggered);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier); // select all: the edit's own
    // The plain text box has no use of its own for Ctrl+B, so the key is passed on and makes the
    // spy count one. Ctrl+A before it is taken by the box.
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(bold.count(), 1);
    delete edit;
}

// Shift+Alt+A opens the Analysis window wherever the keys are in the element
// window, at every level; Alt+A alone adds an item.
TEST_F(MainMenu, ShiftAltAOpensTheAnalysisWindowAndAltAAddsAnItem)
{
    Start(CollectionPath("Analysis.kno"));
    QWidget *window = StartupWindows().ElWind;
    for (TQuorvalenLevel level : {levBeginner, levProfessional}) {
        Main()->SetLevel(level);
        // Any window left from the round before is deleted, so that the check below proves that
        // this key press opened one. In the first round the pointer may be null, which delete
        // permits.
        delete AnalysisDlg();
        QSignalSpy added(Item("MIAddItem"), &QAction::triggered);
        QTest::keyClick(window, Qt::Key_A, Qt::ShiftModifier | Qt::AltModifier);
        ASSERT_NE(AnalysisDlg(), nullptr) << level;
        EXPECT_TRUE(AnalysisDlg()->isVisible()) << level;
        // The two keys differ by Shift alone. The count stays 0 after Shift+Alt+A, goes to 1 after
        // Alt+A and must still be 1 after the second Shift+Alt+A, so neither key is taken for the
        // other.
        EXPECT_EQ(added.count(), 0) << level;
        // Where the keys go: a new item's question, being edited.
        delete AnalysisDlg();
        QTest::keyClick(window, Qt::Key_A, Qt::AltModifier);
        ASSERT_EQ(added.count(), 1) << level;
        // (A display without a window manager activates no window.)
        QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(focused, Qt::Key_A, Qt::ShiftModifier | Qt::AltModifier);
        ASSERT_NE(AnalysisDlg(), nullptr) << level << " " << focused->metaObject()->className();
        EXPECT_EQ(added.count(), 1) << level;
    }
    delete AnalysisDlg();
}

// Many entries get their text, visibility or enabled state when their menu opens. The test
// therefore changes the collection first, opens the menu next and reads the entry last; without
// the new opening the old state would be read.
TEST_F(MainMenu, OpeningMenusAdjustsTheirEntries)
{
    Start(CollectionPath("Opening.kno"));
    // The edit hints, once; the Help menu's context entry.
    EXPECT_EQ(Item("MIEditFirstQ")->text(), "Edit first &question\tQ");
    EXPECT_EQ(Item("MIEditFirstA")->text(), "Edit first &answer\tA");
    EXPECT_EQ(Item("MIEditTexts")->text(), "&Edit all\tE");
    Menu()->Open("MIHelp");
    EXPECT_EQ(Item("MIHelpContext")->text(), "Context\tF1");

    // The registry entries by their member counts.
    Main()->SetLevel(levMiddle);
    Menu()->Open("MIOtherRegistries");
    EXPECT_FALSE(Item("MIScript")->isVisible());
    EXPECT_FALSE(Item("MIOLE")->isVisible());
    // At the middle level the caption is still without a count. After the change to Professional
    // and the opening of the Search menu it reads "&OLE (0)".
    EXPECT_EQ(Item("MIOLE")->text(), "&OLE");
    Main()->SetLevel(levProfessional);
    Menu()->Open("MISearch");
    EXPECT_EQ(Item("MIScript")->text(), "Sc&ript (0)");
    EXPECT_TRUE(Item("MIScript")->isVisible());
    // A registry with no members stays available at this level: the zero is shown in the caption
    // but does not disable the entry.
    EXPECT_TRUE(Item("MIScript")->isEnabled());
    // Just the start of the caption is compared, because the number of texts depends on what the
    // new collection holds.
    EXPECT_TRUE(Item("MIText")->text().startsWith("Te&xts (")) << Item("MIText")->text().toStdString();
    EXPECT_EQ(Item("MIOLE")->text(), "&OLE (0)");
    EXPECT_EQ(Item("MILinkRegistry")->text(), "&Links (0)");

    // The View menu by the queues and the subset files.
    Menu()->Open("MIView");
    EXPECT_FALSE(Item("MIBrowseOutstanding")->isEnabled());
    EXPECT_FALSE(Item("MIBrowsePending")->isEnabled());
    EXPECT_FALSE(Item("MILast")->isEnabled());
    EXPECT_TRUE(Item("MIOtherBrowsers")->isVisible());
    Db()->Pending->Push(1);
    // The Last entry depends on this file in the subset folder. It is closed before the menu opens
    // again, so that its content is on the disk by then.
    QFile last(Db()->GetSubsetPath() + "/last_browser.sub");
    ASSERT_TRUE(last.open(QIODevice::WriteOnly));
    last.write(QByteArray(4, 1));
    last.close();
    Menu()->Open("MIView");
    EXPECT_TRUE(Item("MIBrowsePending")->isEnabled());
    EXPECT_TRUE(Item("MILast")->isEnabled());
    Menu()->Open("MILearn");
    EXPECT_TRUE(Item("MILearnNew")->isEnabled());
    // One pending element allows learning new material but does not enable Random learning, and
    // the empty drill keeps Cut drills off.
    EXPECT_FALSE(Item("MIRandomLearning")->isEnabled());
    EXPECT_FALSE(Item("MICutDrills")->isEnabled());
    Menu()->Open("MIRandomize");
    // A queue of one element has no order to change, so the entry stays disabled with one pending
    // element and becomes enabled with the second.
    EXPECT_FALSE(Item("MIRandomizePending")->isEnabled());
    Db()->Pending->Push(2);
    Menu()->Open("MIRandomize");
    EXPECT_TRUE(Item("MIRandomizePending")->isEnabled());
    Db()->Pending->Clear(true);

    // Twelve custom layouts: nine entries, the default one checked.
    TCustomIniFile *layouts = Main()->LayoutFile();
    // The layouts come from two places: their number and names are in the layout file, while the
    // name of the default one is in the collection's own settings. The entry is matched by name,
    // so "Mine 2" checks AL2 and leaves AL1 unchecked.
    layouts->WriteInteger("Layouts", "Number", 12);
    for (int n = 1; n <= 12; ++n)
        layouts->WriteString("Layouts", "Layout" + QString::number(n), "Mine " + QString::number(n));
    Db()->INIFile->WriteString("Layouts", "Default", "Mine 2");
    Menu()->Open("MIWindow");
    // The caption is built from the digit as the access key and the stored name: layout 9 named
    // "Mine 9" gives "&9 Mine 9".
    EXPECT_EQ(Item("AL9")->text(), "&9 Mine 9");
    EXPECT_TRUE(Item("AL9")->isVisible());
    EXPECT_EQ(Item("AL2")->property("imageIndex").toInt(), 72);
    EXPECT_TRUE(Item("AL2")->isChecked());
    EXPECT_FALSE(Item("AL1")->isChecked());
}

// The entry follows the element on display at the moment the Edit menu opens, so each element is
// shown first and the menu opened after it.
TEST_F(MainMenu, DeleteComponentsNeedsComponents)
{
    Start(CollectionPath("Components.kno"));
    Main()->SetLevel(levProfessional);
    TElWind *elementWindow = Main()->ElWindLogic();
    ASSERT_NE(elementWindow, nullptr);
    const int bare = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    const int withText = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    auto d = NewComponentData(Db());
    d->SetParentElement(withText);
    d->SetDefaultElementParameters();
    d->CreateNewComponent(1, ctText);
    d->SetText(1, "text");
    d->SetModified(true);
    d->Save(withText);
    // The bare element comes twice: the second visit proves that the entry is switched off again
    // and not just switched on once. The first entry is written as std::pair because the list
    // takes its element type from it; the other two are converted.
    for (auto [element, enabled] : {std::pair{bare, false}, {withText, true}, {bare, false}}) {
        elementWindow->NewElement(element);
        Menu()->Open("MIEdit");
        EXPECT_TRUE(Item("MIDeleteComponents")->isVisible());
        EXPECT_EQ(Item("MIDeleteComponents")->isEnabled(), enabled) << element;
    }
}

// One key serves four menus, and which of them gets it depends on the windows in use and on
// whether the main window holds the menu. The test goes through those cases in turn.
TEST_F(MainMenu, AltF10GoesToTheMenuOfTheWindowInUse)
{
    Start(CollectionPath("ContextMenus.kno"));
    // The result lists whichever of the four hold the key, so comparing it with a list of one name
    // also proves that the other three have lost it.
    const auto holder = [this] {
        QStringList names;
        for (const char *name : {"MIElementMenu", "MIContentsMenu", "MIBrowserMenu", "MIRegistryMenu"})
            if (MenuKey(Item(name)) == QKeySequence("Alt+F10"))
                names << name;
        return names;
    };
    // Once the element window shows the menu, nothing moves.
    ASSERT_NE(Menu()->Holder(), Main());
    bool registryOpen = true;
    // The hook answers from a local variable, so the registry window can be opened and closed here
    // without a real one. As it refers to that variable, it must be taken off before the test
    // ends, which the last line does.
    Main()->RegistryWindowExists = [&registryOpen] { return registryOpen; };
    Main()->UpdateMenusMenu();
    // The registry counts as open and its entry is enabled, yet the key stays with the element
    // menu, since the element window holds the menu.
    EXPECT_EQ(holder(), QStringList({"MIElementMenu"}));
    EXPECT_TRUE(Item("MIRegistryMenu")->isEnabled());

    // While the main window holds it: the registry menu, the browser menu
    // before it, the element menu when neither window is open.
    QWidget *elementWindow = Menu()->Holder();
    // The menu is moved to the main window to reach the other branch. The earlier holder was kept
    // so that the menu can be given back at the end.
    Menu()->AttachTo(Main());
    Main()->UpdateMenusMenu();
    // With the registry open and no browser the registry menu has the key; once a browser opens,
    // that one wins although the registry is still open; with both closed the key falls back to
    // the element menu.
    EXPECT_EQ(holder(), QStringList({"MIRegistryMenu"}));
    EXPECT_FALSE(Item("MIBrowserMenu")->isEnabled());
    Main()->OpenBrowser(btGeneral, NoBrowserParameters);
    Main()->UpdateMenusMenu();
    EXPECT_EQ(holder(), QStringList({"MIBrowserMenu"}));
    EXPECT_TRUE(Item("MIBrowserMenu")->isEnabled());
    Main()->CloseBrowsers();
    registryOpen = false;
    Main()->UpdateMenusMenu();
    EXPECT_EQ(holder(), QStringList({"MIElementMenu"}));
    EXPECT_FALSE(Item("MIBrowserMenu")->isEnabled());
    EXPECT_FALSE(Item("MIRegistryMenu")->isEnabled());
    // The hidden Popup menu entry keeps its key; Element> comes first.
    EXPECT_EQ(Press("Alt+F10"), "MIElementMenu");
    // The knowledge tree asks for the key when it becomes active.
    OpenContentsWindow();
    TContents *tree = MainContentsWindow();
    ASSERT_NE(tree, nullptr);
    tree->show();
    QApplication::setActiveWindow(tree);
    // The next check means something only if the tree really became active, so the test stops here
    // otherwise. UpdateMenusMenu is not called: the activation alone has to move the key.
    ASSERT_EQ(QApplication::activeWindow(), tree);
    EXPECT_EQ(holder(), QStringList({"MIContentsMenu"}));
    Menu()->AttachTo(elementWindow);
    Main()->RegistryWindowExists = nullptr;
}

TEST_F(MainMenu, ABrowserTypeHasOneWindowAndAsksWhatItNeeds)
{
    Start(CollectionPath("Browsers.kno"));
    Main()->OpenBrowser(btGeneral, NoBrowserParameters);
    QWidget *first = Main()->Browser(btGeneral);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<TBrowserWindow *>(first)->Items->TheType, btGeneral);
    Main()->OpenBrowser(btGeneral, NoBrowserParameters);
    // The same pointer comes back, so the second call used the window that was there instead of
    // opening another beside it.
    EXPECT_EQ(Main()->Browser(btGeneral), first);

    {
        // The range is asked within 1 and the number of element records.
        ScriptedAnswerer script;
        QString range;
        // The title is read while the dialog is open, because it carries the limits. OK then
        // accepts the range as proposed, and the browser opens.
        script.Then([&](QDialog *d) { range = d->windowTitle(); }, "OK");
        Main()->OpenBrowser(btRange, NoBrowserParameters);
        bool opened = false;
        // The flag is filled in by the opening call and handed to the closing one, so both must
        // get the same variable.
        Db()->OpenItemInfoFile(opened);
        // The upper limit is the number of records in the file, which is why it is read from the
        // file and not from a count of live elements.
        EXPECT_EQ(range, "Range [1.." + QString::number(Db()->ItemInfoFile.RecordCount()) + "]");
        Db()->CloseItemInfoFile(opened);
        EXPECT_NE(Main()->Browser(btRange), nullptr);
        // The top-priority browser proposes 66; cancelling opens nothing.
        QString shown;
        script.Then([&](QDialog *d) { shown = d->findChild<QPlainTextEdit *>("Memo1")->toPlainText(); }, "Cancel");
        Main()->OpenBrowser(btTopPriority, NoBrowserParameters);
        EXPECT_EQ(shown, "66");
        EXPECT_EQ(Main()->Browser(btTopPriority), nullptr);
    }
    // The filter dialog's Cancel opens nothing either.
    Main()->OpenBrowser(btFilter, NoBrowserParameters);
    EXPECT_EQ(Main()->Browser(btFilter), nullptr);

    // An empty search result is deleted and said to be empty.
    const QString empty = Db()->GetSubsetPath() + "/searched.sub";
    // This creates a file of no length; the temporary object closes it at the end of the
    // statement, before the browser gets to read or delete it.
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_FALSE(Main()->BrowseElements(empty));
    EXPECT_FALSE(QFileInfo::exists(empty));
    EXPECT_TRUE(Messages.Showed("No elements found"));

    Main()->CloseBrowsers();
    EXPECT_EQ(Main()->Browser(btGeneral), nullptr);
}

TEST_F(MainMenu, RandomTestsDrawFromTheirSetAndRefuseToMemorizeWhereTheyMust)
{
    Start(CollectionPath("Random.kno"));
    for (TBrowserType type : {btDrill, btOutstanding, btDismissed, btMemorized, btLeeches, btSemiLeeches}) {
        // The texts of the round before are dropped, as Last() would otherwise still return the
        // same refusal from the previous type and hide a type that said nothing.
        Messages.Texts.clear();
        Main()->RandomTest(type, NoBrowserParameters, true);
        EXPECT_EQ(Messages.Last(), "Cannot memorize tested items in this test type") << int(type);
        // The refusal comes before anything is drawn, so no set is left behind.
        EXPECT_EQ(Db()->RandomTestItems, nullptr);
    }
    Main()->RandomTest(btGeneral, NoBrowserParameters, false);
    ASSERT_NE(Db()->RandomTestItems, nullptr);
    TItems *earlier = Db()->RandomTestItems;
    EXPECT_EQ(earlier->TheType, btGeneral);
    // The call passed no parameters, so the last day was filled in on the way: it is today.
    EXPECT_EQ(earlier->BParams.LastDay, Db()->Today());
    // The test starts at once: the element window learns from the drawn set.
    EXPECT_EQ(Main()->ElWindLogic()->LearningMode, lmRandomTest);
    // Random learning draws from the pending queue; with nothing pending the
    // test ends at once with "OK".
    Main()->RandomTest(btPending, NoBrowserParameters, true);
    EXPECT_EQ(Messages.Last(), "OK");
    // The general test from before is gone too, although no new one took its place. The pointer
    // kept in earlier is stale from here on, so it is read again after the next start.
    EXPECT_EQ(Db()->RandomTestItems, nullptr);
    EXPECT_NE(Main()->ElWindLogic()->LearningMode, lmRandomTest);
    Main()->RandomTest(btGeneral, NoBrowserParameters, false);
    ASSERT_NE(Db()->RandomTestItems, nullptr);
    earlier = Db()->RandomTestItems;
    // A cancelled filter keeps the earlier test.
    Main()->RandomTest(btFilter, NoBrowserParameters, false);
    // The pointers are compared, not the contents: the set must be the very same object, neither
    // drawn again nor copied.
    EXPECT_EQ(Db()->RandomTestItems, earlier);
}

TEST_F(MainMenu, QueueCommandsAskAndSay)
{
    Start(CollectionPath("Queues.kno"));
    // Cut drills on an empty drill only disables its entry.
    Main()->MICutDrillsClick();
    // With no drill there is nothing to confirm, so no question may be shown; the command just
    // disables its entry.
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_FALSE(Item("MICutDrills")->isEnabled());
    Db()->Drill->Push(1);
    Db()->Drill->Push(2);
    Messages.Answer("No");
    Main()->MICutDrillsClick();
    EXPECT_EQ(Messages.Last(), "Delete Final Drill?");
    // After No both elements are still there. The drill is kept for the randomizing below and
    // deleted with Yes afterwards.
    EXPECT_EQ(Db()->Drill->Size, 2);
    Messages.Answer("Yes");
    Main()->MIRandomizeDrillClick();
    // The last two messages are taken from the end of the list: the question and then the report.
    EXPECT_EQ(Messages.Texts.mid(Messages.Shown() - 2),
              QStringList({"Do you want to randomize final drill?", "Final drill randomized"}));
    Messages.Answer("Yes");
    Main()->MICutDrillsClick();
    EXPECT_EQ(Db()->Drill->Size, 0);
    Main()->MIRandomizeRepetitionsClick();
    // An empty queue is named as such when randomizing, while sorting the same empty queue still
    // reports success.
    EXPECT_EQ(Messages.Last(), "Nothing to randomize");
    Main()->MISortRepsClick();
    EXPECT_EQ(Messages.Last(), "OK. Repetitions have been sorted");

    // Auto-sort and auto-postpone switch their settings and say so.
    const bool sort = SettingsInForce.AutoSort;
    Main()->MIAutoSortClick();
    EXPECT_EQ(SettingsInForce.AutoSort, !sort);
    EXPECT_EQ(Db()->INIFile->ReadString("Learning", "Auto-sort", ""), sort ? "0" : "1");
    Main()->MIAutoSortClick();
    // If the setting was on, the first click turns it off, so the message about turning off comes
    // first and the stored value is "0" in between; if it was off, both are the other way round.
    EXPECT_EQ(Messages.Texts.mid(Messages.Shown() - 2),
              sort ? QStringList({"Automatic sorting of repetitions has been turned off",
                                  "Repetitions will be sorted at the beginning of each day"})
                   : QStringList({"Repetitions will be sorted at the beginning of each day",
                                  "Automatic sorting of repetitions has been turned off"}));
    SettingsInForce.AutoPostpone = false;
    // A day other than zero is put in to make the reset visible. Turning the setting on clears it
    // even though the learner declines to postpone now: the answer decides about the leftovers,
    // not about the setting.
    Db()->LastAutoPostpone = 7;
    Messages.Answer("No");
    Main()->MIAutoPostponeClick();
    EXPECT_TRUE(SettingsInForce.AutoPostpone);
    EXPECT_EQ(Db()->LastAutoPostpone, 0);
    EXPECT_EQ(Messages.Texts.mid(Messages.Shown() - 2),
              QStringList({"Do you want to postpone repetition leftovers now?\r\nThis will reduce your today's load of "
                           "material to learn",
                           "Auto-postpone has been turned on\r\nMaterial overload will be reduced at the beginning of "
                           "each day"}));
    Menu()->Open("MIPostponeOptions");
    EXPECT_TRUE(Item("MIAutoPostpone")->isChecked());
    // Turning the setting off asks nothing, so no answer is queued for it.
    Main()->MIAutoPostponeClick();
    EXPECT_EQ(Messages.Last(), "Automatic postponing of repetitions has been turned off");
    EXPECT_EQ(Db()->INIFile->ReadString("Learning", "Auto-postpone", ""), "0");
}

TEST_F(MainMenu, PostponePresetsOpenThePostponeDialogWithTheirSkips)
{
    Start(CollectionPath("Queues.kno"));
    struct TCase {
        const char *entry;
        bool skipItems, skipTopics;
    };
    // The presets work by exclusion: to postpone topics the dialog skips items, to postpone items
    // it skips topics, and for both it skips neither.
    for (const TCase &c : {TCase{"MIPostponeTopics", true, false}, TCase{"MIPostponeItems", false, true},
                           TCase{"MIPostponeAll", false, false}}) {
        SCOPED_TRACE(c.entry);
        int shown = 0;
        bool skipItems = false, skipTopics = false;
        // The handler takes the place of the dialog's own loop: it reads the two boxes and
        // rejects, so nothing is postponed. Other dialogs are rejected uncounted, and the count of
        // 1 proves that the right one came up once.
        const TModalHandler previous = SetModalHandler([&](QDialog *d) {
            if (d->objectName() != QLatin1String("PostponeDlg"))
                return int(QDialog::Rejected);
            ++shown;
            skipItems = d->findChild<QCheckBox *>("SkipItemsBox")->isChecked();
            skipTopics = d->findChild<QCheckBox *>("SkipTopicsBox")->isChecked();
            return int(QDialog::Rejected);
        });
        Item(c.entry)->trigger();
        // The handler refers to variables of this round, so the earlier one has to be back before
        // the round ends.
        SetModalHandler(previous);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(skipItems, c.skipItems);
        EXPECT_EQ(skipTopics, c.skipTopics);
    }
}

TEST_F(MainMenu, WebEntriesAskTheTextAndOpenTheAddress)
{
    Start(CollectionPath("Web.kno"));
    ScriptedAnswerer script;
    script.Then([](QDialog *d) { d->findChild<QPlainTextEdit *>("Memo1")->setPlainText("a b"); }, "OK");
    Main()->WebSearch(wsWiki);
    ASSERT_FALSE(Launcher.Opened.isEmpty());
    // The space of "a b" is sent as a plus sign. The address is compared in its encoded form, and
    // just its end, so the site's name and path are not fixed here.
    EXPECT_TRUE(Launcher.Opened.last().toString(QUrl::FullyEncoded).endsWith("search=a+b&ns0=1&fulltext=Search"))
        << Launcher.Opened.last().toString().toStdString();
    const int opened = Launcher.Opened.size();
    script.Click("Cancel");
    Main()->WebSearch(wsWeb);
    // After Cancel the count of opened addresses is as before, so neither an empty search nor the
    // earlier text was sent.
    EXPECT_EQ(Launcher.Opened.size(), opened);
}

TEST_F(MainMenu, YouTubeSearchesTheVideoSiteForTheAskedText)
{
    Start(CollectionPath("Videos.kno"));
    Main()->SetLevel(levProfessional);
    Messages.Answer([](QDialog *d) { d->findChild<QPlainTextEdit *>("Memo1")->setPlainText("solar eclipse"); },
                    "OK");
    EXPECT_EQ(Press("Ctrl+Shift+Y"), "MIYouTube");
    EXPECT_TRUE(Messages.Showed("Text to search for:")) << Messages.Texts.join('|').toStdString();
    ASSERT_FALSE(Launcher.Opened.isEmpty());
    // The address is built by the same function that the program offers for it, so the test checks
    // which text is searched and not how the address is written.
    EXPECT_EQ(Launcher.Opened.last(), QUrl(YouTubeSearchAddress("solar eclipse")));
    // Cancelled, nothing opens.
    const int opened = Launcher.Opened.size();
    Messages.Answer("Cancel");
    Item("MIYouTube")->trigger();
    EXPECT_EQ(Launcher.Opened.size(), opened);
}

TEST_F(MainMenu, YouTubeTakesAnOpenVideoPageToTheWebImportAndOtherwiseSearchesTheSelection)
{
    Start(CollectionPath("Videos.kno"));
    Main()->SetLevel(levProfessional);
    TElWind &w = *Main()->ElWindLogic();
    const int e = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    {
        auto d = NewComponentData(Db());
        d->SetParentElement(e);
        d->SetDefaultElementParameters();
        d->CreateNewComponent(1, ctText);
        d->SetText(1, "see the solar eclipse today");
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
    }
    w.NewElement(e);
    // The steps are kept together because they are needed twice: the first part of the test leaves
    // the element in the display state, where the edit selection is gone. A failed check in here
    // leaves just this function and not the test.
    const auto selectInEditing = [&w] {
        w.TheCurrentComponent = 1;
        w.SetElementState(stEdit);
        // The selection is given as component, start and length, counted from 0: "see the " takes
        // places 0 to 7, so "solar eclipse" starts at 8 and is 5 + 1 + 7 = 13 characters long.
        w.SetTextSelection(1, 8, 13);
        ASSERT_EQ(w.GetSelectedText(1), "solar eclipse");
    };
    selectInEditing();

    // A video page open in the browser: the web import dialog, preset to
    // video pages, with the element window in the display state.
    TFakeBrowserDocument video("https://www.youtube.com/watch?v=abc123", "Eclipse - YouTube");
    {
        // The open page exists just within this block; after it the browser has no video page,
        // which is what the second half needs.
        TFakeBrowserSource source({&video});
        int filter = -1;
        // Both variables start with values that the checks below refuse, so a dialog that never
        // came up cannot pass.
        TDisplayState state = stEdit;
        Messages.Answer(
            [&](QDialog *d) {
                auto *web = qobject_cast<TWebDlg *>(d);
                ASSERT_NE(web, nullptr) << d->windowTitle().toStdString();
                filter = web->TheFilter->ItemIndex();
                // The state is read while the dialog is open, since the element must leave editing
                // before the import starts and not after it.
                state = w.ElementState;
            },
            "MIClose");
        Item("MIYouTube")->trigger();
        EXPECT_EQ(filter, 3);
        EXPECT_EQ(state, stDisplay);
        EXPECT_TRUE(Launcher.Opened.isEmpty());
        EXPECT_FALSE(Messages.Showed("Text to search for:"));
    }

    // No video page: the selection is searched on the video site.
    selectInEditing();
    // The selection supplies the text, so the number of messages must not grow; in the test
    // before, without a selection, the same entry asked for it.
    const int shown = Messages.Shown();
    Item("MIYouTube")->trigger();
    EXPECT_EQ(Messages.Shown(), shown) << "nothing is asked";
    // The first half opened no address, so the one counted here is the search.
    ASSERT_EQ(Launcher.Opened.size(), 1);
    EXPECT_EQ(Launcher.Opened.last(), QUrl(YouTubeSearchAddress("solar eclipse")));
}

// The filter file is made by the test, chosen in the file dialog and then applied across the
// collection, not just to the element on display.
TEST_F(MainMenu, ApplyFilterRewritesTheTextsOfEveryElementByTheChosenFilter)
{
    Start(CollectionPath("Filtered.kno"));
    QList<int> elements;
    for (const char *title : {"colour one", "plain", "second colour"}) {
        elements << Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
        Db()->SetTitle(elements.last(), QString::fromLatin1(title));
    }
    const QString filter = ProgramPath("filters/spelling.flt");
    QDir().mkpath(QFileInfo(filter).absolutePath());
    QFile f(filter);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A section heading is followed by a line with the text to find and the text to put in its
    // place, parted by a space.
    f.write("[REPLACE]\r\ncolour color\r\n");
    f.close();
    // The first dialog is taken for the file dialog without a check, so the command must not ask
    // anything before it.
    Messages.Answer([&](QDialog *d) { static_cast<TFileBrowser *>(d)->FileNameEdit->setText(filter); }, "OK");
    Item("MIApplyFilter")->trigger();
    // The word is replaced at the start of a title and at its end, and a title without it stays as
    // it was. The chosen file is also remembered by the collection.
    EXPECT_EQ(Db()->GetTitle(elements[0]), "color one");
    EXPECT_EQ(Db()->GetTitle(elements[1]), "plain");
    EXPECT_EQ(Db()->GetTitle(elements[2]), "second color");
    EXPECT_EQ(Db()->FilterFile, filter);
}

TEST_F(MainMenu, AboutPictureInstallsTheChosenPictureAndShowsTheBox)
{
    // The box is handed to Start by address, so it is declared first and lives until the test is
    // over.
    TAboutBox about;
    Start(CollectionPath("About.kno"), &about);
    QTemporaryDir pictures;
    // Wider than the about box takes: it is made smaller first.
    QImage picture(1200, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString chosen = pictures.filePath("meadow.png");
    ASSERT_TRUE(picture.save(chosen));
    bool shownWithPicture = false;
    // Two answers are queued in the order of the dialogs: the file is chosen, then the about box
    // is looked at and closed.
    Messages.Answer([&](QDialog *d) { static_cast<TFileBrowser *>(d)->FileNameEdit->setText(chosen); }, "OK")
        .Answer(
            [&](QDialog *d) {
                auto *box = qobject_cast<TAboutBox *>(d);
                // The box must hold the picture and must not be in its start-up form, since here
                // it is opened by a command.
                shownWithPicture = box && box->HasPicture() && !box->Startup;
            },
            "Cancel");
    Item("MIAboutPicture")->trigger();
    EXPECT_TRUE(shownWithPicture) << Messages.Texts.join('|').toStdString();
    EXPECT_TRUE(QFileInfo(AboutPictureFile()).isFile());
    const QImage installed(AboutPictureFile());
    // The chosen picture is a PNG and the installed one a JPEG, so the file is converted and not
    // just copied.
    EXPECT_EQ(QImageReader(AboutPictureFile()).format(), "jpeg");
    EXPECT_LE(installed.width(), 600);
    EXPECT_LE(installed.height(), 450);
    EXPECT_GE(installed.width(), 300);
    // The picture is 1200 by 300, a ratio of 4. Fitted to a width of 600 it would be 600 by 150.
    // The tolerance allows for rounding to whole pixels: 600 by 149 gives about 4.03 and passes.
    EXPECT_NEAR(double(installed.width()) / installed.height(), 4.0, 0.05);

    // Cancelled at the file and at the question to clear it: no box.
    const int shown = Messages.Shown();
    Messages.Answer("Cancel").Answer("No");
    Item("MIAboutPicture")->trigger();
    // Exactly two messages, the file dialog and the question, mean that the about box did not
    // follow.
    EXPECT_EQ(Messages.Shown(), shown + 2);
}

} // namespace

namespace {

// The entry and the menus above it are shown at some level.
bool EverShown(const TMenuEntry &entry)
{
    // The walk goes from the entry up through its parents and stops at the first hidden one, so an
    // entry that is itself shown but sits in a hidden menu counts as never shown. A parent name
    // not found in the table ends the walk as if the top were reached.
    for (const TMenuEntry *e = &entry; e;) {
        if (e->Shown == TMenuShown::Hidden)
            return false;
        const TMenuEntry *parent = nullptr;
        // An entry at the top has a null parent name, which must not be compared; the parent
        // pointer then stays null and ends the loop.
        if (e->Parent)
            for (const TMenuEntry &other : MainMenuTable())
                if (QLatin1String(other.Name) == QLatin1String(e->Parent))
                    parent = &other;
        e = parent;
    }
    return true;
}

} // namespace

// Every entry a user can see has a one-line hint.
TEST_F(MainMenu, EveryShownEntryHasAHint)
{
    Start(CollectionPath("Hints.kno"));
    Main()->SetLevel(levProfessional);
    QStringList without;
    int shown = 0;
    for (const TMenuEntry &entry : MainMenuTable()) {
        const QString hint = Item(entry.Name)->statusTip();
        if (!EverShown(entry))
            continue;
        // The shown entries are counted so that the test cannot pass on nothing: with a broken
        // table or walk the list of missing hints would be empty too.
        ++shown;
        // A hint of blanks counts as missing, and so does one with a line break, since the status
        // line has room for one line. The names are collected so that one run reports them
        // together.
        if (hint.trimmed().isEmpty() || hint.contains(u'\n'))
            without << QLatin1String(entry.Name);
    }
    EXPECT_GT(shown, 250);
    EXPECT_TRUE(without.isEmpty()) << without.join(' ').toStdString();
    // The hints the program's windows quote as they stand.
    const std::pair<const char *, const char *> quoted[] = {
        {"MIThemes", "Choose a theme that makes Quorvalen look best for you"},
        {"MIBackground", "Hide or show background behind Quorvalen"},
        {"MIBackgroundPicture", "Set a Quorvalen background picture "},
        {"MIAbout", "Quorvalen version information"},
        {"MIAboutPicture", "Choose a picture for Quorvalen About Box"},
    };
    // The texts are compared exactly, down to the blank at the end of the one for
    // MIBackgroundPicture.
    for (const auto &[name, hint] : quoted)
        EXPECT_EQ(Item(name)->statusTip(), QLatin1String(hint)) << name;
}

// The entry under the mouse puts its hint into the status line of the main
// window, in a menu of the bar and in a menu within it, while the learner
// has the hints on (a new collection starts with them off).
TEST_F(MainMenu, TheStatusLineShowsTheHintOfTheEntryUnderTheMouse)
{
    Start(CollectionPath("Hints.kno"));
    Main()->SetLevel(levProfessional);
    TStatBar *bar = Main()->StatBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(Main()->HintsOn());
    // The mouse on the entry; what the status line then shows.
    const auto hover = [&](QMenu *menu, QAction *entry) {
        // The spy is made anew for each call, so an entry hovered in an earlier menu cannot be
        // taken for this one.
        QSignalSpy hovered(menu, &QMenu::hovered);
        menu->popup(QPoint(10, 10));
        // The geometry of the entries and the mouse moves count on a menu that is laid out and on
        // the screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QPoint at = menu->actionGeometry(entry).center();
        // From a corner of the menu to the entry: a move that the menu
        // takes for the mouse's, wherever the pointer was before.
        QTest::mouseMove(menu, QPoint(2, 2));
        QTest::mouseMove(menu, at);
        const auto last = [&] { return hovered.isEmpty() ? nullptr : hovered.last().at(0).value<QAction *>(); };
        // The wait runs the event loop until the last hovered entry is the wanted one or time runs
        // out, because the move may pass over other entries first.
        const bool onEntry = QTest::qWaitFor([&] { return last() == entry; });
        EXPECT_TRUE(onEntry) << (last() ? last()->objectName().toStdString() : "none") << " at "
                             << at.x() << "," << at.y() << " of " << menu->width() << "x" << menu->height();
        // The line is read while the pointer is still on the entry; moving away or closing the
        // menu may change it.
        const QString shown = bar->Hinter->text();
        // The pointer leaves the entry: a menu opened at it again would not
        // take a move there for the mouse's.
        QTest::mouseMove(menu, QPoint(2, 2));
        menu->hide();
        // If the entry was never reached, a text that is no hint is returned, so a stale status
        // line cannot satisfy the caller's comparison.
        return onEntry ? shown : QStringLiteral("(not on the entry)");
    };
    QMenu *file = Menu()->Menu(QStringLiteral("MIFile"));
    ASSERT_NE(file, nullptr);
    // With the hints off the line may show something else, but not this hint. It is checked before
    // they are switched on, as the command changes the setting for the rest of the test.
    EXPECT_NE(hover(file, Item("MIBackup")), Item("MIBackup")->statusTip()) << "hints off";

    Item("MIHints")->trigger();
    ASSERT_TRUE(Main()->HintsOn());
    const struct {
        const char *Menu, *Entry;
    } cases[] = {
        {"MIFile", "MIBackup"},
        {"MIFile", "MINew"},
        {"MIImport", "MIFolders"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Entry);
        QMenu *menu = Menu()->Menu(QLatin1String(c.Menu));
        QAction *entry = Item(c.Entry);
        ASSERT_TRUE(menu && entry);
        // An empty hint would equal an empty status line and pass without proof.
        ASSERT_FALSE(entry->statusTip().isEmpty());
        EXPECT_EQ(hover(menu, entry).toStdString(), entry->statusTip().toStdString());
    }
}
