// Subset (branch) learning: collecting a set, splitting it into its own
// outstanding and pending parts, handing out its elements and taking them out
// again as they are learned.
#include "database/learning/BranchLearning.h"

#include "database/seams/ContentsServices.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/StrUtils.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/learning/SubsetFiles.h"
#include "database/seams/StatisticsServices.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

std::unique_ptr<TQueue> newQueue()
{
    return std::make_unique<TQueue>(QString(), InMemory);
}

// Lowers the outstanding count of the element's kind.
void lowerOutstandingCount(TElementType EType)
{
    // Any type other than an item counts as a topic. DistributeSubsetRepetitions raises the counts
    // by the same test, and the two must agree for the counts to match the queue.
    if (EType == etItem)
        --SubsetLearning.SubsetOutstandingItems;
    else
        --SubsetLearning.SubsetOutstandingTopics;
}

// Splits the collected set; a set with nothing to learn ends subset learning
// with the element window's report. True when something is left to learn.
bool distributeCollected(TDatabase &db)
{
    // The queues made by SetUpSubsetLearning must exist and the collected set must be filled
    // before this call.
    db.DistributeSubsetRepetitions();
    if (SubsetLearning.SubsetPending->Size + SubsetLearning.SubsetOutstanding->Size < 1) {
        // The report comes before the freeing, which clears the subset's title, date and learning
        // mode.
        Services().ElementWindow().NoMoreItems();
        db.FreeSubsetLearning();
        return false;
    }
    StatisticsServices().Update();
    return true;
}

} // namespace

bool TDatabase::LearnSubsetLoaded() const
{
    // Loaded means that both queues exist, not that they hold anything. A subset learned to its
    // end still counts as loaded until FreeSubsetLearning drops the queues.
    return SubsetLearning.SubsetOutstanding && SubsetLearning.SubsetPending;
}

bool TDatabase::InBranchLearning(int ElementNo) const
{
    if (!LearnSubsetLoaded())
        return false;
    return SubsetLearning.SubsetOutstanding->InQueue(ElementNo) || SubsetLearning.SubsetPending->InQueue(ElementNo);
}

// Prepares empty queues, zero counts and a default subset file for the mode. It overwrites
// SettingsInForce.SubsetFile, so a caller with a file of its own must set that afterwards, as
// CollectSubsetRepetitions does.
void TDatabase::SetUpSubsetLearning(TLearningMode LearningMode)
{
    const QString folder = DatabasePath() + QStringLiteral("/subsets");
    if (!PathAvailable(folder))
        ForceFolderPath(folder);
    switch (LearningMode) {
    case lmSubset:
        SettingsInForce.SubsetFile = folder + QStringLiteral("/learn.sub");
        break;
    case lmForceSubset:
    case lmForceTopics:
        SettingsInForce.SubsetFile = folder + QStringLiteral("/review.sub");
        break;
    default:
        // Modes without a file of their own get only the folder path here.
        SettingsInForce.SubsetFile = folder;
        break;
    }
    SettingsInForce.LearningMode = LearningMode;
    SubsetLearning.SubsetCollected = newQueue();
    SubsetLearning.SubsetOutstanding = newQueue();
    SubsetLearning.SubsetPending = newQueue();
    SubsetLearning.SubsetPendingOrdinals = newQueue();
    SubsetLearning.SubsetOutstandingItems = 0;
    SubsetLearning.SubsetOutstandingTopics = 0;
}

bool TDatabase::CollectSubsetRepetitions(TLearningMode LearningMode, const QString &TheTitle,
                                         const QString &TheSubsetFile)
{
    // The arguments may be the saved fields themselves, which freeing clears.
    const QString title = TheTitle;
    const QString subsetFile = TheSubsetFile;
    try {
        // An earlier subset is freed first. Freeing also clears the title, date and mode, so the
        // new settings can be filled in only after it.
        if (LearnSubsetLoaded())
            FreeSubsetLearning();
        SetUpSubsetLearning(LearningMode);
        SettingsInForce.SubsetFile = subsetFile;
        SettingsInForce.SubsetTitle = title;
        SettingsInForce.SubsetDate = FormatDateTime(QStringLiteral("ddddd"), TodayDate());
        // Zero marks a set that comes from a file and not from a branch of the tree.
        SettingsInForce.BranchRoot = 0;
        ReadSubsetIntoQueue(subsetFile, *SubsetLearning.SubsetCollected);
        return distributeCollected(*this);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error collecting subset review elements"), &e);
        return false;
    }
}

bool TDatabase::CollectBranchRepetitions(int RootElement, TLearningMode LearningMode)
{
    try {
        if (LearnSubsetLoaded())
            FreeSubsetLearning();
        SetUpSubsetLearning(LearningMode);
        SettingsInForce.BranchRoot = RootElement;
        QString title = ElementTitle(RootElement);
        // Limits the stored title to 60 characters. The element's own title is not affected.
        ShortenAndTrim(title, 60);
        SettingsInForce.SubsetTitle = title;
        SettingsInForce.SubsetDate = FormatDateTime(QStringLiteral("ddddd"), TodayDate());
        TQueue &collected = *SubsetLearning.SubsetCollected;
        GetDescendants(RootElement, collected);
        // Kept in the subset file, from which learning resumes in a later run.
        collected.SaveToFile(SettingsInForce.SubsetFile);
        return distributeCollected(*this);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error collecting branch elements"), &e);
        return false;
    }
}

// Sorts the collected elements by status: pending ones go to the pending queue, and memorized ones
// that qualify go to the outstanding queue. Elements of any other status enter neither queue. The
// collected queue itself is not changed.
void TDatabase::DistributeSubsetRepetitions()
{
    if (!SubsetLearning.SubsetCollected || !LearnSubsetLoaded() || !SubsetLearning.SubsetPendingOrdinals)
        return;
    try {
        TQueue &collected = *SubsetLearning.SubsetCollected;
        TQueue &outstanding = *SubsetLearning.SubsetOutstanding;
        TQueue &pending = *SubsetLearning.SubsetPending;
        TQueue &ordinals = *SubsetLearning.SubsetPendingOrdinals;
        const TLearningMode mode = SettingsInForce.LearningMode;
        const bool forced = mode == lmForceSubset || mode == lmForceTopics;
        std::unique_ptr<TProgressBox> box;
        if (collected.Size > 400) {
            box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
            box->Show(QStringLiteral("Preparing subset repetitions"), collected.Size);
        }
        TRecordsScope records(*this);
        const int today = Today();
        const int recordCount = ItemInfoSize();
        TItemInfo record;
        for (int i = 1; i <= collected.Size; ++i) {
            // The box is updated, and a wish to stop noticed, at every 400th element. Breaking off
            // keeps what has been distributed so far, and learning goes on with that part.
            if (box && i % 400 == 0) {
                box->ShowDone(i);
                if (box->Break())
                    break;
            }
            const int element = collected.GetItem(i);
            // Numbers that name no element record are passed over.
            if (element < 1 || element > recordCount)
                continue;
            GetItemInfo(element, record);
            if (record.EStatus == esPending) {
                pending.Add(element, NotUnique);
                // Each pending element gets a key at the same index in ordinals, made from its
                // place in the collection's own pending queue. Places 3 and 10 become -3 and -10,
                // and 0 is used when that queue is not loaded. Both queues must grow together, or
                // the sort below would pair elements with the wrong keys.
                ordinals.Add(Pending ? -Pending->Locate(element) : 0, NotUnique);
            } else if (record.EStatus == esMemorized) {
                // Forced modes take memorized elements before they are due, except those already
                // repeated today. Otherwise the interval decides: last repeated on day 100 with an
                // interval of 7, an element is passed over on day 106 and taken from day 107.
                if (forced) {
                    if (record.LastRepetition == today)
                        continue;
                } else if (today < record.LastRepetition + record.Interval) {
                    continue;
                }
                // This test precedes both the Add and the counting, so items left out in topic
                // mode do not affect the counts.
                if (mode == lmForceTopics && record.EType == etItem)
                    continue;
                outstanding.Add(element, NotUnique);
                if (record.EType == etItem)
                    ++SubsetLearning.SubsetOutstandingItems;
                else
                    ++SubsetLearning.SubsetOutstandingTopics;
            }
        }
        if (pending.Size > 1)
            pending.SortQueue(ordinals);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error distributing subset repetitions"), &e);
    }
}

// Returns the element to learn next, outstanding ones before pending ones. Zero means that there
// is none, that the user declined the pending ones, or that an error was reported.
int TDatabase::GetNextSubsetRepetition()
{
    try {
        // With no queues in memory, the set is collected again from the mode, title and file held
        // in the settings.
        if (!LearnSubsetLoaded()) {
            if (!CollectSubsetRepetitions(SettingsInForce.LearningMode, SettingsInForce.SubsetTitle,
                                          SettingsInForce.SubsetFile))
                return 0;
            ContentsServices().SetFindTexts(SettingsInForce.HighlightString, SettingsInForce.HighlightStringBis);
        }
        if (SubsetLearning.SubsetOutstanding->Size > 0)
            return SubsetLearning.SubsetOutstanding->First();
        if (SubsetLearning.SubsetPending->Size > 0) {
            // After No or Cancel the subset stays loaded, so a later call can offer the pending
            // elements again. An answer other than Yes, No or Cancel falls through to the closing
            // message and ends the subset.
            switch (Services().ElementWindow().GoPending()) {
            case mrYes:
                Services().ElementWindow().SetLearningMode(lmPending);
                return SubsetLearning.SubsetPending->First();
            case mrNo:
            case mrCancel:
                return 0;
            default:
                break;
            }
        }
        // The message needs SubsetTitle, which the next statement clears.
        InfoMsg(QStringLiteral("No more elements in the review subset") + CRLF + QStringLiteral("Subset: ")
                + SettingsInForce.SubsetTitle);
        FreeSubsetLearning();
        return 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get the next subset repetition"), &e);
        return 0;
    }
}

void TDatabase::FreeSubsetLearning()
{
    try {
        // Has to be noted before the queues are dropped, since LearnSubsetLoaded answers false
        // afterwards. Statistics are updated only when a subset was really in memory.
        const bool wasLoaded = LearnSubsetLoaded();
        KillRandomTest();
        SubsetLearning.SubsetCollected.reset();
        SubsetLearning.SubsetOutstanding.reset();
        SubsetLearning.SubsetPending.reset();
        SubsetLearning.SubsetPendingOrdinals.reset();
        // SubsetFile is not among the fields cleared here and keeps its last value.
        SettingsInForce.BranchRoot = 0;
        SettingsInForce.SubsetTitle.clear();
        SettingsInForce.SubsetDate.clear();
        SettingsInForce.LearningMode = lmNone;
        SubsetLearning.SubsetOutstandingItems = 0;
        SubsetLearning.SubsetOutstandingTopics = 0;
        if (wasLoaded)
            StatisticsServices().Update();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error freeing subset learning memory"), &e);
    }
}

void TDatabase::RemoveFromBranchLearning(int ElementNo, TElementType EType)
{
    if (!LearnSubsetLoaded())
        return;
    try {
        SubsetLearning.SubsetPending->Remove(ElementNo);
        // The count goes down only when the element was really found among the outstanding ones.
        // Pending elements are not part of the counts, so their removal changes none.
        if (SubsetLearning.SubsetOutstanding->Remove(ElementNo))
            lowerOutstandingCount(EType);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot remove element from subset learning") + CRLF + ElementDescription(ElementNo),
                    &e);
    }
}

void TDatabase::RemoveFromBranchLearning(int ElementNo)
{
    // The element's type is looked up only when a subset is loaded. A caller that already knows
    // the type can use the other overload and spare the lookup.
    if (LearnSubsetLoaded())
        RemoveFromBranchLearning(ElementNo, GetElementType(ElementNo));
}

void TDatabase::MoveToBranchPendingEnd(int ElementNo, TElementType EType)
{
    // An element outside the subset is ignored, so this method cannot enlarge the set.
    if (!InBranchLearning(ElementNo))
        return;
    try {
        // An outstanding element becomes a pending one here, which is why its count is lowered.
        if (SubsetLearning.SubsetOutstanding->Remove(ElementNo))
            lowerOutstandingCount(EType);
        // The old entry is taken out first, so that the Unique add finds no duplicate and puts the
        // element at the end. SubsetPendingOrdinals is not adjusted, so its keys match the pending
        // queue only while DistributeSubsetRepetitions fills them.
        SubsetLearning.SubsetPending->Remove(ElementNo);
        SubsetLearning.SubsetPending->Add(ElementNo, Unique);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot move element to the end of subset learning") + CRLF
                        + ElementDescription(ElementNo),
                    &e);
    }
}
