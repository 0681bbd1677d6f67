// The repair of the knowledge tree: a pre-order walk from the root that checks
// every node's links against its neighbours and its element record, resets
// circular links, recounts children and descendants, and attaches every live
// element the walk did not reach under its parent or under a "Recovered"
// branch.
#include "database/repair/RepairDatabase.h"

#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "database/FileScopes.h"

#include <unordered_set>
#include <vector>

namespace {

const QString Indent = QStringLiteral("\r\n   ");

QString num(int64_t n)
{
    return QString::number(n);
}

} // namespace

// ---- Size ----

int TRDatabase::CheckCollectionSize()
{
    // Read before the try block, so that it can be returned if the sizes cannot be had.
    const int total = DataRecord.Total;
    try {
        const int e = ItemInfoSize();
        const int h = GetHierarchySize();
        // The three comparisons are independent. Sizes of 90 for ElementInfo.dat and 95 for
        // Contents.dat with a Total of 100 give three reports, and 90 is returned. Nothing is
        // corrected here.
        if (e != h)
            Report(QStringLiteral("Different number of elements in Contents.dat and ElementInfo.dat") + Indent
                   + QStringLiteral("Hierarchy: ") + num(h) + QStringLiteral(" elements") + Indent
                   + QStringLiteral("Element Info:  ") + num(e) + QStringLiteral(" elements"));
        if (e < total)
            Report(QStringLiteral("Number of elements in ElementInfo.dat is less than reported as Total") + Indent
                   + QStringLiteral("Element Info: ") + num(e) + QStringLiteral(" elements") + Indent
                   + QStringLiteral("Total:  ") + num(total) + QStringLiteral(" elements"));
        if (h < total)
            Report(QStringLiteral("Number of elements in Contents.dat is less than reported as Total") + Indent
                   + QStringLiteral("Hierarchy: ") + num(h) + QStringLiteral(" elements") + Indent
                   + QStringLiteral("Total:  ") + num(total) + QStringLiteral(" elements"));
        return e;
    } catch (...) {
        ErrorMsg(QStringLiteral("Error sizing the collection"));
        return total;
    }
}

// Gives every element number up to DBSize a node, so that later steps can read any of them. With
// 95 nodes and 100 elements, nodes 96 to 100 are appended blank. No branch is linked to them here;
// that is left to AttachOrphans.
void TRDatabase::AddMissingContentsRecords()
{
    try {
        TTreeScope tree(*this);
        const int64_t count = HFile.RecordCount();
        if (count < DBSize) {
            Report(QStringLiteral("Elements found outside the contents structure") + Indent
                   + QStringLiteral("Element number: ") + num(DBSize) + Indent + QStringLiteral("Contents size: ")
                   + num(count));
            THElement blank;
            InitHElement(blank);
            for (int64_t n = count + 1; n <= DBSize; ++n)
                PutNode(int(n), blank);
        }
    } catch (...) {
        ErrorMsg(QStringLiteral("Error adding missing Contents elements"));
    }
}

// ---- The walk ----

void TRDatabase::RecoverContents()
{
    try {
        // Compared at the end to decide whether the tree needs a recount.
        const int64_t errorsBefore = Errors;
        ContentsServices().CollapseRoot();
        TElementFilesScope files(*this);
        // Taken before the missing records are added, so the messages give the size the file was
        // found with.
        const int64_t nodes = HFile.RecordCount();
        Note(QStringLiteral("Verifying knowledge tree (") + num(nodes) + QStringLiteral(" elements in Contents.dat)"));
        AddMissingContentsRecords();
        if (Flags.size() < size_t(DBSize))
            Flags.resize(size_t(DBSize), 0u);

        // The root is put in order first because the walk ends there: the climb in GetNextElement
        // stops at node 1 and never looks for a sibling of it.
        THElement root = Node(1);
        if (root.Parent != 0) {
            Report(QStringLiteral("Non-zero parent of the root element"));
            root.Parent = 0;
        }
        if (root.PrevSibling != 0) {
            Report(QStringLiteral("Non-zero previous sibling of the root element"));
            root.PrevSibling = 0;
        }
        if (root.NextSibling != 0) {
            Report(QStringLiteral("Non-zero next sibling of the root element"));
            root.NextSibling = 0;
        }
        if (root.FirstChild > DBSize || root.FirstChild < 0) {
            Report(QStringLiteral("Non-existent first child of the root element"));
            root.FirstChild = 0;
        }
        if (root.LastChild > DBSize || root.LastChild < 0) {
            Report(QStringLiteral("Non-existent last child of the root element"));
            root.LastChild = 0;
        }
        // Written before VerifyNode, which reads the node from the file again.
        PutNode(1, root);

        VerifyNode(1);
        // Switches GetNextElement to its checking version for the length of the walk. It has to be
        // cleared on each way out, the exception below included, or later callers would get the
        // walk's successor, which resets links.
        FWalking = true;
        // Read again, since VerifyNode may have changed the root's first child.
        int n = Node(1).FirstChild;
        int64_t count = 0;
        while (n > 0 && !Quit) {
            // The waiting input is looked at every few hundred nodes; a
            // Cancel already clicked stops the walk at once.
            if (Cancelled(count % 256 == 0))
                break;
            VerifyNode(n);
            Done += 13.1;
            if (++count % 20000 == 0) {
                if (TProgressBox *box = Box())
                    box->Msg(QStringLiteral("Verifying knowledge tree nodes: ") + num(count) + QStringLiteral(" of ")
                             + num(nodes));
                ShowProgress();
            }
            // Asked for after VerifyNode, so the walk follows the corrected links.
            n = GetNextElement(n);
        }
        FWalking = false;
        // After a stopped walk, sound elements are unmarked simply because they were not reached;
        // attaching them then would tear them out of their places.
        if (!Quit)
            AttachOrphans();
        // Attaching orphans raises the count of just the direct parent, and cut lists keep old
        // counts, so the totals are settled by a second walk.
        if (!Quit && Errors > errorsBefore)
            RecountTree();
        ShowProgress();
    } catch (const std::exception &e) {
        FWalking = false;
        ErrorMsgExc(QStringLiteral("Error recovering Contents"), &e);
    }
}

void TRDatabase::UnlinkNode(int ElementNo)
{
    // The tree's own unlinking refuses a node already marked deleted: the
    // mark is lifted for it.
    THElement node = Node(ElementNo);
    node.Deleted = false;
    PutNode(ElementNo, node);
    DeleteHElement(ElementNo);
}

// Checks the node's own mark and child links first, then its siblings, its parent's last child,
// links back into the walked part, and finally the whole child list. h is a copy: each correction
// is written at once, because the steps after it and the methods called read nodes from the file.
// After UnlinkNode h must be read again, or a later write would bring old links back.
void TRDatabase::VerifyNode(int n)
{
    try {
        // Zero is allowed, as it stands for "no link".
        auto valid = [this](int x) { return x >= 0 && x <= DBSize; };
        THElement h = Node(n);
        // The mark is set at the end of this method, so finding it here means that the walk has
        // come to this node a second time.
        if (TestFlag(n, rfPlaced)) {
            Report(QStringLiteral("Circular link in the tree has been reset at ") + ElementDescription(n));
            SetFlag(n, rfCircularReset);
            InitHElement(h);
            PutNode(n, h);
            return;
        }
        // The rfDeleted flag decides, not the mark in the tree: without the flag the mark is
        // lifted, with it the node must have no links.
        if (h.Deleted && !TestFlag(n, rfDeleted)) {
            Report(QStringLiteral("Non-deleted element marked as deleted in the Contents"));
            h.Deleted = false;
            PutNode(n, h);
        } else if (h.Deleted) {
            if (h.Parent != 0 || h.FirstChild != 0 || h.LastChild != 0 || h.PrevSibling != 0 || h.NextSibling != 0) {
                Report(QStringLiteral("Non-zero components of a deleted Contents element #") + num(n));
                InitHElement(h);
                // Set again because InitHElement has just reset the node.
                h.Deleted = true;
                PutNode(n, h);
            }
        }
        if (!valid(h.FirstChild)) {
            Report(QStringLiteral("Invalid first child. Branch=") + num(n) + Indent + QStringLiteral("Value=")
                   + num(h.FirstChild));
            // The last child stands in for a lost first one: a first child of -5 and a last child
            // of 12 give 12 for both. Children in between that the walk then misses are picked up
            // by AttachOrphans.
            h.FirstChild = valid(h.LastChild) ? h.LastChild : 0;
            PutNode(n, h);
        }
        if (!valid(h.LastChild)) {
            Report(QStringLiteral("Invalid last child. Branch=") + num(n) + Indent + QStringLiteral("Value=")
                   + num(h.LastChild));
            // The first child is already in range at this point, so it can be copied; if both were
            // bad, both are now zero.
            h.LastChild = h.FirstChild;
            PutNode(n, h);
        }

        // The first and the last child. A child already placed belongs to
        // another branch: its links are left alone and the link to it is
        // cut below.
        if (const int f = h.FirstChild; f != 0 && !TestFlag(f, rfPlaced)) {
            const THElement fn = Node(f);
            if (fn.Deleted) {
                Report(QStringLiteral("Deleted element found in the Contents #") + num(f));
                UnlinkNode(f);
                // The unlinking may have given this branch a new first child.
                h = Node(n);
            } else if (fn.PrevSibling != 0) {
                Report(QStringLiteral("Invalid first child's sibling. Child=") + num(f) + Indent
                       + QStringLiteral("Previous sibling=") + num(fn.PrevSibling));
                THElement fixed = fn;
                // The first of a list has nothing before it.
                fixed.PrevSibling = 0;
                PutNode(f, fixed);
            }
        }
        if (const int l = h.LastChild; l != 0 && !TestFlag(l, rfPlaced)) {
            const THElement ln = Node(l);
            if (ln.Deleted) {
                Report(QStringLiteral("Deleted element found in the Contents #") + num(l));
                UnlinkNode(l);
                h = Node(n);
                // Unlinking gives the branch its new last child; a last child
                // that still names the deleted element is replaced.
                if (h.LastChild == l) {
                    Report(QStringLiteral("Changing last child of #") + num(n) + QStringLiteral(" from the deleted element #")
                           + num(h.LastChild) + QStringLiteral(" to #") + num(h.FirstChild));
                    h.LastChild = h.FirstChild;
                    PutNode(n, h);
                }
            } else if (ln.NextSibling != 0) {
                Report(QStringLiteral("Invalid last child's sibling. Child=") + num(l) + Indent
                       + QStringLiteral("Next sibling=") + num(ln.NextSibling));
                THElement fixed = ln;
                // Siblings behind this one drop out of the list here. If nothing else leads the
                // walk to them, they are attached again under the parent they name.
                fixed.NextSibling = 0;
                PutNode(l, fixed);
            }
        }

        // Siblings out of range.
        const bool parentValid = h.Parent >= 1 && h.Parent <= DBSize;
        // Without a usable next sibling the node ends its list, so the parent's last child is made
        // to agree.
        if (!valid(h.NextSibling)) {
            Report(QStringLiteral("Invalid next sibling. Branch=") + num(n) + Indent + QStringLiteral("Value=")
                   + num(h.NextSibling));
            h.NextSibling = 0;
            PutNode(n, h);
            if (parentValid) {
                THElement parent = Node(h.Parent);
                parent.LastChild = n;
                PutNode(h.Parent, parent);
            }
        }
        // The mirror case: the node now begins its list and the parent's first child is set to it.
        if (!valid(h.PrevSibling)) {
            Report(QStringLiteral("Invalid previous sibling. Branch=") + num(n) + Indent + QStringLiteral("Value=")
                   + num(h.PrevSibling));
            h.PrevSibling = 0;
            PutNode(n, h);
            if (parentValid) {
                THElement parent = Node(h.Parent);
                parent.FirstChild = n;
                PutNode(h.Parent, parent);
            }
        }

        // The previous sibling.
        if (const int p = h.PrevSibling; p != 0) {
            const THElement pn = Node(p);
            if (pn.Deleted) {
                Report(QStringLiteral("Deleted element found in the Contents #") + num(p));
                UnlinkNode(p);
                h = Node(n);
            } else {
                // Reported but not corrected here: Parent fields are set by VerifyChildList,
                // called for the branch whose list holds the child.
                if (pn.Parent != h.Parent)
                    Report(QStringLiteral("Sibling parents differ.") + Indent + QStringLiteral("Element=") + num(n)
                           + QStringLiteral(" Parent=") + num(h.Parent) + Indent + QStringLiteral("Sibling=") + num(p)
                           + QStringLiteral(" Parent=") + num(pn.Parent));
                // This node gives up its link and the sibling is left alone: if 8 names 5 as
                // previous but 5 names 9 as next, 8 gets zero and 5 still points to 9.
                if (pn.NextSibling != n) {
                    Report(QStringLiteral("Previous sibling mismatch") + Indent + QStringLiteral("Element=") + num(n)
                           + QStringLiteral(" has a previous sibling=") + num(p) + Indent
                           + QStringLiteral("Previous sibling=") + num(p) + QStringLiteral(" has a next sibling=")
                           + num(pn.NextSibling) + Indent + QStringLiteral("Setting previous sibling of element #")
                           + num(n) + QStringLiteral(" to zero"));
                    h.PrevSibling = 0;
                    PutNode(n, h);
                }
            }
        }

        // The next sibling.
        if (const int s = h.NextSibling; s != 0) {
            THElement sn = Node(s);
            if (sn.Deleted) {
                Report(QStringLiteral("Deleted element found in the Contents #") + num(s));
                UnlinkNode(s);
                h = Node(n);
            } else {
                if (sn.Parent != h.Parent)
                    Report(QStringLiteral("Sibling parents differ.") + Indent + QStringLiteral("Element=") + num(n)
                           + QStringLiteral(" Parent=") + num(h.Parent) + Indent + QStringLiteral("Sibling=") + num(s)
                           + QStringLiteral(" Parent=") + num(sn.Parent));
                if (sn.PrevSibling != n) {
                    Report(QStringLiteral("Next sibling mismatch") + Indent + QStringLiteral("Element=") + num(n)
                           + QStringLiteral(" has a next sibling=") + num(s) + Indent + QStringLiteral("Next sibling=")
                           + num(s) + QStringLiteral(" has a previous sibling=") + num(sn.PrevSibling));
                    // Which side gives way depends on the walk. A sibling already placed keeps its
                    // position and this node drops the link. Otherwise the sibling is adjusted: if
                    // 8 leads to an unplaced 9 whose previous sibling is 3, that becomes 8.
                    if (TestFlag(s, rfPlaced)) {
                        h.NextSibling = 0;
                        PutNode(n, h);
                        Report(QStringLiteral("Setting next sibling of Element #") + num(n) + QStringLiteral(" to zero"));
                    } else {
                        sn.PrevSibling = n;
                        PutNode(s, sn);
                        Report(QStringLiteral("Setting previous sibling of Element #") + num(s) + QStringLiteral(" to ")
                               + num(n));
                    }
                }
            }
        }

        // The last of its siblings is its parent's last child.
        if (h.NextSibling == 0 && n != 1 && h.Parent >= 1 && h.Parent <= DBSize) {
            THElement parent = Node(h.Parent);
            if (parent.LastChild != n) {
                Report(QStringLiteral("Last child wrongly set at #") + num(h.Parent) + Indent
                       + QStringLiteral("Changed from #") + num(parent.LastChild) + QStringLiteral(" to #") + num(n));
                parent.LastChild = n;
                PutNode(h.Parent, parent);
            }
        }

        // Links back into the part of the tree already walked.
        if (h.FirstChild != 0 && TestFlag(h.FirstChild, rfPlaced)) {
            Report(QStringLiteral("Circular link! First child of #") + num(n) + QStringLiteral(" is #") + num(h.FirstChild)
                   + Indent + QStringLiteral("First child is now set to zero"));
            // Without a first child the branch has no last child either.
            h.FirstChild = 0;
            h.LastChild = 0;
            PutNode(n, h);
        }
        if (h.NextSibling != 0 && TestFlag(h.NextSibling, rfPlaced)) {
            Report(QStringLiteral("Circular link! Next sibling of #") + num(n) + QStringLiteral(" is #")
                   + num(h.NextSibling) + Indent + QStringLiteral("Next sibling is now set to zero"));
            h.NextSibling = 0;
            PutNode(n, h);
        }
        // Called while a placed child still means a child of another branch: the walk is
        // pre-order, so this node's own children have not been visited yet.
        VerifyChildList(n, true);
        SetFlag(n, rfPlaced);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot recover element ") + num(n), &e);
    }
}

// Goes along the children once, correcting parent, previous sibling and last child on the way, and
// compares their number and descendants with the stored counts. With SkipPlaced the list is cut at
// the first child that the walk has already met elsewhere; RecountTree calls it without, for lists
// that have been through this.
void TRDatabase::VerifyChildList(int n, bool SkipPlaced)
{
    try {
        THElement h = Node(n);
        int previous = 0, c = 0;
        int64_t d = 0;
        // Filled from the 501st child on, so that ordinary lists cost no set. A circle is still
        // found, just later: with three nodes going round, children 501 to 503 are stored and the
        // 504th is a repeat.
        std::unordered_set<int> seen;
        for (int x = h.FirstChild; x != 0;) {
            // A number outside the collection ends the list; the child
            // before it has its link reset when it is checked.
            if (x < 0 || x > DBSize)
                break;
            if (SkipPlaced && TestFlag(x, rfPlaced)) {
                Report(QStringLiteral("Element already located at another Contents branch") + Indent
                       + QStringLiteral("Element=") + num(x) + Indent + QStringLiteral("Parent=") + num(n));
                // The child before x becomes the end of the list. LastChild follows if it named x;
                // in other cases it may be out of date until SettleLastChild or a later list check
                // corrects it.
                if (previous != 0) {
                    THElement prev = Node(previous);
                    prev.NextSibling = 0;
                    PutNode(previous, prev);
                    if (x == h.LastChild) {
                        h.LastChild = previous;
                        PutNode(n, h);
                    }
                } else {
                    h.FirstChild = h.LastChild = 0;
                    PutNode(n, h);
                }
                // Leaves before the counts are compared, as they would cover only part of the
                // list; RecountTree does that later.
                return;
            }
            THElement xn = Node(x);
            ++c;
            if (c > 500) {
                if (!seen.insert(x).second) {
                    ErrorMsg(QStringLiteral("Child list for #") + num(n) + QStringLiteral(" is circular with ") + num(c)
                             + QStringLiteral(" elements"));
                    break;
                }
            }
            // A child adds itself and its own descendants: children with totals 0, 3 and 1 give 1
            // + 4 + 2 = 7 descendants and 3 children. The stored totals are used as they are,
            // although in a pre-order walk these children have yet to be checked; a later
            // correction of one is carried upward by SetDescendantCount.
            d += int64_t(xn.Total) + 1;
            if (xn.Parent != n) {
                Report(QStringLiteral("Wrong parent pointer at child of ") + ElementDescription(n) + Indent
                       + QStringLiteral("Child=") + num(x) + QStringLiteral(" Parent=") + num(xn.Parent));
                // A child of the "Recovered" branch keeps that parent; with
                // no such branch yet every wrong parent is corrected.
                if (RecoverNode == 0 || xn.Parent != RecoverNode) {
                    Report(QStringLiteral("Changing parent of ") + ElementDescription(x) + Indent + QStringLiteral("to ")
                           + ElementDescription(n));
                    xn.Parent = n;
                    PutNode(x, xn);
                }
            }
            // Each child names the one before it in the list (a node that a
            // move left in two lists keeps the link of the list it leaves).
            if (xn.PrevSibling != previous) {
                Report(QStringLiteral("Wrong previous sibling at ") + ElementDescription(x) + Indent
                       + QStringLiteral("Found=") + num(xn.PrevSibling) + Indent + QStringLiteral("Expected=")
                       + num(previous));
                xn.PrevSibling = previous;
                PutNode(x, xn);
            }
            previous = x;
            x = xn.NextSibling;
            // Reached at a proper end of the list, where the child just handled must be the
            // branch's last.
            if (x == 0 && h.LastChild != previous) {
                Report(QStringLiteral("Last child wrongly set at #") + num(n) + Indent + QStringLiteral("Changed from #")
                       + num(h.LastChild) + QStringLiteral(" to #") + num(previous));
                h.LastChild = previous;
                PutNode(n, h);
            }
        }
        if (c > ChildrenLimit)
            Note(num(c) + QStringLiteral(" children at ") + ElementDescription(n));
        // Must be written before the total. SetDescendantCount reads the node again and changes
        // Total in the file; writing h after it would put the old total back.
        if (c != h.Children) {
            Report(QStringLiteral("Wrong children count at ") + ElementDescription(n) + Indent + QStringLiteral("Found=")
                   + num(c) + Indent + QStringLiteral("Reported=") + num(h.Children));
            h.Children = c;
            PutNode(n, h);
        }
        if (d != h.Total) {
            Report(QStringLiteral("Wrong descendant count at ") + ElementDescription(n) + Indent + QStringLiteral("Found=")
                   + num(d) + Indent + QStringLiteral("Reported=") + num(h.Total));
            SetDescendantCount(n, int(d));
        }
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot set parents to Contents child list at ") + ElementDescription(n));
    }
}

// Looks one level down and relies on the totals stored in the children, so those must be right
// before it is called. Returns 0 for a node without children and also when reading fails.
int TRDatabase::CountDescendants(int n)
{
    try {
        TTreeScope tree(*this);
        int64_t sum = 0;
        int count = 0;
        std::unordered_set<int> seen;
        for (int x = Node(n).FirstChild; x > 0 && x <= DBSize;) {
            const THElement xn = Node(x);
            // The same late check for a circle as in VerifyChildList, so that short lists need no
            // set.
            if (++count > 500 && !seen.insert(x).second) {
                ErrorMsg(QStringLiteral("Child list for #") + num(n) + QStringLiteral(" is circular with ") + num(count)
                         + QStringLiteral(" elements"));
                break;
            }
            sum += int64_t(xn.Total) + 1;
            x = xn.NextSibling;
        }
        return int(sum);
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot determine Contents element count at element #") + num(n));
        return 0;
    }
}

// Sets the total of one node and carries the change up to the root. The order matters: each
// ancestor is summed from the totals stored below it. In a chain 1, 4, 9 without other children, a
// new total of 5 for node 9 gives 6 for node 4 and 7 for node 1.
void TRDatabase::SetDescendantCount(int n, int Count)
{
    try {
        TTreeScope tree(*this);
        THElement h = Node(n);
        h.Total = Count;
        PutNode(n, h);
        // Every ancestor up to the root is counted again; only a parent chain
        // that goes round (longer than the collection) stops the climb. (The
        // nested totals of a sound deep branch add up to more than the
        // collection holds, so their sum cannot tell a circle.)
        int64_t steps = 0;
        for (int a = h.Parent; a >= 1 && a <= DBSize;) {
            if (++steps > DBSize) {
                Report(QStringLiteral("Wrong element count in the branch #") + num(n));
                break;
            }
            THElement an = Node(a);
            an.Total = CountDescendants(a);
            PutNode(a, an);
            a = an.Parent;
        }
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot set Contents element count at element #") + num(n));
    }
}

// Outside the walk this is the ordinary successor. During the walk it also takes care that the
// successor has not been visited yet: a link back is reset and the search repeated, so the caller
// gets an unvisited node or 0 for the end. It therefore changes the tree and expects the caller to
// have marked n as placed.
int TRDatabase::GetNextElement(int n)
{
    if (!FWalking)
        return TDatabase::GetNextElement(n);
    try {
        TTreeScope tree(*this);
        if (n < 1 || n > HFile.RecordCount())
            return 0;
        const int64_t limit = HFile.RecordCount();
        // Each round resets one link that leads back into the part of the
        // tree already walked, so the rounds are bounded by the links.
        for (int64_t round = 0; round <= limit; ++round) {
            // The pre-order successor: the first child, else the next
            // sibling of the nearest node on the way up that has one.
            int r = 0;
            // Remembers whose link gave the successor, so that this link can be reset if it leads
            // back. It stays at n unless the climb finds a sibling higher up.
            int from = n;
            const THElement h0 = Node(n);
            if (h0.FirstChild != 0) {
                r = h0.FirstChild;
            } else {
                int64_t steps = 0;
                // For a leaf 7 without a next sibling, under a node 4 whose next sibling is 5,
                // this gives 5 with from = 4. The step limit ends the climb when the parent links
                // go round.
                for (int a = n; a > 1 && a <= limit && ++steps <= limit;) {
                    const THElement an = Node(a);
                    if (an.NextSibling != 0) {
                        r = an.NextSibling;
                        from = a;
                        break;
                    }
                    a = an.Parent;
                }
            }
            // Nothing left on the way up, or a number outside the collection: the walk ends.
            if (r <= 0 || r > DBSize)
                return 0;
            if (!TestFlag(r, rfPlaced) && !TestFlag(r, rfCircularReset))
                return r;
            Report(QStringLiteral("Circular tree at ") + ElementDescription(n) + Indent + QStringLiteral("Pointing to ")
                   + ElementDescription(r));
            SetFlag(n, rfCircularReset);
            THElement h = Node(n);
            // Finds the link that led back, first among this node's own two. Only that link is
            // cut, so the rest of the tree stays as it is for the next round.
            if (h.NextSibling == r) {
                Report(QStringLiteral("Resetting next sibling at ") + ElementDescription(n));
                h.NextSibling = 0;
                PutNode(n, h);
            } else if (h.FirstChild == r) {
                Report(QStringLiteral("Resetting first child at ") + ElementDescription(n));
                // Both child links go, so that no last child remains without a first.
                h.FirstChild = 0;
                h.LastChild = 0;
                PutNode(n, h);
            } else if (from != n) {
                // The link back is the next sibling of an element above: that
                // link is reset, and the element keeps its place.
                THElement a = Node(from);
                Report(QStringLiteral("Resetting next sibling at ") + ElementDescription(from));
                a.NextSibling = 0;
                PutNode(from, a);
            } else {
                Report(QStringLiteral("Resetting content element at ") + ElementDescription(n));
                InitHElement(h);
                PutNode(n, h);
            }
            // The walk goes on with the successor the tree has now; elements
            // it no longer reaches are attached as orphans after the walk.
        }
        // Reached when the allowed rounds are used up; the walk then ends as it does at the end of
        // the tree.
        return 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error fetching content tree successor to Element #") + num(n), &e);
        return 0;
    }
}

// ---- Orphans ----

void TRDatabase::AttachOrphans()
{
    try {
        TElementFilesScope files(*this);
        // The "Recovered" branch is made when the first orphan needs it. The last children kept
        // from an earlier run no longer fit the tree and are dropped.
        RecoverNode = 0;
        FLastChildren.clear();
        // Elements added on the way (the "Recovered" branch) are placed when
        // made; the bound grows with them.
        for (int n = 2; n <= DBSize && !Quit; ++n) {
            // An element may have been placed since the walk, as a waiting parent in an earlier
            // orphan's chain.
            if (TestFlag(n, rfPlaced) || TestFlag(n, rfDeleted))
                continue;
            const THElement h = Node(n);
            // An element that names no usable parent goes to the "Recovered" branch. Zero is
            // passed on while there is none yet, and AttachOrphan then makes it.
            const int p = h.Parent >= 1 && h.Parent <= DBSize ? h.Parent : RecoverNode;
            AttachOrphan(p, n);
        }
    } catch (...) {
        ErrorMsg(QStringLiteral("Error adding orphaned Contents elements"));
    }
}

// Follows the list as far as its children are placed and ends it there. With children 3, 5, 8 and
// 8 not placed, 5 becomes the last child and 8 is free to be attached anew. Returns the last child
// or 0 and keeps it in FLastChildren. The counts are not touched. The step limit ends a circular
// list.
int TRDatabase::SettleLastChild(int Parent)
{
    THElement parent = Node(Parent);
    int previous = 0;
    int64_t steps = 0;
    for (int x = parent.FirstChild; x >= 1 && x <= DBSize && TestFlag(x, rfPlaced) && ++steps <= DBSize;) {
        previous = x;
        x = Node(x).NextSibling;
    }
    if (previous != 0) {
        THElement end = Node(previous);
        if (end.NextSibling != 0) {
            end.NextSibling = 0;
            PutNode(previous, end);
        }
    }
    // The second condition covers a branch whose last child is already 0 while its first child
    // still names an element that is not placed.
    if (parent.LastChild != previous || (previous == 0 && parent.FirstChild != 0)) {
        parent.LastChild = previous;
        if (previous == 0)
            parent.FirstChild = 0;
        PutNode(Parent, parent);
    }
    FLastChildren[Parent] = previous;
    return previous;
}

// Rebuilds the element's node from blank and links it behind the last child. Its old child links
// are lost on purpose of the method's callers: unplaced children name it as their parent and are
// attached in their turn. ElementNo must not be in the list already.
void TRDatabase::AppendChild(int Parent, int ElementNo)
{
    THElement parent = Node(Parent);
    // The last child as the child list has it (the stored one may be stale
    // after a damaged list was cut); found once per branch and then kept.
    int last = 0;
    if (auto known = FLastChildren.find(Parent); known != FLastChildren.end()) {
        last = known->second;
    } else {
        last = SettleLastChild(Parent);
        // SettleLastChild may have rewritten the parent; saving the earlier copy below would undo
        // its changes.
        parent = Node(Parent);
    }
    THElement node;
    InitHElement(node);
    node.Parent = Parent;
    node.PrevSibling = last;
    if (last != 0) {
        THElement end = Node(last);
        end.NextSibling = ElementNo;
        PutNode(last, end);
    } else {
        parent.FirstChild = ElementNo;
    }
    parent.LastChild = ElementNo;
    // Just the direct parent is counted up here. The ancestors' totals are left to RecountTree,
    // which saves a climb to the root for each orphan.
    ++parent.Children;
    ++parent.Total;
    PutNode(ElementNo, node);
    PutNode(Parent, parent);
    // Keeps the next append to this branch from going through the list again, which would be slow
    // for a "Recovered" branch with many orphans.
    FLastChildren[Parent] = ElementNo;
}

// Attaches an element together with those of its ancestors that are not placed either, topmost
// first. If 30 names 20, which is not placed, and 20 names the placed 10, then 20 is put on the
// chain, attached under 10 and taken off, after which 30 finds its parent placed.
void TRDatabase::AttachOrphan(int Parent, int ElementNo)
{
    // Unplaced parents are attached before their children: the chain of
    // elements waiting for their parent is kept here instead of on the stack.
    struct TFrame {
        int Parent, Element;
    };
    std::vector<TFrame> chain{{Parent, ElementNo}};
    while (!chain.empty()) {
        // Copied out of the frame, because the push_back below may move the chain's storage.
        int p = chain.back().Parent;
        const int n = chain.back().Element;
        try {
            SetFlag(n, rfAttaching);
            // Climbs over deleted parents to the first one still in use. The step count stops a
            // circle of deleted elements and sends the orphan to the "Recovered" branch.
            for (int64_t steps = 0;; ++steps) {
                if (p == n || p < 0 || p > DBSize || steps > DBSize)
                    p = 0;
                // A parent that is itself waiting in the chain closes a circle. If 12 and 15 name
                // each other as parent, 15 goes under "Recovered" and 12 then goes under 15.
                if (p != 0 && TestFlag(p, rfAttaching)) {
                    Report(QStringLiteral("Parent ") + num(p) + QStringLiteral(" of element ") + num(n)
                           + QStringLiteral(" is ") + QStringLiteral("also a descendant of ") + num(n));
                    p = 0;
                }
                if (p == 0 && RecoverNode == 0) {
                    // The new branch is appended to the root's list as it stands.
                    SettleLastChild(1);
                    RecoverNode = AddRecoveryElement(-1, 1, dmOnNode, etTopic);
                    // The new branch was added without AppendChild, so the kept last child of the
                    // root has to be brought up to date; otherwise the next orphan of the root
                    // would be linked behind the wrong element.
                    if (RecoverNode != 0)
                        FLastChildren[1] = RecoverNode;
                    if (RecoverNode != 0) {
                        DismissElement(RecoverNode);
                        SetFlag(RecoverNode, rfDismissed);
                        SetTitle(RecoverNode, QStringLiteral("Recovered"));
                        // Lets orphans be attached to the branch at once and makes AttachOrphans
                        // pass over it.
                        SetFlag(RecoverNode, rfPlaced);
                    }
                }
                if (p == 0)
                    p = RecoverNode;
                if (p != 0 && p != 1 && TestFlag(p, rfDeleted))
                    p = Node(p).Parent;
                else
                    break;
            }
            if (p == 0) {
                // No branch to attach to: the chain is given up.
                for (const TFrame &frame : chain)
                    Flags[size_t(frame.Element) - 1] &= ~uint32_t(rfAttaching);
                // The chain is now empty, and continue skips the pop_back at the end, which must
                // not run on an empty vector.
                chain.clear();
                continue;
            }
            if (!TestFlag(p, rfPlaced)) {
                // Stores the parent settled on above, so that the next look at this frame starts
                // from it and not from a deleted or circular one.
                chain.back().Parent = p;
                const int up = Node(p).Parent;
                chain.push_back({up >= 1 && up <= DBSize ? up : RecoverNode, p});
                continue;
            }
            Report(QStringLiteral("Element ") + num(n) + QStringLiteral(" is missing from Contents") + Indent
                   + QStringLiteral("Adding the element as the last child of ")
                   + (p == RecoverNode ? QStringLiteral("\"Recovered\" branch")
                                       : QStringLiteral("parent branch (Element #") + num(p) + QStringLiteral(")")));
            AppendChild(p, n);
            SetFlag(n, rfPlaced);
            // Needed before the next frame is handled: this element is the parent there, and with
            // the mark still set it would be taken for a circle.
            Flags[size_t(n) - 1] &= ~uint32_t(rfAttaching);
        } catch (...) {
            ErrorMsg(QStringLiteral("Cannot add parent element #") + num(p) + QStringLiteral(" for #") + num(n));
        }
        chain.pop_back();
    }
}

// Adds an element and brings the repair's own bookkeeping in line with it. A result of zero or
// less is passed back with nothing changed here.
int TRDatabase::AddRecoveryElement(int ConceptGroup, int Parent, TDropMode Mode, TElementType Type)
{
    const int n = AddNewElement(ConceptGroup, Parent, Mode, Type);
    if (n <= 0)
        return n;
    // A new element may take a deleted number: its flags start afresh.
    DBSize = std::max<int64_t>(DBSize, n);
    if (Flags.size() < size_t(DBSize))
        Flags.resize(size_t(DBSize), 0u);
    // Assigned and not combined, so that a reused number loses its deleted mark.
    Flags[size_t(n) - 1] = rfPending;
    return n;
}

// Walks the tree a second time, after orphans have been attached, and corrects the counts. Parents
// come before their children here too; a total corrected further down is carried up by
// SetDescendantCount, so the ancestors agree at the end.
void TRDatabase::RecountTree()
{
    Note(QStringLiteral("Reviewing children and descendant counts due to errors in the tree structure"));
    TElementFilesScope files(*this);
    // Only the walk's own marks are cleared: the status flags serve the
    // queue checks that follow.
    for (uint32_t &f : Flags)
        f &= ~uint32_t(rfPlaced | rfAttaching | rfCircularReset);
    // The checking GetNextElement is used again, now with the marks set afresh by this walk.
    FWalking = true;
    for (int n = 1; n != 0 && !Quit; n = GetNextElement(n)) {
        VerifyChildList(n, false);
        // Must come before the loop asks for the successor, so that a link back to this node is
        // recognised.
        SetFlag(n, rfPlaced);
    }
    FWalking = false;
}
