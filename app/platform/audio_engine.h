#pragma once

#include "core/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace wavelorn {

enum class ProcessingState { Idle, Loading, Buffering, Ready, Completed };

struct EnginePlayerState
{
    bool playing = false;
    ProcessingState processing = ProcessingState::Idle;
    friend bool operator==(const EnginePlayerState &, const EnginePlayerState &) = default;
};

// The one audio playback engine of the app: streams (HTTP, ICY), HLS playlists, files.
// Only the playback controller talks to it.
class AudioEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioEngine() override = default;

    // Loads a source (http, https, an HLS playlist, a file URL) and completes once it is playable.
    // Raises TimeoutError when timeLimit passes first, NetworkError when the host cannot be
    // reached, HttpError for an HTTP failure status, UnplayableError for anything that is not
    // audio we can play. A newer setSource or stop() makes a pending one fail.
    virtual QCoro::Task<> setSource(QUrl url, std::optional<Duration> timeLimit) = 0;
    // Starts or continues output; not waited for.
    virtual void play() = 0;
    virtual QCoro::Task<> pause() = 0;
    // Halts output and releases the source.
    virtual QCoro::Task<> stop() = 0;
    // Within an on-demand source, or within the window of a live HLS playlist.
    virtual QCoro::Task<> seek(Duration position) = 0;
    // Linear gain 0..1 of this engine only.
    virtual void setVolume(double volume) = 0;
    // 0.25..3.0 with pitch kept.
    virtual QCoro::Task<> setSpeed(double speed) = 0;

    virtual EnginePlayerState playerState() const = 0;
    virtual Duration position() const = 0;
    // The source's length; for a live HLS playlist the length of its window.
    virtual std::optional<Duration> duration() const = 0;
    // The latest in-band stream title (ICY metadata), if any.
    virtual std::optional<QString> icyTitle() const = 0;
    // Gets ready for a first source while nothing plays (loads what decoding needs), so that
    // the first station starts sooner. Optional; silent.
    virtual void warmUp() {}

Q_SIGNALS:
    void playerStateChanged();
    // Several times a second while playing.
    void positionChanged();
    void durationChanged();
    void icyMetadataChanged();
};

} // namespace wavelorn
