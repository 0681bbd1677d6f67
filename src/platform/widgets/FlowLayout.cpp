#include "platform/widgets/FlowLayout.h"

#include <QWidget>
#include <algorithm>

namespace {

bool stretches(const QLayoutItem *item)
{
    return item->expandingDirections() & Qt::Horizontal;
}

// The width an item asks for in its row: a stretching item only its least.
int wantedWidth(const QLayoutItem *item)
{
    return stretches(item) ? item->minimumSize().width() : item->sizeHint().width();
}

} // namespace

TFlowLayout::TFlowLayout(QWidget *parent, int spacing) : QLayout(parent)
{
    setSpacing(spacing);
}

TFlowLayout::~TFlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem *item)
{
    FItems << item;
}

int TFlowLayout::count() const
{
    return int(FItems.size());
}

QLayoutItem *TFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < FItems.size() ? FItems[index] : nullptr;
}

QLayoutItem *TFlowLayout::takeAt(int index)
{
    return index >= 0 && index < FItems.size() ? FItems.takeAt(index) : nullptr;
}

Qt::Orientations TFlowLayout::expandingDirections() const
{
    return {};
}

bool TFlowLayout::hasHeightForWidth() const
{
    return true;
}

int TFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize TFlowLayout::minimumSize() const
{
    // The widest item alone in a row.
    QSize size;
    for (QLayoutItem *item : FItems)
        if (!item->isEmpty() && !item->spacerItem())
            size = size.expandedTo(QSize(wantedWidth(item), item->sizeHint().height()));
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowLayout::sizeHint() const
{
    // All in one row.
    int width = 0, height = 0, shown = 0;
    for (QLayoutItem *item : FItems) {
        if (item->isEmpty() || item->spacerItem())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    return QSize(width + std::max(0, shown - 1) * spacing() + m.left() + m.right(), height + m.top() + m.bottom());
}

void TFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const int used = arrange(rect, true);
    // Not every layout above asks for the height at a width (a main window's
    // does not): the bar asks for the height of its rows at its width as its
    // least height, so that its window makes room for them instead of
    // squeezing the rows into one.
    if (QWidget *bar = parentWidget(); bar && bar->layout() == this && bar->minimumHeight() != used)
        bar->setMinimumHeight(used);
}

int TFlowLayout::RowCount(int width) const
{
    int rows = 0;
    arrange(QRect(0, 0, width, 0), false, &rows);
    return rows;
}


int TFlowLayout::arrange(const QRect &rect, bool place, int *rows) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const int gap = spacing();
    // The items row by row, so that each row can be centred vertically and
    // its stretching items can share what is left of it.
    QList<QList<QLayoutItem *>> lines(1);
    int x = 0;
    for (QLayoutItem *item : FItems) {
        if (item->isEmpty() || item->spacerItem())
            continue;
        const int width = wantedWidth(item);
        if (!lines.last().isEmpty() && x + gap + width > area.width()) {
            lines.append(QList<QLayoutItem *>());
            x = 0;
        }
        x += (lines.last().isEmpty() ? 0 : gap) + width;
        lines.last() << item;
    }
    if (lines.last().isEmpty())
        lines.removeLast();
    int y = area.y();
    int used = 0;
    for (const QList<QLayoutItem *> &line : lines) {
        int height = 0, width = 0, stretching = 0;
        for (const QLayoutItem *item : line) {
            height = std::max(height, item->sizeHint().height());
            width += wantedWidth(item);
            stretching += stretches(item) ? 1 : 0;
        }
        width += gap * int(line.size() - 1);
        if (place) {
            int spare = std::max(0, area.width() - width);
            int left = area.x();
            for (QLayoutItem *item : line) {
                int w = wantedWidth(item);
                if (stretches(item)) {
                    const int share = spare / stretching--;
                    w += share;
                    spare -= share;
                }
                // As tall as the row when the item can grow, else centred.
                const int h = std::min(height, item->maximumSize().height());
                item->setGeometry(QRect(left, y + (height - h) / 2, w, h));
                left += w + gap;
            }
        }
        y += height + gap;
        used += height + (used > 0 ? gap : 0);
    }
    if (rows)
        *rows = int(lines.size());
    return used + m.top() + m.bottom();
}
