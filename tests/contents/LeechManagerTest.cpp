/*
 * Tests the leech dialog from its bar arithmetic to its buttons, keys and check boxes. The tests
 * write lapses and interval into an item's record, build the dialog on a recording target, and
 * compare what the dialog shows and what it asks of that target. The filter, the settings and the
 * window position are globals, so they are set before a dialog is built, and the mode and position
 * are checked after it closes.
 */
#include "contents/ElementFilter.h"
#include "contents/LeechManager.h"
#include "core/WindowMessages.h"
#include "database/CollectionFixture.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/LearningRules.h"
#include "platform/widgets/PaintBox.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Stands in for the element window: it carries out nothing and notes each request in order, so a
// test can compare whole lists.
class TRecordingLeechTarget : public TLeechTarget {
public:
    int TheElement = 0;
    struct TPost {
        int number;
        qintptr wParam, lParam;
        // Lets the lists of posts be compared directly with EXPECT_EQ.
        bool operator==(const TPost &) const = default;
    };
    QList<TPost> Posts;
    QList<int> Grades;
    QStringList Calls;
    bool Uncommitted = false;
    int Element() const override { return TheElement; }
    void Post(int number, qintptr wParam, qintptr lParam) override { Posts.append({number, wParam, lParam}); }
    void ShowAnswer() override { Calls << "answer"; }
    void Grade(int grade) override { Grades << grade; }
    void Reschedule() override { Calls << "reschedule"; }
    bool CommitGraded() override
    {
        Calls << "commit";
        // Reports the pending grade once and clears the flag, so a second commit returns false.
        return std::exchange(Uncommitted, false);
    }
    void EditParameters() override { Calls << "parameters"; }
};

TEST(LeechBars, LapsesBeyondTheThresholdAndTheIntervalsLogarithmFillTheBars)
{
    struct Case {
        int lapses, minLapses, interval, lapsesX, intervalX;
    };
    for (const Case &c : {Case{5, 5, 1, 0, 0},      // at the threshold: none; 1 day: empty
                          Case{30, 5, 3000, 100, 100}, Case{45, 5, 9000, 100, 100},
                          Case{3, 5, 0, 0, 0},      // below the threshold, no interval
                          Case{10, 5, 55, 20, 50},  // ln 55 / ln 3000 = 0.5005
                          Case{30, 40, 10, 100, 29}}) { // the threshold counts as 29 at most
        // A width of 100 makes the splits read as percentages. Lapses run from the minimum to 30:
        // 10 with minimum 5 gives 5/25, or 20. The interval is logarithmic up to 3000 days: ln 10
        // / ln 3000 = 0.288, or 29. Higher values fill the bar and interval 0 leaves it empty.
        // Holding the minimum at 29 keeps the divisor at 1 or more.
        const TLeechBars bars = LeechBarSplits(c.lapses, c.minLapses, c.interval, 100);
        EXPECT_EQ(bars.LapsesX, c.lapsesX) << c.lapses << " lapses, minimum " << c.minLapses;
        EXPECT_EQ(bars.IntervalX, c.intervalX) << c.interval << " days";
    }
}

class LeechManager : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        // The old filter and position are kept so that TearDown can put them back; the default
        // filter makes the minimum of lapses independent of earlier tests.
        FOldLeech = LeechFilter;
        FOldPos = LeechManagerPos;
        LeechFilter = DefaultLeechFilter();
        Target.TheElement = Db->AddNewElement(-1, 1, dmOnNode, etItem);
    }
    void TearDown() override
    {
        LeechFilter = FOldLeech;
        LeechManagerPos = FOldPos;
    }
    void SetRecord(int lapses, int interval)
    {
        TItemInfo r;
        // The record is read first so that the fields not set here keep their values. Call this
        // before building the dialog. Lapses and interval must fit in 16 bits.
        Db->GetItemInfo(Target.TheElement, r);
        r.EStatus = esMemorized;
        r.Lapses = uint16_t(lapses);
        r.Interval = uint16_t(interval);
        Db->SetItemInfo(Target.TheElement, r);
    }
    // Samples halfway down the canvas, away from the top and bottom edges. The bars must have been
    // painted, and x must be below the canvas width.
    static QColor ColourAt(TPaintBox *box, int x) { return box->Canvas().pixelColor(x, box->Canvas().height() / 2); }

    TRecordingLeechTarget Target;

private:
    TFilter FOldLeech;
    QPoint FOldPos;
};

TEST_F(LeechManager, TheBarsAndLabelsShowALeechOrASemiLeech)
{
    struct Case {
        int lapses, interval;
        QString lapsesLabel;
        bool leech;
        QColor left, right, label;
    };
    const Case cases[] = {
        {40, 10, "Lapses: 40", true, QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0x83, 0x26), Qt::black},
        {4, 100, "Lapses: 4", false, QColor(0xFF, 0x00, 0x00), QColor(0x00, 0x00, 0xFF), Qt::white},
    };
    for (const Case &c : cases) {
        SetRecord(c.lapses, c.interval);
        TLeechManagerDlg dialog(Target);
        dialog.resize(500, 300);
        dialog.LapsesPaintBox->resize(200, 20);
        dialog.IntervalPaintBox->resize(200, 20);
        dialog.PaintBars();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Leech Alert!"));
        EXPECT_EQ(dialog.IsLeech, c.leech);
        EXPECT_EQ(dialog.LapsesLabel->text(), c.lapsesLabel);
        EXPECT_EQ(dialog.IntervalLabel->text(), QStringLiteral("Interval: ") + QString::number(c.interval));
        // The bar value stops at 30 while the label keeps the real count: 40 lapses are labelled
        // 40 but drawn as 30.
        EXPECT_EQ(dialog.Lapses, std::min(c.lapses, 30));
        EXPECT_EQ(dialog.LapsesLabel->palette().color(QPalette::WindowText), c.label);
        const TLeechBars bars = LeechBarSplits(dialog.Lapses, LeechFilter.LapMin, c.interval, 200);
        // With no lapses above the minimum the bar has no left part, so its first pixel cannot
        // show the left colour. At the other end, a full bar shows the left colour up to pixel
        // 199.
        if (bars.LapsesX > 0) {
            EXPECT_EQ(ColourAt(dialog.LapsesPaintBox, 0), c.left);
        }
        EXPECT_EQ(ColourAt(dialog.LapsesPaintBox, 199), bars.LapsesX < 200 ? c.right : c.left);
        EXPECT_EQ(ColourAt(dialog.IntervalPaintBox, 0), c.right); // the interval bar starts with B
        EXPECT_EQ(ColourAt(dialog.IntervalPaintBox, 199), c.left);
        dialog.reject();
    }
}

TEST_F(LeechManager, DigitKeysGradeEvenBeforeTheAnswerAndZeroIsBad)
{
    SetRecord(6, 10);
    TLeechManagerDlg dialog(Target);
    EXPECT_FALSE(dialog.BadBtn->isEnabled());
    for (int key : {Qt::Key_0, Qt::Key_1, Qt::Key_3, Qt::Key_5})
        QTest::keyClick(dialog.PostponeIntervalEdit, Qt::Key(key));
    // A 4 from the keypad adds no grade, so the list still has four entries. The keys go to the
    // edit field to show that the dialog takes the plain digits even while that field is the
    // target.
    QTest::keyClick(dialog.PostponeIntervalEdit, Qt::Key_4, Qt::KeypadModifier);
    EXPECT_EQ(Target.Grades, (QList<int>{1, 1, 3, 5}));
    dialog.ShowAnswerBtn->click();
    EXPECT_TRUE(dialog.BadBtn->isEnabled());
    EXPECT_FALSE(dialog.ShowAnswerBtn->isEnabled());
    EXPECT_TRUE(dialog.PassBtn->isDefault());
    dialog.GoodBtn->click();
    EXPECT_EQ(Target.Grades.last(), 4);
    EXPECT_TRUE(dialog.ContinueBtn->isDefault());
    // The single "answer" comes from the button, so grading by key did not ask for the answer.
    EXPECT_EQ(Target.Calls, QStringList{"answer"});
}

TEST_F(LeechManager, TheRemediesPostToTheElementWindow)
{
    using P = TRecordingLeechTarget::TPost;
    SetRecord(6, 10);
    const qintptr e = Target.TheElement;
    struct Case {
        QPushButton *TLeechManagerDlg::*button;
        QList<P> posts;
    };
    // Member pointers let each row name a button of a dialog that does not exist yet. Dismiss
    // posts two messages, and their order counts: the window goes to the element before it is
    // dismissed.
    const Case cases[] = {
        {&TLeechManagerDlg::EditBtn, {{WM_QV_EDITMODE, 0, e}}},
        {&TLeechManagerDlg::ForgetBtn, {{WM_QV_FORGET, 0, e}}},
        {&TLeechManagerDlg::DismissBtn, {{WM_QV_GOTOELEMENT, 0, e}, {WM_QV_DISMISSELEMENT, 0, e}}},
        {&TLeechManagerDlg::DeleteBtn, {{WM_QV_DELETEELEMENT, 0, e}}},
        {&TLeechManagerDlg::PostponeBtn, {{WM_QV_POSTPONE, 0, e}}},
        {&TLeechManagerDlg::RescheduleBtn, {{WM_QV_CONTINUELEARNING, 0, e}}},
        {&TLeechManagerDlg::ContinueBtn, {}}, // nothing graded to commit
    };
    for (const Case &c : cases) {
        Target.Posts.clear();
        TLeechManagerDlg dialog(Target);
        dialog.show();
        (dialog.*c.button)->click();
        EXPECT_EQ(Target.Posts, c.posts) << (dialog.*c.button)->objectName().toStdString();
        EXPECT_FALSE(dialog.isVisible());
    }
    // With a grade waiting, CommitGraded returns true and Continue posts the message that it left
    // out in the table.
    Target.Uncommitted = true;
    Target.Posts.clear();
    TLeechManagerDlg dialog(Target);
    dialog.ContinueBtn->click();
    EXPECT_EQ(Target.Posts, (QList<P>{{WM_QV_CONTINUELEARNING, 0, e}}));
}

TEST_F(LeechManager, TheBoxesExcludeEachOtherAndClosingSetsTheLeechMode)
{
    SetRecord(6, 10);
    struct Case {
        uint8_t modeBefore;
        bool huntBefore;
        QCheckBox *TLeechManagerDlg::*checked;
        uint8_t modeAfter;
        bool hunt;
    };
    // Ticking automatic postponing stores mode 3 and automatic forgetting mode 2. In the last row
    // the semi-leech box unticks automatic forgetting, but the stored mode stays 2 and only the
    // hunting switch changes.
    const Case cases[] = {
        {1, true, &TLeechManagerDlg::AutoPostponeBox, 3, false},
        {1, true, &TLeechManagerDlg::AutoForgetBox, 2, false},
        {2, false, &TLeechManagerDlg::UseSemiLeechesBox, 2, true}, // the mode stays
    };
    for (const Case &c : cases) {
        SettingsInForce.LeechMode = c.modeBefore;
        SettingsInForce.HuntSemiLeeches = c.huntBefore;
        TLeechManagerDlg dialog(Target);
        EXPECT_EQ(dialog.AutoForgetBox->isChecked(), c.modeBefore == 2);
        EXPECT_EQ(dialog.UseSemiLeechesBox->isChecked(), c.huntBefore);
        (dialog.*c.checked)->setChecked(true);
        int checkedCount = 0;
        for (QCheckBox *b : {dialog.AutoPostponeBox, dialog.AutoForgetBox, dialog.UseSemiLeechesBox})
            checkedCount += b->isChecked();
        EXPECT_EQ(checkedCount, 1);
        dialog.move(40, 50);
        // Closing is what stores the mode, the hunting switch and the position, so they are
        // checked after it, even though the dialog is rejected.
        dialog.reject();
        EXPECT_EQ(SettingsInForce.LeechMode, c.modeAfter);
        EXPECT_EQ(SettingsInForce.HuntSemiLeeches, c.hunt);
        EXPECT_EQ(LeechManagerPos, QPoint(40, 50));
    }
}

} // namespace
