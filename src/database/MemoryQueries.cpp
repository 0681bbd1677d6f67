// What the collection tells of an element's memory state (difficulty,
// stability and retrievability from the memory model's replay of its
// history), and the repetition-history subsets: one element-number file per
// calendar day listing the elements repeated on that day.
#include "database/Database.h"

#include "core/Files.h"
#include "core/Folders.h"
#include "core/Messages.h"
#include "core/NumberDateFormat.h"
#include "core/Numeric.h"
#include "core/ProgressBox.h"
#include "core/Queue.h"
#include "database/FileScopes.h"
#include "memory/MemoryServices.h"

#include <cmath>
#include <memory>

namespace {

// R falls to 0.9 after S days: R = exp(-k t / S).
const double ForgettingConstant = std::log(10.0 / 9.0);

} // namespace

// Does the work for GetDSR and GetDSRFromDay; exceptions are left to them. The result is false,
// with D, S and R at 0, for an element that is not a memorized item and, with OnDay, for one
// without states up to DayNo.
bool TDatabase::DSRState(int ElementNo, bool OnDay, int DayNo, double &D, double &S, double &R)
{
    D = S = R = 0;
    TItemInfo record;
    GetItemInfo(ElementNo, record);
    if (record.EType != etItem || record.EStatus != esMemorized)
        return false;
    TMemoryServices &memory = MemoryServices();
    TRepHistory history;
    TDSRArray states;
    if (OnDay) {
        memory.GetDSRDataUpToDay(ElementNo, DayNo, history, states);
        if (states.isEmpty())
            return false;
    } else
        memory.GetDSRData(ElementNo, history, states);
    D = GetLastDifficulty(states);
    S = GetLastStability(states);
    TDateTime last = 0;
    double hour = 0;
    memory.GetLastRepetitionDateHour(history, last, hour, record);
    const double t = (OnDay ? DayNoToDate(DayNo) : ClockNow()) - last;
    // With S = 10 a t of 10 days gives exp(-ln(10/9)) = 0.9 and a t of 20 days gives 0.81. A
    // stability of 0 would divide by zero, so e is 0 then.
    double e = S != 0 ? SafeExp(-ForgettingConstant * t / S) : 0;
    // When the date of DayNo lies before the last repetition, t is negative and the exponential
    // exceeds 1.
    if (OnDay)
        ClampRetrievability(e);
    // The exponential is only an input here; the R handed back is the model's prediction from it
    // together with S and D.
    R = memory.PredictedRetrievability(e, S, D);
    return true;
}

bool TDatabase::GetDSR(int ElementNo, double &D, double &S, double &R)
{
    try {
        return DSRState(ElementNo, false, 0, D, S, R);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine DSR paramters for ") + ElementDescription(ElementNo), &e);
        return false;
    }
}

// The history is cut at DayNo, but the type and status tested are the element's current ones: an
// item memorized on that day and dismissed since gives false.
bool TDatabase::GetDSRFromDay(int ElementNo, int DayNo, double &D, double &S, double &R)
{
    try {
        return DSRState(ElementNo, true, DayNo, D, S, R);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine DSR parameters for ") + ElementDescription(ElementNo), &e);
        return false;
    }
}

// The result of GetDSR is not looked at: an element without a memory state yields 0, because
// DSRState clears its outputs first.
double TDatabase::GetRetrievability(int ElementNo)
{
    try {
        double d = 0, s = 0, r = 0;
        GetDSR(ElementNo, d, s, r);
        return r;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine retrievability for ") + ElementDescription(ElementNo), &e);
        return 0.05;
    }
}

double TDatabase::GetStability(int ElementNo)
{
    try {
        double d = 0, s = 0, r = 0;
        GetDSR(ElementNo, d, s, r);
        return s;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine stability for ") + ElementDescription(ElementNo), &e);
        return 0.5;
    }
}

// ---- Repetition-history subsets ----

QString TDatabase::HistoryFolder() const
{
    return ResolvePathCase(DatabasePath() + QStringLiteral("/History"));
}

// Asking for the name also creates the year and month folders, so the caller can write the file at
// once. Month folders start with the month number and thus sort in calendar order. An empty string
// means failure, already reported here.
QString TDatabase::GetHistorySubsetFile(int DayNo)
{
    try {
        const TDateTime date = DayNoToDate(DayNo);
        const QString folder = HistoryFolder() + QLatin1Char('/') + FormatDateTime(QStringLiteral("yyyy"), date)
                               + QLatin1Char('/') + FormatDateTime(QStringLiteral("mm (mmm)"), date);
        ForceFolderPath(folder);
        return folder + QLatin1Char('/') + FormatDateTime(QStringLiteral("mmm dd, yyyy"), date)
               + QStringLiteral(".sub");
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error retrieving history subset file for Day #%1").arg(DayNo), &e);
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
        // The scan in GenerateHistorySubsets can offer the same element for a day twice, once for
        // the repetition itself and once as the day before the next one; hence Unique.
        subset.Add(ElementNo, Unique);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error writing history subset for ") + ElementDescription(ElementNo), &e);
    }
}

void TDatabase::GenerateHistorySubsets()
{
    try {
        // The folder itself marks the work as done: once it exists, later calls return here, so
        // building the subsets anew needs it removed first.
        if (PathAvailable(HistoryFolder()))
            return;
        // Made before the size checks, so a collection with nothing to scan gets the folder too
        // and is not examined again by the next call.
        ForceFolder(DatabasePath() + QStringLiteral("/History"), false);
        THistoryFileScope history;
        TRecordsScope scope(*this);
        const int count = ItemInfoSize();
        // A new collection (the root alone) has nothing to scan.
        if (count < 1)
            return;
        if (count == 1) {
            TItemInfo root;
            GetItemInfo(1, root);
            if (root.RepHistPtr == 0)
                return;
        }
        auto box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
        box->ShowFileReport(QStringLiteral("Generating repetition history subsets"), count);
        for (int n = 1; n <= count; ++n) {
            // The box is updated and asked for a break only at every hundredth element; days
            // written before a break stay on disk.
            if (n % 100 == 0) {
                box->ShowDone(n);
                if (box->Break())
                    break;
            }
            if (IsDeleted(n))
                continue;
            TRepHistory chain;
            MemoryServices().GetRepetitionHistory(n, chain);
            for (const TRepHistRecord &r : chain) {
                // A record naming another element is reported but still counted for n, whose chain
                // it was found in.
                if (r.ElNo != n)
                    box->Report(QStringLiteral("Wrong element in repetition history\r\n") + ElementDescription(n)
                                    + QStringLiteral("\r\nElement reported: #%1").arg(r.ElNo),
                                true);
                const int day = RepDateToDayNo(r.TheHour, r.RepDate);
                AddToRepHistSubset(day, n);
                // A first repetition has no earlier one to list. Lapses is tested as well, so a
                // record with Repetitions at 1 after a lapse still leads back to its previous day.
                if (r.Repetitions == 1 && r.Lapses == 0)
                    continue;
                // The day of the previous repetition, which scheduled this one.
                const int previous = day - r.LastInterval;
                // Day 40 with a LastInterval of 12 gives 28. Day 5 with a LastInterval of 9 gives
                // -4, which lies before day 1 and is reported.
                if (previous < 1)
                    ErrorMsg(QStringLiteral("Prior repetition date set before the start of the process\r\n")
                             + ElementDescription(n));
                // This lists the element on the earlier day even when the chain holds no record of
                // that repetition.
                AddToRepHistSubset(previous, n);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot generate repetition history folders"), &e);
    }
}
