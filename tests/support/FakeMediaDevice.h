#pragma once
// A media device that plays nothing: it opens any existing file (unless told
// to fail), keeps its mode and position as the commands set them, and ends a
// stretch of playing only when the test says so. TFakeMediaDevices installs
// the fake as the factory of every device while it lives and keeps a list of
// the devices made.
#include "platform/media/MediaDevice.h"

#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QStringList>

class TFakeMediaDevice : public TMediaDevice {
public:
    explicit TFakeMediaDevice(QObject *parent = nullptr) : TMediaDevice(parent) {}

    // Open fails with this text when it is not empty.
    QString FailWith;
    // The commands received, in order ("Open", "Close", "Play", ...).
    QStringList Calls;
    int64_t FileLength = 1000;

    bool Open() override
    {
        Calls << QStringLiteral("Open");
        FOpen = false;
        SetErrorText(QString());
        if (!FailWith.isEmpty() || !QFileInfo(FileName()).isFile()) {
            SetErrorText(FailWith.isEmpty() ? QStringLiteral("File not found: ") + FileName() : FailWith);
            return false;
        }
        FOpen = true;
        FMode = mpStopped;
        FPosition = 0;
        return true;
    }
    void Close() override
    {
        Calls << QStringLiteral("Close");
        FOpen = false;
        FMode = mpNotReady;
    }
    bool IsOpen() const override { return FOpen; }
    void Play() override
    {
        Calls << QStringLiteral("Play");
        if (!FOpen)
            return;
        if (FPosition >= FileLength)
            FPosition = 0;
        FMode = mpPlaying;
    }
    void Pause() override
    {
        Calls << QStringLiteral("Pause");
        if (FOpen)
            FMode = mpPaused;
    }
    void Stop() override
    {
        Calls << QStringLiteral("Stop");
        if (FMode == mpRecording) {
            FMode = FOpen ? mpStopped : mpNotReady;
            return;
        }
        if (!FOpen)
            return;
        const bool playing = FMode == mpPlaying;
        FMode = mpStopped;
        FPosition = 0;
        if (playing)
            emit Notify(nvAborted);
    }
    TMPModes Mode() const override { return FMode; }
    int64_t Position() const override { return FPosition; }
    void SetPosition(int64_t ms) override { FPosition = ms; }
    int64_t Length() const override { return FOpen ? FileLength : 0; }

    // Recording "starts" unless FailWith is set (then false with that text).
    QString RecordedTo;
    bool StartRecording(const QString &file) override
    {
        Calls << QStringLiteral("Record");
        if (!FailWith.isEmpty()) {
            SetErrorText(FailWith);
            return false;
        }
        RecordedTo = file;
        FMode = mpRecording;
        return true;
    }

    // The file played to its end.
    void FinishPlaying()
    {
        FPosition = FileLength;
        FMode = mpStopped;
        emit Notify(nvSuccessful);
    }

private:
    bool FOpen = false;
    TMPModes FMode = mpNotReady;
    int64_t FPosition = 0;
};

class TFakeMediaDevices {
public:
    TFakeMediaDevices()
    {
        FPrevious = SetMediaDeviceFactory([this](QObject *parent) {
            auto *device = new TFakeMediaDevice(parent);
            Made << device;
            return device;
        });
    }
    ~TFakeMediaDevices() { SetMediaDeviceFactory(std::move(FPrevious)); }
    TFakeMediaDevices(const TFakeMediaDevices &) = delete;
    TFakeMediaDevices &operator=(const TFakeMediaDevices &) = delete;

    // Every device made so far (null once it was freed).
    QList<QPointer<TFakeMediaDevice>> Made;

private:
    TMediaDeviceFactory FPrevious;
};

// Tells the devices whether the machine has a sound output while it lives
// (the machine's own answer comes back after it).
class TSoundOutputAnswer {
public:
    explicit TSoundOutputAnswer(bool present)
    {
        FPrevious = SetSoundOutputSource([present] { return present; });
    }
    ~TSoundOutputAnswer() { SetSoundOutputSource(std::move(FPrevious)); }
    TSoundOutputAnswer(const TSoundOutputAnswer &) = delete;
    TSoundOutputAnswer &operator=(const TSoundOutputAnswer &) = delete;

private:
    TSoundOutputSource FPrevious;
};

// A wave of a square tone of about 440 Hz, ms milliseconds long (8000
// samples a second, one channel of 8 bits).
inline QByteArray ToneWave(int ms)
{
    const int samples = ms * 8;
    QByteArray wave = WaveHeader(uint32_t(samples), 8000, 1, 8);
    for (int i = 0; i < samples; ++i)
        wave.append(char((i / 9) % 2 != 0 ? 160 : 96));
    return wave;
}
