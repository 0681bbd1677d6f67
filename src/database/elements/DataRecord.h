#pragma once
// The collection header: one record of 950 bytes at offset 0 of <name>.kno,
// holding the collection's counters, its first day, its averages and
// distributions and the (scrambled) collection password.
//
// The record is read and written field by field at fixed offsets,
// little-endian. Six-byte reals keep the bytes they were read with, and the
// reserved ranges and the stored password are written back exactly as read, so
// that a read followed by a write changes nothing.
#include "core/numeric/Real48.h"

#include <QByteArray>
#include <array>
#include <cstdint>

// The size of the header record and the format version this program writes.
inline constexpr int DataRecordSize = 950;
inline constexpr uint8_t CurrentCollectionVersion = 22;
// The longest collection password (single-byte characters).
inline constexpr int MaxPasswordLength = 10;

// Items or topics by A-Factor class, by repetitions (classes 1 to 20, the last
// for 20 or more).
using TRepDistribution = std::array<uint16_t, 20>;
// Items or topics by interval class.
using TIntervalDistribution = std::array<uint16_t, 13>;
// Items by lapses: 0 to 14, the last class for 14 or more.
using TLapsesDistribution = std::array<uint16_t, 15>;

// Measured forgetting index of one priority class: the repetitions counted and
// the sum that grows by 100 for each repetition that raised the index.
struct TFI_vs_PriorityRec {
    uint16_t Count = 0;
    TReal48 FI_sum;
    bool operator==(const TFI_vs_PriorityRec &) const = default;
};
using TFI_vs_Priority = std::array<TFI_vs_PriorityRec, 20>;

struct TDataRecord {
    int32_t Total = 0;                   //   0: element records in use, the root included
    int32_t MemorizedCount = 0;          //   4: memorized items and topics
    int32_t AllocatedFileSpaceSlots = 0; //   8: copied from the file space at every write
    uint8_t Version = 0;                 //  12: format version
    TReal48 ItemBurden;                  //  13: expected item repetitions per day
    uint16_t FirstDay = 0;               //  19: day 1 of the collection, in days from the calendar base
    uint16_t OldestLastDay = 0;          //  21: oldest workload day the schedule still considers
    uint8_t DefaultFI = 0;               //  23: default requested forgetting index, percent
    TReal48 MeasuredFI;                  //  24: measured forgetting index, percent
    uint16_t MeasuredFICases = 0;        //  30: repetitions counted in MeasuredFI
    TReal48 FutureReps;                  //  32
    TReal48 AILR;                        //  38: average day of the last repetition of items
    TReal48 AFI;                         //  44: average requested forgetting index of items
    TReal48 AIR;                         //  50: average repetitions per item
    TReal48 AL;                          //  56: average lapses per item
    TReal48 AII;                         //  62: average current interval of items
    TReal48 AIAF;                        //  68: average A-Factor of items
    TReal48 ATim;                        //  74: average repetition time, seconds
    TReal48 AG;                          //  80: average grade
    TRepDistribution AFactorDistribution{};       //  86
    TIntervalDistribution IntervalDistribution{}; // 126
    TLapsesDistribution LapsesDistribution{};     // 152
    TRepDistribution RepetitionsDistribution{};   // 182
    std::array<uint8_t, 277> Reserved222{};       // 222: kept as read
    double TotalRepetitionTime = 0;      // 499: days spent on item repetitions
    int32_t TotalRepetitionsCounter = 0; // 507
    uint16_t ATCount = 0;                // 511: repetitions counted in ATim
    std::array<uint8_t, 69> Reserved513{}; // 513: kept as read
    // 582: the stored password: a length byte, then ten character bytes, each
    // scrambled (see TDatabase); bytes past the length are kept as read.
    std::array<uint8_t, 1 + MaxPasswordLength> UserPassword{};
    std::array<uint8_t, 15> Reserved593{}; // 593: kept as read
    int32_t ItemTotal = 0;                 // 608: items in the collection
    int32_t ItemMemorized = 0;             // 612: memorized items
    TReal48 TopicBurden;                   // 616: expected topic reviews per day
    TReal48 TopicFutureReps;               // 622
    TReal48 AP;                            // 628
    TReal48 TAP;                           // 634
    TReal48 ATR;                           // 640: average reviews per topic
    TReal48 TAL;                           // 646
    TReal48 ATI;                           // 652: average current interval of topics
    TReal48 ATAF;                          // 658: average A-Factor of topics
    TReal48 ATLR;                          // 664: average day of the last review of topics
    TRepDistribution TopicAFactorDistribution{};         // 670
    TIntervalDistribution TopicIntervalDistribution{};   // 710
    TRepDistribution TopicRepetitionsDistribution{};     // 736
    double TopicTotalRepetitionTime = 0;       // 776: days
    int32_t TopicTotalRepetitionsCounter = 0;  // 784
    uint16_t TopicATCount = 0;                 // 788
    TFI_vs_Priority FI_vs_Priority{};          // 790: measured forgetting index by priority class

    // Every field zero.
    void Clear() { *this = TDataRecord(); }
    // Takes the fields from the bytes of a header; fewer than 950 bytes (older
    // formats hold 790) read as if padded with zeros, bytes beyond 950 are
    // ignored.
    void Read(const QByteArray &bytes);
    // The 950 bytes of the record.
    QByteArray Write() const;

    // The stored password: its length (0 = none) and its scrambled characters.
    int PasswordLength() const;
    QByteArray StoredPassword() const;
    // Stores scrambled characters (at most ten are kept); the bytes after them
    // become zero.
    void SetStoredPassword(const QByteArray &scrambled);

    bool operator==(const TDataRecord &) const = default;
};
