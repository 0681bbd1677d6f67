/*
 * Fills holes in a repetition history with guessed records, and also spaces deduced repetitions,
 * undoes the last repetition and totals the forgetting index by priority. Completion makes two
 * passes: the first compares the repetition and lapse counts of each record with those of the one
 * before, inserts the missing steps and dates them between their neighbours; the second computes
 * intervals that are still zero. A variable named pos holds a 1-based position, while the list
 * itself is indexed from 0. Undo and the forgetting index go through the active collection; the
 * rest works on data handed in by the caller.
 */
#include "memory/history/HistoryCompletion.h"

#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/DateText.h"
#include "database/Database.h"
#include "database/elements/ItemInfo.h"
#include "memory/history/HistoryCollection.h"
#include "memory/history/HistoryQuestions.h"
#include "memory/MemoryModel.h"
#include "memory/priority/Priority.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "memory/model/Retention.h"
#include "memory/history/HistoryCheck.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

const QString LineBreak = QStringLiteral("\r\n");
const QString Indent = QStringLiteral("\r\n   ");
// How much each guessed interval grows over the one before it.
constexpr double GuessGrowth = 2;

bool failing(int grade)
{
    return GradeProperties(grade) & gpFailed;
}

// Builds a guessed record from its counts and grade alone. Its date and interval are set later by
// spreadGuessedRecords, once the whole run is inserted.
TRepHistRecord guess(int elNo, int repetitions, int lapses, int grade)
{
    TRepHistRecord r;
    ClearRepetitionRecord(r);
    r.ElNo = elNo;
    r.RecType = repGuess;
    r.PriorityPos = -1;
    r.Repetitions = RecordFieldValue<uint16_t>(repetitions, "Repetitions");
    r.Lapses = RecordFieldValue<uint16_t>(lapses, "Lapses");
    r.Grade = int8_t(grade);
    return r;
}

// Drops the fraction and turns a negative span into 0, so 7.9 gives 7 and -2 gives 0.
uint16_t wholeDays(double days)
{
    return RecordFieldValue<uint16_t>(int64_t(std::max(0.0, std::trunc(days))), "Interval");
}

// Dates and intervals for the count guessed records from index first (0-based)
// on, between the real record before them (prevDate; -1 for none) and the real
// record after them.
void spreadGuessedRecords(TRepHistory &history, qsizetype first, qsizetype count, TDateTime prevDate)
{
    TRepHistRecord &following = history[first + count];
    if (prevDate < 0) {
        // Nothing before: dated back from the following record, the
        // intervals halving, the oldest a first repetition.
        TDateTime date = following.RepDate;
        // An unknown interval counts as one day. With 20 days and two guesses, they are dated 20
        // and 30 days before the following record, and the later one gets an interval of 10.
        int interval = following.LastInterval > 0 ? following.LastInterval : 1;
        for (qsizetype j = count - 1; j >= 0; --j) {
            TRepHistRecord &g = history[first + j];
            date -= interval;
            g.RepDate = date;
            interval = std::max(1, interval / 2);
            g.LastInterval = j == 0 ? 0 : uint16_t(interval);
        }
        history[first].Grade = gradeMemorized;
        return;
    }
    // The following record's own interval is kept if it can be: the guesses share what is left of
    // the hole. With 30 days, a known interval of 16 and three guesses that do not fail, 14 days
    // are split 2, 4 and 8.
    const double total = following.RepDate - prevDate;
    double span = total - following.LastInterval;
    // Without a known interval, or with less than a day left for each guess, the hole is shared
    // out afresh. One guess in a 30-day hole then lands on day 15.
    const bool stretched = following.LastInterval == 0 || span < count;
    if (stretched)
        span = total * double(count) / double(count + 1);
    // Geometric growth from the base interval, which a lapse starts again.
    QList<double> weights;
    // A weight belongs to the interval leading up to its record, so a failing grade resets the
    // weight of the next record, not its own.
    double power = 1, sum = 0;
    for (qsizetype j = 0; j < count; ++j) {
        weights << power;
        sum += power;
        power = failing(history[first + j].Grade) ? 1 : power * GuessGrowth;
    }
    const double base = sum > 0 ? span / sum : 0;
    TDateTime date = prevDate;
    for (qsizetype j = 0; j < count; ++j) {
        TRepHistRecord &g = history[first + j];
        const double interval = base * weights[j];
        date += interval;
        g.RepDate = date;
        // A memorized guess can also stand in mid-history, where learning started again; it has no
        // interval, like any first repetition.
        g.LastInterval = g.Grade == gradeMemorized ? 0 : wholeDays(interval);
    }
    // The old interval no longer matches the new date of the last guess, so it is replaced by the
    // days that remain.
    if (stretched)
        following.LastInterval = wholeDays(following.RepDate - date);
}

// Fills the hole before the record at pos (1-based; it moves on past the
// guessed records inserted); the previous record's counts are -1 when there
// is none.
void completeGapsBefore(TRepHistory &history, int &pos, int prevRepetitions, int prevLapses, TDateTime prevDate,
                        bool isNonItem)
{
    const TRepHistRecord &record = history[pos - 1];
    // The counts are copied before anything is inserted, because the reference stops naming this
    // record once a guess takes its place.
    const int repetitions = record.Repetitions, lapses = record.Lapses;
    const int elNo = record.ElNo;
    // No hole: the next repetition of the same run, the first one after a further lapse, the very
    // first repetition, or a record without counts.
    if ((repetitions == prevRepetitions + 1 && lapses == prevLapses)
        || (repetitions == 1 && lapses == prevLapses + 1)
        || (repetitions == 1 && lapses == 0 && prevRepetitions <= 0 && prevLapses <= 0)
        || (repetitions == 0 && lapses == 0))
        return;
    // The recursion goes one level deep at most: counts that are both 0 have returned above, so
    // this test cannot hold again against 0 and 0. prevDate is passed on, which keeps the guesses
    // after the earlier run.
    if (repetitions <= prevRepetitions && lapses <= prevLapses) {
        // Learning started again: the hole opens at nothing.
        completeGapsBefore(history, pos, 0, 0, prevDate, isNonItem);
        return;
    }
    int counted = std::max(prevRepetitions, 0);
    const int fromLapse = std::max(prevLapses, 0) + 1;
    const int start = pos;
    // Each insertion pushes the real record one place on, so pos moves with it and still names
    // that record at the end.
    const auto insert = [&](const TRepHistRecord &g) {
        InsertRepetitionRecord(history, pos, g, false);
        ++pos;
    };
    if (counted == 0) {
        insert(guess(elNo, 1, 0, gradeMemorized));
        counted = 1;
    }
    for (int l = fromLapse; l <= lapses; ++l) {
        // The real record is itself the first repetition after its last lapse, so no guess is
        // needed for it. From 2 repetitions and 0 lapses to 3 and 2, the guesses are 1/1, 1/2 and
        // 2/2.
        if (l == lapses && repetitions == 1)
            break;
        insert(guess(elNo, 1, l, 2));
        counted = 1;
    }
    for (int r = counted + 1; r <= repetitions - 1; ++r)
        insert(guess(elNo, r, lapses, isNonItem ? gradeTopicReview : 3));
    // Dating waits until the run is complete, since the spacing depends on the number of guesses
    // and their grades.
    if (pos > start)
        spreadGuessedRecords(history, start - 1, pos - start, prevDate);
}

} // namespace

// Works on the history in place. An exception is reported and not passed on, and the changes made
// up to then stay.
void CompleteGapsInRepetitionHistory(TRepHistory &history, bool isNonItem)
{
    if (history.isEmpty())
        return;
    try {
        int prevRepetitions = -1, prevLapses = -1;
        TDateTime prevDate = -1;
        for (int pos = 1; pos <= history.size(); ++pos) {
            TRepHistRecord &r = history[pos - 1];
            const unsigned kind = GradeProperties(r.Grade);
            if (isNonItem) {
                if (!(kind & gpGraded) && r.Grade != gradeMemorized && r.Grade != gradeAuto
                    && r.Grade != gradeTopicReview)
                    r.Grade = gradeAuto;
            } else if (!(kind & gpRetention)) {
                r.Grade = int8_t(RepetitionGradeCode(r.Grade, r.Repetitions, r.Lapses));
            }
            completeGapsBefore(history, pos, prevRepetitions, prevLapses, prevDate, isNonItem);
            // Fetched anew: pos may have moved past inserted guesses, and r may no longer refer to
            // this record.
            const TRepHistRecord &done = history[pos - 1];
            prevRepetitions = done.Repetitions;
            prevLapses = done.Lapses;
            prevDate = done.RepDate;
        }
        for (int pos = 2; pos <= history.size(); ++pos) {
            TRepHistRecord &r = history[pos - 1];
            // A zero interval is right for a first repetition without lapses, so only other
            // records are computed.
            if (r.LastInterval != 0 || (r.Repetitions == 1 && r.Lapses == 0))
                continue;
            // GetIntervalFromHistory gives -1 after a report; that becomes 0 and leaves the record
            // as it is.
            const int interval = std::max(0, GetIntervalFromHistory(history, pos - 1, pos));
            if (interval != 0) {
                ErrorMsg(QStringLiteral("Interval mismatch") + Indent
                         + QStringLiteral("Reported: %1").arg(r.LastInterval)
                         + Indent + QStringLiteral("Computed: %1").arg(interval) + Indent
                         + HistoryElementDescription(r.ElNo));
                r.LastInterval = RecordFieldValue<uint16_t>(interval, "Interval");
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot complete gaps in repetition history"), &e);
    }
}

// The first interval aims at tripling, rounded to whole days and at least 1; the factor then makes
// the last repetition fall on span. For 90 days and 3 repetitions that gives 10 and 3, hence days
// 10, 30 and 90.
void ComputeIntervalFactor(double span, int count, double &factor, double &firstInterval)
{
    if (count <= 1) {
        firstInterval = span;
        factor = 1.5;
        return;
    }
    firstInterval = std::max(1.0, double(Round(span / std::pow(3.0, count - 1))));
    factor = std::max(1.0, std::pow(span / firstInterval, 1.0 / (count - 1)));
}

// On success with a count of 1 or more, interval becomes the gap before the last repetition: 90
// days and 3 repetitions give 60. With a smaller count it is only capped at four times the days,
// and that cap also stays when false is returned later.
bool SpreadDeducedIntervals(int oldLastDay, int newLastDay, int count, int &interval)
{
    const int days = newLastDay - oldLastDay;
    if (days < 0) {
        ErrorMsg(QStringLiteral("New last repetitions is the same as old last repetition"));
        return false;
    }
    if (interval > 4 * days)
        interval = 4 * days;
    if (count < 1)
        return true;
    // The repetitions lie first, first x factor, ... days after the old last
    // one, the last of them on the new last day; each at least a day after
    // the one before.
    double factor = 1, first = 0;
    ComputeIntervalFactor(days, count, factor, first);
    int64_t previous = 0, at = int64_t(first);
    double exact = first;
    for (int i = 2; i <= count; ++i) {
        exact *= factor;
        previous = at;
        // The small addend keeps a product just below a whole number from losing a day when
        // truncated.
        at = std::max(int64_t(exact + 1e-9), at + 1);
    }
    // The repetitions do not fit one to a day: three in 2 days would reach day 3.
    if (at > days)
        return false;
    interval = int(at - previous);
    return true;
}

void UndoLastRepetition(int elNo)
{
    try {
        TDatabase &db = HistoryCollection();
        TRepHistoryFileScope file;
        TRepHistory history;
        GetRepetitionHistory(elNo, history);
        if (history.isEmpty())
            return;
        const TRepHistRecord last = history.last();
        const QString question = QStringLiteral("Do you want to delete the last repetition record?") + LineBreak
                                 + QStringLiteral("Date=") + FormatDateTimeLong(last.RepDate) + LineBreak
                                 + QStringLiteral("Reps=%1 Laps=%2 Grade=").arg(last.Repetitions).arg(last.Lapses)
                                 + GradeToText(last.Grade) + QStringLiteral(" Int=%1").arg(last.LastInterval)
                                 + LineBreak + HistoryElementDescription(elNo);
        if (AskYesNoCancel(question) != mrYes)
            return;
        history.removeLast();
        // The element record still describes the removed repetition, so the shortened history has
        // to win over it without a question. The scope ends with this block.
        if (!history.isEmpty()) {
            TTakeHistoryDataScope takeHistory;
            SaveRepetitionHistory(history);
        } else {
            // No record is left for the element record to follow, so the element is forgotten and
            // its history reset.
            db.ForgetElement(elNo, 0);
            db.ResetRepetitionHistory(elNo);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot undo last repetition") + LineBreak + HistoryElementDescription(elNo), &e);
    }
}

// Starts the totals afresh and adds one value for each memorized element with graded repetitions
// since fromDay. Breaking off ends only the loop; the totals gathered so far are still written.
void ComputeForgettingIndexByPriority(int fromDay)
{
    try {
        TDatabase &db = HistoryCollection();
        db.DataRecord.FI_vs_Priority = TFI_vs_Priority{};
        const int total = db.ItemInfoSize();
        std::unique_ptr<TProgressBox> box;
        if (!ProgressBox) {
            box = std::make_unique<TProgressBox>();
            ProgressBox = box.get();
        }
        TProgressBox *progress = ProgressBox;
        progress->Show(QStringLiteral("Computing forgetting index for priority categories"), total);
        TRepHistoryFileScope file;
        int used = 0;
        for (int n = 1; n <= total; ++n) {
            if (n % 2000 == 0) {
                if (progress->Break())
                    break;
                progress->ShowDone(n);
                progress->ShowCount(QStringLiteral("Count"), used);
            }
            TItemInfo info;
            db.GetItemInfo(n, info);
            // A last repetition before fromDay means nothing to count, which saves reading the
            // history.
            if (info.EStatus != esMemorized || info.LastRepetition < fromDay)
                continue;
            int graded = 0, firstLapse = -1, lastPassed = -1;
            // The share remembered becomes a percentage forgotten: 0.9 gives 10.
            const double fi = (1 - InspectRepetitionHistory(n, graded, firstLapse, fromDay, lastPassed)) * 100;
            if (graded == 0)
                continue;
            TFI_vs_PriorityRec &category = db.DataRecord.FI_vs_Priority[PriorityToCategory(GetElementPriority(n)) - 1];
            // The 16-bit count stops at 65535 instead of wrapping round to 0.
            category.Count = uint16_t(std::min<int>(category.Count + 1, 65535));
            category.FI_sum = TReal48::FromDouble(category.FI_sum.ToDouble() + fi);
            ++used;
        }
        db.WriteDatabaseInfoFile(false);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute forgetting index by priority"), &e);
    }
}
