#pragma once

#include "platform/alarm_services.h"

#include <QDBusConnection>

#include <memory>

namespace wavelorn {

// The running app's end of fired alarms on the session bus ("app.wavelorn.Wavelorn", object
// /app/wavelorn/Wavelorn/Alarms, method Fire(id)), and the machine waking from sleep as logind
// announces it on the system bus.
class DbusAlarmPort final : public AlarmPort {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.wavelorn.Wavelorn.Alarms")
public:
    static constexpr const char *objectPath = "/app/wavelorn/Wavelorn/Alarms";
    static constexpr const char *interfaceName = "app.wavelorn.Wavelorn.Alarms";
    static QString busName();

    // Owns the name on the session bus when it can; works in-process either way.
    static std::shared_ptr<DbusAlarmPort> create(
        QDBusConnection session = QDBusConnection::sessionBus(), QDBusConnection system = QDBusConnection::systemBus());
    ~DbusAlarmPort() override;

    // --alarm-fired: hands the id to a running app; false when none answers.
    static bool handOff(int id, QDBusConnection session = QDBusConnection::sessionBus());

public Q_SLOTS:
    Q_SCRIPTABLE void Fire(int id);

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);

private:
    explicit DbusAlarmPort(QDBusConnection session);
    QDBusConnection m_session;
    bool m_ownsName = false;
};

} // namespace wavelorn
