// The middle of the registry rebuild: while the collection's registry fields
// point at the rebuilt registries, every element registers again as a user of
// its title, template, task, reference, links and concepts and of every member
// its components show (templates count as uses of what theirs show), and every
// element's and template's components are written afresh through the
// component set into info/newcomp.dat. The new store pointers are kept aside: they are written
// into the element records and templates only once the new store is in place.
#include "database/repair/CollectionRepair.h"

#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "components/ComponentData.h"
#include "database/elements/ComponentStore.h"
#include "database/FileScopes.h"
#include "memory/priority/Priority.h"
#include "platform/Exceptions.h"
#include "registries/ConceptRegistry.h"
#include "registries/Registry.h"

#include <QFile>
#include <memory>
#include <QPushButton>

namespace {

// The registries that the open-all call brackets.
constexpr TRegistryType AllRegistries[] = {rtText,     rtFont,     rtLexicon,  rtImage, rtSound,
                                           rtVideo,    rtScript,   rtBinary,   rtTemplate, rtComment,
                                           rtOLE,      rtTasklist, rtConcept,  rtLink};

QString newStoreName(TDatabase &db)
{
    // Elements and templates append to this one file, so pointers queued by RegisterComponents and
    // TransferTemplates refer to the same new store.
    return db.GetInfoPath() + QStringLiteral("/newcomp.dat");
}

// Appends the components to the new store; the record's pointer and size
// come back. Throws when they could not be written (after the component
// set's own report).
void appendComponents(TComponentData &data, int element, const QString &store, int32_t &pointer, uint16_t &size)
{
    // Starting from -1 and 0 means a failed write cannot leave values of an earlier record behind.
    // The throw keeps the caller from queuing an entry for a record that was not written.
    pointer = -1;
    size = 0;
    if (!data.SaveComponentData(element, store, pointer, size))
        throw EWriteError(QStringLiteral("Cannot write ") + store);
}

} // namespace

void TRDatabase::OpenAllRegistryFiles()
{
    for (TRegistryType type : AllRegistries) {
        // The lexicon and comment registries are taken straight from their fields; the other types
        // go through RegistryFromRType. CloseAllRegistryFiles repeats this choice and must stay in
        // step with it.
        TRegistry *registry = type == rtLexicon ? LexiconRegistry
                              : type == rtComment ? CommentRegistry
                                                  : RegistryFromRType(type);
        bool opened = false;
        if (registry)
            registry->OpenRegistryFiles(opened);
        // Remembers for each type whether this call opened the files, so the matching close leaves
        // alone those that were open before. A registry that does not exist records false.
        RegistryShut[type] = opened;
    }
}

void TRDatabase::CloseAllRegistryFiles()
{
    for (TRegistryType type : AllRegistries) {
        TRegistry *registry = type == rtLexicon ? LexiconRegistry
                              : type == rtComment ? CommentRegistry
                                                  : RegistryFromRType(type);
        if (registry && RegistryShut[type])
            registry->CloseRegistryFiles(true);
        // Clearing the flag makes a second call harmless: if the closing in RegisterComponents
        // throws halfway, the handler can call this again and registries already closed are
        // skipped.
        RegistryShut[type] = false;
    }
}

// ---- Components ----

void TRDatabase::RegisterComponents()
{
    // The three component sets live for this pass only; the fields point at
    // them while it runs.
    std::unique_ptr<TComponentData> own = NewComponentData(this), templ = NewComponentData(this),
                                    merged = NewComponentData(this);
    // The guard is declared after the three owners and so is destroyed before them. On every way
    // out the fields become null first and do not point at deleted sets.
    struct TSetsInUse {
        TRDatabase &Db;
        ~TSetsInUse() { Db.SData = Db.TData = Db.MData = nullptr; }
    } inUse{*this};
    SData = own.get();
    TData = templ.get();
    MData = merged.get();
    try {
        Note(QStringLiteral("Registering components"));
        OpenAllRegistryFiles();
        // The flag stays off when this method returns; RecoverCollection turns it on again after
        // closing the collection.
        SaveRegistrySubsets = false;
        TRecordsScope records(*this);
        for (int n = 1; n <= DBSize; ++n) {
            if (!IsDeleted(n)) {
                // This fills all three sets for element n and must come first: MarkFormattedTexts
                // reads the merged set and RegisterElementComponents the element's own one.
                MergeComponentData(n, *SData, *TData, *MData);
                if (RemoveHiddenFormatting)
                    MarkFormattedTexts(n);
                RegisterElementComponents(n);
                // The sets are reused for the next element, so their contents are released here
                // rather than at the end of the pass.
                for (TComponentData *data : {SData, TData, MData})
                    data->DisposeData();
            } else {
                // A deleted record keeps no pointer into a store it would
                // no longer match.
                TItemInfo r;
                GetItemInfo(n, r);
                // The element record itself is not changed yet; the entry with pointer -1 and size
                // 0 waits in the list with the others. Records without a pointer need no entry.
                if (r.ComponentPtr >= 0)
                    FNewElementPointers.append({n, -1, 0});
            }
            // Deleted elements count too, which matches the DBSize * 900 in EstimateRepairWork:
            // 1000 elements give 900000 units whatever their state.
            Done += 900;
            if (n % 50 == 0)
                ShowStepProgress(QStringLiteral("Registering components at element #") + QString::number(n)
                                 + QStringLiteral(" of ") + QString::number(DBSize));
        }
        CloseAllRegistryFiles();
    } catch (const std::exception &e) {
        CloseAllRegistryFiles();
        ErrorMsgExc(QStringLiteral("Error registering components"), &e);
        // An incomplete list of new pointers must not lead to an installed store, so an error that
        // reaches this point stops the whole pass.
        Quit = true;
    }
}

void TRDatabase::MarkFormattedTexts(int n)
{
    try {
        // Texts shown as RTF or HTML keep their formatting.
        for (int c = 1; c <= MData->DComponentNo(); ++c) {
            // Other component types leave the marks alone. Since a mark is only ever cleared here,
            // one RTF or HTML component is enough to keep a text's formatting, even if plain
            // components show the same text.
            const TComponentType type = MData->GetType(c);
            if (type != ctRTF && type != ctHTM)
                continue;
            const int t = MData->GetTextItem(c);
            // Text positions start at 1 and the marks at 0, so text 7 is mark 6. Positions of zero
            // or beyond the list are ignored, which keeps the index in range.
            if (t > 0 && size_t(t) <= FormattingMarks.size())
                FormattingMarks[size_t(t) - 1] = false;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot test text formatting ") + ElementDescription(n), &e);
    }
}

// Registers element n as a user of what its record and components refer to, then appends its
// components to the new store. It expects SData to hold this element's components already, as
// RegisterComponents arranges through MergeComponentData.
void TRDatabase::RegisterElementComponents(int n)
{
    // Whether the element's record still points into the old store with no
    // record of its own kept aside for the new one.
    bool pointsIntoOldStore = false;
    try {
        TItemInfo r;
        GetItemInfo(n, r);
        pointsIntoOldStore = r.ComponentPtr >= 0;
        if (r.TitlePtr > 0) {
            int title = r.TitlePtr;
            TextRegistry->AddPositionUser(title, n);
        }
        if (r.Template > 0) {
            int templ = r.Template;
            TemplateRegistry->AddPositionUser(templ, n);
            // AddPositionUser can change the position passed to it, which is why a copy is handed
            // over. If template 12 comes back as 15, the record is rewritten with 15 so that
            // element and registry agree.
            if (templ != r.Template && templ > 0) {
                Note(QStringLiteral("Warning: Template redirected at ") + ElementDescription(n)
                     + QStringLiteral("\r\n   From: ") + QString::number(r.Template) + QStringLiteral("\r\n   To: ")
                     + QString::number(templ));
                r.Template = templ;
                SetItemInfo(n, r);
            }
        }
        if (r.EType == etTask) {
            // A task also uses its task list and the text of its description, so both get the
            // element as a user. Without the second registration a description shown nowhere else
            // would have no user recorded here.
            if (r.TasklistNo > 0) {
                int tasklist = r.TasklistNo;
                TasklistRegistry->AddPositionUser(tasklist, n);
            }
            int description = GetTaskDescriptionPtr(r.TasklistNo, r.TaskNo);
            if (description > 0)
                TextRegistry->AddPositionUser(description, n);
        }
        // An element with a nonzero component size gets a record in the new store even when its
        // old pointer is negative. In that case nothing is registered and the set is written as it
        // stands.
        if (r.MaxComponentSize != 0) {
            if (r.ComponentPtr >= 0) {
                if (SData->DComponentNo() == 0)
                    CheckEmptyElement(n, r);
                // The parent has to be set before RegisterObjects, because it decides which
                // element the uses are counted for.
                SData->SetParentElement(n);
                SData->RegisterObjects();
            }
            // The record goes to the end of the new store; the element record
            // is repointed once that store is in place.
            int32_t pointer = -1;
            uint16_t size = 0;
            appendComponents(*SData, n, newStoreName(*this), pointer, size);
            FNewElementPointers.append({n, pointer, size});
            // Cleared only once the new pointer is in the list. If appendComponents throws, the
            // flag is still true and the handler stops the pass.
            pointsIntoOldStore = false;
        } else {
            // With no components the pointer can be corrected in the record at once: -1 refers to
            // no store, so it holds before and after the new one is installed.
            if (r.ComponentPtr != -1) {
                r.ComponentPtr = -1;
                SetItemInfo(n, r);
            }
            // Cleared before CheckEmptyElement, so an error in that check is reported without
            // stopping the repair, while a failed SetItemInfo above still does.
            pointsIntoOldStore = false;
            CheckEmptyElement(n, r);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot register components for ") + ElementDescription(n), &e);
        // Installing the new store would leave this element pointing at
        // somebody else's record.
        if (pointsIntoOldStore)
            Quit = true;
    }
}

void TRDatabase::CheckEmptyElement(int n, TItemInfo &r)
{
    // Only pending and memorized elements are expected to have content; an empty element of
    // another status is neither counted nor reported.
    if (r.EStatus != esPending && r.EStatus != esMemorized)
        return;
    ++Empties;
    // An empty element without a comment is always reported and gets priority 0. One with a
    // comment is taken as less serious and produces only a warning.
    if (r.Comment == 0) {
        ErrorMsg(QStringLiteral("Empty element:\r\n   ") + ElementDescription(n));
        SetItemInfo(n, r);
        // Empties counts both kinds, so the warnings run out by the common total. If elements 1 to
        // 10 of the count were listed, a commented eleventh gives the closing message and later
        // ones are silent.
        SetElementPriority(n, 0);
    } else if (Empties <= 10) {
        InfoMsg(QStringLiteral("Warning! Empty element #") + QString::number(n) + QStringLiteral(" (")
                + QString::number(Empties) + u')');
    } else if (Empties == 11) {
        InfoMsg(QStringLiteral("Warning! Only first 10 empty elements have been listed"));
    }
}

// Copies the components of each template to the end of the new store and queues the new pointers.
// The template slots still hold the old pointers throughout, since the loop reads the old store
// through them.
void TRDatabase::TransferTemplates()
{
    try {
        Note(QStringLiteral("Transferring templates"));
        bool opened = false;
        TemplateRegistry->OpenRegistryFiles(opened);
        std::unique_ptr<TComponentData> templ = NewComponentData(this);
        const QString store = newStoreName(*this);
        const int last = TemplateRegistry->GetLastPosition();
        for (int p = 1; p <= last; ++p) {
            if (TemplateRegistry->IsDeleted(p))
                continue;
            int32_t at = TemplateRegistry->SlotFromPosition(p);
            // A template whose slot holds no positive pointer has nothing to copy and gets no
            // entry in the list.
            if (at <= 0)
                continue;
            if (!templ->LoadComponentData(0, QString(), at)) {
                // Nothing readable there: the template keeps no pointer into
                // a store that would not hold it.
                FNewTemplatePointers.append({p, -1, 0});
                continue;
            }
            // A template's uses count for no element.
            templ->SetParentElement(0);
            // The members shown by the template are still registered although no element is behind
            // them, so that what only a template uses is not taken for unused.
            templ->RegisterObjects();
            int32_t pointer = -1;
            uint16_t size = 0;
            appendComponents(*templ, 0, store, pointer, size);
            // The entry is added after the append has succeeded, so each queued pointer other than
            // -1 belongs to a record that was written.
            FNewTemplatePointers.append({p, pointer, size});
            templ->DisposeData();
        }
        TemplateRegistry->CloseRegistryFiles(opened);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error transferring templates"));
        // Templates not transferred would point into the wrong store.
        Quit = true;
    }
}

// ---- References ----

void TRDatabase::RegisterReferences()
{
    try {
        Note(QStringLiteral("Registering references"));
        // The Cancel button is disabled for this pass, and it is not enabled again here. The test
        // covers a run without a progress box.
        if (Box())
            Box()->Cancel->setEnabled(false);
        // Each flag records whether this method opened the files and is handed back to the
        // matching close, which takes the registries in the opposite order.
        bool textOpened = false, referenceOpened = false;
        TextRegistry->OpenRegistryFiles(textOpened);
        ReferenceRegistry->OpenRegistryFiles(referenceOpened);
        TRecordsScope records(*this);
        SaveRegistrySubsets = false;
        for (int n = 1; n <= DBSize; ++n) {
            // Counted before the skips, so deleted elements and those without a reference also
            // take their 50 units and the total agrees with the estimate.
            Done += 50;
            if (n % 250 == 0)
                ShowStepProgress(QStringLiteral("Registering references at element #") + QString::number(n)
                                 + QStringLiteral(" of ") + QString::number(DBSize));
            if (IsDeleted(n))
                continue;
            TItemInfo r;
            GetItemInfo(n, r);
            if (r.ReferenceNo == 0)
                continue;
            // Tested before the registration, so no user is added to a deleted member. The element
            // simply loses its reference, and zero stands for none.
            if (ReferenceRegistry->IsDeleted(r.ReferenceNo)) {
                Report(QStringLiteral("Resetting a deleted reference at ") + ElementDescription(n));
                r.ReferenceNo = 0;
                SetItemInfo(n, r);
                continue;
            }
            int reference = r.ReferenceNo;
            ReferenceRegistry->AddPositionUser(reference, n);
            // As with templates, the registration may hand back another position. If reference 40
            // comes back as 38, the element is rewritten to 38; an unchanged or nonpositive result
            // leaves the record alone.
            if (reference != r.ReferenceNo && reference > 0) {
                r.ReferenceNo = reference;
                SetItemInfo(n, r);
            }
        }
        ReferenceRegistry->CloseRegistryFiles(referenceOpened);
        TextRegistry->CloseRegistryFiles(textOpened);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error checking element references"), &e);
        Quit = true;
    }
}

// Checks the two-way tie between references and images. A reference with a nonzero format holds an
// image number in its slot, and that image's slot has to hold the reference's position in return.
void TRDatabase::RegisterImageReferences()
{
    try {
        Note(QStringLiteral("Registering image references"));
        if (Box())
            Box()->Cancel->setEnabled(false);
        bool textOpened = false, referenceOpened = false, imageOpened = false;
        TextRegistry->OpenRegistryFiles(textOpened);
        ReferenceRegistry->OpenRegistryFiles(referenceOpened);
        ImageRegistry->OpenRegistryFiles(imageOpened);
        SaveRegistrySubsets = false;
        const int last = ReferenceRegistry->GetLastPosition();
        for (int p = 1; p <= last; ++p) {
            Done += 2;
            if (p % 200 == 0)
                ShowStepProgress(QStringLiteral("Registering image references at member #") + QString::number(p)
                                 + QStringLiteral(" of ") + QString::number(last));
            if (ReferenceRegistry->IsDeleted(p))
                continue;
            // GetFormat works on a copy, so the loop counter p cannot be changed by the call.
            int at = p;
            if (ReferenceRegistry->GetFormat(at) != 0) {
                const int image = ReferenceRegistry->GetSlotData(p);
                if (image == 0)
                    continue;
                // This test comes before the back pointer is read, because a deleted image has no
                // slot worth comparing. The reference itself survives and only its image number is
                // set to zero.
                if (ImageRegistry->IsDeleted(image)) {
                    Report(QStringLiteral("Deleted image #") + QString::number(image)
                           + QStringLiteral(" pointer at reference #") + QString::number(p));
                    Note(QStringLiteral("Resetting image reference: ") + ReferenceRegistry->MemberStr(p));
                    ReferenceRegistry->SetSlotData(p, 0);
                } else if (ImageRegistry->GetSlotData(image) != p) {
                    Report(QStringLiteral("Referenced image #") + QString::number(image)
                           + QStringLiteral(" does not point back to reference #") + QString::number(p));
                    Note(QStringLiteral("Deleting erroneous reference: ") + ReferenceRegistry->MemberStr(p));
                    DeleteRegistryMember(ReferenceRegistry, p);
                }
            } else if (ReferenceRegistry->GetUserCount(p) == 0) {
                Note(QStringLiteral("Unused reference at position #") + QString::number(p));
            }
        }
        ImageRegistry->CloseRegistryFiles(imageOpened);
        ReferenceRegistry->CloseRegistryFiles(referenceOpened);
        TextRegistry->CloseRegistryFiles(textOpened);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error registering components"));
        Quit = true;
    }
}

// ---- Links and concepts ----

void TRDatabase::RegisterConceptUsers(int e, TQueue &users, TRegistry *conceptRegistry, TRegistry *linkRegistry)
{
    // RegisterLinksAndConcepts calls this with one registry null each time, links in its first
    // loop and concepts in its second. The null one switches its half off, so a single walk over
    // the queue serves both.
    try {
        for (int i = 1; i <= users.Size; ++i) {
            const int u = users.GetItem(i);
            if (IsDeleted(u))
                continue;
            if (linkRegistry) {
                int link = GetLinkNo(u);
                // The link is that of the user u, while the user being added is e, so the
                // registration runs from the linked element back to this one.
                if (link > 0)
                    linkRegistry->AddPositionUser(link, e);
            }
            if (conceptRegistry) {
                int conceptNo = GetConceptNo(u);
                if (conceptNo > 0)
                    conceptRegistry->AddPositionUser(conceptNo, e);
                int own = GetConceptNo(e);
                // Concepts are registered in both directions. If e has concept 4 and u has concept
                // 9, then 9 gets e and 4 gets u. If both have concept 4, the first call has
                // already given it e and the second is left out.
                if (own > 0 && own != GetConceptNo(u))
                    conceptRegistry->AddPositionUser(own, u);
            }
        }
    } catch (const std::exception &e2) {
        ErrorMsgExc(QStringLiteral("Error registering links for ") + ElementDescription(e), &e2);
    }
}

void TRDatabase::RegisterLinksAndConcepts()
{
    // The old registries sit in the recovery fields now; users go to the
    // rebuilt ones in the collection's fields.
    TRegistry *oldLinks = RLinkRegistry, *oldConcepts = RConceptRegistry;
    try {
        TRecordsScope records(*this);
        // Both generations are open at once: the old registries supply the user lists and the
        // rebuilt ones receive them. The files are closed in the opposite order below.
        bool opened[4] = {};
        oldLinks->OpenRegistryFiles(opened[0]);
        oldConcepts->OpenRegistryFiles(opened[1]);
        LinkRegistry->OpenRegistryFiles(opened[2]);
        ConceptRegistry->OpenRegistryFiles(opened[3]);
        const auto registration = [](const char *what, TRegistry *registry) {
            return QStringLiteral("Registration of ") + QLatin1String(what) + QStringLiteral(" for ")
                   + QString::number(registry->RegistrySize[0]) + QStringLiteral(" members in a ")
                   + QString::number(registry->GetLastPosition()) + QStringLiteral(" member file");
        };
        Note(registration("links", oldLinks));
        int last = oldLinks->GetLastPosition();
        for (int p = 1; p <= last; ++p) {
            Done += 30;
            if (p % 250 == 0)
                ShowStepProgress(QStringLiteral("Verifying registration of links: member ") + QString::number(p)
                                 + QStringLiteral(" of ") + QString::number(last));
            if (oldLinks->IsDeleted(p))
                continue;
            // The slot of a link member holds its element. A link whose element is deleted is
            // passed over, so its users are not carried into the rebuilt registry.
            const int e = oldLinks->GetSlotData(p);
            if (IsDeleted(e))
                continue;
            // A new in-memory queue for each member keeps the users of one link from being added
            // to the next.
            TQueue users(QString(), InMemory);
            oldLinks->GetSiftedUserList(p, users);
            RegisterConceptUsers(e, users, nullptr, LinkRegistry);
        }
        Note(registration("concepts", oldConcepts));
        last = oldConcepts->GetLastPosition();
        for (int p = 1; p <= last; ++p) {
            Done += 30;
            if (p % 3 == 0)
                ShowStepProgress(QStringLiteral("Verifying registration of concepts: member ") + QString::number(p)
                                 + QStringLiteral(" of ") + QString::number(last));
            if (oldConcepts->IsDeleted(p)) {
                // Positions are kept in the rebuild, so the deleted state of an old concept is
                // noted under the same position p.
                MemberStatus(p) = TCRStatus::Deleted;
                continue;
            }
            int e = oldConcepts->GetSlotData(p);
            if (e == 0) {
                // The concept's record names its element, or at least its
                // root. The records stay in the collection's own records file
                // (positions are kept), so a correction goes there.
                auto *records = dynamic_cast<TConceptRegistry *>(oldConcepts);
                // Without concept records there is nothing to recover the element from, so a
                // concept with a zero slot is skipped.
                if (!records)
                    continue;
                int at = p;
                TConcept record = records->GetConcept(at);
                const QString label = oldConcepts->MemberStr(p);
                e = record.TheElement;
                Report(QStringLiteral("Data slot is zero at ") + label
                       + QStringLiteral("\r\n   Using concept element pointer as the concept element\r\n   ")
                       + ElementDescription(e));
                // The element pointer is tried first and the root only if that is zero too. Taking
                // the root also repairs the record, so that slot and record name the same element.
                if (e == 0) {
                    e = record.Root;
                    Report(QStringLiteral("Concept element pointer is zero at ") + label
                           + QStringLiteral("\r\n   Using concept root as the concept element\r\n   ")
                           + ElementDescription(e));
                    record.TheElement = e;
                    records->WriteConcept(p, record);
                }
                // The old registry is only being read for its lists, so the recovered element goes
                // into the slot of the rebuilt one.
                ConceptRegistry->SetSlotData(p, e);
            }
            if (IsDeleted(e))
                continue;
            TQueue users(QString(), InMemory);
            oldConcepts->GetSiftedUserList(p, users);
            if (!users.InQueue(e)) {
                // The concept's element has to be among its own users. Adding it to this queue
                // makes the call below register it, since RegisterConceptUsers then meets it as
                // one of the users and adds it to its concept.
                users.Add(e, NotUnique);
                Report(QStringLiteral("Concept element missing from its own concept user list\r\n   ")
                       + ElementDescription(e));
            }
            RegisterConceptUsers(e, users, ConceptRegistry, nullptr);
            const int backpointer = GetConceptNo(e);
            if (backpointer != p) {
                Report(QStringLiteral("Wrong concept backpointer reported by a concept:\r\n   Concept reporting: ")
                       + oldConcepts->MemberStr(p) + QStringLiteral("\r\n   Element checked: ")
                       + ElementDescription(e) + QStringLiteral("\r\n   Concept backpointer: ")
                       + oldConcepts->MemberStr(backpointer));
                // When several concepts claim one element the lowest position wins. Suppose
                // concepts 3 and 7 both name an element whose record says 7: at p = 3 the record
                // is changed to 3, and at p = 7 the mismatch is reported but 7 < 3 fails, so 3
                // stays.
                if (p < backpointer) {
                    TItemInfo r;
                    GetItemInfo(e, r);
                    r.EType = etConcept;
                    r.ConceptNo = p;
                    SetItemInfo(e, r);
                }
            }
        }
        ConceptRegistry->CloseRegistryFiles(opened[3]);
        LinkRegistry->CloseRegistryFiles(opened[2]);
        oldConcepts->CloseRegistryFiles(opened[1]);
        oldLinks->CloseRegistryFiles(opened[0]);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error registering links and concepts"), &e);
    }
}
