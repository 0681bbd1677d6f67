// The media devices: the factory, the fake of the tests, and what the real
// device does with a file it can play, one it cannot, no file, and no sound
// output.
#include "platform/media/MediaDevice.h"
#include "support/FakeMediaDevice.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Plays the open device and runs the pending work until it tells how the
// playing ended (at most twenty seconds); the notices it gave.
QList<TMPNotifyValues> PlayToTheEnd(TMediaDevice &device)
{
    QList<TMPNotifyValues> notices;
    const auto heard = QObject::connect(&device, &TMediaDevice::Notify, [&](TMPNotifyValues v) { notices << v; });
    device.Play();
    (void)QTest::qWaitFor([&] { return !notices.isEmpty(); }, 20000);
    QObject::disconnect(heard);
    return notices;
}

// Open waits for the file to load: a wave is open with its length known and
// plays to its end; a file the player cannot decode, and a sound on a machine
// without a sound output, fail at once with the reason (a video display
// changes nothing for a wave, which has no pictures).
TEST(MediaDevice, TheRealDeviceOpensWhatItCanPlayAndSaysWhyNot)
{
    QTemporaryDir dir;
    const int ms = 250;
    const QString wave = WriteFile(dir, "tone.wav", ToneWave(ms));
    QByteArray noise = "RIFF";
    for (int i = 0; i < 400; ++i)
        noise.append(char(i * 37));
    const QString garbage = WriteFile(dir, "noise.wav", noise);
    struct Case {
        const char *Name;
        QString File;
        bool Output, Display, Opens, NoOutput;
    };
    const Case cases[] = {
        {"a wave", wave, true, false, true, false},
        {"a wave on a display", wave, true, true, true, false},
        {"a file the player cannot decode", garbage, true, false, false, false},
        {"a wave without a sound output", wave, false, false, false, true},
        {"a wave on a display without a sound output", wave, false, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TSoundOutputAnswer output(c.Output);
        QWidget display;
        QObject owner;
        TMediaDevice *device = NewMediaDevice(&owner);
        ASSERT_NE(dynamic_cast<TQtMediaDevice *>(device), nullptr);
        if (c.Display)
            device->SetDisplay(&display);
        device->SetFileName(c.File);
        EXPECT_EQ(device->Open(), c.Opens);
        EXPECT_EQ(device->IsOpen(), c.Opens);
        EXPECT_EQ(device->NoSoundOutput(), c.NoOutput);
        if (!c.Opens) {
            EXPECT_FALSE(device->ErrorText().isEmpty());
            if (c.NoOutput) {
                EXPECT_EQ(device->ErrorText(), "No sound output device");
            }
            EXPECT_EQ(device->Mode(), mpNotReady);
            continue;
        }
        EXPECT_TRUE(device->ErrorText().isEmpty()) << device->ErrorText().toStdString();
        EXPECT_NEAR(device->Length(), ms, 1);
        EXPECT_EQ(device->Mode(), mpStopped);
        EXPECT_EQ(PlayToTheEnd(*device), QList<TMPNotifyValues>{nvSuccessful});
        device->Close();
    }
}

// With the machine's own answer: a small wave plays to its end where the
// machine has a sound output; where it has none, opening it says so.
TEST(MediaDevice, AWavePlaysToItsEndWhereTheMachineHasASoundOutput)
{
    QTemporaryDir dir;
    QObject owner;
    TMediaDevice *device = NewMediaDevice(&owner);
    device->SetFileName(WriteFile(dir, "tone.wav", ToneWave(200)));
    if (!HasSoundOutput()) {
        EXPECT_FALSE(device->Open());
        EXPECT_TRUE(device->NoSoundOutput());
        EXPECT_EQ(device->ErrorText(), "No sound output device");
        return;
    }
    ASSERT_TRUE(device->Open()) << device->ErrorText().toStdString();
    EXPECT_EQ(PlayToTheEnd(*device), QList<TMPNotifyValues>{nvSuccessful});
    EXPECT_FALSE(device->NoSoundOutput());
}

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
