// The open marker, the check of a collection that was not closed cleanly, and
// the recovery at open that puts it right with the repair's own steps.
#include "database/UncleanClose.h"

#include "core/text/DateText.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/repair/RepairDatabase.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <bit>
#include <cstdio>
#include <exception>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QString num(int64_t n)
{
    return FormatThousands(double(n));
}

// "1 element", "3 elements".
QString many(int64_t n, const char *one, const char *more)
{
    return num(n) + u' ' + QLatin1String(n == 1 ? one : more);
}

// Messages raised while the check counts: counted, not shown.
class TCountingSink : public TMessageSink {
public:
    TCountingSink() : FPrevious(MessageSink()) { SetMessageSink(this); }
    ~TCountingSink() override { SetMessageSink(FPrevious); }
    TCountingSink(const TCountingSink &) = delete;
    TCountingSink &operator=(const TCountingSink &) = delete;
    void Report(const QString &, bool) override { ++Count; }
    int Count = 0;

private:
    TMessageSink *FPrevious;
};

// A file of whole records of the collection, mapped for reading; records are
// numbered from 1. Throws EReadError when the file cannot be read.
class TMappedRecords {
public:
    TMappedRecords(const QString &path, int recordSize) : FFile(path), FRecordSize(recordSize)
    {
        if (!FFile.open(QIODevice::ReadOnly))
            throw EReadError(QStringLiteral("Cannot read ") + path);
        FCount = FFile.size() / recordSize;
        FRest = FFile.size() % recordSize;
        if (FCount > 0) {
            FData = reinterpret_cast<const char *>(FFile.map(0, FCount * recordSize));
            if (!FData)
                throw EReadError(QStringLiteral("Cannot read ") + path);
        }
    }
    TMappedRecords(const TMappedRecords &) = delete;
    TMappedRecords &operator=(const TMappedRecords &) = delete;
    int64_t Count() const { return FCount; }
    // The bytes of a record cut short at the end (a write that a kill or a
    // power cut stopped half way).
    int64_t Rest() const { return FRest; }
    const char *Record(int64_t n) const { return FData + (n - 1) * FRecordSize; }

private:
    QFile FFile;
    int FRecordSize;
    int64_t FCount = 0, FRest = 0;
    const char *FData = nullptr;
};

// What the check keeps of each element record: its status (4 for a status
// of no known kind), whether it is an item, and whether it is memorized and
// due today.
enum : uint8_t { esMask = 7, esItem = 8, esDue = 16 };

// One bit per element number.
class TElementBits {
public:
    explicit TElementBits(int64_t count) : FWords(size_t(count / 64 + 1), 0) {}
    bool Has(int64_t e) const { return (FWords[size_t(e >> 6)] >> (e & 63)) & 1; }
    void Set(int64_t e) { FWords[size_t(e >> 6)] |= uint64_t(1) << (e & 63); }
    // Elements in this set and not in other.
    int64_t CountWithout(const TElementBits &other) const
    {
        int64_t n = 0;
        for (size_t i = 0; i < FWords.size(); ++i)
            n += std::popcount(FWords[i] & ~other.FWords[i]);
        return n;
    }

private:
    std::vector<uint64_t> FWords;
};

// The offsets of the fields of a tree node.
enum : int {
    nodeParent = 1,
    nodeFirstChild = 5,
    nodeLastChild = 9,
    nodePrevSibling = 13,
    nodeNextSibling = 17,
    nodeTotal = 21,
    nodeChildren = 25
};

int32_t nodeField(const char *node, int offset)
{
    return GetLE<int32_t>(node + offset);
}

// The links of the knowledge tree among themselves: the nodes whose links
// disagree with their neighbours, the live nodes whose child and descendant
// counts disagree with their children, and whether the links go round. Reads
// the mapped file and nothing else, so that it can run beside the pass over
// the element records.
struct TTreeLinks {
    int64_t Links = 0, Sizes = 0;
    bool GoRound = false;
};

TTreeLinks checkTreeLinks(const TMappedRecords &tree)
{
    TTreeLinks result;
    const int64_t count = tree.Count();
    if (count < 1)
        return result;
    const auto deleted = [&](int64_t n) { return tree.Record(n)[0] != 0; };
    const char *root = tree.Record(1);
    if (root[0] != 0 || nodeField(root, nodeParent) != 0 || nodeField(root, nodePrevSibling) != 0
        || nodeField(root, nodeNextSibling) != 0)
        ++result.Links;
    // How many chains each node stands in (2 for two or more).
    std::vector<uint8_t> inChains(size_t(count) + 1, 0);
    int64_t live = 0;
    // Damaged links can lead one walk round a cycle: the walks together take
    // at most twice as many steps as there are nodes.
    int64_t budget = 2 * count + 2;
    for (int64_t p = 1; p <= count && budget > 0; ++p) {
        const char *parent = tree.Record(p);
        if (parent[0] != 0)
            continue;
        ++live;
        bool broken = false;
        int64_t children = 0, total = 0;
        int32_t previous = 0;
        for (int32_t c = nodeField(parent, nodeFirstChild); c != 0;) {
            if (c < 1 || c > count || --budget <= 0 || ++children > count) {
                broken = true;
                break;
            }
            const char *child = tree.Record(c);
            if (child[0] != 0 || nodeField(child, nodeParent) != p || nodeField(child, nodePrevSibling) != previous)
                broken = true;
            if (inChains[size_t(c)] < 2)
                ++inChains[size_t(c)];
            total += int64_t(nodeField(child, nodeTotal)) + 1;
            previous = c;
            c = nodeField(child, nodeNextSibling);
        }
        if (broken || nodeField(parent, nodeLastChild) != previous)
            ++result.Links;
        else if (nodeField(parent, nodeChildren) != children || nodeField(parent, nodeTotal) != total)
            ++result.Sizes;
    }
    if (budget <= 0) {
        result.GoRound = true;
        return result;
    }
    for (int64_t e = 2; e <= count; ++e)
        if (inChains[size_t(e)] != (deleted(e) ? 0 : 1))
            ++result.Links;
    if (result.Links == 0 && result.Sizes == 0 && nodeField(root, nodeTotal) != live - 1)
        ++result.Sizes;
    return result;
}

// The tree against the element records, with its own links.
void checkTree(const TMappedRecords &tree, const TTreeLinks &links, const std::vector<uint8_t> &elements,
               TCollectionAgreement &result)
{
    const int64_t count = tree.Count();
    const int64_t records = int64_t(elements.size()) - 1;
    if (tree.Rest() != 0)
        result.Findings << QStringLiteral("Knowledge tree: a node cut short at the end");
    if (count != records)
        result.Findings << QStringLiteral("Knowledge tree: %1 for %2")
                               .arg(many(count, "node", "nodes"), many(records, "element record", "element records"));
    if (count < 1) {
        result.Findings << QStringLiteral("Knowledge tree: no root");
        return;
    }
    int64_t deletion = 0;
    for (int64_t e = 1; e <= std::min(count, records); ++e)
        if ((tree.Record(e)[0] != 0) != ((elements[size_t(e)] & esMask) == esDeleted))
            ++deletion;
    if (deletion != 0)
        result.Findings << QStringLiteral("Knowledge tree: deletion of %1").arg(many(deletion, "element", "elements"));
    if (links.GoRound)
        result.Findings << QStringLiteral("Knowledge tree: the links go round");
    else if (links.Links != 0)
        result.Findings << QStringLiteral("Knowledge tree: links of %1").arg(many(links.Links, "element", "elements"));
    if (!links.GoRound && links.Sizes != 0)
        result.Findings << QStringLiteral("Knowledge tree: branch sizes of %1").arg(many(links.Sizes, "element", "elements"));
}

void checkWorkload(TDatabase &db, const TRecordCounts &counts, TCollectionAgreement &result)
{
    TBurdenScope burden(db);
    const TMappedRecords file(db.BurdenFile.FileName(), BurdenRecordSize);
    const int64_t fileDays = file.Count();
    if (file.Rest() != 0)
        result.Findings << QStringLiteral("Workload: a day cut short at the end");
    const int lastDay = int(std::max(counts.ItemDays.size(), counts.TopicDays.size())) - 1;
    int64_t wrong = 0;
    int firstDay = 0;
    for (int64_t d = 1; d <= std::max<int64_t>(fileDays, lastDay); ++d) {
        // Compared as the file holds them: 16-bit counts.
        const uint16_t i = uint16_t(counts.OnDay(counts.ItemDays, int(d)));
        const uint16_t t = uint16_t(counts.OnDay(counts.TopicDays, int(d)));
        const uint16_t fi = d <= fileDays ? GetLE<uint16_t>(file.Record(d)) : 0;
        const uint16_t ft = d <= fileDays ? GetLE<uint16_t>(file.Record(d) + 2) : 0;
        if (i != fi || t != ft)
            ++wrong;
        if (firstDay == 0 && (i + t != 0 || fi + ft != 0))
            firstDay = int(d);
    }
    if (wrong != 0)
        result.Findings << QStringLiteral("Workload: %1").arg(many(wrong, "day", "days"));
    const int oldest = db.DataRecord.OldestLastDay;
    if (oldest < 1 || (firstDay != 0 && firstDay < oldest))
        result.Findings << QStringLiteral("Workload: the oldest day of the schedule");
}

// The queue holds exactly the elements of belongs (each once when once).
int64_t queueDisagreements(const TQueue *queue, const TElementBits &belongs, int64_t records, bool once)
{
    TElementBits seen(records);
    int64_t wrong = 0;
    for (int p = 1; queue && p <= queue->Size; ++p) {
        const int e = queue->GetItem(p);
        if (e < 1 || e > records || !belongs.Has(e) || (once && seen.Has(e))) {
            ++wrong;
            continue;
        }
        seen.Set(e);
    }
    return wrong + belongs.CountWithout(seen);
}

void checkQueues(TDatabase &db, const std::vector<uint8_t> &elements, TCollectionAgreement &result)
{
    const int64_t records = int64_t(elements.size()) - 1;
    TElementBits live(records), pending(records), dueItems(records), dueTopics(records), due(records);
    for (int64_t e = 1; e <= records; ++e) {
        const uint8_t s = elements[size_t(e)];
        if ((s & esMask) != esDeleted)
            live.Set(e);
        if ((s & esMask) == esPending)
            pending.Set(e);
        if (s & esDue) {
            due.Set(e);
            if (s & esItem)
                dueItems.Set(e);
            else
                dueTopics.Set(e);
        }
    }
    if (const int64_t wrong = queueDisagreements(db.PQueue.get(), live, records, true))
        result.Findings << QStringLiteral("Priority queue: %1").arg(many(wrong, "element", "elements"));
    if (const int64_t wrong = queueDisagreements(db.Pending.get(), pending, records, false))
        result.Findings << QStringLiteral("Pending queue: %1").arg(many(wrong, "element", "elements"));
    // Today's outstanding queues, when they are today's (others are collected
    // afresh from the schedule).
    if (db.OutstandingQueuesDay() == db.Today()) {
        const int64_t wrong = queueDisagreements(db.Outstanding.get(), due, records, true)
                              + queueDisagreements(db.OutstandingItems.get(), dueItems, records, true)
                              + queueDisagreements(db.OutstandingTopics.get(), dueTopics, records, true);
        if (wrong != 0)
            result.Findings << QStringLiteral("Today's outstanding queues: %1").arg(many(wrong, "entry", "entries"));
    }
}

QString figure(double value)
{
    return FormatFloat(QStringLiteral("0.#####"), value);
}

// Copies of the files that the repair's steps change, taken before they run:
// put back when the steps fail, deleted when they succeed.
class TFileSnapshot {
public:
    explicit TFileSnapshot(const QString &folder) : FFolder(folder) {}
    // False (with the reason) when a copy could not be made; then no copy
    // is kept.
    bool Take(const QStringList &files, QString &failure)
    {
        QDir().mkpath(FFolder);
        for (const QString &file : files) {
            TCopy copy{file, FFolder + u'/' + QString::number(FCopies.size()), QFileInfo::exists(file)};
            QFile::remove(copy.Copy);
            if (copy.Existed && !QFile::copy(file, copy.Copy)) {
                failure = QStringLiteral("Cannot keep a copy of ") + file;
                Discard();
                return false;
            }
            FCopies.append(copy);
        }
        return true;
    }
    void Restore()
    {
        for (const TCopy &copy : std::as_const(FCopies)) {
            if (!copy.Existed) {
                QFile::remove(copy.File);
                continue;
            }
            if (std::rename(QFile::encodeName(copy.Copy).constData(), QFile::encodeName(copy.File).constData()) != 0) {
                QFile::remove(copy.File);
                QFile::copy(copy.Copy, copy.File);
            }
        }
        Discard();
    }
    void Discard()
    {
        for (const TCopy &copy : std::as_const(FCopies))
            QFile::remove(copy.Copy);
        FCopies.clear();
        QDir().rmdir(FFolder);
    }

private:
    struct TCopy {
        QString File, Copy;
        bool Existed;
    };
    QString FFolder;
    QList<TCopy> FCopies;
};

// The repair's options for the steps after an unclean close (the basic
// checkup alone), and the ones in force before, put back at the end.
class TRecoveryOptions {
public:
    TRecoveryOptions()
        : FSaved{::BasicRecovery, ::RecoverRegistries, ::RebuildLexicon, ::RebuildTranslation, ::VerifyTasklists,
                 ::VerifyRepHist, ::CheckFilespace, ::Garbage, ::Backup}
    {
        for (bool *option : Options())
            *option = false;
        ::BasicRecovery = true;
    }
    ~TRecoveryOptions()
    {
        const auto options = Options();
        for (size_t i = 0; i < options.size(); ++i)
            *options[i] = FSaved[i];
    }
    TRecoveryOptions(const TRecoveryOptions &) = delete;
    TRecoveryOptions &operator=(const TRecoveryOptions &) = delete;

private:
    static std::array<bool *, 9> Options()
    {
        return {&::BasicRecovery, &::RecoverRegistries, &::RebuildLexicon, &::RebuildTranslation, &::VerifyTasklists,
                &::VerifyRepHist, &::CheckFilespace, &::Garbage, &::Backup};
    }
    std::array<bool, 9> FSaved;
};

const QString NotClosedProperly = QStringLiteral("The collection was not closed properly.");
const QString RunTheRepair = QStringLiteral("Nothing was changed. Use File : Repair collection to put it right.");

} // namespace

TCollectionAgreement CheckCollectionAgreement(TDatabase &db)
{
    TCollectionAgreement result;
    TElementFilesScope files(db);
    const TMappedRecords records(db.ItemInfoFile.FileName(), ItemInfoRecordSize);
    const TMappedRecords tree(db.HFile.FileName(), HElementRecordSize);
    const int64_t count = records.Count();
    std::vector<uint8_t> elements(size_t(count) + 1, esDeleted);
    const int today = db.Today();
    const int32_t *scheduled = db.RepDates ? db.RepDates->Items.ArrayData.data() : nullptr;
    const int64_t scheduleSize = db.RepDates ? db.RepDates->Size : 0;

    // The element records are counted as the repair counts them, each
    // memorized one against the schedule, in stretches side by side; the
    // tree's links are checked beside them. None of it changes anything or
    // shows a message.
    struct TStretch {
        TRecordCounts Counts;
        int64_t Schedule = 0;
    };
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const int64_t stretches = std::clamp<int64_t>(count / 100000, 1, std::min(4u, processors));
    std::vector<TStretch> parts(static_cast<size_t>(stretches));
    const auto countStretch = [&](int64_t k) {
        TStretch &part = parts[size_t(k)];
        TItemInfo record;
        for (int64_t e = 1 + count * k / stretches; e <= count * (k + 1) / stretches; ++e) {
            const char *p = records.Record(e);
            const uint8_t status = uint8_t(p[1]);
            uint8_t state = std::min<uint8_t>(status, 4) | (uint8_t(p[0]) == etItem ? esItem : 0);
            int expected = 0;
            if (status == esMemorized) {
                record.Read(p);
                expected = int(record.LastRepetition) + int(record.Interval);
                if (expected <= today)
                    state |= esDue;
            } else {
                // The count of an element that is not memorized takes no more.
                record.EType = TElementType(uint8_t(p[0]));
                record.EStatus = TElementStatus(status);
            }
            db.RecountRecord(record, part.Counts);
            if ((e <= scheduleSize ? scheduled[e - 1] : 0) != expected)
                ++part.Schedule;
            elements[size_t(e)] = state;
        }
    };
    TTreeLinks links;
    {
        // What goes wrong in a helper is thrown again here.
        std::vector<std::exception_ptr> failures(static_cast<size_t>(stretches) + 1);
        std::vector<std::thread> helpers;
        // Joined on every way out.
        struct TJoin {
            std::vector<std::thread> &Threads;
            ~TJoin()
            {
                for (std::thread &t : Threads)
                    if (t.joinable())
                        t.join();
            }
        } join{helpers};
        const auto guarded = [&failures](size_t slot, auto work) {
            try {
                work();
            } catch (...) {
                failures[slot] = std::current_exception();
            }
        };
        helpers.emplace_back([&, guarded] { guarded(0, [&] { links = checkTreeLinks(tree); }); });
        for (int64_t k = 1; k < stretches; ++k)
            helpers.emplace_back([&, guarded, k] { guarded(size_t(k), [&] { countStretch(k); }); });
        countStretch(0);
        for (std::thread &t : helpers)
            t.join();
        for (const std::exception_ptr &failure : failures)
            if (failure)
                std::rethrow_exception(failure);
    }
    TRecordCounts counts;
    int64_t schedule = 0;
    for (const TStretch &part : parts) {
        counts.Add(part.Counts);
        schedule += part.Schedule;
    }
    const TDataRecord &header = db.DataRecord;
    result.Recounted = header;
    counts.ApplyTo(result.Recounted, count);
    result.HeaderDiffers = !HeaderCorrections(header, result.Recounted).isEmpty();
    if (records.Rest() != 0)
        result.Findings << QStringLiteral("Element records: a record cut short at the end");
    if (counts.Damaged != 0)
        result.Findings << QStringLiteral("Element records: %1")
                               .arg(many(counts.Damaged, "memorized element with damaged values",
                                         "memorized elements with damaged values"));
    if (schedule != 0)
        result.Findings << QStringLiteral("Schedule: %1").arg(many(schedule, "element", "elements"));
    checkTree(tree, links, elements, result);
    checkWorkload(db, counts, result);
    checkQueues(db, elements, result);
    return result;
}

QStringList HeaderCorrections(const TDataRecord &before, const TDataRecord &after)
{
    QStringList lines;
    const auto count = [&](const char *label, int64_t old, int64_t now) {
        if (old != now)
            lines << QStringLiteral("%1: %2 -> %3").arg(QLatin1String(label), num(old), num(now));
    };
    count("Total", before.Total, after.Total);
    count("Items", before.ItemTotal, after.ItemTotal);
    count("Memorized", before.MemorizedCount, after.MemorizedCount);
    count("Memorized items", before.ItemMemorized, after.ItemMemorized);
    for (const TRecountedFigure &f : RecountedFigures) {
        const double old = (before.*f.Field).ToDouble(), now = (after.*f.Field).ToDouble();
        if (FigureChanged(old, now))
            lines << QStringLiteral("%1: %2 -> %3").arg(QLatin1String(f.Label), figure(old), figure(now));
    }
    // A distribution names each class whose count changed.
    const auto distribution = [&](const char *label, const auto &old, const auto &now) {
        QStringList classes;
        for (size_t k = 0; k < old.size(); ++k)
            if (old[k] != now[k])
                classes << QStringLiteral("class %1: %2 -> %3").arg(k + 1).arg(num(old[k]), num(now[k]));
        if (!classes.isEmpty())
            lines << QLatin1String(label) + QStringLiteral(": ") + classes.join(QStringLiteral(", "));
    };
    distribution("A-Factor distribution", before.AFactorDistribution, after.AFactorDistribution);
    distribution("Topic A-Factor distribution", before.TopicAFactorDistribution, after.TopicAFactorDistribution);
    distribution("Interval distribution", before.IntervalDistribution, after.IntervalDistribution);
    distribution("Topic interval distribution", before.TopicIntervalDistribution, after.TopicIntervalDistribution);
    distribution("Repetitions distribution", before.RepetitionsDistribution, after.RepetitionsDistribution);
    distribution("Topic reviews distribution", before.TopicRepetitionsDistribution,
                 after.TopicRepetitionsDistribution);
    distribution("Lapses distribution", before.LapsesDistribution, after.LapsesDistribution);
    count("Oldest scheduled day", before.OldestLastDay, after.OldestLastDay);
    return lines;
}

// ---- The open marker ----

void TDatabase::LookForOpenMarker(const QString &FileName)
{
    // An import's collection object leaves the marker to the collection's
    // own opens.
    FUncleanClose = FProcessWide && QFileInfo::exists(ResolvePathCase(RemoveExt(FileName) + u'/' + OpenMarkerFile));
}

void TDatabase::NoteOpenMarker()
{
    FMarkerWritten = false;
    if (FProcessWide)
        WriteOpenMarker();
}

bool TDatabase::RecoveryAtOpen() const
{
    return FUncleanClose && !FRecoveryRun && !Recovering && FProcessWide && !UpgradePending;
}

void TDatabase::WriteOpenMarker()
{
    try {
        const QString path = CollectionFile(OpenMarkerFile);
        QDir().mkpath(QFileInfo(path).path());
        QFile marker(path);
        FMarkerFile = path;
        if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        marker.write(QByteArray::number(QCoreApplication::applicationPid()) + "\r\n"
                     + FormatDateTimeLong(ClockNow()).toLatin1() + "\r\n");
        // On disk at once: a power cut must not take the marker with it.
        marker.flush();
        ::fsync(marker.handle());
        marker.close();
        FMarkerWritten = marker.error() == QFileDevice::NoError;
    } catch (...) {
        // Without a marker the next open cannot tell an unclean close; the
        // collection itself is not at risk.
    }
}

void TDatabase::RemoveOpenMarker()
{
    if (!std::exchange(FMarkerWritten, false) || FKeepMarker)
        return;
    QFile::remove(FMarkerFile);
}

void TDatabase::WriteHeaderAsIs()
{
    if (!FKNOFile)
        throw EWriteError(QStringLiteral("The header file is not open"));
    const QByteArray bytes = DataRecord.Write();
    FKNOFile->SetPosition(0);
    FKNOFile->WriteBuffer(bytes.constData(), bytes.size());
}

// ---- The recovery at open ----

bool TDatabase::RecoverAfterUncleanClose(const QString &FileName)
{
    const TDataRecord before = DataRecord;
    TCollectionAgreement check;
    try {
        check = CheckCollectionAgreement(*this);
    } catch (const std::exception &e) {
        FKeepMarker = true;
        ErrorMsg(NotClosedProperly + QStringLiteral("\r\nIt could not be checked: ") + ExceptionMessage(&e)
                 + QStringLiteral("\r\n") + RunTheRepair);
        return false;
    }
    const auto notice = [](const QStringList &corrected) {
        return NotClosedProperly + QStringLiteral(" Corrected:\r\n") + corrected.join(QStringLiteral("\r\n"));
    };
    // A process that died between writing registry members and saving their
    // name order leaves members that lookups cannot find; one that died
    // before the element records of a pass were written may leave users
    // that name them.
    QStringList reordered = RebuildRegistryOrders();
    try {
        reordered += DropUsersOfMissingElements();
    } catch (const std::exception &e) {
        FKeepMarker = true;
        ErrorMsg(NotClosedProperly + QStringLiteral("\r\nIts registry users could not be checked: ")
                 + ExceptionMessage(&e) + QStringLiteral("\r\n") + RunTheRepair);
        return false;
    }
    if (check.Agrees()) {
        if (reordered.isEmpty())
            WriteErrorLog(NotClosedProperly + QStringLiteral(" Nothing needed correcting."));
        else
            FRecoveryNotice = notice(reordered);
        return false;
    }
    // The counters of the header are written as the repair counts them.
    const auto writeCounters = [&]() {
        try {
            DataRecord = check.Recounted;
            WriteHeaderAsIs();
            return true;
        } catch (const std::exception &e) {
            DataRecord = before;
            try {
                WriteHeaderAsIs();
            } catch (...) {
            }
            FKeepMarker = true;
            ErrorMsg(NotClosedProperly + QStringLiteral("\r\nIts counters could not be written: ") + ExceptionMessage(&e)
                     + QStringLiteral("\r\n") + RunTheRepair);
            return false;
        }
    };
    if (check.Findings.isEmpty()) {
        if (writeCounters())
            FRecoveryNotice = notice(HeaderCorrections(before, DataRecord) + reordered);
        return false;
    }

    // More disagrees: the repair's own steps put it right, on a collection
    // whose counters are already recounted (so that its opening finds no fault
    // in them). Copies of the files that they change are kept until the steps
    // have been checked.
    TFileSnapshot snapshot(GetTempPath() + QStringLiteral("/Unclean close"));
    QStringList files{FKNOFileName, CollectionFile(QStringLiteral("collection.ini")), GetPriorityPath()};
    for (const char *file : {"info/ElementInfo.dat", "info/contents.dat", "info/workload.dat", "info/intact.dat",
                             "info/drill.dat", "info/repetitions.dat", "info/Outstanding.sub",
                             "info/OutstandingItems.sub", "info/OutstandingTopics.sub"})
        files << CollectionFile(QLatin1String(file));
    QString failure;
    if (!snapshot.Take(files, failure)) {
        FKeepMarker = true;
        ErrorMsg(NotClosedProperly + QStringLiteral("\r\nIt could not be put right: ") + failure
                 + QStringLiteral("\r\n") + RunTheRepair);
        return false;
    }
    if (!writeCounters()) {
        snapshot.Discard();
        return false;
    }
    ReleaseOpenState();
    // A record that a kill cut short at the end of its file belongs to an
    // element, node or day whose writing never finished: it goes, so that the
    // files hold whole records again.
    for (const auto &[file, size] : {std::pair{"info/ElementInfo.dat", ItemInfoRecordSize},
                                     {"info/contents.dat", HElementRecordSize},
                                     {"info/workload.dat", BurdenRecordSize}}) {
        QFile records(CollectionFile(QLatin1String(file)));
        if (records.size() % size != 0)
            records.resize(records.size() - records.size() % size);
    }
    TDataRecord after;
    if (RunRecoverySteps(FileName, after, failure)) {
        snapshot.Discard();
        FRecoveryNotice = notice(HeaderCorrections(before, after) + check.Findings + reordered);
    } else {
        snapshot.Restore();
        // The collection is as the last session left it, marker and all.
        if (!QFileInfo::exists(CollectionFile(OpenMarkerFile))) {
            WriteOpenMarker();
            FMarkerWritten = false;
        }
        FKeepMarker = true;
        ErrorMsg(NotClosedProperly + QStringLiteral("\r\nIt could not be put right: ") + failure + QStringLiteral("\r\n")
                 + RunTheRepair);
    }
    return true;
}

QStringList TDatabase::RebuildRegistryOrders()
{
    QStringList rebuilt;
    // The rebuild's own messages (its count, its end) are this recovery's to
    // say.
    TCountingSink quiet;
    for (TRegistry *registry :
         {TextRegistry, CommentRegistry, FontRegistry, ReferenceRegistry, LexiconRegistry, OLERegistry, ImageRegistry,
          SoundRegistry, VideoRegistry, StyleRegistry, ScriptRegistry, BinaryRegistry, TemplateRegistry,
          ConceptRegistry, LinkRegistry, TasklistRegistry, TranslationRegistry}) {
        if (!registry || registry->NameOrderAgrees())
            continue;
        registry->Reindex();
        registry->SaveMembers(0);
        rebuilt << registry->RegistryName + QStringLiteral(" registry: name order rebuilt");
    }
    return rebuilt;
}

QStringList TDatabase::DropUsersOfMissingElements()
{
    QStringList lines;
    TRecordsScope scope(*this);
    const TMappedRecords records(ItemInfoFile.FileName(), ItemInfoRecordSize);
    const int64_t count = records.Count();
    const auto live = [&](int32_t e) { return e >= 1 && e <= count && uint8_t(records.Record(e)[1]) != esDeleted; };
    TCountingSink quiet;
    // The lexicon's users are text members, not elements.
    for (TRegistry *registry :
         {TextRegistry, CommentRegistry, FontRegistry, ReferenceRegistry, OLERegistry, ImageRegistry, SoundRegistry,
          VideoRegistry, StyleRegistry, ScriptRegistry, BinaryRegistry, TemplateRegistry, ConceptRegistry,
          LinkRegistry, TasklistRegistry}) {
        if (!registry)
            continue;
        const TRegistry::TUsersPutRight done = registry->DropUsers(live);
        if (done.Dropped > 0)
            lines << registry->RegistryName + QStringLiteral(" registry: ")
                         + many(done.Dropped, "user of no element dropped", "users of no element dropped");
        if (done.Recounted > 0)
            lines << registry->RegistryName + QStringLiteral(" registry: ")
                         + many(done.Recounted, "use count set to the users listed", "use counts set to the users listed");
    }
    return lines;
}

bool TDatabase::RunRecoverySteps(const QString &FileName, TDataRecord &after, QString &failure)
{
    TRecoveryOptions options;
    const bool recovering = std::exchange(Recovering, true);
    const QString waived = std::exchange(PasswordWaivedFor, FileName);
    bool corrected = false;
    try {
        // What the steps find is theirs to put right: nothing is shown but
        // their progress.
        TCountingSink quiet;
        TRDatabase repair(true);
        TDatabase &base = repair;
        base.FClock = FClock;
        base.FMidnightShift = FMidnightShift;
        base.FQuestionsAtOpen = false;
        QString path = FileName;
        if (!repair.OpenDatabase(path, true) || !repair.Opened()) {
            failure = QStringLiteral("The repair could not open it");
        } else {
            {
                TProgressBox box(Services().ElementWindow().DialogOwner());
                repair.PreparePass();
                repair.SetBox(&box);
                box.Show(QStringLiteral("Putting right a collection that was not closed properly"),
                         repair.EstimateRepairWork());
                repair.RunBasicCheckup();
                if (!repair.Quit)
                    repair.AddMissingWorkloadDays();
                if (!repair.Quit)
                    repair.VerifyOutstandingQueues();
                if (!repair.Quit)
                    repair.CorrectOldestLastDay();
                // Users of the elements that the steps took away.
                if (!repair.Quit)
                    base.DropUsersOfMissingElements();
                repair.FinishPass();
                repair.SetBox(nullptr);
            }
            if (repair.Quit) {
                failure = QStringLiteral("The repair was stopped");
            } else {
                const TCollectionAgreement check = CheckCollectionAgreement(repair);
                if (check.Agrees())
                    corrected = true;
                else
                    failure = QStringLiteral("After the repair still wrong: ")
                              + (check.HeaderDiffers ? QStringList{QStringLiteral("Header counters")} + check.Findings
                                                     : check.Findings)
                                    .join(QStringLiteral("; "));
            }
            repair.CloseDatabase();
            after = repair.DataRecord;
        }
    } catch (const std::exception &e) {
        failure = ExceptionMessage(&e);
        corrected = false;
    }
    PasswordWaivedFor = waived;
    Recovering = recovering;
    return corrected;
}
