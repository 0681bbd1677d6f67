#pragma once
// Numbers of one collection mapped to those of another (an import's source
// element numbers to the elements made for them). Held sparsely: a map of a
// few entries costs a few entries, whatever numbers the input names.
#include <QHash>

class TNumberMap {
public:
    // 0 for a number that is not mapped.
    int Get(int from) const { return FMap.value(from, 0); }
    // Numbers below 1 name nothing and are not kept.
    void Set(int from, int to)
    {
        if (from < 1)
            return;
        FMap.insert(from, to);
        if (from > FLast)
            FLast = from;
    }
    // The largest number mapped (0 for an empty map): the numbers up to it
    // are the map's range, those of them not set map to 0.
    int Last() const { return FLast; }
    bool InRange(int from) const { return from >= 1 && from <= FLast; }
    // The entries held.
    qsizetype Count() const { return FMap.size(); }

private:
    QHash<int, int> FMap;
    int FLast = 0;
};
