// The main window's services as the other windows reach them, on the started
// program with its real windows: Go to from the knowledge tree, an element
// browser and the element window shows the element; the Compose bar's
// component-number button is released and the repetition stopwatch runs as the
// element window changes its state; the registry windows close when the
// collection's work asks.
#include "StartupFixture.h"

#include "contents/browser/Browser.h"
#include "contents/Contents.h"
#include "core/dialogs/InputDialogs.h"
#include "core/numeric/Queue.h"
#include "database/elements/ElementEnums.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"
#include "statistics/workload/Workload.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

class WindowServices : public StartupFixture {
protected:
    void SetUp() override
    {
        Start(CollectionPath("Services.kno"));
        for (const char *title : {"Cells", "Tissues", "Organs", "Systems"}) {
            const int element = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
            ASSERT_GT(element, 1);
            Db()->SetTitle(element, QLatin1String(title));
            Elements << element;
        }
    }
    // The element-number box answered with the number.
    static std::function<void(QDialog *)> Type(int element)
    {
        return [element](QDialog *d) { static_cast<TInputDlg *>(d)->Memo1->setPlainText(QString::number(element)); };
    }
    TElWind &ElementWindow() const { return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data())->Logic(); }
    // The open element browser (null when none is open).
    static QWidget *OpenBrowser()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TBrowser *>(w) && w->isVisible())
                return w;
        return nullptr;
    }
    // Makes the window the one the user works in, with the focus on the
    // control (a tree view takes its current row as it gets the focus).
    static void WorkIn(QWidget *window, QWidget *focus)
    {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        focus->setFocus();
        QCoreApplication::processEvents();
    }

    QList<int> Elements;
};

TEST_F(WindowServices, GoToFromTheTreeABrowserAndTheElementWindowShowsTheElement)
{
    auto *tree = qobject_cast<TContents *>(StartupWindows().Contents.data());
    ASSERT_NE(tree, nullptr);
    tree->show();
    TQueue queue(QString(), InMemory);
    for (int element : Elements)
        queue.Add(element, Unique);
    Main()->OpenQueueBrowser(&queue);
    QWidget *browser = OpenBrowser();
    ASSERT_NE(browser, nullptr);

    const struct {
        const char *window;
        QWidget *target;
        QWidget *focus;
        int element;
    } cases[] = {
        {"knowledge tree", tree, tree->findChild<QTreeView *>(), Elements[2]},
        {"element browser", browser, browser, Elements[3]},
    };
    for (const auto &c : cases) {
        ASSERT_NE(c.focus, nullptr) << c.window;
        WorkIn(c.target, c.focus);
        Services().ElementWindow().NewElement(Elements[0]);
        ASSERT_EQ(DisplayedElement(), Elements[0]) << c.window;
        const int boxes = Messages.Shown();
        // Ctrl+G: the window's "Go to" entry takes the key.
        Messages.Answer(Type(c.element), "OK");
        QTest::keyClick(c.focus, Qt::Key_G, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(Messages.Shown(), boxes + 1) << c.window << ": the element-number box was not asked";
        EXPECT_EQ(DisplayedElement(), c.element) << c.window;
    }

    // The element window's own Go to > Element number.
    auto *number = StartupWindows().ElWind->findChild<QAction *>(QStringLiteral("MIGoToElement"));
    ASSERT_NE(number, nullptr);
    Messages.Answer(Type(Elements[1]), "OK");
    number->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(DisplayedElement(), Elements[1]);
}

TEST_F(WindowServices, TheElementWindowReleasesTheNumberButtonWhenItChangesState)
{
    Services().ElementWindow().NewElement(Elements[0]);
    TElWind &window = ElementWindow();
    const QString caption = window.WindowCaption();
    ASSERT_FALSE(caption.isEmpty());
    QToolBar *compose = Main()->Toolbar(QStringLiteral("Compose"));
    ASSERT_NE(compose, nullptr);
    auto *numbers = compose->findChild<QToolButton *>(QStringLiteral("NumberButton"));
    auto *edit = compose->findChild<QToolButton *>(QStringLiteral("ToolButton60"));
    ASSERT_NE(numbers, nullptr);
    ASSERT_NE(edit, nullptr);

    numbers->click();
    ASSERT_TRUE(numbers->isChecked());
    EXPECT_TRUE(Main()->NumberButtonDown());
    EXPECT_TRUE(window.LabelsShown);
    EXPECT_EQ(window.WindowCaption(), QString::number(Elements[0]) + QStringLiteral(": ") + caption);

    // The Edit button switches the window's state: the tags go, the button
    // comes up and the caption is the title again.
    edit->click();
    EXPECT_FALSE(numbers->isChecked());
    EXPECT_FALSE(Main()->NumberButtonDown());
    EXPECT_FALSE(window.LabelsShown);
    EXPECT_EQ(window.WindowCaption(), caption);

    // Releasing a button that is up changes nothing.
    Main()->ReleaseNumberButton();
    EXPECT_FALSE(numbers->isChecked());
    EXPECT_FALSE(window.LabelsShown);
}

TEST_F(WindowServices, AQuestionStartsTheStopwatchAndReleasesTheNumbersAndAnAnswerStopsIt)
{
    const int item = Db()->AddNewElement(-1, 1, dmOnNode, etItem);
    ASSERT_GT(item, 1);
    Services().ElementWindow().NewElement(item);
    TElWind &window = ElementWindow();
    auto *numbers = Main()->Toolbar(QStringLiteral("Compose"))->findChild<QToolButton *>(QStringLiteral("NumberButton"));
    ASSERT_NE(numbers, nullptr);
    numbers->click();
    ASSERT_TRUE(window.LabelsShown);
    ASSERT_FALSE(Main()->IsTimerOn);

    // The learning cycle shows the question: the tags go, the stopwatch starts.
    window.SetElementState(stQuestion);
    EXPECT_FALSE(numbers->isChecked());
    EXPECT_FALSE(window.LabelsShown);
    EXPECT_TRUE(Main()->IsTimerOn);
    // Grading the answer stops it.
    window.SetElementState(stGrading);
    EXPECT_FALSE(Main()->IsTimerOn);
}

TEST_F(WindowServices, TheCollectionsWorkClosesTheOpenRegistryWindows)
{
    for (const int type : {int(rtText), int(rtImage)})
        ASSERT_TRUE(Main()->OpenReg(type)) << type;
    ASSERT_NE(RegistryWindowOf(rtText), nullptr);
    Services().MainWindow().CloseRegForms();
    QCoreApplication::processEvents();
    EXPECT_EQ(RegistryWindowOf(rtText), nullptr);
    EXPECT_EQ(RegistryWindowOf(rtImage), nullptr);
}

TEST_F(WindowServices, TheProgramComingBackBringsTheFirstOpenToolWindowForward)
{
    ElementWindow().NewElement(Elements[0]);
    QWidget *elementWindow = StartupWindows().ElWind.data();
    QWidget *commander = StartupWindows().CommanderDlg.data();
    ASSERT_TRUE(elementWindow && commander);
    // The user leaves the program from the element window and comes back;
    // the window that is then the active one.
    const auto leaveAndComeBack = [&](QWidget *expected) {
        WorkIn(elementWindow, elementWindow);
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        // Waits until the expected window is active; the caller compares
        // the one that is.
        static_cast<void>(QTest::qWaitFor([expected] { return QApplication::activeWindow() == expected; }));
        QWidget *active = QApplication::activeWindow();
        return active ? active->metaObject()->className() + QStringLiteral(" ") + active->objectName() : QString();
    };
    const auto name = [](QWidget *w) { return w->metaObject()->className() + QStringLiteral(" ") + w->objectName(); };
    EXPECT_EQ(leaveAndComeBack(elementWindow), name(elementWindow)) << "no tool window is open";

    ASSERT_TRUE(Main()->OpenReg(rtConcept));
    QWidget *registry = RegistryWindowOf(rtConcept);
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(leaveAndComeBack(registry), name(registry));

    // The commander, while shown, comes before the registry window.
    commander->show();
    EXPECT_EQ(leaveAndComeBack(commander), name(commander));
    commander->hide();
    EXPECT_EQ(leaveAndComeBack(registry), name(registry));
}

TEST_F(WindowServices, TheElementWindowsScheduleAndStatisticsMenusReachTheCollectionsScheduleWindows)
{
    ElementWindow().NewElement(Elements[0]);
    auto *form = qobject_cast<TElWindForm *>(StartupWindows().ElWind.data());
    ASSERT_NE(form, nullptr);
    // The Schedule pop-up comes up on the Calendar button.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
    QApplication::sendEvent(form->NextRepDate, &click);
    ASSERT_TRUE(form->ScheduleMenu->isVisible());
    form->ScheduleMenu->hide();
    const auto item = [form](QMenu *menu, const char *name) {
        QAction *a = menu->findChild<QAction *>(QLatin1String(name));
        EXPECT_NE(a, nullptr) << name;
        return a ? a : new QAction(form);
    };

    ASSERT_EQ(WorkloadWindow(), nullptr);
    item(form->ScheduleMenu, "MIWorkload")->trigger();
    ASSERT_NE(WorkloadWindow(), nullptr);
    EXPECT_TRUE(WorkloadWindow()->isVisible());

    // Today's outstanding elements in a browser.
    ASSERT_TRUE(Db()->MemorizeElement(Elements[1], 3, false));
    Db()->RescheduleElement(Elements[1], Db()->Today());
    item(form->ScheduleMenu, "MIOutstanding")->trigger();
    EXPECT_NE(Main()->Browser(btOutstanding), nullptr);

    // Mercy for the outstanding elements, left with Cancel.
    QString mercy;
    Messages.Answer([&](QDialog *d) { mercy = d->objectName(); }, "Cancel");
    item(form->ScheduleMenu, "MIMercy")->trigger();
    EXPECT_EQ(mercy, "MercyForm");
    EXPECT_EQ(Messages.Pending(), 0);

    // The memory status of the shown element: a topic has none.
    QMenu *statistics = form->findChild<QMenu *>(QStringLiteral("MIItemStatisticsMenu"));
    ASSERT_NE(statistics, nullptr);
    item(statistics, "MIMemoryStatus")->trigger();
    EXPECT_TRUE(Messages.Showed("Only graded items can have their memory variables determined"))
        << Messages.Texts.join('|').toStdString();
}

} // namespace
