// What other windows ask the collection about the memory of an element
// (difficulty, stability and retrievability, from the memory model's replay of
// its repetition history, and the older estimate from the record alone), and
// the repetition history kept by day: one subset file per calendar day of the
// elements repeated on it, under History/<yyyy>/<mm (mmm)>/ of the collection
// folder.
#include "database/Database.h"
#include "database/FileScopes.h"

#include "database/seams/ContentsServices.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/dialogs/ProgressBox.h"
#include "memory/model/MemoryFormulas.h"
#include "database/seams/MemoryServices.h"
#include "platform/Exceptions.h"
#include "memory/MemoryReplay.h"
#include "contents/ElementFilter.h"


namespace {

bool isMemorizedItem(const TItemInfo &record)
{
    return record.EType == etItem && record.EStatus == esMemorized;
}

// What the memory of an element is told from.
enum class TMemoryKind { None, NonItem, Item };

// Reads the element's record and, for a memorized item, replays its history.
TMemoryKind replay(TDatabase &db, int element, TItemInfo &record, TRepHistory &history, TDSRArray &states)
{
    db.GetItemInfo(element, record);
    // The status is tested before the type, so an item that is not memorized counts as None.
    if (record.EStatus != esMemorized)
        return TMemoryKind::None;
    if (record.EType != etItem)
        return TMemoryKind::NonItem;
    // Only this case fills history and states; the earlier returns leave them as the caller passed
    // them. The record is read in every case.
    MemoryServices().GetDSRData(element, history, states);
    return TMemoryKind::Item;
}

// A figure of a memorized element: fixed for a non-item, taken from the
// replay of its history for an item; 0 for an element not memorized.
template <class FromReplay>
double memoryFigure(TDatabase &db, int element, double nonItem, FromReplay fromReplay)
{
    TItemInfo record;
    TRepHistory history;
    TDSRArray states;
    switch (replay(db, element, record, history, states)) {
    case TMemoryKind::None:
        return 0;
    case TMemoryKind::NonItem:
        return nonItem;
    case TMemoryKind::Item:
        break;
    }
    return fromReplay(record, history, states);
}

// Days from the last repetition of the history (of the record when the
// history is empty) to a moment.
double daysSinceLast(const TRepHistory &history, const TItemInfo &record, TDateTime moment)
{
    TDateTime last = 0;
    double hour = 0;
    MemoryServices().GetLastRepetitionDateHour(history, last, hour, record);
    return moment - last;
}

} // namespace

namespace {

// One figure of GetDSR (0 difficulty, 1 stability, 2 retrievability); a
// failure is reported with the query's own text and gives its own value.
double dsrFigure(TDatabase &db, int element, int figure, const QString &failure, double failed)
{
    // GetDSR sets its figures to 0 before anything else and its result is not tested here, so an
    // element without a replay, such as a topic, gives 0 for any of the three.
    double dsr[3] = {0, 0, 0};
    try {
        db.GetDSR(element, dsr[0], dsr[1], dsr[2]);
        return dsr[figure];
    } catch (const std::exception &e) {
        ErrorMsgExc(failure + db.ElementDescription(element), &e);
        return failed;
    }
}

} // namespace

// ---- Memory queries ----

bool TDatabase::GetDSR(int ElementNo, double &D, double &S, double &R)
{
    // Cleared first, so that a caller who gets false finds zeros and not old values. False covers
    // elements that are not memorized, non-items and reported failures.
    D = S = R = 0;
    try {
        TItemInfo record;
        TRepHistory history;
        TDSRArray states;
        if (replay(*this, ElementNo, record, history, states) != TMemoryKind::Item)
            return false;
        D = GetLastDifficulty(states);
        S = GetLastStability(states);
        // R takes two steps: first the retrievability that follows from the days elapsed and the
        // stability, then the prediction made from that value together with S and D. GetExpR stops
        // after the first step.
        const double e = RetrievabilityAfter(daysSinceLast(history, record, ClockNow()), S);
        R = MemoryServices().PredictedRetrievability(e, S, D);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine DSR paramters for ") + ElementDescription(ElementNo), &e);
        return false;
    }
}

// Gives the figures as they stood on DayNo: the replay ends at that day, and the elapsed time is
// counted to that day and not to the present moment. Whether the element is a memorized item is
// judged by its record as it is now.
bool TDatabase::GetDSRFromDay(int ElementNo, int DayNo, double &D, double &S, double &R)
{
    D = S = R = 0;
    try {
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        if (!isMemorizedItem(record))
            return false;
        TRepHistory history;
        TDSRArray states;
        MemoryServices().GetDSRDataUpToDay(ElementNo, DayNo, history, states);
        // No states means that the replay up to that day yielded nothing to take a difficulty or
        // stability from.
        if (states.isEmpty())
            return false;
        D = GetLastDifficulty(states);
        S = GetLastStability(states);
        double e = RetrievabilityAfter(daysSinceLast(history, record, DayNoToDate(DayNo)), S);
        // The value is brought into the permitted range before the prediction uses it.
        ClampRetrievability(e);
        R = MemoryServices().PredictedRetrievability(e, S, D);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine DSR parameters for ") + ElementDescription(ElementNo), &e);
        return false;
    }
}

// Retrievability at the present moment, since GetDSR measures the elapsed time up to the clock.
// Repeated calls can therefore differ with no repetition in between.
double TDatabase::GetRetrievability(int ElementNo)
{
    return dsrFigure(*this, ElementNo, 2, QStringLiteral("Cannot determine retrievability for "), 0.05);
}

double TDatabase::GetStability(int ElementNo)
{
    return dsrFigure(*this, ElementNo, 1, QStringLiteral("Cannot determine stability for "), 0.5);
}

// The retrievability taken straight from elapsed time and last stability, without the prediction
// step of GetDSR. A memorized non-item gives 0.05, and an element that is not memorized gives 0.
double TDatabase::GetExpR(int ElementNo)
{
    try {
        return memoryFigure(*this, ElementNo, 0.05, [this](const TItemInfo &record, const TRepHistory &history,
                                                          const TDSRArray &states) {
            return RetrievabilityAfter(daysSinceLast(history, record, ClockNow()), GetLastStability(states));
        });
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot determine exponential approximation of retrievability for ")
                 + ElementDescription(ElementNo));
        return 0.05;
    }
}

// The difficulty after the last replayed repetition. Unlike the figures taken through GetDSR, a
// memorized non-item gives 0.5 here and not 0; an element that is not memorized still gives 0.
double TDatabase::GetDifficulty(int ElementNo)
{
    try {
        return memoryFigure(*this, ElementNo, 0.5,
                            [](const TItemInfo &, const TRepHistory &, const TDSRArray &states) {
                                return GetLastDifficulty(states);
                            });
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot determine element difficulty for ") + ElementDescription(ElementNo));
        return 0.5;
    }
}

// Estimates difficulty from the record alone, with no replay, and hands back the five parts as
// well as their weighted mean. For grade 3, 5 repetitions, 2 lapses, an interval of 200 and an AF
// of 3, the parts are 3/6, 15/30, 2/4, 2800/5600 and 7/14. Each is 0.5, and so is the result.
double TDatabase::GetDifficultyDetails(const TItemInfo &ItemInfo, double &FG, double &rep, double &LAP, double &INT,
                                       double &_AF)
{
    FG = rep = LAP = INT = _AF = 0;
    // An element that is not memorized gets a fixed 0.9, with all five parts left at 0.
    if (ItemInfo.EStatus != esMemorized)
        return 0.9;
    // A first grade above 5 is counted as 3. The part falls as the grade rises, from 6/9 at grade
    // 0 to 1/4 at grade 5.
    int grade = ItemInfo._FirstGrade;
    if (grade > 5)
        grade = 3;
    FG = double(6 - grade) / ((6 - grade) + 3);
    // Held at 0 from 20 repetitions on, so that a long history does not turn the part negative.
    // The interval is treated the same way below, from 3000 days on.
    const int repetitions = std::max(0, 20 - int(ItemInfo.Repetitions));
    rep = double(repetitions) / (repetitions + 15);
    LAP = double(ItemInfo.Lapses) / (ItemInfo.Lapses + 2);
    const int interval = std::max(0, 3000 - int(ItemInfo.Interval));
    INT = double(interval) / (interval + 2800);
    const double a = 10 - ItemInfo.AF.ToDouble();
    // Tested before the division: an AF of 17 would make the divisor 0. The result is then 1, with
    // _AF still 0 and the other four parts already filled in.
    if (a + 7 == 0 || !std::isfinite(a)) {
        ErrorMsg(QStringLiteral("Cannot estimate element difficulty"));
        return 1;
    }
    _AF = a / (a + 7);
    // The weights 1, 6, 8, 8 and 5 add up to 28, so the division makes this a mean. A weight that
    // is changed needs the divisor changed with it.
    return (1 * FG + 6 * rep + 8 * LAP + 8 * INT + 5 * _AF) / 28;
}

double TDatabase::GetOldDifficulty(const TItemInfo &ItemInfo)
{
    double fg = 0, rep = 0, lap = 0, interval = 0, af = 0;
    return GetDifficultyDetails(ItemInfo, fg, rep, lap, interval, af);
}

// The decision is left to the leech filter, which gets the record read here. Nothing is caught, so
// an exception goes on to the caller.
bool TDatabase::IsLeech(int ElementNo, bool WithPotential)
{
    TItemInfo record;
    GetItemInfo(ElementNo, record);
    TContentsServices &contents = ContentsServices();
    return contents.ElementPassesFilter(ElementNo, record, LeechFilter, WithPotential);
}

// ---- Erasing the repetition history ----

void TDatabase::ResetRepetitionHistory(int ElementNo)
{
    try {
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        // A history pointer of 0 means that the element has no history, so there is nothing to
        // erase.
        if (record.EStatus == esDeleted || record.RepHistPtr == 0)
            return;
        int pointer = record.RepHistPtr;
        // The history is deleted before the record is changed. If the deletion throws, the record
        // keeps its pointer and the operation is not counted.
        MemoryServices().DeleteElementRepetitionHistory(ElementNo, pointer);
        ++SubsetOperationRecord.NOActs;
        record.RepHistPtr = 0;
        SetItemInfo(ElementNo, record);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error resetting repetition history for ") + ElementDescription(ElementNo), &e);
    }
}

void TDatabase::DeleteRepetitionHistory()
{
    try {
        const int count = ItemInfoSize();
        TProgressBox box;
        box.Show(QStringLiteral("Resetting repetition history"), count);
        MemoryServices().EraseRepetitionHistoryFile();
        // An erase that failed (reported) leaves the history in place: the
        // records keep their pointers into it.
        if (FileExistsFast(ResolvePathCase(GetInfoPath() + QStringLiteral("/RepetitionHistory.dat"))))
            return;
        TRecordsScope records(*this);
        for (int element = 1; element <= count; ++element) {
            // The stored record as it is: only its history pointer changes.
            TItemInfo record;
            // Records are numbered from 0 in the file and elements from 1, so element 1 is record
            // 0.
            record.Read(ItemInfoFile.ReadRecord(element - 1));
            // Only records that hold a pointer are written back; the others cost no more than the
            // read.
            if (record.EStatus != esDeleted && record.RepHistPtr != 0) {
                record.RepHistPtr = 0;
                ItemInfoFile.WriteRecord(element - 1, record.Write());
            }
            if (element % 200 == 0) {
                box.ShowDone(element);
                if (box.Break())
                    break;
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error resetting repetition history"), &e);
    }
}

// ---- Subsets of the days ----

QString TDatabase::GetHistorySubsetFile(int DayNo)
{
    try {
        const TDateTime date = DayNoToDate(DayNo);
        // Each level takes the spelling it already has on disk.
        QString folder = ResolvePathCase(DatabasePath() + QStringLiteral("/History"));
        folder = ResolvePathCase(folder + u'/' + FormatDateTime(QStringLiteral("yyyy"), date));
        folder = ResolvePathCase(folder + u'/' + FormatDateTime(QStringLiteral("mm (mmm)"), date));
        if (!ForceFolderPath(folder))
            throw EWriteError(QStringLiteral("Cannot create ") + folder);
        return folder + u'/' + FormatDateTime(QStringLiteral("mmm dd, yyyy"), date) + QStringLiteral(".sub");
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error retrieving history subset file for Day #") + QString::number(DayNo), &e);
        return QString();
    }
}

void TDatabase::AddToRepHistSubset(int Date, int ElementNo)
{
    try {
        const QString file = GetHistorySubsetFile(Date);
        if (file.isEmpty())
            return;
        TQueue subset(file, OnDisk);
        // Added as unique, so an element repeated several times on one day is listed once.
        // GenerateHistorySubsets relies on this, as it can file the same day twice.
        subset.Add(ElementNo, Unique);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error writing history subset for ") + ElementDescription(ElementNo), &e);
    }
}

void TDatabase::GenerateHistorySubsets()
{
    try {
        const QString folder = DatabasePath() + QStringLiteral("/History");
        // The presence of the folder marks the subsets as made, and a later call returns here.
        if (PathAvailable(ResolvePathCase(folder)))
            return;
        // Created before the count is looked at, so that a collection without history gets its
        // mark too.
        ForceFolder(folder, false);
        // A collection of its root alone has no history to sort into days.
        const int count = ItemInfoSize();
        if (count <= 1)
            return;
        THistoryFileScope historyFile;
        TProgressBox box;
        box.ShowFileReport(QStringLiteral("Generating repetition history subsets"), count);
        for (int element = 1; element <= count; ++element) {
            if (element % 100 == 0) {
                box.ShowDone(element);
                if (box.Break())
                    break;
            }
            if (IsDeleted(element))
                continue;
            TRepHistory history;
            MemoryServices().GetRepetitionHistory(element, history);
            for (const TRepHistRecord &record : history) {
                // A record that names another element is reported but still filed, under the
                // element whose history is being read.
                if (record.ElNo != element)
                    box.Report(QStringLiteral("Wrong element in repetition history\r\n") + ElementDescription(element)
                                   + QStringLiteral("\r\nElement reported: #") + QString::number(record.ElNo),
                               true);
                const int day = RepDateToDayNo(record.TheHour, record.RepDate);
                AddToRepHistSubset(day, element);
                // A first repetition without lapses has no earlier one whose day could be worked
                // out.
                if (record.Repetitions == 1 && record.Lapses == 0)
                    continue;
                // The day of the repetition that scheduled this one.
                const int prior = day - record.LastInterval;
                // Day numbers start at 1. Day 10 with a last interval of 15 would give -5, which
                // is reported and not filed.
                if (prior < 1) {
                    ErrorMsg(QStringLiteral("Prior repetition date set before the start of the process\r\n")
                             + ElementDescription(element));
                    continue;
                }
                AddToRepHistSubset(prior, element);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot generate repetition history folders"), &e);
    }
}
