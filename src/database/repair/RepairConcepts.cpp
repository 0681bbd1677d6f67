// The repair of concepts: a concept element names its member of the concept
// registry (ConceptNo), and the member names the element twice (its slot data
// and its concept record's TheElement). The element half runs inside the
// element-record pass and marks each element's status; the final step acts on
// every element and member whose status is not sound.
#include "database/repair/RepairDatabase.h"

#include "core/Messages.h"
#include "database/FileScopes.h"
#include "platform/Exceptions.h"
#include "registries/ConceptRegistry.h"

namespace {

// Restores the pairing of concept elements and registry members where the two disagree.
// VerifyConceptData takes one element at a time and fills two status tables, one by element and
// one by member. VerifyConceptArrays then settles the root and walks both tables, so it relies on
// the elements having been through the first step. An element that lost its member to another gets
// a new member, a member left without an element gets a new element, and both paths end in
// PointElementAt. The verifying and adding methods catch and report their own exceptions, so one
// bad concept does not end the pass.
const QString Indent = QStringLiteral("\r\n   ");

QString num(int64_t n)
{
    return QString::number(n);
}

// A status that says the element or member has been claimed.
bool Claimed(TCRStatus s)
{
    // Conflict states count as claimed too. When a third element names a member already marked
    // Mismatch, it takes the same duplicate path as the second one did.
    return s == TCRStatus::Correct || s == TCRStatus::Fixed || s == TCRStatus::Mismatch || s == TCRStatus::E2C1
           || s == TCRStatus::E1C2;
}

TConceptRegistry &Concepts(TDatabase &db)
{
    // The cast gives null both for an absent registry and for one of another type, so either case
    // ends in the exception. ReadConcept and WriteConcept let it through to their callers.
    auto *registry = dynamic_cast<TConceptRegistry *>(db.ConceptRegistry);
    if (!registry)
        throw Exception(QStringLiteral("The collection has no concept registry"));
    return *registry;
}

} // namespace

TConcept TRDatabase::ReadConcept(int Position)
{
    return Concepts(*this).GetConcept(Position);
}

void TRDatabase::WriteConcept(int Position, const TConcept &record)
{
    Concepts(*this).WriteConcept(Position, record);
}

// Makes the element a concept element of member position in its record,
// moving its use from the member it named.
static void PointElementAt(TRDatabase &db, int element, int position)
{
    // The record may already be right, in which case nothing is written and the registry's users
    // stay as they are. Otherwise the use is taken from the old member before ConceptNo is
    // overwritten, because that number is the only link back to it. A deleted old member is left
    // alone.
    TRecordsScope records(db);
    TItemInfo record;
    db.GetItemInfo(element, record);
    if (record.ConceptNo == position && record.EType == etConcept)
        return;
    int old = record.ConceptNo;
    if (old > 0 && old != position && !db.ConceptRegistry->IsDeleted(old))
        db.ConceptRegistry->RemovePositionUser(old, element);
    record.EType = etConcept;
    record.ConceptNo = position;
    db.SetItemInfo(element, record);
    int p = position;
    // Asking first keeps the element from being entered twice as a user of the same member.
    if (!db.ConceptRegistry->IsRegistered(p, element, false))
        db.ConceptRegistry->AddPositionUser(p, element);
}

// Changes to r stay in the caller's record; nothing here writes it to disk. The member's record,
// by contrast, is rewritten at once when it disagrees with its slot.
void TRDatabase::VerifyConceptData(int n, TItemInfo &r)
{
    try {
        TConceptRegistry &concepts = Concepts(*this);
        int c = r.ConceptNo;
        // Only element 1 is given a member by default. If member 1 turns out to be deleted, the
        // check further down clears the pointer again and VerifyRootConcept finds the root another
        // member.
        if (n == 1 && c == 0) {
            r.EType = etConcept;
            r.ConceptNo = 1;
            c = 1;
            Report(QStringLiteral("Setting root concept to point to ") + concepts.MemberStr(1));
        }
        if (c == 0) {
            Report(QStringLiteral("Concept pointer is zero at Concept #") + num(n));
            ElementStatus(n) = TCRStatus::Missing;
            return;
        }
        if (concepts.IsDeleted(c)) {
            Report(QStringLiteral("Deleted concept member at Concept #") + num(n));
            r.ConceptNo = 0;
            r.EType = etTopic;
            ElementStatus(n) = TCRStatus::Missing;
            return;
        }
        if (Claimed(ElementStatus(n))) {
            MemberStatus(c) = TCRStatus::Mismatch;
            ElementStatus(n) = TCRStatus::E2C1;
            Report(QStringLiteral("Two concepts point to the same element") + Indent + QStringLiteral("Element=") + num(n)
                   + Indent + QStringLiteral("Concept=") + num(c));
            return;
        }
        // The first element that matches the member keeps it. Say elements 5 and 9 both name
        // member 3, whose slot data is 5: element 5 becomes Correct, then 9 finds the member
        // claimed and is marked E2C1, and the final step gives 9 a member of its own.
        if (Claimed(MemberStatus(c))) {
            MemberStatus(c) = TCRStatus::Mismatch;
            ElementStatus(n) = TCRStatus::E2C1;
            Report(QStringLiteral("Duplicate concept member reference") + Indent + QStringLiteral("Reused member: ")
                   + concepts.MemberStr(c) + Indent + QStringLiteral("Used at: ") + ElementDescription(n));
            return;
        }
        const int s = concepts.GetSlotData(c);
        TConcept t = ReadConcept(c);
        // The slot data decides who owns the member, and the record's TheElement is only brought
        // into line with it. For element 7, slot 7 with TheElement 7 is sound; slot 7 with
        // TheElement 4 gets the record rewritten to 7; slot 4 leaves the element unclaimed
        // whatever the record says.
        if (s == t.TheElement && s == n) {
            ElementStatus(n) = TCRStatus::Correct;
            MemberStatus(c) = MemberStatus(c) == TCRStatus::Unchecked ? TCRStatus::Correct : TCRStatus::E2C1;
        } else if (s != t.TheElement && s == n) {
            Report(QStringLiteral("Concept pointer differs from concept element reference") + Indent
                   + QStringLiteral("Slot data pointer: ") + num(s) + Indent + QStringLiteral("Concept element pointer: ")
                   + num(t.TheElement));
            t.TheElement = n;
            WriteConcept(c, t);
            ElementStatus(n) = TCRStatus::Fixed;
        }
        // Otherwise the member belongs elsewhere: the status stays
        // unchecked and the final step treats the element as a wrong concept.
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying concept data for Element #") + num(n), &e);
    }
}

void TRDatabase::VerifyConceptArrays()
{
    try {
        // The root goes first because it marks element 1 and its member as settled. Otherwise the
        // loops below could turn the root into a topic or make a second element for its member.
        VerifyRootConcept();
        if (BasicRecovery) {
            const int records = ItemInfoSize();
            const int table = int(ElementConceptStatus.size());
            // Bounded by the table as well as by the record count, since the vector is indexed
            // directly here and does not grow as it would through ElementStatus.
            for (int n = 1; n <= records && n <= table; ++n) {
                const TCRStatus s = ElementConceptStatus[size_t(n) - 1];
                if (s == TCRStatus::NonConcept || s == TCRStatus::Correct || s == TCRStatus::Deleted)
                    continue;
                // Caught for each element, so a failure at one leaves the rest of the loop
                // running.
                try {
                    // E2C1 marks an element whose claim collided with another's; it stays a
                    // concept and gets a new member. Elements still Unchecked or Missing have no
                    // member to keep and become topics.
                    if (s == TCRStatus::E2C1) {
                        AddDuplicateConcept(n);
                    } else {
                        Report(QStringLiteral("Wrong concept at ") + ElementDescription(n));
                        SetEType(n, etTopic, false, false);
                    }
                } catch (const std::exception &e) {
                    ErrorMsgExc(QStringLiteral("Error verifying concept arrays"), &e);
                }
            }
        }
        if (::RecoverRegistries) {
            TConceptRegistry &concepts = Concepts(*this);
            // Read after the element loop, so members added there for duplicates are included.
            // They were marked Correct when added and fall through to the default case.
            const int last = concepts.GetLastPosition();
            for (int p = 1; p <= last; ++p) {
                // A deleted member claims nothing, whether or not it was
                // marked as deleted.
                if (concepts.IsDeleted(p))
                    continue;
                const TCRStatus s = MemberStatus(p);
                QString label;
                switch (s) {
                case TCRStatus::Unchecked:
                    label = QStringLiteral("Unverified");
                    break;
                case TCRStatus::Mismatch:
                    label = QStringLiteral("Mis-matched");
                    break;
                case TCRStatus::Missing:
                    label = QStringLiteral("Missing");
                    break;
                case TCRStatus::E2C1:
                    label = QStringLiteral("Two-element");
                    break;
                case TCRStatus::E1C2:
                    label = QStringLiteral("Two-concept");
                    break;
                default:
                    continue;
                }
                Report(label + QStringLiteral(" concept data at ") + concepts.MemberStr(p));
                // Only these two states call for a new element. The other labelled states are
                // reported and left as they are.
                if (s == TCRStatus::E2C1 || s == TCRStatus::Unchecked)
                    AddMissingConceptElement(p, label);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying concept arrays"), &e);
    }
}

void TRDatabase::VerifyRootConcept()
{
    try {
        TConceptRegistry &concepts = Concepts(*this);
        ElementStatus(1) = TCRStatus::Correct;
        TItemInfo root;
        GetItemInfo(1, root);
        if (root.EType != etConcept) {
            Report(QStringLiteral("Root element converted to a concept"));
            root.EType = etConcept;
            SetItemInfo(1, root);
        }
        const int c = root.ConceptNo;
        // The root has a usable member, so both of the member's references are compared with
        // element 1 separately and each is rewritten only if it differs.
        if (c > 0 && !concepts.IsDeleted(c)) {
            MemberStatus(c) = TCRStatus::Correct;
            const int slot = concepts.GetSlotData(c);
            if (slot != 1) {
                Report(QStringLiteral("Setting slot data for Root Concept to point back to Root") + Indent
                       + QStringLiteral("From: ") + ElementDescription(slot) + Indent + QStringLiteral("To: ")
                       + ElementDescription(1));
                concepts.SetSlotData(c, 1);
            }
            TConcept t = ReadConcept(c);
            if (t.TheElement != 1) {
                Report(QStringLiteral("Setting Root Concept element to point back to Root") + Indent
                       + QStringLiteral("From: ") + ElementDescription(t.TheElement) + Indent + QStringLiteral("To: ")
                       + ElementDescription(1));
                t.TheElement = 1;
                WriteConcept(c, t);
                int user = c;
                if (!concepts.IsRegistered(user, 1, false))
                    concepts.AddPositionUser(user, 1);
            }
            return;
        }
        const int last = concepts.GetLastPosition();
        for (int p = 1; p <= last; ++p) {
            // Takes the first live member that no element has claimed. This depends on the element
            // pass having filled the statuses: before it, every member would look free and the
            // root could take one that belongs to another element.
            if (concepts.IsDeleted(p) || MemberStatus(p) != TCRStatus::Unchecked)
                continue;
            MemberStatus(p) = TCRStatus::Fixed;
            TConcept t = ReadConcept(p);
            t.TheElement = 1;
            WriteConcept(p, t);
            Report(QStringLiteral("Assigning concept #") + num(p) + QStringLiteral(" to root element"));
            PointElementAt(*this, 1, p);
            return;
        }
        // Last resort, when no unclaimed member is left: a new member is made for the root.
        TConcept t;
        concepts.InitConcept(t, false);
        t.TheElement = 1;
        const int position = concepts.AddConcept(t, QStringLiteral("Root Concept"), false);
        if (position <= 0)
            throw Exception(QStringLiteral("Cannot add the root concept"));
        MemberStatus(position) = TCRStatus::Correct;
        Report(QStringLiteral("Root concept missing") + Indent + QStringLiteral("Adding as concept #") + num(position));
        PointElementAt(*this, 1, position);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying the root concept"), &e);
    }
}

void TRDatabase::AddDuplicateConcept(int n)
{
    try {
        TConceptRegistry &concepts = Concepts(*this);
        TConcept t;
        concepts.InitConcept(t, false);
        t.TheElement = n;
        const int position = concepts.AddConcept(t, QStringLiteral("Duplicate of \"") + GetTitle(n) + QStringLiteral("\""),
                                                 false);
        if (position <= 0)
            throw Exception(QStringLiteral("Cannot add a concept member"));
        // The new position can lie past the end of the status table; MemberStatus grows it.
        // Marking the member Correct keeps the member loop from building another element for it.
        MemberStatus(position) = TCRStatus::Correct;
        Report(QStringLiteral("Adding new concept member in place of a duplicate") + Indent
               + QStringLiteral("New member: ") + concepts.MemberStr(position) + Indent + QStringLiteral("At element: ")
               + ElementDescription(n));
        PointElementAt(*this, n, position);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot add concept duplicate at ") + ElementDescription(n), &e);
    }
}

void TRDatabase::AddMissingConceptElement(int p, const QString &Label)
{
    try {
        TConceptRegistry &concepts = Concepts(*this);
        TConcept t = ReadConcept(p);
        // The range check matters because ElementStatus grows the table to any positive number it
        // is given. A damaged TheElement of 2,000,000,000 would otherwise ask for that many
        // entries.
        if (t.TheElement >= 1 && size_t(t.TheElement) <= ElementConceptStatus.size())
            ElementStatus(t.TheElement) = TCRStatus::Fixed;
        // Places the new element beside the old concept root. With Root 40 whose parent is 12, the
        // new element goes under 12; with Root 0, 1 or an invalid number it goes under element 1.
        // The second test catches an unusable result from GetParent.
        int parent = t.Root == 0 ? 1 : t.Root;
        if (parent != 1)
            parent = CorrectElement(parent) ? GetParent(parent) : 1;
        if (parent < 1 || !CorrectElement(parent))
            parent = 1;
        const int e = AddRecoveryElement(-1, parent, dmOnNode, etConcept);
        if (e <= 0)
            throw Exception(QStringLiteral("Cannot add a concept element"));
        DismissElement(e);
        Flags[size_t(e) - 1] = rfDismissed | rfPlaced;
        ResetRepetitionHistory(e);
        int named = p;
        SetTitle(e, concepts.GetName(named));
        // The old Root is lost here, so the parent has to be worked out before this. The member's
        // record is written first, then the element is pointed at it.
        t.TheElement = t.Root = t.Hook = e;
        WriteConcept(p, t);
        PointElementAt(*this, e, p);
        Report(QStringLiteral("Adding new concept element for ") + Label + QStringLiteral(" concept") + Indent
               + ElementDescription(e));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot add missing concept element for Concept #") + num(p), &e);
    }
}
