// The learning queues of the open collection, made when it opens and freed
// when it closes.
#include "database/Database.h"

#include "contents/ContentsServices.h"
#include "core/Files.h"
#include "core/Messages.h"

// If one queue throws, those made before it stay and the later ones are not made. SaveOutstanding
// and PendingCount therefore test for null.
void TDatabase::CreateQueues()
{
    try {
        Pending = std::make_unique<TQueue>(CollectionFile(QStringLiteral("info/intact.dat")), OnDisk);
        Drill = std::make_unique<TQueue>(CollectionFile(QStringLiteral("info/drill.dat")), OnDisk);
        PQueue = std::make_unique<TQueue>(ResolvePathCase(GetPriorityPath()), OnDisk);
        RepDates = std::make_unique<TQueue>(CollectionFile(QStringLiteral("info/repetitions.dat")), OnDisk);
        Outstanding = std::make_unique<TQueue>(CollectionFile(QStringLiteral("info/Outstanding.sub")), InMemory);
        OutstandingItems =
            std::make_unique<TQueue>(CollectionFile(QStringLiteral("info/OutstandingItems.sub")), InMemory);
        OutstandingTopics =
            std::make_unique<TQueue>(CollectionFile(QStringLiteral("info/OutstandingTopics.sub")), InMemory);
        HistoryQueue = std::make_unique<THistory>(CollectionFile(QStringLiteral("info/history.sub")));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating database queues"), &e);
    }
}

// Saving has to come first, because after the resets SaveOutstanding would find only null pointers
// and write nothing.
void TDatabase::FreeQueues()
{
    SaveOutstanding();
    RepDates.reset();
    Pending.reset();
    Drill.reset();
    PQueue.reset();
    Outstanding.reset();
    OutstandingItems.reset();
    OutstandingTopics.reset();
    HistoryQueue.reset();
}

// One failing queue ends the loop, so the queues after it in the list are not saved in this call.
void TDatabase::SaveOutstanding()
{
    try {
        for (TQueue *queue : {Outstanding.get(), OutstandingItems.get(), OutstandingTopics.get(), RepDates.get()})
            if (queue)
                queue->ForceSave();
    } catch (...) {
        ErrorMsg(QStringLiteral("Error saving the outstanding queue"));
    }
}

void TDatabase::CollectOutstandingElements(bool Force) {}

// A missing queue counts as empty, which lets VerifyDataRecord ask at any time.
int TDatabase::PendingCount() const
{
    return Pending ? Pending->Size : 0;
}
