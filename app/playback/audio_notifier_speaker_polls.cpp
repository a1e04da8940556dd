// The playback controller's polls of a speaker: progress of an episode or recording, and the
// speaker's own transport, which says when it was stopped at the speaker itself.
#include "playback/audio_notifier.h"

#include "cast/cast_format.h"
#include "cast/speaker_call.h"
#include "core/logging.h"
#include "koru.h"

namespace wavelorn {

// ---- progress poll ------------------------------------------------------------------------

void AudioNotifier::startSonosPolling()
{
    m_progressPoll.cancel();
    m_progressFailures = 0;
    m_pausedButMoving = 0;
    m_progressInFlight = false;
    startSonosTransportWatch();
    m_progressPoll = Timer::periodic(m_scheduler, sonosProgressInterval, this, [this]() {
        if (!isSonos()) {
            m_progressPoll.cancel();
            return;
        }
        if (!m_progressInFlight)
            sonosProgressTick();
    });
}

QCoro::Task<> AudioNotifier::sonosProgressTick()
{
    koru::Koru *own = speaker();
    if (!own)
        co_return;
    const auto alive = m_alive.watch();
    m_progressInFlight = true;
    koru::Results info;
    bool ok = true;
    try {
        info = co_await speakerCall(sonosQueryLimit, own->getCurrentTrackInfo());
    } catch (...) {
        ok = false;
    }
    if (!AliveFlag::alive(alive))
        co_return;
    m_progressInFlight = false;
    if (!m_progressPoll.isActive())
        co_return;
    if (!ok) {
        if (++m_progressFailures == 3)
            publish({.errorNotice = sonosUnreachable()});
        co_return;
    }
    m_progressFailures = 0;
    const std::optional<Duration> position = cast::parseTrackTime(info.value(QStringLiteral("position")));
    std::optional<Duration> duration = cast::parseTrackTime(info.value(QStringLiteral("duration")));
    if (duration && *duration < 1s)
        duration.reset();

    const std::optional<Duration> shown = state().position;
    const bool atStart = position && *position == Duration::zero() && shown && *shown > Duration::zero();
    const bool atEnd = position && duration && *position >= *duration - 1s;
    if (state().onDemand() && position && (atStart || atEnd)) {
        m_progressInFlight = true;
        QString transport;
        try {
            const koru::Results t =
                co_await speakerCall(sonosQueryLimit, own->getCurrentTransportInfo());
            transport = t.value(QStringLiteral("current_transport_state"));
        } catch (...) {
        }
        if (!AliveFlag::alive(alive))
            co_return;
        m_progressInFlight = false;
        const Duration length = duration ? *duration : state().duration.value_or(Duration::zero());
        const Duration last = std::max(*position, shown.value_or(Duration::zero()));
        // A speaker goes back to 0 when an item ends, and also when it is stopped mid-way: only
        // the first is the end (and marks an episode as heard).
        if (transport == QLatin1String("STOPPED") && length > Duration::zero() && last < length - 3s) {
            co_await stoppedAtSpeaker();
            co_return;
        }
        if (transport == QLatin1String("STOPPED")) {
            m_progressPoll.cancel();
            m_sync->stopHeartbeat();
            const Duration end = duration ? *duration : state().duration.value_or(state().position.value_or(Duration::zero()));
            publish({.status = PlayStatus::Paused, .position = end});
            if (state().episode)
                m_sync->saveEpisodePosition(true);
            co_return;
        }
    }
    if (state().status == PlayStatus::Paused && shown && position && *position > *shown + 800ms) {
        if (++m_pausedButMoving >= 2) {
            qCInfo(lcPlayback) << "Sonos playing while app paused; syncing to playing";
            m_pausedButMoving = 0;
            publish({.status = PlayStatus::Playing});
        }
    } else {
        m_pausedButMoving = 0;
    }
    if (position) {
        if (duration)
            publish({.position = *position, .duration = *duration});
        else
            publish({.position = *position});
    }
}

// ---- the speaker's own transport ----------------------------------------------------------

void AudioNotifier::startSonosTransportWatch()
{
    m_stoppedSeen = 0;
    m_transportWatchFailures = 0;
    m_transportWatch = Timer::periodic(m_scheduler, sonosTransportWatchInterval, this, [this]() {
        if (!isSonos()) {
            m_transportWatch.cancel();
            return;
        }
        sonosTransportWatchTick();
    });
}

QCoro::Task<> AudioNotifier::sonosTransportWatchTick()
{
    // Taken before the first wait: the controller may be gone when the speaker answers.
    const auto alive = m_alive.watch();
    koru::Koru *target = co_await transportSpeaker();
    if (!AliveFlag::alive(alive) || !target)
        co_return;
    QString transport;
    bool ok = true;
    try {
        const koru::Results info =
            co_await speakerCall(sonosQueryLimit, target->getCurrentTransportInfo());
        transport = info.value(QStringLiteral("current_transport_state"));
    } catch (...) {
        ok = false;
    }
    if (!AliveFlag::alive(alive) || !m_transportWatch.isActive())
        co_return;
    if (!ok) {
        // A live station has no progress poll: without this a speaker that is gone would be
        // shown playing until the listener pressed something.
        if (!m_progressPoll.isActive() && state().status == PlayStatus::Playing && ++m_transportWatchFailures == 3)
            publish({.errorNotice = sonosUnreachable()});
        co_return;
    }
    m_transportWatchFailures = 0;
    // Two looks in a row: a speaker between two segments may say STOPPED for a moment.
    if (state().status != PlayStatus::Playing || transport != QLatin1String("STOPPED")) {
        m_stoppedSeen = 0;
        co_return;
    }
    if (++m_stoppedSeen >= 2)
        co_await stoppedAtSpeaker();
}

QCoro::Task<> AudioNotifier::stoppedAtSpeaker()
{
    qCInfo(lcPlayback) << "the speaker stopped playing";
    const PlayerState before = state();
    const auto alive = m_alive.watch();
    m_playGeneration.bump();
    leaveCurrentItem();
    m_sync->stopHeartbeat();
    cancelSleepMachinery(true);
    setState(stoppedState());
    if (before.episode)
        co_await m_sync->saveEpisodePosition(false, before);
    if (AliveFlag::alive(alive))
        co_await m_sync->reportNowPlaying(false, before);
}

} // namespace wavelorn
