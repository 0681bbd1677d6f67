/*
 * Plays sound and video through QMediaPlayer, records the sound input to wave files, and decides
 * which kind of device callers get. Open builds a player, connects its signals and blocks in
 * waitForMedia until the file has loaded; after that the playing calls act on FPlayer, and the end
 * or a failure comes back through Notify. FPlayer doubles as the open flag, so Close clears it
 * before taking the player down. Recording runs beside this in a TWaveRecorder. The factory and
 * the sound output check live in function statics, so a replacement applies to the whole program.
 */
#include "platform/media/MediaDevice.h"
#include "platform/EventHold.h"

#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSource>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QVideoWidget>
#include <QtEndian>
#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <utility>

// ---- Recording ----

// Samples from the default input written after a 44-byte wave header, which
// gets the real sizes when recording stops.
class TWaveRecorder : public QObject {
public:
    explicit TWaveRecorder(QObject *parent) : QObject(parent) {}
    ~TWaveRecorder() override { Stop(); }

    bool Start(const QString &file, QString &error)
    {
        const QAudioDevice input = QMediaDevices::defaultAudioInput();
        if (input.isNull()) {
            error = QStringLiteral("No sound input device");
            return false;
        }
        QAudioFormat format;
        format.setSampleRate(22050);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!input.isFormatSupported(format))
            format = input.preferredFormat();
        // The header describes plain PCM, so a preferred format with other samples, such as
        // floating point, is switched to 16-bit integers.
        if (format.sampleFormat() != QAudioFormat::Int16 && format.sampleFormat() != QAudioFormat::UInt8) {
            format.setSampleFormat(QAudioFormat::Int16);
        }
        FFile.setFileName(file);
        if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = FFile.errorString();
            return false;
        }
        FFormat = format;
        // A header for zero bytes holds the place, so that the samples start at byte 44; Stop
        // overwrites it once the size is known.
        FFile.write(WaveHeader(0, format.sampleRate(), format.channelCount(), format.bytesPerSample() * 8));
        FSource = new QAudioSource(input, format, this);
        FSource->start(&FFile);
        if (FSource->error() != QAudio::NoError) {
            error = QStringLiteral("The sound input cannot be opened");
            Stop();
            return false;
        }
        return true;
    }

    // Can be called again without harm: a second call finds no source and a closed file. The
    // destructor relies on this.
    void Stop()
    {
        if (FSource) {
            // The source writes at the file's current position, so it has to be gone before the
            // seek below, or late samples would land on the header.
            FSource->stop();
            delete FSource;
            FSource = nullptr;
        }
        if (!FFile.isOpen())
            return;
        const qint64 size = FFile.size();
        FFile.seek(0);
        // A file of 44144 bytes gives 44100 bytes of samples, one second at 22050 Hz, mono, 16
        // bits.
        FFile.write(WaveHeader(uint32_t(std::max<qint64>(0, size - 44)), FFormat.sampleRate(),
                               FFormat.channelCount(), FFormat.bytesPerSample() * 8));
        FFile.close();
    }

private:
    QFile FFile;
    QAudioFormat FFormat;
    QAudioSource *FSource = nullptr;
};

// ---- The device ----

void TMediaDevice::SetDisplayRect(const QRect &rect)
{
    FDisplayRect = rect;
    if (!FDisplay)
        return;
    // Finds the video widget that TQtMediaDevice::SetDisplay puts directly under the display;
    // until there is one, nothing is moved.
    if (auto *video = FDisplay->findChild<QVideoWidget *>(QString(), Qt::FindDirectChildrenOnly))
        video->setGeometry(rect.isEmpty() ? FDisplay->rect() : rect);
}

TQtMediaDevice::TQtMediaDevice(QObject *parent) : TMediaDevice(parent) {}

TQtMediaDevice::~TQtMediaDevice()
{
    Close();
}

bool TQtMediaDevice::Open()
{
    Close();
    SetErrorText(QString());
    SetNoSoundOutput(false);
    const QFileInfo file(FileName());
    if (FileName().isEmpty() || !file.isFile()) {
        SetErrorText(QStringLiteral("File not found: ") + FileName());
        return false;
    }
    // Without a sound output a sound has nowhere to go; a video still shows
    // its pictures.
    const bool output = HasSoundOutput();
    if (!output && !Display())
        return failForNoOutput();
    auto *player = new QMediaPlayer(this);
    FPlayer = player;
    // A child of the player, so it is destroyed along with it and Close only has to clear the
    // pointer.
    FOutput = new QAudioOutput(player);
    player->setAudioOutput(FOutput);
    FEnded = false;
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) {
            FEnded = true;
            emit Notify(nvSuccessful);
        }
    });
    connect(player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        if (FLoading) {
            // The first failure of a load tells most (a missing decoder, say).
            if (!FLoadFailed)
                SetErrorText(text);
            FLoadFailed = true;
            return;
        }
        SetErrorText(text);
        emit Notify(nvFailure);
    });
    // The end of the stretch: playing pauses there and reports the end.
    connect(player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        // Positions arrive at intervals, so the pause can fall somewhat after the end asked for.
        if (FPlayEnd < 0 || ms < FPlayEnd || FPlayer->playbackState() != QMediaPlayer::PlayingState)
            return;
        // Cleared before pausing, so that a further position change cannot report the same end
        // twice.
        FPlayEnd = -1;
        FPlayer->pause();
        emit Notify(nvSuccessful);
    });
    // A display set while the device was closed had no player to connect to; this call connects
    // it.
    if (Display())
        SetDisplay(Display());
    // Set before setSource, since an error may be reported from within that call and must count as
    // a load failure, not as a notice.
    FLoading = true;
    FLoadFailed = false;
    player->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    // Events run during the wait and may delete this device; the guarded pointer tells whether
    // members may still be touched.
    const QPointer<TQtMediaDevice> self(this);
    const bool loaded = waitForMedia(player);
    if (!self)
        return false;
    // Whether the file has pictures is known only after loading, so a sound file given to a device
    // with a display is refused here.
    if (loaded && !output && !player->hasVideo()) {
        Close();
        return failForNoOutput();
    }
    return loaded;
}

bool TQtMediaDevice::waitForMedia(QMediaPlayer *player)
{
    // The player loads in the background and reports through the event
    // queue: the wait runs the pending work (input and the program's own
    // messages are held back until it ends, in order), but in no event loop
    // of its own, so that nothing it runs outlives it.
    const QPointer<TQtMediaDevice> self(this);
    const QPointer<QMediaPlayer> watched(player);
    {
        TEventHold hold(ecAll, ecAll);
        // WaitForMoreEvents sleeps until an event comes. The timer supplies one at the time limit;
        // without it a silent player would keep the loop from checking the deadline.
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(LoadTimeoutMs);
        const QDeadlineTimer deadline(LoadTimeoutMs);
        // The order matters: self comes first, because FPlayer and FLoadFailed are read through
        // this, and watched comes before the player's status is asked.
        while (self && watched && FPlayer == player && !FLoadFailed
               && player->mediaStatus() == QMediaPlayer::LoadingMedia && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!self)
        return false;
    FLoading = false;
    if (!watched || FPlayer != player) {
        // Closed meanwhile, or opened again by what ran during the wait.
        if (!IsOpen() && ErrorText().isEmpty())
            SetErrorText(QStringLiteral("The player was closed before it loaded the file"));
        // If the device was opened again during the wait, the outer Open reports the state which
        // that left.
        return IsOpen();
    }
    const QMediaPlayer::MediaStatus status = player->mediaStatus();
    if (FLoadFailed || status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::NoMedia) {
        const QString reason =
            ErrorText().isEmpty() ? QStringLiteral("The player cannot play this file") : ErrorText();
        Close();
        SetErrorText(reason);
        return false;
    }
    // Still loading after the loop means that the time ran out.
    if (status == QMediaPlayer::LoadingMedia) {
        Close();
        SetErrorText(QStringLiteral("The player did not load the file within %1 seconds").arg(LoadTimeoutMs / 1000));
        return false;
    }
    return true;
}

bool TQtMediaDevice::failForNoOutput()
{
    SetErrorText(QStringLiteral("No sound output device"));
    SetNoSoundOutput(true);
    return false;
}

// Does its work only while a player exists. The video widget is made once per display and found
// again at later opens.
void TQtMediaDevice::SetDisplay(QWidget *display)
{
    TMediaDevice::SetDisplay(display);
    if (!display || !FPlayer)
        return;
    auto *video = display->findChild<QVideoWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (!video) {
        video = new QVideoWidget(display);
        video->setGeometry(display->rect());
        video->show();
    }
    FPlayer->setVideoOutput(video);
}

QSize TQtMediaDevice::VideoSize() const
{
    if (!FPlayer)
        return {};
    // Without a resolution in the metadata the conversion gives an invalid QSize, which counts as
    // empty.
    return FPlayer->metaData().value(QMediaMetaData::Resolution).toSize();
}

// At 25 frames per second 2000 ms become frame 50. Without a known frame rate the milliseconds
// pass through unchanged, here and in toMs.
int64_t TQtMediaDevice::toUnits(int64_t ms) const
{
    if (TimeFormat() != tfFrames || !FPlayer)
        return ms;
    const double rate = FPlayer->metaData().value(QMediaMetaData::VideoFrameRate).toDouble();
    return rate > 0 ? int64_t(std::nearbyint(ms * rate / 1000.0)) : ms;
}

int64_t TQtMediaDevice::toMs(int64_t units) const
{
    if (TimeFormat() != tfFrames || !FPlayer)
        return units;
    const double rate = FPlayer->metaData().value(QMediaMetaData::VideoFrameRate).toDouble();
    // Both directions round to the nearest, so a frame survives the round trip: frame 1 at 30 per
    // second is 33 ms, and 33 ms give 0.99, which is 1 again.
    return rate > 0 ? int64_t(std::nearbyint(units * 1000.0 / rate)) : units;
}

bool TQtMediaDevice::StartRecording(const QString &file)
{
    stopRecording();
    FRecorder = new TWaveRecorder(this);
    QString error;
    if (!FRecorder->Start(file, error)) {
        // A recorder left in place would make Mode report mpRecording.
        delete FRecorder;
        FRecorder = nullptr;
        SetErrorText(error);
        return false;
    }
    return true;
}

void TQtMediaDevice::stopRecording()
{
    // Deleting is what completes the file: the destructor calls Stop, which writes the final
    // header.
    delete FRecorder;
    FRecorder = nullptr;
}

void TQtMediaDevice::Close()
{
    stopRecording();
    if (!FPlayer)
        return;
    // With FPlayer already null, code that runs during the steps below sees a closed device;
    // disconnecting then keeps stop() from causing a notice.
    QMediaPlayer *player = std::exchange(FPlayer, nullptr);
    FOutput = nullptr;
    player->disconnect(this);
    // Stopping a player that is not playing waits for its media to load
    // (up to a second for a file the backend cannot decode): only a playing
    // or paused player is stopped.
    if (player->playbackState() != QMediaPlayer::StoppedState)
        player->stop();
    player->setSource(QUrl());
    // Close may be reached from a handler of the player's own signal, where deleting it at once
    // would pull it away beneath its caller.
    player->deleteLater();
}

void TQtMediaDevice::Play()
{
    if (!FPlayer)
        return;
    if (FEnded)
        FPlayer->setPosition(0);
    FEnded = false;
    const int64_t end = EndPos();
    // With a length of 10000 ms, an end of 4000 is watched by the position handler. An end at or
    // past the length gives -1, and the end of the media reports instead.
    FPlayEnd = end > 0 && end < Length() ? toMs(end) : -1;
    FPlayer->play();
}

void TQtMediaDevice::Pause()
{
    if (FPlayer)
        FPlayer->pause();
}

void TQtMediaDevice::Stop()
{
    // A recording takes precedence: it is finished without a notice, and the player is left as it
    // is.
    if (FRecorder) {
        stopRecording();
        return;
    }
    if (!FPlayer)
        return;
    // Read before stop() changes the state; stopping a paused player sends no notice.
    const bool playing = FPlayer->playbackState() == QMediaPlayer::PlayingState;
    FPlayer->stop();
    if (playing)
        emit Notify(nvAborted);
}

TMPModes TQtMediaDevice::Mode() const
{
    // Checked first, since recording needs no open player and would otherwise show as mpNotReady.
    if (FRecorder)
        return mpRecording;
    if (!FPlayer)
        return mpNotReady;
    switch (FPlayer->playbackState()) {
    case QMediaPlayer::PlayingState:
        return mpPlaying;
    case QMediaPlayer::PausedState:
        return mpPaused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return mpStopped;
}

int64_t TQtMediaDevice::Position() const
{
    return FPlayer ? toUnits(FPlayer->position()) : 0;
}

// Despite its name, ms is in the device's time format, so it holds a frame number under tfFrames.
void TQtMediaDevice::SetPosition(int64_t ms)
{
    if (FPlayer)
        FPlayer->setPosition(toMs(ms));
}

int64_t TQtMediaDevice::Length() const
{
    return FPlayer ? toUnits(FPlayer->duration()) : 0;
}

namespace {

TMediaDeviceFactory &factory()
{
    static TMediaDeviceFactory f;
    return f;
}

TSoundOutputSource &outputSource()
{
    static TSoundOutputSource check;
    return check;
}

bool machineHasSoundOutput()
{
    if (!QMediaDevices::audioOutputs().isEmpty())
        return true;
    const QDir drivers(QStringLiteral("/dev/snd"));
    // ALSA names playback nodes with a final p, as in pcmC0D0p, and capture nodes with c. They are
    // character devices, which QDir lists only with the System filter.
    return !drivers.entryList({QStringLiteral("pcmC*D*p")}, QDir::System | QDir::Files).isEmpty();
}

} // namespace

bool HasSoundOutput()
{
    return outputSource() ? outputSource()() : machineHasSoundOutput();
}

TSoundOutputSource SetSoundOutputSource(TSoundOutputSource check)
{
    return std::exchange(outputSource(), std::move(check));
}

TMediaDevice *NewMediaDevice(QObject *parent)
{
    if (factory())
        return factory()(parent);
    return new TQtMediaDevice(parent);
}

TMediaDeviceFactory SetMediaDeviceFactory(TMediaDeviceFactory f)
{
    return std::exchange(factory(), std::move(f));
}

bool SameMediaFile(const TMediaDevice &a, const TMediaDevice &b)
{
    // Two devices without a file do not count as having the same one.
    if (a.FileName().isEmpty() || b.FileName().isEmpty())
        return false;
    // Compares path text, so "a/../b.wav" equals "b.wav", but symbolic links are not resolved.
    auto path = [](const TMediaDevice &d) { return QDir::cleanPath(QFileInfo(d.FileName()).absoluteFilePath()); };
    return path(a) == path(b);
}

QByteArray WaveHeader(uint32_t dataBytes, int sampleRate, int channels, int bitsPerSample)
{
    QByteArray h(44, '\0');
    // Wave files store numbers with the low byte first, whatever the machine's own order.
    auto put32 = [&](int at, uint32_t v) { qToLittleEndian<quint32>(v, h.data() + at); };
    auto put16 = [&](int at, uint16_t v) { qToLittleEndian<quint16>(v, h.data() + at); };
    // Bytes for one sample of all channels: 2 for mono at 16 bits, which at 22050 Hz gives the
    // 44100 bytes per second stored at offset 28.
    const uint16_t blockAlign = uint16_t(channels * bitsPerSample / 8);
    h.replace(0, 4, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    put32(4, 36 + dataBytes);
    h.replace(8, 4, "WAVE");
    h.replace(12, 4, "fmt ");
    put32(16, 16);
    put16(20, 1); // PCM
    put16(22, uint16_t(channels));
    put32(24, uint32_t(sampleRate));
    put32(28, uint32_t(sampleRate) * blockAlign);
    put16(32, blockAlign);
    put16(34, uint16_t(bitsPerSample));
    h.replace(36, 4, "data");
    put32(40, dataBytes);
    return h;
}
