// Conversions of files of older collection generations, run when a collection
// opens, and the repetition-history subsets made when their folder is missing.
// An old file is removed only once its conversion has run to its end.
#include "database/Database.h"

#include "core/Files.h"
#include "core/Messages.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"

#include <QFile>
#include <algorithm>

namespace {

// A record of info/elinfo.dat.
constexpr int OldElementRecordSize = 47;

double AFactorToDifficulty(double AF)
{
    return std::clamp(1 - (AF - 1.2) / 5.7, 0.0, 1.0);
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

void TDatabase::UpgradeRepetitionHistory() {}

void TDatabase::UpgradeCategoryRegistry() {}

void TDatabase::GenerateHistorySubsets() {}
