/*
 * Forwards the collection's calls on repetition history and retention records to free functions,
 * nearly all of the same name. The leading :: is essential there: without it the name would
 * resolve to the member itself and the call would recurse without end. The class adds no state of
 * its own, so results travel back through return values and reference arguments. Two methods do
 * more than forward: AppendRepetitionHistory copies its input, and GetRepetitionsForDay picks one
 * figure out of several.
 */
#include "memory/MemoryServices.h"

#include "database/Database.h"
#include "memory/history/HistoryQuestions.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "memory/model/Retention.h"
#include "memory/history/HistoryCheck.h"
#include "memory/history/HistoryCompletion.h"

// The object is built on the first call and lives until the program ends. Each call returns the
// same instance, so callers must not delete it.
TMemoryModelServices &ProgramMemoryServices()
{
    static TMemoryModelServices services;
    return services;
}

// ---- Repetition history ----

void TMemoryModelServices::OpenRepetitionHistoryFile(bool &opened)
{
    ::OpenRepetitionHistoryFile(opened);
}

// Takes by value the flag that the opening call has by reference, so a caller can hand back here
// what it got there.
void TMemoryModelServices::CloseRepetitionHistoryFile(bool opened)
{
    ::CloseRepetitionHistoryFile(opened);
}

// historyPointer is passed on by reference, so a value set further down reaches the caller's
// variable.
void TMemoryModelServices::RegisterRepetition(int element, int repetitions, int lapses, int usedInterval, TDateTime repDate,
                                         int dayNo, int grade, double difficulty, int postpones, TRepHistRecType kind,
                                         double expR, int &historyPointer)
{
    ::RegisterRepetition(element, repetitions, lapses, usedInterval, repDate, dayNo, grade, difficulty, postpones, kind,
                         expR, historyPointer);
}

void TMemoryModelServices::AddLastRepetitionRecord(int element, TItemInfo &record)
{
    ::AddLastRepetitionRecord(element, record);
}

bool TMemoryModelServices::AppendRepetitionHistory(int element, TItemInfo &record, const TRepHistory &history)
{
    // The free function works on this copy. Whatever it does to the chain stays here, and the
    // caller's history keeps its contents.
    TRepHistory chain = history;
    return ::AppendRepetitionHistory(element, record, chain);
}

bool TMemoryModelServices::GetRepetitionHistory(int element, TRepHistory &history)
{
    return ::GetRepetitionHistory(element, history);
}

// The replay calls this between reading and trimming, with isNonItem true for an element whose
// type is not etItem.
void TMemoryModelServices::CompleteGapsInRepetitionHistory(TRepHistory &records, bool isNonItem)
{
    ::CompleteGapsInRepetitionHistory(records, isNonItem);
}

void TMemoryModelServices::RepairElementRepetitionHistory(int element, TRepHistory &records, int &pointer)
{
    ::RepairElementRepetitionHistory(element, records, pointer);
}

void TMemoryModelServices::DeleteElementRepetitionHistory(int element, int &pointer)
{
    ::DeleteElementRepetitionHistory(element, pointer);
}

void TMemoryModelServices::EraseRepetitionHistoryFile()
{
    ::EraseRepetitionHistoryFile();
}

void TMemoryModelServices::BackupRepetitionHistoryFile(bool onlyWhenOld)
{
    ::BackupRepetitionHistoryFile(onlyWhenOld);
}

void TMemoryModelServices::GetLastRepetitionDateHour(const TRepHistory &history, TDateTime &date, double &hour,
                                                const TItemInfo &record)
{
    ::GetLastRepetitionDateHour(history, date, hour, record);
}

double TMemoryModelServices::GetLastRepetitionDayNumber(int element, double defaultDay)
{
    return ::GetLastRepetitionDayNumber(element, defaultDay);
}

double TMemoryModelServices::GetFirstRepetitionDate(int element, const TItemInfo &record)
{
    return ::GetFirstRepetitionDate(element, record);
}

// The int arguments mix outputs with the input fromDay, which stands before the last output.
// Swapping two int variables would still compile, so keep the order.
double TMemoryModelServices::InspectRepetitionHistory(int element, int &graded, int &firstLapse, int fromDay,
                                                 int &lastPassed)
{
    return ::InspectRepetitionHistory(element, graded, firstLapse, fromDay, lastPassed);
}

bool TMemoryModelServices::RegisterRepetitionWithTimeline(const TRepHistRecord &record)
{
    return ::RegisterRepetitionWithTimeline(record);
}

// ComputeDSRHistory uses the same free function with gradeNone to find the code for a record
// without a grade.
int TMemoryModelServices::RepetitionGradeCode(int grade, int repetitions, int lapses)
{
    return ::RepetitionGradeCode(grade, repetitions, lapses);
}

// ---- Retention records ----

void TMemoryModelServices::GetRetentionForDay(bool back, int day, double &retention, int &graded, int &total)
{
    ::GetRetentionForDay(back, day, retention, graded, total);
}

int TMemoryModelServices::GetNewItemsForDay(int day)
{
    return ::GetNewItemsForDay(day);
}

int TMemoryModelServices::GetRepetitionsForDay(int day)
{
    // The call fills five figures and only total is used. The others are there because the
    // function needs somewhere to write them.
    double retention = -1;
    int newItems = 0, graded = 0, reviews = 0, total = 0;
    ComputeRetentionForDay(false, day, retention, newItems, graded, reviews, total);
    return total;
}

void TMemoryModelServices::VerifyRetentionFiles()
{
    ::VerifyRetentionFiles();
}
