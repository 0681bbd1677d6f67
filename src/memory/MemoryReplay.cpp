/*
 * Walks an item's repetition history and carries difficulty D, stability S and the last stability
 * estimate sEstPrev from record to record. ComputeDSRHistory takes a start stability from
 * ComputeBestS0, then hands graded records with time elapsed to ComputeRepetitionOutcomes, which
 * moves D and sEstPrev on and gives the next S. The model from MemoryModel() is shared state: the
 * step reads it, and the replay registers recall counts and stability increases in it only while
 * its registering flag is on. replayElement reads, completes and, if asked, trims the history
 * before that walk.
 */
#include "memory/MemoryReplay.h"

#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/numeric/Numeric.h"
#include "core/Services.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "memory/model/DifficultyEstimate.h"
#include "memory/model/EstimateLog.h"
#include "memory/history/HistoryCollection.h"
#include "memory/model/MemoryFormulas.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/MemoryServices.h"
#include "memory/model/Retention.h"
#include "memory/SchedulerMetrics.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

QString description(int element)
{
    return Services().Collection().ElementDescription(element);
}

// The ease factor of the reference scheduler after a grade.
double nextEFactor(double eFactor, int grade)
{
    // Grade 5 gives q = 0 and adds 0.1, grade 4 leaves the factor as it is (0.1 - 1 * 0.10), and
    // grade 3 lowers it by 0.14 (0.1 - 2 * 0.12).
    const int q = 5 - grade;
    return eFactor + 0.1 - q * (0.08 + 0.02 * q);
}

} // namespace

// ---- The replay ----

double ComputeDSRHistory(const TRepHistory &history, TDSRArray &states)
{
    states.clear();
    double metricSum = 0;
    int graded = 0;
    // Captures by reference and stands outside the try block, so the failure path can still return
    // the mean of the records graded before the exception.
    const auto mean = [&] { return graded > 0 ? metricSum / graded : NoRepMetric; };
    try {
        if (history.isEmpty())
            return NoRepMetric;
        TMemoryModel &model = MemoryModel();
        const bool recomputing = model.RecomputeAllRepetitions;
        const bool lastOnly = MemoryServices().RegisterLastRepetitionOnly;
        // A full recomputation registers from the first record on. Otherwise the flag stays off
        // until the last record may switch it on.
        bool registering = recomputing;
        bool complete = true;
        // The states are still empty here, so a history that starts in the middle returns none.
        // The message appears only while the collection is recovering.
        if (history.first().Repetitions != 1) {
            if (Services().Collection().Recovering())
                ErrorMsg(QStringLiteral("Incomplete repetition history!\r\n") + description(history.first().ElNo));
            return NoRepMetric;
        }
        double D = DefaultDifficulty;
        const double S0 = ComputeBestS0(history);
        double S = S0;
        const qsizetype n = history.size();
        // Sized once before the loop, so references to states[i] and states[i - 1] stay valid
        // throughout. If a record throws, the states after it keep their default values.
        states.resize(n);
        // A value not above 0 means that there is no earlier estimate, and the step then measures
        // no increase.
        double sEstPrev = -1;
        int prevReps = 0, prevLapses = 0;
        int stabilityCategory = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const TRepHistRecord &record = history[i];
            TDSRRecord &state = states[i];
            // Never set back to true, so one guessed record marks its own state and all later
            // ones.
            if (record.RecType == repGuess)
                complete = false;
            ClampStability(S);
            // Kept before the branches below overwrite it: the stability category left by an
            // earlier record, or 0 when none has set one.
            const int sPrev = stabilityCategory;
            // The gap comes from the two dates and not from the record's LastInterval. A negative
            // gap becomes 0 and so takes the same path as two records at the same time.
            double t = i == 0 ? 0 : record.RepDate - history[i - 1].RepDate;
            if (t < 0)
                t = 0;
            state.Reps = record.Repetitions;
            state.Lapses = record.Lapses;
            state.Date = record.RepDate;
            state.IsComplete = complete;
            state.RepMetric = -1;
            if (IsRepetitionRestart(prevReps, prevLapses, record.Repetitions, record.Grade, record.Lapses)) {
                // Learned anew: the history starts again, the difficulty goes on.
                state.Reps = 1;
                state.Lapses = 0;
                state.Int = 0;
                state.S = S0;
                state.R = -1;
                state.Grade = gradeMemorized;
                state._DSRDiff = DefaultDifficulty;
                state.EFactor = 2.5;
                S = S0;
                // With the estimate dropped, a graded step that follows directly gives increase =
                // -1, so no stability increase is measured across the restart.
                sEstPrev = -1;
            } else if (t == 0) {
                state.Int = 0;
                state.S = S;
                state.R = -1;
                state.Grade = record.Grade;
                state._DSRDiff = D;
                state.EFactor = 2.5;
                // The current stability stands in for an estimate, so the next graded repetition
                // has something to measure its increase against.
                sEstPrev = S;
                stabilityCategory = StabilityCategory(S);
            } else {
                // The first record has t = 0 and cannot get here, so states[i - 1] exists.
                TDSRRecord &previous = states[i - 1];
                if (recomputing)
                    UpdateReferenceIntervals(record.Repetitions, previous.EFactor, previous.Int, t);
                // R is the recall predicted from the stability before this repetition. It must be
                // computed before the step replaces S.
                double R = RetrievabilityAfter(t, S);
                ClampRetrievability(R);
                const int r = RetrievabilityCategory(R);
                const int s = StabilityCategory(S);
                const int d = DifficultyCategory(D);
                stabilityCategory = s;
                const int lapsesCategory = ClampCategory(record.Lapses);
                const int dayCategory = DayScaleCategory(Round(t));
                // Past the first record a memorized code with time elapsed counts as a passing
                // grade 3.
                const int grade = record.Grade == gradeMemorized ? 3 : record.Grade;
                state.Int = t;
                if (!(GradeProperties(grade) & gpGraded)) {
                    // Stops the registering of recall counts, increases and the final difficulty
                    // for the rest of the history, unless the last-only setting turns it on again
                    // at a graded last record. D and S pass through this record unchanged.
                    registering = false;
                    sEstPrev = S;
                    state.S = -1;
                    state.R = -1;
                    state._DSRDiff = D;
                    // The code the record counts under without a grade.
                    state.Grade = int8_t(RepetitionGradeCode(gradeNone, record.Repetitions, record.Lapses));
                    state.EFactor = previous.EFactor;
                } else {
                    const double metric = RepMetricOf(grade, R);
                    metricSum += metric;
                    ++graded;
                    if (lastOnly && !registering && i == n - 1)
                        registering = true;
                    // Runs before the step, so d, s and r are the categories the item had when the
                    // grade was given.
                    if (registering)
                        model.RegisterRecallCounts(grade, d, s, r, dayCategory, lapsesCategory, record.Lapses, prevReps,
                                                   prevLapses);
                    // These start values cover a failed step: ComputeRepetitionOutcomes reports
                    // the failure and leaves its outputs alone, so S stays as it was and increase
                    // = -1 registers nothing.
                    double SNew = S, increase = -1, matrixRecall = 0, expectedRecall = 0;
                    if (EstimateLogOpen())
                        SetEstimateRecord(record.ElNo, record.RepDate);
                    ComputeRepetitionOutcomes(record.Repetitions, record.Lapses, grade, t, D, S, R, sEstPrev, SNew,
                                              increase, matrixRecall, expectedRecall);
                    // Taken after the step, which has already moved D on.
                    const int dNew = DifficultyCategory(D);
                    S = SNew;
                    // The increase runs from the previous estimate to this one, so it is filed
                    // under the stability category of the earlier record, sPrev, with the new
                    // difficulty and the present retrievability.
                    if (sPrev > 0 && registering && increase > 0)
                        model.RegisterSIncMeasurement(dNew, sPrev, r, increase);
                    if (recomputing)
                        AccumulateSchedulerMetrics(grade, expectedRecall);
                    state.S = SNew;
                    state.R = R;
                    state._DSRDiff = D;
                    state.Grade = int8_t(grade);
                    state.RepMetric = metric;
                    // Chained from the previous state. Ungraded records copy the factor on, so the
                    // chain survives them.
                    state.EFactor = nextEFactor(previous.EFactor, grade);
                }
            }
            // Updated in all branches, because the restart test compares each record with the
            // counts of the one before it.
            prevReps = record.Repetitions;
            prevLapses = record.Lapses;
        }
        // A last record without a grade has switched the flag off, so such a history adds no final
        // difficulty.
        if (registering)
            model.CountDifficulty(DifficultyCategory(D));
        return mean();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update memory stability data for:\r\n")
                        + (history.isEmpty() ? QStringLiteral("Empty repetition history")
                                             : description(history.first().ElNo)),
                    &e);
        return mean();
    }
}

namespace {

// A null day means the whole history. The states are cleared before anything can fail, so an error
// while reading leaves none from an earlier call.
void replayElement(int element, TRepHistory &history, TDSRArray &states, const int *day)
{
    states.clear();
    try {
        TDatabase &db = HistoryCollection();
        TItemInfo record;
        db.GetItemInfo(element, record);
        // Lives to the end of the try block and so spans reading, completing, trimming and
        // replaying.
        THistoryFileScope historyFile;
        TMemoryServices &services = MemoryServices();
        services.GetRepetitionHistory(element, history);
        services.CompleteGapsInRepetitionHistory(history, record.EType != etItem);
        // Trimming follows the completion of gaps, so the gaps are filled with the later records
        // still present.
        if (day)
            TrimRepetitionHistory(history, db.DayNoToDate(*day));
        if (record.EType == etItem && record.EStatus == esMemorized)
            ComputeDSRHistory(history, states);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get DSR data for ") + description(element), &e);
    }
}

} // namespace

void GetDSRData(int element, TRepHistory &history, TDSRArray &states)
{
    replayElement(element, history, states, nullptr);
}

void GetDSRDataUpToDay(int element, int day, TRepHistory &history, TDSRArray &states)
{
    // The day goes down as a pointer, so day 0 is still a real cut and not taken for "no cut".
    replayElement(element, history, states, &day);
}

double GetLastDifficulty(const TDSRArray &states)
{
    return states.isEmpty() ? -1 : states.last()._DSRDiff;
}

double GetLastStability(const TDSRArray &states)
{
    // Records without a grade carry no stability; the replay carries the last
    // one past them.
    for (qsizetype i = states.size() - 1; i >= 0; --i)
        if (states[i].S != -1)
            return states[i].S;
    return -1;
}

// ---- One step ----

void ComputeRepetitionOutcomes(int repetitions, int lapses, int grade, double t, double &D, double S, double R,
                               double &sEstPrev, double &SNew, double &sIncMeasured, double &matrixRecall,
                               double &expectedRecall)
{
    try {
        const TMemoryModel &model = MemoryModel();
        const int r = RetrievabilityCategory(R);
        const int s = StabilityCategory(S);
        const int d = DifficultyCategory(D);
        TRecallLine line;
        model.FitRecallLine(d, s, line);
        // The fitted line is linear in the logarithm of recall. With slope 1 and intercept -1, R =
        // 0.9 gives exp(-0.1), about 0.905.
        double recall = SafeExp(line.Slope * R + line.Intercept);
        ClampRetrievability(recall);
        // The case count goes in along with both predictions, the formula's R and the fitted
        // recall. The difficulty update and the stability Sr both build on the blend.
        const double E = BlendExpectedRecall(line.Cases, R, recall);
        const double dNew = UpdateDifficulty(grade, repetitions, lapses, D, E);
        const int dNewCategory = DifficultyCategory(dNew);
        // Recall certain at the interval (E = 1: no time has passed) implies
        // no stability of its own.
        double Sr = std::log(E) < 0 ? StabilityFromRecall(E, t) : S;
        ClampStability(Sr);
        const double sEst = EstimateStabilityAtRepetition(line.Cases, grade, t, Sr, S);
        double increase = -1;
        if (sEstPrev > 0) {
            // With an earlier estimate of 10 days and a present one of 25 the measured increase is
            // 2.5, before clamping for the grade.
            increase = sEst / sEstPrev;
            ClampMeasuredSInc(increase, grade);
        }
        double sNew;
        if (IsPassingGrade(grade) || grade == gradeNone) {
            // The cell mixes the updated difficulty category with the stability and retrievability
            // categories from before the repetition. Cases and matrix value must come from the
            // same cell.
            const int cell = MatrixIndex(dNewCategory, s, r);
            sNew = StabilityAfterRecall(model.SIncCases[cell], sEst, t, model.SIncMatrix[cell],
                                        TheoreticalSInc(dNew, S, R));
        } else {
            // After a failing grade the new stability comes from the lapse count and R alone. The
            // measured increase is dropped, so the caller registers none.
            sNew = model.PostLapseStability(lapses, R);
            increase = -1;
        }
        ClampStability(sNew);
        if (EstimateLogOpen())
            WriteEstimateLine(grade, R, recall, E, sEstPrev, S, Sr, sEst, increase, sNew);
        // All outputs are written together at the end, after the calls that can throw. An earlier
        // write would leave D and sEstPrev half moved on after a failure.
        sEstPrev = sEst;
        D = dNew;
        SNew = sNew;
        sIncMeasured = increase;
        matrixRecall = recall;
        expectedRecall = E;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute repetition outcomes"), &e);
    }
}

// ---- The start stability ----

double S0Deviation(const TRepHistory &history, double D, double s0)
{
    double S = s0;
    double sum = 0;
    int counted = 0;
    for (const TRepHistRecord &record : history) {
        // Records without an interval hold no prediction to test and do not change S.
        if (record.LastInterval == 0)
            continue;
        ClampStability(S);
        const double R = RetrievabilityAfter(record.LastInterval, S);
        if (!(GradeProperties(record.Grade) & gpGraded))
            break;
        const double metric = RepMetricOf(record.Grade, R);
        // Squaring weighs large misses more: metrics of 0.3 and 0.4 give the root of 0.25 / 2,
        // about 0.354.
        sum += metric * metric;
        ++counted;
        // A lapse starts again from the candidate s0, so each relearning in the history also tests
        // that candidate. D stays fixed during the walk.
        if (IsFailingGrade(record.Grade))
            S = s0;
        else
            S *= TheoreticalSInc(D, S, R);
    }
    return counted > 0 ? std::sqrt(sum / counted) : 0;
}

double SearchBestS0(const TRepHistory &history, bool climb, double D)
{
    double s = DefaultStartStability;
    // The deviation at a stability once reached is the one measured there.
    double a = S0Deviation(history, D, s);
    for (;;) {
        // The lower neighbour is tried first and the upper one only when the lower is no better.
        // Only a strictly smaller deviation is accepted, so the search cannot circle between equal
        // values; a history with nothing to measure gives 0 everywhere and keeps the default.
        const double below = 0.99 * s;
        const double b = S0Deviation(history, D, below);
        if (b < a) {
            s = below;
            a = b;
        } else {
            const double above = 1.01 * s;
            const double c = S0Deviation(history, D, above);
            if (!(c < a))
                break;
            s = above;
            a = c;
            if (!climb)
                break;
        }
        // Tested after the step is taken, so a step from 0.704 to about 0.697 still counts and
        // then ends the search.
        if (s < 0.7 || s > 100)
            break;
    }
    return s;
}

double ComputeBestS0(const TRepHistory &history)
{
    // Declared outside the try block, so a failure returns the value reached so far, at first the
    // default.
    double S0 = DefaultStartStability;
    try {
        if (history.isEmpty())
            return S0;
        if (history.first().Repetitions != 1) {
            // This value stands only if the second grade is neither passing nor failing, since the
            // other paths below replace it.
            S0 = history.first().LastInterval;
            ErrorMsg(QStringLiteral("Records missing from repetition history"));
        }
        if (history.size() < 2)
            return S0 = MemoryModel().OptimumFirstInterval();
        const double D = ItemDifficultyForS0(history);
        const int grade = history[1].Grade;
        if (IsPassingGrade(grade)) {
            // The weight of the search grows with the history: 2 records give 2 / 8 = 0.25, and 6
            // give 6 / 12 = 0.5.
            const double w = double(history.size()) / (history.size() + 6);
            S0 = w * SearchBestS0(history, true, D) + (1 - w) * DefaultStartStability;
        } else if (IsFailingGrade(grade)) {
            S0 = std::min(SearchBestS0(history, false, D), DefaultStartStability);
        }
        return S0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute best S0"), &e);
        return S0;
    }
}

double NewStabilityForInterval(double &R, double D, double S, TDateTime fromDate, TDateTime toDate)
{
    try {
        if (S <= 0)
            return -1;
        const double t = toDate - fromDate;
        // Also catches a toDate before fromDate. 0.1 day is 2.4 hours. R is not written on this
        // path or for S <= 0.
        if (t < 0.1) {
            ErrorMsgDataLoss(QStringLiteral("Wrong interval: ") + FormatFloat(QStringLiteral("0.###"), t)
                             + QStringLiteral(" days"));
            return -1;
        }
        R = RetrievabilityAfter(t, S);
        return S * TheoreticalSInc(D, S, R);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute new memory stability"), &e);
        return -1;
    }
}

// ---- The services the collection calls ----

void TMemoryModelServices::GetDSRData(int element, TRepHistory &history, TDSRArray &states)
{
    ::GetDSRData(element, history, states);
}

void TMemoryModelServices::GetDSRDataUpToDay(int element, int day, TRepHistory &history, TDSRArray &states)
{
    ::GetDSRDataUpToDay(element, day, history, states);
}

// The mean prediction error that the free function returns is dropped here; callers of the service
// get the states only.
void TMemoryModelServices::ComputeDSRHistory(const TRepHistory &records, TDSRArray &states)
{
    ::ComputeDSRHistory(records, states);
}
