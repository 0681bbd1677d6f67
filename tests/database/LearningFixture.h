#pragma once
// A collection twenty days into learning, with a memory model that records
// what the collection asks of it, and the consistency of the schedule: the
// element records, the schedule queue, the workload file, the header's counts
// and today's outstanding queues agree.
#include "database/CollectionFixture.h"
#include "memory/MemoryServices.h"

#include <QList>
#include <QStringList>

class TDatabase;

// Adds a test failure for every disagreement between the element records,
// RepDates, info/workload.dat, the header's memorized counts and the
// outstanding queues.
void ExpectConsistentSchedule(TDatabase &db);

// The memory model as a recording double. The arithmetic is a plain rule
// that is easy to check: a grade of 3 or more multiplies the interval (at
// least 1) by the A-Factor, a lower grade gives 1 day, restarts the
// repetitions and counts a lapse for an item repeated before.
class TRecordingMemory : public TMemoryModelServices {
public:
    explicit TRecordingMemory(TDatabase &db) : FDb(db) {}

    struct Registration {
        int element, repetitions, lapses, usedInterval, day, grade;
        double difficulty;
        int postpones;
        TRepHistRecType kind;
        int pointer; // the history pointer before the call
        // What the collection held for the element at the moment of the
        // call: its record's interval and its schedule entry.
        int storedInterval, scheduled;
    };
    QList<Registration> Registrations;
    // The calls in order: "register", "compute", "matrices" (a computation
    // with the matrix update on), "commit", "uninitialized".
    QStringList Calls;
    // At the moment of CommitOptimizationRecord: the element's schedule
    // entry and its record's interval.
    int ScheduledAtCommit = -1, IntervalAtCommit = -1;
    int LastPointer = 100;

    void RegisterRepetition(int element, int repetitions, int lapses, int usedInterval, TDateTime repDate, int dayNo,
                            int grade, double difficulty, int postpones, TRepHistRecType kind, double expR,
                            int &historyPointer) override;
    void ComputeRepetitionParameters(TItemOptimizationData &data) override;
    void ComputeNewInterval(TItemOptimizationData &data) override;
    void CommitOptimizationRecord(TItemOptimizationData &data) override;
    void ReportUninitializedOptimizationData(const TItemOptimizationData &) override
    {
        Calls << QStringLiteral("uninitialized");
    }

private:
    // The collection the program works on: the repair's own collection object
    // while a repair runs, the fixture's otherwise.
    TDatabase &Collection() const { return Database() ? *Database() : FDb; }
    TDatabase &FDb;
};

class LearningFixture : public CollectionFixture {
protected:
    LearningFixture();
    ~LearningFixture() override;
    void SetUp() override;

    TItemInfo Record(int element);
    // Makes the record memorized with these values.
    static void MakeMemorized(TItemInfo &r, int lastRepetition, int interval, int repetitions = 2,
                              double aFactor = 3.0, int lapses = 0);
    // A new pending element at the end of the pending queue.
    int AddPending(TElementType type);
    // A new element made memorized with the values given and scheduled on
    // lastRepetition + interval.
    int AddMemorized(TElementType type, int lastRepetition, int interval, int repetitions = 2, double aFactor = 3.0,
                     int lapses = 0);
    // The two counts of a day of the workload file.
    QPair<int, int> Workload(int day);
    // Opens the collection again on the day given (days after its first day).
    void ReopenOnDay(int day);
    // Element queues as lists.
    static QList<int> Items(const TQueue &queue);
    void CheckSchedule();

    TRecordingMemory Memory{*Db};
    TMemoryServices *FOldMemory = nullptr;
};
