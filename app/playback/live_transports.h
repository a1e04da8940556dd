#pragma once

#include "catalogue/radio_station.h"
#include "core/generation.h"
#include "core/notifier.h"
#include "core/registry.h"
#include "core/scheduler.h"
#include "playback/player_state.h"
#include "playback/proxy_api.h"

#include <QObject>

namespace wavelorn {

// Where a station's audio comes from this time.
struct LiveSource
{
    QUrl url;
    // An HLS playlist: the engine can move within its window (live rewind).
    bool rewindable = false;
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

    // Reads the player's state (whether it plays, the station's name) and nothing else of it.
    LiveTransports(Registry &registry, Scheduler &scheduler, const Notifier<PlayerState> &player);
    ~LiveTransports() override;

    // Ends what the previous station had, then finds this station's source: for a signed-in
    // listener the service's HLS packaging (or, when that fails, the relay for a plain-HTTP
    // station), else the station's own address. Keeps the session alive from then on. A newer
    // open() or stop() makes a pending one fail. For a speaker, a plain-HTTP station the service
    // could not package fails with SonosCastUnavailableException: a speaker gets no relay.
    QCoro::Task<LiveSource> open(RadioStation station, QList<RadioStation> context, bool forSpeaker = false);
    // Ends the station's HLS session, relay and side channel.
    void stop();
    // Warms the stations the skip buttons lead to.
    void prefetchNeighbours();
    // Cancels everything for good (the controller is going away).
    void shutdown();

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

Q_SIGNALS:
    // The HLS playlist is gone or no longer grows: the station needs a restart.
    void stalled();
    // The side channel announced a title.
    void titleReceived(const QString &title);
    // The relay wants the engine to fetch the station again from this address.
    void reopenRequested(const QUrl &url);

private:
    // The access token, refreshed first when it expires within a minute; none when signed out
    // or when no token can be had.
    QCoro::Task<std::optional<QString>> freshStreamToken();
    bool signedIn() const;
    // Starts a relay session for a plain-HTTP station and returns its address.
    QString startRelay(const RadioStation &station, const QString &token);
    void beginHls(const HlsSession &session);
    void stopHls();
    void stopRelay();
    PlayStatus playerStatus() const { return m_player.state().status; }
    QString stationName() const;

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
    const Notifier<PlayerState> &m_player;
    AliveFlag m_alive;
    GenerationCounter m_openGeneration;
    QStringList m_neighbourUrls;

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
