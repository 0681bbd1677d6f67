#include "database/learning/DueRecords.h"

#include "database/elements/ItemInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Element n's record: an item when n is a multiple of 3, last repeated on day
// n % 100, with an interval of n days.
TItemInfo recordOf(int n)
{
    TItemInfo r;
    r.EType = n % 3 == 0 ? etItem : etTopic;
    r.EStatus = n % 7 == 0 ? esDismissed : esMemorized;
    r.LastRepetition = int16_t(n % 100);
    r.Interval = uint16_t(n);
    return r;
}

// Short stretches share a long pass out among threads; one long stretch reads
// it whole. Either way each due element gets its own record, and those past
// the records (or past the end of a file shorter than said) stay unread.
TEST(DueRecords, EveryDueElementGetsItsOwnRecordWhateverTheStretches)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ElementInfo.dat");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int n = 1; n <= 1000; ++n)
            f.write(recordOf(n).Write());
    }
    TTypedFile file(ItemInfoRecordSize);
    file.Open(path);
    std::vector<int32_t> due = {1, 2, 5, 17, 18};
    for (int n = 40; n <= 990; n += 7)
        due.push_back(n);
    for (int n : {999, 1000, 1001, 1005, 1500})
        due.push_back(n);
    for (const int stretch : {1, 8, 100, 16384}) {
        // The file holds 1000 records of the 1010 said.
        const std::vector<TDueRecord> found = ReadDueRecords(file, 1010, due, stretch);
        ASSERT_EQ(found.size(), due.size());
        for (size_t k = 0; k < due.size(); ++k) {
            const int n = due[k];
            SCOPED_TRACE(testing::Message() << "stretch " << stretch << ", element " << n);
            ASSERT_EQ(found[k].Read, n <= 1000);
            if (n > 1000)
                continue;
            const TItemInfo r = recordOf(n);
            EXPECT_EQ(found[k].EType, r.EType);
            EXPECT_EQ(found[k].EStatus, r.EStatus);
            EXPECT_EQ(found[k].LastRepetition, r.LastRepetition);
            EXPECT_EQ(found[k].Interval, r.Interval);
        }
    }
    EXPECT_TRUE(ReadDueRecords(file, 1000, {}, 8).empty());
}

} // namespace
