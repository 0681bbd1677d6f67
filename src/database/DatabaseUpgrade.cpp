// Conversions of files of older collection generations, run when a collection
// opens, and the repetition-history subsets made when their folder is missing.
// An old file is removed only once its conversion has run to its end.
#include "database/Database.h"

#include "core/Files.h"
#include "core/Messages.h"
#include "memory/MemoryServices.h"
#include "memory/RepetitionHistory.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"

#include "platform/Rounding.h"

#include <QFile>
#include <cstdlib>
#include <algorithm>

namespace {

// A record of info/elinfo.dat.
constexpr int OldElementRecordSize = 47;

// A record of info/RepetitionHist.dat, 25 bytes.
struct TRepHistRecord2006 {
    static constexpr int Size = 25;
    int32_t ElNo = 0;
    uint8_t Repetitions = 0, Lapses = 0;
    uint16_t LastInterval = 0;
    int16_t Date = 0;
    int8_t Grade = 0;
    uint16_t AFactor = 0;
    int32_t Next = 0;
    int8_t eFI = 0;
    uint16_t UFactor = 0;
    int32_t Priority = 0;
    uint8_t HourCode = 0;

    // Record n (from 1) of the file's bytes.
    static TRepHistRecord2006 At(const QByteArray &data, int n)
    {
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
    for (TRepHistRecord2006 &kept : chain)
        if (kept.Repetitions == r.Repetitions && kept.Lapses == r.Lapses && std::abs(kept.Date - r.Date) <= 1) {
            bool taken = false;
            if (realGrade(r.Grade) && !realGrade(kept.Grade))
                kept.Grade = r.Grade, taken = true;
            if (kept.HourCode == 255 && r.HourCode != 255)
                kept.HourCode = r.HourCode, taken = true;
            if (kept.LastInterval == 0 && r.LastInterval != 0)
                kept.LastInterval = r.LastInterval, taken = true;
            if (taken) {
                kept.AFactor = r.AFactor;
                kept.eFI = r.eFI;
                kept.UFactor = r.UFactor;
                kept.Priority = r.Priority;
            }
            return;
        }
    chain.prepend(r);
}

} // namespace

// Without info/elinfo.dat nothing is made: the caller then creates the
// element records of a new collection, the root first.
void TDatabase::UpgradeElementInfo()
{
    const QString oldName = GetInfoPath() + QStringLiteral("/elinfo.dat");
    if (!FileExistsFast(oldName))
        return;
    try {
        QFile old(oldName);
        if (!old.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open ") + oldName);
        const QByteArray data = old.readAll();
        old.close();
        const int count = int(data.size() / OldElementRecordSize);
        QByteArray converted;
        converted.reserve(qsizetype(count) * ItemInfoRecordSize);
        for (int i = 0; i < count; ++i) {
            const int elementNo = i + 1;
            TItemInfo r;
            r.Read(QByteArray(ItemInfoRecordSize, '\0'));
            r.TitlePtr = -1;
            r.EStatus = TElementStatus(uint8_t(data[qsizetype(i) * OldElementRecordSize + 1]));
            // A record that cannot be converted stays in place as a deleted
            // record, so the following elements keep their numbers.
            TItemInfo fallback;
            fallback.Read(QByteArray(ItemInfoRecordSize, '\0'));
            fallback.EStatus = esDeleted;
            fallback.TitlePtr = -1;
            try {
                if (r.EStatus != esDeleted) {
                    TRecordReader in(data, qsizetype(i) * OldElementRecordSize);
                    r.EType = TElementType(in.U8());
                    in.U8();
                    r._FirstGrade = in.I8();
                    r.Ordinal = TReal48::FromBytes(data.constData() + qsizetype(i) * OldElementRecordSize + 3);
                    in.Skip(6);
                    r.TitlePtr = in.I32();
                    r.ComponentPtr = in.I32();
                    r.MaxComponentSize = in.U16();
                    r.ReferenceNo = in.I32();
                    r.Repetitions = in.U8();
                    r.Lapses = in.U8();
                    r.Interval = in.U16();
                    r.LastRepetition = in.I16();
                    r.LastRepDate = DayNoToDate(r.LastRepetition);
                    r.LastVisited = r.LastRepDate;
                    const double af = in.U16() / 1000.0;
                    r.AF = TReal48::FromDouble(af);
                    const int ufCode = in.U16();
                    r.UF = TReal48::FromDouble(ufCode <= 60000 ? ufCode / 1000.0 : ufCode - 59940);
                    r.RepHistPtr = in.I32();
                    r.TotalPostpones = r.RecentPostpones = in.U8();
                    r.FI = in.U8();
                    r.Comment = in.I32();
                    r.Template = in.I32();
                    r._ElementDifficulty = TReal48::FromDouble(AFactorToDifficulty(af));
                    r.TheElementNo = elementNo;
                }
                converted += r.Write();
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Error upgrading element information record for Element #%1").arg(elementNo),
                            &e);
                converted += fallback.Write();
            }
        }
        RewriteFile(GetInfoPath() + QStringLiteral("/ElementInfo.dat"), converted);
        QFile::remove(oldName);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot upgrade element information"), &e);
    }
}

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
        const int records = int(data.size() / TRepHistRecord2006::Size);
        TMemoryServices &memory = MemoryServices();
        bool historyOpened = false, infoOpened = false;
        memory.OpenRepetitionHistoryFile(historyOpened);
        OpenItemInfoFile(infoOpened);
        const int count = ItemInfoSize();
        bool allStored = true;
        for (int element = 1; element <= count && allStored; ++element) {
            TItemInfo info;
            GetItemInfo(element, info);
            if (info.EStatus == esDeleted || info.RepHistPtr <= 0)
                continue;
            try {
                QList<TRepHistRecord2006> chain;
                int pointer = info.RepHistPtr;
                if (pointer > records) {
                    ErrorMsg(QStringLiteral("Records beyond the end of the repetitition history file at ")
                             + ElementDescription(element));
                    continue;
                }
                while (pointer > 0 && chain.size() < 1000) {
                    if (pointer > records) {
                        ErrorMsg(QStringLiteral("Repetition history pointer beyond the file size\r\n")
                                 + ElementDescription(element) + QStringLiteral("\r\nPointer=%1\r\nFile size=%2")
                                                                     .arg(pointer)
                                                                     .arg(records));
                        break;
                    }
                    const TRepHistRecord2006 r = TRepHistRecord2006::At(data, pointer);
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
                    h.RepDate = DayNoToDate(o.Date) + (o.HourCode != 255 ? o.HourCode / 6.0 / 24.0 : 0.0);
                    h.TheHour = o.HourCode != 255 ? o.HourCode / 6.0 : 255;
                    int grade = o.Grade;
                    if (isItem && !realGrade(grade) && grade != 8)
                        grade = memory.RepetitionGradeCode(grade, o.Repetitions, o.Lapses);
                    else if (!isItem && !realGrade(grade) && grade != 8 && grade != 9 && grade != 10)
                        grade = 9;
                    h.Grade = int8_t(grade);
                    h.Difficulty = isItem ? int16_t(Round(10000 * AFactorToDifficulty(o.AFactor / 1000.0))) : 0;
                    h.PriorityPos = o.Priority;
                    h.ExpFI = o.eFI;
                    history.append(h);
                }
                if (!memory.AppendRepetitionHistory(element, info, history)) {
                    allStored = false; // nothing can keep the history yet
                    break;
                }
                SetItemInfo(element, info);
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Cannot upgrade repetition history"), &e);
            }
        }
        CloseItemInfoFile(infoOpened);
        memory.CloseRepetitionHistoryFile(historyOpened);
        // The old file goes only once its history is stored elsewhere; until then
        // it stays and is converted at a later open.
        if (!allStored)
            return;
        const QString backup = GetInfoPath() + QStringLiteral("/OldRepetitionHist.backup");
        QFile::remove(backup);
        if (QFile::copy(oldName, backup))
            QFile::remove(oldName);
        else
            ErrorMsg(QStringLiteral("Cannot copy RepetitionHist.dat to ") + backup);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot upgrade repetition history"), &e);
    }
}

void TDatabase::UpgradeCategoryRegistry() {}

double TDatabase::AFactorToDifficulty(double AFactor)
{
    return std::clamp(1 - (AFactor - 1.2) / 5.7, 0.0, 1.0);
}
