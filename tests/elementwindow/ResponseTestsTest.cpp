// Response tests: multiple choice by marked components, a hit area on an
// image, and labels dragged onto images, graded in learning and only shown
// outside it.
#include "elementwindow/LearningWindowFixture.h"

#include <QAction>
#include <QMouseEvent>
#include <QTest>

class ResponseTests : public LearningWindowFixture {
protected:
    // Shows the item as a question of a test run (which records nothing).
    void Ask(int item)
    {
        Form->show();
        W().LearningMode = lmDesignerTest;
        W().ShowForLearning(item);
        ASSERT_EQ(W().TheElement(), item);
        ASSERT_EQ(W().ElementState, stQuestion);
    }
    // A memorized item due today with these components and, after them, a
    // script component that runs the lines, shown as a question; the script
    // runs from its button to its end.
    void AskWithScript(const QList<TComp> &comps, const QStringList &lines)
    {
        const int item = AddMemorized(etItem, 16, 5);
        QList<TComp> all = comps;
        all << TComp{ctScript};
        const int button = int(all.size());
        GiveComponents(item, all);
        const int script = Script(QStringLiteral("exercise %1").arg(item), lines);
        auto d = NewElementData(item);
        d->Load(item);
        d->SetScriptItem(button, script);
        d->SetAutoPlay(false);
        d->SetModified(true);
        d->Save(item);
        d->DisposeData();
        Ask(item);
        ASSERT_NE(W().Object(button), nullptr);
        QTest::mouseClick(W().Object(button), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(QTest::qWaitFor([] { return !Scripts().ScriptRunning; }));
        ASSERT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    }
    // Two labels (1 "Paris", 2 "Rome") to be dropped on their images (3 and
    // 4), shown as a question.
    void AskLabelsForTwoImages()
    {
        AskWithScript({{ctText, QStringLiteral("Paris")}, {ctText, QStringLiteral("Rome")}, {ctImage}, {ctImage}},
                      {QStringLiteral("DRAGMATCH [1,2] [3,4]")});
        ASSERT_EQ(W().DragMatchMode, dragMultiple);
    }
    // A memorized item due today whose components are a question and these
    // marked answers, shown as a question.
    int AskMultipleChoice(const QList<TMCT> &marks)
    {
        const int item = AddMemorized(etItem, 16, 5);
        auto d = NewElementData(item);
        d->CreateNewComponent(1, ctText);
        d->SetCors(1, 10, 10, 300, 50);
        d->SetText(1, QStringLiteral("Which are prime?"));
        for (int i = 0; i < marks.size(); ++i) {
            const int n = i + 2;
            d->CreateNewComponent(n, ctText);
            d->SetCors(n, 10, 10 + 60 * i + 60, 300, 50);
            d->SetText(n, QString::number(n));
            d->SetMCT(n, marks[i]);
        }
        d->SetModified(true);
        d->Save(item);
        d->DisposeData();
        Ask(item);
        return item;
    }
};

TEST_F(ResponseTests, CorrectAnswersGradeFourOnlyWhenAllAreClickedAWrongOneTwoAtOnce)
{
    const struct {
        QList<int> clicks;
        QList<int> grades; // RecentGrade after each click
    } cases[] = {
        {{2, 3}, {11, 4}}, // both correct answers needed
        {{2, 4}, {11, 2}}, // a wrong one after a correct one
        {{4}, {2}},        // a wrong one at once
    };
    for (const auto &c : cases) {
        AskMultipleChoice({mctCorrect, mctCorrect, mctWrong});
        for (int i = 0; i < c.clicks.size(); ++i) {
            EXPECT_TRUE(W().EvaluateMCTClick(c.clicks[i]));
            EXPECT_EQ(W().RecentGrade, c.grades[i]) << "click " << i;
        }
        EXPECT_EQ(W().ElementState, stNextRepetition);
        EXPECT_EQ(W().MarkedComponents[1], 2) << "all marks are shown";
        EXPECT_EQ(W().MarkedComponents[3], 1);
        EXPECT_FALSE(W().EvaluateMCTClick(1)) << "an unmarked component is no answer";
    }
}

TEST_F(ResponseTests, AClickOnThePictureOfAHitTestIsGradedByItsAreaOnce)
{
    // The area of a script's HITTEST (the points in the picture's pixels),
    // the point clicked, the grade.
    const struct {
        const char *area;
        QPoint at;
        int grade;
    } cases[] = {
        {"[(10,5),(110,5),(110,45),(10,45)]", {50, 25}, 4},
        {"[(10,5),(110,5),(110,45),(10,45)]", {10, 5}, 4}, // a corner counts
        {"[(10,5),(110,5),(110,45),(10,45)]", {200, 25}, 2},
        {"[(10,5),(110,5),(110,45)]", {100, 35}, 4},
        {"[(10,5),(110,5),(110,45)]", {20, 40}, 2},
        {"[]", {50, 25}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.area);
        AskWithScript({{ctImage}}, {QStringLiteral("HITTEST 1 ") + QLatin1String(c.area)});
        QWidget *picture = W().Object(1);
        ASSERT_NE(picture, nullptr);
        QTest::mouseClick(picture, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(W().RecentGrade, c.grade);
        EXPECT_EQ(W().ElementState, stNextRepetition);
        EXPECT_EQ(W().HitTestComponent, 0);
        // The second press does nothing until the element is shown again.
        const int first = W().RecentGrade;
        QTest::mouseClick(picture, Qt::LeftButton, {}, c.at == QPoint(50, 25) ? QPoint(250, 25) : QPoint(50, 25));
        EXPECT_EQ(W().RecentGrade, first);
    }
}

TEST_F(ResponseTests, LabelsDroppedOnImagesGradeTwoAtOnceOrFourAtTheLastRightDrop)
{
    // Two labels (1, 2) for two images (3 at y 130, 4 at y 190); a label is
    // dropped 20 pixels into it, expressed from the label's own corner.
    const struct {
        QList<QPair<int, int>> drops; // label, image
        QList<int> grades;
    } cases[] = {
        {{{1, 4}}, {2}},
        {{{1, 3}, {2, 4}}, {11, 4}},
        {{{2, 4}, {1, 4}}, {11, 2}},
    };
    for (const auto &c : cases) {
        AskLabelsForTwoImages();
        for (int i = 0; i < c.drops.size(); ++i) {
            const auto [label, image] = c.drops[i];
            const int labelTop = 10 + 60 * (label - 1), imageTop = 10 + 60 * (image - 1);
            W().DropTest(label, imageTop + 20 - labelTop, 20);
            EXPECT_EQ(W().RecentGrade, c.grades[i]) << "drop " << i;
        }
        EXPECT_EQ(W().DragMatchMode, dragNone) << "a decision ends the exercise";
    }
}

namespace {

void sendMouse(QWidget *w, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, w->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

} // namespace

TEST_F(ResponseTests, APressedLabelFollowsTheMouseAndIsTestedWhereItIsReleased)
{
    // Labels 1 and 2 at (10, 10) and (10, 70); images 3 and 4 at (10, 130)
    // and (10, 190), each 300 x 50. A label is taken 20 pixels into it and
    // carried to 40 pixels into its target (none: released where pressed).
    const int unchanged = -1;
    const struct {
        QList<QPair<int, int>> drags; // label, image
        QList<int> grades;
        TDragMatchMode after;
    } cases[] = {
        {{{1, 0}}, {unchanged}, dragMultiple},
        {{{1, 4}}, {2}, dragNone},
        {{{2, 4}, {1, 3}}, {unchanged, 4}, dragNone},
    };
    for (const auto &c : cases) {
        AskLabelsForTwoImages();
        for (int i = 0; i < c.drags.size(); ++i) {
            const auto [label, image] = c.drags[i];
            QWidget *o = W().Object(label);
            ASSERT_NE(o, nullptr);
            QWidget *area = o->parentWidget();
            const QPoint start = o->pos();
            const QPoint grab(20, 20);
            const QPoint target = image ? W().Object(image)->pos() + QPoint(40, 40) : start + grab;
            const int before = W().RecentGrade;
            sendMouse(o, QEvent::MouseButtonPress, o->mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton);
            EXPECT_NE(W().ComponentData->GetState(label), stEdit) << "a pressed label is not edited";
            for (const QPoint at : {(start + grab + target) / 2, target}) {
                sendMouse(o, QEvent::MouseMove, area->mapToGlobal(at), Qt::NoButton, Qt::LeftButton);
                if (image) {
                    EXPECT_EQ(o->pos(), at - grab) << "the label follows the mouse";
                    EXPECT_NE(o->graphicsEffect(), nullptr) << "drawn transparent while it moves";
                }
            }
            sendMouse(o, QEvent::MouseButtonRelease, area->mapToGlobal(target), Qt::LeftButton, Qt::NoButton);
            EXPECT_EQ(o->graphicsEffect(), nullptr) << "the drop makes it opaque again";
            if (c.grades[i] == unchanged)
                EXPECT_EQ(W().RecentGrade, before) << "drag " << i;
            else
                EXPECT_EQ(W().RecentGrade, c.grades[i]) << "drag " << i;
        }
        EXPECT_EQ(W().DragMatchMode, c.after);
    }
}

TEST_F(ResponseTests, OneImageWithRectanglesIsMatchedLabelByLabel)
{
    // Image 3 at (10, 130): rectangle 1 for label 1 at its (0,0)-(50,20),
    // rectangle 2 for label 2 at (60,0)-(120,20) given right to left. A
    // label is dropped with its grab point (the label's own (5, 5)) at
    // the point of the image.
    const struct {
        QList<QPair<int, QPoint>> drops; // label, point of the image
        QList<int> grades;
    } cases[] = {
        {{{1, {25, 10}}, {2, {120, 20}}}, {11, 4}}, // the bounds count
        {{{1, {25, 10}}, {2, {25, 10}}}, {11, 2}},  // label 2 belongs to the other rectangle
        {{{2, {70, 30}}}, {2}},
    };
    for (const auto &c : cases) {
        AskWithScript({{ctText, QStringLiteral("A")}, {ctText, QStringLiteral("B")}, {ctImage}},
                      {QStringLiteral("DRAGMATCH 3 [1, 2] [(0,0,50,20),(120,20,60,0)]")});
        ASSERT_EQ(W().DragMatchMode, dragSingle);
        for (int i = 0; i < c.drops.size(); ++i) {
            const auto [label, at] = c.drops[i];
            QWidget *o = W().Object(label);
            ASSERT_NE(o, nullptr);
            QWidget *area = o->parentWidget();
            const QPoint grab(5, 5);
            const QPoint target = W().Object(3)->pos() + at;
            sendMouse(o, QEvent::MouseButtonPress, o->mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton);
            sendMouse(o, QEvent::MouseMove, area->mapToGlobal(target), Qt::NoButton, Qt::LeftButton);
            sendMouse(o, QEvent::MouseButtonRelease, area->mapToGlobal(target), Qt::LeftButton, Qt::NoButton);
            EXPECT_EQ(W().RecentGrade, c.grades[i]) << "drop " << i;
        }
        EXPECT_EQ(W().DragMatchMode, dragNone);
    }
}

TEST_F(ResponseTests, DragTextModeDecidesWhetherAMovingLabelIsTransparent)
{
    for (const bool transparent : {false, true}) {
        AskWithScript({{ctText, QStringLiteral("Paris")}, {ctImage}},
                      {transparent ? QStringLiteral("DRAGTEXTMODE transparent") : QStringLiteral("DRAGTEXTMODE OPAQUE"),
                       QStringLiteral("DRAGMATCH [1] [2]")});
        QWidget *o = W().Object(1);
        ASSERT_NE(o, nullptr);
        const QPoint grab(5, 5);
        sendMouse(o, QEvent::MouseButtonPress, o->mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton);
        sendMouse(o, QEvent::MouseMove, o->mapToGlobal(grab + QPoint(40, 40)), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(o->graphicsEffect() != nullptr, transparent);
        sendMouse(o, QEvent::MouseButtonRelease, o->mapToGlobal(grab), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(o->graphicsEffect(), nullptr);
    }
}

TEST_F(ResponseTests, AResponseOutsideLearningOnlyShowsTheMarks)
{
    const int topic = AddTopic();
    auto d = NewElementData(topic);
    d->CreateNewComponent(1, ctText);
    d->SetCors(1, 10, 10, 300, 50);
    d->SetMCT(1, mctCorrect);
    d->SetModified(true);
    d->Save(topic);
    d->DisposeData();
    const qsizetype history = HistoryBytes().size();
    W().NewElement(topic);
    ASSERT_EQ(W().ElementState, stDisplay);
    EXPECT_TRUE(W().EvaluateMCTClick(1));
    EXPECT_EQ(W().ElementState, stDisplay);
    EXPECT_EQ(W().MarkedComponents[0], 2);
    W().NewElement(1);
    EXPECT_EQ(HistoryBytes().size(), history) << "nothing graded or committed";
    EXPECT_EQ(Record(topic).Repetitions, 0);
}

TEST_F(ResponseTests, TheComponentMenuMarksTheCurrentComponentAndTriesTheMarkAtOnce)
{
    const struct {
        const char *item;
        TMCT mark;
        uint8_t shown;
    } cases[] = {{"MITestWrong", mctWrong, 1}, {"MITestCorrect", mctCorrect, 2}, {"MITestNone", mctNone, 0}};
    ShowComponents({{ctText, QStringLiteral("answer")}});
    for (const auto &c : cases) {
        auto *action = Form->findChild<QAction *>(QLatin1String(c.item));
        ASSERT_NE(action, nullptr) << c.item;
        action->trigger();
        EXPECT_EQ(W().GetMCT(1), c.mark) << c.item;
        EXPECT_EQ(W().MarkedComponents[0], c.shown) << c.item;
    }
}
