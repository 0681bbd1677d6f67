// The named sets of postpone parameters in postpone.ini, and how the sets of
// sub-branches bear on the elements of a run.
#include "memory/scheduling/Postpone.h"

#include "core/Messages.h"
#include "core/text/ListText.h"
#include "database/Database.h"
#include "memory/MemoryServices.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <limits>

namespace {

const QString Branches = QStringLiteral("Branches");
const QString Def = QStringLiteral("Def");
const QString BranchKey = QStringLiteral("Branch");
const QString SettingsName = QStringLiteral("postpone.ini");

// The record lives as long as the program and is handed out by reference: a change made through
// DefaultPostponeData shows in later loads until ResetPostponeDefaults is called.
TPostponeData &defaults()
{
    static TPostponeData record;
    return record;
}

// Element 1 is the root whose descendants make up the scope of all elements, hence the prefix for
// its sets.
QString branchTitle(int root, const QString &title)
{
    return root == 1 ? QStringLiteral("Global scope: ") + title : title;
}

QStringList sortedUnique(QStringList list)
{
    list.sort();
    list.removeDuplicates();
    return list;
}

// An integer key within the field's range; a missing key keeps value.
template <typename T>
void readWhole(const TCustomIniFile &ini, const QString &section, const QString &key, T &value)
{
    // The field is left untouched, so the caller decides the default by what it puts in value
    // beforehand.
    if (!ini.ValueExists(section, key))
        return;
    const QString text = ini.ReadString(section, key, QString()).trimmed();
    int64_t number = 0;
    if (!TryStrToInt64(text, number))
        return; // an unreadable number keeps the field, as a missing key does
    // Compared in 64 bits before the cast, because a narrowing cast would silently change the
    // number: 300 read into a byte would become 44. The exception ends the reading of the whole
    // set.
    if (number < int64_t(std::numeric_limits<T>::min()) || number > int64_t(std::numeric_limits<T>::max()))
        throw ERangeError(key + QStringLiteral("=") + text + QStringLiteral(" is out of range"));
    value = T(number);
}

void readBool(const TCustomIniFile &ini, const QString &section, const QString &key, bool &value)
{
    // The current value serves as the default, so a missing key keeps the field, as in readWhole.
    value = ini.ReadBool(section, key, value);
}

void readFloat(const TCustomIniFile &ini, const QString &section, const QString &key, double &value)
{
    value = ini.ReadFloat(section, key, value);
}

} // namespace

TPostponeData &DefaultPostponeData()
{
    return defaults();
}

void ResetPostponeDefaults()
{
    defaults() = TPostponeData();
}

// ---- Names ----

QString PostponeSettingsFile()
{
    // An empty name means that there is no filespace to hold settings; the functions that open the
    // file test for it first.
    TDatabase *db = Database();
    return db && db->FilespaceExists() ? db->DatabasePath() + QStringLiteral("/") + SettingsName : QString();
}

// Root 12 and the name Default give the section "#12: Default". The root is part of the name, so
// different branches can use the same set name.
QString PostponeSetSection(int root, const QString &name)
{
    return QStringLiteral("#") + QString::number(root) + QStringLiteral(": ") + name;
}

QString PostponeNamesSection(int root)
{
    return QString::number(root) + QStringLiteral(" Settings");
}

// Takes the number before the first blank, so "0000012 (Title)" gives 12; a line without a blank
// is read whole. An empty result marks a line that does not start with a number.
std::optional<int> PostponeBranchNumber(const QString &line)
{
    const int blank = line.indexOf(QLatin1Char(' '));
    int number = 0;
    if (!TryStrToInt(blank < 0 ? line : line.left(blank), number))
        return std::nullopt;
    return number;
}

// ---- Reading ----

void RestorePostponeDefaults(TPostponeData &data)
{
    // Scope, Root, SubsetFile, TopPriority and DelayAll outlive the reset, as they say what the
    // run covers. All other fields, including PriorityLimit, SubBranches and Simulate, come from
    // the defaults.
    TPostponeData kept = data;
    data = defaults();
    data.Scope = kept.Scope;
    data.TopPriority = kept.TopPriority;
    data.Root = kept.Root;
    data.SubsetFile = kept.SubsetFile;
    data.DelayAll = kept.DelayAll;
}

// Fields are read straight into d, so when a value is out of range the ones read before it stay
// changed and the rest keep their old values. Callers that want a clean set restore the defaults
// first, as LoadPostponeSettings does.
void ReadPostponeSet(const TCustomIniFile &ini, TPostponeData &d, int root, const QString &name)
{
    const QString s = PostponeSetSection(root, name);
    readBool(ini, s, QStringLiteral("Priority"), d.TopPriority);
    readWhole(ini, s, QStringLiteral("Priority limit"), d.PriorityLimit);
    readWhole(ini, s, QStringLiteral("Item delay"), d.ItemDelay);
    readWhole(ini, s, QStringLiteral("Topic delay"), d.TopicDelay);
    readWhole(ini, s, QStringLiteral("Item max interval"), d.ItemMaxInterval);
    readWhole(ini, s, QStringLiteral("Topic max interval"), d.TopicMaxInterval);
    readWhole(ini, s, QStringLiteral("Item min interval"), d.ItemMinInterval);
    readWhole(ini, s, QStringLiteral("Topic min interval"), d.TopicMinInterval);
    readBool(ini, s, QStringLiteral("Skip items"), d.SkipItems);
    readBool(ini, s, QStringLiteral("Skip topics"), d.SkipTopics);
    readWhole(ini, s, QStringLiteral("Item skip interval"), d.ItemSkipInterval);
    readWhole(ini, s, QStringLiteral("Topic skip interval"), d.TopicSkipInterval);
    readWhole(ini, s, QStringLiteral("Item skip FI"), d.ItemSkipFI);
    // Stored x 1000; a missing key reads 1010.
    int32_t af = 1010;
    readWhole(ini, s, QStringLiteral("Topic skip AF"), af);
    // A stored 1200 becomes 1.2. This field is assigned in any case, so without its key it becomes
    // 1.01 instead of keeping what d held, unlike the other fields.
    d.TopicSkipAF = af / 1000.0;
    readWhole(ini, s, QStringLiteral("Item skip postpone"), d.ItemSkipPostpone);
    readWhole(ini, s, QStringLiteral("Topic skip postpone"), d.TopicSkipPostpone);
    readFloat(ini, s, QStringLiteral("Item priority"), d.ItemPriorityDelay);
    readFloat(ini, s, QStringLiteral("Topic priority"), d.TopicPriorityDelay);
    readBool(ini, s, QStringLiteral("Dilute"), d.DelayAll);
    readBool(ini, s, QStringLiteral("Item modify by FI"), d.ItemModifyByFI);
    readBool(ini, s, QStringLiteral("Topic modify by AF"), d.TopicModifyByAF);
    uint8_t sub = d.SubBranches;
    readWhole(ini, s, QStringLiteral("Sub-branch use"), sub);
    // The byte range alone does not prove a valid method, so the number is checked against
    // subLiberal before it is cast to the enumeration.
    if (sub > subLiberal)
        throw ERangeError(QStringLiteral("Sub-branch use=") + QString::number(sub) + QStringLiteral(" is out of range"));
    d.SubBranches = TSubBranchMethod(sub);
}

void TMemoryModelServices::LoadPostponeSettings(TPostponeData &data, int root, const QString &name)
{
    // Starting from the defaults keeps values of a previously loaded set from showing through
    // where the new set lacks a key. TopPriority and DelayAll survive this step but are
    // overwritten if the set has their keys.
    RestorePostponeDefaults(data);
    data.Root = root;
    try {
        const QString file = PostponeSettingsFile();
        // Without a settings file name the record stays at the defaults with the new root, and no
        // error is shown.
        if (file.isEmpty())
            return;
        TMemIniFile ini(file);
        ReadPostponeSet(ini, data, root, name);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error loading postpone settings from postpone.ini"), &e);
    }
}

// ---- Saving and deleting ----

void SavePostponeSettings(TCustomIniFile &ini, const TPostponeData &d, const QString &name, const QString &title)
{
    // A set is stored in three places that must agree: the list of branches, the list of set names
    // for the branch, and the section with the values. DeletePostponeSettings undoes all three.
    QStringList lines;
    ReadIniList(ini, Branches, Def, lines);
    // The old line of the branch goes first. After a change of title its text would differ from
    // the new one, and removing duplicates would leave the branch listed twice.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const QString &line) { return PostponeBranchNumber(line) == d.Root; }),
                lines.end());
    // The branch's line: its number in seven digits and its title.
    lines << QStringLiteral("%1").arg(d.Root, 7, 10, QLatin1Char('0')) + QStringLiteral(" (") + title
                 + QStringLiteral(")");
    // The seven-digit padding makes the order of the texts the order of the numbers: 0000002 comes
    // before 0000010, whereas plain 10 would sort before 2.
    WriteIniList(ini, Branches, Def, true, sortedUnique(lines));

    const QString namesSection = PostponeNamesSection(d.Root);
    QStringList names;
    ReadIniList(ini, namesSection, Def, names);
    // Saving under an existing name adds it a second time here; sortedUnique reduces the two to
    // one, and the values in the set's section are overwritten.
    names << name;
    WriteIniList(ini, namesSection, Def, true, sortedUnique(names));
    ini.WriteString(namesSection, BranchKey, branchTitle(d.Root, title));

    const QString s = PostponeSetSection(d.Root, name);
    ini.WriteString(s, BranchKey, branchTitle(d.Root, title));
    ini.WriteBool(s, QStringLiteral("Priority"), d.TopPriority);
    ini.WriteInteger(s, QStringLiteral("Priority limit"), d.PriorityLimit);
    ini.WriteInteger(s, QStringLiteral("Item delay"), d.ItemDelay);
    ini.WriteInteger(s, QStringLiteral("Topic delay"), d.TopicDelay);
    ini.WriteInteger(s, QStringLiteral("Item max interval"), d.ItemMaxInterval);
    ini.WriteInteger(s, QStringLiteral("Topic max interval"), d.TopicMaxInterval);
    ini.WriteInteger(s, QStringLiteral("Item min interval"), d.ItemMinInterval);
    ini.WriteInteger(s, QStringLiteral("Topic min interval"), d.TopicMinInterval);
    ini.WriteBool(s, QStringLiteral("Skip items"), d.SkipItems);
    ini.WriteBool(s, QStringLiteral("Skip topics"), d.SkipTopics);
    ini.WriteInteger(s, QStringLiteral("Item skip interval"), d.ItemSkipInterval);
    ini.WriteInteger(s, QStringLiteral("Topic skip interval"), d.TopicSkipInterval);
    ini.WriteInteger(s, QStringLiteral("Item skip FI"), d.ItemSkipFI);
    // Rounded, not cut, because a product such as 1.01 * 1000 may fall just below the whole
    // number. ReadPostponeSet divides by 1000 again.
    ini.WriteInteger(s, QStringLiteral("Topic skip AF"), int(Round(d.TopicSkipAF * 1000)));
    ini.WriteInteger(s, QStringLiteral("Item skip postpone"), d.ItemSkipPostpone);
    ini.WriteInteger(s, QStringLiteral("Topic skip postpone"), d.TopicSkipPostpone);
    ini.WriteFloat(s, QStringLiteral("Item priority"), d.ItemPriorityDelay);
    ini.WriteFloat(s, QStringLiteral("Topic priority"), d.TopicPriorityDelay);
    ini.WriteBool(s, QStringLiteral("Dilute"), d.DelayAll);
    ini.WriteBool(s, QStringLiteral("Item modify by FI"), d.ItemModifyByFI);
    ini.WriteBool(s, QStringLiteral("Topic modify by AF"), d.TopicModifyByAF);
    ini.WriteInteger(s, QStringLiteral("Sub-branch use"), d.SubBranches);
    // The changes reach the disk with this call, after all sections have been written.
    ini.UpdateFile();
}

void DeletePostponeSettings(TCustomIniFile &ini, int root, const QString &name)
{
    ini.EraseSection(PostponeSetSection(root, name));
    const QString namesSection = PostponeNamesSection(root);
    QStringList names;
    ReadIniList(ini, namesSection, Def, names);
    names.removeAll(name);
    // With its last set gone the branch loses its names section and its line in the list of
    // branches, so LoadBranchPostponeSettings no longer considers it.
    if (names.isEmpty()) {
        ini.EraseSection(namesSection);
        QStringList lines;
        ReadIniList(ini, Branches, Def, lines);
        // Lines without a readable number never equal root and so stay in the list.
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [&](const QString &line) { return PostponeBranchNumber(line) == root; }),
                    lines.end());
        WriteIniList(ini, Branches, Def, true, lines);
    } else {
        // The title is read before the list is written and put back afterwards, so it survives the
        // rewriting of the section.
        const QString branch = ini.ReadString(namesSection, BranchKey, QString());
        WriteIniList(ini, namesSection, Def, true, names);
        ini.WriteString(namesSection, BranchKey, branch);
    }
    ini.UpdateFile();
}

QStringList PostponeSettingNames(const TCustomIniFile &ini, int root)
{
    QStringList names;
    ReadIniList(ini, PostponeNamesSection(root), Def, names);
    return names;
}

QStringList PostponeBranchLines(const TCustomIniFile &ini)
{
    QStringList lines;
    ReadIniList(ini, Branches, Def, lines);
    return lines;
}

// Opens the settings file of the current database and takes the branch title from the database;
// the overload on an open ini does the writing. Without a database or filespace nothing is saved,
// and failures are shown, not passed on.
void SavePostponeSettings(const TPostponeData &data, const QString &name)
{
    TDatabase *db = Database();
    const QString file = PostponeSettingsFile();
    if (!db || file.isEmpty())
        return;
    try {
        TMemIniFile ini(file);
        SavePostponeSettings(ini, data, name, db->GetTitle(data.Root));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error saving postpone settings to postpone.ini"), &e);
    }
}

void DeletePostponeSettings(int root, const QString &name)
{
    const QString file = PostponeSettingsFile();
    if (file.isEmpty())
        return;
    try {
        TMemIniFile ini(file);
        DeletePostponeSettings(ini, root, name);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error deleting postpone settings from postpone.ini"), &e);
    }
}

QStringList PostponeSettingNames(int root)
{
    // No file gives an empty list. Errors while reading are not caught here and go to the caller,
    // as in PostponeBranchLines.
    const QString file = PostponeSettingsFile();
    if (file.isEmpty())
        return {};
    TMemIniFile ini(file);
    return PostponeSettingNames(ini, root);
}

QStringList PostponeBranchLines()
{
    const QString file = PostponeSettingsFile();
    if (file.isEmpty())
        return {};
    TMemIniFile ini(file);
    return PostponeBranchLines(ini);
}

// ---- Sub-branches ----

std::vector<TPostponeData> LoadBranchPostponeSettings(const TPostponeData &data)
{
    // The result stays empty when sub-branches are ignored, which also spares the run from reading
    // the file.
    std::vector<TPostponeData> result;
    TDatabase *db = Database();
    if (data.SubBranches == subIgnore || !db)
        return result;
    for (const QString &line : PostponeBranchLines()) {
        const std::optional<int> n = PostponeBranchNumber(line);
        // A damaged line is reported and passed over, so the remaining branches still take effect.
        if (!n) {
            ErrorMsg(QStringLiteral("Error in postpone.ini\r\nDefinition: ") + line);
            continue;
        }
        // The number comes from a text file and may not fit this collection, so it is checked
        // before it is used as an element.
        if (*n < 1 || *n > db->ItemInfoSize())
            continue;
        // Keeps the run's own root, branches below it and branches above it; sets of unrelated
        // branches could not apply to elements under that root.
        if (*n == data.Root || db->IsDescendant(*n, data.Root) || db->IsDescendant(data.Root, *n)) {
            TPostponeData record = defaults();
            // Just the set named Default represents a branch in a run. If the branch has no such
            // set, its record holds the program defaults. The call also puts the branch number in
            // Root, which AdjustPostponeData needs to match elements.
            MemoryServices().LoadPostponeSettings(record, *n, QStringLiteral("Default"));
            result.push_back(record);
        }
    }
    return result;
}

void MergePostponeData(TPostponeData &d, const TPostponeData &s, bool conservative)
{
    try {
        // The two helpers are mirror images. For a conservative merge smaller takes the minimum
        // and larger the maximum; for a liberal merge it is the other way round. Item delays of 20
        // and 10 thus merge to 10 or to 20.
        auto smaller = [&](auto &field, auto value) { field = conservative ? std::min(field, value) : std::max(field, value); };
        auto larger = [&](auto &field, auto value) { field = conservative ? std::max(field, value) : std::min(field, value); };
        smaller(d.ItemDelay, s.ItemDelay);
        smaller(d.TopicDelay, s.TopicDelay);
        smaller(d.ItemMaxInterval, s.ItemMaxInterval);
        smaller(d.TopicMaxInterval, s.TopicMaxInterval);
        smaller(d.ItemMinInterval, s.ItemMinInterval);
        smaller(d.TopicMinInterval, s.TopicMinInterval);
        smaller(d.ItemSkipInterval, s.ItemSkipInterval);
        smaller(d.TopicSkipInterval, s.TopicSkipInterval);
        smaller(d.ItemSkipPostpone, s.ItemSkipPostpone);
        smaller(d.TopicSkipPostpone, s.TopicSkipPostpone);
        smaller(d.ItemPriorityDelay, s.ItemPriorityDelay);
        smaller(d.TopicPriorityDelay, s.TopicPriorityDelay);
        // A higher threshold here skips more elements, so the direction is reversed: ItemSkipFI
        // values of 5 and 8 merge to 8 when conservative and to 5 when liberal.
        larger(d.ItemSkipFI, s.ItemSkipFI);
        larger(d.TopicSkipAF, s.TopicSkipAF);
        // Conservative skips the kind if either set does, liberal only if both do. PriorityLimit
        // and the two modify flags are not merged and stay as they are in d.
        d.SkipItems = conservative ? (d.SkipItems || s.SkipItems) : (d.SkipItems && s.SkipItems);
        d.SkipTopics = conservative ? (d.SkipTopics || s.SkipTopics) : (d.SkipTopics && s.SkipTopics);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error comparing postpone data"), &e);
    }
}

void AdjustPostponeData(int element, const TPostponeData &data, const std::vector<TPostponeData> &branches,
                        TPostponeData &adjusted)
{
    // The run's own parameters are the starting point and remain the result when no branch
    // applies, sub-branches are ignored or no database is open.
    adjusted = data;
    if (data.SubBranches == subIgnore)
        return;
    try {
        TDatabase *db = Database();
        if (!db)
            return;
        for (const TPostponeData &s : branches) {
            // Only sets of branches that contain the element count, which is why the adjustment is
            // made anew for each element.
            if (!db->IsDescendant(element, s.Root))
                continue;
            if (data.SubBranches == subRespect) {
                // A branch set replaces the run's parameters only if its branch lies below the
                // run's root. For the root itself and branches above it, the parameters chosen for
                // the run prevail.
                if (s.Root == data.Root || !db->IsDescendant(s.Root, data.Root))
                    continue;
                // The parameters from PriorityLimit on; what says which
                // elements the run takes and how stays the run's.
                TPostponeData kept = adjusted;
                // Copying the whole record also overwrites the fields that describe the run, so
                // they are put back one by one. A new run-level field in TPostponeData needs a
                // line here too. PriorityLimit does come from the branch, but the pass reads the
                // limit from the run's own record.
                adjusted = s;
                adjusted.Root = kept.Root;
                adjusted.Scope = kept.Scope;
                adjusted.TopPriority = kept.TopPriority;
                adjusted.ReRun = kept.ReRun;
                adjusted.SubsetFile = kept.SubsetFile;
                adjusted.SubBranches = kept.SubBranches;
                adjusted.DelayAll = kept.DelayAll;
                adjusted.Simulate = kept.Simulate;
            } else if (s.Root != data.Root) {
                // Merges accumulate over the matching branches, including those above the run's
                // root. An item delay of 20 in the run, with 15 and 10 in two branches, ends at 10
                // when conservative and at 20 when liberal.
                MergePostponeData(adjusted, s, data.SubBranches == subConservative);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adjusting postpone data"), &e);
    }
}
