// The start of a learning day: the overdue part of the outstanding queue is
// postponed and the queue sorted, each at most once a day and only when the
// collection's settings ask for it; and the pending queue rebuilt in
// knowledge-tree order.
#include "database/Database.h"
#include "database/CollectionSettings.h"
#include "database/FileScopes.h"

#include "core/files/Files.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/dialogs/ProgressBox.h"
#include "database/seams/MemoryServices.h"
#include "platform/Rounding.h"
#include "database/seams/StatisticsServices.h"
#include "memory/scheduling/PostponeData.h"

#include <QSet>

namespace {

// The please-wait hint of a step, removed when the step ends however it ends.
class TWaitHint {
public:
    explicit TWaitHint(const QString &text) { ShowPleaseWait(text); }
    ~TWaitHint() { ShowPleaseWait(QString()); }
    TWaitHint(const TWaitHint &) = delete;
    TWaitHint &operator=(const TWaitHint &) = delete;
};

// Collections not used for longer than this are not postponed automatically.
constexpr double AutoPostponeAbsence = 10.0;
// Fewer outstanding (or overdue) elements than this are not worth postponing.
constexpr int AutoPostponeMinimum = 10;

} // namespace

void TDatabase::AutoPostponeSort(bool Force)
{
    AutoPostpone(Force);
    AutoSort();
    MemoryServices().BackupRepetitionHistoryFile(true);
}

void TDatabase::AutoPostpone(bool Force)
{
    try {
        const int today = Today();
        if (!SettingsInForce.AutoPostpone || LastAutoPostpone == today)
            return;
        const TDateTime now = ClockNow();
        if (!Force && DataRecord.MemorizedCount > 0 && now - KNOFileDate > AutoPostponeAbsence) {
            // After a long break postponing would push the whole backlog away
            // unseen: the user decides when to turn it on again.
            if (SettingsInForce.Level != 0)
                InfoMsg(QStringLiteral("You last used this collection ") + QString::number(Round(now - KNOFileDate))
                        + QStringLiteral(" days ago\r\nYour last completed learning day was ")
                        + QString::number(today - DataRecord.OldestLastDay)
                        + QStringLiteral(" days ago\r\nAuto-postpone has been turned off to protect your data"));
            SettingsInForce.AutoPostpone = false;
            if (INIFile)
                INIFile->WriteBool(QStringLiteral("Learning"), QStringLiteral("Auto-postpone"), false);
            return;
        }
        LastAutoPostpone = uint16_t(today);
        if (INIFile) {
            INIFile->WriteInteger(QStringLiteral("Learning"), QStringLiteral("Last Auto-postpone"), LastAutoPostpone);
            INIFile->UpdateFile();
        }
        if (!Outstanding || Outstanding->Size <= AutoPostponeMinimum)
            return;
        TWaitHint hint(QStringLiteral("Auto postponing repetitions"));
        TQueue overdue(QString(), InMemory), items(QString(), InMemory), topics(QString(), InMemory);
        GetOutstanding(&overdue, items, topics, DataRecord.OldestLastDay, today - 1, false);
        if (overdue.Size > AutoPostponeMinimum) {
            // The day's settings become the defaults that later runs restore.
            TPostponeData &data = DefaultPostponeData();
            MemoryServices().LoadPostponeSettings(data, 1, QStringLiteral("Default"));
            data.DelayAll = false;
            data.SubsetFile.clear();
            MemoryServices().RunPostpone(overdue, data);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error auto-postponing repetitions"), &e);
    }
}

void TDatabase::AutoSort()
{
    try {
        if (!SettingsInForce.AutoSort || LastAutoSort == Today() || !Outstanding || Outstanding->Size == 0)
            return;
        TWaitHint hint(QStringLiteral("Auto sorting repetitions"));
        // The sort records its day in LastAutoSort.
        MemoryServices().SortRepetitions(true, SettingsInForce.ItemSorting, SettingsInForce.TopicSorting,
                                         SettingsInForce.TopicProportion);
        StatisticsServices().Update();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error auto-sorting repetitions"), &e);
    }
}

void TDatabase::SortPendingQueueByContents()
{
    Services().MainWindow().CloseBrowsers();
    if (AskYesNoCancel(QStringLiteral("Would you like to sort the pending queue by Contents tree?")) != mrYes)
        return;
    SetWaitCursor();
    try {
        const int oldSize = PendingCount();
        TProgressBox box;
        box.ShowFileReport(QStringLiteral("Sorting pending queue by Contents"), oldSize);
        {
            TElementFilesScope files(*this);
            const QString file = CollectionFile(QStringLiteral("info/intact.dat"));
            Pending.reset();
            DeleteFileSafe(file);
            Pending = std::make_unique<TQueue>(file, OnDisk);
            // Every element met is remembered: meeting one again means the
            // tree's links run in a circle, whatever the element's status.
            QSet<int> met;
            for (int element = 1; element != 0; element = GetNextElement(element)) {
                if (met.contains(element)) {
                    ErrorMsg(QStringLiteral("Circular links in the knowledge tree! Use File : Repair collection"));
                    break;
                }
                met.insert(element);
                if (GetStatus(element) != esPending)
                    continue;
                Pending->SetItem(Pending->Size + 1, element);
                if (Pending->Size % 1000 == 0 && Pending->Size <= oldSize)
                    box.ShowDone(Pending->Size);
            }
            Pending->Save();
        }
        if (Pending->Size > oldSize)
            box.Report(QStringLiteral("Pending queue size increased from ") + QString::number(oldSize)
                           + QStringLiteral(" to ") + QString::number(Pending->Size),
                       true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot generate pending queue"), &e);
    }
    RestoreCursor();
}
