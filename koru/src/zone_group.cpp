/*
 * Holds one speaker group as a plain value; its Koru pointers are not owned, and contains()
 * compares them by address.
 */
#include "zone_group.h"

#include "koru.h"

namespace koru {

ZoneGroup::ZoneGroup(QString uid, Koru *coordinator, QList<Koru *> members)
    : m_uid(std::move(uid)), m_coordinator(coordinator), m_members(std::move(members))
{
}

bool ZoneGroup::contains(const Koru *speaker) const
{
    return m_members.contains(speaker);
}

QString ZoneGroup::toString() const
{
    // Each member is dereferenced, so none may be null; only the coordinator may be.
    QStringList members;
    for (const Koru *member : m_members)
        members.append(member->toString());
    return QStringLiteral("ZoneGroup(uid: '%1', coordinator: %2, members: {%3})")
        .arg(m_uid, m_coordinator ? m_coordinator->toString() : QStringLiteral("None"),
             members.join(QLatin1String(", ")));
}

} // namespace koru
