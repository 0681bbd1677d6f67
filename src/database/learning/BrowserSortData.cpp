// The sort keys of element browsers: one 32-bit key per element, larger keys
// first once the browser sorts its list by them.
#include "database/Database.h"

#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/dialogs/ProgressBox.h"
#include "database/DisplayColours.h"
#include "database/FileScopes.h"
#include "database/learning/TopicInterval.h"
#include "platform/Exceptions.h"
#include "registries/Registry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// A key that does not fit a 32-bit signed number is a range error.
int32_t Key(double value)
{
    // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = std::nearbyint(value); // halves to even
    // The test is negated so that NaN fails as well: every comparison with NaN is false, and a
    // cast of NaN to an integer would be undefined.
    if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max()))
        throw ERangeError(QStringLiteral("Range check error"));
    return int32_t(rounded);
}

} // namespace

// Fractional values are scaled before rounding so that some decimals survive in the integer key.
// Where a smaller value has to come first, it is subtracted from a larger number. A key out of
// range throws, and FillWithOrdinalData reports it.
int32_t TDatabase::SortOrdinal(int ElementNo, const TItemInfo &ItemInfo, TBrowserSort SortType)
{
    switch (SortType) {
    case stOrd:
        // The cap keeps the scaled key at 100,000,000 or less, well inside 32 bits. An ordinal of
        // 12.34 gives 1234.
        return Key(std::min(ItemInfo.Ordinal.ToDouble(), 1000000.0) * 100);
    case stInterval:
        return ItemInfo.Interval;
    case stStability:
        return Key(GetStability(ElementNo));
    case stRetrievability:
        return Key(GetRetrievability(ElementNo) * 1000);
    case stRep:
        return ItemInfo.Repetitions;
    case stLapses:
        return ItemInfo.Lapses;
    case stLastRep:
        return LastRepetitionOrdinal(ElementNo, ItemInfo.LastRepetition);
    case stNextRep:
        return ItemInfo.LastRepetition + ItemInfo.Interval;
    case stTitle:
        // Alphabetically earlier titles give larger keys.
        return TextRegistry ? TextRegistry->RegistrySize[0] - TextRegistry->GetIndex(ItemInfo.TitlePtr) : 0;
    case stDif:
        return Key(ItemInfo._ElementDifficulty.ToDouble() * 10000);
    case stPrior:
        // Position 1 in the priority queue gives 199999 and position 2 gives 199998, so earlier
        // positions sort first. Without a queue every element gets the same key.
        return 200000 - (PQueue ? PQueue->Locate(ElementNo) : 0);
    case stFI:
        return GetFI(ItemInfo.FI);
    case stPostpone:
        return ItemInfo.RecentPostpones;
    case stType:
        return ElementImageIndex(ItemInfo.EStatus, ItemInfo.EType);
    case stTree:
        return GetTreeOrdinal(ElementNo);
    case stAF:
        return Key(ItemInfo.AF.ToDouble() * 1000);
    case stUF:
        return Key(ItemInfo.UF.ToDouble() * 1000);
    case stFirstRepetition:
        return FirstRepetitionOrdinal(ElementNo, ItemInfo);
    case stTextsSize:
        return FileSizeOrdinal(GetComponentsFileSize(ElementNo, {ctText, ctRTF, ctHTM}), 1000000.0);
    case stPicsSize:
        return FileSizeOrdinal(GetComponentsFileSize(ElementNo, {ctImage}), 10000000.0);
    default:
        return 0;
    }
}

void TDatabase::FillWithOrdinalData(TQueue &Queue, TQueue &Ordinals, TBrowserSort SortType)
{
    SetWaitCursor();
    std::unique_ptr<TProgressBox> box;
    try {
        if (Queue.Size > 500) {
            box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
            box->Show(QStringLiteral("Collecting data for sorting"), Queue.Size);
        }
        // Ordinals gets the length of Queue up front, since the key at position p belongs to the
        // element at position p.
        Ordinals.Resize(Queue.Size);
        // Tree keys of a list that is not small next to the tree come from
        // one walk of the tree rather than a walk up from every element.
        std::vector<int> treeOrdinals;
        // The product is formed in 64 bits so that a long list cannot overflow it. For a tree of
        // 64000 elements the single walk starts at lists of 2000.
        if (SortType == stTree && int64_t(Queue.Size) * 32 >= GetHierarchySize())
            treeOrdinals = GetTreeOrdinals();
        TRecordsScope records(*this);
        TRegistryFilesScope texts(TextRegistry);
        TRegistryFilesScope templates(TemplateRegistry);
        for (int p = 1; p <= Queue.Size; ++p) {
            // Stopping leaves the remaining positions as Resize left them, while the keys already
            // written stay.
            if (box && p % 100 == 0) {
                box->ShowDone(p);
                if (box->Break())
                    break;
            }
            const int element = Queue.GetItem(p);
            // The table is empty for other sort types, so the size test sends those elements on to
            // SortOrdinal. An element beyond the table, or with a negative entry, takes the same
            // way.
            if (element >= 0 && size_t(element) < treeOrdinals.size() && treeOrdinals[element] >= 0) {
                Ordinals.SetItem(p, treeOrdinals[element]);
                continue;
            }
            TItemInfo record;
            GetItemInfo(element, record);
            Ordinals.SetItem(p, SortOrdinal(element, record, SortType));
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error collecting data for sorting"), &e);
    }
    // Reached after a failure too, because the handler above does not throw the error on.
    box.reset();
    RestoreCursor();
}
