// Adding, matching and merging references, and changing the reference of an
// element that shares it with others.
#include "registries/references/ReferenceRegistry.h"

#include "core/dialogs/ChoiceDialogs.h"
#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "database/Database.h"
#include "core/Services.h"
#include "platform/Exceptions.h"

namespace {

// ReferenceName may put this in front of a title; AddedReferenceName takes it off before the name
// is looked up or added.
const QString SelectedPortion = QStringLiteral("Selected portion of: ");

// The fields compared and filled in when a namesake takes a record, in order.
constexpr int32_t TReferenceRecord::*FilledFields[] = {
    &TReferenceRecord::Date,   &TReferenceRecord::Link,    &TReferenceRecord::Source,     &TReferenceRecord::Author,
    &TReferenceRecord::EMail,  &TReferenceRecord::Comment, &TReferenceRecord::ArticleElNo,
};

// A name without its last two characters (where a unique name differs).
QString stem(const QString &name)
{
    // The lower bound matters for short names: left() with a negative length gives the whole
    // string, while 0 gives an empty stem. A name of one or two characters thus has an empty stem,
    // which is a prefix of any other, so for it only the record comparison in IsMatchingReference
    // decides.
    return name.left(std::max<qsizetype>(0, name.size() - 2));
}

} // namespace

QString TReferenceRegistry::AddedReferenceName(const TReference &reference)
{
    QString name = ReferenceName(reference);
    // A name that starts with the prefix loses it: "Selected portion of: Report" is looked up and
    // added as "Report".
    if (name.startsWith(SelectedPortion))
        name.remove(SelectedPortion);
    CleanRegistryText(name);
    return name;
}

int TReferenceRegistry::AddReference(int element, const TReference &reference)
{
    // A reference without content leaves both registries untouched, since the files are not opened
    // yet.
    if (!ReferenceHasContent(reference))
        return 0;
    QString name;
    // OpenRegistryFiles sets this flag and CloseRegistryFiles takes it back, so each way out after
    // the open has to pass the same variable on.
    bool shut = false;
    try {
        OpenRegistryFiles(shut);
        // FindMatchingReference reads the size of the current subset, so the subset has to be
        // chosen before any index is looked up.
        SetSubset(0);
        name = AddedReferenceName(reference);
        TReferenceRecord record;
        // The texts go into the text registry before the search, even if a member is reused later.
        // Identical texts share one position there, so two records can be compared by their
        // numbers alone.
        ReferenceToRecord(element, reference, record);
        int position = 0;
        // An exact namesake is tried first because it may also take fields it lacks; the
        // neighbours searched afterwards have to hold an equal record.
        if (!FindReferenceByName(name, record, position)) {
            int index = 0;
            // The result of FindIndex is ignored on purpose of the search: index only marks the
            // centre of the range, and FindMatchingReference copes with values outside the
            // registry.
            FindIndex(name, index);
            position = FindMatchingReference(index, record, name);
        }
        if (position == 0) {
            // The name may belong to a member with other fields, so it is made unique before it is
            // added. The record is written only once the new member has a position.
            GetUniqueName(name, false);
            position = AddMember(name);
            if (position != 0)
                WriteReferenceRecord(position, record);
        }
        TDatabase *db = Owner();
        // Image references and calls with element 0, such as those from AddImageReference, store
        // the member without giving it to an element.
        if (position != 0 && reference.RefFormat == 0 && element > 0 && db && db->CorrectElement(element))
            db->SetReferenceNo(element, position);
        CloseRegistryFiles(shut);
        return position;
    } catch (const std::exception &e) {
        CloseRegistryFiles(shut);
        ErrorMsgExc(QStringLiteral("Cannot add reference: ") + name, &e);
        return 0;
    }
}

// Tells whether the namesake can stand for the record, and completes it if so. A false result,
// also after an error, sends AddReference on to the neighbours and then to a new member.
bool TReferenceRegistry::FindReferenceByName(const QString &name, const TReferenceRecord &record, int &position)
{
    try {
        int index = 0;
        if (!FindIndex(name, index))
            return false;
        // GetReferenceRecord may change the position it is given, so it works on a copy and found
        // stays valid for the write and the user list.
        const int found = GetPosition(index);
        int at = found;
        TReferenceRecord stored = GetReferenceRecord(at);
        if (at == 0 || stored.Title != record.Title)
            return false;
        // What the namesake gains: the fields it lacks and the record sets.
        TReferenceRecord gained;
        bool filled = false;
        // Only two different nonzero values conflict. With a stored Date of 5, a record Date of 9
        // rejects the namesake and 0 leaves the 5; a stored 0 takes the 9. The changes are made to
        // a local copy, so a conflict in a later field leaves the file as it was.
        for (int32_t TReferenceRecord::*field : FilledFields) {
            if (stored.*field != 0 && record.*field != 0 && stored.*field != record.*field)
                return false;
            if (stored.*field == 0 && record.*field != 0) {
                // stored becomes the complete record to write, while gained holds just the new
                // fields. Registering users from stored would add them again to texts they already
                // use.
                stored.*field = gained.*field = record.*field;
                filled = true;
            }
        }
        if (filled) {
            WriteReferenceRecord(found, stored);
            // Its users use the texts it gained as well.
            TQueue users(QString(), InMemory);
            const int count = GetFullUserList(found, users);
            RegisterFieldUsers(gained, users, count);
        }
        position = found;
        return true;
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error comparing references"));
        return false;
    }
}

// Sets stop when the member's name is no longer like the one sought, which tells the caller to
// give up this direction. A false result with stop unset means only that this member does not fit.
bool TReferenceRegistry::IsMatchingReference(int index, const TReferenceRecord &record, const QString &name,
                                             bool &stop)
{
    stop = false;
    int position = GetPosition(index);
    // An index without a member does not end the scan; the next place is still tried.
    if (position == 0)
        return false;
    int at = position;
    const QString memberStem = stem(GetName(at));
    const QString nameStem = stem(name);
    // Either stem may be the longer one. "Report 1" and "Report" give "Report" and "Repo", which
    // count as alike; "Budget" gives "Budg" and ends the scan, because in name order the similar
    // names lie side by side.
    if (!memberStem.startsWith(nameStem) && !nameStem.startsWith(memberStem)) {
        stop = true;
        return false;
    }
    return GetReferenceRecord(position) == record;
}

// Scans outwards from index, first upwards and then downwards, and returns the first fit. After an
// error it returns 0, so the callers treat the failure as no match and add a member.
int TReferenceRegistry::FindMatchingReference(int index, const TReferenceRecord &record, const QString &name)
{
    try {
        const int members = RegistrySize[SubsetNo];
        bool stop = false;
        // Index 50 covers 50 to 70 here and 49 to 30 in the second loop. Index 0 is skipped and
        // the scan begins with member 1.
        for (int k = index; k <= index + 20 && k <= members; ++k) {
            if (k < 1)
                continue;
            if (IsMatchingReference(k, record, name, stop))
                return GetPosition(k);
            if (stop)
                break;
        }
        // Going down starts afresh even if the upward scan was stopped, since IsMatchingReference
        // resets stop on each call. Places beyond the last member are passed over, so an index
        // past the end still reaches the members below it.
        for (int k = index - 1; k >= index - 20 && k >= 1; --k) {
            if (k > members)
                continue;
            if (IsMatchingReference(k, record, name, stop))
                return GetPosition(k);
            if (stop)
                break;
        }
        return 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot find a matching reference"), &e);
        return 0;
    }
}

// Neither of the two records is rewritten and no element is given another number; the caller gets
// the position to use.
int TReferenceRegistry::MergeReferences(int reference1, int reference2)
{
    if (reference1 == 0)
        return reference2;
    if (reference2 == 0)
        return reference1;
    // reference1 is also the answer when both records are equal, when no member can be added, and
    // after an error.
    int result = reference1;
    bool shut = false;
    try {
        OpenRegistryFiles(shut);
        SetSubset(0);
        int at1 = reference1, at2 = reference2;
        const TReferenceRecord first = GetReferenceRecord(at1);
        const TReferenceRecord second = GetReferenceRecord(at2);
        if (first != second) {
            // The merged record: the first's fields, overlaid with the
            // second's where it sets them.
            TReferenceRecord merged = first;
            // Unlike in FindReferenceByName, a conflict is settled in favour of the second. Date 5
            // and Author 4 overlaid with Date 9 and Author 0 give Date 9 and Author 4. Title is
            // not among these fields and follows separately.
            for (int32_t TReferenceRecord::*field : FilledFields)
                if (second.*field != 0)
                    merged.*field = second.*field;
            if (second.Title != 0)
                merged.Title = second.Title;
            at1 = reference1;
            QString name = GetName(at1);
            int index = 0;
            FindIndex(name, index);
            // If the second record sets every field the first one sets, the overlay equals it and
            // reference2 serves as it is. Otherwise the search goes through the names around
            // reference1.
            int found = merged == second ? reference2 : FindMatchingReference(index, merged, name);
            if (found == 0) {
                GetUniqueName(name, false);
                found = AddMember(name);
                if (found != 0)
                    WriteReferenceRecord(found, merged);
            }
            if (found != 0)
                result = found;
        }
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        CloseRegistryFiles(shut);
        RegistryError(QStringLiteral("Cannot merge references\r\nReference A: #") + QString::number(reference1)
                          + QStringLiteral("\r\nReference B: #") + QString::number(reference2),
                      &e);
    }
    return result;
}

// ---- Updating the reference of an element ----

bool TReferenceRegistry::UpdateTheReference(int element, const TReference &reference)
{
    if (!ReferenceHasContent(reference))
        return false;
    TDatabase *db = Owner();
    bool shut = false, textsShut = false;
    TRegistry *texts = nullptr;
    try {
        // Thrown inside the try block so that a missing database is reported like the other
        // errors; texts is still null then, which the handler checks.
        if (!db)
            throw Exception(QStringLiteral("No collection"));
        texts = &Texts();
        OpenRegistryFiles(shut);
        texts->OpenRegistryFiles(textsShut);
        // Gives 0 for an element that is not live, so the lookups below fall through to the next
        // candidate.
        const auto referenceOf = [db](int e) { return e > 0 && db->CorrectElement(e) ? db->GetReferenceNo(e) : 0; };
        // The number is taken from the element, else its parent, else the article; own remembers
        // whether it was the element's to begin with.
        int number = referenceOf(element);
        const bool own = number != 0;
        if (number == 0)
            number = referenceOf(reference.ParentEl);
        if (number == 0)
            number = referenceOf(reference.ArticleEl);
        if (number != 0) {
            // A number borrowed from the parent or article becomes the element's before the member
            // is changed.
            if (!own && element > 0 && db->CorrectElement(element))
                db->SetReferenceNo(element, number);
            // number is passed by reference: if the element gets a reference of its own, share
            // below hands out the new position.
            ModifyElementReference(number, element, reference);
        } else {
            number = AddReference(element, reference);
        }
        // Fills in the number only where there is none, so a parent or article with its own
        // reference keeps it.
        const auto share = [&](int other) {
            if (other > 0 && db->CorrectElement(other) && db->GetReferenceNo(other) == 0)
                db->SetReferenceNo(other, number);
        };
        if (reference.ParentEl != 0 && reference.ParentEl != element)
            share(reference.ParentEl);
        if (reference.ArticleEl != 0 && reference.ArticleEl != element && reference.ArticleEl != reference.ParentEl)
            share(reference.ArticleEl);
        // Set even if the fields did not differ or the user cancelled; it says that the update
        // ran, as the result does.
        ReferencesChanged = true;
        texts->CloseRegistryFiles(textsShut);
        CloseRegistryFiles(shut);
        return true;
    } catch (const std::exception &e) {
        if (texts)
            texts->CloseRegistryFiles(textsShut);
        CloseRegistryFiles(shut);
        RegistryError(QStringLiteral("Error updating references"), &e);
        return false;
    }
}

bool TReferenceRegistry::UpdateReferenceText(int element, const QString &text)
{
    TReference reference;
    // A block that yields no content is turned down by UpdateTheReference, which then returns
    // false.
    ParseReference(element, reference, text, 0);
    return UpdateTheReference(element, reference);
}

// Compares the stored texts with the new ones and leaves the change to ChangeReference. The result
// says that they differed, even if the user then cancels.
bool TReferenceRegistry::ModifyElementReference(int &referenceNo, int element, const TReference &newReference)
{
    TRegistry &texts = Texts();
    bool textsShut = false, shut = false;
    texts.OpenRegistryFiles(textsShut);
    OpenRegistryFiles(shut);
    bool differ = false;
    try {
        int at = referenceNo;
        const TReference stored = GetReferences(at);
        differ = ReferencesDiffer(stored, newReference);
        if (differ)
            ChangeReference(referenceNo, element, newReference, stored);
    } catch (...) {
        // Errors are not reported here: the files are closed and the exception goes on to the
        // caller.
        CloseRegistryFiles(shut);
        texts.CloseRegistryFiles(textsShut);
        throw;
    }
    CloseRegistryFiles(shut);
    texts.CloseRegistryFiles(textsShut);
    return differ;
}

void TReferenceRegistry::ChangeReference(int &referenceNo, int element, const TReference &newReference,
                                         const TReference &oldReference)
{
    // With fewer than two users nobody else is affected, so the member is changed in place without
    // a question.
    const TReferenceChange change = GetUserCount(referenceNo) < 2 ? rcAllUsers : AskHowToChangeReferences();
    switch (change) {
    case rcAllUsers:
        ModifyReference(referenceNo, newReference);
        break;
    case rcThisElement:
        // The old member keeps its fields for the others; referenceNo moves to the position that
        // AddReference found or made.
        referenceNo = AddReference(element, newReference);
        break;
    case rcCombine: {
        TReference combined;
        MergeReferenceFields(oldReference, newReference, combined);
        ModifyReference(referenceNo, combined);
        break;
    }
    case rcCancel:
        break;
    }
}

TReferenceChange TReferenceRegistry::AskHowToChangeReferences()
{
    // No dialog while a batch runs; the default leaves the other users of the member alone.
    if (BatchMode)
        return rcThisElement;
    // An answer that is none of the three letters tested below, including one left empty, counts
    // as cancel.
    QString answer;
    ShowChoices(QStringLiteral("References have changed.\r\nWhich way do you want to change?"),
                {QStringLiteral("L"), QStringLiteral("G"), QStringLiteral("C"), QStringLiteral("Q")}, answer,
                {QStringLiteral("Change only the references of the currently displayed element"),
                 QStringLiteral("Change references in all elements produced from the original article"),
                 QStringLiteral("Combine old and new references for this element"),
                 QStringLiteral("Cancel (i.e. restore the old version of references)")});
    if (answer == QLatin1String("L"))
        return rcThisElement;
    if (answer == QLatin1String("G"))
        return rcAllUsers;
    if (answer == QLatin1String("C"))
        return rcCombine;
    return rcCancel;
}

// Goes straight to AddReference, so unlike UpdateReferenceText it asks nothing and does not look
// at the reference the element already has.
int TReferenceRegistry::SetTransferredReferences(int element, const QString &refHTML)
{
    try {
        TReference reference;
        ParseReference(element, reference, refHTML, 0);
        return AddReference(element, reference);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Error setting transferred references"), &e);
        return 0;
    }
}

// ---- Image references ----

int TReferenceRegistry::AddImageReference(const TReference &reference)
{
    // Element 0 keeps the new position from being set as any element's reference number.
    const int position = AddReference(0, reference);
    if (position == 0)
        return 0;
    SetFormat(position, 1);
    TDatabase *db = Owner();
    // With image 12 and reference 7, slot 12 of the image registry receives 7 and slot 7 here
    // receives 12.
    if (db && db->ImageRegistry && reference.ImagePosit > 0)
        db->ImageRegistry->SetSlotData(reference.ImagePosit, position);
    SetSlotData(position, reference.ImagePosit);
    int at = position;
    // The record is read back because a reused namesake can hold more fields than the reference
    // passed in, and the image's users need those texts too.
    RegisterImageReferenceFields(position, reference.ImagePosit, GetReferenceRecord(at));
    return position;
}

void TReferenceRegistry::RegisterImageReferenceFields(int position, int imagePosit, const TReferenceRecord &record)
{
    try {
        TDatabase *db = Owner();
        if (!db || !db->ImageRegistry || imagePosit <= 0)
            return;
        TQueue users(QString(), InMemory);
        const int count = db->ImageRegistry->GetFullUserList(imagePosit, users);
        if (count == 0)
            return;
        int at = position;
        // The users are added in two steps, to the member itself and then to the texts of its
        // record.
        AddPositionUsers(at, users, count);
        RegisterFieldUsers(record, users, count);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot register image references"), &e);
    }
}
