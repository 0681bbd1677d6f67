/*
 * Walks the repetition histories of the chosen items and folds the repetitions that can be placed
 * into the memory model's running recall means. ComputeSleepRecallMatrix refreshes the sleep
 * statistics, then hands one history at a time to AddItemHistory, which filters and measures, and
 * that calls AddSleepRecallCase, which changes the model. Results go straight into MemoryModel(),
 * so a run that stops early keeps what it has added.
 */
#include "sleep/research/SleepRecallMatrix.h"

#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/Files.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/elements/ElementSets.h"
#include "memory/history/HistoryCollection.h"
#include "memory/model/MemoryMatrices.h"
#include "database/seams/MemoryServices.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "sleep/PassProgress.h"
#include "sleep/SleepMeasures.h"
#include "sleep/research/SleepResearch.h"
#include "sleep/SleepStatistics.h"
#include "sleep/SleepUnit.h"
#include "database/seams/StatisticsServices.h"

#include <algorithm>
#include <memory>

namespace {

// The items of the pass: the matrices window's subset while its file exists,
// otherwise every item.
std::unique_ptr<TItems> ScannedItems()
{
    if (!MatrixSubsetFile().isEmpty() && FileExistsFast(MatrixSubsetFile())) {
        auto items = std::make_unique<TItems>(btSubset);
        items->FillOutFromFile(MatrixSubsetFile());
        return items;
    }
    auto items = std::make_unique<TItems>(btItem);
    items->FillOutFromItemInfo(0);
    return items;
}

// Adds the usable repetitions of one item's history.
void AddItemHistory(const TRepHistory &history)
{
    const int days = static_cast<int>(SleepStatistics.size());
    for (const TRepHistRecord &r : history) {
        if (!IsUsableRepetition(r))
            continue;
        const int d = DateToSleepDay(r.RepDate);
        // SleepStatistics must be filled before this runs: days past its end, or before the log's
        // first day, are skipped.
        if (d < SleepLog->DayOne || d > days)
            continue;
        const double A = HoursSinceWaking(d, r.RepDate);
        if (A > 24 || A <= 0)
            continue;
        // Only the waking time is used below; lastLength is just the place where the search leaves
        // the length. The search asks for a block of at least half an hour.
        double lastLength = 0;
        const TDateTime W = LastWakingBefore(r.RepDate, true, 0.5, lastLength);
        // Without a sleep before it the repetition cannot be placed.
        if (W < 0)
            continue;
        // The cap keeps S / 24 at 1 or below, so a very long time awake shares the category of 24
        // hours.
        AddSleepRecallCase(A, std::min(GetSleepLength(W, r.RepDate), 24.0), r.Grade >= 3);
    }
}

} // namespace

void AddSleepRecallCase(double A, double S, bool success)
{
    TMemoryModel &model = MemoryModel();
    const int cell = SleepIndex(AwakeHoursCategory(A / 24), SleepHoursCategory(S / 24));
    const int32_t n = model.SleepRecallCases[cell];
    double &mean = model.SleepRecall[cell];
    const int32_t next = IncrementedCount(n);
    // Running mean without stored cases: with n = 4, a mean of 0.75 and a next of 5, a success
    // gives (4 * 0.75 + 1) / 5 = 0.8.
    mean = (n * mean + (success ? 1 : 0)) / next;
    model.SleepRecallCases[cell] = next;
}

void ComputeSleepRecallMatrix()
{
    if (NoSleepLog())
        return;
    std::unique_ptr<TItems> items = ScannedItems();
    if (items->Size() == 0)
        return;
    TWaitCursor cursor;
    TDatabase &db = HistoryCollection();
    TRecordsScope records(db);
    TRepHistoryFileScope history;
    // Must come before the loop, because AddItemHistory takes its day range from these statistics.
    ComputeSleepStatistics(false);
    TPassProgress progress(QStringLiteral("Computing"), items->Size());
    TProgressBox *box = &progress.Box();
    try {
        for (int i = 1; i <= items->Size(); ++i) {
            box->ShowDone(i);
            StatisticsServices().RefreshMatrixView(i);
            // A Yes falls through and the current item is still processed; the other answers leave
            // before it is read.
            if (box->Break()) {
                const int answer = AskYesNoCancel(QStringLiteral("Continue iterations?"));
                if (answer == mrCancel)
                    break;
                if (answer == mrNo) {
                    AskYesNoCancel(QStringLiteral("Store results?"));
                    break;
                }
            }
            TRepHistory itemHistory;
            MemoryServices().GetRepetitionHistory(items->GetItem(i), itemHistory);
            AddItemHistory(itemHistory);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing the sleep-recall matrix"), &e);
    }
}
