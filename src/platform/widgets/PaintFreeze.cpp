/*
 * The hold count lives in a dynamic property of the widget itself, so independent holders share
 * it.
 */
#include "platform/widgets/PaintFreeze.h"

namespace {

constexpr const char *FreezeCount = "qvPaintFreezes";

} // namespace

int PaintFreezes(const QWidget *w)
{
    return w ? w->property(FreezeCount).toInt() : 0;
}

void FreezePainting(QWidget *w)
{
    if (!w)
        return;
    const int held = PaintFreezes(w);
    w->setProperty(FreezeCount, held + 1);
    if (held == 0)
        w->setUpdatesEnabled(false);
}

void ThawPainting(QWidget *w)
{
    const int held = PaintFreezes(w);
    if (held <= 0)
        return;
    // An invalid QVariant removes the property; going from 2 holds to 1 stores 1 and leaves
    // updates off.
    w->setProperty(FreezeCount, held - 1 > 0 ? QVariant(held - 1) : QVariant());
    if (held == 1) {
        w->setUpdatesEnabled(true);
        w->update();
    }
}
