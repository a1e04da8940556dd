/*
 * Keeps alarms in the systemd user manager, so they can start the program when it is not running.
 * schedule() stops any timer of that id, then starts a transient timer together with the service
 * it triggers; cancel() stops the timer, and scheduledIds() reads the ids back from the unit
 * names. No list is held here: the unit names are the record. Requests go through call(), which
 * returns bus errors as replies, and the public methods turn those they cannot accept into
 * AppError.
 */
#include "alarms/systemd_alarm_timers.h"

#include "alarms/systemd_types.h"
#include "core/errors.h"
#include "core/logging.h"

#include <QCoreApplication>
#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QRegularExpression>

namespace wavelorn {

namespace {

const QString unitPrefix = QStringLiteral("wavelorn-alarm-");
// Retries after the first attempt: six attempts in all, with five waits of 200 ms, about a second.
constexpr int existsRetries = 5;

// Wraps the value in a QDBusVariant so that it is sent as a D-Bus variant, whatever its own type.
systemd::Property property(const QString &name, const QVariant &value)
{
    return { name, QDBusVariant(value) };
}

} // namespace

std::unique_ptr<AlarmTimers> SystemdAlarmTimers::create(QDBusConnection bus, Scheduler &scheduler, QString program)
{
    if (!bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(QString::fromLatin1(systemd::service)).value()) {
        qCInfo(lcPlatform) << "no systemd user manager: alarms ring only while the app runs";
        return nullptr;
    }
    if (program.isEmpty())
        program = QCoreApplication::applicationFilePath();
    return std::make_unique<SystemdAlarmTimers>(std::move(bus), scheduler, std::move(program));
}

SystemdAlarmTimers::SystemdAlarmTimers(QDBusConnection bus, Scheduler &scheduler, QString program)
    : m_bus(std::move(bus)), m_scheduler(scheduler), m_program(std::move(program))
{
    // Must come before transientTimerArguments() or scheduledIds() marshals one of these
    // structures.
    systemd::registerTypes();
}

QString SystemdAlarmTimers::timerName(int id)
{
    return QStringLiteral("%1%2.timer").arg(unitPrefix).arg(id);
}

QString SystemdAlarmTimers::serviceName(int id)
{
    return QStringLiteral("%1%2.service").arg(unitPrefix).arg(id);
}

// Gives for example "2027-01-04 06:30:00". The fields are written as they stand, without
// conversion, so the caller must pass local time.
QString SystemdAlarmTimers::calendarSpec(const QDateTime &local)
{
    // No zone in the calendar expression: systemd reads it as local time, so a clock change is its business.
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The service is started by the user manager, not by this process, and so does not inherit this
// environment. Variables that are unset or empty are left out rather than passed on as empty.
QStringList SystemdAlarmTimers::sessionEnvironment()
{
    QStringList environment;
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS",
             "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "PULSE_SERVER" }) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            environment << QStringLiteral("%1=%2").arg(QString::fromLatin1(name), QString::fromLocal8Bit(value));
    }
    return environment;
}

// The parameters are taken by value because the coroutine may outlive the caller's temporaries. A
// refusal or the 10 s timeout comes back as an ErrorMessage, so callers must check the reply's
// type.
QCoro::Task<QDBusMessage> SystemdAlarmTimers::call(QString method, QVariantList arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(systemd::service),
        QString::fromLatin1(systemd::path), QString::fromLatin1(systemd::manager), method);
    message.setArguments(arguments);
    QDBusPendingCall pending = m_bus.asyncCall(message, 10000);
    co_await pending;
    co_return pending.reply();
}

QVariantList SystemdAlarmTimers::transientTimerArguments(int id, const QDateTime &at) const
{
    QList<systemd::ExecCommand> exec;
    // The program appears twice: as the path to execute and as argv[0]. Alarm 7 runs it with
    // "--alarm-fired" and "7".
    exec.append({ m_program, QStringList { m_program, QStringLiteral("--alarm-fired"), QString::number(id) }, false });
    systemd::Properties serviceProperties;
    // CollectMode lets systemd unload the service even after a failed run, which would otherwise
    // keep its name taken.
    serviceProperties << property(QStringLiteral("Description"), QStringLiteral("Wavelorn alarm %1").arg(id))
                      << property(QStringLiteral("ExecStart"), QVariant::fromValue(exec))
                      << property(QStringLiteral("Environment"), sessionEnvironment())
                      << property(QStringLiteral("CollectMode"), QStringLiteral("inactive-or-failed"));
    QList<systemd::CalendarTimer> calendar;
    calendar.append({ QStringLiteral("OnCalendar"), calendarSpec(at) });
    systemd::Properties timerProperties;
    // RemainAfterElapse false unloads the timer once it has fired, freeing its name. The accuracy
    // is in microseconds, so one second; systemd's default of a minute would let an alarm ring
    // late. The property is an unsigned 64-bit number, hence quint64.
    timerProperties << property(QStringLiteral("Description"), QStringLiteral("Wavelorn alarm %1").arg(id))
                    << property(QStringLiteral("TimersCalendar"), QVariant::fromValue(calendar))
                    << property(QStringLiteral("Persistent"), true)
                    << property(QStringLiteral("RemainAfterElapse"), false)
                    << property(QStringLiteral("AccuracyUSec"), QVariant::fromValue(quint64(1000000)));
    QList<systemd::AuxUnit> aux;
    // The timer names no unit to start: systemd picks the service with the same stem, so
    // timerName() and serviceName() must differ only in their suffix.
    aux.append({ serviceName(id), serviceProperties });
    return QVariantList { timerName(id), QStringLiteral("replace"), QVariant::fromValue(timerProperties),
        QVariant::fromValue(aux) };
}

QCoro::Task<> SystemdAlarmTimers::schedule(int id, QDateTime at)
{
    // StartTransientUnit refuses a name that is in use. If cancel() throws, no new timer is
    // started.
    co_await cancel(id);
    const QVariantList arguments = transientTimerArguments(id, at);
    for (int attempt = 0;; ++attempt) {
        const QDBusMessage reply = co_await call(QStringLiteral("StartTransientUnit"), arguments);
        if (reply.type() != QDBusMessage::ErrorMessage) {
            qCInfo(lcPlatform).noquote() << QStringLiteral("alarm timer %1 at %2").arg(timerName(id), calendarSpec(at));
            co_return;
        }
        // The old timer may still be on its way out.
        if (reply.errorName() == QLatin1String("org.freedesktop.systemd1.UnitExists") && attempt < existsRetries) {
            co_await m_scheduler.sleep(200ms);
            continue;
        }
        throw AppError(QStringLiteral("systemd refused the alarm timer: %1").arg(reply.errorMessage()));
    }
}

QCoro::Task<> SystemdAlarmTimers::cancel(int id)
{
    // Only the timer: its service, when it runs, is the app ringing this alarm now.
    QVariantList arguments;
    // StopUnit's reply means the stop job is queued, not finished, which is why schedule() may
    // still meet the old unit.
    arguments << timerName(id) << QStringLiteral("replace");
    const QDBusMessage reply = co_await call(QStringLiteral("StopUnit"), arguments);
    // A timer that does not exist counts as cancelled, so cancelling twice, or an alarm that
    // already fired, is no error.
    if (reply.type() == QDBusMessage::ErrorMessage
        && reply.errorName() != QLatin1String("org.freedesktop.systemd1.NoSuchUnit"))
        throw AppError(QStringLiteral("systemd did not stop the alarm timer: %1").arg(reply.errorMessage()));
}

QCoro::Task<QList<int>> SystemdAlarmTimers::scheduledIds()
{
    QVariantList arguments;
    // The empty first list sets no filter on unit states; the second holds the name pattern.
    arguments << QStringList() << QStringList(unitPrefix + QStringLiteral("*.timer"));
    const QDBusMessage reply = co_await call(QStringLiteral("ListUnitsByPatterns"), arguments);
    if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().isEmpty())
        throw AppError(QStringLiteral("systemd did not list the alarm timers: %1").arg(reply.errorMessage()));
    QList<systemd::UnitInfo> units;
    // QtDBus delivers an array of structures as a QDBusArgument, which is unpacked here with the
    // operators of systemd_types.
    reply.arguments().constFirst().value<QDBusArgument>() >> units;
    // Stricter than the pattern sent to systemd, whose * would also accept
    // "wavelorn-alarm-x.timer"; the captured digits are the id.
    static const QRegularExpression name(QStringLiteral("^wavelorn-alarm-(\\d+)\\.timer$"));
    QList<int> ids;
    for (const systemd::UnitInfo &unit : units) {
        const auto match = name.match(unit.name);
        if (match.hasMatch() && unit.activeState != QLatin1String("inactive"))
            ids << match.captured(1).toInt();
    }
    co_return ids;
}

} // namespace wavelorn
