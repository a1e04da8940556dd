#pragma once

#include "platform/alarm_services.h"

#include <QDBusConnection>

#include <memory>

namespace wavelorn {

// The ringing alarm's notification through org.freedesktop.Notifications, with Snooze and
// Dismiss as its actions.
class DesktopAlarmNotifications final : public AlarmNotifications {
    Q_OBJECT
public:
    static constexpr const char *service = "org.freedesktop.Notifications";
    static constexpr const char *path = "/org/freedesktop/Notifications";

    // Null without a session bus.
    static std::shared_ptr<DesktopAlarmNotifications> create(QDBusConnection bus = QDBusConnection::sessionBus());
    explicit DesktopAlarmNotifications(QDBusConnection bus);

    void show(const QString &title, const QString &body, int snoozeMinutes) override;
    void cancel() override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    uint m_id = 0;
    // Bumped by every show and cancel: a late reply of an older show is closed at once.
    quint64 m_generation = 0;
};

} // namespace wavelorn
