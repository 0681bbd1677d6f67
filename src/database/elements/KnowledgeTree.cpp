// The knowledge tree: reading and navigating info/contents.dat, and the three
// changes all tree editing is built from (inserting a node, unlinking one,
// moving a node with its branch).
#include "database/Database.h"
#include "database/FileScopes.h"

#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/dialogs/ProgressBox.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

// ---- The node record ----

// The fields stand at fixed places: a Boolean byte, then nine 32-bit numbers.
static_assert(HElementRecordSize == 1 + 9 * 4);

// Goes through a full-size buffer, so the other overload can read a whole record whatever length
// the caller passes. Missing bytes count as zero and bytes past the record are ignored; an empty
// array gives a node that is not deleted and has 0 in each field.
void THElement::Read(const QByteArray &bytes)
{
    char data[HElementRecordSize] = {};
    // The clamp keeps the copy inside both buffers: a 20-byte input copies 20 bytes and leaves the
    // other 17 at zero, a 50-byte input copies 37.
    std::memcpy(data, bytes.constData(), size_t(std::clamp<qsizetype>(bytes.size(), 0, HElementRecordSize)));
    Read(data);
}

// The caller must supply HElementRecordSize readable bytes; nothing here checks the length. Each
// number is taken as little-endian whatever the host's byte order is.
void THElement::Read(const char *data)
{
    Deleted = data[0] != 0;
    // The order of this list is the file format and must stay the same as in Write. Field k stands
    // at byte 1 + 4 * k, so Children, with k = 6, is read from bytes 25 to 28.
    int32_t *const fields[] = {&Parent,      &FirstChild, &LastChild, &PrevSibling, &NextSibling,
                               &Total,       &Children,   &_Unused1,  &_Unused2};
    for (size_t k = 0; k < std::size(fields); ++k)
        *fields[k] = GetLE<int32_t>(data + 1 + 4 * k);
}

QByteArray THElement::Write() const
{
    // The array may start uninitialized because the flag byte and the nine numbers written next
    // cover all 37 bytes.
    QByteArray data(HElementRecordSize, Qt::Uninitialized);
    Write(data.data());
    return data;
}

// The mirror of Read: data must have room for HElementRecordSize bytes. The two unused numbers are
// written back as they were read, so rewriting a node does not change them.
void THElement::Write(char *data) const
{
    data[0] = Deleted ? 1 : 0;
    const int32_t fields[] = {Parent, FirstChild, LastChild, PrevSibling, NextSibling,
                              Total,  Children,   _Unused1,  _Unused2};
    for (size_t k = 0; k < std::size(fields); ++k)
        PutLE<int32_t>(data + 1 + 4 * k, fields[k]);
}

namespace {

QString number(int element)
{
    return QString::number(element);
}

const QString RepairAdvice = QStringLiteral("Use File : Repair collection");

// The report of a walk that met a node twice.
void ReportCircularBranch(int node)
{
    ErrorMsg(QStringLiteral("Circular branch in Contents\r\nParent node: #") + number(node) + QStringLiteral("\r\n")
             + RepairAdvice);
}

// Thrown inside a walk that went round more often than the file has nodes.
class ECircularBranch : public Exception {
public:
    // Carries the node at which the walk gave up, so that the handler can name it through
    // ReportCircularBranch after the walk itself has been left.
    explicit ECircularBranch(int node) : Exception(QStringLiteral("Circular branch at #") + number(node)), Node(node)
    {
    }
    int Node;
};

// One level of a tree position: the range of the B-th of C children (the
// range 0..1 split in C + 1 parts), X the position inside that child.
long double NestTreePosition(int B, int C, long double X)
{
    // B counts from 1, so the first of the C + 1 parts belongs to no child. This keeps the parent,
    // at X = 0, ahead of its first child. With C = 3 the children start at 0.25, 0.5 and 0.75, and
    // the second one's branch lies in 0.5 to 0.75.
    const double lo = double(B) / (C + 1);
    const double hi = double(B + 1) / (C + 1);
    return lo + (hi - lo) * X;
}

// Turns a position around into a whole number: the root at 0 becomes 1000000000 and a position of
// 0.25 becomes 750000000. Elements that come earlier in the tree therefore have the larger
// ordinals.
int TreeOrdinalOfPosition(long double X)
{
    return int(1000000000 - Round(double(X * 1000000000.0L)));
}

} // namespace

// The strict way to read a node: failures throw, and the public getters turn them into messages
// and default results. Element numbers start at 1 while file records start at 0, so element 1 is
// record 0. Number 0, which the links use for "none", is out of range here and must be caught by
// the caller.
THElement TDatabase::ReadNode(int ElementNo)
{
    TTreeScope scope(*this);
    if (!HFile.IsOpen())
        throw EReadError(QStringLiteral("The knowledge tree file is not open"));
    if (ElementNo < 1 || ElementNo > HFile.RecordCount())
        throw ERangeError(QStringLiteral("Knowledge tree element #%1 beyond the file of %2 elements")
                              .arg(ElementNo)
                              .arg(HFile.RecordCount()));
    char bytes[HElementRecordSize];
    HFile.ReadRecord(int64_t(ElementNo) - 1, bytes);
    THElement node;
    node.Read(bytes);
    return node;
}

// The counterpart of ReadNode, with the same numbering and the same exceptions. It replaces the
// whole record, so callers read a node, change it and write it back; a copy read before some other
// write to the same node would undo that write.
void TDatabase::WriteNode(int ElementNo, const THElement &node)
{
    TTreeScope scope(*this);
    if (!HFile.IsOpen())
        throw EWriteError(QStringLiteral("The knowledge tree file is not open"));
    // A node is written at its place; one past the last node extends the file.
    if (ElementNo < 1 || ElementNo > HFile.RecordCount() + 1)
        throw ERangeError(QStringLiteral("Knowledge tree element #%1 beyond the file of %2 elements")
                              .arg(ElementNo)
                              .arg(HFile.RecordCount()));
    char bytes[HElementRecordSize];
    node.Write(bytes);
    HFile.WriteRecord(int64_t(ElementNo) - 1, bytes);
}

// ---- File access ----

THElement TDatabase::ReadHElement(int ElementNo)
{
    // For callers that cannot handle an exception. After the message they get a
    // default-constructed node, which the return value alone does not tell apart from a node read
    // from the file.
    try {
        return ReadNode(ElementNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot read knowledge tree element #") + number(ElementNo), &e);
        return THElement();
    }
}

void TDatabase::InitHElement(THElement &HElement)
{
    HElement = THElement();
}

// Counts records, deleted nodes included, because deletion only marks a node. The walks in this
// file use the number as their step limit: a path without a cycle cannot visit more nodes than
// there are records.
int TDatabase::GetHierarchySize()
{
    try {
        TTreeScope scope(*this);
        return HFile.IsOpen() ? int(HFile.RecordCount()) : 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine the size of the knowledge tree"), &e);
        return 0;
    }
}

// ---- Reading one node ----

int TDatabase::GetParent(int ElementNo)
{
    // A failure is answered with 1, the root, after a message. The root's own parent is 0, and the
    // walks that climb by parent links end there.
    if (ElementNo == 0) {
        ErrorMsg(QStringLiteral("Cannot get parent of Element #0"));
        return 1;
    }
    try {
        return ReadNode(ElementNo).Parent;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get parent of Element #") + number(ElementNo), &e);
        return 1;
    }
}

int TDatabase::GetFirstChild(int ElementNo)
{
    try {
        return ReadNode(ElementNo).FirstChild;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot locate first child"), &e);
        return 1;
    }
}

int TDatabase::GetLastChild(int ElementNo)
{
    try {
        return ReadNode(ElementNo).LastChild;
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot locate last child"));
        return 1;
    }
}

// Element 0 gives 0 without a message, so a caller may step past the end of a sibling chain. A
// failed read also gives 0, but only after a message.
int TDatabase::GetNextSibling(int ElementNo)
{
    if (ElementNo == 0)
        return 0;
    try {
        return ReadNode(ElementNo).NextSibling;
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot find next sibling"));
        return 0;
    }
}

int TDatabase::GetPreviousSibling(int ElementNo)
{
    if (ElementNo == 0)
        return 0;
    try {
        return ReadNode(ElementNo).PrevSibling;
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot find previous sibling"));
        return 0;
    }
}

// Decided by the FirstChild link and not by the stored Children count.
bool TDatabase::HasChildren(int ElementNo)
{
    try {
        return ReadNode(ElementNo).FirstChild > 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot find children of ") + number(ElementNo), &e);
        return false;
    }
}

// The count is stored in 32 bits but returned in 16, so a value outside 0 to 65535 is refused
// instead of being cut: 65536 would otherwise come back as 0. The exception is caught just below,
// and the caller gets 1 after a message.
uint16_t TDatabase::GetChildrenCount(int ElementNo)
{
    try {
        const int children = ReadNode(ElementNo).Children;
        if (children < 0 || children > 65535)
            throw ERangeError(QStringLiteral("%1 children do not fit a 16-bit count").arg(children));
        return uint16_t(children);
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot get children count for element #") + number(ElementNo));
        return 1;
    }
}

// Returns the stored Total, which the tree changes keep up to date; nothing is counted here. The
// element itself is not included, which is why GetDescendants and MoveHElement add 1 for the size
// of a branch.
int TDatabase::GetDescendantCount(int ElementNo)
{
    if (ElementNo == 0)
        return 0;
    try {
        return ReadNode(ElementNo).Total;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get descendant count for ") + ElementDescription(ElementNo), &e);
        return 0;
    }
}

// ---- Walking the tree ----

int TDatabase::GetLastBranchElement(int ElementNo)
{
    // Follows LastChild links down until a node has none; that node is the last of the branch in
    // tree order, and a leaf is its own answer. If the walk fails, the message is shown and the
    // node reached so far is returned.
    int last = ElementNo;
    try {
        TTreeScope scope(*this);
        const int limit = GetHierarchySize();
        for (int steps = 0;; ++steps) {
            const int child = ReadNode(last).LastChild;
            if (child == 0)
                return last;
            // The steps counted are moves already made. N nodes allow at most N - 1 moves down, so
            // a further child after N moves proves a cycle.
            if (steps >= limit)
                throw ECircularBranch(last);
            last = child;
        }
    } catch (const ECircularBranch &e) {
        ReportCircularBranch(e.Node);
    } catch (...) {
    }
    ErrorMsg(QStringLiteral("Cannot find successor to hierarchy element ") + number(ElementNo));
    return last;
}

// Steps back in tree order, where a parent comes before its children. The node just before an
// element is the last one in its previous sibling's branch or, for a first child, the parent. The
// root has no predecessor and gives 0.
int TDatabase::GetPreviousElement(int ElementNo)
{
    try {
        if (ElementNo == 1)
            return 0;
        TTreeScope scope(*this);
        const THElement node = ReadNode(ElementNo);
        if (node.PrevSibling != 0)
            return GetLastBranchElement(node.PrevSibling);
        return node.Parent;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot find predecessor to hierarchy element ") + number(ElementNo), &e);
        return 0;
    }
}

// Steps forward in tree order: into the first child if there is one, otherwise to the next sibling
// of the element or of its nearest ancestor that has one. With root 1, children 2 and 3, and 4
// under 2, the order is 1, 2, 4, 3. After the last element the result is 0.
int TDatabase::GetNextElement(int ElementNo)
{
    try {
        if (!CorrectElement(ElementNo))
            return 0;
        TTreeScope scope(*this);
        const THElement node = ReadNode(ElementNo);
        if (node.FirstChild != 0)
            return node.FirstChild;
        // Up the tree to the nearest node with a next sibling; no walk up is
        // longer than the tree is deep, so a longer one goes round a cycle.
        const int limit = GetHierarchySize();
        int steps = 0;
        int n = ElementNo;
        // Starts at the element itself, so its own next sibling is tried before those of its
        // ancestors. The root ends the climb.
        while (n > 1) {
            const THElement up = ReadNode(n);
            if (++steps > limit) {
                ErrorMsgDataLoss(QStringLiteral("Circular contents branch"));
                return 0;
            }
            if (up.NextSibling != 0)
                return up.NextSibling;
            n = up.Parent;
        }
        return 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get previous element of ") + ElementDescription(ElementNo), &e);
        return 0;
    }
}

// Finds the element that follows a whole branch in tree order, the place where a walk over that
// branch must stop. A result of 1 means the branch runs to the end of the tree, or that the walk
// failed, in which case a message was shown.
int TDatabase::GetLastReviewElement(int ElementNo)
{
    try {
        TTreeScope scope(*this);
        int n = ElementNo;
        // A leaf stands for its parent's branch. With root 1, children 2 and 3, and 4 under 2,
        // asking for 4 climbs to 2 and gives 3, the same as asking for 2.
        if (n != 1 && ReadNode(n).FirstChild == 0)
            n = ReadNode(n).Parent;
        const int limit = GetHierarchySize();
        for (int steps = 0; n > 1; ++steps) {
            if (steps > limit)
                throw ECircularBranch(n);
            const THElement node = ReadNode(n);
            if (node.NextSibling != 0)
                return node.NextSibling;
            n = node.Parent;
        }
        return 1;
    } catch (const ECircularBranch &e) {
        ReportCircularBranch(e.Node);
    } catch (...) {
    }
    ErrorMsg(QStringLiteral("Cannot access last review element"));
    return 1;
}

namespace {

// The nearest live element of the type in one direction of tree order; 0 when
// the walk runs out. Throws ECircularBranch when it meets more elements than
// the tree holds.
int walkToType(TDatabase &db, int ElementNo, TElementType TheType, bool forward)
{
    // The scopes span the whole walk, since each step reads a tree node and then the element's
    // deletion mark and type.
    TTreeScope tree(db);
    TRecordsScope records(db);
    // Each element is met once in a sound tree.
    const int limit = db.GetHierarchySize();
    int n = ElementNo;
    for (int steps = 0; steps <= limit; ++steps) {
        // The step comes before the test, so the starting element is never its own answer, even if
        // it has the type.
        n = forward ? db.GetNextElement(n) : db.GetPreviousElement(n);
        if (n == 0)
            return 0;
        if (!db.IsDeleted(n) && db.IsType(n, TheType))
            return n;
    }
    throw ECircularBranch(n);
}

} // namespace

// 0 means that no further element of the type exists, or that the walk failed; a failure also
// shows a message.
int TDatabase::GetNextTypedElement(int ElementNo, TElementType TheType)
{
    try {
        return walkToType(*this, ElementNo, TheType, true);
    } catch (const ECircularBranch &e) {
        ReportCircularBranch(e.Node);
    } catch (...) {
    }
    ErrorMsg(QStringLiteral("Cannot locate next typed element"));
    return 0;
}

int TDatabase::GetPreviousTypedElement(int ElementNo, TElementType TheType)
{
    try {
        return walkToType(*this, ElementNo, TheType, false);
    } catch (const ECircularBranch &e) {
        ReportCircularBranch(e.Node);
    } catch (...) {
    }
    ErrorMsg(QStringLiteral("Cannot locate previous typed element"));
    return 0;
}

int TDatabase::GetNextTopic(int ElementNo)
{
    SetWaitCursor();
    // A failed search comes back as 0 rather than as an exception, so the cursor is restored after
    // it as well.
    const int next = GetNextTypedElement(ElementNo, etTopic);
    RestoreCursor();
    return next;
}

int TDatabase::GetNextItem(int ElementNo)
{
    return GetNextTypedElement(ElementNo, etItem);
}

int TDatabase::GetPreviousTopic(int ElementNo)
{
    return GetPreviousTypedElement(ElementNo, etTopic);
}

// Goes by element number and not by place in the tree. When no live element has a higher number
// the result is 1, so stepping on from the last one starts again at the root.
int TDatabase::GetNextElementNo(int ElementNo)
{
    try {
        TRecordsScope records(*this);
        const int size = ItemInfoSize();
        for (int n = ElementNo + 1; n <= size; ++n)
            if (!IsDeleted(n))
                return n;
        return 1;
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot get next element number"));
        return 1;
    }
}

// Searches downwards by number and falls back to 1, which is returned without a look at its
// deletion mark.
int TDatabase::GetPrevElementNo(int ElementNo)
{
    try {
        TRecordsScope records(*this);
        for (int n = ElementNo - 1; n > 1; --n)
            if (!IsDeleted(n))
                return n;
        return 1;
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot get previous element number"));
        return 1;
    }
}

int TDatabase::GetFollowingElement(int ElementNo)
{
    try {
        // What the caller gets at the end depends on the mode: the two tree walks run out with 0,
        // while stepping by number goes back to 1.
        switch (Services().ElementWindow().NextElementMode()) {
        case ntTopic:
            return GetNextTopic(ElementNo);
        case ntElement:
            return GetNextElement(ElementNo);
        case ntNumber:
            return GetNextElementNo(ElementNo);
        case ntPending:
            return GetNextPendingElement(ElementNo);
        }
        return 1;
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot locate next element"));
        return 1;
    }
}

// ---- Relations ----

void TDatabase::GetPathList(int ElementNo, TQueue &PathList)
{
    // Lists the element first, then its parent, and so on up to the root as the last item. An
    // element that CorrectElement refuses leaves the list empty. On a cycle the list keeps the
    // nodes met before the repeated one.
    try {
        PathList.Clear(false);
        if (!CorrectElement(ElementNo))
            return;
        TTreeScope scope(*this);
        PathList.Add(ElementNo, NotUnique);
        int parent = ReadNode(ElementNo).Parent;
        while (parent != 0) {
            if (PathList.InQueue(parent)) {
                ReportCircularBranch(parent);
                return;
            }
            PathList.Add(parent, NotUnique);
            parent = ReadNode(parent).Parent;
        }
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot get hierarchy path list"));
    }
}

bool TDatabase::IsDescendant(int child, int Parent)
{
    // The order of these two tests matters. Everything counts as a descendant of the root, the
    // root itself included, and this answer needs no file access. For any other Parent the
    // relation is strict: the climb starts at the child's parent, so an element is not its own
    // descendant.
    if (Parent == 1)
        return true;
    if (child == 1)
        return false;
    try {
        if (child == 0) {
            ErrorMsg(QStringLiteral("Child cannot be #0 at IsDescendant"));
            return false;
        }
        TTreeScope scope(*this);
        const int size = GetHierarchySize();
        int c = child;
        for (int steps = 0;; ++steps) {
            // Checked before the read so that a broken parent link gets a message naming both the
            // bad number and the file size. A parent of 0 met below the root level also ends here.
            if (c > size || c < 1) {
                ErrorMsg(QStringLiteral("Child access beyond contents file\r\nChild #") + number(c)
                         + QStringLiteral("\r\nFile size: ") + number(size));
                return false;
            }
            if (steps > size)
                throw ECircularBranch(c);
            const int a = ReadNode(c).Parent;
            if (a == Parent)
                return true;
            if (a == 1)
                return false;
            c = a;
        }
    } catch (const ECircularBranch &e) {
        ReportCircularBranch(e.Node);
        return false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Knowledge tree error while determining if ") + number(child)
                        + QStringLiteral(" is child of ") + number(Parent),
                    &e);
        return false;
    }
}

int TDatabase::CommonParent(int Element1, int Element2)
{
    try {
        TTreeScope scope(*this);
        TQueue path1(QString(), InMemory), path2(QString(), InMemory);
        GetPathList(Element1, path1);
        GetPathList(Element2, path2);
        // From the root side, the root itself not counted.
        int shared = 0;
        // Both lists end with the root at item Size, so Size - i starts one level below it. For
        // the paths 5, 2, 1 and 6, 2, 1 the first comparison is 2 with 2 and the second is 5 with
        // 6, which ends the loop.
        for (int i = 1; i < std::min(path1.Size, path2.Size); ++i) {
            if (path1.GetItem(path1.Size - i) != path2.GetItem(path2.Size - i))
                break;
            ++shared;
        }
        return shared == 0 ? 1 : shared;
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot determine common parent"));
        return 1;
    }
}

// Counts from 1 along the parent's sibling chain, so the cost grows with the number of siblings. A
// read failure or a cycle is thrown on to the caller; only the question about the root is answered
// with a message.
int TDatabase::ChildPosition(int ElementNo)
{
    const THElement node = ReadNode(ElementNo);
    if (node.Parent == 0) {
        ErrorMsg(QStringLiteral("Cannot determine child position for the root"));
        return 1;
    }
    const int limit = GetHierarchySize();
    int position = 1;
    for (int c = ReadNode(node.Parent).FirstChild; c != 0 && c != ElementNo; c = ReadNode(c).NextSibling) {
        if (position > limit)
            throw ECircularBranch(node.Parent);
        ++position;
    }
    return position;
}

int TDatabase::GetTreeOrdinal(int ElementNo)
{
    try {
        TTreeScope scope(*this);
        // Built from the element upwards: its own position is 0, and each level fits the value so
        // far into the range of the child it came from. For the second of three children, below
        // the only child of the root, x goes 0, 0.5, 0.75 and the ordinal is 250000000.
        long double x = 0;
        const int limit = GetHierarchySize();
        int n = ElementNo;
        for (int steps = 0; n != 1; ++steps) {
            if (steps > limit)
                throw ECircularBranch(n);
            const int p = ReadNode(n).Parent;
            // A node without a parent ends the climb as the root would.
            if (p == 0)
                break;
            const int c = GetChildrenCount(p);
            const int b = ChildPosition(n);
            x = NestTreePosition(b, c, x);
            n = p;
        }
        return TreeOrdinalOfPosition(x);
    } catch (const ECircularBranch &e) {
        ReportCircularBranch(e.Node);
    } catch (...) {
    }
    ErrorMsg(QStringLiteral("Cannot get tree ordinal\r\n") + ElementDescription(ElementNo));
    return 0;
}

// Gives the ordinals GetTreeOrdinal would give, but for the whole tree in one walk, without
// counting along the siblings again for each element. The result is indexed by element number;
// place 0 stands for no element and keeps -1, as does each element the walk cannot place.
std::vector<int> TDatabase::GetTreeOrdinals()
{
    std::vector<int> ordinals;
    try {
        TTreeScope scope(*this);
        const int size = GetHierarchySize();
        ordinals.assign(size + 1, -1);
        if (size < 1)
            return ordinals;
        // The links the walk follows, read from the file in one pass; -1
        // children for a node beyond what could be read.
        struct TLinks {
            int32_t Parent = 0, FirstChild = 0, NextSibling = 0, Children = -1;
        };
        std::vector<TLinks> links(size + 1);
        constexpr int Stretch = 4096;
        for (int from = 1; from <= size; from += Stretch) {
            const QByteArray bytes = HFile.ReadRecords(from - 1, std::min(Stretch, size - from + 1));
            const int read = int(bytes.size() / HElementRecordSize);
            for (int k = 0; k < read; ++k) {
                THElement node;
                // fromRawData does not copy, so the array is valid only while bytes lives. The
                // node has taken its values out by the end of the statement.
                node.Read(QByteArray::fromRawData(bytes.constData() + qsizetype(k) * HElementRecordSize,
                                                  HElementRecordSize));
                links[from + k] = {node.Parent, node.FirstChild, node.NextSibling, node.Children};
            }
            // A short read before the end of the file means the rest cannot be had. The links not
            // filled in keep -1 children, which the walk takes as a dead end.
            if (read < Stretch && from + read <= size)
                break;
        }
        // One frame per level of the path from the root: the parent, its
        // children count, the child being walked and its position.
        struct TFrame {
            // Next is -1 until the current child has been looked at, then holds that child's next
            // sibling. It is saved before the child's branch is entered, so the frame knows where
            // to go on when the branch is done.
            int Parent, Count, Child, Position, Next;
        };
        // The same range GetChildrenCount accepts. A node with a count outside it may get an
        // ordinal itself, but its branch is not entered, because its children's ranges could not
        // be worked out.
        auto countable = [](int children) { return children >= 0 && children <= 65535; };
        std::vector<TFrame> path;
        std::vector<bool> met(size + 1, false);
        met[1] = true;
        ordinals[1] = TreeOrdinalOfPosition(0);
        if (countable(links[1].Children))
            path.push_back({1, links[1].Children, links[1].FirstChild, 1, -1});
        // The path is an explicit stack and not recursion, so a very deep tree does not use up the
        // call stack. Each round deals with one child of the deepest open node; the loop ends when
        // the root's frame is taken off.
        while (!path.empty()) {
            TFrame &frame = path.back();
            if (frame.Next >= 0) {
                // Back from the child's branch: on to its next sibling.
                frame.Child = frame.Next;
                frame.Next = -1;
                // Moves on for each link of the chain, even for an element that was not placed.
                // Positions so agree with ChildPosition, which also counts links.
                ++frame.Position;
            }
            const int n = frame.Child;
            // The end of the sibling chain, or a link out of the file or round
            // a cycle: what is not reached here keeps -1.
            if (n < 1 || n > size || met[n] || links[n].Children == -1) {
                path.pop_back();
                continue;
            }
            // Marked before the parent link is checked, so that a chain running through misplaced
            // elements still ends when it comes round again.
            met[n] = true;
            const TLinks &node = links[n];
            frame.Next = node.NextSibling;
            // An element whose parent link disagrees with the walk is not
            // placed by it.
            if (node.Parent != frame.Parent)
                continue;
            long double x = 0;
            // From the deepest level to the root, the same order and arithmetic as in
            // GetTreeOrdinal, so both round alike. Carrying a range down from the root instead
            // could give slightly different numbers.
            for (auto level = path.rbegin(); level != path.rend(); ++level)
                x = NestTreePosition(level->Position, level->Count, x);
            ordinals[n] = TreeOrdinalOfPosition(x);
            // Entering the branch must stay the last step of the round: push_back may move the
            // frames in memory, after which the reference frame no longer holds.
            if (node.FirstChild != 0 && countable(node.Children))
                path.push_back({n, node.Children, node.FirstChild, 1, -1});
        }
    } catch (...) {
        // What the walk did not reach keeps -1.
    }
    return ordinals;
}

// Adds the direct children in sibling order to what Queue already holds. Start with an empty
// queue: a later sibling that is already in it is taken for a cycle and ends the walk.
void TDatabase::GetChildren(int ElementNo, TQueue &Queue)
{
    SetWaitCursor();
    std::unique_ptr<TProgressBox> box;
    try {
        TTreeScope scope(*this);
        // The stored count only decides whether to look for children and how long the progress bar
        // is. The children themselves come from the links, so the number added can differ from it.
        const int count = GetChildrenCount(ElementNo);
        if (count > 0) {
            if (count > 400) {
                box = std::make_unique<TProgressBox>();
                box->Show(QStringLiteral("Collecting elements"), count);
            }
            int child = ReadNode(ElementNo).FirstChild;
            int taken = 0;
            while (child != 0) {
                Queue.Add(child, NotUnique);
                ++taken;
                if (box && taken % 30 == 0) {
                    box->ShowDone(taken);
                    // Stopping by the user leaves the children collected so far in the queue, and
                    // the caller is not told.
                    if (box->Break())
                        break;
                }
                child = ReadNode(child).NextSibling;
                if (child != 0 && Queue.InQueue(child)) {
                    ErrorMsg(QStringLiteral("Circular branch at Element #") + number(ElementNo)
                             + QStringLiteral("\r\n") + RepairAdvice);
                    break;
                }
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot collect descendants of ") + ElementDescription(ElementNo), &e);
    }
    RestoreCursor();
}

// Replaces the contents of Queue with the whole branch in tree order, the element itself first.
// The result is false only when the user stops the collecting; a failure is reported by message
// and leaves it true.
bool TDatabase::GetDescendants(int ElementNo, TQueue &Queue)
{
    SetWaitCursor();
    bool result = true;
    std::unique_ptr<TProgressBox> box;
    try {
        TTreeScope scope(*this);
        Queue.Clear(false);
        const int descendants = GetDescendantCount(ElementNo);
        if (descendants == 0) {
            Queue.Add(ElementNo, NotUnique);
        } else {
            if (descendants + 1 > 300) {
                box = std::make_unique<TProgressBox>();
                box->Show(QStringLiteral("Collecting elements in: ") + ElementTitle(ElementNo), descendants + 1);
            }
            const int end = GetLastReviewElement(ElementNo);
            // No sound branch holds more nodes than the file.
            const int limit = GetHierarchySize();
            int x = ElementNo;
            // The test comes after the step because for the root the end is 1, the starting
            // element itself. A branch at the end of the tree also has 1 as its end, never meets
            // it, and stops when GetNextElement gives 0.
            do {
                Queue.Add(x, NotUnique);
                if (Queue.Size > limit)
                    throw ECircularBranch(x);
                if (box && Queue.Size % 100 == 0) {
                    box->ShowDone(Queue.Size);
                    if (box->Break()) {
                        result = false;
                        break;
                    }
                }
                x = GetNextElement(x);
            } while (x != end && x != 0);
        }
    } catch (const ECircularBranch &e) {
        ReportCircularBranch(e.Node);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot collect descendants of ") + ElementDescription(ElementNo), &e);
    }
    RestoreCursor();
    return result;
}

// ---- Changes ----

namespace {

// Counts a child more or less (Delta above or below 0) and Delta descendants
// more at ElementNo, whose node as read (with the tree open) is e, and writes
// it with the counts (a failure throws); then Delta descendants more at each
// of its ancestors (failures reported).
void AdjustCounts(TDatabase &db, int ElementNo, THElement e, int Delta)
{
    // A branch hangs on its parent as one child, however many nodes it holds: for Delta = 5
    // Children grows by 1 and Total by 5. Only this node's Children changes; the ancestors above
    // get just the new Total.
    if (Delta > 0)
        ++e.Children;
    else if (Delta < 0)
        --e.Children;
    e.Total += Delta;
    char bytes[HElementRecordSize];
    e.Write(bytes);
    // The node is written as passed in, together with any links the caller has changed in it. No
    // range check is needed for a number the node was just read from.
    db.HFile.WriteRecord(int64_t(ElementNo) - 1, bytes);
    try {
        const int limit = db.GetHierarchySize();
        int a = e.Parent;
        for (int steps = 0; a > 0; ++steps) {
            if (steps > limit) {
                ReportCircularBranch(a);
                return;
            }
            // Every ancestor is read and written at its place straight away:
            // the size of the file is known, and the walk is as long as the
            // branch is deep.
            if (a > limit)
                throw ERangeError(QStringLiteral("Knowledge tree element #%1 beyond the file of %2 elements")
                                      .arg(a)
                                      .arg(limit));
            db.HFile.ReadRecord(int64_t(a) - 1, bytes);
            THElement up;
            up.Read(bytes);
            // The allowance of |Delta| is needed by moves, which add a branch at its new place
            // before taking it off the old one. With a collection total of 10, a shared ancestor
            // at 9 and a branch of 4, the first pass makes it 13, and the second tests 13 - 4 = 9
            // and goes on. When the test does stop the walk, the counts written so far stay.
            if (up.Total - std::abs(Delta) > db.DataRecord.Total) {
                ErrorMsg(QStringLiteral("Element count at #") + number(a)
                         + QStringLiteral(" greater than element total\r\n   Descendants total: ")
                         + number(up.Total - Delta) + QStringLiteral("\r\n   Collection total: ")
                         + number(db.DataRecord.Total) + QStringLiteral("\r\n   ") + RepairAdvice);
                return;
            }
            up.Total += Delta;
            up.Write(bytes);
            db.HFile.WriteRecord(int64_t(a) - 1, bytes);
            a = up.Parent;
        }
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot set hierarchy element count at ") + db.ElementDescription(ElementNo));
    }
}

} // namespace

// Reads the node afresh from the file, so a caller that has changed its links must write them
// before calling, and must not write an older copy afterwards. Failures are reported and not
// thrown.
void TDatabase::AdjustHierarchyCount(int ElementNo, int Delta)
{
    try {
        TTreeScope scope(*this);
        AdjustCounts(*this, ElementNo, ReadNode(ElementNo), Delta);
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot set hierarchy element count at ") + ElementDescription(ElementNo));
    }
}

// InsertNode for callers that want a message instead of an exception.
void TDatabase::InsertHElement(int NewElement, int DestNode, TDropMode Mode)
{
    try {
        InsertNode(NewElement, DestNode, Mode);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot add element to knowledge tree"), &e);
    }
}

// NewElement may be an existing record or the number one past the end, in which case writing it
// extends the file. Its old record is replaced by a node without children. Only dmAbove and
// dmOnNode do anything; dmBelow has to be turned into one of them first, as ChangeNodeDropTarget
// does.
void TDatabase::InsertNode(int NewElement, int DestNode, TDropMode Mode)
{
    {
        TTreeScope scope(*this);
        THElement n;
        InitHElement(n);
        // Puts the new node between DestNode and its previous sibling. The parent's LastChild
        // needs no change, since DestNode still follows the new node.
        if (Mode == dmAbove) {
            THElement d = ReadNode(DestNode);
            const int p = d.Parent, q = d.PrevSibling;
            d.PrevSibling = NewElement;
            WriteNode(DestNode, d);
            if (p != 0) {
                THElement parent = ReadNode(p);
                if (parent.FirstChild == DestNode)
                    parent.FirstChild = NewElement;
                // Takes the parent with its new FirstChild, so this single write must come after
                // that change.
                AdjustCounts(*this, p, parent, +1);
            }
            if (q != 0) {
                THElement previous = ReadNode(q);
                previous.NextSibling = NewElement;
                WriteNode(q, previous);
            }
            n.Parent = p;
            n.PrevSibling = q;
            n.NextSibling = DestNode;
            WriteNode(NewElement, n);
        } else if (Mode == dmOnNode) {
            // Appends the new node behind the last child. In a node without children it becomes
            // both first and last.
            THElement d = ReadNode(DestNode);
            const int l = d.LastChild;
            d.LastChild = NewElement;
            if (d.FirstChild == 0)
                d.FirstChild = NewElement;
            // The new links and counts in one write.
            AdjustCounts(*this, DestNode, d, +1);
            if (l != 0) {
                THElement last = ReadNode(l);
                last.NextSibling = NewElement;
                WriteNode(l, last);
            }
            n.Parent = DestNode;
            n.PrevSibling = l;
            WriteNode(NewElement, n);
        }
    }
}

// Takes one node out of the tree: its neighbours are joined and the record is marked but kept, so
// no other element changes its number. The ancestors lose exactly one descendant, which fits a
// node whose own children are already gone.
bool TDatabase::DeleteHElement(int ElementNo)
{
    try {
        TTreeScope scope(*this);
        THElement e = ReadNode(ElementNo);
        if (e.Deleted) {
            // Its links are stale: nothing else is touched.
            ErrorMsg(QStringLiteral("Deleting knowledge tree element that has already been deleted #")
                     + number(ElementNo));
            return false;
        }
        e.Deleted = true;
        WriteNode(ElementNo, e);
        // The neighbours are taken from the node as read; the marked record keeps these links,
        // although nothing in the tree points to it any more.
        const int p = e.Parent, q = e.PrevSibling, s = e.NextSibling;
        if (p != 0) {
            THElement parent = ReadNode(p);
            // For an only child both neighbours are 0, so both ends of the parent's chain become
            // 0.
            if (s == 0)
                parent.LastChild = q;
            if (q == 0)
                parent.FirstChild = s;
            // Must come before the count is adjusted: AdjustHierarchyCount reads the parent again
            // and writes it with the new counts, which a later write of this copy would undo.
            WriteNode(p, parent);
            AdjustHierarchyCount(p, -1);
        }
        if (q != 0) {
            THElement previous = ReadNode(q);
            previous.NextSibling = s;
            WriteNode(q, previous);
        }
        if (s != 0) {
            THElement next = ReadNode(s);
            next.PrevSibling = q;
            WriteNode(s, next);
        }
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot access element that is to be deleted"), &e);
        return false;
    }
}

// Moves a node with its branch. The node is linked in at the new place, then the old parent and
// the old neighbours are mended. Only the top node's links change; the branch below hangs on it as
// before. The result is also false when the node already stands where it should go.
bool TDatabase::MoveHElement(int source, int dest, TDropMode DragDropMode)
{
    const int s = source;
    int d = dest;
    TDropMode mode = DragDropMode;
    if (s == 0 || d == 0) {
        ErrorMsg(QStringLiteral("Cannot move Element #0"));
        return false;
    }
    if (d == s) {
        InfoMsg(QStringLiteral("Cannot move element onto itself\r\n") + ElementDescription(d));
        return false;
    }
    // Prevents a branch from being hung below itself, which would make a cycle. The root can never
    // be moved either, because IsDescendant answers true for anything asked about it.
    if (IsDescendant(d, s)) {
        InfoMsg(QStringLiteral("Cannot move an element to its own descendant:\r\n") + ElementDescription(s)
                + QStringLiteral("\r\n") + ElementDescription(d));
        return false;
    }
    try {
        TTreeScope scope(*this);
        // The target becomes the next sibling or the parent of d. Neither can lie below s when d
        // does not, so the descendant test still holds. But the next sibling may be s itself,
        // which is why d == s is tested again.
        if (mode == dmBelow)
            ChangeNodeDropTarget(d, mode);
        // The root has no siblings; nothing goes above it.
        if ((mode != dmAbove && mode != dmOnNode) || (mode == dmAbove && d == 1) || d == s)
            return false;
        THElement sNode = ReadNode(s);
        const int o = sNode.Parent;
        // The size of the moved branch: the node and its descendants. A leaf has Total 0 and moves
        // with w = 1.
        const int w = sNode.Total + 1;
        if (mode == dmAbove && sNode.NextSibling == d)
            return false;
        if (mode == dmOnNode && ReadNode(d).LastChild == s)
            return false;
        int q = 0, r = 0;
        int dp = 0;
        if (mode == dmOnNode) {
            THElement dNode = ReadNode(d);
            const int l = dNode.LastChild;
            dNode.LastChild = s;
            if (dNode.FirstChild == 0)
                dNode.FirstChild = s;
            // Written before the counts, because AdjustHierarchyCount reads d again and adds to
            // what it finds there.
            WriteNode(d, dNode);
            AdjustHierarchyCount(d, +w);
            if (l != 0) {
                THElement last = ReadNode(l);
                last.NextSibling = s;
                WriteNode(l, last);
            }
            sNode = ReadNode(s);
            // The old neighbours must be taken before the links are overwritten; they are needed
            // at the end to close the gap s leaves.
            q = sNode.PrevSibling;
            r = sNode.NextSibling;
            sNode.Parent = d;
            sNode.PrevSibling = l;
            sNode.NextSibling = 0;
            WriteNode(s, sNode);
        } else {
            THElement dNode = ReadNode(d);
            const int dq = dNode.PrevSibling;
            dp = dNode.Parent;
            dNode.PrevSibling = s;
            // Here s stands directly below d and moves above it. The link is cleared so that d
            // does not point back to s; since d is then also the old previous sibling q, the
            // mending at the end gives it r.
            if (dNode.NextSibling == s)
                dNode.NextSibling = 0;
            WriteNode(d, dNode);
            sNode = ReadNode(s);
            q = sNode.PrevSibling;
            r = sNode.NextSibling;
            sNode.Parent = dp;
            sNode.PrevSibling = dq;
            sNode.NextSibling = d;
            WriteNode(s, sNode);
            if (dq != 0) {
                THElement before = ReadNode(dq);
                before.NextSibling = s;
                WriteNode(dq, before);
            }
            // When s stays under the same parent, that parent is handled once, in the part for the
            // old parent below.
            if (dp != o) {
                THElement parent = ReadNode(dp);
                if (parent.FirstChild == d)
                    parent.FirstChild = s;
                WriteNode(dp, parent);
            }
            AdjustHierarchyCount(dp, +w);
        }
        if (o != 0) {
            // Read only now, since the old parent may be the target or the target's parent, both
            // already written with new links and counts.
            THElement old = ReadNode(o);
            // When s moves to the end of its own parent's chain, LastChild was set to s just
            // before and has to stay; everywhere else the old previous sibling becomes the last.
            if (old.LastChild == s && !(mode == dmOnNode && o == d))
                old.LastChild = q;
            if (old.FirstChild == s)
                old.FirstChild = r;
            if (mode == dmAbove && old.FirstChild == d)
                old.FirstChild = s;
            WriteNode(o, old);
            // Ancestors shared by the old and the new place gained w before and lose it again
            // here, so their totals end as they were.
            AdjustHierarchyCount(o, -w);
        }
        // Both neighbours are read again because either may already have been rewritten as a
        // neighbour at the new place. Moving s to the end of A, s, B writes B as the old last
        // child first, then again here with A as its previous sibling.
        if (q != 0) {
            THElement before = ReadNode(q);
            before.NextSibling = r;
            WriteNode(q, before);
        }
        if (r != 0) {
            THElement after = ReadNode(r);
            after.PrevSibling = q;
            WriteNode(r, after);
        }
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot move element in the contents tree"), &e);
        return false;
    }
}

// Replaces "below" by one of the two modes the tree changes know: above the next sibling or,
// behind the last sibling, onto the parent, which appends there. For the root it means onto the
// root. Other modes pass through unchanged, and so do both arguments when the read fails.
void TDatabase::ChangeNodeDropTarget(int &DestNode, TDropMode &Mode)
{
    if (Mode != dmBelow)
        return;
    try {
        const THElement node = ReadNode(DestNode);
        if (node.NextSibling != 0) {
            DestNode = node.NextSibling;
            Mode = dmAbove;
        } else {
            DestNode = node.Parent == 0 ? 1 : node.Parent;
            Mode = dmOnNode;
        }
    } catch (...) {
        ErrorMsg(QStringLiteral("Error looking for drop target node"));
    }
}

void TDatabase::TransplantHElements(int source, int Destination, bool progress)
{
    std::unique_ptr<TProgressBox> box;
    try {
        TTreeScope scope(*this);
        TQueue children(QString(), InMemory);
        // All children are collected before the first move, because each move rewrites the sibling
        // links a walk would follow.
        GetChildren(source, children);
        if (progress) {
            box = std::make_unique<TProgressBox>();
            box->Show(QStringLiteral("Transplanting elements"), children.Size);
        }
        for (int i = 1; i <= children.Size; ++i) {
            const int c = children.GetItem(i);
            // The destination may itself be a child of source; it stays where it is and takes in
            // its siblings.
            if (c == Destination)
                continue;
            // Each child goes to the end of the destination's chain, so they keep their order. The
            // result is not looked at: a child that cannot be moved does not stop the others.
            MoveHElement(c, Destination, dmOnNode);
            ResetWrongConcept(c, 0);
            if (box)
                box->ShowDone(i);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot transplant items"), &e);
    }
}
