#include "components/Tiling.h"

#include "components/editors/TileDialog.h"
#include "core/numeric/Numeric.h"
#include "core/Services.h"
#include "platform/widgets/ModalPresenter.h"

bool AskTileArrangement(int Count, uint16_t &Cols, uint16_t &Rows)
{
    if (Count <= 1) {
        Cols = Rows = 1;
        return true;
    }
    // The smallest grid: its first side (the columns here) is never the
    // longer one.
    int16_t first = 1, second = 1;
    GridShape(Count, first, second);
    TTileDlg dialog(Services().ElementWindow().DialogOwner(), Count, uint16_t(first), uint16_t(second));
    const int result = ShowModal(&dialog);
    Rows = dialog._Rows;
    Cols = dialog._Cols;
    return result == QDialog::Accepted;
}
