/*
 * Computes rectangles and positions for the components of a window from plain numbers, without
 * touching widgets. The central part makes components fill free space: FitComponentSizes calls
 * GrowComponent for one rectangle and direction at a time, and that asks FreeDistance how far each
 * other rectangle lets it go. The list is changed in place, so each growth limits the later ones
 * and the order of calls shapes the result. The remaining functions are independent of each other
 * and keep no state.
 */
#include "elementwindow/editing/LayoutRules.h"

#include <algorithm>

// An image 385 wide in a window of 810 gives 400 / 800 = 0.5. The result stays within 0.05..0.92,
// and a window of 10 pixels or less gets the upper limit, which avoids dividing by zero.
double ImageFraction(int ImageWidth, int WindowWidth)
{
    if (WindowWidth - 10 <= 0)
        return 0.92;
    const double f = double(ImageWidth + 15) / double(WindowWidth - 10);
    return std::clamp(f, 0.05, 0.92);
}

// The size is the plain difference of the corners, without the extra pixel that QRect's two-point
// constructor counts: 30, 5 and 10, 25 give a 20 by 20 rectangle at 10, 5.
QRect OrderedRect(int X1, int Y1, int X2, int Y2)
{
    const int left = std::min(X1, X2), top = std::min(Y1, Y2);
    return QRect(left, top, std::max(X1, X2) - left, std::max(Y1, Y2) - top);
}

QRect ShadowRect(const QRect &component, int scrollX, int scrollY)
{
    return QRect(component.x() - scrollX + ShadowOffset, component.y() - scrollY + ShadowOffset, component.width(),
                 component.height());
}

namespace {

// The free distance from A to B in the direction, D when B does not lie on
// that side across A.
int FreeDistance(const QRect &A, const QRect &B, TGrowDirection Dir, int D)
{
    const int ax = A.x(), ay = A.y(), aw = A.width(), ah = A.height();
    const int bx = B.x(), by = B.y(), bw = B.width(), bh = B.height();
    switch (Dir) {
    case growLeft:
    case growRight:
        if (!(by + bh >= ay && by < ay + ah))
            return D;
        // This may exceed D, which does no harm because GrowComponent takes the minimum. Zero or
        // less means that B touches or overlaps A.
        if (Dir == growLeft)
            return bx < ax ? ax - (bx + bw) : D;
        return ax < bx && bx < ax + aw + D ? bx - (ax + aw) : D;
    case growUp:
    case growDown:
        if (!(bx + bw >= ax && bx < ax + aw))
            return D;
        if (Dir == growUp)
            return by < ay && ay < by + bh + D ? ay - (by + bh) : D;
        return ay < by && by < ay + ah + D ? by - (ay + ah) : D;
    }
    return D;
}

} // namespace

// Returns false and leaves the list unchanged if there is no room. Wish is the most it may take,
// before FitGap is subtracted.
bool GrowComponent(QList<QRect> &Rects, int A, TGrowDirection Dir, int Wish, int AreaW, int AreaH)
{
    if (A < 0 || A >= Rects.size())
        return false;
    QRect &a = Rects[A];
    int G = Wish;
    for (int b = 0; b < Rects.size(); ++b) {
        if (b == A)
            continue;
        // G is passed on as the reach, so it shrinks to the nearest obstacle whatever the order of
        // the list.
        const int D = FreeDistance(a, Rects[b], Dir, G);
        G = std::min(G, D);
        if (D <= 0)
            return false;
    }
    switch (Dir) {
    case growLeft:
        G = std::min(G, a.x());
        break;
    case growRight:
        G = std::min(G, AreaW - (a.x() + a.width()));
        break;
    case growUp:
        G = std::min(G, a.y());
        break;
    case growDown:
        G = std::min(G, AreaH - (a.y() + a.height()));
        break;
    }
    // FitGap stays free before the obstacle or the area's edge, so growth needs more room than
    // that.
    if (G <= FitGap)
        return false;
    const int by = G - FitGap;
    switch (Dir) {
    case growLeft:
        // Growing left or up moves the origin as well, which keeps the opposite edge in place.
        a.setRect(a.x() - by, a.y(), a.width() + by, a.height());
        break;
    case growRight:
        a.setWidth(a.width() + by);
        break;
    case growUp:
        a.setRect(a.x(), a.y() - by, a.width(), a.height() + by);
        break;
    case growDown:
        a.setHeight(a.height() + by);
        break;
    }
    return true;
}

void FitComponentSizes(QList<QRect> &Rects, int C, int AreaW, int AreaH)
{
    if (C < 0 || C >= Rects.size())
        return;
    // Which side of C a rectangle lies on is judged from the starting positions, while
    // GrowComponent measures against the rectangles already grown.
    const QList<QRect> start = Rects;
    const QRect c = start[C];
    for (int i = 0; i < start.size(); ++i) {
        if (i == C)
            continue;
        const QRect a = start[i];
        if (a.x() < c.x() && a.x() + a.width() < c.x())
            GrowComponent(Rects, i, growRight, c.x() - (a.x() + a.width()), AreaW, AreaH);
        if (c.x() < a.x() && c.x() + c.width() < a.x())
            GrowComponent(Rects, i, growLeft, a.x() - (c.x() + c.width()), AreaW, AreaH);
        if (a.y() < c.y() && a.y() + a.height() < c.y())
            GrowComponent(Rects, i, growDown, c.y() - (a.y() + a.height()), AreaW, AreaH);
        if (c.y() < a.y() && c.y() + c.height() < a.y())
            GrowComponent(Rects, i, growUp, a.y() - (c.y() + c.height()), AreaW, AreaH);
    }
    // No gap inside the area can be this long, so only neighbours and edges limit the second pass.
    // Here C grows too, and earlier entries take shared space first.
    const int wish = AreaW + AreaH;
    for (int i = 0; i < Rects.size(); ++i)
        for (const TGrowDirection d : {growLeft, growRight, growUp, growDown})
            GrowComponent(Rects, i, d, wish, AreaW, AreaH);
}

// Moves by one pixel. The limits in all four directions test the top left corner, not the far
// edges.
bool NudgeRect(QRect &frame, TGrowDirection Dir, int ClientW, int ClientH)
{
    switch (Dir) {
    case growUp:
        if (frame.top() <= 0)
            return false;
        frame.translate(0, -1);
        return true;
    case growLeft:
        if (frame.left() <= 0)
            return false;
        frame.translate(-1, 0);
        return true;
    case growDown:
        if (frame.top() >= ClientH)
            return false;
        frame.translate(0, 1);
        return true;
    case growRight:
        if (frame.left() >= ClientW)
            return false;
        frame.translate(1, 0);
        return true;
    }
    return false;
}

// Numbers run from 1 to Count and wrap round: with Count 5, a step on from 5 gives 1 and a step
// back from 1 gives 5.
int NextComponentNo(int CompNo, int Dir, int Count)
{
    const int n = CompNo + Dir;
    if (n > Count)
        return 1;
    if (n < 1)
        return Count;
    return n;
}

TClassicLayout ClassicLayout(int W, int H, bool DoSound, bool DoImages)
{
    // With H = 330 and no sound, a is 150: the answer starts at 170 and ends at 320. With images
    // and W = 630, w is 400 and the image spans 420 to 620.
    const int a = (H - 30) / (DoSound ? 3 : 2);
    const int w = DoImages ? ((W - 30) / 3) * 2 : W - 20;
    TClassicLayout l;
    l.Question = QRect(10, 10, w, a);
    l.Answer = QRect(10, a + 20, w, a);
    if (DoSound)
        l.Sound = QRect(10, 2 * a + 30, w, a);
    if (DoImages)
        l.Image = QRect(w + 20, 10, (W - 30) / 3, H - 20);
    return l;
}

QList<QRect> MCTLayout(int W, int H, int AnswerNo)
{
    QList<QRect> rects;
    // A count of -1 would make the divisor below zero.
    if (AnswerNo < 0)
        return rects;
    // With H = 330 and four answers h is 60, so the rows are 50 high and start at 10, 70, 130, 190
    // and 250. Entry 0 is the row above the answers, and answer a is entry a.
    const int h = (H - 30) / (AnswerNo + 1);
    rects << QRect(10, 10, W - 20, h - 10);
    for (int a = 1; a <= AnswerNo; ++a)
        rects << QRect(10, h * a + 10, W - 20, h - 10);
    return rects;
}
