// The media devices: the factory, the fake of the tests, and what the real
// device does without a file.
#include "platform/media/MediaDevice.h"
#include "support/FakeMediaDevice.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(MediaDevice, TheRealDeviceNeedsAnExistingFile)
{
    QObject owner;
    TMediaDevice *device = NewMediaDevice(&owner);
    ASSERT_NE(dynamic_cast<TQtMediaDevice *>(device), nullptr);
    device->SetFileName("/nonexistent/sound.wav");
    EXPECT_FALSE(device->Open());
    EXPECT_EQ(device->ErrorText(), "File not found: /nonexistent/sound.wav");
    EXPECT_FALSE(device->IsOpen());
    EXPECT_EQ(device->Mode(), mpNotReady);
    device->Play(); // nothing happens without a file
    device->Close();
}

TEST(MediaDevice, TestsMakeFakesAndFilesAreComparedByPath)
{
    QTemporaryDir dir;
    QFile(dir.filePath("a.wav")).open(QIODevice::WriteOnly);
    QObject owner;
    {
        TFakeMediaDevices fakes;
        auto *a = NewMediaDevice(&owner);
        auto *b = NewMediaDevice(&owner);
        ASSERT_EQ(fakes.Made.size(), 2);
        a->SetFileName(dir.filePath("a.wav"));
        b->SetFileName(dir.path() + "/./a.wav");
        EXPECT_TRUE(SameMediaFile(*a, *b));
        b->SetFileName(dir.filePath("b.wav"));
        EXPECT_FALSE(SameMediaFile(*a, *b));
        b->SetFileName(QString());
        EXPECT_FALSE(SameMediaFile(*a, *b));
        EXPECT_TRUE(a->Open());
        a->Play();
        EXPECT_EQ(a->Mode(), mpPlaying);
    }
    EXPECT_NE(dynamic_cast<TQtMediaDevice *>(NewMediaDevice(&owner)), nullptr);
}

} // namespace
