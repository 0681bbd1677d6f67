/*
 * Converts repetition records to and from their fixed binary form, classifies and names grade
 * codes, and edits one element's history held in memory. An insertion that checks for duplicates
 * first looks for a record of the same repetition and merges into it; otherwise it adds a new one.
 * Positions passed in count from 1 and are turned into list indexes here. An hour above 200 is
 * subtracted as 0, and a cleared record holds 255.
 */
#include "memory/history/RepetitionHistory.h"

#include "core/numeric/Real48.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "memory/MemoryModel.h"
#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"

#include <cmath>

// The fields follow one another without padding: 4+2+2+2+8+6+1+2+4+2+1+4+1 = 39 bytes. Nothing in
// the bytes marks a field, so a change of width or order must be made in Write too.
void TRepHistRecord::Read(const QByteArray &bytes)
{
    TRecordReader r(bytes);
    ElNo = r.I32();
    Repetitions = r.U16();
    Lapses = r.U16();
    LastInterval = r.U16();
    RepDate = r.F64();
    TheHour = ReadReal48(r).ToDouble();
    Grade = r.I8();
    Difficulty = r.I16();
    PriorityPos = r.I32();
    Postpones = r.U16();
    RecType = static_cast<TRepHistRecType>(r.U8());
    Next = r.I32();
    ExpFI = r.I8();
}

QByteArray TRepHistRecord::Write() const
{
    TRecordWriter w(Size);
    w.I32(ElNo);
    w.U16(Repetitions);
    w.U16(Lapses);
    w.U16(LastInterval);
    w.F64(RepDate);
    WriteReal48(w, TReal48::FromDouble(TheHour));
    w.I8(Grade);
    w.I16(Difficulty);
    w.I32(PriorityPos);
    w.U16(Postpones);
    w.U8(RecType);
    w.I32(Next);
    w.I8(ExpFI);
    return w.Data();
}

unsigned GradeProperties(int grade)
{
    unsigned p = 0;
    if (grade >= 0 && grade <= 2)
        p |= gpFailed;
    if (grade >= 3 && grade <= 5)
        p |= gpPassed;
    if (grade == gradeMemorized)
        p |= gpFirst;
    if (grade >= 0 && grade <= 5)
        p |= gpGraded | gpRetention | gpStandard;
    if (grade == gradeMemorized)
        p |= gpRetention | gpStandard | gpAutomatic;
    if (grade == gradeAuto)
        p |= gpAutomatic;
    if (grade == gradeTopicReview)
        p |= gpTopic | gpStandard;
    // Derived last, from the bits set above: a grade of 4 has gpStandard and so becomes valid,
    // while 7 has no bit at all and gives 0.
    if (p & (gpStandard | gpAutomatic))
        p |= gpValid;
    return p;
}

QString GradeToText(int grade)
{
    if (grade >= 0 && grade <= 5)
        return QString::number(grade);
    switch (grade) {
    case 7:
        return QStringLiteral("Future");
    case gradeMemorized:
        return QStringLiteral("First");
    case gradeAuto:
        return QStringLiteral("Auto");
    case gradeTopicReview:
        return QStringLiteral("Topic");
    case gradeNone:
        return QStringLiteral("N/A");
    case gradeDismissed:
        return QStringLiteral("Dismissed");
    case gradeForgotten:
        return QStringLiteral("Forget");
    default:
        return QStringLiteral("Error (%1)").arg(grade);
    }
}

void ClearRepetitionRecord(TRepHistRecord &record)
{
    // Repetitions, ElNo and Next become 0 as well. CollectRepetitionHistory skips a record with 0
    // repetitions, which is how it knows an erased one.
    record = TRepHistRecord();
    record.Grade = gradeNone;
    record.TheHour = 255;
    record.PriorityPos = -1;
    record.Difficulty = -1;
    record.ExpFI = -1;
}

TDateTime SubtractHours(double hour, TDateTime date)
{
    // An unknown hour of 255 leaves the date as it is; an hour of 6 takes off 6 / 24 = 0.25 day.
    return date - (hour > 200 ? 0 : hour) / 24;
}

bool IsKnownRepetitionHour(double hour)
{
    return hour >= 0.0001 && hour <= 200;
}

// ---- One element's history in memory ----

namespace {

QString description(int element)
{
    return Services().Collection().ElementDescription(element);
}

// A 1-based position within 1..limit, or a range error.
void checkPosition(int pos, qsizetype limit)
{
    if (pos < 1 || pos > limit)
        throw ERangeError(QStringLiteral("Position %1 outside 1..%2").arg(pos).arg(limit));
}

} // namespace

bool SameRepetition(const TRepHistRecord &a, const TRepHistRecord &b)
{
    if (a.Repetitions != b.Repetitions || a.Lapses != b.Lapses)
        return false;
    double minutes = std::fabs(SubtractHours(a.TheHour, a.RepDate) - SubtractHours(b.TheHour, b.RepDate)) * 1440;
    if (minutes > 30)
        minutes -= 1440;
    return minutes < 2;
}

void MergeRepetitionRecord(const TRepHistRecord &newer, TRepHistRecord &old)
{
    bool changed = false;
    if ((GradeProperties(newer.Grade) & gpGraded) && !(GradeProperties(old.Grade) & gpGraded)) {
        old.Grade = newer.Grade;
        changed = true;
    }
    if (newer.TheHour < 200 && old.TheHour >= 200) {
        old.TheHour = newer.TheHour;
        changed = true;
    }
    if (newer.LastInterval != 0 && old.LastInterval == 0) {
        old.LastInterval = newer.LastInterval;
        changed = true;
    }
    // These three are taken together, even over values that old already had. When nothing was
    // filled in, old stays exactly as it was.
    if (changed) {
        old.Difficulty = newer.Difficulty;
        old.ExpFI = newer.ExpFI;
        old.PriorityPos = newer.PriorityPos;
    }
}

bool InsertRepetitionRecord(TRepHistory &history, int pos, const TRepHistRecord &record, bool checkDuplicate)
{
    try {
        // The search comes before the position check, so pos is not looked at when the record is
        // merged. The first match ends the search.
        if (checkDuplicate)
            for (TRepHistRecord &h : history)
                if (SameRepetition(h, record)) {
                    MergeRepetitionRecord(record, h);
                    return false;
                }
        checkPosition(pos, history.size() + 1);
        history.insert(pos - 1, record);
        // At position 1 the new record is itself the first, so there is nothing to compare. From 2
        // on the check follows the insertion: a mismatch is reported, but the record stays and the
        // result is true.
        if (pos >= 2) {
            TRepHistRecord &first = history.first();
            if (first.ElNo == 0)
                first.ElNo = record.ElNo;
            if (first.ElNo != record.ElNo)
                ErrorMsg(QStringLiteral("Element mismatch in repetition history:\r\n   Found: ")
                         + description(first.ElNo) + QStringLiteral("\r\n   Adding: ") + description(record.ElNo));
        }
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot insert repetition record at position #%1\r\n").arg(pos)
                        + description(record.ElNo),
                    &e);
        return false;
    }
}

void DeleteRepetitionRecord(TRepHistory &history, int pos)
{
    // In an empty history the limit is 0, so any pos throws. The ERangeError goes on to the
    // caller, whereas InsertRepetitionRecord catches and reports it.
    checkPosition(pos, history.size());
    history.removeAt(pos - 1);
}

void RenumberRepetitionHistory(TRepHistory &history, int oldElNo, int newElNo)
{
    if (history.isEmpty() || oldElNo == newElNo)
        return;
    try {
        for (TRepHistRecord &record : history) {
            if (record.ElNo != oldElNo) {
                ErrorMsg(QStringLiteral("Wrong repetition history\r\nElement expected: %1\r\nElement found: "
                                        "%2\r\nRenumbering to: %3")
                             .arg(oldElNo)
                             .arg(record.ElNo)
                             .arg(newElNo));
                return;
            }
            record.ElNo = newElNo;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error renumbering repetition history"), &e);
    }
}

void TrimRepetitionHistory(TRepHistory &history, TDateTime date)
{
    try {
        // Relies on date order, since everything from the first later record on is dropped. With
        // dates 10, 12 and 15 and a limit of 12, i is 2 and the first two records stay.
        for (qsizetype i = 0; i < history.size(); ++i)
            if (history[i].RepDate > date) {
                history.resize(i);
                return;
            }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error trimming repetition history"), &e);
    }
}

bool IsRepetitionRestart(int prevRepetitions, int prevLapses, int repetitions, int grade, int lapses)
{
    // Going from 5 repetitions to 1 with no lapses gives true; a new count of 1 with one lapse
    // gives false.
    return repetitions <= 1 && lapses == 0 && prevRepetitions > 0;
}
