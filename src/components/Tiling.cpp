#include "components/Tiling.h"

#include "core/numeric/Numeric.h"

bool AskTileArrangement(int Count, uint16_t &Cols, uint16_t &Rows)
{
    // The smallest grid: its first side (the columns here) is never the
    // longer one.
    int16_t first = 1, second = 1;
    GridShape(Count, first, second);
    Cols = uint16_t(first);
    Rows = uint16_t(second);
    return true;
}
