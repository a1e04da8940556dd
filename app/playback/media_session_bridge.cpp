/*
 * Carries commands from the desktop's media session to the player and publishes the player's state
 * back to it. Session commands go to the AudioNotifier, looked up in the registry at the time of
 * use, while raise and quit are passed on as signals. State changes arrive through a registry
 * subscription, and publish() turns the whole state into one MediaSessionState. The session counts
 * in microseconds and the player in milliseconds, so times are converted by a factor of 1000 at
 * this boundary.
 */
#include "playback/media_session_bridge.h"

#include "playback/audio_notifier.h"

#include <QCryptographicHash>
#include <QPointer>

#include <algorithm>

namespace wavelorn {

namespace {

// D-Bus object paths allow letters, digits and "_" only.
QString mediaTrackPath(const QString &kind, const QString &id)
{
    // The range check is needed because isLetterOrNumber() also accepts letters outside ASCII.
    // Each replaced character becomes one underscore, so the id "ab-12" turns into "ab_12".
    QString safe = id;
    for (QChar &c : safe)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            c = QLatin1Char('_');
    // The kind's first letter keeps the last path element non-empty even for an empty id, as a
    // D-Bus path must not end in a slash. Kind "station" with id "ab-12" gives
    // /org/wavelorn/station/sab_12.
    return QStringLiteral("/org/wavelorn/%1/%2%3").arg(kind, kind.left(1), safe);
}

} // namespace

MediaSessionBridge::MediaSessionBridge(Registry &registry, std::unique_ptr<MediaSession> session, QObject *parent)
    : QObject(parent), m_registry(registry), m_session(std::move(session))
{
    MediaSession *s = m_session.get();
    // Toggling only from Paused or Stopped makes a repeated play command harmless: while playing
    // or loading it does nothing.
    connect(s, &MediaSession::playRequested, this, [this]() {
        const auto status = notifier()->state().status;
        if (status == PlayStatus::Paused || status == PlayStatus::Stopped)
            notifier()->togglePlayPause();
    });
    // Loading counts as playing here, in line with sessionStateFor(), so a station that is still
    // connecting can be paused.
    connect(s, &MediaSession::pauseRequested, this, [this]() {
        const auto status = notifier()->state().status;
        if (status == PlayStatus::Playing || status == PlayStatus::Loading)
            notifier()->pause();
    });
    connect(s, &MediaSession::playPauseRequested, this, [this]() { notifier()->togglePlayPause(); });
    connect(s, &MediaSession::stopRequested, this, [this]() { notifier()->stop(); });
    connect(s, &MediaSession::nextRequested, this, [this]() { notifier()->skipToNext(); });
    connect(s, &MediaSession::previousRequested, this, [this]() { notifier()->skipToPrevious(); });
    connect(s, &MediaSession::volumeRequested, this, [this](double volume) { notifier()->setVolume(volume); });
    connect(s, &MediaSession::openUriRequested, this, [this](const QUrl &url) { notifier()->play(adHocStation(url)); });
    // The offset is relative and may be negative; an unknown position counts as zero. At 12 s, an
    // offset of 5000000 asks for 17 s.
    connect(s, &MediaSession::seekRequested, this, [this](qint64 offsetUs) {
        const Duration position = notifier()->state().position.value_or(Duration::zero());
        seekTo(position + Duration(offsetUs / 1000));
    });
    connect(s, &MediaSession::setPositionRequested, this,
            [this](qint64 positionUs) { seekTo(Duration(positionUs / 1000)); });
    connect(s, &MediaSession::raiseRequested, this, &MediaSessionBridge::raiseRequested);
    connect(s, &MediaSession::quitRequested, this, &MediaSessionBridge::quitRequested);
    // The state passed in is ignored: publish() goes back to the notifier, which also supplies the
    // skip flags that PlayerState is not asked for.
    m_subscription = m_registry.listen(audioPlayerProvider, [this](const auto &, const PlayerState &) { publish(); }, true);
}

MediaSessionBridge::~MediaSessionBridge() = default;

AudioNotifier *MediaSessionBridge::notifier() const
{
    return m_registry.read(audioPlayerProvider.notifier());
}

QCoro::Task<> MediaSessionBridge::seekTo(Duration target)
{
    AudioNotifier *player = notifier();
    const PlayerState &state = player->state();
    // Seeking needs live rewind, or an on-demand item of known length; otherwise the command is
    // dropped without a seeked() report.
    if (!state.liveDvrAvailable() && !(state.onDemand() && state.duration))
        co_return;
    // With a duration of 60 s, a target of 75 s becomes 60 s and one of -5 s becomes 0.
    const Duration clamped = std::clamp(target, Duration::zero(), state.duration.value_or(Duration::zero()));
    // The bridge may be destroyed while the seek is pending, so m_session is touched only if this
    // pointer still holds. The session is told the clamped target, not the requested one.
    QPointer<MediaSessionBridge> self(this);
    co_await player->seek(clamped);
    if (self)
        m_session->seeked(qint64(clamped.count()) * 1000);
}

void MediaSessionBridge::publish()
{
    const AudioNotifier *n = notifier();
    m_session->publish(sessionStateFor(n->state(), n->canSkipNext(), n->canSkipPrevious()));
}

MediaSessionState MediaSessionBridge::sessionStateFor(const PlayerState &state, bool canGoNext, bool canGoPrevious)
{
    MediaSessionState s;
    // The status is chosen apart from the track data below, so a stopped station still shows its
    // title and can be started from the desktop. Loading without an item shows as stopped.
    switch (state.status) {
    case PlayStatus::Playing:
    case PlayStatus::Loading:
        s.status = state.hasItem() ? MediaSessionState::Status::Playing : MediaSessionState::Status::Stopped;
        break;
    case PlayStatus::Paused:
        s.status = MediaSessionState::Status::Paused;
        break;
    case PlayStatus::Stopped:
        s.status = MediaSessionState::Status::Stopped;
        break;
    }
    s.volume = state.volume;
    s.rate = state.speed;
    if (state.onDemand()) {
        if (state.episode) {
            s.trackId = mediaTrackPath(QStringLiteral("episode"), state.episode->episode_id);
            s.title = state.episode->title;
            s.artist = state.podcast ? state.podcast->title : QString();
            // The episode's own picture comes first, then the show's; with neither, the address
            // stays empty.
            const QString art = !state.episode->image_url.isEmpty() ? state.episode->image_url
                                : state.podcast                  ? state.podcast->image_url
                                                                 : QString();
            s.artUrl = QUrl(art);
        } else {
            // The recording is dereferenced unchecked, so onDemand() without an episode must mean
            // that a recording is held.
            s.trackId = mediaTrackPath(QStringLiteral("recording"), state.recording->id);
            s.title = state.recording->displayTitle();
            s.artist = state.recording->displaySubtitle();
        }
        s.canPlay = true;
        s.canPause = true;
        s.canGoNext = canGoNext;
        s.canGoPrevious = canGoPrevious;
        s.canSeek = state.duration.has_value();
        if (state.duration)
            s.lengthUs = qint64(state.duration->count()) * 1000;
    } else if (state.station) {
        const RadioStation &station = *state.station;
        s.trackId = mediaTrackPath(QStringLiteral("station"), station.stationuuid);
        // Without a stream title, or with an empty one, title and artist both show the station's
        // name.
        s.title = state.streamTitle && !state.streamTitle->isEmpty() ? *state.streamTitle : station.name;
        s.artist = station.name;
        s.artUrl = QUrl(station.favicon);
        s.canPlay = true;
        s.canPause = true;
        s.canGoNext = canGoNext;
        s.canGoPrevious = canGoPrevious;
        // Live rewind: the window is the track's length, the position moves within it.
        s.canSeek = state.liveDvrAvailable();
        if (s.canSeek && state.duration)
            s.lengthUs = qint64(state.duration->count()) * 1000;
    }
    if (state.position)
        s.positionUs = qint64(state.position->count()) * 1000;
    return s;
}

RadioStation MediaSessionBridge::adHocStation(const QUrl &url)
{
    RadioStation station;
    // The id is derived from the encoded address, so opening the same address again gives the same
    // id. It keeps 16 of the 40 hex digits of the hash.
    const QByteArray text = url.toString(QUrl::FullyEncoded).toUtf8();
    station.stationuuid = QStringLiteral("adhoc-")
                          + QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(16));
    station.name = url.host();
    station.url = QString::fromUtf8(text);
    return station;
}

} // namespace wavelorn
