/*
 * Keeps the concepts of a collection as registry members, each with a fixed-size record beside it.
 * Records pass through one pair of functions that turn them into bytes and back, and adding or
 * writing a concept stamps the record with its own position. Writing also refreshes the
 * process-wide copies of the current and the tasklist's concept, so changes should go through
 * WriteConcept. A registry that starts empty gets a root concept, and deletion first detaches the
 * elements that use the concept.
 */
#include "registries/ConceptRegistry.h"

#include "components/ComponentData.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "platform/ByteOrder.h"


TConcept CurrentConcept;
int32_t TasklistConceptNo = 1;
TConcept TasklistConcept;

QByteArray WriteConceptRecord(const TConcept &c)
{
    // The order of the writes is the file format, and ReadConceptRecord must mirror it. The sizes
    // add up to the record size: 9 x 4 + 5 x 1 + 8 + 4 x 4 = 65. The two literal zeros hold the
    // places of the unused fields.
    TRecordWriter w;
    for (int32_t v : {c.TheElement, c.Root, c.Hook, c.ItemTemplate, c.ConceptTemplate, c.TopicTemplate,
                      c.TaskTemplate, int32_t(0), c.Posit})
        w.I32(v);
    w.U8(c.TopicAutoApply);
    w.U8(c.ItemAutoApply);
    w.U8(c.SimilarAutoApply);
    w.U8(0);
    w.U8(c.DefaultFI);
    w.F64(c.DefaultPriority);
    for (int32_t v : {c.ElementList, c.ConceptList, c.ImageList, c.DefaultImage})
        w.I32(v);
    return w.Data();
}

TConcept ReadConceptRecord(const QByteArray &bytes)
{
    TConcept c;
    // Too few bytes give a record of zeros, not the built-in one with its templates and priority.
    if (bytes.size() < ConceptRecordSize)
        return c;
    TRecordReader r(bytes);
    c.TheElement = r.I32();
    c.Root = r.I32();
    c.Hook = r.I32();
    c.ItemTemplate = r.I32();
    c.ConceptTemplate = r.I32();
    c.TopicTemplate = r.I32();
    c.TaskTemplate = r.I32();
    // Read and dropped to step over the unused field; without it every later field would shift by
    // 4 bytes.
    r.I32();
    c.Posit = r.I32();
    c.TopicAutoApply = TAutoApply(r.U8());
    c.ItemAutoApply = TAutoApply(r.U8());
    c.SimilarAutoApply = TAutoApply(r.U8());
    r.U8();
    c.DefaultFI = r.U8();
    c.DefaultPriority = r.F64();
    c.ElementList = r.I32();
    c.ConceptList = r.I32();
    c.ImageList = r.I32();
    c.DefaultImage = r.I32();
    return c;
}

TConceptRegistry::TConceptRegistry(TDatabase *owner) : TConceptRegistry(QStringLiteral("concept"), owner) {}

TConceptRegistry::TConceptRegistry(const QString &filename, TDatabase *owner)
    : TRecordRegistry(rtConcept, filename, owner, QStringLiteral("concept.dat"), ConceptRecordSize,
                      QStringLiteral("Cannot create concepts file\r\n"))
{
    // Runs in the body, once the base is built, so virtual calls made while adding reach this
    // class's own PaddingRecord.
    if (!RecovRegistry && RegistrySize[0] == 0)
        AddDefaultConcept();
}

QByteArray TConceptRegistry::PaddingRecord()
{
    TConcept builtIn;
    InitConcept(builtIn, false);
    return WriteConceptRecord(builtIn);
}

// ---- Records ----

void TConceptRegistry::InitConcept(TConcept &record, bool Default)
{
    if (Default) {
        // The copy includes the element, root, hook and Posit of the current concept; a caller
        // making a new concept has to replace the first three, while AddConcept sets Posit.
        record = CurrentConcept;
        return;
    }
    record = TConcept();
    record.ItemTemplate = tmpWebItem;
    record.ConceptTemplate = tmpWeb;
    record.TopicTemplate = tmpWeb;
    record.TaskTemplate = tmpTask;
    record.DefaultPriority = 5.0;
}

TConcept TConceptRegistry::GetConcept(int &position)
{
    TConcept record;
    // Set up first, so that a failed read leaves the built-in record as the result.
    InitConcept(record, false);
    QByteArray bytes;
    if (ReadMemberData(position, QStringLiteral("Concept"), QStringLiteral("Cannot get concept ") + QString::number(position),
                       bytes))
        record = ReadConceptRecord(bytes);
    return record;
}

int TConceptRegistry::AddConcept(const TConcept &record, const QString &proposedName, bool query)
{
    // The position is known only once the member exists, so the record is built in a callback that
    // receives it. Posit is set in a copy: the caller's record keeps its old value.
    return AddMemberWithData(
        proposedName.isEmpty() ? QStringLiteral("Concept") : proposedName, query, record.TheElement,
        [&record](int position) {
            TConcept stored = record;
            stored.Posit = position;
            return WriteConceptRecord(stored);
        },
        QStringLiteral("Cannot add concept: "));
}

QString TConceptRegistry::ElementText(int element) const
{
    TDatabase *db = Owner();
    return db ? db->ElementDescription(element) : QStringLiteral("Element #") + QString::number(element);
}

void TConceptRegistry::WriteConcept(int position, const TConcept &record)
{
    if (position == 0)
        return;
    TConcept stored = record;
    stored.Posit = position;
    bool shut = false;
    try {
        OpenRegistryFiles(shut);
        TRegistryMemberRecord member = ReadMemberRecord(position);
        // The concept element is held twice, in the member's slot data and in the record. The
        // record is taken as right, and the slot data is brought into line before the record is
        // written.
        if (member.SlotData != stored.TheElement) {
            ErrorMsg(QStringLiteral("Slot data element pointer mismatch\r\n   Slot data: ") + ElementText(member.SlotData)
                     + QStringLiteral("\r\n   Element ptr: ") + ElementText(stored.TheElement));
            member.SlotData = stored.TheElement;
            WriteMemberRecord(position, member);
        }
        WriteMemberData(position, WriteConceptRecord(stored));
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        // The files are closed on this path too, with the same flag the opening received, and
        // before the message is shown.
        CloseRegistryFiles(shut);
        ErrorMsgExc(QStringLiteral("Error writing concept\r\nPosition=") + QString::number(position)
                        + QStringLiteral("\r\nHook=") + ElementText(record.Hook),
                    &e);
        return;
    }
    // Reached only after a successful write, so a failed one leaves the copies in memory
    // unchanged.
    if (position == CurrentConceptNo)
        CurrentConcept = stored;
    if (position == TasklistConceptNo)
        TasklistConcept = stored;
}

void TConceptRegistry::AddDefaultConcept()
{
    InitConcept(CurrentConcept, false);
    CurrentConcept.TopicAutoApply = CurrentConcept.ItemAutoApply = CurrentConcept.SimilarAutoApply = amNever;
    CurrentConcept.TheElement = CurrentConcept.Root = CurrentConcept.Hook = 1;
    TDatabase *db = Owner();
    const QString name = QStringLiteral("Root: ") + (db ? db->DatabaseName : QString());
    const int position = AddConcept(CurrentConcept, name, false);
    // Set even when adding failed; the current concept number is then 0 and the steps below are
    // skipped.
    CurrentConceptNo = position;
    // AddConcept stamps its own copy, so the process-wide record needs its position set here.
    CurrentConcept.Posit = position;
    if (position == 0)
        return;
    int user = position;
    AddPositionUser(user, 1);
    if (!db)
        return;
    try {
        // A collection that already has its root marks it as the concept's
        // element (a new collection's root is made so).
        if (db->ItemInfoSize() == 0)
            return;
        TRecordsScope records(*db);
        TItemInfo root;
        db->GetItemInfo(1, root);
        root.EType = etConcept;
        root.ConceptNo = position;
        db->SetItemInfo(1, root);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot make the root element a concept"), &e);
    }
}

bool TConceptRegistry::BelongToConcept(int element, int conceptNo)
{
    bool shut = false;
    try {
        OpenRegistryFiles(shut);
        int position = conceptNo;
        // GetConcept may change the position it is given, hence the local copy. A number without a
        // record gives the built-in one, whose Root is 0, and the test below then answers false.
        const TConcept record = GetConcept(position);
        TDatabase *db = Owner();
        // The root counts as part of its own branch: with Root 12, element 12 belongs, and so does
        // any descendant of 12.
        const bool result = record.Root > 0 && db
                            && (element == record.Root || db->IsDescendant(element, record.Root));
        CloseRegistryFiles(shut);
        return result;
    } catch (const std::exception &) {
        CloseRegistryFiles(shut);
        ErrorMsg(QStringLiteral("Error inspecting ") + MemberStr(conceptNo));
        return false;
    }
}

// ---- Renaming and deleting ----

int TConceptRegistry::RenameMember(int position, QString name, bool unique)
{
    // The unique argument is ignored and true is passed on. The window is refreshed whichever
    // concept was renamed.
    const int result = TRegistry::RenameMember(position, name, true);
    Services().ElementWindow().DisplayCurrentConcept(CurrentConceptNo);
    return result;
}

bool TConceptRegistry::DeleteMember(int position, bool confirm)
{
    if (CheckPosition(position))
        return false;
    if (RegistrySize[0] == 1) {
        ErrorMsg(QStringLiteral("Cannot delete the default concept"));
        return false;
    }
    // Read while the member still exists, as the steps after the deletion need it too.
    const int element = GetSlotData(position);
    if (element == 1) {
        ErrorMsg(QStringLiteral("Cannot delete the concept associated with the root element"));
        return false;
    }
    try {
        TDatabase *db = Owner();
        if (db) {
            // Links go before the member, so that no element is left pointing to a deleted
            // concept. The concept's own element is cleared separately, if its number lies within
            // the collection.
            db->RemoveConceptLinks(position);
            if (element > 0 && element <= db->ItemInfoSize())
                db->SetConceptNo(element, 0);
        }
        if (!IsDeleted(position))
            TRegistry::DeleteMember(position, confirm);
        if (confirm && element > 0)
            ReportUnusedConceptElement(element);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot delete ") + MemberStr(position), &e);
    }
    // The answer comes from the registry's state, not from the steps above: an error raised after
    // the member was deleted still returns true.
    return IsDeleted(position);
}

void TConceptRegistry::ReportUnusedConceptElement(int element)
{
    TDatabase *db = Owner();
    if (!db || element > db->ItemInfoSize())
        return;
    TItemInfo record;
    {
        // The inner block ends the records scope before the message and the element window come
        // up.
        TRecordsScope records(*db);
        db->GetItemInfo(element, record);
    }
    // Only a dismissed element without children is reported; one still in use or with a branch
    // below it is left without a word.
    if (record.EStatus != esDismissed || db->HasChildren(element))
        return;
    InfoMsg(QStringLiteral("Concept element is no longer used\r\n") + db->ElementDescription(element));
    Services().ElementWindow().NewElement(element);
}
