#pragma once
// The element record: one record of 118 bytes for each element number ever
// given out, in info/ElementInfo.dat of the collection folder (element N is
// record N - 1). Deleted elements keep their records with the status deleted.
//
// The record is read and written field by field at fixed offsets,
// little-endian. Six-byte reals keep the bytes they were read with, so that a
// read followed by a write changes nothing.
#include "core/numeric/Real48.h"
#include "database/elements/ElementEnums.h"
#include "platform/DateTime.h"

#include <QByteArray>
#include <cstdint>

inline constexpr int ItemInfoRecordSize = 118;

struct TItemInfo {
    TElementType EType = etTopic;       //   0
    TElementStatus EStatus = esPending; //   1
    int32_t TitlePtr = 0;               //   2: text-registry member of the title; -1 none
    int32_t ComponentPtr = 0;           //   6: component record in info/compon.dat; -1 none
    uint16_t MaxComponentSize = 0;      //  10: size of the component slot
    uint16_t Repetitions = 0;           //  12
    uint16_t Lapses = 0;                //  14
    uint16_t Interval = 0;              //  16: current interval in days
    int16_t LastRepetition = 0;         //  18: day number of the last repetition; 0 none
    TDateTime LastRepDate = 0;          //  20: time of the last repetition (of creation in a new record)
    TReal48 AF;                         //  28: A-Factor
    TReal48 UF;                         //  34: U-Factor
    int32_t RepHistPtr = 0;             //  40: last record of the element's repetition history; 0 none
    int32_t ReferenceNo = 0;            //  44: reference-registry member
    uint8_t FI = 0;                     //  48: requested forgetting index, percent; 0 = the collection's
    int32_t TotalPostpones = 0;         //  49
    int32_t RecentPostpones = 0;        //  53
    int32_t Comment = 0;                //  57: comment-registry member
    int32_t Template = 0;               //  61: template-registry member
    int32_t ConceptGroup = 0;           //  65
    int32_t ConceptNo = 0;              //  69: concept-registry member of a concept
    int32_t LinkNo = 0;                 //  73: link-registry member
    TDateTime LastVisited = 0;          //  77: last time the element was shown
    int32_t TasklistNo = 0;             //  85: tasklist of the element's task; 0 none
    int32_t TaskNo = 0;                 //  89: task in that tasklist; 0 none
    int32_t RootArticle = 0;            //  93: element an extract descends from; 0 for an article
    TReal48 _ElementDifficulty;         //  97
    TReal48 Ordinal;                    // 103: position figure for sorting
    int8_t _FirstGrade = 0;             // 109: first grade; 8 in a new or reset record
    int32_t TheElementNo = 0;           // 110: copied unchanged
    int32_t FirstRepetitionDay = 0;     // 114: copied unchanged

    // Takes the fields from the bytes of a record; fewer than 118 bytes read
    // as if padded with zeros.
    void Read(const QByteArray &bytes);
    // Takes the fields from a whole record of 118 bytes.
    void Read(const char *record);
    // The 118 bytes of the record.
    QByteArray Write() const;
    // The same into the 118 bytes at record.
    void Write(char *record) const;

    bool operator==(const TItemInfo &) const = default;
};
