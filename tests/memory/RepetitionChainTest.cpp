// Reading an element's chain back from the history file: oldest first, and the
// walk ends at a foreign record, a record number outside the file or a loop.
#include "memory/RepetitionHistory.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TRepHistRecord record(int element, int next, int day)
{
    TRepHistRecord r;
    r.ElNo = element;
    r.Next = next;
    r.RepDate = 40000 + day;
    return r;
}

QList<int> days(const TRepHistory &chain)
{
    QList<int> list;
    for (const TRepHistRecord &r : chain)
        list << int(r.RepDate) - 40000;
    return list;
}

} // namespace

TEST(RepetitionChain, IsReadOldestFirstAndStopsWhereItBreaks)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("RepetitionHistory.dat");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 1: element 5 first; 2: element 6; 3: element 5 after 1; 4: element 5
    // pointing at element 6's record; 5: element 7 looping on itself;
    // 6: element 8 pointing past the end.
    for (const TRepHistRecord &r : {record(5, 0, 1), record(6, 0, 2), record(5, 1, 3), record(5, 2, 4),
                                    record(7, 5, 5), record(8, 99, 6)})
        f.write(r.Write());
    f.close();
    struct Case {
        int element, pointer;
        QList<int> days;
    } cases[] = {
        {5, 3, {1, 3}},
        {5, 4, {4}},
        {7, 5, {5}},
        {8, 6, {6}},
        {5, 0, {}},
        {5, 40, {}},
        {6, 3, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(days(ReadRepetitionChain(file, c.element, c.pointer)), c.days) << c.element << " " << c.pointer;
    EXPECT_TRUE(ReadRepetitionChain(dir.filePath("missing.dat"), 5, 3).isEmpty());
}
