// The replay of repetition histories into memory states, the start stability,
// the difficulty estimate and the one step of the model, on a fresh model.
#include "memory/model/DifficultyEstimate.h"
#include "memory/model/MemoryFormulas.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/MemoryReplay.h"
#include "memory/MemoryServices.h"
#include "memory/SchedulerMetrics.h"

#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numeric>

namespace {

// Monday, 1 March 2021, noon.
const TDateTime Noon = 44256.5;

TRepHistRecord Rec(int repetitions, int lapses, double days, int interval, int grade,
                   TRepHistRecType kind = repNormal)
{
    TRepHistRecord r;
    r.ElNo = 7;
    r.Repetitions = uint16_t(repetitions);
    r.Lapses = uint16_t(lapses);
    r.RepDate = Noon + days;
    r.LastInterval = uint16_t(interval);
    r.Grade = int8_t(grade);
    r.RecType = kind;
    return r;
}

// Every field of a state but the date, which is the record's.
struct TState {
    int reps, lapses;
    double interval, difficulty, S, R, eFactor, metric;
    int grade;
    bool complete;
};

void ExpectStates(const TRepHistory &history, const TDSRArray &states, const QList<TState> &expected,
                  const char *name)
{
    ASSERT_EQ(states.size(), expected.size()) << name;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const TDSRRecord &s = states[i];
        const TState &e = expected[i];
        const std::string at = std::string(name) + " record " + std::to_string(i + 1);
        EXPECT_EQ(s.Reps, e.reps) << at;
        EXPECT_EQ(s.Lapses, e.lapses) << at;
        EXPECT_EQ(s.Date, history[i].RepDate) << at;
        EXPECT_NEAR(s.Int, e.interval, 1e-9) << at;
        EXPECT_NEAR(s._DSRDiff, e.difficulty, 1e-9) << at;
        EXPECT_NEAR(s.S, e.S, 1e-9) << at;
        EXPECT_NEAR(s.R, e.R, 1e-9) << at;
        EXPECT_NEAR(s.EFactor, e.eFactor, 1e-9) << at;
        EXPECT_NEAR(s.RepMetric, e.metric, 1e-9) << at;
        EXPECT_EQ(s.Grade, e.grade) << at;
        EXPECT_EQ(s.IsComplete, e.complete) << at;
    }
}

// Each test starts from the model as the program starts with it and leaves
// both switches off.
class MemoryReplay : public ::testing::Test {
protected:
    MemoryReplay() { Model.Reset(); }
    ~MemoryReplay() override
    {
        Model.Reset();
        MemoryServices().RegisterLastRepetitionOnly = false;
    }
    // The sums of the counts the registrations raise.
    static int Sum(const auto &array) { return std::accumulate(array.begin(), array.end(), 0); }

    TServiceDoubles Doubles;
    TMessageRecorder Messages;
    TMemoryModel &Model = MemoryModel();
};

TEST_F(MemoryReplay, FixtureHistoriesOnAFreshModel)
{
    const struct {
        const char *name;
        TRepHistory history;
        double mean;
        QList<TState> states;
    } cases[] = {
        {"one record: the first forgetting curve's interval",
         {Rec(1, 0, 0, 0, 8)},
         NoRepMetric,
         {{1, 0, 0, 0.5, 3, -1, 2.5, -1, 8, true}}},
        {"passed 3 days after memorising",
         {Rec(1, 0, 0, 0, 8), Rec(2, 0, 3, 3, 4)},
         -0.0111751044,
         {{1, 0, 0, 0.5, 28.1261012541, -1, 2.5, -1, 8, true},
          {2, 0, 3, 0.6047984213, 29.1251876109, 0.9888248956, 2.5, -0.0111751044, 4, true}}},
        {"a lapse",
         {Rec(1, 0, 0, 0, 8), Rec(2, 0, 3, 3, 4), Rec(1, 1, 11, 8, 1), Rec(2, 1, 12, 1, 4)},
         0.2187024375,
         {{1, 0, 0, 0.5, 2.8161367382, -1, 2.5, -1, 8, true},
          {2, 0, 3, 0.1111304699, 5.6882977500, 0.8938302333, 2.5, -0.1061697667, 4, true},
          {1, 1, 8, 1.0, 1.0, 0.8622770791, 1.96, 0.8622770791, 1, true},
          {2, 1, 1, 0.8, 3.0083716538, 0.9, 1.96, -0.1, 4, true}}},
        {"the same day repeats the stability",
         {Rec(1, 0, 0, 0, 8), Rec(2, 0, 0, 0, 4), Rec(3, 0, 5, 5, 5)},
         -0.0144598166,
         {{1, 0, 0, 0.5, 36.1681350054, -1, 2.5, -1, 8, true},
          {2, 0, 0, 0.5, 36.1681350054, -1, 2.5, -1, 4, true},
          {3, 0, 5, 0.5269861651, 37.1670016599, 0.9855401834, 2.6, -0.0144598166, 5, true}}},
        {"a negative gap counts as the same day",
         {Rec(1, 0, 0, 0, 8), Rec(2, 0, -1, 3, 4)},
         NoRepMetric,
         {{1, 0, 0, 0.5, 28.1261012541, -1, 2.5, -1, 8, true},
          {2, 0, 0, 0.5, 28.1261012541, -1, 2.5, -1, 4, true}}},
        // The restart shows the default difficulty; the next step goes on
        // from the running one.
        {"learned anew",
         {Rec(1, 0, 0, 0, 8), Rec(2, 0, 3, 3, 4), Rec(1, 0, 20, 0, 8), Rec(2, 0, 24, 4, 3)},
         -0.0086179089,
         {{1, 0, 0, 0.5, 42.6017620065, -1, 2.5, -1, 8, true},
          {2, 0, 3, 0.6167152265, 43.6003219948, 0.9926080084, 2.5, -0.0073919916, 4, true},
          {1, 0, 0, 0.5, 42.6017620065, -1, 2.5, -1, 8, true},
          {2, 0, 4, 0.6848568447, 43.6003583571, 0.9901561738, 2.36, -0.0098438262, 3, true}}},
        // An automatic repetition keeps S and D and carries the ease factor.
        {"a record without a grade",
         {Rec(1, 0, 0, 0, 8), Rec(2, 0, 3, 3, 4), Rec(3, 0, 10, 7, 9), Rec(4, 0, 30, 20, 4)},
         -0.0272864172,
         {{1, 0, 0, 0.5, 42.6017620065, -1, 2.5, -1, 8, true},
          {2, 0, 3, 0.6167152265, 43.6003219948, 0.9926080084, 2.5, -0.0073919916, 4, true},
          {3, 0, 7, 0.6167152265, -1, -1, 2.5, -1, 3, true},
          {4, 0, 20, 0.5884466643, 44.5994638325, 0.9528191573, 2.5, -0.0471808427, 4, true}}},
        {"retrievability clamped after 2,997 days",
         {Rec(1, 0, 0, 0, 8), Rec(2, 0, 3, 3, 4), Rec(3, 0, 3000, 2997, 2)},
         -0.0069173266,
         {{1, 0, 0, 0.5, 16.6233732835, -1, 2.5, -1, 8, true},
          {2, 0, 3, 0.5806708424, 17.6228779061, 0.9811653468, 2.5, -0.0188346532, 4, true},
          {3, 0, 2997, 0.6535366739, 1.0, 0.005, 2.18, 0.005, 2, true}}},
        // Grade 8 is no passing second grade for the start stability (it
        // stays 4 days), but the step takes it as a 3.
        {"grade 8 as 3",
         {Rec(1, 0, 0, 0, 8), Rec(2, 0, 3, 3, 8)},
         -0.0759789135,
         {{1, 0, 0, 0.5, 4, -1, 2.5, -1, 8, true},
          {2, 0, 3, 0.3013328448, 6.3830044882, 0.9240210865, 2.36, -0.0759789135, 3, true}}},
        {"a guessed record",
         {Rec(1, 0, 0, 0, 8), Rec(2, 0, 3, 3, 3, repGuess), Rec(3, 0, 10, 7, 4)},
         -0.0141745542,
         {{1, 0, 0, 0.5, 36.1681350054, -1, 2.5, -1, 8, true},
          {2, 0, 3, 0.6125913741, 37.1669289353, 0.9912988489, 2.36, -0.0087011511, 3, false},
          {3, 0, 7, 0.6236490751, 38.1658319959, 0.9803520427, 2.36, -0.0196479573, 4, false}}},
        {"incomplete", {Rec(2, 0, 0, 3, 4), Rec(3, 0, 5, 5, 4)}, NoRepMetric, {}},
        {"empty", {}, NoRepMetric, {}},
    };
    const TMemoryModel fresh = Model;
    for (const auto &c : cases) {
        TDSRArray states{TDSRRecord{}};
        EXPECT_NEAR(ComputeDSRHistory(c.history, states), c.mean, 1e-9) << c.name;
        ExpectStates(c.history, states, c.states, c.name);
    }
    // With neither switch set nothing was learned.
    EXPECT_EQ(Model.SIncMatrix, fresh.SIncMatrix);
    EXPECT_EQ(Model.SIncCases, fresh.SIncCases);
    EXPECT_EQ(Model.RecallCases, fresh.RecallCases);
    EXPECT_EQ(Model.FirstCurveCases, fresh.FirstCurveCases);
    EXPECT_EQ(Model.PostLapseCases, fresh.PostLapseCases);
    EXPECT_EQ(Model.DifficultyDistribution, fresh.DifficultyDistribution);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
}

TEST_F(MemoryReplay, IncompleteHistoryIsReportedWhileARepairRuns)
{
    Doubles.Collection.IsRecovering = true;
    TDSRArray states;
    EXPECT_EQ(ComputeDSRHistory({Rec(2, 0, 0, 3, 4)}, states), NoRepMetric);
    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(Messages.Texts, QStringList{"Incomplete repetition history!\r\nElement #7"});
    EXPECT_EQ(GetLastStability(states), -1);
    EXPECT_EQ(GetLastDifficulty(states), -1);
}

TEST_F(MemoryReplay, RecomputingRegistersEveryGradedRepetition)
{
    Model.RecomputeAllRepetitions = true;
    TDSRArray states;
    ComputeDSRHistory({Rec(1, 0, 0, 0, 8), Rec(2, 0, 3, 3, 4)}, states);
    ASSERT_EQ(states.size(), 2);
    // Counted at the state before the repetition: D 0.5, S = S0, R of the
    // interval; the first review in the first forgetting curve.
    const int d = DifficultyCategory(0.5), s = StabilityCategory(28.1261012541), r = RetrievabilityCategory(states[1].R);
    EXPECT_EQ(Model.RecallCount(d, s, r), 1);
    EXPECT_EQ(Model.Recall(d, s, r), 1);
    EXPECT_EQ(Sum(Model.RecallCases), 1);
    EXPECT_EQ(Model.FirstCurveCases[DayScaleCategory(3)], 1);
    EXPECT_EQ(Model.FirstCurveRecall[DayScaleCategory(3)], 1);
    EXPECT_EQ(Sum(Model.PostLapseCases), 0);
    // The measured increase goes to the new difficulty's cell. The count
    // came first, so the step already expected recall from it: the new
    // difficulty differs from the replay that learns nothing.
    EXPECT_NE(states[1]._DSRDiff, 0.6047984213);
    const int dNew = DifficultyCategory(states[1]._DSRDiff);
    EXPECT_EQ(Model.SIncCount(dNew, s, r), 1);
    EXPECT_EQ(Sum(Model.SIncCases), 1);
    EXPECT_EQ(Model.Difficulties(dNew), 1);
    EXPECT_EQ(Sum(Model.DifficultyDistribution), 1);

    // A record without a grade ends the registration for the rest of the
    // replay.
    Model.Reset();
    Model.RecomputeAllRepetitions = true;
    ComputeDSRHistory({Rec(1, 0, 0, 0, 8), Rec(2, 0, 3, 3, 4), Rec(3, 0, 10, 7, 9), Rec(4, 0, 30, 20, 4)}, states);
    EXPECT_EQ(Sum(Model.RecallCases), 1);
    EXPECT_EQ(Sum(Model.DifficultyDistribution), 0);
}

TEST_F(MemoryReplay, TheCommitRegistersTheLastRepetitionOnly)
{
    MemoryServices().RegisterLastRepetitionOnly = true;
    const TRepHistory lapse = {Rec(1, 0, 0, 0, 8), Rec(2, 0, 3, 3, 4), Rec(1, 1, 11, 8, 1), Rec(2, 1, 12, 1, 4)};
    TDSRArray states;
    ComputeDSRHistory(lapse, states);
    ASSERT_EQ(states.size(), 4);
    // The last repetition at D 1.0, S 1.0 and R 0.9 after a day, the first
    // review after a lapse.
    const int r = RetrievabilityCategory(0.9);
    EXPECT_EQ(Model.RecallCount(20, 1, r), 1);
    EXPECT_EQ(Sum(Model.RecallCases), 1);
    EXPECT_EQ(Model.PostLapseCases[PostLapseIndex(r, 1, 1)], 1);
    EXPECT_EQ(Sum(Model.PostLapseRecall), 1);
    EXPECT_EQ(Sum(Model.FirstCurveCases), 0);
    // Its increase is measured against the estimate of the lapse, filed under
    // the stability category of the lapse's step.
    const int dNew = DifficultyCategory(states[3]._DSRDiff);
    EXPECT_EQ(Model.SIncCount(dNew, StabilityCategory(5.68829775), r), 1);
    EXPECT_EQ(Sum(Model.SIncCases), 1);
    EXPECT_EQ(Model.Difficulties(dNew), 1);

    // A history that ends without a grade registers nothing.
    Model.Reset();
    ComputeDSRHistory({Rec(1, 0, 0, 0, 8), Rec(2, 0, 3, 3, 4), Rec(3, 0, 10, 7, 9)}, states);
    EXPECT_EQ(Sum(Model.RecallCases), 0);
    EXPECT_EQ(Sum(Model.DifficultyDistribution), 0);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(MemoryReplay, LastStabilityPassesRecordsWithoutAGrade)
{
    TDSRArray states(3);
    states[0].S = 3;
    states[1].S = 12.5;
    states[1]._DSRDiff = 0.3;
    states[2].S = -1; // an automatic repetition
    states[2]._DSRDiff = 0.4;
    EXPECT_EQ(GetLastStability(states), 12.5);
    EXPECT_EQ(GetLastDifficulty(states), 0.4);
    for (TDSRRecord &s : states)
        s.S = -1;
    EXPECT_EQ(GetLastStability(states), -1);
    EXPECT_EQ(GetLastStability({}), -1);
    EXPECT_EQ(GetLastDifficulty({}), -1);
}

// Recall certain at the step (t = 0, R = 1: the commit's second step within
// one clock tick) implies no stability of its own: S stands in for it.
TEST_F(MemoryReplay, CertainRecallStepGoesOn)
{
    double D = 0.5, sEstPrev = -1, SNew = 0, increase = 0, matrixRecall = 0, expectedRecall = 0;
    ComputeRepetitionOutcomes(2, 0, 4, 0, D, 3, 1, sEstPrev, SNew, increase, matrixRecall, expectedRecall);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    EXPECT_EQ(expectedRecall, 1);
    EXPECT_NEAR(matrixRecall, 0.98826733, 1e-8);
    EXPECT_NEAR(D, 0.64, 1e-12);
    // (100 x 3 + 175 x 3) / 275.01; after no time the cap keeps it.
    EXPECT_NEAR(sEstPrev, 825 / 275.01, 1e-12);
    EXPECT_NEAR(SNew, 825 / 275.01, 1e-12);
    EXPECT_EQ(increase, -1);
}

TEST_F(MemoryReplay, FailedStepChangesNoOutput)
{
    double D = 0.5, sEstPrev = 7, SNew = 11, increase = 13, matrixRecall = 17, expectedRecall = 19;
    ComputeRepetitionOutcomes(2, 0, 4, 3, D, std::nan(""), 0.9, sEstPrev, SNew, increase, matrixRecall,
                              expectedRecall);
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Cannot compute repetition outcomes\r\n")) << Messages.Last().toStdString();
    EXPECT_EQ(D, 0.5);
    EXPECT_EQ(sEstPrev, 7);
    EXPECT_EQ(SNew, 11);
    EXPECT_EQ(increase, 13);
    EXPECT_EQ(matrixRecall, 17);
    EXPECT_EQ(expectedRecall, 19);
}

TEST_F(MemoryReplay, FailingGradeHasNoMeasuredIncrease)
{
    double D = 0.5, sEstPrev = 2, SNew = 0, increase = 0, matrixRecall = 0, expectedRecall = 0;
    ComputeRepetitionOutcomes(3, 0, 1, 10, D, 4, RetrievabilityAfter(10, 4), sEstPrev, SNew, increase, matrixRecall,
                              expectedRecall);
    EXPECT_EQ(increase, -1);
    EXPECT_EQ(SNew, 1); // the post-lapse curve without cases
    EXPECT_GT(D, 0.5);
    EXPECT_EQ(Messages.Shown(), 0);
}

TEST_F(MemoryReplay, StartStability)
{
    // Passes only: the search climbs to its bound, 4 x 1.01^324 days, blended
    // with the default by n / (n + 6).
    const TRepHistory passed = {Rec(1, 0, 0, 0, 8), Rec(2, 0, 3, 3, 4)};
    const double bound = 4 * std::pow(1.01, 324);
    EXPECT_NEAR(SearchBestS0(passed, true, 0.5), bound, 1e-9);
    EXPECT_NEAR(ComputeBestS0(passed), 0.25 * bound + 0.75 * 4, 1e-9);
    // Without climbing one step up ends the search.
    EXPECT_NEAR(SearchBestS0(passed, false, 0.5), 4.04, 1e-12);
    // A failing second grade takes the search, down to its bound below 0.7
    // days, but at most the default.
    EXPECT_NEAR(ComputeBestS0({Rec(1, 0, 0, 0, 8), Rec(1, 1, 30, 30, 1)}), 4 * std::pow(0.99, 174), 1e-12);
    EXPECT_EQ(ComputeBestS0({Rec(1, 0, 0, 0, 8), Rec(1, 1, 1, 1, 1), Rec(2, 1, 101, 100, 4)}), 4);
    // Other second grades keep the default; a single record takes the first
    // forgetting curve.
    EXPECT_EQ(ComputeBestS0({Rec(1, 0, 0, 0, 8), Rec(2, 0, 3, 3, 9)}), 4);
    EXPECT_EQ(ComputeBestS0({Rec(1, 0, 0, 0, 8)}), 3);
    EXPECT_EQ(Messages.Shown(), 0);
    // A history that does not start at the first repetition.
    EXPECT_EQ(ComputeBestS0({Rec(2, 0, 0, 6, 4)}), 3);
    EXPECT_EQ(Messages.Texts, QStringList{"Records missing from repetition history"});

    // The deviation: root mean square of the graded records' errors up to
    // the first record without a grade.
    const double R = RetrievabilityAfter(3, 4);
    EXPECT_NEAR(S0Deviation({Rec(1, 0, 0, 0, 8), Rec(2, 0, 3, 3, 4), Rec(3, 0, 5, 2, 9), Rec(4, 0, 9, 4, 1)}, 0.5, 4),
                1 - R, 1e-12);
    EXPECT_EQ(S0Deviation({Rec(1, 0, 0, 0, 8)}, 0.5, 4), 0);
}

TEST_F(MemoryReplay, DifficultyEstimate)
{
    TDifficultyAnalysisTable &table = DifficultyAnalysisTable();
    table[3].Deviation = 42;
    double s0 = 0;
    // One record: 0.5 with the table untouched.
    EXPECT_EQ(EstimateItemDifficulty({Rec(1, 0, 0, 0, 8)}, s0, 0, true), 0.5);
    EXPECT_EQ(s0, 4);
    EXPECT_EQ(table[3].Deviation, 42);
    // One counted record deviates alike at every category: the mean of
    // categories 1 and 20.
    const TRepHistory passed = {Rec(1, 0, 0, 0, 8), Rec(2, 0, 3, 3, 4)};
    EXPECT_EQ(EstimateItemDifficulty(passed, s0, 0, false), 0.5);
    EXPECT_NEAR(s0, 28.1261012541, 1e-9);
    const double metric = RetrievabilityAfter(3, s0) - 1;
    for (int c = 1; c <= CategoryCount; ++c) {
        EXPECT_EQ(table[c].Difficulty, DifficultyOfCategory(uint8_t(c)));
        EXPECT_NEAR(table[c].Deviation, metric, 1e-12) << c;
        EXPECT_EQ(table[c].Details[2].Grade, 4);
        EXPECT_EQ(table[c].Details[2].Weight, 2);
        EXPECT_EQ(table[c].Details[1].Grade, 0) << "a record without an interval stays empty";
    }
    // The lapse history deviates least at category 1 (0.227109, against
    // 0.229615 at category 20): searched from either end it is the easiest.
    const TRepHistory lapse = {Rec(1, 0, 0, 0, 8), Rec(2, 0, 3, 3, 4), Rec(1, 1, 11, 8, 1), Rec(2, 1, 12, 1, 4)};
    EXPECT_EQ(ItemDifficultyForS0(lapse), 0);
    EXPECT_NEAR(table[1].Deviation, 0.227109, 1e-6);
    EXPECT_NEAR(table[13].Deviation, 0.235574, 1e-6);
    EXPECT_NEAR(table[20].Deviation, 0.229615, 1e-6);
    EXPECT_EQ(Messages.Shown(), 0);
}

// Each counted record weighs twice the one before it, so that the last ones
// count most; beyond 1,023 counted records the weights still do not overflow.
TEST_F(MemoryReplay, DifficultyDeviationWeighsLaterRecordsMore)
{
    // Three failing records after 1 day each (S back to s0 each time) and a
    // pass: (2 m + 4 m + 8 m + 16 p) / 30.
    const double m = RetrievabilityAfter(1, 4);
    const TRepHistory history = {Rec(1, 0, 0, 0, 8), Rec(1, 1, 1, 1, 1), Rec(1, 2, 2, 1, 1), Rec(1, 3, 3, 1, 1),
                                 Rec(2, 3, 4, 1, 4)};
    double S = 0;
    EXPECT_NEAR(DifficultyCategoryDeviation(history, 5, 100, true, S, 4), (14 * m + 16 * (m - 1)) / 30, 1e-12);
    EXPECT_NEAR(S, 4 * TheoreticalSInc(DifficultyOfCategory(5), 4, m), 1e-12);
    // Count limits the records used.
    EXPECT_NEAR(DifficultyCategoryDeviation(history, 5, 3, true, S, 4), m, 1e-12);

    TRepHistory many = {Rec(1, 0, 0, 0, 8)};
    for (int i = 1; i <= 1100; ++i)
        many << Rec(1, i, i, 1, 1);
    EXPECT_NEAR(DifficultyCategoryDeviation(many, 5, 0x7fffffff, false, S, 4), m, 1e-12);
    // Record 400 is the 399th counted one.
    EXPECT_EQ(DifficultyAnalysisTable()[5].Details[400].Weight, std::ldexp(1.0, 399));
}

TEST_F(MemoryReplay, NewStabilityForAnInterval)
{
    double R = 0;
    const TDateTime from = Noon;
    EXPECT_NEAR(NewStabilityForInterval(R, 0.4, 3, from, from + 3), 3 * TheoreticalSInc(0.4, 3, 0.9), 1e-12);
    EXPECT_NEAR(R, 0.9, 1e-12);
    EXPECT_EQ(NewStabilityForInterval(R, 0.4, 0, from, from + 3), -1);
    EXPECT_EQ(Messages.Shown(), 0);
    EXPECT_EQ(NewStabilityForInterval(R, 0.4, 3, from, from + 0.0625), -1);
    ASSERT_EQ(Messages.Shown(), 1);
    EXPECT_TRUE(Messages.Last().startsWith("Wrong interval: 0.063 days\r\n\r\nIMPORTANT! To prevent data loss"))
        << Messages.Last().toStdString();
}

TEST(SchedulerMetrics, RepetitionMetricIsASignedPredictionError)
{
    EXPECT_NEAR(RepMetricOf(4, 0.9), -0.1, 1e-15);
    EXPECT_EQ(RepMetricOf(2, 0.9), 0.9);
    EXPECT_EQ(RepMetricOf(3, 1), 0);
    EXPECT_EQ(RepMetricOf(0, 0.2), 0.2);
}

} // namespace
