// Components in the element window: adding, drawing, choosing the component
// that receives inserted data, pasted sounds, deleting, and the mouse and
// layout commands (current component, shadow, fitting, nudges, order, the
// scaled switch).
#include "elementwindow/ElWindFixture.h"

#include "components/ComponentEditor.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "database/CollectionSettings.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/editing/LayoutRules.h"
#include "registries/Registry.h"
#include "registries/text/TextRegistry.h"
#include "support/DragRelease.h"
#include "support/ScriptedAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>

namespace {

// A wave file of a few silent samples.
QByteArray silentWave()
{
    // 200 zero bytes are 100 samples of 16 bits, 12.5 ms at the 8000 samples a second declared
    // below.
    QByteArray data(200, '\0');
    QByteArray w;
    // RIFF numbers are little-endian, so the lowest byte goes out first: 236 becomes EC 00 00 00.
    // The shift binds tighter than the mask, so the wanted byte is shifted down before it is cut
    // out.
    auto u32 = [&w](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w.append(char(v >> (8 * i) & 0xFF));
    };
    auto u16 = [&w](uint16_t v) {
        w.append(char(v & 0xFF));
        w.append(char(v >> 8));
    };
    w.append("RIFF");
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of the fmt chunk and 8 of the data
    // chunk's header make 36, plus 200 of samples, 236.
    u32(36 + data.size());
    w.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    // The rates must agree: 8000 samples of 2 bytes give 16000 bytes a second, and the block of 2
    // bytes is one channel of 16 bits.
    u32(16000);
    u16(2);
    u16(16);
    w.append("data");
    u32(data.size());
    return w + data;
}

} // namespace

// Keeps two views of an element apart: Rect and the tests' calls on ComponentData see what the
// window holds in memory, StoredCount sees what has reached the database. SettingsInForce outlives
// a single test, so it is copied before the test and put back after it, and a test may change it.
class ComponentEditing : public ElWindFixture {
protected:
    void SetUp() override
    {
        ElWindFixture::SetUp();
        FOldSettings = SettingsInForce;
        // Qt calls a child widget visible only while its window is shown, and the tests of the
        // shadow and of dragged frames check isVisible.
        Form->show();
    }
    void TearDown() override
    {
        ElWindFixture::TearDown();
        // Put back last, so the fixture's own TearDown still runs with the settings the test
        // worked with.
        SettingsInForce = FOldSettings;
    }
    // Paste with the learning bar's Paste button, into the current component
    // (the Clipboard menu's Paste is offered for texts only).
    void TriggerPaste()
    {
        auto *paste = Form->findChild<QAbstractButton *>(QStringLiteral("PasteBtn"));
        // A failed ASSERT leaves this helper and not the test that called it; the test then goes
        // on to its own checks without a paste.
        ASSERT_NE(paste, nullptr);
        ASSERT_TRUE(paste->isEnabled());
        paste->click();
    }
    // An element with plain texts at these rectangles, shown.
    int Show(const QList<QRect> &rects, TComponentType type = ctText)
    {
        const int e = AddTopic();
        auto d = NewElementData(e);
        int n = 0;
        for (const QRect &r : rects) {
            d->CreateNewComponent(++n, type);
            d->SetCors(n, r.x(), r.y(), r.width(), r.height());
        }
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        // The data is saved and disposed of first because the window is given just the element
        // number and has to find the components in the database.
        W().NewElement(e);
        return e;
    }
    QRect Rect(int n) const
    {
        int X, Y, W, H;
        Form->Logic().GetCors(n, X, Y, W, H);
        return QRect(X, Y, W, H);
    }
    int StoredCount(int e)
    {
        auto d = NewComponentData(Db.get());
        d->Load(e);
        const int n = d->DComponentNo();
        d->DisposeData();
        return n;
    }

private:
    TSettingsInForce FOldSettings;
};

TEST_F(ComponentEditing, AddingAsksToTileOnlyWhenTheTypeIsPresent)
{
    // No components: cascaded without a question.
    const int e = Show({});
    EXPECT_TRUE(W().AddComponentExt(ctText, stDrag, ctAsk, 0.5));
    EXPECT_EQ(W().ComponentNo(), 1);
    // The count is right with no SaveComponents call in between, so AddComponentExt has stored the
    // component itself.
    EXPECT_EQ(StoredCount(e), 1);
    EXPECT_EQ(W().ComponentData->GetState(1), stDrag);
    EXPECT_EQ(Messages.Shown(), 0);
    // Another type: squeezed in without a question.
    EXPECT_TRUE(W().AddComponentExt(ctImage, stDrag, ctAsk, 0.4));
    EXPECT_EQ(W().ComponentNo(), 2);
    EXPECT_EQ(Messages.Shown(), 0);
    // The same type again: asked; Cancel adds nothing.
    Messages.Answer(QStringLiteral("Cancel"));
    // The answer is queued before this call because the question comes up, and is answered, inside
    // it.
    EXPECT_FALSE(W().AddComponentExt(ctText, stDrag, ctAsk, 0.5));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Do you want to tile text components?"))
        << Messages.Last().toStdString();
    EXPECT_EQ(StoredCount(e), 2);
}

TEST_F(ComponentEditing, ADrawnComponentSpansTheCornersInAnyOrder)
{
    const int e = Show({QRect(600, 300, 100, 50)});
    // The drop sets the first corner, (300, 200). The next corner lies up and to the left of it,
    // so the rectangle has to be put in order: x from 100 to 300 and y from 50 to 200 give 200 by
    // 150 at (100, 50).
    W().FormDragDrop(Form->ComponentArea, nullptr, 300, 200);
    EXPECT_TRUE(W().DraggingComponent);
    W().FormMouseMove(Form->ComponentArea, 0, 100, 50);
    ASSERT_TRUE(W().Shadow());
    EXPECT_EQ(W().Shadow()->geometry(), QRect(100, 50, 200, 150));
    // The second corner is clicked on component 1: its rectangle counts.
    W().FormMouseDown(W().Object(1), Qt::LeftButton, 0, -500, -250);
    EXPECT_FALSE(W().DraggingComponent);
    ASSERT_EQ(W().ComponentNo(), 2);
    EXPECT_EQ(Rect(2), QRect(100, 50, 200, 150));
    EXPECT_EQ(W().ComponentData->GetType(2), ctText);
    EXPECT_EQ(W().ComponentData->GetState(2), stEdit);
    EXPECT_EQ(W().TheCurrentComponent, 2);
    W().SaveComponents();
    EXPECT_EQ(StoredCount(e), 2);
}

TEST_F(ComponentEditing, NoComponentIsDrawnBeyondOneHundred)
{
    QList<QRect> rects;
    for (int i = 0; i < MaxComponents; ++i)
        rects << QRect(i * 5, i * 3, 20, 20);
    Show(rects);
    W().FormDragDrop(Form->ComponentArea, nullptr, 10, 10);
    W().FormMouseDown(Form->ComponentArea, Qt::LeftButton, 0, 200, 200);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Too many components"));
    EXPECT_EQ(W().ComponentNo(), MaxComponents);
    // The refusal must also end the drawing mode; a mode left on would take the next click for a
    // corner.
    EXPECT_FALSE(W().DraggingComponent);
}

TEST_F(ComponentEditing, TheInsertChoiceAsksAgainOnlyForSharedMembers)
{
    TTextRegistry *texts = Db->TextRegistryExt();
    // One user is the unshared case. For 3, the element itself is the first and the inner loop
    // adds two more elements, with u at 1 and 2.
    for (const int users : {1, 3}) {
        const int e = AddTopic();
        GiveComponents(e, {{ctText, QStringLiteral("shared %1").arg(users)}});
        auto d = NewComponentData(Db.get());
        d->Load(e);
        const int member = d->GetTextItem(1);
        d->DisposeData();
        for (int u = 1; u < users; ++u) {
            const int other = AddTopic();
            GiveComponents(other, {{ctText, QString()}});
            auto o = NewComponentData(Db.get());
            o->Load(other);
            o->SetTextItem(1, member);
            o->Save(other);
            o->DisposeData();
        }
        ASSERT_EQ(texts->GetUserCount(member), users);
        W().NewElement(e);
        QStringList shown;
        ScriptedAnswerer answers;
        answers.Then(
            [&shown](QDialog *dialog) {
                shown << DialogText(dialog);
                dialog->findChild<QRadioButton *>(QStringLiteral("Choice3"))->setChecked(true);
            },
            QStringLiteral("OK"));
        if (users > 1)
            answers.Then([&shown](QDialog *dialog) { shown << DialogText(dialog); }, QStringLiteral("Yes"));
        QString name;
        bool overwrite = false, isNew = false;
        // Choice3 stands for writing over the component: the result is its own number, with
        // overwrite set and isNew left false.
        const int n = W().GetComponentToInsertExt(1, ctText, true, 0.5, name, overwrite, isNew);
        EXPECT_EQ(n, 1);
        EXPECT_TRUE(overwrite);
        EXPECT_FALSE(isNew);
        ASSERT_EQ(shown.size(), users > 1 ? 2 : 1) << shown.join(QLatin1String(" | ")).toStdString();
        EXPECT_EQ(shown[0], QStringLiteral("How do you want to add data?"));
        if (users > 1) {
            EXPECT_TRUE(shown[1].startsWith(QStringLiteral("Are you sure?")));
            EXPECT_TRUE(shown[1].contains(QStringLiteral("There are 3 users of ") + texts->MemberStr(member)))
                << shown[1].toStdString();
        }
        EXPECT_EQ(answers.Pending(), 0);
    }
}

TEST_F(ComponentEditing, ASoundIsPastedIntoTheEmptyCurrentSoundComponentWithoutAQuestion)
{
    // Both components start without a sound. The second is made current, so a paste that took the
    // first empty one it found would show up as a member in component 1.
    const int e = Show({QRect(10, 10, 200, 50), QRect(10, 100, 200, 50)}, ctSound);
    W().MakeCurrent(2);
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("audio/wav"), silentWave());
    // The clipboard takes over the QMimeData, so the test must not delete it.
    QApplication::clipboard()->setMimeData(mime);
    TriggerPaste();
    QApplication::clipboard()->clear();
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    ASSERT_EQ(W().ComponentNo(), 2);
    // Member number 0 means that no sound is linked.
    EXPECT_EQ(W().ComponentData->GetSoundItem(1), 0);
    const int member = W().ComponentData->GetSoundItem(2);
    EXPECT_GT(member, 0);
    W().SaveComponents();
    auto d = NewComponentData(Db.get());
    d->Load(e);
    EXPECT_EQ(d->GetSoundItem(2), member);
    d->DisposeData();
    // The temporary wave file is gone.
    EXPECT_TRUE(QDir(Db->GetTempPath())
                    .entryList({QStringLiteral("pasted-*")}, QDir::Files)
                    .isEmpty());
}

TEST_F(ComponentEditing, PasteTakesAClipboardWaveUnderEachOfItsTypes)
{
    for (const char *type : {"audio/wav", "audio/x-wav", "audio/wave", "audio/vnd.wave"}) {
        SCOPED_TRACE(type);
        Show({QRect(10, 10, 200, 50), QRect(10, 100, 200, 50)}, ctSound);
        W().MakeCurrent(2);
        auto *mime = new QMimeData;
        mime->setData(QLatin1String(type), silentWave());
        QApplication::clipboard()->setMimeData(mime);
        TriggerPaste();
        EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
        EXPECT_GT(W().ComponentData->GetSoundItem(2), 0);
    }
    QApplication::clipboard()->clear();
}

TEST_F(ComponentEditing, DeletingComponentsOfAnElementWithoutTemplateAsksNothingMore)
{
    const int e = Show({QRect(10, 10, 200, 50), QRect(10, 100, 200, 50), QRect(10, 200, 200, 50)});
    // Editing gives component 3 an editor, so the test can follow that too when deleting 2 makes 3
    // the new number 2.
    W().SetState(3, stEdit);
    W().RemoveComponent(2);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    EXPECT_EQ(W().ModifyStatus, 0);
    EXPECT_EQ(StoredCount(e), 2);
    // The objects moved down with their components.
    EXPECT_EQ(W().Object(2)->property("Tag").toInt(), 2);
    EXPECT_EQ(W().Object(2)->geometry().y(), 200);
    ASSERT_TRUE(W().Editor(2));
    EXPECT_EQ(W().Editor(2)->CompNo, 2);
    EXPECT_EQ(W().Object(3), nullptr);
    EXPECT_EQ(Db->GetTemplate(e), 0);
}

TEST_F(ComponentEditing, DeletingTheLastComponentDismissesTheElement)
{
    // Not the collection's last memorized element (that has its own warning).
    Db->MemorizeElement(AddTopic(), 1, true);
    const int e = Show({QRect(10, 10, 200, 50)});
    Db->MemorizeElement(e, 1, true);
    // Three dialogs come in this order: the list of components, where box 0 stands for component
    // 1, the confirmation, and the offer to ignore the element, which has no component left.
    ScriptedAnswerer answers;
    answers.Then([](QDialog *d) { qobject_cast<TChecksDlg *>(d)->SetChecked(0, true); }, QStringLiteral("OK"));
    answers.Then([](QDialog *d) { EXPECT_EQ(DialogText(d), QStringLiteral("Delete 1 component?")); },
                 QStringLiteral("Yes"));
    answers.Then([](QDialog *d) { EXPECT_TRUE(DialogText(d).startsWith(QStringLiteral("Ignore this element"))); },
                 QStringLiteral("Yes"));
    W().MIDeleteComponentsClick();
    EXPECT_EQ(StoredCount(e), 0);
    TItemInfo record;
    Db->GetItemInfo(e, record);
    EXPECT_EQ(record.EStatus, esDismissed);
}

TEST_F(ComponentEditing, TheStructuralStatusFollowsTheTemplateAndTheChoice)
{
    Show({});
    struct Case {
        int Template;
        bool ImposeOnSource, TemplateOnly;
        QString Choice;
        TModifyStatus Status;
    };
    // With template 0 there is nothing to choose and modSource results although both switches are
    // on. With template 5, ImposeOnSource settles it without a question. Otherwise the user is
    // asked: Choice2 changes the template, and the source too unless TemplateOnly is set; Choice1
    // changes the source and detaches it from the template.
    for (const Case &c : {Case{0, true, true, QString(), ModifyFlags(modSource)},
                          Case{5, true, false, QString(), ModifyFlags(modImposeOnSource)},
                          Case{5, false, true, QStringLiteral("Choice2"), ModifyFlags(modImposeOnTemplate)},
                          Case{5, false, false, QStringLiteral("Choice2"), modImposeOnSource | modImposeOnTemplate},
                          Case{5, false, false, QStringLiteral("Choice1"), modImposeOnSource | modDetach}}) {
        W().FTemplateUsed = c.Template;
        ScriptedAnswerer answers;
        if (!c.Choice.isEmpty())
            answers.Then(
                [&c](QDialog *d) {
                    EXPECT_EQ(DialogText(d), QStringLiteral("What do you want to change?"));
                    d->findChild<QRadioButton *>(c.Choice)->setChecked(true);
                },
                QStringLiteral("OK"));
        EXPECT_EQ(W().ModifyStatusForChange(c.ImposeOnSource, c.TemplateOnly), c.Status) << c.Template;
        EXPECT_EQ(answers.Pending(), 0);
    }
    W().FTemplateUsed = 0;
}

TEST_F(ComponentEditing, FitSizesLeavesTheGapAndNextComponentWraps)
{
    // The first component ends at x 110, so the second starts at 150 or at 120. The wide gap must
    // become FitGap, the narrow one of 10 must stay as it is.
    for (const int gap : {40, 10}) {
        Show({QRect(10, 10, 100, 50), QRect(110 + gap, 10, 100, 50)});
        W().MakeCurrent(2);
        W().MIFitComponentSizeClick();
        EXPECT_EQ(Rect(2).x() - (Rect(1).x() + Rect(1).width()), gap == 40 ? FitGap : 10) << gap;
        EXPECT_EQ(Rect(1).x(), 10);
    }
    Show({QRect(10, 10, 100, 50), QRect(10, 100, 100, 50), QRect(10, 200, 100, 50)});
    W().SelectComponent(3);
    EXPECT_EQ(W().TheCurrentComponent, 3);
    W().SelectNextComponent();
    EXPECT_EQ(W().TheCurrentComponent, 1);
    EXPECT_EQ(W().ComponentData->GetState(1), stEdit);
    EXPECT_EQ(W().ComponentData->GetState(3), stDisplay);
    W().SelectPreviousComponent();
    EXPECT_EQ(W().TheCurrentComponent, 3);
}

TEST_F(ComponentEditing, NudgesMoveDraggedFramesAndTheShadowFollows)
{
    // A dragged frame begins FrameDY above its component. A component at y = dy therefore has its
    // frame at 0 and can't go further up, while the one at 200 can.
    const int dy = TComponentEditor::FrameDY();
    Show({QRect(50, dy, 100, 50), QRect(50, 200, 100, 50)}, ctRect);
    W().SetElementState(stDrag);
    // Selecting 2 and then 1 leaves 1 current; the nudges still move both, as both are in the drag
    // state.
    W().SelectComponent(2);
    W().SelectComponent(1);
    ASSERT_EQ(W().TheCurrentComponent, 1);
    W().Nudge(growUp);
    EXPECT_EQ(Rect(1), QRect(50, dy, 100, 50)) << "the frame's top is 0";
    EXPECT_EQ(Rect(2), QRect(50, 199, 100, 50));
    W().Nudge(growRight);
    EXPECT_EQ(Rect(1), QRect(51, dy, 100, 50));
    ASSERT_TRUE(W().Shadow());
    EXPECT_TRUE(W().Shadow()->isVisible());
    EXPECT_EQ(W().Shadow()->geometry(), ShadowRect(Rect(1)));
}

TEST_F(ComponentEditing, SwitchingScaledTwiceKeepsThePixels)
{
    const QList<QRect> rects{QRect(13, 17, 333, 71), QRect(501, 222, 97, 131)};
    Show(rects);
    W().SetScaleable(true);
    EXPECT_TRUE(W().IsScaleable());
    W().SetScaleable(false);
    for (int n = 1; n <= 2; ++n) {
        const QRect r = Rect(n), expected = rects[n - 1];
        // The four deviations are added up and 2 is allowed: x and width each off by one pass, a
        // third pixel anywhere fails.
        EXPECT_LE(std::abs(r.x() - expected.x()) + std::abs(r.y() - expected.y())
                      + std::abs(r.width() - expected.width()) + std::abs(r.height() - expected.height()),
                  2)
            << n;
    }
}

TEST_F(ComponentEditing, AClickEditsOnlyInPresentationWithEditOnClick)
{
    struct Case {
        TDisplayState State;
        bool EditOnClick;
        TDisplayState After;
    };
    for (const Case &c : {Case{stEdit, true, stEdit}, Case{stDisplay, true, stEdit}, Case{stDisplay, false, stDisplay},
                          Case{stDrag, true, stDrag}}) {
        SettingsInForce.EditOnClick = c.EditOnClick;
        Show({QRect(10, 10, 100, 50), QRect(60, 30, 100, 50)});
        W().SetState(1, c.State);
        W().SetState(2, stEdit);
        W().FormMouseDown(W().Object(1), Qt::LeftButton, 0, 5, 5);
        EXPECT_EQ(W().ComponentData->GetState(1), c.After) << c.State << c.EditOnClick;
        EXPECT_EQ(W().TheCurrentComponent, 1);
        if (c.State == stEdit) {
            // Brought in front of component 2's frame.
            const QObjectList order = Form->ComponentArea->children();
            // Qt stacks sibling widgets in the order of children(), the later ones on top, so the
            // higher index is the frame in front.
            EXPECT_GT(order.indexOf(W().Editor(1)), order.indexOf(W().Editor(2)));
        }
    }
}

TEST_F(ComponentEditing, AShiftCtrlClickBeginsALayoutDragThatNothingAcceptsAndChangesNothing)
{
    struct Case {
        TDisplayState State;
        bool Linked;
        Qt::MouseButton Button;
        Qt::KeyboardModifiers More;
    };
    // Without Shift+Ctrl each of these clicks would do something: edit the
    // text, go to the linked element, cycle the mode, open a menu.
    SettingsInForce.EditOnClick = true;
    for (const Case &c : {Case{stDisplay, false, Qt::LeftButton, {}}, Case{stDisplay, true, Qt::LeftButton, {}},
                          Case{stEdit, false, Qt::LeftButton, Qt::AltModifier},
                          Case{stDrag, false, Qt::RightButton, {}}}) {
        const int e = Show({QRect(10, 10, 100, 50), QRect(300, 10, 100, 50)});
        if (c.Linked)
            W().ComponentData->SetHyperlink(1, e);
        W().SetState(1, c.State);
        W().MakeCurrent(2);
        Posts.clear();
        // A drag stays a child of the button it started from, so those of the round before are
        // deleted, or the count of one below would fail.
        qDeleteAll(Form->LayoutsBtn->findChildren<QDrag *>());
        QObject *clicked = c.State == stDisplay ? W().Object(1) : static_cast<QObject *>(W().Editor(1));
        ASSERT_TRUE(clicked) << c.State;
        // Under a display server the drag waits for the button to go up.
        EndingDrags(Form.get(), [&] {
            W().FormMouseDown(clicked, c.Button, int(Qt::ShiftModifier | Qt::ControlModifier | c.More), 5, 5);
        });

        EXPECT_EQ(W().ComponentData->GetState(1), c.State) << c.State;
        EXPECT_EQ(W().TheCurrentComponent, 1);
        EXPECT_FALSE(Posted(WM_QV_GOTOELEMENT, e)) << c.State;
        // The layouts button dragged component 1 in a form of its own that
        // no text, address or picture target takes.
        const QList<QDrag *> drags = Form->LayoutsBtn->findChildren<QDrag *>();
        ASSERT_EQ(drags.size(), 1) << c.State;
        const QMimeData *mime = drags[0]->mimeData();
        ASSERT_EQ(mime->formats().size(), 1);
        EXPECT_FALSE(mime->hasText() || mime->hasHtml() || mime->hasUrls() || mime->hasImage());
        EXPECT_EQ(mime->data(mime->formats().first()), QByteArray("1"));
        // Starts as true so that the refusal must come from FormDragOver; the last check starts
        // from false for the same reason.
        bool accepted = true;
        W().FormDragOver(Form->ComponentArea, Form->LayoutsBtn, 20, 20, accepted);
        EXPECT_FALSE(accepted);
    }
    // The window does take the drag that draws a new component.
    QObject textButton;
    textButton.setObjectName(QStringLiteral("TextButton"));
    bool accepted = false;
    W().FormDragOver(Form->ComponentArea, &textButton, 20, 20, accepted);
    EXPECT_TRUE(accepted);
}

TEST_F(ComponentEditing, AShiftCtrlPressOnADraggedFrameNeitherMovesNorSizesIt)
{
    struct Case {
        bool OnTheEdge;
        bool LayoutDrag;
    };
    for (const Case &c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        Show({QRect(100, 100, 200, 100)}, ctRect);
        W().SetElementState(stDrag);
        TComponentEditor *frame = W().Editor(1);
        ASSERT_TRUE(frame);
        ASSERT_TRUE(frame->isVisible());
        const QRect before = frame->geometry();
        // The body, or the frame's top left corner.
        const QPoint at = c.OnTheEdge ? QPoint(1, 1) : QPoint(frame->width() / 2, frame->height() / 2);
        const Qt::KeyboardModifiers mods = c.LayoutDrag ? Qt::ShiftModifier | Qt::ControlModifier : Qt::NoModifier;
        EndingDrags(frame, [&] { QTest::mousePress(frame, Qt::LeftButton, mods, at); });
        QTest::mouseMove(frame, at + QPoint(40, 30));
        QTest::mouseRelease(frame, Qt::LeftButton, mods, at + QPoint(40, 30));
        W().SaveEditorCors(1);
        // QRect::setTopLeft keeps the bottom right corner, so a corner pull of (40, 30) makes the
        // frame 40 narrower and 30 lower; translate keeps the size. With Shift+Ctrl neither is
        // applied and the frame must be as before.
        QRect expected = before;
        if (!c.LayoutDrag && c.OnTheEdge)
            expected.setTopLeft(before.topLeft() + QPoint(40, 30));
        else if (!c.LayoutDrag)
            expected.translate(40, 30);
        EXPECT_EQ(frame->geometry(), expected) << c.OnTheEdge << c.LayoutDrag;
        EXPECT_EQ(W().TheCurrentComponent, 1);
    }
}

TEST_F(ComponentEditing, DelRemovesTheComponentInEditingAndEditableTextsAreFoundInOrder)
{
    const int e = Show({QRect(10, 10, 100, 50), QRect(10, 100, 100, 50)});
    // Component 2 is a text and is answered with itself; 0 is no component and gives the first
    // text, 1.
    EXPECT_EQ(W().FirstEditableText(2), 2);
    EXPECT_EQ(W().FirstEditableText(0), 1);
    W().SelectComponent(2);
    Messages.Answer(QStringLiteral("Yes"));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_TRUE(W().FormKeyDown(del));
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Delete Text component?\r\nComponent #2")))
        << Messages.Last().toStdString();
    EXPECT_EQ(StoredCount(e), 1);
    // Deleting a component must leave the element itself, which still has component 1.
    EXPECT_FALSE(Db->IsDeleted(e));
}
