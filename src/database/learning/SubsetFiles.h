#pragma once
// Subset files (*.sub): saved lists of element numbers in the element queue's
// file format (little-endian 32-bit numbers, no header, count = size / 4; an
// empty list is a missing file). The operations below read their sources,
// build the result in memory and write it with TQueue::SaveToFile, so an empty
// result deletes the result file. A missing source reads as an empty list.
// Every operation reports its own failures and leaves the result file as it
// was or partly written.
#include <QString>
#include <cstdint>
#include <vector>

class TQueue;

// The numbers of a subset file; empty when it does not exist. Throws
// EFOpenError or EReadError when an existing file cannot be read.
std::vector<int32_t> ReadSubsetFile(const QString &FileName);
// Replaces the queue's content with the numbers of a subset file (nothing
// when it does not exist); the queue's own file is not touched. Throws as
// ReadSubsetFile.
void ReadSubsetIntoQueue(const QString &FileName, TQueue &Queue);
// Writes Elements as a subset file (deleting it when Elements is empty).
void WriteSubsetFile(const QString &FileName, const std::vector<int32_t> &Elements);

// Sorts the subset file in place by the parallel ordinal file, position by
// position, largest ordinal first. Ordinals missing at the end read as 0.
void SortSubsetFile(const QString &SubsetFile, const QString &OrdinalFile);
// A, then every element of B that is not in the result yet, in B's order.
void AddTwoSubsets(const QString &A, const QString &B, const QString &Result);
// Every element of B that A holds, in B's order, each once.
void IntersectSubsets(const QString &A, const QString &B, const QString &Result);
// A without the first occurrence of each element of B (an element that occurs
// twice in B removes two occurrences from A), in A's order.
void SubtractSubsets(const QString &A, const QString &B, const QString &Result);
// A and B interleaved at random, A's elements coming Ratio times as often as
// B's while both last, then the rest of A and the rest of B; each element
// once. Both keep their own order.
void IntersperseSubsets(const QString &A, const QString &B, const QString &Result, double Ratio);
