/*
 * Gives each test a newly created collection and a contents window over it, leaving it to the test
 * to build the tree. Tests put elements straight into the database with Add or Chain, then have
 * the window build or refresh its nodes and look at them through Node and Captions. Whatever the
 * window hands to OnPost is collected in Posts.
 */
#pragma once
// The knowledge-tree window on an open test collection, with helpers that
// build branches and read the outline.
#include "contents/Contents.h"
#include "core/numeric/Queue.h"
#include "database/CollectionFixture.h"

#include <QItemSelectionModel>
#include <memory>

class ContentsFixture : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        Window = std::make_unique<TContents>();
        // The handler keeps this and appends to Posts, so the window has to go first; TearDown
        // resets it while Posts still exists.
        Window->OnPost = [this](QObject *, int number, qintptr wParam, qintptr lParam) {
            Posts.append({number, wParam, lParam});
        };
    }
    void TearDown() override { Window.reset(); }

    int Add(int parent, const QString &title, TElementType type = etTopic)
    {
        const int e = Db->AddNewElement(-1, parent, dmOnNode, type);
        Db->SetTitle(e, title);
        return e;
    }
    // A chain of depth elements under parent; the deepest one.
    int Chain(int parent, int depth)
    {
        for (int i = 1; i <= depth; ++i)
            parent = Add(parent, QStringLiteral("Level %1").arg(i));
        return parent;
    }
    TContentsNode *Node(int element) { return Window->FindElementNode(element); }
    QStringList Captions(TContentsNode *node)
    {
        QStringList captions;
        for (const auto &child : node->Children)
            captions << child->Data.Caption;
        return captions;
    }
    QList<int> Children(int element)
    {
        TQueue q(QString(), InMemory);
        Db->GetChildren(element, q);
        QList<int> list;
        // Queue positions run from 1 to Size, not from 0.
        for (int i = 1; i <= q.Size; ++i)
            list << q.GetItem(i);
        return list;
    }
    // Replaces the whole selection. The node of each element must already have been built, or Node
    // has nothing to find.
    void Select(const QList<int> &elements)
    {
        Window->Selection()->clearSelection();
        for (int e : elements)
            Window->Selection()->select(Window->Model()->IndexOf(Node(e)), QItemSelectionModel::Select);
    }

    struct Post {
        int number;
        qintptr wParam, lParam;
    };
    QList<Post> Posts;
    std::unique_ptr<TContents> Window;
};
