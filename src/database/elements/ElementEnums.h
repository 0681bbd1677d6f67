#pragma once
// The shared vocabulary of element data: the enumerations that every subsystem
// uses for element types, states, learning modes, browser kinds and element
// operations (each one byte wide wherever it is stored, its value the position
// in the list from 0), the names of their values and back, the text by which
// messages name an element, and the names of collection format versions.
#include "core/ServiceTypes.h"
#include "platform/DateTime.h"

#include <QString>
#include <cstdint>
#include <initializer_list>

enum TElementType : uint8_t { etTopic, etItem, etTask, etTemplate, etConcept };
enum TElementStatus : uint8_t { esPending, esMemorized, esDismissed, esDeleted };
// The day an empty date stands for.
enum TDefaultDay : uint8_t { dayFirst, dayToday, dayLast };
// Where imported elements go.
enum TImportMode : uint8_t { imCurrentLeaf, imConceptLeaf, imNode, imChild, imTasklist, imConcept, imGlobalFolder };
enum TLearningMode : uint8_t {
    lmNone,
    lmStandard,
    lmForced,
    lmNeural,
    lmSubset,
    lmForceSubset,
    lmForceTopics,
    lmRandomTest,
    lmDesignerTest,
    lmPending,
    lmDrill,
};
// What a transfer of elements works on.
enum TTransferMode : uint8_t { tmNode, tmSubset, tmBrowser };
// What the workload figures count.
enum TWorkloadMode : uint8_t { dmAll, dmItems, dmTopics, dmRetention, dmCases, dmNewItems };
// The state of a concept link that the repair has checked. Scoped, because its
// value names are plain words.
enum class TCRStatus : uint8_t { Unchecked, Deleted, NonConcept, Correct, Fixed, Mismatch, Missing, E2C1, E1C2 };

// The kinds of element set that a browser shows.
enum TBrowserType : uint8_t {
    btGeneral,
    btPending,
    btDrill,
    btNeural,
    btLinkList,
    btPriority,
    btOutstanding,
    btTopic,
    btItem,
    btConcept,
    btArticle,
    btExtract,
    btSources,
    btDescendants,
    btAllTasks,
    btTopicTasks,
    btBranch,
    btDismissed,
    btMemorized,
    btFilter,
    btLeeches,
    btSemiLeeches,
    btSubset,
    btQueue,
    btRange,
    btHistory,
    btTasklist,
    btTopPriority,
};

// The sort keys of a browser.
enum TBrowserSort : uint8_t {
    stElNo,
    stOrd,
    stInterval,
    stStability,
    stRetrievability,
    stRep,
    stLapses,
    stLastRep,
    stNextRep,
    stTitle,
    stDif,
    stPrior,
    stFI,
    stPostpone,
    stType,
    stTree,
    stAF,
    stUF,
    stFirstRepetition,
    stTextsSize,
    stPicsSize,
};

// The operations that run over a set of elements.
enum TSubsetOp : uint8_t {
    noNone,
    noDismiss,
    noDone,
    noReset,
    noMakeConcept,
    noMakeItem,
    noMakeTopic,
    noUndismiss,
    noCommit,
    noResetHistory,
    noSpreadPriority,
    noFitPriority,
    noIncreasePriority,
    noDecreasePriority,
    noSetOrdinal,
    noSetPositionOrdinal,
    noSetPendingOrdinal,
    noSetDifficultyOrdinal,
    noSpreadOrdinals,
    noBlendOrdinals,
    noModifyOrdinal,
    noSetAF,
    noModifyAF,
    noApplyTemplate,
    noImposeTemplate,
    noDetachTemplate,
    noReplaceTemplate,
    noAddTemplate,
    noSetTitle,
    noInsertPictures,
    noSetReference,
    noMergeReference,
    noSetConceptGroup,
    noAddToDrill,
    noAddToOutstanding,
    noSetFI,
    noTransfer,
    noMercy,
    noStatistics,
    noExportDocument,
    noExportQA,
    noExportTexts,
};

// A set of element types in one byte: bit n stands for the type of value n.
class TETypeSet {
public:
    constexpr TETypeSet() = default;
    constexpr TETypeSet(std::initializer_list<TElementType> types)
    {
        for (TElementType t : types)
            FBits |= uint8_t(1u << t);
    }
    static constexpr TETypeSet FromByte(uint8_t bits)
    {
        TETypeSet s;
        s.FBits = bits & 0x1F;
        return s;
    }
    constexpr uint8_t ToByte() const { return FBits; }
    constexpr bool Contains(TElementType t) const { return t <= etConcept && (FBits & (1u << t)); }
    constexpr void Include(TElementType t)
    {
        if (t <= etConcept)
            FBits |= uint8_t(1u << t);
    }
    constexpr void Exclude(TElementType t)
    {
        if (t <= etConcept)
            FBits &= uint8_t(~(1u << t));
    }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr bool operator==(const TETypeSet &) const = default;

private:
    uint8_t FBits = 0;
};

// Where the next import goes: the mode and its target element.
inline TImportMode ImportMode = imNode;
inline int ImportTarget = 1;

// ---- Names of values ----
// An out-of-range value leaves name as it was.

// "Topic", "Item", "Task", "Template", "Concept".
void ElementTypeName(int type, QString &name);
QString ElementTypeName(int type);
// "Pending", "Memorized", "Dismissed", "Deleted".
void ElementStatusName(int status, QString &name);
QString ElementStatusName(int status);
// 0, 1, 2: "-", "False", "True".
void TriStateName(int state, QString &name);
QString TriStateName(int state);

// The type of "ITEM", "TOPIC", "CONCEPT" or "TASK" (any case); anything else
// is reported and gives the topic type.
TElementType ElementTypeFromName(const QString &name);
// The status of "PENDING", "MEMORIZED", "DISMISSED" or "DELETED" (any case);
// anything else is reported and gives the dismissed status.
TElementStatus ElementStatusFromName(const QString &name);

// The display name of a registry member's format code, which depends on the
// registry type; "-" for a code the type does not name.
QString MemberFormatName(int registryType, int format);
// The format code of a file extension (any case, one leading "." allowed);
// text and image codes share the number space, so the caller knows which
// registry the file goes to. 0 for an extension no format names.
uint8_t MemberFormatFromExt(const QString &extension);
// The registry that a file of this extension (without its dot, any case)
// goes to: texts, images, sounds, videos, and the binary registry for any
// other extension.
TRegistryType FileKindFromExt(const QString &extension);

// The element's description (TDatabase::ElementDescription) of the
// process-wide collection object; "Element #<n>" while there is none.
QString ElementDescription(int element);
// The date of a day number of the process-wide collection as "mmm d, yyyy";
// "-" after an error when it cannot be converted.
QString DayNoToDateStr(int dayNo);
// True when the date's day number is today's or earlier.
bool IsDayDue(TDateTime date);

// The display name of the program generation that wrote a collection, from the
// format version byte of its header; "Unknown" above the current version.
QString CollectionVersionName(int version);

// The A-Factor an element keeps when its type changes: the topic range
// 1.05..2.0 maps linearly onto the item range 1.3..6.5 and back.
double ConvertAFactorForType(TElementType oldType, TElementType newType, double AF);

// Puts the one-line form of first into firstOneLine; true when the one-line
// forms of both texts are equal.
bool SameOneLineText(const QString &first, const QString &second, QString &firstOneLine);
// Removes line feeds and carriage returns at both ends, deletes every other
// carriage return and turns every line feed into CR LF.
void NormalizeLineBreaks(QString &text);
