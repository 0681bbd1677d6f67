// The learning status of an element besides its repetitions: memorizing a
// pending or dismissed element, forgetting a memorized one, dismissing and
// undismissing, and moving a memorized element's next repetition to another
// day. Each status change writes the record at once and keeps the queues, the
// schedule and the header's figures in step (the schedule operations bracket
// every change of a counted field).
#include "database/Database.h"
#include "database/CollectionSettings.h"
#include "database/FileScopes.h"

#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/InputDialogs.h"
#include "core/dialogs/IntervalDialog.h"
#include "core/Messages.h"
#include "database/seams/MemoryServices.h"
#include "memory/priority/Priority.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// Registers a forgetting or a dismissal in the element's history (after a
// record of its last repetition when it has none yet) and writes the record
// with its new history pointer.
void registerStatusChange(TDatabase &db, int element, TItemInfo &record, int usedInterval, int grade,
                          TRepHistRecType kind)
{
    // The caller's record must still hold the old learning data here, because both history entries
    // are made from it. For this reason the callers register first and reset the fields later.
    if (record.RepHistPtr == 0)
        MemoryServices().AddLastRepetitionRecord(element, record);
    // The pointer is read after the possible first entry above, then passed as a variable that
    // RegisterRepetition can update, and the result goes back into the record.
    int history = record.RepHistPtr;
    MemoryServices().RegisterRepetition(element, record.Repetitions + 1, record.Lapses, usedInterval, db.ClockNow(),
                                        db.Today(), grade, -1, record.RecentPostpones, kind, -1, history);
    record.RepHistPtr = history;
    db.SetItemInfo(element, record);
}

} // namespace

// Takes a pending or dismissed element into learning. Returns false after a message for number 0,
// for a memorized or deleted element and on an exception. The two figures at the end are raised
// after the commit, so a failed attempt is not counted.
bool TDatabase::MemorizeElement(int ElementNo, int Interval, bool Automatic)
{
    if (ElementNo == 0) {
        ErrorMsg(QStringLiteral("ElementNo=0 at CommitElement"));
        return false;
    }
    try {
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        if (record.EStatus == esMemorized || record.EStatus == esDeleted) {
            ErrorMsg(QStringLiteral("Memorizing ") + ElementStatusName(record.EStatus) + u' '
                     + ElementDescription(ElementNo));
            return false;
        }
        if (record.EType == etItem) {
            TItemOptimizationData outcome;
            AlgorithmOutcomes(ElementNo, gradeMemorized, outcome);
            // For items, a positive interval overrides the algorithm's: 7 sets both the interval
            // and the U-Factor to 7. Zero means one day. A negative value leaves the outcome of
            // AlgorithmOutcomes as computed.
            if (Interval > 0) {
                outcome.NewInterval = Interval;
                outcome.NewUFactor = Interval;
            } else if (Interval == 0) {
                outcome.NewInterval = 1;
                outcome.NewUFactor = 1;
            }
            CommitItemOptimizationData(ElementNo, outcome, Automatic);
            // Items enter the final drill here, topics do not. The setting SkipDrill or a missing
            // drill queue leaves the item out without affecting the memorizing.
            if (!SettingsInForce.SkipDrill && Drill)
                Drill->Add(ElementNo, NotUnique);
        } else {
            // Topics get the interval unchanged, so the meaning of zero and of negative values is
            // settled in CommitTopicRepetition.
            CommitTopicRepetition(ElementNo, Interval, record, Automatic);
        }
        ++DayFigures.MaxOutstanding;
        ++SubsetOperationRecord.NOActs;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot memorize ") + ElementDescription(ElementNo), &e);
        return false;
    }
}

bool TDatabase::Memorize(int ElementNo)
{
    return MemorizeElement(ElementNo, 1, true);
}

// True means the operation must stop. It looks at the number of memorized elements and not at a
// particular one, so the caller first has to make sure that its own element is memorized.
bool TDatabase::BlockZeroMemorized()
{
    // During a reset of the whole collection the count passes through 1 as a matter of course, and
    // the question is not asked.
    if (DataRecord.MemorizedCount != 1 || ResettingCollection)
        return false;
    return AskYesNoDefaultNo(QStringLiteral("You are removing the last memorized element from the collection!")
                             + LineBreak + QStringLiteral("This will result in changing the first day date.")
                             + LineBreak + QStringLiteral("This will also reset your current use statistics.")
                             + LineBreak + QStringLiteral("Are you sure you want to reset learning data?"))
           != mrYes;
}

// Turns a memorized element back into a pending one. The order matters: history first, while the
// old figures are there, then the schedule and the drill, then the cleared record, and last the
// pending queue. False means the user declined, the element was not memorized or an exception was
// reported.
bool TDatabase::ForgetElement(int ElementNo, int PendingPosition)
{
    // Only the last memorized element's own leaving asks: any other passes.
    if (GetStatus(ElementNo) == esMemorized && BlockZeroMemorized())
        return false;
    try {
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        if (record.EStatus != esMemorized) {
            ErrorMsg(QStringLiteral("Cannot forget ") + ElementStatusName(record.EStatus)
                     + QStringLiteral(" Element #") + QString::number(ElementNo));
            return false;
        }
        registerStatusChange(*this, ElementNo, record, 1, gradeForgotten, repForget);
        // Out of the schedule while the record still holds its day.
        RemoveRepetition(ElementNo);
        if (Drill && Drill->InQueue(ElementNo))
            Drill->Remove(ElementNo);
        // Read again because the steps above can have written the record. Saving the older copy
        // would overwrite their changes.
        GetItemInfo(ElementNo, record);
        record.EStatus = esPending;
        record.Repetitions = 0;
        record.Lapses = 0;
        record.Interval = 0;
        record.LastRepetition = int16_t(Today());
        record.UF = TReal48::FromDouble(0);
        record.RecentPostpones = 0;
        record.TotalPostpones = 0;
        // Items return to an A-Factor of 3.0, while other types keep the one they have.
        if (record.EType == etItem)
            record.AF = TReal48::FromDouble(3.0);
        record._FirstGrade = gradeMemorized;
        SetItemInfo(ElementNo, record);
        if (Pending) {
            // Position 0 means the end of the queue, and an element already queued keeps its
            // place. Any other value is handed to Insert as the wanted position.
            if (PendingPosition == 0) {
                if (!Pending->InQueue(ElementNo))
                    Pending->Add(ElementNo, NotUnique);
            } else {
                Pending->Insert(ElementNo, PendingPosition);
            }
        }
        // In a bulk operation the window refresh and the save are skipped, which spares repeating
        // them for each element.
        if (!BulkOperationRunning) {
            Services().MainWindow().NewParameters(ElementNo);
            SaveOutstanding();
        }
        ++SubsetOperationRecord.NOActs;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot forget ") + ElementDescription(ElementNo), &e);
        return false;
    }
}

// Accepts pending and memorized elements and takes each out of the queues its status put it in. An
// element already dismissed gives false without a message, a deleted one gives false with a
// message.
bool TDatabase::DismissElement(int ElementNo)
{
    // Only the last memorized element's own leaving asks: any other passes.
    if (GetStatus(ElementNo) == esMemorized && BlockZeroMemorized())
        return false;
    try {
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        if (record.EStatus == esDismissed)
            return false;
        if (record.EStatus == esDeleted) {
            ErrorMsg(QStringLiteral("Dismissing deleted element #") + QString::number(ElementNo));
            return false;
        }
        // Kept from before the changes, since it decides below which queues the element has to
        // leave.
        const TElementStatus status = record.EStatus;
        // The used interval is the time since the last repetition: last on day 100 and today 120
        // gives 20. ForgetElement passes a fixed 1 instead.
        registerStatusChange(*this, ElementNo, record, Today() - record.LastRepetition, gradeDismissed, repDismiss);
        if (status == esPending) {
            if (Pending)
                Pending->Remove(ElementNo);
            RemoveFromBranchLearning(ElementNo);
        } else if (status == esMemorized) {
            // Must precede the reset of the interval and the last repetition below, because the
            // record's due day is made up of those two.
            RemoveRepetition(ElementNo);
            if (Drill && Drill->InQueue(ElementNo))
                Drill->Remove(ElementNo);
        }
        // A fresh copy, as in ForgetElement. The A-Factor and the first grade are not reset here,
        // so they outlast the dismissal.
        GetItemInfo(ElementNo, record);
        record.EStatus = esDismissed;
        record.LastRepetition = int16_t(Today());
        record.UF = TReal48::FromDouble(0);
        record.Lapses = 0;
        record.Interval = 0;
        record.Repetitions = 0;
        record.RecentPostpones = 0;
        record.TotalPostpones = 0;
        SetItemInfo(ElementNo, record);
        if (!BulkOperationRunning) {
            Services().MainWindow().NewParameters(ElementNo);
            SaveOutstanding();
        }
        ++SubsetOperationRecord.NOActs;
        // 100 is the low end of the priority scale, so the dismissed element falls behind the
        // others.
        SetElementPriority(ElementNo, 100);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot dismiss ") + ElementDescription(ElementNo), &e);
        return false;
    }
}

// The element becomes pending and goes to the end of the pending queue. Its former interval and
// repetitions do not come back, as dismissing cleared them.
void TDatabase::UnDismissElement(int ElementNo)
{
    try {
        const TElementStatus status = GetStatus(ElementNo);
        if (status != esDismissed) {
            ErrorMsg(QStringLiteral("Undismissing ") + ElementStatusName(status) + QStringLiteral(" element #")
                     + QString::number(ElementNo));
            return;
        }
        SetPending(ElementNo);
        if (Pending)
            Pending->Add(ElementNo, NotUnique);
        if (!BulkOperationRunning)
            Services().MainWindow().NewParameters(ElementNo);
        ++SubsetOperationRecord.NOActs;
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot undismiss item #") + QString::number(ElementNo));
    }
}

// Sets the next repetition to Day by rewriting the interval, with the last repetition kept where
// possible. Failures are reported here and not passed on, so a caller working through many
// elements goes on after one of them fails.
void TDatabase::RescheduleElementExt(int ElementNo, int Day, bool Automatic)
{
    try {
        TRecordsScope records(*this);
        TBurdenScope workload(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        if (record.EStatus != esMemorized) {
            // With today 100 and Day 107 the element is memorized with an interval of 7. A day in
            // the past gives 0 and not a negative number, which MemorizeElement would take as a
            // request for the algorithm's own interval.
            MemorizeElement(ElementNo, std::max(0, Day - Today()), Automatic);
            return;
        }
        // Checked before the repetition leaves the schedule, so a refused day changes nothing.
        if (Day < 1 || Day > 65535)
            throw ERangeError(QStringLiteral("Day out of range: ") + QString::number(Day));
        // The element leaves its old day while the record still holds it. The record is then read
        // again before the interval is replaced.
        RemoveRepetition(ElementNo);
        GetItemInfo(ElementNo, record);
        int old = record.Interval;
        if (old < 1) {
            ErrorMsg(QStringLiteral("Wrong interval at element rescheduling") + LineBreak + QStringLiteral("Interval=")
                     + QString::number(old));
            // The old interval is a divisor below, so a value under 1 is reported and then counted
            // as 1.
            old = 1;
        }
        int interval = 1;
        double factor = 1;
        if (Day > record.LastRepetition) {
            interval = Day - record.LastRepetition;
            // The U-Factor is scaled with the interval. Last repetition 100, interval 10 and
            // U-Factor 2 moved to day 115 give interval 15 and 15 / 10 * 2 = 3. Moved to day 103
            // the result would be 0.6, and the lower bound makes it 1.
            factor = std::max(1.0, double(interval) / old * record.UF.ToDouble());
        } else {
            // A day on or before the last repetition cannot be reached with a positive interval.
            // The last repetition is set to the day before instead, so that it plus the interval
            // of 1 still gives Day: for day 95 it becomes 94.
            record.LastRepetition = int16_t(Day - 1);
        }
        if (interval > 65535)
            throw ERangeError(QStringLiteral("Interval out of range: ") + QString::number(interval));
        record.Interval = uint16_t(interval);
        // Moving a repetition closer or leaving its interval unchanged is not a postponement, so
        // the counters stay.
        if (interval > old) {
            ++record.RecentPostpones;
            ++record.TotalPostpones;
        }
        record.UF = TReal48::FromDouble(factor);
        // The record gets its new interval before the element enters the schedule, so the two
        // agree on the day.
        SetItemInfo(ElementNo, record);
        ScheduleRepetition(ElementNo, Day);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error rescheduling the repetition of ") + ElementDescription(ElementNo), &e);
    }
}

void TDatabase::RescheduleElement(int ElementNo, int Day)
{
    RescheduleElementExt(ElementNo, Day, true);
}

// Multiplies the interval in use by Delay and reschedules to the day that results. Elements that
// are not memorized are passed over silently. The range error is thrown before anything is
// changed.
void TDatabase::DelayElement(int ElementNo, double Delay)
{
    TItemInfo record;
    GetItemInfo(ElementNo, record);
    if (record.EStatus != esMemorized)
        return;
    // The base is the longer of the time elapsed and the planned interval. Last repetition 100,
    // interval 10 and Delay 1.5 give 15 and day 115 while today is 105. If today is 130, the base
    // is 30 and the new day 145.
    int base = Today() - record.LastRepetition;
    if (record.Interval > base)
        base = record.Interval;
    int64_t interval = Round(base * Delay);
    // Ensures a real delay even for a factor of 1 or less: base 10 then gives 11. As the base is
    // at least the elapsed time, the new day always lies after today.
    if (interval <= base)
        interval = int64_t(base) + 1;
    // The caller reports what its pass cannot schedule.
    if (base < 0 || interval > 65535)
        throw ERangeError(QStringLiteral("Cannot delay ") + ElementDescription(ElementNo)
                          + QStringLiteral(" by ") + QString::number(Delay));
    RescheduleElement(ElementNo, record.LastRepetition + int(interval));
}

// The delay is relative to the stability: 0 is exactly on time, 0.5 is half a stability late, and
// a negative value is early. Elements not memorized give 0, and so does a failure after its
// message, with Days 0 in both cases.
double TDatabase::ElementDelay(const TItemInfo &ItemInfo, double Stability, int &Days)
{
    Days = 0;
    if (ItemInfo.EStatus != esMemorized)
        return 0;
    try {
        const int elapsed = Today() - ItemInfo.LastRepetition;
        // A stability below 1 counts as not given, and the element's interval takes its place. If
        // that is 0 too, the division below would have no meaning, hence the exception.
        if (Stability < 1)
            Stability = ItemInfo.Interval;
        if (Stability <= 0)
            throw ERangeError(QStringLiteral("No stability and no interval"));
        // 15 days elapsed at stability 10 give 0.5, and 5 days give -0.5.
        double result = elapsed / Stability - 1;
        if (ItemInfo.EType != etItem) {
            const double af = ItemInfo.AF.ToDouble();
            if (af == 0)
                throw ERangeError(QStringLiteral("A-Factor 0"));
            // For non-items, the excess of the U-Factor over the A-Factor counts as delay too, and
            // the larger of the two wins. U-Factor 3 with A-Factor 2 gives 0.5 even if the element
            // is not yet due.
            result = std::max(result, ItemInfo.UF.ToDouble() / af - 1);
        }
        // Turns the relative delay back into days: 0.5 at stability 10 is 5. Early elements get a
        // negative number.
        Days = int(Round(result * Stability));
        return result;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute element delay"), &e);
        Days = 0;
        return 0;
    }
}

bool TDatabase::ChooseScheduleInterval(int &MinInterval, int &MaxInterval)
{
    // A maximum below the minimum marks the default optimum interval, since no fixed interval or
    // range is given. The same pair remains after a cancel, so the caller has to look at the
    // result first.
    MinInterval = 1;
    MaxInterval = 0;
    QString choice;
    // The short codes and the labels are matched by position, so both lists must keep the same
    // order and length.
    ShowChoices(QStringLiteral("Which interval should be chosen in scheduling elements?"),
                {QStringLiteral("D"), QStringLiteral("F"), QStringLiteral("R"), QStringLiteral("O"), QStringLiteral("C")},
                choice,
                {QStringLiteral("Default optimum interval"), QStringLiteral("Fixed interval"),
                 QStringLiteral("Intervals in a chosen range"), QStringLiteral("One day interval"),
                 QStringLiteral("Cancel")});
    if (choice == QLatin1String("D"))
        return true;
    if (choice == QLatin1String("F")) {
        int interval = 7;
        // The 7 is the value first offered, within limits of 1 to 1460 days. Cancelling the input
        // cancels the whole choice.
        if (!GetIntervalFromUser(interval, TMinLimit(1), TMaxLimit(1460)))
            return false;
        MinInterval = MaxInterval = interval;
        return true;
    }
    if (choice == QLatin1String("R")) {
        int low = 1, high = 10;
        if (!InputRange(low, high, TMinLimit(1), TMaxLimit(365)))
            return false;
        // Copied out after the input was accepted, so a cancelled range leaves the defaults set at
        // the start.
        MinInterval = low;
        MaxInterval = high;
        return true;
    }
    if (choice == QLatin1String("O")) {
        MinInterval = MaxInterval = 1;
        return true;
    }
    // Reached for Cancel and for a dialog that ended without one of the codes above.
    return false;
}
