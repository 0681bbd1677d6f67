#pragma once
// The one sort of parallel item and key lists: positions 1..N of any pair of
// lists are sorted in place, through three procedure variables that the caller
// installs immediately before each sort. Afterwards the keys run in descending
// order (position 1 holds the largest) and each item keeps its key. Keys
// compare as signed 32-bit integers. The sort is not stable.
#include <cstdint>
#include <functional>

// The key and the item at a position; store an item with its key at a position.
extern std::function<int32_t(int Posit)> HeapSortGetKey;
extern std::function<int32_t(int Posit)> HeapSortGetItem;
extern std::function<void(int32_t Item, int32_t Key, int Posit)> HeapSortPut;

// Sorts positions 1..N under the wait cursor and the hint "Sorting". N = 0
// tells "Nothing to sort". One sort at a time: a sort started by a procedure of
// a running sort is refused with a message, and the running sort keeps the
// procedures it started with.
void HeapSort(int N);
// True while a sort runs.
bool HeapSortRunning();
