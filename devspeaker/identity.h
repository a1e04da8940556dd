#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace wavelorn::devspeaker {

// Who this speaker is on the network.
struct Identity
{
    QString address;
    quint16 port = 1400;
    QString name;
    QString uid;
    QString bootSeq = QStringLiteral("1");

    QString location() const; // "http://{address}:{port}/xml/device_description.xml"
};

// The UPnP device description: a ZonePlayer with a MediaRenderer inside.
QByteArray deviceDescription(const Identity &identity);
// The household's grouping as GetZoneGroupState gives it: one group, this speaker its coordinator.
QString zoneGroupState(const Identity &identity);

// The ST an M-SEARCH datagram asks for when this speaker should answer it, else nothing.
std::optional<QByteArray> searchTarget(const QByteArray &datagram, const Identity &identity);
// The unicast answer to a search for that target.
QByteArray searchAnswer(const Identity &identity, const QByteArray &target);

} // namespace wavelorn::devspeaker
