// The collection reads the memory model's files when it opens and writes them
// when it closes; a second collection object opened beside it leaves the model
// alone.
#include "database/CollectionFixture.h"
#include "memory/MemoryFiles.h"
#include "memory/model/MemoryMatrices.h"
#include "platform/ByteOrder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// MemoryModel() gives access to one model that outlives the test, so it is reset before and after;
// otherwise counts would leak into other tests.
class CollectionMemoryModel : public CollectionFixture {
protected:
    CollectionMemoryModel() { Model.Reset(); }
    ~CollectionMemoryModel() override { Model.Reset(); }
    TMemoryModel &Model = MemoryModel();
};

// 37044 bytes are 9261 counts of 4 bytes each, and MatrixIndex times 4 is the offset of one count.
// The reset before reopening ensures that the 7 can come only from the file.
TEST_F(CollectionMemoryModel, IsReadAtOpenAndWrittenAtClose)
{
    ASSERT_TRUE(CreateCollection());
    Model.RecallCount(3, 4, 5) = 7;
    Db->CloseDatabase();
    const QByteArray cases = FileBytes(CollectionFolder() + "/alg17/RecallCases.dat");
    ASSERT_EQ(cases.size(), 37044);
    EXPECT_EQ(GetLE<int32_t>(cases.constData() + 4 * MatrixIndex(3, 4, 5)), 7);

    Model.Reset();
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Model.RecallCount(3, 4, 5), 7);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Texts.join("\n").toStdString();
    CheckInvariants();
}

// The 7 is set in memory and not yet saved. Had the second collection loaded or reset the model,
// it would be lost; had it saved the model, its own folder would hold the file.
TEST_F(CollectionMemoryModel, AnotherCollectionObjectLeavesTheModelAlone)
{
    ASSERT_TRUE(CreateCollection());
    Model.RecallCount(3, 4, 5) = 7;
    {
        TDatabase other(false);
        other.DuringEntry = true;
        QString path = CollectionsFolder() + "/other.kno";
        ASSERT_TRUE(other.OpenDatabase(path, true));
        EXPECT_EQ(Model.RecallCount(3, 4, 5), 7);
        other.CloseDatabase();
    }
    EXPECT_FALSE(QFileInfo::exists(CollectionsFolder() + "/other/alg17/RecallCases.dat"));
    EXPECT_EQ(Model.RecallCount(3, 4, 5), 7);
    Db->CloseDatabase();
    const QByteArray cases = FileBytes(CollectionFolder() + "/alg17/RecallCases.dat");
    ASSERT_EQ(cases.size(), 37044);
    EXPECT_EQ(GetLE<int32_t>(cases.constData() + 4 * MatrixIndex(3, 4, 5)), 7);
}

} // namespace
