/*
 * Turns one graded repetition into a whole number of days and the U-Factor that goes with it. The
 * figures travel in one TItemOptimizationData: the item's replayed state gives a fractional
 * interval, which is rounded, and the U-Factor step then reads the rounded value and may raise it.
 * ConfirmDivergentInterval belongs after ComputeNewInterval, because it compares OI17 with the
 * older interval and works the U-Factor out again from whatever was picked. SkipIntervalQuestion
 * is a one-shot switch that carries over from one call to the next.
 */
#include "memory/model/NewInterval.h"

#include "core/dialogs/ChoiceDialogs.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/dialogs/MsgDlg.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "memory/history/HistoryCollection.h"
#include "memory/model/MemoryFormulas.h"
#include "memory/model/MemoryMatrices.h"
#include "memory/MemoryServices.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

bool SkipIntervalQuestion = false;

namespace {

// Serves both as the question shown and as the text from which the help address is built, so a
// change here changes both.
const QString IntervalQuestion = QStringLiteral("Which interval do you want to use?");

int32_t roundedDays(double days)
{
    // NaN compares false with both limits, so it has to be refused by isfinite.
    // MassedPresentationCorrection and AskIntervalChoice catch the ERangeError themselves;
    // ComputeNewInterval and ConfirmDivergentInterval let it pass to their caller.
    if (!std::isfinite(days) || days < INT32_MIN || days > INT32_MAX)
        throw ERangeError(QStringLiteral("Interval out of range: %1").arg(days));
    const int64_t n = Round(days);
    if (n < INT32_MIN || n > INT32_MAX)
        throw ERangeError(QStringLiteral("Interval out of range: %1").arg(days));
    return int32_t(n);
}

TDateTime clockNow()
{
    // The database's clock comes first, so that elapsed time is measured on the same clock as the
    // collection; Now() stands in when there is no database object.
    const TDatabase *db = Database();
    return db ? db->ClockNow() : Now();
}

} // namespace

double RandomizeInterval(double interval, double u, double v)
{
    // For u between 0 and 1 the power pulls p towards 0, so most results stay near the interval.
    // At 100 days, u = 0.5 gives p = 0.33 and either 89.6 or 114.3 days; u = 1 gives the extremes,
    // 68.5 and 143.4.
    const double p = std::pow(u, 1.6);
    if (v > 0.5)
        return interval - interval * 0.76 * std::pow(interval, -0.191) * p;
    return interval + interval * 3 * std::pow(interval, -0.42) * p;
}

double RandomizeInterval(double interval)
{
    // The draws are separate statements because C++ leaves the order in which arguments are
    // evaluated open; drawn inside the call, u and v could swap.
    const double u = Random();
    const double v = Random();
    return RandomizeInterval(interval, u, v);
}

double CurrentAlgorithmInterval(int element, TDSRArray &states, int grade, double &expR, double &usualR,
                                double &predictedR, double &difficulty)
{
    // The result is assigned again only in the last step, so a deleted element, a non-item and a
    // failure at any point before it all give 1 day.
    double result = 1.0;
    expR = usualR = predictedR = difficulty = -1;
    try {
        TItemInfo record;
        HistoryCollection().GetItemInfo(element, record);
        if (record.EStatus == esDeleted || record.EType != etItem)
            return result;
        expR = 0;
        if (states.isEmpty()) {
            TRepHistory history;
            MemoryServices().GetDSRData(element, history, states);
        }
        double base;
        if (!states.isEmpty()) {
            // A last repetition after now (a clock set back) counts as now.
            const double t = std::max(0.0, clockNow() - states.last().Date);
            const double S = GetLastStability(states);
            expR = RetrievabilityAfter(t, S);
            difficulty = GetLastDifficulty(states);
            // The two recall figures go through locals that start at -1 and are copied out after
            // the call; if it throws, usualR and predictedR still read -1.
            double sEstPrev = -1, SNew = S, increase = -1, matrixRecall = usualR, expectedRecall = predictedR;
            ComputeRepetitionOutcomes(record.Repetitions, record.Lapses, grade, t, difficulty, S, expR, sEstPrev,
                                      SNew, increase, matrixRecall, expectedRecall);
            usualR = matrixRecall;
            predictedR = expectedRecall;
            base = SNew;
        } else {
            base = MemoryModel().OptimumFirstInterval();
        }
        // The floor comes after the randomizing, which can take a short interval below a day: 1
        // day at p = 1 would shrink to 0.24.
        result = std::max(RandomizeInterval(base), 1.0);
        return result;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute new interval"), &e);
        return result;
    }
}

void MassedPresentationCorrection(double &uFactor, int32_t &newInterval, int32_t &usedInterval)
{
    try {
        // Needs a used interval of at least 1, which ComputeUFactor ensures first. With 10 days
        // used, b is 1.35: a new interval of 12 (factor 1.2) becomes Round(13.5 + 0.5) = 14 and
        // the factor 1.4.
        const double u = usedInterval;
        if (u > 1460)
            return;
        double b = u < 70 ? 1.7 * std::pow(u, -0.1) : 1.1;
        if (b < 1.1)
            b = 1.1;
        if (uFactor >= b)
            return;
        // The added 0.5 keeps the rounded interval from falling below b u, so the factor derived
        // from it is at least b and a second pass changes nothing.
        newInterval = roundedDays(b * u + 0.5);
        uFactor = newInterval / u;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error correcting for massed presentation"), &e);
    }
}

double ComputeUFactor(TItemOptimizationData &data)
{
    double uFactor = 1;
    try {
        if (data.NewRepetitions == 1) {
            uFactor = data.NewInterval;
        } else {
            if (data.UsedInterval < 1) {
                ErrorMsgHelp(QStringLiteral("UsedInterval<1 when computing U-Factor"),
                             QStringLiteral("UsedInterval is less than 1 in GetRepetitionData"));
                data.UsedInterval = 1;
            }
            uFactor = double(data.NewInterval) / data.UsedInterval;
            MassedPresentationCorrection(uFactor, data.NewInterval, data.UsedInterval);
        }
        // Matters where the correction does not apply: 1500 days after 2000 used give 0.75, which
        // is returned as 1 while NewInterval stays 1500.
        if (uFactor < 1)
            uFactor = 1;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing U-Factor"), &e);
    }
    return uFactor;
}

void ComputeNewInterval(TItemOptimizationData &data)
{
    TDSRArray states;
    // states is empty here, so an item's history is replayed on each call.
    data.OI17 = CurrentAlgorithmInterval(data.ElementNo, states, data.TheGrade, data.ExpR, data.UsualR,
                                         data.PredictedR, data._ItemDifficulty);
    data.NI17 = data.OI17;
    // The rounded interval must be in place before ComputeUFactor, which divides it by
    // UsedInterval and may raise it. NI17 keeps the fractional value, so the two can differ by
    // more than rounding.
    data.NewInterval = roundedDays(data.NI17);
    data.NewUFactor = ComputeUFactor(data);
    if (data.NewInterval < 1)
        data.NewInterval = 1;
}

bool AskIntervalChoice(int olderInterval, int currentInterval, int oldInterval, int usedInterval,
                       int32_t &newInterval)
{
    try {
        // The switch is cleared as it is used, so it silences one question and the next one is
        // asked again.
        if (SkipIntervalQuestion) {
            SkipIntervalQuestion = false;
            return false;
        }
        const QStringList keys = {QStringLiteral("N"), QStringLiteral("O"), QStringLiteral("D"), QStringLiteral("M"),
                                  QStringLiteral("R"), QStringLiteral("H"), QStringLiteral("C")};
        // Added in 64 bits, so an interval at the 32-bit maximum does not overflow here; choosing
        // it then fails in roundedDays, which is reported and leaves newInterval as it was.
        const int64_t minimum = int64_t(oldInterval) + 1;
        const int64_t nonRegressive = int64_t(usedInterval) + 1;
        // The captions stand in the order of keys; a choice added to one list needs its place in
        // the other.
        const QStringList captions = {
            QStringLiteral("Quorvalen 18 suggests: ") + FormatInterval(newInterval),
            QStringLiteral("Quorvalen 15 would use: ") + FormatInterval(olderInterval),
            QStringLiteral("DSR model suggests: ") + FormatInterval(currentInterval),
            QStringLiteral("Minimum interval: ") + FormatInterval(double(minimum)),
            QStringLiteral("Minimum non-regressive interval: ") + FormatInterval(double(nonRegressive)),
            QStringLiteral("Help me understand the above!"),
            QStringLiteral("Cancel"),
        };
        // Only H goes round again. N, C and an unknown answer all end in false with newInterval
        // untouched.
        for (;;) {
            QString answer;
            ShowChoices(IntervalQuestion, keys, answer, captions);
            if (answer == u"H") {
                OpenURL(ErrorHelpURL(IntervalQuestion));
                continue;
            }
            if (answer == u"O")
                newInterval = olderInterval;
            else if (answer == u"D")
                newInterval = currentInterval;
            else if (answer == u"M")
                newInterval = roundedDays(double(minimum));
            else if (answer == u"R")
                newInterval = roundedDays(double(nonRegressive));
            else
                return false;
            return true;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error chosing the interval"), &e);
        return false;
    }
}

void ConfirmDivergentInterval(TItemOptimizationData &data)
{
    if (!IsPassingGrade(data.TheGrade))
        return;
    const double d = std::max(data.OI17, 1.0);
    const double o = data.OI16;
    // The older algorithm's interval is not there to compare with.
    if (o < 1)
        return;
    // The larger interval over the smaller, as a percentage above it, so the direction does not
    // matter: 20 against 30 days gives 50 either way, which is over the limit of 40.
    const double e = o < d ? d / o * 100 - 100 : o / d * 100 - 100;
    // Without a scheduled interval the factor is 1 and cannot raise the question by itself.
    const double f = data.OldInterval > 0 ? d / data.OldInterval : 1;
    if (d > IntervalQuestionMinDays && (e > IntervalQuestionPercent || f > IntervalQuestionFactor)) {
        AskIntervalChoice(data.OI16, roundedDays(d), data.OldInterval, data.UsedInterval, data.NewInterval);
        // Runs whatever the answer was. A chosen interval goes through the massed presentation
        // correction too, so NewInterval may end above the choice.
        data.NewUFactor = ComputeUFactor(data);
    }
}

void GetOutcomeIntervals(int element, int grade, int &oi16, double &oi17)
{
    // Without an open database both results are what InitOptimizationData put into the record.
    TItemOptimizationData data;
    InitOptimizationData(element, data);
    if (TDatabase *db = Database(); db && db->Opened())
        db->AlgorithmOutcomes(element, grade, data);
    oi16 = data.OI16;
    oi17 = data.OI17;
}

// ---- The service the collection calls ----

void TMemoryModelServices::ComputeNewInterval(TItemOptimizationData &data)
{
    ::ComputeNewInterval(data);
}
