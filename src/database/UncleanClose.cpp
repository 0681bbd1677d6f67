// The open marker, the check of a collection that was not closed cleanly, and
// the recovery at open that puts it right with the repair's own steps.
#include "database/UncleanClose.h"

#include "core/DateText.h"
#include "core/NumberDateFormat.h"
#include "core/Files.h"
#include "core/Folders.h"
#include "core/Messages.h"
#include "core/ProgressBox.h"
#include "core/Queue.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/RepairDatabase.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstdio>
#include <functional>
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

// Reads a file of fixed-size records from start to end in large blocks and
// hands each record to visit (its number from 1 and its bytes). Throws
// EReadError when the file cannot be read.
template <typename Visit>
void readRecords(const QString &path, int recordSize, int64_t count, Visit visit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("Cannot read ") + path);
    const int64_t perBlock = std::max<int64_t>(1, (1 << 20) / recordSize);
    QByteArray block;
    for (int64_t first = 0; first < count; first += perBlock) {
        const int64_t n = std::min(perBlock, count - first);
        block.resize(qsizetype(n * recordSize));
        if (file.read(block.data(), block.size()) != block.size())
            throw EReadError(QStringLiteral("Cannot read ") + path);
        const char *p = block.constData();
        for (int64_t i = 0; i < n; ++i, p += recordSize)
            visit(first + i + 1, p);
    }
}

// What the check keeps of an element record: its status and whether it is an
// item; for a memorized element the day of its next repetition.
struct TElementState {
    uint8_t Status = esDeleted;
    bool Item = false;
    int32_t Next = 0;
};

// The links and counts of a tree node.
struct TNode {
    bool Deleted = true;
    int32_t Parent = 0, FirstChild = 0, LastChild = 0, PrevSibling = 0, NextSibling = 0, Total = 0, Children = 0;
};

TNode readNode(const char *p)
{
    TNode n;
    n.Deleted = p[0] != 0;
    n.Parent = GetLE<int32_t>(p + 1);
    n.FirstChild = GetLE<int32_t>(p + 5);
    n.LastChild = GetLE<int32_t>(p + 9);
    n.PrevSibling = GetLE<int32_t>(p + 13);
    n.NextSibling = GetLE<int32_t>(p + 17);
    n.Total = GetLE<int32_t>(p + 21);
    n.Children = GetLE<int32_t>(p + 25);
    return n;
}

// The knowledge tree against the element records: the number of nodes whose
// links disagree (with their neighbours or with the deletion of their
// element), and of live nodes whose child and descendant counts disagree
// with their children.
void checkTree(const std::vector<TNode> &nodes, const std::vector<TElementState> &elements,
               TCollectionAgreement &result)
{
    const int64_t count = int64_t(nodes.size()) - 1;
    const int64_t records = int64_t(elements.size()) - 1;
    if (count != records)
        result.Findings << QStringLiteral("Knowledge tree: %1 for %2").arg(many(count, "node", "nodes"), many(records, "element record", "element records"));
    int64_t deletion = 0, links = 0, sizes = 0;
    for (int64_t e = 1; e <= std::min(count, records); ++e)
        if (nodes[size_t(e)].Deleted != (elements[size_t(e)].Status == esDeleted))
            ++deletion;
    if (count < 1) {
        result.Findings << QStringLiteral("Knowledge tree: no root");
        return;
    }
    const TNode &root = nodes[1];
    if (root.Deleted || root.Parent != 0 || root.PrevSibling != 0 || root.NextSibling != 0)
        ++links;
    // How many chains each node stands in (2 for two or more).
    std::vector<uint8_t> inChains(size_t(count) + 1, 0);
    int64_t live = 0;
    // Damaged links can lead one walk round a cycle: the walks together take
    // at most twice as many steps as there are nodes.
    int64_t budget = 2 * count + 2;
    for (int64_t p = 1; p <= count && budget > 0; ++p) {
        const TNode &parent = nodes[size_t(p)];
        if (parent.Deleted)
            continue;
        ++live;
        bool broken = false;
        int64_t children = 0, total = 0;
        int previous = 0;
        for (int c = parent.FirstChild; c != 0; c = nodes[size_t(c)].NextSibling) {
            if (c < 1 || c > count || --budget <= 0 || ++children > count) {
                broken = true;
                break;
            }
            const TNode &child = nodes[size_t(c)];
            if (child.Deleted || child.Parent != p || child.PrevSibling != previous)
                broken = true;
            if (inChains[size_t(c)] < 2)
                ++inChains[size_t(c)];
            total += int64_t(child.Total) + 1;
            previous = c;
        }
        if (broken || parent.LastChild != previous)
            ++links;
        else if (parent.Children != children || parent.Total != total)
            ++sizes;
    }
    if (budget <= 0) {
        result.Findings << QStringLiteral("Knowledge tree: the links go round");
        return;
    }
    for (int64_t e = 2; e <= count; ++e)
        if (inChains[size_t(e)] != (nodes[size_t(e)].Deleted ? 0 : 1))
            ++links;
    if (links == 0 && sizes == 0 && root.Total != live - 1)
        ++sizes;
    if (deletion != 0)
        result.Findings << QStringLiteral("Knowledge tree: deletion of %1").arg(many(deletion, "element", "elements"));
    if (links != 0)
        result.Findings << QStringLiteral("Knowledge tree: links of %1").arg(many(links, "element", "elements"));
    if (sizes != 0)
        result.Findings << QStringLiteral("Knowledge tree: branch sizes of %1").arg(many(sizes, "element", "elements"));
}

// Days are compared as the workload file holds them (16-bit counts).
uint16_t dayCount(const TRecordCounts &counts, const std::vector<int32_t> &days, int day)
{
    return uint16_t(counts.OnDay(days, day));
}

void checkWorkload(TDatabase &db, const TRecordCounts &counts, TCollectionAgreement &result)
{
    TBurdenScope burden(db);
    const int64_t fileDays = db.BurdenFile.RecordCount();
    const int lastDay = int(std::max(counts.ItemDays.size(), counts.TopicDays.size())) - 1;
    std::vector<uint16_t> items(size_t(fileDays) + 1, 0), topics(size_t(fileDays) + 1, 0);
    readRecords(db.BurdenFile.FileName(), BurdenRecordSize, fileDays, [&](int64_t d, const char *p) {
        items[size_t(d)] = GetLE<uint16_t>(p);
        topics[size_t(d)] = GetLE<uint16_t>(p + 2);
    });
    int64_t wrong = 0;
    int firstDay = 0;
    for (int64_t d = 1; d <= std::max<int64_t>(fileDays, lastDay); ++d) {
        const uint16_t i = dayCount(counts, counts.ItemDays, int(d)), t = dayCount(counts, counts.TopicDays, int(d));
        const uint16_t fi = d <= fileDays ? items[size_t(d)] : 0, ft = d <= fileDays ? topics[size_t(d)] : 0;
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

// The queue holds exactly the elements that belong (each once when once).
int64_t queueDisagreements(const TQueue *queue, const std::vector<TElementState> &elements, bool once,
                           const std::function<bool(const TElementState &)> &belongs)
{
    std::vector<uint8_t> seen(elements.size(), 0);
    int64_t wrong = 0;
    for (int p = 1; queue && p <= queue->Size; ++p) {
        const int e = queue->GetItem(p);
        if (e < 1 || size_t(e) >= elements.size() || !belongs(elements[size_t(e)]) || (once && seen[size_t(e)])) {
            ++wrong;
            continue;
        }
        seen[size_t(e)] = 1;
    }
    for (size_t e = 1; e < elements.size(); ++e)
        if (belongs(elements[e]) && !seen[e])
            ++wrong;
    return wrong;
}

void checkQueues(TDatabase &db, const std::vector<TElementState> &elements, TCollectionAgreement &result)
{
    const int today = db.Today();
    // The schedule names each memorized element's day and no other.
    int64_t schedule = 0;
    for (size_t e = 1; e < elements.size(); ++e) {
        const int expected = elements[e].Status == esMemorized ? elements[e].Next : 0;
        if ((db.RepDates ? db.RepDates->GetItem(int(e)) : 0) != expected)
            ++schedule;
    }
    if (schedule != 0)
        result.Findings << QStringLiteral("Schedule: %1").arg(many(schedule, "element", "elements"));
    const auto live = [](const TElementState &s) { return s.Status != esDeleted; };
    const auto pending = [](const TElementState &s) { return s.Status == esPending; };
    if (const int64_t wrong = queueDisagreements(db.PQueue.get(), elements, true, live))
        result.Findings << QStringLiteral("Priority queue: %1").arg(many(wrong, "element", "elements"));
    if (const int64_t wrong = queueDisagreements(db.Pending.get(), elements, false, pending))
        result.Findings << QStringLiteral("Pending queue: %1").arg(many(wrong, "element", "elements"));
    // Today's outstanding queues, when they are today's (others are collected
    // afresh from the schedule).
    if (db.OutstandingQueuesDay() == today) {
        const auto due = [today](const TElementState &s) { return s.Status == esMemorized && s.Next <= today; };
        int64_t wrong = queueDisagreements(db.Outstanding.get(), elements, true, due);
        wrong += queueDisagreements(db.OutstandingItems.get(), elements, true,
                                    [&](const TElementState &s) { return due(s) && s.Item; });
        wrong += queueDisagreements(db.OutstandingTopics.get(), elements, true,
                                    [&](const TElementState &s) { return due(s) && !s.Item; });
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
    const int64_t records = db.ItemInfoFile.RecordCount();
    std::vector<TElementState> elements(size_t(records) + 1);

    // The element records, counted as the repair counts them, into a header
    // that is put back afterwards.
    const TDataRecord header = db.DataRecord;
    const bool recovering = std::exchange(Recovering, true);
    TRecordCounts counts;
    int messages = 0;
    try {
        TCountingSink sink;
        db.ClearRecountedFields();
        TItemInfo record;
        readRecords(db.ItemInfoFile.FileName(), ItemInfoRecordSize, records, [&](int64_t e, const char *p) {
            TElementState &state = elements[size_t(e)];
            state.Status = uint8_t(p[1]);
            state.Item = uint8_t(p[0]) == etItem;
            if (state.Status == esMemorized) {
                record.Read(QByteArray::fromRawData(p, ItemInfoRecordSize));
                state.Next = int(record.LastRepetition) + int(record.Interval);
            } else {
                record = TItemInfo();
                record.EType = TElementType(uint8_t(p[0]));
                record.EStatus = TElementStatus(state.Status);
            }
            db.RecountRecord(record, counts);
        });
        messages = sink.Count;
        counts.ApplyTo(db.DataRecord, records);
        result.Recounted = db.DataRecord;
    } catch (...) {
        db.DataRecord = header;
        Recovering = recovering;
        throw;
    }
    db.DataRecord = header;
    Recovering = recovering;
    result.HeaderDiffers = !HeaderCorrections(header, result.Recounted).isEmpty();
    if (messages != 0)
        result.Findings << QStringLiteral("Element records: %1").arg(many(messages, "damaged value", "damaged values"));

    std::vector<TNode> nodes(size_t(db.HFile.RecordCount()) + 1);
    readRecords(db.HFile.FileName(), HElementRecordSize, int64_t(nodes.size()) - 1,
                [&](int64_t n, const char *p) { nodes[size_t(n)] = readNode(p); });
    checkTree(nodes, elements, result);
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
    const auto distribution = [&](const char *label, const auto &old, const auto &now) {
        if (old != now)
            lines << QLatin1String(label);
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
    if (check.Agrees()) {
        WriteErrorLog(NotClosedProperly + QStringLiteral(" Nothing needed correcting."));
        return false;
    }
    const auto notice = [](const QStringList &corrected) {
        return NotClosedProperly + QStringLiteral(" Corrected:\r\n") + corrected.join(QStringLiteral("\r\n"));
    };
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
            FRecoveryNotice = notice(HeaderCorrections(before, DataRecord));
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
    TDataRecord after;
    if (RunRecoverySteps(FileName, after, failure)) {
        snapshot.Discard();
        FRecoveryNotice = notice(HeaderCorrections(before, after) + check.Findings);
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
