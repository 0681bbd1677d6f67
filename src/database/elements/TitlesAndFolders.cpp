// Element titles and folders. A title is a member of the text registry that
// the element record points at (TitlePtr). Titles the program makes (default,
// child and folder titles) may be replaced; a folder is a dismissed topic
// titled "[<outline number>] <name>", and a branch that has grown too large is
// spread over a balanced tree of such folders.
#include "database/Database.h"
#include "database/FileScopes.h"

#include "database/seams/ContentsServices.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/StrUtils.h"
#include "platform/Exceptions.h"
#include "platform/Numbers.h"
#include "platform/Rounding.h"
#include "registries/Concept.h"
#include "registries/filespace/SlotPaths.h"
#include "registries/text/TextRegistry.h"

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The dated prefix of program-made titles: "2020:10:29 14:05:09:" and a
// blank make 21 characters.
constexpr int DatedPrefixLength = 21;

} // namespace

// ---- Titles ----

QString TDatabase::GetTitleExt(int ElementNo, bool UseDefaults, bool AddConcept)
{
    // Zero is reported as a caller's error, while deleted, missing and default titles are ordinary
    // cases settled further down.
    if (ElementNo == 0) {
        ErrorMsg(QStringLiteral("ElementNo=0 at GetTitle"));
        return QString();
    }
    try {
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        if (record.EStatus == esDeleted || record.TitlePtr == -1)
            return UseDefaults ? QStringLiteral(".. (deleted) ..") : QString();
        // A zero pointer means that no title has been stored. The substitute is built afresh on
        // each call, so for an element other than 1 its time stamp differs from one call to the
        // next. Only element 1 has the collection's name written to its record here, so later
        // reads find a real title.
        if (record.TitlePtr == 0) {
            if (!UseDefaults)
                return QString();
            const QString title = GetDefaultTitle(ElementNo, DatabaseName);
            if (ElementNo == 1)
                SetTitle(1, DatabaseName);
            return title;
        }
        if (!TextRegistry)
            return QString();
        int position = record.TitlePtr;
        QString title = TextRegistry->GetName(position);
        // The prefix exists only in the returned text. The registry member keeps its plain name,
        // so a title read with AddConcept should not be written back with SetTitle.
        if (AddConcept && record.EType == etConcept)
            title.prepend(QStringLiteral("Concept: "));
        return title;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading title for element #") + QString::number(ElementNo), &e);
        return QString();
    }
}

QString TDatabase::ElementTitle(int ElementNo)
{
    // Numbers outside the element records are answered with an empty text here, before GetTitle
    // would report an error or read a record that is not there.
    if (ElementNo < 1 || ElementNo > ItemInfoSize() || !TextRegistry)
        return QString();
    return GetTitle(ElementNo);
}

int TDatabase::SetTitle(int ElementNo, const QString &title)
{
    try {
        TTextRegistry *texts = TextRegistryExt();
        if (!texts)
            throw Exception(QStringLiteral("No text registry"));
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        // A deleted element keeps its mark; it has no title to change.
        if (record.EStatus == esDeleted)
            return 0;
        // The registry gets the current pointer together with the text cut to one line, and
        // answers with the position that holds the title. The record is written only when that
        // position is nonzero and differs from the old one, so a title that stays at the same
        // position costs no record write.
        const int position = texts->SetTitle(record.TitlePtr, OneLineText(title), ElementNo);
        if (position != 0 && position != record.TitlePtr) {
            record.TitlePtr = position;
            SetItemInfo(ElementNo, record);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set element title ") + QString::number(ElementNo), &e);
    }
    return 0;
}

// Points the element at another registry member instead of passing a text, as SetTitle does. A
// deleted element and an unchanged pointer are left alone, so a use is not moved from a member to
// itself.
void TDatabase::SetTitlePointer(int ElementNo, int TitlePtr)
{
    if (ElementNo == 0) {
        ErrorMsg(QStringLiteral("ElementNo=0 at SetTitle"));
        return;
    }
    try {
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        if (record.EStatus == esDeleted || record.TitlePtr == TitlePtr || !TextRegistry)
            return;
        // The member pointer tells MoveRecordUse which field of the record holds the registry
        // position, here TitlePtr.
        MoveRecordUse(TextRegistry, ElementNo, record, &TItemInfo::TitlePtr, TitlePtr);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error writing title for ") + ElementDescription(ElementNo), &e);
    }
}

// Gives the raw registry position: -1 for a deleted element, and 0 when no title is stored. Zero
// also comes back for element 0 and after a read error, so by itself it does not prove that the
// element is merely untitled.
int TDatabase::GetTitleItem(int ElementNo)
{
    if (ElementNo == 0) {
        ErrorMsg(QStringLiteral("ElementNo=0 at GetTitleItem"));
        return 0;
    }
    try {
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        return record.EStatus == esDeleted ? -1 : record.TitlePtr;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading title for element #") + QString::number(ElementNo), &e);
        return 0;
    }
}

void TDatabase::GetTitles(const TQueue &Queue, QStringList &Titles)
{
    // Titles are appended to what the list already holds. The queue counts from 1 and the list
    // from 0, so with an empty list the title of queue entry i lands at index i - 1.
    TRegistryFilesScope texts(TextRegistry);
    TRecordsScope records(*this);
    for (int i = 1; i <= Queue.Size; ++i)
        Titles << GetTitle(Queue.GetItem(i));
}

QString TDatabase::GetDefaultTitle(int ElementNo, const QString &RootName)
{
    // The root element goes by the collection's name, without date or number, and RootName is
    // ignored.
    if (ElementNo == 1)
        return DatabaseName;
    try {
        QString root = RootName;
        // Round brackets inside the name become square ones, so the pair added around the name is
        // the only one in the title. SkippableTitle relies on this when it strips the bracketed
        // part: for element 12, "Base (old)" gives "2020:10:29 14:05:09: #12 (Base [old])".
        root.replace(u'(', u'[').replace(u')', u']');
        return FormatDateTime(QStringLiteral("yyyy:mm:dd hh:nn:ss:"), ClockNow()) + QStringLiteral(" #")
               + QString::number(ElementNo) + QStringLiteral(" (") + root + u')';
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine the default title"), &e);
        return QString();
    }
}

void TDatabase::SetDefaultTitle(int ElementNo, const QString &RootName)
{
    QString title;
    if (ElementNo == 1) {
        title = GetDefaultTitle(ElementNo, RootName);
    } else {
        const QString parentTitle = GetTitle(GetParent(ElementNo));
        // A parent title that is itself only a numbered folder title, such as "[1.2] Physics", is
        // not worth inheriting, so the child gets the dated default. A parent called "Physics"
        // gives "Child: 2020:10:29 14:05:09: Physics".
        if (SkippableTitle(ElementNo, parentTitle))
            title = GetDefaultTitle(ElementNo, RootName);
        else
            title = QStringLiteral("Child: ") + FormatDateTime(QStringLiteral("yyyy:mm:dd hh:nn:ss:"), ClockNow())
                    + u' ' + parentTitle;
    }
    SetTitle(ElementNo, title);
}

// True when the program may replace the title. Each pass tests the known prefixes and patterns,
// then strips one dated prefix and tests what is left. For element 12, "2020:10:29 14:05:09: #12
// (Base)" matches nothing at first, loses its 21 leading characters, and then passes as "#12
// (Base)" through SkippableTitle.
bool TDatabase::StandardTitle(int ElementNo, const QString &title)
{
    try {
        QString t = title;
        for (;;) {
            // "#duplicate" has to come after at least one other character, because the comparison
            // is with 0 and not with -1.
            if (t.startsWith(QLatin1String("Duplicate:")) || t.startsWith(QLatin1String("Child:"))
                || t.startsWith(QLatin1String("Template:")) || t.indexOf(QLatin1String("#duplicate")) > 0)
                return true;
            // U+FFFD is the Unicode replacement character, which stands where text could not be
            // decoded, so a title containing it counts as replaceable.
            if (t.startsWith(QLatin1String("New:")) || t.startsWith(QLatin1String("Extract:"))
                || t.contains(QChar(0xFFFD)) || SkippableTitle(ElementNo, t))
                return true;
            // Only a title that was empty from the start gets here. One that becomes empty by
            // losing its date is answered with false below.
            if (t.isEmpty())
                return true;
            // A colon at index 4 is the whole test for a date, as in "2020:". Such a text has at
            // least five characters, so each removal shortens it and the loop must end.
            if (t.indexOf(u':') != 4)
                return false;
            t.remove(0, DatedPrefixLength);
            if (t.isEmpty())
                return false;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine standard title for ") + ElementDescription(ElementNo), &e);
        return true;
    }
}

// Recognises two forms: a leading outline number in square brackets, and "#<number> (<name>)"
// carrying this element's own number. An empty title is not skippable here, although StandardTitle
// accepts it as replaceable.
bool TDatabase::SkippableTitle(int ElementNo, const QString &TheTitle)
{
    if (TheTitle.isEmpty())
        return false;
    QString t = TheTitle;
    try {
        // Only the bracketed group is judged and the text after it is ignored. "[2.3] Energy" is
        // skippable, while "[draft] Energy" fails at the letter d. "[]" is too short with its two
        // characters, and "[...]" is ruled out by name because its dots would otherwise pass.
        if (t.startsWith(u'[') && t.contains(u']')) {
            const qsizetype close = t.indexOf(u']');
            const QString group = t.left(close + 1);
            t.remove(0, close + 1);
            if (group.size() < 3 || group == QLatin1String("[...]"))
                return false;
            // The exception is caught at the end of this method, so an overlong group is reported
            // and the title is kept as not skippable.
            if (group.size() > 255)
                throw ERangeError(QStringLiteral("Bracketed group too long"));
            for (const QChar c : group)
                if (c != u'.' && c != u'[' && c != u']' && (c < u'0' || c > u'9'))
                    return false;
            return true;
        }
        if (t.startsWith(u'#')) {
            t.remove(0, 1);
            RemoveTaggedText(t, QStringLiteral("("), QStringLiteral(")"));
            // Drops the blank that stood between the number and the bracketed name, so that "12 "
            // can be read as 12. The number must equal ElementNo: "#12 (Base)" on element 15 is
            // not skippable.
            t.chop(1);
            int number = 0;
            return TryStrToInt(t, number) && number == ElementNo;
        }
        return false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine if the title should be replaced\r\n") + t, &e);
        return false;
    }
}

// ---- Folders ----

QString TDatabase::SetFolderTitle(int Root, int Folder, const QString &title)
{
    // Starts with the folder's place among its siblings and puts each ancestor's place in front
    // while climbing. The third child of the second child of Root gets "3", then "2.3". Root's own
    // place is not included when the climb meets Root.
    QString outline = QString::number(ChildPosition(Folder));
    int e = GetParent(Folder);
    // The step limit is the size of the hierarchy, so parent links that run in a circle cannot
    // keep the loop going.
    for (int steps = GetHierarchySize(); e != Root && e != 1 && steps > 0; --steps) {
        outline = QString::number(ChildPosition(e)) + u'.' + outline;
        e = GetParent(e);
    }
    // A title given by the user, or an element that is not a dismissed topic, stays as it is. The
    // outline is returned all the same, because RenameFolders derives the numbers of the siblings
    // from it.
    if (StandardTitle(Folder, GetTitle(Folder)) && IsDismissed(Folder) && IsTopic(Folder))
        SetTitle(Folder, u'[' + outline + QStringLiteral("] ") + title);
    return outline;
}

void TDatabase::RenameFolders(int Root, int Folder, const QString &title)
{
    TRegistryFilesScope texts(TextRegistry);
    TElementFilesScope files(*this);
    SetFolderTitle(Root, Folder, title);
    std::unique_ptr<TProgressBox> box;
    const int total = GetDescendantCount(Folder);
    // Small branches and running imports get no box, and without a box the renaming cannot be
    // broken off.
    if (total > 50 && !Services().Exchange().ImportRunning()) {
        box = std::make_unique<TProgressBox>();
        box->Show(QStringLiteral("Renaming folders"), total);
    }
    int counter = 0;
    // False when the user broke off.
    const auto tick = [&]() {
        ++counter;
        if (!box)
            return true;
        if (box->Break())
            return false;
        if (counter % 15 == 0)
            box->ShowDone(counter);
        return true;
    };
    // Handles all children of x, going down into each before moving to its next sibling. False
    // travels up through every level and ends the whole walk, and titles already changed stay
    // changed. A std::function is used because the lambda calls itself by name.
    std::function<bool(int)> step = [&](int x) {
        int c = GetFirstChild(x);
        if (c == 0)
            return true;
        // Only the first child's outline is worked out by climbing the tree. Its siblings reuse
        // the part up to the last dot: "2.3.1" gives the prefix "2.3." and then "2.3.2". With no
        // dot, lastIndexOf gives -1, the prefix is empty, and the next sibling is simply "2".
        const QString outline = SetFolderTitle(Root, c, title);
        const QString prefix = outline.left(outline.lastIndexOf(u'.') + 1);
        if (!tick())
            return false;
        for (int i = 1;;) {
            if (HasChildren(c) && !step(c))
                return false;
            c = GetNextSibling(c);
            if (c == 0)
                return true;
            // Counts each sibling, including those whose titles are kept, so the numbers show real
            // places and may have gaps among the renamed folders.
            ++i;
            const QString old = GetTitle(c);
            if (!tick())
                return false;
            // The same three conditions as in SetFolderTitle, repeated here because the outline is
            // already known and need not be computed again. They have to be changed together.
            if (StandardTitle(c, old) && IsDismissed(c) && IsTopic(c)) {
                SetTitle(c, u'[' + prefix + QString::number(i) + QStringLiteral("] ") + title);
                if (box)
                    box->ReportExt(old, false, false);
            }
        }
    };
    step(Folder);
}

// Returns the new element's number, or 0 when none could be added. The dismissal matters: without
// it SetFolderTitle would not number the folder and CollectDispensableFolders would not recognise
// it later.
int TDatabase::AddFolder(int CatNo, int Parent)
{
    const int folder = AddNewElement(CatNo, Parent, dmOnNode, etTopic);
    if (folder != 0)
        DismissElement(folder);
    return folder;
}

void TDatabase::CreateFolders(int ElementNo, int Levels, int Branching, TQueue &Folders, TProgressBox *box)
{
    if (box)
        box->ReportExt(QStringLiteral("Creating Folders: #") + QString::number(ElementNo), false, true);
    // At the last level ElementNo itself is a folder to be filled, and only such folders enter the
    // queue. From a root with Levels 3 and Branching 4, 4 + 16 = 20 folders are made and the 16
    // lowest are queued, in tree order.
    if (Levels == 1) {
        Folders.Add(ElementNo, NotUnique);
        return;
    }
    for (int i = 0; i < Branching; ++i) {
        const int folder = AddFolder(-1, ElementNo);
        // The exception ends the whole recursion. ArrangeInFolders catches it before any element
        // has been moved.
        if (folder == 0)
            throw Exception(QStringLiteral("Cannot add a folder"));
        CreateFolders(folder, Levels - 1, Branching, Folders, box);
    }
}

void TDatabase::CollectDispensableFolders(const TQueue &All, TQueue &Dispensable)
{
    std::unique_ptr<TProgressBox> box;
    try {
        TRegistryFilesScope texts(TextRegistry);
        TRecordsScope records(*this);
        if (All.Size > 1000) {
            box = std::make_unique<TProgressBox>();
            box->Show(QStringLiteral("Collecting dispensable folders"), All.Size);
        }
        for (int i = 1; i <= All.Size; ++i) {
            const int e = All.GetItem(i);
            if (box && i % 60 == 0)
                box->ShowDone(i);
            // Both conditions must hold: the element is dismissed and its title begins with an
            // outline number or is its own numbered default. A numbered title on an element still
            // being learned does not make it dispensable.
            if (!IsDismissed(e))
                continue;
            const QString title = GetTitle(e);
            if (SkippableTitle(e, title)) {
                Dispensable.Add(e, NotUnique);
                if (box)
                    box->ReportExt(title, false, false);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error collecting dispensable folders"), &e);
    }
}

void TDatabase::DeleteEmptyBranch(int ElementNo, int Root)
{
    try {
        int node = ElementNo;
        // Climbs from an empty folder for as long as deleting it leaves its parent childless too.
        // Root and element 1 are never deleted, and a node that still has children ends the climb.
        while (node != 1 && node != Root && !IsDeleted(node) && !HasChildren(node)) {
            // The parent is read first because the node is deleted on the next line.
            const int parent = GetParent(node);
            DeleteNode(node);
            node = parent;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot delete empty branch"), &e);
    }
}

void TDatabase::DeleteDispensableFolders(const TQueue &Dispensable)
{
    for (int i = 1; i <= Dispensable.Size; ++i) {
        const int e = Dispensable.GetItem(i);
        if (!IsDeleted(e))
            DeleteNode(e);
    }
}

void TDatabase::ArrangeInFolders(int RootElement, int MaxChildren, bool KeepKidStructure)
{
    // With fewer than 2 children a folder, no number of levels ever holds the
    // branch.
    if (MaxChildren < 2) {
        ErrorMsg(QStringLiteral("Cannot arrange elements in folders of fewer than 2 children\r\nChildren limit=")
                 + QString::number(MaxChildren));
        return;
    }
    // Sets ArrangingFolders for the time of the work. The destructor clears it on each way out,
    // early returns and exceptions included.
    struct TArranging {
        bool &Flag;
        explicit TArranging(bool &flag) : Flag(flag) { Flag = true; }
        ~TArranging() { Flag = false; }
    } arranging(ArrangingFolders);
    std::unique_ptr<TProgressBox> box;
    try {
        // Read before the tree changes, since the renaming at the end gives this text to the
        // folders.
        const QString title = GetTitle(RootElement);
        TQueue all(QString(), InMemory);
        if (!GetDescendants(RootElement, all))
            return;
        // The collected branch includes its root, which must not be moved into one of its own
        // folders.
        all.Remove(RootElement);
        TQueue dispensable(QString(), InMemory);
        CollectDispensableFolders(all, dispensable);
        // Old folders are to be deleted, so they need no place in the new tree and are left out of
        // the count.
        const int count = all.Size - dispensable.Size;
        const int levels = SlotFolderLevels(count, MaxChildren);
        if (levels > 1) {
            // A failed computation has been reported.
            const int branching = SlotFoldersPerFolder(count, levels, MaxChildren);
            if (branching < 1)
                return;
            // No second box is opened when a progress box is already in use.
            if (!ProgressBox && all.Size > 100) {
                box = std::make_unique<TProgressBox>();
                box->Show(QStringLiteral("Arranging in folders"), all.Size);
                ShowPleaseWait(QStringLiteral("Wait! Creating folders"));
                box->ReportExt(QStringLiteral("Wait! Creating folders"), false, true);
            }
            TQueue folders(QString(), InMemory);
            CreateFolders(RootElement, levels, branching, folders, box.get());
            int target = 1;
            if (box)
                box->ReportExt(QStringLiteral("Moving elements"), false, true);
            int moved = 0;
            while (all.Size > 0) {
                if (box)
                    box->ShowDone(moved);
                const int x = all.Pop();
                // Folders are filled in order, and the last one takes whatever is left, even
                // beyond the limit. With MaxChildren 5 and 12 elements without children, the
                // folders receive 5, 5 and 2.
                if (GetChildrenCount(folders.GetItem(target)) >= MaxChildren && target < folders.Size)
                    ++target;
                // An old folder stays where it is while its contents are moved out one by one. It
                // is deleted after the loop.
                if (dispensable.InQueue(x))
                    continue;
                MoveHElement(x, folders.GetItem(target), dmOnNode);
                ++moved;
                // The element has taken its whole branch along, so its descendants must not be
                // moved again on their own. Old folders inside that branch also leave the
                // dispensable queue, otherwise the deletion below would break up the structure
                // being kept.
                if (KeepKidStructure) {
                    TQueue branch(QString(), InMemory);
                    GetDescendants(x, branch);
                    for (int i = 1; i <= branch.Size; ++i) {
                        all.Remove(branch.GetItem(i));
                        dispensable.Remove(branch.GetItem(i));
                    }
                }
            }
            // Folders before target have been filled. Those from target on may have stayed empty,
            // as happens when kept branches need fewer places than were counted, and they go
            // together with any parents left childless.
            for (int i = target; i <= folders.Size; ++i)
                DeleteEmptyBranch(folders.GetItem(i), RootElement);
            DeleteDispensableFolders(dispensable);
            // Closed before RenameFolders, which may open a box of its own.
            box.reset();
        }
        // Comes after the deletions, because removed folders change the places from which the
        // outline numbers are made.
        RenameFolders(RootElement, RootElement, title);
        ContentsServices().UnRestore(RootElement);
        Services().ElementWindow().NewElement(RootElement);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error arranging elements in folders"), &e);
    }
}

bool TDatabase::RearrangeFolder(int ElementNo, bool Ask)
{
    try {
        // True also means that nothing had to be done. With a limit of 20, 18 children are left
        // alone (19 < 20), while 19 children start the rearrangement.
        if (GetChildrenCount(ElementNo) + 1 < ChildrenLimit)
            return true;
        // Folders are filled to about 60% of the limit, which leaves room for growth: a limit of
        // 20 gives 12. Results under 5 become 3, so a limit of 7 gives 4 and then 3, still above
        // the minimum that ArrangeInFolders accepts.
        int maxChildren = int(Round(ChildrenLimit * 0.6));
        if (maxChildren < 5)
            maxChildren = 3;
        if (Ask
            && AskYesNo(QStringLiteral("Rearrange overpopulated folder?\r\n") + ElementDescription(ElementNo)) != mrYes)
            return false;
        ArrangeInFolders(ElementNo, maxChildren, true);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error rearranging folder ") + ElementDescription(ElementNo), &e);
        return false;
    }
}

// Builds Count folders, each inside the one before, and returns the deepest. With Count 0 it
// returns ElementNo itself. When a folder cannot be added the chain is cut short, and the last
// folder reached is returned.
int TDatabase::CreateFolderChain(const TConcept &Concept, int ElementNo, int Count)
{
    const QString name = ConceptName(Concept.Posit);
    int last = ElementNo;
    for (int i = 0; i < Count; ++i) {
        const int folder = AddFolder(Concept.Posit, last);
        if (folder == 0)
            break;
        SetFolderTitle(Concept.Root, folder, name);
        last = folder;
    }
    return last;
}

bool TDatabase::ExpandConceptHook(TConcept &Concept)
{
    const int limit = ChildrenLimit;
    if (GetChildrenCount(Concept.Hook) < limit)
        return false;
    int e = Concept.Hook, n = 0;
    // Climbs from the full hook to the nearest ancestor with room, counting the levels in n. A
    // chain of n folders below that ancestor puts the new hook at the old one's depth: if the hook
    // and its parent are full but the grandparent is not, n is 2 and two nested folders are added.
    while (e != Concept.Root || GetChildrenCount(e) < limit) {
        if (GetChildrenCount(e) < limit) {
            Concept.Hook = CreateFolderChain(Concept, e, n);
            return true;
        }
        // A hook outside its root's branch: VerifyConcept puts it right.
        if (e == 1)
            return false;
        e = GetParent(e);
        ++n;
    }
    // Reached only when each level from the hook up to the concept's root is full. The root's
    // contents go down into a first folder, and a second one beside it starts a fresh branch.
    const int root = Concept.Root;
    const QString name = ConceptName(Concept.Posit);
    const int first = AddFolder(Concept.Posit, root);
    if (first == 0)
        return false;
    TransplantHElements(root, first, false);
    // The moved folders now lie one level deeper, so their outline numbers need a new leading
    // part, as when "3.2" becomes "1.3.2".
    RenameFolders(root, first, name);
    const int second = AddFolder(Concept.Posit, root);
    if (second == 0)
        return false;
    SetFolderTitle(root, second, name);
    // The old hook has sunk to n + 1 levels below the root. The second folder and the chain of n
    // below it bring the new hook to that same depth.
    Concept.Hook = CreateFolderChain(Concept, second, n);
    ContentsServices().MakeVisible(Concept.Hook, false);
    return true;
}
