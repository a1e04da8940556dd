/*
 * Drives the audio engine and keeps PlayerState in step with it. start() and stop() each take a
 * ticket from m_playGeneration and give up after a wait when a newer one exists. Signals of the
 * engine and the live transports come back through handlers that publish state or begin recovery,
 * while m_sourcePending and m_loading mark the times when engine reports do not describe what the
 * listener hears. A broken live stream goes to recoverLiveRadio(), which restarts the station
 * after a series of delays and finally stops with a notice.
 */
#include "playback/audio_notifier.h"

#include <algorithm>

#include "catalogue/radio_providers.h"
#include "core/core_providers.h"
#include "core/errors.h"
#include "core/logging.h"
#include "platform/platform_providers.h"
#include "playback/now_playing_item.h"
#include "playback/playback_messages.h"

namespace wavelorn {

namespace {

// Throws out of the AudioNotifier constructor when the host gave no factory, so a notifier never
// exists without having asked for an engine.
std::unique_ptr<AudioEngine> createEngine(Registry &registry, Scheduler &scheduler)
{
    const auto platform = registry.read(platformProvider);
    if (!platform->createAudioEngine)
        throw std::logic_error("no audio engine is registered");
    return platform->createAudioEngine(scheduler);
}

} // namespace

const NotifierProvider<AudioNotifier> audioPlayerProvider{
    QStringLiteral("audioPlayer"), [](Ref &ref) { return std::make_unique<AudioNotifier>(ref.registry()); }};

// Members are built in the order of their declaration, and the engine and live transports take
// m_scheduler, so it must be declared before them.
AudioNotifier::AudioNotifier(Registry &registry)
    : Notifier(PlayerState{}),
      m_registry(registry),
      m_scheduler(*registry.read(schedulerProvider)),
      m_preferences(registry.read(preferencesProvider)),
      m_crashReporter(registry.read(platformProvider)->crashReporter),
      m_engine(createEngine(registry, m_scheduler)),
      m_live(std::make_unique<LiveTransports>(registry, m_scheduler, *this))
{
    // The saved speed is only remembered here; the engine is not told, and start() plays at 1.0.
    if (m_preferences)
        m_savedSpeed = m_preferences->number(QStringLiteral("playbackSpeed")).value_or(1.0);
    connect(m_engine.get(), &AudioEngine::playerStateChanged, this, &AudioNotifier::onEnginePlayerState);
    connect(m_engine.get(), &AudioEngine::positionChanged, this, &AudioNotifier::onEnginePosition);
    connect(m_engine.get(), &AudioEngine::durationChanged, this, &AudioNotifier::onEngineDuration);
    connect(m_engine.get(), &AudioEngine::icyMetadataChanged, this, &AudioNotifier::onEngineIcyMetadata);
    connect(m_live.get(), &LiveTransports::stalled, this, &AudioNotifier::recoverLiveRadio);
    connect(m_live.get(), &LiveTransports::titleReceived, this, &AudioNotifier::onLiveTitle);
    connect(m_live.get(), &LiveTransports::reopenRequested, this, [this](const QUrl &url) { reopenLiveSource(url); });
}

AudioNotifier::~AudioNotifier()
{
    // Called here while the members still exist; from a base class destructor the onDispose()
    // override would no longer be reached.
    dispose();
}

void AudioNotifier::onDispose()
{
    // Coroutines still waiting check the flag or their ticket when they resume, and then leave
    // without touching this object.
    m_alive.kill();
    m_playGeneration.bump();
    cancelRecovery();
    m_recoveryResetTimer.cancel();
    m_live->shutdown();
    // The engine releases its source when it is destroyed with this controller.
    if (m_engine)
        m_engine->disconnect(this);
}

void AudioNotifier::setStationContext(const RadioStation &station, const std::optional<QList<RadioStation>> &context)
{
    m_stationContext.clear();
    m_stationContextIndex = -1;
    if (!context)
        return;
    // A list without the station is dropped, which leaves the index at -1 and turns skipping off.
    // With duplicates the first match by id counts.
    for (qsizetype i = 0; i < context->size(); ++i) {
        if (context->at(i).stationuuid == station.stationuuid) {
            m_stationContext = *context;
            m_stationContextIndex = int(i);
            return;
        }
    }
}

std::optional<QList<RadioStation>> AudioNotifier::contextForRestart() const
{
    if (m_stationContext.isEmpty())
        return std::nullopt;
    // This is a copy, which a restart needs because setStationContext() clears the member before
    // it reads the list passed in.
    return m_stationContext;
}

QCoro::Task<> AudioNotifier::play(RadioStation station, std::optional<QList<RadioStation>> context)
{
    return start(std::move(station), std::move(context), false);
}

QCoro::Task<> AudioNotifier::start(RadioStation station, std::optional<QList<RadioStation>> context, bool recovering)
{
    // Taken before anything else, so an older start still waiting sees that it is superseded.
    const auto ticket = m_playGeneration.start();
    setStationContext(station, context);

    // A fresh state drops the title, position and notices of the previous station; only the volume
    // is carried over.
    PlayerState fresh;
    fresh.station = station;
    fresh.status = PlayStatus::Loading;
    fresh.volume = state().volume;
    fresh.speed = 1.0;
    setState(fresh);

    // Stops a waiting restart from replacing this station. The attempt count stays, so a start
    // made by the recovery timer continues its series.
    cancelRecovery();
    m_sourcePending = true;
    m_loading = true;
    try {
        const LiveSource source = co_await m_live->open(station, m_stationContext);
        if (ticket.superseded())
            co_return;
        publish({.liveSeekable = source.rewindable});
        m_engine->setVolume(state().volume);
        co_await m_engine->setSpeed(1.0);
        if (ticket.superseded())
            co_return;
        // From here on engine reports concern the new source, while m_loading still hides its
        // readiness until it can play.
        m_sourcePending = false;
        co_await m_engine->setSource(source.url, liveLoadLimit);
        if (ticket.superseded())
            co_return;
        // Must be cleared before play(), or onEnginePlayerState() would drop the report that
        // playback began.
        m_loading = false;
        m_engine->play();
        takeEngineAnnouncements();
        countListen(station);
        m_live->prefetchNeighbours();
    } catch (...) {
        // A newer setSource() or stop() makes the pending load fail, so the error of a superseded
        // start is expected and not reported.
        if (ticket.superseded())
            co_return;
        m_sourcePending = false;
        m_loading = false;
        // Nothing plays any more: the service need not keep packaging or relaying for us.
        m_live->stop();
        if (recovering) {
            // The station may be back in a moment: the next attempt of the series decides.
            qCInfo(lcPlayback).noquote() << QStringLiteral("restart of %1 failed: %2")
                                                .arg(station.name, errorText(std::current_exception()));
            // Called with the attempt count kept, so this either schedules the next delay or ends
            // the series with a notice.
            recoverLiveRadio();
            co_return;
        }
        reportStartFailure(station, std::current_exception());
    }
}

void AudioNotifier::takeEngineAnnouncements()
{
    // Picks up a title or length the engine already holds, so neither depends on a later change
    // signal.
    onEngineIcyMetadata();
    onEngineDuration();
}

void AudioNotifier::onLiveTitle(const QString &title)
{
    // A title that arrives after a stop is dropped, and a repeated one causes no state change.
    if (mounted() && isLiveRadio() && state().status != PlayStatus::Stopped && state().streamTitle != title)
        publish({.streamTitle = title});
}

QCoro::Task<> AudioNotifier::reopenLiveSource(QUrl url)
{
    if (!isLiveRadio())
        co_return;
    // A newer start or a stop while the engine reopens wins: the old station must not play.
    const quint64 generation = m_playGeneration.value();
    const auto alive = m_alive.watch();
    try {
        co_await m_engine->setSource(std::move(url), liveLoadLimit);
    } catch (...) {
        if (AliveFlag::alive(alive))
            qCInfo(lcPlayback).noquote() << QStringLiteral("relay reconnect failed: %1")
                                                .arg(errorText(std::current_exception()));
        co_return;
    }
    if (AliveFlag::alive(alive) && m_playGeneration.value() == generation)
        m_engine->play();
}

void AudioNotifier::reportStartFailure(const RadioStation &station, std::exception_ptr error)
{
    qCWarning(lcPlayback).noquote() << QStringLiteral("Playback failed for %1: %2").arg(station.name, errorText(error));
    if (m_crashReporter)
        m_crashReporter->captureException(error, QStringLiteral("Playback failed for %1").arg(station.name));
    // The station stays in the state, which lets resume() try it again.
    publish({.status = PlayStatus::Stopped, .errorNotice = playbackErrorMessage(error, station.name)});
}

// The coroutine's parameters own the api pointer and the id, so it needs nothing of this object
// once it runs.
void AudioNotifier::countListen(const RadioStation &station)
{
    // Counting a listen is a side call: its failure is nobody's business.
    [](std::shared_ptr<RadioApi> api, QString uuid) -> QCoro::Task<> {
        try {
            co_await api->registerClick(uuid);
        } catch (...) {
        }
    }(m_registry.read(radioApiProvider), station.stationuuid);
}

QCoro::Task<> AudioNotifier::pause()
{
    // The notifier can be destroyed during the wait, so the flag is checked before any member is
    // used.
    const auto alive = m_alive.watch();
    co_await m_engine->pause();
    if (!AliveFlag::alive(alive))
        co_return;
    if (isLiveRadio())
        m_livePausedAtMs = m_scheduler.clock().nowMs();
    else
        m_livePausedAtMs.reset();
}

QCoro::Task<> AudioNotifier::resume()
{
    // Taking the time out makes one pause count for one resume only.
    const std::optional<qint64> pausedAt = std::exchange(m_livePausedAtMs, std::nullopt);
    if (!isLiveRadio()) {
        m_engine->play();
        co_return;
    }
    // A pause of exactly liveResumeLimit already counts as stale; with no recorded pause the
    // buffer is kept.
    const bool stale = pausedAt && m_scheduler.clock().nowMs() - *pausedAt >= liveResumeLimit.count();
    // After a failed start or exhausted recovery nothing is loaded; after a long pause the
    // buffer is stale: both start the station again, at the live edge.
    if (state().status == PlayStatus::Stopped || stale) {
        co_await play(*state().station, contextForRestart());
        co_return;
    }
    m_engine->play();
}

QCoro::Task<> AudioNotifier::stop()
{
    const auto ticket = m_playGeneration.start();
    const auto alive = m_alive.watch();
    // What the engine reports while it stops is about the source going away.
    m_sourcePending = true;
    m_loading = false;
    m_live->stop();
    cancelRecovery();
    co_await m_engine->stop();
    // A play() made during the wait now owns the flags and the state, and going on would wipe out
    // its station.
    if (!AliveFlag::alive(alive) || ticket.superseded())
        co_return;
    m_sourcePending = false;
    // Cancelled a second time because a stall signal during the wait can have set the timer again.
    cancelRecovery();
    m_recoveryResetTimer.cancel();
    m_recoveryAttempts = 0;
    m_livePausedAtMs.reset();
    // Unlike a failed start, a stop also drops the station; the volume survives.
    PlayerState fresh;
    fresh.status = PlayStatus::Stopped;
    fresh.volume = state().volume;
    fresh.speed = 1.0;
    setState(fresh);
}

QCoro::Task<> AudioNotifier::setVolume(double volume)
{
    // Engine and state get the same clamped value, so 1.4 plays and shows as 1.0.
    const double clamped = qBound(0.0, volume, 1.0);
    m_engine->setVolume(clamped);
    publish({.volume = clamped});
    co_return;
}

QCoro::Task<> AudioNotifier::setSpeed(double speed)
{
    const double clamped = qBound(0.25, speed, 3.0);
    // Stored before the live check, so a choice made during live radio is not lost; 5.0 is kept as
    // 3.0.
    m_savedSpeed = clamped;
    if (m_preferences)
        m_preferences->setValue(QStringLiteral("playbackSpeed"), clamped);
    // Live radio always runs at 1.0: a rate change would end a live stream. The speed is kept
    // for the next episode or recording.
    if (isLiveRadio())
        co_return;
    const auto alive = m_alive.watch();
    co_await m_engine->setSpeed(clamped);
    if (AliveFlag::alive(alive))
        publish({.speed = clamped});
}

QCoro::Task<> AudioNotifier::playFromNowPlaying(QJsonObject payload)
{
    const std::optional<NowPlayingItem> item = NowPlayingItem::fromPayload(payload);
    // Played without a list, so skipping is off afterwards; a payload without a station does
    // nothing.
    if (item && item->station)
        co_await play(*item->station);
}

bool AudioNotifier::canSkipNext() const
{
    // With three stations, index 1 allows both directions and index 2 only the previous one.
    return m_stationContextIndex >= 0 && m_stationContextIndex + 1 < m_stationContext.size();
}

bool AudioNotifier::canSkipPrevious() const
{
    return m_stationContextIndex > 0;
}

bool AudioNotifier::canSkip() const
{
    return canSkipNext() || canSkipPrevious();
}

QCoro::Task<> AudioNotifier::skipToNext()
{
    if (!canSkipNext())
        co_return;
    // play() takes both arguments by value, so they outlive the clearing of the list they come
    // from.
    co_await play(m_stationContext.at(m_stationContextIndex + 1), m_stationContext);
}

QCoro::Task<> AudioNotifier::skipToPrevious()
{
    if (!canSkipPrevious())
        co_return;
    co_await play(m_stationContext.at(m_stationContextIndex - 1), m_stationContext);
}

void AudioNotifier::clearErrorNotice()
{
    // A change without an errorNotice leaves the old one in place, so clearing needs a flag of its
    // own.
    if (state().errorNotice)
        publish({.clearErrorNotice = true});
}

void AudioNotifier::clearTakeoverNotice()
{
    if (state().takeoverNotice)
        publish({.clearTakeoverNotice = true});
}

QCoro::Task<> AudioNotifier::seek(Duration position)
{
    if (isLiveRadio() && !state().liveDvrAvailable())
        co_return;
    // Negative positions become zero; the upper end is left to the engine.
    co_await m_engine->seek(std::max(Duration::zero(), position));
}

QCoro::Task<> AudioNotifier::dvrNudge(int seconds)
{
    if (!state().liveDvrAvailable())
        co_return;
    const Duration position = state().position.value_or(Duration::zero());
    const Duration window = state().duration.value_or(position);
    // At 50 s in a 60 s window, +30 lands on 60 s and -60 on 0. With no known duration the window
    // ends at the current position, so only going back has an effect.
    const Duration target = std::clamp(position + std::chrono::seconds(seconds), Duration::zero(), window);
    co_await m_engine->seek(target);
}

void AudioNotifier::playStation(const RadioStation &station)
{
    // The task is not awaited: a QCoro task starts at once and runs on after its handle is
    // dropped. The other void commands below rely on this too.
    play(station);
}

void AudioNotifier::togglePlayPause()
{
    // Loading counts as playing, so the toggle can pause a station that is still buffering, while
    // Stopped goes to resume(), which restarts a live station.
    switch (state().status) {
    case PlayStatus::Playing:
    case PlayStatus::Loading:
        pause();
        return;
    case PlayStatus::Paused:
    case PlayStatus::Stopped:
        resume();
        return;
    }
}

void AudioNotifier::stopPlayback()
{
    stop();
}

void AudioNotifier::changeVolume(double volume)
{
    setVolume(volume);
}

// ---- engine events ------------------------------------------------------------------------

void AudioNotifier::onEnginePlayerState()
{
    if (!engineReportsCount())
        return;
    const EnginePlayerState engine = m_engine->playerState();
    switch (engine.processing) {
    case ProcessingState::Loading:
    case ProcessingState::Buffering:
        // Late buffering reports must not bring a stopped player back to Loading.
        if (state().status != PlayStatus::Stopped)
            publish({.status = PlayStatus::Loading});
        return;
    default:
        break;
    }
    // Until the new source is playable, neither its readiness (before play) nor an end belongs
    // to what the listener sees: it is still loading.
    if (m_loading)
        return;
    if (engine.playing) {
        publish({.status = PlayStatus::Playing});
        // Playing again does not clear the attempt count at once; it has to last first.
        armLiveRecoverReset();
        return;
    }
    if (engine.processing == ProcessingState::Ready) {
        if (state().status != PlayStatus::Stopped)
            publish({.status = PlayStatus::Paused});
        return;
    }
    // Completed or idle: the stream ended or broke, or nothing is loaded.
    if (state().status == PlayStatus::Paused || state().status == PlayStatus::Stopped) {
        // A stream that ends while paused is not recovered. Stopped makes the next resume() start
        // a live station afresh.
        publish({.status = PlayStatus::Stopped});
        return;
    }
    recoverLiveRadio();
}

void AudioNotifier::onEnginePosition()
{
    // Positions reported outside Playing are ignored, so the shown one holds still during a pause.
    if (engineReportsCount() && isLiveRadio() && state().status == PlayStatus::Playing)
        publish({.position = m_engine->position()});
}

void AudioNotifier::onEngineDuration()
{
    const auto duration = m_engine->duration();
    // An unknown duration leaves the last published one in place.
    if (engineReportsCount() && duration && isLiveRadio())
        publish({.duration = *duration});
}

void AudioNotifier::onEngineIcyMetadata()
{
    if (!engineReportsCount())
        return;
    // The engine forgets its title when it gets a new source, so a title here is this source's.
    const std::optional<QString> title = m_engine->icyTitle();
    // An empty title does not erase the one shown.
    if (title && !title->isEmpty() && state().streamTitle != title)
        publish({.streamTitle = *title});
}

// ---- live recovery ------------------------------------------------------------------------

void AudioNotifier::recoverLiveRadio()
{
    if (!isLiveRadio()) {
        publish({.status = PlayStatus::Stopped});
        return;
    }
    // Otherwise the reset could fire in the middle of an outage and begin the series anew.
    m_recoveryResetTimer.cancel();
    const RadioStation station = *state().station;
    if (m_recoveryAttempts < int(std::size(recoveryDelaysSec))) {
        // The first failure takes entry 0 and leaves the count at 1; once the count equals the
        // table's size, recovery gives up. Entries are seconds, so 2 would wait 2000 ms.
        const int delay = recoveryDelaysSec[m_recoveryAttempts++];
        publish({.status = PlayStatus::Loading});
        m_recoveryTimer = Timer::singleShot(m_scheduler, Duration(delay * 1000), this, [this, station]() {
            // The listener may have paused, stopped or changed station during the delay, and then
            // the restart is dropped.
            if (!mounted() || !state().station || state().station->stationuuid != station.stationuuid
                || state().status == PlayStatus::Paused || state().status == PlayStatus::Stopped)
                return;
            // Passing true sends a failed restart back to recoverLiveRadio() instead of reporting
            // it at once.
            start(station, contextForRestart(), true);
        });
        return;
    }
    // The next start gets the full series of attempts again.
    m_recoveryAttempts = 0;
    m_live->stop();
    qCWarning(lcPlayback).noquote() << QStringLiteral("live recovery exhausted for %1").arg(station.name);
    publish({.status = PlayStatus::Stopped, .errorNotice = recoveryExhaustedMessage(station.name)});
}

void AudioNotifier::armLiveRecoverReset()
{
    // Each report of playing starts the wait over, so a stream that drops again before
    // recoveryResetAfter has passed continues with the next delay, not the first.
    m_recoveryResetTimer.cancel();
    if (m_recoveryAttempts == 0)
        return;
    m_recoveryResetTimer = Timer::singleShot(m_scheduler, recoveryResetAfter, this, [this]() { m_recoveryAttempts = 0; });
}

void AudioNotifier::cancelRecovery()
{
    // Stops the timer only. Clearing the count here would make the series endless, since each
    // restart passes through start(), which calls this.
    m_recoveryTimer.cancel();
}

} // namespace wavelorn
