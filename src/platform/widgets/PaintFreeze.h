#pragma once
// Painting of a window or control turned off for a while.
//
// Every holder counts: the widget paints again only when the last holder has
// let go, in whatever order the holders let go, and then it is repainted whole.
// A holder never puts back a state it saw when it began (another holder may
// have let go meanwhile), so no freeze outlives the holders that took it.
#include <QPointer>
#include <QWidget>

// Takes one hold on w's painting (w may be null).
void FreezePainting(QWidget *w);
// Lets go of one hold taken by FreezePainting; nothing when none is held.
void ThawPainting(QWidget *w);
// How many holds w's painting has.
int PaintFreezes(const QWidget *w);

// Holds w's painting for its lifetime, given back on every way out.
class TPaintFreeze {
public:
    explicit TPaintFreeze(QWidget *w) : FWidget(w) { FreezePainting(w); }
    ~TPaintFreeze() { ThawPainting(FWidget); }
    TPaintFreeze(const TPaintFreeze &) = delete;
    TPaintFreeze &operator=(const TPaintFreeze &) = delete;

private:
    QPointer<QWidget> FWidget;
};
