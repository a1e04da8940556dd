/*
 * Teaches QtDBus to write and read the systemd structures. registerTypes() makes them known to the
 * meta-type system, after which QtDBus calls the stream operators below when a message is built or
 * unpacked. The order of fields in an operator is the wire format, so the two operators of a type
 * must list the same fields in the same order.
 */
#include "alarms/systemd_types.h"

#include <QDBusMetaType>

namespace wavelorn::systemd {

void registerTypes()
{
    // A static initialised by a lambda runs its body once, however often the function is called,
    // even from several threads.
    static const bool done = [] {
        qDBusRegisterMetaType<Property>();
        // Lists are registered besides their elements, because the messages carry arrays of these
        // structures.
        qDBusRegisterMetaType<Properties>();
        qDBusRegisterMetaType<AuxUnit>();
        qDBusRegisterMetaType<QList<AuxUnit>>();
        qDBusRegisterMetaType<CalendarTimer>();
        qDBusRegisterMetaType<QList<CalendarTimer>>();
        qDBusRegisterMetaType<ExecCommand>();
        qDBusRegisterMetaType<QList<ExecCommand>>();
        qDBusRegisterMetaType<UnitInfo>();
        qDBusRegisterMetaType<QList<UnitInfo>>();
        return true;
    }();
    Q_UNUSED(done);
}

QDBusArgument &operator<<(QDBusArgument &a, const Property &p)
{
    a.beginStructure();
    // The QDBusVariant adds the type of its content, so the signature stays (sv) for any property.
    a << p.name << p.value;
    a.endStructure();
    return a;
}

const QDBusArgument &operator>>(const QDBusArgument &a, Property &p)
{
    a.beginStructure();
    a >> p.name >> p.value;
    a.endStructure();
    return a;
}

QDBusArgument &operator<<(QDBusArgument &a, const AuxUnit &u)
{
    a.beginStructure();
    a << u.name << u.properties;
    a.endStructure();
    return a;
}

const QDBusArgument &operator>>(const QDBusArgument &a, AuxUnit &u)
{
    a.beginStructure();
    a >> u.name >> u.properties;
    a.endStructure();
    return a;
}

QDBusArgument &operator<<(QDBusArgument &a, const CalendarTimer &t)
{
    a.beginStructure();
    a << t.base << t.spec;
    a.endStructure();
    return a;
}

const QDBusArgument &operator>>(const QDBusArgument &a, CalendarTimer &t)
{
    a.beginStructure();
    a >> t.base >> t.spec;
    a.endStructure();
    return a;
}

QDBusArgument &operator<<(QDBusArgument &a, const ExecCommand &c)
{
    a.beginStructure();
    // argv becomes an array of strings, giving (sasb).
    a << c.path << c.argv << c.ignoreFailure;
    a.endStructure();
    return a;
}

const QDBusArgument &operator>>(const QDBusArgument &a, ExecCommand &c)
{
    a.beginStructure();
    a >> c.path >> c.argv >> c.ignoreFailure;
    a.endStructure();
    return a;
}

// UnitInfo is only received by the alarm timers, but registration needs both operators, and QtDBus
// works out the signature from this one.
QDBusArgument &operator<<(QDBusArgument &a, const UnitInfo &u)
{
    a.beginStructure();
    a << u.name << u.description << u.loadState << u.activeState << u.subState << u.following << u.unitPath << u.jobId
      << u.jobType << u.jobPath;
    a.endStructure();
    return a;
}

const QDBusArgument &operator>>(const QDBusArgument &a, UnitInfo &u)
{
    a.beginStructure();
    // The ten fields must be read in this order, though scheduledIds() uses just name and
    // activeState.
    a >> u.name >> u.description >> u.loadState >> u.activeState >> u.subState >> u.following >> u.unitPath >> u.jobId
        >> u.jobType >> u.jobPath;
    a.endStructure();
    return a;
}

} // namespace wavelorn::systemd
