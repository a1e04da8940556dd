/*
 * Decides how a station's audio is reached, by its own address, an HLS session or a relay through
 * the service, and keeps the chosen route going with timers. open() ends the previous route before
 * it picks the next; stop() cancels whatever runs. Many steps wait on the network, so they check
 * the alive flag afterwards and, where a reply belongs to one session, a generation or the polled
 * address as well. Results leave as signals.
 */
#include "playback/live_transports.h"

#include "cast/cast_errors.h"

#include "account/account_providers.h"
#include "account/auth_providers.h"
#include "api/api_providers.h"
#include "core/errors.h"
#include "core/logging.h"
#include "playback/now_playing_reply.h"

#include <QUrlQuery>
#include <QUuid>

namespace wavelorn {

namespace {

// Looks at the path alone, so "/live.M3U8?id=1" counts as a playlist while "/play?file=a.m3u8"
// does not.
bool isHlsPlaylist(const QUrl &url)
{
    return url.path().endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive);
}

LiveSource ownSource(const QString &address)
{
    const QUrl url(address);
    return LiveSource{url, isHlsPlaylist(url)};
}

AppError supersededError()
{
    return AppError(QStringLiteral("A newer station was started"));
}

// The stations the skip buttons lead to (the list wraps), without repeats.
QStringList neighbourUrls(const RadioStation &station, const QList<RadioStation> &context)
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < context.size() && index < 0; ++i)
        if (context.at(i).stationuuid == station.stationuuid)
            index = i;
    QStringList urls;
    const qsizetype count = context.size();
    if (count <= 1 || index < 0)
        return urls;
    // Next first, then previous: with 3 stations and index 0 these are 1 and (0 - 1 + 3) % 3 = 2.
    // With 2 stations both are the same one, and the contains() check keeps it once.
    for (const qsizetype neighbour : {(index + 1) % count, (index - 1 + count) % count}) {
        const QString url = context.at(neighbour).playUrl();
        if (!url.isEmpty() && !urls.contains(url))
            urls << url;
    }
    return urls;
}

} // namespace

LiveTransports::LiveTransports(Registry &registry, Scheduler &scheduler, const Notifier<PlayerState> &player)
    : m_registry(registry), m_scheduler(scheduler), m_player(player)
{
}

LiveTransports::~LiveTransports()
{
    shutdown();
}

void LiveTransports::shutdown()
{
    // The flag goes first, so a coroutine still waiting finds it dead when it resumes and leaves
    // without touching members.
    m_alive.kill();
    stop();
}

void LiveTransports::stop()
{
    // Makes an open() that is still waiting throw instead of starting a session that is no longer
    // wanted.
    m_openGeneration.bump();
    m_neighbourUrls.clear();
    stopHls();
    stopRelay();
}

std::optional<QString> LiveTransports::accessToken() const
{
    return m_registry.read(storeProvider).accessToken;
}

bool LiveTransports::signedIn() const
{
    return m_registry.read(storeProvider).isOidcAuthenticated(m_scheduler.clock());
}

std::shared_ptr<ProxyApi> LiveTransports::proxyApi() const
{
    return m_registry.read(proxyApiProvider);
}

QString LiveTransports::stationName() const
{
    const PlayerState &state = m_player.state();
    return state.station ? state.station->name : QString();
}

// Returns the stored token if it stays valid for at least freshTokenMargin, otherwise asks for a
// new one; a token without a known expiry counts as due. If the refresh brings nothing, the stored
// token is returned even when it is close to or past its expiry.
QCoro::Task<std::optional<QString>> LiveTransports::freshStreamToken()
{
    const VaultlineState state = m_registry.read(storeProvider);
    const qint64 freshUntilMs = m_scheduler.clock().nowMs() + freshTokenMargin.count();
    if (state.accessToken && state.tokenExpiry && state.tokenExpiry->toMSecsSinceEpoch() >= freshUntilMs)
        co_return state.accessToken;
    const auto alive = m_alive.watch();
    std::shared_ptr<AuthService> auth = m_registry.read(authServiceProvider);
    std::optional<QString> refreshed;
    try {
        refreshed = co_await auth->refreshAccessToken();
    } catch (...) {
        qCInfo(lcPlayback).noquote() << QStringLiteral("stream token refresh failed: %1")
                                            .arg(errorText(std::current_exception()));
    }
    if (refreshed || !AliveFlag::alive(alive))
        co_return refreshed;
    co_return accessToken();
}

// Without a sign-in or a token the station's own address is used. Otherwise an HLS session is
// tried first; if that fails, https falls back to the own address and plain HTTP to the relay. A
// speaker gets an exception where only a plain-HTTP address or the relay would be left. The
// station is taken by value because it is used after the waits.
QCoro::Task<LiveSource> LiveTransports::open(RadioStation station, QList<RadioStation> context, bool forSpeaker)
{
    stop();
    // Taken after stop(), which bumps the same counter; the other way round this call would
    // supersede itself.
    const auto ticket = m_openGeneration.start();
    m_neighbourUrls = neighbourUrls(station, context);
    const QString address = station.playUrl();
    const bool secure = QUrl(address).scheme().toLower() == QLatin1String("https");
    // A speaker is never sent a plain-HTTP station: it fetches without the app's sign-in.
    if (forSpeaker && !secure && !signedIn())
        throw SonosCastUnavailableException();
    if (!signedIn())
        co_return ownSource(address);

    const auto alive = m_alive.watch();
    const std::optional<QString> token = co_await freshStreamToken();
    if (!AliveFlag::alive(alive) || ticket.superseded())
        throw supersededError();
    if (!token && forSpeaker && !secure)
        throw SonosCastUnavailableException();
    if (!token)
        co_return ownSource(address);
    try {
        std::shared_ptr<ProxyApi> api = proxyApi();
        const HlsSession session = co_await api->hlsStart(*token, address);
        if (!AliveFlag::alive(alive) || ticket.superseded())
            throw supersededError();
        beginHls(session);
        co_return LiveSource{QUrl(session.playlistUrl), true};
    } catch (...) {
        // The supersededError() thrown inside the try lands here too; the same test passes it on
        // instead of treating it as a failed HLS start.
        if (!AliveFlag::alive(alive) || ticket.superseded())
            throw;
        qCInfo(lcPlayback).noquote() << QStringLiteral("HLS start failed for %1, falling back: %2")
                                            .arg(station.name, errorText(std::current_exception()));
    }
    if (secure)
        co_return ownSource(address);
    if (forSpeaker)
        throw SonosCastUnavailableException();
    // The engine cannot fetch a plain-HTTP station itself here: the service relays it.
    co_return LiveSource{QUrl(startRelay(station, *token)), false};
}

void LiveTransports::beginHls(const HlsSession &session)
{
    stopHls();
    m_hlsStationKey = session.stationKey;
    m_hlsPlaylistUrl = session.playlistUrl;
    startHlsKeepalive();
    startStallWatch();
    if (session.nowPlayingUrl)
        startNowPlayingPoll(*session.nowPlayingUrl);
}

QString LiveTransports::startRelay(const RadioStation &station, const QString &token)
{
    stopRelay();
    m_relaySource = station.playUrl();
    // One id for the life of this relay: keepalives and later reconnects send the same one, while
    // the token may change.
    m_relaySid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    armRelayReconnect();
    startRelayKeepalive();
    return proxyApi()->relayUrl(token, *m_relaySource, m_relaySid);
}

// ---- HLS keepalive and neighbours ----------------------------------------------------------

void LiveTransports::startHlsKeepalive()
{
    m_hlsKeepalive = Timer::periodic(m_scheduler, hlsKeepaliveInterval, this, [this]() { hlsKeepaliveTick(); });
}

QCoro::Task<> LiveTransports::hlsKeepaliveTick()
{
    const std::optional<QString> token = accessToken();
    if (!m_hlsStationKey || !token)
        co_return;
    const auto alive = m_alive.watch();
    std::shared_ptr<ProxyApi> api = proxyApi();
    const QString key = *m_hlsStationKey;
    try {
        co_await api->hlsKeepalive(*token, key);
    } catch (...) {
        qCDebug(lcPlayback).noquote() << QStringLiteral("HLS keepalive failed: %1").arg(errorText(std::current_exception()));
    }
    if (AliveFlag::alive(alive))
        prefetchNeighbours();
}

void LiveTransports::stopHls()
{
    m_hlsKeepalive.cancel();
    m_hlsGeneration.bump();
    m_hlsStationKey.reset();
    m_hlsPlaylistUrl.reset();
    stopStallWatch();
    stopNowPlayingPoll();
}

void LiveTransports::prefetchNeighbours()
{
    const std::optional<QString> token = accessToken();
    if (m_neighbourUrls.isEmpty() || !token)
        return;
    // The lambda captures nothing and gets everything as parameters: the coroutine frame keeps
    // those across the wait, while captures would die with the lambda at the end of this
    // statement. It touches no member, so it needs no alive check.
    [](std::shared_ptr<ProxyApi> api, QString token, QStringList urls) -> QCoro::Task<> {
        try {
            co_await api->hlsPrefetch(token, urls);
        } catch (...) {
            qCDebug(lcPlayback).noquote() << QStringLiteral("HLS prefetch failed: %1").arg(errorText(std::current_exception()));
        }
    }(proxyApi(), *token, m_neighbourUrls);
}

// ---- stall watch --------------------------------------------------------------------------

std::optional<QString> LiveTransports::newestSegment(const QByteArray &playlist)
{
    // The last line that is neither blank nor a # line: for "#EXTM3U", "a.ts", "#EXTINF:4,",
    // "b.ts" it is "b.ts". A playlist of tags only gives none, which onPlaylist() counts as a
    // miss.
    std::optional<QString> newest;
    for (const QByteArray &raw : playlist.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            newest = QString::fromUtf8(line);
    }
    return newest;
}

void LiveTransports::startStallWatch()
{
    // With no known segment, the first one found counts as a change, and the stall time runs from
    // now rather than from the previous session's last change.
    m_lastSegment.reset();
    m_lastSegmentChangedAtMs = m_scheduler.clock().nowMs();
    m_playlistMisses = 0;
    m_stallWatch = Timer::periodic(m_scheduler, stallWatchInterval, this, [this]() { stallWatchTick(); });
}

void LiveTransports::stopStallWatch()
{
    m_stallWatch.cancel();
}

QCoro::Task<> LiveTransports::stallWatchTick()
{
    if (!m_hlsPlaylistUrl || playerStatus() != PlayStatus::Playing)
        co_return;
    const auto alive = m_alive.watch();
    // A reply that comes after the session ended (or a new one began) is not about this one.
    const quint64 generation = m_hlsGeneration.value();
    std::shared_ptr<HttpClient> client = m_registry.read(httpClientProvider);
    HttpRequest request;
    request.url = QUrl(*m_hlsPlaylistUrl);
    // As long as the interval, so an unanswered fetch ends about when the next tick is due and
    // fetches do not pile up.
    request.timeLimit = stallWatchInterval;
    std::optional<QString> segment;
    ++m_fetchesInFlight;
    try {
        const HttpResponse response = co_await client->send(std::move(request));
        if (response.status == 200)
            segment = newestSegment(response.body);
    } catch (...) {
    }
    if (!AliveFlag::alive(alive))
        co_return;
    --m_fetchesInFlight;
    if (m_hlsGeneration.value() != generation || !m_hlsPlaylistUrl)
        co_return;
    // The segment is empty after an exception, a status other than 200 or a playlist without
    // segments; all three are misses.
    onPlaylist(segment);
}

// Emits stalled() after playlistMissLimit misses in a row, or when the newest segment has stayed
// the same for longer than stallLimit. Each restarts its own count after the signal, so it is not
// repeated on every check. Misses leave the stall time alone: a playlist that comes back with the
// old segment has the gap counted in.
void LiveTransports::onPlaylist(std::optional<QString> segment)
{
    ++m_playlistChecks;
    const QString name = stationName();
    if (!segment) {
        if (++m_playlistMisses >= playlistMissLimit) {
            qCWarning(lcPlayback).noquote() << QStringLiteral("HLS playlist gone; recovering %1").arg(name);
            m_playlistMisses = 0;
            Q_EMIT stalled();
        }
        return;
    }
    m_playlistMisses = 0;
    const qint64 now = m_scheduler.clock().nowMs();
    if (segment != m_lastSegment) {
        m_lastSegment = segment;
        m_lastSegmentChangedAtMs = now;
        return;
    }
    if (now - m_lastSegmentChangedAtMs > stallLimit.count()) {
        qCWarning(lcPlayback).noquote() << QStringLiteral("HLS playlist stalled; recovering %1").arg(name);
        m_lastSegmentChangedAtMs = now;
        Q_EMIT stalled();
    }
}

// ---- now-playing side channel -------------------------------------------------------------

void LiveTransports::startNowPlayingPoll(const QString &url)
{
    stopNowPlayingPoll();
    m_nowPlayingUrl = url;
    // Polls at once instead of waiting a full interval for the first title. The address must be
    // set before this, as the poll returns without one.
    pollNowPlaying();
    m_nowPlayingPoll = Timer::periodic(m_scheduler, nowPlayingInterval, this, [this]() { pollNowPlaying(); });
}

void LiveTransports::stopNowPlayingPoll()
{
    m_nowPlayingPoll.cancel();
    m_nowPlayingUrl.reset();
}

QCoro::Task<> LiveTransports::pollNowPlaying()
{
    if (!m_nowPlayingUrl)
        co_return;
    const auto alive = m_alive.watch();
    // Kept to compare after the wait: a reply is used only if the poll is still set to this
    // address.
    const QString polled = *m_nowPlayingUrl;
    QUrl url(polled);
    // A fresh query on every poll: caches between here and the service must not answer.
    url.setQuery(QUrlQuery{{QStringLiteral("t"), QString::number(m_scheduler.clock().nowMs())}});
    std::shared_ptr<HttpClient> client = m_registry.read(httpClientProvider);
    HttpRequest request;
    request.url = url;
    request.timeLimit = nowPlayingLimit;
    HttpResponse response;
    ++m_fetchesInFlight;
    try {
        response = co_await client->send(std::move(request));
    } catch (...) {
        response.status = 0;
    }
    if (!AliveFlag::alive(alive))
        co_return;
    --m_fetchesInFlight;
    if (response.status != 200 || m_nowPlayingUrl != polled)
        co_return;
    const NowPlayingReply reply = NowPlayingReply::parse(response.body);
    if (reply.sourceNone) {
        // Ends the polling until startNowPlayingPoll() is called again; a reply that merely lacks
        // a title leaves the timer running.
        stopNowPlayingPoll();
        co_return;
    }
    if (reply.title)
        Q_EMIT titleReceived(*reply.title);
}

// ---- relay --------------------------------------------------------------------------------

void LiveTransports::startRelayKeepalive()
{
    m_relayKeepalive = Timer::periodic(m_scheduler, relayKeepaliveInterval, this, [this]() {
        const std::optional<QString> token = accessToken();
        if (!m_relaySid || !token)
            return;
        [](std::shared_ptr<ProxyApi> api, QString token, QString sid) -> QCoro::Task<> {
            try {
                co_await api->relayKeepalive(token, sid);
            } catch (...) {
                qCDebug(lcPlayback).noquote()
                    << QStringLiteral("relay keepalive failed: %1").arg(errorText(std::current_exception()));
            }
        }(proxyApi(), *token, *m_relaySid);
    });
}

void LiveTransports::armRelayReconnect(Duration delay)
{
    // A one-shot: relayReconnect() has to arm it again on each path that should go on, and the
    // path without a source lets it end.
    m_relayReconnect = Timer::singleShot(m_scheduler, delay, this, [this]() { relayReconnect(); });
}

// Asks for the stream to be reopened at a relay address with a fresh token. While not playing, or
// with no token to be had, it only looks again after relayRetryDelay.
QCoro::Task<> LiveTransports::relayReconnect()
{
    if (playerStatus() != PlayStatus::Playing) {
        armRelayReconnect(relayRetryDelay);
        co_return;
    }
    if (!m_relaySource)
        co_return;
    const auto alive = m_alive.watch();
    // Tells this relay from a later one; the source alone would not, since the same station may be
    // started again.
    const quint64 relay = m_relayGeneration.value();
    const std::optional<QString> token = co_await freshStreamToken();
    // A new start or stop during the wait ended this relay; it must not come back to life.
    if (!AliveFlag::alive(alive) || m_relayGeneration.value() != relay || !m_relaySource)
        co_return;
    if (!token) {
        armRelayReconnect(relayRetryDelay);
        co_return;
    }
    // Armed before the signal: a slot that calls stop() then cancels this timer too, where arming
    // afterwards would leave one running for an ended relay.
    armRelayReconnect();
    Q_EMIT reopenRequested(QUrl(proxyApi()->relayUrl(*token, *m_relaySource, m_relaySid)));
}

void LiveTransports::stopRelay()
{
    m_relayReconnect.cancel();
    m_relayKeepalive.cancel();
    // Cancelling the timers does not end a reconnect already waiting for its token; the changed
    // generation does, once it resumes.
    m_relayGeneration.bump();
    m_relaySource.reset();
    m_relaySid.reset();
}

} // namespace wavelorn
