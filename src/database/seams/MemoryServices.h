#pragma once
// What the collection uses of the memory model, the repetition history, the
// retention records, the priority tools and the scheduling tools. The memory
// subsystem implements it (MemoryServices.h there) and the program installs
// that at start-up; tests install their own doubles through SetMemoryServices.
// The value types it passes are the memory subsystem's (MemoryModel.h,
// MemoryReplay.h, history/RepetitionHistory.h, scheduling/PostponeData.h).
#include "platform/DateTime.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

enum TRepHistRecType : uint8_t;
struct TDSRRecord;
struct TItemInfo;
struct TItemOptimizationData;
struct TPostponeData;
struct TRepHistRecord;
class TNeuralQueue;
class TQueue;

class TMemoryServices {
public:
    virtual ~TMemoryServices() = default;

    // ---- Repetition history ----
    // Nested opening of info/RepetitionHistory.dat (created when missing):
    // opened tells whether this call opened it; only that call's close closes it.
    virtual void OpenRepetitionHistoryFile(bool &opened) = 0;
    virtual void CloseRepetitionHistoryFile(bool opened) = 0;
    // Appends one record of a repetition (see the collection's commit) and
    // points historyPointer at it; standard learning also counts it in the
    // retention records.
    virtual void RegisterRepetition(int element, int repetitions, int lapses, int usedInterval, TDateTime repDate,
                                    int dayNo, int grade, double difficulty, int postpones, TRepHistRecType kind,
                                    double expR, int &historyPointer) = 0;
    virtual void AddLastRepetitionRecord(int element, TItemInfo &record) = 0;
    // Appends converted records to the element's history as a fresh chain and
    // points the record at it; false when they could not be stored (then the
    // caller keeps its source).
    virtual bool AppendRepetitionHistory(int element, TItemInfo &record, const QList<TRepHistRecord> &history) = 0;
    // The element's records, oldest first, checked in memory; true when the
    // check changed them.
    virtual bool GetRepetitionHistory(int element, QList<TRepHistRecord> &history) = 0;
    // Fills the holes of a history with guessed records and its missing
    // intervals from the dates (HistoryCompletion.h).
    virtual void CompleteGapsInRepetitionHistory(QList<TRepHistRecord> &records, bool isNonItem) = 0;
    // The collection repair's step for one element: its history collected
    // and checked; during a repair a corrected history comes back for the
    // repair to write (HistoryCheck.h).
    virtual void RepairElementRepetitionHistory(int element, QList<TRepHistRecord> &records, int &pointer) = 0;
    virtual void DeleteElementRepetitionHistory(int element, int &pointer) = 0;
    // The collection reset: copies the history into recover/ and erases it.
    virtual void EraseRepetitionHistoryFile() = 0;
    // Copies the history into recover/ (with onlyWhenOld: when the copy there
    // is missing or at least 2 days old).
    virtual void BackupRepetitionHistoryFile(bool onlyWhenOld) = 0;
    virtual void GetLastRepetitionDateHour(const QList<TRepHistRecord> &history, TDateTime &date, double &hour,
                                           const TItemInfo &record) = 0;
    // Day numbers with the hour as a fraction.
    virtual double GetLastRepetitionDayNumber(int element, double defaultDay) = 0;
    virtual double GetFirstRepetitionDate(int element, const TItemInfo &record) = 0;
    // The fraction of the element's graded repetitions since fromDay with a
    // passing grade (3 to 5); graded is their number, firstLapse 0 when the
    // first repetition lapsed (else -1), lastPassed 1 or 0 for the last
    // repetition (-1 without one).
    virtual double InspectRepetitionHistory(int element, int &graded, int &firstLapse, int fromDay, int &lastPassed) = 0;
    virtual bool RegisterRepetitionWithTimeline(const TRepHistRecord &record) = 0;
    // The history grade code of an element record whose grade is not 0..5 or 8.
    virtual int RepetitionGradeCode(int grade, int repetitions, int lapses) = 0;

    // ---- Retention records ----
    // A negative retention means no data.
    virtual void GetRetentionForDay(bool back, int day, double &retention, int &graded, int &total) = 0;
    virtual int GetNewItemsForDay(int day) = 0;
    // The repetitions of all elements (items and topics) counted on the day.
    virtual int GetRepetitionsForDay(int day) = 0;
    // Rebuilds the retention files when one is missing (end of an open).
    virtual void VerifyRetentionFiles() = 0;

    // ---- Memory model ----
    // The older algorithm's outcome on the working copy of the optimisation
    // record, the new interval of the current algorithm, the commit of an
    // outcome (OlderAlgorithm.h, NewInterval.h).
    virtual void ComputeRepetitionParameters(TItemOptimizationData &data) = 0;
    virtual void ComputeNewInterval(TItemOptimizationData &data) = 0;
    virtual void CommitOptimizationRecord(TItemOptimizationData &data) = 0;
    virtual void ReportUninitializedOptimizationData(const TItemOptimizationData &data) = 0;
    // Replays of an element's history (MemoryReplay.h).
    virtual void GetDSRData(int element, QList<TRepHistRecord> &history, QList<TDSRRecord> &states) = 0;
    virtual void GetDSRDataUpToDay(int element, int day, QList<TRepHistRecord> &history, QList<TDSRRecord> &states) = 0;
    virtual void ComputeDSRHistory(const QList<TRepHistRecord> &records, QList<TDSRRecord> &states) = 0;
    // The memory model's expected recall (MemoryMatrices.h).
    virtual double PredictedRetrievability(double expR, double stability, double difficulty) = 0;
    // The older algorithm's dispersal of an interval, rounded, and the
    // retention a forgetting index gives (OlderInterval.h, OlderServices.h).
    virtual int DisperseInterval(int interval, double spread) = 0;
    virtual double FIToIntervalRatio(double forgettingIndex) = 0;
    // The collection's optimisation record: taken when the collection has
    // opened, released at close; CreateOptimizationRecord fills a record with
    // the defaults (OptimizationRecord.h).
    virtual void AllocateOptimizationRecord(QByteArray &record) = 0;
    virtual void FreeOptimizationRecord() = 0;
    virtual void CreateOptimizationRecord(QByteArray &record) = 0;
    // The memory-model files of the collection's alg17 folder, read at open and
    // written at close; they report their own failures (MemoryFiles.h).
    virtual void ReadMemoryData() = 0;
    virtual void WriteMemoryData() = 0;
    // Zeroes the day's comparison totals of the two algorithms (a new day).
    virtual void ResetComparisonTotals() = 0;
    // On while a replay registers the last repetition of the history in the
    // memory matrices (the commit's second ComputeNewInterval).
    bool RegisterLastRepetitionOnly = false;

    // ---- Priority queue ----
    // Creates info/priority.sub from the element records when it is missing.
    virtual void GeneratePriorityQueue() = 0;
    // The "Modify Priorities" dialog for the subset operation of
    // SubsetOperationRecord.Executing: false when cancelled or refused;
    // otherwise the record holds the chosen operation, range, change and step.
    virtual bool PrepareSpreadPriorities(TQueue &queue) = 0;
    // The element's new priority by the prepared operation (pending and
    // memorized elements only: status below esDismissed); the record's
    // NODone counts the elements walked so far, 1 for the first.
    virtual void SpreadPriority(int element, int status) = 0;

    // ---- Scheduling tools ----
    // The defaults, with the named set of the branch root read over them
    // (data keeps its own scope, method, root, subset file and dilution).
    virtual void LoadPostponeSettings(TPostponeData &data, int root, const QString &name) = 0;
    // Postpones (or simulates) over the queue (see scheduling/Postpone.h).
    virtual void RunPostpone(TQueue &queue, const TPostponeData &data) = 0;
    // Orders the collection's outstanding queues (automatic) or the subset
    // file review.sub by priority with the randomisation of items and topics
    // and the share of topics; the automatic sort records its day.
    virtual void SortRepetitions(bool automatic, double itemSorting, double topicSorting, double topicProportion) = 0;
    // Shows the mercy rescheduling over the outstanding elements (variant 0
    // with no queue) or the queue (variant 1, or any variant with a queue);
    // MercyRescheduled holds the number of elements it rescheduled.
    virtual void ShowMercyRescheduling(int variant, TQueue *subset) = 0;
    int MercyRescheduled = 0;

    // ---- Neural review ----
    // The neural review queue (none until built; priority/NeuralQueue.h does
    // the work).
    virtual TNeuralQueue *NeuralQueue() = 0;
    // Frees the neural queue (when a collection closes).
    virtual void FreeNeuralQueue() = 0;
    // Building it: a new empty queue, activation spread from an element with a
    // strength, expansion from count randomly picked elements, its size, the
    // mark that a browser built it, its order (highest activation first) and
    // its element queue (null while there is none).
    virtual void CreateNeuralQueue() = 0;
    virtual void SpreadActivation(int element, double strength) = 0;
    virtual void ExpandNeuralQueue(int count, double strength) = 0;
    virtual int NeuralQueueSize() = 0;
    virtual void MarkNeuralQueueBuilt() = 0;
    virtual void SortNeuralQueue() = 0;
    virtual const TQueue *NeuralElements() = 0;
    // The learning step of neural review after current (0: no more), and an
    // element leaving the queue once its repetition is committed.
    virtual int PickNextNeuralElement(int current) = 0;
    virtual void RemoveFromNeuralQueue(int element) = 0;
    // The priority dialog of an element (the displayed one); true when it
    // closed with OK.
    virtual bool EditElementPriority(int element) = 0;

    // ---- Pending-queue placement ----
    // The dialog that edits the position (1..pending size + 1) at which a
    // forgotten element enters the pending queue; false on cancel.
    virtual bool AskPendingPosition(int element, int &position) = 0;
};

// The one access point. An installed implementation must live while it is
// installed; returns what was installed before.
TMemoryServices &MemoryServices();
TMemoryServices *SetMemoryServices(TMemoryServices *services);
