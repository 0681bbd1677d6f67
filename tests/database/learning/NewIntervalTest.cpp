// The current algorithm's new interval of a graded item, as the collection's
// outcome and commit run it, and the question between diverging intervals.
#include "database/CollectionFixture.h"
#include "memory/MemoryServices.h"
#include "database/MemoryScope.h"

#include "core/InterfaceState.h"
#include "core/dialogs/MsgDlg.h"
#include "core/numeric/RandomNumbers.h"
#include "memory/model/MemoryFormulas.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/model/NewInterval.h"
#include "platform/Rounding.h"
#include "support/ScriptedAnswerer.h"

#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QUrlQuery>
#include <cmath>
#include <deque>
#include <numeric>

namespace {

// The memory model as it is, with fixture histories for the elements that a
// test gives one; the others' come from the collection's history file.
class TFixtureHistories : public TMemoryModelServices {
public:
    QMap<int, TRepHistory> Histories;
    bool GetRepetitionHistory(int element, TRepHistory &history) override
    {
        if (!Histories.contains(element))
            return TMemoryModelServices::GetRepetitionHistory(element, history);
        history = Histories.value(element);
        return false;
    }
};

class NewInterval : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        // Noon of day 21.
        SetClock(2021, 3, 21, 12);
        Db->SessionToday = 0;
        ASSERT_EQ(Db->Today(), 21);
        MemoryModel().Reset();
        Draws({0, 0});
    }
    void TearDown() override
    {
        SetRandomForTesting({});
        MemoryModel().Reset();
        SkipIntervalQuestion = false;
    }
    // The program's random numbers from here on (the last one repeats).
    void Draws(std::deque<double> draws)
    {
        SetRandomForTesting([draws]() mutable {
            const double u = draws.front();
            if (draws.size() > 1)
                draws.pop_front();
            return u;
        });
    }
    // An item memorized at noon of day, last repeated then with the interval;
    // its history the first repetition.
    int Memorized(int day, int interval, int repetitions = 1)
    {
        const int element = Db->AddNewElement(-1, 1, dmOnNode, etItem);
        Db->Pending->Remove(element);
        TItemInfo r;
        Db->GetItemInfo(element, r);
        r.EStatus = esMemorized;
        r.LastRepetition = int16_t(day);
        r.Interval = uint16_t(interval);
        r.Repetitions = uint16_t(repetitions);
        r.AF = TReal48::FromDouble(2.5);
        r.UF = TReal48::FromDouble(interval);
        Db->SetItemInfo(element, r);
        Db->ScheduleRepetition(element, day + interval);
        Memory.Histories[element] = {Record(element, 1, 0, day, 0, 8)};
        return element;
    }
    TRepHistRecord Record(int element, int repetitions, int lapses, int day, int interval, int grade)
    {
        TRepHistRecord r;
        r.ElNo = element;
        r.Repetitions = uint16_t(repetitions);
        r.Lapses = uint16_t(lapses);
        r.RepDate = Db->DayNoToDate(day) + 0.5;
        r.LastInterval = uint16_t(interval);
        r.Grade = int8_t(grade);
        return r;
    }
    TItemOptimizationData Outcome(int element, int grade)
    {
        TItemOptimizationData d;
        Db->AlgorithmOutcomes(element, grade, d);
        return d;
    }
    static int Sum(const auto &array) { return std::accumulate(array.begin(), array.end(), 0); }

    TFixtureHistories Memory;
    TMemoryScope MemoryInstalled{&Memory};
};

TEST_F(NewInterval, ItemMemorizedAtNoonGradedFourThreeDaysLater)
{
    const int item = Memorized(18, 3);
    const TItemOptimizationData d = Outcome(item, 4);
    // R 0.9 after 3 days at the first curve's 3 days; the fresh recall line
    // expects 0.890235 but has no cases, so the expected recall is R itself.
    EXPECT_NEAR(d.ExpR, 0.9, 1e-12);
    EXPECT_NEAR(d.UsualR, 0.890235, 1e-6);
    EXPECT_NEAR(d.PredictedR, 0.9, 1e-12);
    EXPECT_NEAR(d._ItemDifficulty, 0.4, 1e-12);
    // With u = 0 the interval is the stability after the step itself.
    EXPECT_NEAR(d.OI17, 6.901256, 1e-6);
    EXPECT_NEAR(d.OI17, 3 * TheoreticalSInc(0.4, 3, 0.9), 1e-12);
    EXPECT_EQ(d.NI17, d.OI17);
    EXPECT_EQ(d.NewInterval, 7);
    EXPECT_EQ(d.UsedInterval, 3);
    EXPECT_EQ(d.NewRepetitions, 2);
    EXPECT_DOUBLE_EQ(d.NewUFactor, 7.0 / 3);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
    // Nothing is stored by an outcome.
    TItemInfo r;
    Db->GetItemInfo(item, r);
    EXPECT_EQ(r.Interval, 3);
    EXPECT_EQ(Memory.Histories[item].size(), 1);
    CheckInvariants();
}

TEST_F(NewInterval, ElementsWithoutAReplay)
{
    // A topic and a deleted element: 1 day, no figures.
    const int topic = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    const int deleted = Memorized(10, 5);
    TItemInfo r;
    Db->GetItemInfo(deleted, r);
    r.EStatus = esDeleted;
    Db->SetItemInfo(deleted, r);
    for (int element : {topic, deleted}) {
        TDSRArray states;
        double expR = 0, usualR = 0, predictedR = 0, difficulty = 0;
        EXPECT_EQ(CurrentAlgorithmInterval(element, states, 4, expR, usualR, predictedR, difficulty), 1);
        EXPECT_EQ(expR, -1);
        EXPECT_EQ(usualR, -1);
        EXPECT_EQ(predictedR, -1);
        EXPECT_EQ(difficulty, -1);
    }
    TItemOptimizationData d = Outcome(topic, 4);
    EXPECT_EQ(d.OI17, 1);
    EXPECT_EQ(d.NewInterval, 1);
    EXPECT_EQ(d._ItemDifficulty, -1);

    // A pending item being memorized: the first forgetting curve's 3 days, R
    // unknown.
    const int pending = Db->AddNewElement(-1, 1, dmOnNode, etItem);
    d = Outcome(pending, 8);
    EXPECT_EQ(d.OI17, 3);
    EXPECT_EQ(d.NewInterval, 3);
    EXPECT_EQ(d.ExpR, 0);
    EXPECT_EQ(d.UsualR, -1);
    EXPECT_EQ(d._ItemDifficulty, -1);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();

    // An item whose history does not start at its first repetition: guessed
    // records complete it, and it is replayed.
    const int incomplete = Memorized(20, 6, 3);
    Memory.Histories[incomplete] = {Record(incomplete, 3, 0, 20, 6, 4)};
    d = Outcome(incomplete, 4);
    EXPECT_GT(d.OI17, 3);
    EXPECT_GT(d.ExpR, 0);
    EXPECT_GE(d._ItemDifficulty, 0);
}

TEST_F(NewInterval, RandomizedIntervals)
{
    const double I = 20;
    const struct {
        double u, v, expected;
    } cases[] = {
        {0, 0.9, I},
        {1, 0.9, I - 0.76 * std::pow(I, 0.809)},
        {1, 0.5, I + 3 * std::pow(I, 0.58)},
        {0.5, 0.7, I - 0.76 * std::pow(I, 0.809) * std::pow(0.5, 1.6)},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(RandomizeInterval(I, c.u, c.v), c.expected, 1e-12) << c.u << " " << c.v;
    // u is drawn first, then v.
    Draws({0.5, 0.9});
    EXPECT_NEAR(RandomizeInterval(I), RandomizeInterval(I, 0.5, 0.9), 1e-12);
    Draws({0.9, 0.5});
    EXPECT_NEAR(RandomizeInterval(I), RandomizeInterval(I, 0.9, 0.5), 1e-12);

    // Never below a day: a lapse (at least a day) shortened as far as it goes.
    const int item = Memorized(18, 3);
    Draws({0.999999, 0.9});
    const TItemOptimizationData d = Outcome(item, 1);
    EXPECT_EQ(d.OI17, 1);
    EXPECT_EQ(d.NewInterval, 1);
}

TEST_F(NewInterval, UFactorAndMassedPresentation)
{
    const struct {
        double uFactor;
        int newInterval, used;
        double expectedUFactor;
        int expectedInterval;
    } cases[] = {
        {1, 1, 1, 2, 2},                 // b = 1.7: Round(2.2)
        {1.3, 13, 10, 1.4, 14},          // b = 1.7 x 10^-0.1 = 1.35: Round(14.004)
        {1.05, 383, 365, 402.0 / 365, 402}, // b = 1.1 from 70 days on: Round(402.0)
        {1.2, 120, 100, 1.2, 120},       // not below b
        {1, 2000, 2000, 1, 2000},        // beyond 1460 days nothing
    };
    for (const auto &c : cases) {
        double uf = c.uFactor;
        int32_t interval = c.newInterval, used = c.used;
        MassedPresentationCorrection(uf, interval, used);
        EXPECT_EQ(interval, c.expectedInterval) << c.used;
        EXPECT_DOUBLE_EQ(uf, c.expectedUFactor) << c.used;
    }

    TItemOptimizationData d;
    InitOptimizationData(2, d);
    d.NewRepetitions = 1;
    d.NewInterval = 5;
    EXPECT_EQ(ComputeUFactor(d), 5);
    d.NewInterval = 0;
    EXPECT_EQ(ComputeUFactor(d), 1);
    EXPECT_EQ(Messages.Shown(), 0);
    d.NewRepetitions = 3;
    d.NewInterval = 1;
    d.UsedInterval = 0;
    EXPECT_EQ(ComputeUFactor(d), 2);
    EXPECT_EQ(d.UsedInterval, 1);
    EXPECT_EQ(d.NewInterval, 2);
    EXPECT_EQ(Messages.Texts,
              QStringList{"UsedInterval<1 when computing U-Factor\r\n\r\nClick Search to Google for help"});
}

// The last record of a history may carry no grade (an automatic repetition):
// its stability is that of the last graded one, not -1, which made the step
// fail and gave 1 day.
TEST_F(NewInterval, HistoryEndingWithoutAGrade)
{
    const int item = Memorized(18, 3, 3);
    Memory.Histories[item] = {Record(item, 1, 0, 10, 0, 8), Record(item, 2, 0, 13, 3, 4),
                              Record(item, 3, 0, 18, 5, 9)};
    TRepHistory history;
    TDSRArray states;
    MemoryServices().GetDSRData(item, history, states);
    ASSERT_EQ(states.size(), 3);
    EXPECT_EQ(states[2].S, -1);
    const double S = states[1].S;
    EXPECT_EQ(GetLastStability(states), S);

    const TItemOptimizationData d = Outcome(item, 4);
    EXPECT_NEAR(d.ExpR, RetrievabilityAfter(3, S), 1e-12);
    EXPECT_GT(d.OI17, S);
    EXPECT_EQ(d.NewInterval, Round(d.OI17));
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
}

// A step at the moment of the last repetition (the commit's second call
// within one clock tick), or after a clock set back: R = 1, certain recall,
// which implies no stability of its own; the step goes on with S.
TEST_F(NewInterval, StepAtTheMomentOfTheLastRepetition)
{
    const int item = Memorized(21, 3);
    for (double late : {0.0, 0.25}) {
        Memory.Histories[item][0].RepDate = Clock + late;
        TDSRArray states;
        double expR = 0, usualR = 0, predictedR = 0, difficulty = 0;
        const double interval = CurrentAlgorithmInterval(item, states, 4, expR, usualR, predictedR, difficulty);
        EXPECT_EQ(expR, 1) << late;
        EXPECT_NEAR(usualR, 0.98826733, 1e-8) << late;
        EXPECT_EQ(predictedR, 1) << late;
        EXPECT_NEAR(difficulty, 0.54, 1e-12) << late;
        // (100 x 3 + 175 x 3) / 275.01, kept by the cap after no time.
        EXPECT_NEAR(interval, 825 / 275.01, 1e-12) << late;
    }
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
}

// The road of an item through the collection's history file: memorized on
// day 18 at noon, graded twice on day 21 and committed.
TEST_F(NewInterval, GradingTwiceAndTheCommit)
{
    SetClock(2021, 3, 18, 12);
    Db->SessionToday = 0;
    const int item = Db->AddNewElement(-1, 1, dmOnNode, etItem);
    Db->Pending->Add(item, Unique);
    ASSERT_TRUE(Db->MemorizeElement(item, -1, false));
    TItemInfo r;
    Db->GetItemInfo(item, r);
    EXPECT_EQ(r.Interval, 3) << "the first forgetting curve's 3 days";
    EXPECT_EQ(Sum(MemoryModel().RecallCases), 0) << "memorizing teaches nothing";

    SetClock(2021, 3, 21, 12);
    Db->SessionToday = 0;
    TItemOptimizationData d = Outcome(item, 2);
    EXPECT_EQ(d.NewRepetitions, 1);
    EXPECT_EQ(d.NewLapses, 1);
    d = Outcome(item, 4);
    // As for the item of the fixture history.
    EXPECT_NEAR(d.OI17, 6.901256, 1e-6);
    EXPECT_EQ(d.NewInterval, 7);
    EXPECT_EQ(d.NewLapses, 0);
    EXPECT_EQ(Sum(MemoryModel().RecallCases), 0) << "outcomes teach nothing";

    Db->CommitItemOptimizationData(item, d, false);
    Db->GetItemInfo(item, r);
    EXPECT_EQ(r.Interval, 7);
    EXPECT_EQ(r.Repetitions, 2);
    EXPECT_EQ(r.LastRepetition, 21);
    EXPECT_EQ(r.UF.ToDouble(), TReal48::FromDouble(7.0 / 3).ToDouble());
    TRepHistory history;
    MemoryServices().GetRepetitionHistory(item, history);
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[1].Grade, 4);
    // The commit's second computation registered the new repetition, and only
    // it: a first review after 3 days, replayed from the start stability the
    // two records fit (28.126101 days, R 0.988825).
    TMemoryModel &model = MemoryModel();
    EXPECT_EQ(model.RecallCount(DifficultyCategory(0.5), StabilityCategory(28.1261012541),
                                RetrievabilityCategory(0.9888248956)),
              1);
    EXPECT_EQ(Sum(model.RecallCases), 1);
    EXPECT_EQ(model.FirstCurveCases[DayScaleCategory(3)], 1);
    EXPECT_EQ(Sum(model.DifficultyDistribution), 1);
    EXPECT_FALSE(MemoryServices().RegisterLastRepetitionOnly);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();

    // The element data window's preview per grade.
    int oi16 = 0;
    double oi17 = 0;
    GetOutcomeIntervals(item, 4, oi16, oi17);
    EXPECT_EQ(oi16, 7) << "reviewed again the same day, the optimum stays the scheduled interval";
    EXPECT_GT(oi17, 7);
    CheckInvariants();
}

// ---- The interval question ----

QRadioButton *choice(QDialog *d, int n)
{
    return d->findChild<QRadioButton *>(QStringLiteral("Choice%1").arg(n));
}

TEST_F(NewInterval, QuestionOnlyForDivergingPassingIntervals)
{
    const struct {
        const char *name;
        int grade, older;
        double current;
        int oldInterval;
        bool asked;
    } cases[] = {
        {"50% apart", 4, 20, 30, 20, true},
        {"20% apart, factor 1.5", 4, 25, 30, 20, false},
        {"factor 3", 5, 30, 30, 10, true},
        {"older above current", 3, 60, 30, 20, true},
        {"a failing grade", 2, 20, 30, 20, false},
        {"14 days or less", 4, 5, 14, 1, false},
        {"no older interval", 4, -1, 30, 5, false},
    };
    for (const auto &c : cases) {
        TItemOptimizationData d;
        InitOptimizationData(2, d);
        d.TheGrade = int8_t(c.grade);
        d.OI16 = c.older;
        d.OI17 = c.current;
        d.OldInterval = c.oldInterval;
        d.UsedInterval = 10;
        d.NewRepetitions = 4;
        d.NewInterval = int32_t(c.current);
        d.NewUFactor = 0;
        ScriptedAnswerer script;
        // The older algorithm's interval is chosen.
        script.Then([](QDialog *dialog) { choice(dialog, 2)->setChecked(true); }, "OK");
        ConfirmDivergentInterval(d);
        EXPECT_EQ(script.Shown(), c.asked ? 1 : 0) << c.name;
        EXPECT_EQ(d.NewInterval, c.asked ? c.older : int32_t(c.current)) << c.name;
        if (c.asked)
            EXPECT_DOUBLE_EQ(d.NewUFactor, c.older / 10.0) << c.name;
        else
            EXPECT_EQ(d.NewUFactor, 0) << c.name;
    }

    // Skipped once when the element window asks so.
    TItemOptimizationData d;
    InitOptimizationData(2, d);
    d.TheGrade = 4;
    d.OI16 = 20;
    d.OI17 = 30;
    d.NewInterval = 30;
    d.OldInterval = d.UsedInterval = 20;
    SkipIntervalQuestion = true;
    {
        ScriptedAnswerer script;
        ConfirmDivergentInterval(d);
        EXPECT_EQ(script.Shown(), 0);
    }
    EXPECT_FALSE(SkipIntervalQuestion);
    EXPECT_EQ(d.NewInterval, 30);
}

TEST_F(NewInterval, IntervalChoices)
{
    const struct {
        int choice; // 0: Esc
        bool changed;
        int interval;
    } cases[] = {
        {1, false, 45}, // N keeps the interval
        {2, true, 20},  // O
        {3, true, 41},  // D
        {4, true, 31},  // M: the old interval + 1
        {5, true, 36},  // R: the used interval + 1
        {7, false, 45}, // C
        {0, false, 45},
    };
    for (const auto &c : cases) {
        int32_t interval = 45;
        QStringList captions;
        QString question;
        ScriptedAnswerer script;
        script.Then(
            [&](QDialog *d) {
                for (int n = 1; n <= 7; ++n)
                    captions << choice(d, n)->text();
                question = d->findChild<QLabel *>(QStringLiteral("MessageLabel"))->text();
                if (c.choice > 0)
                    choice(d, c.choice)->setChecked(true);
            },
            c.choice > 0 ? "OK" : "Cancel");
        EXPECT_EQ(AskIntervalChoice(20, 41, 30, 35, interval), c.changed) << c.choice;
        EXPECT_EQ(interval, c.interval) << c.choice;
        EXPECT_EQ(question, "Which interval do you want to use?");
        EXPECT_EQ(captions, QStringList({"Quorvalen 18 suggests: " + FormatInterval(45),
                                         "Quorvalen 15 would use: " + FormatInterval(20),
                                         "DSR model suggests: " + FormatInterval(41),
                                         "Minimum interval: " + FormatInterval(31),
                                         "Minimum non-regressive interval: " + FormatInterval(36),
                                         "Help me understand the above!", "Cancel"}));
    }

    // H searches help for the question and asks again.
    TUrlRecorder urls;
    ScriptedAnswerer script;
    script.Then([](QDialog *d) { choice(d, 6)->setChecked(true); }, "OK")
        .Then([](QDialog *d) { choice(d, 3)->setChecked(true); }, "OK");
    int32_t interval = 45;
    EXPECT_TRUE(AskIntervalChoice(20, 41, 30, 35, interval));
    EXPECT_EQ(interval, 41);
    EXPECT_EQ(script.Shown(), 2);
    ASSERT_EQ(urls.Urls.size(), 1);
    EXPECT_EQ(urls.Urls[0], QUrl(ErrorHelpURL("Which interval do you want to use?")));
    EXPECT_EQ(Messages.Shown(), 0);
}

} // namespace
