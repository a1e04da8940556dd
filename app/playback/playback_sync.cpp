/*
 * Saves the episode position, publishes what this device plays and checks whether another device
 * has taken over. Two periodic timers drive it, and the saves and reports can also be called
 * directly with a given state. Each beat first reads the shared record, then either asks for a
 * takeover or renews this device's claim. The calls are coroutines that may outlive the object, so
 * they check a liveness flag before touching members after a wait.
 */
#include "playback/playback_sync.h"

#include "account/account_providers.h"
#include "core/errors.h"
#include "core/logging.h"
#include "playback/now_playing_item.h"
#include "podcast/podcast_api_provider.h"

namespace wavelorn {

namespace {

// Part seconds are cut off, so 1999 ms gives 1. A missing duration gives 0, which callers must
// tell apart themselves where it matters.
qint64 wholeSecondsOf(const std::optional<Duration> &duration)
{
    return duration ? std::chrono::duration_cast<std::chrono::seconds>(*duration).count() : 0;
}

} // namespace

// The registry and scheduler are held by reference and must outlive this object. The state
// function is called anew whenever the current state is needed.
PlaybackSync::PlaybackSync(Registry &registry, Scheduler &scheduler, std::function<PlayerState()> state, QObject *parent)
    : QObject(parent), m_registry(registry), m_scheduler(scheduler), m_state(std::move(state))
{
}

PlaybackSync::~PlaybackSync()
{
    shutdown();
}

void PlaybackSync::shutdown()
{
    // Marks the object dead so that a coroutine resumed later returns before it uses a member. The
    // destructor runs this again after an explicit shutdown.
    m_alive.kill();
    m_episodeSave.cancel();
    m_heartbeat.cancel();
}

std::optional<QString> PlaybackSync::accessToken() const
{
    return m_registry.read(storeProvider).accessToken;
}

void PlaybackSync::startEpisodeSave()
{
    m_episodeSave = Timer::periodic(m_scheduler, episodeSaveInterval, this, [this]() { saveEpisodePosition(); });
}

void PlaybackSync::stopEpisodeSave()
{
    m_episodeSave.cancel();
}

QCoro::Task<> PlaybackSync::saveEpisodePosition(bool completed, std::optional<PlayerState> of)
{
    // The state is copied before the first wait, so a save for an item that is being left keeps
    // that item's position even if playback moves on.
    const PlayerState state = of ? std::move(*of) : m_state();
    const std::optional<QString> token = accessToken();
    if (!state.episode || !token)
        co_return;
    EpisodePositionSave save;
    save.positionSeconds = wholeSecondsOf(state.position);
    // An unknown length leaves the field untouched, since wholeSecondsOf would turn it into 0.
    if (state.duration)
        save.durationSeconds = wholeSecondsOf(state.duration);
    save.completed = completed;
    save.clientUpdatedAt = m_scheduler.clock().now();
    const std::shared_ptr<PodcastApi> api = m_registry.read(podcastApiProvider);
    try {
        // No liveness check is needed here: nothing after this wait touches a member, and the
        // local pointer keeps the service object alive.
        co_await api->putPosition(state.episode->episode_id, save, *token);
    } catch (...) {
        qCDebug(lcPlayback).noquote() << "episode position not saved:" << errorText(std::current_exception());
    }
}

QCoro::Task<> PlaybackSync::reportNowPlaying(bool playing, std::optional<PlayerState> of)
{
    const PlayerState state = of ? std::move(*of) : m_state();
    const std::optional<QString> token = accessToken();
    const std::optional<QJsonObject> item = NowPlayingItem::itemJson(state);
    if (!token || !item)
        co_return;
    const auto alive = m_alive.watch();
    try {
        const DeviceIdentity device = co_await m_registry.future(deviceIdentityProvider);
        // The object may have been destroyed while the identity was loading, and the registry read
        // below goes through a member.
        if (!AliveFlag::alive(alive))
            co_return;
        NowPlayingReport report;
        report.item = *item;
        // Only an episode has a position worth sharing; a station reports 0.
        report.positionSeconds = state.episode ? wholeSecondsOf(state.position) : 0;
        report.playing = playing;
        report.deviceId = device.id;
        report.deviceName = device.name;
        const std::shared_ptr<PodcastApi> api = m_registry.read(podcastApiProvider);
        co_await api->putNowPlaying(std::move(report), *token);
    } catch (...) {
        if (AliveFlag::alive(alive))
            qCDebug(lcPlayback).noquote() << "now playing not reported:" << errorText(std::current_exception());
    }
}

void PlaybackSync::startHeartbeat()
{
    // A repeated start keeps the running timer, so frequent calls cannot keep pushing the next
    // beat back.
    if (m_heartbeat.isActive())
        return;
    m_heartbeat = Timer::periodic(m_scheduler, heartbeatInterval, this, [this]() { heartbeat(); });
}

void PlaybackSync::stopHeartbeat()
{
    m_heartbeat.cancel();
}

QCoro::Task<> PlaybackSync::heartbeat()
{
    // A slow service must not pile ticks up.
    if (m_heartbeatInFlight || m_state().status != PlayStatus::Playing)
        co_return;
    const std::optional<QString> token = accessToken();
    if (!token)
        co_return;
    const auto alive = m_alive.watch();
    // Set before the first wait, so a tick that arrives while the record is being fetched returns
    // at once.
    m_heartbeatInFlight = true;
    try {
        const DeviceIdentity device = co_await m_registry.future(deviceIdentityProvider);
        if (!AliveFlag::alive(alive))
            co_return;
        const std::shared_ptr<PodcastApi> api = m_registry.read(podcastApiProvider);
        const NowPlayingRecord record = co_await api->getNowPlaying(*token);
        if (!AliveFlag::alive(alive))
            co_return;
        // Cleared before the returns below; otherwise a beat that ends there would block the later
        // ones.
        m_heartbeatInFlight = false;
        // Stopped or paused meanwhile, or the heartbeat was stopped: nothing to claim or yield.
        if (!m_heartbeat.isActive() || m_state().status != PlayStatus::Playing)
            co_return;
        // The check comes before the report: reporting first would overwrite the other device's
        // record with this one's claim.
        if (const std::optional<QString> other = yieldTo(record, device.id, m_scheduler.clock().now())) {
            Q_EMIT takeoverRequested(*other);
            co_return;
        }
        co_await reportNowPlaying(true);
    } catch (...) {
        if (!AliveFlag::alive(alive))
            co_return;
        qCDebug(lcPlayback).noquote() << "heartbeat failed:" << errorText(std::current_exception());
    }
    // A beat that failed before the reset above arrives here with the flag still set, and without
    // this line no later beat would run.
    if (AliveFlag::alive(alive))
        m_heartbeatInFlight = false;
}

std::optional<QString> PlaybackSync::yieldTo(const NowPlayingRecord &record, const QString &thisDeviceId,
                                             const QDateTime &localNow)
{
    // A record without a device id or a write time cannot prove that another device is playing, so
    // it never causes a yield.
    if (record.deviceId.isEmpty() || record.deviceId == thisDeviceId || !record.isPlaying || !record.updatedAt)
        return std::nullopt;
    const QDateTime now = record.serverTime.value_or(localNow);
    // The absolute value also accepts a record stamped slightly ahead of now. An age of 10 s gives
    // 10000 and yields; exactly 25 s gives 25000 and does not.
    const qint64 ageMs = std::abs(record.updatedAt->msecsTo(now));
    if (ageMs >= freshRecordAge.count())
        return std::nullopt;
    const QString name = record.deviceName.trimmed();
    return name.isEmpty() ? QStringLiteral("another device") : name;
}

} // namespace wavelorn
