// Repetition records in memory: their bytes, the grade codes, the duplicate
// test and merge, and the small operations on one element's history.
#include "memory/MemoryModel.h"
#include "memory/history/RepetitionHistory.h"
#include "memory/model/Retention.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

namespace {

// Starts from a cleared record, so the fields not given here hold their unknown values, such as -1
// for difficulty. The merge test relies on that: it fills just what is unknown.
TRepHistRecord repetition(int element, TDateTime date, double hour, int repetitions, int lapses, int grade)
{
    TRepHistRecord r;
    ClearRepetitionRecord(r);
    r.ElNo = element;
    r.RepDate = date;
    r.TheHour = hour;
    r.Repetitions = uint16_t(repetitions);
    r.Lapses = uint16_t(lapses);
    r.Grade = int8_t(grade);
    return r;
}

} // namespace

// The first byte of such a real is the exponent plus 129, the last one holds the top bits of the
// fraction, without the leading 1. So 9.5 = 1.1875 * 2^3 gives 84 hex in front and 0.1875 * 128 =
// 24, or 18 hex, at the end. In the same way 255 = 1.9921875 * 2^7 gives 88 and 7F.
TEST(RepetitionRecords, HoursAreSixByteRealsAtOffset18)
{
    struct Case {
        double hour;
        QByteArray bytes;
    } cases[] = {
        {9.5, QByteArray::fromHex("840000000018")},
        {255, QByteArray::fromHex("88000000007F")},
    };
    for (const Case &c : cases) {
        TRepHistRecord r;
        r.TheHour = c.hour;
        const QByteArray bytes = r.Write();
        ASSERT_EQ(bytes.size(), 39);
        EXPECT_EQ(bytes.mid(18, 6).toHex(), c.bytes.toHex()) << c.hour;
        TRepHistRecord back;
        back.Read(bytes);
        // Exact comparison is possible because both hours fit the format without rounding.
        EXPECT_EQ(back.TheHour, c.hour);
    }
    TRepHistRecord cleared;
    ClearRepetitionRecord(cleared);
    // All zero but for hour 255, grade 11 and the -1 of difficulty, priority
    // position and expected forgetting index.
    const QByteArray expected = QByteArray(18, '\0')
                                + QByteArray::fromHex("88000000007F"
                                                      "0B"
                                                      "FFFF"
                                                      "FFFFFFFF")
                                + QByteArray(7, '\0') + QByteArray::fromHex("FF");
    EXPECT_EQ(cleared.Write().toHex(), expected.toHex());
}

// The codes 0 to 2 are failed and 3 to 5 passed grades. Codes 7 and 11 to 13 have a text but no
// kind, so a test on kinds passes them over just like the invalid -1, 6 and 14. Code 8 counts for
// retention without being graded, and 9 for neither.
TEST(RepetitionRecords, GradeCodesHaveTheirKindsAndTexts)
{
    struct Case {
        int grade;
        unsigned kinds;
        const char *text;
    } cases[] = {
        {-1, 0, "Error (-1)"},
        {0, gpFailed | gpGraded | gpRetention | gpStandard | gpValid, "0"},
        {2, gpFailed | gpGraded | gpRetention | gpStandard | gpValid, "2"},
        {3, gpPassed | gpGraded | gpRetention | gpStandard | gpValid, "3"},
        {5, gpPassed | gpGraded | gpRetention | gpStandard | gpValid, "5"},
        {6, 0, "Error (6)"},
        {7, 0, "Future"},
        {8, gpFirst | gpRetention | gpStandard | gpAutomatic | gpValid, "First"},
        {9, gpAutomatic | gpValid, "Auto"},
        {10, gpTopic | gpStandard | gpValid, "Topic"},
        {11, 0, "N/A"},
        {12, 0, "Dismissed"},
        {13, 0, "Forget"},
        {14, 0, "Error (14)"},
    };
    for (const Case &c : cases) {
        // The mask is compared as a whole, so a kind added to a code by mistake fails here as well
        // as a lost one.
        EXPECT_EQ(GradeProperties(c.grade), c.kinds) << c.grade;
        EXPECT_EQ(GradeToText(c.grade), QString::fromLatin1(c.text));
    }
    // The commit tests bit 3 for the grades that reach the memory matrices.
    EXPECT_EQ(gpGraded, 1u << 3);
}

// Codes 7, 9 and 10 are kept whatever the counts say. For the others tested here the counts
// decide: no repetitions give 11, one repetition gives 2 after lapses and 8 without, more give 3.
// So 11 with 1 repetition and 2 lapses becomes 2, and 11 with 5 repetitions becomes 3.
TEST(RepetitionRecords, RecordsWithoutAGradeCountUnderADeducedCode)
{
    struct Case {
        int grade, repetitions, lapses, code;
    } cases[] = {
        {7, 4, 1, 7},  {9, 1, 0, 9},   {10, 0, 0, 10}, {11, 1, 2, 2},
        {12, 1, 0, 8}, {13, 0, 0, 11}, {11, 5, 1, 3},  {6, 2, 0, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RepetitionGradeCode(c.grade, c.repetitions, c.lapses), c.code) << c.grade << " " << c.repetitions;
}

// Two records are the same repetition when their repetition and lapse counts agree and their times
// are close. How close depends on the hour: with 255, meaning no hour known, the next day still
// matches and two days later does not; with both hours known one minute matches and ten minutes do
// not.
TEST(RepetitionRecords, TheSameRepetitionIsMergedNotAddedTwice)
{
    const TDateTime day = 44256; // midnight
    // The time of day is held twice, as the fraction 9.5 / 24 of the date and as the hour 9.5. The
    // deduced records in the cases have a whole date and hour 255.
    const TRepHistRecord known = repetition(5, day + 9.5 / 24, 9.5, 3, 1, 4);
    struct Case {
        const char *what;
        TRepHistRecord other;
        bool same;
    } cases[] = {
        {"deduced record of the same day", repetition(5, day, 255, 3, 1, 11), true},
        {"one minute apart", repetition(5, day + 9.5 / 24 + 1.0 / 1440, 9.5, 3, 1, 4), true},
        {"next learning day", repetition(5, day + 1, 255, 3, 1, 11), true},
        {"two days later", repetition(5, day + 2, 255, 3, 1, 11), false},
        {"other repetition count", repetition(5, day, 255, 4, 1, 11), false},
        {"other lapse count", repetition(5, day, 255, 3, 2, 11), false},
        {"ten minutes apart", repetition(5, day + 9.5 / 24 + 10.0 / 1440, 9.5, 3, 1, 4), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SameRepetition(known, c.other), c.same) << c.what;

    // The deduced record (no grade, no hour) takes what the stored one knows.
    TRepHistRecord stored = repetition(5, day + 9.5 / 24, 9.5, 3, 1, 4);
    // None of these values equals what a cleared record holds, so each check after the merge
    // proves that the field was really copied.
    stored.LastInterval = 12;
    stored.Difficulty = 4000;
    stored.ExpFI = 7;
    stored.PriorityPos = 9;
    TRepHistory history{repetition(5, day - 12, 8, 2, 1, 3), repetition(5, day, 255, 3, 1, 11)};
    // Positions count from 1, so 3 means behind the two records. The last argument asks for
    // merging: the second record has the same counts, 3 and 1, and takes the data instead. False
    // says that no record was added.
    EXPECT_FALSE(InsertRepetitionRecord(history, 3, stored, true));
    ASSERT_EQ(history.size(), 2);
    const TRepHistRecord &merged = history[1];
    EXPECT_EQ(merged.Grade, 4);
    EXPECT_EQ(merged.TheHour, 9.5);
    EXPECT_EQ(merged.LastInterval, 12);
    EXPECT_EQ(merged.Difficulty, 4000);
    EXPECT_EQ(merged.ExpFI, 7);
    EXPECT_EQ(merged.PriorityPos, 9);
    EXPECT_EQ(merged.RepDate, day); // the date stays
    // Nothing to fill in: nothing changes.
    TRepHistRecord full = merged;
    // The first argument is the source and the second the target. The source knows neither grade
    // nor hour, and its unknown values must not overwrite known ones.
    MergeRepetitionRecord(repetition(5, day, 255, 3, 1, 11), full);
    EXPECT_EQ(full.Write(), merged.Write());
}

// Follows one history through insertions by position, counted from 1. A record is compared with
// the first one of the history: number 0 there is filled in, a different number is reported.
TEST(RepetitionRecords, InsertingReportsARecordOfAnotherElement)
{
    TMessageRecorder messages;
    TRepHistory history{repetition(0, 44000, 255, 1, 0, 8)};
    EXPECT_TRUE(InsertRepetitionRecord(history, 2, repetition(5, 44010, 255, 2, 0, 4), false));
    EXPECT_EQ(history.first().ElNo, 5); // the first record takes the number
    // Inserting at the front makes no comparison and no report, although the history belongs to
    // element 5. From here on element 6 is the first record.
    EXPECT_TRUE(InsertRepetitionRecord(history, 1, repetition(6, 43990, 255, 1, 0, 8), false));
    EXPECT_EQ(messages.Shown(), 0);
    // The mismatch is reported, yet the record is inserted and true returned: the size of 4 below
    // includes it.
    EXPECT_TRUE(InsertRepetitionRecord(history, 3, repetition(5, 44020, 255, 3, 0, 4), false));
    EXPECT_TRUE(messages.Showed("Element mismatch in repetition history:\r\n   Found: 6\r\n   Adding: 5"))
        << messages.Last().toStdString();
    EXPECT_EQ(history.size(), 4);
    // Position 9 lies beyond the end of four records. The call returns false and leaves the
    // history as it was.
    EXPECT_FALSE(InsertRepetitionRecord(history, 9, repetition(5, 44030, 255, 4, 0, 4), false));
    EXPECT_TRUE(messages.Last().startsWith("Cannot insert repetition record at position #9\r\n5"));
    EXPECT_EQ(history.size(), 4);
    DeleteRepetitionRecord(history, 1);
    EXPECT_EQ(history.first().ElNo, 5);
}

// Three operations on a history in memory: changing the element number, cutting off records after
// a date and recognising a restart.
TEST(RepetitionRecords, RenumberingTrimmingAndRestarts)
{
    TMessageRecorder messages;
    TRepHistory history{repetition(5, 44000, 255, 1, 0, 8), repetition(5, 44010, 255, 2, 0, 4),
                        repetition(7, 44020, 255, 3, 0, 4), repetition(5, 44030, 255, 4, 0, 4)};
    // Renumbering stops at the first record of another element. The two before it keep their new
    // number 9, and the last one stays 5 although it would have matched.
    RenumberRepetitionHistory(history, 5, 9);
    EXPECT_EQ(history[0].ElNo, 9);
    EXPECT_EQ(history[1].ElNo, 9);
    EXPECT_EQ(history[2].ElNo, 7);
    EXPECT_EQ(history[3].ElNo, 5);
    EXPECT_EQ(messages.Last(),
              "Wrong repetition history\r\nElement expected: 5\r\nElement found: 7\r\nRenumbering to: 9");

    // Records after the given date are dropped and one on that very date is kept, so 44010 leaves
    // two. A date before the first record empties the history.
    TrimRepetitionHistory(history, 44010);
    EXPECT_EQ(history.size(), 2);
    TrimRepetitionHistory(history, 43000);
    EXPECT_TRUE(history.isEmpty());

    // Measured against this first call, the refused ones differ in the first and fourth arguments,
    // in the last two, and in the third alone, where 7 takes the place of 1.
    EXPECT_TRUE(IsRepetitionRestart(6, 0, 1, 4, 0));
    EXPECT_TRUE(IsRepetitionRestart(6, 2, 0, 11, 0));
    EXPECT_FALSE(IsRepetitionRestart(0, 0, 1, 8, 0));
    EXPECT_FALSE(IsRepetitionRestart(6, 0, 1, 2, 1));
    EXPECT_FALSE(IsRepetitionRestart(6, 0, 7, 4, 0));
}

// Each update touches two tables: ret under the day of the repetition and backRet under the day of
// the one before it. A day has six counters of 16 bits, 12 bytes in all, and a table reaches as
// far as the highest day written.
TEST(RetentionRecords, DaysCountNewItemsGradesAndReviews)
{
    TMessageRecorder messages;
    TRetentionDays ret, backRet;
    // The first repetition of a new item on day 10: only new, on day 10.
    UpdateRetentionRecords(ret, backRet, 10, 10, true, 4);
    // Graded 2 on day 30 after 12 days: failed on day 30 and on day 18.
    UpdateRetentionRecords(ret, backRet, 30, 18, false, 2);
    // A topic review on day 30 after 5 days: reviews on 30 and on 25.
    AddTopicReviewToRetention(ret, backRet, 30, 25);
    // An automatic code raises nothing but extends the file.
    UpdateRetentionRecords(ret, backRet, 40, 20, false, 9);
    // Negative grades count nothing.
    UpdateRetentionRecords(ret, backRet, 50, 20, false, -1);

    // Day 40 was written with zeros by the automatic code, so ret has 40 days; the negative grade
    // on day 50 added none. The largest earlier day is 25, from the topic review.
    ASSERT_EQ(ret.Image().size(), 40 * 12);
    ASSERT_EQ(backRet.Image().size(), 25 * 12);
    TRetentionDayRecord r;
    ASSERT_TRUE(ret.Read(10, r));
    EXPECT_EQ(r, (TRetentionDayRecord{1, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(ret.Read(30, r));
    // Both events of day 30 add up in one record: the failed grade in the fifth counter, the topic
    // review in the sixth.
    EXPECT_EQ(r, (TRetentionDayRecord{0, 0, 0, 0, 1, 1}));
    ASSERT_TRUE(ret.Read(40, r));
    EXPECT_EQ(r, TRetentionDayRecord());
    ASSERT_TRUE(backRet.Read(18, r));
    EXPECT_EQ(r, (TRetentionDayRecord{0, 0, 0, 0, 1, 0}));
    ASSERT_TRUE(backRet.Read(25, r));
    EXPECT_EQ(r, (TRetentionDayRecord{0, 0, 0, 0, 0, 1}));
    ASSERT_TRUE(backRet.Read(10, r));
    EXPECT_EQ(r, TRetentionDayRecord());
    // Beyond the end and before day 1: zero, and nothing is written there.
    ASSERT_TRUE(ret.Read(41, r));
    EXPECT_EQ(r, TRetentionDayRecord());
    // Days start at 1, so writing day 0 reports success but stores nothing, as the unchanged size
    // shows.
    ASSERT_TRUE(ret.Write(0, TRetentionDayRecord{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(ret.Image().size(), 40 * 12);
    EXPECT_EQ(messages.Shown(), 0);

    // A counter at its maximum stays there, with a report.
    ASSERT_TRUE(ret.Write(5, TRetentionDayRecord{0, 65535, 0, 0, 0, 0}));
    UpdateRetentionRecords(ret, backRet, 5, 3, false, 5);
    ASSERT_TRUE(ret.Read(5, r));
    EXPECT_EQ(r.Grade5, 65535);
    EXPECT_TRUE(messages.Last().startsWith("Error updating retention record\r\n")) << messages.Last().toStdString();
    // The earlier day is left alone as well: a repetition that cannot be counted in ret is not
    // counted in backRet either.
    ASSERT_TRUE(backRet.Read(3, r));
    EXPECT_EQ(r, TRetentionDayRecord());
}
