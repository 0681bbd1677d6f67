#pragma once
// The rules of the component menu and of the element canvas that do not need
// a window: which items of the component menu a component's type shows and
// enables, where a background picture is drawn, and the rectangles of the
// marks painted around components.
#include "components/ComponentData.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

// One item of the component menu as a component shows it.
struct TMenuItemState {
    bool Visible = true;
    bool Enabled = true;
    bool Checked = false;
    // Empty: the item keeps its own caption.
    QString Caption;
};

// What the menu needs to know of the component besides its type.
struct TComponentMenuFacts {
    TComponentType Type = ctText;
    // An element is displayed.
    bool ElementShown = true;
    // The font registry has members.
    bool FontsExist = false;
    bool Transparent = false;
    // The stored colour is -1.
    bool DefaultColor = false;
    bool Answer = false;
    TMCT MCT = mctNone;
    // The component played on a click of this one (0: none).
    int ClickPlay = 0;
};

// The state of the item with the object name (MIReading, MICopyCutPaste,
// MIDeleteFile ...) for the component; a name the menu does not know is
// visible and enabled.
TMenuItemState ComponentMenuItem(const QString &Name, const TComponentMenuFacts &Facts);
// The object names of every item the rules decide, in the menu's order.
const QVector<QString> &ComponentMenuItemNames();
bool IsShape(TComponentType Type);

// Where a picture of PictureSize is drawn on a box of BoxSize: one rectangle
// per copy (a stretched picture is one rectangle the box's size). A picture
// without width or height can only be stretched: Style becomes bsStretch for
// bsTile and bsCenter.
QVector<QRect> BackgroundPlacements(QSize PictureSize, QSize BoxSize, TBackgroundStyle &Style);

// The rectangle a border mark (1 to 4) of a component at (X, Y, W, H) spans;
// an empty rectangle for other marks.
QRect ComponentMarkRect(int Mark, int X, int Y, int W, int H);
// The offset of a mark from its component (7, 7, 3, 7; 0 for other marks).
int ComponentMarkOffset(int Mark);
