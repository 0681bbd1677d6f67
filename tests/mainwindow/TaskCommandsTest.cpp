// The task manager and the tasklist editor in the running program: Find and
// Find all through the find dialog, a task moved to a tasklist picked in the
// target chooser, a tasklist merged into the one accepted in the tasklist
// registry window, and the tasklist's concept accepted in the concept registry
// window.
#include "StartupFixture.h"

#include "components/ComponentData.h"
#include "contents/Contents.h"
#include "contents/FindDialog.h"
#include "contents/TargetChooser.h"
#include "contents/search/FindDlg.h"
#include "contents/search/TextSearch.h"
#include "core/numeric/Queue.h"
#include "core/dialogs/ComboBoxes.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "elementwindow/ElWind.h"
#include "database/learning/SubsetFiles.h"
#include "mainwindow/menu/MainMenu.h"
#include "planning/TaskManager.h"
#include "planning/Tasklist.h"
#include "planning/TasklistEditor.h"
#include "platform/widgets/StringGrid.h"
#include "registries/ConceptRegistry.h"
#include "registries/TasklistRegistry.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedAnswerer.h"

#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>

namespace {

class TaskCommands : public StartupFixture {
protected:
    void SetUp() override
    {
        Start(CollectionPath("Tasks.kno"));
        Main()->SetLevel(levProfessional);
        Home = CurrentTasklistNo;
    }
    void TearDown() override
    {
        CloseFindDialog();
        CloseRegistryWindows();
        Exit();
    }
    // A task element on the current tasklist; its element.
    int AddTask(const QString &description, double value)
    {
        const int e = Db()->AddNewTypedElement(-1, 1, dmOnNode, etTask);
        int task = 0, tasklist = 0;
        Db()->GetTaskData(e, task, tasklist);
        Db()->Tasklist->SetDescription(task, description);
        Db()->Tasklist->SetTaskParams(task, TTaskParams{value, 1, dfNone, 0, 0});
        return e;
    }
    // The grid row of the task (0 when the grid does not list it).
    static int RowOf(TTaskManager &manager, int task)
    {
        for (int r = 1; r < manager.StringGrid1->model()->rowCount(); ++r)
            if (manager.StringGrid1->Object(0, r) == task)
                return r;
        return 0;
    }
    int TaskOf(int element)
    {
        int task = 0, tasklist = 0;
        Db()->GetTaskData(element, task, tasklist);
        return task;
    }
    int AddTasklist(const QString &name)
    {
        TTasklistRecord record;
        Db()->TasklistRegistryExt()->InitializeTasklist(record);
        return Db()->TasklistRegistryExt()->AddTasklist(record, name, false);
    }
    int TasklistOf(int element)
    {
        int task = 0, tasklist = 0;
        Db()->GetTaskData(element, task, tasklist);
        return tasklist;
    }
    // F4 opens the task manager; work runs while it is shown, then it closes.
    void InTaskManager(ScriptedAnswerer &script, std::function<void(TTaskManager &)> work)
    {
        script.Then([work](QDialog *d) {
            auto *manager = qobject_cast<TTaskManager *>(d);
            ASSERT_NE(manager, nullptr) << d->windowTitle().toStdString();
            work(*manager);
            if (manager->isVisible() && manager->result() == 0)
                manager->reject();
        });
        Main()->TheMainMenu()->Item(QStringLiteral("MITasklist"))->trigger();
    }
    static void Run(TTaskManager &manager, const char *command)
    {
        QAction *action = manager.findChild<QAction *>(QLatin1String(command));
        ASSERT_NE(action, nullptr) << command;
        action->trigger();
    }
    // The find dialog is shown in the mode; the text is found.
    static void Find(TSearchMode mode, const QString &text)
    {
        TMyFindDlg *dialog = FindDialog();
        ASSERT_TRUE(dialog && dialog->isVisible());
        EXPECT_EQ(SearchOptions.Mode, mode);
        dialog->findChild<QLineEdit *>(QStringLiteral("FindText"))->setText(text);
        dialog->findChild<QPushButton *>(QStringLiteral("FindNextBtn"))->click();
    }
    void Accept(int type, int member)
    {
        TRegistryForm *form = RegistryWindowOf(type);
        ASSERT_NE(form, nullptr) << type;
        form->UpdateListBoxPosition(member, member, true);
        auto *accept = form->findChild<QPushButton *>(QStringLiteral("Accept"));
        ASSERT_TRUE(accept && accept->isEnabled());
        accept->click();
        QCoreApplication::sendPostedEvents();
    }
    int Home = 0;
};

TEST_F(TaskCommands, FindAndFindAllSearchTheTasksThroughTheFindDialog)
{
    AddTask("Read a book", 30);
    AddTask("Write a letter", 20);
    const int mail = AddTask("Read mail", 10);
    ScriptedAnswerer script;
    QString selected, afterEnd;
    InTaskManager(script, [&](TTaskManager &manager) {
        // The search goes down from the row after the current one: the user
        // starts at the first task.
        manager.StringGrid1->setCurrentIndex(manager.StringGrid1->model()->index(1, 4));
        Run(manager, "MIFind");
        Find(SearchForATask, "MAIL");
        selected = manager.StringGrid1->Cell(4, manager.StringGrid1->currentIndex().row());
        EXPECT_FALSE(FindDialog()->isVisible());
        TMessageRecorder said;
        Run(manager, "MIFindNext");
        afterEnd = said.Last();
    });
    EXPECT_EQ(selected, "Read mail");
    EXPECT_EQ(afterEnd, "Text not found: MAIL");

    // Find all: the tasks' elements go to the search subset and its browser.
    InTaskManager(script, [&](TTaskManager &manager) {
        Run(manager, "Findall1");
        Find(SearchForTasks, "read");
        EXPECT_EQ(manager.result(), QDialog::Accepted) << "the task manager closes";
    });
    const std::vector<int32_t> found = ReadSubsetFile(GetSearchSubsetFileName(0));
    EXPECT_EQ(found.size(), 2u);
    EXPECT_TRUE(std::find(found.begin(), found.end(), mail) != found.end());
    EXPECT_NE(Main()->Browser(btSubset), nullptr);
    EXPECT_EQ(SearchHitCount, 2);
}

TEST_F(TaskCommands, DeleteTaskDeletesTheTasksElementAndKeepsOneWithChildrenAsAnEmptyDismissedTopic)
{
    const int lone = AddTask("Water the plants", 5);
    const int garden = AddTask("Plan the garden", 7);
    const int bed = Db()->AddNewElement(-1, garden, dmOnNode, etTopic);
    {
        auto d = NewComponentData(Db());
        d->SetParentElement(garden);
        d->SetDefaultElementParameters();
        d->CreateNewComponent(1, ctText);
        d->SetText(1, "Roses by the fence");
        d->SetModified(true);
        d->Save(garden);
        d->DisposeData();
    }
    ASSERT_TRUE(Db()->HasComponents(garden));
    const int loneTask = TaskOf(lone), gardenTask = TaskOf(garden);
    Main()->ElWindLogic()->NewElement(lone);
    TContents *tree = MainContentsWindow();
    ASSERT_NE(tree, nullptr);
    tree->NewTree();
    tree->MakeVisible(lone, true);
    tree->MakeVisible(garden, true);

    ScriptedAnswerer script;
    QStringList questions;
    for (int task : {loneTask, gardenTask})
        InTaskManager(script, [&](TTaskManager &manager) {
            const int row = RowOf(manager, task);
            ASSERT_GT(row, 0) << task;
            manager.StringGrid1->setCurrentIndex(manager.StringGrid1->model()->index(row, 4));
            script.Then([&](QDialog *d) { questions << d->findChild<QLabel *>(QStringLiteral("MsgLabel"))->text(); },
                        "Yes");
            manager.findChild<QToolButton *>(QStringLiteral("DeleteButton"))->click();
            EXPECT_EQ(RowOf(manager, task), 0) << "the grid no longer lists the task";
        });
    EXPECT_EQ(questions, QStringList({"Delete task?\r\nTask: \"Water the plants\"",
                                      "Delete task?\r\nTask: \"Plan the garden\""}));
    EXPECT_EQ(script.Pending(), 0);
    for (int task : {loneTask, gardenTask})
        EXPECT_FALSE(Db()->Tasklist->Tasks()->InQueue(task)) << task;

    // The childless element is gone from the collection and the tree; the
    // element window no longer shows it.
    EXPECT_TRUE(Db()->IsDeleted(lone));
    EXPECT_EQ(tree->FindElementNode(lone), nullptr);
    EXPECT_NE(DisplayedElement(), lone);

    // The element with a child stays as an empty dismissed topic.
    EXPECT_FALSE(Db()->IsDeleted(garden));
    EXPECT_TRUE(Db()->IsDismissed(garden));
    EXPECT_EQ(Db()->GetElementType(garden), etTopic);
    EXPECT_FALSE(Db()->HasComponents(garden));
    EXPECT_EQ(Db()->GetParent(bed), garden);
    EXPECT_FALSE(Db()->IsDeleted(bed));
    EXPECT_EQ(TasklistOf(garden), 0);
}

TEST_F(TaskCommands, ATaskMovesToTheTasklistPickedInTheTargetChooser)
{
    const int errands = AddTasklist("Errands");
    SaveTasklistList({"Errands"});
    const int letter = AddTask("Post a letter", 5);
    ScriptedAnswerer script;
    QString caption;
    InTaskManager(script, [&](TTaskManager &manager) {
        script.Then([&](QDialog *d) { caption = d->windowTitle(); }, "OK").Click("Yes");
        Run(manager, "MITransferTask");
    });
    EXPECT_EQ(caption, "Choose tasklist");
    EXPECT_EQ(TasklistOf(letter), errands);
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(TaskCommands, TransferTasklistMergesIntoTheTasklistAcceptedInTheRegistryWindow)
{
    const int errands = AddTasklist("Errands");
    const QList<int> tasks{AddTask("Buy bread", 3), AddTask("Pay rent", 9)};
    ScriptedAnswerer script;
    InTaskManager(script, [&](TTaskManager &manager) {
        Run(manager, "MITransferTasklist");
        TRegistryForm *tasklists = RegistryWindowOf(rtTasklist);
        ASSERT_NE(tasklists, nullptr);
        script.Click("Yes"); // transfer the tasklist
        Accept(rtTasklist, errands);
    });
    for (int e : tasks)
        EXPECT_EQ(TasklistOf(e), errands) << e;
    EXPECT_EQ(CurrentTasklistNo, errands);
    EXPECT_EQ(script.Pending(), 0);
}

// A task that cannot be moved (the target's task file does not open) ends
// the transfer with the merge error, and no task is lost: every task stays
// on the tasklist it was on.
TEST_F(TaskCommands, ATransferThatCannotMoveATaskEndsWithTheMergeErrorAndLosesNoTask)
{
    const int errands = AddTasklist("Errands");
    const QList<int> tasks{AddTask("Buy bread", 3), AddTask("Pay rent", 9)};
    const QList<int> numbers{TaskOf(tasks[0]), TaskOf(tasks[1])};
    // A folder stands where the target's task file would be.
    ASSERT_TRUE(QDir().mkpath(Db()->DatabasePath() + QStringLiteral("/tasks/Errands.dat")));
    ScriptedAnswerer script;
    QStringList boxes;
    InTaskManager(script, [&](TTaskManager &manager) {
        Run(manager, "MITransferTasklist");
        ASSERT_NE(RegistryWindowOf(rtTasklist), nullptr);
        // The tasklist's own box on its files goes on (Continue); every box
        // is recorded.
        TMessageRecorder recorder;
        recorder.Answer("Yes"); // transfer the tasklist
        Accept(rtTasklist, errands);
        boxes = recorder.Texts;
    });
    ASSERT_GE(boxes.size(), 3) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("Cannot open files "))) << boxes[1].toStdString();
    EXPECT_TRUE(boxes.value(boxes.size() - 2).startsWith(QStringLiteral("Error changing tasklist affiliation")))
        << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("Error merging tasklists"))) << boxes.join('|').toStdString();
    EXPECT_EQ(boxes.size(), 5) << boxes.join('|').toStdString();
    EXPECT_FALSE(Db()->TasklistRegistryExt()->IsDeleted(Home));
    int source = Home;
    Db()->AssignCurrentTasklist(source);
    ASSERT_NE(Db()->Tasklist, nullptr);
    EXPECT_EQ(Db()->Tasklist->Tasks()->Size, 2);
    for (int i = 0; i < tasks.size(); ++i) {
        EXPECT_EQ(TasklistOf(tasks[i]), Home) << i;
        EXPECT_EQ(TaskOf(tasks[i]), numbers[i]) << i;
        EXPECT_TRUE(Db()->Tasklist->Tasks()->InQueue(numbers[i])) << i;
    }
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(TaskCommands, TheTasklistEditorsConceptIsTheOneAcceptedInTheConceptRegistry)
{
    const int group = Db()->MakeConcept(Db()->AddNewElement(-1, 1, dmOnNode, etTopic), false);
    ASSERT_GT(group, 0);
    ASSERT_TRUE(Main()->OpenReg(rtTasklist));
    TRegistryForm *tasklists = RegistryWindowOf(rtTasklist);
    ASSERT_NE(tasklists, nullptr);
    tasklists->UpdateListBoxPosition(Home, Home, true);
    auto *editor = tasklists->findChild<TTasklistEditor *>();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->TasklistPosit, Home);
    editor->LinkCategory->click();
    Accept(rtConcept, group);
    int at = Home;
    EXPECT_EQ(Db()->TasklistRegistryExt()->GetTasklist(at).Concept, group);
    int named = group;
    EXPECT_EQ(editor->CategoryEdit->toPlainText(), Db()->ConceptRegistry->GetName(named));
}

// The task manager's combo lists every tasklist, the current one shown; its
// drop-down shows as many tasklists as fit on the screen below it; Set makes
// the tasklist typed in part current for good.
TEST_F(TaskCommands, TheTasklistComboListsTheTasklistsAndSetKeepsTheOneTyped)
{
    for (int i = 1; i <= 40; ++i)
        AddTasklist(QStringLiteral("List %1").arg(i, 2, 10, QLatin1Char('0')));
    const int garden = AddTasklist("Garden");
    ASSERT_EQ(CurrentTasklistNo, Home);
    TTasklistRegistry *registry = Db()->TasklistRegistryExt();
    QStringList expected;
    for (int p = 1; p <= registry->GetLastPosition(); ++p)
        if (!registry->IsDeleted(p)) {
            int at = p;
            expected << registry->GetName(at);
        }
    ScriptedAnswerer script;
    QStringList listed;
    QString shown;
    int tag = 0, rows = 0, rowHeight = 0;
    QRect popup, screen;
    InTaskManager(script, [&](TTaskManager &manager) {
        QComboBox *combo = manager.TaskCombo;
        for (int i = 0; i < combo->count(); ++i)
            listed << combo->itemText(i);
        shown = combo->currentText();
        tag = ComboTag(combo);
        manager.move(manager.screen()->availableGeometry().topLeft());
        QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 4, combo->height() / 2));
        ASSERT_TRUE(combo->view()->isVisible());
        rowHeight = combo->view()->sizeHintForRow(0);
        rows = combo->view()->viewport()->height() / std::max(rowHeight, 1);
        popup = combo->view()->window()->frameGeometry();
        screen = combo->screen()->availableGeometry();
        combo->hidePopup();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), "gar");
        manager.SetButton->click();
    });
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(shown, Db()->TasklistName(Home));
    EXPECT_EQ(tag, Home);
    EXPECT_GT(rows, 10) << "row height " << rowHeight;
    EXPECT_TRUE(screen.contains(popup)) << popup.bottom() << " " << screen.bottom();
    EXPECT_EQ(CurrentTasklistNo, garden);
}

// A task saved with its description left empty is described "-", and so is
// its text where that was empty or the old description, and it is titled "-":
// a task added in the task manager and given no description, and a task
// whose description is cleared in its parameters.
TEST_F(TaskCommands, ATaskSavedWithoutADescriptionIsTitledADash)
{
    int described = 0, describedTask = 0;
    ASSERT_TRUE(Main()->ElWindLogic()->AddNewTaskEx(described, describedTask, 10, 1, "Water the plants"));
    ASSERT_EQ(Db()->GetTitle(described), "Water the plants");
    const auto clearDescription = [](QDialog *d) {
        auto *description = d->findChild<QPlainTextEdit *>(QStringLiteral("Description"));
        ASSERT_NE(description, nullptr) << d->windowTitle().toStdString();
        description->selectAll();
        QTest::keyClick(description, Qt::Key_Delete);
        EXPECT_TRUE(description->toPlainText().isEmpty());
    };
    const struct {
        const char *command;
        bool added; // else the task described above
    } cases[] = {{"MIAddTask", true}, {"MIEditParameters", false}};
    for (const auto &c : cases) {
        ScriptedAnswerer script;
        int element = c.added ? 0 : described;
        InTaskManager(script, [&](TTaskManager &manager) {
            const int rows = manager.StringGrid1->model()->rowCount();
            if (!c.added) {
                const int row = RowOf(manager, describedTask);
                ASSERT_GT(row, 0);
                manager.StringGrid1->setCurrentIndex(manager.StringGrid1->model()->index(row, 4));
            }
            script.Then(clearDescription, "OK");
            Run(manager, c.command);
            if (c.added) {
                EXPECT_EQ(manager.StringGrid1->model()->rowCount(), rows + 1) << c.command;
                element = Main()->ElWindLogic()->TheElement();
            }
        });
        EXPECT_EQ(script.Pending(), 0) << c.command;
        ASSERT_GT(element, 0) << c.command;
        ASSERT_EQ(Db()->GetElementType(element), etTask) << c.command;
        EXPECT_EQ(Db()->GetTaskDescription(TasklistOf(element), TaskOf(element)), "-") << c.command;
        EXPECT_EQ(Db()->GetTitle(element), "-") << c.command;
    }
}

} // namespace
