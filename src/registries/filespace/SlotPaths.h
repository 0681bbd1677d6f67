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

// For arranging a large branch in folder topics: the smallest number of
// folder levels L >= 1 with Round(PerFolder^L) >= Count, when each folder
// takes PerFolder children (at most 31 levels).
int SlotFolderLevels(int Count, int PerFolder);
// The folders per folder for Count elements in Levels levels: 0 for one
// level; otherwise the first i from Round((Count / PerFolder)^(1 / (Levels -
// 1))) up with PerFolder * i^(Levels - 1) >= Count. A failure is reported
// ("Error computing the number of folders per folder") and gives the value
// reached.
int SlotFoldersPerFolder(int Count, int Levels, int PerFolder);
