/*
 * Checks the process-wide holder behind Services(), whose implementations can be exchanged at run
 * time. With none installed, registries and collection give neutral answers, while media and
 * exchange end the program. TServiceDoubles installs its own implementations for as long as it
 * lives and then gives the former ones back. The last test pins the numeric codes of the registry
 * types.
 */
#include "core/Services.h"

#include "support/ServiceDoubles.h"

#include <gtest/gtest.h>

namespace {

TEST(RegistryAndMediaServices, WithoutACollectionNoRegistryIsFound)
{
    // The setter hands back what it replaces. That pointer must go back at the end, because later
    // tests in this process share the holder.
    TRegistryServices *oldRegistries = Services().SetRegistries(nullptr);
    TRegistryServices &registries = Services().Registries();
    EXPECT_EQ(registries.RegistryTypeName(rtImage), "");
    EXPECT_EQ(registries.RegistryTypeFromName("Image"), rtNone);
    EXPECT_EQ(registries.PrimarySpace(), "");
    EXPECT_EQ(registries.SecondarySpace(), "");
    EXPECT_EQ(registries.FileFromPosition(rtImage, 1), "");
    EXPECT_FALSE(Services().Collection().Recovering());
    Services().SetRegistries(oldRegistries);
}

// The media helpers are installed at start-up: a use before that is a fault
// of the program, which stops with the helpers' name rather than doing
// nothing.
TEST(RegistryAndMediaServices, MediaUsedBeforeTheyAreInstalledStopTheProgram)
{
    // The threadsafe style starts the test binary afresh for the child. The statement runs in that
    // child, so clearing the services there leaves the parent's untouched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Services().SetMedia(nullptr);
            QString address = "https://www.youtube.com/watch?v=abc&t=1";
            Services().Media().NormalizeYouTubeURL(address);
        },
        "media services are used before they were installed");
    EXPECT_DEATH(
        {
            Services().SetExchange(nullptr);
            Services().Exchange().ImportRunning();
        },
        "import and export services are used before they were installed");
}

TEST(RegistryAndMediaServices, InstalledImplementationsAreReachedAndRestored)
{
    TRegistryServices *before = &Services().Registries();
    {
        // The inner scope ends the doubles' life before the last check compares addresses.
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
    // A type inserted in the middle would shift the later codes and fail here.
    EXPECT_EQ(int(rtNone), 0);
    EXPECT_EQ(int(rtImage), 4);
    EXPECT_EQ(int(rtTemplate), 10);
    EXPECT_EQ(int(rtComment), 14);
    EXPECT_EQ(int(rtOLE), 15);
    EXPECT_EQ(int(rtReference), 19);
    EXPECT_EQ(sizeof(TRegistryType), 1u);
}

} // namespace
