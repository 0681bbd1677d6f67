// Conversions of files of older collection generations, run when a collection
// opens, and the repetition-history subsets made when their folder is missing.
// An old file is removed only once its conversion has run to its end.
#include "database/Database.h"

#include "registries/ConceptRegistry.h"

#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/Folders.h"
#include "database/elements/ComponentStore.h"
#include "database/FileScopes.h"
#include "registries/Concept.h"
#include "registries/Registry.h"
#include "database/seams/MemoryServices.h"
#include "memory/history/RepetitionHistory.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"

#include "platform/Rounding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// A record of info/elinfo.dat.
constexpr int OldElementRecordSize = 47;

// A record of info/RepetitionHist.dat, 25 bytes.
struct TRepHistRecord2006 {
    // The on-disk fields add up to 4+1+1+2+2+1+2+4+1+2+4+1 = 25 bytes. The compiler may pad the
    // struct itself, so records are read field by field and never copied over it whole.
    static constexpr int Size = 25;
    int32_t ElNo = 0;
    uint8_t Repetitions = 0, Lapses = 0;
    uint16_t LastInterval = 0;
    int16_t Date = 0;
    int8_t Grade = 0;
    uint16_t AFactor = 0;
    // Number of the next record in the element's chain, counted from 1; zero or less ends the
    // chain.
    int32_t Next = 0;
    int8_t eFI = 0;
    uint16_t UFactor = 0;
    int32_t Priority = 0;
    // Time of day in sixths of an hour, so 87 stands for 14.5 hours; 255 means the hour is not
    // known.
    uint8_t HourCode = 0;

    // Record n (from 1) of the file's bytes.
    static TRepHistRecord2006 At(const QByteArray &data, int n)
    {
        // Records lie back to back, so record 3 starts at byte 50. The product is taken in
        // qsizetype, and the reads below must keep the file's field order.
        TRecordReader in(data, qsizetype(n - 1) * Size);
        TRepHistRecord2006 r;
        r.ElNo = in.I32();
        r.Repetitions = in.U8();
        r.Lapses = in.U8();
        r.LastInterval = in.U16();
        r.Date = in.I16();
        r.Grade = in.I8();
        r.AFactor = in.U16();
        r.Next = in.I32();
        r.eFI = in.I8();
        r.UFactor = in.U16();
        r.Priority = in.I32();
        r.HourCode = in.U8();
        return r;
    }
};

bool realGrade(int grade) { return grade >= 0 && grade <= 5; }

// Adds a record to the chain read so far (oldest first), or merges it into a
// record of the same repetition within a day.
void addOldRecord(QList<TRepHistRecord2006> &chain, const TRepHistRecord2006 &r)
{
    // Two records match when their repetition and lapse numbers are equal and their dates differ
    // by at most one day. The first match absorbs the new record, and the chain does not grow.
    for (TRepHistRecord2006 &kept : chain)
        if (kept.Repetitions == r.Repetitions && kept.Lapses == r.Lapses && std::abs(kept.Date - r.Date) <= 1) {
            bool taken = false;
            // A merge only fills gaps: a real grade replaces one outside 0 to 5, a known hour
            // replaces 255, and a nonzero interval replaces zero. Values already present in the
            // kept record win.
            if (realGrade(r.Grade) && !realGrade(kept.Grade))
                kept.Grade = r.Grade, taken = true;
            if (kept.HourCode == 255 && r.HourCode != 255)
                kept.HourCode = r.HourCode, taken = true;
            if (kept.LastInterval == 0 && r.LastInterval != 0)
                kept.LastInterval = r.LastInterval, taken = true;
            if (taken) {
                // These values have no mark for "missing", so they follow the record that filled a
                // gap. If nothing was taken, the kept record stays as it was.
                kept.AFactor = r.AFactor;
                kept.eFI = r.eFI;
                kept.UFactor = r.UFactor;
                kept.Priority = r.Priority;
            }
            return;
        }
    // The caller walks from the newest record back, so adding at the front leaves the oldest
    // first, the order in which the history is later built.
    chain.prepend(r);
}

} // namespace

namespace {

// The values that older element parameters kept in slots no current parameter
// field uses, read from the element's component record: the parameters
// follow the element number (4 bytes), the component count (1) and the
// parameter size (2).
struct TOldParameterValues {
    int32_t TasklistNo = 0, TaskNo = 0, ConceptGroup = 0, RootArticle = 0;
};

// Returns true only if all four values were read. On false the contents of values must not be
// used, since a read that overran may have filled some of them.
bool readOldParameterValues(const QString &componentFile, int32_t at, int elementNo, TOldParameterValues &values)
{
    if (at < 0 || !FileExistsFast(componentFile))
        return false;
    TComponentBuffer buffer(ComponentBufferCapacity, elementNo);
    const uint16_t length = buffer.LoadBufferFromFile(componentFile, at);
    if (length == 0 || at < 0)
        return false;
    const QByteArray payload(buffer.Buffer(), length);
    // Starts at byte 5, on the parameter size; after that is read, the position is 7, where the
    // parameters begin.
    TRecordReader in(payload, 4 + 1);
    const int parameterSize = in.U16();
    // The last value wanted takes bytes 31 to 34 of the parameters, so a block shorter than 35
    // bytes cannot hold it.
    if (parameterSize < 35)
        return false;
    const qsizetype parameters = in.Pos();
    // Three 4-byte values lie together at offsets 11, 15 and 19; the fourth stands apart at 31,
    // hence the second seek.
    in.Seek(parameters + 11);
    values.TasklistNo = in.I32();
    values.TaskNo = in.I32();
    values.ConceptGroup = in.I32();
    in.Seek(parameters + 31);
    values.RootArticle = in.I32();
    // The stated parameter size does not prove that the loaded bytes reach that far, so the
    // reader's overrun flag has the last word.
    return !in.Overrun();
}

} // namespace

// One record of info/elinfo.dat (record elementNo - 1) as an element record.
TItemInfo TDatabase::ConvertOldElementRecord(const QByteArray &data, int elementNo, const QString &componentFile)
{
    // Element 3 starts at byte 94 and needs the data to reach byte 141. Anything shorter throws,
    // and the caller then asks the user what to do.
    const qsizetype at = qsizetype(elementNo - 1) * OldElementRecordSize;
    if (at + OldElementRecordSize > data.size())
        throw EReadError(QStringLiteral("The record is cut short"));
    TItemInfo r;
    // Starting from a record of zero bytes gives a defined value to the fields that the old format
    // does not supply.
    r.Read(QByteArray(ItemInfoRecordSize, '\0'));
    r.TitlePtr = -1;
    TRecordReader in(data, at);
    // The type byte precedes the status byte, so it has to be read first, but it is stored only
    // for an element that is not deleted.
    const uint8_t type = in.U8();
    r.EStatus = TElementStatus(in.U8());
    if (r.EStatus == esDeleted)
        return r;
    r.EType = TElementType(type);
    r._FirstGrade = in.I8();
    // The 6-byte real is taken straight from the data, just after the three single bytes read so
    // far. The reader does not move by that, so the skip below keeps it in step.
    r.Ordinal = TReal48::FromBytes(data.constData() + at + 3);
    in.Skip(6);
    r.TitlePtr = in.I32();
    r.ComponentPtr = in.I32();
    r.MaxComponentSize = in.U16();
    r.ReferenceNo = in.I32();
    r.Repetitions = in.U8();
    r.Lapses = in.U8();
    r.Interval = in.U16();
    r.LastRepetition = in.I16();
    // The old record holds only a day number. It supplies both the repetition date and the date of
    // the last visit.
    r.LastRepDate = DayNoToDate(r.LastRepetition);
    r.LastVisited = r.LastRepDate;
    const double af = in.U16() / 1000.0;
    r.AF = TReal48::FromDouble(af);
    const int ufCode = in.U16();
    // Codes up to 60000 are thousandths, so 1300 gives 1.3 and 60000 gives 60. Higher codes are
    // whole numbers shifted by 59940: 60001 gives 61 and 65535 gives 5595.
    r.UF = TReal48::FromDouble(ufCode <= 60000 ? ufCode / 1000.0 : ufCode - 59940);
    r.RepHistPtr = in.I32();
    // The old format has a single postpone count, which starts both the total and the recent one.
    r.TotalPostpones = r.RecentPostpones = in.U8();
    r.FI = in.U8();
    r.Comment = in.I32();
    r.Template = in.I32();
    r._ElementDifficulty = TReal48::FromDouble(AFactorToDifficulty(af));
    r.TheElementNo = elementNo;
    TOldParameterValues values;
    // These four values come from the component file, not from elinfo.dat. If they cannot be read
    // they keep the zeros of the blank record, and the element is converted all the same.
    if (readOldParameterValues(componentFile, r.ComponentPtr, elementNo, values)) {
        r.TasklistNo = values.TasklistNo;
        r.TaskNo = values.TaskNo;
        r.ConceptGroup = values.ConceptGroup;
        r.RootArticle = values.RootArticle;
    }
    return r;
}

// Without info/elinfo.dat nothing is made: the caller then creates the
// element records of a new collection, the root first.
void TDatabase::UpgradeElementInfo()
{
    // The whole old file is read, converted in memory and written in one go, so an abort or an
    // exception during the loop leaves it in place for another run.
    const QString oldName = ResolvePathCase(GetInfoPath() + QStringLiteral("/elinfo.dat"));
    if (!FileExistsFast(oldName))
        return;
    const QString newName = GetInfoPath() + QStringLiteral("/ElementInfo.dat");
    try {
        QFile old(oldName);
        if (!old.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open ") + oldName);
        const QByteArray data = old.readAll();
        old.close();
        // A record cut short at the end still counts, so its failure is asked about.
        const int count = int((data.size() + OldElementRecordSize - 1) / OldElementRecordSize);
        const QString componentFile = ResolvePathCase(GetInfoPath() + QStringLiteral("/compon.dat"));
        auto box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
        box->Show(QStringLiteral("Creating ElementInfo.dat file"), count);
        // Each pass appends one record, converted or placeholder, so a record's place in the array
        // gives its element number.
        QByteArray converted;
        converted.reserve(qsizetype(count) * ItemInfoRecordSize);
        for (int elementNo = 1; elementNo <= count; ++elementNo) {
            if (elementNo % 1000 == 0)
                box->ShowDone(elementNo);
            try {
                // If the conversion throws, nothing has been appended yet, so the placeholder
                // below takes exactly this element's place.
                converted += ConvertOldElementRecord(data, elementNo, componentFile).Write();
            } catch (const std::exception &) {
                const int answer = AskYesNoDefaultNo(
                    QStringLiteral("Error upgrading element information record for Element #%1\r\n").arg(elementNo)
                    + QStringLiteral("Do you want to abort the upgrade?"));
                if (answer == mrYes) {
                    // Nothing has been written: the old file stays for the next start.
                    box.reset();
                    QFile::remove(newName);
                    HaltProgram();
                    // Should HaltProgram come back, this return keeps the loop from going on and
                    // writing the new file after the user chose to abort.
                    return;
                }
                // The record stays in place as a deleted one, so the following
                // elements keep their numbers.
                TItemInfo placeholder;
                placeholder.Read(QByteArray(ItemInfoRecordSize, '\0'));
                placeholder.EStatus = esDeleted;
                placeholder.TitlePtr = -1;
                converted += placeholder.Write();
            }
        }
        box.reset();
        // The new file is written before the old one is removed; an exception from the write skips
        // the removal.
        RewriteFile(newName, converted);
        QFile::remove(oldName);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot upgrade element information"), &e);
    }
}

// Follows each element's chain of old records through the file image, merges near duplicates, and
// hands the result to the memory services as a new history. The old file is then replaced by a
// backup copy, provided no history was refused.
void TDatabase::UpgradeRepetitionHistory()
{
    const QString oldName = GetInfoPath() + QStringLiteral("/RepetitionHist.dat");
    if (!FileExistsFast(oldName))
        return;
    try {
        QFile old(oldName);
        if (!old.open(QIODevice::ReadOnly)) {
            ErrorMsg(QStringLiteral("Cannot open RepetitionHist.dat"));
            return;
        }
        const QByteArray data = old.readAll();
        old.close();
        // Whole records only: 260 bytes count as 10, and the odd bytes at the end are ignored.
        // Pointers are checked against this number before a record is read.
        const int records = int(data.size() / TRepHistRecord2006::Size);
        TMemoryServices &memory = MemoryServices();
        // The files are open while the histories are converted.
        bool allStored = true;
        {
            // Both scopes end with this block, before the old file is copied and removed.
            THistoryFileScope historyFile;
            TRecordsScope recordsFile(*this);
            const int count = ItemInfoSize();
            auto box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
            box->ShowWithReportExt(QStringLiteral("Upgrading repetition history"),
                                   QStringLiteral("Upgrading repetition history"), count, false, true);
            for (int element = 1; element <= count && allStored; ++element) {
                if (element % 600 == 0)
                    box->ShowDone(element);
                TItemInfo info;
                GetItemInfo(element, info);
                // Records are numbered from 1, so a pointer of zero or less means the element has
                // no history.
                if (info.EStatus == esDeleted || info.RepHistPtr <= 0)
                    continue;
                try {
                    QList<TRepHistRecord2006> chain;
                    int pointer = info.RepHistPtr;
                    // A first pointer past the end leaves nothing to convert, so the element is
                    // skipped. When a later pointer runs past the end, the loop below stops but
                    // the records read up to there are still converted.
                    if (pointer > records) {
                        ErrorMsg(QStringLiteral("Records beyond the end of the repetitition history file at ")
                                 + ElementDescription(element));
                        continue;
                    }
                    // The limit of 1000 counts kept records; those merged into another do not add
                    // to it.
                    while (pointer > 0 && chain.size() < 1000) {
                        if (pointer > records) {
                            ErrorMsg(QStringLiteral("Repetition history pointer beyond the file size\r\n")
                                     + ElementDescription(element) + QStringLiteral("\r\nPointer=%1\r\nFile size=%2")
                                                                         .arg(pointer)
                                                                         .arg(records));
                            break;
                        }
                        const TRepHistRecord2006 r = TRepHistRecord2006::At(data, pointer);
                        // A record that names another element is reported but still joins the
                        // chain, and the walk goes on through its pointer.
                        if (r.ElNo != element)
                            ErrorMsg(QStringLiteral("Wrong element in repetition history\r\nScanning: ")
                                     + ElementDescription(element) + QStringLiteral("\r\nFound: ")
                                     + ElementDescription(r.ElNo));
                        addOldRecord(chain, r);
                        pointer = r.Next;
                    }
                    if (chain.isEmpty())
                        continue;
                    const bool isItem = info.EType == etItem;
                    TRepHistory history;
                    for (const TRepHistRecord2006 &o : chain) {
                        TRepHistRecord h;
                        h.ElNo = chain.first().ElNo;
                        h.Repetitions = o.Repetitions;
                        h.Lapses = o.Lapses;
                        h.LastInterval = o.LastInterval;
                        // The hour becomes a fraction of the day: code 87 is 14.5 hours and adds
                        // about 0.604. An unknown hour adds nothing, so the date falls on the day
                        // itself.
                        h.RepDate = DayNoToDate(o.Date) + (o.HourCode != 255 ? o.HourCode / 6.0 / 24.0 : 0.0);
                        h.TheHour = o.HourCode != 255 ? o.HourCode / 6.0 : 255;
                        int grade = o.Grade;
                        // Grades 0 to 5 and 8 pass unchanged. For items, any other grade is worked
                        // out from the repetition and lapse numbers; for other elements 9 and 10
                        // pass too, and the rest become 9.
                        if (isItem && !realGrade(grade) && grade != 8)
                            grade = memory.RepetitionGradeCode(grade, o.Repetitions, o.Lapses);
                        else if (!isItem && !realGrade(grade) && grade != 8 && grade != 9 && grade != 10)
                            grade = 9;
                        h.Grade = int8_t(grade);
                        // Stored in ten-thousandths, which fits 16 bits because the difficulty
                        // lies between 0 and 1: an AFactor of 4050 means 4.05 and gives 5000.
                        // Elements other than items get 0.
                        h.Difficulty = isItem ? int16_t(Round(10000 * AFactorToDifficulty(o.AFactor / 1000.0))) : 0;
                        h.PriorityPos = o.Priority;
                        h.ExpFI = o.eFI;
                        history.append(h);
                    }
                    // A refusal ends the loop over all elements, not just this one, and keeps the
                    // old file. The element record is stored only after its history has been
                    // accepted.
                    if (!memory.AppendRepetitionHistory(element, info, history)) {
                        allStored = false; // nothing can keep the history yet
                        break;
                    }
                    SetItemInfo(element, info);
                } catch (const std::exception &e) {
                    // An exception costs only this element its conversion. It does not clear
                    // allStored, so the old file may still move to the backup, which then holds
                    // the records not converted.
                    ErrorMsgExc(QStringLiteral("Cannot upgrade repetition history"), &e);
                }
            }
        }
        // The old file goes only once its history is stored elsewhere; until then
        // it stays and is converted at a later open.
        if (!allStored)
            return;
        const QString backup = GetInfoPath() + QStringLiteral("/OldRepetitionHist.backup");
        // QFile::copy does not overwrite, so an earlier backup has to go first. The old file is
        // removed only if the copy succeeds.
        QFile::remove(backup);
        if (QFile::copy(oldName, backup))
            QFile::remove(oldName);
        else
            ErrorMsg(QStringLiteral("Cannot copy RepetitionHist.dat to ") + backup);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot upgrade repetition history"), &e);
    }
}

namespace {

// A record of registry/category.dat.
constexpr int OldCategoryRecordSize = 43;
// A member record of a registry's .mem file, and the fields the conversion resets.
constexpr int MemberRecordSize = 30;
// Byte offsets within one member record: the user count and the users value take 4 bytes each, the
// format a single byte.
constexpr int MemberUserCountOffset = 0, MemberFormatOffset = 4, MemberUsersOffset = 18;

// The concept record of old category record n (from 1).
TConcept conceptFromCategory(const QByteArray &data, int n)
{
    // The position is computed afresh for each record, so the last 9 of the 43 bytes, which are
    // not read here, need no skipping.
    TRecordReader in(data, qsizetype(n - 1) * OldCategoryRecordSize);
    TConcept c;
    // One old number serves as both element and root. Likewise, one template below serves topics
    // and concepts, and one byte sets all three auto-apply modes.
    c.TheElement = c.Root = in.I32();
    c.Hook = in.I32();
    c.ItemTemplate = in.I32();
    c.TopicTemplate = c.ConceptTemplate = in.I32();
    c.TaskTemplate = in.I32();
    in.Skip(4);
    c.TopicAutoApply = c.ItemAutoApply = c.SimilarAutoApply = TAutoApply(in.U8());
    c.DefaultFI = in.U8();
    // The stored value is a hundred times the percentage: 4250 gives 42.5, and 12000 is held at
    // 100.
    c.DefaultPriority = std::clamp(in.F64() / 100, 0.0, 100.0);
    c.Posit = n;
    // The first concept is tied to element 1 whatever the file says; its root keeps the number
    // read.
    if (n == 1)
        c.TheElement = 1;
    return c;
}

// The registry files of a base name ("concept.*"), whatever their letter case.
QStringList registryFiles(const QString &folder, const QString &base)
{
    // Only the last extension is cut off before comparing, so CONCEPT.DAT matches "concept" but
    // concept.old.dat does not.
    QStringList files;
    const QDir dir(folder);
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (f.completeBaseName().compare(base, Qt::CaseInsensitive) == 0)
            files << f.absoluteFilePath();
    return files;
}

// A file that does not exist gives an empty array, which the conversion treats as zero records.
// One that exists but cannot be opened throws, so it is not mistaken for an empty one.
QByteArray readWholeFile(const QString &name)
{
    QFile f(name);
    if (!FileExistsFast(name))
        return QByteArray();
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open ") + name);
    return f.readAll();
}

} // namespace

// The old files are copied, converted and written under the concept names
// (spelt as the registry spells its files) first; the category files go last, category.rtx (which starts the
// conversion) at the very end, so an interrupted conversion runs again in full.
void TDatabase::UpgradeCategoryRegistry()
{
    const QString folder = GetRegistryPath();
    const QString trigger = ResolvePathCase(folder + QStringLiteral("/category.rtx"));
    if (!FileExistsFast(trigger))
        return;
    try {
        bool removed = true;
        for (const char *users : {"concept_users", "category_users"}) {
            const QString path = ResolvePathCase(folder + QLatin1Char('/') + QLatin1String(users));
            // The compound assignment still runs the deletion after an earlier failure, so both
            // folders are tried. A failure only leads to the warning.
            if (PathAvailable(path))
                removed &= DeleteDirectoryTree(path, false);
        }
        if (!removed)
            ErrorMsg(QStringLiteral("Warning! Could not move category member list files to the concept registry "
                                    "folder"));

        // Both data files are read into memory before any registry file is deleted or written, so
        // a failed read leaves those files untouched.
        const QByteArray categories = readWholeFile(ResolvePathCase(folder + QStringLiteral("/category.dat")));
        QByteArray concepts;
        const int count = int(categories.size() / OldCategoryRecordSize);
        for (int n = 1; n <= count; ++n)
            concepts += WriteConceptRecord(conceptFromCategory(categories, n));

        QByteArray members = readWholeFile(ResolvePathCase(folder + QStringLiteral("/category.mem")));
        // With the user list folders cleared, each member goes back to a count of one and a zero
        // users value. Bytes after the last whole record are carried over unchanged.
        for (qsizetype at = 0; at + MemberRecordSize <= members.size(); at += MemberRecordSize) {
            PutLE<int32_t>(members.data() + at + MemberUserCountOffset, 1);
            members[at + MemberFormatOffset] = 0;
            PutLE<int32_t>(members.data() + at + MemberUsersOffset, 0);
        }

        // Files left by an interrupted run, in whatever letter case, must go first: QFile::copy
        // would refuse to overwrite them.
        for (const QString &file : registryFiles(folder, QStringLiteral("concept")))
            QFile::remove(file);
        for (const char *ext : {"rtx", "lst", "ptr"}) {
            const QString source = ResolvePathCase(folder + QStringLiteral("/category.") + QLatin1String(ext));
            if (FileExistsFast(source))
                QFile::copy(source, folder + QStringLiteral("/Concept.") + QLatin1String(ext));
        }
        // These two are written from memory because their contents were changed; the other three
        // are plain copies.
        RewriteFile(folder + QStringLiteral("/Concept.mem"), members);
        RewriteFile(folder + QStringLiteral("/Concept.dat"), concepts);

        for (const QString &file : registryFiles(folder, QStringLiteral("category")))
            if (file != trigger)
                QFile::remove(file);
        QFile::remove(trigger);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot upgrade the category registry"), &e);
    }
}

// No marker file starts this conversion: the image names decide, and only those containing
// "(source=" are handed on for upgrading.
void TDatabase::UpgradeImageReferences()
{
    if (!ImageRegistry)
        return;
    try {
        // The three registries' files stay open for the whole loop instead of being reopened for
        // each image.
        TRegistryFilesScope images(ImageRegistry);
        TRegistryFilesScope references(ReferenceRegistry);
        TRegistryFilesScope texts(TextRegistry);
        const int last = ImageRegistry->GetLastPosition();
        auto box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
        box->ShowDisplayReport(QStringLiteral("Converting images"), last);
        for (int position = 1; position <= last; ++position) {
            // The user's wish to stop is looked at only every 300 positions; stopping leaves the
            // later images as they are.
            if (position % 300 == 0) {
                box->ShowDone(position);
                if (box->Break())
                    break;
            }
            if (ImageRegistry->IsDeleted(position))
                continue;
            // GetName is given a copy, so the loop counter is out of its reach.
            int p = position;
            const QString oldName = ImageRegistry->GetName(p);
            if (!oldName.contains(QStringLiteral("(source=")))
                continue;
            const QString newName = ImageRegistry->UpgradeImageName(position, oldName);
            // An unchanged name means there was nothing to convert, so only real changes reach the
            // report.
            if (newName != oldName)
                box->Report(QStringLiteral("Upgrading image references:\r\n   ") + ImageRegistry->MemberStr(position)
                                + QStringLiteral("\r\n   Old name=") + oldName,
                            false);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error upgrading image references"), &e);
    }
}

// A falling straight line: 1.2 gives difficulty 1, 4.05 gives 0.5 and 6.9 gives 0. Factors outside
// that range are held at the ends, so an AFactor of 0 gives 1.
double TDatabase::AFactorToDifficulty(double AFactor)
{
    return std::clamp(1 - (AFactor - 1.2) / 5.7, 0.0, 1.0);
}
