// Every command a user can reach has its work. The program is started with
// its real windows and, at every user level, the main window, the element
// window, the knowledge tree, an element browser and each registry window are
// walked: every entry of their menus (submenus, context and process menus
// included) and every button of their bars. A shown entry that has neither a
// handler nor a submenu fails the walk, unless the list below names
// it with its reason.
#include "mainwindow/StartupFixture.h"

#include "contents/browser/Browser.h"
#include "core/numeric/Queue.h"
#include "database/elements/ElementEnums.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/widgets/FlowLayout.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <map>

namespace {

// Entries that have no command of their own by design.
const std::map<QString, const char *> NoCommand = {
    {"ElementWindow/MIGlobalShortcuts/MIShowReference", "a hidden shortcut entry that runs nothing"},
};

// QObject keeps the count of a signal's receivers for its subclasses; the
// probe names it so that the walk can read it.
struct TSignalProbe : QObject {
    using QObject::receivers;
};

int receiverCount(const QObject *object, const char *signal)
{
    constexpr auto receivers = &TSignalProbe::receivers;
    return (object->*receivers)(signal);
}

// Qt connects an action's triggered signal to every menu and tool button that
// shows it; a handler of the program's own comes on top.
bool actionHandled(const QAction *action)
{
    int internal = 0;
    for (const QObject *holder : action->associatedObjects())
        if (qobject_cast<const QMenu *>(holder) || qobject_cast<const QToolButton *>(holder))
            ++internal;
    return receiverCount(action, SIGNAL(triggered(bool))) > internal || receiverCount(action, SIGNAL(toggled(bool))) > 0;
}

// The menu of the entries that do not fit a menu bar or a tool bar.
bool overflowMenu(const QMenu *menu)
{
    const QWidget *owner = menu->parentWidget();
    if (!owner)
        return false;
    for (const char *name : {"qt_menubar_ext_button", "qt_toolbar_ext_button"}) {
        const auto *extension = owner->objectName() == QLatin1String(name)
                                    ? qobject_cast<const QToolButton *>(owner)
                                    : owner->findChild<QToolButton *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        if (extension && extension->menu() == menu)
            return true;
    }
    return false;
}

QString nameOf(const QObject *object, const QString &text)
{
    if (!object->objectName().isEmpty())
        return object->objectName();
    QString shown = text;
    return shown.remove(QLatin1Char('&')).trimmed();
}

// Walks the menus and bars of one window, collecting the shown leaves that
// have no handler as "window/menu/.../entry".
class TWalk {
public:
    QSet<QString> Unwired;
    int Leaves = 0;

    void Window(const QString &name, QWidget *window)
    {
        FVisited.clear();
        // The menus that are no submenu of another menu of the window.
        const QList<QMenu *> menus = window->findChildren<QMenu *>();
        QSet<QMenu *> submenus;
        for (QMenu *menu : menus)
            for (QAction *action : menu->actions())
                if (action->menu())
                    submenus.insert(action->menu());
        for (QMenu *menu : menus)
            // A bar's overflow menu repeats entries of the bar, walked there.
            if (!submenus.contains(menu) && !overflowMenu(menu))
                Menu(name + u'/' + nameOf(menu, menu->title()), menu);
        for (QMenuBar *bar : window->findChildren<QMenuBar *>())
            for (QAction *action : bar->actions())
                if (QMenu *menu = action->menu(); menu && action->isVisible())
                    Menu(name + u'/' + nameOf(menu, menu->title()), menu);
        static const QRegularExpression barName(QStringLiteral("(Bar|Panel|bar)$"));
        for (QWidget *bar : window->findChildren<QWidget *>())
            if (qobject_cast<QToolBar *>(bar) || dynamic_cast<TFlowLayout *>(bar->layout())
                || barName.match(bar->objectName()).hasMatch())
                Bar(name + u'/' + bar->objectName(), bar);
    }

    void Menu(const QString &path, QMenu *menu)
    {
        if (FVisited.contains(menu))
            return;
        FVisited.insert(menu);
        // Menus filled when they open are filled first.
        Q_EMIT menu->aboutToShow();
        for (QAction *action : menu->actions())
            Action(path, action, menu);
    }

    void Action(const QString &path, QAction *action, QMenu *owner)
    {
        if (action->isSeparator() || !action->isVisible())
            return;
        const QString here = path + u'/' + nameOf(action, action->text());
        if (QMenu *submenu = action->menu()) {
            Menu(here, submenu);
            return;
        }
        ++Leaves;
        const bool handled = actionHandled(action)
                             || (owner && receiverCount(owner, SIGNAL(triggered(QAction *))) > 0)
                             || (action->actionGroup()
                                 && receiverCount(action->actionGroup(), SIGNAL(triggered(QAction *))) > 0);
        if (!handled)
            Unwired.insert(here);
    }

    void Bar(const QString &path, QWidget *bar)
    {
        for (QAbstractButton *button : bar->findChildren<QAbstractButton *>()) {
            if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
                continue;
            if (!button->isVisibleTo(bar))
                continue;
            const QString here = path + u'/' + nameOf(button, button->text());
            auto *tool = qobject_cast<QToolButton *>(button);
            if (tool && tool->menu()) {
                Menu(here, tool->menu());
                if (receiverCount(button, SIGNAL(clicked(bool))) == 0 && receiverCount(button, SIGNAL(pressed())) == 0)
                    continue;
            }
            if (tool && tool->defaultAction()) {
                Action(path, tool->defaultAction(), nullptr);
                continue;
            }
            ++Leaves;
            const bool handled = receiverCount(button, SIGNAL(clicked(bool))) > 0
                                 || receiverCount(button, SIGNAL(pressed())) > 0
                                 || receiverCount(button, SIGNAL(released())) > 0
                                 || receiverCount(button, SIGNAL(toggled(bool))) > 0
                                 || (tool && receiverCount(tool, SIGNAL(triggered(QAction *))) > 0);
            if (!handled)
                Unwired.insert(here);
        }
    }

private:
    QSet<QMenu *> FVisited;
};

class MenuWalk : public StartupFixture {
protected:
    void SetUp() override
    {
        Start(CollectionPath("Walk.kno"));
        for (int i = 0; i < 3; ++i) {
            const int element = Db()->AddNewElement(-1, 1, dmOnNode, i == 0 ? etTopic : etItem);
            ASSERT_GT(element, 1);
            Queue.Add(element, Unique);
        }
    }
    TQueue Queue{QString(), InMemory};
};

TEST_F(MenuWalk, EveryShownEntryAndButtonHasItsWork)
{
    TWalk walk;
    QStringList missingWindows;
    for (const int level : {levBeginner, levBasic, levMiddle, levProfessional}) {
        Main()->SetLevel(level);
        ASSERT_EQ(QuorvalenLevel(), level);
        Main()->OpenQueueBrowser(&Queue);
        QWidget *browser = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TBrowser *>(w))
                browser = w;
        const TStartupWindows &windows = StartupWindows();
        const std::pair<const char *, QWidget *> fixed[] = {
            {"Main", Main()},
            {"ElementWindow", windows.ElWind},
            {"KnowledgeTree", windows.Contents},
            {"Browser", browser},
        };
        for (const auto &[name, window] : fixed) {
            if (!window) {
                missingWindows << QStringLiteral("%1 at level %2").arg(QLatin1String(name)).arg(level);
                continue;
            }
            walk.Window(QLatin1String(name), window);
        }
        for (int type = rtText; type < RegistryTypeCount; ++type) {
            Main()->OpenReg(type);
            if (TRegistryForm *form = RegistryWindowOf(type))
                walk.Window(QStringLiteral("Registry%1").arg(type), form);
        }
        Main()->CloseRegForms();
        Main()->CloseBrowsers();
    }
    EXPECT_TRUE(missingWindows.isEmpty()) << missingWindows.join(u'\n').toStdString();
    // The walk reached the commands of every window.
    EXPECT_GT(walk.Leaves, 500);

    QStringList failures;
    for (const QString &entry : walk.Unwired)
        if (!NoCommand.count(entry))
            failures << entry;
    for (const auto &[entry, why] : NoCommand)
        if (!walk.Unwired.contains(entry))
            failures << entry + QStringLiteral(" has a handler now: take it off the no-command list");
    failures.sort();
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " entries:\n" << failures.join(u'\n').toStdString();
}

} // namespace
