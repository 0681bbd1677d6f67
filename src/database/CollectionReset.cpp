// The reset of a collection to the unlearned state: every element forgotten
// and its record cleared of its learning data, the pending queue rebuilt in
// knowledge-tree order, the repetition history and the old statistics erased,
// and the collection's first day moved to today.
#include "database/Database.h"
#include "database/BulkCommand.h"
#include "database/CollectionSettings.h"
#include "database/FileScopes.h"

#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "database/seams/MemoryServices.h"
#include "database/seams/StatisticsServices.h"

namespace {

// A process-wide flag raised for a scope and lowered when it ends.
class TRaisedFlag {
public:
    explicit TRaisedFlag(bool &flag) : FFlag(flag) { FFlag = true; }
    ~TRaisedFlag() { FFlag = false; }
    TRaisedFlag(const TRaisedFlag &) = delete;
    TRaisedFlag &operator=(const TRaisedFlag &) = delete;

private:
    bool &FFlag;
};

} // namespace

void TDatabase::ResetCollection()
{
    // A reset stopped part way keeps the history and the statistics of the
    // elements it did not reach.
    if (!ResetItemInfoFile())
        return;
    SortPendingQueueByContents();
    MemoryServices().EraseRepetitionHistoryFile();
    // The erase has just put its copy of the history into recover/.
    DeleteOldStatistics(true);
}

bool TDatabase::ResetItemInfoFile()
{
    TRaisedFlag resetting(ResettingCollection);
    bool completed = false;
    try {
        CutDrills();
        TProgressBox box;
        {
            TElementFilesScope files(*this);
            Services().ElementWindow().CancelTheLearningMode(false);
            box.Show(QStringLiteral("Resetting collection"), DataRecord.Total);
            {
                TBulkCommandScope bulk(BulkOperationRunning);
                completed = true;
                int done = 0;
                for (int element = 1; element != 0; element = GetNextElement(element)) {
                    TItemInfo record;
                    GetItemInfo(element, record);
                    if (record.EStatus == esMemorized) {
                        ForgetElement(element, 0);
                        ResetRepetitionHistory(element);
                        GetItemInfo(element, record);
                    }
                    record._FirstGrade = gradeMemorized;
                    record.RepHistPtr = 0;
                    record.LastRepetition = 0;
                    if (record.EType == etItem)
                        record.AF = TReal48::FromDouble(3.0);
                    SetItemInfo(element, record);
                    ++done;
                    if (done % 1000 == 0) {
                        box.ShowDone(done);
                        if (box.Break()) {
                            completed = false;
                            break;
                        }
                    }
                    if (done % 6000 == 0)
                        StatisticsServices().Update();
                }
            }
            ContentsServices().NewTree();
            Services().MainWindow().RefreshBrowsers();
        }
        CollectOutstandingElements(true);
        DayFigures.MaxOutstanding = Outstanding ? Outstanding->Size : 0;
        if (completed) {
            DataRecord.OldestLastDay = 1;
            DataRecord.TotalRepetitionsCounter = 0;
            DataRecord.TotalRepetitionTime = 0;
            DataRecord.ItemBurden = TReal48::FromDouble(0);
            DataRecord.TopicBurden = TReal48::FromDouble(0);
            ResetAvgRepTime();
            ResetOptimizationMatrices();
            SetFirstDay();
            ResetMeasuredFI();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot reset collection"), &e);
        completed = false;
    }
    StatisticsServices().Update();
    TElementWindowServices &window = Services().ElementWindow();
    window.UpdateElementData(window.TheElement());
    window.MyActivate(true);
    return completed;
}
