/*
 * Checks how window positions are written to settings and brought back. An entry holds left, top,
 * width, height and state; the window's name decides whether it lives in the main settings or in
 * those of the open collection, and a named layout has its own section. Restoring reads the entry,
 * clamps it into the work area and applies it, or asks the main window for a standard placement
 * when there is none. The service doubles stand in for the main, collection and element windows,
 * so a test sets them up before it saves or restores.
 */
#include "core/WindowPlacement.h"

#include "platform/IniFile.h"
#include "platform/widgets/PaintFreeze.h"
#include "platform/widgets/ScreenPlacement.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QDialog>
#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A 1000 x 700 work area; the main settings, the collection settings and the
// layouts file are in-memory INI files. No collection is open until a test
// opens it.
class WindowPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The work area is kept in global variables, so the old size is saved here and put back in
        // TearDown for the tests that follow.
        FOldWidth = WorkAreaWidth;
        FOldHeight = WorkAreaHeight;
        WorkAreaWidth = 1000;
        WorkAreaHeight = 700;
        // The doubles get plain pointers to INI files that the fixture owns.
        S.MainWindow.Settings = &Main;
        S.MainWindow.Layouts = &Layouts;
        S.Collection.Settings = &Collection;
    }
    void TearDown() override
    {
        WorkAreaWidth = FOldWidth;
        WorkAreaHeight = FOldHeight;
    }

    std::unique_ptr<QWidget> window(const QRect &geometry)
    {
        // A window's place is its client rectangle, as the entries keep it.
        auto w = std::make_unique<QWidget>();
        w->setGeometry(geometry);
        w->show();
        return w;
    }
    static QRect bounds(const QWidget &w) { return w.geometry(); }

    // Must stay ahead of the INI files, whose initialisers call S.ProgramDir(). Members are built
    // in the order they are declared.
    TServiceDoubles S;
    TMemIniFile Main{S.ProgramDir() + "/bin/quorvalen.ini"};
    TMemIniFile Layouts{S.ProgramDir() + "/bin/layout.ini"};
    TMemIniFile Collection{S.ProgramDir() + "/collection.ini"};

private:
    int FOldWidth = 0;
    int FOldHeight = 0;
};

struct ClampCase {
    const char *entry;
    TWindowPlacement expected;
};

TEST_F(WindowPlacementTest, ReadingAnEntryClampsItIntoTheWorkArea)
{
    // A negative left becomes 0, and 100 x 50 grows to the least size of 200 x 130. At the far
    // side 50 pixels stay inside: 5000 becomes 1000 - 50 = 950 and 700 - 50 = 650. Absent numbers
    // count as 0 before clamping, and a state outside 0 to 2 becomes 0.
    const ClampCase cases[] = {
        {"[-300,20,100,50,0]", {0, 20, 200, 130, 0}},
        {"[1,2]", {1, 2, 200, 130, 0}},
        {"[5000,5000,5000,5000,2]", {950, 650, 1000, 700, 2}},
        {"[10,20,640,480,1]", {10, 20, 640, 480, 1}},
        {"[10,20,640,480,3]", {10, 20, 640, 480, 0}},
        {"[10,20,640,480,-1]", {10, 20, 640, 480, 0}},
        {"", {0, 0, 200, 130, 0}},
    };
    for (const ClampCase &c : cases) {
        SCOPED_TRACE(c.entry);
        const TWindowPlacement p = ReadPlacement(QString::fromLatin1(c.entry));
        EXPECT_EQ(p.Left, c.expected.Left);
        EXPECT_EQ(p.Top, c.expected.Top);
        EXPECT_EQ(p.Width, c.expected.Width);
        EXPECT_EQ(p.Height, c.expected.Height);
        EXPECT_EQ(p.State, c.expected.State);
    }
    // Writing does not clamp: the -20 is kept, and only reading corrects it.
    EXPECT_EQ(PlacementText({10, -20, 640, 480, 0}), "[10,-20,640,480,0]");
}

TEST_F(WindowPlacementTest, OnlyTheEightSharedWindowsUseTheMainSettings)
{
    for (const char *name : {"Collection Chooser", "Plan", "PlanParams", "OrderEditor", "URL-List", "FBrowser",
                             "RepSort", "Timeline"})
        EXPECT_TRUE(IsSharedWindowName(QString::fromLatin1(name))) << name;
    // The match is exact, so another letter case or a trailing space makes a name an ordinary one
    // that belongs to the collection.
    for (const char *name : {"fbrowser", "Plan ", "Text Input", "Contents", ""})
        EXPECT_FALSE(IsSharedWindowName(QString::fromLatin1(name))) << name;
}

TEST_F(WindowPlacementTest, NothingIsSavedWhileNoCollectionIsOpen)
{
    auto w = window(QRect(30, 40, 300, 200));
    SaveWindowPlacement(w.get(), "Contents");
    // A shared window is held back too, although the main settings it would go to are there
    // without a collection.
    SaveWindowPlacement(w.get(), "FBrowser");
    EXPECT_FALSE(Collection.SectionExists("Window"));
    EXPECT_FALSE(Main.SectionExists("Window"));
}

TEST_F(WindowPlacementTest, SavingWritesSharedWindowsToTheMainSettingsAndOthersToTheCollection)
{
    S.OpenCollection();
    auto w = window(QRect(30, 40, 300, 200));
    SaveWindowPlacement(w.get(), "Contents");
    SaveWindowPlacement(w.get(), "FBrowser");
    EXPECT_EQ(Collection.ReadString("Window", "Contents", ""), "[30,40,300,200,0]");
    EXPECT_EQ(Main.ReadString("Window", "FBrowser", ""), "[30,40,300,200,0]");
    // Each entry must be in one place only; a second copy would be a stale rival.
    EXPECT_FALSE(Collection.ValueExists("Window", "FBrowser"));
    EXPECT_FALSE(Main.ValueExists("Window", "Contents"));
}

TEST_F(WindowPlacementTest, AMaximisedWindowKeepsItsLastNormalPlacement)
{
    S.OpenCollection();
    auto w = window(QRect(30, 40, 300, 200));
    SaveWindowPlacement(w.get(), "Contents");
    // Saving in this state, or minimised, must not overwrite the normal rectangle stored just
    // before, or the window would lose the size it returns to.
    w->setWindowState(Qt::WindowMaximized);
    SaveWindowPlacement(w.get(), "Contents");
    w->setWindowState(Qt::WindowMinimized);
    SaveWindowPlacement(w.get(), "Contents");
    EXPECT_EQ(Collection.ReadString("Window", "Contents", ""), "[30,40,300,200,0]");

    RestoreWindowPlacement(w.get(), "Contents");
    EXPECT_FALSE(w->isMaximized());
    EXPECT_EQ(bounds(*w), QRect(30, 40, 300, 200));
}

TEST_F(WindowPlacementTest, RestoringAppliesTheClampedEntry)
{
    Collection.WriteString("Window", "Contents", "[-300,20,100,50,0]");
    auto w = window(QRect(500, 500, 400, 300));
    // The left edge is clamped from -300 to 0 and the size raised to 200 x 130. The entry
    // describes the client area, so at 0 the frame's left side would lie off the screen; the
    // window is moved right by that width.
    RestoreWindowPlacement(w.get(), "Contents");
    // At the left edge, with the frame's left side on the screen.
    EXPECT_EQ(bounds(*w), QRect(WindowFrame(w.get()).left(), 20, 200, 130));
    EXPECT_TRUE(w->isVisible());
    // The double lists here the windows that asked for a standard placement. Empty means that the
    // entry was used.
    EXPECT_TRUE(S.MainWindow.DefaultBounds.isEmpty());
}

TEST_F(WindowPlacementTest, AWindowWithoutAnEntryGetsTheStandardPlacement)
{
    auto w = window(QRect(500, 500, 400, 300));
    RestoreWindowPlacement(w.get(), "Contents");
    RestoreWindowPlacement(w.get(), "Plan");
    // Having no settings object counts the same as having no entry, and must not be dereferenced.
    S.Collection.Settings = nullptr; // no collection settings at all
    RestoreWindowPlacement(w.get(), "Registry");
    EXPECT_EQ(S.MainWindow.DefaultBounds, QStringList({"Contents", "Plan", "Registry"}));
    // The double only notes the request and moves nothing, so the window stays where it was.
    EXPECT_EQ(bounds(*w), QRect(500, 500, 400, 300));
}

TEST_F(WindowPlacementTest, RestoringExtKeepsTheSizeThatIsNotAskedFor)
{
    Collection.WriteString("Window", "Contents", "[10,20,640,480,0]");
    auto w = window(QRect(500, 500, 400, 300));
    // The flags ask for width and height in that order. Here the width stays at 400 and the height
    // becomes 480; the next call takes the width 640 and keeps that 480. The position is applied
    // both times.
    RestoreWindowPlacementExt(w.get(), "Contents", false, true);
    EXPECT_EQ(bounds(*w), QRect(10, 20, 400, 480));
    RestoreWindowPlacementExt(w.get(), "Contents", true, false);
    EXPECT_EQ(bounds(*w), QRect(10, 20, 640, 480));
}

TEST_F(WindowPlacementTest, ALayoutRestoresFromItsOwnSection)
{
    Layouts.WriteString("Reading", "Contents", "[100,110,500,400,0]");
    Collection.WriteString("Window", "Contents", "[10,20,640,480,0]");
    auto w = window(QRect(500, 500, 400, 300));
    RestoreWindowPlacementOf("Reading", w.get(), "Contents", true);
    EXPECT_EQ(bounds(*w), QRect(100, 110, 500, 400));
    // With the last argument false the call leaves the window alone, even though the layout has an
    // entry.
    RestoreWindowPlacementOf("Reading", w.get(), "Contents", false);
    EXPECT_EQ(bounds(*w), QRect(100, 110, 500, 400)); // nothing restored
    // An empty layout name means the ordinary settings, so the collection's entry applies.
    RestoreWindowPlacementOf("", w.get(), "Contents", true);
    EXPECT_EQ(bounds(*w), QRect(10, 20, 640, 480));
    // A layout without an entry leads to the standard placement. It does not fall back to the
    // collection's entry, which exists here.
    RestoreWindowPlacementOf("Other", w.get(), "Contents", true);
    EXPECT_EQ(S.MainWindow.DefaultBounds, QStringList({"Contents"}));
}

TEST_F(WindowPlacementTest, AMinimisedEntryHidesAnyWindowButTheElementWindow)
{
    Collection.WriteString("Window", "Contents", "[10,20,640,480,1]");
    Collection.WriteString("Window", "Element", "[10,20,640,480,1]");
    auto tool = window(QRect(500, 500, 400, 300));
    // State 1 leaves an ordinary window both minimised and hidden.
    RestoreWindowPlacement(tool.get(), "Contents");
    EXPECT_FALSE(tool->isVisible());
    EXPECT_TRUE(tool->isMinimized());

    auto element = window(QRect(500, 500, 400, 300));
    element->setWindowState(Qt::WindowMinimized);
    // Makes this widget the element window. It is minimised beforehand to show that restoring
    // brings it back to its normal state, even from an entry that says minimised.
    S.ElementWindow.Owner = element.get();
    RestoreWindowPlacement(element.get(), "Element");
    EXPECT_TRUE(element->isVisible());
    EXPECT_FALSE(element->isMinimized());
    EXPECT_EQ(bounds(*element), QRect(10, 20, 640, 480));
}

TEST_F(WindowPlacementTest, AMaximisedEntryMaximisesTheWindow)
{
    Collection.WriteString("Window", "Contents", "[10,20,640,480,2]");
    auto w = window(QRect(500, 500, 400, 300));
    RestoreWindowPlacement(w.get(), "Contents");
    // State 2 in the entry stands for maximised.
    EXPECT_TRUE(w->isMaximized());
}

TEST_F(WindowPlacementTest, BringDialogToFrontFollowsItsOrder)
{
    // Nothing is open yet, so there is nothing to bring forward and the answer is false.
    EXPECT_FALSE(BringDialogToFront());
    S.MainWindow.ToolWindowOpen = true;
    EXPECT_TRUE(BringDialogToFront());
    EXPECT_EQ(S.MainWindow.ToolWindowsBrought, 1);

    QDialog password;
    // The tool window is still marked as open, so both are candidates now and the unchanged count
    // shows which one wins.
    S.MainWindow.Password = &password;
    EXPECT_TRUE(BringDialogToFront());
    EXPECT_EQ(S.MainWindow.ToolWindowsBrought, 1); // the password dialog came first
}

TEST_F(WindowPlacementTest, AlignToElementWindowMeetsItsBottomRightCorner)
{
    auto element = window(QRect(100, 50, 600, 400));
    auto browser = window(QRect(0, 0, 200, 150));
    AlignToElementWindow(browser.get()); // no element window: nothing happens
    EXPECT_EQ(browser->pos(), QPoint(0, 0));
    S.ElementWindow.Owner = element.get();
    AlignToElementWindow(browser.get());
    // The outer frames are compared, so the visible borders meet, not just the client areas.
    const QRect e = element->frameGeometry();
    const QRect b = browser->frameGeometry();
    EXPECT_EQ(b.right(), e.right());
    EXPECT_EQ(b.bottom(), e.bottom());
}

} // namespace

// Placing a window holds its painting only for the placing: when another
// holder (the element window's own lock) lets go while the window shows,
// the window paints again, whatever the order the holds end in.
TEST_F(WindowPlacementTest, PlacingAWindowGivesBackOnlyItsOwnHoldOnPainting)
{
    // Lets go of one hold at the moment the window is shown, in the middle of the placing. The
    // flag makes it happen once, and returning false passes the event on to the window as usual.
    struct ThawOnShow : QObject {
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Show && Holding) {
                Holding = false;
                ThawPainting(static_cast<QWidget *>(o));
            }
            return false;
        }
        bool Holding = true;
    };
    // In the second row the other hold begins before the placing and ends during it, so the two
    // overlap without being nested. The count goes from 1 to 2, back to 1 at the show event, and
    // to 0 when the placing ends.
    const struct {
        const char *Name;
        bool OtherHold;
        bool LetGoWhileShowing;
        bool Paints;
    } cases[] = {
        {"no other hold", false, false, true},
        {"another hold let go while the window shows", true, true, true},
        {"another hold kept", true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Collection.WriteString("Window", "Contents", "[30,40,300,200,0]");
        auto w = window(QRect(500, 500, 400, 300));
        // Hidden first, so that restoring has to show the window and the show event reaches the
        // filter.
        w->hide();
        ThawOnShow thaw;
        // In the rows without an early release the filter is installed but does nothing.
        thaw.Holding = c.LetGoWhileShowing;
        if (c.OtherHold)
            FreezePainting(w.get());
        w->installEventFilter(&thaw);
        RestoreWindowPlacement(w.get(), "Contents");
        w->removeEventFilter(&thaw);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->updatesEnabled(), c.Paints);
        // Checks the number of holds left as well as their effect: the hold that was kept must
        // still count as 1, so the placing released its own and no more.
        EXPECT_EQ(PaintFreezes(w.get()), c.Paints ? 0 : 1);
    }
}
