/*
 * Checks the knowledge tree as it stands on disk against itself and against counts the open
 * database keeps in memory. Each check loads the records afresh through ReadTreeFile, so it sees
 * only what has reached the file, not changes still held back. Links are element numbers from 1,
 * with 0 for none, so element e is nodes[e - 1].
 */
#include "database/TreeInvariants.h"

#include "core/files/Files.h"
#include "database/Database.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

QVector<THElement> ReadTreeFile(TDatabase &db)
{
    QFile f(ResolvePathCase(db.DatabasePath() + QStringLiteral("/info/contents.dat")));
    QVector<THElement> nodes;
    // A file that can't be opened gives no nodes, which ExpectSoundTree reports as a missing root
    // and TreeText returns as empty text.
    if (!f.open(QIODevice::ReadOnly))
        return nodes;
    const QByteArray bytes = f.readAll();
    // A last record cut short is left out: two records and a few bytes give two nodes.
    for (qsizetype at = 0; at + HElementRecordSize <= bytes.size(); at += HElementRecordSize) {
        THElement node;
        node.Read(bytes.mid(at, HElementRecordSize));
        nodes.append(node);
    }
    return nodes;
}

void ExpectSoundTree(TDatabase &db)
{
    const QVector<THElement> nodes = ReadTreeFile(db);
    const int count = int(nodes.size());
    ASSERT_GE(count, 1) << "a tree without its root";
    const THElement &root = nodes[0];
    EXPECT_FALSE(root.Deleted) << "the root is unlinked";
    EXPECT_EQ(root.Parent, 0) << "the root has a parent";
    EXPECT_EQ(root.PrevSibling, 0);
    EXPECT_EQ(root.NextSibling, 0);
    // Indexed by element number, so slot 0 stays unused.
    QVector<int> inChains(count + 1, 0);
    int live = 0;
    for (int p = 1; p <= count; ++p) {
        const THElement &parent = nodes[p - 1];
        if (parent.Deleted)
            continue;
        ++live;
        int chain = 0, previous = 0, total = 0;
        int c = parent.FirstChild;
        // A chain without repeats has at most count nodes; one that loops stops at count + 1 and
        // fails the assertion below.
        while (c != 0 && chain <= count) {
            // Must end the function, since the next line indexes with c.
            ASSERT_TRUE(c >= 1 && c <= count) << "node " << p << " links to " << c << " beyond the file";
            const THElement &child = nodes[c - 1];
            EXPECT_FALSE(child.Deleted) << "unlinked node " << c << " in the chain of " << p;
            EXPECT_EQ(child.Parent, p) << "node " << c << " in the chain of " << p;
            EXPECT_EQ(child.PrevSibling, previous) << "previous sibling of " << c;
            ++inChains[c];
            ++chain;
            // For 1(2(4,5),3), node 2 gives 2 + 1 and node 3 gives 0 + 1, so the root's Total is
            // 4.
            total += child.Total + 1;
            previous = c;
            c = child.NextSibling;
        }
        ASSERT_LE(chain, count) << "the chain of " << p << " goes round";
        // With no children, previous, chain and total are still 0, and the node's fields must be
        // too.
        EXPECT_EQ(parent.LastChild, previous) << "last child of " << p;
        EXPECT_EQ(parent.Children, chain) << "children of " << p;
        EXPECT_EQ(parent.Total, total) << "descendants of " << p;
    }
    for (int e = 2; e <= count; ++e) {
        if (nodes[e - 1].Deleted) {
            EXPECT_EQ(inChains[e], 0) << "unlinked node " << e << " stands in a chain";
        } else {
            EXPECT_EQ(inChains[e], 1) << "live node " << e << " stands in " << inChains[e] << " chains";
        }
    }
    EXPECT_EQ(root.Total, live - 1) << "the root's descendants against the live nodes";
    EXPECT_EQ(db.DataRecord.Total, live) << "the header's Total against the live nodes";
}

void ExpectPriorityQueueOfLiveElements(TDatabase &db)
{
    ASSERT_NE(db.PQueue, nullptr);
    const QVector<THElement> nodes = ReadTreeFile(db);
    QSet<int> queued;
    for (int i = 1; i <= db.PQueue->Size; ++i)
        queued.insert(db.PQueue->GetItem(i));
    for (int e = 1; e <= nodes.size(); ++e)
        EXPECT_EQ(queued.contains(e), !nodes[e - 1].Deleted) << "element " << e << " in the priority queue";
    // The set drops repeats, so a repeated element makes Size the larger.
    EXPECT_EQ(db.PQueue->Size, queued.size()) << "the priority queue holds an element twice";
    // Catches numbers outside the file, which the loop over nodes never asks about.
    for (int e : queued)
        EXPECT_TRUE(e >= 1 && e <= nodes.size()) << "the priority queue holds " << e;
}

namespace {

void appendBranch(const QVector<THElement> &nodes, int e, QString &text, int depth)
{
    text += QString::number(e);
    const THElement &node = nodes[e - 1];
    // The depth limit ends the recursion when child links lead back to an ancestor.
    if (node.FirstChild == 0 || depth > nodes.size())
        return;
    text += u'(';
    int steps = 0;
    // The step limit does the same for siblings in a ring.
    for (int c = node.FirstChild; c != 0 && c <= nodes.size() && steps <= nodes.size(); c = nodes[c - 1].NextSibling) {
        if (steps++)
            text += u',';
        appendBranch(nodes, c, text, depth + 1);
    }
    text += u')';
}

} // namespace

QString TreeText(TDatabase &db)
{
    const QVector<THElement> nodes = ReadTreeFile(db);
    QString text;
    if (!nodes.isEmpty())
        appendBranch(nodes, 1, text, 0);
    return text;
}
