/*
 * Shows the ringing alarm as a desktop notification and turns its buttons into snoozeRequested and
 * dismissRequested. show() sends Notify without blocking, so the id arrives later and is kept in
 * m_id, where cancel() and the signal handlers look for it. A generation number ties a reply to
 * the show() that asked for it.
 */
#include "alarms/desktop_alarm_notifications.h"

#include "core/app_identity.h"
#include "core/logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace wavelorn {

std::shared_ptr<DesktopAlarmNotifications> DesktopAlarmNotifications::create(QDBusConnection bus)
{
    if (!bus.isConnected())
        return nullptr;
    return std::make_shared<DesktopAlarmNotifications>(std::move(bus));
}

DesktopAlarmNotifications::DesktopAlarmNotifications(QDBusConnection bus) : m_bus(std::move(bus))
{
    const QString iface = QString::fromLatin1(service);
    m_bus.connect(QString::fromLatin1(service), QString::fromLatin1(path), iface, QStringLiteral("ActionInvoked"), this,
        SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(QString::fromLatin1(service), QString::fromLatin1(path), iface, QStringLiteral("NotificationClosed"),
        this, SLOT(onClosed(uint, uint)));
}

void DesktopAlarmNotifications::show(const QString &title, const QString &body, int snoozeMinutes)
{
    // Captured by the reply handler, which compares it with the then current m_generation.
    const quint64 generation = ++m_generation;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
        QString::fromLatin1(service), QStringLiteral("Notify"));
    const QStringList actions { QStringLiteral("snooze"), tr("Snooze %1 min").arg(snoozeMinutes),
        QStringLiteral("dismiss"), tr("Dismiss") };
    // Urgency must travel as a byte, hence uchar; 2 is critical. Resident asks the server to keep
    // the notification after an action is invoked.
    const QVariantMap hints { { QStringLiteral("urgency"), QVariant::fromValue(uchar(2)) },
        { QStringLiteral("category"), QStringLiteral("alarm") }, { QStringLiteral("resident"), true },
        { QStringLiteral("desktop-entry"), QString::fromLatin1(appId) } };
    // m_id is the notification to replace, with 0 asking for a new one. The last 0 means it never
    // expires by itself.
    call << QStringLiteral("Wavelorn") << m_id << QString::fromLatin1(appId) << title << body << actions << hints
         << int(0);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            qCInfo(lcPlatform) << "no desktop notification for the alarm:" << reply.error().message();
            return;
        }
        m_id = reply.value();
        // If show() makes the generation 1 and cancel() makes it 2 before the reply brings id 7,
        // then m_id becomes 7, 1 differs from 2, and cancel() closes 7.
        if (generation != m_generation)
            cancel();
    });
}

void DesktopAlarmNotifications::cancel()
{
    // Bumped even when there is no id yet, since a Notify may still be under way.
    ++m_generation;
    if (!m_id)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
        QString::fromLatin1(service), QStringLiteral("CloseNotification"));
    // The id is cleared before the server answers, so the NotificationClosed that follows no
    // longer matches in onClosed().
    call << std::exchange(m_id, 0u);
    m_bus.asyncCall(call);
}

void DesktopAlarmNotifications::onActionInvoked(uint id, const QString &action)
{
    // The server's signals also cover other programs' notifications, so the id has to match.
    if (!m_id || id != m_id)
        return;
    if (action == QLatin1String("snooze"))
        Q_EMIT snoozeRequested();
    else if (action == QLatin1String("dismiss"))
        Q_EMIT dismissRequested();
}

void DesktopAlarmNotifications::onClosed(uint id, uint)
{
    // Once the id is forgotten, cancel() has nothing to close and the next show() asks for a new
    // notification.
    if (id == m_id)
        m_id = 0;
}

} // namespace wavelorn
