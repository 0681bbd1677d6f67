#pragma once
// Postponing repetitions: each chosen element's next repetition moves later by
// a factor of its current interval, within limits, while elements that should
// not wait are skipped. The same run dilutes learning when it takes every
// memorized element, and simulates when asked (nothing changes then).
//
// Named sets of parameters live per branch in postpone.ini in the collection
// folder:
//   [Branches]            Def 1=0000012 (Title) ...   sorted, one per branch
//   [12 Settings]         Def 1=Default ..., Branch=<title>
//   [#12: Default]        Branch=<title> and the parameters
// (for the whole collection the title reads "Global scope: <title>").
#include "memory/scheduling/PostponeData.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TQueue;
class TCustomIniFile;

// ---- Settings ----
// The settings file of the open collection.
QString PostponeSettingsFile();
// The section of a named set and of a branch's list of names.
QString PostponeSetSection(int root, const QString &name);
QString PostponeNamesSection(int root);
// The leading number of a Branches line (the text before the first blank);
// nothing when it is not a number.
std::optional<int> PostponeBranchNumber(const QString &line);

// The defaults copied into data, which keeps its own Scope, TopPriority, Root,
// SubsetFile and DelayAll.
void RestorePostponeDefaults(TPostponeData &data);
// Reads the named set of root from ini over data (each key present replaces
// its field); throws when a value does not fit its field, the fields read so
// far keeping their new values.
void ReadPostponeSet(const TCustomIniFile &ini, TPostponeData &data, int root, const QString &name);
// Saves data under the name for data.Root (Branches line, names list and the
// set); branchTitle is the root's title.
void SavePostponeSettings(TCustomIniFile &ini, const TPostponeData &data, const QString &name,
                          const QString &branchTitle);
// Erases the named set of root; the last name of a branch takes its list and
// its Branches line along.
void DeletePostponeSettings(TCustomIniFile &ini, int root, const QString &name);
// The names saved for root, and the lines of Branches.
QStringList PostponeSettingNames(const TCustomIniFile &ini, int root);
QStringList PostponeBranchLines(const TCustomIniFile &ini);
// The same on the open collection's postpone.ini (the title taken from the
// knowledge tree).
void SavePostponeSettings(const TPostponeData &data, const QString &name);
void DeletePostponeSettings(int root, const QString &name);
QStringList PostponeSettingNames(int root);
QStringList PostponeBranchLines();

// ---- Sub-branch settings ----
// The "Default" sets of the branches related to data.Root (the root itself,
// branches inside it and branches holding it), in the order of Branches;
// empty for subIgnore.
std::vector<TPostponeData> LoadBranchPostponeSettings(const TPostponeData &data);
// The parameters of one element: data adjusted by the branch settings whose
// branch holds the element, by data.SubBranches.
void AdjustPostponeData(int element, const TPostponeData &data, const std::vector<TPostponeData> &branches,
                        TPostponeData &adjusted);
// s merged into d field by field towards the smaller delays (conservative) or
// the larger ones (liberal).
void MergePostponeData(TPostponeData &d, const TPostponeData &s, bool conservative);

// ---- The run ----
// The counters of the last run.
struct TPostponeCounters {
    int Postponed = 0;
    double DelaySum = 0;   // days
    double FactorSum = 0;  // sum of (factor - 1)
    int ItemsSkipped = 0, TopicsSkipped = 0;
    int MaxIntervalFound = 0, MaxIntervalPostponed = 0;
    double ItemBurdenAtStart = 0, TopicBurdenAtStart = 0;
};
TPostponeCounters &PostponeCounters();

// One element's postponement: the factor of its interval when it qualifies.
// data is the run's record (ReRun for the second pass), branches its branch
// settings; priority the element's priority percentage. Counts skips and the
// largest interval found; simulate leaves out the random spread.
struct TPostponeOutcome {
    double Factor = 1;
    int Delay = 0;    // days
    int Interval = 0; // U, the base interval
};
std::optional<TPostponeOutcome> ComputePostponement(int element, const TPostponeData &data,
                                                    const std::vector<TPostponeData> &branches, double priority);
// The second pass's delay: the priority's place between the minimum and the
// maximum delay of the element's kind.
int PriorityPostponeIncrease(bool item, double priority, const TPostponeData &data);

// The whole run over the queue (TMemoryModelServices::RunPostpone).
void RunPostponeOver(TQueue &queue, const TPostponeData &data);
// The information shown after a run from the dialog.
QString PostponeReport(bool simulated);
// The queue of a run from the dialog: by Scope, every element, the branch of
// Root or the elements of SubsetFile.
void BuildPostponeQueue(const TPostponeData &data, TQueue &queue);
