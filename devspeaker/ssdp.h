#pragma once

#include "identity.h"

#include <QObject>
#include <QUdpSocket>

namespace wavelorn::devspeaker {

// Answers SSDP searches: unicast ones sent to this speaker's address, and multicast ones to
// 239.255.255.250 when the group can be joined on the address's interface.
class SsdpResponder : public QObject
{
public:
    explicit SsdpResponder(Identity identity, QObject *parent = nullptr);

    // False with the reason when the unicast port cannot be bound; the multicast group is a bonus.
    bool start(quint16 port, bool multicast, QString &error);
    // How multicast went, for the start-up line.
    const QString &multicastState() const { return m_multicastState; }

private:
    void onReadyRead(QUdpSocket *socket);

    Identity m_identity;
    QUdpSocket m_unicast;
    QUdpSocket m_multicast;
    QString m_multicastState;
};

} // namespace wavelorn::devspeaker
