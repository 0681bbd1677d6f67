// The Activity Options dialog: choice groups written and read back, the
// maximum length, and the questions of closing and deleting.
#include "PlanFixture.h"
#include "planning/ActivityOptions.h"
#include "support/Screenshots.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

namespace {

class ActivityOptions : public PlanFixture {
protected:
    ActivityOptions()
    {
        // Row 2 is selected, the second activity with a length of 40. That length is the maximum
        // the dialog starts with.
        Build(8, 10, {60, 40});
        Plan.Select(Col(PlanCol::Activity), 2);
    }
    // The controls are found by object name, so renaming one in the dialog breaks these tests. In
    // the grid, column 1 holds the activity and column 2 its length, and the choices start at row
    // 1.
    static TStringGrid *Grid(QDialog *d) { return d->findChild<TStringGrid *>("StringGrid1"); }
    static void Fill(QDialog *d, int row, const QString &activity, const QString &len)
    {
        Grid(d)->SetCell(1, row, activity);
        Grid(d)->SetCell(2, row, len);
    }
    static void SetMax(QDialog *d, const QString &max) { d->findChild<QLineEdit *>("LengthEdit")->setText(max); }
    QString Activity(int row) const { return Cell(PlanCol::Activity, row); }
};

} // namespace

TEST_F(ActivityOptions, TwoChoicesMakeAGroupThatReopensAsItWasWritten)
{
    // The steps are laid down before the dialog is opened, because the call that opens it returns
    // only when it has closed.
    D.Script.Then(
        [](QDialog *d) {
            Fill(d, 1, "Reading", "30");
            Fill(d, 2, "Writing", "20");
            d->show();
            KeepScreenshot(d, "activity_options");
        },
        "OK");
    EditActivityOptions(Plan, nullptr);
    EXPECT_EQ(Activity(2), "{#R: 30 Reading | 20 Writing}");
    EXPECT_TRUE(Plan.Modified);

    // The group is read back into rows, and the third row must be empty.
    QList<QStringList> shown;
    bool random = false;
    D.Script.Then(
        [&](QDialog *d) {
            for (int r = 1; r <= 3; ++r)
                shown << QStringList{Grid(d)->Cell(1, r), Grid(d)->Cell(2, r)};
            random = d->findChild<QRadioButton *>("Random")->isChecked();
        },
        "Cancel");
    EditActivityOptions(Plan, nullptr);
    EXPECT_EQ(shown, QList<QStringList>({{"Reading", "30"}, {"Writing", "20"}, {"", ""}}));
    EXPECT_TRUE(random);
    EXPECT_EQ(Activity(2), "{#R: 30 Reading | 20 Writing}");
    // Nothing was changed in the second dialog, so cancelling it asks no question.
    EXPECT_EQ(D.Messages.Shown(), 0);
}

TEST_F(ActivityOptions, ChoicesAreCutToTheMaximumAndOneChoiceIsPlainText)
{
    D.Script.Then(
        [](QDialog *d) {
            d->findChild<QRadioButton *>("ByDay")->setChecked(true);
            Fill(d, 1, "Gym", "90");
            // Row 2 is left blank and is dropped from the group. A length that is no number
            // becomes the maximum, 40, as does the 90 above. The text is trimmed, and its line
            // break is kept as a single character so that the group stays on one line.
            Fill(d, 3, "  Swim\r\nfast ", "x");
        },
        "OK");
    EditActivityOptions(Plan, nullptr);
    EXPECT_EQ(Activity(2), QString("{#D: 40 Gym | 40 Swim") + QChar(0x00A9) + "fast}");
    const TChoiceGroup reread = ReadChoiceGroup("{#D: 90 Gym | 20 Swim}", 40, "40");
    EXPECT_TRUE(reread.ByDay);
    EXPECT_EQ(reread.Choices, QList<TActivityChoice>({{"Gym", "40"}, {"Swim", "20"}}));

    D.Script.Then(
        [](QDialog *d) {
            // The dialog reopens with the earlier group in rows 1 and 2. Once they are emptied
            // only row 5 is left, which is written as plain text without braces, and the row of
            // the plan gets the maximum of 45, not the choice's own 10.
            Fill(d, 1, "", "");
            Fill(d, 2, "", "");
            Fill(d, 5, "Swim", "10");
            SetMax(d, "45");
        },
        "OK");
    EditActivityOptions(Plan, nullptr);
    EXPECT_EQ(Activity(2), "Swim");
    EXPECT_DOUBLE_EQ(Number(PlanCol::Length, 2), 45);
    EXPECT_EQ(Cell(PlanCol::Length, 2), "45");
}

TEST_F(ActivityOptions, CancelAfterChangesAsksAndDeleteMovesTheChoicesUp)
{
    Plan.SetText(Col(PlanCol::Activity), 2, "{#R: 30 Reading | 20 Writing | 10 Resting}");
    // Cleared so that the last check sees only what the dialog did.
    Plan.SetModified(false);
    QStringList left;
    D.Script.Then(
        [&](QDialog *d) {
            Grid(d)->setFocus();
            Grid(d)->setCurrentIndex(Grid(d)->model()->index(1, 1));
            // The question is asked while the key press is being handled, so its answer has to be
            // waiting beforehand.
            D.Messages.Answer("Yes");
            QTest::keyClick(Grid(d), Qt::Key_Delete);
            left << Grid(d)->Cell(1, 1) << Grid(d)->Cell(1, 2) << Grid(d)->Cell(1, 3);
            // Cancel after changes: Cancel keeps the dialog, No closes it.
            D.Messages.Answer("Cancel").Answer("No");
            int finished = 0;
            // Counts closings: the first click is answered with Cancel and must leave the count at
            // 0, the second with No and must bring it to 1.
            QObject::connect(d, &QDialog::finished, d, [&] { ++finished; });
            auto *cancel = d->findChild<QPushButton *>("Cancel");
            cancel->click();
            EXPECT_EQ(finished, 0);
            cancel->click();
            EXPECT_EQ(finished, 1);
        });
    EditActivityOptions(Plan, nullptr);
    EXPECT_EQ(left, QStringList({"Writing", "Resting", ""}));
    EXPECT_EQ(D.Messages.Texts, QStringList({"Delete activity?\r\nReading", "Save changes?", "Save changes?"}));
    // The deletion took place only in the dialog's grid, so leaving without saving keeps all three
    // choices in the plan.
    EXPECT_EQ(Activity(2), "{#R: 30 Reading | 20 Writing | 10 Resting}");
    EXPECT_FALSE(Plan.Modified);
}
