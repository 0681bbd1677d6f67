/*
 * Checks one element's repetition history and repairs it in memory, then brings it into line with
 * the element's own record. The check walks the records in several passes, mending fields,
 * dropping doubled records and swapping neighbours whose order looks less likely than the reverse.
 * It ends by comparing the latest date with the element record, which may add a history record or
 * rewrite the element record. The repair loads a history, runs the check and stores the result
 * unless recovery is under way. Parameters named i, a, b and pos are one-based positions here,
 * while the succession scoring takes zero-based indexes.
 */
#include "memory/history/HistoryCheck.h"

#include "core/dialogs/ChoiceDialogs.h"
#include "core/Messages.h"
#include "core/text/DateText.h"
#include "database/Database.h"
#include "database/elements/ItemInfo.h"
#include "memory/history/HistoryCollection.h"
#include "memory/MemoryModel.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <cmath>
#include <cstdlib>

// While set, AskMoreAccurateHistoryData answers for the history without showing its dialog, so
// CompareHistoryWithElementInfo can run unattended.
bool TakeHistoryDataWithoutAsking = false;

namespace {

const QString LineBreak = QStringLiteral("\r\n");
const QString Indent = QStringLiteral("\r\n   ");
// Dates count in days, so a span of seconds is a fraction of 86400; it is the tolerance within
// which two dates count as the same repetition on inserting.
constexpr double FiveSeconds = 5.0 / 86400;

QString description(int element)
{
    return HistoryElementDescription(element);
}

// The record's learning day as a whole number of days of the calendar: day
// differences equal those of the collection's day numbers.
int64_t recordDay(const TRepHistRecord &r)
{
    return int64_t(std::floor(SubtractHours(r.TheHour, r.RepDate)));
}

bool failing(int grade)
{
    return GradeProperties(grade) & gpFailed;
}

bool firstRepetition(const TRepHistRecord &r)
{
    // A count of 1 with lapses above zero is a repetition restarted after a lapse, not a first
    // one, hence the second test.
    return r.Repetitions == 1 && r.Lapses == 0;
}

bool unknownHour(double hour)
{
    // Two markers mean that the hour is not known: the current 255, and the old 0 or -1 that the
    // check later turns into 255.
    return hour > 200 || hour < 0.00001;
}

} // namespace

// ---- The check ----

bool FixRepetitionGrade(int elNo, int &grade, bool isItem)
{
    // The result is found by comparing with this entry value, so a grade that passes through
    // several steps below is reported as changed once.
    const int before = grade;
    try {
        // -1 is let through here because a later step turns it into gradeAuto; it would otherwise
        // be lost as gradeNone.
        if (grade < -1 || grade > 13) {
            ErrorMsg(QStringLiteral("Grade out of range: %1").arg(grade) + Indent + description(elNo));
            grade = gradeNone;
        }
        if (grade == 6 && isItem) {
            ErrorMsg(QStringLiteral("Grade cannot be 6") + LineBreak + description(elNo));
            grade = gradeNone;
        }
        if (grade == -1) {
            ErrorMsg(QStringLiteral("Old style grading of automatic repetition in ") + description(elNo));
            grade = gradeAuto;
        }
        // Elements other than items carry no recall grade: both 0 to 5 and the old 6 end as
        // gradeTopicReview. The item test for 6 above leaves them alone, so the old grade still
        // arrives here.
        if (!isItem) {
            if (grade >= 0 && grade <= 5) {
                ErrorMsgHelp(QStringLiteral("Non-item review with a grade: %1").arg(grade) + Indent + description(elNo),
                             QStringLiteral("Non-item review with a grade"));
                grade = gradeTopicReview;
            } else if (grade == 6) {
                ErrorMsg(QStringLiteral("Old style topic grade in ") + description(elNo));
                grade = gradeTopicReview;
            }
        }
    } catch (const std::exception &e) {
        // The grade keeps whatever an earlier step already set, and the comparison below still
        // reports that change.
        ErrorMsgExc(QStringLiteral("Error fixing repetition history grades"), &e);
    }
    return grade != before;
}

bool FindBackwardRescheduledRecord(const TRepHistory &history, int i, int &pos)
{
    pos = 0;
    if (i < 1 || i >= history.size())
        return false;
    const TRepHistRecord &current = history[i - 1];
    const TRepHistRecord &next = history[i];
    // A rescheduled repetition repeats the counts of the one it replaces; a pair whose counts
    // differ is a real succession and stays.
    if (current.Repetitions != next.Repetitions || current.Lapses != next.Lapses)
        return false;
    // Learning days are compared, not raw dates, so two moments less than 24 hours apart can still
    // be one day apart.
    const int64_t currentDay = recordDay(current), nextDay = recordDay(next);
    // The record of the later day survives, unless its hour is unknown while the other's is known.
    // With days 100 and 101, pos is i and the first record goes; if the second has hour 255 and
    // the first hour 4, pos is i + 1 and the second goes.
    if (nextDay == currentDay + 1)
        pos = next.TheHour > 200 && current.TheHour < 200 ? i + 1 : i;
    else if (currentDay == nextDay + 1)
        pos = current.TheHour > 200 && next.TheHour < 200 ? i : i + 1;
    else
        return false;
    // Nothing is deleted here: pos stays a one-based position that the caller passes to
    // DeleteRepetitionRecord.
    InfoMsg(QStringLiteral("Ignoring record of backwardly rescheduled repetition") + LineBreak
            + QStringLiteral("Repetition: ") + FormatDateTimeLong(current.RepDate) + LineBreak
            + QStringLiteral("Successor: ") + FormatDateTimeLong(next.RepDate) + LineBreak
            + QStringLiteral("Deleting: ") + FormatDateTimeLong(history[pos - 1].RepDate) + LineBreak
            + description(current.ElNo) + LineBreak);
    return true;
}

bool GradeLapseMismatch(const TRepHistory &history, int i)
{
    const TRepHistRecord &current = history[i - 1];
    const TRepHistRecord &next = history[i];
    // Four steps are legal. From 5 repetitions and 1 lapse they are a pass to 6 and 1, a fail to
    // at most 5 repetitions with 2 lapses, a restart at 1 and 0, or a reset to 0 and 0.
    const bool fits = (!failing(next.Grade) && next.Repetitions == current.Repetitions + 1
                       && next.Lapses == current.Lapses)
                      || (failing(next.Grade) && next.Repetitions <= current.Repetitions
                          && next.Lapses == current.Lapses + 1)
                      || (next.Repetitions == 1 && next.Lapses == 0 && next.Repetitions <= current.Repetitions)
                      || (next.Repetitions == 0 && next.Lapses == 0 && next.Repetitions < current.Repetitions);
    // The message depends on recovery but the result does not, so callers see the mismatch in both
    // cases.
    if (!fits && Recovering)
        ErrorMsg(QStringLiteral("Wrong repetition, grade and lapses match") + Indent + description(next.ElNo) + Indent
                 + Indent + QStringLiteral("Date: ") + FormatDateTimeLong(next.RepDate));
    return !fits;
}

// Gives the learning days between two adjacent records, with a and b one-based. Failures return
// -1, which is also the honest answer when the second record lies a day earlier, so the caller
// here tests for a value above 0.
int GetIntervalFromHistory(const TRepHistory &history, int a, int b)
{
    try {
        if (b != a + 1) {
            ErrorMsg(QStringLiteral("Wrong call on GetIntervalFromHistory"));
            return -1;
        }
        if (a < 1 || b > history.size()) {
            ErrorMsg(QStringLiteral("Cannot get history interval beyond repetition history"));
            return -1;
        }
        const TRepHistRecord &x = history[a - 1], &y = history[b - 1];
        if (x.RepDate < 1.0 || y.RepDate < 1.0) {
            ErrorMsg(QStringLiteral("Cannot get interval from undated repetition") + Indent + description(x.ElNo));
            return -1;
        }
        return int(recordDay(y) - recordDay(x));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get interval from repetition history") + LineBreak
                        + (history.isEmpty() ? QString() : description(history.first().ElNo)),
                    &e);
        return -1;
    }
}

// Rates from 0 to 1 how well record x fits directly after record y. Both are zero-based indexes,
// or the NoneBefore and NoneAfter markers for the ends of the list. The rating is a weighted mean
// of the date, interval, count and lapse scores.
double SuccessionLikelihood(int x, int y, const TRepHistory &history)
{
    if (x < 0 && x == y)
        return 0.5;
    if (y == NoneAfter || x == NoneBefore)
        return 0;
    if (x == NoneAfter)
        return 1;
    try {
        // The throw is caught below in this same function, so a bad index yields a report and the
        // neutral 0.5, not an exception for the caller.
        if (x >= history.size() || y >= history.size() || x < 0 || (y < 0 && y != NoneBefore))
            throw ERangeError(QStringLiteral("Record %1 after record %2 out of range").arg(x).arg(y));
        const TRepHistRecord &X = history[x];
        // With nothing before it, a record fits only if it looks like a start: at most one
        // repetition, no lapses and no interval.
        if (y == NoneBefore)
            return X.Repetitions > 1 || X.Lapses > 0 || X.LastInterval != 0 ? 0 : 1;
        const TRepHistRecord &Y = history[y];
        TDateTime xDate = X.RepDate, yDate = Y.RepDate;
        double d = xDate - yDate;
        // At equal dates a first repetition beside a lapsed record is taken as a restart that came
        // later. If Y is the first repetition, d becomes -0.01 and the date score falls from 0.85
        // to 0.7, which speaks against X following it.
        if (d == 0) {
            if (firstRepetition(Y) && X.Lapses > 0 && X.Repetitions != 2)
                yDate += 0.01;
            if (firstRepetition(X) && Y.Lapses > 0 && Y.Repetitions != 2)
                xDate += 0.1;
            d = xDate - yDate;
        }
        double sum = 0, weights = 0;
        // Dividing by the summed weights lets a rule change its influence as well as its score.
        // For 4 repetitions after 3, no lapses, interval 10 and a gap of 10 days between retention
        // grades, the sum is 8 + 21.5 + 10 + 1 = 40.5 over 44, about 0.92.
        const auto add = [&](double score, double weight) {
            sum += score * weight;
            weights += weight;
        };
        // The date.
        add(d < -2 ? 0 : d < -1 ? 0.5 : d < 0 ? 0.7 : d < 1 ? 0.85 : 1, 8);
        const bool retention =
            (GradeProperties(X.Grade) & gpRetention) && (GradeProperties(Y.Grade) & gpRetention);
        // The interval.
        double score = 1, weight = 0.1;
        // Without retention grades on both sides the interval says little, so it gets a token
        // weight of 0.1.
        if (retention) {
            if (X.LastInterval <= 0) {
                score = 1;
                weight = 25;
            } else {
                // m is how many days the stored interval misses the real gap. Interval 10 with a
                // gap of 11.5 days gives 1.5, hence score 0.5 at weight 20.
                const double m = std::fabs(X.LastInterval - d);
                if (m > 2) {
                    score = 0;
                    weight = 20;
                } else if (m > 1) {
                    score = 0.5;
                    weight = 20;
                } else {
                    score = 0.86;
                    weight = 25;
                }
            }
            // A first repetition has no earlier one to measure its interval from, so this
            // overrides the verdict above with a weak, neutral one.
            if (firstRepetition(X)) {
                score = 0.5;
                weight = 2;
            }
        }
        add(score, weight);
        // The counts.
        const int q = int(X.Repetitions) - int(Y.Repetitions);
        // The rules below run in order and later ones override earlier ones, so their sequence
        // matters. X with 1 repetition and 1 lapse after Y with 5 and 0 first gets 0.6 and then 1,
        // as a plain restart after a lapse.
        score = 0;
        weight = 10;
        if (q == 1 && X.Lapses == Y.Lapses)
            score = 1;
        // A jump in the count means that records are missing between the two; the doubled weight
        // makes that zero pull harder.
        if (q > 1) {
            score = 0;
            weight = 20;
        }
        if (q < 0 && X.Lapses > Y.Lapses)
            score = 0.6;
        if (q < 0 && X.Lapses == Y.Lapses + 1 && X.Repetitions == 1) {
            score = 1;
            weight = 10;
        }
        if (q <= 0 && X.Lapses == 0 && X.Repetitions == 1)
            score = 0.85;
        if (q <= 0 && X.Lapses == 0 && X.Repetitions == 0)
            score = 1;
        // Equal counts discard the scores given just above, and only a restart at 1 with one more
        // lapse or with none earns them back.
        if (q == 0) {
            score = 0;
            weight = 10;
            if (X.Repetitions == 1 && (X.Lapses == Y.Lapses + 1 || X.Lapses == 0))
                score = 1;
        }
        add(score, weight);
        // The lapses.
        score = 1;
        weight = 0.1;
        // The lapses weigh at most 1 against 10 or 20 for the counts, so they mainly settle close
        // cases.
        if (retention) {
            score = 0;
            weight = 1;
            if (X.Lapses == Y.Lapses + 1)
                score = X.Repetitions == 1 ? 1 : 0.5;
            else if (X.Lapses == Y.Lapses)
                score = q == 1 ? 1 : 0.8;
        }
        add(score, weight);
        return sum / weights;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error determining succession of repetitions") + LineBreak
                        + (history.isEmpty() ? QString() : description(history.first().ElNo)),
                    &e);
        return 0.5;
    }
}

bool ShouldSwapNeighbourRecords(const TRepHistory &history, int i)
{
    try {
        const int c = i - 1, n = i;
        if (c < 0 || n >= history.size())
            throw ERangeError(QStringLiteral("No neighbours at %1").arg(i));
        const int p = c == 0 ? NoneBefore : c - 1;
        const int a = n == history.size() - 1 ? NoneAfter : n + 1;
        const auto S = [&history](int x, int y) { return SuccessionLikelihood(x, y, history); };
        // Compares the order p, n, c, a with the present p, c, n, a. The link between the two
        // neighbours counts in full and the two outer links count half each. A tie leaves the
        // records alone, so an undecided pair is not swapped back and forth on successive passes.
        return (S(n, p) + S(a, c)) / 2 + S(c, n) > (S(c, p) + S(a, n)) / 2 + S(n, c);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error sorting repetition history") + LineBreak
                        + (history.isEmpty() ? QString() : description(history.first().ElNo)),
                    &e);
        return false;
    }
}

// Judges records i and i + 1 (one-based, and i + 1 must exist) and sets the action for the caller:
// 1 swap, 2 delete the first, 3 delete the second, 4 interval filled in, 5 counts that do not fit,
// 0 nothing. A missing interval is written here directly; swaps and deletions are left to the
// caller.
void CompareNeighbourRecords(TRepHistory &history, int i, int &action)
{
    action = 0;
    TRepHistRecord &current = history[i - 1];
    TRepHistRecord &next = history[i];
    const bool unknown = unknownHour(current.TheHour) || unknownHour(next.TheHour);
    // A missing interval.
    if (next.LastInterval == 0 && !(next.Repetitions < 2 && next.Lapses == 0)) {
        // A negative gap, from records still out of order, is stored as 1. A gap of 1 is stored
        // without a message or an action, so the caller has to compare intervals to notice it.
        int64_t d = int64_t(Round(next.RepDate - current.RepDate));
        if (d < 0)
            d = 1;
        if (d > 1) {
            ErrorMsg(QStringLiteral("Interval changed from zero to %1").arg(d) + LineBreak
                     + QStringLiteral("Repetition date=") + FormatDateTimeLong(next.RepDate) + LineBreak
                     + description(next.ElNo) + LineBreak);
            action = 4;
        }
        next.LastInterval = RecordFieldValue<uint16_t>(d, "Interval");
    }
    if (GradeLapseMismatch(history, i))
        action = 5;
    // In order.
    if (current.RepDate < next.RepDate && action == 0) {
        // Ascending dates settle the order unless an hour is unknown and both records fall on the
        // same learning day or run backwards by day; such pairs go on to the tests below.
        if (!unknown || GetIntervalFromHistory(history, i, i + 1) > 0)
            return;
    }
    // Out of order by more than a day.
    if (next.RepDate + 1 < current.RepDate && (!unknown || action == 0 || action == 5)) {
        // A gap this wide needs no scoring: the dates alone decide the swap.
        action = 1;
        return;
    }
    // The same repetition twice.
    if (current.Repetitions == next.Repetitions && current.Lapses == next.Lapses
        && std::fabs(next.RepDate - current.RepDate) < 2) {
        InfoMsg(QStringLiteral("Deleting redundant repetition history record") + Indent + QStringLiteral("Date: ")
                + FormatDateTimeLong(next.RepDate) + Indent + description(next.ElNo));
        // The record with a real grade is worth more. If both or neither have one, the first goes
        // and the second stays.
        const bool currentGraded = current.Grade >= 0 && current.Grade <= 5;
        const bool nextGraded = next.Grade >= 0 && next.Grade <= 5;
        action = currentGraded && !nextGraded ? 3 : 2;
        return;
    }
    // A count mismatch alone changes nothing: unless swapping scores better, the action returns to
    // 0 so that the pass can still count as clean. An interval fill, action 4, is kept.
    if (ShouldSwapNeighbourRecords(history, i))
        action = 1;
    else if (action == 5)
        action = 0;
}

// Mends the history in place and returns whether anything changed. Passes repeat because a swap or
// deletion creates new neighbours; they stop at the first pass without an action, or at
// MaxHistoryCheckPasses if the records never settle.
bool CheckRepetitionHistory(TRepHistory &history, int elNo, TItemInfo &itemInfo)
{
    bool changed = false;
    if (history.isEmpty())
        return false;
    // Kept for the error message below, since deletions may have emptied the history by then.
    const int firstElement = history.first().ElNo;
    try {
        const bool isItem = itemInfo.EType == etItem;
        TDatabase *db = ActiveHistoryCollection();
        // Without an open collection or its queue the size is -1, which turns off the upper limit
        // on priorities.
        const int queueSize = db && db->PQueue ? db->PQueue->Size : -1;
        TDateTime lastDate = -1;
        double lastHour = -1;
        for (int pass = 1; pass <= MaxHistoryCheckPasses; ++pass) {
            bool clean = true;
            // Restarted with each pass, so the values handed to ReconcileLastRepetition come from
            // the last pass run.
            lastDate = -1;
            lastHour = -1;
            int i = 1;
            while (i <= history.size()) {
                TRepHistRecord &r = history[i - 1];
                if (r.ElNo != elNo) {
                    ErrorMsg(QStringLiteral("Wrong element in repetition history") + Indent + QStringLiteral("Found: ")
                             + description(r.ElNo) + Indent + QStringLiteral("Expected: ") + description(elNo));
                    DeleteRepetitionRecord(history, i);
                    clean = false;
                    changed = true;
                    // The position is not advanced: the deletion has moved the next record into
                    // this place, and it must be checked too.
                    continue;
                }
                if (r.RecType > repUnknown) {
                    ErrorMsg(QStringLiteral("Wrong repetition history record type: %1").arg(int(r.RecType)) + Indent
                             + description(elNo));
                    r.RecType = repUnknown;
                    changed = true;
                }
                // -1 stands for a priority that is not known and is left as it is; 0 and other
                // negative values become 1.
                if (r.PriorityPos < 1 && r.PriorityPos != -1) {
                    ErrorMsg(QStringLiteral("Negative priority in repetition history") + Indent + description(elNo));
                    r.PriorityPos = 1;
                    changed = true;
                }
                if (queueSize >= 0 && r.PriorityPos > queueSize) {
                    r.PriorityPos = queueSize;
                    changed = true;
                }
                if (r.RepDate > lastDate) {
                    lastDate = r.RepDate;
                    lastHour = r.TheHour;
                }
                // The stored grade is narrower than the int reference that FixRepetitionGrade
                // takes, so it goes through a copy and is written back on a change.
                int grade = r.Grade;
                if (FixRepetitionGrade(elNo, grade, isItem)) {
                    r.Grade = int8_t(grade);
                    changed = true;
                }
                if (r.TheHour < 0.00001) {
                    ErrorMsg(QStringLiteral("Old style N/A hour setting (0 or -1)") + Indent + description(elNo));
                    r.TheHour = 255;
                    changed = true;
                }
                if (!isItem) {
                    if (r.Difficulty != -1 && Recovering) {
                        InfoMsg(QStringLiteral("Setting non-item difficulty to indetermined") + Indent
                                + description(elNo));
                        r.Difficulty = -1;
                        changed = true;
                    }
                    if (r.Lapses != 0) {
                        ErrorMsg(QStringLiteral("Non-item review with %1 lapse(s)").arg(r.Lapses) + Indent
                                 + description(elNo));
                        r.Lapses = 0;
                        changed = true;
                    }
                }
                // The last record has had its own fields checked, but the neighbour tests below
                // read the record after it.
                if (i == history.size())
                    break;
                int pos = 0;
                // Whichever of the two is deleted, the survivor sits at position i afterwards, so
                // the comparison below goes on with it and its new successor, if there is one.
                if (FindBackwardRescheduledRecord(history, i, pos)) {
                    DeleteRepetitionRecord(history, pos);
                    changed = true;
                    if (i >= history.size())
                        break;
                }
                // A copy, not a reference: CompareNeighbourRecords may write the interval in
                // place, and the old value is needed to detect that.
                const TRepHistRecord before = history[i];
                int action = 0;
                CompareNeighbourRecords(history, i, action);
                if (history[i].LastInterval != before.LastInterval)
                    changed = true;
                switch (action) {
                case 1:
                    history.swapItemsAt(i - 1, i);
                    break;
                case 2:
                    DeleteRepetitionRecord(history, i);
                    break;
                case 3:
                    DeleteRepetitionRecord(history, i + 1);
                    break;
                default:
                    break;
                }
                // Even a lone interval fill or a swap asks for another pass, which also examines
                // records that a deletion moved under the current position.
                if (action != 0) {
                    clean = false;
                    changed = true;
                    if (i >= history.size())
                        break;
                }
                ++i;
            }
            if (clean)
                break;
        }
        if (!history.isEmpty() && ReconcileLastRepetition(history, itemInfo, lastHour, lastDate))
            changed = true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot correct repetition history") + Indent + description(firstElement), &e);
    }
    return changed;
}

// Compares the latest history date with the last repetition in the element record. If the element
// record is later, a record is added to the history; if the history is later, the element record
// is corrected. True means that one of the two changed.
bool ReconcileLastRepetition(TRepHistory &history, TItemInfo &itemInfo, double lastHour, TDateTime lastDate)
{
    if (itemInfo.LastRepetition <= 0 || history.isEmpty())
        return false;
    try {
        TDatabase &db = HistoryCollection();
        const int elNo = history.last().ElNo;
        const TDateTime infoDate = db.DayNoToDate(itemInfo.LastRepetition);
        int histDay = db.RepDateToDayNo(lastHour, lastDate);
        // The clamp keeps the day within the signed 16-bit field that it may be written to below.
        if (histDay > 32766) {
            ErrorMsg(QStringLiteral("Last repetition beyond 2076") + LineBreak + QString::number(histDay));
            histDay = 32766;
        }
        // Days that differ by one are accepted, so histories ending on day 999 or 1001 both match
        // a last repetition on day 1000.
        if (std::abs(histDay - itemInfo.LastRepetition) <= 1)
            return false;
        if (infoDate >= lastDate) {
            ErrorMsg(QStringLiteral("Fixing missing last repetition date") + Indent
                     + QStringLiteral("Repetition history: ") + FormatDateTimeLong(lastDate) + Indent
                     + QStringLiteral("Element info: ") + FormatDateTimeLong(infoDate) + Indent + description(elNo));
            const TRepHistRecord &last = history.last();
            TRepHistRecord r;
            // The added record stands for a repetition known just from the element record, so its
            // grade is gradeNone and its hour unknown. With the history ending on day 990 and the
            // element record on day 1000, its interval is 10.
            ClearRepetitionRecord(r);
            r.ElNo = elNo;
            r.Repetitions = RecordFieldValue<uint16_t>(last.Repetitions + 1, "Repetitions");
            r.Lapses = last.Lapses;
            r.Grade = gradeNone;
            int interval = itemInfo.LastRepetition - histDay;
            if (interval < 0) {
                ErrorMsg(QStringLiteral("Last added repetition history interval below 0") + LineBreak
                         + QString::number(interval));
                interval = 0;
            }
            r.LastInterval = RecordFieldValue<uint16_t>(interval, "Interval");
            r.RepDate = infoDate;
            r.TheHour = 255;
            r.RecType = repNormal;
            // False if a record within five seconds of this date already exists.
            return InsertRepetitionRecordByDate(history, r, false);
        }
        ErrorMsg(QStringLiteral("Last repetition date in ElementInfo.dat is older than the last repetition history "
                                "record:")
                 + Indent + QStringLiteral("Repetition history: ") + FormatDateTimeLong(lastDate) + Indent
                 + QStringLiteral("Item info: ") + FormatDateTimeLong(infoDate) + Indent
                 + QStringLiteral("Changing ElementInfo.dat date to ") + FormatDateTimeLong(db.DayNoToDate(histDay))
                 + Indent + description(elNo));
        itemInfo.LastRepetition = RecordFieldValue<int16_t>(histDay, "Last repetition");
        db.SetItemInfo(elNo, itemInfo);
        // True although the history itself is untouched, so CheckRepetitionHistory reports a
        // change and its caller goes on to save.
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding last history repetition record"), &e);
        return false;
    }
}

// ---- Inserting by date ----

int FindRepetitionInsertPosition(const TRepHistory &history, TDateTime date)
{
    // Positions are one-based, which leaves 0 free to mean that the repetition is already there.
    if (history.isEmpty())
        return 1;
    for (qsizetype i = 0; i < history.size(); ++i) {
        const TDateTime at = history[i].RepDate;
        // Relies on the list being oldest first: the loop stops at the first record not more than
        // five seconds before the date. With a record at 12:00:00, 11:59:50 goes in front of it,
        // 12:00:03 counts as the same repetition, and 12:00:10 moves on.
        if (at + FiveSeconds >= date)
            return date <= at - FiveSeconds ? int(i + 1) : 0;
    }
    return int(history.size() + 1);
}

bool InsertRepetitionRecordByDate(TRepHistory &history, const TRepHistRecord &record, bool checkDuplicate)
{
    try {
        const int pos = FindRepetitionInsertPosition(history, record.RepDate);
        // An already present repetition is refused without a message; the result alone tells the
        // caller.
        return pos != 0 && InsertRepetitionRecord(history, pos, record, checkDuplicate);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot insert repetition record") + LineBreak + description(record.ElNo), &e);
        return false;
    }
}

// ---- The element record ----

bool AskMoreAccurateHistoryData()
{
    if (TakeHistoryDataWithoutAsking)
        return true;
    QString answer;
    ShowChoices(QStringLiteral("Which repetition history data is more accurate?"),
                {QStringLiteral("R"), QStringLiteral("I"), QStringLiteral("C")}, answer,
                {QStringLiteral("Repetition history data"), QStringLiteral("Element information data"),
                 QStringLiteral("Cancel")});
    return answer == QLatin1String("R") || answer == QLatin1String("C");
}

// Returns 0 when the history is empty or agrees, 1 when it cannot be used or an error occurred, 3
// when the last history record took the element's data, and 4 when the element took the history's
// data. After 3 the history is changed in memory but not saved here.
int CompareHistoryWithElementInfo(int elNo, TItemInfo &itemInfo, TRepHistory &history)
{
    if (history.isEmpty())
        return 0;
    try {
        TDatabase &db = HistoryCollection();
        TRepHistRecord &last = history.last();
        if (last.ElNo != elNo) {
            ErrorMsg(QStringLiteral("Wrong element number in repetition history: ") + description(elNo));
            return 1;
        }
        if (itemInfo.EType != etItem && last.Lapses > 0) {
            ErrorMsg(QStringLiteral("Lapses reported for non-item element: ") + description(elNo));
            return 1;
        }
        const bool memorized = itemInfo.EStatus == esMemorized;
        if (!memorized && last.Repetitions > 0)
            InfoMsg(QStringLiteral("Warning! Modifying repetition history for non-memorized element:") + LineBreak
                    + description(elNo));
        const int lastDay = db.RepDateToDayNo(last.TheHour, last.RepDate);
        // Besides unequal counts, grades that contradict the element's count are a difference: a
        // failing grade with more than 1 repetition, or a grade of 3 to 5 with fewer than 2. The
        // history's date may be up to 13 minutes newer, since 1440 minutes make a day.
        const bool differ = itemInfo.Repetitions != last.Repetitions || itemInfo.Lapses != last.Lapses
                            || (failing(last.Grade) && itemInfo.Repetitions > 1)
                            || (last.Grade >= 3 && last.Grade <= 5 && itemInfo.Repetitions < 2)
                            || last.RepDate > itemInfo.LastRepDate + 13.0 / 1440
                            || std::abs(itemInfo.LastRepetition - db.DateToDayNo(last.RepDate)) > 1;
        if (!differ)
            return 0;
        // An element that is not memorized takes the history's data without a question; the user
        // is asked just for memorized ones.
        const int state = !memorized || AskMoreAccurateHistoryData() ? 4 : 3;
        if (state == 4) {
            // Done before the interval and last repetition change; ScheduleRepetition below enters
            // the element again under its new day.
            if (memorized)
                db.RemoveRepetition(elNo);
            itemInfo.Repetitions = last.Repetitions;
            itemInfo.Lapses = last.Lapses;
            // A record without an interval leaves the element's own interval in place.
            if (last.LastInterval != 0)
                itemInfo.Interval = last.LastInterval;
            // An interval or a single repetition shows that learning had begun, unless the last
            // record says the element was dismissed or forgotten.
            if (!memorized && (itemInfo.Interval != 0 || itemInfo.Repetitions == 1) && last.Grade != gradeDismissed
                && last.Grade != gradeForgotten) {
                itemInfo.EStatus = esMemorized;
                InfoMsg(QStringLiteral("Memorizing ") + description(elNo));
            }
            itemInfo.LastRepDate = last.RepDate;
            itemInfo.LastRepetition = RecordFieldValue<int16_t>(lastDay, "Last repetition");
            // A memorized element waits at least a day for its next
            // repetition: with no interval it would carry no burden.
            if (itemInfo.EStatus == esMemorized && itemInfo.Interval == 0)
                itemInfo.Interval = 1;
            int next = itemInfo.LastRepetition + itemInfo.Interval;
            // The next day must be at least 1, and the interval is stretched so that the sum still
            // holds. Last repetition -5 with interval 3 gives -2; next becomes 1 and the interval
            // 6.
            if (next <= 0) {
                next = 1;
                itemInfo.Interval = RecordFieldValue<uint16_t>(1 - itemInfo.LastRepetition, "Interval");
            }
            // Comes after the corrections above, so that after a first repetition UF equals the
            // final interval.
            if (itemInfo.Repetitions == 1)
                itemInfo.UF = TReal48::FromDouble(itemInfo.Interval);
            db.SetItemInfo(elNo, itemInfo);
            if (itemInfo.EStatus == esMemorized)
                db.ScheduleRepetition(elNo, next);
        } else {
            last.Repetitions = itemInfo.Repetitions;
            last.Lapses = itemInfo.Lapses;
            last.LastInterval = itemInfo.Interval;
            last.RepDate = itemInfo.LastRepDate;
            InfoMsg(QStringLiteral("Repetition history updated"));
        }
        return state;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compare repetition history with element info data"), &e);
        return 1;
    }
}

// ---- The repair ----

void RepairElementRepetitionHistory(int elNo, TRepHistory &history, int &repHistPtr)
{
    try {
        // Lives until the end of the try block, so the scope spans both loading and saving.
        TRepHistoryFileScope file;
        TItemInfo itemInfo;
        CollectRepetitionHistory(elNo, history, itemInfo);
        if (!CheckRepetitionHistory(history, elNo, itemInfo))
            return;
        if (Recovering) {
            ErrorMsg(QStringLiteral("Errors found in repetition history") + Indent + description(elNo));
            // During recovery the corrected history is reported but not saved here, and repHistPtr
            // keeps its old value.
            return;
        }
        InfoMsg(QStringLiteral("Updating erroneous repetition history") + Indent + description(elNo));
        TDatabase &db = HistoryCollection();
        // The check can delete the last remaining record; then there is nothing to save, and the
        // element's history is reset with a pointer of 0.
        if (history.isEmpty()) {
            db.ResetRepetitionHistory(elNo);
            repHistPtr = 0;
            return;
        }
        SaveRepetitionHistory(history);
        // The element record is read again because the copy above dates from before the save, and
        // the caller needs the current pointer.
        db.GetItemInfo(elNo, itemInfo);
        repHistPtr = itemInfo.RepHistPtr;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot repair repetition history") + Indent + description(elNo), &e);
    }
}
