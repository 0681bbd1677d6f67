/*
 * Pins the exact picture numbers, colours and count texts that the display code produces, so a
 * changed constant or formula shows up as a failed expectation. The colour tests call pure lookups
 * and formulas and need no collection. The outstanding-count tests create one through the fixture,
 * fill its queues directly and compare the resulting string.
 */
#include "database/CollectionFixture.h"

#include "core/InterfaceState.h"
#include "database/DisplayColours.h"

#include <cmath>

TEST(DisplayColours, PicturesByStatusAndType)
{
    const struct {
        TElementType type;
        int pending, memorized, dismissed;
    } rows[] = {
        {etTopic, 155, 86, 153},    {etItem, 154, 34, 152},     {etTask, 151, 151, 151},
        {etTemplate, 154, 154, 154}, {etConcept, 210, 211, 210},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(ElementImageIndex(esPending, r.type), r.pending) << int(r.type);
        EXPECT_EQ(ElementImageIndex(esMemorized, r.type), r.memorized) << int(r.type);
        EXPECT_EQ(ElementImageIndex(esDismissed, r.type), r.dismissed) << int(r.type);
        // Deletion overrides the type: the same picture is expected in each row.
        EXPECT_EQ(ElementImageIndex(esDeleted, r.type), 16) << int(r.type);
    }
}

TEST(DisplayColours, RegistryMemberBackgrounds)
{
    // Formats outside the specific ones are covered too: text 0 and 4 share one colour, and images
    // 3 and 9 share another.
    const struct {
        TRegistryType type;
        int format;
        TColor colour;
    } cases[] = {
        {rtText, 1, 0x42A9EE},  {rtText, 2, 0xFFEFEF},      {rtText, 3, 0xFFFFFF},      {rtText, 0, 0xFFFF00},
        {rtText, 4, 0xFFFF00},  {rtImage, 0, 0x00FF00},     {rtImage, 1, 0x91C8FF},     {rtImage, 2, 0xFFFFFF},
        {rtImage, 5, 0x00FFFF}, {rtImage, 3, 0x42A9EE},     {rtImage, 9, 0x42A9EE},     {rtReference, 1, 0x00FFFF},
        {rtReference, 0, 0xFFFFFF}, {rtSound, 1, 0xFFFFFF}, {rtConcept, 2, 0xFFFFFF},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RegistryMemberColor(c.format, c.type), c.colour) << int(c.type) << " " << c.format;
}

TEST(DisplayColours, ValueColoursFollowTheirScales)
{
    // The scale saturates: priority 0 gives 3, 30 gives 58, and 100 gives about 87.6.
    for (double p : {0.0, 5.0, 30.0, 100.0})
        EXPECT_EQ(PriorityColor(p), PercentToColor(3 + 110 * p / (p + 30))) << p;
    // The fourth power spreads out high retentions: 0.5 maps to 6.25 but 0.9 to about 65.6.
    for (double x : {0.0, 0.5, 0.9, 1.0})
        EXPECT_EQ(RetentionColor(x), ShadeOfColor(clRed, 100, 10, 100 * std::pow(x, 4))) << x;
    // Stability 1000 lands at the midpoint, 50, and 36500 at about 97.3.
    for (double s : {0.0, 100.0, 1000.0, 36500.0})
        EXPECT_EQ(StabilityColor(s), ShadeOfColor(clBlue, 100, 1, 100 * s / (s + 1000))) << s;
    // A better retention gives a different shade than a poor one.
    EXPECT_NE(RetentionColor(0.95), RetentionColor(0.3));
}

TEST(DisplayColours, GridCellTexts)
{
    // The text is a percentage, so 12.5 becomes the fraction 0.125 before the power is taken.
    EXPECT_EQ(PercentTextColor("12.5%"), ShadeOfColor(clRed, 100, 10, 100 * std::pow(0.125, 4)));
    EXPECT_EQ(PercentTextColor("90%"), RetentionColor(0.9));
    // Text without a number gets the plain window background.
    EXPECT_EQ(PercentTextColor("-"), clWindow);
    EXPECT_EQ(PercentTextColor(""), clWindow);
    EXPECT_EQ(CasesTextColor("25c"), ShadeOfColor(clYellow, 200, 10, 25));
    EXPECT_EQ(CasesTextColor("25"), ShadeOfColor(clYellow, 200, 10, 2)); // the last character always goes
    EXPECT_EQ(CasesTextColor("-"), clWindow);
    EXPECT_EQ(FractionTextColor("0.5"), ShadeOfColor(clRed, 0.9, 0.1, 0.5));
    EXPECT_EQ(FractionTextColor("n/a"), clWindow);
}

class OutstandingCount : public CollectionFixture {
protected:
    // Clears first, so each call replaces the contents; a count of 0 just empties the queue.
    static void fill(TQueue &queue, int count, int first)
    {
        queue.Clear(true);
        for (int i = 0; i < count; ++i)
            queue.Add(first + i, NotUnique);
    }
};

TEST_F(OutstandingCount, ItemsTopicsDrillAndTheWholeQueue)
{
    ASSERT_TRUE(CreateCollection());
    fill(*Db->OutstandingItems, 20, 100);
    fill(*Db->OutstandingTopics, 5, 200);
    fill(*Db->Drill, 3, 300);
    fill(*Db->Outstanding, 25, 100);
    EXPECT_EQ(OutstandingCountStr(*Db), "20+5+3");
    // The bracketed total appears once the whole queue differs from items plus topics: 27 against
    // 20+5. Drill is not part of that sum, since 25 showed no brackets.
    fill(*Db->Outstanding, 27, 100);
    EXPECT_EQ(OutstandingCountStr(*Db), "20+5+3 (27)");

    // A graded repetition not yet committed shows in the counts.
    Db->dIOutstanding = -1;
    Db->dTOutstanding = 1;
    Db->dDrill = -3;
    // 20-1 items and 5+1 topics; drill falls to 3-3=0, so its part is dropped.
    EXPECT_EQ(OutstandingCountStr(*Db), "19+6 (27)");
    Db->dIOutstanding = Db->dTOutstanding = Db->dDrill = 0;

    fill(*Db->Drill, 0, 0);
    fill(*Db->Outstanding, 25, 100);
    EXPECT_EQ(OutstandingCountStr(), "20+5") << "the process-wide collection";
    EXPECT_EQ(Messages.Shown(), 0);
    // The queues are emptied again for the invariants.
    fill(*Db->OutstandingItems, 0, 0);
    fill(*Db->OutstandingTopics, 0, 0);
    fill(*Db->Outstanding, 0, 0);
    CheckInvariants();
}

TEST_F(OutstandingCount, WithoutQueuesTheTextIsError)
{
    ASSERT_TRUE(CreateCollection());
    Db->CloseDatabase();
    EXPECT_EQ(OutstandingCountStr(*Db), "Error");
    // Must hold before the last message is read below.
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Error updating the outstanding count"));
}
