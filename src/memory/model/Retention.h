#pragma once
// Registering a repetition, and the retention records of the collection:
// info/Ret.dat counts each day's repetitions on the day they took place,
// info/BackRet.dat on the day of the repetition before them. Record n of a
// file (12 bytes, six unsigned 16-bit counters, little-endian) holds day n;
// days without events are zero. Both files are written in place and only
// grow; when either is missing at open, both are rebuilt from the history.
#include "database/elements/ElementEnums.h"
#include "memory/history/RepetitionHistory.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class TFileStream;
class TQueue;

struct TRetentionDayRecord {
    uint16_t New = 0;    // items memorized (first repetitions)
    uint16_t Grade5 = 0; // item repetitions graded 5, 4 and 3
    uint16_t Grade4 = 0;
    uint16_t Grade3 = 0;
    uint16_t Failed = 0;  // graded 0 to 2
    uint16_t Reviews = 0; // reviews of topics and other non-items

    static constexpr int Size = 12;
    void Read(const QByteArray &bytes);
    QByteArray Write() const;

    int Passes() const { return Grade5 + Grade4 + Grade3; }
    int Graded() const { return Passes() + Failed; }
    int Total() const { return New + Graded() + Reviews; }
    bool operator==(const TRetentionDayRecord &) const = default;
};

// One of the two day files while it is counted into: the file itself, or its
// image in memory while both are rebuilt.
class TRetentionDays {
public:
    // Opens the existing file (for writing too when writable); throws
    // EFOpenError.
    TRetentionDays(const QString &file, bool writable);
    // An empty image in memory.
    TRetentionDays();
    ~TRetentionDays();
    TRetentionDays(const TRetentionDays &) = delete;
    TRetentionDays &operator=(const TRetentionDays &) = delete;

    // Day n's record: all zero before day 1 and beyond the end. False after a
    // reported read failure.
    bool Read(int day, TRetentionDayRecord &record);
    // Writes day n (n >= 1), first extending the file with zero records up to
    // it; nothing before day 1. False after a reported failure.
    bool Write(int day, const TRetentionDayRecord &record);
    // The image of an in-memory file.
    const QByteArray &Image() const { return FImage; }

private:
    std::unique_ptr<TFileStream> FFile;
    QByteArray FImage;
};

// Counts one item repetition of day whose previous repetition was on
// prevDay: on day in the first file (new when isNew, else its grade: 5, 4, 3,
// or failed for 0 to 2; other codes raise nothing but extend the file), and
// its grade on prevDay in the second when prevDay is positive and another
// day. Nothing for a negative grade. A counter at 65,535 ends the update with
// a report.
void UpdateRetentionRecords(TRetentionDays &ret, TRetentionDays &backRet, int day, int prevDay, bool isNew, int grade);
// Counts one review of a non-item on day, and on prevDay in the second file
// when that is another day.
void AddTopicReviewToRetention(TRetentionDays &ret, TRetentionDays &backRet, int day, int prevDay);
// Counts a whole history of one element (every record, whatever its kind),
// as the rebuild does; the element stops at a record of another element or
// one whose previous repetition would lie before day 1.
void AddHistoryToRetention(TRetentionDays &ret, TRetentionDays &backRet, int elNo, const TRepHistory &history,
                           TElementType eType);

// The code a record counts under when its own is no grade: the code itself
// for 7 to 10; else 2 for a first repetition after lapses, 8 for a first
// repetition, 11 without repetitions and 3 otherwise.
int RepetitionGradeCode(int grade, int repetitions, int lapses);

// Registers a committed repetition: checks the grade against the kind of
// learning, appends the history record (after the record of the element's
// last repetition when its history is empty although it was repeated) and,
// for standard learning, counts it in the retention records. repHistPtr is
// the element's history head, moved to the new record. interval is the
// interval that ended here (limited to 0..44,530); difficulty 0..1 or
// negative for none; expectedRecall 0..1 or -1 for none.
void RegisterRepetition(int elNo, int repetitions, int lapses, int interval, TDateTime repDate, int dayNo, int grade,
                        double difficulty, int postpones, TRepHistRecType recType, double expectedRecall,
                        int &repHistPtr);

// When a collection has opened: rebuilds both retention files from the
// history when either is missing.
void VerifyRetentionFiles();

// The figures of a day from Ret.dat (or BackRet.dat when byPrevious): all 0
// and retention -1 before day 1 or without the file; otherwise retention is
// passes / graded, or -0.01 without graded repetitions.
void ComputeRetentionForDay(bool byPrevious, int day, double &retention, int &newItems, int &graded, int &reviews,
                            int &total);
void GetRetentionForDay(bool byPrevious, int day, double &retention, int &graded, int &total);
// Items memorized on the day (Ret.dat); 0 before day 1, beyond the file or
// without it.
int GetNewItemsForDay(int day);
// One value for each day from 1 to today, at its position of the queue, for
// the workload graph: kind 3 the retention x 10,000 (-10,000 on a day without
// graded repetitions), 4 the graded repetitions, 5 the new items. Nothing
// without the file.
void FillRetentionQueue(TQueue &queue, int kind, bool byPrevious);
