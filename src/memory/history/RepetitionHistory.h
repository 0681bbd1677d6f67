#pragma once
// The records of the repetition history (info/RepetitionHistory.dat).
#include "platform/DateTime.h"
#include "platform/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <limits>

// The kind of a history record.
enum TRepHistRecType : uint8_t { repNormal, repAuto, repDismiss, repForget, repGuess, repUnknown };

// One record of the repetition history, 39 bytes on disk. An element's records
// form a backward chain from its element record's RepHistPtr through Next.
struct TRepHistRecord {
    int32_t ElNo = 0;
    uint16_t Repetitions = 0;
    uint16_t Lapses = 0;
    uint16_t LastInterval = 0; // days
    TDateTime RepDate = 0;
    // Hours from the calendar midnight that starts the date of the
    // repetition's day number to the repetition's time; 255 when that figure
    // is not positive. Six bytes on disk.
    double TheHour = 0;
    int8_t Grade = 0;
    int16_t Difficulty = 0; // difficulty x 10000, -1 when negative
    int32_t PriorityPos = 0;
    uint16_t Postpones = 0;
    TRepHistRecType RecType = repNormal;
    int32_t Next = 0; // the element's previous record, 0 for none
    int8_t ExpFI = 0;

    static constexpr int Size = 39;
    // Reads the record from Size bytes (fewer read as zeros).
    void Read(const QByteArray &bytes);
    QByteArray Write() const;
};
using TRepHistory = QList<TRepHistRecord>;

// The value for a record field of type T; ERangeError (naming the field) when
// it does not fit.
template <class T>
T RecordFieldValue(int64_t value, const char *field)
{
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        throw ERangeError(QStringLiteral("%1 out of range: %2").arg(QLatin1String(field)).arg(value));
    return T(value);
}

// The kinds of a grade code (GradeProperties), one bit each; the rest of the
// memory model tests codes only through them.
enum : unsigned {
    gpFailed = 1u << 0,    // 0 to 2: a lapse
    gpPassed = 1u << 1,    // 3 to 5
    gpFirst = 1u << 2,     // 8: first repetition, the item was memorized
    gpGraded = 1u << 3,    // 0 to 5: a real grade, it counts for the memory matrices
    gpRetention = 1u << 4, // 0 to 5 and 8: counted as an item repetition by the retention records
    gpTopic = 1u << 5,     // 10: review of a topic or another non-item
    gpStandard = 1u << 6,  // 0 to 5, 8 and 10: allowed in standard learning
    gpAutomatic = 1u << 7, // 8 and 9: allowed in automatic learning
    gpValid = 1u << 8,     // standard or automatic
};
unsigned GradeProperties(int grade);
// The code as the history shows it: the digit of a grade 0 to 5, "Future",
// "First", "Auto", "Topic", "N/A", "Dismissed", "Forget", or "Error (" + the
// code + ")".
QString GradeToText(int grade);

// A record that says nothing: all zero but for the unknown grade (11), hour
// (255), priority position, difficulty and expected forgetting index (-1).
void ClearRepetitionRecord(TRepHistRecord &record);
// The date less the hour (as a fraction of a day); an hour above 200 is
// unknown and counts as 0.
TDateTime SubtractHours(double hour, TDateTime date);
// An hour that the element data window shows: 0.0001 to 200.
bool IsKnownRepetitionHour(double hour);

// ---- One element's history in memory (positions from 1) ----

// True when the record tells the same repetition as one already in a
// history: the same repetition and lapse counts, and the moments less their
// hours less than 2 minutes apart, or (counted modulo a day) more than 30
// minutes apart and within a day and 2 minutes.
bool SameRepetition(const TRepHistRecord &a, const TRepHistRecord &b);
// Fills in what old lacks from newer: a grade 0 to 5 for another code, a
// known hour (below 200) for an unknown one and a nonzero interval for 0;
// when any of these changed, old also takes the difficulty, the expected
// forgetting index and the priority position.
void MergeRepetitionRecord(const TRepHistRecord &newer, TRepHistRecord &old);
// Inserts the record at pos (1 to the size + 1). With checkDuplicate a record
// of the same repetition (SameRepetition) is merged into the one there
// instead, and the result is false. A first record without element number
// takes the new record's; one of another element is reported. False after a
// reported failure.
bool InsertRepetitionRecord(TRepHistory &history, int pos, const TRepHistRecord &record, bool checkDuplicate);
// Removes the record at pos.
void DeleteRepetitionRecord(TRepHistory &history, int pos);
// Gives the records the new element number, in order, up to a record that
// does not belong to oldElNo (reported). Nothing for an empty history or equal
// numbers.
void RenumberRepetitionHistory(TRepHistory &history, int oldElNo, int newElNo);
// Cuts the history before its first record later than date.
void TrimRepetitionHistory(TRepHistory &history, TDateTime date);
// True when a record of at most 1 repetition and no lapses follows one with
// repetitions: the element's learning started again.
bool IsRepetitionRestart(int prevRepetitions, int prevLapses, int repetitions, int grade, int lapses);
