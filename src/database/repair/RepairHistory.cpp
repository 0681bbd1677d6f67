// The repair's pass over the repetition history: every element's chain is
// checked by the history unit and written afresh, element after element, into
// info/NewRepHist.dat, which then replaces info/RepetitionHistory.dat; records
// of deleted elements and records that no element reaches are dropped. The
// element records are repointed only once the new file is in place, and the
// old file is kept aside until they all are.
#include "database/repair/CollectionRepair.h"

#include "core/text/DateText.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "database/FileScopes.h"
#include "database/seams/MemoryServices.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QVector>
#include <QPushButton>

namespace {

QString historyFile(TDatabase &db, const char *name)
{
    return db.GetInfoPath() + u'/' + QLatin1String(name);
}

} // namespace

// Each record's Next holds the number of the record written just before it for this element, so
// the chain is entered at its last record and runs back to the first. With FNewHistoryCount at 10,
// three records become numbers 11, 12 and 13 with Next 0, 11 and 12, and 13 is returned as the
// element's new pointer. An empty list writes nothing and returns 0.
int TRDatabase::WriteElementHistory(TRepHistory &records)
{
    int previous = 0;
    for (TRepHistRecord &record : records) {
        record.Next = previous;
        const QByteArray bytes = record.Write();
        // A short write counts as a failure too, since a partial record would shift the position
        // of whatever follows it.
        if (!FNewHistory || FNewHistory->write(bytes) != bytes.size())
            throw EWriteError(QStringLiteral("Cannot write ") + historyFile(*this, "NewRepHist.dat"));
        if (MemoryServices().RegisterRepetitionWithTimeline(record))
            Report(QStringLiteral("Registering a review in the timeline: \r\n   ") + FormatDateTimeLong(record.RepDate)
                   + QStringLiteral("\r\n   ") + ElementDescription(record.ElNo));
        // Records are numbered from 1 in file order, which leaves 0 free to mean the end of a
        // chain or no history.
        previous = ++FNewHistoryCount;
    }
    return previous;
}

// Returns the element's pointer into the new file, 0 when it has no history, and sets firstDay in
// either case. The element record itself is left unchanged here; RecoverRepetitionHistory stores
// both values later.
int TRDatabase::CompressElementHistory(int n, int &firstDay)
{
    TItemInfo record;
    GetItemInfo(n, record);
    // This is the value kept when no history records remain: the stored first day, or the last
    // repetition when that is 0.
    firstDay = record.FirstRepetitionDay != 0 ? record.FirstRepetitionDay : record.LastRepetition;
    if (record.RepHistPtr == 0)
        return 0;
    TRepHistory records;
    int pointer = record.RepHistPtr;
    MemoryServices().RepairElementRepetitionHistory(n, records, pointer);
    if (records.isEmpty())
        return 0;
    // With records at hand, the day of the first one in the list replaces the stored value.
    firstDay = RepDateToDayNo(records.first().TheHour, records.first().RepDate);
    return WriteElementHistory(records);
}

void TRDatabase::RecoverRepetitionHistory()
{
    const QString oldFile = historyFile(*this, "RepetitionHistory.dat");
    const QString newFile = historyFile(*this, "NewRepHist.dat");
    const QString keptFile = historyFile(*this, "OldRepHist.dat");
    try {
        Note(QStringLiteral("Verifying repetition history"));
        bool historyOpened = false;
        MemoryServices().OpenRepetitionHistoryFile(historyOpened);
        const int total = ItemInfoSize();
        // Both arrays are indexed by element number minus one and hold the results until the new
        // file is installed.
        QVector<int32_t> pointers(total, 0), firstDays(total, 0);
        FNewHistory = std::make_unique<QFile>(newFile);
        FNewHistoryCount = 0;
        if (!FNewHistory->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EFCreateError(QStringLiteral("Cannot create ") + newFile);
        if (Box()) {
            Box()->Msg(QStringLiteral("Reviewing repetition history"));
            Box()->Cancel->setEnabled(false);
        }
        {
        TRecordsScope records(*this);
        for (int n = 1; n <= total && !Quit; ++n) {
            Done += 270;
            if (n % 300 == 0 && Box()) {
                ShowStepProgress(QStringLiteral("Reviewing repetition history at element ") + QString::number(n)
                                 + QStringLiteral(" of ") + QString::number(total));
                if (Box()->Break())
                    Quit = true;
            }
            if (Quit)
                break;
            // A deleted element keeps 0 in both arrays, so the second pass clears its pointer and
            // first day.
            if (IsDeleted(n))
                continue;
            int firstDay = 0;
            pointers[n - 1] = CompressElementHistory(n, firstDay);
            firstDays[n - 1] = firstDay;
        }
        }
        MemoryServices().CloseRepetitionHistoryFile(historyOpened);
        // Flushing before the close brings out a failure of buffered data while the old history is
        // still in place.
        const bool flushed = FNewHistory->flush();
        FNewHistory->close();
        FNewHistory.reset();
        if (!flushed)
            throw EWriteError(QStringLiteral("Cannot write ") + newFile);
        // Up to this point no element record has been changed, so dropping the new file is enough
        // to abandon the step.
        if (Quit) {
            DeleteFileSafe(newFile);
            return;
        }
        // Both sizes are read before the install, because afterwards oldFile names the new data.
        InfoMsg(QStringLiteral("Repetition history compressed from ") + FormatByteSize(GetFileSize(oldFile))
                + QStringLiteral(" to ") + FormatByteSize(GetFileSize(newFile)));
        // The old file stays aside until every element record points into
        // the new one.
        InstallKeepingOld(newFile, oldFile, keptFile);
        if (Box())
            Box()->Msg(QStringLiteral("Updating element data file with new repetition history pointers"));
        QVector<int32_t> oldPointers(total, 0), oldFirstDays(total, 0);
        int written = 0;
        TRecordsScope records(*this);
        try {
            for (int n = 1; n <= total; ++n) {
                TItemInfo record;
                GetItemInfo(n, record);
                oldPointers[n - 1] = record.RepHistPtr;
                oldFirstDays[n - 1] = record.FirstRepetitionDay;
                record.RepHistPtr = pointers[n - 1];
                record.FirstRepetitionDay = firstDays[n - 1];
                SetItemInfo(n, record);
                // The count moves on after a completed write. If element 5 throws, written is 4
                // and elements 1 to 4 get their old values back.
                written = n;
            }
        } catch (...) {
            // Put back what was written and the old history with it.
            for (int n = 1; n <= written; ++n) {
                TItemInfo record;
                GetItemInfo(n, record);
                record.RepHistPtr = oldPointers[n - 1];
                record.FirstRepetitionDay = oldFirstDays[n - 1];
                SetItemInfo(n, record);
            }
            RestoreKeptFile(oldFile, keptFile);
            throw;
        }
        DeleteFileSafe(keptFile);
    } catch (const std::exception &e) {
        // Releasing the file object closes the file before it is deleted.
        FNewHistory.reset();
        DeleteFileSafe(newFile);
        ErrorMsgExc(QStringLiteral("Error verifying repetition history"), &e);
    }
}
