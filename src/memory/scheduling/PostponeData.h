#pragma once
// One set of postpone parameters, and the process-wide record of the built-in
// defaults that "Restore defaults" and every fresh set start from. The
// collection's daily automatic postpone loads the "Default" set of the whole
// collection into that record, so from then on restoring defaults gives those
// values.
#include <QString>
#include <cstdint>

// Which elements a run takes: every element, the branch of Root, or the
// elements listed in SubsetFile.
enum TPostponeRange : uint8_t { postAll, postBranch, postBrowser };
// How settings stored for sub-branches apply to the elements of a run.
enum TSubBranchMethod : uint8_t { subRespect, subIgnore, subConservative, subLiberal };

struct TPostponeData {
    // The branch the settings belong to (1: the whole collection).
    int32_t Root = 1;
    TPostponeRange Scope = postAll;
    // Postpone from the lowest priority up and leave the PriorityLimit
    // highest-priority elements alone.
    bool TopPriority = true;
    // Set by a run for its second pass.
    bool ReRun = false;
    QString SubsetFile;
    TSubBranchMethod SubBranches = subIgnore;
    uint16_t PriorityLimit = 50;
    // Elements that are not outstanding are taken too (dilution).
    bool DelayAll = false;
    bool Simulate = false;
    // Percent: the interval factor is 1 + delay / 100.
    uint16_t ItemDelay = 20, TopicDelay = 50;
    // The largest and smallest delay in days.
    uint16_t ItemMaxInterval = 50, TopicMaxInterval = 100;
    uint16_t ItemMinInterval = 1, TopicMinInterval = 6;
    bool SkipItems = false, SkipTopics = false;
    // Elements with an interval this long or longer are skipped.
    int32_t ItemSkipInterval = 500, TopicSkipInterval = 800;
    // Items with a forgetting index below it are skipped.
    uint8_t ItemSkipFI = 6;
    // Topics with an A-Factor at most this are skipped.
    double TopicSkipAF = 1.03;
    // Elements postponed this many times recently (or more) are skipped.
    uint8_t ItemSkipPostpone = 50, TopicSkipPostpone = 100;
    // Elements whose priority percentage is below this are skipped.
    double ItemPriorityDelay = 6, TopicPriorityDelay = 3;
    // Kept, shown and stored; the delay does not depend on them.
    bool ItemModifyByFI = true, TopicModifyByAF = true;
};

// The process-wide default record.
TPostponeData &DefaultPostponeData();
// The default record back to the built-in values (tests; the program's start).
void ResetPostponeDefaults();
