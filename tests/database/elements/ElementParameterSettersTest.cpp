/*
 * Checks the calls that change a single element's parameters (priority, ordinal, A-Factor,
 * forgetting index) and those that work out or reset collection-wide figures. SetUp creates a
 * collection for the test; a test then usually adds an element, changes it through Db and reads
 * the value back with a getter or through Record. Side effects are watched in two places:
 * SubsetOperationRecord.NOActs counts changes that really happened, and Messages collects the
 * texts shown to the user.
 */
#include "database/CollectionFixture.h"

#include "database/CollectionSettings.h"
#include "memory/priority/Priority.h"

#include <gtest/gtest.h>

namespace {

class ElementParameterSetters : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        SubsetOperationRecord = TSubsetOperationRecord();
    }
    // The record outlives a single test, so it is cleared on both sides. Otherwise a NOActs count
    // or a BlendFactor set by one test would carry over into the next.
    void TearDown() override { SubsetOperationRecord = TSubsetOperationRecord(); }
    int Add(TElementType type = etItem) { return Db->AddNewElement(-1, 1, dmOnNode, type); }
    TItemInfo Record(int element)
    {
        TItemInfo record;
        Db->GetItemInfo(element, record);
        return record;
    }
};

TEST_F(ElementParameterSetters, PriorityChangesAreLimitedAndTinyOnesIgnored)
{
    // Eleven elements: the priority queue's positions are 10 points apart.
    for (int i = 0; i < 10; ++i)
        Add();
    // Ten calls of Add give eleven entries because a new collection already holds one element.
    // Position p therefore stands for (p - 1) x 10 percent, and position 11 is 100.
    ASSERT_EQ(Db->PQueue->Size, 11);
    SetElementPriority(5, 80);
    ASSERT_NEAR(GetElementPriority(5), 80, 1e-9);
    const int position = Db->PQueue->Locate(5);

    // A change this small must not move the element in the queue, so its position is compared
    // rather than its priority.
    Db->ChangePriorityBy(5, 0.000005);
    EXPECT_EQ(Db->PQueue->Locate(5), position);
    // 80 + 30 would be 110 and is held at 100, the last position. The next step, 100 - 250, is
    // held at 0 in the same way, and neither shows a message.
    Db->ChangePriorityBy(5, 30);
    EXPECT_NEAR(GetElementPriority(5), 100, 1e-9);
    EXPECT_EQ(Db->PQueue->Locate(5), 11);
    Db->ChangePriorityBy(5, -250);
    EXPECT_NEAR(GetElementPriority(5), 0, 1e-9);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    CheckInvariants();
}

TEST_F(ElementParameterSetters, OrdinalsAreSetFromTextOnlyWithinTheirRange)
{
    const int e = Add();
    Db->SetOrdinal(e, 12.5);
    EXPECT_DOUBLE_EQ(Db->GetOrdinal(e), 12.5);
    EXPECT_EQ(SubsetOperationRecord.NOActs, 1);
    // The same value again is no change.
    Db->SetOrdinal(e, 12.5);
    EXPECT_EQ(SubsetOperationRecord.NOActs, 1);

    // Leading blanks in typed text are accepted.
    Db->ModifyOrdinal(e, QStringLiteral("  250.25"));
    EXPECT_DOUBLE_EQ(Db->GetOrdinal(e), 250.25);
    // Below the range, above it and not a number: each text is refused with its own message, and
    // the ordinal keeps the 250.25 set before.
    for (const QString &text : {QStringLiteral("-1"), QStringLiteral("1000001"), QStringLiteral("many")}) {
        Db->ModifyOrdinal(e, text);
        EXPECT_EQ(Messages.Last(), QStringLiteral("Wrong Ordinal ") + text);
        EXPECT_DOUBLE_EQ(Db->GetOrdinal(e), 250.25);
    }
    // The upper limit itself is allowed, so the message count stays at the three refusals above.
    Db->ModifyOrdinal(e, QStringLiteral("1000000"));
    EXPECT_DOUBLE_EQ(Db->GetOrdinal(e), 1000000);
    EXPECT_EQ(Messages.Shown(), 3);
    CheckInvariants();
}

TEST_F(ElementParameterSetters, BlendedOrdinalsMixThePositionWithTheBlendSubset)
{
    // Element a is put fourth in the blend subset and b is left out of it, which gives the two
    // cases below.
    const int a = Add(), b = Add();
    TQueue blend(QString(), InMemory);
    for (int element : {7, 9, 8, a})
        blend.Add(element, NotUnique);
    SubsetOperationRecord.BlendFactor = 0.5;
    Db->SetBlendedOrdinal(10, a, blend);
    EXPECT_DOUBLE_EQ(Db->GetOrdinal(a), 7); // 10 x 0.5 + 0.5 x 4
    // Missing from the subset: one past its end.
    Db->SetBlendedOrdinal(2, b, blend);
    EXPECT_DOUBLE_EQ(Db->GetOrdinal(b), 3.5); // 2 x 0.5 + 0.5 x 5
}

TEST_F(ElementParameterSetters, TypedAFactorsAreCorrectedWithAMessage)
{
    const int e = Add();
    struct Case {
        const char *text;
        double set;
        const char *message; // empty: none
    };
    // All rows act on the same element in turn, so each one starts from the A-Factor the row
    // before it left. Some rows change the typed value quietly: 0 becomes 1.01 with no message,
    // while 0.5 becomes 1.01 with one.
    const Case cases[] = {
        {"1", 1.01, ""},
        {"0", 1.01, ""},
        {"2.5", 2.5, ""},
        {"0.5", 1.01, "Wrong A-Factor: 0.5\r\nChanged to: 1.01"},
        {"5", 5, "Wrong A-Factor: 5\r\nChanged to: 5"},
        {"7", 2, "Wrong A-Factor: 7\r\nChanged to: 2"},
        {"abc", 1.01, "Wrong A-Factor: abc\r\nChanged to: 1.01"},
    };
    for (const Case &c : cases) {
        const int before = Messages.Shown();
        Db->ModifyAF(e, QString::fromLatin1(c.text));
        EXPECT_NEAR(Db->GetAFactor(e), c.set, 1e-9) << c.text;
        if (*c.message) {
            EXPECT_EQ(Messages.Shown(), before + 1) << c.text;
            EXPECT_EQ(Messages.Last(), QString::fromLatin1(c.message));
        } else {
            EXPECT_EQ(Messages.Shown(), before) << c.text;
        }
    }
    // A pending element is not counted in the averages.
    EXPECT_EQ(Db->DataRecord.MemorizedCount, 0);
    // The average stays at 0 although the element's own A-Factor was changed by every row.
    EXPECT_EQ(Db->DataRecord.AIAF.ToDouble(), 0);
    CheckInvariants();
}

TEST_F(ElementParameterSetters, TypedForgettingIndexesAreZeroOrWithinThreeToTwenty)
{
    const int e = Add();
    struct Case {
        const char *text;
        int set;
        const char *message;
    };
    // Halves go to the even neighbour, so 9.5 and 10.5 both give 10. Zero lies outside 3 to 20 but
    // is accepted as it is, and text that is not a number quietly gives 0.
    const Case cases[] = {
        {"0", 0, ""},
        {"9.5", 10, ""},
        {"10.5", 10, ""},
        {"2", 3, "Wrong forgetting index: 2\r\nChanged to: 3"},
        {"25", 20, "Wrong forgetting index: 25\r\nChanged to: 20"},
        {"-4", 3, "Wrong forgetting index: -4\r\nChanged to: 3"},
        {"x", 0, ""},
    };
    for (const Case &c : cases) {
        const int before = Messages.Shown();
        Db->ModifyFI(e, QString::fromLatin1(c.text));
        EXPECT_EQ(Db->GetForgettingIndex(e), c.set) << c.text;
        if (*c.message) {
            EXPECT_EQ(Messages.Shown(), before + 1) << c.text;
            EXPECT_EQ(Messages.Last(), QString::fromLatin1(c.message));
        } else {
            EXPECT_EQ(Messages.Shown(), before) << c.text;
        }
    }
    Db->DataRecord.DefaultFI = 10;
    // A stored 0 stands for the collection's default, so the text shows that default instead of
    // the 0.
    EXPECT_EQ(Db->GetFIStr(0), QStringLiteral("Default=10"));
    EXPECT_EQ(Db->GetFIStr(7), QStringLiteral("7"));
}

TEST_F(ElementParameterSetters, SettersCountOnlyRealChanges)
{
    const int e = Add();
    Db->SetAFactor(e, 2.0);
    Db->SetAFactor(e, 2.0);
    Db->SetForgettingIndex(e, 12);
    Db->SetForgettingIndex(e, 12);
    // Four calls but only two new values: repeating the A-Factor or the forgetting index already
    // stored is not counted.
    EXPECT_EQ(SubsetOperationRecord.NOActs, 2);
    EXPECT_NEAR(Record(e).AF.ToDouble(), 2.0, 1e-9);
    EXPECT_EQ(Record(e).FI, 12);
}

TEST_F(ElementParameterSetters, TheMeasuredForgettingIndexMovesByOneRepetition)
{
    TDataRecord &h = Db->DataRecord;
    h.MeasuredFI = TReal48::FromDouble(10);
    h.MeasuredFICases = 9;
    // Ten percent over 9 cases sums to 90. A lapse makes it (90 + 100) / 10 = 19, a change of +9;
    // a successful repetition makes it 90 / 10 = 9, a change of -1.
    EXPECT_NEAR(Db->GetFIChange(false), 9, 1e-9);
    EXPECT_NEAR(Db->GetFIChange(true), -1, 1e-9);

    // Nothing repeated today: the running figure itself.
    DayFigures.Repetitions = 0;
    DayFigures.Lapses = 0;
    Db->dReps = Db->dLapses = 0;
    EXPECT_NEAR(Db->TodayMeasuredFI(true), 10, 1e-9);
    EXPECT_NEAR(Db->TodayFI(), 10, 1e-9);
    // Four repetitions with one lapse, and the one on screen.
    DayFigures.Repetitions = 4;
    DayFigures.Lapses = 1;
    Db->dReps = 1;
    EXPECT_NEAR(Db->TodayMeasuredFI(true), 200.0 / 15, 1e-9);
    // One lapse in 4 + 1 repetitions is 20 percent. Once the repetition on screen counts as a
    // lapse too, it is 2 in 5, or 40 percent.
    EXPECT_NEAR(Db->TodayFI(), 20, 1e-9);
    Db->dLapses = 1;
    EXPECT_NEAR(Db->TodayFI(), 40, 1e-9);

    Db->ResetMeasuredFI();
    EXPECT_EQ(h.MeasuredFI.ToDouble(), 0);
    EXPECT_EQ(h.MeasuredFICases, 0);
    h.ATim = TReal48::FromDouble(12);
    h.ATCount = 40;
    // The average time goes back to 5, not to 0, while its count does start again from 0.
    Db->ResetAvgRepTime();
    EXPECT_NEAR(h.ATim.ToDouble(), 5.0, 1e-9);
    EXPECT_EQ(h.ATCount, 0);
}

TEST_F(ElementParameterSetters, TheLapsesChangeIsSpreadOverTheMemorizedItems)
{
    Db->DataRecord.ItemMemorized = 4;
    // Going from 1 lapse to 3 adds 2, shared by 4 memorized items: 2 / 4 = 0.5. With no memorized
    // items the change is 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(Db->GetLapsesChange(1, 3), 0.5);
    EXPECT_DOUBLE_EQ(Db->GetLapsesChange(3, 1), -0.5);
    Db->DataRecord.ItemMemorized = 0;
    EXPECT_DOUBLE_EQ(Db->GetLapsesChange(1, 3), 0);
}

} // namespace
