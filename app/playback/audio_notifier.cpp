/*
 * Plays on one of two outputs, the local engine or a speaker, and publishes every change as a new
 * PlayerState. A play, a skip or a restart takes a generation ticket, shows a loading state, gets
 * a source from the live transports or a play context and hands it to the current output. Starts
 * and stops suspend while they wait, so they check their ticket or an alive flag before they touch
 * the state again. The engine, the live transports and the sync helper report back through signals
 * connected in the constructor.
 */
#include "playback/audio_notifier.h"

#include <algorithm>

#include "cast/cast_errors.h"
#include "cast/sonos_notifier.h"
#include "catalogue/radio_providers.h"
#include "cast/speaker_call.h"
#include "koru.h"
#include "core/core_providers.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/timing_trace.h"
#include "platform/platform_providers.h"
#include "playback/now_playing_item.h"
#include "playback/playback_messages.h"
#include "platform/alarm_services.h"

namespace wavelorn {

namespace {

std::unique_ptr<AudioEngine> createEngine(Registry &registry, Scheduler &scheduler)
{
    const auto platform = registry.read(platformProvider);
    // Calling an empty std::function would throw a bare bad_function_call, so this check makes the
    // constructor fail with a message that names the cause. The engine is required, while
    // preferences, crash reporter and alarm port may be null.
    if (!platform->createAudioEngine)
        throw std::logic_error("no audio engine is registered");
    return platform->createAudioEngine(scheduler);
}

} // namespace

const NotifierProvider<AudioNotifier> audioPlayerProvider{
    QStringLiteral("audioPlayer"), [](Ref &ref) { return std::make_unique<AudioNotifier>(ref.registry()); }};

AudioNotifier::AudioNotifier(Registry &registry)
    : Notifier(PlayerState{}),
      m_registry(registry),
      m_scheduler(*registry.read(schedulerProvider)),
      m_preferences(registry.read(preferencesProvider)),
      m_crashReporter(registry.read(platformProvider)->crashReporter),
      m_engine(createEngine(registry, m_scheduler)),
      m_live(std::make_unique<LiveTransports>(registry, m_scheduler, *this))
{
    // The sync helper gets a callback rather than a copy, so it sees the state as it is at each
    // call.
    m_sync = std::make_unique<PlaybackSync>(registry, m_scheduler, [this]() { return state(); });
    if (m_preferences)
        m_savedSpeed = m_preferences->number(QStringLiteral("playbackSpeed")).value_or(1.0);
    connect(m_engine.get(), &AudioEngine::playerStateChanged, this, &AudioNotifier::onEnginePlayerState);
    connect(m_engine.get(), &AudioEngine::positionChanged, this, &AudioNotifier::onEnginePosition);
    connect(m_engine.get(), &AudioEngine::durationChanged, this, &AudioNotifier::onEngineDuration);
    connect(m_engine.get(), &AudioEngine::icyMetadataChanged, this, &AudioNotifier::onEngineIcyMetadata);
    connect(m_live.get(), &LiveTransports::stalled, this, &AudioNotifier::recoverLiveRadio);
    connect(m_live.get(), &LiveTransports::titleReceived, this, &AudioNotifier::onLiveTitle);
    connect(m_live.get(), &LiveTransports::reopenRequested, this, [this](const QUrl &url) { reopenLiveSource(url); });
    connect(m_sync.get(), &PlaybackSync::takeoverRequested, this,
            [this](const QString &deviceName) { stopForTakeover(deviceName); });
    // Read before listening, so that the first notification is compared with the real target and
    // not with the local default.
    m_target = registry.read(sonosProvider).activeTarget;
    m_targetSubscription = registry.listen(sonosProvider, [this](const auto &, const SonosState &next) {
        if (!mounted() || next.activeTarget == m_target)
            return;
        // The target is updated even during a fallback, because isSonos() and speaker() read it.
        // Only the reaction to a listener's change of output is skipped then.
        const OutputTarget previous = std::exchange(m_target, next.activeTarget);
        if (!m_fallingBack)
            onTargetChanged(previous, next.activeTarget);
    });
    if (const auto port = registry.read(platformProvider)->alarmPort)
        connect(port.get(), &AlarmPort::resumed, this, &AudioNotifier::onMachineResumed);
}

AudioNotifier::~AudioNotifier()
{
    // Disposal has to happen here: once the base destructor runs, a virtual call no longer reaches
    // this class's onDispose().
    dispose();
}

void AudioNotifier::onDispose()
{
    // The flag and the generation go first: coroutines still suspended hold one or the other, and
    // on resuming they must find themselves outdated before they use a member.
    m_alive.kill();
    m_playGeneration.bump();
    m_alarmRampTimer.cancel();
    m_alarmFallbackTimer.cancel();
    m_alarmToneRetryTimer.cancel();
    m_sleepTimer.cancel();
    m_sleepFadeTimer.cancel();
    m_targetSubscription.close();
    leaveSpeakerItem();
    m_icyReader.reset();
    cancelRecovery();
    m_recoveryResetTimer.cancel();
    m_live->shutdown();
    m_sync->shutdown();
    // The engine releases its source when it is destroyed with this controller.
    if (m_engine)
        m_engine->disconnect(this);
}

std::optional<QList<RadioStation>> AudioNotifier::contextForRestart() const
{
    // An empty list becomes nullopt, the same value play() uses by default for a station started
    // without a list.
    if (m_contexts.stations().isEmpty())
        return std::nullopt;
    return m_contexts.stations();
}

PlayerState AudioNotifier::stoppedState() const
{
    // The station is not carried over either. reportStartFailure() changes only the status and the
    // notice instead, so that resume() can start the failed station again.
    PlayerState fresh;
    fresh.status = PlayStatus::Stopped;
    fresh.volume = state().volume;
    fresh.speed = 1.0;
    return fresh;
}

PlayerState AudioNotifier::loadingState(double speed) const
{
    PlayerState fresh;
    fresh.status = PlayStatus::Loading;
    fresh.volume = state().volume;
    fresh.speed = speed;
    return fresh;
}

void AudioNotifier::leaveCurrentItem()
{
    // start() makes the other three calls itself but does not stop the live transports, since it
    // goes on to open the next station on them.
    leaveSpeakerItem();
    cancelRecovery();
    m_live->stop();
    m_sync->stopEpisodeSave();
}

QCoro::Task<> AudioNotifier::play(RadioStation station, std::optional<QList<RadioStation>> context)
{
    // The alarm is retired here and not in start(), which looks at m_alarmActive after loading. A
    // restart that calls start() directly therefore leaves a ringing alarm in force.
    retireAlarm();
    return start(std::move(station), std::move(context), false);
}

QCoro::Task<> AudioNotifier::start(RadioStation station, std::optional<QList<RadioStation>> context, bool recovering,
                                   bool keepSleep)
{
    traceTiming("play-station");
    // Taking a ticket supersedes every earlier one, so a start that is still waiting returns at
    // its next check.
    const auto ticket = m_playGeneration.start();
    m_contexts.setStations(station, context);

    PlayerState fresh = loadingState(1.0);
    fresh.station = station;
    carrySleepTimer(fresh, recovering || keepSleep);
    setState(fresh);

    cancelRecovery();
    leaveSpeakerItem();
    m_sync->stopEpisodeSave();
    // The two flags fall at different times: m_sourcePending just before setSource(), so that
    // reports about the new source count, and m_loading only once setSource() has returned.
    m_sourcePending = true;
    m_loading = true;
    std::optional<QString> speakerFailure;
    // C++ does not allow co_await inside a catch block, and the fallback below must await another
    // start. The handler therefore only stores the exception, and later code rethrows it to learn
    // its type.
    std::exception_ptr failure;
    try {
        // Read once for the whole attempt, so that the source opened and the branch taken agree
        // even if the output changes during the wait.
        const bool onSpeaker = isSonos();
        const LiveSource source = co_await m_live->open(station, m_contexts.stations(), onSpeaker);
        // Returning without resetting the flags is deliberate: they now belong to the newer start.
        if (ticket.superseded())
            co_return;
        if (onSpeaker) {
            m_sourcePending = false;
            m_loading = false;
            bool cast = false;
            // The exception's type decides what happens next. Other failures of the cast are
            // turned into SonosUnreachableException, which leads to playback on this device, while
            // SonosCastUnavailableException keeps its own type.
            try {
                cast = co_await castStation(source, ticket);
            } catch (const SonosCastUnavailableException &) {
                throw;
            } catch (...) {
                throw SonosUnreachableException(errorText(std::current_exception()));
            }
            if (!cast || ticket.superseded())
                co_return;
            startIcyReader(station);
            countListen(station);
            m_sync->reportNowPlaying(true);
            m_sync->startHeartbeat();
            m_live->prefetchNeighbours();
            co_return;
        }
        publish({.liveSeekable = source.rewindable});
        // While an alarm is active this is the alarm's level, not the volume shown in the state.
        m_engine->setVolume(outputVolume());
        // An episode played before may have left the engine at another rate.
        co_await m_engine->setSpeed(1.0);
        if (ticket.superseded())
            co_return;
        m_sourcePending = false;
        co_await m_engine->setSource(source.url, liveLoadLimit);
        if (ticket.superseded())
            co_return;
        m_loading = false;
        m_engine->play();
        // The station made it in time, so the backup tone is called off, and the ramp begins only
        // now that play() has been called.
        if (m_alarmActive) {
            m_alarmFallbackTimer.cancel();
            beginAlarmRamp();
        }
        takeEngineAnnouncements();
        countListen(station);
        m_sync->reportNowPlaying(true);
        m_sync->startHeartbeat();
        m_live->prefetchNeighbours();
    } catch (...) {
        // A superseded start ends silently even when it fails. Going on would stop the live
        // transports under the newer start.
        if (ticket.superseded())
            co_return;
        m_sourcePending = false;
        m_loading = false;
        // Nothing plays any more: the service need not keep packaging or relaying for us.
        m_live->stop();
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Asked again instead of reusing onSpeaker, because the output may have changed while the
    // start was suspended. If it is local by now, there is nothing to fall back from.
    if (isSonos()) {
        try {
            std::rethrow_exception(failure);
        } catch (const SonosUnreachableException &e) {
            speakerFailure = QString::fromStdString(e.what());
        } catch (...) {
        }
    }
    if (speakerFailure) {
        // The speaker is not there: this device plays instead, and the listener is told.
        qCWarning(lcPlayback).noquote()
            << QStringLiteral("Sonos unreachable while starting %1: %2").arg(station.name, *speakerFailure);
        // Taken before selectLocalOutput() replaces the target that holds the name.
        const QString name = sonosName();
        selectLocalOutput();
        leaveSpeakerItem();
        // The nested start takes a newer ticket, so this one can no longer tell whether the
        // controller still exists. The alive flag can.
        const auto alive = m_alive.watch();
        co_await start(station, context, false, true);
        // The notice comes last because the nested start replaces the whole state and would wipe
        // it. If that start failed too, the state is Stopped and its own error notice stays.
        if (AliveFlag::alive(alive) && state().status != PlayStatus::Stopped)
            publish({.errorNotice = speakerFallbackMessage(name)});
        co_return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        // Checked before the recovery case, so a ringing alarm goes to its backup tone rather than
        // waiting for another attempt. With the tone already active, the failure takes the
        // ordinary paths below.
        if (m_alarmActive && !m_toneActive) {
            qCWarning(lcPlayback).noquote() << QStringLiteral("alarm station %1 failed, backup tone: %2")
                                                   .arg(station.name, errorText(std::current_exception()));
            publish({.errorNotice = playbackErrorMessage(std::current_exception(), station.name)});
            playBackupTone();
            co_return;
        }
        if (recovering) {
            // The station may be back in a moment: the next attempt of the series decides.
            qCInfo(lcPlayback).noquote() << QStringLiteral("restart of %1 failed: %2")
                                                .arg(station.name, errorText(std::current_exception()));
            recoverLiveRadio();
            co_return;
        }
        reportStartFailure(station, std::current_exception());
    }
}

void AudioNotifier::takeEngineAnnouncements()
{
    // Reports made while the source was pending were not counted, so both handlers are run once by
    // hand to pick up what the engine knows now.
    onEngineIcyMetadata();
    onEngineDuration();
}

void AudioNotifier::onLiveTitle(const QString &title)
{
    // Late titles for a stopped station are dropped, and a repeated title does not cause another
    // state change.
    if (mounted() && isLiveRadio() && state().status != PlayStatus::Stopped && state().streamTitle != title)
        publish({.streamTitle = title});
}

QCoro::Task<> AudioNotifier::reopenLiveSource(QUrl url)
{
    if (!isLiveRadio())
        co_return;
    // A newer start or a stop while the engine reopens wins: the old station must not play.
    const quint64 generation = m_playGeneration.value();
    // The generation is only compared, never advanced: reopening the same station must not
    // supersede a start that is under way.
    const auto alive = m_alive.watch();
    try {
        co_await m_engine->setSource(std::move(url), liveLoadLimit);
    } catch (...) {
        if (AliveFlag::alive(alive))
            qCInfo(lcPlayback).noquote() << QStringLiteral("relay reconnect failed: %1")
                                                .arg(errorText(std::current_exception()));
        co_return;
    }
    // The order matters: the generation counter is a member and may be read only after the flag
    // shows that the controller still exists.
    if (AliveFlag::alive(alive) && m_playGeneration.value() == generation)
        m_engine->play();
}

void AudioNotifier::reportStartFailure(const RadioStation &station, std::exception_ptr error)
{
    qCWarning(lcPlayback).noquote() << QStringLiteral("Playback failed for %1: %2").arg(station.name, errorText(error));
    if (m_crashReporter)
        m_crashReporter->captureException(error, QStringLiteral("Playback failed for %1").arg(station.name));
    publish({.status = PlayStatus::Stopped, .errorNotice = playbackErrorMessage(error, station.name)});
}

// The lambda captures nothing and gets its data as parameters. Parameters are copied into the
// coroutine's frame, whereas captures would live in the temporary lambda and be gone after the
// first suspension.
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
    if (isSonos()) {
        co_await pauseOnSpeaker();
        co_return;
    }
    const auto alive = m_alive.watch();
    co_await m_engine->pause();
    if (!AliveFlag::alive(alive))
        co_return;
    // Only live radio goes stale while paused, so any other item clears the time instead of
    // leaving an older one behind.
    if (isLiveRadio())
        m_livePausedAtMs = m_scheduler.clock().nowMs();
    else
        m_livePausedAtMs.reset();
    if (state().episode)
        m_sync->saveEpisodePosition();
    m_sync->reportNowPlaying(false);
    m_sync->stopHeartbeat();
}

QCoro::Task<> AudioNotifier::resume()
{
    if (isSonos()) {
        if (isLiveRadio() && state().status == PlayStatus::Stopped) {
            retireAlarm();
            // start() takes the station by value, so it survives the replacement of the state it
            // was read from.
            co_await start(*state().station, contextForRestart(), false, true);
        } else if (state().hasItem()) {
            co_await resumeOnSpeaker();
        }
        co_return;
    }
    // The pause time is used up here, so a later resume without a new pause is not judged by an
    // old one.
    const std::optional<qint64> pausedAt = std::exchange(m_livePausedAtMs, std::nullopt);
    if (isLiveRadio()) {
        // With the 30 s limit, a pause at 100,000 ms continues from the buffer at 129,999 ms and
        // restarts the station at 130,000 ms.
        const bool stale = pausedAt && m_scheduler.clock().nowMs() - *pausedAt >= liveResumeLimit.count();
        // After a failed start or exhausted recovery nothing is loaded; after a long pause the
        // buffer is stale: both start the station again, at the live edge.
        if (state().status == PlayStatus::Stopped || stale) {
            // The same station again: the listener's sleep timer goes on.
            retireAlarm();
            co_await start(*state().station, contextForRestart(), false, true);
            co_return;
        }
    } else if (!state().onDemand()) {
        co_return;
    }
    m_engine->play();
    if (state().recording)
        co_return;
    m_sync->reportNowPlaying(true);
    m_sync->startHeartbeat();
}

QCoro::Task<> AudioNotifier::stop()
{
    retireAlarm();
    const auto ticket = m_playGeneration.start();
    const auto alive = m_alive.watch();
    // Copied because setState() below drops the item, while the last position and the final report
    // still need it.
    const PlayerState before = state();
    cancelSleepMachinery(true);
    // What the engine reports while it stops is about the source going away.
    m_sourcePending = true;
    m_loading = false;
    m_live->stop();
    cancelRecovery();
    m_sync->stopHeartbeat();
    m_sync->stopEpisodeSave();
    leaveSpeakerItem();
    const bool onSpeaker = isSonos();
    // The message is taken before the wait, since the target it describes may change meanwhile.
    const QString unreachable = sonosUnreachable();
    bool speakerStopped = true;
    // Silence first: the service hears about it afterwards, however slow it is.
    if (onSpeaker)
        speakerStopped = co_await sonosTransport([](koru::Koru &s) { return s.stop(); });
    else
        co_await m_engine->stop();
    if (!AliveFlag::alive(alive))
        co_return;
    // If a start came in during the wait, the state, the flags and the recovery count are its own
    // and must not be reset.
    if (!ticket.superseded()) {
        m_sourcePending = false;
        // Cancelled a second time, because a recovery may have been armed while the stop was being
        // waited for.
        cancelRecovery();
        m_recoveryResetTimer.cancel();
        m_recoveryAttempts = 0;
        m_livePausedAtMs.reset();
        PlayerState stopped = stoppedState();
        if (!speakerStopped)
            stopped.errorNotice = unreachable;
        setState(stopped);
    }
    if (before.episode)
        m_sync->saveEpisodePosition(false, before);
    m_sync->reportNowPlaying(false, before);
}

QCoro::Task<> AudioNotifier::finishForExit()
{
    const PlayerState before = state();
    m_playGeneration.bump();
    m_live->stop();
    cancelRecovery();
    m_sync->stopHeartbeat();
    m_sync->stopEpisodeSave();
    const auto alive = m_alive.watch();
    co_await m_engine->stop();
    if (!AliveFlag::alive(alive))
        co_return;
    // Unlike in stop(), the save and the report are awaited: the app is closing, and the caller
    // needs to know when they are done.
    if (before.episode)
        co_await m_sync->saveEpisodePosition(false, before);
    if (before.status == PlayStatus::Playing && AliveFlag::alive(alive))
        co_await m_sync->reportNowPlaying(false, before);
}

// The name is taken by value because the signal's reference may be gone once the coroutine has
// suspended.
QCoro::Task<> AudioNotifier::stopForTakeover(QString deviceName)
{
    retireAlarm();
    m_playGeneration.bump();
    const auto alive = m_alive.watch();
    m_sourcePending = true;
    m_loading = false;
    m_sync->stopHeartbeat();
    m_sync->stopEpisodeSave();
    m_live->stop();
    cancelRecovery();
    cancelSleepMachinery(true);
    leaveSpeakerItem();
    if (isSonos())
        co_await sonosTransport([](koru::Koru &s) { return s.stop(); });
    else
        co_await m_engine->stop();
    if (!AliveFlag::alive(alive))
        co_return;
    m_sourcePending = false;
    m_recoveryResetTimer.cancel();
    m_recoveryAttempts = 0;
    m_livePausedAtMs.reset();
    qCInfo(lcPlayback).noquote() << "playback moved to" << deviceName;
    // The other device's record stays as it is: this one says nothing more.
    PlayerState stopped = stoppedState();
    stopped.takeoverNotice = QStringLiteral("Playback moved to %1").arg(deviceName);
    setState(stopped);
}

QCoro::Task<> AudioNotifier::setVolume(double volume)
{
    const double clamped = qBound(0.0, volume, 1.0);
    // The listener's hand on the volume ends the ramp: what they chose is what they hear.
    m_alarmRampTimer.cancel();
    // outputVolume() returns this level while an alarm is active, so a restart of its station
    // keeps what the listener chose.
    m_alarmLevel = clamped;
    // The speaker takes whole steps from 0 to 100: a volume of 0.456 is sent as lround(45.6),
    // which is 46.
    if (koru::Koru *own = speaker()) {
        // Not waited for: the slider must not hang on a slow speaker.
        [](koru::Koru *target, int level) -> QCoro::Task<> {
            try {
                co_await speakerCall(sonosCommandLimit, target->setVolume(level));
            } catch (...) {
                qCWarning(lcPlayback).noquote() << "Sonos command failed:" << errorText(std::current_exception());
            }
        }(own, int(std::lround(clamped * 100)));
    } else {
        m_engine->setVolume(clamped);
    }
    // Published without waiting for the speaker, so the slider shows the chosen value even if the
    // command fails later.
    publish({.volume = clamped});
    // Nothing in this body is awaited, so this statement is what makes it a coroutine.
    co_return;
}

QCoro::Task<> AudioNotifier::setSpeed(double speed)
{
    // Limited before it is saved: a request for 4.0 is stored and used as 3.0.
    const double clamped = qBound(0.25, speed, 3.0);
    m_savedSpeed = clamped;
    if (m_preferences)
        m_preferences->setValue(QStringLiteral("playbackSpeed"), clamped);
    // Live radio always runs at 1.0: a rate change would end a live stream. The speed is kept
    // for the next episode or recording.
    if (isLiveRadio())
        co_return;
    // No command goes to the speaker for this; only the published speed changes.
    if (isSonos()) {
        publish({.speed = clamped});
        co_return;
    }
    const auto alive = m_alive.watch();
    co_await m_engine->setSpeed(clamped);
    if (AliveFlag::alive(alive))
        publish({.speed = clamped});
}

QCoro::Task<> AudioNotifier::playFromNowPlaying(QJsonObject payload)
{
    const std::optional<NowPlayingItem> item = NowPlayingItem::fromPayload(payload);
    if (!item)
        co_return;
    // An episode is played only together with its show; with the show absent, the station is tried
    // instead.
    if (item->episode && item->show)
        co_await playEpisode(*item->episode, *item->show);
    else if (item->station)
        co_await play(*item->station);
}

bool AudioNotifier::canSkipNext() const
{
    return canSkip();
}

bool AudioNotifier::canSkipPrevious() const
{
    return canSkip();
}

bool AudioNotifier::canSkip() const
{
    return m_contexts.canSkip();
}

QCoro::Task<> AudioNotifier::skipToNext()
{
    co_await skip(+1);
}

QCoro::Task<> AudioNotifier::skipToPrevious()
{
    co_await skip(-1);
}

QCoro::Task<> AudioNotifier::skip(int step)
{
    const PlaybackContexts::Step target = m_contexts.skipTarget(step);
    switch (target.kind) {
    case PlaybackContexts::Kind::Station: {
        // There is no wait between skipTarget() and at(), so the index still fits the list. The
        // list goes along as the new context, which keeps the neighbours for the next skip.
        const QList<RadioStation> stations = m_contexts.stations();
        co_await play(stations.at(target.index), stations);
        co_return;
    }
    case PlaybackContexts::Kind::Episode: {
        const QList<PodcastEpisode> episodes = m_contexts.episodes();
        const Podcast podcast = *m_contexts.episodePodcast();
        co_await playEpisode(episodes.at(target.index), podcast, episodes);
        co_return;
    }
    case PlaybackContexts::Kind::Recording: {
        const QList<Recording> recordings = m_contexts.recordings();
        co_await playRecordingFromList(recordings.at(target.index), recordings);
        co_return;
    }
    case PlaybackContexts::Kind::None:
        co_return;
    }
}

void AudioNotifier::clearErrorNotice()
{
    // A separate clear flag is needed because a field left unset in the changes means that it
    // stays as it is.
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
    if (state().onDemand()) {
        // For an episode of 600 s, a seek to 700 s goes to 600 s and one to -5 s goes to 0.
        // Without a known duration only the lower bound applies.
        Duration target = std::max(Duration::zero(), position);
        if (state().duration)
            target = std::min(target, *state().duration);
        // 45 minutes are 2,700,000 ms: an address obtained at 0 still serves a seek at 2,699,999
        // ms and is renewed from 2,700,000 ms on.
        if (state().recording && m_scheduler.clock().nowMs() - m_recordingUrlAtMs >= recordingUrlRenewAfter.count()) {
            co_await renewRecordingSource(target);
            co_return;
        }
        const auto alive = m_alive.watch();
        if (isSonos()) {
            const qint64 at = target.count();
            // When the speaker refuses the seek, the published position stays where it was.
            if (!co_await sonosTransport([at](koru::Koru &s) { return speakerSeek(s, at); }))
                co_return;
        } else {
            co_await m_engine->seek(target);
        }
        // Asked again after the wait: live radio may have started meanwhile, and this position
        // would not belong to it.
        if (AliveFlag::alive(alive) && state().onDemand())
            publish({.position = target});
        co_return;
    }
    if (isSonos() || !state().liveDvrAvailable())
        co_return;
    co_await m_engine->seek(std::max(Duration::zero(), position));
}

QCoro::Task<> AudioNotifier::dvrNudge(int seconds)
{
    if (state().sonosDvrActive) {
        // The speaker's offset counts backwards from live, so the sign flips: at 60 s behind, a
        // nudge of -15 gives 75 and one of +15 gives 45.
        co_await sonosDvrSeek(state().sonosDvrBackSec - seconds);
        co_return;
    }
    if (!state().liveDvrAvailable())
        co_return;
    const Duration position = state().position.value_or(Duration::zero());
    // At 100 s in a window of 120 s, +30 stops at 120 s and -130 at 0. Without a known window the
    // position itself is the upper limit, so only a step back moves.
    const Duration window = state().duration.value_or(position);
    const Duration target = std::clamp(position + std::chrono::seconds(seconds), Duration::zero(), window);
    co_await m_engine->seek(target);
}

void AudioNotifier::playStation(const RadioStation &station)
{
    // The returned task may be dropped: a QCoro task starts at once and runs on without its
    // handle.
    play(station);
}

void AudioNotifier::togglePlayPause()
{
    // Loading counts as playing, so the button pauses a start under way. Stopped goes to resume(),
    // which can start a failed station again.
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

} // namespace wavelorn
