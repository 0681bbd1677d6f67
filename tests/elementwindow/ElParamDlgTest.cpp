// The element parameters dialog: the next repetition chosen by date, the type
// and its A-Factor, the template tried and cancelled, the task description,
// and the concept group chosen by a typed prefix.
#include "elementwindow/ElParamDlg.h"
#include "elementwindow/LearningWindowFixture.h"

#include "contents/TargetChooser.h"
#include "core/dialogs/ComboBoxes.h"
#include "core/dialogs/IntervalDialog.h"
#include "database/CollectionSettings.h"
#include "planning/PlanningServices.h"
#include "planning/Tasklist.h"
#include "registries/Registry.h"
#include "registries/TasklistRegistry.h"
#include "support/Screenshots.h"

#include <QAction>
#include <QDir>
#include <QtEndian>
#include <QTest>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

namespace {

// Records the elements moved to a concept.
class TMovingContents : public TLeechContents {
public:
    // Each pair is the element first, then the concept number, in the order of the calls. The
    // override only records and does not call the base, so a test sees what the dialog asked for
    // while no element is moved here.
    QList<QPair<int, int>> Moves;
    void MoveElementToConcept(int element, int conceptNo) override { Moves << qMakePair(element, conceptNo); }
};

// A tasklist on its files whose task records cannot be rewritten: a task does
// not leave it, and the deletion says so, as when its file refuses the write.
class TStuckTasklist : public TTasklist {
public:
    explicit TStuckTasklist(const QString &path) : TTasklist(path) {}
    void Delete(int posit) override
    {
        // The error object is only handed over for the message, not thrown here, and
        // TTasklist::Delete is not called, so the task keeps its place in the list.
        ErrorMsgExc(QStringLiteral("Error deleting task #") + QString::number(posit),
                    EWriteError(QStringLiteral("Task #") + QString::number(posit)));
    }
};

// The program's tasklists, the one at Stuck excepted.
class TStuckPlanning : public TPlanningUnitServices {
public:
    // The object installs itself for as long as it lives and puts the former services back when it
    // goes, so a local variable in a test is enough to limit the change to that test.
    TStuckPlanning() { FOld = SetPlanningServices(this); }
    ~TStuckPlanning() override { SetPlanningServices(FOld); }
    std::unique_ptr<TTasklist> CreateTasklist(const QString &path) override
    {
        // The whole path has to match, so Stuck must be set to what Db->TasklistPath gives. A
        // tasklist object created before Stuck was set keeps its ordinary Delete.
        if (path == Stuck)
            return std::make_unique<TStuckTasklist>(path);
        return TPlanningUnitServices::CreateTasklist(path);
    }
    QString Stuck;

private:
    TPlanningServices *FOld = nullptr;
};

} // namespace

// Runs the dialog over the learning window with the contents services replaced by Moving, so that
// concept moves are recorded. Open shows an element and fills a dialog for it without running it
// modally; the tests then work on its boxes and call its accept or cancel method themselves.
class ElParam : public LearningWindowFixture {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so Moving is installed only inside the life
        // of the base fixture, whose TearDown runs with the former contents services back in
        // place.
        LearningWindowFixture::SetUp();
        FOld = SetContentsServices(&Moving);
    }
    void TearDown() override
    {
        SetContentsServices(FOld);
        LearningWindowFixture::TearDown();
    }
    // The dialog on the shown element, filled.
    std::unique_ptr<TElParamDlg> Open(int element)
    {
        W().NewElement(element);
        auto d = std::make_unique<TElParamDlg>(Form.get());
        // The element number is set before FormShow, which fills the boxes for that element.
        d->ElementNo = element;
        d->FormShow();
        return d;
    }
    // Moves gather over the whole test, so a test that counts them clears the list first.
    TMovingContents Moving;

private:
    TContentsServices *FOld = nullptr;
};

TEST_F(ElParam, AChosenDateGivesAnIntervalOfOneToThreeThousandDaysFromToday)
{
    // Days ahead beyond the range are brought to its nearest end: 5000 becomes 3000 and -30
    // becomes 1, while 10 stays 10.
    const struct {
        int daysAhead, interval;
    } cases[] = {{5000, 3000}, {-30, 1}, {10, 10}};
    for (const auto &c : cases) {
        // The item is memorized today, so days counted from its last repetition and days counted
        // from today are the same number.
        const int item = AddMemorized(etItem, Db->Today(), 5);
        auto d = Open(item);
        const int days = c.daysAhead;
        // The answer is queued before ChooseNextRepetition because the interval box opens inside
        // that call. The number is copied into the handler, typed into the box and applied before
        // OK is pressed.
        Messages.Answer(
            [days](QDialog *dialog) {
                auto *date = static_cast<TGetIntervalDlg *>(dialog);
                date->IntervalEdit->setText(QString::number(days));
                date->ApplyTypedInterval();
            },
            QStringLiteral("OK"));
        d->ChooseNextRepetition();
        EXPECT_EQ(d->IntervalEdit->text(), QString::number(c.interval)) << c.daysAhead;
        EXPECT_TRUE(d->IntervalModified);
    }
}

TEST_F(ElParam, AnItemsAFactorIsReadOnlyAndCancelKeepsTheType)
{
    const int topic = AddMemorized(etTopic, 16, 5);
    auto d = Open(topic);
    KeepScreenshot(d.get(), QStringLiteral("element_parameters"));
    // Every caption's key leads to its box.
    for (QWidget *box : {static_cast<QWidget *>(d->IntervalEdit), static_cast<QWidget *>(d->AFactor)}) {
        const QList<QLabel *> labels = d->findChildren<QLabel *>();
        EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(), [box](QLabel *l) { return l->buddy() == box; }))
            << box->objectName().toStdString();
    }
    EXPECT_FALSE(d->AFactor->isReadOnly());
    // The order matters: position 0 locks the A-Factor, 1 has to unlock it again, and the last
    // step leaves the group at 3, the task, which the check of the task page after the loop relies
    // on.
    const struct {
        int position;
        bool readOnly;
    } steps[] = {{0, true}, {1, false}, {3, false}};
    for (const auto &s : steps) {
        TElParamDlg::SetItemIndex(d->ETypeGroup, s.position);
        // The handler is called directly, so the test does not depend on the selection alone to
        // run it.
        d->ETypeGroupClick();
        EXPECT_EQ(d->AFactor->isReadOnly(), s.readOnly) << s.position;
        EXPECT_TRUE(d->ETypeModified);
    }
    EXPECT_TRUE(d->TaskPage->isEnabled()) << "a task shows its page";
    d->CancelClick();
    // The steps raised ETypeModified, yet the stored type is still the topic's: choosing a type
    // changes only the dialog until it is accepted.
    EXPECT_EQ(Db->GetElementType(topic), etTopic);
}

TEST_F(ElParam, CancelGivesTheElementItsOldTemplateBack)
{
    ShowComponents({{ctText, QStringLiteral("layout")}});
    const int templ = W().SaveAsNamedTemplate(QStringLiteral("One text"), false);
    ASSERT_GT(templ, 0);
    const int topic = AddTopic();
    GiveComponents(topic, {{ctText, QStringLiteral("own")}});
    auto d = Open(topic);
    // Zero stands for no template, so this is the state that Cancel has to bring back.
    ASSERT_EQ(d->OldTemplate, 0);
    // The list entries carry the template number as their data, so the entry is found by number
    // and not by its name.
    const int item = d->TemplateCombo->findData(templ);
    ASSERT_GE(item, 0);
    d->TemplateCombo->setCurrentIndex(item);
    // Selecting the entry is followed by applying it, as when the user accepts it in the box. The
    // template is written to the element before any OK, which is why Cancel has to undo it and
    // cannot simply close.
    ApplyComboSelection(d->TemplateCombo, templ, false);
    EXPECT_EQ(d->NewTemplate, templ);
    EXPECT_EQ(Db->GetTemplate(topic), templ) << "a template accepted in the box is applied at once";
    d->CancelClick();
    EXPECT_EQ(Db->GetTemplate(topic), 0);
}

TEST_F(ElParam, AnEmptyTaskDescriptionIsStoredAsADash)
{
    ShowComponents({{ctText, QStringLiteral("shown")}});
    // AddNewTaskEx fills in both numbers: the element made for the task and the task's number on
    // the current tasklist.
    int element = 0, task = 0;
    ASSERT_TRUE(W().AddNewTaskEx(element, task, 10, 1, QStringLiteral("Write the report")));
    ASSERT_GT(task, 0);
    auto d = Open(element);
    EXPECT_EQ(d->Description->toPlainText(), QStringLiteral("Write the report"));
    d->Description->setPlainText(QString());
    d->AcceptParameters();
    EXPECT_EQ(Db->GetTaskDescription(CurrentTasklistNo, task), QStringLiteral("-"));
    EXPECT_TRUE(LearnMain.ParameterChanges.contains(element));
}

TEST_F(ElParam, ATypedConceptNamePicksTheExactOrTheFirstMatchingConcept)
{
    QMap<QString, int> concepts;
    for (const QString &name : {QStringLiteral("Beta"), QStringLiteral("Alpha"), QStringLiteral("Albatross")}) {
        const int e = AddTopic();
        Db->SetTitle(e, name);
        // The concept number is kept by name because Moves holds concept numbers, not the numbers
        // of the elements the concepts were made from.
        concepts[name] = Db->MakeConcept(e, false);
        ASSERT_GT(concepts[name], 0) << name.toStdString();
    }
    // Case is ignored. "al" fits both Alpha and Albatross and gives Alpha, which was made first
    // although Albatross comes first by alphabet; "ALB" leaves only Albatross.
    const struct {
        const char *typed, *chosen;
    } cases[] = {{"al", "Alpha"}, {"ALB", "Albatross"}, {"Albatross", "Albatross"}, {"b", "Beta"}};
    for (const auto &c : cases) {
        const int topic = AddTopic();
        auto d = Open(topic);
        // Moves of the earlier rounds are dropped, so the size of one checked below counts this
        // round alone.
        Moving.Moves.clear();
        d->TargetConceptCombo->setEditText(QLatin1String(c.typed));
        EXPECT_TRUE(d->NewConceptGroupRequested);
        d->AcceptParameters();
        ASSERT_EQ(Moving.Moves.size(), 1) << c.typed;
        EXPECT_EQ(Moving.Moves[0], qMakePair(topic, concepts[QLatin1String(c.chosen)])) << c.typed;
    }
}

TEST_F(ElParam, ATypedValuePerTimeSetsTheValueForTheTimeAsItStands)
{
    ShowComponents({{ctText, QStringLiteral("shown")}});
    int element = 0, task = 0;
    ASSERT_TRUE(W().AddNewTaskEx(element, task, 10, 1, QStringLiteral("Plan the trip")));
    auto d = Open(element);
    d->Time->setText(QStringLiteral("2"));
    d->TaskPriority->setText(QStringLiteral("30"));
    // The flag marks the value per time as the field that was typed. The value is then derived
    // from it, 30 times 2 giving 60, and the 30 itself is not recomputed.
    d->TaskPriorityModified = true;
    EXPECT_TRUE(d->RecomputeTaskFields());
    EXPECT_EQ(d->Value->text(), QStringLiteral("60"));
    EXPECT_EQ(d->TaskPriority->text(), QStringLiteral("30"));
    d->AcceptParameters();
    const TTaskInfo info = Db->GetTaskInfo(CurrentTasklistNo, task);
    EXPECT_DOUBLE_EQ(info.Value, 60);
    EXPECT_DOUBLE_EQ(info.Time, 2);
}

TEST_F(ElParam, MovingATaskAsksOnceWhetherItsNewTasklistJoinsTheTransferList)
{
    ShowComponents({{ctText, QStringLiteral("shown")}});
    int first = CurrentTasklistNo;
    Db->CreateTasklist(QStringLiteral("Home"));
    // CreateTasklist makes the new tasklist the current one, so its number is read here and the
    // first tasklist is made current again below; otherwise the new tasks would already start on
    // Home.
    const int home = CurrentTasklistNo;
    ASSERT_NE(home, first);
    Db->AssignCurrentTasklist(first);
    const QString firstName = Db->TasklistName(first);
    // No leaves the empty list empty, Yes adds Home to the one name listed, and with Home listed
    // already there is nothing to ask.
    const struct {
        const char *answer; // empty: no question expected
        QStringList listed, after;
    } cases[] = {
        {"No", {}, {}},
        {"Yes", {firstName}, {QStringLiteral("Home"), firstName}},
        {"", {QStringLiteral("Home")}, {QStringLiteral("Home")}},
    };
    for (const auto &c : cases) {
        SaveTasklistList(c.listed);
        int element = 0, task = 0;
        ASSERT_TRUE(W().AddNewTaskEx(element, task, 10, 1, QStringLiteral("Call the plumber")));
        auto d = Open(element);
        d->TaskCombo->setEditText(QStringLiteral("Home"));
        // Texts of earlier rounds would otherwise satisfy the check for the question, which must
        // fail in the last round.
        Messages.Texts.clear();
        if (*c.answer)
            Messages.Answer(QLatin1String(c.answer));
        d->AcceptParameters();
        int movedTask = 0, tasklist = 0;
        // The task's number belongs to its tasklist, so it is read again after the move rather
        // than taken from AddNewTaskEx.
        Db->GetTaskData(element, movedTask, tasklist);
        EXPECT_EQ(tasklist, home) << c.answer;
        EXPECT_EQ(Db->GetTaskDescription(home, movedTask), QStringLiteral("Call the plumber")) << c.answer;
        EXPECT_EQ(Messages.Showed(QStringLiteral("Do you want to add the tasklist to the transfer list?\r\n"
                                                 "Tasklist: Home")),
                  *c.answer != 0)
            << c.answer;
        // One answer was queued at most, and none may be left over: the question was really asked
        // where one was expected.
        EXPECT_EQ(Messages.Pending(), 0) << c.answer;
        EXPECT_EQ(ReadTasklistNames(), SortedChooserList(c.after)) << c.answer;
    }
}

// The tasklist chosen in the dialog cannot take the task (a folder stands
// where its task file would be), or the task cannot leave its own tasklist:
// OK reports the failure, and both tasklists keep their tasks as they were,
// the task stays on its own tasklist, and the tasklist it did not join is not
// offered for the transfer list.
TEST_F(ElParam, AFailedTasklistMoveLeavesBothListsAsTheyWere)
{
    ShowComponents({{ctText, QStringLiteral("shown")}});
    int own = CurrentTasklistNo;
    Db->AssignCurrentTasklist(own);
    const QString ownName = Db->TasklistName(own);
    SaveTasklistList({ownName});
    // Unlike CreateTasklist above, this is used with the own tasklist staying current, so the task
    // added next still lands there.
    const auto addTasklist = [this](const QString &name) {
        TTasklistRecord record;
        Db->TasklistRegistryExt()->InitializeTasklist(record);
        return Db->TasklistRegistryExt()->AddTasklist(record, name, false);
    };
    // A tasklist's tasks as its files hold them: each listed position with
    // its record.
    const auto tasksOf = [this](const QString &name) {
        const QString path = Db->TasklistPath(name);
        const QByteArray order = FileBytes(path + QStringLiteral(".ptr"));
        // In the Errands round the .dat path is a folder, so the records are taken as empty and
        // only the order file is compared.
        const QByteArray records = QFileInfo(path + QStringLiteral(".dat")).isFile()
                                       ? FileBytes(path + QStringLiteral(".dat"))
                                       : QByteArray();
        QList<QPair<int, QByteArray>> tasks;
        // The order file is read as 32-bit little-endian task numbers, and an incomplete entry at
        // the end is ignored: 10 bytes give two tasks.
        for (qsizetype at = 0; at + 4 <= order.size(); at += 4) {
            const int task = qFromLittleEndian<qint32>(order.constData() + at);
            // Task numbers start at 1, so task 3 begins at twice TaskRecordSize.
            tasks << qMakePair(task, records.mid(qsizetype(task - 1) * TaskRecordSize, TaskRecordSize));
        }
        return tasks;
    };
    TStuckPlanning planning;
    const struct {
        const char *target;
        bool stuck; // the own tasklist keeps its tasks; else the target's file is a folder
    } cases[] = {{"Errands", false}, {"Home", true}};
    // The order of the rounds matters: Stuck is set in the second and not cleared, so a round
    // placed after it would also find its own tasklist unable to let a task go.
    for (const auto &c : cases) {
        const QString target = QLatin1String(c.target);
        ASSERT_GT(addTasklist(target), 0) << c.target;
        if (c.stuck) {
            // The target holds a task of its own.
            int at = 0;
            // The position found in the registry serves as the tasklist's number when it is made
            // current.
            ASSERT_TRUE(Db->TasklistRegistry->FindPosition(target, at)) << c.target;
            Db->AssignCurrentTasklist(at);
            int other = 0, otherTask = 0;
            ASSERT_TRUE(W().AddNewTaskEx(other, otherTask, 5, 2, QStringLiteral("Buy bread")));
            Db->AssignCurrentTasklist(own);
            planning.Stuck = Db->TasklistPath(ownName);
        } else {
            // A folder under the name of the task file keeps the target from opening that file for
            // writing, so the move fails on the joining side.
            ASSERT_TRUE(QDir().mkpath(Db->TasklistPath(target) + QStringLiteral(".dat")));
        }
        int element = 0, task = 0;
        ASSERT_TRUE(W().AddNewTaskEx(element, task, 10, 1, QStringLiteral("Call the plumber")));
        W().NewElement(element);
        // Both states are taken after the task is added and just before the dialog opens, so a
        // difference can come only from the attempted move.
        const auto ownBefore = tasksOf(ownName), targetBefore = tasksOf(target);
        const int description = Db->GetTaskDescriptionPtr(own, task);
        ASSERT_GT(description, 0) << c.target;
        // The description is a shared text with a count of its users. A failed move must neither
        // leave an extra use behind nor give up the one the task still has.
        const int uses = Db->TextRegistry->GetUserCount(description);
        Messages.Texts.clear();
        // The dialog runs inside the menu action, so the handler is queued beforehand. The box is
        // cleared first, since the typed keys would otherwise be added to the name it shows. A
        // failed ASSERT in the handler leaves only the handler, not the test.
        Messages.Answer(
            [&target](QDialog *dialog) {
                auto *parameters = dynamic_cast<TElParamDlg *>(dialog);
                ASSERT_NE(parameters, nullptr);
                parameters->TaskCombo->lineEdit()->clear();
                QTest::keyClicks(parameters->TaskCombo->lineEdit(), target);
            },
            QStringLiteral("OK"));
        auto *parametersItem = Form->LearningMenu->findChild<QAction *>(QStringLiteral("MIEditParamters"));
        ASSERT_NE(parametersItem, nullptr);
        parametersItem->trigger();
        EXPECT_EQ(Messages.Pending(), 0) << c.target;
        EXPECT_TRUE(Messages.Showed(QStringLiteral("Error changing tasklist affiliation")))
            << c.target << Messages.Texts.join(u'|').toStdString();
        EXPECT_FALSE(Messages.Showed(QStringLiteral("Do you want to add the tasklist to the transfer list?")))
            << c.target;
        EXPECT_EQ(tasksOf(ownName), ownBefore) << c.target;
        EXPECT_EQ(tasksOf(target), targetBefore) << c.target;
        int taskNow = 0, tasklistNow = 0;
        // The element's own link is checked apart from the files, since it could point to the
        // target even with both lists unchanged.
        Db->GetTaskData(element, taskNow, tasklistNow);
        EXPECT_EQ(tasklistNow, own) << c.target;
        EXPECT_EQ(taskNow, task) << c.target;
        EXPECT_EQ(Db->GetTaskDescription(own, task), QStringLiteral("Call the plumber")) << c.target;
        EXPECT_EQ(Db->TextRegistry->GetUserCount(description), uses) << c.target;
        EXPECT_EQ(CurrentTasklistNo, own) << c.target;
        // The transfer list was saved once before the rounds, so it must still hold only the own
        // tasklist after each of them.
        EXPECT_EQ(ReadTasklistNames(), SortedChooserList({ownName})) << c.target;
    }
}
