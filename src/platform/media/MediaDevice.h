#pragma once
// The program's media players. Each player is one device: it is given a file,
// opened on it, played, paused, stopped and closed, and it tells its owner
// when playing ends (successfully at the end of the file, or by a failure or
// an interruption). Every device is made by one factory, which tests replace
// with a fake (there is no audio output where tests run).
//
// Positions and lengths are in the device's time format: milliseconds, or
// frames of a video (converted with its frame rate). Play plays from the
// position to the end position (the length unless set).
#include <QObject>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;
class QWidget;

enum TMPTimeFormat : uint8_t { tfMilliseconds, tfFrames };

// The state of a device.
enum TMPModes : uint8_t { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

// How a stretch of playing ended.
enum TMPNotifyValues : uint8_t { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

class TMediaDevice : public QObject {
    Q_OBJECT
public:
    explicit TMediaDevice(QObject *parent = nullptr) : QObject(parent) {}

    // The file to play; a change takes effect at the next Open.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &file) { FFileName = file; }
    // The reason the last Open failed, or of the last failure while playing.
    QString ErrorText() const { return FErrorText; }
    // True when the last Open failed because the machine has no sound output:
    // the machine's fault, the same for every file, not the file's.
    bool NoSoundOutput() const { return FNoSoundOutput; }

    // Opens the device on its file, ready to play with its length known;
    // false (with ErrorText) when the file is missing, cannot be played, or
    // holds only sound on a machine without a sound output. Opening an open
    // device opens it again.
    virtual bool Open() = 0;
    // Releases the file; playing stops without a notice.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Plays from the current position (from the start again after the end).
    virtual void Play() = 0;
    virtual void Pause() = 0;
    // Stops and goes back to the start.
    virtual void Stop() = 0;
    virtual TMPModes Mode() const = 0;
    virtual int64_t Position() const = 0;
    virtual void SetPosition(int64_t ms) = 0;
    // 0 until the device knows it.
    virtual int64_t Length() const = 0;

    // Where playing starts and ends (an end of 0 is the length).
    virtual int64_t StartPos() const { return FStartPos; }
    virtual void SetStartPos(int64_t position) { FStartPos = position; }
    virtual int64_t EndPos() const { return FEndPos > 0 ? FEndPos : Length(); }
    virtual void SetEndPos(int64_t position) { FEndPos = position; }
    TMPTimeFormat TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(TMPTimeFormat format) { FTimeFormat = format; }
    // The widget that shows a video (none for sound), and the picture's
    // rectangle in it (empty: the widget's whole area).
    virtual void SetDisplay(QWidget *display) { FDisplay = display; }
    QWidget *Display() const { return FDisplay; }
    virtual void SetDisplayRect(const QRect &rect);
    // The video's own size (empty for sound or while unknown).
    virtual QSize VideoSize() const { return {}; }
    // Records from the default input into the file until Stop (mpRecording
    // meanwhile); false with ErrorText when recording cannot start.
    virtual bool StartRecording(const QString &file) { return false; }

signals:
    // A stretch of playing ended: nvSuccessful at the end of the file,
    // nvFailure when the file could not be played, nvAborted when Stop ended it.
    void Notify(TMPNotifyValues value);

protected:
    void SetErrorText(const QString &text) { FErrorText = text; }
    void SetNoSoundOutput(bool none) { FNoSoundOutput = none; }

private:
    QString FFileName;
    QString FErrorText;
    bool FNoSoundOutput = false;
    int64_t FStartPos = 0;
    int64_t FEndPos = 0;
    TMPTimeFormat FTimeFormat = tfMilliseconds;
    QWidget *FDisplay = nullptr;
    QRect FDisplayRect;
};

// A device over QtMultimedia: sound through the default audio output.
class TQtMediaDevice : public TMediaDevice {
    Q_OBJECT
public:
    // How long Open waits for the player to load its file.
    static constexpr int LoadTimeoutMs = 10000;

    explicit TQtMediaDevice(QObject *parent = nullptr);
    ~TQtMediaDevice() override;

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return FPlayer != nullptr; }
    void Play() override;
    void Pause() override;
    void Stop() override;
    TMPModes Mode() const override;
    int64_t Position() const override;
    void SetPosition(int64_t ms) override;
    int64_t Length() const override;
    void SetDisplay(QWidget *display) override;
    QSize VideoSize() const override;
    bool StartRecording(const QString &file) override;

    // The player while the device is open (for a video output), else null.
    QMediaPlayer *Player() const { return FPlayer; }

private:
    // Device units and milliseconds.
    int64_t toUnits(int64_t ms) const;
    int64_t toMs(int64_t units) const;
    void stopRecording();
    // Waits until player has loaded its file or failed; false (with
    // ErrorText) when it failed, did not load in time or was closed meanwhile.
    bool waitForMedia(QMediaPlayer *player);
    bool failForNoOutput();

    QMediaPlayer *FPlayer = nullptr;
    QAudioOutput *FOutput = nullptr;
    class TWaveRecorder *FRecorder = nullptr;
    bool FEnded = false;
    // While Open waits: the player's failures are Open's, not notices.
    bool FLoading = false;
    bool FLoadFailed = false;
    // The end of the stretch being played (ms; -1 none).
    int64_t FPlayEnd = -1;
};

// Makes a device owned by parent (TQtMediaDevice unless a test installed its
// own factory).
TMediaDevice *NewMediaDevice(QObject *parent);
using TMediaDeviceFactory = std::function<TMediaDevice *(QObject *parent)>;
// Installs a factory (an empty one brings the standard one back); returns the
// one installed before.
TMediaDeviceFactory SetMediaDeviceFactory(TMediaDeviceFactory factory);

// Whether the machine has a sound output: one that the sound server lists,
// or a playback device of the sound drivers (a machine without a sound server
// plays through ALSA), unless a test installed its own answer.
bool HasSoundOutput();
using TSoundOutputSource = std::function<bool()>;
// Installs the answer of HasSoundOutput (an empty one brings the machine's
// back); returns the one installed before.
TSoundOutputSource SetSoundOutputSource(TSoundOutputSource check);

// True when both devices name the same file (by its absolute path).
bool SameMediaFile(const TMediaDevice &a, const TMediaDevice &b);

// A wave file's 44-byte header (PCM) for dataBytes bytes of samples.
QByteArray WaveHeader(uint32_t dataBytes, int sampleRate, int channels, int bitsPerSample);
