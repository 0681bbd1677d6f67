/*
 * A test puts this model to work by declaring it: the constructor installs it as the memory
 * services and the destructor brings back the one before it. It must therefore be destroyed before
 * that earlier model, in reverse order of installation. Registered repetitions go into History and
 * then on to the base class, which records the call. Queries and replays answer from History and
 * States, which a test may also fill directly; neither map is computed from the other.
 */
#pragma once
// The recording memory model of the learning tests, grown for the status
// changes and the memory queries: it also keeps each element's repetition
// history in memory, answers replays with the states a test sets, erases and
// backs up the history, and records the postpone and sort it is asked for.
#include "database/Database.h"
#include "database/LearningFixture.h"
#include "memory/MemoryServices.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>

class TLearningMemory : public TRecordingMemory {
public:
    explicit TLearningMemory(TDatabase &db) : TRecordingMemory(db), FDb(db) { FPrevious = SetMemoryServices(this); }
    ~TLearningMemory() override { SetMemoryServices(FPrevious); }
    // A copy would put the previous services back when destroyed, while the original was still
    // meant to be in use.
    TLearningMemory(const TLearningMemory &) = delete;
    TLearningMemory &operator=(const TLearningMemory &) = delete;

    // ---- The history ----
    QMap<int, TRepHistory> History;
    void RegisterRepetition(int element, int repetitions, int lapses, int usedInterval, TDateTime repDate, int dayNo,
                            int grade, double difficulty, int postpones, TRepHistRecType kind, double expR,
                            int &historyPointer) override
    {
        TRepHistRecord r;
        r.ElNo = element;
        r.Repetitions = uint16_t(repetitions);
        r.Lapses = uint16_t(lapses);
        r.LastInterval = uint16_t(usedInterval);
        r.RepDate = repDate;
        r.Grade = int8_t(grade);
        r.RecType = kind;
        // Takes the pointer as the caller passed it. The base class call below overwrites it, so
        // the record has to be built first.
        r.Next = historyPointer;
        History[element].append(r);
        TRecordingMemory::RegisterRepetition(element, repetitions, lapses, usedInterval, repDate, dayNo, grade,
                                             difficulty, postpones, kind, expR, historyPointer);
    }
    int LastRecordsAdded = 0;
    // Unlike RegisterRepetition, this adds nothing to Calls or Registrations. It draws on the same
    // LastPointer counter, so the pointers handed out stay distinct.
    void AddLastRepetitionRecord(int element, TItemInfo &record) override
    {
        ++LastRecordsAdded;
        TRepHistRecord r;
        r.ElNo = element;
        r.Repetitions = record.Repetitions;
        r.RepDate = record.LastRepDate;
        r.Grade = 9;
        History[element].append(r);
        record.RepHistPtr = ++LastPointer;
    }
    bool GetRepetitionHistory(int element, TRepHistory &history) override
    {
        // An element without records gives an empty history and the answer false.
        history = History.value(element);
        return !history.isEmpty();
    }
    QList<int> DeletedHistories;
    void DeleteElementRepetitionHistory(int element, int &pointer) override
    {
        DeletedHistories << element;
        History.remove(element);
        // The pointer is the caller's own variable, so after the call it no longer refers to the
        // removed history.
        pointer = 0;
    }
    // The erase copies the history file into recover/ (as the history file
    // does) and forgets every record.
    int Erasures = 0;
    // When set, the attempt is still counted, but the file and the records stay and no copy is
    // made, so a test can see how the caller deals with a failed erase.
    bool EraseFails = false;
    void EraseRepetitionHistoryFile() override
    {
        ++Erasures;
        if (EraseFails)
            return;
        const QString folder = FDb.DatabasePath() + QStringLiteral("/recover");
        QDir().mkpath(folder);
        QFile copy(folder + QStringLiteral("/RepetitionHistory.dat"));
        if (copy.open(QIODevice::WriteOnly))
            copy.write(QByteArray(TRepHistRecord::Size * 3, 'h'));
        QFile::remove(FDb.GetInfoPath() + QStringLiteral("/RepetitionHistory.dat"));
        History.clear();
    }
    QList<bool> Backups;
    void BackupRepetitionHistoryFile(bool onlyWhenOld) override { Backups << onlyWhenOld; }
    void GetLastRepetitionDateHour(const TRepHistory &history, TDateTime &date, double &hour,
                                   const TItemInfo &record) override
    {
        // Without any history the record's own date is used. The hour is 0 in both cases.
        date = history.isEmpty() ? record.LastRepDate : history.last().RepDate;
        hour = 0;
    }

    // ---- Replays: the states a test sets for an element ----
    QMap<int, TDSRArray> States;
    // Replays up to a day keep the states of the days before it.
    QList<int> ReplayDays;
    void GetDSRData(int element, TRepHistory &history, TDSRArray &states) override
    {
        history = History.value(element);
        states = States.value(element);
    }
    void GetDSRDataUpToDay(int element, int day, TRepHistory &history, TDSRArray &states) override
    {
        ReplayDays << day;
        history.clear();
        states.clear();
        const TRepHistory all = History.value(element);
        const TDSRArray allStates = States.value(element);
        for (int i = 0; i < allStates.size(); ++i)
            if (allStates[i].Date < FDb.DayNoToDate(day)) {
                states << allStates[i];
                // States and records are paired by index. If there are fewer records than states,
                // the history comes out shorter and nothing is read past its end.
                if (i < all.size())
                    history << all[i];
            }
    }
    // Records its arguments; answers expR / 2 + difficulty / 100.
    struct Prediction {
        double expR, stability, difficulty;
    };
    QList<Prediction> Predictions;
    double PredictedRetrievability(double expR, double stability, double difficulty) override
    {
        Predictions.append({expR, stability, difficulty});
        // For example, an expR of 0.9 and a difficulty of 5 give 0.45 + 0.05 = 0.5. The stability
        // has no effect on the answer and is only recorded.
        return expR / 2 + difficulty / 100;
    }

    // ---- Scheduling tools ----
    QStringList PostponeLoads;
    QList<QList<int>> Postponed;
    // The two values set here let a test tell loaded settings from default ones; a test may
    // replace them before the call.
    TPostponeData LoadedPostpone = [] {
        TPostponeData stored;
        stored.DelayAll = true;
        stored.SubsetFile = QStringLiteral("stored.sub");
        return stored;
    }();
    TPostponeData RunWith;
    void LoadPostponeSettings(TPostponeData &data, int root, const QString &name) override
    {
        PostponeLoads << QStringLiteral("%1:%2").arg(root).arg(name);
        data = LoadedPostpone;
    }
    void RunPostpone(TQueue &queue, const TPostponeData &data) override
    {
        // The elements are copied during the call, since the caller may change the queue
        // afterwards. The queue itself is not altered.
        QList<int> elements;
        for (int p = 1; p <= queue.Size; ++p)
            elements << queue.GetItem(p);
        Postponed << elements;
        RunWith = data;
    }
    // The automatic sort records its day, as the sort does.
    struct Sort {
        bool automatic;
        double items, topics, proportion;
    };
    QList<Sort> Sorts;
    void SortRepetitions(bool automatic, double itemSorting, double topicSorting, double topicProportion) override
    {
        Sorts.append({automatic, itemSorting, topicSorting, topicProportion});
        // A manual sort leaves the day alone. An automatic one on day 21 stores 21, so code that
        // looks at LastAutoSort sees that today's sort is done.
        if (automatic)
            FDb.LastAutoSort = uint16_t(FDb.Today());
    }

private:
    // The base class keeps its reference private, so this class holds its own.
    TDatabase &FDb;
    TMemoryServices *FPrevious = nullptr;
};
