/*
 * Plays one file through a QMediaPlayer that exists only from a successful Open to the next Close.
 * Without it the controls do nothing and the queries answer zero or mpNotReady. The player's end
 * and error signals become Notify.
 */
#include "platform/MediaDevice.h"

#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <utility>

TQtMediaDevice::TQtMediaDevice(QObject *parent) : TMediaDevice(parent) {}

TQtMediaDevice::~TQtMediaDevice()
{
    Close();
}

bool TQtMediaDevice::Open()
{
    Close();
    SetErrorText(QString());
    const QFileInfo file(FileName());
    if (FileName().isEmpty() || !file.isFile()) {
        SetErrorText(QStringLiteral("File not found: ") + FileName());
        return false;
    }
    FPlayer = new QMediaPlayer(this);
    // Owned by the player, so it is deleted along with it.
    FOutput = new QAudioOutput(FPlayer);
    FPlayer->setAudioOutput(FOutput);
    FEnded = false;
    connect(FPlayer, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) {
            FEnded = true;
            emit Notify(nvSuccessful);
        }
    });
    connect(FPlayer, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        SetErrorText(text);
        emit Notify(nvFailure);
    });
    // Set after both connections, so that nothing the load reports is missed. A file that exists
    // but cannot be played still returns true here; its error comes through Notify.
    FPlayer->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    return true;
}

void TQtMediaDevice::Close()
{
    if (!FPlayer)
        return;
    QMediaPlayer *player = std::exchange(FPlayer, nullptr);
    FOutput = nullptr;
    // Comes before the stop and the empty source, so that closing sends no Notify.
    player->disconnect(this);
    player->stop();
    player->setSource(QUrl());
    // Deferred, because Close may be running inside one of the player's own signals.
    player->deleteLater();
}

void TQtMediaDevice::Play()
{
    if (!FPlayer)
        return;
    // After the end has been reached, playing starts over from the beginning.
    if (FEnded)
        FPlayer->setPosition(0);
    FEnded = false;
    FPlayer->play();
}

void TQtMediaDevice::Pause()
{
    if (FPlayer)
        FPlayer->pause();
}

void TQtMediaDevice::Stop()
{
    if (!FPlayer)
        return;
    // Read before stop() changes it; stopping a paused player sends no nvAborted.
    const bool playing = FPlayer->playbackState() == QMediaPlayer::PlayingState;
    FPlayer->stop();
    if (playing)
        emit Notify(nvAborted);
}

TMPModes TQtMediaDevice::Mode() const
{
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
    return FPlayer ? FPlayer->position() : 0;
}

void TQtMediaDevice::SetPosition(int64_t ms)
{
    if (FPlayer)
        FPlayer->setPosition(ms);
}

int64_t TQtMediaDevice::Length() const
{
    return FPlayer ? FPlayer->duration() : 0;
}

namespace {

TMediaDeviceFactory &factory()
{
    static TMediaDeviceFactory f;
    return f;
}

} // namespace

TMediaDevice *NewMediaDevice(QObject *parent)
{
    if (factory())
        return factory()(parent);
    return new TQtMediaDevice(parent);
}

// Returns the previous factory so that the caller can put it back; an empty one brings back the Qt
// device.
TMediaDeviceFactory SetMediaDeviceFactory(TMediaDeviceFactory f)
{
    return std::exchange(factory(), std::move(f));
}

bool SameMediaFile(const TMediaDevice &a, const TMediaDevice &b)
{
    if (a.FileName().isEmpty() || b.FileName().isEmpty())
        return false;
    // Compares paths as text: "/a/../b.wav" equals "/b.wav", but a symbolic link differs from its
    // target.
    auto path = [](const TMediaDevice &d) { return QDir::cleanPath(QFileInfo(d.FileName()).absoluteFilePath()); };
    return path(a) == path(b);
}
