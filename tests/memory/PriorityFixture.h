#pragma once
// An open collection whose priority queue holds the root and a number of new
// elements in a known order.
#include "core/numeric/Queue.h"
#include "memory/HistoryFixture.h"
#include "memory/priority/Priority.h"

#include <QList>

class PriorityFixture : public HistoryFixture {
protected:
    // count elements in all (the root first, then count - 1 new ones of the
    // status), in that order in the priority queue.
    QList<int> Ordered(int count, TElementStatus status = esMemorized)
    {
        QList<int> order{1};
        for (int i = 1; i < count; ++i)
            order << NewElement(etTopic, status, 1, 0, 10, Db->Today() - 5);
        for (int element : order)
            SetElementPriority(element, 100);
        EXPECT_EQ(Db->PQueue->Size, count);
        return order;
    }
    QList<int> QueueOrder() const
    {
        QList<int> order;
        for (int p = 1; p <= Db->PQueue->Size; ++p)
            order << Db->PQueue->GetItem(p);
        return order;
    }
};
