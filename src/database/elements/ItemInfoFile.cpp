// The element records file info/ElementInfo.dat: reading and writing element
// records, fresh records, placeholders, and the status and type tests. Every
// operation opens the file only when it is closed and closes only what it
// opened, so passes over many elements open it once around their work.
#include "database/Database.h"

#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "memory/priority/Priority.h"
#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"

namespace {

// Element N's record as stored, the file held open around the read. Throws
// for a number outside the file.
TItemInfo storedRecord(TDatabase &db, int element)
{
    bool opened = false;
    db.OpenItemInfoFile(opened);
    try {
        char bytes[ItemInfoRecordSize];
        // Element 1 is record 0. The number is widened first so that the subtraction cannot
        // overflow at the smallest int.
        db.ItemInfoFile.ReadRecord(int64_t(element) - 1, bytes);
        TItemInfo record;
        record.Read(bytes);
        db.CloseItemInfoFile(opened);
        return record;
    } catch (...) {
        // The file is closed on the failing path too, and the exception goes on: each caller has
        // its own message and its own answer for an unreadable record.
        db.CloseItemInfoFile(opened);
        throw;
    }
}

QString elementNumber(int element)
{
    return QStringLiteral("#%1").arg(element);
}

} // namespace

int TDatabase::ItemInfoSize()
{
    try {
        // An open file is asked for its record count, a closed one is measured by its size. A
        // partial record at the end is not counted then: 250 bytes give 2. After a failure the
        // result is 0, so every number counts as outside the collection.
        if (ItemInfoFile.IsOpen())
            return static_cast<int>(ItemInfoFile.RecordCount());
        return static_cast<int>(GetFileSize(CollectionFile(QStringLiteral("info/ElementInfo.dat")))
                                / ItemInfoRecordSize);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine the size of the database"), &e);
        return 0;
    }
}

// Fills ItemInfo from the file or with a substitute: a fresh topic for a number beyond the end, a
// fresh topic marked deleted after a failed read. Both cases are reported. A number of 0 or less
// leaves ItemInfo as the caller passed it.
void TDatabase::GetItemInfo(int ElementNo, TItemInfo &ItemInfo)
{
    if (ElementNo <= 0) {
        ErrorMsg(QStringLiteral("Wrong element number! Element ") + elementNumber(ElementNo));
        return;
    }
    bool opened = false;
    // Kept outside the try so that the handler can quote it; it is still 0 when opening the file
    // failed.
    int size = 0;
    try {
        OpenItemInfoFile(opened);
        size = ItemInfoSize();
        if (ElementNo > size) {
            CloseItemInfoFile(opened);
            InitItemInfo(ItemInfo, etTopic);
            ErrorMsgHelp(QStringLiteral("Element ID is greater than the size of the collection!\r\nElement ")
                             + elementNumber(ElementNo) + QStringLiteral("\r\nCollection size: %1").arg(size),
                         QStringLiteral("Element ID is greater than the size of the collection"));
            return;
        }
        char bytes[ItemInfoRecordSize];
        ItemInfoFile.ReadRecord(ElementNo - 1, bytes);
        ItemInfo.Read(bytes);
        // The file is finished with here: the adjustment that follows changes the caller's copy,
        // not the stored record.
        CloseItemInfoFile(opened);
        // Before anything is memorized no element has a last repetition.
        if (DataRecord.MemorizedCount == 0 && ItemInfo.EStatus != esMemorized)
            ItemInfo.LastRepetition = 0;
    } catch (const std::exception &e) {
        CloseItemInfoFile(opened);
        InitItemInfo(ItemInfo, etTopic);
        // Marked deleted so that the substitute does not pass for a live topic.
        ItemInfo.EStatus = esDeleted;
        FatalError(QStringLiteral("Cannot read data for element ") + elementNumber(ElementNo)
                       + QStringLiteral("\r\nRecords accessible=%1").arg(size),
                   &e);
    }
}

// Overwrites an existing record or appends the next one. Failures, a refused number included, are
// reported here and not passed on, so the caller gets no sign of them.
void TDatabase::SetItemInfo(int ElementNo, const TItemInfo &ItemInfo)
{
    bool opened = false;
    try {
        OpenItemInfoFile(opened);
        // A record written further out would leave records of zeros between,
        // which read as live topics: the file grows one record at a time
        // (FillDatabaseUpTo makes placeholders).
        const int size = ItemInfoSize();
        // With 10 elements, 11 is accepted and appended, while 12 is refused.
        if (ElementNo < 1 || ElementNo > size + 1)
            throw ERangeError(QStringLiteral("Element ") + elementNumber(ElementNo)
                              + QStringLiteral(" is outside the collection of %1 elements").arg(size));
        char bytes[ItemInfoRecordSize];
        ItemInfo.Write(bytes);
        ItemInfoFile.WriteRecord(ElementNo - 1, bytes);
        CloseItemInfoFile(opened);
    } catch (const std::exception &e) {
        CloseItemInfoFile(opened);
        ErrorMsgExc(QStringLiteral("Cannot write item information"), &e);
    }
}

// Builds a new record in memory from the collection's current total and default forgetting index;
// writing it is left to the caller, who first overrides what differs.
void TDatabase::InitItemInfo(TItemInfo &ItemInfo, TElementType TheType)
{
    // Clears anything left from earlier use, so the fields not set below hold their declared
    // defaults. TitlePtr is then 0, and a record without a title has to set -1 itself.
    ItemInfo = TItemInfo();
    ItemInfo.EType = TheType;
    ItemInfo.Ordinal = TReal48::FromDouble(DataRecord.Total);
    // The two starting A-Factors, converted once.
    static const TReal48 itemAF = TReal48::FromDouble(3.5), otherAF = TReal48::FromDouble(1.2);
    ItemInfo.AF = TheType == etItem ? itemAF : otherAF;
    ItemInfo.FI = DataRecord.DefaultFI;
    ItemInfo._FirstGrade = 8;
    ItemInfo.ComponentPtr = -1;
    ItemInfo.LastRepDate = ClockNow();
}

// Appends deleted placeholders until ElementNo exists, in the records file and the contents file
// alike, because element N is record N - 1 in both. With 10 elements and ElementNo 13 it writes
// 11, 12 and 13; a number already inside the collection changes nothing.
void TDatabase::FillDatabaseUpTo(int ElementNo)
{
    bool recordsOpened = false, treeOpened = false;
    try {
        OpenItemInfoFile(recordsOpened);
        OpenContentsFile(treeOpened);
        const int size = ItemInfoSize();
        if (ElementNo > size) {
            TItemInfo placeholder;
            InitItemInfo(placeholder, etTopic);
            placeholder.EStatus = esDeleted;
            placeholder.TitlePtr = -1;
            // One image serves all the placeholders, as nothing in it depends on the element
            // number.
            const QByteArray record = placeholder.Write();
            // A node unlinked from the tree: Deleted set, every other field 0.
            QByteArray node(HElementRecordSize, '\0');
            node[0] = 1;
            // Ascending order extends the file by one record at a time. Writing both records in
            // the same pass keeps two files that start level within one record of each other if a
            // write fails.
            for (int element = size + 1; element <= ElementNo; ++element) {
                ItemInfoFile.WriteRecord(element - 1, record);
                HFile.WriteRecord(element - 1, node);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot extend the collection up to element ") + elementNumber(ElementNo), &e);
    }
    // Placed after the handler so that both files are closed following a failure as well.
    CloseContentsFile(treeOpened);
    CloseItemInfoFile(recordsOpened);
}

// ---- Status ----

TElementStatus TDatabase::GetStatus(int ElementNo)
{
    // An unreadable record is reported and counts as pending: IsPending then answers true,
    // IsMemorized and IsDismissed false.
    try {
        return storedRecord(*this, ElementNo).EStatus;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot access status data for ") + ElementDescription(ElementNo), &e);
        return esPending;
    }
}

bool TDatabase::IsStatus(int ElementNo, TElementStatus Status)
{
    return GetStatus(ElementNo) == Status;
}

bool TDatabase::IsDismissed(int ElementNo)
{
    return IsStatus(ElementNo, esDismissed);
}

bool TDatabase::IsPending(int ElementNo)
{
    return IsStatus(ElementNo, esPending);
}

bool TDatabase::IsMemorized(int ElementNo)
{
    return IsStatus(ElementNo, esMemorized);
}

bool TDatabase::IsDeleted(int ElementNo)
{
    // Does not go through GetStatus, whose fallback is pending: here an unreadable element has to
    // count as deleted. Number 0 gets the same answer without a read or a message.
    if (ElementNo == 0)
        return true;
    try {
        return storedRecord(*this, ElementNo).EStatus == esDeleted;
    } catch (...) {
        ErrorMsg(QStringLiteral("Error testing delete status"));
        return true;
    }
}

void TDatabase::SetStatus(int ElementNo, TElementStatus Status)
{
    // Changes one field by reading the whole record and writing it back under one opening of the
    // file. The bytes come straight from the file and not through GetItemInfo, so neither its
    // substitutes nor its LastRepetition adjustment can end up stored.
    bool opened = false;
    try {
        OpenItemInfoFile(opened);
        TItemInfo record;
        // If this read throws, the write below is skipped and the file stays as it was.
        record.Read(ItemInfoFile.ReadRecord(int64_t(ElementNo) - 1));
        record.EStatus = Status;
        ItemInfoFile.WriteRecord(ElementNo - 1, record.Write());
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot write item status at ") + elementNumber(ElementNo));
    }
    CloseItemInfoFile(opened);
}

void TDatabase::SetDismiss(int ElementNo)
{
    SetStatus(ElementNo, esDismissed);
}

void TDatabase::SetPending(int ElementNo)
{
    SetStatus(ElementNo, esPending);
}

void TDatabase::SetMemorized(int ElementNo)
{
    SetStatus(ElementNo, esMemorized);
}

// ---- Type ----

TElementType TDatabase::GetElementType(int ElementNo)
{
    // Element 0 is answered as a template without opening the file. An unreadable record gets the
    // same answer, but with a message.
    if (ElementNo == 0)
        return etTemplate;
    try {
        return storedRecord(*this, ElementNo).EType;
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot access status data for ") + ElementDescription(ElementNo));
        return etTemplate;
    }
}

bool TDatabase::IsType(int ElementNo, TElementType TheType)
{
    // Reads the record itself instead of calling GetElementType, so that a failed read answers
    // false for every type and does not pass for a template.
    try {
        return storedRecord(*this, ElementNo).EType == TheType;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot access type data for ") + ElementDescription(ElementNo), &e);
        return false;
    }
}

bool TDatabase::IsTopic(int ElementNo)
{
    return IsType(ElementNo, etTopic);
}

bool TDatabase::IsItem(int ElementNo)
{
    return IsType(ElementNo, etItem);
}

bool TDatabase::IsTask(int ElementNo)
{
    return IsType(ElementNo, etTask);
}

bool TDatabase::IsConcept(int ElementNo)
{
    return IsType(ElementNo, etConcept);
}

// ---- Element checks ----

bool TDatabase::CorrectElement(int ElementNo)
{
    try {
        // Element 1, the root of the tree, is accepted without touching the file.
        if (ElementNo == 1)
            return true;
        // The range is tested first because IsDeleted shows an error message for a number outside
        // the file.
        return ElementNo > 0 && ElementNo <= ItemInfoSize() && !IsDeleted(ElementNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying element"), &e);
        return false;
    }
}

// Makes the same test as CorrectElement but without the shortcut for element 1. Report controls
// only the message about a missing hook; errors while measuring or reading the file are shown
// regardless.
bool TDatabase::CheckHook(int ElementNo, bool Report)
{
    try {
        if (ElementNo > 0 && ElementNo <= ItemInfoSize() && !IsDeleted(ElementNo))
            return true;
        if (Report)
            ErrorMsg(QStringLiteral("Hook does not exist ") + elementNumber(ElementNo));
        return false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying hook at ") + ElementDescription(ElementNo), &e);
        // An exception that gets this far leaves the hook counted as existing.
        return true;
    }
}

// ---- Creation ----

void TDatabase::CreateElementInfoFile()
{
    try {
        // The root of the knowledge tree: the first concept, dismissed.
        TItemInfo root;
        // Has to come first because it resets the whole record; the assignments below then
        // override its values, such as Ordinal, which goes from the current total back to zero.
        InitItemInfo(root, etConcept);
        root.ConceptNo = 1;
        root.TitlePtr = 0;
        root.EStatus = esDismissed;
        root.Ordinal = TReal48();
        // The folder has to exist before the file can be created in it.
        ForceFolderPath(GetInfoPath());
        // The file starts with exactly one record, so the collection size is 1 and the next
        // element to be appended is 2.
        RewriteFile(GetInfoPath() + QStringLiteral("/ElementInfo.dat"), root.Write());
    } catch (const std::exception &e) {
        FatalError(QStringLiteral("Cannot create item information file ElementInfo.dat"), &e);
        // Without a root record there is no element to give a priority to.
        return;
    }
    // SetElementPriority is given no database, so it is called only when this object is the
    // current one, and only after the root's record has been written.
    if (Database() == this)
        SetElementPriority(1, 0);
}
