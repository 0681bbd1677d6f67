#include "database/FileScopes.h"

#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "database/HeldFiles.h"
#include "database/elements/ComponentStore.h"

#include <utility>

namespace {

// The passes running, one inside the other.
int bulkPasses = 0;

} // namespace

TBulkPassScope::TBulkPassScope(TDatabase &db) : FDb(db), FFiles(db)
{
    FBulk = std::exchange(BulkOperationRunning, true);
    FSuspended = std::exchange(SuspendQueueSaving, true);
    // The outermost pass writes back in the order that keeps the files
    // agreeing whenever the process dies: the names and their order, then
    // the element records that point to them, then the tree nodes of those
    // elements. Its end releases them in the same order. The component
    // records that wait in memory go before all of them.
    if (bulkPasses++ == 0)
        SetHeldCheckpoint([&db = FDb, texts = FDb.TextRegistry] {
            FlushComponentFile();
            if (texts && texts->HeldForBulkPass())
                texts->WriteBackHeldUsers();
            WriteBackHeldFiles({&db.ItemInfoFile, &db.HFile});
            if (texts && texts->HeldForBulkPass()) {
                texts->MergePendingMembers();
                texts->SaveMembers(0);
            }
            db.ItemInfoFile.WriteBack();
            db.HFile.WriteBack();
        });
    HoldComponentFile();
    // The pass adds its new elements to the pending queue each once: a
    // search of the whole queue per element would cost a pass over it each.
    if (FDb.Pending) {
        FPendingIndex = FDb.Pending->HasPositionIndex();
        FDb.Pending->UsePositionIndex(true);
    }
    try {
        FTexts = FDb.TextRegistry;
        if (FTexts)
            FTexts->HoldForBulkPass();
        if (FDb.ItemInfoFile.IsOpen()) {
            FDb.ItemInfoFile.Hold();
            FHeldRecords = true;
            // The element records wait, so the component records they point
            // to may wait too.
            HoldComponentAppends();
        }
        if (FDb.HFile.IsOpen()) {
            FDb.HFile.Hold();
            FHeldTree = true;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot prepare the collection files for a long pass"), &e);
    }
}

TBulkPassScope::~TBulkPassScope()
{
    try {
        if (FHeldRecords)
            ReleaseComponentAppends();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save the component buffer to ") + ComponentFileName(), &e);
    }
    if (FTexts)
        FTexts->ReleaseBulkPass();
    for (const auto &[file, held] : {std::pair{&FDb.ItemInfoFile, FHeldRecords}, std::pair{&FDb.HFile, FHeldTree}}) {
        try {
            if (held)
                file->Release();
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot write ") + file->FileName(), &e);
        }
    }
    if (--bulkPasses == 0)
        SetHeldCheckpoint({});
    ReleaseComponentFile();
    if (FDb.Pending && !FPendingIndex)
        FDb.Pending->UsePositionIndex(false);
    BulkOperationRunning = FBulk;
    SuspendQueueSaving = FSuspended;
    if (!SuspendQueueSaving) {
        for (TQueue *queue : {FDb.PQueue.get(), FDb.Pending.get()})
            if (queue)
                queue->Save();
    }
}
