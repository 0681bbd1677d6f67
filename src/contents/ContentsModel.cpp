/*
 * Exposes a tree of contents nodes to Qt views as a one-column item model. Parents own their
 * children through unique pointers, and an index carries a raw node pointer, so the tree is walked
 * without lookups. Each node also stores its Row among its siblings, which IndexOf trusts, so
 * every change to a child list must leave those numbers matching the positions. Structural edits
 * run between Qt's begin and end calls so that views stay in step. The hidden FRoot stands for the
 * invalid index, and its children are the top-level rows.
 */
#include "contents/ContentsModel.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QSize>

TContentsModel::TContentsModel(QObject *parent) : QAbstractItemModel(parent)
{
    FRoot.Data.Restored = true;
}

TContentsModel::~TContentsModel() = default;

TContentsNode *TContentsModel::NodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TContentsNode *>(index.internalPointer()) : nullptr;
}

// The root maps to the invalid index, so callers can pass any parent, FRoot included, straight to
// beginInsertRows or beginRemoveRows.
QModelIndex TContentsModel::IndexOf(const TContentsNode *node) const
{
    if (!node || node == &FRoot)
        return {};
    return createIndex(node->Row, 0, const_cast<TContentsNode *>(node));
}

TContentsNode *TContentsModel::FirstNode()
{
    return FRoot.Children.empty() ? nullptr : FRoot.Children.front().get();
}

// Rows before from are left alone because an insertion or removal shifts only the siblings at or
// after it.
void TContentsModel::renumber(TContentsNode *parent, int from)
{
    for (int i = from; i < int(parent->Children.size()); ++i)
        parent->Children[size_t(i)]->Row = i;
}

TContentsNode *TContentsModel::AddChild(TContentsNode *parent, const TNodeData &data)
{
    const int row = int(parent->Children.size());
    // Qt wants the range announced before the list changes, with first and last inclusive; one new
    // row gives the same number twice.
    beginInsertRows(IndexOf(parent), row, row);
    auto node = std::make_unique<TContentsNode>();
    node->Data = data;
    node->Parent = parent;
    node->Row = row;
    // Taken before the move below, which leaves node empty. The tree keeps ownership of the
    // returned pointer.
    TContentsNode *added = node.get();
    parent->Children.push_back(std::move(node));
    endInsertRows();
    return added;
}

// The sibling must have a parent, so FRoot cannot be passed.
TContentsNode *TContentsModel::InsertBefore(TContentsNode *sibling, const TNodeData &data)
{
    TContentsNode *parent = sibling->Parent;
    const int row = sibling->Row;
    beginInsertRows(IndexOf(parent), row, row);
    auto node = std::make_unique<TContentsNode>();
    node->Data = data;
    node->Parent = parent;
    TContentsNode *added = node.get();
    parent->Children.insert(parent->Children.begin() + row, std::move(node));
    // Also gives the new node its own Row, which was not set above. Inserting at row 1 of three
    // children numbers positions 1, 2 and 3.
    renumber(parent, row);
    endInsertRows();
    return added;
}

// Announces the whole batch as one insertion rather than one per node.
void TContentsModel::AddChildren(TContentsNode *parent, const std::vector<TNodeData> &data)
{
    if (data.empty())
        return;
    const int first = int(parent->Children.size());
    // The last row is inclusive: adding 2 nodes to 3 existing children announces rows 3 to 4. An
    // empty batch would give an inverted range, hence the early return.
    beginInsertRows(IndexOf(parent), first, first + int(data.size()) - 1);
    parent->Children.reserve(parent->Children.size() + data.size());
    for (const TNodeData &d : data) {
        auto node = std::make_unique<TContentsNode>();
        node->Data = d;
        node->Parent = parent;
        node->Row = int(parent->Children.size());
        parent->Children.push_back(std::move(node));
    }
    endInsertRows();
}

// Passing FRoot empties the whole tree. Clearing the list destroys the subtrees too, so pointers
// to any descendant dangle afterwards.
void TContentsModel::DeleteChildren(TContentsNode *node)
{
    if (node->Children.empty())
        return;
    beginRemoveRows(IndexOf(node), 0, int(node->Children.size()) - 1);
    node->Children.clear();
    endRemoveRows();
}

void TContentsModel::DeleteNode(TContentsNode *node)
{
    TContentsNode *parent = node->Parent;
    // Parent and row are read first because the erase destroys the node along with its subtree.
    const int row = node->Row;
    beginRemoveRows(IndexOf(parent), row, row);
    parent->Children.erase(parent->Children.begin() + row);
    renumber(parent, row);
    endRemoveRows();
}

void TContentsModel::NodeChanged(TContentsNode *node)
{
    const QModelIndex index = IndexOf(node);
    if (index.isValid())
        emit dataChanged(index, index);
}

// Records the flag that NextVisible reads, then signals the request with the node's index. The
// signal is sent even when the flag already had that value.
void TContentsModel::SetExpanded(TContentsNode *node, bool expanded)
{
    if (!node || node == &FRoot)
        return;
    node->Expanded = expanded;
    emit ExpansionRequested(IndexOf(node), expanded);
}

// Steps through the tree in display order, from top to bottom; null starts at the first node, and
// null comes back after the last.
TContentsNode *TContentsModel::NextVisible(TContentsNode *node)
{
    if (!node)
        return FirstNode();
    if (node->Expanded && !node->Children.empty())
        return node->Children.front().get();
    // With no open children, climb until an ancestor-or-self has a following sibling. For Row 2 of
    // three children, 2 + 1 is not below 3, so the search moves on to the parent.
    for (TContentsNode *n = node; n && n != &FRoot; n = n->Parent) {
        if (n->Row + 1 < int(n->Parent->Children.size()))
            return n->Parent->Children[size_t(n->Row) + 1].get();
    }
    return nullptr;
}

int TContentsModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 carries children, as is usual for Qt tree models.
    if (parent.column() > 0)
        return 0;
    const TContentsNode *node = parent.isValid() ? NodeOf(parent) : &FRoot;
    return int(node->Children.size());
}

QModelIndex TContentsModel::index(int row, int column, const QModelIndex &parent) const
{
    const TContentsNode *node = parent.isValid() ? NodeOf(parent) : &FRoot;
    if (column != 0 || row < 0 || row >= int(node->Children.size()))
        return {};
    return createIndex(row, 0, node->Children[size_t(row)].get());
}

QModelIndex TContentsModel::parent(const QModelIndex &child) const
{
    const TContentsNode *node = NodeOf(child);
    // Top-level nodes report an invalid parent, which keeps FRoot out of the views' sight.
    if (!node || node->Parent == &FRoot || !node->Parent)
        return {};
    return IndexOf(node->Parent);
}

QVariant TContentsModel::data(const QModelIndex &index, int role) const
{
    const TContentsNode *node = NodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->Data.Caption;
    case Qt::DecorationRole:
        return node->IsPlaceholder() ? QVariant() : QVariant(ContentsIcon(node->Data.Icon));
    case Qt::SizeHintRole:
        // A Height of zero or less means no hint, leaving the size to the view. The width of -1
        // stays unset.
        return node->Height > 0 ? QVariant(QSize(-1, node->Height)) : QVariant();
    case Qt::UserRole:
        return node->Data.ElementNo;
    default:
        return {};
    }
}

bool TContentsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TContentsNode *node = NodeOf(index);
    if (!node || role != Qt::EditRole)
        return false;
    node->Data.Caption = value.toString();
    emit dataChanged(index, index);
    // Raised only for edits arriving through setData; NodeChanged emits dataChanged alone, so code
    // that alters a node itself does not trigger it.
    emit CaptionEdited(node);
    return true;
}

Qt::ItemFlags TContentsModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the root, so this permits drops at the top level.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
           | Qt::ItemIsDropEnabled;
}

QStringList TContentsModel::mimeTypes() const
{
    return {QLatin1String(ContentsMimeType)};
}

QMimeData *TContentsModel::mimeData(const QModelIndexList &indexes) const
{
    auto *data = new QMimeData;
    const TContentsNode *node = indexes.isEmpty() ? nullptr : NodeOf(indexes.front());
    // Only the first index is carried, as the decimal text of its ElementNo: 42 travels as "42".
    // An empty list yields "0".
    data->setData(QLatin1String(ContentsMimeType), QByteArray::number(node ? node->Data.ElementNo : 0));
    return data;
}

// Draws each icon once and keeps it in a static cache keyed by number. Unlisted numbers share the
// grey default look but get separate entries.
QIcon ContentsIcon(int icon)
{
    // The shared picture list: a small sign per icon number, coloured by the
    // element's kind and status.
    static QHash<int, QIcon> icons;
    if (auto it = icons.constFind(icon); it != icons.constEnd())
        return *it;
    QColor fill;
    bool round = false;
    switch (icon) {
    case 155: fill = QColor(0x3a, 0x7b, 0xd5); break;              // pending topic
    case 86: fill = QColor(0x2a, 0x5d, 0xa8); round = false; break; // memorized topic
    case 153: fill = QColor(0x9e, 0xb4, 0xd3); break;              // dismissed topic
    case 154: fill = QColor(0xe0, 0x8a, 0x1e); round = true; break; // pending item, template
    case 34: fill = QColor(0xd9, 0x53, 0x1e); round = true; break;  // memorized item
    case 152: fill = QColor(0xe8, 0xc3, 0x9a); round = true; break; // dismissed item
    case 151: fill = QColor(0x3b, 0x9c, 0x4a); break;              // task
    case 210: fill = QColor(0x8e, 0x44, 0xad); round = true; break; // concept
    case 211: fill = QColor(0x6c, 0x2c, 0x8a); round = true; break;
    case 16: fill = QColor(0x99, 0x99, 0x99); break;               // deleted
    default: fill = QColor(0x77, 0x77, 0x77); break;
    }
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(fill.darker(140));
    painter.setBrush(fill);
    if (round)
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    else
        painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    // The white cross goes over the finished shape, so it must be drawn last.
    if (icon == 16) {
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawLine(QPointF(5, 5), QPointF(11, 11));
        painter.drawLine(QPointF(11, 5), QPointF(5, 11));
    }
    // Painting has to finish before the pixmap is handed to QIcon, since the painter is still
    // active on it until then.
    painter.end();
    return icons[icon] = QIcon(pixmap);
}
