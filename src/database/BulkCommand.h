#pragma once
// A command that makes or changes many elements in one go: the split of an
// article, the dismembering of an element, the pending video-site extracts,
// a long pass that adds elements (TBulkPassScope: the imports into the open
// collection), the operations over a subset, postponing, advancing and
// mercy. For its length one of the two bulk flags is raised (BulkMode, the
// element window's automatic processing, or BulkOperationRunning, a pass of
// the collection), and the main window's notice of each changed element
// waits (TMainWindowServices::NewParameters updates the tree's icon only).
//
// The notices of the elements that the commands made are not lost: when the
// outermost command ends, the knowledge tree takes the last element made
// under each parent (the element gets its node where the parent's children
// are shown, and every caption above it counts what was made), and the main
// window hears of the last element made, which refreshes the statistics and
// the status bar, the browsers and the element data window once.
//
// The bulk flags are raised only through this scope.
#include <QHash>

#include <vector>

class TBulkCommandScope {
public:
    // Raises the flag (BulkMode or BulkOperationRunning) until the scope
    // ends, which puts back what it held.
    explicit TBulkCommandScope(bool &flag);
    ~TBulkCommandScope();
    TBulkCommandScope(const TBulkCommandScope &) = delete;
    TBulkCommandScope &operator=(const TBulkCommandScope &) = delete;

    // A new element under the parent (nothing while no command runs).
    static void ElementAdded(int element, int parent);

private:
    void TellMadeElements();
    bool &FFlag;
    bool FOld;
    bool FOutermost = false;
    // The outermost command: the last element made under each parent, in
    // the order of the parents' first new elements, and the last one made.
    std::vector<int> FMade;
    QHash<int, size_t> FParents;
    int FLast = 0;
    static TBulkCommandScope *FRunning;
};
