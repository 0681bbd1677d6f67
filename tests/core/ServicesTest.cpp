#include "core/Services.h"

#include "support/ServiceDoubles.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(RegistryAndMediaServices, DefaultsDoTheLeast)
{
    TRegistryServices *oldRegistries = Services().SetRegistries(nullptr);
    TMediaServices *oldMedia = Services().SetMedia(nullptr);
    TRegistryServices &registries = Services().Registries();
    EXPECT_EQ(registries.RegistryTypeName(rtImage), "");
    EXPECT_EQ(registries.RegistryTypeFromName("Image"), rtNone);
    EXPECT_EQ(registries.PrimarySpace(), "");
    EXPECT_EQ(registries.SecondarySpace(), "");

    TMediaServices &media = Services().Media();
    QLabel label;
    EXPECT_FALSE(media.LoadImageFile(&label, "/tmp/x.png"));
    int kB = 0, height = 450, width = 600;
    EXPECT_FALSE(media.CompressPicture("/tmp/a.bmp", "/tmp/a.jpg", kB, height, width));
    EXPECT_EQ(height, 450);
    EXPECT_FALSE(media.ConvertImageFormat("/tmp/a.bmp", "/tmp/a.jpg"));
    QString address = "https://www.youtube.com/watch?v=abc&t=1";
    EXPECT_FALSE(media.NormalizeYouTubeURL(address));
    EXPECT_EQ(address, "https://www.youtube.com/watch?v=abc&t=1");
    media.EnsureDefaultStyleSheet();
    EXPECT_TRUE(media.BrowserData().userAgent.isEmpty());
    EXPECT_FALSE(Services().Collection().Recovering());

    Services().SetRegistries(oldRegistries);
    Services().SetMedia(oldMedia);
}

TEST(RegistryAndMediaServices, InstalledImplementationsAreReachedAndRestored)
{
    TRegistryServices *before = &Services().Registries();
    {
        TServiceDoubles doubles;
        doubles.Registries.Primary = "/c/coll";
        EXPECT_EQ(Services().Registries().PrimarySpace(), "/c/coll");
        EXPECT_EQ(Services().Registries().RegistryTypeName(rtReference), "Reference");
        EXPECT_EQ(Services().Registries().RegistryTypeFromName("concept"), rtConcept);

        doubles.Media.NormalizedAddress = "https://www.youtube.com/watch?v=abc";
        QString address = "https://www.youtube.com/watch?v=abc&t=1";
        EXPECT_TRUE(Services().Media().NormalizeYouTubeURL(address));
        EXPECT_EQ(address, "https://www.youtube.com/watch?v=abc");
        Services().Media().EnsureDefaultStyleSheet();
        EXPECT_EQ(doubles.Media.StyleSheetChecks, 1);
        ASSERT_EQ(doubles.Media.Calls.size(), 1);
        EXPECT_EQ(doubles.Media.Calls[0].name, "NormalizeYouTubeURL");

        doubles.Collection.IsRecovering = true;
        EXPECT_TRUE(Services().Collection().Recovering());
    }
    EXPECT_EQ(&Services().Registries(), before);
}

TEST(RegistryTypes, CodesFollowTheStoredOrder)
{
    EXPECT_EQ(int(rtNone), 0);
    EXPECT_EQ(int(rtImage), 4);
    EXPECT_EQ(int(rtTemplate), 10);
    EXPECT_EQ(int(rtComment), 14);
    EXPECT_EQ(int(rtOLE), 15);
    EXPECT_EQ(int(rtReference), 19);
    EXPECT_EQ(sizeof(TRegistryType), 1u);
}

} // namespace
