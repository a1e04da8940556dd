#pragma once

#include "alarms/alarm.h"
#include "alarms/alarm_scheduler.h"
#include "core/notifier.h"
#include "core/registry.h"
#include "platform/preferences.h"
#include "playback/player_state.h"

#include <memory>

namespace wavelorn {

class AudioNotifier;

struct AlarmsState {
    QList<Alarm> alarms; // by time of day
    bool loaded = false;
    friend bool operator==(const AlarmsState &, const AlarmsState &) = default;
};

// The listener's alarms, kept in the preferences; rings them when their time comes (through
// the scheduler or the alarm port), and ends the ringing on snooze, on dismiss, or when the
// listener stops the radio.
class AlarmsNotifier : public Notifier<AlarmsState> {
    Q_OBJECT
public:
    static inline const QString listKey = QStringLiteral("alarms.v1");
    static inline const QString nextIdKey = QStringLiteral("alarms.nextId");
    static inline const QString backupKey = QStringLiteral("alarms.v1.backup");

    explicit AlarmsNotifier(Registry &registry);
    ~AlarmsNotifier() override;

    int allocateId();
    // Raises AppError when the preferences could not keep the list.
    QCoro::Task<> save(Alarm alarm);
    QCoro::Task<> removeAlarm(int id);
    QCoro::Task<> snooze();
    QCoro::Task<> dismiss();
    // An alarm's id (or its snooze's) whose time has come.
    QCoro::Task<> ring(int scheduledId);

    std::optional<Alarm> alarm(int id) const;
    bool ringsWhenClosed() const { return m_scheduler->ringsWhenClosed(); }
    AlarmScheduler &scheduler() const { return *m_scheduler; }

protected:
    void onDispose() override;

private:
    void load();
    void write(const QList<Alarm> &alarms);
    void keepUnreadable(const QString &text);
    void publishList(QList<Alarm> alarms);
    void endRinging();
    QCoro::Task<> stopRinging(bool thenSnooze);
    void onPlayerState(const std::optional<PlayStatus> &before, PlayStatus now);

    Registry &m_registry;
    std::shared_ptr<Preferences> m_preferences;
    std::shared_ptr<AlarmPort> m_port;
    std::shared_ptr<AlarmNotifications> m_notifications;
    std::unique_ptr<AlarmScheduler> m_scheduler;
    AudioNotifier *m_audio = nullptr;
    std::vector<Subscription> m_subscriptions;
    AliveFlag m_alive;
};

// The alarm that rings now, if any; the app root shows the ring screen while it holds one.
extern const StateProvider<std::optional<Alarm>> ringingAlarmProvider;
// Kept alive for the run.
extern const NotifierProvider<AlarmsNotifier> alarmsProvider;

} // namespace wavelorn
