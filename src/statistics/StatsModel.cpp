/*
 * Turns the open collection's figures into the texts, hints and colours of a grid of named rows,
 * and applies the few values a user may type back. Rows can be moved, so they are found by name:
 * the name strings are the keys that tie together the row list, the filling code, the hints and
 * the colours. Update fills the rows drawn from the collection, while UpdateTime fills Date, Alarm
 * and Time, so a full grid needs both. CellLook and RowHint read the text already stored in a row
 * and therefore belong after a refresh. The row order and the day's figures are shared state
 * outside the model.
 */
#include "statistics/StatsModel.h"

#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/text/DateText.h"
#include "core/text/NumberDateFormat.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/DisplayColours.h"
#include "database/elements/ElementSets.h"
#include "database/learning/BranchLearning.h"
#include "database/seams/MemoryServices.h"
#include "memory/older/OlderServices.h"
#include "memory/priority/Priority.h"
#include "database/seams/PlanningServices.h"

#include <QApplication>
#include <QPalette>
#include <cmath>
#include <exception>

// The current row order. It starts as a copy of the default list and is rewritten by MoveRow, and
// a newly made model takes its rows from it.
QStringList StatRowNames = DefaultStatRowNames();

const QStringList &DefaultStatRowNames()
{
    // Being local to the function, the list is built on the first call, so the initialisation of
    // StatRowNames above can already use it. A name changed here must change in fillRow,
    // UpdateTime, EditRow, CellLook and the descriptions too, or its row is no longer recognised
    // there.
    static const QStringList names{
        "Date",         "First day",    "Period",        "Memorized",   "Memorized items", "Memorized topics",
        "Memorized/Day", "Total",       "Items",         "Topics",      "Outstanding",     "Review",
        "Protection",   "Retention",    "Measured FI",   "R-Metric",    "Alarm",           "Burden",
        "Burden +/-",   "Avg Workload", "Exp Workload",  "Time",        "Avg time",        "Total time",
        "Lapses",       "Speed",        "Avg Cost",      "Exp Cost",    "Interval (I)",    "Interval (T)",
        "Repetitions",  "Rep count",    "Last Rep (I)",  "Last Rep (T)", "Next Rep (I)",   "Next Rep (T)",
        "Pending",      "Dismissed",    "Average FI",    "Completion",  "A-Factor"};
    return names;
}

namespace {

const QColor Navy(0, 0, 128), Purple(128, 0, 128), Blue(0, 0, 255), Aqua(0, 255, 255), Lime(0, 255, 0),
    Yellow(255, 255, 0), Red(255, 0, 0), Orange(238, 169, 66);

// Works on the finished text, so a value too small to show in three decimals is shortened as well:
// 0.0004 gives "0.000" and then "0".
QString shortZero(const QString &text) { return text == QLatin1String("0.000") ? QStringLiteral("0") : text; }

// In the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double x) { return int(std::nearbyint(x)); }

// The priority of the first valid element of an outstanding queue; 100 when
// there is none.
double firstValidPriority(TDatabase &db, const TQueue *queue)
{
    // Queue positions run from 1 to Size inclusive. The scan stops at the first valid element, so
    // the result is the best priority in the queue only if the queue is sorted by priority.
    if (queue)
        for (int i = 1; i <= queue->Size; ++i) {
            const int element = queue->GetItem(i);
            if (db.CorrectElement(element))
                return GetElementPriority(element);
        }
    return 100;
}

// The sign is dropped so that a moment already past still formats: -0.0625 days gives 01:30:00.
// Whole days do not show, which lets the same function format both a time span and a full
// date-time.
QString clockText(double days) { return FormatDateTime(QStringLiteral("hh:nn:ss"), std::fabs(days)); }

} // namespace

QString FixedText(double value, int decimals) { return QString::number(value, 'f', decimals); }

QString ProtectionText(TDatabase &db)
{
    // Without sorting, the front of a queue says nothing about priority, so no figure is given.
    // CellLook compares against this exact text and must be changed with it.
    if (!SettingsInForce.AutoSort)
        return QStringLiteral("Auto-sort is off");
    const double PI = firstValidPriority(db, db.OutstandingItems.get());
    const double PT = firstValidPriority(db, db.OutstandingTopics.get());
    const TDataRecord &dr = db.DataRecord;
    // Each part depends on memorized elements of its kind existing, not on its queue having
    // entries: an empty topic queue with memorized topics shows T=100.
    QString text = (dr.ItemMemorized > 0 ? QStringLiteral("I=") + FormatFloat(QStringLiteral("0.###"), PI) : QString())
                   + u' '
                   + (dr.MemorizedCount - dr.ItemMemorized > 0
                          ? QStringLiteral("T=") + FormatFloat(QStringLiteral("0.####"), PT)
                          : QString());
    // Removes the separating space when one part is missing, so " T=3.5" becomes "T=3.5"; with
    // both missing the text is empty and turns into N/A.
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("N/A") : text;
}

// Picks one state by precedence: a neural queue wins, then a random test with its queue, and both
// return at once. Drill and Pending are only provisional, since a loaded subset replaces them
// below.
QString ReviewStateText(TDatabase &db)
{
    // The dash means that no review is in progress; CellLook tests for it to decide whether the
    // row is highlighted.
    QString text = QStringLiteral("-");
    try {
        if (MemoryServices().NeuralQueue())
            return QStringLiteral("Neuro=") + QString::number(MemoryServices().NeuralQueueSize());
        const auto mode = TLearningMode(Services().ElementWindow().CurrentLearningMode());
        if (mode == lmRandomTest && db.RandomTestItems)
            return QStringLiteral("Random: ") + QString::number(db.RandomTestItems->Size()) + QStringLiteral(" el.");
        if (mode == lmDrill)
            text = QStringLiteral("Drill");
        else if (mode == lmPending)
            text = QStringLiteral("Pending");
        // Starts with the bare word and replaces it by counts only when both subset queues exist.
        // With 12 items, 3 topics and 40 pending elements the text is "12+3+40 (title)".
        if (db.LearnSubsetLoaded()) {
            text = SettingsInForce.BranchRoot != 0 ? QStringLiteral("Branch") : QStringLiteral("Subset");
            const TSubsetLearning &s = SubsetLearning;
            if (s.SubsetOutstanding && s.SubsetPending)
                text = QString::number(s.SubsetOutstandingItems + db.dIOutstanding) + u'+'
                       + QString::number(s.SubsetOutstandingTopics + db.dTOutstanding) + u'+'
                       + QString::number(s.SubsetPending->Size + db.dPending) + QStringLiteral(" (")
                       + SettingsInForce.SubsetTitle + u')';
        }
    } catch (const std::exception &e) {
        // After a failure the text assigned last is still returned, so the row shows at least the
        // dash or the mode name.
        ErrorMsgExc(QStringLiteral("Error displaying review statistics"), &e);
    }
    return text;
}

// Parses what the user typed, falling back to the value passed in, and limits the result to
// min..max. The text is rewritten to match: with limits 3 and 20, "25" returns 20 and leaves
// "20.000".
double ReadEditedValue(QString &text, double value, double max, double min)
{
    // Commas count as thousands separators, not decimal points: "1,234" reads as 1234 and "3,5" as
    // 35.
    QString typed = text;
    typed.remove(u',');
    bool ok = false;
    const double read = typed.trimmed().toDouble(&ok);
    // An unreadable, infinite or NaN entry keeps the passed value, which still goes through the
    // limits below.
    if (ok && std::isfinite(read))
        value = read;
    value = std::min(value, max);
    value = std::max(value, min);
    text = FixedText(value, 3);
    return value;
}

QString StatRowDescription(const QString &name)
{
    static const QList<std::pair<const char *, const char *>> descriptions{
        {"Date", "Current date"},
        {"Period", "Duration of the learning process from day one"},
        {"First day", "First day of the learning process"},
        {"Total", "Number of elements in the collection"},
        {"Items", "Number of items in the collection"},
        {"Topics", "Number of topics, concepts, and tasks in the collection"},
        {"Memorized", "Number of elements in the learning process and their proportion among all elements"},
        {"Memorized items", "Number of memorized items and their proportion among memorized elements"},
        {"Memorized topics", "Number of memorized topics, concepts, and tasks in the collection"},
        {"Memorized/Day", "Average number of items memorized per day of learning"},
        {"R-Metric", "Recall metric for Algorithm QV-17 over Alg. QV-15 (positive metric supports Alg. QV-17)"},
        {"Pending", "Number of items that have not yet been memorized"},
        {"Dismissed", "Number of elements that will not enter the learning process"},
        {"Outstanding", "Items and topics scheduled for repetition (plus final drill if any)"},
        {"Average FI", "Average requested forgetting index for memorized items (and the default forgetting index)"},
        {"Measured FI", "Proportion of items not remembered at repetitions (measured forgetting index) and today's "
                        "forgetting index"},
        {"Retention", "Proportion of memorized material that is actually remembered"},
        {"Burden", "Estimated average number of item and topic repetitions per day"},
        {"Burden +/-", "Today's change in the estimated average number of repetitions per day"},
        {"Repetitions", "Average number of repetitions per memorized item and topic"},
        {"Lapses", "Average number of repetition failures per memorized item (and number of today's lapses)"},
        {"Interval (I)", "Average current interval for memorized items"},
        {"Interval (T)", "Average current interval for memorized topics"},
        {"A-Factor", "Average A-Factor among memorized items and topics"},
        {"Last Rep (I)", "Average date of the last repetition for memorized items"},
        {"Last Rep (T)", "Average date of the last repetition for memorized topics"},
        {"Next Rep (I)", "Average date of the next repetition for memorized items"},
        {"Next Rep (T)", "Average date of the next repetition for memorized topics"},
        {"Completion", "Date of expected memorizing the current material at the current speed"},
        {"Review", "Number of memorized items. topics, and pending elements in subset or neural review"},
        {"Alarm", "Time to the next alarm and the clock time of the next alarm"},
        {"Time", "Time spent on answering questions and working with this collection today"},
        {"Total time", "Total time spent on repetitions"},
        {"Avg time", "Average time spent on responding to a question"},
        {"Rep count", "Total number of repetitions made in the present collection"},
        {"Avg Workload", "Average time spent on responding to item questions per day (from the first day of learning)"},
        {"Exp Workload", "Expected time needed to respond to all outstanding items per day assuming no postpones"},
        {"Speed", "Rough estimation of the acquisition rate in items per year per minute"},
        {"Avg Cost", "Total cost of memorizing a single item throughout the history of the collection"},
        {"Exp Cost", "Expected daily learning cost per memorized item assuming no postpones"},
        {"Protection", "Highest priority of elements still in the outstanding queue"}};
    // Row names are matched exactly, including case. An unknown name gives an empty string, which
    // RowHint replaces by the name itself.
    for (const auto &[row, description] : descriptions)
        if (name == QLatin1String(row))
            return QLatin1String(description);
    return QString();
}

// ---- TStatsModel ----

TStatsModel::TStatsModel()
{
    // Values stay empty until the first Update and UpdateTime.
    for (const QString &name : StatRowNames)
        Rows.append({name, QString()});
}

TDatabase *TStatsModel::OpenCollection()
{
    TDatabase *db = Database();
    // A database object that exists but is not opened counts as no collection, so callers need
    // only one null test.
    return db && db->Opened() ? db : nullptr;
}

int TStatsModel::RowOf(const QString &name) const
{
    for (int i = 0; i < Rows.size(); ++i)
        if (Rows[i].Name == name)
            return i;
    return -1;
}

// An unknown name and a row not yet filled both give an empty string; use RowOf to tell them
// apart.
QString TStatsModel::Value(const QString &name) const
{
    const int row = RowOf(name);
    return row < 0 ? QString() : Rows[row].Value;
}

// Returns false only when no collection is open. An error while filling is reported and still
// returns true.
bool TStatsModel::Update()
{
    TDatabase *db = OpenCollection();
    if (!db)
        return false;
    try {
        // The measured forgetting index, stored figure plus change, becomes the retained share as
        // a fraction. It is worked out once because the Retention, Speed and Avg Cost rows all use
        // it.
        const double R = FIToIntervalRatio(db->DataRecord.MeasuredFI.ToDouble() + db->dFI) / 100;
        CurrentRow = 1;
        for (TStatRow &row : Rows)
            fillRow(row, *db, R);
    } catch (const std::exception &e) {
        // The loop ends at the failing row: rows before it are new, while those after it keep
        // their previous texts.
        ErrorMsgExc(QStringLiteral("Error displaying process statistics"), &e);
    }
    return true;
}

// Fills one row according to its name. A name without a branch keeps its value, which is how Date,
// Alarm and Time are left to UpdateTime.
void TStatsModel::fillRow(TStatRow &row, TDatabase &db, double R)
{
    // The members of db starting with d are changes added to the stored figures of the record.
    // Some rows, such as Total and Rep count, read the record alone.
    const TDataRecord &dr = db.DataRecord;
    const int M = dr.MemorizedCount + db.dItemMemorized;
    const int MI = dr.ItemMemorized + db.dItemMemorized;
    const int P = db.PendingCount() + db.dPending;
    const int D = db.Today();
    const double itemBurden = dr.ItemBurden.ToDouble() + db.dItemBurden;
    const double topicBurden = dr.TopicBurden.ToDouble() + db.dTopicBurden;
    const double totalTime = dr.TotalRepetitionTime;
    const double ATim = dr.ATim.ToDouble();
    const QString &name = row.Name;
    QString &v = row.Value;
    auto is = [&name](const char *n) { return name == QLatin1String(n); };
    // Day 0 or below stands for no date, as when an average has nothing to average.
    auto dateOrNA = [](int day) { return day > 0 ? DayNoToDateStr(day) : QStringLiteral("N/A"); };

    if (is("First day")) {
        v = FormatDateTime(QStringLiteral("c"), db.FirstDate());
    } else if (is("Period")) {
        v = FormatInterval(D);
    } else if (is("Memorized")) {
        // The test avoids dividing by zero when nothing is memorized or pending, and the cast
        // avoids integer division: 30 memorized and 10 pending give 75.0.
        const QString percent = M + P < 1 ? QStringLiteral("0") : FixedText(double(M) / (M + P) * 100, 1);
        v = FormatThousands(M) + QStringLiteral(" el. (") + percent + QStringLiteral("%)");
    } else if (is("Memorized items")) {
        v = FormatThousands(dr.ItemMemorized) + QStringLiteral(" it.");
        if (dr.MemorizedCount >= 1)
            v += QStringLiteral(" (")
                 + FormatFloat(QStringLiteral("0.#"), double(dr.ItemMemorized) / dr.MemorizedCount * 100)
                 + QStringLiteral("%)");
    } else if (is("Memorized topics")) {
        const int T = dr.MemorizedCount - dr.ItemMemorized;
        v = FormatThousands(T) + QStringLiteral(" top.");
        if (dr.MemorizedCount >= 1)
            v += QStringLiteral(" (") + FormatFloat(QStringLiteral("0.#"), double(T) / dr.MemorizedCount * 100)
                 + QStringLiteral("%)");
    } else if (is("Memorized/Day")) {
        v = FixedText(double(MI) / D, 4) + QStringLiteral(" it/day");
    } else if (is("Total")) {
        v = FormatThousands(dr.Total) + QStringLiteral(" el.");
    } else if (is("Items")) {
        v = FormatThousands(dr.ItemTotal) + QStringLiteral(" it.");
    } else if (is("Topics")) {
        v = FormatThousands(dr.Total - dr.ItemTotal) + QStringLiteral(" top.");
    } else if (is("Outstanding")) {
        v = OutstandingCountStr(db) + QStringLiteral(" el.");
    } else if (is("Review")) {
        v = ReviewStateText(db);
    } else if (is("Protection")) {
        v = ProtectionText(db);
    } else if (is("Retention")) {
        v = FixedText(R * 100, 4) + u'%';
    } else if (is("Measured FI")) {
        v = FixedText(dr.MeasuredFI.ToDouble() + db.dFI, 2) + QStringLiteral("% ");
        // Today's index in brackets appears only once a repetition has been made today.
        if (DayFigures.Repetitions + db.dReps > 0)
            v += u'(' + FixedText(db.TodayFI(), 1) + QStringLiteral("%)");
    } else if (is("R-Metric")) {
        // Without cases there is nothing to compare. Otherwise metrics of 0.32 and 0.30 give "2
        // %", and CellLook picks its colour by the sign of the same difference.
        v = DayFigures.Cases == 0 ? QStringLiteral("-")
                                  : FormatFloat(QStringLiteral("0.####"),
                                                (DayFigures.QV16Metric - DayFigures.QV17Metric) * 100)
                                        + QStringLiteral(" %");
    } else if (is("Burden")) {
        // Items come first, then topics: 12.5 and 0 give "12.500+0".
        v = shortZero(FixedText(itemBurden, 3)) + u'+' + shortZero(FixedText(topicBurden, 3));
    } else if (is("Burden +/-")) {
        // Change against the burdens held in DayFigures. The brackets keep a minus sign apart from
        // the joining plus, as in "(-0.120)+(0.030)".
        v = u'(' + shortZero(FixedText(itemBurden - DayFigures.ItemBurden, 3)) + QStringLiteral(")+(")
            + shortZero(FixedText(topicBurden - DayFigures.TopicBurden, 3)) + u')';
        if (v == QLatin1String("(0)+(0)"))
            v = QStringLiteral("No change");
    } else if (is("Avg Workload")) {
        v = FormatRepetitionTime(totalTime / D);
    } else if (is("Exp Workload")) {
        // ATim is in seconds and the time formatter takes days, hence the division. At 10 seconds
        // and 86.4 repetitions a day this is 0.01 day, or 14.4 minutes.
        v = FormatRepetitionTime(ATim / 3600 / 24 * itemBurden);
    } else if (is("Avg time")) {
        v = FixedText(ATim, 3) + QStringLiteral(" sec.");
    } else if (is("Total time")) {
        v = totalTime == 0 ? QStringLiteral("N/A") : FormatRepetitionTime(totalTime);
    } else if (is("Lapses")) {
        v = MI > 0 ? FixedText(dr.AL.ToDouble() + db.dAL, 5) + QStringLiteral(" (")
                         + QString::number(DayFigures.Lapses + db.dLapses) + u')'
                   : QStringLiteral("N/A");
    } else if (is("Speed")) {
        // Clamping comes before the narrowing cast because 65536 would otherwise wrap to 0. The
        // factor R counts only the share of the material that is retained.
        const double S = LearningSpeed(MI, uint16_t(std::clamp(D, 0, 65535)), totalTime / D) * R;
        v = S < 1 ? QStringLiteral("N/A") : FormatFloat(QStringLiteral("0.###"), S) + QStringLiteral(" it/ann/min");
    } else if (is("Avg Cost")) {
        if (MI > 0 && totalTime > 0) {
            double C = totalTime / MI;
            // Dividing by the retained share charges forgotten items to the remaining ones: 2 days
            // over 1000 items is 2.88 minutes each, and 3.2 at R = 0.9. The test avoids dividing
            // by zero.
            if (R > 0)
                C /= R;
            v = FormatRepetitionTime(C) + QStringLiteral(" (min/it)");
        } else {
            v = QStringLiteral("N/A");
        }
    } else if (is("Exp Cost")) {
        // Daily repetition time divided by items memorized per day. At 10 seconds, a burden of 60
        // and 1000 items in 500 days, that is 600 / 2 = 300 seconds, or 5 minutes; 86400 converts
        // seconds to days.
        v = MI > 0 ? FormatRepetitionTime(ATim * itemBurden / (double(MI) / D) / 86400) + QStringLiteral(" (min/it)")
                   : QStringLiteral("N/A");
    } else if (is("Interval (I)")) {
        v = FormatInterval(roundHalfEven(dr.AII.ToDouble() + db.dAII));
    } else if (is("Interval (T)")) {
        v = FormatInterval(roundHalfEven(dr.ATI.ToDouble() + db.dATI));
    } else if (is("Repetitions")) {
        v = QStringLiteral("I=") + FixedText(dr.AIR.ToDouble() + db.dAIR, 3) + QStringLiteral(" T=")
            + FixedText(dr.ATR.ToDouble() + db.dATR, 3);
    } else if (is("Rep count")) {
        v = FormatThousands(dr.TotalRepetitionsCounter);
    } else if (is("Last Rep (I)")) {
        v = dateOrNA(roundHalfEven(dr.AILR.ToDouble() + db.dAILR));
    } else if (is("Last Rep (T)")) {
        v = dateOrNA(roundHalfEven(dr.ATLR.ToDouble() + db.dATLR));
    } else if (is("Next Rep (I)")) {
        // The next date is the average last date plus the average interval, rounded once after
        // adding: 1000.4 + 20.3 gives day 1021, while rounding each part first would give 1020.
        v = MI > 0 ? DayNoToDateStr(roundHalfEven(dr.AILR.ToDouble() + db.dAILR + dr.AII.ToDouble() + db.dAII))
                   : QStringLiteral("N/A");
    } else if (is("Next Rep (T)")) {
        v = dateOrNA(roundHalfEven(dr.ATLR.ToDouble() + db.dATLR + dr.ATI.ToDouble() + db.dATI));
    } else if (is("Pending")) {
        v = QString::number(P) + QStringLiteral(" el.");
    } else if (is("Dismissed")) {
        // Dismissed elements are what remains of the total: 500 elements with 120 pending and 300
        // memorized leave 80.
        v = FormatThousands(dr.Total - P - M) + QStringLiteral(" el.");
    } else if (is("Average FI")) {
        // The bracketed default is the part EditRow changes when this row is edited; the average
        // itself is computed.
        v = FixedText(dr.AFI.ToDouble() + db.dAFI, 2) + QStringLiteral("% (") + QString::number(dr.DefaultFI)
            + QStringLiteral("%)");
    } else if (is("Completion")) {
        // A negative period means the material will not be completed, and less than one day means
        // today. Otherwise the sum is rounded to a whole day, which removes the time of day.
        const double C = db.GetCompletionPeriod();
        if (C < 0)
            v = QStringLiteral("never");
        else if (C < 1)
            v = QStringLiteral("today");
        else
            v = FormatDateTime(QStringLiteral("c"), std::nearbyint(Now() + C));
    } else if (is("A-Factor")) {
        QString I = FixedText(dr.AIAF.ToDouble() + db.dAIAF, 2);
        // A factor that rounds to zero is left out. The strings compared must have as many
        // decimals as the calls above them: two for items, three for topics.
        I = I == QLatin1String("0.00") ? QString() : QStringLiteral("I=") + I;
        QString T = FixedText(dr.ATAF.ToDouble() + db.dATAF, 3);
        T = T == QLatin1String("0.000") ? QString() : QStringLiteral("T=") + T;
        v = (I + u' ' + T).trimmed();
        if (v.isEmpty())
            v = QStringLiteral("N/A");
    }
}

// Refreshes the three clock rows wherever they stand in the grid. The Alarm row works without a
// collection; Date and Time then keep their old texts.
void TStatsModel::UpdateTime(bool keepAlarm, QString *alarmDisplay)
{
    // Cleared before anything can fail or be skipped, so an empty text reliably means that there
    // is no countdown to show.
    if (alarmDisplay)
        alarmDisplay->clear();
    try {
        TDatabase *db = OpenCollection();
        const TDateTime now = Now();
        for (TStatRow &row : Rows) {
            if (row.Name == QLatin1String("Date")) {
                if (db)
                    row.Value = db->GetDateString();
            } else if (row.Name == QLatin1String("Alarm")) {
                // Leaves the cell alone while the user may be typing in it; the countdown text
                // stays empty in that case too.
                if (keepAlarm)
                    continue;
                const double alarm = PlanningServices().AlarmTime();
                // Values below 1 mean that no alarm is set; EditRow uses the same limit.
                if (alarm < 1) {
                    row.Value = QStringLiteral("-");
                } else {
                    // Time left, then the alarm's clock time: at 14:00 an alarm for 14:30 gives
                    // "00:30:00 (14:30:00)". Once it has passed, the first part counts upwards,
                    // and the separate countdown is no longer set.
                    row.Value = clockText(alarm - now) + QStringLiteral(" (") + clockText(alarm) + u')';
                    if (now < alarm && alarmDisplay)
                        *alarmDisplay = clockText(alarm - now);
                }
            } else if (row.Name == QLatin1String("Time")) {
                if (!db)
                    continue;
                // A reference, so the corrections below change the shared start time and hold for
                // later calls.
                TDateTime &start = DayFigures.StartTime;
                if (now < start) {
                    // Restarting from now keeps the elapsed time from going negative. It is done
                    // before the message, so a later call does not find the same condition and
                    // warn again.
                    start = now;
                    InfoMsg(QStringLiteral("Warning! The date has been changed back!"));
                }
                if (now - start > 1.6666666666666667) {
                    // The length is kept before start is overwritten, because the message still
                    // needs it. The limit tested above is in days and equals 40 hours.
                    const double session = now - start;
                    start = now;
                    InfoMsg(QStringLiteral("Warning! Check your date setting!\r\nThis session is reported as lasting ")
                            + FormatRepetitionTime(session));
                }
                // Repetition time first, then in brackets the time since start plus the time
                // already held in DayFigures.Time.
                row.Value = FormatRepetitionTime(DayFigures.RepTime) + QStringLiteral(" (")
                            + FormatRepetitionTime(now - start + DayFigures.Time) + u')';
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating time statistics"), &e);
    }
}

// Use the texts only when this returns true: after an error Memorized may already be set while
// Outstanding is not.
bool TStatsModel::StatusBarTexts(TStatusBarTexts &texts)
{
    TDatabase *db = OpenCollection();
    if (!db)
        return false;
    try {
        const TDataRecord &dr = db->DataRecord;
        const int MI = dr.ItemMemorized + db->dItemMemorized;
        texts.Memorized = QString::number(MI) + QStringLiteral(" it+") + QString::number(dr.MemorizedCount - MI)
                          + QStringLiteral(" top");
        // The final drill counts as outstanding work, so it also raises the day's maximum.
        const int N = db->OutstandingCount(true) + (db->Drill ? db->Drill->Size : 0) + db->dDrill;
        // Raises the maximum so that stored part plus change equals N: with 100 stored, a change
        // of 5 and N = 110, it stores 105. A smaller N leaves it as it is, so the bar shows
        // progress against the day's peak.
        if (N > DayFigures.MaxOutstanding + db->dMaxOutstanding)
            DayFigures.MaxOutstanding = N - db->dMaxOutstanding;
        const int maximum = DayFigures.MaxOutstanding + db->dMaxOutstanding;
        texts.Outstanding = maximum == 0 ? QStringLiteral("Done!")
                                         : u'(' + OutstandingCountStr(*db) + QStringLiteral(")/")
                                               + QString::number(maximum);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating status bar"), &e);
        return false;
    }
}

// Both positions must be valid and different, otherwise nothing happens. The row ends up at index
// to: moving 0 to 2 in A, B, C gives B, C, A.
void TStatsModel::MoveRow(int from, int to)
{
    if (from < 0 || to < 0 || from >= Rows.size() || to >= Rows.size() || from == to)
        return;
    Rows.move(from, to);
    // The shared order is rebuilt from the rows, so it stays in step and outlives this model.
    StatRowNames.clear();
    for (const TStatRow &row : Rows)
        StatRowNames << row.Name;
}

// Applies a typed value and returns the text the cell should show. A refused edit reports it,
// leaves the row's stored value alone and returns the typed text. Without a collection only Alarm
// can be edited.
QString TStatsModel::EditRow(int row, const QString &typed)
{
    if (row < 0 || row >= Rows.size())
        return typed;
    const QString name = Rows[row].Name;
    TDatabase *db = OpenCollection();
    QString text = typed;
    auto is = [&name](const char *n) { return name == QLatin1String(n); };
    if (db && is("Measured FI")) {
        ReadEditedValue(text, db->DataRecord.MeasuredFI.ToDouble(), 100, 0);
    } else if (db && is("Average FI")) {
        // Unreadable input falls back to the current default. The limits 3 and 20 keep the rounded
        // result within uint8_t, and 7.6 is stored as 8.
        const double v = ReadEditedValue(text, db->DataRecord.DefaultFI, 20, 3);
        db->DataRecord.DefaultFI = uint8_t(std::nearbyint(v));
    } else if (db && is("Total time")) {
        // The entry is a plain number of days, although the row normally shows a formatted time.
        db->DataRecord.TotalRepetitionTime = ReadEditedValue(text, db->DataRecord.TotalRepetitionTime, 365, 0);
    } else if (db && is("Rep count")) {
        const double v = ReadEditedValue(text, db->DataRecord.TotalRepetitionsCounter, 10000000, 0);
        db->DataRecord.TotalRepetitionsCounter = int32_t(std::nearbyint(v));
    } else if (is("Alarm")) {
        const double alarm = PlanningServices().AlarmTime();
        // The entry is in minutes from now, at most one day. Unreadable input keeps the time left,
        // so an alarm half an hour ahead stays at 30; one already past is limited to 0 and
        // therefore stopped.
        const double minutes = ReadEditedValue(text, alarm >= 1 ? (alarm - Now()) * 1440 : 0, 1440, 0);
        if (minutes == 0)
            PlanningServices().StopAlarm(true);
        else
            PlanningServices().SetAlarmIn(minutes);
    } else {
        InfoMsg(name + QStringLiteral(" entry cannot be modified"));
        return typed;
    }
    // Keeps the plain number with three decimals in the row until the next refresh formats it
    // again.
    Rows[row].Value = text;
    return text;
}

QString TStatsModel::RowHint(int row) const
{
    if (row < 0 || row >= Rows.size())
        return QString();
    const TStatRow &r = Rows[row];
    // A nameless row gets the hint for the whole window.
    if (r.Name.isEmpty())
        return QStringLiteral("Statistics window displays most important parameters of the learning process");
    const QString description = StatRowDescription(r.Name);
    return (description.isEmpty() ? r.Name : description) + QStringLiteral(": ") + r.Value;
}

TStatCellLook TStatsModel::CellLook(int row) const
{
    // Rows matched by no rule below, and invalid indexes, return this default look.
    TStatCellLook look;
    if (row < 0 || row >= Rows.size())
        return look;
    // Several rules depend on the row's text, so the wording here must match what fills it: the
    // dash of Review and Alarm, and Protection's auto-sort message. Alarm is yellow while the
    // alarm lies ahead and red once it is reached.
    const TStatRow &r = Rows[row];
    auto set = [&look](const QColor &background, const QColor &text, bool bold) {
        look.Custom = true;
        look.Background = background;
        look.Text = text;
        look.Bold = bold;
    };
    const QColor black(0, 0, 0), white(255, 255, 255);
    if (r.Name == QLatin1String("Outstanding") || (r.Name == QLatin1String("Review") && r.Value != QLatin1String("-"))) {
        set(Navy, white, true);
    } else if (r.Name == QLatin1String("R-Metric")) {
        if (DayFigures.QV16Metric - DayFigures.QV17Metric > 0)
            set(Orange, black, false);
        else
            set(Purple, white, true);
    } else if (r.Name == QLatin1String("Memorized items")) {
        set(Blue, white, true);
    } else if (r.Name == QLatin1String("Measured FI")) {
        set(Aqua, black, false);
    } else if (r.Name == QLatin1String("Memorized topics")) {
        set(Lime, black, false);
    } else if (r.Name == QLatin1String("Alarm") && r.Value != QLatin1String("-") && !r.Value.isEmpty()) {
        set(Now() < PlanningServices().AlarmTime() ? Yellow : Red, black, false);
    } else if (r.Name == QLatin1String("Date") && r.Value.contains(QLatin1String("close"))) {
        set(Red, black, false);
    } else if (r.Name == QLatin1String("Protection") && r.Value != QLatin1String("Auto-sort is off")) {
        set(Orange, black, false);
    } else if (r.Name == QLatin1String("Burden") || r.Name == QLatin1String("Memorized")) {
        // Read on each call, so these two rows follow a change of the application palette.
        const QPalette palette = QApplication::palette();
        set(palette.color(QPalette::Base), palette.color(QPalette::Text), false);
    }
    return look;
}
