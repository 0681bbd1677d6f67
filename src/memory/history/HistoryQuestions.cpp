/*
 * Answers single questions about an element's repetitions by combining its element record with its
 * stored history. Three of the functions read the history themselves through GetRepetitionHistory;
 * the others work on one the caller passes in. Day numbers come from the collection's own
 * conversion of date and hour. Exceptions are caught here and reported, so a caller gets a usable
 * answer and not a throw.
 */
#include "memory/history/HistoryQuestions.h"

#include "core/Messages.h"
#include "database/Database.h"
#include "memory/history/HistoryCollection.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <cmath>
#include <cstdlib>

namespace {

// The record's day number with its hour as a fraction when the hour is known.
double dayWithHour(TDatabase &db, const TRepHistRecord &record)
{
    double day = db.RepDateToDayNo(record.TheHour, record.RepDate);
    // Hours of 200 and above, such as 255, stand for an unknown hour and leave the day number
    // whole.
    if (record.TheHour < 200)
        day += record.TheHour / 24;
    return day;
}

} // namespace

void ComputeCurrentAndPreviousIntervals(const TItemInfo &itemInfo, const TRepHistory &history, double &current,
                                        double &previous)
{
    current = itemInfo.Interval;
    previous = -1;
    // An element with at most one repetition and no lapse has no earlier interval, so previous
    // stays -1.
    if (itemInfo.Repetitions <= 1 && itemInfo.Lapses == 0)
        return;
    try {
        const double uf = itemInfo.UF.ToDouble();
        // The bound keeps a zero or tiny divisor out. An interval of 30 with a U-Factor of 2 gives
        // 15; the history below may replace it.
        if (uf > 0.0001)
            previous = current / uf;
        if (history.size() >= 2) {
            const TRepHistRecord &last = history.last();
            const int lastDay = HistoryCollection().RepDateToDayNo(last.TheHour, last.RepDate);
            // The last two dates describe the previous interval only if the history ends where the
            // element record does. With last days 500 and 502 the dates are used; with 500 and 510
            // the quotient stands.
            if (std::abs(lastDay - itemInfo.LastRepetition) <= 3)
                previous = last.RepDate - history[history.size() - 2].RepDate;
            else
                ErrorMsg(QStringLiteral("Large last date discrepancy between element info and repetition history"));
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing current and previous intervals"), &e);
    }
}

int PreviousIntervalFromHistory(const TItemInfo &itemInfo, const TRepHistory &history)
{
    double current = 0, previous = -1;
    ComputeCurrentAndPreviousIntervals(itemInfo, history, current, previous);
    // The -1 for unknown must be caught before rounding, or callers would receive a negative
    // interval.
    return previous < 0 ? 0 : int(Round(previous));
}

double GetLastRepetitionDayNumber(int elNo, double defaultDay)
{
    try {
        TRepHistory history;
        GetRepetitionHistory(elNo, history);
        return history.isEmpty() ? defaultDay : dayWithHour(HistoryCollection(), history.last());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot retrieve the date of the last repetition for ")
                        + HistoryElementDescription(elNo),
                    &e);
        return defaultDay;
    }
}

double GetFirstRepetitionDate(int elNo, const TItemInfo &itemInfo)
{
    // A day kept in the element record answers at once and spares reading the history.
    if (itemInfo.FirstRepetitionDay > 0)
        return itemInfo.FirstRepetitionDay;
    try {
        TRepHistory history;
        GetRepetitionHistory(elNo, history);
        return history.isEmpty() ? 0 : dayWithHour(HistoryCollection(), history.first());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot retrieve the date of the first repetition for ")
                        + HistoryElementDescription(elNo),
                    &e);
        return 0;
    }
}

void GetLastRepetitionDateHour(const TRepHistory &history, TDateTime &date, double &hour, const TItemInfo &itemInfo)
{
    // Set ahead of the try block so that a failure, like an empty history, leaves the hour
    // unknown.
    hour = 255;
    try {
        date = HistoryCollection().DayNoToDate(itemInfo.LastRepetition);
        if (!history.isEmpty()) {
            date = history.last().RepDate;
            hour = history.last().TheHour;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot retrieve last repetition date or hour"), &e);
    }
}

double InspectRepetitionHistory(int elNo, int &graded, int &firstLapse, int fromDay, int &lastPassed)
{
    graded = 0;
    firstLapse = -1;
    lastPassed = -1;
    try {
        TDatabase &db = HistoryCollection();
        TRepHistory history;
        GetRepetitionHistory(elNo, history);
        int passed = 0;
        for (const TRepHistRecord &record : std::as_const(history)) {
            // Tested before the date filter, so a first lapse counts even when it is older than
            // fromDay.
            if (record.Repetitions == 1 && record.Lapses == 1)
                firstLapse = 0;
            if (db.RepDateToDayNo(record.TheHour, record.RepDate) < fromDay)
                continue;
            const unsigned kind = GradeProperties(record.Grade);
            if (kind & gpGraded)
                ++graded;
            if (kind & gpPassed)
                ++passed;
        }
        if (!history.isEmpty())
            lastPassed = history.last().Grade > 2 ? 1 : 0;
        // Grades 4, 2 and 5 give 2 / 3. The zero test avoids a division by zero when no record in
        // the period was graded.
        return graded == 0 ? 0 : double(passed) / graded;
    } catch (const std::exception &e) {
        ErrorMsg(QStringLiteral("Error inspecting repetition history of ") + HistoryElementDescription(elNo));
        TDatabase *db = Database();
        // A measured index of 10 gives 0.9; without an open database the answer is 1.
        return db ? 1 - db->DataRecord.MeasuredFI.ToDouble() / 100 : 1;
    }
}
