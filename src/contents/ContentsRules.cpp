/*
 * Works out icons, captions, sizes, window places and drop permission for the knowledge-tree
 * window from the arguments alone, keeping no state, so the functions can be called in any order.
 * AcceptsDrop also asks the database passed to it about the tree, and ElementWindowsBesideTree
 * hands its result back through the caller's rectangles.
 */
#include "contents/ContentsRules.h"

#include "database/Database.h"
#include "platform/Rounding.h"

#include <QFontInfo>
#include <cmath>

uint8_t NodeIconFor(TElementType type, TElementStatus status)
{
    // Answered before the table lookup, because a deleted element shows this icon whatever its
    // type.
    if (status == esDeleted)
        return 16;
    static constexpr uint8_t table[5][3] = {
        {155, 86, 153}, // topic
        {154, 34, 152}, // item
        {151, 151, 151}, // task
        {154, 154, 154}, // template
        {210, 211, 210}, // concept
    };
    // A type or status beyond the table borrows the topic row or the pending column, so the lookup
    // stays within its bounds.
    const int t = type <= etConcept ? int(type) : int(etTopic);
    const int s = status <= esDismissed ? int(status) : int(esPending);
    return table[t][s];
}

QString NodeCaption(const QString &title, int descendants)
{
    return descendants > 0 ? title + QStringLiteral(" (") + QString::number(descendants) + QLatin1Char(')') : title;
}

int NodeHeight(const QFont &font)
{
    // pixelSize() is -1 for a font set in points; QFontInfo then supplies the size in pixels.
    const int height = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // 13 pixels give 19.5 and so 20; 15 give 22.5 and so 22.
    return int(Round(std::abs(height) * 1.5));
}

QString ElementInfoText(int element, const THElement &node)
{
    const QString nl = QStringLiteral("\r\n");
    return QStringLiteral("Element no ") + QString::number(element) + nl + QStringLiteral("Descendants ")
           + QString::number(node.Total) + nl + QStringLiteral("Children ") + QString::number(node.Children) + nl
           + QStringLiteral("Parent ") + QString::number(node.Parent) + nl + QStringLiteral("First child ")
           + QString::number(node.FirstChild) + nl + QStringLiteral("Last child ") + QString::number(node.LastChild)
           + nl + QStringLiteral("Previous sibling ") + QString::number(node.PrevSibling) + nl
           + QStringLiteral("Next sibling ") + QString::number(node.NextSibling) + nl;
}

bool AcceptsDrop(TDatabase &db, int dragged, int target, TDropMode mode)
{
    if (target == 0 || target == dragged)
        return false;
    if (target == 1 && mode != dmOnNode)
        return false;
    // The target comes first: the question is whether it lies in the dragged branch, which would
    // otherwise end up below itself.
    return !db.IsDescendant(target, dragged);
}

bool StartsAutoScroll(int y, int h)
{
    // With h = 300 this holds for y up to 9 and from 291, a wider band inside the tree than the
    // zones of AutoScrollZone: y = 7 starts scrolling but lies in no zone.
    return y < 10 || y > h - 10;
}

TScrollZone AutoScrollZone(int y, int h)
{
    // Both zones reach past the client area: with h = 300 the upper is -14 to 4 and the lower 296
    // to 314.
    if (y >= -14 && y <= 4)
        return szUpper;
    if (y > h - 5 && y < h + 15)
        return szLower;
    return szNone;
}

TSplitGeometry SplitWithContentsGeometry(const QRect &workArea)
{
    const int W = workArea.width(), H = workArea.height();
    // A work area 1920 wide gives (1920 - 3) / 2 = 958, so the second window starts at 958 from
    // its left.
    const int half = (W - 3) / 2;
    const QPoint origin = workArea.topLeft();
    return {QRect(origin, QSize(half, H - 3)), QRect(origin + QPoint(half, 0), QSize(half, H - 3))};
}

QRect SecondContentsBeside(const QRect &mainWindow, const QRect &workArea)
{
    // left() + width() is the first column past the window; QRect::right() would be one less and
    // make the two overlap.
    const int left = mainWindow.left() + mainWindow.width();
    return QRect(left, mainWindow.top(), workArea.left() + workArea.width() - left, mainWindow.height());
}

bool ElementWindowsBesideTree(const QRect &tree, bool treeShown, bool secondTree, const QRect &workArea,
                              QRect *element, QRect *data)
{
    if (secondTree || !treeShown || !element)
        return false;
    const int edge = tree.left() + tree.width();
    // With the edge at 400, a left side from 311 to 489 sticks and 490 does not. Only the element
    // window is measured; the data window follows it from wherever it is.
    if (std::abs(element->left() - edge) >= TreeStickDistance)
        return false;
    const int width = workArea.left() + workArea.width() - edge;
    const QRect placedElement(edge, element->top(), width, element->height());
    const QRect placedData = data ? QRect(edge, data->top(), width, data->height()) : QRect();
    if (placedElement == *element && (!data || placedData == *data))
        return false;
    *element = placedElement;
    if (data)
        *data = placedData;
    return true;
}

bool IsElementText(const QString &text)
{
    return text.startsWith(QLatin1String("Begin Element #"));
}

QString ElementLinkText(int element)
{
    return QStringLiteral("QuorvalenElementNo=(") + QString::number(element) + QLatin1Char(')');
}
