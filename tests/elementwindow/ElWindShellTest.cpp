// The element window's frame: showing elements, history, element commands,
// locks, Escape, user levels and posted messages.
#include "elementwindow/ElWindFixture.h"

#include "core/InterfaceState.h"
#include "core/ProcessValues.h"
#include "database/ImportSettings.h"
#include "database/elements/ItemInfo.h"
#include "exchange/web/ImageDownloadFiles.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/EventHold.h"
#include "platform/widgets/ElidedLabel.h"
#include "registries/Concept.h"
#include "components/web/Web.h"
#include "support/ScreenInk.h"
#include "core/Scopes.h"

#include <QPointer>
#include <QScreen>
#include <QTest>
#include <functional>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

// Drives the element window's logic object through whole user actions and checks what comes out:
// the element shown, the widgets' state, the history lists, the recorded posts and the recorded
// message texts. SetUp gives each test a fresh collection and form, and the tests then build their
// small tree with AddTopic and GiveComponents. Messages the logic posts to itself are caught in
// Posts, while those sent with PostWindowMessage wait in Qt's queue until sendPostedEvents
// delivers them. State kept outside the form, such as locks, the user level, the current concept
// and the main window's toolbars, is put back by the tests that change it.
class ElWindShell : public ElWindFixture {};

// Runs NewElement three ways: with 0, with a new element, and with the element already shown. The
// third differs from the second in what it posts and in leaving the component widgets alone.
TEST_F(ElWindShell, ShowsElementsThroughTheOneRoutine)
{
    const int a = AddTopic();
    GiveComponents(a, {{ctText, QStringLiteral("Question text")}});

    // Element 0 means no element: nothing is shown, and no autoplay or focus message may be posted
    // for it.
    W().NewElement(0);
    EXPECT_EQ(W().TheElement(), 0);
    EXPECT_TRUE(Posts.isEmpty());

    W().NewElement(a);
    ASSERT_EQ(W().TheElement(), a);
    EXPECT_EQ(W().LoadedElement, a);
    ASSERT_EQ(W().ComponentNo(), 1);
    auto *label = qobject_cast<QLabel *>(W().Object(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Question text"));
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(W().TheCurrentComponent, 1);
    // Posted matches the message number and lParam, which holds the element; wParam is not
    // compared.
    EXPECT_TRUE(Posted(WM_QV_STARTAUTOPLAY, a));
    EXPECT_TRUE(Posted(WM_QV_RESTOREFOCUS, a));

    // The shown element again: refocused and autoplay restarted, nothing
    // reloaded.
    Posts.clear();
    // The widget's address stands for "not rebuilt": a reload would make a new object, which is
    // what RefreshKeepsTheLearningModeAndState expects of a refresh.
    QWidget *object = W().Object(1);
    W().NewElement(a);
    EXPECT_EQ(W().Object(1), object);
    EXPECT_EQ(W().LoadedElement, a);
    EXPECT_TRUE(Posted(WM_QV_STARTAUTOPLAY, a));
    EXPECT_FALSE(Posted(WM_QV_RESTOREFOCUS, a));
    CheckInvariants();
}

// Covers two refusals, a number past the end and a call made under the activation lock. Both must
// leave element 0 shown, tell the user why, and leave the window able to show the next element.
TEST_F(ElWindShell, RefusesWhatCannotBeShown)
{
    const int a = AddTopic();
    // The size is also the highest element number, so with 3 elements the test asks for 8 and the
    // message must name 8 and 3.
    const int last = Db->ItemInfoSize();
    W().NewElement(last + 5);
    EXPECT_EQ(W().TheElement(), 0);
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Element beyond the end of the collection\r\nElement: ")
                                           + QString::number(last + 5) + QStringLiteral("\r\nLast element: ")
                                           + QString::number(last) + QStringLiteral("\r\n")));

    // A lock left set is reported and cleared, so that the window cannot
    // stay blocked.
    ActivationLock = true;
    W().NewElement(a);
    EXPECT_EQ(W().TheElement(), 0);
    EXPECT_FALSE(ActivationLock);
    EXPECT_EQ(Messages.Last(),
              QStringLiteral("Deactivation locked at NewElement call\r\nYou may need to restart Quorvalen"));
    // The refusal must give back the update lock too, or the form would stay unpainted.
    EXPECT_FALSE(W().UpdateLocked);
    // The same call now succeeds because the refused one cleared ActivationLock; the test does not
    // reset it itself.
    W().NewElement(a);
    EXPECT_EQ(W().TheElement(), a);
}

// The tree is root, then a with its child b, then c. Deleting a takes b along, so whether the
// window is asked for b or for a, the next valid element in tree order is c.
TEST_F(ElWindShell, ADeletedTargetShowsTheNextValidElementInTreeOrder)
{
    const int a = AddTopic();
    const int b = AddTopic(a);
    const int c = AddTopic();
    ASSERT_TRUE(Db->DeleteNode(a)); // a and its child b
    W().NewElement(b);
    EXPECT_EQ(W().TheElement(), c);
    W().NewElement(a);
    EXPECT_EQ(W().TheElement(), c);
    CheckInvariants();
}

// Leaving an element must remove its own component file and downloaded pictures, and must not
// touch those of other elements.
TEST_F(ElWindShell, LeavingAnElementDeletesItsTemporaryFiles)
{
    const int a = AddTopic();
    const int b = AddTopic();
    auto touch = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    const QString component = ElementTempFileName(a, 1) + QStringLiteral(".htm");
    const QString thumb = ImageDownloadFileName(a, 2, true, 1, QStringLiteral("png"));
    const QString full = ImageDownloadFileName(a, 2, false, 3, QStringLiteral("jpg"));
    // This number begins with the digits of a: if a is 2, the file is for element 21. A match on
    // "El2" without the dash after it would wrongly delete this picture as well.
    const QString otherElement = ImageDownloadFileName(a * 10 + 1, 1, false, 1, QStringLiteral("jpg"));
    const QString kept = ImageDownloadFileName(b, 1, false, 1, QStringLiteral("jpg"));
    EXPECT_TRUE(full.endsWith(QStringLiteral("/ImageDownload-El%1-Comp2-Full-3.jpg").arg(a)));
    // The files are made after a is on screen, so it is the move to b that has to delete them.
    W().NewElement(a);
    for (const QString &file : {component, thumb, full, otherElement, kept})
        ASSERT_TRUE(touch(file)) << file.toStdString();

    W().NewElement(b);
    EXPECT_FALSE(QFile::exists(component));
    EXPECT_FALSE(QFile::exists(thumb));
    EXPECT_FALSE(QFile::exists(full));
    EXPECT_TRUE(QFile::exists(otherElement));
    EXPECT_TRUE(QFile::exists(kept));
    // Counted here so that the failing deletion below can be shown to add exactly one report.
    const int reports = Messages.Texts.size();

    // A picture that cannot go is reported; the next element is still shown.
    ASSERT_TRUE(QFile::setPermissions(kept, QFileDevice::ReadOwner));
    // Going back to a means leaving b, so b's read-only picture is now the one to be deleted.
    W().NewElement(a);
    EXPECT_EQ(W().TheElement(), a);
    ASSERT_EQ(Messages.Texts.size(), reports + 1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Error deleting temporary files"));
    EXPECT_TRUE(QFile::exists(kept));
}

// In tree order the elements are 1, a, a1, b. Next therefore goes from a down to its child a1, and
// Previous goes from b back to a1 and not to the sibling a.
TEST_F(ElWindShell, NavigationFollowsTheTree)
{
    const int a = AddTopic();
    const int a1 = AddTopic(a);
    const int b = AddTopic();
    W().NewElement(1);
    W().NavigationButtonClick(navNext);
    EXPECT_EQ(W().TheElement(), a);
    W().NavigationButtonClick(navNext);
    EXPECT_EQ(W().TheElement(), a1);
    W().NavigationButtonClick(navParent);
    EXPECT_EQ(W().TheElement(), a);
    W().NavigationButtonClick(navLast);
    EXPECT_EQ(W().TheElement(), b);
    W().NavigationButtonClick(navPrevious);
    EXPECT_EQ(W().TheElement(), a1);
    W().NavigationButtonClick(navFirst);
    EXPECT_EQ(W().TheElement(), 1);
    W().NewElement(a);
    // The sibling commands stay on one level: from a this reaches b and passes over a1, where
    // navNext would stop.
    W().MINextSiblingClick();
    EXPECT_EQ(W().TheElement(), b);
    W().MIPreviousSiblingClick();
    EXPECT_EQ(W().TheElement(), a);
}

// Checks the walk through the history against TListHistory, whose pop returns 0 when a list is
// empty. Deleted elements must be passed over in both directions.
TEST_F(ElWindShell, BackAndForwardSkipDeletedElements)
{
    const int a = AddTopic();
    const int b = AddTopic();
    const int c = AddTopic();
    W().NewElement(a);
    W().NewElement(b);
    W().NewElement(c);
    EXPECT_TRUE(Form->BackBtn->isEnabled());
    EXPECT_FALSE(Form->ForwardBtn->isEnabled());
    ASSERT_TRUE(Db->DeleteNode(b));
    W().NewElement(c);

    W().BackButtonClick();
    EXPECT_EQ(W().TheElement(), a);
    // Back pushes the element left and then the one reached, so the front is a, the element now
    // shown, followed by c. The deleted b must not remain between them.
    EXPECT_EQ(History().AheadList, (std::deque<int>{a, c}));
    EXPECT_TRUE(Form->ForwardBtn->isEnabled());

    // The front of the forward list is the shown element a, so a step forward has to pass over it
    // to reach c.
    W().ForwardButtonClick();
    EXPECT_EQ(W().TheElement(), c);

    // Forward past a deleted element.
    History().AheadList = {b, a};
    W().ForwardButtonClick();
    EXPECT_EQ(W().TheElement(), a);
    // Back with an empty back list stays.
    History().BackList.clear();
    History().AheadList.clear();
    // With both lists empty the history answers 0, which must be taken as nowhere to go and not as
    // an element to show.
    W().BackButtonClick();
    EXPECT_EQ(W().TheElement(), a);
    EXPECT_FALSE(Form->BackBtn->isEnabled());
}

// Both refusals must come before anything is removed: the message appears, and for the concept the
// element still exists and stays on screen.
TEST_F(ElWindShell, TheRootAndTheCurrentConceptAreNotDeleted)
{
    W().NewElement(1);
    W().DeleteCurrentElement();
    EXPECT_EQ(Messages.Last(), QStringLiteral("Cannot delete the root element"));

    const int a = AddTopic();
    // A copy of the whole concept is kept because the test redirects its element to a; it is put
    // back right after the delete command has run.
    const TConcept old = CurrentConcept;
    CurrentConcept.TheElement = a;
    W().NewElement(a);
    W().DeleteCurrentElement();
    CurrentConcept = old;
    EXPECT_EQ(Messages.Last(), QStringLiteral("Cannot delete current concept"));
    EXPECT_TRUE(Db->CorrectElement(a));
    EXPECT_EQ(W().TheElement(), a);
}

// Each Enter call reports through its second argument whether it took the lock, and the matching
// Quit releases it only if that flag is true. Here outer becomes true and inner false, so quitting
// inner changes nothing and quitting outer unlocks. Passing the wrong flag would unlock too early
// or not at all.
TEST_F(ElWindShell, LocksAreTogglesThatSayWhetherTheyChanged)
{
    bool outer = false, inner = false;
    W().EnterUpdateLock(true, outer);
    EXPECT_TRUE(outer);
    EXPECT_FALSE(Form->updatesEnabled());
    W().EnterUpdateLock(true, inner);
    EXPECT_FALSE(inner);
    W().QuitUpdateLock(inner);
    EXPECT_TRUE(W().UpdateLocked);
    W().QuitUpdateLock(outer);
    EXPECT_FALSE(W().UpdateLocked);
    EXPECT_TRUE(Form->updatesEnabled());

    // A failure under the lock leaves the window painted.
    try {
        // The scope object releases the lock in its destructor, which also runs while the
        // exception unwinds the stack.
        TUpdateLockScope lock(W());
        EXPECT_TRUE(W().UpdateLocked);
        throw std::runtime_error("failure");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(W().UpdateLocked);
    EXPECT_TRUE(Form->updatesEnabled());

    // The hourglass lock keeps the same rule: the nested call gets false, and its Quit leaves the
    // lock set.
    bool hourglass = false, nested = false;
    W().EnterHourglassLock(true, hourglass);
    W().EnterHourglassLock(true, nested);
    EXPECT_TRUE(hourglass);
    EXPECT_FALSE(nested);
    W().QuitHourglassLock(nested);
    EXPECT_TRUE(HourglassLock);
    W().QuitHourglassLock(hourglass);
    EXPECT_FALSE(HourglassLock);
}

// Each row names a level and the three groups of controls it shows. From levBeginner to levMiddle
// the groups are added step by step, and levProfessional shows the same ones as levMiddle.
TEST_F(ElWindShell, UserLevelsShowTheirControls)
{
    const TQuorvalenLevel old = QuorvalenLevel();
    struct Case {
        TQuorvalenLevel Level;
        bool LearnPanel, HomeEndFind, Professional;
    };
    for (const Case &c : {Case{levBeginner, false, false, false}, Case{levBasic, true, true, false},
                          Case{levMiddle, true, true, true}, Case{levProfessional, true, true, true}}) {
        SCOPED_TRACE(int(c.Level));
        SetQuorvalenLevel(c.Level);
        W().SetAccessMode();
        // The form is not shown in this test, so isVisible would be false for every control;
        // isHidden tells whether the control itself was hidden.
        EXPECT_EQ(!Form->LearnPanel->isHidden(), c.LearnPanel);
        for (QWidget *w : {static_cast<QWidget *>(Form->HomeB), static_cast<QWidget *>(Form->EndB),
                           static_cast<QWidget *>(Form->FindBtn)})
            EXPECT_EQ(!w->isHidden(), c.HomeEndFind) << w->objectName().toStdString();
        for (QWidget *w : {static_cast<QWidget *>(Form->MailBtn), static_cast<QWidget *>(Form->ConceptEdit),
                           static_cast<QWidget *>(Form->ApplyTemplateBtn), static_cast<QWidget *>(Form->LearnbarTabs)})
            EXPECT_EQ(!w->isHidden(), c.Professional) << w->objectName().toStdString();
        EXPECT_EQ(W().ElementMenuPopsUp(), c.Professional);
    }
    SetQuorvalenLevel(old);
}

// One Escape takes one step, in a fixed order of priority. Each row of the table sets up a state,
// presses Escape once, and checks which step was taken and which element is shown afterwards.
TEST_F(ElWindShell, EscapeTakesTheFirstStepThatApplies)
{
    const int a = AddTopic();
    const int home = AddTopic();
    GiveComponents(a, {{ctText, QStringLiteral("one")}, {ctText, QStringLiteral("two")}});
    W().NewElement(a);

    // A component being edited returns to the display state first.
    W().SetState(2, stEdit);
    W().TheCurrentComponent = 2;
    EXPECT_EQ(W().Escape(), escEndEditing);
    EXPECT_EQ(W().ComponentData->GetState(2), stDisplay);

    struct Case {
        const char *Name;
        TDisplayState State;
        TLearningMode Mode;
        int DefaultElement;
        TEscapeStep Step;
        int Shown;
    };
    // The "learning" row also has a default element, yet a stays shown: ending learning comes
    // first and uses up the key press. The jump to home happens in the next row, where there is no
    // learning to end.
    const Case cases[] = {
        {"dragging", stDrag, lmNone, 0, escEndEditing, a},
        {"learning", stDisplay, lmStandard, home, escLearning, a},
        {"default element", stDisplay, lmNone, home, escLeaveState, home},
        {"nothing left", stDisplay, lmNone, 0, escNone, a},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The "default element" row finishes on home, so every round has to return to a before it
        // sets its own state.
        W().NewElement(a);
        W().SetElementState(c.State);
        W().LearningMode = c.Mode;
        // Escape reads the default element from the collection's settings; 0 stands for none,
        // which leads to escNone in the last row.
        Db->INIFile->WriteString(QStringLiteral("Access"), QStringLiteral("Default Element"),
                                 QString::number(c.DefaultElement));
        EXPECT_EQ(W().Escape(), c.Step);
        EXPECT_EQ(W().TheElement(), c.Shown);
        EXPECT_EQ(W().ElementState, stDisplay);
        EXPECT_EQ(W().LearningMode, lmNone);
    }
}

TEST_F(ElWindShell, TheBalloonHintGoesWhenAnElementIsShownOrOnEscape)
{
    const int a = AddTopic();
    const int b = AddTopic();
    W().NewElement(a);
    EXPECT_FALSE(W().HasBalloonHint());

    W().CreateBalloonHint(0);
    ASSERT_TRUE(W().HasBalloonHint());
    // A QPointer turns null when its object is deleted, which lets the test see below that the old
    // hint was really freed.
    QPointer<TBalloonHint> hint = W().BalloonHint;
    hint->ShowHint(QStringLiteral("Concept: Biology"), QPoint(20, 30));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->Text(), QStringLiteral("Concept: Biology"));
    // The hint must not become the active window, or it would take the keyboard from the element
    // window.
    EXPECT_FALSE(hint->isActiveWindow());
    W().NewElement(b);
    EXPECT_FALSE(hint->Shown());

    // Escape hides a shown hint before anything else, and only that.
    W().SetElementState(stEdit);
    hint->ShowHint(QStringLiteral("again"), QPoint(20, 30));
    EXPECT_EQ(W().Escape(), escBalloonOrHistory);
    EXPECT_FALSE(hint->Shown());
    EXPECT_EQ(W().ElementState, stEdit);

    // A delayed hint waits, and hiding drops it before it shows.
    W().CreateBalloonHint(200);
    EXPECT_TRUE(hint.isNull()); // the old one is freed
    W().BalloonHint->ShowHint(QStringLiteral("later"), QPoint(20, 30));
    // Shown is true as soon as a hint is requested, while isVisible waits for the delay. Hiding
    // has to clear the request as well, not just the widget.
    EXPECT_TRUE(W().BalloonHint->Shown());
    EXPECT_FALSE(W().BalloonHint->isVisible());
    W().HideBalloonHint();
    EXPECT_FALSE(W().BalloonHint->Shown());
    W().FreeBalloonHint();
    EXPECT_FALSE(W().HasBalloonHint());
}

// The toolbars belong to Main and are moved into LearnPanel when their tab is chosen. At any time
// either the learn bar or one borrowed bar is showing, and a borrowed bar takes the learn bar's
// height.
TEST_F(ElWindShell, LearnBarTabsShowTheirToolbarsInTheLearnPanel)
{
    Form->show();
    QCoreApplication::processEvents();
    // Measured after the form is laid out and while the learn bar is still showing, since choosing
    // another tab hides it.
    const int learnBarHeight = Form->LearnBar->height();
    ASSERT_GT(learnBarHeight, 0);
    QWidget format, alarm;
    Main.Toolbars[ltFormat] = &format;
    Main.Toolbars[ltAlarm] = &alarm;

    Form->LearnbarTabs->setCurrentIndex(ltFormat);
    EXPECT_TRUE(Form->LearnBar->isHidden());
    EXPECT_EQ(format.parentWidget(), Form->LearnPanel);
    EXPECT_FALSE(format.isHidden());
    EXPECT_EQ(format.height(), learnBarHeight);

    Form->LearnbarTabs->setCurrentIndex(ltAlarm);
    EXPECT_TRUE(format.isHidden());
    EXPECT_FALSE(alarm.isHidden());
    EXPECT_TRUE(Form->LearnBar->isHidden());

    // A tab whose bar the main window does not have keeps the learn bar.
    Form->LearnbarTabs->setCurrentIndex(ltReading);
    EXPECT_FALSE(Form->LearnBar->isHidden());
    EXPECT_TRUE(alarm.isHidden());

    Form->LearnbarTabs->setCurrentIndex(ltLearn);
    EXPECT_FALSE(Form->LearnBar->isHidden());
    EXPECT_TRUE(format.isHidden() && alarm.isHidden());
    // The bars belong to the main window: handed back before they go.
    format.setParent(nullptr);
    alarm.setParent(nullptr);
    // Main must not keep pointers to widgets that live on this function's stack.
    Main.Toolbars[ltFormat] = Main.Toolbars[ltAlarm] = nullptr;
}

// The main window's bars shown in the learn panel are borrowed: when the
// element window closes they go back to the main window, alive.
TEST_F(ElWindShell, BorrowedBarsGoBackToTheirWindowWhenTheElementWindowCloses)
{
    QWidget owner;
    QPointer<QWidget> format = new QWidget(&owner), alarm = new QWidget(&owner);
    Main.Toolbars[ltFormat] = format;
    Main.Toolbars[ltAlarm] = alarm;
    Form->LearnbarTabs->setCurrentIndex(ltFormat);
    // After the second tab, format is hidden but still a child of LearnPanel, so closing must
    // return the hidden bar as well as the visible one.
    Form->LearnbarTabs->setCurrentIndex(ltAlarm);
    ASSERT_EQ(format->parentWidget(), Form->LearnPanel);
    ASSERT_EQ(alarm->parentWidget(), Form->LearnPanel);
    // Destroying a Qt widget deletes its children, so the bars have to be handed back before the
    // form goes; otherwise both QPointers would be null here. TearDown resets Form again, which
    // does nothing on an empty pointer.
    Form.reset();
    ASSERT_FALSE(format.isNull());
    ASSERT_FALSE(alarm.isNull());
    EXPECT_EQ(format->parentWidget(), &owner);
    EXPECT_EQ(alarm->parentWidget(), &owner);
    Main.Toolbars[ltFormat] = Main.Toolbars[ltAlarm] = nullptr;
}

// A short caption gets a large centred font. A long one is shrunk to 8 points or less and aligned
// left, so that its beginning is seen.
TEST_F(ElWindShell, TheCaptionPanelFitsItsFont)
{
    Form->show();
    QCoreApplication::processEvents();
    QLabel *panel = Form->CaptionPanel;
    W().SetCaptionText(QStringLiteral("QV"));
    EXPECT_GT(panel->font().pointSize(), 8);
    EXPECT_TRUE(panel->alignment() & Qt::AlignHCenter);

    // Three hundred wide letters cannot fit even in the smallest font, which forces the shortened
    // display checked below.
    const QString wide = QStringLiteral("Collection (Quorvalen 18: ") + QString(300, QLatin1Char('W')) + u')';
    W().SetCaptionText(wide);
    EXPECT_LE(panel->font().pointSize(), 8);
    EXPECT_TRUE(panel->alignment() & Qt::AlignLeft);
    EXPECT_FALSE(panel->alignment() & Qt::AlignHCenter);
    // Too wide even at the smallest size: shown whole in the bar, both ends
    // kept, "…" in the middle.
    auto *elided = dynamic_cast<TElidedLabel *>(panel);
    ASSERT_NE(elided, nullptr);
    const QString shown = elided->ShownText();
    EXPECT_LE(panel->fontMetrics().horizontalAdvance(shown), panel->contentsRect().width());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Collection"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("W)"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // Shortening affects what is drawn, not the stored caption, which stays complete.
    EXPECT_EQ(panel->text(), wide);
}

// These messages carry an element in lParam, and the window may have moved on by the time they
// arrive. While a is shown, those meant for b are refused, some with a message and some silently;
// WM_QV_GOTOELEMENT instead moves to the element it carries.
TEST_F(ElWindShell, PostedMessagesCheckTheElementTheyCarry)
{
    const int a = AddTopic();
    const int b = AddTopic();
    W().NewElement(a);

    W().WindowMessage(TWindowMessage(WM_QV_FORCEREPETITION, 0, b));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Element changed while executing mid-interval repetition"));

    // From here to the end of the direct calls one message is expected, the mail one. The
    // modification notice for b must therefore be dropped without a word.
    const int shown = Messages.Shown();
    W().WindowMessage(TWindowMessage(WM_QV_COMPONENTMODIFIED, 1, b));
    EXPECT_EQ(W().ModifyStatus, 0);
    W().WindowMessage(TWindowMessage(WM_QV_COMPONENTMODIFIED, 1, a));
    EXPECT_EQ(W().ModifyStatus, ModifyFlags(modSource));
    W().SetModified(0);

    W().WindowMessage(TWindowMessage(WM_QV_MARKMAILFRAGMENT, 1, b));
    EXPECT_EQ(Messages.Last(), QStringLiteral("The element changed before mail marking"));

    W().WindowMessage(TWindowMessage(WM_QV_GOTOELEMENT, 0, b));
    EXPECT_EQ(W().TheElement(), b);
    EXPECT_EQ(Messages.Shown(), shown + 1);

    // Posted to the window, the message reaches it through the form.
    PostWindowMessage(Form.get(), WM_QV_GOTOELEMENT, 0, a);
    // PostWindowMessage just queues the message; this call delivers it to the form, which passes
    // it on to the logic.
    QCoreApplication::sendPostedEvents(Form.get());
    EXPECT_EQ(W().TheElement(), a);
}

// The question about repetitions is queued first, but the removal is sent directly and so is
// handled before it. The warning must be answered before the question appears, or the two prepared
// answers would go to the wrong dialogs: "Ok" belongs to the warning and "No" to the question,
// which ends learning.
TEST_F(ElWindShell, ChildRemovedHoldsBackAPendingQuestionUntilItsWarningWasRead)
{
    const int a = AddTopic();
    const int b = AddTopic();
    W().NewElement(a);
    W().LearningMode = lmStandard;
    Messages.Answer(QStringLiteral("Ok")).Answer(QStringLiteral("No"));
    PostWindowMessage(Form.get(), WM_QV_CONTINUEREPETITIONS);
    TWindowMessage removed(WM_QV_CHILDREMOVED, 0, b);
    QCoreApplication::sendEvent(Form.get(), &removed);
    EXPECT_EQ(W().TheElement(), b);
    QCoreApplication::sendPostedEvents(Form.get());
    ASSERT_EQ(Messages.Shown(), 2);
    EXPECT_EQ(Messages.Texts[0], QStringLiteral("Warning! The last child of the displayed element has been moved or deleted"));
    EXPECT_EQ(Messages.Texts[1], QStringLiteral("Continue repetitions?"));
    EXPECT_EQ(W().LearningMode, lmNone);
}

// wParam gives the registry type and lParam the member. A link that cannot be resolved must end in
// a message, whatever type it names.
TEST_F(ElWindShell, LinksToRegistryMembersAndSlotsAreCheckedAgain)
{
    W().NewElement(1);
    for (int type : {0, int(rtScript), 25}) {
        W().WindowMessage(TWindowMessage(WM_QV_OPENREGISTRYLINK, type, 1));
        EXPECT_EQ(Messages.Last(), QStringLiteral("Cannot process Quorvalen registry hyperlink"));
    }
    // A text member has no file: its name is shown.
    W().WindowMessage(TWindowMessage(WM_QV_OPENREGISTRYLINK, rtText, 1));
    // The expected text relies on member 1 of the text registry having the same name as the
    // collection.
    EXPECT_EQ(Messages.Last(), QStringLiteral("Registry reference:\r\n\"") + Db->DatabaseName + u'"');

    W().WindowMessage(TWindowMessage(WM_QV_OPENSLOTFILE, 0, 999999));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Cannot process Quorvalen filespace slot"));
}

// A refresh rebuilds the components of the shown element, but learning must carry on where it was:
// the mode, the last grade and the element state are kept.
TEST_F(ElWindShell, RefreshKeepsTheLearningModeAndState)
{
    const int a = Db->AddNewElement(-1, 1, dmOnNode, etItem);
    GiveComponents(a, {{ctText, QStringLiteral("q")}});
    W().NewElement(a);
    W().LearningMode = lmStandard;
    W().RecentGrade = 4;
    W().SetElementState(stNextRepetition);
    // Kept for comparing addresses only; after the refresh the widget may be gone, so it must not
    // be used.
    QWidget *before = W().Object(1);
    W().RefreshElement();
    EXPECT_EQ(W().TheElement(), a);
    EXPECT_EQ(W().LearningMode, lmStandard);
    EXPECT_EQ(W().RecentGrade, 4);
    EXPECT_EQ(W().ElementState, stNextRepetition);
    EXPECT_NE(W().Object(1), before);
}

// ElementMenuPopup works out the enabled items anew, so it is called again once an element is
// shown. Component deletion stays disabled because this topic has no components.
TEST_F(ElWindShell, ElementMenuFollowsTheShownElement)
{
    Form->ElementMenuPopup();
    EXPECT_FALSE(Form->MIDeleteElement->isEnabled());
    EXPECT_FALSE(Form->MIScaled->isEnabled());
    const int a = AddTopic();
    W().NewElement(a);
    Form->ElementMenuPopup();
    EXPECT_TRUE(Form->MIDeleteElement->isEnabled());
    EXPECT_TRUE(Form->MIScaled->isEnabled());
    EXPECT_FALSE(Form->MIDeleteComponents->isEnabled());
}


// An operation that holds the update lock may see the lock released inside
// it (an element refused while a page is written or under the activation
// lock gives it back at once); its end must not take it again, or the window
// stops drawing for good.
TEST_F(ElWindShell, TheWindowDrawsAgainAfterALockReleasedInsideAnOperation)
{
    struct Case {
        const char *Name;
        std::function<void(TElWind &, int)> Inside;
    };
    const Case cases[] = {
        {"an element refused while a page is written",
         [](TElWind &w, int e) {
             // The scope puts LoadingHTML back when the lambda ends, so the element can be shown
             // later in the round.
             const TValueScope<bool> writing(LoadingHTML, true);
             w.NewElement(e);
         }},
        {"an element refused under the activation lock",
         [](TElWind &w, int e) {
             // Not restored here: the refused NewElement clears the lock itself, as
             // RefusesWhatCannotBeShown checks.
             ActivationLock = true;
             w.NewElement(e);
         }},
    };
    // A topic without components is shown before each operation, so the words looked for at the
    // end can come only from the new text element.
    const int empty = AddTopic();
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const int text = AddTopic();
        GiveComponents(text, {{ctText, QStringLiteral("Words that the learner reads")}});
        W().NewElement(empty);
        QCoreApplication::processEvents();
        {
            // The inner block ends the operation before the checks. The refused NewElement has
            // already released the lock by then, and this object's destructor must not toggle it
            // back on.
            TUpdateLockScope operation(W());
            c.Inside(W(), text);
        }
        EXPECT_FALSE(W().UpdateLocked);
        // Learn's key brings the pending text; the window shows its words.
        Db->Pending->Add(text, Unique);
        QTest::keyClick(Form.get(), Qt::Key_L, Qt::ControlModifier);
        ASSERT_EQ(W().TheElement(), text);
        ASSERT_GE(W().ComponentNo(), 1);
        EXPECT_TRUE(Form->updatesEnabled());
        // Checks the drawn result as well as the flag, since a window can report updates enabled
        // and still not have painted the text.
        EXPECT_TRUE(ScreenShowsInk(Form.get(), W().Object(1)));
        // Taken out of the queue so that the next round's key press brings that round's own
        // element.
        Db->Pending->Remove(text);
    }
}
