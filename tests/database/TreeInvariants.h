#pragma once
// The knowledge tree read straight from info/contents.dat, for the invariant
// checker and the tree tests.
#include "database/elements/KnowledgeTree.h"

#include <QString>
#include <QVector>

class TDatabase;

// Every node of the file; index 0 is element 1.
QVector<THElement> ReadTreeFile(TDatabase &db);
// Adds a test failure for every broken rule of the tree: the root is live
// with no parent or siblings; the children of every live node form one
// chain from FirstChild to LastChild, each child naming the node as its
// parent and the one before it as its previous sibling; Children counts the
// chain and Total is the sum of (child's Total + 1); every live node but the
// root stands in exactly one chain, and no deleted node in any.
void ExpectSoundTree(TDatabase &db);
// The priority queue holds exactly the live elements, once each.
void ExpectPriorityQueueOfLiveElements(TDatabase &db);
// The live tree as text, children in brackets: "1(2(4,5),3)".
QString TreeText(TDatabase &db);
