#pragma once

#include <QList>
#include <QString>

namespace koru {

class Koru;

// Speakers that play together: the coordinator leads, the members (satellites included, each
// once, in the order the speaker listed them) follow.
class ZoneGroup
{
public:
    ZoneGroup(QString uid, Koru *coordinator, QList<Koru *> members);

    const QString &uid() const { return m_uid; }
    Koru *coordinator() const { return m_coordinator; }
    const QList<Koru *> &members() const { return m_members; }
    bool contains(const Koru *speaker) const;

    QList<Koru *>::const_iterator begin() const { return m_members.cbegin(); }
    QList<Koru *>::const_iterator end() const { return m_members.cend(); }

    // "ZoneGroup(uid: '{uid}', coordinator: {coordinator}, members: {members})"
    QString toString() const;

    friend bool operator==(const ZoneGroup &, const ZoneGroup &) = default;

private:
    QString m_uid;
    Koru *m_coordinator;
    QList<Koru *> m_members;
};

} // namespace koru
