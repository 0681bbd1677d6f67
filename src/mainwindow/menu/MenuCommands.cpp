// The main menu's opening handlers and its commands of levels, windows, help
// and the web.
#include "components/media/PlayerPage.h"
#include "contents/BranchOperations.h"
#include "contents/Contents.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/InputDialogs.h"
#include "core/files/Drives.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "elementwindow/ElWind.h"
#include "database/elements/TextFilters.h"
#include "elementwindow/ElWindForm.h"
#include "exchange/text/TextExport.h"
#include "memory/history/HistoryBackup.h"
#include "mainwindow/Layouts.h"
#include "database/seams/StatisticsServices.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/menu/MenuRules.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/menu/Toolbars.h"
#include "mainwindow/startup/StartupWindows.h"
#include "mainwindow/StatusBar.h"
#include "platform/IniFile.h"
#include "database/seams/PlanningServices.h"
#include "platform/widgets/KeyDispatcher.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>

namespace {

// Sets both states at once. Without a menu, or with a name the menu does not know, nothing
// happens, so callers need not test for either.
void setEntry(TMainMenu *menu, const char *name, bool visible, bool enabled)
{
    if (QAction *item = menu ? menu->Item(QLatin1String(name)) : nullptr) {
        item->setVisible(visible);
        item->setEnabled(enabled);
    }
}

// Leaves the visibility as it was, for entries whose showing is decided by the level.
void enableEntry(TMainMenu *menu, const char *name, bool enabled)
{
    if (QAction *item = menu ? menu->Item(QLatin1String(name)) : nullptr)
        item->setEnabled(enabled);
}

} // namespace

// The cast gives null both when the window is gone and when it is of another class, so every
// caller has to test the result.
TElWind *TQVMain::ElWindLogic() const
{
    auto *form = qobject_cast<TElWindForm *>(StartupWindows().ElWind.data());
    return form ? &form->Logic() : nullptr;
}

void TQVMain::MITasklistClick()
{
    if (!FDatabase || !FDatabase->Opened())
        return;
    // Both numbers stay 0 when no element is displayed.
    int task = 0, tasklist = 0;
    if (const int element = Services().ElementWindow().TheElement(); element > 0)
        FDatabase->GetTaskData(element, task, tasklist);
    // The element's task is passed on only when it belongs to the current tasklist: with the
    // element's task on list 3 and list 2 current, the manager is opened with 0.
    PlanningServices().ShowTaskManager(tasklist == CurrentTasklistNo ? task : 0);
}

// ---- File ----

void TQVMain::MIFileClick()
{
    TMainMenu *menu = TheMainMenu();
    // Opened() is tested first, so the count is read only from an open collection.
    enableEntry(menu, "MIExportLearning", FDatabase->Opened() && FDatabase->DataRecord.MemorizedCount > 0);
    UpdateRepairMenuItem();
}

// Called both when the File menu opens and after a change of level, so the entry is right
// whichever happened last.
void TQVMain::UpdateRepairMenuItem()
{
    setEntry(TheMainMenu(), "MIRecover", QuorvalenLevel() >= levMiddle, true);
}

void TQVMain::MIImportRepHistoryClick()
{
    // The order matters: the import mode is asked for only with an open collection, and the file
    // is imported only when that question returns true.
    if (FDatabase->Opened() && AskRepetitionHistoryImportMode())
        ImportRepetitionHistoryFile();
}

void TQVMain::MIImportLearningClick()
{
    Services().Exchange().ImportCollectionText(imLearningAll);
}

void TQVMain::MIImportTextClick()
{
    Services().Exchange().ImportCollectionText(imText);
}

void TQVMain::MIExportLearningClick()
{
    Services().Exchange().ExportElementsAsText(1);
}

void TQVMain::MIExportRepHistoryClick()
{
    if (FDatabase->Opened())
        ExportRepetitionHistoryFile();
}

void TQVMain::Lexicon1Click()
{
    if (FDatabase->Opened())
        FDatabase->ExportLexicon();
}

// The table's level rules are applied first, so that the repair entry and the pick-list entries,
// which have rules of their own, get their final state afterwards. An exception is reported and
// skips the steps that remain.
void TQVMain::UpdateMenuLevel()
{
    try {
        if (FMainMenu)
            FMainMenu->ApplyLevel(QuorvalenLevel());
        ApplyToolbarLevel(Toolbars, QuorvalenLevel());
        UpdateRepairMenuItem();
        UpdatePickListMenu();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting menu options visibility"), &e);
    }
}

void TQVMain::MILevelClick()
{
    // Indexed by the level itself, so the names must keep the order of the level values, with
    // levBeginner as 0.
    static const char *const items[] = {"MIBeginner", "MIBasic", "MIMiddle", "MIProfessional"};
    for (int level = levBeginner; level <= levProfessional; ++level)
        if (QAction *item = FMainMenu->Item(QLatin1String(items[level]))) {
            const bool current = level == QuorvalenLevel();
            item->setCheckable(true);
            item->setChecked(current);
            // The current level is ticked and greyed, the other three can be chosen: at levBasic
            // only MIBasic is disabled.
            item->setEnabled(!current);
        }
}

void TQVMain::ActNextLevelExecute()
{
    SetLevel(NextLevel(QuorvalenLevel()));
}

void TQVMain::ActPrevLevelExecute()
{
    SetLevel(PreviousLevel(QuorvalenLevel()));
}

// ---- Edit, Search, Toolkit ----

namespace {

// No element window and no displayed element both count as 0 components, so one comparison with 0
// serves the callers.
int shownComponentCount(TElWind *elementWindow)
{
    return elementWindow && elementWindow->TheElement() != 0 ? elementWindow->ComponentNo() : 0;
}

} // namespace

void TQVMain::MIEditClick()
{
    if (!FMainMenu)
        return;
    // The level goes first because it can also enable entries; the component count must have the
    // last word on MIDeleteComponents.
    FMainMenu->ApplyLevel(QuorvalenLevel());
    enableEntry(FMainMenu.get(), "MIDeleteComponents", shownComponentCount(ElWindLogic()) > 0);
}

// Does its work only while this window shows the bar. It moves Alt+F10 to the one context menu
// entry that fits the windows now present, and enables the browser and registry entries by whether
// such windows exist.
void TQVMain::UpdateMenusMenu()
{
    if (!FMainMenu || FMainMenu->Holder() != this)
        return;
    try {
        // The key is taken from all four entries before one gets it, so that two of them never
        // hold it together.
        static const char *const entries[] = {"MIElementMenu", "MIContentsMenu", "MIBrowserMenu", "MIRegistryMenu"};
        for (const char *name : entries)
            if (QAction *item = FMainMenu->Item(QLatin1String(name)))
                SetMenuKey(item, QKeySequence());
        // A guarded pointer turns null when its browser is destroyed, so leftover places in the
        // list do not count as browsers.
        const bool browser = std::any_of(FBrowsers.begin(), FBrowsers.end(),
                                         [](const QPointer<QWidget> &b) { return !b.isNull(); });
        // The callback may be unset; that counts as no registry window.
        const bool registry = RegistryWindowExists && RegistryWindowExists();
        enableEntry(FMainMenu.get(), "MIBrowserMenu", browser);
        enableEntry(FMainMenu.get(), "MIRegistryMenu", registry);
        const bool contents = qobject_cast<TContents *>(QApplication::activeWindow()) != nullptr;
        const QString target = ContextMenuEntry(contents, browser, registry);
        if (QAction *item = FMainMenu->Item(target))
            SetMenuKey(item, QKeySequence(Qt::ALT | Qt::Key_F10));
        // The component entry is brought up to date only when the element menu gets the key; in
        // the other cases it keeps its state.
        if (target == QLatin1String("MIElementMenu"))
            enableEntry(FMainMenu.get(), "MIComponentMenu", shownComponentCount(ElWindLogic()) > 0);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating context menu shortcuts"), &e);
    }
}

void TQVMain::MISearchClick()
{
    if (!FDatabase->Opened())
        return;
    // Pairs each entry with a pointer to the database member that holds its registry, so one loop
    // can serve them all. A new counted registry needs just one more row here.
    const struct {
        const char *Entry;
        TRegistry *TDatabase::*Registry;
    } counted[] = {
        {"MIText", &TDatabase::TextRegistry},         {"MiConceptRegistry", &TDatabase::ConceptRegistry},
        {"MILinkRegistry", &TDatabase::LinkRegistry}, {"MITasklists", &TDatabase::TasklistRegistry},
        {"MIComment", &TDatabase::CommentRegistry},   {"MIFont", &TDatabase::FontRegistry},
        {"MIReference", &TDatabase::ReferenceRegistry}, {"MILexicon", &TDatabase::LexiconRegistry},
        {"MIOLE", &TDatabase::OLERegistry},           {"MIImage", &TDatabase::ImageRegistry},
        {"MISound", &TDatabase::SoundRegistry},       {"MIVideo", &TDatabase::VideoRegistry},
        {"MIStyle", &TDatabase::StyleRegistry},       {"MIScript", &TDatabase::ScriptRegistry},
        {"MIBinary", &TDatabase::BinaryRegistry},     {"MITemplate", &TDatabase::TemplateRegistry},
    };
    for (const auto &entry : counted) {
        // The registry is fetched through the member pointer at each opening, so the count is that
        // of the present database; a registry that does not exist counts as empty.
        const TRegistry *registry = FDatabase.get()->*entry.Registry;
        ShowRegistryMenuCount(QLatin1String(entry.Entry), registry ? registry->RegistrySize[0] : 0);
    }
    TRegistry *translation = FDatabase->TranslationRegistry;
    // This entry shows no count and keeps its visibility; it is only greyed while the registry is
    // absent or empty. The two pronunciation entries below ask only that their registry exists,
    // even with no members.
    enableEntry(FMainMenu.get(), "MITranslation", translation && translation->RegistrySize[0] > 0);
    const bool phonetic = FDatabase->PhoneticRegistry != nullptr;
    enableEntry(FMainMenu.get(), "MIPronunciation", phonetic);
    enableEntry(FMainMenu.get(), "MIPronunciationBySound", phonetic);
}

void TQVMain::ShowRegistryMenuCount(const QString &entry, int count)
{
    QAction *item = FMainMenu ? FMainMenu->Item(entry) : nullptr;
    if (!item)
        return;
    // The caption is read back from the item, possibly with the count of an earlier opening, and
    // is cut at its first blank before the new count is added. At Professional "Image (12)" with
    // 13 members becomes "Image (13)", not "Image (12) (13)".
    const TCountedEntry counted = RegistryCountEntry(MenuCaption(item), count, QuorvalenLevel());
    SetMenuCaption(item, counted.Caption);
    item->setEnabled(counted.Enabled);
    // An entry kept for the Professional level stays hidden below it.
    bool allowed = true;
    // A name that the table lacks stays allowed, and then the count alone decides.
    for (const TMenuEntry &row : MainMenuTable())
        if (entry == QLatin1String(row.Name))
            allowed = ShownAtLevel(row.Shown, QuorvalenLevel());
    // Both rules must agree: an entry kept for Professional with 5 members passes the count at
    // Middle, but its level rule still hides it.
    item->setVisible(counted.Visible && allowed);
}

void TQVMain::MIYouTubeClick()
{
    // The element window's own command comes first; the general search is used only while there is
    // no such window.
    if (TElWind *window = ElWindLogic())
        window->YouTubevideos1Click();
    else
        SearchYouTube(QString());
}

void TQVMain::MIApplyFilterClick()
{
    FilterCollection();
}

void TQVMain::MIToolsClick()
{
    if (FMainMenu)
        FMainMenu->ApplyLevel(QuorvalenLevel());
}

// ---- View, Toolkit: the knowledge tree's branch ----

void TQVMain::MIBrowseNodeClick()
{
    if (TContents *tree = MainContentsWindow())
        BrowseCurrentNode(*tree, false);
}

void TQVMain::MIRandomNodeClick()
{
    if (TContents *tree = MainContentsWindow())
        TestCurrentNode(*tree);
}

// ---- Window ----

void TQVMain::MIWindowClick()
{
    TMainMenu *menu = FMainMenu.get();
    if (!menu)
        return;
    if (QAction *item = menu->Item(QStringLiteral("MIStatusBar"))) {
        item->setCheckable(true);
        // The tick is read from the window itself at each opening, so it is right even when the
        // bar was shown or hidden by other means. A missing window counts as not visible.
        item->setChecked(StartupWindows().StatBar && StartupWindows().StatBar->isVisible());
    }
    if (QAction *item = menu->Item(QStringLiteral("MIBackground"))) {
        item->setCheckable(true);
        item->setChecked(StartupWindows().Back && StartupWindows().Back->isVisible());
    }
    if (QAction *item = menu->Item(QStringLiteral("MIHints"))) {
        // The picture follows the hint switch at each opening, and the line below sets the level
        // rule again.
        item->setProperty("imageIndex", HintsOn() ? 229 : 230);
        item->setVisible(QuorvalenLevel() >= levProfessional);
    }
    UpdateCustomLayoutMenu();
}

// Fills the entries AL1 to AL9 from the saved layouts. Without a layout file the list of names is
// empty, so all nine are hidden.
void TQVMain::UpdateCustomLayoutMenu()
{
    const QStringList names = LayoutFile() ? ReadLayoutNames(*LayoutFile()) : QStringList();
    const std::vector<TLayoutEntry> entries = CustomLayoutMenu(names, GetDefaultLayoutName());
    for (int i = 0; i < CustomLayoutEntries; ++i) {
        // Entry names count from 1 and the vector from 0: AL1 takes entries[0].
        QAction *item = FMainMenu->Item(QStringLiteral("AL") + QString::number(i + 1));
        if (!item)
            continue;
        const TLayoutEntry &entry = entries[size_t(i)];
        item->setVisible(entry.Visible);
        // A hidden entry keeps its old caption and tick; both are set anew before it is shown
        // again.
        if (!entry.Visible)
            continue;
        item->setText(entry.Caption);
        // Checkable is set before the tick, since only a checkable action can be checked.
        item->setCheckable(entry.Checked);
        item->setChecked(entry.Checked);
        // The other entries get -1, so that a layout that was the default before does not keep the
        // check image.
        item->setProperty("imageIndex", entry.Checked ? MenuCheckImage : -1);
    }
}

void TQVMain::ShowStartupWindow(QWidget *window)
{
    if (!window)
        return;
    // Brings the window out of a minimized or maximized state first; raising and activating alone
    // would leave a minimized window down.
    window->showNormal();
    window->raise();
    window->activateWindow();
}

void TQVMain::ApplyDefaultLayoutCommand()
{
    ApplyDefaultLayout();
}

void TQVMain::MIStatusBarClick()
{
    // Toggles against the StatusBarShown flag, while the tick in the Window menu goes by the bar's
    // real visibility.
    if (TStatBar *bar = StatBar())
        bar->SetStatusBarVisible(!StatusBarShown);
}

// ---- Help ----

void TQVMain::MIHelpClick()
{
    TMainMenu *menu = FMainMenu.get();
    // The file is looked for at each opening, so the entry follows it when it appears or goes
    // away.
    enableEntry(menu, "MITipOfTheDay", QFileInfo(GetTipsFileName()).isFile());
    if (QAction *item = menu->Item(QStringLiteral("MIHelpContext")))
        item->setText(QStringLiteral("Context\tF1"));
}

// Adds the letter to the caption that is there, so it must run once for a built menu: a second
// call would append another tab and letter.
void TQVMain::AddEditKeyHints()
{
    const struct {
        const char *Entry;
        char Letter;
    } hints[] = {{"MIEditFirstQ", 'Q'}, {"MIEditFirstA", 'A'}, {"MIEditTexts", 'E'}};
    for (const auto &hint : hints)
        if (QAction *item = FMainMenu->Item(QLatin1String(hint.Entry)))
            item->setText(item->text() + QLatin1Char('\t') + QLatin1Char(hint.Letter));
}

void TQVMain::OpenWebPage(TWebAddress page)
{
    // Without program settings no page opens. The hosts are read from them at each call and are
    // not kept between calls.
    if (INIFile())
        OpenURL(WebPageAddress(page, ReadWebHosts(*INIFile())));
}

void TQVMain::WebSearch(TWebSearch search)
{
    QString text;
    // A false answer from the dialog ends the command before any address is built.
    if (!InputTextDefault(QStringLiteral("Search"), QStringLiteral("Text to search:"), text))
        return;
    if (INIFile())
        OpenURL(WebSearchAddress(search, text, ReadWebHosts(*INIFile())));
}

void TQVMain::MIBugReportClick()
{
    Services().Exchange().SendErrorReport(QString(), SupportAddress(QStringLiteral("bug")));
}

void TQVMain::OpenWorkload()
{
    // The failure is reported here, because an exception must not pass out of a menu click into
    // Qt's event loop.
    try {
        StatisticsServices().OpenWorkload(this);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot open Workload"), &e);
    }
}

// ---- Element commands ----

void TQVMain::AddNewElement(uint8_t elementType)
{
    // The new element's first text takes the keys typed meanwhile.
    const TTypeAheadScope typing;
    // The window comes to the front before the element is appended, and the scope object above
    // lasts until the method returns, so it covers both steps.
    TElementWindowServices &window = Services().ElementWindow();
    window.BringToFront();
    window.AppendElement(elementType, false);
}

void TQVMain::DeleteDisplayedElement()
{
    // Without an element window there is nothing displayed to delete, and the command does
    // nothing.
    if (TElWind *window = ElWindLogic()) {
        window->BringToFront();
        window->DeleteCurrentElement();
    }
}

void TQVMain::MemorizeDisplayedElement()
{
    Services().ElementWindow().RememberElement(icAsk);
}
