// Committing repetitions. An item's grade first gives an outcome record that
// the memory model computes and nothing stores; going on commits it: the
// history, the priority, the schedule, the record, the header and the memory
// matrices, in a fixed order on which the consistency of the schedule, the
// history and the collection's averages rests. Topic reviews commit in one
// step.
#include "database/Database.h"
#include "database/learning/TopicInterval.h"

#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "database/CollectionSettings.h"
#include "database/FileScopes.h"
#include "database/seams/MemoryServices.h"
#include "memory/priority/Priority.h"
#include "platform/Exceptions.h"

#include <algorithm>

namespace {

// The learning modes whose item repetitions count for the measured
// forgetting index and the day's counters.
bool countsForMeasuredFI(TLearningMode mode)
{
    return mode == lmStandard || mode == lmForced || mode == lmSubset || mode == lmForceSubset;
}

// The element window's learning mode.
TLearningMode currentLearningMode()
{
    return TLearningMode(Services().ElementWindow().CurrentLearningMode());
}

// The end of every commit: the header written; unless the program acted on
// the user's behalf, the outstanding queues saved and the element refreshed.
void finishCommit(TDatabase &db, int element, bool automatic)
{
    // Automatic commits write the header as well; they skip just the queue file and the refresh of
    // the window.
    db.WriteDatabaseInfoFile(false);
    if (!automatic) {
        db.SaveOutstanding();
        Services().MainWindow().NewParameters(element);
    }
}

// The bounds are those of uint16_t, the type the interval is cast to when it is stored. Without
// the check a larger value would wrap silently.
void checkWordInterval(int interval)
{
    if (interval < 0 || interval > 65535)
        throw ERangeError(QStringLiteral("Interval %1 out of range").arg(interval));
}

} // namespace

// Gathers the input for the memory model from the stored record and marks the results as not
// computed. An error is reported and the partly filled record is still returned.
TItemOptimizationData TDatabase::GetOptimizationData(int ElementNo)
{
    TItemOptimizationData D;
    try {
        InitOptimizationData(ElementNo, D);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        D.Today = Today();
        if (D.Today < 1) {
            D.Today = 1;
            ErrorMsg(QStringLiteral("Date before the first day:\r\nToday: ") + FormatDateTime(QStringLiteral("c"), ClockNow())
                     + QStringLiteral("\r\nFirst day: ") + FormatDateTime(QStringLiteral("c"), FirstDate()));
        }
        // The target field is unsigned, so -1 would turn into the grade 255.
        if (record._FirstGrade < 0)
            throw ERangeError(QStringLiteral("First grade %1 out of range").arg(record._FirstGrade));
        D.TheFirstGrade = uint8_t(record._FirstGrade);
        D.OldInterval = record.Interval;
        D.LastRepetition = record.LastRepetition;
        // Only a memorized element has a running interval; for others the time since the last
        // repetition is taken as 0.
        D.UsedInterval =
            record.EStatus == esMemorized ? GetUsedInterval(ElementNo, D.Today, D.LastRepetition) : 0;
        D.Repetitions = record.Repetitions;
        D.Lapses = record.Lapses;
        D.RequestedFI = GetFI(record.FI);
        D.AFactor = record.AF.ToDouble();
        D.UFactor = record.UF.ToDouble();
        D.Ordinal = record.Ordinal.ToDouble();
        D.RepetitionHistory = record.RepHistPtr;
        D.Postpones = record.RecentPostpones;
        D._ItemDifficulty = record._ElementDifficulty.ToDouble();
        // A stored difficulty of zero or less counts as not set and is derived from the A-Factor.
        if (D._ItemDifficulty <= 0)
            D._ItemDifficulty = AFactorToDifficulty(D.AFactor);
        // -1 marks a result that the memory model has not computed.
        D.OI16 = D.NI16 = D.NewInterval = -1;
        D.OI17 = D.NI17 = D.EstimatedFI = D.ExpectedFI = D.NormalizedGrade = D.ExpR = D.UsualR = D.PredictedR =
            D.OldRF = D.NewRF = D.OldOF = D.NewOF = -1.0;
        D.Cases = 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error collecting item optimization data for ") + ElementDescription(ElementNo),
                    &e);
    }
    return D;
}

void TDatabase::AlgorithmOutcomes(int ElementNo, int Grade, TItemOptimizationData &OptimizationData)
{
    try {
        // This replaces the whole record, so the element number and the grade must be set after
        // it.
        OptimizationData = GetOptimizationData(ElementNo);
        OptimizationData.ElementNo = ElementNo;
        OptimizationData.TheGrade = int8_t(Grade);
        // The parameters come first, as the new interval is computed on the record they are
        // written to.
        MemoryServices().ComputeRepetitionParameters(OptimizationData);
        MemoryServices().ComputeNewInterval(OptimizationData);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute repetition results"), &e);
    }
}

// Takes the record that AlgorithmOutcomes produced. An error part way is reported but not rolled
// back: steps already done stay done.
void TDatabase::CommitItemOptimizationData(int ElementNo, const TItemOptimizationData &OptimizationData,
                                           bool Automatic)
{
    // The work is done on a copy, so the caller's outcome record does not change.
    TItemOptimizationData D = OptimizationData;
    try {
        TMemoryServices &memory = MemoryServices();
        // An A-Factor this close to zero shows that the record was never filled. It is turned away
        // before history or schedule are touched.
        if (D.AFactor < 0.00001) {
            memory.ReportUninitializedOptimizationData(D);
            ErrorMsg(QStringLiteral("CommitItemOptimizationData on uninitialized data"));
            return;
        }
        if (IsDeleted(ElementNo)) {
            ErrorMsg(QStringLiteral("Repetition of a deleted item #") + QString::number(ElementNo));
            return;
        }
        TRecordsScope records(*this);
        TRepHistRecType kind = repNormal;
        if (Automatic) {
            // The grade is replaced before the history, the priority and the test for graded
            // repetitions read it.
            D.TheGrade = gradeAuto;
            kind = repAuto;
        }
        // The history position goes through a local variable and back into D, so that
        // SetOptimizationData stores the position valid after this repetition was registered.
        int history = D.RepetitionHistory;
        memory.RegisterRepetition(ElementNo, D.NewRepetitions, D.NewLapses, D.UsedInterval, ClockNow(), D.Today,
                                  D.TheGrade, D._ItemDifficulty, D.Postpones, kind, D.ExpR, history);
        D.RepetitionHistory = history;
        // This runs before UpdateMeasuredFI, which reads the priority, so the case is counted in
        // the category of the changed priority.
        ChangePriorityByGrade(ElementNo, D.TheGrade);
        // Repetitions is the count before this repetition, so 0 means a first one. The element
        // then leaves the pending queue and the subset queues together.
        if (D.Repetitions == 0 && Pending && Pending->InQueue(ElementNo)) {
            Pending->Remove(ElementNo);
            RemoveFromBranchLearning(ElementNo);
        }
        // RemoveRepetition is given just the element number, so it runs while the stored record
        // still holds the old interval and last repetition. First repetitions have no scheduled
        // day to remove and do not count for the measured forgetting index.
        if (D.Repetitions > 0) {
            RemoveRepetition(ElementNo);
            UpdateMeasuredFI(ElementNo, D);
        }
        // SetOptimizationData stores the plain fields, such as OldInterval and LastRepetition, so
        // the outcome has to be carried over into them first.
        memory.CommitOptimizationRecord(D);
        SetOptimizationData(ElementNo, D);
        // A repetition on day 1200 with a new interval of 30 falls on day 1230. Days above 65535
        // do not reach the schedule.
        const int day = D.Today + D.NewInterval;
        if (day > 65535)
            throw ERangeError(QStringLiteral("Repetition day %1 out of range").arg(day));
        ScheduleRepetition(ElementNo, day);
        WriteDatabaseInfoFile(false);
        // The matrices come after the schedule and the header, and only for real grades: an
        // automatic repetition teaches the memory model nothing.
        if (GradeProperties(D.TheGrade) & gpGraded)
            UpdateMemoryMatrices(D);
        if (!Automatic) {
            SaveOutstanding();
            Services().MainWindow().NewParameters(ElementNo);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error committing element optimization data"), &e);
    }
}

void TDatabase::SetOptimizationData(int ElementNo, const TItemOptimizationData &OptimizationData)
{
    const TItemOptimizationData &D = OptimizationData;
    try {
        // Both range checks precede the read and the casts below, so a value that does not fit
        // leaves the stored record unchanged.
        checkWordInterval(D.OldInterval);
        if (D.LastRepetition < INT16_MIN || D.LastRepetition > INT16_MAX)
            throw ERangeError(QStringLiteral("Last repetition day %1 out of range").arg(D.LastRepetition));
        // The record is read again so that fields not carried in the optimization data keep their
        // stored values.
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        record.Repetitions = D.Repetitions;
        record._FirstGrade = int8_t(D.TheFirstGrade);
        record.Interval = uint16_t(D.OldInterval);
        record.LastRepetition = int16_t(D.LastRepetition);
        record.Lapses = D.Lapses;
        // The A-Factor is written for items only; topics have theirs adjusted when their reviews
        // are committed.
        if (record.EType == etItem)
            record.AF = TReal48::FromDouble(D.AFactor);
        record.UF = TReal48::FromDouble(D.UFactor);
        record.EStatus = esMemorized;
        record.RecentPostpones = 0;
        record.RepHistPtr = D.RepetitionHistory;
        record.LastRepDate = ClockNow();
        // 0 means that there was no repetition yet, so the day is set once and later repetitions
        // leave it alone.
        if (record.FirstRepetitionDay == 0)
            record.FirstRepetitionDay = D.Today;
        record._ElementDifficulty = TReal48::FromDouble(D._ItemDifficulty);
        SetItemInfo(ElementNo, record);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting optimization data"), &e);
    }
}

void TDatabase::UpdateMeasuredFI(int ElementNo, const TItemOptimizationData &OptimizationData)
{
    if (!countsForMeasuredFI(currentLearningMode()))
        return;
    TDataRecord &h = DataRecord;
    // A running sum that goes with the case counter below, not an average.
    h.MeasuredFI = TReal48::FromDouble(h.MeasuredFI.ToDouble() + dFI);
    if (h.MeasuredFICases < 60000)
        ++h.MeasuredFICases;
    // Categories count from 1 and the table from 0. A category outside the table throws through
    // at() instead of writing elsewhere.
    const int category = PriorityToCategory(GetElementPriority(ElementNo));
    TFI_vs_PriorityRec &entry = h.FI_vs_Priority.at(size_t(category - 1));
    // Halving both keeps the average and the counter within 16 bits: a sum of 600000 over 60000
    // cases becomes 300000 over 30000, still 10. Older cases weigh half as much from then on.
    if (entry.Count >= 60000) {
        entry.FI_sum = TReal48::FromDouble(entry.FI_sum.ToDouble() / 2);
        entry.Count = uint16_t(entry.Count / 2);
    }
    // Each case with a positive dFI adds 100 and the others add nothing, so the sum divided by the
    // count is a percentage: one such case in ten gives 10.
    if (dFI > 0)
        entry.FI_sum = TReal48::FromDouble(entry.FI_sum.ToDouble() + 100);
    ++entry.Count;
    if (OptimizationData.TheGrade < 3)
        ++DayFigures.Lapses;
    ++DayFigures.Repetitions;
}

// Runs ComputeNewInterval again on the committed record, this time in the mode set by the flag.
// The flag is shared state and must be cleared even on an error, or the next AlgorithmOutcomes
// would compute in that mode.
void TDatabase::UpdateMemoryMatrices(TItemOptimizationData &OptimizationData)
{
    TMemoryServices &memory = MemoryServices();
    memory.RegisterLastRepetitionOnly = true;
    try {
        memory.ComputeNewInterval(OptimizationData);
    } catch (...) {
        memory.RegisterLastRepetitionOnly = false;
        throw;
    }
    memory.RegisterLastRepetitionOnly = false;
}

// A negative TheInterval asks for a computed interval. ItemInfo supplies the state before the
// review; the record is read again later, before it is changed and stored.
void TDatabase::CommitTopicRepetition(int ElementNo, int TheInterval, const TItemInfo &ItemInfo, bool Automatic)
{
    TItemInfo R = ItemInfo;
    try {
        if (IsDeleted(ElementNo)) {
            ErrorMsg(QStringLiteral("Reviewing deleted topic #") + QString::number(ElementNo));
            return;
        }
        TRecordsScope records(*this);
        TMemoryServices &memory = MemoryServices();
        const int today = Today();
        const TDateTime now = ClockNow();
        int history = R.RepHistPtr;
        int used = today - R.LastRepetition;
        // The last repetition can lie after today if the clock was set back. This is reported only
        // for a topic that has been reviewed before, and 1 is used for the history.
        if (used < 0) {
            if (R.Repetitions > 0)
                ErrorMsg(QStringLiteral("Interval<1 at committing topic review\r\n"
                                        "Check if your date setting is and has been correct"));
            used = 1;
        }
        // The corrected day goes to the history only; the record and the schedule below keep
        // working with the uncorrected one.
        int day = today;
        if (day < 1) {
            ErrorMsg(QStringLiteral("Negative date at committing topic review\r\n"
                                    "Check if your date setting is and has been correct"));
            day = 1;
        }
        const int grade = Automatic ? gradeAuto : gradeTopicReview;
        // The topic's introduction enters the history before its first review.
        if (R.Repetitions == 0 && R.RepHistPtr == 0 && R.LastRepetition != day)
            memory.RegisterRepetition(ElementNo, 0, 0, today - R.LastRepetition, DayNoToDate(R.LastRepetition),
                                      R.LastRepetition, gradeNone, -1, 0, repDismiss, -1, history);
        memory.RegisterRepetition(ElementNo, R.Repetitions + 1, R.Lapses, used, now, day, grade, -1,
                                  R.RecentPostpones, Automatic ? repAuto : repNormal, -1, history);
        // Computed before the record is read again and its count raised, so the interval follows
        // from the state before this review.
        int interval = TheInterval >= 0 ? TheInterval : ComputeTopicInterval(R, currentLearningMode());
        if (R.Repetitions == 0 && Pending && Pending->InQueue(ElementNo)) {
            Pending->Remove(ElementNo);
            RemoveFromBranchLearning(ElementNo);
        }
        if (Drill)
            Drill->Remove(ElementNo);
        // Done before the new interval is stored, as the topic still stands in the schedule under
        // its old day.
        if (R.Repetitions > 0)
            RemoveRepetition(ElementNo);
        // Picks up whatever the steps above changed in the stored record. The history position is
        // kept in a local variable because this read overwrites the one in R.
        GetItemInfo(ElementNo, R);
        ++R.Repetitions;
        int lastRepetition = today;
        // An interval below 1 makes the topic due again today: on day 500 the last repetition
        // becomes 499 and the interval 1, which adds up to day 500.
        if (interval < 1) {
            interval = 1;
            lastRepetition = today - 1;
        }
        R.LastRepetition = int16_t(lastRepetition);
        R.EStatus = esMemorized;
        double aFactor = R.AF.ToDouble();
        // The A-Factor and the priority are adjusted from the old and the new interval, so both
        // calls must precede the assignment to R.Interval.
        AdjustTopicAFactor(aFactor, R.Interval, interval, Automatic);
        R.AF = TReal48::FromDouble(aFactor);
        ModifyElementPriority(ElementNo, R.Interval, interval, false, Automatic);
        // The count is already raised, so 1 means the first review, where the interval itself
        // serves as the factor. Later, going from 10 to 15 days gives 1.5, while 10 to 5 gives 0.5
        // and is raised to 1. The zero test avoids a division by zero.
        double u = R.Repetitions == 1 || R.Interval == 0 ? double(interval) : double(interval) / R.Interval;
        R.UF = TReal48::FromDouble(std::max(u, 1.0));
        // The cap follows the adjustments above, which thus see the full interval, and makes the
        // cast to 16 bits fit.
        interval = std::min(interval, 50000);
        R.Interval = uint16_t(interval);
        if (!Automatic)
            R.RecentPostpones = 0;
        R.RepHistPtr = history;
        R.LastRepDate = now;
        if (R.FirstRepetitionDay == 0)
            R.FirstRepetitionDay = today;
        SetItemInfo(ElementNo, R);
        // Based on the stored last repetition rather than on today, so that an interval below 1
        // lands on today.
        ScheduleRepetition(ElementNo, R.LastRepetition + interval);
        finishCommit(*this, ElementNo, Automatic);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error committing topic review data"), &e);
    }
}

// Unlike CommitTopicRepetition, it takes the interval as given, without computing or capping one,
// and reads the record itself.
void TDatabase::ForceTopicRepetition(int ElementNo, int NewInterval, bool Automatic)
{
    try {
        TRecordsScope records(*this);
        TItemInfo R;
        GetItemInfo(ElementNo, R);
        if (R.EStatus == esDeleted) {
            ErrorMsg(QStringLiteral("Cannot force repetition of deleted element #") + QString::number(ElementNo));
            return;
        }
        if (R.EStatus == esDismissed) {
            // A dismissed topic is made memorized first, and the record is read again because R
            // holds the state before that.
            Memorize(ElementNo);
            GetItemInfo(ElementNo, R);
        }
        const int today = Today();
        // At most one review a day is recorded. The test also ensures that the used interval below
        // is at least 1.
        if (R.LastRepetition >= today)
            return;
        // Checked before the history is written, so an unusable interval leaves no trace of a
        // review.
        checkWordInterval(NewInterval);
        const int used = today - R.LastRepetition;
        int history = R.RepHistPtr;
        const int grade = Automatic ? gradeAuto : gradeTopicReview;
        // R still has the old count here, so the number of this review is one more.
        MemoryServices().RegisterRepetition(ElementNo, R.Repetitions + 1, R.Lapses, used, ClockNow(), today, grade,
                                            -1, R.RecentPostpones, Automatic ? repAuto : repNormal, -1, history);
        if (R.Repetitions == 0 && Pending && Pending->InQueue(ElementNo)) {
            Pending->Remove(ElementNo);
            RemoveFromBranchLearning(ElementNo);
        }
        if (Drill && Drill->InQueue(ElementNo))
            Drill->Remove(ElementNo);
        if (R.Repetitions > 0)
            RemoveRepetition(ElementNo);
        GetItemInfo(ElementNo, R);
        // Saved because the U-Factor below divides by it and R.Interval is overwritten.
        const int oldInterval = R.Interval;
        ++R.Repetitions;
        R.LastRepetition = int16_t(today);
        R.EStatus = esMemorized;
        const double u =
            R.Repetitions == 1 || oldInterval == 0 ? double(NewInterval) : double(NewInterval) / oldInterval;
        R.UF = TReal48::FromDouble(std::max(u, 1.0));
        R.Interval = uint16_t(NewInterval);
        if (!Automatic)
            R.RecentPostpones = 0;
        R.RepHistPtr = history;
        double aFactor = R.AF.ToDouble();
        // The A-Factor and the priority get the days that really passed, the U-Factor the planned
        // interval. For a topic planned at 20 days, reviewed after 10 and sent on by 30, the
        // U-Factor is 1.5 while these two calls compare 10 with 30.
        AdjustTopicAFactor(aFactor, used, NewInterval, Automatic);
        R.AF = TReal48::FromDouble(aFactor);
        ModifyElementPriority(ElementNo, used, NewInterval, false, Automatic);
        SetItemInfo(ElementNo, R);
        // The record is stored before the new day enters the schedule, and finishCommit then saves
        // the header and queues that reflect both.
        ScheduleRepetition(ElementNo, today + NewInterval);
        finishCommit(*this, ElementNo, Automatic);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error forcing topic review"), &e);
    }
}
