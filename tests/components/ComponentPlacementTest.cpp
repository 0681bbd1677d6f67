// Component rectangles in the element window's component area, and placing
// new components: cascading, squeezing and tiling.
#include "components/ComponentData.h"
#include "platform/ByteOrder.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct TRect {
    int X, Y, W, H;
    bool operator==(const TRect &) const = default;
};

std::ostream &operator<<(std::ostream &os, const TRect &r)
{
    return os << '(' << r.X << ", " << r.Y << ", " << r.W << ", " << r.H << ')';
}

class ComponentPlacement : public ::testing::Test {
protected:
    ComponentPlacement()
    {
        Window.AreaSize = QSize(1000, 500);
        Data.ParentElWind = &Window;
    }
    TRect Cors(int n)
    {
        TRect r{};
        Data.GetCors(n, r.X, r.Y, r.W, r.H);
        return r;
    }
    // The rectangle as the record stores it.
    TRect Stored(int n)
    {
        const char *p = Data.GetPointer(n);
        return {GetLE<int16_t>(p), GetLE<int16_t>(p + 2), GetLE<int16_t>(p + 4), GetLE<int16_t>(p + 6)};
    }
    int Add(TComponentType type, TRect r)
    {
        const int n = Data.DComponentNo() + 1;
        EXPECT_TRUE(Data.CreateNewComponent(n, type));
        Data.SetCors(n, r.X, r.Y, r.W, r.H);
        return n;
    }
    TMessageRecorder Messages;
    TRecordingElementWindow Window;
    TComponentData Data{nullptr};
};

TEST_F(ComponentPlacement, ScaledRectanglesAreTenThousandthsOfTheArea)
{
    ASSERT_TRUE(Data.CreateNewComponent(1, ctText));
    Data.SetModified(false);
    EXPECT_TRUE(Data.SetCors(1, 100, 50, 500, 250));
    EXPECT_EQ(Stored(1), (TRect{1000, 1000, 5000, 5000}));
    EXPECT_EQ(Cors(1), (TRect{100, 50, 500, 250}));
    EXPECT_EQ(Data.GetX(1), 100);
    EXPECT_EQ(Data.GetH(1), 250);
    EXPECT_TRUE(Data.Modified());
    // Only X changes: false, and the data are marked all the same.
    Data.SetModified(false);
    EXPECT_FALSE(Data.SetCors(1, 101, 50, 500, 250));
    EXPECT_EQ(Stored(1).X, 1010);
    EXPECT_TRUE(Data.Modified());
    Data.SetModified(false);
    EXPECT_FALSE(Data.SetCors(1, 101, 50, 500, 250));
    EXPECT_FALSE(Data.Modified());
    // Beyond the stored range either way.
    EXPECT_TRUE(Data.SetCors(1, -5000, 2000, 3001, 10));
    EXPECT_EQ(Stored(1), (TRect{-30000, 30000, 30000, 200}));
    // Pixels come back rounded, halves to the even neighbour: 0.5 and 1.5 px.
    Data.ElementParameters.SetScaleable(false);
    Data.SetCors(1, 5, 10, 15, 30);
    Data.ElementParameters.SetScaleable(true);
    EXPECT_EQ(Cors(1), (TRect{0, 0, 2, 2}));
    EXPECT_TRUE(Messages.Texts.isEmpty());
}

TEST_F(ComponentPlacement, UnscaledRectanglesArePixelsAndAWindowlessAreaIsReported)
{
    ASSERT_TRUE(Data.CreateNewComponent(1, ctImage));
    Data.ElementParameters.SetScaleable(false);
    EXPECT_TRUE(Data.SetCors(1, 10, 20, 30, 40));
    EXPECT_EQ(Stored(1), (TRect{10, 20, 30, 40}));
    EXPECT_EQ(Cors(1), (TRect{10, 20, 30, 40}));
    // The single values need the data's own window.
    Data.ParentElWind = nullptr;
    EXPECT_EQ(Data.GetX(1), 0);
    EXPECT_EQ(Data.GetW(1), 0);
    // Scaled values cannot be stored in an area without a size.
    Data.ElementParameters.SetScaleable(true);
    Data.ParentElWind = &Window;
    Window.AreaSize = QSize();
    EXPECT_FALSE(Data.SetCors(1, 1, 2, 3, 4));
    EXPECT_EQ(Messages.Last().section(u'\r', 0, 0), QStringLiteral("Error storing component coordinates"));
    EXPECT_EQ(Stored(1), (TRect{10, 20, 30, 40}));
}

TEST_F(ComponentPlacement, NewComponentsArePlacedByWhatTheDataHold)
{
    // Empty data: nearly the whole area.
    EXPECT_TRUE(Data.AddComponentExt(ctImage, 0.5, ctAsIs));
    EXPECT_EQ(Cors(1), (TRect{12, 8, 960, 480}));
    // Two components and no text: the fraction of the area, moved in.
    ASSERT_TRUE(Data.CreateNewComponent(2, ctSound));
    EXPECT_TRUE(Data.AddComponentExt(ctText, 0.5, ctAsIs));
    EXPECT_EQ(Cors(3), (TRect{107, 57, 500, 250}));
    // Another image starts on the images' area cut to the fraction, cascaded
    // by their number.
    Data.SetCors(1, 100, 100, 800, 400);
    EXPECT_TRUE(Data.AddComponentExt(ctImage, 0.5, ctCascade));
    EXPECT_EQ(Cors(4), (TRect{125, 115, 500, 250}));
    Data.CascadeComponent(4, 2);
    EXPECT_EQ(Cors(4), (TRect{175, 145, 500, 250}));
}

TEST_F(ComponentPlacement, SqueezingMakesRoomForTheNewComponent)
{
    Add(ctText, {0, 0, 1000, 500});
    EXPECT_TRUE(Data.AddComponentExt(ctImage, 0.4, ctSqueezeR));
    EXPECT_EQ(Cors(1), (TRect{0, 0, 600, 500}));
    EXPECT_EQ(Cors(2), (TRect{625, 25, 350, 450}));
    EXPECT_TRUE(Data.AddComponentExt(ctSound, 0.4, ctSqueezeB));
    EXPECT_EQ(Cors(1), (TRect{0, 0, 600, 300}));
    EXPECT_EQ(Cors(3), (TRect{25, 325, 950, 125}));
}

TEST_F(ComponentPlacement, TilingFillsAGridRowByRow)
{
    Data.ElementParameters.SetScaleable(false);
    const TRect given[] = {{0, 0, 10, 10}, {50, 50, 20, 20}, {100, 0, 5, 5}, {20, 200, 30, 30}, {290, 290, 10, 10}};
    for (const TRect &r : given)
        Add(ctImage, r);
    Add(ctText, {400, 400, 10, 10});
    int X0 = 0, Y0 = 0, W0 = 0, H0 = 0;
    EXPECT_EQ(Data.GetComponentTypeArea({ctImage}, X0, Y0, W0, H0), 5);
    EXPECT_EQ((TRect{X0, Y0, W0, H0}), (TRect{0, 0, 300, 300}));
    // Two columns and three rows of 150 x 100 pixels.
    EXPECT_EQ(Data.TileTypeComponents(ctImage, false), 5);
    const TRect tiled[] = {{0, 0, 149, 99}, {150, 0, 149, 99}, {0, 100, 149, 99}, {150, 100, 149, 99}, {0, 200, 149, 99}};
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(Cors(n), tiled[n - 1]) << n;
    EXPECT_EQ(Cors(6), (TRect{400, 400, 10, 10}));
    // Marked components only; the proposed grid stands when the tile dialog
    // is accepted as it opens, and a cancelled dialog tiles nothing.
    Messages.Answer("Button2");
    EXPECT_EQ(Data.TileComponents({false, false, false, false, true, true}, true), 0);
    EXPECT_EQ(Cors(5), (TRect{0, 200, 149, 99}));
    Messages.Answer("OK");
    EXPECT_EQ(Data.TileComponents({false, false, false, false, true, true}, true), 2);
    EXPECT_EQ(Cors(5), (TRect{0, 200, 409, 104}));
    EXPECT_EQ(Cors(6), (TRect{0, 305, 409, 104}));
    // No component of a type: no area.
    EXPECT_EQ(Data.GetComponentTypeArea({ctVideo, ctOLE}, X0, Y0, W0, H0), 0);
    EXPECT_EQ((TRect{X0, Y0, W0, H0}), (TRect{0, 0, 0, 0}));
}

} // namespace
