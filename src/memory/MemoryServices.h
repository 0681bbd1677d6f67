/*
 * Declares the adapter through which code holding a TMemoryServices reference reaches the memory
 * functions by virtual dispatch. It has no data members, so what a service works on comes from its
 * arguments or from state kept elsewhere, such as the memory model. Arguments passed as plain
 * references can carry results back, while const references are input only. The replay members are
 * defined beside the replay in MemoryReplay.cpp, those for history and retention in
 * MemoryServices.cpp.
 */
#pragma once
// The memory subsystem's services to the collection
// (database/seams/MemoryServices.h): the repetition history, the retention
// records, the memory model's replay, new interval and older algorithm, the
// priority queue and the neural review, and the scheduling tools. The fixed
// arithmetic lives in MemoryModel.h and Priority.h.
#include "database/seams/MemoryServices.h"
#include "memory/MemoryModel.h"
#include "memory/MemoryReplay.h"
#include "memory/history/RepetitionHistory.h"
#include "memory/scheduling/PostponeData.h"

// Every service is marked override, so a signature changed here alone no longer compiles:
// TMemoryServices must change with it. Several members share their name with a free function, and
// code inside the class must write :: to reach that function.
class TMemoryModelServices : public TMemoryServices {
public:
    // ---- Repetition history ----
    void OpenRepetitionHistoryFile(bool &opened) override;
    // The flag belongs to the opening call before it, so the two calls are made as a pair.
    void CloseRepetitionHistoryFile(bool opened) override;
    void RegisterRepetition(int element, int repetitions, int lapses, int usedInterval, TDateTime repDate, int dayNo,
                            int grade, double difficulty, int postpones, TRepHistRecType kind, double expR,
                            int &historyPointer) override;
    void AddLastRepetitionRecord(int element, TItemInfo &record) override;
    // The const history is a promise to the caller: the definition appends from a copy of it.
    bool AppendRepetitionHistory(int element, TItemInfo &record, const TRepHistory &history) override;
    // Must come before CompleteGapsInRepetitionHistory, which works on the records read here.
    bool GetRepetitionHistory(int element, TRepHistory &history) override;
    // Changes the records in place, so a caller that still needs them as read must copy them
    // first.
    void CompleteGapsInRepetitionHistory(TRepHistory &records, bool isNonItem) override;
    void RepairElementRepetitionHistory(int element, TRepHistory &records, int &pointer) override;
    void DeleteElementRepetitionHistory(int element, int &pointer) override;
    void EraseRepetitionHistoryFile() override;
    void BackupRepetitionHistoryFile(bool onlyWhenOld) override;
    void GetLastRepetitionDateHour(const TRepHistory &history, TDateTime &date, double &hour,
                                   const TItemInfo &record) override;
    double GetLastRepetitionDayNumber(int element, double defaultDay) override;
    double GetFirstRepetitionDate(int element, const TItemInfo &record) override;
    double InspectRepetitionHistory(int element, int &graded, int &firstLapse, int fromDay, int &lastPassed) override;
    bool RegisterRepetitionWithTimeline(const TRepHistRecord &record) override;
    // Works from its three arguments and returns a code; the replay stores such a code for records
    // without a grade.
    int RepetitionGradeCode(int grade, int repetitions, int lapses) override;
    // ---- Retention records ----
    void GetRetentionForDay(bool back, int day, double &retention, int &graded, int &total) override;
    int GetNewItemsForDay(int day) override;
    // Returns the total of the day's retention figures, not the graded count.
    int GetRepetitionsForDay(int day) override;
    void VerifyRetentionFiles() override;
    // ---- Memory model ----
    void ComputeRepetitionParameters(TItemOptimizationData &data) override;
    // The record is a plain reference, so values written to it stay in the caller's object. Pass
    // the object itself and not a temporary.
    void ComputeNewInterval(TItemOptimizationData &data) override;
    void CommitOptimizationRecord(TItemOptimizationData &data) override;
    // Takes the data as const, unlike the calls above, so reporting cannot alter it.
    void ReportUninitializedOptimizationData(const TItemOptimizationData &data) override;
    void GetDSRData(int element, TRepHistory &history, TDSRArray &states) override;
    // Gives the states as they stood at an earlier day, by trimming the history before the replay.
    void GetDSRDataUpToDay(int element, int day, TRepHistory &history, TDSRArray &states) override;
    // Replays a history the caller already holds, without reading one for an element. It can still
    // teach the model, depending on the registration settings in force.
    void ComputeDSRHistory(const TRepHistory &records, TDSRArray &states) override;
    double PredictedRetrievability(double expR, double stability, double difficulty) override;
    int DisperseInterval(int interval, double spread) override;
    double FIToIntervalRatio(double forgettingIndex) override;
    void AllocateOptimizationRecord(QByteArray &record) override;
    void FreeOptimizationRecord() override;
    void CreateOptimizationRecord(QByteArray &record) override;
    void ReadMemoryData() override;
    void WriteMemoryData() override;
    void ResetComparisonTotals() override;
    // ---- Priority queue ----
    void GeneratePriorityQueue() override;
    bool PrepareSpreadPriorities(TQueue &queue) override;
    void SpreadPriority(int element, int status) override;
    // ---- Scheduling tools ----
    void LoadPostponeSettings(TPostponeData &data, int root, const QString &name) override;
    // The settings are const here and a plain reference in LoadPostponeSettings, so they have to
    // be complete before this call.
    void RunPostpone(TQueue &queue, const TPostponeData &data) override;
    void SortRepetitions(bool automatic, double itemSorting, double topicSorting, double topicProportion) override;
    void ShowMercyRescheduling(int variant, TQueue *subset) override;
    // ---- Neural review ----
    TNeuralQueue *NeuralQueue() override;
    void FreeNeuralQueue() override;
    void CreateNeuralQueue() override;
    void SpreadActivation(int element, double strength) override;
    void ExpandNeuralQueue(int count, double strength) override;
    int NeuralQueueSize() override;
    void MarkNeuralQueueBuilt() override;
    void SortNeuralQueue() override;
    // The queue comes back as const, so callers can read it but not reorder it through this
    // pointer.
    const TQueue *NeuralElements() override;
    int PickNextNeuralElement(int current) override;
    void RemoveFromNeuralQueue(int element) override;
    bool EditElementPriority(int element) override;
    // ---- Pending-queue placement ----
    bool AskPendingPosition(int element, int &position) override;

};

// The program's memory services (installed at start-up).
TMemoryModelServices &ProgramMemoryServices();
