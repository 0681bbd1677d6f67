// The rules of an XML synchronisation: text similarity, the similarity of an
// element's three texts, the advice on learning data from elsewhere, the
// adjustment of a duplicated repetition and the protection of intervals.
#include "core/text/NumberDateFormat.h"
#include "database/CollectionFixture.h"
#include "database/elements/ItemInfo.h"
#include "exchange/xml/XmlLearning.h"
#include "support/ServiceDoubles.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(TextSimilarity, EqualTextsScoreOneAnEmptyTextZeroAndTheMeasureIsSymmetric)
{
    // The measure is the root of a product of two quotients, here about 0.457 and 0.371, which
    // gives 0.412. Exchanging the texts merely exchanges the factors, hence the same value both
    // ways.
    const double aab = std::sqrt(0.8 / 1.75 * 0.65 / 1.75);
    EXPECT_NEAR(TextSimilarity("a", "ab"), aab, 1e-12);
    EXPECT_NEAR(TextSimilarity("ab", "a"), aab, 1e-12);
    EXPECT_NEAR(aab, 0.412, 0.001);
    EXPECT_EQ(TextSimilarity("the same words", "the same words"), 1.0);
    // Tags, the line break and the outer space do not count, so both sides are compared as
    // "Paris".
    EXPECT_EQ(TextSimilarity("<b>Paris</b>\r\n", " Paris"), 1.0);
    EXPECT_EQ(TextSimilarity("some text", ""), 0.0);
    EXPECT_EQ(TextSimilarity("", "some text"), 0.0);
    const double close = TextSimilarity("The capital of France is Paris", "The capital of France is Lyon");
    EXPECT_GT(close, 0.5);
    EXPECT_LT(close, 1.0);
    EXPECT_LT(TextSimilarity("The capital of France", "xyz qwv"), 0.08);
}

TEST(CompareElementTexts, ChangedTextsAreReportedAndCombinedQuestionFirst)
{
    QString report;
    EXPECT_EQ(CompareElementTexts("T", "Q", "A", "T", "Q", "A", report), 1.0);
    EXPECT_TRUE(report.isEmpty());

    const double QS = TextSimilarity("Capital of Spain?", "Capital of France?");
    // Title and answer are each mixed with the question before they are combined. The title counts
    // once against the question twice, the answer twice against the question once; both are 1
    // here. With QS = 0.64 this would give TS2 = 0.76, AS2 = 0.88 and a result of about 0.72.
    const double AS2 = (2 * 1 + QS) / 3, TS2 = (2 * QS + 1) / 3;
    const double expected = std::sqrt(QS * std::sqrt(TS2 * AS2));
    // An empty old answer scores 1 and is not reported.
    EXPECT_NEAR(CompareElementTexts("T", "Capital of France?", "", "T", "Capital of Spain?", "Madrid", report), expected,
                1e-12);
    // The title is equal and the old answer empty, so the question alone is listed, followed by
    // the overall figure in percent.
    EXPECT_EQ(report, "Old Q: Capital of France?\r\n   New Q: Capital of Spain?\r\n   Question similarity: "
                          + FormatFloat("0.####", QS * 100) + "%\r\n   SIMILARITY: "
                          + FormatFloat("0.###", expected * 100) + "%");

    const double TS = TextSimilarity("New title", "Old title");
    const double AS = TextSimilarity("yes", "no");
    const double both = std::sqrt(1 * std::sqrt((2 * 1 + TS) / 3 * (2 * AS + 1) / 3));
    EXPECT_NEAR(CompareElementTexts("Old title", "Q", "no", "New title", "Q", "yes", report), both, 1e-12);
    EXPECT_LT(report.indexOf("Old Title: "), report.indexOf("Old A: "));
}

class LearningRules : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        Case.Today = Db->Today();
        Case.Description = "Element #2: Capital";
        // The sink is set globally but belongs to this fixture, so TearDown must withdraw it
        // before the object goes.
        SetMessageSink(&Sink);
    }
    void TearDown() override { SetMessageSink(nullptr); }
    // Counts back from Case.Today, so it can be used only after SetUp. A smaller daysAgo means a
    // more recent repetition.
    TItemInfo Record(int interval, int reps, int lapses, int daysAgo)
    {
        TItemInfo r;
        r.EType = etItem;
        r.Interval = interval;
        r.Repetitions = reps;
        r.Lapses = lapses;
        r.LastRepetition = Case.Today - daysAgo;
        return r;
    }
    QString Text() const
    {
        QString all;
        for (const auto &l : Sink.Lines)
            all += l.text + '\n';
        return all;
    }
    TLearningCase Case;
    TRecordingSink Sink;
};

TEST_F(LearningRules, TheFixedRulesDecideBeforeTheWeightedAdvice)
{
    struct Row {
        TItemInfo Old, New;
        bool advice;
        const char *message;
    };
    // In order: an interval of 0 is refused; one repetition more or one lapse more on a later day
    // is taken; a collection without repetitions takes even an older record; an older record with
    // fewer repetitions or fewer lapses is refused, even with 5 repetitions against 1; equal
    // counts one day apart are not guessed at.
    const Row rows[] = {
        {Record(10, 2, 0, 30), Record(0, 3, 0, 10), false, "Warning! Igoring element not in the process"},
        {Record(20, 2, 0, 30), Record(15, 3, 0, 10), true, nullptr},
        {Record(20, 2, 0, 30), Record(3, 1, 1, 10), true, nullptr},
        {Record(0, 0, 0, 30), Record(3, 1, 0, 40), true, nullptr},
        {Record(20, 4, 0, 10), Record(15, 3, 0, 30), false, nullptr},
        {Record(20, 1, 1, 10), Record(15, 5, 0, 30), false, nullptr},
        {Record(20, 4, 0, 3), Record(15, 4, 0, 2), false,
         "Repetition guess not attempted for short-interval mismatch"},
    };
    for (const Row &row : rows) {
        Sink.Lines.clear();
        // The advice may alter the record it is given, so each row passes a copy. The fixed rules
        // must leave its interval alone.
        TItemInfo fresh = row.New;
        EXPECT_EQ(RepetitionUpdateAdvice(Case, row.Old, fresh), row.advice) << &row - rows;
        EXPECT_EQ(fresh.Interval, row.New.Interval);
        if (row.message)
            EXPECT_TRUE(Text().startsWith(row.message)) << Text().toStdString();
        else
            EXPECT_TRUE(Sink.Lines.isEmpty()) << Text().toStdString();
    }
}

TEST_F(LearningRules, TheWeightedAdviceRecommendsFromHalfAndAdjustsTheRecord)
{
    // Rises from 0 towards 1 and reaches one half at x = k. The lambda below repeats the weighting
    // independently: 0.35 for the dates, 0.25 for the intervals and 0.4 for the counts.
    auto r = [](double x, double k) { return x / (x + k); };
    auto advice = [&](int OI, int NI, int D, int dL, int dR, int NR) {
        const double rec = D > 0 ? 0.5 + 0.5 * r(D, 30) : 0.5 - 0.5 * r(-D, 30);
        // Zero for equal intervals and growing with their ratio in either direction; the added 10
        // softens differences between short intervals.
        const double X = double(OI + 10) / (NI + 10) + double(NI + 10) / (OI + 10) - 2;
        const double boost = NI > OI ? 1 - r(X, 1.5) : r(X, 1.3);
        const double seq = dL == 0 ? (dR > 0 ? 1 - r(dR - 1, 2) : 0.35 * (1 - r(NR - 1, 2))) : 1 - r(NR - 1, 4);
        return 0.35 * rec + 0.25 * boost + 0.4 * seq;
    };
    // Newer, one more repetition, a much shorter interval: recommended.
    TItemInfo old = Record(100, 3, 0, 40), fresh = Record(50, 4, 0, 20);
    // Dates give 0.7, intervals about 0.226 and counts 1, together about 0.70.
    const double yes = advice(100, 50, 20, 0, 1, 4);
    ASSERT_GE(yes, 0.5);
    EXPECT_TRUE(RepetitionUpdateAdvice(Case, old, fresh));
    EXPECT_TRUE(Text().contains("Advice=" + FormatFloat("0.##", yes * 100) + "%\r\n   UPDATE RECOMMENDED"));
    // A continuation: one repetition more, the interval halfway back to the old one.
    EXPECT_EQ(fresh.Repetitions, 4);
    EXPECT_EQ(fresh.Interval, 75);

    // Same counts, newer but shorter: rejected silently.
    Sink.Lines.clear();
    old = Record(20, 5, 0, 30);
    fresh = Record(10, 5, 0, 20);
    // The same sum gives about 0.29: the dates speak for the copy, but without a further
    // repetition the counts contribute little.
    ASSERT_LT(advice(20, 10, 10, 0, 0, 5), 0.5);
    EXPECT_FALSE(RepetitionUpdateAdvice(Case, old, fresh));
    EXPECT_TRUE(Sink.Lines.isEmpty());
}

TEST_F(LearningRules, ADuplicatedRepetitionContinuesOrCountsALapse)
{
    struct Row {
        TItemInfo Old, New;
        bool item;
        int reps, lapses, interval, daysAgo;
    };
    const Row rows[] = {
        // Continuation: interval capped at 1.7 x old.
        {Record(10, 3, 0, 20), Record(40, 5, 0, 5), true, 4, 0, 17, 5},
        // Continuation with an equal interval: one day more; an older day becomes today.
        {Record(10, 3, 0, 5), Record(10, 4, 0, 20), true, 4, 0, 11, 0},
        // A lapse: many repetitions start again, the interval grows by a fifth.
        {Record(10, 3, 0, 20), Record(60, 5, 0, 5), false, 4, 0, 17, 5},
        {Record(10, 3, 0, 20), Record(60, 5, 1, 5), true, 1, 1, 20, 5},
        // Fewer repetitions with the old lapse count: one lapse more.
        {Record(10, 3, 1, 20), Record(5, 2, 1, 5), true, 2, 2, 5, 5},
    };
    for (const Row &row : rows) {
        TLearningCase c = Case;
        c.IsItem = row.item;
        TItemInfo n = row.New;
        // A topic gets one lapse more than the collection has and must still be treated as a
        // continuation: 4 repetitions and the cap of 17 days.
        if (!row.item)
            n.Lapses = row.Old.Lapses + 1;
        AdjustDuplicatedRepetition(c, row.Old, n);
        EXPECT_EQ(n.Repetitions, row.reps) << &row - rows;
        EXPECT_EQ(n.Interval, row.interval) << &row - rows;
        EXPECT_EQ(Case.Today - n.LastRepetition, row.daysAgo) << &row - rows;
        if (row.item)
            EXPECT_EQ(n.Lapses, row.lapses) << &row - rows;
    }
}

TEST_F(LearningRules, ProtectedIntervalsStayWithinReachOfTheLastOne)
{
    struct Row {
        int P, OI, I, FI, grade, reps;
        int interval;
        double U;
        const char *message;
    };
    // U is the interval divided by P, as in 17 / 10 = 1.7, except at the first repetition, where
    // it is the interval itself. In the fourth row 26 lies halfway between 12 and 40. In the last,
    // 5 / 10 gives the 0.5 of the warning.
    const Row rows[] = {
        {10, 5, 30, 0, 4, 1, 30, 30, nullptr},
        {10, 5, 30, 0, 2, 3, 30, -1, nullptr},
        {10, 5, 30, 0, 4, 3, 17, 1.7, "Interval protectively changed from: 30 to 17"},
        {10, 40, 12, 0, -1, 3, 26, 2.6, "Interval protectively changed from: 12 to 26"},
        {10, 0, 10, 5, 4, 3, 11, 1.1, "Warning! Very low U-Factor: 0.5"},
    };
    for (const Row &row : rows) {
        Sink.Lines.clear();
        int I = row.I;
        // A value no row computes, so that -1 afterwards shows that U was left untouched, as with
        // grade 2.
        double U = -1;
        ProtectInterval(row.P, row.OI, I, row.FI, row.grade, row.reps, U);
        EXPECT_EQ(I, row.interval) << &row - rows;
        EXPECT_NEAR(U, row.U, 1e-9) << &row - rows;
        if (row.message)
            EXPECT_TRUE(Text().startsWith(row.message)) << Text().toStdString();
    }
}

} // namespace
