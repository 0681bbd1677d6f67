// The daily use statistics (one series file per figure in the collection's
// stats folder, position d holding the value of day d) and the exports of the
// items' memory data and of the lexicon.
#include "database/Database.h"

#include "core/text/DateText.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/dialogs/ProgressBox.h"
#include "core/Shell.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "database/CollectionSettings.h"
#include "database/FileScopes.h"
#include "database/seams/MemoryServices.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"
#include "registries/Registry.h"
#include "database/seams/SleepServices.h"
#include "memory/MemoryReplay.h"

#include <algorithm>
#include <limits>

namespace {

// Records daily figures of a collection in one on-disk series per figure and writes item memory
// data and the lexicon to text files. UpdateUseStatistics computes the figures and hands them to
// StoreUseStatistic, which deals with future days, applies the store mode and, on request, fills
// skipped days. A 0 in a series counts as not stored yet, and smFirst and the gap filling build on
// that. The exports open their source files, write through RewriteFile and close the sources
// again, also after an exception.
const QString CRLF = QStringLiteral("\r\n");

// A figure scaled to the integer that a series stores.
int64_t scaled(double value, double factor)
{
    return Round(value * factor);
}

// A priority in percent as stored: x 100,000, and 1 for a priority above 0
// that would round to 0.
int64_t missedPriority(double priority)
{
    // Raising it to 1 matters because a stored 0 reads as no value: 0.000004 x 100,000 = 0.4 would
    // round to 0, and smFirst would skip it.
    const int64_t value = scaled(priority, 100000);
    return value == 0 && priority > 0 ? 1 : value;
}

void writeLine(QIODevice &file, const QString &line)
{
    WriteAll(file, LearnerLineBytes(line));
}

// Cuts a series to its first count values; the slots behind are cleared so
// that they never come back.
void truncateSeries(TQueue &series, int count)
{
    // The slots have to be cleared before Resize, while they still lie within the series.
    // Positions start at 1, so count + 1 is the first one to go.
    for (int i = count + 1; i <= series.Size; ++i)
        series.Items.SetItem(i, 0);
    series.Resize(count);
}

} // namespace

// ---- Daily series ----

void TDatabase::UpdateUseStatistics()
{
    if (!FOpened)
        return;
    try {
        const QString folder = DatabasePath() + QStringLiteral("/stats");
        // The folder must be there before the first series is stored in it. An exception from one
        // of the stores below ends the update, so the figures after it stay unwritten.
        ForceFolderPath(folder);
        const int today = Today();
        const TDayFigures &day = DayFigures;
        TMemoryServices &memory = MemoryServices();

        StoreUseStatistic(QStringLiteral("fi"), scaled(TodayMeasuredFI(true), 1000), smOverwrite, true);
        StoreUseStatistic(QStringLiteral("Recall"), scaled(day.Recall, 100000), smOverwrite, true);
        StoreUseStatistic(QStringLiteral("R QV16"), scaled(day.QV16R, 100000), smOverwrite, true);
        StoreUseStatistic(QStringLiteral("R QV17"), scaled(day.QV17R, 100000), smOverwrite, true);
        StoreUseStatistic(QStringLiteral("Metric QV16"), scaled(day.QV16Metric, 100000), smOverwrite, true);
        StoreUseStatistic(QStringLiteral("Metric QV17"), scaled(day.QV17Metric, 100000), smOverwrite, true);
        const QString timeSeries = folder + QStringLiteral("/time.dat");
        // This check has to come before today's time is stored, since that store works on the same
        // file.
        if (!FileExistsFast(ResolvePathCase(timeSeries)))
            SleepServices().RecreateUseTimeStatistics(timeSeries);
        // Times and repetition counts keep the day's highest value and are stored without filling,
        // so a day without use keeps its 0.
        StoreUseStatistic(QStringLiteral("time"), Round(SleepServices().GetTodayUseTime()), smMaximum, false);
        StoreUseStatistic(QStringLiteral("reptime"), scaled(day.RepTime, 24.0 * 60 * 100), smMaximum, false);

        double retention = 0;
        int graded = 0, total = 0;
        // This call also fills graded, which the item count below needs, so it has to stay ahead
        // of it.
        memory.GetRetentionForDay(false, today, retention, graded, total);
        // A negative retention is no usable fraction; 0.9 takes its place and is stored as 9000.
        if (retention < 0)
            retention = 0.9;
        StoreUseStatistic(QStringLiteral("retention"), scaled(retention, 10000), smOverwrite, true);
        // Item repetitions: the items memorized today and today's graded ones.
        const int itemReps = memory.GetNewItemsForDay(today) + graded;
        StoreUseStatistic(QStringLiteral("itemreps"), itemReps, smMaximum, false);
        // Topics get what is left of the day's repetitions: 12 in all with 9 for items leave 3.
        // The floor of 0 covers an item count above the total.
        const int topicReps = std::max(memory.GetRepetitionsForDay(today) - itemReps, 0);
        StoreUseStatistic(QStringLiteral("topicreps"), topicReps, smMaximum, false);

        const double itemBurden = DataRecord.ItemBurden.ToDouble();
        const double topicBurden = DataRecord.TopicBurden.ToDouble();
        StoreUseStatistic(QStringLiteral("burden"), scaled(itemBurden + topicBurden, 1000), smOverwrite, true);
        StoreUseStatistic(QStringLiteral("itemburden"), scaled(itemBurden, 1000), smOverwrite, true);
        StoreUseStatistic(QStringLiteral("topicburden"), scaled(topicBurden, 1000), smOverwrite, true);

        int dayItems = 0, dayTopics = 0;
        const int scheduled = std::max(DayBurden(today, dayItems, dayTopics), 0);
        dayItems = std::max(dayItems, 0);
        // smFirst keeps the day's first non-zero figure, so a later call on the same day does not
        // lower it once work has been done. Taking the larger count keeps the total from falling
        // below its item part.
        StoreUseStatistic(QStringLiteral("outstanding"), std::max(scheduled, dayItems), smFirst, true);
        StoreUseStatistic(QStringLiteral("itemoutstanding"), dayItems, smFirst, true);

        const TDataRecord &h = DataRecord;
        StoreUseStatistic(QStringLiteral("memorized"), std::max(h.MemorizedCount, h.ItemMemorized), smMaximum, true);
        StoreUseStatistic(QStringLiteral("itemmemorized"), h.ItemMemorized, smMaximum, true);
        StoreUseStatistic(QStringLiteral("total"), std::max(h.Total, h.ItemTotal), smFirst, true);
        StoreUseStatistic(QStringLiteral("itemtotal"), h.ItemTotal, smFirst, true);
        StoreUseStatistic(QStringLiteral("itemprioritymissed"), missedPriority(LowestMissedItemPriority), smFirst,
                          true);
        StoreUseStatistic(QStringLiteral("topicprioritymissed"), missedPriority(LowestMissedTopicPriority), smFirst,
                          true);
        UpdateTasklistStatistics();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot update use statistics"), &e);
    }
}

// Writes Value at today's position if the mode allows it. With 10 stored and 7 offered,
// smOverwrite leaves 7, while smMaximum and smFirst leave 10; with 12 offered, smMaximum leaves 12
// and smFirst still 10.
void TDatabase::StoreUseStatistic(const QString &Name, int64_t Value, TStatStoreMode Mode, bool Fill)
{
    // The check comes before the narrowing to 32 bits, which could otherwise store a different
    // number without notice.
    if (Value < std::numeric_limits<int32_t>::min() || Value > std::numeric_limits<int32_t>::max())
        throw ERangeError(QStringLiteral("Use statistic %1 out of range: %2").arg(Name).arg(Value));
    const int d = Today();
    TQueue series(ResolvePathCase(DatabasePath() + QStringLiteral("/stats/") + Name + QStringLiteral(".dat")), OnDisk);
    TruncateFutureStatistics(series, Name, d);
    const int32_t current = series.GetItem(d);
    const int32_t value = int32_t(Value);
    bool store = false;
    switch (Mode) {
    case smFirst:
        store = current == 0 && value != 0;
        break;
    case smOverwrite:
        store = true;
        break;
    case smMaximum:
        store = value > current;
        break;
    }
    if (!store)
        return;
    series.SetItem(d, value);
    if (Fill)
        FillStatisticGaps(series, d, Name);
}

// Carries the last non-zero value forward over the days on which nothing was stored. With 50 on
// day 10 and Day = 14, days 11 to 13 become 50; Day itself is left alone. A failure is only
// reported, so the value already stored for the day stays.
void TDatabase::FillStatisticGaps(TQueue &Series, int Day, const QString &Name)
{
    try {
        int p = std::min(Day - 1, Series.Size);
        while (p >= 1 && Series.GetItem(p) == 0)
            --p;
        if (p < 1)
            return;
        const int32_t value = Series.GetItem(p);
        for (int i = p + 1; i <= Day - 1; ++i)
            Series.SetItem(i, value);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error filling out uninitialized use statistics: ") + Name);
    }
}

void TDatabase::TruncateFutureStatistics(TQueue &Series, const QString &Name, int Day)
{
    // One position beyond Day is tolerated: on day 100 a size of 101 passes, while 102 leads to
    // the question or the cut.
    if (Series.Size < Day + 2)
        return;
    if (!FutureStatisticsAccepted) {
        const auto dayText = [this](int day) { return FormatDateTime(QStringLiteral("c (ddd)"), DayNoToDate(day)); };
        const QString question = QStringLiteral("This collection has already been opened with a later date!") + CRLF
                                 + QStringLiteral("Do you want to delete use statistics from future dates?") + CRLF
                                 + QStringLiteral("Collection: ") + DatabaseName + CRLF + QStringLiteral("Today: ")
                                 + dayText(Day) + CRLF + QStringLiteral("Opened on: ") + dayText(Series.Size);
        // No and Cancel both leave the series as it is, and the caller still goes on with today's
        // value. Only a yes is remembered: it covers the series that follow, while a refusal
        // brings the question again for the next one.
        if (AskYesNoCancel(question) != mrYes)
            return;
        FutureStatisticsAccepted = true;
    }
    truncateSeries(Series, Day);
}

void TDatabase::UpdateTasklistStatistics()
{
    if (!TasklistRegistry)
        return;
    try {
        const int last = TasklistRegistry->GetLastPosition();
        // The registry position names the series, as in Tasklist3, so deleted tasklists are
        // skipped without renumbering the others.
        for (int n = 1; n <= last; ++n)
            if (!TasklistRegistry->IsDeleted(n))
                StoreUseStatistic(QStringLiteral("Tasklist") + QString::number(n), TasklistRegistry->GetUserCount(n),
                                  smFirst, true);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot update tasklist statistics"));
    }
}

// ---- Exports ----

void TDatabase::ExportMemoryModelData()
{
    try {
        const int size = ItemInfoSize();
        TProgressBox box(Services().ElementWindow().DialogOwner());
        box.Show(QStringLiteral("Exporting memory model data"), size);
        TRecordsScope records(*this);
        bool historyOpened = false;
        // One opening serves all items. The flag passed here has to go to the closing call as
        // well, which runs on the normal path and in the catch block alike.
        MemoryServices().OpenRepetitionHistoryFile(historyOpened);
        const QString file = GetReportPath() + QStringLiteral("/MemoryData.csv");
        try {
            RewriteFile(file, [&](QIODevice &out) {
                writeLine(out, QStringLiteral("Reps, Laps, Date, Int, Diff, S, R, SInc, Grade, Next Grade, Element"));
                for (int n = 1; n <= size; ++n) {
                    if (IsDeleted(n) || !IsItem(n))
                        continue;
                    // Polled only at items whose number is a multiple of 100. A break ends the
                    // loop but raises no error, so the rows written so far are kept and the file
                    // is still opened.
                    if (n % 100 == 0) {
                        box.ShowDone(n);
                        if (box.Break())
                            break;
                    }
                    ExportItemMemoryData(out, n);
                }
            });
        } catch (...) {
            MemoryServices().CloseRepetitionHistoryFile(historyOpened);
            throw;
        }
        MemoryServices().CloseRepetitionHistoryFile(historyOpened);
        ShellOpenWrittenFile(file);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot export memory model data"), &e);
    }
}

// Writes one row for each pair of neighbouring memory states: the first supplies the state before
// a repetition, the second the grade that followed and the change in stability.
void TDatabase::ExportItemMemoryData(QIODevice &File, int ElementNo)
{
    try {
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        if (record.EStatus == esDeleted || record.EType != etItem)
            return;
        TMemoryServices &memory = MemoryServices();
        TRepHistory history;
        memory.GetRepetitionHistory(ElementNo, history);
        // The states are computed from the start of a history, so one that does not begin with
        // repetition 1 is left out.
        if (history.isEmpty() || history.first().Repetitions != 1)
            return;
        memory.CompleteGapsInRepetitionHistory(history, false);
        TDSRArray states;
        memory.ComputeDSRHistory(history, states);
        QString description = ElementDescription(ElementNo);
        ShortenAndTrim(description, 50);
        // A comma in the title would split the last column in two.
        description.replace(QLatin1Char(','), QLatin1Char('_'));
        const auto three = [](double x) { return FormatFloat(QStringLiteral("0.000"), x); };
        // The last state has no successor, so n states give at most n - 1 rows, and none for 0 or
        // 1.
        for (qsizetype i = 0; i + 1 < states.size(); ++i) {
            const TDSRRecord &r = states[i];
            const TDSRRecord &q = states[i + 1];
            // The test on S also guards the division below. A next grade under 3 gives no row.
            if (r.S < 0.0001 || r.R < 0.0001 || q.Grade < 3)
                continue;
            // A stability going from 10 to 25 gives 2.5; ratios below 0.01 or above 40 are
            // dropped.
            const double sInc = q.S / r.S;
            if (sInc > 40 || sInc < 0.01)
                continue;
            // The order must match the header line in ExportMemoryModelData, since nothing else
            // ties the two together.
            const QStringList fields{QString::number(r.Reps),
                                     QString::number(r.Lapses),
                                     FormatDateTimeStamp(r.Date),
                                     FormatFloat(QStringLiteral("0"), r.Int),
                                     three(r._DSRDiff),
                                     three(r.S),
                                     three(r.R),
                                     three(sInc),
                                     QString::number(r.Grade),
                                     QString::number(q.Grade),
                                     description};
            writeLine(File, fields.join(QLatin1Char(',')));
        }
    } catch (const EWriteError &) {
        // A file that cannot be written ends the whole export.
        throw;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot export memory model data for ") + ElementDescription(ElementNo), &e);
    }
}

void TDatabase::ExportLexicon()
{
    if (!LexiconRegistry)
        return;
    const QString file =
        Services().MainWindow().SetTextSaveDialog(GetReportPath(), QStringLiteral("lexicon.txt"));
    if (file.isEmpty())
        return;
    try {
        const int last = LexiconRegistry->GetLastPosition();
        TProgressBox box(Services().ElementWindow().DialogOwner());
        box.Show(QStringLiteral("Exporting lexicon to ") + file, last);
        bool opened = false;
        LexiconRegistry->OpenRegistryFiles(opened);
        try {
            RewriteFile(file, [&](QIODevice &out) {
                for (int n = 1; n <= last; ++n) {
                    if (LexiconRegistry->IsDeleted(n))
                        continue;
                    if (n % 50 == 0) {
                        box.ShowDone(n);
                        if (box.Break()) {
                            // An interrupted export says so at its end, so a partial file can be
                            // told from a full one.
                            writeLine(out, QString());
                            writeLine(out, QStringLiteral("Lexicon export interrupted"));
                            break;
                        }
                    }
                    // GetName gets a copy, so the loop counter stays as it is whatever the call
                    // does with its argument.
                    int position = n;
                    writeLine(out, QStringLiteral("Q: "));
                    writeLine(out, QStringLiteral("A: ") + LexiconRegistry->GetName(position));
                    writeLine(out, QString());
                }
            });
        } catch (...) {
            // The registry files are closed before the exception goes on to the message below; the
            // normal path closes them after this block.
            LexiconRegistry->CloseRegistryFiles(opened);
            throw;
        }
        LexiconRegistry->CloseRegistryFiles(opened);
        ShellOpenWrittenFile(file);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save the lexicon text file"), &e);
    }
}
