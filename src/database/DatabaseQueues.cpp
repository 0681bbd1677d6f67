// The learning queues of the open collection, made when it opens and freed
// when it closes.
#include "database/Database.h"

#include "contents/ContentsServices.h"
#include "core/Messages.h"

void TDatabase::CreateQueues()
{
    try {
        HistoryQueue = std::make_unique<THistory>(CollectionFile(QStringLiteral("info/history.sub")));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating database queues"), &e);
    }
}

void TDatabase::FreeQueues()
{
    SaveOutstanding();
    HistoryQueue.reset();
}

void TDatabase::SaveOutstanding() {}

void TDatabase::CollectOutstandingElements(bool Force) {}

int TDatabase::PendingCount() const
{
    return 0;
}
