#pragma once
// Element sets: an ordered set of element numbers filled by one rule (every
// element, those of a type or state, a day range of outstanding elements, a
// queue, a subset file, a range of numbers, the visit history, the neural
// review queue, the elements linked to the shown one, or those within a
// priority limit). Browsers show one, the random test draws from one, and the
// rescheduling of a period spreads one over new days. A set lives in memory
// only; every operation reports its own failures.
#include "core/numeric/Queue.h"
#include "database/elements/ElementEnums.h"

#include <QString>
#include <cstdint>

// What a set is filled with, by its rule. Copied whole; the queue is not owned.
struct TBrowserParameters {
    // The day range of the outstanding rule.
    uint16_t FirstDay = 0;
    uint16_t LastDay = 0;
    // For the outstanding rule: all (dmAll), items (dmItems) or topics (dmTopics).
    TWorkloadMode DisplayMode = dmAll;
    // The bounds of the range rule.
    uint32_t MinRange = 0;
    uint32_t MaxRange = 0;
    // A priority in percent (0 the highest): the bound of the priority rules.
    double PriorityLimit = 0;
    // The subset file of the subset rule and of the top-priority rule.
    QString SubsetFile;
    // The queue of the queue rule.
    const TQueue *TheQueue = nullptr;
};

// Parameters for a browser opened without any: every field zero.
inline const TBrowserParameters NoBrowserParameters{};
// The process-wide parameters of the browsers; opening a collection sets the
// element range to all its elements.
inline TBrowserParameters BrowserParameters;

class TItems {
public:
    explicit TItems(TBrowserType ItemsType);
    virtual ~TItems();
    TItems(const TItems &) = delete;
    TItems &operator=(const TItems &) = delete;

    // The fill rule, fixed at creation.
    const TBrowserType TheType;
    // The parameters of the last FillOut.
    TBrowserParameters BParams;
    // The elements, 1-based.
    TQueue Items{QString(), InMemory};

    // Copies BP and fills the set by its rule. The rules of articles,
    // extracts, sources, descendants, branches and tasklists fill nothing:
    // their callers use the fill operations or SetItem.
    void FillOut(const TBrowserParameters &BP);

    int Size() const { return Items.Size; }
    // 0 outside 1..Size.
    int GetItem(int index) const;
    // Writes within the storage the set has; grows nothing.
    void SetItem(int index, int value);
    // The position of the first occurrence; 0 when absent.
    int Locate(int ItemNo) const;
    // Sorts by a parallel queue of ordinals, largest first.
    void SortItems(TQueue &Ordinals);

    // A position of a live element other than CurrentPosit, drawn at random
    // (up to 200 draws); 0 when none was found.
    int GetRandomPosition(int CurrentPosit);
    // An element other than CurrentElement drawn at random (up to 50 tries);
    // with Delete its first occurrence leaves the set. 0 when none was found.
    int GetRandomElement(int CurrentElement, bool Delete);

    // Spreads the repetitions of the set's elements evenly over the days
    // FirstScheduleDay..LastScheduleDay after the user confirms. A browsed
    // period of FirstBrowsedDay 0 is not named in the question.
    void RescheduleRepetitions(int FirstBrowsedDay, int LastBrowsedDay, int FirstScheduleDay, int LastScheduleDay);

    // ---- Fill operations ----
    // The copies (queue, file, history, neural queue, links) replace the
    // set's content; the others append to it.
    // A scan of the element records 1..UpTo (all for UpTo <= 0 or beyond the
    // file) by the set's type.
    void FillOutFromItemInfo(int UpTo);
    void FillOutFromQueue(const TQueue &Queue);
    void FillOutFromFile(const QString &SubsetFile);
    // The live elements MinRange..MaxRange not yet in the set.
    void FillOutFromRange();
    void FillOutFromHistory();
    void FillOutFromOutstanding(int FirstDay, int LastDay, TWorkloadMode DisplayMode, bool Abortable);
    // The elements of the subset file BParams.SubsetFile whose priority is
    // within BParams.PriorityLimit, in the file's order.
    void FillByPriority();
    void FillNeural();
    void FillLinkList();

protected:
    // Moves one element's repetition for RescheduleRepetitions.
    virtual void RescheduleElement(int ElementNo, int Day);

private:
    // Takes the element records' verdict for the scan of FillOutFromItemInfo.
    bool TakenByScan(int ElementNo, const struct TItemInfo &record);
};
