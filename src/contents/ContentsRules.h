#pragma once
// The rules of the knowledge-tree window that need no window: icons, captions,
// node height, the element information text, the drop check, the auto-scroll
// zones and the split geometry.
#include "database/elements/ElementEnums.h"
#include "database/elements/KnowledgeTree.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <cstdint>

class TDatabase;

// The icon number of an element of the type and status (16 for a deleted one).
uint8_t NodeIconFor(TElementType type, TElementStatus status);
// The title, followed by " (<n>)" when the element has n > 0 descendants.
QString NodeCaption(const QString &title, int descendants);
// The row height for a tree font: its height in pixels (absolute) times 1.5,
// rounded to the nearest integer with halves to even.
int NodeHeight(const QFont &font);
// What the information button shows of an element's tree node.
QString ElementInfoText(int element, const THElement &node);
// Whether a drag of dragged may be dropped on target (0: no node under the
// pointer) by mode: never on the dragged element or inside its branch, and
// next to the root only as its child.
bool AcceptsDrop(TDatabase &db, int dragged, int target, TDropMode mode);

// Auto-scrolling of the tree while the pointer is near an edge (y in the
// tree's client coordinates, h its client height).
enum TScrollZone : uint8_t { szNone, szUpper, szLower };
bool StartsAutoScroll(int y, int h);
TScrollZone AutoScrollZone(int y, int h);
inline constexpr int AutoScrollFirstInterval = 500;
inline constexpr int AutoScrollNextInterval = 80;

// The places of the two knowledge-tree windows side by side in a work area.
struct TSplitGeometry {
    QRect Main, Second;
};
TSplitGeometry SplitWithContentsGeometry(const QRect &workArea);
// The place of the second window to the right of the main one.
QRect SecondContentsBeside(const QRect &mainWindow, const QRect &workArea);

// The element window and the element data window follow the tree when it
// moves or changes its size beside them: without a second tree, with the
// tree shown and the element window there (element not null), an element
// window whose left edge lies less than 90 pixels from the tree's right edge,
// on either side, starts at that edge, and so does the element data window
// (data, when not null); both reach to the work area's right edge and keep
// their tops and heights. Frame rectangles; false when both stay as they are.
inline constexpr int TreeStickDistance = 90;
bool ElementWindowsBesideTree(const QRect &tree, bool treeShown, bool secondTree, const QRect &workArea,
                              QRect *element, QRect *data);

// The link text that a text hyperlink to an element inserts.
QString ElementLinkText(int element);
// Text that holds an element in its element-as-text form.
bool IsElementText(const QString &text);
