// An element's learning parameters besides its schedule: its priority, its
// ordinal, its A-Factor and its requested forgetting index, with the typed
// variants of the element windows; and the measured forgetting index and the
// other running figures of the header that are not kept per element.
//
// A memorized element counts in the header's averages: a change of its
// A-Factor or forgetting index takes it out of them first and puts it back
// afterwards.
#include "database/Database.h"
#include "database/CollectionSettings.h"
#include "database/FileScopes.h"

#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "memory/priority/Priority.h"
#include "platform/Numbers.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

// Changes a field of the element's record that a memorized element counts
// with in the header: its contribution is taken out before the change and put
// back after it. change answers whether it changed the field.
template <class Change>
void changeCountedField(TDatabase &db, int element, Change change, const QString &failure)
{
    try {
        TRecordsScope records(db);
        TItemInfo record;
        db.GetItemInfo(element, record);
        const bool counted = record.EStatus == esMemorized;
        // UpdateParameters works from the record it is given, so -1 must see the old value and +1
        // the new one. With an average A-Factor of 2 over 3 items, a change from 1.5 to 3 first
        // gives (2*3 - 1.5)/2 = 2.25 and then (3 + 2.25*2)/3 = 2.5.
        if (counted)
            db.UpdateParameters(record, -1);
        if (change(record))
            ++SubsetOperationRecord.NOActs;
        if (counted)
            db.UpdateParameters(record, +1);
        // The record is written back even when change answered false; only NOActs tells a real
        // change from a repeated value.
        db.SetItemInfo(element, record);
    } catch (...) {
        // The failure text has to end so that the element's description can follow it. No
        // exception reaches the caller.
        ErrorMsg(failure + db.ElementDescription(element));
    }
}

} // namespace

void TDatabase::ChangePriorityBy(int ElementNo, double TheChange)
{
    // A change this small, in either direction, ends here, before the priority is read or written.
    if (std::fabs(TheChange) < 0.00001)
        return;
    try {
        // The sum is held within 0 to 100, so a change of +5 at priority 98 stores 100, and a
        // large negative change stops at 0.
        const double priority = std::clamp(GetElementPriority(ElementNo) + TheChange, 0.0, 100.0);
        SetElementPriority(ElementNo, priority);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error changing element priority"), &e);
    }
}

void TDatabase::ChangePriorityByGrade(int ElementNo, int Grade)
{
    ChangePriorityBy(ElementNo, GradePriorityChange(Grade));
}

// ---- Ordinal ----

void TDatabase::SetOrdinal(int ElementNo, double ordinal)
{
    try {
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        const TReal48 value = TReal48::FromDouble(ordinal);
        // The comparison is made after the conversion to TReal48, so two doubles that convert to
        // the same stored value cost no write and no NOActs. The ordinal is not among the figures
        // UpdateParameters counts, so the header needs no -1 and +1 here.
        if (record.Ordinal != value) {
            record.Ordinal = value;
            ++SubsetOperationRecord.NOActs;
            SetItemInfo(ElementNo, record);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error setting ordinal at ") + ElementDescription(ElementNo), &e);
    }
}

double TDatabase::GetOrdinal(int ElementNo)
{
    try {
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        return record.Ordinal.ToDouble();
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot access ordinal for element ") + QString::number(ElementNo));
        // A caller cannot tell this 0 from a stored ordinal of 0; only the message marks the
        // failure.
        return 0;
    }
}

void TDatabase::ModifyOrdinal(int ElementNo, const QString &OrdinalStr)
{
    double value = 0;
    // Both limits are included. The range is checked here and not in SetOrdinal, so code that
    // calls SetOrdinal directly can store values outside it.
    if (TryStrToFloat(OrdinalStr, value) && value >= 0 && value <= 1000000)
        SetOrdinal(ElementNo, value);
    else
        ErrorMsg(QStringLiteral("Wrong Ordinal ") + OrdinalStr);
}

void TDatabase::SetBlendedOrdinal(int Posit, int ElementNo, TQueue &BlendSubset)
{
    try {
        int position = BlendSubset.Locate(ElementNo);
        // Position 0 means that the element is not in the subset; it is then treated as standing
        // just behind the last one.
        if (position == 0)
            position = BlendSubset.Size + 1;
        const double blend = SubsetOperationRecord.BlendFactor;
        // BlendFactor is the weight of the position in the subset: 0 keeps Posit, 1 takes the
        // subset's position. Posit 10, position 30 and a factor of 0.25 give 7.5 + 7.5 = 15.
        SetOrdinal(ElementNo, Posit * (1 - blend) + blend * position);
    } catch (...) {
        ErrorMsg(QStringLiteral("Error setting blended ordinal"));
    }
}

// ---- A-Factor ----

void TDatabase::SetAFactor(int ElementNo, double NewAF)
{
    const QString failure = QStringLiteral("Error setting A-Factor at ");
    TReal48 value;
    // The conversion comes before changeCountedField, so a value that fails to convert is reported
    // while the record and the header's averages are still untouched.
    try {
        value = TReal48::FromDouble(NewAF);
    } catch (...) {
        ErrorMsg(failure + ElementDescription(ElementNo));
        return;
    }
    changeCountedField(
        *this, ElementNo,
        [value](TItemInfo &record) {
            if (record.AF == value)
                return false;
            record.AF = value;
            return true;
        },
        failure);
}

double TDatabase::GetAFactor(int ElementNo)
{
    // Unlike GetOrdinal and GetForgettingIndex, this getter catches nothing: an error in reading
    // the record goes on to the caller.
    TItemInfo record;
    GetItemInfo(ElementNo, record);
    return record.AF.ToDouble();
}

void TDatabase::ModifyAF(int ElementNo, const QString &AFStr)
{
    // Text that does not read as a number counts as 0.
    double af = 0;
    const bool read = TryStrToFloat(AFStr, af);
    // A typed 0 or 1 becomes 1.01 without a message, because 1.01 passes the test below.
    // Unreadable text gets the same value but is reported, since read is false.
    if (af == 1 || af == 0)
        af = 1.01;
    if (!read || af < 1.01 || af > 4.0) {
        if (af < 1.01)
            af = 1.01;
        if (af > 6.5)
            af = 2.0;
        ErrorMsg(QStringLiteral("Wrong A-Factor: ") + AFStr + QStringLiteral("\r\nChanged to: ")
                 + FormatFloat(QStringLiteral("0.###"), af));
    }
    SetAFactor(ElementNo, af);
}

// ---- Forgetting index ----

void TDatabase::SetForgettingIndex(int ElementNo, uint8_t NewFI)
{
    changeCountedField(
        *this, ElementNo,
        [NewFI](TItemInfo &record) {
            // The raw byte is compared, not the index in effect. With a default of 10, going from
            // 0 to 10 is a change of the record, although AFI stays the same.
            if (record.FI == NewFI)
                return false;
            record.FI = NewFI;
            return true;
        },
        QStringLiteral("Error setting forgetting index at "));
}

uint8_t TDatabase::GetForgettingIndex(int ElementNo)
{
    try {
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        return record.FI;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error getting forgetting index at ") + ElementDescription(ElementNo), &e);
        // The fallback is also the value that stands for the default index, so a failed read looks
        // like an element without an index of its own.
        return 0;
    }
}

QString TDatabase::GetFIStr(uint8_t FI)
{
    if (FI != 0)
        return QString::number(FI);
    return QStringLiteral("Default=") + QString::number(DataRecord.DefaultFI);
}

void TDatabase::ModifyFI(int ElementNo, const QString &FIStr)
{
    double fi = 0;
    // Unreadable text selects the default index, and no message is shown for it.
    if (!TryStrToFloat(FIStr, fi))
        fi = 0;
    // 0 is let through as the default. Other values are brought into 3 to 20 and reported: 2
    // becomes 3 and 25 becomes 20.
    if ((fi < 3 && fi != 0) || fi > 20) {
        fi = std::clamp(fi, 3.0, 20.0);
        ErrorMsg(QStringLiteral("Wrong forgetting index: ") + FIStr + QStringLiteral("\r\nChanged to: ")
                 + FormatFloat(QStringLiteral("0.#"), fi));
    }
    // By now the value is 0 or within 3 to 20, so it fits the byte; a fraction such as 7.6 is
    // stored as 8.
    SetForgettingIndex(ElementNo, uint8_t(Round(fi)));
}

// ---- Measured forgetting index ----

double TDatabase::GetFIChange(bool success)
{
    try {
        const double measured = DataRecord.MeasuredFI.ToDouble();
        const double cases = DataRecord.MeasuredFICases;
        // The percentage is turned back into a number of lapses, one case is added, and only the
        // difference is returned; nothing is stored. At 10% over 99 cases, a failure gives (9.9 +
        // 1)*100/100 - 10 = 0.9 and a success gives -0.1.
        return (measured / 100 * cases + (success ? 0 : 1)) * 100 / (cases + 1) - measured;
    } catch (...) {
        ErrorMsg(QStringLiteral("Error computing change of the forgetting index"));
        return 0;
    }
}

double TDatabase::TodayMeasuredFI(bool Blend)
{
    try {
        const double measured = DataRecord.MeasuredFI.ToDouble();
        const int repetitions = DayFigures.Repetitions + dReps;
        // Without repetitions there is nothing to divide by, so the long-term figure stands in for
        // today's, whatever Blend says.
        if (repetitions == 0)
            return measured;
        const double today = double(DayFigures.Lapses + dLapses) / repetitions * 100;
        // The long-term figure weighs as much as 10 repetitions. With 10% measured and 6 lapses in
        // 30 repetitions today, the result is (100 + 600)/40 = 17.5, so a few early lapses do not
        // swing it far.
        if (Blend)
            return (measured * 10 + repetitions * today) / (10 + repetitions);
        return today;
    } catch (...) {
        ErrorMsg(QStringLiteral("Error computing today's measured forgetting index"));
        return 0;
    }
}

double TDatabase::TodayFI()
{
    return TodayMeasuredFI(false);
}

void TDatabase::ResetMeasuredFI()
{
    // The percentage and its number of cases go together: GetFIChange weighs the one by the other.
    DataRecord.MeasuredFI = TReal48::FromDouble(0);
    DataRecord.MeasuredFICases = 0;
}

// ---- Other figures of the header ----

void TDatabase::ResetAvgRepTime()
{
    DataRecord.ATim = TReal48::FromDouble(5.0);
    DataRecord.ATCount = 0;
}

double TDatabase::GetLapsesChange(uint16_t OldLapses, uint16_t NewLapses)
{
    try {
        // The result is the step in the average lapses per memorized item, and without such items
        // it is 0 instead of a division by zero. Going from 2 to 5 lapses among 100 items gives
        // 0.03.
        if (DataRecord.ItemMemorized <= 0)
            return 0;
        return (double(NewLapses) - double(OldLapses)) / DataRecord.ItemMemorized;
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot get lapses change"));
        return 0;
    }
}
