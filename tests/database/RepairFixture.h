#pragma once
// A collection test fixture for the repair steps: the test collection is
// closed out of the ordinary collection object and opened into a repair
// object, with a progress box that writes the pass's report.
#include "core/dialogs/ProgressBox.h"
#include "database/CollectionFixture.h"
#include "database/elements/ItemInfo.h"
#include "database/repair/RepairDatabase.h"
#include "core/numeric/Queue.h"
#include "memory/history/RepetitionHistory.h"
#include "registries/Registry.h"

#include <QFile>
#include <memory>

// The users of a registry member, oldest first, duplicates kept.
inline QList<int32_t> MemberUsers(TRegistry &registry, int position)
{
    TQueue queue(QString(), InMemory);
    registry.GetFullUserList(position, queue);
    QList<int32_t> list;
    for (int i = 1; i <= queue.Size; ++i)
        list << queue.GetItem(i);
    return list;
}

// A history record of a grade-4 repetition at that date (hour unknown),
// counted as a first repetition, so that a chain of them reads as a clean
// history of restarts.
inline TRepHistRecord HistoryRecord(int element, TDateTime date, int next)
{
    TRepHistRecord r;
    r.ElNo = element;
    r.Repetitions = 1;
    r.RepDate = date;
    r.TheHour = 255;
    r.Grade = 4;
    r.Next = next;
    return r;
}

class RepairFixture : public CollectionFixture {
protected:
    ~RepairFixture() override { CloseRepair(); }

    // A live element record of that type and status.
    static TItemInfo Element(TElementType type, TElementStatus status = esPending)
    {
        TItemInfo r;
        r.EType = type;
        r.EStatus = status;
        r.ComponentPtr = -1;
        return r;
    }
    static TItemInfo Deleted()
    {
        TItemInfo r;
        r.EStatus = esDeleted;
        r.ComponentPtr = -1;
        return r;
    }
    // Writes the records (the root first) into the open ordinary collection.
    void WriteRecords(const QList<TItemInfo> &records)
    {
        QList<QByteArray> bytes;
        int memorized = 0;
        double itemBurden = 0, topicBurden = 0;
        for (const TItemInfo &r : records) {
            bytes << r.Write();
            if (r.EStatus == esMemorized) {
                ++memorized;
                (r.EType == etItem ? itemBurden : topicBurden) += 1.0 / std::max<int>(r.Interval, 1);
            }
        }
        WriteElementRecords(bytes);
        // The header counts what is memorized and the daily burden it brings.
        Db->DataRecord.MemorizedCount = memorized;
        Db->DataRecord.ItemBurden = TReal48::FromDouble(itemBurden);
        Db->DataRecord.TopicBurden = TReal48::FromDouble(topicBurden);
        Db->WriteDatabaseInfoFile(false);
    }

    // Closes the ordinary collection and opens it into a repair object that
    // is the process-wide collection while it lives; with a box, the box
    // shows the pass with its report.
    TRDatabase &OpenRepair(bool withBox = true)
    {
        Db->CloseDatabase();
        Recovering = true;
        Repair = std::make_unique<TRDatabase>();
        Repair->SetClock([this] { return Clock; });
        QString path = CollectionFile();
        EXPECT_TRUE(Repair->OpenDatabase(path, true));
        Repair->DBSize = Repair->ItemInfoSize();
        if (withBox) {
            Box = std::make_unique<TProgressBox>();
            ReportFile = CollectionFolder() + "/reports/" + TRDatabase::RepairReportName() + ".txt";
            Repair->ShowRepairProgress(*Box, 1000000);
        }
        return *Repair;
    }
    // The report so far.
    QString ReportText()
    {
        if (Box)
            Box->FlushReport();
        return QString::fromLatin1(FileBytes(ReportFile));
    }
    // Closes the repair object and opens the collection in the ordinary one
    // again.
    void CloseRepair()
    {
        if (!Repair)
            return;
        Repair->SetBox(nullptr);
        Repair->CloseDatabase();
        Repair.reset();
        Box.reset();
        Recovering = false;
    }
    bool Reopen()
    {
        CloseRepair();
        return Open(CollectionFile());
    }

    std::unique_ptr<TRDatabase> Repair;
    std::unique_ptr<TProgressBox> Box;
    QString ReportFile;
};
