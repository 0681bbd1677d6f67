#pragma once
// Mercy rescheduling: overdue repetitions (and, when asked, those due up to
// the end of a longer collecting period) are spread evenly over a period from
// today. The user gives the elements per day or the period; the other follows
// from the workload of each day. The elements are ordered by the mercy
// criteria (or reversed, kept, shuffled) and then given their days in order.
#include <QString>
#include <cstdint>
#include <functional>

class TQueue;

enum TMercyVariant : uint8_t { mmOutstanding, mmSubset };

// Which value drives the computation.
enum TMercyDriver : uint8_t { mdElementsPerDay, mdReschedulingPeriod, mdCollectingPeriod };

// Walks longer than this are cut to it.
inline constexpr int MercyLongestPeriod = 1825;

// The values of the window (kept between openings) and their computation.
struct TMercyPlan {
    TMercyDriver Driver = mdReschedulingPeriod;
    int32_t N = 0;      // elements per day
    uint16_t R = 1;     // rescheduling period in days
    uint16_t G = 1;     // collecting period in days
    int32_t A = 0;      // elements to reschedule
    bool F = false;     // future repetitions are spread too

    // What the computation reads: the variant (with the subset's size),
    // today, the oldest day holding scheduled repetitions, the workload of a
    // day (negative counts 0), and a day as a date text in a format.
    TMercyVariant Variant = mmOutstanding;
    int32_t SubsetSize = 0;
    int Today = 1;
    int D0 = 1;
    std::function<int(int day)> Workload;
    std::function<QString(int day, const QString &format)> DateText;

    // Computes the values that follow from the driving one; a walk beyond
    // the longest period shows the "Too long schedule" information and
    // computes from that period.
    void Compute();
    // N from R (and G).
    void ComputeFromPeriod();
    // Reads the edits' texts into the values; changed says which were edited
    // since entered (the last edited one drives).
    void ReadEdits(const QString &perDay, bool perDayChanged, const QString &period, bool periodChanged,
                   const QString &collecting, bool collectingChanged);
    // The line of the memo.
    QString Summary() const;

private:
    int day(int d) const;
    // The walks from N; false when they ran beyond the longest period.
    bool PlainWalk();
    bool FutureWalk();
    void TooLong(const QString &format);
};

// The window's values, kept between openings.
TMercyPlan &MercyPlan();

// Reschedules the first A collected elements over R days from today by the
// collection's mercy mode; the number rescheduled. The subset variant takes
// subset, the outstanding variant the elements scheduled from D0 to
// today + G - 1, items first.
int RunMercyRescheduling(TMercyPlan &plan, TQueue *subset);
// A plan over the open collection (today, D0, its workload and dates).
void BindMercyPlan(TMercyPlan &plan, TMercyVariant variant, TQueue *subset);
