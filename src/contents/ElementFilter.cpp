/*
 * Tests elements against a TFilter and keeps filters as named sections of the collection's
 * filter.ini. The test goes through the switched-on ranges one by one, stops at the first that
 * fails, and checks type and status last. ReadFilter and WriteFilter must agree on key names and
 * number forms: A-Factor and U-Factor bounds are stored in thousandths, flags as 0 or 1. Standard
 * exceptions inside the test, the reading and the writing end in a message instead of reaching the
 * caller.
 */
#include "contents/ElementFilter.h"

#include "core/Messages.h"
#include "database/Database.h"
#include "database/elements/ItemInfo.h"
#include "memory/priority/Priority.h"
#include "platform/IniFile.h"
#include "platform/Numbers.h"
#include "platform/Rounding.h"

#include <QFileInfo>
#include <stdexcept>

TFilter GeneralFilter = DefaultGeneralFilter();
TFilter LeechFilter = DefaultLeechFilter();

TFilter DefaultGeneralFilter()
{
    return TFilter();
}

TFilter DefaultLeechFilter()
{
    // Starts from the member defaults, so LapMax stays 100. IntMin has to come down from its
    // default of 100, or the range up to IntMax = 60 would be empty. PriorityMax and AFMax are set
    // too, but have no effect until UsePriority and UseAF are switched on.
    TFilter f;
    f.PriorityMax = 50;
    f.LapMin = 5;
    f.IntMin = 0;
    f.IntMax = 60;
    f.AFMax = 5;
    f.Types = 1u << etItem;
    f.Statuses = 1u << esMemorized;
    f.UseLap = true;
    f.UseInt = true;
    return f;
}

// ---- The test ----

bool ElementPassesFilter(int element, const TItemInfo &record, const TFilter &filter, bool potential)
{
    TItemInfo copy = record;
    bool passes = true;
    try {
        // An item with 4 lapses and an interval of 200 days is tested as 5 lapses and 1 day, which
        // fits the lapse and interval ranges of the default leech filter.
        if (potential) {
            copy.Lapses = uint16_t(copy.Lapses + 1);
            copy.Interval = 1;
        }
        auto within = [](auto value, auto low, auto high) { return low <= value && value <= high; };
        // Priority is looked up by element number, as it is not taken from the record. The switch
        // is tested first, so the lookup is skipped when the range is off.
        if (filter.UsePriority && !within(GetElementPriority(element), filter.PriorityMin, filter.PriorityMax))
            return passes = false;
        if (filter.UseRep && !within(int(copy.Repetitions), filter.RepMin, filter.RepMax))
            return passes = false;
        if (filter.UseLap && !within(int(copy.Lapses), filter.LapMin, filter.LapMax))
            return passes = false;
        if (filter.UseLastRep && !within(int(copy.LastRepetition), filter.LastRepMin, filter.LastRepMax))
            return passes = false;
        // The next repetition is derived, not stored: a last repetition on day 1200 and an
        // interval of 30 give 1230. It uses the copy's interval, so with potential it is the day
        // after the last repetition.
        if (filter.UseNextRep
            && !within(int(copy.LastRepetition) + int(copy.Interval), int(filter.NextRepMin), int(filter.NextRepMax)))
            return passes = false;
        if (filter.UseInt && !within(int(copy.Interval), int(filter.IntMin), int(filter.IntMax)))
            return passes = false;
        if (filter.UseOrd && !within(copy.Ordinal.ToDouble(), filter.OrdMin, filter.OrdMax))
            return passes = false;
        // The tolerance absorbs small rounding differences at the bounds: 1.19995 still passes a
        // minimum of 1.2.
        if (filter.UseAF && !within(copy.AF.ToDouble(), filter.AFMin - 0.0001, filter.AFMax + 0.0001))
            return passes = false;
        if (filter.UseUF && !within(copy.UF.ToDouble(), filter.UFMin, filter.UFMax))
            return passes = false;
        if (filter.UseFI) {
            TDatabase *db = Database();
            // The record's value goes through the database before it is compared; without a
            // database it is compared as it stands.
            const int fi = db ? db->GetFI(copy.FI) : copy.FI;
            if (!within(fi, int(filter.FIMin), int(filter.FIMax)))
                return passes = false;
        }
        if (filter.UsePost && !within(int(copy.RecentPostpones), int(filter.PostMin), int(filter.PostMax)))
            return passes = false;
        // Type and status have no switch and are tested for every element that gets this far. The
        // value selects a bit of the mask: Types = 0b011 accepts types 0 and 1. Values of 8 and
        // above have no bit in these masks and fail.
        passes = copy.EType < 8 && (filter.Types >> copy.EType & 1) && copy.EStatus < 8
                 && (filter.Statuses >> copy.EStatus & 1);
    } catch (const std::exception &e) {
        // If a lookup throws, passes still holds true, so the element counts as passing after the
        // message.
        ErrorMsgExc(QStringLiteral("Cannot qualify filtered item"), &e);
    }
    return passes;
}

// ---- filter.ini ----

QString FilterFileName()
{
    TDatabase *db = Database();
    return db && db->FilespaceExists() ? db->DatabasePath() + QStringLiteral("/filter.ini") : QString();
}

namespace {

// A key's value when present; absent or unreadable text keeps the value.
class TFilterReader {
public:
    TFilterReader(const TCustomIniFile &ini, const QString &section) : FIni(ini), FSection(section) {}

    // Checks the range before narrowing to the field's type: 70000 for a 16-bit field throws
    // instead of wrapping to 4464. The exception ends the whole read in ReadFilter, whereas text
    // that is no number is merely skipped.
    template <typename T> void Integer(const char *key, T &field, int64_t low, int64_t high)
    {
        int64_t value = 0;
        if (!read(key, value))
            return;
        if (value < low || value > high)
            throw std::range_error(std::string(key) + " out of range");
        field = T(value);
    }
    void Real(const char *key, double &field)
    {
        const QString text = FIni.ReadString(FSection, QString::fromLatin1(key), QString()).trimmed();
        double value = 0;
        if (!text.isEmpty() && TryStrToFloat(text, value))
            field = value;
    }
    // The file holds a whole number: 1200 becomes 1.2. WriteFilter does the reverse.
    void Thousandths(const char *key, double &field)
    {
        int64_t value = 0;
        if (read(key, value))
            field = double(value) / 1000;
    }
    void Flag(const char *key, bool &field)
    {
        const QString text = FIni.ReadString(FSection, QString::fromLatin1(key), QString()).trimmed();
        int value = 0;
        // Any number other than 0 switches the flag on.
        if (TryStrToInt(text, value))
            field = value != 0;
    }

private:
    // The value counts only when the result is true, so callers leave their field alone otherwise.
    bool read(const char *key, int64_t &value)
    {
        const QString text = FIni.ReadString(FSection, QString::fromLatin1(key), QString()).trimmed();
        return !text.isEmpty() && TryStrToInt64(text, value);
    }
    // References, not copies: the ini object and the section name must outlive the reader.
    const TCustomIniFile &FIni;
    const QString &FSection;
};

} // namespace

bool ReadFilter(TFilter &filter, const QString &name)
{
    const QString file = FilterFileName();
    // A missing file, like a missing section below, is no error: the filter keeps what the caller
    // put in it.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return true;
    try {
        TMemIniFile ini(file);
        if (!ini.SectionExists(name))
            return true;
        TFilterReader r(ini, name);
        r.Real("PriorityMax", filter.PriorityMax);
        r.Real("PriorityMin", filter.PriorityMin);
        // The limits passed below are those of each field's type, not sensible ranges for its
        // meaning. The order of the keys decides which fields have already changed when a value
        // throws.
        constexpr int64_t i32min = INT32_MIN, i32max = INT32_MAX;
        r.Integer("RepMax", filter.RepMax, i32min, i32max);
        r.Integer("RepMin", filter.RepMin, i32min, i32max);
        r.Integer("LapMax", filter.LapMax, i32min, i32max);
        r.Integer("LapMin", filter.LapMin, i32min, i32max);
        r.Integer("LastRepMax", filter.LastRepMax, i32min, i32max);
        r.Integer("LastRepMin", filter.LastRepMin, i32min, i32max);
        r.Integer("NextRepMax", filter.NextRepMax, 0, 65535);
        r.Integer("NextRepMin", filter.NextRepMin, 0, 65535);
        r.Integer("IntMax", filter.IntMax, 0, 65535);
        r.Integer("IntMin", filter.IntMin, 0, 65535);
        int64_t ordinal = 0;
        // The bound is a double but its key is an integer, so it passes through ordinal. That is
        // first loaded with the whole part of the current bound, which an absent key then leaves
        // in place.
        r.Integer("OrdMin", ordinal = int64_t(filter.OrdMin), i32min, i32max);
        filter.OrdMin = double(ordinal);
        r.Integer("OrdMax", ordinal = int64_t(filter.OrdMax), i32min, i32max);
        filter.OrdMax = double(ordinal);
        r.Thousandths("AFMax", filter.AFMax);
        r.Thousandths("AFMin", filter.AFMin);
        r.Thousandths("UFMax", filter.UFMax);
        r.Thousandths("UFMin", filter.UFMin);
        r.Integer("FIMax", filter.FIMax, 0, 255);
        r.Integer("FIMin", filter.FIMin, 0, 255);
        r.Integer("PostMax", filter.PostMax, 0, 255);
        r.Integer("PostMin", filter.PostMin, 0, 255);
        r.Integer("Types", filter.Types, 0, 255);
        r.Integer("Statuses", filter.Statuses, 0, 255);
        r.Flag("UsePriority", filter.UsePriority);
        r.Flag("UseRep", filter.UseRep);
        r.Flag("UseLap", filter.UseLap);
        r.Flag("UseInt", filter.UseInt);
        r.Flag("UseLastRep", filter.UseLastRep);
        r.Flag("UseNextRep", filter.UseNextRep);
        r.Flag("UseAF", filter.UseAF);
        r.Flag("UseUF", filter.UseUF);
        r.Flag("UseFI", filter.UseFI);
        r.Flag("UsePost", filter.UsePost);
        r.Flag("UseOrd", filter.UseOrd);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot read filter from \"") + name + QStringLiteral("\""), &e);
        return false;
    }
}

bool WriteFilter(const TFilter &filter, const QString &name)
{
    const QString file = FilterFileName();
    try {
        // Thrown inside the try, so that a missing collection is reported in the same way as a
        // failed write.
        if (file.isEmpty())
            throw std::runtime_error("no collection is open");
        // Opened on the existing file, so that the other filters' sections are kept when this one
        // is written back.
        TMemIniFile ini(file);
        auto integer = [&](const char *key, int64_t value) {
            ini.WriteString(name, QString::fromLatin1(key), QString::number(value));
        };
        // Rounds because a product can fall just short of the whole number: 1.005 * 1000 comes out
        // slightly below 1005, and truncation would store 1004.
        auto thousandths = [&](const char *key, double value) { integer(key, int64_t(Round(value * 1000))); };
        auto flag = [&](const char *key, bool on) {
            ini.WriteString(name, QString::fromLatin1(key), on ? QStringLiteral("1") : QStringLiteral("0"));
        };
        ini.WriteFloat(name, QStringLiteral("PriorityMax"), filter.PriorityMax);
        ini.WriteFloat(name, QStringLiteral("PriorityMin"), filter.PriorityMin);
        integer("RepMax", filter.RepMax);
        integer("RepMin", filter.RepMin);
        integer("LapMax", filter.LapMax);
        integer("LapMin", filter.LapMin);
        integer("LastRepMax", filter.LastRepMax);
        integer("LastRepMin", filter.LastRepMin);
        integer("NextRepMax", filter.NextRepMax);
        integer("NextRepMin", filter.NextRepMin);
        integer("IntMax", filter.IntMax);
        integer("IntMin", filter.IntMin);
        // Ordinal bounds are stored whole, so a fraction is lost on saving: 2.7 comes back as 3.
        integer("OrdMin", int64_t(Round(filter.OrdMin)));
        integer("OrdMax", int64_t(Round(filter.OrdMax)));
        thousandths("AFMax", filter.AFMax);
        thousandths("AFMin", filter.AFMin);
        thousandths("UFMax", filter.UFMax);
        thousandths("UFMin", filter.UFMin);
        integer("FIMax", filter.FIMax);
        integer("FIMin", filter.FIMin);
        integer("PostMax", filter.PostMax);
        integer("PostMin", filter.PostMin);
        integer("Types", filter.Types);
        integer("Statuses", filter.Statuses);
        flag("UsePriority", filter.UsePriority);
        flag("UseRep", filter.UseRep);
        flag("UseLap", filter.UseLap);
        flag("UseInt", filter.UseInt);
        flag("UseLastRep", filter.UseLastRep);
        flag("UseNextRep", filter.UseNextRep);
        flag("UseAF", filter.UseAF);
        flag("UseUF", filter.UseUF);
        flag("UseFI", filter.UseFI);
        flag("UsePost", filter.UsePost);
        flag("UseOrd", filter.UseOrd);
        // The calls above change only the copy in memory; this one writes the file. An exception
        // before it leaves the file as it was.
        ini.UpdateFile();
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save filter data in \"") + file + QStringLiteral("\""), &e);
        return false;
    }
}
