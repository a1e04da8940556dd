// The playback controller with a speaker as the output: casting, the speaker's live rewind,
// pause and resume, the polls that keep the app in step with the speaker, and the change of
// output while something plays.
#include "playback/audio_notifier.h"

#include "api/api_providers.h"
#include "api/http_client.h"
#include "cast/cast_errors.h"
#include "cast/cast_format.h"
#include "cast/sonos_notifier.h"
#include "core/core_providers.h"
#include "core/errors.h"
#include "core/logging.h"
#include "cast/speaker_call.h"
#include "koru.h"
#include "zone_group.h"

namespace wavelorn {

namespace {

// Drives a speaker that fetches the audio itself, so the app sends commands and remembers what it
// sent. Casts go to the group's coordinator, the volume to the chosen speaker. A cast stores the
// address it expects, which later tells whether something else took the speaker over. Pausing a
// rewindable station stops it and notes the time, and resuming casts it again further back. A
// change of output stops the old one and starts an active item again. Waits can outlast the
// notifier or the item, hence the checks of the alive flag and the ticket after them.
int speakerVolume(double volume)
{
    // Clamped first, then rounded: 0.426 becomes 43, and 1.3 becomes 100.
    return int(std::lround(std::clamp(volume, 0.0, 1.0) * 100));
}

bool isHlsAddress(const QUrl &url)
{
    return url.path().endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive);
}

// The speaker's form of an HLS address: its scheme replaced, as with x-rincon-mp3radio (the
// speaker fetches it over plain HTTP).
QString hlsRadioUri(const QString &address)
{
    return QStringLiteral("hls-radio://") + cast::withoutScheme(address);
}


} // namespace

QString AudioNotifier::sonosUnreachable() const
{
    return QStringLiteral("Could not reach %1 - it may still be playing.").arg(sonosName());
}

void AudioNotifier::selectLocalOutput()
{
    m_fallingBack = true;
    m_registry.read(sonosProvider.notifier())->selectTarget(OutputTarget::local());
    m_fallingBack = false;
}

// In a Sonos group the coordinator controls playback for the members, so transport commands must
// go to it. When the group cannot be read or has no coordinator, the chosen speaker itself is
// used; null means there is none.
QCoro::Task<koru::Koru *> AudioNotifier::transportSpeaker()
{
    koru::Koru *own = speaker();
    if (!own)
        co_return nullptr;
    try {
        const std::optional<koru::ZoneGroup> group =
            co_await speakerCall(sonosQueryLimit, own->group());
        if (group && group->coordinator())
            co_return group->coordinator();
    } catch (...) {
        qCDebug(lcPlayback).noquote() << "no group for the speaker:" << errorText(std::current_exception());
    }
    co_return own;
}

// Takes the command as a function because the speaker to run it on is known only after the lookup.
// False covers a notifier that is gone, no speaker and a failed command; the command's error goes
// to the log.
QCoro::Task<bool> AudioNotifier::sonosTransport(std::function<QCoro::Task<>(koru::Koru &)> command)
{
    const auto alive = m_alive.watch();
    koru::Koru *target = co_await transportSpeaker();
    if (!AliveFlag::alive(alive) || !target)
        co_return false;
    try {
        co_await speakerCall(sonosCommandLimit, command(*target));
        co_return true;
    } catch (...) {
        qCWarning(lcPlayback).noquote() << "Sonos command failed:" << errorText(std::current_exception());
        co_return false;
    }
}

// Ends the app's watch over the speaker and forgets the pause marks and the expected address. It
// sends the speaker nothing: stopping the sound is left to the caller.
void AudioNotifier::leaveSpeakerItem()
{
    m_progressPoll.cancel();
    m_windowPoll.cancel();
    m_pausedTicker.cancel();
    m_transportWatch.cancel();
    m_stoppedSeen = 0;
    m_progressInFlight = false;
    m_sonosPausedAtMs.reset();
    m_backAtCast.reset();
    m_backAtPause.reset();
    m_expectedTransportUri.reset();
    if (m_icyReader)
        m_icyReader->close();
}

// ---- casting ------------------------------------------------------------------------------

QCoro::Task<bool> AudioNotifier::castStation(LiveSource source, GenerationCounter::Ticket ticket)
{
    const auto alive = m_alive.watch();
    const std::optional<QString> key = m_live->hlsStationKey();
    const std::optional<QString> playlist = m_live->hlsPlaylistUrl();
    // A rewindable station with an HLS session is cast through the service; others get the
    // station's own address below, without a rewind window.
    if (source.rewindable && key && playlist) {
        const bool ready = co_await waitForSonosCushion(ticket, *playlist);
        // The wait is long enough for the session to change: the cushion was checked for this key,
        // while sonosCastAt reads the key afresh.
        if (!ready || ticket.superseded() || m_live->hlsStationKey() != key || !isSonos())
            co_return false;
        co_await sonosCastAt(0);
        if (ticket.superseded())
            co_return false;
        // Both values begin at the minimum; sonosWindowTick sets the real window once it has read
        // the playlist.
        publish({.status = PlayStatus::Playing, .sonosDvrActive = true, .sonosDvrBackSec = sonosMinBackSec,
                 .sonosDvrWindowSec = sonosMinBackSec});
        startSonosWindowPoll();
        startSonosTransportWatch();
        co_return true;
    }
    koru::Koru *target = co_await transportSpeaker();
    if (!AliveFlag::alive(alive) || ticket.superseded())
        co_return false;
    if (!target)
        throw SonosUnreachableException(QStringLiteral("no speaker"));
    const QString address = source.url.toString();
    if (source.rewindable || isHlsAddress(source.url))
        co_await speakerCall(sonosCommandLimit, target->playUri(hlsRadioUri(address)));
    else
        co_await speakerCall(sonosCommandLimit, target->playUri(address, true));
    if (!AliveFlag::alive(alive) || ticket.superseded())
        co_return false;
    // Stored without the scheme, because the speaker may hold the address under another one, such
    // as hls-radio.
    m_expectedTransportUri = cast::withoutScheme(address);
    if (koru::Koru *own = speaker())
        co_await speakerCall(sonosCommandLimit, own->setVolume(speakerVolume(state().volume)));
    if (!AliveFlag::alive(alive) || ticket.superseded())
        co_return false;
    publish({.status = PlayStatus::Playing});
    startSonosTransportWatch();
    co_return true;
}

// Polls the playlist until it holds enough segments for the speaker to begin with. False means the
// cast is no longer wanted; running out of time gives true, so the cast is tried all the same.
QCoro::Task<bool> AudioNotifier::waitForSonosCushion(GenerationCounter::Ticket ticket, QString playlistUrl)
{
    const auto alive = m_alive.watch();
    Scheduler &scheduler = m_scheduler;
    std::shared_ptr<HttpClient> client = m_registry.read(httpClientProvider);
    const qint64 untilMs = scheduler.clock().nowMs() + sonosCushionLimit.count();
    while (scheduler.clock().nowMs() < untilMs) {
        HttpRequest request;
        request.url = QUrl(playlistUrl);
        request.timeLimit = sonosCommandLimit;
        try {
            const HttpResponse response = co_await client->send(std::move(request));
            // Four segments are the least that will do: with three it still waits.
            if (response.status == 200 && cast::playlistSegments(response.body) > 3)
                co_return AliveFlag::alive(alive) && !ticket.superseded();
        } catch (...) {
        }
        if (!AliveFlag::alive(alive) || ticket.superseded() || !isSonos())
            co_return false;
        co_await scheduler.sleep(sonosCushionRetry);
        if (!AliveFlag::alive(alive) || ticket.superseded() || !isSonos())
            co_return false;
    }
    co_return true;
}

// Puts the distance behind live into the address, so a rewind is a new cast and not a seek. Throws
// without a session or a speaker; castStation passes that on, while sonosDvrSeek and
// resumeOnSpeaker catch it.
QCoro::Task<> AudioNotifier::sonosCastAt(int backSec)
{
    const auto alive = m_alive.watch();
    const std::optional<QString> key = m_live->hlsStationKey();
    if (!key)
        throw SonosUnreachableException(QStringLiteral("no HLS session"));
    const QString base = m_registry.read(serviceBaseUrlProvider);
    const QString path = QStringLiteral("/api/radio/hls/%1/").arg(*key);
    const QString uri = hlsRadioUri(QStringLiteral("%1%2at?back=%3").arg(base, path).arg(backSec));
    koru::Koru *target = co_await transportSpeaker();
    if (!AliveFlag::alive(alive))
        co_return;
    if (!target)
        throw SonosUnreachableException(QStringLiteral("no speaker"));
    co_await speakerCall(sonosCommandLimit, target->playUri(uri));
    if (!AliveFlag::alive(alive))
        co_return;
    // The path without host or distance: it matches the station's stream at whatever distance it
    // was cast.
    m_expectedTransportUri = path;
    // Set after the command went through, so it tells where the current cast began; pauseOnSpeaker
    // takes it over.
    m_castBackSec = backSec;
    if (koru::Koru *own = speaker())
        co_await speakerCall(sonosCommandLimit, own->setVolume(speakerVolume(state().volume)));
}

// A failed cast or volume command throws to the caller, but a failed seek costs no more than the
// resume point: the item then plays from its start.
QCoro::Task<> AudioNotifier::castOnDemand(QString url, QString title, bool asRadio, qint64 resumeAtSec)
{
    const auto alive = m_alive.watch();
    koru::Koru *target = co_await transportSpeaker();
    if (!AliveFlag::alive(alive))
        co_return;
    if (!target)
        throw SonosUnreachableException(QStringLiteral("no speaker"));
    co_await speakerCall(sonosCommandLimit, target->playUri(url, asRadio, title));
    if (!AliveFlag::alive(alive))
        co_return;
    m_expectedTransportUri = cast::withoutScheme(url);
    if (koru::Koru *own = speaker())
        co_await speakerCall(sonosCommandLimit, own->setVolume(speakerVolume(state().volume)));
    if (!AliveFlag::alive(alive) || resumeAtSec <= 0)
        co_return;
    try {
        co_await speakerCall(sonosCommandLimit, speakerSeek(*target, resumeAtSec * 1000));
    } catch (...) {
        qCDebug(lcPlayback).noquote() << "speaker resume seek failed:" << errorText(std::current_exception());
    }
}

void AudioNotifier::startIcyReader(const RadioStation &station)
{
    // Closed before the early return below, so titles of the previous station do not go on
    // arriving.
    if (m_icyReader)
        m_icyReader->close();
    // The service's side channel names the titles already.
    if (m_live->nowPlayingUrl() || !isSonos())
        return;
    // Made once and used again for later stations; connecting on each start would deliver a title
    // several times.
    if (!m_icyReader) {
        m_icyReader = std::make_unique<IcyMetadataReader>(std::make_unique<QtHttpClient>(m_scheduler));
        connect(m_icyReader.get(), &IcyMetadataReader::titleReceived, this, [this](const QString &title) {
            if (!title.isEmpty() && isSonos())
                onLiveTitle(title);
        });
    }
    m_icyReader->titleStream(QUrl(station.playUrl()));
}

// ---- live rewind on the speaker -----------------------------------------------------------

void AudioNotifier::startSonosWindowPoll()
{
    m_windowPoll = Timer::periodic(m_scheduler, sonosWindowInterval, this, [this]() { sonosWindowTick(); });
}

QCoro::Task<> AudioNotifier::sonosWindowTick()
{
    if (!state().sonosDvrActive || !m_live->hlsPlaylistUrl()) {
        m_windowPoll.cancel();
        co_return;
    }
    const auto alive = m_alive.watch();
    std::shared_ptr<HttpClient> client = m_registry.read(httpClientProvider);
    HttpRequest request;
    request.url = QUrl(*m_live->hlsPlaylistUrl());
    // As long as the interval, so requests do not pile up behind a slow answer.
    request.timeLimit = sonosWindowInterval;
    try {
        const HttpResponse response = co_await client->send(std::move(request));
        if (!AliveFlag::alive(alive) || !state().sonosDvrActive || response.status != 200)
            co_return;
        const double window = cast::playlistWindowSec(response.body);
        if (window > 0)
            publish({.sonosDvrWindowSec = int(std::lround(window))});
    } catch (...) {
    }
}

QCoro::Task<> AudioNotifier::sonosDvrSeek(int backSec)
{
    if (!isSonos() || !m_live->hlsStationKey())
        co_return;
    // The upper bound is raised to the minimum if the window is smaller, because std::clamp needs
    // ordered bounds. With a window of 600 s, above the minimum, a wish for 900 becomes 600.
    const int clamped = std::clamp(backSec, sonosMinBackSec, std::max(state().sonosDvrWindowSec, sonosMinBackSec));
    // While paused nothing is cast. The marks are set as if the pause had begun now at the new
    // place, and resumeOnSpeaker casts from there.
    if (m_sonosPausedAtMs) {
        m_sonosPausedAtMs = m_scheduler.clock().nowMs();
        m_backAtCast = clamped;
        m_backAtPause = clamped;
        publish({.sonosDvrBackSec = clamped});
        co_return;
    }
    const auto alive = m_alive.watch();
    try {
        co_await sonosCastAt(clamped);
        if (AliveFlag::alive(alive))
            publish({.sonosDvrBackSec = clamped});
    } catch (...) {
        if (AliveFlag::alive(alive))
            qCWarning(lcPlayback).noquote() << "sonos dvr seek failed:" << errorText(std::current_exception());
    }
}

void AudioNotifier::startSonosPausedTicker()
{
    // Live runs on during a pause, so the distance grows with the clock: paused at 40 s behind, it
    // shows 65 after 25 s, up to the size of the window.
    m_pausedTicker = Timer::periodic(m_scheduler, 1s, this, [this]() {
        if (!m_sonosPausedAtMs || !m_backAtPause) {
            m_pausedTicker.cancel();
            return;
        }
        const int elapsed = int((m_scheduler.clock().nowMs() - *m_sonosPausedAtMs) / 1000);
        publish({.sonosDvrBackSec = std::clamp(elapsed + *m_backAtPause, sonosMinBackSec,
                                               std::max(state().sonosDvrWindowSec, sonosMinBackSec))});
    });
}

// ---- pause and resume ---------------------------------------------------------------------

QCoro::Task<> AudioNotifier::pauseOnSpeaker()
{
    const auto alive = m_alive.watch();
    if (isLiveRadio()) {
        // Without a rewind window there is no place to come back to, so pausing plain live radio
        // is a stop.
        if (!state().sonosDvrActive || !m_live->hlsStationKey()) {
            co_await stop();
            co_return;
        }
        const bool stopped = co_await sonosTransport([](koru::Koru &s) { return s.stop(); });
        if (!AliveFlag::alive(alive))
            co_return;
        if (!stopped) {
            publish({.errorNotice = sonosUnreachable()});
            co_return;
        }
        m_sonosPausedAtMs = m_scheduler.clock().nowMs();
        // Two distances are kept: the one in the cast address, from which the resume computes the
        // next address, and the one shown to the listener.
        m_backAtCast = m_castBackSec;
        m_backAtPause = state().sonosDvrBackSec;
        startSonosPausedTicker();
        publish({.status = PlayStatus::Paused});
    } else {
        const bool paused = co_await sonosPauseVerified();
        if (!AliveFlag::alive(alive))
            co_return;
        if (!paused) {
            publish({.errorNotice = sonosUnreachable()});
            co_return;
        }
        publish({.status = PlayStatus::Paused});
    }
    if (state().episode)
        m_sync->saveEpisodePosition();
    m_sync->reportNowPlaying(false);
    m_sync->stopHeartbeat();
}

// An accepted pause is no proof of silence, so the state is read back after a settling time and
// the pause sent again, up to four rounds. False means it could not be sent or did not take.
QCoro::Task<bool> AudioNotifier::sonosPauseVerified()
{
    const auto alive = m_alive.watch();
    Scheduler &scheduler = m_scheduler;
    for (int round = 1; round <= 4; ++round) {
        const bool sent = co_await sonosTransport([](koru::Koru &s) { return s.pause(); });
        if (!AliveFlag::alive(alive) || !sent)
            co_return false;
        co_await scheduler.sleep(sonosPauseSettle);
        if (!AliveFlag::alive(alive))
            co_return false;
        koru::Koru *target = co_await transportSpeaker();
        if (!AliveFlag::alive(alive) || !target)
            co_return false;
        QString transport;
        try {
            const koru::Results info =
                co_await speakerCall(sonosQueryLimit, target->getCurrentTransportInfo());
            transport = info.value(QStringLiteral("current_transport_state"));
        } catch (...) {
            qCInfo(lcPlayback).noquote() << "Sonos pause verify failed:" << errorText(std::current_exception());
            // The command went through and just the check failed, so the pause is believed.
            co_return true;
        }
        if (transport == QLatin1String("PAUSED_PLAYBACK") || transport == QLatin1String("STOPPED"))
            co_return true;
        qCInfo(lcPlayback).noquote() << QStringLiteral("Sonos still %1 after pause (round %2/4)").arg(transport).arg(round);
    }
    co_return false;
}

QCoro::Task<bool> AudioNotifier::sonosTransportHijacked()
{
    if (!m_expectedTransportUri || !speaker())
        co_return false;
    const QString expected = *m_expectedTransportUri;
    try {
        const koru::Results info =
            co_await speakerCall(sonosQueryLimit, speaker()->getCurrentTrackInfo());
        // A partial match is enough, since the speaker's address may carry a scheme or a query
        // around the expected part. A failed query answers false, so the resume sends play as
        // usual.
        co_return !info.value(QStringLiteral("uri")).trimmed().contains(expected);
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> AudioNotifier::resumeOnSpeaker()
{
    const auto alive = m_alive.watch();
    if (isLiveRadio() && m_sonosPausedAtMs) {
        const RadioStation station = *state().station;
        const int elapsed = int((m_scheduler.clock().nowMs() - *m_sonosPausedAtMs) / 1000);
        const int atCast = m_backAtCast.value_or(m_castBackSec);
        const int atPause = m_backAtPause.value_or(state().sonosDvrBackSec);
        // The marks are read above and cleared before the waits, so the ticker cannot publish an
        // older distance over the new one.
        m_pausedTicker.cancel();
        m_sonosPausedAtMs.reset();
        m_backAtCast.reset();
        m_backAtPause.reset();
        bool replay = true;
        // The stream goes on where it stopped if the window still reaches that place: cast at 20 s
        // back and paused for 30 s, it is cast again at 50. Otherwise the station is started anew.
        if (m_live->hlsStationKey() && state().sonosDvrWindowSec - sonosMinBackSec >= atCast + elapsed) {
            try {
                co_await sonosCastAt(atCast + elapsed);
                if (!AliveFlag::alive(alive))
                    co_return;
                publish({.status = PlayStatus::Playing, .sonosDvrBackSec = std::max(atPause + elapsed, sonosMinBackSec)});
                m_sync->reportNowPlaying(true);
                m_sync->startHeartbeat();
                replay = false;
            } catch (...) {
                if (!AliveFlag::alive(alive))
                    co_return;
                qCWarning(lcPlayback).noquote()
                    << "sonos resume re-cast failed, replaying live:" << errorText(std::current_exception());
            }
        }
        // Stands outside the catch, where co_await is allowed, and serves both a failed cast and a
        // place that fell out of the window.
        if (replay)
            co_await start(station, contextForRestart(), false, true);
        co_return;
    }
    if (isLiveRadio()) {
        // Play would resume whatever the speaker holds; if that is not the app's stream, the
        // station is started again instead.
        const bool hijacked = co_await sonosTransportHijacked();
        if (!AliveFlag::alive(alive))
            co_return;
        if (hijacked) {
            co_await start(*state().station, contextForRestart(), false, true);
            co_return;
        }
    }
    co_await sonosTransport([](koru::Koru &s) { return s.play(); });
    if (!AliveFlag::alive(alive))
        co_return;
    publish({.status = PlayStatus::Playing});
    if (state().onDemand() && !m_progressPoll.isActive())
        startSonosPolling();
    if (state().recording)
        co_return;
    m_sync->reportNowPlaying(true);
    m_sync->startHeartbeat();
}

// ---- change of output ---------------------------------------------------------------------

QCoro::Task<> AudioNotifier::stopPreviousOutput(OutputTarget previous)
{
    if (!previous.isSpeaker()) {
        co_await m_engine->stop();
        co_return;
    }
    koru::Koru *old = previous.speaker;
    try {
        co_await speakerCall(sonosCommandLimit, old->stop());
    } catch (...) {
        qCWarning(lcPlayback).noquote() << "Sonos command failed:" << errorText(std::current_exception());
    }
}

void AudioNotifier::onTargetChanged(const OutputTarget &previous, const OutputTarget &next)
{
    Q_UNUSED(next);
    if (!state().hasItem() || state().status == PlayStatus::Stopped)
        return;
    // Loading counts as active: an item still on its way moves to the new output as well.
    const bool wasActive = state().status == PlayStatus::Playing || state().status == PlayStatus::Loading;
    leaveSpeakerItem();
    stopPreviousOutput(previous);
    if (!wasActive) {
        // A paused item is not carried over. The new generation makes loads still waiting give up,
        // so they cannot overwrite the stopped state.
        m_playGeneration.bump();
        leaveCurrentItem();
        m_sync->stopHeartbeat();
        cancelSleepMachinery(true);
        setState(stoppedState());
        return;
    }
    // The same listening on another output: the sleep timer goes on, armed for that output.
    m_restartingForOutput = true;
    // Copied out first, because the play calls below write to m_contexts themselves.
    const QList<Recording> recordings = m_contexts.recordings();
    const QList<PodcastEpisode> episodes = m_contexts.episodes();
    if (state().recording && state().recordingUrl)
        playRecording(*state().recording, *state().recordingUrl,
                      recordings.isEmpty() ? std::nullopt : std::optional(recordings));
    else if (state().episode)
        playEpisode(*state().episode, state().podcastOrEmpty(),
                    episodes.isEmpty() ? std::nullopt : std::optional(episodes));
    else if (state().station)
        start(*state().station, contextForRestart(), false, true);
    // Can be lowered right away: a QCoro task runs at once up to its first wait, and playEpisode
    // and playRecording reach carrySleepTimer before that.
    m_restartingForOutput = false;
    // Armed anew from the carried end time, since a speaker stops at the end while the engine
    // needs room for the fade.
    armSleepTimer();
}

} // namespace wavelorn
