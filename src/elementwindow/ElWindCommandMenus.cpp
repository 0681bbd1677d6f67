// The element window's own commands on its bars and in its smaller menus:
// the navigation bar's collection, search, replace, commander, history and
// help buttons, the learn bar's Edit and help buttons, the texts to edit, the
// alarm, the copy commands of the Copy and Paste buttons, the statistics of
// the shown element, and the text and component commands that have no menu
// builder of their own, and the pop-ups of the learn bar's Priority, Done and
// Duplicate buttons.
#include "elementwindow/ElWindForm.h"

#include "elementwindow/ElWind.h"
#include "memory/analysis/IntervalAdvice.h"
#include "platform/widgets/KeyDispatcher.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

QMenu *subMenu(QMenu *parent, const char *name, const QString &caption)
{
    QMenu *menu = parent->addMenu(caption);
    menu->setObjectName(QLatin1String(name) + QStringLiteral("Menu"));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

} // namespace

void TElWindForm::buildCommandMenus()
{
    TElWind *logic = FLogic.get();

    // ---- The bars ----
    const auto click = [this](QToolButton *button, std::function<void()> handler) {
        connect(button, &QToolButton::clicked, this, std::move(handler));
    };
    click(PickCollection, [logic] { logic->PickCollectionClick(); });
    click(SearchBtn, [logic] { logic->SearchBtnClick(); });
    click(ReplaceBtn, [logic] { logic->MISearchAndReplaceClick(); });
    click(CommanderBtn, [logic] { logic->CommanderBtnClick(); });
    click(HelpBtn, [logic] { logic->HelpBtnClick(); });
    click(HistoryBtn, [logic] { logic->HistoryButtonClick(); });
    click(EditBtn, [logic] { logic->MISwitchModeClick(); });
    click(LearnBarHelp, [logic] { logic->LearnBarHelpClick(); });
    connect(MIGoToElement, &QAction::triggered, this, [logic] { logic->MIGoToElementClick(); });

    // ---- Edit: the texts of the element ----
    command(EditMenu, "MIEditTitle", QStringLiteral("Edit &title"), QString(), [logic] { logic->MITitleClick(); });
    command(EditMenu, "MIEditFirstQuestion", QStringLiteral("Edit first &question"), QString(),
            [logic] { logic->EditFirst(u'Q'); });
    command(EditMenu, "MIEditFirstAnswer", QStringLiteral("Edit first &answer"), QString(),
            [logic] { logic->EditFirst(u'A'); });
    command(EditMenu, "MIEditAll", QStringLiteral("&Edit all"), QString(), [logic] { logic->EditFirst(u'E'); });
    EditMenu->addSeparator();
    command(EditMenu, "MISearchText", QStringLiteral("Find in article"), QStringLiteral("F3"),
            [logic] { logic->MISearchTextClick(); });

    // ---- The alarm ----
    AlarmMenu = subMenu(ElementMenu, "MIAlarm", QStringLiteral("&Alarm"));
    command(AlarmMenu, "MISetAlarm", QStringLiteral("Set alarm"), QString(), [logic] { logic->MISetAlarmClick(); });
    command(AlarmMenu, "Cancelalarm1", QStringLiteral("Cancel alarm"), QString(),
            [logic] { logic->Cancelalarm1Click(); });
    command(AlarmMenu, "Choosemusic1", QStringLiteral("Choose music"), QString(),
            [logic] { logic->Choosemusic1Click(); });

    // ---- Copy: the pop-up menu of the Copy and Paste buttons, also in the
    // clipboard menu ----
    CopyMenu = new QMenu(this);
    CopyMenu->setObjectName(QStringLiteral("CopyMenu"));
    command(CopyMenu, "MICopyComponent", QStringLiteral("Component"), QString(),
            [logic] { logic->CopyComponent(0); });
    command(CopyMenu, "MICopyQA", QStringLiteral("Q&&A"), QString(), [logic] { logic->MICopyQAClick(); });
    command(CopyMenu, "MICopyText", QStringLiteral("Texts"), QString(), [logic] { logic->MICopyTextClick(); });
    command(CopyMenu, "MICopyElement", QStringLiteral("Element"), QString(), [logic] { logic->CopyElementSource(); });
    connect(CopyMenu, &QMenu::aboutToShow, this, [logic] { logic->MICopyTextsClick(); });
    auto *copyTexts = new QAction(QStringLiteral("Copy te&xts"), ClipboardMenu);
    copyTexts->setObjectName(QStringLiteral("MICopyTexts"));
    copyTexts->setMenu(CopyMenu);
    ClipboardMenu->addAction(copyTexts);
    for (QToolButton *button : {CopyBtn, PasteBtn}) {
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button](const QPoint &at) { CopyMenu->popup(button->mapToGlobal(at)); });
    }

    buildLearnBarPopups();

    // ---- The statistics of the shown element ----
    LearningMenu->addSeparator();
    StatisticsMenu = subMenu(LearningMenu, "MIItemStatistics", QStringLiteral("&Statistics"));
    command(StatisticsMenu, "MIShowRepetitionHistory", QStringLiteral("Repetition history"), QString(),
            [logic] { logic->MIShowRepetitionHistoryClick(); });
    command(StatisticsMenu, "MIMemoryStatus", QStringLiteral("Memory status"), QString(),
            [logic] { logic->MIMemoryStatusClick(); });
    StatisticsMenu->addSeparator();
    for (const auto &[name, caption, mode] : std::initializer_list<std::tuple<const char *, QString, int>>{
             {"MIBestForgettingIndex", QStringLiteral("Best forgetting index"), osBestForgettingIndex},
             {"MIOptimumRepetitionSchedule", QStringLiteral("Export forgetting index data"),
              osForgettingIndexReport},
             {"MINextRepetitionSInc", QStringLiteral("Next repetition stability"), osNextRepetition},
         }) {
        const int m = mode;
        command(StatisticsMenu, name, caption, QString(), [logic, m] { logic->ShowOptimumScheduleClick(m); });
    }
    command(StatisticsMenu, "MIRepetitionsSimulation", QStringLiteral("Repetition simulation"), QString(),
            [logic] { logic->MIRepetitionsSimulationClick(); });
    command(StatisticsMenu, "MIDifficultyAnalysis", QStringLiteral("Difficulty analysis"), QString(),
            [logic] { logic->MIDifficultyAnalysisClick(); });

    // ---- Text commands ----
    connect(MICopyTranscription, &QAction::triggered, this, [logic] { logic->MICopyTranscriptionClick(); });
    connect(MIReadOnly, &QAction::triggered, this, [logic] { logic->MIReadOnlyClick(); });
    connect(MICaseSensitive, &QAction::triggered, this, [logic] { logic->MICaseSensitiveClick(); });
    connect(MIPasteHTML, &QAction::triggered, this, [logic] { logic->MIPasteHTMLClick(); });

    // ---- Component commands ----
    if (QAction *browser = ComponentMenu->findChild<QAction *>(QStringLiteral("MIBrowserMenu")))
        connect(browser, &QAction::triggered, this, [logic] { logic->MIBrowserMenuClick(); });
    if (QMenu *image = ComponentMenu->findChild<QMenu *>(QStringLiteral("MIImageMenu")))
        command(image, "MIEditHitArea", QStringLiteral("&Edit hit-area"), QString(),
                [logic] { logic->MIEditHitAreaClick(); });
}

void TElWindForm::buildLearnBarPopups()
{
    TElWind *logic = FLogic.get();
    const auto action = [this](const char *name) {
        QAction *a = findChild<QAction *>(QLatin1String(name));
        Q_ASSERT(a);
        return a;
    };
    const auto popup = [this](const char *name, QToolButton *button) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QLatin1String(name));
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this,
                [menu, button](const QPoint &at) { menu->popup(button->mapToGlobal(at)); });
        return menu;
    };

    // Priority: the priority commands of the learning menu.
    PriorityMenu = popup("PriorityMenu", PriorityBtn);
    PriorityMenu->addActions({action("MIModifyPriority"), action("MIIncreasePriority"), action("MIDecreasePriority")});

    // Done: what can go of the element, from its processed texts to the whole
    // element, and dropping it from learning.
    DelMenu = popup("Del", Done);
    DelMenu->addAction(action("MIDone"));
    DelMenu->addSeparator();
    DelMenu->addActions({action("MIDeleteProcessedTexts"), MIDeleteComponents, MIDeleteElement});
    DelMenu->addSeparator();
    DelMenu->addAction(action("MIDismiss"));
    connect(DelMenu, &QMenu::aboutToShow, this, [this] { ElementMenuPopup(); });

    // Duplicate: the element copied within the collection, to the clipboard
    // and into another collection.
    DupMenu = popup("Dup", DuplicateBtn);
    command(DupMenu, "MIDuplicate", QStringLiteral("&Duplicate\tAlt+D"), QString(),
            [logic] { logic->MIDuplicateClick(); });
    command(DupMenu, "MICopyElementSource", QStringLiteral("Copy &element"), QString(),
            [logic] { logic->CopyElementSource(); });
    command(DupMenu, "MITransferElement", QStringLiteral("&Transfer"), QString(),
            [logic] { logic->MITransferElementClick(); });
}
