// The collection's running figures over its memorized elements: counts, daily
// burdens, averages and distributions in the header. Every memorized element
// counts exactly once: its contribution is taken out (-1) before a counted
// field changes and put back (+1) afterwards, directly or through
// unscheduling and scheduling.
#include "database/Database.h"

#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/numeric/Numeric.h"
#include "memory/MemoryModel.h"
#include "platform/Exceptions.h"

#include <algorithm>

namespace {

// One step of a distribution counter: never below 0 (reported through
// complain while the collection is small enough for the counters to be
// exact), never above 65535.
template <typename Complain>
void stepCounter(uint16_t &counter, int dir, int32_t total, Complain complain)
{
    if (dir < 0 && counter == 0) {
        // With fewer than 65535 elements no counter can have been held at its ceiling, so taking
        // from 0 shows a real mismatch. In larger collections a held counter may reach 0 early,
        // and the step is dropped silently.
        if (total < 65535)
            complain();
        return;
    }
    // Without this stop the next step would wrap the counter round to 0.
    if (dir > 0 && counter == 65535)
        return;
    counter = uint16_t(counter + (dir < 0 ? -1 : dir > 0 ? 1 : 0));
}

void addReal(TReal48 &value, double change)
{
    value = TReal48::FromDouble(value.ToDouble() + change);
}

} // namespace

void TDatabase::UpdateParameters(const TItemInfo &ItemInfo, int dir)
{
    try {
        // Records of any other status are ignored, so an element has to be taken out while it
        // still has esMemorized and put in once it has it.
        if (ItemInfo.EStatus != esMemorized)
            return;
        // A repair recounts everything itself.
        if (Recovering && dir < 0)
            return;
        TDataRecord &h = DataRecord;
        const bool item = ItemInfo.EType == etItem;
        // The counts move before anything else because ChangeItemAverage and ChangeTopicAverage
        // take them as the numbers after the step. Moving them later would make each average
        // divide by the wrong count.
        h.MemorizedCount += dir;
        if (item)
            h.ItemMemorized += dir;
        // Taking out is treated as a change of the interval to 0 and putting in as a change from
        // 0, so both directions use the same burden function.
        const double change =
            dir < 0 ? GetBurdenChange(ItemInfo.Interval, 0) : GetBurdenChange(0, ItemInfo.Interval);
        if (item) {
            addReal(h.ItemBurden, change);
            ChangeItemAverage(h.AIR, dir, ItemInfo.Repetitions);
            ChangeItemAverage(h.AII, dir, ItemInfo.Interval);
            ChangeItemAverage(h.AILR, dir, ItemInfo.LastRepetition);
            ChangeItemAverage(h.AL, dir, ItemInfo.Lapses);
            ChangeItemAverage(h.AIAF, dir, ItemInfo.AF.ToDouble());
            // An index of 0 is averaged as DefaultFI at the moment of the call. The -1 and the +1
            // of one element must therefore see the same default, or the average shifts.
            ChangeItemAverage(h.AFI, dir, GetFI(ItemInfo.FI));
        } else {
            addReal(h.TopicBurden, change);
            ChangeTopicAverage(h.ATR, dir, ItemInfo.Repetitions);
            ChangeTopicAverage(h.ATI, dir, ItemInfo.Interval);
            ChangeTopicAverage(h.ATLR, dir, ItemInfo.LastRepetition);
            ChangeTopicAverage(h.ATAF, dir, ItemInfo.AF.ToDouble());
        }
        // Errors in the distributions are reported inside and do not come back here, so the steps
        // below still run.
        UpdateDistributions(ItemInfo, dir);
        // The sums and averages are rounded to TReal48 at each step, so what should come back to
        // zero can end slightly below it.
        ZeroNegativeReal(QStringLiteral("Item Burden"), h.ItemBurden);
        ZeroNegativeReal(QStringLiteral("Topic Burden"), h.TopicBurden);
        ZeroNegativeReal(QStringLiteral("Lapses"), h.AL);
        if (!Recovering)
            UpdateWorkloadDay(ItemInfo, dir);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating learning parameters"), &e);
    }
}

void TDatabase::ChangeItemAverage(TReal48 &Average, int dir, double Value)
{
    // This is the count after the step. Taking 6 out of the values 2, 4 and 6 means an average of
    // 4 and n = 2: (4*3 - 6)/2 = 3. Putting it back has n = 3: (6 + 3*2)/3 = 4.
    const int n = DataRecord.ItemMemorized;
    const double a = Average.ToDouble();
    // When the last item has been taken out, the average starts again from exactly 0, which also
    // drops any rounding error gathered so far.
    if (n == 0)
        Average = TReal48::FromDouble(0);
    else if (dir < 1)
        Average = TReal48::FromDouble((a * (n + 1) - Value) / n);
    else
        Average = TReal48::FromDouble((Value + a * (n - 1)) / n);
}

void TDatabase::ChangeTopicAverage(TReal48 &Average, int dir, double Value)
{
    // Topics have no counter of their own; their number is what remains of the memorized elements
    // without the items. Both counters must have been stepped before this call.
    const int n = DataRecord.MemorizedCount - DataRecord.ItemMemorized;
    const double a = Average.ToDouble();
    if (n < 1)
        Average = TReal48::FromDouble(0);
    else if (dir < 1)
        Average = TReal48::FromDouble((a * (n + 1) - Value) / n);
    else
        Average = TReal48::FromDouble((Value + a * (n - 1)) / n);
}

// ---- The classes of the distributions ----

int AFactorClass(double AFactor, TElementType EType)
{
    // Classes are numbered from 1, and 0 means that the value belongs to none. 0.001 is the one
    // value below 1 that is still passed on to AFactorCategory.
    if (AFactor < 1 && AFactor != 0.001)
        return 0;
    return AFactorCategory(EType == etItem ? 1 : 0, AFactor);
}

int RepetitionsClass(int Repetitions)
{
    // Classes 1 to 20 are the repetition numbers themselves, with everything above 20 in the last:
    // 25 falls in class 20.
    return Repetitions < 1 ? 0 : std::min(Repetitions, 20);
}

int LapsesClass(int Lapses)
{
    // Having no lapses is a valid case, so the classes are shifted by one: 0 lapses is class 1, 3
    // lapses is class 4, and 14 or more share class 15.
    return Lapses < 0 ? 0 : std::min(Lapses, 14) + 1;
}

void TDatabase::UpdateDistributions(const TItemInfo &ItemInfo, int dir)
{
    try {
        UpdateAFactorDistribution(ItemInfo.AF.ToDouble(), dir, ItemInfo.EType);
        UpdateIntervalDistribution(ItemInfo.Interval, dir, ItemInfo.EType);
        UpdateRepetitionsDistribution(ItemInfo.Repetitions, dir, ItemInfo.EType);
        // Lapses are counted for items only; the header has no such distribution for topics, just
        // as UpdateParameters keeps no average of their lapses.
        if (ItemInfo.EType == etItem)
            UpdateLapsesDistribution(ItemInfo.Lapses, dir);
    } catch (...) {
        ErrorMsg(QStringLiteral("Error updating distributions"));
    }
}

void TDatabase::UpdateAFactorDistribution(double AFactor, int dir, TElementType EType)
{
    try {
        if (AFactor < 1 && AFactor != 0.001) {
            ErrorMsg(QStringLiteral("Wrong AFactor in UpdateAFActorDistribution: ")
                     + FormatFloat(QStringLiteral("0.000"), AFactor / 1000));
            return;
        }
        const int k = AFactorClass(AFactor, EType);
        TRepDistribution &counters =
            EType == etItem ? DataRecord.AFactorDistribution : DataRecord.TopicAFactorDistribution;
        // Class k is kept at index k - 1. at() throws for a class beyond the array, so the handler
        // below reports it and no neighbouring memory is changed.
        stepCounter(counters.at(size_t(k - 1)), dir, DataRecord.Total, [k] {
            ErrorMsg(QStringLiteral("Wrong A-Factor distribution in category #") + QString::number(k));
        });
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update A-Factor distribution"), &e);
    }
}

void TDatabase::UpdateIntervalDistribution(int Interval, int dir, TElementType EType)
{
    try {
        const int k = IntervalCategory(Interval);
        TIntervalDistribution &counters =
            EType == etItem ? DataRecord.IntervalDistribution : DataRecord.TopicIntervalDistribution;
        // A category of 0 would turn into the largest size_t here, which at() rejects as well.
        stepCounter(counters.at(size_t(k - 1)), dir, DataRecord.Total,
                    [] { ErrorMsgHelpSame(QStringLiteral("Wrong interval distribution")); });
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating interval distribution\r\nInterval=") + QString::number(Interval),
                    &e);
    }
}

void TDatabase::UpdateRepetitionsDistribution(int rep, int dir, TElementType EType)
{
    try {
        const int k = RepetitionsClass(rep);
        // A memorized element is expected to have at least one repetition. The exception only
        // leads to the message below; the counters stay as they are.
        if (k == 0)
            throw ERangeError(QStringLiteral("No repetitions"));
        TRepDistribution &counters =
            EType == etItem ? DataRecord.RepetitionsDistribution : DataRecord.TopicRepetitionsDistribution;
        stepCounter(counters.at(size_t(k - 1)), dir, DataRecord.Total, [k] {
            ErrorMsg(QStringLiteral("Wrong repetition distribution for category #") + QString::number(k));
        });
    } catch (...) {
        ErrorMsg(QStringLiteral("Error updating repetition distribution"));
    }
}

void TDatabase::UpdateLapsesDistribution(int lapses, int dir)
{
    try {
        const int k = LapsesClass(lapses);
        // Class 0 arises only from a negative number, which the message below shows along with the
        // error.
        if (k == 0)
            throw ERangeError(QStringLiteral("Negative lapses"));
        stepCounter(DataRecord.LapsesDistribution.at(size_t(k - 1)), dir, DataRecord.Total,
                    [] { ErrorMsg(QStringLiteral("Wrong lapses distribution")); });
    } catch (...) {
        ErrorMsg(QStringLiteral("Error updating lapses distribution for #") + QString::number(lapses)
                 + QStringLiteral(" lapses"));
    }
}

uint8_t TDatabase::GetFI(uint8_t FI) const
{
    // 0 in a record means that the element follows the collection's default, so a new default
    // takes effect without rewriting the records.
    return FI != 0 ? FI : DataRecord.DefaultFI;
}

// ---- Counting the header again from the element records ----

const std::array<TRecountedFigure, 12> RecountedFigures = {{
    {"Item Burden", &TDataRecord::ItemBurden},
    {"Topic Burden", &TDataRecord::TopicBurden},
    {"Avg Item Reps", &TDataRecord::AIR},
    {"Avg Topic Reps", &TDataRecord::ATR},
    {"Avg Laps", &TDataRecord::AL},
    {"Avg Item Interval", &TDataRecord::AII},
    {"Avg Topic Interval", &TDataRecord::ATI},
    {"Avg Last Item Rep", &TDataRecord::AILR},
    {"Avg Last Topic Rep", &TDataRecord::ATLR},
    {"Avg Item A-Factor", &TDataRecord::AIAF},
    {"Avg Topic A-Factor", &TDataRecord::ATAF},
    {"Avg FI", &TDataRecord::AFI},
}};

void TRecordCounts::ApplyTo(TDataRecord &header, int64_t records) const
{
    // The header's figures are overwritten, not added to, so the counts must already cover the
    // whole collection. Pending, Dismissed, Damaged and the day vectors are not copied to the
    // header.
    header.MemorizedCount = Memorized;
    header.ItemMemorized = ItemMemorized;
    header.ItemTotal = Items;
    // records is the number of all element records, deleted ones included: 100 records with 8
    // deleted give a Total of 92.
    header.Total = int32_t(records - Deleted);
    const int32_t topics = Memorized - ItemMemorized;
    // A group without members gets an average of 0, the same value the running averages take when
    // their last element leaves.
    const auto mean = [](double sum, int32_t n) { return TReal48::FromDouble(n > 0 ? sum / n : 0.0); };
    header.ItemBurden = TReal48::FromDouble(ItemBurden);
    header.TopicBurden = TReal48::FromDouble(TopicBurden);
    header.AIR = mean(ItemRepetitions, ItemMemorized);
    header.AII = mean(ItemIntervals, ItemMemorized);
    header.AILR = mean(ItemLastRepetitions, ItemMemorized);
    header.AL = mean(ItemLapses, ItemMemorized);
    header.AIAF = mean(ItemAFactors, ItemMemorized);
    header.AFI = mean(ItemFIs, ItemMemorized);
    header.ATR = mean(TopicRepetitions, topics);
    header.ATI = mean(TopicIntervals, topics);
    header.ATLR = mean(TopicLastRepetitions, topics);
    header.ATAF = mean(TopicAFactors, topics);
    // The header's counters stop at 65,535.
    const auto classes = [](auto &counters, const auto &counts) {
        // The loop follows the header's array, so the counts must have at least as many classes. A
        // class with 70000 elements is stored as 65535.
        for (size_t k = 0; k < counters.size(); ++k)
            counters[k] = uint16_t(std::min<int32_t>(counts[k], 65535));
    };
    classes(header.AFactorDistribution, AFactorClasses);
    classes(header.TopicAFactorDistribution, TopicAFactorClasses);
    classes(header.IntervalDistribution, IntervalClasses);
    classes(header.TopicIntervalDistribution, TopicIntervalClasses);
    classes(header.RepetitionsDistribution, RepetitionsClasses);
    classes(header.TopicRepetitionsDistribution, TopicRepetitionsClasses);
    classes(header.LapsesDistribution, LapsesClasses);
}

void TRecordCounts::Add(const TRecordCounts &other)
{
    // The counts hold plain sums, not averages, so parts of a collection can be counted separately
    // and joined here; the division waits until ApplyTo. A field left out here would be lost in
    // every such join.
    Items += other.Items;
    Pending += other.Pending;
    Memorized += other.Memorized;
    ItemMemorized += other.ItemMemorized;
    Dismissed += other.Dismissed;
    Deleted += other.Deleted;
    Damaged += other.Damaged;
    const auto days = [](std::vector<int32_t> &to, const std::vector<int32_t> &from) {
        // The day vectors are only as long as their own records required. The shorter one is
        // filled up with zeros first, so no day of the other falls outside it.
        if (to.size() < from.size())
            to.resize(from.size(), 0);
        for (size_t d = 0; d < from.size(); ++d)
            to[d] += from[d];
    };
    days(ItemDays, other.ItemDays);
    days(TopicDays, other.TopicDays);
    // Each pair joins the address of a sum here with the matching value of other. Only the first
    // names std::pair; the rest take their type from it. A new sum has to be added here as well as
    // in RecountRecord and ApplyTo.
    for (auto [sum, more] : {std::pair{&ItemBurden, other.ItemBurden}, {&ItemRepetitions, other.ItemRepetitions},
                             {&ItemIntervals, other.ItemIntervals}, {&ItemLastRepetitions, other.ItemLastRepetitions},
                             {&ItemLapses, other.ItemLapses}, {&ItemAFactors, other.ItemAFactors},
                             {&ItemFIs, other.ItemFIs}, {&TopicBurden, other.TopicBurden},
                             {&TopicRepetitions, other.TopicRepetitions}, {&TopicIntervals, other.TopicIntervals},
                             {&TopicLastRepetitions, other.TopicLastRepetitions},
                             {&TopicAFactors, other.TopicAFactors}})
        *sum += more;
    const auto classes = [](auto &to, const auto &from) {
        for (size_t k = 0; k < to.size(); ++k)
            to[k] += from[k];
    };
    classes(AFactorClasses, other.AFactorClasses);
    classes(TopicAFactorClasses, other.TopicAFactorClasses);
    classes(IntervalClasses, other.IntervalClasses);
    classes(TopicIntervalClasses, other.TopicIntervalClasses);
    classes(RepetitionsClasses, other.RepetitionsClasses);
    classes(TopicRepetitionsClasses, other.TopicRepetitionsClasses);
    classes(LapsesClasses, other.LapsesClasses);
}

void TDatabase::ClearRecountedFields()
{
    TDataRecord &h = DataRecord;
    // ItemTotal and Total are not cleared. Total in particular is still read by the distribution
    // counters, to decide whether a mismatch is worth a message.
    h.MemorizedCount = h.ItemMemorized = 0;
    // The averages and burdens are reached through the member pointers of the table, so a figure
    // missing from RecountedFigures would keep its old value here.
    for (const TRecountedFigure &figure : RecountedFigures)
        h.*figure.Field = TReal48();
    h.AFactorDistribution = {};
    h.TopicAFactorDistribution = {};
    h.IntervalDistribution = {};
    h.TopicIntervalDistribution = {};
    h.RepetitionsDistribution = {};
    h.TopicRepetitionsDistribution = {};
    h.LapsesDistribution = {};
}

void TDatabase::RecountRecord(const TItemInfo &ItemInfo, TRecordCounts &Counts) const
{
    // This is the counterpart of UpdateParameters with +1, but it writes to Counts alone and reads
    // only DefaultFI from the header. A figure changed in one has to be changed in the other, or a
    // recount will disagree with the running values.
    const bool item = ItemInfo.EType == etItem;
    switch (ItemInfo.EStatus) {
    case esPending:
        ++Counts.Pending;
        break;
    case esMemorized:
        ++Counts.Memorized;
        break;
    case esDismissed:
        ++Counts.Dismissed;
        break;
    case esDeleted:
        ++Counts.Deleted;
        // A deleted record leaves at once, so it adds nothing to Items even if it was an item.
        return;
    default:
        break;
    }
    if (item)
        ++Counts.Items;
    // Pending and dismissed items count in Items, but intervals, burdens, averages and
    // distributions belong to memorized elements alone.
    if (ItemInfo.EStatus != esMemorized)
        return;
    // The next repetition falls on the day of the last one plus the interval: day 1200 and an
    // interval of 30 give 1230. A result below 1 is left out of the day counts, though the record
    // still counts in the sums.
    const int next = int(ItemInfo.LastRepetition) + int(ItemInfo.Interval);
    if (next >= 1) {
        std::vector<int32_t> &days = item ? Counts.ItemDays : Counts.TopicDays;
        // The vector at least doubles when it grows, so records with steadily later days do not
        // force a resize each time. With 100 entries and day 100 it grows to max(101, 200) = 200.
        // The end may hold unused zeros, so its length does not show the last day in use.
        if (size_t(next) >= days.size())
            days.resize(std::max<size_t>(size_t(next) + 1, days.size() * 2), 0);
        ++days[size_t(next)];
    }
    // The same call as in UpdateParameters for +1, so that the recounted burden is built like the
    // running one.
    const double burden = GetBurdenChange(0, ItemInfo.Interval);
    const double aFactor = ItemInfo.AF.ToDouble();
    if (item) {
        ++Counts.ItemMemorized;
        Counts.ItemBurden += burden;
        Counts.ItemRepetitions += ItemInfo.Repetitions;
        Counts.ItemIntervals += ItemInfo.Interval;
        Counts.ItemLastRepetitions += ItemInfo.LastRepetition;
        Counts.ItemLapses += ItemInfo.Lapses;
        Counts.ItemAFactors += aFactor;
        Counts.ItemFIs += GetFI(ItemInfo.FI);
    } else {
        Counts.TopicBurden += burden;
        Counts.TopicRepetitions += ItemInfo.Repetitions;
        Counts.TopicIntervals += ItemInfo.Interval;
        Counts.TopicLastRepetitions += ItemInfo.LastRepetition;
        Counts.TopicAFactors += aFactor;
    }
    // A value that falls in no class of its distribution marks the record as
    // one the repair must look at.
    const int af = AFactorClass(aFactor, ItemInfo.EType), interval = IntervalCategory(ItemInfo.Interval),
              repetitions = RepetitionsClass(ItemInfo.Repetitions), lapses = LapsesClass(ItemInfo.Lapses);
    // A record adds at most one to Damaged, however many of its values are wrong. An interval of 0
    // marks it too, and the interval is still counted in its class below.
    if (af == 0 || repetitions == 0 || ItemInfo.Interval == 0 || (item && lapses == 0))
        ++Counts.Damaged;
    // Class 0 has no counter, and the index would wrap round without this test. The element then
    // appears in the averages but not in this distribution, so the classes can add up to less than
    // the memorized count.
    if (af != 0)
        ++(item ? Counts.AFactorClasses : Counts.TopicAFactorClasses)[size_t(af - 1)];
    ++(item ? Counts.IntervalClasses : Counts.TopicIntervalClasses)[size_t(interval - 1)];
    if (repetitions != 0)
        ++(item ? Counts.RepetitionsClasses : Counts.TopicRepetitionsClasses)[size_t(repetitions - 1)];
    // A topic's lapses are neither tested for damage nor counted in a class.
    if (item && lapses != 0)
        ++Counts.LapsesClasses[size_t(lapses - 1)];
}
