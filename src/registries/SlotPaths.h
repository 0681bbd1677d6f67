#pragma once
// Where the files of file-space slots lie below the "elements" folder: leaf
// folders hold 10 slot files and every folder holds up to 30 subfolders, so
// slot 7 is "7", slot 11 "1/11", slot 310 "30/310", slot 311 "1/1/311" and
// slot 9,311 "1/1/1/9311". Four folder levels at most: the largest slot with a
// path is 8,379,310.
#include <QString>
#include <array>

inline constexpr int MaxSlotLevels = 4;
inline constexpr int MaxSlotWithPath = 8379310;

// The folder numbers of slot N from the top down, and their count (0 for a
// slot in the elements folder itself). A slot above MaxSlotWithPath reports
// "Error generating filespace levels for slot #N" and has no folders.
int SlotLevels(int N, std::array<int, MaxSlotLevels> &Folders);
// The folders of N, each followed by "/", then N itself.
QString SlotToPath(int N);
// The path from the folder of FromSlot to the file of ToSlot: one "../" per
// folder level of FromSlot, then SlotToPath(ToSlot).
QString SlotToRelativePath(int FromSlot, int ToSlot);
