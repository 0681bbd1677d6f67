/*
 * Keeps daily counts of grades, new items and topic reviews in two files of fixed-size records,
 * one record per day from day 1. Ret.dat files a repetition under the day it was made, BackRet.dat
 * under the day of the repetition before it, which is the day minus the interval. New repetitions
 * are added as they are registered, after their history record has been appended; when either file
 * is missing, both are counted again from all the histories. The queries read a day's record and
 * derive retention as passes over graded repetitions.
 */
#include "memory/model/Retention.h"

#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/text/NumberDateFormat.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "memory/history/HistoryCollection.h"
#include "memory/MemoryModel.h"
#include "memory/history/RepetitionHistoryFile.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"

#include <algorithm>
#include <limits>

namespace {

const QString LineBreak = QStringLiteral("\r\n");
// The longest interval a history record holds.
constexpr int MaxInterval = 44530;

// byPrevious picks the file counted by the day of the previous repetition.
QString retentionFile(TDatabase &db, bool byPrevious)
{
    return ResolvePathCase(db.GetInfoPath()
                           + (byPrevious ? QStringLiteral("/BackRet.dat") : QStringLiteral("/Ret.dat")));
}

void raise(uint16_t &counter)
{
    // Throws instead of wrapping to 0. The callers raise before they write, so the day's stored
    // record keeps its old counts.
    if (counter == std::numeric_limits<uint16_t>::max())
        throw ERangeError(QStringLiteral("Retention counter at its maximum of 65535"));
    ++counter;
}

// Raises the counter of a grade; nothing for another code.
void raiseGrade(TRetentionDayRecord &record, int grade)
{
    // Grades 0, 1 and 2 share one counter, so the files cannot tell them apart afterwards.
    switch (grade) {
    case 5:
        raise(record.Grade5);
        break;
    case 4:
        raise(record.Grade4);
        break;
    case 3:
        raise(record.Grade3);
        break;
    case 0:
    case 1:
    case 2:
        raise(record.Failed);
        break;
    default:
        break;
    }
}

} // namespace

// ---- Day records ----

void TRetentionDayRecord::Read(const QByteArray &bytes)
{
    // The order of the fields is the file layout and must match Write.
    TRecordReader r(bytes);
    New = r.U16();
    Grade5 = r.U16();
    Grade4 = r.U16();
    Grade3 = r.U16();
    Failed = r.U16();
    Reviews = r.U16();
}

QByteArray TRetentionDayRecord::Write() const
{
    // Six 16-bit counters make 12 bytes. Size has to agree with that, because the place of each
    // day is worked out from it.
    TRecordWriter w(Size);
    w.U16(New);
    w.U16(Grade5);
    w.U16(Grade4);
    w.U16(Grade3);
    w.U16(Failed);
    w.U16(Reviews);
    return w.Data();
}

// With a stream open, Read and Write work on the file; otherwise they work on FImage.
TRetentionDays::TRetentionDays(const QString &file, bool writable)
    : FFile(std::make_unique<TFileStream>(file, writable ? fmOpenReadWrite : fmOpenRead))
{
}

// FFile stays null, which sends reads and writes to the image in memory; VerifyRetentionFiles
// counts this way and then saves Image().
TRetentionDays::TRetentionDays() = default;

// Defined here because destroying the unique_ptr needs the complete TFileStream type.
TRetentionDays::~TRetentionDays() = default;

// False means that the reading failed. A day before the first or past the last record is no
// failure: it gives zero counts and true, so callers can add to a day that has no record yet.
bool TRetentionDays::Read(int day, TRetentionDayRecord &record)
{
    // Callers reuse one record for several days, so the counts of the day before must not survive
    // an early return.
    record = TRetentionDayRecord();
    try {
        // The division drops an incomplete record at the end, whose day then reads as zeros.
        const int64_t days = (FFile ? FFile->Size() : FImage.size()) / TRetentionDayRecord::Size;
        if (day < 1 || day > days)
            return true;
        const int64_t offset = int64_t(day - 1) * TRetentionDayRecord::Size;
        if (FFile) {
            FFile->SetPosition(offset);
            record.Read(FFile->ReadBytes(TRetentionDayRecord::Size));
        } else {
            record.Read(FImage.mid(offset, TRetentionDayRecord::Size));
        }
        return true;
    } catch (const std::exception &e) {
        record = TRetentionDayRecord();
        ErrorMsgExc(QStringLiteral("Error reading retention record of day #%1").arg(day), &e);
        return false;
    }
}

// Extends the file as needed, so that a day's place depends on its number alone. A day below 1
// writes nothing and still returns true.
bool TRetentionDays::Write(int day, const TRetentionDayRecord &record)
{
    if (day < 1)
        return true;
    try {
        const int64_t end = int64_t(day) * TRetentionDayRecord::Size;
        const int64_t days = (FFile ? FFile->Size() : FImage.size()) / TRetentionDayRecord::Size;
        // Zero records up to the day, then the day itself.
        const int64_t from = std::min<int64_t>(days, day - 1) * TRetentionDayRecord::Size;
        // With 2 records stored and day 5 to write, from is byte 24 and end is 60: 24 zero bytes
        // cover days 3 and 4, and the record follows at byte 48. For a day already stored the
        // filler is empty and the record is replaced in place.
        QByteArray bytes(end - TRetentionDayRecord::Size - from, '\0');
        bytes += record.Write();
        if (FFile) {
            FFile->SetPosition(from);
            FFile->WriteBytes(bytes);
        } else {
            // bytes reaches exactly from its start to end, so all the space that resize adds is
            // overwritten, and records of later days stay where they are.
            if (FImage.size() < end)
                FImage.resize(end);
            FImage.replace(from, bytes.size(), bytes);
        }
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error writing retention record"), &e);
        return false;
    }
}

// ---- Counting ----

void UpdateRetentionRecords(TRetentionDays &ret, TRetentionDays &backRet, int day, int prevDay, bool isNew, int grade)
{
    // A negative code counts nowhere, not even as a new item.
    if (grade < 0)
        return;
    try {
        TRetentionDayRecord record;
        if (day > 0) {
            // A record that cannot be read is not written over.
            if (!ret.Read(day, record))
                return;
            // A new item raises New in place of a grade counter, which keeps first repetitions out
            // of the day's grade counts.
            if (isNew)
                raise(record.New);
            else
                raiseGrade(record, grade);
            ret.Write(day, record);
        }
        // A grade 4 on day 100 after 30 days raises Grade4 of day 100 in ret and of day 70 in
        // backRet. A repetition whose interval is 0 has no earlier day and stays out of backRet,
        // as does one whose previous day is 0 or less.
        if (prevDay > 0 && prevDay != day) {
            if (!backRet.Read(prevDay, record))
                return;
            // New is not raised in backRet, so new items can be read from ret alone.
            raiseGrade(record, grade);
            backRet.Write(prevDay, record);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating retention record"), &e);
    }
}

void AddTopicReviewToRetention(TRetentionDays &ret, TRetentionDays &backRet, int day, int prevDay)
{
    try {
        TRetentionDayRecord record;
        // Days below 1 need no check here: Read gives zeros for them and Write ignores them.
        if (ret.Read(day, record)) {
            raise(record.Reviews);
            ret.Write(day, record);
        }
        if (prevDay != day && backRet.Read(prevDay, record)) {
            raise(record.Reviews);
            backRet.Write(prevDay, record);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating retention record"), &e);
    }
}

// Adds one element's whole history to the counts. The first record that belongs to another
// element, or whose previous repetition lies before day 0, ends the pass: what was counted up to
// it stays and the rest is left out. While UpgradePending is set this happens without a message.
void AddHistoryToRetention(TRetentionDays &ret, TRetentionDays &backRet, int elNo, const TRepHistory &history,
                           TElementType eType)
{
    TDatabase &db = HistoryCollection();
    for (const TRepHistRecord &record : history) {
        if (record.ElNo != elNo) {
            if (!UpgradePending)
                ErrorMsg(QStringLiteral("Element number mismatch in repetition history") + LineBreak
                         + QStringLiteral("History of ") + HistoryElementDescription(elNo) + LineBreak
                         + QStringLiteral("Record of ") + HistoryElementDescription(record.ElNo));
            return;
        }
        const int day = db.RepDateToDayNo(record.TheHour, record.RepDate);
        // Day 5 with an interval of 10 gives -5 and ends the pass. A result of 0 is accepted and
        // counted under the repetition's own day.
        const int prevDay = day - record.LastInterval;
        if (prevDay < 0) {
            if (!UpgradePending)
                InfoMsg(QStringLiteral("Date from before the first day found") + LineBreak + QStringLiteral("   ")
                        + HistoryElementDescription(elNo) + LineBreak + QStringLiteral("   Date: ")
                        + FormatDateTime(QStringLiteral("mmm d, yyyy"), record.RepDate - record.LastInterval)
                        + LineBreak + QStringLiteral("   First day: ")
                        + FormatDateTime(QStringLiteral("mmm d, yyyy"), db.DayNoToDate(1)));
            return;
        }
        if (eType == etItem) {
            // Records without a real grade get a code from their repetition and lapse numbers, so
            // that they can still be counted as passed, failed or new.
            const int code = (GradeProperties(record.Grade) & gpGraded)
                                 ? record.Grade
                                 : RepetitionGradeCode(record.Grade, record.Repetitions, record.Lapses);
            UpdateRetentionRecords(ret, backRet, day, prevDay, record.Repetitions == 1 && record.Lapses == 0, code);
        } else {
            AddTopicReviewToRetention(ret, backRet, day, prevDay);
        }
    }
}

// Stands in for a grade that was not recorded. Codes 7 to 10 pass unchanged and raise no grade
// counter. A first repetition after a lapse becomes 2, which counts as failed; later repetitions
// show that learning went on and become 3, the lowest pass. So repetitions 1 with lapses 2 gives
// 2, and repetitions 4 gives 3.
int RepetitionGradeCode(int grade, int repetitions, int lapses)
{
    if (grade >= 7 && grade <= 10)
        return grade;
    if (repetitions == 1)
        return lapses > 0 ? 2 : gradeMemorized;
    if (repetitions == 0)
        return gradeNone;
    return 3;
}

// ---- Registration ----

void RegisterRepetition(int elNo, int repetitions, int lapses, int interval, TDateTime repDate, int dayNo, int grade,
                        double difficulty, int postpones, TRepHistRecType recType, double expectedRecall,
                        int &repHistPtr)
{
    try {
        TDatabase &db = HistoryCollection();
        // The limit also makes the later cast to uint16_t lossless, and the clamped value is the
        // one that sets the day in BackRet.dat.
        interval = std::clamp(interval, 0, MaxInterval);
        const int priorityPos = db.PQueue ? db.PQueue->Locate(elNo) : 0;
        // Taken from the grade as passed in; the checks below may replace the grade, which is why
        // its properties are looked up again before counting.
        const unsigned kind = GradeProperties(grade);
        if (recType == repAuto && !(kind & gpAutomatic)) {
            ErrorMsg(QStringLiteral("Grade is not set to Grade Auto in automatic mode"));
            grade = gradeAuto;
        } else if (recType == repNormal && !(kind & gpStandard)) {
            ErrorMsg(QStringLiteral("Wrong grade in standard learning mode: ") + GradeToText(grade));
            grade = gradeNone;
        }
        // An element that was already repeated or lapsed but has no history first gets a record
        // made from its item data, so that the new record has one to link to.
        if (repHistPtr == 0 && (repetitions > 1 || lapses > 0)) {
            TItemInfo itemInfo;
            db.GetItemInfo(elNo, itemInfo);
            AddLastRepetitionRecord(elNo, itemInfo);
            repHistPtr = itemInfo.RepHistPtr;
        }
        // The part of the day passed since the start of dayNo, in hours: half a day gives 12. A
        // time at or before that start is stored as 255.
        double hour = (repDate - db.DayNoToDate(dayNo)) * 24;
        if (hour < 0.00001)
            hour = 255;

        TRepHistRecord record;
        record.ElNo = elNo;
        record.Repetitions = RecordFieldValue<uint16_t>(repetitions, "Repetitions");
        record.Lapses = RecordFieldValue<uint16_t>(lapses, "Lapses");
        record.LastInterval = uint16_t(interval);
        record.Grade = RecordFieldValue<int8_t>(grade, "Grade");
        record.RecType = recType;
        // Stored in ten-thousandths, 0.4567 as 4567; any negative difficulty becomes -1.
        record.Difficulty = difficulty < 0 ? -1 : RecordFieldValue<int16_t>(Round(difficulty * 10000), "Difficulty");
        if (expectedRecall > -1)
            ClampRetrievability(expectedRecall);
        // The expected share of forgetting in percent: a recall of 0.9 gives 10. A recall of
        // exactly -1 means that none is known; it skips the clamping and is stored as -1.
        record.ExpFI =
            expectedRecall == -1 ? -1 : RecordFieldValue<int8_t>(Round(100 - expectedRecall * 100), "Expected FI");
        // Takes the present pointer before the variable is passed to AppendRepetitionRecord, which
        // links the new record to the older ones.
        record.Next = repHistPtr;
        record.PriorityPos = priorityPos;
        record.RepDate = repDate;
        record.TheHour = hour;
        record.Postpones = RecordFieldValue<uint16_t>(postpones, "Postpones");
        AppendRepetitionRecord(record, repHistPtr);

        // Other kinds of record go into the history but not into the retention files.
        if (recType != repNormal)
            return;
        // Opened after the history record was appended, so a failure here is reported but leaves
        // that record in place.
        TRetentionDays ret(retentionFile(db, false), true);
        TRetentionDays backRet(retentionFile(db, true), true);
        const unsigned counted = GradeProperties(grade);
        if (counted & gpRetention)
            UpdateRetentionRecords(ret, backRet, dayNo, dayNo - interval,
                                   (repetitions == 1 && lapses == 0) || grade == gradeMemorized, grade);
        else if (counted & gpTopic)
            AddTopicReviewToRetention(ret, backRet, dayNo, dayNo - interval);
        else
            ErrorMsg(QStringLiteral("Wrong grade in Retention processing: ") + GradeToText(grade));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating repetition history"), &e);
    }
}

// ---- The rebuild ----

void VerifyRetentionFiles()
{
    // Without an active collection there is nothing to check, and no message is shown.
    TDatabase *active = ActiveHistoryCollection();
    if (!active)
        return;
    try {
        TDatabase &db = *active;
        const QString retPath = retentionFile(db, false);
        const QString backRetPath = retentionFile(db, true);
        // One missing file is enough to count both again, since a single pass fills the two. With
        // both present nothing is recounted, whatever they hold.
        if (FileExistsFast(retPath) && FileExistsFast(backRetPath))
            return;
        // Counted in memory; the files take what was counted, however the
        // pass ends.
        TRetentionDays ret, backRet;
        const auto writeFiles = [&] {
            RewriteFile(retPath, ret.Image());
            RewriteFile(backRetPath, backRet.Image());
        };
        const QString history = ResolvePathCase(db.GetInfoPath() + QStringLiteral("/RepetitionHistory.dat"));
        // Without a history (a new collection) there is nothing to count.
        if (!FileExistsFast(history) || GetFileSize(history) == 0) {
            // Writes two empty files, so the next check finds them and returns at once.
            writeFiles();
            return;
        }
        const int count = db.ItemInfoSize();
        TProgressBox box;
        box.ShowWithReportExt(QStringLiteral("Collecting retention data"), QStringLiteral("Collecting retention data"),
                              count, false, true);
        box.Report(QStringLiteral("Retention data errors can be ignored"), false);
        try {
            // Both scopes end with this block, before the files are written, whether the loop
            // finishes or throws.
            TRepHistoryFileScope historyFile;
            TRecordsScope records(db);
            for (int elNo = 1; elNo <= count; ++elNo) {
                // Progress and the user's break are looked at every 500 elements. A break leaves
                // the loop normally, so the counts reached so far are written below.
                if (elNo % 500 == 0) {
                    box.ShowDone(elNo);
                    if (box.Break())
                        break;
                }
                TItemInfo itemInfo;
                db.GetItemInfo(elNo, itemInfo);
                if (itemInfo.EStatus == esDeleted)
                    continue;
                TRepHistory elementHistory;
                GetRepetitionHistory(elNo, elementHistory);
                AddHistoryToRetention(ret, backRet, elNo, elementHistory, itemInfo.EType);
            }
        } catch (...) {
            // Saves the partial counts, then passes the exception on to the outer handler, which
            // reports it.
            writeFiles();
            throw;
        }
        writeFiles();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying retention data file"), &e);
    }
}

// ---- Queries ----

void ComputeRetentionForDay(bool byPrevious, int day, double &retention, int &newItems, int &graded, int &reviews,
                            int &total)
{
    // Remains -1 when no record could be looked up: a day below 1, no collection, no file or a
    // failed read.
    retention = -1;
    newItems = graded = reviews = total = 0;
    TDatabase *db = ActiveHistoryCollection();
    if (day < 1 || !db)
        return;
    try {
        const QString path = retentionFile(*db, byPrevious);
        if (!FileExistsFast(path))
            return;
        TRetentionDays days(path, false);
        TRetentionDayRecord record;
        if (!days.Read(day, record))
            return;
        newItems = record.New;
        graded = record.Graded();
        reviews = record.Reviews;
        total = record.Total();
        // 18 passes among 20 graded give 0.9. A day that was read but has no graded repetitions
        // gives -0.01, which keeps it apart from the -1 above; this includes days past the end of
        // the file.
        retention = graded > 0 ? double(record.Passes()) / graded : -0.01;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compute retention for day #%1").arg(day), &e);
    }
}

void GetRetentionForDay(bool byPrevious, int day, double &retention, int &graded, int &total)
{
    int newItems = 0, reviews = 0;
    ComputeRetentionForDay(byPrevious, day, retention, newItems, graded, reviews, total);
}

int GetNewItemsForDay(int day)
{
    TDatabase *db = ActiveHistoryCollection();
    if (day < 1 || !db)
        return 0;
    try {
        // Read from Ret.dat, the file in which new items are counted.
        const QString path = retentionFile(*db, false);
        if (!FileExistsFast(path))
            return 0;
        TRetentionDays days(path, false);
        TRetentionDayRecord record;
        // The result needs no check, because a failed read leaves a zero record and so gives 0.
        days.Read(day, record);
        return record.New;
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Cannot get new items from day #%1").arg(day));
        return 0;
    }
}

void FillRetentionQueue(TQueue &queue, int kind, bool byPrevious)
{
    try {
        TDatabase &db = HistoryCollection();
        const QString path = retentionFile(db, byPrevious);
        if (!FileExistsFast(path))
            return;
        TRetentionDays days(path, false);
        const int today = db.Today();
        // Days past the end of the file read as zeros, so for kinds 3 to 5 each day up to today
        // gets an item.
        for (int day = 1; day <= today; ++day) {
            TRetentionDayRecord record;
            days.Read(day, record);
            const int graded = record.Graded();
            switch (kind) {
            case 3: {
                // Retention is stored in hundredths of a percent: 0.9 becomes 9000. A day without
                // graded repetitions becomes -10000, unlike the -0.01 of ComputeRetentionForDay.
                const double retention = graded > 0 ? double(record.Passes()) / graded : -1;
                queue.SetItem(day, int32_t(Round(retention * 100 * 100)));
                break;
            }
            case 4:
                queue.SetItem(day, graded);
                break;
            case 5:
                queue.SetItem(day, record.New);
                break;
            default:
                break;
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot build the retention queue"), &e);
    }
}
