#pragma once
// The outline of the knowledge-tree window: a tree of nodes, each with its
// TNodeData. A node whose children are not built holds one placeholder child
// (an all-zero record, element 0) when its element has children, so that the
// view draws an expand button; placeholders are real rows. The model also
// keeps each node's expansion, which the view mirrors.
#include <QAbstractItemModel>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct TNodeData {
    QString Caption;
    int32_t ElementNo = 0;
    bool Restored = false;
    uint8_t Icon = 0;
};

struct TContentsNode {
    TNodeData Data;
    TContentsNode *Parent = nullptr;
    int Row = 0;
    bool Expanded = false;
    int Height = 0;
    std::vector<std::unique_ptr<TContentsNode>> Children;

    bool IsPlaceholder() const { return Data.ElementNo == 0; }
};

// The drag-and-drop data of the tree: the dragged element.
inline constexpr const char *ContentsMimeType = "application/x-quorvalen-contents-element";

class TContentsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TContentsModel(QObject *parent = nullptr);
    ~TContentsModel() override;

    // The invisible root; its children are the top-level nodes.
    TContentsNode *Root() { return &FRoot; }
    TContentsNode *NodeOf(const QModelIndex &index) const;
    QModelIndex IndexOf(const TContentsNode *node) const;
    // The first top-level node (null when there is none).
    TContentsNode *FirstNode();

    // Adds a node after the last child (or before a sibling).
    TContentsNode *AddChild(TContentsNode *parent, const TNodeData &data);
    TContentsNode *InsertBefore(TContentsNode *sibling, const TNodeData &data);
    // Adds all the nodes in one step (the children of a build).
    void AddChildren(TContentsNode *parent, const std::vector<TNodeData> &data);
    void DeleteChildren(TContentsNode *node);
    void DeleteNode(TContentsNode *node);
    // Repaints the node after a change of its data.
    void NodeChanged(TContentsNode *node);
    // Sets the node's expansion and asks the view to follow.
    void SetExpanded(TContentsNode *node, bool expanded);
    // The next node in tree order among the visible ones (children of
    // expanded nodes), and the first; null after the last.
    TContentsNode *NextVisible(TContentsNode *node);
    // Every node of the built tree in tree order, the root's first.
    template <typename F> TContentsNode *FindInOrder(F &&match)
    {
        return walk(&FRoot, match);
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override { return 1; }
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::LinkAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::LinkAction; }

signals:
    void ExpansionRequested(const QModelIndex &index, bool expanded);
    // The in-place editor stored a new caption for the node.
    void CaptionEdited(TContentsNode *node);

private:
    template <typename F> TContentsNode *walk(TContentsNode *node, F &match)
    {
        for (const auto &child : node->Children) {
            if (match(child.get()))
                return child.get();
            if (TContentsNode *found = walk(child.get(), match))
                return found;
        }
        return nullptr;
    }
    static void renumber(TContentsNode *parent, int from);

    TContentsNode FRoot;
};

// The picture of an icon number of the knowledge tree (made once per number).
QIcon ContentsIcon(int icon);
