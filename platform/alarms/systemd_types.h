/*
 * Holds the names under which the systemd manager is called and plain structures that mirror its
 * message types. A caller runs registerTypes() first, fills the structures, and wraps them in a
 * QVariant; the operators then marshal them.
 */
#pragma once

// The structures of systemd's D-Bus API that transient timers need, marshalled for QtDBus.
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QStringList>

namespace wavelorn::systemd {

inline constexpr const char *service = "org.freedesktop.systemd1";
inline constexpr const char *path = "/org/freedesktop/systemd1";
// The interface that the methods belong to, distinct from the bus name and object path above.
inline constexpr const char *manager = "org.freedesktop.systemd1.Manager";

// (sv)
struct Property {
    QString name;
    // Keeps the value's own D-Bus type, which must be the one systemd expects for that property.
    QDBusVariant value;
};
using Properties = QList<Property>;

// (sa(sv)): a unit started along with the main one.
struct AuxUnit {
    QString name;
    Properties properties;
};

// (ss): TimersCalendar entries, as ("OnCalendar", "2027-01-04 06:30:00").
struct CalendarTimer {
    QString base;
    QString spec;
};

// (sasb): ExecStart entries.
struct ExecCommand {
    QString path;
    // Includes argv[0], so it is not empty even for a program without arguments.
    QStringList argv;
    // When true, systemd does not count a failing exit of this command as a failure of the unit.
    bool ignoreFailure = false;
};

// (ssssssouso): one row of ListUnitsByPatterns.
struct UnitInfo {
    QString name;
    QString description;
    QString loadState;
    // "inactive" here makes scheduledIds() leave the timer out.
    QString activeState;
    QString subState;
    QString following;
    QDBusObjectPath unitPath;
    // 0 when no job is queued for the unit.
    uint jobId = 0;
    QString jobType;
    QDBusObjectPath jobPath;
};

// May be called repeatedly; the work is done once.
void registerTypes();

QDBusArgument &operator<<(QDBusArgument &a, const Property &p);
const QDBusArgument &operator>>(const QDBusArgument &a, Property &p);
QDBusArgument &operator<<(QDBusArgument &a, const AuxUnit &u);
const QDBusArgument &operator>>(const QDBusArgument &a, AuxUnit &u);
QDBusArgument &operator<<(QDBusArgument &a, const CalendarTimer &t);
const QDBusArgument &operator>>(const QDBusArgument &a, CalendarTimer &t);
QDBusArgument &operator<<(QDBusArgument &a, const ExecCommand &c);
const QDBusArgument &operator>>(const QDBusArgument &a, ExecCommand &c);
QDBusArgument &operator<<(QDBusArgument &a, const UnitInfo &u);
const QDBusArgument &operator>>(const QDBusArgument &a, UnitInfo &u);

} // namespace wavelorn::systemd

// These stand outside the namespace because the macro specialises a Qt template; they let the
// structures be stored in a QVariant.
Q_DECLARE_METATYPE(wavelorn::systemd::Property)
Q_DECLARE_METATYPE(wavelorn::systemd::AuxUnit)
Q_DECLARE_METATYPE(wavelorn::systemd::CalendarTimer)
Q_DECLARE_METATYPE(wavelorn::systemd::ExecCommand)
Q_DECLARE_METATYPE(wavelorn::systemd::UnitInfo)
