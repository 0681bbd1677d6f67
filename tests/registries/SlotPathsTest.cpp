/*
 * Checks the folder layout derived from slot numbers: the full path of a slot, the relative path
 * between two slots, and the level and folder counts for folder topics. The expected paths are
 * literal strings, so a change to the layout fails here.
 */
#include "registries/filespace/SlotPaths.h"

#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

namespace {

TEST(SlotPaths, FoldersOfSlots)
{
    TMessageRecorder messages;
    // Ten slots need no folder, then each level holds 30 times more: 10 + 300 + 9000 + 270000 +
    // 8100000 = 8379310, the last slot with folders.
    const std::vector<std::pair<int, QString>> cases = {
        {1, "1"},
        {7, "7"},
        {10, "10"},
        {11, "1/11"},
        {20, "1/20"},
        {21, "2/21"},
        {310, "30/310"},
        {311, "1/1/311"},
        {9310, "30/30/9310"},
        {9311, "1/1/1/9311"},
        {279311, "1/1/1/1/279311"},
        {8379310, "30/30/30/30/8379310"},
    };
    for (const auto &[slot, path] : cases)
        EXPECT_EQ(SlotToPath(slot), path) << slot;
    EXPECT_EQ(messages.Shown(), 0);
}

TEST(SlotPaths, RelativePathClimbsTheLevelsOfTheStartingSlot)
{
    // Slot 311 lies two folders deep in 1/1, hence two steps up before going down to 1/12.
    EXPECT_EQ(SlotToRelativePath(311, 12), "../../1/12");
    EXPECT_EQ(SlotToRelativePath(5, 12), "1/12");
    EXPECT_EQ(SlotToRelativePath(12, 7), "../7");
}

TEST(SlotPaths, SlotBeyondTheFileSpaceHasNoFolders)
{
    TMessageRecorder messages;
    EXPECT_EQ(SlotToPath(8379311), "8379311");
    ASSERT_EQ(messages.Shown(), 1);
    EXPECT_TRUE(messages.Last().contains("Error generating filespace levels for slot #8379311"));
}

} // namespace

namespace {

TEST(SlotPaths, FolderLevelsAndFoldersPerFolderForFolderTopics)
{
    EXPECT_EQ(SlotFolderLevels(1, 30), 1);
    EXPECT_EQ(SlotFolderLevels(30, 30), 1);
    EXPECT_EQ(SlotFolderLevels(31, 30), 2);
    EXPECT_EQ(SlotFolderLevels(900, 30), 2);
    EXPECT_EQ(SlotFolderLevels(901, 30), 3);
    EXPECT_EQ(SlotFoldersPerFolder(500, 1, 30), 0);
    // (1000 / 10)^(1/2) = 10, and 10 x 10 folders of 10 hold 1000.
    EXPECT_EQ(SlotFoldersPerFolder(1000, 3, 10), 10);
    // (1001 / 10)^(1/2) rounds to 10, which is one short.
    EXPECT_EQ(SlotFoldersPerFolder(1001, 3, 10), 11);
    // 50 / 30 is about 1.67, which has to go up to 2, as one folder of 30 cannot hold 50.
    EXPECT_EQ(SlotFoldersPerFolder(50, 2, 30), 2);
}

} // namespace
