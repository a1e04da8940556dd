#pragma once

#include "catalogue/radio_station.h"
#include "core/generation.h"
#include "core/registry.h"
#include "core/scheduler.h"
#include "playback/player_state.h"
#include "playback/proxy_api.h"

#include <QObject>

namespace wavelorn {

// What the live transports need from the playback controller.
class LiveTransportHost
{
public:
    virtual ~LiveTransportHost() = default;
    virtual const PlayerState &liveState() const = 0;
    virtual const QList<RadioStation> &liveStationContext() const = 0;
    virtual int liveStationContextIndex() const = 0;
    virtual void recoverLiveRadio() = 0;
    virtual void publishSideChannelTitle(const QString &title) = 0;
    // Points the engine at a new address for the loaded station and starts it again.
    virtual QCoro::Task<> reopenLiveSource(QUrl url) = 0;
};

// The service side of live radio for a signed-in listener: the HLS session with its keepalive,
// stall watch and now-playing side channel, the relay of a plain-HTTP station with its
// keepalive and periodic reconnect, and warming the neighbours the skip buttons lead to.
// Everything here ends with the station it was started for.
class LiveTransports : public QObject
{
    Q_OBJECT
public:
    static constexpr Duration hlsKeepaliveInterval = 60s;
    static constexpr Duration stallWatchInterval = 8s;
    static constexpr Duration stallLimit = 38s;
    static constexpr int playlistMissLimit = 2;
    static constexpr Duration nowPlayingInterval = 15s;
    static constexpr Duration nowPlayingLimit = 8s;
    static constexpr Duration relayKeepaliveInterval = 60s;
    static constexpr Duration relayReconnectDelay = 3000s;
    static constexpr Duration relayRetryDelay = 60s;
    static constexpr Duration freshTokenMargin = 60s;

    LiveTransports(Registry &registry, Scheduler &scheduler, LiveTransportHost &host);
    ~LiveTransports() override;

    // The access token, refreshed first when it expires within a minute; none when signed out
    // or when no token can be had.
    QCoro::Task<std::optional<QString>> freshStreamToken();
    QCoro::Task<HlsSession> requestHls(QString token, QString stationUrl);
    // Keeps the session alive, watches its playlist and polls its side channel.
    void beginHls(const HlsSession &session);
    // The address to play when HLS is not used: the station's own, or the relay for a
    // plain-HTTP station of a signed-in listener.
    QString fallbackUrl(const RadioStation &station, const std::optional<QString> &token);
    // Ends the HLS session on this side with everything that hangs off it.
    void stopHls();
    // Ends the relay: its reconnect, its keepalive and its source.
    void stopRelay();
    void prefetchNeighbours();
    // Cancels everything for good (the controller is going away).
    void shutdown();

    // Seconds of audio a playlist lists (the sum of its #EXTINF durations).
    static double playlistWindowSec(const QString &playlist);
    // The newest segment a playlist lists, none when it lists none.
    static std::optional<QString> newestSegment(const QByteArray &playlist);

    const std::optional<QString> &hlsStationKey() const { return m_hlsStationKey; }
    const std::optional<QString> &hlsPlaylistUrl() const { return m_hlsPlaylistUrl; }
    const std::optional<QString> &nowPlayingUrl() const { return m_nowPlayingUrl; }
    const std::optional<QString> &relaySource() const { return m_relaySource; }
    const std::optional<QString> &relaySid() const { return m_relaySid; }
    int playlistMisses() const { return m_playlistMisses; }
    // Playlist fetches whose answer the stall watch has weighed.
    int playlistChecks() const { return m_playlistChecks; }
    // Playlist and side-channel fetches under way.
    int fetchesInFlight() const { return m_fetchesInFlight; }

private:
    std::optional<QString> accessToken() const;
    std::shared_ptr<ProxyApi> proxyApi() const;

    void startHlsKeepalive();
    QCoro::Task<> hlsKeepaliveTick();
    void startStallWatch();
    void stopStallWatch();
    QCoro::Task<> stallWatchTick();
    void onPlaylist(std::optional<QString> segment);
    void startNowPlayingPoll(const QString &url);
    void stopNowPlayingPoll();
    QCoro::Task<> pollNowPlaying();
    void startRelayKeepalive();
    void armRelayReconnect(Duration delay = relayReconnectDelay);
    QCoro::Task<> relayReconnect();

    Registry &m_registry;
    Scheduler &m_scheduler;
    LiveTransportHost &m_host;
    AliveFlag m_alive;

    std::optional<QString> m_hlsStationKey;
    std::optional<QString> m_hlsPlaylistUrl;
    GenerationCounter m_hlsGeneration;
    Timer m_hlsKeepalive;

    std::optional<QString> m_lastSegment;
    qint64 m_lastSegmentChangedAtMs = 0;
    int m_playlistMisses = 0;
    int m_playlistChecks = 0;
    int m_fetchesInFlight = 0;
    Timer m_stallWatch;

    std::optional<QString> m_nowPlayingUrl;
    Timer m_nowPlayingPoll;

    std::optional<QString> m_relaySource;
    std::optional<QString> m_relaySid;
    GenerationCounter m_relayGeneration;
    Timer m_relayKeepalive;
    Timer m_relayReconnect;
};

} // namespace wavelorn
