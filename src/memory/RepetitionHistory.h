#pragma once
// The records of the repetition history (info/RepetitionHistory.dat).
#include "platform/DateTime.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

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

// The chain of element's records in the history file, read back from the
// 1-based record number pointer through Next, oldest first. The walk stops at
// 0, at a record number outside the file, at a record of another element and
// at a record it has visited already. Throws EFOpenError when the file exists
// but cannot be read; a missing file gives no records.
TRepHistory ReadRepetitionChain(const QString &file, int element, int pointer);

// Kinds of grade codes (GradeProperties).
enum : unsigned {
    // A real grade 0 to 5 (not memorized 8, automatic 9, topic review 10 or
    // "no grade yet" 11): it counts for the memory matrices.
    gpRealGrade = 1u << 3,
};
// The kinds of a history grade code.
unsigned GradeProperties(int grade);
