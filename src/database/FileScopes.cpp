#include "database/FileScopes.h"

#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "database/HeldFiles.h"
#include "database/elements/ComponentStore.h"
#include "platform/Exceptions.h"

#include <utility>

namespace {

// The passes running, one inside the other.
int bulkPasses = 0;

// Writes back what the pass holds, in the order that keeps the files on disk
// agreeing whenever the process dies or the disk fills: the component
// records that wait in memory, the texts (names, user chains and users files
// before the member records that count the users, TRegistry::
// WriteBackBulkPass) and their order, the element records that point to
// them, and the tree nodes of those elements. Users that name elements not
// written yet are dropped by the check after an unclean close.
void writeBackPass(TDatabase &db, TRegistry *texts)
{
    FlushComponentFile();
    const bool heldTexts = texts && texts->HeldForBulkPass();
    if (heldTexts)
        texts->WriteBackBulkPass();
    WriteBackHeldFiles({&db.ItemInfoFile, &db.HFile});
    if (heldTexts)
        texts->SaveNameOrder();
    db.ItemInfoFile.WriteBack();
    db.HFile.WriteBack();
}

} // namespace

TBulkPassScope *TBulkPassScope::FRunning = nullptr;

TBulkPassScope::TBulkPassScope(TDatabase &db) : FDb(db), FFiles(db), FCommand(BulkOperationRunning)
{
    FSuspended = std::exchange(SuspendQueueSaving, true);
    if (bulkPasses++ == 0) {
        FOutermost = true;
        FRunning = this;
        SetHeldCheckpoint([this] {
            writeBackPass(FDb, FTexts);
            FWritten = FAdded;
            FUnwritten.clear();
        });
    }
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
    // The last checkpoint writes the elements that the pass made: a failure
    // leaves them half made, as a failure while one is made does.
    if (FOutermost && !FFinished && FFailure.isEmpty() && !Finish())
        FatalError(QStringLiteral("Cannot write ") + FDb.DatabasePath(), EWriteError(FFailure));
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
    if (--bulkPasses == 0) {
        SetHeldCheckpoint({});
        FRunning = nullptr;
    }
    ReleaseComponentFile();
    if (FDb.Pending && !FPendingIndex)
        FDb.Pending->UsePositionIndex(false);
    SuspendQueueSaving = FSuspended;
    if (!SuspendQueueSaving) {
        for (TQueue *queue : {FDb.PQueue.get(), FDb.Pending.get()})
            if (queue)
                queue->Save();
    }
    // The notices that the pass held back come when its command ends.
}

bool TBulkPassScope::Finish()
{
    if (!FOutermost)
        return FRunning ? FRunning->FFailure.isEmpty() : true;
    if (FFailure.isEmpty() && !FFinished) {
        FFinished = true;
        try {
            RunHeldCheckpoint();
        } catch (const std::exception &e) {
            Fail(ExceptionMessage(&e));
        }
    }
    return FFailure.isEmpty();
}

const QString &TBulkPassScope::Failure() const
{
    return FOutermost || !FRunning ? FFailure : FRunning->FFailure;
}

int TBulkPassScope::Written() const
{
    return FOutermost || !FRunning ? FWritten : FRunning->FWritten;
}

void TBulkPassScope::ElementBoundary()
{
    if (!FRunning)
        return;
    if (!FRunning->FFailure.isEmpty())
        throw EWriteError(FRunning->FFailure);
    try {
        RunDueHeldCheckpoint();
    } catch (const std::exception &e) {
        FRunning->Fail(ExceptionMessage(&e));
        throw;
    }
}

void TBulkPassScope::ElementAdded(int element)
{
    if (!FRunning)
        return;
    ++FRunning->FAdded;
    FRunning->FUnwritten.push_back(element);
}

void TBulkPassScope::ElementFailed(const std::exception &e)
{
    if (FRunning)
        FRunning->Fail(ExceptionMessage(&e));
}

void TBulkPassScope::Fail(const QString &failure)
{
    if (!FFailure.isEmpty())
        return;
    FFailure = failure.isEmpty() ? QStringLiteral("Write error") : failure;
    // Nothing more of the pass reaches the disk: what it holds goes unwritten,
    // so that the files stay as the last writes left them, and the next open
    // checks the collection.
    AbandonComponentAppends();
    if (FTexts)
        FTexts->AbandonBulkPass();
    for (TTypedFile *file : {&FDb.ItemInfoFile, &FDb.HFile})
        if (file->Held())
            file->Abandon();
    FDb.KeepOpenMarker();
    // The elements since the last whole checkpoint whose records the failed
    // one wrote stay in the collection (the next open gives them their
    // place in the tree).
    try {
        TRecordsScope records(FDb);
        const int64_t count = FDb.ItemInfoFile.RecordCount();
        for (const int element : FUnwritten) {
            if (element < 1 || element > count)
                continue;
            TItemInfo record;
            record.Read(FDb.ItemInfoFile.ReadRecord(element - 1));
            if (record.EStatus != esDeleted)
                ++FWritten;
        }
    } catch (const std::exception &) {
        // Unreadable records count as lost.
    }
    FUnwritten.clear();
}
