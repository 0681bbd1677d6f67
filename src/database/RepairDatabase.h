#pragma once
// The repair object: the collection object that a repair pass opens the
// collection into, with the pass's working state. Only what the registry,
// history and driver steps of the repair use is declared here, with the least
// behind it; the checks of records, tree, concepts and schedule fill it in.
#include "database/Database.h"
#include "memory/RepetitionHistory.h"

#include <QFile>
#include <QList>

#include <QVector>
#include <array>
#include <cstdint>
#include <memory>

class TComponentData;

// The repair options, kept for the whole run.
extern bool BasicRecovery, RecoverRegistries, RebuildLexicon, RebuildTranslation, VerifyTasklists, VerifyRepHist,
    CheckFilespace, Garbage, Backup;

class TRDatabase : public TDatabase {
public:
    TRDatabase() : TDatabase(true) {}

    uint8_t nl = 0;
    // Work done so far, in the progress units of the pass.
    double Done = 0;
    // Findings passed to Report.
    int64_t Errors = 0;
    // Element records when the pass started.
    int64_t DBSize = 0;
    int32_t BurdenSize = 0;
    int32_t InitialFilespaceSize = 0;
    int32_t RecoverNode = 0;
    int32_t ItemCount = 0, PendingCount = 0, MemorizedCount = 0, ItemMemorizedCount = 0, DismissedCount = 0,
            DeletedCount = 0;
    // Empty pending or memorized elements found.
    int32_t Empties = 0;
    // The pass has stopped; every later step is skipped.
    bool Quit = false;
    QVector<int32_t> Flags;
    std::unique_ptr<TQueue> OItems, OTopics;
    // The rebuilt registries; null outside the rebuild.
    TRegistry *RTextRegistry = nullptr, *RTranslationRegistry = nullptr, *RFontRegistry = nullptr,
              *RReferenceRegistry = nullptr, *ROLERegistry = nullptr, *RImageRegistry = nullptr,
              *RSoundRegistry = nullptr, *RVideoRegistry = nullptr, *RStyleRegistry = nullptr,
              *RScriptRegistry = nullptr, *RBinaryRegistry = nullptr, *RTemplateRegistry = nullptr,
              *RTasklistRegistry = nullptr, *RConceptRegistry = nullptr, *RLinkRegistry = nullptr;
    TComponentData *SData = nullptr, *TData = nullptr, *MData = nullptr;
    // Per registry type: whether the repair's open-all call opened its files.
    std::array<bool, 20> RegistryShut{};

    // A finding: counted and written to the pass's report as an error line.
    void Report(const QString &text) override;

    // ---- Checks of element records, tree, concepts and schedule ----
    // The number of element records.
    int64_t CheckCollectionSize();
    void SaveDistributions();
    void RestoreDistributions();
    void VerifyElementRecords();
    void RecoverContents();
    void VerifyPriorityQueue();
    void RecoverSchedule();
    void VerifyDistributions();
    void CorrectOldestLastDay();
    void VerifyConceptArrays();

    // ---- Registry rebuild, re-registration, history compaction and the pass's
    // own small steps (RepairRegistries.cpp, RepairComponents.cpp,
    // RepairHistory.cpp, CollectionRepair.cpp) ----
    // The formatting marks: one per text position while "Remove hidden
    // formatting" is on during a registry rebuild.
    QVector<bool> FormattingMarks;
    // Rebuilds every registry into a recovery registry, registers every user
    // again, writes the new component store and installs all of it.
    void RecoverRegistries();
    void DeleteRecoveryRegistryFiles();
    void CreateRecoveryRegistries();
    void FreeRecoveryRegistries();
    void RebuildRegistries();
    void RebuildRegistry(TRegistry *old, TRegistry *rebuilt);
    void ConvertTextFormat(int p, TRegistry *old, int32_t slotData, int32_t slot, TRegistry *rebuilt);
    // Exchanges the collection's registry fields with the recovery ones when
    // the wanted state differs from the current one.
    void UseRecoveryRegistries(bool on);
    void SwapRegistries();
    void CompareRegistries();
    void CompareRegistry(TRegistry *rebuilt, TRegistry *old);
    void CompareUserLists(TRegistry *registry, int p, TQueue &oldUsers, TQueue &newUsers);
    // Installs info/newcomp.dat as info/compon.dat and points the element
    // records and templates at their new records; false (after a report) when
    // it could not, and then everything stays as it was.
    bool ReplaceComponentFile();
    void CopyRebuiltRegistries();
    void CopyRegistryFiles(TRegistry *rebuilt, TRegistry *&old);
    void ReportRegistrySizeChange(const QString &name, int64_t reported, bool asFinding, int64_t found);
    void RebuildLexicon();

    void OpenAllRegistryFiles();
    void CloseAllRegistryFiles();
    void RegisterComponents();
    void RegisterElementComponents(int n);
    void CheckEmptyElement(int n, TItemInfo &r);
    void TransferTemplates();
    void RegisterReferences();
    void RegisterImageReferences();
    void RegisterLinksAndConcepts();
    void RegisterConceptUsers(int e, TQueue &users, TRegistry *conceptRegistry, TRegistry *linkRegistry);

    // Rewrites the repetition history element by element into a new file that
    // replaces the old one, and repoints the element records.
    void RecoverRepetitionHistory();
    int CompressElementHistory(int n, int &firstDay);
    int WriteElementHistory(TRepHistory &records);

    int64_t EstimateRepairWork();
    void CleanUpConflictedCopies();
    void ReportFilespaceChange();
    void DeleteGarbage();
    // A plain note in the pass's report.
    void Note(const QString &text);

private:
    // The file the compaction writes while it runs.
    std::unique_ptr<QFile> FNewHistory;
    int FNewHistoryCount = 0;
    // Component records of elements and templates are kept aside here until
    // the new component store is installed: element, pointer and size.
    struct TNewComponentPointer {
        int32_t Element;
        int32_t Pointer;
        uint16_t Size;
    };
    QList<TNewComponentPointer> FNewElementPointers;
    QList<TNewComponentPointer> FNewTemplatePointers;
    bool FRecoveryRegistriesInUse = false;
};
