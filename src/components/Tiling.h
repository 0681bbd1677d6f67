#pragma once
// The grid that tiling arranges components in.
#include <cstdint>

// Lets the user choose the columns and rows of the grid for Count components;
// Cols and Rows come back as chosen (1 x 1 for one component, without
// asking). False when the user cancels.
// The dialog comes with the alignment and tiling editors; until then the
// smallest grid for Count stands, as the dialog proposes it.
bool AskTileArrangement(int Count, uint16_t &Cols, uint16_t &Rows);
