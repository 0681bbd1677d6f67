#pragma once
// The "&Distributions" page of the analysis window: how the collection's
// elements spread over intervals, A-Factors, difficulties, repetition counts
// and lapse counts, as a connected line of bins on the window's graph.
#include <array>
#include <cstdint>

class TGraph;
class TPaintBox;
struct TDataRecord;

// What the views count: 0 all elements, 1 items only, 2 topics only.
int &AnalysisViewMode();

enum class TDistribution { Intervals = 0, AFactors = 1, Difficulties = 2, Repetitions = 3, Lapses = 4 };

// Fills the graph with a distribution from the collection's header counters
// (the difficulties from the items counted by difficulty category, 1 first).
void ShowDistribution(TGraph &graph, TPaintBox *paintBox, TDistribution kind, const TDataRecord &counts,
                      const std::array<int32_t, 20> &difficulties, int viewMode);
