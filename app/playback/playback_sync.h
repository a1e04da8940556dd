#pragma once

#include "core/generation.h"
#include "core/registry.h"
#include "core/scheduler.h"
#include "playback/player_state.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace wavelorn {

struct NowPlayingRecord;

// What keeps the listener's devices in step: the periodic save of the episode position, the
// shared now-playing record, and the heartbeat that notices another device took over. Every
// call to the service is a side call: its failure is ignored and the next tick tries again.
class PlaybackSync : public QObject
{
    Q_OBJECT
public:
    static constexpr Duration episodeSaveInterval = std::chrono::seconds(15);
    static constexpr Duration heartbeatInterval = std::chrono::seconds(8);
    // A record of another device younger than this means that device is playing now.
    static constexpr Duration freshRecordAge = std::chrono::seconds(25);

    PlaybackSync(Registry &registry, Scheduler &scheduler, std::function<PlayerState()> state,
                 QObject *parent = nullptr);
    ~PlaybackSync() override;

    void startEpisodeSave();
    void stopEpisodeSave();
    // The episode and position of the given state (the current one when none is given). Nothing
    // without an episode or an access token.
    QCoro::Task<> saveEpisodePosition(bool completed = false, std::optional<PlayerState> of = std::nullopt);
    // An episode with its show, else a station; nothing for a recording or without a token.
    QCoro::Task<> reportNowPlaying(bool playing, std::optional<PlayerState> of = std::nullopt);

    void startHeartbeat();
    void stopHeartbeat();
    bool heartbeatRunning() const { return m_heartbeat.isActive(); }
    QCoro::Task<> heartbeat();

    void shutdown();

    // The name of the device this one yields to, when the record says another device plays:
    // its id differs, it is playing, and it was written less than 25 s before now (either
    // direction). now is the service's time when it gave one, so clocks need not agree.
    static std::optional<QString> yieldTo(const NowPlayingRecord &record, const QString &thisDeviceId,
                                          const QDateTime &localNow);

Q_SIGNALS:
    void takeoverRequested(const QString &deviceName);

private:
    std::optional<QString> accessToken() const;

    Registry &m_registry;
    Scheduler &m_scheduler;
    std::function<PlayerState()> m_state;
    AliveFlag m_alive;
    Timer m_episodeSave;
    Timer m_heartbeat;
    bool m_heartbeatInFlight = false;
};

} // namespace wavelorn
