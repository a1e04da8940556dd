/*
 * Lets a started copy of the program pass a fired alarm to the copy already running, and tells
 * that copy when the machine wakes. The receiving side is built by create(), which publishes the
 * object and then claims the bus name; the sending side is the static handOff(), which calls Fire
 * on that name. Both Fire and the logind signal end in the base class, through deliver() and
 * notifyResumed().
 */
#include "alarms/dbus_alarm_port.h"

#include "core/app_identity.h"
#include "core/logging.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace wavelorn {

QString DbusAlarmPort::busName()
{
    return QString::fromLatin1(appId);
}

DbusAlarmPort::DbusAlarmPort(QDBusConnection session) : m_session(std::move(session)) { }

std::shared_ptr<DbusAlarmPort> DbusAlarmPort::create(QDBusConnection session, QDBusConnection system)
{
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<DbusAlarmPort> port(new DbusAlarmPort(session));
    if (session.isConnected()) {
        // The object goes up before the name, so a caller that sees the name finds Fire already
        // there.
        if (!session.registerObject(
                QString::fromLatin1(objectPath), port.get(), QDBusConnection::ExportScriptableSlots))
            qCWarning(lcPlatform) << "could not publish the alarm port";
        else if (!session.registerService(busName()))
            qCWarning(lcPlatform) << "another Wavelorn owns the alarm port:" << session.lastError().message();
        else
            port->m_ownsName = true;
    }
    // Timers of the app's own do not count the time the machine slept.
    if (system.isConnected()
        && !system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), port.get(),
            SLOT(onPrepareForSleep(bool))))
        qCDebug(lcPlatform) << "no word from logind about sleep: the alarms' periodic check covers it";
    return port;
}

DbusAlarmPort::~DbusAlarmPort()
{
    // The name is given back only if create() got it; the object may be registered even when the
    // name was refused.
    if (m_ownsName)
        m_session.unregisterService(busName());
    if (m_session.isConnected())
        m_session.unregisterObject(QString::fromLatin1(objectPath));
}

bool DbusAlarmPort::handOff(int id, QDBusConnection session)
{
    // The name is checked first because a method call to an unowned name can make the bus try to
    // start a service for it.
    if (!session.isConnected() || !session.interface() || !session.interface()->isServiceRegistered(busName()).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        busName(), QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName), QStringLiteral("Fire"));
    call << id;
    const QDBusMessage reply = session.call(call, QDBus::BlockWithGui, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(lcPlatform) << "the running Wavelorn did not take the alarm:" << reply.errorMessage();
        return false;
    }
    return true;
}

void DbusAlarmPort::Fire(int id)
{
    qCInfo(lcPlatform) << "alarm" << id << "fired";
    deliver(id);
}

void DbusAlarmPort::onPrepareForSleep(bool sleeping)
{
    // logind sends true before sleep and false after waking.
    if (!sleeping)
        notifyResumed();
}

} // namespace wavelorn
