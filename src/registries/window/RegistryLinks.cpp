/*
 * Carries out an accepted link request: given the pending record and the chosen member, it either
 * posts a message to the asking window or acts at once through the database and the
 * TRegistryLinkCallers interface. PerformRegistryLink is the entry; it first asks
 * RegistryLinkMessage whether the kind is a posted one and otherwise switches on the kind. Several
 * kinds that change the asking element's contents first run checkElement, which brings the window
 * back to the element that asked. The interface object is a shared, replaceable pointer, and
 * RegistryLinkCallers falls back to the windows' own parts when none is installed.
 */
#include "registries/window/RegistryLinks.h"

#include "core/Messages.h"
#include "core/WindowMessages.h"
#include "database/Database.h"
#include "platform/EventHold.h"
#include "registries/Registry.h"
#include "registries/window/RegistryWindows.h"

namespace {

// Returns a reference to the pointer, so the same function serves for reading and for installing.
// Null means that nothing is installed.
TRegistryLinkCallers *&installed()
{
    static TRegistryLinkCallers *callers = nullptr;
    return callers;
}

// When the caller element window moved on from the element it asked for,
// says so and goes back to it.
void checkElement(const TRegistryLinkRecord &r, TDatabase &db, TRegistryLinkCallers &callers)
{
    const int shown = callers.ShownElement(r.Caller.data());
    if (shown == r.CallerElementNo)
        return;
    // The message comes before the move back, and both descriptions use element numbers already at
    // hand. For a request from element 12 with 15 now on show, it names 12 as expected and 15 as
    // found, then the window returns to 12.
    InfoMsg(QStringLiteral("The linking element has changed:\r\nExpected: ") + db.ElementDescription(r.CallerElementNo)
            + QStringLiteral("\r\nFound:    ") + db.ElementDescription(shown));
    callers.GoToElement(r.Caller.data(), r.CallerElementNo);
}

// The caller's element e gets link member p, and the element kept as p's
// slot data gets e's link member; adding a user may move a member, and the
// links follow.
void linkElements(int e, int p, TDatabase &db)
{
    TRegistry *links = db.LinkRegistry;
    if (!links)
        throw std::runtime_error("The collection has no link registry");
    // Both ends are read before any user is added, because adding may move members: l is the link
    // member of e, created if missing, and f the element in p's slot.
    int l = db.GetCreateLinkNo(e);
    const int f = links->GetSlotData(p);
    int newP = p;
    links->AddPositionUser(newP, e);
    int newL = l;
    links->AddPositionUser(newL, f);
    // With p = 7 and f = 30, a move of member 7 to 5 leaves newP = 5, and element 30 must then be
    // pointed at 5. No element is updated when the slot holds none.
    if (newP != p && f > 0)
        db.SetLinkNo(f, newP);
    if (newL != l)
        db.SetLinkNo(e, newL);
}

} // namespace

TRegistryLinkCallers &RegistryLinkCallers()
{
    // Looked up afresh on every call, so a newly installed object serves from the next call on.
    return installed() ? *installed() : WindowLinkCallers();
}

void SetRegistryLinkCallers(TRegistryLinkCallers *callers)
{
    // Only the pointer is kept. The object stays the installer's own and must live until another
    // one, or null, is installed.
    installed() = callers;
}

QString RegistryMemberLinkText(int posit)
{
    // Member 12 gives "QuorvalenRegistryMember=(12,text)"; the number is a member position,
    // whereas SlotFileLinkText takes a slot number.
    return QStringLiteral("QuorvalenRegistryMember=(") + QString::number(posit) + QStringLiteral(",text)");
}

QString SlotFileLinkText(int slot)
{
    return QStringLiteral("QuorvalenSlotFile=(") + QString::number(slot) + u')';
}

int RegistryLinkMessage(TCallerType kind)
{
    switch (kind) {
    case lsInsertPictures: return WM_QV_INSERTPICTURES;
    case lsSetReferences: return WM_QV_SETREFERENCES;
    case lsMergeReferences: return WM_QV_MERGEREFERENCES;
    case lsContentsTemplate: return WM_QV_TEMPLATEOPERATION;
    case lsSetConceptGroup: return WM_QV_SETCONCEPTGROUP;
    default: return 0;
    }
}

void PerformRegistryLink(const TRegistryLinkRecord &r, int p, TRegistryType type, TDatabase &db,
                         TRegistryLinkCallers &callers)
{
    QObject *caller = r.Caller.data();
    // Posted kinds end here, before the registry is looked up: the asking window does the work
    // when it handles the message, with p as its last argument.
    if (const int message = RegistryLinkMessage(r.CallerType)) {
        PostWindowMessage(caller, message, 0, p);
        return;
    }
    // May be null; only the kinds that read from the registry test it, and they throw.
    TRegistry *registry = db.RegistryFromRType(type);
    switch (r.CallerType) {
    case lsTemplateApply:
    case lsTemplateMerge:
    case lsTemplateAdd:
        // The mode is the distance from lsTemplateApply, so apply, merge and add must stay
        // consecutive in the enum to give 0, 1 and 2.
        callers.NewTemplate(caller, p, int(r.CallerType) - int(lsTemplateApply));
        break;
    case lsInsertReference:
        db.SetReferenceNo(callers.ShownElement(caller), p);
        break;
    case lsSelection:
        // Choosing the member already linked changes nothing, so the element check and its message
        // are skipped too.
        if (p != r.OldLink) {
            checkElement(r, db, callers);
            callers.NewSelectionLink(caller, type, p);
        }
        break;
    case lsComponent:
        if (r.CallerCompNo == 0) {
            ErrorMsg(QStringLiteral("Links cannot be associated with component #0"));
            break;
        }
        // Only an unchanged font is skipped; other types are linked again even when p equals the
        // old link.
        if (type == rtFont && p == r.OldLink)
            break;
        checkElement(r, db, callers);
        callers.NewRegistryLink(caller, r.CallerCompNo, type, p);
        break;
    case lsConcept: db.LinkConcept(callers.ShownElement(caller), p); break;
    case lsLink: linkElements(callers.ShownElement(caller), p, db); break;
    case lsUnlinkConcept: db.RemoveConceptLink(callers.ShownElement(caller), p); break;
    case lsUnlinkElement: db.RemoveLinkLink(callers.ShownElement(caller), p); break;
    case lsContentsConceptMove: callers.MoveElementToConceptGroup(caller, p); break;
    case lsBackgroundImage:
        if (p != r.OldLink) {
            checkElement(r, db, callers);
            callers.NewBackgroundLink(caller, r.OldLink, p);
        }
        break;
    case lsBrowserMove: callers.TransferBrowserToCategory(caller, p); break;
    case lsHTMLText:
        checkElement(r, db, callers);
        callers.InsertLink(caller, r.CallerCompNo, RegistryMemberLinkText(p));
        break;
    case lsHTMLImage:
        checkElement(r, db, callers);
        callers.InsertHTMLImage(caller, r.CallerCompNo, p);
        break;
    case lsHTMLScript:
        checkElement(r, db, callers);
        if (!registry)
            throw std::runtime_error("The collection has no script registry");
        // A script is linked by the slot of its file, so the member position is translated first.
        callers.InsertLink(caller, r.CallerCompNo, SlotFileLinkText(registry->SlotFromPosition(p)));
        break;
    case lsDefaultTasklist: callers.SelectNewTasklist(p); break;
    case lsDefaultConcept: callers.SelectDefaultConcept(p); break;
    case lsTasklistTransfer: callers.TransferTasklist(caller, p); break;
    case lsTasklistCategory:
        // p is a position in the registry of the given type, so it can be a category only when
        // that registry is the concept one.
        if (type == rtConcept)
            callers.ChangeCategory(caller, p);
        break;
    case lsConceptItemTemplate:
    case lsConceptConceptTemplate:
    case lsConceptTopicTemplate:
    case lsConceptTaskTemplate:
        if (type == rtTemplate && RegistryTypeOpen(rtConcept))
            callers.ChangeTemplate(caller, p, r.CallerType);
        break;
    case lsMCTImport: {
        if (!registry)
            throw std::runtime_error("No registry");
        int named = p;
        const QString shortName = registry->GetShortName(named);
        // For this kind the record's component number carries the number of the import template to
        // set.
        callers.SetImportTemplate(caller, p, shortName, r.CallerCompNo);
        break;
    }
    default: // the kinds that no window asks with
        break;
    }
}
