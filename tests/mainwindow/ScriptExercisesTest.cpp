// Exercises that scripts set up on the shown element, in the running
// program: a click on a picture after HITTEST and labels dropped after
// DRAGMATCH grade the item being learned, a script waits for the grade with
// WAITGRADE and goes on after it, and DISMISS dismisses the shown element.
#include "StartupFixture.h"

#include "components/ComponentData.h"
#include "components/scripts/ScriptInterpreter.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "registries/Registry.h"
#include "registries/media/MediaRegistries.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class ScriptExercises : public StartupFixture {
protected:
    void SetUp() override
    {
        Start(CollectionPath("Exercises.kno"));
        ASSERT_NE(Main(), nullptr);
        Main()->SetLevel(levProfessional);
    }
    void TearDown() override { Exit(); }
    TElWindForm *Form() const { return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data()); }
    TElWind &W() const { return Form()->Logic(); }

    // A new pending item with components of these types (texts as given),
    // each 300 x 50 at 60 pixels below the one before, and last a script
    // component that runs the lines from its button.
    int Item(const QList<QPair<TComponentType, QString>> &comps, const QStringList &lines)
    {
        const int e = Db()->AddNewElement(-1, 1, dmOnNode, etItem);
        Db()->Pending->Add(e, Unique);
        int script = Db()->ScriptRegistry->AddMemberSlot(QStringLiteral("Exercise %1").arg(e));
        QStringList text = lines;
        EXPECT_TRUE(dynamic_cast<TScriptRegistry *>(Db()->ScriptRegistry)->SaveScript(text, script, false));
        auto d = NewComponentData(Db());
        d->SetParentElement(e);
        d->SetDefaultElementParameters();
        d->ElementParameters.SetScaleable(false);
        d->SetAutoPlay(false);
        int n = 0;
        for (const auto &[type, content] : comps) {
            d->CreateNewComponent(++n, type);
            d->SetCors(n, 10, 10 + 60 * (n - 1), 300, 50);
            if (!content.isEmpty())
                d->SetText(n, content);
        }
        d->CreateNewComponent(++n, ctScript);
        d->SetCors(n, 10, 10 + 60 * (n - 1), 120, 40);
        d->SetScriptItem(n, script);
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        return e;
    }
    // Learn: the first of the items comes as a question (after the
    // question whether to learn new material).
    void Learn(int item)
    {
        QTest::mouseClick(Form()->Learn, Qt::LeftButton);
        Boxes = Messages.Shown();
        ExpectQuestion(item);
    }
    // No box was shown since learning began or the last commit.
    void ExpectNoNewBox() const
    {
        EXPECT_EQ(Messages.Shown(), Boxes) << Messages.Last().toStdString();
    }
    void ExpectQuestion(int item)
    {
        ASSERT_EQ(W().TheElement(), item) << Messages.Texts.join("\n").toStdString();
        ASSERT_EQ(W().ElementState, stQuestion);
    }
    // A click on the button of the script component.
    QToolButton *ClickScript(int button)
    {
        auto *b = qobject_cast<QToolButton *>(W().Object(button));
        EXPECT_NE(b, nullptr);
        if (b)
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
        return b;
    }
    // Runs the script of the button to its end.
    void RunScript(int button)
    {
        ClickScript(button);
        ASSERT_TRUE(QTest::qWaitFor([] { return !Scripts().ScriptRunning; }));
    }
    // Next: the graded repetition is committed and the next element comes.
    TItemInfo Commit(int item)
    {
        QTest::mouseClick(Form()->Learn, Qt::LeftButton);
        Boxes = Messages.Shown();
        TItemInfo r;
        Db()->GetItemInfo(item, r);
        return r;
    }
    // A label pressed at its own (5, 5), carried and released at a point of
    // the component area.
    void Drag(int label, QPoint to)
    {
        QWidget *o = W().Object(label);
        ASSERT_NE(o, nullptr);
        QWidget *area = o->parentWidget();
        const QPoint grab(5, 5);
        QTest::mousePress(o, Qt::LeftButton, {}, grab);
        for (const QPoint at : {(o->pos() + grab + to) / 2, to})
            QTest::mouseMove(o, o->mapFromGlobal(area->mapToGlobal(at)));
        QTest::mouseRelease(o, Qt::LeftButton, {}, o->mapFromGlobal(area->mapToGlobal(to)));
    }

    int Boxes = 0;
};

// The items of the cases come in the order of the pending queue; a failed
// one (graded 2) goes to the final drill, so it comes last.
TEST_F(ScriptExercises, AClickOnThePictureAfterHitTestGradesTheItem)
{
    const struct {
        QPoint at;
        int grade;
    } cases[] = {{{60, 25}, 4}, {{250, 25}, 2}};
    QList<int> items;
    for (int i = 0; i < 2; ++i)
        items << Item({{ctImage, {}}, {ctText, QStringLiteral("Where is the lake?")}},
                      {QStringLiteral("HITTEST 1 [(20,5),(120,5),(120,45),(20,45)]")});
    ASSERT_NO_FATAL_FAILURE(Learn(items[0]));
    for (int i = 0; i < 2; ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.grade);
        ASSERT_NO_FATAL_FAILURE(ExpectQuestion(items[i]));
        ASSERT_NO_FATAL_FAILURE(RunScript(3));
        QTest::mouseClick(W().Object(1), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(W().ElementState, stNextRepetition);
        EXPECT_EQ(W().RecentGrade, c.grade);
        ExpectNoNewBox();
        const TItemInfo r = Commit(items[i]);
        EXPECT_EQ(r.EStatus, esMemorized);
        EXPECT_EQ(r.Repetitions, 1);
    }
}

TEST_F(ScriptExercises, DroppingEveryLabelOnItsPlaceAfterDragMatchGradesTheItem)
{
    // Labels 1 and 2 belong on pictures 3 (at y 130) and 4 (at y 190), or,
    // in one picture (3), into its rectangles.
    const struct {
        const char *line;
        QList<QPair<int, QPoint>> drops; // label, point of the component area
        int grade;
    } cases[] = {
        {"DRAGMATCH [1,2] [3,4]", {{1, {60, 150}}, {2, {60, 210}}}, 4},
        {"DRAGMATCH 3 [1,2] [(0,0,100,20),(150,0,250,40)]", {{2, {200, 150}}, {1, {50, 140}}}, 4},
        {"DRAGMATCH [1,2] [3,4]", {{2, {60, 150}}}, 2},
    };
    QList<int> items;
    for (const auto &c : cases)
        items << Item({{ctText, QStringLiteral("Paris")},
                       {ctText, QStringLiteral("Rome")},
                       {ctImage, {}},
                       {ctImage, {}}},
                      {QString::fromLatin1(c.line)});
    ASSERT_NO_FATAL_FAILURE(Learn(items[0]));
    for (int i = 0; i < items.size(); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.line);
        ASSERT_NO_FATAL_FAILURE(ExpectQuestion(items[i]));
        ASSERT_NO_FATAL_FAILURE(RunScript(5));
        for (const auto &[label, to] : c.drops) {
            EXPECT_EQ(W().ElementState, stQuestion) << "not graded before the last drop";
            ASSERT_NO_FATAL_FAILURE(Drag(label, to));
        }
        EXPECT_EQ(W().ElementState, stNextRepetition);
        EXPECT_EQ(W().RecentGrade, c.grade);
        ExpectNoNewBox();
        EXPECT_EQ(Commit(items[i]).Repetitions, 1);
    }
}

TEST_F(ScriptExercises, AScriptThatWaitsForTheGradeGoesOnAfterIt)
{
    const int item = Item({{ctText, QStringLiteral("Capital of Italy?")}},
                          {QStringLiteral("WAITGRADE"), QStringLiteral("HIDE 1")});
    ASSERT_NO_FATAL_FAILURE(Learn(item));
    ASSERT_NE(ClickScript(2), nullptr);
    const auto button = [this] { return qobject_cast<QToolButton *>(W().Object(2)); };
    // Waiting: no step to come, the button in its stop state, the text
    // still shown.
    EXPECT_TRUE(Scripts().ScriptRunning);
    EXPECT_FALSE(Form()->ScriptTimer->isActive());
    EXPECT_EQ(button()->text(), W().ComponentData->GetStopButtonText(2));
    EXPECT_TRUE(W().Object(1)->isVisible());

    QTest::mouseClick(Form()->Learn, Qt::LeftButton);
    ASSERT_EQ(W().ElementState, stGrading);
    QTest::mouseClick(Form()->Good, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Scripts().ScriptRunning; }));
    EXPECT_TRUE(W().Object(1)->isHidden());
    ASSERT_NE(button(), nullptr);
    EXPECT_EQ(button()->text(), W().ComponentData->GetPlayButtonText(2));
    ExpectNoNewBox();
}

TEST_F(ScriptExercises, DismissFromAScriptDismissesTheShownElement)
{
    const int other = Db()->AddNewElement(-1, 1, dmOnNode, etTopic);
    const int item = Item({{ctText, QStringLiteral("Not to be learned")}}, {QStringLiteral("DISMISS")});
    W().NewElement(item);
    ASSERT_EQ(W().TheElement(), item);
    ASSERT_FALSE(Db()->IsDismissed(item));
    Messages.Answer(QStringLiteral("Yes"));
    RunScript(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Db()->IsDismissed(item); })) << Messages.Texts.join("\n").toStdString();
    EXPECT_FALSE(Db()->IsDismissed(other));
    EXPECT_FALSE(Db()->Pending->InQueue(item));
    EXPECT_TRUE(Messages.Texts.join("\n").contains(QStringLiteral("Ignore this element in learning?")));
}

} // namespace
