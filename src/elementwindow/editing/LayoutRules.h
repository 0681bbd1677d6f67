#pragma once
// The geometry of component editing that needs no window: the share of the
// window a pasted picture takes, drawn rectangles, "Fit sizes", nudges, the
// shadow of the current component, the order of components, and the
// rectangles of the classic and multiple-choice layouts.
//
// Rectangles are pixels of the component area (X, Y, W, H).
#include <QList>
#include <QRect>

// Space left between components when sizes are fitted.
inline constexpr int FitGap = 14;
// The shadow of the current component lies this far right of and below it.
inline constexpr int ShadowOffset = 7;

// The share of the window a pasted picture of the width takes:
// (width + 15) / (window width - 10), within 0.05 and 0.92.
double ImageFraction(int ImageWidth, int WindowWidth);

// The rectangle between two corners given in any order.
QRect OrderedRect(int X1, int Y1, int X2, int Y2);

// The rectangle of the shadow of a component rectangle.
QRect ShadowRect(const QRect &component, int scrollX = 0, int scrollY = 0);

enum TGrowDirection : uint8_t { growLeft, growRight, growUp, growDown };

// Grows component A (0-based in Rects) in the direction by as much of Wish
// as the other components and the area (W x H) allow, less the fit gap;
// false (and nothing changed) when 14 pixels or less are free.
bool GrowComponent(QList<QRect> &Rects, int A, TGrowDirection Dir, int Wish, int AreaW, int AreaH);

// "Fit sizes" around the current component C (0-based): every other component
// first grows towards C, then each one grows as far as it can to the left,
// right, up and down.
void FitComponentSizes(QList<QRect> &Rects, int C, int AreaW, int AreaH);

// A nudge of a frame by one pixel in the direction; false when the frame is
// at the edge (top 0 upwards, left 0 leftwards, top at the client height
// downwards, left at the client width rightwards).
bool NudgeRect(QRect &frame, TGrowDirection Dir, int ClientW, int ClientH);

// The component Dir (+1 or -1) steps from CompNo among Count, wrapping
// around (above the count 1, below 1 the count).
int NextComponentNo(int CompNo, int Dir, int Count);

// The classic layout in an area W x H: two texts (the second the answer),
// a sound below them when asked, pictures on the right when asked.
struct TClassicLayout {
    QRect Question, Answer, Sound, Image;
};
TClassicLayout ClassicLayout(int W, int H, bool DoSound, bool DoImages);

// The multiple-choice layout: the question and AnswerNo answers, one below
// the other.
QList<QRect> MCTLayout(int W, int H, int AnswerNo);
