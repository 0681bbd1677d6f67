#pragma once
// Sorting of outstanding repetitions: items and topics are each put in order
// of priority, a chosen randomisation shuffles each sequence (0.001 keeps the
// priority order, 1000 is nearly random), and the two are merged with a
// chosen share of topics. The collection's outstanding queues or a browser's
// list (review.sub in the subset folder) are sorted so.
#include <QString>
#include <cstdint>
#include <vector>

// A randomisation from a track bar position 0..100 (25 gives 1), and back.
double RandomizationFromPosition(int position);
int PositionFromRandomization(double randomization);

// The sequence taken from sorted (highest priority first) with the
// randomisation: the i-th of K picks takes the first remaining element unless
// a draw falls below ((i - 1) / K)^(1 / R), and then a remaining element at
// a random position weighted towards the front. The first pick is always the
// top element.
std::vector<int32_t> RandomizedSequence(const std::vector<int32_t> &sorted, double randomization);
// Merges the two sequences into one of their joint length, a topic coming
// whenever the items taken so far reach the share 1 - topicProportion / 100;
// when one sequence runs out the other fills the rest.
std::vector<int32_t> MergeSequences(const std::vector<int32_t> &items, const std::vector<int32_t> &topics,
                                    double topicProportion);
// The sort key of a priority: round((100 - priority) x 10,000), so that the
// highest priority (0 %) sorts first; a deleted element counts as 100 %.
int32_t PrioritySortKey(double priority);
// The elements sorted by key, largest first.
void SortByKeys(std::vector<int32_t> &elements, std::vector<int32_t> &keys);

// The sort itself (TMemoryModelServices::SortRepetitions).
void SortRepetitionsWith(bool useCurrent, double itemRandomization, double topicRandomization, double topicProportion);

// The weights of the mercy criteria and the sorting mode, from the collection
// settings in force: Importance, Lateness, Investment, Easiness, Recency, Mode.
struct TMercyCriteriaSettings {
    uint8_t Importance = 5, Lateness = 1, Investment = 10, Easiness = 6, Recency = 8;
    int Mode = 3;
};
TMercyCriteriaSettings CurrentMercyCriteria();
// Stores them in force and in section Mercy of the collection settings.
void StoreMercyCriteria(const TMercyCriteriaSettings &criteria);
// Each weight's share of their sum in percent, "<n>%"; empty texts when the
// sum is 0 (the shown texts then stay).
std::vector<QString> MercyShares(const TMercyCriteriaSettings &criteria);
