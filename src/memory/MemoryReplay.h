#pragma once
// An item's memory state is never stored: it is recomputed by replaying the
// item's repetition history through the memory model, one state per history
// record. The last state gives the item's present difficulty and stability.
//
// The replay is also the only place where the memory matrices learn: while
// the model's RecomputeAllRepetitions is set every graded repetition counts in
// the recall matrices, the forgetting curves and the stability-increase matrix;
// while the services' RegisterLastRepetitionOnly is set only the last record of
// the history does (the commit of a repetition). With neither set a replay
// changes no matrix.
#include "memory/history/RepetitionHistory.h"
#include "platform/DateTime.h"

#include <QList>
#include <cstdint>

// The memory state after one history record.
struct TDSRRecord {
    uint16_t Reps = 0;   // repetition count of the record
    uint16_t Lapses = 0; // lapse count of the record
    TDateTime Date = 0;  // the record's repetition date and time
    double Int = 0;      // days since the previous record (0 for the first and for negative gaps)
    double _DSRDiff = 0; // difficulty 0..1 after the record
    double S = 0;        // stability in days after the record; -1 when the record carries no grade
    double R = 0;        // retrievability at the repetition; -1 when not computed
    double EFactor = 0;  // ease factor of the reference scheduler carried along the history
    double RepMetric = 0; // prediction error (RepMetricOf); -1 when the record carries no grade
    int8_t Grade = 0;    // the grade code used for the record
    bool IsComplete = true; // false from the first guessed record of the history on
};
using TDSRArray = QList<TDSRRecord>;

// The mean prediction error of a history without graded repetitions.
inline constexpr double NoRepMetric = 1000;

// Replays a history into states; returns the mean RepMetric of its graded
// repetitions (NoRepMetric without any). A history whose first record is not a
// first repetition gives no states (reported while a repair runs). A failure is
// reported as "Cannot update memory stability data for:" and the element.
double ComputeDSRHistory(const TRepHistory &history, TDSRArray &states);

// The element's history (read, completed) and, for a memorized item, its
// replay; states stay empty for any other element. A failure is reported as
// "Cannot get DSR data for " and the element.
void GetDSRData(int element, TRepHistory &history, TDSRArray &states);
// The same with the history cut after the records of days before Day.
void GetDSRDataUpToDay(int element, int day, TRepHistory &history, TDSRArray &states);

// Difficulty of the last state, -1 without states.
double GetLastDifficulty(const TDSRArray &states);
// Stability of the last state that has one (records without a grade carry
// -1), -1 when none has.
double GetLastStability(const TDSRArray &states);

// One step of the model: a repetition with the record's counts, grade and
// interval t at difficulty D, stability S and retrievability R, sEstPrev being
// the stability estimated at the previous graded repetition (-1 for none).
// Gives the new stability, the measured stability increase (-1 when there is
// none), the recall the matrices expect and the expected recall; D and
// sEstPrev move on. A failure is reported as "Cannot compute repetition
// outcomes" and changes no output.
void ComputeRepetitionOutcomes(int repetitions, int lapses, int grade, double t, double &D, double S, double R,
                               double &sEstPrev, double &SNew, double &sIncMeasured, double &matrixRecall,
                               double &expectedRecall);

// The start stability of a history: the first forgetting curve's interval for
// a history of one record; otherwise searched to fit the history's recalls at
// the difficulty estimated for it, a passing second grade blending the search
// with the default start stability, a failing one taking the smaller of the
// two. A failure is reported as "Cannot compute best S0".
double ComputeBestS0(const TRepHistory &history);
// The start stability from the default that predicts the history best,
// stepping by 1% within 0.7..100 days; without climb an upward step ends the
// search.
double SearchBestS0(const TRepHistory &history, bool climb, double D);
// The root mean square prediction error of the history's graded records with
// theoretical stability increases at difficulty D from start stability s0; the
// first record without a grade ends the walk. 0 when no record counted.
double S0Deviation(const TRepHistory &history, double D, double s0);

// The stability after a successful repetition at toDate when the previous one
// was at fromDate, by the theoretical increase alone; R gets the
// retrievability. -1 for S <= 0 and, reported, for an interval below 0.1 day.
double NewStabilityForInterval(double &R, double D, double S, TDateTime fromDate, TDateTime toDate);
