// References and root articles. An element's reference is a member of the
// reference registry (ReferenceNo, the element a user of it); its root article
// is the element it was extracted from (RootArticle, 0 for an article).
#include "database/Database.h"
#include "database/FileScopes.h"

#include "core/text/DateText.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/text/StrUtils.h"
#include "core/text/WebAddress.h"
#include "platform/Exceptions.h"
#include "registries/references/ReferenceRegistry.h"

// Reads and changes the ReferenceNo and RootArticle fields of element records. A changed reference
// number goes through MoveRecordUse together with the registry, while a root article is written
// straight back with SetItemInfo. The changing methods read and write inside a TRecordsScope,
// catch std::exception and report it, so their callers get no sign of failure. AddReferences fills
// in a new reference and passes its number to SetReferenceNo, and the two article tests share one
// helper that a flag switches.
int TDatabase::GetReferenceNo(int ElementNo)
{
    return ReadRecordField(ElementNo, &TItemInfo::ReferenceNo, QStringLiteral("Cannot get the reference record\r\n"));
}

// Element 0 is ignored without a message. A number equal to the one held, or an absent registry,
// leaves the record as it is but still counts as an act; an exception skips the count.
void TDatabase::SetReferenceNo(int ElementNo, int ReferenceNo)
{
    if (ElementNo == 0)
        return;
    try {
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        if (record.ReferenceNo != ReferenceNo && ReferenceRegistry)
            MoveRecordUse(ReferenceRegistry, ElementNo, record, &TItemInfo::ReferenceNo, ReferenceNo);
        ++SubsetOperationRecord.NOActs;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set reference\r\n") + ElementDescription(ElementNo)
                        + QStringLiteral("\r\nReference #") + QString::number(ReferenceNo),
                    &e);
    }
}

void TDatabase::MergeReferenceNo(int ElementNo, int ReferenceNo)
{
    if (ElementNo == 0)
        return;
    try {
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        TReferenceRegistry *references = ReferenceRegistryExt();
        if (record.ReferenceNo != ReferenceNo && references) {
            // The registry decides which number results from the old and the new one. If the
            // element holds 4 and 9 is merged in, a result of 4 moves nothing, while a result of
            // 12 moves the element to 12.
            const int merged = references->MergeReferences(record.ReferenceNo, ReferenceNo);
            if (merged != record.ReferenceNo)
                MoveRecordUse(references, ElementNo, record, &TItemInfo::ReferenceNo, merged);
        }
        ++SubsetOperationRecord.NOActs;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot merge reference\r\n") + ElementDescription(ElementNo)
                        + QStringLiteral("\r\nReference #") + QString::number(ReferenceNo),
                    &e);
    }
}

TReference TDatabase::GetReferences(int ElementNo)
{
    int reference = GetReferenceNo(ElementNo);
    TReferenceRegistry *references = ReferenceRegistryExt();
    // An element without a reference and an absent registry give the same default TReference, so a
    // caller cannot tell them apart.
    if (reference == 0 || !references)
        return TReference();
    return references->GetReferences(reference);
}

void TDatabase::AddReferences(int ElementNo, const QString &title, const QString &URL, const QString &source)
{
    try {
        TReferenceRegistry *references = ReferenceRegistryExt();
        if (!references)
            return;
        TReference reference;
        ClearReference(reference);
        reference.Subject = title;
        QString link = URL;
        ReplaceOnce(link, QStringLiteral("%20"), QStringLiteral(" "));
        NormalizeURL(link);
        reference.Link = link;
        const QString webImport = QStringLiteral("Web import");
        // An empty source and one that already reads "Web import" both give the plain label, so it
        // is not doubled. A source of News gives Web import: "News".
        if (source.isEmpty())
            reference.Source = webImport;
        else if (source == webImport)
            reference.Source = source;
        else
            reference.Source = webImport + QStringLiteral(": \"") + source + u'"';
        reference.Date = QStringLiteral("Imported on ") + FormatDateTimeLong(ClockNow());
        // The registry entry must exist first, since its number is what the element receives.
        // SetReferenceNo reports its own failures, so the handler below sees only those of the
        // steps before it.
        SetReferenceNo(ElementNo, references->AddReference(ElementNo, reference));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot attach references to ") + ElementDescription(ElementNo), &e);
    }
}

void TDatabase::ResetReferenceNoFieldInItemInfoFile()
{
    try {
        if (ItemInfoSize() == 0)
            return;
        ShowPleaseWait(QStringLiteral("Upgrading element info file to include reference fields"));
        TRecordsScope records(*this);
        const int last = ItemInfoSize();
        for (int n = 1; n <= last; ++n) {
            TItemInfo record;
            GetItemInfo(n, record);
            // Deleted elements keep their old value, and records already at 0 are not rewritten.
            // The others are cleared directly in the record, with no call to the registry.
            if (record.EStatus == esDeleted || record.ReferenceNo == 0)
                continue;
            record.ReferenceNo = 0;
            SetItemInfo(n, record);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot reset reference fields"), &e);
    }
}

int TDatabase::GetRootArticle(int ElementNo)
{
    return ReadRecordField(ElementNo, &TItemInfo::RootArticle, QStringLiteral("Cannot access root article for "));
}

void TDatabase::SetRootArticle(int ElementNo, int RootArticle)
{
    try {
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        record.RootArticle = RootArticle;
        SetItemInfo(ElementNo, record);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot change root article at ") + ElementDescription(ElementNo), &e);
    }
}

namespace {

// Whether the element is a topic or task whose root article is (or is not) 0.
bool isArticleKind(TDatabase &db, int ElementNo, bool extract)
{
    try {
        TRecordsScope records(db);
        TItemInfo record;
        db.GetItemInfo(ElementNo, record);
        // Elements of other types answer false for both values of the flag, so IsTopLevelArticle
        // and IsExtract are not opposites of each other.
        if (record.EType != etTopic && record.EType != etTask)
            return false;
        // Root article 0 matches when extract is false, and root article 12 matches when it is
        // true.
        return (record.RootArticle != 0) == extract;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot access article data for ") + db.ElementDescription(ElementNo), &e);
        return false;
    }
}

} // namespace

bool TDatabase::IsTopLevelArticle(int ElementNo)
{
    return isArticleKind(*this, ElementNo, false);
}

bool TDatabase::IsExtract(int ElementNo)
{
    return isArticleKind(*this, ElementNo, true);
}
