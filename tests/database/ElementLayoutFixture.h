#pragma once
// A created collection whose elements a test lays out as records of a type,
// a status and a schedule (the root stays as it is), with the header's
// counts and burdens and the priority queue made to match.
#include "database/CollectionFixture.h"
#include "database/elements/ItemInfo.h"

#include <QList>

struct TRecordSpec {
    TElementType Type = etTopic;
    TElementStatus Status = esPending;
    // Days relative to today: the last repetition and the interval.
    int LastRepetition = 0;
    int Interval = 0;
};

class ElementLayoutFixture : public CollectionFixture {
protected:
    // The collection is created on 1 March 2021; Elements reopens it on 30
    // March, day 30 of a collection with memorized elements.
    static constexpr int TestToday = 30;
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }

    // Closes the collection and opens it again on day 30.
    void Reopen()
    {
        Db->CloseDatabase();
        SetClock(2021, 3, 30, 10);
        ASSERT_TRUE(Open(CollectionFile()));
    }

    TItemInfo Record(const TRecordSpec &layout) const
    {
        TItemInfo r;
        r.EType = layout.Type;
        r.EStatus = layout.Status;
        r.TitlePtr = -1;
        r.ComponentPtr = -1;
        if (layout.Status == esMemorized) {
            r.LastRepetition = int16_t(TestToday + layout.LastRepetition);
            r.Interval = uint16_t(layout.Interval);
            r.Repetitions = 1;
        }
        return r;
    }

    // Elements 2, 3 ... get the layouts, in order; the priority queue holds
    // every live element in number order. The collection is then reopened
    // on day 30 (with a memorized element among them, today is day 30).
    void Elements(const QList<TRecordSpec> &layouts)
    {
        QList<QByteArray> records;
        TItemInfo root;
        Db->GetItemInfo(1, root);
        records << root.Write();
        for (const TRecordSpec &layout : layouts)
            records << Record(layout).Write();
        WriteElementRecords(records);
        TDataRecord &h = Db->DataRecord;
        h.MemorizedCount = 0;
        double itemBurden = 0, topicBurden = 0;
        Db->PQueue->Clear(true);
        Db->PQueue->Add(1, NotUnique);
        for (int i = 0; i < layouts.size(); ++i) {
            const TRecordSpec &layout = layouts[i];
            if (layout.Status != esDeleted)
                Db->PQueue->Add(i + 2, NotUnique);
            if (layout.Status != esMemorized)
                continue;
            ++h.MemorizedCount;
            const double burden = 1.0 / std::max(layout.Interval, 1);
            (layout.Type == etItem ? itemBurden : topicBurden) += burden;
        }
        h.ItemBurden = TReal48::FromDouble(itemBurden);
        h.TopicBurden = TReal48::FromDouble(topicBurden);
        Db->PQueue->Save();
        Db->WriteDatabaseInfoFile(false);
        Reopen();
        if (h.MemorizedCount > 0) {
            ASSERT_EQ(Db->Today(), TestToday);
        }
    }

    static QList<int> Contents(const TQueue &queue)
    {
        QList<int> result;
        for (int i = 1; i <= queue.Size; ++i)
            result << queue.GetItem(i);
        return result;
    }
};
