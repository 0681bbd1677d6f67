// Concepts and links. A concept element owns a member of the concept
// registry (its ConceptNo) whose record holds the root and hook of the
// concept's branch; every element may own a member of the link registry (its
// LinkNo). Links are kept as usership, mutually: when A and B are linked, B
// uses A's link member and A uses B's; an element linked to a concept also
// uses the concept's member. An element is a user of its own link member.
#include "database/elements/Concepts.h"
#include "database/Database.h"
#include "database/FileScopes.h"

#include "components/ComponentData.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/NumberMap.h"
#include "database/CollectionSettings.h"
#include "memory/priority/Priority.h"
#include "platform/Exceptions.h"
#include "registries/ConceptRegistry.h"

#include <functional>
#include <memory>

// Gives the element number in this collection for an element number carried by an import.
// CorrectConcepts does nothing while it is null, and takes a result of 0 as "no counterpart".
TNumberMap *ImportElementTable = nullptr;
// The registry members of the concepts IntegrateConcept has made, kept so that CorrectConcepts can
// translate their roots and hooks. While it is null, concepts are still made but not noted here.
TQueue *ImportedConcepts = nullptr;

namespace {

// Sets a 32-bit field of a live element record, counting the change; true
// when the stored number differed (the old one comes back in old).
bool writeField(TDatabase &db, int ElementNo, int32_t TItemInfo::*field, int value, int &old)
{
    TRecordsScope records(db);
    TItemInfo record;
    db.GetItemInfo(ElementNo, record);
    old = record.*field;
    // An unchanged number returns before the record is written or the operation counted, which
    // lets SetConceptNo leave the registry alone too.
    if (old == value)
        return false;
    // A deleted element's record keeps its old number, yet the result is still true, so the caller
    // goes on to move the registry users.
    if (record.EStatus != esDeleted) {
        ++SubsetOperationRecord.NOActs;
        record.*field = value;
        // The element type follows the concept number. An item given concept 7 becomes etConcept;
        // when the number goes back to 0 it becomes etTopic, not an item again.
        if (field == &TItemInfo::ConceptNo)
            record.EType = value != 0 ? etConcept : etTopic;
        db.SetItemInfo(ElementNo, record);
    }
    return true;
}

} // namespace

// ---- The fields of the element record ----

int TDatabase::ReadRecordField(int ElementNo, int32_t TItemInfo::*field, const QString &failure)
{
    // Element 0 stands for no element and reads as 0 without touching the records.
    if (ElementNo == 0)
        return 0;
    try {
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        return record.*field;
    } catch (const std::exception &e) {
        // A failed read is reported with the caller's text and then gives 0, so callers cannot
        // tell it from a field that holds no number.
        ErrorMsgExc(failure + ElementDescription(ElementNo), &e);
        return 0;
    }
}

// Works on the caller's copy of the record and writes all of it back, so other changes made to
// that copy are stored too. Nothing is caught here: if a registry call throws, the stored record
// still has its old number.
void TDatabase::MoveRecordUse(TRegistry *registry, int ElementNo, TItemInfo &record, int32_t TItemInfo::*field,
                              int member)
{
    // The registry may put another number into position while adding the user; the number stored
    // in the field below is the one it leaves there. Without a registry the field is still set, to
    // member as given.
    int position = member;
    if (registry && position != 0)
        registry->AddPositionUser(position, ElementNo);
    int old = record.*field;
    if (registry && old > 0)
        registry->RemovePositionUser(old, ElementNo);
    record.*field = position;
    SetItemInfo(ElementNo, record);
}

// Returns copies, so later changes to CurrentConcept do not reach a result already taken.
TDatabase::TConceptDefaults TDatabase::CurrentConceptDefaults()
{
    TConceptDefaults defaults;
    defaults.Posit = CurrentConcept.Posit;
    defaults.DefaultPriority = CurrentConcept.DefaultPriority;
    defaults.DefaultFI = CurrentConcept.DefaultFI;
    return defaults;
}

int TDatabase::GetConceptNo(int ElementNo)
{
    return ReadRecordField(ElementNo, &TItemInfo::ConceptNo, QStringLiteral("Cannot access concept data for "));
}

int TDatabase::GetConceptGroup(int ElementNo)
{
    return ReadRecordField(ElementNo, &TItemInfo::ConceptGroup,
                     QStringLiteral("Cannot access concept association for "));
}

int TDatabase::GetLinkNo(int ElementNo)
{
    return ReadRecordField(ElementNo, &TItemInfo::LinkNo, QStringLiteral("Cannot access link data for "));
}

// Keeps the record and the registry in step. Going from concept 5 to 9 stores 9, takes the element
// off the users of 5 and adds it to those of 9. Going to 0 takes it off 5 and adds it nowhere.
void TDatabase::SetConceptNo(int ElementNo, int ConceptNo)
{
    if (ElementNo == 0)
        return;
    try {
        int old = 0;
        // The order of the test matters: writeField runs first, so the record is changed even when
        // there is no concept registry to update.
        if (!writeField(*this, ElementNo, &TItemInfo::ConceptNo, ConceptNo, old) || !ConceptRegistryExt())
            return;
        if (old > 0)
            ConceptRegistry->RemovePositionUser(old, ElementNo);
        if (ConceptNo > 0)
            ConceptRegistry->AddPositionUser(ConceptNo, ElementNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot change concept for ") + ElementDescription(ElementNo), &e);
    }
}

// The group is a plain number in the record: unlike the concept and link numbers, it makes the
// element no registry user.
void TDatabase::SetConceptGroup(int ElementNo, int InConcept)
{
    if (ElementNo == 0)
        return;
    try {
        int old = 0;
        writeField(*this, ElementNo, &TItemInfo::ConceptGroup, InConcept, old);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot change concept affiliation for ") + ElementDescription(ElementNo), &e);
    }
}

void TDatabase::SetLinkNo(int ElementNo, int LinkNo)
{
    if (ElementNo == 0)
        return;
    try {
        int old = 0;
        // The result is not used, so a number that was already stored still goes through the
        // removal and the addition below, which leaves the element registered as a user of its
        // link.
        writeField(*this, ElementNo, &TItemInfo::LinkNo, LinkNo, old);
        if (!LinkRegistry)
            return;
        if (old > 0)
            LinkRegistry->RemovePositionUser(old, ElementNo);
        if (LinkNo > 0)
            LinkRegistry->AddPositionUser(LinkNo, ElementNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot change concept for ") + ElementDescription(ElementNo), &e);
    }
}

// ---- Links ----

int TDatabase::CreateLink(int ElementNo)
{
    if (!LinkRegistry)
        return 0;
    QString name = GetTitle(ElementNo);
    const int link = LinkRegistry->AddUniqueMember(name);
    if (link == 0)
        return 0;
    // The slot data names the element that owns the member; RemoveLinkLink reads it to get from a
    // link number back to its owner.
    LinkRegistry->SetSlotData(link, ElementNo);
    // Besides storing the number, this makes the element a user of its own link member.
    SetLinkNo(ElementNo, link);
    return link;
}

// The link member is made on first need. A result of 0 means that none could be made, so callers
// have to test for it.
int TDatabase::GetCreateLinkNo(int ElementNo)
{
    const int link = GetLinkNo(ElementNo);
    return link != 0 ? link : CreateLink(ElementNo);
}

// ElementList is left as it came when the element has no link member. Otherwise the users include
// the element itself, as it is registered on its own member.
void TDatabase::GetLinkList(int ElementNo, TQueue &ElementList)
{
    const int link = GetLinkNo(ElementNo);
    if (link != 0 && LinkRegistry)
        LinkRegistry->GetFullUserList(link, ElementList);
}

// Adds the users of the element's concept and link members to whatever Links already holds, then
// sorts the whole list by a parallel list of keys.
void TDatabase::GetNetworkLinks(int ElementNo, TQueue &Links)
{
    try {
        TQueue keys(QString(), InMemory);
        // The keys must match Links entry for entry, so entries the caller passed in get a key of
        // 0 before any are added.
        for (int i = 1; i <= Links.Size; ++i)
            keys.Add(0, NotUnique);
        const int records = ItemInfoSize();
        const auto addUsers = [&](TRegistry *registry, int member) {
            if (!registry || member == 0)
                return;
            TQueue users(QString(), InMemory);
            registry->GetFullUserList(member, users);
            for (int i = 1; i <= users.Size; ++i) {
                const int user = users.GetItem(i);
                // A user of both members is added once. Skipping it here skips its key as well,
                // which keeps the two lists the same length.
                if (Links.InQueue(user))
                    continue;
                Links.Add(user, NotUnique);
                // With 1000 records, a user at priority position 20 gets the key -1020 and one at
                // 300 gets -1300, so added users are ordered by priority and stand apart from the
                // caller's entries with key 0.
                keys.Add(-records - PriorityToPosition(GetElementPriority(user)), NotUnique);
            }
        };
        addUsers(ConceptRegistry, GetConceptNo(ElementNo));
        addUsers(LinkRegistry, GetLinkNo(ElementNo));
        if (Links.Size > 1)
            Links.SortQueue(keys);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get the links list for ") + ElementDescription(ElementNo), &e);
    }
}

// ---- Making and linking concepts ----

int TDatabase::MakeConcept(int ElementNo, bool Ask)
{
    try {
        if (!ConceptRegistryExt())
            return 0;
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        if (record.ConceptNo != 0) {
            if (Ask)
                InfoMsg(QStringLiteral("This element has already been made into a concept"));
            // An element that is a concept already gives 0, the same as a failure, so
            // IntegrateConcept leaves its existing concept untouched.
            return 0;
        }
        TConcept made;
        ConceptRegistryExt()->InitConcept(made, false);
        // The element's own template becomes the concept's template for elements of that type: an
        // item with template 7 sets ItemTemplate to 7, and the other templates stay as InitConcept
        // left them.
        if (record.Template != 0) {
            switch (record.EType) {
            case etTopic: made.TopicTemplate = record.Template; break;
            case etItem: made.ItemTemplate = record.Template; break;
            case etTask: made.TaskTemplate = record.Template; break;
            default: break;
            }
        }
        // The new branch starts as the single element, both root and hook, which VerifyConcept
        // accepts as long as the element is live.
        made.TheElement = made.Root = made.Hook = ElementNo;
        made.TopicAutoApply = made.ItemAutoApply = made.SimilarAutoApply = amNever;
        made.DefaultFI = 0;
        made.ElementList = made.ConceptList = made.ImageList = made.DefaultImage = 0;
        const int member = ConceptRegistryExt()->AddConcept(made, GetTitle(ElementNo), Ask);
        // Storing the number also turns the element into etConcept and makes it a user of the
        // member. If no member was added, the element stays as it was.
        if (member != 0)
            SetConceptNo(ElementNo, member);
        return member;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot make a concept of ") + ElementDescription(ElementNo), &e);
        return 0;
    }
}

// A link takes three registrations. Say element 12 has link 4, and concept 7 belongs to element 30
// with link 9: element 12 becomes a user of concept 7, element 30 of link 4, and element 12 of
// link 9.
void TDatabase::LinkConcept(int ElementNo, int ConceptNo)
{
    try {
        if (!ConceptRegistryExt() || !LinkRegistry)
            return;
        const int conceptElement = ConceptRegistry->GetSlotData(ConceptNo);
        // This may make a link member for the element, which then stays even if the call ends
        // below without linking anything.
        const int link = GetCreateLinkNo(ElementNo);
        // The exception goes to the handler at the end of this method, so it becomes a message and
        // does not reach the caller.
        if (link == 0 || conceptElement == 0)
            throw Exception(QStringLiteral("No link member"));
        // The concept's element being a user of this element's link is what counts as linked; the
        // other two registrations are not looked at.
        if (LinkRegistry->IsRegistered(link, conceptElement, false)) {
            InfoMsg(QStringLiteral("Concept has already been linked:\r\n") + ElementDescription(conceptElement)
                    + QStringLiteral("\r\n") + ElementDescription(ElementNo));
            return;
        }
        const int conceptOfElement = GetConceptNo(conceptElement);
        const int conceptLink = GetCreateLinkNo(conceptElement);
        // A mismatch is reported but does not stop the link: what follows uses the number stored
        // with the concept's element, not the ConceptNo passed in.
        if (ConceptNo != conceptOfElement)
            ErrorMsg(QStringLiteral("Concept pointer and link do not match!"));
        int member = conceptOfElement;
        ConceptRegistry->AddPositionUser(member, ElementNo);
        // AddPositionUser can change the number it is given. The record of the member's owner then
        // has to follow, or it would point to a different member from the one that got the user.
        // The same check follows each of the two link registrations.
        if (member != conceptOfElement && member != 0)
            SetConceptNo(conceptElement, member);
        member = link;
        LinkRegistry->AddPositionUser(member, conceptElement);
        if (member != link && member != 0)
            SetLinkNo(ElementNo, member);
        member = conceptLink;
        LinkRegistry->AddPositionUser(member, ElementNo);
        if (member != conceptLink && member != 0)
            SetLinkNo(conceptElement, member);
    } catch (const std::exception &e) {
        const QString member = ConceptRegistry ? ConceptRegistry->MemberStr(ConceptNo) : QString();
        ErrorMsgExc(QStringLiteral("Cannot create a concept link:\r\n") + ElementDescription(ElementNo)
                        + QStringLiteral("\r\n") + member,
                    &e);
    }
}

// Takes back the three registrations of LinkConcept. In its example, element 12 leaves concept 7,
// element 30 leaves link 4 and element 12 leaves link 9.
void TDatabase::RemoveConceptLink(int ElementNo, int ConceptNo)
{
    try {
        if (!ConceptRegistryExt() || !LinkRegistry)
            return;
        // GetLinkNo is used rather than GetCreateLinkNo, so removing a link does not make a
        // member: an element without one has nothing to remove.
        const int link = GetLinkNo(ElementNo);
        if (link == 0)
            return;
        const int conceptElement = ConceptRegistry->GetSlotData(ConceptNo);
        if (!LinkRegistry->IsRegistered(link, conceptElement, false)) {
            InfoMsg(QStringLiteral("The concept is not connected!\r\n") + ElementDescription(conceptElement)
                    + QStringLiteral("\r\n") + ElementDescription(ElementNo));
            return;
        }
        const int conceptOfElement = GetConceptNo(conceptElement);
        const int conceptLink = GetLinkNo(conceptElement);
        if (ConceptNo != conceptOfElement)
            ErrorMsg(QStringLiteral("Concept pointer and link do not match!"));
        // After a mismatch the removal goes by the ConceptNo asked for, where LinkConcept goes by
        // the stored number.
        int member = ConceptNo;
        ConceptRegistry->RemovePositionUser(member, ElementNo);
        member = link;
        LinkRegistry->RemovePositionUser(member, conceptElement);
        // When ElementNo is the concept's own element, both link numbers are the same and the
        // removal above has already covered it.
        if (link != conceptLink && conceptLink != 0) {
            member = conceptLink;
            LinkRegistry->RemovePositionUser(member, ElementNo);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot disconnect a concept link:\r\n") + ElementDescription(ElementNo)
                        + QStringLiteral("\r\n") + ConceptRegistry->MemberStr(ConceptNo),
                    &e);
    }
}

// Undoes the mutual use between ElementNo and the owner of LinkNo. If element 12 with link 4 drops
// link 9 of element 30, then 30 leaves the users of 4 and 12 leaves the users of 9.
void TDatabase::RemoveLinkLink(int ElementNo, int LinkNo)
{
    try {
        if (!LinkRegistry)
            return;
        const int owner = LinkRegistry->GetSlotData(LinkNo);
        const int link = GetLinkNo(ElementNo);
        const int ownerLink = owner != 0 ? GetLinkNo(owner) : 0;
        if (ownerLink != 0 && ownerLink != LinkNo)
            ErrorMsg(QStringLiteral("Link pointer and the link do not match!\r\nRemoving: ")
                     + LinkRegistry->MemberStr(LinkNo) + QStringLiteral("\r\nBackpointer: ")
                     + LinkRegistry->MemberStr(ownerLink));
        int member = link;
        if (link != 0 && owner != 0)
            LinkRegistry->RemovePositionUser(member, owner);
        // The numbers are equal when the element is the owner itself; its single registration has
        // then been removed above.
        if (link != ownerLink) {
            member = LinkNo;
            LinkRegistry->RemovePositionUser(member, ElementNo);
        }
        // A link to a concept element came with the use of its concept: it
        // goes with the link.
        const int conceptNo = owner != ElementNo ? GetConceptNo(ElementNo) : 0;
        // The concept here is that of ElementNo, so what ends is the owner's use of it. An element
        // that drops its own link member keeps its own use of its concept, since conceptNo is 0 in
        // that case.
        if (conceptNo != 0 && owner != 0 && ConceptRegistry && ConceptRegistry->IsRegistered(conceptNo, owner, false)) {
            member = conceptNo;
            ConceptRegistry->RemovePositionUser(member, owner);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot remove a link:\r\n") + ElementDescription(ElementNo) + QStringLiteral("\r\n")
                        + LinkRegistry->MemberStr(LinkNo),
                    &e);
    }
}

namespace {

// Runs disconnect on every live user of a member that is being deleted, with
// a progress box over the element window.
void disconnectUsers(TDatabase &db, TRegistry *registry, int member, const QString &kind,
                     const std::function<void(int)> &disconnect)
{
    TQueue users(QString(), InMemory);
    // The users are copied into a list in memory before the first one is disconnected, so the
    // removals cannot shift the entries still to be visited. Without users no progress box
    // appears.
    if (!registry || registry->GetFullUserList(member, users) == 0)
        return;
    int position = member;
    auto box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
    box->Show(QStringLiteral("Removing ") + registry->GetName(position) + u' ' + kind, users.Size);
    for (int i = 1; i <= users.Size; ++i) {
        const int user = users.GetItem(i);
        if (!db.IsDeleted(user))
            disconnect(user);
        if (i % 100 == 0)
            box->ShowDone(i);
    }
}

} // namespace

// RemoveConceptLink reports its own failures, so trouble with one user does not keep the rest from
// being disconnected.
void TDatabase::RemoveConceptLinks(int ConceptNo)
{
    try {
        disconnectUsers(*this, ConceptRegistry, ConceptNo, QStringLiteral("concept references"),
                        [&](int user) { RemoveConceptLink(user, ConceptNo); });
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot remove registry pointers for Concept #") + QString::number(ConceptNo), &e);
    }
}

void TDatabase::RemoveLinkLinks(int LinkNo)
{
    try {
        disconnectUsers(*this, LinkRegistry, LinkNo, QStringLiteral("link references"),
                        [&](int user) { RemoveLinkLink(user, LinkNo); });
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot remove registry pointers for Link #") + QString::number(LinkNo), &e);
    }
}

// Does nothing without a registry or for a position below 1. Taking the member's users apart is
// the work of RemoveConceptLinks and RemoveLinkLinks.
void TDatabase::DeleteRegistryMember(TRegistry *registry, int position)
{
    if (registry && position > 0)
        registry->DeleteMember(position, false);
}

// ---- Checking concepts ----

bool TDatabase::VerifyConcept(TConcept &Concept, bool info)
{
    // The range is tested first, so IsDeleted is not asked about a number outside 1 to
    // ItemInfoSize.
    const auto valid = [this](int element) { return element > 0 && element <= ItemInfoSize() && !IsDeleted(element); };
    QStringList reasons;
    if (!valid(Concept.Root) && !valid(Concept.Hook)) {
        Concept.Root = Concept.Hook = 1;
        reasons << QStringLiteral("Root and hook have been deleted");
    } else if (!valid(Concept.Root)) {
        // The hook is known to be valid here, so its parent can serve as the root. A hook of 1
        // gives root 1 without asking for a parent.
        Concept.Root = Concept.Hook != 1 ? GetParent(Concept.Hook) : 1;
        reasons << QStringLiteral("Root does not exist");
    }
    if (!valid(Concept.Hook)) {
        // This has to follow the repair of the root, since the new hook is looked for under it:
        // its last child, or the root itself when it has no children.
        Concept.Hook = HasChildren(Concept.Root) ? GetLastChild(Concept.Root) : Concept.Root;
        reasons << QStringLiteral("Hook does not exist");
    }
    // The hook may be the root or lie anywhere below it; a live hook in another branch is moved to
    // the root.
    if (Concept.Hook != Concept.Root && !IsDescendant(Concept.Hook, Concept.Root)) {
        Concept.Hook = Concept.Root;
        reasons << QStringLiteral("Hook not a child of root");
    }
    QString templates;
    bool corrected = !reasons.isEmpty();
    // The operator evaluates its right side even when corrected is already true, so all three
    // templates are checked and each can add its text to the message.
    corrected |= CheckTemplate(Concept.ConceptTemplate, tmpWeb, templates, QStringLiteral("topic"));
    corrected |= CheckTemplate(Concept.TopicTemplate, tmpWeb, templates, QStringLiteral("topic"));
    corrected |= CheckTemplate(Concept.ItemTemplate, tmpWebItem, templates, QStringLiteral("item"));
    // During recovery or with an upgrade pending, the corrections are made without a message.
    if (corrected && info && !Recovering && !UpgradePending)
        InfoMsg(QStringLiteral("Concept verification:\r\n") + reasons.join(QStringLiteral("\r\n")) + templates
                + QStringLiteral("!\r\n\r\nNew concept settings:\r\nConcept: ") + ConceptName(Concept.Posit)
                + QStringLiteral("\r\nRoot: ") + ElementDescription(Concept.Root) + QStringLiteral("\r\nHook: ")
                + ElementDescription(Concept.Hook));
    // True means that nothing had to be changed. The corrections are in the caller's Concept
    // alone; writing them to the registry is left to CheckConcept.
    return !corrected;
}

void TDatabase::CheckConcept(int ConceptNo, TConcept &Concept)
{
    const bool verified = VerifyConcept(Concept, true);
    // Called before the test below and not inside it, so that the hook is expanded whether or not
    // verification changed anything, and from a root and hook already put right.
    const bool moved = ExpandConceptHook(Concept);
    // With ConceptNo 0 the corrections stay in the caller's record, as there is no member to write
    // them to.
    if ((moved || !verified) && ConceptNo != 0 && ConceptRegistryExt())
        ConceptRegistryExt()->WriteConcept(ConceptNo, Concept);
}

// Takes an element off a concept whose branch does not contain it. A concept whose root is the
// element or one of its ancestors is kept.
void TDatabase::ResetWrongConcept(int ElementNo, int DefaultConcept)
{
    const int conceptNo = GetConceptNo(ElementNo);
    if (conceptNo == 0 || !ConceptRegistryExt())
        return;
    int position = conceptNo;
    const TConcept record = ConceptRegistryExt()->GetConcept(position);
    const auto inBranch = [this, ElementNo](int root) {
        return root > 0 && (ElementNo == root || IsDescendant(ElementNo, root));
    };
    if (inBranch(record.Root))
        return;
    // A default of 0 leaves the choice to this method: the current concept is taken if its branch
    // holds the element. Otherwise 0 goes to SetConceptNo, and a live element becomes a plain
    // topic.
    if (DefaultConcept == 0 && inBranch(CurrentConcept.Root))
        DefaultConcept = CurrentConceptNo;
    SetConceptNo(ElementNo, DefaultConcept);
}

// ---- The current concept ----

void TDatabase::AssignCurrentConcept(bool UpdateCombo)
{
    if (!ConceptRegistryExt())
        return;
    // Without a single concept there is nothing to choose from.
    if (ConceptRegistry->RegistrySize[0] == 0) {
        // The record is reset to its defaults, while CurrentConceptNo keeps its value.
        CurrentConcept = TConcept();
        return;
    }
    if (CurrentConceptNo == 0)
        CurrentConceptNo = ConceptRegistry->GetPosition(1);
    // Tested after the choice for 0 above, so the number checked is the one about to be loaded. A
    // deleted concept is replaced by the first one in the registry, with a report.
    if (ConceptRegistry->IsDeleted(CurrentConceptNo)) {
        CurrentConceptNo = ConceptRegistry->GetPosition(1);
        int position = CurrentConceptNo;
        ErrorMsg(QStringLiteral("Current concept is marked as deleted\r\nChoosing new concept: \r\n\"")
                 + ConceptRegistry->GetShortName(position) + u'"');
    }
    int position = CurrentConceptNo;
    CurrentConcept = ConceptRegistryExt()->GetConcept(position);
    // GetConcept may change the position it is given, so the number is taken back to match the
    // record just loaded.
    CurrentConceptNo = position;
    if (UpdateCombo)
        Services().ElementWindow().DisplayCurrentConcept(CurrentConceptNo);
}

QString TDatabase::CurrentConceptName()
{
    if (!ConceptRegistryExt() || CurrentConceptNo < 1 || CurrentConceptNo > ConceptRegistry->LastPosition)
        return QString();
    int position = CurrentConceptNo;
    const QString name = ConceptRegistry->GetName(position);
    CurrentConceptNo = position;
    return name;
}

QString TDatabase::ConceptName(int Posit)
{
    // Position 0 stands for the current concept; other positions outside the registry give an
    // empty name.
    if (Posit == 0)
        return CurrentConceptName();
    if (!ConceptRegistryExt() || Posit < 0 || Posit > ConceptRegistry->LastPosition)
        return QString();
    return ConceptRegistry->GetName(Posit);
}

// ---- Imported concepts ----

void TDatabase::IntegrateConcept(int ElementNo, const QString &ConceptName, int Root, int Hook, double Priority)
{
    // An empty name means that the imported element carries no concept.
    if (ConceptName.isEmpty())
        return;
    try {
        const int member = MakeConcept(ElementNo, false);
        if (member == 0)
            return;
        // MakeConcept has named the member after the element's title, so the imported name is put
        // in its place.
        ConceptRegistry->RenameMember(member, ConceptName, true);
        int position = member;
        TConcept record = ConceptRegistryExt()->GetConcept(position);
        // Root and hook are stored as given. CorrectConcepts replaces them later, once
        // ImportElementTable can translate them.
        record.Root = Root;
        record.Hook = Hook;
        record.DefaultPriority = Priority;
        ConceptRegistryExt()->WriteConcept(member, record);
        if (ImportedConcepts)
            ImportedConcepts->Add(member, Unique);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error integrating concept\r\n   ") + ConceptName, &e);
    }
}

// Belongs after the IntegrateConcept calls of an import, when the elements that roots and hooks
// refer to have entries in ImportElementTable.
void TDatabase::CorrectConcepts()
{
    if (!ImportElementTable || !ConceptRegistryExt())
        return;
    bool opened = false;
    try {
        // The files are opened once for the whole loop. What opened holds afterwards is handed to
        // CloseRegistryFiles, on the normal path and in the handler alike.
        ConceptRegistry->OpenRegistryFiles(opened);
        for (int i = 1; ImportedConcepts && i <= ImportedConcepts->Size; ++i) {
            const int member = ImportedConcepts->GetItem(i);
            if (ConceptRegistry->IsDeleted(member))
                continue;
            int position = member;
            TConcept record = ConceptRegistryExt()->GetConcept(position);
            const auto translated = [](int element) {
                return ImportElementTable->Get(element);
            };
            // An element without an entry keeps its number. If the table gives 215 for 15 and
            // nothing for 16, a hook of 15 becomes 215 and a root of 16 stays 16.
            if (const int hook = translated(record.Hook))
                record.Hook = hook;
            if (const int root = translated(record.Root))
                record.Root = root;
            ConceptRegistryExt()->WriteConcept(member, record);
        }
        ConceptRegistry->CloseRegistryFiles(opened);
    } catch (const std::exception &e) {
        ConceptRegistry->CloseRegistryFiles(opened);
        ErrorMsgExc(QStringLiteral("Error correcting imported concepts"), &e);
    }
}
