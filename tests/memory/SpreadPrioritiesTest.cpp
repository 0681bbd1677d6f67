/*
 * Spreads, fits, raises or lowers the priorities of a subset of elements, tested from the
 * arithmetic up to the whole operation. The first tests call the functions that read the dialog's
 * values, compute one new priority and work out the step, with no collection behind them. The
 * later ones let ElementOperations open its dialog, which a replacement modal handler fills in and
 * confirms, and then read the priorities back from the queue. The dialog and the operation share
 * SubsetOperationRecord, so a test that opens the dialog directly has to fill that record first.
 * Priorities are percentages, and a lower number is a higher priority.
 */
#include "memory/PriorityFixture.h"
#include "memory/priority/SpreadPriorities.h"
#include "platform/widgets/ModalPresenter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

TEST(SpreadPriorityRules, ReadingTheDialog)
{
    const struct {
        const char *name;
        // 0 is increase, 1 decrease and 2 spread. The adjust flag turns a spread into a fit and
        // has no effect on a decrease.
        int kind;
        bool adjust, limit;
        double change, minimum, maximum;
        TSubsetOp op;
        // Without the limit an increase gets the full range, 0 to 100. A spread gives back no
        // change, so 70 becomes 0. In the last case 120 is cut to 99 and -3 raised to 0.0001, and
        // only then are the two swapped, giving 0.0001 to 99. An empty range of 20 to 20 is opened
        // by 0.1 on each side.
        double outChange, outMinimum, outMaximum;
    } cases[] = {
        {"increase", 0, false, true, 50, 10, 60, noIncreasePriority, 50, 10, 60},
        {"increase unlimited", 0, false, false, 50, 10, 60, noIncreasePriority, 50, 0, 100},
        {"decrease", 1, true, true, 150, 0, 100, noDecreasePriority, 150, 0, 100},
        {"spread", 2, false, true, 70, 5, 10, noSpreadPriority, 0, 5, 10},
        {"fit", 2, true, false, 0, 5, 10, noFitPriority, 0, 5, 10},
        {"empty range widened", 2, false, true, 0, 20, 20, noSpreadPriority, 0, 19.9, 20.1},
        {"swapped", 2, false, true, 0, 60, 40, noSpreadPriority, 0, 40, 60},
        {"limits", 0, false, true, 5000, 120, -3, noIncreasePriority, 1000, 0.0001, 99},
    };
    for (const auto &c : cases) {
        const TSpreadChoice choice = ReadSpreadChoice(c.kind, c.adjust, c.limit, c.change, c.minimum, c.maximum);
        EXPECT_EQ(choice.Op, c.op) << c.name;
        EXPECT_DOUBLE_EQ(choice.Change, c.outChange) << c.name;
        EXPECT_NEAR(choice.Minimum, c.outMinimum, 1e-12) << c.name;
        EXPECT_NEAR(choice.Maximum, c.outMaximum, 1e-12) << c.name;
    }
}

TEST(SpreadPriorityRules, NewPriorities)
{
    const struct {
        const char *name;
        TSubsetOp op;
        double minRange, maxRange, change, pMin, pMax;
        // Counts the current element too, so the first has 1 and gets the minimum itself. The
        // third gets 5 + 2 * 1 = 7, and the thirtieth would get 34 but stops at the maximum, 15.
        int done;
        // Fitting keeps the proportions: 50 lies halfway between 30 and 70 and goes halfway
        // between 10 and 20, to 15. When all are equal there is no width to divide by and the
        // minimum is taken. An increase multiplies by the change in percent, 40 to 20, but a
        // priority of 10 already better than the minimum of 25 stays where it is.
        double step, p, expected;
    } cases[] = {
        {"spread, first", noSpreadPriority, 5, 15, 0, 0, 0, 1, 1, 70, 5},
        {"spread, third", noSpreadPriority, 5, 15, 0, 0, 0, 3, 1, 70, 7},
        {"spread beyond the maximum", noSpreadPriority, 5, 15, 0, 0, 0, 30, 1, 70, 15},
        {"fit, lowest", noFitPriority, 10, 20, 0, 30, 70, 1, 0, 30, 10},
        {"fit, middle", noFitPriority, 10, 20, 0, 30, 70, 1, 0, 50, 15},
        {"fit, all equal", noFitPriority, 10, 20, 0, 40, 40, 1, 0, 40, 10},
        {"increase halves", noIncreasePriority, 0, 100, 50, 0, 0, 1, 0, 40, 20},
        {"increase not below the minimum", noIncreasePriority, 25, 100, 50, 0, 0, 1, 0, 40, 25},
        {"increase never lowers", noIncreasePriority, 25, 100, 50, 0, 0, 1, 0, 10, 10},
        {"decrease", noDecreasePriority, 0, 100, 150, 0, 0, 1, 0, 40, 60},
        {"decrease within the maximum", noDecreasePriority, 0, 80, 150, 0, 0, 1, 0, 60, 80},
    };
    for (const auto &c : cases) {
        TSubsetOperationRecord r;
        r.Executing = c.op;
        r.MinRange = c.minRange;
        r.MaxRange = c.maxRange;
        r.PriorityChange = c.change;
        r.PMin = c.pMin;
        r.PMax = c.pMax;
        r.NODone = c.done;
        r.NOOrdStep = c.step;
        EXPECT_DOUBLE_EQ(SpreadPriorityValue(r, c.p), c.expected) << c.name;
    }
}

TEST(SpreadPriorityRules, DialogStep)
{
    // Eleven elements have ten gaps, so 10 percent of a queue of 101 leaves 1 for each and 50
    // percent leaves 5. One percent is too little for ten gaps and gives 0. A single element has
    // no gap at all, which is told apart by -1.
    EXPECT_EQ(SpreadDialogStep(0, 10, 11, 101), 1);
    EXPECT_EQ(SpreadDialogStep(0, 50, 11, 101), 5);
    EXPECT_EQ(SpreadDialogStep(0, 1, 11, 101), 0);
    EXPECT_EQ(SpreadDialogStep(0, 10, 1, 101), -1);
}

// The priority operations of the collection over a queue of 101 elements.
class SpreadPriorities : public PriorityFixture {
protected:
    // The elements in queue order. With 101 of them, Order[i] has the priority i percent, which is
    // what makes the expected figures below whole numbers.
    QList<int> Order;
    // What the test does in the dialog. It must be set before ElementOperations is called, since
    // calling an empty function throws.
    std::function<void(TSpreadPrioritiesDlg &)> Fill;
    TModalHandler Previous;
    void SetUp() override
    {
        PriorityFixture::SetUp();
        Order = Ordered(101);
        // Takes the place of the user for this one dialog and hands the others to the handler that
        // was there before.
        Previous = SetModalHandler([this](QDialog *d) {
            if (auto *dialog = dynamic_cast<TSpreadPrioritiesDlg *>(d)) {
                dialog->show();
                Fill(*dialog);
                // Clicking a disabled button does nothing, so a choice the dialog does not accept
                // is returned as a cancelled dialog.
                if (!dialog->OKBtn->isEnabled())
                    return int(QDialog::Rejected);
                dialog->OKBtn->click();
                return dialog->result();
            }
            return Previous(d);
        });
        SpreadMinimum = 0;
        SpreadMaximum = 100;
    }
    void TearDown() override
    {
        // The handler refers to this fixture and must be gone before the fixture is.
        SetModalHandler(Previous);
        PriorityFixture::TearDown();
    }
    // There is one queue for the fixture: each call empties it and returns the same object, so an
    // earlier result does not keep its elements.
    TQueue &Subset(const QList<int> &elements)
    {
        FSubset.Clear(false);
        for (int e : elements)
            FSubset.Add(e, NotUnique);
        return FSubset;
    }
    // setText does not emit textEdited, so the signal is sent by hand to make the dialog react as
    // it does to typing.
    static void Range(TSpreadPrioritiesDlg &d, const char *minimum, const char *maximum)
    {
        d.MinPercentEdit->setText(QString::fromLatin1(minimum));
        emit d.MinPercentEdit->textEdited(d.MinPercentEdit->text());
        d.MaxPercentEdit->setText(QString::fromLatin1(maximum));
        emit d.MaxPercentEdit->textEdited(d.MaxPercentEdit->text());
    }

private:
    TQueue FSubset{QString(), InMemory};
};

TEST_F(SpreadPriorities, ElevenElementsSpreadOverTenPercent)
{
    const QList<int> subset = Order.mid(40, 11);
    Fill = [](TSpreadPrioritiesDlg &d) {
        d.SpreadBtn->click();
        Range(d, "0", "10");
        EXPECT_EQ(d.StepEdit->text(), QStringLiteral("1"));
    };
    // The operation passed in is only the dialog's starting choice. Here increase is asked for and
    // the dialog changes it to spread, which is what must be carried out.
    Db->ElementOperations(Subset(subset), noIncreasePriority);
    EXPECT_EQ(SubsetOperationRecord.Executing, noSpreadPriority);
    for (int i = 0; i < 11; ++i)
        EXPECT_DOUBLE_EQ(GetElementPriority(subset[i]), i) << i;
    EXPECT_EQ(Messages.Last(), QStringLiteral("11 conversion(s) done"));
}

TEST_F(SpreadPriorities, TooManyElementsForTheRangeAreRefused)
{
    const QList<int> before = QueueOrder();
    Fill = [](TSpreadPrioritiesDlg &d) {
        d.SpreadBtn->click();
        d.AdjustInProportion->setChecked(true);
        Range(d, "0", "50");
        // Set without the textEdited signal, so the OK button stays enabled from the range 0 to
        // 50. The refusal then has to come from the operation itself, which must leave the queue
        // as it was.
        d.MaxPercentEdit->setText(QStringLiteral("1"));
    };
    Db->ElementOperations(Subset(Order.mid(40, 11)), noSpreadPriority);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Too many elements to fit the priority range!\r\nPriority positions "
                                              "from: 1 to 2\r\nQueue size: 11"));
    EXPECT_EQ(QueueOrder(), before);
}

TEST_F(SpreadPriorities, IncreaseKeepsToTheMinimumAndDismissedElementsStay)
{
    const int dismissed = Order[20];
    TItemInfo r = Record(dismissed);
    r.EStatus = esDismissed;
    Db->SetItemInfo(dismissed, r);
    Fill = [](TSpreadPrioritiesDlg &d) {
        d.IncreaseBtn->click();
        EXPECT_EQ(d.ChangeEdit->text(), QStringLiteral("50"));
        Range(d, "30", "100");
    };
    Db->ElementOperations(Subset({Order[50], dismissed, Order[90]}), noSpreadPriority);
    // Half of 90 is 45. Half of 50 would be 25, which the minimum holds at 30.
    EXPECT_DOUBLE_EQ(GetElementPriority(Order[90]), 45);
    EXPECT_DOUBLE_EQ(GetElementPriority(Order[50]), 30);
    EXPECT_DOUBLE_EQ(GetElementPriority(dismissed), 20);
}

TEST_F(SpreadPriorities, TheDialogsStep)
{
    // The dialog takes its first choice and the number of elements from this record, so both are
    // set before FormShow.
    SubsetOperationRecord.QueueSize = 11;
    SubsetOperationRecord.Executing = noSpreadPriority;
    TSpreadPrioritiesDlg dialog;
    dialog.FormShow();
    EXPECT_TRUE(dialog.SpreadBtn->isChecked());
    Range(dialog, "0", "10");
    // Position 1 is 0 percent, so 10 percent of a queue of 101 is position 11.
    EXPECT_EQ(dialog.MaxPositionEdit->text(), QStringLiteral("11"));
    EXPECT_TRUE(dialog.OKBtn->isEnabled());
    // A maximum not above the minimum: "0 !!!" and no OK.
    Range(dialog, "20", "15");
    EXPECT_EQ(dialog.StepEdit->text(), QStringLiteral("0 !!!"));
    EXPECT_FALSE(dialog.OKBtn->isEnabled());
    // A typed step sets the maximum.
    Range(dialog, "0", "10");
    // Ten gaps of 3 percent end at 30. The position typed below goes the other way: 6 is five
    // steps from the top, 5 percent.
    dialog.StepEdit->setText(QStringLiteral("3"));
    emit dialog.StepEdit->textEdited(QStringLiteral("3"));
    EXPECT_EQ(dialog.MaxPercentEdit->text(), QStringLiteral("30"));
    EXPECT_EQ(dialog.StepEdit->text(), QStringLiteral("3"));
    // A position typed as the minimum shows its percentage.
    dialog.MinPositionEdit->setText(QStringLiteral("6"));
    emit dialog.MinPositionEdit->textEdited(QStringLiteral("6"));
    EXPECT_EQ(dialog.MinPercentEdit->text(), QStringLiteral("5"));
    // A subset of one has no step and may go on.
    SubsetOperationRecord.QueueSize = 1;
    // The range is sent again because the step is worked out when a field is edited, not when the
    // record changes.
    Range(dialog, "0", "10");
    EXPECT_EQ(dialog.StepEdit->text(), QStringLiteral("-"));
    EXPECT_TRUE(dialog.OKBtn->isEnabled());
    // Decrease: its own bar and change.
    dialog.DecreaseBtn->click();
    EXPECT_EQ(dialog.ChangeEdit->text(), QStringLiteral("150"));
    dialog.ChangeEdit->setText(QStringLiteral("5000"));
    // The bar follows the text and stops at 1000, the same limit ReadSpreadChoice puts on the
    // change.
    EXPECT_EQ(dialog.ChangeBar->value(), 1000);
    EXPECT_EQ(dialog.ReadDialog().Op, noDecreasePriority);
}
