/*
 * Builds the menu bar from a static table and moves that single bar between windows. The
 * constructor walks the table once, creating menus and actions and looking them up by name in two
 * hashes that the later calls rely on. AttachTo takes the bar from its current window before
 * giving it to the next, while ApplyLevel walks the same table again to show or hide entries by
 * user level.
 */
#include "mainwindow/MainMenu.h"

#include "mainwindow/QVMain.h"

#include <QAction>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

const std::vector<TMenuEntry> &MainMenuTable()
{
    using S = TMenuShown;
    // Order matters here: a top menu must precede its entries, because the constructor looks the
    // parent up by name while it goes through the table.
    static const std::vector<TMenuEntry> table = {
        {"MIFile", nullptr, "&File", "", S::Always, false, nullptr},
        {"MIOpen", "MIFile", "&Open collection", "", S::Always, false, &TQVMain::MIOpenClick},
        {"MINew", "MIFile", "New collection", "", S::Always, false, &TQVMain::MINewClick},
        {"MIExit", "MIFile", "E&xit", "Alt+F4", S::Middle, true, &TQVMain::MIExitClick},
        {"MI1", "MIFile", "&1", "", S::Hidden, true, &TQVMain::ChooseFromPickList},
        {"MI2", "MIFile", "&2", "", S::Hidden, false, &TQVMain::ChooseFromPickList},
        {"MI3", "MIFile", "&3", "", S::Hidden, false, &TQVMain::ChooseFromPickList},
        {"MI4", "MIFile", "&4", "", S::Hidden, false, &TQVMain::ChooseFromPickList},
        {"MI5", "MIFile", "&5", "", S::Hidden, false, &TQVMain::ChooseFromPickList},
        {"MI6", "MIFile", "&6", "", S::Hidden, false, &TQVMain::ChooseFromPickList},
        {"MI7", "MIFile", "&7", "", S::Hidden, false, &TQVMain::ChooseFromPickList},
        {"MI8", "MIFile", "&8", "", S::Hidden, false, &TQVMain::ChooseFromPickList},
        {"MI9", "MIFile", "&9", "", S::Hidden, false, &TQVMain::ChooseFromPickList},
        {"MI10", "MIFile", "1&0", "", S::Hidden, false, &TQVMain::ChooseFromPickList},
        {"MI11", "MIFile", "11 (dummy)", "", S::Hidden, false, nullptr},
        {"MIHelp", nullptr, "&Help", "", S::Always, false, nullptr},
        {"MIAbout", "MIHelp", "&About", "", S::Always, false, &TQVMain::MIAboutClick},
    };
    return table;
}

namespace {

// Levels are compared by order, so an entry marked Middle shows at levMiddle and above. Hidden
// yields false at every level.
bool shownAt(TMenuShown shown, TQuorvalenLevel level)
{
    switch (shown) {
    case TMenuShown::Always:
        return true;
    case TMenuShown::Basic:
        return level >= levBasic;
    case TMenuShown::Middle:
        return level >= levMiddle;
    case TMenuShown::Professional:
        return level >= levProfessional;
    case TMenuShown::Hidden:
        break;
    }
    return false;
}

} // namespace

TMainMenu::TMainMenu(TQVMain *owner)
{
    FBar = new QMenuBar;
    FBar->setObjectName(QStringLiteral("TheMainMenu"));
    for (const TMenuEntry &entry : MainMenuTable()) {
        const QString name = QLatin1String(entry.Name);
        QAction *action = nullptr;
        if (!entry.Parent) {
            QMenu *menu = FBar->addMenu(QString::fromUtf8(entry.Caption));
            menu->setObjectName(name);
            FMenus.insert(name, menu);
            action = menu->menuAction();
        } else {
            QMenu *parent = FMenus.value(QLatin1String(entry.Parent));
            if (entry.SeparatorBefore)
                parent->addSeparator();
            action = parent->addAction(QString::fromUtf8(entry.Caption));
        }
        action->setObjectName(name);
        if (*entry.Keys)
            action->setShortcut(QKeySequence(QString::fromLatin1(entry.Keys)));
        // Until ApplyLevel runs, every entry not marked Hidden is visible, whatever its level.
        action->setVisible(entry.Shown != TMenuShown::Hidden);
        if (entry.Handler) {
            const auto handler = entry.Handler;
            // The action is passed along as the sender, so the one handler shared by the pick-list
            // entries can tell which was clicked. With owner as the context object, the connection
            // ends when owner is destroyed.
            QObject::connect(action, &QAction::triggered, owner, [owner, handler, action] { (owner->*handler)(action); });
        }
        FItems.insert(name, action);
    }
}

TMainMenu::~TMainMenu()
{
    // The bar is unhooked from its window's layout before it is deleted. If a window has already
    // deleted it as a child, FBar is null and both steps do nothing.
    Detach();
    delete FBar;
}

void TMainMenu::AttachTo(QWidget *window)
{
    if (!FBar || !window || window == FHolder)
        return;
    Detach();
    if (auto *main = qobject_cast<QMainWindow *>(window)) {
        main->setMenuBar(FBar);
    } else {
        FBar->setParent(window);
        if (window->layout())
            window->layout()->setMenuBar(FBar);
    }
    // Changing a widget's parent hides it, so the bar must be shown again.
    FBar->show();
    FHolder = window;
}

void TMainMenu::Detach()
{
    if (!FBar)
        return;
    // The layout is cleared only if it still holds this bar, so a menu bar set there by others
    // stays.
    if (FHolder && FHolder->layout() && FHolder->layout()->menuBar() == FBar)
        FHolder->layout()->setMenuBar(nullptr);
    FBar->hide();
    // Without a parent the bar survives the destruction of the window that showed it.
    FBar->setParent(nullptr);
    FHolder = nullptr;
}

void TMainMenu::ApplyLevel(TQuorvalenLevel level)
{
    // Hidden entries are skipped rather than hidden again, otherwise a level change would undo the
    // visibility the pick-list has given its own.
    for (const TMenuEntry &entry : MainMenuTable())
        if (entry.Shown != TMenuShown::Hidden)
            FItems.value(QLatin1String(entry.Name))->setVisible(shownAt(entry.Shown, level));
}
