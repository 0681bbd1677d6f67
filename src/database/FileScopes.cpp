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
// agreeing whenever the process dies: the component records that wait in
// memory, the names (the held registry files, in the order they were first
// held) and their order, the element records that point to them, the tree
// nodes of those elements, and last the users files that name the elements
// and that their member records count.
void writeBackPass(TDatabase &db, TRegistry *texts)
{
    FlushComponentFile();
    WriteBackHeldFiles({&db.ItemInfoFile, &db.HFile});
    const bool heldTexts = texts && texts->HeldForBulkPass();
    if (heldTexts)
        texts->SaveNameOrder();
    db.ItemInfoFile.WriteBack();
    db.HFile.WriteBack();
    if (heldTexts)
        texts->WriteBackHeldUsers();
}

} // namespace

TBulkPassScope *TBulkPassScope::FRunning = nullptr;

TBulkPassScope::TBulkPassScope(TDatabase &db) : FDb(db), FFiles(db)
{
    FBulk = std::exchange(BulkOperationRunning, true);
    FSuspended = std::exchange(SuspendQueueSaving, true);
    if (bulkPasses++ == 0) {
        FOutermost = true;
        FRunning = this;
        SetHeldCheckpoint([this] {
            writeBackPass(FDb, FTexts);
            FWritten = FAdded;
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
    BulkOperationRunning = FBulk;
    SuspendQueueSaving = FSuspended;
    if (!SuspendQueueSaving) {
        for (TQueue *queue : {FDb.PQueue.get(), FDb.Pending.get()})
            if (queue)
                queue->Save();
    }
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

void TBulkPassScope::ElementAdded()
{
    if (FRunning)
        ++FRunning->FAdded;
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
}
