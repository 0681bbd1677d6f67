/*
 * Measures sleep from the log: lengths and shifts between two times, the night sleep of a day, its
 * split into night sleep and naps, a running average and the hours since waking. Times come either
 * as full date-times or as hours of the day, with -1 for none, and the two forms must not be mixed
 * in one call. ChooseNightSleep picks the main episode; SleepLengthData starts from the _Retire
 * and _Middle kept in the day's statistics, so these must be set before it can give anything but
 * zeros.
 */
#include "sleep/SleepMeasures.h"

#include "core/Messages.h"
#include "core/numeric/Numeric.h"
#include "core/text/DateText.h"
#include "sleep/SleepStatistics.h"
#include "sleep/SleepUnit.h"

#include <algorithm>
#include <cmath>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The shortest candidate that counts as a night sleep of its own.
constexpr double NightCandidateHours = 1.6;

// Both arguments of one form; otherwise reported for the function named.
bool SameForm(double a, double b, const char *function)
{
    if (IsSleepDateTime(a) == IsSleepDateTime(b))
        return true;
    ErrorMsg(QStringLiteral("Wrong overload version of %1 called").arg(QLatin1String(function)));
    return false;
}

} // namespace

double GetSleepLength(double Retire, double Wake)
{
    if (Retire == -1 || Wake == -1)
        return -1;
    if (!SameForm(Retire, Wake, "GetSleepLength"))
        return 0;
    if (IsSleepDateTime(Retire)) {
        if (Wake < Retire) {
            ErrorMsg(QStringLiteral("Wake time before the retire time!") + CRLF + QStringLiteral("Wake: ")
                     + FormatDateTimeLong(Wake) + CRLF + QStringLiteral("Retire: ") + FormatDateTimeLong(Retire));
            return 0;
        }
        return (Wake - Retire) * 24;
    }
    // Hours wrap past midnight: retiring at 23 and waking at 7 gives 7 - 23 + 24 = 8.
    return Wake < Retire ? Wake - Retire + 24 : Wake - Retire;
}

double GetPhaseShift(double From, double To)
{
    if (From == -1 || To == -1)
        return -1;
    if (!SameForm(From, To, "GetPhaseShift"))
        return 0;
    if (IsSleepDateTime(From)) {
        // The shift is brought into -12 to 12, the shorter way round the clock: from 23:00 to
        // 01:00 it is 2, not -22. Date-times may lie many days apart, hence the loops; for hours
        // of the day one step is enough.
        double d = (To - From) * 24;
        while (d > 12)
            d -= 24;
        while (d < -12)
            d += 24;
        return d;
    }
    double d = To - From;
    if (d > 12)
        d -= 24;
    if (d < -12)
        d += 24;
    return d;
}

// ---- The night sleep of a day ----

double NightSleepScore(int Day, TDateTime Start, TDateTime End, TDateTime E)
{
    // L is the length and c the distance of the block's middle from E, both in hours. A block from
    // 23:00 to 07:00 ending on Day, with E at 03:00, scores (9.14 + 10 + 1.2) / 20 = 1.02; with E
    // three hours off, the 10 halves and the score is 0.77.
    const double L = (End - Start) * 24;
    const double c = std::fabs(Start + L / 2 / 24 - E) * 24;
    double dayTerm = 0;
    if (SleepDayOf(Start) == Day)
        dayTerm += 0.4;
    if (SleepDayOf(End) == Day)
        dayTerm += 0.6;
    return (8 * L / 7 + 10 * (1 - c / (c + 3)) + 2 * dayTerm) / 20;
}

void ChooseNightSleep(int Day, TDateTime &Retire, TDateTime &Wake, TDateTime &Middle, TDateTime PreviousMiddle)
{
    Retire = -1;
    Wake = -1;
    if (!SleepLog || SleepLog->WrongDay(Day))
        return;
    TMemSleepDay candidates = SleepLog->CopyBlocks(Day);
    SleepLog->AddPreviousDayBlocks(candidates, Day);
    SleepLog->AddNextDayBlocks(candidates, Day);
    SortBlocks(candidates);
    MergeCloseBlocks(candidates, ConsolidationGapForAge());
    if (candidates.empty())
        return;

    const double S = Day > SleepLog->DayOne && HasStatistics(Day - 1) ? DayStatistics(Day - 1)._Shift : 0;
    const TDateTime M = PreviousMiddle;
    const TDateTime N = SleepDayToDate(Day + 1);
    // Expects the middle one day after the previous one, moved by the shift: 03:00 on day 9 with a
    // shift of 0.5 gives 03:30 on day 10. If that falls beyond the end of Day, the previous middle
    // itself is tried, or a day is taken off it.
    TDateTime E = M + 1 + S / 24;
    if (E >= N)
        E = M < N ? M : M - 1 - S / 24;
    Middle = E;

    // h: the last candidate starting at or before E; g: the first ending at
    // or after it; long candidates first.
    const TMemSleepBlock *h = nullptr, *g = nullptr;
    // The second pass admits short blocks only for a side still empty. h and g point into
    // candidates, which must not change from here on.
    for (bool anyLength : {false, true}) {
        if (!h)
            for (const TMemSleepBlock &b : candidates)
                if (b.SleepStart <= E && (anyLength || BlockHours(b) >= NightCandidateHours))
                    h = &b;
        if (!g)
            for (const TMemSleepBlock &b : candidates)
                if (b.SleepEnd >= E && (anyLength || BlockHours(b) >= NightCandidateHours)) {
                    g = &b;
                    break;
                }
    }
    if (!h && !g)
        return;
    // Scores decide only between two different blocks, and g wins a tie.
    const TMemSleepBlock *taken = g ? g : h;
    if (h && g && h != g) {
        if (ShowDayTicks && HasStatistics(Day)) {
            DayStatistics(Day).Debug._CircadianBracketStart = h->SleepEnd;
            DayStatistics(Day).Debug._CircadianBracketEnd = g->SleepStart;
        }
        if (NightSleepScore(Day, h->SleepStart, h->SleepEnd, E) > NightSleepScore(Day, g->SleepStart, g->SleepEnd, E))
            taken = h;
    }
    Retire = taken->SleepStart;
    Wake = taken->SleepEnd;
    // Replaces the expected middle stored above with one predicted from the block taken.
    Middle = PredictSleepMiddle(S, BlockHours(*taken), PreviousMiddle, Wake, Retire);
}

// ---- Night sleep and naps ----

double NapBlockScore(double MiddleHour, double EndHour, double StartHour)
{
    // The end hour comes before the start hour in the parameters; swapping them compiles but
    // measures the wrong span.
    const double d = GetSleepLength(MiddleHour, StartHour);
    const double L = GetSleepLength(StartHour, EndHour);
    return (3 * GaussDensity(true, 10.5, 5, d) + RatioBOverSum(2.8, L)) / 4;
}

bool IsNapBlock(double MiddleHour, double EndHour, double StartHour)
{
    return NapBlockScore(MiddleHour, EndHour, StartHour) > 0.5;
}

// Closeness to Retire weighs three times as much as length. A block starting 5 hours after it
// needs more than 4 hours to pass 0.5; from 10 hours on, no length is enough.
double NightSleepBlockScore(double Length, TDateTime Start, TDateTime Retire)
{
    const double r = GetSleepLength(Retire, Start);
    return (3 * 5 / (r + 5) + Length / (Length + 4)) / 4;
}

bool IsNightSleepBlock(double Length, TDateTime Start, TDateTime Retire)
{
    return NightSleepBlockScore(Length, Start, Retire) > 0.5;
}

void SleepLengthData(int Day, double &NightSleep, double &Naps)
{
    NightSleep = 0;
    Naps = 0;
    try {
        if (!SleepLog || Day < SleepLog->DayOne || !HasStatistics(Day))
            return;
        const TDataR &stats = DayStatistics(Day);
        if (!IsSleepDateTime(stats._Retire) || !IsSleepDateTime(stats._Middle))
            return;
        TMemSleepDay blocks = SleepLog->GetNext24HourBlocks(stats._Retire);
        SortBlocks(blocks);
        MergeCloseBlocks(blocks, 1);
        const double middleHour = HourOfDay(stats._Middle);
        for (const TMemSleepBlock &block : blocks) {
            const double s = HourOfDay(block.SleepStart);
            const double e = HourOfDay(block.SleepEnd);
            const double L = GetSleepLength(s, e);
            // The two tests are independent, so nothing here forces a block into exactly one of
            // the sums.
            if (IsNapBlock(middleHour, e, s))
                Naps += L;
            if (IsNightSleepBlock(L, block.SleepStart, stats._Retire))
                NightSleep += L;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error collecting sleep length data"), &e);
    }
}

void UpdateTrailingTotalSleep(int Day, double &Trailing, double NightSleep, double Naps)
{
    try {
        double x = NightSleep + Naps;
        // A day without sleep data keeps the value passed in, or takes the previous day's when
        // that is 0 too.
        if (x == 0)
            x = Trailing;
        Trailing = x;
        if (!SleepLog || Day <= SleepLog->DayOne || !HasStatistics(Day))
            return;
        const double p = DayStatistics(Day - 1).TrailingTotalSleep;
        if (x == 0) {
            Trailing = p;
            return;
        }
        // The weight of the past grows with TheCount: at 4 it is 0.8, so an average of 8 and a new
        // 7 give 7.8. Totals outside 3 to 12 hours barely count: 20 moves 8 only to 8.012.
        const double w = std::min(1 - 1.0 / (DayStatistics(Day).TheCount + 1), 0.97);
        if (x >= 3 && x <= 12)
            Trailing = w * p + (1 - w) * x;
        else
            Trailing = 0.999 * p + 0.001 * x;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error averaging sleep lengths"), &e);
    }
}

// ---- Hours since waking ----

double HoursSinceWaking(int Day, TDateTime Time)
{
    // Walks back over the days whose waking came after Time.
    while (HasStatistics(Day)) {
        const double h = (Time - DayStatistics(Day)._Wake) * 24;
        if (h == 0)
            return 0;
        // At 02:00, a waking at 07:00 the same day gives -5, so the day before is tried and its
        // 07:00 gives 19. Day 1 has nothing before it and returns the negative value.
        if (h < 0) {
            if (Day > 1) {
                --Day;
                continue;
            }
            return h;
        }
        // A waking a day or more old suggests a later one: the next day's is tried first, then the
        // log, with h as the upper limit.
        if (h >= 24) {
            if (HasStatistics(Day + 1)) {
                const double next = (Time - DayStatistics(Day + 1)._Wake) * 24;
                if (next > 0 && next < 24)
                    return next;
            }
            double lastLength = 0;
            const TDateTime last = LastWakingBefore(Time, false, 0, lastLength);
            return std::min(h, (Time - last) * 24);
        }
        return h;
    }
    return 0;
}
