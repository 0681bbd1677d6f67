#pragma once
// The collection object: the one open collection of the run. The main window
// creates it once; a collection is opened into it and closed out of it, so at
// most one collection is open at a time. Every subsystem reaches it through
// Database().
//
// While a collection is open the object owns its header file (the lock of the
// collection: <name>.kno stays open with an exclusive lock), its element files,
// its file space, its registries, its learning queues, its settings file and
// its current tasklist.
//
// The implementation is split by concern: Database.cpp (creation, opening and
// closing, typed files, captions), DatabaseHeader.cpp (the header file),
// Calendar.cpp (day numbers), and one file for each group of operations that
// the opening and closing call (settings, folders, registries, optimisation
// record, queues, statistics).
#include "core/Fonts.h"
#include "core/numeric/Queue.h"
#include "core/Services.h"
#include "components/ComponentData.h"
#include "database/elements/DataRecord.h"
#include "database/elements/ElementEnums.h"
#include "database/elements/ItemInfo.h"
#include "database/elements/KnowledgeTree.h"
#include "database/TypedFile.h"
#include "memory/MemoryModel.h"
#include "memory/history/RepetitionHistory.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "registries/ConceptRegistry.h"
#include "registries/FontRegistry.h"
#include "registries/references/ReferenceRegistry.h"
#include "registries/TasklistRegistry.h"
#include "registries/text/TextRegistry.h"
#include "registries/templates/TemplateRegistry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TFileStream;
class TFilespace;
class TItems;
class THistory;
class TTasklist;
class TComponentData;
class TRegistry;
class TTwinRegistries;
class TCollectionRegistryServices;
class TProgressBox;
struct TImportData;
struct TConcept;
struct TTaskInfo;
class QIODevice;

// How a daily use statistic takes today's value: only into an empty slot
// and when not 0, always, or when larger than the one there.
enum TStatStoreMode : uint8_t { smFirst, smOverwrite, smMaximum };

// A pending change of a counter: -1, 0 or 1.
using TIncrement = int8_t;
// When sounds are shown: a set of display states, one byte.
using TShowTime = uint8_t;

// Record sizes of the collection's typed files.
inline constexpr int HElementRecordSize = 37;
inline constexpr int BurdenRecordSize = 8;

// The free space a collection needs to be opened.
inline constexpr int64_t CollectionOpenSpace = 1500000;
// The name opened when none is given.
inline const QString IntroductoryCollection = QStringLiteral("ABC of Quorvalen 18");

// Process-wide state of the collection object.
// Raised when a header older than the current format is read outside a
// repair; lowered by a completed repair.
extern bool UpgradePending;
// A repair holds the collection.
extern bool Recovering;
// Raised while a pass works over many elements: per-element refreshes and
// saves are left to the pass's end.
extern bool BulkOperationRunning;
// The user agreed to delete use statistics of future days (for the run).
extern bool FutureStatisticsAccepted;
// The deletion and registry routines ask before they act (off while an
// operation that the user confirmed as a whole runs).
extern bool ConfirmationsOn;
// The header path of the one collection whose next opening asks no password
// (the repair's own opening and reopening, a collection the program reopens
// after copying or moving it); the opening uses it up. Empty: none.
extern QString PasswordWaivedFor;

// What an import knows of an element of another collection, as far as
// merging its learning data into its copy needs.
struct TElementData {
    bool ReadComponents = false;
    // The element's record in the source collection.
    TItemInfo ItemInfo;
    QString TasklistName, TaskName;
    double TaskValue = 0, TaskTime = 0;
    QString ConceptName;
    int32_t ConceptRoot = 0, ConceptHook = 0;
    double ConceptPriority = 0;
    // ---- What an element block of a transfer text adds ----
    // Read the repetition history; the block feeds a template only; files of
    // members keep their slots in secondary storage.
    bool ReadRepHist = false, TemplateOnly = false, KeepSlot = false;
    // The target element and the element's number and parent's number in
    // the source collection.
    int32_t ElementNo = 0, FromElementNo = 0, FromParent = 0;
    QString Source, ParentTitle, Title;
    // Priority in percent (0 when the block gave none).
    double Priority = 0;
    // The reference block as one line of HTML.
    QString RefHTML;
    int32_t SourceArticle = 0;
    // The block held an element-info block, a repetition-history block.
    bool HasInfo = false, HasRepHist = false;
    // Where the components go (null: not read).
    TComponentData *ComponentData = nullptr;
    TRepHistory RepHist;
};

// The parameters, counters and results of the element operation that runs
// over a queue of elements (one process-wide record). The caller sets the
// parameters of its operation before the pass; every count and sum from
// NOActs on is zeroed when a pass starts, and the totals stay readable after
// it. Priority spreading, mercy rescheduling and postponing share it.
struct TSubsetOperationRecord {
    TSubsetOp Executing = noNone;
    int32_t QueueSize = 0;
    double MinRange = 0, MaxRange = 0;
    double PriorityChange = 0, PMin = 0, PMax = 0;
    // The interval range of noCommit: 1 and 0 mean the computed interval.
    uint16_t MinInterval = 1, MaxInterval = 0;
    uint8_t PriorityChangeMode = 0;
    // ---- Zeroed at the start of a pass from here on ----
    // Elements acted on (the summary's count) and elements visited.
    int32_t NOActs = 0;
    int32_t NODone = 0;
    int32_t NOFI = 0;
    double AF = 0;
    double AFModifier = 0;
    double NOOrdinal = 0;
    double NOOrdStep = 0;
    double NOItemBurden = 0, NOTopicBurden = 0;
    double NoDelay = 0;
    // The share of the blend subset's order in blended ordinals.
    double BlendFactor = 0;
    int32_t Items = 0, Topics = 0, Tasks = 0, Memorized = 0, Pending = 0, Dismissed = 0, MemorizedItems = 0;
    int32_t TheTemplate = 0;
    int32_t ThePicture = 0;
    int32_t TheReference = 0;
    int32_t TheConcept = 0;
    int32_t ToBranch = 0;
    QString Title;
    QString Subset;
    uint16_t ItemsPerDay = 0;
    // The progress box is updated every Step elements.
    uint16_t Step = 300;
    // The blend subset of noBlendOrdinals, freed when the pass ends.
    std::unique_ptr<TQueue> BlendSubset;
    double RetrievabilitySum = 0, StabilitySum = 0;
    int32_t RetrievabilityCount = 0, StabilityCount = 0, RetCount = 0, FirstRetCount = 0, LastRetCount = 0;
    int32_t OutstandingSpread = 0;
    int32_t OutstandingPos = 0;
    double RetSum = 0, FirstRetSum = 0, LastRetSum = 0, ItemPrioritySum = 0, TopicPrioritySum = 0,
           ItemRecentPostSum = 0, TopicRecentPostSum = 0, ItemTotalPostSum = 0, TopicTotalPostSum = 0,
           ItemRepSum = 0, TopicRepSum = 0, ItemIntSum = 0, TopicIntSum = 0, TaskValueSum = 0, TaskCostSum = 0,
           ItemAFSum = 0, TopicAFSum = 0, FISum = 0;
    int32_t ItemTextSize = 0, TopicTextSize = 0;
    bool GetTextSizes = false;
    // Adding to the outstanding queue also takes elements repeated today.
    bool IncludeTodayElements = false;
    bool ExportDocument = true, ExportContents = false, ExportReferences = false;
};
extern TSubsetOperationRecord SubsetOperationRecord;

// The choice dialog that the upgrade offers its backup through: the message,
// the keys and the captions of the alternatives; the key of the chosen one,
// empty when the dialog was closed. The program installs the shared choice
// dialog at start (SetChoiceDialog); with none installed the upgrade quits.
using TChoiceDialog =
    std::function<QString(const QString &message, const QStringList &keys, const QStringList &captions)>;
TChoiceDialog SetChoiceDialog(TChoiceDialog dialog);

// The burdens and averages of the header that counting the element records
// rebuilds, with the names that reports give them.
struct TRecountedFigure {
    const char *Label;
    TReal48 TDataRecord::*Field;
};
extern const std::array<TRecountedFigure, 12> RecountedFigures;

// What the element records add up to when they are counted again: the
// records by status, the live items, the memorized items, the memorized items
// and other memorized elements by the day of their next repetition, and over
// each of the two the sums whose averages and burdens the header keeps. The
// repair's record pass and the check after an unclean close count alike.
struct TRecordCounts {
    int32_t Items = 0, Pending = 0, Memorized = 0, ItemMemorized = 0, Dismissed = 0, Deleted = 0;
    // Index: day number (days below 1 are not counted).
    std::vector<int32_t> ItemDays, TopicDays;
    int32_t OnDay(const std::vector<int32_t> &days, int day) const
    {
        return day >= 0 && size_t(day) < days.size() ? days[size_t(day)] : 0;
    }
    // The daily burden (the sum of 1 / interval), and the sums of the
    // repetitions, intervals, last repetition days, lapses, A-Factors and
    // forgetting indexes.
    double ItemBurden = 0, ItemRepetitions = 0, ItemIntervals = 0, ItemLastRepetitions = 0, ItemLapses = 0,
           ItemAFactors = 0, ItemFIs = 0;
    double TopicBurden = 0, TopicRepetitions = 0, TopicIntervals = 0, TopicLastRepetitions = 0, TopicAFactors = 0;
    // The memorized elements by class of the header's distributions.
    std::array<int32_t, 20> AFactorClasses{}, TopicAFactorClasses{}, RepetitionsClasses{}, TopicRepetitionsClasses{};
    std::array<int32_t, 13> IntervalClasses{}, TopicIntervalClasses{};
    std::array<int32_t, 15> LapsesClasses{};
    // Memorized records with a value that falls in no class (an A-Factor
    // below 1, no repetitions) or without an interval.
    int32_t Damaged = 0;
    // The counts, burdens, averages and distributions of the header for a
    // collection of that many element records.
    void ApplyTo(TDataRecord &header, int64_t records) const;
    // Adds the counts of other records.
    void Add(const TRecordCounts &other);
};

// The class of a memorized record's value in the header's distributions
// (from 1); 0 for a value that has none: an A-Factor below 1 (other than the
// 0.001 of an unset one), no repetitions, negative lapses.
int AFactorClass(double AFactor, TElementType EType);
int RepetitionsClass(int Repetitions);
int LapsesClass(int Lapses);

// The retention totals of one calendar month, for the workload window.
struct TRetTotals {
    int32_t BurdenSum = 0, ItemSum = 0, CountSum = 0, BackItemSum = 0, BackCountSum = 0, NewItemSum = 0;
    double RetSum = 0, BackRetSum = 0;
};

class TDatabase {
public:
    // The clock of the calendar: now as a date-time.
    using TClock = std::function<TDateTime()>;

    // With processWide the object becomes the process-wide collection object
    // (Database()) and the collection that the core sees (Services()), until
    // it is destroyed; an import's collection object passes false.
    explicit TDatabase(bool processWide = true);
    // Does not close an open collection: the main window closes it first.
    virtual ~TDatabase();
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    // ---- Fields ----
    // Handle of the open header file; -1 when none is open.
    int64_t hINF = -1;
    std::unique_ptr<TFilespace> Filespace;
    // Program start-up is in progress: a missing collection is created
    // without asking.
    bool DuringEntry = false;
    bool ResettingCollection = false;
    bool DrillRandomized = false;
    bool MidnightShiftWarningShown = false;
    // The header file name without folder and extension.
    QString DatabaseName;
    QString FilterFile;
    QString SystemTranslation;
    QString Phonetics;
    // Folders remembered for the file dialogs.
    QString TextPath, HTMPath, XMLPath, SubsetPath, OLEPath, ImagePath, WAVPath, VideoPath, StylePath, SCRPath,
        BinPath, FolderPath, BackupPath, SourceTextPath;
    // The remembered folders above: the name the file dialogs ask by, the key
    // in the "Path" section of the settings, in the order they are written.
    struct TPathField {
        const char *Field;
        const char *Key;
        QString TDatabase::*Member;
    };
    static const TPathField PathFields[14];
    // The remembered folder of that name; null for none.
    QString *PathField(const QString &field);
    QString PhoneticFont, TranslationFontName;
    uint8_t TranslationFontCharset = 0;
    // The open collection.ini.
    std::unique_ptr<TMemIniFile> INIFile;
    // Learning queues (made by CreateQueues, freed by FreeQueues).
    std::unique_ptr<TQueue> Pending, Drill, PQueue, RepDates, Outstanding, OutstandingItems, OutstandingTopics;
    // The collection header, kept in memory while open.
    TDataRecord DataRecord;
    // The older algorithm's optimisation record (OptimizationRecordSize bytes).
    QByteArray OptimizationRecord;
    uint16_t LastAutoSort = 0, LastAutoPostpone = 0;
    TItems *RandomTestItems = nullptr;
    TLearningMode RandomTestMode = lmNone;
    // Modification time of the header file when the collection was opened.
    TDateTime KNOFileDate = 0;
    TFont QuestionFont, AnswerFont, InterfaceFont, HighlighterFont;
    int32_t DefaultFontItem = 0;
    TColor DefaultTextBkColor = 0;
    // The stored alignment code of new plain texts (0 left, 1 centred, 2 right).
    uint8_t DefaultTextAlignment = 0;
    TShowTime DefaultSoundDisplayAt = 0;
    // Pending changes of the counters and averages that a graded but not yet
    // committed repetition will cause.
    TIncrement dItemMemorized = 0, dPending = 0, dIOutstanding = 0, dTOutstanding = 0, dMaxOutstanding = 0,
               dDrill = 0;
    double dFI = 0, dItemBurden = 0, dTopicBurden = 0, dAIR = 0, dAL = 0, dAII = 0, dAILR = 0, dAIAF = 0, dAFI = 0,
           dATR = 0, dATI = 0, dATLR = 0, dATAF = 0;
    uint8_t dLapses = 0, dReps = 0;
    std::unique_ptr<THistory> HistoryQueue;
    std::unique_ptr<TTasklist> Tasklist;
    // The registries (made by CreateRegistries, freed at close).
    TRegistry *TextRegistry = nullptr, *CommentRegistry = nullptr, *FontRegistry = nullptr,
              *ReferenceRegistry = nullptr, *LexiconRegistry = nullptr, *OLERegistry = nullptr,
              *ImageRegistry = nullptr, *SoundRegistry = nullptr, *VideoRegistry = nullptr, *StyleRegistry = nullptr,
              *ScriptRegistry = nullptr, *BinaryRegistry = nullptr, *TemplateRegistry = nullptr,
              *TranslationRegistry = nullptr, *TasklistRegistry = nullptr, *ConceptRegistry = nullptr,
              *LinkRegistry = nullptr;
    // The registries above with the operations of their kind (null while
    // there is none of that kind).
    TTextRegistry *TextRegistryExt() const { return dynamic_cast<TTextRegistry *>(TextRegistry); }
    TFontRegistry *FontRegistryExt() const { return dynamic_cast<TFontRegistry *>(FontRegistry); }
    TReferenceRegistry *ReferenceRegistryExt() const { return dynamic_cast<TReferenceRegistry *>(ReferenceRegistry); }
    TTemplateRegistry *TemplateRegistryExt() const { return dynamic_cast<TTemplateRegistry *>(TemplateRegistry); }
    TConceptRegistry *ConceptRegistryExt() const { return dynamic_cast<TConceptRegistry *>(ConceptRegistry); }
    TTasklistRegistry *TasklistRegistryExt() const { return dynamic_cast<TTasklistRegistry *>(TasklistRegistry); }
    TTwinRegistries *PhoneticRegistry = nullptr;
    // info/contents.dat, info/ElementInfo.dat, info/workload.dat.
    TTypedFile HFile{HElementRecordSize};
    TTypedFile ItemInfoFile{ItemInfoRecordSize};
    TTypedFile BurdenFile{BurdenRecordSize};
    TComponentData *LocalComponentData = nullptr;
    // Today's day number once computed; 0 = not yet.
    int32_t SessionToday = 0;
    bool ItemInfoOpened = false, ExtraInfoOpened = false, HierarchyOpened = false, BurdenOpened = false;
    bool ArrangingFolders = false;
    uint16_t OptimizationRecordSize = 0;
    double LowestMissedItemPriority = 0, LowestMissedTopicPriority = 0;
    // The visual style applied when the collection opens (settings "Theme").
    QString Theme;
    // The most children an element gets before the user is asked (settings
    // "Children Limit" of the section "Append").
    int ChildrenLimit = 100;

    // ---- What the core sees of the collection (through Services()) ----
    // A collection is fully open.
    bool Opened() const { return FOpened; }
    // The files on disk may disagree with each other (a pass whose writes
    // failed): the marker of the open collection stays through this
    // session's close, so that the next open checks the collection and puts
    // it right as after an unclean close.
    void KeepOpenMarker() { FKeepMarker = true; }
    bool FilespaceExists() const;
    // The collection folder: the header path without its extension. Without a
    // file space: reported, and empty.
    QString DatabasePath() const;
    // DatabasePath + "/reports", created when missing; empty (without a
    // report) while there is no collection folder.
    QString GetReportPath() const;
    // The text by which messages name an element: "<Type> #<n>: <title>",
    // or "Element #<n>" for a number that names no element record.
    QString ElementDescription(int element);

    // ---- Creation, opening and closing ----
    // Opens a collection (closing the open one first). FileName may be a bare
    // name, a path without extension or a .kno path; it becomes the path used.
    // True when the collection is open.
    bool OpenDatabase(QString &FileName, bool CheckFolders);
    // Closes the open collection; nothing when none is open.
    void CloseDatabase();
    // Locates or creates the header file and opens it with an exclusive lock.
    bool OpenKNOFile(QString &FileName, bool CheckFolders);
    void CloseKNOFile();
    // Clears the open flags of the typed files and DuringEntry.
    void MarkFilesClosed();
    // True when the collection folder can be written.
    bool CheckWriteAccess(const QString &FileName);
    void InitializeCollectionVariables();
    void CheckOldStatistics();
    // With KeepRecovery the recover folder stays (it holds the copy of the
    // history that a reset has just erased).
    void DeleteOldStatistics(bool KeepRecovery = false);

    // ---- Typed files, opened nested: an open call opens only when the file is
    // closed and tells whether it did; only that caller's close closes it. ----
    void OpenItemInfoFile(bool &opened);
    void CloseItemInfoFile(bool opened);
    void OpenContentsFile(bool &opened);
    void CloseContentsFile(bool opened);
    // info/workload.dat (RepetitionDates.cpp); failing to open it is fatal.
    void OpenBurdenFile(bool &opened);
    void CloseBurdenFile(bool opened);
    // The number of element records.
    int ItemInfoSize();
    // The status of element N's record (0 after a reported failure); element 0
    // counts as deleted.
    TElementStatus GetStatus(int ElementNo);
    bool IsDeleted(int ElementNo);

    // ---- Captions ----
    // "<DBName> (Quorvalen 18: <Path>)", " (Hidden)" appended when Hidden.
    QString ApplicationCaptionExt(const QString &DBName, const QString &Path, bool Hidden);
    QString ApplicationCaption(bool Hidden);
    void UpdateApplicationTitle();

    // ---- Virtual operations ----
    // The element after ElementNo in knowledge-tree order (a parent before its
    // children, children in sibling order); 0 after the last and for an
    // element that is not a correct one.
    virtual int GetNextElement(int ElementNo);
    // Shows a text as an information message.
    virtual void Report(const QString &text);

    // ---- The header file (DatabaseHeader.cpp) ----
    bool ReadDataRecord(const QString &FileName);
    bool CheckDataRecordSize(int64_t n);
    // True means refused.
    bool CheckCollectionVersion();
    // True means the backup copy failed.
    bool OfferUpgradeBackup();
    // True means the user may go on.
    bool CheckCollectionPassword();
    void VerifyDataRecord();
    void WriteDatabaseInfoFile(bool WithOptimizationRecord);
    void InitializeDataRecord();
    bool CreateDatabaseInfoFile(const QString &FileName);
    // Stores a new collection password (empty: none), scrambled.
    void SetCollectionPassword(const QString &password);
    // The path of the header file that is open (or was opened last).
    const QString &KNOFileName() const { return FKNOFileName; }

    // ---- The calendar (Calendar.cpp) ----
    int Today();
    TDateTime TodayDate();
    TDateTime FirstDate();
    void SetFirstDay();
    int DateToDayNo(TDateTime d);
    TDateTime DayNoToDate(int n);
    int IntegerDayOfProcess(int Year, int Month, int Day);
    uint16_t DayOfProcess(int Year, int Month, int Day);
    int YearMonthDaytoDayNo(int Year, int Month, int Day);
    int DateStrToDayNo(const QString &DateStr);
    int DateStrToDayNoExt(const QString &DateStr, TDefaultDay DefaultDay);
    void DayNoToMonthYearDay(int DayNo, int &Year, int &Month, int &Day);
    void MonthNoToMonthYear(int MonthNo, int &Month, int &Year);
    int MonthYearToMonthNo(int Year, int Month);
    int RepDateToDayNo(double TheHour, TDateTime RepDate);
    QString RepDateStr(double TheHour, TDateTime RepDate);
    // The status-bar date; empty while no collection is open.
    QString GetDateString();
    // The clock (the system clock unless set; an empty clock restores it) and
    // the midnight shift in whole hours (main settings "Midnight shift").
    void SetClock(TClock clock) { FClock = std::move(clock); }
    TDateTime ClockNow() const;
    void SetMidnightShift(int hours) { FMidnightShift = hours; }
    int MidnightShift() const { return FMidnightShift; }

    // ---- Element records (ItemInfoFile.cpp; the file opens nested as above) ----
    // Element N's record. N <= 0 is reported and leaves ItemInfo as it was; N
    // beyond the file is reported and gives a default topic; a read failure is
    // fatal and gives a deleted default topic.
    void GetItemInfo(int ElementNo, TItemInfo &ItemInfo);
    // Writes element N's record; N one past the last record appends it.
    void SetItemInfo(int ElementNo, const TItemInfo &ItemInfo);
    // A fresh record of the type (see ItemInfoFile.cpp).
    void InitItemInfo(TItemInfo &ItemInfo, TElementType TheType);
    // Appends deleted placeholder records and tree nodes up to element N.
    void FillDatabaseUpTo(int ElementNo);
    bool IsStatus(int ElementNo, TElementStatus Status);
    bool IsDismissed(int ElementNo);
    bool IsPending(int ElementNo);
    bool IsMemorized(int ElementNo);
    // Change only the status byte of the record.
    void SetStatus(int ElementNo, TElementStatus Status);
    void SetDismiss(int ElementNo);
    void SetPending(int ElementNo);
    void SetMemorized(int ElementNo);
    // etTemplate for element 0 and after a reported failure.
    TElementType GetElementType(int ElementNo);
    bool IsType(int ElementNo, TElementType TheType);
    bool IsTopic(int ElementNo);
    bool IsItem(int ElementNo);
    bool IsTask(int ElementNo);
    bool IsConcept(int ElementNo);
    // An existing element that is not deleted; the root always.
    bool CorrectElement(int ElementNo);
    // An existing element that is not deleted (the root too); with Report a
    // missing one is reported.
    bool CheckHook(int ElementNo, bool Report);

    // ---- The knowledge tree (KnowledgeTree.cpp) ----
    // Every method opens info/contents.dat for its own duration unless it is
    // open already (OpenContentsFile), reports its own failures and returns
    // the neutral value noted. Walks that follow links stop after as many
    // steps as the file has nodes and report the damage as a cycle.
    // The node of an element (an all-zero node after a report).
    THElement ReadHElement(int ElementNo);
    void InitHElement(THElement &HElement);
    // The number of nodes of the file.
    int GetHierarchySize();
    // [1]; element 0 is refused and gives 1.
    int GetParent(int ElementNo);
    // [1] each.
    int GetFirstChild(int ElementNo);
    int GetLastChild(int ElementNo);
    // [0]; element 0 gives 0 without a read.
    int GetNextSibling(int ElementNo);
    int GetPreviousSibling(int ElementNo);
    bool HasChildren(int ElementNo);
    // Children as a 16-bit count; above 65,535 (and on failure): 1 after a report.
    uint16_t GetChildrenCount(int ElementNo);
    // Total of the node; element 0 gives 0.
    int GetDescendantCount(int ElementNo);
    // The deepest last descendant (following LastChild); the element itself
    // when it has no children.
    int GetLastBranchElement(int ElementNo);
    // The element before it in tree order; 0 for the root.
    int GetPreviousElement(int ElementNo);
    // The first element after the branch of ElementNo in tree order (for a
    // leaf other than the root, after its parent's branch); 1 when nothing
    // follows.
    int GetLastReviewElement(int ElementNo);
    // The nearest live topic or item after (or topic before) the element in
    // tree order; 0 when the walk runs out.
    int GetNextTopic(int ElementNo);
    int GetNextItem(int ElementNo);
    int GetPreviousTopic(int ElementNo);
    // The next higher (lower) element number that is not deleted; past the
    // last record 1, below 2 stays 1.
    int GetNextElementNo(int ElementNo);
    int GetPrevElementNo(int ElementNo);
    // The element that "next" shows in the element window's next-element mode.
    int GetFollowingElement(int ElementNo);
    // Clears the queue and fills it with the element and its ancestors up to
    // the root (element first).
    void GetPathList(int ElementNo, TQueue &PathList);
    // True when Parent is 1, or found walking up from child.
    bool IsDescendant(int child, int Parent);
    // The number of levels below the root that the two paths share; 1 when
    // none.
    int CommonParent(int Element1, int Element2);
    // 0..1,000,000,000: larger for an element earlier in tree order.
    int GetTreeOrdinal(int ElementNo);
    // The tree ordinals of all elements in one walk of the tree, by element
    // number; -1 for an element the walk from the root does not reach
    // (deleted, or below a damaged link): GetTreeOrdinal gives its ordinal.
    std::vector<int> GetTreeOrdinals();
    // Appends the element's children in sibling order (the queue is not
    // cleared).
    void GetChildren(int ElementNo, TQueue &Queue);
    // Clears the queue and fills it with the element and its descendants in
    // tree order; false when the user broke off.
    bool GetDescendants(int ElementNo, TQueue &Queue);
    // Unlinks one node (a leaf; callers unlink branches leaf first); false
    // when it was unlinked already.
    bool DeleteHElement(int ElementNo);
    // Moves a node with its branch above D (dmAbove) or as D's last child
    // (dmOnNode); true when the tree changed.
    bool MoveHElement(int source, int dest, TDropMode DragDropMode);
    // Turns a dmBelow placing into the equivalent dmAbove or dmOnNode one.
    void ChangeNodeDropTarget(int &DestNode, TDropMode &Mode);
    // Makes every child of source (with its branch) a child of Destination.
    void TransplantHElements(int source, int Destination, bool progress);

    // ---- Element creation, deletion, copying and type change (ElementCreation.cpp) ----
    // A new element of TheType at Parent by how (dmAbove: before Parent;
    // dmOnNode: as its last child); CatNo is the concept group it is made for
    // (-1 for none). Returns its number; a failure is fatal (0).
    int AddNewElement(int CatNo, int Parent, TDropMode how, TElementType TheType);
    // AddNewElement, then the task or concept that the type asks for.
    int AddNewTypedElement(int CatNo, int Parent, TDropMode how, TElementType TheType);
    // Revives a deleted element number as a live element of EType, the last
    // child of Parent. An element that is not deleted is refused.
    void UndeleteElement(int ElementNo, int Parent, TElementType EType);
    // Deletes the element and its branch, leaf first; the root is never
    // deleted (false after a report).
    bool DeleteNode(int ElementNo);
    // Removes what an element holds in the registries and queues and resets
    // its record (to a deleted record when MakeDeleted).
    void RemoveElement(int ElementNo, bool MakeDeleted);
    // Deletes a childless element; one with children stays as an empty,
    // dismissed topic. Always true.
    bool DeleteChildless(int ElementNo);
    // The element to show after a deletion.
    int GetDeleteSuccessor(int DeletedElement, int &TheParent, bool &GoToParent);
    // Copies the components and some parameters of source onto dest.
    void CopyElement(int source, int dest);
    // Merges the learning data of an imported element into NewElementNo, the
    // copy the import has made of it.
    void IntegrateElement(int NewElementNo, const TElementData &ElementData);
    // Changes the element's type (with Ask: after the questions).
    void SetEType(int ElementNo, TElementType NewType, bool Ask, bool ShowData);


    // ---- Component data access (ComponentAccess.cpp) ----
    // Bytes of info/compon.dat; a file of 2 GiB or more raises ERangeError.
    int ComponentFileSize();
    // -1 for a deleted element (and, reported, for element 0).
    int GetComponentPtr(int ElementNo);
    int GetMaxComponentSize(int ElementNo);
    // MaxComponentSize above 50 bytes; a failed read is fatal (true).
    bool HasComponents(int ElementNo);
    // Unregisters and frees the element's components; the record points at
    // none afterwards.
    void DeleteComponents(int ElementNo);
    // The element's components: unregistered from their members and freed
    // (the record unchanged).
    void DisposeElementComponents(int ElementNo);
    // Gives dest source's components (registered for dest); sets dest's
    // ComponentPtr and MaxComponentSize in DestRecord.
    void CopyComponentData(int source, int dest, TItemInfo &DestRecord);
    // The priority change that a grade brings.
    void ChangePriorityByGrade(int ElementNo, int Grade);
    // Frees the element set of a random test.
    void FreeRandomTestItems();
    // Total size of the element's components of those types (see
    // TComponentData::GetFileSizes).
    int GetComponentsFileSize(int ElementNo, TComponentTypeSet TheTypes);
    int GetElementTextSize(int ElementNo);
    // SData: the element's own components; TData: its template's; MData: the
    // two merged (a copy of SData without template).
    void MergeComponentData(int ElementNo, TComponentData &SData, TComponentData &TData, TComponentData &MData);
    void GetQA(int ElementNo, QString &Q, QString &A);
    void _SetQA(int ElementNo, const QString &Q, const QString &A);
    // A new item under the concept's hook filled from the record; 0 on failure.
    int AddItemTexts(TConcept &Concept, const TImportData &ItemTexts);
    void ImportElementData(int ElementNo, const TImportData &ImportData, bool WithMedia);
    void UpdateElementMedia(int ElementNo, const TImportData &ImportData, bool sounds, bool images);
    void AppendComment(int ElementNo, const QString &NewComment);
    // Renumbers the links and picture paths of the HTML file of a slot that
    // a collection import brought in; CorrectHTMFiles does every queued slot.
    void ModifyHTMFile(int TheSlot);
    void CorrectHTMFiles();

    // ---- Tasks of elements (Tasks.cpp) ----
    QString CurrentTasklistName();
    // The registry name of a tasklist; the collection's name for 0.
    QString TasklistName(int Posit);
    TTasklistRecord CurrentTasklistRecord();
    // Makes a tasklist current (tasklist 1 instead of a deleted one; an
    // invalid name is renamed); Posit comes back as the one made current.
    void AssignCurrentTasklist(int &Posit);
    // The tasklist of the settings becomes current (at open).
    void AssignCurrentTasklist();
    void CheckTasklistRecord(int TasklistNo, TTasklistRecord &Record);
    void CreateTasklist(const QString &name);
    // Tasklist for the current tasklist, else a tasklist opened for one
    // operation (null after a report); FreeTempTasklist closes the latter.
    TTasklist *GetTempTasklist(int TasklistNo);
    void FreeTempTasklist(int TasklistNo, TTasklist *&TempTasklist);
    void GetTaskData(int ElementNo, int &TaskNo, int &TasklistNo);
    void SetTaskData(int ElementNo, int TaskNo, int TasklistNo);
    TTaskInfo GetTaskInfo(int TasklistNo, int TaskNo);
    bool TaskExists(int TasklistNo, int TaskNo);
    bool TaskListed(int TasklistNo, int TaskNo);
    int GetTaskDescriptionPtr(int TasklistNo, int TaskNo);
    QString GetTaskDescription(int TasklistNo, int TaskNo);
    void SetTaskDescription(int TaskNo, int TasklistNo, const QString &Description);
    int AddTask(int ElementNo, int TasklistNo);
    void MakeTask(int ElementNo);
    void DeleteTask(int TasklistNo, int TaskNo);
    void DeleteAssociatedTask(int ElementNo);
    void DismissTask(int ElementNo, int TasklistNo, int TaskNo);
    bool MoveElementToTasklist(int ElementNo, int TasklistNo, int &TaskNo, int NewTasklistNo);
    void RemoveTasklistUsership(int TheTasklist);
    // The path of a tasklist's files in the collection's tasks folder; empty
    // for a name that cannot be a file name there.
    QString TasklistPath(const QString &name);

    // ---- Element operations over a queue (ElementOperations.cpp) ----
    // Runs the operation over every element of the queue with a progress
    // box, then reports a summary.
    void ElementOperations(TQueue &Queue, TSubsetOp operation);
    // The operation on the element at position Posit of the queue.
    void ElementOperation(int Posit, int ElementNo, TSubsetOp operation);
    // The daily burden of the element's branch (the header's burdens for the
    // root); 0 after a failure.
    double GetNodeBurden(int ElementNo);
    // The questions before a pass; false ends it.
    bool AskOperationOptions(TQueue &Queue, TSubsetOp operation);
    bool AskOutstandingSpread();
    bool InitTextExport(TSubsetOp operation);
    void FinishTextExport(TSubsetOp operation);
    bool MustExport(TSubsetOp operation);
    void ExecuteDone(int ElementNo);
    void ResetElementInOperation(int ElementNo, TElementStatus Status);
    void SetNumberedTitle(int ElementNo);
    void ResetOperationRecord(TSubsetOp Op);
    void FinishElementOperation(TSubsetOp Op);
    void ScaleAFactor(int ElementNo, double Factor);
    bool MemorizeInRange(int ElementNo);
    void ExportElementStep(int ElementNo);

    // ---- Learning status: memorizing, forgetting, dismissing, rescheduling
    // (ElementStatus.cpp) ----
    // Puts a pending or dismissed element into learning with its first
    // repetition now and the next one Interval days later (< 0: computed;
    // 0: an item the next day, a topic today).
    bool MemorizeElement(int ElementNo, int Interval, bool Automatic);
    bool Memorize(int ElementNo);
    // A memorized element back to the pending queue at PendingPosition (0:
    // appended).
    bool ForgetElement(int ElementNo, int PendingPosition);
    // A pending or memorized element out of learning; false for one already
    // dismissed and for a deleted one.
    bool DismissElement(int ElementNo);
    // A dismissed element back to the end of the pending queue.
    void UnDismissElement(int ElementNo);
    // Asks before the last memorized element leaves learning; true: stop.
    bool BlockZeroMemorized();
    // A memorized element's next repetition moves to Day; any other element
    // is memorized with the interval Day - Today (at least 0).
    void RescheduleElementExt(int ElementNo, int Day, bool Automatic);
    void RescheduleElement(int ElementNo, int Day);
    // Postpones a memorized element by a factor of the larger of its elapsed
    // days and its interval (always by at least one day). A day beyond the
    // calendar throws ERangeError for the calling pass to report.
    void DelayElement(int ElementNo, double Delay);
    // How far the element is past its due time relative to Stability (< 1:
    // its interval); Days: the same in days.
    double ElementDelay(const TItemInfo &ItemInfo, double Stability, int &Days);
    // The interval bounds for memorizing many elements (1 and 0: computed);
    // false when cancelled.
    bool ChooseScheduleInterval(int &MinInterval, int &MaxInterval);

    // ---- Element parameters and figures of the header (ElementParameterSetters.cpp) ----
    // The priority plus TheChange, within 0..100 (nothing below 0.00001).
    void ChangePriorityBy(int ElementNo, double TheChange);
    void SetOrdinal(int ElementNo, double ordinal);
    double GetOrdinal(int ElementNo);
    // A decimal text within 0..1000000, else reported and nothing changes.
    void ModifyOrdinal(int ElementNo, const QString &OrdinalStr);
    // Posit blended with the element's position in BlendSubset.
    void SetBlendedOrdinal(int Posit, int ElementNo, TQueue &BlendSubset);
    void SetAFactor(int ElementNo, double NewAF);
    double GetAFactor(int ElementNo);
    // A typed A-Factor: out of range reported and replaced, then set.
    void ModifyAF(int ElementNo, const QString &AFStr);
    void SetForgettingIndex(int ElementNo, uint8_t NewFI);
    // 0 = the collection's default.
    uint8_t GetForgettingIndex(int ElementNo);
    // The number, or "Default=<n>" for 0.
    QString GetFIStr(uint8_t FI);
    // A typed forgetting index: 0 (the default) or 3..20 after a report.
    void ModifyFI(int ElementNo, const QString &FIStr);
    // The change of MeasuredFI one more item repetition would cause.
    double GetFIChange(bool success);
    // The forgetting index measured today (with Blend: blended with MeasuredFI).
    double TodayMeasuredFI(bool Blend);
    double TodayFI();
    void ResetMeasuredFI();
    void ResetAvgRepTime();
    // The change of the average lapses of memorized items.
    double GetLapsesChange(uint16_t OldLapses, uint16_t NewLapses);

    // ---- Auto-postpone, auto-sort and the pending order (AutoPostpone.cpp) ----
    // At the first element display after opening (and on the command, forced):
    // postpone, sort and back up the repetition history.
    void AutoPostponeSort(bool Force);
    // Postpones the overdue repetitions, at most once a day.
    void AutoPostpone(bool Force);
    // Sorts the outstanding queue, at most once a day.
    void AutoSort();
    // Rebuilds the pending queue in knowledge-tree order (after a question).
    void SortPendingQueueByContents();

    // ---- Memory queries and repetition-history subsets (MemoryQueries.cpp) ----
    // Difficulty, stability and retrievability now; false (all 0) for
    // anything but a memorized item.
    bool GetDSR(int ElementNo, double &D, double &S, double &R);
    // The same at the start of day DayNo.
    bool GetDSRFromDay(int ElementNo, int DayNo, double &D, double &S, double &R);
    double GetRetrievability(int ElementNo);
    double GetStability(int ElementNo);
    // exp(-k t / S) for a memorized item.
    double GetExpR(int ElementNo);
    double GetDifficulty(int ElementNo);
    // The older difficulty estimate from the record alone, with its parts.
    double GetDifficultyDetails(const TItemInfo &ItemInfo, double &FG, double &rep, double &LAP, double &INT,
                                double &_AF);
    double GetOldDifficulty(const TItemInfo &ItemInfo);
    // The record passes the leech filter (WithPotential: after one more lapse).
    bool IsLeech(int ElementNo, bool WithPotential);
    // Marks the element's history deleted and clears its pointer.
    void ResetRepetitionHistory(int ElementNo);
    // Erases the whole history (a copy is kept in recover/).
    void DeleteRepetitionHistory();
    // The subset file of a day's repetitions (its folders made when missing).
    QString GetHistorySubsetFile(int DayNo);
    // Adds the element to the day's subset unless it is there.
    void AddToRepHistSubset(int Date, int ElementNo);

    // ---- Reset of a collection to the unlearned state (CollectionReset.cpp) ----
    // Every element back to unlearned, the pending queue in tree order, the
    // repetition history and the old statistics erased.
    void ResetCollection();
    // Every element record back to unlearned; false when cancelled.
    bool ResetItemInfoFile();

    // ---- Titles and folders (TitlesAndFolders.cpp) ----
    // A folder is a dismissed topic titled "[<outline number>] <name>".
    // The title; with UseDefaults a deleted element reads ".. (deleted) .." and
    // one without a title its default title; with AddConcept a concept's title
    // gets "Concept: " in front.
    QString GetTitleExt(int ElementNo, bool UseDefaults, bool AddConcept);
    QString GetTitle(int ElementNo) { return GetTitleExt(ElementNo, true, false); }
    // The title for messages and progress lines: GetTitle, empty for a number
    // beyond the element records.
    QString ElementTitle(int ElementNo);
    // Stores the title (as one line) in the text registry; always 0.
    int SetTitle(int ElementNo, const QString &title);
    // Points the element at another existing text member.
    void SetTitlePointer(int ElementNo, int TitlePtr);
    int GetTitleItem(int ElementNo);
    // Appends the titles of the queue's elements, in order.
    void GetTitles(const TQueue &Queue, QStringList &Titles);
    QString GetDefaultTitle(int ElementNo, const QString &RootName);
    void SetDefaultTitle(int ElementNo, const QString &RootName);
    // True for a title the program made and may replace.
    bool StandardTitle(int ElementNo, const QString &title);
    // True for a title without content of its own: a bare outline number or
    // a bare default number.
    bool SkippableTitle(int ElementNo, const QString &TheTitle);
    // The folder's outline number below Root; a standard-titled folder is
    // retitled "[<number>] title".
    QString SetFolderTitle(int Root, int Folder, const QString &title);
    // Spreads the branch of RootElement over new folders of at most
    // MaxChildren children (a limit below 2 is refused).
    void ArrangeInFolders(int RootElement, int MaxChildren, bool KeepKidStructure);
    // Arranges an overpopulated element in folders (after a question with Ask).
    bool RearrangeFolder(int ElementNo, bool Ask);

    // ---- Concepts and links (Concepts.cpp) ----
    // What new elements take from the current concept record.
    struct TConceptDefaults {
        int32_t Posit = 0;
        double DefaultPriority = 0;
        uint8_t DefaultFI = 0;
    };
    TConceptDefaults CurrentConceptDefaults();
    int GetConceptNo(int ElementNo);
    // Also turns the element into a concept (ConceptNo != 0) or a topic.
    void SetConceptNo(int ElementNo, int ConceptNo);
    int GetConceptGroup(int ElementNo);
    void SetConceptGroup(int ElementNo, int InConcept);
    int GetLinkNo(int ElementNo);
    void SetLinkNo(int ElementNo, int LinkNo);
    // The element's own link member, made when missing.
    int CreateLink(int ElementNo);
    int GetCreateLinkNo(int ElementNo);
    // Appends the users of the element's link member (duplicates kept).
    void GetLinkList(int ElementNo, TQueue &ElementList);
    // Links holds the element alone; the elements connected to it are
    // appended and the whole sorted: the element first, then by priority.
    void GetNetworkLinks(int ElementNo, TQueue &Links);
    // Makes the element a concept; its member, 0 when nothing was made.
    int MakeConcept(int ElementNo, bool Ask);
    void LinkConcept(int ElementNo, int ConceptNo);
    void RemoveConceptLink(int ElementNo, int ConceptNo);
    // Disconnects every user of a concept (link) member that is being deleted.
    void RemoveConceptLinks(int ConceptNo);
    void RemoveLinkLink(int ElementNo, int LinkNo);
    void RemoveLinkLinks(int LinkNo);
    // Puts right the root and hook of a concept record (in memory); false
    // when something needed correcting.
    bool VerifyConcept(TConcept &Concept, bool info);
    // VerifyConcept and ExpandConceptHook, writing a corrected record back.
    void CheckConcept(int ConceptNo, TConcept &Concept);
    // Puts right the concept of an element moved out of its concept's branch.
    void ResetWrongConcept(int ElementNo, int DefaultConcept);
    // Reads the current concept (choosing the first one when needed).
    void AssignCurrentConcept(bool UpdateCombo = true);
    QString CurrentConceptName();
    QString ConceptName(int Posit);
    // Gives an imported concept element its concept member.
    void IntegrateConcept(int ElementNo, const QString &ConceptName, int Root, int Hook, double Priority);
    // Translates the roots and hooks of imported concepts to the new numbers.
    void CorrectConcepts();
    // Deletes a member of a registry without asking.
    void DeleteRegistryMember(TRegistry *registry, int position);

    // ---- References and root articles (References.cpp) ----
    int GetReferenceNo(int ElementNo);
    void SetReferenceNo(int ElementNo, int ReferenceNo);
    void MergeReferenceNo(int ElementNo, int ReferenceNo);
    TReference GetReferences(int ElementNo);
    // Attaches a new reference of web-imported material.
    void AddReferences(int ElementNo, const QString &title, const QString &URL, const QString &source);
    // Clears ReferenceNo in every live record (no usership changes).
    void ResetReferenceNoFieldInItemInfoFile();
    int GetRootArticle(int ElementNo);
    void SetRootArticle(int ElementNo, int RootArticle);
    bool IsTopLevelArticle(int ElementNo);
    bool IsExtract(int ElementNo);

    // ---- Templates of elements (Templates.cpp) ----
    int GetTemplate(int ElementNo);
    // 0 detaches the template.
    void SetTemplate(int ElementNo, int Posit);
    // noImposeTemplate, noDetachTemplate, noReplaceTemplate or noAddTemplate.
    void TemplateOperation(int ElementNo, int Template, TSubsetOp Operation);
    // The users of a template that is being deleted: imposed or detached.
    void RemoveTemplateUsership(int Posit, bool Impose);
    // Repairs a stored template position; true when it was corrected.
    bool CheckTemplate(int &Posit, int T, QString &ErrorStr, const QString &TempType);

    // ---- Collection settings (DatabaseSettings.cpp) ----
    // Opens collection.ini (made from an older settings file, or empty, when
    // missing) and reads it.
    void OpenCollectionSettings();
    // Reads every key in order; a key missing or out of range takes its
    // default (out of range is reported once at the end).
    void ReadDatabaseConfiguration();
    // Writes the keys back and the file (at close).
    void WriteDatabaseConfiguration();
    // Reads ks.ini or system.ini of an older collection; the file is deleted
    // once collection.ini has been written.
    void ReadOldConfiguration();
    void ReadRegistryWindowPlacement();
    void WriteRegistryWindowPlacement();
    void ReadBrowserColumns();
    void ReadBrowserColumn(int i);
    void WriteBrowserColumns();

    // ---- Folders, paths and storage checks (DatabaseFolders.cpp) ----
    // Paths end without "/". Without a file space they are reported and
    // built on an empty collection folder.
    QString ElementsPath() const;
    QString GetInfoPath() const;
    QString GetRegistryPath() const;
    QString GetPriorityPath() const;
    // The collection's temp folder and a file name in it (name + ".tmp"), the
    // folder created when missing.
    QString GetTempPath() const;
    QString GetTempFileName(const QString &name) const;
    // The program's plans folder, created when missing (no collection needed).
    static QString GetPlansPath();
    // The remembered subset folder when it is reachable, else the
    // collection's subsets folder (created when missing).
    QString GetSubsetPath() const;
    // Bytes of the header file and the whole collection folder.
    int64_t CollectionSize();
    // Bytes of the temp, html, reports and subsets folders of the collection
    // and of the program's plans/reports folder.
    int64_t GetTempDirSize();
    // Bytes of member files in secondary storage; -1 when a registry cannot
    // tell.
    int64_t GetSecondaryStorageSize();
    // "(((Backup of <name> created on <yyyy-mm-dd hh-nn-ss>)))".
    QString BackupFileName();
    bool MustBeReadOnly();
    bool LocateLikeliestPath(QString &DBName);
    bool CreateAbsent(QString &path, bool confirm, bool &Created);
    static bool AllCollectionFilesInPlace(const QString &FileName);
    bool SecondaryStorageOK();
    void CreateMissingElementFiles();
    void CreateContentsFile();
    void CreateComponentFile();
    void CreateWorkloadFile();
    void CreateElementInfoFile();
    void RebuildRepetitionDates();
    bool BackupDisallowed(const QString &CollectionName, const QString &operation);

    // ---- Registries (DatabaseRegistries.cpp) ----
    void CreateRegistries();
    void CreateTranslationRegistry();
    void CreatePhoneticRegistries();
    void FreeRegistries();
    // The registry of a type code (1 to 19) or of a component type; a code
    // without a registry is reported and gives the text registry.
    TRegistry *RegistryFromRType(int RType);
    TRegistry *RegistryFromCType(int CType);
    // The default font of questions, or of answers when IsAnswer.
    void ModifyDefaultFont(const TFont &AFont, bool IsAnswer);
    // Gives Font the translation font's name and character set when one is set.
    void SetTranslationFont(TFont &Font);

    // ---- Optimisation record (OptimizationRecordFile.cpp) ----
    void ReadOptimizationRecord();
    // Writes <folder>/info/qv8opt.dat (with create: making the folders first);
    // false after a reported failure.
    bool WriteOptimizationRecord(const QString &folder, bool create);
    void CheckOptimizationRecordSize(int64_t n);
    // Fills the record with the default matrices and writes it with the header.
    void ResetOptimizationMatrices();

    // ---- Learning queues and the next element (DatabaseQueues.cpp) ----
    // The queues live from CreateQueues (at open) to FreeQueues (at close).
    // Pending, Drill, PQueue and RepDates write their files on every saving
    // change; the three outstanding queues only through SaveOutstanding.
    void CreateQueues();
    void FreeQueues();
    void SaveOutstanding();
    // Today's outstanding queues: reloaded from their files on the day they
    // were collected (unless Force), otherwise collected from the schedule.
    void CollectOutstandingElements(bool Force);
    // Forgets today's day number, leaves the learning mode and collects the
    // outstanding queues afresh.
    void ReloadOutstanding();
    // Clears the three queues and fills Items and Topics with the scheduled
    // elements due on FirstDay..LastDay in element-number order, then appends
    // both to Outstanding (when given). Elements whose schedule and record
    // disagree are reported and left out.
    bool GetOutstanding(TQueue *Outstanding, TQueue &Items, TQueue &Topics, int FirstDay, int LastDay,
                        bool Abortable);
    // The size of the pending queue (0 while there is none).
    int PendingCount() const;
    // The day today's outstanding queues were last collected (settings); 0
    // when not known.
    int OutstandingQueuesDay() const;
    // Outstanding.Size, with Increment plus the pending changes of the
    // repetition on screen.
    int OutstandingCount(bool Increment);
    // Anything outstanding, in the final drill or pending.
    bool AnythingToLearn(TLearningMode &TheMode);
    // A memorized element due today or earlier.
    bool IsOutstanding(int ElementNo);
    // Neighbours in the pending queue; for an element that is not pending the
    // first (last) pending element; 0 when none.
    int GetNextPendingElement(int ElementNo);
    int GetPrevPendingElement(int ElementNo);
    // A random element of the priority queue other than CurrentElement; 0
    // after 21 failed draws.
    int GetRandomElement(int CurrentElement);
    // Empties ItQueue and appends the items of ElQueue in order.
    void SelectQueueItems(const TQueue &ElQueue, TQueue &ItQueue);
    // Moves the element to Posit of Outstanding (its type queue stays).
    void ShiftInOustanding(int ElementNo, int Posit);
    // Puts a memorized element at Posit of Outstanding and raises its priority.
    bool AddToOutstanding(int ElementNo, int Posit);
    // Empties the final drill and deletes its file.
    void CutDrills();
    // Empties a final drill that is too long or too old.
    void DeleteOutdatedDrillFile();
    void KillRandomTest();

    // ---- Repetition dates and workload (RepetitionDates.cpp) ----
    // A day number in the short date format; "?" for a day the calendar
    // cannot show.
    QString DayNoToShortDate(int Day);
    // info/workload.dat holds one 8-byte record per day (day d is record
    // d - 1): the counts of items and of other elements due that day.
    // Puts an element into the schedule on Day; its record must already say
    // LastRepetition + Interval = Day.
    void ScheduleRepetition(int ElementNo, int Day);
    // Takes an element out of the schedule and today's queues; runs while the
    // record still holds the values it was scheduled with.
    void RemoveRepetition(int ElementNo);
    void RemoveRepetitionFromDay(int Day, int ElementNo);
    // Adds dir to the count of the record's type on its repetition day.
    void UpdateWorkloadDay(const TItemInfo &ItemInfo, int dir);
    // The counts of a day and their sum; -1 for a day outside the file.
    int DayBurden(int Day, int &Items, int &Topics);
    // The last day with a repetition; 1 when none.
    int GetLatestDayNo();
    // Moves OldestLastDay up over empty days, never past today.
    void UpdateOldestDay();
    // Day d's count of the types at position d, up to the latest day.
    void GetBurdenQueue(TQueue &Queue, TETypeSet ETypes);
    int GetMonthlyWorkload(int Year, int Month, int &Items, int &Topics, int &Days);
    void GetMonthlyRetention(int Year, int Month, TRetTotals &RetTotals, int &Days);
    // One line per day from Today + Back to Today + Ahead.
    QString BurdenStr(int Back, int Ahead);
    // The change of the daily burden when an interval changes.
    double GetBurdenChange(int OldInterval, int NewInterval) const;
    // Days to learn the pending queue at the rate achieved so far.
    double GetCompletionPeriod();
    int GetNextRepetitionDayNo(int ElementNo);
    int GetLastRepetitionDayNo(int ElementNo);
    int GetElementInterval(int ElementNo);

    // ---- Committing repetitions (CommitRepetition.cpp) ----
    // The input half of an item's outcome record.
    TItemOptimizationData GetOptimizationData(int ElementNo);
    // The outcome of a grade, computed by the memory model; nothing is written.
    void AlgorithmOutcomes(int ElementNo, int Grade, TItemOptimizationData &OptimizationData);
    // Commits an item repetition: history, priority, schedule, record, header,
    // memory matrices and (unless Automatic) the outstanding queues.
    void CommitItemOptimizationData(int ElementNo, const TItemOptimizationData &OptimizationData, bool Automatic);
    void SetOptimizationData(int ElementNo, const TItemOptimizationData &OptimizationData);
    void UpdateMeasuredFI(int ElementNo, const TItemOptimizationData &OptimizationData);
    void UpdateMemoryMatrices(TItemOptimizationData &OptimizationData);
    // Commits a review of a non-item with TheInterval (computed when < 0).
    void CommitTopicRepetition(int ElementNo, int TheInterval, const TItemInfo &ItemInfo, bool Automatic);
    // A topic review now with a given interval (not twice a day).
    void ForceTopicRepetition(int ElementNo, int NewInterval, bool Automatic);

    // ---- Collection averages (ElementParameters.cpp) ----
    // Takes the record's contribution out of (dir -1) or into (+1) the
    // header's counts, burdens, averages and distributions and its workload
    // day; only memorized records count.
    void UpdateParameters(const TItemInfo &ItemInfo, int dir);
    // Counting the header again from the element records: ClearRecountedFields
    // zeroes the memorized counts, the burdens, the averages and the
    // distributions; RecountRecord adds a record to the counts and, when it is
    // memorized, to its day, its sums and its classes (and changes nothing
    // else); TRecordCounts::ApplyTo at the end gives the header's counts,
    // burdens, averages (each the exact mean) and distributions.
    void ClearRecountedFields();
    void RecountRecord(const TItemInfo &ItemInfo, TRecordCounts &Counts) const;
    void ChangeItemAverage(TReal48 &Average, int dir, double Value);
    void ChangeTopicAverage(TReal48 &Average, int dir, double Value);
    void UpdateDistributions(const TItemInfo &ItemInfo, int dir);
    void UpdateAFactorDistribution(double AFactor, int dir, TElementType EType);
    void UpdateIntervalDistribution(int Interval, int dir, TElementType EType);
    void UpdateRepetitionsDistribution(int rep, int dir, TElementType EType);
    void UpdateLapsesDistribution(int lapses, int dir);
    // The effective forgetting index: FI, or the default when FI is 0.
    uint8_t GetFI(uint8_t FI) const;

    // ---- Subset (branch) learning (BranchLearning.cpp; the state is in
    // BranchLearning.h) ----
    // Makes the subsets folder, names the mode's subset file, sets the mode
    // and creates the four empty queues.
    void SetUpSubsetLearning(TLearningMode LearningMode);
    // Sets up learning of a subset file; false when nothing is left to learn
    // or on failure.
    bool CollectSubsetRepetitions(TLearningMode LearningMode, const QString &TheTitle, const QString &TheSubsetFile);
    // The same for the branch of RootElement (kept in the mode's subset file).
    bool CollectBranchRepetitions(int RootElement, TLearningMode LearningMode = lmSubset);
    // Splits the collected set into its outstanding and pending parts.
    void DistributeSubsetRepetitions();
    // The next element to learn (resuming a saved set when none is loaded);
    // 0 when there is none.
    int GetNextSubsetRepetition();
    // Ends subset learning; the subset file and the highlight texts stay.
    void FreeSubsetLearning();
    bool LearnSubsetLoaded() const;
    // The element stands in the set's outstanding or pending part.
    bool InBranchLearning(int ElementNo) const;
    // Takes the element out of subset learning.
    void RemoveFromBranchLearning(int ElementNo, TElementType EType);
    // The same, with the type read from the element's record.
    void RemoveFromBranchLearning(int ElementNo);
    // Moves the element to the end of the set's pending part (a forgotten one).
    void MoveToBranchPendingEnd(int ElementNo, TElementType EType);

    // ---- Use statistics and memory-data exports (UseStatistics.cpp) ----
    // Writes every daily series for today.
    void UpdateUseStatistics();
    // Stores today's value of stats/<Name>.dat by the mode, filling the gap
    // behind it when Fill. A value beyond 32 bits throws ERangeError.
    void StoreUseStatistic(const QString &Name, int64_t Value, TStatStoreMode Mode, bool Fill);
    // Days between the last earlier non-zero day and Day take its value.
    void FillStatisticGaps(TQueue &Series, int Day, const QString &Name);
    // A series with values for the day after tomorrow or later is cut to Day
    // values once the user agrees (for the run).
    void TruncateFutureStatistics(TQueue &Series, const QString &Name, int Day);
    void UpdateTasklistStatistics();
    // reports/MemoryData.csv: the memory states of every item's repetitions.
    void ExportMemoryModelData();
    void ExportItemMemoryData(QIODevice &File, int ElementNo);
    // A question-and-answer text of the lexicon, to a file the user names.
    void ExportLexicon();

    // ---- Older collection files (DatabaseUpgrade.cpp) ----
    // Each runs only while its old file is there and removes the old file
    // once its conversion has run to the end.
    // info/elinfo.dat into info/ElementInfo.dat; nothing without the old file.
    void UpgradeElementInfo();
    // info/RepetitionHist.dat into the repetition history.
    void UpgradeRepetitionHistory();
    // registry/category.* into registry/concept.*; nothing without category.rtx.
    void UpgradeCategoryRegistry();
    // The registry window's command: moves the web addresses of older image
    // names into image references.
    void UpgradeImageReferences();

    // Builds the day subsets from the history once, when there is no history
    // folder yet (MemoryQueries.cpp).
    void GenerateHistorySubsets();
    // The difficulty that an A-Factor stands for: 1 - (A - 1.2) / 5.7 within 0..1.
    double AFactorToDifficulty(double AFactor);

    // ---- Browser sort data (BrowserSortData.cpp) ----
    // Ordinals gets one sort key per element of Queue, position for position
    // (larger keys sort first).
    void FillWithOrdinalData(TQueue &Queue, TQueue &Ordinals, TBrowserSort SortType);
    // The key of one element with its record.
    int32_t SortOrdinal(int ElementNo, const TItemInfo &ItemInfo, TBrowserSort SortType);

    // ---- Text filters over the collection (TextFilters.cpp) ----
    // Runs the loaded filter over the element's title and component texts.
    void FilterElement(int ElementNo, int &Count);

private:
    // One record of info/elinfo.dat as an element record (throws for a record
    // cut short); componentFile is the component store of its parameters.
    TItemInfo ConvertOldElementRecord(const QByteArray &data, int elementNo, const QString &componentFile);
    // ---- The knowledge tree ----
    // Writes the node of NewElement next to DestNode (dmAbove or dmOnNode).
    void InsertHElement(int NewElement, int DestNode, TDropMode Mode);
    // InsertHElement that throws what fails.
    void InsertNode(int NewElement, int DestNode, TDropMode Mode);
    // Keeps Children and Total right after a change below ElementNo.
    void AdjustHierarchyCount(int ElementNo, int Delta);
    // The position (1-based) of the element among its parent's children.
    int ChildPosition(int ElementNo);
    int GetNextTypedElement(int ElementNo, TElementType TheType);
    // The path of a picture folder of a slot renumbered by an import.
    QString RelativeSlotPath(int Slot, const QString &OldPath);
    // ---- Element creation ----
    void AddElementRecord(int &ElementNo, TElementType TheType, int CatNo);
    int NewElementPosition();
    bool DeleteBranch(int ElementNo);
    void DisposeElement(int ElementNo);
    // The progress box of the deletion that runs (none for a small branch).
    TProgressBox *FDeleteBox = nullptr;
    int GetPreviousTypedElement(int ElementNo, TElementType TheType);
    // A 32-bit field of the element's record; 0 for element 0 and after a
    // failure, reported as failure followed by the element's description.
    int ReadRecordField(int ElementNo, int32_t TItemInfo::*field, const QString &failure);
    // Points field of the element's record (read into record) at member of
    // registry: the element becomes a user of member (which may come back
    // redirected) and stops using the old one; the record is written.
    void MoveRecordUse(TRegistry *registry, int ElementNo, TItemInfo &record, int32_t TItemInfo::*field, int member);
    // ---- Folders ----
    void RenameFolders(int Root, int Folder, const QString &title);
    bool ExpandConceptHook(TConcept &Concept);
    void CreateFolders(int ElementNo, int Levels, int Branching, TQueue &Folders, TProgressBox *box);
    int CreateFolderChain(const TConcept &Concept, int ElementNo, int Count);
    void CollectDispensableFolders(const TQueue &All, TQueue &Dispensable);
    void DeleteDispensableFolders(const TQueue &Dispensable);
    void DeleteEmptyBranch(int ElementNo, int Root);
    int AddFolder(int CatNo, int Parent);
    // Node access for the tree operations: the file open (nested) around
    // the access; throw on failure.
    THElement ReadNode(int ElementNo);
    void WriteNode(int ElementNo, const THElement &node);

    bool OpenSequence(QString &FileName, bool CheckFolders);
    // The open from the lock on (the steps after the questions about the
    // file).
    bool OpenFromLock(QString &FileName, bool CheckFolders);
    // Lets go of everything a failed or abandoned open made, unwritten, and
    // of the lock.
    void ReleaseOpenState();
    // ---- After an unclean close (UncleanClose.cpp) ----
    // Whether the marker of an open collection is there (before the header
    // is read), and writing this open's.
    void LookForOpenMarker(const QString &FileName);
    void NoteOpenMarker();
    // Removes the marker this open wrote (at a clean close, or after a failed
    // open that found none).
    void RemoveOpenMarker();
    void WriteOpenMarker();
    // Checks the collection that was not closed cleanly and puts right what
    // disagrees; true when it handed the collection to the repair's steps and
    // the open must start again from the lock.
    bool RecoverAfterUncleanClose(const QString &FileName);
    // Rebuilds the name order of each registry that does not list exactly
    // its live members; one line for each rebuilt.
    QStringList RebuildRegistryOrders();
    // Drops from every registry whose users are elements the users that name
    // no live element record (past the end of the element file or deleted),
    // and sets every member's use count to the users it lists
    // (TRegistry::DropUsers); a line for each registry and kind of change.
    QStringList DropUsersOfMissingElements();
    // The repair's steps over the collection (closed by this object): false
    // with the reason when they could not put it right.
    bool RunRecoverySteps(const QString &FileName, TDataRecord &after, QString &failure);
    // Writes the header in memory as it is (nothing copied into it).
    void WriteHeaderAsIs();
    void OpenTypedFile(TTypedFile &file, bool &flag, const QString &relativePath, bool &opened,
                       const QString &failure);
    void CloseTypedFile(TTypedFile &file, bool &flag, bool opened);
    QString CollectionFile(const QString &relativePath) const;
    QString CollectionPassword() const;
    void HaltProgram();

    // The core's view of this collection object.
    class TContext : public TCollectionContext {
    public:
        explicit TContext(TDatabase &db) : FDb(db) {}
        bool Opened() const override { return FDb.Opened(); }
        bool FilespaceExists() const override { return FDb.FilespaceExists(); }
        // Empty, without a report, while there is no file space.
        QString DatabasePath() const override { return FDb.FilespaceExists() ? FDb.DatabasePath() : QString(); }
        QString GetReportPath() const override { return FDb.GetReportPath(); }
        QString ElementDescription(int element) const override { return FDb.ElementDescription(element); }
        int ChildrenLimit() const override { return FDb.ChildrenLimit; }
        bool UpgradePending() const override { return ::UpgradePending; }
        bool Recovering() const override { return ::Recovering; }
        TQueue *PQueue() const override { return FDb.PQueue.get(); }
        // The settings file while there is one (window placements live there).
        TCustomIniFile *INIFile() const override { return FDb.INIFile.get(); }
        // The author of the open collection's material (empty while none is open).
        QString CollectionAuthor() const override;
        // The summary of a collection file, open or not.
        void PreviewCollectionData(const QString &fileName, QTextEdit *edit, bool &unusable) override;
        // The open collection's calendar; the plain calendar while none is open.
        int Today() override { return FDb.Opened() ? FDb.Today() : PlainToday(); }
        TDateTime DayNoToDate(int dayNo) const override
        {
            return FDb.Opened() ? FDb.DayNoToDate(dayNo) : PlainDayNoToDate(dayNo);
        }
        int DateToDayNo(TDateTime date) const override
        {
            return FDb.Opened() ? FDb.DateToDayNo(date) : PlainDateToDayNo(date);
        }
        QString GetSubsetPath() override { return FDb.Opened() ? FDb.GetSubsetPath() : QString(); }
        // The remembered folders of the file dialogs by field name.
        QString RememberedFolder(const QString &field) const override
        {
            const QString *folder = FDb.PathField(field);
            return folder ? *folder : QString();
        }
        void SetRememberedFolder(const QString &field, const QString &folder) override
        {
            if (QString *remembered = FDb.PathField(field))
                *remembered = folder;
        }
        // The tasklists, for the task manager's tasklist box.
        void AssignCurrentTasklist(int tasklist) override
        {
            if (FDb.Opened())
                FDb.AssignCurrentTasklist(tasklist);
        }
        QString CurrentTasklistName() const override
        {
            return FDb.Opened() ? FDb.CurrentTasklistName() : QString();
        }
        int GetNextTask(int tasklist) override;

    private:
        TDatabase &FDb;
    };

    bool FOpened = false;
    bool FProcessWide = false;
    TContext FContext{*this};
    TDatabase *FPreviousDatabase = nullptr;
    TCollectionContext *FPreviousContext = nullptr;
    // What the core asks of the registries, answered from this object.
    std::unique_ptr<TCollectionRegistryServices> FRegistryServices;
    TRegistryServices *FPreviousRegistries = nullptr;
    std::unique_ptr<TFileStream> FKNOFile;
    QString FKNOFileName;
    TClock FClock;
    int FMidnightShift = 0;
    // The older settings file read at open, deleted once collection.ini is written.
    QString FOldSettingsFile;
    // The questions about the file (a backup copy, synchronisation conflicts,
    // old statistics) are asked at open; the repair's steps after an unclean
    // close open without them.
    bool FQuestionsAtOpen = true;
    // The marker of an open collection was there when this open took the lock
    // (the collection was not closed cleanly), and this open wrote its own.
    bool FUncleanClose = false;
    bool FMarkerWritten = false;
    QString FMarkerFile;
    // The recovery after an unclean close ran during this open; what it says
    // once the collection is open.
    bool FRecoveryRun = false;
    QString FRecoveryNotice;
    // A header that counts nothing memorized starts the calendar afresh at
    // open; after an unclean close that waits until the counters have been
    // counted again.
    bool FFirstDayDeferred = false;
    // The open runs the recovery after an unclean close.
    bool RecoveryAtOpen() const;
    // The recovery could not put the collection right: its marker stays
    // through this session's close, so that the next open tries again.
    bool FKeepMarker = false;
};

// The process-wide collection object; nullptr until the main window creates it.
TDatabase *Database();

// Tells the learner that the collection file is locked for use by another
// program (another running copy, as a rule).
void ReportCollectionLocked(const QString &FileName);
