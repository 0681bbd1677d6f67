// What the core reaches of the open collection through Services(): the
// settings file that keeps window placements, and the calendar of the
// interval and date dialogs.
#include "database/CollectionFixture.h"

#include "core/files/FileKinds.h"
#include "core/dialogs/IntervalDialog.h"
#include "core/WindowPlacement.h"
#include "platform/IniFile.h"
#include "platform/widgets/ScreenPlacement.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

class CollectionContext : public CollectionFixture {
protected:
    CollectionContext()
    {
        FOldWidth = std::exchange(WorkAreaWidth, 1000);
        FOldHeight = std::exchange(WorkAreaHeight, 700);
        // A window manager's frame: a title bar and thin borders.
        SetWindowFrameForTesting(QMargins(4, 30, 4, 4));
    }
    ~CollectionContext() override
    {
        WorkAreaWidth = FOldWidth;
        WorkAreaHeight = FOldHeight;
        SetWindowFrameForTesting(QMargins());
    }
    static std::unique_ptr<QWidget> Window(const QRect &geometry)
    {
        auto w = std::make_unique<QWidget>();
        w->setGeometry(geometry);
        w->show();
        return w;
    }
    // A window's place: its client rectangle.
    static QRect Bounds(const QWidget &w) { return w.geometry(); }

private:
    int FOldWidth = 0, FOldHeight = 0;
};

TEST_F(CollectionContext, WindowPlacementsLiveInTheCollectionSettings)
{
    TCollectionContext &core = Services().Collection();
    EXPECT_EQ(core.INIFile(), nullptr);
    ASSERT_TRUE(CreateCollection());
    EXPECT_EQ(core.INIFile(), Db->INIFile.get());

    // An entry outside the work area is clamped into it, title bar included.
    Db->INIFile->WriteString("Window", "Contents", "[-300,20,100,50,0]");
    auto contents = Window(QRect(500, 500, 400, 300));
    RestoreWindowPlacement(contents.get(), "Contents");
    EXPECT_EQ(Bounds(*contents), QRect(4, 30, 200, 130));

    auto data = Window(QRect(30, 40, 300, 200));
    SaveWindowPlacement(data.get(), "Element data");
    EXPECT_EQ(Db->INIFile->ReadString("Window", "Element data", ""), "[30,40,300,200,0]");
    Db->CloseDatabase();
    EXPECT_EQ(core.INIFile(), nullptr);

    // Closed: nothing is saved; the next open restores what the close wrote.
    data->setGeometry(60, 70, 300, 200);
    SaveWindowPlacement(data.get(), "Element data");
    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(Db->INIFile->ReadString("Window", "Element data", ""), "[30,40,300,200,0]");
    RestoreWindowPlacement(data.get(), "Element data");
    EXPECT_EQ(Bounds(*data), QRect(30, 40, 300, 200));
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants();
}

// The dialogs count days by the open collection's calendar, midnight shift
// included, and by the plain calendar while none is open.
TEST_F(CollectionContext, DialogsCountDaysByTheCollectionCalendar)
{
    // A collection begun on 1 March, with something memorized so that its
    // first day stays.
    ASSERT_TRUE(CreateCollection());
    Db->DataRecord.MemorizedCount = 1;
    Db->DataRecord.TopicBurden = TReal48::FromDouble(0.5);
    Db->CloseDatabase();
    Db->SetMidnightShift(3);
    SetClock(2021, 3, 2, 2); // before the shifted midnight: still 1 March
    ASSERT_TRUE(Open(CollectionFile()));
    TCollectionContext &core = Services().Collection();
    EXPECT_EQ(core.Today(), 1);
    EXPECT_EQ(core.Today(), Db->Today());
    EXPECT_EQ(IntervalToDate(0), EncodeDate(2021, 3, 1));
    EXPECT_EQ(IntervalToDate(5), EncodeDate(2021, 3, 6));
    EXPECT_EQ(DateToInterval(EncodeDate(2021, 3, 11)), 10);
    EXPECT_EQ(core.DayNoToDate(3), Db->DayNoToDate(3));
    EXPECT_EQ(core.DateToDayNo(EncodeDate(2021, 3, 4) + 0.5), 4);
    CheckInvariants();

    Db->CloseDatabase();
    EXPECT_EQ(IntervalToDate(0), EncodeDate(2021, 3, 2));
    EXPECT_EQ(DateToInterval(EncodeDate(2021, 3, 5)), 3);
    CheckInvariants();
}

TEST_F(CollectionContext, RememberedFoldersAreKeptWithTheCollectionSettings)
{
    TCollectionContext &core = Services().Collection();
    EXPECT_TRUE(core.GetSubsetPath().isEmpty());
    ASSERT_TRUE(CreateCollection());
    const QString pictures = CollectionsFolder() + "/pictures";
    const QString texts = CollectionsFolder() + "/texts";
    SetFileTypeFolder(rtImage, pictures);
    SetFileTypeFolder(rtText, texts);
    SetFileTypeFolder(rtFont, texts); // fonts keep no folder
    EXPECT_EQ(Db->ImagePath, pictures);
    EXPECT_EQ(Db->TextPath, texts);
    EXPECT_EQ(core.GetSubsetPath(), Db->DatabasePath() + "/subsets");
    Db->CloseDatabase();
    {
        TIniFile ini(CollectionFolder() + "/collection.ini");
        EXPECT_EQ(ini.ReadString("Path", "Image", ""), pictures);
        EXPECT_EQ(ini.ReadString("Path", "Text", ""), texts);
        ini.WriteString("Path", "Image", pictures + "/more/");
    }

    ASSERT_TRUE(Open(CollectionFile()));
    EXPECT_EQ(FileTypeFolder(rtImage), pictures + "/more");
    EXPECT_EQ(FileTypeFolder(rtText), texts);
    EXPECT_EQ(FileTypeFolder(rtSound), Db->DatabasePath()); // nothing remembered
    EXPECT_EQ(core.RememberedFolder("NoSuchPath"), QString());
}

} // namespace
