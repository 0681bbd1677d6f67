#pragma once
// Element filters: ranges of element data that are switched on, and the sets
// of types and statuses an element must have. The program keeps two: the
// general filter of filtered browsers and the leech filter that says which
// items keep being forgotten. Both are kept by name in the collection's
// filter.ini.
#include <QString>
#include <cstdint>

struct TItemInfo;

enum TFilterType : uint8_t { ftGeneral, ftLeech };

struct TFilter {
    double PriorityMax = 100, PriorityMin = 0;
    int32_t RepMax = 100, RepMin = 0;
    int32_t LapMax = 100, LapMin = 0;
    int32_t LastRepMin = 1, LastRepMax = 10000;
    uint16_t NextRepMin = 1, NextRepMax = 10000;
    uint16_t IntMax = 1000, IntMin = 100;
    double OrdMin = 0, OrdMax = 1000000;
    double AFMax = 10, AFMin = 1.2;
    double UFMax = 60, UFMin = 1;
    uint8_t FIMax = 20, FIMin = 3;
    uint8_t PostMax = 250, PostMin = 0;
    // Bit n: element type n, element status n.
    uint8_t Types = 0b011, Statuses = 0b010;
    bool UsePriority = false, UseRep = false, UseLap = false, UseInt = true, UseLastRep = false, UseNextRep = false,
         UseAF = false, UseUF = false, UseFI = false, UsePost = false, UseOrd = false;

    bool operator==(const TFilter &) const = default;
};

// The program-start definitions: any memorized topic or item with an
// interval of 100 to 1,000 days; a leech is a memorized item forgotten 5 to
// 100 times whose interval is at most 60 days.
TFilter DefaultGeneralFilter();
TFilter DefaultLeechFilter();

// The filters of the open collection.
extern TFilter GeneralFilter;
extern TFilter LeechFilter;

// The filter test on a copy of the element's record; with potential the copy
// first gets one more lapse and an interval of 1 day (a semi-leech passes
// then). Bounds are inclusive; A-Factors get 0.0001 of tolerance.
bool ElementPassesFilter(int element, const TItemInfo &record, const TFilter &filter, bool potential);

// The open collection's filter.ini (empty without a collection folder).
QString FilterFileName();
// Reads the section into the filter; absent keys keep the filter's value.
// False (after the message) when a value does not fit its field: the keys
// read before it stay.
bool ReadFilter(TFilter &filter, const QString &name);
bool WriteFilter(const TFilter &filter, const QString &name);
