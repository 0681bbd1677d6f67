// The basic checkup of the collection repair over a sound collection of
// 100,000 elements under the root (element records, knowledge tree, priority
// queue, schedule, pending queue, distributions, the oldest day and the
// concept check). Opening and closing the collection are not timed.
#include "BenchSupport.h"
#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "database/Database.h"
#include "database/repair/RepairDatabase.h"
#include "platform/ProgramFolder.h"
#include "registries/ConceptRegistry.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const int ElementCount =
    qEnvironmentVariableIsSet("QV_BENCH_REPAIR_COUNT") ? qEnvironmentVariableIntValue("QV_BENCH_REPAIR_COUNT") : 100000;

// A new collection of ElementCount pending topics, closed again.
class TClosedBenchCollection {
public:
    TClosedBenchCollection()
    {
        PrepareBench("bench_repair", FDir, FSink);
        Path = FDir.filePath(QStringLiteral("bench.kno"));
        TDatabase db;
        db.DuringEntry = true;
        QString path = Path;
        db.OpenDatabase(path, true);
        // The root's title, as the first display of a new collection gives it.
        db.TextRegistry->AddMemberWithUser(db.DatabaseName, 1);
        if (auto *concepts = dynamic_cast<TConceptRegistry *>(db.ConceptRegistry)) {
            TConcept root;
            concepts->InitConcept(root, false);
            root.TheElement = root.Root = root.Hook = 1;
            int position = concepts->AddConcept(root, QStringLiteral("Root Concept"), false);
            concepts->AddPositionUser(position, 1);
        }
        bool records = false, tree = false;
        db.OpenItemInfoFile(records);
        db.OpenContentsFile(tree);
        const bool suspended = std::exchange(SuspendQueueSaving, true);
        const bool bulk = std::exchange(BulkOperationRunning, true);
        for (int i = 0; i < ElementCount; ++i)
            db.Pending->Add(db.AddNewElement(-1, 1, dmOnNode, etTopic), NotUnique);
        BulkOperationRunning = bulk;
        SuspendQueueSaving = suspended;
        db.Pending->Save();
        db.PQueue->Save();
        db.CloseContentsFile(tree);
        db.CloseItemInfoFile(records);
        db.CloseDatabase();
    }
    ~TClosedBenchCollection() { SetMessageSink(nullptr); }

    QString Path;

private:
    QTemporaryDir FDir;
    TStderrSink FSink;
};

void BM_RepairSoundCollection(benchmark::State &state)
{
    TClosedBenchCollection collection;
    int64_t findings = 0;
    BasicRecovery = true;
    for (auto _ : state) {
        state.PauseTiming();
        Recovering = true;
        auto repair = std::make_unique<TRDatabase>();
        QString path = collection.Path;
        repair->OpenDatabase(path, true);
        state.ResumeTiming();
        repair->PreparePass();
        repair->RunBasicCheckup();
        repair->CorrectOldestLastDay();
        repair->VerifyConceptArrays();
        repair->FinishPass();
        state.PauseTiming();
        findings += repair->Errors;
        repair->CloseDatabase();
        repair.reset();
        Recovering = false;
        state.ResumeTiming();
    }
    state.counters["findings"] = double(findings);
    state.SetItemsProcessed(state.iterations() * (ElementCount + 1));
}
BENCHMARK(BM_RepairSoundCollection)->Unit(benchmark::kMillisecond);

} // namespace
