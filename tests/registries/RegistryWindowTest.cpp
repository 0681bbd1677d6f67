// The registry windows: their rules without a window (placement, captions,
// commands by type, the scroll bar), and the window's logic over a real
// collection driven through a recording view: paging, keys, the wheel,
// typing, facts, history, activation, Esc, views by type and saving edits.
#include "support/FakeMediaDevice.h"
#include "support/Screenshots.h"
#include "platform/widgets/ScreenPlacement.h"
#include "registries/RegistryWindowFixture.h"
#include "components/web/Web.h"
#include "contents/FindDialog.h"
#include "core/Scopes.h"
#include "core/SystemInfo.h"
#include "core/numeric/RandomNumbers.h"
#include "planning/TasklistEditor.h"

#include "core/text/TextFiles.h"
#include "registries/lexicon/TwinRegistries.h"
#include "registries/media/MediaRegistries.h"
#include "registries/media/ImageRegistry.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/references/ReferenceRegistry.h"
#include "registries/text/TextRegistry.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryFormLogic.h"
#include "registries/window/RegistryWindows.h"
#include "mainwindow/startup/ProgramSettings.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>


// ---- Rules without a window ----

TEST(RegistryWindowRules, CaptionsByTypeSubsetAndInterface)
{
    // Subset 0 stands for all members and is not named in the caption. The simplified interface
    // drops the word "members". The translation share is rounded to two places without trailing
    // zeros: 5 of 12 gives 41.67, 6 of 12 gives 50, and 0 of 0 gives 0 without dividing by zero.
    struct Case {
        TRegistryType type;
        int subset, count;
        bool simplified;
        int translations, texts;
        const char *expected;
    } cases[] = {
        {rtText, 0, 12, false, 0, 0, "Text Registry (12 members)"},
        {rtText, 2, 5, false, 0, 0, "Text Registry Subset 2 (5 members)"},
        {rtText, 0, 12, true, 0, 0, "Text Registry (12)"},
        {rtOLE, 0, 1, false, 0, 0, "OLE Registry (1 members)"},
        {rtTemplate, 1, 3, true, 0, 0, "Template Registry Subset 1 (3)"},
        {rtTranslation, 0, 5, false, 5, 12, "Translation registry (41.67%) (5 members)"},
        {rtTranslation, 0, 6, false, 6, 12, "Translation registry (50%) (6 members)"},
        {rtTranslation, 0, 0, false, 0, 0, "Translation registry (0%) (0 members)"},
        {rtPhonetic1, 0, 3, false, 0, 0, "Phonetic Transcription for English (3 members)"},
        {rtPhonetic2, 3, 2, false, 0, 0, "Phonetic Transcription for English Subset 3 (2 members)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RegistryCaption(c.type, c.subset, c.count, c.simplified, c.translations, c.texts,
                                  QStringLiteral("English")),
                  QString::fromLatin1(c.expected));
}

// The rows mix types, interface and level so that each column has both outcomes. Panels are off in
// the rows with levels 0 and 1 and on with 2 and 3, while the menu button is missing just in the
// simplified row.
TEST(RegistryWindowRules, CommandsByType)
{
    struct Case {
        TRegistryType type;
        bool simplified;
        int level;
        bool add, import, predefined, switchRegistry, panels, menuButton;
    } cases[] = {
        {rtText, false, 3, true, false, false, true, true, true},
        {rtImage, false, 2, true, true, false, true, true, true},
        {rtBinary, false, 3, true, true, false, false, true, true},
        {rtTemplate, false, 3, true, false, true, false, true, true},
        {rtTranslation, false, 3, false, false, false, true, true, true},
        {rtReference, false, 3, false, false, false, true, true, true},
        {rtLink, false, 3, false, false, false, false, true, true},
        {rtComment, true, 1, true, false, false, false, false, false},
        {rtPhonetic2, false, 0, true, false, false, true, false, true},
    };
    for (const Case &c : cases) {
        // The last two arguments, the translation registry beside the window and the pending link
        // request, stay false for the table and are tried one at a time below.
        const TRegistryCommands r = RegistryCommandsFor(c.type, c.simplified, c.level, false, false);
        const int type = c.type;
        EXPECT_EQ(r.Add, c.add) << type;
        EXPECT_EQ(r.ImportBtn, c.import) << type;
        EXPECT_EQ(r.MIAddPredefined, c.predefined) << type;
        EXPECT_EQ(r.SwitchRegistry, c.switchRegistry) << type;
        EXPECT_EQ(r.Panels, c.panels) << type;
        EXPECT_EQ(r.MenuBtn, c.menuButton) << type;
        // No column of its own: the popup is expected exactly when the interface is not
        // simplified.
        EXPECT_EQ(r.AutoPopup, !c.simplified) << type;
    }
    // Untranslated texts can be selected only beside a translation registry;
    // Accept only with a pending link request.
    EXPECT_TRUE(RegistryCommandsFor(rtText, false, 3, true, false).MISelectUntranslated);
    // The translation registry alone is not enough, the type must also be the text registry.
    EXPECT_FALSE(RegistryCommandsFor(rtImage, false, 3, true, false).MISelectUntranslated);
    EXPECT_TRUE(RegistryCommandsFor(rtImage, false, 3, false, true).Accept);
}

// Each cascade step moves the window 30 right and 60 down: two steps from (100, 50) give (160,
// 170). A stored size of 0 by 0 takes the element window's size. A requested point replaces the
// cascade, even at count 3, and is held to 60 % of the screen, so (900, 790) on 1000 by 800
// becomes (600, 480).
TEST(RegistryWindowRules, PlacementCascadesOrTakesTheRequestedPoint)
{
    TRegistryPlacementInput in;
    in.Layout.X = 100;
    in.Layout.Y = 50;
    in.Layout.W = 600;
    in.Layout.H = 400;
    in.ElementWindow = QSize(900, 700);
    in.Screen = QSize(1000, 800);
    struct Case {
        int cascade, requestedLeft, requestedTop, w, h;
        QRect expected;
        bool usedRequest;
    } cases[] = {
        {0, 0, 0, 600, 400, QRect(100, 50, 600, 400), false},
        {2, 0, 0, 600, 400, QRect(160, 170, 600, 400), false},
        {0, 0, 0, 0, 0, QRect(100, 50, 900, 700), false},
        {3, 300, 200, 600, 400, QRect(300, 200, 600, 400), true},
        {1, 900, 790, 600, 400, QRect(600, 480, 600, 400), true},
    };
    for (const Case &c : cases) {
        // The same input is reused with its position left at (100, 50), so every row has to set
        // all the fields that vary.
        in.CascadeCount = c.cascade;
        in.RequestedLeft = c.requestedLeft;
        in.RequestedTop = c.requestedTop;
        in.Layout.W = c.w;
        in.Layout.H = c.h;
        const TRegistryPlacement p = PlaceRegistryWindow(in);
        EXPECT_EQ(p.Bounds, c.expected) << c.cascade << " " << c.requestedLeft;
        EXPECT_EQ(p.UsedRequest, c.usedRequest);
        EXPECT_FALSE(p.Maximized);
    }
    // The input still holds the last row's request and size. The stored maximized state is passed
    // on all the same.
    in.Layout.Maximized = true;
    EXPECT_TRUE(PlaceRegistryWindow(in).Maximized);
}

// The step doubles until the size divided by it is no more than 30000. 70000 members need step 4,
// since 2 would leave 35000, and 1000000 need 64, which gives 15625. The top index is divided by
// the same step, 400 by 4 being 100. An empty registry still gets a maximum of 1, and the division
// drops the remainder, 30001 by 2 being 15000.
TEST(RegistryWindowRules, ScrollBarKeepsItsRangeWithinThirtyThousand)
{
    struct Case {
        int size, top, rows, step, maximum, position, largeChange;
    } cases[] = {
        {70000, 400, 20, 4, 17500, 100, 20},
        {30000, 1, 20, 1, 30000, 1, 20},
        {30001, 0, 20, 2, 15000, 0, 0},
        {0, 0, 20, 1, 1, 0, 0},
        {1000000, 640, 20, 64, 15625, 10, 20},
        {5, 3, 20, 1, 5, 3, 1},
    };
    // The large change is the number of rows in a long list, 1 when the 5 members fit into the 20
    // rows, and 0 in the rows whose top is 0.
    for (const Case &c : cases) {
        const TRegistryScrollBar bar = RegistryScrollBar(c.size, c.top, c.rows);
        EXPECT_EQ(bar.Step, c.step) << c.size;
        EXPECT_EQ(bar.Maximum, c.maximum) << c.size;
        EXPECT_EQ(bar.Position, c.position) << c.size;
        EXPECT_EQ(bar.LargeChange, c.largeChange) << c.size;
    }
}

// A list row holds a single line, so a line break turns into one blank. A name of nothing but line
// breaks would give an empty-looking row and is shown with a literal mark instead. Long names are
// cut to at most 400 characters.
TEST(RegistryWindowRules, MemberItemTexts)
{
    EXPECT_EQ(TRegistryFormLogic::MemberItemText(QStringLiteral("Paris")), "Paris");
    EXPECT_EQ(TRegistryFormLogic::MemberItemText(QStringLiteral("two\r\nlines")), "two lines");
    const QString blank = QStringLiteral("\r\n\r\n");
    EXPECT_TRUE(TRegistryFormLogic::MemberItemText(blank).startsWith(QStringLiteral("!Literal: ")));
    const QString longName = QString(1000, QLatin1Char('x'));
    EXPECT_LE(TRegistryFormLogic::MemberItemText(longName).size(), 400);
}

// ---- The member list ----

TEST_F(RegistryWindow, PagesKeysAndTheWheelMoveThroughTheSubset)
{
    // With 100 members and pages of 10, the paging steps below have whole pages to move through,
    // and the number in a name is also the member's index.
    Comments(100);
    TRegistryFormLogic &w = Window(rtComment);
    // The first argument is the index at the top of the page, the second the one to highlight.
    // Both count from 1, whereas ItemIndex is a row that counts from 0.
    w.UpdateListBoxIndex(1, 1, true);
    ASSERT_EQ(View.Items.size(), 10);
    EXPECT_EQ(View.Items.first().Text, Name(1));
    EXPECT_EQ(View.Combo, Name(1));
    EXPECT_EQ(w.CurrentIndex(), 1);

    // A page step moves by the rows less one, so the last row of one page is the first of the
    // next: 1, 10, 19. End starts at 100 - 10 + 3 = 93 and therefore shows 8 rows, 93 to 100. The
    // steps build on each other, so their order matters.
    struct Step {
        int key;
        int top, highlighted, rows;
    } steps[] = {
        {Qt::Key_PageDown, 10, 10, 10},
        {Qt::Key_PageDown, 19, 19, 10},
        {Qt::Key_PageUp, 10, 10, 10},
        // End shows the last rows - 2 members with the last highlighted.
        {Qt::Key_End, 93, 100, 8},
        {Qt::Key_Home, 1, 1, 10},
        // Above the first member nothing is highlighted.
        {Qt::Key_PageUp, 1, -1, 10},
    };
    for (const Step &s : steps) {
        // Plays the list box's part: a real control would hand its current row to the logic before
        // the key arrives.
        w.ItemIndex = View.ItemIndex;
        EXPECT_TRUE(w.MemberListKeyUp(s.key, false, false));
        EXPECT_EQ(View.Items.size(), s.rows) << s.key;
        EXPECT_EQ(View.Items.first().Text, Name(s.top)) << s.key;
        EXPECT_EQ(w.CurrentIndex(), s.highlighted) << s.key;
        // The keys leave the combo box's text alone; it is emptied when
        // nothing is highlighted.
        EXPECT_EQ(View.Combo, s.highlighted > 0 ? Name(1) : QString()) << s.key;
    }

    // With nothing highlighted the position falls back to the first member, although CurrentIndex
    // gives -1.
    EXPECT_EQ(w.CurrentPosition(), Db->CommentRegistry->GetPosition(1));

    // Down on the last row but one moves the page by one.
    w.UpdateListBoxIndex(1, 9, true);
    // Row 8 of a page that starts at 1 is index 9. Down leads to index 10, which still fits on the
    // page, so the top stays at 1. From row 9 the next index is 11, which does not fit into ten
    // rows, and the top becomes 2.
    w.ItemIndex = 8;
    w.MemberListKeyUp(Qt::Key_Down, false, false);
    EXPECT_EQ(View.Items.first().Text, Name(1));
    EXPECT_EQ(w.CurrentIndex(), 10);
    w.ItemIndex = 9;
    w.MemberListKeyUp(Qt::Key_Down, false, false);
    EXPECT_EQ(View.Items.first().Text, Name(2));
    EXPECT_EQ(w.CurrentIndex(), 11);

    // The wheel: down moves the page, up at the top moves only the highlight.
    w.UpdateListBoxIndex(5, 7, true);
    // A wheel notch is 120 units, negative towards the user. The page goes from top 5 to top 6.
    w.MouseWheel(-120);
    EXPECT_EQ(View.Items.first().Text, Name(6));
    w.UpdateListBoxIndex(1, 4, true);
    // The page already starts at 1 and cannot go further up, so the highlight goes from 4 to 3
    // instead.
    w.MouseWheel(120);
    EXPECT_EQ(View.Items.first().Text, Name(1));
    EXPECT_EQ(w.CurrentIndex(), 3);

    // The scroll bar: position 3 with one member per unit starts the page at 2.
    w.ScrollTo(3);
    EXPECT_EQ(View.Items.first().Text, Name(2));
}

// A name that is not there leads to the next one in order: M0165 falls between M016 and M017 and
// finds 17. Case does not count, so m02 finds M020, and A, which sorts before all names, finds the
// first. The member found becomes the top of the page.
TEST_F(RegistryWindow, TypingANameHighlightsWhereItStands)
{
    Comments(30);
    TRegistryFormLogic &w = Window(rtComment);
    struct Case {
        const char *typed;
        int index;
    } cases[] = {{"M017", 17}, {"M0165", 17}, {"m02", 20}, {"A", 1}};
    for (const Case &c : cases) {
        w.UpdateListBoxText(QString::fromLatin1(c.typed));
        EXPECT_EQ(w.CurrentIndex(), c.index) << c.typed;
        EXPECT_EQ(View.Items.first().Text, Name(c.index)) << c.typed;
    }
}

// Two values stand for "none" here: index and position are -1, while ObjectPosit, the member on
// view, is 0. Code that tests for a member has to use the right one.
TEST_F(RegistryWindow, AnEmptySubsetShowsNothing)
{
    TRegistryFormLogic &w = Window(rtComment);
    w.UpdateListBoxText(QStringLiteral("any"));
    EXPECT_TRUE(View.Items.isEmpty());
    EXPECT_EQ(w.CurrentPosition(), -1);
    EXPECT_EQ(w.CurrentIndex(), -1);
    EXPECT_EQ(w.ObjectPosit, 0);
    EXPECT_TRUE(View.Facts.Index.isEmpty());
    EXPECT_GT(View.Clears, 0);
    EXPECT_EQ(View.Caption, "Comment Registry (0 members)");
}

TEST_F(RegistryWindow, FactsOfMembersAndOfADeletedOne)
{
    const QList<int> p = Comments(3);
    TRegistryFormLogic &w = Window(rtComment);
    // Index 2 is M002, whose position is p[1]. The facts show both, the index with a dot and the
    // position after "Pos=".
    w.UpdateListBoxIndex(1, 2, true);
    EXPECT_EQ(View.Facts.Index, "2.");
    EXPECT_EQ(View.Facts.Use, "Use=0");
    EXPECT_EQ(View.Facts.Posit, QStringLiteral("Pos=%1").arg(p[1]));
    EXPECT_EQ(View.Facts.Slot, "No file");
    EXPECT_EQ(View.Facts.PathColor, clBtnFace);
    ASSERT_FALSE(View.Displays.isEmpty());
    EXPECT_EQ(View.Displays.last().Kind, TMemberViewKind::RichText);
    EXPECT_EQ(View.Displays.last().RichText, Name(2));

    // Selecting the member already shown does not show it again.
    const int shown = View.Displays.size();
    w.UpdateRegistryObject(p[1], true, false, true);
    EXPECT_EQ(View.Displays.size(), shown);

    // The logic can still be asked for a position after its member was deleted. The path label
    // says so in red, and the number of displays stays the same because there is no content to
    // show.
    Db->CommentRegistry->DeleteMember(p[2], false);
    w.UpdateRegistryObject(p[2], true, false, true);
    EXPECT_EQ(View.Facts.Path, "   #deleted member#");
    EXPECT_EQ(View.Facts.PathColor, clRed);
    EXPECT_EQ(View.Displays.size(), shown);
}

// After 35 names the list holds 35 down to 6. Adding 34 again changes nothing, not even its place,
// and an empty name is ignored. The last name goes to the front and pushes out 6, so the order is
// the new name, 35, 34 and so on down to 7, thirty in all.
TEST_F(RegistryWindow, ComboHistoryKeepsThirtyNewestFirstWithoutDuplicates)
{
    TRegistryFormLogic &w = Window(rtComment);
    for (int i = 1; i <= 35; ++i)
        w.AddComboHistory(Name(i));
    w.AddComboHistory(Name(34));
    w.AddComboHistory(QString());
    w.AddComboHistory(QStringLiteral("two\r\nlines") + QString(300, QLatin1Char('y')));
    ASSERT_EQ(View.History.size(), 30);
    EXPECT_TRUE(View.History.first().startsWith(QStringLiteral("two lines")));
    // The name is cut as well as joined to one line: more than 300 characters went in.
    EXPECT_LE(View.History.first().size(), 180);
    EXPECT_EQ(View.History[1], Name(35));
    EXPECT_EQ(View.History.last(), Name(7));
    EXPECT_EQ(View.History.count(Name(34)), 1);
}

TEST_F(RegistryWindow, DeactivationReturnsTheSharedRegistryToAllMembers)
{
    const QList<int> p = Comments(20);
    TRegistryFormLogic &w = Window(rtComment);
    TRegistry *r = Db->CommentRegistry;
    // The list counts from 0, so 15 to 19 are M016 to M020. They alone get format 7, which makes
    // subset 3 five members long.
    for (int i = 15; i < 20; ++i)
        r->SetFormat(p[i], 7);
    r->SelectFormat(3, 7);
    w.SetNewSubset(3);
    EXPECT_EQ(View.Caption, "Comment Registry Subset 3 (5 members)");
    // The second member of the subset is M017. Its index is 2 here and 17 among all members, which
    // the last check relies on.
    w.UpdateListBoxIndex(2, 2, true);
    EXPECT_EQ(View.Combo, Name(17));

    // The registry object belongs to the collection and not to the window. Leaving it on subset 3
    // would make other users of the registry count and index within five members.
    w.MyDeactivate();
    EXPECT_EQ(r->SubsetNo, 0);
    // The window remembers its own subset, page and highlight, and puts them back into the
    // registry on activation.
    w.MyActivate();
    EXPECT_EQ(r->SubsetNo, 3);
    EXPECT_EQ(View.Caption, "Comment Registry Subset 3 (5 members)");
    EXPECT_EQ(w.CurrentIndex(), 2);
    EXPECT_EQ(View.Combo, Name(17));
    // Back to all members, the highlighted member stays.
    w.SetNewSubset(0);
    EXPECT_EQ(w.CurrentIndex(), 17);
}

TEST_F(RegistryWindow, ChecksAndShiftClicks)
{
    const QList<int> p = Comments(12);
    TRegistryFormLogic &w = Window(rtComment);
    w.UpdateListBoxIndex(1, 2, true);
    // The second call moves the highlight, and with it the start of a range, from index 2 to index
    // 5.
    w.UpdateListBoxIndex(1, 5, true);
    w.ItemIndex = 5;
    // The range runs from the highlighted index 5 to the clicked row 5, which is index 6. These
    // are p[4] and p[5], and the earlier highlight at index 2 has no part in it.
    w.ShiftClick();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(w.Checks[size_t(p[i])] == 1, i >= 4 && i <= 5) << i;
    // ToggleCheck takes a row. The page starts at index 1, so row 5 is p[5]. The check is kept
    // twice, by position in Checks and by row in Page, and both have to change.
    w.ToggleCheck(5);
    EXPECT_EQ(w.Checks[size_t(p[5])], 0);
    EXPECT_FALSE(w.Page[5].Checked);
}

TEST_F(RegistryWindow, EscapeClearsOrCloses)
{
    TRegistryFormLogic &w = Window(rtComment);
    // Esc goes back one step at a time: from the views to the member list, from the list to the
    // combo box, and from there out of the window. Text in the combo box is emptied first, unless
    // all of it is selected, in which case Esc closes. If the combo box cannot take the focus, the
    // steps leading to it close the window too.
    struct Case {
        TRegistryFocus focus;
        bool text, allSelected, canFocusCombo;
        TEscAction expected;
    } cases[] = {
        {TRegistryFocus::UserList, false, false, true, TEscAction::FocusMemberList},
        {TRegistryFocus::RichEdit, false, false, true, TEscAction::FocusMemberList},
        {TRegistryFocus::WebEditing, false, false, true, TEscAction::StopWebEditingFocusList},
        {TRegistryFocus::Memo, false, false, true, TEscAction::FocusMemberList},
        {TRegistryFocus::MemberList, true, false, true, TEscAction::EmptyComboFocus},
        {TRegistryFocus::MemberList, true, false, false, TEscAction::Close},
        {TRegistryFocus::Combo, true, false, true, TEscAction::EmptyCombo},
        {TRegistryFocus::Combo, true, true, true, TEscAction::Close},
        {TRegistryFocus::Combo, false, false, true, TEscAction::Close},
        {TRegistryFocus::Other, false, false, true, TEscAction::FocusCombo},
        {TRegistryFocus::Other, false, false, false, TEscAction::Close},
    };
    for (const Case &c : cases)
        EXPECT_EQ(w.ClearOrClose(c.focus, c.text, c.allSelected, true, c.canFocusCombo), c.expected)
            << int(c.focus);
}

// ---- Views and saving ----

TEST_F(RegistryWindow, ATextBeyondTheTranslationsGrowsTheTranslationRegistry)
{
    // The language has to be set before the registry is created, since the translation registry is
    // made for it.
    Db->SystemTranslation = QStringLiteral("spanish");
    Db->CreateTranslationRegistry();
    ASSERT_NE(Db->TranslationRegistry, nullptr);
    TRegistry *texts = Db->TextRegistry;
    const int first = texts->AddMember(QStringLiteral("Alpha"));
    texts->SetFormat(first, 3);
    // A translation has no link to its text other than the position: the name at position first is
    // the translation of the text at position first.
    Db->TranslationRegistry->RenameMember(first, QStringLiteral("Alfa"), false);
    const int second = texts->AddMember(QStringLiteral("Beta"));
    texts->SetFormat(second, 3);
    // The precondition of the test: adding Beta to the texts did not extend the translations. If
    // it had, the growth checked below would prove nothing.
    ASSERT_LT(Db->TranslationRegistry->GetLastPosition(), second);

    TRegistryFormLogic &w = Window(rtText);
    w.HasMemo = true;
    w.UpdateListBoxPosition(second, second, true);
    // Showing the text is enough to make room for its translation, before anything is typed into
    // the memo.
    EXPECT_GE(Db->TranslationRegistry->GetLastPosition(), second);
    ASSERT_FALSE(View.Displays.isEmpty());
    const TMemberDisplay d = View.Displays.last();
    EXPECT_EQ(d.Kind, TMemberViewKind::WebText);
    EXPECT_EQ(d.WebPosit, second);
    EXPECT_TRUE(d.WebSelectAll);
    EXPECT_TRUE(d.HasMemo);
    EXPECT_TRUE(View.Facts.Path.startsWith(QStringLiteral("   Text format: ")));

    w.UpdateListBoxPosition(first, first, true);
    EXPECT_EQ(View.Displays.last().Memo, "Alfa");
    // An edited translation is stored for the member shown.
    View.Edits.MemoModified = true;
    View.Edits.MemoText = QStringLiteral("Alfa nueva");
    // The save is set off by moving to another member. The edit belongs to the member that was on
    // view, so it goes to first and not to second.
    w.UpdateListBoxPosition(second, second, true);
    int at = first;
    EXPECT_EQ(Db->TranslationRegistry->GetName(at), "Alfa nueva");
}

TEST_F(RegistryWindow, AnEditedTextIsSavedToItsMemberOrTheMismatchReported)
{
    TRegistry *texts = Db->TextRegistry;
    // Both texts start with format 3. The save below changes the format of the edited one to 2.
    const auto [alpha, beta] = PlainTexts();
    TRegistryFormLogic &w = Window(rtText);
    w.UpdateListBoxPosition(alpha, alpha, true);
    ASSERT_EQ(w.ObjectPosit, alpha);

    View.Edits.WebModified = true;
    View.Edits.WebHTML = QStringLiteral("<html><body><p>Alpha edited</p></body></html>");
    View.Edits.WebPlain = QStringLiteral("Alpha edited");
    // The view reports for which text it was loaded. The logic compares this with the member it is
    // about to save, and stores the edit when both agree.
    View.Edits.WebTextPosit = alpha;
    // Leaving alpha saves it. Elements that use the text have to be shown anew, which is the
    // single reload expected.
    w.UpdateListBoxPosition(beta, beta, true);
    // A copy is handed to the registry, so alpha keeps its value for the checks that follow.
    int at = alpha;
    EXPECT_EQ(texts->GetName(at), "Alpha edited");
    EXPECT_EQ(texts->GetFormat(at), 2);
    EXPECT_EQ(View.Reloads, 1);
    EXPECT_FALSE(Messages.Showed(QStringLiteral("Position mismatch")));

    // The view was loaded for another text: nothing is saved.
    View.Edits.WebModified = true;
    // Beta is on view now, but the position below still says alpha. Saving would put one text's
    // content into the other, so the edit is given up with a message and Beta keeps its name.
    View.Edits.WebPlain = QStringLiteral("Beta edited");
    View.Edits.WebTextPosit = alpha;
    w.UpdateListBoxPosition(alpha, alpha, true);
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Position mismatch while saving texts in registry\r\nEdits aborted\r\n"
                                               "Member expected: ")));
    at = beta;
    EXPECT_EQ(texts->GetName(at), "Beta");
}

TEST_F(RegistryWindow, ATextThatMovedWhileSavedIsReported)
{
    TRegistry *texts = Db->TextRegistry;
    const auto [alpha, beta] = PlainTexts();
    TRegistryFormLogic &w = Window(rtText);
    w.UpdateListBoxPosition(alpha, alpha, true);
    // The redirection happens behind the logic's back, while alpha is on view. The save that
    // follows ends at beta instead of alpha.
    texts->RedirectMember(alpha, beta);
    View.Edits.WebModified = true;
    View.Edits.WebHTML = QStringLiteral("<html><body><p>Gamma</p></body></html>");
    View.Edits.WebPlain = QStringLiteral("Gamma");
    View.Edits.WebTextPosit = alpha;
    // Called directly, because moving to another member would add a display and further steps that
    // this test does not need. The message names both members by their MemberStr.
    w.SaveMemberEdits(alpha);
    EXPECT_TRUE(Messages.Showed(QStringLiteral("Registry object position changed while saving!\r\nOld object position: ")
                                + texts->MemberStr(alpha) + QStringLiteral("\r\nNew object position: ")
                                + texts->MemberStr(beta)));
}

// Edit text makes the text shown editable, also after the view showed no
// member for a while (nothing highlighted any more).
TEST_F(RegistryWindow, EditTextEditsTheTextShownAfterTheViewWasEmpty)
{
    // A browser that edits in place, whatever test ran before.
    const TValueScope<double> browser(IEVersion, 102);
    PlainTexts();
    ASSERT_TRUE(OpenRegistryWindow(rtText, 0, nullptr));
    TRegistryForm *form = RegistryWindowOf(rtText);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->TheWeb, nullptr);
    TRegistryFormLogic &w = *form->Logic;
    // The first round ends with the view emptied, so the second one shows the text again from that
    // state. That is the case the test is about, and the first round is its comparison.
    for (int round = 0; round < 2; ++round) {
        w.SelectRow(0);
        ASSERT_GT(w.ObjectPosit, 0) << round;
        // Selecting a row may leave the view editable. Switching it off makes sure that the menu
        // item, and nothing before it, turns editing on.
        form->TheWeb->SetState(false);
        ASSERT_FALSE(form->TheWeb->Editable) << round;
        form->MenuItem(QStringLiteral("MIEditText"))->trigger();
        EXPECT_TRUE(form->TheWeb->Editable) << round;
        form->TheWeb->SetState(false);
        // Page Up above the first member leaves nothing highlighted: the
        // view is emptied.
        w.ItemIndex = 0;
        // With nothing highlighted no member is on view, and ObjectPosit goes back to 0.
        w.MemberListKeyUp(Qt::Key_PageUp, false, false);
        EXPECT_EQ(w.ObjectPosit, 0) << round;
    }
}

// The tasklist editor beside the member list: its Quit (Esc) gives the
// focus back to the member list.
TEST_F(RegistryWindow, TheTasklistEditorsQuitGivesTheFocusBackToTheList)
{
    ASSERT_TRUE(OpenRegistryWindow(rtTasklist, 0, nullptr));
    TRegistryForm *form = RegistryWindowOf(rtTasklist);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->TasklistEditor, nullptr);
    // No tasklist is added first: the registry has a member of its own, as the next check
    // confirms.
    form->Logic->SelectRow(0);
    ASSERT_GT(form->Logic->ObjectPosit, 0);
    form->TasklistEditor->ValueEdit->setFocus();
    // The form's focusWidget gives the child that has or would get the focus, so the check also
    // works when the test window is not the active one.
    ASSERT_EQ(form->focusWidget(), form->TasklistEditor->ValueEdit);
    auto *quit = form->TasklistEditor->findChild<QAction *>(QStringLiteral("MIQuit"));
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    EXPECT_EQ(form->focusWidget(), form->MemberListBox);
}

// A rename changes the order of the list: Zulu sorts behind M002 and M003, so the member moves
// from the first row to the last. The new name also enters the combo history. The position stays
// the same, which is why no message about a changed position may appear.
TEST_F(RegistryWindow, RenamedCommentsShowUnderTheirNewName)
{
    const QList<int> p = Comments(3);
    TRegistryFormLogic &w = Window(rtComment);
    w.UpdateListBoxPosition(p[0], p[0], true);
    View.Edits.RichModified = true;
    View.Edits.RichText = QStringLiteral("Zulu");
    w.SaveMemberEdits(w.ObjectPosit);
    int at = p[0];
    EXPECT_EQ(Db->CommentRegistry->GetName(at), "Zulu");
    EXPECT_EQ(View.Items.last().Text, "Zulu");
    EXPECT_EQ(View.History.first(), "Zulu");
    EXPECT_FALSE(Messages.Showed(QStringLiteral("position changed")));
}

// The edit has to be saved before the view is emptied. Once ObjectPosit is 0, nothing tells to
// which member the text belonged, and the change would be lost.
TEST_F(RegistryWindow, EditsAreSavedWhenNoMemberIsHighlightedAnyMore)
{
    const QList<int> p = Comments(3);
    TRegistryFormLogic &w = Window(rtComment);
    w.UpdateListBoxIndex(1, 1, true);
    View.Edits.RichModified = true;
    View.Edits.RichText = QStringLiteral("Changed");
    // Page Up above the first member leaves nothing highlighted.
    w.ItemIndex = 0;
    w.MemberListKeyUp(Qt::Key_PageUp, false, false);
    EXPECT_EQ(w.HIP, -1);
    EXPECT_EQ(w.ObjectPosit, 0);
    int at = p[0];
    EXPECT_EQ(Db->CommentRegistry->GetName(at), "Changed");
}

TEST_F(RegistryWindow, ReferencesShowTheirBlockAndAnEmptiedOneIsDeletedAfterConfirmation)
{
    // The cast to a reference throws if the collection holds another kind of registry, so the test
    // cannot go on with a null pointer.
    auto &refs = *dynamic_cast<TReferenceRegistry *>(Db->ReferenceRegistry);
    TReference original;
    original.Subject = QStringLiteral("On towers");
    original.Author = QStringLiteral("Ann");
    const int plain = refs.AddReference(0, original);
    ASSERT_GT(plain, 0);
    TRegistryFormLogic &w = Window(rtReference);
    w.UpdateListBoxPosition(plain, plain, true);
    ASSERT_FALSE(View.Displays.isEmpty());
    EXPECT_EQ(View.Displays.last().Kind, TMemberViewKind::Reference);
    EXPECT_TRUE(View.Displays.last().WebHTML.contains(QStringLiteral("On towers")));
    // The block's head line is part of how references are stored or exchanged, and the reader of
    // the view is not shown it.
    EXPECT_FALSE(View.Displays.last().WebHTML.contains(ReferenceBlockHead));
    EXPECT_EQ(View.Facts.Path, "   Original reference");

    View.Edits.WebModified = true;
    // Blanks count as empty, so this text leads to the question and is not saved as a reference.
    View.Edits.WebPlain = QStringLiteral("  ");
    // The answer is set up beforehand, because the question is asked and answered inside
    // SaveMemberEdits.
    Messages.Answer(QStringLiteral("Yes"));
    w.SaveMemberEdits(plain);
    EXPECT_TRUE(Messages.Showed(QStringLiteral("The reference is empty. Delete it?")));
    EXPECT_TRUE(Db->ReferenceRegistry->IsDeleted(plain));
}

TEST_F(RegistryWindow, ReferenceFactsNameWhereTheReferenceComesFrom)
{
    ShowRoot();
    Allocate(5);
    auto &refs = *dynamic_cast<TReferenceRegistry *>(Db->ReferenceRegistry);
    TReference derived;
    derived.Subject = QStringLiteral("Derived text");
    // A parent element makes this a derived reference, and the facts then describe that element.
    // Element 1 has to exist, hence the elements allocated above.
    derived.ParentEl = 1;
    const int fromArticle = refs.AddReference(0, derived);
    const int image = Member(*Db->ImageRegistry, QStringLiteral("Bridge"), 2, 2);
    TReference ofImage;
    ofImage.RefFormat = 1;
    // The reference points to the image by its position in the image registry, and the facts name
    // that image.
    ofImage.ImagePosit = image;
    ofImage.Subject = QStringLiteral("Bridge");
    ofImage.Link = QStringLiteral("http://example.org/bridge.jpg");
    const int imageReference = refs.AddImageReference(ofImage);
    ASSERT_GT(fromArticle, 0);
    ASSERT_GT(imageReference, 0);

    TRegistryFormLogic &w = Window(rtReference);
    struct Case {
        int position;
        QString facts;
    } cases[] = {
        {fromArticle, QStringLiteral("   Derived from: ") + Db->ElementDescription(1)},
        {imageReference, QStringLiteral("   Image reference for ") + Db->ImageRegistry->MemberStr(image)},
    };
    for (const Case &c : cases) {
        w.UpdateListBoxPosition(c.position, c.position, true);
        EXPECT_EQ(View.Facts.Path, c.facts);
    }
}

TEST_F(RegistryWindow, AnImageNameWithItsSourceIsRenamedWhenShown)
{
    Allocate(5);
    TRegistry *images = Db->ImageRegistry;
    // The source is part of the member's name here. Showing the member takes it out, so the name
    // in the registry becomes Tower and the list row follows.
    const int image = Member(*images, QStringLiteral("Tower (source=http://example.org/t.jpg)"), 2, 2);
    TRegistryFormLogic &w = Window(rtImage);
    w.UpdateListBoxPosition(image, image, true);
    int at = image;
    EXPECT_EQ(images->GetName(at), "Tower");
    ASSERT_FALSE(View.Displays.isEmpty());
    EXPECT_EQ(View.Displays.last().Kind, TMemberViewKind::Image);
    EXPECT_EQ(View.Items.first().Text, "Tower");
    // The picture file is missing: the path label turns fuchsia.
    EXPECT_EQ(View.Facts.PathColor, clFuchsia);
    EXPECT_TRUE(View.Facts.Path.contains(QStringLiteral("(Name length=")));
    EXPECT_EQ(View.Facts.Slot, "Slot=2");
}

// ---- The windows ----

// A window freed with its owner, without its close, leaves the cascade: the
// next window opens at the stored place, not one step down from it.
TEST_F(RegistryWindow, AWindowFreedWithoutItsCloseLeavesTheCascade)
{
    Comments(3);
    // A known stored layout makes the expected geometry independent of earlier tests and of the
    // user's settings.
    RegistryWindowPlacement = TRegistryWindowPlacement{40, 30, 500, 400, false, 150, 100};
    ASSERT_TRUE(OpenRegistryWindow(rtComment, 0, nullptr));
    TRegistryForm *comments = RegistryWindowOf(rtComment);
    ASSERT_NE(comments, nullptr);
    EXPECT_EQ(RegistryWindows().CascadeCount, 1);
    // Deleting skips the close event, so the destructor itself has to take the window off the
    // cascade and out of the list of open windows.
    delete comments;
    EXPECT_EQ(RegistryWindows().CascadeCount, 0);
    EXPECT_EQ(RegistryWindowOf(rtComment), nullptr);

    ASSERT_TRUE(OpenRegistryWindow(rtComment, 0, nullptr));
    QPointer<TRegistryForm> again = RegistryWindowOf(rtComment);
    ASSERT_TRUE(again);
    // If the count had stayed at 1, the window would stand one step further, at (70, 90).
    EXPECT_EQ(again->geometry(), QRect(40, 30, 500, 400));
    again->close();
    // Closing leaves the deletion to the event loop. Delivering it here keeps the window from
    // outliving the test's collection.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RegistryWindow, OneWindowPerTypeCascadingOverOneSharedLayout)
{
    const QList<int> p = Comments(6);
    // M004 to M006 get the format that subset 2 selects, which gives the three members in the
    // second caption.
    for (int i = 3; i < 6; ++i)
        Db->CommentRegistry->SetFormat(p[i], 7);
    Db->CommentRegistry->SelectFormat(2, 7);
    Db->CommentRegistry->SetSubset(0);
    RegistryWindowPlacement = TRegistryWindowPlacement{40, 30, 500, 400, false, 150, 100};

    ASSERT_TRUE(OpenRegistryWindow(rtComment, 0, nullptr));
    QPointer<TRegistryForm> comments = RegistryWindowOf(rtComment);
    ASSERT_TRUE(comments);
    EXPECT_EQ(comments->geometry(), QRect(40, 30, 500, 400));
    EXPECT_EQ(comments->windowTitle(), "Comment Registry (6 members)");
    EXPECT_GT(comments->MemberListBox->count(), 0);
    EXPECT_TRUE(RegistryTypeOpen(rtComment));
    KeepScreenshot(comments, QStringLiteral("registry_window"));

    // A second request brings the same window forward on another subset.
    ASSERT_TRUE(OpenRegistryWindow(rtComment, 2, nullptr));
    // The pointer is the same, so the request changed the subset of the open window and created no
    // second one.
    EXPECT_EQ(RegistryWindowOf(rtComment), comments.data());
    EXPECT_EQ(comments->CurrentSubset(), 2);
    EXPECT_EQ(comments->windowTitle(), "Comment Registry Subset 2 (3 members)");

    // The next type cascades.
    ASSERT_TRUE(OpenRegistryWindow(rtFont, 0, nullptr));
    QPointer<TRegistryForm> fonts = RegistryWindowOf(rtFont);
    ASSERT_TRUE(fonts);
    // One cascade step from the stored (40, 30): 30 to the right and 60 down.
    EXPECT_EQ(fonts->geometry().topLeft(), QPoint(70, 90));
    EXPECT_EQ(RegistryWindows().CascadeCount, 2);

    // Closing stores the layout only when the last cascaded window closes.
    fonts->close();
    EXPECT_FALSE(RegistryTypeOpen(rtFont));
    // Still the old value: the comment window remains in the cascade, and the font window's
    // shifted place must not become the stored one.
    EXPECT_EQ(RegistryWindowPlacement.X, 40);
    comments->setGeometry(200, 100, 520, 410);
    // This is the last window of the cascade, so its geometry, moved to (200, 100), is stored for
    // the next one.
    comments->close();
    EXPECT_EQ(RegistryWindows().CascadeCount, 0);
    EXPECT_EQ(RegistryWindowPlacement.X, 200);
    EXPECT_EQ(RegistryWindowPlacement.W, 520);
    // Closing also puts the shared registry back to all members, although the window stood on
    // subset 2.
    EXPECT_EQ(Db->CommentRegistry->SubsetNo, 0);
    // The QPointer turns null when the window is really deleted, and that takes the deferred
    // deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(comments);
    EXPECT_EQ(RegistryWindowOf(rtComment), nullptr);

    // The next window opens where the last one closed, or at a requested
    // point held to 60 % of the screen. A window manager's frame stands in for
    // the window system's, whose sides a window gets only once it is shown.
    const QMargins frame(4, 30, 4, 4);
    SetWindowFrameForTesting(frame);
    // The frame is a setting for the whole program, so it is reset even if one of the assertions
    // below ends the test early.
    const auto ownFrame = qScopeGuard([] { SetWindowFrameForTesting(QMargins()); });
    // The left value lies far beyond the screen and is brought back to 60 % of its width. The top
    // of 20 is small enough to stay.
    RequestRegistryPosition(100000, 20);
    ASSERT_TRUE(OpenRegistryWindow(rtFont, 0, nullptr));
    fonts = RegistryWindowOf(rtFont);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // There, or moved in as far as the window, frame included, would stand
    // off the screen's edge.
    const QRect requested(QPoint(int(std::nearbyint(screen.width() * 0.6)), 20), fonts->size());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(fonts->geometry(), FitClientInto(requested, frame, LeastWindowSize(fonts), area));
    EXPECT_TRUE(area.contains(fonts->geometry().marginsAdded(frame)));
    // A request serves one window. Left in place, it would also decide where the next one opens.
    EXPECT_EQ(RegistryWindows().RequestedLeft, 0);
    ASSERT_TRUE(OpenRegistryWindow(rtComment, 0, nullptr));
    // The window opened at the requested point counts in the cascade too, so this one stands one
    // step from the stored (200, 100), at (230, 160).
    EXPECT_EQ(RegistryWindowOf(rtComment)->geometry().topLeft(), QPoint(230, 160));
    CloseRegistryWindows();
    EXPECT_EQ(RegistryWindows().OpenTypes, 0u);
}

TEST_F(RegistryWindow, ControlsCarryTheirNamesAndTheTypeDecidesTheCommands)
{
    Comments(2);
    ASSERT_TRUE(OpenRegistryWindow(rtComment, 0, nullptr));
    TRegistryForm *form = RegistryWindowOf(rtComment);
    // The controls are looked up by object name, which other code and tests use to reach them. A
    // renamed control would show up here.
    for (const char *name : {"ComboBox1", "MemberListBox", "ScrollBar1", "UserListBox", "PathLabel", "Add", "List",
                             "RichEdit"})
        EXPECT_NE(form->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    for (const char *name : {"MIClear", "MIClose", "MIAddPredefined", "InvPopup1", "MISelectUntranslated"})
        EXPECT_NE(form->MenuItem(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_FALSE(form->MenuItem(QStringLiteral("MIAddPredefined"))->isVisible());
    EXPECT_EQ(form->Add->isEnabled(), true);
    EXPECT_FALSE(form->ToolButton(QStringLiteral("ImportBtn"))->isEnabled());
    EXPECT_EQ(form->ComboBox1->lineEdit()->placeholderText(), "[type the name of a registry member]");
    // Editing the HTML view turns the buttons' accelerators off.
    form->EnableRegistryShortcuts(false);
    // The ampersand marks the accelerator in a button's text. Without it the key combination is
    // left to the HTML view, and with the shortcuts on again the mark must be back.
    EXPECT_EQ(form->List->text(), "List");
    EXPECT_EQ(form->Insert->text(), "Insert");
    form->EnableRegistryShortcuts(true);
    EXPECT_EQ(form->List->text(), "&List");
    EXPECT_EQ(form->Go->text(), "&Go");
    // Esc in an empty combo box closes the window.
    form->activateWindow();
    // The activation is delivered through events, and the combo box can take the focus properly
    // after that.
    QCoreApplication::processEvents();
    form->ComboBox1->setFocus();
    form->ClearClick();
    EXPECT_FALSE(RegistryTypeOpen(rtComment));
}

// The tool bar's Browse is Browse all: offered where the context menu offers
// it, not for the words of the lexicon and the transcriptions, which no
// element uses.
TEST_F(RegistryWindow, TheToolBarBrowsesAllWhereTheMenuDoes)
{
    // The lexicon is the one type here that does not offer the command. The other two show that
    // the tool button is not simply switched off everywhere.
    for (const TRegistryType type : {rtComment, rtLexicon, rtText}) {
        ASSERT_TRUE(OpenRegistryWindow(type, 0, nullptr)) << int(type);
        TRegistryForm *form = RegistryWindowOf(type);
        ASSERT_NE(form, nullptr);
        // The menu's items are brought up to date when the menu is about to show. Sending the
        // signal does this without opening a popup, which would wait for the user.
        Q_EMIT form->PopupMenu1->aboutToShow();
        const bool offered = form->MenuItem(QStringLiteral("MIBrowseAll"))->isEnabled();
        EXPECT_EQ(offered, type != rtLexicon) << int(type);
        EXPECT_EQ(form->ToolButton(QStringLiteral("BrowseBtn"))->isEnabled(), offered) << int(type);
        // Browse current shows the texts that use a word.
        EXPECT_TRUE(form->Browse->isEnabled()) << int(type);
        form->close();
        // The window is gone before the next type opens, so each turn starts without leftovers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Find texts empties the next subset for its result: until a search writes
// it, Next subset has nowhere to go.
TEST_F(RegistryWindow, FindTextsTakesNextSubsetAwayUntilTheSearchWritesIt)
{
    Comments(3);
    ASSERT_TRUE(OpenRegistryWindow(rtComment, 0, nullptr));
    TRegistryForm *form = RegistryWindowOf(rtComment);
    ASSERT_NE(form, nullptr);
    // A guard, because an assertion that fails leaves the test at once and would otherwise leave
    // the dialog open for later tests.
    const auto cleanup = qScopeGuard([] { CloseFindDialog(); });
    QToolButton *next = form->ToolButton(QStringLiteral("SubSet"));
    // Selecting all members and taking the selection as a subset writes subset 1 and moves the
    // window to it. This gives Next subset a place to go to.
    form->MenuItem(QStringLiteral("MISelectAllMembers"))->trigger();
    form->MenuItem(QStringLiteral("MISelectedSubset"))->trigger();
    ASSERT_EQ(form->Logic->CurrentSubset(), 1);
    form->ToolButton(QStringLiteral("SuperSet"))->click();
    ASSERT_EQ(form->Logic->CurrentSubset(), 0);
    // Back on all members, the button is enabled because subset 1 exists. Without this check the
    // disabled state below could have been there from the start.
    ASSERT_TRUE(next->isEnabled());

    form->ToolButton(QStringLiteral("FindButton"))->click();
    // The subset exists as a file, so its absence shows that it was emptied. Both the button and
    // the menu item have to follow at once.
    EXPECT_FALSE(QFileInfo::exists(Db->CommentRegistry->GetSubsetFileName(1)));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(form->MenuItem(QStringLiteral("MINextSubset"))->isEnabled());
}

// Random picks draw from the program's generator: seeded alike, the tool
// bar's Random goes through the same members.
TEST_F(RegistryWindow, RandomPicksFollowTheProgramsGenerator)
{
    Comments(40);
    ASSERT_TRUE(OpenRegistryWindow(rtComment, 0, nullptr));
    TRegistryForm *form = RegistryWindowOf(rtComment);
    ASSERT_NE(form, nullptr);
    // Each run sets the seed and goes back to member 1. Both are needed for equal results, since a
    // pick also depends on the member it starts from.
    const auto picks = [form] {
        RandSeed(4711);
        form->Logic->UpdateListBoxIndex(1, 1, true);
        QList<int> indices;
        for (int k = 0; k < 6; ++k) {
            form->ToolButton(QStringLiteral("RandomButton"))->click();
            indices << form->Logic->CurrentIndex();
        }
        return indices;
    };
    const QList<int> first = picks();
    EXPECT_EQ(picks(), first);
    // A pick must differ from the one before it, and the first one from member 1, where the run
    // began. Two equal picks in a row would look as if the button had done nothing.
    for (int i = 0; i < first.size(); ++i)
        EXPECT_NE(first[i], i == 0 ? 1 : first[i - 1]) << "a pick stays on the member it left";
}

TEST_F(RegistryWindow, TheLexiconShowsTheTextsThatUseAWord)
{
    TRegistry *texts = Db->TextRegistry;
    TRegistry *lexicon = Db->LexiconRegistry;
    ASSERT_NE(lexicon, nullptr);
    const int first = texts->AddMember(QStringLiteral("the red house"));
    const int second = texts->AddMember(QStringLiteral("a red car"));
    texts->SetFormat(first, 3);
    // The two texts have different formats on purpose: the second one is displayed by its plain
    // name, as checked below.
    texts->SetFormat(second, 1);
    const int red = lexicon->AddMember(QStringLiteral("red"));
    int at = red;
    lexicon->AddPositionUser(at, first);
    // The variable is set again so that the second call starts from the word's position, whatever
    // the first one did with it.
    at = red;
    lexicon->AddPositionUser(at, second);

    TRegistryFormLogic &w = Window(rtLexicon);
    w.UpdateListBoxPosition(red, red, true);
    ASSERT_FALSE(View.Displays.isEmpty());
    EXPECT_EQ(View.Displays.last().SearchText2, "red");
    // Selecting the word shows the first text that uses it, with the word itself as the text to
    // search for.
    EXPECT_EQ(View.Displays.last().WebPosit, first);
    w.CollectMemberUsers(w.CurrentIndex());
    ASSERT_EQ(View.Users.size(), 2);
    // UserIds runs parallel to the list of users on view, so row 1 of that list is the text at
    // UserIds[1].
    EXPECT_EQ(w.UserIds, QList<int>({first, second}));
    // Picking a user shows its text: an RTF text by its name.
    w.ShowUserText(1);
    EXPECT_EQ(View.Displays.last().Kind, TMemberViewKind::WebPlain);
    EXPECT_EQ(View.Displays.last().WebText, "a red car");
    // The display still belongs to the word, although its content is a text from another registry.
    EXPECT_EQ(View.Displays.last().Position, red);

    // An edit of the text shown goes to that text; the word stays.
    View.Edits.WebModified = true;
    View.Edits.WebHTML = QStringLiteral("<html><body><p>the red houses</p></body></html>");
    View.Edits.WebPlain = QStringLiteral("the red houses");
    View.Edits.WebTextPosit = first;
    // The call passes the position of the word, but the edit goes to the text named in
    // WebTextPosit. Taking the passed position for the target would rename the word to a whole
    // sentence.
    w.SaveMemberEdits(red);
    at = first;
    EXPECT_EQ(texts->GetName(at), "the red houses");
    at = red;
    EXPECT_EQ(lexicon->GetName(at), "red");
    EXPECT_EQ(View.Reloads, 1);
}

TEST_F(RegistryWindow, EveryTypeOpensWithItsOwnView)
{
    Allocate(20);
    // An empty view name means that the table expects no particular control for that type.
    struct Case {
        TRegistryType type;
        const char *view; // the object name of the type's view control
        const char *caption;
    } cases[] = {
        {rtFont, "RichEdit", "Font Registry"},
        {rtImage, "Image1", "Image Registry"},
        {rtSound, "RichEdit", "Sound Registry"},
        {rtVideo, "MediaPlayer1", "Video Registry"},
        {rtScript, "RichEdit", "Script Registry"},
        {rtStyle, "RichEdit", "Style Registry"},
        {rtBinary, "", "Binary Registry"},
        {rtComment, "RichEdit", "Comment Registry"},
        {rtOLE, "OLE1", "OLE Registry"},
        {rtConcept, "ConceptEditor", "Concept Registry"},
        {rtLink, "", "Link Registry"},
        {rtTasklist, "TasklistEditor", "Tasklist Registry"},
        {rtTemplate, "", "Template Registry"},
    };
    for (const Case &c : cases) {
        TRegistry *registry = Db->RegistryFromRType(c.type);
        ASSERT_NE(registry, nullptr) << c.caption;
        // Most types need a member for a row to click on. Fonts, concepts and tasklists are left
        // as they are and are opened with what their registries hold.
        if (registry->GetLastPosition() == 0 && c.type != rtFont && c.type != rtConcept && c.type != rtTasklist)
            Member(*registry, QStringLiteral("First"), 3, 1);
        // Element 0 is the size of subset 0, that is of all members, and this is the number that
        // the caption gives.
        const int count = registry->RegistrySize[0];
        ASSERT_TRUE(OpenRegistryWindow(c.type, 0, nullptr)) << c.caption;
        TRegistryForm *form = RegistryWindowOf(c.type);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("%1 (%2 members)").arg(QLatin1String(c.caption)).arg(count));
        if (*c.view)
            EXPECT_NE(form->findChild<QObject *>(QString::fromLatin1(c.view)), nullptr) << c.caption;
        // Nothing is highlighted at first; a click on the first row shows it.
        EXPECT_EQ(form->Logic->HIP, -1) << c.caption;
        // An empty registry has no row to select. Its window still has to open, carry its caption
        // and close.
        if (count > 0) {
            form->Logic->SelectRow(0);
            EXPECT_GT(form->Logic->HIP, 0) << c.caption;
            EXPECT_EQ(form->Logic->ObjectPosit, form->Logic->HIP) << c.caption;
            EXPECT_EQ(form->PositLabel->text(), QStringLiteral("Pos=%1").arg(form->Logic->HIP)) << c.caption;
        }
        EXPECT_EQ(form->TemplateWindow != nullptr, c.type == rtTemplate);
        // Sound members are shown in the rich edit yet need a player as well, so the player exists
        // for both media types.
        EXPECT_EQ(form->MediaPlayer1 != nullptr, c.type == rtSound || c.type == rtVideo);
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // After all the types have come and gone, no open type may be left marked and the cascade must
    // be back at 0.
    EXPECT_EQ(RegistryWindows().OpenTypes, 0u);
    EXPECT_EQ(RegistryWindows().CascadeCount, 0);
}

// A style sheet saved as UTF-8 by a text editor is shown as written, and an
// edit in the window keeps the file in UTF-8.
TEST_F(RegistryWindow, AStyleSheetSavedAsUtf8IsShownAndSavedAsWritten)
{
    Allocate(20);
    auto *styles = dynamic_cast<TStyleRegistry *>(Db->RegistryFromRType(rtStyle));
    ASSERT_NE(styles, nullptr);
    ASSERT_EQ(styles->GetLastPosition(), 0);
    const int position = Member(*styles, QStringLiteral("Sheet"), 3);
    int at = position;
    QString file;
    // The registry decides where the sheet's file lies, so the path is asked for and not put
    // together here.
    styles->GetStyleSheetFile(at, file);
    // German, Greek and Japanese letters together fit into no single 8-bit code page, so the text
    // survives just if the file is read and written as UTF-8.
    const QString css = QStringLiteral("/* Schriften für Ελληνικά und 日本語 */\n.Cloze {COLOR: red;}");
    ASSERT_TRUE(WriteStringToTextFile(file, css.toUtf8()));
    ASSERT_TRUE(OpenRegistryWindow(rtStyle, 0, nullptr));
    TRegistryForm *form = RegistryWindowOf(rtStyle);
    ASSERT_NE(form, nullptr);
    form->Logic->SelectRow(0);
    ASSERT_EQ(form->Logic->ObjectPosit, position);
    EXPECT_EQ(form->RichEdit->toPlainText(), css);
    const QString edited = css + QStringLiteral("\n.Größe {COLOR: blue;}");
    form->RichEdit->setPlainText(edited);
    // Setting the plain text leaves the document unmodified. The flag is set by hand, since the
    // save would otherwise find no edit.
    form->RichEdit->document()->setModified(true);
    form->Logic->SaveMemberEdits(position);
    // The bytes are compared, not the decoded text, so a change of encoding on saving cannot go
    // unnoticed.
    EXPECT_EQ(ReadTextFile(file), edited.toUtf8());
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The page of members fills the list's pane: as many rows as fit in it when
// the window opens, and again whenever the pane grows or shrinks.
TEST_F(RegistryWindow, TheListFillsItsPane)
{
    Comments(120);
    ASSERT_TRUE(OpenRegistryWindow(rtComment, 0, nullptr));
    TRegistryForm *form = RegistryWindowOf(rtComment);
    ASSERT_NE(form, nullptr);
    // The pane has its real height after the window is shown and laid out. Counting rows earlier
    // would measure a provisional size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QListWidget *list = form->MemberListBox;
    // Counts whole rows: a list 404 high with rows of 20 has room for (404 - 4) / 20 = 20. An
    // empty list has no row height, and the result is then 0 instead of a division by it.
    const auto fits = [&] {
        const int row = list->sizeHintForRow(0);
        return row > 0 ? (list->height() - 4) / row : 0;
    };
    // Compares the logic's page size as well as the rows in the list, since paging keys and the
    // scroll bar work with the former.
    const auto filled = [&] {
        return form->Logic->ListBoxItems == fits() && list->count() == fits();
    };
    EXPECT_TRUE(filled()) << "rows " << list->count() << ", room for " << fits();
    for (const QSize size : {QSize(700, 900), QSize(700, 400), QSize(800, 1000)}) {
        form->resize(size);
        // The resize reaches the list through events, so the check is repeated until it holds or
        // the time is up.
        EXPECT_TRUE(QTest::qWaitFor(filled)) << size.height() << ": rows " << list->count() << ", room for "
                                             << fits();
        // Keeps the comparison from passing with no rows in a pane without room.
        EXPECT_GT(list->count(), 3);
        // The last row is inside the list.
        EXPECT_LE(list->visualItemRect(list->item(list->count() - 1)).bottom(), list->viewport()->height());
    }
    // The pane changes while the window keeps its size: the panels around
    // the list come at a higher level and go at a lower one.
    const TQuorvalenLevel was = QuorvalenLevel();
    // Going to and fro twice shows that the list both shrinks and grows, and that nothing is left
    // over from the first round.
    for (const TQuorvalenLevel level : {levProfessional, levBeginner, levProfessional, levBeginner}) {
        const int before = list->height();
        SetQuorvalenLevel(level);
        form->ApplyInterfaceLevel();
        // Waits for the new height first. The old page still fills the old pane, so the next check
        // could pass before anything has changed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->height() != before; })) << level;
        EXPECT_TRUE(QTest::qWaitFor(filled)) << level << ": rows " << list->count() << ", room for " << fits();
    }
    // The level is a setting of the whole program, and later tests expect it as it was.
    SetQuorvalenLevel(was);
    KeepScreenshot(form, QStringLiteral("registry_list_fills_pane"));
}

namespace {

// The main window's part in playing a registry member: it opens the device.
class TPlayingMainWindow : public TCollectionMainWindow {
public:
    // An open player is left alone unless closeIfOpen asks for a fresh start, in which case it is
    // closed and opened again.
    void OpenPlayer(TMediaDevice *player, bool closeIfOpen) override
    {
        if (closeIfOpen && player->IsOpen())
            player->Close();
        if (!player->IsOpen())
            player->Open();
    }
};

} // namespace

// A click on the member view of the video registry plays the video from its
// start; in the sound registry it changes nothing.
TEST_F(RegistryWindow, AClickOnAVideoPlaysItFromTheStart)
{
    TFakeMediaDevices devices;
    TPlayingMainWindow main;
    TMainWindowServices *old = Services().SetMainWindow(&main);
    // Runs before main is destroyed, because it is declared later, so the services do not keep a
    // pointer to a main window that is gone.
    const auto restore = qScopeGuard([old] { Services().SetMainWindow(old); });
    const QString media = CollectionsFolder() + QStringLiteral("/outside");
    QDir().mkpath(media);
    for (const TRegistryType type : {rtVideo, rtSound}) {
        const QString file = media + (type == rtVideo ? QStringLiteral("/clip.avi") : QStringLiteral("/tone.wav"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content need not be a real video or sound, because the fake device does not decode
        // it. The file just has to exist for the import.
        f.write(QByteArray(64, 'x'));
        f.close();
        TRegistry &registry = *Db->RegistryFromRType(type);
        const int member = registry.ImportFile(file, QStringLiteral("Clip"));
        ASSERT_GT(member, 0);
        ASSERT_TRUE(OpenRegistryWindow(type, 0, nullptr));
        TRegistryForm *form = RegistryWindowOf(type);
        ASSERT_TRUE(form && QTest::qWaitForWindowExposed(form));
        form->UpdateListBoxPosition(member, member, true);
        auto *device = dynamic_cast<TFakeMediaDevice *>(form->MediaPlayer1);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->IsOpen()) << int(type);
        // Delivers what opening and showing the member has queued for the form, so that none of it
        // arrives later and changes the state set next.
        QCoreApplication::sendPostedEvents(form);
        device->Pause();
        // Paused in the middle and with an empty record, the device shows apart the two outcomes:
        // a restart goes to 0 and plays, while no reaction leaves 500 and the pause.
        device->SetPosition(500);
        device->Calls.clear();
        QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("ViewPanel")), Qt::LeftButton);
        if (type == rtVideo) {
            EXPECT_EQ(device->Position(), 0);
            EXPECT_EQ(device->Mode(), mpPlaying);
            // One Play and nothing else: the click does not open the device again or play twice.
            EXPECT_EQ(device->Calls, QStringList{QStringLiteral("Play")});
        } else {
            EXPECT_EQ(device->Position(), 500);
            EXPECT_EQ(device->Mode(), mpPaused);
            EXPECT_TRUE(device->Calls.isEmpty()) << device->Calls.join(u' ').toStdString();
        }
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RegistryWindow, TheListAnswersKeysTypingAndTheWheel)
{
    Comments(60);
    ASSERT_TRUE(OpenRegistryWindow(rtComment, 0, nullptr));
    TRegistryForm *form = RegistryWindowOf(rtComment);
    // The number of rows depends on fonts and screen, so the expectations below are worked out
    // from it. The two bounds make sure that a page is neither trivially short nor nearly the
    // whole registry.
    const int rows = form->Logic->ListBoxItems;
    ASSERT_GT(rows, 3);
    ASSERT_LT(rows, 50);
    EXPECT_EQ(form->MemberListBox->count(), rows);
    // The step is 1 for 60 members, so the maximum is their number and the value is the index at
    // the top of the page.
    EXPECT_EQ(form->ScrollBar1->maximum(), 60);

    // A character typed in the list goes to the combo box and finds the name.
    QTest::keyClick(form->MemberListBox, Qt::Key_M);
    EXPECT_EQ(form->ComboBox1->currentText(), "m");
    // Emptied first, because the next keys are added to what is there and would otherwise give
    // mM030.
    form->ComboBox1->setEditText(QString());
    QTest::keyClicks(form->ComboBox1->lineEdit(), QStringLiteral("M030"));
    EXPECT_EQ(form->MemberListBox->item(0)->text(), Name(30));
    EXPECT_EQ(form->MemberListBox->currentRow(), 0);

    // The wheel moves the page by one member.
    QWheelEvent wheel(QPointF(5, 5), form->MemberListBox->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the viewport, since that is the part of a scrolling list that receives the mouse's
    // wheel events.
    QCoreApplication::sendEvent(form->MemberListBox->viewport(), &wheel);
    EXPECT_EQ(form->MemberListBox->item(0)->text(), Name(31));

    // Page Down after the list moved its row.
    QTest::keyClick(form->MemberListBox, Qt::Key_Home);
    EXPECT_EQ(form->MemberListBox->item(0)->text(), Name(1));
    QTest::keyClick(form->MemberListBox, Qt::Key_PageDown);
    // A page step is the rows less one: from index 1 it leads to 1 + rows - 1, which is the number
    // of rows.
    EXPECT_EQ(form->MemberListBox->item(0)->text(), Name(rows));
    EXPECT_EQ(form->ScrollBar1->value(), rows);
}

