#pragma once
// The check that runs over every repetition history read or saved: impossible
// field values fixed, records of other elements and duplicates dropped,
// neighbours put into their most plausible order, missing intervals filled
// and the last repetition reconciled with the element record. Also the
// comparison of a history with the element record before a save, and the
// collection repair's step for one element. Positions are 1-based.
#include "memory/history/RepetitionHistory.h"

struct TItemInfo;

// Set while the history's data are to win over the element record without
// asking (the history import, undoing a repetition). Set it through
// TTakeHistoryDataScope, which clears it on every path.
extern bool TakeHistoryDataWithoutAsking;

class TTakeHistoryDataScope {
public:
    TTakeHistoryDataScope() : FWas(TakeHistoryDataWithoutAsking) { TakeHistoryDataWithoutAsking = true; }
    ~TTakeHistoryDataScope() { TakeHistoryDataWithoutAsking = FWas; }
    TTakeHistoryDataScope(const TTakeHistoryDataScope &) = delete;
    TTakeHistoryDataScope &operator=(const TTakeHistoryDataScope &) = delete;

private:
    bool FWas;
};

// The most passes the check makes over one history.
constexpr int MaxHistoryCheckPasses = 21;

// Corrects the history in memory (and, when the element record lags behind
// its history, the element record, which it writes); true when anything
// changed. A clean history is left as it is after one pass, without messages.
bool CheckRepetitionHistory(TRepHistory &history, int elNo, TItemInfo &itemInfo);

// Replaces a grade code that cannot stand in the element's history; true when
// it changed.
bool FixRepetitionGrade(int elNo, int &grade, bool isItem);
// Records i and i + 1 telling one repetition on consecutive days (equal
// counts): pos is the one to drop, the earlier, unless only the later has an
// unknown hour.
bool FindBackwardRescheduledRecord(const TRepHistory &history, int i, int &pos);
// What to do about records i and i + 1: 0 nothing, 1 swap them, 2 delete i, 3
// delete i + 1, 4 a missing interval of i + 1 was filled in.
void CompareNeighbourRecords(TRepHistory &history, int i, int &action);
// True when the step from record i to i + 1 fits no succession of grades,
// repetitions and lapses (reported only during a collection repair).
bool GradeLapseMismatch(const TRepHistory &history, int i);
// Days between adjacent records a and b = a + 1; -1 after a report.
int GetIntervalFromHistory(const TRepHistory &history, int a, int b);
// True when records i and i + 1 read better the other way round.
bool ShouldSwapNeighbourRecords(const TRepHistory &history, int i);
// Pseudo-records of SuccessionLikelihood: before the first, after the last.
constexpr int NoneBefore = -1;
constexpr int NoneAfter = -2;
// How likely record x (0-based, or a pseudo-record) directly follows record
// y: 0..1.
double SuccessionLikelihood(int x, int y, const TRepHistory &history);
// Reconciles the element record's last repetition day with the latest record
// (lastDate, lastHour): a record of a missing last repetition is inserted, or
// the element record follows its history. True when anything changed.
bool ReconcileLastRepetition(TRepHistory &history, TItemInfo &itemInfo, double lastHour, TDateTime lastDate);

// Inserts the record where its date belongs; nothing when a record of that
// moment (within 5 seconds) exists. True when inserted.
bool InsertRepetitionRecordByDate(TRepHistory &history, const TRepHistRecord &record, bool checkDuplicate);
// Where a record of that date goes: 1 for an empty history, 0 when a record
// lies within 5 seconds of it, the size + 1 after all.
int FindRepetitionInsertPosition(const TRepHistory &history, TDateTime date);

// Compares the history's last record with the element record before a save:
// 0 they agree, 1 an error, 3 the element record's data win (the last record
// takes them), 4 the history's data win (the element record takes them and is
// written). The save goes on for 0 and 4.
int CompareHistoryWithElementInfo(int elNo, TItemInfo &itemInfo, TRepHistory &history);
// True when the history's data are the more accurate: without asking while
// TakeHistoryDataWithoutAsking is set, else by the user's choice.
bool AskMoreAccurateHistoryData();

// The collection repair's step for one element: its history collected and
// checked. During a repair (Recovering) a corrected history is reported and
// returned for the repair to write; otherwise it is saved at once and
// repHistPtr is the element's new head (0 when nothing was left).
void RepairElementRepetitionHistory(int elNo, TRepHistory &history, int &repHistPtr);
