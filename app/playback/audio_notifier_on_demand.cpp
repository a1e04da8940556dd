// The playback controller's on-demand items: podcast episodes (resumed where the listener left
// them) and recordings (from their signed addresses, renewed when they expire), on this device
// or a speaker.
#include "playback/audio_notifier.h"

#include "account/account_providers.h"
#include "core/errors.h"
#include "core/logging.h"
#include "playback/playback_messages.h"
#include "podcast/podcast_api_provider.h"
#include "recording/recordings_providers.h"

namespace wavelorn {

// Starts episodes and recordings, and ends a failed start on the engine in a stopped state with a
// notice. A play call takes a ticket from the generation counter, sets a loading state, then opens
// the source on the engine or casts it; after a wait it checks the ticket and gives up if a newer
// call has taken over. Recordings from a list first fetch an address and play if nothing else
// began meanwhile. On the engine, the loading flag falls when the source is ready, just before
// play.
void AudioNotifier::reportOnDemandFailure(const QString &title, std::exception_ptr error)
{
    qCWarning(lcPlayback).noquote() << QStringLiteral("Playback failed for %1: %2").arg(title, errorText(error));
    PlayerState stopped = stoppedState();
    // The listener tapped and heard nothing: say why.
    stopped.errorNotice = playbackErrorMessage(error, title);
    setState(stopped);
}

// Zero means play from the beginning: it is the answer for a missing token, a completed episode, a
// position that is no number or too small, and a failed request, so a lost resume point does not
// stop the episode.
QCoro::Task<qint64> AudioNotifier::episodeResumeSeconds(QString episodeId)
{
    const std::optional<QString> token = m_registry.read(storeProvider).accessToken;
    if (!token)
        co_return 0;
    try {
        const std::shared_ptr<PodcastApi> api = m_registry.read(podcastApiProvider);
        const QJsonObject reply = co_await api->getPosition(episodeId, *token);
        if (reply.value(QLatin1String("completed")).toBool(false))
            co_return 0;
        const QJsonValue position = reply.value(QLatin1String("position_seconds"));
        const double seconds = position.isDouble() ? position.toDouble() : 0.0;
        // Under a second is the very start; beyond a day is no position.
        if (!(seconds >= 1.0) || seconds > 86400.0 * 7)
            co_return 0;
        // The fraction is dropped: 75.9 resumes at 75.
        co_return qint64(seconds);
    } catch (...) {
        qCDebug(lcPlayback).noquote() << "no resume point:" << errorText(std::current_exception());
        co_return 0;
    }
}

// On a speaker the resume point is awaited before the cast and goes along with it; on the engine
// it is awaited after the source is open. Errors of either way end in the one outer catch, which
// also stops the episode saving.
QCoro::Task<> AudioNotifier::playEpisode(PodcastEpisode episode, Podcast podcast,
                                         std::optional<QList<PodcastEpisode>> context)
{
    retireAlarm();
    const auto ticket = m_playGeneration.start();
    m_contexts.setEpisodes(episode, podcast, context);
    leaveCurrentItem();

    PlayerState fresh = loadingState(m_savedSpeed);
    fresh.episode = episode;
    fresh.podcast = podcast;
    // Must run before setState: it copies the timer from the old state, which setState replaces.
    carrySleepTimer(fresh, false);
    setState(fresh);

    m_sourcePending = true;
    // While this is set, onEnginePlayerState still reports loading but ignores readiness and ends,
    // which do not yet belong to the new episode.
    m_loading = true;
    try {
        // The resume point is asked for while the engine opens the source: both take a round
        // trip, and the seek needs both.
        QCoro::Task<qint64> resumeTask = episodeResumeSeconds(episode.episode_id);
        if (isSonos()) {
            m_sourcePending = false;
            m_loading = false;
            const qint64 resumeAt = co_await resumeTask;
            if (ticket.superseded())
                co_return;
            co_await castOnDemand(episode.audio_url, episode.title, false, resumeAt);
            if (ticket.superseded())
                co_return;
            publish({.status = PlayStatus::Playing});
            startSonosPolling();
            m_sync->startEpisodeSave();
            m_sync->reportNowPlaying(true);
            m_sync->startHeartbeat();
            co_return;
        }
        m_engine->setVolume(state().volume);
        co_await m_engine->setSpeed(m_savedSpeed);
        if (ticket.superseded())
            co_return;
        m_sourcePending = false;
        co_await m_engine->setSource(QUrl(episode.audio_url), onDemandLoadLimit);
        if (ticket.superseded())
            co_return;
        const qint64 resumeAt = co_await resumeTask;
        if (ticket.superseded())
            co_return;
        if (resumeAt > 0) {
            // A failed seek is caught here, so the episode plays from the start instead of landing
            // in the outer catch as a playback failure.
            try {
                co_await m_engine->seek(std::chrono::seconds(resumeAt));
            } catch (...) {
                qCDebug(lcPlayback).noquote() << "resume seek failed:" << errorText(std::current_exception());
            }
            if (ticket.superseded())
                co_return;
        }
        // Lowered before play, or onEnginePlayerState would drop the engine's report that it is
        // playing.
        m_loading = false;
        m_engine->play();
        takeEngineAnnouncements();
        m_sync->startEpisodeSave();
        m_sync->reportNowPlaying(true);
        m_sync->startHeartbeat();
    } catch (...) {
        // A newer call owns the flags and the state by now; lowering them would disturb its load.
        if (ticket.superseded())
            co_return;
        m_sourcePending = false;
        m_loading = false;
        m_sync->stopEpisodeSave();
        if (isSonos()) {
            qCWarning(lcPlayback).noquote() << QStringLiteral("Sonos unreachable while starting %1: %2")
                                                   .arg(episode.title, errorText(std::current_exception()));
            leaveSpeakerItem();
            PlayerState stopped = stoppedState();
            stopped.errorNotice = sonosUnreachable();
            setState(stopped);
            co_return;
        }
        reportOnDemandFailure(episode.title, std::current_exception());
    }
}

// Unlike an episode, a recording that cannot be cast goes on to the local engine: the speaker
// branch falls through to the code below it when the cast fails.
QCoro::Task<> AudioNotifier::playRecording(Recording recording, QString url, std::optional<QList<Recording>> context)
{
    retireAlarm();
    const auto ticket = m_playGeneration.start();
    m_contexts.setRecordings(recording, context);
    leaveCurrentItem();
    // Recordings are nobody else's business: no now-playing record, no takeover.
    m_sync->stopHeartbeat();
    // The age of the address counts from here; renewRecordingSource sets it anew when it gets a
    // fresh one.
    m_recordingUrlAtMs = m_scheduler.clock().nowMs();

    PlayerState fresh = loadingState(m_savedSpeed);
    fresh.recording = recording;
    fresh.recordingUrl = url;
    carrySleepTimer(fresh, false);
    setState(fresh);

    if (isSonos()) {
        // Read before the fallback switches the output, because the notice names the speaker that
        // failed.
        const QString name = sonosName();
        // C++ allows no co_await in a catch handler, so the result is kept here and the local
        // start follows after the block.
        bool cast = false;
        try {
            const QString title = recording.trackTitle.isEmpty() ? recording.stationName : recording.trackTitle;
            co_await castOnDemand(url, title, false, 0);
            cast = true;
        } catch (...) {
            if (ticket.superseded())
                co_return;
            qCWarning(lcPlayback).noquote()
                << "Sonos unreachable while starting recording:" << errorText(std::current_exception());
            selectLocalOutput();
            leaveSpeakerItem();
            publish({.status = PlayStatus::Loading, .errorNotice = speakerFallbackMessage(name)});
        }
        if (ticket.superseded())
            co_return;
        if (cast) {
            publish({.status = PlayStatus::Playing});
            startSonosPolling();
            co_return;
        }
    }

    m_sourcePending = true;
    m_loading = true;
    try {
        m_engine->setVolume(state().volume);
        co_await m_engine->setSpeed(m_savedSpeed);
        if (ticket.superseded())
            co_return;
        m_sourcePending = false;
        co_await m_engine->setSource(QUrl(url), onDemandLoadLimit);
        if (ticket.superseded())
            co_return;
        m_loading = false;
        m_engine->play();
        takeEngineAnnouncements();
    } catch (...) {
        if (ticket.superseded())
            co_return;
        m_sourcePending = false;
        m_loading = false;
        reportOnDemandFailure(recording.displayTitle(), std::current_exception());
    }
}

// No value means there is no access token; a failed request throws. playRecordingFromList turns
// both into a notice, while renewRecordingSource publishes nothing.
QCoro::Task<std::optional<QString>> AudioNotifier::recordingAudioUrl(QString recordingId)
{
    const std::optional<QString> token = m_registry.read(storeProvider).accessToken;
    if (!token)
        co_return std::nullopt;
    // A signed address: the player's requests (and its logs) never carry the access token, and
    // it outlives the token's quarter of an hour.
    const std::shared_ptr<RecordingsApi> api = m_registry.read(recordingsApiProvider);
    const SignedAudioUrl signedUrl = co_await api->signedAudioUrl(*token, recordingId);
    co_return signedUrl.url;
}

QCoro::Task<> AudioNotifier::playRecordingFromList(Recording recording, std::optional<QList<Recording>> context)
{
    const auto alive = m_alive.watch();
    // The generation is read, not advanced, so what plays now goes on while the address is
    // fetched. If it was 7 and another item starts, it is 8 on return and this request is dropped.
    const quint64 generation = m_playGeneration.value();
    std::optional<QString> url;
    try {
        url = co_await recordingAudioUrl(recording.id);
    } catch (...) {
        // The wait may outlive the notifier: no member may be touched before this check.
        if (!AliveFlag::alive(alive))
            co_return;
        const std::exception_ptr error = std::current_exception();
        qCWarning(lcPlayback).noquote()
            << QStringLiteral("No address for %1: %2").arg(recording.displayTitle(), errorText(error));
        if (m_playGeneration.value() == generation)
            publish({.errorNotice = playbackErrorMessage(error, recording.displayTitle())});
        co_return;
    }
    // Something else started while the address was on its way: that wins.
    if (!AliveFlag::alive(alive) || m_playGeneration.value() != generation)
        co_return;
    if (!url) {
        publish({.errorNotice = QStringLiteral("Log in to play your recordings.")});
        co_return;
    }
    co_await playRecording(std::move(recording), *url, std::move(context));
}

// Swaps the address under the current recording without a new loading state: the item and its
// context stay, and playback goes on at the given position.
QCoro::Task<> AudioNotifier::renewRecordingSource(Duration position)
{
    if (!state().recording)
        co_return;
    const auto ticket = m_playGeneration.start();
    const Recording recording = *state().recording;
    // Taken before the source changes, so a paused recording comes back paused at its position.
    const bool wasPlaying = state().status == PlayStatus::Playing;
    try {
        const std::optional<QString> url = co_await recordingAudioUrl(recording.id);
        if (ticket.superseded() || !url)
            co_return;
        m_recordingUrlAtMs = m_scheduler.clock().nowMs();
        m_sourcePending = false;
        m_loading = true;
        co_await m_engine->setSource(QUrl(*url), onDemandLoadLimit);
        if (ticket.superseded())
            co_return;
        // The seek comes before play and while m_loading is still set, so the start of the
        // recording is not heard first.
        co_await m_engine->seek(position);
        if (ticket.superseded())
            co_return;
        m_loading = false;
        if (wasPlaying)
            m_engine->play();
    } catch (...) {
        if (ticket.superseded())
            co_return;
        m_loading = false;
        qCWarning(lcPlayback).noquote() << "recording address not renewed:" << errorText(std::current_exception());
    }
}

} // namespace wavelorn
