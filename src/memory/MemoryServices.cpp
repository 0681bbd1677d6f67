#include "memory/MemoryServices.h"

#include "database/Database.h"
#include "database/ServiceSlot.h"
#include "memory/history/HistoryQuestions.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "memory/model/Retention.h"
#include "memory/history/HistoryCheck.h"
#include "memory/history/HistoryCompletion.h"

namespace {
constinit TServiceSlot<TMemoryServices> Slot;
}

TMemoryServices &MemoryServices() { return Slot.Get(); }
TMemoryServices *SetMemoryServices(TMemoryServices *services) { return Slot.Install(services); }

// ---- Repetition history ----

void TMemoryServices::OpenRepetitionHistoryFile(bool &opened)
{
    ::OpenRepetitionHistoryFile(opened);
}

void TMemoryServices::CloseRepetitionHistoryFile(bool opened)
{
    ::CloseRepetitionHistoryFile(opened);
}

void TMemoryServices::RegisterRepetition(int element, int repetitions, int lapses, int usedInterval, TDateTime repDate,
                                         int dayNo, int grade, double difficulty, int postpones, TRepHistRecType kind,
                                         double expR, int &historyPointer)
{
    ::RegisterRepetition(element, repetitions, lapses, usedInterval, repDate, dayNo, grade, difficulty, postpones, kind,
                         expR, historyPointer);
}

void TMemoryServices::AddLastRepetitionRecord(int element, TItemInfo &record)
{
    ::AddLastRepetitionRecord(element, record);
}

bool TMemoryServices::AppendRepetitionHistory(int element, TItemInfo &record, const TRepHistory &history)
{
    TRepHistory chain = history;
    return ::AppendRepetitionHistory(element, record, chain);
}

bool TMemoryServices::GetRepetitionHistory(int element, TRepHistory &history)
{
    return ::GetRepetitionHistory(element, history);
}

void TMemoryServices::CompleteGapsInRepetitionHistory(TRepHistory &records, bool isNonItem)
{
    ::CompleteGapsInRepetitionHistory(records, isNonItem);
}

void TMemoryServices::RepairElementRepetitionHistory(int element, TRepHistory &records, int &pointer)
{
    ::RepairElementRepetitionHistory(element, records, pointer);
}

void TMemoryServices::DeleteElementRepetitionHistory(int element, int &pointer)
{
    ::DeleteElementRepetitionHistory(element, pointer);
}

void TMemoryServices::EraseRepetitionHistoryFile()
{
    ::EraseRepetitionHistoryFile();
}

void TMemoryServices::BackupRepetitionHistoryFile(bool onlyWhenOld)
{
    ::BackupRepetitionHistoryFile(onlyWhenOld);
}

void TMemoryServices::GetLastRepetitionDateHour(const TRepHistory &history, TDateTime &date, double &hour,
                                                const TItemInfo &record)
{
    ::GetLastRepetitionDateHour(history, date, hour, record);
}

double TMemoryServices::GetLastRepetitionDayNumber(int element, double defaultDay)
{
    return ::GetLastRepetitionDayNumber(element, defaultDay);
}

double TMemoryServices::GetFirstRepetitionDate(int element, const TItemInfo &record)
{
    return ::GetFirstRepetitionDate(element, record);
}

double TMemoryServices::InspectRepetitionHistory(int element, int &graded, int &firstLapse, int fromDay,
                                                 int &lastPassed)
{
    return ::InspectRepetitionHistory(element, graded, firstLapse, fromDay, lastPassed);
}

bool TMemoryServices::RegisterRepetitionWithTimeline(const TRepHistRecord &record)
{
    return ::RegisterRepetitionWithTimeline(record);
}

int TMemoryServices::RepetitionGradeCode(int grade, int repetitions, int lapses)
{
    return ::RepetitionGradeCode(grade, repetitions, lapses);
}

// ---- Retention records ----

void TMemoryServices::GetRetentionForDay(bool back, int day, double &retention, int &graded, int &total)
{
    ::GetRetentionForDay(back, day, retention, graded, total);
}

int TMemoryServices::GetNewItemsForDay(int day)
{
    return ::GetNewItemsForDay(day);
}

int TMemoryServices::GetRepetitionsForDay(int day)
{
    double retention = -1;
    int newItems = 0, graded = 0, reviews = 0, total = 0;
    ComputeRetentionForDay(false, day, retention, newItems, graded, reviews, total);
    return total;
}

void TMemoryServices::VerifyRetentionFiles()
{
    ::VerifyRetentionFiles();
}
