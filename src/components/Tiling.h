#pragma once
// The grid that tiling arranges components in.
#include <cstdint>

// Lets the user choose the columns and rows of the grid for Count components
// in the tile dialog, which proposes the smallest grid; Cols and Rows come
// back as chosen (1 x 1 for one component, without asking). False when the
// user cancels.
bool AskTileArrangement(int Count, uint16_t &Cols, uint16_t &Rows);
