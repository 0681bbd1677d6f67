/*
 * Rebuilds an item's present memory state from its stored history and simulates future repetitions
 * from there. ShowOptimumSchedule is the entry: it stops if PresentItemState finds nothing to
 * simulate, otherwise runs one step with grade 4 and hands the state to one of the two
 * simulations. Both advance the memory through SimulateRepetitionStep, which changes the
 * difficulty by reference, so D carries over from step to step. Results go to a CSV file, an
 * information box or both.
 */
#include "memory/analysis/IntervalAdvice.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Numeric.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "database/elements/ItemInfo.h"
#include "memory/model/DifficultyEstimate.h"
#include "memory/history/HistoryCollection.h"
#include "memory/model/MemoryCategories.h"
#include "memory/MemoryReplay.h"
#include "memory/analysis/AnalysisFiles.h"
#include "platform/Rounding.h"

#include <cmath>
#include <memory>

QString NotAnItemText(int element)
{
    return QStringLiteral("This element is not an item:\r\n") + HistoryCollection().ElementDescription(element);
}

// A deleted element or one without computed states returns false silently, and only a non-item
// gets a message. On false the state may already be partly filled, so it must not be used.
bool PresentItemState(int element, TItemPresentState &state)
{
    TDatabase &db = HistoryCollection();
    TItemInfo record;
    db.GetItemInfo(element, record);
    if (record.EStatus == esDeleted)
        return false;
    if (record.EType != etItem) {
        InfoMsg(NotAnItemText(element));
        return false;
    }
    const double recordDate = db.DayNoToDate(record.LastRepetition);
    state.lastDate = recordDate;
    TRepHistory history;
    TDSRArray states;
    GetDSRData(element, history, states);
    if (!history.isEmpty()) {
        state.lastDate = history.last().RepDate;
        state.reps = history.last().Repetitions;
        state.lapses = history.last().Lapses;
        // The history's date wins while it is within 3 days of the item record's. With the record
        // at day 100, a history ending on day 102 gives 102, but one ending on day 104 gives the
        // error and 100. The repetition and lapse counts stay those of the history.
        if (std::fabs(state.lastDate - recordDate) > 3) {
            ErrorMsg(QStringLiteral("Wrong last date in repetition history"));
            state.lastDate = recordDate;
        }
    }
    state.t = db.ClockNow() - state.lastDate;
    // Must come before the stability is read, as there is no last state to take it from and R
    // divides by it.
    if (states.isEmpty())
        return false;
    state.S = GetLastStability(states);
    state.R = SafeExp(-DecayConstant * state.t / state.S);
    state.D = ItemDifficultyForS0(history);
    return true;
}

// The -1 values stand for the absent earlier estimate, and the two recall outputs are dropped. S
// and R are copies, so the caller sees changes only in D and SNew.
void SimulateRepetitionStep(int repetitions, int lapses, int grade, double t, double &D, double S, double R,
                            double &SNew)
{
    double sEstPrev = -1, increase = -1, matrixRecall = 0, expectedRecall = 0;
    ComputeRepetitionOutcomes(repetitions, lapses, grade, t, D, S, R, sEstPrev, SNew, increase, matrixRecall,
                              expectedRecall);
}

void ShowOptimumSchedule(int element, int mode)
{
    try {
        TItemPresentState state;
        if (!PresentItemState(element, state))
            return;
        double S = state.S;
        // Moves state.D on as if the item were repeated now with grade 4; the simulation chosen
        // below starts from that difficulty. A mode not listed there runs nothing.
        SimulateRepetitionStep(state.reps, state.lapses, 4, state.t, state.D, state.S, state.R, S);
        if (mode == osForgettingIndexReport)
            OptimumScheduleSimulation(true, state.S, state.D);
        else if (mode == osBestForgettingIndex)
            OptimumScheduleSimulation(false, state.S, state.D);
        else if (mode == osNextRepetition)
            NextRepetitionStability(true, state.t, state.S, state.D);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot find optimum repetition schedules"), &e);
    }
}

namespace {

QString reportPath(const char *name)
{
    return AnalysisReportsFolder() + u'/' + QString::fromLatin1(name);
}

} // namespace

// For each forgetting index p, averages repetitions and final stability over many random runs.
// Each run restarts from S0, while D is one reference carried through all runs and indices.
void OptimumScheduleSimulation(bool report, double S0, double &D)
{
    std::unique_ptr<TAnalysisReport> file;
    if (report) {
        file = std::make_unique<TAnalysisReport>(reportPath("optimum schedule.csv"));
        file->Line(QStringLiteral("Forgetting index [%], Reps, Final stability [days], Samples"));
    }
    TProgressBox box(Services().ElementWindow().DialogOwner());
    box.Show(QStringLiteral("Simulating repetition outcomes"), 99);
    QString lines;
    for (int p = report ? 1 : 4; p <= 98; ++p) {
        if (!report && p > 20)
            break;
        // More runs are made as p grows: the report uses 200 at p = 10 and 360 at p = 90. Even p =
        // 1 gives 36, so the averages never divide by zero.
        const int runs = int(report ? Round(400.0 * p / (p + 10)) : Round(200.0 * p / (p + 13)));
        const double R = (100.0 - p) / 100;
        double totalReps = 0, totalS = 0;
        for (int run = 0; run < runs; ++run) {
            double S = S0;
            // 30 years of 365 days. The repetition that crosses the end is still counted, and
            // every run has at least one.
            double days = 10950;
            int repetitions = 0;
            do {
                // Inverts the forgetting curve R = exp(-DecayConstant * t / S) to find the day on
                // which recall has fallen to R.
                double interval = double(Round(-std::log(R) * S / DecayConstant));
                ClampStability(interval);
                // An interval of 0 would take nothing off the remaining days, and the loop might
                // never end.
                if (interval < 1)
                    interval = 1;
                const double u = Random();
                const double v = Random();
                // u decides the outcome against R and v spreads the grade: above R it is 0 to 2,
                // otherwise 2 to 4. At R = 0.9, u = 0.95 with v = 0.3 gives 1, and u = 0.5 with v
                // = 0.9 gives 4.
                const int grade = int(u > R ? Round(2 * v) : Round(2 * v + 2));
                double SNew = S;
                double r = R;
                SimulateRepetitionStep(1, 0, grade, interval, D, S, r, SNew);
                S = SNew;
                days -= double(Round(interval));
                ++repetitions;
                ClampStability(S);
            } while (days >= 0);
            totalReps += repetitions;
            totalS += S;
        }
        const auto meanReps = Round(totalReps / runs);
        const double meanS = totalS / runs;
        if (report)
            file->Line(QString::number(p) + u',' + QString::number(meanReps) + u','
                       + FormatFloat(QStringLiteral("0"), meanS) + u',' + QString::number(runs));
        else if (p > 4)
            lines += QStringLiteral("FI=") + QString::number(p) + QStringLiteral("%, ") + QString::number(meanReps)
                     + QStringLiteral(" avg. reps in 30 years\r\n");
        box.ShowDone(p);
        // Cancelling keeps the indices finished so far, which are still shown or written below.
        if (box.Break())
            break;
    }
    if (report)
        file->CloseAndOpen();
    else
        InfoMsg(lines);
}

void NextRepetitionStability(bool report, double t0, double S, double &D)
{
    std::unique_ptr<TAnalysisReport> file;
    if (report) {
        file = std::make_unique<TAnalysisReport>(reportPath("stability increase.csv"));
        file->Line(QStringLiteral("Days, Date, R, New S, SInc, E(S), E(SInc)"));
    }
    // S = 10 gives 300 days to try; from S = 365 on, the limit of 30 years applies.
    const int days = int(std::min<int64_t>(Round(30 * S), 10950));
    TProgressBox box(Services().ElementWindow().DialogOwner());
    box.Show(QStringLiteral("Simulating repetition outcomes"), days);
    const double today = double(Round(HistoryCollection().ClockNow()));
    const auto dateOf = [&](int day) { return FormatDateTime(QStringLiteral("mmm dd yyyy"), today + day); };
    double best = 0;
    int bestDay = 0;
    for (int i = 1; i <= days; ++i) {
        // Day i counts from now, so the time already elapsed is added: t0 = 5 and i = 3 test
        // recall 8 days after the last repetition. Each day is an alternative from the same S, not
        // a sequence.
        const double R = std::exp(-DecayConstant * (i + t0) / S);
        double SNew = S;
        SimulateRepetitionStep(1, 0, 4, i + t0, D, S, R, SNew);
        const double sInc = SNew / S;
        // Weighs the new stability by the chance of recall, counting a failure as 0. With S = 10,
        // R = 0.9 and SNew = 20 the increase is 2, but the expected one is 18 / 10 = 1.8.
        const double expectedS = R * SNew;
        const double expectedSInc = expectedS / S;
        // The strict comparison keeps the earliest day when several tie.
        if (expectedSInc > best) {
            best = expectedSInc;
            bestDay = i;
        }
        if (file)
            file->Line(QString::number(i) + u',' + dateOf(i) + u',' + FormatFloat(QStringLiteral("0.###"), R) + u','
                       + FormatFloat(QStringLiteral("0.#"), SNew) + u',' + FormatFloat(QStringLiteral("0.####"), sInc)
                       + u',' + FormatFloat(QStringLiteral("0.#"), expectedS) + u','
                       + FormatFloat(QStringLiteral("0.####"), expectedSInc));
        box.ShowDone(i);
        if (box.Break())
            break;
    }
    // The interval is measured from the last repetition and so includes t0, while the date counts
    // from today. The percentage is relative to the current stability: 1.8 shows as 180%, and 100%
    // would mean no change.
    InfoMsg(QStringLiteral("Maximum expected increase in stability:\r\nInterval: ")
            + QString::number(bestDay + Round(t0)) + QStringLiteral("\r\nDate: ") + dateOf(bestDay)
            + QStringLiteral("\r\nCurrent stability: ") + FormatFloat(QStringLiteral("0.##"), S)
            + QStringLiteral("\r\nExpected stability: ") + FormatFloat(QStringLiteral("0.##"), S * best)
            + QStringLiteral("\r\nExpected stability increase: ") + FormatFloat(QStringLiteral("0.##"), 100 * best)
            + u'%');
    if (file)
        file->CloseAndOpen();
}
